/* Basic types and constants shared by every host API header: the two handles a block is given
 * (SimStruct, mxArray, both owned by the host), data type ids, widths, sample times and modes.
 *
 * Everything a block module may use of the host is declared under host/include/simhost and nowhere
 * else. The host runtime implements these operations as C functions; a module links against it. */
#ifndef SIMHOST_TYPES_H
#define SIMHOST_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define SIMHOST_EXTERN_C extern "C"
#define SIMHOST_BEGIN_DECLS extern "C" {
#define SIMHOST_END_DECLS }
#else
#define SIMHOST_EXTERN_C
#define SIMHOST_BEGIN_DECLS
#define SIMHOST_END_DECLS
#endif

/* Symbols the host implements: visible across the plug-in boundary (on Windows exported by the
 * runtime DLL, imported by everything else). Symbols a module exports to the host: its entry
 * points, and nothing else. */
#if defined(_WIN32)
#ifdef SIMHOST_BUILDING_RUNTIME
#define SIMHOST_API __declspec(dllexport)
#else
#define SIMHOST_API __declspec(dllimport)
#endif
#define MEX_EXPORT SIMHOST_EXTERN_C __declspec(dllexport)
#else
#define SIMHOST_API __attribute__((visibility("default")))
#define MEX_EXPORT SIMHOST_EXTERN_C __attribute__((visibility("default")))
#endif

typedef struct SimStruct_tag SimStruct;
typedef struct mxArray_tag mxArray;

/* Data type ids. 0 to 8 are the built-in types, 9 the function-call type; registered types get
 * ids of their own from the host (never below 16). */
typedef int DTypeId;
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
    SS_SIMMODE_RANGE_MIN = -0x7fffffff - 1,
    SS_SIMMODE_RANGE_MAX = 0x7fffffff
} ssSimMode;

/* Frame settings of an input port (mdlSetInputPortFrameData). */
typedef enum {
    FRAME_INHERITED = -1,
    FRAME_NO = 0,
    FRAME_YES = 1,
    FRAME_RANGE_MIN = -0x7fffffff - 1,
    FRAME_RANGE_MAX = 0x7fffffff
} Frame_T;

/* Input-port optimisation options (ssSetInputPortOptimOpts). */
#define SS_REUSABLE_AND_LOCAL 0u
#define SS_NOT_REUSABLE_AND_GLOBAL 1u

/* Dimensions the host proposes to a dimension method: width is the element count, dims[0..numDims-1]
 * the extents. The pointer is valid for the duration of the call only. */
typedef struct {
    int width;
    int numDims;
    const int* dims;
} DimsInfo_T;

#endif
