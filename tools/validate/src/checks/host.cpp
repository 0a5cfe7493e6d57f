// The host around the block: hosts without optional services, a failing settings writer, other
// simulation modes, and function-call subsystems that refuse, report errors or are absent.
#include "../check.hpp"
#include "../judge.hpp"

namespace zorva::validate {

namespace {

// The checks below change the host around the block, so the block must first be known to run
// cleanly in an ordinary one. Otherwise a problem could not be put down to the changed host.
const std::vector<std::string_view> kAfterCleanRun = {"run.faults", "run.host-buffers"};

// The host's own error status when an attached subsystem's enable function reports an error.
constexpr const char* kEnableErrorPrefix = "the enable function of the subsystem at element";

// The block may refuse to work without a service; what fails the check is a problem found by
// problemOf, such as an error that explains nothing.
Outcome hostMissingServices(Ctx& c) {
    struct Variant {
        const char* what;
        std::function<void(zorva::host::HostServices&)> apply;
    };
    // The first five variants each take away a single service, and the last takes away all five,
    // which also reaches code that copes with one gap but relies on another service to do so.
    const std::vector<Variant> variants = {
        {"no generic service", [](zorva::host::HostServices& h) { h.generic = false; }},
        {"no data-type registration", [](zorva::host::HostServices& h) { h.registerDataType = false; }},
        {"no data-type size service", [](zorva::host::HostServices& h) { h.setDataTypeSize = false; }},
        {"no data-type zero service", [](zorva::host::HostServices& h) { h.setDataTypeZero = false; }},
        {"no dimension service", [](zorva::host::HostServices& h) { h.dimensionInfo = false; }},
        {"no optional service at all",
         [](zorva::host::HostServices& h) {
             h.generic = h.registerDataType = h.setDataTypeSize = h.setDataTypeZero = h.dimensionInfo = false;
         }},
    };
    int refused = 0;
    for (const auto& v : variants) {
        // The model is built anew for each variant, so a service switched off for one is back for
        // the next. The texts are the accepted ones, which leaves the host as the only thing that
        // changed.
        auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
        v.apply(m.host);
        auto report = zorva::runner::runModel(m, *c.lib);
        if (auto p = problemOf(c, report)) return fail(std::string(v.what) + ": " + *p);
        // Adds 1 when the block reported an error, for the count in the pass message.
        refused += firstError(report.blocks[0]).has_value();
    }
    return pass(plural(variants.size(), "host", "hosts") +
                " lacking optional services: no module fault, every error explained (" + std::to_string(refused) +
                " refused)");
}

const Registration missingServices{
    Area::Host,
    {"host.missing-services",
     "hosts without the generic, data-type or dimension services: no module fault, every error explained",
     kAfterCleanRun},
    hostMissingServices};

Outcome hostFailingWriter(Ctx& c) {
    // An ordinary run shows first whether the block writes a record at all. Without one, the
    // failing writer would have nothing to fail and the check would prove nothing.
    auto clean = runOne(c, asTexts(c.baseline));
    if (!clean.blocks[0].codegen.record) return skip("the block writes no settings record");
    auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
    m.host.writerFails = true;
    auto report = zorva::runner::runModel(m, *c.lib);
    const auto& b = report.blocks[0];
    // The writer's name goes to problemOf because this error is provoked by the host on purpose
    // and comes with that name.
    if (auto p = problemOf(c, report, {{"ssWriteRTWParamSettings"}})) return fail(*p);
    // The error must be present from here on, as the pass message dereferences it. The error and
    // the absent record are tested apart, since a block could report the failure and still leave a
    // record behind.
    if (!b.codegen.error) return fail("code generation reports success although the settings writer failed");
    if (b.codegen.record) return fail("a record stands although the settings writer failed");
    return pass("code generation fails with " + showError(*b.codegen.error) + "; nothing leaks");
}

const Registration failingWriter{
    Area::Host,
    {"host.failing-writer", "a failing settings writer fails code generation, with nothing leaked and no record",
     kAfterCleanRun},
    hostFailingWriter};

Outcome hostSimModes(Ctx& c) {
    struct Variant {
        const char* what;
        SS_SimMode mode;
        bool mrTarget;
    };
    // The first two variants change only the update mode. The third keeps the normal mode and sets
    // the model-reference flag instead, so each run departs from an ordinary one in a single
    // respect.
    const std::vector<Variant> variants = {
        {"sizes-call-only update", SS_SIMMODE_SIZES_CALL_ONLY, false},
        {"external-mode update", SS_SIMMODE_EXTERNAL, false},
        {"model-reference simulation target", SS_SIMMODE_NORMAL, true},
    };
    for (const auto& v : variants) {
        auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
        m.updateMode = v.mode;
        m.modelReferenceSimTarget = v.mrTarget;
        auto report = zorva::runner::runModel(m, *c.lib);
        // A block that refuses a mode with an explained error passes too, and unlike in
        // hostMissingServices such refusals are not counted.
        if (auto p = problemOf(c, report)) return fail(std::string(v.what) + ": " + *p);
    }
    return pass("sizes-call-only, external and model-reference runs: no module fault, every error explained");
}

const Registration simModes{
    Area::Host,
    {"host.sim-modes", "sizes-call-only, external and model-reference runs: no module fault, every error explained",
     kAfterCleanRun},
    hostSimModes};

Outcome simulationSubsystems(Ctx& c) {
    auto clean = runOne(c, asTexts(c.baseline));
    // The elements marked during an ordinary simulation tell where subsystems can be attached;
    // they serve as the keys of block.subsystems below.
    std::vector<int> marked = clean.blocks[0].simulation.marked;
    // With no marked element the loop below would attach nothing and every variant would repeat
    // the ordinary run.
    if (marked.empty()) return skip("the block marks no function-call element with the texts it accepts");
    using K = zorva::host::SubsystemKind;
    struct Variant {
        const char* what;
        K kind;
        bool lastOnly;
    };
    // Four variants treat all marked elements alike. The last changes only the final one, so that
    // the block meets a refusal after elements that did not refuse.
    const std::vector<Variant> variants = {
        {"every enable function refuses", K::Fails, false},
        {"every enable function reports an error", K::Errors, false},
        {"no enable functions", K::NoEnable, false},
        {"nothing attached", K::None, false},
        {"the last element's enable function refuses", K::Fails, true},
    };
    for (const auto& v : variants) {
        auto block = makeBlock(c, asTexts(c.baseline));
        // With marked = {0, 1, 2}, lastOnly sets element 2 alone and leaves 0 and 1 as makeBlock
        // made them. With a single marked element the last variant is the same as the first.
        for (std::size_t i = 0; i < marked.size(); ++i)
            if (!v.lastOnly || i + 1 == marked.size()) block.subsystems[marked[i]] = v.kind;
        auto report = zorva::runner::runModel(makeModel({block}), *c.lib);
        // The prefix is passed for the variant whose enable functions report errors: the status
        // then has the host's wording, not the block's.
        if (auto p = problemOf(c, report, {{kEnableErrorPrefix}})) return fail(std::string(v.what) + ": " + *p);
    }
    return pass(plural(variants.size(), "kind", "kinds") + " of function-call subsystem on " +
                plural(marked.size(), "element", "elements") + ": no module fault, every error explained");
}

const Registration subsystems{
    Area::Host,
    {"simulation.subsystems",
     "function-call subsystems that refuse, report errors, lack an enable function or are absent: no module fault",
     kAfterCleanRun},
    simulationSubsystems};

}  // namespace

}  // namespace zorva::validate
