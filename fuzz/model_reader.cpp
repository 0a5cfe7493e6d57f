// Fuzzing the model-file reader: any bytes are either a model or a ModelError with a message;
// nothing else escapes, nothing crashes, and a model names only valid S-function names.
#include <zrun/model.hpp>
#include <zrun/names.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        zorva::runner::Model m = zorva::runner::parseModel(text);
        for (const auto& b : m.blocks)
            if (!zorva::runner::isValidSFunctionName(b.sfunction) || b.name.empty()) __builtin_trap();
        if (m.steps < 0 || (m.runSimulation && !m.runUpdate)) __builtin_trap();
    } catch (const zorva::runner::ModelError& e) {
        if (std::string_view(e.what()).empty()) __builtin_trap();
    }
    return 0;
}
