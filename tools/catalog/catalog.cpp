#include "catalog.hpp"

#include "blocks/system/watchdog.hpp"

#include <array>

namespace zcat {

namespace {

using namespace zorva::blocks;

const std::array kBlocks = {
    BlockInfo{"Watchdog_Indep", WatchdogIndep::table.view()},
    BlockInfo{"Watchdog_Window", WatchdogWindow::table.view()},
};

}  // namespace

std::span<const BlockInfo> blocks() { return kBlocks; }

const BlockInfo* find(std::string_view sfunction) {
    for (const auto& b : kBlocks)
        if (b.sfunction == sfunction) return &b;
    return nullptr;
}

std::optional<std::vector<std::string>> paramNames(std::string_view sfunction) {
    const BlockInfo* b = find(sfunction);
    if (!b) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& p : b->table.params) names.emplace_back(p.name.view());
    return names;
}

const char* decodingName(zorva::Decoding d) {
    switch (d) {
        case zorva::Decoding::Text: return "text";
        case zorva::Decoding::CheckBox: return "check box";
        case zorva::Decoding::Choice: return "choice";
        case zorva::Decoding::Number: return "number";
    }
    return "?";
}

}  // namespace zcat
