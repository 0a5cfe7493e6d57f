// The private record and the methods many blocks share unchanged.
#pragma once

#include <zorva/host.hpp>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace zorva {

// The private record of a block that keeps state between methods. Allocated zeroed with the C
// allocator at the start of every mdlInitializeSizes (replacing, and freeing, the one before),
// stored as the block's user data and freed with its name copy by mdlTerminate. A block with
// fields of its own extends it (a plain struct deriving from it, fields zero-initialised).
struct BlockState {
    std::uint32_t fcnElements = 0;  // function-call elements the block triggers or marks
    std::int32_t inputs = 0;        // input ports declared
    std::int32_t outputs = 0;       // output ports declared
    char* name = nullptr;           // C-heap copy of parameter 0, owned by the record
    std::uint32_t outputCalls = 0;  // incremented by the counting mdlOutputs
    std::uint32_t updateCalls = 0;  // incremented by the counting mdlUpdate
};

// The block's record, or nullptr when it keeps none.
inline BlockState* state(SimStruct* S) { return static_cast<BlockState*>(ssGetUserData(S)); }
// The record of a block whose record is State (which extends BlockState), or nullptr.
template <class State>
State* stateAs(SimStruct* S) {
    return static_cast<State*>(state(S));
}

// Frees the record of S (and its name copy) and clears the user data. Safe when there is none.
void freeState(SimStruct* S);
// Frees any record S holds and allocates bytes for a new one, not yet stored. nullptr (and an
// error status set) only when the C allocator has nothing left.
void* replaceStateStorage(SimStruct* S, std::size_t bytes);
// Frees any record S holds, then allocates a zeroed State and stores it as user data. Returns
// nullptr (and sets an error status) only when the C allocator has nothing left.
template <class State>
State* replaceState(SimStruct* S) {
    static_assert(std::is_base_of_v<BlockState, State> && std::is_trivially_destructible_v<State>);
    void* storage = replaceStateStorage(S, sizeof(State));
    if (!storage) return nullptr;
    auto* st = new (storage) State{};  // every field starts at zero
    ssSetUserData(S, static_cast<BlockState*>(st));
    return st;
}

// The host's generic service with code and value and no data (or, for kCallTiming, four 32-bit
// words), only when the host offers it.
void genericCall(SimStruct* S, int code, int value, const std::int32_t* data = nullptr);

// ---- Port declarations many blocks share ----------------------------------------------------

// Input port: width 1, DYNAMICALLY_TYPED (direct feedthrough is the block's to state).
void scalarInput(SimStruct* S, int port);
// Output port: width 1, DYNAMICALLY_TYPED, port sample time -1.0 (inherited) and offset 0.0.
void inheritedOutput(SimStruct* S, int port);
// Output port: the function-call output of width elements.
void fcnCallOutput(SimStruct* S, int port, int width);

// ---- Sample-time variants (mdlInitializeSampleTimes) ------------------------------------------

// Sample time 0: inherited (-1.0) with offset 1.0, then the default model-reference inheritance.
void plainSampleTimes(SimStruct* S);
// As plain; when the record's element count n is not 0, between the offset and the inheritance
// rule: the explicit function-call-subsystem control flag and elements 0..n-1 marked.
void functionCallSampleTimes(SimStruct* S);
// As functionCallSampleTimes, but the elements marked are 0..w-1, w the width of output port 0.
void elementWidthSampleTimes(SimStruct* S);

// ---- Port methods -------------------------------------------------------------------------------

// Accepts the host's frame proposal unchanged.
void acceptFrame(SimStruct* S, int port, Frame_T frame);
// Plain setters: any type, on the port proposed.
void plainInputType(SimStruct* S, int port, DTypeId id);
void plainOutputType(SimStruct* S, int port, DTypeId id);
// Built-in numeric setters: an id that is at most 7 taken as unsigned goes to port 0 of that
// direction, whatever port was proposed; any other id is refused with kTypeRefused and nothing is set.
void builtInNumericInputType(SimStruct* S, int port, DTypeId id);
void builtInNumericOutputType(SimStruct* S, int port, DTypeId id);
// True when id is one of the built-in types 0 to 7 (taken as unsigned, so -1 is not).
inline bool isPlainNumeric(DTypeId id) { return static_cast<unsigned>(id) <= 7u; }
// Dimension methods that accept the host's proposal (nothing when it offers no such service).
void acceptInputDims(SimStruct* S, int port, const DimsInfo_T* dims);
void acceptOutputDims(SimStruct* S, int port, const DimsInfo_T* dims);

// Sets the type of every input port (then every output port) that is still DYNAMICALLY_TYPED.
void defaultInputTypes(SimStruct* S, DTypeId id);
void defaultOutputTypes(SimStruct* S, DTypeId id);
// Sets port's type to id when it is still DYNAMICALLY_TYPED (and the port exists).
void defaultInputType(SimStruct* S, int port, DTypeId id);
void defaultOutputType(SimStruct* S, int port, DTypeId id);

// ---- Steps --------------------------------------------------------------------------------------

void countOutputs(SimStruct* S, int tid);
void countUpdate(SimStruct* S, int tid);
// Counts, then triggers function-call elements 0..n-1 (n from the record) in order; at time 0.0
// each element is enabled first, and a refused enable (0, or an error status after it) ends the
// step with the remaining elements uncalled.
void triggerCalls(SimStruct* S, int tid);

}  // namespace zorva
