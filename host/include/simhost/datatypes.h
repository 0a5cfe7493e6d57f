/* Registered data types.
 *
 * The registry is shared by every block of a model: registering a name that is already held
 * returns the id it has. Registration is allowed only in mdlInitializeSizes, and only when the
 * host offers the matching service (ssHostOffers). */
#ifndef SIMHOST_DATATYPES_H
#define SIMHOST_DATATYPES_H

#include "simhost/types.h"

SIMHOST_BEGIN_DECLS

/* Registers a type named name (an identifier shorter than 32 characters). Returns its id, or
 * INVALID_DTYPE_ID when the name is not acceptable. */
SIMHOST_API DTypeId ssRegisterDataType(SimStruct* S, const char* name);

/* Sets the size in bytes of a registered type. Returns 1, or 0 when id is not a registered type,
 * size is not positive, or the type already has another size. */
SIMHOST_API int ssSetDataTypeSize(SimStruct* S, DTypeId id, int size);

/* Sets the zero value of a registered type whose size is set: size bytes copied from zero.
 * Returns 1, or 0 on failure. */
SIMHOST_API int ssSetDataTypeZero(SimStruct* S, DTypeId id, const void* zero);

SIMHOST_END_DECLS

#endif
