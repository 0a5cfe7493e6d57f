/*
 * Builds the module I2s_Fetch around the I2sFetch block class.
 */
#include "blocks/i2s/fetch.hpp"

ZORVA_MODULE(I2s_Fetch, zorva::blocks::I2sFetch)
