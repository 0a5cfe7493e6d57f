// Quoting texts for the code-generation file and the reports.
#include "quoting.hpp"

#include <string>

namespace zorva::host {

bool isBareToken(std::string_view text) { return bare(text); }

std::string quote(std::string_view text) {
    std::string out(quotedSize(text), '\0');  // sized once
    writeQuoted(out.data(), text);
    return out;
}

}  // namespace zorva::host
