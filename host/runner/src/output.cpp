// Outputs written whole or not at all, and standard output checked (see zrun/output.hpp).
#include <zrun/output.hpp>
#include <zrun/safe_text.hpp>

#include <zplat/fileio.hpp>
#include <zplat/platform.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace zorva::runner {

namespace fileio = zorva::platform::fileio;

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// How much of a file is handed to the system before its write-back is asked for.
constexpr unsigned long long kWriteBackBytes = 8ull << 20;

void (*announce)(const std::string&, bool) = nullptr;

[[noreturn]] void fail(const std::string& path, int error) {
    throw OutputError("cannot write " + printable(path) + ": " + std::strerror(error));
}

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw OutputError("cannot write " + printable(path) + ": " + reason);
}

}  // namespace

// ---- CheckedBuf ---------------------------------------------------------------------------------

CheckedBuf::CheckedBuf(int fd, bool writeBack) : fd_(fd), writeBack_(writeBack), buffer_(new char[kBufferBytes]) {
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
}

CheckedBuf::~CheckedBuf() = default;  // the owner flushes: a destructor cannot report

bool CheckedBuf::put(const char* s, std::size_t n) {
    if (error_) return false;
    if (!fileio::writeAll(fd_, s, n)) {
        error_ = errno ? errno : EIO;
        return false;
    }
    written_ += n;
    if (writeBack_ && written_ - begun_ >= kWriteBackBytes) {
        fileio::startWriteBack(fd_, begun_, written_ - begun_);
        begun_ = written_;
    }
    return true;
}

// The put area is reset before writing, so after a failure the buffered bytes are dropped, not
// retried. With nothing pending, the result still reports an earlier error.
bool CheckedBuf::drain() {
    std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + kBufferBytes);
    return n == 0 ? !error_ : put(buffer_.get(), n);
}

CheckedBuf::int_type CheckedBuf::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // Called with eof, overflow only flushes; not_eof turns that into a value that does not read
    // as failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

// Text that fits is copied. Otherwise the buffer is drained first to keep the order, and a piece
// of 65536 bytes or more goes straight to the descriptor, while a smaller one starts the fresh
// buffer.
std::streamsize CheckedBuf::xsputn(const char* s, std::streamsize n) {
    auto room = epptr() - pptr();
    if (n <= room) {
        std::memcpy(pptr(), s, static_cast<std::size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    if (!drain()) return 0;
    if (static_cast<std::size_t>(n) >= kBufferBytes) return put(s, static_cast<std::size_t>(n)) ? n : 0;
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

int CheckedBuf::sync() { return drain() ? 0 : -1; }

bool CheckedBuf::flushAll() { return drain(); }

// ---- OutputFile ---------------------------------------------------------------------------------

OutputFile::OutputFile(const std::string& target) : target_(target), resolved_(target) {
    namespace fs = std::filesystem;
    using zorva::platform::utf8FromPath;
    std::error_code ec;
    fs::path p = zorva::platform::pathFromUtf8(target);
    if (fs::is_symlink(fs::symlink_status(p, ec))) {
        // Write beside the file the link names, and keep the link.
        fs::path real = fs::weakly_canonical(p, ec);
        if (ec) fail(target, ec.message());
        resolved_ = utf8FromPath(real);
        p = real;
    }
    fileio::Identity id;
    const bool replacing = fileio::identify(resolved_, id);
    if (replacing && !id.regular) fail(target, "not a regular file");
    if (p.filename().empty()) fail(target, "names a folder");
    std::string folder = p.has_parent_path() ? utf8FromPath(p.parent_path()) : std::string(".");
    fileio::reportSizeLimitAsError();
    fd_ = fileio::createTemp(folder, utf8FromPath(p.filename()), temp_, &folder_);
    if (fd_ < 0) fail(target, errno);
    if (announce) announce(temp_, true);
    slot_ = fileio::watchTemp(temp_, folder_, replacing);
    buf_ = std::make_unique<CheckedBuf>(fd_, true);
    stream_.rdbuf(buf_.get());
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::discard() {
    if (fd_ >= 0) fileio::closeFile(fd_);
    fd_ = -1;
    if (!temp_.empty()) {
        // In the folder it was made in, even when that folder was renamed meanwhile.
        fileio::removeTemp(folder_, temp_);
        if (announce) announce(temp_, false);
    }
    temp_.clear();
    fileio::unwatchTemp(slot_);
    slot_ = -1;
    fileio::closeFolder(folder_);
    folder_ = -1;
}

void OutputFile::commit() {
    if (fd_ < 0) fail(target_, "already closed");
    int error = 0;
    stream_.flush();
    if (!buf_->flushAll()) error = buf_->error();
    if (!error && !fileio::syncToDisk(fd_)) error = errno;
    if (!error && !fileio::setModeLike(fd_, resolved_)) error = errno;
    int fd = fd_;
    fd_ = -1;
    if (!fileio::closeFile(fd) && !error) error = errno;
    if (!error && !fileio::replace(temp_, resolved_)) error = errno;
    if (error) {
        discard();
        fail(target_, error);
    }
    if (announce) announce(temp_, false);
    temp_.clear();  // it is the target now
    fileio::unwatchTemp(slot_);
    slot_ = -1;
    std::filesystem::path p = zorva::platform::pathFromUtf8(resolved_);
    fileio::syncFolder(p.has_parent_path() ? zorva::platform::utf8FromPath(p.parent_path()) : std::string("."));
    fileio::closeFolder(folder_);
    folder_ = -1;
}

void announceTemporaryFiles(void (*fn)(const std::string& path, bool live)) { announce = fn; }

// ---- Identity ------------------------------------------------------------------------------------

bool sameFile(const std::string& a, const std::string& b) {
    fileio::Identity x, y;
    return fileio::identify(a, x) && fileio::identify(b, y) && x.device == y.device && x.inode == y.inode;
}

bool sameFileAs(const std::string& path, int fd) {
    fileio::Identity x, y;
    return fileio::identify(path, x) && fileio::identify(fd, y) && x.device == y.device && x.inode == y.inode;
}

// ---- CheckedStdout -------------------------------------------------------------------------------

CheckedStdout::CheckedStdout() : buf_(1), previous_(std::cout.rdbuf(&buf_)) {}

// The old buffer must go back before buf_ is destroyed, or std::cout would keep a dangling
// pointer. The flush result is lost here, so call finish to learn of errors.
CheckedStdout::~CheckedStdout() {
    buf_.flushAll();
    std::cout.rdbuf(previous_);
}

bool CheckedStdout::finish(std::string& reason) {
    std::cout.flush();
    bool ok = buf_.flushAll() && std::cout.good();
    int error = buf_.error();
    // Cleared so that a stale errno is not reported: ferror can be set by an earlier failure
    // without setting errno now.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {  // text printed through the C stream
        ok = false;
        if (!error) error = errno ? errno : EIO;
    }
    if (!ok) reason = std::strerror(error ? error : EIO);
    return ok;
}

}  // namespace zorva::runner
