/*
 * Builds the module Hrtim_Halt around the HrtimHalt block class.
 */
#include "blocks/hrtim/commands.hpp"

ZORVA_MODULE(Hrtim_Halt, zorva::blocks::hrtim::HrtimHalt)
