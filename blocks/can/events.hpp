// The CAN interrupt block: one function-call element per selected interrupt (receive, transmit,
// error), triggered at every step; which element serves which interrupt is the code generator's.
#pragma once

#include "blocks/can/can.hpp"

namespace zorva::blocks::can {

struct CanEvents {
    static constexpr auto table = passThrough(
        "CAN interrupts: receive, transmit and error interrupts as function-call elements",
        {kName, kMode, kEvents, checkBox("CAN_RX_It"), checkBox("CAN_TX_It"), checkBox("CAN_ERROR_It")});
    // The elements in the order the block counts them.
    static constexpr PortLabel kLabels[] = {
        {PortGroup::Element, "CAN_RX_It", {whenOn(table.index("CAN_RX_It"))}},
        {PortGroup::Element, "CAN_ERROR_It", {whenOn(table.index("CAN_ERROR_It"))}},
        {PortGroup::Element, "CAN_TX_It", {whenOn(table.index("CAN_TX_It"))}},
    };
    static constexpr Facts facts{
        .sfunction = "Can_Events",
        .ports =
            "no inputs; a function-call output with one element per interrupt that is \"on\" "
            "(CAN_RX_It, CAN_TX_It, CAN_ERROR_It), triggered at every step",
        .instanceParam = "CAN_name",
        .onePerInstance = true,
        .labels = kLabels,
    };
    static constexpr Traits traits{
        .keepsState = true,
        // No sample time of its own: the block runs when its function-call output does.
        .closing = {.sampleTimes = 0, .compliance = HAS_NO_SIM_STATE, .options = 0x30280020u},
        .sampleTimes = SampleTimes::ElementWidth,
        .outputs = Step::Calls,
        .update = Step::Counter,
    };

    static void declarePorts(SimStruct* S, BlockState* st) {
        ssSetNumInputPorts(S, 0);
        std::uint32_t n = 0;
        for (int k : {table.index("CAN_RX_It"), table.index("CAN_ERROR_It"), table.index("CAN_TX_It")})
            n += isOn(S, k) ? 1u : 0u;
        st->fcnElements = n;
        if (n == 0) {
            ssSetNumOutputPorts(S, 0);
            return;
        }
        ssSetNumOutputPorts(S, 1);
        fcnCallOutput(S, 0, static_cast<int>(n));
    }

    static constexpr Hooks<> hooks{.declarePorts = &declarePorts};
};

}  // namespace zorva::blocks::can
