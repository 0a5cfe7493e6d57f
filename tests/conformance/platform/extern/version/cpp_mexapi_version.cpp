/* Conformance tree: the version entry point for a project built without C (see
 * c_mexapi_version.c, which this includes with C linkage). */
extern "C" {
#include "c_mexapi_version.c"
}
