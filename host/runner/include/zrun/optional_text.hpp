// A text that may be absent, held in one pointer: for what a report keeps of every block but sets
// for few (error texts, a refused proposal), so that each costs eight bytes where it is absent.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace zorva::runner {

class OptionalText {
public:
    OptionalText() = default;
    OptionalText(std::nullopt_t) {}  // NOLINT(google-explicit-constructor): as std::optional takes it
    OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}  // NOLINT
    OptionalText(const char* text) : OptionalText(std::string(text)) {}                         // NOLINT
    OptionalText(const std::optional<std::string>& text) {                                      // NOLINT
        if (text) text_ = std::make_unique<std::string>(*text);
    }
    OptionalText(const OptionalText& o) : text_(o.text_ ? std::make_unique<std::string>(*o.text_) : nullptr) {}
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(const OptionalText& o) {
        if (this != &o) text_ = o.text_ ? std::make_unique<std::string>(*o.text_) : nullptr;
        return *this;
    }
    OptionalText& operator=(OptionalText&&) noexcept = default;
    OptionalText& operator=(std::nullopt_t) {
        text_.reset();
        return *this;
    }

    bool has_value() const { return text_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // The text; only when there is one (as std::optional's).
    const std::string& operator*() const { return *text_; }
    std::string& operator*() { return *text_; }
    const std::string* operator->() const { return text_.get(); }
    const std::string& value() const {
        if (!text_) throw std::bad_optional_access();
        return *text_;
    }
    std::string value_or(std::string_view other) const { return text_ ? *text_ : std::string(other); }
    void reset() { text_.reset(); }

    // A copy as the standard form, for what takes one.
    operator std::optional<std::string>() const {  // NOLINT(google-explicit-constructor)
        return text_ ? std::optional<std::string>(*text_) : std::nullopt;
    }

    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        return a.text_ ? b.text_ && *a.text_ == *b.text_ : !b.text_;
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a.text_; }
    friend bool operator==(const OptionalText& a, std::string_view b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const OptionalText& a, const std::string& b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const OptionalText& a, const char* b) { return a.text_ && *a.text_ == b; }
    friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) {
        return a.text_ ? b && *a.text_ == *b : !b;
    }
    // In a test's message: the text in quotes, or (none).
    friend std::ostream& operator<<(std::ostream& os, const OptionalText& t) {
        return t.text_ ? os << '"' << *t.text_ << '"' : os << "(none)";
    }

private:
    std::unique_ptr<std::string> text_;
};

}  // namespace zorva::runner
