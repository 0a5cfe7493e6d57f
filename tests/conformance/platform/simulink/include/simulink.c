/* Conformance tree: the S-function module trailer of a MEX build (included at the end of the
 * S-function source when MATLAB_MEX_FILE is defined).
 *
 * What the pages say a trailer relies on, checked at compile time:
 *  - S_FUNCTION_NAME and S_FUNCTION_LEVEL 2 are defined (before simstruc.h);
 *  - the required methods exist with their documented forms: mdlInitializeSizes,
 *    mdlInitializeSampleTimes, mdlOutputs, mdlTerminate;
 *  - each optional method the source switches on (MDL_...) exists with its documented form.
 * A method of another form, or a switch without its method, fails the build here.
 *
 * The entry point it supplies does not run the block: this tree is not a host. Loaded anywhere, the
 * module stops at once with an error saying so. */
#ifndef S_FUNCTION_NAME
#error "S_FUNCTION_NAME must be defined before simstruc.h is included"
#endif
#if !defined(S_FUNCTION_LEVEL) || S_FUNCTION_LEVEL != 2
#error "S_FUNCTION_LEVEL must be defined as 2 before simstruc.h is included"
#endif
#ifndef CONFORMANCE_SIMSTRUC_H
#error "simulink.c comes at the end of an S-function source that includes simstruc.h"
#endif

#include "mex.h"

#define CONFORMANCE_TEXT2(x) #x
#define CONFORMANCE_TEXT(x) CONFORMANCE_TEXT2(x)

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])
{
    void (*const initializeSizes)(SimStruct *) = mdlInitializeSizes;
    void (*const initializeSampleTimes)(SimStruct *) = mdlInitializeSampleTimes;
    void (*const outputs)(SimStruct *, int_T) = mdlOutputs;
    void (*const terminate)(SimStruct *) = mdlTerminate;
    (void)initializeSizes;
    (void)initializeSampleTimes;
    (void)outputs;
    (void)terminate;
#ifdef MDL_CHECK_PARAMETERS
    void (*const checkParameters)(SimStruct *) = mdlCheckParameters;
    (void)checkParameters;
#endif
#ifdef MDL_PROCESS_PARAMETERS
    void (*const processParameters)(SimStruct *) = mdlProcessParameters;
    (void)processParameters;
#endif
#ifdef MDL_SET_INPUT_PORT_FRAME_DATA
    void (*const inputFrameData)(SimStruct *, int_T, Frame_T) = mdlSetInputPortFrameData;
    (void)inputFrameData;
#endif
#ifdef MDL_SET_INPUT_PORT_DATA_TYPE
    void (*const inputDataType)(SimStruct *, int_T, DTypeId) = mdlSetInputPortDataType;
    (void)inputDataType;
#endif
#ifdef MDL_SET_OUTPUT_PORT_DATA_TYPE
    void (*const outputDataType)(SimStruct *, int_T, DTypeId) = mdlSetOutputPortDataType;
    (void)outputDataType;
#endif
#ifdef MDL_SET_DEFAULT_PORT_DATA_TYPES
    void (*const defaultDataTypes)(SimStruct *) = mdlSetDefaultPortDataTypes;
    (void)defaultDataTypes;
#endif
#ifdef MDL_SET_INPUT_PORT_DIMENSION_INFO
    void (*const inputDimensions)(SimStruct *, int_T, const DimsInfo_T *) = mdlSetInputPortDimensionInfo;
    (void)inputDimensions;
#endif
#ifdef MDL_SET_OUTPUT_PORT_DIMENSION_INFO
    void (*const outputDimensions)(SimStruct *, int_T, const DimsInfo_T *) = mdlSetOutputPortDimensionInfo;
    (void)outputDimensions;
#endif
#ifdef MDL_SET_DEFAULT_PORT_DIMENSION_INFO
    void (*const defaultDimensions)(SimStruct *) = mdlSetDefaultPortDimensionInfo;
    (void)defaultDimensions;
#endif
#ifdef MDL_SET_WORK_WIDTHS
    void (*const workWidths)(SimStruct *) = mdlSetWorkWidths;
    (void)workWidths;
#endif
#ifdef MDL_START
    void (*const start)(SimStruct *) = mdlStart;
    (void)start;
#endif
#ifdef MDL_UPDATE
    void (*const update)(SimStruct *, int_T) = mdlUpdate;
    (void)update;
#endif
#ifdef MDL_RTW
    void (*const rtw)(SimStruct *) = mdlRTW;
    (void)rtw;
#endif
    (void)nlhs;
    (void)plhs;
    (void)nrhs;
    (void)prhs;
    mexErrMsgIdAndTxt("conformance:notAHost",
                      "%s was built against a conformance tree, which checks that it compiles and "
                      "exports what a MEX file exports; it cannot run. Build it against the platform.",
                      CONFORMANCE_TEXT(S_FUNCTION_NAME));
}
