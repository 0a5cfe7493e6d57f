/* Host arrays and the host allocator: the values the host hands a block, and the memory a block
 * borrows from its host.
 *
 * Dialog parameters arrive as host arrays: a row of characters, or (when the model says so) a
 * numeric array; an array stays the host's. Buffers from mxMalloc are the calling block's until it
 * frees them and are counted per block; a buffer left unreleased at the end of a run is reported
 * against the block that took it. Every operation here may be called in any method (one thread
 * drives a model, so the allocator needs no lock). */
#ifndef SIMHOST_MX_H
#define SIMHOST_MX_H

#include "simhost/types.h"

SIMHOST_BEGIN_DECLS

/* Number of columns of a; for a character row, its character count. 0 for a null array. In: any
 * method. */
SIMHOST_API size_t mxGetN(const mxArray* a);

/* Nonzero when a is a character array. In: any method. */
SIMHOST_API int mxIsChar(const mxArray* a);

/* Copies the characters of a into buf (buflen bytes), always terminated when buflen > 0.
 * Returns 0 when a is a character array that fitted whole; 1 otherwise (not text, null, or
 * truncated: a truncated copy still holds the first buflen-1 characters). buf is the caller's;
 * nothing is written when buflen is 0. In: any method. */
SIMHOST_API int mxGetString(const mxArray* a, char* buf, size_t buflen);

/* A buffer of n bytes from the host allocator, owned by the calling block until it passes it to
 * mxFree. Returns NULL only when n cannot be allocated. In: any method (outside every method the
 * buffer belongs to no block). */
SIMHOST_API void* mxMalloc(size_t n);

/* Releases a buffer from mxMalloc. NULL is ignored; any pointer the allocator did not hand out
 * (or already took back) is a module fault and is left alone. In: any method, by the block that
 * took the buffer. */
SIMHOST_API void mxFree(void* p);

SIMHOST_END_DECLS

#endif
