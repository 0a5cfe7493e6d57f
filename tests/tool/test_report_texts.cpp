// Reports that what they carry cannot break: invalid UTF-8 from a block or a model shown escaped
// in both reports (the JSON report stays valid JSON), control characters escaped in the report for
// people, long names shortened in the port drawings.
#include "harness.hpp"

#include <zrun/safe_text.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using zorva::test::slurp;

TEST(ReportTexts, EachTextIsShownAsItsRowSays) {
    struct Row {
        const char* what;
        std::string text, json, people;  // the text, as validUtf8 and as printable show it
    };
    const std::vector<Row> rows = {
        {"plain", "TIM1 on", "TIM1 on", "TIM1 on"},
        {"valid two- and four-byte characters", "\xC3\xA9 \xF0\x9F\x99\x82", "\xC3\xA9 \xF0\x9F\x99\x82",
         "\xC3\xA9 \xF0\x9F\x99\x82"},
        {"a character cut after its first byte", "ZORVA3\xC3", "ZORVA3\\xC3", "ZORVA3\\xC3"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a\\x80b", "a\\x80b"},
        {"an overlong form", "\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},
        {"a Latin-1 byte", "caf\xE9", "caf\\xE9", "caf\\xE9"},
        {"line breaks and tabs", "a\nb\r\tc", "a\nb\r\tc", "a\\nb\\r\\tc"},
        {"an ANSI colour sequence", "\x1B[31mred", "\x1B[31mred", "\\x1B[31mred"},
        {"DEL", "a\x7F", "a\x7F", "a\\x7F"},
        {"a C1 control (CSI)",
         "\xC2\x9B"
         "2J",
         "\xC2\x9B"
         "2J",
         "\\u009B2J"},
        {"the first character after C1", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
        {"NUL from a block", std::string("a\0b", 3), std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(zorva::runner::validUtf8(r.text), r.json) << r.what;
        EXPECT_EQ(zorva::runner::printable(r.text), r.people) << r.what;
        // The same inside long plain texts, at every place of an eight-byte word (plain bytes are
        // taken a word at a time).
        for (std::size_t before = 0; before < 10; ++before) {
            const std::string pre(before, 'p'), post(19 - before, 'q');
            EXPECT_EQ(zorva::runner::validUtf8(pre + r.text + post), pre + r.json + post) << r.what << ", " << before;
            EXPECT_EQ(zorva::runner::printable(pre + r.text + post), pre + r.people + post) << r.what << ", " << before;
        }
    }
    // Each byte that is not printable ASCII, amid plain ones, is what the scan stops at.
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x20 && c < 0x7F) continue;
        const std::string text = std::string(11, 'x') + static_cast<char>(c) + std::string(12, 'y');
        EXPECT_NE(zorva::runner::printable(text), text) << "byte " << c;
    }
}

// Every byte sequence of s is valid UTF-8, and no control character but the line break is in it.
void expectTerminalSafe(const std::string& s, const std::string& what) {
    // validUtf8 returns valid text unchanged, so a report equal to its own conversion holds no
    // invalid sequence.
    EXPECT_EQ(zorva::runner::validUtf8(s), s) << what << ": invalid UTF-8 in the report";
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Plain char may be signed; bytes from 0x80 up would then be negative and be taken for
        // control characters below 0x20.
        auto c = static_cast<unsigned char>(s[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            ADD_FAILURE() << what << ": control character " << int(c) << " at byte " << i;
            return;
        }
    }
}

struct Case {
    const char* what;
    std::string block;   // one block of the model (JSON)
    std::string inJson;  // must stand in the JSON report's dump (escaped as JSON writes it)
    std::string inText;  // must stand in the report for people
};

TEST(ReportTexts, BlocksAndModelsCannotBreakTheReports) {
    const std::string mcu = R"("sfunction": "Mcu_Setup", "params": {"MCU_Name": "ZORVA3éé"})";
    const std::string spi =
        R"("sfunction": "SPI", "params": {"SPIx": "SPI1", "Device_Mode": "Master", "Type_SPI": "Full_Duplex", "SPI_Mode": "POLLING", "Buffer_Size_Rcv": "16", "Buffer_Size_Send": "16", "NbSPI": "1", "Nb_bits_transmission": "8", "outputData": "on"}, "input_types": {"0": "uint8"})";
    const std::string longName(200, 'N');
    const std::vector<Case> rows = {
        {"a block cuts a text in the middle of a character", "{" + mcu + "}", R"("value": "zorva3\\xC3")",
         "MCU_Name \"zorva3\\xC3\""},
        {"what the block printed, cut the same way", "{" + mcu + "}", R"(ZORVA MCU:zorva3\\xC3)",
         "ZORVA MCU:zorva3\\xC3"},
        {"a name with an ANSI sequence and a carriage return", R"({"name": "\u001b[2J\u001b[31mred\rX", )" + mcu + "}",
         R"("name": "\u001b[2J\u001b[31mred\rX")", "\\x1B[2J\\x1B[31mred\\rX (Mcu_Setup)"},
        {"a name that forges lines of the report", R"({"name": "A\n}\nBlock {", )" + mcu + "}",
         R"("name": "A\n}\nBlock {")", "A\\n}\\nBlock { (Mcu_Setup)"},
        {"a long name in the port drawing", R"({"name": ")" + longName + R"(", )" + spi + "}",
         R"("name": ")" + longName, "| " + std::string(37, 'N') + "... |"},
        {"a long name of wide letters",
         R"({"name": ")" +
             [] {
                 std::string s;
                 for (int i = 0; i < 60; ++i) s += "\xC3\xA9";
                 return s;
             }() +
             R"(", )" + spi + "}",
         "\xC3\xA9\xC3\xA9",
         [] {
             std::string s = "| ";
             for (int i = 0; i < 37; ++i) s += "\xC3\xA9";
             return s + "... |";
         }()},
    };
    const std::string path = zorva::test::tempPath("texts_model.json");
    for (const auto& c : rows) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary) << R"({"blocks": [)" + c.block + "]}";
        zorva::test::HostRun j = zorva::test::runHost("run " + path + " --json");
        ASSERT_FALSE(j.signalled) << j.err;
        EXPECT_EQ(j.status, 0) << j.err;
        auto parsed = nlohmann::json::parse(j.out, nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << "not JSON: " << j.out.substr(0, 400);
        EXPECT_NE(j.out.find(c.inJson), std::string::npos) << j.out.substr(0, 2000);

        zorva::test::HostRun t = zorva::test::runHost("run " + path);
        EXPECT_EQ(t.status, 0) << t.err;
        expectTerminalSafe(t.out, c.what);
        EXPECT_NE(t.out.find(c.inText), std::string::npos) << t.out.substr(0, 2000);
        std::istringstream lines(t.out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_NE(line, "Block {") << "a forged line";
            if (line.find("|") != std::string::npos) {
                std::size_t columns = 0;
                for (char ch : line) columns += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
                EXPECT_LE(columns, 100u) << "a drawing line longer than a line: " << line;
            }
        }
    }
    std::remove(path.c_str());
}

}  // namespace
