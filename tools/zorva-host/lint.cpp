#include "commands.hpp"

#include <zlint/lint.hpp>
#include <zrun/report.hpp>

#include <iostream>

namespace zcmd {

void printFindings(std::ostream& out, const std::vector<zlint::Finding>& findings) {
    for (const auto& f : findings) out << "warning [" << f.rule << "]: " << zrun::printable(f.message) << "\n";
}

int lint(const std::string& modelPath, const zrun::ModelLimits& limits, bool asJson, bool list) {
    if (list) {
        std::size_t w = 0;
        for (const auto& r : zlint::rules()) w = std::max(w, r.id.size());
        for (const auto& r : zlint::rules())
            std::cout << r.id << std::string(w + 2 - r.id.size(), ' ') << r.description << "\n";
        return 0;
    }
    if (modelPath.empty()) {
        std::cerr << "zorva-host lint: MODEL is required (or --list)\n";
        return kRefused;
    }
    zrun::Model model;
    if (!loadModel(modelPath, limits, model)) return kRefused;
    auto findings = zlint::lintModel(model);
    if (asJson) {
        std::cout << nlohmann::ordered_json{{"warnings", zlint::toJson(findings)}}.dump(2) << "\n";
    } else {
        printFindings(std::cout, findings);
        std::cout << (modelPath == "-" ? "standard input" : modelPath) << ": " << findings.size()
                  << (findings.size() == 1 ? " warning\n" : " warnings\n");
    }
    return findings.empty() ? 0 : 1;
}

}  // namespace zcmd
