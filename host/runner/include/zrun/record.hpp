// A block's settings record as a report keeps it: every entry's kind, name and text packed into
// one buffer (a few bytes of framing per entry), the values of the rarer kinds beside it.
#pragma once

#include <zhost/settings.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorva::runner {

// One entry as the record holds it; the views live as long as the record.
struct EntryView {
    ssParamRecKind kind = SSWRITE_VALUE_STR;
    bool bare = false;  // a STR text that stands bare in the layout
    std::string_view name;
    std::string_view text;                               // STR, QSTR
    const zorva::host::SettingsEntry* values = nullptr;  // every kind but STR and QSTR: the whole entry
};

// The entries of a settings record in order, kept as the block handed them to the writer: a text
// byte for byte, a number or list with its values. Read back as plain entries (operator[], the
// iterator) or as views, and laid out as the code-generation file holds it.
class SettingsRecord {
public:
    SettingsRecord() = default;
    explicit SettingsRecord(std::span<const zorva::host::LiveSettingsEntry> entries);
    explicit SettingsRecord(std::span<const zorva::host::SettingsEntry> entries);
    SettingsRecord(const SettingsRecord& o);
    SettingsRecord(SettingsRecord&& o) noexcept { *this = std::move(o); }
    SettingsRecord& operator=(const SettingsRecord& o);
    SettingsRecord& operator=(SettingsRecord&& o) noexcept {
        bytes_ = std::move(o.bytes_);
        others_ = std::move(o.others_);
        size_ = std::exchange(o.size_, 0);
        count_ = std::exchange(o.count_, 0);
        return *this;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Walks the entries in order.
    class Cursor {
    public:
        bool done() const { return index_ >= record_->count_; }
        EntryView view() const;
        void advance();

    private:
        friend class SettingsRecord;
        Cursor(const SettingsRecord& r, std::size_t at, std::size_t index);
        void decode();
        const SettingsRecord* record_;
        std::size_t at_;      // the next entry's first byte
        std::size_t index_;   // the entry view_ holds
        std::size_t others_;  // how many entries of the other kinds lie before at_
        EntryView view_;
    };
    Cursor cursor() const { return Cursor(*this, 0, 0); }

    // The entries as plain copies.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = zorva::host::SettingsEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = zorva::host::SettingsEntry;
        explicit iterator(Cursor c) : c_(c) {}
        zorva::host::SettingsEntry operator*() const { return plain(c_.view()); }
        iterator& operator++() {
            c_.advance();
            return *this;
        }
        bool operator==(const iterator& o) const { return c_.done() == o.c_.done(); }

    private:
        Cursor c_;
    };
    iterator begin() const { return iterator(cursor()); }
    iterator end() const { return iterator(Cursor(*this, size_, count_)); }
    // Entry i (walks from the first: for tests and small records).
    zorva::host::SettingsEntry operator[](std::size_t i) const;

    // "SFcnParamSettings {" ... "}" with each line prefixed by indent, as layoutRecord lays out
    // the same entries.
    std::string layout(std::string_view indent) const;
    // The same layout appended to out (a writer's buffer, reused from block to block).
    void appendLayout(std::string& out, std::string_view indent) const;

    static zorva::host::SettingsEntry plain(const EntryView& v);

private:
    static std::size_t room(std::string_view name, std::string_view text);
    static char* put(char* at, ssParamRecKind kind, bool bare, std::string_view name, std::string_view text);
    template <class Entry, class Bare, class Other>
    void pack(std::span<const Entry> entries, Bare bare, Other other);

    // Per entry: kind (bit 7: bare), name length, name, text length, text. A buffer of its own size
    // and a pointer to the rarer kinds' entries: a report keeps one record per block.
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t count_ = 0;
    std::unique_ptr<std::vector<zorva::host::SettingsEntry>> others_;  // the entries of the other kinds, in order
};

}  // namespace zorva::runner
