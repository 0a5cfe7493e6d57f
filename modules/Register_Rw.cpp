/*
 * Builds the module Register_Rw around the RegisterRw block class.
 */
#include "blocks/io/register_rw.hpp"

ZORVA_MODULE(Register_Rw, zorva::blocks::RegisterRw)
