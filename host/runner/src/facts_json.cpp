// The runner's facts as JSON: each block's and the settings entries'.
#include <zrun/facts_json.hpp>
#include <zrun/safe_text.hpp>

namespace zorva::runner {

// Gives nullptr for a value outside the three cases; frameName turns that into a JSON null, so an
// unexpected frame value does not stop the report.
const char* frameWord(Frame_T frame) {
    switch (frame) {
        case FRAME_NO:
            return "no";
        case FRAME_YES:
            return "yes";
        case FRAME_INHERITED:
            return "inherited";
        default:
            return nullptr;
    }
}

// Compares the whole value, not single bits. With any other number the result is nullptr, and
// optimName then writes the number itself.
const char* optimOptsWord(unsigned options) {
    if (options == SS_NOT_REUSABLE_AND_GLOBAL) return "SS_NOT_REUSABLE_AND_GLOBAL";
    if (options == SS_REUSABLE_AND_LOCAL) return "SS_REUSABLE_AND_LOCAL";
    return nullptr;
}

using json = nlohmann::ordered_json;

namespace {

// An empty optional becomes a JSON null, so the key stays in the object and a reader can tell "not
// declared" from a declared 0 or false.
template <class T>
json opt(const std::optional<T>& v) {
    return v ? json(*v) : json(nullptr);
}

json error(const OptionalText& e) { return e ? json(*e) : json(nullptr); }

json frameName(const std::optional<Frame_T>& f) {
    const char* word = f ? frameWord(*f) : nullptr;
    return word ? json(word) : json(nullptr);
}

// Three outcomes: null when nothing was declared, the constant's name when optimOptsWord knows the
// value, and otherwise the plain number, so that no declared value is lost.
json optimName(const std::optional<unsigned>& o) {
    if (!o) return nullptr;
    if (const char* word = optimOptsWord(*o)) return word;
    return *o;
}

json numbers(const std::vector<double>& v) {
    json a = json::array();
    for (double x : v) a.push_back(x);
    return a;
}

// Cuts the flat list v into rows, row after row: with 2 rows and 3 columns, row 1 and column 2
// read v[1 * 3 + 2], the sixth value. v must hold at least rows * cols values, since the index is
// not checked here.
json matrix(const zorva::host::SettingsEntry& e, const std::vector<double>& v) {
    json rows = json::array();
    for (int r = 0; r < e.rows; ++r) {
        json row = json::array();
        for (int c = 0; c < e.cols; ++c)
            row.push_back(
                v[static_cast<std::size_t>(r) * static_cast<std::size_t>(e.cols) + static_cast<std::size_t>(c)]);
        rows.push_back(row);
    }
    return rows;
}

// The label of port i of a labelled group, or null.
json labelOf(const std::vector<std::string>& labels, std::size_t i) {
    return i < labels.size() ? json(labels[i]) : json(nullptr);
}

// A phase that did not run is a plain null, as opposed to an object whose "error" is null, which
// is a phase that ran and reported no error.
json update(const UpdateResult& u, const zorva::host::DataTypeRegistry& types, const PortLabels& labels) {
    if (!u.ran) return nullptr;
    // Bound to a const reference, the result lives until the end of the function even if unpack
    // returns it by value.
    const auto& d = u.decl.unpack();
    json j;
    j["error"] = error(u.error);
    j["refused"] = error(u.refusedProposal);
    j["params_expected"] = opt(d.paramsExpected);
    j["params_given"] = u.paramsGiven;
    json tunable = json::array();
    for (const auto& t : d.tunable) tunable.push_back(opt(t));
    j["tunable"] = tunable;
    json inputs = json::array();
    // The index also picks the port's label: labelOf gives null once i is past the end of the
    // labels, so the label list may be shorter than the port list.
    for (std::size_t i = 0; i < d.inputs.size(); ++i) {
        const auto& p = d.inputs[i];
        inputs.push_back({{"width", p.width},
                          {"type", types.nameOf(p.type)},
                          {"direct_feedthrough", opt(p.directFeedthrough)},
                          {"overwritable", opt(p.overwritable)},
                          {"optim_opts", optimName(p.optimOpts)},
                          {"frame", frameName(p.frame)},
                          {"label", labelOf(labels.inputs, i)}});
    }
    j["inputs"] = inputs;
    json outputs = json::array();
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
        const auto& p = d.outputs[i];
        outputs.push_back({{"width", p.width},
                           {"type", types.nameOf(p.type)},
                           {"sample_time", opt(p.sampleTime)},
                           {"offset", opt(p.offset)},
                           {"label", labelOf(labels.outputs, i)}});
    }
    j["outputs"] = outputs;
    j["sample_time_count"] = opt(d.sampleTimeCount);
    json times = json::array();
    for (const auto& t : d.sampleTimes) times.push_back({{"period", opt(t.period)}, {"offset", opt(t.offset)}});
    j["sample_times"] = times;
    j["model_reference_inheritance"] = d.modelReferenceDefaultInheritance ? json("default") : json(nullptr);
    j["options"] = opt(d.options);
    j["sim_state_compliance"] = opt(d.simStateCompliance);
    j["explicit_fcss_ctrl"] = opt(d.explicitFcssCtrl);
    j["call_system_outputs"] = d.callSystemOutputs;
    j["counts"] = {{"continuous_states", opt(d.counts.continuousStates)},
                   {"discrete_states", opt(d.counts.discreteStates)},
                   {"real_work", opt(d.counts.realWork)},
                   {"integer_work", opt(d.counts.integerWork)},
                   {"pointer_work", opt(d.counts.pointerWork)},
                   {"modes", opt(d.counts.modes)},
                   {"nonsampled_zcs", opt(d.counts.nonsampledZcs)}};
    json calls = json::array();
    for (const auto& c : d.genericCalls) calls.push_back({{"code", c.code}, {"value", c.value}, {"data", opt(c.data)}});
    j["generic_calls"] = calls;
    json reg = json::array();
    for (DTypeId id : d.registeredTypes) {
        const auto* t = types.find(id);
        // An id the registry does not find is skipped, so this list can be shorter than
        // registeredTypes.
        if (!t) continue;
        json zero = nullptr;
        if (t->zero) {
            // Three-valued: null without a zero value, true when its bytes are all 0, false
            // otherwise. The bytes 0, 0, 1 give false; a zero value of no bytes gives true, as
            // nothing contradicts the start value.
            bool all = true;
            for (unsigned char b : *t->zero) all = all && b == 0;
            zero = all;
        }
        reg.push_back({{"name", t->name}, {"size", opt(t->size)}, {"zero_all_bytes_zero", zero}});
    }
    j["registered_types"] = reg;
    j["user_data"] = u.userData;
    return j;
}

json simulation(const SimulationResult& s, const PortLabels& labels) {
    if (!s.ran) return nullptr;
    json elements = json::array();
    // The marked elements are listed, in the order of s.marked. One without statistics is still
    // listed, with the counts of a default ElementStats.
    for (int el : s.marked) {
        auto it = s.elements.find(el);
        zorva::host::ElementStats st = it == s.elements.end() ? zorva::host::ElementStats{} : it->second;
        elements.push_back(
            {{"element", el},
             {"enables", st.enables},
             {"calls", st.calls},
             {"label", el >= 0 ? labelOf(labels.elements, static_cast<std::size_t>(el)) : json(nullptr)}});
    }
    return {{"error", error(s.error)},
            {"steps", s.steps},
            {"outputs_calls", s.outputsCalls},
            {"update_calls", s.updateCalls},
            {"elements", elements}};
}

}  // namespace

// The kind decides between a text, a list of texts and numbers. For numbers the shape is tested in
// the order scalar, matrix, vector, so an entry flagged as a scalar is written as a bare number
// and not as a list of one.
json toJson(const zorva::host::SettingsEntry& e) {
    json v;
    switch (e.kind) {
        case SSWRITE_VALUE_STR:
        case SSWRITE_VALUE_QSTR:
            v = e.text;
            break;
        case SSWRITE_VALUE_VECT_STR:
            v = e.items;
            break;
        default:
            // A complex value becomes an object of two parts, each shaped like the real value
            // alone would be: a complex scalar gives {"re": 1, "im": 2}. A scalar reads element 0,
            // so its lists must not be empty.
            if (e.complex) {
                json re = e.scalar ? json(e.re[0]) : e.matrix ? matrix(e, e.re) : numbers(e.re);
                json im = e.scalar ? json(e.im[0]) : e.matrix ? matrix(e, e.im) : numbers(e.im);
                v = {{"re", re}, {"im", im}};
            } else {
                v = e.scalar ? json(e.re[0]) : e.matrix ? matrix(e, e.re) : numbers(e.re);
            }
    }
    return {{"kind", zorva::host::kindName(e.kind)}, {"name", e.name}, {"value", v}};
}

namespace {
// Every text in j as validUtf8 shows it: a block's text may end in the middle of a character.
void keepValid(json& j) {
    // Texts are replaced in place through a reference, and lists and objects are walked
    // recursively. For an object the loop visits the values; the keys stay as they are.
    if (j.is_string()) {
        auto& s = j.get_ref<std::string&>();
        s = validUtf8(s);
    } else if (j.is_structured()) {
        for (auto& v : j) keepValid(v);
    }
}
}  // namespace

// The keys are written in the order of these assignments, because ordered_json keeps insertion
// order; moving a line moves the field in the output.
json toJson(const BlockReport& b, const zorva::host::DataTypeRegistry& types, const PortLabels& labels) {
    json j;
    j["name"] = b.name;
    j["sfunction"] = b.sfunction;
    j["module"] = {{"api_version", b.apiVersion ? json(*b.apiVersion) : json(nullptr)}};
    j["update"] = update(b.update, types, labels);
    j["simulation"] = simulation(b.simulation, labels);
    if (b.codegen.ran) {
        // Keeps two cases apart: a null record when code generation ran but left none, and an
        // empty list when it left one without entries.
        json record = nullptr;
        if (b.codegen.record) {
            record = json::array();
            for (const auto& e : *b.codegen.record) record.push_back(toJson(e));
        }
        j["codegen"] = {{"error", error(b.codegen.error)}, {"record", record}};
    } else {
        j["codegen"] = nullptr;
    }
    // Without an account these fields keep their types, as an empty text, 0 and an empty list, so
    // a reader need not handle null here.
    j["printed"] = b.account ? b.account->printed() : std::string();
    j["mx_leaks"] = b.account ? b.account->leaks() : 0;
    j["module_faults"] = b.account ? b.account->faults() : std::vector<std::string>{};
    // The platform's documented rules the block met (not faults, and not the model's warnings).
    j["host_notes"] = json::array();
    if (b.account)
        for (const auto& n : b.account->notes())
            j["host_notes"].push_back({{"rule", n.rule}, {"method", n.method}, {"call", n.call}, {"what", n.what}});
    j["warnings"] = b.warnings;
    // Has to come after the last field is set, since it repairs the texts already in j. By default
    // nlohmann's dump throws on a text that is not valid UTF-8.
    keepValid(j);
    return j;
}

// Leaves the port labels at their default argument. report.host is dereferenced for its type
// registry as soon as there is a block, so it must be set by then.
json toJson(const RunReport& report) {
    json blocks = json::array();
    for (const auto& b : report.blocks) blocks.push_back(toJson(b, report.host->types));
    return {{"blocks", blocks}};
}

}  // namespace zorva::runner
