// The JSON Schema of model files, made from the block catalogue (see zfmt/schema.hpp).
#include <zfmt/schema.hpp>

#include "blocks/can/transmit.hpp"
#include <zcatalog/catalog.hpp>

#include <zhost/host.hpp>

#include <string_view>
#include <vector>

namespace zorva::formats {

namespace {

using json = nlohmann::ordered_json;

std::string q(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string quotedList(std::span<const std::string_view> literals) {
    std::string s;
    for (std::size_t i = 0; i < literals.size(); ++i)
        s += (i == 0 ? "" : i + 1 == literals.size() ? " or " : ", ") + q(literals[i]);
    return s;
}

// Zero digits give the empty pattern, so callers can append the result without a test of their
// own.
std::string anyDigits(std::size_t k) {
    if (k == 0) return "";
    if (k == 1) return "[0-9]";
    return "[0-9]{" + std::to_string(k) + "}";
}

// Equal ends give the bare digit, otherwise a class such as "[3-7]". The caller has to keep a <=
// b.
std::string digitClass(char a, char b) {
    if (a == b) return std::string(1, a);
    return std::string("[") + a + "-" + b + "]";
}

// Also true for the empty text. sameLength relies on this when one digit is left: both ends then
// count as complete, and the range becomes a single digit class.
bool all(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

// Several alternatives need the group, since | binds more weakly than a digit put in front of them
// or the $ behind them.
std::string alternatives(const std::vector<std::string>& alts) {
    if (alts.size() == 1) return alts[0];
    std::string s = "(?:";
    for (std::size_t i = 0; i < alts.size(); ++i) s += (i ? "|" : "") + alts[i];
    return s + ")";
}

// The digit strings of one length from a to b (a <= b, both of that length).
std::string sameLength(const std::string& a, const std::string& b) {
    if (a.empty()) return "";
    if (a == b) return a;
    // A shared first digit is written once and the rest is solved the same way. Past this line
    // a[0] < b[0], and the range splits by first digit into at most three parts.
    if (a[0] == b[0]) return std::string(1, a[0]) + sameLength(a.substr(1), b.substr(1));
    const std::size_t k = a.size() - 1;
    const std::string lowRest = a.substr(1), highRest = b.substr(1);
    std::vector<std::string> alts;
    char from = a[0], to = b[0];
    // Take 250 to 731. The low part is 250 to 299, written "2[5-9][0-9]", and the middle then
    // starts at 3. Had a been 200, its first digit would be complete and would belong to the
    // middle part.
    if (!all(lowRest, '0')) {
        alts.push_back(std::string(1, a[0]) + sameLength(lowRest, std::string(k, '9')));
        ++from;
    }
    // The high end mirrors this. In 731 the rest "31" is not all nines, so the middle stops at 6,
    // giving "[3-6][0-9]{2}", and 700 to 731 becomes "7(?:[0-2][0-9]|3[0-1])". With 799 the middle
    // would run up to 7.
    const bool highWhole = all(highRest, '9');
    if (!highWhole) --to;
    // The middle can be empty: from 250 to 331, from is 3 and to is 2.
    if (from <= to) alts.push_back(digitClass(from, to) + anyDigits(k));
    if (!highWhole) alts.push_back(std::string(1, b[0]) + sameLength(std::string(k, '0'), highRest));
    return alternatives(alts);
}

// How the block reads a parameter's text, as one clause.
std::string decodingClause(const zorva::Param& p) {
    switch (p.decoding) {
        case zorva::Decoding::CheckBox:
            return "check box: \"on\" or \"off\" (on only for exactly \"on\")";
        case zorva::Decoding::Choice:
            // Tested before the number of literals, so that a mask check box with a single literal
            // is still described as a check box. valueSchema tests in the same order.
            if (p.maskCheckBox)
                return "check box of the mask (\"on\" or \"off\"), compared with " + quotedList(p.literals);
            if (p.literals.size() == 1)
                return "compared with " + q(p.literals[0]) + ": that exact text or any other but the empty text";
            return "choice: one of " + quotedList(p.literals);
        case zorva::Decoding::Number:
            return "count: a whole number from " + std::to_string(p.min) + " to " + std::to_string(p.max) +
                   ", digits only";
        case zorva::Decoding::Text:
            break;
    }
    return "text";
}

const char* groupName(zorva::PortGroup g) {
    switch (g) {
        case zorva::PortGroup::Input:
            return "input";
        case zorva::PortGroup::Output:
            return "output";
        case zorva::PortGroup::Element:
            return "function-call element";
    }
    return "port";
}

// The words paramDescription puts after "declared when it". Off reads as not "on" because a check
// box is on only for exactly that text. Above without a literal means above the empty text, which
// holds for every non-empty one. Always gives an empty clause, since it tests no text.
std::string testClause(const zorva::When& w) {
    switch (w.test) {
        case zorva::When::Test::On:
            return "is \"on\"";
        case zorva::When::Test::Off:
            return "is not \"on\"";
        case zorva::When::Test::OneOf:
            return "is " + quotedList(w.literals);
        case zorva::When::Test::Above:
            return w.literals.empty() ? "is not empty" : "sorts above " + q(w.literals[0]);
        case zorva::When::Test::Always:
            break;
    }
    return "";
}

// The string schema of the texts the block reads as meant for parameter p.
json valueSchema(const zorva::Param& p, const std::string& description) {
    json s = {{"description", description}};
    switch (p.decoding) {
        case zorva::Decoding::CheckBox:
            s["enum"] = {"on", "off"};
            s["default"] = zorva::catalog::unsetText(p);
            break;
        case zorva::Decoding::Choice:
            if (p.maskCheckBox) {
                // What another text does depends on the block's other texts (lint's pin rules).
                s["type"] = "string";
                s["examples"] = {"on", "off"};
                s["default"] = zorva::catalog::unsetText(p);
            } else if (p.literals.size() == 1) {
                // One literal against any other text: every text but the empty one is read as meant.
                s["type"] = "string";
                s["minLength"] = 1;
                s["examples"] = {std::string(p.literals[0])};
            } else {
                json e = json::array();
                for (auto l : p.literals) e.push_back(std::string(l));
                s["enum"] = e;
            }
            break;
        case zorva::Decoding::Number:
            s["type"] = "string";
            // JSON Schema's minimum and maximum bear on numbers, and these values are strings, so
            // the range has to be written as a pattern.
            s["pattern"] = countPattern(p.min, p.max);
            break;
        case zorva::Decoding::Text:
            s["type"] = "string";
            break;
    }
    return s;
}

// A block kind's "params": the object of names to texts (no other name) or the list of its
// texts in dialog order, of exactly its length.
json paramsSchema(const zorva::catalog::BlockInfo& b) {
    // Each parameter is described twice, by name in properties and by position in items. The list
    // form puts index and name into the description, since an element of a list shows neither.
    json properties = json::object(), items = json::array(), required = json::array();
    for (std::size_t i = 0; i < b.table.params.size(); ++i) {
        const auto& p = b.table.params[i];
        // Left out, a parameter is the empty text (a check box "off"): what a count or a choice of
        // several literals does not read as meant.
        if (p.decoding == zorva::Decoding::Number || (p.decoding == zorva::Decoding::Choice && p.literals.size() > 1))
            required.push_back(std::string(p.name.view()));
        std::string d = paramDescription(std::string(b.sfunction), i);
        properties[std::string(p.name.view())] = valueSchema(p, d);
        items.push_back(
            valueSchema(p, "parameter " + std::to_string(i) + " (" + std::string(p.name.view()) + "): " + d));
    }
    const std::size_t n = b.table.params.size();
    // The two forms share one schema because properties, required and additionalProperties bear on
    // objects alone, and prefixItems, minItems and maxItems on arrays alone. With both bounds at
    // n, a list that is too short or too long is refused.
    return {{"description", std::string(b.sfunction) + ": " + std::string(b.purpose()) + " (" + std::to_string(n) +
                                (n == 1 ? " parameter" : " parameters") +
                                ": by name, a check box left out being \"off\", or every text in dialog order)"},
            {"type", {"object", "array"}},
            {"properties", properties},
            {"required", required},
            {"additionalProperties", false},
            {"prefixItems", items},
            {"minItems", n},
            {"maxItems", n}};
}

// Meant for propertyNames. JSON keys are strings, so the index is checked as text: one to six
// digits, leading zeros allowed.
json portKeys(const char* what) {
    return {{"description", std::string("a ") + what + " index (0, 1, ...)"}, {"pattern", "^[0-9]{1,6}$"}};
}

json typeNames() {
    json names = json::array();
    for (auto t : zorva::host::kBuiltInTypeNames) names.push_back(std::string(t));
    names.push_back(zorva::blocks::can::kMessageType);
    // This is anyOf and not oneOf because a listed name that is also a plain identifier fits both
    // branches, which oneOf would refuse. The pattern lets through names that are not in the list.
    return {{"anyOf",
             {{{"enum", names}},
              {{"type", "string"},
               {"pattern", "^[A-Za-z_][A-Za-z0-9_]*$"},
               {"description", "a data type registered by a block"}}}}};
}

json typeMap(const char* side) {
    json t = typeNames();
    t["description"] = std::string("the type of the signal connected to this ") + side + " port";
    return {{"description", std::string("by ") + side +
                                " port: the type of the connected signal, proposed to the block for ports whose type "
                                "is open"},
            {"type", "object"},
            {"propertyNames", portKeys((std::string(side) + " port").c_str())},
            {"additionalProperties", t}};
}

// Widths run from 0 to 1 << 24, which is 16777216.
json widthMap(const char* side) {
    return {{"description", std::string("by ") + side +
                                " port: the width of the connected signal, proposed for ports whose width is open"},
            {"type", "object"},
            {"propertyNames", portKeys((std::string(side) + " port").c_str())},
            {"additionalProperties", {{"type", "integer"}, {"minimum", 0}, {"maximum", 1 << 24}}}};
}

json blockSchema() {
    json kinds = json::array();
    for (const auto& b : zorva::catalog::blocks()) kinds.push_back(std::string(b.sfunction));
    // One if/then pair for each kind: when sfunction is that kind, params must also fit the kind's
    // schema under $defs/params. The required inside the if matters. properties passes when
    // sfunction is absent, so without it a block lacking that field would set off every then at
    // once.
    json select = json::array();
    for (const auto& b : zorva::catalog::blocks())
        select.push_back(
            {{"if",
              {{"properties", {{"sfunction", {{"const", std::string(b.sfunction)}}}}}, {"required", {"sfunction"}}}},
             {"then", {{"properties", {{"params", {{"$ref", "#/$defs/params/" + std::string(b.sfunction)}}}}}}}});
    // No other key is allowed, so a new field of a block has to be added to properties here before
    // a model file using it can pass.
    return {{"description", "a block: the module it runs, its dialog parameters and the signals connected to it"},
            {"type", "object"},
            {"properties",
             {{"name",
               {{"description",
                 "the block's name in reports and in the code-generation file (default: "
                 "<sfunction>_<position>); each block needs a name of its own"},
                {"type", "string"},
                {"minLength", 1}}},
              {"sfunction",
               {{"description", "the block kind: the S-function name of the module to load"}, {"enum", kinds}}},
              {"simstruct_name",
               {{"description", "the S-function name the host expects (default: sfunction), to try the binding check"},
                {"type", "string"}}},
              {"params",
               {{"description", "the dialog texts in order, or an object of parameter names to texts"},
                {"type", {"object", "array"}}}},
              {"input_types", typeMap("input")},
              {"output_types", typeMap("output")},
              {"input_widths", widthMap("input")},
              {"output_widths", widthMap("output")},
              {"subsystems",
               {{"description", "by function-call element: what is attached there (default: ok)"},
                {"type", "object"},
                {"propertyNames", portKeys("function-call element")},
                {"additionalProperties",
                 {{"description",
                   "ok, no-enable (no enable function), fails (the enable function fails), errors (it "
                   "sets an error), none (nothing attached)"},
                  {"enum", {"ok", "no-enable", "fails", "errors", "none"}}}}}}}},
            {"required", {"sfunction", "params"}},
            {"additionalProperties", false},
            {"allOf", select}};
}

json hostSchema() {
    auto flag = [](const char* what) {
        return json{{"description", std::string("whether the host offers ") + what + " (default: true)"},
                    {"type", "boolean"}};
    };
    return {{"description", "which optional services the host offers"},
            {"type", "object"},
            {"properties",
             {{"generic_service", flag("the generic service requests")},
              {"register_data_type", flag("the registration of custom data types")},
              {"set_data_type_size", flag("setting a custom data type's size")},
              {"set_data_type_zero", flag("setting a custom data type's zero")},
              {"dimension_info", flag("dimension information")},
              {"settings_writer",
               {{"description", "ok, or fails: every settings-record write fails (default: ok)"},
                {"enum", {"ok", "fails"}}}}}},
            {"additionalProperties", false}};
}

}  // namespace

// Works by number of digits. For 0 to 255 it joins "[0-9]", "[1-9][0-9]" and, for 100 to 255,
// "(?:1[0-9]{2}|2(?:[0-4][0-9]|5[0-5]))". It needs 0 <= lo <= hi, since a minus sign would be
// handled as if it were a digit.
std::string countPattern(std::int64_t lo, std::int64_t hi) {
    const std::string a = std::to_string(lo), b = std::to_string(hi);
    std::vector<std::string> alts;
    if (a.size() == b.size()) {
        alts.push_back(sameLength(a, b));
    } else {
        alts.push_back(sameLength(a, std::string(a.size(), '9')));
        // Lengths strictly between those of lo and hi are covered whole. The first digit excludes
        // 0, which would make the number shorter.
        for (std::size_t d = a.size() + 1; d < b.size(); ++d) alts.push_back("[1-9]" + anyDigits(d - 1));
        alts.push_back(sameLength("1" + std::string(b.size() - 1, '0'), b));
    }
    // The 0* admits leading zeros, so "007" passes when 7 is in range. The anchors are needed
    // because a JSON Schema pattern may otherwise match anywhere inside the text.
    return "^0*" + alternatives(alts) + "$";
}

// Collects clauses in a fixed order (how the text is read, what it names or claims, the ports that
// depend on it, its record entries) and joins them with "; ". An unknown block or an index past
// the table gives the empty string.
std::string paramDescription(const std::string& sfunction, std::size_t index) {
    const zorva::catalog::BlockInfo* b = zorva::catalog::find(sfunction);
    if (!b || index >= b->table.params.size()) return {};
    const zorva::Param& p = b->table.params[index];
    std::vector<std::string> clauses{decodingClause(p)};
    if (p.name.view() == b->facts.instanceParam) clauses.push_back("names the peripheral instance the block acts on");
    // k is the pin number and pinParams[k] the index of its parameter. A negative entry turns into
    // a huge unsigned value in the cast and so matches no parameter.
    for (std::size_t k = 0; k < b->facts.pinParams.size(); ++k)
        if (static_cast<std::size_t>(b->facts.pinParams[k]) == index)
            clauses.push_back("\"on\" claims pin " + std::to_string(k) + " of the port");
    // The ports whose declaration tests this text.
    for (const auto& l : b->facts.labels) {
        std::string test;
        for (const auto& w : l.when)
            if (w.test != zorva::When::Test::Always && static_cast<std::size_t>(w.param) == index) test = testClause(w);
        if (!test.empty())
            clauses.push_back(std::string(groupName(l.group)) + " " + q(l.label.view()) + " declared when it " + test);
    }
    // Has to be worked out before the record entries are added. At this point, more than one
    // clause means that the instance, a pin or a port depends on the text.
    bool read = p.decoding != zorva::Decoding::Text || clauses.size() > 1;
    std::vector<std::string> written, derived;
    for (const auto& e : b->table.entries) {
        if (static_cast<std::size_t>(e.param) != index || e.param < 0) continue;
        if (e.derived())
            derived.push_back(std::string(e.name.view()) + " (" + std::string(e.derivation) + ")");
        else
            written.emplace_back(e.name.view());
    }
    // A derived entry is made from the text, so it counts as a use of it. An entry that is not
    // derived does not count, so "passed to the code generator unread" can be followed by "record
    // entry ...".
    if (!read && derived.empty()) clauses.push_back("passed to the code generator unread");
    for (const auto& w : written) clauses.push_back("record entry " + w);
    for (const auto& d : derived) clauses.push_back("record entry " + d + " derived from it");
    std::string s;
    for (const auto& c : clauses) s += (s.empty() ? "" : "; ") + c;
    return s;
}

// The params schemas are keyed by sfunction and placed at $defs/params, where the references made
// in blockSchema look for them. Key names and path have to change together in both places.
nlohmann::ordered_json modelSchema() {
    json params = json::object();
    for (const auto& b : zorva::catalog::blocks()) params[std::string(b.sfunction)] = paramsSchema(b);
    // The $schema key of a model file has to be listed under properties; otherwise
    // additionalProperties being false would refuse a file that names its schema for an editor.
    return {
        {"$schema", kSchemaDraft},
        {"title", "ZORVA model file"},
        {"description",
         "A model for zorva-host: the blocks to run, with their dialog parameters and the signals "
         "connected to them, and what the host offers."},
        {"type", "object"},
        {"properties",
         {{"$schema", {{"description", "the schema of this file, for editors"}, {"type", "string"}}},
          {"steps",
           {{"description", "simulation steps; step k runs at time k times step_size (default: 1)"},
            {"type", "integer"},
            {"minimum", 0},
            {"maximum", 1000000}}},
          {"step_size",
           {{"description", "seconds between simulation steps (default: 1.0)"},
            {"type", "number"},
            {"exclusiveMinimum", 0}}},
          {"update_mode",
           {{"description",
             "the simulation mode the blocks see while the model is updated and simulated (default: "
             "normal)"},
            {"enum", {"normal", "sizes_call_only", "external"}}}},
          {"model_reference_sim_target",
           {{"description", "whether code is generated for the model-reference simulation target (default: false)"},
            {"type", "boolean"}}},
          {"phases",
           {{"description",
             "which of update, simulation, codegen run, always in that order; simulation needs update "
             "(default: all three)"},
            {"type", "array"},
            {"items", {{"enum", {"update", "simulation", "codegen"}}}}}},
          {"host", hostSchema()},
          {"blocks",
           {{"description", "the blocks of the model"}, {"type", "array"}, {"items", {{"$ref", "#/$defs/block"}}}}}}},
        {"required", {"blocks"}},
        {"additionalProperties", false},
        {"$defs", {{"block", blockSchema()}, {"params", params}}}};
}

}  // namespace zorva::formats
