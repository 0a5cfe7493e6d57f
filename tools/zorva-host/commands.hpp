// The subcommands of zorva-host. Each returns the process exit status.
#pragma once

#include <zhost/settings.hpp>
#include <zlint/lint.hpp>
#include <zrun/model.hpp>
#include <zval/validate.hpp>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::cli {

constexpr int kRefused = 2;
extern const char* const kVersion;

// Reads and parses a model file, a regular file or standard input ("-"), within limits (named
// parameters resolved through the block catalogue); on failure prints the reason to standard
// error and returns false.
bool loadModel(const std::string& path, const zorva::runner::ModelLimits& limits, zorva::runner::Model& model,
               std::string* text = nullptr);

// Reads and parses a code-generation file; on failure prints the reason (with the reader's line and
// column) to standard error and returns false.
bool readCodegen(const std::string& path, std::vector<zorva::host::ReadBlock>& blocks);
// The two steps of readCodegen: the file's text (false with the reason in why), and its parse
// (false with the reason printed).
bool readCodegenText(const std::string& path, std::string& text, std::string& why);
bool parseCodegen(const std::string& path, std::string_view text, std::vector<zorva::host::ReadBlock>& blocks);

struct RunRequest {
    std::string model;
    bool json = false;
    std::string rtw;        // write the code-generation file here ("" none, "-" standard output)
    std::string expect;     // compare the code-generation output with this saved file ("" none)
    std::string html;       // write the report as an HTML page here ("" none)
    std::string moduleDir;  // "" for the build's
    zorva::runner::ModelLimits limits;
    bool strict = false;          // exit 1 on any warning
    bool isolate = false;         // run the model in a child process (see runIsolated)
    double timeoutSeconds = 600;  // with isolate: how long the child may take
    bool isolatedChild = false;   // this process is that child: says where it is as it goes
};
// run --isolate: the model (text, already read and checked) runs in a child process of this
// program, so a module that crashes, hangs past the timeout or ends the process is reported as
// such, with where the run was and the blocks it reached; what the child wrote is kept.
int runIsolated(const RunRequest& request, const std::string& text, const zorva::runner::Model& model);
// The largest --timeout of run --isolate, in seconds.
inline constexpr double kMaxIsolateSeconds = 86400;
int run(const RunRequest& request);
int diff(const std::string& before, const std::string& after, bool json);
// The block reference's drawings of each block's ports in its main configurations, by S-function
// name (each a standalone SVG element). Loads the build's modules.
std::map<std::string, std::vector<std::string>> referenceDrawings();

struct DescribeOptions {
    std::string name;
    bool json = false;
    bool markdown = false;
    bool templ = false;   // a model-file block with every parameter at its default
    bool schema = false;  // the JSON Schema of model files
};
int describe(const DescribeOptions& options);

// "warning [rule]: message" per line.
void printFindings(std::ostream& out, const std::vector<zorva::lint::Finding>& findings);
int lint(const std::string& modelPath, const zorva::runner::ModelLimits& limits, bool json, bool list);
// The peripheral instances a model uses and the blocks on each; exit 1 when one has a conflict.
int resources(const std::string& modelPath, const zorva::runner::ModelLimits& limits, bool json);
int validate(zorva::validate::Options options, bool json, bool list);

}  // namespace zorva::cli
