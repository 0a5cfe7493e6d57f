// Fuzzing the code-generation file reader: any bytes are either read or refused with a ReadError;
// the scanner walks what the reader reads and refuses what it refuses, with the same words; and the
// same bytes, written as a text entry by the settings layout, read back byte for byte.
#include <zhost/settings.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void roundtrip(ssParamRecKind kind, const std::string& text) {
    zorva::host::SettingsEntry e;
    e.kind = kind;
    e.name = "Value";
    e.text = text;
    std::string file = "Block {\n  Type \"S-Function\"\n" +
                       zorva::host::layoutRecord(std::span<const zorva::host::SettingsEntry>(&e, 1), "  ") + "}\n";
    auto blocks = zorva::host::readCodegenFile(file);  // a ReadError here escapes: a fault
    if (blocks.size() != 1 || blocks[0].settings.size() != 1) __builtin_trap();
    const auto& v = blocks[0].settings[0].value;
    if (v.list || v.text != text || v.quoted != (kind == SSWRITE_VALUE_QSTR || !zorva::host::isBareToken(text)))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string refusal;
    std::size_t records = 0;
    try {
        auto blocks = zorva::host::readCodegenFile(text);
        for (const auto& b : blocks)
            if (!b.hasSettings && !b.settings.empty()) __builtin_trap();
        records = blocks.size();
    } catch (const zorva::host::ReadError& e) {
        if (e.line < 1 || e.column < 1) __builtin_trap();
        refusal = e.what();
    }
    try {
        zorva::host::CodegenScanner scan(text);
        std::size_t scanned = 0;
        for (auto item = scan.next(); item != zorva::host::CodegenScanner::Item::End; item = scan.next())
            if (item == zorva::host::CodegenScanner::Item::BlockStart) ++scanned;
        if (!refusal.empty() || scanned != records) __builtin_trap();
    } catch (const zorva::host::ReadError& e) {
        if (refusal != e.what()) __builtin_trap();
    }
    // A block hands the writer C texts: everything up to the first NUL.
    std::string value(text.substr(0, text.find('\0')));
    roundtrip(SSWRITE_VALUE_STR, value);
    roundtrip(SSWRITE_VALUE_QSTR, value);
    return 0;
}
