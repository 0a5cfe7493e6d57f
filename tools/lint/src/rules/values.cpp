// Rules on the texts of a block's parameters, judged by the block's own table: what the block will
// not read as written, and parameters the named form left out.
#include "../rule.hpp"

#include <zrun/names.hpp>

#include <cctype>
#include <charconv>
#include <cstdio>

namespace zorva::lint {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) { return zorva::texts::equalIgnoringCase(a, b); }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string judgeCount(const zorva::Param& p, std::string_view text) {
    // The text is quoted only for what is wrong with it: most counts are written as meant.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        return quote(text) + " has a sign; write the count as digits only";
    std::size_t digits = i;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits == i) return quote(text) + " does not begin with a whole number";
    std::string_view number = text.substr(i, digits - i);
    std::string_view rest = text.substr(digits);
    if (i > 0) return quote(text) + " has blanks before its digits; write the count as digits only";
    if (!rest.empty()) {
        bool exponent = (rest[0] == 'e' || rest[0] == 'E') && rest.size() > 1 &&
                        (std::isdigit(static_cast<unsigned char>(rest[1])) || rest[1] == '+' || rest[1] == '-');
        if (exponent)
            return quote(text) + " is read as " + std::string(number) +
                   ": an exponent is not read; write the count as digits";
        return quote(text) + " is read as " + std::string(number) + "; the characters after the digits are ignored";
    }
    // Compared as digit strings: a count may be far beyond 64 bits.
    std::string_view v = number;
    while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
    auto above = [&](std::int64_t bound) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, bound).ptr;
        const std::string_view b(buf, static_cast<std::size_t>(end - buf));
        return v.size() != b.size() ? v.size() > b.size() : v > b;
    };
    if (above(p.max) || (p.min > 0 && !above(p.min - 1)))
        return quote(text) + " lies outside " + std::to_string(p.min) + " to " + std::to_string(p.max);
    return "";
}

bool isLeftOut(const zorva::runner::ModelBlock& b, std::size_t i) {
    for (int k : b.leftOut)
        if (static_cast<std::size_t>(k) == i) return true;
    return false;
}

// Parameter i of block b as a finding names it: "Buff_size", or "Buff_size (left out)".
std::string nameOf(const Context& c, std::size_t b, std::size_t i) {
    std::string name(c.info[b]->table.params[i].name.view());
    return isLeftOut(c.model.blocks[b], i) ? name + " (left out)" : name;
}

// Every text parameter of decoding d in every block with exactly its parameters: what the block
// makes of it, a finding of self when it is not what was written.
void judgeEach(const Rule& self, const Context& c, Findings& out, zorva::Decoding d) {
    for (const auto& m : c.misread()) {
        if (c.info[m.block]->table.params[m.param].decoding != d) continue;
        self.onBlock(out, c, m.block, c.who(m.block) + ": " + nameOf(c, m.block, m.param) + ": " + m.what,
                     static_cast<int>(m.param));
    }
}

void numbersForTexts(const Rule& self, const Context& c, Findings& out) {
    for (const auto& [b, i] : c.numbers()) {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", c.model.blocks[b].params[i].number);
        self.onBlock(out, c, b,
                     c.who(b) + ": " + std::string(c.info[b]->table.params[i].name.view()) + ": the number " + number +
                         " is not a text, and the block takes texts only; write \"" + number + "\"",
                     static_cast<int>(i));
    }
}

const Registration checkBoxes{
    Area::Values,
    {"check-box", "a check box other than exactly \"on\" or \"off\" (the block reads it as off)"},
    [](const Rule& self, const Context& c, Findings& out) { judgeEach(self, c, out, zorva::Decoding::CheckBox); }};

const Registration choices{
    Area::Values,
    {"choice", "a text that is none of the literals the block compares it with"},
    [](const Rule& self, const Context& c, Findings& out) { judgeEach(self, c, out, zorva::Decoding::Choice); }};

// A claimed pin whose toggle text is neither "off" (written: an input) nor "on" (toggled).
void oddToggles(const Rule& self, const Context& c, Findings& out) {
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        const auto* info = c.complete(b);
        if (!info || info->facts.toggleParams.empty()) continue;
        for (int pin : c.pinsOf(b)) {
            const auto t = static_cast<std::size_t>(info->facts.toggleParams[static_cast<std::size_t>(pin)]);
            const auto& v = c.model.blocks[b].params[t];
            if (!v.isText || v.text == "on") continue;
            bool written = false;
            for (auto l : info->table.params[t].literals) written = written || v.text == l;
            if (written) continue;
            self.onBlock(out, c, b,
                         c.who(b) + ": pin " + std::to_string(pin) + " is toggled (" +
                             std::string(info->table.params[t].name.view()) + " is " + quote(v.text) +
                             "), so it gets no input",
                         static_cast<int>(t));
        }
    }
}

const Registration toggledPin{
    Area::Values,
    {"toggled-pin", "a pin in use toggled by a text other than \"on\" (an empty or odd toggle text): it gets no input"},
    oddToggles};

const Registration counts{
    Area::Values,
    {"count", "a count with a sign, an exponent or characters after its digits, or out of range"},
    [](const Rule& self, const Context& c, Findings& out) { judgeEach(self, c, out, zorva::Decoding::Number); }};

// A count the block reads as 0: the port it sizes gets no elements (every count of the blocks is
// the width of a buffer output).
void zeroCounts(const Rule& self, const Context& c, Findings& out) {
    for (const auto& [b, i] : c.zeroCounts()) {
        const auto v = c.model.blocks[b].params[i];
        self.onBlock(out, c, b,
                     c.who(b) + ": " + nameOf(c, b, i) + " is " + quote(v.text) +
                         ": the buffer output it sizes gets no elements",
                     static_cast<int>(i));
    }
}

const Registration zeroCount{
    Area::Values, {"zero-count", "a count of 0: the buffer output it sizes gets no elements"}, zeroCounts};

const Registration notText{Area::Values,
                           {"not-text", "a parameter given as a number: the blocks read texts only and refuse it"},
                           numbersForTexts};

// Each parameter a named block left out that the record will hold as an empty text, unless a
// value rule already says what the block makes of it.
void leftOut(const Rule& self, const Context& c, Findings& out) {
    for (std::size_t b = 0; b < c.model.blocks.size(); ++b) {
        const auto* info = c.complete(b);
        if (!info || !c.leavesOut(b)) continue;
        const auto& blk = c.model.blocks[b];
        for (int k : blk.leftOut) {
            auto i = static_cast<std::size_t>(k);
            const auto& v = blk.params[i];
            if (!v.isText || !v.text.empty() || !judgeValue(info->table.params[i], v.text).empty()) continue;
            // An empty instance name has a rule of its own.
            if (info->table.params[i].name.view() == info->facts.instanceParam) continue;
            self.onBlock(out, c, b,
                         c.who(b) + ": " + std::string(info->table.params[i].name.view()) +
                             " is left out: the record holds it as an empty text",
                         k);
        }
    }
}

const Registration unset{
    Area::Values,
    {"unset-params", "a parameter left out of a named block that the record will hold as an empty text"},
    leftOut};

}  // namespace

std::string judgeValue(const zorva::Param& p, std::string_view text) {
    switch (p.decoding) {
        case zorva::Decoding::Text:
            return "";
        case zorva::Decoding::CheckBox:
            if (text == "on" || text == "off") return "";
            return quote(text) + " is read as off; a check box is on only as \"on\"";
        case zorva::Decoding::Choice: {
            for (auto l : p.literals)
                if (text == l) return "";
            // A check box of the mask read against its "off": what another text does depends on
            // the block's other texts (the pin rules say so where it matters).
            if (p.maskCheckBox) return "";
            if (p.literals.size() == 1) {
                // One literal against any other text: only a near miss of the literal, or no text
                // at all, is a mistake.
                if (text.empty())
                    return "\"\" is not " + quote(p.literals[0]) +
                           ", the one text the block tells from every other; write the text meant";
                if (!sameIgnoringCase(trimmed(text), p.literals[0])) return "";
                return quote(text) + " is not " + quote(p.literals[0]) + "; only that exact text counts as it";
            }
            std::vector<std::string> known;
            std::string all;
            for (auto l : p.literals) {
                known.emplace_back(l);
                all += (all.empty() ? "" : ", ") + std::string(l);
            }
            std::string what = quote(text) + " is none of the texts the block knows (" + all + ")";
            if (text.empty()) return what;
            return what + "; closest: " + quote(zorva::runner::closestNames(text, known, 1).front());
        }
        case zorva::Decoding::Number:
            return judgeCount(p, text);
    }
    return "";
}

}  // namespace zorva::lint
