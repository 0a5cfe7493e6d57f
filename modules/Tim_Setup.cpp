// The S-function Tim_Setup: the block definition TimSetup (blocks/timer), bound to the host.
#define S_FUNCTION_NAME Tim_Setup
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/timer/timer.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_SET_INPUT_PORT_FRAME_DATA
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_OUTPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::TimSetup)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
