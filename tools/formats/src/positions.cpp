// Where the parts of a model file stand in its text (see zfmt/positions.hpp).
#include <zfmt/positions.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <unordered_map>

namespace zorva::formats {

namespace {

// Bytes of the form 10xxxxxx continue a UTF-8 character; not counting them makes a column count
// characters.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A key as the parser reads it (escapes decoded); the raw text when it does not decode.
std::string decodedKey(std::string_view raw) {
    // Without a backslash there is nothing to decode, which spares most keys the parser.
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    // The last argument turns exceptions off: a bad escape yields a discarded value, which is not
    // a string, and the raw text is returned.
    auto v = nlohmann::json::parse("\"" + std::string(raw) + "\"", nullptr, false);
    return v.is_string() ? v.get<std::string>() : std::string(raw);
}

// One open object or list. All frames share a single path string, and prefix is the length to cut
// it back to before the next key or index: 9 inside "blocks[2]".
struct Frame {
    bool object = false;
    bool expectKey = false;
    bool inValue = false;  // a list: an element has begun since the last comma
    std::size_t index = 0;
    std::size_t prefix = 0;  // the length of the path of the container itself
};

}  // namespace

// An offset past the end gives the place just after the last character. In a text of C3 A9 3D,
// byte 2 is at column 2, as the first two bytes are one letter.
TextPlace placeOf(std::string_view text, std::size_t byte) {
    TextPlace p;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else if (!continuation(text[i])) {
            ++p.column;
        }
    }
    return p;
}

// The entry for byte 0 is there even for an empty text, so the step back from upper_bound in of()
// has a line to land on.
TextPlaces::TextPlaces(std::string_view text) : text_(text), lineStarts_{0} {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts_.push_back(i + 1);
}

// Between calls place_ is the place of at_; both must change together.
TextPlace TextPlaces::of(std::size_t byte) {
    byte = std::min(byte, text_.size());
    if (byte < at_) {
        // Back to the start of the line byte is on.
        auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), byte) - 1;
        at_ = *line;
        place_ = {static_cast<int>(line - lineStarts_.begin()) + 1, 1};
    }
    for (; at_ < byte; ++at_) {
        if (text_[at_] == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if (!continuation(text_[at_])) {
            ++place_.column;
        }
    }
    return place_;
}

std::vector<std::optional<std::size_t>> locate(std::string_view text, const std::vector<std::string>& paths) {
    std::vector<std::optional<std::size_t>> out(paths.size());
    // A path asked for more than once keeps all its positions in out. left counts the distinct
    // paths, and the scan stops when it reaches 0.
    std::unordered_map<std::string, std::vector<std::size_t>> wanted;
    for (std::size_t i = 0; i < paths.size(); ++i) wanted[paths[i]].push_back(i);
    std::size_t left = wanted.size();
    std::string path;  // of the value being read
    std::vector<Frame> stack;
    auto found = [&](std::size_t at) {
        auto it = wanted.find(path);
        if (it == wanted.end()) return;
        for (std::size_t k : it->second)
            if (!out[k]) out[k] = at;
        // Erasing the path means that the first occurrence counts when a key is repeated.
        wanted.erase(it);
        --left;
    };
    // A list element begins at i: its path, then whether it is wanted.
    auto element = [&](std::size_t i) {
        Frame& top = stack.back();
        // The first character of an element sets inValue, so the rest of that element does not
        // register again until a comma clears it.
        if (top.object || top.inValue) return;
        top.inValue = true;
        path.resize(top.prefix);
        path += "[" + std::to_string(top.index) + "]";
        found(i);
    };
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n && left > 0; ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        // Must run before the switch, so that a container opened here takes "[2]" into its prefix.
        // The closing bracket is left out, which keeps an empty list from having an element 0.
        if (!stack.empty() && c != ']' && c != ',' && c != ':') element(i);
        switch (c) {
            case '{':
            case '[': {
                Frame f;
                f.object = c == '{';
                f.expectKey = f.object;
                f.prefix = path.size();
                stack.push_back(f);
                break;
            }
            case '}':
            case ']':
                // A closing bracket with nothing open ends the scan, and the offsets found so far
                // are kept.
                if (stack.empty()) return out;
                stack.pop_back();
                if (!stack.empty()) path.resize(stack.back().prefix);
                break;
            case ',':
                if (!stack.empty()) {
                    Frame& top = stack.back();
                    top.expectKey = top.object;
                    if (!top.object && top.inValue) ++top.index;
                    top.inValue = false;
                    path.resize(top.prefix);
                }
                break;
            case '"': {
                // Runs to the closing quote, passing over the character after each backslash.
                // Brackets and commas within strings thus never reach the switch.
                std::size_t j = i + 1;
                for (; j < n && text[j] != '"'; ++j)
                    if (text[j] == '\\') ++j;
                if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                    Frame& top = stack.back();
                    path.resize(top.prefix);
                    path += (top.prefix == 0 ? "" : ".") + decodedKey(text.substr(i + 1, j - i - 1));
                    // The next string is this key's value and must not be taken for a key; the
                    // comma sets the flag again.
                    top.expectKey = false;
                    found(i);
                }
                i = j;
                break;
            }
            default:
                break;
        }
    }
    return out;
}

std::vector<std::optional<TextPlace>> placesOfProblems(std::string_view text,
                                                       const std::vector<std::string>& problems) {
    static const std::regex unknownField(R"(^unknown field "((?:[^"\\]|\\.)*)\")");
    static const std::regex lineColumn(R"(line ([0-9]+), column ([0-9]+))");
    // The path each message begins with: up to " (block" or ": ", and no blank in it.
    std::vector<std::string> paths(problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        const std::string& p = problems[i];
        // npos is the largest value, so min picks the mark that comes first and gives npos only
        // when both are missing.
        std::size_t end = std::min(p.find(" (block \""), p.find(": "));
        if (end == std::string::npos) continue;
        std::string path = p.substr(0, end);
        // A blank means the message opens with prose and not with a path.
        if (path.find(' ') != std::string::npos) continue;
        std::size_t colon = p.find(": ", end);
        std::smatch m;
        const std::string what = colon == std::string::npos ? std::string() : p.substr(colon + 2);
        // For blocks[2] (block "x"): unknown field "Foo" the path becomes blocks[2].Foo. The
        // reader's "model" is the root, which has no name in locate's paths, so there the key
        // stands alone.
        if (std::regex_search(what, m, unknownField))
            path = (path == "model" ? "" : path + ".") + decodedKey(m[1].str());
        // The root has no key to point at; the empty path leaves the message to its line and
        // column.
        if (path == "model") continue;
        paths[i] = std::move(path);
    }
    auto offsets = locate(text, paths);
    TextPlaces places(text);
    std::vector<std::optional<TextPlace>> out(problems.size());
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (!paths[i].empty() && offsets[i]) {
            out[i] = places.of(*offsets[i]);
            continue;
        }
        // Each match overwrites the one before, so the last pair in the message remains.
        std::optional<std::pair<int, int>> last;
        for (auto it = std::sregex_iterator(problems[i].begin(), problems[i].end(), lineColumn);
             it != std::sregex_iterator(); ++it)
            last = {std::stoi((*it)[1].str()), std::stoi((*it)[2].str())};
        if (!last) continue;
        // The reader's column counts bytes: the byte it names, then its place in characters.
        std::size_t at = 0;
        for (int line = 1; line < last->first && at < text.size(); ++at)
            if (text[at] == '\n') ++line;
        at += static_cast<std::size_t>(last->second - 1);
        out[i] = places.of(std::min(at, text.size()));
    }
    return out;
}

}  // namespace zorva::formats
