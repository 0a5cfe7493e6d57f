// The module skeleton as a host sees it: exports, the binding check, function-call triggering.
#include "harness.hpp"

#include <set>

namespace {

TEST(Exports, EveryModuleExportsExactlyItsEntryPoints) {
    auto names = ztest::modules().available();
    ASSERT_FALSE(names.empty());
    for (const auto& dir : {ztest::moduleDir(), ztest::testModuleDir()}) {
        zrun::ModuleLibrary lib(dir);
        for (const auto& name : lib.available()) {
            std::vector<std::string> expected = {"mexFunction"};
            if (name != "Mem_Transfer") expected.push_back("mexfilerequiredapiversion");
            EXPECT_EQ(zrun::exportedSymbols(lib.pathOf(name)), expected) << name;
            const auto& m = lib.load(name);
            auto v = m.requiredApiVersion();
            if (name == "Mem_Transfer") {
                EXPECT_FALSE(v);
            } else {
                ASSERT_TRUE(v) << name;
                EXPECT_EQ((*v)[0], 131467u) << name;
                EXPECT_EQ((*v)[1], 0x07000000u) << name;
            }
        }
    }
}

TEST(Binding, AnotherSFunctionNameIsRefusedWithBothNames) {
    auto model = ztest::oneBlock("Watchdog_Indep", {"a", "b"});
    model.blocks[0].simstructName = "Watchdog_Window";
    auto report = ztest::run(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.update.error);
    const std::string& e = *b.update.error;
    EXPECT_EQ(e.rfind("Simulink:SFunctions:SimStructSFunctionNameMismatch", 0), 0u) << e;
    EXPECT_NE(e.find("'Watchdog_Indep'"), std::string::npos) << e;
    EXPECT_NE(e.find("'Watchdog_Window'"), std::string::npos) << e;
    EXPECT_FALSE(b.update.decl.paramsExpected) << "no method ran";
    EXPECT_FALSE(b.simulation.ran);
    EXPECT_FALSE(b.codegen.record);
    ztest::expectClean(b);
}

TEST(Binding, AModuleLoadsOnlyByAValidNameFromItsFolder) {
    zrun::ModuleLibrary& lib = ztest::modules();
    for (const char* bad : {"../modules/Watchdog_Indep", "/etc/passwd", "Watchdog_Indep.mexa64", "",
                            "1abc", "a b", "Missing_Module"}) {
        EXPECT_THROW(lib.load(bad), zrun::LoadError) << bad;
    }
    EXPECT_EQ(&lib.load("Watchdog_Indep"), &lib.load("Watchdog_Indep")) << "loaded once";
}

// Function-call triggering at time 0 under each kind of attached subsystem.
struct TriggerCase {
    const char* what;
    std::map<int, zhost::SubsystemKind> subsystems;
    std::vector<std::pair<int, int>> stats;  // per element: enables, calls after 3 steps
    bool simulationError;
};

TEST(FunctionCalls, TriggeringAtTimeZeroWithEachEnableMode) {
    using K = zhost::SubsystemKind;
    const std::vector<TriggerCase> cases = {
        {"all ok", {}, {{1, 3}, {1, 3}, {1, 3}}, false},
        {"no enable functions", {{0, K::NoEnable}, {1, K::NoEnable}, {2, K::NoEnable}}, {{0, 3}, {0, 3}, {0, 3}}, false},
        {"nothing attached to element 1", {{1, K::None}}, {{1, 3}, {0, 0}, {1, 3}}, false},
        {"element 0 refuses its enable", {{0, K::Fails}}, {{1, 2}, {0, 2}, {0, 2}}, false},
        {"element 1 refuses its enable", {{1, K::Fails}}, {{1, 3}, {1, 2}, {0, 2}}, false},
        {"element 1 sets the error status", {{1, K::Errors}}, {{1, 1}, {1, 0}, {0, 0}}, true},
    };
    for (const auto& c : cases) {
        auto model = ztest::oneBlock("Fixture_Calls", {"F", "3"});
        model.steps = 3;
        model.stepSize = 0.5;
        model.blocks[0].subsystems = c.subsystems;
        auto report = ztest::runTest(model);
        const auto& b = report.blocks[0];
        ztest::expectClean(b);
        ASSERT_FALSE(b.update.error) << c.what;
        EXPECT_EQ(b.update.decl.callSystemOutputs, (std::vector<int>{0, 1, 2})) << c.what;
        EXPECT_EQ(b.update.decl.explicitFcssCtrl, true) << c.what;
        EXPECT_EQ(b.simulation.error.has_value(), c.simulationError) << c.what;
        for (int el = 0; el < 3; ++el) {
            auto it = b.simulation.elements.find(el);
            zhost::ElementStats st = it == b.simulation.elements.end() ? zhost::ElementStats{} : it->second;
            EXPECT_EQ(st.enables, c.stats[static_cast<std::size_t>(el)].first) << c.what << ", element " << el;
            EXPECT_EQ(st.calls, c.stats[static_cast<std::size_t>(el)].second) << c.what << ", element " << el;
        }
    }
}

TEST(FunctionCalls, NoElementsMarksNothingAndLeavesTheFlagUnset) {
    auto report = ztest::runTest(ztest::oneBlock("Fixture_Calls", {"F", "0"}));
    const auto& b = report.blocks[0];
    ztest::expectClean(b);
    ASSERT_FALSE(b.update.error);
    EXPECT_TRUE(b.update.decl.callSystemOutputs.empty());
    EXPECT_FALSE(b.update.decl.explicitFcssCtrl);
    EXPECT_TRUE(b.simulation.elements.empty());
}

TEST(BlockState, ASecondSizesCallReplacesTheRecord) {
    ztest::Bench bench(ztest::testModules(), "Fixture_Calls", {"Name", "2"});
    ASSERT_TRUE(bench.inst->bind());
    void* first = ssGetUserData(bench.inst->S());
    ASSERT_NE(first, nullptr);
    {
        zhost::CallScope scope(bench.inst->S(), "mdlInitializeSizes");
        bench.inst->S()->methods.mdlInitializeSizes(bench.inst->S());
    }
    EXPECT_NE(ssGetUserData(bench.inst->S()), nullptr);
    EXPECT_EQ(bench.decl().outputs.size(), 1u);
    bench.inst->terminate();
    EXPECT_EQ(ssGetUserData(bench.inst->S()), nullptr) << "terminate frees the record";
    EXPECT_TRUE(bench.account.faults.empty());
}

}  // namespace
