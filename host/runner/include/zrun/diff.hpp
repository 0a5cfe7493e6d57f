// Comparing two code-generation files record by record: what a change of a model or a block did to
// what the code generator reads.
#pragma once

#include <zhost/settings.hpp>

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::runner {

// One entry (or Block field) that differs. A value is as the file holds it (quoted texts quoted);
// before is empty for an added entry, after for a removed one.
struct EntryChange {
    std::string name;
    std::optional<std::string> before, after;
};

// What differs between two Block records of one name.
struct BlockDiff {
    std::string name;                  // the Block's Name as the file holds it
    std::vector<EntryChange> fields;   // Type, FunctionName, ... (SFcnParamSettings aside)
    std::vector<EntryChange> entries;  // of the SFcnParamSettings record
    std::optional<bool> recordBefore;  // set when one Block holds a settings record and the other not
    // The names both records hold, in each one's order, when that order differs.
    std::vector<std::string> orderBefore, orderAfter;
    bool empty() const;
};

struct CodegenDiff {
    std::vector<BlockDiff> blocks;        // blocks in both files that differ, in the first file's order
    std::vector<std::string> onlyBefore;  // names of the blocks only in the first file
    std::vector<std::string> onlyAfter;   // only in the second
    // The names of the blocks in both files, in each one's order, when that order differs.
    std::vector<std::string> orderBefore, orderAfter;
    bool equal() const;
};

// Blocks are matched by their Name field (the k-th Block of a name with the k-th of that name in
// the other file; a Block without one by its position), entries by name in the same way. A value
// differs when its layout differs: a bare word and the same text quoted are different entries.
CodegenDiff diffCodegen(const std::vector<zorva::host::ReadBlock>& before,
                        const std::vector<zorva::host::ReadBlock>& after);

// The same comparison over the two files' texts when they hold the same blocks with the same
// fields and entries in the same order (values may differ): each pair is taken by its position and
// its values compared as the files write them, without building either file. nullopt when the
// files differ in more than values (or either cannot be read): then the readers and diffCodegen
// give the answer.
std::optional<CodegenDiff> diffInOrder(std::string_view before, std::string_view after);

// diffCodegen's answer over the two files' texts, without building either file: each file is
// walked once for its Block records' names, a pair of records with the same bytes is equal, and
// only the pairs that differ are read. Memory stays near the two texts' size. Throws
// zorva::host::ReadError when a text cannot be read.
CodegenDiff diffTexts(std::string_view before, std::string_view after);

// How a value read back stands in the file.
std::string layoutValue(const zorva::host::ReadValue& v);

// For people: one line per difference, under the block's name; the labels name the two files.
void writeDiffText(std::ostream& out, const CodegenDiff& diff, const std::string& beforeLabel,
                   const std::string& afterLabel);
nlohmann::ordered_json toJson(const CodegenDiff& diff);

}  // namespace zorva::runner
