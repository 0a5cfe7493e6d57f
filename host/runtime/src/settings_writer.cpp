// ssWriteRTWParamSettings: the variadic reader that takes a block's settings record into its
// SimStruct, refusing malformed entries with the host's diagnostic.
#include <zhost/call.hpp>

#include "allowed.hpp"

#include "copy.hpp"
#include "quoting.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace zorva::host {

// The numeric value of element i of a built-in typed array.
double loadTyped(const void* base, int id, std::size_t i) {
    // The id picks the element type, and with it the stride of i, so it must match what base
    // really points to. Each of these types fits a double exactly. A boolean is normalised: a byte
    // of 5 gives 1.0.
    switch (id) {
        case SS_DOUBLE:
            return static_cast<const double*>(base)[i];
        case SS_SINGLE:
            return static_cast<const float*>(base)[i];
        case SS_INT8:
            return static_cast<const std::int8_t*>(base)[i];
        case SS_UINT8:
            return static_cast<const std::uint8_t*>(base)[i];
        case SS_INT16:
            return static_cast<const std::int16_t*>(base)[i];
        case SS_UINT16:
            return static_cast<const std::uint16_t*>(base)[i];
        case SS_INT32:
            return static_cast<const std::int32_t*>(base)[i];
        case SS_UINT32:
            return static_cast<const std::uint32_t*>(base)[i];
        case SS_BOOLEAN:
            return static_cast<const std::uint8_t*>(base)[i] ? 1.0 : 0.0;
    }
    // An id outside the list reads nothing. The readers below pass SS_DOUBLE or an id validDtype
    // has accepted.
    return 0.0;
}

}  // namespace zorva::host

namespace {

// Reads the arguments of one entry after its kind; on a refusal returns the reason.
struct EntryReader {
    // A pointer, so that the arguments taken here also advance the caller's list; the next entry's
    // kind is read right after this entry's last argument.
    va_list* ap;
    SimStruct* S;  // texts are copied into its arena

    static bool validDtype(int dtInfo, zorva::host::LiveValues& e, std::string& why) {
        // The low 16 bits are the type id and bit 16 marks complex values: 0x10003 splits into id
        // 3 and complex true. The range test relies on the built-in ids running without a gap from
        // SS_DOUBLE to SS_BOOLEAN.
        int id = dtInfo & 0xFFFF;
        if (id < SS_DOUBLE || id > SS_BOOLEAN) {
            why = "data type id " + std::to_string(id) + " is not a built-in type";
            return false;
        }
        e.dtype = id;
        e.complex = (dtInfo & 0x10000) != 0;
        return true;
    }

    // Zero passes, so a 0 x 3 matrix is accepted and holds no values. A negative size must stop
    // here, because byColumn casts it to size_t, where -1 becomes huge.
    static bool dims(int rows, int cols, std::string& why) {
        if (rows < 0 || cols < 0) {
            why = "negative dimension";
            return false;
        }
        return true;
    }

    // The most values one entry may hold (a record is configuration, not data).
    static constexpr std::size_t maxValues = std::size_t{1} << 24;

    static bool count(std::size_t n, std::string& why) {
        // Has to come before the allocation it guards: the limit is 16777216 values, so a larger
        // claim never reaches the arena.
        if (n <= maxValues) return true;
        why = std::to_string(n) + " values, more than the " + std::to_string(maxValues) + " an entry may hold";
        return false;
    }

    // A terminated copy of the n bytes at text in the arena.
    std::string_view copy(const char* text, std::size_t n) {
        return zorva::host::putTerminated(static_cast<char*>(S->arena.allocate(n + 1, 1)), {text, n});
    }

    // Room for n values (at most maxValues) in the arena.
    double* values(std::size_t n) {
        return static_cast<double*>(S->arena.allocate(n * sizeof(double), alignof(double)));
    }

    // Values given by column (rows x cols) stored row by row.
    bool byColumn(zorva::host::LiveValues& e, const void* re, const void* im, bool interleaved, int id,
                  std::string& why) {
        // Widened before multiplying: 100000 x 100000 overflows a 32-bit int, but as a 64-bit
        // size_t it is 10000000000, which count() refuses.
        std::size_t n = static_cast<std::size_t>(e.rows) * static_cast<std::size_t>(e.cols);
        if (!count(n, why)) return false;
        double* outRe = values(n);
        double* outIm = e.complex ? values(n) : nullptr;
        // The spans point into the arena, so they last only as long as its storage. im is left
        // alone for real values.
        e.re = {outRe, n};
        if (outIm) e.im = {outIm, n};
        for (int c = 0; c < e.cols; ++c)
            for (int r = 0; r < e.rows; ++r) {
                // With 2 rows and 3 columns, row 1 of column 0 comes from 0 * 2 + 1 = 1 and goes
                // to 1 * 3 + 0 = 3, so 1 2 3 4 5 6 is stored as 1 3 5 2 4 6. For a single row both
                // indices are equal.
                std::size_t src = static_cast<std::size_t>(c) * static_cast<std::size_t>(e.rows) +
                                  static_cast<std::size_t>(r);
                std::size_t dst = static_cast<std::size_t>(r) * static_cast<std::size_t>(e.cols) +
                                  static_cast<std::size_t>(c);
                if (interleaved && e.complex) {
                    // Real and imaginary parts alternate in one array, so value 1 is read from
                    // elements 2 and 3.
                    outRe[dst] = zorva::host::loadTyped(re, id, 2 * src);
                    outIm[dst] = zorva::host::loadTyped(re, id, 2 * src + 1);
                } else {
                    outRe[dst] = zorva::host::loadTyped(re, id, src);
                    // With separate arrays, a null im for complex values means zero imaginary
                    // parts. For real values im is not read at all.
                    if (outIm) outIm[dst] = im ? zorva::host::loadTyped(im, id, src) : 0.0;
                }
            }
        return true;
    }

    bool read(zorva::host::LiveSettingsEntry& e, std::string& why) {
        if (e.kind != SSWRITE_VALUE_STR && e.kind != SSWRITE_VALUE_QSTR) {
            // Built in the arena beside the texts, so the entry can keep a plain pointer to it.
            // The braces start it from its defaults, which readValues fills in only where a kind
            // needs it.
            auto* values = new (S->arena.allocate(sizeof(zorva::host::LiveValues), alignof(zorva::host::LiveValues)))
                zorva::host::LiveValues{};
            e.values = values;
            return readValues(e.kind, *values, why);
        }
        const char* text = va_arg(*ap, const char*);
        // The comma expression sets the reason and yields false, so a refusal stays one statement.
        if (!text) return (why = "null value", false);
        // One pass finds the end and whether the text can stand bare.
        const auto* p = reinterpret_cast<const unsigned char*>(text);
        // Starts false for an empty text, which cannot stand bare and is written as two quotes.
        bool bare = *p != 0;
        for (; *p; ++p) bare &= zorva::host::kBareBytes[*p];
        e.text = copy(text, static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(text)));
        // Only a STR may stand bare; a QSTR is quoted whatever its bytes are. The layout trusts
        // this flag instead of scanning the text again.
        e.bare = bare && e.kind == SSWRITE_VALUE_STR;
        return true;
    }

    // The arguments of an entry of a kind other than STR and QSTR.
    bool readValues(ssParamRecKind kind, zorva::host::LiveValues& v, std::string& why) {
        switch (kind) {
            case SSWRITE_VALUE_STR:
            case SSWRITE_VALUE_QSTR:
                break;  // read by read()
            case SSWRITE_VALUE_VECT_STR: {
                // Each case takes its arguments in separate statements, because their order must
                // be the order of the call. Checks may wait until after that, since a refusal ends
                // the whole record.
                const char* items = va_arg(*ap, const char*);
                int count = va_arg(*ap, int);
                if (!items) return (why = "null value", false);
                if (count < 0) return (why = "negative item count", false);
                auto n = static_cast<std::size_t>(count);
                // Qualified because the local count hides the function.
                if (!EntryReader::count(n, why)) return false;
                auto* out = static_cast<std::string_view*>(
                    S->arena.allocate(n * sizeof(std::string_view), alignof(std::string_view)));
                const char* p = items;
                for (std::size_t i = 0; i < n; ++i) {
                    // The texts lie end to end, each with its terminator. For "a\0bc\0" and a
                    // count of 2, p moves on by 2 and then by 3. The count must not exceed the
                    // texts really there.
                    out[i] = zorva::host::arenaCopy(S, p);
                    p += out[i].size() + 1;
                }
                v.items = {out, n};
                return true;
            }
            case SSWRITE_VALUE_NUM: {
                v.scalar = true;
                double* out = values(1);
                out[0] = va_arg(*ap, double);
                v.re = {out, 1};
                return true;
            }
            case SSWRITE_VALUE_VECT: {
                const double* data = va_arg(*ap, const double*);
                int n = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (n < 0) return (why = "negative length", false);
                if (!count(static_cast<std::size_t>(n), why)) return false;
                // Only cols is set; rows keeps the default of LiveValues. The values are already
                // in order, so they are copied straight.
                v.cols = n;
                double* out = values(static_cast<std::size_t>(n));
                std::copy(data, data + n, out);
                v.re = {out, static_cast<std::size_t>(n)};
                return true;
            }
            case SSWRITE_VALUE_2DMAT: {
                const double* data = va_arg(*ap, const double*);
                v.rows = va_arg(*ap, int);
                v.cols = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (!dims(v.rows, v.cols, why)) return false;
                v.matrix = true;
                // Plain doubles by column, with no type argument to check and no imaginary part.
                return byColumn(v, data, nullptr, false, SS_DOUBLE, why);
            }
            case SSWRITE_VALUE_DTYPE_NUM: {
                const void* data = va_arg(*ap, const void*);
                int dt = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (!validDtype(dt, v, why)) return false;
                v.scalar = true;
                // A complex scalar has its two parts side by side, hence interleaved. The number
                // of values comes from the default rows and cols, which this case does not set.
                return byColumn(v, data, nullptr, true, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_VECT: {
                const void* data = va_arg(*ap, const void*);
                int n = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (n < 0) return (why = "negative length", false);
                if (!validDtype(dt, v, why)) return false;
                v.cols = n;
                return byColumn(v, data, nullptr, true, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_2DMAT: {
                const void* data = va_arg(*ap, const void*);
                v.rows = va_arg(*ap, int);
                v.cols = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!data) return (why = "null value", false);
                if (!dims(v.rows, v.cols, why)) return false;
                if (!validDtype(dt, v, why)) return false;
                v.matrix = true;
                return byColumn(v, data, nullptr, true, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_ML_VECT: {
                const void* re = va_arg(*ap, const void*);
                const void* im = va_arg(*ap, const void*);
                int n = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!re) return (why = "null value", false);
                if (n < 0) return (why = "negative length", false);
                if (!validDtype(dt, v, why)) return false;
                v.cols = n;
                // Here the parts come in two arrays, so interleaved is false and im may be null.
                return byColumn(v, re, im, false, v.dtype, why);
            }
            case SSWRITE_VALUE_DTYPE_ML_2DMAT: {
                const void* re = va_arg(*ap, const void*);
                const void* im = va_arg(*ap, const void*);
                v.rows = va_arg(*ap, int);
                v.cols = va_arg(*ap, int);
                int dt = va_arg(*ap, int);
                if (!re) return (why = "null value", false);
                if (!dims(v.rows, v.cols, why)) return false;
                if (!validDtype(dt, v, why)) return false;
                v.matrix = true;
                return byColumn(v, re, im, false, v.dtype, why);
            }
        }
        // Reached by STR and QSTR, which read() handles itself, and by a kind without a case.
        why = "unknown kind";
        return false;
    }
};

// Refuses the record: the host's diagnostic, naming the writer (call), as the error status.
int refuse(SimStruct* S, const char* call, std::string why) {
    // The text reads like "ssWriteRTWParamSettings: entry 2 (Gain): null value". The 0 is what the
    // writer returns on failure, so callers can return this call directly.
    zorva::host::setHostError(S, call + (": " + why));
    return 0;
}

}  // namespace

extern "C" int_T ssWriteRTWParamSettings(SimStruct* S, int_T n, int_T paramType, const char_T* settingName, ...) {
    if (!zorva::host::allowedIn(S, __func__)) return 0;
    // The flag is set only on success, so a refused record does not count as the first one.
    if (S->recordWritten) {
        zorva::host::fault(S, __func__, "a second settings record in one mdlRTW");
        return 0;
    }
    if (S->host->services.writerFails) return refuse(S, __func__, "the host's settings writer failed");
    if (n < 0) return refuse(S, __func__, "negative entry count " + std::to_string(n));

    // Where the record's storage begins, kept first in it, so that releaseRecord can give all of
    // it back at once.
    zorva::host::Arena::Mark from = S->arena.mark();
    auto* storage = new (S->arena.allocate(sizeof(zorva::host::RecordStorage), alignof(zorva::host::RecordStorage)))
        zorva::host::RecordStorage{from, from};
    std::vector<zorva::host::LiveSettingsEntry, zorva::host::ArenaAllocator<zorva::host::LiveSettingsEntry>> entries(
        zorva::host::ArenaAllocator<zorva::host::LiveSettingsEntry>(S->arena));
    // A claim of 5000 reserves room for 1024 entries, and the vector grows only as entries really
    // arrive.
    entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), 1024));  // n is only a claim
    va_list ap;
    va_start(ap, settingName);
    EntryReader reader{&ap, S};
    for (int i = 0; i < n; ++i) {
        // The first entry's kind and name are the named arguments; every other one's come in turn.
        int kind = i == 0 ? paramType : va_arg(ap, int);
        auto where = [i] { return "entry " + std::to_string(i + 1); };
        // Must come before the kind is cast and used, since it decides which arguments are read
        // next. The test relies on the enumerators lying in order between these two.
        if (kind < SSWRITE_VALUE_STR || kind > SSWRITE_VALUE_DTYPE_ML_2DMAT) {
            va_end(ap);
            return refuse(S, __func__, where() + ": kind " + std::to_string(kind) + " is not a settings kind");
        }
        const char* name = i == 0 ? settingName : va_arg(ap, const char*);
        if (!name || !*name) {
            va_end(ap);
            return refuse(S, __func__, where() + ": empty entry name");
        }
        // The reference holds for this round only: a later emplace_back may move the entries.
        zorva::host::LiveSettingsEntry& e = entries.emplace_back();  // filled in place
        e.kind = static_cast<ssParamRecKind>(kind);
        e.name = reader.copy(name, std::strlen(name));
        std::string why;
        if (!reader.read(e, why)) {
            // Each way out after va_start has to end the list first, so this stands before the
            // return.
            va_end(ap);
            return refuse(S, __func__, where() + " (" + std::string(e.name) + "): " + why);
        }
    }
    va_end(ap);
    // Reached only when every entry was read, so a refusal leaves the flag, the record and its
    // storage mark as they were. With n of 0 the loop does not run, the named kind and name are
    // ignored, and an empty record is stored.
    S->recordWritten = true;
    S->record.emplace(entries.data(), entries.size());  // the entries stay in the arena
    // Marked last, so that the range from the first mark covers the entries, their texts and their
    // values.
    storage->to = S->arena.mark();
    S->recordStorage = storage;
    return 1;
}
