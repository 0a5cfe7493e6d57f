// Per-module knowledge for the validator: each block's parameter names, decodings and literals come
// from the block catalogue (the blocks' own tables); fuzz rounds use them for sharper texts.
#include <zval/hints.hpp>

#include "catalog/catalog.hpp"

namespace zval {

namespace {

ParamKind kindOf(zorva::Decoding d) {
    switch (d) {
        case zorva::Decoding::Text: return ParamKind::Text;
        case zorva::Decoding::CheckBox: return ParamKind::CheckBox;
        case zorva::Decoding::Choice: return ParamKind::Choice;
        case zorva::Decoding::Number: return ParamKind::Number;
    }
    return ParamKind::Unknown;
}

}  // namespace

ModuleHints moduleHints(std::string_view sfunction) {
    ModuleHints h;
    // The memory copy block is built against the host's older interface.
    if (sfunction == "Mem_Transfer") h.apiVersion = false;
    if (const zcat::BlockInfo* b = zcat::find(sfunction)) {
        for (const auto& p : b->table.params) {
            ParamHint ph;
            ph.name = std::string(p.name.view());
            ph.kind = kindOf(p.decoding);
            for (auto l : p.literals) ph.literals.emplace_back(l);
            h.params.push_back(std::move(ph));
        }
    }
    return h;
}

const std::vector<std::string>& fixedRefusals() {
    static const std::vector<std::string> texts = {
        "This data can't be SS_BOOLEAN type datatype not supported",
    };
    return texts;
}

}  // namespace zval
