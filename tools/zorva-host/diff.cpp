// zorva-host diff: two code-generation files compared record by record; exit 1 when they differ.
#include "commands.hpp"

#include <zrun/diff.hpp>

#include <iostream>
#include <memory>
#include <optional>

namespace zorva::cli {

namespace {

struct DiffOptions {
    std::string before, after;
    bool json = false;
    std::size_t limit = kMaxCodegenBytes;
};

int diff(const DiffOptions& o) {
    // Standard input ("-") for one of the two.
    if (o.before == "-" && o.after == "-") refuse("diff: only one of the two files may be standard input (\"-\")");
    const std::string a = readCodegenText(o.before, o.limit, true);
    std::string b;
    try {
        b = readCodegenText(o.after, o.limit, true);
    } catch (const Refusal&) {
        checkCodegen(o.before, a);  // the first file's own fault is told first
        throw;
    }
    // Files in the same order are compared as they stand; the maps only when they are not.
    std::optional<zorva::runner::CodegenDiff> d = zorva::runner::diffInOrder(a, b);
    if (!d) {
        // Each file's own fault first, named by its path; then the records paired by name, with
        // memory near the two texts' size (neither file is built).
        checkCodegen(o.before, a);
        checkCodegen(o.after, b);
        d = zorva::runner::diffTexts(a, b);
    }
    if (o.json)
        std::cout << zorva::runner::toJson(*d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    else
        zorva::runner::writeDiffText(std::cout, *d, o.before, o.after);
    return d->equal() ? 0 : 1;
}

}  // namespace

Command addDiff(CLI::App& app) {
    auto o = std::make_shared<DiffOptions>();
    auto* diff = app.add_subcommand("diff", "compare two code-generation files record by record");
    diff->footer(
        "Exit status: 0 when the files hold the same records; 1 when they differ; 2 when a file cannot be "
        "read or the command line is refused.");
    diff->add_option("A", o->before, "the first code-generation file (- for standard input)")->required();
    diff->add_option("B", o->after, "the second code-generation file (- for standard input)")->required();
    diff->add_flag("--json", o->json, "print the differences as JSON");
    addCodegenLimit(diff, o->limit);
    return {diff, [o] { return zorva::cli::diff(*o); }};
}

}  // namespace zorva::cli
