// The three reports of a run, each written from the one report view as it is made: the report
// for people, the JSON report and the HTML page.
#pragma once

#include <zreport/view.hpp>

#include <ostream>

namespace zorva::report {

// Per block a short table, its ports drawn, the record, errors and warnings; then the counts, the
// blocks with errors, lint's warnings and, with strict, what the warnings make of the exit status.
void writeText(std::ostream& out, const ReportView& view);

// One JSON object laid out as nlohmann's dump(2) lays it out: "blocks" (each block's facts with
// its port and element labels), "lint" (lint's findings) and "summary" (the counts, the exit
// status, strict, the version). Each block's object is made, written and dropped in turn.
void writeJson(std::ostream& out, const ReportView& view);

// One self-contained page: a summary, every block drawn with its ports, per block collapsible
// details, and a filter box. Everything taken from the model or the blocks is escaped; the page
// loads nothing (its styles, script and drawings are inline, and its content security policy
// allows no other source).
void writeHtml(std::ostream& out, const ReportView& view);

}  // namespace zorva::report
