/*
 * Turns a finished run report into plain text. toText walks the blocks in report order and writes,
 * for each, the phases whose ran flag is set, then what its account holds, and ends with a summary
 * line. The small helpers format single values, with a dash or a word where a value is absent, and
 * drawPorts draws the block's declared ports as a box. All of them feed one string stream, and the
 * report itself is only read.
 */
#include <zrun/report.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace zrun {

namespace {

std::string width(int w) { return w == DYNAMICALLY_SIZED ? "any" : std::to_string(w); }

// Sixteen bytes are enough: the prefix, at most eight digits and the terminator take 11.
std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Stream formatting drops trailing zeros, so 0.1 prints as 0.1, where std::to_string would give
// 0.100000.
std::string seconds(const std::optional<double>& v) {
    if (!v) return "-";
    std::ostringstream os;
    os << *v;
    return os.str();
}

// The block drawn as a box: inputs on the left, outputs on the right.
void drawPorts(std::ostringstream& os, const std::string& name, const zhost::Declarations& d,
               const zhost::DataTypeRegistry& types) {
    std::vector<std::string> left, right;
    for (std::size_t i = 0; i < d.inputs.size(); ++i)
        left.push_back(types.nameOf(d.inputs[i].type) + "[" + width(d.inputs[i].width) + "] in" +
                       std::to_string(i));
    for (std::size_t i = 0; i < d.outputs.size(); ++i)
        right.push_back("out" + std::to_string(i) + " " + types.nameOf(d.outputs[i].type) + "[" +
                        width(d.outputs[i].width) + "]");
    // At least one row, so a block without ports still gets a box with a body.
    std::size_t lw = 0, rows = std::max<std::size_t>({left.size(), right.size(), 1});
    for (const auto& s : left) lw = std::max(lw, s.size());
    // The two extra characters keep the subtraction in the name row from wrapping below zero. A
    // four-letter name asks for 6, gets the minimum of 12, and is followed by 7 spaces.
    std::size_t inner = std::max<std::size_t>(name.size() + 2, 12);
    std::string pad(lw, ' ');
    os << "    " << pad << "  +" << std::string(inner, '-') << "+\n";
    os << "    " << pad << "  |" << ' ' << name << std::string(inner - name.size() - 1, ' ') << "|\n";
    for (std::size_t r = 0; r < rows; ++r) {
        std::string l = r < left.size() ? left[r] : "";
        std::string rr = r < right.size() ? right[r] : "";
        // Both left edges are three characters wide, so the box stays straight where the inputs
        // run out before the outputs.
        os << "    " << std::string(lw - l.size(), ' ') << l << (l.empty() ? "  |" : " >|")
           << std::string(inner, ' ') << (rr.empty() ? "|" : "|> ") << rr << "\n";
    }
    os << "    " << pad << "  +" << std::string(inner, '-') << "+\n";
}

}  // namespace

std::string toText(const RunReport& report) {
    std::ostringstream os;
    // Type names come from the run's own host, which must still be alive in the report: registered
    // types are known only there.
    const auto& types = report.host->types;
    int errors = 0;
    for (const auto& b : report.blocks) {
        os << b.name << " (" << b.sfunction << ")\n";
        const auto& u = b.update;
        if (u.ran) {
            const auto& d = u.decl;
            os << "  parameters: " << u.paramsGiven << " given, "
               << (d.paramsExpected ? std::to_string(*d.paramsExpected) : std::string("none"))
               << " expected\n";
            drawPorts(os, b.name, d, types);
            os << "  sample times: " << (d.sampleTimeCount ? std::to_string(*d.sampleTimeCount) : "-")
               << " declared";
            for (std::size_t i = 0; i < d.sampleTimes.size(); ++i)
                os << "; [" << i << "] period " << seconds(d.sampleTimes[i].period) << " offset "
                   << seconds(d.sampleTimes[i].offset);
            os << "\n";
            os << "  options: " << (d.options ? hex(*d.options) : "-");
            if (!d.callSystemOutputs.empty()) {
                os << "; function-call elements:";
                for (int el : d.callSystemOutputs) os << " " << el;
            }
            os << "\n";
            if (u.error) os << "  update failed: " << *u.error << "\n";
        }
        if (b.simulation.ran) {
            const auto& s = b.simulation;
            os << "  simulation: " << s.steps << " steps, " << s.outputsCalls << " output calls, "
               << s.updateCalls << " update calls\n";
            // Goes by the marked elements, not by the statistics. runModel stores no entry for an
            // element without activity, so a missing one prints as zeros.
            for (int el : s.marked) {
                auto it = s.elements.find(el);
                zhost::ElementStats st = it == s.elements.end() ? zhost::ElementStats{} : it->second;
                os << "    element " << el << ": enabled " << st.enables << "x, called " << st.calls
                   << "x\n";
            }
            if (s.error) os << "  simulation failed: " << *s.error << "\n";
        }
        if (b.codegen.ran) {
            if (b.codegen.record) os << zhost::layoutRecord(*b.codegen.record, "  ");
            if (b.codegen.error) os << "  code generation failed: " << *b.codegen.error << "\n";
        }
        if (b.account) {
            if (!b.account->printed.empty()) {
                os << "  printed:\n";
                // Split into lines so that each gets the indent; a final newline adds no empty
                // line.
                std::istringstream lines(b.account->printed);
                for (std::string line; std::getline(lines, line);) os << "    " << line << "\n";
            }
            for (const auto& f : b.account->faults) os << "  module fault: " << f << "\n";
            if (b.account->leaks()) os << "  host buffers left unreleased: " << b.account->leaks() << "\n";
        }
        // Counts blocks, not failures: a block that failed in two phases adds one, and so does one
        // with only a module fault or a leak.
        if (!b.ok()) ++errors;
        os << "\n";
    }
    os << report.blocks.size() << " blocks, " << errors << " with errors\n";
    return os.str();
}

}  // namespace zrun
