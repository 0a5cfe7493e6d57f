// The platform seam on Linux (POSIX): dlopen, rename(2) and fsync, fork and exec.
#include <zplat/platform.hpp>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

namespace zorva::platform {

const char* const kModuleSuffix = ".mexa64";
const char* const kOtherModuleSuffix = ".mexw64";
const char* const kPlatformName = "Linux";
const char* const kOtherPlatformName = "Windows";
const char* const kModuleFormat = "ELF";

namespace {

std::string systemError(int err = errno) { return std::strerror(err); }

}  // namespace

// ---- Modules -------------------------------------------------------------------------------------

Library::~Library() {
    if (handle_) dlclose(handle_);
}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        if (handle_) dlclose(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Library Library::open(const std::string& path, std::string& error) {
    Library lib;
    lib.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle_) {
        const char* e = dlerror();
        error = e ? e : "the loader gave no reason";
    }
    return lib;
}

void* Library::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

std::string executablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, static_cast<std::size_t>(n));
}

unsigned long processId() { return static_cast<unsigned long>(::getpid()); }

void useBinaryStandardStreams() {}

// ---- Child processes -------------------------------------------------------------------------------

namespace {

// The child runChild is waiting for, killed by the handler when this process is ended by a signal.
std::atomic<pid_t> runningChild{0};

extern "C" void endWithChild(int sig) {
    pid_t child = runningChild.load();
    if (child > 0) ::kill(child, SIGKILL);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void installEndHandlers() {
    static const bool installed = [] {
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
            struct sigaction old;
            if (::sigaction(sig, nullptr, &old) != 0) continue;
            if (old.sa_handler == SIG_IGN) continue;  // left ignored, as the caller wanted
            if (old.sa_handler != SIG_DFL) continue;  // someone else's handler: keep it
            struct sigaction sa {};
            sa.sa_handler = endWithChild;
            sigemptyset(&sa.sa_mask);
            ::sigaction(sig, &sa, nullptr);
        }
        return true;
    }();
    (void)installed;
}

void writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the child closed its end: what it did not read it did not want
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

namespace {
ChildEnd fromWaitStatus(int status);
}

ChildEnd runChild(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds,
                  const ChildOptions& options) {
    const bool collectError = options.errors == ChildOptions::Errors::Collect;
    ChildEnd end;
    if (command.empty()) {
        end.what = "no program to start";
        return end;
    }
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    auto closeAll = [&] {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
    };
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || (collectError && ::pipe2(err, O_CLOEXEC) != 0)) {
        end.what = "cannot create a pipe: " + systemError();
        closeAll();
        return end;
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
        // Killed when the parent ends, however it ends (set before exec, kept across it).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        if (collectError) ::dup2(err[1], STDERR_FILENO);
        if (options.errors == ChildOptions::Errors::WithOutput) ::dup2(out[1], STDERR_FILENO);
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
    runningChild = pid;
    ::close(in[0]);
    ::close(out[1]);
    if (collectError) ::close(err[1]);
    in[0] = out[1] = err[1] = -1;
    {
        // A child that does not read its input must not stop us: it then gets EPIPE, not us SIGPIPE.
        struct sigaction ign {
        }, old{};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        ::sigaction(SIGPIPE, &ign, &old);
        writeAll(in[1], input.data(), input.size());
        ::close(in[1]);
        in[1] = -1;
        ::sigaction(SIGPIPE, &old, nullptr);
    }

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() +
                          std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    bool timedOut = false;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&end.output, &end.error};
    int open = collectError ? 2 : 1;
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        int r = ::poll(fds, collectError ? 2 : 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int k = 0; k < (collectError ? 2 : 1); ++k) {
            if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[65536];
            ssize_t n = ::read(fds[k].fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {  // end of file: the child closed its end or died
                ::close(fds[k].fd);
                fds[k].fd = -1;
                --open;
                continue;
            }
            sinks[k]->append(chunk, static_cast<std::size_t>(n));
        }
    }
    for (auto& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    runningChild = 0;
    if (timedOut) {
        end.how = ChildEnd::How::TimedOut;
        return end;
    }
    ChildEnd how = fromWaitStatus(status);
    end.how = how.how;
    end.exitCode = how.exitCode;
    end.what = how.what;
    return end;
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
            const char* name = ::strsignal(end.exitCode - 128);
            end.how = ChildEnd::How::Crashed;
            end.what = "killed by signal " + std::to_string(end.exitCode - 128) + " (" + (name ? name : "?") + ")";
        }
    }
    return end;
}

std::FILE* takeStandardOutput() {
    std::fflush(stdout);
    int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return nullptr;
    int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devnull >= 0) {
        ::dup2(devnull, STDOUT_FILENO);
        ::close(devnull);
    }
    return ::fdopen(fd, "wb");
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

// ---- The C heap --------------------------------------------------------------------------------------

const double kHeapGrowthThreshold = 16.0;

std::size_t heapInUse() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;  // chunks in use in the arenas, plus mmapped chunks
}

}  // namespace zorva::platform
