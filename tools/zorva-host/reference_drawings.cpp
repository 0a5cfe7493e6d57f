// The drawings of the block reference: each block's ports in its main configurations (the example
// model's, every check box on, every check box off, each literal of each choice), drawn by the
// same code as the HTML report from what the module declares in each. Configurations that draw
// alike are drawn once.
#include "commands.hpp"

#include <zcatalog/catalog.hpp>

#include <zreport/drawing.hpp>
#include <zrun/modules.hpp>
#include <zrun/run.hpp>

#include <map>
#include <set>

namespace zorva::cli {

std::string_view exampleModel();  // example_model.cpp (generated)

namespace {

struct Configuration {
    std::string caption;
    std::vector<std::string> texts;
};

std::vector<Configuration> configurations(const zorva::catalog::BlockInfo& info,
                                          const std::vector<std::string>& example) {
    const auto& params = info.table.params;
    std::vector<Configuration> out{{"as in the example model", example}};
    Configuration on{"every check box on", example}, off{"every check box off", example};
    for (std::size_t k = 0; k < params.size(); ++k)
        if (params[k].decoding == zorva::Decoding::CheckBox) on.texts[k] = "on", off.texts[k] = "off";
    out.push_back(on);
    out.push_back(off);
    for (std::size_t k = 0; k < params.size(); ++k) {
        if (params[k].decoding != zorva::Decoding::Choice) continue;
        for (auto literal : params[k].literals) {
            Configuration c{std::string(params[k].name.view()) + " \"" + std::string(literal) + "\"", example};
            c.texts[k] = literal;
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::map<std::string, std::vector<ReferenceDrawing>> referenceDrawings() {
    // The example's texts of each kind (its first block of that kind); a kind the example lacks
    // starts from empty texts.
    zorva::runner::Model example = zorva::runner::parseModel(
        exampleModel(), [](const std::string& sf) { return zorva::catalog::paramNames(sf); });
    std::map<std::string, std::vector<std::string>> exampleTexts;
    for (const auto& b : example.blocks) {
        auto& texts = exampleTexts[b.sfunction];
        if (!texts.empty()) continue;
        for (const auto& p : b.params) texts.push_back(p.isText ? std::string(p.text) : std::string());
    }

    zorva::runner::Model model;
    model.runSimulation = model.runCodegen = false;
    std::vector<std::pair<const zorva::catalog::BlockInfo*, std::string>> made;  // per model block: kind, caption
    for (const auto& info : zorva::catalog::blocks()) {
        auto texts = exampleTexts[std::string(info.sfunction)];
        texts.resize(info.table.params.size());
        for (const auto& c : configurations(info, texts)) {
            zorva::runner::ModelBlock b;
            b.name = b.sfunction = b.simstructName = std::string(info.sfunction);
            for (const auto& t : c.texts) b.params.push_back(zorva::host::ParamValue::fromText(t));
            model.blocks.push_back(std::move(b));
            made.emplace_back(&info, c.caption);
        }
    }
    zorva::runner::ModuleLibrary modules(zorva::runner::defaultModuleDir());
    zorva::runner::RunReport report = zorva::runner::runModel(model, modules);

    std::map<std::string, std::vector<ReferenceDrawing>> drawings;
    std::map<std::string, std::set<std::string>> seen;  // per kind: the ports drawn so far
    for (std::size_t i = 0; i < model.blocks.size(); ++i) {
        const auto& r = report.blocks[i];
        if (r.update.error) continue;  // a configuration the block refuses declares nothing to draw
        const auto& [info, caption] = made[i];
        std::vector<std::string_view> texts;
        for (const auto& p : model.blocks[i].params) texts.emplace_back(p.text);
        auto labels = [&](zorva::PortGroup g) {
            std::vector<std::string> out;
            for (auto l : zorva::catalog::portLabels(*info, g, texts)) out.emplace_back(l);
            return out;
        };
        zorva::report::BlockPicture pic = zorva::report::pictureOf(
            r, model.blocks[i], report.host->types,
            {labels(zorva::PortGroup::Input), labels(zorva::PortGroup::Output), labels(zorva::PortGroup::Element)});
        pic.name.clear();
        pic.kind.clear();
        if (!seen[r.sfunction].insert(zorva::report::blockSvg(pic)).second) continue;
        pic.name = r.sfunction;
        pic.kind = caption;
        drawings[r.sfunction].push_back({caption, zorva::report::blockSvg(pic)});
    }
    return drawings;
}

}  // namespace zorva::cli
