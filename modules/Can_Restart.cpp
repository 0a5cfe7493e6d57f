/*
 * Builds the module Can_Restart around the CanRestart block class.
 */
#include "blocks/can/can.hpp"

ZORVA_MODULE(Can_Restart, zorva::blocks::can::CanRestart)
