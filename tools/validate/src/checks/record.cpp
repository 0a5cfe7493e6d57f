// The settings record: for texts the block accepts, what code generation writes reads back from
// the code-generation file as the block handed it to the writer.
#include "../check.hpp"
#include "../judge.hpp"
#include "../trial_texts.hpp"

namespace zorva::validate {

namespace {

Outcome recordRoundtrip(Ctx& c) {
    const int rounds = c.options->rounds;
    std::size_t entries = 0, randomKept = 0, written = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::string> texts(c.baseline.size());
        for (auto& t : texts) t = randomText(c.rng);
        progress("round " + std::to_string(r + 1) + ": " + show(asTexts(texts)));
        auto accepted = repair(c, texts, c.baseline);
        if (!accepted) accepted = c.baseline;
        for (std::size_t k = 0; k < texts.size(); ++k) randomKept += (*accepted)[k] == texts[k];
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
    if (written == 0) return fail("no round wrote a settings record");
    return pass(plural(written, "record", "records") + " (" + plural(entries, "entry", "entries") +
                ") read back as written; " + std::to_string(randomKept) + " random texts accepted by the block");
}

const Registration roundtrip{
    Area::Record,
    {"record.roundtrip",
     "for random texts, the record read back from the code-generation file equals what the block handed the writer",
     {"run.faults", "run.host-buffers"}},
    recordRoundtrip};

}  // namespace

}  // namespace zorva::validate
