// What zorva-host writes for other programs, checked on its own terms: the model file's JSON
// Schema against the blocks' tables and lint's judgement, the places SARIF points at, JUnit's
// texts. (The consumers themselves, an editor's JSON language service, a second schema validator,
// the SARIF validator and a JUnit parser, run in tests/formats/.)
#include "harness.hpp"

#include <zcatalog/catalog.hpp>

#include <zfmt/junit.hpp>
#include <zfmt/positions.hpp>
#include <zfmt/sarif.hpp>
#include <zfmt/schema.hpp>
#include <zlint/lint.hpp>

#include <nlohmann/json.hpp>

#include <map>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

using json = nlohmann::ordered_json;

// The ranges are chosen by the shape of their bounds: a single value (0..0), whole decades
// (10..99, 100..999), bounds that share no leading digit (19..21), and bounds of different lengths
// (7..1000), where a pattern must join the tail of one digit count to the head of another.
TEST(CountPattern, MatchesExactlyTheNumbersOfItsRangeWithLeadingZeros) {
    const std::vector<std::pair<std::int64_t, std::int64_t>> ranges = {
        {0, 0}, {0, 9}, {1, 16}, {3, 7}, {10, 99}, {0, 127}, {64, 4095}, {7, 1000}, {19, 21}, {100, 999}, {1, 65535}};
    for (auto [lo, hi] : ranges) {
        const std::regex re(zorva::formats::countPattern(lo, hi), std::regex::ECMAScript);
        // Values up to 1200 are tried one by one and later ones in steps of 7, so 70000 is reached
        // in about 11,000 values a range. Near 4095 the loop lands on 4091 and 4098, one on each
        // side of the bound.
        for (std::int64_t v = 0; v <= 70000; v += v < 1200 ? 1 : 7) {
            const bool in = v >= lo && v <= hi;
            EXPECT_EQ(std::regex_match(std::to_string(v), re), in) << lo << ".." << hi << ": " << v;
            // Leading zeros must not change the verdict: 007 counts as 7, so it is in 3..7 and
            // outside 10..99. For v = 0 the text is "000".
            EXPECT_EQ(std::regex_match("00" + std::to_string(v), re), in) << lo << ".." << hi << ": 00" << v;
        }
        // None of these is a plain run of digits, so they fail in each range, even where the
        // number inside would fit, as "+5" would in 0..9.
        for (const char* bad : {"", "+5", "-1", " 5", "5 ", "1e3", "5x", "0x10"})
            EXPECT_FALSE(std::regex_match(std::string(bad), re)) << lo << ".." << hi << ": \"" << bad << "\"";
    }
    // The largest upper bound used here. 2147483648 has as many digits and differs in the last
    // one, while 99999999999 is refused for its length.
    const std::regex all(zorva::formats::countPattern(0, INT32_MAX), std::regex::ECMAScript);
    EXPECT_TRUE(std::regex_match("2147483647", all));
    EXPECT_FALSE(std::regex_match("2147483648", all));
    EXPECT_FALSE(std::regex_match("99999999999", all));
}

// Whether the value schema of one parameter takes text (the keywords the writer uses for values).
bool accepts(const json& s, const std::string& text) {
    // An enum settles the question by itself: the text must equal one of the entries exactly,
    // including case and blanks, and the keywords below are not looked at.
    if (s.contains("enum")) {
        for (const auto& e : s["enum"])
            if (e == text) return true;
        return false;
    }
    // regex_match wants the whole text to match, so "12abc" cannot pass on its leading digits. A
    // JSON Schema validator searches for the pattern instead, so there the pattern's own anchors
    // matter.
    if (s.contains("pattern")) return std::regex_match(text, std::regex(s["pattern"].get<std::string>()));
    // A missing minLength counts as 0. size() counts bytes where the schema keyword counts
    // characters; the two agree for ASCII texts.
    if (text.size() < s.value("minLength", 0u)) return false;
    // With neither enum nor pattern the schema has to say "string" itself. A value schema without
    // a type takes nothing here.
    return s.value("type", "") == "string";
}

// The schema takes a text exactly when lint finds the block reads it as meant.
TEST(ModelSchema, TakesExactlyTheTextsLintPassesForEveryParameterOfEveryBlock) {
    const json schema = zorva::formats::modelSchema();
    // The parameter schemas are keyed by the block's sfunction, the same name the catalog uses,
    // which lets the loop below pair each with its table.
    const json& defs = schema["$defs"]["params"];
    // Texts near the edges of what a reader of numbers or check boxes might take: other cases of
    // "on", blanks, signs, trailing letters, leading zeros, and the numbers on both sides of the
    // 32-bit limit.
    const std::vector<std::string> samples = {"on",    "off", "ON",  "On",         "",           " on", "0",  "7",
                                              "12abc", "+3",  "1e9", "2147483647", "2147483648", "007", "-1", "x"};
    std::size_t kinds = 0;
    for (const auto& b : zorva::catalog::blocks()) {
        ASSERT_TRUE(defs.contains(std::string(b.sfunction))) << b.sfunction;
        const json& params = defs[std::string(b.sfunction)];
        ++kinds;
        // A model may give parameters by name (properties) or by place (prefixItems), so both
        // forms must describe as many parameters as the block's table has.
        EXPECT_EQ(params["properties"].size(), b.table.params.size()) << b.sfunction;
        EXPECT_EQ(params["prefixItems"].size(), b.table.params.size()) << b.sfunction;
        // Equal minItems and maxItems make the list form complete: for a table of two parameters,
        // a list of one or three is refused.
        EXPECT_EQ(params["minItems"], b.table.params.size()) << b.sfunction;
        EXPECT_EQ(params["maxItems"], b.table.params.size()) << b.sfunction;
        // This makes an editor mark a misspelt parameter name instead of passing over it.
        EXPECT_EQ(params["additionalProperties"], false) << b.sfunction;
        for (std::size_t i = 0; i < b.table.params.size(); ++i) {
            const auto& p = b.table.params[i];
            const std::string name(p.name.view());
            ASSERT_TRUE(params["properties"].contains(name)) << b.sfunction << "." << name;
            const json& s = params["properties"][name];
            EXPECT_FALSE(s.value("description", "").empty()) << b.sfunction << "." << name;
            // The named and the placed form of one parameter must use the same keywords. Only
            // their presence is compared here; the values in the named form are then tried text by
            // text.
            for (const char* k : {"enum", "pattern", "type", "examples"})
                EXPECT_EQ(s.contains(k), params["prefixItems"][i].contains(k))
                    << b.sfunction << "." << name << " " << k;
            std::vector<std::string> texts = samples;
            // Each literal the parameter knows is tried as it stands and with "_" added, a near
            // miss that shows whether the whole literal is compared or just its start.
            for (auto l : p.literals) {
                texts.emplace_back(l);
                texts.push_back(std::string(l) + "_");
            }
            for (const auto& t : texts) {
                // An empty judgement means lint has nothing to object to. The schema must agree in
                // both directions, so a change to lint's rules needs the matching change in the
                // schema writer.
                const bool lintPasses = zorva::lint::judgeValue(p, t).empty();
                EXPECT_EQ(accepts(s, t), lintPasses) << b.sfunction << "." << name << ": \"" << t << "\"";
            }
        }
    }
    EXPECT_EQ(kinds, zorva::catalog::blocks().size());
    // The block kinds are offered by name, and each selects its parameters.
    const json& block = schema["$defs"]["block"];
    // One enum entry and one allOf branch for each block kind: a block missing from the enum could
    // not be chosen, and one without a branch would have its parameters unchecked.
    EXPECT_EQ(block["properties"]["sfunction"]["enum"].size(), zorva::catalog::blocks().size());
    EXPECT_EQ(block["allOf"].size(), zorva::catalog::blocks().size());
}

// The schema ships beside the docs and in the package; both are describe --schema's output.
TEST(ModelSchema, TheDocsCopyIsCurrent) {
    zorva::test::HostRun r = zorva::test::runHost("describe --schema");
    ASSERT_EQ(r.status, 0) << r.err;
    // The comparison is byte for byte, so a change in layout or key order also calls for a new
    // copy of the file.
    EXPECT_EQ(r.out, zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/docs/model.schema.json"))
        << "docs/model.schema.json is out of date: regenerate it with zorva-host describe --schema";
    // The schema covers all blocks at once, so asking for it together with one block's name is a
    // usage error, status 2.
    EXPECT_EQ(zorva::test::runHost("describe Tim_Setup --schema").status, 2);
}

// The reader takes "$schema" (an editor's link to the schema), as a text only.
TEST(ModelSchema, TheReaderTakesTheSchemaKey) {
    const std::string blocks = R"("blocks": [{"sfunction": "Watchdog_Indep", "params": ["1", "x"]}])";
    EXPECT_NO_THROW(zorva::runner::parseModel("{\"$schema\": \"../docs/model.schema.json\", " + blocks + "}"));
    try {
        // A number in place of the text must raise ModelError. ADD_FAILURE is reached only if
        // parseModel returns, and does not itself leave the test.
        zorva::runner::parseModel("{\"$schema\": 3, " + blocks + "}");
        ADD_FAILURE() << "a $schema that is no text was taken";
    } catch (const zorva::runner::ModelError& e) {
        EXPECT_NE(std::string(e.what()).find("$schema: must be a text"), std::string::npos) << e.what();
    }
}

// Block names must differ however many blocks there are: a name met again is refused wherever
// it stands (first and last, neighbours, far apart), and many distinct names all pass.
TEST(ModelReader, ANameGivenTwiceIsRefusedAmongManyBlocks) {
    // Builds a model of n blocks named W0, W1 and so on, where block "again" takes the name of
    // block "as". With again = 2501 and as = 2500, W2500 appears twice and W2501 not at all; again
    // = -1 matches no index and leaves the names distinct.
    auto model = [](int n, int again, int as) {
        std::string s = R"({"blocks": [)";
        for (int i = 0; i < n; ++i)
            s += std::string(i ? "," : "") + R"({"name": "W)" + std::to_string(i == again ? as : i) +
                 R"(", "sfunction": "Watchdog_Indep", "params": ["1", "x"]})";
        return s + "]}";
    };
    EXPECT_EQ(zorva::runner::parseModel(model(5000, -1, 0)).blocks.size(), 5000u);
    // In each case "again" is the larger index, so the repeated name is the later one in the text,
    // and the message is expected to report it there.
    const struct {
        int n, again, as;
    } cases[] = {{2, 1, 0}, {5000, 4999, 0}, {5000, 1, 0}, {5000, 2501, 2500}, {5000, 4999, 4998}};
    for (const auto& c : cases) {
        try {
            zorva::runner::parseModel(model(c.n, c.again, c.as));
            ADD_FAILURE() << "blocks[" << c.again << "] named as blocks[" << c.as << "] was taken";
        } catch (const zorva::runner::ModelError& e) {
            // The message must name both places, the refused block first. The index of the earlier
            // block is also the number in its name, so "as" serves for both.
            const std::string says = "blocks[" + std::to_string(c.again) + "].name: \"W" + std::to_string(c.as) +
                                     "\" is also the name of blocks[" + std::to_string(c.as) + "]";
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

TEST(Positions, EachPathAtItsKeyOrElement) {
    const std::string text =
        "{\n"
        "  \"steps\": 2,\n"
        "  \"blocks\": [\n"
        "    {\"name\": \"A\", \"sfunction\": \"Watchdog_Indep\", \"params\": [\"1\", \"x\"]},\n"
        "    {\"sfunction\": \"Mcu_Setup\",\n"
        "     \"params\": {\"Ioc_Path\": \"ü.zcfg\", \"MCU_\\u004eame\": \"Z\"}}\n"
        "  ]\n"
        "}\n";
    // A path as lint and the reader write it, and the line and column where it should be found,
    // both counted from 1. An empty "at" means the path leads to nothing in the text.
    struct Row {
        std::string path;
        std::optional<std::pair<int, int>> at;
    };
    // A member is found at the opening quote of its key, not at its value; an array element,
    // having no key, at its first character. So "blocks" is at column 3 of its line, and blocks[0]
    // at the brace in column 5.
    const std::vector<Row> rows = {
        {"steps", {{2, 3}}},
        {"blocks", {{3, 3}}},
        {"blocks[0]", {{4, 5}}},
        {"blocks[0].sfunction", {{4, 19}}},
        {"blocks[0].params[1]", {{4, 66}}},
        {"blocks[1]", {{5, 5}}},
        {"blocks[1].params", {{6, 6}}},
        {"blocks[1].params.Ioc_Path", {{6, 17}}},
        // after a two-byte letter, the column counts it once; an escaped key is found by its text
        {"blocks[1].params.MCU_Name", {{6, 39}}},
        {"blocks[2]", std::nullopt},
        {"blocks[0].params.Reload", std::nullopt},
    };
    std::vector<std::string> paths;
    for (const auto& r : rows) paths.push_back(r.path);
    // All paths are looked up in one call. The answers come back in the order of the paths, each a
    // byte offset or nothing.
    const auto found = zorva::formats::locate(text, paths);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // blocks[2] lies past the two elements, and blocks[0].params is a list, so it has no
        // member Reload. Both must come back empty rather than at a nearby place.
        if (!rows[i].at) {
            EXPECT_FALSE(found[i]) << rows[i].path;
            continue;
        }
        ASSERT_TRUE(found[i]) << rows[i].path;
        // placeOf turns the byte offset into line and column, counting characters. The escaped
        // MCU_Name key is at column 39; counted in bytes it would be 40, because the letter before
        // it takes two.
        auto p = zorva::formats::placeOf(text, *found[i]);
        EXPECT_EQ(std::make_pair(p.line, p.column), *rows[i].at) << rows[i].path;
    }
}

// Places asked of one text in any order, forwards, backwards, on one line and across lines, inside
// and after letters of several bytes, at and past the end: each the place counted from the start.
TEST(Positions, PlacesOfOneTextInAnyOrderAreCountedFromTheStart) {
    // The text is 18 bytes long, with letters of two and three bytes, an empty line and no newline
    // at the end. Bytes 3 and 4 are one letter, as are bytes 12 to 14.
    const std::string text = "ab\n\xC3\xA9t\xC3\xA9\n\n  \xE2\x82\xACx\ny";
    std::vector<std::size_t> asked;
    for (std::size_t b = 0; b <= text.size() + 2; ++b) asked.push_back(b);
    // The loop has no condition because an unsigned b is never below 0; it must break at 0 before
    // --b wraps round to the largest value.
    for (std::size_t b = text.size() + 2;; --b) {
        asked.push_back(b);
        if (b == 0) break;
    }
    // Jumps between lines in both directions. Byte 7 is inside a two-byte letter, 14 is the last
    // byte of the three-byte one, and 9 is asked twice in a row.
    for (std::size_t b : {7, 2, 15, 3, 0, 9, 9, 14, 1}) asked.push_back(b);
    // One object answers all the questions, so whatever it keeps from an earlier answer is put to
    // the test by the next one; placeOf gets the text afresh each time.
    zorva::formats::TextPlaces places(text);
    for (std::size_t b : asked) {
        const auto got = places.of(b), want = zorva::formats::placeOf(text, b);
        EXPECT_EQ(std::make_pair(got.line, got.column), std::make_pair(want.line, want.column)) << "byte " << b;
    }
}

// Every problem of a refused model gets the place the reader names: by its path, or by the line
// and column the message gives.
TEST(Positions, ProblemsOfARefusedModel) {
    const std::string text =
        "{\"stpes\": 1,\n"
        " \"blocks\": [{\"sfunction\": \"Watchdog_Indep\", \"params\": {\"Relaod\": \"1\"},\n"
        "             \"colour\": \"red\"}]}\n";
    try {
        // The function given to the reader lists the parameter names of a block kind, which is how
        // it can tell that "Relaod" is not one of them.
        zorva::runner::parseModel(text, [](const std::string& s) { return zorva::catalog::paramNames(s); });
        FAIL() << "the model was taken";
    } catch (const zorva::runner::ModelError& e) {
        const auto places = zorva::formats::placesOfProblems(text, e.problems());
        // The reader gathers its problems before it throws: the unknown keys "stpes", "Relaod" and
        // "colour" are all reported from one attempt.
        ASSERT_EQ(places.size(), 3u) << e.what();
        std::vector<std::pair<int, int>> got;
        for (const auto& p : places) {
            ASSERT_TRUE(p) << e.what();
            got.emplace_back(p->line, p->column);
        }
        // Sorted by line and column, so the test does not depend on the order in which the reader
        // finds the problems.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 2}, {2, 56}, {3, 14}})) << e.what();
    }
    const std::string broken = "{\"blocks\": [\n  {\"sfunction\": }]}";
    try {
        zorva::runner::parseModel(broken);
        FAIL() << "the text was taken";
    } catch (const zorva::runner::ModelError& e) {
        auto place = zorva::formats::placesOfProblems(broken, e.problems()).at(0);
        ASSERT_TRUE(place) << e.what();
        EXPECT_EQ(place->line, 2) << e.what();
        EXPECT_EQ(place->column, 17) << e.what();
    }
}

TEST(Sarif, LintFindingsStandAtTheParameterOrTheBlock) {
    // Each of the last five blocks but the final one carries its own mistake, and the final one
    // repeats the TIM1 of the block named T. The reader accepts them all, since these are matters
    // for lint.
    const std::string text =
        "{\"blocks\": [\n"
        "  {\"name\": \"MCU\", \"sfunction\": \"Mcu_Setup\", \"params\": [\"b\", \"Z\"]},\n"
        "  {\"name\": \"T\", \"sfunction\": \"Tim_Setup\", \"params\": {\"TIM_Name\": \"TIM1\",\n"
        "     \"TIM_UP\": \"ON\"}},\n"
        "  {\"name\": \"W\", \"sfunction\": \"Watchdog_Indep\", \"params\": [64, \"x\"]},\n"
        "  {\"name\": \"X\", \"sfunction\": \"Not_A_Block\", \"params\": []},\n"
        "  {\"name\": \"T2\", \"sfunction\": \"Tim_Setup\", \"params\": {\"TIM_Name\": \"TIM1\"}}\n"
        "]}\n";
    const auto model = zorva::runner::parseModel(text,
                                                 [](const std::string& s) { return zorva::catalog::paramNames(s); });
    const auto findings = zorva::lint::lintModel(model);
    const auto results = zorva::formats::lintResults(text, model, findings);
    ASSERT_EQ(results.size(), findings.size());
    std::map<std::string, std::vector<std::pair<int, int>>> at;
    for (const auto& r : results) {
        // All findings of this model must have a place. The ones with several places keep the
        // others in "related", which is collected under a key of its own.
        ASSERT_TRUE(r.place) << r.rule << ": " << r.message;
        at[r.rule].emplace_back(r.place->line, r.place->column);
        for (const auto& p : r.related) at[r.rule + " related"].emplace_back(p.line, p.column);
    }
    // A rule that found nothing yields an empty list from the map, so a lost finding shows as a
    // plain mismatch.
    EXPECT_EQ(at["check-box"], (std::vector<std::pair<int, int>>{{4, 6}}));
    EXPECT_EQ(at["not-text"], (std::vector<std::pair<int, int>>{{5, 59}}));
    EXPECT_EQ(at["unknown-block"], (std::vector<std::pair<int, int>>{{6, 17}}));
    // The result stands at the first TIM1 and the related place at the second, one column further
    // right because the name T2 is a letter longer than T.
    EXPECT_EQ(at["duplicate-instance"], (std::vector<std::pair<int, int>>{{3, 54}}));
    EXPECT_EQ(at["duplicate-instance related"], (std::vector<std::pair<int, int>>{{7, 55}}));

    zorva::formats::SarifLog log{"zorva-host", "9.9", "my board/m.json", zorva::formats::lintRules(), results};
    const json sarif = zorva::formats::toSarif(log);
    EXPECT_EQ(sarif["version"], "2.1.0");
    const json& run = sarif["runs"][0];
    EXPECT_EQ(run["tool"]["driver"]["rules"].size(), zorva::lint::rules().size() + 2);  // and model-file, wiring
    // SARIF lets a result point at its rule by index as well as by id. The two must agree, or a
    // viewer would show the text of another rule.
    for (const auto& r : run["results"]) {
        const json& rule = run["tool"]["driver"]["rules"][r["ruleIndex"].get<std::size_t>()];
        EXPECT_EQ(rule["id"], r["ruleId"]);
        EXPECT_EQ(r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "my%20board/m.json");
    }
}

TEST(Sarif, FileUris) {
    EXPECT_EQ(zorva::formats::fileUri("examples/demo.json"), "examples/demo.json");
    // The two bytes of the letter outside ASCII are escaped one by one, and "#" must be too, since
    // it would otherwise begin the URI's fragment. An absolute path gets the file scheme; the
    // relative one above stays relative.
    EXPECT_EQ(zorva::formats::fileUri("/tmp/a b/ü#.json"), "file:///tmp/a%20b/%C3%BC%23.json");
    // A drive path is recognised by its form, and its backslashes become slashes, whichever
    // platform the test runs on.
    EXPECT_EQ(zorva::formats::fileUri("C:\\Boards\\m.json"), "file:///C:/Boards/m.json");
}

TEST(Junit, TextsAreEscapedAndTheCountsSummed) {
    using zorva::formats::JunitCase;
    std::vector<zorva::formats::JunitSuite> suites = {
        {"M<1>", {{"seed", "42"}}, {}},
        {"N", {}, {}},
    };
    suites[0].cases.push_back({"a&b", "c", 0.5, JunitCase::Outcome::Pass, {}, {}, {}});
    // The fields in order are name, class, seconds, outcome, type, message and text. The message
    // ends in a control character that XML 1.0 does not allow and a lone byte that is not UTF-8.
    suites[0].cases.push_back(
        {"f", "c", 0.25, JunitCase::Outcome::Failure, "crash", "bad \"x\"\x01\xE9", "line one\nline <two>\n"});
    suites[1].cases.push_back({"s", "c", 0, JunitCase::Outcome::Skipped, {}, "needs f", {}});
    std::ostringstream out;
    zorva::formats::writeJunit(out, "validate", suites);
    const std::string x = out.str();
    // The totals run over both suites: two cases and one make 3, and 0.5 + 0.25 + 0 seconds are
    // written as 0.750.
    EXPECT_NE(x.find("<testsuites name=\"validate\" tests=\"3\" failures=\"1\" errors=\"0\" skipped=\"1\" "
                     "time=\"0.750\">"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("<testsuite name=\"M&lt;1&gt;\""), std::string::npos) << x;
    EXPECT_NE(x.find("<testcase name=\"a&amp;b\""), std::string::npos) << x;
    // In the attribute the quotes are escaped and the two odd bytes appear as the visible texts
    // \x01 and \xE9, which keeps the document well-formed. In the element's text the line breaks
    // stay as they are.
    EXPECT_NE(x.find("message=\"bad &quot;x&quot;\\x01\\xE9\" type=\"crash\">line one\nline &lt;two&gt;\n</failure>"),
              std::string::npos)
        << x;
    EXPECT_NE(x.find("<skipped message=\"needs f\"/>"), std::string::npos) << x;
    EXPECT_NE(x.find("<property name=\"seed\" value=\"42\"/>"), std::string::npos) << x;
}

}  // namespace

// A warning of validate (a documented host rule the module meets) is a warning in SARIF and a
// passed case in JUnit, beside a failure and a skip.
TEST(ValidateFormats, AWarningIsAWarningAndFailsNoCase) {
    using zorva::validate::Status;
    zorva::validate::Report report;
    report.seed = 3;
    report.rounds = 2;
    // One module with one check of each status, so the two mappings below can be compared status
    // by status.
    report.modules.push_back({"Mod_X",
                              {{"run.faults", Status::Pass, "clean", 0.1},
                               {"rule.sample-time-index", Status::Warn, "sample time 0 with 0 declared", 0.1},
                               {"run.host-buffers", Status::Fail, "1 host buffer left", 0.1},
                               {"ports.proposals", Status::Skip, "no open port", 0.1}}});
    // The function names the file of a module, since a report knows modules by name and a SARIF
    // result needs a file to point at.
    auto log = zorva::formats::validateSarif(report, [](const std::string& m) { return m + ".mexa64"; });
    std::map<std::string, std::string> levels;
    for (const auto& r : log.results) levels[r.rule] = r.level;
    // A passed check leaves no result, so run.faults is absent from the map; a skipped one remains
    // visible as a note.
    EXPECT_EQ(levels,
              (std::map<std::string, std::string>{
                  {"rule.sample-time-index", "warning"}, {"run.host-buffers", "error"}, {"ports.proposals", "note"}}));
    auto suites = zorva::formats::validateSuites(report);
    ASSERT_EQ(suites.size(), 1u);
    std::map<std::string, zorva::formats::JunitCase::Outcome> outcomes;
    for (const auto& c : suites[0].cases) outcomes[c.name] = c.outcome;
    using O = zorva::formats::JunitCase::Outcome;
    // JUnit has no outcome for a warning. Here it counts as a pass, so a build that stops on
    // failures goes on.
    EXPECT_EQ(outcomes, (std::map<std::string, O>{{"run.faults", O::Pass},
                                                  {"rule.sample-time-index", O::Pass},
                                                  {"run.host-buffers", O::Failure},
                                                  {"ports.proposals", O::Skipped}}));
}
namespace {

// The new outputs on the command line: refused clashes, "-" for standard output, written also for a
// model the reader refuses.
TEST(FormatOutputs, RefusedClashesAndStandardOutput) {
    const std::string demo = std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json";
    const std::string out = zorva::test::tempPath("out.sarif");
    const std::string golden = zorva::test::tempPath("golden.rtw");
    // The golden file has to exist before the rows below name it with --expect, and a later run is
    // compared with it.
    ASSERT_EQ(zorva::test::runHost("run " + demo + " --rtw " + golden).status, 0);
    struct Row {
        std::string args;
        std::string says;  // on standard error
    };
    const std::vector<Row> refused = {
        {"run " + demo + " --junit " + out, "give --expect GOLDEN too"},
        {"run " + demo + " --sarif " + demo, "--sarif " + demo + " names the model file"},
        {"run " + demo + " --sarif - --rtw -", "would both write to standard output"},
        {"run " + demo + " --expect " + golden + " --junit - --html -", "would both write to standard output"},
        {"run " + demo + " --sarif " + out + " --html " + out, "names the HTML page"},
        {"run " + demo + " --expect " + golden + " --junit " + golden, "names the saved code-generation file"},
        {"run " + demo + " --expect " + golden + " --sarif " + out + " --junit " + out, "names the JUnit report"},
        {"lint " + demo + " --sarif --json", "excludes"},
        {"validate Watchdog_Indep --junit - --json", "would both write to standard output"},
        {"validate Watchdog_Indep --junit - --sarif", "would both write to standard output"},
    };
    // Status 2 marks a refused command. The text is checked as well, so a row cannot pass by being
    // refused for some other reason.
    for (const auto& r : refused) {
        auto h = zorva::test::runHost(r.args);
        EXPECT_EQ(h.status, 2) << r.args << "\n" << h.err;
        EXPECT_NE(h.err.find(r.says), std::string::npos) << r.args << "\n" << h.err;
    }
    // One row aimed the SARIF log at the model file itself. The model still holds its blocks, so
    // the clash was refused before anything was written there.
    EXPECT_NE(zorva::test::slurp(demo).find("\"blocks\""), std::string::npos);

    // "-": the log on standard output, the report on standard error.
    auto h = zorva::test::runHost("run " + demo + " --sarif -");
    ASSERT_EQ(h.status, 0) << h.err;
    // The parse throws if any line of the report is mixed into the log on standard output.
    EXPECT_EQ(nlohmann::json::parse(h.out)["version"], "2.1.0");
    EXPECT_NE(h.err.find("blocks, 0 with errors"), std::string::npos) << h.err;
    h = zorva::test::runHost("run " + demo + " --expect " + golden + " --junit -");
    ASSERT_EQ(h.status, 0) << h.err;
    // rfind with position 0 looks at the start alone, so this asks that the XML declaration be the
    // very first thing written.
    EXPECT_EQ(h.out.rfind("<?xml", 0), 0u) << h.out;

    // A model the reader refuses: the log holds its mistakes, the exit status is 2.
    const std::string bad = zorva::test::tempPath("bad.json");
    // The temporary stream closes at the end of this statement, so the text is complete on disk
    // before the host reads it.
    std::ofstream(bad) << "{\"blocks\": [{\"sfunction\": \"Watchdog_Indep\", \"params\": {\"Relaod\": \"1\"}}]}";
    h = zorva::test::runHost("run " + bad + " --sarif " + out);
    EXPECT_EQ(h.status, 2);
    const auto log = nlohmann::json::parse(zorva::test::slurp(out));
    ASSERT_EQ(log["runs"][0]["results"].size(), 1u) << log.dump(1);
    EXPECT_EQ(log["runs"][0]["results"][0]["ruleId"], "model-file");
    // The column is that of the misspelt key "Relaod", so the log points at the mistake and not at
    // the start of the block.
    EXPECT_EQ(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"]["startColumn"], 56);

    // A file that cannot be written: refused, the previous one left as it was.
    const std::string before = zorva::test::slurp(out);
    h = zorva::test::runHost("run " + demo + " --sarif " + zorva::test::tempPath("none") + "/x.sarif");
    EXPECT_EQ(h.status, 2) << h.err;
    EXPECT_NE(h.err.find("cannot write"), std::string::npos) << h.err;
    EXPECT_EQ(zorva::test::slurp(out), before);
    for (const auto& f : {out, golden, bad}) std::remove(f.c_str());
}

}  // namespace

namespace {

TEST(Junit, TheReplayCommandQuotesWhatAShellWouldSplit) {
    zorva::validate::Report report;
    report.seed = 42;
    report.rounds = 5;
    report.moduleDir = "/tmp/my mods/it's";
    // A single quote cannot stand inside a single-quoted shell word, so the quoting is closed, an
    // escaped quote is added and the quoting is opened again: it's becomes 'it'\''s'. Seed and
    // rounds come from the report so that the replay repeats the same run.
    EXPECT_EQ(zorva::formats::replayCommand(report, "Tim_Setup", "fuzz.literals"),
              "zorva-host validate Tim_Setup --check fuzz.literals --seed 42 --rounds 5 --modules '/tmp/my mods/it'\\''s'");
    // A path with nothing for the shell to split or interpret is written without quotes.
    report.moduleDir = "/opt/zorva/modules";
    EXPECT_EQ(zorva::formats::replayCommand(report, "Tim_Setup", "run.faults"),
              "zorva-host validate Tim_Setup --check run.faults --seed 42 --rounds 5 --modules /opt/zorva/modules");
}

}  // namespace
