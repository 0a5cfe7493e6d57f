// What a run reports: the JSON report, the report for people, and the code-generation file.
#pragma once

#include <zrun/run.hpp>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace zrun {

nlohmann::ordered_json toJson(const RunReport& report);
nlohmann::ordered_json toJson(const BlockReport& block, const zhost::DataTypeRegistry& types);
nlohmann::ordered_json toJson(const zhost::SettingsEntry& entry);

// The same facts for people: per block a short table, its ports drawn, the record, errors.
std::string toText(const RunReport& report);
void writeText(std::ostream& out, const RunReport& report);  // the same, written as it is made

// One Block record per block that wrote a settings record, in model order.
std::string codegenFile(const RunReport& report);
void writeCodegenFile(std::ostream& out, const RunReport& report);  // the same, written as it is made

}  // namespace zrun
