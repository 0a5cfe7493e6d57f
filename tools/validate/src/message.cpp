// Texts and parameters as the validator's messages show them (see message.hpp).
#include "message.hpp"

#include <zhost/settings.hpp>

#include <cstdio>

namespace zorva::validate {

std::string show(std::string_view t, std::size_t shown) {
    std::string q;
    // The text is cut before quoting, so an escape sequence is never split and the limit counts
    // source bytes, not shown characters.
    for (unsigned char ch : zorva::host::quote(t.substr(0, shown))) {
        if (ch < 0x80) {
            q += static_cast<char>(ch);
        } else {
            char esc[5];
            std::snprintf(esc, sizeof esc, "\\x%02X", ch);
            q += esc;
        }
    }
    if (t.size() > shown) {
        // Goes in before the closing quote: 30 bytes cut to 24 end in ..." (30 bytes).
        q.insert(q.size() - 1, "...");
        q += " (" + std::to_string(t.size()) + " bytes)";
    }
    return q;
}

std::string showError(std::string_view t) { return show(t, 160); }

std::string show(const zorva::host::ParamValue& p) {
    if (p.isText) return show(p.text);
    return "number " + zorva::texts::number(p.number);
}

std::string show(const Params& ps) {
    std::string out = "[";
    for (std::size_t i = 0; i < ps.size(); ++i) {
        if (i >= 16) {
            out += ", ... " + std::to_string(ps.size() - i) + " more";
            break;
        }
        if (i) out += ", ";
        out += show(ps[i]);
    }
    return out + "]";
}

}  // namespace zorva::validate
