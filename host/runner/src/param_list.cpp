// A block's dialog parameters in one buffer (see zrun/model.hpp).
#include <zrun/model.hpp>

#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace zorva::runner {

namespace {

constexpr std::uint32_t kNumber = zorva::host::PackedParams::numberSlot;

std::size_t wordsFor(std::size_t count, std::size_t bytes) { return 2 * count + (bytes + 3) / 4; }

}  // namespace

ParamList::ParamList(const std::vector<zorva::host::ParamValue>& values) {
    if (values.empty()) return;
    std::size_t bytes = 0;
    for (const auto& v : values) bytes += v.isText ? v.text.size() + 1 : sizeof(double);
    if (values.size() > std::numeric_limits<std::uint32_t>::max() / 4 ||
        bytes > std::numeric_limits<std::uint32_t>::max() - 4)
        throw std::length_error("a block's parameters do not fit a parameter list");
    data_.reset(new std::uint32_t[wordsFor(values.size(), bytes)]);
    count_ = static_cast<std::uint32_t>(values.size());
    bytes_ = static_cast<std::uint32_t>(bytes);
    std::uint32_t* slot = data_.get();
    char* at = const_cast<char*>(chars());
    std::uint32_t offset = 0;
    for (const auto& v : values) {
        *slot++ = offset;
        if (v.isText) {
            *slot++ = static_cast<std::uint32_t>(v.text.size());
            std::memcpy(at + offset, v.text.data(), v.text.size());
            at[offset + v.text.size()] = '\0';
            offset += static_cast<std::uint32_t>(v.text.size() + 1);
        } else {
            *slot++ = kNumber;
            std::memcpy(at + offset, &v.number, sizeof(double));
            offset += sizeof(double);
        }
    }
}

ParamList::ParamList(const ParamList& o) : count_(o.count_), bytes_(o.bytes_) {
    if (!o.data_) return;
    const std::size_t words = wordsFor(count_, bytes_);
    data_.reset(new std::uint32_t[words]);
    std::memcpy(data_.get(), o.data_.get(), words * sizeof(std::uint32_t));
}

ParamList& ParamList::operator=(const ParamList& o) {
    if (this != &o) *this = ParamList(o);
    return *this;
}

ParamList::View ParamList::operator[](std::size_t k) const {
    const std::uint32_t at = data_[2 * k], size = data_[2 * k + 1];
    if (size == kNumber) {
        View v{false, {}, 0.0};
        std::memcpy(&v.number, chars() + at, sizeof(double));
        return v;
    }
    return {true, std::string_view(chars() + at, size), 0.0};
}

std::vector<zorva::host::ParamValue> ParamList::values() const {
    std::vector<zorva::host::ParamValue> out;
    out.reserve(count_);
    for (View v : *this)
        out.push_back(v.isText ? zorva::host::ParamValue::fromText(std::string(v.text))
                               : zorva::host::ParamValue::fromNumber(v.number));
    return out;
}

void ParamList::push_back(const zorva::host::ParamValue& v) {
    auto all = values();
    all.push_back(v);
    *this = ParamList(all);
}

void ParamList::set(std::size_t k, const zorva::host::ParamValue& v) {
    auto all = values();
    all.at(k) = v;
    *this = ParamList(all);
}

bool operator==(const ParamList& a, const ParamList& b) {
    if (a.count_ != b.count_) return false;
    for (std::size_t k = 0; k < a.count_; ++k) {
        const auto x = a[k], y = b[k];
        if (x.isText != y.isText || (x.isText ? x.text != y.text : !(x.number == y.number))) return false;
    }
    return true;
}

}  // namespace zorva::runner
