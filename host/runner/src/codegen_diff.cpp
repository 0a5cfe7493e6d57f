// Record-level comparison of two code-generation files.
#include <zrun/diff.hpp>
#include <zrun/safe_text.hpp>
#include <ztexts/texts.hpp>

#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace zorva::runner {

using json = nlohmann::ordered_json;

namespace {

// A name and which occurrence of it this is (0 for the first), so repeated names pair up in order.
using Key = std::pair<std::string, int>;

// Numbers repeated names with a running count: A, B, A become (A,0), (B,0), (A,1). Keys are
// therefore unique within one list, which indexOf relies on. nameOf also receives the position,
// because blockName needs it for a Block without a usable name.
template <class T, class NameOf>
std::vector<Key> keysOf(const std::vector<T>& items, NameOf nameOf) {
    std::map<std::string, int> seen;
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::string name = nameOf(items[i], i);
        // The first use of a name creates its count as 0, and the post-increment hands that 0 to
        // the key before raising it.
        keys.emplace_back(name, seen[name]++);
    }
    return keys;
}

// Maps a key back to its position. emplace would keep the first of two equal keys, but keys made
// by keysOf do not repeat.
std::map<Key, std::size_t> indexOf(const std::vector<Key>& keys) {
    std::map<Key, std::size_t> index;
    for (std::size_t i = 0; i < keys.size(); ++i) index.emplace(keys[i], i);
    return index;
}

// The names both sides hold, each side in its own order; filled only when the orders differ.
void commonOrder(const std::vector<Key>& a, const std::vector<Key>& b, std::vector<std::string>& orderA,
                 std::vector<std::string>& orderB) {
    // Membership goes by the full key. When one side has three entries named A and the other has
    // two, the third is left out of the order comparison.
    auto inA = indexOf(a), inB = indexOf(b);
    std::vector<Key> ca, cb;
    for (const auto& k : a)
        if (inB.count(k)) ca.push_back(k);
    for (const auto& k : b)
        if (inA.count(k)) cb.push_back(k);
    // Both lists now hold the same keys and can differ in sequence alone. A, B, C against A, C
    // leaves A, C on both sides, so an addition or removal does not count as reordering; A, B
    // against B, A does.
    if (ca == cb) return;
    for (const auto& k : ca) orderA.push_back(k.first);
    for (const auto& k : cb) orderB.push_back(k.first);
}

// Entries of a (removed or changed) in a's order, then those only in b (added) in b's order.
std::vector<EntryChange> compareEntries(const std::vector<zorva::host::ReadEntry>& a,
                                        const std::vector<zorva::host::ReadEntry>& b,
                                        std::vector<std::string>* orderA = nullptr,
                                        std::vector<std::string>* orderB = nullptr) {
    auto name = [](const zorva::host::ReadEntry& e, std::size_t) { return e.name; };
    auto ka = keysOf(a, name), kb = keysOf(b, name);
    auto inA = indexOf(ka), inB = indexOf(kb);
    std::vector<EntryChange> out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto it = inB.find(ka[i]);
        std::string before = layoutValue(a[i].value);
        if (it == inB.end()) {
            out.push_back({a[i].name, before, std::nullopt});
            continue;
        }
        std::string after = layoutValue(b[it->second].value);
        if (before != after) out.push_back({a[i].name, before, after});
    }
    for (std::size_t i = 0; i < b.size(); ++i)
        if (!inA.count(kb[i])) out.push_back({b[i].name, std::nullopt, layoutValue(b[i].value)});
    if (orderA && orderB) commonOrder(ka, kb, *orderA, *orderB);
    return out;
}

// What differs between two Block records paired under name.
BlockDiff compareBlocks(const zorva::host::ReadBlock& a, const zorva::host::ReadBlock& b, const std::string& name) {
    BlockDiff d;
    d.name = name;
    d.fields = compareEntries(a.fields, b.fields);
    d.entries = compareEntries(a.settings, b.settings, &d.orderBefore, &d.orderAfter);
    if (a.hasSettings != b.hasSettings) d.recordBefore = a.hasSettings;
    return d;
}

// A Name that is missing or is a list gives way to the 1-based position, so the third Block
// becomes "#3". Such Blocks pair up by position, and inserting a Block ahead of them changes which
// ones are matched.
std::string blockName(const zorva::host::ReadBlock& b, std::size_t position) {
    const zorva::host::ReadValue* name = b.field("Name");
    if (name && !name->list) return name->text;
    return "#" + std::to_string(position + 1);  // a Block without a Name: by its position
}

// Texts of the files as the reports show them: in JSON each byte that begins no valid UTF-8
// sequence as \xNN, for people every control character escaped too. So two names that differ only
// in such bytes never look alike.
std::vector<std::string> validUtf8(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& n : names) out.push_back(zorva::runner::validUtf8(n));
    return out;
}

std::string forPeople(const std::string& name) { return printable(zorva::host::quote(name)); }

json changesJson(const std::vector<EntryChange>& changes) {
    json out = json::array();
    for (const auto& c : changes) {
        json j = {{"name", zorva::runner::validUtf8(c.name)}};
        j["before"] = c.before ? json(zorva::runner::validUtf8(*c.before)) : json(nullptr);
        j["after"] = c.after ? json(zorva::runner::validUtf8(*c.after)) : json(nullptr);
        out.push_back(j);
    }
    return out;
}

void changesText(std::ostream& out, const std::vector<EntryChange>& changes) {
    for (const auto& c : changes) {
        if (!c.before)
            out << "  added    " << printable(c.name) << " " << printable(*c.after) << "\n";
        else if (!c.after)
            out << "  removed  " << printable(c.name) << " " << printable(*c.before) << "\n";
        else
            out << "  changed  " << printable(c.name) << " " << printable(*c.before) << " -> " << printable(*c.after)
                << "\n";
    }
}

// Names for people, one after the other.
std::string joined(const std::vector<std::string>& names) {
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const auto& n : names) shown.push_back(printable(n));
    return zorva::texts::joined(shown, " ");
}

}  // namespace

bool BlockDiff::empty() const { return fields.empty() && entries.empty() && !recordBefore && orderBefore.empty(); }

// Works because diffCodegen stores a Block just when its BlockDiff is not empty; storing one
// without differences would make equal files report as different.
bool CodegenDiff::equal() const {
    return blocks.empty() && onlyBefore.empty() && onlyAfter.empty() && orderBefore.empty();
}

// Lists are written recursively, with commas between cells and semicolons between rows: the rows
// 1, 2 and 3, 4 give [1, 2; 3, 4], and a list without rows gives [].
std::string layoutValue(const zorva::host::ReadValue& v) {
    if (!v.list) return v.quoted ? zorva::host::quote(v.text) : v.text;
    std::string s = "[";
    for (std::size_t r = 0; r < v.rows.size(); ++r) {
        if (r) s += "; ";
        for (std::size_t c = 0; c < v.rows[r].size(); ++c) s += (c ? ", " : "") + layoutValue(v.rows[r][c]);
    }
    return s + "]";
}

CodegenDiff diffCodegen(const std::vector<zorva::host::ReadBlock>& before,
                        const std::vector<zorva::host::ReadBlock>& after) {
    auto ka = keysOf(before, blockName), kb = keysOf(after, blockName);
    auto inA = indexOf(ka), inB = indexOf(kb);
    CodegenDiff diff;
    for (std::size_t i = 0; i < before.size(); ++i) {
        auto it = inB.find(ka[i]);
        if (it == inB.end()) {
            diff.onlyBefore.push_back(ka[i].first);
            continue;
        }
        BlockDiff d = compareBlocks(before[i], after[it->second], ka[i].first);
        if (!d.empty()) diff.blocks.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!inA.count(kb[i])) diff.onlyAfter.push_back(kb[i].first);
    commonOrder(ka, kb, diff.orderBefore, diff.orderAfter);
    return diff;
}

namespace {

// The changes between one Block record of a and the next of b when both hold the same items in the
// same order; false when they do not. position: the record's place, for a Block without a Name.
bool diffBlockInOrder(zorva::host::CodegenScanner& a, zorva::host::CodegenScanner& b, std::size_t position,
                      CodegenDiff& diff) {
    using Item = zorva::host::CodegenScanner::Item;
    if (a.next() != Item::BlockStart || b.next() != Item::BlockStart) return false;
    BlockDiff d;
    std::optional<std::string_view> name;  // the bytes of its first Name field
    Item item;
    while ((item = a.next()) != Item::BlockEnd) {
        if (item != b.next()) return false;
        if (item != Item::Field && item != Item::Entry) continue;
        if (a.name() != b.name()) return false;
        const bool same = a.value() == b.value();
        if (item == Item::Field && !name && a.name() == "Name") {
            if (!same) return false;  // the blocks are paired by name
            name = a.value();
        }
        if (same) continue;
        std::string was = layoutValue(zorva::host::readValue(a.value()));
        std::string is = layoutValue(zorva::host::readValue(b.value()));
        if (was != is) (item == Item::Field ? d.fields : d.entries).push_back({std::string(a.name()), was, is});
    }
    if (b.next() != Item::BlockEnd) return false;
    if (d.empty()) return true;
    zorva::host::ReadValue shown;
    if (name) shown = zorva::host::readValue(*name);
    d.name = name && !shown.list ? shown.text : "#" + std::to_string(position + 1);
    diff.blocks.push_back(std::move(d));
    return true;
}

}  // namespace

std::optional<CodegenDiff> diffInOrder(std::string_view before, std::string_view after) {
    using Item = zorva::host::CodegenScanner::Item;
    zorva::host::CodegenScanner a(before), b(after);
    CodegenDiff diff;
    try {
        for (std::size_t position = 0;; ++position) {
            Item item = a.next();
            if (item == Item::End) {
                if (b.next() != Item::End) return std::nullopt;
                return diff;
            }
            // The whole record of a, then b's: the same bytes read the same, so they are stepped
            // over; otherwise the record is read again beside b's.
            while (item != Item::BlockEnd) item = a.next();
            if (b.skipSame(a.block())) continue;
            zorva::host::CodegenScanner again(a.block());
            if (!diffBlockInOrder(again, b, position, diff)) return std::nullopt;
        }
    } catch (const zorva::host::ReadError&) {
        return std::nullopt;
    }
}

namespace {

// A file's Block records as diffTexts pairs them: each one's name (as blockName gives it), which
// occurrence of that name it is, and its bytes in the text; nothing else is kept.
struct Records {
    std::vector<std::string> names;
    std::vector<int> nth;
    std::vector<std::string_view> bytes;
    // A name and its occurrence, viewing names (which is not resized once the index is made).
    struct Key {
        std::string_view name;
        int nth;
        bool operator==(const Key& o) const { return nth == o.nth && name == o.name; }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.name) ^ (static_cast<std::size_t>(k.nth) * 0x9e3779b97f4a7c15ull);
        }
    };
    std::unordered_map<Key, std::size_t, Hash> index;
    Key key(std::size_t i) const { return {names[i], nth[i]}; }
};

void scanRecords(std::string_view text, Records& r) {
    using Item = zorva::host::CodegenScanner::Item;
    zorva::host::CodegenScanner scan(text);
    bool named = false;  // the record's first Name field seen
    std::optional<std::string> name;
    for (Item item; (item = scan.next()) != Item::End;) {
        if (item == Item::BlockStart) {
            named = false;
            name.reset();
        } else if (item == Item::Field && !named && scan.name() == "Name") {
            named = true;
            zorva::host::ReadValue v = zorva::host::readValue(scan.value());
            if (!v.list) name = std::move(v.text);
        } else if (item == Item::BlockEnd) {
            r.names.push_back(name ? std::move(*name) : "#" + std::to_string(r.names.size() + 1));
            r.bytes.push_back(scan.block());
        }
    }
    std::unordered_map<std::string_view, int> seen;
    r.nth.reserve(r.names.size());
    for (const auto& n : r.names) r.nth.push_back(seen[n]++);
    r.index.reserve(r.names.size());
    for (std::size_t i = 0; i < r.names.size(); ++i) r.index.emplace(r.key(i), i);
}

// The one Block record bytes hold.
zorva::host::ReadBlock readRecord(std::string_view bytes) {
    std::vector<zorva::host::ReadBlock> read = zorva::host::readCodegenFile(bytes);
    return read.empty() ? zorva::host::ReadBlock{} : std::move(read.front());
}

}  // namespace

CodegenDiff diffTexts(std::string_view before, std::string_view after) {
    Records a, b;
    scanRecords(before, a);
    scanRecords(after, b);
    CodegenDiff diff;
    std::vector<std::size_t> commonA, commonB;  // positions of the names both files hold
    for (std::size_t i = 0; i < a.names.size(); ++i) {
        auto it = b.index.find(a.key(i));
        if (it == b.index.end()) {
            diff.onlyBefore.push_back(a.names[i]);
            continue;
        }
        commonA.push_back(i);
        // The same bytes read the same; only records that differ are read.
        if (a.bytes[i] == b.bytes[it->second]) continue;
        BlockDiff d = compareBlocks(readRecord(a.bytes[i]), readRecord(b.bytes[it->second]), a.names[i]);
        if (!d.empty()) diff.blocks.push_back(std::move(d));
    }
    for (std::size_t i = 0; i < b.names.size(); ++i) {
        if (!a.index.count(b.key(i)))
            diff.onlyAfter.push_back(b.names[i]);
        else
            commonB.push_back(i);
    }
    bool sameOrder = true;
    for (std::size_t k = 0; sameOrder && k < commonA.size(); ++k)
        sameOrder = a.key(commonA[k]) == b.key(commonB[k]);
    if (!sameOrder) {
        for (std::size_t i : commonA) diff.orderBefore.push_back(a.names[i]);
        for (std::size_t i : commonB) diff.orderAfter.push_back(b.names[i]);
    }
    return diff;
}

void writeDiffText(std::ostream& out, const CodegenDiff& diff, const std::string& beforeLabelAsGiven,
                   const std::string& afterLabelAsGiven) {
    const std::string beforeLabel = printable(beforeLabelAsGiven), afterLabel = printable(afterLabelAsGiven);
    for (const auto& b : diff.blocks) {
        out << "Block " << forPeople(b.name) << "\n";
        changesText(out, b.fields);
        if (b.recordBefore)
            out << "  "
                << (*b.recordBefore ? "removed  the SFcnParamSettings record" : "added    the SFcnParamSettings record")
                << "\n";
        changesText(out, b.entries);
        if (!b.orderBefore.empty()) {
            out << "  entries in another order\n";
            out << "    " << beforeLabel << ": " << joined(b.orderBefore) << "\n";
            out << "    " << afterLabel << ": " << joined(b.orderAfter) << "\n";
        }
    }
    for (const auto& n : diff.onlyBefore) out << "Block " << forPeople(n) << " only in " << beforeLabel << "\n";
    for (const auto& n : diff.onlyAfter) out << "Block " << forPeople(n) << " only in " << afterLabel << "\n";
    if (!diff.orderBefore.empty()) {
        out << "Blocks in another order\n";
        out << "  " << beforeLabel << ":";
        for (const auto& n : diff.orderBefore) out << " " << forPeople(n);
        out << "\n  " << afterLabel << ":";
        for (const auto& n : diff.orderAfter) out << " " << forPeople(n);
        out << "\n";
    }
    if (diff.equal()) out << "the two files hold the same records\n";
}

json toJson(const CodegenDiff& diff) {
    json blocks = json::array();
    for (const auto& b : diff.blocks) {
        json j = {{"name", zorva::runner::validUtf8(b.name)},
                  {"fields", changesJson(b.fields)},
                  {"entries", changesJson(b.entries)}};
        j["record"] = b.recordBefore ? json(*b.recordBefore ? "removed" : "added") : json(nullptr);
        j["order"] = b.orderBefore.empty()
                         ? json(nullptr)
                         : json{{"before", validUtf8(b.orderBefore)}, {"after", validUtf8(b.orderAfter)}};
        blocks.push_back(j);
    }
    json j = {{"equal", diff.equal()},
              {"blocks", blocks},
              {"only_before", validUtf8(diff.onlyBefore)},
              {"only_after", validUtf8(diff.onlyAfter)}};
    j["order"] = diff.orderBefore.empty()
                     ? json(nullptr)
                     : json{{"before", validUtf8(diff.orderBefore)}, {"after", validUtf8(diff.orderAfter)}};
    return j;
}

}  // namespace zorva::runner
