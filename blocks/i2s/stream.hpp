// The I2S stream control block: names the peripheral whose running transfer is continued, held
// or halted. One definition, built as one module per operation; the S-function name alone tells
// the generated code which operation it is.
#pragma once

#include <zorva/block.hpp>

namespace zorva::blocks {

struct I2sStream {
    static constexpr auto table = passThrough(
        "I2S stream control: the peripheral whose transfer the operation acts on", {text("I2Sx")});
    static constexpr Traits traits{
        .closing = commonClosing(0x20080000),
    };
};

}  // namespace zorva::blocks
