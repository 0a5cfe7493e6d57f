// expect: Refused_SwitchWithoutHook: MDL_SET_WORK_WIDTHS is defined, but the block registers no mdlSetWorkWidths
#define S_FUNCTION_NAME Refused_SwitchWithoutHook
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "sound.hpp"

struct Block : fixture::Sound {
    static constexpr zorva::Facts facts{.sfunction = "Refused_SwitchWithoutHook"};
};

#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#define MDL_UPDATE
#define MDL_SET_WORK_WIDTHS

ZORVA_S_FUNCTION(Block)

#include "simulink.c"
