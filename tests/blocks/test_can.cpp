// The CAN blocks, loaded as modules: the send block and its CAN_MESSAGE type, the interrupt block's
// function-call elements, and the port-less receive, sleep and reset blocks.
#include "harness.hpp"

#include <optional>

namespace {

// The tests compare these with everything the block printed, so the wording and the closing line
// break must both match exactly.
const std::string kRegisterFailed = "Can_Transmit:mdlInitializeSizes: ssRegisterDataType() returned INVALID_DTYPE_ID\n";
const std::string kSizeFailed =
    "Can_Transmit:mdlInitializeSizes: ssSetDataTypeSize() returned 0 for CAN_MESSAGE Type\n";

// Looks the id up in the host kept by the same report, so that the tests can compare types by name
// instead of by number.
std::string typeName(const zorva::runner::RunReport& r, DTypeId id) { return r.host->types.nameOf(id); }

// The CAN_MESSAGE type as the host holds it: 24 bytes, zero value all 24 bytes zero.
void expectMessageType(const zorva::host::Host& host, DTypeId id) {
    const auto* t = host.types.find(id);
    // An ASSERT in a helper leaves only the helper. The calling test goes on with its next line,
    // though it is marked as failed.
    ASSERT_TRUE(t) << "id " << id << " is not a registered type";
    EXPECT_EQ(t->name, "CAN_MESSAGE");
    EXPECT_EQ(t->size, 24);
    // The zero value is checked apart from the size because a type can be held with its size set
    // and no zero value, as the test without the zero service shows.
    ASSERT_TRUE(t->zero) << "zero value set";
    EXPECT_EQ(*t->zero, std::vector<unsigned char>(24, 0));
}

// Compares what the block wrote for code generation, entry by entry and in order. The caller must
// pass as many values as names, since only the names are checked against the record's size.
void expectRecord(const zorva::runner::BlockReport& b, const std::vector<std::string>& names,
                  const std::vector<std::string>& values) {
    // The streamed message is evaluated only when the check fails, so the error is read only when
    // there is one.
    ASSERT_FALSE(b.codegen.error) << *b.codegen.error;
    auto rec = zorva::test::record(b);
    ASSERT_EQ(rec.size(), names.size()) << b.name;
    for (std::size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].first, names[i]) << b.name << " entry " << i;
        EXPECT_EQ(rec[i].second, values[i]) << b.name << " entry " << i;
        // The pairs hold only name and text, so the kind is read from the raw record: a setting
        // must be written as a string value, not merely look like one.
        EXPECT_EQ((*b.codegen.record)[i].kind, SSWRITE_VALUE_STR);
    }
}

// ---- Send block ---------------------------------------------------------------------------------

struct Port {
    int width;
    std::string type;
    // Left empty, the dimensions are not compared at all; it does not mean that the port must have
    // none.
    std::optional<std::vector<int>> dims;
};

// One setting of the check box with the signals that drive the ports, and the input ports that
// must come out of it.
struct LayoutCase {
    const char* what;
    std::string msgType;                // CAN_MsgType
    std::map<int, std::string> driven;  // input port -> type of the signal driving it
    std::vector<Port> inputs;
};

// Runs the send block once per layout. Only the exact text "on" gives the single message input; an
// empty text or "On" gives the five separate fields. A driving type replaces the default of the
// first four fields, but not that of the message input or of the data bytes.
TEST(CanTransmit, FrameLayoutsDefaultsAndDrivenInputs) {
    // The ports of the separate layout in order, each with the type it has when no signal drives
    // it. Only the data bytes, eight wide, also state their dimensions.
    const std::vector<Port> fields = {
        {1, "uint8", {}}, {1, "uint32", {}}, {1, "uint8", {}}, {1, "uint16", {}}, {8, "uint8", {{8}}}};
    const std::vector<LayoutCase> cases = {
        {"message input", "on", {}, {{1, "CAN_MESSAGE", {}}}},
        {"message input keeps its type against a proposal", "on", {{0, "double"}}, {{1, "CAN_MESSAGE", {}}}},
        {"separate fields", "off", {}, fields},
        {"empty check box", "", {}, fields},
        {"check box in other letter case", "On", {}, fields},
        {"driven fields keep the driving types",
         "off",
         {{0, "int16"}, {1, "CAN_MESSAGE"}, {3, "double"}},
         {{1, "int16", {}}, {1, "CAN_MESSAGE", {}}, {1, "uint8", {}}, {1, "double", {}}, {8, "uint8", {{8}}}}},
        {"data bytes keep uint8 against a proposal", "off", {{4, "double"}}, fields},
    };
    for (const auto& c : cases) {
        std::vector<std::string> params = {"CAN1", "Normal", "Events on", c.msgType};
        auto model = zorva::test::oneBlock("Can_Transmit", params);
        // Two steps, so that the checks below can tell one call per step from one call per run.
        model.steps = 2;
        model.blocks[0].inputTypes = c.driven;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        ASSERT_EQ(d.inputs.size(), c.inputs.size()) << c.what;
        for (std::size_t p = 0; p < d.inputs.size(); ++p) {
            const auto& in = d.inputs[p];
            EXPECT_EQ(in.width, c.inputs[p].width) << c.what << ", input " << p;
            EXPECT_EQ(typeName(report, in.type), c.inputs[p].type) << c.what << ", input " << p;
            if (c.inputs[p].dims) {
                EXPECT_EQ(in.dims, c.inputs[p].dims) << c.what << ", input " << p;
            }
            // A port that never stated its feedthrough passes here too, as it is read as having
            // none.
            EXPECT_FALSE(in.directFeedthrough.value_or(false)) << c.what << ", input " << p;
        }
        EXPECT_TRUE(d.outputs.empty()) << c.what;
        EXPECT_EQ(d.paramsExpected, 4);
        for (const auto& t : d.tunable) EXPECT_EQ(t, false) << c.what;
        // The whole option word is compared, so one option added or dropped makes the test fail.
        EXPECT_EQ(d.options, 0x20280000u);
        EXPECT_EQ(d.sampleTimeCount, 1);
        zorva::test::expectInheritedSampleTime(d);
        EXPECT_EQ(d.simStateCompliance, 1);
        EXPECT_FALSE(d.explicitFcssCtrl);
        EXPECT_TRUE(d.genericCalls.empty());
        // The type is registered in the separate layout as well, where no port may use it.
        ASSERT_EQ(d.registeredTypes.size(), 1u) << c.what;
        expectMessageType(*report.host, d.registeredTypes[0]);
        EXPECT_TRUE(b.update.userData);
        EXPECT_EQ(b.simulation.outputsCalls, 2);
        EXPECT_EQ(b.simulation.updateCalls, 2);
        EXPECT_EQ(b.account->printed(), "") << c.what;
        // The record holds the parameter texts as given: "On" is written as "On", although the
        // block treats it like "off".
        expectRecord(b, {"CAN_name", "CAN_Mode", "Can_Events", "CAN_MsgType"}, params);
    }
}

// One fault in the host's type services and what the block leaves behind: the text it prints, and
// whether the type's name is already held.
struct ServiceCase {
    const char* what;
    zorva::host::HostServices host;
    std::string printed;  // per sizes call
    bool typeRegistered;  // the name is held by the host after the call
};

// Starts from the default services and changes one thing, so each case differs from a working host
// in a single point.
zorva::host::HostServices services(void (*change)(zorva::host::HostServices&)) {
    zorva::host::HostServices h;
    change(h);
    return h;
}

// The block registers the type first and sets its size next. When registration fails no name is
// held; when the size fails the name stays, but no zero value was set. In both cases ports,
// options and sample times remain undeclared.
TEST(CanTransmit, AMissingOrRefusingTypeServiceIsPrintedAndNothingIsDeclared) {
    const std::vector<ServiceCase> cases = {
        {"registration not offered", services([](auto& h) { h.registerDataType = false; }), kRegisterFailed, false},
        {"registration refused", services([](auto& h) { h.registerDataTypeRefuses = true; }), kRegisterFailed, false},
        {"size service not offered", services([](auto& h) { h.setDataTypeSize = false; }), kSizeFailed, true},
        {"size refused", services([](auto& h) { h.setDataTypeSizeRefuses = true; }), kSizeFailed, true},
    };
    for (const auto& c : cases) {
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "Can_Transmit", {"CAN1", "Normal", "x", "on"});
        // The services must be replaced before bind(), because the block uses them while it
        // declares itself.
        instance.host.services = c.host;
        EXPECT_FALSE(instance.inst->bind()) << c.what;
        // The block sets no error status: the host refuses it because it never stated its count.
        ASSERT_TRUE(instance.inst->error()) << c.what;
        EXPECT_EQ(*instance.inst->error(),
                  "block \"Can_Transmit\" (Can_Transmit) declared no dialog parameter count, 4 given")
            << c.what;
        EXPECT_EQ(instance.account.printed(), c.printed) << c.what;
        const auto& d = instance.decl();
        EXPECT_FALSE(d.paramsExpected) << c.what;
        EXPECT_TRUE(d.inputs.empty()) << c.what;
        EXPECT_TRUE(d.outputs.empty()) << c.what;
        EXPECT_FALSE(d.options) << c.what;
        EXPECT_FALSE(d.sampleTimeCount) << c.what;
        for (const auto& t : d.tunable) EXPECT_FALSE(t) << c.what << ": nothing marked";
        EXPECT_EQ(d.registeredTypes.size(), c.typeRegistered ? 1u : 0u) << c.what;
        EXPECT_EQ(instance.host.types.idOf("CAN_MESSAGE").has_value(), c.typeRegistered) << c.what;
        if (c.typeRegistered) {
            EXPECT_FALSE(instance.host.types.find(d.registeredTypes[0])->zero) << c.what << ": no zero value";
        }
        // The block makes its record before it uses the type services, so a refused block still
        // owns one, and terminate() has to be called to release it.
        EXPECT_NE(ssGetUserData(instance.inst->S()), nullptr) << c.what << ": the record exists";
        instance.inst->terminate();
        EXPECT_EQ(ssGetUserData(instance.inst->S()), nullptr) << c.what << ": terminate frees the record";
        // front() on an empty list would be invalid, but the message is built only when the list
        // has an entry.
        EXPECT_TRUE(instance.account.faults().empty()) << c.what << ": " << instance.account.faults().front();
        EXPECT_EQ(instance.account.leaks(), 0u) << c.what;
    }
}

// Follows a refusal through a whole run. The check box is "off" here, which shows that the type is
// required even when no port defaults to it.
TEST(CanTransmit, TheRefusedBlockPrintsOnEverySizesCallAndTheRunFails) {
    auto model = zorva::test::oneBlock("Can_Transmit", {"CAN1", "Normal", "x", "off"});
    model.host.registerDataType = false;
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    // The message comes twice because the block is declared afresh for code generation after the
    // update; the simulation between them never runs.
    EXPECT_EQ(b.account->printed(), kRegisterFailed + kRegisterFailed) << "update and code generation";
    EXPECT_TRUE(b.update.error);
    EXPECT_FALSE(b.simulation.ran);
    EXPECT_FALSE(b.codegen.record);
    EXPECT_FALSE(report.ok());
}

// The name is already taken by a type of 16 bytes when the block asks for 24. The block reports
// this with the same text as a missing size service.
TEST(CanTransmit, ATypeHeldWithAnotherSizeIsASizeFailure) {
    zorva::test::BlockUnderTest instance(zorva::test::modules(), "Can_Transmit", {"CAN1", "Normal", "x", "on"});
    DTypeId held = instance.host.types.registerType("CAN_MESSAGE");
    // Set before bind(), so the block finds the type with this size.
    instance.host.types.find(held)->size = 16;
    EXPECT_FALSE(instance.inst->bind());
    EXPECT_EQ(instance.account.printed(), kSizeFailed);
    EXPECT_TRUE(instance.decl().inputs.empty());
    EXPECT_EQ(instance.host.types.find(held)->size, 16) << "the held size is left alone";
    instance.inst->terminate();
    EXPECT_TRUE(instance.account.faults().empty());
}

// A missing zero service, unlike the other two, is no failure: nothing is printed, the port is
// declared and the type has its size.
TEST(CanTransmit, WithoutTheZeroServiceTheBlockIsDeclaredAndTheZeroLeftUnset) {
    auto model = zorva::test::oneBlock("Can_Transmit", {"CAN1", "Normal", "x", "on"});
    model.host.setDataTypeZero = false;
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.update.error) << *b.update.error;
    EXPECT_EQ(b.account->printed(), "");
    ASSERT_EQ(b.update.decl.unpack().inputs.size(), 1u);
    const auto* t = report.host->types.find(b.update.decl.unpack().inputs[0].type);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, "CAN_MESSAGE");
    EXPECT_EQ(t->size, 24);
    EXPECT_FALSE(t->zero);
}

// Three send blocks register the same name in one host. All must get the same id, or a message
// signal from one block would not fit the input of another.
TEST(CanTransmit, SeveralSendBlocksInOneModelShareOneType) {
    zorva::runner::Model model;
    for (const char* layout : {"on", "off", "on"}) {
        // oneBlock() makes a whole model; only its single block is taken over into the common one.
        auto one = zorva::test::oneBlock("Can_Transmit", {"CAN1", "Normal", "x", layout}).blocks[0];
        // The current count makes the names distinct although "on" occurs twice: "send on0", "send
        // off1" and "send on2".
        one.name = std::string("send ") + layout + std::to_string(model.blocks.size());
        model.blocks.push_back(one);
    }
    model.blocks[1].inputTypes = {{1, "CAN_MESSAGE"}};  // driven by the type the first block registered
    // Uses run() and checks each block with expectClean() in the loop below.
    auto report = zorva::test::run(model);
    ASSERT_TRUE(report.ok());
    const DTypeId id = report.blocks[0].update.decl.unpack().inputs.at(0).type;
    expectMessageType(*report.host, id);
    // The report's JSON form is checked too: it must describe the type under each block, not only
    // under the one that registered it first.
    auto json = zorva::runner::toJson(report);
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(
        R"([{"name":"CAN_MESSAGE","size":24,"zero_all_bytes_zero":true}])");
    for (std::size_t i = 0; i < report.blocks.size(); ++i) {
        const auto& b = report.blocks[i];
        zorva::test::expectClean(b);
        EXPECT_EQ(b.update.decl.unpack().registeredTypes, std::vector<DTypeId>{id}) << b.name;
        EXPECT_EQ(json["blocks"][i]["update"]["registered_types"], expected) << b.name;
    }
    // The second block has the separate layout, so its driven input 1 must carry the shared id and
    // not the default uint32.
    EXPECT_EQ(report.blocks[1].update.decl.unpack().inputs.at(1).type, id);
    EXPECT_EQ(report.blocks[2].update.decl.unpack().inputs.at(0).type, id);
}

// ---- Interrupt block ----------------------------------------------------------------------------

struct EventsCase {
    // The three check boxes in parameter order, and the width their selection must give the output
    // port.
    std::string rx, tx, error;  // CAN_RX_It, CAN_TX_It, CAN_ERROR_It
    int width;
};

// The output width is the number of boxes set to exactly "on". The case "On", "ON", "on" therefore
// gives 1, and "on", empty, "on" gives 2.
TEST(CanEvents, OneElementPerSelectedInterrupt) {
    const std::vector<EventsCase> cases = {
        {"off", "off", "off", 0}, {"off", "off", "on", 1}, {"on", "off", "off", 1}, {"off", "on", "off", 1},
        {"on", "", "on", 2},      {"on", "on", "on", 3},   {"On", "ON", "on", 1},  // only the exact "on" counts
    };
    for (const auto& c : cases) {
        std::vector<std::string> params = {"CAN2", "Loopback", "Events", c.rx, c.tx, c.error};
        std::string what = c.rx + "/" + c.tx + "/" + c.error;
        auto model = zorva::test::oneBlock("Can_Events", params);
        model.steps = 3;
        model.stepSize = 0.5;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_TRUE(d.inputs.empty()) << what;
        // With nothing selected the block has no output port at all, rather than one of width 0,
        // and it does not ask for control over enabling its subsystems.
        if (c.width == 0) {
            EXPECT_TRUE(d.outputs.empty()) << what;
            EXPECT_FALSE(d.explicitFcssCtrl) << what;
        } else {
            ASSERT_EQ(d.outputs.size(), 1u) << what;
            EXPECT_EQ(d.outputs[0].width, c.width) << what;
            EXPECT_EQ(d.outputs[0].type, SS_FCN_CALL) << what;
            EXPECT_EQ(d.explicitFcssCtrl, true) << what;
        }
        // Each element of the port must be marked as a function call, numbered from 0 without
        // gaps: width 3 expects 0, 1, 2 and width 0 expects none.
        std::vector<int> marked;
        for (int i = 0; i < c.width; ++i) marked.push_back(i);
        EXPECT_EQ(d.callSystemOutputs, marked) << what;
        // This block states no sample times of its own here, where the other CAN blocks state one;
        // the inherited time is still expected.
        EXPECT_EQ(d.sampleTimeCount, 0) << what;
        zorva::test::expectInheritedSampleTime(d);
        EXPECT_TRUE(d.modelReferenceDefaultInheritance);
        EXPECT_EQ(d.simStateCompliance, 2) << what;
        // Differs from the option word of the other CAN blocks, 0x20280000, by the bits 0x10000000
        // and 0x20.
        EXPECT_EQ(d.options, 0x30280020u) << what;
        EXPECT_EQ(d.counts.continuousStates, 0);
        EXPECT_EQ(d.counts.pointerWork, 0);
        EXPECT_TRUE(d.registeredTypes.empty());
        EXPECT_EQ(b.simulation.outputsCalls, 3);
        EXPECT_EQ(b.simulation.updateCalls, 3);
        // Checked before the loop, which would otherwise pass without comparing anything if
        // elements were absent.
        ASSERT_EQ(b.simulation.elements.size(), static_cast<std::size_t>(c.width)) << what;
        for (const auto& [el, st] : b.simulation.elements) {
            EXPECT_EQ(st.enables, 1) << what << ", element " << el << ": enabled at time 0 only";
            EXPECT_EQ(st.calls, 3) << what << ", element " << el;
        }
        expectRecord(b, {"CAN_name", "CAN_Mode", "Can_Events", "CAN_RX_It", "CAN_TX_It", "CAN_ERROR_It"}, params);
    }
}

// What is attached to each of the three elements, and how often each must have been enabled and
// called.
struct OrderCase {
    const char* what;
    // An element not listed here keeps the default, an attached subsystem that works.
    std::map<int, zorva::host::SubsystemKind> subsystems;
    std::vector<std::pair<int, int>> stats;  // per element: enables, calls after 3 steps
    bool simulationError = false;
};

// A refused enable at time 0 leaves exactly the later elements uncalled in that step: the elements
// are enabled and called in element order, each enable just before its own call.
TEST(CanEvents, ElementsRunInOrderAndARefusedEnableStopsTheStep) {
    using K = zorva::host::SubsystemKind;
    // Take "element 1 refuses": at time 0 element 0 is enabled and called, element 1 is asked once
    // and refuses, and element 2 is not reached. Later steps enable nothing but call all three,
    // which gives {1, 3}, {1, 2} and {0, 2}. An unattached element is passed over instead, and the
    // elements after it run as usual.
    const std::vector<OrderCase> cases = {
        {"all attached", {}, {{1, 3}, {1, 3}, {1, 3}}},
        {"element 0 refuses", {{0, K::Fails}}, {{1, 2}, {0, 2}, {0, 2}}},
        {"element 1 refuses", {{1, K::Fails}}, {{1, 3}, {1, 2}, {0, 2}}},
        {"element 2 refuses", {{2, K::Fails}}, {{1, 3}, {1, 3}, {1, 2}}},
        {"nothing attached to element 1", {{1, K::None}}, {{1, 3}, {0, 0}, {1, 3}}},
        {"no enable functions", {{0, K::NoEnable}, {1, K::NoEnable}, {2, K::NoEnable}}, {{0, 3}, {0, 3}, {0, 3}}},
        {"element 1 sets the error status", {{1, K::Errors}}, {{1, 1}, {1, 0}, {0, 0}}, true},
    };
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Can_Events", {"CAN1", "Normal", "x", "on", "on", "on"});
        model.steps = 3;
        model.stepSize = 0.25;
        model.blocks[0].subsystems = c.subsystems;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        EXPECT_EQ(b.simulation.error.has_value(), c.simulationError) << c.what;
        // The step in which the error status is set does not count as done, so the number is 0
        // although element 0 was called in it.
        EXPECT_EQ(b.simulation.steps, c.simulationError ? 0 : 3) << c.what;
        for (int el = 0; el < 3; ++el) {
            auto it = b.simulation.elements.find(el);
            // An element without an entry is compared through default counts, so it needs no case
            // of its own.
            zorva::host::ElementStats st = it == b.simulation.elements.end() ? zorva::host::ElementStats{} : it->second;
            EXPECT_EQ(st.enables, c.stats[static_cast<std::size_t>(el)].first) << c.what << ", element " << el;
            EXPECT_EQ(st.calls, c.stats[static_cast<std::size_t>(el)].second) << c.what << ", element " << el;
        }
    }
}

// ---- Receive, sleep and reset blocks -------------------------------------------------------------

struct CommandBlock {
    const char* sfunction;
    std::vector<std::string> names;
};

const std::vector<CommandBlock> kCommands = {
    {"Can_Fetch", {"CAN_name", "CAN_Mode", "Can_Events", "CAN_Fifo"}},
    {"Can_Standby", {"CAN_name", "CAN_Mode", "Can_Events"}},
    {"Can_Restart", {"CAN_name"}},
};

TEST(CanCommands, NoPortsAndTheirTextsInParameterOrder) {
    // Texts that are hard to store: empty ones, a space, quotes, braces and a line break. Each set
    // has four, as many as the longest block needs, and the line break comes fourth, so only
    // Can_Fetch gets it.
    const std::vector<std::vector<std::string>> textSets = {
        {"CAN1", "Normal", "Events", "FIFO0"},
        {"", "", "", ""},
        {"CAN 2", "silent \"loop\"", "{x}", "line\nbreak"},
    };
    for (const auto& blk : kCommands) {
        for (const auto& set : textSets) {
            // A shorter block takes the front of the set: Can_Restart gets only the first text,
            // Can_Standby the first three.
            std::vector<std::string> params(set.begin(), set.begin() + static_cast<long>(blk.names.size()));
            auto model = zorva::test::oneBlock(blk.sfunction, params);
            model.steps = 2;
            auto report = zorva::test::runClean(model);
            const auto& b = report.blocks[0];
            ASSERT_FALSE(b.update.error) << blk.sfunction << ": " << *b.update.error;
            const auto& d = b.update.decl.unpack();
            EXPECT_TRUE(d.inputs.empty()) << blk.sfunction;
            EXPECT_TRUE(d.outputs.empty()) << blk.sfunction;
            EXPECT_EQ(d.paramsExpected, static_cast<int>(blk.names.size()));
            for (const auto& t : d.tunable) EXPECT_EQ(t, false) << blk.sfunction;
            EXPECT_EQ(d.options, 0x20280000u) << blk.sfunction;
            EXPECT_EQ(d.sampleTimeCount, 1);
            zorva::test::expectInheritedSampleTime(d);
            EXPECT_EQ(d.simStateCompliance, 1);
            EXPECT_EQ(d.counts.discreteStates, 0);
            EXPECT_EQ(d.counts.realWork, 0);
            EXPECT_TRUE(d.genericCalls.empty());
            EXPECT_TRUE(d.registeredTypes.empty());
            EXPECT_TRUE(b.update.userData) << blk.sfunction << " keeps a record";
            EXPECT_EQ(b.simulation.outputsCalls, 2);
            EXPECT_EQ(b.simulation.updateCalls, 2) << blk.sfunction << " counts its updates";
            expectRecord(b, blk.names, params);
            // Writes the code generation file and reads it back, so that quoting is tested in both
            // directions: each text must return unchanged, line break and quotes included.
            auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
            ASSERT_EQ(file.size(), 1u);
            ASSERT_EQ(file[0].settings.size(), params.size());
            for (std::size_t i = 0; i < params.size(); ++i) EXPECT_EQ(file[0].settings[i].value.text, params[i]);
        }
    }
}

// The methods each block registers, as the host finds them.
struct MethodsCase {
    const char* sfunction;
    std::vector<std::string> params;
    bool outputSetter, defaultTypes;
};

// Guards the method definitions at the top of each module. Can_Transmit defines the output type
// and default type methods; a block that gained or lost one by mistake would be caught here.
TEST(CanBlocks, RegisterOnlyTheirOwnPortMethods) {
    const std::vector<MethodsCase> cases = {
        {"Can_Transmit", {"a", "b", "c", "on"}, true, true},
        {"Can_Fetch", {"a", "b", "c", "d"}, false, false},
        {"Can_Events", {"a", "b", "c", "on", "on", "on"}, false, false},
        {"Can_Standby", {"a", "b", "c"}, false, false},
        {"Can_Restart", {"a"}, false, false},
    };
    for (const auto& c : cases) {
        zorva::test::BlockUnderTest instance(zorva::test::modules(), c.sfunction, c.params);
        ASSERT_TRUE(instance.inst->bind()) << c.sfunction;
        // Read after bind(), once the block has gone through its registration.
        const auto& m = *instance.inst->S()->methods;
        // This holds for the send block too, although its fields take the types of their driving
        // signals.
        EXPECT_FALSE(m.mdlSetInputPortDataType) << c.sfunction;
        EXPECT_EQ(m.mdlSetOutputPortDataType != nullptr, c.outputSetter) << c.sfunction;
        EXPECT_EQ(m.mdlSetDefaultPortDataTypes != nullptr, c.defaultTypes) << c.sfunction;
        EXPECT_FALSE(m.mdlSetInputPortFrameData) << c.sfunction;
        EXPECT_FALSE(m.mdlSetInputPortDimensionInfo) << c.sfunction;
        EXPECT_TRUE(m.mdlInitializeSampleTimes && m.mdlOutputs && m.mdlUpdate && m.mdlTerminate && m.mdlRTW)
            << c.sfunction;
        instance.inst->terminate();
        EXPECT_EQ(ssGetUserData(instance.inst->S()), nullptr) << c.sfunction << ": terminate frees the record";
        EXPECT_TRUE(instance.account.faults().empty()) << c.sfunction;
    }
}

// The number of parameters the block expects, and a number that is too small or too large.
struct CountCase {
    const char* sfunction;
    int expected, given;
};

// With a wrong count the host must name both numbers, and the block must stop before it declares
// ports, options or sample times.
TEST(CanBlocks, AWrongParameterCountDeclaresNothing) {
    const std::vector<CountCase> cases = {
        {"Can_Transmit", 4, 3}, {"Can_Transmit", 4, 5}, {"Can_Fetch", 4, 3},   {"Can_Fetch", 4, 5},
        {"Can_Events", 6, 5},   {"Can_Events", 6, 7},   {"Can_Standby", 3, 4}, {"Can_Standby", 3, 1},
        {"Can_Restart", 1, 0},  {"Can_Restart", 1, 3},
    };
    for (const auto& c : cases) {
        // Every parameter is "on", so only their number can be the reason for the refusal. A count
        // of 0 gives an empty list.
        auto report = zorva::test::runClean(
            zorva::test::oneBlock(c.sfunction, std::vector<std::string>(c.given, "on")));
        const auto& b = report.blocks[0];
        const std::string what = std::string(c.sfunction) + " given " + std::to_string(c.given);
        ASSERT_TRUE(b.update.error) << what;
        EXPECT_EQ(*b.update.error, "block \"" + std::string(c.sfunction) + "\" (" + c.sfunction + ") expects " +
                                       std::to_string(c.expected) + " dialog parameters, " + std::to_string(c.given) +
                                       " given");
        const auto& d = b.update.decl.unpack();
        EXPECT_TRUE(d.inputs.empty()) << what;
        EXPECT_TRUE(d.outputs.empty()) << what;
        EXPECT_FALSE(d.options) << what;
        EXPECT_FALSE(d.sampleTimeCount) << what;
        for (const auto& t : d.tunable) EXPECT_FALSE(t) << what << ": nothing marked";
        EXPECT_TRUE(b.update.userData) << what << ": the record is made before the check";
        // The send block registers its type before it compares the count.
        EXPECT_EQ(d.registeredTypes.size(), std::string(c.sfunction) == "Can_Transmit" ? 1u : 0u) << what;
        // The host reports the wrong count as an error of the update; the block itself prints
        // nothing.
        EXPECT_EQ(b.account->printed(), "") << what;
        EXPECT_FALSE(b.simulation.ran);
        EXPECT_FALSE(b.codegen.record);
    }
}

TEST(CanBlocks, ANumericCheckBoxIsAClearError) {
    auto model = zorva::test::oneBlock("Can_Events", {"CAN1", "Normal", "x", "on", "on", "on"});
    // Parameters are counted from 0, so this is the fifth one, the box for CAN_TX_It, and the
    // message below uses the same number.
    model.blocks[0].params[4] = zorva::host::ParamValue::fromNumber(1);
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.update.error);
    EXPECT_EQ(*b.update.error,
              "Can_Events: parameter 4 (CAN_TX_It): must be a text, but the host passed a numeric array");
    // The first box was a valid "on", yet no port may be left behind once a later box cannot be
    // read.
    EXPECT_TRUE(b.update.decl.unpack().outputs.empty());
    EXPECT_FALSE(b.codegen.record);
}

}  // namespace
