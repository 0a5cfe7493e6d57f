/* Conformance tree: the fixed-size and the S-function scalar types.
 *
 * Written from the public reference pages alone (their syntax lines name these types; the pages
 * describe time_T and friends as living in this header). Where a page states what a type is, it is
 * that: real_T is double ("double (real_T)"). Where no page says, the choice is the plain C type of
 * that name's meaning; code must not depend on the underlying type of any of them. */
#ifndef CONFORMANCE_TMWTYPES_H
#define CONFORMANCE_TMWTYPES_H

#include <stddef.h>
#include <stdint.h>

typedef int8_t int8_T;
typedef uint8_t uint8_T;
typedef int16_t int16_T;
typedef uint16_t uint16_T;
typedef int32_t int32_T;
typedef uint32_t uint32_T;
typedef float real32_T;
typedef double real64_T;

typedef double real_T;
typedef real_T time_T;
typedef int int_T;
typedef unsigned int uint_T;
typedef char char_T;
typedef unsigned char uchar_T;
/* The pages use boolean_T for true/false results; its width is not given. */
typedef unsigned char boolean_T;

#endif
