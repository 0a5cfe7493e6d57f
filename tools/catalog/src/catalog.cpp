// The catalogue: every block definition's table and facts, by S-function name, and what the tools
// look up in them (parameter slots, decoding names, port labels).
#include <zcatalog/catalog.hpp>

#include "blocks/can/can.hpp"
#include "blocks/can/events.hpp"
#include "blocks/can/transmit.hpp"
#include "blocks/hrtim/commands.hpp"
#include "blocks/hrtim/readout.hpp"
#include "blocks/i2s/fetch.hpp"
#include "blocks/io/dac_output.hpp"
#include "blocks/io/pin_output.hpp"
#include "blocks/io/register_rw.hpp"
#include "blocks/serial/spi.hpp"
#include "blocks/serial/usart_input.hpp"
#include "blocks/i2s/setup.hpp"
#include "blocks/i2s/stream.hpp"
#include "blocks/memcopy/mem_transfer.hpp"
#include "blocks/system/mcu_setup.hpp"
#include "blocks/system/watchdog.hpp"

#include <ztexts/texts.hpp>
#include "blocks/timer/timer.hpp"

#include <array>
#include <cctype>

namespace zorva::catalog {

namespace {

using namespace zorva::blocks;

// Builds one row from the constants Block itself declares. The name comes out of Block::facts, so
// it is not spelled a second time here and cannot drift from the definition.
template <class Block>
constexpr BlockInfo entry() {
    return {Block::facts.sfunction, Block::table.view(), Block::facts};
}

// The order of the rows is the order blocks() hands out. Both lookups return the first row that
// matches, so a name must occur once: a second row with the same name would never be found.
const std::array kBlocks = {
    entry<McuSetup>(),
    entry<TimSetup>(),
    entry<hrtim::HrtimReadout>(),
    entry<hrtim::HrtimTrigger>(),
    entry<hrtim::HrtimRun>(),
    entry<hrtim::HrtimHalt>(),
    entry<PinOutput>(),
    entry<DacOutput>(),
    entry<RegisterRw>(),
    entry<Spi>(),
    entry<UsartInput>(),
    entry<can::CanTransmit>(),
    entry<can::CanFetch>(),
    entry<can::CanEvents>(),
    entry<can::CanStandby>(),
    entry<can::CanRestart>(),
    entry<I2sSetup>(),
    entry<I2sFetch>(),
    entry<I2sContinue>(),
    entry<I2sHold>(),
    entry<I2sHalt>(),
    entry<WatchdogIndep>(),
    entry<WatchdogWindow>(),
    entry<MemTransfer>(),
};

}  // namespace

std::span<const BlockInfo> blocks() { return kBlocks; }

// Scans the table and compares exactly, case included. The pointer leads into kBlocks itself, so
// it stays valid after the call and the caller must not free it.
const BlockInfo* find(std::string_view sfunction) {
    for (const auto& b : kBlocks)
        if (b.sfunction == sfunction) return &b;
    return nullptr;
}

const BlockInfo* findIgnoringCase(std::string_view sfunction) {
    for (const auto& b : kBlocks) {
        if (zorva::texts::equalIgnoringCase(b.sfunction, sfunction)) return &b;
    }
    return nullptr;
}

// The || binds tighter than the ?:, so either mark alone is enough for "off": the block decoding
// the text as a check box, or the mask showing one while the block decodes it some other way.
std::string unsetText(const zorva::Param& p) {
    return p.decoding == zorva::Decoding::CheckBox || p.maskCheckBox ? "off" : "";
}

// The name must match in case too, since the lookup goes through find.
std::optional<std::vector<zorva::runner::ParamSlot>> paramNames(std::string_view sfunction) {
    const BlockInfo* b = find(sfunction);
    if (!b) return std::nullopt;
    std::vector<zorva::runner::ParamSlot> slots;
    // One slot is pushed per table row without skipping any, so a slot's position equals the
    // parameter's index.
    for (const auto& p : b->table.params) slots.push_back({std::string(p.name.view()), unsetText(p)});
    return slots;
}

const char* decodingName(zorva::Decoding d) {
    switch (d) {
        case zorva::Decoding::Text:
            return "text";
        case zorva::Decoding::CheckBox:
            return "check box";
        case zorva::Decoding::Choice:
            return "choice";
        case zorva::Decoding::Number:
            return "number";
    }
    // Reached only by a value outside the cases above. Without a default in the switch, compilers
    // can warn when a new enumerator has no case.
    return "?";
}

bool labels(const BlockInfo& b, zorva::PortGroup group) {
    for (const auto& l : b.facts.labels)
        if (l.group == group) return true;
    return false;
}

std::vector<std::string_view> portLabels(const BlockInfo& b, zorva::PortGroup group,
                                         std::span<const std::string_view> texts) {
    std::vector<std::string_view> out;
    for (const auto& l : b.facts.labels) {
        if (l.group != group) continue;
        // The conditions of a label are joined by "and"; a label with no conditions is therefore
        // declared.
        bool all = true;
        for (const auto& w : l.when) {
            // Such a condition is passed over before its param is used as an index.
            if (w.test == zorva::When::Test::Always) continue;
            const auto k = static_cast<std::size_t>(w.param);
            // With two texts given, a condition on parameter 5 is tested against an empty view
            // instead of reading past the span. Once all is false, holds is no longer called.
            all = all && zorva::holds(w, k < texts.size() ? texts[k] : std::string_view{});
        }
        if (all) out.push_back(l.label.view());
    }
    return out;
}

}  // namespace zorva::catalog
