// The one view of a run that every report writer takes (see zreport/view.hpp).
#include <zreport/view.hpp>

#include <zcatalog/catalog.hpp>
#include <ztexts/texts.hpp>

#include <map>

namespace zorva::report {

namespace {

// What the catalogue says the ports of block b stand for, with the model's texts.
zorva::runner::PortLabels labelsOf(const zorva::catalog::BlockInfo& info, const zorva::runner::ModelBlock& b) {
    std::vector<std::string_view> texts;
    texts.reserve(b.params.size());
    for (const auto& p : b.params) texts.emplace_back(p.isText ? std::string_view(p.text) : std::string_view());
    auto labels = [&](zorva::PortGroup g) {
        std::vector<std::string> l;
        for (auto v : zorva::catalog::portLabels(info, g, texts)) l.emplace_back(v);
        return l;
    };
    return {labels(zorva::PortGroup::Input), labels(zorva::PortGroup::Output), labels(zorva::PortGroup::Element)};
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

BlockView blockView(std::size_t index, const zorva::runner::ModelBlock& model, const zorva::runner::BlockReport& run) {
    BlockView v;
    v.index = index;
    v.model = &model;
    v.run = &run;
    if (const zorva::catalog::BlockInfo* info = zorva::catalog::find(model.sfunction)) {
        v.params = info->table.params;
        v.labels = labelsOf(*info, model);
        v.settableTypes = info->facts.settableTypes;
    }
    return v;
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
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = run.blocks[i];
        view.blocks.push_back(blockView(i, model.blocks[i], b));
        s.failing += b.ok() ? 0 : 1;
    }
    for (auto& f : zorva::lint::wiringFindings(run)) s.findings.push_back(std::move(f));
    // Each finding stands on every block it names (a name the model gives twice, on both).
    std::map<std::string_view, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < n; ++i) byName[run.blocks[i].name].push_back(i);
    for (std::size_t f = 0; f < s.findings.size(); ++f)
        for (const auto& name : s.findings[f].blocks)
            if (auto it = byName.find(name); it != byName.end())
                for (std::size_t i : it->second) view.blocks[i].findings.push_back(f);
    s.expectFile = expectFile;
    s.expect = expect;
    const bool differs = s.expect && !s.expect->equal();
    s.exitStatus = !run.ok() || differs ? 1 : (s.strict && s.warnings() > 0) ? 1 : 0;
    return view;
}

}  // namespace zorva::report
