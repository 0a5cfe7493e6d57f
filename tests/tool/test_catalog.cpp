// The block catalogue is the blocks' own tables: what describe and named parameters say of a block
// is what its module declares and writes.
#include "harness.hpp"

#include "catalog/catalog.hpp"

#include <fstream>
#include <set>
#include <sstream>

namespace {

TEST(Catalog, ListsExactlyTheBuiltModules) {
    std::set<std::string> built, listed;
    for (const auto& n : ztest::modules().available()) built.insert(n);
    for (const auto& b : zcat::blocks()) listed.insert(std::string(b.sfunction));
    EXPECT_EQ(built, listed);
}

// Every block, with parameter k set to a text of its own: the module expects the table's count and
// writes the table's entries in order, each non-derived entry carrying its parameter's text.
TEST(Catalog, EveryTableAgreesWithWhatItsModuleWrites) {
    for (const auto& info : zcat::blocks()) {
        std::vector<std::string> params;
        for (std::size_t k = 0; k < info.table.params.size(); ++k)
            params.push_back(info.table.params[k].decoding == zorva::Decoding::Number ? std::to_string(k)
                                                                                     : "t" + std::to_string(k));
        auto model = ztest::oneBlock(std::string(info.sfunction), params);
        auto report = ztest::run(model);
        const auto& b = report.blocks[0];
        ztest::expectClean(b);
        EXPECT_EQ(b.update.decl.paramsExpected, static_cast<int>(info.table.params.size())) << info.sfunction;
        ASSERT_TRUE(b.codegen.record) << info.sfunction << ": " << b.codegen.error.value_or("");
        const auto& rec = *b.codegen.record;
        ASSERT_EQ(rec.size(), info.table.entries.size()) << info.sfunction;
        for (std::size_t i = 0; i < rec.size(); ++i) {
            const auto& e = info.table.entries[i];
            EXPECT_EQ(rec[i].name, e.name.view()) << info.sfunction << " entry " << i + 1;
            if (!e.derived()) {
                EXPECT_EQ(rec[i].text, params[static_cast<std::size_t>(e.param)]) << info.sfunction;
            }
        }
    }
}

TEST(Catalog, NamedParametersTakeTheirPlaceAndUnnamedOnesAreEmpty) {
    auto lookup = [](const std::string& sf) { return zcat::paramNames(sf); };
    auto model = zrun::parseModel(
        R"({"blocks": [{"sfunction": "Watchdog_Window", "params": {"Custom_Counter": "c", "Window": "w"}}]})",
        lookup);
    ASSERT_EQ(model.blocks[0].params.size(), 4u);
    EXPECT_EQ(model.blocks[0].params[0].text, "w");
    EXPECT_EQ(model.blocks[0].params[1].text, "");
    EXPECT_EQ(model.blocks[0].params[2].text, "");
    EXPECT_EQ(model.blocks[0].params[3].text, "c");
    auto report = ztest::run(model);
    EXPECT_EQ(ztest::record(report.blocks[0]),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Window", "w"}, {"Counter", ""}, {"Custom_Window", ""}, {"Custom_Counter", "c"}}));
}

TEST(Catalog, AnUnknownNameIsRefusedWithTheClosestKnownNames) {
    auto lookup = [](const std::string& sf) { return zcat::paramNames(sf); };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"blocks": [{"name": "WWDG", "sfunction": "Watchdog_Window", "params": {"Custom_Countr": "1"}}]})",
         "blocks[0].params: block \"WWDG\" (Watchdog_Window) has no parameter \"Custom_Countr\"; closest: "
         "Custom_Counter, Custom_Window, Counter"},
        {R"({"blocks": [{"sfunction": "Not_A_Block", "params": {"A": "1"}}]})",
         "blocks[0].params: named parameters need a block kind whose parameters are known"},
    };
    for (const auto& [text, says] : cases) {
        try {
            zrun::parseModel(text, lookup);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const zrun::ModelError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(says, 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(zrun::parseModel(R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": {"Reload": "1"}}]})"),
                 zrun::ModelError)
        << "without a catalogue, names cannot be resolved";
}

TEST(Catalog, TheBlockReferenceIsCurrent) {
    std::string out = ztest::tempPath("blocks.md");
    ASSERT_EQ(std::system((std::string(ZORVA_HOST_EXE) + " describe --markdown > " + out).c_str()), 0);
    EXPECT_EQ(ztest::slurp(out), ztest::slurp(std::string(ZORVA_SOURCE_DIR) + "/docs/blocks.md"))
        << "docs/blocks.md is out of date: regenerate it with zorva-host describe --markdown";
    std::remove(out.c_str());
}

}  // namespace
