// The tests' shared helpers: the module folders, the loaded libraries and running models.
#include "harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <zplat/platform.hpp>

#include <sstream>

namespace zorva::test {

// The string is a static local, made on the first call, so the returned reference stays valid
// until the program ends.
const std::string& moduleDir() {
    static const std::string dir = ZORVA_MODULE_DIR;
    return dir;
}

const std::string& testModuleDir() {
    static const std::string dir = ZORVA_TEST_MODULE_DIR;
    return dir;
}

zorva::runner::ModuleLibrary& modules() {
    static zorva::runner::ModuleLibrary lib(moduleDir());
    return lib;
}

zorva::runner::ModuleLibrary& testModules() {
    static zorva::runner::ModuleLibrary lib(testModuleDir());
    return lib;
}

std::vector<zorva::host::ParamValue> texts(const std::vector<std::string>& t) {
    std::vector<zorva::host::ParamValue> out;
    for (const auto& s : t) out.push_back(zorva::host::ParamValue::fromText(s));
    return out;
}

// Block name, S-function and SimStruct name are all sfunction. The last two must agree for the
// module to bind to the host. The model's other fields keep their defaults.
zorva::runner::Model oneBlock(const std::string& sfunction, const std::vector<std::string>& params) {
    zorva::runner::Model m;
    zorva::runner::ModelBlock b;
    b.name = sfunction;
    b.sfunction = sfunction;
    b.simstructName = sfunction;
    b.params = texts(params);
    m.blocks.push_back(std::move(b));
    return m;
}

zorva::runner::RunReport run(const zorva::runner::Model& model) { return zorva::runner::runModel(model, modules()); }
zorva::runner::RunReport runTest(const zorva::runner::Model& model) {
    return zorva::runner::runModel(model, testModules());
}

// The assertion in expectClean leaves only expectClean, so a block without an account does not
// stop the checks on the blocks after it, and the report is returned even when a check has failed.
zorva::runner::RunReport runClean(const zorva::runner::Model& model, zorva::runner::ModuleLibrary& lib) {
    zorva::runner::RunReport report = zorva::runner::runModel(model, lib);
    for (const auto& b : report.blocks) expectClean(b);
    return report;
}

zorva::host::SettingsEntry textEntry(std::string name, std::string text, ssParamRecKind kind) {
    zorva::host::SettingsEntry e;
    e.kind = kind;
    e.name = std::move(name);
    e.text = std::move(text);
    return e;
}

zorva::host::SettingsEntry numberEntry(std::string name, double value) {
    zorva::host::SettingsEntry e;
    e.kind = SSWRITE_VALUE_NUM;
    e.name = std::move(name);
    e.re = {value};
    e.scalar = true;
    return e;
}

// An empty list can mean no record or a record without entries. Only name and text are copied, so
// the value of an entry from numberEntry does not show here.
std::vector<std::pair<std::string, std::string>> record(const zorva::runner::BlockReport& b) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!b.codegen.record) return out;
    for (const auto& e : *b.codegen.record) out.emplace_back(e.name, e.text);
    return out;
}

void expectClean(const zorva::runner::BlockReport& b) {
    ASSERT_TRUE(b.account);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(b.account->faults().empty()) << "block " << b.name << ": " << b.account->faults().front();
    EXPECT_EQ(b.account->leaks(), 0u) << "block " << b.name << " left host buffers unreleased";
}

void expectNoStatesOrWork(const zorva::host::Declarations& d, const std::string& what) {
    const auto& c = d.counts;
    EXPECT_EQ(c.continuousStates, 0) << what;
    EXPECT_EQ(c.discreteStates, 0) << what;
    EXPECT_EQ(c.realWork, 0) << what;
    EXPECT_EQ(c.integerWork, 0) << what;
    EXPECT_EQ(c.pointerWork, 0) << what;
    EXPECT_EQ(c.modes, 0) << what;
    EXPECT_EQ(c.nonsampledZcs, 0) << what;
}

void expectInheritedSampleTime(const zorva::host::Declarations& d, const std::string& what) {
    // Asserted rather than expected, since the next lines index element 0 and need it to exist.
    ASSERT_EQ(d.sampleTimes.size(), 1u) << what;
    EXPECT_EQ(d.sampleTimes[0].period, -1.0) << what;
    EXPECT_EQ(d.sampleTimes[0].offset, 1.0) << what;
}

// An unreadable file gives an empty string, with no error raised. Binary mode keeps the line ends
// as they are in the file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tempPath(const std::string& stem) {
    return ::testing::TempDir() + "zorva_" + std::to_string(zorva::platform::processId()) + "_" + stem;
}

HostRun runHost(const std::string& args, const std::string& workingDir, bool errorsWithOutput) {
    // The arguments split at white space, as the tests write them (no quoting needed); "< FILE"
    // gives FILE as standard input, as a shell would.
    std::vector<std::string> command = {ZORVA_HOST_EXE};
    std::string input;
    std::istringstream words(args);
    // With args "run m.json < in.txt" the command becomes the host program, run and m.json, and
    // the contents of in.txt become the input. The inner read moves w on to the file name, so
    // neither word is passed as an argument.
    for (std::string w; words >> w;) {
        if (w == "<" && words >> w)
            input = slurp(w);
        else
            command.push_back(w);
    }
    zorva::platform::ChildOptions options;
    options.errors = errorsWithOutput ? zorva::platform::ChildOptions::Errors::WithOutput
                                      : zorva::platform::ChildOptions::Errors::Collect;
    options.workingDir = workingDir;
    zorva::platform::ChildEnd end = zorva::platform::runChild(command, input, 600, options);
    HostRun r;
    // A time-out counts as signalled too, so a hung host fails the same checks as a crashed one;
    // in both cases status is -1.
    r.signalled = end.how == zorva::platform::ChildEnd::How::Crashed ||
                  end.how == zorva::platform::ChildEnd::How::TimedOut;
    r.status = end.how == zorva::platform::ChildEnd::How::Exited ? end.exitCode : -1;
    r.out = std::move(end.output);
    r.err = std::move(end.error);
    return r;
}

HostRun::Exit exitOf(int systemStatus) {
    zorva::platform::ChildEnd end = zorva::platform::endOfSystem(systemStatus);
    return {end.exitCode, end.how == zorva::platform::ChildEnd::How::Crashed};
}

BlockUnderTest::BlockUnderTest(zorva::runner::ModuleLibrary& lib, const std::string& sfunction,
                               const std::vector<std::string>& params, SS_SimMode mode) {
    block.name = sfunction;
    block.sfunction = sfunction;
    block.simstructName = sfunction;
    block.params = texts(params);
    // Made last, because it is given host, account and the block filled in above. The header
    // declares inst after them, so it is destroyed first, while they still exist.
    inst = std::make_unique<zorva::runner::Instance>(host, account, lib.load(sfunction), block, mode, false);
}

}  // namespace zorva::test
