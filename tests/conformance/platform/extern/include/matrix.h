/* Conformance tree: the array interface (the MX library), as far as the S-functions use it.
 *
 * Every declaration is the C syntax line of its public reference page. mxArray is opaque: no page
 * gives its layout. The library behind these declarations is a stub (bin/glnxa64/libmx.so) that
 * links and never runs. */
#ifndef CONFORMANCE_MATRIX_H
#define CONFORMANCE_MATRIX_H

#include <stddef.h>
#include <stdlib.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "tmwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

/* "By default, mwSize is equivalent to size_t" (unsigned). mwIndex likewise holds an index. */
typedef size_t mwSize;
typedef size_t mwIndex;

size_t mxGetM(const mxArray* pm);
size_t mxGetN(const mxArray* pm);
size_t mxGetNumberOfElements(const mxArray* pm);
bool mxIsChar(const mxArray* pm);
int mxGetString(const mxArray* pm, char* str, mwSize strlen);
char* mxArrayToString(const mxArray* array_ptr);

void* mxMalloc(mwSize n);
void* mxCalloc(mwSize n, mwSize size);
void* mxRealloc(void* ptr, mwSize size);
void mxFree(void* ptr);

#ifdef __cplusplus
}
#endif

#endif
