// Running a module as zorva-host run does, and judging what a run did: module faults, unreleased
// host buffers, unexplained error statuses, records that do not read back, memory kept.
#pragma once

#include "check.hpp"
#include "message.hpp"

#include <zrun/run.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorva::validate {

Params asTexts(const std::vector<std::string>& texts);

// One block of the module under check, named after it unless name is given.
zorva::runner::ModelBlock makeBlock(const Ctx& c, Params params, std::string name = {});
// Two steps (at 0.0, where subsystems are enabled, and at 0.5), then code generation.
zorva::runner::Model makeModel(std::vector<zorva::runner::ModelBlock> blocks);
// A model of one block of the module with params, run.
zorva::runner::RunReport runOne(Ctx& c, Params params);

struct PhaseError {
    const char* phase;
    std::string text;
};
// The block's first error status, with the phase it came from.
std::optional<PhaseError> firstError(const zorva::runner::BlockReport& b);

// The parameter an error status names ("... parameter 3 ..."), when it names one below count.
std::optional<int> namedParam(const std::string& err, int count);

// "2 host buffers (40 bytes) left unreleased".
std::string unreleased(const zorva::host::BlockAccount& account);

// When the code-generation file of report, read back, does not hold every record exactly as the
// blocks handed it to the writer: what differs.
std::optional<std::string> roundtripProblem(const zorva::runner::RunReport& report);

struct Judge {
    std::vector<std::string> allowedErrors;  // beginnings of host texts that count as explained here
};

// What is wrong with a run: a module fault, an unreleased host buffer, an error status that names
// no module (nor is one of the system's fixed refusals or allowed), or a record that does not read
// back.
std::optional<std::string> problemOf(const Ctx& c, const zorva::runner::RunReport& report, const Judge& j = {});

// Runs params; while the block refuses them with an error naming a parameter, puts fallback's text
// there and runs again. The texts it accepted through every phase, or nullopt.
std::optional<std::vector<std::string>> repair(Ctx& c, std::vector<std::string> params,
                                               const std::vector<std::string>& fallback);

// Cycles a heap measurement runs over.
inline constexpr int kHeapCycles = 64;
// Bytes the C heap grows per cycle over n cycles (after two that warm the caches up).
double heapGrowthPerCycle(const std::function<void()>& cycle, int n = kHeapCycles);
// When perCycle means memory is kept: "the C heap grows by about N bytes per <what> (...)".
std::optional<std::string> heapProblem(double perCycle, const std::string& what);

// Declarations as the run report's JSON shows them, to compare two sets of them.
nlohmann::json declJson(const zorva::host::Declarations& d, const zorva::host::DataTypeRegistry& types);
// The first place where a and b differ, as a JSON path, with both values.
std::optional<std::string> firstDifference(const nlohmann::json& a, const nlohmann::json& b,
                                           const std::string& path = "");

}  // namespace zorva::validate
