// The platform's documented rules that the stand-in accepts but notes: where a block meets one,
// the host records it against the block (naming the rule, the method and the call), so that the
// block's author sees here what the platform would do.
#pragma once

#include <zhost/call.hpp>

#include <string>
#include <string_view>

namespace zorva::host {

enum class HostRule {
    DataTypeZeroOnce,
    DefaultTypesOnlyOpen,
    DefaultDimensionsOnlyOpen,
    SampleTimeIndexBelowCount,
    EnableBeforeCall,
    GetStringIntoNoRoom,
};

struct HostRuleInfo {
    HostRule rule;
    std::string_view id;         // stable: reports name the rule by it, validate's check is "rule.<id>"
    std::string_view statement;  // the rule, in one line
};

inline constexpr HostRuleInfo kHostRules[] = {
    {HostRule::DataTypeZeroOnce, "zero-once",
     "a data type's zero value is set once: the platform fails a second ssSetDataTypeZero for the same type id"},
    {HostRule::DefaultTypesOnlyOpen, "default-types",
     "mdlSetDefaultPortDataTypes sets only the ports whose data type is still open: the platform reports an error "
     "when it changes a type already set"},
    {HostRule::DefaultDimensionsOnlyOpen, "default-dimensions",
     "mdlSetDefaultPortDimensionInfo sets only the ports whose dimensions are still open: the platform reports an "
     "error when it changes dimensions already set"},
    {HostRule::SampleTimeIndexBelowCount, "sample-time-index",
     "ssSetSampleTime and ssSetOffsetTime take an index below the count declared with ssSetNumSampleTimes"},
    {HostRule::EnableBeforeCall, "enable-before-call",
     "under explicit function-call subsystem control (ssSetExplicitFCSSCtrl) an element is enabled with "
     "ssEnableSystemWithTid before ssCallSystemWithTid calls it"},
    {HostRule::GetStringIntoNoRoom, "get-string-room",
     "mxGetString into a buffer of 0 bytes copies nothing, and the platform answers 0 (success) for it"},
};

const HostRuleInfo& hostRule(HostRule rule);
// The rule with this id, or nullptr.
const HostRuleInfo* hostRule(std::string_view id);

// Notes that S (the calling block when null) met rule in call, having done what: once per rule,
// method and call in the block's account. Outside any block it is dropped.
[[gnu::cold]] void note(SimStruct* S, HostRule rule, const char* call, std::string what);

}  // namespace zorva::host
