// zorva-host validate: the catalogue of module checks run over the modules, each check isolated in
// a child process; or the catalogue itself.
#include "commands.hpp"

#include <zrun/modules.hpp>
#include <zval/validate.hpp>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace zorva::cli {

namespace {

struct ValidateOptions {
    zorva::validate::Options run;
    bool json = false;
    bool list = false;     // list the checks instead
    std::string seedText;  // "" for a fresh seed
};

// The fuzz rounds' seed: the one given (a whole number), or a fresh one.
unsigned long long seedOf(const std::string& text) {
    if (text.empty()) return zorva::validate::freshSeed();
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text[0] == '-' || errno != 0 || !end || *end != '\0')
        refuseIn("validate", "--seed must be a whole number 0 or more, not \"" + text + "\"");
    return v;
}

int validate(ValidateOptions o) {
    zorva::validate::Options& options = o.run;
    options.seed = seedOf(o.seedText);
    if (o.list) {
        for (const auto& c : zorva::validate::catalogue()) std::cout << c.id << "  " << c.description << "\n";
        return 0;
    }
    if (options.moduleDir.empty()) options.moduleDir = zorva::runner::defaultModuleDir();
    const bool json = o.json;
    zorva::validate::Report report;
    try {
        std::string current;
        report = zorva::validate::validate(options,
                                           [&](const std::string& module, const zorva::validate::CheckResult& r) {
                                               if (json) return;
                                               if (module != current) {
                                                   std::cout << module << "\n";
                                                   current = module;
                                               }
                                               std::cout << zorva::validate::resultLine(r) << std::flush;
                                           });
    } catch (const zorva::validate::UsageError& e) {
        refuseIn("validate", e.what());
    }
    if (json)
        std::cout << zorva::validate::toJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    else
        std::cout << zorva::validate::summaryLine(report);
    return report.ok() ? 0 : 1;
}

}  // namespace

Command addValidate(CLI::App& app) {
    auto o = std::make_shared<ValidateOptions>();
    auto* validate = app.add_subcommand(
        "validate", "check modules against the method protocol: a catalogue of isolated checks and fuzz rounds");
    validate->add_option("NAME", o->run.modules, "modules to check (default: every module in the folder)");
    validate->add_option("--modules", o->run.moduleDir, "module folder (default: the build's)");
    validate->add_flag("--json", o->json, "print the report as JSON");
    validate->add_option("--seed", o->seedText, "seed of the fuzz rounds (a run prints the seed it used)");
    validate->add_option("--rounds", o->run.rounds, "rounds per fuzz check")->capture_default_str();
    validate
        ->add_option("--timeout", o->run.timeoutSeconds,
                     "seconds a check may take before it counts as hung (more than 0, at most 86400)")
        ->capture_default_str();
    validate->add_option("--check", o->run.checks, "run only this check (and what it needs); repeatable");
    validate->add_flag("--list", o->list, "list the checks and exit");
    validate->add_flag("--in-process", o->run.inProcess,
                       "run the checks in this process, not each in a child (to debug a check; a crash ends the run)");
    return {validate, [o] { return zorva::cli::validate(*o); }};
}

}  // namespace zorva::cli
