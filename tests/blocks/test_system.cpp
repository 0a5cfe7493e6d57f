// The microcontroller configuration block and the memory copy block, loaded as modules.
#include "harness.hpp"

#include <optional>

namespace {

using Record = std::vector<std::pair<std::string, std::string>>;

const std::string kModeLine = "----------->SFUNC MODE: ";
const std::string kSimTargetLine = "----------->Model reference simulation target is building\n";
const std::string kCoderTargetLine = "----------->Model reference Simulink(R) Coder(TM) target is building\n";
std::string mcuLine(const std::string& name) { return "----------->ZORVA MCU:" + name + "\n"; }

// A model of one block that runs only the phases asked for.
zorva::runner::Model phases(zorva::runner::Model m, bool update, bool codegen) {
    // One flag switches both the update and the simulation phase. A model with update false and
    // codegen true therefore prints only the lines of code generation, and the tests can compare
    // the whole printed text.
    m.runUpdate = update;
    m.runSimulation = update;
    m.runCodegen = codegen;
    return m;
}

// ---- Mcu_Setup ----------------------------------------------------------------------------------

TEST(McuSetup, DeclaresNoPortsNoUserDataAndTheCommonClosing) {
    auto report = zorva::test::runClean(zorva::test::oneBlock("Mcu_Setup", {"board.zcfg", "ZORVA32MC46"}));
    const auto& b = report.blocks[0];
    ASSERT_FALSE(b.update.error) << *b.update.error;
    const auto& d = b.update.decl.unpack();
    EXPECT_TRUE(d.inputs.empty());
    EXPECT_TRUE(d.outputs.empty());
    EXPECT_EQ(d.paramsExpected, 2);
    EXPECT_EQ(d.tunable, (std::vector<std::optional<bool>>{false, false}));
    EXPECT_EQ(d.sampleTimeCount, 1);
    zorva::test::expectInheritedSampleTime(d);
    EXPECT_TRUE(d.modelReferenceDefaultInheritance);
    EXPECT_EQ(d.options, 0x20080000u);
    EXPECT_EQ(d.simStateCompliance, 1);
    zorva::test::expectNoStatesOrWork(d);
    EXPECT_TRUE(d.genericCalls.empty());
    EXPECT_FALSE(b.update.userData);
    EXPECT_EQ(b.simulation.outputsCalls, 1);
    EXPECT_EQ(b.simulation.updateCalls, 0) << "no mdlUpdate registered";
    ASSERT_TRUE(b.apiVersion);
    EXPECT_EQ((*b.apiVersion)[0], 131467u);
}

// Each simulation mode's line, printed by mdlInitializeSizes once per call.
TEST(McuSetup, PrintsTheLineOfEachSimulationMode) {
    struct Case {
        SS_SimMode mode;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {SS_SIMMODE_NORMAL, kModeLine + "SS_SIMMODE_NORMAL\n"},
        {SS_SIMMODE_SIZES_CALL_ONLY, kModeLine + "SS_SIMMODE_SIZES_CALL_ONLY\n"},
        {SS_SIMMODE_EXTERNAL, kModeLine + "SS_SIMMODE_EXTERNAL\n"},
        {SS_SIMMODE_RTWGEN, kModeLine + "SS_SIMMODE_RTWGEN\n" + kCoderTargetLine},
        {static_cast<SS_SimMode>(7), kModeLine + "other\n"},
        {static_cast<SS_SimMode>(-1), kModeLine + "other\n"},
    };
    for (const auto& c : cases) {
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "Mcu_Setup", {"p.zcfg", "ZORVA32"}, c.mode);
        ASSERT_TRUE(instance.inst->bind()) << c.mode;
        EXPECT_EQ(instance.account.printed(), c.printed) << c.mode;
        EXPECT_TRUE(instance.decl().inputs.empty());
        EXPECT_EQ(instance.decl().options, 0x20080000u) << c.mode;
        EXPECT_TRUE(instance.account.faults().empty()) << c.mode;
    }
    // Through the runner: every update mode prints its line in the update phase, one per instance.
    const std::vector<std::pair<SS_SimMode, const char*>> modes = {
        {SS_SIMMODE_NORMAL, "SS_SIMMODE_NORMAL"},
        {SS_SIMMODE_SIZES_CALL_ONLY, "SS_SIMMODE_SIZES_CALL_ONLY"},
        {SS_SIMMODE_EXTERNAL, "SS_SIMMODE_EXTERNAL"},
    };
    for (const auto& [mode, name] : modes) {
        auto model = phases(zorva::test::oneBlock("Mcu_Setup", {"p.zcfg", "ZORVA32"}), true, false);
        model.updateMode = mode;
        model.steps = 3;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        EXPECT_EQ(b.account->printed(), kModeLine + name + "\n") << name;
        EXPECT_FALSE(b.codegen.record);
    }
}

// Builds one after another through the same loaded module: the target of each build decides the
// second line and whether the lowered name or the simulation marker is written.
TEST(McuSetup, TheTargetOfEachBuildDecidesTheWrittenName) {
    struct Case {
        bool modelReferenceSimTarget;
        std::string mcuName;
        std::string targetLine;
        std::string written;
    };
    const std::vector<Case> builds = {
        {false, "ZORVA32MC460", kCoderTargetLine, "zorva32"},
        {true, "ZORVA32MC460", kSimTargetLine, "simu_zo"},
        {true, "abc", kSimTargetLine, "simu_zo"},
        {false, "ZORVA32MC460", kCoderTargetLine, "zorva32"},  // a later build: the name again
        {false, "ZRV", kCoderTargetLine, "zrv"},
        {true, "", kSimTargetLine, "simu_zo"},
    };
    for (std::size_t i = 0; i < builds.size(); ++i) {
        const auto& c = builds[i];
        auto model = phases(zorva::test::oneBlock("Mcu_Setup", {"motor.zcfg", c.mcuName}), false, true);
        model.modelReferenceSimTarget = c.modelReferenceSimTarget;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << *b.codegen.error;
        EXPECT_EQ(b.account->printed(), kModeLine + "SS_SIMMODE_RTWGEN\n" + c.targetLine + mcuLine(c.written))
            << "build " << i;
        EXPECT_EQ(zorva::test::record(b), (Record{{"Ioc_Path", "motor.zcfg"}, {"MCU_Name", c.written}}))
            << "build " << i;
    }
}

// The short name: seven bytes at most, each through tolower, never taken as a format.
TEST(McuSetup, WritesTheShortLoweredName) {
    struct Case {
        std::string mcuName;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"ZORVAFOURX", "zorvafo"},  // ten capitals: the first seven
        {"ZRV", "zrv"},             // three characters: all of them
        {"ZORVA32", "zorva32"},     // exactly seven
        {"Z4_0_9_X1", "z4_0_9_"},   // digits and underscores unchanged
        {"12_34_5678", "12_34_5"},
        {"MiXeD CaSe", "mixed c"},
        {"%%%%%%%%%%", "%%%%%%%"},  // printed as an argument, not interpreted
        {"%s%n%x", "%s%n%x"},
        {"ZOR\xC3\x84VA1", "zor\xC3\x84va"},  // bytes outside A to Z pass unchanged
        {"", ""},
    };
    for (const auto& c : cases) {
        auto model = phases(zorva::test::oneBlock("Mcu_Setup", {"C:/Projects/My Motor/motor.zcfg", c.mcuName}), false,
                            true);
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << *b.codegen.error;
        ASSERT_TRUE(b.codegen.record) << c.mcuName;
        ASSERT_EQ(b.codegen.record->size(), 2u);
        for (const auto& e : *b.codegen.record) EXPECT_EQ(e.kind, SSWRITE_VALUE_STR);
        EXPECT_EQ(zorva::test::record(b),
                  (Record{{"Ioc_Path", "C:/Projects/My Motor/motor.zcfg"}, {"MCU_Name", c.written}}))
            << c.mcuName;
        EXPECT_EQ(b.account->printed(), kModeLine + "SS_SIMMODE_RTWGEN\n" + kCoderTargetLine + mcuLine(c.written))
            << c.mcuName;
        auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
        ASSERT_EQ(file.size(), 1u);
        ASSERT_EQ(file[0].settings.size(), 2u);
        EXPECT_EQ(file[0].settings[1].value.text, c.written);
    }
}

// The flag belongs to the loaded module: whatever instance made the last code-generation sizes
// call decides what every instance writes; other modes, and a refused count, leave it alone.
TEST(McuSetup, TheLastCodeGenerationSizesCallOfAnyInstanceDecides) {
    struct Call {
        SS_SimMode mode;
        bool simTarget;
        int params;  // 2, or a wrong count
    };
    struct Case {
        const char* what;
        std::vector<Call> sizes;  // sizes calls of further instances, in order, after the first
        std::string written;      // by the first instance's mdlRTW, itself sized for the sim target
    };
    const std::vector<Case> cases = {
        {"nothing after it", {}, "simu_zo"},
        {"another instance builds for the coder target", {{SS_SIMMODE_RTWGEN, false, 2}}, "zorva32"},
        {"coder, then sim target", {{SS_SIMMODE_RTWGEN, false, 2}, {SS_SIMMODE_RTWGEN, true, 2}}, "simu_zo"},
        {"a normal simulation", {{SS_SIMMODE_NORMAL, false, 2}}, "simu_zo"},
        {"a sizes-only call", {{SS_SIMMODE_SIZES_CALL_ONLY, false, 2}}, "simu_zo"},
        {"an external-mode call", {{SS_SIMMODE_EXTERNAL, false, 2}}, "simu_zo"},
        {"an unknown mode", {{static_cast<SS_SimMode>(9), false, 2}}, "simu_zo"},
        {"a coder build with a wrong count", {{SS_SIMMODE_RTWGEN, false, 3}}, "simu_zo"},
    };
    for (const auto& c : cases) {
        zorva::test::BlockUnderTest first(zorva::test::modules(), "Mcu_Setup", {"a.zcfg", "ZORVA32M4"},
                                          SS_SIMMODE_RTWGEN);
        first.inst->S()->modelReferenceSimTarget = true;
        ASSERT_TRUE(first.inst->bind()) << c.what;
        std::vector<std::unique_ptr<zorva::test::BlockUnderTest>> others;
        for (const auto& call : c.sizes) {
            std::vector<std::string> params(static_cast<std::size_t>(call.params), "ZORVA99");
            others.push_back(
                std::make_unique<zorva::test::BlockUnderTest>(zorva::test::modules(), "Mcu_Setup", params, call.mode));
            others.back()->inst->S()->modelReferenceSimTarget = call.simTarget;
            EXPECT_EQ(others.back()->inst->bind(), call.params == 2) << c.what;
            if (call.params != 2) {
                EXPECT_EQ(others.back()->account.printed(), "") << "no line for a wrong count";
            }
        }
        ASSERT_TRUE(first.inst->rtw()) << c.what;
        ASSERT_TRUE(first.inst->S()->record);
        EXPECT_EQ((*first.inst->S()->record)[1].text, c.written) << c.what;
        EXPECT_NE(first.account.printed().find(mcuLine(c.written)), std::string::npos) << c.what;
        first.inst->terminate();
        EXPECT_TRUE(first.account.faults().empty());
        EXPECT_EQ(first.account.leaks(), 0u);
    }
    // Two instances of one model, both sized for the sim target before either writes.
    auto model = phases(zorva::test::oneBlock("Mcu_Setup", {"a.zcfg", "ZORVA32M4"}), false, true);
    model.blocks.push_back(model.blocks[0]);
    model.blocks[1].name = "second";
    model.blocks[1].params = zorva::test::texts({"b.zcfg", "ZORVA77"});
    model.modelReferenceSimTarget = true;
    auto report = zorva::test::runClean(model);
    for (const auto& b : report.blocks) {
        EXPECT_EQ(zorva::test::record(b)[1].second, "simu_zo") << b.name;
    }
}

TEST(McuSetup, BadInputIsRefusedClearlyAndPrintsNothing) {
    struct Case {
        const char* what;
        zorva::runner::Model model;
        std::string updateError;
    };
    auto numeric = zorva::test::oneBlock("Mcu_Setup", {"a.zcfg", "x"});
    numeric.blocks[0].params[1] = zorva::host::ParamValue::fromNumber(446);
    const std::vector<Case> cases = {
        {"one parameter", zorva::test::oneBlock("Mcu_Setup", {"a.zcfg"}),
         "block \"Mcu_Setup\" (Mcu_Setup) expects 2 dialog parameters, 1 given"},
        {"three parameters", zorva::test::oneBlock("Mcu_Setup", {"a.zcfg", "ZORVA32", "x"}),
         "block \"Mcu_Setup\" (Mcu_Setup) expects 2 dialog parameters, 3 given"},
        {"a numeric MCU_Name", numeric,
         "Mcu_Setup: parameter 1 (MCU_Name): must be a text, but the host passed a numeric array"},
    };
    for (const auto& c : cases) {
        auto report = zorva::test::runClean(c.model);
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error) << c.what;
        EXPECT_EQ(*b.update.error, c.updateError) << c.what;
        EXPECT_FALSE(b.update.decl.unpack().options) << c.what;
        EXPECT_EQ(b.account->printed(), "") << c.what;
        EXPECT_FALSE(b.codegen.record) << c.what;
        EXPECT_FALSE(report.ok());
    }
}

TEST(McuSetup, AFailingSettingsWriterEndsAfterTheNameLineAndLeaksNothing) {
    auto model = phases(zorva::test::oneBlock("Mcu_Setup", {"a.zcfg", "ZORVA32M4"}), false, true);
    model.host.writerFails = true;
    auto report = zorva::test::runClean(model);
    const auto& b = report.blocks[0];
    ASSERT_TRUE(b.codegen.error);
    EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos);
    EXPECT_FALSE(b.codegen.record);
    EXPECT_EQ(b.account->printed(), kModeLine + "SS_SIMMODE_RTWGEN\n" + kCoderTargetLine + mcuLine("zorva32"));
}

// ---- Mem_Transfer -------------------------------------------------------------------------------

const std::string kSrcPointer = "Data src pointer";
// The pointer texts must match exactly for a port to become an address. Another case or a trailing
// blank turns it into an ordinary signal port, and no error is reported.
const std::string kDstPointer = "Data dst pointer";

// An expected width and type. It serves for ports after propagation as well as for the open forms
// that mdlInitializeSizes declares.
struct Port {
    int width;
    DTypeId type;
};

// The facts of a data port (source, destination) and of an optional one (offset, size).
void expectDataPort(const zorva::host::InputPort& p, const std::string& where) {
    // Comparing with true also rejects a flag the block left unset.
    EXPECT_EQ(p.directFeedthrough, true) << where;
    EXPECT_EQ(p.overwritable, true) << where;
    EXPECT_EQ(p.optimOpts, SS_NOT_REUSABLE_AND_GLOBAL) << where;
}
// Accepts a flag that is unset as well as one set to false, since both leave the port without
// direct feedthrough and not overwritable.
void expectOptionalPort(const zorva::host::InputPort& p, const std::string& where) {
    EXPECT_FALSE(p.directFeedthrough.value_or(false)) << where;
    EXPECT_FALSE(p.overwritable.value_or(false)) << where;
    EXPECT_FALSE(p.optimOpts) << where;
}

TEST(MemTransfer, PortsInEveryConfiguration) {
    struct Case {
        const char* what;
        std::vector<std::string> params;
        std::map<int, int> widths;         // proposed by the connected signals
        std::map<int, std::string> types;  // driven by the connected signals
        std::vector<Port> ports;           // after propagation: source, destination, ...
        const char* srcPt;
        const char* dstPt;
        bool dimensionService = true;
    };
    const std::vector<Case> cases = {
        {"both addresses, no optional inputs",
         {kSrcPointer, kDstPointer, "off", "0", "off", "16", "uint8"},
         {},
         {},
         {{1, SS_UINT32}, {1, SS_UINT32}},
         "1",
         "1"},
        {"a source pointer text in another case is a signal",
         {"data src pointer", kDstPointer, "off", "0", "off", "16", "uint8"},
         {},
         {},
         {{512, SS_UINT16}, {1, SS_UINT32}},
         "0",
         "1"},
        {"a destination pointer text with a trailing blank is a signal",
         {kSrcPointer, kDstPointer + " ", "off", "0", "off", "16", "uint8"},
         {},
         {},
         {{1, SS_UINT32}, {512, SS_UINT16}},
         "1",
         "0"},
        {"open signals without a size input default to 512 and uint16",
         {"Data src", "Data dst", "off", "0", "off", "64", "int16"},
         {},
         {},
         {{512, SS_UINT16}, {512, SS_UINT16}},
         "0",
         "0"},
        {"open signals with the size input take its width 1",
         {"Data src", "Data dst", "off", "0", "on", "", "int16"},
         {},
         {},
         {{1, SS_UINT16}, {1, SS_UINT16}, {1, SS_UINT16}},
         "0",
         "0"},
        {"offset and size inputs: ports 2 and 3",
         {"Data src", kDstPointer, "on", "", "on", "", "uint32"},
         {},
         {{2, "int32"}, {3, "uint8"}},
         {{1, SS_UINT16}, {1, SS_UINT32}, {1, SS_INT32}, {1, SS_UINT8}},
         "0",
         "1"},
        {"only the offset input: port 2",
         {"Data src", "Data dst", "on", "", "off", "8", "uint32"},
         {},
         {{2, "double"}},
         {{512, SS_UINT16}, {512, SS_UINT16}, {1, SS_DOUBLE}},
         "0",
         "0"},
        {"a check box other than exactly on is off",
         {kSrcPointer, kDstPointer, "On", "1", "ON", "2", "uint8"},
         {},
         {},
         {{1, SS_UINT32}, {1, SS_UINT32}},
         "1",
         "1"},
        {"driven types and proposed widths are taken",
         {"Data src", "Data dst", "off", "0", "on", "", "int8"},
         {{0, 16}, {1, 32}},
         {{0, "int8"}, {1, "single"}},
         {{16, SS_INT8}, {32, SS_SINGLE}, {1, SS_UINT16}},
         "0",
         "0"},
        {"an address input keeps uint32 and width 1 whatever is connected",
         {kSrcPointer, "Data dst", "off", "0", "off", "4", "uint8"},
         {{0, 8}, {1, 8}},
         {{0, "double"}, {1, "boolean"}},
         {{1, SS_UINT32}, {8, SS_BOOLEAN}},
         "1",
         "0"},
        {"without the host's dimension service a proposal is not taken",
         {"Data src", "Data dst", "off", "0", "off", "4", "uint8"},
         {{0, 8}},
         {},
         {{512, SS_UINT16}, {512, SS_UINT16}},
         "0",
         "0",
         false},
    };
    const std::vector<std::string> names = {"SRC", "DST", "OffsetIn", "OffsetVal", "SizeIn", "SizeVal", "DataType"};
    for (const auto& c : cases) {
        auto model = zorva::test::oneBlock("Mem_Transfer", c.params);
        model.blocks[0].inputWidths = c.widths;
        model.blocks[0].inputTypes = c.types;
        model.host.dimensionInfo = c.dimensionService;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_TRUE(d.outputs.empty()) << c.what;
        ASSERT_EQ(d.inputs.size(), c.ports.size()) << c.what;
        for (std::size_t p = 0; p < c.ports.size(); ++p) {
            std::string where = std::string(c.what) + ", port " + std::to_string(p);
            EXPECT_EQ(d.inputs[p].width, c.ports[p].width) << where;
            EXPECT_EQ(d.inputs[p].type, c.ports[p].type) << where;
            EXPECT_EQ(d.inputs[p].frame, FRAME_NO) << where;
            if (p < 2)
                expectDataPort(d.inputs[p], where);
            else
                expectOptionalPort(d.inputs[p], where);
        }
        ASSERT_FALSE(b.codegen.error) << c.what << ": " << *b.codegen.error;
        Record expected;
        for (std::size_t k = 0; k < names.size(); ++k) expected.emplace_back(names[k], c.params[k]);
        expected.emplace_back("SrcPt", c.srcPt);
        expected.emplace_back("DstPt", c.dstPt);
        EXPECT_EQ(zorva::test::record(b), expected) << c.what;
    }
}

// The declarations as mdlInitializeSizes leaves them, before any propagation.
TEST(MemTransfer, SizesDeclaresAddressAndOpenSignalForms) {
    struct Case {
        std::string src, dst, offsetIn, sizeIn;
        std::vector<Port> ports;
    };
    const std::vector<Case> cases = {
        {kSrcPointer, kDstPointer, "off", "off", {{1, SS_UINT32}, {1, SS_UINT32}}},
        {"x", "y", "off", "off", {{DYNAMICALLY_SIZED, DYNAMICALLY_TYPED}, {DYNAMICALLY_SIZED, DYNAMICALLY_TYPED}}},
        {"x",
         kDstPointer,
         "on",
         "on",
         {{DYNAMICALLY_SIZED, DYNAMICALLY_TYPED}, {1, SS_UINT32}, {1, DYNAMICALLY_TYPED}, {1, DYNAMICALLY_TYPED}}},
        {kSrcPointer,
         "y",
         "off",
         "on",
         {{1, SS_UINT32}, {DYNAMICALLY_SIZED, DYNAMICALLY_TYPED}, {1, DYNAMICALLY_TYPED}}},
    };
    for (const auto& c : cases) {
        zorva::test::BlockUnderTest instance(zorva::test::modules(), "Mem_Transfer",
                                             {c.src, c.dst, c.offsetIn, "0", c.sizeIn, "0", "u8"});
        ASSERT_TRUE(instance.inst->bind());
        const auto& d = instance.decl();
        EXPECT_TRUE(d.outputs.empty());
        ASSERT_EQ(d.inputs.size(), c.ports.size()) << c.src << "/" << c.dst;
        for (std::size_t p = 0; p < c.ports.size(); ++p) {
            EXPECT_EQ(d.inputs[p].width, c.ports[p].width) << p;
            EXPECT_EQ(d.inputs[p].type, c.ports[p].type) << p;
        }
        EXPECT_EQ(d.tunable, std::vector<std::optional<bool>>(7, false));
        EXPECT_EQ(d.options, 0x20080000u);
        EXPECT_EQ(d.simStateCompliance, 1);
        EXPECT_EQ(d.sampleTimeCount, 1);
        EXPECT_EQ(d.counts.realWork, 0);
        EXPECT_EQ(d.counts.integerWork, 0);
        EXPECT_EQ(d.counts.pointerWork, 0);
        EXPECT_TRUE(d.genericCalls.empty()) << "no generic call 122";
        EXPECT_EQ(ssGetUserData(instance.inst->S()), nullptr);
        const auto& m = *instance.inst->S()->methods;
        EXPECT_TRUE(m.mdlSetInputPortDataType && !m.mdlSetOutputPortDataType);
        EXPECT_TRUE(m.mdlSetWorkWidths && m.mdlProcessParameters && m.mdlUpdate && m.mdlOutputs);
        EXPECT_TRUE(instance.account.faults().empty());
    }
}

// The decoded record is shared by the module: each method decodes its own block again, so an
// instance sized in between changes nothing.
TEST(MemTransfer, InstancesSizedInBetweenDoNotLeakIntoEachOther) {
    struct Case {
        std::vector<std::string> first, between;
        std::vector<Port> firstPorts;  // the first instance's ports after its defaults
        const char* srcPt;
        const char* dstPt;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "off", "", "off", "", ""},
         {kSrcPointer, kDstPointer, "on", "", "on", "", ""},
         {{512, SS_UINT16}, {512, SS_UINT16}},
         "0",
         "0"},
        {{"a", "b", "on", "", "on", "", ""},
         {kSrcPointer, kDstPointer, "off", "", "off", "", ""},
         {{1, SS_UINT16}, {1, SS_UINT16}, {1, SS_UINT16}, {1, SS_UINT16}},
         "0",
         "0"},
        {{kSrcPointer, "b", "off", "", "on", "", ""},
         {"a", kDstPointer, "on", "", "off", "", ""},
         {{1, SS_UINT32}, {1, SS_UINT16}, {1, SS_UINT16}},
         "1",
         "0"},
    };
    for (const auto& c : cases) {
        zorva::test::BlockUnderTest first(zorva::test::modules(), "Mem_Transfer", c.first, SS_SIMMODE_RTWGEN);
        zorva::test::BlockUnderTest between(zorva::test::modules(), "Mem_Transfer", c.between, SS_SIMMODE_RTWGEN);
        ASSERT_TRUE(first.inst->bind());
        ASSERT_TRUE(between.inst->bind());
        ASSERT_TRUE(first.inst->defaultDimensions());
        ASSERT_TRUE(between.inst->bind());
        ASSERT_TRUE(first.inst->defaultTypes());
        const auto& d = first.decl();
        ASSERT_EQ(d.inputs.size(), c.firstPorts.size());
        for (std::size_t p = 0; p < c.firstPorts.size(); ++p) {
            EXPECT_EQ(d.inputs[p].width, c.firstPorts[p].width) << p;
            EXPECT_EQ(d.inputs[p].type, c.firstPorts[p].type) << p;
        }
        ASSERT_TRUE(between.inst->bind());
        ASSERT_TRUE(first.inst->rtw());
        const auto& rec = *first.inst->S()->record;
        ASSERT_EQ(rec.size(), 9u);
        EXPECT_EQ(rec[7].text, c.srcPt);
        EXPECT_EQ(rec[8].text, c.dstPt);
        first.inst->terminate();
        between.inst->terminate();
        EXPECT_TRUE(first.account.faults().empty() && between.account.faults().empty());
        EXPECT_EQ(first.account.leaks() + between.account.leaks(), 0u);
    }
    // Whole models: code generation sizes every instance before any writes its record.
    zorva::runner::Model model;
    for (const auto& params : {std::vector<std::string>{kSrcPointer, "b", "on", "", "off", "", ""},
                               std::vector<std::string>{"a", kDstPointer, "off", "", "on", "", ""}}) {
        auto one = zorva::test::oneBlock("Mem_Transfer", params);
        one.blocks[0].name = "copy" + std::to_string(model.blocks.size());
        model.blocks.push_back(one.blocks[0]);
    }
    auto report = zorva::test::run(model);
    ASSERT_EQ(report.blocks.size(), 2u);
    EXPECT_EQ(report.blocks[0].update.decl.unpack().inputs.size(), 3u);
    EXPECT_EQ(report.blocks[1].update.decl.unpack().inputs.size(), 3u);
    EXPECT_EQ(report.blocks[1].update.decl.unpack().inputs[0].width, 1) << "the size input's width";
    auto r0 = zorva::test::record(report.blocks[0]), r1 = zorva::test::record(report.blocks[1]);
    ASSERT_EQ(r0.size(), 9u);
    ASSERT_EQ(r1.size(), 9u);
    EXPECT_EQ(r0[7].second + r0[8].second, "10");
    EXPECT_EQ(r1[7].second + r1[8].second, "01");
    for (const auto& b : report.blocks) zorva::test::expectClean(b);
}

TEST(MemTransfer, RecordTextsAreWrittenUnchanged) {
    // The first set is empty throughout. The second holds expressions that must be passed on
    // without being evaluated. The third has quotes, a backslash, a tab, a line break and braces,
    // which the file has to carry unchanged.
    const std::vector<std::vector<std::string>> sets = {
        {"", "", "", "", "", "", ""},
        {kSrcPointer, "Data dst", "on", "offset + 4", "off", "sizeof(buf) * 2", "uint8_T"},
        {"a \"quoted\" src", "back\\slash", "off", "\t", "on", "line\nbreak", "{brace}"},
    };
    for (const auto& params : sets) {
        auto report = zorva::test::runClean(zorva::test::oneBlock("Mem_Transfer", params));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << *b.codegen.error;
        ASSERT_TRUE(b.codegen.record);
        ASSERT_EQ(b.codegen.record->size(), 9u);
        for (const auto& e : *b.codegen.record) EXPECT_EQ(e.kind, SSWRITE_VALUE_STR) << e.name;
        // A correct record in memory does not prove a correct file, so the texts are compared
        // again after the file has been read back.
        auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
        ASSERT_EQ(file.size(), 1u);
        ASSERT_EQ(file[0].settings.size(), 9u);
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(file[0].settings[k].value.text, params[k]) << k;
        // Only the second set has the exact source pointer text, so this flag is worked out from
        // the set. None has the destination text, so the next flag is a constant "0".
        EXPECT_EQ(file[0].settings[7].value.text, params[0] == kSrcPointer ? "1" : "0");
        EXPECT_EQ(file[0].settings[8].value.text, "0");
    }
}

TEST(MemTransfer, BadInputIsRefusedClearlyAndLeaksNothing) {
    struct Case {
        const char* what;
        zorva::runner::Model model;
        std::optional<std::string> updateError;
        std::optional<std::string> codegenErrorPart;
    };
    const std::vector<std::string> ok = {kSrcPointer, kDstPointer, "off", "0", "off", "4", "uint8"};
    auto numeric = zorva::test::oneBlock("Mem_Transfer", ok);
    numeric.blocks[0].params[4] = zorva::host::ParamValue::fromNumber(1);
    auto failing = zorva::test::oneBlock("Mem_Transfer", ok);
    failing.host.writerFails = true;
    const std::vector<Case> cases = {
        {"six parameters", zorva::test::oneBlock("Mem_Transfer", {ok.begin(), ok.end() - 1}),
         "block \"Mem_Transfer\" (Mem_Transfer) expects 7 dialog parameters, 6 given", std::nullopt},
        {"eight parameters", zorva::test::oneBlock("Mem_Transfer", {"a", "b", "c", "d", "e", "f", "g", "h"}),
         "block \"Mem_Transfer\" (Mem_Transfer) expects 7 dialog parameters, 8 given", std::nullopt},
        {"a numeric SizeIn", numeric,
         "Mem_Transfer: parameter 4 (SizeIn): must be a text, but the host passed a numeric array", std::nullopt},
        {"a failing settings writer", failing, std::nullopt, "ssWriteRTWParamSettings"},
    };
    for (const auto& c : cases) {
        auto report = zorva::test::runClean(c.model);
        const auto& b = report.blocks[0];
        EXPECT_FALSE(report.ok()) << c.what;
        EXPECT_FALSE(b.codegen.record) << c.what;
        if (c.updateError) {
            ASSERT_TRUE(b.update.error) << c.what;
            EXPECT_EQ(*b.update.error, *c.updateError) << c.what;
            EXPECT_TRUE(b.update.decl.unpack().inputs.empty()) << c.what;
            EXPECT_FALSE(b.update.decl.unpack().options) << c.what;
        } else {
            EXPECT_FALSE(b.update.error) << c.what;
        }
        if (c.codegenErrorPart) {
            ASSERT_TRUE(b.codegen.error) << c.what;
            EXPECT_NE(b.codegen.error->find(*c.codegenErrorPart), std::string::npos) << *b.codegen.error;
        }
    }
}

}  // namespace
