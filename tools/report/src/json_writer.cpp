// The JSON report, from the report view: the runner's facts of each block with what its ports
// stand for, then lint's findings and the summary.
#include <zreport/writers.hpp>
#include <zrun/report.hpp>

namespace zorva::report {

namespace {

using json = nlohmann::ordered_json;

// j as dump(2) writes it, each line after the first indented by `by` (its place in the whole).
void indented(std::ostream& out, const json& j, const char* by) {
    const std::string text = j.dump(2);
    std::size_t from = 0;
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        out.write(text.data() + from, static_cast<std::streamsize>(nl + 1 - from));
        out << by;
        from = nl + 1;
    }
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

void member(std::ostream& out, const char* key, const json& value) {
    out << ",\n  " << json(key).dump() << ": ";
    indented(out, value, "  ");
}

}  // namespace

void writeJson(std::ostream& out, const ReportView& view) {
    const Summary& s = view.summary;
    const auto& types = s.run->host->types;
    out << "{\n  \"blocks\": [";
    for (std::size_t i = 0; i < view.blocks.size(); ++i) {
        out << (i ? ",\n    " : "\n    ");
        indented(out, zorva::runner::toJson(*view.blocks[i].run, types, view.blocks[i].labels), "    ");
    }
    out << (view.blocks.empty() ? "]" : "\n  ]");
    json lint = json::array();
    for (const auto& f : s.lint()) lint.push_back(zorva::lint::toJson(f));
    member(out, "lint", lint);
    json summary = {{"blocks", s.blocks},
                    {"errors", s.failing},
                    {"warnings", s.warnings()},
                    {"exit_status", s.exitStatus},
                    {"strict", s.strict}};
    // --expect: the saved file, whether this run's output equals it, and the changes as diff --json
    // gives them.
    if (s.expect)
        summary["expect"] = {
            {"file", s.expectFile}, {"equal", s.expect->equal()}, {"diff", zorva::runner::toJson(*s.expect)}};
    summary["version"] = s.version;
    member(out, "summary", summary);
    out << "\n}\n";
}

}  // namespace zorva::report
