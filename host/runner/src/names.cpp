// Valid S-function names and the closest of known names (see zrun/names.hpp).
#include <zrun/names.hpp>

#include <zhost/host.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>

namespace zorva::runner {

std::vector<std::string> closestNames(std::string_view name, const std::vector<std::string>& known, std::size_t most) {
    auto distance = [](std::string_view a, std::string_view b) {
        std::vector<std::size_t> row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            std::size_t diag = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                std::size_t up = row[j];
                bool same = zorva::texts::sameIgnoringCase(a[i - 1], b[j - 1]);
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
                diag = up;
            }
        }
        return row[b.size()];
    };
    std::vector<std::pair<std::size_t, std::string>> scored;
    for (const auto& k : known) scored.emplace_back(distance(name, k), k);
    std::stable_sort(scored.begin(), scored.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (std::size_t i = 0; i < scored.size() && i < most; ++i) out.push_back(scored[i].second);
    return out;
}

bool isValidSFunctionName(std::string_view name) {
    return name.size() <= 63 && zorva::host::isIdentifier(name) && name[0] != '_';
}

std::string unknownKind(std::string_view sfunction, const std::vector<std::string>& kinds, std::string_view detail) {
    std::string why = "unknown block kind \"" + std::string(sfunction) + "\"";
    for (const auto& c : closestNames(sfunction, kinds, 1)) {
        why += "; closest: " + c;
        if (zorva::texts::equalIgnoringCase(c, sfunction))
            why += " (letter case counts: a block kind is its S-function name, exactly)";
    }
    if (!detail.empty()) why += "; " + std::string(detail);
    return why;
}

}  // namespace zorva::runner
