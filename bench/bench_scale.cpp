// Model scale: generated models of many blocks, cycling through the example model's blocks (10
// simulation steps), each command of zorva-host run on them beside the floors of the same work,
// measured in the same run and interleaved with the commands:
//
//  - parse: the JSON library's own per-block callback parse of the model file, each block dropped
//    once read (the least any reader of the file does);
//  - lives: the blocks' lives as bench_blocks measures them (bind, sizes, propagation, sample
//    times, mdlRTW, terminate, the record laid out), summed over the model's blocks;
//  - cat: cat of the command's own output bytes (report, code-generation file, page) into a file;
//  - cmp: cmp of the two files diff A A compares (also the floor of diff A moved, which holds the
//    golden file against the same records in the reverse order, paired by name).
//
// Every command's standard output goes to a file. For each size and command it prints the best
// time of the runs, the largest peak (resident set of the child), bytes per block, and the ratio
// of the time to each floor and to their sum (run: parse + lives + cat; lint: parse + cat; diff:
// cmp). Then what the goals compare: runModel in a process of its own (parse and run, each writer
// into a file) against two lives per block, the JSON writer's rate, run --json and --expect against
// run --rtw, the page's writing against cat of the page.
//
//   bench_scale [--runs R] [--only CMD,...] [--instructions] [--instruction-blocks N] [N...]
//
// Default: 3 runs of 1000 10000 100000. Sizes above 100 000 raise --max-blocks, and a model file
// above 256 MiB --max-model-bytes (a million blocks is 303 MiB). --instructions
// also counts, with callgrind on N blocks (10 000), each command's instructions per block in the
// parse, the run and each writer.
#include <zcatalog/catalog.hpp>
#include <zplat/platform.hpp>

#include <zreport/view.hpp>
#include <zreport/writers.hpp>
#include <zrun/codegen_file.hpp>
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/run.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The programs and modules beside this one when they are there (a copied build folder measures
// itself), else those of the build it came from.
std::string besideMe(const std::string& relative, const char* built) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string dir(self, static_cast<std::size_t>(n));
        dir = dir.substr(0, dir.rfind('/'));
        std::string path = dir + "/" + relative;
        if (access(path.c_str(), F_OK) == 0) return path;
    }
    return built;
}
const std::string& hostExe() {
    static const std::string p = besideMe("zorva-host", ZORVA_HOST_EXE);
    return p;
}
const std::string& benchBlocksExe() {
    static const std::string p = besideMe("bench_blocks", ZORVA_BENCH_BLOCKS);
    return p;
}
const std::string& moduleDir() {
    static const std::string p = besideMe("../modules", ZORVA_MODULE_DIR);
    return p;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

long long fileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long long>(in.tellg()) : 0;
}

// The model text written directly, block by block (a document of a million blocks would take
// the benchmark more memory than the commands it measures).
void generate(const json& demo, long n, const std::string& path) {
    std::vector<std::pair<std::string, std::string>> kinds;  // S-function name, the block without "{" and name
    for (json b : demo["blocks"]) {
        b.erase("name");
        std::string text = b.dump();
        kinds.emplace_back(b["sfunction"].get<std::string>(), text.substr(1));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(2);
    }
    std::string head = "{\"steps\":10,\"step_size\":" + demo.value("step_size", json(0.001)).dump() + ",\"blocks\":[";
    std::fputs(head.c_str(), f);
    for (long i = 0; i < n; ++i) {
        const auto& k = kinds[static_cast<std::size_t>(i) % kinds.size()];
        std::fprintf(f, "%s{\"name\":\"%s_%ld\",%s", i ? "," : "", k.first.c_str(), i, k.second.c_str());
    }
    std::fputs("]}\n", f);
    if (std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
}

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs argv with standard output into out (or /dev/null) and standard error into /dev/null.
Measure spawn(const std::vector<std::string>& argv, const std::string& out) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int o = out.empty() ? open("/dev/null", O_WRONLY) : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        dup2(o, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// Before a measure that writes files: the files of the commands before are removed and everything
// written so far goes to the disk, so that neither the removal of a large file nor the writeback
// of what an earlier command wrote falls into the measured time (a million-block run writes
// gigabytes, more than the system lets stay unwritten), and no earlier output is left in the
// system's cache beside the command (the page and its copy by cat are 10 GB at a million blocks:
// with them left, --expect measured 1.7 times run --rtw, against 1.0 by hand).
void settle(const std::vector<std::string>& files) {
    for (const auto& f : files) std::remove(f.c_str());
    sync();
}

// The best time and the largest peak of several measures.
struct Summary {
    double best = 0, median = 0;
    long peakKiB = 0;
    int status = 0;
    void add(const Measure& m) {
        all.push_back(m.seconds);
        peakKiB = std::max(peakKiB, m.peakKiB);
        if (m.status != 0) status = m.status;
        std::vector<double> s = all;
        std::sort(s.begin(), s.end());
        best = s.front();
        median = s[s.size() / 2];
    }
    std::vector<double> all;
};

// The floor of reading the model: the JSON library's parse with a callback that drops each block
// once it is read. Run as a child of its own (bench_scale --floor-parse FILE).
__attribute__((noinline)) std::size_t floorParse(const std::string& text) {
    std::size_t blocks = 0;
    json doc = json::parse(text, [&](int depth, json::parse_event_t event, json&) {
        if (depth == 2 && (event == json::parse_event_t::object_end || event == json::parse_event_t::value)) {
            ++blocks;
            return false;
        }
        return true;
    });
    return blocks + doc.size();
}

// parseModel, runModel and each writer in a process of their own, timed one by one (bench_scale
// --phases FILE OUTDIR): prints "phase seconds bytes" lines.
int phases(const std::string& path, const std::string& dir) {
    zorva::platform::keepFreedMemory();  // as zorva-host's process does
    auto t0 = Clock::now();
    std::string text = slurp(path);
    zorva::runner::ModelLimits limits;
    limits.blocks = std::size_t{1} << 40;
    limits.bytes = std::size_t{1} << 40;
    limits.blockSteps = 1LL << 60;
    zorva::runner::Model model = zorva::runner::parseModel(
        text, [](const std::string& sf) { return zorva::catalog::paramNames(sf); }, limits);
    text = std::string();
    auto t1 = Clock::now();
    zorva::runner::ModuleLibrary modules(moduleDir());
    zorva::runner::RunReport report = zorva::runner::runModel(model, modules);
    auto t2 = Clock::now();
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    std::printf("parse %.6f %lld\n", seconds(t0, t1), fileSize(path));
    std::printf("runModel %.6f 0\n", seconds(t1, t2));
    auto writer = [&](const char* name, const std::function<void(std::ostream&)>& write) {
        std::string file = dir + "/phase_" + name;
        auto a = Clock::now();
        {
            std::ofstream out(file, std::ios::binary);
            write(out);
        }
        auto b = Clock::now();
        std::printf("%s %.6f %lld\n", name, seconds(a, b), fileSize(file));
        std::remove(file.c_str());
    };
    writer("writeCodegenFile", [&](std::ostream& o) { zorva::runner::writeCodegenFile(o, report); });
    auto v0 = Clock::now();
    const zorva::report::ReportView view = zorva::report::buildView(model, report, {"model", "bench", false, false});
    std::printf("buildView %.6f 0\n", seconds(v0, Clock::now()));
    writer("writeText", [&](std::ostream& o) { zorva::report::writeText(o, view); });
    writer("writeJson", [&](std::ostream& o) { zorva::report::writeJson(o, view); });
    // The page's view also takes the peripheral instances, as run --html's does.
    auto p0 = Clock::now();
    const zorva::report::ReportView page = zorva::report::buildView(model, report, {"model", "bench", false, true});
    std::printf("buildView(page) %.6f 0\n", seconds(p0, Clock::now()));
    writer("writeHtml", [&](std::ostream& o) { zorva::report::writeHtml(o, page); });
    return 0;
}

std::map<std::string, double> parsePhases(const std::string& text, std::map<std::string, long long>& bytes) {
    std::map<std::string, double> out;
    std::istringstream in(text);
    std::string name;
    double s;
    long long b;
    while (in >> name >> s >> b) {
        out[name] = s;
        bytes[name] = b;
    }
    return out;
}

// Nanoseconds of one life per block kind: the fastest of bench_blocks' repetitions.
std::map<std::string, double> lifeTimes(const std::string& dir) {
    std::string file = dir + "/zorva_scale_lives.json";
    spawn({benchBlocksExe(), "--benchmark_filter=^life/", "--benchmark_repetitions=3", "--benchmark_min_time=0.05",
           "--benchmark_format=json", "--benchmark_out=" + file},
          "");
    std::map<std::string, double> best;
    try {
        json j = json::parse(slurp(file));
        for (const auto& b : j["benchmarks"]) {
            if (b.value("run_type", "") != "iteration") continue;
            std::string name = b["run_name"].get<std::string>().substr(5);  // after "life/"
            double ns = b["real_time"].get<double>();
            std::string unit = b.value("time_unit", "ns");
            if (unit == "us") ns *= 1e3;
            if (unit == "ms") ns *= 1e6;
            if (!best.count(name) || ns < best[name]) best[name] = ns;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_scale: bench_blocks gave no lives (%s)\n", e.what());
    }
    std::remove(file.c_str());
    return best;
}

// Inclusive instructions of functions in a callgrind profile, by the start of their names.
std::map<std::string, long long> instructions(const std::string& profile, const std::vector<std::string>& names) {
    std::string listing = profile + ".txt";
    std::string cmd = "callgrind_annotate --inclusive=yes --threshold=100 " + profile + " > " + listing +
                      " 2>/dev/null";
    std::map<std::string, long long> out;
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        auto number = [&] {
            std::string digits;
            for (char c : line) {
                if (c >= '0' && c <= '9')
                    digits += c;
                else if (c == ',' || c == ' ') {
                    if (!digits.empty() && c == ' ') break;
                } else
                    break;
            }
            return digits.empty() ? 0LL : std::stoll(digits);
        };
        if (line.find("PROGRAM TOTALS") != std::string::npos) out["total"] = number();
        for (const auto& n : names)
            if (line.find(":" + n + "(") != std::string::npos || line.find(" " + n + "(") != std::string::npos)
                out[n] = std::max(out[n], number());
    }
    std::remove(listing.c_str());
    return out;
}

struct Command {
    std::string name;
    // after zorva-host; @M model, @R rtw, @H page, @G golden, @G2 its copy, @GR its records reversed
    std::vector<std::string> args;
    std::vector<std::string> outputs;  // files beside standard output that are the command's output
    bool lives = true;                 // runs the blocks
    bool parses = true;                // reads the model
};

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"run", {"run", "@M"}, {}},
        {"run --rtw", {"run", "@M", "--rtw", "@R"}, {"@R"}},
        {"run --json", {"run", "@M", "--json"}, {}},
        {"run --html", {"run", "@M", "--html", "@H"}, {"@H"}},
        {"run --expect", {"run", "@M", "--expect", "@G"}, {}},
        {"lint", {"lint", "@M"}, {}, false},
        {"diff A A", {"diff", "@G", "@G2"}, {}, false, false},
        {"diff A moved", {"diff", "@G", "@GR"}, {}, false, false},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--floor-parse") {
        std::printf("%zu\n", floorParse(slurp(argv[2])));
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--phases") return phases(argv[2], argv[3]);

    std::vector<long> sizes;
    int runs = 3;
    bool withInstructions = false;
    long instructionBlocks = 10000;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--instructions")
            withInstructions = true;
        else if (a == "--instruction-blocks" && i + 1 < argc)
            instructionBlocks = std::atol(argv[++i]);
        else if (a == "--only" && i + 1 < argc) {
            std::stringstream ss(argv[++i]);
            for (std::string c; std::getline(ss, c, ',');) only.push_back(c);
        } else if (!a.empty() && a[0] != '-')
            sizes.push_back(std::atol(a.c_str()));
        else {
            std::fprintf(stderr,
                         "usage: bench_scale [--runs R] [--only CMD,...] [--instructions] [--instruction-blocks N] "
                         "[N...]\n");
            return 2;
        }
    }
    if (sizes.empty() && !withInstructions) sizes = {1000, 10000, 100000};
    auto isDiff = [](const Command& c) { return c.args.front() == "diff"; };
    auto wanted = [&](const std::string& c) { return only.empty() || std::count(only.begin(), only.end(), c); };

    json demo = json::parse(slurp(ZORVA_DEMO));
    std::vector<std::string> cycle;
    for (const auto& b : demo["blocks"]) cycle.push_back(b["sfunction"].get<std::string>());
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/zorva_scale." + std::to_string(getpid());
    if (std::system(("mkdir -p '" + dir + "'").c_str()) != 0) return 2;
    const std::string model = dir + "/model.json", rtw = dir + "/out.rtw", page = dir + "/page.html",
                      golden = dir + "/golden.rtw", golden2 = dir + "/golden2.rtw",
                      goldenMoved = dir + "/golden_moved.rtw", out = dir + "/stdout",
                      catOut = dir + "/cat.out";
    const std::string self = argv[0];

    auto argvOf = [&](const Command& c, long n) {
        std::vector<std::string> v = {hostExe()};
        for (const auto& a : c.args)
            v.push_back(a == "@M"    ? model
                        : a == "@R"  ? rtw
                        : a == "@H"  ? page
                        : a == "@G"  ? golden
                        : a == "@G2" ? golden2
                        : a == "@GR" ? goldenMoved
                                     : a);
        if (c.parses && n > 100000) {
            v.push_back("--max-blocks");
            v.push_back(std::to_string(n));
        }
        if (c.parses && fileSize(model) > (256LL << 20)) {
            v.push_back("--max-model-bytes");
            v.push_back(std::to_string(fileSize(model)));
        }
        // The saved code-generation file (--expect's, and both of diff's) is read under a bound of
        // its own, raised as the model's is.
        const bool readsGolden = std::find(c.args.begin(), c.args.end(), "@G") != c.args.end();
        if (readsGolden && fileSize(golden) > (256LL << 20)) {
            v.push_back("--max-codegen-bytes");
            v.push_back(std::to_string(std::max(fileSize(golden), fileSize(goldenMoved))));
        }
        return v;
    };
    auto outputsOf = [&](const Command& c) {
        std::vector<std::string> files = {out};
        for (const auto& o : c.outputs) files.push_back(o == "@R" ? rtw : page);
        return files;
    };
    auto makeGolden = [&](long n) {
        Command c = commands()[1];
        spawn(argvOf(c, n), "/dev/null");
        std::rename(rtw.c_str(), golden.c_str());
        spawn({"cp", golden, golden2}, "");
        // The same records, last first.
        const std::string text = slurp(golden);
        std::vector<std::string_view> records;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t next = text.find("\nBlock {", at);
            next = next == std::string::npos ? text.size() : next + 1;
            records.emplace_back(text.data() + at, next - at);
            at = next;
        }
        std::ofstream moved(goldenMoved, std::ios::binary);
        for (auto it = records.rbegin(); it != records.rend(); ++it) moved << *it;
    };

    if (!sizes.empty()) {
        std::printf("lives: bench_blocks, the fastest of 3 repetitions per kind\n");
        std::fflush(stdout);
        auto lives = lifeTimes(dir);
        double cycleNs = 0;
        for (const auto& k : cycle) cycleNs += lives.count(k) ? lives[k] : 0;
        std::printf("lives of the %zu blocks of one cycle: %.0f ns (%.0f ns per block)\n", cycle.size(), cycleNs,
                    cycleNs / static_cast<double>(cycle.size()));
        std::printf("%d runs per size, interleaved; time is the best run, peak the largest; x FLOOR = time / floor\n",
                    runs);
        for (long n : sizes) {
            generate(demo, n, model);
            makeGolden(n);
            double livesSeconds = 0;
            for (long i = 0; i < n; ++i) livesSeconds += lives[cycle[static_cast<std::size_t>(i) % cycle.size()]];
            livesSeconds *= 1e-9;
            std::map<std::string, Summary> time, cat, phaseTime;
            std::map<std::string, long long> bytes, phaseBytes;
            Summary parseFloor, cmpFloor;
            for (int r = 0; r < runs; ++r) {
                parseFloor.add(spawn({self, "--floor-parse", model}, "/dev/null"));
                for (const auto& c : commands()) {
                    if (!wanted(c.name)) continue;
                    settle({out, rtw, page, catOut});
                    time[c.name].add(spawn(argvOf(c, n), out));
                    long long total = 0;
                    std::vector<std::string> catArgs = {"cat"};
                    for (const auto& f : outputsOf(c)) {
                        total += fileSize(f);
                        catArgs.push_back(f);
                    }
                    bytes[c.name] = total;
                    settle({catOut});
                    cat[c.name].add(spawn(catArgs, catOut));
                    if (isDiff(c)) cmpFloor.add(spawn({"cmp", golden, golden2}, "/dev/null"));
                }
                if (wanted("phases")) {
                    settle({out, rtw, page, catOut});
                    Measure m = spawn({self, "--phases", model, dir}, out);
                    std::map<std::string, long long> b;
                    for (auto& [name, s] : parsePhases(slurp(out), b)) {
                        phaseTime[name].add({s, m.peakKiB, m.status});
                        phaseBytes[name] = b[name];
                    }
                }
            }
            std::printf(
                "\n%ld blocks (model %.1f MiB): parse floor %.3f s, peak %.1f MiB (%.0f B/block); lives %.3f s\n", n,
                fileSize(model) / 1048576.0, parseFloor.best, parseFloor.peakKiB / 1024.0,
                parseFloor.peakKiB * 1024.0 / n, livesSeconds);
            std::printf("%-13s %4s %8s %8s %9s %7s %9s %7s %7s %7s %7s %7s\n", "command", "exit", "best s", "median",
                        "peak MiB", "B/blk", "out MiB", "x parse", "x lives", "x cat", "x cmp", "x sum");
            auto cell = [](bool shown, double v) {
                char b[32];
                if (shown)
                    std::snprintf(b, sizeof b, "%7.2f", v);
                else
                    std::snprintf(b, sizeof b, "%7s", "-");
                return std::string(b);
            };
            for (const auto& c : commands()) {
                if (!time.count(c.name)) continue;
                const Summary& t = time[c.name];
                double floorSum = isDiff(c) ? cmpFloor.best
                                                       : (c.parses ? parseFloor.best : 0) +
                                                             (c.lives ? livesSeconds : 0) + cat[c.name].best;
                auto ratio = [&](double f) { return f > 0 ? t.best / f : 0.0; };
                std::printf("%-13s %4d %8.3f %8.3f %9.1f %7.0f %9.1f %s %s %s %s %s\n", c.name.c_str(), t.status,
                            t.best, t.median, t.peakKiB / 1024.0, t.peakKiB * 1024.0 / n, bytes[c.name] / 1048576.0,
                            cell(c.parses, ratio(parseFloor.best)).c_str(), cell(c.lives, ratio(livesSeconds)).c_str(),
                            cell(!isDiff(c), ratio(cat[c.name].best)).c_str(),
                            cell(isDiff(c), ratio(cmpFloor.best)).c_str(),
                            cell(true, ratio(floorSum)).c_str());
            }
            // What the goals compare.
            auto best = [&](const char* c) { return time.count(c) ? time[c].best : 0.0; };
            auto peak = [&](const char* c) { return time.count(c) ? static_cast<double>(time[c].peakKiB) : 0.0; };
            if (best("run --rtw") > 0) {
                if (best("run --json") > 0)
                    std::printf("run --json / run --rtw: %.2f\n", best("run --json") / best("run --rtw"));
                if (best("run --expect") > 0)
                    std::printf("run --expect / run --rtw: time %.2f, peak %.2f\n",
                                best("run --expect") / best("run --rtw"), peak("run --expect") / peak("run --rtw"));
            }
            if (best("diff A moved") > 0)
                std::printf("diff A moved: peak %.2f x the two files\n",
                            peak("diff A moved") * 1024.0 / (2.0 * static_cast<double>(fileSize(golden))));
            if (best("run --html") > 0 && best("run") > 0)
                std::printf(
                    "page writing (run --html - run): %.3f s, %.1f x cat of the page; extra peak %.0f B/block\n",
                    best("run --html") - best("run"),
                    (best("run --html") - best("run")) / std::max(1e-6, cat["run --html"].best - cat["run"].best),
                    (peak("run --html") - peak("run")) * 1024.0 / n);
            if (phaseTime.count("runModel")) {
                std::printf(
                    "in one process (best of %d): parseModel %.3f s (%.2f x parse floor), runModel %.3f s "
                    "(%.0f ns per block, %.2f x two lives)",
                    runs, phaseTime["parse"].best, phaseTime["parse"].best / parseFloor.best,
                    phaseTime["runModel"].best, phaseTime["runModel"].best * 1e9 / n,
                    phaseTime["runModel"].best / (2 * livesSeconds));
                for (const char* w : {"writeCodegenFile", "writeText", "writeJson", "writeHtml"})
                    std::printf(", %s %.3f s (%.0f MB/s)", w, phaseTime[w].best,
                                phaseBytes[w] / 1e6 / std::max(1e-9, phaseTime[w].best));
                std::printf("\n");
            }
            std::fflush(stdout);
        }
    }

    if (withInstructions) {
        long n = instructionBlocks;
        generate(demo, n, model);
        makeGolden(n);
        const std::vector<std::string> phases = {"zorva::runner::parseModel",       "zorva::runner::runModel",
                                                 "zorva::runner::writeCodegenFile", "zorva::report::writeText",
                                                 "zorva::report::writeJson",        "zorva::report::writeHtml",
                                                 "zorva::lint::lintModel",          "zorva::host::readCodegenFile",
                                                 "zorva::runner::diffCodegen",      "floorParse"};
        std::printf("\ninstructions per block, callgrind, %ld blocks (inclusive, in the functions named)\n", n);
        std::printf("%-13s %9s", "command", "total");
        const char* shortNames[] = {"parse", "run",  "codegen",  "text", "json",
                                    "html",  "lint", "rtw read", "diff", "floor"};
        for (const char* s : shortNames) std::printf(" %8s", s);
        std::printf("\n");
        std::vector<std::pair<std::string, std::vector<std::string>>> list;
        list.push_back({"parse floor", {self, "--floor-parse", model}});
        for (const auto& c : commands())
            if (wanted(c.name)) list.push_back({c.name, argvOf(c, n)});
        for (const auto& [name, args] : list) {
            std::string profile = dir + "/callgrind.out";
            std::vector<std::string> v = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + profile};
            v.insert(v.end(), args.begin(), args.end());
            spawn(v, out);
            // lint's wiring pass runs the update phase alone: its run is updateWiring.
            std::vector<std::string> counted = phases;
            counted.push_back("zorva::runner::updateWiring");
            auto counts = instructions(profile, counted);
            counts["zorva::runner::runModel"] = std::max(counts["zorva::runner::runModel"],
                                                         counts["zorva::runner::updateWiring"]);
            std::remove(profile.c_str());
            std::printf("%-13s %9.0f", name.c_str(), counts["total"] / static_cast<double>(n));
            for (const auto& p : phases) {
                if (counts[p] > 0)
                    std::printf(" %8.0f", counts[p] / static_cast<double>(n));
                else
                    std::printf(" %8s", "-");
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
