// The HTML report: one page, its styles, script and drawings inline, written as it is made.
#include "markup.hpp"

#include <zreport/drawing.hpp>
#include <zreport/writers.hpp>

#include <zhost/settings.hpp>
#include <zrun/record.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace zorva::report {

// The page's style sheet and script (assets/report.css, assets/report.js), built in.
std::string_view pageStyle();
// Style sheet and script go into the page unescaped, so neither may contain the closing tag of the
// element it stands in.
std::string_view pageScript();

using namespace zorva::runner;

namespace {

// Counted as clipText() counts, so a longer message keeps 299 characters and ends with "…".
constexpr std::size_t kMessageOnBlock = 300;  // characters of a model warning shown on a block

using zorva::texts::noun;
using zorva::texts::number;
using zorva::texts::plural;

// -1 has its special meaning only as a period; an offset of -1 is shown as the number it is. A
// value the block never set reads "unset", not 0.
std::string seconds(const std::optional<double>& v, bool period) {
    if (!v) return "unset";
    if (period && *v == INHERITED_SAMPLE_TIME) return "inherited (-1)";
    return number(*v);
}

// A long table (the timer's 64 parameters and entries) stands in side-by-side parts of at most
// kRowsPerPart rows, each with its header, so it reads without scrolling far. row(i) is called for
// each row once, in order.
constexpr std::size_t kRowsPerPart = 22;

// The header and whatever row writes go out as markup, so row must escape its own texts. It has to
// write one complete table row per call.
template <class Row>
void parts(Markup& os, std::size_t rows, const char* header, Row row) {
    // Rounded up: 64 rows give (64 + 21) / 22 = 3 parts.
    const std::size_t count = (rows + kRowsPerPart - 1) / kRowsPerPart;
    // The rows are spread evenly rather than filling each part: 45 rows make three parts of 15,
    // not 22, 22 and 1. It is 0 only when there are no rows, and then the loop below, which steps
    // by it, does not run.
    const std::size_t per = count ? (rows + count - 1) / count : 0;
    os << "<div class=\"parts\">";
    for (std::size_t from = 0; from < rows; from += per) {
        os << "<table>" << header;
        for (std::size_t i = from; i < std::min(rows, from + per); ++i) row(i);
        os << "</table>";
    }
    os << "</div>";
}

// The openings of a table's rows as the blocks of a kind share them (the row's number, its name
// escaped and what else stands before the value), each laid out once per kind and row and written
// again while the row has the same name and entry kind: the kind's blocks write the same names in
// the same rows, a row each of the thousands of rows a large model's page holds.
class RowStarts {
public:
    // Row i of the table of kind (any pointer the kind's blocks share), laid out by lay(Markup&)
    // when it is not laid out for this name and entry kind.
    template <class Lay>
    std::string_view of(const void* kind, std::size_t i, std::string_view name, int entryKind, Lay lay) {
        // Successive rows mostly belong to one kind, so the last list is remembered and the map is
        // asked only on a change. The test of last_ is needed because kind itself may be null,
        // which equals the initial lastKind_. Keeping the pointer is sound, as an unordered_map
        // does not move its elements when it grows.
        if (kind != lastKind_ || !last_) {
            last_ = &byKind_[kind];
            lastKind_ = kind;
        }
        std::vector<Row>& rows = *last_;
        // Growing the list may move the rows, so a view returned earlier must not be used after
        // another call. The callers write it out at once.
        if (rows.size() <= i) rows.resize(i + 1);
        Row& r = rows[i];
        // laid is tested first because a fresh row has an empty name and entry kind 0, which would
        // match a nameless parameter and give back an empty opening.
        if (!r.laid || r.entryKind != entryKind || r.name != name) {
            // Emptied first, since Markup adds to the string it is given and the old opening would
            // otherwise stay in front.
            r.text.clear();
            Markup m(r.text);
            lay(m);
            // A copy, because the caller's view may belong to one block's data while the
            // comparison is made again for later blocks.
            r.name.assign(name);
            r.entryKind = entryKind;
            r.laid = true;
        }
        return r.text;
    }

private:
    struct Row {
        bool laid = false;
        int entryKind = 0;
        std::string name;
        std::string text;
    };
    std::unordered_map<const void*, std::vector<Row>> byKind_;
    const void* lastKind_ = nullptr;
    std::vector<Row>* last_ = nullptr;
};

// Rows run over the parameters the model gives, not over the names known for the kind. names only
// supplies the second column and, through its address, the key for the shared row openings.
void parameters(Markup& os, RowStarts& starts, const ModelBlock& m, std::span<const zorva::Param> names) {
    os << "<details class=\"params\"><summary>Parameters (" << m.params.size() << ")</summary>";
    if (m.params.empty()) {
        os << "<p class=\"empty\">none given</p></details>";
        return;
    }
    parts(os, m.params.size(), "<tr><th>#</th><th>Name</th><th>Text</th></tr>", [&](std::size_t i) {
        const auto& p = m.params[i];
        // A model may pass more parameters than the kind has names for; the extra rows are shown
        // with an empty name.
        const std::string_view name = i < names.size() ? names[i].name.view() : std::string_view();
        // The opening ends inside the value cell, which is the part that differs from block to
        // block; the code after it writes the value and closes the cell and the row. Parameters
        // have no entry kind, so 0 stands for all of them.
        os << starts.of(names.data(), i, name, 0, [&](Markup& row) {
            row << "<tr><td>" << i << "</td><td class=\"mono\">" << esc(name) << "</td><td class=\"v\">";
        });
        if (p.isText)
            os << esc(p.text);
        else
            os << esc(number(p.number)) << " <span class=\"empty\">(a number, not a text)</span>";
        os << "</td></tr>";
    });
    os << "</details>";
}

// d must hold the declarations of b, already unpacked by the caller.
void sampleTimes(Markup& os, const BlockReport& b, const zorva::host::Declarations& d) {
    os << "<details class=\"times\"><summary>Sample times (" << d.sampleTimes.size() << ")</summary>";
    // Returning early has to close the details element here, or the rest of the page would end up
    // inside it.
    if (!b.update.ran) {
        os << "<p class=\"empty\">the update phase did not run</p></details>";
        return;
    }
    os << "<p>"
       << (d.sampleTimeCount ? std::to_string(*d.sampleTimeCount) + " declared" : std::string("no count declared"));
    if (d.options) {
        os << "; options " << zorva::texts::hex(*d.options);
    }
    os << "</p>";
    // The rows come from the times set, the count above from the number declared; the two are
    // separate facts, and the page shows both as they are.
    if (!d.sampleTimes.empty()) {
        os << "<table><tr><th>#</th><th>Period</th><th>Offset</th></tr>";
        for (std::size_t i = 0; i < d.sampleTimes.size(); ++i)
            os << "<tr><td>" << i << "</td><td class=\"v\">" << seconds(d.sampleTimes[i].period, true)
               << "</td><td class=\"v\">" << seconds(d.sampleTimes[i].offset, false) << "</td></tr>";
        os << "</table>";
    }
    os << "</details>";
}

// Left out altogether when code generation did not run. When it ran, a record that was never
// written and one without entries are told apart, in the heading and in the text below it.
void record(Markup& os, RowStarts& starts, const BlockView& v) {
    const BlockReport& b = *v.run;
    if (!b.codegen.ran) return;
    const auto& r = b.codegen.record;
    os << "<details class=\"record\"><summary>Settings record ("
       << (r ? plural(r->size(), "entry", "entries") : std::string("none written")) << ")</summary>";
    if (!r || r->empty()) {
        os << "<p class=\"empty\">" << (r ? "no entries" : "no record was written") << "</p></details>";
        return;
    }
    // The rows come in order, so one walk over the packed entries serves them all; each value is
    // laid out as the code-generation file holds it.
    auto c = r->cursor();
    std::string quoted;
    parts(os, r->size(), "<tr><th>#</th><th>Entry</th><th>Kind</th><th>Value as the file holds it</th></tr>",
          [&](std::size_t i) {
              // The entry comes from the cursor and not from i, so this relies on parts() calling
              // once per row and in order. A skipped or repeated call would put values beside the
              // wrong numbers.
              const zorva::runner::EntryView e = c.view();
              c.advance();
              // The key is the address of the kind's parameter names, the same one parameters()
              // uses. The entry kind is compared as well, because its name is part of the opening.
              os << starts.of(v.params.data(), i, e.name, static_cast<int>(e.kind), [&](Markup& row) {
                  // Entries are numbered from 1, while parameters and sample times count from 0.
                  row << "<tr><td>" << i + 1 << "</td><td class=\"mono\">" << esc(e.name) << "</td><td class=\"mono\">"
                      << zorva::host::kindName(e.kind) << "</td><td class=\"v\">";
              });
              // Three forms: a list of values is laid out, a bare text stands without quotes, and
              // any other text is quoted.
              if (e.values)
                  os << esc(quoted = zorva::host::layoutValue(*e.values));
              else if (e.bare)
                  os << esc(e.text);
              else
                  os << esc(quoted = zorva::host::quote(e.text));
              os << "</td></tr>";
          });
    os << "</details>";
}

// The counts come from the run, the label and what is attached from the picture, matched by
// element number.
void simulation(Markup& os, const BlockReport& b, const BlockPicture& pic) {
    const auto& s = b.simulation;
    if (!s.ran) return;
    os << "<details class=\"simulation\"><summary>Simulation ("
       << plural(static_cast<std::size_t>(s.steps), "step", "steps") << ")</summary><p>mdlOutputs " << s.outputsCalls
       << "&times;, mdlUpdate " << s.updateCalls << "&times;</p>";
    if (!s.marked.empty()) {
        os << "<table><tr><th>Element</th><th>Stands for</th><th>Attached</th><th>Enabled</th><th>Called</th></tr>";
        for (int el : s.marked) {
            auto it = s.elements.find(el);
            // An element without statistics of its own gets a default ElementStats, so it still
            // has a row.
            zorva::host::ElementStats st = it == s.elements.end() ? zorva::host::ElementStats{} : it->second;
            std::string label, attached;
            // An element that the picture does not hold keeps both cells empty.
            for (const auto& e : pic.elements)
                if (e.element == el) label = e.label, attached = e.attached;
            os << "<tr><td>" << el << "</td><td class=\"mono\">" << esc(label) << "</td><td class=\"mono\">"
               << esc(attached) << "</td><td>" << st.enables << "&times;</td><td>" << st.calls << "&times;</td></tr>";
        }
        os << "</table>";
    }
    os << "</details>";
}

void printed(Markup& os, const BlockReport& b) {
    const zorva::host::BlockAccount* account = b.account.get();  // read as const: nothing made
    // The test for an empty text also guards text.back() below, which needs at least one
    // character.
    if (!account || account->printed().empty()) return;
    const std::string& text = account->printed();
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // A last line without a line break counts too: "a\nb" and "a\nb\n" are both two lines.
    if (text.back() != '\n') ++lines;
    os << "<details class=\"printed\"><summary>Printed (" << plural(lines, "line", "lines") << ")</summary><pre>"
       << esc(text) << "</pre></details>";
}

// The items are escaped, the class name is not: it is always one of the fixed words passed below.
void findingItems(Markup& os, const std::vector<std::string>& items, const char* cls) {
    for (const auto& m : items) os << "<li class=\"" << cls << "\">" << esc(m) << "</li>";
}

}  // namespace

void writeHtml(std::ostream& out, const ReportView& view) {
    Markup os(out);
    const Summary& page = view.summary;
    const Model& model = *page.model;
    const auto& types = page.run->host->types;
    const std::size_t n = view.blocks.size();
    const std::size_t failing = page.failing;

    // Each block's picture is made as its section is written, and dropped after it.
    auto pictureOfBlock = [&](const BlockView& v, const zorva::host::Declarations& declared) {
        // v.findings holds positions in page.findings. The errors are already in the picture; only
        // the warnings are added here.
        BlockPicture pic = pictureOf(*v.run, declared, *v.model, types, *v.labels);
        // On each block a warning that names many blocks stands shortened (the summary holds it
        // whole), so the page grows with the model, not with its square.
        for (std::size_t f : v.findings) pic.warnings.push_back(clipText(page.findings[f].message, kMessageOnBlock));
        return pic;
    };
    // The first block of each name, where the table of instances links its users.
    std::map<std::string_view, std::size_t> firstNamed;
    // emplace() leaves an existing entry alone, so of several blocks with one name the first is
    // linked. The index stored must be the block's position in view.blocks, because the sections
    // below take their anchors from that position.
    for (const auto& v : view.blocks) firstNamed.emplace(v.run->name, v.index);
    auto anchor = [](std::size_t i) { return "b-" + std::to_string(i); };

    // The character set is named first, as browsers look for it only near the start of a page. The
    // policy has to allow inline styles and scripts, since the page's own are inline.
    os << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
       << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
          "script-src 'unsafe-inline'; img-src data:\">"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
       << "<title>ZORVA model report: " << esc(page.title) << "</title><style>" << pageStyle()
       << "</style></head><body>\n";
    os << "<header><h1>ZORVA model report</h1><p>" << esc(page.title) << " &middot; "
       << plural(static_cast<std::size_t>(model.steps), "simulation step", "simulation steps") << " of "
       << esc(number(model.stepSize)) << " s &middot; phases:" << (model.runUpdate ? " update" : "")
       << (model.runSimulation ? " simulation" : "") << (model.runCodegen ? " codegen" : "")
       << " &middot; <span id=\"version\">zorva-host " << esc(page.version) << "</span></p></header>\n";

    // The errors card counts blocks, not messages: one block with three errors adds 1 here and
    // three lines to the list below.
    os << "<section id=\"summary\"><div class=\"cards\">"
       << "<div class=\"card\" id=\"sum-blocks\"><b>" << n << "</b>" << noun(n, "block", "blocks") << "</div>"
       << "<div class=\"card" << (failing ? " err" : "") << "\" id=\"sum-errors\"><b>" << failing << "</b>"
       << noun(failing, "block with errors", "blocks with errors") << "</div>"
       << "<div class=\"card" << (page.findings.empty() ? "" : " warn") << "\" id=\"sum-warnings\"><b>"
       << page.warnings() << "</b>" << noun(page.warnings(), "warning", "warnings") << "</div>"
       << "<div class=\"card\" id=\"sum-instances\"><b>" << page.resources.size() << "</b>peripheral "
       << noun(page.resources.size(), "instance", "instances") << "</div>";
    if (page.expect) {
        const bool equal = page.expect->equal();
        os << "<div class=\"card" << (equal ? "" : " err") << "\" id=\"sum-expect\"><b>"
           << (equal ? "matches" : "differs") << "</b>code generation against " << esc(page.expectFile) << "</div>";
    }
    os << "</div>\n";
    if (page.expect && !page.expect->equal()) {
        // Collected as text first, because writeDiffText() writes to a stream and the whole result
        // has to be escaped before it goes into the page.
        std::ostringstream changes;
        zorva::runner::writeDiffText(changes, *page.expect, page.expectFile, "this run");
        os << "<h2>Code generation differs from " << esc(page.expectFile) << "</h2><pre id=\"expect-diff\">"
           << esc(changes.str()) << "</pre>\n";
    }
    if (failing) {
        os << "<h2>Errors</h2><ul class=\"findings\">";
        for (std::size_t i = 0; i < n; ++i)
            for (const auto& e : errorsOf(*view.blocks[i].run))
                os << "<li class=\"error\"><a href=\"#" << anchor(i) << "\">" << esc(view.blocks[i].run->name)
                   << "</a>: " << esc(e) << "</li>";
        os << "</ul>\n";
    }
    if (!page.findings.empty()) {
        os << "<h2>Warnings</h2><ul class=\"findings\">";
        for (const auto& w : page.findings) {
            os << "<li class=\"warning\"><span class=\"kind\">[" << esc(w.rule) << "]</span> ";
            // Each block the warning names links its section: where the message quotes it, the
            // quoted name; a block it does not quote, after it.
            struct Link {
                std::size_t at, size, block;
            };
            std::vector<Link> links;
            std::vector<std::size_t> unquoted;
            for (const auto& name : w.blocks) {
                // Names are looked up among the blocks of this page; one that is not there gets no
                // link, but stays in the message as text.
                auto it = firstNamed.find(name);
                if (it == firstNamed.end()) continue;
                // The quotes are part of the search, so "A" is not found inside "AB". In the
                // message blocks "A" and "B" the matches lie at 7 and 15, each 3 characters long
                // with its quotes. Only the first place that quotes a name is linked.
                const std::size_t at = w.message.find("\"" + name + "\"");
                if (at == std::string::npos)
                    unquoted.push_back(it->second);
                else
                    links.push_back({at, name.size() + 2, it->second});
            }
            // The warning may list its blocks in another order than its message does, while the
            // walk below moves only forward.
            std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.at < b.at; });
            std::size_t from = 0;
            for (const auto& l : links) {
                // Also drops a name listed twice, whose second match starts where the first did.
                // Without this, l.at - from would wrap round and repeat text.
                if (l.at < from) continue;  // within a name linked already
                os << esc(std::string_view(w.message).substr(from, l.at - from)) << "<a href=\"#" << anchor(l.block)
                   << "\">" << esc(std::string_view(w.message).substr(l.at, l.size)) << "</a>";
                from = l.at + l.size;
            }
            // The rest behind the last link, or the whole message when nothing in it was linked.
            os << esc(std::string_view(w.message).substr(from));
            // The first link opens the parenthesis and the last one closes it, so two blocks read
            // " (A, B)" and none adds nothing.
            for (std::size_t k = 0; k < unquoted.size(); ++k)
                os << (k ? ", " : " (") << "<a href=\"#" << anchor(unquoted[k]) << "\">"
                   << esc(view.blocks[unquoted[k]].run->name) << "</a>" << (k + 1 == unquoted.size() ? ")" : "");
            os << "</li>";
        }
        os << "</ul>\n";
    }
    if (!page.resources.empty()) {
        // Looked up before the table starts, because the header and every row must agree on
        // whether there is a conflict column.
        bool conflicts = false;
        for (const auto& r : page.resources) conflicts = conflicts || r.conflict;
        os << "<h2>Peripheral instances</h2><table id=\"instances\"><tr><th>Instance</th><th>Blocks</th>"
           << (conflicts ? "<th>Conflict</th>" : "") << "</tr>";
        for (const auto& r : page.resources) {
            os << "<tr" << (r.conflict ? " class=\"conflict\"" : "") << "><td class=\"mono\">" << esc(r.instance)
               << "</td><td>";
            for (std::size_t k = 0; k < r.users.size(); ++k) {
                const auto& u = r.users[k];
                auto it = firstNamed.find(u.block);
                os << (k ? ", " : "");
                // A user that is not among the page's blocks is named without a link, so no link
                // leads nowhere.
                if (it != firstNamed.end())
                    os << "<a href=\"#" << anchor(it->second) << "\">" << esc(u.block) << "</a>";
                else
                    os << esc(u.block);
                if (!u.role.empty()) os << " <span class=\"role\">" << esc(u.role) << "</span>";
            }
            os << "</td>";
            if (conflicts) os << "<td>" << esc(zorva::texts::joined(r.why, "; ")) << "</td>";
            os << "</tr>";
        }
        os << "</table>\n";
    }
    os << "</section>\n";

    os << "<div class=\"toolbar\"><input id=\"filter\" type=\"search\" placeholder=\"Filter blocks by name, kind or "
          "any "
          "text\" aria-label=\"Filter blocks\" autocomplete=\"off\"><span id=\"count\">"
       << n << " of " << plural(n, "block", "blocks")
       << "</span><button id=\"expand\" type=\"button\">Expand all</button><button id=\"collapse\" "
          "type=\"button\">Collapse all</button></div>\n<main id=\"blocks\">\n";
    zorva::host::Declarations declared;  // each block's in turn, its lists' room kept
    // Two separate stores, because both tables use the address of the same parameter names as
    // their key. In a shared one, row i of the parameters and of the record would keep replacing
    // each other, and where name and entry kind agreed, one table would get the other's opening.
    RowStarts paramRows, recordRows;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& b = *view.blocks[i].run;
        // Must come before the picture and the sample times, which both read declared; otherwise
        // they would show the previous block's ports and times.
        b.update.decl.unpack(declared);
        const BlockPicture pic = pictureOfBlock(view.blocks[i], declared);
        // Errors take precedence over warnings. The class follows the lists of the picture, while
        // the status in the heading follows b.ok().
        const char* state = !pic.errors.empty() ? " error" : !pic.warnings.empty() ? " warning" : "";
        os << "<section class=\"block" << state << "\" id=\"" << anchor(i) << "\"><h2><a href=\"#" << anchor(i) << "\">"
           << esc(b.name) << "</a> <span class=\"kind\">" << esc(b.sfunction) << "</span><span class=\"status"
           << (b.ok() ? "" : " error") << "\">" << (b.ok() ? "ok" : "error") << "</span></h2>";
        os << "<div class=\"drawing\">";
        // The drawing goes straight into the page's buffer, without a string of its own. It is
        // already markup and must not be escaped again.
        appendBlockSvg(os.text(), pic);
        os << "</div>";
        if (!pic.errors.empty() || !pic.warnings.empty()) {
            os << "<ul class=\"messages\">";
            findingItems(os, pic.errors, "error");
            // Stands between errors and warnings, and only within this list, so only for a block
            // that has at least one of them.
            if (std::string refusal = refusalOf(view.blocks[i]); !refusal.empty())
                os << "<li class=\"error\">refused: " << esc(refusal) << "</li>";
            findingItems(os, pic.warnings, "warning");
            os << "</ul>";
        }
        parameters(os, paramRows, *view.blocks[i].model, view.blocks[i].params);
        sampleTimes(os, b, declared);
        record(os, recordRows, view.blocks[i]);
        simulation(os, b, pic);
        printed(os, b);
        os << "</section>\n";
    }
    os << "</main>\n<footer>In the drawings: inputs on the left, outputs on the right, each with its type and width "
          "(<i>any</i>: sized by its connection); a dot marks an input with direct feedthrough; the function-call "
          "output fans out to its elements and the subsystems attached there. Written by zorva-host.</footer>\n";
    // The script comes at the end of the body, where the toolbar and the blocks already exist when
    // it runs.
    os << "<script>" << pageScript() << "</script>\n</body></html>\n";
}

}  // namespace zorva::report
