// The serial blocks, loaded as modules: the SPI port layouts, its function-call elements, the data
// type shared by the data input and output, the byte-buffer widths and their errors, the records.
#include "harness.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Compared as a whole string, so a change of wording in the blocks must be repeated here.
constexpr const char* kRefused = "This data can't be SS_BOOLEAN type datatype not supported";

// The SPI texts that decide its ports; the rest are fixed plausible texts.
struct SpiConfig {
    // The defaults describe full duplex with polling, TxOnly off, no callbacks and no byte buffer,
    // which gives two inputs and two outputs. A test names just the fields that differ, in the
    // order declared here, as designated initializers require.
    std::string type = "Full_Duplex";
    std::string mode = "POLLING";
    std::string txOnly = "off";
    std::array<std::string, 3> callbacks{"off", "off", "off"};  // Error, CallBack, Transmission
    std::string outputData = "off";
    // Kept as text, not a number, so that a test can pass entries such as "abc" or "16 words".
    std::string rcv = "32";
};

std::vector<std::string> spiTexts(const SpiConfig& c) {
    return {"SPI1", "Master", c.type, c.mode, c.txOnly,       "spi1_handler", c.rcv,          "32",        "1",
            "8",    "on",     "100",  "Soft", c.callbacks[0], c.callbacks[1], c.callbacks[2], c.outputData};
}

// Nine texts in parameter order. The buffer size at index 1 is the one that shapes a port, so it
// is the one left open.
std::vector<std::string> usartTexts(const std::string& buffSize) {
    return {"USART2", buffSize, "2", "off", "0", "Asynchronous", "on", "off", "on"};
}

const std::vector<std::string> kSpiNames = {"SPIx",
                                            "Device_Mode",
                                            "Type_SPI",
                                            "SPI_Mode",
                                            "TxOnly",
                                            "Handler",
                                            "Buffer_Size_Rcv",
                                            "Buffer_Size_Send",
                                            "NbSPI",
                                            "Nb_bits_transmission",
                                            "Timeout",
                                            "TimeoutValue",
                                            "NSS",
                                            "Error",
                                            "CallBack",
                                            "Transmission",
                                            "outputData"};
const std::vector<std::string> kUsartNames = {"USART_name", "Buff_size",   "nbUsart",     "Soft_it", "Soft_num",
                                              "usartMode",  "usartDma_Rx", "usartDma_Tx", "usartIt"};

// A port as "type", "type(width)" for a width other than 1, "type[width]" for a vector dimension.
template <class Port>
std::string portText(const Port& p, const zorva::host::DataTypeRegistry& types) {
    std::string s = types.nameOf(p.type);
    // Tested before the width, so a vector keeps its brackets whatever its size: a byte buffer of
    // 0 reads "uint8[0]". A function-call port with one element has no vector dimension and reads
    // plain "fcn_call".
    if (p.dims) return s + "[" + std::to_string(p.width) + "]";
    if (p.width != 1) return s + "(" + std::to_string(p.width) + ")";
    return s;
}

template <class Ports>
std::string portsText(const Ports& ports, const zorva::host::DataTypeRegistry& types) {
    // With no ports the result stays empty, which is what the layouts without ports expect.
    std::string s;
    for (const auto& p : ports) s += (s.empty() ? "" : " ") + portText(p, types);
    return s;
}

// Only the type names, for the tests of the data-type method.
template <class Ports>
std::string typesText(const Ports& ports, const zorva::host::DataTypeRegistry& types) {
    std::string s;
    // Widths are dropped here: a function-call output with two elements reads "fcn_call", where
    // portsText gives "fcn_call(2)".
    for (const auto& p : ports) s += (s.empty() ? "" : " ") + types.nameOf(p.type);
    return s;
}

// ---- SPI layouts -------------------------------------------------------------------------------

struct SpiLayout {
    const char* what;
    SpiConfig config;
    // The recognised transfer types have a data input. Those that can transmit (transmit only,
    // full duplex and half duplex) add a uint32 input after it. Any other text in the table gives
    // no inputs.
    const char* inputs;   // after the default types
    // In port order: one function-call output as wide as the number of callbacks that are "on",
    // left out at 0; the data output; a uint32 output; the byte buffer. The last two need polling,
    // and in the duplex modes TxOnly "off" as well. Receive only with interrupt has no data output
    // either.
    const char* outputs;  // after the default types
    // Equals the number of callbacks that are exactly "on", except that an unrecognised transfer
    // type gives 0 whatever the callbacks say.
    int elements;         // function-call elements marked and triggered
};

const std::vector<SpiLayout> kSpiLayouts = {
    {"receive only, interrupt, no callbacks: one input and no outputs",
     {.type = "Receive_Only", .mode = "INTERRUPT", .outputData = "on"},
     "uint16",
     "",
     0},
    {"receive only, interrupt, all callbacks: only the function-call output",
     {.type = "Receive_Only", .mode = "INTERRUPT", .callbacks = {"on", "on", "on"}},
     "uint16",
     "fcn_call(3)",
     3},
    {"receive only, polling, Error and Transmission, byte buffer of 64",
     {.type = "Receive_Only", .callbacks = {"on", "off", "on"}, .outputData = "on", .rcv = "64"},
     "uint16",
     "fcn_call(2) uint16 uint32 uint8[64]",
     2},
    {"receive only, polling, no byte buffer: its width is not judged",
     {.type = "Receive_Only", .outputData = "off", .rcv = "abc"},
     "uint16",
     "uint16 uint32",
     0},
    {"receive only, interrupt, outputData on: no receive outputs, width not judged",
     {.type = "Receive_Only", .mode = "INTERRUPT", .outputData = "on", .rcv = ""},
     "uint16",
     "",
     0},
    {"transmit only, polling, TxOnly off and outputData on add nothing",
     {.type = "Transmit_Only", .callbacks = {"off", "on", "off"}, .outputData = "on", .rcv = "-1"},
     "uint16 uint32",
     "fcn_call uint16",
     1},
    {"transmit only, interrupt", {.type = "Transmit_Only", .mode = "INTERRUPT"}, "uint16 uint32", "uint16", 0},
    {"full duplex, polling, TxOnly on: no receive outputs even with outputData on",
     {.txOnly = "on", .callbacks = {"on", "off", "off"}, .outputData = "on", .rcv = "abc"},
     "uint16 uint32",
     "fcn_call uint16",
     1},
    {"full duplex, polling, TxOnly off, byte buffer of \"16 words\"",
     {.outputData = "on", .rcv = "16 words"},
     "uint16 uint32",
     "uint16 uint32 uint8[16]",
     0},
    {"full duplex, polling, TxOnly off, all callbacks, no byte buffer",
     {.callbacks = {"on", "on", "on"}},
     "uint16 uint32",
     "fcn_call(3) uint16 uint32",
     3},
    {"full duplex, interrupt, TxOnly off: the receive outputs need polling",
     {.mode = "INTERRUPT", .outputData = "on", .rcv = "abc"},
     "uint16 uint32",
     "uint16",
     0},
    {"half duplex, polling, TxOnly off, CallBack and Transmission, byte buffer of 8",
     {.type = "Half_Duplex", .callbacks = {"off", "on", "on"}, .outputData = "on", .rcv = "8"},
     "uint16 uint32",
     "fcn_call(2) uint16 uint32 uint8[8]",
     2},
    {"half duplex, interrupt, TxOnly off", {.type = "Half_Duplex", .mode = "INTERRUPT"}, "uint16 uint32", "uint16", 0},
    {"half duplex, polling, TxOnly on",
     {.type = "Half_Duplex", .txOnly = "on", .outputData = "on"},
     "uint16 uint32",
     "uint16",
     0},
    {"TxOnly \"Off\" is not \"off\"", {.txOnly = "Off", .outputData = "on"}, "uint16 uint32", "uint16", 0},
    {"\"polling\" is not POLLING",
     {.type = "Receive_Only", .mode = "polling", .callbacks = {"on", "off", "off"}, .outputData = "on"},
     "uint16",
     "fcn_call",
     1},
    {"check box \"On\" is off", {.callbacks = {"On", "on", "ON"}}, "uint16 uint32", "fcn_call uint16 uint32", 1},
    {"no configuration type, all callbacks: no ports, nothing marked or triggered",
     {.type = "No_Configuration_Type", .callbacks = {"on", "on", "on"}, .outputData = "on", .rcv = "abc"},
     "",
     "",
     0},
    {"full_duplex in other letter case, all callbacks: no ports, nothing marked or triggered",
     {.type = "full_duplex", .callbacks = {"on", "on", "on"}, .outputData = "on"},
     "",
     "",
     0},
    {"an empty transfer text, one callback: no ports", {.type = "", .callbacks = {"on", "off", "off"}}, "", "", 0},
};

TEST(Spi, PortLayoutsAndFunctionCallElements) {
    for (const auto& c : kSpiLayouts) {
        auto model = zorva::test::oneBlock("SPI", spiTexts(c.config));
        model.steps = 3;
        model.stepSize = 0.5;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        const auto& types = report.host->types;
        ASSERT_FALSE(b.update.error) << c.what << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_EQ(portsText(d.inputs, types), c.inputs) << c.what;
        EXPECT_EQ(portsText(d.outputs, types), c.outputs) << c.what;
        for (const auto& in : d.inputs) EXPECT_EQ(in.directFeedthrough, true) << c.what;
        for (const auto& out : d.outputs) {
            EXPECT_FALSE(out.sampleTime) << c.what;
            EXPECT_FALSE(out.offset) << c.what;
        }

        std::vector<int> marked;
        for (int el = 0; el < c.elements; ++el) marked.push_back(el);
        EXPECT_EQ(d.callSystemOutputs, marked) << c.what;
        EXPECT_EQ(d.explicitFcssCtrl, c.elements > 0 ? std::optional<bool>(true) : std::nullopt) << c.what;

        ASSERT_TRUE(b.simulation.ran) << c.what;
        EXPECT_FALSE(b.simulation.error) << c.what;
        EXPECT_EQ(b.simulation.steps, 3) << c.what;
        EXPECT_EQ(b.simulation.outputsCalls, 3) << c.what;
        EXPECT_EQ(b.simulation.updateCalls, 3) << c.what;
        EXPECT_EQ(b.simulation.elements.size(), static_cast<std::size_t>(c.elements)) << c.what;
        for (const auto& [el, stats] : b.simulation.elements) {
            EXPECT_LT(el, c.elements) << c.what;
            EXPECT_EQ(stats.enables, 1) << c.what << ", element " << el;
            EXPECT_EQ(stats.calls, 3) << c.what << ", element " << el;
        }

        EXPECT_FALSE(b.codegen.error) << c.what;
        auto rec = zorva::test::record(b);
        ASSERT_EQ(rec.size(), 17u) << c.what << ": the record is written in full";
        EXPECT_EQ(rec[2].second, c.config.type) << c.what;
        EXPECT_EQ(rec[6].second, c.config.rcv) << c.what;
    }
}

// ---- What both blocks share ------------------------------------------------------------------

struct BlockCase {
    const char* sfunction;
    std::vector<std::string> params;
};

// One SPI with a byte buffer, one SPI without ports and one USART. The SPI without ports shows
// that the closing declarations do not depend on the layout. The failing-writer test at the end
// uses the same list.
const std::vector<BlockCase> kBlocks = {
    {"SPI", spiTexts({.outputData = "on", .rcv = "16"})},
    {"SPI", spiTexts({.type = "No_Configuration_Type"})},
    {"Usart_Input", usartTexts("32")},
};

TEST(Serial, TheCommonClosingAndNonTunableParameters) {
    for (const auto& c : kBlocks) {
        auto report = zorva::test::runClean(zorva::test::oneBlock(c.sfunction, c.params));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << c.sfunction << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_EQ(d.paramsExpected, static_cast<int>(c.params.size())) << c.sfunction;
        ASSERT_EQ(d.tunable.size(), c.params.size());
        for (const auto& t : d.tunable) EXPECT_EQ(t, false) << c.sfunction;
        EXPECT_EQ(d.options, 0x20280000u) << c.sfunction;
        EXPECT_EQ(d.simStateCompliance, 1) << c.sfunction;
        EXPECT_EQ(d.sampleTimeCount, 1) << c.sfunction;
        zorva::test::expectInheritedSampleTime(d);
        EXPECT_TRUE(d.modelReferenceDefaultInheritance);
        zorva::test::expectNoStatesOrWork(d, c.sfunction);
        EXPECT_TRUE(d.genericCalls.empty()) << c.sfunction;
        EXPECT_TRUE(b.update.userData) << c.sfunction;
        EXPECT_EQ(b.simulation.outputsCalls, 1) << c.sfunction;
        EXPECT_EQ(b.simulation.updateCalls, 1) << c.sfunction;
        EXPECT_EQ(b.account->printed(), "") << c.sfunction;
    }
}

TEST(Serial, AWrongParameterCountDeclaresNothing) {
    const std::vector<std::pair<const char*, std::size_t>> expected = {{"SPI", 17}, {"Usart_Input", 9}};
    for (const auto& [sfunction, count] : expected) {
        for (std::size_t n : {count - 1, count + 1, std::size_t{0}}) {
            auto report = zorva::test::runClean(zorva::test::oneBlock(sfunction, std::vector<std::string>(n, "on")));
            const auto& b = report.blocks[0];
            ASSERT_TRUE(b.update.error);
            EXPECT_EQ(*b.update.error, "block \"" + std::string(sfunction) + "\" (" + sfunction + ") expects " +
                                           std::to_string(count) + " dialog parameters, " + std::to_string(n) +
                                           " given");
            EXPECT_TRUE(b.update.userData) << sfunction << ": the record exists before the check";
            EXPECT_TRUE(b.update.decl.unpack().inputs.empty()) << sfunction;
            EXPECT_TRUE(b.update.decl.unpack().outputs.empty()) << sfunction;
            EXPECT_FALSE(b.update.decl.unpack().options) << sfunction;
            for (const auto& t : b.update.decl.unpack().tunable) EXPECT_FALSE(t) << sfunction;
            EXPECT_FALSE(b.codegen.record) << sfunction;
        }
    }
}

// ---- The shared data-type method ----------------------------------------------------------------

const std::vector<std::string> kSpiDuplex = spiTexts({});  // in: data, uint32; out: data, uint32
const std::vector<std::string> kSpiCalls = spiTexts({.callbacks = {"on", "on", "off"}});  // out: fcn, data, uint32
const std::vector<std::string> kSpiRxCalls = spiTexts(
    {.type = "Receive_Only", .mode = "INTERRUPT", .callbacks = {"on", "off", "off"}});  // out: fcn
const std::vector<std::string> kUsart = usartTexts("4");

// The real id is known only after registration in the host of the running test, so the table holds
// this marker and the loop replaces it. It must differ from the ids proposed as they stand, -1
// among them.
constexpr DTypeId kRegistered = -100;  // stands for a type registered in the host before the call

struct TypeCase {
    const char* what;
    const char* sfunction;
    std::vector<std::string> params;
    // Selects the method, not the port that changes: an accepted type reaches the data input and
    // the data output whichever side it was proposed on.
    bool output;  // proposed through the output method
    int port;
    DTypeId id;
    bool refused;
    const char* inputs;   // types afterwards
    const char* outputs;  // types afterwards
};

const std::vector<TypeCase> kTypeCases = {
    {"SPI: boolean refused", "SPI", kSpiDuplex, false, 0, SS_BOOLEAN, true, "dynamic uint32", "dynamic uint32"},
    {"SPI: -1 refused", "SPI", kSpiDuplex, false, 0, -1, true, "dynamic uint32", "dynamic uint32"},
    {"SPI: a registered type refused", "SPI", kSpiDuplex, true, 0, kRegistered, true, "dynamic uint32",
     "dynamic uint32"},
    {"SPI: function call refused", "SPI", kSpiDuplex, true, 0, SS_FCN_CALL, true, "dynamic uint32", "dynamic uint32"},
    {"SPI: int8 on the data input sets the data output", "SPI", kSpiDuplex, false, 0, SS_INT8, false, "int8 uint32",
     "int8 uint32"},
    {"SPI: uint32, the last accepted id, on the data output sets the data input", "SPI", kSpiDuplex, true, 0, SS_UINT32,
     false, "uint32 uint32", "uint32 uint32"},
    {"SPI: the port index is ignored (input 1)", "SPI", kSpiDuplex, false, 1, SS_UINT8, false, "uint8 uint32",
     "uint8 uint32"},
    {"SPI: the data output behind the function-call output", "SPI", kSpiCalls, true, 1, SS_INT16, false, "int16 uint32",
     "fcn_call int16 uint32"},
    {"SPI: a layout without a data output sets only the input", "SPI", kSpiRxCalls, false, 0, SS_DOUBLE, false,
     "double", "fcn_call"},
    {"USART: int16 on output 0 sets input 0", "Usart_Input", kUsart, true, 0, SS_INT16, false, "int16",
     "int16 uint32 uint8"},
    {"USART: the port index is ignored (output 2)", "Usart_Input", kUsart, true, 2, SS_SINGLE, false, "single",
     "single uint32 uint8"},
    {"USART: boolean refused on the input", "Usart_Input", kUsart, false, 0, SS_BOOLEAN, true, "dynamic",
     "dynamic uint32 uint8"},
    {"USART: -1 refused on an output", "Usart_Input", kUsart, true, 0, -1, true, "dynamic", "dynamic uint32 uint8"},
    {"USART: a registered type refused", "Usart_Input", kUsart, false, 0, kRegistered, true, "dynamic",
     "dynamic uint32 uint8"},
};

TEST(Serial, TheDataTypeMethodSharesOneTypeAndRefusesAllButTheBuiltIns) {
    for (const auto& c : kTypeCases) {
        zorva::test::BlockUnderTest instance(zorva::test::modules(), c.sfunction, c.params);
        DTypeId id = c.id;
        if (id == kRegistered) id = instance.host.types.registerType("Sensor_Frame");
        ASSERT_TRUE(instance.inst->bind()) << c.what << ": " << instance.inst->error().value_or("");
        bool ok = c.output ? instance.inst->setOutputPortDataType(c.port, id)
                           : instance.inst->setInputPortDataType(c.port, id);
        EXPECT_EQ(ok, !c.refused) << c.what;
        if (c.refused)
            EXPECT_EQ(instance.inst->error(), std::optional<std::string>(kRefused)) << c.what;
        else
            EXPECT_FALSE(instance.inst->error()) << c.what;
        EXPECT_EQ(typesText(instance.decl().inputs, instance.host.types), c.inputs) << c.what;
        EXPECT_EQ(typesText(instance.decl().outputs, instance.host.types), c.outputs) << c.what;
        instance.inst->terminate();
        EXPECT_TRUE(instance.account.faults().empty()) << c.what << ": " << instance.account.faults().front();
        EXPECT_EQ(instance.account.leaks(), 0u) << c.what;
    }
}

// A type proposed by the host, then the defaults for what is still open.
struct ProposalCase {
    const char* what;
    const char* sfunction;
    std::vector<std::string> params;
    // Port number to type name, for the signals or readers that the model connects. Ports without
    // an entry are left to the defaults.
    std::map<int, std::string> inputTypes, outputTypes;
    const char* error;  // nullptr when none
    const char* inputs;
    const char* outputs;
};

const std::vector<ProposalCase> kProposals = {
    {"SPI: nothing connected", "SPI", kSpiDuplex, {}, {}, nullptr, "uint16 uint32", "uint16 uint32"},
    {"SPI: an int8 signal at the data input",
     "SPI",
     kSpiDuplex,
     {{0, "int8"}},
     {},
     nullptr,
     "int8 uint32",
     "int8 uint32"},
    {"SPI: an int32 reader at the data output",
     "SPI",
     kSpiCalls,
     {},
     {{1, "int32"}},
     nullptr,
     "int32 uint32",
     "fcn_call int32 uint32"},
    {"SPI: a boolean signal at the data input",
     "SPI",
     kSpiDuplex,
     {{0, "boolean"}},
     {},
     kRefused,
     "dynamic uint32",
     "dynamic uint32"},
    {"USART: nothing connected", "Usart_Input", kUsart, {}, {}, nullptr, "uint16", "uint16 uint32 uint8"},
    {"USART: a double reader at output 0",
     "Usart_Input",
     kUsart,
     {},
     {{0, "double"}},
     nullptr,
     "double",
     "double uint32 uint8"},
    {"USART: a boolean reader at output 0",
     "Usart_Input",
     kUsart,
     {},
     {{0, "boolean"}},
     kRefused,
     "dynamic",
     "dynamic uint32 uint8"},
};

TEST(Serial, ProposedTypesThenDefaults) {
    for (const auto& c : kProposals) {
        auto model = zorva::test::oneBlock(c.sfunction, c.params);
        model.blocks[0].inputTypes = c.inputTypes;
        model.blocks[0].outputTypes = c.outputTypes;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        EXPECT_EQ(b.update.error, c.error ? std::optional<std::string>(c.error) : std::nullopt) << c.what;
        EXPECT_EQ(typesText(b.update.decl.unpack().inputs, report.host->types), c.inputs) << c.what;
        EXPECT_EQ(typesText(b.update.decl.unpack().outputs, report.host->types), c.outputs) << c.what;
    }
}

// ---- Byte-buffer widths ---------------------------------------------------------------------

TEST(Usart, PortsAndTheByteBufferWidth) {
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"32", "uint16 uint32 uint8[32]"},
        {"8 more words", "uint16 uint32 uint8[8]"},
        {"  +12 bytes", "uint16 uint32 uint8[12]"},
        {"0", "uint16 uint32 uint8[0]"},
    };
    for (const auto& [text, outputs] : cases) {
        auto report = zorva::test::runClean(zorva::test::oneBlock("Usart_Input", usartTexts(text)));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.update.error) << text << ": " << *b.update.error;
        const auto& d = b.update.decl.unpack();
        EXPECT_EQ(portsText(d.inputs, report.host->types), "uint16") << text;
        EXPECT_EQ(portsText(d.outputs, report.host->types), outputs) << text;
        ASSERT_EQ(d.inputs.size(), 1u);
        EXPECT_EQ(d.inputs[0].directFeedthrough, true);
        EXPECT_TRUE(d.callSystemOutputs.empty());
        EXPECT_FALSE(d.explicitFcssCtrl);
        auto rec = zorva::test::record(b);
        ASSERT_EQ(rec.size(), 9u);
        EXPECT_EQ(rec[1], std::make_pair(std::string("Buff_size"), text)) << "the text as entered";
    }
}

struct BadWidth {
    const char* sfunction;
    std::vector<std::string> params;
    const char* error;
};

// Receive only with the default polling and outputData "on" is a layout that declares the byte
// buffer, so the size text has to be parsed.
std::vector<std::string> spiBuffer(const std::string& rcv) {
    return spiTexts({.type = "Receive_Only", .outputData = "on", .rcv = rcv});
}

const std::vector<BadWidth> kBadWidths = {
    {"SPI", spiBuffer("abc"), "SPI: parameter 6 (Buffer_Size_Rcv): \"abc\" does not begin with a whole number"},
    {"SPI", spiBuffer("-1"), "SPI: parameter 6 (Buffer_Size_Rcv): \"-1\" is negative; a width must be 0 or more"},
    {"SPI", spiBuffer("99999999999"),
     "SPI: parameter 6 (Buffer_Size_Rcv): \"99999999999\" lies outside the 32-bit range"},
    {"SPI", spiBuffer(""), "SPI: parameter 6 (Buffer_Size_Rcv): \"\" does not begin with a whole number"},
    {"SPI", spiTexts({.type = "Half_Duplex", .callbacks = {"on", "on", "on"}, .outputData = "on", .rcv = "x16"}),
     "SPI: parameter 6 (Buffer_Size_Rcv): \"x16\" does not begin with a whole number"},
    {"Usart_Input", usartTexts("abc"),
     "Usart_Input: parameter 1 (Buff_size): \"abc\" does not begin with a whole number"},
    {"Usart_Input", usartTexts("-1"),
     "Usart_Input: parameter 1 (Buff_size): \"-1\" is negative; a width must be 0 or more"},
    {"Usart_Input", usartTexts("99999999999"),
     "Usart_Input: parameter 1 (Buff_size): \"99999999999\" lies outside the 32-bit range"},
    {"Usart_Input", usartTexts(""), "Usart_Input: parameter 1 (Buff_size): \"\" does not begin with a whole number"},
};

TEST(Serial, ABadByteBufferWidthIsAClearErrorAndNoBufferIsDeclared) {
    for (const auto& c : kBadWidths) {
        auto report = zorva::test::runClean(zorva::test::oneBlock(c.sfunction, c.params));
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.update.error) << c.error;
        EXPECT_EQ(*b.update.error, c.error);
        const auto& d = b.update.decl.unpack();
        EXPECT_TRUE(d.outputs.empty()) << c.error << ": no output declared with a made-up width";
        EXPECT_TRUE(d.inputs.empty()) << c.error;
        EXPECT_FALSE(d.options) << c.error << ": the sizes method stops at the error";
        EXPECT_FALSE(b.simulation.ran) << c.error;
        EXPECT_EQ(b.codegen.error, std::optional<std::string>(c.error));
        EXPECT_FALSE(b.codegen.record) << c.error;
        EXPECT_FALSE(report.ok());
    }
}

// ---- Records ----------------------------------------------------------------------------------

TEST(Serial, RecordsCarryEveryTextUnchangedInParameterOrder) {
    const std::vector<std::pair<BlockCase, std::vector<std::string>>> cases = {
        {{"SPI",
          {"SPI2", "Slave", "Half_Duplex", "POLLING", "off", "spi2_handler", "64 bytes", "128", "2", "16", "off",
           "5000", "Hard_Output", "on", "on", "off", "on"}},
         kSpiNames},
        {{"SPI", {"SPI3", "", "No_Configuration_Type", "", "", "", "", "", "", "", "", "", "", "on", "on", "on", ""}},
         kSpiNames},
        {{"Usart_Input", {"USART3", "  12 bytes", "3", "on", "1", "Synchronous", "on", "on", "off"}}, kUsartNames},
        {{"Usart_Input", {"", "0", "", "", "", "", "", "", ""}}, kUsartNames},
    };
    for (const auto& [block, names] : cases) {
        auto report = zorva::test::runClean(zorva::test::oneBlock(block.sfunction, block.params));
        const auto& b = report.blocks[0];
        ASSERT_FALSE(b.codegen.error) << block.sfunction << ": " << *b.codegen.error;
        ASSERT_TRUE(b.codegen.record);
        const auto& rec = *b.codegen.record;
        ASSERT_EQ(rec.size(), names.size()) << block.sfunction;
        for (std::size_t i = 0; i < rec.size(); ++i) {
            EXPECT_EQ(rec[i].name, names[i]) << block.sfunction;
            EXPECT_EQ(rec[i].text, block.params[i]) << block.sfunction << ", " << names[i];
            EXPECT_EQ(rec[i].kind, SSWRITE_VALUE_STR);
        }
        auto file = zorva::host::readCodegenFile(zorva::runner::codegenFile(report));
        ASSERT_EQ(file.size(), 1u);
        ASSERT_EQ(file[0].settings.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(file[0].settings[i].value.text, block.params[i]) << block.sfunction;
    }
}

TEST(Serial, AFailingSettingsWriterLeaksNothing) {
    for (const auto& c : kBlocks) {
        auto model = zorva::test::oneBlock(c.sfunction, c.params);
        // Makes the host refuse the settings during code generation. The update has already
        // succeeded by then, so the error must name the failing call and no partial record may
        // remain, for blocks with ports and without.
        model.host.writerFails = true;
        auto report = zorva::test::runClean(model);
        const auto& b = report.blocks[0];
        ASSERT_TRUE(b.codegen.error) << c.sfunction;
        EXPECT_NE(b.codegen.error->find("ssWriteRTWParamSettings"), std::string::npos);
        EXPECT_FALSE(b.codegen.record);
    }
}

}  // namespace
