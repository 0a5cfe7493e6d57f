// zorva-host: runs, describes, checks and validates ZORVA blocks on the host stand-in.
#include "commands.hpp"

#include <CLI/CLI.hpp>
#include <zplat/platform.hpp>
#include <zrun/output.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#ifndef ZORVA_VERSION
#define ZORVA_VERSION "unknown"
#endif

namespace zorva::cli {
const char* const kVersion = ZORVA_VERSION;
}

namespace {

int dispatch(int argc, char** argv) {
    CLI::App app{"zorva-host: the host stand-in for ZORVA block modules"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("zorva-host ") + zorva::cli::kVersion);
    // The same command lines on every platform: an absolute path such as /tmp/m.json is an argument,
    // never a Windows-style option.
    app.allow_windows_style_options(false);

    std::string before, after;
    zorva::cli::RunRequest runReq;
    zorva::cli::DescribeOptions dopt;
    std::string lintModel;
    bool json = false, llist = false;

    auto* run = app.add_subcommand("run", "run a model: update, simulation, code generation");
    run->add_option("MODEL", runReq.model, "model file (JSON; - for standard input)")->required();
    run->add_flag("--json", runReq.json, "print the report as JSON");
    run->add_option("--rtw", runReq.rtw, "write the code-generation file here (- for standard output)");
    run->add_option("--expect", runReq.expect,
                    "compare the code-generation output with this saved file; exit 1 when they differ");
    run->add_option("--html", runReq.html, "write the report as one self-contained HTML page here");
    run->add_option("--modules", runReq.moduleDir, "module folder (default: the build's)");
    run->add_flag("--strict", runReq.strict, "exit 1 when the model has any warning");
    run->add_flag("--isolate", runReq.isolate,
                  "run the model in a child process: a module that crashes, hangs or ends the process is "
                  "reported with where the run was");
    run->add_option("--timeout", runReq.timeoutSeconds, "with --isolate: seconds the run may take")
        ->capture_default_str();
    run->add_flag("--isolated-child", runReq.isolatedChild)->group("");  // the child of --isolate

    auto* diff = app.add_subcommand("diff", "compare two code-generation files record by record");
    diff->add_option("A", before, "the first code-generation file")->required();
    diff->add_option("B", after, "the second code-generation file")->required();
    diff->add_flag("--json", json, "print the differences as JSON");

    zorva::runner::ModelLimits limits;
    // The bounds on a model file, for each command that reads one.
    auto addLimits = [&limits](CLI::App* cmd) {
        cmd->add_option("--max-model-bytes", limits.bytes, "largest model file read, in bytes")
            ->capture_default_str()
            ->check(CLI::PositiveNumber);
        cmd->add_option("--max-depth", limits.depth, "deepest nesting of lists and objects in a model file")
            ->capture_default_str()
            ->check(CLI::Range(1, 100000));
        cmd->add_option("--max-blocks", limits.blocks, "most blocks in a model")
            ->capture_default_str()
            ->check(CLI::PositiveNumber);
        cmd->add_option("--max-block-steps", limits.blockSteps, "most simulation steps times blocks")
            ->capture_default_str()
            ->check(CLI::PositiveNumber);
    };
    addLimits(run);

    auto* describe = app.add_subcommand("describe", "list the blocks, or describe one block's parameters and record");
    describe->add_option("NAME", dopt.name, "S-function name of a block (letter case ignored)");
    describe->add_flag("--json", dopt.json, "print as JSON");
    describe->add_flag("--markdown", dopt.markdown, "print as Markdown (the whole block reference without NAME)");
    describe->add_flag("--template", dopt.templ, "print a model-file block with every parameter at its default");
    describe->add_flag("--schema", dopt.schema,
                       "print the JSON Schema of model files (every block kind's parameters), for editors");

    auto* lint = app.add_subcommand("lint", "warn about model mistakes before code generation");
    lint->add_option("MODEL", lintModel, "model file (JSON; - for standard input)");
    lint->add_flag("--json", json, "print the warnings as JSON");
    addLimits(lint);
    lint->add_flag("--list", llist, "list the rules and exit");

    std::string resourcesModel;
    auto* resources = app.add_subcommand(
        "resources", "the peripheral instances a model uses, with the blocks that configure, use or write each");
    resources->add_option("MODEL", resourcesModel, "model file (JSON; - for standard input)")->required();
    resources->add_flag("--json", json, "print as JSON");
    addLimits(resources);

    zorva::validate::Options vopt;
    bool vlist = false;
    std::string seedText;
    auto* validate = app.add_subcommand(
        "validate", "check modules against the method protocol: a catalogue of isolated checks and fuzz rounds");
    validate->add_option("NAME", vopt.modules, "modules to check (default: every module in the folder)");
    validate->add_option("--modules", vopt.moduleDir, "module folder (default: the build's)");
    validate->add_flag("--json", json, "print the report as JSON");
    validate->add_option("--seed", seedText, "seed of the fuzz rounds (a run prints the seed it used)");
    validate->add_option("--rounds", vopt.rounds, "rounds per fuzz check")->capture_default_str();
    validate
        ->add_option("--timeout", vopt.timeoutSeconds,
                     "seconds a check may take before it counts as hung (more than 0, at most 86400)")
        ->capture_default_str();
    validate->add_option("--check", vopt.checks, "run only this check (and what it needs); repeatable");
    validate->add_flag("--list", vlist, "list the checks and exit");
    validate->add_flag("--in-process", vopt.inProcess,
                       "run the checks in this process, not each in a child (to debug a check; a crash ends the run)");

    // A first word that is no command and no option is most often a misspelt command.
    if (argc > 1 && argv[1][0] != '-') {
        std::vector<std::string> commands;
        for (const auto* sub : app.get_subcommands([](CLI::App*) { return true; })) commands.push_back(sub->get_name());
        if (std::find(commands.begin(), commands.end(), argv[1]) == commands.end()) {
            std::cerr << "zorva-host: unknown command \"" << argv[1] << "\"; did you mean "
                      << zorva::runner::closestNames(argv[1], commands, 1).front()
                      << "? (zorva-host --help lists them)\n";
            return zorva::cli::kRefused;
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return zorva::cli::kRefused;
    }
    runReq.limits = limits;
    if (*run) return zorva::cli::run(runReq);
    if (*diff) return zorva::cli::diff(before, after, json);
    if (*describe) return zorva::cli::describe(dopt);
    if (*resources) return zorva::cli::resources(resourcesModel, limits, json);
    if (*lint) return zorva::cli::lint(lintModel, limits, json, llist);
    if (*validate) {
        if (seedText.empty()) {
            vopt.seed = zorva::validate::freshSeed();
        } else {
            char* end = nullptr;
            errno = 0;
            unsigned long long v = std::strtoull(seedText.c_str(), &end, 10);
            if (seedText[0] == '-' || errno != 0 || !end || *end != '\0') {
                std::cerr << "zorva-host validate: --seed must be a whole number 0 or more, not \"" << seedText
                          << "\"\n";
                return zorva::cli::kRefused;
            }
            vopt.seed = v;
        }
        return zorva::cli::validate(vopt, json, vlist);
    }
    return zorva::cli::kRefused;
}

}  // namespace

int main(int argc, char** argv) {
    // The child process of one validate check (started by validate itself; its standard output
    // carries the check's outcome).
    if (zorva::validate::isChildInvocation(argc, argv)) return zorva::validate::runCheckChild();
    zorva::platform::useBinaryStandardStreams();
    // Everything printed is checked at the end: a report lost on a full device is a failure.
    zorva::runner::CheckedStdout out;
    int status;
    try {
        status = dispatch(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "zorva-host: ran out of memory (the model is too large for this machine's memory; "
                     "the limits --max-blocks and --max-model-bytes keep a model within bounds)\n";
        return zorva::cli::kRefused;
    }
    std::string reason;
    if (!out.finish(reason)) {
        std::cerr << "zorva-host: cannot write standard output: " << reason << "\n";
        return zorva::cli::kRefused;
    }
    return status;
}
