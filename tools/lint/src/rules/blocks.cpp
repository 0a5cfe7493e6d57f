// Rules on a block as a whole: a kind the catalogue lacks, a wrong number of parameters.
#include "../rule.hpp"

namespace zorva::lint {

namespace {

void unknownBlocks(const Rule& self, const Context& c, Findings& out) {
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        // info runs parallel to model.blocks; a null entry is a kind the catalogue lacks, and only
        // those blocks are reported here.
        if (c.info[b]) continue;
        const auto& blk = c.model.blocks[b];
        self.onBlock(out, c, b, "block " + quote(blk.name) + ": " + quote(blk.sfunction) + " is not a ZORVA block");
    }
}

const Registration unknown{
    Area::Blocks, {"unknown-block", "a block whose S-function is not one of the ZORVA blocks"}, unknownBlocks};

void paramCounts(const Rule& self, const Context& c, Findings& out) {
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        // Unknown kinds are left to unknown-block, so one block never gets both findings. The null
        // test also guards the table lookup in the message below.
        if (!c.info[b] || c.complete(b)) continue;
        // With 3 parameters on a block whose table lists 4, the message gives both numbers, 3 and
        // 4.
        self.onBlock(out, c, b,
                     c.who(b) + " has " +
                         zorva::texts::plural(c.model.blocks[b].params.size(), "parameter", "parameters") +
                         "; the block takes " + std::to_string(c.info[b]->table.params.size()));
    }
}

const Registration count{
    Area::Blocks, {"param-count", "a block given more or fewer parameters than it takes"}, paramCounts};

}  // namespace

}  // namespace zorva::lint
