// expect: Refused_MethodWithoutSwitch: mdlSetWorkWidths is defined, but MDL_SET_WORK_WIDTHS is not
#define S_FUNCTION_NAME Refused_MethodWithoutSwitch
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct* S) { ssSetNumSFcnParams(S, 0); }
static void mdlInitializeSampleTimes(SimStruct* S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }
// Defined with no MDL_SET_WORK_WIDTHS anywhere in the module: that mismatch is what must be
// refused, as the other four methods are complete.
static void mdlSetWorkWidths(SimStruct*) {}
static void mdlOutputs(SimStruct*, int_T) {}
static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
