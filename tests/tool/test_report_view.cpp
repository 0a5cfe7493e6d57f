// The report view: built once per run, it holds what every report shows, each block's labels from
// the catalogue, every finding on the blocks it names, the instances from lint's own findings, and
// the run's counts and exit status.
#include "harness.hpp"

#include <zcatalog/catalog.hpp>

#include <zlint/lint.hpp>
#include <zreport/view.hpp>
#include <zreport/writers.hpp>
#include <zrun/record.hpp>
#include <zrun/safe_text.hpp>

#include <ztexts/texts.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>

namespace {

zorva::runner::Model modelOf(const std::string& text) {
    return zorva::runner::parseModel(text, [](const std::string& sf) { return zorva::catalog::paramNames(sf); });
}

// Two GPIO blocks writing the same pin (a lint conflict naming both), a watchdog with a wiring
// entry it ignores, and no Mcu_Setup (a finding that names no block).
const char* kModel = R"({"blocks": [
    {"name": "P1", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "on"}},
    {"name": "P2", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "on"}},
    {"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"], "input_types": {"3": "uint8"}}]})";

TEST(ReportView, HoldsEachBlocksLabelsAndFindingsAndTheRunsCounts) {
    const auto model = modelOf(kModel);
    const auto run = zorva::test::run(model);
    const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, true});
    const auto& s = view.summary;
    ASSERT_EQ(view.blocks.size(), 3u);

    // Labels and parameter names as the catalogue gives them for each block's own texts.
    for (const auto& v : view.blocks) {
        const auto* info = zorva::catalog::find(v.model->sfunction);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(v.params.size(), info->table.params.size());
        std::vector<std::string_view> texts;
        for (const auto& p : v.model->params) texts.emplace_back(p.text);
        std::vector<std::string> inputs;
        for (auto l : zorva::catalog::portLabels(*info, zorva::PortGroup::Input, texts)) inputs.emplace_back(l);
        EXPECT_EQ(v.labels->inputs, inputs) << v.index;
    }
    EXPECT_FALSE(view.blocks[0].labels->inputs.empty()) << "a GPIO block's inputs are its pins";

    // Lint's findings first, then the wiring warnings; each on every block it names.
    const auto lint = zorva::lint::lintModel(model);
    ASSERT_EQ(s.lintCount, lint.size());
    for (std::size_t i = 0; i < lint.size(); ++i) EXPECT_EQ(s.findings[i].message, lint[i].message);
    ASSERT_EQ(s.findings.size(), lint.size() + run.blocks[2].warnings.size());
    ASSERT_FALSE(run.blocks[2].warnings.empty());
    EXPECT_EQ(s.findings.back().rule, "wiring");
    EXPECT_EQ(s.findings.back().blocks, std::vector<std::string>{"WD"});
    auto rulesOn = [&](std::size_t b) {
        std::vector<std::string> r;
        for (std::size_t f : view.blocks[b].findings) r.push_back(s.findings[f].rule);
        return r;
    };
    EXPECT_EQ(rulesOn(0), rulesOn(1)) << "the two pin blocks carry the conflict that names both";
    EXPECT_NE(std::find(rulesOn(0).begin(), rulesOn(0).end(), "gpio-pin"), rulesOn(0).end());
    EXPECT_EQ(rulesOn(2), std::vector<std::string>{"wiring"});
    for (const auto& f : s.findings) {
        if (f.rule == "mcu-count") {
            EXPECT_TRUE(f.blocks.empty());
        }
    }

    // The instances are the same as the resources command's, conflicts included.
    const auto resources = zorva::lint::resources(model);
    ASSERT_EQ(s.resources.size(), resources.size());
    for (std::size_t i = 0; i < resources.size(); ++i) {
        EXPECT_EQ(s.resources[i].instance, resources[i].instance);
        EXPECT_EQ(s.resources[i].conflict, resources[i].conflict);
        EXPECT_EQ(s.resources[i].why, resources[i].why);
    }

    EXPECT_EQ(s.blocks, 3u);
    EXPECT_EQ(s.failing, 0u);
    EXPECT_EQ(s.exitStatus, 0) << "warnings alone do not fail a run";
    EXPECT_EQ(zorva::report::buildView(model, run, {"m.json", "9.9", true, false}).summary.exitStatus, 1)
        << "with strict they do";
    EXPECT_TRUE(zorva::report::buildView(model, run, {"m.json", "9.9", false, false}).summary.resources.empty());
}

// The three writers show the view's findings: the text lists lint's, the JSON holds them and the
// summary, the page stands each finding on its block.
TEST(ReportView, EveryWriterShowsTheViewsFindings) {
    const auto model = modelOf(kModel);
    const auto run = zorva::test::run(model);
    const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", true, true});
    std::ostringstream text, json, html;
    zorva::report::writeText(text, view);
    zorva::report::writeJson(json, view);
    zorva::report::writeHtml(html, view);
    EXPECT_NE(text.str().find("\nwarnings: " + std::to_string(view.summary.warnings()) + "\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("--strict: " + std::to_string(view.summary.warnings()) + " warnings, exit status 1"),
              std::string::npos);
    auto j = nlohmann::json::parse(json.str());
    EXPECT_EQ(j["lint"].size(), view.summary.lintCount);
    EXPECT_EQ(j["summary"]["warnings"], view.summary.warnings());
    EXPECT_EQ(j["summary"]["exit_status"], 1);
    EXPECT_EQ(j["summary"]["version"], "9.9");
    EXPECT_EQ(j["blocks"][0]["update"]["inputs"][0]["label"], view.blocks[0].labels->inputs[0]);
    for (const auto& f : view.summary.findings)
        EXPECT_NE(html.str().find("[" + f.rule + "]"), std::string::npos) << f.rule;
    EXPECT_NE(html.str().find("<title>ZORVA model report: m.json</title>"), std::string::npos);
}

// Each block's labels are the catalogue's for its own texts, in all three groups, whether the kind's
// labels depend on its settings or not, with one lookup of each kind shared by all its blocks.
TEST(ReportView, LabelsEveryKindsPortsAsTheCatalogueDoesForEachBlocksTexts) {
    const std::vector<std::string> fills = {"on", "off", "", "Output_PWM", "Input_Capture", "1"};
    std::string blocks;
    for (const auto& info : zorva::catalog::blocks()) {
        const std::size_t n = info.table.params.size();
        for (std::size_t f = 0; f <= fills.size(); ++f) {
            nlohmann::json params = nlohmann::json::array();
            // Every text the same, then (the last fill) "on" and "off" taking turns.
            for (std::size_t k = 0; k < n; ++k) params.push_back(f < fills.size() ? fills[f] : k % 2 ? "off" : "on");
            nlohmann::json b = {{"sfunction", std::string(info.sfunction)}, {"params", params}};
            blocks += (blocks.empty() ? "" : ",") + b.dump();
        }
    }
    const auto model = modelOf("{\"blocks\": [" + blocks + "]}");
    const zorva::runner::BlockReport run;
    zorva::report::KindCache kinds;
    std::size_t labelled = 0;
    for (std::size_t i = 0; i < model.blocks.size(); ++i) {
        const auto& mb = model.blocks[i];
        const auto v = zorva::report::blockView(i, mb, run, kinds);
        const auto* info = zorva::catalog::find(mb.sfunction);
        ASSERT_NE(info, nullptr) << mb.sfunction;
        EXPECT_EQ(v.params.size(), info->table.params.size()) << mb.sfunction;
        EXPECT_EQ(v.settableTypes.size(), info->facts.settableTypes.size()) << mb.sfunction;
        std::vector<std::string_view> texts;
        for (const auto& p : mb.params) texts.emplace_back(p.isText ? p.text : std::string_view());
        auto want = [&](zorva::PortGroup g) {
            std::vector<std::string> l;
            for (auto t : zorva::catalog::portLabels(*info, g, texts)) l.emplace_back(t);
            return l;
        };
        EXPECT_EQ(v.labels->inputs, want(zorva::PortGroup::Input)) << mb.sfunction << " block " << i;
        EXPECT_EQ(v.labels->outputs, want(zorva::PortGroup::Output)) << mb.sfunction << " block " << i;
        EXPECT_EQ(v.labels->elements, want(zorva::PortGroup::Element)) << mb.sfunction << " block " << i;
        labelled += !v.labels->inputs.empty() + !v.labels->outputs.empty() + !v.labels->elements.empty();
        // The same block seen without the lookups of the blocks before it.
        zorva::report::KindCache fresh;
        const auto alone = zorva::report::blockView(i, mb, run, fresh);
        EXPECT_EQ(alone.labels->inputs, v.labels->inputs);
        EXPECT_EQ(alone.labels->outputs, v.labels->outputs);
        EXPECT_EQ(alone.labels->elements, v.labels->elements);
    }
    EXPECT_GT(labelled, 0u) << "the fills label some ports";

    // A kind the catalogue lacks has no parameter names and no labels.
    const auto unknown = modelOf(R"({"blocks": [{"sfunction": "No_Such_Block", "params": ["on"]}]})");
    const auto v = zorva::report::blockView(0, unknown.blocks[0], run, kinds);
    EXPECT_TRUE(v.params.empty());
    EXPECT_TRUE(v.labels->inputs.empty() && v.labels->outputs.empty() && v.labels->elements.empty());
}

// A finding stands on every block whose name it gives, as often as it gives it, in the findings'
// order: a name the model gives twice on both blocks, and a finding naming hundreds of blocks on
// each of them.
TEST(ReportView, PutsEachFindingOnEveryBlockItNames) {
    auto pin = [](const std::string& name, const char* pins) {
        nlohmann::json params = {{"Port_name", "GPIOA"}};
        for (const char* p = pins; *p; ++p) params[std::string("Pin") + *p] = "on";
        return nlohmann::json{{"name", name}, {"sfunction", "Pin_Output"}, {"params", params}}.dump();
    };
    const std::string watchdog =
        R"({"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"], "input_types": {"3": "uint8"}})";
    std::string many;
    for (int i = 0; i < 600; ++i) many += pin("B" + std::to_string(i), i % 3 ? "01" : "0") + ",";
    struct Case {
        const char* what;
        std::string blocks;
        std::size_t placedAtLeast;
        std::size_t renamed = 0;  // a block given the name of the first (the file's reader refuses that)
    };
    const std::vector<Case> cases = {
        {"three blocks on one pin", pin("P", "0") + "," + pin("Q", "0") + "," + pin("R", "0") + "," + watchdog, 4},
        {"a name given twice", pin("P", "0") + "," + pin("Q", "0") + "," + pin("S", "01") + "," + watchdog, 5, 2},
        {"hundreds of names", many + pin("C", "1") + "," + watchdog, 1000, 601},
    };
    for (const auto& c : cases) {
        auto model = modelOf("{\"blocks\": [" + c.blocks + "]}");
        if (c.renamed) model.blocks[c.renamed].name = model.blocks[0].name;
        const auto run = zorva::test::run(model);
        const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, false});
        const auto& findings = view.summary.findings;
        std::size_t placed = 0;
        for (std::size_t i = 0; i < view.blocks.size(); ++i) {
            std::vector<std::size_t> want;
            for (std::size_t f = 0; f < findings.size(); ++f)
                for (const auto& name : findings[f].blocks)
                    if (name == run.blocks[i].name) want.push_back(f);
            const auto on = view.blocks[i].findings;
            EXPECT_EQ(std::vector<std::size_t>(on.begin(), on.end()), want)
                << c.what << ": " << run.blocks[i].name << " (block " << i << ")";
            placed += want.size();
        }
        EXPECT_FALSE(view.blocks[0].findings.empty()) << c.what << ": the pin written by several blocks";
        EXPECT_GE(placed, c.placedAtLeast) << c.what;
    }
}

// The report for people writes a block's options as hex() does and its sample times as number()
// does, whatever the values.
TEST(ReportView, TheTextReportWritesOptionsAndTimesAsTheSharedFormsDo) {
    const auto model = modelOf(kModel);
    auto run = zorva::test::run(model);
    ASSERT_TRUE(run.blocks[0].ok());
    const zorva::host::Declarations declared = run.blocks[0].update.decl.unpack();
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<double> times = {0,     -0.0,   1,   -1,    0.001, 2.5,  999999, -999999, 1e6,    -1e6, 1e-7,
                                       1e300, 123456, 0.5, -2.25, inf,   -inf, nan,    1234567, 100000, 7};
    const std::vector<std::uint32_t> options = {0, 0xA, 0x2, 0x80000000u, 0xFFFFFFFFu, 0x20280000, 0xabcdef, 0x10};
    for (std::size_t i = 0; i < times.size(); ++i) {
        zorva::host::Declarations d = declared;
        d.sampleTimeCount = 1;
        d.sampleTimes = {{times[i], times[(i + 1) % times.size()]}};
        d.options = options[i % options.size()];
        run.blocks[0].update.decl = zorva::runner::PackedDeclarations(d);
        const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, false});
        std::ostringstream text;
        zorva::report::writeText(text, view);
        const double period = times[i], offset = times[(i + 1) % times.size()];
        const std::string periodText = period == INHERITED_SAMPLE_TIME ? "inherited (-1)"
                                                                       : zorva::texts::number(period);
        const std::string sampleLine = "  sample times   1 declared; #0 period " + periodText + ", offset " +
                                       zorva::texts::number(offset) + "\n";
        const std::string optionsLine = "  options        " + zorva::texts::hex(*d.options) + "; ";
        EXPECT_NE(text.str().find(sampleLine), std::string::npos) << sampleLine << text.str();
        EXPECT_NE(text.str().find(optionsLine), std::string::npos) << optionsLine << text.str();
    }
}

// The report for people shows a block's record as the code-generation file lays it out, each line
// as printable shows it: plain texts, quoted ones, values of the other kinds, and texts with line
// breaks, control bytes, other scripts or bytes that are not UTF-8.
TEST(ReportView, TheTextReportShowsEachRecordAsTheCodeGenerationFileLaysItOut) {
    const auto model = modelOf(kModel);
    auto run = zorva::test::run(model);
    ASSERT_TRUE(run.blocks[0].codegen.record);
    using zorva::test::textEntry;
    const auto number = zorva::test::numberEntry("Number", 1.5);
    zorva::host::SettingsEntry list;
    list.kind = SSWRITE_VALUE_VECT_STR;
    list.name = "List";
    list.items = {"a", "b c"};
    list.cols = 2;
    const std::vector<std::vector<zorva::host::SettingsEntry>> records = {
        {},
        {textEntry("Plain", "on"), textEntry("Spaced", "a b"), textEntry("Quoted", "say \"hi\"", SSWRITE_VALUE_QSTR)},
        {textEntry("A_name_longer_than_the_key_column", "x"), number, list, textEntry("Empty", "")},
        {textEntry("Breaks", "one\ntwo\tthree"), textEntry("Control", std::string("a\x01b\x7F", 4))},
        {textEntry("Script", "\xE6\x97\xA5\xE6\x9C\xAC"), textEntry("Broken", "\xFF\xC3"), textEntry("Plain", "off")},
        {textEntry("Raw", "a\nb", SSWRITE_VALUE_STR), textEntry("After", "1")},
    };
    for (const auto& entries : records) {
        run.blocks[0].codegen.record = zorva::runner::SettingsRecord(
            std::span<const zorva::host::SettingsEntry>(entries));
        const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, false});
        std::ostringstream out;
        zorva::report::writeText(out, view);
        const std::string layout = run.blocks[0].codegen.record->layout("    ");
        std::string want = "  record         " + zorva::texts::plural(entries.size(), "entry", "entries") + "\n";
        for (std::size_t at = 0; at < layout.size();) {
            std::size_t end = layout.find('\n', at);
            if (end == std::string::npos) end = layout.size();
            want += zorva::runner::printable(layout.substr(at, end - at)) + "\n";
            at = end + 1;
        }
        EXPECT_NE(out.str().find(want), std::string::npos) << want << "\n---\n" << out.str();
    }
}

// Every row of a block's box stands between the box's edges, whatever the columns its name and
// port texts take: wide characters, combining marks, a name cut short.
TEST(ReportView, TheTextReportsBoxesKeepTheirEdgesInLine) {
    const std::vector<std::string> names = {"P", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", std::string(60, 'x'),
                                            "a\xCC\x81"
                                            "b",
                                            std::string(30, 'w') + "\xE5\x90\x8D\xE5\x90\x8D"};
    // The demo's blocks (boxes with inputs, outputs, labels and none), under each name.
    std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json");
    const auto demo = nlohmann::json::parse(in);
    std::string blocks;
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (auto b : demo["blocks"]) {
            b["name"] = names[i] + "_" + b["name"].get<std::string>();
            blocks += (blocks.empty() ? "" : ",") + b.dump();
        }
    }
    const auto model = modelOf("{\"blocks\": [" + blocks + "]}");
    const auto run = zorva::test::run(model);
    const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, false});
    std::ostringstream text;
    zorva::report::writeText(text, view);
    std::istringstream lines(text.str());
    std::string line;
    std::size_t left = 0, inner = 0, boxes = 0, rows = 0;
    bool inBox = false;
    auto columns = [](std::string_view s) { return zorva::texts::displayColumns(s); };
    while (std::getline(lines, line)) {
        const auto plus = line.find("+-");
        if (plus != std::string::npos && line.back() == '+') {
            const std::size_t at = columns(std::string_view(line).substr(0, plus));
            const std::size_t width = line.size() - plus - 2;
            if (inBox) {
                EXPECT_EQ(at, left) << line;
                EXPECT_EQ(width, inner) << line;
                ++boxes;
            }
            inBox = !inBox;
            left = at;
            inner = width;
            continue;
        }
        if (!inBox) continue;
        const auto first = line.find('|');
        ASSERT_NE(first, std::string::npos) << line;
        const auto second = line.find('|', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        EXPECT_EQ(columns(std::string_view(line).substr(0, first)), left) << line;
        EXPECT_EQ(columns(std::string_view(line).substr(first + 1, second - first - 1)), inner) << line;
        ++rows;
    }
    EXPECT_FALSE(inBox);
    EXPECT_GE(boxes, names.size() * 2) << text.str();
    EXPECT_GT(rows, boxes);
}

}  // namespace
