/*
 * Builds the module Hrtim_Trigger around the HrtimTrigger block class.
 */
#include "blocks/hrtim/commands.hpp"

ZORVA_MODULE(Hrtim_Trigger, zorva::blocks::hrtim::HrtimTrigger)
