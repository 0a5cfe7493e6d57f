#include "harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <zplat/platform.hpp>

#include <sstream>

namespace ztest {

const std::string& moduleDir() {
    static const std::string dir = ZORVA_MODULE_DIR;
    return dir;
}

const std::string& testModuleDir() {
    static const std::string dir = ZORVA_TEST_MODULE_DIR;
    return dir;
}

zrun::ModuleLibrary& modules() {
    static zrun::ModuleLibrary lib(moduleDir());
    return lib;
}

zrun::ModuleLibrary& testModules() {
    static zrun::ModuleLibrary lib(testModuleDir());
    return lib;
}

std::vector<zhost::ParamValue> texts(const std::vector<std::string>& t) {
    std::vector<zhost::ParamValue> out;
    for (const auto& s : t) out.push_back(zhost::ParamValue::fromText(s));
    return out;
}

zrun::Model oneBlock(const std::string& sfunction, const std::vector<std::string>& params) {
    zrun::Model m;
    zrun::ModelBlock b;
    b.name = sfunction;
    b.sfunction = sfunction;
    b.simstructName = sfunction;
    b.params = texts(params);
    m.blocks.push_back(std::move(b));
    return m;
}

zrun::RunReport run(const zrun::Model& model) { return zrun::runModel(model, modules()); }
zrun::RunReport runTest(const zrun::Model& model) { return zrun::runModel(model, testModules()); }

zrun::RunReport runClean(const zrun::Model& model, zrun::ModuleLibrary& lib) {
    zrun::RunReport report = zrun::runModel(model, lib);
    for (const auto& b : report.blocks) expectClean(b);
    return report;
}

std::vector<std::pair<std::string, std::string>> record(const zrun::BlockReport& b) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!b.codegen.record) return out;
    for (const auto& e : *b.codegen.record) out.emplace_back(e.name, e.text);
    return out;
}

void expectClean(const zrun::BlockReport& b) {
    ASSERT_TRUE(b.account);
    EXPECT_TRUE(b.account->faults.empty()) << "block " << b.name << ": " << b.account->faults.front();
    EXPECT_EQ(b.account->leaks(), 0u) << "block " << b.name << " left host buffers unreleased";
}

void expectNoStatesOrWork(const zhost::Declarations& d, const std::string& what) {
    const auto& c = d.counts;
    EXPECT_EQ(c.continuousStates, 0) << what;
    EXPECT_EQ(c.discreteStates, 0) << what;
    EXPECT_EQ(c.realWork, 0) << what;
    EXPECT_EQ(c.integerWork, 0) << what;
    EXPECT_EQ(c.pointerWork, 0) << what;
    EXPECT_EQ(c.modes, 0) << what;
    EXPECT_EQ(c.nonsampledZcs, 0) << what;
}

void expectInheritedSampleTime(const zhost::Declarations& d, const std::string& what) {
    ASSERT_EQ(d.sampleTimes.size(), 1u) << what;
    EXPECT_EQ(d.sampleTimes[0].period, -1.0) << what;
    EXPECT_EQ(d.sampleTimes[0].offset, 1.0) << what;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tempPath(const std::string& stem) {
    return ::testing::TempDir() + "zorva_" + std::to_string(zplat::processId()) + "_" + stem;
}

HostRun runHost(const std::string& args, const std::string& workingDir, bool errorsWithOutput) {
    // The arguments split at white space, as the tests write them (no quoting needed); "< FILE"
    // gives FILE as standard input, as a shell would.
    std::vector<std::string> command = {ZORVA_HOST_EXE};
    std::string input;
    std::istringstream words(args);
    for (std::string w; words >> w;) {
        if (w == "<" && words >> w)
            input = slurp(w);
        else
            command.push_back(w);
    }
    zplat::ChildOptions options;
    options.errors = errorsWithOutput ? zplat::ChildOptions::Errors::WithOutput : zplat::ChildOptions::Errors::Collect;
    options.workingDir = workingDir;
    zplat::ChildEnd end = zplat::runChild(command, input, 600, options);
    HostRun r;
    r.signalled = end.how == zplat::ChildEnd::How::Crashed || end.how == zplat::ChildEnd::How::TimedOut;
    r.status = end.how == zplat::ChildEnd::How::Exited ? end.exitCode : -1;
    r.out = std::move(end.output);
    r.err = std::move(end.error);
    return r;
}

HostRun::Exit exitOf(int systemStatus) {
    zplat::ChildEnd end = zplat::endOfSystem(systemStatus);
    return {end.exitCode, end.how == zplat::ChildEnd::How::Crashed};
}

BlockUnderTest::BlockUnderTest(zrun::ModuleLibrary& lib, const std::string& sfunction,
                               const std::vector<std::string>& params, ssSimMode mode) {
    block.name = sfunction;
    block.sfunction = sfunction;
    block.simstructName = sfunction;
    block.params = texts(params);
    inst = std::make_unique<zrun::Instance>(host, account, lib.load(sfunction), block, mode, false);
}

}  // namespace ztest
