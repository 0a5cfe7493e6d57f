// The microcontroller configuration block's methods: the record and the console message.
#include "blocks/system/mcu_setup.hpp"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zorva::blocks {

namespace {

// What the last code-generation sizes call of any instance in this loaded module found: 2 while
// the model-reference simulation target is built, 0 for any other code-generation target. Every
// instance's mdlRTW reads it; the host calls the methods of a module one at a time.
std::int32_t simulationTarget = 0;

constexpr std::size_t kShortNameLength = 7;
constexpr const char* kSimulationMarker = "simu_zo";

const char* modeName(SS_SimMode mode) {
    switch (mode) {
        case SS_SIMMODE_NORMAL:
            return "SS_SIMMODE_NORMAL";
        case SS_SIMMODE_SIZES_CALL_ONLY:
            return "SS_SIMMODE_SIZES_CALL_ONLY";
        case SS_SIMMODE_RTWGEN:
            return "SS_SIMMODE_RTWGEN";
        case SS_SIMMODE_EXTERNAL:
            return "SS_SIMMODE_EXTERNAL";
        default:
            return "other";
    }
}

// The first seven bytes of name (all of a shorter one), each through tolower.
std::string shortName(const char* name) {
    std::string out;
    for (std::size_t i = 0; i < kShortNameLength && name[i] != '\0'; ++i)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return out;
}

}  // namespace

void McuSetup::declarePorts(SimStruct* S, BlockState* /*st*/) {
    ssSetNumInputPorts(S, 0);
    ssSetNumOutputPorts(S, 0);
    const SS_SimMode mode = ssGetSimMode(S);
    mexPrintf("----------->SFUNC MODE: %s\n", modeName(mode));
    if (mode != SS_SIMMODE_RTWGEN) return;
    if (ssRTWGenIsModelReferenceSimTarget(S)) {
        mexPrintf("%s", "----------->Model reference simulation target is building\n");
        simulationTarget = 2;
    } else {
        mexPrintf("%s", "----------->Model reference Simulink(R) Coder(TM) target is building\n");
        simulationTarget = 0;
    }
}

bool McuSetup::deriveEntries(SimStruct* /*S*/, const RecordTexts& texts, DerivedEntries& derived) {
    std::string& name = derived[1];
    name = simulationTarget != 0 ? std::string(kSimulationMarker) : shortName(texts[1]);
    mexPrintf("----------->ZORVA MCU:%s\n", name.c_str());
    return true;
}

}  // namespace zorva::blocks
