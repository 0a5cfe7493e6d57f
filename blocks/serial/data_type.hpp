// What the serial blocks share: one data-type method for both directions, and where their data
// output sits.
#pragma once

#include <zorva/methods.hpp>

#include <zorva/host.hpp>

namespace zorva::blocks {

// The data output of a serial block: output 0, or output 1 behind a function-call output; -1 when
// the layout in the block's record has none. Read from the BlockState the sizes method filled in.
int dataOutputPort(SimStruct* S);

// The data-type method of the serial blocks, for inputs and outputs alike; the port proposed does
// not matter. A built-in type 0 to 7 (the id taken as unsigned, so -1 is none) becomes the type of
// the data input and, where the layout has one, of the data output, so the two always carry one
// type. Any other id (boolean, function call, a registered type) is refused with kTypeRefused
// and nothing is set.
void setSerialDataType(SimStruct* S, int port, DTypeId id);

}  // namespace zorva::blocks
