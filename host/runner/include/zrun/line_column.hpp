// Where a byte of a model text stands, in the words of a message: "line L, column C".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorva::runner {

// "line L, column C" of a byte offset of text (both counted from 1; a line break ends a line, every
// other byte takes a column). An offset past the end names the place just after the last byte.
std::string textPosition(std::string_view text, std::size_t byte);

}  // namespace zorva::runner
