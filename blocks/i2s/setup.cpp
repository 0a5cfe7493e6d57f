// The I2S configuration block's methods: the size inputs and the record with the transfer-mode codes.
#include "blocks/i2s/setup.hpp"

#include <cstring>

namespace zorva::blocks {

namespace {

// The number of size inputs the two check boxes declare; the Rx input, when present, is port 0.
int sizeInputs(SimStruct* S) { return (isOn(S, I2sSetup::kRxSizeIn) ? 1 : 0) + (isOn(S, I2sSetup::kTxSizeIn) ? 1 : 0); }

}  // namespace

I2sSetup::Modes I2sSetup::transferModes(const char* mode) {
    // Searched in this order, each match overwriting what it names: a combined name also
    // contains its receive-only name, so it must come after it.
    struct Rule {
        std::string_view name;  // one of kI2sModes, a literal: terminated
        char rx;                // 0: leaves the code as it is
        char tx;
    };
    static constexpr Rule kRules[] = {
        {kI2sModes[0], '1', 0},   {kI2sModes[1], 0, '1'}, {kI2sModes[2], '2', 0}, {kI2sModes[3], 0, '2'},
        {kI2sModes[4], '2', '2'}, {kI2sModes[5], '3', 0}, {kI2sModes[6], 0, '3'}, {kI2sModes[7], '3', '3'},
    };
    Modes m;
    for (const Rule& r : kRules) {
        if (!std::strstr(mode, r.name.data())) continue;
        if (r.rx) m.rx = r.rx;
        if (r.tx) m.tx = r.tx;
    }
    return m;
}

void I2sSetup::declarePorts(SimStruct* S, BlockState* /*st*/) {
    ssSetNumOutputPorts(S, 0);
    const int n = sizeInputs(S);
    ssSetNumInputPorts(S, n);
    for (int p = 0; p < n; ++p) scalarInput(S, p);
    genericCall(S, kParamsFixed, 1);
}

void I2sSetup::mdlSetDefaultPortDataTypes(SimStruct* S) {
    const int n = sizeInputs(S);
    for (int p = 0; p < n && p < ssGetNumInputPorts(S); ++p) ssSetInputPortDataType(S, p, SS_UINT16);
}

bool I2sSetup::deriveEntries(SimStruct* /*S*/, const RecordTexts& texts, DerivedEntries& derived) {
    const Modes m = transferModes(texts[kMode]);
    derived[kEntries - 2] = std::string(1, m.rx);
    derived[kEntries - 1] = std::string(1, m.tx);
    return true;
}

}  // namespace zorva::blocks
