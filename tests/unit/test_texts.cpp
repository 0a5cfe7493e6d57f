// The small texts of messages and reports: each helper over a table of the cases the messages meet.
#include <ztexts/texts.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zorva::texts;

TEST(Texts, LetterCaseIsIgnoredForAsciiLettersOnly) {
    struct Row {
        std::string a, b;
        bool equal;
    } rows[] = {
        {"Tim_Setup", "tim_setup", true},
        {"TIM_SETUP", "Tim_Setup", true},
        {"", "", true},
        {"Tim_Setup", "Tim_Setu", false},
        {"Tim_Setup", "Tim-Setup", false},
        {"[", "{", false},  // '[' and '{' differ by the case bit but are no letters
        {"@", "`", false},
        {"\xC3\x89", "\xC3\xA9", false},  // no locale: É is not é
    };
    for (const auto& r : rows) {
        EXPECT_EQ(equalIgnoringCase(r.a, r.b), r.equal) << r.a << " / " << r.b;
        EXPECT_EQ(equalIgnoringCase(r.b, r.a), r.equal) << r.b << " / " << r.a;
    }
    EXPECT_EQ(lowercase("Can_Transmit 2 [X]"), "can_transmit 2 [x]");
    EXPECT_EQ(lowercase("\xC3\x89"), "\xC3\x89");
}

// What a text takes of a terminal line: the report's box is drawn by it.
TEST(Texts, DisplayColumnsCountWhatATerminalShows) {
    struct Row {
        std::string text;
        std::size_t columns;
    } rows[] = {
        {"", 0},
        {"PWM timer", 9},
        {"Z\xC3\xB6rva", 5},                // Zörva: ö is one column in two bytes
        {"\xCE\x91\xCE\xB2\xCE\xB3", 3},    // Greek
        {"\xE9\x9B\xBB\xE6\xBA\x90", 4},    // two CJK characters, two columns each
        {"A\xEF\xBC\xA1", 3},               // A and a fullwidth A
        {"e\xCC\x81", 1},                   // e and a combining acute accent
        {"\xF0\x9F\x94\x8B", 2},            // an emoji
        {"\xE9", 1},                        // a stray byte: one escaped sign
        {"\xE6\xBA", 2},                    // a character cut short: each byte one
        {"\xED\x95\x9C\xEA\xB8\x80 1", 6},  // Hangul, a blank and a digit
    };
    for (const auto& r : rows) EXPECT_EQ(displayColumns(r.text), r.columns) << r.text;
}

TEST(Texts, CountsTakeTheNounOfTheirNumber) {
    struct Row {
        std::size_t n;
        std::string expected;
    } rows[] = {{0, "0 entries"}, {1, "1 entry"}, {2, "2 entries"}, {11, "11 entries"}, {21, "21 entries"}};
    for (const auto& r : rows) EXPECT_EQ(plural(r.n, "entry", "entries"), r.expected) << r.n;
    EXPECT_EQ(noun(1, "block with errors", "blocks with errors"), "block with errors");
    EXPECT_EQ(noun(0, "block with errors", "blocks with errors"), "blocks with errors");
}

TEST(Texts, ListsReadAsMessagesWriteThem) {
    using V = std::vector<std::string>;
    struct Row {
        V items;
        std::string joined, listed, quoted;
    } rows[] = {
        {{}, "", "", ""},
        {{"A"}, "A", "A", "\"A\""},
        {{"A", "B"}, "A, B", "A and B", "\"A\" and \"B\""},
        {{"A", "B", "C"}, "A, B, C", "A, B and C", "\"A\", \"B\" and \"C\""},
        {{"A", "B", "C", "D"}, "A, B, C, D", "A, B, C and D", "\"A\", \"B\", \"C\" and \"D\""},
        {{"A", "B", "C", "D", "E"}, "A, B, C, D, E", "A, B, C, D and E", "\"A\", \"B\", \"C\", \"D\" and 1 more"},
        {{"A", "B", "C", "D", "E", "F", "G"},
         "A, B, C, D, E, F, G",
         "A, B, C, D, E, F and G",
         "\"A\", \"B\", \"C\", \"D\" and 3 more"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(joined(r.items), r.joined);
        EXPECT_EQ(listed(r.items), r.listed);
        EXPECT_EQ(quotedList(r.items), r.quoted);
    }
    EXPECT_EQ(joined({}, ", ", "nothing"), "nothing");
    EXPECT_EQ(joined({"a", "b"}, "\n"), "a\nb");
    EXPECT_EQ(quotedList({"A", "B", "C"}, 2), "\"A\", \"B\" and 1 more");
    EXPECT_EQ(quoted("Tim 1"), "\"Tim 1\"");
    EXPECT_EQ(quoted(""), "\"\"");
    EXPECT_EQ(quoted("a\"b"), "\"a\"b\"") << "quoting for a message escapes nothing";
}

TEST(Texts, NumbersAreWrittenAsPrintfsShortestForm) {
    struct Row {
        double v;
        std::string expected;
    } rows[] = {
        {0.0, "0"},         {-0.0, "-0"},       {0.5, "0.5"},          {-1.0, "-1"},
        {600, "600"},       {86400, "86400"},   {1e6, "1e+06"},        {1234567, "1.23457e+06"},
        {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1.0 / 3, "0.333333"}, {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& r : rows) EXPECT_EQ(number(r.v), r.expected) << r.expected;
    EXPECT_EQ(hex(0), "0x0");
    EXPECT_EQ(hex(0x300C0), "0x300C0");
    EXPECT_EQ(hex(0xFFFFFFFFu), "0xFFFFFFFF");
}

}  // namespace
