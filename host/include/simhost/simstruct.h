/* The SimStruct: the host's structure for one block instance, and the operations a block uses on it
 * to say what it is (parameters, ports, sample times, function-call outputs) and to act while the
 * model runs.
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
#ifndef SIMHOST_SIMSTRUCT_H
#define SIMHOST_SIMSTRUCT_H

#include "simhost/types.h"

SIMHOST_BEGIN_DECLS

/* ---- Method registration (used by the module entry, not by block code) ---------------------- */

typedef void (*mdlMethod)(SimStruct* S);
typedef void (*mdlTidMethod)(SimStruct* S, int tid);
typedef void (*mdlPortDataTypeMethod)(SimStruct* S, int port, DTypeId id);
typedef void (*mdlPortFrameMethod)(SimStruct* S, int port, Frame_T frame);
typedef void (*mdlPortDimsMethod)(SimStruct* S, int port, const DimsInfo_T* dims);

/* The methods a block registers; a NULL entry is a method the block does not have. The host calls
 * them in this order: mdlInitializeSizes (from mexFunction), the propagation methods (frame data,
 * dimensions, data types, defaults), mdlInitializeSampleTimes, per step mdlOutputs and mdlUpdate,
 * mdlRTW while code is generated, and mdlTerminate last. */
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

/* The S-function name the host expects of the module bound to S (the binding check). In: any
 * method. The text is the host's and lives as long as S. */
SIMHOST_API const char* ssGetSFunctionName(SimStruct* S);

/* Stores the block's methods in S (the table is copied: the caller keeps its own). In: mexFunction
 * only, once, before it runs mdlInitializeSizes; the rest of mexFunction counts as
 * mdlInitializeSizes. */
SIMHOST_API void ssRegisterMethods(SimStruct* S, const ssMethodTable* methods);

/* ---- Dialog parameters ---------------------------------------------------------------------- */

/* Declares the number of dialog parameters the block expects. In: mdlInitializeSizes. */
SIMHOST_API void ssSetNumSFcnParams(SimStruct* S, int n);
/* The number of dialog parameters the host passed. In: any method. */
SIMHOST_API int ssGetSFcnParamsCount(SimStruct* S);
/* Parameter k (0 <= k < count); NULL (and a fault) when k is out of range. In: any method. The
 * array is the host's and lives as long as S (a dialog edit between calls may replace it). */
SIMHOST_API const mxArray* ssGetSFcnParam(SimStruct* S, int k);
/* Marks parameter k tunable or not (SS_PRM_NOT_TUNABLE, SS_PRM_TUNABLE). In: mdlInitializeSizes. */
SIMHOST_API void ssSetSFcnParamTunable(SimStruct* S, int k, int tunable);

/* ---- Ports ---------------------------------------------------------------------------------- */

/* Declares n ports (ports 0..n-1 then exist, with open width and type). Returns 1; 0 when n < 0
 * or on fault. In: mdlInitializeSizes. */
SIMHOST_API int ssSetNumInputPorts(SimStruct* S, int n);
SIMHOST_API int ssSetNumOutputPorts(SimStruct* S, int n);
/* The number of ports declared. In: any method. */
SIMHOST_API int ssGetNumInputPorts(SimStruct* S);
SIMHOST_API int ssGetNumOutputPorts(SimStruct* S);

/* The port operations below that set a property may be called in mdlInitializeSizes and in the
 * propagation methods (mdlSetInputPortFrameData, mdlSetInputPortDataType, mdlSetOutputPortDataType,
 * mdlSetDefaultPortDataTypes, the three dimension methods): "In: port methods". Those that read one
 * may be called in any method. */

/* Width (element count) of a port: DYNAMICALLY_SIZED or a count >= 0. Set: in port methods; get:
 * any method. */
SIMHOST_API void ssSetInputPortWidth(SimStruct* S, int port, int width);
SIMHOST_API void ssSetOutputPortWidth(SimStruct* S, int port, int width);
SIMHOST_API int ssGetInputPortWidth(SimStruct* S, int port);
SIMHOST_API int ssGetOutputPortWidth(SimStruct* S, int port);
/* Declares the port a vector of width elements (DYNAMICALLY_SIZED allowed). Returns 1, 0 on fault.
 * In: port methods. */
SIMHOST_API int ssSetInputPortVectorDimension(SimStruct* S, int port, int width);
SIMHOST_API int ssSetOutputPortVectorDimension(SimStruct* S, int port, int width);
/* Accepts dimensions proposed to a dimension method (copied: dims stays the caller's). Only when the
 * host offers SS_SERVICE_DIMENSION_INFO. Returns 1, 0 on fault. In: port methods. */
SIMHOST_API int ssSetInputPortDimensionInfo(SimStruct* S, int port, const DimsInfo_T* dims);
SIMHOST_API int ssSetOutputPortDimensionInfo(SimStruct* S, int port, const DimsInfo_T* dims);

/* Data type of a port: DYNAMICALLY_TYPED, a built-in id, SS_FCN_CALL (outputs) or a registered id.
 * Set: in port methods; get: any method. */
SIMHOST_API void ssSetInputPortDataType(SimStruct* S, int port, DTypeId id);
SIMHOST_API void ssSetOutputPortDataType(SimStruct* S, int port, DTypeId id);
SIMHOST_API DTypeId ssGetInputPortDataType(SimStruct* S, int port);
SIMHOST_API DTypeId ssGetOutputPortDataType(SimStruct* S, int port);

/* Further input-port properties. In: port methods. */
SIMHOST_API void ssSetInputPortDirectFeedThrough(SimStruct* S, int port, int directFeedthrough);
SIMHOST_API void ssSetInputPortFrameData(SimStruct* S, int port, Frame_T frame);
SIMHOST_API void ssSetInputPortOverWritable(SimStruct* S, int port, int overwritable);
SIMHOST_API void ssSetInputPortOptimOpts(SimStruct* S, int port, unsigned int opts);

/* Sample time of an output port of its own (seconds). In: port methods. */
SIMHOST_API void ssSetOutputPortSampleTime(SimStruct* S, int port, double period);
SIMHOST_API void ssSetOutputPortOffsetTime(SimStruct* S, int port, double offset);

/* ---- Counts, options and sample times -------------------------------------------------------- */

/* States, sample times, modes and zero crossings the block has (n >= 0). In: mdlInitializeSizes. */
SIMHOST_API void ssSetNumContStates(SimStruct* S, int n);
SIMHOST_API void ssSetNumDiscStates(SimStruct* S, int n);
SIMHOST_API void ssSetNumSampleTimes(SimStruct* S, int n);
SIMHOST_API void ssSetNumModes(SimStruct* S, int n);
SIMHOST_API void ssSetNumNonsampledZCs(SimStruct* S, int n);
/* Work vectors the block needs (n >= 0). In: mdlInitializeSizes, mdlSetWorkWidths. */
SIMHOST_API void ssSetNumRWork(SimStruct* S, int n);
SIMHOST_API void ssSetNumIWork(SimStruct* S, int n);
SIMHOST_API void ssSetNumPWork(SimStruct* S, int n);
/* The block's 32-bit option word (SS_OPTIONS_...). In: mdlInitializeSizes. */
SIMHOST_API void ssSetOptions(SimStruct* S, uint32_t options);
/* USE_DEFAULT_SIM_STATE or HAS_NO_SIM_STATE. In: mdlInitializeSizes. */
SIMHOST_API void ssSetSimStateCompliance(SimStruct* S, int compliance);

/* Sample time idx (idx < the declared count; index 0 is always accepted). In:
 * mdlInitializeSampleTimes. */
SIMHOST_API void ssSetSampleTime(SimStruct* S, int idx, double period);
SIMHOST_API void ssSetOffsetTime(SimStruct* S, int idx, double offset);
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
SIMHOST_API void ssSetErrorStatus(SimStruct* S, const char* msg);
/* The error status as set (the setter's text), or NULL. In: any method. */
SIMHOST_API const char* ssGetErrorStatus(SimStruct* S);

/* What the host is doing with the model (SS_SIMMODE_...). In: any method. */
SIMHOST_API ssSimMode ssGetSimMode(SimStruct* S);
/* Nonzero while code is generated for the model-reference simulation target. In: any method. */
SIMHOST_API int ssRTWGenIsModelReferenceSimTarget(SimStruct* S);

/* ---- Function-call outputs ------------------------------------------------------------------- */

/* Marks element el of output port 0, which must be a function-call output of width > el. In:
 * mdlInitializeSampleTimes. */
SIMHOST_API void ssSetCallSystemOutput(SimStruct* S, int el);
/* Declares that the block controls enabling its function-call subsystems itself. In:
 * mdlInitializeSizes, mdlInitializeSampleTimes. */
SIMHOST_API void ssSetExplicitFCSSCtrl(SimStruct* S, int on);
/* The current simulation time. In: any method (0 outside the simulation steps). */
SIMHOST_API double ssGetT(SimStruct* S);
/* Runs the enable function of the subsystem at marked element el. Returns 0 when that function
 * reports failure; 1 when it succeeds or when no enable function (or no subsystem) is attached.
 * The function may set the error status; check it afterwards. In: mdlOutputs, mdlUpdate. */
SIMHOST_API int ssEnableSystemWithTid(SimStruct* S, int el, int tid);
/* Runs the subsystem at marked element el (nothing when none is attached). Returns 1, 0 on fault.
 * In: mdlOutputs, mdlUpdate. */
SIMHOST_API int ssCallSystemWithTid(SimStruct* S, int el, int tid);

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
SIMHOST_API int ssHostOffers(SimStruct* S, ssHostService service);

/* The host's generic service: request code, an integer value and no data (NULL) or a record whose
 * layout the code fixes (code 94: four 32-bit words, copied; data stays the caller's). The host
 * records every call. Returns 1 when the request was taken, 0 otherwise; callers may ignore it.
 * In: mdlInitializeSizes. */
SIMHOST_API int ssCallGenericFcn(SimStruct* S, int code, int value, const void* data);

/* The generic-service requests blocks make, by code. */
#define SS_GENERIC_PARAMS_FIXED 122  /* value 1, no data: the parameters are marked not tunable */
#define SS_GENERIC_EXPLICIT_CALLS 88 /* value 0, no data: the block controls its subsystems explicitly */
#define SS_GENERIC_CALL_TIMING \
    94 /* value 0, a record of four 32-bit words: the timing of the
                                       * function-call output of a block driven by it alone */

/* The option words blocks declare with ssSetOptions (bits set, low to high). The host records the
 * word as given. */
#define SS_OPTIONS_BASIC 0x20080000u                /* 19, 29: a block without a private record */
#define SS_OPTIONS_WITH_RECORD 0x20280000u          /* 19, 21, 29: a block with a private record */
#define SS_OPTIONS_CALL_DRIVEN 0x30280020u          /* 5, 19, 21, 28, 29: run by its function-call output */
#define SS_OPTIONS_INTERRUPT_DRIVEN 0x30280000u     /* 19, 21, 28, 29: a timer run by its interrupts alone */
#define SS_OPTIONS_PORT_TIMED 0x2u                  /* 1: sample times from the ports */
#define SS_OPTIONS_PORT_TIMED_READOUT 0xAu          /* 1, 3: the same, for the timer readout */
#define SS_OPTIONS_PORT_TIMED_WITH_RECORD 0x200002u /* 1, 21: the same, with a private record */
#define SS_OPTIONS_PORT_TIMED_CONVERTER 0x4200002u  /* 1, 21, 26: the same, for the converter */

SIMHOST_END_DECLS

#endif
