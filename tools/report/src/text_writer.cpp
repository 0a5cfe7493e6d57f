// The report for people, from the report view: per block a short table, its ports drawn as a box,
// the settings record as it stands in the code-generation file, and errors in plain words; then
// the counts and lint's warnings.
#include <zreport/writers.hpp>
#include <zhost/settings.hpp>
#include <zrun/record.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <type_traits>

namespace zorva::report {

using namespace zorva::runner;

namespace {

// A text shown as printable shows it, appended without a copy of its own.
struct Shown {
    std::string_view text;
};
Shown shown(std::string_view text) { return {text}; }

// A label column: key padded to a fixed width (for a line that goes on after it).
struct Key {
    std::string_view name;
};
Key key(std::string_view k) { return {k}; }

// A word as hex() writes it ("0x%X"), without the formatter.
struct Hex {
    std::uint32_t value;
};

// "N one" or "N many", as zorva::texts::plural() writes it, without a string of its own.
struct Counted {
    std::size_t n;
    std::string_view one, many;
};

// A run of the same byte, and of spaces.
struct Repeat {
    std::size_t n;
    char c;
};
struct Spaces {
    std::size_t n;
};

// Whether every byte of s is printable ASCII, or a line break where lineBreaks: the others' marks
// or-ed in a byte, so that the loop has no branch and goes many bytes a step.
template <bool LineBreaks>
bool plainAscii(std::string_view s) {
    unsigned char other = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        const auto outside = static_cast<unsigned char>(static_cast<unsigned char>(b - 0x20) >= 0x5F);
        if constexpr (LineBreaks)
            other |= outside & static_cast<unsigned char>(b != '\n');
        else
            other |= outside;
    }
    return other == 0;
}

// The report's text, made in a buffer of its own and handed to the stream in large pieces: a
// stream's cost per insertion (its sentry and buffer calls) would otherwise be most of the
// writing, and a string's per append (its checks and terminator) much of the rest.
class Text {
public:
    Text() { more(64 * 1024); }
    Text& operator<<(std::string_view s) {
        put(s.data(), s.size());
        return *this;
    }
    Text& operator<<(const std::string& s) { return *this << std::string_view(s); }
    Text& operator<<(const char* s) { return *this << std::string_view(s); }
    Text& operator<<(char c) {
        *room(1) = c;
        ++end_;
        return *this;
    }
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, char> && !std::is_same_v<I, bool>)
    Text& operator<<(I v) {
        constexpr std::size_t kDigits = 24;  // a sign and the digits of any 64-bit number
        char* at = room(kDigits);
        end_ = std::to_chars(at, at + kDigits, v).ptr;
        return *this;
    }
    Text& operator<<(Key k) {
        constexpr std::size_t kWidth = 17;
        char* at = room(std::max(kWidth, 2 + k.name.size()));
        std::memset(at, ' ', kWidth);
        if (!k.name.empty()) std::memcpy(at + 2, k.name.data(), k.name.size());
        end_ = at + std::max(kWidth, 2 + k.name.size());
        return *this;
    }
    Text& operator<<(Repeat r) {
        std::memset(room(r.n), r.c, r.n);
        end_ += r.n;
        return *this;
    }
    Text& operator<<(Spaces s) { return *this << Repeat{s.n, ' '}; }
    Text& operator<<(Counted c) { return *this << c.n << ' ' << zorva::texts::noun(c.n, c.one, c.many); }
    Text& operator<<(Hex h) {
        char* at = room(10);
        *at++ = '0';
        *at++ = 'x';
        char* const digits = at;
        end_ = std::to_chars(at, at + 8, h.value, 16).ptr;
        for (char* c = digits; c != end_; ++c)
            if (*c >= 'a') *c = static_cast<char>(*c - 'a' + 'A');
        return *this;
    }
    Text& operator<<(Shown s) {
        // Printable ASCII (nearly every name and message) shows as it is.
        if (plainAscii<false>(s.text)) return *this << s.text;
        shown_.clear();
        appendPrintable(shown_, s.text);
        return *this << shown_;
    }
    std::size_t size() const { return static_cast<std::size_t>(end_ - buf_.get()); }
    // A record as it stands in the code-generation file (SettingsRecord::appendLayout with an
    // indent of four), each line as printable shows it: written in place, and gone through line by
    // line only when a byte of it would not stand for itself (a record's layout nearly always is
    // printable ASCII).
    void record(const SettingsRecord& r);
    // Room for a piece laid out before it is shown (a settings record, a box's name), kept from
    // block to block.
    std::string scratch;
    // The block's declarations read back, the same way kept from block to block.
    zorva::host::Declarations decl;
    // The texts beside a block's box, left and right (as many as the widest box yet).
    std::vector<std::string> left, right;
    std::vector<std::size_t> leftColumns;  // the columns each left text takes
    void writeTo(std::ostream& os) {
        os.write(buf_.get(), static_cast<std::streamsize>(size()));
        end_ = buf_.get();
    }

private:
    // Room for n bytes at the end, for the caller to write and then move end_ past.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(cap_ - end_) < n) more(n);
        return end_;
    }
    void put(const char* s, std::size_t n) {
        if (n == 0) return;
        std::memcpy(room(n), s, n);
        end_ += n;
    }
    void more(std::size_t n) {
        const std::size_t used = size(), capacity = static_cast<std::size_t>(cap_ - buf_.get());
        const std::size_t grown = std::max(2 * capacity, used + n);
        auto bigger = std::make_unique_for_overwrite<char[]>(grown);
        if (used) std::memcpy(bigger.get(), buf_.get(), used);
        buf_ = std::move(bigger);
        end_ = buf_.get() + used;
        cap_ = buf_.get() + grown;
    }
    std::unique_ptr<char[]> buf_;
    char* end_ = nullptr;
    char* cap_ = nullptr;
    std::string shown_;  // a text shown as printable, when it is not printable ASCII already
};

using zorva::texts::number;

// A sample time or offset: "unset", "inherited (-1)" where inherited names it so, or the time as
// number() writes it ("%g"); a whole number of at most six digits without the formatter, as "%g"
// writes those as the integer they are.
struct Seconds {
    const std::optional<double>& v;
    const char* inherited;
};

Text& operator<<(Text& os, Seconds s) {
    if (!s.v) return os << "unset";
    const double v = *s.v;
    if (v == INHERITED_SAMPLE_TIME && s.inherited) return os << s.inherited << " (-1)";
    if (v == std::floor(v) && std::fabs(v) < 1e6 && !(v == 0 && std::signbit(v))) return os << static_cast<long long>(v);
    return os << number(v);
}

// Each line of text as printable shows it (line breaks kept as such).
void lines(Text& os, std::string_view text, const char* indent) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        os << indent << shown(text.substr(at, end - at)) << "\n";
        at = end + 1;
    }
}

void Text::record(const SettingsRecord& r) {
    const std::size_t at = size();
    *this << "    SFcnParamSettings {\n";
    for (auto c = r.cursor(); !c.done(); c.advance()) {
        const EntryView v = c.view();
        char* line = room(8 + v.name.size());
        std::memcpy(line, "      ", 6);
        std::memcpy(line + 6, v.name.data(), v.name.size());
        line[6 + v.name.size()] = ' ';
        end_ = line + 7 + v.name.size();
        if (v.values)
            *this << zorva::host::layoutValue(*v.values);
        else if (v.bare)
            *this << v.text;
        else
            *this << zorva::host::quote(v.text);
        *this << '\n';
    }
    *this << "    }\n";
    const std::string_view laid(buf_.get() + at, size() - at);
    if (plainAscii<true>(laid)) return;
    scratch.assign(laid);
    end_ = buf_.get() + at;
    lines(*this, scratch, "");
}

// The columns a text takes of a line (a double-width character two).
std::size_t columnsOf(std::string_view s) { return zorva::texts::displayColumns(s); }

// A name for the box: printable, and at most kNameColumns columns ("..." ends a longer one).
constexpr std::size_t kNameColumns = 40;
std::string boxName(const std::string& name) {
    std::string text = printable(name);
    if (columnsOf(text) <= kNameColumns) return text;
    // Whole characters while they and "..." fit.
    std::size_t cut = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside one
        if (columnsOf(std::string_view(text).substr(0, i)) > kNameColumns - 3) break;
        cut = i;
    }
    return text.substr(0, cut) + "...";
}

// The same without a copy: a short name of printable ASCII alone (most are) is its own; another
// is made in room.
std::string_view boxName(const std::string& name, std::string& room) {
    if (name.size() <= kNameColumns &&
        std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return name;
    room = boxName(name);
    return room;
}

// The block as a box: inputs on the left (type[width], * for direct feedthrough), outputs right.
// Each side's texts are made in lists the Text keeps, the box's padding appended in place.
void drawPorts(Text& os, const std::string& blockName, const zorva::host::Declarations& d,
               const zorva::host::DataTypeRegistry& types, const PortLabels& labels) {
    if (d.inputs.empty() && d.outputs.empty()) {
        os << key("ports") << "none\n";
        return;
    }
    const std::string_view name = boxName(blockName, os.scratch);
    auto widthText = [](std::string& s, int w) {
        if (w == DYNAMICALLY_SIZED) {
            s += "any";
        } else {
            char buf[16];
            auto r = std::to_chars(buf, buf + sizeof buf, w);
            s.append(buf, r.ptr);
        }
    };
    auto index = [](std::string& s, std::size_t i) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, i);
        s.append(buf, r.ptr);
    };
    auto& left = os.left;
    auto& right = os.right;
    if (left.size() < d.inputs.size()) left.resize(d.inputs.size());
    if (os.leftColumns.size() < d.inputs.size()) os.leftColumns.resize(d.inputs.size());
    if (right.size() < d.outputs.size()) right.resize(d.outputs.size());
    // What a port stands for, where the block's facts say: before an input, after an output.
    std::size_t lw = 0;
    for (std::size_t i = 0; i < d.inputs.size(); ++i) {
        const auto& p = d.inputs[i];
        std::string& l = left[i];
        l.clear();
        if (i < labels.inputs.size()) l.append(labels.inputs[i]) += ' ';
        l += types.nameOf(p.type);
        l += '[';
        widthText(l, p.width);
        l += "] in";
        index(l, i);
        if (p.directFeedthrough.value_or(false)) l += '*';
        os.leftColumns[i] = columnsOf(l);
        lw = std::max(lw, os.leftColumns[i]);
    }
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
        const auto& p = d.outputs[i];
        std::string& r = right[i];
        r.assign("out");
        index(r, i);
        r += ' ';
        r += types.nameOf(p.type);
        r += '[';
        widthText(r, p.width);
        r += ']';
        if (i < labels.outputs.size()) (r += ' ').append(labels.outputs[i]);
    }
    const std::size_t nameColumns = columnsOf(name);
    const std::size_t inner = std::max<std::size_t>(nameColumns + 2, 10);
    const std::size_t rows = std::max(d.inputs.size(), d.outputs.size());
    // The legend of the inputs' mark, when there are inputs to mark.
    if (d.inputs.empty())
        os << "  ports\n";
    else
        os << key("ports") << "(* direct feedthrough)\n";
    auto edge = [&] { os << Spaces{4 + lw} << "  +" << Repeat{inner, '-'} << "+\n"; };
    edge();
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string_view l = r < d.inputs.size() ? std::string_view(left[r]) : std::string_view();
        os << Spaces{4 + lw - (r < d.inputs.size() ? os.leftColumns[r] : 0)} << l << (l.empty() ? "  |" : " >|");
        if (r == 0)
            os << ' ' << name << Spaces{inner - 1 - nameColumns};
        else
            os << Spaces{inner};
        if (r < d.outputs.size())
            os << "|> " << right[r] << "\n";
        else
            os << "|\n";
    }
    edge();
}

// The phases in which a block reported error text, in words ("while updating the model and
// generating code"): a module error that recurs in each phase is printed once.
std::string phasesOf(const BlockReport& b, const std::string& error) {
    std::vector<std::string> in;
    if (b.update.error == error) in.push_back("updating the model");
    if (b.simulation.ran && b.simulation.error == error) in.push_back("simulating");
    if (b.codegen.ran && b.codegen.error == error) in.push_back("generating code");
    return "while " + zorva::texts::listed(in);
}

void update(Text& os, const BlockReport& b, const PortLabels& labels, const std::string& refusal,
            const zorva::host::DataTypeRegistry& types) {
    const auto& u = b.update;
    u.decl.unpack(os.decl);
    const zorva::host::Declarations& d = os.decl;
    std::size_t marked = 0;
    for (const auto& t : d.tunable) marked += t.has_value();
    os << key("parameters") << u.paramsGiven << " given, ";
    if (d.paramsExpected)
        os << *d.paramsExpected << " expected";
    else
        os << "no count declared";
    if (marked) os << ", " << marked << " marked not tunable";
    os << "\n";
    if (u.error) {
        os << key("ERROR") << phasesOf(b, *u.error) << ": " << shown(*u.error) << "\n";
        // The block's own text stays as it is; which port and type it refused, and what it takes.
        if (!refusal.empty()) os << key("refused") << shown(refusal) << "\n";
        if (!d.paramsExpected || *d.paramsExpected != u.paramsGiven) return;
    }
    drawPorts(os, b.name, d, types, labels);
    os << key("sample times");
    if (d.sampleTimeCount) os << *d.sampleTimeCount << " declared";
    for (std::size_t i = 0; i < d.sampleTimes.size(); ++i)
        os << "; #" << i << " period " << Seconds{d.sampleTimes[i].period, "inherited"} << ", offset "
           << Seconds{d.sampleTimes[i].offset, nullptr};
    os << "\n";
    os << key("options");
    if (d.options)
        os << Hex{*d.options};
    else
        os << "unset";
    os << "; sim-state compliance ";
    if (d.simStateCompliance)
        os << *d.simStateCompliance << "\n";
    else
        os << "unset\n";
    if (!d.genericCalls.empty()) {
        os << key("host requests");
        for (std::size_t i = 0; i < d.genericCalls.size(); ++i) {
            const auto& c = d.genericCalls[i];
            os << (i ? ", " : "") << c.code << " (" << c.value;
            if (c.data) {
                os << ", [";
                for (std::size_t k = 0; k < c.data->size(); ++k) os << (k ? ", " : "") << (*c.data)[k];
                os << "]";
            }
            os << ")";
        }
        os << "\n";
    }
    if (!d.callSystemOutputs.empty()) {
        os << key("fcn-call") << "elements";
        for (int el : d.callSystemOutputs) {
            os << " " << el;
            if (el >= 0 && static_cast<std::size_t>(el) < labels.elements.size())
                os << " (" << labels.elements[static_cast<std::size_t>(el)] << ")";
        }
        os << " marked" << (d.explicitFcssCtrl.value_or(false) ? ", enabled by the block" : "") << "\n";
    }
    for (DTypeId id : d.registeredTypes)
        if (const auto* t = types.find(id))
            os << key("data type") << t->name << " registered, "
               << (t->size ? std::to_string(*t->size) + " bytes" : std::string("no size")) << "\n";
}

void simulation(Text& os, const BlockReport& b, const PortLabels& labels) {
    const SimulationResult& s = b.simulation;
    os << key("simulation") << Counted{static_cast<std::size_t>(s.steps), "step", "steps"}
       << ": mdlOutputs " << s.outputsCalls << "x, mdlUpdate " << s.updateCalls << "x\n";
    for (int el : s.marked) {
        auto it = s.elements.find(el);
        zorva::host::ElementStats st = it == s.elements.end() ? zorva::host::ElementStats{} : it->second;
        os << key("") << "element " << el;
        if (el >= 0 && static_cast<std::size_t>(el) < labels.elements.size())
            os << " (" << labels.elements[static_cast<std::size_t>(el)] << ")";
        os << ": enabled " << st.enables << "x, called " << st.calls << "x\n";
    }
    if (s.error && s.error != b.update.error)
        os << key("ERROR") << phasesOf(b, *s.error) << ": " << shown(*s.error) << "\n";
}

// One block's part of the report.
void block(Text& os, const BlockView& v, const zorva::host::DataTypeRegistry& types) {
    const BlockReport& b = *v.run;
    os << shown(b.name) << " (" << b.sfunction << "): " << (b.ok() ? "ok" : "ERROR") << "\n";
    if (b.update.ran) update(os, b, *v.labels, refusalOf(v), types);
    if (b.simulation.ran) simulation(os, b, *v.labels);
    if (b.codegen.ran) {
        if (b.codegen.record) {
            os << key("record") << Counted{b.codegen.record->size(), "entry", "entries"} << "\n";
            os.record(*b.codegen.record);
        }
        const auto& e = b.codegen.error;
        if (e && e != b.update.error && e != b.simulation.error)
            os << key("ERROR") << phasesOf(b, *e) << ": " << shown(*e) << "\n";
    }
    // Read as the const account it is: its texts' part is made by nothing here.
    if (const zorva::host::BlockAccount* a = b.account.get()) {
        if (!a->printed().empty()) {
            os << "  printed\n";
            lines(os, a->printed(), "    ");
        }
        for (const auto& f : a->faults()) os << key("MODULE FAULT") << shown(f) << "\n";
        if (a->leaks()) os << key("LEAK") << a->leaks() << " host buffer(s) never released\n";
    }
    for (const auto& w : b.warnings) os << key("WARNING") << shown(w) << "\n";
    os << "\n";
}

// The run as a whole, after the blocks: the counts, the failing blocks, lint's warnings and what
// --strict made of the warnings.
void summary(Text& os, const ReportView& view) {
    const Summary& s = view.summary;
    os << zorva::texts::plural(s.blocks, "block", "blocks") << ", " << s.failing << " with errors\n";
    if (s.failing) {
        os << "blocks with errors:\n";
        for (const auto& v : view.blocks)
            if (!v.run->ok()) os << "  " << shown(v.run->name) << " (" << v.run->sfunction << ")\n";
    }
    // One list of every finding, lint's and the wiring's, each naming its block.
    if (!s.findings.empty()) {
        os << "\nwarnings: " << s.findings.size() << "\n";
        for (const auto& f : s.findings) os << "warning [" << f.rule << "]: " << shown(f.message) << "\n";
    }
    if (s.strict && s.warnings() > 0 && s.run->ok()) {
        os << "--strict: " << zorva::texts::plural(s.warnings(), "warning", "warnings") << ", exit status 1:";
        for (std::size_t i = 0; i < s.findings.size(); ++i) {
            const auto& f = s.findings[i];
            os << (i ? ", [" : " [") << f.rule << "]";
            for (const auto& b : f.blocks) os << " " << shown(zorva::texts::quoted(b));
        }
        os << "\n";
    }
}

}  // namespace

void writeText(std::ostream& os, const ReportView& view) {
    const auto& types = view.summary.run->host->types;
    Text text;
    for (const auto& v : view.blocks) {
        block(text, v, types);
        if (text.size() >= 64 * 1024) text.writeTo(os);
    }
    summary(text, view);
    text.writeTo(os);
}

}  // namespace zorva::report
