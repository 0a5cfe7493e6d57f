#include "blocks/memcopy/mem_transfer.hpp"

// Built against the host's older interface: the module exports only mexFunction.
ZORVA_MODULE_WITHOUT_API_VERSION(Mem_Transfer, zorva::blocks::MemTransfer)
