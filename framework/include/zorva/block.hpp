// The block definition and the module skeleton built from it.
//
// A block definition is a struct with
//   static constexpr auto table = ...;            // its parameter and record table (zorva/table.hpp)
//   static constexpr zorva::Facts facts{...};     // what else is known of it (zorva/facts.hpp)
//   static constexpr zorva::Traits traits{...};   // where it differs from the common pattern
//   static constexpr zorva::Hooks<State> hooks{...};  // the methods of its own, by name
// Everything else (count check, text check, name copy, non-tunable marking, the generic request
// kParamsFixed, the common closing, the registered methods) comes from the framework, driven by
// traits. A module source (modules/<S-function name>.cpp) binds one definition to the host with
// ZORVA_S_FUNCTION, below.
#pragma once

#include <zorva/facts.hpp>
#include <zorva/host.hpp>
#include <zorva/methods.hpp>
#include <zorva/module_info.hpp>
#include <zorva/params.hpp>
#include <zorva/record.hpp>
#include <zorva/table.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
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
    bool announcesFixedParams = false;  // kParamsFixed right after the parameters are marked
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
// The forms of the host methods (as the S-function interface gives them).
using MethodFn = void (*)(SimStruct* S);
using TidMethodFn = void (*)(SimStruct* S, int_T tid);
using PortTypeFn = void (*)(SimStruct* S, int_T port, DTypeId id);
using PortFrameFn = void (*)(SimStruct* S, int_T port, Frame_T frameData);
using PortDimsFn = void (*)(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo);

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
    // Host methods registered instead of the framework's (named as the host names them).
    Hook<PortTypeFn> mdlSetInputPortDataType{};
    Hook<PortTypeFn> mdlSetOutputPortDataType{};
    Hook<MethodFn> mdlSetDefaultPortDataTypes{};
    Hook<PortDimsFn> mdlSetInputPortDimensionInfo{};
    Hook<PortDimsFn> mdlSetOutputPortDimensionInfo{};
    Hook<MethodFn> mdlSetDefaultPortDimensionInfo{};
    Hook<TidMethodFn> mdlOutputs{};
    Hook<TidMethodFn> mdlUpdate{};
    Hook<MethodFn> mdlTerminate{};
    Hook<MethodFn> mdlRTW{};
};

// The methods a module registers, each null where it has none. mdlInitializeSizes is always the
// framework's; the sample-time method, mdlOutputs and mdlTerminate every S-function has.
struct MethodTable {
    MethodFn initializeSampleTimes = nullptr;
    PortFrameFn inputFrame = nullptr;
    PortTypeFn inputType = nullptr;
    PortTypeFn outputType = nullptr;
    MethodFn defaultTypes = nullptr;
    PortDimsFn inputDims = nullptr;
    PortDimsFn outputDims = nullptr;
    MethodFn defaultDims = nullptr;
    MethodFn workWidths = nullptr;
    MethodFn processParameters = nullptr;
    TidMethodFn outputs = nullptr;
    TidMethodFn update = nullptr;
    MethodFn terminate = nullptr;
    MethodFn rtw = nullptr;
};

// Which of those methods a module registers, decided from its traits and hooks alone (so that
// the module source's switches can be checked against it at compile time).
struct Registered {
    bool inputFrame = false, inputType = false, outputType = false, defaultTypes = false, inputDims = false,
         outputDims = false, defaultDims = false, workWidths = false, processParameters = false, outputs = false,
         update = false, rtw = false;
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
        // The constants themselves, whatever type the host gives the compliance argument.
        if (c.compliance == USE_DEFAULT_SIM_STATE)
            ssSetSimStateCompliance(S, USE_DEFAULT_SIM_STATE);
        else if (c.compliance == HAS_NO_SIM_STATE)
            ssSetSimStateCompliance(S, HAS_NO_SIM_STATE);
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
        if constexpr (traits.announcesFixedParams) genericCall(S, kParamsFixed, 1);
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

    static constexpr TidMethodFn step(Step s) {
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

    static constexpr PortTypeFn setter(Setter s, bool input) {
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

    static constexpr Registered registration() {
        Registered r{};
        r.inputFrame = traits.frame;
        r.inputType = hooks.mdlSetInputPortDataType.set || traits.inputType != Setter::None;
        r.outputType = hooks.mdlSetOutputPortDataType.set || traits.outputType != Setter::None;
        r.defaultTypes = hooks.mdlSetDefaultPortDataTypes.set || traits.emptyDefaultTypes;
        r.inputDims = hooks.mdlSetInputPortDimensionInfo.set || traits.acceptDimensions;
        r.outputDims = hooks.mdlSetOutputPortDimensionInfo.set || traits.acceptDimensions;
        r.defaultDims = hooks.mdlSetDefaultPortDimensionInfo.set;
        r.workWidths = traits.emptyWorkWidths;
        r.processParameters = traits.emptyWorkWidths;
        r.outputs = hooks.mdlOutputs.set || traits.outputs != Step::None;
        r.update = hooks.mdlUpdate.set || traits.update != Step::None;
        r.rtw = true;
        return r;
    }

    static constexpr MethodTable methodTable() {
        MethodTable m{};
        switch (traits.sampleTimes) {
            case SampleTimes::Plain:
                m.initializeSampleTimes = &plainSampleTimes;
                break;
            case SampleTimes::FunctionCall:
                m.initializeSampleTimes = &functionCallSampleTimes;
                break;
            case SampleTimes::ElementWidth:
                m.initializeSampleTimes = &elementWidthSampleTimes;
                break;
        }
        if (traits.frame) m.inputFrame = &acceptFrame;
        m.inputType = either(hooks.mdlSetInputPortDataType, setter(traits.inputType, true));
        m.outputType = either(hooks.mdlSetOutputPortDataType, setter(traits.outputType, false));
        m.defaultTypes = either(hooks.mdlSetDefaultPortDataTypes, traits.emptyDefaultTypes ? &emptyMethod : MethodFn{});
        m.inputDims = either(hooks.mdlSetInputPortDimensionInfo,
                             traits.acceptDimensions ? &acceptInputDims : PortDimsFn{});
        m.outputDims = either(hooks.mdlSetOutputPortDimensionInfo,
                              traits.acceptDimensions ? &acceptOutputDims : PortDimsFn{});
        m.defaultDims = hooks.mdlSetDefaultPortDimensionInfo.fn;
        if (traits.emptyWorkWidths) {
            m.workWidths = &emptyMethod;
            m.processParameters = &emptyMethod;
        }
        m.outputs = either(hooks.mdlOutputs, step(traits.outputs));
        m.update = either(hooks.mdlUpdate, traits.update == Step::Counter ? &countUpdate : step(traits.update));
        m.terminate = either(hooks.mdlTerminate, &mdlTerminate);
        m.rtw = either(hooks.mdlRTW, &mdlRTW);
        return m;
    }

    static constexpr Registered registered = registration();
    static constexpr MethodTable methods = methodTable();
};

namespace detail {
// A module file's name without its folders and its extension ("modules/Tim_Setup.cpp": Tim_Setup).
constexpr std::string_view fileStem(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.find('.');
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}
// Whether a switch is defined: its spelling and its expansion differ (MDL_UPDATE defined empty
// expands to "", undefined it stays "MDL_UPDATE").
constexpr bool switchOn(std::string_view spelling, std::string_view expansion) { return spelling != expansion; }
}  // namespace detail

}  // namespace zorva

#define ZORVA_QUOTE_(x) #x
#define ZORVA_QUOTE(x) ZORVA_QUOTE_(x)
#define ZORVA_CAT_(a, b) a##b
#define ZORVA_CAT(a, b) ZORVA_CAT_(a, b)
#define ZORVA_NAME ZORVA_QUOTE(S_FUNCTION_NAME)

// ZORVA_CAT(ZORVA_IF_, SW)(code): the code when the switch SW is defined (empty, or as 1), nothing
// when it is not (the undefined switch pastes to one of the names below).
#define ZORVA_IF_(...) __VA_ARGS__
#define ZORVA_IF_1(...) __VA_ARGS__
#define ZORVA_IF_MDL_SET_INPUT_PORT_FRAME_DATA(...)
#define ZORVA_IF_MDL_SET_INPUT_PORT_DATA_TYPE(...)
#define ZORVA_IF_MDL_SET_OUTPUT_PORT_DATA_TYPE(...)
#define ZORVA_IF_MDL_SET_DEFAULT_PORT_DATA_TYPES(...)
#define ZORVA_IF_MDL_SET_INPUT_PORT_DIMENSION_INFO(...)
#define ZORVA_IF_MDL_SET_OUTPUT_PORT_DIMENSION_INFO(...)
#define ZORVA_IF_MDL_SET_DEFAULT_PORT_DIMENSION_INFO(...)
#define ZORVA_IF_MDL_SET_WORK_WIDTHS(...)
#define ZORVA_IF_MDL_PROCESS_PARAMETERS(...)
#define ZORVA_IF_MDL_UPDATE(...)
#define ZORVA_IF_MDL_RTW(...)

// One optional method: the switch SW and the block's registration must agree (a simulation-only
// method, SIM_ONLY, has no switch outside a MEX build), and where the switch is defined the
// method is a forwarder into the framework.
#define ZORVA_OPTIONAL_METHOD(BLOCK, SW, FIELD, METHOD, SIM_ONLY, ...)                                            \
    static_assert(!::zorva::detail::switchOn(#SW, ZORVA_QUOTE(SW)) || ::zorva::Module<BLOCK>::registered.FIELD,   \
                  ZORVA_NAME ": " #SW " is defined, but the block registers no " #METHOD);                        \
    static_assert(::zorva::detail::switchOn(#SW, ZORVA_QUOTE(SW)) || !::zorva::Module<BLOCK>::registered.FIELD || \
                      (SIM_ONLY && !::zorva::detail::switchOn("MATLAB_MEX_FILE", ZORVA_QUOTE(MATLAB_MEX_FILE))),  \
                  ZORVA_NAME ": the block registers " #METHOD ", but " #SW " is not defined");                    \
    ZORVA_CAT(ZORVA_IF_, SW)(__VA_ARGS__)

// The static methods of a module source, after its S_FUNCTION_NAME, S_FUNCTION_LEVEL and MDL_*
// switches and before its trailer: each a forwarder into the framework's methods for the block
// definition BLOCK. At compile time it checks that the module is named after its file and as the
// block states, that it named itself before any host header, and that its switches are exactly
// the optional methods the block registers (a switch without its method, or a method without its
// switch, names the module and the method).
#define ZORVA_S_FUNCTION(BLOCK)                                                                                       \
    static_assert(::zorva::detail::fileStem(__FILE__) == std::string_view(ZORVA_NAME),                                \
                  ZORVA_NAME ": S_FUNCTION_NAME differs from the module's file name");                                \
    static_assert(BLOCK::facts.sfunction == std::string_view(ZORVA_NAME),                                             \
                  ZORVA_NAME ": the block definition states another S-function name");                                \
    static_assert(!::zorva::detail::switchOn("ZORVA_LEVEL_FROM_SEAM", ZORVA_QUOTE(ZORVA_LEVEL_FROM_SEAM)),            \
                  ZORVA_NAME ": S_FUNCTION_NAME and S_FUNCTION_LEVEL 2 must be defined before any host header");      \
    static_assert(::zorva::Module<BLOCK>::registered.outputs, ZORVA_NAME ": the block registers no mdlOutputs");      \
    namespace zorva {                                                                                                 \
    const ModuleInfo thisModule{ZORVA_NAME, BLOCK::table.view()};                                                     \
    }                                                                                                                 \
    static void mdlInitializeSizes(SimStruct* S) { ::zorva::Module<BLOCK>::mdlInitializeSizes(S); }                   \
    static void mdlInitializeSampleTimes(SimStruct* S) { ::zorva::Module<BLOCK>::methods.initializeSampleTimes(S); }  \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_INPUT_PORT_FRAME_DATA, inputFrame, mdlSetInputPortFrameData, true,                             \
        static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData) {                           \
            ::zorva::Module<BLOCK>::methods.inputFrame(S, port, frameData);                                           \
        })                                                                                                            \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_INPUT_PORT_DATA_TYPE, inputType, mdlSetInputPortDataType, true,                                \
        static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {                                   \
            ::zorva::Module<BLOCK>::methods.inputType(S, port, id);                                                   \
        })                                                                                                            \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_OUTPUT_PORT_DATA_TYPE, outputType, mdlSetOutputPortDataType, true,                             \
        static void mdlSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {                                  \
            ::zorva::Module<BLOCK>::methods.outputType(S, port, id);                                                  \
        })                                                                                                            \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_DEFAULT_PORT_DATA_TYPES, defaultTypes, mdlSetDefaultPortDataTypes, true,                       \
        static void mdlSetDefaultPortDataTypes(SimStruct* S) { ::zorva::Module<BLOCK>::methods.defaultTypes(S); })    \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_INPUT_PORT_DIMENSION_INFO, inputDims, mdlSetInputPortDimensionInfo, true,                      \
        static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {              \
            ::zorva::Module<BLOCK>::methods.inputDims(S, port, dimsInfo);                                             \
        })                                                                                                            \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_OUTPUT_PORT_DIMENSION_INFO, outputDims, mdlSetOutputPortDimensionInfo, true,                   \
        static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {             \
            ::zorva::Module<BLOCK>::methods.outputDims(S, port, dimsInfo);                                            \
        })                                                                                                            \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_DEFAULT_PORT_DIMENSION_INFO, defaultDims, mdlSetDefaultPortDimensionInfo, true,                \
        static void mdlSetDefaultPortDimensionInfo(SimStruct* S) { ::zorva::Module<BLOCK>::methods.defaultDims(S); }) \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_SET_WORK_WIDTHS, workWidths, mdlSetWorkWidths, false,                                              \
        static void mdlSetWorkWidths(SimStruct* S) { ::zorva::Module<BLOCK>::methods.workWidths(S); })                \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_PROCESS_PARAMETERS, processParameters, mdlProcessParameters, false,                                \
        static void mdlProcessParameters(SimStruct* S) { ::zorva::Module<BLOCK>::methods.processParameters(S); })     \
    static void mdlOutputs(SimStruct* S, int_T tid) { ::zorva::Module<BLOCK>::methods.outputs(S, tid); }              \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_UPDATE, update, mdlUpdate, false,                                                                  \
        static void mdlUpdate(SimStruct* S, int_T tid) { ::zorva::Module<BLOCK>::methods.update(S, tid); })           \
    ZORVA_OPTIONAL_METHOD(                                                                                            \
        BLOCK, MDL_RTW, rtw, mdlRTW, true,                                                                            \
        static void mdlRTW(SimStruct* S) { ::zorva::Module<BLOCK>::methods.rtw(S); })                                 \
    static void mdlTerminate(SimStruct* S) { ::zorva::Module<BLOCK>::methods.terminate(S); }
