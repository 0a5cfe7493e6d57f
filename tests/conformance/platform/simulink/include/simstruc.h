/* Conformance tree: the S-function interface on the SimStruct, as far as the blockset uses it.
 *
 * Written from the public reference pages alone, one declaration per page, each with the page's
 * syntax line (return type, parameter types, constness). Nothing here comes from a platform header.
 * The platform provides most of these operations as macros over its SimStruct; here they are
 * functions (the form the pages say they take in a debug build), so that a call with another
 * signature fails to compile. They are never run: the trailer of this tree (simulink.c) stops any
 * module built against it at its entry.
 *
 * Values: where a page gives a value (built-in data type ids 0 to 8, DYNAMICALLY_TYPED and
 * DYNAMICALLY_SIZED -1) it is the page's. Where no page gives one, the name is declared with a
 * placeholder: a constant, so that code may name it wherever a constant of its kind may stand
 * (a table, a case label), but of a value chosen far from any the platform could plausibly use,
 * so that code assuming a number instead of the name (a literal in its place, a check of its value)
 * is wrong here, and a compile-time check of it fails. Enumerated types the pages name (SS_SimMode,
 * Frame_T) have their documented enumerators with such values.
 * The SimStruct is opaque: no page gives its layout. */
#ifndef CONFORMANCE_SIMSTRUC_H
#define CONFORMANCE_SIMSTRUC_H

#include <stddef.h>

#include "tmwtypes.h"
#include "matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SimStruct_tag SimStruct;

/* "UNUSED_ARG(tid)": marks a method argument the body does not use. */
#define UNUSED_ARG(arg) ((void)(arg))

/* ---- Data type ids ---------------------------------------------------------------------------- */

/* "Integer Data Type ID (DTypeId)". */
typedef int_T DTypeId;

/* The built-in ids, as the pages' table gives them. */
#define SS_DOUBLE 0
#define SS_SINGLE 1
#define SS_INT8 2
#define SS_UINT8 3
#define SS_INT16 4
#define SS_UINT16 5
#define SS_INT32 6
#define SS_UINT32 7
#define SS_BOOLEAN 8
/* "Returns -1 if id is DYNAMICALLY_TYPED". */
#define DYNAMICALLY_TYPED (-1)
/* The function-call type and the failure id: named on the pages, values not given. */
enum { SS_FCN_CALL = -0x5CC1, INVALID_DTYPE_ID = -0x5CC2 };

/* ---- Widths and dimensions -------------------------------------------------------------------- */

/* "DYNAMICALLY_SIZED (-1)". */
#define DYNAMICALLY_SIZED (-1)

/* The page shows width, numDims and dims, then "[snip]": the structure has more that no page
 * names, stood for here by one member no code may touch. Declare instances with
 * DECL_AND_INIT_DIMSINFO. */
typedef struct DimsInfo_tag {
    int width;
    int numDims;
    int* dims;
    const void* conformance_undocumented_rest;
} DimsInfo_T;

/* "Use the macro, DECL_AND_INIT_DIMSINFO, to declare and initialize an instance." The values it
 * starts from are not given. */
#define DECL_AND_INIT_DIMSINFO(name) DimsInfo_T name = {DYNAMICALLY_SIZED, DYNAMICALLY_SIZED, NULL, NULL}

/* "specify DYNAMIC_DIMENSION as the dimsInfo for port". */
static inline const DimsInfo_T* conformance_dynamic_dimension(void) {
    static const DimsInfo_T dynamic = {DYNAMICALLY_SIZED, DYNAMICALLY_SIZED, NULL, NULL};
    return &dynamic;
}
#define DYNAMIC_DIMENSION (conformance_dynamic_dimension())

/* ---- Enumerated types the pages name ---------------------------------------------------------- */

/* ssGetSimMode: "An enumerated value of type SS_SimMode". The values are not given. */
typedef enum {
    SS_SIMMODE_NORMAL = 0x51D0,
    SS_SIMMODE_SIZES_CALL_ONLY = 0x51D3,
    SS_SIMMODE_RTWGEN = 0x51D5,
    SS_SIMMODE_EXTERNAL = 0x51D9
} SS_SimMode;

/* ssGetInputPortFrameData: "A value of type Frame_T". The values are not given. */
typedef enum { FRAME_INHERITED = 0xF7A1, FRAME_NO = 0xF7A4, FRAME_YES = 0xF7A6 } Frame_T;

/* ---- Constants named on the pages without a value --------------------------------------------- */

/* Sample times ("macros defined in sl_sample_time_defs.h"). */
#define INHERITED_SAMPLE_TIME ((time_T)-7.25)
#define CONTINUOUS_SAMPLE_TIME ((time_T)-7.5)
#define FIXED_IN_MINOR_STEP_OFFSET ((time_T)7.75)
enum { PORT_BASED_SAMPLE_TIMES = -0x5A11 };

/* Parameter tunability (ssSetSFcnParamTunable: "SS_PRM_TUNABLE (true / tunable), SS_PRM_NOT_TUNABLE
 * (false / not tunable), SS_PRM_SIM_ONLY_TUNABLE"). */
enum { SS_PRM_TUNABLE = 0x7A01, SS_PRM_NOT_TUNABLE = 0x7A02, SS_PRM_SIM_ONLY_TUNABLE = 0x7A03 };

/* Port memory reuse (ssSetInputPortOptimOpts). */
enum {
    SS_NOT_REUSABLE_AND_GLOBAL = 0x0E01,
    SS_REUSABLE_AND_LOCAL = 0x0E02,
    SS_REUSABLE_AND_GLOBAL = 0x0E03,
    SS_NOT_REUSABLE_AND_LOCAL = 0x0E04
};

/* Simulation-state compliance (ssSetSimStateCompliance). */
enum { USE_DEFAULT_SIM_STATE = 0x55E1, HAS_NO_SIM_STATE = 0x55E2 };

/* Options (ssSetOptions: "The options must be joined using the OR operator"). */
enum {
    SS_OPTION_EXCEPTION_FREE_CODE = 0x0F000001,
    SS_OPTION_DISCRETE_VALUED_OUTPUT = 0x0F000002,
    SS_OPTION_CALL_TERMINATE_ON_EXIT = 0x0F000004,
    SS_OPTION_ALLOW_PARTIAL_DIMENSIONS_CALL = 0x0F000008,
    SS_OPTION_DISALLOW_CONSTANT_SAMPLE_TIME = 0x0F000010,
    SS_OPTION_WORKS_WITH_CODE_REUSE = 0x0F000020,
    SS_OPTION_USE_TLC_WITH_ACCELERATOR = 0x0F000040
};

/* Settings-record entry kinds (ssWriteRTWParamSettings: "paramType", an int_T). */
enum {
    SSWRITE_VALUE_STR = 0x3E01,
    SSWRITE_VALUE_QSTR = 0x3E02,
    SSWRITE_VALUE_VECT_STR = 0x3E03,
    SSWRITE_VALUE_NUM = 0x3E04,
    SSWRITE_VALUE_VECT = 0x3E05
};

/* ---- The operations --------------------------------------------------------------------------- */

/* Each body only consumes its arguments: a module built against this tree never runs. */
#define CONFORMANCE_USE2(a, b) ((void)(a), (void)(b))
#define CONFORMANCE_USE3(a, b, c) ((void)(a), (void)(b), (void)(c))

/* Dialog parameters. */
static inline int_T ssSetNumSFcnParams(SimStruct* S, int_T nSFcnParams) {
    CONFORMANCE_USE2(S, nSFcnParams);
    return 0;
}
static inline int_T ssGetNumSFcnParams(SimStruct* S) {
    (void)S;
    return 0;
}
static inline int_T ssGetSFcnParamsCount(SimStruct* S) {
    (void)S;
    return 0;
}
static inline const mxArray* ssGetSFcnParam(SimStruct* S, int_T index) {
    CONFORMANCE_USE2(S, index);
    return NULL;
}
static inline void ssSetSFcnParamTunable(SimStruct* S, int_T param, int_T isTunable) {
    CONFORMANCE_USE3(S, param, isTunable);
}

/* Ports: counts. */
static inline boolean_T ssSetNumInputPorts(SimStruct* S, int_T nInputPorts) {
    CONFORMANCE_USE2(S, nInputPorts);
    return 0;
}
static inline boolean_T ssSetNumOutputPorts(SimStruct* S, int_T nOutputPorts) {
    CONFORMANCE_USE2(S, nOutputPorts);
    return 0;
}
static inline int_T ssGetNumInputPorts(SimStruct* S) {
    (void)S;
    return 0;
}
/* No page found for ssGetNumOutputPorts: the form of ssGetNumInputPorts. */
static inline int_T ssGetNumOutputPorts(SimStruct* S) {
    (void)S;
    return 0;
}

/* Ports: widths and dimensions. */
static inline void ssSetInputPortWidth(SimStruct* S, int_T port, int_T width) { CONFORMANCE_USE3(S, port, width); }
static inline void ssSetOutputPortWidth(SimStruct* S, int_T port, int_T width) { CONFORMANCE_USE3(S, port, width); }
static inline int_T ssGetInputPortWidth(SimStruct* S, int_T port) {
    CONFORMANCE_USE2(S, port);
    return 0;
}
static inline int_T ssGetOutputPortWidth(SimStruct* S, int_T port) {
    CONFORMANCE_USE2(S, port);
    return 0;
}
static inline int_T ssSetInputPortVectorDimension(SimStruct* S, int_T port, int_T w) {
    CONFORMANCE_USE3(S, port, w);
    return 0;
}
static inline int_T ssSetOutputPortVectorDimension(SimStruct* S, int_T port, int_T w) {
    CONFORMANCE_USE3(S, port, w);
    return 0;
}
static inline int_T ssSetInputPortDimensionInfo(SimStruct* S, int_T port, DimsInfo_T* dimsInfo) {
    CONFORMANCE_USE3(S, port, dimsInfo);
    return 0;
}
static inline int_T ssSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo) {
    CONFORMANCE_USE3(S, port, dimsInfo);
    return 0;
}

/* Ports: data types. */
static inline DTypeId ssSetInputPortDataType(SimStruct* S, int_T port, DTypeId id) {
    CONFORMANCE_USE3(S, port, id);
    return 0;
}
static inline DTypeId ssSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id) {
    CONFORMANCE_USE3(S, port, id);
    return 0;
}
static inline DTypeId ssGetInputPortDataType(SimStruct* S, int_T port) {
    CONFORMANCE_USE2(S, port);
    return 0;
}
static inline DTypeId ssGetOutputPortDataType(SimStruct* S, int_T port) {
    CONFORMANCE_USE2(S, port);
    return 0;
}

/* Ports: further properties. */
static inline void ssSetInputPortDirectFeedThrough(SimStruct* S, int_T port, int_T dirFeed) {
    CONFORMANCE_USE3(S, port, dirFeed);
}
/* No page found for ssSetInputPortFrameData: the value the getter returns, a Frame_T. */
static inline void ssSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData) {
    CONFORMANCE_USE3(S, port, frameData);
}
static inline Frame_T ssGetInputPortFrameData(SimStruct* S, int_T port) {
    CONFORMANCE_USE2(S, port);
    return FRAME_NO;
}
static inline void ssSetInputPortOverWritable(SimStruct* S, int_T port, int_T isOverwritable) {
    CONFORMANCE_USE3(S, port, isOverwritable);
}
static inline void ssSetInputPortOptimOpts(SimStruct* S, int_T port, uint_T val) { CONFORMANCE_USE3(S, port, val); }
static inline real_T ssSetOutputPortSampleTime(SimStruct* S, int_T outputPortIdx, time_T period) {
    CONFORMANCE_USE3(S, outputPortIdx, period);
    return 0.0;
}
static inline real_T ssSetOutputPortOffsetTime(SimStruct* S, int_T outputPortIdx, real_T offset) {
    CONFORMANCE_USE3(S, outputPortIdx, offset);
    return 0.0;
}

/* States, work vectors, modes, zero crossings, options. */
static inline void ssSetNumContStates(SimStruct* S, int_T n) { CONFORMANCE_USE2(S, n); }
static inline void ssSetNumDiscStates(SimStruct* S, int_T nDiscStates) { CONFORMANCE_USE2(S, nDiscStates); }
static inline int_T ssSetNumSampleTimes(SimStruct* S, int_T nSampleTimes) {
    CONFORMANCE_USE2(S, nSampleTimes);
    return 0;
}
static inline int_T ssSetNumRWork(SimStruct* S, int_T nRWork) {
    CONFORMANCE_USE2(S, nRWork);
    return 0;
}
static inline void ssSetNumIWork(SimStruct* S, int_T nIWork) { CONFORMANCE_USE2(S, nIWork); }
static inline int_T ssSetNumPWork(SimStruct* S, int_T nPWork) {
    CONFORMANCE_USE2(S, nPWork);
    return 0;
}
static inline int_T ssSetNumModes(SimStruct* S, int_T nModes) {
    CONFORMANCE_USE2(S, nModes);
    return 0;
}
static inline int_T ssSetNumNonsampledZCs(SimStruct* S, int_T nNonsampledZCs) {
    CONFORMANCE_USE2(S, nNonsampledZCs);
    return 0;
}
static inline void ssSetOptions(SimStruct* S, uint_T options) { CONFORMANCE_USE2(S, options); }
/* No page found for ssSetSimStateCompliance: a value argument of int_T, returning nothing. */
static inline void ssSetSimStateCompliance(SimStruct* S, int_T compliance) { CONFORMANCE_USE2(S, compliance); }

/* Sample times. */
static inline time_T ssSetSampleTime(SimStruct* S, int_T st_index, time_T period) {
    CONFORMANCE_USE3(S, st_index, period);
    return 0.0;
}
static inline time_T ssSetOffsetTime(SimStruct* S, int_T st_index, time_T offset) {
    CONFORMANCE_USE3(S, st_index, offset);
    return 0.0;
}
static inline void ssSetModelReferenceSampleTimeDefaultInheritance(SimStruct* S) { (void)S; }

/* User data, errors, modes. */
static inline void ssSetUserData(SimStruct* S, void* data) { CONFORMANCE_USE2(S, data); }
static inline void* ssGetUserData(SimStruct* S) {
    (void)S;
    return NULL;
}
static inline void ssSetErrorStatus(SimStruct* S, const char_T* msg) { CONFORMANCE_USE2(S, msg); }
static inline const char_T* ssGetErrorStatus(SimStruct* S) {
    (void)S;
    return NULL;
}
static inline SS_SimMode ssGetSimMode(SimStruct* S) {
    (void)S;
    return SS_SIMMODE_NORMAL;
}
static inline boolean_T ssRTWGenIsModelReferenceSimTarget(SimStruct* S) {
    (void)S;
    return 0;
}

/* Function-call outputs. */
static inline void ssSetCallSystemOutput(SimStruct* S, int_T element_index) { CONFORMANCE_USE2(S, element_index); }
/* The page names the second parameter "explicit", a C++ keyword. */
static inline void ssSetExplicitFCSSCtrl(SimStruct* S, uint_T isExplicit) { CONFORMANCE_USE2(S, isExplicit); }
static inline time_T ssGetT(SimStruct* S) {
    (void)S;
    return 0.0;
}
static inline int_T ssEnableSystemWithTid(SimStruct* S, int_T element, int_T tid) {
    CONFORMANCE_USE3(S, element, tid);
    return 0;
}
static inline int_T ssDisableSystemWithTid(SimStruct* S, int_T element, int_T tid) {
    CONFORMANCE_USE3(S, element, tid);
    return 0;
}
static inline int_T ssCallSystemWithTid(SimStruct* S, int_T element, int_T tid) {
    CONFORMANCE_USE3(S, element, tid);
    return 0;
}

/* Data types of a block's own. */
static inline DTypeId ssRegisterDataType(SimStruct* S, char* name) {
    CONFORMANCE_USE2(S, name);
    return 0;
}
static inline DTypeId ssGetDataTypeId(SimStruct* S, char* name) {
    CONFORMANCE_USE2(S, name);
    return 0;
}
static inline int_T ssSetDataTypeSize(SimStruct* S, DTypeId id, int_T size) {
    CONFORMANCE_USE3(S, id, size);
    return 0;
}
static inline int_T ssSetDataTypeZero(SimStruct* S, DTypeId id, void* zero) {
    CONFORMANCE_USE3(S, id, zero);
    return 0;
}
static inline void* ssGetDataTypeZero(SimStruct* S, DTypeId id) {
    CONFORMANCE_USE2(S, id);
    return NULL;
}

/* The settings record (mdlRTW). */
static inline int_T ssWriteRTWParamSettings(SimStruct* S, int_T nParamSettings, int_T paramType,
                                            const char_T* settingName, ...) {
    CONFORMANCE_USE3(S, nParamSettings, paramType);
    return (void)settingName, 0;
}
static inline int_T ssWriteRTWStrParam(SimStruct* S, const char_T* name, const char_T* value) {
    CONFORMANCE_USE3(S, name, value);
    return 0;
}

#undef CONFORMANCE_USE2
#undef CONFORMANCE_USE3

#ifdef __cplusplus
}
#endif

#endif
