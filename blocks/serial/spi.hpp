// The SPI block: ports through which the model hands data to one SPI peripheral and takes data
// from it, and a function-call output with an element per enabled callback. In simulation it only
// triggers what is attached to that output; its seventeen texts go to the record unchanged.
#pragma once

#include "blocks/serial/data_type.hpp"

#include <zorva/block.hpp>

#include <string_view>

namespace zorva::blocks {

inline constexpr std::string_view kSpiTransfers[] = {
    "Full_Duplex", "Half_Duplex", "Receive_Only", "Transmit_Only", "No_Configuration_Type"};
inline constexpr std::string_view kSpiPolling[] = {"POLLING"};
inline constexpr std::string_view kSpiTxOnly[] = {"off"};

struct Spi : SerialDataType {
    static constexpr auto table = passThrough(
        "SPI peripheral: data ports by transfer direction, receive outputs when polled, a "
        "function-call output with one element per enabled callback",
        {text("SPIx"), text("Device_Mode"), choice("Type_SPI", kSpiTransfers),
         choice("SPI_Mode", kSpiPolling), choice("TxOnly", kSpiTxOnly), text("Handler"),
         number("Buffer_Size_Rcv"), text("Buffer_Size_Send"), text("NbSPI"),
         text("Nb_bits_transmission"), text("Timeout"), text("TimeoutValue"), text("NSS"),
         checkBox("Error"), checkBox("CallBack"), checkBox("Transmission"), checkBox("outputData")});
    static constexpr Traits traits{
        .keepsState = true,
        .closing = commonClosing(0x20280000),
        .sampleTimes = SampleTimes::FunctionCall,
        .frame = true,
        .outputs = Step::Calls,
        .update = Step::Counter,
    };

    static void declarePorts(SimStruct* S, BlockState* st);
    static void mdlSetDefaultPortDataTypes(SimStruct* S);
};

}  // namespace zorva::blocks
