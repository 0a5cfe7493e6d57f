// run --isolate: the model run in a child process of this program (through the isolation unit),
// so that a module which crashes, hangs, floods its output or ends the process cannot take the
// report with it, nor pass for it. The child does the same run as without --isolate and sends
// back its output and exit status as its result.
#include "commands.hpp"
#include "run.hpp"

#include <ziso/isolate.hpp>
#include <zplat/platform.hpp>
#include <zrun/output.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

namespace zorva::cli {

namespace {

using Bytes = nlohmann::json::binary_t;

// Model text and printed output go as binary values, since either may hold bytes that are not
// valid UTF-8, which a JSON string should not carry.
Bytes bytesOf(const std::string& s) { return Bytes(std::vector<std::uint8_t>(s.begin(), s.end())); }
std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The run the child does: the request as given, with the model's text read here.
struct RunJob {
    // The job repeats the run's options in plain types that can be serialised. A new option has to
    // be added in four places to reach the child: this struct, the macro's list below,
    // runIsolated, which fills it, and runIsolatedChild, which copies it back.
    std::string model;  // the model file as given (its name in messages and in the page's title)
    Bytes text;         // the model file's text
    bool json = false;
    std::string rtw, expect, html, sarif, junit, modules;
    bool strict = false;
    std::size_t max_bytes = 0, max_blocks = 0, max_codegen_bytes = 0;
    int max_depth = 0;
    long long max_block_steps = 0;
};
// With defaults, a field absent from the job takes the value of a fresh RunJob instead of
// throwing; a field of the wrong type still throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RunJob, model, text, json, rtw, expect, html, sarif, junit, modules,
                                                strict, max_bytes, max_blocks, max_depth, max_block_steps,
                                                max_codegen_bytes)

// What the run printed and its exit status.
struct RunResult {
    // Not zero, so a result that arrives without this field cannot pass for a successful run.
    int exit_status = 2;
    Bytes out, err;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RunResult, exit_status, out, err)

// Where the child is, and how far it got in each phase: sent as its progress before each entry
// into a block.
struct Reached {
    std::string phase;  // "" when it never reached a block
    // -1 stands for no step or block, which is why both are signed.
    int step = -1;
    long long block = -1;
    std::map<std::string, long long> blocks;  // per phase: blocks reached (the highest index + 1)
    int steps = 0;                            // simulation steps begun
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Reached, phase, step, block, blocks, steps)

std::string encode(const nlohmann::json& j) {
    // CBOR rather than JSON text, because it has a native form for the binary fields.
    std::vector<std::uint8_t> b = nlohmann::json::to_cbor(j);
    return std::string(b.begin(), b.end());
}

// The one place that spells the child's command line: the parent appends it to the executable's
// path and the child recognises itself by it, so the two cannot drift apart.
const std::vector<std::string>& childArguments() {
    static const std::vector<std::string> args = {"run", "--isolated-child"};
    return args;
}

std::string format(double seconds) { return zorva::texts::number(seconds); }

}  // namespace

bool isIsolatedRunChild(int argc, char** argv) {
    const auto& args = childArguments();
    // Exact match only: argc must be 3, the program name and the two arguments. With anything more
    // on the line this is not the child.
    if (argc != static_cast<int>(args.size()) + 1) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] != argv[i + 1]) return false;
    return true;
}

int runIsolatedChild() {
    // Comes before anything else, since the job, the progress and the result all go through the
    // isolation unit. Typed by hand, without a parent, the command ends here as refused.
    if (!zorva::isolate::accept()) {
        std::cerr << "zorva-host: run --isolated-child is the child of run --isolate, started by it\n";
        return kRefused;
    }
    // Set before run starts, so that output files the run creates are announced from the first
    // one.
    zorva::runner::announceTemporaryFiles(&zorva::isolate::announceTemp);
    RunJob job;
    try {
        job = nlohmann::json::from_cbor(zorva::isolate::readJob()).get<RunJob>();
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "zorva-host: run --isolated-child: the job cannot be read: " << e.what() << "\n";
        return kRefused;
    }
    RunOptions req;
    // Copies the job back into the options of an ordinary run. The time limit is not part of the
    // job: the parent keeps it, as a hanging child could not.
    req.model = job.model;
    req.modelText = textOf(job.text);
    req.json = job.json;
    req.rtw = job.rtw;
    req.expect = job.expect;
    req.html = job.html;
    req.sarif = job.sarif;
    req.junit = job.junit;
    req.moduleDir = job.modules;
    req.strict = job.strict;
    req.limits.bytes = job.max_bytes;
    req.limits.blocks = job.max_blocks;
    req.limits.depth = job.max_depth;
    req.limits.blockSteps = job.max_block_steps;
    req.maxCodegenBytes = job.max_codegen_bytes;
    Reached reached;
    // Sends the complete state each time, not a change, so the last message alone tells the parent
    // how far the run got when the process dies inside a block.
    req.progress = [&reached](const char* phase, int step, std::size_t block) {
        reached.phase = phase;
        reached.step = step;
        reached.block = block == zorva::runner::kNoBlock ? -1 : static_cast<long long>(block);
        if (reached.block >= 0) {
            // A missing phase starts at 0 and the count never goes down: entering block 4 makes it
            // 5, and a later call for block 2 leaves it at 5.
            auto& most = reached.blocks[phase];
            most = std::max(most, reached.block + 1);
        }
        // Steps count from 0, so entering step 0 means one step has begun.
        if (reached.phase == "simulation") reached.steps = step + 1;
        zorva::isolate::progress(encode(reached));
    };
    // What the run prints is its result; the process's own standard streams stay the modules'.
    std::ostringstream out, err;
    // Only the C++ stream buffers are swapped. The old ones are put back below, before out and err
    // go out of scope, or the streams would be left pointing at destroyed buffers.
    std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
    RunResult result;
    try {
        result.exit_status = run(req);
    } catch (const Refusal& r) {
        // Told while std::cerr is still redirected, so the refusal's lines travel in the result
        // and the parent prints them like any other output.
        tell(r);  // as main does
        result.exit_status = kRefused;
    }
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    result.out = bytesOf(out.str());
    result.err = bytesOf(err.str());
    return zorva::isolate::finish(encode(result));
}

// Returns the child's own exit status when it delivered a readable result; otherwise it reports
// how and where the child ended and returns 1. model is used only for that report, to name the
// block and count the blocks.
int runIsolated(const RunOptions& req, const std::string& text, const zorva::runner::Model& model) {
    // Written as negated comparisons so that a NaN is refused too: every comparison with NaN is
    // false, so a plain "<= 0" would let it through.
    if (!(req.timeoutSeconds > 0) || !(req.timeoutSeconds <= kMaxIsolateSeconds))
        refuse("--timeout must be more than 0 and at most " + format(kMaxIsolateSeconds) + " seconds, not " +
               format(req.timeoutSeconds));
    std::string self = zorva::platform::executablePath();
    if (self.empty()) refuse("--isolate: cannot find this program's own executable");
    std::vector<std::string> command = {self};
    command.insert(command.end(), childArguments().begin(), childArguments().end());
    RunJob job;
    job.model = req.model;
    // The text already read goes along with the name, as standard input could not be read a second
    // time and a file might have changed since.
    job.text = bytesOf(text);
    job.json = req.json;
    job.rtw = req.rtw;
    job.expect = req.expect;
    job.html = req.html;
    job.sarif = req.sarif;
    job.junit = req.junit;
    job.modules = req.moduleDir;
    job.strict = req.strict;
    job.max_bytes = req.limits.bytes;
    job.max_blocks = req.limits.blocks;
    job.max_codegen_bytes = req.maxCodegenBytes;
    job.max_depth = req.limits.depth;
    job.max_block_steps = req.limits.blockSteps;
    // Sends out what the parent has buffered before the child starts, so earlier output stays
    // ahead of whatever the run brings.
    std::cout.flush();
    zorva::isolate::End end = zorva::isolate::run(command, encode(job), req.timeoutSeconds);
    if (end.how == zorva::isolate::End::How::NotStarted) refuse("--isolate: cannot start the run's child: " + end.what);
    // What modules wrote on the standard streams themselves is shown, never taken as the report.
    if (!end.output.empty()) {
        std::cerr << end.output;
        // Ends an unfinished last line, so the program's own messages start on a fresh one.
        if (end.output.back() != '\n') std::cerr << "\n";
    }
    if (end.cut()) std::cerr << "zorva-host: the isolated run " << zorva::isolate::cutNote(end) << "\n";
    if (end.how == zorva::isolate::End::How::Finished) {
        RunResult result;
        try {
            result = nlohmann::json::from_cbor(end.result).get<RunResult>();
        } catch (const nlohmann::json::exception&) {
            // Changing how makes the second test below fail, so control falls through to the
            // report of an abnormal end instead of printing an empty result.
            end.how = zorva::isolate::End::How::Exited;  // a result that is none: reported below
        }
        if (end.how == zorva::isolate::End::How::Finished) {
            // The child's messages are flushed before its report is written, and its status is
            // passed on unchanged, so the caller sees what a run without isolation gives.
            std::cerr << textOf(result.err) << std::flush;
            std::cout << textOf(result.out);
            return result.exit_status;
        }
    }

    // Stays at its defaults when no progress came or it cannot be decoded; the empty phase then
    // reads as "before any block".
    Reached r;
    if (!end.progress.empty()) {
        try {
            r = nlohmann::json::from_cbor(end.progress).get<Reached>();
        } catch (const nlohmann::json::exception&) {
            r = Reached{};
        }
    }
    std::string how;
    switch (end.how) {
        case zorva::isolate::End::How::Crashed:
            how = "crashed (" + end.what + ")";
            break;
        case zorva::isolate::End::How::TimedOut:
            how = "did not end within " + format(req.timeoutSeconds) + " s";
            break;
        // Takes in a child that exited without a result and one whose result could not be decoded,
        // changed to Exited above.
        default:
            how = "was ended by a module (exit status " + std::to_string(end.exitCode) + ")";
            break;
    }
    std::string where = "before any block";
    const zorva::runner::ModelBlock* block = nullptr;
    if (!r.phase.empty()) {
        where = "in " + r.phase;
        if (r.phase == "simulation") where += " step " + std::to_string(r.step);
        // The index comes from a process in which a module may have gone wrong, so it is checked
        // against the parent's own model before use. In the simulation phase the step is given
        // instead of a block: "in simulation step 7", but "in codegen at block 3" with its name
        // and S-function.
        if (r.block >= 0 && static_cast<std::size_t>(r.block) < model.blocks.size() && r.phase != "simulation") {
            block = &model.blocks[static_cast<std::size_t>(r.block)];
            where += " at block " + std::to_string(r.block) + " \"" + zorva::runner::printable(block->name) + "\" (" +
                     block->sfunction + ")";
        }
    }
    std::cerr << "zorva-host: the isolated run " << how << " " << where << "\n";
    if (req.json) {
        nlohmann::ordered_json j;
        // The same three-way split as the switch above; both must change together if another
        // ending is told apart.
        j["end"] = end.how == zorva::isolate::End::How::Crashed    ? "crashed"
                   : end.how == zorva::isolate::End::How::TimedOut ? "timed_out"
                                                                   : "exited";
        // dump throws on invalid UTF-8 by default, so texts that may hold foreign bytes are made
        // valid first.
        j["what"] = zorva::runner::validUtf8(how);
        j["phase"] = r.phase.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.phase);
        j["step"] = r.phase == "simulation" ? nlohmann::ordered_json(r.step) : nlohmann::ordered_json(nullptr);
        j["block"] = block ? nlohmann::ordered_json{{"index", r.block},
                                                    {"name", zorva::runner::validUtf8(block->name)},
                                                    {"sfunction", block->sfunction}}
                           : nlohmann::ordered_json(nullptr);
        nlohmann::ordered_json reached = nlohmann::ordered_json::object();
        // Indexing the map adds a 0 for a phase never entered, so the three keys are present in
        // the output however early the child ended.
        for (const char* phase : {"update", "codegen", "terminate"}) reached[phase] = r.blocks[phase];
        reached["simulation_steps"] = r.steps;
        j["reached"] = reached;
        j["blocks"] = model.blocks.size();
        std::cout << nlohmann::ordered_json{{"isolated", j}}.dump(2) << "\n";
    } else {
        std::cout << "isolated run: " << how << " " << where << "\n";
        std::cout << "  reached: update " << r.blocks["update"] << " of " << model.blocks.size()
                  << " blocks, simulation " << r.steps << " steps, codegen " << r.blocks["codegen"] << " of "
                  << model.blocks.size() << " blocks\n";
    }
    return 1;
}

}  // namespace zorva::cli
