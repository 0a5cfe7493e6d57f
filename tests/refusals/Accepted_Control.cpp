// The control: a sound module source, compiled exactly as the refused ones are, is accepted.
#define S_FUNCTION_NAME Accepted_Control
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "sound.hpp"

struct Block : fixture::Sound {
    static constexpr zorva::Facts facts{.sfunction = "Accepted_Control"};
};

#if defined(MATLAB_MEX_FILE)
#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#endif
#define MDL_UPDATE

ZORVA_S_FUNCTION(Block)

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
