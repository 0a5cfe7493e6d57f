// The I2S read block: a data output of open type, a uint32 output, an optional data-vector output
// of open width and an optional offset input; the four dialog texts go to the record.
#pragma once

#include <zorva/block.hpp>

namespace zorva::blocks {

struct I2sFetch {
    static constexpr auto table = passThrough(
        "I2S read: the peripheral read behind the outputs, with an optional offset input",
        {text("I2Sx"), checkBox("OffsetIn"), text("OffsetVal"), checkBox("outputData")});
    static constexpr int kOffsetIn = table.index("OffsetIn");
    static constexpr int kOutputData = table.index("outputData");
    static constexpr int kVectorOutput = 2;

    static constexpr PortLabel kLabels[] = {{PortGroup::Input, "OffsetIn", {whenOn(kOffsetIn)}}};
    static constexpr Facts facts{
        .sfunction = "I2s_Fetch",
        .ports =
            "an offset input when OffsetIn is \"on\" (width 1, uint16 by default); outputs: the "
            "data value (width 1, uint16 by default), a uint32 value, and when outputData is "
            "\"on\" a uint16 data vector as wide as its connection (1 by default)",
        .instanceParam = "I2Sx",
        .configuredBy = "I2s_Setup",
        .labels = kLabels,
        .settableTypes = kBuiltInNumericTypes,
    };

    static constexpr Traits traits{
        .closing = commonClosing(0x20080000u),
        .frame = true,
        .inputType = Setter::BuiltInNumeric,
        .outputType = Setter::BuiltInNumeric,
        .acceptDimensions = true,
    };

    static void declarePorts(SimStruct* S, BlockState* st);
    // The data-vector output, while its width is still open, becomes a vector of 1.
    static void mdlSetDefaultPortDimensionInfo(SimStruct* S);
    // Every port gets its default type, whether or not it carries one already.
    static void mdlSetDefaultPortDataTypes(SimStruct* S);

    static constexpr Hooks<> hooks{
        .declarePorts = &declarePorts,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
        .mdlSetDefaultPortDimensionInfo = &mdlSetDefaultPortDimensionInfo,
    };
};

}  // namespace zorva::blocks
