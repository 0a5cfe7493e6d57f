/* The module entry and the console: how the host enters a module, and how a module talks back to
 * the person running the model.
 *
 * A module exports mexFunction (and, unless it is built against the older interface,
 * mexfilerequiredapiversion). The host enters mexFunction once per block instance with a single
 * right-hand argument, the handle of the block's SimStruct; the module binds to it, registers its
 * methods and runs mdlInitializeSizes. One thread drives a model: the host enters a module once at
 * a time. */
#ifndef SIMHOST_MEX_H
#define SIMHOST_MEX_H

#include "simhost/types.h"

SIMHOST_BEGIN_DECLS

/* Console text of the calling block (printf format; fmt and its arguments stay the caller's, the
 * text is copied). Captured per block by the host; outside any method it goes to the console.
 * In: any method. */
SIMHOST_API void mexPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

/* Raises a host error with identifier id and a printf-formatted message, and does not return:
 * control goes back to the host, which reports the error against the block (the texts are copied).
 * In: any method, mexFunction included; never outside them. */
SIMHOST_API __attribute__((noreturn)) void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
    __attribute__((format(printf, 2, 3)));

/* The SimStruct behind the handle the host passes to mexFunction, or NULL when a is no such
 * handle. In: mexFunction. The SimStruct is the host's: the block uses it for the life of the
 * instance and never frees it. */
SIMHOST_API SimStruct* mxGetSimStruct(const mxArray* a);

SIMHOST_END_DECLS

/* Entry points a module defines (declared here so that their forms stay fixed). The host calls
 * mexfilerequiredapiversion when it loads the module, outside any block, and mexFunction once per
 * block instance; neither may throw into the host. */
MEX_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
MEX_EXPORT void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver);

/* The pair mexfilerequiredapiversion yields: the host release the module is built by, and the
 * interface version it targets. */
#define MEX_BUILT_BY_RELEASE 131467u
#define MEX_TARGET_API_VERSION 0x07000000u

#endif
