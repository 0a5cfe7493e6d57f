// What the validator may know of a particular module beyond what the module itself declares.
// Everything here is optional: without hints a module is validated from what it declares (its
// parameter count, ports and record), and every dialog parameter is tried as free text.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zorva::validate {

// How a block reads one of its dialog parameters.
enum class ParamKind { Unknown, Text, CheckBox, Choice, Number };
NLOHMANN_JSON_SERIALIZE_ENUM(ParamKind, {{ParamKind::Unknown, "unknown"},
                                         {ParamKind::Text, "text"},
                                         {ParamKind::CheckBox, "check-box"},
                                         {ParamKind::Choice, "choice"},
                                         {ParamKind::Number, "number"}})

struct ParamHint {
    std::string name;
    ParamKind kind = ParamKind::Unknown;
    std::vector<std::string> literals;  // the texts the block compares with (Choice, Text)
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ParamHint, name, kind, literals)

struct ModuleHints {
    // Whether the module exports mexfilerequiredapiversion (false: built against the host's older
    // interface, exporting only mexFunction).
    bool apiVersion = true;
    // By parameter index; may be shorter than the parameter count, or empty.
    std::vector<ParamHint> params;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ModuleHints, apiVersion, params)

// The hints for module sfunction (defaults when nothing is known of it).
ModuleHints moduleHints(std::string_view sfunction);

// Fixed error texts of the system that name no block (refusals of a port proposal); an error
// status that is one of these counts as explained.
const std::vector<std::string>& fixedRefusals();

}  // namespace zorva::validate
