// A settings record packed into one buffer for the report (see zrun/record.hpp).
#include <zrun/record.hpp>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace zorva::runner {

namespace {

constexpr unsigned char kBareBit = 0x80;

bool isText(ssParamRecKind kind) { return kind == SSWRITE_VALUE_STR || kind == SSWRITE_VALUE_QSTR; }

}  // namespace

namespace {

std::size_t lengthBytes(std::size_t n) {
    std::size_t k = 1;
    for (; n >= 0x80; n >>= 7) ++k;
    return k;
}

// Seven bits a byte, the lowest first; the high bit says another byte follows.
char* putLength(char* at, std::size_t n) {
    for (; n >= 0x80; n >>= 7) *at++ = static_cast<char>(static_cast<unsigned char>(n & 0x7f) | 0x80);
    *at++ = static_cast<char>(n);
    return at;
}

char* copyIn(char* at, std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

}  // namespace

std::optional<std::uint32_t> RecordNames::numberOf(std::string_view name, std::uint32_t guess) {
    if (guess < names_.size() && names_[guess] == name) return guess;
    if (auto it = numbers_.find(name); it != numbers_.end()) return it->second;
    if (names_.size() >= most_) return std::nullopt;
    const auto k = static_cast<std::uint32_t>(names_.size());
    numbers_.emplace(names_.emplace_back(name), k);
    return k;
}

namespace {

void checkKind(ssParamRecKind kind) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= kBareBit) throw std::logic_error("settings record: kind " + std::to_string(k) + " out of range");
}

// How an entry's name is kept: twice its number among the shared names, or twice its length plus
// one with its bytes after it.
class NameForms {
public:
    explicit NameForms(RecordNames* names) : names_(names) {}
    std::size_t next(std::string_view name) {
        if (names_)
            if (auto k = names_->numberOf(name, guess_)) {
                guess_ = *k + 1;
                numbered_ = true;
                return std::size_t{*k} * 2;
            }
        return name.size() * 2 + 1;
    }
    bool numbered() const { return numbered_; }

private:
    RecordNames* names_;
    std::uint32_t guess_ = 0;
    bool numbered_ = false;
};

}  // namespace

// Both forms of entries are packed the same way: sized first, then written into the one buffer.
template <class Entry, class Bare, class Other>
bool SettingsRecord::pack(std::span<const Entry> entries, Bare bare, Other other, RecordNames* names) {
    auto textOf = [](const Entry& e) { return isText(e.kind) ? std::string_view(e.text) : std::string_view(); };
    // Each name's form is found once, while sizing, and written as found (an odd form: the name's
    // bytes follow it).
    constexpr std::size_t kInlineForms = 64;
    std::size_t inlineForms[kInlineForms];
    std::unique_ptr<std::size_t[]> moreForms;
    std::size_t* forms = inlineForms;
    if (entries.size() > kInlineForms) forms = (moreForms = std::make_unique<std::size_t[]>(entries.size())).get();
    std::size_t size = 0;
    NameForms names_of(names);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        checkKind(e.kind);
        const std::size_t head = forms[i] = names_of.next(e.name);
        const std::size_t text = textOf(e).size();
        size += 1 + lengthBytes(head) + ((head & 1) ? e.name.size() : 0) + lengthBytes(text) + text;
    }
    if (size > UINT32_MAX || entries.size() > UINT32_MAX)
        throw std::length_error("settings record: " + std::to_string(size) + " bytes, more than a report keeps");
    bytes_.reset(size ? new char[size] : nullptr);
    size_ = static_cast<std::uint32_t>(size);
    char* at = bytes_.get();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const bool text = isText(e.kind);
        *at++ = static_cast<char>(static_cast<unsigned char>(e.kind) | (text && bare(e) ? kBareBit : 0));
        at = putLength(at, forms[i]);
        if (forms[i] & 1) at = copyIn(at, e.name);
        at = copyIn(putLength(at, textOf(e).size()), textOf(e));
        if (!text) {
            if (!others_) others_ = std::make_unique<std::vector<zorva::host::SettingsEntry>>();
            others_->push_back(other(e));
        }
    }
    count_ = static_cast<std::uint32_t>(entries.size());
    return names_of.numbered();
}

SettingsRecord::SettingsRecord(const SettingsRecord& o)
    : bytes_(o.size_ ? new char[o.size_] : nullptr),
      size_(o.size_),
      count_(o.count_),
      others_(o.others_ ? std::make_unique<std::vector<zorva::host::SettingsEntry>>(*o.others_) : nullptr),
      names_(o.names_) {
    if (size_) std::memcpy(bytes_.get(), o.bytes_.get(), size_);
}

SettingsRecord& SettingsRecord::operator=(const SettingsRecord& o) {
    if (this != &o) *this = SettingsRecord(o);
    return *this;
}

SettingsRecord::SettingsRecord(std::span<const zorva::host::LiveSettingsEntry> entries,
                               std::shared_ptr<RecordNames> names) {
    // The names are shared only by a record that numbered one of its names.
    if (pack(
            entries, [](const zorva::host::LiveSettingsEntry& e) { return e.bare; },
            [](const zorva::host::LiveSettingsEntry& e) { return zorva::host::plain(e); }, names.get()))
        names_ = std::move(names);
}

SettingsRecord::SettingsRecord(std::span<const zorva::host::SettingsEntry> entries) {
    pack(
        entries,
        [](const zorva::host::SettingsEntry& e) {
            return e.kind == SSWRITE_VALUE_STR && zorva::host::isBareToken(e.text);
        },
        [](const zorva::host::SettingsEntry& e) { return e; }, nullptr);
}

SettingsRecord::Cursor::Cursor(const SettingsRecord& r, std::uint32_t at, std::uint32_t index)
    : record_(&r), at_(at), index_(index), others_(0) {
    if (!done()) decode();
}

void SettingsRecord::Cursor::decode() {
    const std::string_view b(record_->bytes_.get(), record_->size_);
    auto length = [&] {
        std::size_t n = 0;
        for (int shift = 0;; shift += 7) {
            auto c = static_cast<unsigned char>(b[at_++]);
            n |= static_cast<std::size_t>(c & 0x7f) << shift;
            if (!(c & 0x80)) return n;
        }
    };
    auto head = static_cast<unsigned char>(b[at_++]);
    view_.kind = static_cast<ssParamRecKind>(head & ~kBareBit);
    view_.bare = (head & kBareBit) != 0;
    std::size_t n = length();
    if (n & 1) {
        n >>= 1;
        view_.name = b.substr(at_, n);
        at_ += static_cast<std::uint32_t>(n);
    } else {
        view_.name = (*record_->names_)[static_cast<std::uint32_t>(n >> 1)];
    }
    n = length();
    view_.text = b.substr(at_, n);
    at_ += static_cast<std::uint32_t>(n);
    view_.values = isText(view_.kind) ? nullptr : &(*record_->others_)[others_++];
}

EntryView SettingsRecord::Cursor::view() const { return view_; }

void SettingsRecord::Cursor::advance() {
    if (++index_ < record_->count_) decode();
}

zorva::host::SettingsEntry SettingsRecord::plain(const EntryView& v) {
    if (v.values) return *v.values;
    zorva::host::SettingsEntry e;
    e.kind = v.kind;
    e.name = v.name;
    e.text = v.text;
    return e;
}

zorva::host::SettingsEntry SettingsRecord::operator[](std::size_t i) const {
    if (i >= count_)
        throw std::out_of_range("settings record: entry " + std::to_string(i) + " of " + std::to_string(count_));
    auto c = cursor();
    for (std::size_t k = 0; k < i; ++k) c.advance();
    return plain(c.view());
}

void SettingsRecord::appendLayout(std::string& out, std::string_view indent) const {
    // Straight from the packed entries, in the runtime's layout: a bare text as it is, any other
    // text quoted, the other kinds as the runtime lays out their values.
    out.append(indent).append("SFcnParamSettings {\n");
    for (auto c = cursor(); !c.done(); c.advance()) {
        const EntryView v = c.view();
        out.append(indent).append("  ").append(v.name) += ' ';
        if (v.values)
            out.append(zorva::host::layoutValue(*v.values));
        else if (v.bare)
            out.append(v.text);
        else
            out.append(zorva::host::quote(v.text));
        out += '\n';
    }
    out.append(indent).append("}\n");
}

std::string SettingsRecord::layout(std::string_view indent) const {
    std::string out;
    appendLayout(out, indent);
    return out;
}

}  // namespace zorva::runner
