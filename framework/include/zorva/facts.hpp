// What is known of a block beyond its table, stated once in its definition: the S-function name it
// is built as, how its ports follow from its configuration, the peripheral instance it names, the
// host interface it is built against, and which dialog setting each port stands for where the
// block's own tests of its texts decide it. Plain constant data; the tools read it through the
// block catalogue, the module entry checks its name and interface against it.
#pragma once

#include <zorva/table.hpp>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace zorva {

// The three kinds of port a block declares: input ports, output ports, and the elements of its
// function-call output (output port 0 when it has one).
enum class PortGroup { Input, Output, Element };

// One test a block's sizes method makes of a parameter's text, compared as the C text the block
// copies (up to its first NUL).
struct When {
    enum class Test {
        Always,  // no test
        On,      // the text is exactly "on"
        Off,     // the text is anything but "on"
        OneOf,   // the text is exactly one of literals
        Above,   // the first literals[0].size() bytes (terminator included) sort above literals[0]
    };
    Test test = Test::Always;
    int param = -1;
    std::span<const std::string_view> literals{};
};

constexpr When whenOn(int param) { return {When::Test::On, param, {}}; }
constexpr When whenOff(int param) { return {When::Test::Off, param, {}}; }
constexpr When whenOneOf(int param, std::span<const std::string_view> literals) {
    return {When::Test::OneOf, param, literals};
}
constexpr When whenAbove(int param, std::span<const std::string_view> prefix) {
    return {When::Test::Above, param, prefix};
}

// A port of group that the block declares when every test in when holds; its label names the
// dialog setting it stands for. The ports of a group are numbered in the order of their labels,
// among those whose tests hold: the order in which the block counts them.
struct PortLabel {
    PortGroup group = PortGroup::Input;
    Name label;
    std::array<When, 3> when{};
};

// Whether test holds for text (a parameter's text; the block compares its C text).
constexpr bool holds(const When& w, std::string_view text) {
    text = text.substr(0, text.find('\0'));
    switch (w.test) {
        case When::Test::Always:
            return true;
        case When::Test::On:
            return text == "on";
        case When::Test::Off:
            return text != "on";
        case When::Test::OneOf:
            for (std::string_view l : w.literals)
                if (text == l) return true;
            return false;
        case When::Test::Above: {
            const std::string_view prefix = w.literals.empty() ? std::string_view{} : w.literals[0];
            for (std::size_t i = 0; i < prefix.size(); ++i) {
                const auto t = static_cast<unsigned char>(i < text.size() ? text[i] : '\0');
                const auto p = static_cast<unsigned char>(prefix[i]);
                if (t != p) return t > p;
            }
            return false;
        }
    }
    return false;
}

struct Facts {
    // The S-function name the module is built as (the module file is named after it).
    std::string_view sfunction;
    // How the ports follow from the configuration, for the block reference.
    std::string_view ports{};
    // The parameter naming the peripheral instance the block acts on ("" when none).
    std::string_view instanceParam{};
    // The block configures its instance (the peripheral's set-up is its record); otherwise it
    // uses an instance set up by another block or outside the model's blocks.
    bool configures = false;
    // A model holds at most one block of this kind per instance.
    bool onePerInstance = false;
    // A model needs exactly one block of this kind (the whole chip's configuration).
    bool onePerModel = false;
    // The S-function name of the block that must configure this block's instance ("" none).
    std::string_view configuredBy{};
    // Check boxes that each claim one pin of the instance when "on": pin k is pinParams[k].
    std::span<const int> pinParams{};
    // Check boxes that each make a claimed pin toggled instead of written unless their text is
    // exactly "off": pin k's is toggleParams[k] (empty when the block toggles no pin).
    std::span<const int> toggleParams{};
    // Built against the host's older interface: the module exports only mexFunction.
    bool olderInterface = false;
    // Labels of the ports, by group. A group with labels is described whole: every port of it
    // the block declares has its label. A group without is not described.
    std::span<const PortLabel> labels{};
    // The data types its data-type methods take on a port of open type, by their report names
    // (empty when the block does not restrict them). The reports name them beside a refusal.
    std::span<const std::string_view> settableTypes{};
};

// The built-in types with ids 0 to 7: what blocks that refuse every id above 7 take.
inline constexpr std::string_view kBuiltInNumericTypes[] = {"double", "single", "int8",  "uint8",
                                                            "int16",  "uint16", "int32", "uint32"};

// The ports of a block without any.
inline constexpr std::string_view kNoPorts = "none: the block only configures generated code";

}  // namespace zorva
