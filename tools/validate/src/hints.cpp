// Per-module knowledge for the validator, from the block definitions through the catalogue: each
// block's parameter names, decodings and literals (its table; fuzz rounds use them for sharper
// texts) and the interface it is built against (its facts). The fixed refusals are the framework's.
#include <zval/hints.hpp>

#include <zcatalog/catalog.hpp>

#include <zorva/params.hpp>

namespace zorva::validate {

namespace {

ParamKind kindOf(zorva::Decoding d) {
    switch (d) {
        case zorva::Decoding::Text:
            return ParamKind::Text;
        case zorva::Decoding::CheckBox:
            return ParamKind::CheckBox;
        case zorva::Decoding::Choice:
            return ParamKind::Choice;
        case zorva::Decoding::Number:
            return ParamKind::Number;
    }
    return ParamKind::Unknown;
}

}  // namespace

ModuleHints moduleHints(std::string_view sfunction) {
    ModuleHints h;
    if (const zorva::catalog::BlockInfo* b = zorva::catalog::find(sfunction)) {
        h.apiVersion = !b->facts.olderInterface;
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
        zorva::kTypeRefused,
    };
    return texts;
}

}  // namespace zorva::validate
