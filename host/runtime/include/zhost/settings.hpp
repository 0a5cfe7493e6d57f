// The settings record as the host holds it, its layout in the code-generation file, and the reader
// of that layout.
#pragma once

#include "simstruc_standin.h"
#include <zhost/arena.hpp>

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::host {

template <class T>
using PlainVector = std::vector<T>;

// The shape and type of a numeric entry's values, the same in a plain and a live entry, so a
// plain copy takes them at once.
struct ValueShape {
    int rows = 1;  // values row by row: rows x cols (a scalar is 1 x 1, a vector 1 x n)
    int cols = 1;
    bool matrix = false;  // laid out with row separators
    bool scalar = false;  // laid out without brackets
    bool complex = false;
    DTypeId dtype = SS_DOUBLE;
};

// One entry of a settings record, as the writer took it from the block.
struct SettingsEntry : ValueShape {
    ssParamRecKind kind = SSWRITE_VALUE_STR;
    std::string name;
    std::string text;                // STR, QSTR
    std::vector<std::string> items;  // VECT_STR
    std::vector<double> re, im;      // numeric kinds
};

// The values of a live entry of a kind other than STR and QSTR, in the SimStruct's arena.
struct LiveValues : ValueShape {
    std::span<const std::string_view> items;  // VECT_STR
    std::span<const double> re, im;
};

// The same entry as a SimStruct holds it, its texts in the SimStruct's arena. Text entries, nearly
// all of them, are a name and a text; the other kinds keep their values apart.
struct LiveSettingsEntry {
    ssParamRecKind kind = SSWRITE_VALUE_STR;
    bool bare = false;  // a STR text that stands bare in the layout (the writer decides it once)
    std::string_view name;
    std::string_view text;
    const LiveValues* values = nullptr;  // set for every kind but STR and QSTR
};

// A plain copy of a live entry.
SettingsEntry plain(const LiveSettingsEntry& live);

const char* kindName(ssParamRecKind kind);

// A byte that may stand in a bare token: an ASCII letter or digit, or _ . + - (whatever the locale).
constexpr bool isBareByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '+' || c == '-';
}
// True when text can stand bare in the layout: one non-empty token of bare bytes. The writer lays
// such a text out bare and the reader takes a bare token back by the same rule.
bool isBareToken(std::string_view text);
// text in double quotes with \" \\ \n \r \t (and \xHH for other control bytes) escaped.
std::string quote(std::string_view text);
// How the entry's value stands in the code-generation file.
std::string layoutValue(const SettingsEntry& e);
// "SFcnParamSettings {" ... "}" with each line prefixed by indent.
std::string layoutRecord(std::span<const SettingsEntry> entries, std::string_view indent);
std::string layoutRecord(std::span<const LiveSettingsEntry> entries, std::string_view indent);

// ---- Reading the code-generation file back -------------------------------------------------------

struct ReadValue {
    bool quoted = false;                       // a quoted text (or, in a list, a quoted item)
    bool list = false;                         // [a, b; c, d]
    std::string text;                          // scalar value: the decoded text or the bare token
    std::vector<std::vector<ReadValue>> rows;  // list items by row
};

struct ReadEntry {
    std::string name;
    ReadValue value;
};

struct ReadBlock {
    std::vector<ReadEntry> fields;  // Type, Name, FunctionName ... in file order
    bool hasSettings = false;
    std::vector<ReadEntry> settings;
    const ReadValue* field(std::string_view name) const;
};

struct ReadError : std::runtime_error {
    ReadError(int line, int column, const std::string& what);
    int line, column;
};

// Parses a code-generation file; throws ReadError (with line and column) on malformed input.
std::vector<ReadBlock> readCodegenFile(std::string_view text);

// Walks a code-generation file one item at a time without building it: the same grammar and the
// same ReadError as readCodegenFile, each value given as the bytes the file holds. The text must
// outlive the scanner and the views it gives.
class CodegenScanner {
public:
    enum class Item { BlockStart, Field, SettingsStart, Entry, SettingsEnd, BlockEnd, End };
    explicit CodegenScanner(std::string_view text);
    ~CodegenScanner();
    CodegenScanner(const CodegenScanner&) = delete;
    CodegenScanner& operator=(const CodegenScanner&) = delete;

    Item next();  // throws ReadError; End at the end of the text, and again after it
    // Of the last Field or Entry: its name, and its value as the file holds it.
    std::string_view name() const { return name_; }
    std::string_view value() const { return value_; }
    // After BlockEnd: the bytes of that Block record, from "Block" through the end of its last line.
    std::string_view block() const { return block_; }
    // Between Block records: when the text goes on with exactly the bytes of a whole Block record
    // ending in a line break (one another scanner gave), steps over them and is true: they read
    // as they read there. Otherwise false, and nothing is read.
    bool skipSame(std::string_view block);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string_view name_, value_, block_;
};

// One value read from the bytes the scanner gave for it.
ReadValue readValue(std::string_view bytes);

}  // namespace zorva::host
