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
        const double magnitude = std::fabs(v);
        if (!((v == 0 || magnitude >= 1e-3) && magnitude < 1e14 && fromShortest(v))) {
            auto r = std::to_chars(chars, chars + sizeof chars, v, std::chars_format::fixed, 1);
            size = r.ec == std::errc{} ? static_cast<std::size_t>(r.ptr - chars) : 0;
        }
        if (size > 2 && chars[size - 2] == '.' && chars[size - 1] == '0') size -= 2;
    }
    std::string_view view() const { return {chars, size}; }

private:
    // From the shortest text that reads back as v (far cheaper than the exact digits): rounded
    // at its first decimal it is v rounded there, unless it ends on that place's midpoint ("0.35"
    // may stand for 0.34999...), which is left to the exact digits (false).
    bool fromShortest(double v) {
        auto r = std::to_chars(chars, chars + sizeof chars, v, std::chars_format::fixed);
        if (r.ec != std::errc{}) return false;
        size = static_cast<std::size_t>(r.ptr - chars);
        const std::string_view t(chars, size);
        const std::size_t dot = t.find('.');
        if (dot == std::string_view::npos || size - dot - 1 == 1) return true;
        if (size - dot - 1 == 2 && t[dot + 2] == '5') return false;
        const bool up = t[dot + 2] >= '5';
        size = dot + 2;
        if (!up) return true;
        std::size_t i = size;
        while (i-- > 0) {
            if (chars[i] == '.') continue;
            if (chars[i] == '-') break;
            if (chars[i] != '9') {
                ++chars[i];
                return true;
            }
            chars[i] = '0';
        }
        // Carried past the first digit: one more digit in front (after the sign).
        const std::size_t first = chars[0] == '-' ? 1 : 0;
        for (std::size_t k = size; k > first; --k) chars[k] = chars[k - 1];
        chars[first] = '1';
        ++size;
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
