// The S-function Can_Standby: the block definition CanStandby (blocks/can), bound to the host.
#define S_FUNCTION_NAME Can_Standby
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/can/can.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::can::CanStandby)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
