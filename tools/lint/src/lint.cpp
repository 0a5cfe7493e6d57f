// The lint pass: the catalogue of rules gathered from their registrations, the context they share,
// the order of their findings, and the resources view built on the same facts and findings.
#include "rule.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

namespace zorva::lint {

namespace {

// Rules reach one shared list through static Registration objects, and the first use of the
// catalogue sorts that list into a fixed order and keeps it. A lint pass builds one Context over
// the model, runs each rule on it, and sorts the collected findings by block and parameter, with
// model-wide ones last. The resources view builds its own Context for instances and pins but takes
// its conflicts from the findings handed to it. The Context keeps views into the model, so the
// model must outlive it unchanged.
struct Registered {
    Area area;
    std::size_t order;  // of registration: within one source file, the order of the file
    Rule rule;
};

// A function-local static is constructed by whichever registration runs first, so the list exists
// however the source files' static objects happen to be ordered at startup.
std::vector<Registered>& registered() {
    static std::vector<Registered> all;  // filled before main, by the registrations
    return all;
}

[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "zorva lint: %s\n", what.c_str());
    std::abort();
}

}  // namespace

// The order is the list's size before the insertion, so the third rule registered gets 2.
Registration::Registration(Area area, RuleInfo info, RuleFn run) {
    auto& all = registered();
    all.push_back({area, all.size(), Rule(info, run)});
}

// The order is fixed on the first call; a rule registered after that would not appear. The first
// call therefore has to come after static initialization.
const std::vector<Rule>& catalogue() {
    static const std::vector<Rule> ordered = [] {
        auto all = registered();
        std::stable_sort(all.begin(), all.end(), [](const Registered& a, const Registered& b) {
            // Registration order between source files is not fixed by the language. Comparing the
            // area first removes that dependence as long as each area's rules stay in one file,
            // where registrations run top to bottom.
            return a.area != b.area ? a.area < b.area : a.order < b.order;
        });
        std::vector<Rule> out;
        std::set<std::string_view> ids;
        for (const auto& r : all) {
            // Ids have to be unique because findings refer to their rule by id alone, and
            // resources() looks up conflict rules by it.
            if (!ids.insert(r.rule.info().id).second)
                refuse("rule " + std::string(r.rule.info().id) + " is registered twice");
            out.push_back(r.rule);
        }
        return out;
    }();
    return ordered;
}

// The infos are copied out of the rules because a span needs them side by side in memory; the
// static vector keeps the returned span valid for the rest of the program.
std::span<const RuleInfo> rules() {
    static const std::vector<RuleInfo> infos = [] {
        std::vector<RuleInfo> out;
        for (const auto& r : catalogue()) out.push_back(r.info());
        return out;
    }();
    return infos;
}

std::string quote(std::string_view s) { return zorva::texts::quoted(s); }

Context::Context(const zorva::runner::Model& m) : model(m) {
    const auto kinds = zorva::catalog::blocks();
    // One slot for each catalogue entry. It stays -1 when the kind names no instance parameter, or
    // names one its table does not hold.
    instanceAt_.assign(kinds.size(), -1);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const auto& i = kinds[k];
        if (i.facts.instanceParam.empty()) continue;
        for (std::size_t p = 0; p < i.table.params.size(); ++p)
            if (i.table.params[p].name.view() == i.facts.instanceParam) {
                instanceAt_[k] = static_cast<int>(p);
                break;
            }
    }
    // A model names few kinds many times over: each name is looked up in the catalogue once.
    std::unordered_map<std::string_view, const zorva::catalog::BlockInfo*> known;
    // One walk over the blocks for what most rules ask of each, told while the block is at hand:
    // its kind, whether it is complete, whether the model left any of its parameters out, and
    // its instance (and whether that names none).
    const std::size_t n = m.blocks.size();
    info.reserve(n);
    complete_.reserve(n);
    leavesOut_.reserve(n);
    instances_.reserve(n);
    blankInstance_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = m.blocks[i];
        auto [it, fresh] = known.try_emplace(b.sfunction, nullptr);
        // An unknown kind is remembered as null, so it too is searched for only once.
        if (fresh) it->second = zorva::catalog::find(b.sfunction);
        info.push_back(it->second);
        // Complete compares counts only: a block with 5 values for a table of 6 parameters is not
        // complete, and the value rules pass over it.
        complete_.push_back(it->second && b.params.size() == it->second->table.params.size());
        leavesOut_.push_back(!b.leftOut.empty());
        // This call reads info[i], so the entry must already have been pushed above.
        const int k = instanceIndex(i);
        const auto p = k >= 0 && static_cast<std::size_t>(k) < b.params.size()
                           ? b.params[static_cast<std::size_t>(k)]
                           : zorva::runner::ParamList::View{false, {}, 0.0};
        if (!p.isText) {
            instances_.emplace_back();
            blankInstance_.push_back(false);
        } else {
            const std::string_view text = p.text;
            instances_.emplace_back(text);
            // An empty text or whitespace anywhere counts as blank, so "TIM 1" is blank as well as
            // "". The text is still kept in instances_, and callers that care must ask
            // blankInstance.
            blankInstance_.push_back(text.empty() || text.find_first_of(" \t\r\n\v\f") != std::string_view::npos);
        }
    }
}

const zorva::catalog::BlockInfo* Context::complete(std::size_t b) const { return complete_[b] ? info[b] : nullptr; }

int Context::instanceIndex(std::size_t b) const {
    const auto* i = info[b];
    // The catalogue index is the entry's distance from the start of the catalogue's array, so info
    // may hold only pointers into that array.
    return i ? instanceAt_[static_cast<std::size_t>(i - zorva::catalog::blocks().data())] : -1;
}

std::optional<std::string_view> Context::instanceOf(std::size_t b) const { return instances_[b]; }

const Context::InstanceUsers& Context::onePerInstance() const {
    // The optional tells "not worked out yet" from "worked out and empty", so a model without such
    // kinds is not walked again on each call.
    if (!onePerInstance_) {
        auto& out = onePerInstance_.emplace();
        for (std::size_t b = 0; b < model.blocks.size(); ++b) {
            // Instances with a single user are entered too, and so are blank ones; a rule looking
            // for sharing has to check the list's length itself.
            if (!info[b] || !info[b]->facts.onePerInstance) continue;
            // The kind by the catalogue's name (the model's is the same text, in the block).
            if (auto inst = instanceOf(b)) out[{info[b]->sfunction, *inst}].push_back(b);
        }
    }
    return *onePerInstance_;
}

// Fills all three lists in one walk, each ordered by block and then parameter. No lock guards
// this, so a Context is to be used from one thread at a time.
void Context::judgeParams() const {
    if (judged_) return;
    for (std::size_t b = 0; b < model.blocks.size(); ++b) {
        const auto* i = complete(b);
        if (!i) continue;
        const auto& params = i->table.params;
        const auto& values = model.blocks[b].params;
        for (std::size_t p = 0; p < params.size(); ++p) {
            // A value given as a number has no text to judge, so it goes to its own list and never
            // reaches judgeValue.
            if (!values[p].isText) {
                numbers_.emplace_back(b, p);
                continue;
            }
            // Parameters decoded as plain text are not judged at all.
            if (params[p].decoding == zorva::Decoding::Text) continue;
            const auto text = values[p].text;
            std::string what = judgeValue(params[p], text);
            if (!what.empty())
                misread_.push_back({b, p, std::move(what)});
            else if (params[p].decoding == zorva::Decoding::Number && !text.empty() &&
                     text.find_first_not_of('0') == std::string_view::npos)
                zeroCounts_.emplace_back(b, p);
        }
    }
    judged_ = true;
}

const std::vector<Context::Misread>& Context::misread() const {
    judgeParams();
    return misread_;
}

const std::vector<std::pair<std::size_t, std::size_t>>& Context::numbers() const {
    judgeParams();
    return numbers_;
}

const std::vector<std::pair<std::size_t, std::size_t>>& Context::zeroCounts() const {
    judgeParams();
    return zeroCounts_;
}

// The result holds positions in pinParams, not parameter indexes: with pinParams {2, 3, 4} and
// parameters 2 and 4 "on", it is {0, 2}. Only the exact text "on" counts. An incomplete block
// claims no pins, since its values cannot be matched to the table.
std::vector<int> Context::pinsOf(std::size_t b) const {
    std::vector<int> out;
    const auto* i = complete(b);
    if (!i) return out;
    const auto& params = model.blocks[b].params;
    const auto& pins = i->facts.pinParams;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        const auto& p = params[static_cast<std::size_t>(pins[k])];
        if (p.isText && p.text == "on") out.push_back(static_cast<int>(k));
    }
    return out;
}

std::string Context::who(std::size_t b) const {
    const auto& blk = model.blocks[b];
    return "block " + quote(blk.name) + " (" + blk.sfunction + ")";
}

void Rule::onBlock(Findings& out, const Context& c, std::size_t b, std::string message, int param) const {
    Finding f{std::string(info_.id), std::move(message), {c.model.blocks[b].name}, {}, {}};
    // Without a parameter the finding gets the largest index, which sorts it after the block's
    // findings about single parameters.
    std::size_t at = SIZE_MAX;
    if (param >= 0) {
        at = static_cast<std::size_t>(param);
        if (c.info[b] && at < c.info[b]->table.params.size()) f.param = c.info[b]->table.params[at].name.view();
    }
    // The 0 is a placeholder; Findings::add overwrites it with the running number.
    out.add({false, b, at, 0, std::move(f)});
}

void Rule::onModel(Findings& out, std::string message, std::vector<std::string> blocks, std::string instance,
                   std::string param) const {
    // Block and parameter stay 0 because ordered() never compares them for findings about the
    // model.
    out.add({true,
             0,
             0,
             0,
             {std::string(info_.id), std::move(message), std::move(blocks), std::move(instance), std::move(param)}});
}

// Moves the findings out, so the object is spent afterwards; the && qualifier makes callers say so
// with std::move.
std::vector<Finding> Findings::ordered() && {
    std::stable_sort(all_.begin(), all_.end(), [](const Keyed& a, const Keyed& b) {
        // Exactly one of the two is about the model here, and a comes first when b is that one.
        // Made in the order model, block 2, block 0, the findings come out as block 0, block 2,
        // model.
        if (a.aboutModel != b.aboutModel) return b.aboutModel;
        if (a.aboutModel) return a.made < b.made;
        if (a.block != b.block) return a.block < b.block;
        if (a.param != b.param) return a.param < b.param;
        return a.made < b.made;
    });
    std::vector<Finding> out;
    out.reserve(all_.size());
    for (auto& k : all_) out.push_back(std::move(k.finding));
    return out;
}

std::vector<Finding> lintModel(const zorva::runner::Model& model) {
    Context c(model);
    Findings out;
    // Running the rules in catalogue order is what gives the findings about the model that order,
    // since they are sorted only by when they were made.
    for (const auto& r : catalogue()) r.run(c, out);
    return std::move(out).ordered();
}

void addWiringFindings(const zorva::runner::BlockReport& b, std::vector<Finding>& out) {
    for (const auto& w : b.warnings)
        out.push_back({"wiring", "block " + quote(b.name) + " (" + b.sfunction + "): " + w, {b.name}, {}, {}});
}

std::vector<Finding> wiringFindings(const zorva::runner::RunReport& run) {
    std::vector<Finding> out;
    for (const auto& b : run.blocks) addWiringFindings(b, out);
    return out;
}

std::vector<Finding> wiringFindings(const zorva::runner::Model& model,
                                    const std::vector<zorva::runner::BlockWiring>& wiring) {
    std::vector<Finding> out;
    // Here i is an index into model.blocks, so the wiring must come from this same model.
    for (const auto& [i, warnings] : wiring) {
        const auto& b = model.blocks[i];
        for (const auto& w : warnings)
            out.push_back({"wiring", "block " + quote(b.name) + " (" + b.sfunction + "): " + w, {b.name}, {}, {}});
    }
    return out;
}

std::string nameList(const std::vector<std::string>& names, std::size_t most) {
    return zorva::texts::quotedList(names, most);
}

std::vector<Resource> resources(const zorva::runner::Model& model) { return resources(model, lintModel(model)); }

std::vector<Resource> resources(const zorva::runner::Model& model, const std::vector<Finding>& findings) {
    Context c(model);
    std::vector<Resource> out;
    // Maps an instance to its index in out rather than to a pointer, because out may move its
    // elements as it grows.
    std::map<std::string, std::size_t> at;
    for (std::size_t b = 0; b < model.blocks.size(); ++b) {
        const auto* info = c.info[b];
        auto inst = c.instanceOf(b);
        if (!inst || inst->empty()) continue;
        // The size before the insertion is the index the new entry gets on the next line; for a
        // known instance, emplace leaves the old index alone.
        auto [it, fresh] = at.emplace(std::string(*inst), out.size());
        if (fresh) out.push_back({std::string(*inst), {}, false, {}});
        const auto& blk = model.blocks[b];
        // info cannot be null here: a block has an instance only if its kind was found in the
        // catalogue.
        ResourceUser u{blk.name, blk.sfunction, info->facts.configures ? "configures" : "uses", {}};
        // A block with pin parameters that is not complete keeps the plain role and an empty pin
        // list.
        if (!info->facts.pinParams.empty() && c.complete(b)) {
            u.pins = c.pinsOf(b);
            std::vector<std::string> pins;
            for (int p : u.pins) pins.push_back(std::to_string(p));
            u.role = u.pins.empty() ? "writes no pin"
                                    : std::string(zorva::texts::noun(pins.size(), "writes pin ", "writes pins ")) +
                                          zorva::texts::joined(pins);
        }
        out[it->second].users.push_back(std::move(u));
    }
    // The conflicts are lint's, so the two never disagree.
    std::set<std::string_view> conflicts;
    for (const auto& r : rules())
        if (r.conflict) conflicts.insert(r.id);
    for (const auto& f : findings) {
        if (!conflicts.count(f.rule)) continue;
        // The pin rule takes a port's name without letter case: each spelling of it is marked.
        if (f.rule == "gpio-pin") {
            // The map is case-sensitive, so "GPIOA" and "gpioa" are two resources; one finding
            // marks both and gives both its message.
            for (auto& r : out)
                if (zorva::texts::equalIgnoringCase(r.instance, f.instance)) {
                    r.conflict = true;
                    r.why.push_back(f.message);
                }
            continue;
        }
        auto it = at.find(f.instance);
        // A conflict finding without an instance ends here too, since the empty name is never
        // entered in the map.
        if (it == at.end()) continue;
        out[it->second].conflict = true;
        out[it->second].why.push_back(f.message);
    }
    return out;
}

nlohmann::ordered_json toJson(const std::vector<Resource>& resources) {
    // Starting from an explicit array makes an empty list come out as [] instead of null.
    auto arr = nlohmann::ordered_json::array();
    for (const auto& r : resources) {
        auto users = nlohmann::ordered_json::array();
        for (const auto& u : r.users)
            users.push_back({{"block", u.block}, {"sfunction", u.sfunction}, {"role", u.role}, {"pins", u.pins}});
        arr.push_back({{"instance", r.instance}, {"users", users}, {"conflict", r.conflict}, {"why", r.why}});
    }
    return arr;
}

nlohmann::ordered_json toJson(const Finding& f) {
    // An empty instance or parameter becomes null, so the keys are present in every finding. Both
    // branches are spelled as JSON values because the conditional operator needs a common type.
    return {{"rule", f.rule},
            {"message", f.message},
            {"blocks", f.blocks},
            {"instance", f.instance.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.instance)},
            {"param", f.param.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(f.param)}};
}

nlohmann::ordered_json toJson(const std::vector<Finding>& findings) {
    auto arr = nlohmann::ordered_json::array();
    for (const auto& f : findings) arr.push_back(toJson(f));
    return arr;
}

}  // namespace zorva::lint
