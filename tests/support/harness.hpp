// Helpers shared by the tests: run blocks through the runner library, as the host does.
#pragma once

#include <zrun/codegen_file.hpp>
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/facts_json.hpp>
#include <zrun/run.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorva::test {

// The build's module folder and the folder of the modules built only for the tests.
const std::string& moduleDir();
const std::string& testModuleDir();
// Shared module libraries (each module loaded once per test program, as in one run).
zorva::runner::ModuleLibrary& modules();
zorva::runner::ModuleLibrary& testModules();

std::vector<zorva::host::ParamValue> texts(const std::vector<std::string>& t);

// A model of one block with the given texts.
zorva::runner::Model oneBlock(const std::string& sfunction, const std::vector<std::string>& params);

// Runs model with the deliverable modules (or the test modules).
zorva::runner::RunReport run(const zorva::runner::Model& model);
zorva::runner::RunReport runTest(const zorva::runner::Model& model);

// Settings entries made by hand, for a record a test hands to the writers: a text (STR unless
// told), and a scalar number.
zorva::host::SettingsEntry textEntry(std::string name, std::string text, ssParamRecKind kind = SSWRITE_VALUE_STR);
zorva::host::SettingsEntry numberEntry(std::string name, double value);

// The record's entries as (name, text) pairs; empty when no record was written.
std::vector<std::pair<std::string, std::string>> record(const zorva::runner::BlockReport& b);

// Fails the test when the block drove the strict host into a fault or left host buffers.
void expectClean(const zorva::runner::BlockReport& b);

// Runs model with modules (the deliverable ones unless told otherwise), as the host would, and
// checks that every block drove the host cleanly (expectClean); the report, for the test's own
// expectations.
zorva::runner::RunReport runClean(const zorva::runner::Model& model, zorva::runner::ModuleLibrary& lib = modules());

// The seven counts of the common closing (states, work vectors, modes, zero crossings) are all 0.
void expectNoStatesOrWork(const zorva::host::Declarations& d, const std::string& what = "");

// Exactly one sample time declared in mdlInitializeSampleTimes: inherited (-1.0), offset 1.0.
void expectInheritedSampleTime(const zorva::host::Declarations& d, const std::string& what = "");

// zorva-host run as a person runs it: the exit status and both output streams.
struct HostRun {
    int status = -1;         // the exit status, -1 when it did not exit
    bool signalled = false;  // ended by a signal (a crash; on Windows an exception)
    std::string out, err;
    struct Exit {
        int status;  // -1 when it did not exit
        bool signalled;
    };
};
// args: the arguments, separated by white space, and "< FILE" for standard input (started
// directly, no shell), in workingDir ("": this one); errorsWithOutput: standard error goes into
// out, interleaved as written.
HostRun runHost(const std::string& args, const std::string& workingDir = "", bool errorsWithOutput = false);
// How a command run by std::system ended, on either platform.
HostRun::Exit exitOf(int systemStatus);

std::string slurp(const std::string& path);
// A path in the test's temporary folder, unique to this process.
std::string tempPath(const std::string& stem);

// A block instance with its own host, for tests that call methods one by one.
struct BlockUnderTest {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    zorva::runner::ModelBlock block;
    std::unique_ptr<zorva::runner::Instance> inst;
    BlockUnderTest(zorva::runner::ModuleLibrary& lib, const std::string& sfunction,
                   const std::vector<std::string>& params, SS_SimMode mode = SS_SIMMODE_NORMAL);
    zorva::host::Declarations decl() { return zorva::host::plain(inst->S()->decl); }
};

}  // namespace zorva::test
