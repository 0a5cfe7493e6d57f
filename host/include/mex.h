/* The module entry and the console, as the host stand-in provides them: how the host enters a
 * module, and how a module talks back to the person running the model.
 *
 * A module exports mexFunction (made by the S-function trailer, simulink.c) and, unless it is
 * built against the older interface, mexfilerequiredapiversion (from the version source the build
 * adds). The host enters mexFunction once per block instance with a single right-hand argument,
 * the handle of the block's SimStruct. One thread drives a model: the host enters a module once at
 * a time. */
#ifndef SIMHOST_MEX_H
#define SIMHOST_MEX_H

#include "matrix.h"

SIMHOST_BEGIN_DECLS

/* Console text of the calling block (printf format; message and its arguments stay the
 * caller's, the text is copied). Captured per block by the host; outside any method it goes to
 * the console. Returns the number of characters written. In: any method. */
SIMHOST_API int mexPrintf(const char* message, ...) __attribute__((format(printf, 1, 2)));

/* Raises a host error with identifier errorid and a printf-formatted message, and does not
 * return: control goes back to the host, which reports the error against the block (the texts are
 * copied). In: any method, mexFunction included; never outside them. */
SIMHOST_API __attribute__((noreturn)) void mexErrMsgIdAndTxt(const char* errorid, const char* errormsg, ...)
    __attribute__((format(printf, 2, 3)));

SIMHOST_END_DECLS

/* The entry point a module defines (declared here so that its form stays fixed). The host calls it
 * once per block instance; it may not throw into the host but through mexErrMsgIdAndTxt. */
SIMHOST_MODULE_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#endif
