// What the runner measured, in the forms the reports and the tools take: each block's facts as
// JSON and the texts of blocks and models made safe to show.
#pragma once

#include <zrun/run.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zorva::runner {

// {"blocks": [...]}: every block's facts, without labels.
nlohmann::ordered_json toJson(const RunReport& report);
// A block's facts as the JSON report holds them; its ports' and elements' "label" from labels
// (null where labels has none).
nlohmann::ordered_json toJson(const BlockReport& block, const zorva::host::DataTypeRegistry& types,
                              const PortLabels& labels = {});
nlohmann::ordered_json toJson(const zorva::host::SettingsEntry& entry);

// A text as the JSON report holds it: valid UTF-8 kept, each byte that begins no valid sequence
// shown as \xNN (a block may cut a text in the middle of a character), so the report is always
// valid JSON.
std::string validUtf8(std::string_view text);
// A text as the report for people shows it: as validUtf8, and every control character escaped
// (\n \r \t, others as \x1B or, for the C1 range, \u009B), so no text can move the cursor,
// recolour the terminal or forge a line of the report.
std::string printable(std::string_view text);

}  // namespace zorva::runner
