// The plain declarations laid out in one buffer and read back (see zrun/packed_declarations.hpp).
#include <zrun/packed_declarations.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace zorva::runner {

namespace {

using zorva::host::Declarations;
using zorva::host::GenericCall;
using zorva::host::InputPort;
using zorva::host::OutputPort;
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

template <class P, class F>
void eachPortField(P& p, F& f) {
    f(p.width);
    f(p.type);
    if constexpr (std::is_same_v<std::remove_const_t<P>, InputPort>) {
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

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Lays values out: a plain value by its bytes, an optional as a flag and its value, a list as its
// length and its items, a port, sample time or host request field by field.
struct Writer {
    std::string bytes;

    template <class T>
    void operator()(const T& v) {
        if constexpr (IsOptional<T>::value) {
            bytes.push_back(v ? 1 : 0);
            if (v) (*this)(*v);
        } else if constexpr (IsVector<T>::value) {
            (*this)(static_cast<std::uint32_t>(v.size()));
            for (const auto& item : v) (*this)(item);
        } else if constexpr (std::is_same_v<T, InputPort> || std::is_same_v<T, OutputPort>) {
            eachPortField(v, *this);
        } else if constexpr (std::is_same_v<T, SampleTime>) {
            (*this)(v.period);
            (*this)(v.offset);
        } else if constexpr (std::is_same_v<T, GenericCall>) {
            (*this)(v.code);
            (*this)(v.value);
            (*this)(v.data);
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            const auto* p = reinterpret_cast<const char*>(&v);
            bytes.append(p, sizeof(T));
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
            v.clear();
            v.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) (*this)(v.emplace_back());
        } else if constexpr (std::is_same_v<T, InputPort> || std::is_same_v<T, OutputPort>) {
            eachPortField(v, *this);
        } else if constexpr (std::is_same_v<T, SampleTime>) {
            (*this)(v.period);
            (*this)(v.offset);
        } else if constexpr (std::is_same_v<T, GenericCall>) {
            (*this)(v.code);
            (*this)(v.value);
            (*this)(v.data);
        } else {
            static_assert(std::is_trivially_copyable_v<T>);
            need(sizeof(T));
            std::memcpy(&v, at, sizeof(T));
            at += sizeof(T);
        }
    }
};

}  // namespace

PackedDeclarations::PackedDeclarations(const Declarations& d) {
    static thread_local Writer w;  // its buffer grown once, not per block
    w.bytes.clear();
    eachField(d, w);
    size_ = w.bytes.size();
    bytes_.reset(new std::byte[size_]);
    std::memcpy(bytes_.get(), w.bytes.data(), size_);
}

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
    if (!bytes_) return d;
    Reader r{bytes_.get(), bytes_.get() + size_};
    eachField(d, r);
    return d;
}

}  // namespace zorva::runner
