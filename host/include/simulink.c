/* The S-function trailer of the host stand-in: included at the end of a module source built as a
 * MEX module (MATLAB_MEX_FILE), after its static mdl* methods. It makes the module's entry,
 * mexFunction, from the module's S-function name, its level and its MDL_* switches:
 *
 *  - it refuses, at build time, a module that is not a level-2 source for this host: no
 *    S_FUNCTION_NAME or S_FUNCTION_LEVEL 2 before simstruc.h, simstruc.h of another host, an MDL_*
 *    switch without its method, a method without its switch, a required method missing;
 *  - at run time the entry checks the host's S-function name against the compiled-in one (the
 *    binding check, with the host error Simulink:SFunctions:SimStructSFunctionNameMismatch),
 *    registers the methods in the SimStruct, and runs mdlInitializeSizes. From then on the host
 *    calls the registered methods itself. */

#ifndef S_FUNCTION_NAME
#error "simulink.c: the module defines no S_FUNCTION_NAME (define it, and S_FUNCTION_LEVEL 2, before simstruc.h)"
#endif
#if !defined(S_FUNCTION_LEVEL) || S_FUNCTION_LEVEL != 2
#error "simulink.c: the module is not a level-2 S-function (define S_FUNCTION_LEVEL 2 before simstruc.h)"
#endif
#ifndef SIMHOST_STANDIN
#error "simulink.c: this is the host stand-in's trailer, but the module was compiled against another host's simstruc.h"
#endif

#include "simstruc_standin.h"

#include <string.h>

#define SIMHOST_QUOTE_(x) #x
#define SIMHOST_QUOTE(x) SIMHOST_QUOTE_(x)
#define SIMHOST_NAME SIMHOST_QUOTE(S_FUNCTION_NAME)

#ifdef __cplusplus
#define SIMHOST_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define SIMHOST_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#ifndef SIMHOST_NAME_BEFORE_HEADER
#define SIMHOST_NAME_BEFORE_HEADER 0
#endif
SIMHOST_STATIC_ASSERT(SIMHOST_NAME_BEFORE_HEADER == 1,
                      SIMHOST_NAME ": S_FUNCTION_NAME is defined after simstruc.h (define it before any host header)");
#ifndef SIMHOST_LEVEL_BEFORE_HEADER
#define SIMHOST_LEVEL_BEFORE_HEADER 0
#endif
SIMHOST_STATIC_ASSERT(SIMHOST_LEVEL_BEFORE_HEADER == 1,
                      SIMHOST_NAME ": S_FUNCTION_LEVEL is defined after simstruc.h (define it before any host header)");

#ifdef __cplusplus
/* Each method the switches name must be defined with its form, and each optional method defined
 * must have its switch: a method without its switch would never be registered, a switch without
 * its method would register nothing. A method is looked up by a call with its arguments: the
 * module's own (a function, not a template) wins over these stand-ins for a missing one. */
namespace simhost_trailer {
struct Missing {};
template <class A, class B>
struct Same {
    static constexpr bool value = false;
};
template <class A>
struct Same<A, A> {
    static constexpr bool value = true;
};
}  // namespace simhost_trailer

template <class = void>
simhost_trailer::Missing mdlInitializeSizes(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlInitializeSampleTimes(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlSetInputPortFrameData(SimStruct*, int_T, Frame_T);
template <class = void>
simhost_trailer::Missing mdlSetInputPortDataType(SimStruct*, int_T, DTypeId);
template <class = void>
simhost_trailer::Missing mdlSetOutputPortDataType(SimStruct*, int_T, DTypeId);
template <class = void>
simhost_trailer::Missing mdlSetDefaultPortDataTypes(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlSetInputPortDimensionInfo(SimStruct*, int_T, const DimsInfo_T*);
template <class = void>
simhost_trailer::Missing mdlSetOutputPortDimensionInfo(SimStruct*, int_T, const DimsInfo_T*);
template <class = void>
simhost_trailer::Missing mdlSetDefaultPortDimensionInfo(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlSetWorkWidths(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlProcessParameters(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlOutputs(SimStruct*, int_T);
template <class = void>
simhost_trailer::Missing mdlUpdate(SimStruct*, int_T);
template <class = void>
simhost_trailer::Missing mdlTerminate(SimStruct*);
template <class = void>
simhost_trailer::Missing mdlRTW(SimStruct*);

#define SIMHOST_DEFINED(call) (!simhost_trailer::Same<decltype(call), simhost_trailer::Missing>::value)
#define SIMHOST_REQUIRED(method, call) \
    static_assert(SIMHOST_DEFINED(call), SIMHOST_NAME ": " #method " is not defined (every S-function has it)");
#define SIMHOST_WITH_SWITCH(sw, method, call) \
    static_assert(SIMHOST_DEFINED(call), SIMHOST_NAME ": " #sw " is defined, but " #method " is not");
#define SIMHOST_WITHOUT_SWITCH(sw, method, call) \
    static_assert(!SIMHOST_DEFINED(call), SIMHOST_NAME ": " #method " is defined, but " #sw " is not");

SIMHOST_REQUIRED(mdlInitializeSizes, mdlInitializeSizes((SimStruct*)0))
SIMHOST_REQUIRED(mdlInitializeSampleTimes, mdlInitializeSampleTimes((SimStruct*)0))
SIMHOST_REQUIRED(mdlOutputs, mdlOutputs((SimStruct*)0, 0))
SIMHOST_REQUIRED(mdlTerminate, mdlTerminate((SimStruct*)0))

#ifdef MDL_SET_INPUT_PORT_FRAME_DATA
SIMHOST_WITH_SWITCH(MDL_SET_INPUT_PORT_FRAME_DATA, mdlSetInputPortFrameData,
                    mdlSetInputPortFrameData((SimStruct*)0, 0, FRAME_NO))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_INPUT_PORT_FRAME_DATA, mdlSetInputPortFrameData,
                       mdlSetInputPortFrameData((SimStruct*)0, 0, FRAME_NO))
#endif
#ifdef MDL_SET_INPUT_PORT_DATA_TYPE
SIMHOST_WITH_SWITCH(MDL_SET_INPUT_PORT_DATA_TYPE, mdlSetInputPortDataType,
                    mdlSetInputPortDataType((SimStruct*)0, 0, DTypeId{}))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_INPUT_PORT_DATA_TYPE, mdlSetInputPortDataType,
                       mdlSetInputPortDataType((SimStruct*)0, 0, DTypeId{}))
#endif
#ifdef MDL_SET_OUTPUT_PORT_DATA_TYPE
SIMHOST_WITH_SWITCH(MDL_SET_OUTPUT_PORT_DATA_TYPE, mdlSetOutputPortDataType,
                    mdlSetOutputPortDataType((SimStruct*)0, 0, DTypeId{}))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_OUTPUT_PORT_DATA_TYPE, mdlSetOutputPortDataType,
                       mdlSetOutputPortDataType((SimStruct*)0, 0, DTypeId{}))
#endif
#ifdef MDL_SET_DEFAULT_PORT_DATA_TYPES
SIMHOST_WITH_SWITCH(MDL_SET_DEFAULT_PORT_DATA_TYPES, mdlSetDefaultPortDataTypes,
                    mdlSetDefaultPortDataTypes((SimStruct*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_DEFAULT_PORT_DATA_TYPES, mdlSetDefaultPortDataTypes,
                       mdlSetDefaultPortDataTypes((SimStruct*)0))
#endif
#ifdef MDL_SET_INPUT_PORT_DIMENSION_INFO
SIMHOST_WITH_SWITCH(MDL_SET_INPUT_PORT_DIMENSION_INFO, mdlSetInputPortDimensionInfo,
                    mdlSetInputPortDimensionInfo((SimStruct*)0, 0, (const DimsInfo_T*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_INPUT_PORT_DIMENSION_INFO, mdlSetInputPortDimensionInfo,
                       mdlSetInputPortDimensionInfo((SimStruct*)0, 0, (const DimsInfo_T*)0))
#endif
#ifdef MDL_SET_OUTPUT_PORT_DIMENSION_INFO
SIMHOST_WITH_SWITCH(MDL_SET_OUTPUT_PORT_DIMENSION_INFO, mdlSetOutputPortDimensionInfo,
                    mdlSetOutputPortDimensionInfo((SimStruct*)0, 0, (const DimsInfo_T*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_OUTPUT_PORT_DIMENSION_INFO, mdlSetOutputPortDimensionInfo,
                       mdlSetOutputPortDimensionInfo((SimStruct*)0, 0, (const DimsInfo_T*)0))
#endif
#ifdef MDL_SET_DEFAULT_PORT_DIMENSION_INFO
SIMHOST_WITH_SWITCH(MDL_SET_DEFAULT_PORT_DIMENSION_INFO, mdlSetDefaultPortDimensionInfo,
                    mdlSetDefaultPortDimensionInfo((SimStruct*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_DEFAULT_PORT_DIMENSION_INFO, mdlSetDefaultPortDimensionInfo,
                       mdlSetDefaultPortDimensionInfo((SimStruct*)0))
#endif
#ifdef MDL_SET_WORK_WIDTHS
SIMHOST_WITH_SWITCH(MDL_SET_WORK_WIDTHS, mdlSetWorkWidths, mdlSetWorkWidths((SimStruct*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_SET_WORK_WIDTHS, mdlSetWorkWidths, mdlSetWorkWidths((SimStruct*)0))
#endif
#ifdef MDL_PROCESS_PARAMETERS
SIMHOST_WITH_SWITCH(MDL_PROCESS_PARAMETERS, mdlProcessParameters, mdlProcessParameters((SimStruct*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_PROCESS_PARAMETERS, mdlProcessParameters, mdlProcessParameters((SimStruct*)0))
#endif
#ifdef MDL_UPDATE
SIMHOST_WITH_SWITCH(MDL_UPDATE, mdlUpdate, mdlUpdate((SimStruct*)0, 0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_UPDATE, mdlUpdate, mdlUpdate((SimStruct*)0, 0))
#endif
#ifdef MDL_RTW
SIMHOST_WITH_SWITCH(MDL_RTW, mdlRTW, mdlRTW((SimStruct*)0))
#else
SIMHOST_WITHOUT_SWITCH(MDL_RTW, mdlRTW, mdlRTW((SimStruct*)0))
#endif
#endif /* __cplusplus */

/* The table the entry registers: each optional method where its switch is defined. */
#ifdef MDL_SET_INPUT_PORT_FRAME_DATA
#define SIMHOST_M_FRAME mdlSetInputPortFrameData
#else
#define SIMHOST_M_FRAME 0
#endif
#ifdef MDL_SET_INPUT_PORT_DATA_TYPE
#define SIMHOST_M_INPUT_TYPE mdlSetInputPortDataType
#else
#define SIMHOST_M_INPUT_TYPE 0
#endif
#ifdef MDL_SET_OUTPUT_PORT_DATA_TYPE
#define SIMHOST_M_OUTPUT_TYPE mdlSetOutputPortDataType
#else
#define SIMHOST_M_OUTPUT_TYPE 0
#endif
#ifdef MDL_SET_DEFAULT_PORT_DATA_TYPES
#define SIMHOST_M_DEFAULT_TYPES mdlSetDefaultPortDataTypes
#else
#define SIMHOST_M_DEFAULT_TYPES 0
#endif
#ifdef MDL_SET_INPUT_PORT_DIMENSION_INFO
#define SIMHOST_M_INPUT_DIMS mdlSetInputPortDimensionInfo
#else
#define SIMHOST_M_INPUT_DIMS 0
#endif
#ifdef MDL_SET_OUTPUT_PORT_DIMENSION_INFO
#define SIMHOST_M_OUTPUT_DIMS mdlSetOutputPortDimensionInfo
#else
#define SIMHOST_M_OUTPUT_DIMS 0
#endif
#ifdef MDL_SET_DEFAULT_PORT_DIMENSION_INFO
#define SIMHOST_M_DEFAULT_DIMS mdlSetDefaultPortDimensionInfo
#else
#define SIMHOST_M_DEFAULT_DIMS 0
#endif
#ifdef MDL_SET_WORK_WIDTHS
#define SIMHOST_M_WORK_WIDTHS mdlSetWorkWidths
#else
#define SIMHOST_M_WORK_WIDTHS 0
#endif
#ifdef MDL_PROCESS_PARAMETERS
#define SIMHOST_M_PROCESS_PARAMETERS mdlProcessParameters
#else
#define SIMHOST_M_PROCESS_PARAMETERS 0
#endif
#ifdef MDL_UPDATE
#define SIMHOST_M_UPDATE mdlUpdate
#else
#define SIMHOST_M_UPDATE 0
#endif
#ifdef MDL_RTW
#define SIMHOST_M_RTW mdlRTW
#else
#define SIMHOST_M_RTW 0
#endif

static const ssMethodTable simhostMethods = {
    mdlInitializeSizes,
    mdlInitializeSampleTimes,
    SIMHOST_M_FRAME,
    SIMHOST_M_INPUT_TYPE,
    SIMHOST_M_OUTPUT_TYPE,
    SIMHOST_M_DEFAULT_TYPES,
    SIMHOST_M_INPUT_DIMS,
    SIMHOST_M_OUTPUT_DIMS,
    SIMHOST_M_DEFAULT_DIMS,
    SIMHOST_M_WORK_WIDTHS,
    SIMHOST_M_PROCESS_PARAMETERS,
    mdlOutputs,
    SIMHOST_M_UPDATE,
    mdlTerminate,
    SIMHOST_M_RTW,
};

/* The compiled-in S-function name, terminator included in the comparison. */
static const char simhostSFunctionName[] = SIMHOST_NAME;

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    SimStruct* S = nrhs == 1 && prhs ? mxGetSimStruct(prhs[0]) : 0;
    const char_T* hostName;
    (void)nlhs;
    (void)plhs;
    if (!S)
        mexErrMsgIdAndTxt("Simulink:SFunctions:InvalidEntryArguments", "%s: entered without the SimStruct of a block",
                          simhostSFunctionName);
    hostName = ssGetSFunctionName(S);
    if (strcmp(hostName, simhostSFunctionName) != 0)
        mexErrMsgIdAndTxt("Simulink:SFunctions:SimStructSFunctionNameMismatch",
                          "the module is built as S-function '%s' but the host asked for '%s'", simhostSFunctionName,
                          hostName);
    ssRegisterModuleMethods(S, &simhostMethods); /* constant while the module is loaded */
    mdlInitializeSizes(S);
}
