// The report as one self-contained HTML page: a summary, every block drawn with its ports, and per
// block collapsible details; a filter box narrows the page to the blocks that match.
#pragma once

#include <zrun/drawing.hpp>
#include <zrun/model.hpp>
#include <zrun/run.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace zorva::runner {

// A warning about the model (a lint finding, a wiring warning), shown on the blocks it names.
struct PageWarning {
    std::string rule;
    std::string message;
    std::vector<std::string> blocks;  // by name
};

// A peripheral instance the model uses and the blocks that configure, use or write it.
struct PageResource {
    struct User {
        std::string block;  // by name
        std::string role;   // "configures", "uses", "writes pins 0, 3"...
    };
    std::string instance;
    std::vector<User> users;
    bool conflict = false;
    std::string why;  // what conflicts ("" none)
};

// What the tools know of a model block beyond the run: its parameters' names and its ports' labels.
struct BlockNotes {
    std::vector<std::string> paramNames;  // in index order
    PortLabels labels;
};

struct HtmlPage {
    std::string title;               // what the page reports on, e.g. the model file's name
    std::vector<BlockNotes> blocks;  // by model block (may be shorter than the model)
    std::vector<PageWarning> warnings;
    std::vector<PageResource> resources;
};

// Writes the page as it is made. Everything taken from the model or the blocks is escaped; the
// page loads nothing (its styles, script and drawings are inline, and its content security policy
// allows no other source). model and report are one run's.
void writeHtml(std::ostream& out, const Model& model, const RunReport& report, const HtmlPage& page);

}  // namespace zorva::runner
