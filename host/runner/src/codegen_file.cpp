// The code-generation file: one Block record per block that wrote a settings record.
#include <zrun/codegen_file.hpp>

#include <zhost/settings.hpp>

#include <sstream>

namespace zorva::runner {

std::string codegenFile(const RunReport& report) {
    std::ostringstream out;
    writeCodegenFile(out, report);
    return out.str();
}

void writeCodegenFile(std::ostream& out, const RunReport& report) {
    for (const auto& b : report.blocks) {
        if (!b.codegen.record) continue;
        out << "Block {\n";
        out << "  Type \"S-Function\"\n";
        out << "  Name " << zorva::host::quote("<Root>/" + b.name) << "\n";
        out << "  FunctionName " << zorva::host::quote(b.sfunction) << "\n";
        out << b.codegen.record->layout("  ");
        out << "}\n";
    }
}

}  // namespace zorva::runner
