// The JSON report, from the report view: the runner's facts of each block with what its ports
// stand for, then lint's findings and the summary, each field written as it is read.
#include "json_out.hpp"

#include <zhost/settings.hpp>
#include <zreport/writers.hpp>
#include <zrun/facts_json.hpp>
#include <zrun/record.hpp>
#include <zrun/safe_text.hpp>

namespace zorva::report {

// Copies the text in runs: a byte that needs an escape ends the run before it, the escape is
// written, and the next run starts one byte later. For the five bytes a, b, line feed, c, d the
// loop stops at i = 2, appends "ab", sets plain to 3 and appends \n as two characters; the append
// after the loop adds "cd".
void JsonOut::string(std::string_view text) {
    // A block's text may end in the middle of a character: shown as validUtf8 shows it.
    for (unsigned char c : text)
        if (c >= 0x80) {
            // Reached at the first byte outside ASCII, so a plain ASCII text costs no copy. One
            // call covers the whole text, hence the break. When the result differs, the call
            // starts over with it and nothing of the original has been written yet; valid outlives
            // that call, which copies the bytes into buf_. The recursion ends because text that is
            // already valid should come back unchanged.
            const std::string valid = zorva::runner::validUtf8(text);
            if (valid != text) return string(valid);
            break;
        }
    buf_ += '"';
    std::size_t plain = 0;  // start of the run of bytes that need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass through unescaped, as does 0x7f. The comparison needs the
        // unsigned c: with a signed char those bytes would be negative and count as control
        // characters.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        buf_.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
            case '"':
                buf_ += "\\\"";
                break;
            case '\\':
                buf_ += "\\\\";
                break;
            case '\b':
                buf_ += "\\b";
                break;
            case '\t':
                buf_ += "\\t";
                break;
            case '\n':
                buf_ += "\\n";
                break;
            case '\f':
                buf_ += "\\f";
                break;
            case '\r':
                buf_ += "\\r";
                break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                buf_.append(u, sizeof u);
            }
        }
    }
    // The run after the last escape: the whole text when nothing was escaped, and zero bytes when
    // the text ends in an escaped one.
    buf_.append(text.data() + plain, text.size() - plain);
    buf_ += '"';
}

// Walks the document recursively and writes into the same buffer and nesting stack as the direct
// calls, so a document placed deep in the report continues at the indentation reached there. Like
// the open calls, it must stand where a value is due.
void JsonOut::value(const nlohmann::ordered_json& j) {
    using T = nlohmann::ordered_json::value_t;
    switch (j.type()) {
        case T::object:
            openObject();
            for (const auto& member : j.items()) {
                // key() writes its text unescaped, which suits only the writers' own names. A
                // document's keys can hold anything, so the separator, the escaped key and the
                // colon are written one by one here.
                next();
                string(member.key());
                buf_ += ": ";
                value(member.value());
            }
            return closeObject();
        case T::array:
            openArray();
            for (const auto& v : j) {
                item();
                value(v);
            }
            return closeArray();
        case T::string:
            return string(j.get_ref<const std::string&>());
        case T::boolean:
            return boolean(j.get<bool>());
        // Signed and unsigned numbers are read through their own types: 18446744073709551615 fits
        // std::uint64_t but not std::int64_t, and -1 the other way round.
        case T::number_integer:
            return integer(j.get<std::int64_t>());
        case T::number_unsigned:
            return integer(j.get<std::uint64_t>());
        case T::number_float:
            return real(j.get<double>());
        default:
            // null; the report holds no binary values and no discarded ones.
            return null();
    }
}

namespace {

using zorva::runner::BlockReport;
using zorva::runner::PortLabels;


// The label of port i of a labelled group, or null.
void label(JsonOut& j, const std::vector<std::string>& labels, std::size_t i) {
    // The key is written in either case, so each port has the same members. A list shorter than
    // the ports gives null for the rest, while an empty label within the list is written as "".
    j.key("label");
    if (i < labels.size())
        j.string(labels[i]);
    else
        j.null();
}

// d: room for the block's declarations, read back into it (kept from block to block).
void update(JsonOut& j, const zorva::runner::UpdateResult& u, const zorva::host::DataTypeRegistry& types,
            const PortLabels& labels, zorva::host::Declarations& d) {
    if (!u.ran) return j.null();
    // Until this call d still holds what the block before left in it, so no field of d may be read
    // earlier.
    u.decl.unpack(d);
    j.openObject();
    j.member("error", u.error);
    j.member("refused", u.refusedProposal);
    j.member("params_expected", d.paramsExpected);
    j.member("params_given", u.paramsGiven);
    j.key("tunable");
    j.openArray();
    for (const auto& t : d.tunable) {
        j.item();
        j.write(t);
    }
    j.closeArray();
    j.key("inputs");
    j.openArray();
    for (std::size_t i = 0; i < d.inputs.size(); ++i) {
        const auto& p = d.inputs[i];
        j.item();
        j.openObject();
        j.member("width", p.width);
        j.member("type", types.nameOf(p.type));
        j.member("direct_feedthrough", p.directFeedthrough);
        j.member("overwritable", p.overwritable);
        j.key("optim_opts");
        // Three outcomes: null when the port has no such options, a word when optimOptsWord knows
        // the value, and otherwise the number itself, so that an unnamed value is not lost. A
        // reader has to accept a string, a number or null.
        if (!p.optimOpts)
            j.null();
        else if (const char* word = zorva::runner::optimOptsWord(*p.optimOpts))
            j.string(word);
        else
            j.integer(*p.optimOpts);
        j.key("frame");
        // Null stands both for a port without a frame setting and for a value frameWord has no
        // word for; unlike optim_opts there is no fallback to the number.
        if (const char* f = p.frame ? zorva::runner::frameWord(*p.frame) : nullptr)
            j.string(f);
        else
            j.null();
        label(j, labels.inputs, i);
        j.closeObject();
    }
    j.closeArray();
    j.key("outputs");
    j.openArray();
    for (std::size_t i = 0; i < d.outputs.size(); ++i) {
        const auto& p = d.outputs[i];
        j.item();
        j.openObject();
        j.member("width", p.width);
        j.member("type", types.nameOf(p.type));
        j.member("sample_time", p.sampleTime);
        j.member("offset", p.offset);
        label(j, labels.outputs, i);
        j.closeObject();
    }
    j.closeArray();
    j.member("sample_time_count", d.sampleTimeCount);
    j.key("sample_times");
    j.openArray();
    for (const auto& t : d.sampleTimes) {
        j.item();
        j.openObject();
        j.member("period", t.period);
        j.member("offset", t.offset);
        j.closeObject();
    }
    j.closeArray();
    j.key("model_reference_inheritance");
    if (d.modelReferenceDefaultInheritance)
        j.string("default");
    else
        j.null();
    j.member("options", d.options);
    j.member("sim_state_compliance", d.simStateCompliance);
    j.member("explicit_fcss_ctrl", d.explicitFcssCtrl);
    j.key("call_system_outputs");
    j.openArray();
    for (int e : d.callSystemOutputs) {
        j.item();
        j.integer(e);
    }
    j.closeArray();
    j.key("counts");
    j.openObject();
    j.member("continuous_states", d.counts.continuousStates);
    j.member("discrete_states", d.counts.discreteStates);
    j.member("real_work", d.counts.realWork);
    j.member("integer_work", d.counts.integerWork);
    j.member("pointer_work", d.counts.pointerWork);
    j.member("modes", d.counts.modes);
    j.member("nonsampled_zcs", d.counts.nonsampledZcs);
    j.closeObject();
    j.key("generic_calls");
    j.openArray();
    for (const auto& c : d.genericCalls) {
        j.item();
        j.openObject();
        j.member("code", c.code);
        j.member("value", c.value);
        j.key("data");
        // Absent data is null, while data that is present but empty is [], so the two stay
        // distinguishable.
        if (c.data) {
            j.openArray();
            for (std::int32_t w : *c.data) {
                j.item();
                j.integer(w);
            }
            j.closeArray();
        } else {
            j.null();
        }
        j.closeObject();
    }
    j.closeArray();
    j.key("registered_types");
    j.openArray();
    for (DTypeId id : d.registeredTypes) {
        const auto* t = types.find(id);
        // The test must come before item(), which already writes the comma, line break and
        // indentation; skipping after it would leave an item without a value. The array can
        // therefore be shorter than d.registeredTypes.
        if (!t) continue;
        j.item();
        j.openObject();
        j.member("name", t->name);
        j.member("size", t->size);
        j.key("zero_all_bytes_zero");
        if (t->zero) {
            // True only if no byte of the zero value differs from 0, which also holds for an empty
            // one. A type without a zero value gets null rather than false.
            bool all = true;
            for (unsigned char b : *t->zero) all = all && b == 0;
            j.boolean(all);
        } else {
            j.null();
        }
        j.closeObject();
    }
    j.closeArray();
    j.member("user_data", u.userData);
    j.closeObject();
}

void simulation(JsonOut& j, const zorva::runner::SimulationResult& s, const PortLabels& labels) {
    if (!s.ran) return j.null();
    j.openObject();
    j.member("error", s.error);
    j.member("steps", s.steps);
    j.member("outputs_calls", s.outputsCalls);
    j.member("update_calls", s.updateCalls);
    j.key("elements");
    j.openArray();
    // The list follows s.marked, not s.elements: a marked element without statistics is still
    // listed, with those of a default ElementStats, and statistics of an unmarked element are not
    // written.
    for (int el : s.marked) {
        auto it = s.elements.find(el);
        const zorva::host::ElementStats st = it == s.elements.end() ? zorva::host::ElementStats{} : it->second;
        j.item();
        j.openObject();
        j.member("element", el);
        j.member("enables", st.enables);
        j.member("calls", st.calls);
        // A negative element number has no place in the labels, so it is kept from the cast to an
        // unsigned index and gets null directly.
        if (el >= 0) {
            label(j, labels.elements, static_cast<std::size_t>(el));
        } else {
            j.key("label");
            j.null();
        }
        j.closeObject();
    }
    j.closeArray();
    j.closeObject();
}

// Numbers: a scalar as a number, a vector as an array, a matrix as an array of rows.
void numbers(JsonOut& j, const zorva::host::SettingsEntry& e, const std::vector<double>& v) {
    // A scalar reads v[0] unchecked, so v must not be empty.
    if (e.scalar) return j.real(v[0]);
    j.openArray();
    if (e.matrix) {
        for (int r = 0; r < e.rows; ++r) {
            j.item();
            j.openArray();
            for (int c = 0; c < e.cols; ++c) {
                j.item();
                // The values lie row by row: with 2 rows and 3 columns, r = 1 and c = 2 reads
                // v[5]. v must hold at least rows * cols values. The casts come before the
                // multiplication so that the product is not formed in int.
                j.real(v[static_cast<std::size_t>(r) * static_cast<std::size_t>(e.cols) + static_cast<std::size_t>(c)]);
            }
            j.closeArray();
        }
    } else {
        for (double x : v) {
            j.item();
            j.real(x);
        }
    }
    j.closeArray();
}

// An entry as the record packs it: a text straight from the record, the other kinds from their
// values.
void entry(JsonOut& j, const zorva::runner::EntryView& v) {
    j.openObject();
    j.member("kind", zorva::host::kindName(v.kind));
    j.member("name", v.name);
    j.key("value");
    // An entry without values carries its content in v.text and ends here; everything below relies
    // on v.values being set.
    if (!v.values) {
        j.string(v.text);
        return j.closeObject();
    }
    const zorva::host::SettingsEntry& e = *v.values;
    switch (e.kind) {
        case SSWRITE_VALUE_VECT_STR:
            j.openArray();
            for (const auto& s : e.items) {
                j.item();
                j.string(s);
            }
            j.closeArray();
            break;
        default:
            // Both parts go through numbers() with the same entry and so have the same shape: a
            // complex scalar 1+2i becomes an object with "re": 1.0 and "im": 2.0, a complex matrix
            // two arrays of rows.
            if (e.complex) {
                j.openObject();
                j.key("re");
                numbers(j, e, e.re);
                j.key("im");
                numbers(j, e, e.im);
                j.closeObject();
            } else {
                numbers(j, e, e.re);
            }
    }
    j.closeObject();
}

void texts(JsonOut& j, const std::vector<std::string>& list) {
    j.openArray();
    for (const auto& s : list) {
        j.item();
        j.string(s);
    }
    j.closeArray();
}

// A block's facts in the order zorva::runner::toJson gives them.
void block(JsonOut& j, const BlockReport& b, const zorva::host::DataTypeRegistry& types, const PortLabels& labels,
           zorva::host::Declarations& decl) {
    j.openObject();
    j.member("name", b.name);
    j.member("sfunction", b.sfunction);
    j.key("module");
    j.openObject();
    j.key("api_version");
    // An absent version is null; a present one is an array of its numbers in order.
    if (b.apiVersion) {
        j.openArray();
        for (unsigned v : *b.apiVersion) {
            j.item();
            j.integer(v);
        }
        j.closeArray();
    } else {
        j.null();
    }
    j.closeObject();
    j.key("update");
    update(j, b.update, types, labels, decl);
    j.key("simulation");
    simulation(j, b.simulation, labels);
    j.key("codegen");
    // Null for the whole member means code generation did not run; an object whose record is null
    // means it ran but left no record. An empty record is [].
    if (b.codegen.ran) {
        j.openObject();
        j.member("error", b.codegen.error);
        j.key("record");
        if (b.codegen.record) {
            j.openArray();
            // Each entry is viewed and written before the cursor moves on, so the record is never
            // unpacked into a list of its own.
            for (auto c = b.codegen.record->cursor(); !c.done(); c.advance()) {
                j.item();
                entry(j, c.view());
            }
            j.closeArray();
        } else {
            j.null();
        }
        j.closeObject();
    } else {
        j.null();
    }
    // Read as the const account it is: its texts' part is made by nothing here.
    const zorva::host::BlockAccount* account = b.account.get();
    j.key("printed");
    // Without an account the members keep their types: an empty text here, 0 leaks, and empty
    // arrays for the faults and notes, never null.
    j.string(account ? std::string_view(account->printed()) : std::string_view());
    j.member("mx_leaks", account ? account->leaks() : 0);
    j.key("module_faults");
    if (account)
        texts(j, account->faults());
    else
        texts(j, {});
    // The platform's documented rules the block met (not faults, and not the model's warnings).
    j.key("host_notes");
    j.openArray();
    if (account)
        for (const auto& n : account->notes()) {
            j.item();
            j.openObject();
            j.member("rule", n.rule);
            j.member("method", n.method);
            j.member("call", n.call);
            j.member("what", n.what);
            j.closeObject();
        }
    j.closeArray();
    j.key("warnings");
    texts(j, b.warnings);
    j.closeObject();
}

}  // namespace

// Writes blocks, lint and summary in that order through one JsonOut. Each open call needs its
// close, since the nesting stack decides commas and indentation. s.run, its host, and each block's
// run and labels are dereferenced unchecked and must be set.
void writeJson(std::ostream& out, const ReportView& view) {
    const Summary& s = view.summary;
    const auto& types = s.run->host->types;
    JsonOut j(out);
    j.openObject();
    j.key("blocks");
    j.openArray();
    zorva::host::Declarations decl;
    for (const auto& v : view.blocks) {
        j.item();
        // The buffer is handed to the stream when a container closes with 65536 bytes or more in
        // it, so memory follows the largest stretch between two closes and not the number of
        // blocks.
        block(j, *v.run, types, *v.labels, decl);
    }
    j.closeArray();
    j.key("lint");
    j.openArray();
    for (const auto& f : s.lint()) {
        j.item();
        // Findings are built as documents one at a time, and each is dropped once value() has
        // written it.
        j.value(zorva::lint::toJson(f));
    }
    j.closeArray();
    j.key("summary");
    j.openObject();
    j.member("blocks", s.blocks);
    j.member("errors", s.failing);
    j.member("warnings", s.warnings());
    j.member("exit_status", s.exitStatus);
    j.member("strict", s.strict);
    // --expect: the saved file, whether this run's output equals it, and the changes as diff --json
    // gives them.
    if (s.expect) {
        // Without a comparison the key is left out altogether, not written as null.
        j.key("expect");
        j.openObject();
        j.member("file", s.expectFile);
        j.member("equal", s.expect->equal());
        j.key("diff");
        j.value(zorva::runner::toJson(*s.expect));
        j.closeObject();
    }
    j.member("version", s.version);
    j.closeObject();
    j.closeObject();
    // Closing the outermost object has already flushed the buffer; this line break goes out when j
    // is destroyed at the end of the function, so out must still be usable then.
    j.raw("\n");
}

}  // namespace zorva::report
