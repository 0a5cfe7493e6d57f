// The S-function Mcu_Setup: the block definition McuSetup (blocks/system), bound to the host.
#define S_FUNCTION_NAME Mcu_Setup
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/system/mcu_setup.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif

ZORVA_S_FUNCTION(zorva::blocks::McuSetup)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
