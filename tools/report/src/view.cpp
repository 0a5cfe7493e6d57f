// The one view of a run that every report writer takes (see zreport/view.hpp).
#include <zreport/view.hpp>

#include <zcatalog/catalog.hpp>
#include <ztexts/texts.hpp>

#include <map>

namespace zorva::report {

namespace {

// What the catalogue says the ports of block b stand for, with the model's texts: the kind's
// labels walked once, each group's in their order, and only the parameters a test names read.
zorva::runner::PortLabels labelsOf(const zorva::catalog::BlockInfo& info, const zorva::runner::ModelBlock& b) {
    zorva::runner::PortLabels out;
    for (const auto& l : info.facts.labels) {
        bool all = true;
        for (const auto& w : l.when) {
            if (w.test == zorva::When::Test::Always) continue;
            const auto k = static_cast<std::size_t>(w.param);
            std::string_view text;
            if (k < b.params.size())
                if (const auto p = b.params[k]; p.isText) text = p.text;
            if (!zorva::holds(w, text)) {
                all = false;
                break;
            }
        }
        if (!all) continue;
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

namespace {

bool labelsFixed(const zorva::catalog::BlockInfo& info) {
    for (const auto& l : info.facts.labels)
        for (const auto& w : l.when)
            if (w.test != zorva::When::Test::Always) return false;
    return true;
}

}  // namespace

const KindCache::Kind& KindCache::of(const zorva::runner::ModelBlock& model) {
    auto it = bySfunction_.find(model.sfunction);
    if (it != bySfunction_.end()) return it->second;
    Kind k;
    k.info = zorva::catalog::find(model.sfunction);
    if (k.info && labelsFixed(*k.info)) k.labels = labelsOf(*k.info, model);
    // Keyed by the catalogue's own name; a kind it lacks by the model's, which outlives the cache.
    const std::string_view name = k.info ? k.info->sfunction : std::string_view(model.sfunction);
    return bySfunction_.emplace(name, std::move(k)).first->second;
}

BlockView blockView(std::size_t index, const zorva::runner::ModelBlock& model, const zorva::runner::BlockReport& run,
                    KindCache& kinds) {
    BlockView v;
    v.index = index;
    v.model = &model;
    v.run = &run;
    const KindCache::Kind& k = kinds.of(model);
    if (k.info) {
        v.params = k.info->table.params;
        v.settableTypes = k.info->facts.settableTypes;
        v.labels = k.labels ? *k.labels : labelsOf(*k.info, model);
    }
    return v;
}

BlockView blockView(std::size_t index, const zorva::runner::ModelBlock& model, const zorva::runner::BlockReport& run) {
    KindCache kinds;
    return blockView(index, model, run, kinds);
}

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
    KindCache kinds;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = run.blocks[i];
        view.blocks.push_back(blockView(i, model.blocks[i], b, kinds));
        s.failing += b.ok() ? 0 : 1;
    }
    for (auto& f : zorva::lint::wiringFindings(run)) s.findings.push_back(std::move(f));
    // Each finding stands on every block it names (a name the model gives twice, on both): the
    // findings by the names they give, then each block's name looked up there once.
    std::map<std::string_view, std::vector<std::size_t>> byName;
    for (std::size_t f = 0; f < s.findings.size(); ++f)
        for (const auto& name : s.findings[f].blocks) byName[name].push_back(f);
    if (!byName.empty())
        for (std::size_t i = 0; i < n; ++i)
            if (auto it = byName.find(run.blocks[i].name); it != byName.end()) view.blocks[i].findings = it->second;
    s.expectFile = expectFile;
    s.expect = expect;
    const bool differs = s.expect && !s.expect->equal();
    s.exitStatus = !run.ok() || differs ? 1 : (s.strict && s.warnings() > 0) ? 1 : 0;
    return view;
}

}  // namespace zorva::report
