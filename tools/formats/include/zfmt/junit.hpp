// JUnit XML reports of zorva-host's checks, for the test dashboards of CI servers: validate's
// checks (a suite per module, a case per check) and a run held against its golden
// code-generation file (a case per block).
#pragma once

#include <zrun/diff.hpp>
#include <zval/validate.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace zorva::formats {

struct JunitCase {
    enum class Outcome { Pass, Failure, Skipped };
    std::string name;
    std::string classname;
    double seconds = 0.0;
    Outcome outcome = Outcome::Pass;
    std::string type;     // of a failure: "fail", "crash", "differs"
    std::string message;  // one line: a failure's or skip's reason
    std::string detail;   // a failure's full text
};

struct JunitSuite {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
    std::vector<JunitCase> cases;
};

// <testsuites> with each suite, counts and times summed; texts escaped for XML 1.0 (a control
// character or a byte that is not UTF-8 shown as \xNN).
void writeJunit(std::ostream& out, const std::string& name, const std::vector<JunitSuite>& suites);

// The command that replays check on module with the report's seed, rounds and module folder
// (quoted for a POSIX shell where it needs it).
std::string replayCommand(const zorva::validate::Report& report, const std::string& module, const std::string& check);

// A suite per module, a case per check: fail and crash are failures (with the message and the
// command that replays the check with the run's seed), skip is skipped with its reason.
std::vector<JunitSuite> validateSuites(const zorva::validate::Report& report);

// One case per block of the run's code-generation output (run, as read back) and of the golden
// file: a block whose record differs, or that only one of them holds, fails with its differences
// as diff prints them; a change of the blocks' order is a case of its own.
JunitSuite expectSuite(const std::string& model, const std::string& golden,
                       const std::vector<zorva::host::ReadBlock>& run, const zorva::runner::CodegenDiff& diff);

}  // namespace zorva::formats
