// expect: Refused_WrongForm: MDL_UPDATE is defined, but mdlUpdate is not
// (its mdlUpdate lacks the task id: not the method the host calls)
#define S_FUNCTION_NAME Refused_WrongForm
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct* S) { ssSetNumSFcnParams(S, 0); }
static void mdlInitializeSampleTimes(SimStruct* S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }
static void mdlOutputs(SimStruct*, int_T) {}
static void mdlUpdate(SimStruct*) {}
static void mdlTerminate(SimStruct*) {}

#define MDL_UPDATE

#include "simulink.c"
