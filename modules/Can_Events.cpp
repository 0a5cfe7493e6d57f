/*
 * Builds the module Can_Events around the CanEvents block class.
 */
#include "blocks/can/events.hpp"

ZORVA_MODULE(Can_Events, zorva::blocks::can::CanEvents)
