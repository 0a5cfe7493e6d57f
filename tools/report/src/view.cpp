// The one view of a run that every report writer takes (see zreport/view.hpp).
#include <zreport/view.hpp>

#include <zcatalog/catalog.hpp>
#include <ztexts/name_numbers.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>

namespace zorva::report {

namespace {

// Whether block b's texts select label l: every test of it holds (only the parameters a test
// names are read).
bool selects(const zorva::PortLabel& l, const zorva::runner::ModelBlock& b) {
    for (const auto& w : l.when) {
        if (w.test == zorva::When::Test::Always) continue;
        const auto k = static_cast<std::size_t>(w.param);
        std::string_view text;
        if (k < b.params.size())
            if (const auto p = b.params[k]; p.isText) text = p.text;
        if (!zorva::holds(w, text)) return false;
    }
    return true;
}

// What the catalogue says the ports of block b stand for, with the model's texts: the kind's
// labels walked once, each group's in their order.
zorva::runner::PortLabels labelsOf(const zorva::catalog::BlockInfo& info, const zorva::runner::ModelBlock& b) {
    zorva::runner::PortLabels out;
    for (const auto& l : info.facts.labels) {
        if (!selects(l, b)) continue;
        auto& group = l.group == zorva::PortGroup::Input    ? out.inputs
                      : l.group == zorva::PortGroup::Output ? out.outputs
                                                            : out.elements;
        group.emplace_back(l.label.view());
    }
    return out;
}

}  // namespace

std::string refusalOf(const BlockView& v) {
    const auto& proposal = v.run->update.refusedProposal;
    if (!v.run->update.error || !proposal) return {};
    std::string text = *proposal;
    if (!v.settableTypes.empty()) {
        std::vector<std::string> names(v.settableTypes.begin(), v.settableTypes.end());
        text += "; the block takes " + zorva::texts::joined(names, ", ") + " there";
    }
    return text;
}

KindCache::Kind& KindCache::of(const zorva::runner::ModelBlock& model) {
    auto it = bySfunction_.find(model.sfunction);
    if (it != bySfunction_.end()) return it->second;
    Kind k;
    k.info = zorva::catalog::find(model.sfunction);
    // Keyed by the catalogue's own name; a kind it lacks by the model's, which outlives the cache.
    const std::string_view name = k.info ? k.info->sfunction : std::string_view(model.sfunction);
    Kind& kind = bySfunction_.emplace(name, std::move(k)).first->second;
    if (kind.info && std::ranges::all_of(kind.info->facts.labels, [](const zorva::PortLabel& l) {
            return std::ranges::all_of(l.when,
                                       [](const zorva::When& w) { return w.test == zorva::When::Test::Always; });
        }))
        kind.fixed = &labels(kind, model);
    return kind;
}

const zorva::runner::PortLabels& KindCache::labels(Kind& k, const zorva::runner::ModelBlock& model) {
    static const zorva::runner::PortLabels none;
    if (!k.info) return none;
    if (k.fixed) return *k.fixed;
    selection_.clear();
    unsigned bits = 0;
    std::size_t at = 0;
    for (const auto& l : k.info->facts.labels) {
        if (selects(l, model)) bits |= 1u << (at % 8);
        if (++at % 8 == 0) {
            selection_ += static_cast<char>(bits);
            bits = 0;
        }
    }
    if (at % 8) selection_ += static_cast<char>(bits);
    auto it = k.bySelection.find(selection_);
    if (it == k.bySelection.end()) it = k.bySelection.emplace(selection_, labelsOf(*k.info, model)).first;
    return it->second;
}

BlockView blockView(std::size_t index, const zorva::runner::ModelBlock& model, const zorva::runner::BlockReport& run,
                    KindCache& kinds) {
    BlockView v;
    v.index = index;
    v.model = &model;
    v.run = &run;
    KindCache::Kind& k = kinds.of(model);
    if (k.info) {
        v.params = k.info->table.params;
        v.settableTypes = k.info->facts.settableTypes;
    }
    v.labels = &kinds.labels(k, model);
    return v;
}

namespace {

// Each finding stands on every block it names, as often as it names it (a name the model gives
// twice, on both): each name the findings give numbered, the findings of each name laid end to
// end in laid, then each block's name looked up once. The numbers keep views of the findings'
// names, which stay where they are while more findings are added (a finding moves without a
// copy of its names).
static_assert(std::is_nothrow_move_constructible_v<zorva::lint::Finding>);
class FindingsByName {
public:
    FindingsByName(const std::vector<zorva::lint::Finding>& findings, std::vector<std::size_t>& laid)
        : laid_(laid), numbers_(given(findings)) {
        std::vector<std::size_t> numbers;  // of each name as the findings give it, in their order
        numbers.reserve(laid.size());
        for (const auto& f : findings)
            for (const auto& name : f.blocks) {
                const std::size_t k = numbers_.add(name);
                if (k == count_.size()) count_.push_back(0);
                ++count_[k];
                numbers.push_back(k);
            }
        begin_.assign(count_.size(), 0);
        for (std::size_t k = 1; k < count_.size(); ++k) begin_[k] = begin_[k - 1] + count_[k - 1];
        std::vector<std::size_t> next = begin_;
        const std::size_t* number = numbers.data();
        for (std::size_t f = 0; f < findings.size(); ++f)
            for (std::size_t g = 0; g < findings[f].blocks.size(); ++g) laid[next[*number++]++] = f;
    }
    // The findings that give name, in their order.
    std::span<const std::size_t> of(std::string_view name) const {
        if (count_.empty()) return {};
        const std::size_t k = numbers_.find(name);
        if (k == zorva::texts::NameNumbers::npos) return {};
        return {laid_.data() + begin_[k], count_[k]};
    }

private:
    // How many names the findings give, laid given the room for them.
    std::size_t given(const std::vector<zorva::lint::Finding>& findings) {
        std::size_t n = 0;
        for (const auto& f : findings) n += f.blocks.size();
        laid_.assign(n, 0);
        return n;
    }
    std::vector<std::size_t>& laid_;  // declared first: given() fills it before numbers_ is made
    zorva::texts::NameNumbers numbers_;
    std::vector<std::size_t> count_;  // by number: how many times the findings give the name
    std::vector<std::size_t> begin_;  // by number: where its findings begin in laid
};

}  // namespace

ReportView buildView(const zorva::runner::Model& model, const zorva::runner::RunReport& run, const ViewOptions& options,
                     const zorva::runner::CodegenDiff* expect, const std::string& expectFile) {
    ReportView view;
    Summary& s = view.summary;
    s.title = options.title;
    s.version = options.version;
    s.strict = options.strict;
    s.model = &model;
    s.run = &run;
    s.findings = zorva::lint::lintModel(model);
    s.lintCount = s.findings.size();
    if (options.resources) s.resources = zorva::lint::resources(model, s.findings);
    const std::size_t n = run.blocks.size() < model.blocks.size() ? run.blocks.size() : model.blocks.size();
    s.blocks = run.blocks.size();
    view.blocks.reserve(n);
    KindCache& kinds = *view.kinds;
    // One walk over the blocks for their views, the failing count, the wiring warnings (after
    // lint's findings, in block order) and the findings on each: each block's report is read
    // from memory once. A wiring warning names its block: with any, every block's findings are
    // looked up again among all.
    auto byName = std::make_unique<FindingsByName>(s.findings, view.findingsByName);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = run.blocks[i];
        BlockView& v = view.blocks.emplace_back(blockView(i, model.blocks[i], b, kinds));
        v.findings = byName->of(b.name);
        s.failing += b.ok() ? 0 : 1;
        zorva::lint::addWiringFindings(b, s.findings);
    }
    for (std::size_t i = n; i < run.blocks.size(); ++i) zorva::lint::addWiringFindings(run.blocks[i], s.findings);
    if (s.findings.size() > s.lintCount) {
        byName.reset();
        byName = std::make_unique<FindingsByName>(s.findings, view.findingsByName);
        for (auto& v : view.blocks) v.findings = byName->of(run.blocks[v.index].name);
    }
    s.expectFile = expectFile;
    s.expect = expect;
    const bool differs = s.expect && !s.expect->equal();
    // The run failed when a block did (counted above when the view holds every block).
    const bool failed = n == run.blocks.size() ? s.failing > 0 : !run.ok();
    s.exitStatus = failed || differs ? 1 : (s.strict && s.warnings() > 0) ? 1 : 0;
    return view;
}

}  // namespace zorva::report
