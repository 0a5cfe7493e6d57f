// The microcontroller configuration block: no ports, nothing in simulation. It names the chip and
// its configuration project for the code generator, and reports on the console in which mode the
// host calls it.
#pragma once

#include <zorva/block.hpp>

namespace zorva::blocks {

struct McuSetup {
    static constexpr auto table = withEntries(
        "Microcontroller configuration: the chip and its configuration project for the generated code",
        {text("Ioc_Path"), text("MCU_Name")},
        {Entry{"Ioc_Path", 0}, Entry{"MCU_Name", 1,
                                     "the first seven characters of MCU_Name in lower case, or \"simu_zo\" while the "
                                     "model-reference simulation target is built"}});
    static constexpr Facts facts{.sfunction = "Mcu_Setup", .ports = kNoPorts, .onePerModel = true};
    static constexpr Traits traits{
        .closing = commonClosing(0x20080000u),
    };

    // No ports; prints the simulation-mode line and, in code generation, the target line, and
    // records which target is built (in the module-wide flag).
    static void declarePorts(SimStruct* S, BlockState* st);
    // The short chip name (or the simulation marker), printed and written as MCU_Name.
    static bool deriveEntries(SimStruct* S, const RecordTexts& texts, DerivedEntries& derived);

    static constexpr Hooks<> hooks{.declarePorts = &declarePorts, .deriveEntries = &deriveEntries};
};

}  // namespace zorva::blocks
