// The two watchdog blocks: no ports, nothing in simulation; their dialog texts go to the record.
#pragma once

#include <zorva/block.hpp>

namespace zorva::blocks {

inline constexpr Traits kWatchdogTraits{
    .closing = commonClosing(0x20080000u),
};

struct WatchdogIndep {
    static constexpr auto table = passThrough("Independent watchdog: reload settings for the generated watchdog set-up",
                                              {text("Reload"), text("Custom_Reload")});
    static constexpr Facts facts{.sfunction = "Watchdog_Indep", .ports = kNoPorts};
    static constexpr Traits traits = kWatchdogTraits;
    static constexpr Hooks<> hooks{};
};

struct WatchdogWindow {
    // This list's length becomes paramCount: unless the host passes exactly four parameters,
    // mdlInitializeSizes returns before setting ports.
    static constexpr auto table = passThrough(
        "Window watchdog: window and counter settings for the generated watchdog set-up",
        {text("Window"), text("Counter"), text("Custom_Window"), text("Custom_Counter")});
    static constexpr Facts facts{.sfunction = "Watchdog_Window", .ports = kNoPorts};
    static constexpr Traits traits = kWatchdogTraits;
    static constexpr Hooks<> hooks{};
};

}  // namespace zorva::blocks
