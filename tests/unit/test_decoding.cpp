// Decoding dialog parameters: exact comparisons, the 2n+1 buffer, "%d" numbers and the messages
// for bad parameters.
#include "harness.hpp"

#include <zhost/call.hpp>
#include <zorva/module_info.hpp>
#include <zorva/params.hpp>

// The framework names the module it is linked into; this test program plays that module.
namespace zorva {
// Rows are matched to parameters by position, counted from 0: index 0 is First and index 1 is
// Width. The messages expected below say "parameter 1 (Width)", so reordering or renaming rows
// changes those texts too.
constexpr auto kTestTable = passThrough("test", {text("First"), number("Width")});
const ModuleInfo thisModule{"Test_Block", kTestTable.view()};
}  // namespace zorva

namespace {

// Members are destroyed in reverse order, so S goes before the account and host it was made with.
// The account lives for the whole test, so a leak count taken at the end covers every SimStruct
// made with params().
struct Decode : ::testing::Test {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    std::unique_ptr<SimStruct> S;
    // Each call replaces S, so a CallScope on the old SimStruct must have ended first. The tests
    // ensure this by declaring the scope inside the loop body, after params().
    void params(std::vector<zorva::host::ParamValue> p) {
        S = zorva::host::makeSimStruct(host, account, "B", "Test_Block", "Test_Block", p);
    }
};

TEST_F(Decode, CheckBoxIsOnOnlyForExactlyOn) {
    // The last case passes its length, 4, because a std::string built from the bare literal would
    // stop at the NUL and merely repeat the first case.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"on", true},   {"On", false},
        {"ON", false},  {"on ", false},
        {" on", false}, {"off", false},
        {"", false},    {"o", false},
        {"onn", false}, {std::string("on\0x", 4), true},  // compared as the C text it copies to: "on" then NUL
    };
    for (const auto& [text, on] : cases) {
        params({zorva::host::ParamValue::fromText(text)});
        zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSizes);
        EXPECT_EQ(zorva::isOn(S.get(), 0), on) << "text: " << text;
        EXPECT_EQ(zorva::equals(S.get(), 0, "Input_PWM"), false);
    }
    EXPECT_EQ(account.leaks(), 0u);
}

// The three refusals are a proper prefix, the same text with one letter more, and a text of equal
// length that differs in case only.
TEST_F(Decode, ChoicesCompareWholeTextsWithCase) {
    params(zorva::test::texts({"Input_PWM"}));
    zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSizes);
    EXPECT_TRUE(zorva::equals(S.get(), 0, "Input_PWM"));
    EXPECT_FALSE(zorva::equals(S.get(), 0, "Input_"));
    EXPECT_FALSE(zorva::equals(S.get(), 0, "Input_PWMx"));
    EXPECT_FALSE(zorva::equals(S.get(), 0, "input_PWM"));
}

// The size holds at both ends of the range: "" takes 1 byte, "TIM1" takes 9 and the 1000-letter
// text takes 2001.
TEST_F(Decode, TextsLiveInBuffersOfTwiceTheLengthPlusOne) {
    for (const std::string& text : std::vector<std::string>{"", "a", "TIM1", std::string(1000, 'x')}) {
        params(zorva::test::texts({text}));
        zorva::host::CallScope scope(S.get(), zorva::host::Method::RTW);
        {
            // The inner braces end the holder before the leak check; while it lives, its buffer is
            // the one live allocation in the account.
            zorva::HostText t(S.get(), 0);
            ASSERT_TRUE(t.ok());
            EXPECT_EQ(std::string(t.c_str()), text);
            ASSERT_EQ(account.live.size(), 1u);
            EXPECT_EQ(account.live.front().second, 2 * text.size() + 1);
        }
        EXPECT_EQ(account.leaks(), 0u) << "released when the holder goes";
        // This copy belongs to the caller and is given back with std::free, unlike the holder's
        // buffer, which the account tracks.
        char* copy = zorva::copyToHeap(S.get(), 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(copy), text);
        std::free(copy);
    }
}

// Parameter 0 is a good text, so the message has to pick out index 1. A failed HostText still
// gives "" from c_str(), not null, while copyToHeap reports the failure as null.
TEST_F(Decode, NonTextParametersAreNamedInTheError) {
    params({zorva::host::ParamValue::fromText("x"), zorva::host::ParamValue::fromNumber(3)});
    zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSizes);
    zorva::HostText t(S.get(), 1);
    EXPECT_FALSE(t.ok());
    EXPECT_STREQ(t.c_str(), "");
    EXPECT_EQ(zorva::copyToHeap(S.get(), 1), nullptr);
    EXPECT_FALSE(zorva::requireTextParams(S.get()));
    ASSERT_NE(S->errorStatus, nullptr);
    EXPECT_STREQ(S->errorStatus,
                 "Test_Block: parameter 1 (Width): must be a text, but the host passed a numeric array");
}

TEST(DecimalNumbers, ReadAsPercentDWithRangeChecks) {
    using St = zorva::Decimal::Status;
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal. "0x10" is read in decimal and stops at the x, giving 0, and "- 5" fails because a
    // digit must follow the sign directly.
    const std::vector<std::tuple<const char*, St, int>> cases = {
        {"16", St::Ok, 16},
        {"16 words", St::Ok, 16},
        {"  \t-5", St::Ok, -5},
        {"+7", St::Ok, 7},
        {"12abc", St::Ok, 12},
        {"007", St::Ok, 7},
        {"2147483647", St::Ok, 2147483647},
        {"-2147483648", St::Ok, -2147483647 - 1},
        {"2147483648", St::OutOfRange, 0},
        {"99999999999999999999", St::OutOfRange, 0},
        {"-2147483649", St::OutOfRange, 0},
        {"", St::NoDigits, 0},
        {"abc", St::NoDigits, 0},
        {"- 5", St::NoDigits, 0},
        {"+", St::NoDigits, 0},
        {"0x10", St::Ok, 0},
    };
    for (const auto& [text, status, value] : cases) {
        auto d = zorva::parseDecimal(text);
        EXPECT_EQ(d.status, status) << "text: " << text;
        // In the failing rows the 0 is only a filler; the value is compared for Ok alone.
        if (status == St::Ok) {
            EXPECT_EQ(d.value, value) << "text: " << text;
        }
    }
}

TEST_F(Decode, CountsRefuseWhatIsNoWidth) {
    // 4294967296 is 2 to the power 32, which would wrap to 0 in 32 bits and pass for a valid width
    // if the range were not checked.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"words", "Test_Block: parameter 1 (Width): \"words\" does not begin with a whole number"},
        {"-4", "Test_Block: parameter 1 (Width): \"-4\" is negative; a width must be 0 or more"},
        {"4294967296", "Test_Block: parameter 1 (Width): \"4294967296\" lies outside the 32-bit range"},
    };
    for (const auto& [text, message] : cases) {
        // The leading "x" only fills index 0, so that the text under test sits at the index named
        // Width.
        params(zorva::test::texts({"x", text}));
        zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSizes);
        EXPECT_FALSE(zorva::readCount(S.get(), 1));
        ASSERT_NE(S->errorStatus, nullptr);
        EXPECT_EQ(std::string(S->errorStatus), message);
    }
    params(zorva::test::texts({"x", "8 more words"}));
    zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSizes);
    EXPECT_EQ(zorva::readCount(S.get(), 1), 8);
    EXPECT_EQ(account.leaks(), 0u);
}

}  // namespace
