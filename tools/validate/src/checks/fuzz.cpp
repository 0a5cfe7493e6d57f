// Fuzz rounds: random texts, the block's literals and their near misses, megabyte texts, empty and
// numeric parameters. Every round must end without a crash, a module fault or an unreleased host
// buffer, with every error explained and the record reading back.
#include "../check.hpp"
#include "../judge.hpp"
#include "../trial_texts.hpp"

#include <algorithm>

namespace zorva::validate {

namespace {

using zorva::host::ParamValue;

// These prerequisites make a clean run with accepted texts come first, so a fault or leak seen in
// a fuzz round can be put down to that round's parameters. They bring in params.baseline in turn,
// which is what fills c.baseline.
const std::vector<std::string_view> kAfterCleanRun = {"run.faults", "run.host-buffers"};

// Runs every round that gen makes and judges each; the first problem fails the check.
Outcome fuzz(
    Ctx& c, int rounds, const std::function<Params(int)>& gen, const std::string& what,
    const std::function<std::optional<std::string>(const Params&, const zorva::runner::RunReport&)>& extra = {}) {
    // Counts the rounds in which the block answered with an error. A refusal is no failure here;
    // the number only goes into the pass message.
    int refused = 0;
    for (int r = 0; r < rounds; ++r) {
        Params params = gen(r);
        // The tag is built and given to progress before the module is called, since a round that
        // brings the process down returns nothing from which it could be named. Rounds count from
        // 0 in gen and from 1 in the text.
        std::string tag = "round " + std::to_string(r + 1) + " of " + std::to_string(rounds) + " " + show(params);
        progress(tag);
        auto report = runOne(c, params);
        // The general judgement comes first, so extra only ever sees a report in which problemOf
        // found nothing wrong.
        if (auto p = problemOf(c, report)) return fail(tag + ": " + *p);
        if (extra)
            if (auto p = extra(params, report)) return fail(tag + ": " + *p);
        refused += firstError(report.blocks[0]).has_value();
    }
    return pass(plural(static_cast<std::size_t>(rounds), "round", "rounds") + " of " + what +
                ": no crash, no module fault, no unreleased host buffer, every error explained (" +
                std::to_string(refused) + " refused)");
}

Outcome fuzzRandomTexts(Ctx& c) {
    // There is no skip for a block without parameters: the loop then adds nothing and each round
    // runs the block with an empty list. The texts are drawn from c.rng in parameter order, so
    // changing the number or order of draws changes what a given seed replays.
    return fuzz(
        c, c.options->rounds,
        [&](int) {
            Params p;
            for (std::size_t k = 0; k < c.baseline.size(); ++k) p.push_back(ParamValue::fromText(randomText(c.rng)));
            return p;
        },
        "random texts");
}

const Registration randomTexts{
    Area::Fuzz,
    {"fuzz.random-texts",
     "rounds of random texts: no crash, no module fault, no unreleased host buffer, every error explained",
     kAfterCleanRun},
    fuzzRandomTexts};

Outcome fuzzLiterals(Ctx& c) {
    std::vector<std::vector<std::string>> pools;
    // One pool for each parameter, made once and reused in every round. A pool must hold at least
    // one text, because below(0) returns 0 and pools[k][0] would then read past an empty vector.
    for (std::size_t k = 0; k < c.baseline.size(); ++k) pools.push_back(literalPool(c.hints, k));
    return fuzz(
        c, c.options->rounds,
        [&](int) {
            Params p;
            // Each parameter keeps its accepted text with a chance of 25 in 100 and otherwise
            // takes a pool entry. With two parameters, about one round in sixteen keeps both, and
            // many rounds mix one accepted text with one from the pool, so a bad text is also
            // tried beside a good one.
            for (std::size_t k = 0; k < pools.size(); ++k)
                p.push_back(
                    ParamValue::fromText(c.rng.chance(25) ? c.baseline[k] : pools[k][c.rng.below(pools[k].size())]));
            return p;
        },
        c.hints.params.empty() ? "check-box values and numbers" : "the block's literals, check-box values and numbers");
}

const Registration literals{
    Area::Fuzz,
    {"fuzz.literals",
     "rounds of the block's literals and their near misses, check-box values and numbers: as fuzz.random-texts",
     kAfterCleanRun},
    fuzzLiterals};

Outcome fuzzLongTexts(Ctx& c) {
    const std::size_t n = c.baseline.size();
    if (n == 0) return skip("the block takes no dialog parameter");
    // Megabyte texts make each round costly, so the default of 50 rounds becomes 6 here; a run
    // that asks for fewer than 6 gets what it asks for.
    const int rounds = std::min(c.options->rounds, 6);
    return fuzz(
        c, rounds,
        [&](int r) {
            Params p = asTexts(c.baseline);
            // Round 0 always lengthens just the first parameter. Later rounds make 1 to min(3, n)
            // replacements: with n = 2, one or two.
            std::size_t many = r == 0 ? 1 : 1 + c.rng.below(std::min<std::size_t>(3, n));
            for (std::size_t i = 0; i < many; ++i) {
                // The index is drawn anew each time and may repeat, in which case the later text
                // replaces the earlier one and fewer parameters end up long.
                std::size_t k = r == 0 ? 0 : c.rng.below(n);
                p[k] = ParamValue::fromText(longText(c.rng));
            }
            return p;
        },
        "megabyte texts");
}

const Registration longTexts{
    Area::Fuzz,
    {"fuzz.long-texts", "megabyte texts: as fuzz.random-texts, and the record still reads back", kAfterCleanRun},
    fuzzLongTexts};

Outcome fuzzEmptyTexts(Ctx& c) {
    const int n = static_cast<int>(c.baseline.size());
    if (n == 0) return skip("the block takes no dialog parameter");
    // The parameter count sets the number of rounds here, not options->rounds: one for each
    // parameter and a last one for all of them.
    return fuzz(
        c, n + 1,
        [&](int r) {
            Params p = asTexts(c.baseline);
            // Rounds 0 to n - 1 empty only parameter r, and round n empties all. With n = 2 and
            // baseline {a, b} the rounds are {"", b}, {a, ""} and {"", ""}.
            for (int k = 0; k < n; ++k)
                if (r == n || k == r) p[static_cast<std::size_t>(k)] = ParamValue::fromText("");
            return p;
        },
        "empty texts (each parameter, then all)");
}

const Registration emptyTexts{
    Area::Fuzz,
    {"fuzz.empty-texts", "empty texts, one parameter at a time and all at once: as fuzz.random-texts", kAfterCleanRun},
    fuzzEmptyTexts};

Outcome fuzzNonText(Ctx& c) {
    const int n = static_cast<int>(c.baseline.size());
    if (n == 0) return skip("the block takes no dialog parameter");
    // Zero, both signs, a fraction and a value too large for any 64-bit integer. The below(5)
    // further down must match the length of this array.
    static const double numbers[] = {0.0, 1.0, -1.0, 3.5, 1e300};
    return fuzz(
        c, n + 1,
        [&](int r) {
            Params p = asTexts(c.baseline);
            for (int k = 0; k < n; ++k)
                if (r == n || k == r) p[static_cast<std::size_t>(k)] = ParamValue::fromNumber(numbers[c.rng.below(5)]);
            return p;
        },
        "numeric parameters (each, then all)",
        [&](const Params& p, const zorva::runner::RunReport& report) -> std::optional<std::string> {
            // Runs only on reports that passed problemOf, and asks for more: here the refusal
            // itself is required, not merely allowed.
            const auto& b = report.blocks[0];
            if (!b.update.error) return "a numeric parameter is accepted without an error";
            // While one parameter is numeric, the error must name exactly that one, as the others
            // are still texts. In the last round all are numbers, so naming whichever of them will
            // do.
            auto k = namedParam(*b.update.error, n);
            if (!k || p[static_cast<std::size_t>(*k)].isText)
                return "the error does not name the numeric parameter: " + showError(*b.update.error);
            // An error in the update does not settle this, as code generation has its own result
            // in the report.
            if (b.codegen.record) return std::string("a settings record is written from a numeric parameter");
            return std::nullopt;
        });
}

const Registration nonText{
    Area::Fuzz,
    {"fuzz.non-text", "numeric (non-text) parameters are refused with an error naming the parameter, nothing written",
     kAfterCleanRun},
    fuzzNonText};

}  // namespace

}  // namespace zorva::validate
