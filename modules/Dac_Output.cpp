// The S-function Dac_Output: the block definition DacOutput (blocks/io), bound to the host.
#define S_FUNCTION_NAME Dac_Output
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/io/dac_output.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_SET_INPUT_PORT_FRAME_DATA
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::DacOutput)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
