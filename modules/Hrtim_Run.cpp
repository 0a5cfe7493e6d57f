/*
 * Builds the module Hrtim_Run around the HrtimRun block class.
 */
#include "blocks/hrtim/commands.hpp"

ZORVA_MODULE(Hrtim_Run, zorva::blocks::hrtim::HrtimRun)
