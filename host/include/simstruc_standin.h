/* What the host stand-in adds to the S-function interface for its own side: how its trailer
 * registers a module's methods, how the host tells which optional services it offers, its generic
 * service, and the handle of a SimStruct. None of these is a name of the platform: module sources
 * never include this header. The trailer (simulink.c), the framework's host seam (its stand-in
 * side), the runtime, the runner and the tests do. */
#ifndef SIMHOST_SIMSTRUC_STANDIN_H
#define SIMHOST_SIMSTRUC_STANDIN_H

#include "mex.h"
#include "simstruc.h"

SIMHOST_BEGIN_DECLS

/* ---- Method registration (made by the trailer) ----------------------------------------------- */

typedef void (*mdlMethod)(SimStruct* S);
typedef void (*mdlTidMethod)(SimStruct* S, int_T tid);
typedef void (*mdlPortDataTypeMethod)(SimStruct* S, int_T port, DTypeId id);
typedef void (*mdlPortFrameMethod)(SimStruct* S, int_T port, Frame_T frameData);
typedef void (*mdlPortDimsMethod)(SimStruct* S, int_T port, const DimsInfo_T* dimsInfo);

/* The methods a block registers; a NULL entry is a method the block does not have. The host calls
 * them in this order: mdlInitializeSizes (from mexFunction), the propagation methods (frame data,
 * dimensions, data types, defaults), mdlInitializeSampleTimes, mdlSetWorkWidths, per step
 * mdlOutputs and mdlUpdate, mdlRTW while code is generated, and mdlTerminate last. */
typedef struct {
    mdlMethod mdlInitializeSizes;
    mdlMethod mdlInitializeSampleTimes;
    mdlPortFrameMethod mdlSetInputPortFrameData;
    mdlPortDataTypeMethod mdlSetInputPortDataType;
    mdlPortDataTypeMethod mdlSetOutputPortDataType;
    mdlMethod mdlSetDefaultPortDataTypes;
    mdlPortDimsMethod mdlSetInputPortDimensionInfo;
    mdlPortDimsMethod mdlSetOutputPortDimensionInfo;
    mdlMethod mdlSetDefaultPortDimensionInfo;
    mdlMethod mdlSetWorkWidths;
    mdlMethod mdlProcessParameters;
    mdlTidMethod mdlOutputs;
    mdlTidMethod mdlUpdate;
    mdlMethod mdlTerminate;
    mdlMethod mdlRTW;
} ssMethodTable;

/* The SimStruct behind the handle the host passes to mexFunction, or NULL when pm is no such
 * handle. In: mexFunction. The SimStruct is the host's: the block uses it for the life of the
 * instance and never frees it. */
SIMHOST_API SimStruct* mxGetSimStruct(const mxArray* pm);

/* The S-function name the host expects of the module bound to S (the binding check). In: any
 * method. The text is the host's and lives as long as S. */
SIMHOST_API const char_T* ssGetSFunctionName(SimStruct* S);

/* Stores the block's methods in S (the table is copied: the caller keeps its own). In: mexFunction
 * only, once, before it runs mdlInitializeSizes; the rest of mexFunction counts as
 * mdlInitializeSizes. */
SIMHOST_API void ssRegisterMethods(SimStruct* S, const ssMethodTable* methods);

/* Stores the module's own methods in S as ssRegisterMethods does, the table kept where it is
 * instead of copied: it must stay unchanged while the module is loaded (the trailer's table,
 * static and constant, is). In: mexFunction only, once, before it runs mdlInitializeSizes. */
SIMHOST_API void ssRegisterModuleMethods(SimStruct* S, const ssMethodTable* methods);

/* ---- Optional host services ------------------------------------------------------------------ */

typedef enum {
    SS_SERVICE_GENERIC = 0,
    SS_SERVICE_REGISTER_DATA_TYPE = 1,
    SS_SERVICE_SET_DATA_TYPE_SIZE = 2,
    SS_SERVICE_SET_DATA_TYPE_ZERO = 3,
    SS_SERVICE_DIMENSION_INFO = 4
} ssHostService;

/* Nonzero when the host offers the service. Using a service that is not offered is a fault. In: any
 * method. */
SIMHOST_API int_T ssHostOffers(SimStruct* S, ssHostService service);

/* The host's generic service: request code, an integer value and no data (NULL) or a record whose
 * layout the code fixes (code 94: four 32-bit words, copied; data stays the caller's). The host
 * records every call. Returns 1 when the request was taken, 0 otherwise; callers may ignore it.
 * In: mdlInitializeSizes. */
SIMHOST_API int_T ssCallGenericFcn(SimStruct* S, int_T code, int_T value, const void* data);

/* The generic-service requests blocks make, by code. */
#define SS_GENERIC_PARAMS_FIXED 122  /* value 1, no data: the parameters are marked not tunable */
#define SS_GENERIC_EXPLICIT_CALLS 88 /* value 0, no data: the block controls its subsystems explicitly */
#define SS_GENERIC_CALL_TIMING 94    /* value 0, four 32-bit words: the timing of a call-driven output */

SIMHOST_END_DECLS

/* The pair mexfilerequiredapiversion yields (the version source): the host release the module is
 * built by, and the interface version it targets. */
#define MEX_BUILT_BY_RELEASE 131467u
#define MEX_TARGET_API_VERSION 0x07000000u

#endif
