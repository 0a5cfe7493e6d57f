/*
 * Builds the module Hrtim_Readout around the HrtimReadout block class.
 */
#include "blocks/hrtim/readout.hpp"

ZORVA_MODULE(Hrtim_Readout, zorva::blocks::hrtim::HrtimReadout)
