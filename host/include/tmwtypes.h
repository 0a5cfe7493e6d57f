/* The fixed-size types of the S-function and MEX interfaces, as the host stand-in defines them:
 * the names module sources use for integers, reals, characters and array sizes. */
#ifndef SIMHOST_TMWTYPES_H
#define SIMHOST_TMWTYPES_H

#include <stddef.h>
#include <stdint.h>

typedef int8_t int8_T;
typedef uint8_t uint8_T;
typedef int16_t int16_T;
typedef uint16_t uint16_T;
typedef int32_t int32_T;
typedef uint32_t uint32_T;
typedef int64_t int64_T;
typedef uint64_t uint64_T;
typedef float real32_T;
typedef double real64_T;
typedef double real_T;
typedef double time_T;
typedef int int_T;
typedef unsigned int uint_T;
typedef unsigned long ulong_T;
typedef char char_T;
typedef unsigned char uchar_T;
typedef char_T byte_T;
/* A truth value of one byte: 0 false, 1 true (its representation is the stand-in's choice). */
typedef unsigned char boolean_T;

/* Array sizes and indices (the 64-bit array interface). */
typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;

#endif
