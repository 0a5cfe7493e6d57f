// A block's table: its dialog parameters (name and decoding) and its settings-record entries (each
// from a parameter or derived). Plain constant data with no host dependency, so that the block code,
// the single settings-writer call and the runner's descriptions all read the same table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorva {

// A short name held by value, so that tables can build names (CH1_enable ... CH4_pulse) at compile
// time without pointing into temporaries.
struct Name {
    static constexpr std::size_t capacity = 47;
    char text[capacity + 1]{};
    std::size_t size = 0;

    constexpr Name() = default;
    constexpr Name(std::string_view s) { append(s); }  // NOLINT: implicit by design
    template <std::size_t N>
    constexpr Name(const char (&s)[N]) : Name(std::string_view(s, N - 1)) {}  // NOLINT

    // Appends s; a name longer than the capacity does not compile in a constant table.
    constexpr Name& append(std::string_view s) {
        for (char c : s) {
            if (size >= capacity) throw "name too long";
            text[size++] = c;
        }
        text[size] = '\0';
        return *this;
    }
    constexpr Name& append(char c) { return append(std::string_view(&c, 1)); }
    constexpr const char* c_str() const { return text; }
    constexpr std::string_view view() const { return {text, size}; }
    friend constexpr bool operator==(const Name& a, const Name& b) { return a.view() == b.view(); }
};

// How a block reads a parameter's text.
enum class Decoding {
    Text,      // passed through, or compared only as a whole
    CheckBox,  // on exactly for "on"
    Choice,    // compared with literals (or searched for them)
    Number,    // a decimal integer, as "%d" reads it
};

struct Param {
    Name name;
    Decoding decoding = Decoding::Text;
    // Choice: the literals the block knows. With several, a text that is none of them is one the
    // block does not recognise; with one, the block tells that literal from any other text.
    std::span<const std::string_view> literals{};
    // Number: the values the block accepts.
    std::int32_t min = 0;
    std::int32_t max = INT32_MAX;
    // The mask shows it as a check box, whatever the block compares it with: left untouched it
    // holds "off", ticked "on".
    bool maskCheckBox = false;
};

constexpr Param text(Name n) { return {n, Decoding::Text, {}}; }
constexpr Param checkBox(Name n) { return {n, Decoding::CheckBox, {}}; }
// A count: a whole number from 0 up.
constexpr Param number(Name n) { return {n, Decoding::Number, {}, 0, INT32_MAX}; }
constexpr Param choice(Name n, std::span<const std::string_view> literals) { return {n, Decoding::Choice, literals}; }
// A check box of the mask that the block compares with literals instead of with "on".
constexpr Param choiceBox(Name n, std::span<const std::string_view> literals) {
    return {n, Decoding::Choice, literals, 0, INT32_MAX, true};
}

// A settings-record entry: the text of parameter `param`, or (when derivation is not empty) a text
// the block derives, described by derivation (param then names its source, or is noParam).
struct Entry {
    static constexpr int noParam = -1;
    Name name;
    int param = noParam;
    std::string_view derivation{};
    constexpr bool derived() const { return !derivation.empty(); }
};

// A view of any block's table, for code that handles every block alike.
struct TableView {
    std::string_view purpose;
    std::span<const Param> params;
    std::span<const Entry> entries;
};

template <std::size_t NP, std::size_t NE>
struct Table {
    std::string_view purpose;
    std::array<Param, NP> params;
    std::array<Entry, NE> entries;

    static constexpr std::size_t paramCount = NP;
    static constexpr std::size_t entryCount = NE;
    constexpr TableView view() const { return {purpose, params, entries}; }
    // The index of the parameter called n; a name the table lacks does not compile in a constant.
    constexpr int index(std::string_view n) const {
        for (std::size_t i = 0; i < NP; ++i)
            if (params[i].name.view() == n) return static_cast<int>(i);
        throw "no such parameter";
    }
};

// A table whose record carries every parameter, under its own name, in parameter order.
template <std::size_t NP>
constexpr Table<NP, NP> passThrough(std::string_view purpose, const std::array<Param, NP>& params) {
    Table<NP, NP> t{purpose, params, {}};
    for (std::size_t i = 0; i < NP; ++i) t.entries[i] = Entry{params[i].name, static_cast<int>(i)};
    return t;
}

template <std::size_t NP>
constexpr Table<NP, NP> passThrough(std::string_view purpose, const Param (&params)[NP]) {
    return passThrough(purpose, std::to_array(params));
}

// A table with an entry list of its own.
template <std::size_t NP, std::size_t NE>
constexpr Table<NP, NE> withEntries(std::string_view purpose, const std::array<Param, NP>& params,
                                    const std::array<Entry, NE>& entries) {
    return {purpose, params, entries};
}

template <std::size_t NP, std::size_t NE>
constexpr Table<NP, NE> withEntries(std::string_view purpose, const Param (&params)[NP], const Entry (&entries)[NE]) {
    return {purpose, std::to_array(params), std::to_array(entries)};
}

}  // namespace zorva
