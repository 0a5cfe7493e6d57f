// expect: Refused_ForThePlatform: built for the platform, but simstruc.h is the host stand-in's
// flags: -UZORVA_HOST_STANDIN
// (a module built for the platform that finds the stand-in's headers)
#define S_FUNCTION_NAME Refused_ForThePlatform
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#include "sound.hpp"
