// Texts and parameters as the validator's messages show them: plain ASCII, cut to a readable size.
#pragma once

#include <zhost/instance.hpp>
#include <ztexts/texts.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zorva::validate {

using Params = std::vector<zorva::host::ParamValue>;

// A text quoted as the code-generation file quotes it, bytes outside ASCII as \xHH, cut after
// `shown` bytes (then with its size in bytes).
std::string show(std::string_view text, std::size_t shown = 24);
// An error status a message quotes (a longer cut).
std::string showError(std::string_view text);
// A parameter value: its text quoted, or "number <n>".
std::string show(const zorva::host::ParamValue& p);
// Parameter values as a list, the first 16 shown.
std::string show(const Params& ps);

using zorva::texts::joined;
using zorva::texts::plural;

}  // namespace zorva::validate
