// Texts of blocks and models made safe to show: valid UTF-8 for the JSON report, and without
// control characters for the report for people.
#pragma once

#include <string>
#include <string_view>

namespace zorva::runner {

// A text as the JSON report holds it: valid UTF-8 kept, each byte that begins no valid sequence
// shown as \xNN (a block may cut a text in the middle of a character), so the report is always
// valid JSON.
std::string validUtf8(std::string_view text);
// A text as the report for people shows it: as validUtf8, and every control character escaped
// (\n \r \t, others as \x1B or, for the C1 range, \u009B), so no text can move the cursor,
// recolour the terminal or forge a line of the report.
std::string printable(std::string_view text);
// Appends printable(text) to out.
void appendPrintable(std::string& out, std::string_view text);

}  // namespace zorva::runner
