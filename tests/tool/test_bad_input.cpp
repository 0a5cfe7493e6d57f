// Bad input, as zorva-host meets it: each row a malformed parameter, model file or host condition
// and the clear error it must produce, with the exit status it must end with (no crash), and no
// block leaving a host buffer or a module fault behind.
#include "harness.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using Result = zorva::test::HostRun;

std::string temp(const std::string& stem) { return zorva::test::tempPath("bad_" + stem); }

Result host(const std::string& args) { return zorva::test::runHost(args); }

// Which folder a row's run gets as --modules. Fixture_Calls is a test module, so the rows that run
// it say Test; the one that says Deliverable expects it not to be found.
enum class Modules { Deliverable, Test };

// One row of the table. In the rows below, status 2 goes with a message on standard error, status
// 1 with an error text inside the JSON report, and status 0 with a null at the pointer.
struct BadInput {
    const char* what;
    std::string model;  // the model file's text; empty: args name the model themselves
    std::string args;   // extra arguments (or the whole command line when model is empty)
    Modules modules;
    int status;         // the exit status it must end with
    std::string where;  // "stderr", or a JSON pointer into the report
    std::string says;   // what the message must contain; empty: the pointer must be null
};

// params and extra are pasted in as raw JSON, so a caller can hand over wrong types too. extra
// lands inside the block object right after params and must begin with a comma to add a further
// field.
std::string block(const std::string& sfunction, const std::string& params, const std::string& extra = "") {
    return R"({"blocks": [{"sfunction": ")" + sfunction + R"(", "params": )" + params + extra + "}]}";
}

std::string withHost(const std::string& hostFields, const std::string& sfunction, const std::string& params) {
    return R"({"host": {)" + hostFields + R"(}, "blocks": [{"sfunction": ")" + sfunction + R"(", "params": )" + params +
           "}]}";
}

// Five host services switched off, written without braces because withHost adds them. The rows
// that use it expect status 0 and a null error: the block must still run without these services.
const std::string kNoServices =
    R"("generic_service": false, "register_data_type": false, "set_data_type_size": false, )"
    R"("set_data_type_zero": false, "dimension_info": false)";

TEST(BadInput, EachGivesItsClearErrorWithNothingCrashedOrLeaked) {
    const auto D = Modules::Deliverable;
    const auto T = Modules::Test;
    // Some rows depend on exact lengths. The binary row passes its length, 4, because its text
    // starts with a zero byte and would otherwise end there. The empty-file row holds one blank,
    // since an empty model selects the args-only form. The truncated model is 59 characters long,
    // so its error is at column 60, just past the end. 5e308 exceeds the largest double, about
    // 1.8e308, and starts at column 43. 4294967296 is 2 to the power 32, one more than 32 unsigned
    // bits hold, and 1 << 20 gives 1048576 digits.
    const std::vector<BadInput> rows = {
        // Model files
        {"not JSON", "hello", "", D, 2, "stderr", "not valid JSON at line 1, column 1"},
        {"binary bytes", std::string("\x00\xff\xfe{", 4), "", D, 2, "stderr", "not valid JSON at line 1"},
        {"truncated model", R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["1",)", "", D, 2, "stderr",
         "not valid JSON at line 1, column 60"},
        {"truncated after a line break", "{\"blocks\": [\n  {\"sfunction\": \"Watchdog_Indep\"", "", D, 2, "stderr",
         "not valid JSON at line 2"},
        {"empty file", " ", "", D, 2, "stderr", "not valid JSON"},
        {"a number beyond the range of a double", R"({"blocks": [{"sfunction": "X", "params": [5e308]}]})", "", D, 2,
         "stderr", "not valid JSON at line 1, column 43: number overflow parsing '5e308'"},
        {"negative step count", R"({"steps": -1, "blocks": []})", "", D, 2, "stderr", "steps: must lie between"},
        {"model file missing", "", "run /no/such/model.json --json", D, 2, "stderr",
         "cannot read model file /no/such/model.json"},
        {"model path is a folder", "", "run / --json", D, 2, "stderr", "cannot read model file /"},
        // Module names
        {"module name with a relative path", block("../modules/Watchdog_Indep", "[]"), "", D, 2, "stderr",
         "blocks[0].sfunction: \"../modules/Watchdog_Indep\" is not a valid S-function name"},
        {"module name with an absolute path", block("/tmp/Watchdog_Indep", "[]"), "", D, 2, "stderr",
         "blocks[0].sfunction: \"/tmp/Watchdog_Indep\" is not a valid S-function name"},
        {"module file name", block("Watchdog_Indep.mexa64", "[]"), "", D, 2, "stderr",
         "is not a valid S-function name"},
        {"missing module", block("Gone_Block", "[]"), "", D, 2, "stderr",
         "blocks[0].sfunction (block \"Gone_Block_1\"): unknown block kind \"Gone_Block\"; closest: "},
        {"module of the test folder asked of the deliverable one", block("Fixture_Calls", R"(["F", "1"])"), "", D, 2,
         "stderr", "no module \"Fixture_Calls\""},
        // Dialog parameters
        {"a parameter short", block("Watchdog_Indep", R"(["1"])"), "", D, 1, "/blocks/0/update/error",
         "block \"Watchdog_Indep_1\" (Watchdog_Indep) expects 2 dialog parameters, 1 given"},
        {"a parameter over", block("Watchdog_Indep", R"(["1", "2", "3"])"), "", D, 1, "/blocks/0/update/error",
         "expects 2 dialog parameters, 3 given"},
        {"a numeric parameter", block("Watchdog_Window", R"(["1", "2", 3, "4"])"), "", D, 1, "/blocks/0/update/error",
         "Watchdog_Window: parameter 2 (Custom_Window): must be a text, but the host passed a numeric array"},
        {"a count that is no number", block("Fixture_Calls", R"(["F", "many"])"), "", T, 1, "/blocks/0/update/error",
         "Fixture_Calls: parameter 1 (Elements): \"many\" does not begin with a whole number"},
        {"a negative count", block("Fixture_Calls", R"(["F", "-3"])"), "", T, 1, "/blocks/0/update/error",
         "Fixture_Calls: parameter 1 (Elements): \"-3\" is negative; a width must be 0 or more"},
        {"a count beyond 32 bits", block("Fixture_Calls", R"(["F", "4294967296"])"), "", T, 1, "/blocks/0/update/error",
         "Fixture_Calls: parameter 1 (Elements): \"4294967296\" lies outside the 32-bit range"},
        {"a megabyte count text", block("Fixture_Calls", R"(["F", ")" + std::string(1 << 20, '7') + R"("])"), "", T, 1,
         "/blocks/0/update/error", "lies outside the 32-bit range"},
        // Host conditions
        {"binding under another S-function name",
         block("Watchdog_Indep", R"(["1", "2"])", R"(, "simstruct_name": "Watchdog_Window")"), "", D, 1,
         "/blocks/0/update/error",
         "Simulink:SFunctions:SimStructSFunctionNameMismatch: the module is built as S-function 'Watchdog_Indep' but "
         "the host asked for 'Watchdog_Window'"},
        {"no optional host service (port-less block)",
         withHost(kNoServices, "Watchdog_Window", R"(["1", "2", "3", "4"])"), "", D, 0, "/blocks/0/update/error", ""},
        {"no optional host service (function-call block)", withHost(kNoServices, "Fixture_Calls", R"(["F", "2"])"), "",
         T, 0, "/blocks/0/simulation/error", ""},
        {"a failing settings writer", withHost(R"("settings_writer": "fails")", "Watchdog_Indep", R"(["1", "2"])"), "",
         D, 1, "/blocks/0/codegen/error", "ssWriteRTWParamSettings: the host's settings writer failed"},
        {"a failing enable function", block("Fixture_Calls", R"(["F", "2"])", R"(, "subsystems": {"0": "fails"})"), "",
         T, 0, "/blocks/0/simulation/error", ""},
        {"an enable function that reports an error",
         block("Fixture_Calls", R"(["F", "2"])", R"(, "subsystems": {"1": "errors"})"), "", T, 1,
         "/blocks/0/simulation/error", "the enable function of the subsystem at element 1 reported an error"},
        {"an unwritable code-generation file", block("Watchdog_Indep", R"(["1", "2"])"),
         "--rtw /nonexistent/folder/out.rtw", D, 2, "stderr", "cannot write /nonexistent/folder/out.rtw"},
    };
    for (const auto& row : rows) {
        std::string dir = row.modules == Modules::Test ? zorva::test::testModuleDir() : zorva::test::moduleDir();
        std::string path = temp("model.json");
        std::string args;
        if (row.model.empty()) {
            args = row.args + " --modules " + dir;
        } else {
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the host is started to read the file. Binary mode writes the row's bytes
            // unchanged.
            std::ofstream(path, std::ios::binary) << row.model;
            // runHost splits this at white space, so path and dir must contain none.
            args = "run " + path + " --json --modules " + dir + " " + row.args;
        }
        Result r = host(args);
        // Removed before the assertions, so a failing row leaves no file behind and the next row
        // can use the same path. A row without a model has nothing to remove, and the result is
        // ignored.
        std::remove(path.c_str());
        // Ends the whole test, remaining rows included: after a crash or time-out there is no exit
        // status to compare.
        ASSERT_FALSE(r.signalled) << row.what << ": crashed";
        EXPECT_EQ(r.status, row.status) << row.what << "\nstderr: " << r.err;
        if (row.where == "stderr") {
            EXPECT_NE(r.err.find(row.says), std::string::npos) << row.what << "\nstderr: " << r.err;
            // A row refused with status 2 must have printed nothing on standard output. The --rtw
            // row is exempt, since there it is the output file that cannot be written, not the
            // model that is refused.
            if (row.status == 2 && row.args.find("--rtw") == std::string::npos) {
                EXPECT_TRUE(r.out.empty()) << row.what << ": refused before anything runs";
            }
            continue;
        }
        // The last argument turns off exceptions: text that is not JSON gives a discarded value,
        // which the next line reports along with both streams.
        auto j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << row.what << ": the report is not JSON\n" << r.out << r.err;
        // at() throws when the path is absent, so a report that lacks the field fails the test
        // instead of passing for a null error.
        const auto& at = j.at(nlohmann::json::json_pointer(row.where));
        if (row.says.empty())
            EXPECT_TRUE(at.is_null()) << row.what << ": " << at;
        else
            EXPECT_NE(at.get<std::string>().find(row.says), std::string::npos) << row.what << ": " << at;
        // Checked for failed blocks as well: a block that stopped with an error must still have
        // released its host buffers and caused no fault.
        for (const auto& b : j["blocks"]) {
            EXPECT_EQ(b["mx_leaks"], 0) << row.what << ": host buffers left unreleased";
            EXPECT_TRUE(b["module_faults"].empty()) << row.what << ": " << b["module_faults"];
        }
    }
}

}  // namespace
