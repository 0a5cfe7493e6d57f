// The run command's options and its isolated form, shared by run.cpp and isolate.cpp.
#pragma once

#include <zrun/model.hpp>
#include <zrun/run.hpp>

#include <optional>

#include <string>

namespace zorva::cli {

struct RunOptions {
    std::string model;
    bool json = false;
    std::string rtw;     // write the code-generation file here ("" none, "-" standard output)
    std::string expect;  // compare the code-generation output with this saved file ("" none)
    std::string html;    // write the report as an HTML page here ("" none)
    std::string sarif;   // write lint's findings and the blocks' errors as a SARIF log here ("" none)
    std::string junit;   // with expect: write the comparison as JUnit XML here ("" none)
    std::size_t maxCodegenBytes = zorva::runner::ModelLimits{}.bytes;  // the largest saved file --expect reads
    std::string moduleDir;                                             // "" for the build's
    zorva::runner::ModelLimits limits;
    bool strict = false;          // exit 1 on any warning
    bool isolate = false;         // run the model in a child process (see runIsolated)
    double timeoutSeconds = 600;  // with isolate: how long the child may take
    // The model file's text when it was read already (model then only names it); none: read model.
    std::optional<std::string> modelText;
    zorva::runner::Progress progress;  // told before each entry into a block
};

// The run itself, in steps: the exit status, or a Refusal.
int run(const RunOptions& options);

// run --isolate: the model (text, already read and checked) runs in a child process of this
// program, so a module that crashes, hangs past the timeout or ends the process is reported as
// such, with where the run was and the blocks it reached; what the child wrote is kept.
int runIsolated(const RunOptions& options, const std::string& text, const zorva::runner::Model& model);
// Whether this process is that child (its arguments say so), and its whole work: the exit status.
bool isIsolatedRunChild(int argc, char** argv);
int runIsolatedChild();
// The largest --timeout of run --isolate, in seconds.
inline constexpr double kMaxIsolateSeconds = 86400;

}  // namespace zorva::cli
