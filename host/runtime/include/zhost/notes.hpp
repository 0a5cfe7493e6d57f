// The platform's documented rules that the stand-in accepts but notes: where a block meets one,
// the host records it against the block (naming the rule, the method and the call), so that the
// block's author sees here what the platform would do.
#pragma once

#include <zhost/call.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zorva::host {

enum class HostRule : std::uint8_t {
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

// The block whose account takes a note of rule met in call: S (the calling block when null), or
// nullptr when there is none (outside any block the note is dropped) or when its account already
// holds that rule for the current method and call.
[[gnu::cold]] SimStruct* noteTarget(SimStruct* S, HostRule rule, const char* call);
// Adds the note to the account of S, a block noteTarget gave for the same rule and call.
[[gnu::cold]] void addNote(SimStruct* S, HostRule rule, const char* call, std::string what);

// Notes that S (the calling block when null) met rule in call (one of the host's names, which
// live as long as the program: the note keeps a view of it): once per rule, method and call in the
// block's account. what() tells what the block did; it is called only for a note that is kept,
// since a block meets the same rule at every life or step and the text is the same.
template <class What>
void note(SimStruct* S, HostRule rule, const char* call, What&& what) {
    if (!S) S = currentBlock();
    // A block that meets a rule at every step meets it in the call it noted last: that repeat is
    // told here, inline, and any other in noteTarget.
    if (S && S->account && !S->account->notes().empty()) {
        const HostNote& last = S->account->notes().back();
        if (last.ruleKey == static_cast<std::uint8_t>(rule) && last.methodKey == static_cast<std::uint8_t>(S->method) &&
            last.call.data() == call)
            return;
    }
    if (SimStruct* target = noteTarget(S, rule, call)) addNote(target, rule, call, std::forward<What>(what)());
}

}  // namespace zorva::host
