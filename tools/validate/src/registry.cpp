// The catalogue of checks, gathered from the registrations beside each check.
#include "check.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace zorva::validate {

namespace {

struct Registered {
    Area area;
    std::size_t order;  // of registration: within one source file, the order of the file
    Check check;
};

// A function-local static is built on first use, so registrations in other source files can add to
// it whatever order their static objects are initialized in.
std::vector<Registered>& registered() {
    static std::vector<Registered> all;  // filled before main, by the registrations
    return all;
}

[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "zorva validator: %s\n", what.c_str());
    std::abort();
}

}  // namespace

Registration::Registration(Area area, CheckInfo info, CheckFn run) {
    auto& all = registered();
    all.push_back({area, all.size(), {std::move(info), run}});
}

// The first call sorts and verifies the list and later calls return the same one, so a
// registration made after that call would not appear.
const std::vector<Check>& checks() {
    static const std::vector<Check> ordered = [] {
        auto all = registered();
        std::stable_sort(all.begin(), all.end(), [](const Registered& a, const Registered& b) {
            return a.area != b.area ? a.area < b.area : a.order < b.order;
        });
        std::vector<Check> out;
        std::set<std::string_view> before;
        for (const auto& r : all) {
            // A need must already have been passed in sorted order, which also rules out cycles
            // and a check that needs itself.
            for (auto need : r.check.info.needs)
                if (!before.count(need))
                    refuse("check " + std::string(r.check.info.id) + " needs " + std::string(need) +
                           ", which is not registered before it");
            if (!before.insert(r.check.info.id).second)
                refuse("check " + std::string(r.check.info.id) + " is registered twice");
            out.push_back(r.check);
        }
        return out;
    }();
    return ordered;
}

// The SplitMix64 generator: the state moves on by a fixed odd step and the output is mixed from
// it, so equal starting states give equal sequences.
std::uint64_t Rng::next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The 64-bit FNV-1a hash, used because std::hash may differ between libraries; bytes are taken as
// unsigned so that the sign of char does not matter.
std::uint64_t stableHash(std::string_view text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

}  // namespace zorva::validate
