// The DAC write block: an input per selected converter channel, and a function-call output with an
// element per selected converter event, through which the model attaches what runs on that event.
// In simulation the block only counts; the events belong to the target, so nothing is triggered.
#pragma once

#include <zorva/block.hpp>

namespace zorva::blocks {

struct DacOutput {
    static constexpr auto table = passThrough(
        "DAC write: converter channels as inputs, converter events as function-call elements",
        {text("DAC_Name"), checkBox("Pin0"), checkBox("Pin1"), text("Align"), text("UsedDma"), text("DmaBuffCh1"),
         text("DmaBuffCh2"), checkBox("CpltTrans"), checkBox("HalfTrans"), checkBox("ErrorIt"), checkBox("UnderIt"),
         text("NbDAC")});

    static constexpr int kChannels[] = {table.index("Pin0"), table.index("Pin1")};
    static constexpr int kEvents[] = {table.index("CpltTrans"), table.index("HalfTrans"), table.index("ErrorIt"),
                                      table.index("UnderIt")};

    static constexpr PortLabel kLabels[] = {
        {PortGroup::Input, "Pin0", {whenOn(kChannels[0])}},
        {PortGroup::Input, "Pin1", {whenOn(kChannels[1])}},
        {PortGroup::Element, "CpltTrans", {whenOn(kEvents[0])}},
        {PortGroup::Element, "HalfTrans", {whenOn(kEvents[1])}},
        {PortGroup::Element, "ErrorIt", {whenOn(kEvents[2])}},
        {PortGroup::Element, "UnderIt", {whenOn(kEvents[3])}},
    };
    static constexpr Facts facts{
        .sfunction = "Dac_Output",
        .ports =
            "one input per channel selected by Pin0 and Pin1 (width 1, uint16 by default); a "
            "function-call output with one element per selected event (CpltTrans, HalfTrans, "
            "ErrorIt, UnderIt), never triggered in simulation",
        .instanceParam = "DAC_Name",
        .configures = true,
        .onePerInstance = true,
        .labels = kLabels,
    };

    static constexpr Traits traits{
        .keepsState = true,
        .sampleTimes = SampleTimes::FunctionCall,
        .frame = true,
        .inputType = Setter::Plain,
        .outputs = Step::Counter,
        .update = Step::Counter,
    };

    // I inputs (one per selected channel), then the function-call output of F elements when any
    // event is selected. Only the counts are kept: which element stands for which event is the
    // code generator's business.
    static void declarePorts(SimStruct* S, BlockState* st) {
        int inputs = 0;
        for (int k : kChannels)
            if (isOn(S, k)) ++inputs;
        int events = 0;
        for (int k : kEvents)
            if (isOn(S, k)) ++events;
        st->fcnElements = static_cast<std::uint32_t>(events);
        st->inputs = inputs;

        ssSetNumInputPorts(S, inputs);
        for (int i = 0; i < inputs; ++i) {
            scalarInput(S, i);
            ssSetInputPortDirectFeedThrough(S, i, 1);
        }
        ssSetNumOutputPorts(S, events > 0 ? 1 : 0);
        if (events > 0) fcnCallOutput(S, 0, events);
    }

    // With events the block runs on one inherited sample time, hands control of the attached
    // subsystems to the host explicitly (request 88) and keeps no simulation state; without them it
    // declares no sample time of its own.
    static Closing closingFor(SimStruct* S, BlockState* st) {
        if (st->fcnElements == 0) return {.sampleTimes = 0, .compliance = USE_DEFAULT_SIM_STATE, .options = 0x4200002u};
        ssSetExplicitFCSSCtrl(S, 1);
        genericCall(S, kExplicitCalls, 0);
        return {.sampleTimes = 1, .compliance = HAS_NO_SIM_STATE, .options = 0x30280020u};
    }

    static void mdlSetDefaultPortDataTypes(SimStruct* S) { defaultInputTypes(S, SS_UINT16); }

    static constexpr Hooks<> hooks{
        .declarePorts = &declarePorts,
        .closingFor = &closingFor,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
    };
};

}  // namespace zorva::blocks
