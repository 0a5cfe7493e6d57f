/*
 * Builds the module I2s_Setup around the I2sSetup block class.
 */
#include "blocks/i2s/setup.hpp"

ZORVA_MODULE(I2s_Setup, zorva::blocks::I2sSetup)
