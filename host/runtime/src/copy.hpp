// Copying the short texts the host moves all the time (names, parameter texts, record lines).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zorva::host {

// Copies n bytes (sizeof(Word) <= n <= 2 * sizeof(Word)) as a first and a last word, which
// overlap when n is less than two words.
template <class Word>
inline void copyHeadAndTail(char* to, const char* from, std::size_t n) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes from from to to (which do not overlap). Texts of up to 16 bytes, nearly all of
// them, move with two overlapping loads and stores of fixed size instead of a call.
inline void copyBytes(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        copyHeadAndTail<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
        copyHeadAndTail<std::uint32_t>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// Writes text and a terminator at at (room for text.size() + 1 bytes); the copy's view.
inline std::string_view putTerminated(char* at, std::string_view text) {
    copyBytes(at, text.data(), text.size());
    at[text.size()] = '\0';
    return {at, text.size()};
}

}  // namespace zorva::host
