#include "commands.hpp"

#include "catalog/catalog.hpp"

#include <zlint/lint.hpp>
#include <zrun/diff.hpp>
#include <zrun/modules.hpp>
#include <zrun/output.hpp>
#include <zrun/report.hpp>
#include <zrun/report_html.hpp>
#include <zrun/run.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace zorva::cli {

namespace {

// The model file's text: a regular file or standard input ("-"), at most limit bytes (one more is
// read to tell a larger file). False, with the reason printed, when it cannot be read.
bool readModelText(const std::string& path, std::size_t limit, std::string& text) {
    std::istream* in = &std::cin;
    std::ifstream file;
    if (path != "-") {
        std::error_code ec;
        auto st = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(st)) {
            std::cerr << "zorva-host: cannot read model file " << path << ": no such file\n";
            return false;
        }
        if (!std::filesystem::is_regular_file(st)) {  // a folder, a device, a pipe that never ends
            std::cerr << "zorva-host: cannot read model file " << path
                      << ": not a regular file (give \"-\" to read standard input)\n";
            return false;
        }
        file.open(path, std::ios::binary);
        if (!file) {
            std::cerr << "zorva-host: cannot read model file " << path << "\n";
            return false;
        }
        in = &file;
    }
    char chunk[64 * 1024];
    while (*in) {
        in->read(chunk, sizeof chunk);
        std::size_t got = static_cast<std::size_t>(in->gcount());
        if (text.size() + got > limit) {
            std::cerr << "zorva-host: " << (path == "-" ? "standard input" : path)
                      << ": the model file is larger than the limit of " << limit
                      << " bytes (--max-model-bytes raises it)\n";
            return false;
        }
        text.append(chunk, got);
    }
    if (in->bad()) {
        std::cerr << "zorva-host: cannot read model file " << (path == "-" ? "standard input" : path) << "\n";
        return false;
    }
    return true;
}

}  // namespace

bool loadModel(const std::string& path, const zorva::runner::ModelLimits& limits, zorva::runner::Model& model,
               std::string* kept) {
    std::string text;
    try {
        if (!readModelText(path, limits.bytes, text)) return false;
        model = zorva::runner::parseModel(
            text, [](const std::string& sfunction) { return zorva::catalog::paramNames(sfunction); }, limits);
    } catch (const zorva::runner::ModelError& e) {
        const std::string shown = path == "-" ? "standard input" : path;
        for (const auto& p : e.problems()) std::cerr << "zorva-host: " << shown << ": " << p << "\n";
        if (e.problems().size() > 1)
            std::cerr << "zorva-host: " << shown << ": " << e.problems().size() << " mistakes; nothing ran\n";
        return false;
    }
    if (kept) *kept = std::move(text);
    return true;
}

namespace {

// Why the code-generation file would not hold every block's record, or empty when it would.
std::string incompleteCodegen(const zorva::runner::RunReport& report) {
    for (const auto& b : report.blocks) {
        if (!b.codegen.ran) return "code generation did not run for block \"" + b.name + "\"";
        if (b.codegen.error) return "code generation failed for block \"" + b.name + "\"";
    }
    return {};
}

// What an output file would take the place of (the model file, the file standard output goes to),
// or nullptr when nothing.
const char* clashOf(const std::string& output, const std::string& modelPath) {
    if (zorva::runner::sameFile(output, modelPath) || (modelPath == "-" && zorva::runner::sameFileAs(output, 0)))
        return "the model file";
    if (zorva::runner::sameFileAs(output, 1)) return "the file standard output goes to";
    return nullptr;
}

// What the page shows beyond the run: parameter names and port labels from the block catalogue,
// lint's warnings, and the peripheral instances the blocks name.
// What the block's facts say its declared ports stand for, with the model's texts.
zorva::runner::PortLabels labelsOf(const zorva::runner::ModelBlock& b) {
    zorva::runner::PortLabels out;
    const zorva::catalog::BlockInfo* info = zorva::catalog::find(b.sfunction);
    if (!info) return out;
    std::vector<std::string_view> texts;
    for (const auto& p : b.params) texts.emplace_back(p.isText ? std::string_view(p.text) : std::string_view());
    auto labels = [&](zorva::PortGroup g) {
        std::vector<std::string> l;
        for (auto v : zorva::catalog::portLabels(*info, g, texts)) l.emplace_back(v);
        return l;
    };
    return {labels(zorva::PortGroup::Input), labels(zorva::PortGroup::Output), labels(zorva::PortGroup::Element)};
}

zorva::runner::HtmlPage htmlPage(const std::string& modelPath, const zorva::runner::Model& model,
                                 const zorva::runner::RunReport& report,
                                 const std::vector<zorva::lint::Finding>& findings) {
    zorva::runner::HtmlPage page;
    page.title = modelPath == "-" ? "standard input" : std::filesystem::path(modelPath).filename().string();
    for (const auto& b : model.blocks) {
        zorva::runner::BlockNotes notes;
        if (const zorva::catalog::BlockInfo* info = zorva::catalog::find(b.sfunction)) {
            for (const auto& p : info->table.params) notes.paramNames.emplace_back(p.name.view());
            notes.labels = labelsOf(b);
        }
        page.blocks.push_back(std::move(notes));
    }
    for (const auto& w : findings) page.warnings.push_back({w.rule, w.message, w.blocks});
    for (const auto& b : report.blocks)
        for (const auto& w : b.warnings) page.warnings.push_back({"wiring", w, {b.name}});
    for (const auto& r : zorva::lint::resources(model)) {
        zorva::runner::PageResource res{r.instance, {}, r.conflict, {}};
        for (const auto& u : r.users) res.users.push_back({u.block, u.role});
        for (const auto& w : r.why) res.why += (res.why.empty() ? "" : "; ") + w;
        page.resources.push_back(std::move(res));
    }
    return page;
}

}  // namespace

int run(const RunRequest& req) {
    const std::string& modelPath = req.model;
    const std::string& rtwPath = req.rtw;
    zorva::runner::Model model;
    std::string text;
    if (!loadModel(modelPath, req.limits, model, req.isolate ? &text : nullptr)) return kRefused;
    // The saved file is read first, so a golden file that cannot be read refuses the run at once.
    std::vector<zorva::host::ReadBlock> golden;
    if (!req.expect.empty() && !readCodegen(req.expect, golden)) return kRefused;
    if (!req.expect.empty() && !model.runCodegen) {
        std::cerr << "zorva-host: --expect " << req.expect
                  << ": the model's phases leave out codegen, so there is no code-generation output to compare\n";
        return kRefused;
    }
    const bool rtwToStdout = rtwPath == "-";
    if (!rtwPath.empty() && !rtwToStdout) {
        // The code-generation file must not take the place of what the run reads or prints.
        if (const char* clash = clashOf(rtwPath, modelPath)) {
            std::cerr << "zorva-host: --rtw " << rtwPath << " names " << clash << "; choose another file\n";
            return kRefused;
        }
        if (!model.runCodegen) {
            std::cerr << "zorva-host: --rtw " << rtwPath
                      << ": the model's phases leave out codegen, so there is no code-generation file to write\n";
            return kRefused;
        }
    }
    if (!req.html.empty()) {
        const char* clash = clashOf(req.html, modelPath);
        if (!clash && !rtwPath.empty() && zorva::runner::sameFile(req.html, rtwPath))
            clash = "the code-generation file";
        if (!clash && req.html == rtwPath) clash = "the code-generation file";
        if (clash) {
            std::cerr << "zorva-host: --html " << req.html << " names " << clash << "; choose another file\n";
            return kRefused;
        }
    }
    if (req.isolate) return runIsolated(req, text, model);
    zorva::runner::ModuleLibrary modules(req.moduleDir.empty() ? zorva::runner::defaultModuleDir() : req.moduleDir);
    zorva::runner::RunReport report;
    // The isolated run's child says where it is before each entry into a block, on standard
    // output and at once, so that its parent knows it if the child dies.
    zorva::runner::Progress progress;
    if (req.isolatedChild)
        progress = [](const char* phase, int step, std::size_t block) {
            std::cout << "P " << phase << " " << step << " "
                      << (block == zorva::runner::kNoBlock ? -1 : static_cast<long long>(block)) << std::endl;
        };
    try {
        report = zorva::runner::runModel(model, modules, progress);
    } catch (const zorva::runner::LoadError& e) {
        std::cerr << "zorva-host: " << (modelPath == "-" ? "standard input" : modelPath) << ": " << e.what() << "\n";
        return kRefused;
    }
    if (req.isolatedChild) std::cout << "R" << std::endl;  // what follows is the run's own output
    // With "--rtw -" standard output carries the code-generation file and the report goes to
    // standard error.
    std::ostream& out = rtwToStdout ? std::cerr : std::cout;
    if (rtwToStdout) {
        if (std::string why = incompleteCodegen(report); !why.empty()) {
            std::cerr << "zorva-host: no code-generation file written: " << why << "\n";
        } else {
            zorva::runner::writeCodegenFile(std::cout, report);
        }
    } else if (!rtwPath.empty()) {
        if (std::string why = incompleteCodegen(report); !why.empty()) {
            // A partial file would read as the whole model's: keep the previous one.
            std::cerr << "zorva-host: " << rtwPath << " left as it was: " << why << "\n";
        } else {
            try {
                zorva::runner::OutputFile out(rtwPath);
                zorva::runner::writeCodegenFile(out.stream(), report);
                out.commit();
            } catch (const zorva::runner::OutputError& e) {
                std::cerr << "zorva-host: " << e.what() << "; the previous file is left as it was\n";
                return kRefused;
            }
        }
    }
    for (std::size_t i = 0; i < report.blocks.size() && i < model.blocks.size(); ++i)
        report.blocks[i].labels = labelsOf(model.blocks[i]);
    const auto findings = zorva::lint::lintModel(model);
    if (!req.html.empty()) {
        // The page shows a failing run too: that is when it is most looked at.
        try {
            zorva::runner::OutputFile out(req.html);
            zorva::runner::writeHtml(out.stream(), model, report, htmlPage(modelPath, model, report, findings));
            out.commit();
        } catch (const zorva::runner::OutputError& e) {
            std::cerr << "zorva-host: " << e.what() << "; the previous file is left as it was\n";
            return kRefused;
        }
    }
    std::size_t warnings = findings.size();
    int errors = 0;
    for (const auto& b : report.blocks) {
        warnings += b.warnings.size();
        errors += b.ok() ? 0 : 1;
    }
    // Warnings change the status only when asked to (--strict).
    int status = !report.ok() ? 1 : (req.strict && warnings > 0) ? 1 : 0;
    if (req.json) {
        nlohmann::ordered_json tail;
        tail["lint"] = zorva::lint::toJson(findings);
        tail["summary"] = {{"blocks", report.blocks.size()}, {"errors", errors},     {"warnings", warnings},
                           {"exit_status", status},          {"strict", req.strict}, {"version", kVersion}};
        zorva::runner::writeJson(out, report, tail);
    } else {
        zorva::runner::writeText(out, report);
        if (!findings.empty()) {
            out << "\nlint: " << findings.size() << (findings.size() == 1 ? " warning\n" : " warnings\n");
            printFindings(out, findings);
        }
        if (req.strict && warnings > 0 && report.ok())
            out << "--strict: " << warnings << (warnings == 1 ? " warning" : " warnings") << ", exit status 1\n";
    }
    if (!req.expect.empty()) {
        // This run's output read back by the same reader, so both sides compare as the file holds them.
        zorva::runner::CodegenDiff diff = zorva::runner::diffCodegen(
            golden, zorva::host::readCodegenFile(zorva::runner::codegenFile(report)));
        std::cout << std::flush;
        if (diff.equal()) {
            std::cerr << "zorva-host: the code-generation output matches " << req.expect << "\n";
        } else {
            std::cerr << "zorva-host: the code-generation output differs from " << req.expect << ":\n";
            zorva::runner::writeDiffText(std::cerr, diff, req.expect, "this run");
            status = 1;
        }
    }
    return status;
}

}  // namespace zorva::cli
