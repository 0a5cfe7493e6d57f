/*
 * Builds the module SPI around the Spi block class.
 */
#include "blocks/serial/spi.hpp"

ZORVA_MODULE(SPI, zorva::blocks::Spi)
