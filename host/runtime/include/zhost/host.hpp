// The host of a run and its services: what the host offers a block (the optional services, the
// data-type registry, the counted allocator's account per block) and the host error it raises.
#pragma once

#include "simstruc_standin.h"
#include <zhost/arena.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::host {

// A host error raised by mexErrMsgIdAndTxt; carries the identifier and the formatted message.
struct HostError : std::runtime_error {
    HostError(std::string id, std::string message);
    std::string id;
    std::string message;
};

// True in address-sanitized builds (GCC or clang), where every release must reach the checker.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

// A name of the C kind: an ASCII letter or _, then ASCII letters, digits or _ (whatever the locale).
bool isIdentifier(std::string_view name);

// The names of the built-in data types, by id (SS_DOUBLE to SS_BOOLEAN).
inline constexpr std::array<std::string_view, 9> kBuiltInTypeNames = {"double", "single", "int8",   "uint8",  "int16",
                                                                      "uint16", "int32",  "uint32", "boolean"};

// The optional services a host offers and how its settings writer behaves.
struct HostServices {
    bool generic = true;
    bool registerDataType = true;
    bool setDataTypeSize = true;
    bool setDataTypeZero = true;
    bool dimensionInfo = true;
    bool writerFails = false;  // every ssWriteRTWParamSettings sets the error status and returns 0
    // Offered, but refusing: every ssRegisterDataType returns INVALID_DTYPE_ID, every
    // ssSetDataTypeSize returns 0 (as a host does when it holds the name or the size otherwise).
    bool registerDataTypeRefuses = false;
    bool setDataTypeSizeRefuses = false;
};

struct RegisteredType {
    std::string name;
    DTypeId id = INVALID_DTYPE_ID;
    std::optional<int> size;
    std::optional<std::vector<unsigned char>> zero;
};

// Built-in and registered data types of one run. Registered ids start at 16.
class DataTypeRegistry {
public:
    static constexpr DTypeId firstRegisteredId = 16;
    // Returns the id of name (the held one when already registered), or INVALID_DTYPE_ID when name
    // is not an identifier shorter than 32 characters.
    DTypeId registerType(std::string_view name);
    RegisteredType* find(DTypeId id);
    const RegisteredType* find(DTypeId id) const;
    // The id of a built-in or registered type name; nullopt when unknown.
    std::optional<DTypeId> idOf(std::string_view name) const;
    // The report name: a built-in name, "dynamic", "fcn_call", a registered name, or "type<id>".
    std::string nameOf(DTypeId id) const;

private:
    std::vector<RegisteredType> types_;
};

// A documented rule of the platform that a block met: the stand-in accepts what the block did, the
// platform would not (or would answer otherwise). Not a fault: what the block is specified to do
// may meet such a rule.
// Its rule, method and call are the host's own names, which live as long as the program: a note
// keeps views of them and a text of its own only for what the block did.
struct HostNote {
    std::string_view rule;    // the rule's id (zhost/notes.hpp states it)
    std::string_view method;  // where it was met
    std::string_view call;    // call.data() is the name as the host passed it
    std::string what;         // what the block did
    // How the host tells a repeat without comparing texts: the rule's and the method's numbers,
    // and the call's name as the host passed it (the same name may come from another pointer).
    std::uint8_t ruleKey = 0;
    std::uint8_t methodKey = 0;
};

// What one model block uses across its instances (update and code generation): console text,
// host-allocator buffers still held, module faults, documented host rules met.
// A run keeps one per block and nearly every block prints nothing and makes no fault: the
// buffers held (on the path of every host allocation) and the notes (looked at whenever a block
// meets a rule again) stand in place, the console text and the faults in a part of their own made
// when the first of them is added.
struct BlockAccount {
    BlockAccount() = default;
    BlockAccount(const BlockAccount&) = delete;
    BlockAccount& operator=(const BlockAccount&) = delete;
    // Releases what the block left unreleased (after it has been counted).
    ~BlockAccount();
    std::vector<std::pair<void*, std::size_t>> live;  // buffers held, with their sizes
    // The texts are read only, so reading one (through any path) never makes their part; they
    // are written through the calls below, which make it.
    const std::string& printed() const { return texts_ ? texts_->printed : none().printed; }
    const std::vector<std::string>& faults() const { return texts_ ? texts_->faults : none().faults; }
    std::string& printedToWrite() { return texts().printed; }  // console text is appended here
    void addFault(std::string text) { texts().faults.push_back(std::move(text)); }
    void clearPrinted() {
        if (texts_) texts_->printed.clear();
    }
    std::vector<HostNote>& notes() { return notes_; }  // each rule once per method and call
    const std::vector<HostNote>& notes() const { return notes_; }
    std::size_t leaks() const { return live.size(); }

private:
    struct Texts {
        std::string printed;
        std::vector<std::string> faults;
    };
    Texts& texts() { return texts_ ? *texts_ : makeTexts(); }
    [[gnu::cold]] Texts& makeTexts();
    static const Texts& none() {
        static const Texts empty;
        return empty;
    }
    std::vector<HostNote> notes_;
    std::unique_ptr<Texts> texts_;
};

// Host buffers that blocks have released, kept by exact size for the next mxMalloc of that size.
// A block's life asks for the same few sizes again and again (a buffer of 2n+1 bytes per text),
// and taking them back from here costs less than a round trip through the C heap, whose small
// chunks a single large request merges away. Each buffer stays its own C-heap chunk of the size
// asked for, so memory checkers still see where it ends. Off in address-sanitized builds, where
// every release must reach the checker.
class BufferCache {
public:
    static constexpr std::size_t largest = 256;  // larger buffers go straight to the C heap
    static constexpr std::size_t perSize = 256;  // buffers kept per size at most
    BufferCache() = default;
    BufferCache(const BufferCache&) = delete;
    BufferCache& operator=(const BufferCache&) = delete;
    ~BufferCache();
    // A kept buffer of exactly n bytes, or nullptr.
    void* take(std::size_t n);
    // Keeps p (a C-heap buffer of n bytes); false when it is not kept and must be freed.
    bool keep(void* p, std::size_t n);

private:
    // keep, where the buffers of that size fill their room: the list grows.
    bool keepGrowing(void* p, std::vector<void*>& sized);
    std::array<std::vector<void*>, largest + 1> kept_;
};

// The method tables blocks registered, each kept once: every instance of a module registers the
// same table, and its SimStruct points at the one kept here instead of holding a copy. A table is
// looked up by where the block passed it from, and taken only when it holds the same methods.
class MethodTables {
public:
    MethodTables() = default;
    MethodTables(const MethodTables&) = delete;
    MethodTables& operator=(const MethodTables&) = delete;
    // The kept table equal to given (which the caller keeps), kept now when there is none yet.
    const ssMethodTable* intern(const ssMethodTable& given) {
        const Recent& r = recent_[slotOf(&given)];
        if (r.given == &given && std::memcmp(r.kept, &given, sizeof given) == 0) return r.kept;
        return internNew(given);
    }
    std::size_t size() const { return kept_.size(); }

private:
    static std::size_t slotOf(const void* given) {
        return (reinterpret_cast<std::uintptr_t>(given) >> 4) % std::tuple_size_v<decltype(recent_)>;
    }
    const ssMethodTable* internNew(const ssMethodTable& given);
    struct Recent {
        const ssMethodTable* given = nullptr;  // where a block passed the table from last
        const ssMethodTable* kept = nullptr;
    };
    // Tables ordered by their bytes (function pointers only, no padding).
    struct ByBytes {
        bool operator()(const std::unique_ptr<ssMethodTable>& a, const std::unique_ptr<ssMethodTable>& b) const {
            return std::memcmp(a.get(), b.get(), sizeof(ssMethodTable)) < 0;
        }
    };
    std::array<Recent, 64> recent_{};
    std::set<std::unique_ptr<ssMethodTable>, ByBytes> kept_;
};

// The host of one run: services, the data-type registry, the allocations made outside any
// block's call, the method tables, and the host buffers and arena pieces kept for reuse.
struct Host {
    HostServices services;
    DataTypeRegistry types;
    MethodTables methodTables;
    BufferCache buffers;  // host buffers released by blocks, for the next mxMalloc
    PieceCache pieces;    // arena pieces SimStructs gave back, for the next that grows one
    BlockAccount unattributed;
};

}  // namespace zorva::host
