// The block catalogue is the blocks' own tables: what describe and named parameters say of a block
// is what its module declares and writes.
#include "harness.hpp"

#include <zcatalog/catalog.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace {

TEST(Catalog, ListsExactlyTheBuiltModules) {
    std::set<std::string> built, listed;
    for (const auto& n : zorva::test::modules().available()) built.insert(n);
    for (const auto& b : zorva::catalog::blocks()) listed.insert(std::string(b.sfunction));
    EXPECT_EQ(built, listed);
}

// Every block, with parameter k set to a text of its own: the module expects the table's count and
// writes the table's entries in order, each non-derived entry carrying its parameter's text.
TEST(Catalog, EveryTableAgreesWithWhatItsModuleWrites) {
    for (const auto& info : zorva::catalog::blocks()) {
        std::vector<std::string> params;
        for (std::size_t k = 0; k < info.table.params.size(); ++k)
            params.push_back(info.table.params[k].decoding == zorva::Decoding::Number ? std::to_string(k)
                                                                                      : "t" + std::to_string(k));
        auto model = zorva::test::oneBlock(std::string(info.sfunction), params);
        auto report = zorva::test::run(model);
        const auto& b = report.blocks[0];
        zorva::test::expectClean(b);
        EXPECT_EQ(b.update.decl.unpack().paramsExpected, static_cast<int>(info.table.params.size())) << info.sfunction;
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

// The configurations a block's port facts are held against: the example model's, that one with
// each check box flipped, with each choice set to each of its literals and to texts that are none
// (one sorting below and one above any literal), and every check box on with each of those choices.
std::vector<std::vector<std::string>> mainConfigurations(const zorva::catalog::BlockInfo& info,
                                                         const std::vector<std::string>& demo) {
    const auto& params = info.table.params;
    std::vector<std::vector<std::string>> out{demo};
    std::vector<std::string> allOn = demo;
    for (std::size_t k = 0; k < params.size(); ++k) {
        if (params[k].decoding != zorva::Decoding::CheckBox) continue;
        auto flipped = demo;
        flipped[k] = demo[k] == "on" ? "off" : "on";
        out.push_back(flipped);
        allOn[k] = "on";
    }
    out.push_back(allOn);
    for (std::size_t k = 0; k < params.size(); ++k) {
        if (params[k].decoding != zorva::Decoding::Choice) continue;
        std::vector<std::string> choices{"Aardvark", "Zebra"};
        for (auto l : params[k].literals) choices.emplace_back(l);
        for (const auto& base : {demo, allOn})
            for (const auto& c : choices) {
                auto v = base;
                v[k] = c;
                out.push_back(v);
            }
    }
    return out;
}

// What the facts say of a block's ports is what its module declares: a block described as having
// no ports declares none, and each labelled group has exactly as many ports as labels that apply,
// in every main configuration.
TEST(Catalog, PortFactsAgreeWithWhatTheModulesDeclare) {
    std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/examples/demo.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto demo = zorva::runner::parseModel(text.str(),
                                                [](const std::string& sf) { return zorva::catalog::paramNames(sf); });
    int labelled = 0;
    for (const auto& info : zorva::catalog::blocks()) {
        std::vector<std::string> demoTexts;
        for (const auto& b : demo.blocks)
            if (b.sfunction == info.sfunction && demoTexts.empty())
                for (const auto& p : b.params) demoTexts.emplace_back(p.text);
        ASSERT_EQ(demoTexts.size(), info.table.params.size()) << info.sfunction << " in the example model";
        for (const auto& config : mainConfigurations(info, demoTexts)) {
            auto report = zorva::test::run(zorva::test::oneBlock(std::string(info.sfunction), config));
            const auto& b = report.blocks[0];
            if (b.update.error) continue;  // a configuration the block refuses declares nothing to compare
            const auto& d = b.update.decl.unpack();
            std::string where = std::string(info.sfunction) + " with";
            for (std::size_t k = 0; k < config.size(); ++k) where += " " + std::to_string(k) + "=\"" + config[k] + "\"";
            if (info.facts.ports == zorva::kNoPorts) {
                EXPECT_TRUE(d.inputs.empty() && d.outputs.empty()) << where;
                continue;
            }
            const std::vector<std::string_view> views(config.begin(), config.end());
            const bool fcnOutput = !d.outputs.empty() && d.outputs[0].type == SS_FCN_CALL;
            const std::tuple<zorva::PortGroup, std::size_t, const char*> groups[] = {
                {zorva::PortGroup::Input, d.inputs.size(), "inputs"},
                {zorva::PortGroup::Output, d.outputs.size(), "outputs"},
                {zorva::PortGroup::Element, fcnOutput ? static_cast<std::size_t>(d.outputs[0].width) : 0u,
                 "function-call elements"},
            };
            for (const auto& [group, declared, what] : groups) {
                if (!zorva::catalog::labels(info, group)) continue;
                ++labelled;
                EXPECT_EQ(zorva::catalog::portLabels(info, group, views).size(), declared) << what << " of " << where;
            }
        }
    }
    EXPECT_GT(labelled, 0);
}

// A label names the setting its port stands for; the first elements of the timer are its events.
TEST(Catalog, PortLabelsNameTheSettingsThatMakeThePorts) {
    const zorva::catalog::BlockInfo* timer = zorva::catalog::find("Tim_Setup");
    ASSERT_TRUE(timer);
    std::vector<std::string_view> texts(64, "off");
    texts[16] = "on";  // TIM_TRG
    texts[20] = "on";  // CH1_enable
    texts[22] = "Output_PWM";
    texts[24] = "on";  // CH1_int
    EXPECT_EQ(zorva::catalog::portLabels(*timer, zorva::PortGroup::Element, texts),
              (std::vector<std::string_view>{"TIM_TRG", "CH1_int"}));
    texts[22] = "Input";  // sorts below the "Input_" prefix: the interrupt adds no element
    EXPECT_EQ(zorva::catalog::portLabels(*timer, zorva::PortGroup::Element, texts),
              (std::vector<std::string_view>{"TIM_TRG"}));
    EXPECT_FALSE(zorva::catalog::labels(*timer, zorva::PortGroup::Input))
        << "the encoder input has no setting of its own";

    const zorva::catalog::BlockInfo* pins = zorva::catalog::find("Pin_Output");
    ASSERT_TRUE(pins);
    std::vector<std::string_view> pinTexts(33, "off");
    pinTexts[1 + 2 * 3] = "on";  // Pin3, written
    pinTexts[1 + 2 * 5] = "on";  // Pin5, toggled
    pinTexts[2 + 2 * 5] = "on";
    EXPECT_EQ(zorva::catalog::portLabels(*pins, zorva::PortGroup::Input, pinTexts),
              (std::vector<std::string_view>{"Pin3"}));
}

TEST(Catalog, NamedParametersTakeTheirPlaceAndUnnamedOnesAreEmpty) {
    auto lookup = [](const std::string& sf) { return zorva::catalog::paramNames(sf); };
    auto model = zorva::runner::parseModel(
        R"({"blocks": [{"sfunction": "Watchdog_Window", "params": {"Custom_Counter": "c", "Window": "w"}}]})", lookup);
    ASSERT_EQ(model.blocks[0].params.size(), 4u);
    EXPECT_EQ(model.blocks[0].params[0].text, "w");
    EXPECT_EQ(model.blocks[0].params[1].text, "");
    EXPECT_EQ(model.blocks[0].params[2].text, "");
    EXPECT_EQ(model.blocks[0].params[3].text, "c");
    auto report = zorva::test::run(model);
    EXPECT_EQ(zorva::test::record(report.blocks[0]),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Window", "w"}, {"Counter", ""}, {"Custom_Window", ""}, {"Custom_Counter", "c"}}));
}

TEST(Catalog, AnUnknownNameIsRefusedWithTheClosestKnownNames) {
    auto lookup = [](const std::string& sf) { return zorva::catalog::paramNames(sf); };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"blocks": [{"name": "WWDG", "sfunction": "Watchdog_Window", "params": {"Custom_Countr": "1"}}]})",
         "blocks[0].params.Custom_Countr (block \"WWDG\"): Watchdog_Window has no parameter \"Custom_Countr\"; "
         "closest: Custom_Counter, Custom_Window, Counter"},
        {R"({"blocks": [{"sfunction": "Not_A_Block", "params": {"A": "1"}}]})",
         "blocks[0].params (block \"Not_A_Block_1\"): named parameters need a block kind whose parameters are known"},
    };
    for (const auto& [text, says] : cases) {
        try {
            zorva::runner::parseModel(text, lookup);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const zorva::runner::ModelError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(says, 0), 0u) << e.what();
        }
    }
    EXPECT_THROW(
        zorva::runner::parseModel(R"({"blocks": [{"sfunction": "Watchdog_Indep", "params": {"Reload": "1"}}]})"),
        zorva::runner::ModelError)
        << "without a catalogue, names cannot be resolved";
}

TEST(Catalog, TheBlockReferenceIsCurrent) {
    std::string out = zorva::test::tempPath("blocks.md");
    ASSERT_EQ(std::system((std::string(ZORVA_HOST_EXE) + " describe --markdown > " + out).c_str()), 0);
    EXPECT_EQ(zorva::test::slurp(out), zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/docs/blocks.md"))
        << "docs/blocks.md is out of date: regenerate it with zorva-host describe --markdown";
    std::remove(out.c_str());

    // Its drawings, one SVG file each in docs/blocks/: the same files, byte for byte, and no other.
    namespace fs = std::filesystem;
    const fs::path made = zorva::test::tempPath("drawings");
    fs::remove_all(made);
    fs::create_directories(made);
    ASSERT_EQ(std::system((std::string(ZORVA_HOST_EXE) + " describe --drawings " + made.string()).c_str()), 0);
    const fs::path kept = fs::path(ZORVA_SOURCE_DIR) / "docs" / "blocks";
    auto names = [](const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    };
    const auto drawn = names(made);
    EXPECT_GE(drawn.size(), zorva::catalog::blocks().size()) << "a drawing of each block at least";
    EXPECT_EQ(drawn, names(kept)) << "docs/blocks/ is out of date: regenerate it with zorva-host describe --drawings "
                                     "docs/blocks (after removing the old files)";
    const std::string page = zorva::test::slurp((kept.parent_path() / "blocks.md").string());
    for (const auto& name : drawn) {
        EXPECT_EQ(zorva::test::slurp((made / name).string()), zorva::test::slurp((kept / name).string())) << name;
        EXPECT_NE(page.find("](blocks/" + name + ")"), std::string::npos) << name << " is not on the page";
        EXPECT_EQ(zorva::test::slurp((made / name).string()).rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u)
            << name;
    }
    EXPECT_EQ(page.find("<svg"), std::string::npos) << "the page names its drawings, it does not hold them";
    fs::remove_all(made);
}

}  // namespace
