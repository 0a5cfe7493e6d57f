// What a block declared, as a report keeps it: the plain declarations laid out in one buffer of
// their own size (most values in a byte or two, one for each left unset), unpacked when a writer
// or a test reads them.
#pragma once

#include <zhost/instance.hpp>

#include <cstddef>
#include <cstring>
#include <memory>

namespace zorva::runner {

class PackedDeclarations {
public:
    PackedDeclarations() = default;
    explicit PackedDeclarations(const zorva::host::Declarations& d);
    // Straight from a SimStruct's live declarations, with no plain copy in between.
    explicit PackedDeclarations(const zorva::host::LiveDeclarations& d);
    PackedDeclarations& operator=(const zorva::host::Declarations& d) { return *this = PackedDeclarations(d); }
    PackedDeclarations(const PackedDeclarations& o);
    PackedDeclarations& operator=(const PackedDeclarations& o);
    PackedDeclarations(PackedDeclarations&& o) noexcept : bytes_(std::move(o.bytes_)), size_(o.size_) { o.size_ = 0; }
    PackedDeclarations& operator=(PackedDeclarations&& o) noexcept {
        bytes_ = std::move(o.bytes_);
        size_ = o.size_;
        o.size_ = 0;
        return *this;
    }

    // The declarations as they were packed (a fresh plain copy on each call).
    zorva::host::Declarations unpack() const;
    // The same read into into, whatever it held, keeping its lists' room: a writer that reads one
    // block after another allocates them once.
    void unpack(zorva::host::Declarations& into) const;
    // The bytes they take in the report.
    std::size_t size() const { return size_; }

private:
    template <class D>
    void pack(const D& d);
    std::unique_ptr<std::byte[]> bytes_;  // none for what nothing was declared of
    std::size_t size_ = 0;
};

}  // namespace zorva::runner
