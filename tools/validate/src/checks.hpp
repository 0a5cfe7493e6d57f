// The checks of the catalogue and what they share. Internal to the validator.
#pragma once

#include <zval/hints.hpp>
#include <zval/validate.hpp>
#include <zrun/modules.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zval {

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
    int paramCount = -1;               // learnt by params.declared-count
    std::vector<std::string> baseline;  // texts the block accepts, found by params.baseline

    std::unique_ptr<zrun::ModuleLibrary> lib;
    const zrun::LoadedModule* mod = nullptr;
    Rng rng;
};

using CheckFn = Outcome (*)(Ctx&);

struct Check {
    CheckInfo info;
    CheckFn run;
};

const std::vector<Check>& checks();

// A stable 64-bit hash of a text (FNV-1a), to derive each check's seed from the run's seed.
std::uint64_t stableHash(std::string_view text);

}  // namespace zval
