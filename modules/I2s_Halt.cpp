// The S-function I2s_Halt: the block definition I2sHalt (blocks/i2s), bound to the host.
#define S_FUNCTION_NAME I2s_Halt
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/i2s/stream.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif

ZORVA_S_FUNCTION(zorva::blocks::I2sHalt)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
