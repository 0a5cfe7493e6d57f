// The cost of a block's life and of its simulation steps, each beside the bare cost of the same
// work without the host's bookkeeping. Block configurations come from the example model, one per
// block kind. Prints the ratio of each pair at the end.
#include <zcatalog/catalog.hpp>

#include <zhost/call.hpp>
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/run.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

zorva::runner::ModuleLibrary& modules() {
    static zorva::runner::ModuleLibrary lib(ZORVA_MODULE_DIR);
    return lib;
}

zorva::runner::ModuleLibrary& testModules() {
    static zorva::runner::ModuleLibrary lib(ZORVA_TEST_MODULE_DIR);
    return lib;
}

// One block of each kind, as the example model configures it.
std::vector<zorva::runner::ModelBlock> blockKinds() {
    std::ifstream in(ZORVA_DEMO);
    std::stringstream ss;
    ss << in.rdbuf();
    zorva::runner::Model model = zorva::runner::parseModel(
        ss.str(), [](const std::string& sf) { return zorva::catalog::paramNames(sf); });
    std::vector<zorva::runner::ModelBlock> out;
    std::set<std::string> seen;
    for (auto& b : model.blocks)
        if (seen.insert(b.sfunction).second) out.push_back(b);
    return out;
}

// Bind and size, propagate, sample times, mdlRTW and terminate one code-generation instance, and
// lay out its record as the code-generation file holds it. The instance is made as a run makes
// it, on the names and parameter texts where the model block holds them. Kept out of line so that
// a profiler counts one call per life (valgrind --tool=callgrind --toggle-collect='*oneLife*').
__attribute__((noinline)) bool oneLife(zorva::host::Host& host, zorva::host::BlockAccount& account,
                                       const zorva::runner::LoadedModule& module,
                                       const zorva::runner::ModelBlock& block) {
    zorva::runner::InstanceWithRoom<> inst(host, account, module, block, SS_SIMMODE_RTWGEN, false,
                                           zorva::host::borrowTexts);
    bool ok = inst.bind() && inst.propagate(block) && inst.rtw() && inst.S()->record;
    if (ok) {
        std::string laid = zorva::host::layoutRecord(*inst.S()->record, "  ");
        benchmark::DoNotOptimize(laid.data());
    }
    inst.terminate();
    return ok;
}

void life(benchmark::State& state, zorva::runner::ModelBlock block) {
    const zorva::runner::LoadedModule& module = modules().load(block.sfunction);
    // The host and the block's account belong to the model; the instance is what lives and dies.
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    for (auto _ : state) {
        if (!oneLife(host, account, module, block)) state.SkipWithError("the block did not run cleanly");
        // A model block prints for a run of a few instances; across millions of lives the text
        // would only grow (and be copied as it grows), so the model takes it after each life.
        account.clearPrinted();
    }
}

// The irreducible work for the same instance: copy its parameter texts into buffers of 2n+1 bytes
// and lay out the same record bytes (one call per iteration, as oneLife).
__attribute__((noinline)) void oneBaseline(const std::vector<std::string>& texts,
                                           const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<char*> copies;
    copies.reserve(texts.size());
    for (const auto& t : texts) {
        char* buf = static_cast<char*>(std::malloc(2 * t.size() + 1));
        std::memcpy(buf, t.c_str(), t.size() + 1);
        copies.push_back(buf);
    }
    std::string out = "  SFcnParamSettings {\n";
    for (const auto& [name, value] : entries) {
        out += "    ";
        out += name;
        out += ' ';
        out += zorva::host::isBareToken(value) ? value : zorva::host::quote(value);
        out += '\n';
    }
    out += "  }\n";
    benchmark::DoNotOptimize(out.data());
    for (char* c : copies) std::free(c);
}

void baseline(benchmark::State& state, zorva::runner::ModelBlock block) {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    zorva::runner::InstanceWithRoom<> inst(host, account, modules().load(block.sfunction), block, SS_SIMMODE_RTWGEN,
                                           false);
    if (!(inst.bind() && inst.propagate(block) && inst.rtw()) || !inst.S()->record) {
        state.SkipWithError("the block did not run cleanly");
        return;
    }
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : *inst.S()->record) entries.emplace_back(e.name, e.text);
    inst.terminate();
    std::vector<std::string> texts;
    for (const auto& p : block.params) texts.emplace_back(p.text);
    for (auto _ : state) oneBaseline(texts, entries);
}

// One mdlOutputs of a block with four function-call elements, called as the host calls it.
void steps(benchmark::State& state) {
    zorva::runner::ModelBlock block;
    block.name = block.sfunction = block.simstructName = "Fixture_Calls";
    block.params = {zorva::host::ParamValue::fromText("F"), zorva::host::ParamValue::fromText("4")};
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    // The fixture is one of the test modules, which a build without the tests does not make.
    const zorva::runner::LoadedModule* module = nullptr;
    try {
        module = &testModules().load("Fixture_Calls");
    } catch (const zorva::runner::LoadError& e) {
        state.SkipWithError((std::string(e.what()) + " (the test modules come with ZORVA_BUILD_TESTS=ON)").c_str());
        return;
    }
    zorva::runner::InstanceWithRoom<> inst(host, account, *module, block, SS_SIMMODE_NORMAL, false);
    if (!(inst.bind() && inst.propagate(block))) {
        state.SkipWithError("the block did not bind");
        return;
    }
    SimStruct* S = inst.S();
    S->time = 1.0;
    auto outputs = S->methods->mdlOutputs;
    zorva::host::CallScope scope(S, zorva::host::Method::Outputs);
    for (auto _ : state) outputs(S, 0);
    benchmark::DoNotOptimize(S->elements.data());
    inst.terminate();
}

int calls = 0;
__attribute__((noinline)) void element(int tid) { calls += tid + 1; }
void (*volatile elements[4])(int) = {element, element, element, element};

// A bare indirect call per element.
void bareCalls(benchmark::State& state) {
    for (auto _ : state)
        for (auto* e : elements) e(0);
    benchmark::DoNotOptimize(calls);
}

// The fastest of a benchmark's repetitions: other work on a shared machine only ever adds time.
double fastest(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// Collects the time of every benchmark, then prints each pair's ratio: of the fastest repetitions
// and of the medians (with repetitions), or of the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred) continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Iteration) {
                best_[name] = r.GetAdjustedRealTime();
                median_[name] = r.GetAdjustedRealTime();
            } else if (r.aggregate_name == "best") {
                best_[name] = r.GetAdjustedRealTime();
            } else if (r.aggregate_name == "median") {
                median_[name] = r.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-18s %12s %12s %7s %14s\n", "block", "life (ns)", "bare (ns)", "ratio", "median ratio");
        auto row = [this](const std::string& label, const std::string& a, const std::string& b, const char* format) {
            auto la = best_.find(a), lb = best_.find(b), ma = median_.find(a), mb = median_.find(b);
            if (la == best_.end() || lb == best_.end() || ma == median_.end() || mb == median_.end()) return;
            std::printf(format, label.c_str(), la->second, lb->second, la->second / lb->second,
                        ma->second / mb->second);
        };
        for (const auto& [name, t] : best_)
            if (name.rfind("life/", 0) == 0)
                row(name.substr(5), name, "baseline/" + name.substr(5), "%-18s %12.0f %12.0f %7.2f %14.2f\n");
        row("mdlOutputs x4", "steps/mdlOutputs_4_elements", "steps/bare_indirect_calls_4",
            "%-18s %12.1f %12.1f %7.2f %14.2f\n");
    }

private:
    std::map<std::string, double> best_, median_;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<benchmark::internal::Benchmark*> all;
    for (const auto& b : blockKinds()) {
        all.push_back(benchmark::RegisterBenchmark(("life/" + b.sfunction).c_str(), life, b));
        all.push_back(benchmark::RegisterBenchmark(("baseline/" + b.sfunction).c_str(), baseline, b));
    }
    all.push_back(benchmark::RegisterBenchmark("steps/mdlOutputs_4_elements", steps));
    all.push_back(benchmark::RegisterBenchmark("steps/bare_indirect_calls_4", bareCalls));
    for (auto* b : all) b->ComputeStatistics("best", fastest);
    // A fixed count of iterations instead of a time (bench/instructions.sh counts instructions at
    // two counts, so that what only the first iteration pays drops out of the difference).
    if (const char* n = std::getenv("ZORVA_BENCH_ITERATIONS"); n && std::atol(n) > 0)
        for (auto* b : all) b->Iterations(std::atol(n));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
