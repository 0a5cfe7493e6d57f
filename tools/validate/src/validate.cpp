// Running the catalogue over modules, and the reports of a validation run.
#include "checks.hpp"

#include <zrun/model.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>

namespace zval {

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
        if (!byId.count(id)) throw UsageError("no check \"" + id + "\" (zorva-host validate --list names them)");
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
    zrun::ModuleLibrary lib(o.moduleDir);
    if (o.modules.empty()) {
        auto all = lib.available();
        if (all.empty()) throw UsageError("no module in " + o.moduleDir);
        return all;
    }
    std::error_code ec;
    for (const auto& name : o.modules) {
        if (!zrun::isValidSFunctionName(name))
            throw UsageError("\"" + name +
                             "\" is not a valid S-function name (a letter, then letters, digits or "
                             "underscores, at most 63 characters)");
        if (!std::filesystem::is_regular_file(lib.pathOf(name), ec))
            throw UsageError("no module \"" + name + "\" in " + o.moduleDir);
    }
    return o.modules;
}

}  // namespace

Report validate(const Options& options,
                const std::function<void(const std::string&, const CheckResult&)>& onResult) {
    if (options.rounds < 1) throw UsageError("--rounds must be at least 1");
    if (!(options.timeoutSeconds > 0)) throw UsageError("--timeout must be more than 0 seconds");
    auto names = moduleNames(options);
    auto selected = selection(options.checks);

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
                if (it == done.end() || it->second != Status::Pass) {
                    unmet = "needs " + std::string(need) + ", which " +
                            (it == done.end() ? std::string("did not run")
                                              : std::string(it->second == Status::Skip ? "was skipped" : "did not pass"));
                    break;
                }
            }
            auto start = std::chrono::steady_clock::now();
            Outcome o;
            if (!unmet.empty()) {
                o = {Status::Skip, unmet, {}};
            } else {
                o = runIsolated(
                    [&]() -> Outcome {
                        ctx.rng.state = options.seed ^ stableHash(name + "/" + r.id);
                        ctx.lib = std::make_unique<zrun::ModuleLibrary>(options.moduleDir);
                        try {
                            ctx.mod = &ctx.lib->load(name);
                        } catch (const zrun::LoadError& e) {
                            return {Status::Fail, e.what(), {}};
                        }
                        return check->run(ctx);
                    },
                    options.timeoutSeconds);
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

std::string resultLine(const CheckResult& r) {
    char head[64];
    std::snprintf(head, sizeof head, "  %-5s  %-22s  ", statusName(r.status), r.id.c_str());
    return head + r.message + "\n";
}

std::string summaryLine(const Report& report) {
    std::size_t checksRun = 0;
    for (const auto& m : report.modules) checksRun += m.results.size();
    return std::to_string(report.modules.size()) + (report.modules.size() == 1 ? " module, " : " modules, ") +
           std::to_string(checksRun) + " checks: " + std::to_string(report.count(Status::Pass)) + " pass, " +
           std::to_string(report.count(Status::Fail)) + " fail, " + std::to_string(report.count(Status::Skip)) +
           " skip, " + std::to_string(report.count(Status::Crash)) + " crash; seed " + std::to_string(report.seed) +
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
            results.push_back({{"id", r.id}, {"status", statusName(r.status)}, {"message", r.message},
                               {"seconds", r.seconds}});
        modules.push_back({{"name", m.name}, {"results", results}});
    }
    return {{"seed", report.seed},
            {"rounds", report.rounds},
            {"modules_dir", report.moduleDir},
            {"checks", checksJ},
            {"modules", modules},
            {"summary",
             {{"pass", report.count(Status::Pass)},
              {"fail", report.count(Status::Fail)},
              {"skip", report.count(Status::Skip)},
              {"crash", report.count(Status::Crash)}}},
            {"ok", report.ok()}};
}

}  // namespace zval
