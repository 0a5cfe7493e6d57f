// The high-resolution timer readout block's methods: an output per selected value and the record.
#include "blocks/hrtim/readout.hpp"

namespace zorva::blocks::hrtim {

int HrtimReadout::selectedOutputs(SimStruct* S) {
    int n = 0;
    // Text parameters never count: M_Period and A_Comp2 on give 2.
    for (std::size_t k = 0; k < table.paramCount; ++k)
        if (table.params[k].decoding == Decoding::CheckBox && isOn(S, static_cast<int>(k))) ++n;
    return n;
}

void HrtimReadout::declarePorts(SimStruct* S, BlockState* /*st*/) {
    const int n = selectedOutputs(S);
    ssSetNumInputPorts(S, 0);
    ssSetNumOutputPorts(S, n);
    for (int p = 0; p < n; ++p) inheritedOutput(S, p);
}

void HrtimReadout::mdlSetDefaultPortDataTypes(SimStruct* S) {
    const int n = selectedOutputs(S);
    for (int p = 0; p < n; ++p) defaultOutputType(S, p, SS_UINT16);
}

}  // namespace zorva::blocks::hrtim
