// Small texts of messages and reports, in one place for the runner, lint, validate and the command
// line: letter case ignored, counts with their nouns, lists, quotes and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::texts {

// The same ASCII letter whatever its case (or the same byte otherwise). Names of blocks, commands
// and files are compared with it; no locale is consulted.
bool sameIgnoringCase(char a, char b);
bool equalIgnoringCase(std::string_view a, std::string_view b);
// ASCII letters lowered, every other byte kept.
std::string lowercase(std::string_view s);

// The noun for n things: `one` when n is 1, `many` otherwise.
std::string_view noun(std::size_t n, std::string_view one, std::string_view many);
// n and its noun: "1 entry", "3 entries", "0 entries".
std::string plural(std::size_t n, std::string_view one, std::string_view many);

// The items separated by sep; `none` when there is none.
std::string joined(const std::vector<std::string>& items, std::string_view sep = ", ", std::string_view none = "");
// The items as a sentence lists them: "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items);
// A name as a message quotes it: in double quotes, unchanged.
std::string quoted(std::string_view s);
// At most `most` names quoted and listed, then "and N more": "\"A\", \"B\" and 3 more".
std::string quotedList(const std::vector<std::string>& names, std::size_t most = 4);

// The columns a UTF-8 text takes on a terminal: a wide or fullwidth character (CJK, Hangul,
// fullwidth forms, most emoji) two, a combining mark none, every other character one. A byte that
// does not begin a valid character counts one (it is shown escaped, or as one replacement sign).
std::size_t displayColumns(std::string_view utf8);

// A number as printf's "%g" writes it (six significant digits): "0.5", "1e+06", "-1".
std::string number(double v);
// An unsigned word in hexadecimal with upper-case digits: "0x300C0".
std::string hex(std::uint32_t v);

}  // namespace zorva::texts
