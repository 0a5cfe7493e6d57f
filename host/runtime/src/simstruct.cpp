// The SimStruct operations of the host API, with the strict host's checks.
#include <zhost/call.hpp>

#include "allowed.hpp"

#include <zhost/notes.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

using zorva::host::allowedIn;
using zorva::host::fault;
using zorva::host::faultf;
namespace allowed = zorva::host::allowed;

namespace {

// The two port directions; the operations on either are written once over the direction.
enum class Dir { Input, Output };

// if constexpr drops the branch not taken, so the return type follows D alone and the two port
// lists may hold different element types.
template <Dir D>
auto& portsOf(SimStruct* S) {
    if constexpr (D == Dir::Input)
        return S->decl.inputs;
    else
        return S->decl.outputs;
}

// Port `port` of direction D, or nullptr (a fault of call) when S has no such port.
template <Dir D>
auto* portOf(SimStruct* S, int port, const char* call) {
    // The negative test comes before the cast, which would turn -1 into a huge index. The pointer
    // returned stays valid until the port list is resized, so use it within the call and don't
    // store it.
    auto& ports = portsOf<D>(S);
    if (port < 0 || static_cast<std::size_t>(port) >= ports.size()) {
        constexpr const char* dir = D == Dir::Input ? "input" : "output";
        faultf(S, call, "%s port %d does not exist (%zu %s ports declared)", dir, port, ports.size(), dir);
        // Both returns must have the same type for auto* to be deduced, and a bare nullptr would
        // not, hence the cast.
        return static_cast<decltype(ports.data())>(nullptr);
    }
    return &ports[static_cast<std::size_t>(port)];
}

// Accepts the dynamic marker and everything above it, including a width of 0. It reports the fault
// itself, so callers only have to leave on false.
bool validWidth(SimStruct* S, int width, const char* call) {
    if (width < DYNAMICALLY_SIZED) {
        faultf(S, call, "width %d is neither DYNAMICALLY_SIZED nor a count", width);
        return false;
    }
    return true;
}

// Accepts a type still to be resolved, a built-in one, the function-call type where the caller
// permits it, and finally any type the host's table knows. The cheap range tests come before the
// lookup.
bool validType(SimStruct* S, DTypeId id, bool allowFcnCall, const char* call) {
    if (id == DYNAMICALLY_TYPED || (id >= SS_DOUBLE && id <= SS_BOOLEAN)) return true;
    if (id == SS_FCN_CALL && allowFcnCall) return true;
    if (S->host->types.find(id)) return true;
    faultf(S, call, "data type id %d is not a known type", id);
    return false;
}

// Zero is a valid count; only negatives are faults.
bool validCount(SimStruct* S, int n, const char* call) {
    if (n < 0) {
        faultf(S, call, "negative count %d", n);
        return false;
    }
    return true;
}

// A refused count leaves the field as it was: empty if it was never set, otherwise the earlier
// value. The optional thus keeps "not declared" apart from a declared 0.
void setCount(SimStruct* S, std::optional<int>& field, int n, const char* call) {
    if (validCount(S, n, call)) field = n;
}

bool offers(SimStruct* S, ssHostService service) {
    const auto& s = S->host->services;
    switch (service) {
        case SS_SERVICE_GENERIC:
            return s.generic;
        case SS_SERVICE_REGISTER_DATA_TYPE:
            return s.registerDataType;
        case SS_SERVICE_SET_DATA_TYPE_SIZE:
            return s.setDataTypeSize;
        case SS_SERVICE_SET_DATA_TYPE_ZERO:
            return s.setDataTypeZero;
        case SS_SERVICE_DIMENSION_INFO:
            return s.dimensionInfo;
    }
    return false;
}

// A default method that changes the width of a port already settled (a documented rule).
template <class Port>
void noteSettledWidth(SimStruct* S, const Port& p, int width, const char* call) {
    if (S->method != zorva::host::Method::SetDefaultPortDimensionInfo || p.width == DYNAMICALLY_SIZED ||
        p.width == width)
        return;
    zorva::host::note(S, zorva::host::HostRule::DefaultDimensionsOnlyOpen, call,
                      [&] { return "width " + std::to_string(p.width) + " changed to " + std::to_string(width); });
}

// The bounds are tested before the element is touched. An index without an entry counts as
// unmarked, so callers may pass any el, and on true they may index S->elements with it directly.
bool isMarked(SimStruct* S, int el) {
    auto i = static_cast<std::size_t>(el);
    return el >= 0 && i < S->elements.size() && S->elements[i].marked;
}

}  // namespace

extern "C" {

const char* ssGetSFunctionName(SimStruct* S) { return S->sfunctionName.data(); }  // terminated

}  // extern "C"

namespace {
// Registers methods (kept where they are) in S, as here; false when it may not be made now.
bool registerMethods(SimStruct* S, const ssMethodTable* methods, allowed::Call here) {
    if (!allowedIn(S, here)) return false;
    if (!methods) {
        fault(S, here.name, "null method table");
        return false;
    }
    S->methods = methods;
    S->methodsRegistered = true;
    // The entry runs mdlInitializeSizes itself once it has registered: from here on its calls are
    // that method's (the call scope restores the entry's at its end).
    S->method = zorva::host::Method::InitializeSizes;
    return true;
}
}  // namespace

extern "C" {

void ssRegisterMethods(SimStruct* S, const ssMethodTable* methods) {
    // The block keeps its table, which may change: S points at the host's copy of it.
    if (registerMethods(S, methods, __func__)) S->methods = S->host->methodTables.intern(*methods);
}

void ssRegisterModuleMethods(SimStruct* S, const ssMethodTable* methods) { registerMethods(S, methods, __func__); }

// ---- Dialog parameters ------------------------------------------------------------------------

void ssSetNumSFcnParams(SimStruct* S, int n) {
    if (!allowedIn(S, __func__)) return;
    if (validCount(S, n, __func__)) S->decl.paramsExpected = n;
}

int ssGetSFcnParamsCount(SimStruct* S) { return static_cast<int>(S->params.size()); }

const mxArray* ssGetSFcnParam(SimStruct* S, int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= S->params.size()) {
        faultf(S, __func__, "parameter %d does not exist (%zu given)", k, S->params.size());
        return nullptr;
    }
    return &S->params[static_cast<std::size_t>(k)];
}

void ssSetSFcnParamTunable(SimStruct* S, int k, int tunable) {
    if (!allowedIn(S, __func__)) return;
    if (k < 0 || static_cast<std::size_t>(k) >= S->params.size()) {
        faultf(S, __func__, "parameter %d does not exist (%zu given)", k, S->params.size());
        return;
    }
    S->decl.tunable[static_cast<std::size_t>(k)] = tunable != SS_PRM_NOT_TUNABLE;
}

}  // extern "C"

// ---- Ports --------------------------------------------------------------------------------------

namespace {

template <Dir D>
int setNumPorts(SimStruct* S, int n, allowed::Call here) {
    if (!allowedIn(S, here)) return 0;
    if (!validCount(S, n, here.name)) return 0;
    auto& ports = portsOf<D>(S);
    ports.clear();
    ports.resize(static_cast<std::size_t>(n), S->arena);
    return 1;
}

template <Dir D>
void setWidth(SimStruct* S, int port, int width, allowed::Call here) {
    if (!allowedIn(S, here)) return;
    auto* p = portOf<D>(S, port, here.name);
    if (p && validWidth(S, width, here.name)) {
        noteSettledWidth(S, *p, width, here.name);
        p->width = width;
        p->dims.reset();
    }
}

template <Dir D>
int getWidth(SimStruct* S, int port, const char* call) {
    // A missing port is reported as a fault, yet the value returned is the same as for a width not
    // yet resolved. A caller can't tell the two apart by the result.
    auto* p = portOf<D>(S, port, call);
    return p ? p->width : DYNAMICALLY_SIZED;
}

template <Dir D>
int setVectorDimension(SimStruct* S, int port, int width, allowed::Call here) {
    if (!allowedIn(S, here)) return 0;
    auto* p = portOf<D>(S, port, here.name);
    if (!p || !validWidth(S, width, here.name)) return 0;
    noteSettledWidth(S, *p, width, here.name);
    p->width = width;
    zorva::host::setDims(S, *p, &width, 1);
    return 1;
}

template <Dir D>
int setDimensionInfo(SimStruct* S, int port, const DimsInfo_T* dims, allowed::Call here) {
    if (!allowedIn(S, here)) return 0;
    auto* p = portOf<D>(S, port, here.name);
    if (!offers(S, SS_SERVICE_DIMENSION_INFO)) {
        fault(S, here.name, "the host does not offer the dimension service");
        return 0;
    }
    if (!p) return 0;
    if (!dims || dims->numDims < 0 || (dims->numDims > 0 && !dims->dims) || !validWidth(S, dims->width, here.name)) {
        fault(S, here.name, "malformed dimensions");
        return 0;
    }
    noteSettledWidth(S, *p, dims->width, here.name);
    p->width = dims->width;
    zorva::host::setDims(S, *p, dims->dims, static_cast<std::size_t>(dims->numDims));
    return 1;
}

// Only an output may carry the function-call type.
template <Dir D>
void setDataType(SimStruct* S, int port, DTypeId id, allowed::Call here) {
    if (!allowedIn(S, here)) return;
    auto* p = portOf<D>(S, port, here.name);
    if (!p || !validType(S, id, D == Dir::Output, here.name)) return;
    if (S->method == zorva::host::Method::SetDefaultPortDataTypes && p->type != DYNAMICALLY_TYPED && p->type != id)
        zorva::host::note(S, zorva::host::HostRule::DefaultTypesOnlyOpen, here.name, [&] {
            return std::string(D == Dir::Input ? "input " : "output ") + std::to_string(port) + ": " +
                   S->host->types.nameOf(p->type) + " changed to " + S->host->types.nameOf(id);
        });
    p->type = id;
}

template <Dir D>
DTypeId getDataType(SimStruct* S, int port, const char* call) {
    // As with getWidth, a missing port gives a fault and the "not resolved" value.
    auto* p = portOf<D>(S, port, call);
    return p ? p->type : DYNAMICALLY_TYPED;
}

}  // namespace

extern "C" {

boolean_T ssSetNumInputPorts(SimStruct* S, int n) { return setNumPorts<Dir::Input>(S, n, __func__); }
boolean_T ssSetNumOutputPorts(SimStruct* S, int n) { return setNumPorts<Dir::Output>(S, n, __func__); }

int ssGetNumInputPorts(SimStruct* S) { return static_cast<int>(S->decl.inputs.size()); }
int ssGetNumOutputPorts(SimStruct* S) { return static_cast<int>(S->decl.outputs.size()); }

void ssSetInputPortWidth(SimStruct* S, int port, int width) { setWidth<Dir::Input>(S, port, width, __func__); }
void ssSetOutputPortWidth(SimStruct* S, int port, int width) { setWidth<Dir::Output>(S, port, width, __func__); }

int ssGetInputPortWidth(SimStruct* S, int port) { return getWidth<Dir::Input>(S, port, __func__); }
int ssGetOutputPortWidth(SimStruct* S, int port) { return getWidth<Dir::Output>(S, port, __func__); }

int ssSetInputPortVectorDimension(SimStruct* S, int port, int width) {
    return setVectorDimension<Dir::Input>(S, port, width, __func__);
}
int ssSetOutputPortVectorDimension(SimStruct* S, int port, int width) {
    return setVectorDimension<Dir::Output>(S, port, width, __func__);
}

int ssSetInputPortDimensionInfo(SimStruct* S, int port, DimsInfo_T* dims) {
    return setDimensionInfo<Dir::Input>(S, port, dims, __func__);
}
int ssSetOutputPortDimensionInfo(SimStruct* S, int port, const DimsInfo_T* dims) {
    return setDimensionInfo<Dir::Output>(S, port, dims, __func__);
}

DTypeId ssSetInputPortDataType(SimStruct* S, int port, DTypeId id) {
    setDataType<Dir::Input>(S, port, id, __func__);
    return id;
}
DTypeId ssSetOutputPortDataType(SimStruct* S, int port, DTypeId id) {
    setDataType<Dir::Output>(S, port, id, __func__);
    return id;
}

DTypeId ssGetInputPortDataType(SimStruct* S, int port) { return getDataType<Dir::Input>(S, port, __func__); }
DTypeId ssGetOutputPortDataType(SimStruct* S, int port) { return getDataType<Dir::Output>(S, port, __func__); }

void ssSetInputPortDirectFeedThrough(SimStruct* S, int port, int directFeedthrough) {
    if (!allowedIn(S, __func__)) return;
    if (auto* p = portOf<Dir::Input>(S, port, __func__)) p->directFeedthrough = directFeedthrough != 0;
}

void ssSetInputPortFrameData(SimStruct* S, int port, Frame_T frame) {
    if (!allowedIn(S, __func__)) return;
    auto* p = portOf<Dir::Input>(S, port, __func__);
    if (!p) return;
    if (frame != FRAME_NO && frame != FRAME_YES && frame != FRAME_INHERITED) {
        faultf(S, __func__, "unknown frame setting %d", static_cast<int>(frame));
        return;
    }
    p->frame = frame;
}

void ssSetInputPortOverWritable(SimStruct* S, int port, int overwritable) {
    if (!allowedIn(S, __func__)) return;
    if (auto* p = portOf<Dir::Input>(S, port, __func__)) p->overwritable = overwritable != 0;
}

void ssSetInputPortOptimOpts(SimStruct* S, int port, unsigned int opts) {
    if (!allowedIn(S, __func__)) return;
    if (auto* p = portOf<Dir::Input>(S, port, __func__)) p->optimOpts = opts;
}

void ssSetOutputPortSampleTime(SimStruct* S, int port, double period) {
    if (!allowedIn(S, __func__)) return;
    if (auto* p = portOf<Dir::Output>(S, port, __func__)) p->sampleTime = period;
}

void ssSetOutputPortOffsetTime(SimStruct* S, int port, double offset) {
    if (!allowedIn(S, __func__)) return;
    if (auto* p = portOf<Dir::Output>(S, port, __func__)) p->offset = offset;
}

// ---- Counts, options and sample times ---------------------------------------------------------

void ssSetNumContStates(SimStruct* S, int n) {
    if (!allowedIn(S, __func__)) return;
    setCount(S, S->decl.counts.continuousStates, n, __func__);
}
void ssSetNumDiscStates(SimStruct* S, int n) {
    if (!allowedIn(S, __func__)) return;
    setCount(S, S->decl.counts.discreteStates, n, __func__);
}
void ssSetNumSampleTimes(SimStruct* S, int n) {
    if (!allowedIn(S, __func__)) return;
    setCount(S, S->decl.sampleTimeCount, n, __func__);
}
int_T ssSetNumRWork(SimStruct* S, int n) {
    if (allowedIn(S, __func__)) setCount(S, S->decl.counts.realWork, n, __func__);
    return n;
}
int_T ssSetNumIWork(SimStruct* S, int n) {
    if (allowedIn(S, __func__)) setCount(S, S->decl.counts.integerWork, n, __func__);
    return n;
}
int_T ssSetNumPWork(SimStruct* S, int n) {
    if (allowedIn(S, __func__)) setCount(S, S->decl.counts.pointerWork, n, __func__);
    return n;
}
void ssSetNumModes(SimStruct* S, int n) {
    if (!allowedIn(S, __func__)) return;
    setCount(S, S->decl.counts.modes, n, __func__);
}
void ssSetNumNonsampledZCs(SimStruct* S, int n) {
    if (!allowedIn(S, __func__)) return;
    setCount(S, S->decl.counts.nonsampledZcs, n, __func__);
}

void ssSetOptions(SimStruct* S, uint32_t options) {
    if (!allowedIn(S, __func__)) return;
    S->decl.options = options;
}

void ssSetSimStateCompliance(SimStruct* S, int compliance) {
    if (!allowedIn(S, __func__)) return;
    if (compliance != USE_DEFAULT_SIM_STATE && compliance != HAS_NO_SIM_STATE) {
        faultf(S, __func__, "unknown compliance %d", compliance);
        return;
    }
    S->decl.simStateCompliance = compliance;
}

}  // extern "C"

namespace {
// Sample time idx when it is not yet there or not below the declared count: the fault for an index
// that does not exist, the note for one at or beyond the count, and its room.
[[gnu::noinline]] zorva::host::SampleTime* newSampleTime(SimStruct* S, int idx, const char* call) {
    // Index 0 is always taken: a block may declare a count of 0 and still state its sample time.
    int limit = S->decl.sampleTimeCount.value_or(0);
    if (limit < 1) limit = 1;
    if (idx < 0 || idx >= limit) {
        faultf(S, call, "sample time %d does not exist (%d declared)", idx, S->decl.sampleTimeCount.value_or(0));
        return nullptr;
    }
    if (int declared = S->decl.sampleTimeCount.value_or(0); idx >= declared)
        zorva::host::note(S, zorva::host::HostRule::SampleTimeIndexBelowCount, call, [&] {
            return "sample time " + std::to_string(idx) + " with " + std::to_string(declared) + " declared";
        });
    auto& times = S->decl.sampleTimes;
    auto i = static_cast<std::size_t>(idx);
    if (i == times.size())
        times.emplace_back(S->arena);  // the next one, as blocks declare them
    else if (i > times.size())
        times.resize(i + 1, S->arena);
    return &times[i];
}

// Sample time idx of S (nullptr after a fault of call). The usual calls, to one below the
// declared count that is there or next with room for it, take no frame; the rest is
// newSampleTime's.
zorva::host::SampleTime* sampleTime(SimStruct* S, int idx, const char* call) {
    auto& times = S->decl.sampleTimes;
    auto i = static_cast<std::size_t>(idx);
    if (idx >= 0 && idx < S->decl.sampleTimeCount.value_or(0)) {
        if (i < times.size()) return &times[i];
        if (i == times.size() && i < times.capacity()) return &times.emplace_back(S->arena);  // no growth
    }
    return newSampleTime(S, idx, call);
}
}  // namespace

extern "C" {

void ssSetSampleTime(SimStruct* S, int idx, double period) {
    if (!allowedIn(S, __func__)) return;
    if (auto* t = sampleTime(S, idx, __func__)) t->period = period;
}

void ssSetOffsetTime(SimStruct* S, int idx, double offset) {
    if (!allowedIn(S, __func__)) return;
    if (auto* t = sampleTime(S, idx, __func__)) t->offset = offset;
}

void ssSetModelReferenceSampleTimeDefaultInheritance(SimStruct* S) {
    if (!allowedIn(S, __func__)) return;
    S->decl.modelReferenceDefaultInheritance = true;
}

// ---- User data, errors, modes ------------------------------------------------------------------

void ssSetUserData(SimStruct* S, void* data) { S->userData = data; }
// The host hands back the pointer it was given; ownership stays with the block.
void* ssGetUserData(SimStruct* S) { return S->userData; }

// Only the pointer is kept, so the text must outlive the call: a static string works, a local
// buffer doesn't. Passing null clears the error.
void ssSetErrorStatus(SimStruct* S, const char* msg) { S->errorStatus = msg; }
const char* ssGetErrorStatus(SimStruct* S) { return S->errorStatus; }

SS_SimMode ssGetSimMode(SimStruct* S) { return S->simMode; }
boolean_T ssRTWGenIsModelReferenceSimTarget(SimStruct* S) { return S->modelReferenceSimTarget ? 1 : 0; }

// ---- Function-call outputs ----------------------------------------------------------------------

void ssSetCallSystemOutput(SimStruct* S, int el) {
    if (!allowedIn(S, __func__)) return;
    if (S->decl.outputs.empty() || S->decl.outputs[0].type != SS_FCN_CALL) {
        faultf(S, __func__, "element %d: output port 0 is not a function-call output", el);
        return;
    }
    int width = S->decl.outputs[0].width;
    if (el < 0 || el >= width) {
        faultf(S, __func__, "element %d is outside the function-call output (width %d)", el, width);
        return;
    }
    if (!isMarked(S, el)) {
        S->decl.callSystemOutputs.push_back(el, S->arena);
        zorva::host::elementOf(S, el).marked = true;
    }
}

void ssSetExplicitFCSSCtrl(SimStruct* S, uint_T on) {
    if (!allowedIn(S, __func__)) return;
    S->decl.explicitFcssCtrl = on != 0;
}

double ssGetT(SimStruct* S) { return S->time; }

int ssEnableSystemWithTid(SimStruct* S, int el, int /*tid*/) {
    if (!allowedIn(S, __func__)) return 0;
    if (!isMarked(S, el)) {
        faultf(S, __func__, "element %d was never marked", el);
        return 0;
    }
    zorva::host::Element& e = S->elements[static_cast<std::size_t>(el)];
    e.enableMade = true;
    switch (e.attached) {
        case zorva::host::SubsystemKind::None:
        case zorva::host::SubsystemKind::NoEnable:
            return 1;
        case zorva::host::SubsystemKind::Ok:
            ++e.stats.enables;
            return 1;
        case zorva::host::SubsystemKind::Fails:
            ++e.stats.enables;
            return 0;
        case zorva::host::SubsystemKind::Errors:
            ++e.stats.enables;
            zorva::host::setHostError(
                S, "the enable function of the subsystem at element " + std::to_string(el) + " reported an error");
            return 1;
    }
    return 1;
}

int ssCallSystemWithTid(SimStruct* S, int el, int /*tid*/) {
    if (!allowedIn(S, __func__)) return 0;
    if (!isMarked(S, el)) {
        faultf(S, __func__, "element %d was never marked", el);
        return 0;
    }
    zorva::host::Element& e = S->elements[static_cast<std::size_t>(el)];
    if (!e.enableMade && S->decl.explicitFcssCtrl.value_or(false))
        zorva::host::note(S, zorva::host::HostRule::EnableBeforeCall, __func__,
                          [&] { return "element " + std::to_string(el) + " called, never enabled"; });
    if (e.attached != zorva::host::SubsystemKind::None) ++e.stats.calls;
    return 1;
}

// ---- Optional services ----------------------------------------------------------------------------

int ssHostOffers(SimStruct* S, ssHostService service) { return offers(S, service) ? 1 : 0; }

int ssCallGenericFcn(SimStruct* S, int code, int value, const void* data) {
    if (!allowedIn(S, __func__)) return 0;
    if (!offers(S, SS_SERVICE_GENERIC)) {
        fault(S, __func__, "the host does not offer the generic service");
        return 0;
    }
    if (data && code != SS_GENERIC_CALL_TIMING) {
        faultf(S, __func__, "request %d takes no record, but one was passed", code);
        return 0;
    }
    zorva::host::GenericCall& call = S->decl.genericCalls.emplace_back(S->arena);  // filled in place
    call.code = code;
    call.value = value;
    if (data) {
        const auto* words = static_cast<const std::int32_t*>(data);
        call.data.emplace();
        std::copy(words, words + 4, call.data->begin());
    }
    return 1;
}

}  // extern "C"
