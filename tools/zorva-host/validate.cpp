#include "commands.hpp"

#include <zrun/modules.hpp>
#include <zval/validate.hpp>

#include <iostream>

namespace zcmd {

int validate(zval::Options options, bool json, bool list) {
    if (list) {
        for (const auto& c : zval::catalogue()) std::cout << c.id << "  " << c.description << "\n";
        return 0;
    }
    if (options.moduleDir.empty()) options.moduleDir = zrun::defaultModuleDir();
    zval::Report report;
    try {
        std::string current;
        report = zval::validate(options, [&](const std::string& module, const zval::CheckResult& r) {
            if (json) return;
            if (module != current) {
                std::cout << module << "\n";
                current = module;
            }
            std::cout << zval::resultLine(r) << std::flush;
        });
    } catch (const zval::UsageError& e) {
        std::cerr << "zorva-host validate: " << e.what() << "\n";
        return kRefused;
    }
    if (json)
        std::cout << zval::toJson(report).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    else
        std::cout << zval::summaryLine(report);
    return report.ok() ? 0 : 1;
}

}  // namespace zcmd
