// Loading block modules from the module folder, and inspecting what a module file exports.
#pragma once

#include "simstruc_standin.h"
#include <zplat/platform.hpp>

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva::runner {

using MexFunctionFn = void (*)(int, mxArray**, int, const mxArray**);
using ApiVersionFn = void (*)(unsigned int*, unsigned int*);

struct LoadedModule {
    std::string name;
    std::string path;  // the module file, links resolved
    zorva::platform::Library library;
    MexFunctionFn entry = nullptr;
    ApiVersionFn apiVersion = nullptr;  // nullptr when the module does not export it
    // The most arena room an instance of the module has taken so far (0 before the first has been
    // looked at): what the runner gives the next one made in its slabs. The runner's, not the
    // module's: it only sizes memory.
    mutable std::size_t arenaRoom = 0;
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
    // The path of module name in the folder, with this platform's suffix (name must be a valid
    // S-function name).
    std::string pathOf(const std::string& name) const;
    // The module file of name, links resolved, after the checks made before any loading: a valid
    // name, the folder exists, a file of exactly that name (letter case included) and this
    // platform's suffix, resolving to a regular file inside the folder, in this platform's binary
    // format. Throws LoadError saying which check failed.
    std::string locate(const std::string& name) const;
    // Loads name (once); throws LoadError when locate refuses it, or it does not load or lacks
    // mexFunction.
    const LoadedModule& load(const std::string& name);
    // The S-function names of every module file in the folder, sorted.
    std::vector<std::string> available() const;
    // Why available() is empty: "no module in <dir>", and what the folder holds instead.
    std::string whyNoModules() const;

private:
    std::string dir_;
    std::map<std::string, std::unique_ptr<LoadedModule>> loaded_;
};

// The module folder of the build, found beside the running executable (<exe>/../modules).
std::string defaultModuleDir();

// The names a module file exports, sorted: for a 64-bit ELF object the defined symbols of its
// dynamic symbol table (functions and objects of global or weak binding and default or protected
// visibility), for a PE32+ DLL the names of its export table. Reads the headers and those tables
// only, by offset. Throws std::runtime_error when the file is neither, or is malformed.
std::vector<std::string> exportedSymbols(const std::string& path);

// The binary format of a file from its first bytes: "ELF", "PE", or "" for neither.
std::string binaryFormatOf(const std::string& path);

}  // namespace zorva::runner
