// S-function names a module may have, and the known names closest to a mistyped one.
#include <zrun/names.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Names, AValidSFunctionNameIsALetterThenLettersDigitsOrUnderscores) {
    struct Row {
        std::string name;
        bool valid;
    } rows[] = {
        {"Tim_Setup", true},           {"SPI", true},        {"a", true},          {"Can2_Restart_", true},
        {std::string(63, 'x'), true},  {"", false},          {"_Tim", false},      {"1Tim", false},
        {std::string(64, 'x'), false}, {"Tim-Setup", false}, {"Tim Setup", false}, {"../Tim", false},
        {"Tim.mexa64", false},         {"T\xC3\xA9", false},
    };
    for (const auto& r : rows) EXPECT_EQ(zorva::runner::isValidSFunctionName(r.name), r.valid) << r.name;
}

TEST(Names, TheClosestKnownNamesComeFirstWhateverTheirLetterCase) {
    const std::vector<std::string> known = {"Tim_Setup", "SPI", "Can_Transmit", "Can_Fetch", "Mcu_Setup"};
    using V = std::vector<std::string>;
    struct Row {
        std::string name;
        std::size_t most;
        V expected;
    } rows[] = {
        {"tim_setup", 1, {"Tim_Setup"}},                // only the letter case differs
        {"Tim_Setp", 1, {"Tim_Setup"}},                 // one letter left out
        {"spi", 3, {"SPI", "Tim_Setup", "Mcu_Setup"}},  // exact but for case; then two equally far, in known order
        {"Can_Fetc", 2, {"Can_Fetch", "Tim_Setup"}},
        {"Mcu_Setup", 9, {"Mcu_Setup", "Tim_Setup", "Can_Fetch", "SPI", "Can_Transmit"}},  // all, nearest first
        {"x", 0, {}},
    };
    for (const auto& r : rows) EXPECT_EQ(zorva::runner::closestNames(r.name, known, r.most), r.expected) << r.name;
    EXPECT_TRUE(zorva::runner::closestNames("Tim", {}).empty());
    EXPECT_EQ(zorva::runner::closestNames("ab", {"ax", "xb"}), (V{"ax", "xb"})) << "equally close: in the order known";
}

}  // namespace
