// Reading a model file: its fields, its blocks and their parameters, every mistake with where it is.
#include <zrun/line_column.hpp>
#include <zrun/model.hpp>
#include <zrun/names.hpp>
#include <ztexts/name_numbers.hpp>
#include <ztexts/texts.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <limits>
#include <unordered_map>

namespace zorva::runner {

using json = nlohmann::ordered_json;  // objects in file order, without a tree per object

namespace {

// Builds "place: what", or what alone when the place is empty: refuse("host", "must be an object")
// throws "host: must be an object". Problems::add looks for that first ": " to put the block's
// name after the place, so the separator must stay the same in both.
[[noreturn]] void refuse(const std::string& where, const std::string& what) {
    throw ModelError(where.empty() ? what : where + ": " + what);
}

// The mistakes of one model, collected so that one pass reports them all. Each attempt is a part
// of the model read on its own: a refusal inside it is kept and the reading goes on.
class Problems {
public:
    static constexpr std::size_t kMost = 100;  // beyond this, only a count

    // Catches ModelError and nothing else; another exception leaves the reading altogether. One
    // ModelError can carry several mistakes, and each is added on its own. What f had already
    // stored before it threw stays stored, which does no harm because a model with a recorded
    // mistake is never returned.
    template <class F>
    void attempt(F&& f, const std::string& who = {}) {
        try {
            f();
        } catch (const ModelError& e) {
            for (const auto& p : e.problems()) add(p, who);
        }
    }
    // Adds what; who (" (block \"X\")") goes after its place, before the first ": ".
    void add(std::string what, const std::string& who = {}) {
        // With who as (block "A") after a space, "blocks[0].name: must not be empty" becomes
        // "blocks[0].name (block "A"): must not be empty". A text without ": " gets who at its
        // end.
        if (!who.empty()) {
            auto colon = what.find(": ");
            what.insert(colon == std::string::npos ? what.size() : colon, who);
        }
        // Past the limit the text is dropped but still counted, so that raise can say how many
        // were left out.
        if (list_.size() < kMost) list_.push_back(std::move(what));
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    // For 130 mistakes it throws the first 100 texts and "... and 30 more mistakes". The list is
    // moved into the exception, so the collector is not to be used afterwards.
    [[noreturn]] void raise() {
        if (count_ > list_.size())
            list_.push_back("... and " + std::to_string(count_ - list_.size()) + " more mistakes");
        throw ModelError(std::move(list_));
    }

private:
    std::vector<std::string> list_;
    std::size_t count_ = 0;
};

// Every field of obj that is none of known, with the closest known field.
void onlyFields(const json& obj, const std::string& where, std::initializer_list<const char*> known) {
    // Gathers the unknown fields and throws them together, so a caller inside an attempt gets one
    // mistake for each. obj must be an object, since the iterator's key() throws for a list.
    std::vector<std::string> problems;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (ok) continue;
        std::vector<std::string> names(known.begin(), known.end());
        problems.push_back((where.empty() ? "" : where + ": ") + "unknown field \"" + it.key() +
                           "\"; closest: " + closestNames(it.key(), names, 1).front());
    }
    if (!problems.empty()) throw ModelError(std::move(problems));
}

bool boolean(const json& v, const std::string& where) {
    if (!v.is_boolean()) refuse(where, "must be true or false");
    return v.get<bool>();
}

// The limits are checked before the value is narrowed, so lo and hi must themselves fit an int. A
// number written as 3.0 is a floating-point value to the parser and is refused.
int integer(const json& v, const std::string& where, long long lo, long long hi) {
    if (!v.is_number_integer() && !v.is_number_unsigned()) refuse(where, "must be a whole number");
    // An unsigned value beyond the range of long long turns negative in this cast, and so falls
    // below the lower limit of 0 that the callers pass.
    long long x = v.is_number_unsigned() ? static_cast<long long>(v.get<unsigned long long>()) : v.get<long long>();
    if (x < lo || x > hi) refuse(where, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<int>(x);
}

int portKey(const std::string& key, const std::string& where) {
    // At most six digits, so the largest index is 999999 and stoi cannot overflow. A sign, a space
    // or a point is refused by the digit test that follows.
    if (key.empty() || key.size() > 6) refuse(where, "\"" + key + "\" is not a port or element index");
    for (char c : key)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            refuse(where, "\"" + key + "\" is not a port or element index");
    return std::stoi(key);
}

// Stops at the first mistake and throws, so the caller's assignment does not take place and the
// block keeps the map it had. Each entry's place is built from its key, as
// "blocks[0].input_types.1".
std::map<int, std::string> typeMap(const json& v, const std::string& where) {
    if (!v.is_object()) refuse(where, "must be an object of port index to type name");
    std::map<int, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        std::string at = where + "." + it.key();
        int port = portKey(it.key(), at);
        if (!it.value().is_string()) refuse(at, "must be a type name");
        std::string name = it.value().get<std::string>();
        if (!zorva::host::isIdentifier(name)) refuse(at, "\"" + name + "\" is not a type name");
        out[port] = name;
    }
    return out;
}

// Like typeMap, but with widths from 0 to 16777216 (1 << 24). The right side of the assignment is
// evaluated first, so with a bad key and a bad width it is the width that is reported.
std::map<int, int> widthMap(const json& v, const std::string& where) {
    if (!v.is_object()) refuse(where, "must be an object of port index to width");
    std::map<int, int> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        std::string at = where + "." + it.key();
        out[portKey(it.key(), at)] = integer(it.value(), at, 0, 1 << 24);
    }
    return out;
}

std::map<int, zorva::host::SubsystemKind> subsystemMap(const json& v, const std::string& where) {
    if (!v.is_object()) refuse(where, "must be an object of element index to subsystem kind");
    static const std::map<std::string, zorva::host::SubsystemKind> kinds = {
        {"ok", zorva::host::SubsystemKind::Ok},
        {"no-enable", zorva::host::SubsystemKind::NoEnable},
        {"fails", zorva::host::SubsystemKind::Fails},
        {"errors", zorva::host::SubsystemKind::Errors},
        {"none", zorva::host::SubsystemKind::None}};
    std::map<int, zorva::host::SubsystemKind> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        std::string at = where + "." + it.key();
        int el = portKey(it.key(), at);
        // A value that is not a text is treated like an unknown word, so both get the one message
        // that lists the choices.
        auto k = it.value().is_string() ? kinds.find(it.value().get<std::string>()) : kinds.end();
        if (k == kinds.end()) refuse(at, "must be one of ok, no-enable, fails, errors, none");
        out[el] = k->second;
    }
    return out;
}

// The parameter names of each block kind the model uses, asked for once per kind, with each
// name's position.
class KnownNames {
public:
    // Keeps references to both arguments, so they must outlive this object; parseModel holds it
    // for the length of one call.
    KnownNames(const ParamNameLookup& lookup, const KindCheck& kinds) : lookup_(lookup), kinds_check_(kinds) {}
    // names and unset run in parallel: index i is the same parameter in both. position holds views
    // into the strings of names, so names must not be changed once position is filled.
    struct Kind {
        std::vector<std::string> names;
        std::vector<zorva::host::ParamValue> unset;  // by index: what a parameter left out gets
        std::unordered_map<std::string_view, std::size_t> position;
    };
    // nullptr when the kind's parameters are not known.
    const Kind* of(const std::string& sfunction) {
        // The answer is kept even when it is "not known", so a kind used by a thousand blocks is
        // looked up once. The pointer returned stays valid while further kinds are added, because
        // the nodes of a std::map do not move.
        auto it = kinds_.find(sfunction);
        if (it == kinds_.end()) {
            std::optional<Kind> kind;
            if (auto slots = lookup_ ? lookup_(sfunction) : std::nullopt) {
                kind.emplace();
                for (auto& s : *slots) {
                    kind->names.push_back(std::move(s.name));
                    kind->unset.push_back(zorva::host::ParamValue::fromText(s.unset));
                }
                // Filled only after the last name is in place: a growing vector moves its strings,
                // and a view of a short one would then point at freed memory. Moving the whole
                // Kind into the map afterwards hands over the vector's buffer, so the views hold.
                for (std::size_t i = 0; i < kind->names.size(); ++i) kind->position.emplace(kind->names[i], i);
            }
            it = kinds_.emplace(sfunction, std::move(kind)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

    // Why sfunction names no block kind, or nullptr: for every block, or (named) only for those
    // whose parameters are named, as the check says.
    const std::string* whyUnknown(const std::string& sfunction, bool named) {
        // Without a check, or when the check covers just the blocks with named parameters and this
        // is not one, the kind passes here unquestioned.
        if (!kinds_check_.why || (!kinds_check_.everyBlock && !named)) return nullptr;
        auto it = unknown_.find(sfunction);
        // Both answers are kept, a reason as well as "no objection", so the check is asked once
        // for each kind.
        if (it == unknown_.end()) it = unknown_.emplace(sfunction, kinds_check_.why(sfunction)).first;
        return it->second ? &*it->second : nullptr;
    }

private:
    const ParamNameLookup& lookup_;
    const KindCheck& kinds_check_;
    std::map<std::string, std::optional<std::string>, std::less<>> unknown_;
    // An entry without a value means the kind was asked for and its parameters are not known; a
    // kind without an entry has not been asked for yet.
    std::map<std::string, std::optional<Kind>, std::less<>> kinds_;
};

// Whether no two blocks share a name.
bool namesUnique(const std::vector<ModelBlock>& blocks) {
    // Relies on add giving a new name the next free number. For the names A, B, A the third call
    // gives 0 instead of 2, and the two differ.
    zorva::texts::NameNumbers numbers(blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
        if (numbers.add(blocks[i].name) != i) return false;
    return true;
}

// The common case read straight from the parser's events, in one pass: each block is filled as
// its events come, and the checks of checkModelText (size, depth, NUL, keys given twice, the
// number of blocks) ride on the same events. It takes only a model that is right in every
// respect; at anything else (a mistake, a limit reached) it gives up, and parseModel reads the
// text the long way, which finds and words every mistake as it always has.
class DirectReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // Fills model in place as the events come, so after a false from the parser or from finish it
    // may be half filled. parseModel therefore hands in a Model of its own and drops it in that
    // case.
    DirectReader(Model& model, KnownNames& names, const ModelLimits& limits)
        : m_(model), names_(names), limits_(limits) {}

    // False when the model is not read here (nothing of model is then to be used).
    bool finish() {
        // To be called after the parse. rootFields_ is set when the outermost object closes, and a
        // model without "blocks" is left to the long way, which words the mistake.
        if (!rootSeen_ || !(rootFields_ & bit(kBlocks))) return false;
        if (!namesUnique(m_.blocks)) return false;
        // Dividing the limit avoids an overflow in steps times blocks: with a limit of 1000 and
        // 300 steps, 1000 / 300 allows 3 blocks and a fourth gives up. The test for steps above 0
        // also guards the division.
        return !(m_.runSimulation && m_.steps > 0 &&
                 m_.blocks.size() > static_cast<std::size_t>(limits_.blockSteps / m_.steps));
    }

    // No field of a model takes null. As in the other handlers, returning false makes the parser
    // stop at once.
    bool null() override { return false; }
    bool boolean(bool v) override { return scalar({Scalar::Bool, v}); }
    // A whole number is stored in both forms, because a width or a step count reads integer while
    // a parameter or the step size reads real.
    bool number_integer(number_integer_t v) override {
        Scalar s{Scalar::Integer};
        s.integer = v;
        s.real = static_cast<double>(v);
        return scalar(s);
    }
    bool number_unsigned(number_unsigned_t v) override {
        Scalar s{Scalar::Integer};
        // Held at the largest long long instead of wrapping to a negative number, so it lies above
        // the upper limits tested later and is refused there. real still carries the magnitude for
        // a parameter.
        s.integer = v > static_cast<number_unsigned_t>(std::numeric_limits<long long>::max())
                        ? std::numeric_limits<long long>::max()
                        : static_cast<long long>(v);
        s.real = static_cast<double>(v);
        return scalar(s);
    }
    bool number_float(number_float_t v, const string_t&) override {
        Scalar s{Scalar::Real};
        s.real = v;
        return scalar(s);
    }
    bool string(string_t& v) override {
        if (v.find('\0') != std::string::npos) return false;
        Scalar s{Scalar::Text};
        // Points at the parser's own string, which is good for the length of this event; whatever
        // keeps the text has to copy it.
        s.text = &v;
        return scalar(s);
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override;
    // The parser's message is not used. The false result sends parseModel to the long way, which
    // reports the place and the reason.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // What an open object or list is. kTop is also childOf's answer for "nothing may open here",
    // so it is not pushed on the stack.
    enum Where { kTop, kRoot, kBlockList, kBlock, kList, kNamed, kTypes, kWidths, kSubsystems, kPhases, kHost };
    // Fields of the model, of a block and of the host, by their bit.
    enum RootField { kSteps, kStepSize, kUpdateMode, kSimTarget, kPhasesField, kHostField, kBlocks, kSchema };
    // The order is that of the names passed to lookup in key(), for the model's fields as well:
    // the index found there is used directly as the enumerator. A new field goes in the same
    // position in both.
    enum BlockField { kName, kSfunction, kSimstruct, kParams, kInTypes, kOutTypes, kInWidths, kOutWidths, kSubs };
    // field must be 0 or more, as a shift by -1 is undefined; key() tests for that before it calls
    // this.
    static constexpr unsigned bit(int field) { return 1u << field; }

    // kind says which member counts. Integer fills both integer and real, Real fills only real,
    // and text is null unless kind is Text.
    struct Scalar {
        enum Kind { Bool, Integer, Real, Text } kind;
        bool flag = false;
        long long integer = 0;
        double real = 0;
        const std::string* text = nullptr;
    };
    // One for each object or list now open. key() notes here what the next value belongs to, and
    // scalar() and childOf() read it.
    struct Frame {
        Where where = kTop;
        int field = -1;                 // the field whose value comes next (kRoot, kBlock, kHost)
        unsigned fields = 0;            // those given so far
        int port = -1;                  // port maps: the key whose value comes next
        std::vector<std::string> keys;  // port maps: the keys given, to refuse one given twice
    };

    // Gives the position of k in names, or -1. Callers use the position as an enumerator, a bit or
    // an array index, so the order of the names matters.
    static int lookup(std::string_view k, std::initializer_list<std::string_view> names) {
        int i = 0;
        for (std::string_view n : names) {
            if (k.size() == n.size() && k == n) return i;
            ++i;
        }
        return -1;
    }
    // Keeps to the rule of portKey, one to six digits, but answers -1 instead of throwing.
    static int portOf(const std::string& key) {
        if (key.empty() || key.size() > 6) return -1;
        for (char c : key)
            if (c < '0' || c > '9') return -1;
        return std::stoi(key);
    }

    bool open(bool object);
    bool close();
    bool scalar(const Scalar& v);
    bool rootValue(int field, const Scalar& v);
    bool blockValue(int field, const Scalar& v);
    bool endBlock();
    Where childOf(Frame& parent, bool object);

    Model& m_;
    KnownNames& names_;
    const ModelLimits& limits_;
    // The innermost open object or list is at the back, and the size is the present depth of
    // nesting.
    std::vector<Frame> stack_;
    bool rootSeen_ = false;
    unsigned rootFields_ = 0;
    std::size_t blockCount_ = 0;
    // The block being read: its parameters by name, resolved at its end (the kind may come after).
    ModelBlock* block_ = nullptr;
    // In the order of the text: key() adds an entry with an empty value and the scalar that
    // follows fills it.
    std::vector<std::pair<std::string, zorva::host::ParamValue>> named_;
    std::vector<zorva::host::ParamValue> list_;  // the block's parameters as read, laid out at its end
    bool namedForm_ = false;
    bool hasName_ = false;
};

// Decides from the parent and the key last read in it. "params" is the one field that may be
// either: an object gives named parameters, a list gives them by position.
DirectReader::Where DirectReader::childOf(Frame& parent, bool object) {
    switch (parent.where) {
        case kTop:
            return object ? kRoot : kTop;
        case kRoot:
            if (parent.field == kBlocks && !object) return kBlockList;
            if (parent.field == kPhasesField && !object) return kPhases;
            if (parent.field == kHostField && object) return kHost;
            return kTop;
        case kBlockList:
            return object ? kBlock : kTop;
        case kBlock:
            switch (parent.field) {
                case kParams:
                    return object ? kNamed : kList;
                case kInTypes:
                case kOutTypes:
                    return object ? kTypes : kTop;
                case kInWidths:
                case kOutWidths:
                    return object ? kWidths : kTop;
                case kSubs:
                    return object ? kSubsystems : kTop;
                default:
                    return kTop;
            }
        default:
            return kTop;  // nothing else holds a list or an object
    }
}

bool DirectReader::open(bool object) {
    // Tested before the new frame is pushed: with a depth limit of 3, three levels may be open and
    // the fourth gives up.
    if (stack_.size() >= static_cast<std::size_t>(limits_.depth)) return false;
    Where where = kRoot;
    if (stack_.empty()) {
        if (!object) return false;
        rootSeen_ = true;
    } else {
        where = childOf(stack_.back(), object);
        if (where == kTop) return false;  // a list or an object where none belongs: the long way says so
    }
    if (where == kBlock) {
        if (++blockCount_ > limits_.blocks) return false;
        // Growing the list may move the earlier blocks, but blocks do not nest and block_ is set
        // anew for each, so it stays valid until the next block opens.
        block_ = &m_.blocks.emplace_back();
        named_.clear();
        // The state of the block before must not leak into this one: a leftover hasName_ would
        // leave an unnamed block without its default name.
        namedForm_ = hasName_ = false;
    } else if (where == kList) {
        list_.clear();
    } else if (where == kNamed) {
        namedForm_ = true;
    } else if (where == kPhases) {
        // A phases list replaces the defaults instead of adding to them: all three are switched
        // off here and the named ones on again in scalar(). An empty list leaves all three off.
        m_.runUpdate = m_.runSimulation = m_.runCodegen = false;
    }
    Frame frame;
    frame.where = where;
    stack_.push_back(std::move(frame));
    return true;
}

bool DirectReader::close() {
    // Copied out first, because pop_back destroys the frame.
    Where where = stack_.back().where;
    unsigned fields = stack_.back().fields;
    stack_.pop_back();
    if (where == kBlock) {
        // "sfunction" and "params" are the two fields a block cannot lack; the others have
        // defaults.
        if (!(fields & bit(kSfunction)) || !(fields & bit(kParams))) return false;
        return endBlock();
    }
    if (where == kRoot) rootFields_ = fields;
    // Can be judged only at the end of the list, since "simulation" may stand before "update" in
    // it.
    if (where == kPhases && m_.runSimulation && !m_.runUpdate) return false;
    return true;
}

// Runs when the block closes, because the fields may come in any order: named parameters can be
// resolved only when the kind is known, and "sfunction" may stand after "params".
bool DirectReader::endBlock() {
    ModelBlock& b = *block_;
    if (!isValidSFunctionName(b.sfunction) || names_.whyUnknown(b.sfunction, namedForm_)) return false;
    // The block is already in the list, so its size is the number counted from 1: a first block of
    // kind Tim_Setup is named Tim_Setup_1. block() builds the same name from index + 1.
    if (!hasName_) b.name = b.sfunction + "_" + std::to_string(m_.blocks.size());
    if (namedForm_) {
        const KnownNames::Kind* known = names_.of(b.sfunction);
        if (!known) return false;
        // Starts from the values for parameters left out and overwrites those given. With the
        // names a, b, c and only c and a given, b keeps its unset value and leftOut becomes 1.
        list_ = known->unset;
        std::vector<bool> given(known->names.size(), false);
        for (auto& [name, value] : named_) {
            auto pos = known->position.find(name);
            // An unknown name and a name given a second time both end the direct reading.
            if (pos == known->position.end() || given[pos->second]) return false;
            list_[pos->second] = std::move(value);
            given[pos->second] = true;
        }
        for (std::size_t i = 0; i < given.size(); ++i)
            if (!given[i]) b.leftOut.push_back(static_cast<int>(i));
    }
    b.params = ParamList(list_);
    return true;
}

// Notes which field or port the next value belongs to. False for an unknown key and, except among
// named parameters, for one given twice.
bool DirectReader::key(string_t& k) {
    if (k.find('\0') != std::string::npos) return false;
    Frame& f = stack_.back();
    switch (f.where) {
        case kRoot:
            f.field = lookup(k, {"steps", "step_size", "update_mode", "model_reference_sim_target", "phases", "host",
                                 "blocks", "$schema"});
            break;
        case kBlock:
            f.field = lookup(k, {"name", "sfunction", "simstruct_name", "params", "input_types", "output_types",
                                 "input_widths", "output_widths", "subsystems"});
            break;
        case kHost:
            f.field = lookup(k, {"generic_service", "register_data_type", "set_data_type_size", "set_data_type_zero",
                                 "dimension_info", "settings_writer"});
            break;
        case kNamed:  // a name given twice is found when the names are resolved
            named_.emplace_back(k, zorva::host::ParamValue{});
            return true;
        case kTypes:
        case kWidths:
        case kSubsystems:
            // Compares the keys as texts, one after another.
            for (const auto& given : f.keys)
                if (given == k) return false;
            f.keys.push_back(k);
            f.port = portOf(k);
            return f.port >= 0;
        default:
            return false;
    }
    // The order of the two tests matters: an unknown name gives -1, and bit() must not be called
    // with it.
    if (f.field < 0 || (f.fields & bit(f.field))) return false;
    f.fields |= bit(f.field);
    return true;
}

// Stores one value where the innermost frame says it belongs. An empty stack means the whole text
// is a single value, which is no model.
bool DirectReader::scalar(const Scalar& v) {
    if (stack_.empty()) return false;
    Frame& f = stack_.back();
    // A text or a number makes a parameter. For true or false the result is empty and the callers
    // give up.
    auto param = [&]() -> std::optional<zorva::host::ParamValue> {
        if (v.kind == Scalar::Text) return zorva::host::ParamValue::fromText(*v.text);
        if (v.kind == Scalar::Integer || v.kind == Scalar::Real) return zorva::host::ParamValue::fromNumber(v.real);
        return std::nullopt;
    };
    switch (f.where) {
        case kRoot:
            return rootValue(f.field, v);
        case kBlock:
            return blockValue(f.field, v);
        case kList: {
            auto p = param();
            if (!p) return false;
            list_.push_back(std::move(*p));
            return true;
        }
        case kNamed: {
            auto p = param();
            if (!p) return false;
            // The last entry is the one key() added for this value; a list or an object in its
            // place is turned away by childOf.
            named_.back().second = std::move(*p);
            return true;
        }
        case kTypes: {
            if (v.kind != Scalar::Text || !zorva::host::isIdentifier(*v.text)) return false;
            // f is the map itself. The frame below it is the block's, and its field still holds
            // the key that opened the map, which tells input from output.
            const bool in = stack_[stack_.size() - 2].field == kInTypes;
            (in ? block_->inputTypes : block_->outputTypes)[f.port] = *v.text;
            return true;
        }
        case kWidths: {
            // The same range as in widthMap, tested before the value is narrowed to int.
            if (v.kind != Scalar::Integer || v.integer < 0 || v.integer > (1 << 24)) return false;
            const bool in = stack_[stack_.size() - 2].field == kInWidths;
            (in ? block_->inputWidths : block_->outputWidths)[f.port] = static_cast<int>(v.integer);
            return true;
        }
        case kSubsystems: {
            if (v.kind != Scalar::Text) return false;
            using K = zorva::host::SubsystemKind;
            int kind = lookup(*v.text, {"ok", "no-enable", "fails", "errors", "none"});
            // In the order of the words passed to lookup just above, whose result is the index
            // here.
            static constexpr K kinds[] = {K::Ok, K::NoEnable, K::Fails, K::Errors, K::None};
            if (kind < 0) return false;
            block_->subsystems[f.port] = kinds[kind];
            return true;
        }
        case kPhases: {
            if (v.kind != Scalar::Text) return false;
            int phase = lookup(*v.text, {"update", "simulation", "codegen"});
            if (phase < 0) return false;
            (phase == 0 ? m_.runUpdate : phase == 1 ? m_.runSimulation : m_.runCodegen) = true;
            return true;
        }
        case kHost: {
            // The position of settings_writer in the host names that key() passes to lookup; it is
            // the one host field that takes a word instead of true or false.
            if (f.field == 5) {  // settings_writer
                if (v.kind != Scalar::Text || (*v.text != "ok" && *v.text != "fails")) return false;
                m_.host.writerFails = *v.text == "fails";
                return true;
            }
            if (v.kind != Scalar::Bool) return false;
            // In the order of the first five host names in key(). field is 0 to 4 at this point,
            // as 5 was handled above and key() lets no unknown name through.
            bool* flags[] = {&m_.host.generic, &m_.host.registerDataType, &m_.host.setDataTypeSize,
                             &m_.host.setDataTypeZero, &m_.host.dimensionInfo};
            *flags[f.field] = v.flag;
            return true;
        }
        default:
            return false;  // a value where the model has none
    }
}

// Applies the same limits as the long way in parseModel. The two must agree: a value accepted here
// is never looked at by the other.
bool DirectReader::rootValue(int field, const Scalar& v) {
    switch (field) {
        case kSteps:
            if (v.kind != Scalar::Integer || v.integer < 0 || v.integer > 1000000) return false;
            m_.steps = static_cast<int>(v.integer);
            return true;
        case kStepSize:
            // A whole number is fine as a step size too, since real is filled for both kinds.
            // Zero, negative and infinite values are refused.
            if ((v.kind != Scalar::Integer && v.kind != Scalar::Real) || !std::isfinite(v.real) || v.real <= 0)
                return false;
            m_.stepSize = v.real;
            return true;
        case kUpdateMode: {
            int mode = v.kind == Scalar::Text ? lookup(*v.text, {"normal", "sizes_call_only", "external"}) : -1;
            if (mode < 0) return false;
            m_.updateMode = mode == 0   ? SS_SIMMODE_NORMAL
                            : mode == 1 ? SS_SIMMODE_SIZES_CALL_ONLY
                                        : SS_SIMMODE_EXTERNAL;
            return true;
        }
        case kSimTarget:
            if (v.kind != Scalar::Bool) return false;
            m_.modelReferenceSimTarget = v.flag;
            return true;
        case kSchema:
            // Checked to be a text and then dropped.
            return v.kind == Scalar::Text;
        default:
            return false;  // phases, host and blocks are a list or an object
    }
}

bool DirectReader::blockValue(int field, const Scalar& v) {
    if (v.kind != Scalar::Text) return false;  // every field of a block that is not a list or object is a text
    ModelBlock& b = *block_;
    switch (field) {
        case kName:
            if (v.text->empty()) return false;
            b.name = *v.text;
            hasName_ = true;
            return true;
        case kSfunction:
            b.sfunction = *v.text;
            // Without a name of its own the simstruct takes the S-function's. The bit tells
            // whether "simstruct_name" came earlier and must be kept; if it comes later, its own
            // case overwrites this default.
            if (!(stack_.back().fields & bit(kSimstruct))) b.simstructName = *v.text;
            return true;
        case kSimstruct:
            b.simstructName = *v.text;
            return true;
        default:
            return false;
    }
}

// Reads one block; every mistake in it goes to problems, each with its place and the block's name.
ModelBlock block(const json& b, std::size_t index, KnownNames& names, Problems& problems) {
    // The place counts from 0, as in a JSON path, while the default name below counts from 1.
    std::string where = "blocks[" + std::to_string(index) + "]";
    ModelBlock m;
    if (!b.is_object()) {
        problems.add(where + ": must be an object");
        return m;
    }
    // The name first, so that every message can say which block it is about.
    const json* sf = b.contains("sfunction") ? &b["sfunction"] : nullptr;
    if (sf && sf->is_string()) m.sfunction = sf->get<std::string>();
    // Without a valid S-function name there is no default name. The name may then stay empty, and
    // the search for equal names in parseModel skips the block.
    if (isValidSFunctionName(m.sfunction)) m.name = m.sfunction + "_" + std::to_string(index + 1);
    if (b.contains("name") && b["name"].is_string() && !b["name"].get<std::string>().empty())
        m.name = b["name"].get<std::string>();
    // Starts with a space because Problems::add inserts it directly behind the place.
    const std::string who = m.name.empty() ? std::string() : " (block \"" + m.name + "\")";
    // Each part of the block is tried on its own, so a refused name does not keep the parameters
    // or the port maps from being checked.
    auto attempt = [&](auto&& f) { problems.attempt(f, who); };

    attempt([&] {
        onlyFields(b, where,
                   {"name", "sfunction", "simstruct_name", "params", "input_types", "output_types", "input_widths",
                    "output_widths", "subsystems"});
    });
    // Set to true by the last statement of the attempt, so a refusal anywhere before leaves it
    // false. It keeps the later steps from reporting consequences of a bad S-function name.
    bool sfunctionOk = false;
    attempt([&] {
        if (!sf) refuse(where, "lacks \"sfunction\"");
        if (!sf->is_string())
            refuse(where + ".sfunction", "must be a text (the S-function name in quotes, as \"Tim_Setup\")");
        if (!isValidSFunctionName(m.sfunction))
            refuse(where + ".sfunction", "\"" + m.sfunction +
                                             "\" is not a valid S-function name (a letter, then letters, "
                                             "digits or underscores, at most 63 characters)");
        sfunctionOk = true;
    });
    // A kind that does not exist is a mistake like the others; its named parameters are not read.
    bool kindExists = true;
    // The second argument says whether the parameters are named, which for some checks decides if
    // the kind is questioned at all.
    if (sfunctionOk)
        if (const std::string* why = names.whyUnknown(m.sfunction, b.contains("params") && b["params"].is_object())) {
            kindExists = false;
            attempt([&] { refuse(where + ".sfunction", *why); });
        }
    attempt([&] {
        // For a simple value the message shows it in quotes: a name of 7 suggests "7". A list or
        // an object gets the sample word instead.
        if (b.contains("name") && (!b["name"].is_string() || b["name"].get<std::string>().empty()))
            refuse(where + ".name", b["name"].is_string()
                                        ? "must not be empty"
                                        : "must be a text (write it in quotes, as \"" +
                                              (b["name"].is_primitive() ? b["name"].dump() : "Timer") + "\")");
    });
    // The default stands before the attempt, so it also holds when "simstruct_name" is absent or
    // refused.
    m.simstructName = m.sfunction;
    attempt([&] {
        if (!b.contains("simstruct_name")) return;
        if (!b["simstruct_name"].is_string())
            refuse(where + ".simstruct_name", "must be a text (write the S-function name in quotes)");
        m.simstructName = b["simstruct_name"].get<std::string>();
    });
    attempt([&] {
        if (!b.contains("params")) refuse(where, "lacks \"params\"");
    });
    if (b.contains("params")) {
        const json& ps = b["params"];
        // where() names the value only when it is refused: a model has many of them.
        auto value = [&](const json& p, auto where) {
            // For true or false the message suggests the dialog's own words, "on" or "off". refuse
            // does not return, so no value is needed after it.
            if (p.is_string()) return zorva::host::ParamValue::fromText(p.get<std::string>());
            if (p.is_number()) return zorva::host::ParamValue::fromNumber(p.get<double>());
            refuse(where(), "must be a text or a number (a dialog text is written in quotes, as \"" +
                                (p.is_boolean() ? std::string(p.get<bool>() ? "on" : "off") : std::string("64")) +
                                "\")");
        };
        std::vector<zorva::host::ParamValue> list;
        if (ps.is_array()) {
            list.reserve(ps.size());
            // One attempt for each entry, so that every bad one is reported. A refused entry is
            // left out and later ones move up, but the recorded mistake keeps the list from being
            // used.
            for (std::size_t i = 0; i < ps.size(); ++i)
                attempt([&] {
                    list.push_back(value(ps[i], [&] { return where + ".params[" + std::to_string(i) + "]"; }));
                });
        } else if (ps.is_object()) {
            // Null also when the S-function name or the kind was refused. The message below tests
            // the same flags, so one mistake is not reported twice.
            const KnownNames::Kind* known = sfunctionOk && kindExists ? names.of(m.sfunction) : nullptr;
            attempt([&] {
                if (sfunctionOk && kindExists && !known)
                    refuse(where + ".params", "named parameters need a block kind whose parameters are known; \"" +
                                                  m.sfunction + "\" is not one (list the texts in order instead)");
            });
            if (known) {
                // Every parameter first gets the value for one left out; the loop then overwrites
                // those given, by their position.
                list = known->unset;
                std::vector<bool> named(known->names.size(), false);
                for (auto it = ps.begin(); it != ps.end(); ++it) {
                    attempt([&] {
                        auto pos = known->position.find(it.key());
                        if (pos == known->position.end()) {
                            std::string hint;
                            for (const auto& c : closestNames(it.key(), known->names))
                                hint += (hint.empty() ? "" : ", ") + c;
                            refuse(where + ".params." + it.key(),
                                   m.sfunction + " has no parameter \"" + it.key() + "\"; closest: " + hint);
                        }
                        // value throws before anything is stored, so a refused parameter keeps its
                        // unset value and is not marked as named.
                        list[pos->second] = value(it.value(), [&] { return where + ".params." + it.key(); });
                        named[pos->second] = true;
                    });
                }
                for (std::size_t i = 0; i < named.size(); ++i)
                    if (!named[i]) m.leftOut.push_back(static_cast<int>(i));
            }
        } else {
            attempt([&] {
                refuse(where + ".params", "must be a list of texts (or numbers), or an object of names to texts");
            });
        }
        m.params = ParamList(list);
    }
    // Each map has an attempt of its own: a mistake in the input types does not hide one in the
    // widths.
    attempt([&] {
        if (b.contains("input_types")) m.inputTypes = typeMap(b["input_types"], where + ".input_types");
    });
    attempt([&] {
        if (b.contains("output_types")) m.outputTypes = typeMap(b["output_types"], where + ".output_types");
    });
    attempt([&] {
        if (b.contains("input_widths")) m.inputWidths = widthMap(b["input_widths"], where + ".input_widths");
    });
    attempt([&] {
        if (b.contains("output_widths")) m.outputWidths = widthMap(b["output_widths"], where + ".output_widths");
    });
    attempt([&] {
        if (b.contains("subsystems")) m.subsystems = subsystemMap(b["subsystems"], where + ".subsystems");
    });
    return m;
}

}  // namespace

// The base class is initialised before the member, so the joined text is made before the list is
// moved away. what() shows one mistake on each line, and problems() gives them singly.
ModelError::ModelError(std::vector<std::string> problems)
    : std::runtime_error(zorva::texts::joined(problems, "\n")), problems_(std::move(problems)) {}

// The first two words and "external" are those the reader accepts for "update_mode". "rtwgen" can
// be named here but not asked for in a model.
const char* simModeName(SS_SimMode mode) {
    switch (mode) {
        case SS_SIMMODE_NORMAL:
            return "normal";
        case SS_SIMMODE_SIZES_CALL_ONLY:
            return "sizes_call_only";
        case SS_SIMMODE_RTWGEN:
            return "rtwgen";
        case SS_SIMMODE_EXTERNAL:
            return "external";
        default:
            return "other";
    }
}

namespace {

// The blocks in a list of their own size: the model lives as long as the run, and a list grown by
// doubling holds up to twice the room its blocks take.
void fitted(std::vector<ModelBlock>& blocks) {
    // Spare room up to a sixteenth of the size is left alone, as shrinking moves the blocks. With
    // room for 1024, 1000 blocks stay (24 spare, 62 allowed) and 600 are moved (424 spare, 37
    // allowed).
    if (blocks.capacity() - blocks.size() > blocks.size() / 16) blocks.shrink_to_fit();
}

}  // namespace

// Tries DirectReader first and falls back to reading through a document, which collects the
// mistakes and throws them as one ModelError. A change to what a model may hold has to be made in
// both ways.
Model parseModel(std::string_view text, const ParamNameLookup& names, const ModelLimits& limits,
                 const KindCheck& kinds) {
    // Shared by both ways, so the kinds looked up during a direct reading that gave up are not
    // asked for again.
    KnownNames known(names, kinds);
    if (text.size() <= limits.bytes) {
        // Separate from the model of the long way, so nothing half read carries over.
        Model direct;
        DirectReader reader(direct, known, limits);
        if (nlohmann::json::sax_parse(text.begin(), text.end(), &reader) && reader.finish()) {
            fitted(direct.blocks);
            return direct;
        }
    }
    checkModelText(text, limits);
    Model m;
    Problems problems;
    // Each element of the top-level "blocks" list is turned into a block as soon as it is read
    // and then dropped, so the document is never held whole: a model may have many blocks.
    bool blocksKey = false, inBlocks = false, blocksSeen = false;
    // The parser calls this with the depth of nesting: the model's fields are at depth 1 and the
    // entries of "blocks" at depth 2. A false return drops the value from the document.
    auto onEvent = [&](int depth, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        if (depth == 1) {
            if (event == E::key) {
                // At a key event parsed holds the key. The flag stays set until the next key of
                // the model, so the array_start that follows can be matched to it.
                blocksKey = parsed == "blocks";
                if (blocksKey && blocksSeen) refuse("blocks", "appears twice");
            } else if (event == E::array_start && blocksKey) {
                inBlocks = blocksSeen = true;
            } else if (event == E::array_end) {
                inBlocks = false;
            }
            return true;
        }
        // Only the events that complete an entry count; the start of an object has to return true,
        // or the parser would skip its content. Entries that are no objects come here too, so that
        // block() can refuse them.
        if (depth == 2 && inBlocks && (event == E::object_end || event == E::array_end || event == E::value)) {
            // The size before the push is the index of this block, and the blocks keep the order
            // of the text.
            m.blocks.push_back(block(parsed, m.blocks.size(), known, problems));
            return false;
        }
        return true;
    };
    json doc;
    try {
        doc = json::parse(text.begin(), text.end(), onEvent);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
        auto colon = what.find(": ", what.find("parse error"));
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        // The parser counts bytes from 1 and textPosition from 0: byte 5 of a one-line text
        // becomes offset 4 and is reported as column 5. A count of 0 stays 0.
        throw ModelError("not valid JSON at " + textPosition(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + detail);
    } catch (const json::out_of_range& e) {
        // A number beyond the range of a double: "[json.exception.out_of_range.406] number overflow
        // parsing '1e999'". The parser gives no position; the literal's first occurrence is it.
        std::string what = e.what();
        auto close = what.find("] ");
        std::string detail = close == std::string::npos ? what : what.substr(close + 2);
        std::string where;
        // The first and the last quote enclose the literal. Without such a pair the message goes
        // out without a position.
        auto q1 = detail.find('\''), q2 = detail.rfind('\'');
        if (q1 != std::string::npos && q2 > q1) {
            auto at = text.find(detail.substr(q1 + 1, q2 - q1 - 1));
            if (at != std::string_view::npos) where = " at " + textPosition(text, at);
        }
        throw ModelError("not valid JSON" + where + ": " + detail);
    }
    // Thrown at once and not collected, since without an object there are no fields to go on with.
    if (!doc.is_object()) refuse("", "the model must be a JSON object");
    // "$schema" names the file's JSON Schema for editors; the reader has no use for it.
    problems.attempt([&] {
        if (doc.contains("$schema") && !doc["$schema"].is_string())
            refuse("$schema", "must be a text (the schema's URI)");
    });
    problems.attempt([&] {
        onlyFields(
            doc, "model",
            {"steps", "step_size", "update_mode", "model_reference_sim_target", "phases", "host", "blocks", "$schema"});
    });
    problems.attempt([&] {
        // An absent field leaves the default of Model, here as in the parts that follow.
        if (doc.contains("steps")) m.steps = integer(doc["steps"], "steps", 0, 1000000);
    });
    problems.attempt([&] {
        if (doc.contains("step_size")) {
            const json& s = doc["step_size"];
            // The type is tested first, because get<double> throws its own exception for a text,
            // and that is not a ModelError.
            if (!s.is_number() || !std::isfinite(s.get<double>()) || s.get<double>() <= 0)
                refuse("step_size", "must be a positive number of seconds");
            m.stepSize = s.get<double>();
        }
    });
    problems.attempt([&] {
        if (doc.contains("update_mode")) {
            const json& u = doc["update_mode"];
            // Anything but a text becomes an empty text, which matches no mode and so gets the
            // same message as a wrong word.
            std::string mode = u.is_string() ? u.get<std::string>() : "";
            if (mode == "normal")
                m.updateMode = SS_SIMMODE_NORMAL;
            else if (mode == "sizes_call_only")
                m.updateMode = SS_SIMMODE_SIZES_CALL_ONLY;
            else if (mode == "external")
                m.updateMode = SS_SIMMODE_EXTERNAL;
            else
                refuse("update_mode", "must be one of normal, sizes_call_only, external");
        }
    });
    problems.attempt([&] {
        if (doc.contains("model_reference_sim_target"))
            m.modelReferenceSimTarget = boolean(doc["model_reference_sim_target"], "model_reference_sim_target");
    });
    problems.attempt([&] {
        if (doc.contains("phases")) {
            const json& ph = doc["phases"];
            if (!ph.is_array()) refuse("phases", "must be a list of update, simulation, codegen");
            // As in the direct reading, a list replaces the defaults. Without "phases" the
            // defaults of Model stand.
            m.runUpdate = m.runSimulation = m.runCodegen = false;
            for (std::size_t i = 0; i < ph.size(); ++i) {
                std::string at = "phases[" + std::to_string(i) + "]";
                std::string p = ph[i].is_string() ? ph[i].get<std::string>() : "";
                if (p == "update")
                    m.runUpdate = true;
                else if (p == "simulation")
                    m.runSimulation = true;
                else if (p == "codegen")
                    m.runCodegen = true;
                else
                    refuse(at, "\"" + (ph[i].is_string() ? p : ph[i].dump()) +
                                   "\" is not a phase (update, simulation, codegen)");
            }
            // Reached only if each phase in the list was recognised, so a misspelt "update" does
            // not also bring this message.
            if (m.runSimulation && !m.runUpdate) refuse("phases", "simulation needs update");
        }
    });
    problems.attempt([&] {
        if (doc.contains("host")) {
            const json& h = doc["host"];
            if (!h.is_object()) refuse("host", "must be an object");
            // An unknown field throws here and ends this attempt, so the flags below are then not
            // read.
            onlyFields(h, "host",
                       {"generic_service", "register_data_type", "set_data_type_size", "set_data_type_zero",
                        "dimension_info", "settings_writer"});
            auto flag = [&](const char* key, bool& out) {
                if (h.contains(key)) out = boolean(h[key], std::string("host.") + key);
            };
            flag("generic_service", m.host.generic);
            flag("register_data_type", m.host.registerDataType);
            flag("set_data_type_size", m.host.setDataTypeSize);
            flag("set_data_type_zero", m.host.setDataTypeZero);
            flag("dimension_info", m.host.dimensionInfo);
            if (h.contains("settings_writer")) {
                const json& w = h["settings_writer"];
                std::string v = w.is_string() ? w.get<std::string>() : "";
                if (v == "ok")
                    m.host.writerFails = false;
                else if (v == "fails")
                    m.host.writerFails = true;
                else
                    refuse("host.settings_writer", "must be ok or fails");
            }
        }
    });
    // The entries were dropped while parsing, but the field itself remains in the document, so its
    // presence and its type can still be tested.
    if (!doc.contains("blocks"))
        problems.add("the model lacks \"blocks\"");
    else if (!doc["blocks"].is_array())
        problems.add("blocks: must be a list of blocks");
    // Two blocks of one name would be two records of one name in the code-generation file.
    std::unordered_map<std::string_view, std::size_t> byName;
    for (std::size_t i = 0; i < m.blocks.size(); ++i) {
        // An empty name belongs to a block whose mistake is already recorded.
        if (m.blocks[i].name.empty()) continue;
        // emplace keeps the first entry, so a third block of the same name is also compared with
        // the first. The keys are views into the blocks' names, so the list must not change during
        // this loop.
        auto [it, fresh] = byName.emplace(m.blocks[i].name, i);
        if (!fresh)
            problems.add("blocks[" + std::to_string(i) + "].name: \"" + m.blocks[i].name +
                         "\" is also the name of blocks[" + std::to_string(it->second) +
                         "]; each block needs a name of its own");
    }
    // Has to stand before the test of the block steps, which is meant for a model without
    // mistakes.
    if (!problems.empty()) problems.raise();
    // The same division as in DirectReader::finish, this time with a message; the two must give
    // the same answer.
    if (m.runSimulation && m.steps > 0 && m.blocks.size() > static_cast<std::size_t>(limits.blockSteps / m.steps))
        refuse("steps", std::to_string(m.steps) + " steps of " + std::to_string(m.blocks.size()) +
                            " blocks are more block steps than the limit of " + std::to_string(limits.blockSteps) +
                            " (--max-block-steps raises it)");
    // May move the blocks and with them their names, so the views in byName are not to be used
    // from here on.
    fitted(m.blocks);
    return m;  // the blocks were read with the document
}

}  // namespace zorva::runner
