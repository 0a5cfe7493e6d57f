#include "commands.hpp"

#include "catalog/catalog.hpp"

#include <nlohmann/json.hpp>
#include <zrun/report.hpp>

#include <iostream>
#include <map>

namespace zcmd {

using Warning = LintWarning;

namespace {

std::string q(const std::string& s) { return "\"" + s + "\""; }

// The instance a block names, or nullopt when it names none (or names it with a number).
std::optional<std::string> instanceOf(const zrun::ModelBlock& b, const zcat::BlockInfo& info) {
    if (info.facts.instanceParam.empty()) return std::nullopt;
    for (std::size_t i = 0; i < info.table.params.size(); ++i) {
        if (info.table.params[i].name.view() != info.facts.instanceParam) continue;
        if (i >= b.params.size() || !b.params[i].isText) return std::nullopt;
        return b.params[i].text;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> instanceOf(const zrun::ModelBlock& b) {
    const zcat::BlockInfo* info = zcat::find(b.sfunction);
    return info ? instanceOf(b, *info) : std::nullopt;
}

std::vector<Warning> lintModel(const zrun::Model& model) {
    std::vector<Warning> out;
    // (kind, instance) -> blocks naming it
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> configured;
    std::vector<std::string> mcus;
    for (const auto& b : model.blocks) {
        const zcat::BlockInfo* info = zcat::find(b.sfunction);
        if (!info) {
            out.push_back({"unknown-block", "block " + q(b.name) + ": " + q(b.sfunction) + " is not a ZORVA block", {b.name}});
            continue;
        }
        if (b.params.size() != info->table.params.size())
            out.push_back({"param-count", "block " + q(b.name) + " (" + b.sfunction + ") has " +
                                              std::to_string(b.params.size()) + " parameters; the block takes " +
                                              std::to_string(info->table.params.size()),
                           {b.name}});
        if (b.sfunction == "Mcu_Setup") mcus.push_back(b.name);
        if (info->facts.onePerInstance)
            if (auto inst = instanceOf(b, *info)) configured[{b.sfunction, *inst}].push_back(b.name);
    }
    for (const auto& [key, names] : configured) {
        if (names.size() < 2) continue;
        std::string list;
        for (std::size_t i = 0; i < names.size(); ++i)
            list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + q(names[i]);
        out.push_back({"duplicate-instance",
                       "blocks " + list + " (" + key.first + ") all configure instance " + q(key.second), names});
    }
    for (const auto& b : model.blocks) {
        const zcat::BlockInfo* info = zcat::find(b.sfunction);
        if (!info || info->facts.configuredBy.empty()) continue;
        auto inst = instanceOf(b, *info);
        if (!inst) continue;
        if (!configured.count({std::string(info->facts.configuredBy), *inst}))
            out.push_back({"unconfigured-instance",
                           "block " + q(b.name) + " (" + b.sfunction + ") acts on instance " + q(*inst) +
                               ", which no " + std::string(info->facts.configuredBy) + " block configures",
                           {b.name}});
    }
    if (mcus.size() != 1) {
        std::string msg = mcus.empty() ? "the model has no Mcu_Setup block; it needs exactly one"
                                       : "the model has " + std::to_string(mcus.size()) +
                                             " Mcu_Setup blocks; it needs exactly one";
        out.push_back({"mcu-count", msg, mcus});
    }
    return out;
}


int lint(const std::string& modelPath, const zrun::ModelLimits& limits, bool asJson) {
    zrun::Model model;
    if (!loadModel(modelPath, limits, model)) return kRefused;
    auto warnings = lintModel(model);
    if (asJson) {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (const auto& w : warnings) arr.push_back({{"rule", w.rule}, {"message", w.message}, {"blocks", w.blocks}});
        std::cout << nlohmann::ordered_json{{"warnings", arr}}.dump(2) << "\n";
    } else {
        for (const auto& w : warnings) std::cout << "warning [" << w.rule << "]: " << zrun::printable(w.message) << "\n";
        std::cout << modelPath << ": " << warnings.size() << (warnings.size() == 1 ? " warning\n" : " warnings\n");
    }
    return warnings.empty() ? 0 : 1;
}

}  // namespace zcmd
