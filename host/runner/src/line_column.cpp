// Line and column of a byte of a model text (see zrun/line_column.hpp).
#include <zrun/line_column.hpp>

namespace zorva::runner {

std::string textPosition(std::string_view text, std::size_t byte) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace zorva::runner
