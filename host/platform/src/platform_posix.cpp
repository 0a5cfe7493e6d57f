// The platform seam on Linux (POSIX): dlopen, rename(2) and fsync, fork and exec.
#include <zplat/platform.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zorva::platform {

const char* const kModuleSuffix = ".mexa64";
const char* const kOtherModuleSuffix = ".mexw64";
const char* const kPlatformName = "Linux";
const char* const kOtherPlatformName = "Windows";
const char* const kModuleFormat = "ELF";

namespace {

// The default argument is evaluated at each call, so errno is read as it stands there. Callers
// build the message before cleanup calls that could change it.
std::string systemError(int err = errno) { return std::strerror(err); }

}  // namespace

// ---- Modules -------------------------------------------------------------------------------------

Library::~Library() {
    if (handle_) dlclose(handle_);
}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        // The library held so far is unloaded before the new handle is taken. Without the
        // self-assignment test, the object would unload the library it goes on holding.
        if (handle_) dlclose(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Library Library::open(const std::string& path, std::string& error) {
    Library lib;
    // RTLD_NOW makes a missing reference fail here instead of at the first call into the module.
    // RTLD_LOCAL keeps its symbols from resolving references of libraries loaded later.
    lib.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle_) {
        // dlerror clears its message once read, so it is called once and the result kept.
        const char* e = dlerror();
        error = e ? e : "the loader gave no reason";
    }
    return lib;
}

// An empty Library must not reach dlsym, where a null handle means a search of the program's
// default scope.
void* Library::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

std::string executablePath() {
    char buf[PATH_MAX];
    // readlink adds no terminating null, so the text is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, static_cast<std::size_t>(n));
}

std::filesystem::path pathFromUtf8(const std::string& text) { return std::filesystem::path(text); }

std::string utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::vector<std::string> utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

void useBinaryStandardStreams() {}

namespace {
// SIGPIPE as the process started with it: what a child process gets back.
bool brokenPipeIgnoredAtStart = false;
bool brokenPipeIgnored = false;
}  // namespace

void ignoreBrokenPipe() {
    const auto old = ::signal(SIGPIPE, SIG_IGN);
    if (!brokenPipeIgnored) brokenPipeIgnoredAtStart = old == SIG_IGN;
    brokenPipeIgnored = true;
}

// ---- Child processes -------------------------------------------------------------------------------

namespace {

// The child runChild is waiting for (its process group has the same id), and a pipe that wakes
// runChild's loop when this process is asked to end meanwhile.
std::atomic<pid_t> runningChild{0};
int wakeWrite = -1, wakeRead = -1;
volatile sig_atomic_t askedToEnd = 0;

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

extern "C" void onEndSignal(int sig) {
    if (runningChild.load() > 0) {
        // runChild passes it on to the child and ends this process once the child has ended.
        askedToEnd = sig;
        int saved = errno;
        char c = 1;
        ssize_t ignored = ::write(wakeWrite, &c, 1);
        (void)ignored;
        errno = saved;
        return;
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void installEndHandlers() {
    static const bool installed = [] {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead = wake[0];
            wakeWrite = wake[1];
        }
        for (int sig : kEndSignals) {
            struct sigaction old;
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            if (old.sa_handler == SIG_IGN) continue;  // left ignored, as the caller wanted
            if (old.sa_handler != SIG_DFL) continue;  // someone else's handler: keep it
            struct sigaction sa {};
            sa.sa_handler = onEndSignal;
            sigemptyset(&sa.sa_mask);
            ::sigaction(sig, &sa, nullptr);
        }
        return true;
    }();
    (void)installed;
}

int duplicateHigh(int fd) { return fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 10); }

void setNonBlocking(int fd) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Whether the child has ended, without collecting it (so its process group id stays its own).
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

ChildEnd fromWaitStatus(int status);

}  // namespace

bool writeFully(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

ChildEnd runChild(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds,
                  const ChildOptions& options) {
    const bool collectError = options.errors == ChildOptions::Errors::Collect;
    const bool channel = static_cast<bool>(options.onChannel);
    ChildEnd end;
    if (command.empty()) {
        end.what = "no program to start";
        return end;
    }
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, chan[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &chan[0], &chan[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    };
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || (collectError && ::pipe2(err, O_CLOEXEC) != 0) ||
        (channel && ::pipe2(chan, O_CLOEXEC) != 0)) {
        end.what = "cannot create a pipe: " + systemError();
        closeAll();
        return end;
    }
    // Above the descriptors the child's streams take, so that putting one in place never
    // overwrites another (a closed standard input gives a pipe descriptor 0).
    for (int* fd : {&in[0], &out[1], &err[1], &chan[1]}) {
        if (*fd < 0) continue;
        int high = duplicateHigh(*fd);
        ::close(*fd);
        *fd = high;
    }
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    installEndHandlers();
    std::fflush(nullptr);
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        end.what = "cannot fork: " + systemError();
        closeAll();
        return end;
    }
    if (pid == 0) {
        // A process group of its own, ended as a whole; and killed when the parent ends, however
        // it ends (set before exec, kept across it).
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        // The child starts with SIGPIPE as this process did, not as it set it for itself.
        if (brokenPipeIgnored && !brokenPipeIgnoredAtStart) ::signal(SIGPIPE, SIG_DFL);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (collectError) ::dup2(err[1], STDERR_FILENO);
        if (options.errors == ChildOptions::Errors::WithOutput) ::dup2(out[1], STDERR_FILENO);
        if (channel) ::dup2(chan[1], 3);
        if (!options.workingDir.empty() && ::chdir(options.workingDir.c_str()) != 0) {
            const char* msg = "cannot enter the child's working folder\n";
            ssize_t ignored = ::write(STDERR_FILENO, msg, std::strlen(msg));
            (void)ignored;
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        const char* msg = "cannot start the child program\n";
        ssize_t ignored = ::write(STDERR_FILENO, msg, std::strlen(msg));
        (void)ignored;
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // also here, so that the group exists before the child runs
    runningChild = pid;
    for (int* fd : {&in[0], &out[1], &err[1], &chan[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    // A child that does not read its input must not stop us: it then gets EPIPE, not us SIGPIPE.
    struct sigaction ign {
    }, oldPipe{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGPIPE, &ign, &oldPipe);
    for (int fd : {in[1], out[0], err[0], chan[0]}) setNonBlocking(fd);
    if (input.empty()) {
        ::close(in[1]);
        in[1] = -1;
    }
    int pidfd = openPidfd(pid);

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() +
                          std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    auto graceEnd = clock::time_point::max();
    std::size_t written = 0;
    bool timedOut = false, brokeProtocol = false, ended = false;
    int interrupted = 0;
    std::string* sinks[] = {&end.output, &end.error};
    std::uint64_t* counts[] = {&end.outputBytes, &end.errorBytes};
    // Reads what is there on one of the child's pipes; false at its end.
    auto drain = [&](int& fd, int k) {
        char chunk[65536];
        for (;;) {
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) {
                ::close(fd);
                fd = -1;
                return;
            }
            if (k < 2) {
                std::size_t room = sinks[k]->size() < options.keepOutput ? options.keepOutput - sinks[k]->size() : 0;
                sinks[k]->append(chunk, std::min(room, static_cast<std::size_t>(n)));
                *counts[k] += static_cast<std::uint64_t>(n);
            } else if (!brokeProtocol && !options.onChannel(std::string_view(chunk, static_cast<std::size_t>(n)))) {
                brokeProtocol = true;
            }
        }
    };
    while (!ended) {
        auto now = clock::now();
        if (now >= deadline && !interrupted) {
            timedOut = true;
            break;
        }
        if (now >= graceEnd || brokeProtocol) break;
        auto until = interrupted ? graceEnd : deadline;
        long long left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        if (pidfd < 0) left = std::min(left, 20LL);  // no descriptor tells of the child's end: look often
        pollfd fds[6];
        int n = 0;
        int roles[6];
        auto add = [&](int fd, short events, int role) {
            if (fd < 0) return;
            fds[n] = {fd, events, 0};
            roles[n++] = role;
        };
        add(out[0], POLLIN, 0);
        add(err[0], POLLIN, 1);
        add(chan[0], POLLIN, 2);
        add(in[1], POLLOUT, 3);
        add(pidfd, POLLIN, 4);
        add(wakeRead, POLLIN, 5);
        int r = ::poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (r < 0 && errno != EINTR) break;
        for (int k = 0; r > 0 && k < n; ++k) {
            if (!fds[k].revents) continue;
            switch (roles[k]) {
                case 0:
                    drain(out[0], 0);
                    break;
                case 1:
                    drain(err[0], 1);
                    break;
                case 2:
                    drain(chan[0], 2);
                    break;
                case 3: {
                    ssize_t w = ::write(in[1], input.data() + written, input.size() - written);
                    if (w > 0) written += static_cast<std::size_t>(w);
                    if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == input.size() ||
                        (fds[k].revents & (POLLERR | POLLHUP))) {
                        ::close(in[1]);  // all written, or the child stopped reading
                        in[1] = -1;
                    }
                    break;
                }
                case 5: {
                    char buf[64];
                    while (::read(wakeRead, buf, sizeof buf) > 0) {}
                    break;
                }
                default:
                    break;
            }
        }
        if (askedToEnd && !interrupted) {
            // Passed on to the child, which ends its own way (removing what it had half-written).
            interrupted = askedToEnd;
            ::kill(pid, interrupted);
            graceEnd = clock::now() +
                       std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(options.graceSeconds));
        }
        ended = hasEnded(pid);
    }
    // The child has ended (or is to be ended now): so does everything it started.
    ::kill(-pid, SIGKILL);
    // What is still in the pipes was written before; nothing more is waited for.
    for (int k = 0; k < 3; ++k) {
        int* fd = k == 0 ? &out[0] : k == 1 ? &err[0] : &chan[0];
        if (*fd >= 0) drain(*fd, k);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    runningChild = 0;
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    closeAll();
    if (pidfd >= 0) ::close(pidfd);
    if (interrupted) {
        end.how = ChildEnd::How::Interrupted;
        end.signal = interrupted;
        const char* name = ::strsignal(interrupted);
        end.what = std::string("this process was asked to end by signal ") + std::to_string(interrupted) + " (" +
                   (name ? name : "?") + ")";
        return end;
    }
    if (timedOut) {
        end.how = ChildEnd::How::TimedOut;
        return end;
    }
    ChildEnd how = fromWaitStatus(status);
    end.how = how.how;
    end.exitCode = how.exitCode;
    end.what = how.what;
    if (brokeProtocol && !ended) {
        end.how = ChildEnd::How::Crashed;
        end.what = "ended: it broke the channel's protocol";
    }
    return end;
}

[[noreturn]] void endBySignal(int sig) {
    std::fflush(nullptr);
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

int takeChannel() {
    static bool taken = false;
    if (taken) return -1;
    taken = true;
    struct stat st {};
    if (::fstat(3, &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
    int fd = ::fcntl(3, F_DUPFD_CLOEXEC, 64);
    ::close(3);
    return fd;
}

namespace {

ChildEnd fromWaitStatus(int status) {
    ChildEnd end;
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        end.how = ChildEnd::How::Crashed;
        end.what = "killed by signal " + std::to_string(sig) + " (" + (name ? name : "?") + ")";
    } else if (WIFEXITED(status)) {
        end.how = ChildEnd::How::Exited;
        end.exitCode = WEXITSTATUS(status);
    } else {
        // Neither ended by a signal nor exited. The -1 std::system returns when it cannot create a
        // child lands here.
        end.how = ChildEnd::How::NotStarted;
        end.what = "no status";
    }
    return end;
}

}  // namespace

ChildEnd endOfSystem(int status) {
    ChildEnd end = fromWaitStatus(status);
    if (end.how == ChildEnd::How::Exited) {
        // A shell reports a command it ran that a signal ended as 128 + the signal.
        if (end.exitCode > 128 && end.exitCode < 128 + NSIG) {
            // Exit code 139 gives 139 - 128 = 11, a segmentation fault on Linux, and becomes
            // Crashed while exitCode stays 139. Code 128 itself remains a plain exit.
            const char* name = ::strsignal(end.exitCode - 128);
            end.how = ChildEnd::How::Crashed;
            end.what = "killed by signal " + std::to_string(end.exitCode - 128) + " (" + (name ? name : "?") + ")";
        }
    }
    return end;
}

std::string readStandardInput() {
    std::string s;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        s.append(chunk, static_cast<std::size_t>(n));
    }
    return s;
}

bool readStandardInput(std::string& text, std::size_t limit, std::string& error) {
    char chunk[65536];
    while (text.size() <= limit) {
        ssize_t n = ::read(STDIN_FILENO, chunk, std::min(sizeof chunk, limit + 1 - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno == EBADF ? "standard input is closed" : systemError();
            return false;
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    return true;
}

// ---- The C heap --------------------------------------------------------------------------------------

const double kHeapGrowthThreshold = 16.0;

void keepFreedMemory() {
    // Ignored where another allocator stands in for glibc's (address-sanitized builds).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

void populateMemory(void* at, std::size_t bytes) {
#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;  // the value of Linux's uapi header
#endif
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t first = (from + page - 1) & ~(page - 1);
    const std::uintptr_t end = (from + bytes) & ~(page - 1);
    // A system before 5.14 answers EINVAL, and one short of memory ENOMEM: the pages then come
    // as they are written, as they would have anyway.
    if (first < end) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)bytes;
#endif
}

std::size_t heapInUse() {
    // mallinfo2 counts in size_t, where the older mallinfo has int fields that wrap on large
    // heaps.
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;  // chunks in use in the arenas, plus mmapped chunks
}

}  // namespace zorva::platform
