// Model checks before code generation: what the blocks will not read as meant, and how the blocks
// of a model share the peripherals. Results are data (a report may show them in any form); the
// rules and the facts they use come from the blocks' own tables through the catalogue.
#pragma once

#include <zorva/table.hpp>
#include <zrun/model.hpp>
#include <zrun/run.hpp>
#include <zrun/wiring.hpp>

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::lint {

// What a rule is to its users: a stable id and a one-line description.
struct RuleInfo {
    std::string_view id;
    std::string_view description;
    bool conflict = false;  // its findings mark their instance as a conflict in resources
};

// Every rule lint applies, in the order of its catalogue (tools/lint/src/rules/, each rule
// registered beside its code).
std::span<const RuleInfo> rules();

struct Finding {
    std::string rule;                 // a Rule's id
    std::string message;              // for people: names the blocks, the instance, the parameter
    std::vector<std::string> blocks;  // every block concerned (the message may shorten the list)
    std::string instance;             // the peripheral instance, when the rule is about one
    std::string param;                // the parameter, when the rule is about one
};

// Every finding of every rule: those about one block with it, in model order and by parameter;
// then those about the model as a whole, in the order of the rules.
std::vector<Finding> lintModel(const zorva::runner::Model& model);

// The wiring warnings of a run (entries of the model's wiring a block did not declare), each as a
// finding of rule "wiring" naming its block, in block order.
std::vector<Finding> wiringFindings(const zorva::runner::RunReport& run);
// Those of one block of a run, appended to out (a walk over the blocks that reads each once).
void addWiringFindings(const zorva::runner::BlockReport& b, std::vector<Finding>& out);
// The same from the update phase's warnings alone (zorva::runner::updateWiring of model).
std::vector<Finding> wiringFindings(const zorva::runner::Model& model,
                                    const std::vector<zorva::runner::BlockWiring>& wiring);

// A block's part in a peripheral instance.
struct ResourceUser {
    std::string block;  // its name in the model
    std::string sfunction;
    std::string role;       // "configures", "uses", or "writes pins 0, 3" (a GPIO port)
    std::vector<int> pins;  // the pins it writes or toggles (a GPIO port)
};

// A peripheral instance the model's blocks name (by each kind's instance parameter), with every
// block that configures, uses or writes it, in model order. A conflict is two configuration blocks
// of one kind, or two blocks writing one pin; why says which. Instances set up outside the model's
// blocks (a peripheral without a configuration block) are listed as their blocks name them.
struct Resource {
    std::string instance;
    std::vector<ResourceUser> users;
    bool conflict = false;
    std::vector<std::string> why;
};

// In the order the instances are first named.
std::vector<Resource> resources(const zorva::runner::Model& model);
// The same, its conflicts taken from findings (lintModel's of the same model) instead of linting
// the model again.
std::vector<Resource> resources(const zorva::runner::Model& model, const std::vector<Finding>& findings);
nlohmann::ordered_json toJson(const std::vector<Resource>& resources);

// {"rule", "message", "blocks", "instance", "param"} per finding.
nlohmann::ordered_json toJson(const Finding& f);
nlohmann::ordered_json toJson(const std::vector<Finding>& findings);

// What is wrong with text as the value of parameter p, or "" when the block reads it as meant.
std::string judgeValue(const zorva::Param& p, std::string_view text);

// "\"A\", \"B\" and \"C\"", at most `most` names, then "and N more".
std::string nameList(const std::vector<std::string>& names, std::size_t most = 4);

}  // namespace zorva::lint
