// What the CAN blocks share. They meet only in the generated code, through the peripheral name
// they write into their records, and they share the names of the texts that say which peripheral
// and how it runs. The receive, sleep and reset blocks are one port-less shape.
#pragma once

#include <zorva/block.hpp>

#include <cstdint>

namespace zorva::blocks::can {

inline constexpr Param kName = text("CAN_name");      // the peripheral instance; kept as the name copy
inline constexpr Param kMode = text("CAN_Mode");      // passed through
inline constexpr Param kEvents = text("Can_Events");  // passed through

inline constexpr std::uint32_t kOptions = 0x20280000u;

// No ports; a private record with the peripheral name, counting steps; every text passed to the
// record under its own name, in parameter order.
inline constexpr Traits kCommandTraits{
    .keepsState = true,
    .closing = commonClosing(kOptions),
    .outputs = Step::Counter,
    .update = Step::Counter,
};

struct CanFetch {
    static constexpr auto table = passThrough(
        "CAN reception: peripheral, mode and receive FIFO for the generated set-up",
        {kName, kMode, kEvents, text("CAN_Fifo")});
    static constexpr Facts facts{.sfunction = "Can_Fetch", .ports = kNoPorts, .instanceParam = "CAN_name"};
    static constexpr Traits traits = kCommandTraits;
    static constexpr Hooks<> hooks{};
};

struct CanStandby {
    static constexpr auto table = passThrough("CAN sleep: puts the named peripheral to sleep in generated code",
                                              {kName, kMode, kEvents});
    static constexpr Facts facts{.sfunction = "Can_Standby", .ports = kNoPorts, .instanceParam = "CAN_name"};
    static constexpr Traits traits = kCommandTraits;
    static constexpr Hooks<> hooks{};
};

struct CanRestart {
    static constexpr auto table = passThrough("CAN reset: resets the named peripheral in generated code", {kName});
    static constexpr Facts facts{.sfunction = "Can_Restart", .ports = kNoPorts, .instanceParam = "CAN_name"};
    static constexpr Traits traits = kCommandTraits;
    static constexpr Hooks<> hooks{};
};

}  // namespace zorva::blocks::can
