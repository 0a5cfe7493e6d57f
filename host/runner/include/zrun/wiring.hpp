// The update phase alone, for what propagation says of a model's wiring (lint's wiring warnings).
#pragma once

#include <zrun/model.hpp>
#include <zrun/modules.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace zorva::runner {

// The wiring warnings of one block (Instance::wiringWarnings), by its index in the model.
struct BlockWiring {
    std::size_t block;
    std::vector<std::string> warnings;
};

// The warnings runModel's update phase gives the model's blocks, for each block with any, in block
// order. The same calls in the same order as that phase: every module loaded first (LoadError
// before anything runs), each block's mexfilerequiredapiversion, then every block bound and
// propagated in file order (sim mode from the model's update mode), then every block's
// mdlTerminate in file order. Nothing but the warnings is kept of a block, and each slab of
// instances is given back once all of its instances are terminated. The model's phase switches
// are not consulted: this is the update phase whatever they say.
std::vector<BlockWiring> updateWiring(const Model& model, ModuleLibrary& modules);

}  // namespace zorva::runner
