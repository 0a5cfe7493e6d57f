// The CAN send block and the CAN_MESSAGE type it registers. A frame arrives as one CAN_MESSAGE
// value or as four scalar fields and eight data bytes; in simulation the block only counts.
#pragma once

#include "blocks/can/can.hpp"

namespace zorva::blocks::can {

// CAN_MESSAGE: an opaque 24-byte value whose zero is all bytes zero; its field layout belongs to
// the target code that consumes it.
inline constexpr const char* kMessageType = "CAN_MESSAGE";
inline constexpr int kMessageSize = 24;

// Console lines when the host cannot provide the type (the block then declares nothing).
inline constexpr const char* kRegisterFailed =
    "Can_Transmit:mdlInitializeSizes: ssRegisterDataType() returned INVALID_DTYPE_ID\n";
inline constexpr const char* kSizeFailed =
    "Can_Transmit:mdlInitializeSizes: ssSetDataTypeSize() returned 0 for CAN_MESSAGE Type\n";

// The send block's private record: the common counts and the id the host gave CAN_MESSAGE.
struct CanTransmitState : BlockState {
    DTypeId messageType = 0;
};

struct CanTransmit {
    static constexpr auto table = passThrough(
        "CAN send: one frame per step, as a CAN_MESSAGE value or as separate fields",
        {kName, kMode, kEvents, checkBox("CAN_MsgType")});
    static constexpr Facts facts{
        .sfunction = "Can_Transmit",
        .ports =
            "one CAN_MESSAGE input when CAN_MsgType is \"on\", otherwise five inputs: four "
            "fields (uint8, uint32, uint8, uint16 unless connected otherwise) and eight uint8 data "
            "bytes; no outputs. Registers the 24-byte CAN_MESSAGE type",
        .instanceParam = "CAN_name",
    };
    static constexpr Traits traits{
        .keepsState = true,
        .closing = commonClosing(kOptions),
        // No input setter: the field inputs take the type of whatever drives them.
        .outputType = Setter::Plain,
        .outputs = Step::Counter,
        .update = Step::Counter,
    };

    // Input layouts, recorded in the record's input count.
    static constexpr int kMessageInputs = 1;
    static constexpr int kFieldInputs = 5;

    // Registers CAN_MESSAGE on every sizes call, before the count check; keeps its id in the
    // record for declarePorts. False (nothing more declared) when the host cannot.
    static bool beforeParamCheck(SimStruct* S, CanTransmitState* st);
    static void declarePorts(SimStruct* S, CanTransmitState* st);
    // The field inputs still open: uint8, uint32, uint8, uint16.
    static void mdlSetDefaultPortDataTypes(SimStruct* S);

    static constexpr Hooks<CanTransmitState> hooks{
        .beforeParamCheck = &beforeParamCheck,
        .declarePorts = &declarePorts,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
    };
};

}  // namespace zorva::blocks::can
