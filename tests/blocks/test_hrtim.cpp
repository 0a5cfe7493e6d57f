// The high-resolution timer blocks, loaded as modules: the readout (one output per selected value)
// and the three port-less command blocks (trigger, start, disable).
#include "harness.hpp"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- The readout ----------------------------------------------------------------------------------

// The readout's 62 parameter names, written out here independently of the module's own table.
std::vector<std::string> readoutNames() {
    // Eight common names come first and then nine per unit, which makes 8 + 6 * 9 = 62. The
    // position of a name is its parameter index, so E_Comp4 lands at 8 + 4 * 9 + 8 = 52. Tests
    // below use such indexes as bare numbers, and a name inserted here would shift them.
    std::vector<std::string> n = {"NbHRTim", "HRTIM_Name", "M_Used",  "M_Period",
                                  "M_Comp1", "M_Comp2",    "M_Comp3", "M_Comp4"};
    // The letters are wrapped in a std::string because a range loop over the bare literal would
    // also visit its terminating null character and add a seventh, nameless unit.
    for (char u : std::string("ABCDEF")) {
        for (const char* s :
             {"_Used", "_Period", "_Capt1_In", "_Capt2_In", "_Info", "_Comp1", "_Comp2", "_Comp3", "_Comp4"})
            n.push_back(std::string(1, u) + s);
    }
    return n;
}

// Finds the selections by exclusion: seven _Used names, six _Info names and the two leading names
// drop out, which leaves 62 - 15 = 47. A name added to the list counts as a selection unless it is
// excluded here.
bool isSelection(const std::string& name) {
    return name.find("_Used") == std::string::npos && name.find("_Info") == std::string::npos && name != "NbHRTim" &&
           name != "HRTIM_Name";
}

// Texts for the readout: every selection "off", the other texts as a dialog fills them, then the
// given overrides by name.
std::vector<std::string> readoutTexts(const std::map<std::string, std::string>& overrides) {
    const auto names = readoutNames();
    // Filled in the order of the names, so entry k belongs to names[k] and the result can go to
    // the block as its parameter list.
    std::vector<std::string> t;
    for (const auto& n : names) {
        if (n == "NbHRTim")
            t.push_back("1");
        else if (n == "HRTIM_Name")
            t.push_back("HRTIM1");
        else if (n.find("_Used") != std::string::npos)
            t.push_back("on");
        else if (n.find("_Info") != std::string::npos)
            t.push_back("Timer " + n.substr(0, 1));
        else
            t.push_back("off");
    }
    for (const auto& [name, text] : overrides) {
        std::size_t k = 0;
        while (k < names.size() && names[k] != name) ++k;
        // A misspelt name ends the search with k equal to names.size(). EXPECT_LT reports that but
        // does not leave the function, and the fatal ASSERT form cannot be used in a function that
        // returns a value, so the condition on the write below keeps it inside the vector.
        EXPECT_LT(k, names.size()) << "no readout parameter " << name;
        if (k < names.size()) t[k] = text;
    }
    return t;
}

// Gives the 47 selections one common text, in the form readoutTexts takes as overrides.
std::map<std::string, std::string> allSelections(const std::string& text) {
    std::map<std::string, std::string> m;
    for (const auto& n : readoutNames())
        if (isSelection(n)) m[n] = text;
    return m;
}

// The complement of allSelections: the 15 remaining names. The two maps have no key in common, so
// merging them hides nothing.
std::map<std::string, std::string> allNonSelections(const std::string& text) {
    std::map<std::string, std::string> m;
    for (const auto& n : readoutNames())
        if (!isSelection(n)) m[n] = text;
    return m;
}

// On a shared key the entry of b wins; a is a copy, so the caller's map stays as it was. A braced
// list as second argument takes its type from the first; if the first is a braced list too, the
// caller has to name the type.
template <class M>
M merged(M a, const M& b) {
    for (const auto& [k, v] : b) a[k] = v;
    return a;
}

// The overrides are laid over the defaults of readoutTexts, where the selections are off, and
// outputs is the number of ports the block must then declare.
struct ReadoutCase {
    const char* what;
    std::map<std::string, std::string> overrides;
    int outputs;
};

TEST(HrtimReadout, OneOutputPerSelectionThatReadsExactlyOn) {
    // In the mixed row seven selections are altered, but B_Comp4 alone holds exactly "on", hence
    // one output. The last three rows change the 15 other texts to show that they neither add a
    // port nor suppress one.
    const std::vector<ReadoutCase> cases = {
        {"every selection off", {}, 0},
        {"E_Comp4 alone", {{"E_Comp4", "on"}}, 1},
        {"all 47 selections", allSelections("on"), 47},
        {"a period, a capture and a compare of different units",
         {{"M_Period", "on"}, {"A_Capt1_In", "on"}, {"F_Comp1", "on"}},
         3},
        {"both captures of unit D", {{"D_Capt1_In", "on"}, {"D_Capt2_In", "on"}}, 2},
        {"M_Period reading On", {{"M_Period", "On"}}, 0},
        {"every selection reading ON", allSelections("ON"), 0},
        {"case-changed and padded texts beside one on",
         {{"B_Period", "On"},
          {"B_Comp1", "on "},
          {"B_Comp2", " on"},
          {"B_Comp3", "onn"},
          {"B_Comp4", "on"},
          {"C_Period", "1"},
          {"C_Comp1", ""}},
         1},
        {"every _Used, _Info, NbHRTim and HRTIM_Name reading on", allNonSelections("on"), 0},
        {"the same texts off beside E_Comp4", merged(allNonSelections("off"), {{"E_Comp4", "on"}}), 1},
        {"the same texts empty beside all selections", merged(allNonSelections(""), allSelections("on")), 47},
    };
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Hrtim_Readout", readoutTexts(c.overrides));
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        // The text after << is evaluated only when the assertion fails, so the optional is
        // dereferenced only when it does hold an error. The same pattern is used throughout these
        // tests.
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_TRUE(d.inputs.empty()) << c.what;
        ASSERT_EQ(d.outputs.size(), static_cast<std::size_t>(c.outputs)) << c.what;
        for (const auto& p : d.outputs) {
            EXPECT_EQ(p.width, 1) << c.what;
            EXPECT_EQ(p.type, SS_UINT16) << c.what << ": the default type";
            // A sample time of -1 with offset 0 is Simulink's way of saying that the port inherits
            // its timing.
            EXPECT_EQ(p.sampleTime, -1.0) << c.what;
            EXPECT_EQ(p.offset, 0.0) << c.what;
        }
        // The declarations that do not depend on the selections.
        EXPECT_EQ(d.paramsExpected, 62) << c.what;
        ASSERT_EQ(d.tunable.size(), 62u) << c.what;
        // Here each parameter must carry a mark, and the mark must be false. The wrong-count test
        // further down expects no mark at all, which is a different state.
        for (const auto& t : d.tunable) EXPECT_EQ(t, false) << c.what;
        ASSERT_EQ(d.genericCalls.size(), 1u) << c.what;
        EXPECT_EQ(d.genericCalls[0].code, 122) << c.what;
        EXPECT_EQ(d.genericCalls[0].value, 1) << c.what;
        EXPECT_FALSE(d.genericCalls[0].data) << c.what;
        EXPECT_EQ(d.sampleTimeCount, 0) << c.what;
        EXPECT_EQ(d.simStateCompliance, 1) << c.what;
        EXPECT_EQ(d.options, 10u) << c.what;
        zorva::test::expectNoStatesOrWork(d, c.what);
        zorva::test::expectInheritedSampleTime(d, c.what);
        EXPECT_TRUE(d.modelReferenceDefaultInheritance) << c.what;
        EXPECT_FALSE(d.explicitFcssCtrl) << c.what;
        EXPECT_TRUE(d.callSystemOutputs.empty()) << c.what;
        EXPECT_FALSE(b.update.userData) << c.what << ": the block keeps no record";
        // Empty mdlOutputs and mdlUpdate are registered, and do nothing.
        EXPECT_FALSE(b.simulation.error) << c.what;
        // The model keeps its default step count, and that single step gives one call of each
        // method.
        EXPECT_EQ(b.simulation.outputsCalls, 1) << c.what;
        EXPECT_EQ(b.simulation.updateCalls, 1) << c.what;
        // The record is written in full whatever is selected.
        ASSERT_FALSE(b.codegen.error) << c.what << ": " << *b.codegen.error;
        EXPECT_EQ(zorva::test::record(b).size(), 62u) << c.what;
    }
}

// Three selections give output ports 0 to 2, of which the model drives just port 1. The
// default-type method must fill the two open ports and pass over the one that already has a type.
TEST(HrtimReadout, AConnectedTypeIsKeptAndOnlyOpenOutputsDefaultToUint16) {
    auto model = zorva::test::oneBlock("Hrtim_Readout",
                                       readoutTexts({{"M_Period", "on"}, {"A_Comp1", "on"}, {"B_Capt2_In", "on"}}));
    // The key is the output port counted from zero, not the index of the parameter that brought
    // the port about.
    model.blocks[0].outputTypes = {{1, "int32"}};
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.update.error) << *b.update.error;
    const auto& out = b.update.decl.unpack().outputs;
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, SS_UINT16);
    EXPECT_EQ(out[1].type, SS_INT32) << "set through the plain output setter, then left alone";
    EXPECT_EQ(out[2].type, SS_UINT16);
}

TEST(HrtimReadout, TheDefaultTypeMethodCountsTheSelectionsAgain) {
    // The block keeps no count: the default-type method reads the check boxes afresh. Turning a
    // selection off between the two calls leaves the last output open; turning more on than
    // there are outputs touches no port that does not exist.
    struct Row {
        const char* what;
        std::map<std::string, std::string> after;
        std::vector<DTypeId> types;
    };
    // With C_Comp2 off the new count is 1, so port 0 gets uint16 and port 1 stays dynamically
    // typed. With all 47 selections on the new count exceeds the two declared ports, and the
    // method has to stop at the second.
    const std::vector<Row> rows = {
        {"unchanged", {}, {SS_UINT16, SS_UINT16}},
        {"one selection turned off", {{"C_Comp2", "off"}}, {SS_UINT16, DYNAMICALLY_TYPED}},
        {"every selection turned on", allSelections("on"), {SS_UINT16, SS_UINT16}},
    };
    for (const auto& r : rows) {
        // One instance is driven by hand instead of running a model, because the parameter texts
        // have to change between bind and the default-type call.
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "Hrtim_Readout",
                                             readoutTexts({{"C_Comp1", "on"}, {"C_Comp2", "on"}}));
        ASSERT_TRUE(instance.inst->bind()) << r.what;
        ASSERT_EQ(instance.decl().outputs.size(), 2u) << r.what;
        const auto names = readoutNames();
        // The template argument is spelled out because a map type cannot be deduced from a braced
        // list. The row's entries come second, so its "off" replaces the "on" that C_Comp2 had at
        // bind time.
        const auto texts = readoutTexts(
            merged<std::map<std::string, std::string>>({{"C_Comp1", "on"}, {"C_Comp2", "on"}}, r.after));
        // Index k serves the names, the texts and the host's parameters alike, since the three
        // share one order.
        for (std::size_t k = 0; k < names.size(); ++k)
            zorva::host::setParamText(instance.inst->S(), static_cast<int>(k), texts[k]);
        EXPECT_TRUE(instance.inst->defaultTypes()) << r.what;
        // Ports are declared at bind, so changing the texts afterwards must not alter their
        // number. Stopping here also keeps the indexing below in range.
        ASSERT_EQ(instance.decl().outputs.size(), 2u) << r.what;
        for (std::size_t p = 0; p < 2; ++p)
            EXPECT_EQ(instance.decl().outputs[p].type, r.types[p]) << r.what << ", port " << p;
        EXPECT_TRUE(instance.account.faults().empty()) << r.what << ": " << instance.account.faults().front();
        // No terminate call comes before this check: the readout keeps no record between calls, so
        // nothing may be outstanding even now.
        EXPECT_EQ(instance.account.leaks(), 0u) << r.what;
    }
}

// Each text set is compared twice, once in the record the host received and once as parsed back
// from the code-generation file, so a loss in either place shows.
TEST(HrtimReadout, TheRecordCarriesAll62TextsUnderTheirNamesInIndexOrder) {
    const auto names = readoutNames();
    struct Row {
        const char* what;
        std::vector<std::string> texts;
    };
    // No two parameters share a text, so an entry carrying its neighbour's text is caught. None of
    // the texts is "on" either, so this row declares no output and must still produce a full
    // record.
    std::vector<std::string> distinct;
    for (std::size_t k = 0; k < names.size(); ++k) distinct.push_back("text of " + std::to_string(k));
    auto infos = readoutTexts(allSelections("on"));
    infos[21] = "B unit: capture on external event";  // B_Info
    infos[30] = "C unit: free running";               // C_Info
    const std::vector<Row> rows = {
        {"a distinct text per parameter", distinct},
        {"a dialog with everything selected and two different infos", infos},
        {"every text empty", std::vector<std::string>(62, "")},
        {"quotes, braces, backslashes and line breaks", std::vector<std::string>(62, "a \"q\" {b} c\\d\ne")},
    };
    for (const auto& r : rows) {
        auto report = zorva::test::runClean(zorva::test::oneBlock("Hrtim_Readout", r.texts));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << r.what << ": " << *b.codegen.error;
        auto rec = zorva::test::record(b);
        ASSERT_EQ(rec.size(), 62u) << r.what;
        // The three indexes are worked out by hand, as 8 + 2, 8 + 4 * 9 + 8 and 8 + 5 * 9 + 8, so
        // that they pin the order independently of readoutNames.
        EXPECT_EQ(rec[10].first, "A_Capt1_In") << r.what;
        EXPECT_EQ(rec[52].first, "E_Comp4") << r.what;
        EXPECT_EQ(rec[61].first, "F_Comp4") << r.what;
        for (std::size_t k = 0; k < 62; ++k) {
            EXPECT_EQ(rec[k].first, names[k]) << r.what << ", entry " << k + 1;
            EXPECT_EQ(rec[k].second, r.texts[k]) << r.what << ", entry " << k + 1;
            EXPECT_EQ((*b.codegen.record)[k].kind, SSWRITE_VALUE_STR) << r.what;
        }
        // Reading the file back covers escaping as well: the row with quotes, braces, backslashes
        // and line breaks must return exactly the text that went in.
        auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
        ASSERT_EQ(file.size(), 1u) << r.what;
        ASSERT_EQ(file[0].settings.size(), 62u) << r.what;
        for (std::size_t k = 0; k < 62; ++k) {
            EXPECT_EQ(file[0].settings[k].name, names[k]) << r.what;
            EXPECT_EQ(file[0].settings[k].value.text, r.texts[k]) << r.what;
        }
    }
    // Entry 31 is C_Info and carries its own text, not B_Info's.
    auto report = zorva::test::run(zorva::test::oneBlock("Hrtim_Readout", infos));
    auto rec = zorva::test::record(report.blocks[0]);
    ASSERT_EQ(rec.size(), 62u);
    // Index 30 is 8 + 2 * 9 + 4, the information text of unit C; the same field of unit B lies
    // nine entries earlier, at 21.
    EXPECT_EQ(rec[30], (std::pair<std::string, std::string>{"C_Info", "C unit: free running"}));
    EXPECT_EQ(rec[21], (std::pair<std::string, std::string>{"B_Info", "B unit: capture on external event"}));
}

// The settings writer fails while the 47 outputs are declared normally, so the error belongs to
// code generation alone. No line here reads the leak count; that part is left to runClean.
TEST(HrtimReadout, AFailingSettingsWriterLeavesNoBufferBehind) {
    auto model = zorva::test::oneBlock("Hrtim_Readout", readoutTexts(allSelections("on")));
    model.host.writerFails = true;
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.update.error) << *b.update.error;
    // Has to be fatal, because the next line dereferences the error.
    ASSERT_TRUE(b.codegen.error);
    EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos) << *b.codegen.error;
    EXPECT_FALSE(b.codegen.record);
}

TEST(HrtimReadout, ANumericSelectionIsAClearErrorNamingIt) {
    auto model = zorva::test::oneBlock("Hrtim_Readout", readoutTexts({{"E_Comp4", "on"}}));
    // Index 52 is E_Comp4. The text is replaced by a number after the model is built, since
    // readoutTexts can produce nothing but texts.
    model.blocks[0].params[52] = zorva::host::ParamValue::fromNumber(1);
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.update.error);
    // The whole message is compared, including the zero-based index and the parameter's name, so a
    // change of wording in the module must be made here too.
    EXPECT_EQ(*b.update.error,
              "Hrtim_Readout: parameter 52 (E_Comp4): must be a text, but the host passed a numeric array");
    EXPECT_TRUE(b.update.decl.unpack().outputs.empty());
    EXPECT_FALSE(b.update.decl.unpack().options) << "nothing declared after the refusal";
    // Code generation must refuse the same parameter on its own account and leave no record, not
    // even a partial one.
    ASSERT_TRUE(b.codegen.error);
    EXPECT_FALSE(b.codegen.record);
}

// ---- The command blocks ------------------------------------------------------------------------

struct Command {
    // The names stand in parameter order, and their number doubles as the parameter count the
    // block must expect: 29, 14 and 9 for the three commands.
    const char* sfunction;
    std::vector<std::string> names;
};

const std::vector<Command> kCommands = {
    {"Hrtim_Trigger",
     {"NbHRTim",       "HRTIM_Name",    "Trig_Burst",    "Trig_A_Cpt1",   "Trig_A_Cpt2",   "Trig_B_Cpt1",
      "Trig_B_Cpt2",   "Trig_C_Cpt1",   "Trig_C_Cpt2",   "Trig_D_Cpt1",   "Trig_D_Cpt2",   "Trig_E_Cpt1",
      "Trig_E_Cpt2",   "Trig_F_Cpt1",   "Trig_F_Cpt2",   "Trig_M_Update", "Trig_A_Update", "Trig_B_Update",
      "Trig_C_Update", "Trig_D_Update", "Trig_E_Update", "Trig_F_Update", "Trig_M_Reset",  "Trig_A_Reset",
      "Trig_B_Reset",  "Trig_C_Reset",  "Trig_D_Reset",  "Trig_E_Reset",  "Trig_F_Reset"}},
    {"Hrtim_Run",
     {"NbHRTim", "HRTIM_Name", "TA1_Start", "TA2_Start", "TB1_Start", "TB2_Start", "TC1_Start", "TC2_Start",
      "TD1_Start", "TD2_Start", "TE1_Start", "TE2_Start", "TF1_Start", "TF2_Start"}},
    {"Hrtim_Halt",
     {"NbHRTim", "HRTIM_Name", "M_Disable", "A_Disable", "B_Disable", "C_Disable", "D_Disable", "E_Disable",
      "F_Disable"}},
};

TEST(HrtimCommands, NoPortsTheSameDeclarationsAndEveryTextPassedThroughInOrder) {
    // Text sets, cut to each block's count: the declarations never depend on them.
    std::vector<std::string> dialog = {"1", "HRTIM1"};
    while (dialog.size() < 29) dialog.push_back(dialog.size() % 3 == 0 ? "on" : "off");
    // The filled sets hold 29 texts, enough for the longest command; a command with more names
    // would need longer sets. The dialog set has "on" at the indexes divisible by three from 3 on
    // and "off" elsewhere after the first two.
    const std::vector<std::pair<const char*, std::vector<std::string>>> textSets = {
        {"a dialog's texts", dialog},
        {"distinct texts", {}},  // filled per block below
        {"empty texts", std::vector<std::string>(29, "")},
        {"texts with quotes and line breaks", std::vector<std::string>(29, "x \"y\"\n{z}")},
    };
    for (const auto& c : kCommands) {
        const std::size_t n = c.names.size();
        for (const auto& [what, set] : textSets) {
            std::vector<std::string> params;
            // An empty set is the signal to make up distinct texts, such as "Hrtim_Run text 0".
            // They differ between blocks as well as between positions.
            for (std::size_t k = 0; k < n; ++k)
                params.push_back(set.empty() ? std::string(c.sfunction) + " text " + std::to_string(k) : set[k]);
            auto report = zorva::test::runClean(zorva::test::oneBlock(c.sfunction, params));
            const auto& b = report.blocks[0];
            const std::string at = std::string(c.sfunction) + ", " + what;
            ASSERT_FALSE(b.update.error) << at << ": " << *b.update.error;
            const auto& d = b.update.decl.unpack();
            EXPECT_EQ(d.paramsExpected, static_cast<int>(n)) << at;
            ASSERT_EQ(d.tunable.size(), n) << at;
            for (const auto& t : d.tunable) EXPECT_EQ(t, false) << at;
            EXPECT_TRUE(d.inputs.empty()) << at;
            EXPECT_TRUE(d.outputs.empty()) << at;
            ASSERT_EQ(d.genericCalls.size(), 1u) << at;
            EXPECT_EQ(d.genericCalls[0].code, 122) << at;
            EXPECT_EQ(d.genericCalls[0].value, 1) << at;
            EXPECT_FALSE(d.genericCalls[0].data) << at;
            EXPECT_EQ(d.sampleTimeCount, 0) << at;
            EXPECT_EQ(d.simStateCompliance, 1) << at;
            EXPECT_EQ(d.options, 2u) << at;
            zorva::test::expectNoStatesOrWork(d, at);
            zorva::test::expectInheritedSampleTime(d, at);
            EXPECT_TRUE(d.modelReferenceDefaultInheritance) << at;
            EXPECT_FALSE(d.explicitFcssCtrl) << at;
            EXPECT_FALSE(b.update.userData) << at << ": the block keeps no record";
            EXPECT_FALSE(b.simulation.error) << at;
            EXPECT_EQ(b.simulation.outputsCalls, 1) << at << ": an empty mdlOutputs is registered";
            EXPECT_EQ(b.simulation.updateCalls, 1) << at << ": an empty mdlUpdate is registered";
            ASSERT_FALSE(b.codegen.error) << at << ": " << *b.codegen.error;
            auto rec = zorva::test::record(b);
            ASSERT_EQ(rec.size(), n) << at;
            for (std::size_t k = 0; k < n; ++k) {
                // The name comes from the table above and the value from the parameter at the same
                // position, so two swapped entries fail in the set of distinct texts.
                EXPECT_EQ(rec[k].first, c.names[k]) << at << ", entry " << k + 1;
                EXPECT_EQ(rec[k].second, params[k]) << at << ", entry " << k + 1;
                EXPECT_EQ((*b.codegen.record)[k].kind, SSWRITE_VALUE_STR) << at;
            }
        }
    }
}

TEST(Hrtim, EachModuleRegistersTheMethodsOfItsPattern) {
    // All four register the same set: the readout's default-type method is its own, the command
    // blocks' an empty one.
    const std::vector<std::pair<const char*, std::size_t>> modules = {
        {"Hrtim_Readout", 62}, {"Hrtim_Trigger", 29}, {"Hrtim_Run", 14}, {"Hrtim_Halt", 9}};
    for (const auto& [sfunction, count] : modules) {
        // The count has to be the block's own, because a wrong one makes it stop before its
        // declarations are complete.
        zorva::test::BlockUnderTest instance(zorva::test::modules(), sfunction, std::vector<std::string>(count, "on"));
        ASSERT_TRUE(instance.inst->bind()) << sfunction;
        const auto& m = *instance.inst->S()->methods;
        EXPECT_TRUE(m.mdlInitializeSampleTimes) << sfunction;
        EXPECT_TRUE(m.mdlSetInputPortFrameData) << sfunction;
        EXPECT_TRUE(m.mdlSetInputPortDataType) << sfunction;
        EXPECT_TRUE(m.mdlSetOutputPortDataType) << sfunction;
        EXPECT_TRUE(m.mdlSetDefaultPortDataTypes) << sfunction;
        EXPECT_TRUE(m.mdlSetWorkWidths) << sfunction;
        EXPECT_TRUE(m.mdlProcessParameters) << sfunction;
        EXPECT_TRUE(m.mdlOutputs) << sfunction;
        EXPECT_TRUE(m.mdlUpdate) << sfunction;
        EXPECT_TRUE(m.mdlTerminate) << sfunction;
        EXPECT_TRUE(m.mdlRTW) << sfunction;
        // The readout declares outputs of width 1 and the commands have no ports, so there is no
        // dimension to negotiate and these methods must stay unregistered.
        EXPECT_FALSE(m.mdlSetInputPortDimensionInfo) << sfunction;
        EXPECT_FALSE(m.mdlSetOutputPortDimensionInfo) << sfunction;
        EXPECT_FALSE(m.mdlSetDefaultPortDimensionInfo) << sfunction;
        EXPECT_TRUE(instance.account.faults().empty()) << sfunction << ": " << instance.account.faults().front();
    }
}

// ---- Wrong parameter counts ---------------------------------------------------------------------

TEST(Hrtim, AWrongParameterCountDeclaresNothing) {
    struct Row {
        const char* sfunction;
        int expected;
        int given;
    };
    // Besides counts that are off by one and an empty list, some rows give a block the count of
    // another: Hrtim_Trigger gets the 14 of Hrtim_Run, and Hrtim_Run gets the 9 of Hrtim_Halt.
    const std::vector<Row> rows = {
        {"Hrtim_Readout", 62, 61}, {"Hrtim_Readout", 62, 63}, {"Hrtim_Readout", 62, 0},
        {"Hrtim_Trigger", 29, 28}, {"Hrtim_Trigger", 29, 14}, {"Hrtim_Run", 14, 9},
        {"Hrtim_Run", 14, 29},     {"Hrtim_Halt", 9, 14},     {"Hrtim_Halt", 9, 8},
    };
    for (const auto& r : rows) {
        const std::string at = std::string(r.sfunction) + " given " + std::to_string(r.given);
        // "on" everywhere: a readout that counted before the check would declare outputs.
        auto report = zorva::test::runClean(
            zorva::test::oneBlock(r.sfunction, std::vector<std::string>(static_cast<std::size_t>(r.given), "on")));
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error) << at;
        // The message gives the block's name and then the module's; both read the same here
        // because the block is built from the module name alone.
        EXPECT_EQ(*b.update.error, "block \"" + std::string(r.sfunction) + "\" (" + r.sfunction + ") expects " +
                                       std::to_string(r.expected) + " dialog parameters, " + std::to_string(r.given) +
                                       " given")
            << at;
        const auto& d = b.update.decl.unpack();
        // The expected count is declared before the comparison with the given one, so it is the
        // one declaration that survives a refusal.
        EXPECT_EQ(d.paramsExpected, r.expected) << at;
        for (const auto& t : d.tunable) EXPECT_FALSE(t) << at << ": nothing marked";
        EXPECT_TRUE(d.genericCalls.empty()) << at;
        EXPECT_TRUE(d.inputs.empty()) << at;
        EXPECT_TRUE(d.outputs.empty()) << at;
        EXPECT_FALSE(d.sampleTimeCount) << at;
        EXPECT_FALSE(d.options) << at;
        EXPECT_FALSE(d.simStateCompliance) << at;
        EXPECT_FALSE(b.update.userData) << at;
        // A failed update ends the run for this block: the simulation is not entered and no record
        // is written.
        EXPECT_FALSE(b.simulation.ran) << at;
        EXPECT_FALSE(b.codegen.record) << at;
        EXPECT_FALSE(report.ok()) << at;
    }
}

}  // namespace
