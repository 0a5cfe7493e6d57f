// The data-type method and the data output's place the serial blocks share.
#include "blocks/serial/data_type.hpp"

#include <zorva/params.hpp>

namespace zorva::blocks {

int dataOutputPort(SimStruct* S) {
    const BlockState* st = state(S);
    if (!st) return -1;
    const int port = st->fcnElements > 0 ? 1 : 0;
    // With a function-call output alone, outputs is 1 and port is 1, so the result is -1.
    return st->outputs > port ? port : -1;
}

void setSerialDataType(SimStruct* S, int /*port*/, DTypeId id) {
    if (!isPlainNumeric(id)) {
        ssSetErrorStatus(S, kTypeRefused);
        return;
    }
    const BlockState* st = state(S);
    // Only input 0 follows the proposal; Spi fixes its second input at uint32.
    if (st && st->inputs > 0) ssSetInputPortDataType(S, 0, id);
    if (const int out = dataOutputPort(S); out >= 0) ssSetOutputPortDataType(S, out, id);
}

}  // namespace zorva::blocks
