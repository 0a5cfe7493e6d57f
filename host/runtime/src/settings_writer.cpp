// ssWriteRTWParamSettings and the layout of a settings record in the code-generation file.
#include <zhost/runtime.hpp>

#include "allowed.hpp"

#include "copy.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

namespace zhost {

const char* kindName(ssParamRecKind kind) {
    switch (kind) {
        case SSWRITE_VALUE_STR: return "SSWRITE_VALUE_STR";
        case SSWRITE_VALUE_QSTR: return "SSWRITE_VALUE_QSTR";
        case SSWRITE_VALUE_VECT_STR: return "SSWRITE_VALUE_VECT_STR";
        case SSWRITE_VALUE_NUM: return "SSWRITE_VALUE_NUM";
        case SSWRITE_VALUE_VECT: return "SSWRITE_VALUE_VECT";
        case SSWRITE_VALUE_2DMAT: return "SSWRITE_VALUE_2DMAT";
        case SSWRITE_VALUE_DTYPE_NUM: return "SSWRITE_VALUE_DTYPE_NUM";
        case SSWRITE_VALUE_DTYPE_VECT: return "SSWRITE_VALUE_DTYPE_VECT";
        case SSWRITE_VALUE_DTYPE_2DMAT: return "SSWRITE_VALUE_DTYPE_2DMAT";
        case SSWRITE_VALUE_DTYPE_ML_VECT: return "SSWRITE_VALUE_DTYPE_ML_VECT";
        case SSWRITE_VALUE_DTYPE_ML_2DMAT: return "SSWRITE_VALUE_DTYPE_ML_2DMAT";
    }
    return "?";
}

namespace {

// The bytes a bare token may hold: letters, digits and _ . + -
constexpr auto bareBytes = [] {
    std::array<bool, 256> ok{};
    for (int c = 0; c < 256; ++c)
        ok[static_cast<std::size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                         (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '+' ||
                                         c == '-';
    return ok;
}();

// One table look-up a byte.
inline bool bare(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!bareBytes[c]) return false;
    return true;
}

}  // namespace

bool isBareToken(std::string_view text) { return bare(text); }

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

}  // namespace

// The numeric value of element i of a built-in typed array.
double loadTyped(const void* base, int id, std::size_t i) {
    switch (id) {
        case SS_DOUBLE: return static_cast<const double*>(base)[i];
        case SS_SINGLE: return static_cast<const float*>(base)[i];
        case SS_INT8: return static_cast<const std::int8_t*>(base)[i];
        case SS_UINT8: return static_cast<const std::uint8_t*>(base)[i];
        case SS_INT16: return static_cast<const std::int16_t*>(base)[i];
        case SS_UINT16: return static_cast<const std::uint16_t*>(base)[i];
        case SS_INT32: return static_cast<const std::int32_t*>(base)[i];
        case SS_UINT32: return static_cast<const std::uint32_t*>(base)[i];
        case SS_BOOLEAN: return static_cast<const std::uint8_t*>(base)[i] ? 1.0 : 0.0;
    }
    return 0.0;
}

namespace {

// The length of text in double quotes with its escapes (as writeQuoted writes it).
std::size_t quotedSize(std::string_view text) {
    std::size_t n = 2;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t')
            n += 2;
        else if (c < 0x20 || c == 0x7f)
            n += 4;
        else
            n += 1;
    }
    return n;
}

// Writes text as quotedSize counts it, at at; returns the end.
char* writeQuoted(char* at, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    *at++ = '"';
    for (unsigned char c : text) {
        char escaped = 0;
        switch (c) {
            case '"': escaped = '"'; break;
            case '\\': escaped = '\\'; break;
            case '\n': escaped = 'n'; break;
            case '\r': escaped = 'r'; break;
            case '\t': escaped = 't'; break;
            default: break;
        }
        if (escaped) {
            *at++ = '\\';
            *at++ = escaped;
        } else if (c < 0x20 || c == 0x7f) {
            *at++ = '\\';
            *at++ = 'x';
            *at++ = hex[c >> 4];
            *at++ = hex[c & 0xF];
        } else {
            *at++ = static_cast<char>(c);
        }
    }
    *at++ = '"';
    return at;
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
        case SSWRITE_VALUE_QSTR: appendQuoted(out, e.text); return;
        default: break;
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
            out += element(v, static_cast<std::size_t>(r) * static_cast<std::size_t>(v.cols) +
                                  static_cast<std::size_t>(c));
        }
    }
    out += ']';
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out;
    appendQuoted(out, text);  // sized once
    return out;
}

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

}  // namespace zhost

namespace {

// Reads the arguments of one entry after its kind; on a refusal returns the reason.
struct EntryReader {
    va_list* ap;
    SimStruct* S;  // texts are copied into its arena

    static bool validDtype(int dtInfo, zhost::LiveValues& e, std::string& why) {
        int id = dtInfo & 0xFFFF;
        if (id < SS_DOUBLE || id > SS_BOOLEAN) {
            why = "data type id " + std::to_string(id) + " is not a built-in type";
            return false;
        }
        e.dtype = id;
        e.complex = (dtInfo & 0x10000) != 0;
        return true;
    }

    static bool dims(int rows, int cols, std::string& why) {
        if (rows < 0 || cols < 0) {
            why = "negative dimension";
            return false;
        }
        return true;
    }

    // The most values one entry may hold (a record is configuration, not data).
    static constexpr std::size_t maxValues = std::size_t{1} << 24;

    static bool count(std::size_t n, std::string& why) {
        if (n <= maxValues) return true;
        why = std::to_string(n) + " values, more than the " + std::to_string(maxValues) + " an entry may hold";
        return false;
    }

    // A terminated copy of the n bytes at text in the arena.
    std::string_view copy(const char* text, std::size_t n) {
        return zhost::putTerminated(static_cast<char*>(S->arena.allocate(n + 1, 1)), {text, n});
    }

    // Room for n values (at most maxValues) in the arena.
    double* values(std::size_t n) {
        return static_cast<double*>(S->arena.allocate(n * sizeof(double), alignof(double)));
    }

    // Values given by column (rows x cols) stored row by row.
    bool byColumn(zhost::LiveValues& e, const void* re, const void* im, bool interleaved, int id,
                  std::string& why) {
        std::size_t n = static_cast<std::size_t>(e.rows) * static_cast<std::size_t>(e.cols);
        if (!count(n, why)) return false;
        double* outRe = values(n);
        double* outIm = e.complex ? values(n) : nullptr;
        e.re = {outRe, n};
        if (outIm) e.im = {outIm, n};
        for (int c = 0; c < e.cols; ++c)
            for (int r = 0; r < e.rows; ++r) {
                std::size_t src = static_cast<std::size_t>(c) * static_cast<std::size_t>(e.rows) +
                                  static_cast<std::size_t>(r);
                std::size_t dst = static_cast<std::size_t>(r) * static_cast<std::size_t>(e.cols) +
                                  static_cast<std::size_t>(c);
                if (interleaved && e.complex) {
                    outRe[dst] = zhost::loadTyped(re, id, 2 * src);
                    outIm[dst] = zhost::loadTyped(re, id, 2 * src + 1);
                } else {
                    outRe[dst] = zhost::loadTyped(re, id, src);
                    if (outIm) outIm[dst] = im ? zhost::loadTyped(im, id, src) : 0.0;
                }
            }
        return true;
    }

    bool read(zhost::LiveSettingsEntry& e, std::string& why) {
        if (e.kind != SSWRITE_VALUE_STR && e.kind != SSWRITE_VALUE_QSTR) {
            auto* values = new (S->arena.allocate(sizeof(zhost::LiveValues), alignof(zhost::LiveValues)))
                zhost::LiveValues{};
            e.values = values;
            return readValues(e.kind, *values, why);
        }
        const char* text = va_arg(*ap, const char*);
        if (!text) return (why = "null value", false);
        // One pass finds the end and whether the text can stand bare.
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        bool bare = *p != 0;
        for (; *p; ++p) bare &= zhost::bareBytes[*p];
        e.text = copy(text, static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text)));
        e.bare = bare && e.kind == SSWRITE_VALUE_STR;
        return true;
    }

    // The arguments of an entry of a kind other than STR and QSTR.
    bool readValues(ssParamRecKind kind, zhost::LiveValues& v, std::string& why) {
        switch (kind) {
            case SSWRITE_VALUE_STR:
            case SSWRITE_VALUE_QSTR: break;  // read by read()
            case SSWRITE_VALUE_VECT_STR: {
                const char* items = va_arg(*ap, const char*);
                int count = va_arg(*ap, int);
                if (!items) return (why = "null value", false);
                if (count < 0) return (why = "negative item count", false);
                auto n = static_cast<std::size_t>(count);
                if (!EntryReader::count(n, why)) return false;
                auto* out = static_cast<std::string_view*>(
                    S->arena.allocate(n * sizeof(std::string_view), alignof(std::string_view)));
                const char* p = items;
                for (std::size_t i = 0; i < n; ++i) {
                    out[i] = zhost::arenaCopy(S, p);
                    p += out[i].size() + 1;
                }
                v.items = {out, n};
                return true;
            }
            case SSWRITE_VALUE_NUM: {
                v.scalar = true;
                double* out = values(1);
                out[0] = va_arg(*ap, double);
                v.re = {out, 1};
                return true;
            }
            case SSWRITE_VALUE_VECT: {
                const double* data = va_arg(*ap, const double*);
                int n = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (n < 0) return (why = "negative length", false);
                if (!count(static_cast<std::size_t>(n), why)) return false;
                v.cols = n;
                double* out = values(static_cast<std::size_t>(n));
                std::copy(data, data + n, out);
                v.re = {out, static_cast<std::size_t>(n)};
                return true;
            }
            case SSWRITE_VALUE_2DMAT: {
                const double* data = va_arg(*ap, const double*);
                v.rows = va_arg(*ap, int);
                v.cols = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (!dims(v.rows, v.cols, why)) return false;
                v.matrix = true;
                return byColumn(v, data, nullptr, false, SS_DOUBLE, why);
            }
            case SSWRITE_VALUE_DTYPE_NUM: {
                const void* data = va_arg(*ap, const void*);
                int dt = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (!validDtype(dt, v, why)) return false;
                v.scalar = true;
                return byColumn(v, data, nullptr, true, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_VECT: {
                const void* data = va_arg(*ap, const void*);
                int n = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (n < 0) return (why = "negative length", false);
                if (!validDtype(dt, v, why)) return false;
                v.cols = n;
                return byColumn(v, data, nullptr, true, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_2DMAT: {
                const void* data = va_arg(*ap, const void*);
                v.rows = va_arg(*ap, int);
                v.cols = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (!dims(v.rows, v.cols, why)) return false;
                if (!validDtype(dt, v, why)) return false;
                v.matrix = true;
                return byColumn(v, data, nullptr, true, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_ML_VECT: {
                const void* re = va_arg(*ap, const void*);
                const void* im = va_arg(*ap, const void*);
                int n = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!re) return (why = "null value", false);
                if (n < 0) return (why = "negative length", false);
                if (!validDtype(dt, v, why)) return false;
                v.cols = n;
                return byColumn(v, re, im, false, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_ML_2DMAT: {
                const void* re = va_arg(*ap, const void*);
                const void* im = va_arg(*ap, const void*);
                v.rows = va_arg(*ap, int);
                v.cols = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!re) return (why = "null value", false);
                if (!dims(v.rows, v.cols, why)) return false;
                if (!validDtype(dt, v, why)) return false;
                v.matrix = true;
                return byColumn(v, re, im, false, v.dtype, why);
            }
        }
        why = "unknown kind";
        return false;
    }
};

int refuse(SimStruct* S, std::string why) {
    zhost::setHostError(S, "ssWriteRTWParamSettings: " + why);
    return 0;
}

}  // namespace

extern "C" int ssWriteRTWParamSettings(SimStruct* S, int n, ...) {
    const char* call = "ssWriteRTWParamSettings";
    if (!zhost::allowedIn(S, zhost::allowed::rtw, call)) return 0;
    if (S->recordWritten) {
        zhost::fault(S, call, "a second settings record in one mdlRTW");
        return 0;
    }
    if (S->host->services.writerFails) return refuse(S, "the host's settings writer failed");
    if (n < 0) return refuse(S, "negative entry count " + std::to_string(n));

    zhost::ArenaVector<zhost::LiveSettingsEntry> entries(&S->arena);
    entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), 1024));  // n is only a claim
    va_list ap;
    va_start(ap, n);
    EntryReader reader{&ap, S};
    for (int i = 0; i < n; ++i) {
        int kind = va_arg(ap, int);
        auto where = [i] { return "entry " + std::to_string(i + 1); };
        if (kind < SSWRITE_VALUE_STR || kind > SSWRITE_VALUE_DTYPE_ML_2DMAT) {
            va_end(ap);
            return refuse(S, where() + ": kind " + std::to_string(kind) + " is not a settings kind");
        }
        const char* name = va_arg(ap, const char*);
        if (!name || !*name) {
            va_end(ap);
            return refuse(S, where() + ": empty entry name");
        }
        zhost::LiveSettingsEntry& e = entries.emplace_back();  // filled in place
        e.kind = static_cast<ssParamRecKind>(kind);
        e.name = reader.copy(name, std::strlen(name));
        std::string why;
        if (!reader.read(e, why)) {
            va_end(ap);
            return refuse(S, where() + " (" + std::string(e.name) + "): " + why);
        }
    }
    va_end(ap);
    S->recordWritten = true;
    S->record = std::move(entries);
    return 1;
}
