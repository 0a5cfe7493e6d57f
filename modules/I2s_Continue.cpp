// The S-function I2s_Continue: the block definition I2sContinue (blocks/i2s), bound to the host.
#define S_FUNCTION_NAME I2s_Continue
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/i2s/stream.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif

ZORVA_S_FUNCTION(zorva::blocks::I2sContinue)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
