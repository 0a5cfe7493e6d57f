// The CAN send block's methods: the CAN_MESSAGE type, the frame's ports and the record.
#include "blocks/can/transmit.hpp"

#include <cstring>
#include <string_view>

namespace zorva::blocks::can {

namespace {
// Whether held (a zero value of the message type, or NULL) is the message type's size of zero bytes.
bool allZero(const void* held) {
    if (!held) return false;
    const auto* bytes = static_cast<const unsigned char*>(held);
    for (int i = 0; i < kMessageSize; ++i)
        if (bytes[i] != 0) return false;
    return true;
}
}  // namespace

bool CanTransmit::beforeParamCheck(SimStruct* S, CanTransmitState* st) {
    DTypeId id = INVALID_DTYPE_ID;
    // The registration takes the name as a mutable text (its documented form); it only reads it.
    char name[std::string_view(kMessageType).size() + 1];
    std::memcpy(name, kMessageType, sizeof name);
    if (hostOffers(S, Service::RegisterDataType)) id = ssRegisterDataType(S, name);
    if (id == INVALID_DTYPE_ID) {
        mexPrintf("%s", kRegisterFailed);
        return false;
    }
    if (!hostOffers(S, Service::SetDataTypeSize) || ssSetDataTypeSize(S, id, kMessageSize) == 0) {
        mexPrintf("%s", kSizeFailed);
        return false;
    }
    // The zero value is set once per type on the platform, and the type is registered by every
    // sizes call of every instance: set it only while it is not already all zero bytes (whether
    // the platform answers NULL or a zero of its own before one is set, the type ends with the
    // same 24 zero bytes).
    unsigned char zero[kMessageSize] = {};  // copied by the host
    if (hostOffers(S, Service::SetDataTypeZero) && !allZero(ssGetDataTypeZero(S, id))) ssSetDataTypeZero(S, id, zero);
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
