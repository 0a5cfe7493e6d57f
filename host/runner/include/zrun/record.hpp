// A block's settings record as a report keeps it: every entry's kind, name and text packed into
// one buffer (a few bytes of framing per entry), the values of the rarer kinds beside it.
#pragma once

#include <zhost/settings.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorva::runner {

// The entry names of the records a run takes, shared by them: every block of a kind writes the
// same names, so a record keeps a name's number where the names hold it. Names are only added,
// each once, and keep their numbers; past `most` names a record keeps a new name's bytes itself.
class RecordNames {
public:
    static constexpr std::size_t kMost = std::size_t{1} << 16;
    explicit RecordNames(std::size_t most = kMost) : most_(most) {}
    RecordNames(const RecordNames&) = delete;
    RecordNames& operator=(const RecordNames&) = delete;

    // The number of name, added when it is new and there is room; nullopt when there is none. The
    // name numbered guess is compared first: a record's entries come in the order another block
    // of its kind wrote them, so a name most often follows the previous entry's.
    std::optional<std::uint32_t> numberOf(std::string_view name, std::uint32_t guess);
    std::string_view operator[](std::uint32_t k) const { return names_[k]; }
    std::size_t size() const { return names_.size(); }

private:
    std::size_t most_;
    std::deque<std::string> names_;                                // each stays where it was added
    std::unordered_map<std::string_view, std::uint32_t> numbers_;  // views of names_
};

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
    // With names: the entries' names kept by number where the names hold them (the record shares
    // them, so they live as long as it does).
    explicit SettingsRecord(std::span<const zorva::host::LiveSettingsEntry> entries,
                            std::shared_ptr<RecordNames> names = nullptr);
    explicit SettingsRecord(std::span<const zorva::host::SettingsEntry> entries);
    SettingsRecord(const SettingsRecord& o);
    SettingsRecord(SettingsRecord&& o) noexcept { *this = std::move(o); }
    SettingsRecord& operator=(const SettingsRecord& o);
    SettingsRecord& operator=(SettingsRecord&& o) noexcept {
        bytes_ = std::move(o.bytes_);
        others_ = std::move(o.others_);
        names_ = std::move(o.names_);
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
        Cursor(const SettingsRecord& r, std::uint32_t at, std::uint32_t index);
        void decode();
        const SettingsRecord* record_;
        std::uint32_t at_;      // the next entry's first byte
        std::uint32_t index_;   // the entry view_ holds
        std::uint32_t others_;  // how many entries of the other kinds lie before at_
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
    // Packs the entries, numbering their names where names holds them; whether it numbered any.
    template <class Entry, class Bare, class Other>
    bool pack(std::span<const Entry> entries, Bare bare, Other other, RecordNames* names);

    // Per entry: kind (bit 7: bare), the name (twice its number in names_, or twice its length
    // plus one and its bytes), text length, text. A buffer of its own size and a pointer to the
    // rarer kinds' entries: a report keeps one record per block.
    std::unique_ptr<char[]> bytes_;
    std::uint32_t size_ = 0;
    std::uint32_t count_ = 0;
    std::unique_ptr<std::vector<zorva::host::SettingsEntry>> others_;  // the entries of the other kinds, in order
    std::shared_ptr<const RecordNames> names_;
};

}  // namespace zorva::runner
