// The isolation protocol: the parent's side (starting the child, reading its frames, judging its
// end) and the child's (the channel, progress, the result).
#include <ziso/isolate.hpp>

#include <zplat/fileio.hpp>
#include <zplat/platform.hpp>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace zorva::isolate {

namespace {

// A frame: its tag, then its length as 8 bytes (least significant first), then the payload.
enum Tag : char { kProgress = 'P', kResult = 'R', kTempLive = 'T', kTempDone = 'U' };
constexpr std::size_t kHeaderBytes = 9;
constexpr std::uint64_t kMaxSmallFrame = 64 * 1024;  // everything but a result

std::string header(char tag, std::uint64_t n) {
    std::string h(kHeaderBytes, '\0');
    h[0] = tag;
    for (int i = 0; i < 8; ++i) h[static_cast<std::size_t>(1 + i)] = static_cast<char>((n >> (8 * i)) & 0xff);
    return h;
}

// Reads frames as the channel's bytes arrive.
class Reader {
public:
    // False when the bytes break the protocol (an unknown tag, a frame too large, anything after
    // the result).
    bool take(std::string_view bytes) {
        while (!bytes.empty()) {
            if (done_) return false;
            if (head_.size() < kHeaderBytes) {
                std::size_t n = std::min(kHeaderBytes - head_.size(), bytes.size());
                head_.append(bytes.substr(0, n));
                bytes.remove_prefix(n);
                if (head_.size() < kHeaderBytes) return true;
                length_ = 0;
                for (int i = 7; i >= 0; --i)
                    length_ = (length_ << 8) | static_cast<unsigned char>(head_[static_cast<std::size_t>(1 + i)]);
                const char tag = head_[0];
                if (tag != kProgress && tag != kResult && tag != kTempLive && tag != kTempDone) return false;
                if (length_ > (tag == kResult ? kMaxFrameBytes : kMaxSmallFrame)) return false;
                body_.clear();
            }
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length_ - body_.size(), bytes.size()));
            body_.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
            if (body_.size() == length_) complete();
        }
        if (head_.size() == kHeaderBytes && body_.size() == length_) complete();
        return true;
    }

    bool finished() const { return done_; }
    std::string result, progress;
    std::set<std::string> temps;  // announced and not taken back

private:
    void complete() {
        if (head_.size() != kHeaderBytes) return;
        switch (head_[0]) {
            case kProgress:
                progress = std::move(body_);
                break;
            case kResult:
                result = std::move(body_);
                done_ = true;
                break;
            case kTempLive:
                temps.insert(body_);
                break;
            case kTempDone:
                temps.erase(body_);
                break;
        }
        head_.clear();
        body_.clear();
    }
    std::string head_, body_;
    std::uint64_t length_ = 0;
    bool done_ = false;
};

}  // namespace

End run(const std::vector<std::string>& command, const std::string& job, double timeoutSeconds) {
    std::fflush(nullptr);
    Reader reader;
    zorva::platform::ChildOptions options;
    options.errors = zorva::platform::ChildOptions::Errors::WithOutput;
    options.keepOutput = kKeptOutputBytes;
    options.onChannel = [&reader](std::string_view bytes) { return reader.take(bytes); };
    zorva::platform::ChildEnd child = zorva::platform::runChild(command, job, timeoutSeconds, options);

    // Whatever the end, no half-written file of the child's stays behind.
    for (const auto& t : reader.temps) zorva::platform::fileio::removeFile(t);
    if (child.how == zorva::platform::ChildEnd::How::Interrupted) zorva::platform::endBySignal(child.signal);

    End end;
    end.exitCode = child.exitCode;
    end.what = child.what;
    end.progress = std::move(reader.progress);
    end.output = std::move(child.output);
    end.outputBytes = child.outputBytes;
    switch (child.how) {
        case zorva::platform::ChildEnd::How::Exited:
            end.how = reader.finished() && child.exitCode == 0 ? End::How::Finished : End::How::Exited;
            break;
        case zorva::platform::ChildEnd::How::Crashed:
            end.how = End::How::Crashed;
            break;
        case zorva::platform::ChildEnd::How::TimedOut:
            end.how = End::How::TimedOut;
            break;
        default:
            end.how = End::How::NotStarted;
            break;
    }
    if (end.how == End::How::Finished) end.result = std::move(reader.result);
    return end;
}

std::string cutNote(const End& end) {
    if (!end.cut()) return "";
    return "(the child's output was cut: " + std::to_string(end.output.size()) + " of " +
           std::to_string(end.outputBytes) + " bytes kept)";
}

// ---- The child's side ------------------------------------------------------------------------------

namespace {

int channel = -1;

void send(char tag, std::string_view payload) {
    if (channel < 0) return;
    std::string frame = header(tag, payload.size());
    frame.append(payload);
    zorva::platform::writeFully(channel, frame.data(), frame.size());
}

}  // namespace

bool accept() {
    if (channel < 0) channel = zorva::platform::takeChannel();
    return channel >= 0;
}

std::string readJob() { return zorva::platform::readStandardInput(); }

void progress(std::string_view what) {
    if (channel < 0) return;
    send(kProgress, what.substr(0, static_cast<std::size_t>(kMaxSmallFrame)));
}

void announceTemp(const std::string& path, bool live) {
    if (path.size() <= kMaxSmallFrame) send(live ? kTempLive : kTempDone, path);
}

int finish(std::string_view result) {
    if (channel < 0) {
        std::fprintf(stderr, "no channel to send the result on\n");
        return 125;
    }
    if (result.size() > kMaxFrameBytes) {
        std::fprintf(stderr, "the result is larger than a frame may be\n");
        return 125;
    }
    std::fflush(nullptr);
    send(kResult, result);
    // Ended at once, as a forked child would be: what a module kept is the work's finding, not a
    // leak report of the sanitizer at exit.
    std::_Exit(0);
}

}  // namespace zorva::isolate
