// What the framework knows of the module it is linked into: the S-function name and the block's
// table. Defined once per module by ZORVA_S_FUNCTION.
#pragma once

#include <zorva/table.hpp>

namespace zorva {

struct ModuleInfo {
    const char* name;  // the compiled-in S-function name
    TableView table;
};

extern const ModuleInfo thisModule;

}  // namespace zorva
