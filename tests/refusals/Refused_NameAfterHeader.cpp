// expect: Refused_NameAfterHeader: S_FUNCTION_NAME is defined after simstruc.h
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

// Comes after simstruc.h, which was therefore read without a name; the level is defined in time,
// so only the name is late.
#define S_FUNCTION_NAME Refused_NameAfterHeader

static void mdlInitializeSizes(SimStruct* S) { ssSetNumSFcnParams(S, 0); }
static void mdlInitializeSampleTimes(SimStruct* S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }
static void mdlOutputs(SimStruct*, int_T) {}
static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
