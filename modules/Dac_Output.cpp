/*
 * Builds the module Dac_Output around the DacOutput block class.
 */
#include "blocks/io/dac_output.hpp"

ZORVA_MODULE(Dac_Output, zorva::blocks::DacOutput)
