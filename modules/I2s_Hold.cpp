/*
 * Builds the module I2s_Hold around the I2sHold block class.
 */
#include "blocks/i2s/stream.hpp"

ZORVA_MODULE(I2s_Hold, zorva::blocks::I2sHold)
