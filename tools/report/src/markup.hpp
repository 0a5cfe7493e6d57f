// Markup written as it is made: texts, integers and escaped texts appended to one buffer, which
// goes to the page's stream as it fills. The page and its drawings write through it, so neither a
// drawing nor a section is made as a text of its own first.
#pragma once

#include <zreport/drawing.hpp>

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <system_error>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace zorva::report {

// A text to be written escaped (escapeMarkup's rules); it refers to the text, which must live
// until it is written.
struct Escaped {
    std::string_view text;
};
inline Escaped esc(std::string_view text) { return {text}; }

// A number written with one decimal, as printf's "%.1f" rounds it, a trailing ".0" left out ("12",
// "12.5", "-0").
struct Decimal {
    char chars[320];  // the largest double has 309 digits
    std::size_t size = 0;
    explicit Decimal(double v) {
        if (!(std::fabs(v) < 1e9 && fromTenths(v))) {
            auto r = std::to_chars(chars, chars + sizeof chars, v, std::chars_format::fixed, 1);
            size = r.ec == std::errc{} ? static_cast<std::size_t>(r.ptr - chars) : 0;
        }
        if (size > 2 && chars[size - 2] == '.' && chars[size - 1] == '0') size -= 2;
    }
    std::string_view view() const { return {chars, size}; }

private:
    // From v's tenths rounded in double arithmetic, far cheaper than the exact digits. Below 1e9
    // the product is within 2e-6 of the exact one, so it rounds the same unless it lies within
    // 1e-4 of a midpoint (0.35 is 0.34999...), which is left to the exact digits (false).
    bool fromTenths(double v) {
        const double tenths = std::fabs(v) * 10;
        const double whole = std::floor(tenths);
        const double part = tenths - whole;
        if (std::fabs(part - 0.5) < 1e-4) return false;
        const auto k = static_cast<unsigned long long>(whole) + (part > 0.5 ? 1 : 0);
        char* p = chars;
        if (std::signbit(v)) *p++ = '-';  // as printf: "-0.0" for a negative that rounds to 0
        p = std::to_chars(p, chars + sizeof chars, k / 10).ptr;
        *p++ = '.';
        *p++ = static_cast<char>('0' + k % 10);
        size = static_cast<std::size_t>(p - chars);
        return true;
    }
};

class Markup {
public:
    // Appends to text.
    explicit Markup(std::string& text) : s_(&text) {}
    // Writes to out, in pieces as the buffer fills and the rest at the end.
    explicit Markup(std::ostream& out) : s_(&own_), out_(&out) { own_.reserve(kFlushAt + kFlushAt / 4); }
    ~Markup() { flush(); }
    Markup(const Markup&) = delete;
    Markup& operator=(const Markup&) = delete;

    Markup& operator<<(std::string_view v) {
        s_->append(v);
        return filled();
    }
    Markup& operator<<(const char* v) { return *this << std::string_view(v); }
    Markup& operator<<(const std::string& v) { return *this << std::string_view(v); }
    Markup& operator<<(char c) {
        s_->push_back(c);
        return filled();
    }
    template <std::integral I>
    requires(!std::is_same_v<I, bool> && !std::is_same_v<I, char>) Markup& operator<<(I v) {
        char chars[24];
        auto r = std::to_chars(chars, chars + sizeof chars, v);
        s_->append(chars, r.ptr);
        return filled();
    }
    Markup& operator<<(const Decimal& d) { return *this << d.view(); }
    Markup& operator<<(Escaped e) {
        appendMarkup(*s_, e.text);
        return filled();
    }

    // What is written so far and not yet handed on (a drawing appends to it directly).
    std::string& text() { return *s_; }
    void flush() {
        if (!out_) return;
        out_->write(own_.data(), static_cast<std::streamsize>(own_.size()));
        own_.clear();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;
    Markup& filled() {
        if (out_ && own_.size() >= kFlushAt) flush();
        return *this;
    }

    std::string own_;
    std::string* s_;
    std::ostream* out_ = nullptr;
};

}  // namespace zorva::report
