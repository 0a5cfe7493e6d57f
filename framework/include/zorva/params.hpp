// Reading dialog parameters: texts, check boxes, choices and numbers, and diagnostics that name the
// block and the parameter.
#pragma once

#include <zorva/host.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

// The text of one dialog parameter in a host-allocator buffer of 2n+1 bytes (n characters), owned
// by the holder and released when it goes out of scope, on every path. A parameter that is not a
// character array (or a buffer the host cannot give) leaves ok() false and an empty text.
class HostText {
public:
    HostText() = default;
    HostText(SimStruct* S, int k) { read(S, k); }
    ~HostText() {
        if (buf_) mxFree(buf_);  // an empty holder makes no host call
    }
    HostText(HostText&& other) noexcept;
    HostText& operator=(HostText&& other) noexcept;
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;

    // Reads parameter k into this holder, releasing what it held; returns ok().
    bool read(SimStruct* S, int k);

    bool ok() const { return ok_; }
    const char* c_str() const { return buf_ ? buf_ : ""; }
    // Byte comparison of the text with literal, terminator included ("on" compares 3 bytes).
    bool equals(std::string_view literal) const;

private:
    char* buf_ = nullptr;
    bool ok_ = false;
};

// True when parameter k reads exactly "on".
bool isOn(SimStruct* S, int k);
// True when parameter k reads exactly literal (terminator included).
bool equals(SimStruct* S, int k, std::string_view literal);

// A C-heap copy of parameter k in a buffer of 2n+1 bytes (the block's name copy); the caller frees
// it with free(). nullptr when the parameter is not text.
char* copyToHeap(SimStruct* S, int k);

// A decimal integer read as "%d" reads it: leading white space, an optional sign, decimal digits,
// anything behind them ignored. Range-checked instead of undefined on overflow.
struct Decimal {
    enum class Status { Ok, NoDigits, OutOfRange } status = Status::NoDigits;
    std::int32_t value = 0;
};
Decimal parseDecimal(const char* text);

// Reads parameter k as a count (a decimal integer >= 0). On failure sets an error status naming
// the block, the parameter and what was wrong, and returns nullopt.
std::optional<int> readCount(SimStruct* S, int k);

// A text that lives as long as the module: for error statuses, which the host reads after the
// method returns. Equal texts share one copy.
const char* persist(std::string text);

// Sets the error status to "<block>: parameter <k> (<name>): <what>".
void paramError(SimStruct* S, int k, std::string_view what);

// After the count check: every parameter must be a character array. Sets an error status naming
// the first one that is not and returns false.
bool requireTextParams(SimStruct* S);

// The refusal text of the blocks whose data-type methods take only the built-in types 0 to 7.
inline constexpr const char* kTypeRefused = "This data can't be SS_BOOLEAN type datatype not supported";

}  // namespace zorva
