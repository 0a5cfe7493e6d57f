/* The interface version of a module: added by the build to every module built against the current
 * interface (a module built against the older interface has none), as the platform's build adds
 * its version source. The host asks for it when it loads the module, outside any block. */
#include "simstruc_standin.h"

SIMHOST_MODULE_EXPORT void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver);

void mexfilerequiredapiversion(unsigned int* built_by_rel, unsigned int* target_api_ver) {
    if (built_by_rel) *built_by_rel = MEX_BUILT_BY_RELEASE;
    if (target_api_ver) *target_api_ver = MEX_TARGET_API_VERSION;
}
