// Where each host call may be made, stated once: the host API headers' "In:" lines, the strict
// host's list (allowed.hpp) and what the runtime does when a call is made in each method all say
// the same.
#include "harness.hpp"

#include "allowed.hpp"

#include <zhost/call.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

namespace {

using zorva::host::Method;
using zorva::host::MethodSet;

constexpr Method kLastMethod = Method::RTW;

std::vector<Method> everyMethod() {
    std::vector<Method> all;
    for (unsigned m = 0; m <= static_cast<unsigned>(kLastMethod); ++m) all.push_back(static_cast<Method>(m));
    return all;
}

std::optional<Method> methodNamed(const std::string& name) {
    for (Method m : everyMethod())
        if (name == zorva::host::methodName(m)) return m;
    return std::nullopt;
}

std::string namesOf(MethodSet set) {
    std::string out;
    for (Method m : everyMethod())
        if (set & zorva::host::methodBit(m)) out += std::string(out.empty() ? "" : ", ") + zorva::host::methodName(m);
    return out.empty() ? "(none)" : out;
}

// The simstruct header's shorthand for the methods a port property may be set in, as it defines
// it: mdlInitializeSizes and the propagation methods.
const std::map<std::string, std::vector<std::string>> kShorthands = {
    {"port methods",
     {"mdlInitializeSizes", "mdlSetInputPortFrameData", "mdlSetInputPortDataType", "mdlSetOutputPortDataType",
      "mdlSetDefaultPortDataTypes", "mdlSetInputPortDimensionInfo", "mdlSetOutputPortDimensionInfo",
      "mdlSetDefaultPortDimensionInfo"}},
};

// Where a header says a call may be made: nullopt for any method.
using Place = std::optional<MethodSet>;

// The list at the start of an "In:" statement ("mdlInitializeSizes, mdlSetWorkWidths", "port
// methods", "mexFunction only, once, ...", "any method (...)"); what follows the methods is
// commentary. An empty message when it parsed.
Place parsePlace(std::string text, std::string& error) {
    text = std::regex_replace(text, std::regex(R"(\([^)]*\))"), "");
    MethodSet set = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find_first_of(",;", at);
        std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        part = std::regex_replace(part, std::regex(R"(^\s+|\s+$|\s+only$)"), "");
        part = std::regex_replace(part, std::regex(R"(^(and|in)\s+)"), "");
        if (part == "any method") {
            if (set == 0) return std::nullopt;
            error = "\"any method\" after named methods in \"" + text + "\"";
            return 0;
        }
        bool known = false;
        if (auto m = methodNamed(part)) {
            set |= zorva::host::methodBit(*m);
            known = true;
        } else if (auto s = kShorthands.find(part); s != kShorthands.end()) {
            for (const auto& name : s->second) set |= zorva::host::methodBit(*methodNamed(name));
            known = true;
        }
        if (!known || end == std::string::npos || text[end] == ';') break;
        at = end + 1;
    }
    if (set == 0) error = "no method named in \"" + text + "\"";
    return set;
}

struct Declared {
    std::string header;
    Place place;
};

// Every function the host API headers declare for the runtime to implement, with where its
// comment says it may be called: the "In:" line of the last comment before it, or for a group
// of setters and getters under one comment, its half of "Set: in ...; get: ...".
std::map<std::string, Declared> headerPlaces(std::vector<std::string>& problems) {
    std::map<std::string, Declared> declared;
    const std::filesystem::path root = std::filesystem::path(ZORVA_SOURCE_DIR) / "host" / "include";
    const std::regex declaration(R"(^SIMHOST_API\b)");
    const std::regex name(R"(\b([A-Za-z]\w*)\s*\()");
    const std::regex setGet(R"(Set: in ([^;]*); get: ([^.]*))");
    const std::regex in(R"(\bIn: ([^.]*))");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".h") continue;
        const std::string header = std::filesystem::relative(entry.path(), root).generic_string();
        const std::string text = zorva::test::slurp(entry.path().string());
        std::string comment;  // the last comment that opened a line, its lines joined
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t eol = text.find('\n', at);
            if (eol == std::string::npos) eol = text.size();
            std::string line = text.substr(at, eol - at);
            if (line.rfind("/*", 0) == 0) {
                std::size_t close = text.find("*/", at);
                if (close == std::string::npos) close = text.size();
                comment = std::regex_replace(text.substr(at + 2, close - at - 2), std::regex(R"(\s*\n\s*\*?)"), " ");
                comment = std::regex_replace(comment, std::regex(R"(\s+)"), " ");
                eol = text.find('\n', close);
                if (eol == std::string::npos) eol = text.size();
            } else if (std::regex_search(line, declaration)) {
                std::smatch m;
                std::string rest = line;
                std::string function;
                while (std::regex_search(rest, m, name)) {
                    if (m[1].str().rfind("__", 0) != 0) {
                        function = m[1];
                        break;
                    }
                    rest = m.suffix();
                }
                std::smatch said;
                std::string statement;
                if (std::regex_search(comment, said, setGet))
                    statement = function.rfind("ssGet", 0) == 0 ? said[2].str() : said[1].str();
                else if (std::regex_search(comment, said, in))
                    statement = said[1];
                if (function.empty() || statement.empty()) {
                    problems.push_back(header + ": " + line + ": no \"In:\" line before it");
                } else {
                    std::string error;
                    Place place = parsePlace(statement, error);
                    if (!error.empty()) problems.push_back(header + ": " + function + ": " + error);
                    auto [it, fresh] = declared.try_emplace(function, Declared{header, place});
                    if (!fresh && it->second.place != place)
                        problems.push_back(function + ": " + it->second.header + " and " + header +
                                           " say different places");
                }
            }
            at = eol + 1;
        }
    }
    return declared;
}

TEST(AllowedMethods, TheHeadersSayWhatTheStrictHostChecks) {
    std::vector<std::string> problems;
    const auto declared = headerPlaces(problems);
    EXPECT_GT(declared.size(), 40u) << "the host API headers were not read";
    std::set<std::string> listed;
    for (const auto& rule : zorva::host::allowed::rules) {
        const std::string call(rule.call);
        listed.insert(call);
        auto it = declared.find(call);
        if (it == declared.end()) {
            problems.push_back(call + ": listed in allowed.hpp, declared in no host API header");
        } else if (!it->second.place) {
            problems.push_back(call + ": " + it->second.header + " says any method, allowed.hpp " + namesOf(rule.in));
        } else if (*it->second.place != rule.in) {
            problems.push_back(call + ": " + it->second.header + " says " + namesOf(*it->second.place) +
                               ", allowed.hpp " + namesOf(rule.in));
        }
    }
    for (const auto& [call, d] : declared)
        if (d.place && !listed.count(call))
            problems.push_back(call + ": " + d.header + " says " + namesOf(*d.place) + ", allowed.hpp lists no rule");
    for (const auto& p : problems) ADD_FAILURE() << p;
}

// One harmless call of each listed function, as a block would make it.
const std::map<std::string, std::function<void(SimStruct*)>>& probes() {
    static const ssMethodTable table{};
    static const std::map<std::string, std::function<void(SimStruct*)>> all = {
        {"mxGetSimStruct", [](SimStruct* S) { mxGetSimStruct(ssGetSFcnParam(S, 0)); }},
        {"ssRegisterMethods", [](SimStruct* S) { ssRegisterMethods(S, &table); }},
        {"ssRegisterModuleMethods", [](SimStruct* S) { ssRegisterModuleMethods(S, &table); }},
        {"ssSetNumSFcnParams", [](SimStruct* S) { ssSetNumSFcnParams(S, 1); }},
        {"ssSetSFcnParamTunable", [](SimStruct* S) { ssSetSFcnParamTunable(S, 0, SS_PRM_NOT_TUNABLE); }},
        {"ssSetNumInputPorts", [](SimStruct* S) { ssSetNumInputPorts(S, 1); }},
        {"ssSetNumOutputPorts", [](SimStruct* S) { ssSetNumOutputPorts(S, 1); }},
        {"ssSetInputPortWidth", [](SimStruct* S) { ssSetInputPortWidth(S, 0, 1); }},
        {"ssSetOutputPortWidth", [](SimStruct* S) { ssSetOutputPortWidth(S, 0, 1); }},
        {"ssSetInputPortVectorDimension", [](SimStruct* S) { ssSetInputPortVectorDimension(S, 0, 2); }},
        {"ssSetOutputPortVectorDimension", [](SimStruct* S) { ssSetOutputPortVectorDimension(S, 0, 2); }},
        {"ssSetInputPortDimensionInfo",
         [](SimStruct* S) {
             int d[1] = {2};
             DimsInfo_T info{2, 1, d};
             ssSetInputPortDimensionInfo(S, 0, &info);
         }},
        {"ssSetOutputPortDimensionInfo",
         [](SimStruct* S) {
             int d[1] = {2};
             DimsInfo_T info{2, 1, d};
             ssSetOutputPortDimensionInfo(S, 0, &info);
         }},
        {"ssSetInputPortDataType", [](SimStruct* S) { ssSetInputPortDataType(S, 0, SS_UINT8); }},
        {"ssSetOutputPortDataType", [](SimStruct* S) { ssSetOutputPortDataType(S, 0, SS_UINT8); }},
        {"ssSetInputPortDirectFeedThrough", [](SimStruct* S) { ssSetInputPortDirectFeedThrough(S, 0, 1); }},
        {"ssSetInputPortFrameData", [](SimStruct* S) { ssSetInputPortFrameData(S, 0, FRAME_NO); }},
        {"ssSetInputPortOverWritable", [](SimStruct* S) { ssSetInputPortOverWritable(S, 0, 0); }},
        {"ssSetInputPortOptimOpts", [](SimStruct* S) { ssSetInputPortOptimOpts(S, 0, 0); }},
        {"ssSetOutputPortSampleTime", [](SimStruct* S) { ssSetOutputPortSampleTime(S, 0, 0.1); }},
        {"ssSetOutputPortOffsetTime", [](SimStruct* S) { ssSetOutputPortOffsetTime(S, 0, 0.0); }},
        {"ssSetNumContStates", [](SimStruct* S) { ssSetNumContStates(S, 0); }},
        {"ssSetNumDiscStates", [](SimStruct* S) { ssSetNumDiscStates(S, 0); }},
        {"ssSetNumSampleTimes", [](SimStruct* S) { ssSetNumSampleTimes(S, 1); }},
        {"ssSetNumModes", [](SimStruct* S) { ssSetNumModes(S, 0); }},
        {"ssSetNumNonsampledZCs", [](SimStruct* S) { ssSetNumNonsampledZCs(S, 0); }},
        {"ssSetNumRWork", [](SimStruct* S) { ssSetNumRWork(S, 0); }},
        {"ssSetNumIWork", [](SimStruct* S) { ssSetNumIWork(S, 0); }},
        {"ssSetNumPWork", [](SimStruct* S) { ssSetNumPWork(S, 0); }},
        {"ssSetOptions", [](SimStruct* S) { ssSetOptions(S, 0); }},
        {"ssSetSimStateCompliance", [](SimStruct* S) { ssSetSimStateCompliance(S, USE_DEFAULT_SIM_STATE); }},
        {"ssSetSampleTime", [](SimStruct* S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }},
        {"ssSetOffsetTime", [](SimStruct* S) { ssSetOffsetTime(S, 0, 0.0); }},
        {"ssSetModelReferenceSampleTimeDefaultInheritance",
         [](SimStruct* S) { ssSetModelReferenceSampleTimeDefaultInheritance(S); }},
        {"ssSetCallSystemOutput", [](SimStruct* S) { ssSetCallSystemOutput(S, 0); }},
        {"ssSetExplicitFCSSCtrl", [](SimStruct* S) { ssSetExplicitFCSSCtrl(S, 1); }},
        {"ssEnableSystemWithTid", [](SimStruct* S) { ssEnableSystemWithTid(S, 0, 0); }},
        {"ssCallSystemWithTid", [](SimStruct* S) { ssCallSystemWithTid(S, 0, 0); }},
        {"ssCallGenericFcn", [](SimStruct* S) { ssCallGenericFcn(S, 122, 1, nullptr); }},
        {"ssRegisterDataType",
         [](SimStruct* S) {
             char name[] = "PROBE_TYPE";
             ssRegisterDataType(S, name);
         }},
        {"ssSetDataTypeSize", [](SimStruct* S) { ssSetDataTypeSize(S, 16, 4); }},
        {"ssSetDataTypeZero",
         [](SimStruct* S) {
             unsigned char zero[4] = {};
             ssSetDataTypeZero(S, 16, zero);
         }},
        {"ssWriteRTWParamSettings", [](SimStruct* S) { ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "1"); }},
    };
    return all;
}

// Each listed call, made in every method: refused with the fault that names where it belongs
// exactly in the methods its list leaves out.
TEST(AllowedMethods, EveryListedCallIsRefusedExactlyOutsideItsMethods) {
    for (const auto& rule : zorva::host::allowed::rules) {
        const std::string call(rule.call);
        auto probe = probes().find(call);
        if (probe == probes().end()) {
            ADD_FAILURE() << call << ": listed in allowed.hpp, but this test has no call of it";
            continue;
        }
        for (Method m : everyMethod()) {
            zorva::host::Host host;
            zorva::host::BlockAccount account;
            auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", zorva::test::texts({"a"}));
            {
                zorva::host::CallScope scope(S.get(), m);
                probe->second(S.get());
            }
            const std::string refusal = call + ": may be called only in " + namesOf(rule.in);
            bool refused = false;
            for (const auto& f : account.faults()) refused = refused || f.find(refusal) != std::string::npos;
            EXPECT_EQ(refused, !(rule.in & zorva::host::methodBit(m)))
                << call << " in " << zorva::host::methodName(m) << " (faults: " << account.faults().size() << ")";
        }
    }
}

// The reader of "In:" lines, on the forms the headers use.
TEST(AllowedMethods, ReadsEachFormOfAnInLine) {
    using M = Method;
    const auto bit = [](auto... m) { return zorva::host::methods(m...); };
    struct Row {
        const char* text;
        Place place;
    };
    const std::vector<Row> rows = {
        {"any method", std::nullopt},
        {"any method, mexFunction included; never outside them", std::nullopt},
        {"any method (0 outside the simulation steps)", std::nullopt},
        {"mdlInitializeSizes", bit(M::InitializeSizes)},
        {"mdlInitializeSizes, mdlSetWorkWidths", bit(M::InitializeSizes, M::SetWorkWidths)},
        {"mdlOutputs, mdlUpdate", bit(M::Outputs, M::Update)},
        {"mexFunction only, once, before it runs mdlInitializeSizes; the rest of mexFunction counts as "
         "mdlInitializeSizes",
         bit(M::MexFunction)},
        {"mdlRTW only, at most once per call of it (one thread drives a model)", bit(M::RTW)},
        {"port methods", bit(M::InitializeSizes, M::SetInputPortFrameData, M::SetInputPortDataType,
                             M::SetOutputPortDataType, M::SetDefaultPortDataTypes, M::SetInputPortDimensionInfo,
                             M::SetOutputPortDimensionInfo, M::SetDefaultPortDimensionInfo)},
    };
    for (const auto& r : rows) {
        std::string error;
        EXPECT_EQ(parsePlace(r.text, error), r.place) << r.text;
        EXPECT_EQ(error, "") << r.text;
    }
    std::string error;
    parsePlace("the block's own methods", error);
    EXPECT_NE(error, "") << "a statement that names no method is an error";
}

}  // namespace
