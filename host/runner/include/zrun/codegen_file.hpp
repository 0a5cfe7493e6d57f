// The code-generation file of a run, as the target's code generator reads it.
#pragma once

#include <zrun/run.hpp>

#include <ostream>
#include <string>

namespace zorva::runner {

// One Block record per block that wrote a settings record, in model order.
std::string codegenFile(const RunReport& report);
void writeCodegenFile(std::ostream& out, const RunReport& report);  // the same, written as it is made

}  // namespace zorva::runner
