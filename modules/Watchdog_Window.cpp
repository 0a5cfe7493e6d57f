// The S-function Watchdog_Window: the block definition WatchdogWindow (blocks/system), bound to the host.
#define S_FUNCTION_NAME Watchdog_Window
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/system/watchdog.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_RTW
#endif

ZORVA_S_FUNCTION(zorva::blocks::WatchdogWindow)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
