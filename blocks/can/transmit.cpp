/*
 * Gives the send block its message type and its inputs, with the block's record linking the steps.
 * The type id stored by beforeParamCheck is what declarePorts puts on the message port, so
 * registration has to come first. The input count that declarePorts stores later tells
 * mdlSetDefaultPortDataTypes which layout it faces.
 */
#include "blocks/can/transmit.hpp"

namespace zorva::blocks::can {

bool CanTransmit::beforeParamCheck(SimStruct* S, CanTransmitState* st) {
    DTypeId id = INVALID_DTYPE_ID;
    // The id stays invalid when the service is not offered, so a missing service and a refused
    // registration end in the same message.
    if (ssHostOffers(S, SS_SERVICE_REGISTER_DATA_TYPE)) id = ssRegisterDataType(S, kMessageType);
    if (id == INVALID_DTYPE_ID) {
        mexPrintf("%s", kRegisterFailed);
        return false;
    }
    if (!ssHostOffers(S, SS_SERVICE_SET_DATA_TYPE_SIZE) || ssSetDataTypeSize(S, id, kMessageSize) == 0) {
        mexPrintf("%s", kSizeFailed);
        return false;
    }
    static constexpr unsigned char zero[kMessageSize] = {};
    if (ssHostOffers(S, SS_SERVICE_SET_DATA_TYPE_ZERO)) ssSetDataTypeZero(S, id, zero);
    st->messageType = id;
    return true;
}

void CanTransmit::declarePorts(SimStruct* S, CanTransmitState* st) {
    if (isOn(S, table.index("CAN_MsgType"))) {
        ssSetNumInputPorts(S, kMessageInputs);
        ssSetInputPortWidth(S, 0, 1);
        ssSetInputPortDataType(S, 0, st->messageType);
        st->inputs = kMessageInputs;
    } else {
        ssSetNumInputPorts(S, kFieldInputs);
        for (int p = 0; p < 4; ++p) scalarInput(S, p);
        ssSetInputPortVectorDimension(S, 4, 8);  // the eight data bytes
        ssSetInputPortDataType(S, 4, SS_UINT8);
        st->inputs = kFieldInputs;
    }
    ssSetNumOutputPorts(S, 0);
}

void CanTransmit::mdlSetDefaultPortDataTypes(SimStruct* S) {
    const BlockState* st = state(S);
    // In the message layout only port 0 exists and its type is already set, so the loop must not
    // run.
    if (!st || st->inputs != kFieldInputs) return;
    static constexpr DTypeId fields[4] = {SS_UINT8, SS_UINT32, SS_UINT8, SS_UINT16};
    for (int p = 0; p < 4; ++p) defaultInputType(S, p, fields[p]);
}

}  // namespace zorva::blocks::can
