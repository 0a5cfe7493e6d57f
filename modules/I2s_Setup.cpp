// The S-function I2s_Setup: the block definition I2sSetup (blocks/i2s), bound to the host.
#define S_FUNCTION_NAME I2s_Setup
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/i2s/setup.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_SET_INPUT_PORT_FRAME_DATA
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#endif

ZORVA_S_FUNCTION(zorva::blocks::I2sSetup)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
