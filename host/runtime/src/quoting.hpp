// How texts stand in the code-generation file: bare, when they are one token, or quoted with
// their escapes. The sizing and the writing of a quoted text both follow escapeOf, so they agree.
#pragma once

#include <zhost/settings.hpp>

#include <array>
#include <cstddef>
#include <string_view>

namespace zorva::host {

// isBareByte for every byte, one look-up a byte on the writer's paths.
inline constexpr auto kBareBytes = [] {
    std::array<bool, 256> ok{};
    for (int c = 0; c < 256; ++c) ok[static_cast<std::size_t>(c)] = isBareByte(static_cast<unsigned char>(c));
    return ok;
}();

// The escape of byte c inside double quotes: 0 when it stands as itself, else the letter that
// follows the backslash ('x' for the four-byte \xHH of another control byte).
constexpr char escapeOf(unsigned char c) {
    switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return c < 0x20 || c == 0x7f ? 'x' : 0;
    }
}

// The length of text in double quotes with its escapes.
inline std::size_t quotedSize(std::string_view text) {
    std::size_t n = 2;
    for (unsigned char c : text) {
        const char e = escapeOf(c);
        n += e == 0 ? 1 : e == 'x' ? 4 : 2;
    }
    return n;
}

// Writes text in double quotes with its escapes at at (room for quotedSize(text) bytes); returns
// the end.
inline char* writeQuoted(char* at, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    *at++ = '"';
    for (unsigned char c : text) {
        const char e = escapeOf(c);
        if (e == 0) {
            *at++ = static_cast<char>(c);
            continue;
        }
        *at++ = '\\';
        *at++ = e;
        if (e == 'x') {
            *at++ = hex[c >> 4];
            *at++ = hex[c & 0xF];
        }
    }
    *at++ = '"';
    return at;
}

// A text that may stand bare (kBareBytes of every byte, and not empty).
inline bool bare(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!kBareBytes[c]) return false;
    return true;
}

}  // namespace zorva::host
