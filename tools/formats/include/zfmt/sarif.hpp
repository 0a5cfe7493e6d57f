// SARIF 2.1.0 logs of what zorva-host finds, for code-scanning views and SARIF viewers: one run
// with the tool, its rules and one result per finding, each located in the file it is about.
#pragma once

#include <zfmt/positions.hpp>
#include <zlint/lint.hpp>
#include <zrun/model.hpp>
#include <zrun/run.hpp>
#include <zval/validate.hpp>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorva::formats {

struct SarifRule {
    std::string id;
    std::string description;  // one line
    std::string help;         // what to do about it
    std::string level;        // the level of its results: "error", "warning" or "note"
};

struct SarifResult {
    std::string rule;  // a SarifRule's id
    std::string level;
    std::string message;
    std::optional<TextPlace> place;  // in the artifact; nullopt: the file as a whole, which is
    int wholeLines = 0;              // a text of this many lines (0: not known), or
    std::uint64_t wholeBytes = 0;    // a binary of this many bytes (0: not known)
    std::vector<TextPlace> related;  // further places it concerns (the other blocks of a clash)
    std::string artifact;            // "" the log's artifact, else a file of its own
};

struct SarifLog {
    std::string tool = "zorva-host";
    std::string version;
    std::string artifact;  // the file the results are about, as given ("-" standard input, "" none)
    std::vector<SarifRule> rules;
    std::vector<SarifResult> results;
    nlohmann::ordered_json properties = nullptr;  // the run's own facts (an object), or null
};

nlohmann::ordered_json toSarif(const SarifLog& log);

// The rule of a model file the reader refuses (an error).
extern const char* const kModelFileRule;
// The rule of a run's block error and of a run's wiring warning.
extern const char* const kBlockErrorRule;
extern const char* const kWiringRule;

// lint's rules as lint --list gives them, then the reader's own rule and the wiring's.
std::vector<SarifRule> lintRules();
// lint's rules, the reader's, the wiring's, and the run's block errors.
std::vector<SarifRule> runRules();

// One result per finding, at the block (or its parameter's key) the finding is about: the model's
// text is where the reader read model from.
std::vector<SarifResult> lintResults(std::string_view text, const zorva::runner::Model& model,
                                     const std::vector<zorva::lint::Finding>& findings);
// One result per problem of a model the reader refused, at the place the reader names.
std::vector<SarifResult> modelErrorResults(std::string_view text, const zorva::runner::ModelError& error);
// A result of rule at block index of model (its "sfunction" key), for a run's own findings.
SarifResult blockResult(std::string_view text, std::size_t block, const std::string& rule, const std::string& level,
                        const std::string& message);

// validate's checks as rules; one result per check that failed, crashed or was skipped (a note), on
// the module's file, each message with the seed that replays it.
// moduleFile gives the file of a module by its name.
SarifLog validateSarif(const zorva::validate::Report& report,
                       const std::function<std::string(const std::string&)>& moduleFile);

// The text of path as a URI reference (forward slashes, reserved and non-ASCII bytes percent-encoded).
std::string fileUri(const std::string& path);

}  // namespace zorva::formats

namespace zorva::formats {

// lint's log of one model file (path as given): its findings, or, for a model that cannot be
// read, the reader's problems (error set) or why the file could not be read at all (unreadable).
// wiring: the model's wiring warnings, after lint's own findings.
SarifLog lintLog(const std::string& path, std::string_view text, const zorva::runner::Model* model,
                 const zorva::runner::ModelError* error, const std::string& unreadable, const std::string& version,
                 const std::vector<zorva::lint::Finding>& wiring = {});

// run's log of a model it ran (text as read): its findings (lint's and the wiring warnings, rule
// "wiring", each at its entry), and an error result for each error text a block reported (with the
// phases it was met in), each module fault and each block's unreleased host buffers (at the block's
// kind).
SarifLog runLog(const std::string& path, std::string_view text, const zorva::runner::Model& model,
                const zorva::runner::RunReport& report, const std::vector<zorva::lint::Finding>& findings,
                const std::string& version);

}  // namespace zorva::formats
