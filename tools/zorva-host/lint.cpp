/*
 * Prints lint warnings for a model, or the list of rules without reading one. The model goes from
 * loadModel() to lintModel(), and the findings come out as JSON or text; run() prints its own
 * through printFindings() too. The status is 0 without findings, 1 with some, and kRefused when
 * there is no model to check.
 */
#include "commands.hpp"

#include <zlint/lint.hpp>
#include <zrun/report.hpp>

#include <iostream>

namespace zorva::cli {

void printFindings(std::ostream& out, const std::vector<zorva::lint::Finding>& findings) {
    for (const auto& f : findings) out << "warning [" << f.rule << "]: " << zorva::runner::printable(f.message) << "\n";
}

int lint(const std::string& modelPath, const zorva::runner::ModelLimits& limits, bool asJson, bool list) {
    if (list) {
        // The longest id sets the column: if it has 12 characters, a 5-character id gets 12 + 2 -
        // 5 = 9 spaces.
        std::size_t w = 0;
        for (const auto& r : zorva::lint::rules()) w = std::max(w, r.id.size());
        for (const auto& r : zorva::lint::rules())
            std::cout << r.id << std::string(w + 2 - r.id.size(), ' ') << r.description << "\n";
        return 0;
    }
    if (modelPath.empty()) {
        std::cerr << "zorva-host lint: MODEL is required (or --list)\n";
        return kRefused;
    }
    zorva::runner::Model model;
    if (!loadModel(modelPath, limits, model)) return kRefused;
    auto findings = zorva::lint::lintModel(model);
    if (asJson) {
        std::cout << nlohmann::ordered_json{{"warnings", zorva::lint::toJson(findings)}}.dump(2) << "\n";
    } else {
        printFindings(std::cout, findings);
        std::cout << (modelPath == "-" ? "standard input" : modelPath) << ": " << findings.size()
                  << (findings.size() == 1 ? " warning\n" : " warnings\n");
    }
    return findings.empty() ? 0 : 1;
}

}  // namespace zorva::cli
