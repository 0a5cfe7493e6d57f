// Running a module as zorva-host run does and judging what the run did (see judge.hpp).
#include "judge.hpp"

#include "heap.hpp"

#include <zhost/settings.hpp>
#include <zrun/codegen_file.hpp>
#include <zrun/facts_json.hpp>
#include <ztexts/texts.hpp>

#include <cctype>
#include <cstdio>

namespace zorva::validate {

using json = nlohmann::json;

Params asTexts(const std::vector<std::string>& t) {
    Params out;
    for (const auto& s : t) out.push_back(zorva::host::ParamValue::fromText(s));
    return out;
}

zorva::runner::ModelBlock makeBlock(const Ctx& c, Params params, std::string name) {
    zorva::runner::ModelBlock b;
    b.sfunction = c.module;
    b.simstructName = c.module;
    b.name = name.empty() ? c.module : std::move(name);
    b.params = std::move(params);
    return b;
}

zorva::runner::Model makeModel(std::vector<zorva::runner::ModelBlock> blocks) {
    zorva::runner::Model m;
    m.steps = 2;
    m.stepSize = 0.5;
    m.blocks = std::move(blocks);
    return m;
}

zorva::runner::RunReport runOne(Ctx& c, Params params) {
    return zorva::runner::runModel(makeModel({makeBlock(c, std::move(params))}), *c.lib);
}

// The phases are tested in the order update, simulation, code generation, so an early error hides
// later ones.
std::optional<PhaseError> firstError(const zorva::runner::BlockReport& b) {
    if (b.update.error) return PhaseError{"update", *b.update.error};
    if (b.simulation.error) return PhaseError{"simulation", *b.simulation.error};
    if (b.codegen.error) return PhaseError{"code generation", *b.codegen.error};
    return std::nullopt;
}

// Looks at each "parameter " in turn and skips those without a digit behind them or with a number
// out of range. With count 3, "parameter name: parameter 7, not parameter 2" yields 2: the first
// has no digit, 7 is too large, and 2 fits. The number is taken as a zero-based index.
std::optional<int> namedParam(const std::string& err, int count) {
    static const std::string word = "parameter ";
    for (std::size_t at = err.find(word); at != std::string::npos; at = err.find(word, at + 1)) {
        std::size_t p = at + word.size();
        if (p >= err.size() || !std::isdigit(static_cast<unsigned char>(err[p]))) continue;
        long v = 0;
        // The bound on v stops the loop long before a long run of digits could overflow; a number
        // cut short this way is at least 100000 and so fails the test against any realistic count.
        while (p < err.size() && std::isdigit(static_cast<unsigned char>(err[p])) && v < 100000)
            v = v * 10 + (err[p++] - '0');
        if (v < count) return static_cast<int>(v);
    }
    return std::nullopt;
}

std::string unreleased(const zorva::host::BlockAccount& acc) {
    std::size_t bytes = 0;
    for (const auto& [p, n] : acc.live) bytes += n;
    return plural(acc.leaks(), "host buffer", "host buffers") + " (" + std::to_string(bytes) +
           " bytes) left unreleased";
}

namespace {

// An error status is explained when it names the module (as the block's diagnostics and the host's
// count message do), is one of the system's fixed refusals, or is a host text that allowed admits.
bool explained(const Ctx& c, const std::string& err, const std::vector<std::string>& allowed) {
    // A status that is set but empty tells the user nothing, so it counts as unexplained.
    if (err.empty()) return false;
    if (err.find(c.module) != std::string::npos) return true;
    for (const auto& f : fixedRefusals())
        if (err == f) return true;
    // Allowed texts match as beginnings, since the host may append details; the fixed refusals
    // above must match in full.
    for (const auto& a : allowed)
        if (err.rfind(a, 0) == 0) return true;
    return false;
}

// Writes a read value back in one normal form, so that it can be compared with layoutValue's text.
// Rows are parted by "; " and items by ", ": the rows {1, 2} and {3} give "[1, 2; 3]". Nested
// lists are handled by recursion.
std::string render(const zorva::host::ReadValue& v) {
    if (!v.list) return v.quoted ? zorva::host::quote(v.text) : v.text;
    std::string out = "[";
    for (std::size_t r = 0; r < v.rows.size(); ++r) {
        if (r) out += "; ";
        for (std::size_t i = 0; i < v.rows[r].size(); ++i) {
            if (i) out += ", ";
            out += render(v.rows[r][i]);
        }
    }
    return out + "]";
}

}  // namespace

std::optional<std::string> roundtripProblem(const zorva::runner::RunReport& report) {
    std::vector<zorva::host::ReadBlock> read;
    try {
        read = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
    } catch (const zorva::host::ReadError& e) {
        return std::string("the code-generation file does not read back: ") + e.what();
    }
    std::size_t i = 0;
    for (const auto& b : report.blocks) {
        if (!b.codegen.record) continue;
        if (i >= read.size()) return "the code-generation file reads back with a Block record too few";
        const auto& rb = read[i++];
        const auto* fn = rb.field("FunctionName");
        if (!fn || fn->text != b.sfunction) return "a Block record reads back with another FunctionName";
        const auto& rec = *b.codegen.record;
        if (!rb.hasSettings || rb.settings.size() != rec.size())
            return "the settings record of " + b.name + " reads back with " +
                   zorva::texts::plural(rb.settings.size(), "entry", "entries") + " instead of " +
                   std::to_string(rec.size());
        for (std::size_t k = 0; k < rec.size(); ++k) {
            const auto& e = rec[k];
            const auto& r = rb.settings[k];
            std::string where = "entry " + std::to_string(k + 1) + " (" + e.name + ")";
            if (r.name != e.name) return where + " reads back named " + show(r.name);
            if (e.kind == SSWRITE_VALUE_STR || e.kind == SSWRITE_VALUE_QSTR) {
                if (r.value.list || r.value.text != e.text)
                    return where + ": the block handed the writer " + show(e.text) + ", the file reads back " +
                           show(render(r.value));
            } else if (render(r.value) != zorva::host::layoutValue(e)) {
                return where + ": written as " + show(zorva::host::layoutValue(e)) + ", reads back as " +
                       show(render(r.value));
            }
        }
    }
    if (i != read.size()) return "the code-generation file reads back with more Block records than were written";
    return std::nullopt;
}

std::optional<std::string> problemOf(const Ctx& c, const zorva::runner::RunReport& report, const Judge& j) {
    for (const auto& b : report.blocks) {
        const auto& acc = *b.account;
        if (!acc.faults().empty())
            return "module fault: " + acc.faults().front() +
                   (acc.faults().size() > 1 ? " (and " + std::to_string(acc.faults().size() - 1) + " more)" : "");
        if (acc.leaks()) return unreleased(acc);
        for (const auto& [phase, err] :
             {std::pair{"update", &b.update.error}, std::pair{"simulation", &b.simulation.error},
              std::pair{"code generation", &b.codegen.error}}) {
            if (*err && !explained(c, **err, j.allowedErrors))
                return std::string("unexplained error status in ") + phase + ": " + showError(**err);
        }
    }
    return roundtripProblem(report);
}

std::optional<std::vector<std::string>> repair(Ctx& c, std::vector<std::string> params,
                                               const std::vector<std::string>& fallback) {
    for (std::size_t tries = 0; tries <= params.size(); ++tries) {
        auto report = runOne(c, asTexts(params));
        auto err = firstError(report.blocks[0]);
        if (!err) return params;
        auto k = namedParam(err->text, static_cast<int>(params.size()));
        if (!k || params[static_cast<std::size_t>(*k)] == fallback[static_cast<std::size_t>(*k)]) return std::nullopt;
        params[static_cast<std::size_t>(*k)] = fallback[static_cast<std::size_t>(*k)];
    }
    return std::nullopt;
}

double heapGrowthPerCycle(const std::function<void()>& cycle, int n) {
    cycle();
    cycle();
    std::size_t before = heapInUse();
    for (int i = 0; i < n; ++i) cycle();
    std::size_t after = heapInUse();
    // The sizes are unsigned, so a heap that shrank must be caught before subtracting, or the
    // difference would wrap to a huge growth. Growing by 640 bytes over 64 cycles gives 10.0;
    // shrinking gives 0.0.
    return after > before ? static_cast<double>(after - before) / n : 0.0;
}

std::optional<std::string> heapProblem(double perCycle, const std::string& what) {
    if (perCycle < heapGrowthThreshold()) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", perCycle);
    return std::string("the C heap grows by about ") + buf + " bytes per " + what + " (over " +
           std::to_string(kHeapCycles) + " of them)";
}

// Wraps d in an otherwise blank block report marked as run, so that the report's own conversion
// shapes the JSON, and returns its "update" part.
json declJson(const zorva::host::Declarations& d, const zorva::host::DataTypeRegistry& types) {
    zorva::runner::BlockReport b;
    b.update.ran = true;
    b.update.decl = d;
    b.account = std::make_unique<zorva::host::BlockAccount>();
    return json(zorva::runner::toJson(b, types)["update"]);
}

// Walks both values together, depth first, and extends path by a key or an index at each level.
// The types must match before anything else, which also tells a signed integer from an unsigned
// one of equal value.
std::optional<std::string> firstDifference(const json& a, const json& b, const std::string& path) {
    if (a.type() != b.type()) return path + ": " + a.dump() + " vs " + b.dump();
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return path + "/" + it.key() + ": missing";
            if (auto d = firstDifference(*it, b[it.key()], path + "/" + it.key())) return d;
        }
        // The loop above visits the keys of a; this one finds those that b alone has.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return path + "/" + it.key() + ": missing";
        return std::nullopt;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " items";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto d = firstDifference(a[i], b[i], path + "/" + std::to_string(i))) return d;
        return std::nullopt;
    }
    if (a != b) {
        std::string x = a.dump(), y = b.dump();
        if (x.size() > 60) x = x.substr(0, 60) + "...";
        if (y.size() > 60) y = y.substr(0, 60) + "...";
        return path + ": " + x + " vs " + y;
    }
    return std::nullopt;
}

}  // namespace zorva::validate
