/* Conformance tree: the stub MX library (bin/glnxa64/libmx.so). It carries each documented array
 * operation that matrix.h declares, so that modules link as they would against the platform. It is
 * not a runtime: any call reports that and ends the process. */
#include <stdio.h>
#include <stdlib.h>

#include "matrix.h"

static void not_a_runtime(const char* operation) {
    fprintf(stderr, "conformance tree: %s called; this library only links, it does not run\n", operation);
    abort();
}

size_t mxGetM(const mxArray* pm) {
    (void)pm;
    not_a_runtime("mxGetM");
    return 0;
}
size_t mxGetN(const mxArray* pm) {
    (void)pm;
    not_a_runtime("mxGetN");
    return 0;
}
size_t mxGetNumberOfElements(const mxArray* pm) {
    (void)pm;
    not_a_runtime("mxGetNumberOfElements");
    return 0;
}
bool mxIsChar(const mxArray* pm) {
    (void)pm;
    not_a_runtime("mxIsChar");
    return false;
}
int mxGetString(const mxArray* pm, char* str, mwSize strlen) {
    (void)pm, (void)str, (void)strlen;
    not_a_runtime("mxGetString");
    return 1;
}
char* mxArrayToString(const mxArray* array_ptr) {
    (void)array_ptr;
    not_a_runtime("mxArrayToString");
    return NULL;
}
void* mxMalloc(mwSize n) {
    (void)n;
    not_a_runtime("mxMalloc");
    return NULL;
}
void* mxCalloc(mwSize n, mwSize size) {
    (void)n, (void)size;
    not_a_runtime("mxCalloc");
    return NULL;
}
void* mxRealloc(void* ptr, mwSize size) {
    (void)ptr, (void)size;
    not_a_runtime("mxRealloc");
    return NULL;
}
void mxFree(void* ptr) {
    (void)ptr;
    not_a_runtime("mxFree");
}
