// The two watchdog blocks, loaded as modules: port-less, their texts passed to the record.
#include "harness.hpp"

namespace {

// Runs two port-less blocks through the host harness and checks what they declare, what they write
// for code generation and how they refuse bad input. One table drives the shared tests: the length
// of a block's name list is its expected parameter count, and the order of the list is the
// expected order of its settings. Each test builds a one-block model, runs it and inspects the
// update, simulation or codegen results of block 0.
struct Watchdog {
    const char* sfunction;
    std::vector<std::string> names;
};

// Order matters here, because the names are compared with the written record index by index. An
// entry with more than four names would also need longer text sets below.
const std::vector<Watchdog> kWatchdogs = {
    {"Watchdog_Indep", {"Reload", "Custom_Reload"}},
    {"Watchdog_Window", {"Window", "Counter", "Custom_Window", "Custom_Counter"}},
};

TEST(Watchdogs, DeclareNoPortsAndTheCommonClosing) {
    for (const auto& w : kWatchdogs) {
        auto report = zorva::test::runClean(
            zorva::test::oneBlock(w.sfunction, std::vector<std::string>(w.names.size(), "1")));
        const auto& b = report.blocks[0];
        // ASSERT leaves the test before the declaration is read. The streamed text is evaluated
        // only on failure, so the error is not dereferenced when there is none.
        ASSERT_FALSE(b.update.error) << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_TRUE(d.inputs.empty());
        EXPECT_TRUE(d.outputs.empty());
        EXPECT_EQ(d.paramsExpected, static_cast<int>(w.names.size()));
        // Compared with false instead of tested for falsehood: a parameter that was left unmarked
        // must fail here too.
        for (const auto& t : d.tunable) EXPECT_EQ(t, false);
        EXPECT_EQ(d.sampleTimeCount, 1);
        zorva::test::expectInheritedSampleTime(d);
        EXPECT_TRUE(d.modelReferenceDefaultInheritance);
        EXPECT_EQ(d.options, 0x20080000u);
        EXPECT_EQ(d.simStateCompliance, 1);
        zorva::test::expectNoStatesOrWork(d);
        EXPECT_TRUE(d.genericCalls.empty()) << "no generic-service call";
        EXPECT_FALSE(b.update.userData);
        EXPECT_EQ(b.simulation.outputsCalls, 1);
        EXPECT_EQ(b.simulation.updateCalls, 0) << "no mdlUpdate registered";
        EXPECT_EQ(b.account->printed(), "");
    }
}

TEST(Watchdogs, WriteTheirTextsUnchangedInParameterOrder) {
    // Each set holds four texts, enough for the longer name list. Watchdog_Indep takes the first
    // two, such as "4095" and "10 ms"; the quotes, braces, backslash and line break reach
    // Watchdog_Window only.
    const std::vector<std::vector<std::string>> textSets = {
        {"", "", "", ""},
        {"4095", "10 ms", "a \"quoted\" {brace}", "back\\slash\nnext line"},
        {"  leading", "trailing  ", ";,:!?", "\t"},
    };
    for (const auto& w : kWatchdogs) {
        for (const auto& set : textSets) {
            std::vector<std::string> params(set.begin(), set.begin() + static_cast<long>(w.names.size()));
            auto report = zorva::test::runClean(zorva::test::oneBlock(w.sfunction, params));
            const auto& b = report.blocks[0];
            ASSERT_FALSE(b.codegen.error) << *b.codegen.error;
            auto rec = zorva::test::record(b);
            // Must stop the test on a mismatch, since the loop indexes the record, the names and
            // the parameters with the same i.
            ASSERT_EQ(rec.size(), w.names.size());
            for (std::size_t i = 0; i < rec.size(); ++i) {
                EXPECT_EQ(rec[i].first, w.names[i]);
                EXPECT_EQ(rec[i].second, params[i]);
                EXPECT_EQ((*b.codegen.record)[i].kind, SSWRITE_VALUE_STR);
            }
            // The code-generation file reads back to the same texts.
            auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
            ASSERT_EQ(file.size(), 1u);
            ASSERT_EQ(file[0].settings.size(), w.names.size());
            for (std::size_t i = 0; i < rec.size(); ++i) EXPECT_EQ(file[0].settings[i].value.text, params[i]);
        }
    }
}

TEST(Watchdogs, AWrongParameterCountDeclaresNothing) {
    for (const auto& w : kWatchdogs) {
        // One too few, one too many and none: 1, 3 and 0 for Watchdog_Indep, 3, 5 and 0 for
        // Watchdog_Window. The typed zero gives the braced list a single element type.
        for (std::size_t n : {w.names.size() - 1, w.names.size() + 1, std::size_t{0}}) {
            auto report = zorva::test::runClean(zorva::test::oneBlock(w.sfunction, std::vector<std::string>(n, "x")));
            const auto& b = report.blocks[0];
            ASSERT_TRUE(b.update.error);
            // With three texts, for example: block "Watchdog_Indep" (Watchdog_Indep) expects 2
            // dialog parameters, 3 given.
            EXPECT_EQ(*b.update.error, "block \"" + std::string(w.sfunction) + "\" (" + w.sfunction + ") expects " +
                                           std::to_string(w.names.size()) + " dialog parameters, " + std::to_string(n) +
                                           " given");
            const auto& d = b.update.decl.unpack();
            EXPECT_TRUE(d.inputs.empty());
            EXPECT_FALSE(d.options);
            EXPECT_FALSE(d.sampleTimeCount);
            for (const auto& t : d.tunable) EXPECT_FALSE(t) << "nothing marked";
            EXPECT_FALSE(b.simulation.ran);
            EXPECT_FALSE(b.codegen.record);
            EXPECT_FALSE(report.ok());
        }
    }
}

TEST(Watchdogs, ANumericParameterIsAClearErrorAndNothingIsRead) {
    auto model = zorva::test::oneBlock("Watchdog_Window", {"1", "2", "3", "4"});
    // Index 2 counts from zero, so this replaces the third text, Custom_Window. The texts before
    // it stay valid, so the message must name the right position.
    model.blocks[0].params[2] = zorva::host::ParamValue::fromNumber(3);
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.update.error);
    EXPECT_EQ(*b.update.error,
              "Watchdog_Window: parameter 2 (Custom_Window): must be a text, but the host passed a "
              "numeric array");
    EXPECT_FALSE(b.update.decl.unpack().options) << "nothing declared after the refusal";
    ASSERT_TRUE(b.codegen.error);
    EXPECT_FALSE(b.codegen.record);
}

TEST(Watchdogs, AFailingSettingsWriterLeaksNothing) {
    auto model = zorva::test::oneBlock("Watchdog_Indep", {"a", "b"});
    model.host.writerFails = true;
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.codegen.error);
    EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos);
    EXPECT_FALSE(b.codegen.record);
}

// Two texts would satisfy Watchdog_Indep, so this shows that the two blocks' counts are not
// interchangeable.
TEST(Watchdogs, TheIndependentWatchdogsCountRefusesTheWindowBlocks) {
    auto report = zorva::test::run(zorva::test::oneBlock("Watchdog_Window", {"a", "b"}));
    ASSERT_TRUE(report.blocks[0].update.error);
    EXPECT_NE(report.blocks[0].update.error->find("expects 4 dialog parameters, 2 given"), std::string::npos);
}

}  // namespace
