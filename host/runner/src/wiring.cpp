// The update phase alone, keeping only the wiring warnings (see zrun/wiring.hpp).
#include <zrun/run.hpp>
#include <zrun/wiring.hpp>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace zorva::runner {

namespace {

// A block's life in the update phase: its host account and its instance, side by side so that a
// block costs one place in a slab and nothing more. The instance ends before its account.
struct Life {
    zorva::host::BlockAccount account;
    std::optional<InstanceWithRoom<>> instance;
};

// Buffers blocks left unreleased, kept (as their accounts would keep them) until every block of
// the phase is terminated: a module may still read one from a later block's mdlTerminate.
class LeftOver {
public:
    LeftOver() = default;
    LeftOver(const LeftOver&) = delete;
    LeftOver& operator=(const LeftOver&) = delete;
    ~LeftOver() {
        for (auto& held : held_)
            for (auto& [p, size] : held) std::free(p);
    }
    void take(zorva::host::BlockAccount& account) {
        if (account.live.empty()) return;
        held_.emplace_back();
        held_.back().swap(account.live);
    }

private:
    std::vector<std::vector<std::pair<void*, std::size_t>>> held_;
};

// The lives of the blocks in slabs of kSlab, each slab made when its first block is bound and
// given back once its last block is terminated. Whatever is left when it goes (a failure part
// way) ends there: an instance still bound is terminated by its destructor.
class Lives {
public:
    static constexpr std::size_t kSlab = 256;

    explicit Lives(std::size_t n) : n_(n), slabs_((n + kSlab - 1) / kSlab) {}

    Life& operator[](std::size_t i) {
        auto& slab = slabs_[i / kSlab];
        if (!slab) slab.reset(new Life[std::min(kSlab, n_ - i / kSlab * kSlab)]);  // not zeroed first
        return slab[i % kSlab];
    }
    // Gives back the slab of block i when i is its last block, the buffers its blocks left
    // unreleased going to leftOver.
    void releaseAfter(std::size_t i, LeftOver& leftOver) {
        if ((i + 1) % kSlab != 0 && i + 1 != n_) return;
        auto& slab = slabs_[i / kSlab];
        const std::size_t count = std::min(kSlab, n_ - i / kSlab * kSlab);
        for (std::size_t k = 0; k < count; ++k) leftOver.take(slab[k].account);
        slab.reset();
    }

private:
    std::size_t n_;
    std::vector<std::unique_ptr<Life[]>> slabs_;
};

}  // namespace

std::vector<BlockWiring> updateWiring(const Model& model, ModuleLibrary& modules) {
    const std::size_t n = model.blocks.size();
    std::vector<const LoadedModule*> loaded;
    loaded.reserve(n);
    for (const auto& b : model.blocks) loaded.push_back(&modules.load(b.sfunction));

    zorva::host::Host host;
    host.services = model.host;
    for (const auto* m : loaded) {
        try {  // an entry into the module, as the full run makes it; its answer is not needed here
            (void)m->requiredApiVersion();
        } catch (...) {}
    }

    std::vector<BlockWiring> out;
    LeftOver leftOver;  // outlives every life
    Lives lives(n);
    for (std::size_t i = 0; i < n; ++i) {
        Life& life = lives[i];
        // The model outlives every instance: the texts are used where it holds them.
        Instance& inst = life.instance.emplace(host, life.account, *loaded[i], model.blocks[i], model.updateMode, false,
                                               zorva::host::borrowTexts);
        if (inst.bind()) inst.propagate(model.blocks[i]);
        if (!inst.wiringWarnings().empty()) out.push_back({i, inst.wiringWarnings()});
    }
    for (std::size_t i = 0; i < n; ++i) {
        Life& life = lives[i];
        life.instance->terminate();
        life.instance.reset();
        lives.releaseAfter(i, leftOver);
    }
    return out;
}

}  // namespace zorva::runner
