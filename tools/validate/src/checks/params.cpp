// The dialog parameters: the count the block declares and the host's report of a mismatch, and
// texts the block accepts (the baseline the later checks start from).
#include "../check.hpp"
#include "../judge.hpp"
#include "../trial_texts.hpp"

namespace zorva::validate {

namespace {

Outcome declaredCount(Ctx& c) {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    auto block = makeBlock(c, {});
    std::optional<int> n;
    std::optional<std::string> error;
    zorva::host::Declarations decl;
    {
        zorva::runner::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        in.bind();
        n = in.decl().paramsExpected;
        error = in.error();
        decl = in.decl();
    }
    if (!account.faults().empty()) return fail("module fault: " + account.faults().front());
    if (account.leaks()) return fail("host buffers left unreleased by a bind with no parameters");
    if (!n) return fail("binding with no dialog parameters declares no parameter count (ssSetNumSFcnParams)");
    if (*n > 4096) return fail("declares an implausible parameter count " + std::to_string(*n));
    Outcome o;
    o.data = {{"param_count", *n}};
    if (*n == 0) {
        if (error) return fail("takes no dialog parameter, yet binding with none fails: " + showError(*error));
        o.message = "takes no dialog parameter";
        return o;
    }
    std::string want = zorva::runner::countMismatch(*n, 0);
    if (!error || error->find(want) == std::string::npos)
        return fail("with no parameters the host should report \"" + want + "\"; it reported " +
                    (error ? showError(*error) : std::string("nothing")));
    if (!decl.inputs.empty() || !decl.outputs.empty() || decl.options || decl.sampleTimeCount)
        return fail("declares ports or its closing although no parameters were given");
    o.message = "declares " + plural(static_cast<std::size_t>(*n), "dialog parameter", "dialog parameters") +
                "; the host reports the mismatch";
    return o;
}

const Registration declared{
    Area::Params,
    {"params.declared-count",
     "binding with no dialog parameters declares the block's parameter count, and the host reports the mismatch",
     {"module.loads"}},
    declaredCount};

// What a block declares in sizes beyond the parameter count, by name.
std::vector<std::string> declaredBeyondCount(const zorva::host::Declarations& d) {
    std::vector<std::string> declared;
    if (!d.inputs.empty()) declared.push_back("input ports");
    if (!d.outputs.empty()) declared.push_back("output ports");
    if (d.sampleTimeCount) declared.push_back("a sample-time count");
    if (d.options) declared.push_back("an option word");
    if (d.simStateCompliance) declared.push_back("the simulation-state compliance");
    // Seven counters share one entry in the message; any that is not zero adds it.
    if (d.counts.continuousStates || d.counts.discreteStates || d.counts.realWork || d.counts.integerWork ||
        d.counts.pointerWork || d.counts.modes || d.counts.nonsampledZcs)
        declared.push_back("state or work counts");
    if (!d.genericCalls.empty()) declared.push_back("generic-service calls");
    if (!d.callSystemOutputs.empty()) declared.push_back("function-call elements");
    // One tunable parameter is enough, and the break keeps the entry from appearing once per
    // parameter.
    for (const auto& t : d.tunable)
        if (t) {
            declared.push_back("parameter tunability");
            break;
        }
    return declared;
}

// Given `given` parameters (not the declared count): nothing declared after the count, the host's
// mismatch message, and the C heap back where it was after terminate.
Outcome wrongCount(Ctx& c, int given) {
    const int n = c.paramCount;
    auto params = asTexts(std::vector<std::string>(static_cast<std::size_t>(given), "1"));
    auto report = runOne(c, params);
    const auto& b = report.blocks[0];
    if (auto p = problemOf(c, report)) return fail(*p);
    std::string want = zorva::runner::countMismatch(n, given);
    if (!b.update.error || b.update.error->find(want) == std::string::npos)
        return fail("the host should report \"" + want + "\"; it reported " +
                    (b.update.error ? showError(*b.update.error) : std::string("nothing")));
    auto declared = declaredBeyondCount(b.update.decl.unpack());
    if (!declared.empty()) return fail("declares " + joined(declared) + " after a count mismatch");
    if (b.codegen.record) return fail("writes a settings record after a count mismatch");
    auto block = makeBlock(c, params);
    double perCycle = heapGrowthPerCycle([&] {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        zorva::runner::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        in.bind();
        in.terminate();
    });
    if (auto p = heapProblem(perCycle,
                             "bind and terminate with " +
                                 zorva::texts::plural(static_cast<std::size_t>(given), "parameter", "parameters")))
        return fail(*p + ": mdlTerminate does not free what mdlInitializeSizes allocated");
    return pass("declares nothing after the count; the host reports \"" + want +
                "\"; mdlTerminate frees what sizes allocated");
}

Outcome countShort(Ctx& c) {
    // A count of 0 would pass -1 to wrongCount, which casts it to an unsigned size and would ask
    // for a huge vector.
    if (c.paramCount == 0) return skip("the block takes no dialog parameter, so none can be missing");
    return wrongCount(c, c.paramCount - 1);
}

const Registration shortCount{
    Area::Params,
    {"params.count-short",
     "one parameter short: nothing declared, the host reports the mismatch, mdlTerminate frees what sizes allocated",
     {"params.declared-count"}},
    countShort};

// Needs no skip: even a block without parameters can be given one too many.
Outcome countOver(Ctx& c) { return wrongCount(c, c.paramCount + 1); }

const Registration overCount{
    Area::Params,
    {"params.count-over",
     "one parameter over: nothing declared, the host reports the mismatch, mdlTerminate frees what sizes allocated",
     {"params.declared-count"}},
    countOver};

Outcome baseline(Ctx& c) {
    const auto n = static_cast<std::size_t>(c.paramCount);
    std::vector<std::vector<std::string>> cands(n);
    std::vector<std::size_t> at(n, 0);
    std::size_t budget = 1;
    for (std::size_t k = 0; k < n; ++k) {
        cands[k] = baselineCandidates(c.hints, k);
        budget += cands[k].size();
    }
    std::vector<std::string> texts(n);
    for (std::size_t tries = 0; tries < budget; ++tries) {
        for (std::size_t k = 0; k < n; ++k) texts[k] = cands[k][at[k]];
        progress("trying " + show(asTexts(texts)));
        auto report = runOne(c, asTexts(texts));
        auto err = firstError(report.blocks[0]);
        if (!err) {
            Outcome o = pass("accepts " + show(asTexts(texts)) + " through update, simulation and code generation");
            o.data = {{"baseline", texts}};
            return o;
        }
        auto k = namedParam(err->text, c.paramCount);
        if (!k)
            return fail("refuses " + show(asTexts(texts)) + " in " + err->phase +
                        " with an error that names no parameter: " + showError(err->text));
        auto kk = static_cast<std::size_t>(*k);
        if (++at[kk] >= cands[kk].size())
            return fail("refuses every text tried for parameter " + std::to_string(kk) +
                        "; last error: " + showError(err->text));
    }
    return fail("found no texts the block accepts");
}

const Registration accepted{Area::Params,
                            {"params.baseline",
                             "some dialog texts are accepted through update, simulation and code generation",
                             {"params.declared-count"}},
                            baseline};

}  // namespace

}  // namespace zorva::validate
