// The USART receive block: one data input, a data output, a uint32 output and a byte buffer of
// Buff_size elements. It computes nothing in simulation; its nine texts go to the record unchanged.
#pragma once

#include "blocks/serial/data_type.hpp"

#include <zorva/block.hpp>

namespace zorva::blocks {

struct UsartInput {
    static constexpr auto table = passThrough(
        "USART reception: data input and output, a uint32 output and a byte buffer of Buff_size "
        "elements",
        {text("USART_name"), number("Buff_size"), text("nbUsart"), text("Soft_it"), text("Soft_num"), text("usartMode"),
         text("usartDma_Rx"), text("usartDma_Tx"), text("usartIt")});
    static constexpr Facts facts{
        .sfunction = "Usart_Input",
        .ports =
            "one data input; outputs: the data (the input's type, uint16 by default), a uint32 "
            "value and a uint8 buffer of Buff_size bytes",
        .instanceParam = "USART_name",
        .configures = true,
        .onePerInstance = true,
        .settableTypes = kBuiltInNumericTypes,
    };
    static constexpr Traits traits{
        .keepsState = true,
        .closing = commonClosing(0x20280000u),
        .frame = true,
        .outputs = Step::Counter,
        .update = Step::Counter,
    };

    static void declarePorts(SimStruct* S, BlockState* st);
    static void mdlSetDefaultPortDataTypes(SimStruct* S);

    static constexpr Hooks<> hooks{
        .declarePorts = &declarePorts,
        .mdlSetInputPortDataType = &setSerialDataType,
        .mdlSetOutputPortDataType = &setSerialDataType,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
    };
};

}  // namespace zorva::blocks
