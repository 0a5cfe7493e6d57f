// Model checks: every lint rule, every wiring warning of run and the refusal of two blocks with one
// name, each with a model that trips it and one that does not.
#include "harness.hpp"

#include <zcatalog/catalog.hpp>

#include <zlint/lint.hpp>

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

using json = nlohmann::json;

// A text the block reads as written for parameter p: "off" for a check box, a choice's first
// literal, a count of 1, otherwise the empty text.
std::string soundText(const zorva::Param& p) {
    // A check box is decoded as a choice too, but it must not get its first literal here, so it
    // falls through to unsetText, which gives "off".
    if (p.decoding == zorva::Decoding::Choice && !p.maskCheckBox) return std::string(p.literals[0]);
    if (p.decoding == zorva::Decoding::Number) return "1";
    return zorva::catalog::unsetText(p);
}

// A block in the named form with every parameter named: a text it reads as written, or the text
// given.
std::string block(const std::string& name, const std::string& sfunction,
                  const std::map<std::string, std::string>& texts = {}, const std::string& wiring = "") {
    // Null for an S-function the catalog does not know; the block then holds only the texts given.
    const zorva::catalog::BlockInfo* info = zorva::catalog::find(sfunction);
    json params = json::object();
    if (info)
        for (const auto& p : info->table.params) params[std::string(p.name.view())] = soundText(p);
    // Applied after the sound texts, so a given text replaces the default. A name the block does
    // not have is added as it stands, so a misspelt one in a row goes into the model unnoticed
    // here.
    for (const auto& [k, v] : texts) params[k] = v;
    json b = {{"name", name}, {"sfunction", sfunction}, {"params", params}};
    std::string s = b.dump();
    // wiring is the text of one or more members without braces, such as "input_types": {"1":
    // "int8"}. It goes in just before the closing brace: {"a":1} has 7 characters, so the
    // insertion is at 6 and gives {"a":1, "input_types": {"1": "int8"}}.
    if (!wiring.empty()) s.insert(s.size() - 1, ", " + wiring);
    return s;
}

// A block that names only some parameters.
std::string sparse(const std::string& name, const std::string& sfunction, const json& params) {
    // Nothing is filled in, so the parameters not named really are left out of the model. The rows
    // on unset parameters and on a count left out need this; block() would hide what they test.
    return json{{"name", name}, {"sfunction", sfunction}, {"params", params}}.dump();
}

// A model needs exactly one Mcu_Setup block to pass lint, so this one goes into nearly every row,
// and a row that adds another trips mcu-count.
const std::string kMcu = block("MCU", "Mcu_Setup", {{"Ioc_Path", "board.zcfg"}, {"MCU_Name", "ZORVA32M4"}});

std::string timer(const std::string& name, const std::string& instance, std::map<std::string, std::string> t = {},
                  const std::string& wiring = "") {
    // emplace does not overwrite, so a TIM_Name already in t wins over instance. t is taken by
    // value because it is changed here.
    t.emplace("TIM_Name", instance);
    return block(name, "Tim_Setup", t, wiring);
}

// kind is the S-function: I2s_Setup configures the instance, while I2s_Fetch and I2s_Halt act on
// one. All three name it in I2Sx.
std::string i2s(const std::string& name, const std::string& kind, const std::string& instance) {
    return block(name, kind, {{"I2Sx", instance}});
}

// The buffer size is a text and not a number, so that rows can give malformed counts such as
// "12abc" or "+16". The block's name is fixed, so a model can hold only one of these: run refuses
// two blocks with one name.
std::string usart(const std::string& buffer, const std::string& wiring = "") {
    return block("Console", "Usart_Input", {{"USART_name", "USART2"}, {"Buff_size", buffer}}, wiring);
}

// Writes the listed pins of one port: {1, 4} sets Pin1 and Pin4 to "on" and leaves the others at
// their default text. All 16 toggles are set to "off" explicitly, because a pin in use with any
// other toggle text counts as toggled and would bring a finding of its own.
std::string pins(const std::string& name, const std::string& port, const std::vector<int>& written) {
    std::map<std::string, std::string> t{{"Port_name", port}};
    for (int k = 0; k < 16; ++k) t["Toggle_Pin" + std::to_string(k)] = "off";
    for (int k : written) t["Pin" + std::to_string(k)] = "on";
    return block(name, "Pin_Output", t);
}

// What one run of the tool gave, with the lint and run reports brought to one shape so that the
// tests can read both alike. The status starts at -1, which none of the cases expects.
struct Result {
    int status = -1;
    std::string out, err;
    json warnings;  // lint: its warnings; run: the lint findings, then each block's wiring warnings
};

// Writes the blocks as a model file, runs the command on it and removes the file again. The
// command may carry options, as "run --strict" does, since the path and --json are put after it.
// Every call uses the same file name, so calls must follow one another.
Result check(const std::string& command, const std::string& blocks) {
    std::string model = zorva::test::tempPath("lint.json");
    std::ofstream(model) << "{\"blocks\": [" << blocks << "]}";
    zorva::test::HostRun r = zorva::test::runHost(command + " " + model + " --json");
    std::remove(model.c_str());
    Result out{r.status, r.out, r.err, json::array()};
    // Status 2 means that the tool refused the model: there is no report to parse, and the reason
    // is in err. The warnings stay an empty array.
    if (r.status == 2) return out;
    json j = json::parse(r.out);
    // Compared with the whole command, so "run" and "run --strict" both take the other branch,
    // where the report has its findings under "lint" and the wiring warnings inside each block.
    if (command == "lint") {
        out.warnings = j["warnings"];
    } else {
        out.warnings = j["lint"];
        // A wiring warning is a bare text in the report. It is wrapped in an object with a
        // "message", as a lint finding has, so that callers need not tell the two apart.
        for (const auto& b : j["blocks"])
            for (const auto& w : b["warnings"]) out.warnings.push_back({{"rule", "wiring"}, {"message", w}});
    }
    return out;
}

// With ZORVA_LINT_MODELS naming a folder, each tripping model is also kept there, named after its
// case, for the model schema's validators (tests/formats) to read.
void keep(const std::string& name, const std::string& blocks) {
    // Unset and empty both mean that nothing is kept. The folder has to exist already, since
    // opening a file does not create it.
    const char* dir = std::getenv("ZORVA_LINT_MODELS");
    if (!dir || !*dir) return;
    std::string file;
    // Everything but letters and digits becomes a dash, so "check-box (empty)" is kept as
    // check-box--empty-.json. Names that differ only in such characters would overwrite each
    // other. The cast is needed because isalnum is undefined for a negative char.
    for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    std::ofstream(std::string(dir) + "/" + file + ".json") << "{\"blocks\": [" << blocks << "]}\n";
}

// One row of the table below: a model that brings a warning or a refusal, beside one that passes.
// The test runs both with the same command.
struct Case {
    const char* rule;
    std::string command;  // lint, run or run --strict
    // Each is a list of blocks as JSON objects parted by commas, without the surrounding brackets,
    // which check() adds.
    std::string trips, clean;
    // 1 for lint findings and for warnings under --strict, 0 for warnings in a plain run, and 2
    // for a model that is refused and so has no warnings.
    int status;                     // of the tripping model (the clean one exits 0)
    // Each is looked for as a part of the output, so a row may give just the piece that matters.
    std::vector<std::string> says;  // in the tripping model's warnings (or on standard error)
};

// Every rule's rows (the rule's id, then what the row shows), and run's wiring warnings.
std::vector<Case> cases() {
    // The smallest model without findings, and the clean half of many rows. It already uses the
    // names MCU and T1 and the instance TIM1, so a block added to it must avoid them unless the
    // clash is the point of the row.
    const std::string base = kMcu + "," + timer("T1", "TIM1", {{"TIM_UP", "on"}});
    const std::string spi = R"("sfunction": "SPI", "params": {"SPIx": "SPI1", "Type_SPI": "Full_Duplex"})";
    // The two models of a row should differ only in what the row is about, so that nothing else
    // can explain the result. Where a rule has a limit, they sit on either side of it: 2147483648
    // trips the range check and 2147483647 passes; a buffer of "0" trips zero-count and "1"
    // passes. The input_types row stands under both run and run --strict: the same warning gives
    // exit status 0 in the first and 1 in the second.
    return {
        {"unknown-block",
         "lint",
         base + R"(,{"name": "X", "sfunction": "Not_A_Block", "params": []})",
         base,
         1,
         {"block \"X\": \"Not_A_Block\" is not a ZORVA block"}},
        {"param-count",
         "lint",
         base + R"(,{"name": "W", "sfunction": "Watchdog_Indep", "params": ["1"]})",
         base + R"(,{"name": "W", "sfunction": "Watchdog_Indep", "params": ["1", "2"]})",
         1,
         {"block \"W\" (Watchdog_Indep) has 1 parameter; the block takes 2"}},
        {"check-box",
         "lint",
         kMcu + "," + timer("PWM", "TIM1", {{"TIM_UP", "ON"}}),
         base,
         1,
         {"block \"PWM\" (Tim_Setup): TIM_UP: \"ON\" is read as off; a check box is on only as \"on\""}},
        {"check-box (empty)",
         "lint",
         kMcu + "," + timer("PWM", "TIM1", {{"TIM_UP", ""}}),
         base,
         1,
         {"TIM_UP: \"\" is read as off"}},
        {"choice",
         "lint",
         base + "," + timer("T2", "TIM2", {{"CH1_type", "OutputPWM"}}),
         base + "," + timer("T2", "TIM2", {{"CH1_type", "Output_PWM"}}),
         1,
         {"block \"T2\" (Tim_Setup): CH1_type: \"OutputPWM\" is none of the texts the block knows (Input_PWM, "
          "Input_Capture, Output_PWM, Output_Comp, Input_Encoder); closest: \"Output_PWM\""}},
        {"choice (letter case)",
         "lint",
         base + "," + block("Bus", "SPI", {{"SPIx", "SPI1"}, {"Type_SPI", "full_duplex"}}),
         base + "," + block("Bus", "SPI", {{"SPIx", "SPI1"}, {"Type_SPI", "Full_Duplex"}}),
         1,
         {"Type_SPI: \"full_duplex\" is none of the texts the block knows", "closest: \"Full_Duplex\""}},
        {"choice (searched)",
         "lint",
         base + "," + block("Audio", "I2s_Setup", {{"I2Sx", "I2S2"}, {"I2S_Mode", "DMA_RXTX"}}),
         base + "," + block("Audio", "I2s_Setup", {{"I2Sx", "I2S2"}, {"I2S_Mode", "DMA_RX_TX"}}),
         1,
         {"I2S_Mode: \"DMA_RXTX\" is none of the texts", "closest: \"DMA_RX_TX\""}},
        // A choice of one literal against any other text: only a near miss of it is a mistake.
        {"choice (one literal)",
         "lint",
         base + "," + block("Bus", "SPI", {{"SPIx", "SPI1"}, {"SPI_Mode", "Polling"}}),
         base + "," + block("Bus", "SPI", {{"SPIx", "SPI1"}, {"SPI_Mode", "Interrupt"}}),
         1,
         {"SPI_Mode: \"Polling\" is not \"POLLING\"; only that exact text counts as it"}},
        {"count (trailing characters)",
         "lint",
         base + "," + usart("12abc"),
         base + "," + usart("12"),
         1,
         {"block \"Console\" (Usart_Input): Buff_size: \"12abc\" is read as 12; the characters after the digits "
          "are ignored"}},
        {"count (exponent)",
         "lint",
         base + "," + usart("1e9"),
         base + "," + usart("1000000000"),
         1,
         {"Buff_size: \"1e9\" is read as 1: an exponent is not read"}},
        {"count (sign)",
         "lint",
         base + "," + usart("+16"),
         base + "," + usart("16"),
         1,
         {"Buff_size: \"+16\" has a sign"}},
        {"count (range)",
         "lint",
         base + "," + usart("2147483648"),
         base + "," + usart("2147483647"),
         1,
         {"Buff_size: \"2147483648\" lies outside 0 to 2147483647"}},
        // The empty text, as a template leaves it: what the run refuses or reads as none of the
        // texts the block knows.
        {"count (empty)",
         "lint",
         base + "," + usart(""),
         base + "," + usart("8"),
         1,
         {"block \"Console\" (Usart_Input): Buff_size: \"\" does not begin with a whole number"}},
        {"count (left out)",
         "lint",
         base + "," +
             sparse("Console", "Usart_Input",
                    {{"USART_name", "USART2"},
                     {"nbUsart", ""},
                     {"Soft_it", ""},
                     {"Soft_num", ""},
                     {"usartMode", ""},
                     {"usartDma_Rx", ""},
                     {"usartDma_Tx", ""},
                     {"usartIt", ""}}),
         base + "," + usart("8"),
         1,
         {"block \"Console\" (Usart_Input): Buff_size (left out): \"\" does not begin with a whole number"}},
        {"choice (empty)",
         "lint",
         base + "," + timer("T2", "TIM2", {{"CH1_enable", "on"}, {"CH1_type", ""}}),
         base + "," + timer("T2", "TIM2", {{"CH1_enable", "on"}, {"CH1_type", "Output_PWM"}}),
         1,
         {"block \"T2\" (Tim_Setup): CH1_type: \"\" is none of the texts the block knows (Input_PWM, "
          "Input_Capture, Output_PWM, Output_Comp, Input_Encoder)"}},
        {"choice (empty, one literal)",
         "lint",
         base + "," + block("Bus", "SPI", {{"SPIx", "SPI1"}, {"SPI_Mode", ""}}),
         base + "," + block("Bus", "SPI", {{"SPIx", "SPI1"}, {"SPI_Mode", "Interrupt"}}),
         1,
         {"SPI_Mode: \"\" is not \"POLLING\", the one text the block tells from every other"}},
        // A pin in use whose toggle text is neither "off" nor "on" gets no input.
        {"toggled-pin",
         "lint",
         base + "," + block("LED", "Pin_Output", {{"Port_name", "GPIOC"}, {"Pin13", "on"}, {"Toggle_Pin13", ""}}),
         base + "," + block("LED", "Pin_Output", {{"Port_name", "GPIOC"}, {"Pin13", "on"}, {"Toggle_Pin13", "on"}}) +
             "," + block("Relay", "Pin_Output", {{"Port_name", "GPIOD"}, {"Pin2", "off"}, {"Toggle_Pin2", ""}}),
         1,
         {"block \"LED\" (Pin_Output): pin 13 is toggled (Toggle_Pin13 is \"\"), so it gets no input"}},
        {"toggled-pin (odd text)",
         "lint",
         base + "," + block("LED", "Pin_Output", {{"Port_name", "GPIOC"}, {"Pin13", "on"}, {"Toggle_Pin13", "OFF"}}),
         base + "," + block("LED", "Pin_Output", {{"Port_name", "GPIOC"}, {"Pin13", "on"}, {"Toggle_Pin13", "off"}}),
         1,
         {"pin 13 is toggled (Toggle_Pin13 is \"OFF\"), so it gets no input"}},
        // Named, a toggle left out is "off", what the mask's unticked box holds: the pin is written.
        {"toggled-pin (named form)",
         "lint",
         base + "," + sparse("LED", "Pin_Output", {{"Port_name", "GPIOC"}, {"Pin13", "on"}, {"Toggle_Pin13", ""}}),
         base + "," + sparse("LED", "Pin_Output", {{"Port_name", "GPIOC"}, {"Pin13", "on"}}),
         1,
         {"pin 13 is toggled (Toggle_Pin13 is \"\")"}},
        {"not-text",
         "lint",
         base + R"(,{"name": "W", "sfunction": "Watchdog_Indep", "params": [64, "x"]})",
         base + R"(,{"name": "W", "sfunction": "Watchdog_Indep", "params": ["64", "x"]})",
         1,
         {"block \"W\" (Watchdog_Indep): Reload: the number 64 is not a text, and the block takes texts only; write "
          "\"64\""}},
        {"unset-params",
         "lint",
         base + "," + sparse("WWDG", "Watchdog_Window", {{"Window", "80"}}),
         base + "," +
             sparse("WWDG", "Watchdog_Window",
                    {{"Window", "80"}, {"Counter", "127"}, {"Custom_Window", "w"}, {"Custom_Counter", "c"}}),
         1,
         {"block \"WWDG\" (Watchdog_Window): Counter is left out: the record holds it as an empty text",
          "block \"WWDG\" (Watchdog_Window): Custom_Window is left out",
          "block \"WWDG\" (Watchdog_Window): Custom_Counter is left out"}},
        // A check box left out is "off", which is what an unticked box holds: not worth a word.
        {"unset-params (check boxes)",
         "lint",
         base + "," + sparse("Read", "I2s_Fetch", {{"I2Sx", "I2S2"}}) + "," + i2s("Audio", "I2s_Setup", "I2S2"),
         base + "," + sparse("Read", "I2s_Fetch", {{"I2Sx", "I2S2"}, {"OffsetVal", "0"}}) + "," +
             i2s("Audio", "I2s_Setup", "I2S2"),
         1,
         {"block \"Read\" (I2s_Fetch): OffsetVal is left out: the record holds it as an empty text"}},
        {"duplicate-instance",
         "lint",
         base + "," + timer("T2", "TIM1"),
         base + "," + timer("T2", "TIM2"),
         1,
         {"blocks \"T1\" and \"T2\" (Tim_Setup) all configure instance \"TIM1\""}},
        {"duplicate-instance (I2S)",
         "lint",
         base + "," + i2s("A", "I2s_Setup", "I2S2") + "," + i2s("B", "I2s_Setup", "I2S2"),
         base + "," + i2s("A", "I2s_Setup", "I2S2") + "," + i2s("B", "I2s_Setup", "I2S3"),
         1,
         {"blocks \"A\" and \"B\" (I2s_Setup) all configure instance \"I2S2\""}},
        {"duplicate-instance (a long list)",
         "lint",
         base + "," + timer("T2", "TIM1") + "," + timer("T3", "TIM1") + "," + timer("T4", "TIM1") + "," +
             timer("T5", "TIM1") + "," + timer("T6", "TIM1"),
         base + "," + timer("T2", "TIM2") + "," + timer("T3", "TIM3") + "," + timer("T4", "TIM4") + "," +
             timer("T5", "TIM5") + "," + timer("T6", "TIM6"),
         1,
         {"blocks \"T1\", \"T2\", \"T3\", \"T4\" and 2 more (Tim_Setup) all configure instance \"TIM1\""}},
        {"unconfigured-instance",
         "lint",
         base + "," + i2s("Audio", "I2s_Setup", "I2S2") + "," + i2s("Read", "I2s_Fetch", "I2S3"),
         base + "," + i2s("Audio", "I2s_Setup", "I2S3") + "," + i2s("Read", "I2s_Fetch", "I2S3"),
         1,
         {"block \"Read\" (I2s_Fetch) acts on instance \"I2S3\", which no I2s_Setup block configures"}},
        {"unconfigured-instance (stream control)",
         "lint",
         base + "," + i2s("Halt", "I2s_Halt", "I2S1"),
         base + "," + i2s("Halt", "I2s_Halt", "I2S1") + "," + i2s("Audio", "I2s_Setup", "I2S1"),
         1,
         {"block \"Halt\" (I2s_Halt) acts on instance \"I2S1\""}},
        {"gpio-pin",
         "lint",
         base + "," + pins("LED", "GPIOA", {1, 4}) + "," + pins("Relay", "GPIOA", {1}),
         base + "," + pins("LED", "GPIOA", {1, 4}) + "," + pins("Relay", "GPIOA", {2}) + "," +
             pins("Fan", "GPIOB", {1}),
         1,
         {"blocks \"LED\" and \"Relay\" all write pin 1 of port \"GPIOA\""}},
        // A port's name is compared without letter case: gpioa and GPIOA are one port.
        {"gpio-pin (letter case)",
         "lint",
         base + "," + pins("LED", "gpioa", {1}) + "," + pins("Relay", "GPIOA", {1}),
         base + "," + pins("LED", "gpioa", {1}) + "," + pins("Relay", "GPIOA", {2}),
         1,
         {"blocks \"LED\" and \"Relay\" all write pin 1 of port \"gpioa\" (also written \"GPIOA\")"}},
        {"instance-name (empty)",
         "lint",
         base + "," + timer("T2", "", {}),
         base + "," + timer("T2", "TIM2", {}),
         1,
         {"block \"T2\" (Tim_Setup): TIM_Name is empty: the block names no peripheral instance"}},
        {"instance-name (blank)",
         "lint",
         base + "," + pins("LED", "GPIO A", {1}),
         base + "," + pins("LED", "GPIOA", {1}),
         1,
         {"block \"LED\" (Pin_Output): Port_name \"GPIO A\" holds a blank: no peripheral instance is named so"}},
        {"zero-count",
         "lint",
         base + "," + usart("0"),
         base + "," + usart("1"),
         1,
         {"block \"Console\" (Usart_Input): Buff_size is \"0\": the buffer output it sizes gets no elements"}},
        // A toggled pin is driven by the block too.
        {"gpio-pin (toggled)",
         "lint",
         base + "," + pins("LED", "GPIOA", {3}) + "," +
             block("Blink", "Pin_Output", {{"Port_name", "GPIOA"}, {"Pin3", "on"}, {"Toggle_Pin3", "on"}}),
         base + "," + pins("LED", "GPIOA", {3}) + "," +
             block("Blink", "Pin_Output", {{"Port_name", "GPIOA"}, {"Pin3", "off"}, {"Toggle_Pin3", "on"}}),
         1,
         {"all write pin 3 of port \"GPIOA\""}},
        {"mcu-count (none)",
         "lint",
         timer("T1", "TIM1", {{"TIM_UP", "on"}}),
         base,
         1,
         {"the model has no Mcu_Setup block; it needs exactly one"}},
        {"mcu-count (two)",
         "lint",
         base + "," + block("MCU2", "Mcu_Setup"),
         base,
         1,
         {"the model has 2 Mcu_Setup blocks (\"MCU\" and \"MCU2\"); it needs exactly one"}},
        // run: entries of the wiring a block did not declare, and types it fixed.
        {"wiring: input_types on a missing port",
         "run",
         base + "," + usart("8", R"("input_types": {"1": "int8"})"),
         base + "," + usart("8", R"("input_types": {"0": "int8"})"),
         0,
         {"input_types.1: the block has no input 1 (it declared 1 input); ignored"}},
        {"wiring: a type the block fixed",
         "run",
         base + "," + usart("8", R"("output_types": {"2": "int16"})"),
         base + "," + usart("8", R"("output_types": {"2": "uint8", "0": "int16"})"),
         0,
         {"output_types.2: the block fixed output 2 as uint8; \"int16\" is not proposed"}},
        {"wiring: widths on a missing port",
         "run",
         base + "," + usart("8", R"("output_widths": {"3": 4})"),
         base + "," + usart("8", R"("output_widths": {"0": 1})"),
         0,
         {"output_widths.3: the block has no output 3 (it declared 3 outputs); ignored"}},
        {"wiring: input_widths on a missing port",
         "run",
         base + "," + usart("8", R"("input_widths": {"2": 4})"),
         base + "," + usart("8", R"("input_widths": {"0": 1})"),
         0,
         {"input_widths.2: the block has no input 2"}},
        {"wiring: a subsystem on an element not declared",
         "run",
         kMcu + "," + timer("T1", "TIM1", {{"TIM_UP", "on"}}, R"("subsystems": {"1": "ok"})"),
         kMcu + "," + timer("T1", "TIM1", {{"TIM_UP", "on"}}, R"("subsystems": {"0": "no-enable"})"),
         0,
         {"subsystems.1: the block marked no function-call element 1 (it marked 0); ignored"}},
        {"wiring: --strict",
         "run --strict",
         base + "," + usart("8", R"("input_types": {"1": "int8"})"),
         base,
         1,
         {"input_types.1: the block has no input 1"}},
        {"lint in run: --strict",
         "run --strict",
         kMcu + "," + timer("PWM", "TIM1", {{"TIM_UP", "ON"}}),
         base,
         1,
         {"TIM_UP: \"ON\" is read as off"}},
        {"two blocks with one name",
         "run",
         base + "," + block("T1", "Watchdog_Indep", {{"Reload", "1"}}),
         base + "," + block("WD", "Watchdog_Indep", {{"Reload", "1"}}),
         2,
         {"blocks[2].name: \"T1\" is also the name of blocks[1]"}},
    };
}

// The rule a row is about: its name up to the first blank.
std::string ruleOf(const Case& c) {
    std::string rule = c.rule;
    // "check-box (empty)" gives "check-box". A name without a blank comes back whole, since find
    // then returns npos and substr takes everything.
    return rule.substr(0, rule.find(' '));
}

// Walks the whole table in one test and uses EXPECT for most checks, so that one failing row does
// not hide the others. Only a missing warning stops it.
TEST(ModelChecks, EachRuleWithAModelThatTripsItAndOneThatDoesNot) {
    for (const auto& c : cases()) {
        // Kept before the checks, so the model is there to look at even when its row fails.
        keep(c.rule, c.trips);
        Result t = check(c.command, c.trips);
        EXPECT_EQ(t.status, c.status) << c.rule << "\n" << t.out << t.err;
        // Joins the messages and standard error into one text, so that says can be matched the
        // same way for a warning and for a refusal, which has no warnings.
        std::string said;
        for (const auto& w : t.warnings) said += w["message"].get<std::string>() + "\n";
        said += t.err;
        for (const auto& s : c.says) EXPECT_NE(said.find(s), std::string::npos) << c.rule << ": " << s << "\n" << said;
        // A refused model has no warnings to look at; its text was already found in standard error
        // above.
        if (c.status != 2) {
            ASSERT_FALSE(t.warnings.empty()) << c.rule;
            if (c.command == "lint") {
                // The tripping model may break only the rule of its row: a second finding from
                // another rule fails here. Rows under run are left out, since their names, such as
                // "wiring: --strict", are not rule ids.
                for (const auto& w : t.warnings) EXPECT_EQ(w["rule"], ruleOf(c)) << c.rule << ": " << w.dump();
            }
        }
        Result ok = check(c.command, c.clean);
        EXPECT_EQ(ok.status, 0) << c.rule << " (clean)\n" << ok.out << ok.err;
        // Needed beside the exit status, because a plain run exits with 0 even when it has
        // warnings.
        EXPECT_TRUE(ok.warnings.empty()) << c.rule << " (clean): " << ok.warnings.dump(2);
    }
}

// A rule joins lint by its registration alone; this fails until it has a row above (a model that
// trips it, and only it, under lint, and a model that does not).
TEST(ModelChecks, EveryRegisteredRuleHasAModelThatTripsItAndOneThatDoesNot) {
    // Compares the two sets in both directions: a row must name a registered rule, and a
    // registered rule must have a row.
    std::set<std::string> registered, covered;
    for (const auto& r : zorva::lint::rules()) {
        // insert reports false in second when the id is already in the set, which is how a rule
        // registered twice shows.
        EXPECT_TRUE(registered.insert(std::string(r.id)).second) << r.id << " is registered twice";
    }
    for (const auto& c : cases()) {
        // Rows under run do not count as cover for a rule, even "lint in run: --strict", which
        // trips check-box: its name would give "lint" here.
        if (c.command != "lint") continue;
        covered.insert(ruleOf(c));
        // Catches a misspelt id in the table, which would otherwise cover nothing.
        EXPECT_TRUE(registered.count(ruleOf(c))) << c.rule << ": no rule has this id";
    }
    for (const auto& id : registered) EXPECT_TRUE(covered.count(id)) << id << " has no model that trips it";
}

TEST(ModelChecks, AFindingCarriesItsBlocksInstanceAndParameter) {
    // This model has two faults at once: both timers configure TIM1, and the second has "ON" in a
    // check box, which is read as off.
    Result l = check("lint",
                     kMcu + "," + timer("Motor PWM", "TIM1") + "," + timer("Fan PWM", "TIM1", {{"TIM_UP", "ON"}}));
    // The findings are read by index below, so a different count has to stop the test.
    ASSERT_EQ(l.warnings.size(), 2u) << l.warnings.dump(2);
    EXPECT_EQ(l.warnings[0]["rule"], "check-box");
    // Only the block with the odd text is named, although both blocks have this parameter.
    EXPECT_EQ(l.warnings[0]["blocks"], json::array({"Fan PWM"}));
    EXPECT_EQ(l.warnings[0]["param"], "TIM_UP");
    EXPECT_EQ(l.warnings[1]["rule"], "duplicate-instance");
    // A finding about several blocks names them in the order of the model, so "Motor PWM" comes
    // first.
    EXPECT_EQ(l.warnings[1]["blocks"], json::array({"Motor PWM", "Fan PWM"}));
    EXPECT_EQ(l.warnings[1]["instance"], "TIM1");
    // For a shared instance, param is the parameter that names the instance, not one whose text is
    // wrong.
    EXPECT_EQ(l.warnings[1]["param"], "TIM_Name");
}

TEST(ModelChecks, TheDemoIsCleanUnderStrict) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    // Under --strict a warning alone makes the exit status 1, so 0 also means that the example has
    // none.
    zorva::test::HostRun r = zorva::test::runHost("run " + demo + " --strict");
    // On failure only the end of the report is shown, from its last "blocks,", or all of it when
    // that text is not there.
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.rfind("blocks,") == std::string::npos ? 0 : r.out.rfind("blocks,"));
    // The printed report is searched as well, so a warning that did not change the exit status
    // would still be seen.
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(r.out.find("lint:"), std::string::npos);
    EXPECT_EQ(zorva::test::runHost("lint " + demo).status, 0);
}

TEST(ModelChecks, LintListsItsRules) {
    zorva::test::HostRun r = zorva::test::runHost("lint --list");
    ASSERT_EQ(r.status, 0) << r.err;
    // Takes the rules from the registry and not from a list kept here, so a new rule is checked
    // without a change to this test.
    for (const auto& rule : zorva::lint::rules()) {
        // The blank after the id keeps a longer id that begins with the same text from passing for
        // it.
        EXPECT_NE(r.out.find(std::string(rule.id) + " "), std::string::npos) << rule.id;
        EXPECT_NE(r.out.find(std::string(rule.description)), std::string::npos) << rule.id;
    }
}

}  // namespace

namespace {

// resources: every instance with the blocks on it, pins per GPIO port, conflicts marked.
TEST(ModelChecks, ResourcesListTheInstancesAndMarkConflicts) {
    std::string model = zorva::test::tempPath("resources.json");
    // Three instances, each for one outcome: TIM1 has a single block; GPIOA has two blocks that
    // both write pin 1, which is the conflict; I2S2 has one block that configures it and one that
    // uses it, which is not a conflict.
    std::ofstream(model) << "{\"blocks\": [" << kMcu << "," << timer("PWM", "TIM1") << ","
                         << pins("LED", "GPIOA", {1, 4}) << "," << pins("Relay", "GPIOA", {1}) << ","
                         << i2s("Audio", "I2s_Setup", "I2S2") << "," << i2s("Read", "I2s_Fetch", "I2S2") << "]}";
    zorva::test::HostRun text = zorva::test::runHost("resources " + model);
    zorva::test::HostRun js = zorva::test::runHost("resources " + model + " --json");
    // Removed only now, because both the text run and the JSON run read it.
    std::remove(model.c_str());
    // A conflict alone makes the exit status 1; the tables are still printed in full.
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("TIM1      configures        PWM (Tim_Setup)\n"), std::string::npos) << text.out;
    // The instance is printed once, in a column of ten characters, and the line of its second
    // block leaves that column blank. The match spans both lines, so it also checks their order.
    EXPECT_NE(
        text.out.find("GPIOA     writes pins 1, 4  LED (Pin_Output)\n          writes pin 1      Relay (Pin_Output)\n"),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("CONFLICT: blocks \"LED\" and \"Relay\" all write pin 1 of port \"GPIOA\""),
              std::string::npos);
    // The count is of instances, not blocks: six blocks share three, and the Mcu_Setup block adds
    // none.
    EXPECT_NE(text.out.find("3 instances, 1 with a conflict"), std::string::npos) << text.out;
    // Checked before parsing, since json::parse throws when the output is not JSON.
    ASSERT_EQ(js.status, 1) << js.err;
    auto r = json::parse(js.out)["resources"];
    // The instances come in the order in which the model first names them, TIM1, GPIOA, I2S2, and
    // not sorted by name. The indices below rely on this.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["instance"], "TIM1");
    EXPECT_FALSE(r[0]["conflict"].get<bool>());
    EXPECT_EQ(r[1]["instance"], "GPIOA");
    EXPECT_TRUE(r[1]["conflict"].get<bool>());
    // Pin 4 is listed too: users hold every pin that a block writes, not only the one in conflict.
    EXPECT_EQ(r[1]["users"][0]["pins"], json::array({1, 4}));
    // The whole object is compared, so a member added to a user fails here. A block on an instance
    // that is not a port has an empty "pins" array; the member is not left out.
    EXPECT_EQ(r[2]["users"][1],
              (json{{"block", "Read"}, {"sfunction", "I2s_Fetch"}, {"role", "uses"}, {"pins", json::array()}}));
    // The other side of the exit status: the example has no conflict and gives 0.
    EXPECT_EQ(zorva::test::runHost("resources " + std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json").status, 0);
}

}  // namespace
