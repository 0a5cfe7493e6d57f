// The USART receive block's methods: its ports and the record.
#include "blocks/serial/usart_input.hpp"

namespace zorva::blocks {

namespace {
constexpr int kBuffSize = UsartInput::table.index("Buff_size");
}

void UsartInput::declarePorts(SimStruct* S, BlockState* st) {
    // A width that is not a count stops the block before any port is declared.
    auto width = readCount(S, kBuffSize);
    if (!width) return;

    ssSetNumInputPorts(S, 1);
    scalarInput(S, 0);
    ssSetInputPortDirectFeedThrough(S, 0, 1);
    st->inputs = 1;

    ssSetNumOutputPorts(S, 3);
    st->outputs = 3;
    ssSetOutputPortWidth(S, 0, 1);
    ssSetOutputPortDataType(S, 0, DYNAMICALLY_TYPED);
    ssSetOutputPortWidth(S, 1, 1);
    ssSetOutputPortDataType(S, 1, SS_UINT32);
    // A Buff_size of 8 gives a vector of eight uint8 elements.
    ssSetOutputPortVectorDimension(S, 2, *width);
    ssSetOutputPortDataType(S, 2, SS_UINT8);
}

void UsartInput::mdlSetDefaultPortDataTypes(SimStruct* S) {
    // Input 0 and output 0 share one type, so their fallbacks must stay equal.
    defaultInputType(S, 0, SS_UINT16);
    defaultOutputType(S, 0, SS_UINT16);
    defaultOutputType(S, 1, SS_UINT32);
    defaultOutputType(S, 2, SS_UINT8);
}

}  // namespace zorva::blocks
