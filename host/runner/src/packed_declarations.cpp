// The plain declarations laid out in one buffer and read back (see zrun/packed_declarations.hpp).
#include <zrun/packed_declarations.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zorva::runner {

namespace {

using zorva::host::Declarations;
using zorva::host::GenericCall;
using zorva::host::SampleTime;

// Every field of the declarations, in the one order both directions take: f is given each in turn.
template <class D, class F>
void eachField(D& d, F& f) {
    f(d.paramsExpected);
    f(d.tunable);
    f(d.inputs);
    f(d.outputs);
    f(d.sampleTimeCount);
    f(d.sampleTimes);
    f(d.modelReferenceDefaultInheritance);
    f(d.options);
    f(d.simStateCompliance);
    f(d.explicitFcssCtrl);
    f(d.callSystemOutputs);
    f(d.counts.continuousStates);
    f(d.counts.discreteStates);
    f(d.counts.realWork);
    f(d.counts.integerWork);
    f(d.counts.pointerWork);
    f(d.counts.modes);
    f(d.counts.nonsampledZcs);
    f(d.genericCalls);
    f(d.registeredTypes);
}

// The fields of a port, a sample time or a host request, in the one order both directions take.
template <class P, class F>
void eachMember(P& p, F& f) {
    using T = std::remove_const_t<P>;
    if constexpr (std::is_same_v<T, SampleTime>) {
        f(p.period);
        f(p.offset);
    } else if constexpr (std::is_same_v<T, GenericCall>) {
        f(p.code);
        f(p.value);
        f(p.data);
    } else {
        f(p.width);
        f(p.type);
        if constexpr (std::is_base_of_v<zorva::host::InputPortFields, T>) {
            f(p.directFeedthrough);
            f(p.overwritable);
            f(p.optimOpts);
            f(p.frame);
        } else {
            f(p.sampleTime);
            f(p.offset);
        }
        f(p.dims);
    }
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// A value laid out field by field (eachMember).
template <class T>
struct HasMembers : std::bool_constant<std::is_base_of_v<zorva::host::InputPortFields, T> ||
                                       std::is_base_of_v<zorva::host::OutputPortFields, T> ||
                                       std::is_same_v<T, SampleTime> || std::is_same_v<T, GenericCall>> {};

// Lays values out: a plain value by its bytes, an optional as a flag and its value, a list as its
// length and its items, a port, sample time or host request field by field. Sizing (at == nullptr)
// counts the bytes the same walk writes.
struct Writer {
    std::byte* at = nullptr;
    std::size_t size = 0;

    void put(const void* p, std::size_t n) {
        if (at && n) std::memcpy(at + size, p, n);
        size += n;
    }
    template <class T>
    void operator()(const T& v) {
        if constexpr (IsOptional<T>::value) {
            const auto set = static_cast<std::uint8_t>(v.has_value());
            put(&set, 1);
            if (v) (*this)(*v);
        } else if constexpr (IsVector<T>::value) {
            const auto n = static_cast<std::uint32_t>(v.size());
            put(&n, sizeof n);
            if constexpr (std::is_arithmetic_v<typename T::value_type>)
                put(v.data(), v.size() * sizeof(typename T::value_type));
            else
                for (const auto& item : v) (*this)(item);
        } else if constexpr (HasMembers<T>::value) {
            eachMember(v, *this);
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            put(&v, sizeof(T));
        }
    }
};

// Reads them back in the same order.
struct Reader {
    const std::byte* at;
    const std::byte* end;

    void need(std::size_t n) const {
        if (static_cast<std::size_t>(end - at) < n) throw std::logic_error("packed declarations: cut short");
    }
    template <class T>
    void operator()(T& v) {
        if constexpr (IsOptional<T>::value) {
            need(1);
            const bool set = *at++ != std::byte{0};
            v.reset();
            if (set) (*this)(v.emplace());
        } else if constexpr (IsVector<T>::value) {
            std::uint32_t n = 0;
            (*this)(n);
            if constexpr (std::is_arithmetic_v<typename T::value_type>) {
                const std::size_t bytes = std::size_t{n} * sizeof(typename T::value_type);
                need(bytes);
                v.resize(n);
                if (bytes) std::memcpy(v.data(), at, bytes);
                at += bytes;
            } else {
                v.clear();
                v.reserve(n);
                for (std::uint32_t i = 0; i < n; ++i) (*this)(v.emplace_back());
            }
        } else if constexpr (HasMembers<T>::value) {
            eachMember(v, *this);
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            need(sizeof(T));
            std::memcpy(&v, at, sizeof(T));
            at += sizeof(T);
        }
    }
};

}  // namespace

template <class D>
void PackedDeclarations::pack(const D& d) {
    Writer sizer;
    eachField(d, sizer);
    bytes_.reset(new std::byte[sizer.size]);
    Writer w{bytes_.get()};
    eachField(d, w);
    size_ = w.size;
}

PackedDeclarations::PackedDeclarations(const Declarations& d) { pack(d); }
PackedDeclarations::PackedDeclarations(const zorva::host::LiveDeclarations& d) { pack(d); }

PackedDeclarations::PackedDeclarations(const PackedDeclarations& o)
    : bytes_(o.bytes_ ? new std::byte[o.size_] : nullptr), size_(o.size_) {
    if (o.bytes_) std::memcpy(bytes_.get(), o.bytes_.get(), size_);
}

PackedDeclarations& PackedDeclarations::operator=(const PackedDeclarations& o) {
    if (this != &o) *this = PackedDeclarations(o);
    return *this;
}

Declarations PackedDeclarations::unpack() const {
    Declarations d;
    unpack(d);
    return d;
}

void PackedDeclarations::unpack(Declarations& into) const {
    if (!bytes_) {
        into = Declarations{};
        return;
    }
    // Every field is read, each list cleared or resized first: only the lists' room is kept.
    Reader r{bytes_.get(), bytes_.get() + size_};
    eachField(into, r);
}

}  // namespace zorva::runner
