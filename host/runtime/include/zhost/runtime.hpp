// The host side of the runtime: what the runner and the tests use to create block instances, drive
// them and read back what they declared. Block code never includes this header.
#pragma once

#include <simhost/simhost.h>
#include <zhost/settings.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zorva::host {

// A host error raised by mexErrMsgIdAndTxt; carries the identifier and the formatted message.
struct HostError : std::runtime_error {
    HostError(std::string id, std::string message);
    std::string id;
    std::string message;
};

// True in address-sanitized builds (GCC or clang), where every release must reach the checker.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

// A name of the C kind: an ASCII letter or _, then ASCII letters, digits or _ (whatever the locale).
bool isIdentifier(std::string_view name);

// The names of the built-in data types, by id (SS_DOUBLE to SS_BOOLEAN).
inline constexpr std::array<std::string_view, 9> kBuiltInTypeNames = {"double", "single", "int8",   "uint8",  "int16",
                                                                      "uint16", "int32",  "uint32", "boolean"};

// The optional services a host offers and how its settings writer behaves.
struct HostServices {
    bool generic = true;
    bool registerDataType = true;
    bool setDataTypeSize = true;
    bool setDataTypeZero = true;
    bool dimensionInfo = true;
    bool writerFails = false;  // every ssWriteRTWParamSettings sets the error status and returns 0
    // Offered, but refusing: every ssRegisterDataType returns INVALID_DTYPE_ID, every
    // ssSetDataTypeSize returns 0 (as a host does when it holds the name or the size otherwise).
    bool registerDataTypeRefuses = false;
    bool setDataTypeSizeRefuses = false;
};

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

// A set of methods, one bit each.
using MethodSet = std::uint32_t;
constexpr MethodSet methodBit(Method m) { return MethodSet{1} << static_cast<unsigned>(m); }
template <class... M>
constexpr MethodSet methods(M... m) {
    return (methodBit(m) | ...);
}

struct RegisteredType {
    std::string name;
    DTypeId id = INVALID_DTYPE_ID;
    std::optional<int> size;
    std::optional<std::vector<unsigned char>> zero;
};

// Built-in and registered data types of one run. Registered ids start at 16.
class DataTypeRegistry {
public:
    static constexpr DTypeId firstRegisteredId = 16;
    // Returns the id of name (the held one when already registered), or INVALID_DTYPE_ID when name
    // is not an identifier shorter than 32 characters.
    DTypeId registerType(std::string_view name);
    RegisteredType* find(DTypeId id);
    const RegisteredType* find(DTypeId id) const;
    // The id of a built-in or registered type name; nullopt when unknown.
    std::optional<DTypeId> idOf(std::string_view name) const;
    // The report name: a built-in name, "dynamic", "fcn_call", a registered name, or "type<id>".
    std::string nameOf(DTypeId id) const;

private:
    std::vector<RegisteredType> types_;
};

// What one model block uses across its instances (update and code generation): console text,
// host-allocator buffers still held, module faults.
struct BlockAccount {
    BlockAccount() = default;
    BlockAccount(const BlockAccount&) = delete;
    BlockAccount& operator=(const BlockAccount&) = delete;
    // Releases what the block left unreleased (after it has been counted).
    ~BlockAccount();
    std::string printed;
    std::vector<std::pair<void*, std::size_t>> live;  // buffers held, with their sizes
    std::vector<std::string> faults;
    std::size_t leaks() const { return live.size(); }
};

// Host buffers that blocks have released, kept by exact size for the next mxMalloc of that size.
// A block's life asks for the same few sizes again and again (a buffer of 2n+1 bytes per text),
// and taking them back from here costs less than a round trip through the C heap, whose small
// chunks a single large request merges away. Each buffer stays its own C-heap chunk of the size
// asked for, so memory checkers still see where it ends. Off in address-sanitized builds, where
// every release must reach the checker.
class BufferCache {
public:
    static constexpr std::size_t largest = 256;  // larger buffers go straight to the C heap
    static constexpr std::size_t perSize = 256;  // buffers kept per size at most
    BufferCache() = default;
    BufferCache(const BufferCache&) = delete;
    BufferCache& operator=(const BufferCache&) = delete;
    ~BufferCache();
    // A kept buffer of exactly n bytes, or nullptr.
    void* take(std::size_t n);
    // Keeps p (a C-heap buffer of n bytes); false when it is not kept and must be freed.
    bool keep(void* p, std::size_t n);

private:
    std::array<std::vector<void*>, largest + 1> kept_;
};

// The host of one run: services, the data-type registry, the allocations made outside any
// block's call, and the host buffers kept for reuse.
struct Host {
    HostServices services;
    DataTypeRegistry types;
    BufferCache buffers;  // host buffers released by blocks, for the next mxMalloc
    BlockAccount unattributed;
};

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
    BasicDeclarations() = default;
    explicit BasicDeclarations(Arena* storage) requires std::is_same_v<Vec<int>, ArenaVector<int>>
        : tunable(storage),
          inputs(storage),
          outputs(storage),
          sampleTimes(storage),
          callSystemOutputs(storage),
          genericCalls(storage),
          registeredTypes(storage) {}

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
    bool marked = false;  // by ssSetCallSystemOutput
    SubsystemKind attached = SubsystemKind::Ok;
    ElementStats stats;
};

// A dialog parameter as the host passes it.
struct ParamValue {
    bool isText = true;
    std::string text;
    double number = 0.0;
    static ParamValue fromText(std::string t) { return {true, std::move(t), 0.0}; }
    static ParamValue fromNumber(double v) { return {false, {}, v}; }
};

}  // namespace zorva::host

// A host array: a character row, a 1x1 double, or the handle of a SimStruct. The characters of a
// dialog parameter live in the arena of its SimStruct.
struct mxArray_tag {
    enum class Class { Char, Double, Handle } cls = Class::Char;
    std::string_view chars;
    double value = 0.0;
    SimStruct* handle = nullptr;
};

// The host's per-instance structure. Filled by initSimStruct; the fields are the host's.
//
// A block's life makes many small declarations (parameters, ports, a sample time, elements, the
// settings record); they all take their storage from one arena that starts inside the SimStruct
// and is released with it at once, instead of one heap allocation each.
struct SimStruct_tag {
    static constexpr std::size_t inlineArenaBytes = 1024;

    // An empty SimStruct of host (which must outlive it); initSimStruct fills it.
    explicit SimStruct_tag(zorva::host::Host& h) : host(&h) {}
    SimStruct_tag(const SimStruct_tag&) = delete;
    SimStruct_tag& operator=(const SimStruct_tag&) = delete;

    // What a simulation step touches, together at the front.
    zorva::host::Host* host;
    zorva::host::BlockAccount* account = nullptr;
    void* userData = nullptr;
    const char* errorStatus = nullptr;
    zorva::host::Method method = zorva::host::Method::None;  // set by CallScope
    double time = 0.0;
    ssSimMode simMode = SS_SIMMODE_NORMAL;
    bool modelReferenceSimTarget = false;
    bool methodsRegistered = false;
    bool recordWritten = false;  // during the current mdlRTW
    ssMethodTable methods{};

    // The arena, then every container that draws on it (and so must go before it).
    zorva::host::Arena arena{inlineArena, sizeof inlineArena};
    zorva::host::ArenaVector<zorva::host::Element> elements{&arena};  // by element index, grown as elements are named
    // Terminated copies in the arena.
    std::string_view blockName;
    std::string_view sfunctionName;  // the name the host expects (binding check)
    std::string_view moduleName;     // the module loaded for it (named in faults)
    zorva::host::ArenaVector<mxArray_tag> params{&arena};
    mxArray_tag handle;
    zorva::host::LiveDeclarations decl{&arena};
    std::optional<zorva::host::ArenaVector<zorva::host::LiveSettingsEntry>> record;
    std::string hostDiagnostic;  // storage for error texts the host sets itself

    // The arena's room inside the SimStruct, last: only as much of it is touched as is used.
    alignas(std::max_align_t) std::byte inlineArena[inlineArenaBytes];
};

namespace zorva::host {

// Fills a fresh SimStruct (which must stay where it is: its handle points at it).
void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const std::vector<ParamValue>& params);
std::unique_ptr<SimStruct> makeSimStruct(Host& host, BlockAccount& account, std::string blockName,
                                         std::string sfunctionName, std::string moduleName,
                                         const std::vector<ParamValue>& params);

// The initial-exec model of thread-local storage, where the format has it (ELF); elsewhere the
// compiler's own.
#if defined(__ELF__)
#define ZHOST_TLS_INITIAL_EXEC __attribute__((tls_model("initial-exec")))
#else
#define ZHOST_TLS_INITIAL_EXEC
#endif

namespace detail {
// The calling block of this thread. The runtime is loaded with the program, never opened later,
// so the initial-exec model applies and the scope below sets it inline.
extern __thread SimStruct* currentBlock ZHOST_TLS_INITIAL_EXEC;
}  // namespace detail

// Makes S the calling block, running method, while it lives: host allocations, console text and
// faults are attributed to it, each host call is checked against the methods it is allowed in,
// and faults name the method. Nests (the previous block and method come back at its end).
class CallScope {
public:
    CallScope(SimStruct* S, Method method)
        : previous_(detail::currentBlock), previousMethod_(S ? S->method : Method::None), S_(S) {
        detail::currentBlock = S;
        if (S) S->method = method;
    }
    ~CallScope() {
        if (S_) S_->method = previousMethod_;
        detail::currentBlock = previous_;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    SimStruct* previous_;
    Method previousMethod_;
    SimStruct* S_;
};

// Whether S is running one of allowed; when not, records the module fault that call may be made
// only there. The check is inline (one bit test); the fault is formatted out of line.
[[gnu::cold, gnu::noinline]] void notAllowed(SimStruct* S, const char* call, MethodSet allowed);
inline bool allowedIn(SimStruct* S, MethodSet allowed, const char* call) {
    if (allowed & methodBit(S->method)) [[likely]]
        return true;
    notAllowed(S, call, allowed);
    return false;
}

// The block whose call is running, or nullptr.
inline SimStruct* currentBlock() { return detail::currentBlock; }

// Records a module fault of S: "<module>: <method>: <call>: <what>".
[[gnu::cold]] void fault(SimStruct* S, std::string_view call, std::string_view what);
// As fault, with what formatted as printf formats it. Out of line and cold, so that the checks
// on a host call's fast path cost only their comparisons.
#ifdef __MINGW_PRINTF_FORMAT
#define ZHOST_PRINTF __MINGW_PRINTF_FORMAT  // the C99 printf of MinGW's own stdio, as the runtime uses
#else
#define ZHOST_PRINTF printf
#endif
[[gnu::cold, gnu::noinline, gnu::format(ZHOST_PRINTF, 3, 4)]] void faultf(SimStruct* S, const char* call,
                                                                          const char* format, ...);

// The element el (>= 0) of S, created (not marked, Ok attached) when S has none yet.
Element& elementOf(SimStruct* S, int el);

// Sets S's error status to a host-owned copy of text.
void setHostError(SimStruct* S, std::string text);

// Replaces the text of dialog parameter k of S (as a dialog edit between method calls does).
void setParamText(SimStruct* S, int k, std::string_view text);

// Sets the dimensions of a port of S to the n given, in S's arena.
template <class Port>
void setDims(SimStruct* S, Port& port, const int* dims, std::size_t n);

// A copy of text in S's arena, living as long as S; terminated (data()[size()] is '\0').
std::string_view arenaCopy(SimStruct* S, std::string_view text);

}  // namespace zorva::host
