// In which methods each host call may be made: the sets the strict host checks calls against
// (a call outside its set is a module fault and otherwise ignored). Calls not named here (reading
// what was declared, user data, the error status, host arrays and the console) may be made in any
// method. The host API headers state the same set beside each call.
#pragma once

#include <zhost/call.hpp>

namespace zorva::host::allowed {

using M = Method;

// ssRegisterMethods: the module entry only.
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

}  // namespace zorva::host::allowed
