// The S-function Mem_Transfer: the block definition MemTransfer (blocks/memcopy), bound to the host.
// Built against the host's older interface: the build adds no interface version to it.
#define S_FUNCTION_NAME Mem_Transfer
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "blocks/memcopy/mem_transfer.hpp"

// The optional methods the block registers.
#if defined(MATLAB_MEX_FILE)
#define MDL_SET_INPUT_PORT_FRAME_DATA
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_SET_INPUT_PORT_DIMENSION_INFO
#define MDL_SET_OUTPUT_PORT_DIMENSION_INFO
#define MDL_SET_DEFAULT_PORT_DIMENSION_INFO
#define MDL_RTW
#endif
#define MDL_SET_WORK_WIDTHS
#define MDL_PROCESS_PARAMETERS
#define MDL_UPDATE

ZORVA_S_FUNCTION(zorva::blocks::MemTransfer)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
