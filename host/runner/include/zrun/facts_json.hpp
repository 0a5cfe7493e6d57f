// What the runner measured, as JSON: each block's facts and the settings entries, as the JSON
// report holds them.
#pragma once

#include <zrun/run.hpp>

#include <nlohmann/json.hpp>

namespace zorva::runner {

// {"blocks": [...]}: every block's facts, without labels.
nlohmann::ordered_json toJson(const RunReport& report);
// A block's facts as the JSON report holds them; its ports' and elements' "label" from labels
// (null where labels has none).
nlohmann::ordered_json toJson(const BlockReport& block, const zorva::host::DataTypeRegistry& types,
                              const PortLabels& labels = {});
nlohmann::ordered_json toJson(const zorva::host::SettingsEntry& entry);

// The words the JSON report gives a port's frame setting ("no", "yes", "inherited") and its
// optimisation options ("SS_NOT_REUSABLE_AND_GLOBAL", "SS_REUSABLE_AND_LOCAL"); nullptr for a
// value without one (the report then shows null, or the number).
const char* frameWord(Frame_T frame);
const char* optimOptsWord(unsigned options);

}  // namespace zorva::runner
