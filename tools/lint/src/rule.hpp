// What a lint rule is, what it sees of the model, and how it joins the catalogue of rules.
// Internal to lint.
//
// A rule is a function of the rule itself, the model's context and the findings it adds to. It
// joins the catalogue by a Registration defined beside it, in the source file of its area:
//
//   void checkBoxes(const Rule& self, const Context& c, Findings& out) { ... self.onBlock(out, c, b, ...); }
//   const Registration boxes{Area::Values, {"check-box", "one-line description"}, checkBoxes};
//
// A rule makes its findings through self, so its id is written once, in its registration. The
// catalogue lists the areas in the order of Area and, within an area, the rules in the order their
// registrations appear in the file. Findings about one block are reported with that block, in model
// order and by parameter index; findings about the model (several blocks, an instance, a count of
// kinds) follow all of those, in the catalogue's order.
#pragma once

#include <zcatalog/catalog.hpp>

#include <zlint/lint.hpp>
#include <ztexts/texts.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::lint {

// The model as every rule sees it: each block with its catalogue entry.
struct Context {
    explicit Context(const zorva::runner::Model& m);

    const zorva::runner::Model& model;
    // By block index: the block's catalogue entry, or null for a kind the catalogue lacks.
    std::vector<const zorva::catalog::BlockInfo*> info;

    // The entry of block b when the kind is known and the block has exactly its parameters (the
    // value rules judge only such blocks), else null.
    const zorva::catalog::BlockInfo* complete(std::size_t b) const;
    // The index of the instance parameter in block b's table, or -1 (an unknown kind, or a kind
    // without one).
    int instanceIndex(std::size_t b) const;
    // The instance block b names (its kind's instance parameter, as text, in the model), or nullopt.
    std::optional<std::string_view> instanceOf(std::size_t b) const;
    // Whether block b's instance (instanceOf) is empty or holds a blank: no instance is named so.
    bool blankInstance(std::size_t b) const { return blankInstance_[b]; }
    // Whether the model left any of block b's parameters out (its named form did not name them).
    bool leavesOut(std::size_t b) const { return leavesOut_[b]; }
    // The pins block b claims: the pins whose check box is "on" (pin k first for k = 0..).
    std::vector<int> pinsOf(std::size_t b) const;
    // "block "NAME" (KIND)", how a finding names one block.
    std::string who(std::size_t b) const;

    // (kind, instance) -> the blocks of that kind naming it, in model order, for the kinds held
    // once per instance; worked out on first use and kept (views into the model).
    using InstanceUsers = std::map<std::pair<std::string_view, std::string_view>, std::vector<std::size_t>>;
    const InstanceUsers& onePerInstance() const;

    // A text parameter of a complete block that the block does not read as written: what
    // judgeValue says of it.
    struct Misread {
        std::size_t block, param;
        std::string what;
    };
    // Every such parameter, by block then parameter; worked out on first use and kept (the rules
    // of each decoding take their own from it, so the model's texts are judged in one pass).
    const std::vector<Misread>& misread() const;
    // Every parameter of a complete block given as a number, as (block, parameter), in the same
    // order; worked out in the same pass.
    const std::vector<std::pair<std::size_t, std::size_t>>& numbers() const;
    // Every count of a complete block that the block reads as written and that is all zeros (one
    // or more), as (block, parameter), in the same order; worked out in the same pass.
    const std::vector<std::pair<std::size_t, std::size_t>>& zeroCounts() const;

private:
    std::vector<int> instanceAt_;  // by catalogue index: the instance parameter's index, or -1
    std::vector<bool> complete_;   // by block: a known kind with exactly its parameters
    std::vector<bool> leavesOut_, blankInstance_;  // by block: leavesOut, blankInstance
    std::vector<std::optional<std::string_view>> instances_;  // by block: instanceOf
    mutable std::optional<InstanceUsers> onePerInstance_;
    void judgeParams() const;
    mutable bool judged_ = false;
    mutable std::vector<Misread> misread_;
    mutable std::vector<std::pair<std::size_t, std::size_t>> numbers_, zeroCounts_;
};

// The findings of one lint pass, kept in report order by lintModel.
class Findings {
public:
    struct Keyed {
        bool aboutModel;    // after every finding about one block
        std::size_t block;  // about one block: its index
        std::size_t param;  // about one block: the parameter's index, or past every index
        std::size_t made;   // the order in which the rules made them
        Finding finding;
    };
    void add(Keyed k) {
        k.made = all_.size();
        all_.push_back(std::move(k));
    }
    std::vector<Finding> ordered() &&;

private:
    std::vector<Keyed> all_;
};

class Rule;
using RuleFn = void (*)(const Rule& self, const Context& c, Findings& out);

class Rule {
public:
    Rule(RuleInfo info, RuleFn run) : info_(info), run_(run) {}
    const RuleInfo& info() const { return info_; }
    void run(const Context& c, Findings& out) const { run_(*this, c, out); }

    // A finding about block b, reported with it; about its parameter param when param >= 0.
    void onBlock(Findings& out, const Context& c, std::size_t b, std::string message, int param = -1) const;
    // A finding about the model: several blocks, an instance (instance, and param its parameter).
    void onModel(Findings& out, std::string message, std::vector<std::string> blocks, std::string instance = {},
                 std::string param = {}) const;

private:
    RuleInfo info_;
    RuleFn run_;
};

// The areas of rules, in the order of the catalogue; each has one source file under rules/.
enum class Area { Blocks, Values, Instances };

// Adds a rule to the catalogue when the program starts. Define one at namespace scope beside the
// rule. An id registered twice stops the program with a message when the catalogue is first used
// (a fault of lint's own source, not of a model).
struct Registration {
    Registration(Area area, RuleInfo info, RuleFn run);
};

// Every rule, in the catalogue's order.
const std::vector<Rule>& catalogue();

// "\"TEXT\"": a text as messages quote it.
std::string quote(std::string_view s);

}  // namespace zorva::lint
