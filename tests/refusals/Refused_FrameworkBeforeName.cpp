// expect: Refused_FrameworkBeforeName: S_FUNCTION_NAME and S_FUNCTION_LEVEL 2 must be defined before any host header
#include "sound.hpp"

#define S_FUNCTION_NAME Refused_FrameworkBeforeName
#define S_FUNCTION_LEVEL 2

struct Block : fixture::Sound {
    static constexpr zorva::Facts facts{.sfunction = "Refused_FrameworkBeforeName"};
};

#define MDL_SET_INPUT_PORT_DATA_TYPE
#define MDL_SET_DEFAULT_PORT_DATA_TYPES
#define MDL_RTW
#define MDL_UPDATE

ZORVA_S_FUNCTION(Block)
