// A Level-2 S-function in the documented form, using each operation the blockset uses, as its
// reference page writes it. Built as it stands it must compile, link and export what a MEX file
// exports. Built with one PROBE_FAULT_<row> defined, it carries that row's fault, which the
// conformance tree must refuse at build time (the table is in tests/conformance/probe-test.sh).
#ifndef PROBE_FAULT_no_name
#define S_FUNCTION_NAME probe
#endif
// Exercises the S-function interface at build time: the calls have to match the signatures in
// simstruc.h, matrix.h and mex.h, and the trailer included at the end takes the address of the
// methods to check their forms. An optional method is checked by the MEX trailer when its MDL_
// switch is defined. Each PROBE_FAULT_ branch swaps in or leaves out one piece of code that breaks
// such a rule. What the calls return is of no interest here, since the tree's module stops at its
// entry.
#define S_FUNCTION_LEVEL 2
#include "simstruc.h"
#ifndef PROBE_FAULT_no_mex_header
#include "mex.h"
#endif

// A writable array, because ssRegisterDataType takes a char* and a string literal is const in C++.
static char typeName[] = "PROBE_TYPE";
// Serves twice: its size, 4 bytes, is the size given for the registered type, and its
// zero-initialised contents are that type's zero value.
static unsigned char typeZero[4];
// Static storage keeps the message valid after the method that reports it has returned.
static const char* const kRefused = "probe: refused";

static void mdlInitializeSizes(SimStruct* S) {
    ssSetNumSFcnParams(S, 1);
    // A wrong parameter count ends the method before any port is declared.
    if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
    ssSetSFcnParamTunable(S, 0, SS_PRM_NOT_TUNABLE);
    if (!ssSetNumInputPorts(S, 1)) return;
    ssSetInputPortWidth(S, 0, DYNAMICALLY_SIZED);
    ssSetInputPortVectorDimension(S, 0, DYNAMICALLY_SIZED);
    ssSetInputPortDataType(S, 0, DYNAMICALLY_TYPED);
    ssSetInputPortDirectFeedThrough(S, 0, 1);
    ssSetInputPortOverWritable(S, 0, 0);
    ssSetInputPortOptimOpts(S, 0, SS_NOT_REUSABLE_AND_GLOBAL);
    if (!ssSetNumOutputPorts(S, 2)) return;
    ssSetOutputPortWidth(S, 0, 1);
    // Output 0 is the function-call port, one element wide; output 1 carries four uint16 values.
    ssSetOutputPortDataType(S, 0, SS_FCN_CALL);
    ssSetOutputPortVectorDimension(S, 1, 4);
    ssSetOutputPortDataType(S, 1, SS_UINT16);
    ssSetOutputPortSampleTime(S, 1, INHERITED_SAMPLE_TIME);
    ssSetOutputPortOffsetTime(S, 1, 0.0);

#if defined(PROBE_FAULT_literal_type_name)
    DTypeId id = ssRegisterDataType(S, "PROBE_TYPE");  // documented: char *name
#else
    DTypeId id = ssRegisterDataType(S, typeName);
#endif
    if (id == INVALID_DTYPE_ID) return;
    if (!ssSetDataTypeSize(S, id, static_cast<int_T>(sizeof typeZero))) return;
#if defined(PROBE_FAULT_const_zero)
    // C++ does not convert const void* to void* implicitly, so the call below cannot match the
    // setter.
    const void* zero = typeZero;  // documented: void *zero
    ssSetDataTypeZero(S, id, zero);
#else
    ssSetDataTypeZero(S, id, typeZero);
#endif

#if defined(PROBE_FAULT_project_only_name)
    // simstruc.h declares no such operation, so the name cannot be resolved.
    ssHostOffers(S, 0);
#elif defined(PROBE_FAULT_project_only_type)
    // The header spells this type SS_SimMode; the other spelling is undeclared.
    ssSimMode mode = ssGetSimMode(S);
    (void)mode;
#elif defined(PROBE_FAULT_later_release)
    (void)ssGetSFunctionName(S);
#elif defined(PROBE_FAULT_generic_service)
    ssCallGenericFcn(S, 122, 1, NULL);
#else
    SS_SimMode mode = ssGetSimMode(S);
    // Case labels need constant expressions, so this also checks that the mode names are usable as
    // constants.
    switch (mode) {
        case SS_SIMMODE_SIZES_CALL_ONLY:
        case SS_SIMMODE_RTWGEN:
            break;
        default:
            if (ssRTWGenIsModelReferenceSimTarget(S)) return;
    }
#endif

    ssSetNumContStates(S, 0);
    ssSetNumDiscStates(S, 0);
    ssSetNumSampleTimes(S, 1);
    ssSetNumRWork(S, 0);
    ssSetNumIWork(S, 0);
    ssSetNumPWork(S, 0);
    ssSetNumModes(S, 0);
    ssSetNumNonsampledZCs(S, 0);
    ssSetSimStateCompliance(S, USE_DEFAULT_SIM_STATE);
    ssSetOptions(S, 0x20280000u);
    ssSetUserData(S, nullptr);
}

#if defined(PROBE_FAULT_undocumented_value)
// The header gives SS_FCN_CALL the value -0x5CC1, so a check against an assumed number fails.
static_assert(SS_FCN_CALL == 9, "the function-call type id is not documented");
#endif

// Index 0 is the only valid one, as mdlInitializeSizes asks for one sample time.
static void mdlInitializeSampleTimes(SimStruct* S) {
    ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
    ssSetOffsetTime(S, 0, FIXED_IN_MINOR_STEP_OFFSET);
    ssSetExplicitFCSSCtrl(S, 1);
    ssSetCallSystemOutput(S, 0);
    ssSetModelReferenceSampleTimeDefaultInheritance(S);
}

#define MDL_SET_INPUT_PORT_FRAME_DATA
static void mdlSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData) {
    ssSetInputPortFrameData(S, port, frameData);
}

#define MDL_SET_INPUT_PORT_DATA_TYPE
// Boolean input is refused through the error status and the port type stays unset; other ids are
// taken as proposed.
static void mdlSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
    if (id == SS_BOOLEAN) {
        ssSetErrorStatus(S, kRefused);
        return;
    }
    ssSetInputPortDataType(S, port, id);
}

#define MDL_SET_DEFAULT_PORT_DATA_TYPES
static void mdlSetDefaultPortDataTypes(SimStruct* S) {
    // Fills in uint16 only where the type is still open, so a type already settled is kept.
    if (ssGetInputPortDataType(S, 0) == DYNAMICALLY_TYPED) ssSetInputPortDataType(S, 0, SS_UINT16);
    (void)ssGetOutputPortDataType(S, 1);
}

#define MDL_SET_INPUT_PORT_DIMENSION_INFO
static void mdlSetInputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
#if defined(PROBE_FAULT_const_dims)
    ssSetInputPortDimensionInfo(S, port, dimsInfo);  // documented: DimsInfo_T *dimsInfo
#else
    // The method receives a const structure but the input setter takes a plain pointer, hence the
    // local copy. The copy is shallow: its dims still points to the caller's array. The output
    // setter below takes const and needs no copy.
    DimsInfo_T copy = *dimsInfo;
    ssSetInputPortDimensionInfo(S, port, &copy);
#endif
}

#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
static void mdlSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
    ssSetOutputPortDimensionInfo(S, port, dimsInfo);
}

#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
static void mdlSetDefaultPortDimensionInfo(SimStruct* S) {
    if (ssGetInputPortWidth(S, 0) == DYNAMICALLY_SIZED) ssSetInputPortVectorDimension(S, 0, 1);
    if (ssGetOutputPortWidth(S, 1) == DYNAMICALLY_SIZED) ssSetOutputPortVectorDimension(S, 1, 1);
}

#define MDL_SET_WORK_WIDTHS
static void mdlSetWorkWidths(SimStruct* S) { (void)ssGetNumInputPorts(S); }

#if defined(PROBE_FAULT_wrong_method_form)
// Without the tid argument the function does not fit the pointer type the trailer assigns it to.
static void mdlOutputs(SimStruct* S)  // documented: (SimStruct *S, int_T tid)
{
    (void)S;
}
#else
static void mdlOutputs(SimStruct* S, int_T tid) {
    if (ssGetT(S) == 0.0 && !ssEnableSystemWithTid(S, 0, tid)) return;
    if (ssGetErrorStatus(S) != nullptr) return;
    ssCallSystemWithTid(S, 0, tid);
}
#endif

#if !defined(PROBE_FAULT_method_without_switch)
#define MDL_UPDATE
#endif
#if !defined(PROBE_FAULT_switch_without_method)
// Method and switch belong together: with MDL_UPDATE defined but no method, the trailer names an
// undeclared mdlUpdate; without the switch, the trailer does not refer to this static function.
static void mdlUpdate(SimStruct* S, int_T tid) {
    UNUSED_ARG(tid);
    (void)ssGetNumOutputPorts(S);
}
#endif

static void mdlTerminate(SimStruct* S) { ssSetUserData(S, nullptr); }

#define MDL_RTW
static void mdlRTW(SimStruct* S) {
    char text[8];
    const mxArray* parameter = ssGetSFcnParam(S, 0);
    // The >= keeps room for the terminating null: 7 characters fit the 8-byte buffer, 8 are
    // refused. The text array only supplies that size.
    if (!mxIsChar(parameter) || mxGetN(parameter) >= sizeof text) return;
    char* copy = static_cast<char*>(mxMalloc(sizeof text));
    if (copy == nullptr || mxGetString(parameter, copy, static_cast<mwSize>(sizeof text)) != 0) {
        mxFree(copy);
        return;
    }
    mexPrintf("%s\n", copy);
    // The copy has to live until this call is done, so it is freed afterwards; the failure branch
    // above frees it on its own path.
    ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "Probe", copy);
    mxFree(copy);
    (void)text;
}

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
