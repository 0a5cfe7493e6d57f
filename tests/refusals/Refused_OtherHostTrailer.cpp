// expect: simulink.c: this is the host stand-in's trailer, but the module was compiled against another host's simstruc.h
// flags: -Iother_host
#define S_FUNCTION_NAME Refused_OtherHostTrailer
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct*) {}
static void mdlInitializeSampleTimes(SimStruct*) {}
static void mdlOutputs(SimStruct*, int) {}
static void mdlTerminate(SimStruct*) {}

#include "simulink.c"
