// zorva-host: runs models of ZORVA blocks on the host stand-in.
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/report.hpp>
#include <zrun/run.hpp>

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int kRefused = 2;

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

int runCommand(const std::string& modelPath, bool json, const std::string& rtwPath,
               const std::string& moduleDir) {
    std::string text;
    if (!readFile(modelPath, text)) {
        std::cerr << "zorva-host: cannot read model file " << modelPath << "\n";
        return kRefused;
    }
    zrun::Model model;
    try {
        model = zrun::parseModel(text);
    } catch (const zrun::ModelError& e) {
        std::cerr << "zorva-host: " << modelPath << ": " << e.what() << "\n";
        return kRefused;
    }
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
        out << zrun::codegenFile(report);
        if (!out) {
            std::cerr << "zorva-host: cannot write " << rtwPath << "\n";
            return kRefused;
        }
    }
    if (json)
        std::cout << zrun::toJson(report).dump(2) << "\n";
    else
        std::cout << zrun::toText(report);
    return report.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"zorva-host: the host stand-in for ZORVA block modules"};
    app.require_subcommand(1);

    std::string model, rtw, modules;
    bool json = false;
    auto* run = app.add_subcommand("run", "run a model: update, simulation, code generation");
    run->add_option("MODEL", model, "model file (JSON)")->required();
    run->add_flag("--json", json, "print the report as JSON");
    run->add_option("--rtw", rtw, "write the code-generation file here");
    run->add_option("--modules", modules, "module folder (default: the build's)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kRefused;
    }
    if (*run) return runCommand(model, json, rtw, modules);
    return kRefused;
}
