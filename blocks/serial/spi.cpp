// The SPI block's methods: its data ports, the function-call output and the record.
#include "blocks/serial/spi.hpp"

namespace zorva::blocks {

namespace {

constexpr int kTypeSpi = Spi::table.index("Type_SPI");
constexpr int kSpiMode = Spi::table.index("SPI_Mode");
constexpr int kTxOnly = Spi::table.index("TxOnly");
constexpr int kBufferSizeRcv = Spi::table.index("Buffer_Size_Rcv");
constexpr int kError = Spi::table.index("Error");
constexpr int kCallBack = Spi::table.index("CallBack");
constexpr int kTransmission = Spi::table.index("Transmission");
constexpr int kOutputData = Spi::table.index("outputData");

enum class Transfer { FullDuplex, HalfDuplex, ReceiveOnly, TransmitOnly, Unconfigured, Unknown };

Transfer transferOf(SimStruct* S) {
    HostText t(S, kTypeSpi);
    if (t.equals("Full_Duplex")) return Transfer::FullDuplex;
    if (t.equals("Half_Duplex")) return Transfer::HalfDuplex;
    if (t.equals("Receive_Only")) return Transfer::ReceiveOnly;
    if (t.equals("Transmit_Only")) return Transfer::TransmitOnly;
    if (t.equals("No_Configuration_Type")) return Transfer::Unconfigured;
    return Transfer::Unknown;
}

void directInput(SimStruct* S, int port, DTypeId type) {
    ssSetInputPortWidth(S, port, 1);
    ssSetInputPortDataType(S, port, type);
    ssSetInputPortDirectFeedThrough(S, port, 1);
}

void plainOutput(SimStruct* S, int port, DTypeId type) {
    ssSetOutputPortWidth(S, port, 1);
    ssSetOutputPortDataType(S, port, type);
}

}  // namespace

void Spi::declarePorts(SimStruct* S, SpiState* st) {
    const std::uint32_t calls = (isOn(S, kError) ? 1u : 0u) + (isOn(S, kCallBack) ? 1u : 0u) +
                                (isOn(S, kTransmission) ? 1u : 0u);
    const bool polling = equals(S, kSpiMode, "POLLING");
    st->polling = polling ? 1 : 0;

    const Transfer transfer = transferOf(S);
    // A text the block does not know declares no ports at all; "No_Configuration_Type" declares
    // none of either kind, outputs first. Neither has a function-call output, so no element is
    // marked or triggered whatever the callbacks say.
    if (transfer == Transfer::Unknown) return;
    if (transfer == Transfer::Unconfigured) {
        ssSetNumOutputPorts(S, 0);
        ssSetNumInputPorts(S, 0);
        return;
    }

    const bool duplex = transfer == Transfer::FullDuplex || transfer == Transfer::HalfDuplex;
    const bool receive = polling && (transfer == Transfer::ReceiveOnly || (duplex && equals(S, kTxOnly, "off")));
    const bool buffer = receive && isOn(S, kOutputData);
    const bool dataOutput = transfer != Transfer::ReceiveOnly || polling;

    // The buffer width is judged only where the byte buffer is declared; a width that is not a
    // count stops the block before any port is declared.
    int width = 0;
    if (buffer) {
        auto w = readCount(S, kBufferSizeRcv);
        if (!w) return;
        width = *w;
    }

    const int inputs = transfer == Transfer::ReceiveOnly ? 1 : 2;
    ssSetNumInputPorts(S, inputs);
    scalarInput(S, 0);
    ssSetInputPortDirectFeedThrough(S, 0, 1);
    if (inputs == 2) directInput(S, 1, SS_UINT32);
    st->inputs = inputs;

    const int outputs = (calls > 0 ? 1 : 0) + (dataOutput ? 1 : 0) + (receive ? 1 : 0) + (buffer ? 1 : 0);
    st->outputs = outputs;
    ssSetNumOutputPorts(S, outputs);
    int port = 0;
    if (calls > 0) {
        fcnCallOutput(S, port++, static_cast<int>(calls));
        st->fcnElements = calls;  // only a declared function-call output has elements to mark
    }
    if (dataOutput) plainOutput(S, port++, DYNAMICALLY_TYPED);
    if (receive) plainOutput(S, port++, SS_UINT32);
    if (buffer) {
        ssSetOutputPortVectorDimension(S, port, width);
        ssSetOutputPortDataType(S, port, SS_UINT8);
    }
}

void Spi::mdlSetDefaultPortDataTypes(SimStruct* S) {
    defaultInputType(S, 0, SS_UINT16);
    defaultInputType(S, 1, SS_UINT32);
    if (const int out = dataOutputPort(S); out >= 0) defaultOutputType(S, out, SS_UINT16);
}

}  // namespace zorva::blocks
