// The update phase alone, keeping only the wiring warnings (see zrun/wiring.hpp).
#include "instance_slabs.hpp"

#include <zrun/run.hpp>
#include <zrun/wiring.hpp>

#include <vector>

namespace zorva::runner {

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
    // Buffers a block left unreleased stay with its account until every block is terminated (a
    // module may still read one from a later block's mdlTerminate): the accounts end last.
    std::vector<zorva::host::BlockAccount> accounts(n);
    Instances instances(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The model outlives every instance: the texts are used where it holds them.
        Instance& inst = instances.make(i, host, accounts[i], *loaded[i], model.blocks[i], model.updateMode, false);
        if (inst.bind()) inst.propagate(model.blocks[i]);
        if (!inst.wiringWarnings().empty()) out.push_back({i, inst.wiringWarnings()});
    }
    for (std::size_t i = 0; i < n; ++i) {
        instances.prefetch(i);
        instances[i]->terminate();
        instances.end(i);
        instances.releaseAfter(i);
    }
    return out;
}

}  // namespace zorva::runner
