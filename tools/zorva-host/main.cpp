// zorva-host: runs models of ZORVA blocks on the host stand-in.
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/report.hpp>
#include <zrun/run.hpp>
#include <zval/validate.hpp>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int kRefused = 2;

bool readFile(const std::string& path, std::string& out) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;  // opens, but reads as nothing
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

int validateCommand(zval::Options options, bool json, bool list) {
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

    zval::Options vopt;
    bool vjson = false, vlist = false;
    std::string seedText;
    auto* validate = app.add_subcommand(
        "validate", "check modules against the method protocol: a catalogue of isolated checks and fuzz rounds");
    validate->add_option("NAME", vopt.modules, "modules to check (default: every module in the folder)");
    validate->add_option("--modules", vopt.moduleDir, "module folder (default: the build's)");
    validate->add_flag("--json", vjson, "print the report as JSON");
    validate->add_option("--seed", seedText, "seed of the fuzz rounds (a run prints the seed it used)");
    validate->add_option("--rounds", vopt.rounds, "rounds per fuzz check")->capture_default_str();
    validate->add_option("--timeout", vopt.timeoutSeconds, "seconds a check may take before it counts as hung")
        ->capture_default_str();
    validate->add_option("--check", vopt.checks, "run only this check (and what it needs); repeatable");
    validate->add_flag("--list", vlist, "list the checks and exit");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kRefused;
    }
    if (*run) return runCommand(model, json, rtw, modules);
    if (*validate) {
        if (seedText.empty()) {
            vopt.seed = zval::freshSeed();
        } else {
            char* end = nullptr;
            errno = 0;
            unsigned long long v = std::strtoull(seedText.c_str(), &end, 10);
            if (seedText[0] == '-' || errno != 0 || !end || *end != '\0') {
                std::cerr << "zorva-host validate: --seed must be a whole number 0 or more, not \"" << seedText << "\"\n";
                return kRefused;
            }
            vopt.seed = v;
        }
        return validateCommand(vopt, vjson, vlist);
    }
    return kRefused;
}
