// The S-function Can_Transmit: the block definition CanTransmit (blocks/can), bound to the host.
#define S_FUNCTION_NAME Can_Transmit
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/can/transmit.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_SET_OUTPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::can::CanTransmit)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
