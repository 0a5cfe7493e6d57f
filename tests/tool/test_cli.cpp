// zorva-host as a person or a script runs it: the report, the code-generation file, exit statuses
// and the refusal of bad models.
#include "harness.hpp"

#include <zcatalog/catalog.hpp>

#include <zhost/settings.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The demo holds one block of each kind of the catalogue, and runs clean.
const std::string kDemoBlocks = std::to_string(zorva::catalog::blocks().size()) + " blocks, 0 with errors";

using Result = zorva::test::HostRun;
using zorva::test::slurp;
using zorva::test::tempPath;

// The arguments are shell text, not a list: tests below put redirections in them, such as "run - <
// file".
Result host(const std::string& args) { return zorva::test::runHost(args); }

// Runs a model given as text through a temporary file. The default --json makes r.out a document
// the caller can parse, as long as the model was not refused; on a refusal standard output is
// empty and parsing it would throw.
Result hostWithModel(const std::string& model, const std::string& extra = "--json") {
    std::string path = tempPath("model.json");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // next line starts the program.
    std::ofstream(path) << model;
    Result r = host("run " + path + " " + extra);
    std::remove(path.c_str());
    return r;
}

// Built from the source folder's path, so the tests do not depend on the directory they are
// started in.
const std::string kDemo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";

TEST(Cli, TheDemoRunsCleanAndReportsInTheContractsForm) {
    Result r = host("run " + kDemo + " --json");
    // Stops the test here on a failure, since there may be no JSON to parse; the message shows
    // what the program wrote on both streams.
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_TRUE(j["blocks"].is_array());
    ASSERT_FALSE(j["blocks"].empty());
    for (const auto& b : j["blocks"]) {
        // The names are checked for presence only: a field with nothing to say must still be
        // written, as null, and not left out. Renaming a key in the report breaks this test as it
        // would break scripts that read it.
        for (const char* key :
             {"name", "sfunction", "module", "update", "simulation", "codegen", "printed", "mx_leaks"})
            EXPECT_TRUE(b.contains(key)) << key;
        for (const char* key :
             {"error", "params_expected", "params_given", "tunable", "inputs", "outputs", "sample_time_count",
              "sample_times", "model_reference_inheritance", "options", "sim_state_compliance", "explicit_fcss_ctrl",
              "call_system_outputs", "counts", "generic_calls", "registered_types", "user_data"})
            EXPECT_TRUE(b["update"].contains(key)) << key;
        // A null error is how the report says that a phase went well.
        EXPECT_TRUE(b["update"]["error"].is_null()) << b["update"]["error"];
        EXPECT_TRUE(b["codegen"]["error"].is_null());
        EXPECT_TRUE(b["codegen"]["record"].is_array());
        EXPECT_EQ(b["mx_leaks"], 0);
    }
}

// Reads the written file back with zorva::host::readCodegenFile and holds it against the JSON
// report of a second run, block by block. This relies on both runs giving the blocks in the same
// order.
TEST(Cli, WritesTheCodeGenerationFile) {
    std::string rtw = tempPath("demo.rtw");
    Result r = host("run " + kDemo + " --rtw " + rtw);
    ASSERT_EQ(r.status, 0) << r.err;
    // With --rtw and a file name, the report for people still goes to standard output.
    EXPECT_NE(r.out.find("SFcnParamSettings {"), std::string::npos) << "the readable report";
    auto blocks = zorva::host::readCodegenFile(slurp(rtw));
    std::remove(rtw.c_str());
    auto j = nlohmann::json::parse(host("run " + kDemo + " --json").out);
    // Must stop the test when the counts differ, because the loop uses one index for both lists.
    ASSERT_EQ(blocks.size(), j["blocks"].size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].field("FunctionName")->text, j["blocks"][i]["sfunction"]);
        // The file names a block by its path in the model, so a block called Microcontroller is
        // "<Root>/Microcontroller" there and plain "Microcontroller" in the JSON.
        EXPECT_EQ(blocks[i].field("Name")->text, "<Root>/" + j["blocks"][i]["name"].get<std::string>());
        ASSERT_EQ(blocks[i].settings.size(), j["blocks"][i]["codegen"]["record"].size());
    }
}

TEST(Cli, TheReportForPeopleShowsEveryBlockOfTheDemo) {
    Result r = host("run " + kDemo);
    ASSERT_EQ(r.status, 0) << r.err;
    // The names to look for come from the JSON report of the same model, so blocks can be added to
    // the demo without changing this loop.
    auto j = nlohmann::json::parse(host("run " + kDemo + " --json").out);
    for (const auto& b : j["blocks"]) {
        std::string head = b["name"].get<std::string>() + " (" + b["sfunction"].get<std::string>() + "): ok\n";
        EXPECT_NE(r.out.find(head), std::string::npos) << head;
    }
    // The three checks look for the marks of failure in the forms the report prints them: in a
    // block's head line, on an indented line of its own, and for a module fault.
    EXPECT_EQ(r.out.find("): ERROR"), std::string::npos);
    EXPECT_EQ(r.out.find("\n  ERROR "), std::string::npos);
    EXPECT_EQ(r.out.find("MODULE FAULT"), std::string::npos);
    EXPECT_NE(r.out.find("|> out0 fcn_call[2]"), std::string::npos) << "the timer's ports drawn";
    EXPECT_NE(r.out.find("      TIM_Name TIM1\n"), std::string::npos) << "the record as the file holds it";
    // The expected number is the size of the catalogue, so a new block kind fails here until the
    // demo holds one of it.
    EXPECT_NE(r.out.find(kDemoBlocks), std::string::npos);
}

TEST(Cli, TheReportForPeopleSaysWhatWentWrong) {
    Result r = host("run " + std::string(ZORVA_SOURCE_DIR) + "/examples/errors.json");
    // Status 1 means that the model was accepted and ran, but blocks had errors; 2 would mean that
    // it was refused and nothing ran.
    ASSERT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Watchdog with a missing text (Watchdog_Indep): ERROR\n"), std::string::npos) << r.out;
    // A module error met in several phases is printed once, with the phases it was met in.
    const std::string count =
        "while updating the model and generating code: block \"Watchdog with a missing text\" "
        "(Watchdog_Indep) expects 2 dialog parameters, 1 given";
    EXPECT_NE(r.out.find(count), std::string::npos) << r.out;
    // The first and the last place found are the same only if the text occurs once. Should it be
    // missing, both would be npos and equal too, which is why the check before this one is needed.
    EXPECT_EQ(r.out.find(count), r.out.rfind(count)) << "printed once";
    EXPECT_NE(r.out.find("while simulating: the enable function of the subsystem at element 0 reported an error"),
              std::string::npos);
    // The closing list is matched as one text, so the order of the blocks, the indentation and the
    // line ends count as well.
    EXPECT_NE(
        r.out.find("3 with errors\nblocks with errors:\n  Watchdog with a missing text (Watchdog_Indep)\n"
                   "  I2S read given boolean (I2s_Fetch)\n  Timer whose subsystem refuses its enable (Tim_Setup)\n"),
        std::string::npos)
        << r.out;
}

TEST(Cli, EveryExampleRunsAsItsReadmeLineSays) {
    const std::vector<std::pair<std::string, int>> examples = {
        {"demo.json", 0},     {"timer_interrupts.json", 0}, {"serial_sensor.json", 0},
        {"can_node.json", 0}, {"i2s_audio.json", 0},        {"errors.json", 1},
    };
    // run and lint must end with the same status for each example. As lint gives 1 for a warning,
    // an example listed with 0 has to be free of warnings too.
    for (const auto& [file, status] : examples) {
        std::string path = std::string(ZORVA_SOURCE_DIR) + "/examples/" + file;
        Result r = host("run " + path);
        EXPECT_EQ(r.status, status) << file << "\n" << r.out << r.err;
        EXPECT_EQ(host("lint " + path).status, status) << file;
    }
}

TEST(Cli, ABlockErrorGivesExitStatusOne) {
    // The model is well formed and only the number of parameters is wrong, one where the block
    // expects two. That is found by the block while it runs, so the status is 1, and the report is
    // still written and can be parsed.
    Result r = hostWithModel(R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["1"]}]})");
    EXPECT_EQ(r.status, 1);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_NE(j["blocks"][0]["update"]["error"].get<std::string>().find("expects 2 dialog parameters, 1 given"),
              std::string::npos);
}

// The same model runs twice, because the leak must show in both forms: as the count mx_leaks in
// the JSON and as a sentence in the report for people. A leak alone, without an error from the
// block, is enough for status 1.
TEST(Cli, ABufferNeverReleasedIsAnErrorOfTheBlock) {
    std::string model = tempPath("leaky.json");
    std::ofstream(model) << R"({"blocks": [{"name": "Leaky", "sfunction": "Fixture_LeakyText", "params": ["tag"]}]})";
    // The fixture modules are found only through --modules, which names the folder of the test
    // modules. The file is removed after the second run, since both read it.
    Result json = host("run " + model + " --json --modules " + zorva::test::testModuleDir());
    Result text = host("run " + model + " --modules " + zorva::test::testModuleDir());
    std::remove(model.c_str());
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(nlohmann::json::parse(json.out)["blocks"][0]["mx_leaks"], 1);
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("Leaky (Fixture_LeakyText): ERROR"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1 host buffer(s) never released"), std::string::npos) << text.out;
}

TEST(Cli, WhatAModuleThrowsIsReportedAgainstIt) {
    std::string model = tempPath("throws.json");
    // The block that throws comes first on purpose: the check on the second one then shows that
    // the run went on after the exception.
    std::ofstream(model) << R"({"blocks": [{"name": "T", "sfunction": "Fixture_Unruly", "params": ["throw"]},
                                           {"name": "C", "sfunction": "Fixture_Calls", "params": ["c", "1"]}]})";
    Result r = host("run " + model + " --json --modules " + zorva::test::testModuleDir());
    std::remove(model.c_str());
    ASSERT_EQ(r.status, 1) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // The module's name and the function it threw from stand before the text of the failure, and
    // the whole sentence must match.
    EXPECT_EQ(j["blocks"][0]["update"]["error"],
              "module \"Fixture_Unruly\" threw from mexFunction: the block's own failure");
    EXPECT_TRUE(j["blocks"][1]["codegen"]["error"].is_null()) << "the other block still runs";
}

TEST(Cli, RefusesBadModelsWithExitStatusTwoAndSaysWhere) {
    // Each pair is a model and a part of the message it must give. Where a message names a place,
    // it is the path of the field, as blocks[0].params[0], or the line and column for faults in
    // the text itself. For the key written twice, the columns are those of the opening quotes: 2
    // for the first "blocks" and 28 for the second.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"blocks\": [\n  {\"sfunction\": \"Watchdog_Indep\", \"params\": [\"1\",]}\n]}", "line 2, column"},
        {"{\"blocks\": [", "not valid JSON"},
        {"", "not valid JSON"},
        {"[1, 2]", "must be a JSON object"},
        {"{\"steps\": 1}", "lacks \"blocks\""},
        {R"({"phases": ["update", "deploy"], "blocks": []})", "phases[1]: \"deploy\" is not a phase"},
        {R"({"phases": ["simulation"], "blocks": []})", "simulation needs update"},
        {R"({"update_mode": "fast", "blocks": []})", "update_mode"},
        {R"({"host": {"settings_writer": "maybe"}, "blocks": []})", "host.settings_writer"},
        {R"({"blocks": [{"params": []}]})", "blocks[0]: lacks \"sfunction\""},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep"}]})",
         "blocks[0] (block \"Watchdog_Indep_1\"): lacks \"params\""},
        {R"({"blocks": [{"sfunction": "../modules/Watchdog_Indep", "params": []}]})", "not a valid S-function name"},
        {R"({"blocks": [{"sfunction": "No_Such_Block", "params": []}]})",
         "blocks[0].sfunction (block \"No_Such_Block_1\"): unknown block kind \"No_Such_Block\""},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": [true]}]})", "blocks[0].params[0]"},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": [], "input_types": {"0": "uint 8"}}]})",
         "is not a type name"},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": [], "input_types": {"x": "uint8"}}]})",
         "not a port or element index"},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": [], "subsystems": {"0": "maybe"}}]})",
         "subsystems.0"},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "parms": []}]})", "unknown field \"parms\""},
        // Blocks are read as the file is: a list element that is no block, a second list, or an
        // object in its place is still refused where it stands.
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["1", "2"]}, 7]})", "blocks[1]: must be an object"},
        {R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["1", "2"]}, [1]]})", "blocks[1]: must be an object"},
        {R"({"blocks": [], "steps": 1, "blocks": []})",
         "the key \"blocks\" appears twice in one object: at line 1, column 2 and at line 1, column 28"},
        {R"({"blocks": {"a": {"sfunction": "Watchdog_Indep", "params": []}}})", "blocks: must be a list of blocks"},
    };
    for (const auto& [model, says] : cases) {
        Result r = hostWithModel(model);
        EXPECT_EQ(r.status, 2) << model;
        EXPECT_NE(r.err.find(says), std::string::npos) << model << "\nstderr: " << r.err;
        // A refusal comes before any output, so not even the start of a report may appear.
        EXPECT_TRUE(r.out.empty()) << "nothing runs: " << model;
    }
}

TEST(Cli, RefusesABadCommandLine) {
    // An empty command line is a mistake, with status 2, while asking for help is a success.
    EXPECT_EQ(host("").status, 2);
    EXPECT_EQ(host("run").status, 2);
    EXPECT_EQ(host("frobnicate x").status, 2);
    EXPECT_EQ(host("run /no/such/model.json").status, 2);
    EXPECT_EQ(host("--help").status, 0);
}

// Each refusal is printed once, on standard error with its command's prefix, and nothing reaches
// standard output; options that contradict each other are refused before anything runs.
TEST(Cli, ARefusalIsOneLineOnStandardErrorAndStatusTwo) {
    // Rows whose text ends with a line break also fix the end of the message: nothing may follow
    // it on that line.
    struct Row {
        std::string args, says;
    } rows[] = {
        {"describe Tim_Setup --json --markdown", "--json excludes --markdown"},
        {"describe Tim_Setup --markdown --template", "--markdown excludes --template"},
        {"describe --template", "zorva-host describe: --template needs a block NAME\n"},
        {"describe Tim_Setp", "zorva-host: no block \"Tim_Setp\"; closest: Tim_Setup"},
        {"lint", "zorva-host lint: MODEL is required (or --list)\n"},
        {"validate --seed -3 --list", "zorva-host validate: --seed must be a whole number 0 or more, not \"-3\"\n"},
        {"diff /no/such/a.rtw /no/such/b.rtw",
         "zorva-host: cannot read code-generation file /no/such/a.rtw: no such file\n"},
        {"diff / /",
         "zorva-host: cannot read code-generation file /: is a directory (give \"-\" to read standard input)\n"},
        {"run /no/such/model.json", "zorva-host: cannot read model file /no/such/model.json: no such file\n"},
        {"frobnicate", "zorva-host: unknown command \"frobnicate\"; did you mean"},
    };
    for (const auto& r : rows) {
        auto got = host(r.args);
        EXPECT_EQ(got.status, 2) << r.args;
        EXPECT_NE(got.err.find(r.says), std::string::npos) << r.args << "\nstderr: " << got.err;
        // Equal first and last places mean that the text occurs once; the check above has already
        // made sure that it occurs.
        EXPECT_EQ(got.err.find(r.says), got.err.rfind(r.says)) << r.args << ": said once";
        EXPECT_TRUE(got.out.empty()) << r.args << "\nstdout: " << got.out;
    }
}

}  // namespace

namespace {

// A model file of the test's own (kept until the program ends, each under a name of its own).
std::string file(const std::string& text) {
    // The counter gives each call its own file: stdin1.json, stdin2.json and so on. The table in
    // the next test calls this several times before its first row runs, so with a single name each
    // row would read the last text written.
    static int n = 0;
    std::string path = tempPath("stdin" + std::to_string(++n) + ".json");
    std::ofstream(path) << text;
    return path;
}

// What a person types, and what the command line answers.
TEST(Cli, FitsItsEcosystem) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    struct Row {
        const char* what;
        std::string args;
        int status;
        std::string out, err;  // expected in standard output / standard error ("" no check)
    };
    // Standard input is given by a redirection inside the arguments, with "-" as the model. With
    // --rtw - the two outputs change places: the code-generation text takes standard output and
    // the report moves to standard error, so that a pipe gets only the file.
    const std::vector<Row> rows = {
        {"version", "--version", 0, "zorva-host ", ""},
        {"a misspelt command", "runn " + demo, 2, "", "unknown command \"runn\"; did you mean run?"},
        {"a misspelt command", "describ", 2, "", "unknown command \"describ\"; did you mean describe?"},
        {"the model from standard input", "run - < " + demo, 0, kDemoBlocks, ""},
        {"lint from standard input", "lint - < " + demo, 0, "standard input: 0 warnings", ""},
        {"the code-generation file to standard output", "run " + demo + " --rtw -", 0,
         "Block {\n  Type \"S-Function\"\n  Name \"<Root>/Microcontroller\"", kDemoBlocks},
        {"describe ignores letter case", "describe tim_setup", 0, "Tim_Setup: General-purpose timer", ""},
        {"describe one block in Markdown", "describe spi --markdown", 0, "\n## SPI\n", ""},
        {"describe an unknown block", "describe Tim_Stup", 2, "", "closest: Tim_Setup"},
        {"a template to edit", "describe Watchdog_Window --template", 0,
         "{\n  \"name\": \"Watchdog_Window\",\n  \"sfunction\": \"Watchdog_Window\",\n  \"params\": {\n    \"Window\": "
         "\"\",",
         ""},
        {"a template's check box is off", "describe Can_Transmit --template", 0, "\"CAN_MsgType\": \"off\"", ""},
        {"validate an unknown module", "validate Watchdog_Indp", 2, "", "closest: Watchdog_Indep"},
        {"run an unknown module",
         "run - < " + file(R"({"blocks": [{"name": "Dog", "sfunction": "Watchdog_Indp", "params": []}]})"), 2, "",
         "blocks[0].sfunction (block \"Dog\"): unknown block kind \"Watchdog_Indp\"; closest: Watchdog_Indep; no "
         "module \"Watchdog_Indp\" in "},
        {"run an unknown module: the closest",
         "run - < " + file(R"({"blocks": [{"sfunction": "Watchdog_Indp", "params": []}]})"), 2, "",
         "; closest: Watchdog_Indep"},
    };
    for (const auto& r : rows) {
        Result h = host(r.args);
        EXPECT_EQ(h.status, r.status) << r.what << "\n" << h.out << h.err;
        // An empty text means no check here, unlike the table in test_bounds.cpp, where it asks
        // for an empty standard error.
        if (!r.out.empty()) {
            EXPECT_NE(h.out.find(r.out), std::string::npos) << r.what << "\n" << h.out;
        }
        if (!r.err.empty()) {
            EXPECT_NE(h.err.find(r.err), std::string::npos) << r.what << "\n" << h.err;
        }
    }
    // A template is a block a model can hold as it is.
    std::string tmpl = host("describe Tim_Setup --template").out;
    // Puts the template as it was printed into a list of blocks and runs it, with the option
    // before the "-" to show that the order is free.
    Result r = host("run --json - < " + file("{\"blocks\": [" + tmpl + "]}"));
    // Status 1 is allowed: a template's empty texts may be wrong for the block itself, but the
    // model reader must accept its form.
    ASSERT_NE(r.status, 2) << r.err;
    // All 64 parameters of the timer are given, so the template leaves none of them out.
    EXPECT_EQ(nlohmann::json::parse(r.out)["blocks"][0]["update"]["params_given"], 64);
}

// Every mistake of a model in one pass, each with its place and the block's name.
TEST(Cli, AModelsMistakesAreReportedTogether) {
    // Holds five mistakes of different kinds: a wrong field at the top, a wrong parameter name, a
    // wrong field in a block, a parameter of the wrong type and a name used twice. The number 5
    // for Custom_Reload is not one of them, since a parameter may be a number.
    Result r = hostWithModel(R"({"stpes": 2, "blocks": [
        {"name": "Dog", "sfunction": "Watchdog_Indep", "params": {"Relaod": "1", "Custom_Reload": 5}},
        {"name": "Timer", "sfunction": "Tim_Setup", "params": {}, "input_type": {}},
        {"name": "Dog", "sfunction": "Watchdog_Window", "params": [true]}]})");
    EXPECT_EQ(r.status, 2);
    // The last text is the total. It fails if a mistake is missed, and also if one of them is
    // counted twice or leads to another being reported.
    for (const char* says :
         {"model: unknown field \"stpes\"; closest: steps",
          "blocks[0].params.Relaod (block \"Dog\"): Watchdog_Indep has no parameter \"Relaod\"; closest: Reload",
          "blocks[1] (block \"Timer\"): unknown field \"input_type\"; closest: input_types",
          "blocks[2].params[0] (block \"Dog\"): must be a text or a number (a dialog text is written in quotes, as "
          "\"on\")",
          "blocks[2].name: \"Dog\" is also the name of blocks[0]", "5 mistakes; nothing ran"})
        EXPECT_NE(r.err.find(says), std::string::npos) << says << "\n" << r.err;
    EXPECT_TRUE(r.out.empty());
}

// run --json is written block by block and ends with a summary.
TEST(Cli, TheJsonReportEndsWithASummary) {
    Result r = host("run " + std::string(ZORVA_SOURCE_DIR) + "/examples/errors.json --json");
    ASSERT_EQ(r.status, 1) << r.err;
    auto j = nlohmann::json::parse(r.out);
    // These totals belong to errors.json: four blocks, of which three fail. A block added to that
    // example has to be counted here.
    EXPECT_EQ(j["summary"]["blocks"], 4);
    EXPECT_EQ(j["summary"]["errors"], 3);
    // The number of warnings must agree with the list of them in the same document.
    EXPECT_EQ(j["summary"]["warnings"], j["lint"].size());
    // The report carries the status the program ends with, the same 1 as checked above, so a
    // script that has only the output can still read it.
    EXPECT_EQ(j["summary"]["exit_status"], 1);
    EXPECT_FALSE(j["summary"]["version"].get<std::string>().empty());
    // Laid out as a whole document would be.
    auto again = nlohmann::ordered_json::parse(r.out);
    // Reading the report and writing it again with an indent of 2 must give the same bytes,
    // although it was written in pieces. ordered_json is needed for this because it keeps the keys
    // in the order read; the plain json type would sort them.
    EXPECT_EQ(again.dump(2) + "\n", r.out);
}

}  // namespace

namespace {

// Ports and elements carry what they stand for where the block's facts say it.
TEST(Cli, PortsAndElementsAreLabelled) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    // Both forms of the report are made from the same demo, as the labels must appear in each.
    Result text = host("run " + demo);
    Result js = host("run " + demo + " --json");
    ASSERT_EQ(js.status, 0) << js.err;
    // The label stands in brackets after the element's number, so the number is still there for a
    // reader who needs the index.
    EXPECT_NE(text.out.find("element 0 (TIM_UP): enabled 1x, called 3x"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("elements 0 (TIM_UP) 1 (CH1_int) marked"), std::string::npos);
    EXPECT_NE(text.out.find("Pin5 boolean[1] in0* >|"), std::string::npos);
    auto j = nlohmann::json::parse(js.out);
    // Note which of the two blocks were met. Without them the loop would check nothing, and still
    // pass, if the demo lost one of these blocks.
    bool timer = false, pins = false;
    for (const auto& b : j["blocks"]) {
        if (b["sfunction"] == "Tim_Setup") {
            timer = true;
            EXPECT_EQ(b["simulation"]["elements"][0]["label"], "TIM_UP");
            EXPECT_EQ(b["simulation"]["elements"][1]["label"], "CH1_int");
            // The key is there with a null value where no label applies, so a reader of the report
            // need not expect it to be missing.
            EXPECT_TRUE(b["update"]["inputs"][0]["label"].is_null()) << "the timer's inputs are not labelled";
        }
        if (b["sfunction"] == "Pin_Output") {
            pins = true;
            // The label is the name of the pin and not the port's number: the first input, in0,
            // stands for Pin5.
            EXPECT_EQ(b["update"]["inputs"][0]["label"], "Pin5");
        }
    }
    EXPECT_TRUE(timer && pins);
}

}  // namespace
