/* Host arrays and the host allocator, as the host stand-in provides them: the values the host
 * hands a block, and the memory a block borrows from its host.
 *
 * Dialog parameters arrive as host arrays: a row of characters, or (when the model says so) a
 * numeric array; an array stays the host's. Buffers from mxMalloc are the calling block's until it
 * frees them and are counted per block; a buffer left unreleased at the end of a run is reported
 * against the block that took it. Every operation here may be called in any method (one thread
 * drives a model, so the allocator needs no lock). */
#ifndef SIMHOST_MATRIX_H
#define SIMHOST_MATRIX_H

#include "standin_abi.h"
#include "tmwtypes.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

typedef struct mxArray_tag mxArray;

SIMHOST_BEGIN_DECLS

/* Number of columns of pm; for a character row, its character count. 0 for a null array. In: any
 * method. */
SIMHOST_API size_t mxGetN(const mxArray* pm);

/* True when pm is a character array. In: any method. */
SIMHOST_API bool mxIsChar(const mxArray* pm);

/* Copies the characters of pm into str (buflen bytes), always terminated when buflen > 0.
 * Returns 0 when pm is a character array that fitted whole; 1 otherwise (not text, null, or
 * truncated: a truncated copy still holds the first buflen-1 characters). str is the caller's;
 * nothing is written when buflen is 0. In: any method. */
SIMHOST_API int mxGetString(const mxArray* pm, char* str, mwSize buflen);

/* A buffer of n bytes from the host allocator, owned by the calling block until it passes it to
 * mxFree. Returns NULL only when n cannot be allocated. In: any method (outside every method the
 * buffer belongs to no block). */
SIMHOST_API void* mxMalloc(mwSize n);

/* Releases a buffer from mxMalloc. NULL is ignored; any pointer the allocator did not hand out
 * (or already took back) is a module fault and is left alone. In: any method, by the block that
 * took the buffer. */
SIMHOST_API void mxFree(void* ptr);

SIMHOST_END_DECLS

#endif
