/* Registered data types: types of a block's own (a name, a size, a zero value) that ports may then
 * carry beside the built-in ones.
 *
 * The registry is the host's and shared by every block of a model: registering a name that is
 * already held returns the id it has, and a block instance lists each type it registered once.
 * Each operation that sets is allowed only in mdlInitializeSizes, and only when the host offers the
 * matching service (ssHostOffers); one thread drives a model. */
#ifndef SIMHOST_DATATYPES_H
#define SIMHOST_DATATYPES_H

#include "simhost/types.h"

SIMHOST_BEGIN_DECLS

/* Registers a type named name (an identifier shorter than 32 characters; copied, name stays the
 * caller's). Returns its id, or INVALID_DTYPE_ID when the name is not acceptable. In:
 * mdlInitializeSizes. */
SIMHOST_API DTypeId ssRegisterDataType(SimStruct* S, const char* name);

/* Sets the size in bytes of a registered type. Returns 1, or 0 when id is not a registered type,
 * size is not positive, or the type already has another size. In: mdlInitializeSizes. */
SIMHOST_API int ssSetDataTypeSize(SimStruct* S, DTypeId id, int size);

/* Sets the zero value of a registered type whose size is set: size bytes copied from zero (which
 * stays the caller's). Returns 1, or 0 on failure. In: mdlInitializeSizes. */
SIMHOST_API int ssSetDataTypeZero(SimStruct* S, DTypeId id, const void* zero);

/* The zero value of a registered type whose size is set, or NULL while none is set (a fault when
 * id is not such a type). In: any method. The bytes are the host's: the block never frees them. */
SIMHOST_API void* ssGetDataTypeZero(SimStruct* S, DTypeId id);

SIMHOST_END_DECLS

#endif
