// zorva-host lint: the warnings of lint's rules about a model, or the rules themselves.
#include "commands.hpp"

#include <zfmt/sarif.hpp>
#include <zlint/lint.hpp>
#include <zrun/modules.hpp>
#include <zrun/safe_text.hpp>
#include <zrun/run.hpp>
#include <zrun/wiring.hpp>
#include <ztexts/texts.hpp>

#include <iostream>
#include <memory>

namespace zorva::cli {

namespace {

struct LintOptions {
    std::string model;
    zorva::runner::ModelLimits limits;
    bool json = false;
    bool sarif = false;  // print a SARIF log instead
    bool list = false;   // list the rules instead
};

// The wiring warnings run gives the model (entries of its wiring a block did not declare): its
// update phase alone, on the build's modules, when the model has any wiring and runs that phase.
std::vector<zorva::lint::Finding> wiringOf(const zorva::runner::Model& model) {
    if (!model.runUpdate) return {};
    bool any = false;
    for (const auto& b : model.blocks)
        any = any || !b.inputTypes.empty() || !b.outputTypes.empty() || !b.inputWidths.empty() ||
              !b.outputWidths.empty() || !b.subsystems.empty();
    if (!any) return {};
    zorva::runner::ModuleLibrary modules(zorva::runner::defaultModuleDir());
    try {
        return zorva::lint::wiringFindings(model, zorva::runner::updateWiring(model, modules));
    } catch (const zorva::runner::LoadError&) {
        return {};  // a kind without a module: lint's unknown-block says so
    }
}

// The SARIF log of the model on standard output; for a model that cannot be read, the reader's
// problems (or why the file could not be read) as its results, then the same refusal as without it.
int lintSarif(const LintOptions& o) {
    ModelRead read = readModel(o.model, o.limits);
    auto wiring = read.model ? wiringOf(*read.model) : std::vector<zorva::lint::Finding>{};
    const auto log = zorva::formats::lintLog(o.model, read.text, read.model ? &*read.model : nullptr,
                                             read.error ? &*read.error : nullptr, read.unreadable, kVersion, wiring);
    std::cout << zorva::formats::toSarif(log).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (read.refusal) throw *read.refusal;
    return log.results.empty() ? 0 : 1;
}

int lint(const LintOptions& o) {
    if (o.list && o.json) {
        auto all = nlohmann::ordered_json::array();
        for (const auto& r : zorva::lint::rules())
            all.push_back(
                {{"id", std::string(r.id)}, {"description", std::string(r.description)}, {"conflict", r.conflict}});
        std::cout << nlohmann::ordered_json{{"rules", all}}.dump(2) << "\n";
        return 0;
    }
    if (o.list) {
        std::size_t w = 0;
        for (const auto& r : zorva::lint::rules()) w = std::max(w, r.id.size());
        for (const auto& r : zorva::lint::rules())
            std::cout << r.id << std::string(w + 2 - r.id.size(), ' ') << r.description << "\n";
        return 0;
    }
    if (o.model.empty()) refuseIn("lint", "MODEL is required (or --list)");
    if (o.sarif) return lintSarif(o);
    zorva::runner::Model model = loadModel(o.model, o.limits);
    auto findings = zorva::lint::lintModel(model);
    for (auto& f : wiringOf(model)) findings.push_back(std::move(f));
    if (o.json) {
        std::cout << nlohmann::ordered_json{{"warnings", zorva::lint::toJson(findings)}}.dump(2) << "\n";
    } else {
        for (const auto& f : findings)
            std::cout << "warning [" << f.rule << "]: " << zorva::runner::printable(f.message) << "\n";
        std::cout << shownPath(o.model) << ": " << zorva::texts::plural(findings.size(), "warning", "warnings") << "\n";
    }
    const int status = findings.empty() ? 0 : 1;
    leaveToProcessEnd(std::move(model), std::move(findings));
    return status;
}

}  // namespace

Command addLint(CLI::App& app) {
    auto o = std::make_shared<LintOptions>();
    auto* lint = app.add_subcommand("lint", "warn about model mistakes before code generation");
    lint->footer(
        "Exit status: 0 when the model has no warning (and for --list); 1 when it has any; 2 when the "
        "model or the command line is refused.");
    lint->add_option("MODEL", o->model, "model file (JSON; - for standard input)");
    auto* json = lint->add_flag("--json", o->json, "print the warnings as JSON");
    lint->add_flag("--sarif", o->sarif,
                   "print the warnings as a SARIF 2.1.0 log (a model that cannot be read: the reader's errors)")
        ->excludes(json);
    addModelLimits(lint, o->limits);
    lint->add_flag("--list", o->list, "list the rules and exit (with --json as JSON)");
    return {lint, [o] { return zorva::cli::lint(*o); }};
}

}  // namespace zorva::cli
