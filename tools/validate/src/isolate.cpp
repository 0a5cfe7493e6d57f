// One piece of work run in a child process, its crash or hang reported (see zval/isolate.hpp).
#include <zval/isolate.hpp>

#include <zplat/platform.hpp>
#include <ztexts/texts.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace zorva::validate {

namespace {

std::FILE* results = nullptr;  // what was the standard output, in a child within serveIsolated

void send(const std::string& line) {
    if (!results) return;
    std::fwrite(line.data(), 1, line.size(), results);
    std::fflush(results);
}

Status statusOf(const std::string& name) {
    if (name == "pass") return Status::Pass;
    if (name == "fail") return Status::Fail;
    if (name == "skip") return Status::Skip;
    if (name == "warn") return Status::Warn;
    return Status::Crash;
}

}  // namespace

const char* statusName(Status s) {
    switch (s) {
        case Status::Pass:
            return "pass";
        case Status::Fail:
            return "fail";
        case Status::Skip:
            return "skip";
        case Status::Crash:
            return "crash";
        case Status::Warn:
            return "warn";
    }
    return "crash";
}

void progress(const std::string& what) {
    if (!results) return;
    std::string line = "P ";
    for (char c : what) line += (c == '\n' || c == '\r') ? ' ' : c;
    send(line + "\n");
}

int serveIsolated(const std::function<Outcome()>& fn) {
    results = zorva::platform::takeStandardOutput();
    if (!results) {
        std::fprintf(stderr, "cannot keep the standard output for the results\n");
        return 125;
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
    send("R " + r.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "\n");
    std::fclose(results);
    results = nullptr;
    std::fflush(stderr);
    // Ended at once, as a forked child would be: what the module kept is the checks' finding, not
    // a leak report of the sanitizer at exit.
    std::_Exit(0);
}

Outcome runIsolated(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds) {
    std::fflush(nullptr);
    zorva::platform::ChildEnd end = zorva::platform::runChild(command, input, timeoutSeconds);
    if (end.how == zorva::platform::ChildEnd::How::NotStarted)
        return {Status::Crash, "cannot start the check's child process: " + end.what, {}};

    std::string lastProgress;
    std::optional<nlohmann::json> result;
    const std::string& buffer = end.output;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t stop = buffer.find('\n', start);
        if (stop == std::string::npos) break;  // a partial line: the child died while writing
        std::string line = buffer.substr(start, stop - start);
        start = stop + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("P ", 0) == 0) lastProgress = line.substr(2);
        if (line.rfind("R ", 0) == 0) {
            auto j = nlohmann::json::parse(line.substr(2), nullptr, false);
            if (!j.is_discarded()) result = std::move(j);
        }
    }
    std::string during = lastProgress.empty() ? "" : " (during: " + lastProgress + ")";

    switch (end.how) {
        case zorva::platform::ChildEnd::How::TimedOut: {
            return {Status::Crash,
                    "hung: no result within the time limit of " + zorva::texts::number(timeoutSeconds) + " s, killed" +
                        during,
                    {}};
        }
        case zorva::platform::ChildEnd::How::Crashed:
            return {Status::Crash, "crashed: " + end.what + during, {}};
        default:
            break;
    }
    if (result && end.exitCode == 0) {
        Outcome o;
        o.status = statusOf(result->value("status", "crash"));
        o.message = result->value("message", "");
        if (result->contains("data")) o.data = (*result)["data"];
        return o;
    }
    return {Status::Crash,
            "crashed: exited with status " + std::to_string(end.exitCode) +
                " before reporting a result (a sanitizer report, if any, is on "
                "standard error)" +
                during,
            {}};
}

}  // namespace zorva::validate
