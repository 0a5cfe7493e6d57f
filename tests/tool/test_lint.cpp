// zorva-host lint: the warnings a person wants before code generation, each rule with a model that
// trips it and one that does not.
#include "harness.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Lint {
    int status = -1;
    nlohmann::json warnings;
};

Lint lint(const std::string& blocks) {
    std::string model = ztest::tempPath("lint.json");
    std::ofstream(model) << "{\"blocks\": [" << blocks << "]}";
    ztest::HostRun r = ztest::runHost("lint " + model + " --json");
    std::remove(model.c_str());
    Lint l;
    l.status = r.status;
    if (l.status != 2) l.warnings = nlohmann::json::parse(r.out)["warnings"];
    return l;
}

const std::string kMcu = R"({"name": "MCU", "sfunction": "Mcu_Setup", "params": ["board.zcfg", "ZORVA32M4"]})";

std::string timer(const std::string& name, const std::string& instance) {
    return R"({"name": ")" + name + R"(", "sfunction": "Tim_Setup", "params": {"TIM_Name": ")" + instance + "\"}}";
}

std::string i2s(const std::string& name, const std::string& kind, const std::string& instance) {
    return R"({"name": ")" + name + R"(", "sfunction": ")" + kind + R"(", "params": {"I2Sx": ")" + instance + "\"}}";
}

struct Case {
    const char* what;
    std::string blocks;
    std::vector<std::string> rules;  // expected warnings, in order
    std::vector<std::string> named;  // blocks the first warning names
};

TEST(Lint, EachRuleWithAModelThatTripsItAndOneThatDoesNot) {
    const std::vector<Case> cases = {
        {"clean", kMcu + "," + timer("T1", "TIM1") + "," + timer("T2", "TIM2") + "," + i2s("Audio", "I2s_Setup", "I2S2") +
                      "," + i2s("Read", "I2s_Fetch", "I2S2") + "," + i2s("Hold", "I2s_Hold", "I2S2"),
         {}, {}},
        {"two timers on one instance", kMcu + "," + timer("T1", "TIM1") + "," + timer("T2", "TIM1"),
         {"duplicate-instance"}, {"T1", "T2"}},
        {"two I2S configurations on one instance",
         kMcu + "," + i2s("A", "I2s_Setup", "I2S2") + "," + i2s("B", "I2s_Setup", "I2S2"), {"duplicate-instance"}, {"A", "B"}},
        {"a read block without its configuration",
         kMcu + "," + i2s("Audio", "I2s_Setup", "I2S2") + "," + i2s("Read", "I2s_Fetch", "I2S3"),
         {"unconfigured-instance"}, {"Read"}},
        {"a stream control without its configuration", kMcu + "," + i2s("Halt", "I2s_Halt", "I2S1"),
         {"unconfigured-instance"}, {"Halt"}},
        {"no configuration block", timer("T1", "TIM1"), {"mcu-count"}, {}},
        {"two configuration blocks", kMcu + "," + kMcu, {"mcu-count"}, {"MCU", "MCU"}},
        {"a wrong parameter count", kMcu + R"(,{"name": "W", "sfunction": "Watchdog_Indep", "params": ["1"]})",
         {"param-count"}, {"W"}},
        {"an unknown block", kMcu + R"(,{"name": "X", "sfunction": "Not_A_Block", "params": []})", {"unknown-block"}, {"X"}},
    };
    for (const auto& c : cases) {
        Lint l = lint(c.blocks);
        EXPECT_EQ(l.status, c.rules.empty() ? 0 : 1) << c.what;
        ASSERT_EQ(l.warnings.size(), c.rules.size()) << c.what << ": " << l.warnings.dump();
        for (std::size_t i = 0; i < c.rules.size(); ++i) EXPECT_EQ(l.warnings[i]["rule"], c.rules[i]) << c.what;
        if (!c.named.empty()) {
            EXPECT_EQ(l.warnings[0]["blocks"], c.named) << c.what;
        }
    }
}

TEST(Lint, MessagesNameTheBlocksAndTheInstance) {
    Lint l = lint(kMcu + "," + timer("Motor PWM", "TIM1") + "," + timer("Fan PWM", "TIM1"));
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0]["message"],
              "blocks \"Motor PWM\" and \"Fan PWM\" (Tim_Setup) all configure instance \"TIM1\"");
    l = lint(kMcu + "," + i2s("Read", "I2s_Fetch", "I2S3"));
    ASSERT_EQ(l.warnings.size(), 1u);
    EXPECT_EQ(l.warnings[0]["message"],
              "block \"Read\" (I2s_Fetch) acts on instance \"I2S3\", which no I2s_Setup block configures");
}

TEST(Lint, TheDemoIsClean) {
    auto demo = nlohmann::json::parse(ztest::slurp(std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json"));
    std::string blocks;
    for (const auto& b : demo["blocks"]) blocks += (blocks.empty() ? "" : ",") + b.dump();
    Lint l = lint(blocks);
    EXPECT_EQ(l.status, 0) << l.warnings.dump(2);
}

}  // namespace
