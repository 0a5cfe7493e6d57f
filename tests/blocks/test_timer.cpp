// The general-purpose timer block, loaded as the Tim_Setup module: its ports as the dialog shapes
// them, its two closings, function-call triggering, and the 64-entry record.
#include "harness.hpp"

#include <zhost/call.hpp>
#include <zhost/settings.hpp>

#include <array>
#include <optional>
#include <utility>

namespace {

// The 64 dialog parameters in order, with the texts of a timer whose channels and events are all
// off. Written out here, independently of the block, as the order the record must have.
struct Param {
    const char* name;
    const char* text;
};
// The position in this list is the parameter's index. The 20 general entries take 0 to 19, then
// each channel takes 11, so channel n starts at 20 + 11 * (n - 1): CH2_type is 31 + 2 = 33 and
// CH4_variable_duty is 53 + 7 = 60, the indexes the numeric-parameter test expects. The clock
// texts agree with each other: 84000000 / (83 + 1) = 1000000, and 1000000 / (999 + 1) = 1000.
const std::vector<Param> kParams = {
    {"TIM_Name", "TIM3"},
    {"sysUsingTimer", "off"},
    {"TIM_APBClock", "84000000"},
    {"TIM_Set_Clk", "on"},
    {"TIM_Prescaler", "83"},
    {"TIM_Clock", "1000000"},
    {"Variable_frequency", "off"},
    {"TIM_Set_OutFreq", "on"},
    {"TIM_ARR", "999"},
    {"Output_frequency", "1000"},
    {"Repetition_counter", "0"},
    {"TIM_Mode", "Up"},
    {"TIM_DMA", "off"},
    {"TIM_IRQ", "off"},
    {"TIM_IRQ_ONLY", "off"},
    {"TIM_UP", "off"},
    {"TIM_TRG", "off"},
    {"TIM_COM", "off"},
    {"TIM_BRK", "off"},
    {"NbTIM", "3"},
    {"CH1_enable", "off"},
    {"CH1N_enable", "off"},
    {"CH1_type", "Output_PWM"},
    {"CH1_DMA", "off"},
    {"CH1_int", "off"},
    {"CH1_edge", "Rising"},
    {"CH1_div", "1"},
    {"CH1_variable_duty", "off"},
    {"CH1_set_pulse", "off"},
    {"CH1_output_duty", "50"},
    {"CH1_pulse", "0"},
    {"CH2_enable", "off"},
    {"CH2N_enable", "off"},
    {"CH2_type", "Output_PWM"},
    {"CH2_DMA", "off"},
    {"CH2_int", "off"},
    {"CH2_edge", "Rising"},
    {"CH2_div", "1"},
    {"CH2_variable_duty", "off"},
    {"CH2_set_pulse", "off"},
    {"CH2_output_duty", "50"},
    {"CH2_pulse", "0"},
    {"CH3_enable", "off"},
    {"CH3N_enable", "off"},
    {"CH3_type", "Output_PWM"},
    {"CH3_DMA", "off"},
    {"CH3_int", "off"},
    {"CH3_edge", "Rising"},
    {"CH3_div", "1"},
    {"CH3_variable_duty", "off"},
    {"CH3_set_pulse", "off"},
    {"CH3_output_duty", "50"},
    {"CH3_pulse", "0"},
    {"CH4_enable", "off"},
    {"CH4N_enable", "off"},
    {"CH4_type", "Output_PWM"},
    {"CH4_DMA", "off"},
    {"CH4_int", "off"},
    {"CH4_edge", "Rising"},
    {"CH4_div", "1"},
    {"CH4_variable_duty", "off"},
    {"CH4_set_pulse", "off"},
    {"CH4_output_duty", "50"},
    {"CH4_pulse", "0"},
};

using Settings = std::vector<std::pair<std::string, std::string>>;

// Finds a parameter's index by a linear search. An unknown name records a failure without stopping
// the test and yields index 0, so the caller then overwrites TIM_Name; the test has already failed
// by then.
int indexOf(const std::string& name) {
    for (std::size_t k = 0; k < kParams.size(); ++k)
        if (name == kParams[k].name) return static_cast<int>(k);
    ADD_FAILURE() << "the test names no parameter " << name;
    return 0;
}

// The dialog texts: the all-off timer with the given parameters changed.
std::vector<std::string> dialog(const Settings& set = {}) {
    std::vector<std::string> t;
    for (const auto& p : kParams) t.emplace_back(p.text);
    // Changes are applied in list order, so when a name occurs twice the later text stands.
    for (const auto& [name, text] : set) t[static_cast<std::size_t>(indexOf(name))] = text;
    return t;
}

// Returns the model by value, so a test can still change steps, host behaviour or port types
// before running it.
zorva::runner::Model timerModel(const Settings& set = {}) { return zorva::test::oneBlock("Tim_Setup", dialog(set)); }

// Channel n enabled with the given type.
Settings channel(int n, const std::string& type, Settings more = {}) {
    std::string ch = "CH" + std::to_string(n);
    // The two channel settings go in front of the extra ones, so an extra setting for the same
    // parameter would override them in dialog().
    more.insert(more.begin(), {{ch + "_enable", "on"}, {ch + "_type", type}});
    return more;
}

// Joins two setting lists. The right-hand list comes last, so its texts win over the left-hand
// ones for the same parameter. Settings is only an alias for a standard vector, so this operator
// is found because the tests sit in the same namespace, not through the argument types.
Settings operator+(Settings a, const Settings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives every named parameter the text "on", the exact spelling the block must accept for a check
// box; the port cases show that "On" and "on " count as off.
Settings kOn(std::initializer_list<const char*> names) {
    Settings s;
    for (const char* n : names) s.emplace_back(n, "on");
    return s;
}

// Copies the recorded generic calls into plain tuples, so that one comparison covers their number,
// order, codes, values and optional data.
std::vector<std::tuple<int, int, std::optional<std::array<std::int32_t, 4>>>> calls(
    const zorva::host::Declarations& d) {
    std::vector<std::tuple<int, int, std::optional<std::array<std::int32_t, 4>>>> out;
    for (const auto& c : d.genericCalls) out.emplace_back(c.code, c.value, c.data);
    return out;
}

// InterruptOnly means that the function-call output is the only output. Inputs do not matter: a
// PWM channel with its interrupt and variable duty has one input and still belongs here. A timer
// with no ports at all is Other.
enum class Layout { InterruptOnly, Other };

// The closing of each layout: the interrupt-only layout (the function-call output alone) runs on
// its interrupts, every other layout takes its sample time from the ports.
void expectClosing(const zorva::host::Declarations& d, Layout layout, bool genericOffered, const std::string& what) {
    using Call = std::tuple<int, int, std::optional<std::array<std::int32_t, 4>>>;
    std::vector<Call> expected;
    // This call must come first in both layouts. Without the generic service the expected list
    // stays empty, so a single recorded call would fail the comparison below.
    if (genericOffered) expected.emplace_back(122, 1, std::nullopt);
    if (layout == Layout::InterruptOnly) {
        EXPECT_EQ(d.sampleTimeCount, 1) << what;
        // The whole option word is compared, so an extra bit fails as well as a missing one. The
        // two layouts have only the bit 0x200000 in common.
        EXPECT_EQ(d.options, 0x30280000u) << what;
        EXPECT_FALSE(d.simStateCompliance) << what << ": no compliance declared";
        // Checked whether or not the host offers the generic service, because only the generic
        // calls depend on that.
        EXPECT_EQ(d.explicitFcssCtrl, true) << what;
        if (genericOffered) {
            expected.emplace_back(88, 0, std::nullopt);
            // The interrupt-only layout adds its two calls after the common one, 88 before 94, and
            // only the last carries data. A full list is therefore 122, 88, 94; the other layout
            // stops after 122.
            expected.emplace_back(94, 0, std::array<std::int32_t, 4>{0, 0, -1, 0});
        }
    } else {
        EXPECT_EQ(d.sampleTimeCount, 0) << what;
        EXPECT_EQ(d.options, 0x200002u) << what;
        EXPECT_EQ(d.simStateCompliance, 1) << what;
    }
    EXPECT_EQ(calls(d), expected) << what;
    zorva::test::expectInheritedSampleTime(d, what);
    EXPECT_TRUE(d.modelReferenceDefaultInheritance) << what;
    // Neither layout may reserve states, work vectors, modes or nonsampled zero crossings.
    for (auto c : {d.counts.continuousStates, d.counts.discreteStates, d.counts.realWork, d.counts.integerWork,
                   d.counts.pointerWork, d.counts.modes, d.counts.nonsampledZcs})
        EXPECT_EQ(c, 0) << what;
}

// ---- Ports ------------------------------------------------------------------------------------

struct PortCase {
    // Added to the failure messages, since the cases share one loop and could not be told apart
    // otherwise.
    const char* what;
    // The changes to the all-off dialog; parameters not named here keep their text from kParams.
    Settings set;
    int inputs;
    bool feedthrough;                      // of every input
    int elements;                          // width of the function-call output (0: none)
    std::vector<std::string> outputTypes;  // every output's type after the default types
    Layout layout;
};

// Runs each dialog through update, simulation and code generation. The last case shows how the
// numbers arise: the frequency input and the duty inputs of channels 1 and 2 make 3 inputs. TIM_UP
// and the interrupts of channels 1 and 4 make a function-call output of width 3, as the capture
// channel's interrupt adds nothing. The capture channel adds two data outputs, at ports 1 and 2;
// both are below 3 and so become boolean.
TEST(TimerPorts, TheDialogShapesPortsTypesAndClosing) {
    const auto fcn = std::string("fcn_call");
    // The type text is judged in two ways. Data ports and duty inputs need an exact choice, while
    // an interrupt element depends only on how the text sorts against a prefix, byte by byte. So
    // "input_capture" gets no data outputs but does get an element, since lower-case letters sort
    // after capitals, and "Output_PWM " gets an element but no duty input. "Input", "I" and the
    // empty text sort below the prefix and add nothing. In the case names, F is the width of the
    // function-call output and O the number of outputs.
    const std::vector<PortCase> cases = {
        {"all off", {}, 0, true, 0, {}, Layout::Other},
        {"only TIM_UP", kOn({"TIM_UP"}), 0, true, 1, {fcn}, Layout::InterruptOnly},
        {"all four timer events",
         kOn({"TIM_UP", "TIM_TRG", "TIM_COM", "TIM_BRK"}),
         0,
         true,
         4,
         {fcn},
         Layout::InterruptOnly},
        {"an input channel's interrupt adds nothing",
         channel(1, "Input_Capture", kOn({"CH1_int"})),
         0,
         true,
         0,
         {"uint32", "uint32"},
         Layout::Other},
        {"the same under TIM_IRQ_ONLY: no ports at all",
         channel(1, "Input_Capture", kOn({"CH1_int", "TIM_IRQ_ONLY"})),
         0,
         true,
         0,
         {},
         Layout::Other},
        {"an output PWM with its interrupt and variable duty",
         channel(2, "Output_PWM", kOn({"CH2_int", "CH2_variable_duty"})),
         1,
         true,
         1,
         {fcn},
         Layout::InterruptOnly},
        {"an encoder: one input, two outputs, no feedthrough",
         channel(3, "Input_Encoder"),
         1,
         false,
         0,
         {"uint32", "uint32"},
         Layout::Other},
        {"an encoder takes the feedthrough of the frequency input too",
         channel(3, "Input_Encoder", kOn({"Variable_frequency"})),
         2,
         false,
         0,
         {"uint32", "uint32"},
         Layout::Other},
        {"an encoder under TIM_IRQ_ONLY adds no port but still removes feedthrough",
         channel(3, "Input_Encoder", kOn({"Variable_frequency", "TIM_IRQ_ONLY"})),
         1,
         false,
         0,
         {},
         Layout::Other},
        {"two encoder channels count as one, their interrupts add nothing",
         channel(1, "Input_Encoder", kOn({"CH1_int"})) + channel(4, "Input_Encoder", kOn({"CH4_int"})),
         1,
         false,
         0,
         {"uint32", "uint32"},
         Layout::Other},
        {"a case-changed output type: no duty input, but an element (it lies above the prefix)",
         channel(1, "output_pwm", kOn({"CH1_int", "CH1_variable_duty"})),
         0,
         true,
         1,
         {fcn},
         Layout::InterruptOnly},
        {"a case-changed input type: no data outputs, but an element",
         channel(1, "input_capture", kOn({"CH1_int"})),
         0,
         true,
         1,
         {fcn},
         Layout::InterruptOnly},
        {"bytes above 0x7f lie above the prefix (unsigned comparison)",
         channel(2, "\xC9tat_PWM", kOn({"CH2_int"})),
         0,
         true,
         1,
         {fcn},
         Layout::InterruptOnly},
        {"empty and truncated type texts lie below the prefix",
         channel(1, "", kOn({"CH1_int"})) + channel(2, "Input", kOn({"CH2_int"})) + channel(3, "I", kOn({"CH3_int"})),
         0,
         true,
         0,
         {},
         Layout::Other},
        {"a trailing blank matches no choice; the prefix test still sees the text",
         channel(1, "Output_PWM ", kOn({"CH1_int", "CH1_variable_duty"})) +
             channel(2, "Input_Capture ", kOn({"CH2_int"})),
         0,
         true,
         1,
         {fcn},
         Layout::InterruptOnly},
        {"check boxes are on only for exactly \"on\"",
         Settings{{"TIM_UP", "On"}, {"TIM_BRK", "on "}, {"Variable_frequency", "ON"}} +
             Settings{{"CH1_enable", "On"}, {"CH1_int", "on"}} +
             channel(2, "Output_PWM", {{"CH2_int", "yes"}, {"CH2_variable_duty", "1"}}),
         0,
         true,
         0,
         {},
         Layout::Other},
        {"disabled channels contribute nothing, whatever their settings",
         Settings{{"CH1_type", "Input_Encoder"}, {"CH2_type", "Input_PWM"}, {"CH3_type", "Output_PWM"}} +
             kOn({"CH1_int", "CH2_int", "CH3_int", "CH3_variable_duty", "CH4_int", "CH4_variable_duty"}),
         0,
         true,
         0,
         {},
         Layout::Other},
        {"variable duty counts only for output types",
         channel(1, "Input_Capture", kOn({"CH1_variable_duty"})) +
             channel(2, "Output_Comp", kOn({"CH2_variable_duty"})) +
             channel(3, "Input_Encoder", kOn({"CH3_variable_duty"})),
         2,
         false,
         0,
         {"uint32", "uint32", "uint32", "uint32"},
         Layout::Other},
        {"F = 3, O = 5: boolean below F, uint32 from F on",
         kOn({"TIM_UP", "TIM_TRG", "TIM_COM"}) + channel(1, "Input_PWM") + channel(2, "Input_Capture"),
         0,
         true,
         3,
         {fcn, "boolean", "boolean", "uint32", "uint32"},
         Layout::Other},
        {"F above O: the boolean rule stops at the last port",
         kOn({"TIM_UP", "TIM_TRG", "TIM_COM", "TIM_BRK"}) + channel(1, "Input_PWM"),
         0,
         true,
         4,
         {fcn, "boolean", "boolean"},
         Layout::Other},
        {"TIM_IRQ_ONLY leaves the output interrupts alone",
         kOn({"TIM_IRQ_ONLY"}) + channel(1, "Input_PWM", kOn({"CH1_int"})) + channel(2, "Output_PWM", kOn({"CH2_int"})),
         0,
         true,
         1,
         {fcn},
         Layout::InterruptOnly},
        {"every kind of channel at once",
         kOn({"Variable_frequency", "TIM_UP"}) + channel(1, "Output_PWM", kOn({"CH1_int", "CH1_variable_duty"})) +
             channel(2, "Output_Comp", kOn({"CH2_variable_duty"})) + channel(3, "Input_Capture", kOn({"CH3_int"})) +
             channel(4, "Output_PWM", kOn({"CH4_int"})),
         3,
         true,
         3,
         {fcn, "boolean", "boolean"},
         Layout::Other},
    };
    for (const auto& c : cases) {
        auto model = timerModel(c.set);
        // Two steps are needed to tell a one-time enable from a call at every step.
        model.steps = 2;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        const auto& types = report.host->types;
        // The message reads the error only when the assertion fails, which is just when there is
        // one. A failed ASSERT leaves the whole test, so the cases after it do not run.
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_EQ(d.paramsExpected, 64) << c.what;
        ASSERT_EQ(d.tunable.size(), 64u) << c.what;
        for (const auto& t : d.tunable) EXPECT_EQ(t, false) << c.what;

        ASSERT_EQ(d.inputs.size(), static_cast<std::size_t>(c.inputs)) << c.what;
        // With no inputs this loop checks nothing, so the feedthrough value in such cases has no
        // effect.
        for (const auto& in : d.inputs) {
            EXPECT_EQ(in.width, 1) << c.what;
            EXPECT_EQ(types.nameOf(in.type), "int16") << c.what;
            EXPECT_EQ(in.directFeedthrough, c.feedthrough) << c.what;
            EXPECT_EQ(in.frame, FRAME_NO) << c.what;
        }
        // Must stop on a mismatch, because the loop below uses the same index for the expected
        // types.
        ASSERT_EQ(d.outputs.size(), c.outputTypes.size()) << c.what;
        for (std::size_t p = 0; p < d.outputs.size(); ++p) {
            const auto& out = d.outputs[p];
            EXPECT_EQ(types.nameOf(out.type), c.outputTypes[p]) << c.what << ", output " << p;
            // The function-call output, when there is one, is port 0 and is as wide as its number
            // of elements. With no elements port 0 is an ordinary data output, as for an encoder
            // alone, whose two outputs are both uint32.
            if (p == 0 && c.elements > 0) {
                EXPECT_EQ(out.width, c.elements) << c.what;
                EXPECT_FALSE(out.sampleTime) << c.what << ": no sample time on the function-call output";
            } else {
                EXPECT_EQ(out.width, 1) << c.what << ", output " << p;
                // A sample time of -1 means inherited.
                EXPECT_EQ(out.sampleTime, -1.0) << c.what << ", output " << p;
                EXPECT_EQ(out.offset, 0.0) << c.what << ", output " << p;
            }
        }

        // The declared call elements must run from 0 to the width minus 1 in order; a width of 3
        // gives 0, 1, 2.
        std::vector<int> elements;
        for (int i = 0; i < c.elements; ++i) elements.push_back(i);
        EXPECT_EQ(d.callSystemOutputs, elements) << c.what;
        if (c.elements == 0) {
            // Only the value true is refused here. The positive check is in expectClosing and
            // covers the interrupt-only layout; a function-call output beside data outputs is not
            // checked for this setting.
            EXPECT_NE(d.explicitFcssCtrl, true) << c.what;
        }
        expectClosing(d, c.layout, true, c.what);

        // Simulation triggers each element at every step, enabling it once at time 0.
        ASSERT_FALSE(b.simulation.error) << c.what << ": " << *b.simulation.error;
        // Also shows that a timer without a function-call output triggers nothing, since the
        // expected size is then 0.
        ASSERT_EQ(b.simulation.elements.size(), static_cast<std::size_t>(c.elements)) << c.what;
        for (const auto& [el, st] : b.simulation.elements) {
            EXPECT_EQ(st.enables, 1) << c.what << ", element " << el;
            EXPECT_EQ(st.calls, 2) << c.what << ", element " << el;
        }
        // The record has its full length whatever ports the dialog produced.
        EXPECT_EQ(zorva::test::record(b).size(), 64u) << c.what;
    }
}

// Turns the generic service off and expects the same closing as before in everything but the
// generic calls, of which there must be none.
TEST(TimerPorts, WithoutTheGenericServiceBothLayoutsCloseTheSameWay) {
    const std::vector<std::tuple<const char*, Settings, Layout>> cases = {
        {"only TIM_UP", kOn({"TIM_UP"}), Layout::InterruptOnly},
        {"an input capture and TIM_UP", kOn({"TIM_UP"}) + channel(1, "Input_Capture"), Layout::Other},
        {"all off", {}, Layout::Other},
    };
    for (const auto& [what, set, layout] : cases) {
        auto model = timerModel(set);
        model.host.generic = false;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << what;
        expectClosing(b.update.decl.unpack(), layout, false, what);
    }
}

TEST(TimerPorts, OnlyPortsLeftOpenGetDefaultTypes) {
    // Three inputs, function-call output, one boolean and one uint32 output.
    auto model = timerModel(kOn({"Variable_frequency", "TIM_UP"}) +
                            channel(1, "Output_PWM", kOn({"CH1_variable_duty", "CH1_int"})) +
                            channel(2, "Output_Comp", kOn({"CH2_variable_duty"})) + channel(3, "Input_PWM"));
    // Types set beforehand must survive the defaults. Input 1 is left open and becomes int16.
    // There are two elements, TIM_UP and channel 1's interrupt, so output 1 lies below 2 and
    // becomes boolean; output 2 would become uint32 but keeps its int8.
    model.blocks[0].inputTypes = {{0, "uint16"}, {2, "double"}};
    model.blocks[0].outputTypes = {{2, "int8"}};
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    const auto& types = report.host->types;
    ASSERT_FALSE(b.update.error) << *b.update.error;
    std::vector<std::string> in, out;
    for (const auto& p : b.update.decl.unpack().inputs) in.push_back(types.nameOf(p.type));
    for (const auto& p : b.update.decl.unpack().outputs) out.push_back(types.nameOf(p.type));
    EXPECT_EQ(in, (std::vector<std::string>{"uint16", "int16", "double"}));
    EXPECT_EQ(out, (std::vector<std::string>{"fcn_call", "boolean", "int8"}));
}

// Drives one instance by hand instead of running a model, which gives access to the method table.
// Variable_frequency is on so that input port 0 exists for the two setters tried below.
TEST(TimerPorts, TheRegisteredMethodsAndTheFrameMethod) {
    zorva::test::BlockUnderTest instance(zorva::test::modules(), "Tim_Setup", dialog(kOn({"Variable_frequency"})));
    ASSERT_TRUE(instance.inst->bind());
    SimStruct* S = instance.inst->S();
    const auto& m = *S->methods;
    EXPECT_TRUE(m.mdlInitializeSampleTimes && m.mdlSetInputPortFrameData && m.mdlSetInputPortDataType &&
                m.mdlSetOutputPortDataType && m.mdlSetDefaultPortDataTypes && m.mdlOutputs && m.mdlUpdate &&
                m.mdlTerminate && m.mdlRTW);
    // These methods must stay unregistered.
    EXPECT_FALSE(m.mdlSetInputPortDimensionInfo || m.mdlSetOutputPortDimensionInfo ||
                 m.mdlSetDefaultPortDimensionInfo || m.mdlSetWorkWidths || m.mdlProcessParameters);
    EXPECT_TRUE(instance.inst->setInputPortDataType(0, SS_UINT8));
    EXPECT_EQ(instance.decl().inputs[0].type, SS_UINT8) << "the plain setter takes the type proposed";
    {
        // The frame method is called directly through the table, so the test itself must tell the
        // host which method is running. The inner braces end that scope before the result is
        // checked.
        zorva::host::CallScope scope(S, zorva::host::Method::SetInputPortFrameData);
        m.mdlSetInputPortFrameData(S, 0, FRAME_YES);
    }
    EXPECT_EQ(instance.decl().inputs[0].frame, FRAME_YES) << "the proposal is taken unchanged";
    instance.inst->terminate();
    // Terminate must clear the user data pointer, not leave it pointing at the old record.
    EXPECT_EQ(ssGetUserData(S), nullptr);
    // The first fault is read only when the assertion fails, so the list is not empty at that
    // point.
    EXPECT_TRUE(instance.account.faults().empty()) << instance.account.faults().front();
}

// ---- Simulation -------------------------------------------------------------------------------

struct TriggerCase {
    const char* what;
    // Behaviour by element index; elements not listed here enable normally.
    std::map<int, zorva::host::SubsystemKind> subsystems;
    std::vector<std::pair<int, int>> stats;  // per element: enables, calls after 3 steps
    // Whether the simulation as a whole must end with an error.
    bool error;
};

TEST(TimerSimulation, TriggersEveryElementAndStopsOnARefusedEnable) {
    using K = zorva::host::SubsystemKind;
    // Elements: TIM_UP, TIM_BRK and channel 2's interrupt.
    const Settings set = kOn({"TIM_UP", "TIM_BRK"}) + channel(2, "Output_Comp", kOn({"CH2_int"}));
    // At time 0 the block takes the elements in turn, enabling and then calling each before the
    // next. If element 2 refuses, elements 0 and 1 have already had their call, giving 3, 3 and 2
    // calls. If element 0 refuses, that step ends with no calls, and elements 1 and 2 are not
    // enabled later but are still called in the other two steps. A missing enable function is no
    // refusal. An error status ends the run: element 0 keeps its one call and element 2 is not
    // reached.
    const std::vector<TriggerCase> cases = {
        {"every subsystem enables", {}, {{1, 3}, {1, 3}, {1, 3}}, false},
        {"element 0 refuses its enable: nothing at time 0", {{0, K::Fails}}, {{1, 2}, {0, 2}, {0, 2}}, false},
        {"element 2 refuses its enable", {{2, K::Fails}}, {{1, 3}, {1, 3}, {1, 2}}, false},
        {"element 1 has no enable function", {{1, K::NoEnable}}, {{1, 3}, {0, 3}, {1, 3}}, false},
        {"element 1's enable sets the error status", {{1, K::Errors}}, {{1, 1}, {1, 0}, {0, 0}}, true},
    };
    for (const auto& c : cases) {
        auto model = timerModel(set);
        model.steps = 3;
        // The steps fall at 0, 0.25 and 0.5, so only the first is at time 0, where enabling takes
        // place.
        model.stepSize = 0.25;
        model.blocks[0].subsystems = c.subsystems;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.what;
        EXPECT_EQ(b.update.decl.unpack().callSystemOutputs, (std::vector<int>{0, 1, 2})) << c.what;
        EXPECT_EQ(b.simulation.error.has_value(), c.error) << c.what;
        for (int el = 0; el < 3; ++el) {
            auto it = b.simulation.elements.find(el);
            // An element without an entry is compared as a default ElementStats, which avoids
            // reading past the end of the map and still checks its counts.
            auto st = it == b.simulation.elements.end() ? zorva::host::ElementStats{} : it->second;
            EXPECT_EQ(st.enables, c.stats[static_cast<std::size_t>(el)].first) << c.what << ", element " << el;
            EXPECT_EQ(st.calls, c.stats[static_cast<std::size_t>(el)].second) << c.what << ", element " << el;
        }
    }
}

// ---- Settings record --------------------------------------------------------------------------

TEST(TimerRecord, AllSixtyFourTextsUnchangedInParameterOrder) {
    std::vector<std::string> distinct;
    // A different text for each parameter makes a swapped or shifted entry visible; with the usual
    // dialog many neighbours share the text "off".
    for (std::size_t k = 0; k < kParams.size(); ++k) distinct.push_back("text " + std::to_string(k));
    // This and the next three texts put quotes, braces, a semicolon, a backslash, a line break and
    // an empty text into the record, characters that a text file format may treat specially.
    distinct[1] = "a \"quoted\" {brace}";
    distinct[9] = "10 kHz; duty: 50%";
    distinct[30] = "back\\slash\nnext line";
    distinct[63] = "";
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"all channels disabled", dialog()},
        {"every channel enabled",
         dialog(kOn({"TIM_UP", "Variable_frequency"}) + channel(1, "Output_PWM") + channel(2, "Input_PWM") +
                channel(3, "Input_Encoder") + channel(4, "Output_Comp", kOn({"CH4_int"})))},
        {"a distinct text in each parameter, blanks and punctuation included", distinct},
        {"every text empty", std::vector<std::string>(64, "")},
    };
    for (const auto& [what, params] : cases) {
        auto report = zorva::test::runClean(zorva::test::oneBlock("Tim_Setup", params));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << what << ": " << *b.codegen.error;
        ASSERT_TRUE(b.codegen.record) << what;
        const auto& rec = *b.codegen.record;
        // Stops on a wrong length, because the loop indexes kParams and params by the record's own
        // size.
        ASSERT_EQ(rec.size(), 64u) << what;
        for (std::size_t k = 0; k < rec.size(); ++k) {
            EXPECT_EQ(rec[k].name, kParams[k].name) << what << ", entry " << k + 1;
            // Numbers are written as strings too: the prescaler must arrive as the text "83".
            EXPECT_EQ(rec[k].kind, SSWRITE_VALUE_STR) << what << ", entry " << k + 1;
            EXPECT_EQ(rec[k].text, params[k]) << what << ", entry " << k + 1;
        }
        // Checks the same entries again after they have been written to the generated file and
        // read back, so quoting and escaping must restore each text exactly.
        auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
        ASSERT_EQ(file.size(), 1u) << what;
        ASSERT_EQ(file[0].settings.size(), 64u) << what;
        for (std::size_t k = 0; k < 64; ++k) {
            EXPECT_EQ(file[0].settings[k].name, kParams[k].name) << what;
            EXPECT_EQ(file[0].settings[k].value.text, params[k]) << what << ", entry " << k + 1;
        }
    }
}

// Changes the text between binding and writing. TIM15 in the record shows that the writer reads
// the dialog anew; a copy kept from the sizes call would give TIM2.
TEST(TimerRecord, TheNameIsTheDialogTextAtTheTimeOfTheWrite) {
    zorva::test::BlockUnderTest instance(zorva::test::modules(), "Tim_Setup", dialog({{"TIM_Name", "TIM2"}}),
                                         SS_SIMMODE_RTWGEN);
    ASSERT_TRUE(instance.inst->bind());
    zorva::host::setParamText(instance.inst->S(), 0, "TIM15");  // the dialog changes after the sizes call
    ASSERT_TRUE(instance.inst->rtw()) << *instance.inst->error();
    const auto& rec = instance.inst->S()->record;
    ASSERT_TRUE(rec);
    ASSERT_EQ(rec->size(), 64u);
    EXPECT_EQ((*rec)[0].name, "TIM_Name");
    EXPECT_EQ((*rec)[0].text, "TIM15");
    instance.inst->terminate();
    EXPECT_TRUE(instance.account.faults().empty()) << instance.account.faults().front();
    // Counted after terminate, when whatever the instance allocated must have been released.
    EXPECT_EQ(instance.account.leaks(), 0u);
}

TEST(TimerRecord, AFailingSettingsWriterLeaksNoBuffer) {
    auto model = timerModel(kOn({"TIM_UP"}));
    model.host.writerFails = true;
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.codegen.error);
    // The error must name the host call that failed, so that it can be told from other code
    // generation errors.
    EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos) << *b.codegen.error;
    // A failed write must leave no record behind, and the report as a whole must not count as
    // successful.
    EXPECT_FALSE(b.codegen.record);
    EXPECT_FALSE(report.ok());
}

// ---- Bad input --------------------------------------------------------------------------------

TEST(TimerBadInput, AWrongParameterCountDeclaresNothing) {
    // One too few, one too many and none at all.
    for (std::size_t n : {std::size_t{63}, std::size_t{65}, std::size_t{0}}) {
        // With the right count these settings would give an input and a function-call output, so
        // the empty port lists below show that the count is checked before the ports are declared.
        std::vector<std::string> params = dialog(kOn({"TIM_UP", "Variable_frequency"}));
        // Cuts the list to 63 or 0 entries, or adds one "on" to reach 65.
        params.resize(n, "on");
        auto report = zorva::test::runClean(zorva::test::oneBlock("Tim_Setup", params));
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error) << n;
        EXPECT_EQ(*b.update.error,
                  "block \"Tim_Setup\" (Tim_Setup) expects 64 dialog parameters, " + std::to_string(n) + " given");
        const auto& d = b.update.decl.unpack();
        // The expected count is declared even when the check fails, since the host needs it to
        // make the comparison.
        EXPECT_EQ(d.paramsExpected, 64) << n;
        EXPECT_TRUE(d.inputs.empty()) << n;
        EXPECT_TRUE(d.outputs.empty()) << n;
        for (const auto& t : d.tunable) EXPECT_FALSE(t) << n << ": nothing marked";
        EXPECT_TRUE(d.genericCalls.empty()) << n;
        EXPECT_FALSE(d.options) << n;
        EXPECT_FALSE(d.sampleTimeCount) << n;
        EXPECT_TRUE(b.update.userData) << n << ": the private record is made before the count check";
        EXPECT_FALSE(b.simulation.ran) << n;
        EXPECT_FALSE(b.codegen.record) << n;
        EXPECT_FALSE(report.ok()) << n;
    }
}

TEST(TimerBadInput, ANumericParameterIsAClearErrorNamingIt) {
    // The index and the name in each message must agree with the order in kParams. The cases take
    // the first parameter and one each from the blocks of channels 2 and 4.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Tim_Setup: parameter 0 (TIM_Name): must be a text, but the host passed a numeric array"},
        {33, "Tim_Setup: parameter 33 (CH2_type): must be a text, but the host passed a numeric array"},
        {60, "Tim_Setup: parameter 60 (CH4_variable_duty): must be a text, but the host passed a numeric array"},
    };
    for (const auto& [k, message] : cases) {
        auto model = timerModel(kOn({"TIM_UP"}));
        // Replaces one text with a number after the dialog is built, leaving the count at 64 so
        // that the count check passes and the type of the parameter is what fails.
        model.blocks[0].params[static_cast<std::size_t>(k)] = zorva::host::ParamValue::fromNumber(1);
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error) << k;
        EXPECT_EQ(*b.update.error, message);
        // TIM_UP is on and would normally give a function-call output, so an empty list shows that
        // the refusal came before any output was declared.
        EXPECT_TRUE(b.update.decl.unpack().outputs.empty()) << k << ": no ports after the refusal";
        EXPECT_FALSE(b.update.decl.unpack().options) << k;
        // Code generation must report an error as well, not write a record with an entry left out.
        ASSERT_TRUE(b.codegen.error) << k;
        EXPECT_FALSE(b.codegen.record) << k;
    }
}

}  // namespace
