// Running one piece of work in a child process, so that a crash or a hang is reported instead of
// ending the caller.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace zval {

enum class Status { Pass, Fail, Skip, Crash };

// "pass", "fail", "skip", "crash".
const char* statusName(Status s);

struct Outcome {
    Status status = Status::Pass;
    std::string message;
    nlohmann::json data;  // facts later work may use (sent back from the child)
};

// Runs fn in a forked child and returns what it returned. The child's standard output goes to
// /dev/null (its standard error stays, for sanitizer reports). A child that dies by a signal, exits
// without an outcome, throws, or is still running after timeoutSeconds (then killed) gives a
// Crash whose message says which, and names what the child last reported through progress().
Outcome runIsolated(const std::function<Outcome()>& fn, double timeoutSeconds);

// In a child of runIsolated: what it is doing now, named in the report if it dies or hangs.
// Elsewhere it does nothing.
void progress(const std::string& what);

}  // namespace zval
