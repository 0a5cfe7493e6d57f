// A check in a child process: the validator's side of the isolation unit.
#include <zval/isolate.hpp>

#include <ziso/isolate.hpp>
#include <ztexts/texts.hpp>

#include <cstdio>
#include <iostream>

namespace zorva::validate {

const char* statusName(Status s) {
    // The names of the conversion declared with the type.
    static const std::string names[] = {
        nlohmann::json(Status::Pass).get<std::string>(), nlohmann::json(Status::Fail).get<std::string>(),
        nlohmann::json(Status::Skip).get<std::string>(), nlohmann::json(Status::Crash).get<std::string>(),
        nlohmann::json(Status::Warn).get<std::string>()};
    return names[static_cast<int>(s)].c_str();
}

std::string encode(const nlohmann::json& value) {
    std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(value);
    return std::string(bytes.begin(), bytes.end());
}

nlohmann::json decode(const std::string& bytes) { return nlohmann::json::from_cbor(bytes); }

void progress(const std::string& what) { zorva::isolate::progress(what); }

int serveIsolated(const std::function<Outcome()>& fn) {
    if (!zorva::isolate::accept()) {
        std::fprintf(stderr, "no channel for the results: this is the child of a check, started by validate\n");
        return 125;
    }
    nlohmann::json r;
    try {
        r = fn();
    } catch (const std::exception& e) {
        r = Outcome{Status::Crash, std::string("an exception escaped: ") + e.what(), {}};
    } catch (...) {
        r = Outcome{Status::Crash, "an exception of unknown type escaped", {}};
    }
    return zorva::isolate::finish(encode(r));
}

Outcome runIsolated(const std::vector<std::string>& command, const std::string& input, double timeoutSeconds) {
    std::cout.flush();
    zorva::isolate::End end = zorva::isolate::run(command, input, timeoutSeconds);
    if (end.how == zorva::isolate::End::How::NotStarted)
        return {Status::Crash, "cannot start the check's child process: " + end.what, {}};
    // What the check's module printed, or a sanitizer's report: shown as it was before, on
    // standard error.
    if (!end.output.empty()) {
        std::cerr << end.output;
        if (end.cut()) std::cerr << "\n" << zorva::isolate::cutNote(end) << "\n";
        std::cerr.flush();
    }
    std::string during = end.progress.empty() ? "" : " (during: " + end.progress + ")";
    switch (end.how) {
        case zorva::isolate::End::How::TimedOut:
            return {Status::Crash,
                    "hung: no result within the time limit of " + zorva::texts::number(timeoutSeconds) + " s, killed" +
                        during,
                    {}};
        case zorva::isolate::End::How::Crashed:
            return {Status::Crash, "crashed: " + end.what + during, {}};
        case zorva::isolate::End::How::Finished:
            try {
                return decode(end.result).get<Outcome>();
            } catch (const nlohmann::json::exception& e) {
                return {Status::Crash, std::string("crashed: its result cannot be read: ") + e.what() + during, {}};
            }
        default:
            break;
    }
    return {Status::Crash,
            "crashed: exited with status " + std::to_string(end.exitCode) +
                " before reporting a result (a sanitizer report, if any, is on "
                "standard error)" +
                during,
            {}};
}

}  // namespace zorva::validate
