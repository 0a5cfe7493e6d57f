// The platform seam on Windows: LoadLibraryW, MoveFileExW and FlushFileBuffers, CreateProcessW in a
// job object.
#include <zplat/platform.hpp>
#include "wide_text.hpp"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>

namespace zorva::platform {

// Windows side of a platform layer: loads modules, converts paths and arguments to UTF-8, starts
// and times child processes, moves raw bytes over the standard streams and totals the heap. Text
// crosses into the system through wide() and comes back through utf8(). runChild does most of the
// work: it quotes the command, starts the child suspended inside a job, serves its pipes from
// separate threads and lets endOfSystem translate the exit code. With a channel, it passes a pipe
// handle's number in an environment variable, which takeChannel reads inside the child and turns
// into a file descriptor.
const char* const kModuleSuffix = ".mexw64";
const char* const kOtherModuleSuffix = ".mexa64";
const char* const kPlatformName = "Windows";
const char* const kOtherPlatformName = "Linux";
const char* const kModuleFormat = "PE";

namespace {

// The system's text for error code (without its line end), and the code.
std::string systemError(DWORD code = GetLastError()) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // buf, hence the cast of &buf and the LocalFree below. IGNORE_INSERTS leaves placeholders such
    // as %1 as they are, since there are no arguments to fill them.
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text = n && buf ? utf8(std::wstring(buf, n)) : std::string();
    if (buf) LocalFree(buf);
    // System messages end in a full stop and a line break; both go so that the code can follow:
    // "The system cannot find the file specified (error 2)".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty()) text = "system error";
    return text + " (error " + std::to_string(code) + ")";
}

}  // namespace

// ---- Modules -------------------------------------------------------------------------------------

Library::~Library() {
    // Function pointers obtained through symbol() must not be called once this has released the
    // module.
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

Library& Library::operator=(Library&& other) noexcept {
    // Without this test, assigning a Library to itself would free the module and then lose its
    // handle.
    if (this != &other) {
        if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = other.handle_;
        // Emptying the source leaves one owner, so the module is released once and not again by
        // the source's destructor.
        other.handle_ = nullptr;
    }
    return *this;
}

// On failure the returned Library holds no handle and error is set; on success error is left
// untouched.
Library Library::open(const std::string& path, std::string& error) {
    Library lib;
    // No dialog box for a library that does not load: the error comes back to the caller.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    lib.handle_ = LoadLibraryW(wide(path).c_str());
    // Read straight after the load, because the SetErrorMode call that follows could replace the
    // thread's last error.
    DWORD code = GetLastError();
    SetErrorMode(previous);
    if (!lib.handle_) error = systemError(code);
    return lib;
}

// Gives nullptr both for a Library that holds no module and for a name the module does not export.
void* Library::symbol(const char* name) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string executablePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut off and the buffer's full size returned, so only n below
        // the size proves the whole path arrived. The buffer doubles until then: 260, 520, 1040
        // characters. A result of 0 is a failure and gives an empty string.
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        if (n < buf.size()) {
            buf.resize(n);
            return utf8(buf);
        }
        buf.resize(buf.size() * 2);
    }
}

// Goes through wide text because a path built from a narrow string on Windows is read in the
// active code page, not as UTF-8.
std::filesystem::path pathFromUtf8(const std::string& text) { return std::filesystem::path(wide(text)); }

std::string utf8FromPath(const std::filesystem::path& path) { return utf8(path.wstring()); }

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    int n = 0;
    // argv comes in the active code page, which may lack some characters, so the arguments are
    // split afresh from the wide command line. The array and its strings are one allocation,
    // released by a single LocalFree.
    if (wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i) args.push_back(utf8(wargv[i]));
        LocalFree(wargv);
    }
    // Should the system's split of the line give another count than the C runtime's, argv is used
    // as it is.
    if (static_cast<int>(args.size()) != argc) args.assign(argv, argv + argc);
    return args;
}

unsigned long processId() { return GetCurrentProcessId(); }

// Nothing to do: Windows raises no signal for a pipe without a reader; the write itself fails.
void ignoreBrokenPipe() {}

void useBinaryStandardStreams() {
    // Flushed before the mode changes, so text already buffered still goes out under the mode it
    // was written for. Afterwards "\n" is no longer expanded to "\r\n".
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

// ---- Child processes -------------------------------------------------------------------------------

namespace {

// One argument as the C runtime's command-line parser reads it back.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!line.empty()) line += L' ';
    // An empty argument must take the quoted path: it becomes "" on the line, where otherwise it
    // would vanish and shift the arguments after it.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (auto it = arg.begin();; ++it) {
        // Backslashes are special to the parser only in front of a quote, so each run is counted
        // first and written once the character after it is known.
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // Doubled for the backslashes themselves, plus one that escapes the quote: a"b c
            // becomes "a\"b c", and one backslash before a quote becomes three.
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += *it;
    }
    line += L'"';
}

// A job of its own for one child: whatever the child starts is in it too, and is ended with it.
// Closing the job's last handle (this process ending, however it ends) kills them all.
HANDLE newChildJob() {
    // May return null; runChild then goes on without a job.
    HANDLE j = CreateJobObjectW(nullptr, nullptr);
    if (j) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return j;
}

// The environment variable that tells a child the handle of its channel.
const wchar_t* const kChannelVariable = L"ZORVA_ISOLATE_CHANNEL";

// This process's environment with name=value added (replacing a variable of that name), as a
// block for CreateProcessW.
std::wstring environmentWith(const std::wstring& name, const std::wstring& value) {
    std::wstring block;
    if (wchar_t* env = GetEnvironmentStringsW()) {
        // The block is a run of null-terminated entries closed by an empty one, so the step is one
        // entry's length plus its terminator.
        for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
            std::wstring entry(p);
            // The length test keeps the index in range, and the '=' test spares variables whose
            // names merely begin with name. Names compare without regard to case, as Windows
            // treats them.
            if (entry.size() > name.size() && entry[name.size()] == L'=' &&
                _wcsnicmp(entry.c_str(), name.c_str(), name.size()) == 0)
                continue;
            block += entry;
            block += L'\0';
        }
        FreeEnvironmentStringsW(env);
    }
    block += name + L"=" + value;
    block += L'\0';
    // The second null, right after the last entry's own, marks the end of the block.
    block += L'\0';
    return block;
}

std::string exceptionName(DWORD code) {
    switch (code) {
        case 0xC0000005:
            return "access violation";
        case 0xC00000FD:
            return "stack overflow";
        case 0xC000001D:
            return "illegal instruction";
        case 0xC0000094:
            return "integer division by zero";
        case 0xC0000409:
            return "stack buffer overrun";
        case 0xC0000374:
            return "heap corruption";
        case 0x80000003:
            return "breakpoint";
        default:
            return "exception";
    }
}

}  // namespace

// Blocks until the child has ended or been ended. If nothing could be started, the result carries
// the reason in what. options.onChannel is called on a separate thread, not the caller's, and a
// false return from it ends the child.
ChildEnd runChild(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds,
                  const ChildOptions& options) {
    const bool collectError = options.errors == ChildOptions::Errors::Collect;
    const bool channel = static_cast<bool>(options.onChannel);
    ChildEnd end;
    if (command.empty()) {
        end.what = "no program to start";
        return end;
    }
    // Both ends of each pipe are created inheritable, then the flag is taken off the ends kept
    // here. A child that inherited a copy of inWrite would never see the end of its own input.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr, errRead = nullptr,
           errWrite = nullptr, chanRead = nullptr, chanWrite = nullptr;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0) ||
        (collectError && !CreatePipe(&errRead, &errWrite, &inherit, 0)) ||
        (channel && !CreatePipe(&chanRead, &chanWrite, &inherit, 0))) {
        end.what = "cannot create a pipe: " + systemError();
        for (HANDLE h : {inRead, inWrite, outRead, outWrite, errRead, errWrite, chanRead, chanWrite})
            if (h) CloseHandle(h);
        return end;
    }
    // Our ends stay ours.
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    if (errRead) SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    if (chanRead) SetHandleInformation(chanRead, HANDLE_FLAG_INHERIT, 0);

    std::wstring line;
    for (const auto& a : command) appendQuoted(line, wide(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    // WithOutput sends both streams into one pipe, so error text lands in end.output in the order
    // written. Only Collect creates the error pipe, so errRead and errWrite stay null otherwise.
    si.hStdError = collectError                                         ? errWrite
                   : options.errors == ChildOptions::Errors::WithOutput ? outWrite
                                                                        : GetStdHandle(STD_ERROR_HANDLE);
    const std::wstring dir = wide(options.workingDir);
    std::wstring environment;
    if (channel)
        environment = environmentWith(
            kChannelVariable,
            std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(chanWrite))));
    PROCESS_INFORMATION pi{};
    // Output still buffered here goes out before the child can write to the same place.
    std::fflush(nullptr);
    // A start the system fails for a passing reason (Wine's server under load says "internal
    // error") is tried again a few times.
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        // Waits 100, 200, 400 and 800 ms before the second to fifth attempts. The errors tested
        // below, such as a missing file, would not pass with time and end the loop at once.
        if (attempt > 0) Sleep(50u << attempt);
        // CreateProcessW may write into the command line, so it gets line's own buffer. The child
        // starts suspended so that it joins the job before running any code; a process it started
        // earlier would be outside the job.
        started = CreateProcessW(wide(command[0]).c_str(), line.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | (channel ? CREATE_UNICODE_ENVIRONMENT : 0),
                                 channel ? environment.data() : nullptr, dir.empty() ? nullptr : dir.c_str(), &si, &pi);
        startError = GetLastError();
        if (startError == ERROR_FILE_NOT_FOUND || startError == ERROR_PATH_NOT_FOUND ||
            startError == ERROR_ACCESS_DENIED || startError == ERROR_BAD_EXE_FORMAT)
            break;
    }
    // The child has its own copies of these ends. While this process kept a write end open, the
    // readers below would never see the end of their pipes.
    CloseHandle(inRead);
    CloseHandle(outWrite);
    if (errWrite) CloseHandle(errWrite);
    if (chanWrite) CloseHandle(chanWrite);
    if (!started) {
        CloseHandle(inWrite);
        CloseHandle(outRead);
        if (errRead) CloseHandle(errRead);
        if (chanRead) CloseHandle(chanRead);
        end.what = "cannot start " + command[0] + ": " + systemError(startError);
        return end;
    }
    HANDLE job = newChildJob();
    if (job) AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    // The pipes block: the input is written and the outputs read by threads of their own while
    // this one keeps the time.
    HANDLE broke = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set when the child broke the protocol
    std::thread writer([&] {
        const char* p = input.data();
        std::size_t left = input.size();
        while (left > 0) {
            DWORD n = 0;
            DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 20));
            if (!WriteFile(inWrite, p, chunk, &n, nullptr) || n == 0) break;  // the child stopped reading
            p += n;
            left -= n;
        }
        // Closing the write end is how the child learns that its input is complete.
        CloseHandle(inWrite);
    });
    auto drain = [&options](HANDLE from, std::string& into, std::uint64_t& count) {
        char chunk[65536];
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(from, chunk, sizeof chunk, &n, nullptr) || n == 0) break;  // every writer has ended
            // Bytes beyond keepOutput are still read and counted but not stored: a child facing a
            // full pipe would block. With keepOutput 100 and 90 bytes held, a read of 50 stores 10
            // and adds 50 to count.
            std::size_t room = into.size() < options.keepOutput ? options.keepOutput - into.size() : 0;
            into.append(chunk, std::min<std::size_t>(room, n));
            count += n;
        }
    };
    std::thread reader([&] { drain(outRead, end.output, end.outputBytes); });
    std::thread errorReader;
    if (errRead) errorReader = std::thread([&] { drain(errRead, end.error, end.errorBytes); });
    std::thread channelReader;
    if (chanRead)
        channelReader = std::thread([&] {
            char chunk[65536];
            bool ok = true;
            for (;;) {
                DWORD n = 0;
                if (!ReadFile(chanRead, chunk, sizeof chunk, &n, nullptr) || n == 0) break;
                // After the first refusal the callback is not called again, but reading goes on so
                // that the child does not block on a full pipe.
                if (ok && !options.onChannel(std::string_view(chunk, n))) {
                    ok = false;
                    SetEvent(broke);
                }
            }
        });
    double ms = timeoutSeconds * 1000.0;
    HANDLE waitFor[2] = {pi.hProcess, broke};
    // INFINITE is 4294967295, so longer times are capped one below it and still run out, after
    // about 49.7 days.
    DWORD wait = WaitForMultipleObjects(broke ? 2 : 1, waitFor, FALSE,
                                        ms >= 4294967294.0 ? INFINITE - 1 : static_cast<DWORD>(ms));
    const bool brokeProtocol = wait == WAIT_OBJECT_0 + 1;
    if (wait == WAIT_TIMEOUT || brokeProtocol) {
        TerminateProcess(pi.hProcess, 1);
        // TerminateProcess only requests the end; the wait makes sure that it has happened.
        WaitForSingleObject(pi.hProcess, INFINITE);
        end.how = wait == WAIT_TIMEOUT ? ChildEnd::How::TimedOut : ChildEnd::How::Crashed;
        if (brokeProtocol) end.what = "ended: it broke the channel's protocol";
    }
    // The child has ended: so does everything it started, and with them their ends of the pipes.
    if (job) TerminateJobObject(job, 1);
    // The threads use the pipe handles and write into end, so all are joined before the handles
    // close and end is returned.
    writer.join();
    reader.join();
    if (errorReader.joinable()) errorReader.join();
    if (channelReader.joinable()) channelReader.join();
    CloseHandle(outRead);
    if (errRead) CloseHandle(errRead);
    if (chanRead) CloseHandle(chanRead);
    if (broke) CloseHandle(broke);
    // For a child ended here the exit code is the 1 passed to TerminateProcess, so the outcome set
    // above stands.
    if (end.how != ChildEnd::How::TimedOut && !brokeProtocol) {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        ChildEnd how = endOfSystem(static_cast<int>(code));
        end.how = how.how;
        end.exitCode = how.exitCode;
        end.what = how.what;
    }
    CloseHandle(pi.hProcess);
    if (job) CloseHandle(job);
    return end;
}

// _write takes a 32-bit count and may write less than asked, so the data goes in pieces of at most
// 1 GiB until none is left. After false, part of the data may already be written.
bool writeFully(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        int chunk = static_cast<int>(std::min<std::size_t>(n, 1u << 30));
        int w = _write(fd, data, static_cast<unsigned>(chunk));
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

[[noreturn]] void endBySignal(int sig) {
    std::fflush(nullptr);
    // With the default action restored, raise ends the process instead of running an installed
    // handler. Should raise return, _Exit gives 128 plus the signal, 130 for SIGINT (2).
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);
}

// Only the first call can yield the descriptor; later calls return -1, as does a process started
// without a channel.
int takeChannel() {
    static bool taken = false;
    if (taken) return -1;
    taken = true;
    // Asked with no buffer, the call returns the length including the terminating null; wcstoull
    // later stops at that null.
    const DWORD n = GetEnvironmentVariableW(kChannelVariable, nullptr, 0);
    if (n == 0) return -1;
    std::wstring value(n, L'\0');
    GetEnvironmentVariableW(kChannelVariable, value.data(), n);
    SetEnvironmentVariableW(kChannelVariable, nullptr);  // not the business of what this process starts
    unsigned long long h = std::wcstoull(value.c_str(), nullptr, 10);
    if (h == 0) return -1;
    HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(h));
    // An inherited handle has the same number in the child, so the value can be used directly.
    // Inheritance is switched off here because a further process holding a copy would keep the
    // parent's channel reader waiting.
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    // The descriptor takes over the handle: closing it closes the handle too.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    return fd;
}

ChildEnd endOfSystem(int status) {
    ChildEnd end;
    // Exception codes have the high bit set and arrive as negative ints: -1073741819 becomes
    // 0xC0000005, an access violation. The unsigned form makes the range test work.
    DWORD code = static_cast<DWORD>(status);
    if (code >= 0xC0000000u || code == 0x80000003u) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
        end.how = ChildEnd::How::Crashed;
        end.what = std::string("ended by exception ") + hex + " (" + exceptionName(code) + ")";
    } else {
        end.how = ChildEnd::How::Exited;
        end.exitCode = status;
    }
    return end;
}

std::string readStandardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    std::string s;
    char chunk[65536];
    for (;;) {
        // A read error ends the text just as the end of input does; the overload below reports it.
        int n = _read(_fileno(stdin), chunk, sizeof chunk);
        if (n <= 0) break;
        s.append(chunk, static_cast<std::size_t>(n));
    }
    return s;
}

bool readStandardInput(std::string& text, std::size_t limit, std::string& error) {
    if (_setmode(_fileno(stdin), _O_BINARY) == -1 && errno == EBADF) {
        error = "standard input is closed";
        return false;
    }
    char chunk[65536];
    // Reads at most one byte past limit, so a caller sees that the input was too long by
    // text.size() > limit: with limit 10, text stops at 11 bytes. Text already in the string
    // counts towards the limit.
    while (text.size() <= limit) {
        int n = _read(_fileno(stdin), chunk,
                      static_cast<unsigned>(std::min<std::size_t>(sizeof chunk, limit + 1 - text.size())));
        if (n < 0) {
            error = errno == EBADF ? "standard input is closed" : std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// ---- The C heap --------------------------------------------------------------------------------------

const double kHeapGrowthThreshold = 1.0;

void populateMemory(void*, std::size_t) {}  // the pages come as they are first written
void keepFreedMemory() {}  // the process heap keeps freed memory for its later allocations

std::size_t heapInUse() {
    // Every heap of the process walked (the C runtime's malloc draws on them): the bytes of the
    // blocks in use.
    HANDLE heaps[256];
    DWORD n = GetProcessHeaps(256, heaps);
    std::size_t used = 0;
    for (DWORD i = 0; i < n && i < 256; ++i) {
        // The lock keeps other threads from changing the heap during the walk. A heap that cannot
        // be locked is left out of the total.
        if (!HeapLock(heaps[i])) continue;
        // HeapWalk starts at the heap's first entry when lpData is null, so the entry is zeroed
        // afresh for each heap.
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return used;
}

}  // namespace zorva::platform
