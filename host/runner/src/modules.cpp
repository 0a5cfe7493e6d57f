// Loading block modules by valid name from the module folder only (see zrun/modules.hpp).
#include <zplat/platform.hpp>
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/names.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zorva::runner {

namespace fs = std::filesystem;
using zorva::platform::pathFromUtf8;
using zorva::platform::utf8FromPath;

namespace {

// The entry of dir whose name equals file but for letter case ("" when there is none or only the
// exact one). Windows file systems find a file whatever its letter case; S-function names match
// exactly on every platform.
std::string caseOnlyMatch(const std::string& dir, const std::string& file) {
    // With the error_code overloads a folder that cannot be read ends the loop instead of
    // throwing. The result is then "", the same as for no match, and the caller's later checks
    // report the trouble.
    std::error_code ec;
    for (fs::directory_iterator it(pathFromUtf8(dir), ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = utf8FromPath(it->path().filename());
        if (entry == file) return "";
        if (zorva::texts::equalIgnoringCase(entry, file)) return entry;
    }
    return "";
}

// Whether path lies inside dir (both absolute, links resolved).
bool inside(const fs::path& path, const fs::path& dir) {
    // Compares whole path components, not characters: /a/mods2/x is not inside /a/mods, because
    // mods2 differs from mods, though the text starts the same.
    auto p = path.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d, ++p) {
        if (d->empty()) continue;  // a trailing separator of dir
        if (p == path.end() || *p != *d) return false;
    }
    // Something must be left after dir's components, so dir itself does not count as inside.
    return p != path.end();
}

}  // namespace

// Empty when the module does not export the version function. Otherwise this calls into the
// module's own code, so its library must still be loaded.
std::optional<std::array<unsigned int, 2>> LoadedModule::requiredApiVersion() const {
    if (!apiVersion) return std::nullopt;
    std::array<unsigned int, 2> v{0, 0};
    apiVersion(&v[0], &v[1]);
    return v;
}

// Only stores the folder; nothing is read or checked here. A missing folder shows up later, as a
// LoadError from locate or an empty list from available.
ModuleLibrary::ModuleLibrary(std::string dir) : dir_(std::move(dir)) {}

// The loaded modules go with loaded_, so references handed out by load must not outlive the
// library object.
ModuleLibrary::~ModuleLibrary() = default;

// Only joins the text: neither the name nor the file's existence is checked. locate does the
// checking.
std::string ModuleLibrary::pathOf(const std::string& name) const {
    return utf8FromPath(pathFromUtf8(dir_) / pathFromUtf8(name + zorva::platform::kModuleSuffix));
}

// Returns the resolved path of a module that passed the checks below, or throws LoadError with the
// reason. Nothing is loaded here.
std::string ModuleLibrary::locate(const std::string& name) const {
    // The name becomes part of a path below, so this check comes first.
    if (!isValidSFunctionName(name)) throw LoadError("\"" + name + "\" is not a valid S-function name");
    std::error_code ec;
    const std::string noModule = "no module \"" + name + "\" in " + dir_;
    const fs::path dir = pathFromUtf8(dir_);
    if (!fs::is_directory(dir, ec))
        throw LoadError(noModule + (fs::exists(dir, ec) ? ": it is not a folder" : ": the folder does not exist"));
    const std::string file = name + zorva::platform::kModuleSuffix;
    // Must come before the existence check: where the file system ignores letter case, asking for
    // Gain would find gain and look like a hit.
    if (std::string other = caseOnlyMatch(dir_, file); !other.empty())
        throw LoadError(noModule + ": the folder holds " + other +
                        ", whose name differs in letter case (S-function names match exactly)");
    const fs::path path = dir / pathFromUtf8(file);
    const std::string shown = utf8FromPath(path);
    // symlink_status looks at the link itself, so a dangling link counts as present and is
    // reported below as not resolving, not as a missing module.
    if (!fs::exists(fs::symlink_status(path, ec))) {
        if (fs::exists(dir / pathFromUtf8(name + zorva::platform::kOtherModuleSuffix), ec))
            throw LoadError(noModule + ": the folder holds " + name + zorva::platform::kOtherModuleSuffix + ", a " +
                            zorva::platform::kOtherPlatformName + " module; this " + zorva::platform::kPlatformName +
                            " build loads " + zorva::platform::kModuleSuffix + " modules");
        throw LoadError(noModule);
    }
    // Links followed, the file must be a regular file inside the folder: nothing elsewhere is
    // ever loaded (its load-time code would run before any check).
    fs::path real = fs::canonical(path, ec);
    if (ec) throw LoadError("module \"" + name + "\": " + shown + " does not resolve: " + ec.message());
    // The folder may itself be reached through a link, so it is resolved too; comparing a resolved
    // path with an unresolved one would refuse its own modules.
    fs::path realDir = fs::canonical(dir, ec);
    if (ec || !inside(real, realDir))
        throw LoadError("module \"" + name + "\": " + shown + " resolves to " + utf8FromPath(real) +
                        ", outside the module folder: refused");
    if (!fs::is_regular_file(real, ec))
        throw LoadError("module \"" + name + "\": " + shown + " is not a regular file: refused");
    const std::string realText = utf8FromPath(real);
    {
        // Cleared first so that an error left by an earlier call is not reported as the reason; if
        // opening sets none, the message simply omits it.
        errno = 0;
        std::ifstream probe(real, std::ios::binary);
        if (!probe)
            throw LoadError("module \"" + name + "\" does not load: " + shown + " cannot be read" +
                            (errno ? ": " + std::generic_category().message(errno) : std::string()));
    }
    std::string format = binaryFormatOf(realText);
    if (format != zorva::platform::kModuleFormat) {
        std::string what = format.empty() ? "is not a module (neither an ELF nor a PE shared library)"
                                          : "is a " + std::string(zorva::platform::kOtherPlatformName) + " (" + format +
                                                ") module; this " + zorva::platform::kPlatformName + " build loads " +
                                                zorva::platform::kModuleFormat + " modules";
        throw LoadError("module \"" + name + "\" does not load: " + shown + " " + what);
    }
    return realText;
}

// A module is opened once per name and later calls return the same object. Failures throw before
// anything is stored, so the next call tries again.
const LoadedModule& ModuleLibrary::load(const std::string& name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return *it->second;
    std::string path = locate(name);
    std::string error;
    // Opening can already run the module's load-time code, so locate has to finish its checks
    // before this line.
    zorva::platform::Library lib = zorva::platform::Library::open(path, error);
    if (!lib) throw LoadError("module \"" + name + "\" does not load: " + error);
    auto m = std::make_unique<LoadedModule>();
    m->name = name;
    m->path = path;
    // Both symbols are looked up while lib still holds the library; it moves into the module last.
    // Only mexFunction is required, and apiVersion may stay null.
    m->entry = reinterpret_cast<MexFunctionFn>(lib.symbol("mexFunction"));
    m->apiVersion = reinterpret_cast<ApiVersionFn>(lib.symbol("mexfilerequiredapiversion"));
    if (!m->entry) throw LoadError("module \"" + name + "\" does not export mexFunction");
    m->library = std::move(lib);
    return *(loaded_[name] = std::move(m));
}

// Goes by file names alone, so a listed name can still fail in load. Sorted because directory
// order is unspecified.
std::vector<std::string> ModuleLibrary::available() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(pathFromUtf8(dir_), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != zorva::platform::kModuleSuffix) continue;
        std::string stem = utf8FromPath(p.stem());
        if (isValidSFunctionName(stem)) out.push_back(stem);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Does not look for loadable modules itself, so it makes sense only once available has returned
// nothing. The first reason that applies is returned.
std::string ModuleLibrary::whyNoModules() const {
    std::error_code ec;
    std::string why = "no module in " + dir_;
    const fs::path dir = pathFromUtf8(dir_);
    if (!fs::is_directory(dir, ec))
        return why + (fs::exists(dir, ec) ? ": it is not a folder" : ": the folder does not exist");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == zorva::platform::kOtherModuleSuffix)
            return why + ": it holds " + zorva::platform::kOtherModuleSuffix + " files, " +
                   zorva::platform::kOtherPlatformName + " modules; this " + zorva::platform::kPlatformName +
                   " build loads " + zorva::platform::kModuleSuffix + " modules";
    return why;
}

std::string defaultModuleDir() {
    std::string exe = zorva::platform::executablePath();
    if (exe.empty()) return "modules";
    // Two levels up from the executable: /opt/z/bin/run gives /opt/z/modules. When the
    // executable's path is unknown, the relative fallback above depends on the current directory.
    return utf8FromPath(pathFromUtf8(exe).parent_path().parent_path() / "modules");
}

}  // namespace zorva::runner
