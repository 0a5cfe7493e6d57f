/* Conformance tree: the MEX interface, as far as the S-functions use it.
 *
 * Every declaration is the C syntax line of its public reference page. The library behind them is
 * a stub (bin/glnxa64/libmex.so) that links and never runs. */
#ifndef CONFORMANCE_MEX_H
#define CONFORMANCE_MEX_H

#include "matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The entry point a MEX file defines. matlab_add_mex defines DLL_EXPORT_SYM for the module it
 * builds; the version script of extern/lib keeps the exports to the entry points. */
#ifdef DLL_EXPORT_SYM
DLL_EXPORT_SYM
#endif
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

int mexPrintf(const char* message, ...);
void mexErrMsgIdAndTxt(const char* errorid, const char* errormsg, ...);
void mexWarnMsgIdAndTxt(const char* warningid, const char* warningmsg, ...);

#ifdef __cplusplus
}
#endif

#endif
