// The call scope: which block and method are running, the methods each host call is allowed in,
// and the helpers that record a module fault or set a host error against the calling block.
#pragma once

#include <zhost/instance.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace zorva::host {

// A set of methods, one bit each.
using MethodSet = std::uint32_t;
constexpr MethodSet methodBit(Method m) { return MethodSet{1} << static_cast<unsigned>(m); }
template <class... M>
constexpr MethodSet methods(M... m) {
    return (methodBit(m) | ...);
}

// The initial-exec model of thread-local storage, where the format has it (ELF); elsewhere the
// compiler's own.
#if defined(__ELF__)
#define ZHOST_TLS_INITIAL_EXEC __attribute__((tls_model("initial-exec")))
#else
#define ZHOST_TLS_INITIAL_EXEC
#endif

namespace detail {
// The calling block of this thread. The runtime is loaded with the program, never opened later,
// so the initial-exec model applies and the scope below sets it inline.
extern __thread SimStruct* currentBlock ZHOST_TLS_INITIAL_EXEC;
}  // namespace detail

// Makes S the calling block, running method, while it lives: host allocations, console text and
// faults are attributed to it, each host call is checked against the methods it is allowed in,
// and faults name the method. Nests (the previous block and method come back at its end).
class CallScope {
public:
    CallScope(SimStruct* S, Method method)
        : previous_(detail::currentBlock), previousMethod_(S ? S->method : Method::None), S_(S) {
        detail::currentBlock = S;
        if (S) S->method = method;
    }
    ~CallScope() {
        if (S_) S_->method = previousMethod_;
        detail::currentBlock = previous_;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    SimStruct* previous_;
    Method previousMethod_;
    SimStruct* S_;
};

// Whether S is running one of allowed; when not, records the module fault that call may be made
// only there. The check is inline (one bit test); the fault is formatted out of line.
[[gnu::cold, gnu::noinline]] void notAllowed(SimStruct* S, const char* call, MethodSet allowed);
inline bool allowedIn(SimStruct* S, MethodSet allowed, const char* call) {
    if (allowed & methodBit(S->method)) [[likely]]
        return true;
    notAllowed(S, call, allowed);
    return false;
}

// The block whose call is running, or nullptr.
inline SimStruct* currentBlock() { return detail::currentBlock; }

// Records a module fault of S: "<module>: <method>: <call>: <what>".
[[gnu::cold]] void fault(SimStruct* S, std::string_view call, std::string_view what);
// As fault, with what formatted as printf formats it. Out of line and cold, so that the checks
// on a host call's fast path cost only their comparisons.
#ifdef __MINGW_PRINTF_FORMAT
#define ZHOST_PRINTF __MINGW_PRINTF_FORMAT  // the C99 printf of MinGW's own stdio, as the runtime uses
#else
#define ZHOST_PRINTF printf
#endif
[[gnu::cold, gnu::noinline, gnu::format(ZHOST_PRINTF, 3, 4)]] void faultf(SimStruct* S, const char* call,
                                                                          const char* format, ...);

// Sets S's error status to a host-owned copy of text.
void setHostError(SimStruct* S, std::string text);

}  // namespace zorva::host
