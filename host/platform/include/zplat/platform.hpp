// What differs between Linux and Windows, behind one small interface: loading a module and finding
// its symbols, the running program's own path, starting an isolated child process, and how much
// the C heap holds; the file operations of the output writer (replacing a file atomically,
// flushing it to disk) are in fileio.hpp. One implementation per
// platform (platform_posix.cpp, platform_windows.cpp), chosen by the build; nothing else in the
// host or the tools asks which platform it runs on.
//
// Paths are UTF-8 texts on both platforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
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

// ---- Files ---------------------------------------------------------------------------------------
// Replacing a file atomically, flushing it to disk and telling files apart: zplat/fileio.hpp.

// ---- Child processes -------------------------------------------------------------------------------

struct ChildEnd {
    enum class How {
        Exited,      // exited by itself with exitCode
        Crashed,     // ended by a signal or an exception of the system; `what` says which
        TimedOut,    // still running at the time limit, then killed
        NotStarted,  // could not be started; `what` says why
    };
    How how = How::NotStarted;
    int exitCode = -1;
    std::string what;
    std::string output;  // everything the child wrote to its standard output
    std::string error;   // and to its standard error, when runChild was asked to collect it
};

struct ChildOptions {
    enum class Errors {
        Inherit,     // the child's standard error is this process's
        Collect,     // collected into ChildEnd::error
        WithOutput,  // collected into ChildEnd::output, interleaved as written
    };
    Errors errors = Errors::Inherit;
    std::string workingDir;  // the child's working folder; "": this process's
};

// Starts command[0] with the arguments command[1..], writes input to its standard input (then
// closes it), collects its standard output and waits for it to end, at most timeoutSeconds
// (finite, > 0). A child still running when this process is ended (a signal on POSIX; on Windows
// any end, through a job object) is killed with it.
ChildEnd runChild(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds,
                  const ChildOptions& options = {});

// How a command run by std::system ended, from what std::system returned.
ChildEnd endOfSystem(int status);

// In a child of runChild: a stream on what was the standard output, for the results sent back,
// while the standard output itself (fd 1, std::cout, printf) now goes to the null device, so that
// nothing a module prints mixes with them. Binary mode. nullptr when the system refuses.
std::FILE* takeStandardOutput();

// Standard input read to its end, in binary mode.
std::string readStandardInput();

// ---- The C heap --------------------------------------------------------------------------------------

// Bytes currently allocated through malloc/new in this process (as the C library counts them).
std::size_t heapInUse();
// The smallest average growth of heapInUse() per cycle of work that means memory is kept: 16 with
// glibc (a chunk is at least 32 bytes, and its caches move by a chunk or two over a run), 1 on
// Windows (the heaps report each block's requested size).
extern const double kHeapGrowthThreshold;

}  // namespace zorva::platform
