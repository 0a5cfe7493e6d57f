// zorva-host validate: every check catches what it is meant for and nothing else, crashes and hangs
// are reported and the rest still runs, the seed replays a run, and the command line's refusals.
#include "harness.hpp"

#include <zval/isolate.hpp>
#include <zval/validate.hpp>

#include <nlohmann/json.hpp>

#include <zplat/platform.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

// The fixed seed and the small number of rounds keep the runs short and repeatable. The time
// limit, the selection of checks and the choice of process stay at their defaults until a test
// changes them. Tests that pass an empty module list rely on the modules being found in the
// folder.
zorva::validate::Options options(const std::string& dir, std::vector<std::string> modules) {
    zorva::validate::Options o;
    o.moduleDir = dir;
    o.modules = std::move(modules);
    o.seed = 7;
    o.rounds = 20;
    return o;
}

// The message is matched as a substring, so the rest of its wording may change freely.
struct Expected {
    zorva::validate::Status status;
    const char* says;
};

// A module, the checks that must not pass on it (with what their message must say) and the checks
// that may be skipped; every other check must pass.
struct ValidateCase {
    const char* module;
    // Chooses the folder: the fixtures built for these tests, or the deliverable modules.
    bool testModule;
    std::map<std::string, Expected> notPassing;
    // expectOutcomes is strict about these: an id listed here has to come back as a skip with a
    // reason, and a pass would fail the test too.
    std::set<std::string> skipped;
};

// What is skipped once a fixture fails in run.faults or run.host-buffers. Neither of those two is
// in the list, so when one of them fails, the other still has to run and pass. The list is written
// by hand and needs a new entry when a check is added that depends on them; dependentsOf below
// works the same thing out from the catalogue.
const std::set<std::string> kAfterBaseline = {
    "lifecycle.c-heap",        "sizes.repeat",           "instances.independent",   "record.roundtrip",
    "fuzz.random-texts",       "fuzz.literals",          "fuzz.long-texts",         "fuzz.empty-texts",
    "fuzz.non-text",           "host.missing-services",  "host.failing-writer",     "host.sim-modes",
    "simulation.subsystems",   "ports.proposals",        "rule.zero-once",          "rule.default-types",
    "rule.default-dimensions", "rule.sample-time-index", "rule.enable-before-call", "rule.get-string-room"};

// Sorts each result into one of three groups: expected not to pass, expected to be skipped, or
// expected to pass. An id in no list falls into the last group, so an unforeseen failure is caught
// without being named.
void expectOutcomes(const ValidateCase& c, const zorva::validate::ModuleResult& m) {
    // A check that vanished from the report would otherwise go unnoticed, as the loop sees just
    // the results that are there. The assertion leaves this function but not the calling test.
    ASSERT_EQ(m.results.size(), zorva::validate::catalogue().size()) << c.module << ": every check reports";
    for (const auto& r : m.results) {
        std::string where = std::string(c.module) + " " + r.id + ": " + r.message;
        // Looked up first, so an id that stood in both lists would be held to the expected
        // failure.
        if (auto it = c.notPassing.find(r.id); it != c.notPassing.end()) {
            EXPECT_EQ(r.status, it->second.status) << where;
            EXPECT_NE(r.message.find(it->second.says), std::string::npos) << where;
        } else if (c.skipped.count(r.id)) {
            EXPECT_EQ(r.status, zorva::validate::Status::Skip) << where;
            EXPECT_FALSE(r.message.empty()) << where << ": a skip gives its reason";
        } else {
            EXPECT_EQ(r.status, zorva::validate::Status::Pass) << where;
        }
    }
}

TEST(Validate, EachFaultyModuleIsCaughtByTheCheckMeantForItAndSoundOnesPass) {
    using S = zorva::validate::Status;
    // Watchdog_Indep and Watchdog_Window must pass all but the two checks they skip.
    // Fixture_KeepsName fails at lifecycle.c-heap, which few others need, so its skip list is much
    // shorter than kAfterBaseline.
    const std::vector<ValidateCase> cases = {
        {"Watchdog_Indep", false, {}, {"simulation.subsystems", "ports.proposals"}},
        {"Watchdog_Window", false, {}, {"simulation.subsystems", "ports.proposals"}},
        {"Fixture_Calls", true, {}, {"ports.proposals"}},
        {"Fixture_LeakyText",
         true,
         {{"run.host-buffers", {S::Fail, "1 host buffer (3 bytes) left unreleased by code generation"}}},
         kAfterBaseline},
        {"Fixture_OutOfPorts",
         true,
         {{"run.faults", {S::Fail, "ssSetInputPortDirectFeedThrough: input port 1 does not exist"}}},
         kAfterBaseline},
        {"Fixture_KeepsName",
         true,
         {{"lifecycle.c-heap", {S::Fail, "mdlTerminate does not free what the block allocated"}}},
         {"sizes.repeat", "simulation.subsystems", "ports.proposals"}},
    };
    for (const auto& c : cases) {
        auto report = zorva::validate::validate(
            options(c.testModule ? zorva::test::testModuleDir() : zorva::test::moduleDir(), {c.module}));
        ASSERT_EQ(report.modules.size(), 1u);
        expectOutcomes(c, report.modules[0]);
        // Skips don't spoil the overall verdict: the cases with skips but no expected failure must
        // still be ok.
        EXPECT_EQ(report.ok(), c.notPassing.empty()) << c.module;
    }
}

TEST(Validate, HintsLeadTheSearchForAcceptedTextsAndTheLiteralRounds) {
    auto o = options(zorva::test::testModuleDir(), {"Fixture_Calls"});
    o.checks = {"params.baseline", "fuzz.literals"};
    // Captures the options by reference, so the second call sees the hints set in between. The
    // report is a named local because a range loop over a member of a temporary would outlive it.
    auto results = [&] {
        std::map<std::string, std::string> by;
        auto report = zorva::validate::validate(o);
        for (const auto& r : report.modules[0].results)
            by[r.id] = zorva::validate::statusName(r.status) + (": " + r.message);
        return by;
    };
    auto plain = results();
    // Compared whole, since the accepted texts are the point here. Without hints the search
    // settles on "1" for both parameters. A missing check would give an empty string from the map
    // and fail the comparison.
    EXPECT_EQ(plain["params.baseline"], "pass: accepts [\"1\", \"1\"] through update, simulation and code generation");
    EXPECT_NE(plain["fuzz.literals"].find("of check-box values and numbers"), std::string::npos)
        << plain["fuzz.literals"];
    // The callback ignores the module name it is given, as this test runs a single module.
    o.hints = [](std::string_view) {
        zorva::validate::ModuleHints h;
        // The first parameter gets a text to try and the second gets none. The baseline therefore
        // moves from ["1", "1"] to ["Main_Timer", "1"].
        h.params = {{"Name", zorva::validate::ParamKind::Text, {"Main_Timer"}},
                    {"Elements", zorva::validate::ParamKind::Number, {}}};
        return h;
    };
    auto hinted = results();
    EXPECT_EQ(hinted["params.baseline"],
              "pass: accepts [\"Main_Timer\", \"1\"] through update, simulation and code generation");
    // The 20 is the number of rounds set by options(), so the two must be changed together.
    EXPECT_NE(hinted["fuzz.literals"].find("pass: 20 rounds of the block's literals"), std::string::npos)
        << hinted["fuzz.literals"];
}

TEST(Validate, AFileThatIsNoModuleFailsToLoadAndTheRestIsSkipped) {
    std::string dir = zorva::test::tempPath("junk");
    std::filesystem::create_directories(dir);
    // The platform's module suffix makes the search take this text file for a module, so it fails
    // at loading rather than being overlooked.
    std::ofstream(dir + "/Junk_Block" + zorva::platform::kModuleSuffix) << "not a shared object";
    auto report = zorva::validate::validate(options(dir, {}));
    // Done before the assertions, because a failed ASSERT returns at once and would leave the
    // folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(report.modules.size(), 1u);
    const auto& results = report.modules[0].results;
    ASSERT_EQ(results.size(), zorva::validate::catalogue().size());
    // Loading has to be the first entry: the loop below takes everything after index 0 as
    // depending on it.
    EXPECT_EQ(results[0].id, "module.loads");
    EXPECT_EQ(results[0].status, zorva::validate::Status::Fail);
    EXPECT_NE(results[0].message.find("module \"Junk_Block\" does not load"), std::string::npos) << results[0].message;
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i].status, zorva::validate::Status::Skip) << results[i].id << ": " << results[i].message;
    EXPECT_FALSE(report.ok());
}

TEST(Validate, ACrashAndAHangAreReportedAndTheOtherChecksStillRun) {
    auto o = options(zorva::test::testModuleDir(), {"Fixture_Unruly"});
    // The crash must be told by its exit, before the limit that tells the hang. Under Wine a crash
    // first starts the system's debugger, which on a busy machine takes seconds.
    const bool windows = std::string(zorva::platform::kPlatformName) == "Windows";
    // Kept as an int because std::to_string of a double would give "3.000000", and the expected
    // message says "3 s".
    const int limit = windows ? 20 : 3;
    o.timeoutSeconds = limit;
    const std::string hung = "hung: no result within the time limit of " + std::to_string(limit) + " s";
    // The first two provoke the crash and the hang. The other two show that the run goes on after
    // them.
    o.checks = {"bind.name-mismatch", "params.count-over", "params.count-short", "fuzz.empty-texts"};
    auto report = zorva::validate::validate(o);
    ASSERT_EQ(report.modules.size(), 1u);
    std::map<std::string, zorva::validate::CheckResult> by;
    for (const auto& r : report.modules[0].results) by[r.id] = r;
    // Asserted before any lookup, since operator[] on a map would quietly insert a default result
    // for a missing id.
    ASSERT_TRUE(by.count("bind.name-mismatch") && by.count("params.count-over"));
    EXPECT_EQ(by["bind.name-mismatch"].status, zorva::validate::Status::Crash);
    EXPECT_EQ(by["bind.name-mismatch"].message.rfind("crashed: ", 0), 0u) << by["bind.name-mismatch"].message;
    // A hang has the same status as a crash; just the message tells them apart, so both tests
    // compare its beginning.
    EXPECT_EQ(by["params.count-over"].status, zorva::validate::Status::Crash);
    EXPECT_EQ(by["params.count-over"].message.rfind(hung, 0), 0u)
        << by["params.count-over"].message;
    // Two of these, params.count-short and fuzz.empty-texts, were selected. The other five run
    // because a selected check needs them, directly or through another.
    for (const char* id : {"module.loads", "params.declared-count", "params.count-short", "params.baseline",
                           "run.faults", "run.host-buffers", "fuzz.empty-texts"}) {
        ASSERT_TRUE(by.count(id)) << id << " runs: it is selected or needed";
        EXPECT_EQ(by[id].status, zorva::validate::Status::Pass) << id << ": " << by[id].message;
    }
    // A check that is neither selected nor needed is left out of the report altogether; it is not
    // listed as a skip.
    EXPECT_FALSE(by.count("fuzz.random-texts")) << "not selected";
    EXPECT_FALSE(report.ok());
}

// Each way a child may end, as a row: what the child does (run in this test program, started
// anew with --isolation-row NAME) and what the parent must report.
struct IsolationRow {
    // Also the name passed to the child on its command line. The lookup in main takes the first
    // match, so names have to be unique.
    const char* what;
    // Called just in the child process. The parent reads the other fields and judges what comes
    // back.
    std::function<zorva::validate::Outcome()> fn;
    zorva::validate::Status status;
    const char* says;
    bool posixOnly;  // ends by a POSIX signal of its own
};

// Parent and child are the same program and build the same table, so a name is enough to agree on
// what to run; the function itself never has to cross between processes.
const std::vector<IsolationRow>& isolationRows() {
    using zorva::validate::Outcome;
    using zorva::validate::Status;
    static const std::vector<IsolationRow> rows = {
        {"returns",
         [] {
             return Outcome{Status::Fail, "said so", {{"k", 1}}};
         },
         Status::Fail, "said so", false},
        {"throws", []() -> Outcome { throw std::runtime_error("boom"); }, Status::Crash, "an exception escaped: boom",
         false},
        {"is killed",
         []() -> Outcome {
             // Signal 9 can't be caught or ignored on POSIX, so the child has no chance to report
             // anything. The return after it just satisfies the lambda's type.
             std::raise(9);
             return {};
         },
         Status::Crash, "crashed: killed by signal 9", true},
        {"crashes",
         []() -> Outcome {
             // How such a crash is described depends on the platform, so the row expects no more
             // than the common beginning of the message.
             std::raise(SIGSEGV);
             return {};
         },
         Status::Crash, "crashed: ", false},
        {"exits", []() -> Outcome { std::_Exit(3); }, Status::Crash, "crashed: exited with status 3 before reporting",
         false},
        {"hangs",
         []() -> Outcome {
             // The parent must still know this step after killing the child, and it has to appear
             // in the message after "during:".
             zorva::validate::progress("step 2 of 5");
             for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
         },
         Status::Crash, "hung: no result within the time limit of 0.5 s, killed (during: step 2 of 5)", false},
        {"prints",
         [] {
             // Written through both C stdio and iostreams, and flushed at once, so that the stray
             // text is really out before the result is sent. It must not end up in the result or
             // spoil its reading.
             std::printf("stray output\n");
             std::fflush(stdout);
             std::cout << "more stray output" << std::endl;
             return Outcome{Status::Pass, std::string(100000, 'x'), {}};
         },
         Status::Pass, "xxxx", false},
        {"facts",
         [] {
             return Outcome{Status::Pass, "", {{"k", 1}}};
         },
         Status::Pass, "", false},
        {"long",
         [] {
             return Outcome{Status::Pass, std::string(100000, 'y'), {}};
         },
         Status::Pass, "yyyy", false},
        {"echoes",
         [] {
             // Run with no input in the table loop, where it gives an empty message. The test
             // calls it again with a large input.
             return Outcome{Status::Pass, zorva::platform::readStandardInput(), {}};
         },
         Status::Pass, "", false},
    };
    return rows;
}

// Starts this same executable with exactly the two arguments main looks for. The path comes from
// the platform and not from argv, so it does not depend on how the tests were started.
zorva::validate::Outcome isolated(const std::string& row, double timeout, const std::string& input = "") {
    return zorva::validate::runIsolated({zorva::platform::executablePath(), "--isolation-row", row}, input, timeout);
}

TEST(Isolation, EveryWayAChildEndsIsReported) {
    for (const auto& r : isolationRows()) {
        if (r.posixOnly && std::string(zorva::platform::kPlatformName) == "Windows") continue;  // no such signal
        bool hangs = std::string(r.what) == "hangs";
        // The hanging row's limit has to match the "0.5 s" in its expected message. The others get
        // 30 seconds, so a busy machine does not turn a slow child into a hang.
        zorva::validate::Outcome o = isolated(r.what, hangs ? 0.5 : 30);
        EXPECT_EQ(o.status, r.status) << r.what << ": " << o.message;
        EXPECT_NE(o.message.find(r.says), std::string::npos) << r.what << ": " << o.message;
    }
    // The loop above compares status and message alone, so the data a child sends back is checked
    // here.
    EXPECT_EQ(isolated("facts", 5).data["k"], 1) << "facts come back from the child";
    EXPECT_EQ(isolated("long", 5).message.size(), 100000u) << "a long message arrives whole";
    // More than a pipe usually holds at once, 64 KiB by default on Linux. It arrives whole just
    // when writing to the child and reading from it go on together; otherwise each side could wait
    // for the other.
    std::string input(300000, 'i');
    EXPECT_EQ(isolated("echoes", 5, input).message, input) << "the input arrives whole";
    // A program that can't be started is reported as a crash like any other bad end. It must not
    // throw.
    EXPECT_EQ(zorva::validate::runIsolated({"/no/such/program"}, "", 5).status, zorva::validate::Status::Crash);
}

TEST(Isolation, ACheckRunsTheSameInAChildAndInProcess) {
    auto o = options(zorva::test::moduleDir(), {"Watchdog_Window"});
    // Takes id, status and message of each result, so a difference in wording counts as much as
    // one in outcome.
    auto lines = [](const zorva::validate::Report& r) {
        std::vector<std::string> v;
        for (const auto& x : r.modules[0].results)
            v.push_back(x.id + " " + zorva::validate::statusName(x.status) + ": " + x.message);
        return v;
    };
    auto isolatedRun = lines(zorva::validate::validate(o));
    // The options are otherwise unchanged. The same seed gives the same rounds, so any difference
    // must come from running the checks without a child.
    o.inProcess = true;
    EXPECT_EQ(lines(zorva::validate::validate(o)), isolatedRun);
}

TEST(ValidateCli, EndingValidateEndsTheChildOfItsRunningCheck) {
    if (std::string(zorva::platform::kPlatformName) == "Windows")
        GTEST_SKIP() << "POSIX signals (on Windows a job object ends the children with their parent)";
    for (const char* sig : {"TERM", "HUP"}) {
        // The macros are joined to the text around them by the compiler, so both must be string
        // literals.
        std::string cmd = "sh " ZORVA_SOURCE_DIR "/tests/tool/scripts/validate_term.sh " ZORVA_HOST_EXE " " +
                          zorva::test::testModuleDir() + " " + sig;
        // This is the raw value from std::system. On Linux the script's exit status sits in the
        // high byte, so a failure shows up as 256 for status 1, 768 for 3 and 1024 for 4.
        int rc = std::system(cmd.c_str());
        EXPECT_EQ(rc, 0) << "SIG" << sig
                         << ": 1: the hanging check's child outlived validate; 3: it never "
                            "started; 4: validate did not end";
    }
}

TEST(Validate, TheSameSeedReplaysTheSameRounds) {
    auto o = options(zorva::test::testModuleDir(), {"Fixture_Calls"});
    // The first two are the fuzz checks whose messages report on their rounds.
    o.checks = {"fuzz.random-texts", "fuzz.literals", "record.roundtrip", "instances.independent"};
    auto messages = [](const zorva::validate::Report& r) {
        std::vector<std::string> m;
        for (const auto& x : r.modules[0].results) m.push_back(x.id + ": " + x.message);
        return m;
    };
    auto first = messages(zorva::validate::validate(o));
    EXPECT_EQ(messages(zorva::validate::validate(o)), first);
    std::set<std::vector<std::string>> others;
    // Two seeds may give the same messages by chance. The test therefore gathers the messages of
    // four seeds in a set and asks for no more than two different ones.
    for (std::uint64_t seed : {8u, 9u, 10u}) {
        o.seed = seed;
        others.insert(messages(zorva::validate::validate(o)));
    }
    others.insert(first);
    EXPECT_GT(others.size(), 1u) << "the seed decides the rounds (their refusal counts differ)";
}

TEST(Validate, RefusesBadRequestsBeforeRunningAnything) {
    // Each row spoils one field of otherwise good options. Infinity and NaN have rows of their
    // own, since NaN compares false with every number and would slip past a test written as "below
    // the minimum or above the maximum".
    const std::vector<std::pair<std::function<void(zorva::validate::Options&)>, std::string>> rows = {
        {[](zorva::validate::Options& o) { o.modules = {"../modules/Watchdog_Indep"}; },
         "is not a valid S-function name"},
        {[](zorva::validate::Options& o) { o.modules = {"/etc/passwd"}; }, "is not a valid S-function name"},
        {[](zorva::validate::Options& o) { o.modules = {"No_Such_Block"}; }, "no module \"No_Such_Block\" in"},
        {[](zorva::validate::Options& o) { o.checks = {"no.such-check"}; }, "no check \"no.such-check\""},
        {[](zorva::validate::Options& o) { o.moduleDir = "/nonexistent/folder"; }, "no module in /nonexistent/folder"},
        {[](zorva::validate::Options& o) { o.rounds = 0; }, "--rounds"},
        {[](zorva::validate::Options& o) { o.timeoutSeconds = 0; },
         "--timeout must be more than 0 and at most 86400 seconds"},
        {[](zorva::validate::Options& o) { o.timeoutSeconds = -1; },
         "--timeout must be more than 0 and at most 86400 seconds"},
        {[](zorva::validate::Options& o) { o.timeoutSeconds = 86401; },
         "--timeout must be more than 0 and at most 86400 seconds"},
        {[](zorva::validate::Options& o) { o.timeoutSeconds = std::numeric_limits<double>::infinity(); }, "not inf"},
        {[](zorva::validate::Options& o) { o.timeoutSeconds = std::numeric_limits<double>::quiet_NaN(); }, "not nan"},
    };
    for (const auto& [apply, says] : rows) {
        auto o = options(zorva::test::moduleDir(), {});
        apply(o);
        try {
            // Must throw UsageError. Another exception type is not caught here and fails the test,
            // and a normal return reaches the failure on the next line.
            zorva::validate::validate(o);
            ADD_FAILURE() << "accepted; expected: " << says;
        } catch (const zorva::validate::UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

// Every deliverable passes; it warns only where its specified behaviour meets a documented host
// rule: a sample time stated with a count of 0 declared, and default-type methods that set their
// ports whatever was proposed to them.
TEST(Validate, EveryDeliverableModulePasses) {
    // A pair listed here has to warn. If a module stops meeting the rule, its entry must go, or
    // the test fails.
    const std::map<std::string, std::set<std::string>> warned = {
        {"Can_Events", {"rule.sample-time-index"}},    {"Hrtim_Halt", {"rule.sample-time-index"}},
        {"Hrtim_Readout", {"rule.sample-time-index"}}, {"Hrtim_Run", {"rule.sample-time-index"}},
        {"Hrtim_Trigger", {"rule.sample-time-index"}}, {"I2s_Fetch", {"rule.default-types"}},
        {"I2s_Setup", {"rule.default-types"}},
    };
    auto report = zorva::validate::validate(options(zorva::test::moduleDir(), {}));
    // With no modules the loops below would check nothing and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(report.modules.empty());
    for (const auto& m : report.modules) {
        auto w = warned.find(m.name);
        for (const auto& r : m.results) {
            std::string where = m.name + " " + r.id + ": " + zorva::validate::statusName(r.status) + ": " + r.message;
            if (w != warned.end() && w->second.count(r.id)) {
                EXPECT_EQ(r.status, zorva::validate::Status::Warn) << where;
            } else {
                // A warning outside the table counts as a failure here, although the report itself
                // would still be ok.
                EXPECT_TRUE(r.status == zorva::validate::Status::Pass || r.status == zorva::validate::Status::Skip)
                    << where;
            }
        }
    }
    EXPECT_TRUE(report.ok());
}

// ---- One faulty fixture per check -----------------------------------------------------------

// A test module with one deliberate fault, the check meant to catch it, and what its message says.
struct CaughtBy {
    const char* module;
    // Null for the fixture without a fault, so each use has to test it before comparing or
    // printing.
    const char* check;
    const char* says;
};

// Every check of the catalogue, and the test module that it, and only it, fails.
const std::vector<CaughtBy>& faultyFixtures() {
    // A local static is built on first use. The parameterised suite below reads it while tests are
    // being registered, and this way it does not depend on the order in which globals are set up.
    static const std::vector<CaughtBy> rows = {
        {"Fixture_NoEntry", "module.loads", "module \"Fixture_NoEntry\" does not export mexFunction"},
        {"Fixture_ExtraExport", "module.exports",
         "exports fixtureLabelLength, mexFunction, mexfilerequiredapiversion; expected exactly mexFunction, "
         "mexfilerequiredapiversion"},
        {"Fixture_OldApiVersion", "module.api-version",
         "mexfilerequiredapiversion yields 131467 and 0x06000000; expected 131467 and 0x07000000"},
        {"Fixture_AnyName", "bind.name-mismatch", "instead of Simulink:SFunctions:SimStructSFunctionNameMismatch"},
        {"Fixture_CountLate", "params.declared-count", "declares no parameter count (ssSetNumSFcnParams)"},
        {"Fixture_LastOptional", "params.count-short", "declares input ports after a count mismatch"},
        {"Fixture_ExtraIgnored", "params.count-over", "declares input ports after a count mismatch"},
        {"Fixture_StrayLiteral", "params.baseline", "refuses every text tried for parameter 0"},
        {"Fixture_OutOfPorts", "run.faults", "ssSetInputPortDirectFeedThrough: input port 1 does not exist"},
        {"Fixture_LeakyText", "run.host-buffers", "1 host buffer (3 bytes) left unreleased by code generation"},
        {"Fixture_KeepsName", "lifecycle.c-heap", "mdlTerminate does not free what the block allocated"},
        {"Fixture_SizesLeak", "sizes.repeat", "a second mdlInitializeSizes does not free what the first allocated"},
        {"Fixture_SharedTag", "instances.independent", "differs from running alone: /codegen/record/3/value"},
        {"Fixture_SilentRecord", "record.roundtrip", "code generation wrote no settings record"},
        {"Fixture_BareRefusal", "fuzz.random-texts",
         "unexplained error status in update: \"invalid character in label\""},
        {"Fixture_WrappingCount", "fuzz.literals", "ssSetNumInputPorts: negative count"},
        {"Fixture_LongLeak", "fuzz.long-texts", "(1048576 bytes)"},
        {"Fixture_EmptyAll", "fuzz.empty-texts",
         "[\"\", \"\", \"\"]: unexplained error status in update: \"nothing configured\""},
        {"Fixture_VagueNonText", "fuzz.non-text", "the error does not name the numeric parameter"},
        {"Fixture_AssumesGeneric", "host.missing-services",
         "no generic service: module fault: Fixture_AssumesGeneric: mdlInitializeSizes: ssCallGenericFcn: the host "
         "does not "
         "offer the generic service"},
        {"Fixture_WriterIgnored", "host.failing-writer",
         "code generation reports success although the settings writer failed"},
        {"Fixture_ExternalMode", "host.sim-modes", "external-mode update: module fault"},
        {"Fixture_BareEnableError", "simulation.subsystems",
         "every enable function refuses: unexplained error status in simulation: \"subsystem refused\""},
        {"Fixture_TypeElsewhere", "ports.proposals", "input 0 proposed double: module fault"},
        // The platform's documented rules the stand-in notes: the check warns, and fails nothing.
        {"Fixture_ZeroTwice", "rule.zero-once", "ssSetDataTypeZero: a second zero value for FIXTURE_WORD"},
        {"Fixture_DefaultRetypes", "rule.default-types",
         "met in input 0 proposed int16: mdlSetDefaultPortDataTypes: ssSetInputPortDataType: input 0: int16 changed "
         "to double"},
        {"Fixture_DefaultResizes", "rule.default-dimensions",
         "met in input 0 proposed width 3: mdlSetDefaultPortDimensionInfo: ssSetInputPortWidth: width 3 changed to 1"},
        {"Fixture_TimeUncounted", "rule.sample-time-index",
         "mdlInitializeSampleTimes: ssSetSampleTime: sample time 0 with 0 declared"},
        {"Fixture_CallsUnenabled", "rule.enable-before-call",
         "mdlOutputs: ssCallSystemWithTid: element 0 called, never enabled"},
        {"Fixture_NoRoomCopy", "rule.get-string-room", "mxGetString: a copy into a buffer of 0 bytes"},
        {"Fixture_Sound", nullptr, ""},  // the block the others differ from: nothing fails
    };
    return rows;
}

// The checks that need id, directly or through others.
std::set<std::string> dependentsOf(const std::string& id) {
    // The id itself starts in the set, so its direct dependents are found by the same test as the
    // indirect ones. It is taken out again at the end.
    std::set<std::string> out = {id};
    // One pass is enough because of this order. If B needs A and C needs B, B has joined the set
    // before C is looked at.
    for (const auto& c : zorva::validate::catalogue())  // in run order: a check's needs come before it
        for (auto need : c.needs)
            if (out.count(std::string(need))) out.insert(std::string(c.id));
    out.erase(id);
    return out;
}

TEST(ValidateFixtures, EveryCheckHasAFixtureThatOnlyItCatches) {
    std::set<std::string> covered;
    for (const auto& r : faultyFixtures()) {
        // The sound fixture's row names no check and covers nothing.
        if (r.check) {
            // insert reports whether the id was new, so a second row for the same check shows up
            // here.
            EXPECT_TRUE(covered.insert(r.check).second) << r.check << " has two rows";
        }
    }
    for (const auto& c : zorva::validate::catalogue())
        EXPECT_TRUE(covered.count(std::string(c.id))) << c.id << " has no faulty fixture";
    // The loop above showed that each catalogue id is covered. With equal sizes there is no room
    // for an extra id, such as a misspelt one.
    EXPECT_EQ(covered.size(), zorva::validate::catalogue().size()) << "a row names a check the catalogue lacks";
}

// A row as test names and failure messages show it.
void PrintTo(const CaughtBy& r, std::ostream* os) {
    *os << r.module << " caught by " << (r.check ? r.check : "nothing");
}

class EachFaultyFixture : public ::testing::TestWithParam<CaughtBy> {};

// A check of a documented host rule: it warns where the rule is met, and never fails.
bool warns(const char* check) { return check && std::string_view(check).rfind("rule.", 0) == 0; }

// The whole catalogue on the fixture: exactly its check fails (or, for a rule, warns), with its
// message; the checks that need it are skipped; every other check passes or is skipped with a reason.
TEST_P(EachFaultyFixture, FailsExactlyTheCheckMeantForIt) {
    const CaughtBy& row = GetParam();
    const bool warning = warns(row.check);
    auto o = options(zorva::test::testModuleDir(), {row.module});
    o.rounds = 50;  // the validator's own default
    auto report = zorva::validate::validate(o);
    ASSERT_EQ(report.modules.size(), 1u);
    const auto& results = report.modules[0].results;
    ASSERT_EQ(results.size(), zorva::validate::catalogue().size());
    // For the sound fixture the set is empty, so each of its checks goes to the last branch and
    // has to pass or be skipped.
    const auto after = row.check ? dependentsOf(row.check) : std::set<std::string>{};
    // Gathered apart from the three branches, so that one comparison at the end shows the full
    // list of failed checks by name.
    std::vector<std::string> failed;
    for (const auto& r : results) {
        std::string where = std::string(row.module) + " " + r.id + ": " + zorva::validate::statusName(r.status) + ": " +
                            r.message;
        if (r.status == zorva::validate::Status::Fail || r.status == zorva::validate::Status::Crash)
            failed.push_back(r.id);
        // The null test has to come first, as comparing a std::string with a null pointer is
        // undefined.
        if (row.check && r.id == row.check) {
            EXPECT_EQ(r.status, warning ? zorva::validate::Status::Warn : zorva::validate::Status::Fail) << where;
            EXPECT_NE(r.message.find(row.says), std::string::npos) << where << "\nexpected to say: " << row.says;
        } else if (after.count(r.id)) {
            EXPECT_EQ(r.status, zorva::validate::Status::Skip) << where;
            // The wording separates a skip caused by the failed check from one the module brings
            // about itself, such as having no ports to propose to.
            EXPECT_EQ(r.message.rfind("needs ", 0), 0u) << where;
        } else {
            EXPECT_TRUE(r.status == zorva::validate::Status::Pass || r.status == zorva::validate::Status::Skip)
                << where;
            // A skip is tolerated here because some checks don't apply to some fixtures, but it
            // has to say why.
            if (r.status == zorva::validate::Status::Skip) {
                EXPECT_FALSE(r.message.empty()) << where;
            }
        }
    }
    // For a rule fixture the expected list is empty: its check warns, and a warning is not
    // gathered as a failure.
    EXPECT_EQ(failed, row.check && !warning ? std::vector<std::string>{row.check} : std::vector<std::string>{})
        << row.module;
    EXPECT_EQ(report.ok(), row.check == nullptr || warning) << "a warning fails nothing";
}

INSTANTIATE_TEST_SUITE_P(Validate, EachFaultyFixture, ::testing::ValuesIn(faultyFixtures()),
                         [](const ::testing::TestParamInfo<CaughtBy>& info) {
                             // Cuts the common prefix, so "Fixture_NoEntry" becomes "NoEntry".
                             // Each module name in the table must therefore begin with it, and
                             // what remains must be unique and made of characters GoogleTest
                             // accepts in a test name.
                             return std::string(info.param.module).substr(std::strlen("Fixture_"));
                         });

// ---- The command line ----------------------------------------------------------------------------

using Result = zorva::test::HostRun;

// Runs in no particular folder, unlike the output tests, which pass one.
Result host(const std::string& args) { return zorva::test::runHost(args); }

TEST(ValidateCli, ReportsForScriptsAndExitsOneOnAFailure) {
    Result r = host("validate --modules " + zorva::test::testModuleDir() +
                    " Fixture_LeakyText Fixture_Calls --json --seed 11 --rounds 5");
    // Asserted before parsing: after a refusal standard output is empty, and parse would throw and
    // hide the message on standard error.
    ASSERT_EQ(r.status, 1) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["seed"], 11);
    EXPECT_EQ(j["rounds"], 5);
    EXPECT_EQ(j["ok"], false);
    ASSERT_EQ(j["checks"].size(), zorva::validate::catalogue().size());
    for (const auto& c : j["checks"]) {
        EXPECT_FALSE(c["id"].get<std::string>().empty());
        EXPECT_FALSE(c["description"].get<std::string>().empty());
    }
    ASSERT_EQ(j["modules"].size(), 2u);
    // Modules come in the order of the command line, so index 0 is the leaky one and index 1 the
    // one that must not fail.
    EXPECT_EQ(j["modules"][0]["name"], "Fixture_LeakyText");
    int failed = 0;
    for (const auto& res : j["modules"][0]["results"])
        if (res["status"] == "fail") {
            ++failed;
            EXPECT_EQ(res["id"], "run.host-buffers");
        }
    EXPECT_EQ(failed, 1);
    for (const auto& res : j["modules"][1]["results"])
        EXPECT_TRUE(res["status"] == "pass" || res["status"] == "skip") << res;
    // The summary adds up both modules, and its one failure is the one counted above.
    EXPECT_EQ(j["summary"]["fail"], 1);
    EXPECT_EQ(j["summary"]["crash"], 0);
}

// A deliverable whose specified behaviour meets a documented host rule: the rule's check warns with
// the rule and where it was met, the summary counts it, and the exit status stays 0.
TEST(ValidateCli, AWarningNamesTheRuleAndLeavesTheExitStatus) {
    // Selecting a single check still runs what it needs, so the summary line below is matched from
    // " pass, 1 warn" on, without the number of passes.
    Result text = host("validate Hrtim_Run --check rule.sample-time-index --seed 3 --rounds 2");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  warn   rule.sample-time-index  ssSetSampleTime and ssSetOffsetTime take an index below "
                            "the count declared with ssSetNumSampleTimes; met in a model of one block: "
                            "mdlInitializeSampleTimes: ssSetSampleTime: sample time 0 with 0 declared"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(" pass, 1 warn, 0 fail, "), std::string::npos) << text.out;
    Result json = host("validate Hrtim_Run --check rule.sample-time-index --seed 3 --rounds 2 --json");
    EXPECT_EQ(json.status, 0) << json.err;
    auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["summary"]["warn"], 1);
    EXPECT_EQ(j["ok"], true);
    // Stays false if the check is missing from the report, so absence fails the test as well as a
    // wrong status.
    bool found = false;
    for (const auto& r : j["modules"][0]["results"])
        if (r["id"] == "rule.sample-time-index") found = r["status"] == "warn";
    EXPECT_TRUE(found) << json.out;
}

TEST(ValidateCli, ThePlainReportNamesEveryCheckAndPrintsTheSeed) {
    Result r = host("validate Watchdog_Indep --seed 5 --rounds 3");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const auto& c : zorva::validate::catalogue())
        EXPECT_NE(r.out.find(std::string(c.id)), std::string::npos) << c.id;
    EXPECT_NE(r.out.find("seed 5 (replay with --seed 5)"), std::string::npos) << r.out;

    // The seed is not known beforehand here, so the test looks for the start of the replay hint
    // without a number.
    Result fresh = host("validate Watchdog_Indep --rounds 2 --check fuzz.random-texts");
    ASSERT_EQ(fresh.status, 0) << fresh.out << fresh.err;
    EXPECT_NE(fresh.out.find("(replay with --seed "), std::string::npos) << "a run without --seed prints its seed";

    Result list = host("validate --list");
    ASSERT_EQ(list.status, 0);
    for (const auto& c : zorva::validate::catalogue()) {
        // The id and its description must stand together, two spaces apart, so an id printed
        // beside another check's text is caught.
        EXPECT_NE(list.out.find(std::string(c.id) + "  " + std::string(c.description)), std::string::npos) << c.id;
    }
}

TEST(ValidateCli, RefusesABadRequestWithExitStatusTwo) {
    // The same refusals as in the options test, now through argument parsing. "inf", "nan" and
    // "1e300" are refused by the range and not as malformed numbers, while a negative seed is
    // refused as no whole number.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"validate ../modules/Watchdog_Indep", "is not a valid S-function name"},
        {"validate No_Such_Block", "no module \"No_Such_Block\""},
        {"validate --check no.such-check", "no check \"no.such-check\""},
        {"validate --seed abc", "--seed must be a whole number"},
        {"validate --seed -3", "--seed must be a whole number"},
        {"validate --rounds 0", "--rounds must be a whole number from 1 to 1 000 000 000, not \"0\""},
        {"validate --modules /nonexistent/folder", "no module in /nonexistent/folder"},
        {"validate --timeout inf", "--timeout must be more than 0 and at most 86400 seconds"},
        {"validate --timeout nan", "--timeout must be more than 0 and at most 86400 seconds"},
        {"validate --timeout -1", "--timeout must be more than 0 and at most 86400 seconds"},
        {"validate --timeout 1e300", "--timeout must be more than 0 and at most 86400 seconds"},
    };
    for (const auto& [args, says] : rows) {
        Result r = host(args);
        // A refused request gives 2, which a script can tell from the 1 of a failed check.
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find(says), std::string::npos) << args << "\nstderr: " << r.err;
        EXPECT_TRUE(r.out.empty()) << args << ": nothing runs";
    }
}

}  // namespace

// This test program is also the child of the isolation rows and of the validator's checks.
int main(int argc, char** argv) {
    // Must come before anything GoogleTest does. The validator starts this executable again for
    // its checks, and a child that went on to the tests would run the whole suite and start
    // children of its own.
    if (zorva::validate::isChildInvocation(argc, argv)) return zorva::validate::runCheckChild();
    if (argc == 3 && std::strcmp(argv[1], "--isolation-row") == 0) {
        // Looks the name up in the table the parent used, then runs that row's function and sends
        // its outcome back.
        for (const auto& r : isolationRows())
            if (r.what == std::string(argv[2])) return zorva::validate::serveIsolated(r.fn);
        // Reached when no row has the name. The child ends without sending an outcome.
        return 2;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
