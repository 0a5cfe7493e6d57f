/* The whole host API: what a block module may use of its host, and the one door between them.
 *
 * types.h      ids, constants and the two handles (SimStruct, mxArray)
 * mx.h         host arrays (dialog parameters) and the host allocator
 * mex.h        the module entry, host errors and the console
 * simstruct.h  what a block declares and does through its SimStruct, method by method
 * datatypes.h  data types of a block's own
 * rtw.h        the settings record written at code generation
 *
 * Each function's comment says in which methods it may be called and who owns what it takes and
 * returns. One thread drives a model: the host calls one method of one block at a time. */
#ifndef SIMHOST_SIMHOST_H
#define SIMHOST_SIMHOST_H

#include "simhost/types.h"
#include "simhost/mx.h"
#include "simhost/mex.h"
#include "simhost/simstruct.h"
#include "simhost/datatypes.h"
#include "simhost/rtw.h"

#endif
