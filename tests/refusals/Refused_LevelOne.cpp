// expect: simulink.c: the module is not a level-2 S-function
#define S_FUNCTION_NAME Refused_LevelOne
#define S_FUNCTION_LEVEL 1

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct* S) { ssSetNumSFcnParams(S, 0); }
static void mdlInitializeSampleTimes(SimStruct* S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }
static void mdlOutputs(SimStruct*, int_T) {}
static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
