// The S-function Can_Events: the block definition CanEvents (blocks/can), bound to the host.
#define S_FUNCTION_NAME Can_Events
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/can/events.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::can::CanEvents)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
