// The texts the validator tries as dialog parameters: random and megabyte texts for fuzz rounds,
// and the texts worth trying first, from what is known of a block's parameters.
#pragma once

#include "check.hpp"

#include <string>
#include <vector>

namespace zorva::validate {

// A random text of printable, special, non-ASCII and control bytes (now and then a NUL): mostly
// short, at most maxLen bytes in most rounds, now and then a few thousand, now and then empty.
std::string randomText(Rng& r, std::size_t maxLen = 64);
// A megabyte of letters with quotes, backslashes and line breaks among them.
std::string longText(Rng& r);

// What a check box may be given: "on", "off" and their near misses.
const std::vector<std::string>& checkBoxValues();
// Numbers and near numbers: signs, the 32-bit limits and beyond, spaces, other notations.
const std::vector<std::string>& numberValues();

// The texts worth trying for parameter k: its literals and their near misses, check-box values
// and numbers.
std::vector<std::string> literalPool(const ModuleHints& hints, std::size_t k);
// Texts tried first when looking for texts the block accepts, for parameter k.
std::vector<std::string> baselineCandidates(const ModuleHints& hints, std::size_t k);

}  // namespace zorva::validate
