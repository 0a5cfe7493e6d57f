// The model file: which blocks to run, with which parameters, on what kind of host.
#pragma once

#include <zhost/instance.hpp>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <utility>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zorva::runner {

// What a model connects to a block's ports or elements, by number, in ascending order: a map that
// takes one pointer while it is empty (most blocks of a model connect nothing), its entries in one
// sorted list once it has any.
template <class V>
class PortMap {
public:
    using value_type = std::pair<int, V>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    PortMap() = default;
    PortMap(std::initializer_list<value_type> entries) {
        for (const auto& [k, v] : entries) (*this)[k] = v;
    }
    PortMap(const std::map<int, V>& entries) {  // NOLINT(google-explicit-constructor): a map's contents
        if (!entries.empty()) items_ = std::make_unique<std::vector<value_type>>(entries.begin(), entries.end());
    }
    PortMap(const PortMap& o) : items_(o.empty() ? nullptr : std::make_unique<std::vector<value_type>>(*o.items_)) {}
    PortMap(PortMap&&) noexcept = default;
    PortMap& operator=(const PortMap& o) {
        if (this != &o) items_ = o.empty() ? nullptr : std::make_unique<std::vector<value_type>>(*o.items_);
        return *this;
    }
    PortMap& operator=(PortMap&&) noexcept = default;

    bool empty() const { return !items_ || items_->empty(); }
    std::size_t size() const { return items_ ? items_->size() : 0; }
    iterator begin() { return items_ ? items_->data() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return items_ ? items_->data() : nullptr; }
    const_iterator end() const { return begin() + size(); }

    const_iterator find(int key) const {
        const_iterator at = lower(key);
        return at != end() && at->first == key ? at : end();
    }
    iterator find(int key) {
        iterator at = const_cast<iterator>(lower(key));
        return at != end() && at->first == key ? at : end();
    }
    std::size_t count(int key) const { return find(key) != end(); }
    bool contains(int key) const { return find(key) != end(); }
    // The entry of key, made (with a default value, in its place in the order) when there is none.
    V& operator[](int key) {
        if (!items_) items_ = std::make_unique<std::vector<value_type>>();
        auto at = std::lower_bound(items_->begin(), items_->end(), key,
                                   [](const value_type& e, int k) { return e.first < k; });
        if (at == items_->end() || at->first != key) at = items_->insert(at, value_type(key, V{}));
        return at->second;
    }
    void clear() { items_.reset(); }

    friend bool operator==(const PortMap& a, const PortMap& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    const_iterator lower(int key) const {
        return std::lower_bound(begin(), end(), key, [](const value_type& e, int k) { return e.first < k; });
    }
    std::unique_ptr<std::vector<value_type>> items_;
};

// A block's dialog parameters as the model keeps them: every text in one buffer, each terminated
// there, with an eight-byte slot per parameter (where its text begins and how long it is, or that
// it is a number), as zorva::host::PackedParams reads them. Read back one parameter at a time, as a view into the buffer; a change to one
// parameter lays the whole list out again (the model's reader builds each list once).
class ParamList {
public:
    // One parameter as the list holds it; the view lives as long as the list is unchanged.
    struct View {
        bool isText = true;
        std::string_view text;  // terminated (text.data()[text.size()] is '\0')
        double number = 0.0;
    };

    ParamList() = default;
    ParamList(const std::vector<zorva::host::ParamValue>& values);  // NOLINT(google-explicit-constructor)
    ParamList(std::initializer_list<zorva::host::ParamValue> values)
        : ParamList(std::vector<zorva::host::ParamValue>(values)) {}
    ParamList(const ParamList& o);
    ParamList(ParamList&& o) noexcept : data_(std::move(o.data_)), count_(o.count_), bytes_(o.bytes_) {
        o.count_ = o.bytes_ = 0;
    }
    ParamList& operator=(const ParamList& o);
    ParamList& operator=(ParamList&& o) noexcept {
        data_ = std::move(o.data_);
        count_ = o.count_;
        bytes_ = o.bytes_;
        o.count_ = o.bytes_ = 0;
        return *this;
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    View operator[](std::size_t k) const;

    // Parameter k of a list that may be changed: read like a View, and given a new value by
    // assignment.
    struct Slot : View {
        Slot& operator=(const zorva::host::ParamValue& v) {
            list->set(index, v);
            static_cast<View&>(*this) = (*list)[index];
            return *this;
        }
        ParamList* list;
        std::size_t index;
    };
    Slot operator[](std::size_t k) { return Slot{(*static_cast<const ParamList*>(this))[k], this, k}; }

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = View;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = View;
        iterator() = default;
        iterator(const ParamList* list, std::size_t k) : list_(list), k_(k) {}
        View operator*() const { return (*list_)[k_]; }
        iterator& operator++() {
            ++k_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++k_;
            return before;
        }
        bool operator==(const iterator& o) const { return k_ == o.k_; }

    private:
        const ParamList* list_ = nullptr;
        std::size_t k_ = 0;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, count_}; }

    // Every parameter as a plain value.
    std::vector<zorva::host::ParamValue> values() const;
    void push_back(const zorva::host::ParamValue& v);
    void set(std::size_t k, const zorva::host::ParamValue& v);
    void clear() { *this = ParamList(); }
    // The parameters as the host reads them when it fills a SimStruct.
    zorva::host::PackedParams packed() const {
        return {data_.get(), chars(), count_};
    }

    friend bool operator==(const ParamList& a, const ParamList& b);

private:
    // The buffer: per parameter two words (zorva::host::PackedParams' slots), then the texts,
    // each terminated, and the numbers' bytes.
    const char* chars() const { return reinterpret_cast<const char*>(data_.get() + 2 * std::size_t{count_}); }

    std::unique_ptr<std::uint32_t[]> data_;
    std::uint32_t count_ = 0;
    std::uint32_t bytes_ = 0;  // of the texts and numbers
};

struct ModelBlock {
    std::string name;           // in reports and the code-generation file
    std::string sfunction;      // the module to load
    std::string simstructName;  // the S-function name the host puts in the SimStruct
    ParamList params;
    std::vector<int> leftOut;  // named form: the parameters the model did not name, in index order
    PortMap<std::string> inputTypes, outputTypes;        // by port: the connected signal's type
    PortMap<int> inputWidths, outputWidths;              // by port: the connected signal's width
    PortMap<zorva::host::SubsystemKind> subsystems;      // by function-call element
};

struct Model {
    int steps = 1;
    double stepSize = 1.0;
    SS_SimMode updateMode = SS_SIMMODE_NORMAL;
    bool modelReferenceSimTarget = false;
    bool runUpdate = true;
    bool runSimulation = true;
    bool runCodegen = true;
    zorva::host::HostServices host;
    std::vector<ModelBlock> blocks;
};

// A model refused as a whole; what() says what and where.
// A model with several mistakes carries each (problems(), in file order; what() joins them with
// line breaks).
struct ModelError : std::runtime_error {
    explicit ModelError(const std::string& what) : std::runtime_error(what), problems_{what} {}
    explicit ModelError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

// Bounds on a model file, each a default that zorva-host's option (named in the refusal) raises.
// The text is checked against them before any tree is built, so an input of any shape costs at
// most a pass over its bytes.
struct ModelLimits {
    std::size_t bytes = std::size_t{256} << 20;  // --max-model-bytes: the file's size
    int depth = 64;                              // --max-depth: lists and objects inside each other
    std::size_t blocks = 100000;                 // --max-blocks: entries of "blocks"
    long long blockSteps = 100000000;            // --max-block-steps: steps × blocks simulated
};

// A parameter of a block kind as the named form knows it: its name and the text it gets when the
// model leaves it out.
struct ParamSlot {
    std::string name;
    std::string unset;
};

// The parameters of a block kind in index order, or nullopt for a kind it does not know; lets a
// model name its parameters ({"TIM_Name": "TIM1"}) instead of listing them in order.
using ParamNameLookup = std::function<std::optional<std::vector<ParamSlot>>(const std::string& sfunction)>;

// Which block kinds exist, for a model's reader: why sfunction names no kind (the message, with the
// closest kinds), or nullopt when it names one.
struct KindCheck {
    std::function<std::optional<std::string>(const std::string& sfunction)> why;
    // Consulted for every block; false: only for blocks whose parameters are named (the others
    // are left to whatever reads the model next).
    bool everyBlock = true;
};

// Reads a model file's text; throws ModelError. Module names are checked for form here and for
// presence by the runner. Named parameters are accepted only with a lookup: an unnamed parameter
// gets its slot's unset text, an unknown name refuses the model. Refused with line and column before
// anything is built: a nesting deeper than the limit, a text or name holding NUL (\u0000), a key
// given twice in one object (both places named), more blocks than the limit. With kinds, a block
// kind it refuses is one more mistake of the model, at the block's "sfunction" (every such block
// of the model is named at once).
Model parseModel(std::string_view text, const ParamNameLookup& names = {}, const ModelLimits& limits = {},
                 const KindCheck& kinds = {});

// The checks of parseModel that need no tree, over the text alone; throws ModelError.
void checkModelText(std::string_view text, const ModelLimits& limits);

// The model-file name of a simulation mode.
const char* simModeName(SS_SimMode mode);

}  // namespace zorva::runner
