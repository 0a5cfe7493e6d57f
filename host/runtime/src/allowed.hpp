// In which methods each host call may be made: the one list the strict host checks calls against
// (a call outside its methods is a module fault and otherwise ignored). Calls not listed (reading
// what was declared, user data, the error status, host arrays and the console) may be made in any
// method. The host API headers' "In:" lines state the same; a test holds the two to each other.
#pragma once

#include <zhost/call.hpp>

#include <string_view>

namespace zorva::host::allowed {

using M = Method;

// Taking the SimStruct and registering the methods: the module entry only.
inline constexpr MethodSet entry = methods(M::MexFunction);
// Declarations of what the block is: parameter count, port counts, states, options, data types,
// generic-service requests.
inline constexpr MethodSet sizes = methods(M::InitializeSizes);
// Work-vector counts: also when the port widths are known.
inline constexpr MethodSet workCounts = methods(M::InitializeSizes, M::SetWorkWidths);
// Port properties: while the ports are declared and while their widths, types and frames are
// settled.
inline constexpr MethodSet ports = methods(M::InitializeSizes, M::SetInputPortFrameData, M::SetInputPortDataType,
                                           M::SetOutputPortDataType, M::SetDefaultPortDataTypes,
                                           M::SetInputPortDimensionInfo, M::SetOutputPortDimensionInfo,
                                           M::SetDefaultPortDimensionInfo);
// Sample times and the function-call elements they drive.
inline constexpr MethodSet sampleTimes = methods(M::InitializeSampleTimes);
inline constexpr MethodSet sampleTimeRules = methods(M::InitializeSizes, M::InitializeSampleTimes);
// Running the function-call subsystems: while the model steps.
inline constexpr MethodSet step = methods(M::Outputs, M::Update);
// The settings record.
inline constexpr MethodSet rtw = methods(M::RTW);

// A host call and the methods it may be made in.
struct Rule {
    std::string_view call;
    MethodSet in;
};

inline constexpr Rule rules[] = {
    {"mxGetSimStruct", entry},
    {"ssRegisterMethods", entry},
    {"ssRegisterModuleMethods", entry},
    // Dialog parameters
    {"ssSetNumSFcnParams", sizes},
    {"ssSetSFcnParamTunable", sizes},
    // Ports
    {"ssSetNumInputPorts", sizes},
    {"ssSetNumOutputPorts", sizes},
    {"ssSetInputPortWidth", ports},
    {"ssSetOutputPortWidth", ports},
    {"ssSetInputPortVectorDimension", ports},
    {"ssSetOutputPortVectorDimension", ports},
    {"ssSetInputPortDimensionInfo", ports},
    {"ssSetOutputPortDimensionInfo", ports},
    {"ssSetInputPortDataType", ports},
    {"ssSetOutputPortDataType", ports},
    {"ssSetInputPortDirectFeedThrough", ports},
    {"ssSetInputPortFrameData", ports},
    {"ssSetInputPortOverWritable", ports},
    {"ssSetInputPortOptimOpts", ports},
    {"ssSetOutputPortSampleTime", ports},
    {"ssSetOutputPortOffsetTime", ports},
    // Counts, options and sample times
    {"ssSetNumContStates", sizes},
    {"ssSetNumDiscStates", sizes},
    {"ssSetNumSampleTimes", sizes},
    {"ssSetNumModes", sizes},
    {"ssSetNumNonsampledZCs", sizes},
    {"ssSetNumRWork", workCounts},
    {"ssSetNumIWork", workCounts},
    {"ssSetNumPWork", workCounts},
    {"ssSetOptions", sizes},
    {"ssSetSimStateCompliance", sizes},
    {"ssSetSampleTime", sampleTimes},
    {"ssSetOffsetTime", sampleTimes},
    {"ssSetModelReferenceSampleTimeDefaultInheritance", sampleTimeRules},
    // Function-call outputs
    {"ssSetCallSystemOutput", sampleTimes},
    {"ssSetExplicitFCSSCtrl", sampleTimeRules},
    {"ssEnableSystemWithTid", step},
    {"ssCallSystemWithTid", step},
    // Services
    {"ssCallGenericFcn", sizes},
    {"ssRegisterDataType", sizes},
    {"ssSetDataTypeSize", sizes},
    {"ssSetDataTypeZero", sizes},
    // The settings record
    {"ssWriteRTWParamSettings", rtw},
};

// Reached only while a call's methods are looked up at compile time: a call that checks where it
// is made must be listed above.
inline void aHostCallThatChecksWhereItIsMadeIsNotListedInAllowedHpp() {}

// The methods call may be made in, found at compile time.
consteval MethodSet of(std::string_view call) {
    for (const Rule& r : rules)
        if (r.call == call) return r.in;
    aHostCallThatChecksWhereItIsMadeIsNotListedInAllowedHpp();
    return 0;
}

// A host call as it names itself (its __func__), with the methods it may be made in; made at
// compile time, so a call that is not listed does not build.
struct Call {
    consteval Call(const char* callName) : name(callName), in(of(callName)) {}
    const char* name;
    MethodSet in;
};

}  // namespace zorva::host::allowed

namespace zorva::host {

// Whether S is running a method call may be made in (the fault otherwise, as allowedIn).
inline bool allowedIn(SimStruct* S, allowed::Call call) { return allowedIn(S, call.in, call.name); }

}  // namespace zorva::host
