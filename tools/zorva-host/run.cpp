// zorva-host run: reads a model, runs it (in this process or isolated), writes the files asked for
// and prints the report.
#include "commands.hpp"
#include "run.hpp"

#include <zfmt/junit.hpp>
#include <zfmt/sarif.hpp>
#include <zreport/view.hpp>
#include <zreport/writers.hpp>
#include <zrun/codegen_file.hpp>
#include <zrun/diff.hpp>
#include <zrun/modules.hpp>
#include <zrun/output.hpp>
#include <zrun/report.hpp>
#include <zrun/run.hpp>
#include <ztexts/texts.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string_view>

namespace zorva::cli {

namespace {

// Why the code-generation file would not hold every block's record, or empty when it would.
std::string incompleteCodegen(const zorva::runner::RunReport& report) {
    std::vector<std::string> notRun, failed;
    for (const auto& b : report.blocks) {
        if (!b.codegen.ran)
            notRun.push_back(b.name);
        else if (b.codegen.error)
            failed.push_back(b.name);
    }
    // Every block, not the first alone: one run shows all that a fix must reach.
    auto names = [](const std::vector<std::string>& n) {
        std::vector<std::string> shown;
        for (const auto& name : n) shown.push_back(zorva::runner::printable(zorva::texts::quoted(name)));
        return zorva::texts::listed(shown);
    };
    std::vector<std::string> why;
    if (!failed.empty())
        why.push_back("code generation failed for " +
                      std::string(zorva::texts::noun(failed.size(), "block ", "blocks ")) + names(failed));
    if (!notRun.empty())
        why.push_back("code generation did not run for " +
                      std::string(zorva::texts::noun(notRun.size(), "block ", "blocks ")) + names(notRun));
    return zorva::texts::joined(why, "; ");
}

// What an output file would take the place of (the model file, the file standard output goes to),
// or nullptr when nothing.
const char* clashOf(const std::string& output, const std::string& modelPath) {
    if (zorva::runner::sameFile(output, modelPath) || (modelPath == "-" && zorva::runner::sameFileAs(output, 0)))
        return "the model file";
    if (zorva::runner::sameFileAs(output, 1)) return "the file standard output goes to";
    return nullptr;
}

// The SARIF log and the JUnit report: no clash with the model, the other outputs or each other;
// "-" for standard output, which then no other output takes.
void checkReportFiles(const RunOptions& req) {
    struct Output {
        const char* option;
        const char* what;
        const std::string& path;
    };
    const std::vector<Output> outputs = {{"--rtw", "the code-generation file", req.rtw},
                                         {"--html", "the HTML page", req.html},
                                         {"--expect", "the saved code-generation file", req.expect},
                                         {"--sarif", "the SARIF log", req.sarif},
                                         {"--junit", "the JUnit report", req.junit}};
    const Output* toStdout = nullptr;
    for (const auto& o : outputs) {
        if (o.path != "-" || std::string(o.option) == "--expect") continue;
        if (toStdout)
            refuse(std::string(toStdout->option) + " - and " + o.option +
                   " - would both write to standard output; give one of them a file");
        toStdout = &o;
    }
    for (std::size_t i = 3; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        if (o.path.empty() || o.path == "-") continue;
        const char* clash = clashOf(o.path, req.model);
        for (std::size_t k = 0; !clash && k < outputs.size(); ++k) {
            if (k == i || outputs[k].path.empty() || outputs[k].path == "-") continue;
            if (o.path == outputs[k].path || zorva::runner::sameFile(o.path, outputs[k].path)) clash = outputs[k].what;
        }
        if (clash) refuse(std::string(o.option) + " " + o.path + " names " + clash + "; choose another file");
    }
}

// Step 1: the outputs asked for, checked before anything runs; the saved file of --expect read
// first, so a golden file that cannot be read refuses the run at once.
std::string checkOutputs(const RunOptions& req, const zorva::runner::Model& model) {
    const std::string& modelPath = req.model;
    const std::string& rtwPath = req.rtw;
    std::string golden;
    if (!req.expect.empty()) {
        golden = readCodegenText(req.expect, req.maxCodegenBytes);
        checkCodegen(req.expect, golden);
    }
    if (!req.expect.empty() && !model.runCodegen)
        refuse("--expect " + req.expect +
               ": the model's phases leave out codegen, so there is no code-generation output to compare");
    if (!rtwPath.empty() && rtwPath != "-") {
        // The code-generation file must not take the place of what the run reads or prints.
        if (const char* clash = clashOf(rtwPath, modelPath))
            refuse("--rtw " + rtwPath + " names " + clash + "; choose another file");
        if (!model.runCodegen)
            refuse("--rtw " + rtwPath +
                   ": the model's phases leave out codegen, so there is no code-generation file to write");
    }
    if (req.html == "-" && rtwPath == "-")
        refuse("--html - and --rtw - both ask for standard output; send one of them to a file");
    if (!req.html.empty() && req.html != "-") {
        const char* clash = clashOf(req.html, modelPath);
        if (!clash && !rtwPath.empty() && zorva::runner::sameFile(req.html, rtwPath))
            clash = "the code-generation file";
        if (!clash && req.html == rtwPath) clash = "the code-generation file";
        if (clash) refuse("--html " + req.html + " names " + clash + "; choose another file");
    }
    if (!req.junit.empty() && req.expect.empty())
        refuse("--junit " + req.junit + ": the JUnit report is the comparison of --expect; give --expect GOLDEN too");
    checkReportFiles(req);
    return golden;
}

// Step 2, in this process: the model run on the modules (telling options.progress where it is).
zorva::runner::RunReport execute(const RunOptions& req, const zorva::runner::Model& model) {
    zorva::runner::ModuleLibrary modules(req.moduleDir.empty() ? zorva::runner::defaultModuleDir() : req.moduleDir);
    zorva::runner::RunReport report;
    try {
        report = zorva::runner::runModel(model, modules, req.progress);
    } catch (const zorva::runner::LoadError& e) {
        refuse(shownPath(req.model) + ": " + e.what());
    }
    return report;
}

// A file replaced whole, or refused with the previous one left as it was (when there was one).
template <class Write>
void writeWhole(const std::string& path, Write&& write) {
    const bool previous = hadFile(path);
    try {
        zorva::runner::OutputFile out(path);
        write(out.stream());
        out.commit();
    } catch (const zorva::runner::OutputError& e) {
        refuse(std::string(e.what()) + (previous ? "; the previous file is left as it was" : "; no file is written"));
    }
}

// A report file (SARIF, JUnit): replaced whole, or written to standard output for "-".
template <class Write>
void writeReport(const std::string& path, Write&& write) {
    if (path == "-")
        write(std::cout);
    else
        writeWhole(path, write);
}

void writeSarif(const std::string& path, const zorva::formats::SarifLog& log) {
    writeReport(path, [&](std::ostream& out) {
        out << zorva::formats::toSarif(log).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    });
}

// Step 3: the code-generation file (to its file or standard output) and the HTML page. A partial
// code-generation file would read as the whole model's: none is written then. The page shows a
// failing run too: that is when it is most looked at.
void writeFiles(const RunOptions& req, const std::string& text, const zorva::runner::Model& model,
                const zorva::runner::RunReport& report, const zorva::report::ReportView& view) {
    const std::string& rtwPath = req.rtw;
    if (rtwPath == "-") {
        if (std::string why = incompleteCodegen(report); !why.empty()) {
            std::cerr << "zorva-host: no code-generation file written: " << why << "\n";
        } else {
            zorva::runner::writeCodegenFile(std::cout, report);
        }
    } else if (!rtwPath.empty()) {
        if (std::string why = incompleteCodegen(report); !why.empty()) {
            if (hadFile(rtwPath))
                std::cerr << "zorva-host: " << rtwPath << " left as it was: " << why << "\n";
            else
                std::cerr << "zorva-host: no code-generation file written: " << why << "\n";
        } else {
            writeWhole(rtwPath, [&](std::ostream& out) { zorva::runner::writeCodegenFile(out, report); });
        }
    }
    if (req.html == "-")
        zorva::report::writeHtml(std::cout, view);
    else if (!req.html.empty())
        writeWhole(req.html, [&](std::ostream& out) { zorva::report::writeHtml(out, view); });
    // The SARIF log shows a failing run too.
    if (!req.sarif.empty())
        writeSarif(req.sarif, zorva::formats::runLog(req.model, text, model, report, view.summary.findings, kVersion));
}

// Step 4: the report, on standard output (standard error when standard output carries the
// code-generation file or the page); the exit status is the view's.
int print(const RunOptions& req, const zorva::report::ReportView& view) {
    const bool stdoutTaken = req.rtw == "-" || req.html == "-" || req.sarif == "-" || req.junit == "-";
    std::ostream& out = stdoutTaken ? std::cerr : std::cout;
    if (req.json)
        zorva::report::writeJson(out, view);
    else
        zorva::report::writeText(out, view);
    return view.summary.exitStatus;
}

// Takes what is written and tells whether it is, byte for byte, the text it was made with.
class SameBytes : public std::streambuf {
public:
    explicit SameBytes(std::string_view expected) : expected_(expected) {}
    bool same() const { return same_ && at_ == expected_.size(); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        const auto size = static_cast<std::size_t>(n);
        if (same_) same_ = expected_.substr(at_, size) == std::string_view(s, size);
        at_ += size;
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

private:
    std::string_view expected_;
    std::size_t at_ = 0;
    bool same_ = true;
};

// --expect: this run's output compared with the saved file as both hold the records. The output is laid out against the saved text first: the same bytes are the same records
// (the saved file was read whole before the run), and nothing is kept. Otherwise the two texts
// are compared as diff compares them.
zorva::runner::CodegenDiff compare(const RunOptions& req, const std::string& golden,
                                   const zorva::runner::RunReport& report) {
    SameBytes sameBytes(golden);
    std::ostream laidOut(&sameBytes);
    zorva::runner::writeCodegenFile(laidOut, report);
    std::optional<zorva::runner::CodegenDiff> diff;
    if (sameBytes.same()) {
        diff.emplace();
    } else {
        const std::string output = zorva::runner::codegenFile(report);
        diff = zorva::runner::diffInOrder(golden, output);
        if (!diff)
            diff = zorva::runner::diffCodegen(parseCodegen(req.expect, golden), zorva::host::readCodegenFile(output));
    }
    return std::move(*diff);
}

// The comparison on standard error, after the report.
void tellComparison(const RunOptions& req, const zorva::runner::CodegenDiff& diff) {
    std::cout << std::flush;
    if (diff.equal()) {
        std::cerr << "zorva-host: the code-generation output matches " << req.expect << "\n";
        return;
    }
    std::cerr << "zorva-host: the code-generation output differs from " << req.expect << ":\n";
    zorva::runner::writeDiffText(std::cerr, diff, req.expect, "this run");
}

}  // namespace

int run(const RunOptions& req) {
    std::string text;
    const std::string moduleDir = req.moduleDir.empty() ? zorva::runner::defaultModuleDir() : req.moduleDir;
    zorva::runner::Model model;
    if (req.sarif.empty()) {
        model = req.modelText ? parseModelText(req.model, *req.modelText, req.limits, &moduleDir)
                              : loadModel(req.model, req.limits, req.isolate ? &text : nullptr, &moduleDir);
    } else {
        // A model that cannot be read still gets its SARIF log: the reader's errors.
        ModelRead read = readModel(req.model, req.limits, &moduleDir, req.modelText);
        if (read.refusal) {
            checkReportFiles(req);
            writeSarif(req.sarif,
                       zorva::formats::lintLog(req.model, read.text, nullptr, read.error ? &*read.error : nullptr,
                                               read.unreadable, kVersion));
            throw *read.refusal;
        }
        text = std::move(read.text);
        model = std::move(*read.model);
    }
    const auto golden = checkOutputs(req, model);
    if (req.isolate) return runIsolated(req, text, model);
    const zorva::runner::RunReport report = execute(req, model);
    std::optional<zorva::runner::CodegenDiff> diff;
    if (!req.expect.empty()) diff = compare(req, golden, report);
    if (diff && !req.junit.empty())
        writeReport(req.junit, [&](std::ostream& out) {
            const auto produced = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
            zorva::formats::writeJunit(out, "zorva-host run --expect",
                                       {zorva::formats::expectSuite(req.model, req.expect, produced, *diff)});
        });
    // Everything the reports show, taken once; the exit status with them.
    const zorva::report::ReportView view = zorva::report::buildView(
        model, report,
        {req.model == "-" ? "standard input" : std::filesystem::path(req.model).filename().string(), kVersion,
         req.strict, !req.html.empty()},
        diff ? &*diff : nullptr, req.expect);
    writeFiles(req, text, model, report, view);
    const int status = print(req, view);
    if (diff) tellComparison(req, *diff);
    return status;
}

Command addRun(CLI::App& app) {
    auto o = std::make_shared<RunOptions>();
    auto* run = app.add_subcommand("run", "run a model: update, simulation, code generation");
    run->add_option("MODEL", o->model, "model file (JSON; - for standard input)")->required();
    run->footer(
        "Exit status: 0 when every block ran cleanly (and, with --expect, the files are the same); 1 when a block "
        "reported an error, misused the host, left a host buffer unreleased or a module failed under --isolate, "
        "when --expect finds differences, or with --strict when the model has a warning; 2 when the command line "
        "or the model is refused or an output cannot be written.");
    run->add_flag("--json", o->json, "print the report as JSON");
    run->add_option("--rtw", o->rtw, "write the code-generation file here (- for standard output)");
    run->add_option("--expect", o->expect,
                    "compare the code-generation output with this saved file; exit 1 when they differ");
    run->add_option(
        "--sarif", o->sarif,
        "write lint's findings, the wiring warnings and the blocks' errors as a SARIF 2.1.0 log here (- for "
        "standard output)");
    run->add_option("--junit", o->junit,
                    "with --expect: write the comparison as JUnit XML here, a test case per block (- for standard "
                    "output)");
    run->add_option("--html", o->html, "write the report as one self-contained HTML page here (- for standard output)");
    run->add_option("--modules", o->moduleDir, "module folder (default: the build's)");
    run->add_flag("--strict", o->strict, "exit 1 when the model has any warning");
    auto* isolate = run->add_flag(
        "--isolate", o->isolate,
        "run the model in a child process: a module that crashes, hangs or ends the process is reported with "
        "where the run was");
    run->add_option("--timeout", o->timeoutSeconds, "with --isolate: seconds the run may take")
        ->capture_default_str()
        ->needs(isolate);
    addModelLimits(run, o->limits);
    addCodegenLimit(run, o->maxCodegenBytes);
    return {run, [o] { return zorva::cli::run(*o); }};
}

}  // namespace zorva::cli
