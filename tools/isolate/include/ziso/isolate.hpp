// Running one piece of work in a child process, so that a module which crashes, hangs, floods its
// output or ends the process is reported instead of taking the caller with it. Serves both
// `run --isolate` and each check of `validate`.
//
// The child is a program started anew (usually the caller's own executable). It gets its job on
// standard input and sends what it has to say on a channel of its own, never on its standard
// output or standard error (which stay a module's, and which the parent keeps only a bounded part
// of): frames, each a tag, a length and that many bytes. So nothing a module prints can pass for a
// result, a result cut short is seen as such, and the child is judged by how it ended: a result
// counts only when it arrived whole and the child then exited by itself with status 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::isolate {

// The most bytes kept of what the child writes on its standard output and standard error.
inline constexpr std::size_t kKeptOutputBytes = 1 << 20;
// The largest frame a child may send (a result carries a whole report).
inline constexpr std::uint64_t kMaxFrameBytes = std::uint64_t{1} << 32;

// ---- In the parent ---------------------------------------------------------------------------------

struct End {
    enum class How {
        Finished,    // the child sent its result and exited with status 0
        Exited,      // it exited without a result (or with a status other than 0); exitCode
        Crashed,     // ended by a signal or an exception of the system; what says which
        TimedOut,    // still running at the time limit, then killed
        NotStarted,  // could not be started; what says why
    };
    How how = How::NotStarted;
    int exitCode = -1;
    std::string what;
    std::string result;    // with Finished: the result the child sent
    std::string progress;  // the last progress the child sent ("" when none)
    // What the child (or anything it started) wrote on its standard output and standard error,
    // interleaved as written: the first kKeptOutputBytes of outputBytes.
    std::string output;
    std::uint64_t outputBytes = 0;
    bool cut() const { return outputBytes > output.size(); }
};

// Starts command with job on its standard input and waits for it, at most timeoutSeconds. The
// child runs in a process group (a job object) of its own, which is ended as a whole when the
// child has ended. Temporary files the child announced (see announceTemp) and did not take back
// are removed whatever the end. When this process is asked to end meanwhile (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT), the signal is passed on to the child, which gets a few seconds to end by itself
// before it is killed; then its temporary files are removed and this process ends by the signal.
End run(const std::vector<std::string>& command, const std::string& job, double timeoutSeconds);

// What is kept of the child's output, as a note for a report: "" when nothing was cut, else
// "(the child's output was cut: N of M bytes kept)".
std::string cutNote(const End& end);

// ---- In the child ----------------------------------------------------------------------------------

// Takes the channel from the parent; to be called first, before any module is loaded. False when
// this process was not started with one (then the other calls do nothing).
bool accept();
// The job, read from standard input to its end.
std::string readJob();
// What the child is doing now; named in the parent's report if the child dies or hangs.
void progress(std::string_view what);
// A temporary file the child is writing (live) or has renamed into place or removed (not live).
void announceTemp(const std::string& path, bool live);
// Sends the result and ends the process at once (std::_Exit(0): no exit handlers, as a forked
// child), so that what a module left behind at exit cannot change it. Returns only when the
// result cannot be sent (with a status for main to exit with).
int finish(std::string_view result);

}  // namespace zorva::isolate
