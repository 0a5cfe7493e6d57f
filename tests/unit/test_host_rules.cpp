// The platform's documented rules the stand-in notes: each rule is noted where a block meets it and
// not where the block keeps it, the block's call is still taken as the stand-in takes it, and the
// runner calls mdlSetWorkWidths where the platform's engine does.
#include "harness.hpp"

#include <zhost/call.hpp>
#include <zhost/notes.hpp>

#include <functional>
#include <set>

namespace {

using M = zorva::host::Method;

// Runs what with S as the calling block in method (the call scope a host method call makes).
template <class F>
void in(SimStruct* S, M method, F&& what) {
    // The scope lasts until what() returns, so host calls made inside count as made by S in this
    // method. Each use of in() is one separate method call, and state that must carry over has to
    // live in S or its account.
    zorva::host::CallScope scope(S, method);
    what();
}

// A block with one dynamically sized, dynamically typed input and one function-call output of
// width 1, declared in mdlInitializeSizes.
void declarePorts(SimStruct* S) {
    // Both inputs start open in width and type, so a row can settle input 0 in a later method and
    // leave input 1 for the default method. The port counts are set before the properties of each
    // port.
    in(S, M::InitializeSizes, [&] {
        ssSetNumInputPorts(S, 2);
        ssSetInputPortWidth(S, 0, DYNAMICALLY_SIZED);
        ssSetInputPortWidth(S, 1, DYNAMICALLY_SIZED);
        ssSetInputPortDataType(S, 0, DYNAMICALLY_TYPED);
        ssSetInputPortDataType(S, 1, DYNAMICALLY_TYPED);
        ssSetNumOutputPorts(S, 1);
        ssSetOutputPortWidth(S, 0, 1);
        ssSetOutputPortDataType(S, 0, SS_FCN_CALL);
        ssSetNumSampleTimes(S, 1);
    });
}

// Needs declarePorts() first, since it uses sample time 0 and element 0 of the function-call
// output declared there. The flag decides whether the enable-before-call rule applies to the
// element at all.
void markElement(SimStruct* S, bool explicitControl) {
    in(S, M::InitializeSampleTimes, [&] {
        ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
        if (explicitControl) ssSetExplicitFCSSCtrl(S, 1);
        ssSetCallSystemOutput(S, 0);
    });
}

// Registers a type of 4 bytes, which is why the zero values in the rows are arrays of 4. The id is
// captured by reference, so it outlives the scope it was registered in.
DTypeId typeWithSize(SimStruct* S) {
    DTypeId id = INVALID_DTYPE_ID;
    in(S, M::InitializeSizes, [&] {
        char name[] = "RULE_TYPE";
        id = ssRegisterDataType(S, name);
        ssSetDataTypeSize(S, id, 4);
    });
    return id;
}

// A row that expects no note has null in both rule and call; the loop below checks call only when
// rule is set.
struct Row {
    const char* what;
    std::function<void(SimStruct*)> act;
    const char* rule;  // the rule noted, or nullptr when none is
    const char* call;  // the call it is noted against
};

// Each row acts on a fresh block. A row with a rule must leave exactly one note, with that rule
// and call, and a row without one must leave none; no row may cause a fault. The quiet rows are
// near misses of the noted ones, so a rule that fires too widely fails here as well.
TEST(HostRules, EachRuleIsNotedWhereABlockMeetsItAndOnlyThere) {
    const std::vector<Row> rows = {
        {"a second zero value for one type",
         [](SimStruct* S) {
             DTypeId id = typeWithSize(S);
             in(S, M::InitializeSizes, [&] {
                 // The arrays differ in every byte, so held[3] tells them apart: 0 means the first
                 // is still held, 4 would mean the second replaced it.
                 unsigned char first[4] = {0, 0, 0, 0}, second[4] = {1, 2, 3, 4};
                 EXPECT_EQ(ssSetDataTypeZero(S, id, first), 1);
                 EXPECT_EQ(ssSetDataTypeZero(S, id, second), 0) << "the platform fails the second";
                 const auto* held = static_cast<const unsigned char*>(ssGetDataTypeZero(S, id));
                 // A fatal assertion returns only from the enclosing lambda, which is enough here
                 // to keep held[3] from reading through null.
                 ASSERT_NE(held, nullptr);
                 EXPECT_EQ(held[3], 0) << "the first zero value stays";
             });
         },
         "zero-once", "ssSetDataTypeZero"},
        {"one zero value, set while none is",
         [](SimStruct* S) {
             DTypeId id = typeWithSize(S);
             in(S, M::InitializeSizes, [&] {
                 // Null before the first set is what makes the next call a first zero value and
                 // not a second one.
                 EXPECT_EQ(ssGetDataTypeZero(S, id), nullptr) << "none set yet";
                 unsigned char zero[4] = {};
                 EXPECT_EQ(ssSetDataTypeZero(S, id, zero), 1);
             });
         },
         nullptr, nullptr},
        {"the default-type method changes a proposed type",
         [](SimStruct* S) {
             declarePorts(S);
             in(S, M::SetInputPortDataType, [&] { ssSetInputPortDataType(S, 0, SS_INT8); });
             in(S, M::SetDefaultPortDataTypes, [&] {
                 // Input 0 was settled as SS_INT8, so this change is the one noted. Input 1 is
                 // still open, so setting it on the next line adds no note and the total stays at
                 // one.
                 ssSetInputPortDataType(S, 0, SS_UINT16);
                 ssSetInputPortDataType(S, 1, SS_UINT16);
             });
             EXPECT_EQ(S->decl.inputs[0].type, SS_UINT16) << "taken as the stand-in takes it";
         },
         "default-types", "ssSetInputPortDataType"},
        {"the default-type method sets only the open port (and the settled one to what it is)",
         [](SimStruct* S) {
             declarePorts(S);
             in(S, M::SetInputPortDataType, [&] { ssSetInputPortDataType(S, 0, SS_INT8); });
             in(S, M::SetDefaultPortDataTypes, [&] {
                 // Setting a settled port to the type it already has is no change, so the rule is
                 // kept.
                 ssSetInputPortDataType(S, 0, SS_INT8);
                 ssSetInputPortDataType(S, 1, SS_UINT16);
             });
         },
         nullptr, nullptr},
        {"a type method (not a default one) changes another port's type",
         [](SimStruct* S) {
             declarePorts(S);
             in(S, M::SetInputPortDataType, [&] {
                 // Input 0 changes from SS_INT8 to SS_INT16, but inside the ordinary type method.
                 // The default-types rule looks at the method being run, so the same kind of
                 // change goes unnoted here.
                 ssSetInputPortDataType(S, 0, SS_INT8);
                 ssSetInputPortDataType(S, 0, SS_INT16);
             });
         },
         nullptr, nullptr},
        {"the default-dimension method changes a proposed width",
         [](SimStruct* S) {
             declarePorts(S);
             in(S, M::SetInputPortDimensionInfo, [&] {
                 int d[1] = {3};
                 // Describes a vector of 3 elements: width 3, one dimension, with the sizes read
                 // from d, which must therefore live until the call below.
                 DimsInfo_T info{3, 1, d};
                 ssSetInputPortDimensionInfo(S, 0, &info);
             });
             // The width goes from 3 to 1 through a different function than the one that settled
             // it. The note names the call that makes the change.
             in(S, M::SetDefaultPortDimensionInfo, [&] { ssSetInputPortVectorDimension(S, 0, 1); });
         },
         "default-dimensions", "ssSetInputPortVectorDimension"},
        {"the default-dimension method sets only the open port",
         [](SimStruct* S) {
             declarePorts(S);
             in(S, M::SetInputPortDimensionInfo, [&] { ssSetInputPortWidth(S, 0, 3); });
             in(S, M::SetDefaultPortDimensionInfo, [&] {
                 ssSetInputPortWidth(S, 1, 1);
                 // Input 0 already has width 3, so this repeats the settled value and only input 1
                 // really changes.
                 ssSetInputPortWidth(S, 0, 3);
             });
         },
         nullptr, nullptr},
        {"a sample time with none declared",
         [](SimStruct* S) {
             // With a count of 0 even index 0 is out of range, because an index must be below the
             // count. The call is noted, yet the entry is still added, so the list grows to 1.
             in(S, M::InitializeSizes, [&] { ssSetNumSampleTimes(S, 0); });
             in(S, M::InitializeSampleTimes, [&] { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); });
             ASSERT_EQ(S->decl.sampleTimes.size(), 1u) << "taken as the stand-in takes it";
         },
         "sample-time-index", "ssSetSampleTime"},
        {"an offset with none declared",
         [](SimStruct* S) {
             in(S, M::InitializeSizes, [&] { ssSetNumSampleTimes(S, 0); });
             in(S, M::InitializeSampleTimes, [&] { ssSetOffsetTime(S, 0, 1.0); });
         },
         "sample-time-index", "ssSetOffsetTime"},
        {"a sample time within the count",
         [](SimStruct* S) {
             // The same two calls as in the rows above, but index 0 is below the count of 1, so
             // neither is noted.
             in(S, M::InitializeSizes, [&] { ssSetNumSampleTimes(S, 1); });
             in(S, M::InitializeSampleTimes, [&] {
                 ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
                 ssSetOffsetTime(S, 0, 1.0);
             });
         },
         nullptr, nullptr},
        {"an element called, never enabled, under explicit control",
         [](SimStruct* S) {
             declarePorts(S);
             markElement(S, true);
             in(S, M::Outputs, [&] { ssCallSystemWithTid(S, 0, 0); });
         },
         "enable-before-call", "ssCallSystemWithTid"},
        // Its enable was made (the platform ends the simulation there); no call without one.
        {"an element whose enable function refused, called later under explicit control",
         [](SimStruct* S) {
             declarePorts(S);
             markElement(S, true);
             // Makes the enable call return 0. The rule asks whether an enable was made, not
             // whether it succeeded, so the call in the next mdlOutputs is not noted.
             zorva::host::elementOf(S, 0).attached = zorva::host::SubsystemKind::Fails;
             in(S, M::Outputs, [&] { EXPECT_EQ(ssEnableSystemWithTid(S, 0, 0), 0); });
             in(S, M::Outputs, [&] { ssCallSystemWithTid(S, 0, 0); });
         },
         nullptr, nullptr},
        {"an element enabled, then called at every step",
         [](SimStruct* S) {
             declarePorts(S);
             markElement(S, true);
             in(S, M::Outputs, [&] {
                 ssEnableSystemWithTid(S, 0, 0);
                 ssCallSystemWithTid(S, 0, 0);
             });
             // A second mdlOutputs with no enable of its own: the one made in the first still
             // counts, so a block need not enable its element at every step.
             in(S, M::Outputs, [&] { ssCallSystemWithTid(S, 0, 0); });
         },
         nullptr, nullptr},
        {"an element called without explicit control",
         [](SimStruct* S) {
             declarePorts(S);
             markElement(S, false);
             in(S, M::Outputs, [&] { ssCallSystemWithTid(S, 0, 0); });
         },
         nullptr, nullptr},
        {"mxGetString into a buffer of 0 bytes",
         [](SimStruct* S) {
             in(S, M::RTW, [&] {
                 // The '#' is a marker: with a length of 0 there is no room even for the
                 // terminator, so it must survive the call.
                 char buf[1] = {'#'};
                 mxGetString(ssGetSFcnParam(S, 0), buf, 0);
                 EXPECT_EQ(buf[0], '#') << "nothing written";
             });
         },
         "get-string-room", "mxGetString"},
        {"mxGetString into room for the terminator only",
         [](SimStruct* S) {
             in(S, M::RTW, [&] {
                 // One byte holds just the terminator, so "abc" is cut to an empty text. Cutting a
                 // text short does not meet the rule; having no room at all does.
                 char buf[1];
                 mxGetString(ssGetSFcnParam(S, 0), buf, 1);
             });
         },
         nullptr, nullptr},
    };
    // Collects the rules actually met, for the catalogue check after the loop.
    std::set<std::string> noted;
    for (const auto& r : rows) {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        // Host, account and block are new for each row, so no note or registered type carries
        // over. The text "abc" is the parameter that the mxGetString rows read.
        auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", zorva::test::texts({"abc"}));
        r.act(S.get());
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(account.faults().empty()) << r.what << ": " << account.faults().front();
        if (!r.rule) {
            EXPECT_TRUE(account.notes().empty()) << r.what << ": noted " << account.notes().front().rule;
            continue;
        }
        // Must be fatal, since the next line takes element 0. It also ends the whole test, so
        // later rows do not run after a wrong count.
        ASSERT_EQ(account.notes().size(), 1u) << r.what;
        const zorva::host::HostNote& n = account.notes()[0];
        EXPECT_EQ(n.rule, r.rule) << r.what;
        EXPECT_EQ(n.call, r.call) << r.what;
        EXPECT_FALSE(n.what.empty()) << r.what;
        ASSERT_NE(zorva::host::hostRule(n.rule), nullptr) << r.what << ": a rule of the catalogue";
        noted.insert(std::string(n.rule));
    }
    // Checks the other direction: a rule added to kHostRules without a row that meets it fails
    // here.
    for (const auto& rule : zorva::host::kHostRules)
        EXPECT_TRUE(noted.count(std::string(rule.id))) << rule.id << ": no row meets it";
}

// A rule met again in the same method and call is noted once (a block meets it at every step).
TEST(HostRules, ARuleMetAgainInTheSameCallIsNotedOnce) {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", {});
    declarePorts(S.get());
    markElement(S.get(), true);
    // Every step opens a new call scope, so the repeat has to be recognised across scopes. Five
    // calls in mdlOutputs give one note, and the call in mdlUpdate gives a second because the
    // method is part of what makes a note distinct.
    for (int step = 0; step < 5; ++step) in(S.get(), M::Outputs, [&] { ssCallSystemWithTid(S.get(), 0, 0); });
    in(S.get(), M::Update, [&] { ssCallSystemWithTid(S.get(), 0, 0); });
    ASSERT_EQ(account.notes().size(), 2u) << "once in mdlOutputs, once in mdlUpdate";
    EXPECT_EQ(account.notes()[0].method, "mdlOutputs");
    EXPECT_EQ(account.notes()[1].method, "mdlUpdate");
}

// A repeat is told before its text is made: the text of a note already held is never formatted,
// and a call named by another pointer to the same name is still the same call.
TEST(HostRules, ARepeatedNoteIsToldBeforeItsTextIsMade) {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", {});
    using zorva::host::HostRule;
    int made = 0;
    // The text is passed as a callable, so the host can decide whether to run it. The counter is
    // captured by reference and shows how often that happened.
    auto text = [&made] {
        ++made;
        return std::string("the text");
    };
    // An array has its own address, so this name is recognised as a repeat only if the characters
    // are compared and not just the pointers.
    const char sameName[] = "ssSetSampleTime";  // another copy of the name the host passes
    // Both counts are running totals over all the steps so far, not changes made by one step.
    struct Step {
        M method;
        HostRule rule;
        const char* call;
        std::size_t notes;  // held after the step
        int made;           // texts formatted after the step
    };
    // Steps 4, 5 and 6 each change one part of the key, first the call, then the method, then the
    // rule, and each adds a note, giving 2, 3 and 4. The eighth step repeats the very first note
    // after three others were added, so comparing with the latest note alone would wrongly count a
    // fifth.
    const Step steps[] = {
        {M::InitializeSampleTimes, HostRule::SampleTimeIndexBelowCount, "ssSetSampleTime", 1, 1},
        {M::InitializeSampleTimes, HostRule::SampleTimeIndexBelowCount, "ssSetSampleTime", 1, 1},
        {M::InitializeSampleTimes, HostRule::SampleTimeIndexBelowCount, sameName, 1, 1},
        {M::InitializeSampleTimes, HostRule::SampleTimeIndexBelowCount, "ssSetOffsetTime", 2, 2},
        {M::InitializeSizes, HostRule::SampleTimeIndexBelowCount, "ssSetSampleTime", 3, 3},
        {M::InitializeSizes, HostRule::DataTypeZeroOnce, "ssSetSampleTime", 4, 4},
        {M::InitializeSizes, HostRule::DataTypeZeroOnce, sameName, 4, 4},
        {M::InitializeSampleTimes, HostRule::SampleTimeIndexBelowCount, "ssSetSampleTime", 4, 4},  // not the last
        {M::InitializeSizes, HostRule::DataTypeZeroOnce, "ssSetSampleTime", 4, 4},                 // the last
    };
    for (const Step& st : steps) {
        // The SimStruct argument is null, so the block and method come from the scope that in()
        // opens.
        in(S.get(), st.method, [&] { zorva::host::note(nullptr, st.rule, st.call, text); });
        EXPECT_EQ(account.notes().size(), st.notes) << zorva::host::methodName(st.method) << " " << st.call;
        EXPECT_EQ(made, st.made) << zorva::host::methodName(st.method) << " " << st.call;
    }
    ASSERT_EQ(account.notes().size(), 4u);
    EXPECT_EQ(account.notes()[0].rule, "sample-time-index");
    EXPECT_EQ(account.notes()[0].method, "mdlInitializeSampleTimes");
    EXPECT_EQ(account.notes()[0].call, "ssSetSampleTime");
    EXPECT_EQ(account.notes()[0].what, "the text");
    EXPECT_EQ(account.notes()[3].rule, "zero-once");
    EXPECT_EQ(account.notes()[3].method, "mdlInitializeSizes");
    // Outside any block nothing is held and no text is made.
    zorva::host::note(nullptr, HostRule::DataTypeZeroOnce, "ssSetDataTypeZero", text);
    EXPECT_EQ(made, 4);
}

// The runner calls mdlSetWorkWidths after the widths and sample times are settled, as the
// platform's engine does; a block in-process stands in for a module.
namespace order {
// These are globals because the method table holds plain function pointers, which cannot carry
// captured state. Nothing clears them, so the expected call list relies on a single test running
// this block once.
std::vector<std::string> calls;
int widthSeen = 0;
std::size_t sampleTimesSeen = 0;

// Input 0 is left open, so the width seen in workWidths can only come from what the runner
// proposes.
void sizes(SimStruct* S) {
    calls.push_back("sizes");
    ssSetNumSFcnParams(S, 0);
    ssSetNumInputPorts(S, 1);
    ssSetInputPortWidth(S, 0, DYNAMICALLY_SIZED);
    ssSetNumOutputPorts(S, 0);
    ssSetNumSampleTimes(S, 1);
}
void sampleTimes(SimStruct* S) {
    calls.push_back("sample times");
    ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
}
// Copies what is settled at this moment, so the test can tell the order by values as well as by
// the call list. The work count of 2 is read back later from the declaration.
void workWidths(SimStruct* S) {
    calls.push_back("work widths");
    widthSeen = ssGetInputPortWidth(S, 0);
    sampleTimesSeen = S->decl.sampleTimes.size();
    ssSetNumIWork(S, 2);
}
void entry(int, mxArray**, int, const mxArray** prhs) {
    // The table is static because its address is handed to ssRegisterMethods and must stay valid
    // after entry returns. Methods not assigned here are null from the value-initialization.
    static const ssMethodTable table = [] {
        ssMethodTable t{};
        t.mdlInitializeSizes = sizes;
        t.mdlInitializeSampleTimes = sampleTimes;
        t.mdlSetWorkWidths = workWidths;
        return t;
    }();
    SimStruct* S = mxGetSimStruct(prhs[0]);
    ssRegisterMethods(S, &table);
    // Sizes is run directly from the entry, as well as being in the table. The expected list holds
    // "sizes" once, so the runner must not call it a second time.
    sizes(S);
}
}  // namespace order

TEST(HostRules, WorkWidthsComeAfterWidthsAndSampleTimes) {
    zorva::runner::LoadedModule module;
    module.name = "Mod_Order";
    module.entry = order::entry;
    zorva::runner::ModelBlock block;
    block.name = block.sfunction = block.simstructName = "Mod_Order";
    // Proposes width 6 for the open input 0; propagation has to settle it before workWidths reads
    // it.
    block.inputWidths[0] = 6;
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    zorva::runner::Instance inst(host, account, module, block, SS_SIMMODE_NORMAL, false);
    // Both steps are fatal on failure: propagation needs a bound instance, and the checks below
    // mean nothing unless both have run.
    ASSERT_TRUE(inst.bind());
    ASSERT_TRUE(inst.propagate(block)) << inst.error().value_or("");
    EXPECT_EQ(order::calls, (std::vector<std::string>{"sizes", "sample times", "work widths"}));
    EXPECT_EQ(order::widthSeen, 6) << "the proposed width is settled first";
    EXPECT_EQ(order::sampleTimesSeen, 1u);
    EXPECT_EQ(inst.decl().counts.integerWork, 2) << "a work count set there is taken";
    EXPECT_TRUE(account.faults().empty()) << account.faults().front();
}

}  // namespace
