// The private record's storage and the methods many blocks share unchanged.
#include <zorva/methods.hpp>
#include <zorva/module_info.hpp>
#include <zorva/params.hpp>

#include <cstdlib>
#include <new>
#include <string>

namespace zorva {

// Shared bodies for block methods: they manage a block's heap record, set up ports and sample
// times, settle types and dimensions, and count or issue function calls. The record reached
// through state(S) links the phases: its fcnElements decides whether call elements are marked
// while sample times are set, and how many are called at output time. Replacing the storage first
// releases the old record. Methods that read the record skip that work when there is none.
void freeState(SimStruct* S) {
    if (BlockState* st = state(S)) {
        std::free(st->name);
        std::free(st);
        ssSetUserData(S, nullptr);
    }
}

// The old record is released before the allocation, so after a failure the block has neither. The
// returned memory is uninitialised and not yet attached to S, and a null return comes with the
// error status set.
void* replaceStateStorage(SimStruct* S, std::size_t bytes) {
    freeState(S);
    // Zeroed by the caller: the C heap's calloc skips its per-thread cache, and blocks are made often.
    void* storage = std::malloc(bytes);
    // The message is built in a temporary string; persist keeps a copy for the life of the module,
    // so the pointer given to the host stays valid.
    if (!storage) ssSetErrorStatus(S, persist(std::string(thisModule.name) + ": out of memory for the block's record"));
    return storage;
}

void genericCall(SimStruct* S, int code, int value, const std::int32_t* data) {
    if (hostOffers(S, Service::Generic)) hostRequest(S, code, value, data);
}

void scalarInput(SimStruct* S, int port) {
    ssSetInputPortWidth(S, port, 1);
    // The type stays open here, to be settled later by an input type setter or by
    // defaultInputType.
    ssSetInputPortDataType(S, port, DYNAMICALLY_TYPED);
}

void inheritedOutput(SimStruct* S, int port) {
    ssSetOutputPortWidth(S, port, 1);
    ssSetOutputPortDataType(S, port, DYNAMICALLY_TYPED);
    ssSetOutputPortSampleTime(S, port, INHERITED_SAMPLE_TIME);
    ssSetOutputPortOffsetTime(S, port, 0.0);
}

void fcnCallOutput(SimStruct* S, int port, int width) {
    ssSetOutputPortWidth(S, port, width);
    ssSetOutputPortDataType(S, port, SS_FCN_CALL);
}

void plainSampleTimes(SimStruct* S) {
    ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
    ssSetOffsetTime(S, 0, FIXED_IN_MINOR_STEP_OFFSET);
    ssSetModelReferenceSampleTimeDefaultInheritance(S);
}

namespace {
void markElements(SimStruct* S, int n) {
    // Explicit control makes the block itself responsible for enabling the subsystems it calls,
    // which trigger does at time zero.
    ssSetExplicitFCSSCtrl(S, 1);
    for (int i = 0; i < n; ++i) ssSetCallSystemOutput(S, i);
}
}  // namespace

void functionCallSampleTimes(SimStruct* S) {
    ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
    ssSetOffsetTime(S, 0, FIXED_IN_MINOR_STEP_OFFSET);
    const BlockState* st = state(S);
    if (st && st->fcnElements != 0) markElements(S, static_cast<int>(st->fcnElements));
    ssSetModelReferenceSampleTimeDefaultInheritance(S);
}

// The stored count only decides whether to mark at all; the number marked is the width of output
// port 0. With fcnElements 1 and width 4, elements 0 to 3 are marked.
void elementWidthSampleTimes(SimStruct* S) {
    ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
    ssSetOffsetTime(S, 0, FIXED_IN_MINOR_STEP_OFFSET);
    const BlockState* st = state(S);
    if (st && st->fcnElements != 0) {
        int w = ssGetNumOutputPorts(S) > 0 ? ssGetOutputPortWidth(S, 0) : 0;
        ssSetExplicitFCSSCtrl(S, 1);
        for (int i = 0; i < w; ++i) ssSetCallSystemOutput(S, i);
    }
    ssSetModelReferenceSampleTimeDefaultInheritance(S);
}

void acceptFrame(SimStruct* S, int port, Frame_T frame) { ssSetInputPortFrameData(S, port, frame); }

void plainInputType(SimStruct* S, int port, DTypeId id) { ssSetInputPortDataType(S, port, id); }
void plainOutputType(SimStruct* S, int port, DTypeId id) { ssSetOutputPortDataType(S, port, id); }

// A refused type sets the error status and leaves the port as it was. An accepted one goes to port
// 0, whatever port the host names.
void builtInNumericInputType(SimStruct* S, int /*port*/, DTypeId id) {
    if (!isPlainNumeric(id)) {
        ssSetErrorStatus(S, kTypeRefused);
        return;
    }
    ssSetInputPortDataType(S, 0, id);
}

void builtInNumericOutputType(SimStruct* S, int /*port*/, DTypeId id) {
    if (!isPlainNumeric(id)) {
        ssSetErrorStatus(S, kTypeRefused);
        return;
    }
    ssSetOutputPortDataType(S, 0, id);
}

void acceptInputDims(SimStruct* S, int port, const DimsInfo_T* dims) {
    // The setter takes a record it only reads, as a mutable one (its documented form).
    if (hostOffers(S, Service::DimensionInfo)) ssSetInputPortDimensionInfo(S, port, const_cast<DimsInfo_T*>(dims));
}

void acceptOutputDims(SimStruct* S, int port, const DimsInfo_T* dims) {
    if (hostOffers(S, Service::DimensionInfo)) ssSetOutputPortDimensionInfo(S, port, dims);
}

// Only a port still open receives the fallback, so a type already settled is kept. The port count
// is tested first, so the type of a port past the last is never queried.
void defaultInputType(SimStruct* S, int port, DTypeId id) {
    if (port < ssGetNumInputPorts(S) && ssGetInputPortDataType(S, port) == DYNAMICALLY_TYPED)
        ssSetInputPortDataType(S, port, id);
}

void defaultOutputType(SimStruct* S, int port, DTypeId id) {
    if (port < ssGetNumOutputPorts(S) && ssGetOutputPortDataType(S, port) == DYNAMICALLY_TYPED)
        ssSetOutputPortDataType(S, port, id);
}

void defaultInputTypes(SimStruct* S, DTypeId id) {
    for (int p = 0, n = ssGetNumInputPorts(S); p < n; ++p) defaultInputType(S, p, id);
}

void defaultOutputTypes(SimStruct* S, DTypeId id) {
    for (int p = 0, n = ssGetNumOutputPorts(S); p < n; ++p) defaultOutputType(S, p, id);
}

void countOutputs(SimStruct* S, int /*tid*/) {
    if (BlockState* st = state(S)) ++st->outputCalls;
}

void countUpdate(SimStruct* S, int /*tid*/) {
    if (BlockState* st = state(S)) ++st->updateCalls;
}

namespace {
void trigger(SimStruct* S, int tid, std::uint32_t n) {
    const bool atStart = ssGetT(S) == 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        int el = static_cast<int>(i);
        // At time zero each element is enabled just before its own call. If enabling element 1 of
        // 3 fails, element 0 has already run and elements 1 and 2 are not called.
        if (atStart && (!ssEnableSystemWithTid(S, el, tid) || ssGetErrorStatus(S) != nullptr)) return;
        ssCallSystemWithTid(S, el, tid);
    }
}
}  // namespace

void triggerCalls(SimStruct* S, int tid) {
    BlockState* st = state(S);
    if (!st) return;
    // Counted before the calls, so a step that trigger cuts short still counts.
    ++st->outputCalls;
    trigger(S, tid, st->fcnElements);
}

}  // namespace zorva
