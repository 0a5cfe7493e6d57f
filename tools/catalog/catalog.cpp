#include "catalog.hpp"

#include "blocks/can/can.hpp"
#include "blocks/can/events.hpp"
#include "blocks/can/transmit.hpp"
#include "blocks/hrtim/commands.hpp"
#include "blocks/hrtim/readout.hpp"
#include "blocks/i2s/fetch.hpp"
#include "blocks/io/dac_output.hpp"
#include "blocks/io/pin_output.hpp"
#include "blocks/io/register_rw.hpp"
#include "blocks/serial/spi.hpp"
#include "blocks/serial/usart_input.hpp"
#include "blocks/i2s/setup.hpp"
#include "blocks/i2s/stream.hpp"
#include "blocks/memcopy/mem_transfer.hpp"
#include "blocks/system/mcu_setup.hpp"
#include "blocks/system/watchdog.hpp"
#include "blocks/timer/timer.hpp"

#include <array>

namespace zcat {

namespace {

using namespace zorva::blocks;

constexpr std::string_view kNoPorts = "none: the block only configures generated code";

const std::array kBlocks = {
    BlockInfo{.sfunction = "Mcu_Setup", .table = McuSetup::table.view(), .ports = kNoPorts},
    BlockInfo{.sfunction = "Tim_Setup",
              .table = Timer::table.view(),
              .instanceParam = "TIM_Name",
              .onePerInstance = true,
              .ports = "inputs (width 1, int16 by default): one when Variable_frequency is \"on\", one per "
                       "enabled Output_PWM or Output_Comp channel with its variable duty \"on\", one for an "
                       "encoder; outputs: a function-call output with one element per timer event that is "
                       "\"on\" (TIM_UP, TIM_TRG, TIM_COM, TIM_BRK) and per enabled output channel with its "
                       "interrupt \"on\", then two data outputs per enabled Input_PWM or Input_Capture "
                       "channel and two for an encoder (none when TIM_IRQ_ONLY is \"on\"); an encoder takes "
                       "direct feedthrough from every input"},
    BlockInfo{.sfunction = "Hrtim_Readout",
              .table = hrtim::Readout::table.view(),
              .ports = "no inputs; one output per check box that is \"on\" (0 to 47), each of width 1, "
                       "uint16 unless connected otherwise"},
    BlockInfo{.sfunction = "Hrtim_Trigger", .table = hrtim::Trigger::table.view(), .ports = kNoPorts},
    BlockInfo{.sfunction = "Hrtim_Run", .table = hrtim::Start::table.view(), .ports = kNoPorts},
    BlockInfo{.sfunction = "Hrtim_Halt", .table = hrtim::Disable::table.view(), .ports = kNoPorts},
    BlockInfo{.sfunction = "Pin_Output",
              .table = PinOutput::table.view(),
              .ports = "one input per written pin (Pin<k> \"on\" and Toggle_Pin<k> \"off\"), width 1, "
                       "boolean unless connected otherwise; no outputs"},
    BlockInfo{.sfunction = "Dac_Output",
              .table = DacOutput::table.view(),
              .instanceParam = "DAC_Name",
              .onePerInstance = true,
              .ports = "one input per channel selected by Pin0 and Pin1 (width 1, uint16 by default); a "
                       "function-call output with one element per selected event (CpltTrans, HalfTrans, "
                       "ErrorIt, UnderIt), never triggered in simulation"},
    BlockInfo{.sfunction = "Register_Rw",
              .table = RegisterRw::table.view(),
              .ports = "a value input when RegWrite and RegValueIn are \"on\"; a register output when "
                       "RegRead is \"on\"; both width 1 and uint32 by default"},
    BlockInfo{.sfunction = "SPI",
              .table = Spi::table.view(),
              .instanceParam = "SPIx",
              .onePerInstance = true,
              .ports = "inputs by Type_SPI: Receive_Only a data input; Transmit_Only, Full_Duplex and "
                       "Half_Duplex a data input and a uint32 input; outputs: a function-call output with one "
                       "element per callback that is \"on\" (Error, CallBack, Transmission), a data output "
                       "(except Receive_Only without POLLING), with POLLING (and TxOnly \"off\" in the duplex "
                       "modes) a uint32 output and, when outputData is \"on\", a uint8 buffer of "
                       "Buffer_Size_Rcv bytes; No_Configuration_Type or an unknown mode: no ports. The data "
                       "input and output share one type (uint16 by default)"},
    BlockInfo{.sfunction = "Usart_Input",
              .table = UsartInput::table.view(),
              .instanceParam = "USART_name",
              .onePerInstance = true,
              .ports = "one data input; outputs: the data (the input's type, uint16 by default), a uint32 "
                       "value and a uint8 buffer of Buff_size bytes"},
    BlockInfo{.sfunction = "Can_Transmit",
              .table = can::CanTransmit::table.view(),
              .ports = "one CAN_MESSAGE input when CAN_MsgType is \"on\", otherwise five inputs: four "
                       "fields (uint8, uint32, uint8, uint16 unless connected otherwise) and eight uint8 data "
                       "bytes; no outputs. Registers the 24-byte CAN_MESSAGE type"},
    BlockInfo{.sfunction = "Can_Fetch",
              .table = can::CanFetch::table.view(),
              .ports = kNoPorts},
    BlockInfo{.sfunction = "Can_Events",
              .table = can::CanEvents::table.view(),
              .instanceParam = "CAN_name",
              .onePerInstance = true,
              .ports = "no inputs; a function-call output with one element per interrupt that is \"on\" "
                       "(CAN_RX_It, CAN_TX_It, CAN_ERROR_It), triggered at every step"},
    BlockInfo{.sfunction = "Can_Standby",
              .table = can::CanStandby::table.view(),
              .ports = kNoPorts},
    BlockInfo{.sfunction = "Can_Restart",
              .table = can::CanRestart::table.view(),
              .ports = kNoPorts},
    BlockInfo{.sfunction = "I2s_Setup",
              .table = I2sSetup::table.view(),
              .instanceParam = "I2Sx",
              .onePerInstance = true,
              .ports = "an Rx size input when Rx_SizeIn is \"on\", then a Tx size input when Tx_SizeIn is "
                       "\"on\" (width 1, uint16 by default); no outputs"},
    BlockInfo{.sfunction = "I2s_Fetch",
              .table = I2sFetch::table.view(),
              .instanceParam = "I2Sx",
              .configuredBy = "I2s_Setup",
              .ports = "an offset input when OffsetIn is \"on\" (width 1, uint16 by default); outputs: the "
                       "data value (width 1, uint16 by default), a uint32 value, and when outputData is "
                       "\"on\" a uint16 data vector as wide as its connection (1 by default)"},
    BlockInfo{.sfunction = "I2s_Continue",
              .table = I2sStream::table.view(),
              .instanceParam = "I2Sx",
              .configuredBy = "I2s_Setup",
              .ports = kNoPorts,
              .purposeOverride = "I2S stream control: continue a held transfer on the named peripheral"},
    BlockInfo{.sfunction = "I2s_Hold",
              .table = I2sStream::table.view(),
              .instanceParam = "I2Sx",
              .configuredBy = "I2s_Setup",
              .ports = kNoPorts,
              .purposeOverride = "I2S stream control: hold the running transfer on the named peripheral"},
    BlockInfo{.sfunction = "I2s_Halt",
              .table = I2sStream::table.view(),
              .instanceParam = "I2Sx",
              .configuredBy = "I2s_Setup",
              .ports = kNoPorts,
              .purposeOverride = "I2S stream control: halt the transfer on the named peripheral"},
    BlockInfo{.sfunction = "Watchdog_Indep", .table = WatchdogIndep::table.view(), .ports = kNoPorts},
    BlockInfo{.sfunction = "Watchdog_Window", .table = WatchdogWindow::table.view(), .ports = kNoPorts},
    BlockInfo{.sfunction = "Mem_Transfer",
              .table = MemTransfer::table.view(),
              .ports = "inputs: the source and the destination, each a uint32 address of width 1 when SRC "
                       "(DST) is \"Data src pointer\" (\"Data dst pointer\"), else a signal of any width "
                       "and type (512 elements of uint16 by default); then an offset input when OffsetIn "
                       "is \"on\" and a size input when SizeIn is \"on\"; no outputs"},
};

}  // namespace

std::span<const BlockInfo> blocks() { return kBlocks; }

const BlockInfo* find(std::string_view sfunction) {
    for (const auto& b : kBlocks)
        if (b.sfunction == sfunction) return &b;
    return nullptr;
}

std::optional<std::vector<std::string>> paramNames(std::string_view sfunction) {
    const BlockInfo* b = find(sfunction);
    if (!b) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& p : b->table.params) names.emplace_back(p.name.view());
    return names;
}

const char* decodingName(zorva::Decoding d) {
    switch (d) {
        case zorva::Decoding::Text: return "text";
        case zorva::Decoding::CheckBox: return "check box";
        case zorva::Decoding::Choice: return "choice";
        case zorva::Decoding::Number: return "number";
    }
    // Reached only with a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when an enumerator is added.
    return "?";
}

}  // namespace zcat
