// The readout block of the high-resolution timer: one output port for every period, capture and
// compare value selected in its dialog; its 62 texts go to the record unchanged.
#pragma once

#include "blocks/hrtim/units.hpp"

#include <zorva/block.hpp>

#include <array>
#include <cstddef>

namespace zorva::blocks::hrtim {

namespace detail {

// NbHRTim, HRTIM_Name, unit M (used, period, four compares), then units A to F (used, period,
// two captures, info, four compares), each unit's names built from its letter.
constexpr std::array<Param, 62> readoutParams() {
    std::array<Param, 62> p{};
    std::size_t i = 0;
    p[i++] = kTimerCount;
    p[i++] = kTimerName;
    p[i++] = text(unitName("", 'M', "_Used"));
    p[i++] = checkBox(unitName("", 'M', "_Period"));
    for (char c = '1'; c <= '4'; ++c) p[i++] = checkBox(unitName("", 'M', "_Comp").append(c));
    for (char u : kTimingUnits) {
        p[i++] = text(unitName("", u, "_Used"));
        p[i++] = checkBox(unitName("", u, "_Period"));
        p[i++] = checkBox(unitName("", u, "_Capt1_In"));
        p[i++] = checkBox(unitName("", u, "_Capt2_In"));
        p[i++] = text(unitName("", u, "_Info"));
        for (char c = '1'; c <= '4'; ++c) p[i++] = checkBox(unitName("", u, "_Comp").append(c));
    }
    if (i != p.size()) throw "the readout's parameter list does not fill its table";
    return p;
}

// One output per selection check box that is on, in parameter order.
constexpr std::array<PortLabel, 47> readoutLabels(const std::array<Param, 62>& params) {
    std::array<PortLabel, 47> l{};
    std::size_t i = 0;
    for (std::size_t k = 0; k < params.size(); ++k)
        if (params[k].decoding == Decoding::CheckBox) {
            if (i == l.size()) throw "the readout has more check boxes than labels";
            l[i++] = {PortGroup::Output, params[k].name, {whenOn(static_cast<int>(k))}};
        }
    if (i != l.size()) throw "the readout's labels do not match its check boxes";
    return l;
}

}  // namespace detail

struct HrtimReadout {
    static constexpr auto table = passThrough(
        "High-resolution timer readout: one output per selected period, capture or compare value",
        detail::readoutParams());
    static constexpr Traits traits{
        .announcesFixedParams = true,
        .closing = {.sampleTimes = 0, .compliance = USE_DEFAULT_SIM_STATE, .options = 0xAu},
        .frame = true,
        .inputType = Setter::Plain,
        .outputType = Setter::Plain,
        .update = Step::Empty,
        .emptyWorkWidths = true,
    };

    static constexpr auto kLabels = detail::readoutLabels(table.params);

    static constexpr Facts facts{
        .sfunction = "Hrtim_Readout",
        .ports =
            "no inputs; one output per check box that is \"on\" (0 to 47), each of width 1, "
            "uint16 unless connected otherwise",
        .instanceParam = "HRTIM_Name",
        .labels = kLabels,
    };

    // The number of selection check boxes that read "on", read afresh from the parameters: the
    // block keeps no record, so every method that needs the count reads it again.
    static int selectedOutputs(SimStruct* S);

    // No inputs; one inherited scalar output per selection.
    static void declarePorts(SimStruct* S, BlockState* st);
    // Outputs still dynamically typed become uint16.
    static void mdlSetDefaultPortDataTypes(SimStruct* S);

    static constexpr Hooks<> hooks{.declarePorts = &declarePorts,
                                   .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes};
};

}  // namespace zorva::blocks::hrtim
