// The module skeleton as a host sees it: exports, the binding check, function-call triggering.
#include "harness.hpp"

#include <zhost/call.hpp>
#include <zplat/platform.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// The expected list is an ordered vector, so a missing, extra or reordered symbol fails the
// comparison. Both folders get a ModuleLibrary of their own, and names that are not skipped are
// loaded as well, which also checks that they can be opened.
TEST(Exports, EveryModuleExportsExactlyItsEntryPoints) {
    auto names = zorva::test::modules().available();
    // An empty module folder would let the loop below pass without having checked a single module
    // from it.
    ASSERT_FALSE(names.empty());
    for (const auto& dir : {zorva::test::moduleDir(), zorva::test::testModuleDir()}) {
        zorva::runner::ModuleLibrary lib(dir);
        for (const auto& name : lib.available()) {
            // Test modules whose deliberate fault is their exports (the validator's tests hold them).
            if (name == "Fixture_NoEntry" || name == "Fixture_ExtraExport" || name == "Fixture_OldApiVersion") continue;
            std::vector<std::string> expected = {"mexFunction"};
            // Mem_Transfer exports mexFunction alone, so its version query gives nothing further
            // down. The two places that test for this name belong together: a module added to one
            // exception must be added to the other.
            if (name != "Mem_Transfer") expected.push_back("mexfilerequiredapiversion");
            EXPECT_EQ(zorva::runner::exportedSymbols(lib.pathOf(name)), expected) << name;
            const auto& m = lib.load(name);
            auto v = m.requiredApiVersion();
            if (name == "Mem_Transfer") {
                EXPECT_FALSE(v);
            } else {
                // ASSERT rather than EXPECT, because the next two lines dereference v.
                ASSERT_TRUE(v) << name;
                EXPECT_EQ((*v)[0], 131467u) << name;
                EXPECT_EQ((*v)[1], 0x07000000u) << name;
            }
        }
    }
}

TEST(Binding, AnotherSFunctionNameIsRefusedWithBothNames) {
    auto model = zorva::test::oneBlock("Watchdog_Indep", {"a", "b"});
    model.blocks[0].simstructName = "Watchdog_Window";
    auto report = zorva::test::run(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.update.error);
    const std::string& e = *b.update.error;
    EXPECT_EQ(e.rfind("Simulink:SFunctions:SimStructSFunctionNameMismatch", 0), 0u) << e;
    EXPECT_NE(e.find("'Watchdog_Indep'"), std::string::npos) << e;
    EXPECT_NE(e.find("'Watchdog_Window'"), std::string::npos) << e;
    EXPECT_FALSE(b.update.decl.unpack().paramsExpected) << "no method ran";
    EXPECT_FALSE(b.simulation.ran);
    EXPECT_FALSE(b.codegen.record);
    zorva::test::expectClean(b);
}

TEST(Binding, AModuleLoadsOnlyByAValidNameFromItsFolder) {
    zorva::runner::ModuleLibrary& lib = zorva::test::modules();
    for (const char* bad :
         {"../modules/Watchdog_Indep", "/etc/passwd", "Watchdog_Indep.mexa64", "", "1abc", "a b", "Missing_Module"}) {
        EXPECT_THROW(lib.load(bad), zorva::runner::LoadError) << bad;
    }
    EXPECT_EQ(&lib.load("Watchdog_Indep"), &lib.load("Watchdog_Indep")) << "loaded once";
}

// What the folder holds under a module's name, and what loading it must say. Every refusal comes
// before the file is loaded.
TEST(Binding, AModuleFileMustBeThisPlatformsModuleInsideTheFolder) {
    namespace fs = std::filesystem;
    const std::string suffix = zorva::platform::kModuleSuffix, other = zorva::platform::kOtherModuleSuffix;
    const fs::path dir = zorva::test::tempPath("modules"), outside = zorva::test::tempPath("elsewhere");
    fs::remove_all(dir);
    fs::remove_all(outside);
    fs::create_directories(dir);
    fs::create_directories(outside);
    const fs::path real = zorva::test::modules().pathOf("Watchdog_Indep");
    fs::copy_file(real, dir / ("Watchdog_Indep" + suffix));
    fs::copy_file(real, outside / ("Watchdog_Indep" + suffix));
    std::ofstream(dir / ("Junk_Text" + suffix)) << "not a shared library";
    std::ofstream(dir / ("Foreign_Format" + suffix), std::ios::binary)
        << (std::string(zorva::platform::kModuleFormat) == "ELF" ? std::string("MZ\x90\0", 4)
                                                                 : std::string("\x7f"
                                                                               "ELF\2\1",
                                                                               6));
    std::ofstream(dir / ("Other_Platform" + other)) << "";
    fs::create_directories(dir / ("A_Folder" + suffix));
    std::error_code linkError;
    fs::create_symlink(outside / ("Watchdog_Indep" + suffix), dir / ("Linked_Out" + suffix), linkError);
    if (!linkError) fs::create_symlink(dir / ("Watchdog_Indep" + suffix), dir / ("Linked_In" + suffix), linkError);
    if (!linkError) fs::create_symlink(dir / "nothing", dir / ("Dangling" + suffix), linkError);

    struct Row {
        const char* name;
        const char* says;  // "" when it loads
        bool link;
    };
    const std::vector<Row> rows = {
        {"Watchdog_Indep", "", false},
        {"watchdog_indep", "the folder holds Watchdog_Indep", false},
        {"WATCHDOG_INDEP", "whose name differs in letter case (S-function names match exactly)", false},
        {"Junk_Text", "is not a module (neither an ELF nor a PE shared library)", false},
        {"Foreign_Format", "module; this", false},
        {"Other_Platform", "module; this", false},
        {"A_Folder", "is not a regular file: refused", false},
        {"Not_There", "no module \"Not_There\" in", false},
        {"Linked_Out", ", outside the module folder: refused", true},
        {"Linked_In", "", true},
        {"Dangling", "does not resolve", true},
    };
    {
        zorva::runner::ModuleLibrary lib(
            dir.string());  // gone before the folder is removed (Windows keeps a loaded DLL)
        for (const auto& r : rows) {
            if (r.link && linkError) continue;  // no symbolic links here (an unprivileged Windows user)
            try {
                lib.load(r.name);
                EXPECT_STREQ(r.says, "") << r.name << " loaded";
            } catch (const zorva::runner::LoadError& e) {
                EXPECT_NE(std::string(e.what()).find(r.says), std::string::npos) << r.name << ": " << e.what();
                EXPECT_STRNE(r.says, "") << r.name << ": " << e.what();
            }
        }
    }
    zorva::runner::ModuleLibrary missing((dir / "no-such-folder").string());
    EXPECT_THROW(missing.load("Watchdog_Indep"), zorva::runner::LoadError);
    EXPECT_NE(missing.whyNoModules().find(": the folder does not exist"), std::string::npos) << missing.whyNoModules();
    zorva::runner::ModuleLibrary foreign((dir / "foreign").string());
    fs::create_directories(dir / "foreign");
    std::ofstream(dir / "foreign" / ("Tim_Setup" + other)) << "";
    EXPECT_NE(foreign.whyNoModules().find("files, " + std::string(zorva::platform::kOtherPlatformName) + " modules"),
              std::string::npos)
        << foreign.whyNoModules();
    fs::remove_all(dir);
    fs::remove_all(outside);
}

// Function-call triggering at time 0 under each kind of attached subsystem.
struct TriggerCase {
    const char* what;
    // Keyed by element number. An element without an entry gets the host's default subsystem,
    // which the "all ok" row shows being enabled once and called at each of the 3 steps.
    std::map<int, zorva::host::SubsystemKind> subsystems;
    std::vector<std::pair<int, int>> stats;  // per element: enables, calls after 3 steps
    bool simulationError;
};

TEST(FunctionCalls, TriggeringAtTimeZeroWithEachEnableMode) {
    using K = zorva::host::SubsystemKind;
    const std::vector<TriggerCase> cases = {
        {"all ok", {}, {{1, 3}, {1, 3}, {1, 3}}, false},
        {"no enable functions",
         {{0, K::NoEnable}, {1, K::NoEnable}, {2, K::NoEnable}},
         {{0, 3}, {0, 3}, {0, 3}},
         false},
        {"nothing attached to element 1", {{1, K::None}}, {{1, 3}, {0, 0}, {1, 3}}, false},
        {"element 0 refuses its enable", {{0, K::Fails}}, {{1, 2}, {0, 2}, {0, 2}}, false},
        {"element 1 refuses its enable", {{1, K::Fails}}, {{1, 3}, {1, 2}, {0, 2}}, false},
        {"element 1 sets the error status", {{1, K::Errors}}, {{1, 1}, {1, 0}, {0, 0}}, true},
    };
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Fixture_Calls", {"F", "3"});
        model.steps = 3;
        model.stepSize = 0.5;
        model.blocks[0].subsystems = c.subsystems;
        auto report = zorva::test::runClean(model, zorva::test::testModules());
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.what;
        EXPECT_EQ(b.update.decl.unpack().callSystemOutputs, (std::vector<int>{0, 1, 2})) << c.what;
        EXPECT_EQ(b.update.decl.unpack().explicitFcssCtrl, true) << c.what;
        EXPECT_EQ(b.simulation.error.has_value(), c.simulationError) << c.what;
        for (int el = 0; el < 3; ++el) {
            auto it = b.simulation.elements.find(el);
            zorva::host::ElementStats st = it == b.simulation.elements.end() ? zorva::host::ElementStats{} : it->second;
            EXPECT_EQ(st.enables, c.stats[static_cast<std::size_t>(el)].first) << c.what << ", element " << el;
            EXPECT_EQ(st.calls, c.stats[static_cast<std::size_t>(el)].second) << c.what << ", element " << el;
        }
    }
}

TEST(FunctionCalls, NoElementsMarksNothingAndLeavesTheFlagUnset) {
    auto report = zorva::test::runClean(zorva::test::oneBlock("Fixture_Calls", {"F", "0"}), zorva::test::testModules());
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.update.error);
    EXPECT_TRUE(b.update.decl.unpack().callSystemOutputs.empty());
    EXPECT_FALSE(b.update.decl.unpack().explicitFcssCtrl);
    EXPECT_TRUE(b.simulation.elements.empty());
}

TEST(BlockState, ASecondSizesCallReplacesTheRecord) {
    zorva::test::BlockUnderTest instance(zorva::test::testModules(), "Fixture_Calls", {"Name", "2"});
    ASSERT_TRUE(instance.inst->bind());
    void* first = ssGetUserData(instance.inst->S());
    ASSERT_NE(first, nullptr);
    {
        zorva::host::CallScope scope(instance.inst->S(), zorva::host::Method::InitializeSizes);
        instance.inst->S()->methods->mdlInitializeSizes(instance.inst->S());
    }
    EXPECT_NE(ssGetUserData(instance.inst->S()), nullptr);
    EXPECT_EQ(instance.decl().outputs.size(), 1u);
    instance.inst->terminate();
    EXPECT_EQ(ssGetUserData(instance.inst->S()), nullptr) << "terminate frees the record";
    EXPECT_TRUE(instance.account.faults().empty());
}

}  // namespace
