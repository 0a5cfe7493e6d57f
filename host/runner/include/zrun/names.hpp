// Names as the runner and the tools meet them: which S-function names a module may have, and the
// known names closest to a mistyped one (for "closest: ..." in messages).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::runner {

// A valid S-function name: a letter, then letters, digits or underscores, at most 63 characters.
bool isValidSFunctionName(std::string_view name);

// Up to `most` of known, closest to name first (edit distance, letter case ignored; of equally
// close names, the one known first).
std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string>& known,
                                      std::size_t most = 3);

// "unknown block kind "pin_output"; closest: Pin_Output", saying so when only the letter case
// differs (a kind is its S-function name, exactly), then "; " and detail when given: why sfunction
// is none of kinds.
std::string unknownKind(std::string_view sfunction, const std::vector<std::string>& kinds,
                        std::string_view detail = {});

}  // namespace zorva::runner
