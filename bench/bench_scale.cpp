// Model scale: generated models of many blocks, spread over every block kind of the example model,
// run through zorva-host (update, 10 steps, code generation, the code-generation file written).
// Prints wall time and peak memory per size and the growth from each size to the next.
//
//   bench_scale [--runs R] [--html] [N...]      default: 5 runs of 1000 10000 100000
//
// --html also writes the HTML report (run --html) in every run and prints the page's size.
//
// Each size runs R times. Other work on a shared machine only ever adds time, so the growth
// figures compare the best runs; the median is printed beside it, and the largest peak.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;

json generate(const json& demo, long n) {
    json model = demo;
    model["steps"] = 10;
    json blocks = json::array();
    const json& kinds = demo["blocks"];
    for (long i = 0; i < n; ++i) {
        json b = kinds[static_cast<std::size_t>(i) % kinds.size()];
        b["name"] = b["sfunction"].get<std::string>() + "_" + std::to_string(i);
        blocks.push_back(std::move(b));
    }
    model["blocks"] = std::move(blocks);
    return model;
}

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

Measure runHost(const std::string& model, const std::string& rtw, const std::string& html) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        if (html.empty())
            execl(ZORVA_HOST_EXE, ZORVA_HOST_EXE, "run", model.c_str(), "--rtw", rtw.c_str(), (char*)nullptr);
        else
            execl(ZORVA_HOST_EXE, ZORVA_HOST_EXE, "run", model.c_str(), "--rtw", rtw.c_str(), "--html", html.c_str(),
                  (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Measure m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakKiB = usage.ru_maxrss;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    int runs = 5;
    bool withHtml = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--html")
            withHtml = true;
        else
            sizes.push_back(std::atol(argv[i]));
    }
    if (sizes.empty()) sizes = {1000, 10000, 100000};
    std::ifstream in(ZORVA_DEMO);
    json demo = json::parse(in);
    std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string model = dir + "/zorva_scale_model.json", rtw = dir + "/zorva_scale.rtw";
    std::string html = withHtml ? dir + "/zorva_scale.html" : std::string();
    std::printf("%d runs per size: best and median seconds, largest peak; growth from the best\n", runs);
    std::printf("%10s %10s %10s %12s %8s %10s %10s\n", "blocks", "best s", "median s", "peak MiB", "exit", "time x",
                "memory x");
    Measure previous;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        std::ofstream(model) << generate(demo, sizes[k]).dump();
        std::vector<Measure> all;
        for (int r = 0; r < runs; ++r) all.push_back(runHost(model, rtw, html));
        std::sort(all.begin(), all.end(), [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
        Measure m = all.front();
        double median = all[all.size() / 2].seconds;
        for (const auto& x : all) {
            m.peakKiB = std::max(m.peakKiB, x.peakKiB);
            if (x.status != 0) m.status = x.status;
        }
        std::printf("%10ld %10.2f %10.2f %12.1f %8d", sizes[k], m.seconds, median, m.peakKiB / 1024.0, m.status);
        if (withHtml) {
            std::ifstream page(html, std::ios::binary | std::ios::ate);
            std::printf(" page %.1f MiB", static_cast<double>(page.tellg()) / (1024.0 * 1024.0));
        }
        if (k > 0)
            std::printf(" %10.2f %10.2f", m.seconds / previous.seconds,
                        static_cast<double>(m.peakKiB) / static_cast<double>(previous.peakKiB));
        std::printf("\n");
        std::fflush(stdout);
        previous = m;
    }
    std::remove(model.c_str());
    std::remove(rtw.c_str());
    if (withHtml) std::remove(html.c_str());
    return 0;
}
