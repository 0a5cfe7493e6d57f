// The report's packed settings record: every entry read back as the block handed it to the writer,
// and laid out byte for byte as the runtime lays out the writer's own entries; and the runner's
// code generation, which ends each instance once its record is taken.
#include "harness.hpp"

#include <zrun/record.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using zorva::host::SettingsEntry;

SettingsEntry text(ssParamRecKind kind, std::string name, std::string value) {
    SettingsEntry e;
    e.kind = kind;
    e.name = std::move(name);
    e.text = std::move(value);
    return e;
}

SettingsEntry numbers(std::string name, int rows, int cols, std::vector<double> re, std::vector<double> im = {}) {
    SettingsEntry e;
    e.kind = im.empty() ? (rows > 1           ? SSWRITE_VALUE_2DMAT
                           : rows * cols == 1 ? SSWRITE_VALUE_NUM
                                              : SSWRITE_VALUE_VECT)
                        : (rows > 1 ? SSWRITE_VALUE_DTYPE_ML_2DMAT : SSWRITE_VALUE_DTYPE_ML_VECT);
    e.name = std::move(name);
    e.rows = rows;
    e.cols = cols;
    e.matrix = rows > 1;
    e.scalar = rows * cols == 1;
    e.complex = !im.empty();
    e.re = std::move(re);
    e.im = std::move(im);
    return e;
}

// The entries as a SimStruct holds them after the writer took them: views of the plain ones.
struct Live {
    explicit Live(const std::vector<SettingsEntry>& plain) {
        values.reserve(plain.size());
        items.reserve(plain.size());
        for (const auto& p : plain) {
            auto& e = entries.emplace_back();
            e.kind = p.kind;
            e.name = p.name;
            e.text = p.text;
            e.bare = p.kind == SSWRITE_VALUE_STR && zorva::host::isBareToken(p.text);
            if (p.kind == SSWRITE_VALUE_STR || p.kind == SSWRITE_VALUE_QSTR) continue;
            auto& v = values.emplace_back();
            static_cast<zorva::host::ValueShape&>(v) = p;
            auto& its = items.emplace_back(p.items.begin(), p.items.end());
            v.items = its;
            v.re = p.re;
            v.im = p.im;
            e.values = &v;
        }
    }
    std::vector<zorva::host::LiveSettingsEntry> entries;
    std::vector<zorva::host::LiveValues> values;
    std::vector<std::vector<std::string_view>> items;
};

void expectSame(const SettingsEntry& got, const SettingsEntry& want, const std::string& at) {
    EXPECT_EQ(got.kind, want.kind) << at;
    EXPECT_EQ(got.name, want.name) << at;
    EXPECT_EQ(got.text, want.text) << at;
    EXPECT_EQ(got.items, want.items) << at;
    EXPECT_EQ(got.re, want.re) << at;
    EXPECT_EQ(got.im, want.im) << at;
    EXPECT_EQ(got.rows, want.rows) << at;
    EXPECT_EQ(got.cols, want.cols) << at;
    EXPECT_EQ(got.matrix, want.matrix) << at;
    EXPECT_EQ(got.scalar, want.scalar) << at;
    EXPECT_EQ(got.complex, want.complex) << at;
}

TEST(SettingsRecord, KeepsEveryEntryAndLaysItOutAsTheRuntimeDoes) {
    SettingsEntry list;
    list.kind = SSWRITE_VALUE_VECT_STR;
    list.name = "Modes";
    list.items = {"a", "two words", "", "q\"uote"};
    const std::string longText(20000, 'x');  // lengths above one and two bytes of framing
    struct Row {
        const char* what;
        std::vector<SettingsEntry> entries;
    };
    const std::vector<Row> rows = {
        {"no entry", {}},
        {"bare texts", {text(SSWRITE_VALUE_STR, "TIM_Name", "TIM1"), text(SSWRITE_VALUE_STR, "N", "-1.5e+3")}},
        {"texts that need quotes",
         {text(SSWRITE_VALUE_STR, "Empty", ""), text(SSWRITE_VALUE_STR, "Blank", "10 kHz"),
          text(SSWRITE_VALUE_STR, "Hostile", "} }\nBlock {\t\"\\\x01\x7f"),
          text(SSWRITE_VALUE_STR, "Utf8", "\xc3\xa9t\xc3\xa9 \xff")}},
        {"quoted texts, bare or not", {text(SSWRITE_VALUE_QSTR, "Q", "TIM1"), text(SSWRITE_VALUE_QSTR, "Q2", "")}},
        {"names a layout does not check",
         {text(SSWRITE_VALUE_STR, "two words", "v"), text(SSWRITE_VALUE_STR, "line\nbreak", "w x")}},
        {"long texts", {text(SSWRITE_VALUE_STR, longText, longText), text(SSWRITE_VALUE_STR, "after", "1")}},
        {"every other kind between texts",
         {text(SSWRITE_VALUE_STR, "A", "1"), numbers("Num", 1, 1, {0.1}), list, text(SSWRITE_VALUE_QSTR, "B", "b"),
          numbers("Vect", 1, 3, {1, -2.5, 1e300}), numbers("Mat", 2, 2, {1, 2, 3, 4}),
          numbers("Complex", 1, 2, {1, 2}, {-0.5, 3}), numbers("CMat", 2, 1, {1, 2}, {3, -4}),
          text(SSWRITE_VALUE_STR, "C", "last one")}},
    };
    // Names shared by the records of every row (a name of one row numbered again in another), and
    // names with room for three only: the rest are kept in place, mixed with numbered ones.
    auto shared = std::make_shared<zorva::runner::RecordNames>();
    auto small = std::make_shared<zorva::runner::RecordNames>(3);
    for (const auto& r : rows) {
        Live live(r.entries);
        const std::span<const zorva::host::LiveSettingsEntry> entries(live.entries);
        const zorva::runner::SettingsRecord fromLive(entries);
        const zorva::runner::SettingsRecord fromPlain(std::span<const SettingsEntry>(r.entries));
        const zorva::runner::SettingsRecord numbered(entries, shared);
        const zorva::runner::SettingsRecord numberedAgain(entries, shared);  // every name found
        const zorva::runner::SettingsRecord fewNumbered(entries, small);
        const std::vector<std::pair<const zorva::runner::SettingsRecord*, const char*>> records = {
            {&fromLive, " (from the writer's entries)"},
            {&fromPlain, ""},
            {&numbered, " (names numbered)"},
            {&numberedAgain, " (names numbered again)"},
            {&fewNumbered, " (room for three names)"}};
        for (const auto& [rec, form] : records) {
            const std::string what = std::string(r.what) + form;
            ASSERT_EQ(rec->size(), r.entries.size()) << what;
            EXPECT_EQ(rec->empty(), r.entries.empty()) << what;
            for (const char* indent : {"", "  ", "    "})
                EXPECT_EQ(rec->layout(indent), zorva::host::layoutRecord(r.entries, indent))
                    << what << ", indent of " << std::string(indent).size();
            std::size_t i = 0;
            for (const auto& e : *rec) {
                ASSERT_LT(i, r.entries.size()) << what;
                expectSame(e, r.entries[i], what + ", entry " + std::to_string(i));
                expectSame((*rec)[i], r.entries[i], what + ", entry " + std::to_string(i) + " by index");
                ++i;
            }
            EXPECT_EQ(i, r.entries.size()) << what;
            i = 0;
            for (auto c = rec->cursor(); !c.done(); c.advance(), ++i) {
                const auto v = c.view();
                EXPECT_EQ(v.name, r.entries[i].name) << what;
                EXPECT_EQ(v.bare, live.entries[i].bare) << what;
                EXPECT_EQ(v.values != nullptr, live.entries[i].values != nullptr) << what;
            }
            EXPECT_THROW((*rec)[r.entries.size()], std::out_of_range) << what;
        }
    }
    EXPECT_EQ(small->size(), 3u);
}

// A record shares the names it numbered: it reads them after the run's own handle and the record
// it was copied from are gone, and records whose entries come in another order, or with names
// left out or added, read their own names.
TEST(SettingsRecord, NumberedNamesLiveAsLongAsTheRecords) {
    const std::vector<SettingsEntry> first = {text(SSWRITE_VALUE_STR, "A_name_longer_than_short", "1"),
                                              numbers("Num", 1, 1, {2.5}), text(SSWRITE_VALUE_QSTR, "C", "c")};
    const std::vector<SettingsEntry> other = {text(SSWRITE_VALUE_QSTR, "C", "c2"), text(SSWRITE_VALUE_STR, "New", "n"),
                                              text(SSWRITE_VALUE_STR, "A_name_longer_than_short", "3")};
    auto names = std::make_shared<zorva::runner::RecordNames>();
    Live liveFirst(first), liveOther(other);
    std::optional<zorva::runner::SettingsRecord> original(
        std::in_place, std::span<const zorva::host::LiveSettingsEntry>(liveFirst.entries), names);
    const zorva::runner::SettingsRecord reordered(std::span<const zorva::host::LiveSettingsEntry>(liveOther.entries),
                                                  names);
    EXPECT_EQ(names->size(), 4u) << "each name once";
    const zorva::runner::SettingsRecord copy = *original;
    original.reset();
    names.reset();
    for (const auto& [rec, entries] : {std::pair{&copy, &first}, std::pair{&reordered, &other}}) {
        ASSERT_EQ(rec->size(), entries->size());
        for (std::size_t i = 0; i < entries->size(); ++i) expectSame((*rec)[i], (*entries)[i], std::to_string(i));
        EXPECT_EQ(rec->layout("  "), zorva::host::layoutRecord(*entries, "  "));
    }
}

TEST(SettingsRecord, ACopyStandsOnItsOwn) {
    std::vector<SettingsEntry> entries = {text(SSWRITE_VALUE_STR, "Name", "a text longer than the short-string room"),
                                          numbers("Num", 1, 1, {2.5})};
    std::optional<zorva::runner::SettingsRecord> original(std::in_place, std::span<const SettingsEntry>(entries));
    const zorva::runner::SettingsRecord copy = *original;
    original.reset();
    ASSERT_EQ(copy.size(), 2u);
    expectSame(copy[0], entries[0], "text");
    expectSame(copy[1], entries[1], "number");
    EXPECT_EQ(copy.layout("  "), zorva::host::layoutRecord(entries, "  "));

    // A record moved away leaves an empty one behind, read and laid out as one.
    zorva::runner::SettingsRecord from = copy;
    zorva::runner::SettingsRecord to = std::move(from);
    EXPECT_TRUE(from.empty());  // NOLINT(bugprone-use-after-move): what a move leaves is defined here
    EXPECT_EQ(from.begin(), from.end());
    EXPECT_EQ(from.layout("  "), zorva::host::layoutRecord(std::vector<SettingsEntry>{}, "  "));
    ASSERT_EQ(to.size(), 2u);
    expectSame(to[1], entries[1], "number after the move");
}

// Code generation binds and sizes every block, then propagates every block, then runs every
// block's mdlRTW, then every block's mdlTerminate: a module's mdlTerminate may change what it keeps
// for all its instances, so no instance ends before the last record is written.
TEST(RunModelCodegen, EndsTheInstancesOnlyAfterEveryRecordIsWritten) {
    auto model = zorva::test::oneBlock("Watchdog_Indep", {"4095", "Reload every 500 ms"});
    model.blocks.push_back(model.blocks[0]);
    model.blocks.push_back(model.blocks[0]);
    for (std::size_t i = 0; i < model.blocks.size(); ++i) model.blocks[i].name = "W" + std::to_string(i);
    model.runUpdate = model.runSimulation = false;
    std::vector<std::string> seen;
    auto report = zorva::runner::runModel(model, zorva::test::modules(), [&](const char* phase, int, std::size_t b) {
        seen.push_back(std::string(phase) + " " + std::to_string(b));
    });
    const std::vector<std::string> expected = {"codegen 0",   "codegen 1",   "codegen 2",   "codegen 0",
                                               "codegen 1",   "codegen 2",   "codegen 0",   "codegen 1",
                                               "codegen 2",   "terminate 0", "terminate 1", "terminate 2"};
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(report.blocks.size(), 3u);
    for (const auto& b : report.blocks) {
        zorva::test::expectClean(b);
        ASSERT_TRUE(b.codegen.record) << b.name;
        EXPECT_EQ(zorva::test::record(b), zorva::test::record(report.blocks[0])) << b.name;
    }
}

}  // namespace

namespace {

// A model longer than one slab of instances (and not a whole number of them), through every
// phase: each block's report is the one it gets alone, whichever slab held its instances.
TEST(RunModelCodegen, ManyBlocksAcrossSlabsReportAsOneBlockAlone) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> kinds = {
        {"Watchdog_Indep", {"4095", "Reload every 500 ms"}},
        {"Can_Restart", {"CAN1"}},
        {"Watchdog_Indep", {"7", "seven"}},
    };
    std::vector<zorva::runner::RunReport> alone;
    for (const auto& [sfunction, params] : kinds)
        alone.push_back(zorva::test::run(zorva::test::oneBlock(sfunction, params)));
    zorva::runner::Model model = zorva::test::oneBlock(kinds[0].first, kinds[0].second);
    model.blocks.clear();
    const std::size_t n = 601;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& k = kinds[i % kinds.size()];
        auto b = zorva::test::oneBlock(k.first, k.second).blocks[0];
        b.name = "B" + std::to_string(i);
        model.blocks.push_back(b);
    }
    auto report = zorva::test::run(model);
    ASSERT_EQ(report.blocks.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = report.blocks[i];
        const auto& a = alone[i % kinds.size()].blocks[0];
        zorva::test::expectClean(b);
        EXPECT_EQ(b.ok(), a.ok()) << b.name;
        EXPECT_EQ(b.simulation.steps, a.simulation.steps) << b.name;
        EXPECT_EQ(b.codegen.error, a.codegen.error) << b.name;
        ASSERT_EQ(b.codegen.record.has_value(), a.codegen.record.has_value()) << b.name;
        if (b.codegen.record) EXPECT_EQ(b.codegen.record->layout("  "), a.codegen.record->layout("  ")) << b.name;
    }
}

}  // namespace
