// The S-function Hrtim_Readout: the block definition HrtimReadout (blocks/hrtim), bound to the host.
#define S_FUNCTION_NAME Hrtim_Readout
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/hrtim/readout.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_SET_INPUT_PORT_FRAME_DATA
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_OUTPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#endif
#define MDL_SET_WORK_WIDTHS
#define MDL_PROCESS_PARAMETERS
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::hrtim::HrtimReadout)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
