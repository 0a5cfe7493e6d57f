// The JSON report is written field by field as it is read, with no document in between; its bytes
// are those of the runner's facts laid out by the JSON library (dump with an indent of 2), which
// scripts and saved reports already hold. Each case compares the two, on the examples, on texts
// that need escaping or are not UTF-8, on an --expect comparison, and on single values.
#include "harness.hpp"
#include "json_out.hpp"

#include <zcatalog/catalog.hpp>

#include <zlint/lint.hpp>
#include <zreport/view.hpp>
#include <zreport/writers.hpp>
#include <zrun/facts_json.hpp>
#include <zrun/record.hpp>

#include <cmath>
#include <limits>
#include <span>
#include <sstream>

namespace {

using ojson = nlohmann::ordered_json;

// Gives the parser the catalog's parameter names for each S-function, which it needs for models
// that name their parameters ("params" as an object, as the Mcu_Setup rows below do) instead of
// listing them in order.
zorva::runner::Model modelOf(const std::string& text) {
    return zorva::runner::parseModel(text, [](const std::string& sf) { return zorva::catalog::paramNames(sf); });
}

// The report as the JSON library lays out the same facts.
std::string asDocument(const zorva::report::ReportView& view) {
    const auto& s = view.summary;
    // An ordered_json keeps members in the order they are added, so the order of the assignments
    // below is part of the expected bytes; nlohmann::json would sort them by key.
    ojson doc;
    // Added before the loop, so that a model without blocks still gets "blocks": []; left to
    // push_back alone, the member would be missing. The same holds for "lint".
    doc["blocks"] = ojson::array();
    for (const auto& v : view.blocks)
        doc["blocks"].push_back(zorva::runner::toJson(*v.run, s.run->host->types, *v.labels));
    doc["lint"] = ojson::array();
    for (const auto& f : s.lint()) doc["lint"].push_back(zorva::lint::toJson(f));
    ojson summary = {{"blocks", s.blocks},
                     {"errors", s.failing},
                     {"warnings", s.warnings()},
                     {"exit_status", s.exitStatus},
                     {"strict", s.strict}};
    // Only a run with a comparison has this member, and it stands between "strict" and "version".
    if (s.expect)
        summary["expect"] = {
            {"file", s.expectFile}, {"equal", s.expect->equal()}, {"diff", zorva::runner::toJson(*s.expect)}};
    summary["version"] = s.version;
    doc["summary"] = summary;
    // dump ends without a newline while the report ends with one, so it is added here. With its
    // default error handler dump also throws on a string that is not UTF-8, so the facts must
    // already be valid text when they reach doc.
    return doc.dump(2) + "\n";
}

// Collects the report in memory, so that it can be compared byte for byte with asDocument of the
// same view.
std::string written(const zorva::report::ReportView& view) {
    std::ostringstream out;
    zorva::report::writeJson(out, view);
    return out.str();
}

// The first line where a and b part, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    // Ends at the first byte that differs, or at the length of the shorter text when one begins
    // with the other.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // For a = "ab\ncd" and b = "ab\ncX", i is 4, the newline before it is at 2 and from is 3: both
    // excerpts start at the "c" and run to at most 40 bytes past the difference.
    const std::size_t from = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
    return "at byte " + std::to_string(i) + ": written \"" + a.substr(from, i - from + 40) + "\", laid out \"" +
           b.substr(from, i - from + 40) + "\"";
}

// Each example runs once and both texts come from the same view of that run, so a difference lies
// in the writing and not in the facts.
TEST(JsonWriter, EveryExampleIsWrittenAsTheLibraryLaysItOut) {
    for (const char* name : {"demo", "can_node", "errors", "i2s_audio", "serial_sensor", "timer_interrupts"}) {
        SCOPED_TRACE(name);
        const auto model = modelOf(zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/examples/" + name + ".json"));
        const auto run = zorva::test::run(model);
        // Strictness is itself a member of the summary, so both settings are written.
        for (bool strict : {false, true}) {
            const auto view = zorva::report::buildView(model, run,
                                                       {std::string(name) + ".json", "1.2.3", strict, false});
            const std::string a = written(view), b = asDocument(view);
            EXPECT_EQ(a, b) << firstDifference(a, b);
        }
    }
}

TEST(JsonWriter, TextsThatNeedEscapingOrAreNotUtf8AreWrittenAsTheLibraryWritesThem) {
    // The inside of a block without its braces, so that a row can put a "name" before it. Each é
    // takes two bytes in UTF-8, so a cut made by bytes can leave half a character.
    const std::string mcu = R"("sfunction": "Mcu_Setup", "params": {"MCU_Name": "ZORVA3éé"})";
    struct Row {
        const char* what;
        std::string blocks;  // the model's blocks (JSON)
    };
    const std::vector<Row> rows = {
        {"a block cuts a text in the middle of a character (record, printed text)", "{" + mcu + "}"},
        {"control characters, quotes and backslashes in a name",
         R"({"name": "\u001b[2J\u0001\u001f\b\f\n\r\t \"q\" back\\slash \u007f", )" + mcu + "}"},
        {"characters of two, three and four bytes", R"({"name": "é € 🙂", )" + mcu + "}"},
        {"a block that fails, with lint findings and wiring warnings",
         R"({"name": "WD", "sfunction": "Watchdog_Indep", "params": ["1", "2"], "input_types": {"3": "uint8"}},
            {"name": "P1", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "on"}},
            {"name": "P2", "sfunction": "Pin_Output", "params": {"Port_name": "GPIOA", "Pin0": "maybe"}})"},
        {"no blocks", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const auto model = modelOf(R"({"blocks": [)" + r.blocks + "]}");
        const auto run = zorva::test::run(model);
        const auto view = zorva::report::buildView(model, run, {"m.json", "9.9", false, false});
        const std::string a = written(view), b = asDocument(view);
        EXPECT_EQ(a, b) << firstDifference(a, b);
        // Checks the text on its own, not only against the library: the parser also rejects
        // invalid UTF-8, and without exceptions it returns a discarded value instead of throwing.
        EXPECT_FALSE(nlohmann::json::parse(a, nullptr, false).is_discarded()) << a.substr(0, 400);
    }
}

// A record of every kind of entry, written from the record as it packs them: texts bare and quoted,
// a list of texts, a number, a vector, a matrix and complex values.
TEST(JsonWriter, RecordsOfEveryKindAreWrittenAsTheLibraryLaysThemOut) {
    const auto model = modelOf(zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/examples/timer_interrupts.json"));
    // Not const, unlike in the other tests: the first block's record is replaced below.
    auto run = zorva::test::run(model);
    // The loop writes to run.blocks[0], so an empty run has to stop the test here.
    ASSERT_FALSE(run.blocks.empty());
    // Sets only the kind and the name; each entry below fills in the values, sizes and flags that
    // its kind needs.
    auto entry = [](ssParamRecKind kind, const char* name) {
        zorva::host::SettingsEntry e;
        e.kind = kind;
        e.name = name;
        return e;
    };
    const auto str = zorva::test::textEntry("Plain", "on");
    // The text ends in \xC3, the first byte of a two-byte character with nothing after it, so it
    // is not valid UTF-8; name and text also hold quotes to escape.
    const auto qstr = zorva::test::textEntry("Quoted \"q\"", "a \"b\"\n\xC3", SSWRITE_VALUE_QSTR);
    auto items = entry(SSWRITE_VALUE_VECT_STR, "Items");
    items.items = {"x", "y z", ""};
    items.cols = 3;
    const auto num = zorva::test::numberEntry("Number", 1.5);
    auto vect = entry(SSWRITE_VALUE_VECT, "Vector");
    vect.re = {1, -2.25, 1e300};
    vect.cols = 3;
    auto mat = entry(SSWRITE_VALUE_2DMAT, "Matrix");
    // Six values for 2 rows of 3: as the sizes differ, swapping rows and columns would show in the
    // output.
    mat.re = {1, 2, 3, 4, 5, 6};
    mat.rows = 2;
    mat.cols = 3;
    mat.matrix = true;
    auto cplx = entry(SSWRITE_VALUE_DTYPE_VECT, "Complex");
    // re and im run in parallel: these are 1-1i and 2+0.5i.
    cplx.re = {1, 2};
    cplx.im = {-1, 0.5};
    cplx.cols = 2;
    cplx.complex = true;
    auto cscalar = entry(SSWRITE_VALUE_DTYPE_NUM, "ComplexScalar");
    cscalar.re = {3};
    cscalar.im = {4};
    // Marks 3+4i as a single value; the complex vector above has the same two parts but leaves
    // this flag unset.
    cscalar.scalar = true;
    cscalar.complex = true;
    // The first record holds str at both ends, so a repeated name is written twice; the others
    // cover a single entry and no entries.
    const std::vector<std::vector<zorva::host::SettingsEntry>> records = {
        {str, qstr, items, num, vect, mat, cplx, cscalar, str},
        {num},
        {},
    };
    for (const auto& entries : records) {
        // The record is put in place before buildView, so that the view is made from the changed
        // run.
        run.blocks[0].codegen.ran = true;
        run.blocks[0].codegen.record = zorva::runner::SettingsRecord(
            std::span<const zorva::host::SettingsEntry>(entries));
        const auto view = zorva::report::buildView(model, run, {"t.json", "9.9", false, false});
        const std::string a = written(view), b = asDocument(view);
        EXPECT_EQ(a, b) << firstDifference(a, b);
    }
}

TEST(JsonWriter, AnExpectComparisonIsWrittenAsTheLibraryLaysItOut) {
    const auto model = modelOf(zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/examples/timer_interrupts.json"));
    const auto run = zorva::test::run(model);
    zorva::runner::CodegenDiff diff;
    // nullopt stands for a side without a value: "Type" lacks the second, "New" lacks the first
    // and "Period" has both. The block's name ends in a lone \xC3, which is not valid UTF-8.
    diff.blocks.push_back({"\"<Root>/T\xC3\"",
                           {{"Type", "\"S-Function\"", std::nullopt}},
                           {{"Period", "1", "2"}, {"New", std::nullopt, "\"a\\tb\""}},
                           true,
                           {"A", "B"},
                           {"B", "A"}});
    diff.onlyBefore = {"gone"};
    diff.orderBefore = {"x", "y"};
    diff.orderAfter = {"y", "x"};
    // The second, default-made diff covers the empty lists. d lives until the end of its pass, so
    // the pointer given to buildView stays valid while both texts are made.
    for (const zorva::runner::CodegenDiff& d : {diff, zorva::runner::CodegenDiff{}}) {
        const auto view = zorva::report::buildView(model, run, {"t.json", "9.9", false, false}, &d, "saved \"x\".rtw");
        const std::string a = written(view), b = asDocument(view);
        EXPECT_EQ(a, b) << firstDifference(a, b);
    }
}

// Single values and containers, each written by the report's writer and by the library.
TEST(JsonWriter, EachValueIsWrittenAsTheLibraryWritesIt) {
    const double inf = std::numeric_limits<double>::infinity();
    // Built byte by byte because the first one is zero, which would end a C string. JSON requires
    // all 32 of them to be escaped.
    std::string allControls;
    for (int c = 0; c < 0x20; ++c) allControls += static_cast<char>(c);
    // The numbers sit at the edges of their types and where the notation may change, such as 1e15
    // and 1e21. JSON has no NaN or infinity, and the library writes them as null.
    const std::vector<ojson> values = {
        nullptr,
        true,
        false,
        0,
        -7,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(),
        0.0,
        -0.0,
        1.0,
        0.1,
        -2.5e-7,
        1e21,
        1e15,
        123456789012345678.0,
        5e-324,
        std::numeric_limits<double>::max(),
        std::nan(""),
        inf,
        -inf,
        "",
        allControls + "\"\\/\x7F",
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82",
        ojson::array(),
        ojson::object(),
        ojson::array({ojson::array(), ojson::object(), 1, ojson::array({2, ojson::array({3})})}),
        {{"a", ojson::object()}, {"b\n", {{"c", ojson::array({1.5, nullptr})}}}, {"d", "e"}},
    };
    for (const auto& v : values) {
        // Each value is written as a member and as an array element, since commas and indentation
        // differ between the two. array() is spelled out because a bare brace list can be taken
        // for an object.
        const ojson doc = {{"v", v}, {"list", ojson::array({v, v})}};
        std::ostringstream out;
        {
            // The inner scope ends the writer before the stream's text is read.
            zorva::report::JsonOut j(out);
            j.value(doc);
        }
        // No newline is added here, unlike in asDocument: the one at the end of a report is not
        // JsonOut's own.
        EXPECT_EQ(out.str(), doc.dump(2)) << doc.dump();
    }
    // The typed shorthands write what the library writes for the same C++ values.
    std::ostringstream out;
    {
        zorva::report::JsonOut j(out);
        j.openObject();
        j.member("i", 42);
        j.member("u", std::size_t{7});
        j.member("d", 0.25);
        j.member("b", false);
        j.member("s", std::string("x\"y"));
        j.member("c", "lit");
        // An empty optional keeps its member and is written as null; it is not left out.
        j.member("none", std::optional<int>());
        j.member("some", std::optional<double>(3.0));
        // A key on its own must be followed by its value, here an array opened and closed at once,
        // which the library lays out as [] on one line.
        j.key("empty");
        j.openArray();
        j.closeArray();
        j.closeObject();
    }
    const ojson same = {{"i", 42},         {"u", std::size_t{7}}, {"d", 0.25},
                        {"b", false},      {"s", "x\"y"},         {"c", "lit"},
                        {"none", nullptr}, {"some", 3.0},         {"empty", ojson::array()}};
    EXPECT_EQ(out.str(), same.dump(2));
}

}  // namespace
