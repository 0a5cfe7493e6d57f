// Running one piece of work in a child process, so that a crash or a hang is reported instead of
// ending the caller. The child is a program started anew (on every platform: no fork), usually the
// caller's own executable with arguments that make it run the work and report through
// serveIsolated.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace zorva::validate {

// Warn: passed, with a note for the module's author (a documented rule of the platform that the
// block meets); like a pass it fails nothing and does not change the exit status.
enum class Status { Pass, Fail, Skip, Crash, Warn };

// "pass", "fail", "skip", "crash", "warn".
const char* statusName(Status s);

struct Outcome {
    Status status = Status::Pass;
    std::string message;
    nlohmann::json data;  // facts later work may use (sent back from the child)
};

// Starts command (a program and its arguments) with input on its standard input and returns the
// outcome the child reported through serveIsolated. The child's standard error stays this
// process's (for sanitizer reports). A child that crashes, exits without an outcome, or is still
// running after timeoutSeconds (then killed) gives a Crash whose message says which, and names
// what the child last reported through progress(). A child still running when this process is
// ended is ended with it.
Outcome runIsolated(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds);

// In the child: runs fn with the standard output sent to the null device, and sends what it
// returned (or the exception that escaped it, as a Crash) back to runIsolated, then ends the
// process at once (std::_Exit(0): no exit handlers, as a forked child). Returns (an exit status
// for main) only when the results cannot be sent.
int serveIsolated(const std::function<Outcome()>& fn);

// In a child within serveIsolated: what it is doing now, named in the report if it dies or hangs.
// Elsewhere it does nothing.
void progress(const std::string& what);

}  // namespace zorva::validate
