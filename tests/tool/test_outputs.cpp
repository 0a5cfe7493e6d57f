// Outputs written whole or not at all: each row a way for writing to go wrong (a file-size limit,
// a full device, a file the run reads or prints to, a run that never reaches code generation), with
// the exit status and message it must end with and the state of the previous code-generation
// file afterwards, byte for byte. No row leaves a temporary file behind.
#include "harness.hpp"

#include <zcatalog/catalog.hpp>

#include <zrun/output.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using zorva::test::slurp;

const std::string kDemo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
const std::string kErrors = std::string(ZORVA_SOURCE_DIR) + "/examples/errors.json";
const std::string kPrevious = "previous code-generation file\n";

// Ulimit, /dev/full and POSIX signals exist only there.
#ifdef _WIN32
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

// The code-generation file of a model as the runner lays it out, for comparison.
std::string codegenOf(const std::string& modelPath) {
    zorva::runner::Model model = zorva::runner::parseModel(
        slurp(modelPath), [](const std::string& s) { return zorva::catalog::paramNames(s); });
    return zorva::runner::codegenFile(zorva::test::run(model));
}

// A fresh folder holding only the previous file out.rtw (when there is one).
struct Folder {
    fs::path dir;
    explicit Folder(const std::string& stem, bool previous = true) : dir(zorva::test::tempPath(stem)) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (previous) std::ofstream(dir / "out.rtw", std::ios::binary) << kPrevious;
    }
    ~Folder() { fs::remove_all(dir); }
    std::string out() const { return (dir / "out.rtw").string(); }
    // Every entry but out.rtw and the files a row made on purpose (a temporary file left behind).
    std::vector<std::string> strays(const std::vector<std::string>& expected) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            if (name != "out.rtw" && std::find(expected.begin(), expected.end(), name) == expected.end())
                found.push_back(name);
        }
        return found;
    }
};

struct Shell {
    int status = -1;
    bool signalled = false;
    int signal = 0;
    std::string err;
};

// Runs a command line through the shell; zorva-host is $H, the folder $D.
Shell shell(const std::string& command, const Folder& f) {
    std::string err = zorva::test::tempPath("outputs.err");
    std::string line = "H='" + std::string(ZORVA_HOST_EXE) + "' D='" + f.dir.string() + "'; " + command;
    // Quote the whole line for sh -c: every ' becomes '\''.
    std::string quoted;
    for (char c : line) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    int rc = std::system(("sh -c '" + quoted + "' 2>" + err).c_str());
    Shell s;
    auto exit = zorva::test::exitOf(rc);
    s.signalled = exit.signalled;
    s.status = exit.status;
    if (kPosix && rc != -1 && ((rc >> 8) & 0xff) > 128) s.signal = ((rc >> 8) & 0xff) - 128;  // sh: 128 + signal
    s.err = slurp(err);
    std::remove(err.c_str());
    return s;
}

enum class After { Previous, Demo, Absent };

struct Row {
    const char* what;
    bool posixOnly;
    bool previous;        // out.rtw holds kPrevious before the command
    std::string command;  // $H zorva-host, $D the folder
    int status;
    std::string says;                    // in standard error; empty: standard error must be empty
    After after;                         // out.rtw afterwards
    std::vector<std::string> made = {};  // files the command line itself makes in $D
};

TEST(Outputs, EachFailureLeavesThePreviousFileAndSaysWhy) {
    if (!kPosix) GTEST_SKIP() << "its rows are command lines of the POSIX shell";
    const std::string demo = codegenOf(kDemo);
    const std::string run = "$H run " + kDemo;
    const std::vector<Row> rows = {
        {"a complete run replaces the file", false, true, run + " --rtw $D/out.rtw >/dev/null", 0, "", After::Demo},
        {"a complete run makes a new file", false, false, run + " --rtw $D/out.rtw >/dev/null", 0, "", After::Demo},
        {"the file-size limit is reached", true, true, "ulimit -f 2; " + run + " --rtw $D/out.rtw >/dev/null", 2,
         "cannot write $D/out.rtw: File too large; the previous file is left as it was", After::Previous},
        {"the file-size limit, no previous file", true, false, "ulimit -f 2; " + run + " --rtw $D/out.rtw >/dev/null",
         2, "File too large", After::Absent},
        {"a full device as the file", true, true, run + " --rtw /dev/full >/dev/null", 2,
         "cannot write /dev/full: not a regular file", After::Previous},
        {"the file is the model",
         false,
         true,
         "cp " + kDemo + " $D/model.json; $H run $D/model.json --rtw $D/model.json",
         2,
         "--rtw $D/model.json names the model file",
         After::Previous,
         {"model.json"}},
        {"the file is the model through a link",
         true,
         true,
         "cp " + kDemo + " $D/model.json; ln -s model.json $D/link.json; $H run $D/model.json --rtw $D/link.json",
         2,
         "names the model file",
         After::Previous,
         {"model.json", "link.json"}},
        {"the file is where standard output goes", false, true, run + " --rtw $D/out.rtw >$D/out.rtw", 2,
         "--rtw $D/out.rtw names the file standard output goes to", After::Absent},  // the shell emptied it
        {"the phases leave out code generation",
         false,
         true,
         "echo '{\"phases\": [\"update\"], \"blocks\": []}' >$D/m.json; $H run $D/m.json --rtw $D/out.rtw",
         2,
         "the model's phases leave out codegen",
         After::Previous,
         {"m.json"}},
        {"no phase at all",
         false,
         true,
         "echo '{\"phases\": [], \"blocks\": []}' >$D/m.json; $H run $D/m.json --rtw $D/out.rtw",
         2,
         "the model's phases leave out codegen",
         After::Previous,
         {"m.json"}},
        {"a block fails in code generation", false, true, "$H run " + kErrors + " --rtw $D/out.rtw >/dev/null", 1,
         "$D/out.rtw left as it was: code generation failed for blocks \"Watchdog with a missing text\" and \"I2S "
         "read given boolean\"",
         After::Previous},
        {"the folder does not exist", false, true, run + " --rtw $D/none/out.rtw >/dev/null", 2,
         "cannot write $D/none/out.rtw: No such file or directory", After::Previous},
        {"the file is a folder",
         false,
         true,
         "mkdir $D/sub; " + run + " --rtw $D/sub >/dev/null",
         2,
         "cannot write $D/sub: not a regular file",
         After::Previous,
         {"sub"}},
        {"standard output is a full device (run)", true, true, run + " --rtw $D/out.rtw >/dev/full", 2,
         "cannot write standard output: No space left on device", After::Demo},
        {"standard output is a full device (run --json)", true, false, run + " --json >/dev/full", 2,
         "cannot write standard output: No space left on device", After::Absent},
        {"standard output is a full device (lint)", true, false, "$H lint " + kDemo + " >/dev/full", 2,
         "cannot write standard output: No space left on device", After::Absent},
        {"standard output is a full device (describe)", true, false, "$H describe Tim_Setup >/dev/full", 2,
         "cannot write standard output: No space left on device", After::Absent},
        {"standard output is closed", true, false, "$H describe >&-", 2,
         "cannot write standard output: Bad file descriptor", After::Absent},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.posixOnly && !kPosix) {
            std::cout << "skipped on this platform (ulimit, /dev/full or POSIX signals): " << row.what << "\n";
            continue;
        }
        Folder f("outputs", row.previous);
        Shell s = shell(row.command, f);
        auto expand = [&](std::string text) {
            for (std::size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, f.dir.string());
            return text;
        };
        EXPECT_FALSE(s.signalled) << s.err;
        EXPECT_EQ(s.status, row.status) << s.err;
        if (row.says.empty()) {
            EXPECT_EQ(s.err, "");
        } else {
            EXPECT_NE(s.err.find(expand(row.says)), std::string::npos) << s.err;
        }
        bool exists = fs::exists(f.out());
        switch (row.after) {
            case After::Previous:
                ASSERT_TRUE(exists);
                EXPECT_EQ(slurp(f.out()), kPrevious);
                break;
            case After::Demo:
                ASSERT_TRUE(exists);
                EXPECT_EQ(slurp(f.out()), demo);
                break;
            case After::Absent:
                if (exists) {
                    EXPECT_EQ(slurp(f.out()), "");  // only what the shell made
                }
                break;
        }
        EXPECT_EQ(f.strays(row.made), std::vector<std::string>{}) << "a temporary file was left behind";
    }
}

// Two runs of different models writing one file at once: the file ends as one run's output whole.
TEST(Outputs, TwoRunsAtOnceLeaveOneWholeFile) {
    if (!kPosix) GTEST_SKIP() << "runs two commands at once through the POSIX shell";
    const std::string demo = codegenOf(kDemo);
    const std::string other = std::string(ZORVA_SOURCE_DIR) + "/examples/can_node.json";
    const std::string can = codegenOf(other);
    for (int round = 0; round < 5; ++round) {
        Folder f("outputs_race");
        Shell s = shell("$H run " + kDemo + " --rtw $D/out.rtw >/dev/null & $H run " + other +
                            " --rtw $D/out.rtw >/dev/null & wait",
                        f);
        EXPECT_EQ(s.err, "");
        std::string got = slurp(f.out());
        EXPECT_TRUE(got == demo || got == can)
            << "round " << round << ": " << got.size() << " bytes, neither run's output";
        EXPECT_EQ(f.strays({}), std::vector<std::string>{});
    }
}

// A signal that ends the process while the file is being written, sent at a known point: after
// half of the new text is written. The child ends by that signal, the previous file is untouched,
// the temporary file is gone.
TEST(Outputs, ASignalWhileWritingLeavesThePreviousFile) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX signals";
#else
    struct Case {
        int signal;
        const char* name;
        bool previous;  // a file stands where the output goes
        const char* says;
    };
    const char* const kLeft = "; the previous file is left as it was\n";
    const char* const kNone = "; no file is written\n";
    for (Case c : {Case{SIGTERM, "SIGTERM", true, kLeft}, Case{SIGINT, "SIGINT", true, kLeft},
                   Case{SIGHUP, "SIGHUP", true, kLeft}, Case{SIGTERM, "SIGTERM, no previous file", false, kNone}}) {
        SCOPED_TRACE(c.name);
        Folder f("outputs_signal", c.previous);
        const std::string err = (f.dir / "stderr.txt").string();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int log = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 2);
            zorva::runner::OutputFile out(f.out());
            out.stream() << std::string(1 << 20, 'x');  // past the buffer: on disk already
            out.stream().flush();
            ::raise(c.signal);
            out.commit();
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        if (c.previous)
            EXPECT_EQ(slurp(f.out()), kPrevious);
        else
            EXPECT_FALSE(fs::exists(f.out()));
        EXPECT_EQ(slurp(err), std::string("zorva-host: ended by a signal before its output was complete") + c.says);
        EXPECT_EQ(f.strays({"stderr.txt"}), std::vector<std::string>{});
    }
#endif
}

// In-process: an output that is never committed leaves no trace; a committed one replaces the
// file whole, keeping its permissions.
TEST(Outputs, OnlyACommitReplacesTheFile) {
    Folder f("outputs_commit");
    {
        zorva::runner::OutputFile out(f.out());
        out.stream() << "abandoned";
    }
    EXPECT_EQ(slurp(f.out()), kPrevious);
    EXPECT_EQ(f.strays({}), std::vector<std::string>{});
    fs::permissions(f.out(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    {
        zorva::runner::OutputFile out(f.out());
        out.stream() << "new text\n";
        out.commit();
    }
    EXPECT_EQ(slurp(f.out()), "new text\n");
    if (kPosix) {
        EXPECT_EQ(fs::status(f.out()).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    EXPECT_EQ(f.strays({}), std::vector<std::string>{});
}

// A large output goes through the stream's buffer: every byte lands in order, however the text
// comes (single characters, short texts, texts longer than the buffer), with flushes between, and
// however large the file; and a write that fails on the way (the reader gone) is reported at the
// end.
TEST(Outputs, ALargeOutputLandsWholeAndInOrderAndAFailureOnTheWayIsReported) {
    std::string expected;
    Folder f("outputs_large", false);
    {
        zorva::runner::OutputFile out(f.out());
        for (int i = 0; i < 3000; ++i) {
            const std::string piece = std::to_string(i) +
                                      std::string(static_cast<std::size_t>(i * 37 % 300), 'a' + i % 26);
            out.stream() << piece;
            out.stream().put('\n');
            expected += piece + '\n';
            if (i % 1000 == 999) {
                const std::string large(200000 + static_cast<std::size_t>(i), 'L');
                out.stream() << large;
                expected += large;
                out.stream().flush();
            }
        }
        out.commit();
    }
    EXPECT_EQ(slurp(f.out()), expected);
    EXPECT_EQ(f.strays({}), std::vector<std::string>{});

    // A file of many megabytes, whose write-back the system is asked to start as it grows, lands
    // whole as well, and replaces the one before.
    expected.clear();
    {
        zorva::runner::OutputFile out(f.out());
        for (int i = 0; expected.size() < (25u << 20); ++i) {
            const std::string line = "line " + std::to_string(i) + " " +
                                     std::string(static_cast<std::size_t>(i % 97), '.') + "\n";
            out.stream() << line;
            expected += line;
        }
        out.commit();
    }
    EXPECT_TRUE(slurp(f.out()) == expected) << "the file of " << expected.size() << " bytes differs";
    EXPECT_EQ(f.strays({}), std::vector<std::string>{});
#ifndef _WIN32
    // The reader is gone before the first full buffer is written: that write fails, and so does
    // every later one.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    {
        zorva::runner::CheckedBuf buf(fds[1]);
        std::ostream os(&buf);
        os << std::string(40000, 'x');  // less than a buffer: still held
        ::close(fds[0]);
        for (int i = 0; i < 100 && os; ++i) os << std::string(50000, 'y');
        EXPECT_FALSE(os.good()) << "the stream goes bad once a write has failed";
        EXPECT_FALSE(buf.flushAll());
        EXPECT_EQ(buf.error(), EPIPE);
    }
    ::close(fds[1]);
    std::signal(SIGPIPE, previous);
#endif
}

}  // namespace
