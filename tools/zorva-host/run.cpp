#include "commands.hpp"

#include "catalog/catalog.hpp"

#include <zrun/diff.hpp>
#include <zrun/modules.hpp>
#include <zrun/output.hpp>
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

namespace {

// Why the code-generation file would not hold every block's record, or empty when it would.
std::string incompleteCodegen(const zrun::RunReport& report) {
    for (const auto& b : report.blocks) {
        if (!b.codegen.ran) return "code generation did not run for block \"" + b.name + "\"";
        if (b.codegen.error) return "code generation failed for block \"" + b.name + "\"";
    }
    return {};
}

}  // namespace

int run(const RunRequest& req) {
    const std::string& modelPath = req.model;
    const std::string& rtwPath = req.rtw;
    zrun::Model model;
    if (!loadModel(modelPath, model)) return kRefused;
    // The saved file is read first, so a golden file that cannot be read refuses the run at once.
    std::vector<zhost::ReadBlock> golden;
    if (!req.expect.empty() && !readCodegen(req.expect, golden)) return kRefused;
    if (!rtwPath.empty()) {
        // The code-generation file must not take the place of what the run reads or prints.
        const char* clash = nullptr;
        if (zrun::sameFile(rtwPath, modelPath) || (modelPath == "-" && zrun::sameFileAs(rtwPath, 0)))
            clash = "the model file";
        else if (zrun::sameFileAs(rtwPath, 1))
            clash = "the file standard output goes to";
        if (clash) {
            std::cerr << "zorva-host: --rtw " << rtwPath << " names " << clash << "; choose another file\n";
            return kRefused;
        }
        if (!model.runCodegen) {
            std::cerr << "zorva-host: --rtw " << rtwPath
                      << ": the model's phases leave out codegen, so there is no code-generation file to write\n";
            return kRefused;
        }
    }
    zrun::ModuleLibrary modules(req.moduleDir.empty() ? zrun::defaultModuleDir() : req.moduleDir);
    zrun::RunReport report;
    try {
        report = zrun::runModel(model, modules);
    } catch (const zrun::LoadError& e) {
        std::cerr << "zorva-host: " << modelPath << ": " << e.what() << "\n";
        return kRefused;
    }
    if (!rtwPath.empty()) {
        if (std::string why = incompleteCodegen(report); !why.empty()) {
            // A partial file would read as the whole model's: keep the previous one.
            std::cerr << "zorva-host: " << rtwPath << " left as it was: " << why << "\n";
        } else {
            try {
                zrun::OutputFile out(rtwPath);
                zrun::writeCodegenFile(out.stream(), report);
                out.commit();
            } catch (const zrun::OutputError& e) {
                std::cerr << "zorva-host: " << e.what() << "; the previous file is left as it was\n";
                return kRefused;
            }
        }
    }
    if (req.json)
        std::cout << zrun::toJson(report).dump(2) << "\n";
    else
        zrun::writeText(std::cout, report);
    int status = report.ok() ? 0 : 1;
    if (!req.expect.empty()) {
        // This run's output read back by the same reader, so both sides compare as the file holds them.
        zrun::CodegenDiff diff = zrun::diffCodegen(golden, zhost::readCodegenFile(zrun::codegenFile(report)));
        std::cout << std::flush;
        if (diff.equal()) {
            std::cerr << "zorva-host: the code-generation output matches " << req.expect << "\n";
        } else {
            std::cerr << "zorva-host: the code-generation output differs from " << req.expect << ":\n";
            zrun::writeDiffText(std::cerr, diff, req.expect, "this run");
            status = 1;
        }
    }
    return status;
}

}  // namespace zcmd
