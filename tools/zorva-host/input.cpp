// What the commands read: the one checked file reader, the model and code-generation files through
// it, and the refusal every command throws.
#include "commands.hpp"

#include <zcatalog/catalog.hpp>

#include <zplat/fileio.hpp>
#include <zplat/platform.hpp>
#include <zrun/modules.hpp>
#include <zrun/names.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace zorva::cli {

// The base is initialised before the members, so l.front() is still readable here although l is
// moved into lines afterwards. An empty list gives an empty what() instead of reading a first line
// that is not there.
Refusal::Refusal(std::vector<std::string> l, std::string c)
    : std::runtime_error(l.empty() ? std::string() : l.front()), lines(std::move(l)), command(std::move(c)) {}

// Every line gets the same prefix, so each stands on its own in a log: with command "describe" a
// line starts "zorva-host describe: ", with an empty command just "zorva-host: ".
void tell(const Refusal& r) {
    const std::string prefix = r.command.empty() ? "zorva-host: " : "zorva-host " + r.command + ": ";
    for (const auto& line : r.lines) std::cerr << prefix << line << "\n";
}

// Never returns: callers count on the throw to leave the function, so nothing after a refuse call
// has to handle the refused case.
void refuse(std::string line) { throw Refusal({std::move(line)}, ""); }
void refuseIn(std::string command, std::string line) { throw Refusal({std::move(line)}, std::move(command)); }

// Hands ownership to a list that is never freed, so the held objects' destructors do not run, not
// even while static objects are destroyed at exit.
void keepToProcessEnd(std::unique_ptr<LeftToProcessEnd> held) noexcept {
    try {
        static auto* const kept = new std::vector<LeftToProcessEnd*>;  // itself kept to the end
        // Stored before it is released: if push_back throws, held still owns the object and frees
        // it. Releasing first would leak it on that path.
        kept->push_back(held.get());
        held.release();
    } catch (const std::bad_alloc&) {  // held is freed here instead
    }
}

// Only whether the file can be identified matters here; the identity itself is dropped.
bool hadFile(const std::string& path) {
    zorva::platform::fileio::Identity id;
    return zorva::platform::fileio::identify(path, id);
}

std::string shownPath(const std::string& path) {
    return path == "-" ? "standard input" : zorva::runner::printable(path);
}

namespace {

// The system's words for errno e, after ": " (nothing when there is no reason to give).
std::string reason(int e) { return e ? ": " + std::generic_category().message(e) : std::string(); }

}  // namespace

// Returns the whole content or throws a Refusal; a partial text is never returned. The limit is
// inclusive: with a limit of 100, a text of 100 bytes passes and one of 101 is refused.
std::string readInput(const std::string& path, const Input& input) {
    std::string text;
    const bool fromStdin = input.standardInput && path == "-";
    const std::string shown = fromStdin ? std::string("standard input") : shownPath(path);
    // Shared by the three places that can find the input too large, so the wording is the same for
    // each. It leaves by throwing, so no caller goes on with an oversized text.
    auto tooLarge = [&] {
        refuse(shown + ": the " + input.what + " is larger than the limit of " + std::to_string(input.limit) +
               " bytes" + (input.raiseHint.empty() ? "" : " (" + input.raiseHint + " raises it)"));
    };
    if (fromStdin) {
        std::string why;
        if (!zorva::platform::readStandardInput(text, input.limit, why))
            refuse("cannot read " + input.what + " from standard input: " + why);
        // A successful read can still hand back more than the limit, so the size is checked here
        // before the text is used.
        if (text.size() > input.limit) tooLarge();
        return text;
    }
    const std::string cannot = "cannot read " + input.what + " " + shown;
    std::error_code ec;
    const std::filesystem::path filePath = zorva::platform::pathFromUtf8(path);
    auto st = std::filesystem::status(filePath, ec);
    if (!std::filesystem::exists(st)) {
        // A status of "not found" may come with or without an error code, so no code at all also
        // counts as missing. Other errors, such as a denied permission on a parent folder, keep
        // the system's own words.
        const bool missing = !ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
        refuse(cannot + ": " + (missing ? std::string("no such file") : ec.message()));
    }
    // Checked before opening, because opening or reading a pipe could block for good and a device
    // may have no end. The hint about "-" appears only where the command accepts standard input.
    if (!std::filesystem::is_regular_file(st))  // a folder, a device, a pipe that never ends
        refuse(cannot + (std::filesystem::is_directory(st) ? ": is a directory" : ": not a regular file") +
               (input.standardInput ? " (give \"-\" to read standard input)" : ""));
    // A file already larger than the limit is refused before any of it is read.
    auto size = std::filesystem::file_size(filePath, ec);
    // When file_size fails its value is meaningless, so it is compared, and later used to reserve,
    // only if ec is clear. The reading loop then enforces the limit alone.
    if (!ec && size > input.limit) tooLarge();
    // Cleared first so that a value left by an earlier call is not given as the reason this file
    // did not open.
    errno = 0;
    std::ifstream file(filePath, std::ios::binary);
    if (!file) refuse(cannot + (errno ? reason(errno) : ": the system did not open it"));
    // Read straight into the text (no second copy of a large file).
    if (!ec) text.reserve(static_cast<std::size_t>(size));
    char chunk[64 * 1024];
    while (file) {
        // The last read usually comes up short and sets the fail and end flags, yet gcount still
        // tells how many bytes arrived. They are appended before the loop tests the stream again,
        // so the tail is kept; an empty file adds nothing and yields an empty text.
        file.read(chunk, sizeof chunk);
        std::size_t got = static_cast<std::size_t>(file.gcount());
        if (text.size() + got > input.limit) tooLarge();  // it grew while read
        text.append(chunk, got);
    }
    // Only bad() means a real read error. fail() is also set by the ordinary end of the file and
    // would refuse every file.
    if (file.bad()) refuse(cannot + (errno ? reason(errno) : ": reading it failed part way"));
    return text;
}

namespace {

// A whole number as people read it: groups of three digits apart ("10 000 000").
std::string grouped(unsigned long long v) {
    std::string digits = std::to_string(v), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits still to come are a multiple of three. For 1000, at
        // i = 1 three digits remain, giving "1 000"; i > 0 keeps a space off the front, as in
        // "100".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

// A limit option: its value as the option's type.
template <class T>
void addLimit(CLI::App* cmd, const char* flag, T& value, unsigned long long most, const char* help) {
    // The option writes through a reference, so value must outlive the parsing of the command
    // line. Its content at this moment becomes the default shown in the help. most has to fit in
    // T, since the cast does not check.
    addWholeNumber(
        cmd, flag, most, [&value](unsigned long long v) { value = static_cast<T>(v); }, help, std::to_string(value));
}

constexpr unsigned long long kMostBytes = 1000000000000ull;  // a bound of a file read: at most 1 TB

}  // namespace

// Registers an option that takes 1 to most and calls set only with a value that passed.
// shownDefault is help text alone: it is not parsed and set is not called for it, so the caller
// must already hold the default.
void addWholeNumber(CLI::App* cmd, const char* flag, unsigned long long most,
                    std::function<void(unsigned long long)> set, const char* help, const std::string& shownDefault) {
    cmd->add_option_function<std::string>(
           flag,
           [flag, most, set = std::move(set)](const std::string& text) {
               // Digits only, because strtoull itself would accept leading spaces and a sign, and
               // would turn "-1" into a huge number. Twenty characters are enough for the largest
               // 64-bit value, 18446744073709551615.
               bool ok = !text.empty() && text.size() <= 20 &&
                         text.find_first_not_of("0123456789") == std::string::npos;
               unsigned long long v = 0;
               if (ok) {
                   errno = 0;
                   v = std::strtoull(text.c_str(), nullptr, 10);
                   // Twenty digits can still overflow, as 99999999999999999999 does; strtoull
                   // reports that through errno, which is why it is cleared just before. Zero is
                   // refused too.
                   ok = errno == 0 && v >= 1 && v <= most;
               }
               if (!ok)
                   refuse(std::string(flag) + " must be a whole number from 1 to " + grouped(most) + ", not \"" +
                          zorva::runner::printable(text) + "\"");
               set(v);
           },
           help)
        ->default_str(shownDefault);
}

CLI::Validator fileName() {
    // For a CLI11 validator an empty return means accepted, and any other text is the error
    // message.
    return CLI::Validator(
        [](std::string& text) { return text.empty() ? std::string("needs a file name, not an empty text") : std::string(); },
        "FILE");
}

// The value is only replaced by a text that is wholly a number; without the option it keeps what
// the caller put there, which is also the default shown.
CLI::Option* addSeconds(CLI::App* cmd, const char* flag, double& value, const char* help) {
    return cmd
        ->add_option_function<std::string>(
            flag,
            [&value, flag](const std::string& text) {
                // The whole text a number (the range, "inf" and "nan" included, is checked where
                // the value is used).
                char* end = nullptr;
                const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
                // strtod stops at the first character it cannot use, so end must be at the
                // terminator: "1.5" passes, "1.5s" leaves end at the "s" and is refused. An empty
                // text skips strtod and is caught by its own test.
                if (text.empty() || !end || *end != '\0')
                    refuse(std::string(flag) + " must be a number of seconds, not \"" + zorva::runner::printable(text) +
                           "\"");
                value = v;
            },
            help)
        ->default_str(zorva::texts::number(value));
}

void addModelLimits(CLI::App* cmd, zorva::runner::ModelLimits& limits) {
    // The defaults come from limits as it stands on entry; the numbers passed here are the upper
    // bounds a user may raise them to.
    addLimit(cmd, "--max-model-bytes", limits.bytes, kMostBytes, "largest model file read, in bytes");
    addLimit(cmd, "--max-depth", limits.depth, 100000, "deepest nesting of lists and objects in a model file");
    addLimit(cmd, "--max-blocks", limits.blocks, 10000000, "most blocks in a model");
    addLimit(cmd, "--max-block-steps", limits.blockSteps, 1000000000000ull, "most simulation steps times blocks");
}

void addCodegenLimit(CLI::App* cmd, std::size_t& limit) {
    addLimit(cmd, "--max-codegen-bytes", limit, kMostBytes, "largest code-generation file read, in bytes");
}

// kept receives the text only after the parse succeeded; when the file is refused the exception
// passes through and kept is left untouched. The text is moved last because the parser still needs
// it.
zorva::runner::Model loadModel(const std::string& path, const zorva::runner::ModelLimits& limits, std::string* kept,
                               const std::string* moduleDir) {
    std::string text = readInput(path, {"model file", limits.bytes, "--max-model-bytes", true});
    zorva::runner::Model model = parseModelText(path, text, limits, moduleDir);
    if (kept) *kept = std::move(text);
    return model;
}

// The form of loadModel that does not throw a Refusal: the outcome is recorded in the result
// instead. A failed read fills unreadable, a failed parse fills error, and both fill refusal, so a
// caller can still raise it. When text is given the file is not read and path only names it in
// messages.
ModelRead readModel(const std::string& path, const zorva::runner::ModelLimits& limits, const std::string* moduleDir,
                    const std::optional<std::string>& text) {
    ModelRead out;
    try {
        out.text = text ? *text : readInput(path, {"model file", limits.bytes, "--max-model-bytes", true});
    } catch (const Refusal& r) {
        for (const auto& l : r.lines) out.unreadable += (out.unreadable.empty() ? "" : "\n") + l;
        out.refusal = r;
        return out;
    }
    try {
        out.model = parseModelText(path, out.text, limits, moduleDir);
    } catch (const Refusal& r) {
        // The reader's problems, as parseModelText words them after the file's name.
        const std::string prefix = shownPath(path) + ": ";
        // The bare problems without file name or closing count, for a caller that words them
        // itself; refusal keeps the lines as they would be printed.
        std::vector<std::string> problems;
        for (const auto& l : r.lines) {
            std::string p = l.rfind(prefix, 0) == 0 ? l.substr(prefix.size()) : l;
            if (p.size() > 22 && p.compare(p.size() - 22, 22, "mistakes; nothing ran") == 0) continue;
            if (p.find(" mistakes; nothing ran") != std::string::npos) continue;
            problems.push_back(std::move(p));
        }
        out.error = zorva::runner::ModelError(std::move(problems));
        out.refusal = r;
    }
    return out;
}

// Which S-functions are accepted depends on moduleDir: with a folder, the modules found there;
// with null, the blocks of the catalogue.
zorva::runner::Model parseModelText(const std::string& path, const std::string& text,
                                    const zorva::runner::ModelLimits& limits, const std::string* moduleDir) {
    zorva::runner::Model model;
    zorva::runner::KindCheck kinds;
    std::vector<std::string> known;
    if (moduleDir) {
        // The modules the run can load; an empty or missing folder is the run's to explain.
        known = zorva::runner::ModuleLibrary(*moduleDir).available();
        // With no modules found, why stays unset and kinds are not judged here. The lambda holds
        // known and moduleDir by reference, which is sound because kinds is used only until
        // parseModel returns in this function.
        if (!known.empty())
            kinds.why = [&](const std::string& sf) -> std::optional<std::string> {
                // The binary search relies on available() giving its names in sorted order.
                if (std::binary_search(known.begin(), known.end(), sf)) return std::nullopt;
                return zorva::runner::unknownKind(sf, known, "no module \"" + sf + "\" in " + *moduleDir);
            };
    } else {
        for (const auto& b : zorva::catalog::blocks()) known.emplace_back(b.sfunction);
        kinds.everyBlock = false;
        kinds.why = [&](const std::string& sf) -> std::optional<std::string> {
            if (zorva::catalog::find(sf)) return std::nullopt;
            return zorva::runner::unknownKind(sf, known);
        };
    }
    try {
        model = zorva::runner::parseModel(
            text, [](const std::string& sfunction) { return zorva::catalog::paramNames(sfunction); }, limits, kinds);
    } catch (const zorva::runner::ModelError& e) {
        const std::string shown = shownPath(path);
        std::vector<std::string> lines;
        // Each problem becomes a line of its own, so one attempt shows them all. The closing count
        // is added only from two problems up: three problems give four lines, a single one gives
        // just its own.
        for (const auto& p : e.problems()) lines.push_back(shown + ": " + p);
        if (e.problems().size() > 1)
            lines.push_back(shown + ": " + std::to_string(e.problems().size()) + " mistakes; nothing ran");
        throw Refusal(std::move(lines), "");
    }
    return model;
}

std::string readCodegenText(const std::string& path, std::size_t limit, bool standardInput) {
    return readInput(path, {"code-generation file", limit, "--max-codegen-bytes", standardInput});
}

std::vector<zorva::host::ReadBlock> parseCodegen(const std::string& path, std::string_view text) {
    try {
        return zorva::host::readCodegenFile(text);
    } catch (const zorva::host::ReadError& e) {
        refuse(shownPath(path) + ":" + e.what());
    }
}

// Scans to the end only to let a fault surface as a ReadError, and keeps nothing of what it
// passes. This lets a command name a bad file without holding its blocks in memory.
void checkCodegen(const std::string& path, std::string_view text) {
    try {
        zorva::host::CodegenScanner scan(text);
        while (scan.next() != zorva::host::CodegenScanner::Item::End) {}
    } catch (const zorva::host::ReadError& e) {
        refuse(shownPath(path) + ":" + e.what());
    }
}

std::vector<zorva::host::ReadBlock> readCodegen(const std::string& path, std::size_t limit) {
    return parseCodegen(path, readCodegenText(path, limit));
}

}  // namespace zorva::cli
