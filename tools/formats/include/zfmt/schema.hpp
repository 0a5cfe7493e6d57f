// The JSON Schema of a model file, for editors and validators: the top-level fields, and per block
// kind (selected on "sfunction") its parameters by name, each with what the block does with it,
// check boxes as "on"/"off", choices as the block's literals, counts as digits within their range,
// the list form with its exact length, and the wiring fields by port index. Made from the block
// catalogue, so it says of a block only what the block's own table and facts say.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace zorva::formats {

// The schema (JSON Schema draft 2020-12).
nlohmann::ordered_json modelSchema();

// The URI of the draft the schema is written in.
inline constexpr const char* kSchemaDraft = "https://json-schema.org/draft/2020-12/schema";

// A regular expression (ECMA-262 and Python alike, anchored) matched by exactly the decimal texts of
// the whole numbers from lo to hi (0 <= lo <= hi), leading zeros allowed, nothing else.
std::string countPattern(std::int64_t lo, std::int64_t hi);

// One line on what block kind sfunction does with its parameter at index: how it reads the text,
// which ports or record entries follow from it. Empty for an unknown kind or index.
std::string paramDescription(const std::string& sfunction, std::size_t index);

}  // namespace zorva::formats
