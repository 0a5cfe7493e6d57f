// The storage of one SimStruct, and the lists that draw on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zorva::host {

// Arena pieces of the first size that arenas gave back, for the next arena that grows one: a
// block's life that outgrows the room inside its SimStruct takes one and gives it back, which
// costs less from here than a round trip through the C heap. Holds a few at most, and one larger
// piece: the one a large request took (a kind's whole settings record, given back as soon as the
// host has taken it), for the next such request of that size or less, which comes with the next
// block of the kind.
class PieceCache {
public:
    static constexpr std::size_t pieceBytes = 1024;         // the size of an arena's first piece
    static constexpr std::size_t largestKept = 256 * 1024;  // a larger piece goes back at once
    PieceCache() = default;
    PieceCache(const PieceCache&) = delete;
    PieceCache& operator=(const PieceCache&) = delete;
    ~PieceCache() {
        while (count_) ::operator delete(kept_[--count_]);
        ::operator delete(large_);
    }
    std::size_t size() const { return count_; }
    // A kept piece of pieceBytes, or nullptr.
    void* take() { return count_ ? kept_[--count_] : nullptr; }
    // Keeps p (from ::operator new(pieceBytes)); false when there is no room and p must be deleted.
    bool keep(void* p) {
        if (count_ == kept_.size()) return false;
        kept_[count_++] = p;
        return true;
    }
    // The kept larger piece when it has at least bytes (and then bytes of it are used), or nullptr.
    void* takeLarge(std::size_t bytes) {
        if (!large_ || largeBytes_ < bytes) return nullptr;
        return std::exchange(large_, nullptr);
    }
    // Keeps p (from ::operator new, of bytes more than pieceBytes) in place of the one kept when
    // it is larger; deletes whichever is not kept.
    void keepLarge(void* p, std::size_t bytes) {
        if (bytes > largestKept || (large_ && largeBytes_ >= bytes)) {
            ::operator delete(p);
            return;
        }
        ::operator delete(large_);
        large_ = p;
        largeBytes_ = bytes;
    }

private:
    std::array<void*, 8> kept_;
    std::size_t count_ = 0;
    void* large_ = nullptr;
    std::size_t largeBytes_ = 0;
};

// Bump allocation from room given at construction (inside the SimStruct), then from pieces of the
// C++ heap that grow by half each time (a large request gets a piece of its own); first pieces
// come from and go back to the cache given, when one is. A block's life makes a few dozen small
// requests, each answered inline in a handful of instructions. Nothing is given back before the
// arena goes, but for a rewind: a mark taken before a run of requests lets the storage of exactly
// that run go back at once, when nothing else was asked for since.
class Arena {
    struct Piece {
        Piece* previous;
        std::size_t bytes;  // of the whole piece, this header included
    };

public:
    // room: bytes (at most 4 GiB) aligned for any type, or noRoom() with bytes 0 (every request
    // but an empty one takes a piece then).
    Arena(void* room, std::size_t bytes, PieceCache* cache = nullptr)
        : next_(static_cast<std::byte*>(room)),
          end_(next_ + bytes),
          roomBytes_(static_cast<std::uint32_t>(bytes)),
          cache_(cache) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        if (pieces_) release();
    }

    // align is a power of two.
    static std::uintptr_t alignUp(const void* at, std::size_t align) {
        auto a = reinterpret_cast<std::uintptr_t>(at);
        return (a + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
    }

    void* allocate(std::size_t bytes, std::size_t align) {
        auto end = reinterpret_cast<std::uintptr_t>(end_);
        std::uintptr_t aligned = alignUp(next_, align);
        if (aligned <= end && bytes <= end - aligned) {
            next_ = reinterpret_cast<std::byte*>(aligned + bytes);
            return reinterpret_cast<void*>(aligned);
        }
        return grow(bytes, align);
    }

    // The bytes handed out so far, the room given at construction counted whole once the arena
    // has gone past it: about how much room a life like this one would take without a piece.
    std::size_t used() const;

    // Where the arena stands: what a rewind restores.
    struct Mark {
        std::byte* next;
        std::byte* end;
        Piece* pieces;
        std::size_t nextPiece;
    };
    Mark mark() const { return {next_, end_, pieces_, nextPiece_}; }
    // True when nothing was allocated since the arena stood at m.
    bool at(const Mark& m) const { return next_ == m.next && pieces_ == m.pieces; }
    // Gives back everything allocated since from (taken before, on this arena), when the arena
    // still stands where it stood at to: the pieces grown in between go back to the heap, the
    // room of the current one is used again. Otherwise (something else was allocated after to,
    // and may still be in use) nothing is given back and the result is false.
    bool rewind(const Mark& from, const Mark& to);

    // A place of no size, for an arena without room: an empty request is answered there.
    static std::byte* noRoom() {
        alignas(std::max_align_t) static std::byte none[alignof(std::max_align_t)];
        return none;
    }

private:
    static constexpr std::uint32_t maxPieceBytes = 64 * 1024;  // the pieces' growth stops there
    void* grow(std::size_t bytes, std::size_t align);
    void release();
    // Gives back the newest piece.
    void dropPiece();

    std::byte* next_;
    std::byte* end_;
    Piece* pieces_ = nullptr;  // the newest first
    std::uint32_t nextPiece_ = PieceCache::pieceBytes;  // at most maxPieceBytes
    std::uint32_t roomBytes_;                           // of the room given at construction
    PieceCache* cache_;
};

// The allocator of a standard container in an arena, for a list a function builds and hands on
// (as the settings writer builds its record's entries): releasing is a no-op the compiler drops,
// the arena's memory goes all at once with it.
template <class T>
struct ArenaAllocator {
    using value_type = T;

    explicit ArenaAllocator(Arena& a) noexcept : arena(&a) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena(other.arena) {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(arena->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T*, std::size_t) noexcept {}

    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return arena == other.arena;
    }

    Arena* arena;
};

// A list in an arena: a pointer and two 32-bit counts (16 bytes), its storage taken from the
// arena given to each call that grows it, as the list's owner holds it (a SimStruct's lists grow
// from its own arena only). Nothing is given back before the arena goes: the items are never
// destroyed, so they must need no destructor. Moved, not copied (a move leaves the source empty).
template <class T>
class ArenaVector {
    static_assert(std::is_trivially_destructible_v<T>, "the arena never destroys what it holds");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    ArenaVector() = default;
    // A copy of [first, last) in arena.
    ArenaVector(const T* first, const T* last, Arena& arena) { assign(first, last, arena); }
    ArenaVector(const ArenaVector&) = delete;
    ArenaVector& operator=(const ArenaVector&) = delete;
    ArenaVector(ArenaVector&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    ArenaVector& operator=(ArenaVector&& other) noexcept {
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    ~ArenaVector() = default;

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }
    // Room for n items in all, from arena when there is less.
    void reserve(std::size_t n, Arena& arena) {
        if (n > capacity_) regrow(n, arena);
    }
    // n items: the first ones kept, new ones value-initialized.
    void resize(std::size_t n, Arena& arena) {
        reserve(n, arena);
        for (std::size_t i = size_; i < n; ++i) new (data_ + i) T();
        size_ = static_cast<std::uint32_t>(n);
    }
    // n copies of value, instead of what was there.
    void assign(std::size_t n, const T& value, Arena& arena) {
        clear();
        reserve(n, arena);
        for (std::size_t i = 0; i < n; ++i) new (data_ + i) T(value);
        size_ = static_cast<std::uint32_t>(n);
    }
    void assign(const T* first, const T* last, Arena& arena) {
        clear();
        const auto n = static_cast<std::size_t>(last - first);
        reserve(n, arena);
        std::uninitialized_copy(first, last, data_);
        size_ = static_cast<std::uint32_t>(n);
    }
    // A new last item made of args, growing from arena when the list is full.
    template <class... Args>
    T& emplace_back(Arena& arena, Args&&... args) {
        if (size_ == capacity_) grow(arena);
        T* at = new (data_ + size_) T(std::forward<Args>(args)...);
        ++size_;
        return *at;
    }
    void push_back(const T& value, Arena& arena) { emplace_back(arena, value); }

private:
    // Doubles the room (at least 1), as a list grows item by item.
    [[gnu::noinline]] void grow(Arena& arena) { regrow(capacity_ ? 2 * std::size_t{capacity_} : 1, arena); }
    void regrow(std::size_t n, Arena& arena) {
        if (n > std::numeric_limits<std::uint32_t>::max() || n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        T* to = static_cast<T*>(arena.allocate(n * sizeof(T), alignof(T)));
        std::uninitialized_move(data_, data_ + size_, to);  // the old items stay, never destroyed
        data_ = to;
        capacity_ = static_cast<std::uint32_t>(n);
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};
static_assert(sizeof(ArenaVector<int>) == sizeof(void*) + 2 * sizeof(std::uint32_t));

}  // namespace zorva::host
