// Writing a block's whole settings record in one settings-writer call.
#pragma once

#include <zorva/host.hpp>
#include <zorva/params.hpp>
#include <zorva/table.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace zorva {

namespace detail {
template <std::size_t J>
auto recordArg(const char* const* names, const char* const* values) {
    if constexpr (J % 3 == 0)
        return static_cast<int>(SSWRITE_VALUE_STR);
    else if constexpr (J % 3 == 1)
        return names[J / 3];
    else
        return values[J / 3];
}

template <std::size_t N, std::size_t... J>
int writeExpanded(SimStruct* S, const char* const* names, const char* const* values, std::index_sequence<J...>) {
    return ssWriteRTWParamSettings(S, static_cast<int>(N), recordArg<J>(names, values)...);
}
}  // namespace detail

// One ssWriteRTWParamSettings call with N SSWRITE_VALUE_STR entries, names[i] valued values[i];
// the argument list is expanded at compile time. Returns the writer's result.
template <std::size_t N>
int writeTextRecord(SimStruct* S, const std::array<const char*, N>& names, const std::array<const char*, N>& values) {
    return detail::writeExpanded<N>(S, names.data(), values.data(), std::make_index_sequence<3 * N>{});
}

// The parameter texts of a block read in mdlRTW, each in its own host buffer, in parameter order;
// all released when the holder goes.
template <std::size_t NP>
struct ParamTexts {
    std::array<HostText, NP> text;
    const char* operator[](std::size_t k) const { return text[k].c_str(); }
};

// Texts a block derives for its record, by entry index; unset entries are not derived.
template <std::size_t NE>
struct DerivedTexts {
    std::array<std::string, NE> text;
    std::string& operator[](std::size_t entry) { return text[entry]; }
};

// What a block's deriveEntries hook reads: the parameter texts by index, valid during the call.
class RecordTexts {
public:
    template <std::size_t NP>
    explicit RecordTexts(const ParamTexts<NP>& t) : text_(t.text.data()), size_(NP) {}
    const char* operator[](std::size_t k) const { return text_[k].c_str(); }
    std::size_t size() const { return size_; }

private:
    const HostText* text_;
    std::size_t size_;
};

// What a block's deriveEntries hook fills in: the texts of its derived entries, by entry index.
class DerivedEntries {
public:
    template <std::size_t NE>
    explicit DerivedEntries(DerivedTexts<NE>& t) : text_(t.text.data()), size_(NE) {}
    std::string& operator[](std::size_t entry) const { return text_[entry]; }
    std::size_t size() const { return size_; }

private:
    std::string* text_;
    std::size_t size_;
};

}  // namespace zorva
