// The catalogue of every block: the block definitions themselves (the same constants the modules
// are built from), by S-function name. What describe, lint, validate and named parameters know of
// a block is its table and its facts.
#pragma once

#include <zorva/facts.hpp>
#include <zorva/table.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zcat {

struct BlockInfo {
    std::string_view sfunction;  // facts.sfunction
    zorva::TableView table;
    zorva::Facts facts;
    std::string_view purpose() const { return table.purpose; }
};

// Every block, in the order of the reference documentation.
std::span<const BlockInfo> blocks();
const BlockInfo* find(std::string_view sfunction);

// The parameter names of a block, in index order; nullopt for a name the catalogue lacks.
std::optional<std::vector<std::string>> paramNames(std::string_view sfunction);

const char* decodingName(zorva::Decoding d);

// Whether b's facts label the ports of group.
bool labels(const BlockInfo& b, zorva::PortGroup group);
// The labels of the ports of group that b declares when configured with texts (by parameter
// index; a missing text counts as empty), in port order. Empty when the group is not labelled.
std::vector<std::string_view> portLabels(const BlockInfo& b, zorva::PortGroup group,
                                         std::span<const std::string_view> texts);

}  // namespace zcat
