// Texts from blocks and models as the reports show them: never invalid UTF-8, and in the report
// for people never a control character.
#include <zrun/safe_text.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zorva::runner {

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0 when none begins there.
std::size_t sequence(std::string_view s, std::size_t i) {
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

void hexByte(std::string& out, unsigned char c, const char* form) {
    char buf[8];
    std::snprintf(buf, sizeof buf, form, c);
    out += buf;
}

// A byte that stands for itself in the shown text, whatever follows it.
template <bool Printable>
bool plain(unsigned char c) {
    if constexpr (Printable)
        return c >= 0x20 && c < 0x7F;
    else
        return c < 0x80;
}

// Whether none of the eight bytes of word is outside what plain<Printable> takes: a byte of 0x80
// or more sets its top bit; one below 0x20 sets it in word - 0x20.. where its own top bit is clear;
// 0x7F is the byte that xor 0x7F makes zero.
template <bool Printable>
bool plainWord(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    if constexpr (Printable) {
        const std::uint64_t del = word ^ (0x7F * ones);
        return ((word | ((word - 0x20 * ones) & ~word) | ((del - ones) & ~del)) & high) == 0;
    } else {
        return (word & high) == 0;
    }
}

// The end of the run of plain bytes that begins at s[i], eight bytes at a time while they are.
template <bool Printable>
std::size_t plainRun(std::string_view s, std::size_t i) {
    for (std::uint64_t word; i + 8 <= s.size(); i += 8) {
        std::memcpy(&word, s.data() + i, 8);
        if (!plainWord<Printable>(word)) break;
    }
    while (i < s.size() && plain<Printable>(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

template <bool Printable>
void show(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // A run of plain bytes (most texts are nothing else) at once.
        std::size_t run = plainRun<Printable>(s, i);
        if (run != i) {
            out.append(s.data() + i, run - i);
            i = run;
            continue;
        }
        std::size_t n = sequence(s, i);
        auto c = static_cast<unsigned char>(s[i]);
        if (n == 0) {
            hexByte(out, c, "\\x%02X");
            ++i;
            continue;
        }
        if constexpr (Printable) {
            if (c < 0x20 || c == 0x7F) {
                if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else if (c == '\t')
                    out += "\\t";
                else
                    hexByte(out, c, "\\x%02X");
                ++i;
                continue;
            }
            if (c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) {  // U+0080 to U+009F
                hexByte(out, static_cast<unsigned char>(s[i + 1]), "\\u00%02X");
                i += 2;
                continue;
            }
        }
        out.append(s.data() + i, n);
        i += n;
    }
}

template <bool Printable>
std::string show(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    show<Printable>(out, s);
    return out;
}

}  // namespace

std::string validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {  // most texts are plain: no copy built for them
        std::size_t n = sequence(text, i);
        if (n == 0) return show<false>(text);
        i += n;
    }
    return std::string(text);
}

std::string printable(std::string_view text) { return show<true>(text); }

void appendPrintable(std::string& out, std::string_view text) { show<true>(out, text); }

}  // namespace zorva::runner
