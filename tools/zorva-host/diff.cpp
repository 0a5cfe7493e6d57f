#include "commands.hpp"

#include <zrun/diff.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace zorva::cli {

bool readCodegen(const std::string& path, std::vector<zorva::host::ReadBlock>& blocks) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (std::filesystem::is_directory(path, ec) || !in) {
        std::cerr << "zorva-host: cannot read code-generation file " << path << "\n";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    try {
        blocks = zorva::host::readCodegenFile(ss.str());
    } catch (const zorva::host::ReadError& e) {
        std::cerr << "zorva-host: " << path << ":" << e.what() << "\n";
        return false;
    }
    return true;
}

int diff(const std::string& before, const std::string& after, bool asJson) {
    std::vector<zorva::host::ReadBlock> a, b;
    if (!readCodegen(before, a) || !readCodegen(after, b)) return kRefused;
    zorva::runner::CodegenDiff d = zorva::runner::diffCodegen(a, b);
    if (asJson)
        std::cout << zorva::runner::toJson(d).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    else
        zorva::runner::writeDiffText(std::cout, d, before, after);
    return d.equal() ? 0 : 1;
}

}  // namespace zorva::cli
