// The checks of a model file that need only its text: one pass over the bytes, no tree, so that
// no input (however deep, long or repetitive) can make the reader run out of stack or memory.
#include <zrun/line_column.hpp>
#include <zrun/model.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace zorva::runner {

namespace {

struct Frame {
    bool object = false;
    bool expectKey = false;  // object: the next text is a key
    bool blocks = false;     // the top-level "blocks" list
    bool inValue = false;    // blocks: an element has begun since the last comma
    std::string lastKey;
    std::unordered_map<std::string, std::size_t> keys;  // object: each key and where it stands
};

// The key as the parser reads it (escapes decoded); the raw text when it does not decode (the
// parser refuses the file then anyway).
std::string decodedKey(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    auto v = nlohmann::json::parse("\"" + std::string(raw) + "\"", nullptr, false);
    return v.is_string() ? v.get<std::string>() : std::string(raw);
}

}  // namespace

void checkModelText(std::string_view text, const ModelLimits& limits) {
    if (text.size() > limits.bytes)
        throw ModelError("the model file holds " + std::to_string(text.size()) + " bytes, more than the limit of " +
                         std::to_string(limits.bytes) + " (--max-model-bytes raises it)");
    std::vector<Frame> stack;
    std::size_t blockCount = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        Frame* top = stack.empty() ? nullptr : &stack.back();
        if (top && top->blocks && !top->inValue && c != ']' && c != ',') {
            top->inValue = true;
            if (++blockCount > limits.blocks)
                throw ModelError("blocks[" + std::to_string(blockCount - 1) + "] at " + textPosition(text, i) +
                                 ": the model has more blocks than the limit of " + std::to_string(limits.blocks) +
                                 " (--max-blocks raises it)");
        }
        switch (c) {
            case '{':
            case '[': {
                if (stack.size() >= static_cast<std::size_t>(limits.depth))
                    throw ModelError("nested deeper than the limit of " + std::to_string(limits.depth) +
                                     " lists and objects at " + textPosition(text, i) + " (--max-depth raises it)");
                bool blocks = c == '[' && stack.size() == 1 && stack[0].object && stack[0].lastKey == "blocks";
                Frame f;
                f.object = c == '{';
                f.expectKey = f.object;
                f.blocks = blocks;
                stack.push_back(std::move(f));
                break;
            }
            case '}':
            case ']':
                if (!stack.empty()) stack.pop_back();  // a mismatch is the parser's to report
                break;
            case ',':
                if (top) {
                    top->expectKey = top->object;
                    top->inValue = false;
                }
                break;
            case '"': {
                std::size_t start = i + 1, j = start;
                for (; j < n && text[j] != '"'; ++j) {
                    if (text[j] != '\\') continue;
                    if (text.compare(j, 6, "\\u0000") == 0)
                        throw ModelError("a text holds the character NUL (\\u0000) at " + textPosition(text, j) +
                                         "; names and texts must not contain it");
                    ++j;  // the escaped character (\" or \\ included)
                }
                if (top && top->object && top->expectKey) {
                    std::string key = decodedKey(text.substr(start, j - start));
                    auto [it, fresh] = top->keys.emplace(key, i);
                    if (!fresh)
                        throw ModelError("the key \"" + key + "\" appears twice in one object: at " +
                                         textPosition(text, it->second) + " and at " + textPosition(text, i));
                    top->lastKey = std::move(key);
                    top->expectKey = false;
                }
                i = j;  // the closing quote (or the end)
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace zorva::runner
