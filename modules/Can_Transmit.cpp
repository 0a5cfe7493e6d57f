/*
 * Builds the module Can_Transmit around the CanTransmit block class.
 */
#include "blocks/can/transmit.hpp"

ZORVA_MODULE(Can_Transmit, zorva::blocks::can::CanTransmit)
