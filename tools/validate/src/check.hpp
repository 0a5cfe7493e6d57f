// What a check is, what it knows of the module it checks, and how it joins the catalogue.
// Internal to the validator.
//
// A check is a function of a Ctx that returns an Outcome. It joins the catalogue by a Registration
// defined beside it, in the source file of its area:
//
//   Outcome moduleLoads(Ctx& c) { ... }
//   const Registration loads{Area::Module, {"module.loads", "one-line description", {}}, moduleLoads};
//
// The catalogue runs the areas in the order of Area and, within an area, the checks in the order
// their registrations appear in the file. A check's prerequisites must be registered before it.
#pragma once

#include <zval/hints.hpp>
#include <zval/validate.hpp>
#include <zrun/modules.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorva::validate {

// Deterministic random numbers (splitmix64): the same seed gives the same rounds on every build.
struct Rng {
    std::uint64_t state = 0;
    std::uint64_t next();
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
};

// What one module's checks know. The parent fills the facts earlier checks sent back; the child
// loads the module and seeds the generator for the check it runs.
struct Ctx {
    const Options* options = nullptr;
    std::string module;
    ModuleHints hints;
    int paramCount = -1;                // learnt by params.declared-count
    std::vector<std::string> baseline;  // texts the block accepts, found by params.baseline

    std::unique_ptr<zorva::runner::ModuleLibrary> lib;
    const zorva::runner::LoadedModule* mod = nullptr;
    Rng rng;
};

inline Outcome pass(std::string m) { return {Status::Pass, std::move(m), {}}; }
inline Outcome fail(std::string m) { return {Status::Fail, std::move(m), {}}; }
inline Outcome skip(std::string m) { return {Status::Skip, std::move(m), {}}; }
inline Outcome warn(std::string m) { return {Status::Warn, std::move(m), {}}; }

using CheckFn = Outcome (*)(Ctx&);

struct Check {
    CheckInfo info;
    CheckFn run;
};

// The areas of checks, in the order they run; each has one source file under checks/.
enum class Area { Module, Params, Lifecycle, Record, Fuzz, Host, Ports, Rules };

// Adds a check to the catalogue when the program starts. Define one at namespace scope beside the
// check. An id registered twice, or a prerequisite not registered before the check, stops the
// program with a message when the catalogue is first used (a fault of the validator's own source,
// not of a module).
struct Registration {
    Registration(Area area, CheckInfo info, CheckFn run);
};

// Every check, in the order they run.
const std::vector<Check>& checks();

// A stable 64-bit hash of a text (FNV-1a), to derive each check's seed from the run's seed.
std::uint64_t stableHash(std::string_view text);

}  // namespace zorva::validate
