#include "commands.hpp"

#include <zlint/lint.hpp>
#include <zrun/report.hpp>

#include <algorithm>
#include <iostream>

namespace zorva::cli {

int resources(const std::string& modelPath, const zorva::runner::ModelLimits& limits, bool asJson) {
    zorva::runner::Model model;
    if (!loadModel(modelPath, limits, model)) return kRefused;
    const auto all = zorva::lint::resources(model);
    const auto conflicts = std::count_if(all.begin(), all.end(), [](const auto& r) { return r.conflict; });
    if (asJson) {
        std::cout << nlohmann::ordered_json{{"resources", zorva::lint::toJson(all)}}.dump(2) << "\n";
        return conflicts ? 1 : 0;
    }
    std::size_t wi = 8, wr = 4;
    for (const auto& r : all) {
        wi = std::max(wi, zorva::runner::printable(r.instance).size());
        for (const auto& u : r.users) wr = std::max(wr, u.role.size());
    }
    auto pad = [](std::string s, std::size_t w) { return s.append(w > s.size() ? w - s.size() : 0, ' '); };
    std::cout << pad("instance", wi) << "  " << pad("role", wr) << "  block\n";
    for (const auto& r : all) {
        for (std::size_t i = 0; i < r.users.size(); ++i)
            std::cout << pad(i == 0 ? zorva::runner::printable(r.instance) : "", wi) << "  " << pad(r.users[i].role, wr)
                      << "  " << zorva::runner::printable(r.users[i].block) << " (" << r.users[i].sfunction << ")\n";
        for (const auto& w : r.why) std::cout << pad("", wi) << "  CONFLICT: " << zorva::runner::printable(w) << "\n";
    }
    std::cout << all.size() << (all.size() == 1 ? " instance, " : " instances, ") << conflicts
              << (conflicts == 1 ? " with a conflict\n" : " with conflicts\n");
    return conflicts ? 1 : 0;
}

}  // namespace zorva::cli
