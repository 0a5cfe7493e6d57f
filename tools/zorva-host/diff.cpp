#include "commands.hpp"

#include <zrun/diff.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace zorva::cli {

bool readCodegenText(const std::string& path, std::string& text, std::string& why) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (std::filesystem::is_directory(path, ec) || !in) {
        why = "zorva-host: cannot read code-generation file " + path + "\n";
        return false;
    }
    // Read straight into the text (no second copy of a large file).
    if (auto size = std::filesystem::file_size(path, ec); !ec) text.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<std::size_t>(in.gcount()));
    return true;
}

bool parseCodegen(const std::string& path, std::string_view text, std::vector<zorva::host::ReadBlock>& blocks) {
    try {
        blocks = zorva::host::readCodegenFile(text);
    } catch (const zorva::host::ReadError& e) {
        std::cerr << "zorva-host: " << path << ":" << e.what() << "\n";
        return false;
    }
    return true;
}

bool readCodegen(const std::string& path, std::vector<zorva::host::ReadBlock>& blocks) {
    std::string text, why;
    if (!readCodegenText(path, text, why)) {
        std::cerr << why;
        return false;
    }
    return parseCodegen(path, text, blocks);
}

int diff(const std::string& before, const std::string& after, bool asJson) {
    std::string a, b, why;
    if (!readCodegenText(before, a, why)) {
        std::cerr << why;
        return kRefused;
    }
    std::vector<zorva::host::ReadBlock> readBefore, readAfter;
    if (!readCodegenText(after, b, why)) {
        // The first file's own fault is told first.
        if (parseCodegen(before, a, readBefore)) std::cerr << why;
        return kRefused;
    }
    // Files in the same order are compared as they stand; the maps only when they are not.
    std::optional<zorva::runner::CodegenDiff> d = zorva::runner::diffInOrder(a, b);
    if (!d) {
        if (!parseCodegen(before, a, readBefore) || !parseCodegen(after, b, readAfter)) return kRefused;
        d = zorva::runner::diffCodegen(readBefore, readAfter);
    }
    if (asJson)
        std::cout << zorva::runner::toJson(*d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    else
        zorva::runner::writeDiffText(std::cout, *d, before, after);
    return d->equal() ? 0 : 1;
}

}  // namespace zorva::cli
