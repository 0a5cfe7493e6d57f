// Blocks drawn as SVG for the HTML report and the block reference.
#include "markup.hpp"

#include <zreport/drawing.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <array>

namespace zorva::report {

namespace {

// Geometry, in pixels. Labels are set in a monospace face, so a text's width follows from its
// number of characters.
constexpr double kChar = 6.7;          // width of a character at 11 px
constexpr double kNameChar = 7.6;      // of the block name, bold at 12 px
constexpr int kRow = 22;               // one port per row
constexpr int kHead = 36;              // the block's name and kind above its port rows
constexpr int kStub = 26;              // the line of a port outside the box
constexpr int kTop = 10;               // room for the badge above the box
constexpr std::size_t kMaxLabel = 28;  // characters of a label or name before it is cut with "…"

// Written as it is into the svg's font-family attribute, so it must hold no double quote and no
// character that markup gives a meaning.
const char* kFont = "ui-monospace,SFMono-Regular,Menlo,Consolas,monospace";

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes are not UTF-8.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // Through unsigned char, since a plain char may be signed and a byte of 0x80 or more would
    // then shift and compare as a negative number. The caller must pass i < s.size().
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A
    // continuation byte (0x80 to 0xBF) or a byte from 0xF8 up fits none of the forms and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid, and this test keeps the loop
    // below from reading past the end.
    if (n == 0 || i + n > s.size()) return 0;
    // The value starts with the bits of the first byte that are not the length mark; each
    // following byte adds six more.
    unsigned long cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d >> 6) != 0x2) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
    static constexpr unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    // least[n] is the smallest value that needs n bytes. The bytes C0 80 decode to 0, which is
    // below least[2] = 0x80, so they are refused.
    if (cp < least[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return n;
}

// The number of characters the text shows as (each invalid byte one replacement character).
std::size_t shownLength(std::string_view s) {
    // Counts just as appendMarkup() writes: one for each valid sequence, one for each byte outside
    // of one. The widths of the drawing rest on the two agreeing.
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); ++count) {
        std::size_t n = utf8Length(s, i);
        i += n ? n : 1;
    }
    return count;
}

// The cut for texts in the drawing. Names take 40 characters, labels inside the box 20, and the
// types outside it the default.
std::string clip(std::string_view s, std::size_t most = kMaxLabel) { return clipText(s, most); }

}  // namespace

// Cuts between characters, never inside a UTF-8 sequence. The "…" is counted in most, so with most
// = 28 a text of 30 characters keeps 27 and the "…". A text that fits comes back as it is, invalid
// bytes included; escaping is left to the writer.
std::string clipText(std::string_view s, std::size_t most) {
    if (shownLength(s) <= most) return std::string(s);
    std::size_t i = 0;
    // Stops one character short of most to leave room for the "…". Writing count + 1 < most rather
    // than count < most - 1 keeps most = 0 from wrapping round.
    for (std::size_t count = 0; count + 1 < most && i < s.size(); ++count) {
        std::size_t n = utf8Length(s, i);
        i += n ? n : 1;
    }
    return std::string(s.substr(0, i)) + "\xE2\x80\xA6";
}

namespace {

Decimal num(double v) { return Decimal(v); }

// Svg::piece(TypeOf) writes the same text straight into a title, so a change here has to be made
// there too.
std::string widthText(int w) { return w == DYNAMICALLY_SIZED ? "any" : std::to_string(w); }

// For example "double[3]", or "double[any]" for a port sized by its connection. Not escaped here:
// Svg::text() does that when the text is drawn.
std::string portType(const PortPicture& p) { return p.type + "[" + widthText(p.width) + "]"; }

// The text inside the box beside a port: what it stands for, else its direction and index (the
// function-call output: its type and width).
std::string inside(const PortPicture& port, const char* prefix, std::size_t index) {
    // The same function serves for measuring and for drawing, so the box is as wide as what is put
    // in it. Indices count from 0: the first input without a label shows "in0".
    if (!port.label.empty()) return clip(port.label, 20);
    if (port.type == "fcn_call") return "fcn_call[" + widthText(port.width) + "]";
    return prefix + std::to_string(index);
}

// Both point at string literals, so a copy may be kept freely. The colour goes into an attribute
// without escaping.
struct Attached {
    const char* text;
    const char* colour;
};

// Compares with the names subsystemName() gives, so the two must change together. An element that
// is not marked says so whatever is attached to it, and a name not listed here reads like "ok".
Attached attachedText(const ElementPicture& e) {
    if (!e.marked) return {"not marked", "#8a8f98"};
    if (e.attached == "ok") return {"subsystem", "#1f7a3a"};
    if (e.attached == "no-enable") return {"subsystem, no enable function", "#1f5f9a"};
    if (e.attached == "fails") return {"subsystem, enable fails", "#b3261e"};
    if (e.attached == "errors") return {"subsystem, enable sets an error", "#b3261e"};
    if (e.attached == "none") return {"nothing attached", "#8a8f98"};
    return {"subsystem", "#1f7a3a"};
}

// The element's number, then its label if it has one, cut to 20 characters. Used both to size the
// element boxes and to fill them.
std::string elementText(const ElementPicture& e) {
    std::string text = std::to_string(e.element);
    if (!e.label.empty()) text.append(" ").append(clip(e.label, 20));
    return text;
}

class Svg {
public:
    explicit Svg(std::string& out) : os(out) {}
    Markup os;
    // The text is escaped, but extra is written as it stands: it must be finished attributes,
    // starting with a space to part them from the one before.
    void text(double x, double y, std::string_view s, std::string_view extra = {}) {
        os << "<text x=\"" << num(x) << "\" y=\"" << num(y) << "\"" << extra << ">" << esc(s) << "</text>";
    }
    void line(double x1, double y1, double x2, double y2, std::string_view extra = {}) {
        os << "<line x1=\"" << num(x1) << "\" y1=\"" << num(y1) << "\" x2=\"" << num(x2) << "\" y2=\"" << num(y2)
           << "\"" << extra << "/>";
    }
    // An arrowhead pointing right, its tip at (x, y).
    void arrow(double x, double y, const char* fill) {
        // Six pixels long and seven high: a tip at (100, 57) gives the corners (94, 53.5) and (94,
        // 60.5).
        os << "<path d=\"M" << num(x - 6) << " " << num(y - 3.5) << "L" << num(x) << " " << num(y) << "L" << num(x - 6)
           << " " << num(y + 3.5) << "Z\" fill=\"" << fill << "\"/>";
    }
    // SVG takes a title as the description of the element it stands in, so it is written right
    // after the opening of its svg or g element.
    void title(std::string_view s) { os << "<title>" << esc(s) << "</title>"; }
    // A title of pieces, each escaped as it is written: where pieces meet, one of them is ASCII
    // punctuation, so this writes the bytes the joined text escaped gives, without joining it.
    template <class... Pieces>
    void titleOf(const Pieces&... pieces) {
        // The fold over the comma operator writes the pieces from left to right, in the order they
        // were passed.
        os << "<title>";
        (piece(pieces), ...);
        os << "</title>";
    }
    // A port's type and width, as portType() gives them.
    struct TypeOf {
        // Only a reference, meant to be made within the call to titleOf(); it must not outlive the
        // port.
        const PortPicture& port;
    };

private:
    // The overloads sort the pieces by type: text is escaped, while numbers go out as they are
    // because digits and a minus sign need no escaping.
    void piece(std::string_view s) { os << esc(s); }
    void piece(std::size_t n) { os << n; }
    void piece(int n) { os << n; }
    // Must stay in step with portType() and widthText(). Only the type's name is escaped; the
    // brackets and the width cannot hold markup.
    void piece(const TypeOf& t) {
        os << esc(t.port.type) << '[';
        if (t.port.width == DYNAMICALLY_SIZED)
            os << "any";
        else
            os << t.port.width;
        os << ']';
    }
};

}  // namespace

// These names are what attachedText() compares with and what the drawing puts in data-attached.
// There is no default case, so a compiler can warn when a kind is added and not named here.
const char* subsystemName(zorva::host::SubsystemKind kind) {
    switch (kind) {
        case zorva::host::SubsystemKind::Ok:
            return "ok";
        case zorva::host::SubsystemKind::NoEnable:
            return "no-enable";
        case zorva::host::SubsystemKind::Fails:
            return "fails";
        case zorva::host::SubsystemKind::Errors:
            return "errors";
        case zorva::host::SubsystemKind::None:
            return "none";
    }
    // Reached only by a value that is none of the enumerators; it is then named like Ok.
    return "ok";
}

std::string escapeMarkup(std::string_view s) {
    std::string out;
    // Leaves an eighth more room than the text, so a text with few escaped characters needs no
    // second allocation: 80 bytes reserve 90.
    out.reserve(s.size() + s.size() / 8);
    appendMarkup(out, s);
    return out;
}

namespace {
// Bytes that stand for themselves in markup: printable ASCII but & < > " ', and line breaks and tabs.
constexpr auto kPlainBytes = [] {
    // Filled at compile time, so appendMarkup() decides on each byte with one table lookup. All
    // bytes from 0x80 up stay false and go on to the UTF-8 test.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
    for (unsigned char c : {'&', '<', '>', '"', '\''}) plain[c] = false;
    plain['\n'] = plain['\t'] = true;
    return plain;
}();
// Takes an unsigned char, so the index always lies within the 256 entries.
constexpr bool plainByte(unsigned char c) { return kPlainBytes[c]; }
}  // namespace

// Copies unchanged runs in one piece and stops only at bytes that need replacing. For "a<b" the
// run "a" is written at i = 1, then the entity, and plain moves to 2, so the last append writes
// "b". s must not be a view into out, because out may move its bytes as it grows.
void appendMarkup(std::string& out, std::string_view s) {
    std::size_t plain = 0;  // start of the run of bytes written as they are
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (plainByte(c)) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // A valid sequence of several bytes stays in the current run and is copied with it.
            // When this gives 0, the byte falls through to the replacement below.
            if (std::size_t n = utf8Length(s, i)) {
                i += n;
                continue;
            }
        }
        // Writes the run before the byte being replaced. It is empty when two such bytes follow
        // each other.
        out.append(s.data() + plain, i - plain);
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
                // The numeric form, because the named entity for the apostrophe is not part of
                // older HTML.
                out += "&#39;";
                break;
            default:
                // Line breaks and tabs never come here, as plainByte() lets them through. A
                // carriage return does, and is shown as a picture.
                if (c < 0x20 || c == 0x7F) {
                    // The control picture of the character (U+2400 + c, U+2421 for DEL).
                    unsigned cp = c == 0x7F ? 0x2421 : 0x2400 + c;
                    // The value always needs three bytes in UTF-8. A carriage return, 0x0D, gives
                    // U+240D, written as E2 90 8D.
                    out += static_cast<char>(0xE0 | (cp >> 12));
                    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    // U+FFFD in UTF-8. Just one byte is consumed, so a broken sequence of two
                    // bytes gives two of them, which is what shownLength() counts.
                    out += "\xEF\xBF\xBD";  // a byte that begins no UTF-8 character
                }
        }
        // Steps over the replaced byte and starts the next run behind it; without moving plain,
        // the byte would be copied as well.
        plain = ++i;
    }
    out.append(s.data() + plain, s.size() - plain);
}

// For callers that do not hold the block's declarations. Unpacking them makes lists anew, so a
// caller that has them already uses the overload below.
BlockPicture pictureOf(const zorva::runner::BlockReport& b, const zorva::runner::ModelBlock& model,
                       const zorva::host::DataTypeRegistry& types, const zorva::runner::PortLabels& labels) {
    return pictureOf(b, b.update.decl.unpack(), model, types, labels);
}

// d must be the declarations of b itself. The warnings are not filled in here: they come from
// findings on the whole model, and the caller adds them.
BlockPicture pictureOf(const zorva::runner::BlockReport& b, const zorva::host::Declarations& d,
                       const zorva::runner::ModelBlock& model, const zorva::host::DataTypeRegistry& types,
                       const zorva::runner::PortLabels& labels) {
    BlockPicture p;
    p.name = b.name;
    p.kind = b.sfunction;
    // A block refused before it declared its ports (a parameter count it does not take) is drawn
    // without them.
    p.declared = b.update.ran && (!b.update.error || !d.paramsExpected || *d.paramsExpected == b.update.paramsGiven);
    // There may be fewer labels than ports. A port beyond the list gets an empty label, which the
    // drawing replaces with its direction and index.
    auto label = [](const std::vector<std::string>& l, std::size_t i) { return i < l.size() ? l[i] : std::string(); };
    if (p.declared) {
        for (std::size_t i = 0; i < d.inputs.size(); ++i)
            p.inputs.push_back({label(labels.inputs, i), types.nameOf(d.inputs[i].type), d.inputs[i].width,
                                d.inputs[i].directFeedthrough.value_or(false)});
        for (std::size_t i = 0; i < d.outputs.size(); ++i)
            p.outputs.push_back({label(labels.outputs, i), types.nameOf(d.outputs[i].type), d.outputs[i].width, false});
        // Only output 0 can be the function-call output. Setting this just when there is an output
        // 0 is what lets appendBlockSvg() read outputs[0] and subtract 1 from the count of
        // outputs.
        p.functionCall = !d.outputs.empty() && d.outputs[0].type == SS_FCN_CALL;
        if (p.functionCall) {
            // A width not settled yet is negative, and max() turns it into no elements.
            for (int el = 0; el < std::max(d.outputs[0].width, 0); ++el) {
                ElementPicture e;
                e.element = el;
                e.label = label(labels.elements, static_cast<std::size_t>(el));
                // Marked means that the block listed this element among its call system outputs;
                // the others are drawn too, but dashed and grey.
                e.marked = std::find(d.callSystemOutputs.begin(), d.callSystemOutputs.end(), el) !=
                           d.callSystemOutputs.end();
                auto it = model.subsystems.find(el);
                // An element the model says nothing about counts as having a working subsystem.
                // "none" appears only where the model states it.
                e.attached = subsystemName(it == model.subsystems.end() ? zorva::host::SubsystemKind::Ok : it->second);
                p.elements.push_back(std::move(e));
            }
        }
        p.enabledByBlock = d.explicitFcssCtrl.value_or(false);
    }
    // Taken whether or not the ports were declared, so a block refused early is still drawn with
    // its errors.
    p.errors = errorsOf(b);
    return p;
}

// The phases' errors come first, then module faults, then the count of unreleased buffers. The
// page's list of errors and the block's own section both call this, so they show the same items.
std::vector<std::string> errorsOf(const zorva::runner::BlockReport& b) {
    // An error met in several phases (a module's refusal that recurs) is one item with each phase.
    std::vector<std::pair<std::vector<std::string>, std::string>> byText;
    // Compares whole texts: the same error in update and simulation becomes one item naming both
    // phases, while texts that differ in one character stay two.
    auto add = [&](const char* phase, const std::optional<std::string>& error) {
        if (!error) return;
        for (auto& [phases, text] : byText)
            if (text == *error) {
                phases.push_back(phase);
                return;
            }
        byText.push_back({{phase}, *error});
    };
    // The order of these three calls sets the order of the items and of the phases named within
    // one.
    add("update", b.update.error);
    add("simulation", b.simulation.error);
    add("code generation", b.codegen.error);
    std::vector<std::string> errors;
    for (const auto& [phases, text] : byText) errors.push_back(zorva::texts::listed(phases) + ": " + text);
    // A block may have no account, and then there are neither faults nor leaks to add.
    if (const zorva::host::BlockAccount* a = b.account.get()) {  // read as const: nothing made
        for (const auto& f : a->faults()) errors.push_back("module fault: " + f);
        if (a->leaks()) errors.push_back(std::to_string(a->leaks()) + " host buffer(s) never released");
    }
    return errors;
}

std::string blockSvg(const BlockPicture& p) {
    std::string out;
    appendBlockSvg(out, p);
    return out;
}

// Measures each text first, derives the box and the margins from the longest ones, and only then
// writes. Measuring and writing must use the same text functions, or labels run over the edges.
// The drawing is added to what out already holds.
void appendBlockSvg(std::string& out, const BlockPicture& p) {
    // The rows on the right: the elements of the function-call output (its port spans them), then
    // the other outputs.
    const std::size_t firstData = p.functionCall ? 1 : 0;
    // A function-call output without elements still takes one row, for its own line.
    const std::size_t elementRows = p.functionCall ? std::max<std::size_t>(p.elements.size(), 1) : 0;
    // Three elements and two further outputs give 3 + (3 - 1) = 5 rows. The subtraction relies on
    // functionCall being set only when there is an output; otherwise it would wrap round.
    const std::size_t rightRows = elementRows + (p.outputs.size() - firstData);
    // At least one row, so a block without ports has room for the note that says so.
    const std::size_t rows = std::max({p.inputs.size(), rightRows, std::size_t{1}});

    // Longest texts in characters: types left of the box, labels inside at either side, types
    // right of it. They become pixels further down.
    std::size_t leftChars = 0, insideLeft = 0, insideRight = 0, rightChars = 0;
    for (std::size_t i = 0; i < p.inputs.size(); ++i) {
        leftChars = std::max(leftChars, shownLength(clip(portType(p.inputs[i]))));
        insideLeft = std::max(insideLeft, shownLength(inside(p.inputs[i], "in", i)));
    }
    for (std::size_t i = 0; i < p.outputs.size(); ++i) {
        insideRight = std::max(insideRight, shownLength(inside(p.outputs[i], "out", i)));
        // The function-call output shows its type inside the box, so it takes no part in the width
        // needed outside.
        if (i >= firstData) rightChars = std::max(rightChars, shownLength(clip(portType(p.outputs[i]))));
    }
    double elementBox = 0;
    // All element boxes share the width of the longest text, with 6 pixels free on each side of
    // it.
    for (const auto& e : p.elements) elementBox = std::max(elementBox, shownLength(elementText(e)) * kChar + 12);
    double elementsWidth = 0;
    for (const auto& e : p.elements)
        elementsWidth = std::max(elementsWidth, 14 + elementBox + 10 + shownLength(attachedText(e).text) * kChar);

    // Cut for the box only; the drawing's title carries both in full.
    const std::string name = clip(p.name, 40), kind = clip(p.kind, 40);
    // Margin, longest type, gap and port line. With "double[1]" as the longest, 9 characters, this
    // is 8 + 60.3 + 6 + 26 = 100.3.
    const double left = p.inputs.empty() ? 8 : 8 + leftChars * kChar + 6 + kStub;
    // The widest of four needs: a least width, the name, the kind, and the labels of both sides
    // next to each other. A name of 20 characters asks for 20 * 7.6 + 24 = 176.
    double boxW = std::max({110.0, shownLength(name) * kNameChar + 24, shownLength(kind) * kChar + 24,
                            (insideLeft + insideRight) * kChar + 30});
    // 22 is the number of characters in "enables its subsystems", the line drawn at the foot of
    // the box.
    if (p.enabledByBlock) boxW = std::max(boxW, 22 * kChar + 16);
    // Three rows give 36 + 66 + 4 = 106. The foot line needs 10 more, so that it does not run into
    // the last row.
    const double boxH = kHead + rows * kRow + (p.enabledByBlock ? 14 : 4);
    // Ordinary outputs and elements both begin at the end of the port line, so the wider of the
    // two decides.
    const double right = p.outputs.empty() ? 8 : kStub + std::max(rightChars * kChar + 6, elementsWidth) + 8;
    const double width = left + boxW + right;
    const double height = kTop + boxH + 6;
    const bool errors = !p.errors.empty(), warnings = !p.warnings.empty();
    const char* frame = errors ? "#b3261e" : warnings ? "#b26a00" : "#3b4252";

    Svg s(out);
    s.os << "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"zorva-block\" width=\"" << num(width) << "\" height=\""
         << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height) << "\" role=\"img\" data-inputs=\""
         << p.inputs.size() << "\" data-outputs=\"" << p.outputs.size() << "\" data-elements=\"" << p.elements.size()
         << "\" data-errors=\"" << p.errors.size() << "\" data-warnings=\"" << p.warnings.size() << "\" font-family=\""
         << kFont << "\" font-size=\"11\">";
    s.titleOf(p.name, " (", p.kind, ")");
    const double top = kTop;
    s.os << "<rect class=\"box\" x=\"" << num(left) << "\" y=\"" << num(top) << "\" width=\"" << num(boxW)
         << "\" height=\"" << num(boxH) << "\" rx=\"4\" fill=\"" << (errors ? "#fdf0ef" : "#f6f8fb") << "\" stroke=\""
         << frame << "\" stroke-width=\"" << (errors || warnings ? "2" : "1.2") << "\"/>";
    s.text(left + boxW / 2, top + 16, name,
           " text-anchor=\"middle\" font-size=\"12\" font-weight=\"bold\" fill=\"#1b1f24\"");
    s.text(left + boxW / 2, top + 29, kind, " text-anchor=\"middle\" fill=\"#5c6370\"");
    // Written where the first port row would be. The two texts tell a block that has no ports from
    // one that never got as far as declaring them.
    if (!p.declared || (p.inputs.empty() && p.outputs.empty()))
        s.text(left + boxW / 2, top + kHead + 14, p.declared ? "no ports" : "ports not declared",
               " text-anchor=\"middle\" font-style=\"italic\" fill=\"#8a8f98\"");

    // The middle of a row: row 0 lies at 10 + 36 + 11 = 57, row 2 at 101.
    auto rowY = [&](std::size_t r) { return top + kHead + r * kRow + kRow / 2.0; };
    for (std::size_t i = 0; i < p.inputs.size(); ++i) {
        const auto& in = p.inputs[i];
        double y = rowY(i);
        s.os << "<g class=\"port input\" data-port=\"" << i << "\" data-feedthrough=\"" << (in.feedthrough ? 1 : 0)
             << "\">";
        if (in.label.empty())
            s.titleOf("input ", i, ": ", Svg::TypeOf{in}, in.feedthrough ? ", direct feedthrough" : "");
        else
            s.titleOf("input ", i, " (", in.label, "): ", Svg::TypeOf{in},
                      in.feedthrough ? ", direct feedthrough" : "");
        s.line(left - kStub, y, left, y, " stroke=\"#3b4252\" stroke-width=\"1.2\"");
        s.arrow(left, y, "#3b4252");
        // The dot sits at the outer end of the port's line, away from the arrowhead at the box.
        if (in.feedthrough)
            s.os << "<circle cx=\"" << num(left - kStub) << "\" cy=\"" << num(y) << "\" r=\"3.2\" fill=\"#c2185b\"/>";
        // Anchored at its end, so types of any length finish 6 pixels before the line. The 4
        // pixels added to y put the baseline below the line, which centres the text on it.
        s.text(left - kStub - 6, y + 4, clip(portType(in)), " text-anchor=\"end\" fill=\"#1b1f24\"");
        s.text(left + 6, y + 4, inside(in, "in", i), " fill=\"#5c6370\"");
        s.os << "</g>";
    }
    const double edge = left + boxW;
    std::size_t row = 0;
    if (p.functionCall) {
        const auto& fc = p.outputs[0];
        double y = rowY(0);
        // The x of the vertical line from which the elements branch off.
        double bus = edge + kStub;
        s.os << "<g class=\"port output fcn\" data-port=\"0\">";
        s.titleOf("output 0: function-call output, ", p.elements.size(), " element(s)",
                  p.enabledByBlock ? ", the block enables its subsystems" : "");
        s.line(edge, y, bus, y, " stroke=\"#6a3fb5\" stroke-width=\"1.6\"");
        s.text(edge - 6, y + 4, inside(fc, "out", 0), " text-anchor=\"end\" fill=\"#6a3fb5\"");
        // Runs from the port's row to that of the last element. With a single element both ends
        // meet and nothing is seen of it.
        if (!p.elements.empty())
            s.line(bus, y, bus, rowY(p.elements.size() - 1), " stroke=\"#6a3fb5\" stroke-width=\"1.6\"");
        s.os << "</g>";
        for (const auto& e : p.elements) {
            // The first element shares row 0 with the port; row then goes on counting, so the
            // other outputs follow below the last element.
            double ey = rowY(row++);
            Attached a = attachedText(e);
            s.os << "<g class=\"element\" data-element=\"" << e.element << "\" data-marked=\"" << (e.marked ? 1 : 0)
                 << "\" data-attached=\"" << esc(e.attached) << "\">";
            if (e.label.empty())
                s.titleOf("element ", e.element, ": ", a.text);
            else
                s.titleOf("element ", e.element, " (", e.label, "): ", a.text);
            s.line(
                bus, ey, bus + 14, ey,
                e.marked ? " stroke=\"#6a3fb5\" stroke-width=\"1.6\"" : " stroke=\"#8a8f98\" stroke-dasharray=\"3 2\"");
            s.os << "<rect x=\"" << num(bus + 14) << "\" y=\"" << num(ey - 8) << "\" width=\"" << num(elementBox)
                 << "\" height=\"16\" rx=\"3\" fill=\"" << (e.marked ? "#efe9fa" : "#f3f4f6") << "\" stroke=\""
                 << (e.marked ? "#6a3fb5" : "#8a8f98") << "\"" << (e.marked ? "" : " stroke-dasharray=\"3 2\"") << "/>";
            s.text(bus + 20, ey + 4, elementText(e), e.marked ? " fill=\"#3d2470\"" : " fill=\"#8a8f98\"");
            s.text(bus + 14 + elementBox + 6, ey + 4, a.text, std::string(" fill=\"") + a.colour + "\"");
            s.os << "</g>";
        }
        // Uses up the row kept for a port without elements, as elementRows counted it; otherwise
        // the next output would be drawn over it.
        if (p.elements.empty()) ++row;
    }
    for (std::size_t i = firstData; i < p.outputs.size(); ++i) {
        const auto& out = p.outputs[i];
        double y = rowY(row++);
        s.os << "<g class=\"port output\" data-port=\"" << i << "\">";
        if (out.label.empty())
            s.titleOf("output ", i, ": ", Svg::TypeOf{out});
        else
            s.titleOf("output ", i, " (", out.label, "): ", Svg::TypeOf{out});
        s.line(edge, y, edge + kStub, y, " stroke=\"#3b4252\" stroke-width=\"1.2\"");
        s.arrow(edge + kStub, y, "#3b4252");
        s.text(edge + kStub + 6, y + 4, clip(portType(out)), " fill=\"#1b1f24\"");
        s.text(edge - 6, y + 4, inside(out, "out", i), " text-anchor=\"end\" fill=\"#5c6370\"");
        s.os << "</g>";
    }
    if (p.enabledByBlock)
        s.text(left + boxW / 2, top + boxH - 6, "enables its subsystems",
               " text-anchor=\"middle\" font-size=\"9\" fill=\"#6a3fb5\"");
    if (errors || warnings) {
        std::string all;
        // The inner parentheses matter: they join the prefix to a std::string first, since two
        // plain character pointers cannot be added.
        for (const auto& e : p.errors) all += (all.empty() ? "" : "\n") + ("error: " + e);
        for (const auto& w : p.warnings) all += (all.empty() ? "" : "\n") + ("warning: " + w);
        std::size_t count = p.errors.size() + p.warnings.size();
        // Written last so that it lies over the frame. Its centre is the box's upper right corner,
        // and with radius 9 at y = 10 it just stays within the top edge.
        s.os << "<g class=\"badge\">";
        s.title(all);
        s.os << "<circle cx=\"" << num(edge) << "\" cy=\"" << num(top) << "\" r=\"9\" fill=\"" << frame << "\"/>";
        // A count of 12 shows as "9+", because the circle has room for two characters; its title
        // still lists every message.
        s.text(edge, top + 4, count > 9 ? "9+" : std::to_string(count),
               " text-anchor=\"middle\" font-size=\"10\" font-weight=\"bold\" fill=\"#ffffff\"");
        s.os << "</g>";
    }
    s.os << "</svg>";
}

}  // namespace zorva::report
