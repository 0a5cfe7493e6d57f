// run --html: one self-contained page, every model text escaped, errors and warnings on their
// blocks, written whole or not at all. (How a browser shows it: tests/browser/.)
#include "harness.hpp"
#include "markup.hpp"

#include <zcatalog/catalog.hpp>
#include <zhost/settings.hpp>
#include <zreport/drawing.hpp>
#include <zreport/view.hpp>
#include <zreport/writers.hpp>
#include <zrun/model.hpp>
#include <zrun/record.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <limits>
#include <regex>
#include <span>
#include <sstream>
#include <vector>

namespace {

using zorva::test::tempPath;

// Counts occurrences that do not overlap: after each hit the search resumes behind the whole
// match, so "aa" is found once in "aaa". The searched text must not be empty, because the step
// forward is its length.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The page of a model given as text, and the run's exit status.
struct Page {
    // Stands until pageOf fills in the host's real exit status, so a default Page does not read as
    // a successful run.
    int status = -1;
    std::string html, err;
};

// Runs the host on a model held in a string: the text goes to a temporary file, the page is read
// back into memory, and both files are removed before returning. Extra arguments go at the end of
// the command line. Nothing is asserted here, so a caller checks the status itself, which lets the
// error tests use pages of failing runs.
Page pageOf(const std::string& model, const std::string& extra = "") {
    std::string path = tempPath("page-model.json"), html = tempPath("page.html");
    // The stream is a temporary that closes at the end of this statement, so the model is fully on
    // disk before the host opens it.
    std::ofstream(path) << model;
    auto r = zorva::test::runHost("run " + path + " --html " + html + " " + extra);
    Page p{r.status, zorva::test::slurp(html), r.err};
    std::remove(path.c_str());
    std::remove(html.c_str());
    return p;
}

// The section of block i (from its opening tag to the next block's).
std::string section(const std::string& html, int i) {
    // The search text leaves the class attribute open, so sections marked "block error" or "block
    // warning" are counted along with plain ones.
    auto from = html.find("<section class=\"block");
    // Stepping one past the current tag's start finds the next tag rather than the same one again.
    // With i = 2 the search runs three times in all.
    for (int k = 0; k < i && from != std::string::npos; ++k) from = html.find("<section class=\"block", from + 1);
    // An index past the last block gives an empty string, so a caller's search for expected text
    // in it fails instead of reading another block's section.
    if (from == std::string::npos) return {};
    return html.substr(from, html.find("</section>", from) - from);
}

// Checks the structure of the bytes: each lead byte must be followed by as many continuation bytes
// as it announces. For C3 A9, C3 >> 5 is 6, so the length is 2, and A9 >> 6 is 2, as a
// continuation byte must be. Which encoded values are acceptable is covered by the escaping table
// below.
bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A length of 0 means a stray continuation byte or a byte that can start no sequence. The
        // second condition refuses a character cut off by the end of the text and keeps the loop
        // below within bounds.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

TEST(Html, TheDemosPageStandsAloneAndHoldsEveryBlock) {
    std::string html = tempPath("demo.html");
    // One run gives both outputs: the JSON report on standard output and the page in the file. The
    // report then supplies the expected numbers and names, so the checks follow the demo model
    // when it changes, apart from the literal values at the end.
    auto r = zorva::test::runHost("run " + std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json --json --html " + html);
    ASSERT_EQ(r.status, 0) << r.err;
    auto report = nlohmann::json::parse(r.out);
    std::string page = zorva::test::slurp(html);
    std::remove(html.c_str());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    ASSERT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("</html>\n"), std::string::npos) << "written to its end";
    EXPECT_NE(
        page.find(
            "content=\"default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:\""),
        std::string::npos)
        << "the browser is told to load nothing";
    // Nothing outside the page: no links, sources, imports or addresses but the SVG namespace.
    for (const char* outside : {"<link", " src=", "@import", "url(", "https:"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // Every plain address must belong to a namespace attribute. Comparing the two counts allows
    // for however many drawings there are, while one additional address anywhere makes them
    // differ.
    EXPECT_EQ(count(page, "http://"), count(page, "xmlns=\"http://www.w3.org/2000/svg\"")) << "only the SVG namespace";
    // Captures the target of each link. The loop then requires each to begin with "#b-", the form
    // of the block anchors.
    std::regex href("href=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it)
        EXPECT_EQ((*it)[1].str().rfind("#b-", 0), 0u) << "links stay in the page: " << (*it)[1];

    // This has to stop the test on a mismatch, because the loop below pairs section i with block i
    // of the report.
    ASSERT_EQ(count(page, "<section class=\"block"), report["blocks"].size());
    EXPECT_EQ(count(page, "<svg "), report["blocks"].size());
    for (std::size_t i = 0; i < report["blocks"].size(); ++i) {
        const auto& b = report["blocks"][i];
        std::string s = section(page, static_cast<int>(i));
        // The name is looked up as the report gives it, without escaping, so this holds for demo
        // names free of markup characters.
        EXPECT_NE(s.find(">" + b["name"].get<std::string>() + "</a>"), std::string::npos) << b["name"];
        EXPECT_NE(s.find("data-inputs=\"" + std::to_string(b["update"]["inputs"].size()) + "\""), std::string::npos);
        EXPECT_NE(s.find("data-outputs=\"" + std::to_string(b["update"]["outputs"].size()) + "\""), std::string::npos);
        EXPECT_NE(s.find("Settings record (" + std::to_string(b["codegen"]["record"].size())), std::string::npos);
        EXPECT_NE(s.find("Parameters (" + std::to_string(b["update"]["params_given"].get<int>()) + ")"),
                  std::string::npos);
    }
    // The timer: its parameters by name, its elements by what they stand for, its subsystems.
    std::string timer = section(page, 3);
    EXPECT_NE(timer.find("<td class=\"mono\">TIM_Prescaler</td><td class=\"v\">83</td>"), std::string::npos);
    EXPECT_NE(timer.find("data-element=\"0\" data-marked=\"1\" data-attached=\"ok\""), std::string::npos);
    EXPECT_NE(timer.find(">0 TIM_UP</text>"), std::string::npos);
    EXPECT_NE(timer.find("data-feedthrough=\"1\""), std::string::npos);
    EXPECT_NE(page.find("<b>9</b>peripheral instances"), std::string::npos) << "GPIOA among them";
    EXPECT_NE(page.find("<td class=\"mono\">I2S2</td>"), std::string::npos);
}

// A model's texts are shown as text: names, parameters, record values and printed lines.
TEST(Html, EveryTextFromTheModelIsEscaped) {
    Page p = pageOf(R"({"blocks": [
        {"name": "<script>alert(1)</script>", "sfunction": "Mcu_Setup", "params": ["</td><img src=x onerror=alert(2)>", "ZORVA3\u00e9\u00e9"]},
        {"name": "a \"quoted\" & 'single' name\u0007", "sfunction": "Watchdog_Indep", "params": ["<b>", "\u001b[31mred"]}]})");
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(count(p.html, "<script"), 1u) << "only the page's own script";
    EXPECT_EQ(p.html.find("<img"), std::string::npos);
    // The page uses bold tags itself, around the counts in its summary, so a bare tag cannot be
    // searched for here.
    EXPECT_EQ(p.html.find("<b>&"), std::string::npos);
    EXPECT_NE(p.html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(p.html.find("&lt;/td&gt;&lt;img src=x onerror=alert(2)&gt;"), std::string::npos);
    EXPECT_NE(p.html.find("a &quot;quoted&quot; &amp; &#39;single&#39; name\xE2\x90\x87"), std::string::npos)
        << "a control character shows as its picture";
    EXPECT_NE(p.html.find("\xE2\x90\x9B[31mred"), std::string::npos) << "no escape sequence reaches the page";
    // The configuration block cuts its name to 7 bytes, inside a character: the page stays UTF-8.
    EXPECT_NE(p.html.find("zorva3\xEF\xBF\xBD"), std::string::npos);
    // The cut name is the case at stake: "zorva3" takes six bytes and the seventh is C3, the first
    // half of the accented letter. Copied through as it is, that byte would be followed by
    // something other than a continuation byte, and this check would fail.
    EXPECT_TRUE(validUtf8(p.html));
}

// Pins down the escaping rules byte by byte, through both entry points: the one that returns a
// string and the one that appends.
TEST(Html, EscapingTable) {
    // Control characters become the picture at U+2400 plus their code, so 0D gives U+240D; 7F has
    // its own at U+2421. Newline and tab pass unchanged. Each byte of an ill-formed sequence is
    // replaced separately, so a three-byte surrogate gives three U+FFFD. The nul case passes its
    // length, 5, since a plain literal would end at the nul.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"<>&\"'", "&lt;&gt;&amp;&quot;&#39;"},
        {"line\nand\ttab", "line\nand\ttab"},
        {std::string("nul\0x", 5), "nul\xE2\x90\x80x"},
        {"\r\x7F", "\xE2\x90\x8D\xE2\x90\xA1"},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},  // 2, 3 and 4 bytes
        {"\xC3", "\xEF\xBF\xBD"},                                                              // cut short
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                              // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                              // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},              // above U+10FFFF
        {"\xFF<", "\xEF\xBF\xBD&lt;"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(zorva::report::escapeMarkup(in), out) << in;
        // Appended to what a page already holds, the same text follows it.
        std::string page = "<p>";
        // Starting from a page that is not empty shows that the earlier content is neither
        // overwritten nor escaped a second time.
        zorva::report::appendMarkup(page, in);
        EXPECT_EQ(page, "<p>" + out) << in;
    }
}

// The drawings' coordinates: one decimal, as printf's "%.1f" rounds it, without a trailing ".0".
TEST(Html, DrawingNumbersHaveOneDecimalAsPrintfRoundsIt) {
    // Picked for where rounding goes wrong: ties and near ties such as 0.25 and 0.15, carries such
    // as 999.96 becoming 1000, negatives that round to zero, and sizes from the smallest subnormal
    // to 1e300 and infinity.
    std::vector<double> values = {0.0,          -0.0,
                                  1.0,          12.5,
                                  0.05,         0.15,
                                  0.25,         0.35,
                                  2.675,        -0.04,
                                  -3.5,         9.96,
                                  -9.96,        99.95,
                                  999.96,       0.95,
                                  1e-20,        -1e-9,
                                  1e13,         99999999999999.95,
                                  1e14,         1e20,
                                  1e300,        5e-324,
                                  123456789.95, std::numeric_limits<double>::infinity()};
    // The drawings' own sums: character widths, rows and halves of them.
    for (int n = 0; n < 400; ++n)
        for (double unit : {6.7, 7.6, 22.0, 0.05, 0.01, 1.0 / 3}) {
            // Each step adds a plain multiple, a halved one with an offset, and a negative one.
            // For n = 1 and a unit of 6.7 these are 6.7, 11.35 and -7.15. Over 400 steps and six
            // units that makes 7200 values.
            values.push_back(n * unit);
            values.push_back(n * unit / 2 + 8);
            values.push_back(-n * unit - 0.45);
        }
    for (double v : values) {
        // Large enough for any double in this format: the greatest has 309 digits before the
        // point, plus a sign, the point, one decimal and the terminator.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.1f", v);
        std::string e = expected;
        // Only a final ".0" is dropped: "12.0" becomes "12", while "12.5" and "inf" stay. A value
        // such as -0.04 prints as "-0.0" and becomes "-0", so Decimal has to keep that sign too.
        if (e.size() > 2 && e.compare(e.size() - 2, 2, ".0") == 0) e.resize(e.size() - 2);
        // A failure prints the value in hexadecimal, which is exact; a short decimal would hide on
        // which side of a tie it lies.
        EXPECT_EQ(zorva::report::Decimal(v).view(), e) << std::hexfloat << v;
    }
}

// Each block's parameter and record tables hold its own rows, whatever the blocks before it of its
// kind and of others wrote in the same rows: names, kinds and values, laid out as the file holds
// them and escaped.
TEST(Html, EachBlocksTablesHoldItsOwnRows) {
    using zorva::test::textEntry;
    // Shares its name with the text rows called "Second" but is a number, so the fourth record
    // differs from the first in kind and value, not in the row's name.
    const auto number = zorva::test::numberEntry("Second", 2.5);
    using Entries = std::vector<zorva::host::SettingsEntry>;
    // The same rows, a row of another name, a row of the same name and another kind, and texts to
    // escape; by blocks of one kind, of another between them, and of kinds the catalogue lacks
    // (test modules), which share no parameter names.
    const std::vector<Entries> records = {
        {textEntry("First", "on"), textEntry("Second", "1")},
        {textEntry("First", "on"), textEntry("Other", "a b"), textEntry("Third", "x")},
        {textEntry("First", "on"), textEntry("Second", "1")},
        {textEntry("First", "on"), number},
        {textEntry("First", "<b>&", SSWRITE_VALUE_QSTR), textEntry("Second", "1")},
        {textEntry("Firs<t>", "1"), textEntry("Second", "2")},
        {textEntry("First", "on"), textEntry("Second", "1")},
    };
    // The flag chooses which of the two run helpers handles the model, since the Fixture blocks
    // come from test modules.
    struct Case {
        const char* model;
        bool testModules;
    };
    // Record i is given to block i in both models, so each needs exactly seven blocks. The kinds
    // are interleaved so that a block follows one of its own kind, one of another, or its own kind
    // again after an interruption. P1, P3 and P5 have identical parameters, with different ones
    // between them.
    const Case cases[] = {
        {R"({"blocks": [
            {"name": "P1", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "on"}},
            {"name": "P2", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOB", "Pin1": "on"}},
            {"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"]},
            {"name": "P3", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "on"}},
            {"name": "P4", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOC", "Pin2": "on"}},
            {"name": "W2", "sfunction": "Watchdog_Indep", "params": ["3", "4"]},
            {"name": "P5", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "on"}}]})",
         false},
        {R"({"blocks": [
            {"name": "U1", "sfunction": "Fixture_Sound", "params": ["a"]},
            {"name": "U2", "sfunction": "Fixture_Calls", "params": ["Main", "2"]},
            {"name": "U3", "sfunction": "Fixture_Sound", "params": ["d"]},
            {"name": "U4", "sfunction": "Fixture_Calls", "params": ["Sub", "1"]},
            {"name": "U5", "sfunction": "Fixture_Sound", "params": ["e"]},
            {"name": "U6", "sfunction": "Fixture_Calls", "params": ["Main", "3"]},
            {"name": "U7", "sfunction": "Fixture_Sound", "params": ["g", "h"]}]})",
         true},
    };
    // Matches a record row of four cells: number, name, kind and value. Cell contents may not
    // contain "<", which works because escaped text never does; a raw tag in a value would make
    // the row vanish from the matches and the comparison fail.
    const std::regex row(
        "<tr><td>([0-9]+)</td><td class=\"mono\">([^<]*)</td><td class=\"mono\">([^<]*)</td>"
        "<td class=\"v\">([^<]*)</td></tr>");
    // A parameter row has no kind cell, so the value cell comes straight after the name and this
    // pattern cannot match a record row.
    const std::regex param("<tr><td>([0-9]+)</td><td class=\"mono\">([^<]*)</td><td class=\"v\">([^<]*)</td></tr>");
    for (const auto& c : cases) {
        // The first model gives some parameters by name. The callback supplies the catalogue's
        // names for a block kind, which the parser needs to put such parameters in order.
        const auto model = zorva::runner::parseModel(
            c.model, [](const std::string& sf) { return zorva::catalog::paramNames(sf); });
        auto run = c.testModules ? zorva::test::runTest(model) : zorva::test::run(model);
        // Guards the indexing below, which writes into run.blocks for every record.
        ASSERT_EQ(run.blocks.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The record that the run produced is replaced by a prepared one, and the block is
            // marked as having run code generation. The table's contents then depend on this
            // test's rows alone, not on what the blocks write.
            run.blocks[i].codegen.ran = true;
            run.blocks[i].codegen.record = zorva::runner::SettingsRecord(
                std::span<const zorva::host::SettingsEntry>(records[i]));
        }
        // The view is built only after the records are swapped in, so that it shows the prepared
        // rows.
        const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, true});
        std::ostringstream out;
        zorva::report::writeHtml(out, view);
        const std::string page = out.str();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string& name = model.blocks[i].name;
            const std::string s = section(page, static_cast<int>(i));
            const std::size_t recordAt = s.find("<details class=\"record\">");
            ASSERT_NE(recordAt, std::string::npos) << name;
            // The section is divided where the record begins, so each pattern searches only its
            // own part. Both parts are named strings because regex iterators point into the text
            // they search; a temporary would be gone while the loop still reads it.
            const std::string table = s.substr(recordAt), params = s.substr(0, recordAt);
            std::vector<std::string> got, want;
            for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
                got.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
            // The expected rows come from the same layout and escaping functions used elsewhere,
            // with numbering from 1. The second row of the first record starts "2 Second", and the
            // name "Firs<t>" is expected as "Firs&lt;t&gt;".
            for (std::size_t k = 0; k < records[i].size(); ++k) {
                const auto& e = records[i][k];
                want.push_back(std::to_string(k + 1) + " " + zorva::report::escapeMarkup(e.name) + " " +
                               zorva::host::kindName(e.kind) + " " +
                               zorva::report::escapeMarkup(zorva::host::layoutValue(e)));
            }
            // Comparing whole lists also catches a missing row, an additional one, or one left
            // over from an earlier block.
            EXPECT_EQ(got, want) << name;

            const auto names = view.blocks[i].params;  // the kind's names in the catalogue
            std::size_t k = 0;
            for (auto it = std::sregex_iterator(params.begin(), params.end(), param); it != std::sregex_iterator();
                 ++it, ++k) {
                // Parameter rows count from 0, unlike record rows, which start at 1.
                EXPECT_EQ((*it)[1].str(), std::to_string(k)) << name;
                // Past the names the view holds, the name cell must be empty rather than repeat a
                // name from an earlier block.
                EXPECT_EQ((*it)[2].str(), k < names.size() ? names[k].name.view() : "") << name;
                // Compared without escaping, which is enough because no parameter in these two
                // models contains a markup character.
                EXPECT_EQ((*it)[3].str(), model.blocks[i].params[k].text) << name;
            }
            // After the loop k is the number of rows found, so a table that stops short fails here
            // even though each row it did show was right.
            EXPECT_EQ(k, model.blocks[i].params.size()) << name;
        }
    }
}

// Errors and warnings stand on the blocks they concern, and in the summary.
TEST(Html, ErrorsAndWarningsStandOnTheirBlocks) {
    // The example file is read and passed on as text, so the host works on a temporary copy.
    Page e = pageOf(zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/examples/errors.json"));
    EXPECT_EQ(e.status, 1) << "the run's status, the page written all the same";
    ASSERT_FALSE(e.html.empty());
    EXPECT_NE(e.html.find("<b>3</b>blocks with errors"), std::string::npos);
    std::string missing = section(e.html, 1);
    EXPECT_NE(missing.find("<section class=\"block error\""), std::string::npos);
    // Refused in update and in code generation with one text: one error, with both phases.
    EXPECT_NE(missing.find("data-errors=\"1\""), std::string::npos) << missing;
    EXPECT_NE(missing.find("update and code generation: block &quot;Watchdog with a missing text&quot;"),
              std::string::npos)
        << missing;
    const std::size_t errors = e.html.find("<h2>Errors</h2>");
    ASSERT_NE(errors, std::string::npos);
    // Cuts out the error list alone. The same message also stands in the block's own section, and
    // counting over the whole page would include that one.
    const std::string summary = e.html.substr(errors, e.html.find("</ul>", errors) - errors);
    EXPECT_EQ(count(summary, "expects 2 dialog parameters, 1 given</li>"), 1u) << "listed once in the summary\n"
                                                                               << summary;
    EXPECT_NE(missing.find("ports not declared"), std::string::npos);
    EXPECT_NE(missing.find("expects 2 dialog parameters, 1 given"), std::string::npos);
    std::string refusing = section(e.html, 3);
    EXPECT_NE(refusing.find("data-attached=\"errors\""), std::string::npos)
        << "the subsystem attached, as the model has it";
    EXPECT_NE(refusing.find("subsystem, enable sets an error"), std::string::npos);

    Page w = pageOf(R"({"blocks": [
        {"name": "MCU", "sfunction": "Mcu_Setup", "params": ["p", "n"]},
        {"name": "DAC a", "sfunction": "Dac_Output", "params": ["DAC1", "on", "off", "R", "off", "", "", "off", "off", "off", "off", "1"]},
        {"name": "DAC b", "sfunction": "Dac_Output", "params": ["DAC1", "off", "on", "R", "off", "", "", "off", "off", "off", "off", "1"]}]})");
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.html.find("<b>1</b>warning"), std::string::npos);
    EXPECT_NE(w.html.find("[duplicate-instance]"), std::string::npos);
    // Both blocks configure DAC1. The summary counts this as one warning, yet each of the two
    // sections carries it, while the MCU block at index 0 has none.
    for (int i : {1, 2}) {
        std::string s = section(w.html, i);
        EXPECT_NE(s.find("<section class=\"block warning\""), std::string::npos) << i;
        EXPECT_NE(s.find("data-warnings=\"1\""), std::string::npos) << i;
    }
    EXPECT_EQ(section(w.html, 0).find("data-warnings=\"0\"") != std::string::npos, true);
    EXPECT_NE(w.html.find("<tr class=\"conflict\"><td class=\"mono\">DAC1</td>"), std::string::npos)
        << "the instance marked in the summary";
    EXPECT_NE(w.html.find("DAC a</a> <span class=\"role\">configures</span>"), std::string::npos);
    // The summary's warning links each block it names to its section.
    EXPECT_NE(w.html.find("<span class=\"kind\">[duplicate-instance]</span> blocks <a href=\"#b-1\">&quot;DAC "
                          "a&quot;</a> and <a href=\"#b-2\">&quot;DAC b&quot;</a>"),
              std::string::npos)
        << w.html;

    // A wiring entry the block ignored is a warning on that block.
    Page wiring = pageOf(R"({"blocks": [{"name": "MCU", "sfunction": "Mcu_Setup", "params": ["p", "n"]},
        {"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"], "input_types": {"3": "uint8"}}]})");
    // An entry for an input the block lacks is reported but does not fail the run, so the status
    // stays 0.
    ASSERT_EQ(wiring.status, 0) << wiring.err;
    std::string wd = section(wiring.html, 1);
    EXPECT_NE(wd.find("data-warnings=\"1\""), std::string::npos);
    EXPECT_NE(
        wd.find("<li class=\"warning\">block &quot;WD&quot; (Watchdog_Indep): input_types.3: the block has no input 3"),
        std::string::npos)
        << wd;
    EXPECT_NE(section(wiring.html, 0).find("data-warnings=\"0\""), std::string::npos);
    EXPECT_NE(wiring.html.find("<span class=\"kind\">[wiring]</span> block <a href=\"#b-1\">&quot;WD&quot;</a> "
                               "(Watchdog_Indep): input_types.3"),
              std::string::npos)
        << wiring.html;
    // A model-wide warning that names no block in quotes links none; one naming blocks without
    // quoting them links them after its text.
    Page none = pageOf(R"({"blocks": [{"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"]}]})");
    // The closing tag directly after the sentence is part of the expected text, which proves that
    // no link was added behind it.
    EXPECT_NE(none.html.find("[mcu-count]</span> the model has no Mcu_Setup block; it needs exactly one</li>"),
              std::string::npos)
        << none.html;
}

TEST(Html, ThePageIsWrittenWholeOrNotAtAll) {
    const std::string model = R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": ["1", "2"]}]})";
    std::string path = tempPath("html-model.json");
    std::ofstream(path) << model;
    // A folder that does not exist: refused, nothing written.
    auto r = zorva::test::runHost("run " + path + " --html /no/such/folder/report.html");
    // Status 2 means the request itself was refused, as distinct from the 1 that a run with block
    // errors returns along with its page.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write /no/such/folder/report.html"), std::string::npos) << r.err;
    // The page may not take the place of the model or of the code-generation file.
    r = zorva::test::runHost("run " + path + " --html " + path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("names the model file"), std::string::npos) << r.err;
    // Reading the file back shows that the refusal came before the path was opened for writing,
    // which would have emptied the model.
    EXPECT_EQ(zorva::test::slurp(path), model) << "the model is untouched";
    std::string rtw = tempPath("html.rtw");
    // Here neither file exists as an input; the clash is between two outputs of the same run,
    // where one would replace the other.
    r = zorva::test::runHost("run " + path + " --rtw " + rtw + " --html " + rtw);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("names the code-generation file"), std::string::npos) << r.err;
    // A page in place of a folder is refused and the folder kept.
    std::string folder = zorva::test::testModuleDir();
    r = zorva::test::runHost("run " + path + " --html " + folder);
    EXPECT_EQ(r.status, 2) << r.err;
    std::remove(path.c_str());
}

}  // namespace
