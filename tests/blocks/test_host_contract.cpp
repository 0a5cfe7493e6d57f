// The host contract as the runner enforces it on a built module: a host call made in a method it
// does not belong to is a module fault naming the method and where the call belongs; a throw or
// an error status from any entry into the module, mdlTerminate included, is the block's error of
// that phase, and the run goes on.
#include "harness.hpp"

namespace {

struct Row {
    const char* label;            // what the fixture does wrong
    std::string fault;            // a module fault that must be reported ("" none)
    std::string simulationError;  // within the simulation phase's error ("" none)
    std::string codegenError;     // within the code-generation phase's error ("" none)
};

TEST(HostContract, EachMisuseIsReportedAgainstTheBlockAndTheRunGoesOn) {
    const std::vector<Row> rows = {
        {"sound", "", "", ""},
        {"register-in-outputs", "Fixture_Misplaced: mdlOutputs: ssRegisterMethods: may be called only in mexFunction",
         "", ""},
        {"ports-in-outputs",
         "Fixture_Misplaced: mdlOutputs: ssSetNumInputPorts: may be called only in mdlInitializeSizes", "", ""},
        {"sample-time-in-rtw",
         "Fixture_Misplaced: mdlRTW: ssSetSampleTime: may be called only in mdlInitializeSampleTimes", "", ""},
        {"throw-in-terminate", "", "module \"Fixture_Misplaced\" threw from mdlTerminate: the block's own failure",
         "module \"Fixture_Misplaced\" threw from mdlTerminate: the block's own failure"},
        {"error-in-terminate", "", "Fixture_Misplaced: could not release its record",
         "Fixture_Misplaced: could not release its record"},
        {"throw-in-rtw", "", "", "module \"Fixture_Misplaced\" threw from mdlRTW"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        zorva::runner::Model model = zorva::test::oneBlock("Fixture_Misplaced", {r.label});
        model.steps = 2;
        // A sound block after it: one block's misuse ends nothing of another's.
        zorva::runner::ModelBlock after = model.blocks[0];
        after.name = "After";
        after.params = zorva::test::texts({"sound"});
        model.blocks.push_back(after);
        zorva::runner::RunReport report = zorva::test::runTest(model);
        ASSERT_EQ(report.blocks.size(), 2u);
        const auto& b = report.blocks[0];
        const auto& faults = b.account->faults();
        if (r.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << faults.front();
        } else {
            ASSERT_EQ(faults.size(), 1u + (r.fault.find("mdlOutputs") != std::string::npos)) << "one per step";
            EXPECT_EQ(faults[0], r.fault);
        }
        auto holds = [](const std::optional<std::string>& e, const std::string& says) {
            return says.empty() ? !e.has_value() : e && e->find(says) != std::string::npos;
        };
        EXPECT_TRUE(holds(b.simulation.error, r.simulationError)) << b.simulation.error.value_or("(none)");
        EXPECT_TRUE(holds(b.codegen.error, r.codegenError)) << b.codegen.error.value_or("(none)");
        EXPECT_EQ(b.simulation.steps, 2) << "the steps all ran";
        EXPECT_EQ(b.ok(), std::string(r.label) == "sound");
        EXPECT_TRUE(report.blocks[1].ok()) << "the block after it is untouched";
        zorva::test::expectClean(report.blocks[1]);
    }
}

}  // namespace
