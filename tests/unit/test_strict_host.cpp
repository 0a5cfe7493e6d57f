// The strict host: misuse by a module is reported as a fault naming the module, the method and the
// call, and the call changes nothing.
#include "harness.hpp"

#include <zhost/runtime.hpp>

#include <cstdlib>
#include <functional>

namespace {

struct Misuse {
    const char* what;
    const char* method;
    std::function<void(SimStruct*)> act;
    const char* call;
};

TEST(StrictHost, ReportsMisuseAsModuleFaults) {
    const std::vector<Misuse> cases = {
        {"input port out of range", "mdlInitializeSizes",
         [](SimStruct* S) { ssSetNumInputPorts(S, 2); ssSetInputPortWidth(S, 2, 1); }, "ssSetInputPortWidth"},
        {"output property without outputs", "mdlInitializeSizes",
         [](SimStruct* S) { ssSetOutputPortDataType(S, 0, SS_UINT8); }, "ssSetOutputPortDataType"},
        {"negative port index", "mdlSetDefaultPortDataTypes",
         [](SimStruct* S) { ssSetNumInputPorts(S, 1); ssSetInputPortDataType(S, -1, SS_UINT8); }, "ssSetInputPortDataType"},
        {"width below DYNAMICALLY_SIZED", "mdlInitializeSizes",
         [](SimStruct* S) { ssSetNumOutputPorts(S, 1); ssSetOutputPortVectorDimension(S, 0, -5); }, "ssSetOutputPortVectorDimension"},
        {"unknown type id", "mdlInitializeSizes",
         [](SimStruct* S) { ssSetNumInputPorts(S, 1); ssSetInputPortDataType(S, 0, 77); }, "ssSetInputPortDataType"},
        {"function-call type on an input", "mdlInitializeSizes",
         [](SimStruct* S) { ssSetNumInputPorts(S, 1); ssSetInputPortDataType(S, 0, SS_FCN_CALL); }, "ssSetInputPortDataType"},
        {"parameter out of range", "mdlInitializeSizes",
         [](SimStruct* S) { ssGetSFcnParam(S, 3); }, "ssGetSFcnParam"},
        {"foreign pointer freed", "mdlRTW",
         [](SimStruct*) { int x = 0; mxFree(&x); }, "mxFree"},
        {"buffer freed twice", "mdlRTW",
         [](SimStruct*) { void* p = mxMalloc(4); mxFree(p); mxFree(p); }, "mxFree"},
        {"second settings record", "mdlRTW",
         [](SimStruct* S) {
             ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "1");
             ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "2");
         }, "ssWriteRTWParamSettings"},
        {"record outside mdlRTW", "mdlOutputs",
         [](SimStruct* S) { ssWriteRTWParamSettings(S, 1, SSWRITE_VALUE_STR, "A", "1"); }, "ssWriteRTWParamSettings"},
        {"type registered outside sizes", "mdlSetDefaultPortDataTypes",
         [](SimStruct* S) { ssRegisterDataType(S, "LATE_TYPE"); }, "ssRegisterDataType"},
        {"element never marked", "mdlOutputs",
         [](SimStruct* S) { ssCallSystemWithTid(S, 0, 0); }, "ssCallSystemWithTid"},
        {"element outside the function-call output", "mdlInitializeSampleTimes",
         [](SimStruct* S) {
             ssSetNumOutputPorts(S, 1);
             ssSetOutputPortWidth(S, 0, 2);
             ssSetOutputPortDataType(S, 0, SS_FCN_CALL);
             ssSetCallSystemOutput(S, 2);
         }, "ssSetCallSystemOutput"},
        {"marking without a function-call output", "mdlInitializeSampleTimes",
         [](SimStruct* S) { ssSetCallSystemOutput(S, 0); }, "ssSetCallSystemOutput"},
        {"sample time beyond the count", "mdlInitializeSampleTimes",
         [](SimStruct* S) { ssSetNumSampleTimes(S, 1); ssSetSampleTime(S, 1, 0.1); }, "ssSetSampleTime"},
        {"generic service not offered", "mdlInitializeSizes",
         [](SimStruct* S) { S->host->services.generic = false; ssCallGenericFcn(S, 122, 1, nullptr); }, "ssCallGenericFcn"},
        {"dimension service not offered", "mdlSetOutputPortDimensionInfo",
         [](SimStruct* S) {
             S->host->services.dimensionInfo = false;
             ssSetNumOutputPorts(S, 1);
             int d[1] = {4};
             DimsInfo_T info{4, 1, d};
             ssSetOutputPortDimensionInfo(S, 0, &info);
         }, "ssSetOutputPortDimensionInfo"},
    };
    for (const auto& c : cases) {
        zhost::Host host;
        zhost::BlockAccount account;
        auto S = zhost::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", ztest::texts({"a"}));
        {
            zhost::CallScope scope(S.get(), c.method);
            c.act(S.get());
        }
        ASSERT_EQ(account.faults.size(), 1u) << c.what;
        const std::string& f = account.faults[0];
        EXPECT_EQ(f.rfind(std::string("Mod_X: ") + c.method + ": " + c.call + ": ", 0), 0u)
            << c.what << ": " << f;
    }
}

TEST(StrictHost, AcceptsWhatBlocksAreSpecifiedToDo) {
    zhost::Host host;
    zhost::BlockAccount account;
    auto S = zhost::makeSimStruct(host, account, "Blk", "Mod_X", "Mod_X", ztest::texts({"a"}));
    {
        zhost::CallScope scope(S.get(), "mdlInitializeSizes");
        ssSetNumSampleTimes(S.get(), 0);
        ssSetNumOutputPorts(S.get(), 1);
        ssSetOutputPortVectorDimension(S.get(), 0, DYNAMICALLY_SIZED);
        void* p = mxMalloc(0);
        mxFree(p);
        mxFree(nullptr);
        EXPECT_EQ(ssRegisterDataType(S.get(), "CAN_MESSAGE"), ssRegisterDataType(S.get(), "CAN_MESSAGE"));
    }
    {
        zhost::CallScope scope(S.get(), "mdlInitializeSampleTimes");
        ssSetSampleTime(S.get(), 0, INHERITED_SAMPLE_TIME);  // count 0, index 0: accepted
    }
    {
        // The entry binds and runs mdlInitializeSizes within its own call.
        zhost::CallScope scope(S.get(), "mexFunction");
        EXPECT_NE(ssRegisterDataType(S.get(), "CAN_MESSAGE"), INVALID_DTYPE_ID);
    }
    EXPECT_TRUE(account.faults.empty()) << account.faults.front();
    EXPECT_EQ(account.leaks(), 0u);
}

TEST(StrictHost, CountsUnreleasedBuffersPerBlock) {
    zhost::Host host;
    zhost::BlockAccount a, b;
    auto Sa = zhost::makeSimStruct(host, a, "A", "M", "M", {});
    auto Sb = zhost::makeSimStruct(host, b, "B", "M", "M", {});
    void* kept;
    {
        zhost::CallScope scope(Sa.get(), "mdlRTW");
        kept = mxMalloc(16);
        mxFree(mxMalloc(8));
    }
    {
        zhost::CallScope scope(Sb.get(), "mdlRTW");
        mxFree(kept);  // another block's buffer
    }
    EXPECT_EQ(a.leaks(), 1u);
    EXPECT_EQ(b.leaks(), 0u);
    EXPECT_EQ(b.faults.size(), 1u);
}

TEST(DataTypes, RegistryKeepsNamesAndRefusesBadOnes) {
    zhost::DataTypeRegistry r;
    DTypeId id = r.registerType("CAN_MESSAGE");
    EXPECT_GE(id, zhost::DataTypeRegistry::firstRegisteredId);
    EXPECT_EQ(r.registerType("CAN_MESSAGE"), id);
    EXPECT_NE(r.registerType("OTHER"), id);
    for (const char* bad : {"", "1abc", "has space", "a-b", "uint8",
                            "A234567890123456789012345678901X"}) {
        EXPECT_EQ(r.registerType(bad), INVALID_DTYPE_ID) << bad;
    }
    EXPECT_EQ(r.registerType("A23456789012345678901234567890X"), id + 2);  // 31 characters
    EXPECT_EQ(r.idOf("uint16"), SS_UINT16);
    EXPECT_EQ(r.idOf("CAN_MESSAGE"), id);
    EXPECT_FALSE(r.idOf("nope"));
    EXPECT_EQ(r.nameOf(DYNAMICALLY_TYPED), "dynamic");
    EXPECT_EQ(r.nameOf(SS_FCN_CALL), "fcn_call");
    EXPECT_EQ(r.nameOf(id), "CAN_MESSAGE");
}

}  // namespace
