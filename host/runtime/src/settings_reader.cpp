// Reader of the code-generation file: Block records holding SFcnParamSettings records.
#include <zhost/settings.hpp>

#include <array>
#include <memory>
#include <string>

namespace zorva::host {

// Parses the text of Block records by recursive descent, in two forms over one grammar.
// readCodegenFile builds the whole tree of blocks, fields and settings, while CodegenScanner steps
// through the same records one item at a time and marks out slices of the text, which readValue
// can turn into built values. Both move a single position forward through a view of the input, so
// the text must outlive the scanner. A syntax error leaves as a thrown ReadError with its line and
// column in front of the message.
ReadError::ReadError(int l, int c, const std::string& what)
    : std::runtime_error(std::to_string(l) + ":" + std::to_string(c) + ": " + what), line(l), column(c) {}

// Searches in file order and returns the first match, since block() keeps fields of the same name
// side by side; null when there is none. The pointer leads into this block and lives no longer
// than it.
const ReadValue* ReadBlock::field(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

namespace {

// The grammar of the file, shared by the reader that builds the blocks and the scanner that only
// walks them. A failure's line and column are counted from the text when it happens.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::vector<ReadBlock> file() {
        std::vector<ReadBlock> blocks;
        skipBlank();
        while (!atEnd()) {
            blockStart();
            blocks.push_back(block());
            skipBlank();
        }
        return blocks;
    }

    // The value at the start of the text (for the bytes of one value the scanner gave).
    ReadValue wholeValue() { return value<true>(); }

protected:
    // The writer lays out flat lists only; a nesting limit keeps malformed input from exhausting
    // the stack.
    static constexpr int kMaxListDepth = 16;

    // isBareByte as a table, for the scan over every name and token.
    static constexpr auto kBare = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = isBareByte(static_cast<unsigned char>(c));
        return t;
    }();

    std::string_view s_;
    std::size_t pos_ = 0;
    int depth_ = 0;

    [[noreturn]] void fail(const std::string& what) {
        std::size_t line = 1, lineStart = 0;
        for (std::size_t i = 0; i < pos_; ++i)
            if (s_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        throw ReadError(static_cast<int>(line), static_cast<int>(pos_ - lineStart + 1), what);
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    // The '\0' at the end matches no character the grammar looks for, so callers can compare
    // without asking atEnd first.
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    // Has no bounds check: the caller must have ruled out the end, by atEnd or by a peek that
    // matched.
    char next() { return s_[pos_++]; }
    // White space between records and entries, the same in every locale.
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // Stays on the line, unlike skipBlank, so a value must begin on the line of its name and a
    // list cannot run over a line break.
    void skipSpaces() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    void skipBlank() {
        while (pos_ < s_.size() && isBlank(s_[pos_])) ++pos_;
    }
    // Takes LF, CRLF or the end of the text, so the last line may lack its line break.
    void expectEol() {
        skipSpaces();
        if (peek() == '\r') next();
        if (atEnd()) return;
        if (peek() != '\n') fail("expected the end of the line");
        next();
    }
    // A name or a bare token, by the writer's rule.
    std::string_view identifier() {
        const std::size_t from = pos_;
        const char* p = s_.data() + pos_;
        const char* const end = s_.data() + s_.size();
        while (p != end && kBare[static_cast<unsigned char>(*p)]) ++p;
        pos_ = static_cast<std::size_t>(p - s_.data());
        // A name of no length would leave pos_ where it was, so it has to fail here.
        if (pos_ == from) fail("expected a name");
        return s_.substr(from, pos_ - from);
    }
    void expect(char c) {
        skipSpaces();
        if (peek() != c) fail(std::string("expected '") + c + "'");
        next();
    }
    // "Block {" and its line end, after blank space.
    void blockStart() {
        std::string_view word = identifier();
        if (word != "Block") fail("expected 'Block', found '" + std::string(word) + "'");
        expect('{');
        expectEol();
    }

    ReadBlock block() {
        ReadBlock b;
        for (;;) {
            skipBlank();
            if (atEnd()) fail("unterminated Block record");
            if (peek() == '}') {
                next();
                expectEol();
                return b;
            }
            std::string name(identifier());
            skipSpaces();
            // The brace decides: without it the same word is read as an ordinary field with a
            // value.
            if (name == "SFcnParamSettings" && peek() == '{') {
                if (b.hasSettings) fail("a second SFcnParamSettings record in one Block");
                b.hasSettings = true;
                b.settings = settings();
                continue;
            }
            b.fields.push_back({name, value<true>()});
            expectEol();
        }
    }

    std::vector<ReadEntry> settings() {
        std::vector<ReadEntry> entries;
        expect('{');
        expectEol();
        for (;;) {
            skipBlank();
            if (atEnd()) fail("unterminated SFcnParamSettings record");
            if (peek() == '}') {
                next();
                expectEol();
                return entries;
            }
            std::string name(identifier());
            skipSpaces();
            entries.push_back({name, value<true>()});
            expectEol();
        }
    }

    // A value into v; with Build false (v null) it is only checked, nothing copied.
    template <bool Build>
    void value(ReadValue* v) {
        skipSpaces();
        if (peek() == '"') {
            if constexpr (Build) v->quoted = true;
            quoted<Build>(v);
        } else if (peek() == '[') {
            // depth_ counts the lists now open, so 16 may nest and a 17th fails before the
            // recursion goes deeper. Each normal way out of a list takes its count back.
            if (depth_ >= kMaxListDepth) fail("lists nested deeper than " + std::to_string(kMaxListDepth));
            if constexpr (Build) {
                v->list = true;
                // The first row is opened ahead, so that items can go to rows.back(). "[1, 2; 3]"
                // gives rows of 2 and 1 items; equal lengths are not demanded here.
                v->rows.emplace_back();
            }
            next();
            ++depth_;
            skipSpaces();
            if (peek() == ']') {
                next();
                // Drops the row opened above, which keeps "[]" with 0 rows apart from "[; ]" with
                // 2.
                if constexpr (Build) v->rows.clear();
                --depth_;
                return;
            }
            bool rowStart = true;
            for (;;) {
                skipSpaces();
                // A row may be empty: a matrix of rows without columns is laid out as "[; ]".
                if (rowStart && (peek() == ';' || peek() == ']')) {
                    // rowStart stays true after this ';', so "[;;]" gives three empty rows. After
                    // a ',' it is false, so "[1, ]" fails for want of a value.
                    if (next() == ';') {
                        if constexpr (Build) v->rows.emplace_back();
                        continue;
                    }
                    --depth_;
                    return;
                }
                if constexpr (Build) {
                    ReadValue item;
                    value<true>(&item);
                    v->rows.back().push_back(std::move(item));
                } else {
                    value<false>(nullptr);
                }
                rowStart = false;
                skipSpaces();
                char c = peek();
                if (c == ',') {
                    next();
                } else if (c == ';') {
                    next();
                    if constexpr (Build) v->rows.emplace_back();
                    rowStart = true;
                } else if (c == ']') {
                    next();
                    --depth_;
                    return;
                } else {
                    fail("expected ',', ';' or ']' in a list");
                }
            }
        } else {
            std::string_view token = identifier();
            if constexpr (Build) v->text = token;
        }
    }
    template <bool Build>
    ReadValue value() {
        ReadValue v;
        value<Build>(&v);
        return v;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    template <bool Build>
    void quoted(ReadValue* v) {
        next();  // opening quote
        for (;;) {
            // A run of plain bytes at once.
            const std::size_t from = pos_;
            const char* p = s_.data() + pos_;
            const char* const end = s_.data() + s_.size();
            while (p != end && *p != '"' && *p != '\\' && *p != '\n') ++p;
            // The run ends only at a quote, a backslash or a line break; other bytes, control
            // bytes included, are taken as they stand.
            pos_ = static_cast<std::size_t>(p - s_.data());
            if constexpr (Build) v->text.append(s_.substr(from, pos_ - from));
            if (atEnd()) fail("unterminated quoted text");
            if (peek() == '\n') fail("line break inside a quoted text");
            char c = next();
            if (c == '"') return;
            if (atEnd()) fail("unterminated escape");
            char e = next();
            char decoded = 0;
            switch (e) {
                case '"':
                    decoded = '"';
                    break;
                case '\\':
                    decoded = '\\';
                    break;
                case 'n':
                    decoded = '\n';
                    break;
                case 'r':
                    decoded = '\r';
                    break;
                case 't':
                    decoded = '\t';
                    break;
                case 'x': {
                    // Exactly two digits, in either case: \x1F gives 1 * 16 + 15 = 31. The end is
                    // tested before each digit because next() does not check it.
                    int hi = atEnd() ? -1 : hex(next());
                    int lo = atEnd() ? -1 : hex(next());
                    if (hi < 0 || lo < 0) fail("malformed \\x escape");
                    decoded = static_cast<char>(hi * 16 + lo);
                    break;
                }
                default:
                    fail(std::string("unknown escape \\") + e);
            }
            if constexpr (Build) v->text += decoded;
        }
    }

    friend class zorva::host::CodegenScanner;
};

}  // namespace

std::vector<ReadBlock> readCodegenFile(std::string_view text) { return Parser(text).file(); }

// Reads the leading value and does not look at bytes after it. Error positions count from the
// start of these bytes, not of a file they were cut from.
ReadValue readValue(std::string_view bytes) { return Parser(bytes).wholeValue(); }

struct CodegenScanner::State : Parser {
    using Parser::Parser;
    // The record the scanner stands in. It moves from Top to Block to Settings and back, and a
    // closing brace is read according to it.
    enum class Where { Top, Block, Settings } where = Where::Top;
    bool settingsSeen = false;
    std::size_t blockFrom = 0;
};

CodegenScanner::CodegenScanner(std::string_view text) : state_(std::make_unique<State>(text)) {}
CodegenScanner::~CodegenScanner() = default;

// Passes over the next block unparsed when its bytes equal the given ones. This works only between
// blocks, and the given text must end in a line break so that the match ends with a whole line. On
// a mismatch at most blank space is consumed, so next() can carry on from there. block_ is not
// updated by a skip.
bool CodegenScanner::skipSame(std::string_view block) {
    State& p = *state_;
    if (p.where != State::Where::Top || block.empty() || block.back() != '\n') return false;
    p.skipBlank();
    if (p.s_.substr(p.pos_, block.size()) != block) return false;
    p.pos_ += block.size();
    return true;
}

// Walks one step and reports what it passed, so an error shows only when its item is reached.
// name_ is also set at SettingsStart, value_ only by an entry or a field.
CodegenScanner::Item CodegenScanner::next() {
    State& p = *state_;
    using Where = State::Where;
    p.skipBlank();
    if (p.where == Where::Top) {
        if (p.atEnd()) return Item::End;
        // Taken after the blank space, so the slice made at BlockEnd runs from the word Block
        // through the line end after the closing brace.
        p.blockFrom = p.pos_;
        p.blockStart();
        p.where = Where::Block;
        p.settingsSeen = false;
        return Item::BlockStart;
    }
    const bool inSettings = p.where == Where::Settings;
    if (p.atEnd()) p.fail(inSettings ? "unterminated SFcnParamSettings record" : "unterminated Block record");
    if (p.peek() == '}') {
        p.next();
        p.expectEol();
        p.where = inSettings ? Where::Block : Where::Top;
        if (!inSettings) block_ = p.s_.substr(p.blockFrom, p.pos_ - p.blockFrom);
        return inSettings ? Item::SettingsEnd : Item::BlockEnd;
    }
    name_ = p.identifier();
    p.skipSpaces();
    if (!inSettings && name_ == "SFcnParamSettings" && p.peek() == '{') {
        if (p.settingsSeen) p.fail("a second SFcnParamSettings record in one Block");
        p.settingsSeen = true;
        p.expect('{');
        p.expectEol();
        p.where = Where::Settings;
        return Item::SettingsStart;
    }
    std::size_t from = p.pos_;
    // Checks the syntax and builds nothing; how far pos_ moves shows where the value ends. The
    // slice keeps its quotes, escapes and brackets, for readValue to decode.
    p.value<false>(nullptr);
    value_ = p.s_.substr(from, p.pos_ - from);
    p.expectEol();
    return inSettings ? Item::Entry : Item::Field;
}

}  // namespace zorva::host
