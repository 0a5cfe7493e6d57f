// zorva-host: runs, describes, checks and validates ZORVA blocks on the host stand-in. The
// commands are registered from their own files; this file lists them and holds the exit policy:
// an action's status, 2 for a refusal (printed here, once), and a report lost on standard output
// counted as a failure.
#include "commands.hpp"
#include "run.hpp"

#include <CLI/CLI.hpp>
#include <zplat/platform.hpp>
#include <zrun/model.hpp>
#include <zrun/names.hpp>
#include <zrun/output.hpp>
#include <zrun/safe_text.hpp>
#include <zval/validate.hpp>

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#ifndef ZORVA_VERSION
// Used when the build defines no version; --version then prints "zorva-host unknown".
#define ZORVA_VERSION "unknown"
#endif

namespace zorva::cli {
// A const at namespace scope stays local to its file unless an extern declaration comes before it,
// and run.cpp uses this name too, in its JSON summary.
const char* const kVersion = ZORVA_VERSION;
}

namespace {

// Every command, in the order --help lists them.
constexpr zorva::cli::Registration kCommands[] = {
    zorva::cli::addRun,  zorva::cli::addDiff,      zorva::cli::addDescribe,
    zorva::cli::addLint, zorva::cli::addResources, zorva::cli::addValidate,
};

// An option that the command given does not have: refused with the closest of its options. Returns
// when what was not expected is no option (an extra argument), for CLI11's own message.
void unknownOption(const CLI::App& app, const std::vector<zorva::cli::Command>& commands) {
    for (const auto& c : commands) {
        if (!c.app->parsed()) continue;
        std::vector<std::string> extras = c.app->remaining();
        for (const auto& a : app.remaining()) extras.push_back(a);
        for (const auto& extra : extras) {
            if (extra.size() < 2 || extra[0] != '-') continue;
            const std::string given = extra.substr(0, extra.find('='));
            std::vector<std::string> names{"--help"};
            for (const CLI::Option* opt : c.app->get_options()) {
                for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
                for (const auto& s : opt->get_snames()) names.push_back("-" + s);
            }
            const std::string command = c.app->get_name();
            zorva::cli::refuseIn(command, "unknown option \"" + given +
                                              "\"; closest: " + zorva::runner::closestNames(given, names, 1).front() +
                                              " (zorva-host " + command + " --help lists them)");
        }
    }
}

int dispatch(int argc, char** argv) {
    CLI::App app{"zorva-host: the host stand-in for ZORVA block modules"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("zorva-host ") + zorva::cli::kVersion);
    // The same command lines on every platform: an absolute path such as /tmp/m.json is an argument,
    // never a Windows-style option.
    app.allow_windows_style_options(false);
    std::vector<zorva::cli::Command> commands;
    for (auto add : kCommands) commands.push_back(add(app));

    // A first word that is no command and no option is most often a misspelt command.
    if (argc > 1 && argv[1][0] != '-') {
        std::vector<std::string> names;
        for (const auto& c : commands) names.push_back(c.app->get_name());
        if (std::find(names.begin(), names.end(), argv[1]) == names.end())
            zorva::cli::refuse("unknown command \"" + zorva::runner::printable(argv[1]) + "\"; did you mean " +
                               zorva::runner::closestNames(argv[1], names, 1).front() +
                               "? (zorva-host --help lists them)");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ExtrasError& e) {
        unknownOption(app, commands);
        app.exit(e);
        return zorva::cli::kRefused;
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return zorva::cli::kRefused;
    }
    for (const auto& c : commands)
        if (*c.app) return c.action();
    return zorva::cli::kRefused;
}

}  // namespace

int main(int argc, char** narrowArgv) {
    // A command reads, runs and writes, then ends: what it frees is kept for what it makes next.
    zorva::platform::keepFreedMemory();
    // The arguments in UTF-8, as every text of the program is (on Windows argv is in the ANSI
    // code page, which cannot hold every letter of a file name).
    std::vector<std::string> arguments = zorva::platform::utf8Arguments(argc, narrowArgv);
    std::vector<char*> pointers;
    for (auto& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    char** argv = pointers.data();
    // The child process of one validate check (started by validate itself; its standard output
    // carries the check's outcome).
    if (zorva::validate::isChildInvocation(argc, argv)) return zorva::validate::runCheckChild();
    // The child process of run --isolate (its results travel on a channel of its own).
    if (zorva::cli::isIsolatedRunChild(argc, argv)) return zorva::cli::runIsolatedChild();
    zorva::platform::useBinaryStandardStreams();
    // A reader that stops reading (head, a closed pager) makes a write fail, reported once at the
    // end with exit status 2, instead of ending the process by SIGPIPE.
    zorva::platform::ignoreBrokenPipe();
    // Everything printed is checked at the end: a report lost on a full device is a failure.
    zorva::runner::CheckedStdout out;
    int status;
    try {
        status = dispatch(argc, argv);
    } catch (const zorva::cli::Refusal& r) {
        zorva::cli::tell(r);
        status = zorva::cli::kRefused;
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
