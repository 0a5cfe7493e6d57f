/* The whole host API: what a block module may use of its host. */
#ifndef SIMHOST_SIMHOST_H
#define SIMHOST_SIMHOST_H

#include "simhost/types.h"
#include "simhost/mx.h"
#include "simhost/mex.h"
#include "simhost/simstruct.h"
#include "simhost/datatypes.h"
#include "simhost/rtw.h"

#endif
