// The memory copy block: one copy from a source to a destination in the target's memory. Source
// and destination are each an address input (width 1, uint32) or a data signal of open width and
// type; optional inputs carry the offset and the size. No outputs; nothing happens in simulation.
#pragma once

#include <zorva/block.hpp>

#include <string_view>

namespace zorva::blocks {

inline constexpr std::string_view kSourcePointer[] = {"Data src pointer"};
inline constexpr std::string_view kDestinationPointer[] = {"Data dst pointer"};

struct MemTransfer {
    static constexpr auto table = withEntries(
        "Memory copy: a source and a destination, each an address or a data signal, with the offset "
        "and the size from inputs or from the dialog",
        {choice("SRC", kSourcePointer), choice("DST", kDestinationPointer), checkBox("OffsetIn"), text("OffsetVal"),
         checkBox("SizeIn"), text("SizeVal"), text("DataType")},
        {Entry{"SRC", 0}, Entry{"DST", 1}, Entry{"OffsetIn", 2}, Entry{"OffsetVal", 3}, Entry{"SizeIn", 4},
         Entry{"SizeVal", 5}, Entry{"DataType", 6},
         Entry{"SrcPt", 0, "\"1\" when SRC is \"Data src pointer\", else \"0\""},
         Entry{"DstPt", 1, "\"1\" when DST is \"Data dst pointer\", else \"0\""}});
    static constexpr PortLabel kLabels[] = {
        {PortGroup::Input, "SRC", {}},
        {PortGroup::Input, "DST", {}},
        {PortGroup::Input, "OffsetIn", {whenOn(table.index("OffsetIn"))}},
        {PortGroup::Input, "SizeIn", {whenOn(table.index("SizeIn"))}},
    };
    static constexpr Facts facts{
        .sfunction = "Mem_Transfer",
        .ports =
            "inputs: the source and the destination, each a uint32 address of width 1 when SRC "
            "(DST) is \"Data src pointer\" (\"Data dst pointer\"), else a signal of any width "
            "and type (512 elements of uint16 by default); then an offset input when OffsetIn "
            "is \"on\" and a size input when SizeIn is \"on\"; no outputs",
        .olderInterface = true,
        .labels = kLabels,
    };
    static constexpr Traits traits{
        .closing = commonClosing(0x20080000u),
        .frame = true,
        .inputType = Setter::Plain,
        .acceptDimensions = true,
        .update = Step::Empty,
        .emptyWorkWidths = true,
    };

    // No outputs; source, destination, then the offset and size inputs that are switched on.
    static void declarePorts(SimStruct* S, BlockState* st);
    // Open source and destination widths: the size input's width when it exists, else 512.
    static void mdlSetDefaultPortDimensionInfo(SimStruct* S);
    // Ports whose type is still open: uint16 (offset and size first, then source and destination).
    static void mdlSetDefaultPortDataTypes(SimStruct* S);
    // SrcPt and DstPt: "1" for the address form, "0" for the signal form.
    static bool deriveEntries(SimStruct* S, const RecordTexts& texts, DerivedEntries& derived);

    static constexpr Hooks<> hooks{
        .declarePorts = &declarePorts,
        .deriveEntries = &deriveEntries,
        .mdlSetDefaultPortDataTypes = &mdlSetDefaultPortDataTypes,
        .mdlSetDefaultPortDimensionInfo = &mdlSetDefaultPortDimensionInfo,
    };
};

}  // namespace zorva::blocks
