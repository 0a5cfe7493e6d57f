// A block's life with texts it accepts: the strict host sees no misuse, every host buffer is
// released, nothing stays on the C heap, a second sizes call declares the same and frees what the
// first allocated, and two instances do not touch each other.
#include "../check.hpp"
#include "../judge.hpp"

#include <zrun/facts_json.hpp>

namespace zorva::validate {

namespace {

using json = nlohmann::json;

// For the later checks of this area. The two checks named here cannot use the list themselves, as
// each would then need itself, so they ask for params.baseline directly.
const std::vector<std::string_view> kAfterCleanRun = {"run.faults", "run.host-buffers"};

Outcome runFaults(Ctx& c) {
    auto report = runOne(c, asTexts(c.baseline));
    // acc is reached through the report, so the report has to stay alive for as long as acc is
    // read.
    const auto& acc = *report.blocks[0].account;
    if (!acc.faults().empty()) {
        std::string s = "the strict host reports " + plural(acc.faults().size(), "module fault", "module faults") + ": ";
        // Quotes at most three faults to keep the message short, while the count before them
        // covers all: with five faults it says five and shows the first three.
        for (std::size_t i = 0; i < acc.faults().size() && i < 3; ++i) s += (i ? "; " : "") + acc.faults()[i];
        return fail(s);
    }
    return pass("update, simulation and code generation drive the strict host into no module fault");
}

const Registration faults{
    Area::Lifecycle,
    {"run.faults", "a run with accepted texts drives the strict host into no module fault", {"params.baseline"}},
    runFaults};

Outcome runHostBuffers(Ctx& c) {
    std::vector<std::string> leaks;
    // Update with simulation and code generation run as two separate models, so a leak can be
    // charged to its phase. Both run before the verdict, and one message can name both.
    for (bool codegen : {false, true}) {
        auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
        m.runUpdate = m.runSimulation = !codegen;
        m.runCodegen = codegen;
        auto report = zorva::runner::runModel(m, *c.lib);
        const auto& acc = *report.blocks[0].account;
        if (acc.leaks())
            leaks.push_back(unreleased(acc) + " by " + (codegen ? "code generation" : "update and simulation"));
    }
    if (!leaks.empty()) return fail(joined(leaks, "; "));
    return pass("every host-allocator buffer is released in every phase");
}

const Registration hostBuffers{
    Area::Lifecycle,
    {"run.host-buffers", "a run with accepted texts releases every host-allocator buffer", {"params.baseline"}},
    runHostBuffers};

Outcome lifecycleHeap(Ctx& c) {
    auto m = makeModel({makeBlock(c, asTexts(c.baseline))});
    // The model is built once outside the measured function, so only what a run itself leaves
    // behind counts as growth.
    double perCycle = heapGrowthPerCycle([&] { (void)zorva::runner::runModel(m, *c.lib); });
    if (auto p = heapProblem(perCycle, "run of update, simulation and code generation"))
        return fail(*p + ": mdlTerminate does not free what the block allocated");
    return pass("runs from sizes to terminate leave no C heap behind");
}

const Registration cHeap{
    Area::Lifecycle,
    {"lifecycle.c-heap", "repeated runs from sizes to terminate leave no C heap behind", kAfterCleanRun},
    lifecycleHeap};

Outcome sizesRepeat(Ctx& c) {
    auto block = makeBlock(c, asTexts(c.baseline));
    // The lambda below reports through these three variables. It runs once with compare set, to
    // judge, and is then repeated without it to measure the heap, when it leaves both declarations
    // alone so that they do not disturb the figure.
    json first, second;
    std::string problem;
    auto cycle = [&](bool compare) {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        // Locals are destroyed in reverse order, so the instance goes before the host and the
        // account it was given. Keep it declared after them.
        zorva::runner::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        if (!in.bind()) {
            problem = "the accepted texts fail to bind: " + in.error().value_or("?");
            return;
        }
        // The first declaration has to be taken before sizeAgain and the second after it, as both
        // are read from the same instance.
        if (compare) first = declJson(in.decl(), host.types);
        if (!in.sizeAgain()) {
            problem = "the second mdlInitializeSizes failed: " + showError(in.error().value_or("?"));
            return;
        }
        if (compare) second = declJson(in.decl(), host.types);
        in.propagate(block);
        in.outputs(0.0);
        in.update();
        // Terminate must come before the account is read, because buffers the block rightly holds
        // until then would otherwise count as leaks.
        in.terminate();
        if (compare && !account.faults().empty()) problem = "module fault: " + account.faults().front();
        if (compare && account.leaks()) problem = "host buffers left unreleased";
    };
    cycle(true);
    // Must precede the comparison: a cycle that stopped early leaves one or both declarations
    // null, and the difference found would hide the real cause.
    if (!problem.empty()) return fail(problem);
    if (auto d = firstDifference(first, second))
        return fail("the second sizes call declares otherwise than the first: " + *d);
    double perCycle = heapGrowthPerCycle([&] { cycle(false); });
    if (auto p = heapProblem(perCycle, "instance sized twice"))
        return fail(*p + ": a second mdlInitializeSizes does not free what the first allocated");
    return pass("a second sizes call declares the same and frees what the first allocated");
}

// Needs lifecycle.c-heap because that check shows that runs sized once do not grow the heap.
// Growth found here can then be charged to the second sizes call.
const Registration repeat{
    Area::Lifecycle,
    {"sizes.repeat",
     "sizes twice on one instance declares the same, and the second call frees what the first allocated",
     {"lifecycle.c-heap"}},
    sizesRepeat};

// Texts other than the baseline that the block still accepts: words where a text is free, other
// numbers where it reads one.
std::vector<std::string> alternates(Ctx& c) {
    // Works in two stages, words first and then numbers, each passed through repair. If repair
    // yields nothing the stage before it stands, so in the worst case the result is the baseline
    // itself.
    auto n = c.baseline.size();
    std::vector<std::string> words(n);
    for (std::size_t k = 0; k < n; ++k) words[k] = "Alt" + std::to_string(k) + "_" + std::to_string(c.rng.below(1000));
    auto stage1 = repair(c, words, c.baseline).value_or(c.baseline);
    std::vector<std::string> numbers = stage1;
    // A place where stage1 still equals the baseline is one where no word was kept, so a number is
    // tried there. It is "2", or "3" where the baseline is already "2", so that it always differs.
    for (std::size_t k = 0; k < n; ++k)
        if (stage1[k] == c.baseline[k]) numbers[k] = c.baseline[k] == "2" ? "3" : "2";
    return repair(c, numbers, stage1).value_or(stage1);
}

Outcome instancesIndependent(Ctx& c) {
    auto p1 = c.baseline;
    auto p2 = alternates(c);
    std::size_t differ = 0;
    // The count only goes into the pass message, to show how strong the test was; the check still
    // runs when it is 0.
    for (std::size_t k = 0; k < p1.size(); ++k) differ += p1[k] != p2[k];
    // The names First and Second tell the two results apart later, whatever their order in the
    // model.
    auto a = makeBlock(c, asTexts(p1), "First");
    auto b = makeBlock(c, asTexts(p2), "Second");
    // Runs one block alone and returns its result as JSON. The conversion needs the types of that
    // run's host, so it is done while the report still exists.
    auto solo = [&](const zorva::runner::ModelBlock& blk) {
        auto r = zorva::runner::runModel(makeModel({blk}), *c.lib);
        return json(zorva::runner::toJson(r.blocks[0], r.host->types));
    };
    json soloA = solo(a), soloB = solo(b);
    // Both orders are tried because state shared inside the module may show only in the block that
    // runs later, or only in the earlier one.
    for (bool reversed : {false, true}) {
        auto m = reversed ? makeModel({b, a}) : makeModel({a, b});
        auto r = zorva::runner::runModel(m, *c.lib);
        for (const auto& blk : r.blocks) {
            json got = zorva::runner::toJson(blk, r.host->types);
            // The expected result is chosen by name, not position, as the positions swap in the
            // second pass.
            const json& want = blk.name == "First" ? soloA : soloB;
            if (auto d = firstDifference(want, got))
                return fail("instance " + blk.name + " beside another (" + (reversed ? "after" : "before") +
                            " it in the model) differs from running alone: " + *d);
        }
    }
    return pass("two instances, their texts differing in " + std::to_string(differ) + " of " +
                std::to_string(p1.size()) + " parameters, run as each runs alone");
}

const Registration independent{
    Area::Lifecycle,
    {"instances.independent", "two instances with different texts, in either order, run as each runs alone",
     kAfterCleanRun},
    instancesIndependent};

}  // namespace

}  // namespace zorva::validate
