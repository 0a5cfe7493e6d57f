// Numbering names in one table (see NameNumbers).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace zorva::texts {

// Names, each numbered once in the order first given: a table of open addressing, its slots in
// one piece (no node per name), made for at most `most` different names, which the caller counts
// beforehand (a model's blocks, the names a list of findings gives). It keeps views: the names
// must stay where they are while the table is used.
class NameNumbers {
public:
    explicit NameNumbers(std::size_t most) {
        std::size_t size = 16;
        while (size < 2 * most) size *= 2;
        slots_.resize(size);
        names_.reserve(most);
    }
    std::size_t size() const { return names_.size(); }
    // The number of name, given the next number when it has none yet.
    std::size_t add(std::string_view name) {
        const std::size_t hash = std::hash<std::string_view>{}(name);
        Slot& s = slots_[at(name, hash)];
        if (s.number == 0) {
            names_.push_back(name);
            s = {hash, names_.size()};
        }
        return s.number - 1;
    }
    // The number of name, or npos when it has none.
    std::size_t find(std::string_view name) const {
        const std::size_t hash = std::hash<std::string_view>{}(name);
        return slots_[at(name, hash)].number - 1;
    }
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t number = 0;  // the name's number + 1; 0 while the slot is free
    };
    // The slot name has, or the free one where it would go.
    std::size_t at(std::string_view name, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.number == 0 || (s.hash == hash && names_[s.number - 1] == name)) return i;
        }
    }
    std::vector<Slot> slots_;  // never more than half taken
    std::vector<std::string_view> names_;
};

}  // namespace zorva::texts
