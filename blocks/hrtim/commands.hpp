// The port-less command blocks of the high-resolution timer: trigger, start and disable. They
// declare nothing but the closing and do nothing in simulation; every dialog text goes to the
// record unchanged, in parameter order, for the generated timer commands. They differ only in
// their parameters.
#pragma once

#include "blocks/hrtim/units.hpp"

#include <zorva/block.hpp>

#include <array>
#include <cstddef>

namespace zorva::blocks::hrtim {

// The pattern the three command blocks share. No parameter text is read while sizing: there are
// no ports to decide.
struct CommandBlock {
    static constexpr Traits traits{
        .announcesFixedParams = true,
        .closing = {.sampleTimes = 0, .compliance = USE_DEFAULT_SIM_STATE, .options = 0x2u},
        .frame = true,
        .inputType = Setter::Plain,
        .outputType = Setter::Plain,
        .emptyDefaultTypes = true,
        .update = Step::Empty,
        .emptyWorkWidths = true,
    };
    static constexpr Hooks<> hooks{};
};

namespace detail {

// Burst; the two capture triggers of A to F; the update triggers of M, A to F; then the resets.
constexpr std::array<Param, 29> triggerParams() {
    std::array<Param, 29> p{};
    std::size_t i = 0;
    p[i++] = kTimerCount;
    p[i++] = kTimerName;
    p[i++] = text("Trig_Burst");
    for (char u : kTimingUnits) {
        p[i++] = text(unitName("Trig_", u, "_Cpt1"));
        p[i++] = text(unitName("Trig_", u, "_Cpt2"));
    }
    for (std::string_view event : {"_Update", "_Reset"}) {
        p[i++] = text(unitName("Trig_", 'M', event));
        for (char u : kTimingUnits) p[i++] = text(unitName("Trig_", u, event));
    }
    if (i != p.size()) throw "the trigger's parameter list does not fill its table";
    return p;
}

// Two start selections for each of the units A to F.
constexpr std::array<Param, 14> startParams() {
    std::array<Param, 14> p{};
    std::size_t i = 0;
    p[i++] = kTimerCount;
    p[i++] = kTimerName;
    for (char u : kTimingUnits) {
        p[i++] = text(unitName("T", u, "1_Start"));
        p[i++] = text(unitName("T", u, "2_Start"));
    }
    if (i != p.size()) throw "the start block's parameter list does not fill its table";
    return p;
}

// One disable selection for unit M and for each of the units A to F.
constexpr std::array<Param, 9> disableParams() {
    std::array<Param, 9> p{};
    std::size_t i = 0;
    p[i++] = kTimerCount;
    p[i++] = kTimerName;
    p[i++] = text(unitName("", 'M', "_Disable"));
    for (char u : kTimingUnits) p[i++] = text(unitName("", u, "_Disable"));
    if (i != p.size()) throw "the disable block's parameter list does not fill its table";
    return p;
}

}  // namespace detail

struct HrtimTrigger : CommandBlock {
    static constexpr auto table = passThrough(
        "High-resolution timer trigger: burst, capture, update and reset triggers fired by software",
        detail::triggerParams());
    static constexpr Facts facts{.sfunction = "Hrtim_Trigger", .ports = kNoPorts, .instanceParam = "HRTIM_Name"};
};

struct HrtimRun : CommandBlock {
    static constexpr auto table = passThrough(
        "High-resolution timer start: the start selections of units A to F for the generated code",
        detail::startParams());
    static constexpr Facts facts{.sfunction = "Hrtim_Run", .ports = kNoPorts, .instanceParam = "HRTIM_Name"};
};

struct HrtimHalt : CommandBlock {
    static constexpr auto table = passThrough("High-resolution timer disable: the units the generated code disables",
                                              detail::disableParams());
    static constexpr Facts facts{.sfunction = "Hrtim_Halt", .ports = kNoPorts, .instanceParam = "HRTIM_Name"};
};

}  // namespace zorva::blocks::hrtim
