// The pin write, DAC write and register access blocks, loaded as modules: the ports their check
// boxes decide, their closings, and the records they write.
#include "harness.hpp"

#include <optional>
#include <string>
#include <vector>

namespace {

// ---- Shared checks ----------------------------------------------------------------------------

void expectGenericCalls(const zorva::host::Declarations& d, const std::vector<std::pair<int, int>>& calls,
                        const std::string& what) {
    // In this helper a failed ASSERT returns from the helper alone, before the loop can index past
    // the shorter list; the calling test then carries on with its next check.
    ASSERT_EQ(d.genericCalls.size(), calls.size()) << what;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(d.genericCalls[i].code, calls[i].first) << what;
        EXPECT_EQ(d.genericCalls[i].value, calls[i].second) << what;
        EXPECT_FALSE(d.genericCalls[i].data) << what << ": no record passed";
    }
}

// Every input: width 1, direct feedthrough, and the type expected for it.
void expectInputs(const zorva::host::Declarations& d, const std::vector<DTypeId>& types, const std::string& what) {
    // The number of inputs is settled first because the loop reads d.inputs by the index of the
    // expected type. An empty type list therefore also checks that the block declared no input.
    ASSERT_EQ(d.inputs.size(), types.size()) << what;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto& p = d.inputs[i];
        EXPECT_EQ(p.width, 1) << what << ", input " << i;
        EXPECT_EQ(p.type, types[i]) << what << ", input " << i;
        EXPECT_EQ(p.directFeedthrough, std::optional<bool>(true)) << what << ", input " << i;
        EXPECT_EQ(p.frame, std::optional<Frame_T>(FRAME_NO)) << what << ", input " << i;
    }
}

// Counts, no work vectors; sample time 0 inherited with offset 1.0 and the default inheritance.
void expectCommonDeclarations(const zorva::host::Declarations& d, int params, const std::string& what) {
    // The declared count and the length of the tunable list are checked apart: the first is what
    // the block says it expects, the second has one entry per dialog parameter.
    EXPECT_EQ(d.paramsExpected, params) << what;
    ASSERT_EQ(d.tunable.size(), static_cast<std::size_t>(params)) << what;
    // Each entry must hold an explicit false. An optional that was never set compares unequal to
    // one holding false, so a parameter the block forgot to mark fails here.
    for (const auto& t : d.tunable) EXPECT_EQ(t, std::optional<bool>(false)) << what;
    zorva::test::expectNoStatesOrWork(d, what);
    zorva::test::expectInheritedSampleTime(d, what);
    EXPECT_TRUE(d.modelReferenceDefaultInheritance) << what;
}

// The record: the named entries with the given texts, all text entries, in this order.
void expectRecord(const zorva::runner::BlockReport& b, const std::vector<std::pair<std::string, std::string>>& expected,
                  const std::string& what) {
    // The streamed dereference is evaluated only when the assertion fails, that is when an error
    // text exists. The next assertion guards the dereference of the record in the loop below in
    // the same way.
    ASSERT_FALSE(b.codegen.error) << what << ": " << *b.codegen.error;
    ASSERT_TRUE(b.codegen.record) << what;
    // Whole vectors are compared, so a missing, extra or swapped entry fails as well as a wrong
    // text. The pairs hold just name and text, which is why the entry kind needs the loop that
    // follows.
    EXPECT_EQ(zorva::test::record(b), expected) << what;
    for (const auto& e : *b.codegen.record) EXPECT_EQ(e.kind, SSWRITE_VALUE_STR) << what << ", " << e.name;
}

// ---- Pin write ----------------------------------------------------------------------------------

constexpr int kPins = 16;

// The 33 texts: the port name, then per pin its use and toggle texts (both "off" unless given).
std::vector<std::string> pinTexts(const std::map<int, std::pair<std::string, std::string>>& pins,
                                  const std::string& port = "GPIOB") {
    // The layout is interleaved: index 0 is the port name, pin k's use text sits at 2k+1 and its
    // toggle text at 2k+2. Pin 3 is thus at 7 and 8, and 1 + 2 * 16 gives the 33 texts.
    std::vector<std::string> t{port};
    for (int k = 0; k < kPins; ++k) {
        auto it = pins.find(k);
        t.push_back(it == pins.end() ? "off" : it->second.first);
        t.push_back(it == pins.end() ? "off" : it->second.second);
    }
    return t;
}

// Gives each listed pin the pair use "on", toggle "off", the one combination for which the tests
// below expect an input port. Pins left out fall back to "off", "off" in pinTexts.
std::map<int, std::pair<std::string, std::string>> writtenPins(std::initializer_list<int> pins) {
    std::map<int, std::pair<std::string, std::string>> m;
    for (int k : pins) m[k] = {"on", "off"};
    return m;
}

// The record the block owes for texts t: the port name, every Pin k, then every Toggle_Pin k.
std::vector<std::pair<std::string, std::string>> pinRecord(const std::vector<std::string>& t) {
    // Undoes the interleaving of pinTexts. The use texts come from the odd indices and the toggle
    // texts from the even ones, in two separate loops: Pin9 is entry 10 taken from t[19], and
    // Toggle_Pin0 is entry 17 taken from t[2].
    std::vector<std::pair<std::string, std::string>> r{{"Port_name", t[0]}};
    for (int k = 0; k < kPins; ++k) r.emplace_back("Pin" + std::to_string(k), t[static_cast<std::size_t>(2 * k + 1)]);
    for (int k = 0; k < kPins; ++k)
        r.emplace_back("Toggle_Pin" + std::to_string(k), t[static_cast<std::size_t>(2 * k + 2)]);
    return r;
}

// One row of the pin table. The keys of pins are pin numbers, while the keys of hostTypes are
// input numbers; the two differ as soon as a lower pin has no input.
struct PinCase {
    const char* what;
    std::map<int, std::pair<std::string, std::string>> pins;
    std::map<int, std::string> hostTypes;  // the connected signals' types, by input
    std::vector<DTypeId> inputs;           // the type each input ends with
};

// A pin gets an input only if its use text is exactly "on" and its toggle text exactly "off".
// Inputs are numbered in pin order without gaps, and an input the host does not type ends as
// SS_BOOLEAN.
TEST(PinOutput, AnInputPerWrittenPin) {
    const std::vector<DTypeId> sixteen(kPins, SS_BOOLEAN);
    // With every pin written, input and pin numbers coincide, so the host types given for inputs 4
    // and 15 replace exactly these two elements and leave the other fourteen boolean.
    std::vector<DTypeId> sixteenSet = sixteen;
    sixteenSet[4] = SS_INT8;
    sixteenSet[15] = SS_DOUBLE;
    auto allWritten = writtenPins({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // Pins 2 and 9 stay the only written ones here, so they become inputs 0 and 1. The uint16 that
    // the table gives for input 1 therefore belongs to pin 9, with pins 4 and 7 skipped in
    // between.
    auto mixed = writtenPins({2, 9});
    mixed[4] = {"on", "on"};    // toggled
    mixed[7] = {"off", "off"};  // unused
    mixed[11] = {"off", "on"};  // unused, toggle ticked
    // The row for pin 5 shows that the toggle text must read "off"; merely not being "on" is not
    // enough. In the last row pins 0 to 6 each miss by case, a trailing space, a cut, empty or
    // doubled text, so pin 15 alone remains and becomes input 0.
    const std::vector<PinCase> cases = {
        {"no pin used", {}, {}, {}},
        {"all 16 pins written", allWritten, {}, sixteen},
        {"all 16 written, the host typing inputs 4 and 15", allWritten, {{4, "int8"}, {15, "double"}}, sixteenSet},
        {"pin 3 toggled", {{3, {"on", "on"}}}, {}, {}},
        {"pin 5 with an empty toggle text", {{5, {"on", ""}}}, {}, {}},
        {"pins 2 and 9 written", writtenPins({2, 9}), {}, {SS_BOOLEAN, SS_BOOLEAN}},
        {"pins 2 and 9 written among toggled and unused pins", mixed, {{1, "uint16"}}, {SS_BOOLEAN, SS_UINT16}},
        {"texts only nearly on and off",
         {{0, {"On", "off"}},
          {1, {"on", "Off"}},
          {2, {"on ", "off"}},
          {3, {"on", "off "}},
          {4, {"on", "of"}},
          {5, {"", "off"}},
          {6, {"onon", "off"}},
          {15, {"on", "off"}}},
         {},
         {SS_BOOLEAN}},
    };
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Pin_Output", pinTexts(c.pins));
        // The three steps are what the outputs and update call counts are compared with further
        // down; change them together.
        model.steps = 3;
        model.blocks[0].inputTypes = c.hostTypes;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        // In the test body itself a failed ASSERT ends the whole test, so the remaining rows of
        // the table are not run. It stands before unpack because the declarations mean little once
        // the update has failed.
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        expectInputs(d, c.inputs, c.what);
        EXPECT_TRUE(d.outputs.empty()) << c.what;
        expectCommonDeclarations(d, 33, c.what);
        // Exactly one generic call is expected, with code 122 and value 1, whichever pins are
        // used. The row without any pin makes it too.
        expectGenericCalls(d, {{122, 1}}, c.what);
        EXPECT_EQ(d.sampleTimeCount, 1) << c.what;
        EXPECT_EQ(d.simStateCompliance, USE_DEFAULT_SIM_STATE) << c.what;
        // The option word is compared as a whole, so one bit too many or too few fails.
        EXPECT_EQ(d.options, 0x20280000u) << c.what;
        EXPECT_FALSE(d.explicitFcssCtrl) << c.what;
        EXPECT_TRUE(b.update.userData) << c.what;
        EXPECT_FALSE(b.simulation.error) << c.what;
        EXPECT_EQ(b.simulation.outputsCalls, 3) << c.what;
        EXPECT_EQ(b.simulation.updateCalls, 3) << c.what;
        // The expected record is rebuilt from the same texts, so near misses such as "On" or "on "
        // must arrive unchanged, although they give no input.
        expectRecord(b, pinRecord(pinTexts(c.pins)), c.what);
    }
}

TEST(PinOutput, TheRecordGroupsWhatTheParametersInterleave) {
    // Every text distinct, so each entry shows which parameter it came from.
    std::map<int, std::pair<std::string, std::string>> pins;
    // Use and toggle texts carry both their kind and their pin number, so a swapped kind, a
    // shifted index or a repeated parameter shows up as a differing text.
    for (int k = 0; k < kPins; ++k) pins[k] = {"pin text " + std::to_string(k), "toggle text " + std::to_string(k)};
    auto params = pinTexts(pins, "GPIOE");
    auto report = zorva::test::runClean(zorva::test::oneBlock("Pin_Output", params));
    const auto& b = report.blocks[0];
    auto rec = zorva::test::record(b);
    // The literal entries that follow do not go through pinRecord, so an index slip in that helper
    // cannot hide itself. They take the first and last entry of each group, where an offset error
    // would show: entry 16 comes from params[31], entry 17 from params[2].
    ASSERT_EQ(rec.size(), 33u);
    EXPECT_EQ(rec[0], (std::pair<std::string, std::string>{"Port_name", "GPIOE"}));
    EXPECT_EQ(rec[1], (std::pair<std::string, std::string>{"Pin0", "pin text 0"}));
    EXPECT_EQ(rec[10], (std::pair<std::string, std::string>{"Pin9", "pin text 9"}));
    EXPECT_EQ(rec[16], (std::pair<std::string, std::string>{"Pin15", "pin text 15"}));
    EXPECT_EQ(rec[17], (std::pair<std::string, std::string>{"Toggle_Pin0", "toggle text 0"}));
    EXPECT_EQ(rec[32], (std::pair<std::string, std::string>{"Toggle_Pin15", "toggle text 15"}));
    EXPECT_EQ(rec, pinRecord(params));
    EXPECT_TRUE(b.update.decl.unpack().inputs.empty()) << "no text reads \"on\"";
    // The code-generation file reads back in the same order.
    auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
    // One block was run, so the file must hold one entry. Both sizes are asserted before the loop,
    // which indexes the settings by the positions of the record read above.
    ASSERT_EQ(file.size(), 1u);
    ASSERT_EQ(file[0].settings.size(), 33u);
    for (std::size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(file[0].settings[i].name, rec[i].first);
        EXPECT_EQ(file[0].settings[i].value.text, rec[i].second);
    }
}

// ---- DAC write ----------------------------------------------------------------------------------

// The 12 texts in parameter order.
struct DacTexts {
    // The defaults describe a block with no channel and no event, hence no port at all. Cases
    // switch on what they need and leave the rest alone.
    std::string name = "DAC1", ch1 = "off", ch2 = "off", align = "Right_12bit", dma = "off", buf1 = "", buf2 = "",
                cplt = "off", half = "off", error = "off", under = "off", number = "1";
    // This order is the one the block receives, and positions matter elsewhere: index 10 must stay
    // the underrun text, since the numeric parameter test replaces that index and expects the name
    // UnderIt.
    std::vector<std::string> list() const {
        return {name, ch1, ch2, align, dma, buf1, buf2, cplt, half, error, under, number};
    }
};

// Runs parallel to DacTexts::list(): entry i names text i, for example index 3 pairs Align with
// "Right_12bit". Unlike the pin block, the record keeps the parameter order, so no regrouping is
// needed.
const std::vector<std::string> kDacNames = {"DAC_Name",   "Pin0",      "Pin1",      "Align",   "UsedDma", "DmaBuffCh1",
                                            "DmaBuffCh2", "CpltTrans", "HalfTrans", "ErrorIt", "UnderIt", "NbDAC"};

// Takes pointers to members, so a case can name the fields to switch on and every other field
// keeps its default.
DacTexts dac(std::initializer_list<std::string DacTexts::*> on) {
    DacTexts t;
    for (auto m : on) t.*m = "on";
    return t;
}

// One row of the DAC table. The value of elements drives several checks at once: whether an output
// exists, its width, the explicit flag and the list of marked elements.
struct DacCase {
    const char* what;
    DacTexts texts;
    bool genericService;
    std::map<int, std::string> hostTypes;
    std::vector<DTypeId> inputs;
    int elements;  // width of the function-call output, 0 for none
    int sampleTimeCount;
    int compliance;
    std::uint32_t options;
    std::vector<std::pair<int, int>> genericCalls;
};

// Each channel text that is exactly "on" gives an input, SS_UINT16 unless the host types it. The
// event texts share a single function-call output with one element per event. Without any event
// the output vanishes, and the sample time count, state compliance and options change with it.
TEST(DacOutput, ChannelsGiveInputsAndEventsTheFunctionCallOutput) {
    using T = DacTexts;
    auto allOn = dac({&T::ch1, &T::ch2, &T::cplt, &T::half, &T::error, &T::under});
    auto channelsOnly = dac({&T::ch1, &T::ch2});
    auto underOnly = dac({&T::under});
    underOnly.dma = "on";  // the DMA texts decide no port
    underOnly.buf1 = "on";
    underOnly.buf2 = "DacBuffer2";
    // None of these texts is exactly "on", so the block must come out like one with everything
    // off: no input, no output, and the values of the row without events.
    auto nearly = dac({});
    nearly.ch1 = "On";
    nearly.ch2 = "on ";
    nearly.cplt = "ON";
    nearly.half = "1";
    nearly.error = "";
    nearly.under = "onn";
    // The generic call 88 with value 0 needs both an event and a host that offers the service.
    // Taking the service away changes only that list, and the row with channels alone makes no
    // call although the service is there. Channel 2 with two events gives one input and an output
    // of width 2.
    const std::vector<DacCase> cases = {
        {"both channels and all four events",
         allOn,
         true,
         {},
         {SS_UINT16, SS_UINT16},
         4,
         1,
         HAS_NO_SIM_STATE,
         0x30280020,
         {{88, 0}}},
        {"all on, on a host without the generic service",
         allOn,
         false,
         {},
         {SS_UINT16, SS_UINT16},
         4,
         1,
         HAS_NO_SIM_STATE,
         0x30280020,
         {}},
        {"both channels, no event",
         channelsOnly,
         true,
         {},
         {SS_UINT16, SS_UINT16},
         0,
         0,
         USE_DEFAULT_SIM_STATE,
         0x4200002,
         {}},
        {"only the underrun event, DMA texts set",
         underOnly,
         true,
         {},
         {},
         1,
         1,
         HAS_NO_SIM_STATE,
         0x30280020,
         {{88, 0}}},
        {"channel 2 with transfer complete and error",
         dac({&T::ch2, &T::cplt, &T::error}),
         true,
         {},
         {SS_UINT16},
         2,
         1,
         HAS_NO_SIM_STATE,
         0x30280020,
         {{88, 0}}},
        {"channels typed by the host",
         allOn,
         true,
         {{0, "int16"}, {1, "boolean"}},
         {SS_INT16, SS_BOOLEAN},
         4,
         1,
         HAS_NO_SIM_STATE,
         0x30280020,
         {{88, 0}}},
        {"texts only nearly on", nearly, true, {}, {}, 0, 0, USE_DEFAULT_SIM_STATE, 0x4200002, {}},
    };
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Dac_Output", c.texts.list());
        model.steps = 3;
        model.host.generic = c.genericService;
        model.blocks[0].inputTypes = c.hostTypes;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        expectInputs(d, c.inputs, c.what);
        expectCommonDeclarations(d, 12, c.what);
        // The marked elements are numbered from 0 without gaps: four events give 0, 1, 2, 3, and
        // no event leaves the list empty, which is also what the checks below expect in that case.
        std::vector<int> marked;
        for (int i = 0; i < c.elements; ++i) marked.push_back(i);
        if (c.elements > 0) {
            ASSERT_EQ(d.outputs.size(), 1u) << c.what;
            EXPECT_EQ(d.outputs[0].type, SS_FCN_CALL) << c.what;
            EXPECT_EQ(d.outputs[0].width, c.elements) << c.what;
            EXPECT_EQ(d.explicitFcssCtrl, std::optional<bool>(true)) << c.what;
        } else {
            EXPECT_TRUE(d.outputs.empty()) << c.what;
            // This asks whether the optional is empty, not whether it holds false. A block that
            // stored an explicit false would fail.
            EXPECT_FALSE(d.explicitFcssCtrl) << c.what << ": the flag stays unset";
        }
        EXPECT_EQ(d.callSystemOutputs, marked) << c.what;
        EXPECT_EQ(d.sampleTimeCount, c.sampleTimeCount) << c.what;
        EXPECT_EQ(d.simStateCompliance, c.compliance) << c.what;
        EXPECT_EQ(d.options, c.options) << c.what;
        expectGenericCalls(d, c.genericCalls, c.what);
        // The flag is already set by mdlInitializeSizes, before the sample times are asked for.
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "Dac_Output", c.texts.list());
        // This second instance is bound but not propagated, so its declarations are seen half way:
        // the flag is there, the element marks are not. The finished run above can show only the
        // end state.
        ASSERT_TRUE(instance.inst->bind()) << c.what;
        EXPECT_EQ(instance.decl().explicitFcssCtrl, c.elements > 0 ? std::optional<bool>(true) : std::nullopt)
            << c.what;
        EXPECT_TRUE(instance.decl().callSystemOutputs.empty()) << c.what << ": marked only with the sample times";
        EXPECT_TRUE(instance.account.faults().empty()) << c.what;
        // Subsystems are attached to every element, yet the block only counts.
        EXPECT_FALSE(b.simulation.error) << c.what;
        EXPECT_EQ(b.simulation.outputsCalls, 3) << c.what;
        EXPECT_EQ(b.simulation.updateCalls, 3) << c.what;
        // The simulation must see the same marks as the declarations, while its element list stays
        // empty in spite of the attached subsystems.
        EXPECT_EQ(b.simulation.marked, marked) << c.what;
        EXPECT_TRUE(b.simulation.elements.empty()) << c.what << ": nothing enabled or called";
        std::vector<std::pair<std::string, std::string>> rec;
        auto texts = c.texts.list();
        for (std::size_t i = 0; i < kDacNames.size(); ++i) rec.emplace_back(kDacNames[i], texts[i]);
        expectRecord(b, rec, c.what);
    }
}

// ---- Register access ------------------------------------------------------------------------------

const std::vector<std::string> kRegisterNames = {"Peripheral", "RegName",       "RegRead",    "RegWrite",
                                                 "RegValueIn", "RegValue",      "RegEqual",   "RegAnd",
                                                 "RegOr",      "RegComplement", "RegComments"};

// Builds the 11 texts with the three that decide the ports at indices 2, 3 and 4. The other eight
// are fixed, since the cases vary only these.
std::vector<std::string> registerTexts(const std::string& read, const std::string& write, const std::string& valueIn) {
    return {"GPIOA", "ODR", read, write, valueIn, "0x5A", "off", "on", "off", "off", "set the low byte"};
}

// One row of the register table. An output of nullopt means that no output port may exist;
// otherwise it is the type the port must end with.
struct RegisterCase {
    const char* what;
    std::vector<std::string> texts;
    std::map<int, std::string> inputTypes, outputTypes;
    std::vector<DTypeId> inputs;
    std::optional<DTypeId> output;
};

// The read text alone decides the output. The input needs both the write text and the
// value-from-input text to be "on": either of them without the other gives no port. Both ports
// default to SS_UINT32.
TEST(RegisterRw, ReadGivesTheOutputAndAWriteFromTheModelTheInput) {
    // Host types are kept apart by direction: proposing int16 for the output leaves the input at
    // SS_UINT32. In the last row the third text is a true "on", yet "on " for the write still
    // prevents the input.
    const std::vector<RegisterCase> cases = {
        {"write with the constant value", registerTexts("off", "on", "off"), {}, {}, {}, std::nullopt},
        {"value from the input but no write", registerTexts("off", "off", "on"), {}, {}, {}, std::nullopt},
        {"read and write from the input", registerTexts("on", "on", "on"), {}, {}, {SS_UINT32}, SS_UINT32},
        {"read and write, the host proposing int16 for the output",
         registerTexts("on", "on", "on"),
         {},
         {{0, "int16"}},
         {SS_UINT32},
         SS_INT16},
        {"write from the input, the host typing it",
         registerTexts("off", "on", "on"),
         {{0, "double"}},
         {},
         {SS_DOUBLE},
         std::nullopt},
        {"read only", registerTexts("on", "off", "off"), {}, {}, {}, SS_UINT32},
        {"neither read nor write", registerTexts("off", "off", "off"), {}, {}, {}, std::nullopt},
        {"texts only nearly on", registerTexts("On", "on ", "on"), {}, {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Register_Rw", c.texts);
        model.steps = 2;
        model.blocks[0].inputTypes = c.inputTypes;
        model.blocks[0].outputTypes = c.outputTypes;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        expectInputs(d, c.inputs, c.what);
        if (c.output) {
            ASSERT_EQ(d.outputs.size(), 1u) << c.what;
            EXPECT_EQ(d.outputs[0].width, 1) << c.what;
            EXPECT_EQ(d.outputs[0].type, *c.output) << c.what;
            // The port itself inherits its sample time (-1) with offset 0.0, unlike the block's
            // own sample time, which is expected with offset 1.0.
            EXPECT_EQ(d.outputs[0].sampleTime, std::optional<double>(-1.0)) << c.what;
            EXPECT_EQ(d.outputs[0].offset, std::optional<double>(0.0)) << c.what;
        } else {
            EXPECT_TRUE(d.outputs.empty()) << c.what;
        }
        expectCommonDeclarations(d, 11, c.what);
        // The same single call, sample time count, compliance and options as for the pin block, in
        // every row, so they do not depend on which ports exist.
        expectGenericCalls(d, {{122, 1}}, c.what);
        EXPECT_EQ(d.sampleTimeCount, 1) << c.what;
        EXPECT_EQ(d.simStateCompliance, USE_DEFAULT_SIM_STATE) << c.what;
        EXPECT_EQ(d.options, 0x20280000u) << c.what;
        EXPECT_EQ(b.simulation.outputsCalls, 2) << c.what;
        EXPECT_EQ(b.simulation.updateCalls, 2) << c.what;
        std::vector<std::pair<std::string, std::string>> rec;
        for (std::size_t i = 0; i < kRegisterNames.size(); ++i) rec.emplace_back(kRegisterNames[i], c.texts[i]);
        expectRecord(b, rec, c.what);
    }
}

// ---- All three ------------------------------------------------------------------------------------

struct IoBlock {
    const char* sfunction;
    std::vector<std::string> texts;  // a valid set
    // Whether mdlSetOutputPortDataType must be registered. It is false for the DAC block even
    // though its valid set gives an output, because that output is of the function-call type.
    bool outputSetter;
    bool marksElements;  // the valid set has function-call elements to mark
};

// The texts must stay valid with exactly 33, 12 and 11 entries: the tests below take the expected
// parameter count from their size. Each set also gives at least one port, and the DAC set includes
// one event so that there is an element to mark.
const std::vector<IoBlock> kBlocks = {
    {"Pin_Output", pinTexts(writtenPins({0})), false, false},
    {"Dac_Output", dac({&DacTexts::ch1, &DacTexts::cplt}).list(), false, true},
    {"Register_Rw", registerTexts("on", "on", "on"), true, false},
};

TEST(IoBlocks, RegisterTheMethodsTheyUse) {
    for (const auto& blk : kBlocks) {
        zorva::test::BlockUnderTest instance(zorva::test::modules(), blk.sfunction, blk.texts);
        ASSERT_TRUE(instance.inst->bind()) << blk.sfunction;
        // A null entry in the table means that the block did not register that method. The absent
        // ones are checked as well, so adding a dimension, work width or parameter method to a
        // block has to be reflected here.
        const ssMethodTable& m = *instance.inst->S()->methods;
        EXPECT_TRUE(m.mdlInitializeSampleTimes) << blk.sfunction;
        EXPECT_TRUE(m.mdlSetInputPortFrameData) << blk.sfunction;
        EXPECT_TRUE(m.mdlSetInputPortDataType) << blk.sfunction;
        EXPECT_EQ(m.mdlSetOutputPortDataType != nullptr, blk.outputSetter) << blk.sfunction;
        EXPECT_TRUE(m.mdlSetDefaultPortDataTypes) << blk.sfunction;
        EXPECT_FALSE(m.mdlSetInputPortDimensionInfo) << blk.sfunction;
        EXPECT_FALSE(m.mdlSetOutputPortDimensionInfo) << blk.sfunction;
        EXPECT_FALSE(m.mdlSetDefaultPortDimensionInfo) << blk.sfunction;
        EXPECT_FALSE(m.mdlSetWorkWidths) << blk.sfunction;
        EXPECT_FALSE(m.mdlProcessParameters) << blk.sfunction;
        EXPECT_TRUE(m.mdlOutputs) << blk.sfunction;
        EXPECT_TRUE(m.mdlUpdate) << blk.sfunction;
        EXPECT_TRUE(m.mdlTerminate) << blk.sfunction;
        EXPECT_TRUE(m.mdlRTW) << blk.sfunction;
        // Propagation has to come before the next two checks: the elements are marked together
        // with the sample times, not yet by bind.
        ASSERT_TRUE(instance.inst->propagate(instance.block)) << blk.sfunction << ": " << *instance.inst->error();
        EXPECT_EQ(instance.decl().callSystemOutputs.empty(), !blk.marksElements) << blk.sfunction;
        EXPECT_NE(ssGetUserData(instance.inst->S()), nullptr) << blk.sfunction;
        instance.inst->terminate();
        EXPECT_EQ(ssGetUserData(instance.inst->S()), nullptr) << blk.sfunction << ": terminate frees the record";
        EXPECT_TRUE(instance.account.faults().empty()) << blk.sfunction << ": " << instance.account.faults().front();
        // Counted only after terminate, since until then the block still holds its user data.
        EXPECT_EQ(instance.account.leaks(), 0u) << blk.sfunction;
    }
}

TEST(IoBlocks, AWrongParameterCountDeclaresNothing) {
    for (const auto& blk : kBlocks) {
        const std::size_t n = blk.texts.size();
        // One too few, one too many and none at all. For the pin block these are 32, 34 and 0.
        for (std::size_t given : {n - 1, n + 1, std::size_t{0}}) {
            std::vector<std::string> texts(blk.texts.begin(),
                                           blk.texts.begin() + static_cast<long>(std::min(n, given)));
            // The copy above stops at the valid size, so it never reads past the end; resize then
            // fills up with "on". For 34 it adds one text to the 33 copied, for 32 and 0 it
            // changes nothing.
            texts.resize(given, "on");
            auto report = zorva::test::runClean(zorva::test::oneBlock(blk.sfunction, texts));
            const auto& b = report.blocks[0];
            const std::string what = std::string(blk.sfunction) + " given " + std::to_string(given);
            ASSERT_TRUE(b.update.error) << what;
            // The name appears twice because the block in this model is called like its
            // S-function, as in: block "Pin_Output" (Pin_Output) expects 33 dialog parameters, 32
            // given.
            EXPECT_EQ(*b.update.error, "block \"" + std::string(blk.sfunction) + "\" (" + blk.sfunction + ") expects " +
                                           std::to_string(n) + " dialog parameters, " + std::to_string(given) +
                                           " given");
            const auto& d = b.update.decl.unpack();
            // The expected count is the one thing still declared, as the host needs it to notice
            // the mismatch.
            EXPECT_EQ(d.paramsExpected, static_cast<int>(n)) << what;
            EXPECT_TRUE(d.inputs.empty()) << what;
            EXPECT_TRUE(d.outputs.empty()) << what;
            for (const auto& t : d.tunable) EXPECT_FALSE(t) << what << ": nothing marked";
            EXPECT_TRUE(d.genericCalls.empty()) << what;
            EXPECT_FALSE(d.options) << what;
            EXPECT_FALSE(d.sampleTimeCount) << what;
            EXPECT_TRUE(b.update.userData) << what << ": the record is made before the count check";
            // After the failed update neither the simulation nor the code generation may go on, so
            // there is no run and no record.
            EXPECT_FALSE(b.simulation.ran) << what;
            EXPECT_FALSE(b.codegen.record) << what;
        }
    }
}

// A parameter the host passes as a number is refused by name, before anything is declared.
TEST(IoBlocks, ANumericParameterIsRefusedByName) {
    // The parameter number counts from 0 and serves both as the index to replace and as the number
    // in the message. For the pin block 6 is 2 * 2 + 2, the toggle text of pin 2, and 31 is 2 * 15
    // + 1, the use text of pin 15.
    struct Row {
        const char* sfunction;
        std::vector<std::string> texts;
        int param;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"Pin_Output", pinTexts({}), 6,
         "Pin_Output: parameter 6 (Toggle_Pin2): must be a text, but the host passed a numeric array"},
        {"Pin_Output", pinTexts({}), 31,
         "Pin_Output: parameter 31 (Pin15): must be a text, but the host passed a numeric array"},
        {"Dac_Output", DacTexts{}.list(), 10,
         "Dac_Output: parameter 10 (UnderIt): must be a text, but the host passed a numeric array"},
        {"Register_Rw", registerTexts("on", "on", "on"), 4,
         "Register_Rw: parameter 4 (RegValueIn): must be a text, but the host passed a numeric array"},
    };
    for (const auto& r : rows) {
        auto model = zorva::test::oneBlock(r.sfunction, r.texts);
        // One text is replaced in place, so the number of parameters stays right and the refusal
        // is due to the type alone.
        model.blocks[0].params[static_cast<std::size_t>(r.param)] = zorva::host::ParamValue::fromNumber(1);
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error) << r.message;
        EXPECT_EQ(*b.update.error, r.message);
        EXPECT_TRUE(b.update.decl.unpack().inputs.empty()) << r.message;
        EXPECT_FALSE(b.update.decl.unpack().options) << r.message;
        EXPECT_TRUE(b.update.decl.unpack().genericCalls.empty()) << r.message;
        // Code generation has to report an error of its own and leave no record.
        ASSERT_TRUE(b.codegen.error) << r.message;
        EXPECT_FALSE(b.codegen.record) << r.message;
    }
}

TEST(IoBlocks, AFailingSettingsWriterLeaksNoBuffer) {
    for (const auto& blk : kBlocks) {
        auto model = zorva::test::oneBlock(blk.sfunction, blk.texts);
        model.host.writerFails = true;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        // The update must still succeed: the failing writer matters only when the record is
        // written, so the error belongs to code generation alone.
        EXPECT_FALSE(b.update.error) << blk.sfunction;
        ASSERT_TRUE(b.codegen.error) << blk.sfunction;
        // The error must name the call that failed. Only that part of the text is searched for, so
        // the wording around it may change.
        EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos) << *b.codegen.error;
        EXPECT_FALSE(b.codegen.record) << blk.sfunction;
    }
}

}  // namespace
