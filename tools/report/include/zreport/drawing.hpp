// A block drawn as SVG: its ports with width and type, direct feedthrough marked, its function-call
// output with the elements and the subsystems attached, and its errors and warnings. One drawing
// code for the HTML report and the block reference.
#pragma once

#include <zrun/model.hpp>
#include <zrun/run.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zorva::report {

struct PortPicture {
    std::string label;  // what the port stands for ("" when not known)
    std::string type;   // the type's name (fcn_call, dynamic, a registered name...)
    int width = DYNAMICALLY_SIZED;
    bool feedthrough = false;  // inputs: direct feedthrough
};

struct ElementPicture {
    int element = 0;
    std::string label;     // what the element stands for ("" when not known)
    bool marked = false;   // the block marked it with ssSetCallSystemOutput
    std::string attached;  // the subsystem attached, by its model-file kind (ok, no-enable, ...)
};

struct BlockPicture {
    std::string name, kind;  // kind: the S-function name
    std::vector<PortPicture> inputs;
    std::vector<PortPicture> outputs;  // with a function-call output, outputs[0] is that port
    bool functionCall = false;         // outputs[0] is a function-call output
    std::vector<ElementPicture> elements;
    bool enabledByBlock = false;  // the block enables its subsystems itself (explicit control)
    bool declared = true;         // false when the block never got as far as declaring its ports
    std::vector<std::string> errors, warnings;
};

// What the block declared in the update phase (or, without it, nothing), with the model block's
// subsystems and the errors of every phase, the module faults and the buffers left.
BlockPicture pictureOf(const zorva::runner::BlockReport& block, const zorva::runner::ModelBlock& model,
                       const zorva::host::DataTypeRegistry& types, const zorva::runner::PortLabels& labels = {});
// The same from the block's declarations as the caller unpacked them (block.update.decl), for a
// writer that reads them itself too.
BlockPicture pictureOf(const zorva::runner::BlockReport& block, const zorva::host::Declarations& declared,
                       const zorva::runner::ModelBlock& model, const zorva::host::DataTypeRegistry& types,
                       const zorva::runner::PortLabels& labels = {});

// The errors pictureOf shows on the block: those of every phase, the module faults and the buffers
// left (none when the block ran cleanly).
std::vector<std::string> errorsOf(const zorva::runner::BlockReport& block);

// The drawing: a standalone SVG element (its own namespace, sizes and styles, no script, nothing
// outside it referenced), so it stands in an HTML page and in a Markdown file alike.
std::string blockSvg(const BlockPicture& picture);
void appendBlockSvg(std::string& out, const BlockPicture& picture);  // the same, appended to out

// Text for HTML and SVG: & < > " ' escaped, control characters shown as their pictures (U+2400...),
// bytes that are not UTF-8 as U+FFFD; line breaks and tabs kept.
std::string escapeMarkup(std::string_view text);
void appendMarkup(std::string& out, std::string_view text);  // the same, appended to out

// At most `most` characters of text (counted as escapeMarkup shows them), the last one "…" when
// cut; never cuts inside a character.
std::string clipText(std::string_view text, std::size_t most);

// The model-file name of a subsystem kind.
const char* subsystemName(zorva::host::SubsystemKind kind);

}  // namespace zorva::report
