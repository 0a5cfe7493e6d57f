// A JSON text written as it is made, in nlohmann's dump(2) layout byte for byte: two spaces per
// level, "key": value, an empty object or array as {} or [], numbers as the library writes them.
// The report's writers use it so a report of any size is written without a document in between.
#pragma once

#include <nlohmann/json.hpp>
#include <zrun/optional_text.hpp>

#include <charconv>
#include <concepts>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::report {

class JsonOut {
public:
    explicit JsonOut(std::ostream& out) : out_(out) {
        buf_.reserve(kFlushAt + 4096);
        filled_.reserve(16);
    }
    ~JsonOut() { flush(); }
    JsonOut(const JsonOut&) = delete;
    JsonOut& operator=(const JsonOut&) = delete;

    // Containers. open* may stand where a value stands (after key() or item(), or at the start).
    void openObject() { open('{'); }
    void closeObject() { close('}'); }
    void openArray() { open('['); }
    void closeArray() { close(']'); }

    // The next member of the open object (its key is written as given: the writers' keys are
    // plain ASCII), or the next item of the open array. A value follows.
    void key(std::string_view k) {
        next();
        buf_ += '"';
        buf_ += k;
        buf_ += "\": ";
    }
    void item() { next(); }

    void null() { buf_ += "null"; }
    void boolean(bool b) { buf_ += b ? "true" : "false"; }
    template <std::integral I>
    void integer(I v) {
        char s[24];
        auto r = std::to_chars(s, s + sizeof s, v);
        buf_.append(s, r.ptr);
    }
    // As the library writes a floating-point number: the shortest text that reads back as v, with
    // ".0" on a whole number; null when v is not finite.
    void real(double v) {
        if (!std::isfinite(v)) return null();
        char s[64];
        char* end = nlohmann::detail::to_chars(s, s + sizeof s, v);
        buf_.append(s, end);
    }
    // A text, escaped as the library escapes it. The text must be valid UTF-8.
    void string(std::string_view text);

    // Any document, in the same layout (for the parts of a report that are small and made
    // elsewhere as documents: lint's findings, --expect's comparison).
    void value(const nlohmann::ordered_json& j);

    // Text that stands outside any value (the final line break).
    void raw(std::string_view text) { buf_ += text; }

    // Hands what is written so far to the stream; also done as the buffer fills and at the end.
    void flush() {
        out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }

    // Shorthands for a member or an item with a value.
    template <class T>
    void member(std::string_view k, const T& v) {
        key(k);
        write(v);
    }
    void write(std::nullptr_t) { null(); }
    void write(bool b) { boolean(b); }
    void write(double v) { real(v); }
    void write(std::string_view s) { string(s); }
    void write(const std::string& s) { string(s); }
    void write(const char* s) { string(s); }
    template <std::integral I>
    void write(I v) {
        integer(v);
    }
    template <class T>
    void write(const std::optional<T>& v) {
        if (v)
            write(*v);
        else
            null();
    }
    void write(const zorva::runner::OptionalText& v) {
        if (v)
            string(*v);
        else
            null();
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 16;

    void open(char c) {
        buf_ += c;
        filled_.push_back(false);
    }
    void close(char c) {
        if (filled_.back()) {
            buf_ += '\n';
            indent(filled_.size() - 1);
        }
        buf_ += c;
        filled_.pop_back();
        if (filled_.empty() || buf_.size() >= kFlushAt) flush();
    }
    void next() {
        buf_ += filled_.back() ? ",\n" : "\n";
        filled_.back() = true;
        indent(filled_.size());
    }
    void indent(std::size_t level) { buf_.append(level * 2, ' '); }

    std::ostream& out_;
    std::string buf_;
    std::vector<char> filled_;  // per open container: whether an item is written
};

}  // namespace zorva::report
