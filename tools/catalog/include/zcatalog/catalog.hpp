// The catalogue of every block: the block definitions themselves (the same constants the modules
// are built from), by S-function name. What describe, lint, validate and named parameters know of
// a block is its table and its facts.
#pragma once

#include <zorva/facts.hpp>
#include <zorva/table.hpp>
#include <zrun/model.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::catalog {

struct BlockInfo {
    std::string_view sfunction;  // facts.sfunction
    zorva::TableView table;
    zorva::Facts facts;
    std::string_view purpose() const { return table.purpose; }
};

// Every block, in the order of the reference documentation.
std::span<const BlockInfo> blocks();
const BlockInfo* find(std::string_view sfunction);
// The same, letter case ignored (for people typing a name).
const BlockInfo* findIgnoringCase(std::string_view sfunction);

// The parameters of a block for the named form, in index order: a check box of the mask left out
// is "off" (what the record holds for an unticked box), whatever the block compares it with; any
// other parameter the empty text. nullopt for a name the catalogue lacks.
std::optional<std::vector<zorva::runner::ParamSlot>> paramNames(std::string_view sfunction);

// The text a parameter left out of the named form gets.
std::string unsetText(const zorva::Param& p);

const char* decodingName(zorva::Decoding d);

// Whether b's facts label the ports of group.
bool labels(const BlockInfo& b, zorva::PortGroup group);
// The labels of the ports of group that b declares when configured with texts (by parameter
// index; a missing text counts as empty), in port order. Empty when the group is not labelled.
std::vector<std::string_view> portLabels(const BlockInfo& b, zorva::PortGroup group,
                                         std::span<const std::string_view> texts);

}  // namespace zorva::catalog
