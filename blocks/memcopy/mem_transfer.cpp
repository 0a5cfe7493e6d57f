// The memory copy block's methods: its ports from the source and destination kinds, and its record.
#include "blocks/memcopy/mem_transfer.hpp"

#include <cstdint>

namespace zorva::blocks {

namespace {

constexpr int kSrc = MemTransfer::table.index("SRC");
constexpr int kDst = MemTransfer::table.index("DST");
constexpr int kOffsetIn = MemTransfer::table.index("OffsetIn");
constexpr int kSizeIn = MemTransfer::table.index("SizeIn");
constexpr int kSrcPtEntry = 7;
constexpr int kDstPtEntry = 8;

constexpr int kSourcePort = 0;
constexpr int kDestinationPort = 1;
constexpr int kFirstOptionalPort = 2;
constexpr int kDefaultWidth = 512;

// The parameters decoded, shared by every instance in this loaded module. Each method that reads
// it refreshes it first from its own block's parameters, so nothing is carried from one call or
// one instance to the next; the host calls the methods of a module one at a time.
struct Decoded {
    std::int32_t inputs = 0;      // 2, plus the offset and the size inputs that are on
    std::int32_t offsetIn = 0;    // the offset comes from an input
    std::int32_t sizeIn = 0;      // the size comes from an input
    std::int32_t srcPointer = 0;  // the source input carries an address
    std::int32_t dstPointer = 0;  // the destination input carries an address
};

Decoded decoded;

void refresh(SimStruct* S) {
    decoded = Decoded{};
    const HostText offsetIn(S, kOffsetIn), sizeIn(S, kSizeIn), src(S, kSrc), dst(S, kDst);
    decoded.offsetIn = offsetIn.equals("on") ? 1 : 0;
    decoded.sizeIn = sizeIn.equals("on") ? 1 : 0;
    decoded.srcPointer = src.equals(kSourcePointer[0]) ? 1 : 0;
    decoded.dstPointer = dst.equals(kDestinationPointer[0]) ? 1 : 0;
    decoded.inputs = 2 + decoded.offsetIn + decoded.sizeIn;
}

int offsetPort() { return kFirstOptionalPort; }
int sizePort() { return kFirstOptionalPort + decoded.offsetIn; }

// Source or destination: an address (width 1, uint32) or a data signal of open width and type;
// either way fed through, overwritable, and kept in global storage that no other signal reuses.
void dataInput(SimStruct* S, int port, bool pointer) {
    if (pointer) {
        ssSetInputPortWidth(S, port, 1);
        ssSetInputPortDataType(S, port, SS_UINT32);
    } else {
        ssSetInputPortVectorDimension(S, port, DYNAMICALLY_SIZED);
        ssSetInputPortDataType(S, port, DYNAMICALLY_TYPED);
    }
    ssSetInputPortOptimOpts(S, port, SS_NOT_REUSABLE_AND_GLOBAL);
    ssSetInputPortOverWritable(S, port, 1);
    ssSetInputPortDirectFeedThrough(S, port, 1);
}

void defaultWidth(SimStruct* S, int port, int width) {
    if (ssGetInputPortWidth(S, port) == DYNAMICALLY_SIZED) ssSetInputPortVectorDimension(S, port, width);
}

}  // namespace

void MemTransfer::declarePorts(SimStruct* S, BlockState* /*st*/) {
    refresh(S);
    ssSetNumOutputPorts(S, 0);
    ssSetNumInputPorts(S, decoded.inputs);
    dataInput(S, kSourcePort, decoded.srcPointer != 0);
    dataInput(S, kDestinationPort, decoded.dstPointer != 0);
    if (decoded.offsetIn) scalarInput(S, offsetPort());
    if (decoded.sizeIn) scalarInput(S, sizePort());
}

void MemTransfer::mdlSetDefaultPortDimensionInfo(SimStruct* S) {
    refresh(S);
    const int width = decoded.sizeIn ? ssGetInputPortWidth(S, sizePort()) : kDefaultWidth;
    defaultWidth(S, kSourcePort, width);
    defaultWidth(S, kDestinationPort, width);
}

void MemTransfer::mdlSetDefaultPortDataTypes(SimStruct* S) {
    refresh(S);
    if (decoded.offsetIn) defaultInputType(S, offsetPort(), SS_UINT16);
    if (decoded.sizeIn) defaultInputType(S, sizePort(), SS_UINT16);
    defaultInputType(S, kSourcePort, SS_UINT16);
    defaultInputType(S, kDestinationPort, SS_UINT16);
}

bool MemTransfer::deriveEntries(SimStruct* S, const RecordTexts& /*texts*/, DerivedEntries& derived) {
    refresh(S);
    derived[kSrcPtEntry] = decoded.srcPointer ? "1" : "0";
    derived[kDstPtEntry] = decoded.dstPointer ? "1" : "0";
    return true;
}

}  // namespace zorva::blocks
