// zorva-host describe: the blocks of the catalogue, one block's parameters and record, the block
// reference, a model-file template.
#include "commands.hpp"

#include <zcatalog/catalog.hpp>

#include <zfmt/schema.hpp>
#include <zplat/platform.hpp>
#include <zrun/modules.hpp>
#include <zrun/names.hpp>
#include <zrun/output.hpp>
#include <ztexts/texts.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <iostream>
#include <memory>
#include <sstream>

namespace zorva::cli {

namespace {

using json = nlohmann::ordered_json;

// What the block does with its parameter at index: how it reads the text (check box, choice and its
// literals, count and its range, or unread), the ports and record entries that follow from it.
std::string reading(const zorva::catalog::BlockInfo& b, std::size_t index) {
    return zorva::formats::paramDescription(std::string(b.sfunction), index);
}

std::string source(const zorva::catalog::BlockInfo& b, const zorva::Entry& e) {
    std::string from;
    if (e.param >= 0)
        from = "parameter " + std::to_string(e.param) + " (" +
               std::string(b.table.params[static_cast<std::size_t>(e.param)].name.view()) + ")";
    if (!e.derived()) return "text of " + from;
    return "derived: " + std::string(e.derivation) + (from.empty() ? "" : ", from " + from);
}

json blockJson(const zorva::catalog::BlockInfo& b) {
    json params = json::array();
    for (std::size_t i = 0; i < b.table.params.size(); ++i) {
        const auto& p = b.table.params[i];
        json literals = json::array();
        for (auto l : p.literals) literals.push_back(std::string(l));
        params.push_back({{"index", i},
                          {"name", std::string(p.name.view())},
                          {"decoding", zorva::catalog::decodingName(p.decoding)},
                          {"literals", literals},
                          {"description", reading(b, i)}});
    }
    json entries = json::array();
    for (std::size_t i = 0; i < b.table.entries.size(); ++i) {
        const auto& e = b.table.entries[i];
        entries.push_back({{"index", i + 1},
                           {"name", std::string(e.name.view())},
                           {"param", e.param >= 0 ? json(e.param) : json(nullptr)},
                           {"derived", e.derived() ? json(std::string(e.derivation)) : json(nullptr)}});
    }
    return {{"sfunction", std::string(b.sfunction)},
            {"purpose", std::string(b.purpose())},
            {"ports", std::string(b.facts.ports)},
            {"params", params},
            {"entries", entries}};
}

std::string pad(std::string s, std::size_t w) {
    if (s.size() < w) s.append(w - s.size(), ' ');
    return s;
}

std::string blockText(const zorva::catalog::BlockInfo& b) {
    std::ostringstream os;
    os << b.sfunction << ": " << b.purpose() << "\n";
    if (!b.facts.ports.empty()) os << "Ports: " << b.facts.ports << "\n";
    std::size_t w = 4;
    for (const auto& p : b.table.params) w = std::max(w, p.name.size);
    for (const auto& e : b.table.entries) w = std::max(w, e.name.size);
    os << "\nParameters (" << b.table.params.size() << ")\n";
    os << "  #   " << pad("name", w) << "  what the block does with it\n";
    for (std::size_t i = 0; i < b.table.params.size(); ++i)
        os << "  " << pad(std::to_string(i), 3) << " " << pad(std::string(b.table.params[i].name.view()), w) << "  "
           << reading(b, i) << "\n";
    os << "\nSettings record (" << zorva::texts::plural(b.table.entries.size(), "entry", "entries")
       << ", all SSWRITE_VALUE_STR)\n";
    os << "  #   " << pad("entry", w) << "  value\n";
    for (std::size_t i = 0; i < b.table.entries.size(); ++i)
        os << "  " << pad(std::to_string(i + 1), 3) << " " << pad(std::string(b.table.entries[i].name.view()), w)
           << "  " << source(b, b.table.entries[i]) << "\n";
    return os.str();
}

using Drawings = std::map<std::string, std::vector<ReferenceDrawing>>;

// The file of a block's k-th drawing (from 1), in the reference's drawings folder.
std::string drawingFile(std::string_view sfunction, std::size_t k) {
    return std::string(sfunction) + "-" + std::to_string(k) + ".svg";
}

// The folder of the drawings, beside the block reference (docs/blocks.md, docs/blocks/).
constexpr const char* kDrawingsFolder = "blocks";

void markdownBlock(std::ostream& os, const zorva::catalog::BlockInfo& b, const Drawings& drawings) {
    os << "\n## " << b.sfunction << "\n\n" << b.purpose() << ".\n\n";
    if (!b.facts.ports.empty()) os << "**Ports.** " << b.facts.ports << "\n\n";
    os << "**Parameters** (" << b.table.params.size()
       << ", in dialog order)\n\n| # | Name | What the block does with it |\n|---|---|---|\n";
    for (std::size_t i = 0; i < b.table.params.size(); ++i)
        os << "| " << i << " | `" << b.table.params[i].name.view() << "` | " << reading(b, i) << " |\n";
    os << "\n**Settings record** (" << zorva::texts::plural(b.table.entries.size(), "entry", "entries")
       << ", all `SSWRITE_VALUE_STR`, in this order)\n\n| # | Entry | Value |\n|---|---|---|\n";
    for (std::size_t i = 0; i < b.table.entries.size(); ++i)
        os << "| " << i + 1 << " | `" << b.table.entries[i].name.view() << "` | " << source(b, b.table.entries[i])
           << " |\n";
    // The text first, then the drawings, each an SVG file of its own.
    if (auto it = drawings.find(std::string(b.sfunction)); it != drawings.end()) {
        // Inputs left, outputs right, each with its type and width; a dot marks direct feedthrough.
        os << "\n**Ports as the module declares them** (in the example model's configuration, with every check box "
              "on and off, with each choice; configurations that draw alike shown once)\n\n";
        for (std::size_t k = 0; k < it->second.size(); ++k)
            os << "![" << b.sfunction << ", " << it->second[k].caption << "](" << kDrawingsFolder << "/"
               << drawingFile(b.sfunction, k + 1) << ")\n";
    }
}

Drawings drawings();

// Writes every drawing of the reference into folder, each replaced whole; refuses what cannot be
// written, naming the file.
void writeDrawings(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(zorva::platform::pathFromUtf8(folder), ec))
        refuseIn("describe", "--drawings " + folder + ": not a folder (make it first)");
    for (const auto& [sfunction, list] : drawings())
        for (std::size_t k = 0; k < list.size(); ++k) {
            const std::string path = folder + "/" + drawingFile(sfunction, k + 1);
            try {
                zorva::runner::OutputFile out(path);
                out.stream() << list[k].svg << "\n";
                out.commit();
            } catch (const zorva::runner::OutputError& e) {
                refuseIn("describe", e.what());
            }
        }
}

// A model-file block with every parameter named and set to what the named form gives it.
json templateBlock(const zorva::catalog::BlockInfo& b) {
    json params = json::object();
    for (const auto& p : b.table.params) params[std::string(p.name.view())] = zorva::catalog::unsetText(p);
    return {{"name", std::string(b.sfunction)}, {"sfunction", std::string(b.sfunction)}, {"params", params}};
}

Drawings drawings();

std::string markdown() {
    const auto all = drawings();
    std::ostringstream os;
    os << "# Block reference\n\n"
       << "Generated by `zorva-host describe --markdown` (its drawings in `blocks/` by `zorva-host describe "
          "--drawings`) from the blocks' own tables and what their modules declare; do not edit by hand.\n\n";
    for (const auto& b : zorva::catalog::blocks())
        os << "- [`" << b.sfunction << "`](#" << zorva::texts::lowercase(b.sfunction) << "): " << b.purpose() << "\n";
    for (const auto& b : zorva::catalog::blocks()) markdownBlock(os, b, all);
    return os.str();
}

struct DescribeOptions {
    std::string name;
    bool json = false;
    bool markdown = false;
    bool templ = false;    // a model-file block with every parameter at its default
    bool schema = false;   // the JSON Schema of model files
    std::string drawings;  // the folder to write the block reference's drawings into
};

// The drawings of the block reference; refused when the modules cannot be loaded.
Drawings drawings() {
    try {
        return referenceDrawings();
    } catch (const zorva::runner::LoadError& e) {
        refuse(std::string("the block reference draws what the modules declare: ") + e.what());
    }
}

int describe(const DescribeOptions& o) {
    const std::string& name = o.name;
    if (o.schema) {
        if (!name.empty() || o.json || o.markdown || o.templ)
            refuseIn("describe", "--schema describes every block at once; it takes no NAME and no other form");
        std::cout << zorva::formats::modelSchema().dump(2) << "\n";
        return 0;
    }
    if (!o.drawings.empty()) {
        if (!name.empty() || o.json || o.markdown || o.templ)
            refuseIn("describe", "--drawings writes every block's drawings; it takes no NAME and no other form");
        writeDrawings(o.drawings);
        return 0;
    }
    if (name.empty() && o.templ) refuseIn("describe", "--template needs a block NAME");
    if (name.empty() && o.markdown) {
        std::cout << markdown();
        return 0;
    }
    if (name.empty()) {
        if (o.json) {
            json all = json::array();
            for (const auto& b : zorva::catalog::blocks()) all.push_back(blockJson(b));
            std::cout << json{{"blocks", all}}.dump(2) << "\n";
            return 0;
        }
        std::size_t w = 0;
        for (const auto& b : zorva::catalog::blocks()) w = std::max(w, b.sfunction.size());
        for (const auto& b : zorva::catalog::blocks())
            std::cout << pad(std::string(b.sfunction), w) << "  " << b.purpose() << "\n";
        return 0;
    }
    const zorva::catalog::BlockInfo* b = zorva::catalog::findIgnoringCase(name);
    if (!b) {
        std::vector<std::string> known;
        for (const auto& k : zorva::catalog::blocks()) known.emplace_back(k.sfunction);
        const std::string hint = zorva::texts::joined(zorva::runner::closestNames(name, known));
        refuse("no block \"" + name + "\"; closest: " + hint);
    }
    if (o.templ)
        std::cout << templateBlock(*b).dump(2) << "\n";
    else if (o.markdown)
        markdownBlock(std::cout, *b, drawings());
    else if (o.json)
        std::cout << blockJson(*b).dump(2) << "\n";
    else
        std::cout << blockText(*b);
    return 0;
}

}  // namespace

Command addDescribe(CLI::App& app) {
    auto o = std::make_shared<DescribeOptions>();
    auto* describe = app.add_subcommand("describe", "list the blocks, or describe one block's parameters and record");
    describe->footer(
        "Exit status: 0 when it printed what was asked; 2 for an unknown block or a refused command line.");
    describe->add_option("NAME", o->name, "S-function name of a block (letter case ignored)");
    auto* json = describe->add_flag("--json", o->json, "print as JSON");
    auto* markdown = describe->add_flag("--markdown", o->markdown,
                                        "print as Markdown (the whole block reference without NAME)");
    auto* templ = describe->add_flag("--template", o->templ,
                                     "print a model-file block with every parameter at its default");
    describe->add_option("--drawings", o->drawings,
                         "write the block reference's drawings into this folder as SVG files (docs/blocks/), "
                         "each named NAME-K.svg as the reference names it");
    describe->add_flag("--schema", o->schema,
                       "print the JSON Schema of model files (every block kind's parameters), for editors");
    json->excludes(markdown)->excludes(templ);
    markdown->excludes(templ);
    return {describe, [o] { return zorva::cli::describe(*o); }};
}

}  // namespace zorva::cli
