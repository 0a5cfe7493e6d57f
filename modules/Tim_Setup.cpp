/*
 * Builds the module Tim_Setup around the TimSetup block class.
 */
#include "blocks/timer/timer.hpp"

ZORVA_MODULE(Tim_Setup, zorva::blocks::TimSetup)
