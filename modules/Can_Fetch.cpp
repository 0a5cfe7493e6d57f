// The S-function Can_Fetch: the block definition CanFetch (blocks/can), bound to the host.
#define S_FUNCTION_NAME Can_Fetch
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/can/can.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::can::CanFetch)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
