// The units of the high-resolution timer, as the dialogs name them: the master unit M and the six
// timing units A to F. Parameter names are built from the unit letters so that each name pattern
// is written once.
#pragma once

#include <zorva/table.hpp>

#include <string_view>

namespace zorva::blocks::hrtim {

inline constexpr std::string_view kTimingUnits = "ABCDEF";

// prefix, then the letter, then suffix: unitName("Trig_", 'C', "_Reset") is "Trig_C_Reset".
constexpr Name unitName(std::string_view prefix, char unit, std::string_view suffix) {
    return Name(prefix).append(unit).append(suffix);
}

// The two parameters every block of the timer begins with.
constexpr Param kTimerCount = text("NbHRTim");
constexpr Param kTimerName = text("HRTIM_Name");

}  // namespace zorva::blocks::hrtim
