// The instances of a phase (or of several in turn), carved from slabs: the runner's own
// storage for them, shared by runModel and the update phase alone (updateWiring).
#pragma once

#include <zplat/platform.hpp>
#include <zrun/run.hpp>

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace zorva::runner {

// The instances of one run, each carved from a slab with the room for its arena right behind it:
// as much room as its module's instances have taken so far (the first of a module takes the
// default), so that a kind that declares little leaves no unused room between its instances. The
// phases carve the same slabs in turn: code generation starts again at the first once update has
// ended all of its instances, so it touches new memory only where it needs more than update did.
// A slab goes back once the last phase has ended all of its instances (releaseAfter), or when
// the Instances go. Ending an instance runs its destructor only; an instance never moves.
class Instances {
public:
    explicit Instances(std::size_t n) : live_(n, nullptr) {}
    ~Instances() {
        for (std::size_t i = 0; i < live_.size(); ++i) end(i);
        for (Slab& slab : slabs_) freeSlab(slab);
    }
    Instances(const Instances&) = delete;
    Instances& operator=(const Instances&) = delete;

    Instance& make(std::size_t i, zorva::host::Host& host, zorva::host::BlockAccount& account,
                   const LoadedModule& module, const ModelBlock& block, SS_SimMode mode,
                   bool modelReferenceSimTarget) {
        end(i);
        // What the instance made before has taken by now sizes the next of its module.
        if (last_) learn(*last_);
        const std::size_t room = module.arenaRoom ? module.arenaRoom : SimStruct::defaultRoomBytes;
        std::byte* at = carve(i, kInstanceBytes + room);
        live_[i] = new (at) Instance(host, account, module, block, mode, modelReferenceSimTarget,
                                     zorva::host::borrowTexts, ArenaRoom{at + kInstanceBytes, room});
        last_ = live_[i];
        return *live_[i];
    }
    Instance* operator[](std::size_t i) const { return live_[i]; }
    // Asks for what a pass over every instance (a simulation step) touches of the instances a few
    // places after i, so that the pass finds it in the cache: the head of the instance far ahead,
    // and of one nearer (its head asked for by now), where its pointers lead, the block's own
    // state and its elements. The instances lie end to end in their slabs but each as large as its
    // kind needs, a stride the processor does not foresee by itself, and what they point at lies
    // elsewhere. Always inlined: the compiler counts a function that only asks for memory as
    // one without effects, and would drop the calls of one left out of line.
    [[gnu::always_inline]] void prefetch(std::size_t i) const {
        if (i + kFar < live_.size())
            if (const Instance* p = live_[i + kFar]) {
                const auto* bytes = reinterpret_cast<const char*>(p);
                for (std::size_t line = 0; line < kHeadLines; ++line) __builtin_prefetch(bytes + 64 * line);
            }
        if (i + kNear < live_.size())
            if (Instance* p = live_[i + kNear]) {
                const SimStruct* S = p->S();
                if (S->userData) __builtin_prefetch(S->userData);
                if (S->elements.data()) __builtin_prefetch(S->elements.data());
            }
    }
    void end(std::size_t i) {
        if (Instance* p = live_[i]) {
            learn(*p);
            live_[i] = nullptr;
            if (last_ == p) last_ = nullptr;
            p->~Instance();
        }
    }
    // Once every instance has ended: the instances made next are carved again from the first slab.
    void restart() {
        for (Slab& slab : slabs_) {
            slab.used = 0;
            slab.first = kNone;  // the slabs carved in a phase come first, in the order of their instances
        }
        current_ = 0;
    }
    // Gives back the slabs that the instances made since the start (or the restart) do not use.
    void releaseUnused() {
        for (std::size_t k = slabs_.empty() ? 0 : current_ + (slabs_[current_].used != 0); k < slabs_.size(); ++k)
            freeSlab(slabs_[k]);
    }
    // Gives back the slab of instance i once i is the last carved there (every instance there ended).
    void releaseAfter(std::size_t i) {
        auto slab = std::upper_bound(slabs_.begin(), slabs_.end(), i,
                                     [](std::size_t index, const Slab& s) { return index < s.first; });
        if (slab != slabs_.begin() && (--slab)->bytes && slab->used && slab->last == i) freeSlab(*slab);
    }

private:
    // Instances ahead: far enough for a head to come from memory while the pass runs the blocks
    // between, and near enough that a pointer read there finds the head in the cache.
    static constexpr std::size_t kFar = 32;
    static constexpr std::size_t kNear = 12;
    static constexpr std::size_t kHeadLines = 4;  // cache lines from the start of each
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
    static constexpr std::size_t kInstanceBytes = (sizeof(Instance) + kAlign - 1) & ~(kAlign - 1);
    // A room is at most this large: a life that takes more goes on in pieces of the host's.
    static constexpr std::size_t kMaxRoom = 4096;
    static constexpr std::size_t kSlabBytes = 256 * 1024;
    static_assert(alignof(Instance) <= kAlign && kInstanceBytes + kMaxRoom <= kSlabBytes);

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Slab {
        std::byte* bytes = nullptr;  // kSlabBytes, or nullptr once given back
        std::size_t used = 0;
        std::size_t first = kNone, last = kNone;  // the first and last instance carved there in this phase
    };

    static void learn(const Instance& instance) {
        std::size_t& room = instance.module().arenaRoom;
        room = std::max(room, std::min(kMaxRoom, roundUp(std::max<std::size_t>(instance.arenaUsed(), 1))));
    }
    static void freeSlab(Slab& slab) {
        ::operator delete(std::exchange(slab.bytes, nullptr));  // left unzeroed when made
        slab.used = 0;
    }
    // bytes (a multiple of kAlign) for instance i, in the current slab or the next.
    std::byte* carve(std::size_t i, std::size_t bytes) {
        if (!slabs_.empty() && slabs_[current_].used + bytes > kSlabBytes) ++current_;
        if (current_ == slabs_.size()) slabs_.emplace_back();
        Slab& slab = slabs_[current_];
        if (!slab.bytes) {
            // A new slab is carved from end to end before the next: its pages are asked for at once.
            slab.bytes = static_cast<std::byte*>(::operator new(kSlabBytes));
            zorva::platform::populateMemory(slab.bytes, kSlabBytes);
        }
        if (slab.used == 0) slab.first = i;
        slab.last = i;
        std::byte* at = slab.bytes + slab.used;
        slab.used += bytes;
        return at;
    }

    std::vector<Instance*> live_;
    std::vector<Slab> slabs_;
    std::size_t current_ = 0;   // the slab carved now
    Instance* last_ = nullptr;  // the instance made last, while it lives
};

}  // namespace zorva::runner
