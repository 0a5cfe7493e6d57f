/*
 * Builds the module I2s_Continue around the I2sContinue block class.
 */
#include "blocks/i2s/stream.hpp"

ZORVA_MODULE(I2s_Continue, zorva::blocks::I2sContinue)
