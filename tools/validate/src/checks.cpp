// The checks. Each runs in a child process of its own (see validate.cpp) and drives the module
// through the runner exactly as zorva-host run does; what it learns of the module it learns from
// what the module declares.
#include "checks.hpp"

#include "heap.hpp"

#include <zhost/runtime.hpp>
#include <zhost/settings.hpp>
#include <zrun/report.hpp>
#include <zrun/run.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <set>

namespace zval {

// The state moves by a fixed odd step and the mixed output is not fed back into it, so the
// sequence depends on the starting state alone. Changing a constant or a shift changes which texts
// a seed yields, and a seed noted from an earlier run would no longer replay it.
std::uint64_t Rng::next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// An empty text gives the starting value itself. Bytes are read as unsigned char, so a byte above
// 0x7F hashes the same whether plain char is signed or not, and the product wraps modulo 2^64 by
// the rules of unsigned arithmetic.
std::uint64_t stableHash(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        // The byte goes in before the multiplication, which is what makes this the 1a variant;
        // swapping the two steps would give other hashes, and so other seeds derived from them.
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

namespace {

using zhost::ParamValue;
using Params = std::vector<ParamValue>;
using json = nlohmann::json;

// bindNameMismatch requires the refusal to begin with this identifier, not merely to contain it.
constexpr const char* kNameMismatchId = "Simulink:SFunctions:SimStructSFunctionNameMismatch";
// The host's own error status when an attached subsystem's enable function reports an error.
constexpr const char* kEnableErrorPrefix = "the enable function of the subsystem at element";
// 1,048,576 bytes, the exact length of the texts longText makes.
constexpr std::size_t kLongText = 1u << 20;

// These three leave data empty. A check with facts for later checks, such as baseline, fills data
// in afterwards.
Outcome pass(std::string m) { return {Status::Pass, std::move(m), {}}; }
Outcome fail(std::string m) { return {Status::Fail, std::move(m), {}}; }
Outcome skip(std::string m) { return {Status::Skip, std::move(m), {}}; }

// ---- Showing texts and parameters in messages ----------------------------------------------------

// A text as a message may quote it: escaped as the code-generation file escapes it, and bytes
// outside ASCII as \xHH, so that every message is plain ASCII; cut after `shown` bytes.
std::string show(std::string_view t, std::size_t shown = 24) {
    std::string q;
    // The text is cut before it is quoted, so an escape sequence is not split and the closing
    // quote is still there. The result can therefore be longer than the limit, since escapes add
    // characters.
    for (unsigned char ch : zhost::quote(t.substr(0, shown))) {
        if (ch < 0x80) {
            q += static_cast<char>(ch);
        } else {
            // Room for a backslash, an x, two hex digits and the terminating zero: byte 0xE9
            // becomes \xE9.
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", ch);
            q += esc;
        }
    }
    if (t.size() > shown) {
        // The dots go in before the last character, the closing quote, and the size given is that
        // of the whole text. A text of 30 plain letters shows its first 24, then the dots, the
        // quote and "(30 bytes)".
        q.insert(q.size() - 1, "...");
        q += " (" + std::to_string(t.size()) + " bytes)";
    }
    return q;
}

// An error status is a sentence whose later words may name the block or the parameter, so it gets
// 160 bytes before the cut instead of 24.
std::string showError(std::string_view t) { return show(t, 160); }

std::string show(const ParamValue& p) {
    if (p.isText) return show(p.text);
    char buf[48];
    // %g keeps six significant digits, so 1e300 shows as "number 1e+300" and fits the buffer
    // easily.
    std::snprintf(buf, sizeof buf, "number %g", p.number);
    return buf;
}

std::string show(const Params& ps) {
    std::string out = "[";
    for (std::size_t i = 0; i < ps.size(); ++i) {
        // At most 16 parameters are written out. With 20 of them, the loop stops at index 16 and
        // adds ", ... 4 more".
        if (i >= 16) {
            out += ", ... " + std::to_string(ps.size() - i) + " more";
            break;
        }
        if (i) out += ", ";
        out += show(ps[i]);
    }
    return out + "]";
}

Params asTexts(const std::vector<std::string>& t) {
    // Order and count are kept, so index k among the strings is dialog parameter k of the run.
    // repair and baseline rely on this when they turn the number in an error status back into an
    // index.
    Params out;
    for (const auto& s : t) out.push_back(ParamValue::fromText(s));
    return out;
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ---- Running the module ----------------------------------------------------------------------

zrun::ModelBlock makeBlock(const Ctx& c, Params params, std::string name = {}) {
    zrun::ModelBlock b;
    b.sfunction = c.module;
    // The name the block is bound under equals the module's name here; bindNameMismatch overwrites
    // this one field to provoke the refusal.
    b.simstructName = c.module;
    b.name = name.empty() ? c.module : std::move(name);
    b.params = std::move(params);
    return b;
}

// Two steps (at 0.0, where subsystems are enabled, and at 0.5), then code generation.
zrun::Model makeModel(std::vector<zrun::ModelBlock> blocks) {
    zrun::Model m;
    m.steps = 2;
    m.stepSize = 0.5;
    m.blocks = std::move(blocks);
    return m;
}

zrun::RunReport runOne(Ctx& c, Params params) {
    // The model holds a single block, so callers read blocks[0] of the report. The library in
    // c.lib must be set before this is called.
    return zrun::runModel(makeModel({makeBlock(c, std::move(params))}), *c.lib);
}

// phase points at a string literal and needs no owner, while text is a copy, so the value may
// outlive the report it was taken from.
struct PhaseError {
    const char* phase;
    std::string text;
};

// The phases are looked at in the order update, simulation, code generation, and an error in a
// later phase is hidden by one in an earlier phase. An empty result means that no phase set an
// error, which is what repair and baseline take as acceptance.
std::optional<PhaseError> firstError(const zrun::BlockReport& b) {
    if (b.update.error) return PhaseError{"update", *b.update.error};
    if (b.simulation.error) return PhaseError{"simulation", *b.simulation.error};
    if (b.codegen.error) return PhaseError{"code generation", *b.codegen.error};
    return std::nullopt;
}

// The parameter an error status names ("... parameter 3 ..."), when it names one that exists.
std::optional<int> namedParam(const std::string& err, int count) {
    // The trailing space matters: "expects 3 dialog parameters, 0 given" does not match, because
    // an s follows the word there.
    static const std::string word = "parameter ";
    // A match that is not followed by a usable number does not end the search; the next occurrence
    // is tried from one character further on.
    for (std::size_t at = err.find(word); at != std::string::npos; at = err.find(word, at + 1)) {
        std::size_t p = at + word.size();
        if (p >= err.size() || !std::isdigit(static_cast<unsigned char>(err[p]))) continue;
        long v = 0;
        // The bound on v stops the reading of digits before it can overflow: v is below 100000
        // when a digit is added, so it ends at 999999 at most, however many digits the text holds.
        while (p < err.size() && std::isdigit(static_cast<unsigned char>(err[p])) && v < 100000)
            v = v * 10 + (err[p++] - '0');
        // The number is taken as a zero-based index, so with 3 parameters the valid ones are 0 to
        // 2. For "parameter 7 ... parameter 2" the 7 is passed over and 2 is returned.
        if (v < count) return static_cast<int>(v);
    }
    return std::nullopt;
}

// An error status is explained when it names the module (as the block's diagnostics and the host's
// count message do), is one of the system's fixed refusals, or is a host text that allowed admits.
bool explained(const Ctx& c, const std::string& err, const std::vector<std::string>& allowed = {}) {
    // An error that is set but says nothing counts as unexplained, whatever the caller allows.
    if (err.empty()) return false;
    if (err.find(c.module) != std::string::npos) return true;
    // A fixed refusal must match in full, while the allowed texts below are matched as prefixes,
    // so that a host message may go on with details such as an element number.
    for (const auto& f : fixedRefusals())
        if (err == f) return true;
    for (const auto& a : allowed)
        if (err.rfind(a, 0) == 0) return true;
    return false;
}

// Nested values are rendered by recursion, with rows parted by "; " and items by ", ": two rows of
// two give [1, 2; 3, 4], and a list without rows gives []. roundtripProblem compares this string
// with zhost::layoutValue, so both must keep the same spacing and brackets.
std::string render(const zhost::ReadValue& v) {
    if (!v.list) return v.quoted ? zhost::quote(v.text) : v.text;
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

// The code-generation file of report, read back, must hold every record exactly as the blocks
// handed it to the writer.
std::optional<std::string> roundtripProblem(const zrun::RunReport& report) {
    // Declared outside the try so that the blocks outlive it. A ReadError becomes a finding about
    // the file; an exception of another type passes through to the caller.
    std::vector<zhost::ReadBlock> read;
    try {
        read = zhost::readCodegenFile(zrun::codegenFile(report));
    } catch (const zhost::ReadError& e) {
        return std::string("the code-generation file does not read back: ") + e.what();
    }
    // i counts the blocks read back, apart from the blocks of the report, because a block without
    // a record is skipped. If the first block has no record and the second has one, read[0] is
    // compared with the second.
    std::size_t i = 0;
    for (const auto& b : report.blocks) {
        if (!b.codegen.record) continue;
        if (i >= read.size()) return "the code-generation file reads back with a Block record too few";
        const auto& rb = read[i++];
        const auto* fn = rb.field("FunctionName");
        if (!fn || fn->text != b.sfunction) return "a Block record reads back with another FunctionName";
        const auto& rec = *b.codegen.record;
        // Equal sizes are established here, so the loop below can index both lists with the same
        // k. The same test catches a block whose settings are absent altogether.
        if (!rb.hasSettings || rb.settings.size() != rec.size())
            return "the settings record of " + b.name + " reads back with " +
                   std::to_string(rb.settings.size()) + " entries instead of " + std::to_string(rec.size());
        for (std::size_t k = 0; k < rec.size(); ++k) {
            const auto& e = rec[k];
            const auto& r = rb.settings[k];
            std::string where = "entry " + std::to_string(k + 1) + " (" + e.name + ")";
            if (r.name != e.name) return where + " reads back named " + show(r.name);
            // Text entries are compared by their decoded characters, so a mistake in escaping on
            // either the writing or the reading side shows up as a different text. Entries of
            // other kinds are compared in their written form.
            if (e.kind == SSWRITE_VALUE_STR || e.kind == SSWRITE_VALUE_QSTR) {
                if (r.value.list || r.value.text != e.text)
                    return where + ": the block handed the writer " + show(e.text) + ", the file reads back " +
                           show(render(r.value));
            } else if (render(r.value) != zhost::layoutValue(e)) {
                return where + ": written as " + show(zhost::layoutValue(e)) + ", reads back as " +
                       show(render(r.value));
            }
        }
    }
    // The loop has passed over every block with a record, so whatever is left in the file matches
    // nothing that was handed to the writer.
    if (i != read.size()) return "the code-generation file reads back with more Block records than were written";
    return std::nullopt;
}

// The entries reach explained as its allowed list and so match as prefixes. The default admits no
// host text beyond the fixed refusals and those naming the module.
struct Judge {
    std::vector<std::string> allowedErrors;  // host texts that count as explained here
};

// What is wrong with a run: a module fault, an unreleased host buffer, an error status that names
// no module, or a record that does not read back.
std::optional<std::string> problemOf(const Ctx& c, const zrun::RunReport& report, const Judge& j = {}) {
    // Within a block, faults are judged before leaks and leaks before error statuses, and the
    // first finding ends the search. A refusal by the block is no problem in itself, as long as
    // its error is explained.
    for (const auto& b : report.blocks) {
        const auto& acc = *b.account;
        // The first fault is quoted and the others are counted: three faults give the first one
        // and "(and 2 more)".
        if (!acc.faults.empty())
            return "module fault: " + acc.faults.front() +
                   (acc.faults.size() > 1 ? " (and " + std::to_string(acc.faults.size() - 1) + " more)" : "");
        if (acc.leaks()) {
            std::size_t bytes = 0;
            // Each entry of live pairs an unreleased buffer with its size, so the sum is the
            // number of bytes still held.
            for (const auto& [p, n] : acc.live) bytes += n;
            return plural(acc.leaks(), "host buffer", "host buffers") + " (" + std::to_string(bytes) +
                   " bytes) left unreleased";
        }
        // The list holds pointers to the optionals, so no error text is copied. In the body *err
        // asks whether an error is set and **err is its text.
        for (const auto& [phase, err] : {std::pair{"update", &b.update.error},
                                         std::pair{"simulation", &b.simulation.error},
                                         std::pair{"code generation", &b.codegen.error}}) {
            if (*err && !explained(c, **err, j.allowedErrors))
                return std::string("unexplained error status in ") + phase + ": " + showError(**err);
        }
    }
    // The file is read back last, once no block shows a nearer problem. Refused blocks without a
    // record add nothing to compare.
    return roundtripProblem(report);
}

// Runs params; while the block refuses them with an error naming a parameter, puts fallback's text
// there and runs again. The texts it accepted through every phase, or nullopt.
std::optional<std::vector<std::string>> repair(Ctx& c, std::vector<std::string> params,
                                               const std::vector<std::string>& fallback) {
    // Each refusal that continues the loop turns one more parameter into its fallback, so n
    // parameters need at most n replacements and one final run. Two parameters mean three runs at
    // most.
    for (std::size_t tries = 0; tries <= params.size(); ++tries) {
        auto report = runOne(c, asTexts(params));
        auto err = firstError(report.blocks[0]);
        if (!err) return params;
        auto k = namedParam(err->text, static_cast<int>(params.size()));
        // A parameter that already holds its fallback and is still refused cannot be helped, and
        // neither can an error naming no parameter. The test for an empty k must come first, since
        // the rest reads its value. fallback must have an entry for each parameter.
        if (!k || params[static_cast<std::size_t>(*k)] == fallback[static_cast<std::size_t>(*k)])
            return std::nullopt;
        params[static_cast<std::size_t>(*k)] = fallback[static_cast<std::size_t>(*k)];
    }
    return std::nullopt;
}

// Bytes the C heap grows per cycle over n cycles (after two that warm the caches up).
double heapGrowthPerCycle(const std::function<void()>& cycle, int n) {
    cycle();
    cycle();
    // Measuring starts after the warm-up cycles, so memory a module allocates once and keeps is
    // not counted as growth.
    std::size_t before = heapInUse();
    for (int i = 0; i < n; ++i) cycle();
    std::size_t after = heapInUse();
    // The comparison guards the unsigned subtraction, so a heap that shrank gives 0 rather than a
    // huge number. Otherwise the growth is averaged: 6400 bytes over 64 cycles are 100 per cycle.
    // n must be above zero.
    return after > before ? static_cast<double>(after - before) / n : 0.0;
}

// heapProblem quotes this number in its message, so callers must pass the same constant to
// heapGrowthPerCycle or the message would state another count than was run.
constexpr int kHeapCycles = 64;

std::optional<std::string> heapProblem(double perCycle, const std::string& what) {
    // Growth below the threshold passes as noise; growth equal to it is already a problem.
    if (perCycle < heapGrowthThreshold()) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", perCycle);
    return std::string("the C heap grows by about ") + buf + " bytes per " + what + " (over " +
           std::to_string(kHeapCycles) + " of them)";
}

// Wraps the declarations in an otherwise empty BlockReport and takes its "update" part, so that
// sizesRepeat compares them in the form the report gives them. types should be the registry of the
// host the declarations came from.
json declJson(const zhost::Declarations& d, const zhost::DataTypeRegistry& types) {
    zrun::BlockReport b;
    b.update.ran = true;
    b.update.decl = d;
    b.account = std::make_unique<zhost::BlockAccount>();
    return json(zrun::toJson(b, types)["update"]);
}

// The first place where a and b differ, as a JSON path, with both values.
std::optional<std::string> firstDifference(const json& a, const json& b, const std::string& path = "") {
    // The JSON type is compared before the value, so an integer and a floating-point number of the
    // same value count as different.
    if (a.type() != b.type()) return path + ": " + a.dump() + " vs " + b.dump();
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            // This test must precede the lookup in the next statement: reading a missing key of a
            // constant JSON object is undefined behaviour, not an error one could catch.
            if (!b.contains(it.key())) return path + "/" + it.key() + ": missing";
            if (auto d = firstDifference(*it, b[it.key()], path + "/" + it.key())) return d;
        }
        // The first loop compared the keys of a; this one finds keys that b has on its own. The
        // message says "missing" in both cases and gives the path, but not the side.
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return path + "/" + it.key() + ": missing";
        return std::nullopt;
    }
    if (a.is_array()) {
        // Lengths are settled first, so the loop can index both arrays. A difference inside an
        // element carries its index in the path, as in /inputs/0/width.
        if (a.size() != b.size())
            return path + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " items";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto d = firstDifference(a[i], b[i], path + "/" + std::to_string(i))) return d;
        return std::nullopt;
    }
    if (a != b) {
        std::string x = a.dump(), y = b.dump();
        // Long values are cut to 60 characters each. They may then look alike in the message
        // although they differ further on.
        if (x.size() > 60) x = x.substr(0, 60) + "...";
        if (y.size() > 60) y = y.substr(0, 60) + "...";
        return path + ": " + x + " vs " + y;
    }
    return std::nullopt;
}

// ---- Generated texts -----------------------------------------------------------------------------

std::string randomText(Rng& r, std::size_t maxLen = 64) {
    static const std::string specials = "\"\\{}[];,#%$'` \n\r\t";
    std::size_t len;
    // The length classes come out as 5% empty, 40% of 1 to 8 bytes, 47% of 1 to maxLen, and 8% of
    // 65 to 4064. The last class does not heed maxLen.
    unsigned pick = static_cast<unsigned>(r.below(100));
    if (pick < 5)
        len = 0;
    else if (pick < 45)
        len = 1 + r.below(8);
    else if (pick < 92)
        len = 1 + r.below(maxLen);
    else
        len = 65 + r.below(4000);
    std::string s;
    s.reserve(len);
    for (std::size_t i = 0; i < len; ++i) {
        // Of 100 bytes, about 68 are printable characters from 0x21 to 0x7E, 17 are taken from the
        // specials, 10 lie at 0x80 or above, 4 are control characters and one is a zero byte. The
        // high bytes are drawn one by one and seldom form valid UTF-8.
        unsigned k = static_cast<unsigned>(r.below(100));
        if (k < 68)
            s += static_cast<char>(0x21 + r.below(0x7e - 0x21 + 1));
        else if (k < 85)
            s += specials[r.below(specials.size())];
        else if (k < 95)
            s += static_cast<char>(0x80 + r.below(0x80));
        else if (k < 99)
            s += static_cast<char>(1 + r.below(0x1f));
        else
            s += '\0';
    }
    return s;
}

std::string longText(Rng& r) {
    std::string s(kLongText, 'x');
    // About one byte in 64 each becomes a quote, a backslash or a newline, some 16,000 of each
    // kind in the whole text; the rest are lower-case letters. The characters needing an escape
    // are thus spread along the full length.
    for (auto& ch : s) {
        unsigned k = static_cast<unsigned>(r.below(64));
        ch = k == 0 ? '"' : k == 1 ? '\\' : k == 2 ? '\n' : static_cast<char>('a' + r.below(26));
    }
    return s;
}

const std::vector<std::string>& checkBoxValues() {
    // Besides the two plain values, these differ from them in case or by a space, or are empty or
    // numeric, to show how exactly a block compares.
    static const std::vector<std::string> v = {"on", "off", "On", "ON", "on ", " on", "", "1", "0"};
    return v;
}

const std::vector<std::string>& numberValues() {
    // Includes the limits of a signed 32-bit integer and the numbers just past them, one beyond 64
    // bits, and forms that a number parser may take in part or in full, such as a sign, a space, a
    // suffix, hexadecimal or an exponent.
    static const std::vector<std::string> v = {"0", "1", "2", "7", "-1", "2147483647", "2147483648",
                                               "-2147483648", "-2147483649", "99999999999999999999",
                                               " 12", "12 ", "+3", "12abc", "0x10", "1e3", "abc"};
    return v;
}

// The texts worth trying for parameter k: its literals and their near misses, check-box values
// and numbers.
std::vector<std::string> literalPool(const Ctx& c, std::size_t k) {
    std::vector<std::string> pool;
    // The hints may cover fewer parameters than the block has; a parameter beyond them gets the
    // check-box values and numbers alone.
    if (k < c.hints.params.size()) {
        for (const auto& l : c.hints.params[k].literals) {
            // The literal Auto gives Auto, auto, AUTO, "Auto " with a space, Autox and Aut.
            // Repeats are kept: a literal in lower case enters the pool twice and is drawn that
            // much more often.
            pool.push_back(l);
            std::string lower = l, upper = l;
            // The cast to unsigned char is needed because tolower and toupper are undefined for
            // negative values other than EOF, which a plain char above 0x7F can be.
            for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            pool.push_back(lower);
            pool.push_back(upper);
            pool.push_back(l + " ");
            pool.push_back(l + "x");
            // An empty literal has no last character to drop, and its size minus one would wrap
            // around.
            if (!l.empty()) pool.push_back(l.substr(0, l.size() - 1));
        }
    }
    // These are added whatever the hints say, so the pool is not empty and fuzzLiterals can index
    // it with a random draw.
    pool.insert(pool.end(), checkBoxValues().begin(), checkBoxValues().end());
    pool.insert(pool.end(), numberValues().begin(), numberValues().end());
    return pool;
}

// Texts tried first when looking for texts the block accepts, for parameter k.
std::vector<std::string> baselineCandidates(const Ctx& c, std::size_t k) {
    std::vector<std::string> out;
    // Repeats are dropped because each candidate costs baseline a full run of the model.
    auto add = [&](const std::string& s) {
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    if (k < c.hints.params.size()) {
        const auto& h = c.hints.params[k];
        // The likeliest texts go first, to save runs. A check box without literals gives the order
        // on, 1, 0, empty, off, 2, 8, 16.
        if (h.kind == ParamKind::CheckBox) add("on");
        if (h.kind == ParamKind::Number) add("1");
        for (const auto& l : h.literals) add(l);
    }
    // These common texts are added for every parameter, so the list is not empty even without
    // hints, and baseline may take its first entry unasked.
    for (const char* s : {"1", "0", "", "on", "off", "2", "8", "16"}) add(s);
    return out;
}

// ---- The checks ------------------------------------------------------------------------------------

Outcome moduleLoads(Ctx& c) {
    // The module is loaded before a check function is called, so getting here with c.mod set is
    // already the result.
    return pass("loads from " + c.mod->path + " and exports mexFunction");
}

Outcome moduleExports(Ctx& c) {
    // The lists are compared as whole vectors below, so order and repeats count as well as names.
    // mexFunction stands first, as in byte order, where F comes before f.
    std::vector<std::string> expected = {"mexFunction"};
    if (c.hints.apiVersion) expected.push_back("mexfilerequiredapiversion");
    std::vector<std::string> got;
    try {
        got = zrun::exportedSymbols(c.mod->path);
    } catch (const std::exception& e) {
        // Caught here so that an unreadable symbol table is a failed check; an exception that left
        // the function would be reported as a crash.
        return fail(e.what());
    }
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
        return s.empty() ? std::string("nothing") : s;
    };
    if (got != expected) return fail("exports " + list(got) + "; expected exactly " + list(expected));
    return pass("exports exactly " + list(expected));
}

Outcome moduleApiVersion(Ctx& c) {
    auto v = c.mod->requiredApiVersion();
    // The hint decides which outcome is right: for a module built against the older interface the
    // entry point has to be absent, and for the others it has to be there.
    if (!c.hints.apiVersion) {
        if (v) return fail("exports mexfilerequiredapiversion, but is built against the older interface");
        return pass("built against the older interface: no mexfilerequiredapiversion");
    }
    if (!v) return fail("does not export mexfilerequiredapiversion");
    // Three more calls must give the same answer as the first, so a value that depends on earlier
    // calls is found before it is compared with the expected one.
    for (int i = 0; i < 3; ++i) {
        auto again = c.mod->requiredApiVersion();
        if (again != v) return fail("mexfilerequiredapiversion yields different values on different calls");
    }
    if ((*v)[0] != 131467u || (*v)[1] != 0x07000000u) {
        // With 32-bit values the message takes at most 90 characters, so it fits and is not cut.
        char buf[96];
        std::snprintf(buf, sizeof buf, "mexfilerequiredapiversion yields %u and 0x%08X; expected 131467 and 0x07000000",
                      (*v)[0], (*v)[1]);
        return fail(buf);
    }
    return pass("mexfilerequiredapiversion yields 131467 and 0x07000000");
}

Outcome bindNameMismatch(Ctx& c) {
    std::string other = c.module.size() < 60 ? c.module + "_Other" : "Other_Name";
    auto block = makeBlock(c, {});
    // The module is still found under its own name; only the name it is bound under differs, so
    // the refusal has to come from the comparison of the two.
    block.simstructName = other;
    auto report = zrun::runModel(makeModel({block}), *c.lib);
    const auto& b = report.blocks[0];
    if (auto p = problemOf(c, report)) return fail(*p);
    for (const auto& [phase, err] : {std::pair{"update", &b.update.error}, std::pair{"code generation", &b.codegen.error}}) {
        if (!*err) return fail(std::string("bound under the S-function name ") + show(other) + " in " + phase);
        // rfind with position 0 tests the start of the text alone, so the identifier has to come
        // first in the error status.
        if ((*err)->rfind(kNameMismatchId, 0) != 0)
            return fail(std::string(phase) + ": refused with " + showError(**err) + " instead of " + kNameMismatchId);
        if ((*err)->find(c.module) == std::string::npos || (*err)->find(other) == std::string::npos)
            return fail(std::string(phase) + ": the mismatch error does not name both names: " + showError(**err));
    }
    // A declared parameter count or user data would be a trace of mdlInitializeSizes having run.
    // The refusal must come before that call.
    if (b.update.decl.paramsExpected || b.update.userData)
        return fail("a block method ran although the names differ");
    return pass("refused with " + std::string(kNameMismatchId) + ", naming both names; no method ran");
}

Outcome declaredCount(Ctx& c) {
    // The host and the account are declared before the instance, so they outlive it. The instance
    // is driven directly because binding is the only step wanted here.
    zhost::Host host;
    zhost::BlockAccount account;
    auto block = makeBlock(c, {});
    std::optional<int> n;
    std::optional<std::string> error;
    zhost::Declarations decl;
    {
        zrun::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        // The result of bind is left unused: a block that takes parameters is expected to refuse
        // an empty list. What counts is the declaration and the error it leaves behind.
        in.bind();
        // Count, error and declarations are copied out before the scope ends the instance. The
        // account is judged only after that, when the instance no longer holds anything.
        n = in.decl().paramsExpected;
        error = in.error();
        decl = in.decl();
    }
    if (!account.faults.empty()) return fail("module fault: " + account.faults.front());
    if (account.leaks()) return fail("host buffers left unreleased by a bind with no parameters");
    if (!n) return fail("binding with no dialog parameters declares no parameter count (ssSetNumSFcnParams)");
    // Later checks size their lists of parameters by this number, so an absurd count is stopped
    // here.
    if (*n > 4096) return fail("declares an implausible parameter count " + std::to_string(*n));
    Outcome o;
    // Set before either successful exit, because later checks take c.paramCount from this fact.
    o.data = {{"param_count", *n}};
    // With a count of zero an empty list is the right one, so there must be no error, and the
    // mismatch message tested below does not apply.
    if (*n == 0) {
        if (error) return fail("takes no dialog parameter, yet binding with none fails: " + showError(*error));
        o.message = "takes no dialog parameter";
        return o;
    }
    std::string want = "expects " + std::to_string(*n) + " dialog parameters, 0 given";
    if (!error || error->find(want) == std::string::npos)
        return fail("with no parameters the host should report \"" + want + "\"; it reported " +
                    (error ? showError(*error) : std::string("nothing")));
    // A block that sees the wrong number of parameters must stop after declaring its count;
    // anything declared beyond that was built on parameters it did not have.
    if (!decl.inputs.empty() || !decl.outputs.empty() || decl.options || decl.sampleTimeCount)
        return fail("declares ports or its closing although no parameters were given");
    o.message = "declares " + plural(static_cast<std::size_t>(*n), "dialog parameter", "dialog parameters") +
                "; the host reports the mismatch";
    return o;
}

// Given `given` parameters (not the declared count): nothing declared after the count, the host's
// mismatch message, and the C heap back where it was after terminate.
Outcome wrongCount(Ctx& c, int given) {
    const int n = c.paramCount;
    // given must not be negative, since the cast would turn it into a huge size; countShort skips
    // a block without parameters for that reason. The texts themselves matter little, as the count
    // alone should stop the block.
    auto params = asTexts(std::vector<std::string>(static_cast<std::size_t>(given), "1"));
    auto report = runOne(c, params);
    const auto& b = report.blocks[0];
    if (auto p = problemOf(c, report)) return fail(*p);
    std::string want = "expects " + std::to_string(n) + " dialog parameters, " + std::to_string(given) + " given";
    if (!b.update.error || b.update.error->find(want) == std::string::npos)
        return fail("the host should report \"" + want + "\"; it reported " +
                    (b.update.error ? showError(*b.update.error) : std::string("nothing")));
    const auto& d = b.update.decl;
    // All stray declarations are gathered before failing, so that one message names them together.
    std::vector<std::string> declared;
    if (!d.inputs.empty()) declared.push_back("input ports");
    if (!d.outputs.empty()) declared.push_back("output ports");
    if (d.sampleTimeCount) declared.push_back("a sample-time count");
    if (d.options) declared.push_back("an option word");
    if (d.simStateCompliance) declared.push_back("the simulation-state compliance");
    if (d.counts.continuousStates || d.counts.discreteStates || d.counts.realWork || d.counts.integerWork ||
        d.counts.pointerWork || d.counts.modes || d.counts.nonsampledZcs)
        declared.push_back("state or work counts");
    if (!d.genericCalls.empty()) declared.push_back("generic-service calls");
    if (!d.callSystemOutputs.empty()) declared.push_back("function-call elements");
    // The list may have entries although nothing was declared; only an entry that holds a value is
    // a declaration, and one is enough.
    for (const auto& t : d.tunable)
        if (t) {
            declared.push_back("parameter tunability");
            break;
        }
    if (!declared.empty()) {
        std::string s;
        for (const auto& x : declared) s += (s.empty() ? "" : ", ") + x;
        return fail("declares " + s + " after a count mismatch");
    }
    if (b.codegen.record) return fail("writes a settings record after a count mismatch");
    auto block = makeBlock(c, params);
    // Each cycle has a host, an account and an instance of its own, gone when the lambda ends, so
    // lasting growth points to the module.
    double perCycle = heapGrowthPerCycle(
        [&] {
            zhost::Host host;
            zhost::BlockAccount account;
            zrun::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
            in.bind();
            // Called although the bind was refused: mdlInitializeSizes may have allocated before
            // it noticed the mismatch, and mdlTerminate is where that memory is to be freed.
            in.terminate();
        },
        kHeapCycles);
    if (auto p = heapProblem(perCycle, "bind and terminate with " + std::to_string(given) + " parameters"))
        return fail(*p + ": mdlTerminate does not free what mdlInitializeSizes allocated");
    return pass("declares nothing after the count; the host reports \"" + want +
                "\"; mdlTerminate frees what sizes allocated");
}

Outcome countShort(Ctx& c) {
    // The number to give would be -1 here.
    if (c.paramCount == 0) return skip("the block takes no dialog parameter, so none can be missing");
    return wrongCount(c, c.paramCount - 1);
}

// Needs no exception for a block without parameters: it is then given one.
Outcome countOver(Ctx& c) { return wrongCount(c, c.paramCount + 1); }

Outcome baseline(Ctx& c) {
    const auto n = static_cast<std::size_t>(c.paramCount);
    std::vector<std::vector<std::string>> cands(n);
    // One position per parameter in its candidate list, moving forward only, so a text once
    // refused for a parameter is not tried for it again.
    std::vector<std::size_t> at(n, 0);
    // Each refused try moves one position on, so the tries cannot exceed the number of candidates
    // plus one. Parameters with 8 and 9 candidates need at most 18 runs, where trying every
    // combination would take 72. A block without parameters gets its single run.
    std::size_t budget = 1;
    for (std::size_t k = 0; k < n; ++k) {
        cands[k] = baselineCandidates(c, k);
        budget += cands[k].size();
    }
    std::vector<std::string> texts(n);
    for (std::size_t tries = 0; tries < budget; ++tries) {
        for (std::size_t k = 0; k < n; ++k) texts[k] = cands[k][at[k]];
        progress("trying " + show(asTexts(texts)));
        auto report = runOne(c, asTexts(texts));
        auto err = firstError(report.blocks[0]);
        if (!err) {
            Outcome o = pass("accepts " + show(asTexts(texts)) + " through update, simulation and code generation");
            // Sent back for the later checks, which start from c.baseline.
            o.data = {{"baseline", texts}};
            return o;
        }
        // The search is steered by the block's own error: the parameter it names gets its next
        // text and the others stay as they are. Without a name there is no telling which one to
        // change, so the check ends.
        auto k = namedParam(err->text, c.paramCount);
        if (!k)
            return fail("refuses " + show(asTexts(texts)) + " in " + err->phase +
                        " with an error that names no parameter: " + showError(err->text));
        auto kk = static_cast<std::size_t>(*k);
        // The position is advanced as part of the test. Reaching the end of the list means this
        // parameter has no text left to try.
        if (++at[kk] >= cands[kk].size())
            return fail("refuses every text tried for parameter " + std::to_string(kk) + "; last error: " +
                        showError(err->text));
    }
    return fail("found no texts the block accepts");
}

Outcome runFaults(Ctx& c) {
    auto report = runOne(c, asTexts(c.baseline));
    const auto& acc = *report.blocks[0].account;
    if (!acc.faults.empty()) {
        std::string s = "the strict host reports " + plural(acc.faults.size(), "module fault", "module faults") + ": ";
        // At most three faults are quoted; the count before them gives the full number.
        for (std::size_t i = 0; i < acc.faults.size() && i < 3; ++i) s += (i ? "; " : "") + acc.faults[i];
        return fail(s);
    }
    return pass("update, simulation and code generation drive the strict host into no module fault");
}

Outcome runHostBuffers(Ctx& c) {
    std::vector<std::string> leaks;
    // The phases run in two separate models so that a leak can be put down to code generation or
    // to update and simulation. Both are run before judging, so one message can report both.
    for (bool codegen : {false, true}) {
        auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
        m.runUpdate = m.runSimulation = !codegen;
        m.runCodegen = codegen;
        auto report = zrun::runModel(m, *c.lib);
        const auto& acc = *report.blocks[0].account;
        if (acc.leaks()) {
            std::size_t bytes = 0;
            for (const auto& [p, size] : acc.live) bytes += size;
            leaks.push_back(plural(acc.leaks(), "host buffer", "host buffers") + " (" + std::to_string(bytes) +
                            " bytes) left unreleased by " + (codegen ? "code generation" : "update and simulation"));
        }
    }
    if (!leaks.empty()) {
        std::string s;
        for (const auto& x : leaks) s += (s.empty() ? "" : "; ") + x;
        return fail(s);
    }
    return pass("every host-allocator buffer is released in every phase");
}

Outcome lifecycleHeap(Ctx& c) {
    // Built once outside the cycle, so that its own memory is not part of what is measured. The
    // report of each run is dropped and its memory freed within the cycle.
    auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
    double perCycle = heapGrowthPerCycle([&] { (void)zrun::runModel(m, *c.lib); }, kHeapCycles);
    if (auto p = heapProblem(perCycle, "run of update, simulation and code generation"))
        return fail(*p + ": mdlTerminate does not free what the block allocated");
    return pass("runs from sizes to terminate leave no C heap behind");
}

Outcome sizesRepeat(Ctx& c) {
    auto block = makeBlock(c, asTexts(c.baseline));
    json first, second;
    std::string problem;
    // One body serves two purposes: with compare it records what both sizes calls declared and
    // looks for faults and leaks, and without it the cycle is merely repeated to measure the heap.
    auto cycle = [&](bool compare) {
        zhost::Host host;
        zhost::BlockAccount account;
        zrun::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        // bind makes the first mdlInitializeSizes call, so the declarations exist once it has
        // succeeded.
        if (!in.bind()) {
            problem = "the accepted texts fail to bind: " + in.error().value_or("?");
            return;
        }
        SimStruct* S = in.S();
        // Must be taken before the reset below, which discards what the first call declared.
        if (compare) first = declJson(zhost::plain(S->decl), host.types);
        // The second call has to start from empty declarations; otherwise it would add to those of
        // the first and the comparison would mean little. The tunable list is given one unset
        // entry per parameter again.
        S->decl = zhost::LiveDeclarations{&S->arena};
        S->decl.tunable.assign(S->params.size(), std::nullopt);
        try {
            zhost::CallScope scope(S, "mdlInitializeSizes");
            S->methods.mdlInitializeSizes(S);
        } catch (const zhost::HostError& e) {
            // This call goes to the module's method directly instead of through bind, so a host
            // error it raises is turned into a finding here.
            problem = std::string("the second mdlInitializeSizes raised ") + e.what();
            return;
        }
        if (const char* err = ssGetErrorStatus(S)) {
            problem = std::string("the second mdlInitializeSizes set the error status ") + show(err);
            return;
        }
        if (compare) second = declJson(zhost::plain(S->decl), host.types);
        // The instance then goes through the rest of its life in the usual order, ending with
        // terminate, so that memory still held afterwards is what the second sizes call failed to
        // free.
        in.propagate(block);
        in.outputs(0.0);
        in.update();
        in.terminate();
        if (compare && !account.faults.empty()) problem = "module fault: " + account.faults.front();
        if (compare && account.leaks()) problem = "host buffers left unreleased";
    };
    cycle(true);
    if (!problem.empty()) return fail(problem);
    // Compared as JSON, so the message can give the path of the first declaration that differs.
    if (auto d = firstDifference(first, second))
        return fail("the second sizes call declares otherwise than the first: " + *d);
    double perCycle = heapGrowthPerCycle([&] { cycle(false); }, kHeapCycles);
    if (auto p = heapProblem(perCycle, "instance sized twice"))
        return fail(*p + ": a second mdlInitializeSizes does not free what the first allocated");
    return pass("a second sizes call declares the same and frees what the first allocated");
}

// Texts other than the baseline that the block still accepts: words where a text is free, other
// numbers where it reads one.
std::vector<std::string> alternates(Ctx& c) {
    auto n = c.baseline.size();
    std::vector<std::string> words(n);
    // Gives words such as Alt0_417. The index keeps the texts of different parameters apart within
    // one instance.
    for (std::size_t k = 0; k < n; ++k) words[k] = "Alt" + std::to_string(k) + "_" + std::to_string(c.rng.below(1000));
    // Parameters that refuse a word fall back to their baseline text one at a time. If no mixture
    // is accepted, the whole baseline is used.
    auto stage1 = repair(c, words, c.baseline).value_or(c.baseline);
    std::vector<std::string> numbers = stage1;
    // A parameter still at its baseline text probably did not take a word, so a number is tried
    // instead: 2, or 3 where the baseline is 2 already, so that the proposal differs.
    for (std::size_t k = 0; k < n; ++k)
        if (stage1[k] == c.baseline[k]) numbers[k] = c.baseline[k] == "2" ? "3" : "2";
    // The fallback is now the result of the first stage, so a parameter refusing the number keeps
    // what it had. The outcome may still equal the baseline if the block accepts nothing else.
    return repair(c, numbers, stage1).value_or(stage1);
}

Outcome instancesIndependent(Ctx& c) {
    auto p1 = c.baseline;
    auto p2 = alternates(c);
    std::size_t differ = 0;
    // Counts the parameters in which the two instances differ. The number is given in the message
    // and does not decide the result.
    for (std::size_t k = 0; k < p1.size(); ++k) differ += p1[k] != p2[k];
    // The names First and Second let each result be matched with its solo run, whichever order the
    // blocks have in the model.
    auto a = makeBlock(c, asTexts(p1), "First");
    auto b = makeBlock(c, asTexts(p2), "Second");
    auto solo = [&](const zrun::ModelBlock& blk) {
        auto r = zrun::runModel(makeModel({blk}), *c.lib);
        // The type registry comes from the host of the same run, since each report is turned into
        // JSON with its own host's types.
        return json(zrun::toJson(r.blocks[0], r.host->types));
    };
    json soloA = solo(a), soloB = solo(b);
    // Both orders are run, because state shared between instances may disturb only the one that
    // comes second.
    for (bool reversed : {false, true}) {
        auto m = reversed ? makeModel({b, a}) : makeModel({a, b});
        auto r = zrun::runModel(m, *c.lib);
        for (const auto& blk : r.blocks) {
            json got = zrun::toJson(blk, r.host->types);
            const json& want = blk.name == "First" ? soloA : soloB;
            if (auto d = firstDifference(want, got))
                return fail("instance " + blk.name + " beside another (" + (reversed ? "after" : "before") +
                            " it in the model) differs from running alone: " + *d);
        }
    }
    return pass("two instances, their texts differing in " + std::to_string(differ) + " of " +
                std::to_string(p1.size()) + " parameters, run as each runs alone");
}

Outcome recordRoundtrip(Ctx& c) {
    const int rounds = c.options->rounds;
    std::size_t entries = 0, randomKept = 0, written = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::string> texts(c.baseline.size());
        for (auto& t : texts) t = randomText(c.rng);
        progress("round " + std::to_string(r + 1) + ": " + show(asTexts(texts)));
        auto accepted = repair(c, texts, c.baseline);
        // If even the repaired texts are refused, the round goes on with the baseline, so that it
        // still has a record to read back.
        if (!accepted) accepted = c.baseline;
        // Counts the random texts that survived the repair; a parameter put back to its baseline
        // does not count unless the two happen to be equal.
        for (std::size_t k = 0; k < texts.size(); ++k) randomKept += (*accepted)[k] == texts[k];
        // repair returns the accepted texts and not their report, so the model is run once more to
        // get the record.
        auto report = runOne(c, asTexts(*accepted));
        const auto& b = report.blocks[0];
        if (!b.codegen.record) {
            if (firstError(b)) continue;  // refused as a whole: nothing to read back
            return fail("round " + std::to_string(r + 1) + ": code generation wrote no settings record");
        }
        ++written;
        entries += b.codegen.record->size();
        if (auto p = roundtripProblem(report))
            return fail("round " + std::to_string(r + 1) + " " + show(asTexts(*accepted)) + ": " + *p);
    }
    // Without this, a check in which every round was refused would pass without having compared a
    // single record.
    if (written == 0) return fail("no round wrote a settings record");
    return pass(plural(written, "record", "records") + " (" + std::to_string(entries) +
                " entries) read back as written; " + std::to_string(randomKept) +
                " random texts accepted by the block");
}

// Runs every round that gen makes and judges each; the first problem fails the check.
Outcome fuzz(Ctx& c, int rounds, const std::function<Params(int)>& gen, const std::string& what,
             const std::function<std::optional<std::string>(const Params&, const zrun::RunReport&)>& extra = {}) {
    int refused = 0;
    for (int r = 0; r < rounds; ++r) {
        Params params = gen(r);
        // Made before the run and handed to progress, so that the report can still name the texts
        // if the module crashes or hangs on them.
        std::string tag = "round " + std::to_string(r + 1) + " of " + std::to_string(rounds) + " " + show(params);
        progress(tag);
        auto report = runOne(c, params);
        if (auto p = problemOf(c, report)) return fail(tag + ": " + *p);
        // The extra condition is asked only once the run has passed the common rules, so it may
        // assume that there is no fault or leak.
        if (extra)
            if (auto p = extra(params, report)) return fail(tag + ": " + *p);
        // A refusal is an accepted outcome of a round; the number is reported so that a reader can
        // see how many rounds got through all the phases.
        refused += firstError(report.blocks[0]).has_value();
    }
    return pass(plural(static_cast<std::size_t>(rounds), "round", "rounds") + " of " + what + ": no crash, no module fault, no unreleased host buffer, every error explained (" +
                std::to_string(refused) + " refused)");
}

Outcome fuzzRandomTexts(Ctx& c) {
    return fuzz(c, c.options->rounds, [&](int) {
        Params p;
        for (std::size_t k = 0; k < c.baseline.size(); ++k) p.push_back(ParamValue::fromText(randomText(c.rng)));
        return p;
    }, "random texts");
}

Outcome fuzzLiterals(Ctx& c) {
    std::vector<std::vector<std::string>> pools;
    // The pools depend on the hints alone, so they are built once and shared by all rounds.
    for (std::size_t k = 0; k < c.baseline.size(); ++k) pools.push_back(literalPool(c, k));
    return fuzz(c, c.options->rounds, [&](int) {
        Params p;
        // One draw in four keeps the accepted text. A single bad parameter can make the block
        // refuse the whole set, so mixing in good ones lets some rounds reach the later phases.
        for (std::size_t k = 0; k < pools.size(); ++k)
            p.push_back(ParamValue::fromText(c.rng.chance(25) ? c.baseline[k] : pools[k][c.rng.below(pools[k].size())]));
        return p;
    }, c.hints.params.empty() ? "check-box values and numbers" : "the block's literals, check-box values and numbers");
}

Outcome fuzzLongTexts(Ctx& c) {
    const std::size_t n = c.baseline.size();
    if (n == 0) return skip("the block takes no dialog parameter");
    // Held to six rounds, whatever the options ask for, since each text is a megabyte and may be
    // written out and read back.
    const int rounds = std::min(c.options->rounds, 6);
    return fuzz(c, rounds, [&](int r) {
        Params p = asTexts(c.baseline);
        // The first round changes parameter 0 alone. Later ones make one to three draws, or fewer
        // if the block has fewer parameters; the same parameter can be drawn twice, so fewer may
        // change than were drawn.
        std::size_t many = r == 0 ? 1 : 1 + c.rng.below(std::min<std::size_t>(3, n));
        for (std::size_t i = 0; i < many; ++i) {
            std::size_t k = r == 0 ? 0 : c.rng.below(n);
            p[k] = ParamValue::fromText(longText(c.rng));
        }
        return p;
    }, "megabyte texts");
}

Outcome fuzzEmptyTexts(Ctx& c) {
    const int n = static_cast<int>(c.baseline.size());
    if (n == 0) return skip("the block takes no dialog parameter");
    // The number of rounds follows from the parameters and not from the options. With three
    // parameters, rounds 0 to 2 empty one each and round 3, where r equals n, empties them all.
    return fuzz(c, n + 1, [&](int r) {
        Params p = asTexts(c.baseline);
        for (int k = 0; k < n; ++k)
            if (r == n || k == r) p[static_cast<std::size_t>(k)] = ParamValue::fromText("");
        return p;
    }, "empty texts (each parameter, then all)");
}

Outcome fuzzNonText(Ctx& c) {
    const int n = static_cast<int>(c.baseline.size());
    if (n == 0) return skip("the block takes no dialog parameter");
    static const double numbers[] = {0.0, 1.0, -1.0, 3.5, 1e300};
    return fuzz(c, n + 1, [&](int r) {
        Params p = asTexts(c.baseline);
        // The bound of the draw must stay equal to the length of the numbers table. The last round
        // replaces every parameter, as in fuzzEmptyTexts.
        for (int k = 0; k < n; ++k)
            if (r == n || k == r) p[static_cast<std::size_t>(k)] = ParamValue::fromNumber(numbers[c.rng.below(5)]);
        return p;
    }, "numeric parameters (each, then all)", [&](const Params& p, const zrun::RunReport& report) -> std::optional<std::string> {
        const auto& b = report.blocks[0];
        // The refusal must come in the update phase; an error that appears only in a later phase
        // does not count.
        if (!b.update.error) return "a numeric parameter is accepted without an error";
        auto k = namedParam(*b.update.error, n);
        // The parameter named must be one that was given a number in this round. When several
        // were, naming one of them is enough.
        if (!k || p[static_cast<std::size_t>(*k)].isText)
            return "the error does not name the numeric parameter: " + showError(*b.update.error);
        if (b.codegen.record) return std::string("a settings record is written from a numeric parameter");
        return std::nullopt;
    });
}

Outcome hostMissingServices(Ctx& c) {
    struct Variant {
        const char* what;
        std::function<void(zhost::HostServices&)> apply;
    };
    const std::vector<Variant> variants = {
        {"no generic service", [](zhost::HostServices& h) { h.generic = false; }},
        {"no data-type registration", [](zhost::HostServices& h) { h.registerDataType = false; }},
        {"no data-type size service", [](zhost::HostServices& h) { h.setDataTypeSize = false; }},
        {"no data-type zero service", [](zhost::HostServices& h) { h.setDataTypeZero = false; }},
        {"no dimension service", [](zhost::HostServices& h) { h.dimensionInfo = false; }},
        {"no optional service at all", [](zhost::HostServices& h) {
             h.generic = h.registerDataType = h.setDataTypeSize = h.setDataTypeZero = h.dimensionInfo = false;
         }},
    };
    int refused = 0;
    for (const auto& v : variants) {
        // A new model for each variant, so that services switched off for one are not still off
        // for the next.
        auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
        v.apply(m.host);
        auto report = zrun::runModel(m, *c.lib);
        if (auto p = problemOf(c, report)) return fail(std::string(v.what) + ": " + *p);
        // A block may refuse to run without a service or do without it. Both are right as long as
        // any error is explained, so refusals are merely counted.
        refused += firstError(report.blocks[0]).has_value();
    }
    return pass(plural(variants.size(), "host", "hosts") + " lacking optional services: no module fault, every error explained (" +
                std::to_string(refused) + " refused)");
}

Outcome hostFailingWriter(Ctx& c) {
    // A run with a working writer shows first whether this block writes a record at all; if it
    // does not, a failing writer would prove nothing.
    auto clean = runOne(c, asTexts(c.baseline));
    if (!clean.blocks[0].codegen.record) return skip("the block writes no settings record");
    auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
    m.host.writerFails = true;
    auto report = zrun::runModel(m, *c.lib);
    const auto& b = report.blocks[0];
    // The writer's own error text begins with the service's name and need not name the module, so
    // that prefix is allowed here.
    if (auto p = problemOf(c, report, {{"ssWriteRTWParamSettings"}})) return fail(*p);
    // The block has to pass the failure on as an error of its own phase, and no record may stand
    // either; each is tested because one does not imply the other.
    if (!b.codegen.error) return fail("code generation reports success although the settings writer failed");
    if (b.codegen.record) return fail("a record stands although the settings writer failed");
    return pass("code generation fails with " + showError(*b.codegen.error) + "; nothing leaks");
}

Outcome hostSimModes(Ctx& c) {
    struct Variant {
        const char* what;
        ssSimMode mode;
        bool mrTarget;
    };
    const std::vector<Variant> variants = {
        {"sizes-call-only update", SS_SIMMODE_SIZES_CALL_ONLY, false},
        {"external-mode update", SS_SIMMODE_EXTERNAL, false},
        {"model-reference simulation target", SS_SIMMODE_NORMAL, true},
    };
    for (const auto& v : variants) {
        auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
        // The mode is changed for the update phase, and the model-reference flag separately, so a
        // variant departs from the normal run in a single respect.
        m.updateMode = v.mode;
        m.modelReferenceSimTarget = v.mrTarget;
        auto report = zrun::runModel(m, *c.lib);
        if (auto p = problemOf(c, report)) return fail(std::string(v.what) + ": " + *p);
    }
    return pass("sizes-call-only, external and model-reference runs: no module fault, every error explained");
}

Outcome simulationSubsystems(Ctx& c) {
    auto clean = runOne(c, asTexts(c.baseline));
    // The elements are learnt from an ordinary run, since which ones a block marks can depend on
    // its texts.
    std::vector<int> marked = clean.blocks[0].simulation.marked;
    if (marked.empty()) return skip("the block marks no function-call element with the texts it accepts");
    using K = zhost::SubsystemKind;
    struct Variant {
        const char* what;
        K kind;
        bool lastOnly;
    };
    const std::vector<Variant> variants = {
        {"every enable function refuses", K::Fails, false},
        {"every enable function reports an error", K::Errors, false},
        {"no enable functions", K::NoEnable, false},
        {"nothing attached", K::None, false},
        {"the last element's enable function refuses", K::Fails, true},
    };
    for (const auto& v : variants) {
        auto block = makeBlock(c, asTexts(c.baseline));
        // marked holds element numbers, which are the keys of subsystems. With elements 0 and 2
        // marked, lastOnly changes element 2 and leaves 0 at its default, which tests a refusal
        // after an earlier element was handled.
        for (std::size_t i = 0; i < marked.size(); ++i)
            if (!v.lastOnly || i + 1 == marked.size()) block.subsystems[marked[i]] = v.kind;
        auto report = zrun::runModel(makeModel({block}), *c.lib);
        // The host's own message about a failing enable function need not name the module, so its
        // prefix is allowed.
        if (auto p = problemOf(c, report, {{kEnableErrorPrefix}})) return fail(std::string(v.what) + ": " + *p);
    }
    return pass(plural(variants.size(), "kind", "kinds") + " of function-call subsystem on " +
                plural(marked.size(), "element", "elements") + ": no module fault, every error explained");
}

Outcome portsProposals(Ctx& c) {
    zhost::Declarations sized;
    {
        zhost::Host host;
        zhost::BlockAccount account;
        auto block = makeBlock(c, asTexts(c.baseline));
        zrun::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        if (!in.bind()) return fail("the accepted texts fail to bind: " + in.error().value_or("?"));
        // Taken after the bind and before any propagation, so ports the block leaves open still
        // carry the dynamic markers that are looked for below.
        sized = in.decl();
    }
    static const char* types[] = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", "uint32", "boolean"};
    std::vector<zrun::ModelBlock> tries;
    auto base = makeBlock(c, asTexts(c.baseline));
    for (std::size_t p = 0; p < sized.inputs.size(); ++p) {
        int port = static_cast<int>(p);
        // Each try proposes one type or one width for one port and leaves the rest alone, so a
        // problem has a single cause. An input open in both respects gives 9 types and 2 widths,
        // 11 tries.
        if (sized.inputs[p].type == DYNAMICALLY_TYPED)
            for (const char* t : types) {
                auto b = base;
                b.inputTypes[port] = t;
                tries.push_back(b);
            }
        // A scalar and a small vector stand for all the widths.
        if (sized.inputs[p].width == DYNAMICALLY_SIZED)
            for (int w : {1, 4}) {
                auto b = base;
                b.inputWidths[port] = w;
                tries.push_back(b);
            }
    }
    for (std::size_t p = 0; p < sized.outputs.size(); ++p) {
        int port = static_cast<int>(p);
        if (sized.outputs[p].type == DYNAMICALLY_TYPED)
            for (const char* t : types) {
                auto b = base;
                b.outputTypes[port] = t;
                tries.push_back(b);
            }
        if (sized.outputs[p].width == DYNAMICALLY_SIZED)
            for (int w : {1, 4}) {
                auto b = base;
                b.outputWidths[port] = w;
                tries.push_back(b);
            }
    }
    if (tries.empty()) return skip("no port with an open type or width after sizes");
    int refused = 0;
    for (const auto& b : tries) {
        std::string what;
        // Each try has an entry in just one of the four maps, so one of these loops sets the text
        // and the others do nothing.
        for (const auto& [port, t] : b.inputTypes) what = "input " + std::to_string(port) + " proposed " + t;
        for (const auto& [port, t] : b.outputTypes) what = "output " + std::to_string(port) + " proposed " + t;
        for (const auto& [port, w] : b.inputWidths) what = "input " + std::to_string(port) + " proposed width " + std::to_string(w);
        for (const auto& [port, w] : b.outputWidths) what = "output " + std::to_string(port) + " proposed width " + std::to_string(w);
        progress(what);
        auto report = zrun::runModel(makeModel({b}), *c.lib);
        if (auto p = problemOf(c, report)) return fail(what + ": " + *p);
        // Refusing a type or a width is the block's right; problemOf has already made sure that
        // the refusal is explained.
        refused += firstError(report.blocks[0]).has_value();
    }
    return pass(plural(tries.size(), "proposal", "proposals") + " to open ports: no module fault, every refusal explained (" +
                std::to_string(refused) + " refused)");
}

}  // namespace

const std::vector<Check>& checks() {
    // Built on the first call and kept for the life of the program, so references to it stay
    // valid. Each entry's needs name ids that stand above it, and that order must hold when a
    // check is added. Checks that read c.baseline reach params.baseline through run.faults, so
    // they do not run without accepted texts.
    static const std::vector<Check> all = {
        {{"module.loads", "the module file loads from the module folder and exports mexFunction", {}}, moduleLoads},
        {{"module.exports", "the module exports exactly its entry points and no other symbol", {"module.loads"}}, moduleExports},
        {{"module.api-version", "mexfilerequiredapiversion yields 131467 and 0x07000000 (or is absent where the module is built without it)", {"module.loads"}}, moduleApiVersion},
        {{"bind.name-mismatch", "binding under another S-function name is refused with the name-mismatch error and runs no method", {"module.loads"}}, bindNameMismatch},
        {{"params.declared-count", "binding with no dialog parameters declares the block's parameter count, and the host reports the mismatch", {"module.loads"}}, declaredCount},
        {{"params.count-short", "one parameter short: nothing declared, the host reports the mismatch, mdlTerminate frees what sizes allocated", {"params.declared-count"}}, countShort},
        {{"params.count-over", "one parameter over: nothing declared, the host reports the mismatch, mdlTerminate frees what sizes allocated", {"params.declared-count"}}, countOver},
        {{"params.baseline", "some dialog texts are accepted through update, simulation and code generation", {"params.declared-count"}}, baseline},
        {{"run.faults", "a run with accepted texts drives the strict host into no module fault", {"params.baseline"}}, runFaults},
        {{"run.host-buffers", "a run with accepted texts releases every host-allocator buffer", {"params.baseline"}}, runHostBuffers},
        {{"lifecycle.c-heap", "repeated runs from sizes to terminate leave no C heap behind", {"run.faults", "run.host-buffers"}}, lifecycleHeap},
        {{"sizes.repeat", "sizes twice on one instance declares the same, and the second call frees what the first allocated", {"lifecycle.c-heap"}}, sizesRepeat},
        {{"instances.independent", "two instances with different texts, in either order, run as each runs alone", {"run.faults", "run.host-buffers"}}, instancesIndependent},
        {{"record.roundtrip", "for random texts, the record read back from the code-generation file equals what the block handed the writer", {"run.faults", "run.host-buffers"}}, recordRoundtrip},
        {{"fuzz.random-texts", "rounds of random texts: no crash, no module fault, no unreleased host buffer, every error explained", {"run.faults", "run.host-buffers"}}, fuzzRandomTexts},
        {{"fuzz.literals", "rounds of the block's literals and their near misses, check-box values and numbers: as fuzz.random-texts", {"run.faults", "run.host-buffers"}}, fuzzLiterals},
        {{"fuzz.long-texts", "megabyte texts: as fuzz.random-texts, and the record still reads back", {"run.faults", "run.host-buffers"}}, fuzzLongTexts},
        {{"fuzz.empty-texts", "empty texts, one parameter at a time and all at once: as fuzz.random-texts", {"run.faults", "run.host-buffers"}}, fuzzEmptyTexts},
        {{"fuzz.non-text", "numeric (non-text) parameters are refused with an error naming the parameter, nothing written", {"run.faults", "run.host-buffers"}}, fuzzNonText},
        {{"host.missing-services", "hosts without the generic, data-type or dimension services: no module fault, every error explained", {"run.faults", "run.host-buffers"}}, hostMissingServices},
        {{"host.failing-writer", "a failing settings writer fails code generation, with nothing leaked and no record", {"run.faults", "run.host-buffers"}}, hostFailingWriter},
        {{"host.sim-modes", "sizes-call-only, external and model-reference runs: no module fault, every error explained", {"run.faults", "run.host-buffers"}}, hostSimModes},
        {{"simulation.subsystems", "function-call subsystems that refuse, report errors, lack an enable function or are absent: no module fault", {"run.faults", "run.host-buffers"}}, simulationSubsystems},
        {{"ports.proposals", "every built-in type and a few widths proposed to each open port: accepted, or refused with an explained error", {"run.faults", "run.host-buffers"}}, portsProposals},
    };
    return all;
}

}  // namespace zval
