#include "commands.hpp"

#include <zrun/modules.hpp>
#include <zval/validate.hpp>

#include <iostream>

namespace zorva::cli {

int validate(zorva::validate::Options options, bool json, bool list) {
    if (list) {
        for (const auto& c : zorva::validate::catalogue()) std::cout << c.id << "  " << c.description << "\n";
        return 0;
    }
    if (options.moduleDir.empty()) options.moduleDir = zorva::runner::defaultModuleDir();
    zorva::validate::Report report;
    try {
        std::string current;
        report = zorva::validate::validate(options,
                                           [&](const std::string& module, const zorva::validate::CheckResult& r) {
                                               if (json) return;
                                               if (module != current) {
                                                   std::cout << module << "\n";
                                                   current = module;
                                               }
                                               std::cout << zorva::validate::resultLine(r) << std::flush;
                                           });
    } catch (const zorva::validate::UsageError& e) {
        std::cerr << "zorva-host validate: " << e.what() << "\n";
        return kRefused;
    }
    if (json)
        std::cout << zorva::validate::toJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    else
        std::cout << zorva::validate::summaryLine(report);
    return report.ok() ? 0 : 1;
}

}  // namespace zorva::cli
