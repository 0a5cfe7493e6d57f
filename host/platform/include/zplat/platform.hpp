// What differs between Linux and Windows, behind one small interface: loading a module and finding
// its symbols, the running program's own path, starting an isolated child process, and how much
// the C heap holds; the file operations of the output writer (replacing a file atomically,
// flushing it to disk) are in fileio.hpp. One implementation per
// platform (platform_posix.cpp, platform_windows.cpp), chosen by the build; nothing else in the
// host or the tools asks which platform it runs on.
//
// Paths are UTF-8 texts on both platforms: they become file-system paths through pathFromUtf8 only
// (and come back through utf8FromPath), and the command line's arguments are read through
// utf8Arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::platform {

// ---- Modules -----------------------------------------------------------------------------------

// The file name suffix of this platform's modules (".mexa64" on Linux, ".mexw64" on Windows), and
// the other platform's, to name it when a folder holds the wrong kind.
extern const char* const kModuleSuffix;
extern const char* const kOtherModuleSuffix;
// This platform's name and the other's ("Linux", "Windows"), for messages.
extern const char* const kPlatformName;
extern const char* const kOtherPlatformName;
// The binary format of this platform's modules ("ELF" or "PE").
extern const char* const kModuleFormat;

// A loaded shared library; closing it unloads it.
class Library {
public:
    Library() = default;
    ~Library();
    Library(Library&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Loads the library at path with every reference bound now; on failure returns an empty
    // Library and sets error to the loader's reason.
    static Library open(const std::string& path, std::string& error);
    explicit operator bool() const { return handle_ != nullptr; }
    // The address of an exported function, or nullptr when the library exports none of that name.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

// The absolute path of the running program's executable ("" when the system does not say).
std::string executablePath();
// This process's id.
unsigned long processId();
// Standard output and standard error write bytes as they are (on Windows no carriage return is
// added before a line end), so that reports are the same bytes on both platforms.
void useBinaryStandardStreams();
// A write to a pipe nobody reads fails (EPIPE) instead of ending the process by a signal (POSIX;
// nothing to do on Windows). Child processes (runChild) start with SIGPIPE as this process did.
void ignoreBrokenPipe();

// ---- Paths and arguments -----------------------------------------------------------------------------
// On Windows a std::filesystem::path or a file stream made from a narrow text reads it in the ANSI
// code page, and main's argv is in that code page too: a letter outside it is lost or misread. So
// every path the program opens, tests or lists is made here from its UTF-8 text, and every name
// read back from the file system is turned into UTF-8 here.

// The file-system path a UTF-8 text names.
std::filesystem::path pathFromUtf8(const std::string& text);
// A path's UTF-8 text.
std::string utf8FromPath(const std::filesystem::path& path);
// The program's arguments (argv[0] first) as UTF-8 texts: argv itself on POSIX; on Windows read
// from the wide command line, split as the C runtime splits it.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// ---- Files ---------------------------------------------------------------------------------------
// Replacing a file atomically, flushing it to disk and telling files apart: zplat/fileio.hpp.

// ---- Child processes -------------------------------------------------------------------------------

struct ChildEnd {
    enum class How {
        Exited,       // exited by itself with exitCode
        Crashed,      // ended by a signal or an exception of the system; `what` says which
        TimedOut,     // still running at the time limit, then killed
        NotStarted,   // could not be started; `what` says why
        Interrupted,  // this process was asked to end (`signal`): the child was told, then ended
    };
    How how = How::NotStarted;
    int exitCode = -1;
    int signal = 0;  // with Interrupted: the signal this process received
    std::string what;
    std::string output;  // what the child wrote to its standard output (at most keepOutput bytes)
    std::string error;   // and to its standard error, when runChild was asked to collect it
    // How many bytes the child wrote to each, kept or not (more than the size kept when cut).
    std::uint64_t outputBytes = 0, errorBytes = 0;
};

struct ChildOptions {
    enum class Errors {
        Inherit,     // the child's standard error is this process's
        Collect,     // collected into ChildEnd::error
        WithOutput,  // collected into ChildEnd::output, interleaved as written
    };
    Errors errors = Errors::Inherit;
    std::string workingDir;  // the child's working folder; "": this process's
    // The most bytes of the child's standard output (and of its standard error) kept; the rest is
    // read and counted, so the child never waits for us.
    std::size_t keepOutput = SIZE_MAX;
    // When set, the child gets a channel of its own for its results (see takeChannel), and each
    // piece of what it sends there is given to onChannel as it arrives. onChannel returns false
    // when the child broke the protocol: the child is then ended at once.
    std::function<bool(std::string_view)> onChannel;
    // When this process is asked to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, where not ignored)
    // while the child runs, the signal is passed on to the child, which gets this long to end by
    // itself before it is killed.
    double graceSeconds = 3.0;
};

// Starts command[0] with the arguments command[1..] in a process group of its own (on Windows a
// job object), writes input to its standard input (then closes it), collects its standard output
// and waits for it to end, at most timeoutSeconds (finite, > 0). The child is judged by its own
// end, not by its pipes: once it has ended, whatever it started (the rest of its group, its job)
// is killed too, and what they still hold open is not waited for. A child still running when
// this process is ended is killed with it.
ChildEnd runChild(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds,
                  const ChildOptions& options = {});

// How a command run by std::system ended, from what std::system returned.
ChildEnd endOfSystem(int status);

// In a child started with a channel (ChildOptions::onChannel): its end of the channel, to be
// taken once, before anything else may (a module); -1 when this process has none. The channel is
// no standard stream and is not passed on to processes this one starts.
int takeChannel();
// Writes all n bytes to a descriptor (retrying short writes and interruptions); false on failure.
bool writeFully(int fd, const char* data, std::size_t n);

// Ends this process by sig as if it had not been caught (the signal's default action); where the
// signal does not end a process, exits with 128 + sig.
[[noreturn]] void endBySignal(int sig);

// Standard input read to its end, in binary mode.
std::string readStandardInput();
// The same, stopping after limit + 1 bytes (so a larger input is told by its size); false, with the
// system's reason in error, when standard input cannot be read (closed, say).
bool readStandardInput(std::string& text, std::size_t limit, std::string& error);

// ---- The C heap --------------------------------------------------------------------------------------

// Memory this process frees stays with it for its later allocations instead of going back to the
// system at once (glibc: no separate mapping per large block, no trimming of the heap's top;
// nothing to change on Windows). A run frees large buffers (the model's text once read, lists
// outgrown) shortly before it needs as much again, and memory given back comes again as fresh
// pages the system must fault in and zero: a sixth to a quarter of a large model's page faults.
// For a process that ends once its work is done; called first thing in main.
void keepFreedMemory();

// Asks the system to back the pages wholly inside [at, at + bytes) now, in one call, rather than
// one page fault at a time as they are first written (Linux 5.14 and later: MADV_POPULATE_WRITE;
// elsewhere, or where the system declines, nothing happens). For memory about to be written from
// end to end (a large array made at once, a slab of instances); what it holds is not changed.
void populateMemory(void* at, std::size_t bytes);

// Bytes currently allocated through malloc/new in this process (as the C library counts them).
std::size_t heapInUse();
// The smallest average growth of heapInUse() per cycle of work that means memory is kept: 16 with
// glibc (a chunk is at least 32 bytes, and its caches move by a chunk or two over a run), 1 on
// Windows (the heaps report each block's requested size).
extern const double kHeapGrowthThreshold;

}  // namespace zorva::platform
