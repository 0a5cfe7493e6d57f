/*
 * Builds the module Mcu_Setup around the McuSetup block class.
 */
#include "blocks/system/mcu_setup.hpp"

ZORVA_MODULE(Mcu_Setup, zorva::blocks::McuSetup)
