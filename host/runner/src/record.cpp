// A settings record packed into one buffer for the report (see zrun/record.hpp).
#include <zrun/record.hpp>

#include <stdexcept>

namespace zorva::runner {

namespace {

constexpr unsigned char kBareBit = 0x80;

bool isText(ssParamRecKind kind) { return kind == SSWRITE_VALUE_STR || kind == SSWRITE_VALUE_QSTR; }

}  // namespace

void SettingsRecord::putLength(std::size_t n) {
    // Seven bits a byte, the lowest first; the high bit says another byte follows.
    while (n >= 0x80) {
        bytes_ += static_cast<char>(static_cast<unsigned char>(n & 0x7f) | 0x80);
        n >>= 7;
    }
    bytes_ += static_cast<char>(n);
}

void SettingsRecord::add(ssParamRecKind kind, bool bare, std::string_view name, std::string_view text) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= kBareBit) throw std::logic_error("settings record: kind " + std::to_string(k) + " out of range");
    bytes_ += static_cast<char>(static_cast<unsigned char>(k) | (bare ? kBareBit : 0));
    putLength(name.size());
    bytes_ += name;
    putLength(text.size());
    bytes_ += text;
    ++count_;
}

SettingsRecord::SettingsRecord(std::span<const zorva::host::LiveSettingsEntry> entries) {
    std::size_t room = 0;
    for (const auto& e : entries) room += 5 + e.name.size() + e.text.size();
    bytes_.reserve(room);
    for (const auto& e : entries) {
        if (isText(e.kind)) {
            add(e.kind, e.bare, e.name, e.text);
        } else {
            add(e.kind, false, e.name, {});
            others_.push_back(zorva::host::plain(e));
        }
    }
}

SettingsRecord::SettingsRecord(std::span<const zorva::host::SettingsEntry> entries) {
    for (const auto& e : entries) {
        if (isText(e.kind)) {
            add(e.kind, e.kind == SSWRITE_VALUE_STR && zorva::host::isBareToken(e.text), e.name, e.text);
        } else {
            add(e.kind, false, e.name, {});
            others_.push_back(e);
        }
    }
}

SettingsRecord::Cursor::Cursor(const SettingsRecord& r, std::size_t at, std::size_t index)
    : record_(&r), at_(at), index_(index), others_(0) {
    if (!done()) decode();
}

void SettingsRecord::Cursor::decode() {
    const std::string& b = record_->bytes_;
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
    view_.name = std::string_view(b).substr(at_, n);
    at_ += n;
    n = length();
    view_.text = std::string_view(b).substr(at_, n);
    at_ += n;
    view_.values = isText(view_.kind) ? nullptr : &record_->others_[others_++];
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

std::string SettingsRecord::layout(std::string_view indent) const {
    // The entries as the writer held them, for the one layout of the runtime; the values of the
    // other kinds point into others_.
    std::vector<zorva::host::LiveSettingsEntry> live;
    live.reserve(count_);
    std::vector<zorva::host::LiveValues> values;
    std::vector<std::vector<std::string_view>> items;
    values.reserve(others_.size());
    items.reserve(others_.size());
    for (auto c = cursor(); !c.done(); c.advance()) {
        const EntryView v = c.view();
        auto& e = live.emplace_back();
        e.kind = v.kind;
        e.bare = v.bare;
        e.name = v.name;
        e.text = v.text;
        if (const auto* o = v.values) {
            auto& lv = values.emplace_back();
            static_cast<zorva::host::ValueShape&>(lv) = *o;
            auto& its = items.emplace_back(o->items.begin(), o->items.end());
            lv.items = its;
            lv.re = o->re;
            lv.im = o->im;
            e.values = &lv;
        }
    }
    return zorva::host::layoutRecord(std::span<const zorva::host::LiveSettingsEntry>(live), indent);
}

}  // namespace zorva::runner
