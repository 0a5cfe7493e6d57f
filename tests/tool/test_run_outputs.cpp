// zorva-host run's files and streams: no output may take the place of what the run reads, of
// another output or of where a standard stream goes; limits, names and streams refused in plain
// words before anything runs. Each row a command line and the refusal it must get, with nothing
// written.
#include "harness.hpp"

#include <zplat/platform.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using zorva::test::slurp;

// Both tests take the example model from under this root, which the build passes in as a macro.
// The first test works on a copy, so the original stays as the text to compare with; the second
// reads it in place or copies it inside the shell line.
const std::string kSource = ZORVA_SOURCE_DIR;

// The two texts are strings because they are put together at run time from the test's temporary
// folder; the label is a plain literal.
struct Row {
    const char* what;
    std::string args;  // after "zorva-host ", run in the row's folder
    // Looked for as a substring, so a row may give just the part of the message that tells its
    // refusal from the others.
    std::string says;  // on standard error
    bool posixOnly;    // a symbolic link
};

TEST(RunOutputs, EachClashOrBadNameIsRefusedBeforeAnythingRuns) {
    const bool windows = std::string(zorva::platform::kPlatformName) == "Windows";
    const std::string dir = zorva::test::tempPath("run_outputs");
    // A run that was cut short may have left the folder behind, and creating the symbolic link
    // below throws if the name is already taken.
    std::filesystem::remove_all(dir);
    // The subfolder stays empty. It has to exist so that a path through "sub/.." leads back to the
    // folder, which gives the rows a second spelling for the same file.
    std::filesystem::create_directories(dir + "/sub");
    const std::string model = dir + "/m.json", saved = dir + "/saved.rtw", noCodegen = dir + "/nocg.json";
    // This model lists the update phase alone, so a request for its code-generation file can't be
    // met. That row expects a refusal rather than an empty output.
    std::ofstream(noCodegen, std::ios::binary)
        << R"({"phases": ["update"], "blocks": [{"sfunction": "Watchdog_Indep", "params": ["1", "2"]}]})";
    // The folder "nowhere" is never made, so the link exists while its target does not. A plain
    // existence test follows the link and would report nothing there.
    if (!windows) std::filesystem::create_symlink(dir + "/nowhere/x.rtw", dir + "/dangling.rtw");
    const std::string limit = " must be a whole number from 1 to ";
    // Several rows name one file in two ways, such as x.rtw and sub/../x.rtw. As x.rtw is removed
    // before each run, the host can't find the clash by comparing files on disk and has to compare
    // where the paths lead. The long numbers, 1 followed by 300 or 40 zeros, are beyond any 64-bit
    // integer, so they must be refused rather than wrapped into range. Rows with an escape byte
    // expect it spelled out as the four characters \x1B.
    const std::vector<Row> rows = {
        {"the page over the saved file", "run " + model + " --expect " + saved + " --html " + saved,
         "--html " + saved + " names the saved code-generation file; choose another file", false},
        {"the page over a code-generation file not yet there",
         "run " + model + " --rtw " + dir + "/x.rtw --html " + dir + "/sub/../x.rtw",
         "names the code-generation file; choose another file", false},
        {"the code-generation file over the saved file", "run " + model + " --expect " + saved + " --rtw " + saved,
         "--rtw " + saved + " names the saved code-generation file", false},
        {"the code-generation file over the model", "run " + model + " --rtw " + dir + "/sub/../m.json",
         "names the model file; choose another file", false},
        {"the log over the saved file", "run " + model + " --expect " + saved + " --sarif " + saved,
         "--sarif " + saved + " names the saved code-generation file", false},
        {"the log over a code-generation file not yet there",
         "run " + model + " --rtw " + dir + "/x.rtw --sarif " + dir + "/sub/../x.rtw",
         "--sarif " + dir + "/sub/../x.rtw names the code-generation file", false},
        {"the log over the model by another path", "run " + model + " --sarif " + dir + "/sub/../m.json",
         "names the model file", false},
        {"the JUnit report over a page not yet there",
         "run " + model + " --expect " + saved + " --html " + dir + "/x.rtw --junit " + dir + "/sub/../x.rtw",
         "--junit " + dir + "/sub/../x.rtw names the HTML page", false},
        {"the JUnit report over the model", "run " + model + " --expect " + saved + " --junit " + model,
         "--junit " + model + " names the model file", false},
        {"the log over a JUnit report not yet there",
         "run " + model + " --expect " + saved + " --junit " + dir + "/x.rtw --sarif " + dir + "/./x.rtw",
         "names the JUnit report", false},
        {"a model without code generation to standard output", "run " + noCodegen + " --rtw -",
         "--rtw -: the model's phases leave out codegen", false},
        {"a symbolic link to nothing", "run " + model + " --rtw " + dir + "/dangling.rtw",
         "is a symbolic link to a file that is not there", true},
        {"a log as a symbolic link to nothing", "run " + model + " --sarif " + dir + "/dangling.rtw",
         "--sarif " + dir + "/dangling.rtw is a symbolic link to a file that is not there", true},
        {"no blocks", "run " + model + " --max-blocks 0", "--max-blocks" + limit + "10 000 000, not \"0\"", false},
        {"a number past any bound", "run " + model + " --max-blocks 1" + std::string(300, '0'),
         "--max-blocks" + limit + "10 000 000, not \"1000", false},
        {"no number", "run " + model + " --max-model-bytes lots",
         "--max-model-bytes" + limit + "1 000 000 000 000, not \"lots\"", false},
        {"fuzz rounds past any bound", "validate Watchdog_Indep --rounds 1" + std::string(40, '0'),
         "--rounds" + limit + "1 000 000 000, not \"1000", false},
        {"no seconds", "run " + model + " --isolate --timeout lots",
         "--timeout must be a number of seconds, not \"lots\"", false},
        {"no seconds for a check", "validate Watchdog_Indep --timeout 10s",
         "--timeout must be a number of seconds, not \"10s\"", false},
        {"a control character in a seed", "validate Watchdog_Indep --seed 1\x1b[2J",
         "--seed must be a whole number 0 or more, not \"1\\x1B[2J\"", false},
        {"a code-generation bound of nothing", "diff " + saved + " " + saved + " --max-codegen-bytes 0",
         "--max-codegen-bytes" + limit, false},
        {"a control character in a command", "fr\x1b[2Job", "unknown command \"fr\\x1B[2Job\"", false},
        {"a control character in an output's name", "run " + model + " --html " + dir + "/no\x1b[2J/p.html",
         "cannot write " + dir + "/no\\x1B[2J/p.html", false},
        {"a control character in a module name", "validate Fr\x1b[2Jx",
         "\"Fr\\x1B[2Jx\" is not a valid S-function name", false},
        {"a control character in a check's name", "validate --check Fr\x1b[2Jx", "no check \"Fr\\x1B[2Jx\"", false},
    };
    for (const auto& r : rows) {
        // The link these rows use was not created on Windows.
        if (r.posixOnly && windows) continue;
        SCOPED_TRACE(r.what);
        // Each row from the same files: a row that wrote over one does not hide the next row's fault.
        std::ofstream(saved, std::ios::binary) << "Block {\n  Name \"x\"\n}\n";
        // From the second row on the model already exists, and without the overwrite option
        // copy_file would throw.
        std::filesystem::copy_file(kSource + "/examples/demo.json", model,
                                   std::filesystem::copy_options::overwrite_existing);
        // Removing a file that is not there is no error, so this also suits the first row. It
        // makes the existence check at the end of the loop speak for this row alone.
        std::filesystem::remove(dir + "/x.rtw");
        auto run = zorva::test::runHost(r.args, dir);
        // Status 2 is the refusal; a check that ran and failed gives 1 instead. The expectations
        // don't stop the test, so one bad row still lets the later ones run.
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        // Checked on every row, not just those that pass an escape byte, since a raw one on a
        // terminal could clear the screen or hide the message.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "no control character echoed";
        EXPECT_EQ(run.out, "") << "nothing ran";
        EXPECT_EQ(slurp(saved), "Block {\n  Name \"x\"\n}\n") << "the saved file untouched";
        // Compared with the source tree's own copy, so a truncated or rewritten model shows up
        // whatever the host put there.
        EXPECT_EQ(slurp(model), slurp(kSource + "/examples/demo.json")) << "the model untouched";
        EXPECT_FALSE(std::filesystem::exists(dir + "/x.rtw"));
    }
    std::filesystem::remove_all(dir);
}

// Rows that need a shell's redirections: the standard streams' own files, empty names, a closed
// standard input and a reader that stops reading.
struct ShellRow {
    const char* what;
    std::string line;  // a shell command line; $H is zorva-host, $D the row's folder
    // Most lines end with the host's own status. Those that compare files afterwards give 9 if the
    // input was altered, so a changed file can't pass for a refusal.
    int status;        // of the line
    std::string says;  // in $D/err
};

TEST(RunOutputs, TheStandardStreamsFilesEmptyNamesAndClosedStreams) {
    if (std::string(zorva::platform::kPlatformName) == "Windows") GTEST_SKIP() << "POSIX shell redirections";
    const std::string dir = zorva::test::tempPath("run_streams");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string model = kSource + "/examples/demo.json";
    // Rows that append use >> because > would empty the file before the host even starts. They
    // save $? at once, since cmp overwrites it. The last row writes the host's status to a file,
    // as a pipeline reports just its last command. The expected texts hold the folder itself,
    // because the $D mark is replaced in the command line alone.
    const std::vector<ShellRow> rows = {
        {"the code-generation file over standard output's", "$H run " + model + " --rtw $D/out >$D/out 2>$D/err", 2,
         "--rtw " + dir + "/out names the file standard output goes to"},
        {"the code-generation file over standard error's", "$H run " + model + " --rtw /dev/stderr 2>$D/err", 2,
         "--rtw /dev/stderr names the file standard error goes to"},
        {"the page over standard error's", "$H run " + model + " --html $D/err 2>$D/err", 2,
         "--html " + dir + "/err names the file standard error goes to"},
        {"the log over standard error's", "$H run " + model + " --sarif /dev/stderr 2>$D/err", 2,
         "--sarif /dev/stderr names the file standard error goes to"},
        {"the JUnit report over standard output's",
         "$H run " + model + " --rtw $D/g.rtw >/dev/null 2>&1; $H run " + model +
             " --expect $D/g.rtw --junit $D/out >$D/out 2>$D/err",
         2, "--junit " + dir + "/out names the file standard output goes to"},
        {"the report appended to the model",
         "cp " + model + " $D/m.json; $H run $D/m.json >>$D/m.json 2>$D/err; s=$?; cmp -s " + model +
             " $D/m.json || exit 9; exit $s",
         2, dir + "/m.json is the file standard output goes to"},
        {"the report appended to the saved file",
         "$H run " + model + " --rtw $D/g.rtw >/dev/null 2>&1; cp $D/g.rtw $D/g0; $H run " + model +
             " --expect $D/g.rtw >>$D/g.rtw 2>$D/err; s=$?; cmp -s $D/g0 $D/g.rtw || exit 9; exit $s",
         2, "--expect " + dir + "/g.rtw is the file standard output goes to"},
        {"the code-generation file over the model read from standard input",
         "cp " + model + " $D/m.json; $H run - --rtw $D/m.json <$D/m.json 2>$D/err; s=$?; cmp -s " + model +
             " $D/m.json || exit 9; exit $s",
         2, "--rtw " + dir + "/m.json names the model file"},
        {"an empty code-generation file name", "$H run " + model + " --rtw '' 2>$D/err", 2, "--rtw: needs a file name"},
        {"an empty page name", "$H run " + model + " --html '' 2>$D/err", 2, "--html: needs a file name"},
        {"an empty log name", "$H run " + model + " --sarif '' 2>$D/err", 2, "--sarif: needs a file name"},
        {"an empty JUnit report name for validate", "$H validate Watchdog_Indep --junit '' 2>$D/err", 2,
         "--junit: needs a file name"},
        {"an empty saved file name", "$H run " + model + " --expect '' 2>$D/err", 2, "--expect: needs a file name"},
        {"a closed standard input", "$H run - <&- 2>$D/err", 2,
         "cannot read model file from standard input: standard input is closed"},
        {"a closed standard input for one side of diff",
         "$H run " + model + " --rtw $D/g.rtw >/dev/null 2>&1; $H diff - $D/g.rtw <&- 2>$D/err", 2,
         "cannot read code-generation file from standard input: standard input is closed"},
        {"a reader that stops reading",
         "{ $H describe --markdown 2>$D/err; echo $? >$D/status; } | head -c 1 >/dev/null; exit $(cat $D/status)", 2,
         "zorva-host: cannot write standard output: Broken pipe\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // The rows are constant, so the marks are filled in on a copy.
        std::string line = r.line;
        // Each pass searches from the start and replaces one mark until none is left. The text put
        // in must not contain the mark itself, or the loop would not end.
        for (std::size_t at; (at = line.find("$H")) != std::string::npos;) line.replace(at, 2, ZORVA_HOST_EXE);
        for (std::size_t at; (at = line.find("$D")) != std::string::npos;) line.replace(at, 2, dir);
        // Without this, a line that failed before opening its error file would be judged by the
        // previous row's message. The result is ignored because the first row has no such file.
        std::remove((dir + "/err").c_str());
        // A script file spares the line a second round of quoting. The stream is a temporary, so
        // it is flushed and closed at the end of this statement, before sh reads the file.
        std::ofstream(dir + "/row.sh", std::ios::binary) << line << "\n";
        // On POSIX std::system returns a wait status, not the exit status, so exitOf has to unpack
        // it before the comparison.
        int status = zorva::test::exitOf(std::system(("sh " + dir + "/row.sh").c_str())).status;
        const std::string err = slurp(dir + "/err");
        EXPECT_EQ(status, r.status) << err;
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
        // The bound has to leave room for the temporary folder's path, which several messages
        // quote.
        EXPECT_LT(err.size(), 400u) << "one message, no flood";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
