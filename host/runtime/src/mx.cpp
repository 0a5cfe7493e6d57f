// Host arrays, the counted host allocator, the console and host errors.
#include <zhost/call.hpp>
#include <zhost/notes.hpp>

#include "allowed.hpp"
#include "copy.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

zorva::host::BlockAccount* currentAccount() {
    SimStruct* S = zorva::host::currentBlock();
    return S ? S->account : nullptr;
}

constexpr bool kCacheBuffers = !zorva::host::kAddressSanitized;

// Appends the formatted text to out; how many bytes it appended. Most texts fit the first
// attempt, so the arguments are formatted once; a longer text is formatted again into room of its
// exact size.
std::size_t appendFormatted(std::string& out, const char* fmt, va_list ap) {
    char small[256];
    va_list copy;
    va_copy(copy, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n <= 0) return 0;
    auto size = static_cast<std::size_t>(n);
    if (size < sizeof small) {
        out.append(small, size);
        return size;
    }
    std::size_t at = out.size();
    out.resize(at + size);
    std::vsnprintf(out.data() + at, size + 1, fmt, ap);
    return size;
}

// mxGetString into a buffer of 0 bytes: noted, nothing copied. Out of line, so that the copy
// itself needs no frame of its own.
[[gnu::cold, gnu::noinline]] int getStringIntoNoRoom() {
    zorva::host::note(nullptr, zorva::host::HostRule::GetStringIntoNoRoom, "mxGetString",
                      [] { return std::string("a copy into a buffer of 0 bytes"); });
    return 1;
}

// mxGetString's copy of the first copy of a text's n bytes, terminated: 0 when it is all of them.
[[gnu::noinline]] int copyString(char* buf, const char* text, std::size_t copy, std::size_t n) {
    zorva::host::copyBytes(buf, text, copy);
    buf[copy] = '\0';
    return copy == n ? 0 : 1;
}

// mxFree of a pointer the block does not hold: the fault, nothing released.
[[gnu::cold, gnu::noinline]] void freeNotHandedOut(void* p) {
    char what[96];
    std::snprintf(what, sizeof what, "pointer %p was not handed out by mxMalloc to this block", p);
    zorva::host::fault(nullptr, "mxFree", what);
}

// Appends buffer p of n bytes to the buffers a block holds, when live has to grow. With no room
// to grow the buffer goes back and the block gets nullptr, as from an exhausted heap.
[[gnu::noinline]] void* holdLiveGrowing(std::vector<std::pair<void*, std::size_t>>& live, void* p, std::size_t n) {
    try {
        live.emplace_back(p, n);
    } catch (const std::bad_alloc&) {
        std::free(p);
        return nullptr;
    }
    return p;
}

// Appends buffer p of n bytes to the buffers a block holds; p. The usual append, into room the
// list has, stays inline and takes no frame.
inline void* holdLive(std::vector<std::pair<void*, std::size_t>>& live, void* p, std::size_t n) {
    if (live.size() == live.capacity()) return holdLiveGrowing(live, p, n);
    if (live.size() == live.capacity()) __builtin_unreachable();  // tells the compiler no growth follows
    live.emplace_back(p, n);
    return p;
}

}  // namespace

namespace zorva::host {

BufferCache::~BufferCache() {
    for (auto& sized : kept_)
        for (void* p : sized) std::free(p);
}

void* BufferCache::take(std::size_t n) {
    if (n > largest || kept_[n].empty()) return nullptr;
    void* p = kept_[n].back();
    kept_[n].pop_back();
    return p;
}

bool BufferCache::keep(void* p, std::size_t n) {
    if (n > largest) return false;
    std::vector<void*>& sized = kept_[n];
    if (sized.size() >= perSize) return false;
    if (sized.size() == sized.capacity()) return keepGrowing(p, sized);
    // The usual case, a buffer taken from here coming back into the room it left: no growth, so
    // nothing can throw, and the append takes no frame.
    if (sized.size() == sized.capacity()) __builtin_unreachable();
    sized.push_back(p);
    return true;
}

bool BufferCache::keepGrowing(void* p, std::vector<void*>& sized) {
    try {
        sized.push_back(p);
    } catch (const std::bad_alloc&) {  // no room to keep it: the caller frees it
        return false;
    }
    return true;
}

}  // namespace zorva::host

extern "C" {

size_t mxGetN(const mxArray* a) {
    if (!a) return 0;
    switch (a->cls) {
        case mxArray_tag::Class::Char:
            return a->size;
        case mxArray_tag::Class::Double:
            return 1;
        case mxArray_tag::Class::Handle:
            return 1;
    }
    return 0;
}

bool mxIsChar(const mxArray* a) { return a && a->cls == mxArray_tag::Class::Char; }

int mxGetString(const mxArray* a, char* buf, size_t buflen) {
    if (buflen == 0) return getStringIntoNoRoom();
    if (!buf) return 1;
    if (!a || a->cls != mxArray_tag::Class::Char) {
        buf[0] = '\0';
        return 1;
    }
    std::size_t n = a->size;
    std::size_t copy = n < buflen - 1 ? n : buflen - 1;
    if (copy > 16) return copyString(buf, a->text, copy, n);  // a call to memcpy, out of line
    zorva::host::copyBytes(buf, a->text, copy);
    buf[copy] = '\0';
    return copy == n ? 0 : 1;
}

void* mxMalloc(size_t n) {
    // Outside any block call nothing owns the buffer; mxFree outside a call releases it.
    SimStruct* S = zorva::host::currentBlock();
    if (n == 0) n = 1;
    void* p = nullptr;
    if constexpr (kCacheBuffers)
        if (S) p = S->host->buffers.take(n);
    if (!p) p = std::malloc(n);
    if (!p) return nullptr;
    return S ? holdLive(S->account->live, p, n) : p;
}

void mxFree(void* p) {
    if (!p) return;
    SimStruct* S = zorva::host::currentBlock();
    if (!S) {
        std::free(p);
        return;
    }
    zorva::host::BlockAccount* account = S->account;
    // Buffers are mostly released in the reverse order of their allocation: search from the end.
    auto& live = account->live;
    auto it = live.end();
    while (it != live.begin() && (it - 1)->first != p) --it;
    if (it == live.begin()) return freeNotHandedOut(p);
    std::size_t n = (it - 1)->second;
    *(it - 1) = live.back();
    live.pop_back();
    if (!kCacheBuffers || !S->host->buffers.keep(p, n)) std::free(p);
}

int mexPrintf(const char* fmt, ...) {
    if (!fmt) return 0;
    va_list ap;
    va_start(ap, fmt);
    std::size_t written = 0;
    if (auto* account = currentAccount()) {
        written = appendFormatted(account->printedToWrite(), fmt, ap);
    } else {
        std::string text;
        appendFormatted(text, fmt, ap);
        std::fputs(text.c_str(), stdout);
        written = text.size();
    }
    va_end(ap);
    return static_cast<int>(written);
}

void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...) {
    std::string message;
    if (fmt) {
        va_list ap;
        va_start(ap, fmt);
        appendFormatted(message, fmt, ap);
        va_end(ap);
    }
    throw zorva::host::HostError(id ? id : "", std::move(message));
}

SimStruct* mxGetSimStruct(const mxArray* a) {
    // The handle is the entry's to take, before it registers the methods.
    if (SimStruct* S = zorva::host::currentBlock(); S && !zorva::host::allowedIn(S, __func__)) return nullptr;
    return a && a->cls == mxArray_tag::Class::Handle ? a->handle : nullptr;
}

}  // extern "C"
