// Loading block modules from the module folder, and inspecting what a module file exports.
#pragma once

#include <simhost/simhost.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zrun {

using MexFunctionFn = void (*)(int, mxArray**, int, const mxArray**);
using ApiVersionFn = void (*)(unsigned int*, unsigned int*);

struct LoadedModule {
    std::string name;
    std::string path;
    void* handle = nullptr;
    MexFunctionFn entry = nullptr;
    ApiVersionFn apiVersion = nullptr;  // nullptr when the module does not export it
    // What mexfilerequiredapiversion yields, when exported.
    std::optional<std::array<unsigned int, 2>> requiredApiVersion() const;
};

struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The modules of one folder, each loaded at most once and kept until the library goes.
class ModuleLibrary {
public:
    explicit ModuleLibrary(std::string dir);
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    const std::string& dir() const { return dir_; }
    // The path of module name in the folder (name must be a valid S-function name).
    std::string pathOf(const std::string& name) const;
    // Loads name (once); throws LoadError when the name is not valid, the file is missing, or it
    // does not load or lacks mexFunction.
    const LoadedModule& load(const std::string& name);
    // The S-function names of every module file in the folder, sorted.
    std::vector<std::string> available() const;

private:
    std::string dir_;
    std::map<std::string, std::unique_ptr<LoadedModule>> loaded_;
};

// The module folder of the build, found beside the running executable (<exe>/../modules).
std::string defaultModuleDir();

// The defined symbols a shared object exports through its dynamic symbol table (functions and
// objects of global or weak binding and default or protected visibility), sorted. Throws
// std::runtime_error when the file is not a readable 64-bit ELF object.
std::vector<std::string> exportedSymbols(const std::string& path);

}  // namespace zrun
