// SARIF 2.1.0 logs of lint's and validate's findings (see zfmt/sarif.hpp).
#include <zfmt/sarif.hpp>

#include <zcatalog/catalog.hpp>
#include <zfmt/junit.hpp>
#include <zplat/platform.hpp>

#include <cctype>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace zorva::formats {

namespace {

using json = nlohmann::ordered_json;

json region(const TextPlace& p) { return {{"startLine", p.line}, {"startColumn", p.column}}; }

// The name "-" stands for standard input, which has no URI, so it gets a description instead.
json artifactLocation(const std::string& file) {
    if (file == "-") return {{"description", {{"text", "standard input"}}}};
    return {{"uri", fileUri(file)}};
}

// The region comes from the first source present: a known place, a text of wholeLines lines, or a
// file of wholeBytes bytes. With none of them the location names the file alone. Lines count from
// 1 and bytes from 0, so a text of 40 lines becomes startLine 1 to endLine 40.
json location(const std::string& file, const std::optional<TextPlace>& place, int wholeLines = 0,
              std::uint64_t wholeBytes = 0) {
    json physical = {{"artifactLocation", artifactLocation(file)}};
    if (place)
        physical["region"] = region(*place);
    else if (wholeLines > 0)
        physical["region"] = {{"startLine", 1}, {"endLine", wholeLines}};
    else if (wholeBytes > 0)
        physical["region"] = {{"byteOffset", 0}, {"byteLength", wholeBytes}};
    return {{"physicalLocation", physical}};
}

// The lines of text (a last line without its line break counts; an empty text has one line).
int lineCount(std::string_view text) {
    // A line break adds a line only if something follows it: "a\nb" gives 2, "a\n" gives 1. The
    // result is at least 1, which location needs to write a line region.
    int n = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && i + 1 < text.size()) ++n;
    return n;
}

}  // namespace

const char* const kModelFileRule = "model-file";
const char* const kBlockErrorRule = "block-error";
// lintResults compares finding.rule with this id to spot wiring warnings, so whatever makes those
// findings has to use the same text.
const char* const kWiringRule = "wiring";

// Letters, digits and - . _ ~ / pass unchanged, a backslash becomes a slash, and each other byte
// becomes % and two hex digits. A relative path stays a relative reference: "models/a b.json"
// gives "models/a%20b.json".
std::string fileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // Where char is signed, a byte above 127 would be negative, and c >> 4 would index outside
        // hex without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += '/';
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                   c == '_' || c == '~' || c == '/') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    // A Windows path's drive letter: file:///C:/...
    if (out.size() >= 4 && out[1] == '%' && out.compare(1, 3, "%3A") == 0 &&
        std::isalpha(static_cast<unsigned char>(out[0])))
        out = "file:///" + out.substr(0, 1) + ":" + out.substr(4);
    else if (!out.empty() && out[0] == '/')
        out = "file://" + out;
    return out;
}

nlohmann::ordered_json toSarif(const SarifLog& log) {
    json rules = json::array();
    std::unordered_map<std::string, std::size_t> index;
    for (const auto& r : log.rules) {
        // rules.size() before the push_back is the position this rule is about to get. If an id
        // comes twice, emplace keeps the first position.
        index.emplace(r.id, rules.size());
        rules.push_back({{"id", r.id},
                         {"shortDescription", {{"text", r.description}}},
                         {"fullDescription", {{"text", r.description}}},
                         {"help", {{"text", r.help}}},
                         {"defaultConfiguration", {{"level", r.level}}}});
    }
    json results = json::array();
    for (const auto& r : log.results) {
        json result = {{"ruleId", r.rule}};
        // A result whose rule is not in the table is still written, without a ruleIndex.
        if (auto it = index.find(r.rule); it != index.end()) result["ruleIndex"] = it->second;
        result["level"] = r.level;
        result["message"] = {{"text", r.message}};
        // A result's own artifact wins over the log's. With neither, the result has no locations,
        // and its related places are dropped too, since they are places in that same file.
        const std::string& file = r.artifact.empty() ? log.artifact : r.artifact;
        if (!file.empty()) {
            result["locations"] = json::array({location(file, r.place, r.wholeLines, r.wholeBytes)});
            if (!r.related.empty()) {
                json related = json::array();
                for (std::size_t i = 0; i < r.related.size(); ++i) {
                    json l = location(file, r.related[i]);
                    l["id"] = i + 1;
                    related.push_back(std::move(l));
                }
                result["relatedLocations"] = related;
            }
        }
        results.push_back(std::move(result));
    }
    json run = {{"tool", {{"driver", {{"name", log.tool}, {"version", log.version}, {"rules", rules}}}}}};
    if (!log.artifact.empty()) run["artifacts"] = json::array({{{"location", artifactLocation(log.artifact)}}});
    run["results"] = results;
    // Tells readers that startColumn counts code points, not UTF-16 units, so the places put into
    // the log have to be counted that way.
    run["columnKind"] = "unicodeCodePoints";
    if (log.properties.is_object()) run["properties"] = log.properties;
    return {{"$schema", "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json"},
            {"version", "2.1.0"},
            {"runs", json::array({run})}};
}

std::vector<SarifRule> lintRules() {
    std::vector<SarifRule> out;
    for (const auto& r : zorva::lint::rules())
        out.push_back({std::string(r.id), std::string(r.description),
                       "zorva-host lint warns of " + std::string(r.description) +
                           ". The block would not read the model as meant: correct the value or the blocks named, "
                           "as the message says (zorva-host describe NAME shows a block's parameters).",
                       "warning"});
    out.push_back({kModelFileRule,
                   "a model file the reader refuses: not valid JSON, an unknown field or parameter, "
                   "a value of the wrong kind, a bound passed",
                   "Nothing of a refused model runs. Correct the file at the place given (docs/model-file.md has "
                   "every field).",
                   "error"});
    out.push_back({kWiringRule,
                   "an entry of the model's wiring (types, widths, subsystems) that the block did not declare or fixed "
                   "otherwise",
                   "The entry has no effect: remove it, or connect the signal to a port the block declares.",
                   "warning"});
    return out;
}

// A run's log also holds lint findings, so this extends lintRules. The new rule goes at the end
// and leaves the positions of the others as they are.
std::vector<SarifRule> runRules() {
    auto out = lintRules();
    out.push_back({kBlockErrorRule, "a block that reported an error, misused the host or left a host buffer unreleased",
                   "The run exits 1. The message gives the phase and the block's own error text.", "error"});
    return out;
}

std::vector<SarifResult> lintResults(std::string_view text, const zorva::runner::Model& model,
                                     const std::vector<zorva::lint::Finding>& findings) {
    // The keys are views into the names in model.blocks, so the model must stay unchanged while
    // the map is in use. Of two blocks with one name, the first is kept.
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < model.blocks.size(); ++i) byName.emplace(model.blocks[i].name, i);
    // For each finding, its places in the order tried: the parameter's key, the parameter's element
    // in the list form, the field the rule is about, the block.
    struct Want {
        std::size_t first = 0, count = 0;
    };
    // The paths of all findings go into one list so that a single locate call serves them; the
    // code below takes offsets[i] as the answer for paths[i].
    std::vector<std::string> paths;
    std::vector<std::vector<Want>> wants(findings.size());
    for (std::size_t f = 0; f < findings.size(); ++f) {
        const auto& finding = findings[f];
        for (const auto& name : finding.blocks) {
            auto it = byName.find(name);
            // An unknown block name adds no Want. A finding left with none gets the whole file as
            // its region.
            if (it == byName.end()) continue;
            const std::string at = "blocks[" + std::to_string(it->second) + "]";
            Want w{paths.size(), 0};
            // Pushes a path and lengthens w together. The slice has to stay contiguous, so nothing
            // else may push to paths until w is stored.
            auto add = [&](std::string p) {
                paths.push_back(std::move(p));
                ++w.count;
            };
            if (!finding.param.empty()) {
                add(at + ".params." + finding.param);
                // The key path above suits params written as an object. For a list, the
                // catalogue's order gives the element: the third parameter of the table also tries
                // ".params[2]".
                if (const auto* info = zorva::catalog::find(model.blocks[it->second].sfunction))
                    for (std::size_t k = 0; k < info->table.params.size(); ++k)
                        if (info->table.params[k].name.view() == finding.param)
                            add(at + ".params[" + std::to_string(k) + "]");
            }
            if (finding.rule == "unknown-block") add(at + ".sfunction");
            // A wiring warning begins with the entry it is about ("input_types.1: ...").
            if (finding.rule == kWiringRule) {
                // Skips the message up to the first "): " and takes the text before the next
                // colon. For block 0, a message "... (Kind): input_types.1: ..." gives
                // "blocks[0].input_types.1". Without "): " the cut starts at the beginning of the
                // message.
                const auto after = finding.message.find("): ");
                const std::string entry = finding.message.substr(after == std::string::npos ? 0 : after + 3);
                add(at + "." + entry.substr(0, entry.find(':')));
            }
            if (finding.rule == "param-count" || finding.rule == "unset-params") add(at + ".params");
            // The block itself goes last, as the fallback when no closer path is found in the
            // text.
            add(at);
            wants[f].push_back(w);
        }
    }
    const auto offsets = locate(text, paths);
    TextPlaces places(text);
    const int lines = lineCount(text);
    std::vector<SarifResult> out;
    for (std::size_t f = 0; f < findings.size(); ++f) {
        // Starts without a place but with the line count, so a finding for which nothing is
        // located covers the whole file. The empty artifact makes toSarif use the log's.
        SarifResult r{findings[f].rule, "warning", findings[f].message, std::nullopt, lines, 0, {}, {}};
        for (std::size_t k = 0; k < wants[f].size(); ++k) {
            std::optional<TextPlace> place;
            // Stops at the first path found, so each block of the finding adds at most one place.
            // The first block located gives the main place, and later ones become related places.
            for (std::size_t i = 0; i < wants[f][k].count && !place; ++i)
                if (const auto& o = offsets[wants[f][k].first + i]) place = places.of(*o);
            if (!place) continue;
            if (!r.place)
                r.place = place;
            else
                r.related.push_back(*place);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<SarifResult> modelErrorResults(std::string_view text, const zorva::runner::ModelError& error) {
    // places runs in step with error.problems(), so places[i] belongs to problem i.
    const auto places = placesOfProblems(text, error.problems());
    const int lines = lineCount(text);
    std::vector<SarifResult> out;
    for (std::size_t i = 0; i < error.problems().size(); ++i)
        out.push_back({kModelFileRule, "error", error.problems()[i], places[i], lines, 0, {}, {}});
    return out;
}

SarifResult blockResult(std::string_view text, std::size_t block, const std::string& rule, const std::string& level,
                        const std::string& message) {
    const std::string at = "blocks[" + std::to_string(block) + "]";
    // Two candidates, the closer one first; the loop below keeps the first that is located.
    const auto offsets = locate(text, {at + ".sfunction", at});
    SarifResult r{rule, level, message, std::nullopt, lineCount(text), 0, {}, {}};
    for (const auto& o : offsets)
        if (o && !r.place) r.place = placeOf(text, *o);
    return r;
}

SarifLog validateSarif(const zorva::validate::Report& report,
                       const std::function<std::string(const std::string&)>& moduleFile) {
    using zorva::validate::Status;
    // log.artifact is not set here, because each result is about one module and carries that
    // module's file itself.
    SarifLog log;
    log.properties = {{"seed", report.seed}, {"rounds", report.rounds}, {"modules", report.moduleDir}};
    for (const auto& c : zorva::validate::catalogue()) {
        std::string help = "A check of zorva-host validate.";
        if (!c.needs.empty()) {
            help += " It runs after";
            for (std::size_t i = 0; i < c.needs.size(); ++i) help += (i ? ", " : " ") + std::string(c.needs[i]);
            help += " and is skipped when one of them does not pass.";
        }
        log.rules.push_back({std::string(c.id), std::string(c.description), help, "error"});
    }
    for (const auto& m : report.modules) {
        for (const auto& r : m.results) {
            if (r.status == Status::Pass) continue;
            std::string message = std::string(zorva::validate::statusName(r.status)) + ": " + r.message;
            if (r.status != Status::Skip) message += " (replay: " + replayCommand(report, m.name, r.id) + ")";
            const std::string file = moduleFile(m.name);
            std::error_code ec;
            // With an error_code, a missing file is reported through ec and not thrown. The size
            // then counts as 0, which makes location leave the region out.
            const auto size = std::filesystem::file_size(zorva::platform::pathFromUtf8(file), ec);
            log.results.push_back({r.id,
                                   r.status == Status::Skip   ? "note"
                                   : r.status == Status::Warn ? "warning"
                                                              : "error",
                                   message,
                                   std::nullopt,
                                   0,
                                   ec ? 0 : static_cast<std::uint64_t>(size),
                                   {},
                                   file});
        }
    }
    return log;
}

}  // namespace zorva::formats

namespace zorva::formats {

// model and error may be null, and unreadable is empty when there is nothing to say. The findings
// of lintModel come before the wiring ones. If error is given as well, its results replace the
// model's, while an unreadable message is added to what is there.
SarifLog lintLog(const std::string& path, std::string_view text, const zorva::runner::Model* model,
                 const zorva::runner::ModelError* error, const std::string& unreadable, const std::string& version,
                 const std::vector<zorva::lint::Finding>& wiring) {
    SarifLog log;
    log.version = version;
    log.artifact = path;
    log.rules = lintRules();
    if (model) {
        auto findings = zorva::lint::lintModel(*model);
        findings.insert(findings.end(), wiring.begin(), wiring.end());
        log.results = lintResults(text, *model, findings);
    }
    if (error) log.results = modelErrorResults(text, *error);
    // Nothing of the file was read: its first line stands for it.
    if (!unreadable.empty()) log.results.push_back({kModelFileRule, "error", unreadable, TextPlace{}, 0, 0, {}, {}});
    return log;
}

}  // namespace zorva::formats

namespace zorva::formats {

// The findings passed in come first, then what each block reported. Blocks are matched to the text
// by position: report.blocks[i] is taken to be blocks[i] of the file, so the report has to keep
// the model's order.
SarifLog runLog(const std::string& path, std::string_view text, const zorva::runner::Model& model,
                const zorva::runner::RunReport& report, const std::vector<zorva::lint::Finding>& findings,
                const std::string& version) {
    SarifLog log;
    log.version = version;
    log.artifact = path;
    log.rules = runRules();
    log.results = lintResults(text, model, findings);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < report.blocks.size(); ++i) {
        const std::string at = "blocks[" + std::to_string(i) + "]";
        paths.push_back(at + ".sfunction");
        paths.push_back(at);
    }
    const auto offsets = locate(text, paths);
    TextPlaces places(text);
    std::size_t k = 0;
    // Hands out the offsets in the order the paths were pushed, so block i uses entries 2i and 2i
    // + 1. Each pass of the loop below has to take exactly two, or the later blocks get another
    // block's place.
    auto next = [&]() -> std::optional<TextPlace> {
        const auto& o = offsets[k++];
        return o ? std::optional<TextPlace>(places.of(*o)) : std::nullopt;
    };
    const int lines = lineCount(text);
    auto result = [&](const char* rule, const char* level, std::string message, std::optional<TextPlace> place) {
        log.results.push_back({rule, level, std::move(message), place, lines, 0, {}, {}});
    };
    for (const auto& b : report.blocks) {
        // Declarators are evaluated from left to right, so kind gets the sfunction field and block
        // the whole block.
        const auto kind = next(), block = next();
        const auto where = kind ? kind : block;
        const std::string who = "block \"" + b.name + "\" (" + b.sfunction + ")";
        // An error text once, with every phase it was met in.
        std::vector<std::pair<std::string, std::string>> errors;  // text, phases
        // A phase without an error adds nothing. If "bad size" is met in two phases, it becomes
        // one result: "while updating the model and simulating: bad size".
        auto note = [&](const std::optional<std::string>& e, const char* phase) {
            if (!e) return;
            for (auto& [t, phases] : errors)
                if (t == *e) {
                    phases += std::string(" and ") + phase;
                    return;
                }
            errors.emplace_back(*e, phase);
        };
        note(b.update.error, "updating the model");
        note(b.simulation.error, "simulating");
        note(b.codegen.error, "generating code");
        for (const auto& [t, phases] : errors)
            result(kBlockErrorRule, "error", who + ": while " + phases + ": " + t, where);
        if (b.account) {
            for (const auto& f : b.account->faults())
                result(kBlockErrorRule, "error", who + ": module fault: " + f, where);
            if (b.account->leaks() > 0)
                result(kBlockErrorRule, "error",
                       who + ": " + std::to_string(b.account->leaks()) +
                           (b.account->leaks() == 1 ? " host buffer" : " host buffers") + " left unreleased",
                       where);
        }
    }
    return log;
}

}  // namespace zorva::formats
