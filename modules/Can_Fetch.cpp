/*
 * Builds the module Can_Fetch around the CanFetch block class.
 */
#include "blocks/can/can.hpp"

ZORVA_MODULE(Can_Fetch, zorva::blocks::can::CanFetch)
