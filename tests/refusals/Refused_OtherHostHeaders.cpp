// expect: Refused_OtherHostHeaders: built for the host stand-in, but simstruc.h is another host's
// flags: -Iother_host
// (a module built for the stand-in that finds another host's simstruc.h first)
#define S_FUNCTION_NAME Refused_OtherHostHeaders
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "sound.hpp"
