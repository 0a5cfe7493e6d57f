// The catalogue of every block: its S-function name, its table (the same constant the module is
// built from) and what the model checks need to know of it.
#pragma once

#include <zorva/table.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zcat {

struct BlockInfo {
    std::string_view sfunction;
    zorva::TableView table;
    // The parameter naming the peripheral instance the block acts on ("" when none).
    std::string_view instanceParam{};
    // A model holds at most one block of this kind per instance (a configuration block).
    bool onePerInstance = false;
    // The kind of block that must configure this block's instance in the same model ("" none).
    std::string_view configuredBy{};
    // How the ports follow from the configuration, for the block reference.
    std::string_view ports{};
    // The block's purpose when it differs from its table's (one definition built as several).
    std::string_view purposeOverride{};
    std::string_view purpose() const { return purposeOverride.empty() ? table.purpose : purposeOverride; }
};

// Every block, in the order of the reference documentation.
std::span<const BlockInfo> blocks();
const BlockInfo* find(std::string_view sfunction);

// The parameter names of a block, in index order; nullopt for a name the catalogue lacks.
std::optional<std::vector<std::string>> paramNames(std::string_view sfunction);

const char* decodingName(zorva::Decoding d);

}  // namespace zcat
