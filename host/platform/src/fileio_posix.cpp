// The output writer's file operations on POSIX systems.
#include <zplat/fileio.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zorva::platform::fileio {

int createTemp(const std::string& folder, const std::string& stem, std::string& path, int* folderHandle) {
    std::string pattern = folder + "/." + stem + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int dir = -1;
    if (folderHandle) {
        dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        *folderHandle = dir;
    }
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) {
        path.assign(buf.data());
    } else if (dir >= 0) {
        int saved = errno;
        ::close(dir);
        *folderHandle = -1;
        errno = saved;
    }
    return fd;
}

namespace {
const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
}  // namespace

bool removeTemp(int folderHandle, const std::string& path) {
    if (folderHandle >= 0) return ::unlinkat(folderHandle, baseName(path.c_str()), 0) == 0;
    return ::unlink(path.c_str()) == 0;
}

void closeFolder(int folderHandle) {
    if (folderHandle >= 0) ::close(folderHandle);
}

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of nothing sets no errno. Treating it as an I/O error keeps the loop from
        // spinning and gives the caller a reason.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool syncToDisk(int fd) {
    if (::fsync(fd) == 0) return true;
    return errno == EINVAL || errno == EROFS;  // a file that cannot be synced (a pipe, a special file)
}

void startWriteBack(int fd, unsigned long long offset, unsigned long long bytes) {
#if defined(__linux__)
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(bytes), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd;
    (void)offset;
    (void)bytes;
#endif
}

// Linux has released the descriptor even when close is interrupted. A second close could hit a
// descriptor opened meanwhile, so EINTR counts as done.
bool closeFile(int fd) { return ::close(fd) == 0 || errno == EINTR; }

bool setModeLike(int fd, const std::string& replaced) {
    struct stat st {};
    mode_t mode;
    if (::stat(replaced.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    return ::fchmod(fd, mode) == 0;
}

bool replace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

namespace {
void fill(const struct stat& st, Identity& id) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.regular = S_ISREG(st.st_mode);
}
}  // namespace

bool identify(const std::string& path, Identity& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    fill(st, id);
    return true;
}

bool identify(int fd, Identity& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    fill(st, id);
    return true;
}

void reportSizeLimitAsError() { ::signal(SIGXFSZ, SIG_IGN); }

namespace {

// Paths the handler removes; written only with the signals blocked, so the handler never sees one
// half-written.
constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;
char watched[kSlots][kPathMax];
int watchedFolder[kSlots];  // the folder's handle, or -1: removed by its path
volatile sig_atomic_t watchedReplacing[kSlots];  // a previous file stands where it goes
volatile sig_atomic_t inUse[kSlots];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];
bool taken[sizeof kSignals / sizeof kSignals[0]];  // the handler installed (a signal ignored at start stays so)
int watching = 0;

void say(const char* s) {
    ssize_t ignored = ::write(STDERR_FILENO, s, std::strlen(s));
    (void)ignored;
}

void onSignal(int sig) {
    bool replacing = false;
    for (int i = 0; i < kSlots; ++i) {
        if (!inUse[i]) continue;
        if (watchedReplacing[i]) replacing = true;
        if (watchedFolder[i] >= 0)
            ::unlinkat(watchedFolder[i], baseName(watched[i]), 0);
        else
            ::unlink(watched[i]);
        inUse[i] = 0;
    }
    say(replacing ? "zorva-host: ended by a signal before its output was complete; the previous file is left as it was\n"
                  : "zorva-host: ended by a signal before its output was complete; no file is written\n");
    // End as the signal would have, with what was in place before.
    for (std::size_t k = 0; k < sizeof kSignals / sizeof kSignals[0]; ++k)
        if (kSignals[k] == sig) ::sigaction(sig, &previous[k], nullptr);
    ::raise(sig);
}

// Holds the four signals off for the life of the object, then puts back the mask found before.
struct Blocked {
    sigset_t old;
    Blocked() {
        sigset_t all;
        sigemptyset(&all);
        for (int s : kSignals) sigaddset(&all, s);
        ::sigprocmask(SIG_BLOCK, &all, &old);
    }
    ~Blocked() { ::sigprocmask(SIG_SETMASK, &old, nullptr); }
};

}  // namespace

int watchTemp(const std::string& path, int folderHandle, bool replacing) {
    if (path.size() >= kPathMax) return -1;
    Blocked blocked;
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (!inUse[i]) slot = i;
    if (slot < 0) return -1;
    std::memcpy(watched[slot], path.c_str(), path.size() + 1);
    watchedFolder[slot] = folderHandle;
    watchedReplacing[slot] = replacing ? 1 : 0;
    inUse[slot] = 1;
    if (watching++ == 0) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        for (int s : kSignals) sigaddset(&sa.sa_mask, s);
        for (std::size_t k = 0; k < sizeof kSignals / sizeof kSignals[0]; ++k) {
            taken[k] = ::sigaction(kSignals[k], nullptr, &previous[k]) == 0 && previous[k].sa_handler != SIG_IGN;
            if (taken[k]) ::sigaction(kSignals[k], &sa, nullptr);
        }
    }
    return slot;
}

void unwatchTemp(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    Blocked blocked;
    inUse[slot] = 0;
    if (--watching == 0)
        for (std::size_t k = 0; k < sizeof kSignals / sizeof kSignals[0]; ++k)
            if (taken[k]) ::sigaction(kSignals[k], &previous[k], nullptr);
}

}  // namespace zorva::platform::fileio
