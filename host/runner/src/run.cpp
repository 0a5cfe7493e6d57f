// Driving block instances through the method protocol, and a whole model's phases (see zrun/run.hpp).
#include "instance_slabs.hpp"

#include <zplat/platform.hpp>
#include <zrun/names.hpp>
#include <zrun/run.hpp>
#include <ztexts/texts.hpp>

#include <zhost/call.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <new>
#include <set>

namespace zorva::runner {

const Instance::Rare Instance::kNoRare;

// Prepares the SimStruct in the room the caller supplies. The module's entry is not called yet;
// bind does that.
Instance::Instance(zorva::host::Host& host, zorva::host::BlockAccount& account, const LoadedModule& module,
                   const ModelBlock& block, SS_SimMode mode, bool modelReferenceSimTarget, ArenaRoom room)
    : module_(module), S_(host, room.at, room.bytes) {
    zorva::host::initSimStruct(S_, account, block.name, block.simstructName, module.name, block.params.packed());
    settle(block, mode, modelReferenceSimTarget);
}

// Differs from the constructor above only in the borrowTexts tag handed to initSimStruct. The
// block's name and parameter texts must then stay in place for as long as the instance uses them.
Instance::Instance(zorva::host::Host& host, zorva::host::BlockAccount& account, const LoadedModule& module,
                   const ModelBlock& block, SS_SimMode mode, bool modelReferenceSimTarget, zorva::host::BorrowTexts,
                   ArenaRoom room)
    : module_(module), S_(host, room.at, room.bytes) {
    zorva::host::initSimStruct(S_, account, block.name, block.simstructName, module.name, block.params.packed(),
                               zorva::host::borrowTexts);
    settle(block, mode, modelReferenceSimTarget);
}

// The part both constructors share. Attachments are set before any method of the module runs, and
// sizeAgain leaves them in place.
void Instance::settle(const ModelBlock& block, SS_SimMode mode, bool modelReferenceSimTarget) {
    S_.simMode = mode;
    S_.modelReferenceSimTarget = modelReferenceSimTarget;
    for (const auto& [el, kind] : block.subsystems) zorva::host::elementOf(&S_, el).attached = kind;
}

// Catches up on terminate when the owner did not call it. A destructor must not let an exception
// out, and enter rethrows std::bad_alloc, so it has to stop here.
Instance::~Instance() {
    if (!bound_ || terminated_) return;
    try {
        terminate();
    } catch (const std::bad_alloc&) {  // out of memory already on the way out: nothing more to do
    }
}

// The gate for ordinary methods: once an error is recorded, the module is not entered again and
// false travels up through the callers' chains. Only terminate goes round it, by using enter
// directly.
template <class F>
bool Instance::call(zorva::host::Method method, F&& f) {
    if (failed()) return false;
    return enter(method, f);
}

// Every entry into the module goes through here: what it throws, and the error status it leaves,
// become the instance's error (when it has none yet).
template <class F>
bool Instance::enter(zorva::host::Method method, F& f) {
    // Stands outside the try block, so it still covers the handlers and the reading of the error
    // status below.
    zorva::host::CallScope scope(&S_, method);
    try {
        f();
    } catch (const zorva::host::HostError& e) {
        // The host's own message is taken as it is; other exceptions get the module and method
        // names added. The std::bad_alloc handler has to come before the one for std::exception,
        // its base class, or it would never be reached.
        return setError(e.what());
    } catch (const std::bad_alloc&) {  // the machine's memory, not the block: the run cannot go on
        throw;
    } catch (const std::exception& e) {  // a module must not throw into its host; report it
        return setError("module \"" + module_.name + "\" threw from " + zorva::host::methodName(method) + ": " +
                        e.what());
    } catch (...) {
        return setError("module \"" + module_.name + "\" threw from " + zorva::host::methodName(method));
    }
    if (const char* status = S_.errorStatus) return setError(status);  // read as the host holds it
    return true;
}

// The first error wins: a later one is usually a consequence and is dropped. Returns false so that
// a caller can record and fail in one statement.
bool Instance::setError(std::string text) {
    if (auto& error = rare().error; !error) error = std::move(text);
    return false;
}

// Calls the module's mexFunction with no outputs and one argument, the handle of this SimStruct.
// Success needs three things: no error from the call, a registered method table and an accepted
// parameter count. Must come before the other steps, since they read S_.methods.
bool Instance::bind() {
    const mxArray* rhs[1] = {&S_.handle};
    bool ok = call(zorva::host::Method::MexFunction, [&] { module_.entry(0, nullptr, 1, rhs); });
    // Taken before the result is looked at: a module that registered its methods and then failed
    // still gets its mdlTerminate.
    bound_ = S_.methodsRegistered;
    if (!ok) return false;
    if (!S_.methodsRegistered) {
        return setError("module \"" + module_.name + "\" returned from mexFunction without registering its methods");
    }
    return checkParamCount();
}

// For 3 expected and 2 given: "expects 3 dialog parameters, 2 given".
std::string countMismatch(int expected, int given) {
    return "expects " + std::to_string(expected) + " dialog parameters, " + std::to_string(given) + " given";
}

// Words the refusal in one of two ways, as the block may have declared a different count or none
// at all. Returns false like setError, for the caller to pass on.
bool Instance::refuseParamCount() {
    int given = static_cast<int>(S_.params.size());
    const auto& expected = S_.decl.paramsExpected;
    rare().error = "block \"" + std::string(S_.blockName) + "\" (" + module_.name + ") " +
                   (expected ? countMismatch(*expected, given)
                             : "declared no dialog parameter count, " + std::to_string(given) + " given");
    return false;
}

// Runs mdlInitializeSizes once more on an instance that is already bound, and checks the parameter
// count against the new declarations. An unbound instance has no method table to read, so it gets
// false without a new error.
bool Instance::sizeAgain() {
    if (!bound_) return false;
    auto fn = S_.methods->mdlInitializeSizes;
    if (!fn) {
        return setError("module \"" + module_.name + "\" registered no mdlInitializeSizes");
    }
    // Declarations start afresh, as initSimStruct leaves them; the marks of function-call elements
    // are declarations too (what is attached there stays).
    S_.decl = zorva::host::LiveDeclarations{};
    // The fresh declarations hold no tunable entries; there must be one unset entry per parameter
    // before the module is called.
    S_.decl.tunable.assign(S_.params.size(), std::nullopt, S_.arena);
    for (auto& e : S_.elements) e.marked = e.enableMade = false;
    return call(zorva::host::Method::InitializeSizes, [&] { fn(&S_); }) && checkParamCount();
}

// Offers "no frames" to each declared input. A block with the method decides for itself and may
// refuse; for a block without it the host writes the value directly.
bool Instance::frameData() {
    const auto& m = *S_.methods;
    for (std::size_t p = 0; p < S_.decl.inputs.size(); ++p) {
        int port = static_cast<int>(p);
        if (m.mdlSetInputPortFrameData) {
            if (!call(zorva::host::Method::SetInputPortFrameData,
                      [&] { m.mdlSetInputPortFrameData(&S_, port, FRAME_NO); }))
                return false;
        } else {
            S_.decl.inputs[p].frame = FRAME_NO;
        }
    }
    return true;
}

namespace {

// What differs between the two port directions, for the steps written once over both.
struct InputSide {
    static constexpr const char* dir = "input";
    // Field names as the wiring warnings show them, followed by the port number.
    static constexpr const char* widthsField = "input_widths";
    static constexpr const char* typesField = "input_types";
    static constexpr zorva::host::Method dimensionMethod = zorva::host::Method::SetInputPortDimensionInfo;
    static constexpr zorva::host::Method typeMethod = zorva::host::Method::SetInputPortDataType;
    static auto& ports(SimStruct& S) { return S.decl.inputs; }
    static auto dimensionInfo(const ssMethodTable& m) { return m.mdlSetInputPortDimensionInfo; }
    static auto dataType(const ssMethodTable& m) { return m.mdlSetInputPortDataType; }
};

// Must keep the same member names as InputSide, because the templates below are written against
// either.
struct OutputSide {
    static constexpr const char* dir = "output";
    static constexpr const char* widthsField = "output_widths";
    static constexpr const char* typesField = "output_types";
    static constexpr zorva::host::Method dimensionMethod = zorva::host::Method::SetOutputPortDimensionInfo;
    static constexpr zorva::host::Method typeMethod = zorva::host::Method::SetOutputPortDataType;
    static auto& ports(SimStruct& S) { return S.decl.outputs; }
    static auto dimensionInfo(const ssMethodTable& m) { return m.mdlSetOutputPortDimensionInfo; }
    static auto dataType(const ssMethodTable& m) { return m.mdlSetOutputPortDataType; }
};

}  // namespace

// Proposes a one-dimensional size: width 5 becomes 5 elements in 1 dimension of 5. The dims array
// lives on this stack frame, so the pointer in info holds only during the call. Without the method
// the result is false but no error is recorded, so proposeWidthsOf tests for the method first.
template <class Side>
bool Instance::setDimensionInfo(int port, int width) {
    auto fn = Side::dimensionInfo(*S_.methods);
    if (!fn) return false;
    int dims[1] = {width};
    DimsInfo_T info{width, 1, dims};
    return call(Side::dimensionMethod, [&] { fn(&S_, port, &info); });
}

bool Instance::setInputPortDimensionInfo(int port, int width) { return setDimensionInfo<InputSide>(port, width); }
bool Instance::setOutputPortDimensionInfo(int port, int width) { return setDimensionInfo<OutputSide>(port, width); }

namespace {

std::string portCount(std::size_t n, const char* dir) { return zorva::texts::plural(n, dir, std::string(dir) + "s"); }

}  // namespace

// An ignored entry is a warning, not an error, and the block runs on. Port 3 of a block with two
// inputs starts the text "input_widths.3: the block has no input 3".
void Instance::noPort(const char* field, int port, const char* dir, std::size_t declared) {
    rare().wiring.push_back(std::string(field) + "." + std::to_string(port) + ": the block has no " + dir + " " +
                            std::to_string(port) + " (it declared " + portCount(declared, dir) + "); ignored");
}

template <class Side>
bool Instance::proposeWidthsOf(const PortMap<int>& widths) {
    auto& ports = Side::ports(S_);
    for (const auto& [port, width] : widths) {
        // Ports count from 0, so with two declared ports, 2 is the first number out of range.
        if (port >= static_cast<int>(ports.size())) {
            noPort(Side::widthsField, port, Side::dir, ports.size());
            continue;
        }
        auto& p = ports[static_cast<std::size_t>(port)];
        // Tested afresh for each port, since the method called for an earlier port may have
        // settled this one too. A width already fixed stays, and unlike a type it raises no
        // warning.
        if (p.width != DYNAMICALLY_SIZED) continue;
        if (Side::dimensionInfo(*S_.methods)) {
            if (!setDimensionInfo<Side>(port, width)) return false;
        } else {
            // With no method to ask, the host accepts for the block. The width and the dimensions
            // are set together so that they agree.
            p.width = width;
            zorva::host::setDims(&S_, p, &width, 1);
        }
    }
    return true;
}

// Inputs go first, so a block can work out its output widths from them; a refused input means the
// outputs are not proposed.
bool Instance::proposeWidths(const ModelBlock& block) {
    return proposeWidthsOf<InputSide>(block.inputWidths) && proposeWidthsOf<OutputSide>(block.outputWidths);
}

bool Instance::anyOpenWidth() const {
    for (const auto& p : S_.decl.inputs)
        if (p.width == DYNAMICALLY_SIZED) return true;
    for (const auto& p : S_.decl.outputs)
        if (p.width == DYNAMICALLY_SIZED) return true;
    return false;
}

bool Instance::anyOpenType() const {
    for (const auto& p : S_.decl.inputs)
        if (p.type == DYNAMICALLY_TYPED) return true;
    for (const auto& p : S_.decl.outputs)
        if (p.type == DYNAMICALLY_TYPED) return true;
    return false;
}

// The block's chance to settle what the model left open, so it has to follow proposeWidths. No
// method, or nothing open, counts as success; without a method an open width simply stays open.
bool Instance::defaultDimensions() {
    auto fn = S_.methods->mdlSetDefaultPortDimensionInfo;
    if (!fn || !anyOpenWidth()) return true;
    return call(zorva::host::Method::SetDefaultPortDimensionInfo, [&] { fn(&S_); });
}

// Like setDimensionInfo, gives false without an error when the block lacks the method;
// proposeTypesOf checks for it beforehand.
template <class Side>
bool Instance::setDataType(int port, DTypeId id) {
    auto fn = Side::dataType(*S_.methods);
    if (!fn) return false;
    return call(Side::typeMethod, [&] { fn(&S_, port, id); });
}

bool Instance::setInputPortDataType(int port, DTypeId id) { return setDataType<InputSide>(port, id); }
bool Instance::setOutputPortDataType(int port, DTypeId id) { return setDataType<OutputSide>(port, id); }

namespace {

// The names a model may give a port's type: the built-in types, then those registered so far.
[[gnu::cold]] std::vector<std::string> typeNames(const zorva::host::DataTypeRegistry& types) {
    std::vector<std::string> names;
    for (DTypeId id = 0; id <= SS_BOOLEAN; ++id) names.push_back(types.nameOf(id));
    // Registered ids are walked upwards from the first until one is not found, which relies on
    // their having no gaps.
    for (DTypeId id = zorva::host::DataTypeRegistry::firstRegisteredId; types.find(id); ++id)
        names.push_back(types.nameOf(id));
    return names;
}

}  // namespace

template <class Side>
bool Instance::proposeTypesOf(const PortMap<std::string>& types) {
    auto& ports = Side::ports(S_);
    for (const auto& [port, name] : types) {
        if (port >= static_cast<int>(ports.size())) {
            noPort(Side::typesField, port, Side::dir, ports.size());
            continue;
        }
        // A port whose type the block fixed keeps it; a different connected type has no effect.
        if (DTypeId t = ports[static_cast<std::size_t>(port)].type; t != DYNAMICALLY_TYPED) {
            // A model that names the very type the block fixed agrees with it, so only a different
            // name is worth a warning.
            if (S_.host->types.nameOf(t) != name)
                rare().wiring.push_back(std::string(Side::typesField) + "." + std::to_string(port) +
                                        ": the block fixed " + Side::dir + " " + std::to_string(port) + " as " +
                                        S_.host->types.nameOf(t) + "; \"" + name + "\" is not proposed");
            continue;
        }
        // Looked up in the host's registry as it stands now. In the update phase a block is
        // propagated before the next one is made, so a type that only a later block registers is
        // not found yet.
        auto id = S_.host->types.idOf(name);
        if (!id) {
            // Unlike a port that does not exist, an unknown type name fails the block. The closest
            // known names are worked out only on this path.
            rare().error = "block \"" + std::string(S_.blockName) + "\": " + Side::dir + " " + std::to_string(port) +
                           ": \"" + name + "\" is neither a built-in nor a registered data type; closest: " +
                           zorva::texts::joined(closestNames(name, typeNames(S_.host->types)));
            return false;
        }
        if (Side::dataType(*S_.methods)) {
            if (!setDataType<Side>(port, *id)) {
                // Keeps which proposal was turned down next to the error itself, for example
                // "input 0: double (input_types.0)".
                if (failed())
                    rare().refusedProposal = std::string(Side::dir) + " " + std::to_string(port) + ": " + name + " (" +
                                             Side::typesField + "." + std::to_string(port) + ")";
                return false;
            }
        } else {
            ports[static_cast<std::size_t>(port)].type = *id;
        }
    }
    return true;
}

bool Instance::proposeTypes(const ModelBlock& block) {
    return proposeTypesOf<InputSide>(block.inputTypes) && proposeTypesOf<OutputSide>(block.outputTypes);
}

// Runs after proposeTypes, so only ports that neither the block nor the model has typed can still
// be open.
bool Instance::defaultTypes() {
    auto fn = S_.methods->mdlSetDefaultPortDataTypes;
    if (!fn || !anyOpenType()) return true;
    return call(zorva::host::Method::SetDefaultPortDataTypes, [&] { fn(&S_); });
}

// The method is optional here: a block without it passes, and its sample times stay as declared so
// far.
bool Instance::sampleTimes() {
    auto fn = S_.methods->mdlInitializeSampleTimes;
    if (!fn) return true;
    return call(zorva::host::Method::InitializeSampleTimes, [&] { fn(&S_); });
}

// As the platform's engine does: once the port widths and the sample times are known.
bool Instance::workWidths() {
    auto fn = S_.methods->mdlSetWorkWidths;
    if (!fn) return true;
    return call(zorva::host::Method::SetWorkWidths, [&] { fn(&S_); });
}

// Settles everything a bound block needs before it can run. The order matters: defaults follow the
// proposals they complete, and work widths come last because they may depend on widths, types and
// sample times. The first step that fails ends the chain, and the check of the subsystems is then
// skipped.
bool Instance::propagate(const ModelBlock& block) {
    if (!(frameData() && proposeWidths(block) && defaultDimensions() && proposeTypes(block) && defaultTypes() &&
          sampleTimes() && workWidths()))
        return false;
    // A subsystem attached to an element the block never marks is never enabled or called.
    const auto& marked = S_.decl.callSystemOutputs;
    for (const auto& [el, kind] : block.subsystems) {
        // The marks are complete only now, after all the steps above, so the comparison cannot be
        // made earlier.
        if (std::find(marked.begin(), marked.end(), el) != marked.end()) continue;
        std::string list;
        for (int m : marked) list += (list.empty() ? "" : ", ") + std::to_string(m);
        rare().wiring.push_back("subsystems." + std::to_string(el) + ": the block marked no function-call element " +
                                std::to_string(el) + " (it marked " + (list.empty() ? "none" : list) + "); ignored");
    }
    return true;
}

// A block without mdlOutputs still counts as running unless it has failed already. The time is set
// before the call so that the method sees it, and the count goes up first, so a call that fails is
// counted too.
bool Instance::outputs(double t, int tid) {
    auto fn = S_.methods->mdlOutputs;
    if (!fn) return !failed();
    S_.time = t;
    ++outputsCalls_;
    return call(zorva::host::Method::Outputs, [&] { fn(&S_, tid); });
}

// Follows the same pattern as outputs, with a counter of its own; a failing call is included in
// it.
bool Instance::update(int tid) {
    auto fn = S_.methods->mdlUpdate;
    if (!fn) return !failed();
    ++updateCalls_;
    return call(zorva::host::Method::Update, [&] { fn(&S_, tid); });
}

// The flag is cleared first so that afterwards it speaks of this call alone.
bool Instance::rtw() {
    auto fn = S_.methods->mdlRTW;
    if (!fn) return !failed();
    S_.recordWritten = false;
    return call(zorva::host::Method::RTW, [&] { fn(&S_); });
}

// Safe to repeat: an instance that never bound, or has already been through here, is left alone.
// The flag is set before the method runs, so the destructor does not enter the module again even
// if the call throws.
void Instance::terminate() {
    if (!bound_ || terminated_) return;
    terminated_ = true;
    auto fn = S_.methods->mdlTerminate;
    if (!fn) return;
    // terminate runs whatever happened before; its own error is kept when there was none.
    auto f = [&] { fn(&S_); };
    enter(zorva::host::Method::Terminate, f);
}

bool BlockReport::ok() const {
    // A module fault or a host buffer never released is the block's misuse of its host: an error.
    // Read as the const account it is: asking makes no part of it.
    const zorva::host::BlockAccount* a = account.get();
    // Wiring warnings play no part: an ignored entry in the model does not make the block fail.
    return !update.error && !simulation.error && !codegen.error && (!a || (a->faults().empty() && a->leaks() == 0));
}

bool RunReport::ok() const {
    for (const auto& b : blocks)
        if (!b.ok()) return false;
    return true;
}

// Runs a whole model: loads the modules, then takes the update phase with its optional simulation,
// then code generation on new instances. A module that cannot be loaded ends the run with a
// LoadError before a report exists. After that, a block's failure goes into its own report and the
// other blocks carry on; running out of memory inside a module's method still ends the run.
RunReport runModel(const Model& model, ModuleLibrary& modules, const Progress& progress) {
    // The callback may be empty. Outside simulation the step is -1; in simulation the step is
    // given and the block is kNoBlock.
    auto reach = [&](const char* phase, int step, std::size_t block) {
        if (progress) progress(phase, step, block);
    };
    // Holds pointers into the library, one per block in model order, so the library must keep its
    // modules in place until the run ends.
    std::vector<const LoadedModule*> loaded;
    loaded.reserve(model.blocks.size());
    for (std::size_t i = 0; i < model.blocks.size(); ++i) {
        try {
            loaded.push_back(&modules.load(model.blocks[i].sfunction));
        } catch (const LoadError& e) {
            // A name with no module file is most often misspelt: name the closest module.
            std::string hint;
            // Selects the form of exists that does not throw, so a file system error cannot take
            // the place of the LoadError being built.
            std::error_code ec;
            const std::string& name = model.blocks[i].sfunction;
            // A file that exists but failed to load is not misspelt, so it gets no hint.
            if (isValidSFunctionName(name) &&
                !std::filesystem::exists(zorva::platform::pathFromUtf8(modules.pathOf(name)), ec))
                for (const auto& c : closestNames(name, modules.available(), 1)) hint = "; closest: " + c;
            // The position is the block's index from 0: the third block reads blocks[2].sfunction.
            throw LoadError("block \"" + model.blocks[i].name + "\" at blocks[" + std::to_string(i) +
                            "].sfunction: " + e.what() + hint);
        }
    }

    RunReport report;
    // Owned by the report, because the type names in it are still looked up after the run, as
    // toText does.
    report.host = std::make_unique<zorva::host::Host>();
    report.host->services = model.host;
    zorva::host::Host& host = *report.host;
    const std::size_t n = model.blocks.size();
    // One report per block, each written in the loop below: the pages asked for at once.
    report.blocks.reserve(n);
    zorva::platform::populateMemory(report.blocks.data(), n * sizeof(BlockReport));
    // Stays within the reserved capacity, so the storage just populated is not moved.
    report.blocks.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& r = report.blocks[i];
        r.name = model.blocks[i].name;
        r.sfunction = model.blocks[i].sfunction;
        // One account serves the block in both phases, so its faults, printed text and leaks add
        // up over the whole run.
        r.account = std::make_unique<zorva::host::BlockAccount>();
        try {  // an entry into the module like any other
            r.apiVersion = loaded[i]->requiredApiVersion();
        } catch (...) {
            r.account->addFault(loaded[i]->name + ": mexfilerequiredapiversion: threw");
        }
        r.update.paramsGiven = static_cast<int>(model.blocks[i].params.size());
    }

    // Declared after the report, so it is destroyed first if an exception unwinds: the host and
    // the accounts are still there for it.
    Instances inst(n);
    if (model.runUpdate) {
        // True while the block may go on. It starts as the outcome of bind and propagate and turns
        // false at the first failing step.
        std::vector<bool> ready(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            auto& r = report.blocks[i];
            reach("update", -1, i);
            // Made on the block's name and parameter texts where the model holds them: the model
            // outlives every instance.
            inst.make(i, host, *r.account, *loaded[i], model.blocks[i], model.updateMode, false);
            bool ok = inst[i]->bind();
            // Read between bind and propagate, so it tells what the module left after mexFunction,
            // not after the later methods.
            r.update.userData = ssGetUserData(inst[i]->S()) != nullptr;
            ok = ok && inst[i]->propagate(model.blocks[i]);
            ready[i] = ok;
            // Set for a failed block too, so that its declarations and its error are reported.
            r.update.ran = true;
            r.update.error = inst[i]->error();
            r.update.refusedProposal = inst[i]->refusedProposal();
            // A packed copy that outlives the instance. It shows the declarations as propagation
            // left them, before simulation starts.
            r.update.decl = PackedDeclarations(inst[i]->S()->decl);
            r.warnings = inst[i]->wiringWarnings();
        }
        if (model.runSimulation) {
            for (std::size_t i = 0; i < n; ++i) report.blocks[i].simulation.ran = ready[i];
            std::vector<int> stepsDone(n, 0);
            for (int k = 0; k < model.steps; ++k) {
                reach("simulation", k, kNoBlock);  // each step, not each block: the steps are many
                // Multiplied out rather than added up, so rounding does not build up: at step size
                // 0.1, step 10 is exactly 1, where ten additions fall just short of it.
                double t = k * model.stepSize;
                // All outputs of a step come before any update, so no block moves its state on
                // while another is still computing for the same time.
                for (std::size_t i = 0; i < n; ++i) {
                    inst.prefetch(i);
                    if (ready[i]) ready[i] = inst[i]->outputs(t);
                }
                for (std::size_t i = 0; i < n; ++i) {
                    inst.prefetch(i);
                    // Counts a step only when both halves succeeded. A block that fails at k = 3
                    // keeps 3, for steps 0 to 2, while the others run on.
                    if (ready[i] && (ready[i] = inst[i]->update())) stepsDone[i] = k + 1;
                }
            }
            for (std::size_t i = 0; i < n; ++i) report.blocks[i].simulation.steps = stepsDone[i];
            for (std::size_t i = 0; i < n; ++i) {
                auto& sim = report.blocks[i].simulation;
                if (!sim.ran) continue;
                sim.outputsCalls = inst[i]->outputsCalls();
                sim.updateCalls = inst[i]->updateCalls();
                const auto& marked = inst[i]->S()->decl.callSystemOutputs;
                sim.marked.assign(marked.begin(), marked.end());
                const auto& elements = inst[i]->S()->elements;
                // The index is the element number. Elements without activity are left out, and the
                // rest are copied because the instance ends below.
                for (std::size_t el = 0; el < elements.size(); ++el)
                    if (elements[el].stats.enables || elements[el].stats.calls)
                        sim.elements[static_cast<int>(el)] = elements[el].stats;
                sim.error = inst[i]->error();
            }
        }
        // What mdlTerminate itself reports belongs to the last phase the block ran in.
        for (std::size_t i = 0; i < n; ++i) {
            inst.prefetch(i);
            reach("terminate", -1, i);
            // Failed blocks are included: terminate itself passes over those that never bound.
            inst[i]->terminate();
            auto& r = report.blocks[i];
            auto& last = r.simulation.ran ? r.simulation.error : r.update.error;
            // The error has to be copied before inst.end, after which the instance must not be
            // used.
            if (!last) last = inst[i]->error();
            inst.end(i);
        }
    }

    if (model.runCodegen) {
        inst.restart();  // update's instances have all ended: their slabs serve again
        for (std::size_t i = 0; i < n; ++i) {
            auto& r = report.blocks[i];
            // New instances in code generation mode; nothing an update instance settled is carried
            // over, so bind and propagate run again.
            inst.make(i, host, *r.account, *loaded[i], model.blocks[i], SS_SIMMODE_RTWGEN,
                      model.modelReferenceSimTarget);
            reach("codegen", -1, i);
            // The result can be ignored, since a failure stays in the instance and the loops below
            // ask failed(). All blocks bind before the first one propagates.
            inst[i]->bind();
        }
        inst.releaseUnused();
        for (std::size_t i = 0; i < n; ++i) {
            inst.prefetch(i);
            if (!inst[i]->failed()) {
                reach("codegen", -1, i);
                inst[i]->propagate(model.blocks[i]);
                // Update saw the same wiring; without it, code generation is where it is met.
                if (!model.runUpdate) report.blocks[i].warnings = inst[i]->wiringWarnings();
            }
        }
        // Every block's mdlRTW, then every block's mdlTerminate, as the platform orders them (a
        // module's mdlTerminate may change what the module keeps for all its instances). Each
        // record is packed into the report as soon as it is written, its entries' names numbered
        // among those the run's records share.
        const auto names = std::make_shared<RecordNames>();
        for (std::size_t i = 0; i < n; ++i) {
            inst.prefetch(i);
            auto& r = report.blocks[i];
            reach("codegen", -1, i);
            if (!inst[i]->failed()) inst[i]->rtw();
            // Set whether or not mdlRTW was reached, so an error from bind or propagate is
            // reported under this phase.
            r.codegen.ran = true;
            r.codegen.error = inst[i]->error();
            if (const auto& record = inst[i]->S()->record) {
                r.codegen.record.emplace(std::span<const zorva::host::LiveSettingsEntry>(*record), names);
                // Comes after the packing, which reads the live record through a span.
                inst[i]->recordTaken();
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            inst.prefetch(i);
            auto& r = report.blocks[i];
            reach("terminate", -1, i);
            inst[i]->terminate();
            // An error from an earlier step stays; one from mdlTerminate is taken only when there
            // was none, and before the instance ends.
            if (!r.codegen.error) r.codegen.error = inst[i]->error();
            inst.end(i);
            inst.releaseAfter(i);
        }
    }
    return report;
}

}  // namespace zorva::runner
