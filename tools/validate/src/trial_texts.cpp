// The texts the validator tries as dialog parameters (see trial_texts.hpp).
#include "trial_texts.hpp"

#include <algorithm>
#include <cctype>

namespace zorva::validate {

namespace {
constexpr std::size_t kLongText = 1u << 20;
}  // namespace

std::string randomText(Rng& r, std::size_t maxLen) {
    static const std::string specials = "\"\\{}[];,#%$'` \n\r\t";
    std::size_t len;
    unsigned pick = static_cast<unsigned>(r.below(100));
    if (pick < 5)
        len = 0;
    else if (pick < 45)
        len = 1 + r.below(8);
    else if (pick < 92)
        len = 1 + r.below(maxLen);
    else
        len = 65 + r.below(4000);
    std::string s;
    s.reserve(len);
    for (std::size_t i = 0; i < len; ++i) {
        unsigned k = static_cast<unsigned>(r.below(100));
        if (k < 68)
            s += static_cast<char>(0x21 + r.below(0x7e - 0x21 + 1));
        else if (k < 85)
            s += specials[r.below(specials.size())];
        else if (k < 95)
            s += static_cast<char>(0x80 + r.below(0x80));
        else if (k < 99)
            s += static_cast<char>(1 + r.below(0x1f));
        else
            s += '\0';
    }
    return s;
}

std::string longText(Rng& r) {
    std::string s(kLongText, 'x');
    for (auto& ch : s) {
        unsigned k = static_cast<unsigned>(r.below(64));
        ch = k == 0 ? '"' : k == 1 ? '\\' : k == 2 ? '\n' : static_cast<char>('a' + r.below(26));
    }
    return s;
}

const std::vector<std::string>& checkBoxValues() {
    static const std::vector<std::string> v = {"on", "off", "On", "ON", "on ", " on", "", "1", "0"};
    return v;
}

const std::vector<std::string>& numberValues() {
    static const std::vector<std::string> v = {
        "0",          "1",          "2",           "7",           "-1",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
        " 12",        "12 ",        "+3",          "12abc",       "0x10",
        "1e3",        "abc"};
    return v;
}

std::vector<std::string> literalPool(const ModuleHints& hints, std::size_t k) {
    std::vector<std::string> pool;
    if (k < hints.params.size()) {
        for (const auto& l : hints.params[k].literals) {
            pool.push_back(l);
            std::string lower = l, upper = l;
            for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            pool.push_back(lower);
            pool.push_back(upper);
            pool.push_back(l + " ");
            pool.push_back(l + "x");
            if (!l.empty()) pool.push_back(l.substr(0, l.size() - 1));
        }
    }
    pool.insert(pool.end(), checkBoxValues().begin(), checkBoxValues().end());
    pool.insert(pool.end(), numberValues().begin(), numberValues().end());
    return pool;
}

std::vector<std::string> baselineCandidates(const ModuleHints& hints, std::size_t k) {
    std::vector<std::string> out;
    auto add = [&](const std::string& s) {
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    if (k < hints.params.size()) {
        const auto& h = hints.params[k];
        if (h.kind == ParamKind::CheckBox) add("on");
        if (h.kind == ParamKind::Number) add("1");
        for (const auto& l : h.literals) add(l);
    }
    for (const char* s : {"1", "0", "", "on", "off", "2", "8", "16"}) add(s);
    return out;
}

}  // namespace zorva::validate
