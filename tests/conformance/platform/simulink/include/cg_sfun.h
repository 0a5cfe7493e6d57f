/* Conformance tree: the S-function trailer of a build other than MEX (included at the end of the
 * S-function source when MATLAB_MEX_FILE is not defined).
 *
 * Checked at compile time: S_FUNCTION_NAME and S_FUNCTION_LEVEL 2 are defined, and the methods
 * that run outside simulation have their documented forms: mdlInitializeSizes,
 * mdlInitializeSampleTimes, mdlOutputs, mdlTerminate, and mdlStart and mdlUpdate where switched on.
 * The methods the pages call "only valid for simulation" (port propagation, mdlRTW, parameter
 * processing) belong inside #if defined(MATLAB_MEX_FILE) and are not looked for here. */
#ifndef S_FUNCTION_NAME
#error "S_FUNCTION_NAME must be defined before simstruc.h is included"
#endif
#if !defined(S_FUNCTION_LEVEL) || S_FUNCTION_LEVEL != 2
#error "S_FUNCTION_LEVEL must be defined as 2 before simstruc.h is included"
#endif
#ifndef CONFORMANCE_SIMSTRUC_H
#error "cg_sfun.h comes at the end of an S-function source that includes simstruc.h"
#endif

#if defined(__GNUC__)
__attribute__((unused))
#endif
static void
conformance_generated_code_methods(void) {
    void (*const initializeSizes)(SimStruct*) = mdlInitializeSizes;
    void (*const initializeSampleTimes)(SimStruct*) = mdlInitializeSampleTimes;
    void (*const outputs)(SimStruct*, int_T) = mdlOutputs;
    void (*const terminate)(SimStruct*) = mdlTerminate;
    (void)initializeSizes;
    (void)initializeSampleTimes;
    (void)outputs;
    (void)terminate;
#ifdef MDL_START
    void (*const start)(SimStruct*) = mdlStart;
    (void)start;
#endif
#ifdef MDL_UPDATE
    void (*const update)(SimStruct*, int_T) = mdlUpdate;
    (void)update;
#endif
}
