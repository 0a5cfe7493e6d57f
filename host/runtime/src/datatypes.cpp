// The data-type registry and the registration services.
#include <zhost/call.hpp>
#include <zhost/notes.hpp>

#include "allowed.hpp"

#include <cstring>
#include <string>

namespace zorva::host {

namespace {
// Keeps the data types blocks register by name and answers the C calls that use them. The registry
// belongs to the host and is reached through S->host, so blocks on one host share ids, sizes and
// zero values. A type is built up in order: registration gives the id, then its size is set, then
// its zero value, whose length comes from that size.
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr const auto& builtinNames = kBuiltInTypeNames;
}  // namespace

bool isIdentifier(std::string_view name) {
    if (name.empty() || !isLetter(name[0])) return false;
    for (char c : name)
        if (!isLetter(c) && !isDigit(c)) return false;
    return true;
}

// Names of 1 to 31 characters pass. Registering a name again returns the id it already has, while
// a built-in name is refused.
DTypeId DataTypeRegistry::registerType(std::string_view name) {
    if (!isIdentifier(name) || name.size() >= 32) return INVALID_DTYPE_ID;
    for (const auto& t : types_)
        if (t.name == name) return t.id;
    for (std::string_view b : builtinNames)
        if (name == b) return INVALID_DTYPE_ID;
    RegisteredType t;
    t.name = std::string(name);
    // The id follows from the position: with two types kept, the third gets firstRegisteredId + 2.
    // Removing an entry would let a later type repeat an id.
    t.id = firstRegisteredId + static_cast<DTypeId>(types_.size());
    types_.push_back(std::move(t));
    return types_.back().id;
}

RegisteredType* DataTypeRegistry::find(DTypeId id) {
    for (auto& t : types_)
        if (t.id == id) return &t;
    return nullptr;
}

// The other find changes nothing, so both forms can share its loop.
const RegisteredType* DataTypeRegistry::find(DTypeId id) const { return const_cast<DataTypeRegistry*>(this)->find(id); }

std::optional<DTypeId> DataTypeRegistry::idOf(std::string_view name) const {
    // A built-in type's id is its index in the name list.
    for (std::size_t i = 0; i < builtinNames.size(); ++i)
        if (name == builtinNames[i]) return static_cast<DTypeId>(i);
    for (const auto& t : types_)
        if (t.name == name) return t.id;
    return std::nullopt;
}

std::string DataTypeRegistry::nameOf(DTypeId id) const {
    if (id == DYNAMICALLY_TYPED) return "dynamic";
    if (id >= 0 && id <= 8) return std::string(builtinNames[id]);
    if (id == SS_FCN_CALL) return "fcn_call";
    if (const auto* t = find(id)) return t->name;
    // An unknown id still gives a printable name, such as type40 for 40.
    return "type" + std::to_string(id);
}

}  // namespace zorva::host

extern "C" {

DTypeId ssRegisterDataType(SimStruct* S, char* name) {
    if (!S->host->services.registerDataType) {
        zorva::host::fault(S, __func__, "the host does not offer data-type registration");
        return INVALID_DTYPE_ID;
    }
    // __func__ is looked up in the allowed list at compile time, so renaming this function without
    // its rule stops the build.
    if (!zorva::host::allowedIn(S, __func__)) return INVALID_DTYPE_ID;
    if (!name || S->host->services.registerDataTypeRefuses) return INVALID_DTYPE_ID;
    DTypeId id = S->host->types.registerType(name);
    if (id != INVALID_DTYPE_ID) {
        bool seen = false;
        // Another block may have registered the type already, so this block's own declarations are
        // checked separately and list each id once.
        for (DTypeId r : S->decl.registeredTypes) seen = seen || r == id;
        if (!seen) S->decl.registeredTypes.push_back(id, S->arena);
    }
    return id;
}

int ssSetDataTypeSize(SimStruct* S, DTypeId id, int size) {
    if (!S->host->services.setDataTypeSize) {
        zorva::host::fault(S, __func__, "the host does not offer the data-type size service");
        return 0;
    }
    if (!zorva::host::allowedIn(S, __func__)) return 0;
    if (S->host->services.setDataTypeSizeRefuses) return 0;
    auto* t = S->host->types.find(id);
    if (!t || size <= 0) return 0;
    // A size is fixed once set: after 4, another 4 succeeds and 8 returns 0.
    if (t->size && *t->size != size) return 0;
    t->size = size;
    return 1;
}

int_T ssSetDataTypeZero(SimStruct* S, DTypeId id, void* zero) {
    if (!S->host->services.setDataTypeZero) {
        zorva::host::fault(S, __func__, "the host does not offer the data-type zero service");
        return 0;
    }
    if (!zorva::host::allowedIn(S, __func__)) return 0;
    auto* t = S->host->types.find(id);
    if (!t || !t->size || !zero) return 0;
    if (t->zero) {  // the first zero value stays, as on the platform
        zorva::host::note(S, zorva::host::HostRule::DataTypeZeroOnce, __func__, [&] {
            return "a second zero value for " + t->name + " (type id " + std::to_string(id) + ")";
        });
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(zero);
    // Copies exactly the set size in bytes, so zero must point to at least that many.
    t->zero = std::vector<unsigned char>(bytes, bytes + *t->size);
    return 1;
}

void* ssGetDataTypeZero(SimStruct* S, DTypeId id) {
    auto* t = S->host->types.find(id);
    if (!t || !t->size) {
        zorva::host::faultf(S, __func__, "type id %d is not a registered type with its size set", id);
        return nullptr;
    }
    // Null without a fault means that no zero value was set.
    return t->zero ? t->zero->data() : nullptr;
}

}  // extern "C"
