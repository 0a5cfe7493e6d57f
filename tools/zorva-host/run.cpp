#include "commands.hpp"

#include "catalog/catalog.hpp"

#include <zrun/modules.hpp>
#include <zrun/report.hpp>
#include <zrun/run.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace zcmd {

bool loadModel(const std::string& path, zrun::Model& model) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (std::filesystem::is_directory(path, ec) || !in) {  // a folder opens, but reads as nothing
        std::cerr << "zorva-host: cannot read model file " << path << "\n";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        model = zrun::parseModel(ss.str(), [](const std::string& sfunction) { return zcat::paramNames(sfunction); });
    } catch (const zrun::ModelError& e) {
        std::cerr << "zorva-host: " << path << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

int run(const std::string& modelPath, bool json, const std::string& rtwPath, const std::string& moduleDir) {
    zrun::Model model;
    if (!loadModel(modelPath, model)) return kRefused;
    zrun::ModuleLibrary modules(moduleDir.empty() ? zrun::defaultModuleDir() : moduleDir);
    zrun::RunReport report;
    try {
        report = zrun::runModel(model, modules);
    } catch (const zrun::LoadError& e) {
        std::cerr << "zorva-host: " << modelPath << ": " << e.what() << "\n";
        return kRefused;
    }
    if (!rtwPath.empty()) {
        std::ofstream out(rtwPath, std::ios::binary);
        zrun::writeCodegenFile(out, report);
        if (!out) {
            std::cerr << "zorva-host: cannot write " << rtwPath << "\n";
            return kRefused;
        }
    }
    if (json)
        std::cout << zrun::toJson(report).dump(2) << "\n";
    else
        zrun::writeText(std::cout, report);
    return report.ok() ? 0 : 1;
}

}  // namespace zcmd
