// run --isolate: the model run in a child process of this program, so that a module which
// crashes, hangs or ends the process cannot take the report with it.
#include "commands.hpp"
#include "run.hpp"

#include <zplat/platform.hpp>
#include <zrun/report.hpp>
#include <ztexts/texts.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

namespace zorva::cli {

namespace {

// The last place the child said it was, and how far it got in each phase.
struct Reached {
    std::string phase;  // "" when it never reached a block
    int step = -1;
    long long block = -1;
    std::map<std::string, long long> blocks;  // per phase: blocks reached (the highest index + 1)
    int steps = 0;                            // simulation steps begun
};

Reached readProgress(const std::string& lines) {
    Reached r;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string tag, phase;
        int step = -1;
        long long block = -1;
        if (!(words >> tag >> phase >> step >> block) || tag != "P") continue;
        r.phase = phase;
        r.step = step;
        if (block >= 0) {
            r.block = block;
            auto& most = r.blocks[phase];
            most = std::max(most, block + 1);
        }
        if (phase == "simulation") r.steps = step + 1;
    }
    return r;
}

std::string format(double seconds) { return zorva::texts::number(seconds); }

}  // namespace

int runIsolated(const RunOptions& req, const std::string& text, const zorva::runner::Model& model) {
    if (!(req.timeoutSeconds > 0) || !(req.timeoutSeconds <= kMaxIsolateSeconds)) {
        refuse("--timeout must be more than 0 and at most " + format(kMaxIsolateSeconds) + " seconds, not " +
               format(req.timeoutSeconds));
    }
    std::string self = zorva::platform::executablePath();
    if (self.empty()) refuse("--isolate: cannot find this program's own executable");
    // The child reads the model from its standard input and does all the run would do here.
    std::vector<std::string> command = {self,
                                        "run",
                                        "-",
                                        "--isolated-child",
                                        "--max-model-bytes",
                                        std::to_string(req.limits.bytes),
                                        "--max-depth",
                                        std::to_string(req.limits.depth),
                                        "--max-blocks",
                                        std::to_string(req.limits.blocks),
                                        "--max-block-steps",
                                        std::to_string(req.limits.blockSteps)};
    auto pass = [&](const char* flag, const std::string& value) {
        if (value.empty()) return;
        command.push_back(flag);
        command.push_back(value);
    };
    pass("--modules", req.moduleDir);
    pass("--rtw", req.rtw);
    pass("--expect", req.expect);
    pass("--html", req.html);
    if (req.json) command.push_back("--json");
    if (req.strict) command.push_back("--strict");

    zorva::platform::ChildEnd end = zorva::platform::runChild(command, text, req.timeoutSeconds);
    if (end.how == zorva::platform::ChildEnd::How::NotStarted)
        refuse("--isolate: cannot start the run's child: " + end.what);
    // The child's own output follows its line "R"; before it, where it was.
    std::size_t mark = end.output.rfind("\nR\n");
    bool whole = end.output.rfind("R\n", 0) == 0 || mark != std::string::npos;
    std::size_t split = end.output.rfind("R\n", 0) == 0 ? 0 : mark + 1;
    if (end.how == zorva::platform::ChildEnd::How::Exited && whole) {
        std::cout << end.output.substr(split + 2);
        return end.exitCode;
    }

    Reached r = readProgress(whole ? end.output.substr(0, split) : end.output);
    std::string how;
    switch (end.how) {
        case zorva::platform::ChildEnd::How::Crashed:
            how = "crashed (" + end.what + ")";
            break;
        case zorva::platform::ChildEnd::How::TimedOut:
            how = "did not end within " + format(req.timeoutSeconds) + " s";
            break;
        case zorva::platform::ChildEnd::How::Exited:
            how = whole ? "ended before its report was complete (exit status " + std::to_string(end.exitCode) + ")"
                        : "was ended by a module (exit status " + std::to_string(end.exitCode) + ")";
            break;
        case zorva::platform::ChildEnd::How::NotStarted:
            break;
    }
    std::string where = "before any block";
    const zorva::runner::ModelBlock* block = nullptr;
    if (!r.phase.empty()) {
        where = "in " + r.phase;
        if (r.phase == "simulation") where += " step " + std::to_string(r.step);
        if (r.block >= 0 && static_cast<std::size_t>(r.block) < model.blocks.size() && r.phase != "simulation") {
            block = &model.blocks[static_cast<std::size_t>(r.block)];
            where += " at block " + std::to_string(r.block) + " \"" + zorva::runner::printable(block->name) + "\" (" +
                     block->sfunction + ")";
        }
    }
    std::cerr << "zorva-host: the isolated run " << how << " " << where << "\n";
    if (req.json) {
        nlohmann::ordered_json j;
        j["end"] = end.how == zorva::platform::ChildEnd::How::Crashed    ? "crashed"
                   : end.how == zorva::platform::ChildEnd::How::TimedOut ? "timed_out"
                                                                         : "exited";
        j["what"] = zorva::runner::validUtf8(how);
        j["phase"] = r.phase.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.phase);
        j["step"] = r.phase == "simulation" ? nlohmann::ordered_json(r.step) : nlohmann::ordered_json(nullptr);
        j["block"] = block ? nlohmann::ordered_json{{"index", r.block},
                                                    {"name", zorva::runner::validUtf8(block->name)},
                                                    {"sfunction", block->sfunction}}
                           : nlohmann::ordered_json(nullptr);
        nlohmann::ordered_json reached = nlohmann::ordered_json::object();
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
