// zorva-host resources: the peripheral instances a model uses and the blocks on each; exit 1 when
// one has a conflict.
#include "commands.hpp"

#include <zlint/lint.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace zorva::cli {

namespace {

struct ResourcesOptions {
    std::string model;
    zorva::runner::ModelLimits limits;
    bool json = false;
};

int resources(const ResourcesOptions& o) {
    const zorva::runner::Model model = loadModel(o.model, o.limits);
    const auto all = zorva::lint::resources(model);
    // Counts instances, not reasons: an instance with two entries in its why list still adds one.
    const auto conflicts = static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [](const auto& r) { return r.conflict; }));
    if (o.json) {
        std::cout << nlohmann::ordered_json{{"resources", zorva::lint::toJson(all)}}.dump(2) << "\n";
        // The status is the same as for the table, so a script may add --json without changing its
        // check.
        return conflicts ? 1 : 0;
    }
    // The starting widths are the lengths of the headings "instance" and "role", so the header row
    // lines up even when the model uses no instance.
    std::size_t wi = 8, wr = 4;
    for (const auto& r : all) {
        // Measured on the escaped text, since that is what the rows print and escaping can
        // lengthen a name.
        wi = std::max(wi, zorva::runner::printable(r.instance).size());
        for (const auto& u : r.users) wr = std::max(wr, u.role.size());
    }
    // The sizes are unsigned, so a text longer than w must get 0 here, as the subtraction would
    // wrap to a huge count. Four characters in a width of 8 get 4 spaces.
    auto pad = [](std::string s, std::size_t w) { return s.append(w > s.size() ? w - s.size() : 0, ' '); };
    std::cout << pad("instance", wi) << "  " << pad("role", wr) << "  block\n";
    for (const auto& r : all) {
        for (std::size_t i = 0; i < r.users.size(); ++i)
            std::cout << pad(i == 0 ? zorva::runner::printable(r.instance) : "", wi) << "  " << pad(r.users[i].role, wr)
                      << "  " << zorva::runner::printable(r.users[i].block) << " (" << r.users[i].sfunction << ")\n";
        for (const auto& w : r.why) std::cout << pad("", wi) << "  CONFLICT: " << zorva::runner::printable(w) << "\n";
    }
    std::cout << zorva::texts::plural(all.size(), "instance", "instances") << ", " << conflicts
              << zorva::texts::noun(conflicts, " with a conflict", " with conflicts") << "\n";
    // Not the count itself: two conflicts would then exit with 2, the status of a refusal.
    return conflicts ? 1 : 0;
}

}  // namespace

Command addResources(CLI::App& app) {
    // Parsing fills these fields after this function has returned; the action's copy of the
    // pointer keeps them alive until it runs.
    auto o = std::make_shared<ResourcesOptions>();
    auto* resources = app.add_subcommand(
        "resources", "the peripheral instances a model uses, with the blocks that configure, use or write each");
    resources->add_option("MODEL", o->model, "model file (JSON; - for standard input)")->required();
    resources->footer(
        "Exit status: 0 when no instance has a conflict; 1 when one has; 2 when the model or the "
        "command line is refused.");
    resources->add_flag("--json", o->json, "print as JSON");
    addModelLimits(resources, o->limits);
    return {resources, [o] { return zorva::cli::resources(*o); }};
}

}  // namespace zorva::cli
