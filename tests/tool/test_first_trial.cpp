// What a new user runs into, from the README, describe, the templates and the docs alone: each row
// a command on a small model and what the tools must answer (exit status, texts that must and must
// not appear).
#include "harness.hpp"

#include <zcatalog/catalog.hpp>
#include <ztexts/texts.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using json = nlohmann::json;

const std::string kMcu = R"({"name": "MCU", "sfunction": "Mcu_Setup", "params": ["board.zcfg", "ZORVA32M4"]})";

// A model of the given blocks (each a JSON object's text).
std::string model(const std::vector<std::string>& blocks) {
    std::string s = "{\"blocks\": [";
    for (std::size_t i = 0; i < blocks.size(); ++i) s += (i ? ", " : "") + blocks[i];
    return s + "]}";
}

// A model of every block as describe --template gives it, unedited.
std::string templates() {
    std::vector<std::string> blocks;
    for (const auto& b : zorva::catalog::blocks()) {
        zorva::test::HostRun r = zorva::test::runHost("describe " + std::string(b.sfunction) + " --template");
        EXPECT_EQ(r.status, 0) << r.err;
        blocks.push_back(r.out);
    }
    return model(blocks);
}

struct Trial {
    const char* what;
    std::string args;   // MODEL stands for the row's model file
    std::string model;  // the model file's text ("" none)
    int status;
    std::vector<std::string> says;     // on standard output or standard error
    std::vector<std::string> notSays;  // on neither
};

// Runs each trial: its model in a file of its own, MODEL in its arguments standing for it.
void expectAnswers(const std::vector<Trial>& trials) {
    for (const auto& t : trials) {
        std::string path = zorva::test::tempPath("trial.json");
        if (!t.model.empty()) std::ofstream(path) << t.model;
        std::string args = std::regex_replace(t.args, std::regex("MODEL"), path);
        zorva::test::HostRun r = zorva::test::runHost(args);
        if (!t.model.empty()) std::remove(path.c_str());
        const std::string both = r.out + r.err;
        EXPECT_EQ(r.status, t.status) << t.what << "\n" << both;
        for (const auto& s : t.says) EXPECT_NE(both.find(s), std::string::npos) << t.what << ": " << s << "\n" << both;
        for (const auto& s : t.notSays) EXPECT_EQ(both.find(s), std::string::npos) << t.what << ": " << s;
    }
}

TEST(FirstTrial, EachMistakeGetsTheAnswerTheDocsPromise) {
    const std::string pinNamed = model(
        {kMcu, R"({"name": "LED", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOC", "Pin13": "on"}})"});
    const std::string pinToggledByEmpty = model(
        {kMcu,
         R"({"name": "LED", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOC", "Pin13": "on", "Toggle_Pin13": ""}})"});
    const std::string all = templates();
    const std::string mistakes = model({kMcu,
                                        R"({"name": "A", "sfunction": "Pin_Ouput", "params": {"Port_name": "GPIOA"}})",
                                        R"({"name": "C", "sfunction": "Watchdog_Indep", "params": {"Reloadd": "1"}})",
                                        R"({"name": "D", "sfunction": "Tim_Setp", "params": ["x"]})"});
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    const std::string wired = model(
        {kMcu,
         R"({"name": "Console", "sfunction": "Usart_Input", "params": ["USART2", "8", "", "", "", "", "", "", ""], "input_types": {"1": "int8"}})"});
    const std::vector<Trial> trials = {
        // A check box of the mask left out of the named form is "off", the toggle of a pin too:
        // the pin is written and gets its input.
        {"a written pin, named, gets its input", "run MODEL", pinNamed, 0, {"Pin13 boolean[1] in0* >| LED"}, {}},
        {"the pin block's template leaves the toggles off",
         "describe Pin_Output --template",
         "",
         0,
         {"\"Toggle_Pin13\": \"off\""},
         {"\"Toggle_Pin13\": \"\""}},
        {"lint names a pin toggled by an empty text",
         "lint MODEL",
         pinToggledByEmpty,
         1,
         {"pin 13 is toggled (Toggle_Pin13 is \"\"), so it gets no input"},
         {}},
        // A model that lints clean does not fail in run: the unedited templates are not clean.
        {"lint flags the unedited templates' empty count and choices",
         "lint MODEL",
         all,
         1,
         {"Usart_Input): Buff_size: \"\" does not begin with a whole number",
          "Tim_Setup): CH1_type: \"\" is none of the texts the block knows (Input_PWM, Input_Capture, Output_PWM, "
          "Output_Comp, Input_Encoder)"},
         {}},
        {"which run refuses", "run MODEL", all, 1, {"(Buff_size): \"\" does not begin with a whole number"}, {}},
        // Every mistake of the model at once: misspelt kinds among them, each with "closest:".
        {"two misspelt kinds and a misspelt parameter in one pass",
         "run MODEL",
         mistakes,
         2,
         {"blocks[1].sfunction (block \"A\"): unknown block kind \"Pin_Ouput\"; closest: Pin_Output",
          "blocks[2].params.Reloadd (block \"C\"): Watchdog_Indep has no parameter \"Reloadd\"; closest: Reload",
          "blocks[3].sfunction (block \"D\"): unknown block kind \"Tim_Setp\"; closest: Tim_Setup", "3 mistakes"},
         {}},
        {"a kind in the wrong letter case, named",
         "lint MODEL",
         model({kMcu, R"({"name": "B", "sfunction": "pin_output", "params": {"Port_name": "GPIOA"}})"}),
         2,
         {"unknown block kind \"pin_output\"; closest: Pin_Output (letter case counts"},
         {"named parameters need"}},
        // One list of findings, lint's and the wiring's, ends the report; --strict names what it
        // counted; lint finds the wiring too, so the two agree.
        {"the text report ends with every warning, the wiring's included",
         "run MODEL",
         wired,
         0,
         {"\nwarnings: 1\nwarning [wiring]: block \"Console\" (Usart_Input): input_types.1: the block has no input 1"},
         {}},
        {"--strict names what it counted",
         "run MODEL --strict",
         wired,
         1,
         {"--strict: 1 warning, exit status 1: [wiring] \"Console\""},
         {}},
        {"lint finds the wiring run warns of",
         "lint MODEL",
         wired,
         1,
         {"warning [wiring]: block \"Console\" (Usart_Input): input_types.1: the block has no input 1",
          ": 1 warning\n"},
         {}},
        // Every instance a block's instance parameter names, with its part in it: CAN has no
        // configuration block among these.
        {"resources lists the instances of the timer readout and register blocks",
         "resources " + demo,
         "",
         0,
         {"HRTIM1    uses                  HRTIM readout (Hrtim_Readout)\n          uses                  HRTIM "
          "trigger",
          "TIM2      uses                  Timer counter access (Register_Rw)",
          "          uses                  CAN interrupts (Can_Events)", "9 instances, 0 with conflicts"},
         {"configures            CAN interrupts"}},
    };
    expectAnswers(trials);
}

// What a user expects of describe, lint and the command line beyond the mistakes above.
TEST(FirstTrial, TheToolsAnswerAsAUserExpects) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    const std::string errors = std::string(ZORVA_SOURCE_DIR) + "/examples/errors.json";
    const std::string pins = model(
        {kMcu, R"({"name": "P1", "sfunction": "Pin_Output", "params": {"Port_name": "gpiob", "Pin0": "on"}})",
         R"({"name": "P2", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOB", "Pin0": "on"}})",
         R"({"name": "P3", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOB", "Pin1": "on"}})"});
    auto usart = [](const std::string& name, const std::string& size) {
        return model({kMcu, R"({"name": "Console", "sfunction": "Usart_Input", "params": [")" + name + R"(", ")" +
                                size + R"(", "", "", "", "", "", "", ""]})"});
    };
    const std::string namedTimer = model(
        {kMcu, R"({"name": "T", "sfunction": "Tim_Setup", "params": {"TIM_Name": ""}})"});
    const std::vector<Trial> trials = {
        // describe says what the block does with each parameter.
        {"describe: a text the block passes on",
         "describe Usart_Input",
         "",
         0,
         {"usartMode    text; passed to the code generator unread; record entry usartMode",
          "Buff_size    count: a whole number from 0 to 2147483647"},
         {"  decoding\n"}},
        {"describe: a choice with its literals, a check box",
         "describe Tim_Setup",
         "",
         0,
         {"CH1_type            choice: one of \"Input_PWM\", \"Input_Capture\", \"Output_PWM\", \"Output_Comp\" or "
          "\"Input_Encoder\"",
          "TIM_UP              check box: \"on\" or \"off\"",
          "TIM_Name            text; names the peripheral instance the block acts on"},
         {}},
        {"describe --json: each parameter's description",
         "describe Usart_Input --json",
         "",
         0,
         {"\"description\": \"text; passed to the code generator unread; record entry nbUsart\""},
         {}},
        // lint: instance names, the pin rule without letter case, a count of 0.
        {"lint: an empty instance name",
         "lint MODEL",
         usart("", "8"),
         1,
         {"block \"Console\" (Usart_Input): USART_name is empty: the block names no peripheral instance"},
         {}},
        {"lint: an instance name with a blank",
         "lint MODEL",
         usart("USART 2", "8"),
         1,
         {"USART_name \"USART 2\" holds a blank"},
         {}},
        {"lint: an instance name left out",
         "lint MODEL",
         namedTimer,
         1,
         {"block \"T\" (Tim_Setup): TIM_Name is empty: the block names no peripheral instance"},
         {"TIM_Name is left out"}},
        {"lint: Buff_size 0",
         "lint MODEL",
         usart("USART2", "0"),
         1,
         {"Buff_size is \"0\": the buffer output it sizes gets no elements"},
         {}},
        {"lint: a clean USART block", "lint MODEL", usart("USART2", "8"), 0, {": 0 warnings"}, {}},
        {"lint: port names compared without letter case",
         "lint MODEL",
         pins,
         1,
         {"blocks \"P1\" and \"P2\" all write pin 0 of port \"gpiob\" (also written \"GPIOB\")", ": 1 warning\n"},
         {"pin 1"}},
        {"describe --drawings: every block's, into a folder",
         "describe Spi --drawings /tmp",
         "",
         2,
         {"--drawings writes every block's drawings; it takes no NAME"},
         {}},
        {"describe --drawings: a folder that is none",
         "describe --drawings /no/such/folder",
         "",
         2,
         {"--drawings /no/such/folder: not a folder"},
         {}},
        {"resources marks each spelling of a port whose pin is written twice",
         "resources MODEL",
         pins,
         1,
         {"gpiob     writes pin 0  P1 (Pin_Output)\n          CONFLICT: blocks \"P1\" and \"P2\"",
          "GPIOB     writes pin 0  P2 (Pin_Output)\n          writes pin 1  P3 (Pin_Output)\n          CONFLICT: "
          "blocks \"P1\" and \"P2\"",
          "2 instances, 2 with conflicts"},
         {}},
        {"lint --list --json", "lint --list --json", "", 0, {"\"rules\": [", "\"id\": \"zero-count\""}, {}},
        // The command line.
        {"--timeout needs --isolate",
         "run " + demo + " --timeout 5",
         "",
         2,
         {"--timeout requires --isolate"},
         {"Microcontroller"}},
        {"an unknown option gets the closest",
         "run " + demo + " --strcit",
         "",
         2,
         {"zorva-host run: unknown option \"--strcit\"; closest: --strict"},
         {}},
        {"an unknown option of lint",
         "lint " + demo + " --jsn",
         "",
         2,
         {"zorva-host lint: unknown option \"--jsn\"; closest: --json"},
         {}},
        {"cannot read a folder: says so", "lint /", "", 2, {"cannot read model file /: is a directory"}, {}},
        // The I2S read block's refusal stays its own text; the report adds the port, the type and
        // what the block takes there.
        {"a refused type: which port, which type, what the block takes",
         "run " + errors,
         "",
         1,
         {"  ERROR          while updating the model and generating code: This data can't be SS_BOOLEAN type "
          "datatype not supported\n  refused        output 0: boolean (output_types.0); the block takes double, "
          "single, int8, uint8, int16, uint16, int32, uint32 there\n"},
         {}},
        {"the refused type on the page",
         "run " + errors + " --html -",
         "",
         1,
         {"<li class=\"error\">refused: output 0: boolean (output_types.0); the block takes double, single, int8, "
          "uint8, int16, uint16, int32, uint32 there</li>"},
         {}},
        {"the refused type in the JSON report",
         "run " + errors + " --json",
         "",
         1,
         {"\"refused\": \"output 0: boolean (output_types.0)\""},
         {}},
        {"an unknown type in the wiring gets the closest",
         "run MODEL",
         model(
             {kMcu,
              R"({"name": "Console", "sfunction": "Usart_Input", "params": ["USART2", "8", "", "", "", "", "", "", ""], "input_types": {"0": "unit8"}})"}),
         1,
         {"input 0: \"unit8\" is neither a built-in nor a registered data type; closest: int8, uint8"},
         {}},
        {"a failed code generation names every failing block",
         "run " + errors + " --rtw -",
         "",
         1,
         {"no code-generation file written: code generation failed for blocks \"Watchdog with a missing text\" and "
          "\"I2S read given boolean\""},
         {}},
        {"no previous file: not said to be left",
         "run " + demo + " --html /no/such/folder/r.html",
         "",
         2,
         {"cannot write /no/such/folder/r.html", "; no file is written"},
         {"previous file"}},
    };
    expectAnswers(trials);
    // Each command's --help gives its exit statuses.
    for (const char* command : {"run", "diff", "describe", "lint", "resources", "validate"}) {
        zorva::test::HostRun r = zorva::test::runHost(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("Exit status: 0 when"), std::string::npos) << command << "\n" << r.out;
        EXPECT_NE(r.out.find("; 2 "), std::string::npos) << command << ": the status of a refusal\n" << r.out;
    }
}

// The text report's wording: a count takes the noun of its number, the feedthrough legend stands
// only above inputs, no line ends in blanks, and the box is as wide on every line, double-width
// characters counted as two columns.
TEST(FirstTrial, TheReportReadsCleanly) {
    const std::string m = model(
        {kMcu, R"({"name": "Restart", "sfunction": "Can_Restart", "params": ["CAN1"]})",
         R"({"name": "CAN interrupts", "sfunction": "Can_Events", "params": ["CAN1", "Normal", "Interrupt", "on", "off", "on"]})",
         R"({"name": "電源 監視", "sfunction": "Usart_Input", "params": ["USART2", "8", "", "", "", "", "", "", ""]})"});
    std::string path = zorva::test::tempPath("wording.json");
    std::ofstream(path) << m;
    zorva::test::HostRun r = zorva::test::runHost("run " + path);
    std::remove(path.c_str());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("  record         1 entry\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("1 entries"), std::string::npos) << r.out;
    // The interrupt block has no input: its ports line carries no legend.
    const std::size_t events = r.out.find("CAN interrupts (Can_Events)");
    ASSERT_NE(events, std::string::npos);
    const std::size_t ports = r.out.find("  ports", events);
    EXPECT_EQ(r.out.substr(ports, r.out.find('\n', ports) - ports), "  ports");
    for (std::size_t at = 0, end; at < r.out.size(); at = end + 1) {
        end = r.out.find('\n', at);
        if (end == std::string::npos) end = r.out.size();
        const std::string line = r.out.substr(at, end - at);
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "a line ends in a blank: \"" << line << "\"";
    }
    // The USART block's box, named in CJK: each line's box ends in the same column.
    const std::size_t usart = r.out.find("(Usart_Input)");
    ASSERT_NE(usart, std::string::npos);
    std::istringstream section(r.out.substr(usart, r.out.find("\n\n", usart) - usart));
    std::vector<std::size_t> boxColumns;
    for (std::string line; std::getline(section, line);) {
        if (line.find("-+") != std::string::npos || line.find(">|") != std::string::npos ||
            line.find("  |") != std::string::npos)
            boxColumns.push_back(zorva::texts::displayColumns(line.substr(0, line.find_last_of("|+") + 1)));
    }
    // Its edges and its three rows, the box's right edge past the name.
    ASSERT_EQ(boxColumns.size(), 5u) << r.out;
    EXPECT_GT(boxColumns.front(), 30u) << r.out;
    for (std::size_t c : boxColumns) EXPECT_EQ(c, boxColumns.front()) << r.out;
}

// --expect that fails: the JSON summary's exit status is the process's, and the JSON and the page
// carry the comparison.
TEST(FirstTrial, AFailedExpectIsReportedInTheJsonAndThePage) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    const std::string golden = zorva::test::tempPath("golden.rtw"), page = zorva::test::tempPath("expect.html");
    ASSERT_EQ(zorva::test::runHost("run " + demo + " --rtw " + golden).status, 0);
    std::string saved = zorva::test::slurp(golden);
    saved.replace(saved.find("TIM1"), 4, "TIM9");
    std::ofstream(golden, std::ios::binary) << saved;
    zorva::test::HostRun r = zorva::test::runHost("run " + demo + " --json --expect " + golden + " --html " + page);
    EXPECT_EQ(r.status, 1) << r.err;
    const json summary = json::parse(r.out)["summary"];
    EXPECT_EQ(summary["exit_status"], 1);
    EXPECT_EQ(summary["expect"]["file"], golden);
    EXPECT_EQ(summary["expect"]["equal"], false);
    EXPECT_EQ(summary["expect"]["diff"]["equal"], false);
    EXPECT_FALSE(summary["expect"]["diff"]["blocks"].empty());
    const std::string html = zorva::test::slurp(page);
    EXPECT_NE(html.find("id=\"sum-expect\"><b>differs</b>"), std::string::npos);
    EXPECT_NE(html.find("<pre id=\"expect-diff\">"), std::string::npos);
    // A run that matches says so too, with its exit status.
    ASSERT_EQ(zorva::test::runHost("run " + demo + " --rtw " + golden).status, 0);
    zorva::test::HostRun same = zorva::test::runHost("run " + demo + " --json --expect " + golden);
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(json::parse(same.out)["summary"]["expect"]["equal"], true);
    EXPECT_EQ(json::parse(same.out)["summary"]["exit_status"], 0);
    std::remove(golden.c_str());
    std::remove(page.c_str());
}

// "-" is standard output for --html as for --rtw; the report then goes to standard error, and the
// two cannot both take standard output.
TEST(FirstTrial, HtmlToStandardOutput) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    zorva::test::HostRun r = zorva::test::runHost("run " + demo + " --html -", ZORVA_SOURCE_DIR);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(r.err.find("24 blocks"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(std::string(ZORVA_SOURCE_DIR) + "/-"));
    zorva::test::HostRun both = zorva::test::runHost("run " + demo + " --html - --rtw -");
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--html - and --rtw - both ask for standard output"), std::string::npos) << both.err;
}

// One version, the build's project version: --version, the JSON summary, the HTML page and the
// package's name.
TEST(FirstTrial, OneVersionEverywhere) {
    const std::filesystem::path build = std::filesystem::path(ZORVA_HOST_EXE).parent_path().parent_path();
    const std::string cpack = zorva::test::slurp((build / "CPackConfig.cmake").string());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(cpack, m, std::regex("set\\(CPACK_PACKAGE_VERSION \"([^\"]+)\"\\)")));
    const std::string version = m[1];
    EXPECT_EQ(zorva::test::runHost("--version").out, "zorva-host " + version + "\n");
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    zorva::test::HostRun js = zorva::test::runHost("run " + demo + " --json");
    EXPECT_EQ(json::parse(js.out)["summary"]["version"], version);
    const std::string page = zorva::test::tempPath("version.html");
    EXPECT_EQ(zorva::test::runHost("run " + demo + " --html " + page).status, 0);
    EXPECT_NE(zorva::test::slurp(page).find("<span id=\"version\">zorva-host " + version + "</span>"),
              std::string::npos);
    std::remove(page.c_str());
}

// The README and docs name only files the project has: each `NAME.md` and each path under one of
// the project's folders, as written (a <placeholder> or a glob aside).
TEST(FirstTrial, TheDocsNameOnlyFilesOfTheProject) {
    namespace fs = std::filesystem;
    const fs::path root(ZORVA_SOURCE_DIR);
    std::set<std::string> names;  // every file name of the project
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string n = it->path().filename().string();
        if (it->is_directory() && (n == ".git" || n == "node_modules" || n.rfind("build", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        names.insert(n);
    }
    std::vector<fs::path> docs = {root / "README.md"};
    for (const auto& e : fs::directory_iterator(root / "docs"))
        if (e.path().extension() == ".md") docs.push_back(e.path());
    const std::regex named("`([^`\\s]+)`|\\]\\(([^)\\s#]+)");
    const std::regex folder("^(docs|scripts|examples|tests|tools|host|blocks|framework|bench|fuzz|cmake|modules)/");
    std::size_t seen = 0;
    for (const auto& doc : docs) {
        const std::string text = zorva::test::slurp(doc.string());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
            std::string n = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            if (n.find_first_of("<>*{}") != std::string::npos) continue;
            const bool md = n.size() > 3 && n.compare(n.size() - 3, 3, ".md") == 0;
            if (!md && !std::regex_search(n, folder)) continue;
            ++seen;
            if (n.back() == '/') n.pop_back();
            const bool there = fs::exists(root / n) || fs::exists(doc.parent_path() / n) ||
                               (n.find('/') == std::string::npos && names.count(n));
            EXPECT_TRUE(there) << doc.filename().string() << " names " << n << ", which the project does not have";
        }
    }
    EXPECT_GT(seen, 10u);
}

}  // namespace
