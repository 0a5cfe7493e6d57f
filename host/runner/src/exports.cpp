// What a module file exports, read from its headers and export tables by offset (a large file is
// never read whole). Both formats are read on both platforms: the layouts are fixed by the formats,
// not by the system the reader runs on.
#include <zplat/platform.hpp>
#include <zrun/modules.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace zorva::runner {

namespace {

// A table larger than this is no module's: refused instead of read.
constexpr std::uint64_t kMaxTable = 64ull << 20;

// Random access to one file by offset. The size is taken once at opening, and bytes checks every
// range against it, so the parsers below can pass on offsets read from the file itself. Every
// failure is a runtime_error that names the path.
class Reader {
public:
    explicit Reader(const std::string& path) : path_(path), in_(opened(path)) {
        if (!in_) throw std::runtime_error("cannot read " + path + (openErrno_ ? ": " + std::generic_category().message(openErrno_) : ""));
        in_.seekg(0, std::ios::end);
        size_ = static_cast<std::uint64_t>(in_.tellg());
    }
    std::uint64_t size() const { return size_; }
    [[noreturn]] void fail(const std::string& what) const { throw std::runtime_error(path_ + ": " + what); }
    // n bytes at offset, or a failure saying what was cut off.
    std::string bytes(std::uint64_t offset, std::uint64_t n, const char* what) {
        // The cap comes before the allocation, since n is often a number from the file.
        if (n > kMaxTable) fail(std::string(what) + " is too large");
        // Written as a subtraction so that offset + n cannot overflow. In a 100-byte file, offset
        // 90 with n 20 fails because 20 > 10.
        if (offset > size_ || n > size_ - offset) fail(std::string("malformed ") + what);
        std::string out(static_cast<std::size_t>(n), '\0');
        in_.seekg(static_cast<std::streamoff>(offset));
        if (n && !in_.read(out.data(), static_cast<std::streamsize>(n))) fail(std::string("cannot read the ") + what);
        return out;
    }

private:
    // The file opened, with the system's reason kept when it could not be.
    std::ifstream opened(const std::string& path) {
        // Cleared first so that an older error is not reported as the reason for this one.
        errno = 0;
        std::ifstream in(zorva::platform::pathFromUtf8(path), std::ios::binary);
        openErrno_ = in ? 0 : errno;
        return in;
    }

    // Must stay declared before in_: members are initialised in this order, and opened() sets this
    // one while in_ is being made. Declared later, its 0 would overwrite the reason.
    int openErrno_ = 0;
    std::string path_;
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// Little-endian fields of the two formats.
template <class T>
T field(const std::string& b, std::size_t at) {
    // A field that does not lie wholly inside b reads as zero. The copy also allows offsets that
    // are not aligned for T.
    T v{};
    if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// ---- ELF (64-bit, little-endian) -----------------------------------------------------------------

std::vector<std::string> elfExports(Reader& r) {
    const std::string eh = r.bytes(0, 64, "ELF header");
    if (static_cast<unsigned char>(eh[4]) != 2) r.fail("not a 64-bit ELF file");
    if (eh[5] != 1) r.fail("not a little-endian ELF file");
    const auto shoff = field<std::uint64_t>(eh, 0x28);
    const auto shentsize = field<std::uint16_t>(eh, 0x3A);
    const auto shnum = field<std::uint16_t>(eh, 0x3C);
    constexpr std::size_t kShdr = 64, kSym = 24;
    // The stride used below is fixed at 64, so any other entry size is refused.
    if (shoff == 0 || shentsize != kShdr) r.fail("malformed section table");
    const std::string shdrs = r.bytes(shoff, std::uint64_t{shnum} * kShdr, "section table");
    // The last argument only selects the type to read; its value is ignored.
    auto sh = [&](std::size_t i, std::size_t at, auto type) { return field<decltype(type)>(shdrs, i * kShdr + at); };
    constexpr std::uint32_t kDynsym = 11;
    std::vector<std::string> out;
    for (std::size_t i = 0; i < shnum; ++i) {
        // Only the dynamic symbol table counts, since it is the one the loader uses; its link
        // field is the index of the section holding the names.
        if (sh(i, 4, std::uint32_t{}) != kDynsym) continue;
        const auto link = sh(i, 40, std::uint32_t{});
        if (link >= shnum || sh(i, 56, std::uint64_t{}) != kSym) r.fail("malformed symbol table");
        const std::string syms = r.bytes(sh(i, 24, std::uint64_t{}), sh(i, 32, std::uint64_t{}), "symbol table");
        const std::string strs = r.bytes(sh(link, 24, std::uint64_t{}), sh(link, 32, std::uint64_t{}), "symbol names");
        for (std::size_t off = 0; off + kSym <= syms.size(); off += kSym) {
            const auto name = field<std::uint32_t>(syms, off);
            const auto info = static_cast<unsigned char>(syms[off + 4]);
            const auto other = static_cast<unsigned char>(syms[off + 5]);
            const auto shndx = field<std::uint16_t>(syms, off + 6);
            // Binding is the high half of info and visibility the low two bits of other: info 0x12
            // gives binding 1, global. Hidden and internal symbols are skipped below because other
            // modules cannot bind to them.
            const unsigned bind = info >> 4, vis = other & 3u;
            constexpr unsigned kGlobal = 1, kWeak = 2, kUnique = 10, kDefault = 0, kProtected = 3;
            if (shndx == 0 || name == 0) continue;  // undefined, or no name
            if (bind != kGlobal && bind != kWeak && bind != kUnique) continue;
            if (vis != kDefault && vis != kProtected) continue;
            if (name >= strs.size()) r.fail("malformed symbol name");
            // The length is bounded by the rest of the table, so a last name without a terminator
            // ends there.
            out.emplace_back(strs.c_str() + name, strnlen(strs.c_str() + name, strs.size() - name));
        }
    }
    return out;
}

// ---- PE32+ ---------------------------------------------------------------------------------------

std::vector<std::string> peExports(Reader& r) {
    const auto peAt = field<std::uint32_t>(r.bytes(0x3C, 4, "DOS header"), 0);
    // The length is given because the signature contains zero bytes, at which a plain literal
    // would end.
    if (r.bytes(peAt, 4, "PE header") != std::string("PE\0\0", 4)) r.fail("not a PE file");
    const std::string coff = r.bytes(peAt + 4ull, 20, "COFF header");
    const auto sections = field<std::uint16_t>(coff, 2);
    const auto optSize = field<std::uint16_t>(coff, 16);
    const std::string opt = r.bytes(peAt + 24ull, optSize, "optional header");
    if (field<std::uint16_t>(opt, 0) != 0x20B) r.fail("not a PE32+ (64-bit) file");
    // The directories start at 112 with 8 bytes each and the export one is first, hence 120; the
    // field at 108 is their count.
    if (optSize < 120 || field<std::uint32_t>(opt, 108) < 1) return {};  // no export directory
    const auto exportRva = field<std::uint32_t>(opt, 112);
    if (exportRva == 0) return {};
    constexpr std::size_t kSection = 40;
    const std::string secs = r.bytes(peAt + 24ull + optSize, std::uint64_t{sections} * kSection, "section table");
    // The file offset of an address of the loaded image.
    auto offsetOf = [&](std::uint32_t rva) -> std::uint64_t {
        for (std::size_t i = 0; i < sections; ++i) {
            const auto va = field<std::uint32_t>(secs, i * kSection + 12);
            const auto rawSize = field<std::uint32_t>(secs, i * kSection + 16);
            const auto raw = field<std::uint32_t>(secs, i * kSection + 20);
            // The larger of the two sizes decides which section holds an address; the raw size
            // then decides whether the file has bytes for it.
            const auto vsize = std::max(field<std::uint32_t>(secs, i * kSection + 8), rawSize);
            // With va 0x2000, raw 0x800 and raw size 0x200, address 0x2010 is at file offset
            // 0x810. Testing rva >= va first keeps the subtraction from wrapping.
            if (rva >= va && rva - va < vsize) {
                if (rva - va >= rawSize) r.fail("export table outside the file");
                return std::uint64_t{raw} + (rva - va);
            }
        }
        r.fail("export table outside every section");
    };
    const std::string dir = r.bytes(offsetOf(exportRva), 40, "export table");
    // This is the count of names, so functions exported by ordinal alone are not listed.
    const auto count = field<std::uint32_t>(dir, 24);
    const auto namesRva = field<std::uint32_t>(dir, 32);
    if (count == 0) return {};
    const std::string names = r.bytes(offsetOf(namesRva), std::uint64_t{count} * 4, "export names");
    std::vector<std::string> out;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint64_t at = offsetOf(field<std::uint32_t>(names, k * 4ull));
        // A name's length is not stored, so up to 512 bytes are read, fewer near the end of the
        // file: 100 at offset 900 of 1000. The terminator must be among them. The inner min stops
        // the subtraction wrapping when at is past the end, which bytes then refuses.
        const std::string chunk = r.bytes(at, std::min<std::uint64_t>(512, r.size() - std::min(at, r.size())),
                                          "export name");
        const std::size_t end = chunk.find('\0');
        if (end == std::string::npos) r.fail("malformed export name");
        out.push_back(chunk.substr(0, end));
    }
    return out;
}

}  // namespace

std::string binaryFormatOf(const std::string& path) {
    std::ifstream in(zorva::platform::pathFromUtf8(path), std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, sizeof magic)) return "";
    // The literal is split because E is a hex digit and would be taken into the \x escape.
    if (std::memcmp(magic,
                    "\x7f"
                    "ELF",
                    4) == 0)
        return "ELF";
    // Only the DOS magic is tested here; peExports checks the PE signature.
    if (magic[0] == 'M' && magic[1] == 'Z') return "PE";
    return "";
}

std::vector<std::string> exportedSymbols(const std::string& path) {
    // Opened before the format is asked for, because binaryFormatOf gives an empty string for an
    // unreadable file and the reason would be lost.
    Reader r(path);
    std::string format = binaryFormatOf(path);
    std::vector<std::string> out;
    if (format == "ELF")
        out = elfExports(r);
    else if (format == "PE")
        out = peExports(r);
    else
        r.fail("neither an ELF nor a PE file");
    // Sorted by byte value, so the result does not depend on table order; repeated names are kept.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zorva::runner
