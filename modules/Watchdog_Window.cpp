/*
 * Builds the module Watchdog_Window around the WatchdogWindow block class.
 */
#include "blocks/system/watchdog.hpp"

ZORVA_MODULE(Watchdog_Window, zorva::blocks::WatchdogWindow)
