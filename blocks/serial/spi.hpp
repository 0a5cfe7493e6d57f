// The SPI block: ports through which the model hands data to one SPI peripheral and takes data
// from it, and a function-call output with an element per enabled callback. In simulation it only
// triggers what is attached to that output; its seventeen texts go to the record unchanged.
#pragma once

#include "blocks/serial/data_type.hpp"

#include <zorva/block.hpp>

#include <span>
#include <string_view>

namespace zorva::blocks {

inline constexpr std::string_view kSpiTransfers[] = {"Full_Duplex", "Half_Duplex", "Receive_Only", "Transmit_Only",
                                                     "No_Configuration_Type"};
inline constexpr std::string_view kSpiPolling[] = {"POLLING"};
inline constexpr std::string_view kSpiTxOnly[] = {"off"};
// The transfers that declare ports (the last of kSpiTransfers declares none).
inline constexpr std::span<const std::string_view> kSpiPortTransfers{kSpiTransfers, 4};

// The SPI block's private record: the common counts and whether the peripheral is polled.
struct SpiState : BlockState {
    std::int32_t polling = 0;  // 1 when SPI_Mode is "POLLING"
};

struct Spi {
    static constexpr auto table = passThrough(
        "SPI peripheral: data ports by transfer direction, receive outputs when polled, a "
        "function-call output with one element per enabled callback",
        {text("SPIx"), text("Device_Mode"), choice("Type_SPI", kSpiTransfers), choice("SPI_Mode", kSpiPolling),
         choice("TxOnly", kSpiTxOnly), text("Handler"), number("Buffer_Size_Rcv"), text("Buffer_Size_Send"),
         text("NbSPI"), text("Nb_bits_transmission"), text("Timeout"), text("TimeoutValue"), text("NSS"),
         checkBox("Error"), checkBox("CallBack"), checkBox("Transmission"), checkBox("outputData")});
    static constexpr PortLabel kLabels[] = {
        {PortGroup::Element,
         "Error",
         {whenOneOf(table.index("Type_SPI"), kSpiPortTransfers), whenOn(table.index("Error"))}},
        {PortGroup::Element,
         "CallBack",
         {whenOneOf(table.index("Type_SPI"), kSpiPortTransfers), whenOn(table.index("CallBack"))}},
        {PortGroup::Element,
         "Transmission",
         {whenOneOf(table.index("Type_SPI"), kSpiPortTransfers), whenOn(table.index("Transmission"))}},
    };
    static constexpr Facts facts{
        .sfunction = "SPI",
        .ports =
            "inputs by Type_SPI: Receive_Only a data input; Transmit_Only, Full_Duplex and "
            "Half_Duplex a data input and a uint32 input; outputs: a function-call output with one "
            "element per callback that is \"on\" (Error, CallBack, Transmission), a data output "
            "(except Receive_Only without POLLING), with POLLING (and TxOnly \"off\" in the duplex "
            "modes) a uint32 output and, when outputData is \"on\", a uint8 buffer of "
            "Buffer_Size_Rcv bytes; No_Configuration_Type or an unknown mode: no ports. The data "
            "input and output share one type (uint16 by default)",
        .instanceParam = "SPIx",
        .configures = true,
        .onePerInstance = true,
        .labels = kLabels,
    };

    static constexpr Traits traits{
        .keepsState = true,
        .closing = commonClosing(0x20280000u),
        .sampleTimes = SampleTimes::FunctionCall,
        .frame = true,
        .outputs = Step::Calls,
        .update = Step::Counter,
    };

    static void declarePorts(SimStruct* S, SpiState* st);
    static void mdlSetDefaultPortDataTypes(SimStruct* S);

    static constexpr Hooks<SpiState> hooks{
        .declarePorts = &declarePorts,
        .mdlSetInputPortDataType = &setSerialDataType,
        .mdlSetOutputPortDataType = &setSerialDataType,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
    };
};

}  // namespace zorva::blocks
