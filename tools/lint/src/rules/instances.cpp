// Rules on how the blocks of a model share the peripherals and the model: an instance configured
// twice or not at all, a pin written by two blocks, a kind the model needs exactly once. What a kind
// takes part in comes from its facts (instance parameter, one per instance or per model, the kind
// that configures it, the pins it claims).
#include "../rule.hpp"

#include <algorithm>
#include <map>

namespace zorva::lint {

namespace {

void duplicates(const Rule& self, const Context& c, Findings& out) {
    for (const auto& [key, users] : c.onePerInstance()) {
        if (users.size() < 2) continue;
        std::vector<std::string> names;
        names.reserve(users.size());
        for (std::size_t b : users) names.push_back(c.model.blocks[b].name);
        const auto& facts = c.info[users.front()]->facts;
        std::string message = "blocks " + nameList(names) + " (" + std::string(key.first) + ") all " +
                              (facts.configures ? "configure instance " + quote(key.second)
                                                : "act on instance " + quote(key.second) + ", which takes one of them");
        self.onModel(out, std::move(message), std::move(names), std::string(key.second),
                     std::string(facts.instanceParam));
    }
}

const Registration duplicate{
    Area::Instances,
    {"duplicate-instance", "two configuration blocks (or CAN interrupt blocks) for one peripheral instance", true},
    duplicates};

void unconfigured(const Rule& self, const Context& c, Findings& out) {
    const auto& configured = c.onePerInstance();
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        const auto* info = c.info[b];
        if (!info || info->facts.configuredBy.empty()) continue;
        auto inst = c.instanceOf(b);
        if (!inst || configured.count({info->facts.configuredBy, *inst})) continue;
        self.onModel(out,
                     c.who(b) + " acts on instance " + quote(*inst) + ", which no " +
                         std::string(info->facts.configuredBy) + " block configures",
                     {c.model.blocks[b].name}, std::string(*inst), std::string(info->facts.instanceParam));
    }
}

const Registration unconfiguredInstance{
    Area::Instances,
    {"unconfigured-instance", "an I2S read or stream control block whose instance no I2S configuration names"},
    unconfigured};

// An instance name the block will not find: empty, or holding a blank.
void instanceNames(const Rule& self, const Context& c, Findings& out) {
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        const auto* info = c.info[b];
        auto inst = c.instanceOf(b);
        if (!info || !inst || !c.blankInstance(b)) continue;
        const bool empty = inst->empty();
        std::string param(info->facts.instanceParam);
        const int index = c.instanceIndex(b);
        const auto& left = c.model.blocks[b].leftOut;
        if (std::find(left.begin(), left.end(), index) != left.end()) param += " (left out)";
        if (empty)
            self.onBlock(out, c, b, c.who(b) + ": " + param + " is empty: the block names no peripheral instance",
                         index);
        else
            self.onBlock(
                out, c, b,
                c.who(b) + ": " + param + " " + quote(*inst) + " holds a blank: no peripheral instance is named so",
                index);
    }
}

const Registration instanceName{
    Area::Instances, {"instance-name", "an empty instance name, or one holding a blank"}, instanceNames};

void pinsWrittenTwice(const Rule& self, const Context& c, Findings& out) {
    // A port's name is matched without letter case (gpiob and GPIOB are one port): pin of a port
    // -> the blocks writing it, in model order, and each spelling of the port's name.
    struct Writers {
        std::vector<std::string> names, spellings;
    };
    std::map<std::pair<std::string, int>, Writers> pins;
    std::vector<std::pair<std::string, int>> order;
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        auto port = c.instanceOf(b);
        if (!port) continue;
        for (int pin : c.pinsOf(b)) {
            const std::pair<std::string, int> key{zorva::texts::lowercase(*port), pin};
            auto& w = pins[key];
            if (w.names.empty()) order.push_back(key);
            w.names.push_back(c.model.blocks[b].name);
            if (std::find(w.spellings.begin(), w.spellings.end(), *port) == w.spellings.end())
                w.spellings.emplace_back(*port);
        }
    }
    for (const auto& key : order) {
        auto& w = pins[key];
        if (w.names.size() < 2) continue;
        std::string port = quote(w.spellings.front());
        if (w.spellings.size() > 1) {
            std::vector<std::string> others(w.spellings.begin() + 1, w.spellings.end());
            port += " (also written " + nameList(others, others.size()) + ")";
        }
        std::string message = "blocks " + nameList(w.names) + " all write pin " + std::to_string(key.second) +
                              " of port " + port;
        self.onModel(out, std::move(message), std::move(w.names), w.spellings.front(),
                     "Pin" + std::to_string(key.second));
    }
}

const Registration gpioPin{
    Area::Instances, {"gpio-pin", "two blocks writing the same pin of one GPIO port", true}, pinsWrittenTwice};

// Every kind the model needs exactly once, counted in the model.
void oncePerModel(const Rule& self, const Context& c, Findings& out) {
    for (const auto& kind : zorva::catalog::blocks()) {
        if (!kind.facts.onePerModel) continue;
        std::vector<std::string> names;
        for (std::size_t b = 0; b < c.model.blocks.size(); ++b)
            if (c.info[b] == &kind) names.push_back(c.model.blocks[b].name);
        if (names.size() == 1) continue;
        const std::string sf(kind.sfunction);
        std::string message = names.empty() ? "the model has no " + sf + " block; it needs exactly one"
                                            : "the model has " + std::to_string(names.size()) + " " + sf + " blocks (" +
                                                  nameList(names) + "); it needs exactly one";
        self.onModel(out, std::move(message), std::move(names));
    }
}

const Registration mcuCount{
    Area::Instances, {"mcu-count", "a model without exactly one Mcu_Setup block"}, oncePerModel};

}  // namespace

}  // namespace zorva::lint
