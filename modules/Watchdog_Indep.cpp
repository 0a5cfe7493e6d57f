/*
 * Builds the module Watchdog_Indep around the WatchdogIndep block class.
 */
#include "blocks/system/watchdog.hpp"

ZORVA_MODULE(Watchdog_Indep, zorva::blocks::WatchdogIndep)
