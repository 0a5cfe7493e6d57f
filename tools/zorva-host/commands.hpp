// The subcommands of zorva-host as a table: each command's file registers its subcommand (its
// options, their checks, its action); main lists the registrations and holds the exit policy.
#pragma once

#include <zhost/settings.hpp>
#include <zrun/model.hpp>

#include <CLI/CLI.hpp>

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorva::cli {

// The exit status of a refused command line or input (nothing ran).
constexpr int kRefused = 2;
extern const char* const kVersion;

// A command line or an input refused before anything ran. main catches it once, prints each line
// on standard error as "zorva-host[ COMMAND]: LINE" and exits with kRefused.
struct Refusal : std::runtime_error {
    Refusal(std::vector<std::string> lines, std::string command);
    std::vector<std::string> lines;
    std::string command;  // "" for the plain "zorva-host:" prefix
};
// Prints each line of r on standard error, as "zorva-host[ COMMAND]: LINE".
void tell(const Refusal& r);
// "zorva-host: line".
[[noreturn]] void refuse(std::string line);
// "zorva-host COMMAND: line".
[[noreturn]] void refuseIn(std::string command, std::string line);

// A command runs once and its process then ends, when the system takes the whole heap back at
// once; freeing a large model's blocks and its report one by one before that costs a twentieth
// of the run again. So a command moves what it held to its end here, and it is never freed: it
// stays reachable to the end (what memory checkers call reachable, not lost). Where even that
// cannot be had (no memory left for the list), what was held is freed as usual: the command's
// outcome stays what it was.
struct LeftToProcessEnd {
    virtual ~LeftToProcessEnd() = default;
};
void keepToProcessEnd(std::unique_ptr<LeftToProcessEnd> held) noexcept;
template <class... Held>
void leaveToProcessEnd(Held&&... held) noexcept {
    static_assert((std::is_nothrow_move_constructible_v<std::decay_t<Held>> && ...));
    struct Left : LeftToProcessEnd {
        explicit Left(Held&&... h) : held(std::move(h)...) {}
        std::tuple<std::decay_t<Held>...> held;
    };
    std::unique_ptr<Left> left(new (std::nothrow) Left(std::move(held)...));
    if (left) keepToProcessEnd(std::move(left));
}

// A registered subcommand: its CLI11 subcommand (options bound to the command's own options
// structure) and its action, run when the subcommand was given; the action returns the exit
// status or throws Refusal.
struct Command {
    CLI::App* app = nullptr;
    std::function<int()> action;
};
using Registration = Command (*)(CLI::App& app);

// The registrations main lists, one per command file, in the order --help lists them.
Command addRun(CLI::App& app);        // run.cpp
Command addDiff(CLI::App& app);       // diff.cpp
Command addDescribe(CLI::App& app);   // describe.cpp
Command addLint(CLI::App& app);       // lint.cpp
Command addResources(CLI::App& app);  // resources.cpp
Command addValidate(CLI::App& app);   // validate.cpp

// Every file a command reads, read by one checked reader (input.cpp).
struct Input {
    std::string what;            // in messages: "model file", "code-generation file"
    std::size_t limit = 0;       // most bytes read
    std::string raiseHint;       // how to raise the limit, for its message ("" none)
    bool standardInput = false;  // "-" reads standard input
};
// The whole text of path: a regular file (or standard input for "-", when allowed) of at most
// input.limit bytes. Refuses with the system's reason when it cannot be read.
std::string readInput(const std::string& path, const Input& input);
// Whether something is at path already (an output written there replaces it): the messages of a
// failed write say "the previous file is left as it was" only then.
bool hadFile(const std::string& path);
// A path as messages name it: "standard input" for "-".
std::string shownPath(const std::string& path);

// A whole-number option from 1 to most: anything else (no number, 0, a number past most) is
// refused with the range in plain words. set receives the value; shownDefault is --help's.
void addWholeNumber(CLI::App* command, const char* flag, unsigned long long most,
                    std::function<void(unsigned long long)> set, const char* help, const std::string& shownDefault);
// The check of an option that names a file: an empty text is refused.
CLI::Validator fileName();
// An option of seconds: a decimal number, refused in plain words otherwise (its range is checked
// where it is used).
CLI::Option* addSeconds(CLI::App* command, const char* flag, double& value, const char* help);
// The bounds on a model file, added as options to each command that reads one.
void addModelLimits(CLI::App* command, zorva::runner::ModelLimits& limits);
// Reads and parses a model file (named parameters resolved through the block catalogue); refuses
// with each mistake, where the reader gives them. text, when given, receives the file's text. Every
// block of a kind without a module in moduleDir is a mistake of the model; without moduleDir, only
// a block with named parameters whose kind the catalogue lacks (the others are lint's).
zorva::runner::Model loadModel(const std::string& path, const zorva::runner::ModelLimits& limits,
                               std::string* text = nullptr, const std::string* moduleDir = nullptr);
// A model file read for an output that reports a refusal itself (SARIF): its text, and the model,
// or what refused it (the reader's problems, or why the file could not be read), with the refusal
// loadModel would throw.
struct ModelRead {
    std::string text;
    std::optional<zorva::runner::Model> model;
    std::optional<zorva::runner::ModelError> error;  // the reader's problems
    std::string unreadable;                          // why the file could not be read at all
    std::optional<Refusal> refusal;
};
// text: the model's text when it was read already.
ModelRead readModel(const std::string& path, const zorva::runner::ModelLimits& limits,
                    const std::string* moduleDir = nullptr, const std::optional<std::string>& text = std::nullopt);
// The parse of loadModel, for a model's text already read from path (named so in messages).
zorva::runner::Model parseModelText(const std::string& path, const std::string& text,
                                    const zorva::runner::ModelLimits& limits, const std::string* moduleDir = nullptr);
// The largest code-generation file read unless --max-codegen-bytes says otherwise: as large as
// the largest model file by default.
inline constexpr std::size_t kMaxCodegenBytes = zorva::runner::ModelLimits{}.bytes;
// Adds --max-codegen-bytes, the bound on a code-generation file read, to a command.
void addCodegenLimit(CLI::App* command, std::size_t& limit);
// Reads and parses a code-generation file of at most limit bytes; refuses with the reader's line
// and column.
std::vector<zorva::host::ReadBlock> readCodegen(const std::string& path, std::size_t limit);
// The two steps of readCodegen: the file's text (standard input for "-" when standardInput), and
// its parse (each refusing as readCodegen does).
std::string readCodegenText(const std::string& path, std::size_t limit, bool standardInput = false);
std::vector<zorva::host::ReadBlock> parseCodegen(const std::string& path, std::string_view text);
// Refuses as parseCodegen does when the text is not a code-generation file, without building it.
void checkCodegen(const std::string& path, std::string_view text);

// One drawing of the block reference: what configuration it shows, and the drawing itself (a
// standalone SVG element).
struct ReferenceDrawing {
    std::string caption;
    std::string svg;
};
// The block reference's drawings of each block's ports in its main configurations, by S-function
// name. Loads the build's modules (reference_drawings.cpp).
std::map<std::string, std::vector<ReferenceDrawing>> referenceDrawings();

}  // namespace zorva::cli
