// The line and column of a byte of a model text, as the model reader's messages name them.
#include <zrun/line_column.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineColumn, EachByteTakesAColumnAndEachLineBreakStartsALine) {
    const std::string text = "{\n  \"blocks\": [\r\n\t]\n}";
    struct Row {
        std::size_t byte;
        std::string expected;
    } rows[] = {
        {0, "line 1, column 1"},  {1, "line 1, column 2"},   {2, "line 2, column 1"},
        {4, "line 2, column 3"},  {15, "line 2, column 14"}, {16, "line 2, column 15"},   // \r is a column
        {17, "line 3, column 1"}, {18, "line 3, column 2"},  {19, "line 3, column 3"},    // a tab is one column
        {20, "line 4, column 1"}, {21, "line 4, column 2"},  {1000, "line 4, column 2"},  // past the end
    };
    for (const auto& r : rows) EXPECT_EQ(zorva::runner::textPosition(text, r.byte), r.expected) << r.byte;
    EXPECT_EQ(zorva::runner::textPosition("", 5), "line 1, column 1");
    EXPECT_EQ(zorva::runner::textPosition("\xC3\xA9x", 2), "line 1, column 3") << "bytes, not characters";
}

}  // namespace
