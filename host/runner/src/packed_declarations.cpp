// The plain declarations laid out in one buffer and read back (see zrun/packed_declarations.hpp).
#include <zrun/packed_declarations.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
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
template <class T>
struct IsVector<zorva::host::ArenaVector<T>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// A value laid out field by field (eachMember).
template <class T>
struct HasMembers : std::bool_constant<std::is_base_of_v<zorva::host::InputPortFields, T> ||
                                       std::is_base_of_v<zorva::host::OutputPortFields, T> ||
                                       std::is_same_v<T, SampleTime> || std::is_same_v<T, GenericCall>> {};

// A whole number laid out as a variable-length number: an int or an enumeration, never bool.
template <class T>
inline constexpr bool kWhole = (std::is_integral_v<T> || std::is_enum_v<T>) && !std::is_same_v<T, bool>;

// An optional whole number.
template <class T>
struct IsOptionalWhole : std::false_type {};
template <class T>
struct IsOptionalWhole<std::optional<T>> : std::bool_constant<kWhole<T>> {};

template <class T>
using WholeOf = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;

// A whole number as an unsigned one with small magnitudes small: a signed one zigzagged (0, -1,
// 1, -2 ... as 0, 1, 2, 3 ...), an unsigned one as it is.
template <class T>
std::uint64_t toUnsigned(T v) {
    using W = WholeOf<T>;
    const auto w = static_cast<W>(v);
    if constexpr (std::is_signed_v<W>) {
        const auto x = static_cast<std::int64_t>(w);
        return (static_cast<std::uint64_t>(x) << 1) ^ static_cast<std::uint64_t>(x >> 63);
    } else {
        return static_cast<std::uint64_t>(w);
    }
}

[[noreturn]] void corrupt(const char* what) { throw std::logic_error(std::string("packed declarations: ") + what); }

template <class T>
T fromUnsigned(std::uint64_t u) {
    using W = WholeOf<T>;
    if constexpr (std::is_signed_v<W>) {
        const auto x = static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
        if (x < std::numeric_limits<W>::min() || x > std::numeric_limits<W>::max()) corrupt("number out of range");
        return static_cast<T>(static_cast<W>(x));
    } else {
        if (u > std::numeric_limits<W>::max()) corrupt("number out of range");
        return static_cast<T>(static_cast<W>(u));
    }
}

// What an optional double holds, in its first byte: nothing, the two values sample times hold
// most (0 and -1, by their bits), or eight bytes that follow.
enum : std::uint8_t { kNoDouble, kZero, kMinusOne, kBits };
const std::uint64_t kZeroBits = std::bit_cast<std::uint64_t>(0.0);
const std::uint64_t kMinusOneBits = std::bit_cast<std::uint64_t>(-1.0);

// Lays values out, most in a byte or two: a whole number as a variable-length number (seven bits a
// byte, the lowest first, the high bit saying another follows), an optional one as the same
// number plus one (0: unset), an optional bool in one byte (0 unset, 1 false, 2 true) and a list of
// them four to a byte, an optional double as a tag (kNoDouble ... kBits) and its bytes when they
// are needed, any other optional as a flag and its value, a list as its length and its items, a
// port, sample time or host request field by field. Sizing (at == nullptr) counts the bytes the
// same walk writes.
struct Writer {
    std::byte* at = nullptr;
    std::size_t size = 0;

    void byte(std::uint8_t b) {
        if (at) at[size] = std::byte{b};
        ++size;
    }
    void put(const void* p, std::size_t n) {
        if (at && n) std::memcpy(at + size, p, n);
        size += n;
    }
    void number(std::uint64_t u) {
        for (; u >= 0x80; u >>= 7) byte(static_cast<std::uint8_t>(u | 0x80));
        byte(static_cast<std::uint8_t>(u));
    }
    static std::uint8_t tri(const std::optional<bool>& v) { return v ? (*v ? 2 : 1) : 0; }

    template <class T>
    void operator()(const T& v) {
        if constexpr (std::is_same_v<T, std::optional<bool>>) {
            byte(tri(v));
        } else if constexpr (std::is_same_v<T, std::optional<double>>) {
            if (!v) return byte(kNoDouble);
            const auto bits = std::bit_cast<std::uint64_t>(*v);
            if (bits == kZeroBits) return byte(kZero);
            if (bits == kMinusOneBits) return byte(kMinusOne);
            byte(kBits);
            put(&bits, sizeof bits);
        } else if constexpr (IsOptionalWhole<T>::value) {
            static_assert(sizeof(typename T::value_type) <= 4);  // plus one stays within 64 bits
            number(v ? toUnsigned(*v) + 1 : 0);
        } else if constexpr (IsOptional<T>::value) {
            byte(v.has_value() ? 1 : 0);
            if (v) (*this)(*v);
        } else if constexpr (IsVector<T>::value) {
            number(v.size());
            if constexpr (std::is_same_v<typename T::value_type, std::optional<bool>>) {
                for (std::size_t i = 0; i < v.size(); i += 4) {
                    std::uint8_t b = 0;
                    for (std::size_t k = 0; k < 4 && i + k < v.size(); ++k)
                        b = static_cast<std::uint8_t>(b | tri(v[i + k]) << (2 * k));
                    byte(b);
                }
            } else {
                for (const auto& item : v) (*this)(item);
            }
        } else if constexpr (IsArray<T>::value) {
            for (const auto& item : v) (*this)(item);
        } else if constexpr (HasMembers<T>::value) {
            eachMember(v, *this);
        } else if constexpr (std::is_same_v<T, bool>) {
            byte(v ? 1 : 0);
        } else if constexpr (kWhole<T>) {
            number(toUnsigned(v));
        } else {
            static_assert(std::is_same_v<T, double>);
            const auto bits = std::bit_cast<std::uint64_t>(v);
            put(&bits, sizeof bits);
        }
    }
};

// Reads them back in the same order; bytes that end early or hold what no walk writes are refused.
struct Reader {
    const std::byte* at;
    const std::byte* end;

    std::uint8_t byte() {
        if (at == end) corrupt("cut short");
        return static_cast<std::uint8_t>(*at++);
    }
    std::uint64_t number() {
        std::uint64_t u = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            u |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return u;
        }
        corrupt("number too long");
    }
    static std::optional<bool> tri(std::uint8_t b) {
        if (b > 2) corrupt("not an optional bool");
        return b ? std::optional<bool>(b == 2) : std::nullopt;
    }
    double bits() {
        if (static_cast<std::size_t>(end - at) < sizeof(std::uint64_t)) corrupt("cut short");
        std::uint64_t u = 0;
        std::memcpy(&u, at, sizeof u);
        at += sizeof u;
        return std::bit_cast<double>(u);
    }
    // A list's length, refused when fewer bytes are left than its items take at least.
    std::size_t length(std::size_t perByte) {
        const std::uint64_t n = number();
        if (n / perByte > static_cast<std::uint64_t>(end - at)) corrupt("list longer than its bytes");
        return static_cast<std::size_t>(n);
    }

    template <class T>
    void operator()(T& v) {
        if constexpr (std::is_same_v<T, std::optional<bool>>) {
            v = tri(byte());
        } else if constexpr (std::is_same_v<T, std::optional<double>>) {
            switch (byte()) {
                case kNoDouble: v.reset(); break;
                case kZero: v = 0.0; break;
                case kMinusOne: v = -1.0; break;
                case kBits: v = bits(); break;
                default: corrupt("not an optional double");
            }
        } else if constexpr (IsOptionalWhole<T>::value) {
            const std::uint64_t u = number();
            if (u == 0)
                v.reset();
            else
                v = fromUnsigned<typename T::value_type>(u - 1);
        } else if constexpr (IsOptional<T>::value) {
            const std::uint8_t set = byte();
            if (set > 1) corrupt("not a flag");
            v.reset();
            if (set) (*this)(v.emplace());
        } else if constexpr (IsVector<T>::value) {
            if constexpr (std::is_same_v<typename T::value_type, std::optional<bool>>) {
                const std::size_t n = length(4);
                v.resize(n);
                for (std::size_t i = 0; i < n; i += 4) {
                    const std::uint8_t b = byte();
                    for (std::size_t k = 0; k < 4 && i + k < n; ++k) v[i + k] = tri((b >> (2 * k)) & 3);
                }
            } else {
                const std::size_t n = length(1);
                v.clear();
                v.reserve(n);
                for (std::size_t i = 0; i < n; ++i) (*this)(v.emplace_back());
            }
        } else if constexpr (IsArray<T>::value) {
            for (auto& item : v) (*this)(item);
        } else if constexpr (HasMembers<T>::value) {
            eachMember(v, *this);
        } else if constexpr (std::is_same_v<T, bool>) {
            const std::uint8_t b = byte();
            if (b > 1) corrupt("not a bool");
            v = b == 1;
        } else if constexpr (kWhole<T>) {
            v = fromUnsigned<T>(number());
        } else {
            static_assert(std::is_same_v<T, double>);
            v = bits();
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
    if (r.at != r.end) corrupt("bytes left over");
}

}  // namespace zorva::runner
