// The I2S read block's methods: its optional ports and the record.
#include "blocks/i2s/fetch.hpp"

namespace zorva::blocks {

void I2sFetch::declarePorts(SimStruct* S, BlockState* /*st*/) {
    const bool vector = isOn(S, kOutputData);
    const bool offset = isOn(S, kOffsetIn);
    if (offset) {
        ssSetNumInputPorts(S, 1);
        scalarInput(S, 0);
    } else {
        ssSetNumInputPorts(S, 0);
    }
    // The vector output comes last, so outputs 0 and 1 keep their indices whether two or three
    // ports are declared.
    ssSetNumOutputPorts(S, vector ? 3 : 2);
    ssSetOutputPortWidth(S, 0, 1);
    // Left open for a connection to settle; mdlSetDefaultPortDataTypes falls back to uint16.
    ssSetOutputPortDataType(S, 0, DYNAMICALLY_TYPED);
    ssSetOutputPortWidth(S, 1, 1);
    ssSetOutputPortDataType(S, 1, SS_UINT32);
    if (vector) {
        ssSetOutputPortVectorDimension(S, kVectorOutput, DYNAMICALLY_SIZED);
        ssSetOutputPortDataType(S, kVectorOutput, SS_UINT16);
    }
}

void I2sFetch::mdlSetDefaultPortDimensionInfo(SimStruct* S) {
    // Index 2 is valid only with three outputs, so the count is tested before the width is read. A
    // width already settled, say 8, stays.
    if (isOn(S, kOutputData) && ssGetNumOutputPorts(S) > kVectorOutput &&
        ssGetOutputPortWidth(S, kVectorOutput) == DYNAMICALLY_SIZED)
        ssSetOutputPortVectorDimension(S, kVectorOutput, 1);
}

void I2sFetch::mdlSetDefaultPortDataTypes(SimStruct* S) {
    const bool vector = isOn(S, kOutputData) && ssGetNumOutputPorts(S) > kVectorOutput;
    ssSetOutputPortDataType(S, 0, SS_UINT16);
    ssSetOutputPortDataType(S, 1, SS_UINT32);
    if (vector) ssSetOutputPortDataType(S, kVectorOutput, SS_UINT16);
    // The input exists only when OffsetIn was on at declaration, so the count is tested before
    // port 0 is touched.
    if (isOn(S, kOffsetIn) && ssGetNumInputPorts(S) > 0) ssSetInputPortDataType(S, 0, SS_UINT16);
}

}  // namespace zorva::blocks
