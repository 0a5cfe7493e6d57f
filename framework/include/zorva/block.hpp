// The block definition and the module skeleton built from it.
//
// A block definition is a struct with
//   static constexpr auto table = ...;   // its parameter and record table (zorva/table.hpp)
//   static constexpr zorva::Traits traits{...};  // where it differs from the common pattern
// and, only where it has them, methods of its own, each found by name:
//   static void declarePorts(SimStruct*, BlockState*);          // sizes: decode and declare ports
//   static Closing closingFor(SimStruct*, BlockState*);        // a closing that depends on counts
//   static bool beforeParamCheck(SimStruct*, BlockState*);     // before the count check; false stops
//   static void mdlSetInputPortDataType(SimStruct*, int, DTypeId);   (and the output twin)
//   static void mdlSetDefaultPortDataTypes(SimStruct*);
//   static void mdlSetInputPortDimensionInfo(SimStruct*, int, const DimsInfo_T*);  (and output;
//                                        traits.acceptDimensions registers the accepting pair)
//   static void mdlSetDefaultPortDimensionInfo(SimStruct*);
//   static bool deriveEntries(SimStruct*, const ParamTexts<NP>&, DerivedTexts<NE>&);  // mdlRTW
// Everything else (count check, text check, name copy, non-tunable marking, the generic call 122,
// the common closing, the registered methods) comes from the framework, driven by traits.
#pragma once

#include <simhost/simhost.h>
#include <zorva/facts.hpp>
#include <zorva/methods.hpp>
#include <zorva/module_info.hpp>
#include <zorva/params.hpp>
#include <zorva/record.hpp>
#include <zorva/table.hpp>

#include <array>
#include <cstdint>
#include <cstring>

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
enum class Setter { None, Plain, Checking };
enum class Step { None, Empty, Counter, Calls };

struct Traits {
    bool keepsState = false;   // a BlockState holding a copy of parameter 0
    bool generic122 = false;   // the generic call 122 right after the parameters are marked
    Closing closing{};         // unless the block has closingFor (usually commonClosing(options))
    SampleTimes sampleTimes = SampleTimes::Plain;
    bool frame = false;        // registers the common frame method
    Setter inputType = Setter::None;   // unless the block has its own
    Setter outputType = Setter::None;  // unless the block has its own
    bool emptyDefaultTypes = false;    // registers a default-type method that does nothing
    bool acceptDimensions = false;     // registers dimension methods that accept the proposal
    Step outputs = Step::Empty;
    Step update = Step::None;
    bool emptyWorkWidths = false;      // registers mdlSetWorkWidths and mdlProcessParameters, empty
};

template <class B>
struct Module {
    static constexpr auto& table = B::table;
    static constexpr Traits traits = B::traits;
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
        BlockState* st = nullptr;
        if constexpr (traits.keepsState) {
            st = replaceState(S);
            if (!st) return;
        }
        if constexpr (requires { B::beforeParamCheck(S, st); }) {
            if (!B::beforeParamCheck(S, st)) return;
        }
        ssSetNumSFcnParams(S, paramCount);
        if (ssGetSFcnParamsCount(S) != paramCount) return;  // the host reports the mismatch
        if (!requireTextParams(S)) return;
        if constexpr (traits.keepsState) st->name = copyToHeap(S, 0);
        for (int k = 0; k < paramCount; ++k) ssSetSFcnParamTunable(S, k, SS_PRM_NOT_TUNABLE);
        if constexpr (traits.generic122) genericCall(S, 122, 1);
        if constexpr (requires { B::declarePorts(S, st); }) {
            B::declarePorts(S, st);
            if (ssGetErrorStatus(S)) return;
        } else {
            ssSetNumInputPorts(S, 0);
            ssSetNumOutputPorts(S, 0);
        }
        if constexpr (requires { B::closingFor(S, st); })
            closeSizes(S, B::closingFor(S, st));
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
        if constexpr (requires(DerivedTexts<NE>& d) { B::deriveEntries(S, texts, d); }) {
            DerivedTexts<NE> derived;  // only blocks with derived entries pay for it
            if (!B::deriveEntries(S, texts, derived)) return;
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
            case Step::None: return nullptr;
            case Step::Empty: return &emptyStep;
            case Step::Counter: return &countOutputs;
            case Step::Calls: return &triggerCalls;
        }
        return nullptr;
    }

    static constexpr mdlPortDataTypeMethod setter(Setter s, bool input) {
        switch (s) {
            case Setter::None: return nullptr;
            case Setter::Plain: return input ? &plainInputType : &plainOutputType;
            case Setter::Checking: return input ? &checkingInputType : &checkingOutputType;
        }
        return nullptr;
    }

    static constexpr ssMethodTable methods() {
        ssMethodTable m{};
        m.mdlInitializeSizes = &mdlInitializeSizes;
        switch (traits.sampleTimes) {
            case SampleTimes::Plain: m.mdlInitializeSampleTimes = &plainSampleTimes; break;
            case SampleTimes::FunctionCall: m.mdlInitializeSampleTimes = &functionCallSampleTimes; break;
            case SampleTimes::ElementWidth: m.mdlInitializeSampleTimes = &elementWidthSampleTimes; break;
        }
        if (traits.frame) m.mdlSetInputPortFrameData = &acceptFrame;
        if constexpr (requires { &B::mdlSetInputPortDataType; })
            m.mdlSetInputPortDataType = &B::mdlSetInputPortDataType;
        else
            m.mdlSetInputPortDataType = setter(traits.inputType, true);
        if constexpr (requires { &B::mdlSetOutputPortDataType; })
            m.mdlSetOutputPortDataType = &B::mdlSetOutputPortDataType;
        else
            m.mdlSetOutputPortDataType = setter(traits.outputType, false);
        if constexpr (requires { &B::mdlSetDefaultPortDataTypes; })
            m.mdlSetDefaultPortDataTypes = &B::mdlSetDefaultPortDataTypes;
        else if (traits.emptyDefaultTypes)
            m.mdlSetDefaultPortDataTypes = &emptyMethod;
        if (traits.acceptDimensions) {
            m.mdlSetInputPortDimensionInfo = &acceptInputDims;
            m.mdlSetOutputPortDimensionInfo = &acceptOutputDims;
        }
        if constexpr (requires { &B::mdlSetInputPortDimensionInfo; })
            m.mdlSetInputPortDimensionInfo = &B::mdlSetInputPortDimensionInfo;
        if constexpr (requires { &B::mdlSetOutputPortDimensionInfo; })
            m.mdlSetOutputPortDimensionInfo = &B::mdlSetOutputPortDimensionInfo;
        if constexpr (requires { &B::mdlSetDefaultPortDimensionInfo; })
            m.mdlSetDefaultPortDimensionInfo = &B::mdlSetDefaultPortDimensionInfo;
        if (traits.emptyWorkWidths) {
            m.mdlSetWorkWidths = &emptyMethod;
            m.mdlProcessParameters = &emptyMethod;
        }
        m.mdlOutputs = step(traits.outputs);
        m.mdlUpdate = traits.update == Step::Counter ? &countUpdate : step(traits.update);
        m.mdlTerminate = &mdlTerminate;
        m.mdlRTW = &mdlRTW;
        return m;
    }
};

// The S-function entry of a module: checks the host's name against the compiled-in one, registers
// the block's methods and runs mdlInitializeSizes.
template <class B>
void enter(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, const mxArray* prhs[]) {
    SimStruct* S = nrhs == 1 && prhs ? mxGetSimStruct(prhs[0]) : nullptr;
    if (!S)
        mexErrMsgIdAndTxt("Simulink:SFunctions:InvalidEntryArguments",
                          "%s: entered without the SimStruct of a block", thisModule.name);
    const char* hostName = ssGetSFunctionName(S);
    if (std::strcmp(hostName, thisModule.name) != 0)
        mexErrMsgIdAndTxt("Simulink:SFunctions:SimStructSFunctionNameMismatch",
                          "the module is built as S-function '%s' but the host asked for '%s'",
                          thisModule.name, hostName);
    static constexpr ssMethodTable methods = Module<B>::methods();
    ssRegisterMethods(S, &methods);
    Module<B>::mdlInitializeSizes(S);
}

// The interface version a module reports to its host.
inline void requiredApiVersion(unsigned int* release, unsigned int* api) {
    if (release) *release = 131467u;
    if (api) *api = 0x07000000u;
}

}  // namespace zorva

// Binds the block definition BLOCK to the host as the S-function NAME (an identifier), which must
// be the name its facts state. ZORVA_MODULE for a block built against the current interface,
// ZORVA_MODULE_WITHOUT_API_VERSION for one built against the older interface (facts.olderInterface).
#define ZORVA_MODULE_ENTRY(NAME, BLOCK)                                                         \
    static_assert(BLOCK::facts.sfunction == #NAME, "the module is named unlike its block");     \
    namespace zorva {                                                                           \
    const ModuleInfo thisModule{#NAME, BLOCK::table.view()};                                    \
    }                                                                                           \
    MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {   \
        zorva::enter<BLOCK>(nlhs, plhs, nrhs, prhs);                                            \
    }

#define ZORVA_MODULE_WITHOUT_API_VERSION(NAME, BLOCK)                                          \
    static_assert(BLOCK::facts.olderInterface, "the block is built against the current interface"); \
    ZORVA_MODULE_ENTRY(NAME, BLOCK)

#define ZORVA_MODULE(NAME, BLOCK)                                                               \
    static_assert(!BLOCK::facts.olderInterface, "the block is built against the older interface"); \
    ZORVA_MODULE_ENTRY(NAME, BLOCK)                                                             \
    MEX_EXPORT void mexfilerequiredapiversion(unsigned int* built_by_rel,                       \
                                              unsigned int* target_api_ver) {                   \
        zorva::requiredApiVersion(built_by_rel, target_api_ver);                                \
    }
