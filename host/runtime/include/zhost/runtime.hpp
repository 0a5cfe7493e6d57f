// The host side of the runtime: what the runner and the tests use to create block instances, drive
// them and read back what they declared. Block code never includes this header.
#pragma once

#include <simhost/simhost.h>
#include <zhost/settings.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zhost {

// A host error raised by mexErrMsgIdAndTxt; carries the identifier and the formatted message.
struct HostError : std::runtime_error {
    HostError(std::string id, std::string message);
    std::string id;
    std::string message;
};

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

// The host of one run: services, the data-type registry, and the allocations made outside any
// block's call.
struct Host {
    HostServices services;
    DataTypeRegistry types;
    BlockAccount unattributed;
};

enum class SubsystemKind { Ok, NoEnable, Fails, Errors, None };

struct InputPort {
    int width = DYNAMICALLY_SIZED;
    std::optional<std::vector<int>> dims;
    DTypeId type = DYNAMICALLY_TYPED;
    std::optional<bool> directFeedthrough;
    std::optional<bool> overwritable;
    std::optional<unsigned> optimOpts;
    std::optional<Frame_T> frame;
};

struct OutputPort {
    int width = DYNAMICALLY_SIZED;
    std::optional<std::vector<int>> dims;
    DTypeId type = DYNAMICALLY_TYPED;
    std::optional<double> sampleTime;
    std::optional<double> offset;
};

struct SampleTime {
    std::optional<double> period;
    std::optional<double> offset;
};

struct GenericCall {
    int code = 0;
    int value = 0;
    std::optional<std::vector<std::int32_t>> data;
};

struct Counts {
    std::optional<int> continuousStates, discreteStates, realWork, integerWork, pointerWork, modes,
        nonsampledZcs;
};

// Everything a block declared to the host, as it stands.
struct Declarations {
    std::optional<int> paramsExpected;
    std::vector<std::optional<bool>> tunable;  // one per parameter given
    std::vector<InputPort> inputs;
    std::vector<OutputPort> outputs;
    std::optional<int> sampleTimeCount;
    std::vector<SampleTime> sampleTimes;
    bool modelReferenceDefaultInheritance = false;
    std::optional<std::uint32_t> options;
    std::optional<int> simStateCompliance;
    std::optional<bool> explicitFcssCtrl;
    std::vector<int> callSystemOutputs;
    Counts counts;
    std::vector<GenericCall> genericCalls;
    std::vector<DTypeId> registeredTypes;
};

struct ElementStats {
    int enables = 0;
    int calls = 0;
};

// One element of a block's function-call output, as the host tracks it.
struct Element {
    bool marked = false;                   // by ssSetCallSystemOutput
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

}  // namespace zhost

// A host array: a character row, a 1x1 double, or the handle of a SimStruct.
struct mxArray_tag {
    enum class Class { Char, Double, Handle } cls = Class::Char;
    std::string chars;
    double value = 0.0;
    SimStruct* handle = nullptr;
};

// The host's per-instance structure. Filled by initSimStruct; the fields are the host's.
struct SimStruct_tag {
    SimStruct_tag() = default;
    SimStruct_tag(const SimStruct_tag&) = delete;
    SimStruct_tag& operator=(const SimStruct_tag&) = delete;

    zhost::Host* host = nullptr;
    zhost::BlockAccount* account = nullptr;
    std::string blockName;
    std::string sfunctionName;  // the name the host expects (binding check)
    std::string moduleName;     // the module loaded for it (named in faults)
    std::vector<mxArray_tag> params;
    mxArray_tag handle;

    bool methodsRegistered = false;
    ssMethodTable methods{};

    zhost::Declarations decl;
    void* userData = nullptr;
    const char* errorStatus = nullptr;
    std::string hostDiagnostic;  // storage for error texts the host sets itself

    ssSimMode simMode = SS_SIMMODE_NORMAL;
    bool modelReferenceSimTarget = false;
    double time = 0.0;
    std::vector<zhost::Element> elements;  // by element index, grown as elements are named

    const char* currentMethod = nullptr;  // set by CallScope
    bool recordWritten = false;           // during the current mdlRTW
    std::optional<std::vector<zhost::SettingsEntry>> record;
};

namespace zhost {

// Fills a fresh SimStruct (which must stay where it is: its handle points at it).
void initSimStruct(SimStruct& S, Host& host, BlockAccount& account, std::string_view blockName,
                   std::string_view sfunctionName, std::string_view moduleName,
                   const std::vector<ParamValue>& params);
std::unique_ptr<SimStruct> makeSimStruct(Host& host, BlockAccount& account, std::string blockName,
                                         std::string sfunctionName, std::string moduleName,
                                         const std::vector<ParamValue>& params);

// Makes S the calling block while it lives: host allocations, console text and faults are
// attributed to it, and faults name method. Nests.
class CallScope {
public:
    CallScope(SimStruct* S, const char* method);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    SimStruct* previous_;
    const char* previousMethod_;
    SimStruct* S_;
};

// The block whose call is running, or nullptr.
SimStruct* currentBlock();

// Records a module fault of S: "<module>: <method>: <call>: <what>".
void fault(SimStruct* S, std::string_view call, std::string_view what);

// The element el (>= 0) of S, created (not marked, Ok attached) when S has none yet.
Element& elementOf(SimStruct* S, int el);

// Sets S's error status to a host-owned copy of text.
void setHostError(SimStruct* S, std::string text);

}  // namespace zhost
