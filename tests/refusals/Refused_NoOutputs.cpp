// expect: Refused_NoOutputs: mdlOutputs is not defined \(every S-function has it\)
#define S_FUNCTION_NAME Refused_NoOutputs
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct* S) { ssSetNumSFcnParams(S, 0); }
static void mdlInitializeSampleTimes(SimStruct* S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }
static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
