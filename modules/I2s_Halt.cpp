/*
 * Builds the module I2s_Halt around the I2sHalt block class.
 */
#include "blocks/i2s/stream.hpp"

ZORVA_MODULE(I2s_Halt, zorva::blocks::I2sHalt)
