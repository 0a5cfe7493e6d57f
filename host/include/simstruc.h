/* The SimStruct, as the host stand-in provides it: the host's structure for one block instance,
 * and the operations a block uses on it to say what it is (parameters, ports, sample times,
 * function-call outputs, data types) and to act while the model runs (the settings record, the
 * function-call subsystems).
 *
 * A module defines S_FUNCTION_NAME and S_FUNCTION_LEVEL 2 before it includes this header and ends
 * with the trailer (simulink.c). Every name here is one of the S-function interface, with the form
 * its reference gives; the stand-in implements each as a function of its runtime, and its
 * additions for the host side (method registration, the services a host offers) are in
 * simstruc_standin.h, which module sources never include.
 *
 * Every operation takes the SimStruct the host handed to the method being run. One thread drives a
 * model: the host calls one method of one block at a time and never two at once, so a module needs
 * no lock (its module-wide records included). The host is strict: an operation made outside the
 * methods its line names, a port index out of range, a property set on a port that does not exist,
 * a service used that the host does not offer, and similar misuse are reported as module faults
 * (naming the module, the method and the call) and otherwise ignored.
 *
 * Each line says where an operation may be called ("In: ..."; "any method" includes mexFunction)
 * and who owns what it returns. What the host returns stays the host's: a block never frees it. */
#ifndef SIMHOST_SIMSTRUC_H
#define SIMHOST_SIMSTRUC_H

/* This header set is the stand-in's (the trailer and the framework's host seam look for it). */
#define SIMHOST_STANDIN 1

/* Whether the module named itself and its level before the host's header, as it must (the trailer
 * checks). */
#if defined(S_FUNCTION_NAME)
#define SIMHOST_NAME_BEFORE_HEADER 1
#endif
#if defined(S_FUNCTION_LEVEL)
#define SIMHOST_LEVEL_BEFORE_HEADER 1
#endif

#include "matrix.h"
#include "standin_abi.h"
#include "tmwtypes.h"
#if defined(MATLAB_MEX_FILE)
#include "mex.h"
#endif

typedef struct SimStruct_tag SimStruct;

/* ---- Ids and constants -------------------------------------------------------------------------- */

/* Data type ids. 0 to 8 are the built-in types, 9 the function-call type; registered types get
 * ids of their own from the host (never below 16). */
typedef int_T DTypeId;
#define SS_DOUBLE 0
#define SS_SINGLE 1
#define SS_INT8 2
#define SS_UINT8 3
#define SS_INT16 4
#define SS_UINT16 5
#define SS_INT32 6
#define SS_UINT32 7
#define SS_BOOLEAN 8
#define SS_FCN_CALL 9
#define DYNAMICALLY_TYPED (-1)
#define INVALID_DTYPE_ID (-10)

/* Port widths. */
#define DYNAMICALLY_SIZED (-1)

/* Sample times. */
#define INHERITED_SAMPLE_TIME (-1.0)
#define FIXED_IN_MINOR_STEP_OFFSET (1.0)

/* Parameter tunability (ssSetSFcnParamTunable). */
#define SS_PRM_NOT_TUNABLE 0
#define SS_PRM_TUNABLE 1

/* Simulation-state compliance (ssSetSimStateCompliance). */
#define USE_DEFAULT_SIM_STATE 1
#define HAS_NO_SIM_STATE 2

/* Simulation modes (ssGetSimMode). */
typedef enum {
    SS_SIMMODE_NORMAL = 0,
    SS_SIMMODE_SIZES_CALL_ONLY = 1,
    SS_SIMMODE_RTWGEN = 2,
    SS_SIMMODE_EXTERNAL = 3,
    /* a host may report other values: the range spans every int */
    SS_SIMMODE_RANGE_MIN_ = -0x7fffffff - 1,
    SS_SIMMODE_RANGE_MAX_ = 0x7fffffff
} SS_SimMode;

/* Frame settings of an input port (mdlSetInputPortFrameData). */
typedef enum {
    FRAME_INHERITED = -1,
    FRAME_NO = 0,
    FRAME_YES = 1,
    FRAME_RANGE_MIN_ = -0x7fffffff - 1,
    FRAME_RANGE_MAX_ = 0x7fffffff
} Frame_T;

/* Input-port optimisation options (ssSetInputPortOptimOpts). */
#define SS_REUSABLE_AND_LOCAL 0u
#define SS_NOT_REUSABLE_AND_GLOBAL 1u

/* Dimensions of a port: width is the element count, dims[0..numDims-1] the extents. Proposed to a
 * dimension method, the record and its extents are valid for the duration of the call only. */
typedef struct DimsInfo_tag {
    int width;
    int numDims;
    int* dims;
} DimsInfo_T;

/* The kinds of a settings-record entry (ssWriteRTWParamSettings). */
typedef enum {
    SSWRITE_VALUE_STR = 0,
    SSWRITE_VALUE_QSTR = 1,
    SSWRITE_VALUE_VECT_STR = 2,
    SSWRITE_VALUE_NUM = 3,
    SSWRITE_VALUE_VECT = 4,
    SSWRITE_VALUE_2DMAT = 5,
    SSWRITE_VALUE_DTYPE_NUM = 6,
    SSWRITE_VALUE_DTYPE_VECT = 7,
    SSWRITE_VALUE_DTYPE_2DMAT = 8,
    SSWRITE_VALUE_DTYPE_ML_VECT = 9,
    SSWRITE_VALUE_DTYPE_ML_2DMAT = 10
} ssParamRecKind;

/* The data-type word of a typed settings entry: a built-in id and whether its values are complex. */
#define DTINFO(id, complex) ((int)(((complex) ? 0x10000 : 0) | ((id)&0xFFFF)))

SIMHOST_BEGIN_DECLS

/* ---- Dialog parameters ---------------------------------------------------------------------- */

/* Declares the number of dialog parameters the block expects. In: mdlInitializeSizes. */
SIMHOST_API void ssSetNumSFcnParams(SimStruct* S, int_T nSFcnParams);
/* The number of dialog parameters the host passed. In: any method. */
SIMHOST_API int_T ssGetSFcnParamsCount(SimStruct* S);
/* Parameter index (0 <= index < count); NULL (and a fault) when it is out of range. In: any
 * method. The array is the host's and lives as long as S (a dialog edit between calls may replace
 * it). */
SIMHOST_API const mxArray* ssGetSFcnParam(SimStruct* S, int_T index);
/* Marks parameter index tunable or not (SS_PRM_NOT_TUNABLE, SS_PRM_TUNABLE). In:
 * mdlInitializeSizes. (The type of the flag is not settled by the reference pages: int_T here.) */
SIMHOST_API void ssSetSFcnParamTunable(SimStruct* S, int_T index, int_T isTunable);

/* ---- Ports ---------------------------------------------------------------------------------- */

/* Declares n ports (ports 0..n-1 then exist, with open width and type). Returns true; false when
 * n < 0 or on fault. In: mdlInitializeSizes. */
SIMHOST_API boolean_T ssSetNumInputPorts(SimStruct* S, int_T nInputPorts);
SIMHOST_API boolean_T ssSetNumOutputPorts(SimStruct* S, int_T nOutputPorts);
/* The number of ports declared. In: any method. */
SIMHOST_API int_T ssGetNumInputPorts(SimStruct* S);
SIMHOST_API int_T ssGetNumOutputPorts(SimStruct* S);

/* The port operations below that set a property may be called in mdlInitializeSizes and in the
 * propagation methods (mdlSetInputPortFrameData, mdlSetInputPortDataType, mdlSetOutputPortDataType,
 * mdlSetDefaultPortDataTypes, the three dimension methods): "In: port methods". Those that read one
 * may be called in any method. */

/* Width (element count) of a port: DYNAMICALLY_SIZED or a count >= 0. Set: in port methods; get:
 * any method. */
SIMHOST_API void ssSetInputPortWidth(SimStruct* S, int_T port, int_T width);
SIMHOST_API void ssSetOutputPortWidth(SimStruct* S, int_T port, int_T width);
SIMHOST_API int_T ssGetInputPortWidth(SimStruct* S, int_T port);
SIMHOST_API int_T ssGetOutputPortWidth(SimStruct* S, int_T port);
/* Declares the port a vector of w elements (DYNAMICALLY_SIZED allowed). Returns 1, 0 on fault.
 * In: port methods. */
SIMHOST_API int_T ssSetInputPortVectorDimension(SimStruct* S, int_T port, int_T w);
SIMHOST_API int_T ssSetOutputPortVectorDimension(SimStruct* S, int_T port, int_T w);
/* Sets the dimensions of a port (copied: dimsInfo stays the caller's and is only read). Only when
 * the host offers the dimension service. Returns 1, 0 on fault. In: port methods. */
SIMHOST_API int_T ssSetInputPortDimensionInfo(SimStruct* S, int_T port, DimsInfo_T* dimsInfo);
SIMHOST_API int_T ssSetOutputPortDimensionInfo(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo);

/* Data type of a port: DYNAMICALLY_TYPED, a built-in id, SS_FCN_CALL (outputs) or a registered id.
 * The setters return the id given. Set: in port methods; get: any method. */
SIMHOST_API DTypeId ssSetInputPortDataType(SimStruct* S, int_T port, DTypeId id);
SIMHOST_API DTypeId ssSetOutputPortDataType(SimStruct* S, int_T port, DTypeId id);
SIMHOST_API DTypeId ssGetInputPortDataType(SimStruct* S, int_T port);
SIMHOST_API DTypeId ssGetOutputPortDataType(SimStruct* S, int_T port);

/* Further input-port properties. In: port methods. (The reference pages settle the type of the
 * frame setting only for the getter and the frame method, Frame_T: the setter takes the same.) */
SIMHOST_API void ssSetInputPortDirectFeedThrough(SimStruct* S, int_T port, int_T dirFeed);
SIMHOST_API void ssSetInputPortFrameData(SimStruct* S, int_T port, Frame_T frameData);
SIMHOST_API void ssSetInputPortOverWritable(SimStruct* S, int_T port, int_T isOverwritable);
SIMHOST_API void ssSetInputPortOptimOpts(SimStruct* S, int_T port, uint_T val);

/* Sample time of an output port of its own (seconds). In: port methods. */
SIMHOST_API void ssSetOutputPortSampleTime(SimStruct* S, int_T port, real_T period);
SIMHOST_API void ssSetOutputPortOffsetTime(SimStruct* S, int_T port, real_T offset);

/* ---- Counts, options and sample times -------------------------------------------------------- */

/* States, sample times, modes and zero crossings the block has (n >= 0). In: mdlInitializeSizes. */
SIMHOST_API void ssSetNumContStates(SimStruct* S, int_T nX);
SIMHOST_API void ssSetNumDiscStates(SimStruct* S, int_T nDiscStates);
SIMHOST_API void ssSetNumSampleTimes(SimStruct* S, int_T nSampleTimes);
SIMHOST_API void ssSetNumModes(SimStruct* S, int_T nModes);
SIMHOST_API void ssSetNumNonsampledZCs(SimStruct* S, int_T nNonsampledZCs);
/* Work vectors the block needs (n >= 0); each returns the count given (stated for ssSetNumRWork,
 * taken alike for the other two). In: mdlInitializeSizes, mdlSetWorkWidths. */
SIMHOST_API int_T ssSetNumRWork(SimStruct* S, int_T nRWork);
SIMHOST_API int_T ssSetNumIWork(SimStruct* S, int_T nIWork);
SIMHOST_API int_T ssSetNumPWork(SimStruct* S, int_T nPWork);
/* The block's 32-bit option word. In: mdlInitializeSizes. */
SIMHOST_API void ssSetOptions(SimStruct* S, uint_T options);
/* USE_DEFAULT_SIM_STATE or HAS_NO_SIM_STATE. In: mdlInitializeSizes. (The argument's type is not
 * settled by the reference pages: int_T here; the framework passes the constants themselves.) */
SIMHOST_API void ssSetSimStateCompliance(SimStruct* S, int_T compliance);

/* Sample time st_index (below the declared count; index 0 is always accepted). In:
 * mdlInitializeSampleTimes. */
SIMHOST_API void ssSetSampleTime(SimStruct* S, int_T st_index, time_T period);
SIMHOST_API void ssSetOffsetTime(SimStruct* S, int_T st_index, time_T offset);
/* The default model-reference sample-time inheritance rule. In: mdlInitializeSizes,
 * mdlInitializeSampleTimes. */
SIMHOST_API void ssSetModelReferenceSampleTimeDefaultInheritance(SimStruct* S);

/* ---- User data, errors, modes ---------------------------------------------------------------- */

/* The block's private record: the block owns it (allocates and frees it); the host only keeps the
 * pointer and never looks inside. In: any method. */
SIMHOST_API void ssSetUserData(SimStruct* S, void* data);
SIMHOST_API void* ssGetUserData(SimStruct* S);

/* Sets the error status. The host keeps the pointer and reads the text after the method returns,
 * so the text stays the block's and must outlive the call (a static text or storage that lives as
 * long as the module). NULL clears it. In: any method. */
SIMHOST_API void ssSetErrorStatus(SimStruct* S, const char_T* msg);
/* The error status as set (the setter's text), or NULL. In: any method. */
SIMHOST_API const char_T* ssGetErrorStatus(SimStruct* S);

/* What the host is doing with the model (SS_SIMMODE_...). In: any method. */
SIMHOST_API SS_SimMode ssGetSimMode(SimStruct* S);
/* True while code is generated for the model-reference simulation target. In: any method. */
SIMHOST_API boolean_T ssRTWGenIsModelReferenceSimTarget(SimStruct* S);

/* ---- Function-call outputs ------------------------------------------------------------------- */

/* Marks element element_index of output port 0, which must be a function-call output wider than
 * it. In: mdlInitializeSampleTimes. */
SIMHOST_API void ssSetCallSystemOutput(SimStruct* S, int_T element_index);
/* Declares (1) that the block controls enabling its function-call subsystems itself. In:
 * mdlInitializeSizes, mdlInitializeSampleTimes. */
SIMHOST_API void ssSetExplicitFCSSCtrl(SimStruct* S, uint_T explicitCtrl);
/* The current simulation time. In: any method (0 outside the simulation steps). */
SIMHOST_API time_T ssGetT(SimStruct* S);
/* Runs the enable function of the subsystem at marked element. Returns 0 when that function
 * reports failure; 1 when it succeeds or when no enable function (or no subsystem) is attached.
 * The function may set the error status; check it afterwards. In: mdlOutputs, mdlUpdate. */
SIMHOST_API int_T ssEnableSystemWithTid(SimStruct* S, int_T element, int_T tid);
/* Runs the subsystem at marked element (nothing when none is attached). Returns 1, 0 on fault.
 * In: mdlOutputs, mdlUpdate. */
SIMHOST_API int_T ssCallSystemWithTid(SimStruct* S, int_T element, int_T tid);

/* ---- Data types of a block's own ------------------------------------------------------------- */

/* The registry is the host's and shared by every block of a model: registering a name that is
 * already held returns the id it has, and a block instance lists each type it registered once.
 * Each operation here is allowed only when the host offers the matching service. */

/* Registers a type named name (an identifier shorter than 32 characters; only read and copied,
 * name stays the caller's). Returns its id, or INVALID_DTYPE_ID when the name is not acceptable.
 * In: mdlInitializeSizes. */
SIMHOST_API DTypeId ssRegisterDataType(SimStruct* S, char* name);
/* Sets the size in bytes of a registered type. Returns 1, or 0 when id is not a registered type,
 * size is not positive, or the type already has another size. In: mdlInitializeSizes. */
SIMHOST_API int_T ssSetDataTypeSize(SimStruct* S, DTypeId id, int_T size);
/* Sets the zero value of a registered type whose size is set: size bytes copied from zero (only
 * read; it stays the caller's). Returns 1, or 0 on failure. In: mdlInitializeSizes. */
SIMHOST_API int_T ssSetDataTypeZero(SimStruct* S, DTypeId id, void* zero);
/* The zero value of a registered type whose size is set, or NULL while none is set (a fault when
 * id is not such a type). In: any method. The bytes are the host's: the block never frees them. */
SIMHOST_API void* ssGetDataTypeZero(SimStruct* S, DTypeId id);

/* ---- The settings record --------------------------------------------------------------------- */

/* ssWriteRTWParamSettings(S, n, kind, name, value..., kind, name, value..., ...) writes the
 * block's one SFcnParamSettings record of n entries, in argument order (paramType and settingName
 * are the first entry's kind and name). The arguments after each kind:
 *
 *   SSWRITE_VALUE_STR              const char* name, const char* text
 *   SSWRITE_VALUE_QSTR             const char* name, const char* text
 *   SSWRITE_VALUE_VECT_STR         const char* name, const char* items, int count
 *                                  (count terminated texts stored back to back)
 *   SSWRITE_VALUE_NUM              const char* name, double value
 *   SSWRITE_VALUE_VECT             const char* name, const double* values, int length
 *   SSWRITE_VALUE_2DMAT            const char* name, const double* values, int rows, int cols
 *                                  (values by column)
 *   SSWRITE_VALUE_DTYPE_NUM        const char* name, const void* value, int dtInfo
 *   SSWRITE_VALUE_DTYPE_VECT       const char* name, const void* values, int length, int dtInfo
 *   SSWRITE_VALUE_DTYPE_2DMAT      const char* name, const void* values, int rows, int cols, int dtInfo
 *   SSWRITE_VALUE_DTYPE_ML_VECT    const char* name, const void* re, const void* im, int length, int dtInfo
 *   SSWRITE_VALUE_DTYPE_ML_2DMAT   const char* name, const void* re, const void* im, int rows, int cols, int dtInfo
 *
 * dtInfo is DTINFO(id, complex) for a built-in id; a complex DTYPE_NUM/VECT/2DMAT value holds real
 * and imaginary parts interleaved.
 *
 * In: mdlRTW only, at most once per call of it (one thread drives a model). Every text and array
 * is copied: the arguments stay the caller's and may be freed once the call returns. Returns 1
 * when the record was written. On an empty or NULL name, a NULL value, a negative count or
 * dimension, or a kind outside 0 to 10 it writes nothing, sets the error status to a host
 * diagnostic and returns 0. */
SIMHOST_API int_T ssWriteRTWParamSettings(SimStruct* S, int_T nParamSettings, int_T paramType,
                                          const char_T* settingName, ...);

SIMHOST_END_DECLS

#endif
