// Bounded input: each row a model file past one of the reader's bounds (size, nesting, blocks,
// steps × blocks), a file that is no regular file, or a text the reader must refuse before any
// tree is built (NUL, a key twice), with the exit status and the message naming the place, the
// limit and the option that raises it. Every row runs through both commands that read a model.
#include "harness.hpp"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

using zorva::test::slurp;

#ifdef _WIN32
constexpr bool kPosix = false;
#else
// Decides two things: how host() hands its line to the system shell, and whether the rows marked
// posixOnly and the memory-limit test run at all.
constexpr bool kPosix = true;
#endif
// Address-sanitized builds reserve more address space than a memory limit leaves.
constexpr bool kSanitized = zorva::host::kAddressSanitized;

// Puts depth opening brackets before inner and as many closing ones after it, so the text stays
// balanced: nested(60000) is 120001 characters. The object around it in a row is a level too, so
// nested(63) inside it reaches exactly 64 levels and nested(200) needs a limit of 201.
std::string nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<std::size_t>(depth), '[') + inner +
           std::string(static_cast<std::size_t>(depth), ']');
}

// This text is 53 characters long, and the column expected in the row with more blocks than the
// limit depends on that, so a change here moves the column.
const std::string kWatchdog = R"({"sfunction": "Watchdog_Indep", "params": ["1", "2"]})";

// A comma goes before each block but the first, without a space. The head is 12 characters, so
// blocks[0] stands at column 13 and each further block 54 columns on: blocks[3] is at 13 + 3 × 54
// = 175, the column its row expects. blocks(1) is 67 bytes, over the limit of 40 and under that of
// 1000.
std::string blocks(int n) {
    std::string s = R"({"blocks": [)";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + kWatchdog;
    return s + "]}";
}

struct Row {
    const char* what;
    std::string model;  // the model file's text
    std::string input;  // how zorva-host gets it: "file", "stdin", or a shell word naming it ("/dev/zero")
    std::string extra;  // more options
    // The exit status expected of run. For lint a 0 here also allows 1, while a 2 is expected of
    // both commands.
    int status;
    std::string says;  // in standard error ("" : standard error must be empty)
    bool posixOnly = false;
};

// Kept apart from status because a process ended by a signal has no exit status of its own to
// compare.
struct Outcome {
    int status = -1;
    bool signalled = false;
    std::string err;
};

// Runs zorva-host once through the shell and gives back how it ended and its standard error;
// standard output goes to a file that is removed unread. The prefix is shell text placed before
// the program, so "ulimit -v 60000; " sets its limit in the same shell that then starts
// zorva-host.
Outcome host(const std::string& command, const std::string& prefix = "") {
    std::string err = zorva::test::tempPath("bounds.err"), out = zorva::test::tempPath("bounds.out");
    std::string line = prefix + std::string(ZORVA_HOST_EXE) + " " + command + " >" + out + " 2>" + err;
    // On POSIX the whole line stands between single quotes, so neither command, prefix nor the
    // temporary paths may hold a single quote. The joined string is a temporary that lives until
    // std::system returns, which keeps its c_str() valid for the call.
    int rc = std::system(kPosix ? ("sh -c '" + line + "'").c_str() : line.c_str());
    Outcome o;
    auto exit = zorva::test::exitOf(rc);
    o.signalled = exit.signalled;
    o.status = exit.status;
    // Standard error must be read before the files are removed just below.
    o.err = slurp(err);
    std::remove(err.c_str());
    std::remove(out.c_str());
    return o;
}

// Writes each row's text to one shared file, then gives it to run and to lint. The first ASSERT
// that fails ends the whole test, while a failed EXPECT lets the remaining rows go on.
TEST(Bounds, EachModelPastABoundIsRefusedWhereItStands) {
    const std::string deep = nested(60000);
    // The columns follow from the limit of 64: the error stands at the bracket that opens level
    // 65. In {"x": [[… the object is level 1 and the first bracket, level 2, is at column 7, so
    // level 65 is at 7 + 63 = 70. Inside a block's params the first bracket is already level 4, at
    // column 55, which gives 55 + 61 = 116. Changing the text before the nesting changes the
    // column.
    const std::vector<Row> rows = {
        // Nesting: 60 000 levels (120 KB) in each place a model may hold a value.
        {"deep in an unknown field", R"({"x": )" + deep + R"(, "blocks": []})", "file", "", 2,
         "nested deeper than the limit of 64 lists and objects at line 1, column 70 (--max-depth raises it)"},
        {"deep in host", R"({"host": {"generic_service": )" + deep + R"(}, "blocks": []})", "file", "", 2,
         "nested deeper than the limit of 64 lists and objects at line 1, column 92"},
        {"deep in phases", R"({"phases": )" + deep + R"(, "blocks": []})", "file", "", 2,
         "nested deeper than the limit of 64 lists and objects at line 1, column 75"},
        {"deep in a block", R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": )" + deep + "}]}", "file", "", 2,
         "at line 1, column 116"},
        {"deep after a block", R"({"blocks": [)" + kWatchdog + ", " + deep + "]}", "file", "", 2,
         "nested deeper than the limit of 64"},
        {"deep objects",
         R"({"blocks": [], "x": )" +
             [] {
                 std::string s;
                 // Each level adds five characters, {"a":, instead of one. The first of them is
                 // level 2 at column 21, so level 65 opens at 21 + 63 × 5 = 336.
                 for (int i = 0; i < 60000; ++i) s += R"({"a":)";
                 return s + "1" + std::string(60000, '}');
             }() +
             "}",
         "file", "", 2, "nested deeper than the limit of 64 lists and objects at line 1, column 336"},
        {"deep on standard input", R"({"x": )" + deep + R"(, "blocks": []})", "stdin", "", 2,
         "standard input: nested deeper than the limit of 64"},
        {"at the limit it is only an unknown field", R"({"x": )" + nested(63) + R"(, "blocks": []})", "file", "", 2,
         "model: unknown field \"x\""},
        {"the limit raised", R"({"x": )" + nested(200) + R"(, "blocks": []})", "file", "--max-depth 201", 2,
         "model: unknown field \"x\""},
        // Files that are no model file, and the size limit.
        {"an endless device", "", "/dev/zero", "", 2,
         "cannot read model file /dev/zero: not a regular file (give \"-\" to read standard input)", true},
        {"a folder", "", "/", "", 2, "cannot read model file /: is a directory"},
        {"a file over the size limit", blocks(1), "file", "--max-model-bytes 40", 2,
         "the model file is larger than the limit of 40 bytes (--max-model-bytes raises it)"},
        {"standard input over the size limit", blocks(1), "stdin", "--max-model-bytes 40", 2,
         "standard input: the model file is larger than the limit of 40 bytes (--max-model-bytes raises it)"},
        {"endless standard input", "", "stdin-zero", "--max-model-bytes 100000", 2,
         "standard input: the model file is larger than the limit of 100000 bytes", true},
        {"within the size limit", blocks(1), "file", "--max-model-bytes 1000", 0, ""},
        // Blocks and block steps.
        {"more blocks than the limit", blocks(4), "file", "--max-blocks 3", 2,
         "blocks[3] at line 1, column 175: the model has more blocks than the limit of 3 (--max-blocks raises it)"},
        {"as many blocks as the limit", blocks(3), "file", "--max-blocks 3", 0, ""},
        {"more block steps than the limit", R"({"steps": 500001, "blocks": [)" + kWatchdog + "," + kWatchdog + "]}",
         "file", "--max-block-steps 1000000", 2,
         "steps: 500001 steps of 2 blocks are more block steps than the limit of 1000000 (--max-block-steps raises "
         "it)"},
        {"block steps at the limit", R"({"steps": 500000, "blocks": [)" + kWatchdog + "," + kWatchdog + "]}", "file",
         "--max-block-steps 1000000", 0, ""},
        {"many steps without simulation", R"({"steps": 1000000, "phases": ["update"], "blocks": [)" + kWatchdog + "]}",
         "file", "--max-block-steps 10", 0, ""},
        // Texts the reader refuses before it builds anything.
        {"NUL in a parameter",
         R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["x\u0000/etc/passwd", "2"]}]})", "file", "", 2,
         "a text holds the character NUL (\\u0000) at line 1, column 58; names and texts must not contain it"},
        {"NUL in a block name",
         "{\"blocks\": [\n {\"name\": \"a\\u0000b\", \"sfunction\": \"Watchdog_Indep\", \"params\": []}]}", "file", "",
         2, "a text holds the character NUL (\\u0000) at line 2, column 13"},
        {"NUL in a key", R"({"blocks": [], "\u0000": 1})", "file", "", 2, "NUL (\\u0000) at line 1, column 17"},
        {"an escaped backslash before u0000 is no NUL",
         R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["\\u0000", "2"]}]})", "file", "", 0, ""},
        {"a key twice at the top", "{\"steps\": 2,\n \"blocks\": [],\n \"steps\": 3}", "file", "", 2,
         "the key \"steps\" appears twice in one object: at line 1, column 2 and at line 3, column 2"},
        {"a key twice in a block",
         R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": [], "params": ["1", "2"]}]})", "file", "", 2,
         "the key \"params\" appears twice in one object: at line 1, column 45 and at line 1, column 59"},
        {"a parameter named twice",
         R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": {"IWDG_Prescaler": "4", "IWDG_Prescaler": "8"}}]})",
         "file", "", 2,
         "the key \"IWDG_Prescaler\" appears twice in one object: at line 1, column 56 and at line 1, column 79"},
        {"a key twice, once escaped", R"({"blocks": [], "st\u0065ps": 1, "steps": 2})", "file", "", 2,
         "the key \"steps\" appears twice in one object"},
        {"one key in two objects",
         R"({"host": {"dimension_info": true}, "blocks": [{"sfunction": "Watchdog_Indep", "params": ["1", "2"], "subsystems": {"0": "ok"}}]})",
         "file", "", 0, ""},
    };
    const std::string path = zorva::test::tempPath("bounds_model.json");
    for (const auto& row : rows) {
        // These rows read /dev/zero, by name or as standard input. They are reported as skipped
        // one by one, so the other rows still run.
        if (row.posixOnly && !kPosix) {
            std::cout << "skipped on this platform (needs POSIX devices): " << row.what << "\n";
            continue;
        }
        // Binary mode keeps newlines as they are, so byte counts and columns are the same on each
        // platform. The stream is a temporary, closed at the end of this statement, so the text is
        // complete on disk before zorva-host opens it. Opening truncates what the row before left.
        std::ofstream(path, std::ios::binary) << row.model;
        for (const char* command : {"run", "lint"}) {
            SCOPED_TRACE(std::string(row.what) + " (" + command + ")");
            std::string args = std::string(command) + " ";
            std::string prefix;
            // Turns the row's input into shell words: a path, a "-" with a redirection, or the
            // word itself, as "/" for the folder row.
            if (row.input == "file")
                args += path;
            else if (row.input == "stdin")
                args += "- <" + path;
            else if (row.input == "stdin-zero")
                args += "- </dev/zero";
            else
                args += row.input;
            // The options may follow a redirection, since the shell takes the redirection out:
            // "run - </dev/zero --max-model-bytes 100000" reaches the program without the middle
            // part.
            Outcome o = host(args + " " + row.extra);
            // Nesting 60000 deep can exhaust the stack of a reader that recurses, which would show
            // here as a signal and not as a refusal.
            ASSERT_FALSE(o.signalled) << o.err;
            int expected = row.status;
            if (std::string(command) == "lint" && expected == 0) {
                // lint warns (1) about a model without a configuration block; refusals are the same.
                EXPECT_TRUE(o.status == 0 || o.status == 1) << o.status << ": " << o.err;
            } else {
                EXPECT_EQ(o.status, expected) << o.err;
            }
            // An empty text asks for silence, not for no check. It holds for lint too, even when
            // it ends with 1, so its warnings must not go to standard error.
            if (row.says.empty()) {
                EXPECT_EQ(o.err, "");
            } else {
                EXPECT_NE(o.err.find(row.says), std::string::npos) << o.err;
            }
        }
    }
    std::remove(path.c_str());
}

// Running out of memory is said in plain words, with exit status 2.
TEST(Bounds, RunningOutOfMemoryIsSaidPlainly) {
    if (!kPosix) GTEST_SKIP() << "needs a POSIX memory limit (ulimit -v)";
    if (kSanitized) GTEST_SKIP() << "an address-sanitized program needs more address space than the limit leaves";
    const std::string path = zorva::test::tempPath("bounds_big.json");
    {
        // The inner scope closes the file before zorva-host is started, so all of it is on disk.
        std::ofstream out(path, std::ios::binary);
        // The padding is 40 × 2^20 = 41943040 spaces, which JSON allows between tokens, so the
        // model is valid and only its size in memory can stop it. The default size limit has to
        // lie above this, or the refusal would name that limit instead.
        out << R"({"blocks": [])" << std::string(40u << 20, ' ') << "}";
    }
    // ulimit -v counts units of 1024 bytes, so 60000 is about 58.6 MiB for the program, its
    // libraries and the 40 MiB text together.
    Outcome o = host("run " + path, "ulimit -v 60000; ");
    std::remove(path.c_str());
    EXPECT_FALSE(o.signalled) << o.err;
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("zorva-host: ran out of memory"), std::string::npos) << o.err;
    // An exception that nobody catches makes the C++ runtime print a message with this word, so
    // its absence shows that the program itself handled the failure.
    EXPECT_EQ(o.err.find("terminate"), std::string::npos) << o.err;
}

}  // namespace
