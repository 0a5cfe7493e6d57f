// The general-purpose timer block: four capture/compare channels and four timer events. From a few
// of its 64 dialog texts it derives its input ports (variable frequency, variable duties, encoder),
// its function-call output (one element per enabled interrupt source) and the data outputs of its
// input channels; all 64 texts go to the record unchanged, in parameter order.
#pragma once

#include <zorva/block.hpp>

#include <array>
#include <string_view>

namespace zorva::blocks {

namespace timer {

inline constexpr int kChannels = 4;
inline constexpr int kFirstChannel = 20;  // the timer-wide parameters come first
inline constexpr int kPerChannel = 11;

// The types a channel can take, and the prefix that tells input channels from the others.
inline constexpr std::string_view kInputPwm = "Input_PWM";
inline constexpr std::string_view kInputCapture = "Input_Capture";
inline constexpr std::string_view kOutputPwm = "Output_PWM";
inline constexpr std::string_view kOutputComp = "Output_Comp";
inline constexpr std::string_view kInputEncoder = "Input_Encoder";
inline constexpr std::string_view kInputPrefix = "Input_";
inline constexpr std::string_view kInputPrefixes[] = {kInputPrefix};
inline constexpr std::string_view kChannelTypes[] = {kInputPwm, kInputCapture, kOutputPwm, kOutputComp, kInputEncoder};

enum class Kind { CheckBox, Text, Type };

// A channel parameter: the text behind the channel's "CH<n>" and how it is read.
struct ChannelParam {
    std::string_view suffix;
    Kind kind;
};

// The eleven parameters of a channel, in dialog order.
inline constexpr std::array<ChannelParam, kPerChannel> kChannelParams{{
    {"_enable", Kind::CheckBox},
    {"N_enable", Kind::Text},
    {"_type", Kind::Type},
    {"_DMA", Kind::Text},
    {"_int", Kind::CheckBox},
    {"_edge", Kind::Text},
    {"_div", Kind::Text},
    {"_variable_duty", Kind::CheckBox},
    {"_set_pulse", Kind::Text},
    {"_output_duty", Kind::Text},
    {"_pulse", Kind::Text},
}};

// The position of a channel parameter within its channel's eleven.
constexpr int offsetOf(std::string_view suffix) {
    for (std::size_t j = 0; j < kChannelParams.size(); ++j)
        if (kChannelParams[j].suffix == suffix) return static_cast<int>(j);
    throw "no such channel parameter";
}

// The index of channel n's first parameter (channel n from 1 to 4).
constexpr int channelBase(int n) { return kFirstChannel + (n - 1) * kPerChannel; }

// "CH<n><suffix>" for channel n (1 to 4).
constexpr Name channelName(int n, std::string_view suffix) {
    Name name("CH");
    name.append(static_cast<char>('0' + n));
    name.append(suffix);
    return name;
}

constexpr std::array<Param, kFirstChannel + kChannels * kPerChannel> params() {
    std::array<Param, kFirstChannel + kChannels * kPerChannel> p{{
        text("TIM_Name"),
        text("sysUsingTimer"),
        text("TIM_APBClock"),
        text("TIM_Set_Clk"),
        text("TIM_Prescaler"),
        text("TIM_Clock"),
        checkBox("Variable_frequency"),
        text("TIM_Set_OutFreq"),
        text("TIM_ARR"),
        text("Output_frequency"),
        text("Repetition_counter"),
        text("TIM_Mode"),
        text("TIM_DMA"),
        text("TIM_IRQ"),
        checkBox("TIM_IRQ_ONLY"),
        checkBox("TIM_UP"),
        checkBox("TIM_TRG"),
        checkBox("TIM_COM"),
        checkBox("TIM_BRK"),
        text("NbTIM"),
    }};
    for (int n = 1; n <= kChannels; ++n) {
        for (int j = 0; j < kPerChannel; ++j) {
            const ChannelParam& c = kChannelParams[static_cast<std::size_t>(j)];
            Name name = channelName(n, c.suffix);
            Param& slot = p[static_cast<std::size_t>(channelBase(n) + j)];
            switch (c.kind) {
                case Kind::CheckBox:
                    slot = checkBox(name);
                    break;
                case Kind::Text:
                    slot = text(name);
                    break;
                case Kind::Type:
                    slot = choice(name, kChannelTypes);
                    break;
            }
        }
    }
    return p;
}

// The function-call elements in the order the block counts them: the four events, then each
// enabled channel whose interrupt is on and whose type lies above the "Input_" prefix.
constexpr std::array<PortLabel, 8> elementLabels(const std::array<Param, 64>& p, const std::array<int, 4>& events) {
    std::array<PortLabel, 8> l{};
    std::size_t i = 0;
    for (int k : events) l[i++] = {PortGroup::Element, p[static_cast<std::size_t>(k)].name, {whenOn(k)}};
    for (int n = 1; n <= kChannels; ++n) {
        const int base = channelBase(n);
        const int interrupt = base + offsetOf("_int");
        l[i++] = {PortGroup::Element,
                  p[static_cast<std::size_t>(interrupt)].name,
                  {whenOn(base + offsetOf("_enable")), whenOn(interrupt),
                   whenAbove(base + offsetOf("_type"), kInputPrefixes)}};
    }
    return l;
}

}  // namespace timer

// The timer's private record: the common counts and its encoder flag E.
struct TimSetupState : BlockState {
    std::int32_t encoder = 0;  // 1 when an enabled channel is an encoder
};

struct TimSetup {
    static constexpr auto table = passThrough(
        "General-purpose timer: clocking, event interrupts and four capture/compare channels for the "
        "generated timer set-up and interrupt handlers",
        timer::params());
    static constexpr Traits traits{
        .keepsState = true,
        .announcesFixedParams = true,
        .sampleTimes = SampleTimes::FunctionCall,
        .frame = true,
        .inputType = Setter::Plain,
        .outputType = Setter::Plain,
        .outputs = Step::Calls,
        .update = Step::Counter,
    };

    // Indices of the parameters that shape the ports; a channel's own are channelBase(n) plus
    // these offsets.
    static constexpr int kVariableFrequency = table.index("Variable_frequency");
    static constexpr int kIrqOnly = table.index("TIM_IRQ_ONLY");
    static constexpr std::array<int, 4> kEvents{table.index("TIM_UP"), table.index("TIM_TRG"), table.index("TIM_COM"),
                                                table.index("TIM_BRK")};
    static constexpr int kEnable = timer::offsetOf("_enable");
    static constexpr int kType = timer::offsetOf("_type");
    static constexpr int kInterrupt = timer::offsetOf("_int");
    static constexpr int kVariableDuty = timer::offsetOf("_variable_duty");

    static constexpr auto kLabels = timer::elementLabels(table.params, kEvents);

    static constexpr Facts facts{
        .sfunction = "Tim_Setup",
        .ports =
            "inputs (width 1, int16 by default): one when Variable_frequency is \"on\", one per "
            "enabled Output_PWM or Output_Comp channel with its variable duty \"on\", one for an "
            "encoder; outputs: a function-call output with one element per timer event that is "
            "\"on\" (TIM_UP, TIM_TRG, TIM_COM, TIM_BRK) and per enabled output channel with its "
            "interrupt \"on\", then two data outputs per enabled Input_PWM or Input_Capture "
            "channel and two for an encoder (none when TIM_IRQ_ONLY is \"on\"); an encoder takes "
            "direct feedthrough from every input",
        .instanceParam = "TIM_Name",
        .configures = true,
        .onePerInstance = true,
        .labels = kLabels,
    };

    // Counts F (function-call elements), I (inputs), E (encoder flag) and O (outputs) from the
    // dialog, keeps them in the record and declares the ports.
    static void declarePorts(SimStruct* S, TimSetupState* st);
    // With the function-call output as the only output the block is driven by its interrupts alone;
    // every other layout takes its sample time from the ports.
    static Closing closingFor(SimStruct* S, TimSetupState* st);
    // Inputs int16; outputs below index F boolean, the rest uint32; only ports still open.
    static void mdlSetDefaultPortDataTypes(SimStruct* S);

    static constexpr Hooks<TimSetupState> hooks{
        .declarePorts = &declarePorts,
        .closingFor = &closingFor,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
    };
};

static_assert(TimSetup::table.paramCount == 64);
static_assert(TimSetup::table.index("CH1_enable") == timer::channelBase(1) + TimSetup::kEnable);
static_assert(TimSetup::table.index("CH4_variable_duty") == timer::channelBase(4) + TimSetup::kVariableDuty);
static_assert(TimSetup::table.index("CH4_pulse") == 63);

}  // namespace zorva::blocks
