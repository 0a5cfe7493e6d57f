// One check of one module run in a child process (through the isolation unit, ziso/isolate.hpp),
// so that a crash or a hang is reported instead of ending the validator: the job the child gets
// and the outcome it sends back, each as data with its conversion declared beside it.
#pragma once

#include <zval/hints.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorva::validate {

// Warn: passed, with a note for the module's author (a documented rule of the platform that the
// block meets); like a pass it fails nothing and does not change the exit status.
enum class Status { Pass, Fail, Skip, Crash, Warn };
NLOHMANN_JSON_SERIALIZE_ENUM(Status, {{Status::Crash, "crash"},
                                      {Status::Pass, "pass"},
                                      {Status::Fail, "fail"},
                                      {Status::Skip, "skip"},
                                      {Status::Warn, "warn"}})

// "pass", "fail", "skip", "crash", "warn".
const char* statusName(Status s);

// What a check found: the result a check's child sends back.
struct Outcome {
    Status status = Status::Pass;
    std::string message;
    nlohmann::json data;  // facts later checks may use (sent back from the child)
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Outcome, status, message, data)

// One check of one module, as its child receives it: everything the parent knows that the check
// may use.
struct Job {
    std::string check;  // the check's id
    std::string module;
    std::string modules_dir;
    std::uint64_t seed = 0;
    int rounds = 0;
    ModuleHints hints;
    int param_count = -1;               // learnt by params.declared-count
    std::vector<std::string> baseline;  // texts the block accepts, found by params.baseline
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Job, check, module, modules_dir, seed, rounds, hints, param_count,
                                                baseline)

// The bytes a job or an outcome travels as between the processes (CBOR: texts arrive byte for
// byte, whatever they hold), and back. Reading throws nlohmann::json::exception on bytes that are
// not one.
std::string encode(const nlohmann::json& value);
nlohmann::json decode(const std::string& bytes);

// Starts command (a program and its arguments) with input on its standard input and returns the
// outcome the child reported through serveIsolated. A child that crashes, exits without an
// outcome, or is still running after timeoutSeconds (then killed) gives a Crash whose message
// says which, and names what the child last reported through progress(). What the child and
// anything it started wrote on their standard output and standard error is passed on to this
// process's standard error (a sanitizer's report, say), at most ziso's kKeptOutputBytes of it.
Outcome runIsolated(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds);

// In the child: takes the channel from the parent, runs fn, and sends what it returned (or the
// exception that escaped it, as a Crash) back to runIsolated, then ends the process at once.
// Returns (an exit status for main) only when the outcome cannot be sent.
int serveIsolated(const std::function<Outcome()>& fn);

// In a child within serveIsolated: what it is doing now, named in the report if it dies or hangs.
// Elsewhere it does nothing.
void progress(const std::string& what);

}  // namespace zorva::validate
