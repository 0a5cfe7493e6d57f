// Reading the dialog parameters: each text fetched from the host and decoded by the block's table.
#include <zorva/module_info.hpp>
#include <zorva/params.hpp>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace zorva {

namespace {

std::size_t bufferSize(const mxArray* a) { return 2 * mxGetN(a) + 1; }

std::string paramName(int k) {
    const auto& params = thisModule.table.params;
    if (k >= 0 && static_cast<std::size_t>(k) < params.size())
        return std::string(params[static_cast<std::size_t>(k)].name.view());
    return "?";
}

// A parameter text as it may appear in a message: at most 40 characters, quoted.
std::string excerpt(const char* text) {
    std::string s(text);
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    return "\"" + s + "\"";
}

}  // namespace

bool HostText::read(SimStruct* S, int k) {
    if (buf_) mxFree(buf_);
    buf_ = nullptr;
    ok_ = false;
    const mxArray* a = ssGetSFcnParam(S, k);
    if (!a) return false;
    std::size_t size = bufferSize(a);
    buf_ = static_cast<char*>(mxMalloc(size));
    if (!buf_) return false;
    ok_ = mxGetString(a, buf_, size) == 0;
    if (!ok_) buf_[0] = '\0';
    return ok_;
}

HostText::HostText(HostText&& other) noexcept : buf_(other.buf_), ok_(other.ok_) {
    other.buf_ = nullptr;
    other.ok_ = false;
}

HostText& HostText::operator=(HostText&& other) noexcept {
    if (this != &other) {
        if (buf_) mxFree(buf_);
        buf_ = other.buf_;
        ok_ = other.ok_;
        other.buf_ = nullptr;
        other.ok_ = false;
    }
    return *this;
}

bool HostText::equals(std::string_view literal) const {
    // memcmp over the literal and its terminator, as the C comparison of n+1 bytes does; the
    // buffer holds at least as many bytes once the first n match, since it is terminated.
    const char* s = c_str();
    for (std::size_t i = 0; i < literal.size(); ++i)
        if (s[i] != literal[i]) return false;
    return s[literal.size()] == '\0';
}

bool equals(SimStruct* S, int k, std::string_view literal) {
    // Only the literal's length and its terminator decide the comparison, so only that many
    // characters are copied: the result is the one of comparing the whole copied text.
    const mxArray* a = ssGetSFcnParam(S, k);
    if (!a || !mxIsChar(a)) return false;
    char small[64];
    std::string large;
    char* buf = small;
    std::size_t size = literal.size() + 2;
    if (size > sizeof small) {
        large.resize(size);
        buf = large.data();
    }
    mxGetString(a, buf, size);  // a truncated copy is expected
    // Byte by byte: the bytes were stored a moment ago, and a wide load over them would wait.
    for (std::size_t i = 0; i < literal.size(); ++i)
        if (buf[i] != literal[i]) return false;
    return buf[literal.size()] == '\0';
}

bool isOn(SimStruct* S, int k) { return equals(S, k, "on"); }

char* copyToHeap(SimStruct* S, int k) {
    const mxArray* a = ssGetSFcnParam(S, k);
    if (!a || !mxIsChar(a)) return nullptr;
    std::size_t size = bufferSize(a);
    char* copy = static_cast<char*>(std::malloc(size));
    if (!copy) return nullptr;
    if (mxGetString(a, copy, size) != 0) {
        std::free(copy);
        return nullptr;
    }
    return copy;
}

Decimal parseDecimal(const char* text) {
    Decimal d;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (std::isspace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(*p)) return d;
    long long v = 0;
    bool overflow = false;
    for (; std::isdigit(*p); ++p) {
        if (!overflow) {
            v = v * 10 + (*p - '0');
            if (v > static_cast<long long>(INT_MAX) + 1) overflow = true;
        }
    }
    if (negative) v = -v;
    if (overflow || v > INT_MAX || v < INT_MIN) {
        d.status = Decimal::Status::OutOfRange;
        return d;
    }
    d.status = Decimal::Status::Ok;
    d.value = static_cast<std::int32_t>(v);
    return d;
}

std::optional<int> readCount(SimStruct* S, int k) {
    HostText t(S, k);
    if (!t.ok()) {
        paramError(S, k, "is not a text");
        return std::nullopt;
    }
    Decimal d = parseDecimal(t.c_str());
    switch (d.status) {
        case Decimal::Status::NoDigits:
            paramError(S, k, excerpt(t.c_str()) + " does not begin with a whole number");
            return std::nullopt;
        case Decimal::Status::OutOfRange:
            paramError(S, k, excerpt(t.c_str()) + " lies outside the 32-bit range");
            return std::nullopt;
        case Decimal::Status::Ok:
            break;
    }
    // The accepted range is the table's, which lint reads too.
    const auto& params = thisModule.table.params;
    std::int32_t lo = 0, hi = INT32_MAX;
    if (k >= 0 && static_cast<std::size_t>(k) < params.size()) {
        lo = params[static_cast<std::size_t>(k)].min;
        hi = params[static_cast<std::size_t>(k)].max;
    }
    if (d.value < lo) {
        paramError(S, k,
                   excerpt(t.c_str()) +
                       (lo == 0 ? " is negative; a width must be 0 or more" : " is below " + std::to_string(lo)));
        return std::nullopt;
    }
    if (d.value > hi) {
        paramError(S, k, excerpt(t.c_str()) + " is above " + std::to_string(hi));
        return std::nullopt;
    }
    return d.value;
}

const char* persist(std::string text) {
    static std::set<std::string> pool;  // lives as long as the module; texts only accumulate
    return pool.insert(std::move(text)).first->c_str();
}

void paramError(SimStruct* S, int k, std::string_view what) {
    std::string msg = std::string(thisModule.name) + ": parameter " + std::to_string(k) + " (" + paramName(k) +
                      "): " + std::string(what);
    ssSetErrorStatus(S, persist(std::move(msg)));
}

bool requireTextParams(SimStruct* S) {
    int n = ssGetSFcnParamsCount(S);
    for (int k = 0; k < n; ++k) {
        const mxArray* a = ssGetSFcnParam(S, k);
        if (!a || !mxIsChar(a)) {
            paramError(S, k, "must be a text, but the host passed a numeric array");
            return false;
        }
    }
    return true;
}

}  // namespace zorva
