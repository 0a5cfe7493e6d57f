// zorva-host diff and run --expect: two code-generation files compared record by record, with the
// exit statuses a CI job relies on.
#include "harness.hpp"

#include <zplat/platform.hpp>
#include <zrun/diff.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using zorva::test::tempPath;

// Two blocks as the writer lays them out.
const std::string kBase = R"(Block {
  Type "S-Function"
  Name "<Root>/Timer"
  FunctionName "Tim_Setup"
  SFcnParamSettings {
    TIM_Name TIM1
    TIM_Prescaler 16
    Output_frequency "10 kHz"
    Gains [1, 2.5; -3, 4]
  }
}
Block {
  Type "S-Function"
  Name "<Root>/WD"
  FunctionName "Watchdog_Indep"
  SFcnParamSettings {
    Reload 4095
    Custom_Reload ""
  }
}
)";

// Only the first occurrence of `from` changes, and `text` is taken by value, so kBase itself is
// never altered. If `from` is absent, the expectation prints it and replace() then throws
// std::out_of_range for npos, so a row whose search text no longer fits kBase fails instead of
// comparing unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// Binary mode keeps "\n" as a single byte on every platform, so the file holds exactly the bytes
// of `text`. The stream is a temporary that is destroyed at the end of its statement, so the data
// is flushed and closed before the path is handed to another process. Removing the file is left to
// the caller.
std::string file(const std::string& stem, const std::string& text) {
    std::string path = tempPath(stem);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// One row of the table: kBase is the first file and `after` the second, and the same pair is run
// once for text output and once with --json.
struct Case {
    std::string what;
    std::string after;    // the second file's text
    // 0 when the records are the same, 1 when they differ, 2 when a file cannot be read.
    int status;           // of zorva-host diff
    // For status 2 the text must directly follow the path of the second file, so these rows start
    // with ":line:column:".
    std::string says;     // in the text output (standard error for status 2)
    // An empty array and null mean different things here: the array demands that "blocks" is
    // empty, null skips the check. The loop compares this value with "blocks" alone, which is why
    // reordered blocks expect an empty array although their status is 1.
    nlohmann::json json;  // the JSON's blocks / only_after / order (null: not checked)
};

TEST(Diff, ATableOfFilesAgainstTheBase) {
    // The search starts at offset 10 to step over the "Block {" at offset 0 and find the second
    // one. The two halves join up to kBase exactly, so wdBlock + timerBlock holds the same records
    // in the other order.
    std::string wdBlock = kBase.substr(kBase.find("Block {", 10));
    std::string timerBlock = kBase.substr(0, kBase.find("Block {", 10));
    const std::vector<Case> cases = {
        {"equal", kBase, 0, "the two files hold the same records", nlohmann::json::array()},
        {"the same records with other blanks", replaced(kBase, "    Reload 4095", "\tReload   4095  "), 0,
         "the same records", nlohmann::json::array()},
        {"an entry changed", replaced(kBase, "TIM_Prescaler 16", "TIM_Prescaler 32"), 1,
         "Block \"<Root>/Timer\"\n  changed  TIM_Prescaler 16 -> 32\n",
         R"([{"name": "<Root>/Timer", "fields": [], "entries": [{"name": "TIM_Prescaler", "before": "16", "after": "32"}],
              "record": null, "order": null}])"_json},
        {"a list laid out with other blanks", replaced(kBase, "[1, 2.5; -3, 4]", "[1,2.5 ;-3 , 4]"), 0,
         "the same records", nlohmann::json::array()},
        {"a list changed", replaced(kBase, "[1, 2.5; -3, 4]", "[1, 2.5; -3, 5]"), 1,
         "changed  Gains [1, 2.5; -3, 4] -> [1, 2.5; -3, 5]", nullptr},
        {"a list shaped otherwise", replaced(kBase, "[1, 2.5; -3, 4]", "[1, 2.5, -3, 4]"), 1,
         "changed  Gains [1, 2.5; -3, 4] -> [1, 2.5, -3, 4]", nullptr},
        {"a bare word quoted", replaced(kBase, "TIM_Name TIM1", "TIM_Name \"TIM1\""), 1,
         "changed  TIM_Name TIM1 -> \"TIM1\"", nullptr},
        {"a text with an escape", replaced(kBase, "\"10 kHz\"", "\"10\\tkHz\""), 1,
         "changed  Output_frequency \"10 kHz\" -> \"10\\tkHz\"", nullptr},
        {"an entry added", replaced(kBase, "    Custom_Reload \"\"\n", "    Custom_Reload \"\"\n    Extra \"a b\"\n"),
         1, "Block \"<Root>/WD\"\n  added    Extra \"a b\"\n",
         R"([{"name": "<Root>/WD", "fields": [], "entries": [{"name": "Extra", "before": null, "after": "\"a b\""}],
              "record": null, "order": null}])"_json},
        {"an entry removed", replaced(kBase, "    Custom_Reload \"\"\n", ""), 1,
         "Block \"<Root>/WD\"\n  removed  Custom_Reload \"\"\n", nullptr},
        {"a field of the Block changed", replaced(kBase, "\"Watchdog_Indep\"", "\"Watchdog_Window\""), 1,
         "changed  FunctionName \"Watchdog_Indep\" -> \"Watchdog_Window\"", nullptr},
        {"a block missing", timerBlock, 1, "Block \"<Root>/WD\" only in ", nullptr},
        {"a block renamed", replaced(kBase, "<Root>/WD", "<Root>/Dog"), 1, "Block \"<Root>/Dog\" only in ", nullptr},
        {"entries reordered",
         replaced(kBase, "    TIM_Name TIM1\n    TIM_Prescaler 16\n", "    TIM_Prescaler 16\n    TIM_Name TIM1\n"), 1,
         "Block \"<Root>/Timer\"\n  entries in another order\n",
         R"([{"name": "<Root>/Timer", "fields": [], "entries": [], "record": null,
              "order": {"before": ["TIM_Name", "TIM_Prescaler", "Output_frequency", "Gains"],
                        "after": ["TIM_Prescaler", "TIM_Name", "Output_frequency", "Gains"]}}])"_json},
        {"blocks reordered", wdBlock + timerBlock, 1, "Blocks in another order\n", nlohmann::json::array()},
        {"a record left out",
         replaced(kBase, "  SFcnParamSettings {\n    Reload 4095\n    Custom_Reload \"\"\n  }\n", ""), 1,
         "removed  the SFcnParamSettings record", nullptr},
        {"a repeated entry pairs with its own occurrence",
         replaced(kBase, "    Custom_Reload \"\"\n", "    Custom_Reload \"\"\n    Reload 1\n"), 1,
         "added    Reload 1\n", nullptr},
        {"unreadable: not a Block", "Blok {\n}\n", 2, ":1:5: expected 'Block', found 'Blok'", nullptr},
        {"unreadable: a text never closed", replaced(kBase, "\"10 kHz\"", "\"10 kHz"), 2,
         ":8:29: line break inside a quoted text", nullptr},
        {"unreadable: a record never closed", kBase.substr(0, kBase.size() - 4), 2,
         ":19:3: unterminated SFcnParamSettings record", nullptr},
    };
    // One base file serves all rows; only the second file is written anew for each.
    std::string base = file("base.rtw", kBase);
    for (const auto& c : cases) {
        std::string after = file("after.rtw", c.after);
        auto text = zorva::test::runHost("diff " + base + " " + after);
        auto json = zorva::test::runHost("diff " + base + " " + after + " --json");
        // Both runs have finished by now, so the file can go before the checks, and the path in
        // `after` stays usable for the messages.
        std::remove(after.c_str());
        EXPECT_EQ(text.status, c.status) << c.what << "\n" << text.out << text.err;
        EXPECT_EQ(json.status, c.status) << c.what;
        // A refusal must leave standard output empty in both modes. The continue is needed as
        // well: json.out is empty here, and parsing it below would throw.
        if (c.status == 2) {
            EXPECT_NE(text.err.find(after + c.says), std::string::npos) << c.what << ": " << text.err;
            EXPECT_TRUE(text.out.empty() && json.out.empty()) << c.what;
            continue;
        }
        EXPECT_NE(text.out.find(c.says), std::string::npos) << c.what << ":\n" << text.out;
        auto j = nlohmann::json::parse(json.out);
        // Ties the JSON's verdict to the exit status, so the two cannot disagree on any readable
        // row.
        EXPECT_EQ(j["equal"], c.status == 0) << c.what;
        if (!c.json.is_null()) {
            EXPECT_EQ(j["blocks"], c.json) << c.what << "\n" << j.dump(2);
        }
    }
    // The other direction names the other file; a missing file is unreadable too.
    std::string missing = file("missing.rtw", timerBlock);
    // The shorter file is now the first argument, so the WD block counts as added. The table above
    // covers the block missing from the second file.
    auto r = zorva::test::runHost("diff " + missing + " " + base + " --json");
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["only_after"], nlohmann::json::array({"<Root>/WD"}));
    EXPECT_EQ(j["only_before"], nlohmann::json::array());
    std::remove(missing.c_str());
    r = zorva::test::runHost("diff " + base + " /no/such/file.rtw");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot read code-generation file /no/such/file.rtw"), std::string::npos) << r.err;
    std::remove(base.c_str());
}

// Files in the same order are paired by position and compared as they are written; whatever that
// answers is what matching through the maps answers, and it declines whenever the files differ in
// more than their values.
TEST(Diff, PairedByPositionItAnswersAsTheMaps) {
    // `unnamed` has no Name field at all and `listed` has a list as its Name, so neither offers a
    // plain text name to look a block up by.
    const std::string unnamed = "Block {\n  Type x\n  SFcnParamSettings {\n    A 1\n  }\n}\n";
    const std::string listed = "Block {\n  Name [a, b]\n  SFcnParamSettings {\n    A 1\n  }\n}\n";
    struct Pair {
        std::string what, before, after;
        // False means diffInOrder must return no value. Rows that change only a value or the
        // blanks expect true. Rows that change a name, add or drop an item, or make a file
        // unreadable expect false.
        bool inOrder;  // the files hold the same items in the same order
    };
    // The two escaped rows differ on purpose. Writing "10" as \x31\x30 in a value still expects an
    // answer, while writing the "/" of a block's name as \x2F expects none, although the escape
    // spells the same character.
    const std::vector<Pair> pairs = {
        {"the same", kBase, kBase, true},
        {"other blanks", kBase, replaced(kBase, "    Reload 4095", "\tReload   4095  "), true},
        {"an entry changed", kBase, replaced(kBase, "TIM_Prescaler 16", "TIM_Prescaler 32"), true},
        {"a list laid out otherwise", kBase, replaced(kBase, "[1, 2.5; -3, 4]", "[1,2.5 ;-3 , 4]"), true},
        {"a list shaped otherwise", kBase, replaced(kBase, "[1, 2.5; -3, 4]", "[1, 2.5, -3, 4]"), true},
        {"a bare word quoted", kBase, replaced(kBase, "TIM_Name TIM1", "TIM_Name \"TIM1\""), true},
        {"the same text escaped", kBase, replaced(kBase, "\"10 kHz\"", "\"\\x31\\x30 kHz\""), true},
        {"a field changed", kBase, replaced(kBase, "\"Watchdog_Indep\"", "\"Watchdog_Window\""), true},
        {"a block without a name changed", unnamed + kBase, replaced(unnamed, "A 1", "A 2") + kBase, true},
        {"a listed name", listed, replaced(listed, "A 1", "A 2"), true},
        {"a repeated entry", replaced(kBase, "Reload 4095", "Reload 4095\n    Reload 1"),
         replaced(kBase, "Reload 4095", "Reload 4095\n    Reload 2"), true},
        {"a name escaped", kBase, replaced(kBase, "\"<Root>/WD\"", "\"<Root>\\x2FWD\""), false},
        {"a block renamed", kBase, replaced(kBase, "<Root>/WD", "<Root>/Dog"), false},
        {"an entry added", kBase, replaced(kBase, "    Custom_Reload \"\"\n", "    Custom_Reload \"\"\n    X 1\n"),
         false},
        {"an entry removed", kBase, replaced(kBase, "    Custom_Reload \"\"\n", ""), false},
        {"entries renamed", kBase, replaced(kBase, "TIM_Prescaler", "TIM_Divider"), false},
        {"a record left out", kBase,
         replaced(kBase, "  SFcnParamSettings {\n    Reload 4095\n    Custom_Reload \"\"\n  }\n", ""), false},
        {"a block more", kBase, kBase + unnamed, false},
        {"a block less", kBase + unnamed, kBase, false},
        {"unreadable after", kBase, replaced(kBase, "\"10 kHz\"", "\"10 kHz"), false},
        {"unreadable before", replaced(kBase, "}\nBlock", "Block"), kBase, false},
    };
    for (const auto& p : pairs) {
        auto inOrder = zorva::runner::diffInOrder(p.before, p.after);
        EXPECT_EQ(inOrder.has_value(), p.inOrder) << p.what;
        // A declined pair has nothing to compare, and *inOrder must not be read when the optional
        // is empty.
        if (!inOrder) continue;
        // The reference answer: both texts are read whole and compared through the maps.
        auto maps = zorva::runner::diffCodegen(zorva::host::readCodegenFile(p.before),
                                               zorva::host::readCodegenFile(p.after));
        EXPECT_EQ(zorva::runner::toJson(*inOrder), zorva::runner::toJson(maps)) << p.what;
        std::ostringstream a, b;
        // Both writers get the same labels "A" and "B", so a mismatch in the text can only come
        // from the two results. Text and JSON are both compared, since either could show a
        // difference that the other does not.
        zorva::runner::writeDiffText(a, *inOrder, "A", "B");
        zorva::runner::writeDiffText(b, maps, "A", "B");
        EXPECT_EQ(a.str(), b.str()) << p.what;
    }
}

// Paired by name over the texts, reading only the records whose bytes differ: whatever the files,
// it answers as matching the files built whole through the maps.
TEST(Diff, OverTheTextsItAnswersAsTheMaps) {
    const std::string unnamed = "Block {\n  Type x\n  SFcnParamSettings {\n    A 1\n  }\n}\n";
    const std::string listed = "Block {\n  Name [a, b]\n  SFcnParamSettings {\n    A 1\n  }\n}\n";
    // kBase is timer + wd, so wd + timer moves both blocks without changing any record.
    const std::string timer = kBase.substr(0, kBase.find("Block {", 10)), wd = kBase.substr(kBase.find("Block {", 10));
    // Two Name fields in one block: the row that uses it moves the block and changes A, so the
    // result depends on which name the block is paired by.
    const std::string twice = "Block {\n  Name \"n\"\n  Name \"m\"\n  SFcnParamSettings {\n    A 1\n  }\n}\n";
    struct Pair {
        std::string what, before, after;
    };
    // These rows add moved blocks to the kinds of change tested above, so pairing by position
    // alone would not do. In the row of repeated names, the first file has two equal Timer blocks
    // and the second has TIM2 in its second one. Paired in order, the first two are equal and the
    // second two differ by TIM1 -> TIM2.
    const std::vector<Pair> pairs = {
        {"the same", kBase, kBase},
        {"an entry changed", kBase, replaced(kBase, "TIM_Prescaler 16", "TIM_Prescaler 32")},
        {"blocks reordered", kBase, wd + timer},
        {"blocks reordered and one changed", kBase, replaced(wd, "Reload 4095", "Reload 1") + timer},
        {"blocks reordered, the same records with other blanks", kBase,
         replaced(wd, "    Reload 4095", "\tReload   4095  ") + timer},
        {"a block renamed", kBase, replaced(kBase, "<Root>/WD", "<Root>/Dog")},
        {"a name escaped", kBase, replaced(kBase, "\"<Root>/WD\"", "\"<Root>\\x2FWD\"")},
        {"a name bare and quoted", replaced(kBase, "\"<Root>/WD\"", "WD"), replaced(kBase, "\"<Root>/WD\"", "\"WD\"")},
        {"a block more", kBase, kBase + unnamed},
        {"a block less, reordered", kBase + unnamed, wd + timer},
        {"blocks without names by position", unnamed + kBase, kBase + unnamed},
        {"a listed name by position", listed + kBase, kBase + replaced(listed, "A 1", "A 2")},
        {"the first of two Name fields", twice + kBase, kBase + replaced(twice, "A 1", "A 2")},
        {"repeated names pair in order", timer + timer + wd, wd + timer + replaced(timer, "TIM1", "TIM2")},
        {"entries reordered in a moved block", kBase,
         wd + replaced(timer, "    TIM_Name TIM1\n    TIM_Prescaler 16\n", "    TIM_Prescaler 16\n    TIM_Name TIM1\n")},
        {"a record left out in a moved block", kBase,
         replaced(wd, "  SFcnParamSettings {\n    Reload 4095\n    Custom_Reload \"\"\n  }\n", "") + timer},
        {"an empty file", kBase, ""},
    };
    for (const auto& p : pairs) {
        // Unlike diffInOrder this returns a result directly, so every row is compared and none is
        // skipped.
        auto texts = zorva::runner::diffTexts(p.before, p.after);
        auto maps = zorva::runner::diffCodegen(zorva::host::readCodegenFile(p.before),
                                               zorva::host::readCodegenFile(p.after));
        EXPECT_EQ(zorva::runner::toJson(texts), zorva::runner::toJson(maps)) << p.what;
        std::ostringstream a, b;
        zorva::runner::writeDiffText(a, texts, "A", "B");
        zorva::runner::writeDiffText(b, maps, "A", "B");
        EXPECT_EQ(a.str(), b.str()) << p.what;
    }
    // With no optional to leave empty, an unreadable text is reported by throwing.
    EXPECT_THROW(zorva::runner::diffTexts(kBase, "Blok {\n}\n"), zorva::host::ReadError);
}

// What a CI job does: write the golden file once with --rtw, then hold every run against it.
TEST(Diff, RunExpectHoldsAModelAgainstItsSavedFile) {
    std::string model = file("model.json", R"({"blocks": [
        {"name": "WD", "sfunction": "Watchdog_Indep", "params": ["4095", "Reload every 500 ms"]},
        {"name": "Win", "sfunction": "Watchdog_Window", "params": ["80", "127", "a", "b"]}]})");
    std::string golden = tempPath("golden.rtw");
    // An ASSERT, because every later step compares against this file or a variation of it.
    ASSERT_EQ(zorva::test::runHost("run " + model + " --rtw " + golden).status, 0);
    // The written bytes are kept so that each step can build its own variation of the golden file
    // without another --rtw run.
    std::string saved = zorva::test::slurp(golden);

    auto same = zorva::test::runHost("run " + model + " --expect " + golden);
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_NE(same.err.find("matches " + golden), std::string::npos) << same.err;
    EXPECT_NE(same.out.find("WD (Watchdog_Indep): ok"), std::string::npos) << "the report as usual";

    // The saved file is the "before" side and the run the "after" side. Lowering the saved value
    // to 4000 must therefore read as 4000 -> 4095, with the run's own value last.
    std::ofstream(golden, std::ios::binary) << replaced(saved, "Reload 4095", "Reload 4000");
    auto changed = zorva::test::runHost("run " + model + " --expect " + golden);
    EXPECT_EQ(changed.status, 1);
    EXPECT_NE(changed.err.find("differs from " + golden + ":\nBlock \"<Root>/WD\"\n  changed  Reload 4000 -> 4095\n"),
              std::string::npos)
        << changed.err;
    auto asJson = zorva::test::runHost("run " + model + " --json --expect " + golden);
    EXPECT_EQ(asJson.status, 1);
    // Standard output must still parse as one JSON document although the comparison failed.
    EXPECT_TRUE(nlohmann::json::accept(asJson.out)) << "the diff stays off the JSON report";

    // Cuts the saved text before its second block, so the file knows only WD and the Win block
    // exists only in the run.
    std::ofstream(golden, std::ios::binary) << saved.substr(0, saved.find("Block {", 10));
    auto missing = zorva::test::runHost("run " + model + " --expect " + golden);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Block \"<Root>/Win\" only in this run"), std::string::npos) << missing.err;

    // The saved file holding all of this run's bytes and a record more after them.
    std::ofstream(golden, std::ios::binary)
        << saved << replaced(saved.substr(saved.find("Block {", 10)), "<Root>/Win", "<Root>/Win2");
    // The run's output is a prefix of this file, so a comparison that stopped at the end of the
    // run's bytes would wrongly report a match.
    auto longer = zorva::test::runHost("run " + model + " --expect " + golden);
    EXPECT_EQ(longer.status, 1);
    EXPECT_NE(longer.err.find("Block \"<Root>/Win2\" only in " + golden), std::string::npos) << longer.err;

    std::ofstream(golden, std::ios::binary) << "Block {\n  Name \"unterminated\n";
    auto unreadable = zorva::test::runHost("run " + model + " --expect " + golden);
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find(golden + ":2:"), std::string::npos) << unreadable.err;
    EXPECT_TRUE(unreadable.out.empty()) << "refused before the run";
    // Without code generation there is nothing to compare.
    std::string noCodegen = file("nocodegen.json", R"({"phases": ["update"], "blocks": [
        {"name": "WD", "sfunction": "Watchdog_Indep", "params": ["4095", "x"]}]})");
    // Restores a readable file, so that status 2 below can only come from the model's phases and
    // not from the broken text of the previous step.
    std::ofstream(golden, std::ios::binary) << saved;
    auto none = zorva::test::runHost("run " + noCodegen + " --expect " + golden);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("leave out codegen"), std::string::npos) << none.err;
    for (const auto& p : {golden, model, noCodegen}) std::remove(p.c_str());
}

// A block that fails code generation writes no record: the comparison shows it missing, and the
// exit status stays 1 from the block's error either way.
TEST(Diff, ABlockThatFailsShowsAsMissingFromTheRun) {
    // The two models differ only in the second parameter, which `bad` lacks. The golden file from
    // `good` therefore holds a WD record that the run of `bad` does not write.
    std::string good = file("good.json",
                            R"({"blocks": [{"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"]}]})");
    std::string bad = file("bad.json",
                           R"({"blocks": [{"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1"]}]})");
    std::string golden = tempPath("golden2.rtw");
    ASSERT_EQ(zorva::test::runHost("run " + good + " --rtw " + golden).status, 0);
    auto r = zorva::test::runHost("run " + bad + " --expect " + golden);
    EXPECT_EQ(r.status, 1);
    // Status 1 alone would not show that the comparison took place, as the block's own error gives
    // the same status; this message does.
    EXPECT_NE(r.err.find("Block \"<Root>/WD\" only in " + golden), std::string::npos) << r.err;
    for (const auto& p : {good, bad, golden}) std::remove(p.c_str());
}

}  // namespace

namespace {

struct ReadRow {
    const char* what;
    std::string args;  // after "zorva-host "
    int status;
    // An empty text is found in any output, so the row that succeeds is checked by its status
    // alone.
    std::string says;  // on standard error
    bool posixOnly;    // a device or a pipe of POSIX systems
};

// What diff and run --expect read is a regular file (or standard input for one side of diff),
// within a bound: anything else is refused at once, with exit status 2 and the reason.
TEST(Diff, AnInputThatIsNoBoundedFileIsRefusedAtOnce) {
    const bool windows = std::string(zorva::platform::kPlatformName) == "Windows";
    // ZORVA_SOURCE_DIR is joined to the path by literal concatenation, so it has to be defined as
    // a string literal.
    const std::string base = file("read_base.rtw", kBase), folder = tempPath("read_folder"),
                      fifo = tempPath("read_fifo"), model = ZORVA_SOURCE_DIR "/examples/demo.json";
    std::filesystem::create_directories(folder);
    if (!windows) {
        // mkfifo fails when the path already exists, so a pipe left behind by an earlier run would
        // stop the test here. Opening such a pipe for reading normally blocks until a writer
        // appears, which is why the tool has to refuse it by its type.
        ASSERT_EQ(std::system(("mkfifo " + fifo).c_str()), 0);
    }
    const std::string limit =
        "the code-generation file is larger than the limit of 100 bytes "
        "(--max-codegen-bytes raises it)";
    // kBase is longer than 100 bytes, so a bound of 100 refuses it wherever it is read. When both
    // sides are the same file, the message still names its path. The rows with "<" feed the base
    // file to standard input, where the message says "standard input" in place of a path.
    const std::vector<ReadRow> rows = {
        {"a device without end", "diff " + base + " /dev/zero", 2, "/dev/zero: not a regular file", true},
        {"the same for --expect", "run " + model + " --expect /dev/zero", 2, "/dev/zero: not a regular file", true},
        {"a pipe nobody writes", "diff " + fifo + " " + base, 2, fifo + ": not a regular file", true},
        {"a folder", "diff " + base + " " + folder, 2, folder + ": is a directory", false},
        {"a missing file", "diff " + base + " " + folder + "/none.rtw", 2, "none.rtw: no such file", false},
        {"past the bound", "diff " + base + " " + base + " --max-codegen-bytes 100", 2, base + ": " + limit, false},
        {"past the bound for --expect", "run " + model + " --expect " + base + " --max-codegen-bytes 100", 2,
         base + ": " + limit, false},
        {"standard input past the bound", "diff - " + base + " --max-codegen-bytes 100 < " + base, 2,
         "standard input: " + limit, false},
        {"standard input on both sides", "diff - - < " + base, 2, "only one of the two files may be standard input",
         false},
        {"standard input on one side", "diff " + base + " - < " + base, 0, "", false},
    };
    for (const auto& r : rows) {
        // On Windows the pipe was never created and /dev/zero is no device, so these rows have
        // nothing to test.
        if (r.posixOnly && windows) continue;
        // Adds the row's name to every failure reported in this pass of the loop.
        SCOPED_TRACE(r.what);
        auto run = zorva::test::runHost(r.args);
        // Checked apart from the status, so that a process ended by a signal is not taken for an
        // orderly refusal.
        EXPECT_FALSE(run.signalled);
        EXPECT_EQ(run.status, r.status) << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        if (r.status == 2) {
            EXPECT_EQ(run.out, "") << "nothing runs";
        }
    }
    std::filesystem::remove_all(folder);
    // Where no pipe was made, this call just fails and its result is ignored.
    std::remove(fifo.c_str());
    std::remove(base.c_str());
}

// Bytes that begin no valid UTF-8 sequence are shown as the reports show them, \xNN, in the text
// and in the JSON: two names that differ only in such bytes stay apart.
TEST(Diff, InvalidUtf8IsShownAsItsBytes) {
    // 0x80 and 0x81 are UTF-8 continuation bytes, which cannot begin a sequence. If both were
    // shown as one replacement character, the two names would look the same in the output.
    const std::string a = file("utf8_a.rtw", replaced(kBase, "<Root>/WD", "<Root>/W\x80")),
                      b = file("utf8_b.rtw", replaced(kBase, "<Root>/WD", "<Root>/W\x81"));
    auto text = zorva::test::runHost("diff " + a + " " + b);
    EXPECT_EQ(text.status, 1);
    // The doubled backslash makes this the four characters \x80 in the output, not the raw byte.
    EXPECT_NE(text.out.find("Block \"<Root>/W\\x80\" only in"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Block \"<Root>/W\\x81\" only in"), std::string::npos) << text.out;
    // The option stands before the file names here and after them in the other tests, so both
    // orders are covered.
    auto json = zorva::test::runHost("diff --json " + a + " " + b);
    EXPECT_EQ(json.status, 1);
    // With exceptions turned off, a failed parse returns a discarded value that the next line can
    // report along with the output. The parser rejects invalid UTF-8, so a raw 0x80 byte in the
    // JSON would be caught here.
    auto j = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << json.out;
    EXPECT_EQ(j["only_before"], nlohmann::json::array({"<Root>/W\\x80"})) << j;
    EXPECT_EQ(j["only_after"], nlohmann::json::array({"<Root>/W\\x81"})) << j;
    std::remove(a.c_str());
    std::remove(b.c_str());
}

}  // namespace
