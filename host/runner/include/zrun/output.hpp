// Outputs written whole or not at all: files replaced only by a complete new version, and standard
// output checked at the end.
#pragma once

#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace zorva::runner {

// An output that could not be written; what() reads "cannot write PATH: REASON", the reason being
// the system's.
struct OutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A buffered stream over an open file descriptor that keeps the system's reason for its first
// failed write. Once a write failed, every later write fails too (the stream goes bad).
class CheckedBuf : public std::streambuf {
public:
    // With writeBack, the system is asked to start writing each few megabytes to the disk as they
    // are handed to it (for a file that is synced at its end).
    explicit CheckedBuf(int fd, bool writeBack = false);
    ~CheckedBuf() override;
    // Writes out what is buffered; false when anything so far could not be written.
    bool flushAll();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // errno of the first failure, 0 when none

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool drain();
    bool put(const char* s, std::size_t n);
    int fd_;
    int error_ = 0;
    bool writeBack_;
    unsigned long long written_ = 0;  // bytes handed to the file
    unsigned long long begun_ = 0;    // bytes whose write-back was asked for
    std::unique_ptr<char[]> buffer_;
};

// A file that replaces its target only when it is complete. The text goes to a temporary file in
// the target's folder (so the rename stays on one file system); commit() flushes it, syncs it to
// disk and renames it over the target. Until then the target keeps its previous content, byte for
// byte. The temporary file is removed on any failure, when the object goes without a commit, and
// when the process is ended meanwhile by SIGINT, SIGTERM, SIGHUP or SIGQUIT (the signal then ends
// it as it would have). A file-size limit makes a write fail (instead of ending the process).
// One thread writes it.
class OutputFile {
public:
    // Opens the temporary file for target (symbolic links followed to the file they name). Throws
    // OutputError when target exists and is not a regular file, or its folder cannot take a file.
    explicit OutputFile(const std::string& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& stream() { return stream_; }
    // Puts the file in place. Throws OutputError (the target then keeps its previous content).
    void commit();
    const std::string& target() const { return target_; }

private:
    void discard();
    std::string target_;    // as given, for messages
    std::string resolved_;  // the file replaced
    std::string temp_;
    int fd_ = -1;
    int slot_ = -1;    // in the table the signal handler cleans up
    int folder_ = -1;  // the temporary file's folder, held open (see fileio::createTemp)
    std::unique_ptr<CheckedBuf> buf_;
    std::ostream stream_{nullptr};
};

// Tells fn of every temporary file an OutputFile starts (live true) and of its end, renamed into
// place or removed (live false): for a parent process that removes what its child left behind.
// nullptr stops telling. Not for use while an OutputFile is open.
void announceTemporaryFiles(void (*fn)(const std::string& path, bool live));

// Whether two paths name one existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);
// Whether path names the existing file that the open descriptor fd writes to or reads from.
bool sameFileAs(const std::string& path, int fd);

// std::cout through a CheckedBuf over standard output while it lives (restored after). finish()
// flushes it and the C streams; false with the system's reason when anything printed was lost.
class CheckedStdout {
public:
    CheckedStdout();
    ~CheckedStdout();
    CheckedStdout(const CheckedStdout&) = delete;
    CheckedStdout& operator=(const CheckedStdout&) = delete;
    bool finish(std::string& reason);

private:
    CheckedBuf buf_;
    std::streambuf* previous_;
};

}  // namespace zorva::runner
