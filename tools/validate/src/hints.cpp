// Per-module knowledge for the validator. The catalogue of block tables extends moduleHints with
// each block's parameter names, decodings and literals; until then only the export exception is
// known and every parameter is fuzzed as free text, check-box values and numbers.
#include <zval/hints.hpp>

namespace zval {

ModuleHints moduleHints(std::string_view sfunction) {
    ModuleHints h;
    // The memory copy block is built against the host's older interface.
    if (sfunction == "Mem_Transfer") h.apiVersion = false;
    return h;
}

const std::vector<std::string>& fixedRefusals() {
    static const std::vector<std::string> texts = {
        "This data can't be SS_BOOLEAN type datatype not supported",
    };
    return texts;
}

}  // namespace zval
