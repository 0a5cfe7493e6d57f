// The I2S configuration block: one peripheral's set-up texts for the generated driver, up to two
// run-time size inputs (Rx first), and the two transfer-mode codes derived from the mode text.
#pragma once

#include <zorva/block.hpp>

#include <string_view>

namespace zorva::blocks {

// The transfer-mode names the mode text is searched for, in the order of the search.
inline constexpr std::string_view kI2sModes[] = {"IT_RX",     "IT_TX",      "DMA_RX",     "DMA_TX",
                                                 "DMA_RX_TX", "POLLING_RX", "POLLING_TX", "POLLING_RX_TX"};

struct I2sSetup {
    static constexpr auto table = withEntries(
        "I2S configuration: peripheral set-up texts and the transfer mode of each direction",
        {text("I2Sx"), text("Master_Slave"), text("Half_Full"), text("Rx_Tx"), choice("I2S_Mode", kI2sModes),
         text("NbI2S"), text("DataFormat"), checkBox("Rx_SizeIn"), text("Rx_Size"), checkBox("Tx_SizeIn"),
         text("Tx_Size")},
        {Entry{"I2Sx", 0}, Entry{"Master_Slave", 1}, Entry{"Half_Full", 2}, Entry{"Rx_Tx", 3}, Entry{"I2S_Mode", 4},
         Entry{"NbI2S", 5}, Entry{"Rx_SizeIn", 7}, Entry{"Rx_Size", 8}, Entry{"Tx_SizeIn", 9}, Entry{"Tx_Size", 10},
         Entry{"DataFormat", 6},
         Entry{"RxMode", 4, "receive transfer mode: 1 interrupt, 2 DMA, 3 polling or none named"},
         Entry{"TxMode", 4, "transmit transfer mode: 1 interrupt, 2 DMA, 3 polling or none named"}});
    static constexpr std::size_t kParams = table.paramCount;
    static constexpr std::size_t kEntries = table.entryCount;
    static constexpr int kMode = table.index("I2S_Mode");
    static constexpr int kRxSizeIn = table.index("Rx_SizeIn");
    static constexpr int kTxSizeIn = table.index("Tx_SizeIn");

    static constexpr PortLabel kLabels[] = {
        {PortGroup::Input, "Rx_SizeIn", {whenOn(kRxSizeIn)}},
        {PortGroup::Input, "Tx_SizeIn", {whenOn(kTxSizeIn)}},
    };
    static constexpr Facts facts{
        .sfunction = "I2s_Setup",
        .ports =
            "an Rx size input when Rx_SizeIn is \"on\", then a Tx size input when Tx_SizeIn is "
            "\"on\" (width 1, uint16 by default); no outputs",
        .instanceParam = "I2Sx",
        .configures = true,
        .onePerInstance = true,
        .labels = kLabels,
    };

    static constexpr Traits traits{
        .keepsState = true,
        .closing = commonClosing(0x20280000u),
        .frame = true,
        .inputType = Setter::Plain,
    };

    // The receive and transmit codes ('1', '2' or '3') the mode text selects.
    struct Modes {
        char rx = '3';
        char tx = '3';
    };
    static Modes transferModes(const char* mode);

    // The size inputs by the two check boxes (Rx first), then the generic call 122.
    static void declarePorts(SimStruct* S, BlockState* st);
    // Every declared size input becomes uint16, whatever type it carries.
    static void mdlSetDefaultPortDataTypes(SimStruct* S);
    static bool deriveEntries(SimStruct* S, const RecordTexts& texts, DerivedEntries& derived);

    static constexpr Hooks<> hooks{
        .declarePorts = &declarePorts,
        .deriveEntries = &deriveEntries,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
    };
};

}  // namespace zorva::blocks
