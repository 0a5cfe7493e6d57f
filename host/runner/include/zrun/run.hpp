// Driving blocks through the method protocol, one instance at a time or a whole model.
#pragma once

#include <zhost/instance.hpp>
#include <zrun/model.hpp>
#include <zrun/modules.hpp>
#include <zrun/optional_text.hpp>
#include <zrun/packed_declarations.hpp>
#include <zrun/record.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva::runner {

// Where the arena of an instance's SimStruct starts: room aligned for any type, unmoved and
// otherwise unused while the instance lives. None (the default, a place of no size): pieces of
// the host's from the first request on.
struct ArenaRoom {
    void* at = zorva::host::Arena::noRoom();
    std::size_t bytes = 0;
};

// One SimStruct of a block bound to a loaded module. Every method call runs in a CallScope; after
// it the error status is read and, when set, kept as error() and the instance refuses further
// calls except terminate(). (InstanceWithRoom below is one with the room for its arena beside it.)
class Instance {
public:
    Instance(zorva::host::Host& host, zorva::host::BlockAccount& account, const LoadedModule& module,
             const ModelBlock& block, SS_SimMode mode, bool modelReferenceSimTarget, ArenaRoom room = {});
    // The same, the block's name and parameter texts used where the model holds them: block (and
    // module) must outlive the instance unchanged.
    Instance(zorva::host::Host& host, zorva::host::BlockAccount& account, const LoadedModule& module,
             const ModelBlock& block, SS_SimMode mode, bool modelReferenceSimTarget, zorva::host::BorrowTexts,
             ArenaRoom room = {});
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SimStruct* S() { return &S_; }
    const LoadedModule& module() const { return module_; }
    // The arena room the block's life has taken so far (see Arena::used).
    std::size_t arenaUsed() const { return S_.arena.used(); }
    // A plain copy of what the block has declared so far.
    zorva::host::Declarations decl() const { return zorva::host::plain(S_.decl); }
    const std::optional<std::string>& error() const { return rare_ ? rare_->error : kNoRare.error; }
    bool failed() const { return rare_ && rare_->error; }
    bool bound() const { return bound_; }

    // Enters mexFunction (binding and mdlInitializeSizes), then checks the parameter count.
    bool bind();
    // Sizes the bound instance a second time, as a host does when it sizes a block again: what
    // the block declared is cleared (its dialog parameters, user data and method table stay), its
    // registered mdlInitializeSizes runs, then the parameter count is checked as bind checks it.
    bool sizeAgain();
    // Propagation in the platform's order, then mdlInitializeSampleTimes, then mdlSetWorkWidths.
    bool propagate(const ModelBlock& block);
    // Single steps of the protocol (each only when the block registered the method).
    bool frameData();
    bool proposeWidths(const ModelBlock& block);
    bool defaultDimensions();
    bool proposeTypes(const ModelBlock& block);
    bool defaultTypes();
    bool sampleTimes();
    bool workWidths();
    bool outputs(double t, int tid = 0);
    bool update(int tid = 0);
    bool rtw();
    // The runner has taken its copy of the record mdlRTW wrote: S()->record goes, and with it
    // its storage where nothing else was allocated after it, and the room of the block's
    // host-buffer list when the list is empty (see releaseRecord).
    void recordTaken() { zorva::host::releaseRecord(&S_); }
    void terminate();

    // Direct calls of a registered port method (for tests); false when it is not registered or
    // the call left an error.
    bool setInputPortDataType(int port, DTypeId id);
    bool setOutputPortDataType(int port, DTypeId id);
    bool setInputPortDimensionInfo(int port, int width);
    bool setOutputPortDimensionInfo(int port, int width);

    // What the model connected that this block did not declare, or a type the block fixed: one
    // text per entry of the model that had no effect, in the order propagation met them.
    const std::vector<std::string>& wiringWarnings() const { return rare_ ? rare_->wiring : kNoRare.wiring; }
    // The model's type proposal the block refused with an error ("output 0: boolean
    // (output_types.0)"), or nullopt.
    const std::optional<std::string>& refusedProposal() const {
        return rare_ ? rare_->refusedProposal : kNoRare.refusedProposal;
    }

    int outputsCalls() const { return outputsCalls_; }
    int updateCalls() const { return updateCalls_; }

private:
    // What few instances have (an error, wiring that had no effect, a refused proposal), out of
    // line: the instances of a large model are many and nearly all without any of it.
    struct Rare {
        std::optional<std::string> error;
        std::vector<std::string> wiring;
        std::optional<std::string> refusedProposal;
    };
    static const Rare kNoRare;
    Rare& rare() {
        if (!rare_) rare_ = std::make_unique<Rare>();
        return *rare_;
    }
    // Keeps text as the error when there is none yet; false.
    [[gnu::cold]] bool setError(std::string text);

    // What both constructors do once the SimStruct is filled: the modes and the subsystems attached.
    void settle(const ModelBlock& block, SS_SimMode mode, bool modelReferenceSimTarget);
    template <class F>
    bool call(zorva::host::Method method, F&& f);
    template <class F>
    bool enter(zorva::host::Method method, F& f);
    // The parameter count check after sizes: inline, as it runs in every block's life; the
    // refusal out of line.
    bool checkParamCount() {
        const auto& expected = S_.decl.paramsExpected;
        return (expected && *expected == static_cast<int>(S_.params.size())) || refuseParamCount();
    }
    [[gnu::cold]] bool refuseParamCount();
    bool anyOpenWidth() const;
    bool anyOpenType() const;
    void noPort(const char* field, int port, const char* dir, std::size_t declared);
    // The same steps for either port direction (Side: the direction's ports, methods and names).
    template <class Side>
    bool setDimensionInfo(int port, int width);
    template <class Side>
    bool setDataType(int port, DTypeId id);
    template <class Side>
    bool proposeWidthsOf(const PortMap<int>& widths);
    template <class Side>
    bool proposeTypesOf(const PortMap<std::string>& types);

    // What a step touches first, just before the head of the SimStruct.
    const LoadedModule& module_;
    std::unique_ptr<Rare> rare_;
    bool bound_ = false;
    bool terminated_ = false;
    int outputsCalls_ = 0;
    int updateCalls_ = 0;
    SimStruct S_;
};

// An instance with room of its own for its arena, right behind it: one made on its own (on the
// stack, in a container) as a run makes one in its slabs. Made with Instance's arguments.
template <std::size_t Room = SimStruct::defaultRoomBytes>
class InstanceWithRoom : public Instance {
public:
    template <class... Args>
    explicit InstanceWithRoom(Args&&... args) : Instance(std::forward<Args>(args)..., ArenaRoom{room_, Room}) {}

private:
    alignas(std::max_align_t) std::byte room_[Room];  // left unzeroed: only what is used is touched
};

// What a report keeps of each phase of a block. The texts that few blocks have (errors, a refused
// proposal) take a pointer each; what was measured of every block is kept as it is.
// (The small fields stand together, so they share one word.)
struct UpdateResult {
    OptionalText error;
    // The type the model proposed for a port when the block refused it (Instance::refusedProposal).
    OptionalText refusedProposal;
    PackedDeclarations decl;  // decl.unpack() gives them
    int paramsGiven = 0;
    bool ran = false;
    bool userData = false;
};

struct SimulationResult {
    OptionalText error;
    int steps = 0;
    int outputsCalls = 0;
    int updateCalls = 0;
    bool ran = false;
    std::vector<int> marked;
    PortMap<zorva::host::ElementStats> elements;  // the elements enabled or called, by number
};

struct CodegenResult {
    bool ran = false;
    OptionalText error;
    std::optional<SettingsRecord> record;
};

// Labels of a block's ports where the tools know what they stand for, in port order (the runner
// knows no block: the reports take them from the catalogue).
struct PortLabels {
    std::vector<std::string> inputs, outputs, elements;
};

struct BlockReport {
    std::string name;
    std::string sfunction;
    std::optional<std::array<unsigned int, 2>> apiVersion;
    UpdateResult update;
    SimulationResult simulation;
    CodegenResult codegen;
    std::unique_ptr<zorva::host::BlockAccount> account;
    // Entries of the model's wiring the block ignored (see Instance::wiringWarnings); not errors.
    std::vector<std::string> warnings;

    // No error in any phase, no module fault and no host buffer left unreleased.
    bool ok() const;
};

struct RunReport {
    std::unique_ptr<zorva::host::Host> host;  // its type registry names the types in the report
    std::vector<BlockReport> blocks;
    bool ok() const;
};

// The host's words for a parameter-count mismatch: "expects 3 dialog parameters, 2 given".
std::string countMismatch(int expected, int given);

// Where a run is, told before the runner enters a block's methods: the phase ("update",
// "simulation", "codegen", "terminate"), the simulation step (-1 outside the simulation) and the
// block's index (kNoBlock at the start of each simulation step, which is told once, not per block).
inline constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);
using Progress = std::function<void(const char* phase, int step, std::size_t block)>;

// Loads every module the model names (throwing LoadError before anything runs when one is
// missing), then runs the model's phases, telling progress (when given) where it is.
RunReport runModel(const Model& model, ModuleLibrary& modules, const Progress& progress = {});

}  // namespace zorva::runner
