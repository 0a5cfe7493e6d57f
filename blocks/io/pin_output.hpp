// The pin write block: drives pins of one I/O port. Every pin that is used and written (not
// toggled) gets an input carrying the value to write; toggled pins need none. The record carries
// the port name and all 32 check-box texts, the pin texts grouped before the toggle texts.
#pragma once

#include <zorva/block.hpp>

#include <array>
#include <string_view>

namespace zorva::blocks {

namespace pin_output {

inline constexpr int kPins = 16;
inline constexpr std::size_t kParams = 1 + 2 * kPins;

// Parameters interleave the two check boxes of each pin: Pin k at 2k+1, Toggle_Pin k at 2k+2.
constexpr int pinParam(int k) { return 2 * k + 1; }
constexpr int toggleParam(int k) { return 2 * k + 2; }

// A toggle text means "write, do not toggle" only when it is exactly this.
inline constexpr std::string_view kWritten[] = {"off"};

constexpr Name numbered(std::string_view stem, int k) {
    Name n(stem);
    if (k >= 10) n.append(static_cast<char>('0' + k / 10));
    n.append(static_cast<char>('0' + k % 10));
    return n;
}

constexpr std::array<Param, kParams> params() {
    std::array<Param, kParams> p{};
    p[0] = text("Port_name");
    for (int k = 0; k < kPins; ++k) {
        p[static_cast<std::size_t>(pinParam(k))] = checkBox(numbered("Pin", k));
        p[static_cast<std::size_t>(toggleParam(k))] = choiceBox(numbered("Toggle_Pin", k), kWritten);
    }
    return p;
}

// The record groups what the parameters interleave: the port name, every Pin k, every Toggle_Pin k.
constexpr std::array<Entry, kParams> entries() {
    std::array<Entry, kParams> e{};
    e[0] = Entry{"Port_name", 0};
    for (int k = 0; k < kPins; ++k) {
        e[static_cast<std::size_t>(1 + k)] = Entry{numbered("Pin", k), pinParam(k)};
        e[static_cast<std::size_t>(1 + kPins + k)] = Entry{numbered("Toggle_Pin", k), toggleParam(k)};
    }
    return e;
}

// One input per written pin, in pin order.
constexpr std::array<PortLabel, kPins> inputLabels() {
    std::array<PortLabel, kPins> l{};
    for (int k = 0; k < kPins; ++k)
        l[static_cast<std::size_t>(k)] = {
            PortGroup::Input, numbered("Pin", k), {whenOn(pinParam(k)), whenOneOf(toggleParam(k), kWritten)}};
    return l;
}
inline constexpr auto kLabels = inputLabels();

// The check box of each pin, pin 0 first: "on" writes or toggles that pin of the port.
constexpr std::array<int, kPins> pinParams() {
    std::array<int, kPins> p{};
    for (int k = 0; k < kPins; ++k) p[static_cast<std::size_t>(k)] = pinParam(k);
    return p;
}
inline constexpr auto kPinParams = pinParams();

// The toggle check box of each pin, pin 0 first.
constexpr std::array<int, kPins> toggleParams() {
    std::array<int, kPins> p{};
    for (int k = 0; k < kPins; ++k) p[static_cast<std::size_t>(k)] = toggleParam(k);
    return p;
}
inline constexpr auto kToggleParams = toggleParams();

}  // namespace pin_output

struct PinOutput {
    static constexpr auto table = withEntries(
        "Pin write: the pins of one I/O port to write or toggle; an input per written pin", pin_output::params(),
        pin_output::entries());
    static constexpr Facts facts{
        .sfunction = "Pin_Output",
        .ports =
            "one input per written pin (Pin<k> \"on\" and Toggle_Pin<k> \"off\"), width 1, "
            "boolean unless connected otherwise; no outputs",
        .instanceParam = "Port_name",
        .pinParams = pin_output::kPinParams,
        .toggleParams = pin_output::kToggleParams,
        .labels = pin_output::kLabels,
    };

    static constexpr Traits traits{
        .keepsState = true,
        .announcesFixedParams = true,
        .closing = commonClosing(0x20280000u),
        .frame = true,
        .inputType = Setter::Plain,
        .outputs = Step::Counter,
        .update = Step::Counter,
    };

    // One input per written pin (used, and its toggle text exactly "off"), in pin order. Only the
    // count is kept: which input feeds which pin is the code generator's business.
    static void declarePorts(SimStruct* S, BlockState* st) {
        using namespace pin_output;
        int written = 0;
        for (int k = 0; k < kPins; ++k)
            if (isOn(S, pinParam(k)) && equals(S, toggleParam(k), kWritten[0])) ++written;
        st->inputs = written;
        ssSetNumInputPorts(S, written);
        for (int i = 0; i < written; ++i) {
            scalarInput(S, i);
            ssSetInputPortDirectFeedThrough(S, i, 1);
        }
        ssSetNumOutputPorts(S, 0);
    }

    static void mdlSetDefaultPortDataTypes(SimStruct* S) { defaultInputTypes(S, SS_BOOLEAN); }

    static constexpr Hooks<> hooks{.declarePorts = &declarePorts,
                                   .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes};
};

}  // namespace zorva::blocks
