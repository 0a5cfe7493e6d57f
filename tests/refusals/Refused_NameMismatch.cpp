// expect: Refused_OtherName: S_FUNCTION_NAME differs from the module's file name
#define S_FUNCTION_NAME Refused_OtherName
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "sound.hpp"

struct Block : fixture::Sound {
    static constexpr zorva::Facts facts{.sfunction = "Refused_OtherName"};
};

#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#define MDL_UPDATE

ZORVA_S_FUNCTION(Block)

#include "simulink.c"
