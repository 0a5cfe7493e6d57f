// The runner's Instance: sizing a bound instance a second time, as a host does when it sizes a
// block again. The update phase alone, as lint runs it for the wiring warnings. A whole run whose
// instances take more room than the earlier ones of their kind.
#include "harness.hpp"

#include <zplat/platform.hpp>
#include <zrun/facts_json.hpp>
#include <zrun/wiring.hpp>

#include <bit>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>

namespace {

// Exercises the runner with small fixture modules, comparing two independent answers to one
// question: an instance before and after a second sizing, the update phase alone against the full
// runner, blocks in a big run against the same blocks run alone, and holders against what was put
// into them. One helper turns a block's current declarations into report JSON, so that two moments
// can be compared as values. Others build model blocks and bring both kinds of wiring warnings
// into one shape, a list per block index. Fixture_CountsLive declares inputs by how many instances
// of its module are alive, so an instance left unterminated shows up as a wrong count in a later
// phase. The holder tests at the end need no module and stand alone.
nlohmann::json declared(zorva::test::BlockUnderTest& b) {
    zorva::runner::BlockReport r;
    r.update.ran = true;
    r.update.decl = b.decl();
    // The report gets a fresh account instead of the block's own, so faults or buffers recorded
    // for the block cannot reach the compared JSON.
    r.account = std::make_unique<zorva::host::BlockAccount>();
    return zorva::runner::toJson(r, b.host.types)["update"];
}

TEST(InstanceSizeAgain, DeclaresAfreshAndTheBlockMarksItsElementsAgain) {
    zorva::test::BlockUnderTest b(zorva::test::testModules(), "Fixture_Calls", {"Main", "3"});
    ASSERT_TRUE(b.inst->bind()) << b.inst->error().value_or("");
    // The snapshot is taken before propagation, so it holds no marked elements. Its later match
    // with the declarations after sizeAgain() therefore also shows that the marks were dropped.
    auto afterBind = declared(b);
    ASSERT_TRUE(b.inst->propagate(b.block));
    // Parameter 1 is the element count: \"3\" makes propagation mark elements 0, 1 and 2.
    ASSERT_EQ(b.decl().callSystemOutputs, (std::vector<int>{0, 1, 2}));

    ASSERT_TRUE(b.inst->sizeAgain()) << b.inst->error().value_or("");
    EXPECT_EQ(declared(b), afterBind) << "what the first sizes and the propagation declared is gone";
    ASSERT_TRUE(b.inst->propagate(b.block));
    EXPECT_EQ(b.decl().callSystemOutputs, (std::vector<int>{0, 1, 2})) << "elements are marked anew";
    ASSERT_TRUE(b.inst->outputs(0.0));
    // terminate() comes before the leak count, so that buffers the block gives back at its end are
    // not counted as leaks.
    b.inst->terminate();
    // googletest evaluates the streamed message only when the check fails, so front() is called
    // only on a list that has an entry.
    EXPECT_TRUE(b.account.faults().empty()) << b.account.faults().front();
    EXPECT_EQ(b.account.leaks(), 0u);
}

TEST(InstanceSizeAgain, ReportsWhatTheSecondCallRefusesAndNeedsABoundInstance) {
    struct Row {
        const char* what;
        const char* second;  // the text of parameter 1 at the second call
        const char* says;
    };
    // Both rows pass the first sizing with \"3\" and are refused at the second. The first is one
    // past the limit of 64; the second fails while the text is read as a number. The expected
    // texts include the block's name, so they must follow the fixture's wording exactly.
    const std::vector<Row> rows = {
        {"a text edited to one the block refuses", "65",
         "Fixture_Calls: parameter 1 (Elements): more than 64 elements"},
        {"a text that is no number", "many",
         "Fixture_Calls: parameter 1 (Elements): \"many\" does not begin with a whole number"},
    };
    for (const auto& r : rows) {
        zorva::test::BlockUnderTest b(zorva::test::testModules(), "Fixture_Calls", {"Main", "3"});
        ASSERT_TRUE(b.inst->bind());
        // The text is changed through the SimStruct after binding, as an edit on a living instance
        // would be. Index 1 counts from zero: 0 is \"Main\", 1 is the element count.
        zorva::host::setParamText(b.inst->S(), 1, r.second);
        EXPECT_FALSE(b.inst->sizeAgain()) << r.what;
        EXPECT_EQ(b.inst->error().value_or(""), r.says) << r.what;
        // The failure sticks: outputs() must refuse as well, not run on half-made declarations.
        EXPECT_FALSE(b.inst->outputs(0.0)) << r.what << ": a failed instance runs no further method";
    }

    zorva::host::Host host;
    zorva::host::BlockAccount account;
    zorva::runner::ModelBlock block;
    block.name = block.sfunction = block.simstructName = "Fixture_Calls";
    block.params = zorva::test::texts({"Main", "3"});
    zorva::runner::Instance unbound(host, account, zorva::test::testModules().load("Fixture_Calls"), block,
                                    SS_SIMMODE_NORMAL, false);
    // The refusal comes back as the return value alone. The account is checked next because
    // calling too early must not be recorded as a fault of the block.
    EXPECT_FALSE(unbound.sizeAgain()) << "an instance never bound has no method to call";
    EXPECT_EQ(account.faults().size(), 0u);
}

// ---- The update phase alone ---------------------------------------------------------------------

// A block of kind with the given texts, named after its place.
zorva::runner::ModelBlock blockOf(std::size_t i, const std::string& kind, const std::vector<std::string>& params) {
    zorva::runner::ModelBlock b;
    b.name = "B" + std::to_string(i);
    b.sfunction = b.simstructName = kind;
    b.params = zorva::test::texts(params);
    return b;
}

// Each block's warnings, by block index, as the full runner's update phase (alone) gives them.
std::vector<std::vector<std::string>> runnerWarnings(zorva::runner::Model model) {
    // The model is taken by value, so switching off the two later phases does not touch the
    // caller's model, which the tests go on to use or have already given to updateWiring.
    model.runSimulation = model.runCodegen = false;
    std::vector<std::vector<std::string>> out;
    // A block without warnings still adds an empty list, which keeps the position in the result
    // equal to the block index.
    for (const auto& b : zorva::test::runTest(model).blocks) out.push_back(b.warnings);
    return out;
}

// updateWiring's answer laid out as runnerWarnings lays out the runner's.
std::vector<std::vector<std::string>> byBlock(const zorva::runner::Model& model,
                                              const std::vector<zorva::runner::BlockWiring>& wiring) {
    // updateWiring lists only blocks that have warnings. Sizing by the model leaves an empty list
    // for the others, as runnerWarnings does, so the two results can be compared with ==.
    std::vector<std::vector<std::string>> out(model.blocks.size());
    std::size_t last = 0;
    for (const auto& w : wiring) {
        EXPECT_FALSE(w.warnings.empty()) << "block " << w.block << " is listed without a warning";
        // The first entry is recognised by its address, since last starts at 0 and block 0 would
        // otherwise fail the test for being greater. Later entries must strictly increase, so a
        // block listed twice fails too: for 0, 2, 2 the third compares 2 > 2.
        EXPECT_TRUE(w.block < out.size() && (&w == wiring.data() || w.block > last)) << "out of block order";
        // The bound is tested again because EXPECT_TRUE reports a failure and carries on; a bad
        // index would otherwise write outside the vector.
        if (w.block < out.size()) out[w.block] = w.warnings;
        last = w.block;
    }
    return out;
}

// Builds the warning for a width given to a missing input. noInput(3, 1) gives \"input_widths.3:
// the block has no input 3 (it declared 1 input); ignored\", and any other declared count takes
// the plural \"inputs\".
std::string noInput(int port, int declared) {
    return "input_widths." + std::to_string(port) + ": the block has no input " + std::to_string(port) +
           " (it declared " + std::to_string(declared) + (declared == 1 ? " input" : " inputs") + "); ignored";
}

// Fixture_CountsLive declares an input per instance of its module still alive: block i of a phase
// that binds every block before ending any declares i + 1 inputs, so input i + 1 is missing. More
// blocks than one slab of lives holds (256), so that slabs are made and given back in turn.
TEST(UpdateWiring, EndsEveryInstanceOnlyAfterEveryBlockIsBoundAndPropagated) {
    const std::size_t n = 300;
    zorva::runner::Model model;
    for (std::size_t i = 0; i < n; ++i) {
        model.blocks.push_back(blockOf(i, "Fixture_CountsLive", {"L"}));
        // Ports count from 0, so block i with its i + 1 inputs has ports 0 to i, and port i + 1 is
        // the first one missing. Block 0 is given a width for input 1, block 299 one for input
        // 300.
        model.blocks.back().inputWidths[static_cast<int>(i) + 1] = 1;
    }
    for (int round = 0; round < 2; ++round) {  // the second: every instance of the first was terminated
        auto got = zorva::runner::updateWiring(model, zorva::test::testModules());
        ASSERT_EQ(got.size(), n) << "round " << round;
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].block, i);
            // The text carries the declared count, so it proves the number alive at that moment.
            // Were an earlier instance ended too soon, the count would fall below i + 1; were one
            // left over from the first round, it would rise and the port would exist, with no
            // warning.
            EXPECT_EQ(got[i].warnings,
                      std::vector<std::string>{noInput(static_cast<int>(i) + 1, static_cast<int>(i) + 1)})
                << "block " << i << ", round " << round;
        }
    }
    // The full runner must agree, which also needs the earlier rounds to have left no instance
    // alive, as the runner's first block has to count itself as number 1.
    EXPECT_EQ(byBlock(model, zorva::runner::updateWiring(model, zorva::test::testModules())), runnerWarnings(model));
}

TEST(UpdateWiring, GivesWhatTheRunnersUpdatePhaseWarnsOf) {
    struct Row {
        const char* what;
        // A function rather than a finished model, so that a row can build its blocks step by step
        // next to its expected warnings.
        std::function<zorva::runner::Model()> model;
        std::vector<std::vector<std::string>> warnings;  // by block, as the runner gives them too
    };
    // Declared before the rows because one of their functions captures it by reference and is
    // called later, in the loop; it has to outlive the table.
    const std::string longLabel(70000, 'x');
    const std::vector<Row> rows = {
        {"a block refused at its count check is neither propagated nor counted",
         [] {
             // Block 1 has one text too many and is refused, so its width for input 5 earns no
             // warning. Block 2 is then the second one alive and declares inputs 0 and 1, which
             // leaves input 2 missing. If block 1 were counted, block 2 would declare three inputs
             // and its warning would vanish.
             zorva::runner::Model m;
             m.blocks = {blockOf(0, "Fixture_CountsLive", {"L"}), blockOf(1, "Fixture_CountsLive", {"L", "extra"}),
                         blockOf(2, "Fixture_CountsLive", {"L"})};
             m.blocks[0].inputWidths[1] = 1;
             m.blocks[1].inputWidths[5] = 1;
             m.blocks[2].inputWidths[2] = 1;
             return m;
         },
         {{noInput(1, 1)}, {}, {noInput(2, 2)}}},
        {"a block that leaves a host buffer unreleased, then blocks with wiring",
         [&] {
             // Block 0 belongs to another module and does not add to the count of
             // Fixture_CountsLive. Block 1 therefore declares one input and lacks input 3, while
             // block 2 declares two. The leak itself must not appear among the warnings.
             zorva::runner::Model m;
             m.blocks = {blockOf(0, "Fixture_LongLeak", {longLabel}), blockOf(1, "Fixture_CountsLive", {"L"}),
                         blockOf(2, "Fixture_CountsLive", {"L"})};
             m.blocks[1].inputWidths[3] = 1;
             m.blocks[2].inputWidths[0] = 1;  // a port it has: no warning
             return m;
         },
         {{}, {noInput(3, 1)}, {}}},
        {"a type the block fixed and a subsystem on an element never marked",
         [] {
             // Block 0 declares only input 0, so the type for input 4 is the one warned of; a type
             // given for an input that exists passes silently. Block 1 marks elements 0 and 1, so
             // a subsystem on element 5 has nothing to attach to.
             zorva::runner::Model m;
             m.blocks = {blockOf(0, "Fixture_CountsLive", {"L"}), blockOf(1, "Fixture_Calls", {"Main", "2"})};
             m.blocks[0].inputTypes[0] = "double";
             m.blocks[0].inputTypes[4] = "double";
             m.blocks[1].subsystems[5] = zorva::host::SubsystemKind::Ok;
             return m;
         },
         {{"input_types.4: the block has no input 4 (it declared 1 input); ignored"},
          {"subsystems.5: the block marked no function-call element 5 (it marked 0, 1); ignored"}}},
        {"a model without wiring",
         [] {
             // With no widths, types or subsystems there is nothing to warn of. byBlock still
             // gives one empty list per block, hence two here.
             zorva::runner::Model m;
             m.blocks = {blockOf(0, "Fixture_CountsLive", {"L"}), blockOf(1, "Fixture_Calls", {"Main", "2"})};
             return m;
         },
         {{}, {}}},
    };
    for (const auto& r : rows) {
        const auto model = r.model();
        const auto got = byBlock(model, zorva::runner::updateWiring(model, zorva::test::testModules()));
        // Two checks, since agreement alone would pass if both paths were wrong in the same way,
        // and the literal texts alone would not tie updateWiring to the runner.
        EXPECT_EQ(got, runnerWarnings(model)) << r.what;
        EXPECT_EQ(got, r.warnings) << r.what;
    }
}

TEST(UpdateWiring, RefusesAModelNamingAMissingModuleBeforeAnythingRuns) {
    zorva::runner::Model model;
    // The missing module is named second, so a phase that loaded and bound block by block would
    // already have bound block 0 when the load failed.
    model.blocks = {blockOf(0, "Fixture_CountsLive", {"L"}), blockOf(1, "Fixture_NoSuchModule", {"L"})};
    model.blocks[0].inputWidths[1] = 1;
    EXPECT_THROW(zorva::runner::updateWiring(model, zorva::test::testModules()), zorva::runner::LoadError);
    // Nothing was bound: the next phase's first instance is still the only one alive.
    model.blocks.pop_back();
    // Block 0 warns of input 1 only if it is the sole instance alive. With one left over it would
    // declare two inputs, input 1 would exist, and the result would be empty.
    auto got = zorva::runner::updateWiring(model, zorva::test::testModules());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].warnings, std::vector<std::string>{noInput(1, 1)});
}

// An instance made on its own with room beside it runs as any other, its arena starting in that
// room: what it declares first lies inside the object.
TEST(InstanceWithRoom, RunsAsAnInstanceItsArenaInItsOwnRoom) {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    const auto block = blockOf(0, "Fixture_Calls", {"Main", "3"});
    zorva::runner::InstanceWithRoom<> inst(host, account, zorva::test::testModules().load("Fixture_Calls"), block,
                                           SS_SIMMODE_NORMAL, false);
    // The && keeps propagate() from running on an instance that failed to bind; the error text
    // then tells of the binding.
    ASSERT_TRUE(inst.bind() && inst.propagate(block)) << inst.error().value_or("");
    ASSERT_TRUE(inst.outputs(0.0));
    EXPECT_EQ(inst.decl().callSystemOutputs, (std::vector<int>{0, 1, 2}));
    // Parameter 0 stands for what is placed early in the arena. Its address is compared with the
    // byte range of the whole object, from its start to sizeof inst, to tell the built-in room
    // from memory obtained elsewhere.
    const auto* first = reinterpret_cast<const std::byte*>(ssGetSFcnParam(inst.S(), 0));
    const auto* begin = reinterpret_cast<const std::byte*>(&inst);
    EXPECT_TRUE(first >= begin && first < begin + sizeof inst) << "the parameters lie in the instance's room";
    EXPECT_GT(inst.arenaUsed(), 0u);
    EXPECT_LE(inst.arenaUsed(), SimStruct::defaultRoomBytes) << "this block's life fits the default room";
    inst.terminate();
    EXPECT_TRUE(account.faults().empty());
    EXPECT_EQ(account.leaks(), 0u);
}

// ---- A whole run's instances ----------------------------------------------------------------------

// A run carves each instance with the room its module's earlier instances took. Fixture_CountsLive's
// n-th instance of a phase declares n inputs, so each takes more than every one before it (the last
// ones more than any room a run gives); Fixture_Calls' take more or less by their element count.
// Every block still declares, marks and writes in both phases what it does alone, over more slabs
// than one.
TEST(RunModel, InstancesThatOutgrowTheRoomTheirKindTookRunAsTheyDoAlone) {
    // Every third block is a Fixture_CountsLive, so 900 blocks give 300 of them and 600 of
    // Fixture_Calls, mixed throughout the run.
    const std::size_t n = 900;
    zorva::runner::Model model;
    std::vector<int> counts(n, 0);  // a Fixture_Calls block's elements; 0 for Fixture_CountsLive
    for (std::size_t i = 0; i < n; ++i) {
        if (i % 3 == 0) {
            model.blocks.push_back(blockOf(i, "Fixture_CountsLive", {"L"}));
        } else {
            // Spreads the element counts over 1 to 64, the most the block accepts, without a
            // steady rise: block 1 gets 37 + 1 = 38, block 2 gets 74 % 64 + 1 = 11, block 4 gets
            // 148 % 64 + 1 = 21. The + 1 also keeps 0 free to mean the other kind.
            counts[i] = static_cast<int>(i * 37 % 64) + 1;
            model.blocks.push_back(blockOf(i, "Fixture_Calls", {"Main", std::to_string(counts[i])}));
        }
    }
    // The reference records are made once per element count, not per block, since Fixture_Calls
    // blocks with the same texts should give the same record wherever they stand.
    std::map<int, std::vector<std::pair<std::string, std::string>>> alone;  // by element count
    for (int c = 1; c <= 64; ++c) {
        auto report = zorva::test::runTest(zorva::test::oneBlock("Fixture_Calls", {"Main", std::to_string(c)}));
        ASSERT_EQ(report.blocks.size(), 1u);
        zorva::test::expectClean(report.blocks[0]);
        alone[c] = zorva::test::record(report.blocks[0]);
        // An empty record would match another empty one and make the later comparison pass without
        // proving anything.
        ASSERT_FALSE(alone[c].empty()) << c << " elements: a record to compare";
    }

    const auto report = zorva::test::runTest(model);
    ASSERT_EQ(report.blocks.size(), n);
    // Counts the Fixture_CountsLive blocks met so far, which is what each must have declared:
    // block 0 has 1 input, block 3 has 2, block 897 has 300. This holds only while the update
    // phase keeps earlier instances alive.
    std::size_t live = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = report.blocks[i];
        zorva::test::expectClean(b);
        ASSERT_TRUE(b.update.ran && b.simulation.ran && b.codegen.ran) << "block " << i;
        const auto decl = b.update.decl.unpack();
        if (counts[i] == 0) {
            EXPECT_EQ(decl.inputs.size(), ++live) << "block " << i;
            // These blocks have no entry in alone, whose keys start at 1, and their input count
            // depends on the company they run in, so only that count is checked.
            continue;
        }
        // The elements expected are 0 to counts[i] - 1 in rising order; a count of 3 expects 0, 1,
        // 2.
        std::vector<int> marked(static_cast<std::size_t>(counts[i]));
        for (int el = 0; el < counts[i]; ++el) marked[static_cast<std::size_t>(el)] = el;
        EXPECT_EQ(b.simulation.marked, marked) << "block " << i;
        EXPECT_EQ(zorva::test::record(b), alone[counts[i]]) << "block " << i;
    }
    // What the run learnt of each kind: a room aligned for any type, within what a run gives.
    for (const char* kind : {"Fixture_CountsLive", "Fixture_Calls"}) {
        const std::size_t room = zorva::test::testModules().load(kind).arenaRoom;
        EXPECT_GT(room, 0u) << kind;
        EXPECT_EQ(room % alignof(std::max_align_t), 0u) << kind;
        EXPECT_LE(room, 4096u) << kind;
    }
}

// The runner asks for a slab's pages before it carves the slab; memory in use keeps what it
// holds when asked for again, whatever the bounds (inside one page, across many, not aligned),
// and nothing, no memory or none at all, is harmless.
TEST(PopulateMemory, LeavesWhatTheMemoryHoldsAsItWas) {
    std::vector<unsigned char> bytes(3 << 20);
    // A pattern that is not constant, so a page replaced by zeros or moved would show. The bytes
    // run 7, 138, 13 and so on, and as 131 is odd, 256 neighbours take 256 different values.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    const std::vector<unsigned char> before = bytes;
    // Each range must stay inside the 3 MiB buffer; the last one ends at 8192 + 1228800 = 1236992,
    // well below 3145728. The second leaves out the first and last byte, so both its bounds are
    // off any even alignment.
    const struct {
        std::size_t from, size;
    } cases[] = {{0, bytes.size()}, {1, bytes.size() - 2}, {4095, 2}, {100, 5000}, {8192, 4096 * 300}};
    for (const auto& c : cases) {
        zorva::platform::populateMemory(bytes.data() + c.from, c.size);
        ASSERT_EQ(bytes, before) << "from " << c.from << ", " << c.size << " bytes";
    }
    zorva::platform::populateMemory(bytes.data(), 0);
    zorva::platform::populateMemory(nullptr, 0);
    EXPECT_EQ(bytes, before);
}

}  // namespace

// The report's and the model's compact holders behave as the standard containers they stand for.
TEST(CompactHolders, PortMapKeepsItsEntriesInPortOrderAndCopiesThem) {
    zorva::runner::PortMap<std::string> m;
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.begin(), m.end());
    // The ports are given out of order, so iteration in rising order has to come from the map and
    // not from the order of insertion.
    for (int port : {3, 0, 7, 1}) m[port] = "t" + std::to_string(port);
    m[3] = "again";  // an entry given again is replaced, not added
    std::vector<std::pair<int, std::string>> seen(m.begin(), m.end());
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{0, "t0"}, {1, "t1"}, {3, "again"}, {7, "t7"}}));
    EXPECT_EQ(m.find(2), m.end());
    ASSERT_NE(m.find(7), m.end());
    EXPECT_EQ(m.find(7)->second, "t7");
    EXPECT_EQ(m.count(1), 1u);

    auto copy = m;
    copy[1] = "changed";
    EXPECT_EQ(m.find(1)->second, "t1") << "a copy has entries of its own";
    EXPECT_FALSE(copy == m);
    // Equality goes by content: putting the old text back makes the copy equal again, although it
    // has been written to twice.
    copy[1] = "t1";
    EXPECT_TRUE(copy == m);

    const std::map<int, int> standard = {{4, 40}, {2, 20}};
    // The plain = needs an implicit conversion from std::map, so this line also fails to compile
    // if that conversion is made explicit.
    zorva::runner::PortMap<int> fromMap = standard;
    EXPECT_EQ((std::vector<std::pair<int, int>>(fromMap.begin(), fromMap.end())),
              (std::vector<std::pair<int, int>>{{2, 20}, {4, 40}}));
    fromMap.clear();
    EXPECT_TRUE(fromMap.empty());
}

TEST(CompactHolders, OptionalTextTellsAnAbsentTextFromAnEmptyOne) {
    zorva::runner::OptionalText none, empty{std::string()}, text{"module failed"};
    EXPECT_FALSE(none);
    EXPECT_TRUE(empty);
    EXPECT_FALSE(none == empty);
    EXPECT_TRUE(none == std::nullopt);
    EXPECT_TRUE(text == std::string("module failed"));
    EXPECT_FALSE(text == std::string("module"));
    // An absent text differs from an empty one in comparisons with a plain string too, so code
    // that compares need not test for presence first.
    EXPECT_FALSE(none == std::string());
    EXPECT_EQ(static_cast<std::optional<std::string>>(text), std::optional<std::string>("module failed"));
    EXPECT_EQ(static_cast<std::optional<std::string>>(none), std::nullopt);

    auto copy = text;
    *copy += " twice";
    EXPECT_EQ(*text, "module failed") << "a copy has a text of its own";
    // Assigning std::nullopt takes the text away altogether; the holder then tests false, unlike
    // one that holds an empty text.
    copy = std::nullopt;
    EXPECT_FALSE(copy);
    EXPECT_THROW((void)none.value(), std::bad_optional_access);
    EXPECT_EQ(none.value_or("-"), "-");
}

TEST(CompactHolders, ParamListHoldsTextsAndNumbersInOrderEachTerminated) {
    using zorva::host::ParamValue;
    // Texts and numbers alternate and the lengths differ widely, up to 300 characters, so a wrong
    // offset after one entry would show in the next.
    const std::vector<ParamValue> given = {ParamValue::fromText("TIM1"), ParamValue::fromNumber(2.5),
                                           ParamValue::fromText(""), ParamValue::fromText(std::string(300, 'x')),
                                           ParamValue::fromNumber(-1)};
    zorva::runner::ParamList list(given);
    ASSERT_EQ(list.size(), given.size());
    // ASSERT_EQ inside a lambda leaves only the lambda, so a size mismatch is reported and the
    // loop skipped while the rest of the test goes on.
    auto expectAsGiven = [](const zorva::runner::ParamList& l, const std::vector<ParamValue>& values) {
        ASSERT_EQ(l.size(), values.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            const auto v = l[k];
            EXPECT_EQ(v.isText, values[k].isText) << k;
            if (v.isText) {
                EXPECT_EQ(v.text, values[k].text) << k;
                // Reads one character past the view on purpose: the list promises a terminating
                // zero there, so data() can be handed on as a C string.
                EXPECT_EQ(v.text.data()[v.text.size()], '\0') << k << ": each text ends where it is";
            } else {
                EXPECT_EQ(v.number, values[k].number) << k;
            }
        }
    };
    expectAsGiven(list, given);

    // What the host fills a SimStruct from is the same list, copied or used where it is.
    for (bool borrow : {false, true}) {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        SimStruct S(host);
        const std::string name = "B", kind = "Tim_Setup";
        if (borrow)
            zorva::host::initSimStruct(S, account, name, kind, kind, list.packed(), zorva::host::borrowTexts);
        else
            zorva::host::initSimStruct(S, account, name, kind, kind, list.packed());
        ASSERT_EQ(S.params.size(), given.size());
        for (std::size_t k = 0; k < given.size(); ++k) {
            if (given[k].isText) {
                EXPECT_EQ(S.params[k].chars(), given[k].text) << k;
                EXPECT_EQ(S.params[k].chars().data()[given[k].text.size()], '\0') << k;
                // The addresses must be equal exactly when the texts are borrowed. In that case
                // the SimStruct points into list's own buffer, so list has to outlive it and must
                // not be changed meanwhile; otherwise it holds characters of its own.
                EXPECT_EQ(S.params[k].chars().data() == list[k].text.data(), borrow) << k;
            } else {
                EXPECT_EQ(S.params[k].cls, mxArray_tag::Class::Double) << k;
                EXPECT_EQ(S.params[k].value, given[k].number) << k;
            }
        }
    }

    auto copy = list;
    // Replaces an entry in the middle by one of another length. The entries after it, a long text
    // and a number, must still read as given wherever they now lie.
    copy[2] = ParamValue::fromText("changed");
    expectAsGiven(list, given);  // a copy has its own buffer
    auto changed = given;
    changed[2] = ParamValue::fromText("changed");
    expectAsGiven(copy, changed);
    EXPECT_FALSE(copy == list);
    copy[2] = ParamValue::fromText("");
    EXPECT_TRUE(copy == list);

    copy.push_back(ParamValue::fromText("last"));
    EXPECT_EQ(copy.size(), given.size() + 1);
    EXPECT_EQ(copy[given.size()].text, "last");
    EXPECT_EQ(copy.values().back().text, "last");

    zorva::runner::ParamList none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ(none.packed().count, 0u);
}

TEST(CompactHolders, PackedDeclarationsGiveBackEveryFieldAsDeclared) {
    zorva::host::Declarations d;
    d.paramsExpected = 3;
    // Three states have to survive packing: not declared, declared false and declared true. The
    // first must not come back as false.
    d.tunable = {std::nullopt, false, true};
    zorva::host::InputPort in;
    in.width = 4;
    in.type = SS_UINT16;
    in.directFeedthrough = true;
    in.overwritable = false;
    in.optimOpts = 7u;
    in.frame = FRAME_NO;
    in.dims = std::vector<int>{2, 2};
    // The second port is left as constructed, to show that fields nobody declared come back as
    // undeclared and not with the first port's values.
    d.inputs = {in, zorva::host::InputPort{}};
    zorva::host::OutputPort out;
    out.width = DYNAMICALLY_SIZED;
    out.type = SS_BOOLEAN;
    out.sampleTime = 0.5;
    out.offset = 0.25;
    d.outputs = {out};
    d.sampleTimeCount = 2;
    d.sampleTimes = {{-1.0, 0.0}, {std::nullopt, 0.125}};
    d.modelReferenceDefaultInheritance = true;
    d.options = 0x80000000u;
    d.simStateCompliance = 2;
    d.explicitFcssCtrl = true;
    d.callSystemOutputs = {0, 3};
    // The counts are 1 to 7, all different, so two fields swapped between packing and unpacking
    // would be noticed.
    d.counts.continuousStates = 1;
    d.counts.discreteStates = 2;
    d.counts.realWork = 3;
    d.counts.integerWork = 4;
    d.counts.pointerWork = 5;
    d.counts.modes = 6;
    d.counts.nonsampledZcs = 7;
    zorva::host::GenericCall call;
    call.code = 11;
    call.value = -3;
    call.data = std::array<std::int32_t, 4>{1, 2, 3, 4};
    d.genericCalls = {call, zorva::host::GenericCall{}};
    d.registeredTypes = {14, 15};

    auto expectAsDeclared = [&](const zorva::host::Declarations& u) {
        EXPECT_EQ(u.paramsExpected, d.paramsExpected);
        EXPECT_EQ(u.tunable, d.tunable);
        ASSERT_EQ(u.inputs.size(), 2u);
        EXPECT_EQ(u.inputs[0].width, 4);
        EXPECT_EQ(u.inputs[0].type, SS_UINT16);
        EXPECT_EQ(u.inputs[0].directFeedthrough, true);
        EXPECT_EQ(u.inputs[0].overwritable, false);
        EXPECT_EQ(u.inputs[0].optimOpts, 7u);
        EXPECT_EQ(u.inputs[0].frame, FRAME_NO);
        EXPECT_EQ(u.inputs[0].dims, (std::vector<int>{2, 2}));
        EXPECT_EQ(u.inputs[1].width, DYNAMICALLY_SIZED);
        EXPECT_FALSE(u.inputs[1].directFeedthrough.has_value());
        EXPECT_FALSE(u.inputs[1].dims.has_value());
        ASSERT_EQ(u.outputs.size(), 1u);
        EXPECT_EQ(u.outputs[0].type, SS_BOOLEAN);
        EXPECT_EQ(u.outputs[0].sampleTime, 0.5);
        EXPECT_EQ(u.outputs[0].offset, 0.25);
        EXPECT_EQ(u.sampleTimeCount, 2);
        ASSERT_EQ(u.sampleTimes.size(), 2u);
        EXPECT_EQ(u.sampleTimes[0].period, -1.0);
        EXPECT_FALSE(u.sampleTimes[1].period.has_value());
        EXPECT_EQ(u.sampleTimes[1].offset, 0.125);
        EXPECT_TRUE(u.modelReferenceDefaultInheritance);
        EXPECT_EQ(u.options, 0x80000000u);
        EXPECT_EQ(u.simStateCompliance, 2);
        EXPECT_EQ(u.explicitFcssCtrl, true);
        EXPECT_EQ(u.callSystemOutputs, (std::vector<int>{0, 3}));
        EXPECT_EQ(u.counts.continuousStates, 1);
        EXPECT_EQ(u.counts.discreteStates, 2);
        EXPECT_EQ(u.counts.realWork, 3);
        EXPECT_EQ(u.counts.integerWork, 4);
        EXPECT_EQ(u.counts.pointerWork, 5);
        EXPECT_EQ(u.counts.modes, 6);
        EXPECT_EQ(u.counts.nonsampledZcs, 7);
        ASSERT_EQ(u.genericCalls.size(), 2u);
        EXPECT_EQ(u.genericCalls[0].code, 11);
        EXPECT_EQ(u.genericCalls[0].value, -3);
        EXPECT_EQ(u.genericCalls[0].data, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
        EXPECT_FALSE(u.genericCalls[1].data.has_value());
        EXPECT_EQ(u.registeredTypes, (std::vector<DTypeId>{14, 15}));
    };
    const zorva::runner::PackedDeclarations packed(d);
    const auto copy = packed;  // a copy has bytes of its own
    // Looping over pointers avoids copying the packed objects into the list, so the original and
    // its one explicit copy are what gets read.
    for (const auto* p : {&packed, &copy}) expectAsDeclared(p->unpack());

    // Read into declarations that held more (more ports, lists and requests, dims where d has
    // none): what they held is gone, and reading twice into the same gives the same.
    zorva::host::Declarations more = d;
    more.tunable.assign(9, true);
    more.inputs.assign(5, in);
    more.outputs.assign(3, out);
    more.sampleTimes.assign(4, {0.5, 0.5});
    more.callSystemOutputs = {1, 2, 3, 4};
    more.genericCalls.assign(3, call);
    more.registeredTypes = {1, 2, 3};
    // A copy is unpacked into, so that more itself stays full for the two later checks.
    zorva::host::Declarations reused = more;
    packed.unpack(reused);
    expectAsDeclared(reused);
    packed.unpack(reused);
    expectAsDeclared(reused);

    // Nothing declared packs to nothing and reads back as nothing declared.
    const zorva::host::Declarations none = zorva::runner::PackedDeclarations().unpack();
    EXPECT_FALSE(none.paramsExpected.has_value());
    EXPECT_TRUE(none.inputs.empty());
    EXPECT_TRUE(none.tunable.empty());
    zorva::host::Declarations emptied = more;
    zorva::runner::PackedDeclarations().unpack(emptied);
    EXPECT_FALSE(emptied.paramsExpected.has_value());
    EXPECT_FALSE(emptied.options.has_value());
    EXPECT_FALSE(emptied.counts.modes.has_value());
    EXPECT_FALSE(emptied.modelReferenceDefaultInheritance);
    EXPECT_TRUE(emptied.inputs.empty() && emptied.outputs.empty() && emptied.genericCalls.empty());
    EXPECT_TRUE(emptied.tunable.empty() && emptied.sampleTimes.empty() && emptied.registeredTypes.empty());
    // A block that declared only its parameter count, read into one that declared much more.
    zorva::host::Declarations few;
    few.paramsExpected = 1;
    zorva::host::Declarations fewInto = more;
    zorva::runner::PackedDeclarations(few).unpack(fewInto);
    EXPECT_EQ(fewInto.paramsExpected, 1);
    EXPECT_FALSE(fewInto.options.has_value());
    EXPECT_FALSE(fewInto.counts.continuousStates.has_value());
    EXPECT_TRUE(fewInto.inputs.empty() && fewInto.outputs.empty() && fewInto.callSystemOutputs.empty());
}

// The packing keeps small values in a byte or two; the largest and the most negative of each field,
// the doubles it tells apart by their bits (0, -0, -1, NaN, the smallest and largest), and lists
// of optional flags of every length in a group of four come back exactly as declared.
TEST(CompactHolders, PackedDeclarationsKeepEveryValueBitForBit) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> doubles = {0.0,  -0.0, -1.0, 1.0, nan, std::numeric_limits<double>::denorm_min(),
                                         -std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                         0.001};
    // Compares doubles by bit pattern, because == calls 0.0 and -0.0 equal and NaN unequal to
    // itself. An absent value stays absent, so it cannot be mistaken for a number.
    auto bits = [](const std::optional<double>& v) {
        return v ? std::optional<std::uint64_t>(std::bit_cast<std::uint64_t>(*v)) : std::nullopt;
    };
    struct Case {
        int whole;
        unsigned word;
        std::size_t flags;  // how many tunable flags
    };
    // Besides the extremes, the values sit on either side of seven-bit steps: 127 and 0x80 for
    // one, 0x3FFF and 0x4000 for two. For signed numbers, -64 is the lowest that fits seven bits
    // and 64 the first above the highest, 63.
    for (const Case& c : {Case{0, 0u, 0}, Case{-1, 1u, 1}, Case{kMin, 0xFFFFFFFFu, 4}, Case{kMax, 0x80u, 5},
                          Case{-64, 0x3FFFu, 7}, Case{64, 0x4000u, 9}, Case{kMin + 1, 127u, 13}}) {
        SCOPED_TRACE("whole " + std::to_string(c.whole) + ", flags " + std::to_string(c.flags));
        zorva::host::Declarations d;
        d.paramsExpected = c.whole;
        // The flags cycle through absent, false, true by k % 3, so five of them are absent, false,
        // true, absent, false.
        for (std::size_t k = 0; k < c.flags; ++k)
            d.tunable.push_back(k % 3 == 0 ? std::nullopt : std::optional<bool>(k % 3 == 2));
        zorva::host::InputPort in;
        in.width = c.whole;
        in.type = c.whole;
        in.optimOpts = c.word;
        in.frame = FRAME_YES;
        in.dims = std::vector<int>{c.whole, kMax, kMin, 0};
        d.inputs = {in};
        // One output and one sample time per double. The offset is the negated value, which flips
        // the sign and adds further patterns, such as minus infinity and the largest positive
        // double.
        for (double v : doubles) {
            zorva::host::OutputPort out;
            out.sampleTime = v;
            out.offset = -v;
            d.outputs.push_back(out);
            d.sampleTimes.push_back({v, std::nullopt});
        }
        d.sampleTimeCount = c.whole;
        d.options = c.word;
        d.simStateCompliance = c.whole;
        d.explicitFcssCtrl = false;
        d.callSystemOutputs = {c.whole, kMax, kMin};
        d.counts.continuousStates = c.whole;
        d.counts.nonsampledZcs = kMin;
        d.counts.modes = kMax;
        zorva::host::GenericCall call;
        call.code = kMin;
        call.value = c.whole;
        call.data = std::array<std::int32_t, 4>{kMin, kMax, c.whole, -1};
        d.genericCalls = {call};
        d.registeredTypes = {c.whole, kMax};

        const auto u = zorva::runner::PackedDeclarations(d).unpack();
        EXPECT_EQ(u.paramsExpected, c.whole);
        EXPECT_EQ(u.tunable, d.tunable);
        ASSERT_EQ(u.inputs.size(), 1u);
        EXPECT_EQ(u.inputs[0].width, c.whole);
        EXPECT_EQ(u.inputs[0].type, c.whole);
        EXPECT_EQ(u.inputs[0].optimOpts, c.word);
        EXPECT_EQ(u.inputs[0].frame, FRAME_YES);
        // Fields left unset beside extreme ones must stay unset, here as well as in the counts and
        // in the offsets of the sample times below.
        EXPECT_FALSE(u.inputs[0].directFeedthrough.has_value());
        EXPECT_EQ(u.inputs[0].dims, in.dims);
        ASSERT_EQ(u.outputs.size(), doubles.size());
        ASSERT_EQ(u.sampleTimes.size(), doubles.size());
        for (std::size_t k = 0; k < doubles.size(); ++k) {
            // Position k matters as much as the value: outputs and sample times were appended in
            // the order of doubles, and must come back in it.
            EXPECT_EQ(bits(u.outputs[k].sampleTime), bits(doubles[k])) << k;
            EXPECT_EQ(bits(u.outputs[k].offset), bits(-doubles[k])) << k;
            EXPECT_EQ(bits(u.sampleTimes[k].period), bits(doubles[k])) << k;
            EXPECT_FALSE(u.sampleTimes[k].offset.has_value()) << k;
            EXPECT_EQ(u.outputs[k].width, DYNAMICALLY_SIZED) << k;
        }
        EXPECT_EQ(u.sampleTimeCount, c.whole);
        EXPECT_EQ(u.options, c.word);
        EXPECT_EQ(u.simStateCompliance, c.whole);
        EXPECT_EQ(u.explicitFcssCtrl, false);
        EXPECT_EQ(u.callSystemOutputs, d.callSystemOutputs);
        EXPECT_EQ(u.counts.continuousStates, c.whole);
        EXPECT_EQ(u.counts.nonsampledZcs, kMin);
        EXPECT_EQ(u.counts.modes, kMax);
        EXPECT_FALSE(u.counts.realWork.has_value());
        ASSERT_EQ(u.genericCalls.size(), 1u);
        EXPECT_EQ(u.genericCalls[0].code, kMin);
        EXPECT_EQ(u.genericCalls[0].value, c.whole);
        EXPECT_EQ(u.genericCalls[0].data, call.data);
        EXPECT_EQ(u.registeredTypes, d.registeredTypes);
    }
}
