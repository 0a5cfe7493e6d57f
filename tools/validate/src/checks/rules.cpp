// The platform's documented rules the stand-in accepts but notes: each is a check that runs the
// module as a model uses it (alone, twice in one model, with a type or a width proposed to each
// open port) and warns, naming the rule and where the block met it, when the host noted it.
#include "../check.hpp"
#include "../judge.hpp"

#include <zhost/notes.hpp>

namespace zorva::validate {

namespace {

using zorva::host::HostRule;

struct Scenario {
    std::string what;
    zorva::runner::Model model;
};

// The runs a rule is looked for in.
std::vector<Scenario> scenarios(Ctx& c) {
    std::vector<Scenario> out;
    auto base = makeBlock(c, asTexts(c.baseline));
    out.push_back({"a model of one block", makeModel({base})});
    out.push_back(
        {"a model of two blocks of the module", makeModel({makeBlock(c, asTexts(c.baseline), c.module + "_1"),
                                                           makeBlock(c, asTexts(c.baseline), c.module + "_2")})});
    zorva::host::Declarations sized;
    {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        zorva::runner::Instance in(host, account, *c.mod, base, SS_SIMMODE_NORMAL, false);
        if (!in.bind()) return out;
        sized = in.decl();
    }
    auto propose = [&](const auto& ports, const char* dir, auto typesOf, auto widthsOf) {
        for (std::size_t p = 0; p < ports.size(); ++p) {
            int port = static_cast<int>(p);
            std::string at = std::string(dir) + " " + std::to_string(port);
            if (ports[p].type == DYNAMICALLY_TYPED) {
                auto b = base;
                (b.*typesOf)[port] = "int16";
                out.push_back({at + " proposed int16", makeModel({b})});
            }
            if (ports[p].width == DYNAMICALLY_SIZED) {
                auto b = base;
                (b.*widthsOf)[port] = 3;
                out.push_back({at + " proposed width 3", makeModel({b})});
            }
        }
    };
    propose(sized.inputs, "input", &zorva::runner::ModelBlock::inputTypes, &zorva::runner::ModelBlock::inputWidths);
    propose(sized.outputs, "output", &zorva::runner::ModelBlock::outputTypes, &zorva::runner::ModelBlock::outputWidths);
    return out;
}

Outcome ruleMet(Ctx& c, HostRule rule) {
    const auto& info = zorva::host::hostRule(rule);
    auto runs = scenarios(c);
    std::string first;
    std::size_t met = 0;
    for (const auto& s : runs) {
        progress(s.what);
        auto report = zorva::runner::runModel(s.model, *c.lib);
        for (const auto& b : report.blocks)
            for (const auto& n : b.account->notes()) {
                if (n.rule != info.id) continue;
                if (met++ == 0) first = s.what + ": " + std::string(n.method) + ": " + std::string(n.call) + ": " + n.what;
            }
    }
    if (met == 0) return pass("not met in " + plural(runs.size(), "run", "runs"));
    return warn(std::string(info.statement) + "; met in " + first +
                (met > 1 ? " (and " + std::to_string(met - 1) + " more)" : ""));
}

template <HostRule R>
Outcome check(Ctx& c) {
    return ruleMet(c, R);
}

const std::vector<std::string_view> kAfterCleanRun = {"run.faults", "run.host-buffers"};

const Registration zeroOnce{
    Area::Rules,
    {"rule.zero-once", "a data type's zero value is set once per type id, as the platform requires", kAfterCleanRun},
    check<HostRule::DataTypeZeroOnce>};

const Registration defaultTypes{
    Area::Rules,
    {"rule.default-types", "the default-type method sets only ports whose type is still open", kAfterCleanRun},
    check<HostRule::DefaultTypesOnlyOpen>};

const Registration defaultDimensions{
    Area::Rules,
    {"rule.default-dimensions", "the default-dimension method sets only ports whose dimensions are still open",
     kAfterCleanRun},
    check<HostRule::DefaultDimensionsOnlyOpen>};

const Registration sampleTimeIndex{
    Area::Rules,
    {"rule.sample-time-index", "every sample time set is at an index below the declared count", kAfterCleanRun},
    check<HostRule::SampleTimeIndexBelowCount>};

const Registration enableBeforeCall{
    Area::Rules,
    {"rule.enable-before-call", "under explicit control, each function-call element is enabled before it is called",
     kAfterCleanRun},
    check<HostRule::EnableBeforeCall>};

const Registration getStringRoom{
    Area::Rules,
    {"rule.get-string-room", "mxGetString is given room for at least the terminator", kAfterCleanRun},
    check<HostRule::GetStringIntoNoRoom>};

}  // namespace

}  // namespace zorva::validate
