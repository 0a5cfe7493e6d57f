/*
 * Builds the module Pin_Output around the PinOutput block class.
 */
#include "blocks/io/pin_output.hpp"

ZORVA_MODULE(Pin_Output, zorva::blocks::PinOutput)
