/* The module entry and the console.
 *
 * A module exports mexFunction (and, unless it is built against the older interface,
 * mexfilerequiredapiversion). The host enters mexFunction once per block instance with a single
 * right-hand argument, the handle of the block's SimStruct; the module binds to it, registers its
 * methods and runs mdlInitializeSizes. */
#ifndef SIMHOST_MEX_H
#define SIMHOST_MEX_H

#include "simhost/types.h"

SIMHOST_BEGIN_DECLS

/* Console text of the calling block (printf format). Captured per block by the host. */
SIMHOST_API void mexPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/* Raises a host error with identifier id and a printf-formatted message, and does not return:
 * control goes back to the host, which reports the error against the block. May be called only
 * from within mexFunction or a method. */
SIMHOST_API __attribute__((noreturn)) void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

/* The SimStruct behind the handle the host passes to mexFunction, or NULL when a is no such
 * handle. */
SIMHOST_API SimStruct* mxGetSimStruct(const mxArray* a);

SIMHOST_END_DECLS

/* Entry points a module defines (declared here so that their forms stay fixed). */
MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
MEX_EXPORT void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver);

/* The pair mexfilerequiredapiversion yields: the host release the module is built by, and the
 * interface version it targets. */
#define MEX_BUILT_BY_RELEASE 131467u
#define MEX_TARGET_API_VERSION 0x07000000u

#endif
