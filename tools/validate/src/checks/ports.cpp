// The ports: every port left open after sizes takes each built-in type and a few widths, or
// refuses them with an explained error.
#include "../check.hpp"
#include "../judge.hpp"

namespace zorva::validate {

namespace {

Outcome portsProposals(Ctx& c) {
    zorva::host::Declarations sized;
    {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        auto block = makeBlock(c, asTexts(c.baseline));
        zorva::runner::Instance in(host, account, *c.mod, block, SS_SIMMODE_NORMAL, false);
        if (!in.bind()) return fail("the accepted texts fail to bind: " + in.error().value_or("?"));
        sized = in.decl();
    }
    const auto& types = zorva::host::kBuiltInTypeNames;
    std::vector<zorva::runner::ModelBlock> tries;
    auto base = makeBlock(c, asTexts(c.baseline));
    // Each proposal to the ports of one direction; the same for both.
    auto propose = [&](const auto& ports, auto typesOf, auto widthsOf) {
        for (std::size_t p = 0; p < ports.size(); ++p) {
            int port = static_cast<int>(p);
            if (ports[p].type == DYNAMICALLY_TYPED)
                for (std::string_view t : types) {
                    auto b = base;
                    (b.*typesOf)[port] = std::string(t);
                    tries.push_back(b);
                }
            if (ports[p].width == DYNAMICALLY_SIZED)
                for (int w : {1, 4}) {
                    auto b = base;
                    (b.*widthsOf)[port] = w;
                    tries.push_back(b);
                }
        }
    };
    propose(sized.inputs, &zorva::runner::ModelBlock::inputTypes, &zorva::runner::ModelBlock::inputWidths);
    propose(sized.outputs, &zorva::runner::ModelBlock::outputTypes, &zorva::runner::ModelBlock::outputWidths);
    if (tries.empty()) return skip("no port with an open type or width after sizes");
    int refused = 0;
    for (const auto& b : tries) {
        std::string what;
        for (const auto& [port, t] : b.inputTypes) what = "input " + std::to_string(port) + " proposed " + t;
        for (const auto& [port, t] : b.outputTypes) what = "output " + std::to_string(port) + " proposed " + t;
        for (const auto& [port, w] : b.inputWidths)
            what = "input " + std::to_string(port) + " proposed width " + std::to_string(w);
        for (const auto& [port, w] : b.outputWidths)
            what = "output " + std::to_string(port) + " proposed width " + std::to_string(w);
        progress(what);
        auto report = zorva::runner::runModel(makeModel({b}), *c.lib);
        if (auto p = problemOf(c, report)) return fail(what + ": " + *p);
        refused += firstError(report.blocks[0]).has_value();
    }
    return pass(plural(tries.size(), "proposal", "proposals") +
                " to open ports: no module fault, every refusal explained (" + std::to_string(refused) + " refused)");
}

const Registration proposals{
    Area::Ports,
    {"ports.proposals",
     "every built-in type and a few widths proposed to each open port: accepted, or refused with an explained error",
     {"run.faults", "run.host-buffers"}},
    portsProposals};

}  // namespace

}  // namespace zorva::validate
