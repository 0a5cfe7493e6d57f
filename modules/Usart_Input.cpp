/*
 * Builds the module Usart_Input around the UsartInput block class.
 */
#include "blocks/serial/usart_input.hpp"

ZORVA_MODULE(Usart_Input, zorva::blocks::UsartInput)
