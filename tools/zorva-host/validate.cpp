// zorva-host validate: the catalogue of module checks run over the modules, each check isolated in
// a child process; or the catalogue itself.
#include "commands.hpp"

#include <zfmt/junit.hpp>
#include <zfmt/sarif.hpp>
#include <zrun/modules.hpp>
#include <zrun/output.hpp>
#include <zrun/safe_text.hpp>
#include <zval/validate.hpp>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace zorva::cli {

namespace {

// The most fuzz rounds --rounds takes (the count is kept as an int).
constexpr unsigned long long kMostRounds = 1000000000;

// The parsed command line. addValidate binds CLI11 options to these fields; run is what the
// validator itself receives, while the others choose the seed's source and what is printed where.
struct ValidateOptions {
    zorva::validate::Options run;
    bool json = false;
    bool sarif = false;    // print a SARIF log instead of the report
    std::string junit;     // write a JUnit XML report here ("" none, "-" standard output)
    bool list = false;     // list the checks instead
    // Kept as text until seedOf reads it, so an explicit 0 stays distinct from no --seed.
    std::string seedText;  // "" for a fresh seed
};

// The fuzz rounds' seed: the one given (a whole number), or a fresh one.
unsigned long long seedOf(const std::string& text) {
    if (text.empty()) return zorva::validate::freshSeed();
    char* end = nullptr;
    // strtoull reports overflow through errno but never clears it, so a value left by an earlier
    // call would make a good seed look bad.
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // The sign needs its own test because strtoull accepts it and wraps: "-1" would give the
    // largest unsigned value with errno still 0. For "12x" the parse stops at x, so *end is not
    // the terminator and the text is refused.
    if (text[0] == '-' || errno != 0 || !end || *end != '\0')
        refuseIn("validate", "--seed must be a whole number 0 or more, not \"" + zorva::runner::printable(text) + "\"");
    return v;
}

// Takes the options by value, so the seed and folder filled in here don't alter the command's
// stored ones.
int validate(ValidateOptions o) {
    zorva::validate::Options& options = o.run;
    // Comes before the list branch, so a malformed --seed is refused even with --list.
    options.seed = seedOf(o.seedText);
    if (o.list) {
        for (const auto& c : zorva::validate::catalogue()) std::cout << c.id << "  " << c.description << "\n";
        return 0;
    }
    // Settled here because the SARIF branch below opens its ModuleLibrary on the same folder the
    // checks used.
    if (options.moduleDir.empty()) options.moduleDir = zorva::runner::defaultModuleDir();
    if (o.junit == "-" && (o.json || o.sarif))
        refuseIn("validate", std::string("--junit - and ") + (o.json ? "--json" : "--sarif") +
                                 " would both write to standard output; give --junit a file");
    // Descriptor 1 is standard output, so this catches a shell redirection to the same file, as in
    // --junit r.xml > r.xml. It is tested before the checks run, so no finished run is lost to it.
    if (!o.junit.empty() && o.junit != "-" && zorva::runner::sameFileAs(o.junit, 1))
        refuseIn("validate", "--junit " + zorva::runner::printable(o.junit) +
                                 " names the file standard output goes to; choose another file");
    const bool json = o.json || o.sarif;
    // With the JUnit report on standard output, the report for people goes to standard error.
    std::ostream& out = o.junit == "-" ? std::cerr : std::cout;
    zorva::validate::Report report;
    try {
        // The module whose heading was printed last. Results a, a, b give heading a, two lines,
        // heading b, one line; results that alternated between modules would repeat headings.
        std::string current;
        report = zorva::validate::validate(options,
                                           [&](const std::string& module, const zorva::validate::CheckResult& r) {
                                               if (json) return;
                                               if (module != current) {
                                                   out << module << "\n";
                                                   current = module;
                                               }
                                               // Flushed per result, so progress shows while a slow
                                               // check is still running.
                                               out << zorva::validate::resultLine(r) << std::flush;
                                           });
    } catch (const zorva::validate::UsageError& e) {
        refuseIn("validate", e.what());
    }
    if (o.junit == "-") {
        zorva::formats::writeJunit(std::cout, "zorva-host validate", zorva::formats::validateSuites(report));
    } else if (!o.junit.empty()) {
        // Asked before OutputFile is created, so the refusal describes what was there before this
        // run.
        const bool previous = hadFile(o.junit);
        try {
            zorva::runner::OutputFile file(o.junit);
            zorva::formats::writeJunit(file.stream(), "zorva-host validate", zorva::formats::validateSuites(report));
            // Must follow the complete write: the refusal's wording relies on a failed write never
            // reaching this point.
            file.commit();
        } catch (const zorva::runner::OutputError& e) {
            refuseIn("validate", std::string(e.what()) +
                                     (previous ? "; the previous file is left as it was" : "; no file is written"));
        }
    }
    if (o.sarif) {
        zorva::runner::ModuleLibrary library(options.moduleDir);
        auto log = zorva::formats::validateSarif(report, [&](const std::string& m) { return library.pathOf(m); });
        log.version = kVersion;
        // By default dump throws on invalid UTF-8; replace substitutes U+FFFD, so a stray byte in
        // a result can't lose the whole report.
        std::cout << zorva::formats::toSarif(log).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        std::cerr << zorva::validate::summaryLine(report);  // the seed, for people
    } else if (o.json) {
        std::cout << zorva::validate::toJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    } else {
        out << zorva::validate::summaryLine(report);
    }
    // Decided last, so failed checks still get their reports written.
    return report.ok() ? 0 : 1;
}

}  // namespace

// CLI11 fills the bound fields during parsing, after this function has returned. The shared
// pointer captured by the lambdas keeps them alive until then.
Command addValidate(CLI::App& app) {
    auto o = std::make_shared<ValidateOptions>();
    auto* validate = app.add_subcommand(
        "validate", "check modules against the method protocol: a catalogue of isolated checks and fuzz rounds");
    validate->add_option("NAME", o->run.modules, "modules to check (default: every module in the folder)");
    validate->footer(
        "Exit status: 0 when no check failed or crashed; 1 otherwise; 2 for a refused request or "
        "command line.");
    validate->add_option("--modules", o->run.moduleDir, "module folder (default: the build's)");
    auto* json = validate->add_flag("--json", o->json, "print the report as JSON");
    validate
        ->add_flag("--sarif", o->sarif, "print the checks that failed, crashed or were skipped as a SARIF 2.1.0 log")
        ->excludes(json);
    validate->add_option("--junit", o->junit,
                         "write a JUnit XML report here (a suite per module, a case per check; - for standard output)")
        ->check(fileName());
    validate->add_option("--seed", o->seedText, "seed of the fuzz rounds (a run prints the seed it used)");
    // The cast can't overflow a 32-bit int: kMostRounds is 1000000000, below 2147483647.
    addWholeNumber(
        validate, "--rounds", kMostRounds, [o](unsigned long long v) { o->run.rounds = static_cast<int>(v); },
        "rounds per fuzz check", std::to_string(o->run.rounds));
    addSeconds(validate, "--timeout", o->run.timeoutSeconds,
               "seconds a check may take before it counts as hung (more than 0, at most 86400)");
    validate->add_option("--check", o->run.checks, "run only this check (and what it needs); repeatable");
    validate->add_flag("--list", o->list, "list the checks and exit");
    validate->add_flag("--in-process", o->run.inProcess,
                       "run the checks in this process, not each in a child (to debug a check; a crash ends the run)");
    return {validate, [o] { return zorva::cli::validate(*o); }};
}

}  // namespace zorva::cli
