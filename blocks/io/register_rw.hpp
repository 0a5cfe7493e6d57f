// The register access block: reads and writes one register of a peripheral. A read gives the
// register's value on an output; a write whose value comes from the model takes it on an input.
// The value, the operation settings and the comment are passed to the record unread.
#pragma once

#include <zorva/block.hpp>

namespace zorva::blocks {

struct RegisterRw {
    static constexpr auto table = passThrough(
        "Register access: a register read as an output, written from an input or a constant",
        {text("Peripheral"), text("RegName"), checkBox("RegRead"), checkBox("RegWrite"), checkBox("RegValueIn"),
         text("RegValue"), text("RegEqual"), text("RegAnd"), text("RegOr"), text("RegComplement"),
         text("RegComments")});

    static constexpr PortLabel kLabels[] = {
        {PortGroup::Input, "RegValueIn", {whenOn(table.index("RegWrite")), whenOn(table.index("RegValueIn"))}},
        {PortGroup::Output, "RegRead", {whenOn(table.index("RegRead"))}},
    };
    static constexpr Facts facts{
        .sfunction = "Register_Rw",
        .ports =
            "a value input when RegWrite and RegValueIn are \"on\"; a register output when "
            "RegRead is \"on\"; both width 1 and uint32 by default",
        .instanceParam = "Peripheral",
        .labels = kLabels,
    };

    static constexpr Traits traits{
        .keepsState = true,
        .closing = commonClosing(0x20280000u),
        .frame = true,
        .inputType = Setter::Plain,
        .outputType = Setter::Plain,
        .outputs = Step::Counter,
        .update = Step::Counter,
    };

    static void declarePorts(SimStruct* S, BlockState* st) {
        // The input-source box only matters for a write.
        const bool fromInput = isOn(S, table.index("RegWrite")) && isOn(S, table.index("RegValueIn"));
        const bool read = isOn(S, table.index("RegRead"));
        st->inputs = fromInput ? 1 : 0;
        st->outputs = read ? 1 : 0;
        // This block asks for request 122 once its counts are known, just before its ports.
        genericCall(S, kParamsFixed, 1);

        ssSetNumInputPorts(S, st->inputs);
        if (fromInput) {
            scalarInput(S, 0);
            ssSetInputPortDirectFeedThrough(S, 0, 1);
        }
        ssSetNumOutputPorts(S, st->outputs);
        if (read) inheritedOutput(S, 0);
    }

    static void mdlSetDefaultPortDataTypes(SimStruct* S) {
        defaultInputTypes(S, SS_UINT32);
        defaultOutputTypes(S, SS_UINT32);
    }

    static constexpr Hooks<> hooks{.declarePorts = &declarePorts,
                                   .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes};
};

}  // namespace zorva::blocks
