// The output writer's file operations on Windows (C runtime descriptors over Windows handles).
#include <zplat/fileio.hpp>
#include "wide_text.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <vector>

namespace zorva::platform::fileio {

namespace {

// errno for the last Windows error, so that callers report it as on POSIX.
void setErrnoFromLastError() {
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_NOT_SAME_DEVICE:
            errno = EXDEV;
            break;
        default:
            errno = EIO;
            break;
    }
}

}  // namespace

int createTemp(const std::string& folder, const std::string& stem, std::string& path, int* folderHandle) {
    if (folderHandle) *folderHandle = -1;  // a folder with a file open in it cannot be renamed here
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        std::string candidate = folder + "/." + stem + "." + suffix;
        int fd = -1;
        errno_t e = _wsopen_s(&fd, wide(candidate).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                              _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (e == 0 && fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        unsigned chunk = static_cast<unsigned>(n > (1u << 30) ? (1u << 30) : n);
        int w = _write(fd, data, chunk);
        if (w < 0) return false;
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
    HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) return true;  // a console or a pipe: nothing to flush
    if (FlushFileBuffers(h)) return true;
    setErrnoFromLastError();
    return false;
}

// Windows writes a file's pages back on its own schedule; FlushFileBuffers waits for the rest.
void startWriteBack(int, unsigned long long, unsigned long long) {}

bool closeFile(int fd) { return _close(fd) == 0; }

// Windows files carry no POSIX permission bits: a new file gets what its folder gives.
bool setModeLike(int, const std::string&) { return true; }

bool replace(const std::string& from, const std::string& to) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    setErrnoFromLastError();
    return false;
}

// MOVEFILE_WRITE_THROUGH has already written the rename out.
void syncFolder(const std::string&) {}

bool removeFile(const std::string& path) { return _wunlink(wide(path).c_str()) == 0; }

namespace {

bool identifyHandle(HANDLE h, Identity& id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return false;
    id.device = info.dwVolumeSerialNumber;
    id.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileType(h) == FILE_TYPE_DISK;
    return true;
}

}  // namespace

bool identify(const std::string& path, Identity& id) {
    HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = identifyHandle(h, id);
    CloseHandle(h);
    return ok;
}

bool identify(int fd, Identity& id) { return identifyHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), id); }

// Windows has no file-size signal: a write past a quota fails with an error anyway.
void reportSizeLimitAsError() {}

namespace {

// Temporary files removed when the console ends the process (Ctrl+C, Ctrl+Break, closing).
std::mutex watchedLock;
std::vector<std::wstring> watched;

BOOL WINAPI onConsoleEnd(DWORD) {
    std::lock_guard<std::mutex> lock(watchedLock);
    for (const auto& p : watched)
        if (!p.empty()) DeleteFileW(p.c_str());
    return FALSE;  // then the process ends as it would have
}

}  // namespace

int watchTemp(const std::string& path, int /*folderHandle*/, bool /*replacing*/) {
    std::lock_guard<std::mutex> lock(watchedLock);
    static const bool installed = SetConsoleCtrlHandler(onConsoleEnd, TRUE) != 0;
    (void)installed;
    for (std::size_t i = 0; i < watched.size(); ++i)
        if (watched[i].empty()) {
            watched[i] = wide(path);
            return static_cast<int>(i);
        }
    watched.push_back(wide(path));
    return static_cast<int>(watched.size() - 1);
}

bool removeTemp(int /*folderHandle*/, const std::string& path) { return removeFile(path); }

void closeFolder(int /*folderHandle*/) {}

void unwatchTemp(int slot) {
    std::lock_guard<std::mutex> lock(watchedLock);
    if (slot >= 0 && static_cast<std::size_t>(slot) < watched.size()) watched[static_cast<std::size_t>(slot)].clear();
}

}  // namespace zorva::platform::fileio
