// zorva-host validate: a catalogue of checks run on block modules, each isolated in a child process.
#pragma once

#include <zval/hints.hpp>
#include <zval/isolate.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::validate {

struct CheckInfo {
    std::string_view id;                  // stable: scripts and people refer to checks by it
    std::string_view description;         // one line
    std::vector<std::string_view> needs;  // checks that must pass first (else this one is skipped)
};

// Every check, in the order they run.
const std::vector<CheckInfo>& catalogue();

struct Options {
    std::string moduleDir;             // the module folder
    std::vector<std::string> modules;  // S-function names; empty: every module in the folder
    std::vector<std::string> checks;   // ids; empty: all (a selected check brings what it needs)
    std::uint64_t seed = 1;            // of every random choice; the same seed replays a run
    int rounds = 50;                   // fuzz rounds per fuzz check
    double timeoutSeconds = 30.0;      // per check, in its child process (at most kMaxTimeoutSeconds)
    // The program (and its first arguments) that runs one check in a child process, given the
    // check on its standard input (see runCheckChild); empty: this program's own executable with
    // childArguments().
    std::vector<std::string> childCommand;
    bool inProcess = false;  // run the checks in this process, unisolated (to debug a check)
    // What is known of a module beyond what it declares; empty: moduleHints.
    std::function<ModuleHints(std::string_view)> hints;
};

struct CheckResult {
    std::string id;
    Status status = Status::Pass;
    std::string message;
    double seconds = 0.0;
};

struct ModuleResult {
    std::string name;
    std::vector<CheckResult> results;
};

struct Report {
    std::string moduleDir;
    std::uint64_t seed = 0;
    int rounds = 0;
    std::vector<ModuleResult> modules;
    int count(Status s) const;
    // Nothing failed and nothing crashed.
    bool ok() const { return count(Status::Fail) == 0 && count(Status::Crash) == 0; }
};

// A request refused before anything runs (a name that is no valid S-function name, a missing
// module, an unknown check id, an empty module folder); what() says which.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The longest time limit of a check: one day.
constexpr double kMaxTimeoutSeconds = 86400.0;

// The arguments after the program's name that make it the child of one check: a program whose
// main sees them (isChildInvocation) returns runCheckChild().
const std::vector<std::string>& childArguments();
bool isChildInvocation(int argc, char** argv);
// Reads one check from standard input, runs it and sends its outcome back; the exit status.
int runCheckChild();

// Runs the selected checks on the selected modules. onResult, when given, is called as each check
// ends (for output as the run goes).
Report validate(const Options& options,
                const std::function<void(const std::string& module, const CheckResult&)>& onResult = {});

// The report for people (one line per check, then a summary with the seed) and for scripts.
std::string toText(const Report& report);
std::string resultLine(const CheckResult& r);
std::string summaryLine(const Report& report);
nlohmann::ordered_json toJson(const Report& report);

// The seed of a run that names none.
std::uint64_t freshSeed();

}  // namespace zorva::validate
