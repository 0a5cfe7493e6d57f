// The I2S stream control blocks: each names the peripheral whose running transfer it continues,
// holds or halts. They share one shape and differ only in their S-function name, which alone tells
// the generated code which operation it is.
#pragma once

#include <zorva/block.hpp>

#include <string_view>

namespace zorva::blocks {

struct I2sStream {
    static constexpr Traits traits{
        .closing = commonClosing(0x20080000u),
    };
    static constexpr Hooks<> hooks{};
    // Named after the operation's module; the peripheral must be configured by an I2S set-up block.
    static constexpr Facts streamFacts(std::string_view sfunction) {
        return {.sfunction = sfunction, .ports = kNoPorts, .instanceParam = "I2Sx", .configuredBy = "I2s_Setup"};
    }
};

struct I2sContinue : I2sStream {
    static constexpr auto table = passThrough("I2S stream control: continue a held transfer on the named peripheral",
                                              {text("I2Sx")});
    static constexpr Facts facts = streamFacts("I2s_Continue");
};

struct I2sHold : I2sStream {
    static constexpr auto table = passThrough("I2S stream control: hold the running transfer on the named peripheral",
                                              {text("I2Sx")});
    static constexpr Facts facts = streamFacts("I2s_Hold");
};

struct I2sHalt : I2sStream {
    static constexpr auto table = passThrough("I2S stream control: halt the transfer on the named peripheral",
                                              {text("I2Sx")});
    static constexpr Facts facts = streamFacts("I2s_Halt");
};

}  // namespace zorva::blocks
