// run --isolate: the model runs in a child process. Each row a module that crashes, hangs or ends
// the process, with where the run must be said to have been; a well-formed model's output and
// exit status are those of the run without --isolate, byte for byte.
#include "harness.hpp"

#include <zplat/platform.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using zorva::test::slurp;

const std::string kSource = ZORVA_SOURCE_DIR;

// In an address-sanitized build the sanitizer catches a crash and ends the process itself with
// exit status 1: the child is then seen to exit, not to crash.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
const char* const kCrashed = kSanitized ? "was ended by a module (exit status 1)" : "crashed (";

TEST(Isolate, AWellFormedModelGivesWhatTheRunWithoutItGives) {
    for (const char* model : {"/examples/demo.json", "/examples/errors.json"}) {
        for (const char* format : {"", " --json"}) {
            SCOPED_TRACE(std::string(model) + format);
            zorva::test::HostRun plain = zorva::test::runHost("run " + kSource + model + format);
            zorva::test::HostRun isolated = zorva::test::runHost("run " + kSource + model + format + " --isolate");
            EXPECT_EQ(isolated.status, plain.status) << isolated.err;
            EXPECT_EQ(isolated.out, plain.out);
            EXPECT_EQ(isolated.err, plain.err);
        }
    }
}

struct Row {
    const char* what;
    std::string blocks;  // the model's blocks (JSON), run with the test modules
    std::string extra;   // more options
    std::string says;    // on standard error
    std::string phase;   // the JSON report's isolated.phase ("" for null)
    long long block;     // its isolated.block.index (-1 for null)
    long long updated;   // isolated.reached.update
};

TEST(Isolate, EachEndOfTheChildIsSaidWithWhereItWas) {
    const std::string sound = R"({"sfunction": "Fixture_Calls", "params": ["F", "2"]})";
    const std::vector<Row> rows = {
        {"a crash while binding",
         sound + R"(, {"name": "Crasher", "sfunction": "Fixture_Unruly", "params": ["x"], "simstruct_name": "Other"})",
         "", std::string("the isolated run ") + kCrashed, "update", 1, 2},
        {"a hang past the timeout",
         sound + R"(, {"name": "Sleeper", "sfunction": "Fixture_Unruly", "params": ["x", "y"]})", "--timeout 1",
         "the isolated run did not end within 1 s in update at block 1 \"Sleeper\" (Fixture_Unruly)", "update", 1, 2},
        {"a module that ends the process",
         sound + R"(, {"sfunction": "Fixture_Misplaced", "params": ["exit-in-outputs"]})", "",
         "the isolated run was ended by a module (exit status 3) in simulation step 0", "simulation", -1, 2},
    };
    const std::string path = zorva::test::tempPath("isolate_model.json");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::ofstream(path, std::ios::binary) << R"({"steps": 3, "blocks": [)" + r.blocks + "]}";
        zorva::test::HostRun run = zorva::test::runHost("run " + path + " --isolate --json --modules " +
                                                        zorva::test::testModuleDir() + " " + r.extra);
        EXPECT_FALSE(run.signalled);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        auto j = nlohmann::json::parse(run.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << run.out;
        const auto& iso = j["isolated"];
        EXPECT_EQ(iso["phase"], r.phase.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.phase));
        if (r.block < 0) {
            EXPECT_TRUE(iso["block"].is_null()) << iso;
        } else {
            EXPECT_EQ(iso["block"]["index"], r.block) << iso;
        }
        EXPECT_EQ(iso["reached"]["update"], r.updated) << iso;
    }
    std::remove(path.c_str());
}

TEST(Isolate, ACrashLeavesThePreviousCodeGenerationFile) {
    const std::string path = zorva::test::tempPath("isolate_crash.json"), rtw = zorva::test::tempPath("isolate.rtw");
    std::ofstream(path)
        << R"({"blocks": [{"sfunction": "Fixture_Unruly", "params": ["x"], "simstruct_name": "Other"}]})";
    std::ofstream(rtw, std::ios::binary) << "previous\n";
    zorva::test::HostRun run = zorva::test::runHost("run " + path + " --isolate --rtw " + rtw + " --modules " +
                                                    zorva::test::testModuleDir());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find(std::string("isolated run: ") + kCrashed), std::string::npos) << run.out;
    EXPECT_EQ(slurp(rtw), "previous\n");
    std::remove(path.c_str());
    std::remove(rtw.c_str());
}

// What a module does to its isolated run: none of it may pass for the report, hold the run open,
// outlive it, or make the parent keep what the module wrote.
struct HostileRow {
    const char* label;  // Fixture_Hostile's attack
    bool posixOnly;     // a process started by fork
    int status;         // the run's exit status
    std::string says;   // on standard error ("" for nothing in particular)
};

TEST(Isolate, NothingAModuleDoesPassesForTheReportOrHoldsTheRunOpen) {
    const std::vector<HostileRow> rows = {
        {"spoof", false, 1, "the isolated run was ended by a module (exit status 0) in simulation step 0"},
        {"fork-hold", true, 0, ""},
        {"fork-crash", true, 1, std::string("the isolated run ") + kCrashed},
        {"flood", false, 0, "the isolated run (the child's output was cut: 1048576 of 67108864 bytes kept)"},
    };
    const bool windows = std::string(zorva::platform::kPlatformName) == "Windows";
    // The run's working folder, where the module writes the id of the process it starts.
    const std::string dir = zorva::test::tempPath("hostile");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/hostile.json", pidFile = dir + "/hostile.pid";
    for (const auto& r : rows) {
        if (r.posixOnly && windows) continue;
        SCOPED_TRACE(r.label);
        std::remove(pidFile.c_str());
        std::ofstream(path, std::ios::binary)
            << R"({"steps": 2, "blocks": [{"sfunction": "Fixture_Calls", "params": ["F", "2"]},)"
            << R"({"name": "Hostile", "sfunction": "Fixture_Hostile", "params": [")" << r.label << R"("]}]})";
        zorva::test::HostRun run = zorva::test::runHost(
            // A limit far beyond what any row needs: a run held open shows as "did not end within".
            "run " + path + " --isolate --timeout 300 --modules " + zorva::test::testModuleDir(),
            r.posixOnly ? dir : "");
        EXPECT_FALSE(run.signalled);
        EXPECT_EQ(run.status, r.status) << run.err.substr(0, 2000);
        EXPECT_EQ(run.err.find("did not end within"), std::string::npos) << run.err.substr(0, 2000);
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err.substr(0, 2000);
        EXPECT_EQ(run.out.find("fake report"), std::string::npos) << run.out;
        EXPECT_LT(run.err.size(), std::size_t{2} << 20) << "what the child wrote is kept within a bound";
        if (r.status == 0) {
            EXPECT_NE(run.out.find("Hostile"), std::string::npos) << "the run's own report";
        }
        if (r.posixOnly) {
            // The process the module started ends with the run.
            long pid = std::atol(slurp(pidFile).c_str());
            ASSERT_GT(pid, 0);
            bool gone = false;
            for (int i = 0; i < 100 && !gone; ++i) {
                std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
                std::size_t close = stat.rfind(')');
                gone = stat.empty() || (close != std::string::npos && stat.compare(close, 3, ") Z") == 0);
                if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(gone) << "process " << pid << " outlived the run";
        }
    }
    std::filesystem::remove_all(dir);
}

// The isolated run is the same run: what it refuses, and what it names the model.
TEST(Isolate, TheChildRefusesAndNamesAsTheRunWithoutIt) {
    const std::string path = zorva::test::tempPath("isolate_same.json"), page = zorva::test::tempPath("same.html");
    std::ofstream(path, std::ios::binary) << R"({"blocks": [{"sfunction": "No_Such_Module", "params": []}]})";
    zorva::test::HostRun plain = zorva::test::runHost("run " + path);
    zorva::test::HostRun isolated = zorva::test::runHost("run " + path + " --isolate");
    EXPECT_EQ(plain.status, 2) << plain.err;
    EXPECT_EQ(isolated.status, 2) << isolated.err;
    EXPECT_EQ(isolated.err, plain.err);
    EXPECT_NE(isolated.err.find(path), std::string::npos) << isolated.err;

    zorva::test::HostRun html = zorva::test::runHost("run " + kSource + "/examples/demo.json --isolate --html " + page);
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_NE(slurp(page).find("model report: demo.json</title>"), std::string::npos) << slurp(page).substr(0, 400);
    std::remove(path.c_str());
    std::remove(page.c_str());
}

// A signal while the page is written (by the isolated run's child, or by the run itself), or the
// page's folder renamed meanwhile: no temporary file stays beside the page; a signal the caller
// ignored stays ignored. Each row: tests/tool/scripts/signal_while_writing.sh.
TEST(Isolate, ASignalWhileThePageIsWrittenLeavesNoTemporaryFile) {
    if (std::string(zorva::platform::kPlatformName) == "Windows")
        GTEST_SKIP() << "POSIX signals (on Windows a job object ends the children with their parent)";
    struct SignalRow {
        const char* signal;  // or "rename": the folder renamed
        bool isolate, ignored;
    };
    const std::vector<SignalRow> rows = {
        {"TERM", true, false}, {"INT", true, false},    {"HUP", true, false},
        {"QUIT", true, false}, {"rename", true, false}, {"rename", false, false},
        {"INT", false, true},  {"TERM", false, true},   {"INT", true, true},
    };
    // A model whose page takes a while to write: the example's blocks many times over.
    auto demo = nlohmann::json::parse(slurp(kSource + "/examples/demo.json"));
    nlohmann::json blocks = nlohmann::json::array();
    for (int i = 0; i < 200; ++i)
        for (auto b : demo["blocks"]) {
            b["name"] = b.value("name", b["sfunction"].get<std::string>()) + "_" + std::to_string(i);
            blocks.push_back(b);
        }
    demo["blocks"] = blocks;
    demo["steps"] = 1;
    const std::string dir = zorva::test::tempPath("signal_page"), model = zorva::test::tempPath("signal_page.json");
    std::filesystem::create_directories(dir);
    std::ofstream(model, std::ios::binary) << demo.dump();
    const char* codes[] = {"",
                           "a temporary file was left",
                           "the page is not as it should be",
                           "the page's writing was never seen",
                           "the run did not end",
                           "the run ended otherwise"};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.signal) + (r.isolate ? " --isolate" : "") + (r.ignored ? " ignored" : ""));
        std::string cmd = "sh " + kSource + "/tests/tool/scripts/signal_while_writing.sh " ZORVA_HOST_EXE " " + model +
                          " " + dir + " " + r.signal + (r.isolate ? " yes" : " no") + (r.ignored ? " yes" : " no");
        int rc = zorva::test::exitOf(std::system(cmd.c_str())).status;
        EXPECT_EQ(rc, 0) << (rc > 0 && rc <= 5 ? codes[rc] : "the script failed");
    }
    std::filesystem::remove_all(dir);
    std::remove(model.c_str());
}

TEST(Isolate, RefusesATimeoutThatIsNotABound) {
    for (const char* t : {"0", "-1", "inf", "nan", "1e9"}) {
        zorva::test::HostRun run = zorva::test::runHost("run " + kSource + "/examples/demo.json --isolate --timeout " +
                                                        t);
        EXPECT_EQ(run.status, 2) << t;
        EXPECT_NE(run.err.find("--timeout must be more than 0 and at most 86400 seconds"), std::string::npos)
            << t << ": " << run.err;
        EXPECT_EQ(run.out, "") << t;
    }
}

}  // namespace
