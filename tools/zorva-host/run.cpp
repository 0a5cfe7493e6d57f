// zorva-host run: reads a model, runs it (in this process or isolated), writes the files asked for
// and prints the report.
#include "commands.hpp"
#include "run.hpp"

#include <zfmt/junit.hpp>
#include <zfmt/sarif.hpp>
#include <zplat/platform.hpp>
#include <zreport/view.hpp>
#include <zreport/writers.hpp>
#include <zrun/codegen_file.hpp>
#include <zrun/diff.hpp>
#include <zrun/modules.hpp>
#include <zrun/output.hpp>
#include <zrun/run.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// A file named on the command line, as messages show it (its control characters escaped).
std::string named(const std::string& path) { return zorva::runner::printable(path); }

// The path a file has, links followed as far as they lead, whether or not the file is there yet.
std::string resolved(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(zorva::platform::pathFromUtf8(path), ec);
    if (ec) return path;
    const std::filesystem::path real = std::filesystem::weakly_canonical(abs, ec);
    return zorva::platform::utf8FromPath((ec ? abs : real).lexically_normal());
}

// A file of the run: one it reads (the model, the saved file of --expect), one it writes, or the
// file a standard stream goes to (no path, its descriptor).
struct Place {
    const char* option;  // nullptr for what is not an output
    std::string path;
    int fd;
    const char* called;
};

// Whether the file at path is the place p: the same file (device and inode) when both are there,
// else the same resolved path (a file not written yet).
bool isPlace(const std::string& path, const Place& p) {
    if (p.path.empty()) return zorva::runner::sameFileAs(path, p.fd);
    return zorva::runner::sameFile(path, p.path) || resolved(path) == resolved(p.path);
}

// The run's files and streams, with no output in the place of another: every pair among what the
// run reads, what it writes and where standard output and standard error go is refused before
// anything runs (and before a SARIF log of a refused model is written). At most one output goes to
// standard output.
void checkFiles(const RunOptions& req) {
    if (req.html == "-" && req.rtw == "-")
        refuse("--html - and --rtw - both ask for standard output; send one of them to a file");
    struct Output {
        const char* option;
        const char* called;
        const std::string& path;
    };
    // In this order each output is checked against those before it.
    const std::vector<Output> outputs = {{"--rtw", "the code-generation file", req.rtw},
                                         {"--html", "the HTML page", req.html},
                                         {"--junit", "the JUnit report", req.junit},
                                         {"--sarif", "the SARIF log", req.sarif}};
    const Output* toStdout = nullptr;
    for (const auto& o : outputs) {
        if (o.path != "-") continue;
        if (toStdout)
            refuse(std::string(toStdout->option) + " - and " + o.option +
                   " - would both write to standard output; give one of them a file");
        toStdout = &o;
    }
    if (!req.junit.empty() && req.expect.empty())
        refuse("--junit " + named(req.junit) +
               ": the JUnit report is the comparison of --expect; give --expect GOLDEN too");

    std::vector<Place> read;
    read.push_back(req.model == "-" ? Place{nullptr, "", 0, "the model file"}
                                    : Place{nullptr, req.model, -1, "the model file"});
    if (!req.expect.empty()) read.push_back({"--expect", req.expect, -1, "the saved code-generation file"});
    const std::vector<Place> streams = {{nullptr, "", 1, "the file standard output goes to"},
                                        {nullptr, "", 2, "the file standard error goes to"}};
    // What the run reads must not be where it prints either (a report appended to the model).
    for (const auto& r : read) {
        if (r.path.empty()) continue;
        for (const auto& s : streams)
            if (isPlace(r.path, s))
                refuse((r.option ? std::string(r.option) + " " : std::string()) + named(r.path) + " is " + s.called +
                       "; send that stream elsewhere");
    }
    std::vector<Place> before = read;
    for (const auto& o : outputs) {
        if (o.path.empty() || o.path == "-") continue;
        std::error_code ec;
        const std::filesystem::path outPath = zorva::platform::pathFromUtf8(o.path);
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(outPath, ec)) &&
            !std::filesystem::exists(std::filesystem::status(outPath, ec)))
            refuse(std::string(o.option) + " " + named(o.path) +
                   " is a symbolic link to a file that is not there; name the file itself");
        for (const std::vector<Place>* group : {static_cast<const std::vector<Place>*>(&before), &streams})
            for (const auto& p : *group)
                if (isPlace(o.path, p))
                    refuse(std::string(o.option) + " " + named(o.path) + " names " + p.called +
                           "; choose another file");
        before.push_back({o.option, o.path, -1, o.called});
    }
}

// Step 1: the outputs asked for, checked before anything runs; the saved file of --expect read
// and checked first, so a golden file that cannot be read refuses the run at once. Its text is not
// kept through the run (the comparison reads the file again, a piece at a time).
void checkOutputs(const RunOptions& req, const zorva::runner::Model& model) {
    if (!req.expect.empty()) checkCodegen(req.expect, readCodegenText(req.expect, req.maxCodegenBytes));
    if (!req.expect.empty() && !model.runCodegen)
        refuse("--expect " + named(req.expect) +
               ": the model's phases leave out codegen, so there is no code-generation output to compare");
    // The same refusal whether the file would go to a file or to standard output.
    if (!req.rtw.empty() && !model.runCodegen)
        refuse("--rtw " + named(req.rtw) +
               ": the model's phases leave out codegen, so there is no code-generation file to write");
    checkFiles(req);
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
                std::cerr << "zorva-host: " << named(rtwPath) << " left as it was: " << why << "\n";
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

// Takes what is written and tells whether it is, byte for byte, what the file it was made with
// holds, reading the file as the writing goes.
class SameBytes : public std::streambuf {
public:
    explicit SameBytes(std::istream& expected) : expected_(expected) {}
    // The whole file read and every byte the same.
    bool same() {
        return same_ && expected_.peek() == std::istream::traits_type::eof() && !expected_.bad();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize done = 0; same_ && done < n;) {
            const std::streamsize part = std::min<std::streamsize>(n - done, sizeof buffer_);
            expected_.read(buffer_, part);
            same_ = expected_.gcount() == part && std::memcmp(buffer_, s + done, static_cast<std::size_t>(part)) == 0;
            done += part;
        }
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

private:
    std::istream& expected_;
    char buffer_[64 * 1024];
    bool same_ = true;
};

// --expect: this run's output compared with the saved file as both hold the records. The output
// is laid out against the file's bytes first, read as it goes: the same bytes are the same records,
// and nothing is kept. Otherwise the file is read whole (and checked again, as it was before the
// run) and the two texts are compared as diff compares them.
zorva::runner::CodegenDiff compare(const RunOptions& req, const zorva::runner::RunReport& report) {
    {
        std::ifstream saved(zorva::platform::pathFromUtf8(req.expect), std::ios::binary);
        if (saved) {
            auto sameBytes = std::make_unique<SameBytes>(saved);
            std::ostream laidOut(sameBytes.get());
            zorva::runner::writeCodegenFile(laidOut, report);
            if (sameBytes->same()) return {};
        }
    }
    const std::string golden = readCodegenText(req.expect, req.maxCodegenBytes);
    checkCodegen(req.expect, golden);
    const std::string output = zorva::runner::codegenFile(report);
    std::optional<zorva::runner::CodegenDiff> diff = zorva::runner::diffInOrder(golden, output);
    if (!diff) diff = zorva::runner::diffTexts(golden, output);
    return std::move(*diff);
}

// The comparison on standard error, after the report.
void tellComparison(const RunOptions& req, const zorva::runner::CodegenDiff& diff) {
    std::cout << std::flush;
    if (diff.equal()) {
        std::cerr << "zorva-host: the code-generation output matches " << named(req.expect) << "\n";
        return;
    }
    std::cerr << "zorva-host: the code-generation output differs from " << named(req.expect) << ":\n";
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
            checkFiles(req);
            writeSarif(req.sarif,
                       zorva::formats::lintLog(req.model, read.text, nullptr, read.error ? &*read.error : nullptr,
                                               read.unreadable, kVersion));
            throw *read.refusal;
        }
        text = std::move(read.text);
        model = std::move(*read.model);
    }
    checkOutputs(req, model);
    if (req.isolate) return runIsolated(req, text, model);
    zorva::runner::RunReport report = execute(req, model);
    std::optional<zorva::runner::CodegenDiff> diff;
    if (!req.expect.empty()) diff = compare(req, report);
    if (diff && !req.junit.empty())
        writeReport(req.junit, [&](std::ostream& out) {
            const auto produced = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
            zorva::formats::writeJunit(out, "zorva-host run --expect",
                                       {zorva::formats::expectSuite(req.model, req.expect, produced, *diff)});
        });
    // Everything the reports show, taken once; the exit status with them.
    zorva::report::ReportView view = zorva::report::buildView(
        model, report,
        {req.model == "-" ? "standard input"
                          : zorva::platform::utf8FromPath(zorva::platform::pathFromUtf8(req.model).filename()),
         kVersion, req.strict, !req.html.empty()},
        diff ? &*diff : nullptr, req.expect);
    writeFiles(req, text, model, report, view);
    const int status = print(req, view);
    if (diff) tellComparison(req, *diff);
    leaveToProcessEnd(std::move(view), std::move(report), std::move(model), std::move(diff));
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
    run->add_option("--rtw", o->rtw, "write the code-generation file here (- for standard output)")->check(fileName());
    run->add_option("--expect", o->expect,
                    "compare the code-generation output with this saved file; exit 1 when they differ")
        ->check(fileName());
    run->add_option(
           "--sarif", o->sarif,
           "write lint's findings, the wiring warnings and the blocks' errors as a SARIF 2.1.0 log here (- for "
           "standard output)")
        ->check(fileName());
    run->add_option("--junit", o->junit,
                    "with --expect: write the comparison as JUnit XML here, a test case per block (- for standard "
                    "output)")
        ->check(fileName());
    run->add_option("--html", o->html, "write the report as one self-contained HTML page here (- for standard output)")
        ->check(fileName());
    run->add_option("--modules", o->moduleDir, "module folder (default: the build's)");
    run->add_flag("--strict", o->strict, "exit 1 when the model has any warning");
    auto* isolate = run->add_flag(
        "--isolate", o->isolate,
        "run the model in a child process: a module that crashes, hangs or ends the process is reported with "
        "where the run was");
    addSeconds(run, "--timeout", o->timeoutSeconds, "with --isolate: seconds the run may take")->needs(isolate);
    addModelLimits(run, o->limits);
    addCodegenLimit(run, o->maxCodegenBytes);
    return {run, [o] { return zorva::cli::run(*o); }};
}

}  // namespace zorva::cli
