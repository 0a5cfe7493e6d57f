// Reader of the code-generation file: Block records holding SFcnParamSettings records.
#include <zhost/settings.hpp>

#include <string>

namespace zorva::host {

ReadError::ReadError(int l, int c, const std::string& what)
    : std::runtime_error(std::to_string(l) + ":" + std::to_string(c) + ": " + what), line(l), column(c) {}

const ReadValue* ReadBlock::field(std::string_view name) const {
    for (const auto& f : fields)
        if (f.name == name) return &f.value;
    return nullptr;
}

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    std::vector<ReadBlock> file() {
        std::vector<ReadBlock> blocks;
        skipBlank();
        while (!atEnd()) {
            std::string word = identifier();
            if (word != "Block") fail("expected 'Block', found '" + word + "'");
            blocks.push_back(block());
            skipBlank();
        }
        return blocks;
    }

private:
    // The writer lays out flat lists only; a nesting limit keeps malformed input from exhausting
    // the stack.
    static constexpr int kMaxListDepth = 16;

    std::string_view s_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int line_ = 1;
    int col_ = 1;

    [[noreturn]] void fail(const std::string& what) { throw ReadError(line_, col_, what); }
    bool atEnd() const { return pos_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[pos_]; }
    char next() {
        char c = s_[pos_++];
        if (c == '\n') {
            ++line_;
            col_ = 1;
        } else {
            ++col_;
        }
        return c;
    }
    // White space between records and entries, the same in every locale.
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void skipSpaces() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t')) next();
    }
    void skipBlank() {
        while (!atEnd() && isBlank(peek())) next();
    }
    void expectEol() {
        skipSpaces();
        if (peek() == '\r') next();
        if (atEnd()) return;
        if (peek() != '\n') fail("expected the end of the line");
        next();
    }
    // A name or a bare token, by the writer's rule.
    std::string identifier() {
        std::string out;
        while (!atEnd() && isBareByte(static_cast<unsigned char>(peek()))) out += next();
        if (out.empty()) fail("expected a name");
        return out;
    }
    void expect(char c) {
        skipSpaces();
        if (peek() != c) fail(std::string("expected '") + c + "'");
        next();
    }

    ReadBlock block() {
        ReadBlock b;
        expect('{');
        expectEol();
        for (;;) {
            skipBlank();
            if (atEnd()) fail("unterminated Block record");
            if (peek() == '}') {
                next();
                expectEol();
                return b;
            }
            std::string name = identifier();
            skipSpaces();
            if (name == "SFcnParamSettings" && peek() == '{') {
                if (b.hasSettings) fail("a second SFcnParamSettings record in one Block");
                b.hasSettings = true;
                b.settings = settings();
                continue;
            }
            b.fields.push_back({name, value()});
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
            std::string name = identifier();
            skipSpaces();
            entries.push_back({name, value()});
            expectEol();
        }
    }

    ReadValue value() {
        skipSpaces();
        ReadValue v;
        if (peek() == '"') {
            v.quoted = true;
            v.text = quoted();
        } else if (peek() == '[') {
            if (depth_ >= kMaxListDepth) fail("lists nested deeper than " + std::to_string(kMaxListDepth));
            v.list = true;
            next();
            ++depth_;
            v.rows.emplace_back();
            skipSpaces();
            if (peek() == ']') {
                next();
                v.rows.clear();
                --depth_;
                return v;
            }
            bool rowStart = true;
            for (;;) {
                skipSpaces();
                // A row may be empty: a matrix of rows without columns is laid out as "[; ]".
                if (rowStart && (peek() == ';' || peek() == ']')) {
                    if (next() == ';') {
                        v.rows.emplace_back();
                        continue;
                    }
                    --depth_;
                    return v;
                }
                v.rows.back().push_back(value());
                rowStart = false;
                skipSpaces();
                char c = peek();
                if (c == ',') {
                    next();
                } else if (c == ';') {
                    next();
                    v.rows.emplace_back();
                    rowStart = true;
                } else if (c == ']') {
                    next();
                    --depth_;
                    return v;
                } else {
                    fail("expected ',', ';' or ']' in a list");
                }
            }
        } else {
            v.text = identifier();
        }
        return v;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string quoted() {
        next();  // opening quote
        std::string out;
        for (;;) {
            if (atEnd()) fail("unterminated quoted text");
            if (peek() == '\n') fail("line break inside a quoted text");
            char c = next();
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd()) fail("unterminated escape");
            char e = next();
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'x': {
                    int hi = atEnd() ? -1 : hex(next());
                    int lo = atEnd() ? -1 : hex(next());
                    if (hi < 0 || lo < 0) fail("malformed \\x escape");
                    out += static_cast<char>(hi * 16 + lo);
                    break;
                }
                default:
                    fail(std::string("unknown escape \\") + e);
            }
        }
    }
};

}  // namespace

std::vector<ReadBlock> readCodegenFile(std::string_view text) { return Parser(text).file(); }

}  // namespace zorva::host
