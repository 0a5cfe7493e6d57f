/*
 * Builds the module Can_Standby around the CanStandby block class.
 */
#include "blocks/can/can.hpp"

ZORVA_MODULE(Can_Standby, zorva::blocks::can::CanStandby)
