// Where the parts of a model file stand in its text, for outputs that point into the file (SARIF):
// parts are named by the paths the model reader's messages use ("blocks[2]", "blocks[2].params.Reload",
// "blocks[0].params[3]", "host.settings_writer").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::formats {

// A line and a column, both counted from 1; the column in Unicode characters (code points), so a
// letter written in several bytes counts once.
struct TextPlace {
    int line = 1;
    int column = 1;
};

// The place of a byte offset of text.
TextPlace placeOf(std::string_view text, std::size_t byte);

// The places of many byte offsets of one text (which must outlive it), each as placeOf gives it:
// counted on from the offset asked for before, or from the start of its own line when it lies
// before that one, so that a text's places cost one pass over it when they are asked in order
// and never a pass from the start for each.
class TextPlaces {
public:
    explicit TextPlaces(std::string_view text);
    TextPlace of(std::size_t byte);

private:
    std::string_view text_;
    std::vector<std::size_t> lineStarts_;  // the byte each line begins at
    std::size_t at_ = 0;                   // the last byte asked for, and its place
    TextPlace place_;
};

// The byte offset of each path in text, in one pass over it: of an object member, its key's opening
// quote; of a list element, its first character. nullopt for a path the text lacks (or when the text
// is not well formed up to there).
std::vector<std::optional<std::size_t>> locate(std::string_view text, const std::vector<std::string>& paths);

// Where each of the model reader's messages points: the part its leading path names (an unknown
// field's own key), else the last "line L, column C" it gives (the reader counts bytes; the column
// is given here in characters). nullopt for a message that names no place. One pass over text.
std::vector<std::optional<TextPlace>> placesOfProblems(std::string_view text, const std::vector<std::string>& problems);

}  // namespace zorva::formats
