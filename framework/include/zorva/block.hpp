// The block definition and the module skeleton built from it.
//
// A block definition is a struct with
//   static constexpr auto table = ...;            // its parameter and record table (zorva/table.hpp)
//   static constexpr zorva::Facts facts{...};     // what else is known of it (zorva/facts.hpp)
//   static constexpr zorva::Traits traits{...};   // where it differs from the common pattern
//   static constexpr zorva::Hooks<State> hooks{...};  // the methods of its own, by name
// Everything else (count check, text check, name copy, non-tunable marking, the generic request
// SS_GENERIC_PARAMS_FIXED, the common closing, the registered methods) comes from the framework,
// driven by traits.
#pragma once

#include <simhost/simhost.h>
#include <zorva/facts.hpp>
#include <zorva/methods.hpp>
#include <zorva/module_info.hpp>
#include <zorva/params.hpp>
#include <zorva/record.hpp>
#include <zorva/table.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zorva {

// The closing declarations of mdlInitializeSizes. compliance 0 leaves the compliance field unset.
struct Closing {
    int sampleTimes = 1;
    int compliance = USE_DEFAULT_SIM_STATE;
    std::uint32_t options = 0;
};

// The common closing: one sample time, the default compliance, and the block's option word.
constexpr Closing commonClosing(std::uint32_t options) { return {1, USE_DEFAULT_SIM_STATE, options}; }

enum class SampleTimes { Plain, FunctionCall, ElementWidth };
// A data-type setter of the framework: none, one that takes any type on the port proposed, or one
// that takes only the built-in numeric types 0 to 7, on port 0 (builtInNumericInputType).
enum class Setter { None, Plain, BuiltInNumeric };
enum class Step { None, Empty, Counter, Calls };

struct Traits {
    bool keepsState = false;            // a private record holding a copy of parameter 0
    bool announcesFixedParams = false;  // SS_GENERIC_PARAMS_FIXED right after the parameters are marked
    Closing closing{};                  // unless hooks.closingFor (usually commonClosing(options))
    SampleTimes sampleTimes = SampleTimes::Plain;
    bool frame = false;                // registers the common frame method
    Setter inputType = Setter::None;   // unless hooks.mdlSetInputPortDataType
    Setter outputType = Setter::None;  // unless hooks.mdlSetOutputPortDataType
    bool emptyDefaultTypes = false;    // registers a default-type method that does nothing
    bool acceptDimensions = false;     // registers dimension methods that accept the proposal
    Step outputs = Step::Empty;
    Step update = Step::None;
    bool emptyWorkWidths = false;  // registers mdlSetWorkWidths and mdlProcessParameters, empty
};

// One method of a block's own, or none. Set by assigning the function (`.declarePorts = &f`);
// whether it is set is a constant of its own, so that the framework decides at compile time
// without comparing function addresses (which builds with sanitizers do not fold).
template <class F>
struct Hook {
    F fn = nullptr;
    bool set = false;
    constexpr Hook() = default;
    constexpr Hook(std::nullptr_t) {}          // NOLINT: none, said explicitly
    constexpr Hook(F f) : fn(f), set(true) {}  // NOLINT: implicit, so that hooks read plainly
};

// The methods a block has of its own, each optional (unset: the framework's, as traits say).
// Written with designated initialisers in this order, so a misspelt name does not compile. State
// is the block's private record (BlockState, or a record extending it).
template <class St = BlockState>
struct Hooks {
    using State = St;
    // mdlInitializeSizes: before the count check (false stops it; st is null without a record),
    // the ports after the parameters are marked (none declared without it), and a closing that
    // depends on what the ports decided (traits.closing without it).
    Hook<bool (*)(SimStruct* S, State* st)> beforeParamCheck{};
    Hook<void (*)(SimStruct* S, State* st)> declarePorts{};
    Hook<Closing (*)(SimStruct* S, State* st)> closingFor{};
    // mdlRTW: the texts of the derived entries, from the parameter texts; false stops the method.
    Hook<bool (*)(SimStruct* S, const RecordTexts& texts, DerivedEntries& derived)> deriveEntries{};
    // Host methods registered instead of the framework's (forms and names as in ssMethodTable).
    Hook<mdlPortDataTypeMethod> mdlSetInputPortDataType{};
    Hook<mdlPortDataTypeMethod> mdlSetOutputPortDataType{};
    Hook<mdlMethod> mdlSetDefaultPortDataTypes{};
    Hook<mdlPortDimsMethod> mdlSetInputPortDimensionInfo{};
    Hook<mdlPortDimsMethod> mdlSetOutputPortDimensionInfo{};
    Hook<mdlMethod> mdlSetDefaultPortDimensionInfo{};
    Hook<mdlTidMethod> mdlOutputs{};
    Hook<mdlTidMethod> mdlUpdate{};
    Hook<mdlMethod> mdlTerminate{};
};

template <class B>
struct Module {
    static constexpr auto& table = B::table;
    static constexpr Traits traits = B::traits;
    static constexpr auto& hooks = B::hooks;
    using State = typename std::remove_cvref_t<decltype(B::hooks)>::State;
    static constexpr int paramCount = static_cast<int>(B::table.paramCount);

    static void closeSizes(SimStruct* S, const Closing& c) {
        ssSetNumContStates(S, 0);
        ssSetNumDiscStates(S, 0);
        ssSetNumSampleTimes(S, c.sampleTimes);
        ssSetNumRWork(S, 0);
        ssSetNumIWork(S, 0);
        ssSetNumPWork(S, 0);
        ssSetNumModes(S, 0);
        ssSetNumNonsampledZCs(S, 0);
        if (c.compliance != 0) ssSetSimStateCompliance(S, c.compliance);
        ssSetOptions(S, c.options);
    }

    static void mdlInitializeSizes(SimStruct* S) {
        State* st = nullptr;
        if constexpr (traits.keepsState) {
            st = replaceState<State>(S);
            if (!st) return;
        }
        if constexpr (hooks.beforeParamCheck.set) {
            if (!hooks.beforeParamCheck.fn(S, st)) return;
        }
        ssSetNumSFcnParams(S, paramCount);
        if (ssGetSFcnParamsCount(S) != paramCount) return;  // the host reports the mismatch
        if (!requireTextParams(S)) return;
        if constexpr (traits.keepsState) st->name = copyToHeap(S, 0);
        for (int k = 0; k < paramCount; ++k) ssSetSFcnParamTunable(S, k, SS_PRM_NOT_TUNABLE);
        if constexpr (traits.announcesFixedParams) genericCall(S, SS_GENERIC_PARAMS_FIXED, 1);
        if constexpr (hooks.declarePorts.set) {
            hooks.declarePorts.fn(S, st);
            if (ssGetErrorStatus(S)) return;
        } else {
            ssSetNumInputPorts(S, 0);
            ssSetNumOutputPorts(S, 0);
        }
        if constexpr (hooks.closingFor.set)
            closeSizes(S, hooks.closingFor.fn(S, st));
        else
            closeSizes(S, traits.closing);
    }

    static void mdlRTW(SimStruct* S) {
        constexpr std::size_t NP = B::table.paramCount;
        constexpr std::size_t NE = B::table.entryCount;
        ParamTexts<NP> texts;
        for (std::size_t k = 0; k < NP; ++k) {
            if (!texts.text[k].read(S, static_cast<int>(k))) {
                paramError(S, static_cast<int>(k), "must be a text");
                return;
            }
        }
        std::array<const char*, NE> names{};
        std::array<const char*, NE> values{};
        for (std::size_t i = 0; i < NE; ++i) {
            const Entry& e = table.entries[i];
            names[i] = e.name.c_str();
            if (!e.derived()) values[i] = texts[static_cast<std::size_t>(e.param)];
        }
        // On failure the writer has set the error status; the buffers go on every path.
        if constexpr (hooks.deriveEntries.set) {
            DerivedTexts<NE> derived;  // only blocks with derived entries pay for it
            const RecordTexts view(texts);
            DerivedEntries out(derived);
            if (!hooks.deriveEntries.fn(S, view, out)) return;
            for (std::size_t i = 0; i < NE; ++i)
                if (table.entries[i].derived()) values[i] = derived.text[i].c_str();
            writeTextRecord<NE>(S, names, values);
        } else {
            writeTextRecord<NE>(S, names, values);
        }
    }

    static void mdlTerminate(SimStruct* S) {
        if constexpr (traits.keepsState) freeState(S);
    }

    static void emptyMethod(SimStruct*) {}
    static void emptyStep(SimStruct*, int) {}

    static constexpr mdlTidMethod step(Step s) {
        switch (s) {
            case Step::None:
                return nullptr;
            case Step::Empty:
                return &emptyStep;
            case Step::Counter:
                return &countOutputs;
            case Step::Calls:
                return &triggerCalls;
        }
        return nullptr;
    }

    static constexpr mdlPortDataTypeMethod setter(Setter s, bool input) {
        switch (s) {
            case Setter::None:
                return nullptr;
            case Setter::Plain:
                return input ? &plainInputType : &plainOutputType;
            case Setter::BuiltInNumeric:
                return input ? &builtInNumericInputType : &builtInNumericOutputType;
        }
        return nullptr;
    }

    // The hook when the block has one, else the framework's method.
    template <class M>
    static constexpr M either(Hook<M> hook, M common) {
        return hook.set ? hook.fn : common;
    }

    static constexpr ssMethodTable methods() {
        ssMethodTable m{};
        m.mdlInitializeSizes = &mdlInitializeSizes;
        switch (traits.sampleTimes) {
            case SampleTimes::Plain:
                m.mdlInitializeSampleTimes = &plainSampleTimes;
                break;
            case SampleTimes::FunctionCall:
                m.mdlInitializeSampleTimes = &functionCallSampleTimes;
                break;
            case SampleTimes::ElementWidth:
                m.mdlInitializeSampleTimes = &elementWidthSampleTimes;
                break;
        }
        if (traits.frame) m.mdlSetInputPortFrameData = &acceptFrame;
        m.mdlSetInputPortDataType = either(hooks.mdlSetInputPortDataType, setter(traits.inputType, true));
        m.mdlSetOutputPortDataType = either(hooks.mdlSetOutputPortDataType, setter(traits.outputType, false));
        m.mdlSetDefaultPortDataTypes = either(hooks.mdlSetDefaultPortDataTypes,
                                              traits.emptyDefaultTypes ? &emptyMethod : mdlMethod{});
        m.mdlSetInputPortDimensionInfo = either(hooks.mdlSetInputPortDimensionInfo,
                                                traits.acceptDimensions ? &acceptInputDims : mdlPortDimsMethod{});
        m.mdlSetOutputPortDimensionInfo = either(hooks.mdlSetOutputPortDimensionInfo,
                                                 traits.acceptDimensions ? &acceptOutputDims : mdlPortDimsMethod{});
        m.mdlSetDefaultPortDimensionInfo = hooks.mdlSetDefaultPortDimensionInfo.fn;
        if (traits.emptyWorkWidths) {
            m.mdlSetWorkWidths = &emptyMethod;
            m.mdlProcessParameters = &emptyMethod;
        }
        m.mdlOutputs = either(hooks.mdlOutputs, step(traits.outputs));
        m.mdlUpdate = either(hooks.mdlUpdate, traits.update == Step::Counter ? &countUpdate : step(traits.update));
        m.mdlTerminate = either(hooks.mdlTerminate, &mdlTerminate);
        m.mdlRTW = &mdlRTW;
        return m;
    }
};

// The S-function entry of a module: checks the host's name against the compiled-in one, registers
// methods (the host copies the table) and runs mdlInitializeSizes. The host allows the
// registration only there, before mdlInitializeSizes: a module with a table of its own (a test
// fixture's) passes it here rather than registering it afterwards.
template <class B>
void enterWith(const ssMethodTable& methods, int nrhs, const mxArray* prhs[]) {
    SimStruct* S = nrhs == 1 && prhs ? mxGetSimStruct(prhs[0]) : nullptr;
    if (!S)
        mexErrMsgIdAndTxt("Simulink:SFunctions:InvalidEntryArguments", "%s: entered without the SimStruct of a block",
                          thisModule.name);
    const char* hostName = ssGetSFunctionName(S);
    if (std::strcmp(hostName, thisModule.name) != 0)
        mexErrMsgIdAndTxt("Simulink:SFunctions:SimStructSFunctionNameMismatch",
                          "the module is built as S-function '%s' but the host asked for '%s'", thisModule.name,
                          hostName);
    ssRegisterMethods(S, &methods);
    Module<B>::mdlInitializeSizes(S);
}

// The entry with the block's own method table.
template <class B>
void enter(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, const mxArray* prhs[]) {
    static constexpr ssMethodTable methods = Module<B>::methods();
    enterWith<B>(methods, nrhs, prhs);
}

// The interface version a module reports to its host.
inline void requiredApiVersion(unsigned int* release, unsigned int* api) {
    if (release) *release = MEX_BUILT_BY_RELEASE;
    if (api) *api = MEX_TARGET_API_VERSION;
}

}  // namespace zorva

// Binds the block definition BLOCK to the host as the S-function NAME (an identifier), which must
// be the name its facts state. ZORVA_MODULE for a block built against the current interface,
// ZORVA_MODULE_WITHOUT_API_VERSION for one built against the older interface (facts.olderInterface).
#define ZORVA_MODULE_ENTRY(NAME, BLOCK)                                                       \
    static_assert(BLOCK::facts.sfunction == #NAME, "the module is named unlike its block");   \
    namespace zorva {                                                                         \
    const ModuleInfo thisModule{#NAME, BLOCK::table.view()};                                  \
    }                                                                                         \
    MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) { \
        zorva::enter<BLOCK>(nlhs, plhs, nrhs, prhs);                                          \
    }

#define ZORVA_MODULE_WITHOUT_API_VERSION(NAME, BLOCK)                                               \
    static_assert(BLOCK::facts.olderInterface, "the block is built against the current interface"); \
    ZORVA_MODULE_ENTRY(NAME, BLOCK)

#define ZORVA_MODULE(NAME, BLOCK)                                                                         \
    static_assert(!BLOCK::facts.olderInterface, "the block is built against the older interface");        \
    ZORVA_MODULE_ENTRY(NAME, BLOCK)                                                                       \
    MEX_EXPORT void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver) { \
        zorva::requiredApiVersion(built_by_rel, target_api_ver);                                          \
    }
