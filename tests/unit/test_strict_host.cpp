// The strict host: misuse by a module is reported as a fault naming the module, the method and the
// call, and the call changes nothing.
#include "harness.hpp"

#include <zhost/call.hpp>

#include <cstdlib>
#include <functional>

namespace {

// ssRegisterDataType takes the name as a mutable text (its documented form); the host only reads it.
char* typeName(const char* literal) { return const_cast<char*>(literal); }

using M = zorva::host::Method;

// One misuse: the method during which it happens, the calls that make it, and the name of the host
// call that the fault must give. The calls may include valid ones that lead up to the bad one.
struct Misuse {
    const char* what;
    zorva::host::Method method;
    std::function<void(SimStruct*)> act;
    const char* call;
};

// Every case must end with exactly one fault, so the calls that prepare a misuse have to be valid
// themselves, and the bad call must not be reported twice.
TEST(StrictHost, ReportsMisuseAsModuleFaults) {
    const std::vector<Misuse> cases = {
        {"input port out of range", M::InitializeSizes,
         [](SimStruct* S) {
             // Two ports have the indexes 0 and 1, so index 2 is the first one outside.
             ssSetNumInputPorts(S, 2);
             ssSetInputPortWidth(S, 2, 1);
         },
         "ssSetInputPortWidth"},
        {"output property without outputs", M::InitializeSizes,
         [](SimStruct* S) { ssSetOutputPortDataType(S, 0, SS_UINT8); }, "ssSetOutputPortDataType"},
        {"negative port index", M::InitializeSizes,
         [](SimStruct* S) {
             ssSetNumInputPorts(S, 1);
             ssSetInputPortDataType(S, -1, SS_UINT8);
         },
         "ssSetInputPortDataType"},
        {"width below DYNAMICALLY_SIZED", M::InitializeSizes,
         [](SimStruct* S) {
             ssSetNumOutputPorts(S, 1);
             ssSetOutputPortVectorDimension(S, 0, -5);
         },
         "ssSetOutputPortVectorDimension"},
        {"unknown type id", M::InitializeSizes,
         [](SimStruct* S) {
             ssSetNumInputPorts(S, 1);
             ssSetInputPortDataType(S, 0, 77);
         },
         "ssSetInputPortDataType"},
        {"function-call type on an input", M::InitializeSizes,
         [](SimStruct* S) {
             ssSetNumInputPorts(S, 1);
             ssSetInputPortDataType(S, 0, SS_FCN_CALL);
         },
         "ssSetInputPortDataType"},
        {"parameter out of range", M::InitializeSizes, [](SimStruct* S) { ssGetSFcnParam(S, 3); }, "ssGetSFcnParam"},
        {"foreign pointer freed", M::RTW,
         [](SimStruct*) {
             // The address of a local variable did not come from mxMalloc. The host has to notice
             // that from its list of live buffers before anything is released, as freeing such an
             // address is undefined.
             int x = 0;
             mxFree(&x);
         },
         "mxFree"},
        {"buffer freed twice", M::RTW,
         [](SimStruct*) {
             // The first mxFree is valid and takes the buffer off the list; only the second is the
             // fault.
             void* p = mxMalloc(4);
             mxFree(p);
             mxFree(p);
         },
         "mxFree"},
        {"second settings record", M::RTW,
         [](SimStruct* S) {
             // The first record is accepted and only the second is refused. A refusal of both
             // would give two faults and fail the check below.
             ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "1");
             ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "2");
         },
         "ssWriteRTWParamSettings"},
        {"record outside mdlRTW", M::Outputs,
         [](SimStruct* S) { ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "1"); }, "ssWriteRTWParamSettings"},
        {"type registered outside sizes", M::SetDefaultPortDataTypes,
         [](SimStruct* S) { ssRegisterDataType(S, typeName("LATE_TYPE")); }, "ssRegisterDataType"},
        {"element never marked", M::Outputs, [](SimStruct* S) { ssCallSystemWithTid(S, 0, 0); }, "ssCallSystemWithTid"},
        {"element outside the function-call output", M::InitializeSampleTimes,
         [](SimStruct* S) {
             {
                 // Ports can be declared only in mdlInitializeSizes, so a scope for it is opened
                 // inside the outer one. When it closes, the outer method is current again, and
                 // that is the one the fault has to name.
                 zorva::host::CallScope sizes(S, M::InitializeSizes);
                 ssSetNumOutputPorts(S, 1);
                 ssSetOutputPortWidth(S, 0, 2);
                 ssSetOutputPortDataType(S, 0, SS_FCN_CALL);
             }
             // The output is 2 wide, so its elements are 0 and 1, and marking element 2 goes one
             // past the end.
             ssSetCallSystemOutput(S, 2);
         },
         "ssSetCallSystemOutput"},
        {"marking without a function-call output", M::InitializeSampleTimes,
         [](SimStruct* S) { ssSetCallSystemOutput(S, 0); }, "ssSetCallSystemOutput"},
        {"sample time beyond the count", M::InitializeSampleTimes,
         [](SimStruct* S) {
             {
                 zorva::host::CallScope sizes(S, M::InitializeSizes);
                 // One sample time has the index 0 only, which makes the index 1 used below the
                 // first beyond the count.
                 ssSetNumSampleTimes(S, 1);
             }
             ssSetSampleTime(S, 1, 0.1);
         },
         "ssSetSampleTime"},
        {"generic service not offered", M::InitializeSizes,
         [](SimStruct* S) {
             // The service is switched off on the host this SimStruct belongs to. Each case has
             // its own host, so the switch does not carry over to the next.
             S->host->services.generic = false;
             ssCallGenericFcn(S, 122, 1, nullptr);
         },
         "ssCallGenericFcn"},
        {"dimension service not offered", M::SetOutputPortDimensionInfo,
         [](SimStruct* S) {
             S->host->services.dimensionInfo = false;
             {
                 zorva::host::CallScope sizes(S, M::InitializeSizes);
                 ssSetNumOutputPorts(S, 1);
             }
             // The dimensions agree with each other: a width of 4, one dimension, and that
             // dimension 4. The port exists as well, so the missing service is the only reason
             // left for a fault.
             int d[1] = {4};
             DimsInfo_T info{4, 1, d};
             ssSetOutputPortDimensionInfo(S, 0, &info);
         },
         "ssSetOutputPortDimensionInfo"},
    };
    for (const auto& c : cases) {
        // A new host and account for each case keep faults, registered types and switched-off
        // services from reaching the next one.
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", zorva::test::texts({"a"}));
        {
            zorva::host::CallScope scope(S.get(), c.method);
            c.act(S.get());
        }
        // Fatal, because the first fault is read right after.
        ASSERT_EQ(account.faults().size(), 1u) << c.what;
        const std::string& f = account.faults()[0];
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the fault begins with the module, the method and the call, joined by colons. The
        // words that follow are left open.
        EXPECT_EQ(f.rfind(std::string("Mod_X: ") + zorva::host::methodName(c.method) + ": " + c.call + ": ", 0), 0u)
            << c.what << ": " << f;
    }
}

// Each host call is allowed in some methods only; made in another, it is a fault that says where
// it belongs, and it changes nothing.
TEST(StrictHost, ReportsACallMadeInAMethodItDoesNotBelongTo) {
    // Besides the fault, a row has a check that the refused call left no trace in the SimStruct,
    // such as an empty list or a flag still unset. Two rows, the port width and the type size,
    // simply answer true, so for them only the fault counts.
    struct Row {
        const char* what;
        zorva::host::Method method;
        std::function<void(SimStruct*)> act;
        const char* call;
        const char* allowed;                        // what the fault names as the allowed methods
        std::function<bool(SimStruct*)> unchanged;  // the call left S as it was
    };
    // Static, so that the lambdas below can take its address without capturing anything.
    static const ssMethodTable table{};
    // Most rows make a call in a method where it has no place. The row with the early data type is
    // different: calls of mdlInitializeSizes may be made from within the entry, but only once it
    // has registered its methods, and here it has not.
    const std::vector<Row> rows = {
        {"methods registered from mdlOutputs", M::Outputs, [](SimStruct* S) { ssRegisterMethods(S, &table); },
         "ssRegisterMethods", "mexFunction", [](SimStruct* S) { return !S->methodsRegistered; }},
        {"methods registered outside any method", M::None, [](SimStruct* S) { ssRegisterMethods(S, &table); },
         "ssRegisterMethods", "mexFunction", [](SimStruct* S) { return !S->methodsRegistered; }},
        {"ports declared in mdlOutputs", M::Outputs, [](SimStruct* S) { ssSetNumInputPorts(S, 3); },
         "ssSetNumInputPorts", "mdlInitializeSizes", [](SimStruct* S) { return S->decl.inputs.empty(); }},
        {"a parameter count in mdlRTW", M::RTW, [](SimStruct* S) { ssSetNumSFcnParams(S, 3); }, "ssSetNumSFcnParams",
         "mdlInitializeSizes", [](SimStruct* S) { return !S->decl.paramsExpected; }},
        {"a data type before the entry registered its methods", M::MexFunction,
         [](SimStruct* S) { ssRegisterDataType(S, typeName("EARLY")); }, "ssRegisterDataType", "mdlInitializeSizes",
         [](SimStruct* S) { return S->decl.registeredTypes.empty() && !S->host->types.idOf("EARLY"); }},
        {"a sample time in mdlInitializeSizes", M::InitializeSizes, [](SimStruct* S) { ssSetSampleTime(S, 0, 0.1); },
         "ssSetSampleTime", "mdlInitializeSampleTimes", [](SimStruct* S) { return S->decl.sampleTimes.empty(); }},
        {"an element marked in mdlOutputs", M::Outputs, [](SimStruct* S) { ssSetCallSystemOutput(S, 0); },
         "ssSetCallSystemOutput", "mdlInitializeSampleTimes",
         [](SimStruct* S) { return S->decl.callSystemOutputs.empty(); }},
        {"a subsystem run in mdlRTW", M::RTW, [](SimStruct* S) { ssCallSystemWithTid(S, 0, 0); }, "ssCallSystemWithTid",
         "mdlOutputs, mdlUpdate", [](SimStruct* S) { return S->elements.empty(); }},
        {"an enable function run in mdlTerminate", M::Terminate, [](SimStruct* S) { ssEnableSystemWithTid(S, 0, 0); },
         "ssEnableSystemWithTid", "mdlOutputs, mdlUpdate", [](SimStruct* S) { return S->elements.empty(); }},
        {"a generic request in mdlTerminate", M::Terminate, [](SimStruct* S) { ssCallGenericFcn(S, 122, 1, nullptr); },
         "ssCallGenericFcn", "mdlInitializeSizes", [](SimStruct* S) { return S->decl.genericCalls.empty(); }},
        {"a port width in mdlUpdate", M::Update, [](SimStruct* S) { ssSetInputPortWidth(S, 0, 4); },
         "ssSetInputPortWidth", "mdlInitializeSizes, mdlSetInputPortFrameData", [](SimStruct*) { return true; }},
        {"a work count in mdlOutputs", M::Outputs, [](SimStruct* S) { ssSetNumIWork(S, 2); }, "ssSetNumIWork",
         "mdlInitializeSizes, mdlSetWorkWidths", [](SimStruct* S) { return !S->decl.counts.integerWork; }},
        {"options outside any method", M::None, [](SimStruct* S) { ssSetOptions(S, 1); }, "ssSetOptions",
         "mdlInitializeSizes", [](SimStruct* S) { return !S->decl.options; }},
        {"a record in mdlTerminate", M::Terminate,
         [](SimStruct* S) { ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "1"); }, "ssWriteRTWParamSettings",
         "mdlRTW", [](SimStruct* S) { return !S->record; }},
        {"a type size in mdlRTW", M::RTW, [](SimStruct* S) { ssSetDataTypeSize(S, 16, 4); }, "ssSetDataTypeSize",
         "mdlInitializeSizes", [](SimStruct*) { return true; }},
    };
    for (const auto& r : rows) {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", zorva::test::texts({"a"}));
        {
            zorva::host::CallScope scope(S.get(), r.method);
            r.act(S.get());
            // Looked at while the scope is still open: a refused call must leave the current
            // method alone. After the scope closes, the method must be back at None.
            EXPECT_EQ(S->method, r.method) << r.what << ": the method is the scope's";
        }
        EXPECT_EQ(S->method, M::None) << r.what;
        ASSERT_EQ(account.faults().size(), 1u) << r.what;
        // Again a match at the very start, now including the methods where the call is allowed.
        // For a call with two of them, both must be listed in this order.
        EXPECT_EQ(account.faults()[0].rfind(std::string("Mod_X: ") + zorva::host::methodName(r.method) + ": " + r.call +
                                              ": may be called only in " + r.allowed,
                                          0),
                  0u)
            << r.what << ": " << account.faults()[0];
        EXPECT_TRUE(r.unchanged(S.get())) << r.what << ": the refused call changed the SimStruct";
    }
}

// Corners of the host API a block relies on: mxGetString's answer when the text does not fit, and
// a data type registered twice by one instance, listed once.
TEST(StrictHost, CornersOfTheHostApi) {
    // One call of mxGetString with the result and the buffer contents it must leave. A text needs
    // a length of one more than its characters, so "abcdef" fits from 7 on. At 6 the result is 1,
    // but the first five characters are still copied and terminated.
    struct Copy {
        const char* what;
        bool text;  // a character array (or a number)
        std::string chars;
        std::size_t buflen;
        int result;
        std::string copied;  // the buffer afterwards
    };
    const std::vector<Copy> copies = {
        {"fits with room", true, "abcdef", 13, 0, "abcdef"},
        {"fits exactly (the terminator in the last byte)", true, "abcdef", 7, 0, "abcdef"},
        {"one character too many", true, "abcdef", 6, 1, "abcde"},
        {"room for the terminator only", true, "abcdef", 1, 1, ""},
        {"the empty text", true, "", 1, 0, ""},
        {"not text", false, "", 8, 1, ""},
    };
    for (const auto& c : copies) {
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        std::vector<zorva::host::ParamValue> params = {c.text ? zorva::host::ParamValue::fromText(c.chars)
                                                              : zorva::host::ParamValue::fromNumber(3.0)};
        auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", params);
        zorva::host::CallScope scope(S.get(), M::InitializeSizes);
        // Filled with a marker and longer than the largest length used, 13. The byte just past the
        // stated length therefore exists, and it must still hold the marker after the call.
        std::string buf(16, '#');
        EXPECT_EQ(mxGetString(ssGetSFcnParam(S.get(), 0), buf.data(), c.buflen), c.result) << c.what;
        // Read up to the first terminator, so the check also fails if a refused copy leaves the
        // buffer unterminated. For a parameter that is not text, the buffer must come back empty.
        EXPECT_EQ(std::string(buf.c_str()), c.copied) << c.what;
        EXPECT_EQ(buf[c.buflen], '#') << c.what << ": written past the buffer";
    }
    {
        char keep[2] = {'#', '#'};
        // A missing parameter is answered like one that is not text: the result is 1 and the
        // buffer is made empty as long as it has room for the terminator.
        EXPECT_EQ(mxGetString(nullptr, keep, 2), 1);
        EXPECT_EQ(keep[0], '\0');
        EXPECT_EQ(mxGetString(nullptr, keep, 0), 1);  // no room at all: nothing written
    }

    // Two SimStructs share one host. The id of a type belongs to the host, so both get the same
    // one for the same name, while the list of registered types belongs to each SimStruct.
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    auto A = zorva::host::makeSimStruct(host, account, "A", "Mod_X", "Mod_X", {});
    auto B = zorva::host::makeSimStruct(host, account, "B", "Mod_X", "Mod_X", {});
    DTypeId first, second, other;
    {
        zorva::host::CallScope scope(A.get(), M::InitializeSizes);
        first = ssRegisterDataType(A.get(), typeName("CAN_MESSAGE"));
        second = ssRegisterDataType(A.get(), typeName("CAN_MESSAGE"));
    }
    {
        zorva::host::CallScope scope(B.get(), M::InitializeSizes);
        other = ssRegisterDataType(B.get(), typeName("CAN_MESSAGE"));
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, other);
    EXPECT_EQ(std::vector<DTypeId>(A->decl.registeredTypes.begin(), A->decl.registeredTypes.end()),
              std::vector<DTypeId>{first})
        << "registered twice by one instance, listed once";
    // The name was already known to the host when B registered it, and it must be listed for B all
    // the same.
    EXPECT_EQ(std::vector<DTypeId>(B->decl.registeredTypes.begin(), B->decl.registeredTypes.end()),
              std::vector<DTypeId>{first});
    EXPECT_TRUE(account.faults().empty());
}

TEST(StrictHost, AcceptsWhatBlocksAreSpecifiedToDo) {
    // One SimStruct goes through three scopes in turn, and nothing it does may be reported. These
    // are the valid neighbours of the misuses above, so a check made too strict shows here.
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", zorva::test::texts({"a"}));
    {
        zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSizes);
        ssSetNumSampleTimes(S.get(), 0);
        ssSetNumOutputPorts(S.get(), 1);
        ssSetOutputPortVectorDimension(S.get(), 0, DYNAMICALLY_SIZED);
        // A request for no bytes must give something mxFree accepts, and freeing null must be
        // accepted as well. Neither may count as a foreign pointer or as a leak.
        void* p = mxMalloc(0);
        mxFree(p);
        mxFree(nullptr);
        EXPECT_EQ(ssRegisterDataType(S.get(), typeName("CAN_MESSAGE")),
                  ssRegisterDataType(S.get(), typeName("CAN_MESSAGE")));
    }
    {
        zorva::host::CallScope scope(S.get(), zorva::host::Method::InitializeSampleTimes);
        ssSetSampleTime(S.get(), 0, INHERITED_SAMPLE_TIME);  // count 0, index 0: accepted
    }
    {
        // The entry registers the methods, then runs mdlInitializeSizes within its own call.
        zorva::host::CallScope scope(S.get(), zorva::host::Method::MexFunction);
        // Registering has to come first. The two calls after it belong to mdlInitializeSizes and
        // are allowed inside the entry only once the methods are registered.
        static const ssMethodTable table{};
        ssRegisterMethods(S.get(), &table);
        EXPECT_NE(ssRegisterDataType(S.get(), typeName("CAN_MESSAGE")), INVALID_DTYPE_ID);
        ssSetNumInputPorts(S.get(), 1);
    }
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(account.faults().empty()) << account.faults().front();
    EXPECT_EQ(account.leaks(), 0u);
}

// This function and the next serve for their addresses, which fill different entries of a method
// table; what they do does not matter here.
void sizesOfTable(SimStruct*) {}
void outputsOfTable(SimStruct*, int) {}

// A SimStruct points at the host's copy of the table its block registered: one copy per set of
// methods, whichever table a block passed it from, and a table changed in place since is a new set;
// or at the module's own table, registered as one that stays as it is.
TEST(StrictHost, KeepsEachRegisteredMethodTableOnceAndTakesOnlyAnEqualOne) {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    // Registers a table through a new SimStruct each time and returns the pointer that SimStruct
    // was given. Equal pointers from two calls therefore mean that the host reused what it had
    // kept.
    auto registered = [&](const ssMethodTable& table) {
        auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", {});
        zorva::host::CallScope scope(S.get(), zorva::host::Method::MexFunction);
        ssRegisterMethods(S.get(), &table);
        EXPECT_TRUE(S->methodsRegistered);
        return S->methods;  // the host's: it outlives the SimStruct
    };
    static const ssMethodTable module = [] {
        ssMethodTable m{};
        m.mdlInitializeSizes = &sizesOfTable;
        return m;
    }();
    const ssMethodTable* kept = registered(module);
    // The kept table must lie elsewhere than the block's, otherwise a later change by the block
    // would reach every SimStruct using it.
    EXPECT_NE(kept, &module) << "a copy: the block keeps its own";
    EXPECT_EQ(kept->mdlInitializeSizes, &sizesOfTable);
    EXPECT_EQ(kept->mdlOutputs, nullptr);
    EXPECT_EQ(registered(module), kept) << "the same table again";

    // A copy at another address with the same entries. It must find the kept table, which shows
    // that tables are matched by content and not by where they lie.
    ssMethodTable local = module;
    EXPECT_EQ(registered(local), kept) << "an equal table from elsewhere";
    local.mdlOutputs = &outputsOfTable;  // changed where it lies
    // The address is the one registered a moment ago, but the content is new. A host that
    // remembered addresses would return the old table, without mdlOutputs.
    const ssMethodTable* changed = registered(local);
    EXPECT_NE(changed, kept);
    EXPECT_EQ(changed->mdlOutputs, &outputsOfTable);
    EXPECT_EQ(changed->mdlInitializeSizes, &sizesOfTable);
    local = module;  // and back
    EXPECT_EQ(registered(local), kept);
    EXPECT_EQ(registered(module), kept);
    EXPECT_EQ(kept->mdlOutputs, nullptr) << "what is kept does not change with the block's table";
    // Six registrations of two different sets of methods: one with mdlInitializeSizes alone, one
    // with mdlOutputs as well.
    EXPECT_EQ(host.methodTables.size(), 2u);

    // The module's own table, constant while it is loaded, is kept where it is.
    auto S = zorva::host::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", {});
    {
        zorva::host::CallScope scope(S.get(), zorva::host::Method::MexFunction);
        // Here the pointer itself is kept, so the table must neither change nor go away while a
        // SimStruct uses it. The static table above meets both conditions.
        ssRegisterModuleMethods(S.get(), &module);
    }
    EXPECT_TRUE(S->methodsRegistered);
    EXPECT_EQ(S->methods, &module);
    EXPECT_EQ(host.methodTables.size(), 2u) << "no copy made";
    EXPECT_TRUE(account.faults().empty());
}

// Two blocks with an account each. Block A allocates two buffers and frees one, which leaves one
// leak. A buffer not released is only counted and is not a fault.
TEST(StrictHost, CountsUnreleasedBuffersPerBlock) {
    zorva::host::Host host;
    zorva::host::BlockAccount a, b;
    auto Sa = zorva::host::makeSimStruct(host, a, "A", "M", "M", {});
    auto Sb = zorva::host::makeSimStruct(host, b, "B", "M", "M", {});
    void* kept;
    {
        zorva::host::CallScope scope(Sa.get(), zorva::host::Method::RTW);
        kept = mxMalloc(16);
        mxFree(mxMalloc(8));
    }
    {
        zorva::host::CallScope scope(Sb.get(), zorva::host::Method::RTW);
        // The open scope is B's, so the fault goes to B's account. The buffer must stay on A's
        // list, which is why A still counts one leak afterwards.
        mxFree(kept);  // another block's buffer
    }
    EXPECT_EQ(a.leaks(), 1u);
    EXPECT_EQ(b.leaks(), 0u);
    EXPECT_EQ(b.faults().size(), 1u);
}

TEST(StrictHost, ParameterTextsAreCopiedOrUsedWhereTheyAre) {
    // The second and third strings hold the same text but are separate objects. The comparison of
    // addresses further down can therefore tell that the borrowed name is the S-function's and not
    // the module's.
    const std::string block = "Blk", sfunction = "Mod_X", module = "Mod_X";
    // A text, a number and an empty text. They are declared outside the loop because a SimStruct
    // that borrows them points into these strings. A short text may lie inside the std::string
    // itself, so moving the strings would break the borrowed pointers just as destroying them
    // would.
    const std::vector<zorva::host::ParamValue> params = {zorva::host::ParamValue::fromText("TIM1"),
                                                         zorva::host::ParamValue::fromNumber(2.5),
                                                         zorva::host::ParamValue::fromText("")};
    for (bool borrow : {false, true}) {
        const char* form = borrow ? "borrowed" : "copied";
        zorva::host::Host host;
        zorva::host::BlockAccount account;
        // Built in two steps, since the form with borrowed texts is chosen when the SimStruct is
        // initialized. It stands after the host and the account, so it is destroyed before them.
        SimStruct S(host);
        if (borrow)
            zorva::host::initSimStruct(S, account, block, sfunction, module, params, zorva::host::borrowTexts);
        else
            zorva::host::initSimStruct(S, account, block, sfunction, module, params);
        // The same texts through the API either way, each terminated where it lies.
        EXPECT_STREQ(ssGetSFunctionName(&S), "Mod_X") << form;
        ASSERT_EQ(ssGetSFcnParamsCount(&S), 3) << form;
        char buf[8];
        EXPECT_EQ(mxGetString(ssGetSFcnParam(&S, 0), buf, sizeof buf), 0) << form;
        EXPECT_STREQ(buf, "TIM1") << form;
        EXPECT_FALSE(mxIsChar(ssGetSFcnParam(&S, 1))) << form;
        EXPECT_EQ(mxGetN(ssGetSFcnParam(&S, 2)), 0u) << form;
        // "TIM1" has four characters, so index 4 is the byte just after them. It must be a
        // terminator in both forms, because the API hands these texts out as C strings.
        EXPECT_EQ(S.params[0].chars().data()[4], '\0') << form;
        // Where they lie: the model's own strings, or copies in the SimStruct's arena.
        EXPECT_EQ(S.params[0].chars().data() == params[0].text.data(), borrow) << form;
        // Equal addresses are required when borrowing and forbidden when copying, so one
        // comparison covers both forms.
        EXPECT_EQ(S.blockName.data() == block.data(), borrow) << form;
        EXPECT_EQ(ssGetSFunctionName(&S) == sfunction.c_str(), borrow) << form;
        // A dialog edit takes a copy in either form; the model's text stays as it was.
        zorva::host::setParamText(&S, 0, "TIM8");
        // The new text must be seen through the API, while the string in the model keeps the old
        // one. Writing the edit into a borrowed text would change the model.
        EXPECT_EQ(mxGetString(ssGetSFcnParam(&S, 0), buf, sizeof buf), 0) << form;
        EXPECT_STREQ(buf, "TIM8") << form;
        EXPECT_EQ(params[0].text, "TIM1") << form;
    }
}

// Registering a name twice gives the id it already has, and a new name gets the next one. Names
// the registry refuses must not use up an id.
TEST(DataTypes, RegistryKeepsNamesAndRefusesBadOnes) {
    zorva::host::DataTypeRegistry r;
    DTypeId id = r.registerType("CAN_MESSAGE");
    EXPECT_GE(id, zorva::host::DataTypeRegistry::firstRegisteredId);
    EXPECT_EQ(r.registerType("CAN_MESSAGE"), id);
    EXPECT_NE(r.registerType("OTHER"), id);
    // The refusals in turn: empty, starting with a digit, holding a space, holding a dash, the
    // name of a built-in type, and 32 characters long, one more than allowed.
    for (const char* bad : {"", "1abc", "has space", "a-b", "uint8", "A234567890123456789012345678901X"}) {
        EXPECT_EQ(r.registerType(bad), INVALID_DTYPE_ID) << bad;
    }
    // OTHER took id + 1 and the six refused names took none, so the next valid name gets id + 2.
    EXPECT_EQ(r.registerType("A23456789012345678901234567890X"), id + 2);  // 31 characters
    EXPECT_EQ(r.idOf("uint16"), SS_UINT16);
    EXPECT_EQ(r.idOf("CAN_MESSAGE"), id);
    // An unknown name gives an empty answer, not INVALID_DTYPE_ID as a refused registration does.
    EXPECT_FALSE(r.idOf("nope"));
    // These two ids have names too, although nothing here registered them.
    EXPECT_EQ(r.nameOf(DYNAMICALLY_TYPED), "dynamic");
    EXPECT_EQ(r.nameOf(SS_FCN_CALL), "fcn_call");
    EXPECT_EQ(r.nameOf(id), "CAN_MESSAGE");
}

}  // namespace
