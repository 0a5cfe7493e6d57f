// expect: Refused_HookWithoutSwitch: the block registers mdlUpdate, but MDL_UPDATE is not defined
#define S_FUNCTION_NAME Refused_HookWithoutSwitch
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "sound.hpp"

struct Block : fixture::Sound {
    static constexpr zorva::Facts facts{.sfunction = "Refused_HookWithoutSwitch"};
};

#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW

ZORVA_S_FUNCTION(Block)

#include "simulink.c"
