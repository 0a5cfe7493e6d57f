// The layout of a settings record in the code-generation file: a text bare or quoted, numbers in
// their shortest exact form, lists in brackets.
#include <zhost/settings.hpp>

#include "copy.hpp"
#include "quoting.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorva::host {

namespace {

std::string number(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class Values>
std::string element(const Values& e, std::size_t i) {
    if (!e.complex) return number(e.re[i]);
    double im = e.im[i];
    std::string s = number(e.re[i]);
    if (std::signbit(im) && !std::isnan(im))
        s += "-" + number(-im);
    else
        s += "+" + number(im);
    return s + "i";
}

void appendQuoted(std::string& out, std::string_view text) {
    std::size_t at = out.size();
    out.resize(at + quotedSize(text));
    writeQuoted(out.data() + at, text);
}

// The values of an entry of a kind other than STR and QSTR.
const SettingsEntry& valuesOf(const SettingsEntry& e) { return e; }
const LiveValues& valuesOf(const LiveSettingsEntry& e) { return *e.values; }

template <class Entry>
void appendValue(std::string& out, const Entry& e) {
    switch (e.kind) {
        case SSWRITE_VALUE_STR:
            if (bare(e.text))
                out += e.text;
            else
                appendQuoted(out, e.text);
            return;
        case SSWRITE_VALUE_QSTR:
            appendQuoted(out, e.text);
            return;
        default:
            break;
    }
    const auto& v = valuesOf(e);
    if (e.kind == SSWRITE_VALUE_VECT_STR) {
        out += '[';
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += ", ";
            appendQuoted(out, v.items[i]);
        }
        out += ']';
        return;
    }
    if (v.scalar) {
        out += element(v, 0);
        return;
    }
    out += '[';
    for (int r = 0; r < v.rows; ++r) {
        if (r) out += "; ";
        for (int c = 0; c < v.cols; ++c) {
            if (c) out += ", ";
            out += element(
                v, static_cast<std::size_t>(r) * static_cast<std::size_t>(v.cols) + static_cast<std::size_t>(c));
        }
    }
    out += ']';
}

}  // namespace

std::string layoutValue(const SettingsEntry& e) {
    std::string out;
    appendValue(out, e);
    return out;
}

namespace {

// The record's lines, written into a string sized once. Texts (nearly every entry) are written
// in place; the rarer other values are laid out first, to know their size.
template <class Entry>
std::string layout(std::span<const Entry> entries, std::string_view indent) {
    constexpr std::string_view open = "SFcnParamSettings {\n", close = "}\n";
    auto isText = [](const Entry& e) { return e.kind == SSWRITE_VALUE_STR || e.kind == SSWRITE_VALUE_QSTR; };
    auto bareText = [](const Entry& e) {
        if constexpr (requires { e.bare; })
            return e.bare;  // decided by the writer
        else
            return e.kind == SSWRITE_VALUE_STR && bare(e.text);
    };
    std::vector<std::string> others;  // by entry; made only when there is one
    std::size_t size = 2 * indent.size() + open.size() + close.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::size_t value;
        if (isText(e)) {
            value = bareText(e) ? e.text.size() : quotedSize(e.text);
        } else {
            if (others.empty()) others.resize(entries.size());
            appendValue(others[i], e);
            value = others[i].size();
        }
        size += indent.size() + 2 + e.name.size() + 1 + value + 1;
    }
    std::string out(size, '\0');
    char* at = out.data();
    auto put = [&at](std::string_view piece) {
        copyBytes(at, piece.data(), piece.size());
        at += piece.size();
    };
    put(indent);
    put(open);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        put(indent);
        put("  ");
        put(e.name);
        *at++ = ' ';
        if (!isText(e))
            put(others[i]);
        else if (bareText(e))
            put(e.text);
        else
            at = writeQuoted(at, e.text);
        *at++ = '\n';
    }
    put(indent);
    put(close);
    // The sizing above and the writing here follow the same rules; a difference is this code's
    // fault, never the block's, and no half-written layout leaves here.
    if (at != out.data() + out.size())
        throw std::logic_error("settings layout: wrote " + std::to_string(at - out.data()) + " bytes into room for " +
                               std::to_string(out.size()));
    return out;
}

}  // namespace

std::string layoutRecord(std::span<const SettingsEntry> entries, std::string_view indent) {
    return layout(entries, indent);
}

std::string layoutRecord(std::span<const LiveSettingsEntry> entries, std::string_view indent) {
    return layout(entries, indent);
}

SettingsEntry plain(const LiveSettingsEntry& live) {
    SettingsEntry e;
    e.kind = live.kind;
    e.name = live.name;
    e.text = live.text;
    if (const LiveValues* v = live.values) {
        e.items.assign(v->items.begin(), v->items.end());
        e.re.assign(v->re.begin(), v->re.end());
        e.im.assign(v->im.begin(), v->im.end());
        static_cast<ValueShape&>(e) = *v;
    }
    return e;
}

}  // namespace zorva::host
