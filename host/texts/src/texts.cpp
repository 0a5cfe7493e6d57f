// The small texts of messages and reports (see ztexts/texts.hpp).
#include <ztexts/texts.hpp>

#include <cstdio>

namespace zorva::texts {

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool sameIgnoringCase(char a, char b) { return lower(a) == lower(b); }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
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

std::string_view noun(std::size_t n, std::string_view one, std::string_view many) { return n == 1 ? one : many; }

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    std::string s = std::to_string(n);
    s += ' ';
    s += noun(n, one, many);
    return s;
}

std::string joined(const std::vector<std::string>& items, std::string_view sep, std::string_view none) {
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
    const std::size_t shown = names.size() > most ? most : names.size();
    std::vector<std::string> items;
    for (std::size_t i = 0; i < shown; ++i) items.push_back(quoted(names[i]));
    if (shown < names.size()) items.push_back(std::to_string(names.size() - shown) + " more");
    return listed(items);
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(v));
    return buf;
}

}  // namespace zorva::texts
