/* The settings record: the named entries a block writes for the target's code generator, laid out
 * by the host in the code-generation file.
 *
 * ssWriteRTWParamSettings(S, n, kind, name, value..., kind, name, value..., ...) writes the
 * block's one SFcnParamSettings record of n entries, in argument order. The arguments after each
 * kind:
 *
 *   SSWRITE_VALUE_STR              const char* name, const char* text
 *   SSWRITE_VALUE_QSTR             const char* name, const char* text
 *   SSWRITE_VALUE_VECT_STR         const char* name, const char* items, int count
 *                                  (count terminated texts stored back to back)
 *   SSWRITE_VALUE_NUM              const char* name, double value
 *   SSWRITE_VALUE_VECT             const char* name, const double* values, int length
 *   SSWRITE_VALUE_2DMAT            const char* name, const double* values, int rows, int cols
 *                                  (values by column)
 *   SSWRITE_VALUE_DTYPE_NUM        const char* name, const void* value, int dtInfo
 *   SSWRITE_VALUE_DTYPE_VECT       const char* name, const void* values, int length, int dtInfo
 *   SSWRITE_VALUE_DTYPE_2DMAT      const char* name, const void* values, int rows, int cols, int dtInfo
 *   SSWRITE_VALUE_DTYPE_ML_VECT    const char* name, const void* re, const void* im, int length, int dtInfo
 *   SSWRITE_VALUE_DTYPE_ML_2DMAT   const char* name, const void* re, const void* im, int rows, int cols, int dtInfo
 *
 * dtInfo is DTINFO(id, complex) for a built-in id; a complex DTYPE_NUM/VECT/2DMAT value holds real
 * and imaginary parts interleaved.
 *
 * In: mdlRTW only, at most once per call of it (one thread drives a model). Every text and array
 * is copied: the arguments stay the caller's and may be freed once the call returns. Returns 1
 * when the record was written. On an
 * empty or NULL name, a NULL value, a negative count or dimension, or a kind outside 0 to 10 it
 * writes nothing, sets the error status to a host diagnostic and returns 0. */
#ifndef SIMHOST_RTW_H
#define SIMHOST_RTW_H

#include "simhost/types.h"

typedef enum {
    SSWRITE_VALUE_STR = 0,
    SSWRITE_VALUE_QSTR = 1,
    SSWRITE_VALUE_VECT_STR = 2,
    SSWRITE_VALUE_NUM = 3,
    SSWRITE_VALUE_VECT = 4,
    SSWRITE_VALUE_2DMAT = 5,
    SSWRITE_VALUE_DTYPE_NUM = 6,
    SSWRITE_VALUE_DTYPE_VECT = 7,
    SSWRITE_VALUE_DTYPE_2DMAT = 8,
    SSWRITE_VALUE_DTYPE_ML_VECT = 9,
    SSWRITE_VALUE_DTYPE_ML_2DMAT = 10
} ssParamRecKind;

#define DTINFO(id, complex) ((int)(((complex) ? 0x10000 : 0) | ((id)&0xFFFF)))

SIMHOST_BEGIN_DECLS

SIMHOST_API int ssWriteRTWParamSettings(SimStruct* S, int n, ...);

SIMHOST_END_DECLS

#endif
