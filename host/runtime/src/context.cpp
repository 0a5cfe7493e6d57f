// Call context, faults, host errors and SimStruct creation.
#include <zhost/call.hpp>
#include <zhost/notes.hpp>

#include "copy.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace zorva::host {

// Builds a block's SimStruct and gives the host calls shared services: arena memory, fault
// messages and host error texts. Names and parameter texts are copied into the block's arena, so
// the views kept in the SimStruct depend on that arena. Faults go as text to the BlockAccount,
// which the SimStruct merely points to; when a call passes no SimStruct, fault falls back on the
// thread's current block. The plain functions turn arena-backed declarations into ordinary
// containers.
__thread SimStruct* detail::currentBlock ZHOST_TLS_INITIAL_EXEC = nullptr;

void Arena::dropPiece() {
    Piece* piece = pieces_;
    pieces_ = piece->previous;
    if (!cache_)
        ::operator delete(piece);
    else if (piece->bytes > PieceCache::pieceBytes)
        cache_->keepLarge(piece, piece->bytes);
    else if (!(piece->bytes == PieceCache::pieceBytes && cache_->keep(piece)))
        ::operator delete(piece);
}

void Arena::release() {
    while (pieces_) dropPiece();
}

bool Arena::rewind(const Mark& from, const Mark& to) {
    if (!at(to)) return false;
    // The pieces linked since from are the newest, at the head of the list.
    while (pieces_ != from.pieces) dropPiece();
    next_ = from.next;
    end_ = from.end;
    nextPiece_ = static_cast<std::uint32_t>(from.nextPiece);
    return true;
}

std::size_t Arena::used() const {
    std::size_t total = 0;
    bool inPiece = false;  // the requests are served from a piece now, not from the room
    for (const Piece* p = pieces_; p; p = p->previous) {
        const auto* data = reinterpret_cast<const std::byte*>(p + 1);
        const auto* end = reinterpret_cast<const std::byte*>(p) + p->bytes;
        if (next_ >= data && next_ <= end) {
            total += static_cast<std::size_t>(next_ - data);
            inPiece = true;
        } else {
            total += p->bytes - sizeof(Piece);  // a piece of its own, or one left behind
        }
    }
    // Still in the room: it ends where end_ stands.
    return total + (inPiece ? roomBytes_ : roomBytes_ - static_cast<std::size_t>(end_ - next_));
}

void* Arena::grow(std::size_t bytes, std::size_t align) {
    auto link = [this](std::size_t size) {
        // A piece records the size asked for: a larger kept one serves as one of that size.
        void* room = !cache_                               ? nullptr
                     : size == PieceCache::pieceBytes ? cache_->take()
                     : size > PieceCache::pieceBytes  ? cache_->takeLarge(size)
                                                      : nullptr;
        auto* piece = static_cast<Piece*>(room ? room : ::operator new(size));
        piece->previous = pieces_;
        piece->bytes = size;
        pieces_ = piece;
        return reinterpret_cast<std::byte*>(piece + 1);
    };
    std::size_t header = sizeof(Piece) + align;  // the link, then room to align the request
    if (bytes > std::numeric_limits<std::size_t>::max() - header) throw std::bad_alloc();
    if (header + bytes > nextPiece_ / 2) {
        // A large request (a long parameter list, a whole record) gets a piece of its own, and
        // the room left in the current piece stays for the small ones. One that a first piece
        // holds takes a kept one when the cache has one, instead of a round trip through the heap.
        std::size_t size = header + bytes;
        if (size <= PieceCache::pieceBytes && cache_ && cache_->size()) size = PieceCache::pieceBytes;
        return reinterpret_cast<void*>(alignUp(link(size), align));
    }
    next_ = link(nextPiece_);
    end_ = reinterpret_cast<std::byte*>(pieces_) + nextPiece_;
    nextPiece_ = std::min<std::uint32_t>(nextPiece_ + nextPiece_ / 2, maxPieceBytes);
    return allocate(bytes, align);
}

const ssMethodTable* MethodTables::internNew(const ssMethodTable& given) {
    auto copy = std::make_unique<ssMethodTable>(given);
    auto found = kept_.find(copy);
    if (found == kept_.end()) found = kept_.insert(std::move(copy)).first;
    recent_[slotOf(&given)] = {&given, found->get()};
    return found->get();
}

// Frees the buffers that mxMalloc recorded and mxFree has not taken back; mxFree removes its
// entry, so none is freed twice.
BlockAccount::~BlockAccount() {
    for (auto& [p, size] : live) std::free(p);
}

BlockAccount::Texts& BlockAccount::makeTexts() {
    texts_ = std::make_unique<Texts>();
    return *texts_;
}

// The base class is initialised before the members, so i and m are still whole when the combined
// text is built and are moved from afterwards.
HostError::HostError(std::string i, std::string m)
    : std::runtime_error(i + ": " + m), id(std::move(i)), message(std::move(m)) {}

namespace {

// What every form of initSimStruct does but for the texts: param(k) gives parameter k of the
// count (isText, text, number), take(text) the view S keeps of a text.
template <class Param, class Take>
void fillSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, std::size_t count, Param param, Take take) {
    S.account = &account;
    S.blockName = take(blockName);
    S.sfunctionName = take(sfunctionName);
    S.moduleName = take(moduleName);
    // Filled in place: a whole array copied from a temporary just built waits on its stores.
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(mxArray_tag)) throw std::bad_array_new_length();
    auto* params = static_cast<mxArray_tag*>(S.arena.allocate(count * sizeof(mxArray_tag), alignof(mxArray_tag)));
    S.params = {params, count};
    for (std::size_t k = 0; k < count; ++k) {
        mxArray_tag& a = *new (&params[k]) mxArray_tag{};
        if (const auto& p = param(k); p.isText) {
            a.setChars(take(p.text));
        } else {
            a.cls = mxArray_tag::Class::Double;
            a.value = p.number;
        }
    }
    S.decl.tunable.assign(count, std::nullopt, S.arena);
    S.decl.sampleTimes.reserve(1, S.arena);  // what nearly every block declares
    S.handle.cls = mxArray_tag::Class::Handle;
    S.handle.handle = &S;
}

// The names and every parameter text, each terminated, in one piece of S's arena.
template <class Param>
void fillWithCopies(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                    std::string_view moduleName, std::size_t count, Param param) {
    std::size_t bytes = blockName.size() + sfunctionName.size() + moduleName.size() + 3;
    for (std::size_t k = 0; k < count; ++k)
        if (const auto& p = param(k); p.isText) bytes += p.text.size() + 1;
    auto* chars = static_cast<char*>(S.arena.allocate(bytes, 1));
    fillSimStruct(S, account, blockName, sfunctionName, moduleName, count, param, [&chars](std::string_view text) {
        std::string_view copy = putTerminated(chars, text);
        chars += text.size() + 1;
        return copy;
    });
}

auto borrowed = [](std::string_view text) { return text; };

// Parameter k of a vector, and of the packed form (read in place).
auto valueOf(const std::vector<ParamValue>& params) {
    return [&params](std::size_t k) -> const ParamValue& { return params[k]; };
}

struct PackedParam {
    bool isText;
    std::string_view text;
    double number;
};

auto valueOf(const PackedParams& params) {
    return [&params](std::size_t k) {
        const std::uint32_t at = params.slots[2 * k], size = params.slots[2 * k + 1];
        PackedParam p{size != PackedParams::numberSlot, {}, 0.0};
        if (p.isText)
            p.text = std::string_view(params.chars + at, size);
        else
            std::memcpy(&p.number, params.chars + at, sizeof(double));
        return p;
    };
}

}  // namespace

void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const std::vector<ParamValue>& params) {
    fillWithCopies(S, account, blockName, sfunctionName, moduleName, params.size(), valueOf(params));
}

void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const std::vector<ParamValue>& params, BorrowTexts) {
    fillSimStruct(S, account, blockName, sfunctionName, moduleName, params.size(), valueOf(params), borrowed);
}

void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const PackedParams& params) {
    fillWithCopies(S, account, blockName, sfunctionName, moduleName, params.count, valueOf(params));
}

void initSimStruct(SimStruct& S, BlockAccount& account, std::string_view blockName, std::string_view sfunctionName,
                   std::string_view moduleName, const PackedParams& params, BorrowTexts) {
    fillSimStruct(S, account, blockName, sfunctionName, moduleName, params.count, valueOf(params), borrowed);
}

std::unique_ptr<SimStruct> makeSimStruct(Host& host, BlockAccount& account, std::string blockName,
                                         std::string sfunctionName, std::string moduleName,
                                         const std::vector<ParamValue>& params) {
    // The room right behind the SimStruct, aligned for any type (as the allocation is).
    constexpr std::size_t at = (sizeof(SimStruct) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    static_assert(alignof(SimStruct) <= alignof(std::max_align_t));
    void* whole = ::operator new(at + SimStruct::defaultRoomBytes);
    std::unique_ptr<SimStruct> S(new (whole) SimStruct(host, static_cast<std::byte*>(whole) + at,
                                                       SimStruct::defaultRoomBytes));  // deletes whole
    initSimStruct(*S, account, blockName, sfunctionName, moduleName, params);
    return S;
}

void fault(SimStruct* S, std::string_view call, std::string_view what) {
    if (!S) S = detail::currentBlock;
    std::string text;
    BlockAccount* account = nullptr;
    if (S) {
        text = S->moduleName.empty() ? S->sfunctionName : S->moduleName;
        text += ": ";
        text += methodName(S->method);
        account = S->account;
    } else {
        text = "(no block): (outside any method)";
    }
    text += ": ";
    text += call;
    text += ": ";
    text += what;
    if (account) account->addFault(std::move(text));
}

const HostRuleInfo& hostRule(HostRule rule) {
    for (const auto& r : kHostRules)
        if (r.rule == rule) return r;
    return kHostRules[0];  // every rule is listed
}

const HostRuleInfo* hostRule(std::string_view id) {
    for (const auto& r : kHostRules)
        if (r.id == id) return &r;
    return nullptr;
}

SimStruct* noteTarget(SimStruct* S, HostRule rule, const char* call) {
    if (!S) S = detail::currentBlock;
    if (!S || !S->account) return nullptr;
    // Each rule has one id and each method one name, so the numbers tell a repeat as the texts do.
    auto ruleKey = static_cast<std::uint8_t>(rule);
    auto methodKey = static_cast<std::uint8_t>(S->method);
    for (const HostNote& n : S->account->notes())
        if (n.ruleKey == ruleKey && n.methodKey == methodKey && (n.call.data() == call || n.call == call))
            return nullptr;
    return S;
}

void addNote(SimStruct* S, HostRule rule, const char* call, std::string what) {
    S->account->notes().push_back({hostRule(rule).id, methodName(S->method), call, std::move(what),
                                 static_cast<std::uint8_t>(rule), static_cast<std::uint8_t>(S->method)});
}

const char* methodName(Method m) {
    switch (m) {
        case Method::None:
            return "(outside any method)";
        case Method::MexFunction:
            return "mexFunction";
        case Method::InitializeSizes:
            return "mdlInitializeSizes";
        case Method::InitializeSampleTimes:
            return "mdlInitializeSampleTimes";
        case Method::SetInputPortFrameData:
            return "mdlSetInputPortFrameData";
        case Method::SetInputPortDataType:
            return "mdlSetInputPortDataType";
        case Method::SetOutputPortDataType:
            return "mdlSetOutputPortDataType";
        case Method::SetDefaultPortDataTypes:
            return "mdlSetDefaultPortDataTypes";
        case Method::SetInputPortDimensionInfo:
            return "mdlSetInputPortDimensionInfo";
        case Method::SetOutputPortDimensionInfo:
            return "mdlSetOutputPortDimensionInfo";
        case Method::SetDefaultPortDimensionInfo:
            return "mdlSetDefaultPortDimensionInfo";
        case Method::SetWorkWidths:
            return "mdlSetWorkWidths";
        case Method::ProcessParameters:
            return "mdlProcessParameters";
        case Method::Outputs:
            return "mdlOutputs";
        case Method::Update:
            return "mdlUpdate";
        case Method::Terminate:
            return "mdlTerminate";
        case Method::RTW:
            return "mdlRTW";
    }
    return "(an unknown method)";
}

// Bit m of the set stands for the Method of value m. The names are joined with commas;
// allowed::rtw gives "may be called only in mdlRTW".
void notAllowed(SimStruct* S, const char* call, MethodSet allowed) {
    std::string where;
    int named = 0;
    for (unsigned m = 0; m < 32; ++m) {
        if (!(allowed & (MethodSet{1} << m))) continue;
        where += named++ ? ", " : "";
        where += methodName(static_cast<Method>(m));
    }
    fault(S, call, "may be called only in " + where);
}

void faultf(SimStruct* S, const char* call, const char* format, ...) {
    char what[256];
    va_list ap;
    va_start(ap, format);
    // A longer text is cut to 255 characters and still terminated.
    std::vsnprintf(what, sizeof what, format, ap);
    va_end(ap);
    fault(S, call, what);
}

Element& elementOf(SimStruct* S, int el) {
    auto i = static_cast<std::size_t>(el);
    if (auto& elements = S->elements; i >= elements.size()) {
        // At least twice the room when it grows, as the elements are named one after another.
        if (i >= elements.capacity()) elements.reserve(std::max(i + 1, 2 * elements.capacity()), S->arena);
        elements.resize(i + 1, S->arena);
    }
    return S->elements[i];
}

template <class Port>
void setDims(SimStruct* S, Port& port, const int* dims, std::size_t n) {
    port.dims.emplace(dims, dims + n, S->arena);
}
template void setDims(SimStruct*, BasicInputPort<ArenaVector>&, const int*, std::size_t);
template void setDims(SimStruct*, BasicOutputPort<ArenaVector>&, const int*, std::size_t);

namespace {
// A plain copy of a live port: the shared fields at once, the dimensions out of the arena.
template <class Plain, class Fields, class Live>
Plain plainPort(const Live& live) {
    Plain p;
    // Assigns just the shared base part. The dimensions use another allocator and are rebuilt
    // below; absent ones stay absent.
    static_cast<Fields&>(p) = live;
    if (live.dims) p.dims.emplace(live.dims->begin(), live.dims->end());
    return p;
}
}  // namespace

// Copies field by field because the container types differ. A field added to both structures needs
// a line here, or the plain copy keeps its default.
Declarations plain(const LiveDeclarations& live) {
    auto copy = [](const auto& from, auto& to) { to.assign(from.begin(), from.end()); };
    Declarations d;
    d.paramsExpected = live.paramsExpected;
    copy(live.tunable, d.tunable);
    for (const auto& p : live.inputs) d.inputs.push_back(plainPort<InputPort, InputPortFields>(p));
    for (const auto& p : live.outputs) d.outputs.push_back(plainPort<OutputPort, OutputPortFields>(p));
    d.sampleTimeCount = live.sampleTimeCount;
    copy(live.sampleTimes, d.sampleTimes);
    d.modelReferenceDefaultInheritance = live.modelReferenceDefaultInheritance;
    d.options = live.options;
    d.simStateCompliance = live.simStateCompliance;
    d.explicitFcssCtrl = live.explicitFcssCtrl;
    copy(live.callSystemOutputs, d.callSystemOutputs);
    d.counts = live.counts;
    copy(live.genericCalls, d.genericCalls);
    copy(live.registeredTypes, d.registeredTypes);
    return d;
}

std::string_view arenaCopy(SimStruct* S, std::string_view text) {
    return putTerminated(static_cast<char*>(S->arena.allocate(text.size() + 1, 1)), text);
}

void setParamText(SimStruct* S, int k, std::string_view text) {
    if (k < 0 || static_cast<std::size_t>(k) >= S->params.size())
        throw std::out_of_range("parameter " + std::to_string(k) + " does not exist");
    S->params[static_cast<std::size_t>(k)].setChars(arenaCopy(S, text));
}

void setHostError(SimStruct* S, std::string text) {
    if (S->hostDiagnostic)
        *S->hostDiagnostic = std::move(text);
    else
        S->hostDiagnostic = std::make_unique<std::string>(std::move(text));
    S->errorStatus = S->hostDiagnostic->c_str();
}

void releaseRecord(SimStruct* S) {
    S->record.reset();
    if (RecordStorage* storage = std::exchange(S->recordStorage, nullptr)) {
        // Copies: the marks lie in the storage given back.
        Arena::Mark from = storage->from, to = storage->to;
        S->arena.rewind(from, to);
    }
    if (auto& live = S->account->live; live.empty() && live.capacity()) std::exchange(live, {});  // its room too
}

}  // namespace zorva::host
