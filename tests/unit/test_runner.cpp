// The runner's Instance: sizing a bound instance a second time, as a host does when it sizes a
// block again.
#include "harness.hpp"

#include <zrun/facts_json.hpp>

namespace {

nlohmann::json declared(zorva::test::BlockUnderTest& b) {
    zorva::runner::BlockReport r;
    r.update.ran = true;
    r.update.decl = b.decl();
    r.account = std::make_unique<zorva::host::BlockAccount>();
    return zorva::runner::toJson(r, b.host.types)["update"];
}

TEST(InstanceSizeAgain, DeclaresAfreshAndTheBlockMarksItsElementsAgain) {
    zorva::test::BlockUnderTest b(zorva::test::testModules(), "Fixture_Calls", {"Main", "3"});
    ASSERT_TRUE(b.inst->bind()) << b.inst->error().value_or("");
    auto afterBind = declared(b);
    ASSERT_TRUE(b.inst->propagate(b.block));
    ASSERT_EQ(b.decl().callSystemOutputs, (std::vector<int>{0, 1, 2}));

    ASSERT_TRUE(b.inst->sizeAgain()) << b.inst->error().value_or("");
    EXPECT_EQ(declared(b), afterBind) << "what the first sizes and the propagation declared is gone";
    ASSERT_TRUE(b.inst->propagate(b.block));
    EXPECT_EQ(b.decl().callSystemOutputs, (std::vector<int>{0, 1, 2})) << "elements are marked anew";
    ASSERT_TRUE(b.inst->outputs(0.0));
    b.inst->terminate();
    EXPECT_TRUE(b.account.faults.empty()) << b.account.faults.front();
    EXPECT_EQ(b.account.leaks(), 0u);
}

TEST(InstanceSizeAgain, ReportsWhatTheSecondCallRefusesAndNeedsABoundInstance) {
    struct Row {
        const char* what;
        const char* second;  // the text of parameter 1 at the second call
        const char* says;
    };
    const std::vector<Row> rows = {
        {"a text edited to one the block refuses", "65",
         "Fixture_Calls: parameter 1 (Elements): more than 64 elements"},
        {"a text that is no number", "many",
         "Fixture_Calls: parameter 1 (Elements): \"many\" does not begin with a whole number"},
    };
    for (const auto& r : rows) {
        zorva::test::BlockUnderTest b(zorva::test::testModules(), "Fixture_Calls", {"Main", "3"});
        ASSERT_TRUE(b.inst->bind());
        zorva::host::setParamText(b.inst->S(), 1, r.second);
        EXPECT_FALSE(b.inst->sizeAgain()) << r.what;
        EXPECT_EQ(b.inst->error().value_or(""), r.says) << r.what;
        EXPECT_FALSE(b.inst->outputs(0.0)) << r.what << ": a failed instance runs no further method";
    }

    zorva::host::Host host;
    zorva::host::BlockAccount account;
    zorva::runner::ModelBlock block;
    block.name = block.sfunction = block.simstructName = "Fixture_Calls";
    block.params = zorva::test::texts({"Main", "3"});
    zorva::runner::Instance unbound(host, account, zorva::test::testModules().load("Fixture_Calls"), block,
                                    SS_SIMMODE_NORMAL, false);
    EXPECT_FALSE(unbound.sizeAgain()) << "an instance never bound has no method to call";
    EXPECT_EQ(account.faults.size(), 0u);
}

}  // namespace
