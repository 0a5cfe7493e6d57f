// The file operations the output writer needs from the system: part of the platform seam
// (platform.hpp), one implementation per platform (fileio_posix.cpp, fileio_windows.cpp). Each
// returns false (or -1) with errno set on failure. Files are C runtime descriptors on both.
#pragma once

#include <cstddef>
#include <string>

namespace zorva::platform::fileio {

// Creates a new, empty temporary file in folder for the file named stem (mode 0600), opened for
// writing; its path in path. -1 on failure. With folderHandle, also opens the folder itself (-1
// where the platform has no such handle), so that the file can be removed there even when the
// folder is renamed meanwhile (removeTemp); closeFolder closes it.
int createTemp(const std::string& folder, const std::string& stem, std::string& path, int* folderHandle = nullptr);
// Removes the temporary file at path, created in the folder folderHandle holds (-1: by its path).
bool removeTemp(int folderHandle, const std::string& path);
void closeFolder(int folderHandle);
// Writes all n bytes (retrying short writes and interruptions).
bool writeAll(int fd, const char* data, std::size_t n);
// Flushes the file's data to the disk (fsync; Windows: FlushFileBuffers).
bool syncToDisk(int fd);
// Asks the system to start writing bytes [offset, offset + bytes) of the file to the disk, without
// waiting for it (Linux: sync_file_range with SYNC_FILE_RANGE_WRITE; elsewhere nothing): a large
// file written this way as it grows is mostly on the disk by the time syncToDisk waits for it.
// Best effort: a failure here is one syncToDisk reports.
void startWriteBack(int fd, unsigned long long offset, unsigned long long bytes);
bool closeFile(int fd);
// Gives the file the permissions a new file gets (or those of the file it replaces).
bool setModeLike(int fd, const std::string& replaced);
// Renames from over to in one step: a reader sees the old file or the new one, never a mixture
// (POSIX: rename(2); Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
bool replace(const std::string& from, const std::string& to);
// Flushes the folder's entries to the disk (so the rename survives a power loss); best effort.
void syncFolder(const std::string& folder);
bool removeFile(const std::string& path);

struct Identity {
    unsigned long long device = 0, inode = 0;
    bool regular = false;
};
// The identity of the file path names (links followed); false when it does not exist.
bool identify(const std::string& path, Identity& id);
bool identify(int fd, Identity& id);

// Write failures past the file-size limit are reported as errors (EFBIG), not by a signal.
void reportSizeLimitAsError();

// While a temporary file is being written, the signals that end the process remove it first and
// say so: that the previous file is left as it was when the temporary file was to replace one
// (replacing), else that no file is written. Returns a slot, or -1 when every slot is taken (the
// file is then only removed on the way out).
int watchTemp(const std::string& path, int folderHandle = -1, bool replacing = true);
void unwatchTemp(int slot);

}  // namespace zorva::platform::fileio
