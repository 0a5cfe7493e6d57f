// The general-purpose timer block's methods: the ports derived from its dialog texts and the record.
#include "blocks/timer/timer.hpp"

namespace zorva::blocks {

namespace {

// The sign of the first difference between the first six bytes of text and "Input_", bytes taken
// as unsigned; 0 when all six match. A shorter text differs at its terminator, so nothing beyond
// it is read.
int comparePrefix(const char* text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < timer::kInputPrefix.size(); ++i) {
        auto p = static_cast<unsigned char>(timer::kInputPrefix[i]);
        if (t[i] != p) return t[i] < p ? -1 : 1;
    }
    return 0;
}

// The record that goes with request 94 in the interrupt-only layout.
constexpr std::int32_t kFcnCallRecord[4] = {0, 0, -1, 0};

}  // namespace

void TimSetup::declarePorts(SimStruct* S, TimSetupState* st) {
    const bool irqOnly = isOn(S, kIrqOnly);
    std::uint32_t elements = 0;
    for (int k : kEvents)
        if (isOn(S, k)) ++elements;
    std::int32_t inputs = isOn(S, kVariableFrequency) ? 1 : 0;
    std::int32_t dataOutputs = 0;
    bool encoder = false;

    for (int n = 1; n <= timer::kChannels; ++n) {
        const int base = timer::channelBase(n);
        if (!isOn(S, base + kEnable)) continue;
        HostText type(S, base + kType);
        if (type.equals(timer::kOutputPwm) || type.equals(timer::kOutputComp)) {
            if (isOn(S, base + kVariableDuty)) ++inputs;
        } else if (type.equals(timer::kInputPwm) || type.equals(timer::kInputCapture)) {
            dataOutputs += 2;
        } else if (type.equals(timer::kInputEncoder)) {
            encoder = true;  // several encoder channels share one set of encoder ports
        }
        // Only a type above the "Input_" prefix gives the channel's interrupt an element.
        if (isOn(S, base + kInterrupt) && comparePrefix(type.c_str()) > 0) ++elements;
    }
    if (encoder && !irqOnly) {
        ++inputs;
        dataOutputs += 2;
    }
    const std::int32_t outputs = (irqOnly ? 0 : dataOutputs) + (elements > 0 ? 1 : 0);

    st->fcnElements = elements;
    st->inputs = inputs;
    st->encoder = encoder ? 1 : 0;
    st->outputs = outputs;

    ssSetNumInputPorts(S, inputs);
    for (int p = 0; p < inputs; ++p) {
        scalarInput(S, p);
        ssSetInputPortDirectFeedThrough(S, p, encoder ? 0 : 1);
    }
    ssSetNumOutputPorts(S, outputs);
    int first = 0;
    if (elements > 0) {
        fcnCallOutput(S, 0, static_cast<int>(elements));
        first = 1;
    }
    for (int p = first; p < outputs; ++p) inheritedOutput(S, p);
}

Closing TimSetup::closingFor(SimStruct* S, TimSetupState* st) {
    if (st->fcnElements > 0 && st->outputs == 1) {
        ssSetExplicitFCSSCtrl(S, 1);
        genericCall(S, kExplicitCalls, 0);
        genericCall(S, kCallTiming, 0, kFcnCallRecord);
        return {.sampleTimes = 1, .compliance = 0, .options = 0x30280000u};
    }
    return {.sampleTimes = 0, .compliance = USE_DEFAULT_SIM_STATE, .options = 0x200002u};
}

void TimSetup::mdlSetDefaultPortDataTypes(SimStruct* S) {
    const BlockState* st = state(S);
    if (!st) return;
    defaultInputTypes(S, SS_INT16);
    if (st->fcnElements == 0) {
        defaultOutputTypes(S, SS_UINT32);
        return;
    }
    // Port 0 is the function-call output and keeps its type; defaultOutputType skips ports that
    // do not exist, so F above O stops at the last port.
    for (int p = 0; p < st->outputs; ++p)
        defaultOutputType(S, p, static_cast<std::uint32_t>(p) < st->fcnElements ? SS_BOOLEAN : SS_UINT32);
}

}  // namespace zorva::blocks
