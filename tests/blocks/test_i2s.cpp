// The I2S blocks, loaded as modules: the configuration block (size inputs, transfer-mode codes),
// the read block (type and width proposals) and the three stream control modules.
#include "harness.hpp"

#include <zhost/call.hpp>

#include <optional>

namespace {

// The read block's complete error text for a refused type. It is the same for a boolean, for an
// undetermined type and for a registered one, despite its wording.
constexpr const char* kRefused = "This data can't be SS_BOOLEAN type datatype not supported";

// ---- Configuration block ------------------------------------------------------------------------

const std::vector<std::string> kSetupEntryOrder = {"I2Sx",       "Master_Slave", "Half_Full", "Rx_Tx",     "I2S_Mode",
                                                   "NbI2S",      "Rx_SizeIn",    "Rx_Size",   "Tx_SizeIn", "Tx_Size",
                                                   "DataFormat", "RxMode",       "TxMode"};

// Both check boxes default to "off", so a test that is concerned with the mode alone gets a block
// without inputs.
std::vector<std::string> setupParams(const std::string& mode, const std::string& rxIn = "off",
                                     const std::string& txIn = "off") {
    // The eleven texts stand in parameter order. The data format is at index 6 here, before the
    // four size texts, whereas the record places it after them at index 10.
    return {"I2S2", "Master", "Full_Duplex", "Rx_Tx", mode, "2", "24B", rxIn, "128", txIn, "64"};
}

// The mode text is turned into two codes, one per direction. A name sets 1 for interrupt or 2 for
// DMA in the directions it mentions, and a direction that is not set reads 3.
TEST(I2sSetup, TransferModeCodesFollowTheSearchOrder) {
    struct Row {
        const char* mode;
        const char* rx;
        const char* tx;
    };
    // Names are searched as case-sensitive substrings, so "it_rx" and "IT-RX" match nothing. In
    // "IT_RX+DMA_TX" the first name gives Rx 1 and the second gives Tx 2, neither disturbing the
    // other. DMA_RX_TX contains DMA_RX as well and still has to end with 2 for both.
    const std::vector<Row> rows = {
        {"IT_RX", "1", "3"},
        {"IT_TX", "3", "1"},
        {"DMA_RX", "2", "3"},
        {"DMA_TX", "3", "2"},
        {"DMA_RX_TX", "2", "2"},
        {"POLLING_RX", "3", "3"},
        {"POLLING_TX", "3", "3"},
        {"POLLING_RX_TX", "3", "3"},
        // a name inside a longer text is matched like the bare name
        {"I2S_MODE_DMA_RX_TX_CIRCULAR", "2", "2"},
        {"use IT_TX here", "3", "1"},
        // two names in one text: each sets its own direction
        {"IT_RX+DMA_TX", "1", "2"},
        // a later polling name overrides an earlier interrupt name
        {"IT_RX then POLLING_RX", "3", "3"},
        // none of the names
        {"", "3", "3"},
        {"it_rx", "3", "3"},
        {"DMA", "3", "3"},
        {"IT-RX", "3", "3"},
    };
    for (const auto& r : rows) {
        auto params = setupParams(r.mode);
        auto report = zorva::test::runClean(zorva::test::oneBlock("I2s_Setup", params));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << r.mode << ": " << *b.codegen.error;
        auto rec = zorva::test::record(b);
        // Eleven entries repeat the parameters and two more carry the derived codes, which is why
        // the record is longer than the parameter list. Being fatal, the check also guards the
        // indexes used below.
        ASSERT_EQ(rec.size(), 13u) << r.mode;
        EXPECT_EQ(rec[11], (std::pair<std::string, std::string>{"RxMode", r.rx})) << r.mode;
        EXPECT_EQ(rec[12], (std::pair<std::string, std::string>{"TxMode", r.tx})) << r.mode;
        EXPECT_EQ(rec[4].second, r.mode) << "the mode text itself is passed through";
    }
}

TEST(I2sSetup, RecordPutsDataFormatAfterTheSizeEntries) {
    // Distinct texts, so that an entry carrying the wrong parameter shows.
    const std::vector<std::string> params = {"I2S3", "Slave", "Half", "Rx",  "DMA_RX", "1",
                                             "16B",  "on",    "32",   "Off", "48"};
    auto report = zorva::test::runClean(zorva::test::oneBlock("I2s_Setup", params));
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.codegen.error) << *b.codegen.error;
    // Derived by hand from the parameters: the first six stay in place, indexes 7 to 10 move up to
    // entries 6 to 9, and "16B" from index 6 follows at entry 10. DMA_RX then adds 2 for Rx and 3
    // for Tx.
    const std::vector<std::string> values = {"I2S3", "Slave", "Half", "Rx",  "DMA_RX", "1", "on",
                                             "32",   "Off",   "48",   "16B", "2",      "3"};
    auto rec = zorva::test::record(b);
    // Must stop the test on a mismatch, since the loop below indexes both expected lists with the
    // record's size.
    ASSERT_EQ(rec.size(), kSetupEntryOrder.size());
    for (std::size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].first, kSetupEntryOrder[i]) << i;
        EXPECT_EQ(rec[i].second, values[i]) << rec[i].first;
        EXPECT_EQ((*b.codegen.record)[i].kind, SSWRITE_VALUE_STR) << rec[i].first;
    }
    auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
    ASSERT_EQ(file.size(), 1u);
    ASSERT_EQ(file[0].settings.size(), 13u);
    // Checks the moved entry in the file too, so that the order is known to survive the writing
    // and not just the call.
    EXPECT_EQ(file[0].settings[10].name, "DataFormat");
    EXPECT_EQ(file[0].settings[10].value.text, "16B");
}

TEST(I2sSetup, SizeInputsFollowTheCheckBoxes) {
    struct Row {
        const char* rxIn;
        const char* txIn;
        int inputs;
    };
    // A size input appears only for a check box that reads exactly "on". The lower row tries other
    // case, an empty text and a trailing blank, and these count as off.
    const std::vector<Row> rows = {
        {"on", "on", 2}, {"on", "off", 1}, {"off", "on", 1}, {"off", "off", 0},
        {"On", "on", 1}, {"on", "ON", 1},  {"On", "On", 0},  {"", "on ", 0},
    };
    for (const auto& r : rows) {
        const std::string what = std::string(r.rxIn) + "/" + r.txIn;
        auto model = zorva::test::oneBlock("I2s_Setup", setupParams("IT_RX", r.rxIn, r.txIn));
        // Two steps make the expected number of output calls differ from a single call at
        // start-up.
        model.steps = 2;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        ASSERT_EQ(static_cast<int>(d.inputs.size()), r.inputs) << what;
        for (const auto& in : d.inputs) {
            EXPECT_EQ(in.width, 1) << what;
            EXPECT_EQ(in.type, SS_UINT16) << what << ": unconnected size inputs default to uint16";
            // The Rx and Tx inputs are treated alike, so one loop covers either input being
            // present without the other.
            EXPECT_FALSE(in.directFeedthrough) << what << ": feedthrough is never set";
            EXPECT_EQ(in.frame, FRAME_NO) << what << ": the frame proposal is accepted";
        }
        EXPECT_TRUE(d.outputs.empty()) << what;
        EXPECT_EQ(d.paramsExpected, 11);
        // The parameters must have been marked, and marked as not tunable; a parameter without a
        // mark is what the refused counts below expect.
        for (const auto& t : d.tunable) EXPECT_EQ(t, false) << what;
        ASSERT_EQ(d.genericCalls.size(), 1u) << what;
        EXPECT_EQ(d.genericCalls[0].code, 122);
        EXPECT_EQ(d.genericCalls[0].value, 1);
        EXPECT_FALSE(d.genericCalls[0].data);
        EXPECT_EQ(d.options, 0x20280000u) << what;
        EXPECT_EQ(d.simStateCompliance, 1);
        EXPECT_EQ(d.sampleTimeCount, 1);
        zorva::test::expectInheritedSampleTime(d);
        EXPECT_EQ(d.counts.discreteStates, 0);
        // The block's record is held as user data, so no pointer work is declared for it.
        EXPECT_EQ(d.counts.pointerWork, 0);
        EXPECT_TRUE(b.update.userData) << "the block keeps its record";
        EXPECT_EQ(b.simulation.outputsCalls, 2);
        EXPECT_EQ(b.simulation.updateCalls, 0) << "no mdlUpdate registered";
        // The check boxes go to the record as the host passed them.
        auto rec = zorva::test::record(b);
        ASSERT_EQ(rec.size(), 13u);
        // Entries 6 and 8 are the two check boxes. Text such as "On" is written unchanged although
        // it produced no input, so the record can differ from a plain on or off.
        EXPECT_EQ(rec[6].second, r.rxIn);
        EXPECT_EQ(rec[8].second, r.txIn);
    }
}

TEST(I2sSetup, AcceptsEveryTypeAndDefaultsEverySizeInputToUint16Unconditionally) {
    // Each declared size input is driven with a type through the block's setter; the default-type
    // method then sets uint16 on every one of them, over the driven type.
    struct Row {
        const char* rxIn;
        const char* txIn;
        // One entry per declared port, in port order. With Rx off, the Tx size input moves to port
        // 0, so the third row has a single entry.
        std::vector<DTypeId> driven;  // per declared port; -2 stands for the registered type
    };
    const std::vector<Row> rows = {
        {"on", "on", {SS_DOUBLE, SS_BOOLEAN}},
        {"on", "on", {-2, SS_INT8}},
        {"off", "on", {SS_UINT32}},
        {"on", "off", {SS_BOOLEAN}},
    };
    for (const auto& r : rows) {
        const std::string what = std::string(r.rxIn) + "/" + r.txIn;
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "I2s_Setup", setupParams("IT_TX", r.rxIn, r.txIn));
        // The identifier is known only once this instance's host has registered the type, which is
        // why the table uses -2 as a marker and resolves it in the loop below.
        const DTypeId registered = instance.host.types.registerType("I2S_SAMPLE");
        ASSERT_TRUE(instance.inst->bind()) << what;
        ASSERT_EQ(instance.decl().inputs.size(), r.driven.size()) << what;
        for (std::size_t p = 0; p < r.driven.size(); ++p) {
            DTypeId id = r.driven[p] == -2 ? registered : r.driven[p];
            ASSERT_TRUE(instance.inst->setInputPortDataType(static_cast<int>(p), id)) << what;
            // Confirms that the driven type was in place first. Without this, the uint16 found at
            // the end would not prove that anything had been overridden.
            EXPECT_EQ(instance.decl().inputs[p].type, id) << what << ": set on the port proposed";
        }
        auto* S = instance.inst->S();
        {
            // With every declared input driven, a model run would not ask for defaults, so the
            // method is called directly. The scope tells the host which method is running, because
            // host calls are checked against the method they are made in; it closes before the
            // results are read.
            zorva::host::CallScope scope(S, zorva::host::Method::SetDefaultPortDataTypes);
            S->methods->mdlSetDefaultPortDataTypes(S);
        }
        EXPECT_EQ(ssGetErrorStatus(S), nullptr);
        for (std::size_t p = 0; p < r.driven.size(); ++p)
            EXPECT_EQ(instance.decl().inputs[p].type, SS_UINT16) << what << ", port " << p;
        // The block keeps a record from bind onwards, so it has to be terminated before the leak
        // count can be expected to be zero.
        instance.inst->terminate();
        EXPECT_TRUE(instance.account.faults().empty()) << instance.account.faults().front();
        EXPECT_EQ(instance.account.leaks(), 0u);
    }
}

TEST(I2sSetup, DrivenRxInputIsOverriddenWhenTheHostAsksForDefaults) {
    // In a model the host asks for defaults because the Tx input is still open; the driven Rx
    // input is set to uint16 as well.
    auto model = zorva::test::oneBlock("I2s_Setup", setupParams("DMA_RX_TX", "on", "on"));
    // Drives port 0, the Rx size input, and leaves port 1 open, which is what makes the host ask.
    model.blocks[0].inputTypes = {{0, "double"}};
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.update.error) << *b.update.error;
    ASSERT_EQ(b.update.decl.unpack().inputs.size(), 2u);
    // Would still be double if the method filled only open ports, as the timer readout's does.
    EXPECT_EQ(b.update.decl.unpack().inputs[0].type, SS_UINT16);
    EXPECT_EQ(b.update.decl.unpack().inputs[1].type, SS_UINT16);
}

TEST(I2sSetup, HostConditionsAndWrongCounts) {
    struct Row {
        const char* what;
        std::size_t params;
        bool generic;
        bool writerFails;
        bool updateOk;
        bool recordWritten;
    };
    // The first two rows pass the count check and differ in what the host offers. A missing
    // generic service is tolerated and the record is still written; a failing writer spoils code
    // generation alone. The last two rows are one parameter short and one too many.
    const std::vector<Row> rows = {
        {"no generic service", 11, false, false, true, true},
        {"failing settings writer", 11, true, true, true, false},
        {"10 parameters", 10, true, false, false, false},
        {"12 parameters", 12, true, false, false, false},
    };
    for (const auto& r : rows) {
        auto params = setupParams("IT_RX", "on", "on");
        // Eleven leaves the list as it is, ten drops the last text, and twelve appends an "x".
        params.resize(r.params, "x");
        auto model = zorva::test::oneBlock("I2s_Setup", params);
        model.host.generic = r.generic;
        model.host.writerFails = r.writerFails;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        EXPECT_EQ(!b.update.error, r.updateOk) << r.what;
        EXPECT_EQ(b.codegen.record.has_value(), r.recordWritten) << r.what;
        const auto& d = b.update.decl.unpack();
        // Holds for the refused rows too: the record is created first, so an instance that is then
        // turned down still has one to release.
        EXPECT_TRUE(b.update.userData) << r.what << ": the record exists before the count check";
        if (r.updateOk) {
            EXPECT_EQ(d.inputs.size(), 2u) << r.what;
            // Without the service the block must skip the call rather than fail.
            EXPECT_EQ(d.genericCalls.size(), r.generic ? 1u : 0u) << r.what;
        } else {
            EXPECT_TRUE(d.inputs.empty()) << r.what;
            EXPECT_TRUE(d.genericCalls.empty()) << r.what;
            EXPECT_FALSE(d.options) << r.what;
            // A refused block has marked no parameter, as opposed to having marked it false.
            for (const auto& t : d.tunable) EXPECT_FALSE(t) << r.what;
        }
        if (r.writerFails) {
            ASSERT_TRUE(b.codegen.error);
            // The error names the host call that failed; the rest of its wording is left open.
            EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos);
        }
    }
}

// ---- Read block ---------------------------------------------------------------------------------

TEST(I2sFetch, PortsFollowTheCheckBoxes) {
    struct Row {
        const char* offsetIn;
        const char* outputData;
        int inputs;
        int outputs;
    };
    // Two outputs are fixed and a third appears when the last text is exactly "on"; the offset
    // input follows the same rule. So "On" with "on" gives no input and three outputs, and "on"
    // with "ON" gives one input and two.
    const std::vector<Row> rows = {
        {"off", "off", 0, 2}, {"on", "off", 1, 2}, {"off", "on", 0, 3}, {"on", "on", 1, 3},
        {"On", "on", 0, 3},   {"on", "ON", 1, 2},  {"", "", 0, 2},
    };
    for (const auto& r : rows) {
        const std::string what = std::string(r.offsetIn) + "/" + r.outputData;
        const std::vector<std::string> params = {"I2S2", r.offsetIn, "4", r.outputData};
        auto report = zorva::test::runClean(zorva::test::oneBlock("I2s_Fetch", params));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        ASSERT_EQ(static_cast<int>(d.inputs.size()), r.inputs) << what;
        ASSERT_EQ(static_cast<int>(d.outputs.size()), r.outputs) << what;
        if (r.inputs == 1) {
            EXPECT_EQ(d.inputs[0].width, 1) << what;
            EXPECT_EQ(d.inputs[0].type, SS_UINT16) << what;
            EXPECT_FALSE(d.inputs[0].directFeedthrough) << what;
            EXPECT_EQ(d.inputs[0].frame, FRAME_NO) << what;
        }
        EXPECT_EQ(d.outputs[0].width, 1) << what;
        // Output 0 gets uint16 from the default-type method, whereas the uint32 of output 1 is set
        // when the ports are declared and is not open to proposals.
        EXPECT_EQ(d.outputs[0].type, SS_UINT16) << what;
        EXPECT_EQ(d.outputs[1].width, 1) << what;
        EXPECT_EQ(d.outputs[1].type, SS_UINT32) << what;
        if (r.outputs == 3) {
            EXPECT_EQ(d.outputs[2].width, 1) << what << ": default dimension";
            EXPECT_EQ(d.outputs[2].dims, std::vector<int>{1}) << what;
            EXPECT_EQ(d.outputs[2].type, SS_UINT16) << what;
        }
        // The port sample time is left unset here, unlike in the timer readout, which sets -1 on
        // each output.
        for (const auto& o : d.outputs) EXPECT_FALSE(o.sampleTime) << what;
        EXPECT_EQ(d.paramsExpected, 4);
        for (const auto& t : d.tunable) EXPECT_EQ(t, false) << what;
        EXPECT_TRUE(d.genericCalls.empty()) << what;
        EXPECT_EQ(d.options, 0x20080000u) << what;
        EXPECT_EQ(d.simStateCompliance, 1);
        EXPECT_EQ(d.sampleTimeCount, 1);
        EXPECT_FALSE(b.update.userData) << what;
        EXPECT_EQ(b.simulation.updateCalls, 0) << "no mdlUpdate registered";
        auto rec = zorva::test::record(b);
        // The record repeats the four parameters in their own order with nothing derived, so the
        // check boxes appear exactly as given.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"I2Sx", "I2S2"}, {"OffsetIn", r.offsetIn}, {"OffsetVal", "4"}, {"outputData", r.outputData}};
        EXPECT_EQ(rec, expected) << what;
    }
}

TEST(I2sFetch, TypeProposalsTakeOnlyTheBuiltInNumericTypes) {
    struct Row {
        const char* what;
        bool input;
        int port;
        // A registered type has no fixed identifier to put in a table, so an empty value stands
        // for it and is replaced after registration.
        std::optional<DTypeId> id;  // nullopt: the registered type
        bool accepted;
    };
    // The last row shows that the output method does not use the port number: a proposal for
    // output 1 sets the type of output 0. A change that honours the number would let a proposal
    // reach the fixed uint32 output.
    const std::vector<Row> rows = {
        {"boolean on the data output", false, 0, SS_BOOLEAN, false},
        {"int8 on the data output", false, 0, SS_INT8, true},
        {"uint32 on the data output", false, 0, SS_UINT32, true},
        {"double on the offset input", true, 0, SS_DOUBLE, true},
        {"boolean on the offset input", true, 0, SS_BOOLEAN, false},
        {"-1 on the data output", false, 0, DYNAMICALLY_TYPED, false},
        {"-1 on the offset input", true, 0, DYNAMICALLY_TYPED, false},
        {"a registered type on the data output", false, 0, std::nullopt, false},
        {"a registered type on the offset input", true, 0, std::nullopt, false},
        {"uint8 proposed for output 1 lands on output 0", false, 1, SS_UINT8, true},
    };
    for (const auto& r : rows) {
        // Both check boxes are on, so the offset input and all three outputs exist in each row.
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "I2s_Fetch", {"I2S2", "on", "0", "on"});
        const DTypeId registered = instance.host.types.registerType("I2S_SAMPLE");
        ASSERT_TRUE(instance.inst->bind()) << r.what;
        const DTypeId id = r.id.value_or(registered);
        bool ok = r.input ? instance.inst->setInputPortDataType(r.port, id)
                          : instance.inst->setOutputPortDataType(r.port, id);
        EXPECT_EQ(ok, r.accepted) << r.what;
        const auto& d = instance.decl();
        // Looks at port 0 whatever port was proposed, because that is where an accepted type ends
        // up.
        const DTypeId port0 = r.input ? d.inputs[0].type : d.outputs[0].type;
        if (r.accepted) {
            EXPECT_FALSE(instance.inst->error()) << r.what;
            EXPECT_EQ(port0, id) << r.what;
        } else {
            EXPECT_EQ(instance.inst->error(), std::optional<std::string>(kRefused)) << r.what;
            // A refusal must leave the port as it was, besides setting the error.
            EXPECT_EQ(port0, DYNAMICALLY_TYPED) << r.what << ": the port is left open";
        }
        EXPECT_EQ(d.outputs[1].type, SS_UINT32) << r.what << ": the fixed output is never changed";
        instance.inst->terminate();
        EXPECT_TRUE(instance.account.faults().empty()) << r.what << ": " << instance.account.faults().front();
        EXPECT_EQ(instance.account.leaks(), 0u);
    }
}

TEST(I2sFetch, ABooleanSignalOnTheDataOutputFailsTheModelUpdate) {
    auto model = zorva::test::oneBlock("I2s_Fetch", {"I2S2", "off", "0", "off"});
    // Output 0 is the number in the map; the same type was refused above when proposed by hand,
    // and here the refusal has to travel through a whole model update.
    model.blocks[0].outputTypes = {{0, "boolean"}};
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    EXPECT_EQ(b.update.error, std::optional<std::string>(kRefused));
    // The update stopped at the refusal, so no default was filled in afterwards.
    EXPECT_EQ(b.update.decl.unpack().outputs[0].type, DYNAMICALLY_TYPED);
    EXPECT_FALSE(report.ok());
}

TEST(I2sFetch, DefaultTypesOverrideADrivenTypeWhenTheHostAsks) {
    struct Row {
        const char* what;
        std::map<int, std::string> inputTypes, outputTypes;
        DTypeId input, output;
    };
    // One open port is enough to make the host ask, and the method then writes uint16 over the
    // driven int8 as well. In the second row both ports are driven, the method is not called, and
    // double and int8 remain.
    const std::vector<Row> rows = {
        // the offset input is still open, so the host asks and the data output becomes uint16
        {"data output driven, offset open", {}, {{0, "int8"}}, SS_UINT16, SS_UINT16},
        // nothing left open: the host does not ask, and the driven types stay
        {"both driven", {{0, "double"}}, {{0, "int8"}}, SS_DOUBLE, SS_INT8},
    };
    for (const auto& r : rows) {
        auto model = zorva::test::oneBlock("I2s_Fetch", {"I2S2", "on", "0", "off"});
        model.blocks[0].inputTypes = r.inputTypes;
        model.blocks[0].outputTypes = r.outputTypes;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << r.what << ": " << *b.update.error;
        EXPECT_EQ(b.update.decl.unpack().inputs[0].type, r.input) << r.what;
        EXPECT_EQ(b.update.decl.unpack().outputs[0].type, r.output) << r.what;
        EXPECT_EQ(b.update.decl.unpack().outputs[1].type, SS_UINT32) << r.what;
    }
}

TEST(I2sFetch, DataVectorTakesTheProposedWidthOrTheDefault) {
    struct Row {
        const char* what;
        std::optional<int> proposed;
        bool dimensionService;
        int width;
    };
    // A proposed width counts only if the host has the dimension service; without it, the 8 in the
    // fourth row is lost and the default of 1 applies.
    const std::vector<Row> rows = {
        {"width 8 proposed", 8, true, 8},
        {"width 1 proposed", 1, true, 1},
        {"nothing proposed", std::nullopt, true, 1},
        {"width 8 proposed to a host without the dimension service", 8, false, 1},
        {"nothing proposed, no dimension service", std::nullopt, false, 1},
    };
    for (const auto& r : rows) {
        auto model = zorva::test::oneBlock("I2s_Fetch", {"I2S2", "off", "0", "on"});
        // Port 2 is the data vector, which exists here because the last parameter is "on". Where
        // nothing is proposed the map stays empty.
        if (r.proposed) model.blocks[0].outputWidths = {{2, *r.proposed}};
        model.host.dimensionInfo = r.dimensionService;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << r.what << ": " << *b.update.error;
        ASSERT_EQ(b.update.decl.unpack().outputs.size(), 3u);
        EXPECT_EQ(b.update.decl.unpack().outputs[2].width, r.width) << r.what;
        // The vector is one-dimensional: a width of 8 is stored as the dimension list {8}, so
        // width and list have to agree.
        EXPECT_EQ(b.update.decl.unpack().outputs[2].dims, std::vector<int>{r.width}) << r.what;
        EXPECT_EQ(b.update.decl.unpack().outputs[0].width, 1) << r.what;
        EXPECT_FALSE(b.codegen.error) << r.what;
    }
}

TEST(I2sFetch, WrongCountsDeclareNothing) {
    // One too few and one too many. With "on" in every place, a block that declared ports before
    // checking the count would show an input and a third output.
    for (std::size_t n : {std::size_t{3}, std::size_t{5}}) {
        auto report = zorva::test::runClean(zorva::test::oneBlock("I2s_Fetch", std::vector<std::string>(n, "on")));
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error);
        EXPECT_NE(b.update.error->find("expects 4 dialog parameters"), std::string::npos);
        EXPECT_TRUE(b.update.decl.unpack().inputs.empty());
        EXPECT_TRUE(b.update.decl.unpack().outputs.empty());
        EXPECT_FALSE(b.update.decl.unpack().options);
        // Unlike the configuration block, this one has no record, whether the count is right or
        // wrong.
        EXPECT_FALSE(b.update.userData);
        EXPECT_FALSE(b.codegen.record);
    }
}

// ---- Stream control modules -----------------------------------------------------------------------

const std::vector<std::string> kStreamModules = {"I2s_Continue", "I2s_Hold", "I2s_Halt"};

// The modules differ in name only as far as the record goes, so one set of expectations serves all
// three. The texts include an empty one and one with quotes and braces, which must come through
// unchanged.
TEST(I2sStream, TheThreeModulesWriteIdenticalRecords) {
    for (const std::string text : {"I2S2", "", "I2S3 \"quoted\" {brace}"}) {
        // One model holding every module twice, as a model may hold any number of them.
        zorva::runner::Model model;
        model.steps = 2;
        for (int copy = 0; copy < 2; ++copy)
            for (const auto& m : kStreamModules) {
                // Builds a one-block model just to take its block, so that each block is set up
                // the way the other tests do it.
                auto one = zorva::test::oneBlock(m, {text});
                // The copy number keeps the six block names apart, for example "I2s_Hold 0" and
                // "I2s_Hold 1", so a failure message points to one block.
                one.blocks[0].name = m + " " + std::to_string(copy);
                model.blocks.push_back(one.blocks[0]);
            }
        auto report = zorva::test::run(model);
        ASSERT_TRUE(report.ok()) << text;
        ASSERT_EQ(report.blocks.size(), 6u);
        for (const auto& b : report.blocks) {
            // The model was started with run instead of runClean, so the cleanliness of each block
            // is checked here.
            zorva::test::expectClean(b);
            const auto& d = b.update.decl.unpack();
            EXPECT_TRUE(d.inputs.empty()) << b.name;
            EXPECT_TRUE(d.outputs.empty()) << b.name;
            EXPECT_EQ(d.paramsExpected, 1) << b.name;
            ASSERT_EQ(d.tunable.size(), 1u);
            EXPECT_EQ(d.tunable[0], false) << b.name;
            EXPECT_EQ(d.options, 0x20080000u) << b.name;
            EXPECT_EQ(d.simStateCompliance, 1) << b.name;
            EXPECT_EQ(d.sampleTimeCount, 1) << b.name;
            EXPECT_TRUE(d.genericCalls.empty()) << b.name;
            EXPECT_FALSE(b.update.userData) << b.name;
            EXPECT_EQ(b.simulation.outputsCalls, 2) << b.name;
            EXPECT_EQ(b.simulation.updateCalls, 0) << b.name;
            auto rec = zorva::test::record(b);
            // The single entry holds the instance text and nothing about the command, so the
            // record alone does not tell the three modules apart.
            const std::vector<std::pair<std::string, std::string>> expected = {{"I2Sx", text}};
            EXPECT_EQ(rec, expected) << b.name;
            EXPECT_EQ((*b.codegen.record)[0].kind, SSWRITE_VALUE_STR);
        }
    }
}

TEST(I2sStream, EachModuleRefusesToBindUnderAnotherOfTheNames) {
    for (const auto& module : kStreamModules) {
        for (const auto& asked : kStreamModules) {
            // A module under its own name is the valid case, so it is skipped; six mismatched
            // pairs remain.
            if (asked == module) continue;
            auto model = zorva::test::oneBlock(module, {"I2S2"});
            // The block still loads the module itself, but its SimStruct carries the other name,
            // so the two disagree at bind.
            model.blocks[0].simstructName = asked;
            auto report = zorva::test::runClean(model);
            const auto& b = report.blocks[0];
            ASSERT_TRUE(b.update.error) << module << " as " << asked;
            const std::string& e = *b.update.error;
            // A result of 0 from rfind with start position 0 means that the message begins with
            // this identifier. The two checks after it want both names in quotes, to show which
            // one was loaded and which was asked for.
            EXPECT_EQ(e.rfind("Simulink:SFunctions:SimStructSFunctionNameMismatch", 0), 0u) << e;
            EXPECT_NE(e.find("'" + module + "'"), std::string::npos) << e;
            EXPECT_NE(e.find("'" + asked + "'"), std::string::npos) << e;
            // The parameter count is among the first things a block declares, so its absence shows
            // that binding failed before the module's own code was entered.
            EXPECT_FALSE(b.update.decl.unpack().paramsExpected) << "no method ran";
            EXPECT_FALSE(b.codegen.record);
        }
    }
}

TEST(I2sStream, WrongCountsDeclareNothing) {
    for (const auto& m : kStreamModules) {
        // The modules take one parameter, so these are the nearest wrong counts on either side,
        // with zero doubling as the empty list.
        for (std::size_t n : {std::size_t{0}, std::size_t{2}}) {
            auto report = zorva::test::runClean(zorva::test::oneBlock(m, std::vector<std::string>(n, "I2S2")));
            const auto& b = report.blocks[0];
            ASSERT_TRUE(b.update.error) << m;
            // The message keeps the plural even for an expected count of one, so the text must be
            // matched as it stands.
            EXPECT_NE(b.update.error->find("expects 1 dialog parameters, " + std::to_string(n) + " given"),
                      std::string::npos)
                << *b.update.error;
            EXPECT_FALSE(b.update.decl.unpack().options) << m;
            EXPECT_FALSE(b.update.decl.unpack().sampleTimeCount) << m;
            EXPECT_FALSE(b.codegen.record) << m;
        }
    }
}

}  // namespace
