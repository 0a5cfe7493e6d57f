/* The trailer of a module source built without MATLAB_MEX_FILE: for the platform, the form that is
 * compiled into generated code. The host stand-in loads MEX modules only, so such a build of a
 * module against its headers is refused. */
#ifndef S_FUNCTION_NAME
#error "cg_sfun.h: the module defines no S_FUNCTION_NAME"
#endif
#error \
    "cg_sfun.h: the host stand-in loads MEX modules only: build the module with MATLAB_MEX_FILE defined, which includes simulink.c"
