// docs/first-use.md runs as written: every file it shows is written, every command it shows is run
// in that order, with the exit status and the output the page gives.
#include "harness.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns the page text into an ordered list of steps, then replays that list in a folder of its
// own. A file step is written to disk; a command step is run, and its exit status and printed
// lines are held against what the page shows. The order of the steps matters, because a command
// can name a file that an earlier step wrote. The expected status stays 0 unless the page notes
// another one.
struct Command {
    std::string line;
    int status = 0;
    std::vector<std::vector<std::string>> shown;  // runs of consecutive output lines, "..." between them
};

struct Step {
    std::string file, text;  // a file to write, or
    Command command;         // a command to run
    bool isFile = false;
};

// Applied to the page's lines and to the printed ones alike, so trailing blanks or a carriage
// return cannot make them differ. Tabs stay.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

std::vector<Step> stepsOf(const std::string& page) {
    std::vector<Step> steps;
    std::istringstream in(page);
    std::string line, pendingFile;
    while (std::getline(in, line)) {
        if (line.rfind("<!-- file: ", 0) == 0) {
            // The marker's opening is 11 characters long. For "<!-- file: a.json -->" the closing
            // part is found at 17, so 17 - 11 = 6 characters are taken.
            pendingFile = line.substr(11, line.find(" -->") - 11);
            continue;
        }
        // A json block without a pending name is no step. The name is cleared once used, so one
        // marker names one file.
        if (line == "```json" && !pendingFile.empty()) {
            Step s;
            s.isFile = true;
            s.file = pendingFile;
            pendingFile.clear();
            while (std::getline(in, line) && line != "```") s.text += line + "\n";
            steps.push_back(s);
            continue;
        }
        if (line != "```sh") continue;
        while (std::getline(in, line) && line != "```") {
            if (line.rfind("$ ", 0) == 0) {
                Step s;
                std::string cmd = line.substr(2);
                auto hash = cmd.find("# exit status ");
                if (hash != std::string::npos) {
                    // "# exit status " has 14 characters, and the number is read right after it.
                    // The note is then cut off so that it is not passed on as arguments.
                    s.command.status = std::stoi(cmd.substr(hash + 14));
                    cmd = cmd.substr(0, hash);
                }
                s.command.line = trimRight(cmd);
                // Opens the first run at once; shown.back() below needs one to exist.
                s.command.shown.emplace_back();
                steps.push_back(s);
            } else if (!steps.empty() && !steps.back().isFile) {
                auto& shown = steps.back().command.shown;
                // With "a", "...", "b" the runs become {a} and {b}, which lets other lines stand
                // between them in the real output.
                if (line == "...")
                    shown.emplace_back();
                else
                    shown.back().push_back(trimRight(line));
            }
        }
    }
    return steps;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(trimRight(l));
    return out;
}

// Each run of shown lines stands in the output as consecutive lines, the runs in order.
bool shows(const std::vector<std::string>& out, const std::vector<std::vector<std::string>>& shown) {
    std::size_t at = 0;
    for (const auto& run : shown) {
        if (run.empty()) continue;
        bool found = false;
        // Adding to i instead of subtracting from out.size() keeps the unsigned arithmetic from
        // wrapping when a run is longer than the output. Taking the earliest match leaves the most
        // lines for later runs: for output a, b, a, c the runs {a} and {c} match at 0 and 3.
        for (std::size_t i = at; i + run.size() <= out.size() && !found; ++i) {
            if (!std::equal(run.begin(), run.end(), out.begin() + static_cast<std::ptrdiff_t>(i))) continue;
            found = true;
            at = i + run.size();
        }
        if (!found) return false;
    }
    return true;
}

TEST(Walkthrough, EveryExampleRunsAsWritten) {
    const std::string page = zorva::test::slurp(std::string(ZORVA_SOURCE_DIR) + "/docs/first-use.md");
    const auto steps = stepsOf(page);
    std::size_t commands = 0, files = 0;
    const std::string dir = zorva::test::tempPath("walkthrough");
    std::filesystem::create_directories(dir);
    // The page's commands name files beside them: they run in the folder the files are written to.
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::string prefix = "build/bin/zorva-host";
    for (const auto& s : steps) {
        if (s.isFile) {
            std::ofstream(s.file) << s.text;
            ++files;
            continue;
        }
        ++commands;
        const Command& c = s.command;
        if (c.line.rfind(prefix, 0) != 0) {
            ADD_FAILURE() << "not a command of zorva-host: " << c.line;
            continue;
        }
        zorva::test::HostRun r = zorva::test::runHost(c.line.substr(prefix.size() + 1));
        std::string said = r.out + r.err;
        EXPECT_FALSE(r.signalled) << c.line;
        EXPECT_EQ(r.status, c.status) << c.line << "\n" << said;
        std::string expected;
        for (const auto& run : c.shown)
            for (const auto& l : run) expected += l + "\n";
        EXPECT_TRUE(shows(linesOf(said), c.shown)) << c.line << "\nshown on the page:\n"
                                                   << expected << "\nprinted:\n"
                                                   << said;
    }
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
    EXPECT_GE(files, 3u) << "the page's model files";
    EXPECT_GE(commands, 7u) << "the page's commands";
}

}  // namespace
