// A block instance as the host holds it: its SimStruct, the method it is running, and what it has
// declared (ports, sample times, elements, counts, the settings record), live or as a plain copy.
#pragma once

#include "simstruc_standin.h"
#include <zhost/arena.hpp>
#include <zhost/host.hpp>
#include <zhost/settings.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zorva::host {

// The method of a block the host is running: what decides which host calls a block may make.
// None outside any method.
enum class Method : std::uint8_t {
    None,
    MexFunction,  // the module entry until it registers its methods; mdlInitializeSizes after
    InitializeSizes,
    InitializeSampleTimes,
    SetInputPortFrameData,
    SetInputPortDataType,
    SetOutputPortDataType,
    SetDefaultPortDataTypes,
    SetInputPortDimensionInfo,
    SetOutputPortDimensionInfo,
    SetDefaultPortDimensionInfo,
    SetWorkWidths,
    ProcessParameters,
    Outputs,
    Update,
    Terminate,
    RTW,
};

// The method's name as the block's source names it ("mdlOutputs"), or "(outside any method)".
const char* methodName(Method m);

enum class SubsystemKind { Ok, NoEnable, Fails, Errors, None };

// A port as declared. Vec holds its dimensions (the arena's in a live SimStruct); the other
// fields are the same in both, so a plain copy takes them at once.
struct InputPortFields {
    int width = DYNAMICALLY_SIZED;
    DTypeId type = DYNAMICALLY_TYPED;
    std::optional<bool> directFeedthrough;
    std::optional<bool> overwritable;
    std::optional<unsigned> optimOpts;
    std::optional<Frame_T> frame;
};

struct OutputPortFields {
    int width = DYNAMICALLY_SIZED;
    DTypeId type = DYNAMICALLY_TYPED;
    std::optional<double> sampleTime;
    std::optional<double> offset;
};

template <template <class> class Vec>
struct BasicInputPort : InputPortFields {
    std::optional<Vec<int>> dims;
};

template <template <class> class Vec>
struct BasicOutputPort : OutputPortFields {
    std::optional<Vec<int>> dims;
};

using InputPort = BasicInputPort<PlainVector>;
using OutputPort = BasicOutputPort<PlainVector>;

struct SampleTime {
    std::optional<double> period;
    std::optional<double> offset;
};

struct GenericCall {
    int code = 0;
    int value = 0;
    std::optional<std::array<std::int32_t, 4>> data;  // SS_GENERIC_CALL_TIMING passes four words
};

struct Counts {
    std::optional<int> continuousStates, discreteStates, realWork, integerWork, pointerWork, modes, nonsampledZcs;
};

// Everything a block declared to the host, as it stands: live in a SimStruct (its containers in
// the SimStruct's arena) or as a plain copy for reports and tests.
template <template <class> class Vec>
struct BasicDeclarations {
    std::optional<int> paramsExpected;
    Vec<std::optional<bool>> tunable;  // one per parameter given
    Vec<BasicInputPort<Vec>> inputs;
    Vec<BasicOutputPort<Vec>> outputs;
    std::optional<int> sampleTimeCount;
    Vec<SampleTime> sampleTimes;
    bool modelReferenceDefaultInheritance = false;
    std::optional<std::uint32_t> options;
    std::optional<int> simStateCompliance;
    std::optional<bool> explicitFcssCtrl;
    Vec<int> callSystemOutputs;
    Counts counts;
    Vec<GenericCall> genericCalls;
    Vec<DTypeId> registeredTypes;
};

using Declarations = BasicDeclarations<PlainVector>;
using LiveDeclarations = BasicDeclarations<ArenaVector>;

// A plain copy of a SimStruct's live declarations.
Declarations plain(const LiveDeclarations& live);

struct ElementStats {
    int enables = 0;
    int calls = 0;
};

// One element of a block's function-call output, as the host tracks it.
struct Element {
    bool marked = false;      // by ssSetCallSystemOutput
    bool enableMade = false;  // ssEnableSystemWithTid was called for it
    SubsystemKind attached = SubsystemKind::Ok;
    ElementStats stats;
};

// Dialog parameters packed as the model keeps them: per parameter a slot of two 32-bit words (where
// its bytes begin in chars, and the length of its text, or numberSlot for a number whose eight
// bytes lie there), each text terminated in chars.
struct PackedParams {
    static constexpr std::uint32_t numberSlot = 0xFFFFFFFFu;
    const std::uint32_t* slots = nullptr;  // 2 per parameter
    const char* chars = nullptr;
    std::size_t count = 0;
};

// A dialog parameter as the host passes it.
struct ParamValue {
    bool isText = true;
    std::string text;
    double number = 0.0;
    static ParamValue fromText(std::string t) { return {true, std::move(t), 0.0}; }
    static ParamValue fromNumber(double v) { return {false, {}, v}; }
};

// Where the arena stood before and after the settings writer took the current record: what
// releaseRecord gives back. Kept in the arena, as the first piece of the record's storage.
struct RecordStorage {
    Arena::Mark from, to;
};

// Asks initSimStruct to use the names and parameter texts where they are instead of copying them.
struct BorrowTexts {};
inline constexpr BorrowTexts borrowTexts{};

}  // namespace zorva::host

// A host array: a character row, a 1x1 double, or the handle of a SimStruct. The characters of a
// dialog parameter live in the arena of its SimStruct, or where the model holds them; each kind
// keeps its one value in the same word.
struct mxArray_tag {
    const char* text = "";  // Char: the characters, terminated after size of them
    union {
        std::size_t size = 0;  // Char
        double value;          // Double
        SimStruct* handle;     // Handle
    };
    enum class Class : std::uint8_t { Char, Double, Handle } cls = Class::Char;

    std::string_view chars() const { return {text, size}; }
    void setChars(std::string_view t) {
        text = t.data();
        size = t.size();
    }
};

// The host's per-instance structure. Filled by initSimStruct; the fields are the host's.
//
// A block's life makes many small declarations (parameters, ports, a sample time, elements, the
// settings record); they all take their storage from one arena that starts in room given with the
// SimStruct (most often right behind it, sized for its kind) and is released with it at once,
// instead of one heap allocation each.
struct SimStruct_tag {
    // Room that what a block declares fits in for most kinds: 72 to 680 bytes over the demo's 24
    // kinds once the record is given back (the names and parameter texts where the model holds
    // them). A block that needs more than its room, or whose record does not fit beside it, takes a
    // piece of the host's.
    static constexpr std::size_t defaultRoomBytes = 640;

    // An empty SimStruct of host (which must outlive it); initSimStruct fills it. Its arena starts
    // in the room of bytes at room (aligned for any type, unmoved and unused otherwise while the
    // SimStruct lives), or in pieces of the host's when there is none.
    explicit SimStruct_tag(zorva::host::Host& h, void* room = zorva::host::Arena::noRoom(), std::size_t bytes = 0)
        : host(&h), arena(room, bytes, zorva::host::kAddressSanitized ? nullptr : &h.pieces) {}
    SimStruct_tag(const SimStruct_tag&) = delete;
    SimStruct_tag& operator=(const SimStruct_tag&) = delete;
    // makeSimStruct allocates a SimStruct and its room together: whatever deletes one gives back
    // the whole allocation (for any other, the same as the global delete).
    static void operator delete(void* p) { ::operator delete(p); }

    // What a simulation step touches, together at the front.
    zorva::host::Host* host;
    zorva::host::BlockAccount* account = nullptr;
    void* userData = nullptr;
    const char* errorStatus = nullptr;
    // Storage for error texts the host sets itself; at the front with the status, since a
    // SimStruct's end reads it first.
    std::unique_ptr<std::string> hostDiagnostic;
    zorva::host::Method method = zorva::host::Method::None;  // set by CallScope
    double time = 0.0;
    SS_SimMode simMode = SS_SIMMODE_NORMAL;
    bool modelReferenceSimTarget = false;
    bool methodsRegistered = false;
    bool recordWritten = false;  // during the current mdlRTW
    const ssMethodTable* methods = &kNoMethods;  // the host's kept table once registered

    static constexpr ssMethodTable kNoMethods{};  // none registered

    // The arena, then every container that draws on it (and so must go before it).
    zorva::host::Arena arena;  // first pieces from the host's cache (not in address-sanitized builds)
    zorva::host::ArenaVector<zorva::host::Element> elements;  // by element index, grown as elements are named
    // Terminated copies in the arena.
    std::string_view blockName;
    std::string_view sfunctionName;  // the name the host expects (binding check)
    std::string_view moduleName;     // the module loaded for it (named in faults)
    std::span<mxArray_tag> params;   // in the arena; as many as initSimStruct was given
    mxArray_tag handle;
    zorva::host::LiveDeclarations decl;
    std::optional<std::span<const zorva::host::LiveSettingsEntry>> record;  // in the arena
    zorva::host::RecordStorage* recordStorage = nullptr;                    // where record's storage begins and ends
};

namespace zorva::host {

// Fills a fresh SimStruct (which must stay where it is: its handle points at it), with copies of
// the names and parameter texts in its arena.
void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const std::vector<ParamValue>& params);
// The same, the names and parameter texts used where they are: each must be terminated there
// (data()[size()] is '\0', as a std::string's is) and stay unchanged while S lives.
void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const std::vector<ParamValue>& params, BorrowTexts);
// The two forms again, from parameters packed as the model keeps them.
void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const PackedParams& params);
void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const PackedParams& params, BorrowTexts);
// A SimStruct filled as the first form fills it, with the default room for its arena right behind
// it, in one allocation.
std::unique_ptr<SimStruct> makeSimStruct(Host& host, BlockAccount& account, std::string blockName,
                                         std::string sfunctionName, std::string moduleName,
                                         const std::vector<ParamValue>& params);

// Drops S's settings record once the host has taken what it needs of it. Its storage goes back
// to the arena when nothing was allocated there after the writer took it (so nothing else can
// point into it); otherwise it stays until S goes. And a host-buffer list of S's account that is
// empty gives back its room.
void releaseRecord(SimStruct* S);

// The element el (>= 0) of S, created (not marked, Ok attached) when S has none yet.
Element& elementOf(SimStruct* S, int el);

// Replaces the text of dialog parameter k of S (as a dialog edit between method calls does).
void setParamText(SimStruct* S, int k, std::string_view text);

// Sets the dimensions of a port of S to the n given, in S's arena.
template <class Port>
void setDims(SimStruct* S, Port& port, const int* dims, std::size_t n);

// A copy of text in S's arena, living as long as S; terminated (data()[size()] is '\0').
std::string_view arenaCopy(SimStruct* S, std::string_view text);

}  // namespace zorva::host
