#include <zlint/lint.hpp>

#include "catalog/catalog.hpp"

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>

namespace zorva::lint {

namespace {

constexpr std::array kRules = {
    Rule{"unknown-block", "a block whose S-function is not one of the ZORVA blocks"},
    Rule{"param-count", "a block given more or fewer parameters than it takes"},
    Rule{"check-box", "a check box other than exactly \"on\" or \"off\" (the block reads it as off)"},
    Rule{"choice", "a text that is none of the literals the block compares it with"},
    Rule{"count", "a count with a sign, an exponent or characters after its digits, or out of range"},
    Rule{"not-text", "a parameter given as a number: the blocks read texts only and refuse it"},
    Rule{"unset-params", "parameters left out of a named block that the record will hold as empty texts"},
    Rule{"duplicate-instance", "two configuration blocks for one peripheral instance"},
    Rule{"unconfigured-instance", "an I2S read or stream control block whose instance no I2S configuration names"},
    Rule{"gpio-pin", "two blocks writing the same pin of one GPIO port"},
    Rule{"mcu-count", "a model without exactly one Mcu_Setup block"},
};

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string who(const zorva::runner::ModelBlock& b) { return "block " + q(b.name) + " (" + b.sfunction + ")"; }

// The instance a block names, or nullopt when it names none (or names it with a number).
std::optional<std::string> instanceOf(const zorva::runner::ModelBlock& b, const zorva::catalog::BlockInfo& info) {
    if (info.facts.instanceParam.empty()) return std::nullopt;
    for (std::size_t i = 0; i < info.table.params.size(); ++i) {
        if (info.table.params[i].name.view() != info.facts.instanceParam) continue;
        if (i >= b.params.size() || !b.params[i].isText) return std::nullopt;
        return b.params[i].text;
    }
    return std::nullopt;
}

// The pins a block writes or toggles: the pins whose check box is "on".
std::vector<int> pinsOf(const zorva::runner::ModelBlock& b, const zorva::catalog::BlockInfo& info) {
    std::vector<int> out;
    const auto& pins = info.facts.pinParams;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        auto i = static_cast<std::size_t>(pins[k]);
        if (i < b.params.size() && b.params[i].isText && b.params[i].text == "on") out.push_back(static_cast<int>(k));
    }
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string judgeCount(const zorva::Param& p, std::string_view text) {
    if (text.empty()) return "";  // left out: the unset-params rule says so
    const std::string t = q(text);
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return t + " has a sign; write the count as digits only";
    std::size_t digits = i;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits == i) return t + " does not begin with a whole number";
    std::string_view number = text.substr(i, digits - i);
    std::string_view rest = text.substr(digits);
    if (i > 0) return t + " has blanks before its digits; write the count as digits only";
    if (!rest.empty()) {
        bool exponent = (rest[0] == 'e' || rest[0] == 'E') && rest.size() > 1 &&
                        (std::isdigit(static_cast<unsigned char>(rest[1])) || rest[1] == '+' || rest[1] == '-');
        if (exponent)
            return t + " is read as " + std::string(number) + ": an exponent is not read; write the count as digits";
        return t + " is read as " + std::string(number) + "; the characters after the digits are ignored";
    }
    // Compared as digit strings: a count may be far beyond 64 bits.
    std::string_view v = number;
    while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
    auto above = [&](std::int64_t bound) {
        std::string b = std::to_string(bound);
        return v.size() != b.size() ? v.size() > b.size() : v > std::string_view(b);
    };
    if (above(p.max) || (p.min > 0 && !above(p.min - 1)))
        return t + " lies outside " + std::to_string(p.min) + " to " + std::to_string(p.max);
    return "";
}

void add(std::vector<Finding>& out, const char* rule, const zorva::runner::ModelBlock& b, std::string message,
         std::string param = {}, std::string instance = {}) {
    out.push_back({rule, std::move(message), {b.name}, std::move(instance), std::move(param)});
}

// The value rules and the unset-params rule for one block whose parameter count is right.
void valueRules(std::vector<Finding>& out, const zorva::runner::ModelBlock& b, const zorva::catalog::BlockInfo& info) {
    const auto& params = info.table.params;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!b.params[i].isText) {
            char number[32];
            std::snprintf(number, sizeof number, "%.17g", b.params[i].number);
            std::string name(params[i].name.view());
            add(out, "not-text", b,
                who(b) + ": " + name + ": the number " + number +
                    " is not a text, and the block takes texts only; write \"" + number + "\"",
                name);
            continue;
        }
        std::string what = judgeValue(params[i], b.params[i].text);
        if (what.empty()) continue;
        const char* rule = params[i].decoding == zorva::Decoding::CheckBox ? "check-box"
                           : params[i].decoding == zorva::Decoding::Choice ? "choice"
                                                                           : "count";
        std::string name(params[i].name.view());
        add(out, rule, b, who(b) + ": " + name + ": " + what, name);
    }
    std::vector<std::string> empty;
    for (int k : b.leftOut) {
        auto i = static_cast<std::size_t>(k);
        if (i < b.params.size() && b.params[i].isText && b.params[i].text.empty())
            empty.emplace_back(params[i].name.view());
    }
    if (empty.empty()) return;
    std::string list;
    for (std::size_t i = 0; i < empty.size() && i < 8; ++i) list += (i ? ", " : "") + empty[i];
    if (empty.size() > 8) list += " and " + std::to_string(empty.size() - 8) + " more";
    add(out, "unset-params", b,
        who(b) + ": " + std::to_string(empty.size()) +
            (empty.size() == 1 ? " parameter left out is an empty text" : " parameters left out are empty texts") +
            " in the record: " + list);
}

}  // namespace

std::span<const Rule> rules() { return kRules; }

std::string nameList(const std::vector<std::string>& names, std::size_t most) {
    std::size_t shown = names.size() > most ? most : names.size();
    std::string list;
    for (std::size_t i = 0; i < shown; ++i) {
        bool last = i + 1 == shown && shown == names.size();
        list += (i == 0 ? "" : last ? " and " : ", ") + q(names[i]);
    }
    if (shown < names.size()) list += " and " + std::to_string(names.size() - shown) + " more";
    return list;
}

std::string judgeValue(const zorva::Param& p, std::string_view text) {
    switch (p.decoding) {
        case zorva::Decoding::Text:
            return "";
        case zorva::Decoding::CheckBox:
            if (text == "on" || text == "off") return "";
            return q(text) + " is read as off; a check box is on only as \"on\"";
        case zorva::Decoding::Choice: {
            for (auto l : p.literals)
                if (text == l) return "";
            if (p.literals.size() == 1) {
                // One literal against any other text: only a near miss of the literal is a mistake.
                if (!sameIgnoringCase(trimmed(text), p.literals[0])) return "";
                return q(text) + " is not " + q(p.literals[0]) + "; only that exact text counts as it";
            }
            if (text.empty()) return "";  // left out: the unset-params rule says so
            std::vector<std::string> known;
            std::string all;
            for (auto l : p.literals) {
                known.emplace_back(l);
                all += (all.empty() ? "" : ", ") + std::string(l);
            }
            return q(text) + " is none of the texts the block knows (" + all +
                   "); closest: " + q(zorva::runner::closestNames(text, known, 1).front());
        }
        case zorva::Decoding::Number:
            return judgeCount(p, text);
    }
    return "";
}

std::vector<Finding> lintModel(const zorva::runner::Model& model) {
    std::vector<Finding> out;
    // (kind, instance) -> blocks naming it
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> configured;
    std::vector<std::string> mcus;
    for (const auto& b : model.blocks) {
        const zorva::catalog::BlockInfo* info = zorva::catalog::find(b.sfunction);
        if (!info) {
            add(out, "unknown-block", b, "block " + q(b.name) + ": " + q(b.sfunction) + " is not a ZORVA block");
            continue;
        }
        if (b.params.size() != info->table.params.size())
            add(out, "param-count", b,
                who(b) + " has " + std::to_string(b.params.size()) + " parameters; the block takes " +
                    std::to_string(info->table.params.size()));
        else
            valueRules(out, b, *info);
        if (b.sfunction == "Mcu_Setup") mcus.push_back(b.name);
        if (info->facts.onePerInstance)
            if (auto inst = instanceOf(b, *info)) configured[{b.sfunction, *inst}].push_back(b.name);
    }
    for (const auto& [key, names] : configured) {
        if (names.size() < 2) continue;
        out.push_back({"duplicate-instance",
                       "blocks " + nameList(names) + " (" + key.first + ") all configure instance " + q(key.second),
                       names, key.second, std::string(zorva::catalog::find(key.first)->facts.instanceParam)});
    }
    for (const auto& b : model.blocks) {
        const zorva::catalog::BlockInfo* info = zorva::catalog::find(b.sfunction);
        if (!info || info->facts.configuredBy.empty()) continue;
        auto inst = instanceOf(b, *info);
        if (!inst) continue;
        if (!configured.count({std::string(info->facts.configuredBy), *inst}))
            add(out, "unconfigured-instance", b,
                who(b) + " acts on instance " + q(*inst) + ", which no " + std::string(info->facts.configuredBy) +
                    " block configures",
                std::string(info->facts.instanceParam), *inst);
    }
    // pin of a port -> the blocks writing it, in model order
    std::map<std::pair<std::string, int>, std::vector<std::string>> pins;
    std::vector<std::pair<std::string, int>> pinOrder;
    for (const auto& b : model.blocks) {
        const zorva::catalog::BlockInfo* info = zorva::catalog::find(b.sfunction);
        if (!info || b.params.size() != info->table.params.size()) continue;
        auto port = instanceOf(b, *info);
        if (!port) continue;
        for (int pin : pinsOf(b, *info)) {
            auto& names = pins[{*port, pin}];
            if (names.empty()) pinOrder.push_back({*port, pin});
            names.push_back(b.name);
        }
    }
    for (const auto& key : pinOrder) {
        const auto& names = pins[key];
        if (names.size() < 2) continue;
        out.push_back(
            {"gpio-pin",
             "blocks " + nameList(names) + " all write pin " + std::to_string(key.second) + " of port " + q(key.first),
             names, key.first, "Pin" + std::to_string(key.second)});
    }
    if (mcus.size() != 1) {
        std::string msg = mcus.empty() ? "the model has no Mcu_Setup block; it needs exactly one"
                                       : "the model has " + std::to_string(mcus.size()) + " Mcu_Setup blocks (" +
                                             nameList(mcus) + "); it needs exactly one";
        out.push_back({"mcu-count", msg, mcus, {}, {}});
    }
    return out;
}

std::vector<Resource> resources(const zorva::runner::Model& model) {
    std::vector<Resource> out;
    std::map<std::string, std::size_t> at;
    for (const auto& b : model.blocks) {
        const zorva::catalog::BlockInfo* info = zorva::catalog::find(b.sfunction);
        if (!info) continue;
        auto inst = instanceOf(b, *info);
        if (!inst || inst->empty()) continue;
        auto [it, fresh] = at.emplace(*inst, out.size());
        if (fresh) out.push_back({*inst, {}, false, {}});
        ResourceUser u{b.name, b.sfunction, info->facts.onePerInstance ? "configures" : "uses", {}};
        if (!info->facts.pinParams.empty() && b.params.size() == info->table.params.size()) {
            u.pins = pinsOf(b, *info);
            std::string list;
            for (int p : u.pins) list += (list.empty() ? "" : ", ") + std::to_string(p);
            u.role = u.pins.empty() ? "writes no pin" : (u.pins.size() == 1 ? "writes pin " : "writes pins ") + list;
        }
        out[it->second].users.push_back(std::move(u));
    }
    // The conflicts are lint's, so the two never disagree.
    for (const auto& f : lintModel(model)) {
        if (f.rule != "duplicate-instance" && f.rule != "gpio-pin") continue;
        auto it = at.find(f.instance);
        if (it == at.end()) continue;
        out[it->second].conflict = true;
        out[it->second].why.push_back(f.message);
    }
    return out;
}

nlohmann::ordered_json toJson(const std::vector<Resource>& resources) {
    auto arr = nlohmann::ordered_json::array();
    for (const auto& r : resources) {
        auto users = nlohmann::ordered_json::array();
        for (const auto& u : r.users)
            users.push_back({{"block", u.block}, {"sfunction", u.sfunction}, {"role", u.role}, {"pins", u.pins}});
        arr.push_back({{"instance", r.instance}, {"users", users}, {"conflict", r.conflict}, {"why", r.why}});
    }
    return arr;
}

nlohmann::ordered_json toJson(const Finding& f) {
    return {{"rule", f.rule},
            {"message", f.message},
            {"blocks", f.blocks},
            {"instance", f.instance.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.instance)},
            {"param", f.param.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.param)}};
}

nlohmann::ordered_json toJson(const std::vector<Finding>& findings) {
    auto arr = nlohmann::ordered_json::array();
    for (const auto& f : findings) arr.push_back(toJson(f));
    return arr;
}

}  // namespace zorva::lint
