// The code-generation file: one Block record per block that wrote a settings record.
#include <zrun/codegen_file.hpp>

#include <zhost/settings.hpp>

#include <sstream>
#include <string>

namespace zorva::runner {

std::string codegenFile(const RunReport& report) {
    std::ostringstream out;
    writeCodegenFile(out, report);
    return out.str();
}

void writeCodegenFile(std::ostream& out, const RunReport& report) {
    // Made in memory and handed to the stream in large pieces: a stream's cost per insertion
    // would otherwise be much of the writing.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string text;
    text.reserve(kPiece + 4096);
    for (const auto& b : report.blocks) {
        if (!b.codegen.record) continue;
        text.append("Block {\n  Type \"S-Function\"\n  Name ");
        text.append(zorva::host::quote("<Root>/" + b.name));
        text.append("\n  FunctionName ");
        text.append(zorva::host::quote(b.sfunction));
        text += '\n';
        b.codegen.record->appendLayout(text, "  ");
        text.append("}\n");
        if (text.size() >= kPiece) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace zorva::runner
