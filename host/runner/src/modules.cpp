#include <zrun/model.hpp>
#include <zrun/modules.hpp>

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zrun {

namespace fs = std::filesystem;

std::optional<std::array<unsigned int, 2>> LoadedModule::requiredApiVersion() const {
    if (!apiVersion) return std::nullopt;
    std::array<unsigned int, 2> v{0, 0};
    apiVersion(&v[0], &v[1]);
    return v;
}

ModuleLibrary::ModuleLibrary(std::string dir) : dir_(std::move(dir)) {}

ModuleLibrary::~ModuleLibrary() {
    for (auto& [name, m] : loaded_)
        if (m->handle) dlclose(m->handle);
}

std::string ModuleLibrary::pathOf(const std::string& name) const {
    return (fs::path(dir_) / (name + ".mexa64")).string();
}

const LoadedModule& ModuleLibrary::load(const std::string& name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return *it->second;
    if (!isValidSFunctionName(name))
        throw LoadError("\"" + name + "\" is not a valid S-function name");
    std::string path = pathOf(name);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw LoadError("no module \"" + name + "\" in " + dir_);
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) throw LoadError("module \"" + name + "\" does not load: " + dlerror());
    auto m = std::make_unique<LoadedModule>();
    m->name = name;
    m->path = path;
    m->handle = h;
    m->entry = reinterpret_cast<MexFunctionFn>(dlsym(h, "mexFunction"));
    m->apiVersion = reinterpret_cast<ApiVersionFn>(dlsym(h, "mexfilerequiredapiversion"));
    if (!m->entry) {
        dlclose(h);
        throw LoadError("module \"" + name + "\" does not export mexFunction");
    }
    return *(loaded_[name] = std::move(m));
}

std::vector<std::string> ModuleLibrary::available() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        if (e.path().extension() != ".mexa64") continue;
        std::string stem = e.path().stem().string();
        if (isValidSFunctionName(stem)) out.push_back(stem);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string defaultModuleDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "modules";
    buf[n] = '\0';
    return (fs::path(buf).parent_path().parent_path() / "modules").string();
}

std::vector<std::string> exportedSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&](const char* what) { throw std::runtime_error(path + ": " + what); };
    if (data.size() < sizeof(Elf64_Ehdr)) fail("not an ELF file");
    Elf64_Ehdr eh;
    std::memcpy(&eh, data.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        fail("not a 64-bit ELF file");
    if (eh.e_shoff == 0 || eh.e_shentsize != sizeof(Elf64_Shdr) ||
        eh.e_shoff + static_cast<std::uint64_t>(eh.e_shnum) * sizeof(Elf64_Shdr) > data.size())
        fail("malformed section table");
    auto section = [&](std::size_t i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, data.data() + eh.e_shoff + i * sizeof(Elf64_Shdr), sizeof sh);
        return sh;
    };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh = section(i);
        if (sh.sh_type != SHT_DYNSYM) continue;
        if (sh.sh_link >= eh.e_shnum) fail("malformed symbol table");
        Elf64_Shdr strs = section(sh.sh_link);
        if (sh.sh_offset + sh.sh_size > data.size() || strs.sh_offset + strs.sh_size > data.size() ||
            sh.sh_entsize != sizeof(Elf64_Sym))
            fail("malformed symbol table");
        for (std::size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, data.data() + sh.sh_offset + off, sizeof sym);
            unsigned bind = ELF64_ST_BIND(sym.st_info);
            unsigned vis = ELF64_ST_VISIBILITY(sym.st_other);
            if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
            if (vis != STV_DEFAULT && vis != STV_PROTECTED) continue;
            if (sym.st_name >= strs.sh_size) fail("malformed symbol name");
            const char* name = data.data() + strs.sh_offset + sym.st_name;
            std::size_t maxLen = strs.sh_size - sym.st_name;
            out.emplace_back(name, strnlen(name, maxLen));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zrun
