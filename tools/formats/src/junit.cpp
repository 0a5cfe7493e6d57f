// JUnit XML reports of validate's checks and of a run held against its golden file (see zfmt/junit.hpp).
#include <zfmt/junit.hpp>

#include <cstdio>
#include <sstream>

namespace zorva::formats {

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when none begins there.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Plain char may be signed; the ranges below need the byte as 0 to 255.
    const auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the length: 0xC3 >> 5 is 0x6, so two bytes. A continuation byte such
    // as 0x80 fits no pattern and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is refused here, before the loop below reads its
    // later bytes.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    // 0xC0 and 0xC1 could only spell characters that fit in one byte: C1 81 would be another form
    // of "A".
    if (n == 2 && c < 0xC2) return 0;  // overlong
    // The second byte decides what the lead byte alone cannot. U+FFFE and U+FFFF are well-formed
    // UTF-8, but XML 1.0 does not allow them as characters, so they count as invalid too.
    if (n == 3) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) return 0;                     // overlong, surrogate
        if (c == 0xEF && d == 0xBF && static_cast<unsigned char>(s[i + 2]) >= 0xBE) return 0;  // U+FFFE, U+FFFF
    }
    // F0 followed by less than 0x90 would encode a value below U+10000, and anything above F4 8F
    // lies beyond U+10FFFF, the last code point.
    if (n == 4) {
        const auto d = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xF0 && d < 0x90) || c > 0xF4 || (c == 0xF4 && d >= 0x90)) return 0;
    }
    return n;
}

// Escapes for an attribute value. Line breaks and tabs become character references because an XML
// parser turns literal ones in an attribute into blanks.
std::string xml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = utf8Length(s, i);
        // XML 1.0 forbids most control characters even as references, so they are spelled out as
        // visible text. Only one byte is consumed, and the next is judged afresh: a cut-off E2 82
        // at the end comes out as \xE2\xDD with DD being 82.
        if (n == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
            continue;
        }
        // The cases are all ASCII, where n is 1. The lead byte of a longer sequence matches none
        // of them and falls to the default, which copies the whole sequence.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

// Element text keeps its line breaks as they are.
std::string xmlText(std::string_view s) {
    // Reuses xml and turns back only its line break references. A "&#10;" already present in the
    // input cannot be mistaken for one, because xml has made it "&amp;#10;".
    std::string out = xml(s), plain;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 5, "&#10;") == 0) {
            plain += '\n';
            // Four here and one from the loop step over the five characters of the reference.
            i += 4;
        } else {
            plain += out[i];
        }
    }
    return plain;
}

std::string seconds(double s) {
    char b[32];
    // A negative duration is written as 0.000.
    std::snprintf(b, sizeof b, "%.3f", s < 0 ? 0.0 : s);
    return b;
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string firstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace

// The totals stand in the opening tags, ahead of the cases they sum up, so everything is counted
// before the first line is written.
void writeJunit(std::ostream& out, const std::string& name, const std::vector<JunitSuite>& suites) {
    using Outcome = JunitCase::Outcome;
    auto count = [](const std::vector<JunitCase>& cases, Outcome o) {
        std::size_t n = 0;
        for (const auto& c : cases) n += c.outcome == o ? 1 : 0;
        return n;
    };
    auto time = [](const std::vector<JunitCase>& cases) {
        double t = 0;
        for (const auto& c : cases) t += c.seconds;
        return t;
    };
    std::size_t tests = 0, failures = 0, skipped = 0;
    double total = 0;
    for (const auto& s : suites) {
        tests += s.cases.size();
        failures += count(s.cases, Outcome::Failure);
        skipped += count(s.cases, Outcome::Skipped);
        total += time(s.cases);
    }
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The errors attribute is fixed at 0 because JunitCase has no outcome for it: validateSuites
    // files a crash as a failure and tells it apart by type.
    out << "<testsuites name=\"" << xml(name) << "\" tests=\"" << tests << "\" failures=\"" << failures
        << "\" errors=\"0\" skipped=\"" << skipped << "\" time=\"" << seconds(total) << "\">\n";
    for (std::size_t k = 0; k < suites.size(); ++k) {
        const auto& s = suites[k];
        out << "  <testsuite name=\"" << xml(s.name) << "\" id=\"" << k << "\" tests=\"" << s.cases.size()
            << "\" failures=\"" << count(s.cases, Outcome::Failure) << "\" errors=\"0\" skipped=\""
            << count(s.cases, Outcome::Skipped) << "\" time=\"" << seconds(time(s.cases)) << "\">\n";
        if (!s.properties.empty()) {
            out << "    <properties>\n";
            for (const auto& [key, value] : s.properties)
                out << "      <property name=\"" << xml(key) << "\" value=\"" << xml(value) << "\"/>\n";
            out << "    </properties>\n";
        }
        for (const auto& c : s.cases) {
            out << "    <testcase name=\"" << xml(c.name) << "\" classname=\"" << xml(c.classname) << "\" time=\""
                << seconds(c.seconds) << "\"";
            // The testcase tag is still open here. A pass closes it at once, while the other
            // outcomes end the tag, add their child element and close it.
            switch (c.outcome) {
                case Outcome::Pass:
                    out << "/>\n";
                    break;
                case Outcome::Skipped:
                    out << ">\n      <skipped message=\"" << xml(firstLine(c.message)) << "\"/>\n    </testcase>\n";
                    break;
                case Outcome::Failure:
                    // The attribute gets one line only, and the full text goes into the element
                    // body through xmlText, where its line breaks survive.
                    out << ">\n      <failure message=\"" << xml(firstLine(c.message)) << "\" type=\"" << xml(c.type)
                        << "\">" << xmlText(c.detail) << "</failure>\n    </testcase>\n";
                    break;
            }
        }
        out << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
}

std::string replayCommand(const zorva::validate::Report& report, const std::string& module, const std::string& check) {
    // Quotes a word for the shell only if it holds a character outside the plain list. An empty
    // word is quoted as well, since it would otherwise vanish from the command line.
    auto word = [](const std::string& w) {
        const char* plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+:=@%,";
        if (!w.empty() && w.find_first_not_of(plain) == std::string::npos) return w;
        std::string q = "'";
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and
        // opens it again: it's becomes 'it'\''s'.
        for (char c : w) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    return "zorva-host validate " + word(module) + " --check " + word(check) + " --seed " +
           std::to_string(report.seed) + " --rounds " + std::to_string(report.rounds) + " --modules " +
           word(report.moduleDir);
}

std::vector<JunitSuite> validateSuites(const zorva::validate::Report& report) {
    using zorva::validate::Status;
    std::vector<JunitSuite> out;
    for (const auto& m : report.modules) {
        JunitSuite s{m.name,
                     {{"seed", std::to_string(report.seed)},
                      {"rounds", std::to_string(report.rounds)},
                      {"modules", report.moduleDir}},
                     {}};
        for (const auto& r : m.results) {
            // Starts as a pass; a status other than skip, fail or crash leaves it so. The message
            // is kept even then, but writeJunit does not print it for a pass.
            JunitCase c{r.id, "validate." + m.name, r.seconds, JunitCase::Outcome::Pass, {}, r.message, {}};
            if (r.status == Status::Skip) {
                c.outcome = JunitCase::Outcome::Skipped;
            } else if (r.status == Status::Fail || r.status == Status::Crash) {
                c.outcome = JunitCase::Outcome::Failure;
                c.type = zorva::validate::statusName(r.status);
                // The replay line needs the seed and rounds of this report, because they are what
                // the check ran with.
                c.detail = r.message + "\nreplay: " + replayCommand(report, m.name, r.id) + "\n";
            }
            s.cases.push_back(std::move(c));
        }
        out.push_back(std::move(s));
    }
    return out;
}

JunitSuite expectSuite(const std::string& model, const std::string& golden,
                       const std::vector<zorva::host::ReadBlock>& run, const zorva::runner::CodegenDiff& diff) {
    // Blocks by their Name field, as the comparison matches them (one without, by its position).
    std::vector<std::string> runBlocks;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const zorva::host::ReadValue* name = run[i].field("Name");
        // A block whose Name is absent or a list is called by its position from 1, so the first is
        // "#1". These names must agree with those in diff, or the loop below finds no differences
        // for the block.
        runBlocks.push_back(name && !name->list ? name->text : "#" + std::to_string(i + 1));
    }
    JunitSuite s{model, {{"golden", golden}}, {}};
    const std::string classname = "expect." + model;
    // Makes a failed case from a diff that holds only the part concerning it, so that its detail
    // does not repeat the differences of other blocks.
    auto failing = [&](const std::string& name, const std::string& message, const zorva::runner::CodegenDiff& part) {
        std::ostringstream text;
        zorva::runner::writeDiffText(text, part, golden, "this run");
        return JunitCase{name, classname, 0.0, JunitCase::Outcome::Failure, "differs", message, text.str()};
    };
    // Cases follow the order of the run. The whole diff is filtered by name for each block, and a
    // block for which nothing is left passes.
    for (const auto& name : runBlocks) {
        zorva::runner::CodegenDiff part;
        for (const auto& b : diff.blocks)
            if (b.name == name) part.blocks.push_back(b);
        for (const auto& a : diff.onlyAfter)
            if (a == name) part.onlyAfter.push_back(a);
        if (part.blocks.empty() && part.onlyAfter.empty())
            s.cases.push_back({name, classname, 0.0, JunitCase::Outcome::Pass, {}, {}, {}});
        else
            s.cases.push_back(failing(
                name, part.blocks.empty() ? "the block is not in " + golden : "the record differs from " + golden,
                part));
    }
    // These blocks are absent from the run, so the loop over runBlocks makes no case for them.
    for (const auto& name : diff.onlyBefore) {
        zorva::runner::CodegenDiff part;
        part.onlyBefore.push_back(name);
        s.cases.push_back(failing(name, "the block is in " + golden + " but not in this run", part));
    }
    // An empty orderBefore stands for no change of order, and then no case is added, not even a
    // passing one.
    if (!diff.orderBefore.empty()) {
        zorva::runner::CodegenDiff part;
        part.orderBefore = diff.orderBefore;
        part.orderAfter = diff.orderAfter;
        s.cases.push_back(
            failing("(order of the blocks)", "the blocks stand in another order than in " + golden, part));
    }
    return s;
}

}  // namespace zorva::formats
