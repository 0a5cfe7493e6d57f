#include <zval/isolate.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

namespace zval {

namespace {

int childFd = -1;  // the result pipe, in a child of runIsolated

void writeAll(int fd, const std::string& s) {
    const char* p = s.data();
    std::size_t left = s.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

[[noreturn]] void childMain(int fd, const std::function<Outcome()>& fn) {
    childFd = fd;
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
        ::dup2(devnull, STDOUT_FILENO);
        ::close(devnull);
    }
    nlohmann::json r;
    try {
        Outcome o = fn();
        r = {{"status", statusName(o.status)}, {"message", o.message}, {"data", o.data}};
    } catch (const std::exception& e) {
        r = {{"status", "crash"}, {"message", std::string("an exception escaped: ") + e.what()}};
    } catch (...) {
        r = {{"status", "crash"}, {"message", "an exception of unknown type escaped"}};
    }
    writeAll(fd, "R " + r.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\n");
    ::close(fd);
    std::fflush(stderr);
    ::_exit(0);
}

Status statusOf(const std::string& name) {
    if (name == "pass") return Status::Pass;
    if (name == "fail") return Status::Fail;
    if (name == "skip") return Status::Skip;
    return Status::Crash;
}

}  // namespace

const char* statusName(Status s) {
    switch (s) {
        case Status::Pass: return "pass";
        case Status::Fail: return "fail";
        case Status::Skip: return "skip";
        case Status::Crash: return "crash";
    }
    return "crash";
}

void progress(const std::string& what) {
    if (childFd < 0) return;
    std::string line = "P ";
    for (char c : what) line += (c == '\n' || c == '\r') ? ' ' : c;
    writeAll(childFd, line + "\n");
}

Outcome runIsolated(const std::function<Outcome()>& fn, double timeoutSeconds) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {Status::Crash, std::string("cannot create a pipe: ") + std::strerror(errno), {}};
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {Status::Crash, std::string("cannot fork: ") + std::strerror(errno), {}};
    }
    if (pid == 0) {
        ::close(fds[0]);
        childMain(fds[1], fn);
    }
    ::close(fds[1]);

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
    std::string buffer;
    bool timedOut = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (r == 0) continue;  // the deadline is checked above
        char chunk[65536];
        ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of file: the child closed its end or died
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::string lastProgress;
    std::optional<nlohmann::json> result;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t end = buffer.find('\n', start);
        if (end == std::string::npos) break;  // a partial line: the child died while writing
        std::string line = buffer.substr(start, end - start);
        start = end + 1;
        if (line.rfind("P ", 0) == 0) lastProgress = line.substr(2);
        if (line.rfind("R ", 0) == 0) {
            auto j = nlohmann::json::parse(line.substr(2), nullptr, false);
            if (!j.is_discarded()) result = std::move(j);
        }
    }
    std::string during = lastProgress.empty() ? "" : " (during: " + lastProgress + ")";

    if (timedOut) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", timeoutSeconds);
        return {Status::Crash, std::string("hung: no result within the time limit of ") + buf +
                                   " s, killed" + during, {}};
    }
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return {Status::Crash, "crashed: killed by signal " + std::to_string(sig) + " (" +
                                   (name ? name : "?") + ")" + during, {}};
    }
    if (result && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        Outcome o;
        o.status = statusOf(result->value("status", "crash"));
        o.message = result->value("message", "");
        if (result->contains("data")) o.data = (*result)["data"];
        return o;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {Status::Crash, "crashed: exited with status " + std::to_string(code) +
                               " before reporting a result (a sanitizer report, if any, is on "
                               "standard error)" + during, {}};
}

}  // namespace zval
