// The module file: it loads, exports exactly its entry points, states its interface version, and
// its entry refuses a SimStruct meant for another S-function.
#include "../check.hpp"
#include "../judge.hpp"

#include "simstruc_standin.h"

#include <cstdio>

namespace zorva::validate {

namespace {

// bindNameMismatch requires the error text to begin with this identifier and also quotes it in its
// messages.
constexpr const char* kNameMismatchId = "Simulink:SFunctions:SimStructSFunctionNameMismatch";

// "131467 and 0x07000000": a version pair as messages show it.
std::string versionPair(unsigned release, unsigned api) {
    // The longest result, "4294967295 and 0xFFFFFFFF", takes 26 bytes with its terminator, so 48
    // leave room to spare.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%u and 0x%08X", release, api);
    return buf;
}

// The pair of the host API headers, the one every module built against them yields.
const std::string kRequiredPair = versionPair(MEX_BUILT_BY_RELEASE, MEX_TARGET_API_VERSION);
// Must be a named string at namespace scope: CheckInfo keeps only a string_view of it, so a
// temporary would leave the catalogue with a dangling description. It also has to stay below
// kRequiredPair and above the apiVersion registration, since such objects are initialised in the
// order they appear in the file.
const std::string kApiVersionDescription = "mexfilerequiredapiversion yields " + kRequiredPair +
                                           " (or is absent where the module is built without it)";

// Has no test of its own. It dereferences c.mod, so the module must have been loaded before the
// check is called, and reaching this line is the proof.
Outcome moduleLoads(Ctx& c) { return pass("loads from " + c.mod->path + " and exports mexFunction"); }

const Registration loads{Area::Module,
                         {"module.loads", "the module file loads from the module folder and exports mexFunction", {}},
                         moduleLoads};

Outcome moduleExports(Ctx& c) {
    // The lists are compared with their order, so this one must follow the order of
    // exportedSymbols. In byte order the capital F of mexFunction comes before the small f of the
    // other name.
    std::vector<std::string> expected = {"mexFunction"};
    if (c.hints.apiVersion) expected.push_back("mexfilerequiredapiversion");
    std::vector<std::string> got;
    try {
        got = zorva::runner::exportedSymbols(c.mod->path);
    } catch (const std::exception& e) {
        // A module file that cannot be read for its symbols fails this check with the reason,
        // instead of ending it by an exception.
        return fail(e.what());
    }
    if (got != expected)
        return fail("exports " + joined(got, ", ", "nothing") + "; expected exactly " + joined(expected));
    return pass("exports exactly " + joined(expected));
}

const Registration exports{
    Area::Module,
    {"module.exports", "the module exports exactly its entry points and no other symbol", {"module.loads"}},
    moduleExports};

Outcome moduleApiVersion(Ctx& c) {
    auto v = c.mod->requiredApiVersion();
    // The hint decides which answer is right: a module built against the older interface must not
    // export the function at all, and any other must.
    if (!c.hints.apiVersion) {
        if (v) return fail("exports mexfilerequiredapiversion, but is built against the older interface");
        return pass("built against the older interface: no mexfilerequiredapiversion");
    }
    if (!v) return fail("does not export mexfilerequiredapiversion");
    // Three further calls must repeat the first answer. An empty result differs from v as well, so
    // a call that suddenly yields nothing is also caught.
    for (int i = 0; i < 3; ++i) {
        auto again = c.mod->requiredApiVersion();
        if (again != v) return fail("mexfilerequiredapiversion yields different values on different calls");
    }
    if ((*v)[0] != MEX_BUILT_BY_RELEASE || (*v)[1] != MEX_TARGET_API_VERSION)
        return fail("mexfilerequiredapiversion yields " + versionPair((*v)[0], (*v)[1]) + "; expected " +
                    kRequiredPair);
    return pass("mexfilerequiredapiversion yields " + kRequiredPair);
}

const Registration apiVersion{
    Area::Module, {"module.api-version", kApiVersionDescription, {"module.loads"}}, moduleApiVersion};

Outcome bindNameMismatch(Ctx& c) {
    // Names of up to 59 characters get the suffix, which makes 65 at most; longer ones get a fixed
    // name instead of growing further.
    std::string other = c.module.size() < 60 ? c.module + "_Other" : "Other_Name";
    auto block = makeBlock(c, {});
    // Only the name in the SimStruct changes. The block still refers to the module under its real
    // name, so the module is found and its own entry has to refuse.
    block.simstructName = other;
    auto report = zorva::runner::runModel(makeModel({block}), *c.lib);
    const auto& b = report.blocks[0];
    if (auto p = problemOf(c, report)) return fail(*p);
    // Update and code generation each have their own error, so both must show the refusal. The
    // pairs hold pointers to avoid copies: *err is the optional and **err its text.
    for (const auto& [phase, err] :
         {std::pair{"update", &b.update.error}, std::pair{"code generation", &b.codegen.error}}) {
        if (!*err) return fail(std::string("bound under the S-function name ") + show(other) + " in " + phase);
        // rfind with position 0 matches only at the very start, so an identifier further inside
        // the text does not count.
        if ((*err)->rfind(kNameMismatchId, 0) != 0)
            return fail(std::string(phase) + ": refused with " + showError(**err) + " instead of " + kNameMismatchId);
        if ((*err)->find(c.module) == std::string::npos || (*err)->find(other) == std::string::npos)
            return fail(std::string(phase) + ": the mismatch error does not name both names: " + showError(**err));
    }
    // Looks for traces that a block method leaves in the update, a declared parameter count or
    // user data. Either one means that a method ran despite the refusal.
    if (b.update.decl.unpack().paramsExpected || b.update.userData) return fail("a block method ran although the names differ");
    return pass("refused with " + std::string(kNameMismatchId) + ", naming both names; no method ran");
}

const Registration nameMismatch{
    Area::Module,
    {"bind.name-mismatch",
     "binding under another S-function name is refused with the name-mismatch error and runs no method",
     {"module.loads"}},
    bindNameMismatch};

}  // namespace

}  // namespace zorva::validate
