/* Conformance tree: the stub MEX library (bin/glnxa64/libmex.so). It carries each documented MEX
 * operation that mex.h declares, so that modules link as they would against the platform. It is not
 * a runtime: a call prints what was asked and ends the process. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "mex.h"

static void not_a_runtime(const char* operation, const char* id, const char* format, va_list args) {
    fprintf(stderr, "conformance tree: %s called", operation);
    if (id) fprintf(stderr, " (%s)", id);
    fprintf(stderr, ": ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\nthis library only links, it does not run\n");
    abort();
}

int mexPrintf(const char* message, ...) {
    va_list args;
    va_start(args, message);
    not_a_runtime("mexPrintf", NULL, message, args);
    va_end(args);
    return 0;
}

void mexErrMsgIdAndTxt(const char* errorid, const char* errormsg, ...) {
    va_list args;
    va_start(args, errormsg);
    not_a_runtime("mexErrMsgIdAndTxt", errorid, errormsg, args);
    va_end(args);
}

void mexWarnMsgIdAndTxt(const char* warningid, const char* warningmsg, ...) {
    va_list args;
    va_start(args, warningmsg);
    not_a_runtime("mexWarnMsgIdAndTxt", warningid, warningmsg, args);
    va_end(args);
}
