// The small texts of messages and reports (see ztexts/texts.hpp).
#include <ztexts/texts.hpp>

#include <cstdio>

namespace zorva::texts {

namespace {
// Maps only the letters A to Z and ignores the locale. Bytes from 0x80 up come back unchanged, so
// UTF-8 text stays intact when it is lowered byte by byte.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool sameIgnoringCase(char a, char b) { return lower(a) == lower(b); }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Comparing the sizes first also keeps b[i] in range in the loop. Two empty texts are equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameIgnoringCase(a[i], b[i])) return false;
    return true;
}

std::string lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

namespace {

// Whether code point c takes two columns (East Asian Wide and Fullwidth) or none (combining).
bool wide(std::uint32_t c) {
    struct Range {
        std::uint32_t from, to;
    };
    // Both ends of a range belong to it. The scan visits the ranges one by one, so a new one may
    // be added at any place.
    static constexpr Range ranges[] = {
        {0x1100, 0x115F}, {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x2E80, 0x303E},
        {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
        {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& r : ranges)
        if (c >= r.from && c <= r.to) return true;
    return false;
}

bool combining(std::uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200B || c == 0x200D;
}

}  // namespace

// Decodes UTF-8 and adds up the terminal columns. For the bytes E6 97 A5 the lead byte gives n = 3
// and c = 6, and the two following bytes make it 0x65E5, which lies in 0x4E00 to 0x9FFF and so
// adds two columns.
std::size_t displayColumns(std::string_view s) {
    std::size_t columns = 0, i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {  // one column, neither wide nor combining: most texts are only these
            ++columns;
            ++i;
            continue;
        }
        // The lead byte alone tells the length of the sequence. A continuation byte with no lead,
        // or a byte from 0xF8 up, gives 0 and is treated as invalid.
        std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        std::uint32_t c = n == 1 ? b : n == 2 ? b & 0x1Fu : n == 3 ? b & 0x0Fu : b & 0x07u;
        // The length check comes before the loop, so a sequence cut off at the end of the text is
        // never read past its end.
        bool valid = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; valid && k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            valid = (t & 0xC0) == 0x80;
            c = (c << 6) | (t & 0x3Fu);
        }
        // A bad sequence costs one column and one byte only, and decoding resumes at the very next
        // byte. The cut-off bytes E6 97 therefore count as two columns.
        if (!valid) {
            ++columns;
            ++i;
            continue;
        }
        columns += combining(c) ? 0 : wide(c) ? 2 : 1;
        i += n;
    }
    return columns;
}

// Zero takes the plural form. The result is a view of one of the arguments, so it is valid only as
// long as that text is.
std::string_view noun(std::size_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    std::string s = std::to_string(n);
    s += ' ';
    s += noun(n, one, many);
    return s;
}

std::string joined(const std::vector<std::string>& items, std::string_view sep, std::string_view none) {
    // The replacement text stands for an empty list only; a list holding one empty text gives an
    // empty text.
    if (items.empty()) return std::string(none);
    std::string s = items.front();
    for (std::size_t i = 1; i < items.size(); ++i) {
        s += sep;
        s += items[i];
    }
    return s;
}

std::string listed(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last separator is the word: three items give "a, b and c", two give "a and b", and
        // one stands alone.
        if (i) s += i + 1 == items.size() ? " and " : ", ";
        s += items[i];
    }
    return s;
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

std::string quotedList(const std::vector<std::string>& names, std::size_t most) {
    // With four names and most = 2, the two quoted names are followed by the item "2 more", which
    // listed() joins as "a", "b" and 2 more.
    const std::size_t shown = names.size() > most ? most : names.size();
    std::vector<std::string> items;
    for (std::size_t i = 0; i < shown; ++i) items.push_back(quoted(names[i]));
    if (shown < names.size()) items.push_back(std::to_string(names.size() - shown) + " more");
    return listed(items);
}

std::string number(double v) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros: 0.5 stays 0.5, while 1234567
    // becomes 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string hex(std::uint32_t v) {
    char buf[16];
    // Upper-case digits without padding, so 255 gives 0xFF. The longest result, 0xFFFFFFFF, fits
    // the buffer with its end mark.
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
    return buf;
}

}  // namespace zorva::texts
