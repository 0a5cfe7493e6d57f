// Running the catalogue over modules, and the reports of a validation run.
#include "check.hpp"

#include <zplat/platform.hpp>
#include <zrun/model.hpp>
#include <zrun/names.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace zorva::validate {

// Built once, on the first call, and kept for the life of the program, so the returned reference
// stays valid.
const std::vector<CheckInfo>& catalogue() {
    static const std::vector<CheckInfo> infos = [] {
        std::vector<CheckInfo> v;
        for (const auto& c : checks()) v.push_back(c.info);
        return v;
    }();
    return infos;
}

int Report::count(Status s) const {
    int n = 0;
    for (const auto& m : modules)
        for (const auto& r : m.results) n += r.status == s;
    return n;
}

// Takes one draw for the upper 32 bits and one for the lower, then the remainder, so the seed lies
// in 0 to 999999999.
std::uint64_t freshSeed() {
    std::random_device rd;
    std::uint64_t s = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    // Seeds stay short enough to type back.
    return s % 1000000000ull;
}

namespace {

// The selected checks and everything they need, in catalogue order.
std::vector<const Check*> selection(const std::vector<std::string>& ids) {
    std::set<std::string_view> wanted;
    std::map<std::string_view, const Check*> byId;
    for (const auto& c : checks()) byId[c.info.id] = &c;
    std::vector<std::string_view> todo;
    for (const auto& id : ids) {
        if (!byId.count(id))
            throw UsageError("no check \"" + zorva::runner::printable(id) +
                             "\" (zorva-host validate --list names them)");
        todo.push_back(byId[id]->info.id);
    }
    while (!todo.empty()) {
        auto id = todo.back();
        todo.pop_back();
        if (!wanted.insert(id).second) continue;
        for (auto need : byId[id]->info.needs) todo.push_back(need);
    }
    std::vector<const Check*> out;
    for (const auto& c : checks())
        if (ids.empty() || wanted.count(c.info.id)) out.push_back(&c);
    return out;
}

std::vector<std::string> moduleNames(const Options& o) {
    zorva::runner::ModuleLibrary lib(o.moduleDir);
    if (o.modules.empty()) {
        auto all = lib.available();
        if (all.empty()) throw UsageError(lib.whyNoModules());
        return all;
    }
    for (const auto& name : o.modules) {
        if (!zorva::runner::isValidSFunctionName(name))
            throw UsageError("\"" + zorva::runner::printable(name) +
                             "\" is not a valid S-function name (a letter, then letters, digits or "
                             "underscores, at most 63 characters)");
        // A file that is there but refused (its format, a link out of the folder) is the
        // module.loads check's failure; a missing one refuses the request, with the closest name.
        if (!std::filesystem::exists(
                std::filesystem::symlink_status(zorva::platform::pathFromUtf8(lib.pathOf(name))))) {
            try {
                lib.locate(name);
            } catch (const zorva::runner::LoadError& e) {
                std::string hint;
                for (const auto& c : zorva::runner::closestNames(name, lib.available(), 1)) hint = "; closest: " + c;
                throw UsageError(e.what() + hint);
            }
        }
    }
    return o.modules;
}

// One check of one module, as its child receives it.
Job jobOf(const Ctx& ctx, std::string_view check) {
    return {std::string(check),  ctx.module, ctx.options->moduleDir, ctx.options->seed,
            ctx.options->rounds, ctx.hints,  ctx.paramCount,         ctx.baseline};
}

// Runs check on ctx's module in this process: seeds the generator, loads the module.
Outcome runHere(Ctx& ctx, const Check& check) {
    // Mixing module and check id into the seed makes the starting state independent of which other
    // checks run and in what order, so one check replayed alone with the same seed starts as it
    // did in the full run.
    ctx.rng.state = ctx.options->seed ^ stableHash(ctx.module + "/" + std::string(check.info.id));
    // Each check gets a new library, which has to outlive ctx.mod, a pointer to what it loaded.
    ctx.lib = std::make_unique<zorva::runner::ModuleLibrary>(ctx.options->moduleDir);
    try {
        ctx.mod = &ctx.lib->load(ctx.module);
    } catch (const zorva::runner::LoadError& e) {
        return {Status::Fail, e.what(), {}};
    }
    return check.run(ctx);
}

}  // namespace

Report validate(const Options& options, const std::function<void(const std::string&, const CheckResult&)>& onResult) {
    if (options.rounds < 1) throw UsageError("--rounds must be at least 1");
    if (!(options.timeoutSeconds > 0) || !std::isfinite(options.timeoutSeconds) ||
        options.timeoutSeconds > kMaxTimeoutSeconds) {
        throw UsageError("--timeout must be more than 0 and at most 86400 seconds (one day), not " +
                         zorva::texts::number(options.timeoutSeconds));
    }
    auto names = moduleNames(options);
    auto selected = selection(options.checks);
    std::vector<std::string> child = options.childCommand;
    if (child.empty() && !options.inProcess) {
        child.push_back(zorva::platform::executablePath());
        if (child[0].empty())
            throw UsageError("cannot find this program's own executable to start the checks' children");
        child.insert(child.end(), childArguments().begin(), childArguments().end());
    }

    Report report;
    report.moduleDir = options.moduleDir;
    report.seed = options.seed;
    report.rounds = options.rounds;
    for (const auto& name : names) {
        ModuleResult mr;
        mr.name = name;
        Ctx ctx;
        ctx.options = &options;
        ctx.module = name;
        ctx.hints = options.hints ? options.hints(name) : moduleHints(name);
        std::map<std::string_view, Status> done;
        for (const Check* check : selected) {
            CheckResult r;
            r.id = std::string(check->info.id);
            std::string unmet;
            for (auto need : check->info.needs) {
                auto it = done.find(need);
                if (it == done.end() || (it->second != Status::Pass && it->second != Status::Warn)) {
                    unmet = "needs " + std::string(need) + ", which " +
                            (it == done.end()
                                 ? std::string("did not run")
                                 : std::string(it->second == Status::Skip ? "was skipped" : "did not pass"));
                    break;
                }
            }
            auto start = std::chrono::steady_clock::now();
            Outcome o;
            if (!unmet.empty()) {
                o = {Status::Skip, unmet, {}};
            } else if (options.inProcess) {
                try {
                    o = runHere(ctx, *check);
                } catch (const std::exception& e) {
                    o = {Status::Crash, std::string("an exception escaped: ") + e.what(), {}};
                }
                ctx.mod = nullptr;
                ctx.lib.reset();
            } else {
                o = runIsolated(child, encode(jobOf(ctx, check->info.id)), options.timeoutSeconds);
            }
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            r.status = o.status;
            r.message = o.message;
            if (o.data.is_object()) {
                if (o.data.contains("param_count")) ctx.paramCount = o.data["param_count"].get<int>();
                if (o.data.contains("baseline")) ctx.baseline = o.data["baseline"].get<std::vector<std::string>>();
            }
            done[check->info.id] = r.status;
            if (onResult) onResult(name, r);
            mr.results.push_back(std::move(r));
        }
        report.modules.push_back(std::move(mr));
    }
    return report;
}

const std::vector<std::string>& childArguments() {
    static const std::vector<std::string> args = {"validate", "--child"};
    return args;
}

// True only when exactly these arguments follow the program name, so argc must be 3. Testing the
// count first keeps argv[i + 1] within the arguments.
bool isChildInvocation(int argc, char** argv) {
    const auto& args = childArguments();
    if (argc != static_cast<int>(args.size()) + 1) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] != argv[i + 1]) return false;
    return true;
}

int runCheckChild() {
    return serveIsolated([]() -> Outcome {
        const Job job = decode(zorva::platform::readStandardInput()).get<Job>();
        const Check* check = nullptr;
        for (const auto& c : checks())
            if (c.info.id == job.check) check = &c;
        if (!check) return {Status::Crash, "no check \"" + job.check + "\"", {}};
        Options options;
        options.moduleDir = job.modules_dir;
        options.seed = job.seed;
        options.rounds = job.rounds;
        Ctx ctx;
        ctx.options = &options;
        ctx.module = job.module;
        ctx.hints = job.hints;
        ctx.paramCount = job.param_count;
        ctx.baseline = job.baseline;
        return runHere(ctx, *check);
    });
}

// With a status of up to 5 characters and an id of up to 22 the head takes 33, so messages line
// up. snprintf cuts a longer head at 63; the message is appended outside the buffer and may have
// any length.
std::string resultLine(const CheckResult& r) {
    char head[64];
    std::snprintf(head, sizeof head, "  %-5s  %-22s  ", statusName(r.status), r.id.c_str());
    return head + r.message + "\n";
}

std::string summaryLine(const Report& report) {
    std::size_t checksRun = 0;
    for (const auto& m : report.modules) checksRun += m.results.size();
    return zorva::texts::plural(report.modules.size(), "module", "modules") + ", " + std::to_string(checksRun) +
           " checks: " + std::to_string(report.count(Status::Pass)) + " pass, " +
           std::to_string(report.count(Status::Warn)) + " warn, " + std::to_string(report.count(Status::Fail)) +
           " fail, " + std::to_string(report.count(Status::Skip)) + " skip, " +
           std::to_string(report.count(Status::Crash)) + " crash; seed " + std::to_string(report.seed) +
           " (replay with --seed " + std::to_string(report.seed) + ")\n";
}

std::string toText(const Report& report) {
    std::string out;
    for (const auto& m : report.modules) {
        out += m.name + "\n";
        for (const auto& r : m.results) out += resultLine(r);
    }
    return out + summaryLine(report);
}

nlohmann::ordered_json toJson(const Report& report) {
    using json = nlohmann::ordered_json;
    json checksJ = json::array();
    for (const auto& c : catalogue()) {
        json needs = json::array();
        for (auto n : c.needs) needs.push_back(std::string(n));
        checksJ.push_back({{"id", std::string(c.id)}, {"description", std::string(c.description)}, {"needs", needs}});
    }
    json modules = json::array();
    for (const auto& m : report.modules) {
        json results = json::array();
        for (const auto& r : m.results)
            results.push_back({{"id", r.id}, {"status", r.status}, {"message", r.message}, {"seconds", r.seconds}});
        modules.push_back({{"name", m.name}, {"results", results}});
    }
    return {{"seed", report.seed},
            {"rounds", report.rounds},
            {"modules_dir", report.moduleDir},
            {"checks", checksJ},
            {"modules", modules},
            {"summary",
             {{"pass", report.count(Status::Pass)},
              {"warn", report.count(Status::Warn)},
              {"fail", report.count(Status::Fail)},
              {"skip", report.count(Status::Skip)},
              {"crash", report.count(Status::Crash)}}},
            {"ok", report.ok()}};
}

}  // namespace zorva::validate
