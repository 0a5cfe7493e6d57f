// The settings writer (each kind's calling form and each refusal), the layout of the
// code-generation file and its reader.
#include "harness.hpp"

#include <zhost/call.hpp>
#include <zhost/settings.hpp>
#include <zrun/diff.hpp>

#include <cctype>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

// The members are built in the order they stand and destroyed in reverse. The SimStruct is made
// from the host and the account above it and goes before they do; moved above them, it would be
// handed objects that do not exist yet.
struct WriterFixture : ::testing::Test {
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    std::unique_ptr<SimStruct> S = zorva::host::makeSimStruct(host, account, "B", "Writer", "Writer", {});

    // Dereferences the record, so it may be called only after a write that succeeded. A refused
    // write leaves no record, which is why the tests assert the writer's result first.
    std::string layout() const { return zorva::host::layoutRecord(*S->record, ""); }
};

// One call carries one entry of each of eleven kinds. An entry is a kind, a name and then as many
// arguments as its kind needs: one for a text, a pointer and a count for a vector, a pointer with
// rows and columns for a matrix, and a DTINFO at the end for the typed kinds. A wrong number of
// arguments for one entry would shift the reading of all that follow it.
TEST_F(WriterFixture, EveryKindTakesItsCallingForm) {
    zorva::host::CallScope scope(S.get(), zorva::host::Method::RTW);
    const double vec[3] = {1, 2.5, -3};
    const double mat[4] = {1, 3, 2, 4};  // by column: [1 2; 3 4]
    const std::int16_t i16[2] = {-7, 9};
    // Stored by column like mat, with element (r, c) at r + 2 * c. Row 0 is therefore items 0 and
    // 2, giving 1, 2, and row 1 is items 1 and 3, giving 3, 4. Typed and untyped matrices must
    // come out the same.
    const std::uint8_t u8[4] = {1, 3, 2, 4};
    // The ML kinds take real and imaginary parts as two separate arrays, paired by index: re[0]
    // with im[0] gives 1+2i, and re[1] with im[1] gives 3-4i. The second pair shows that a
    // negative imaginary part brings its own sign, with no plus before it.
    const double re[2] = {1, 3};
    const double im[2] = {2, -4};
    const std::int32_t one = 42;
    // Passed as both the real and the imaginary part of a 1 x 1 matrix, so only the first item is
    // read from each and the entry reads 1.5+1.5i. The -2 must not show up in the layout.
    const double cplx[2] = {1.5, -2};
    // Two texts lie back to back, each with its own terminator: 7 bytes in all, the last
    // terminator coming from the literal itself. Only the count of 2 given with the pointer tells
    // the writer where the list stops.
    const char items[] = "ab\0c d";
    int ok = ssWriteRTWParamSettings(
        S.get(), 11, SSWRITE_VALUE_STR, "Str", "word", SSWRITE_VALUE_QSTR, "QStr", "word", SSWRITE_VALUE_VECT_STR,
        "VStr", items, 2, SSWRITE_VALUE_NUM, "Num", 0.1, SSWRITE_VALUE_VECT, "Vect", vec, 3, SSWRITE_VALUE_2DMAT, "Mat",
        mat, 2, 2, SSWRITE_VALUE_DTYPE_NUM, "DNum", &one, DTINFO(SS_INT32, 0), SSWRITE_VALUE_DTYPE_VECT, "DVect", i16,
        2, DTINFO(SS_INT16, 0), SSWRITE_VALUE_DTYPE_2DMAT, "DMat", u8, 2, 2, DTINFO(SS_UINT8, 0),
        SSWRITE_VALUE_DTYPE_ML_VECT, "MLVect", re, im, 2, DTINFO(SS_DOUBLE, 1), SSWRITE_VALUE_DTYPE_ML_2DMAT, "MLMat",
        cplx, cplx, 1, 1, DTINFO(SS_DOUBLE, 1));
    // Fatal on failure, because layout() below dereferences the record, which exists only after a
    // successful write.
    ASSERT_EQ(ok, 1) << (S->errorStatus ? S->errorStatus : "");
    EXPECT_EQ(S->errorStatus, nullptr);
    // The same word is given to Str and QStr, so the two lines differ only by the kind: a plain
    // text stands bare when it can, a quoted one has its quotes regardless. Whole doubles are laid
    // out without a decimal point and 0.1 in its short form.
    EXPECT_EQ(layout(),
              "SFcnParamSettings {\n"
              "  Str word\n"
              "  QStr \"word\"\n"
              "  VStr [\"ab\", \"c d\"]\n"
              "  Num 0.1\n"
              "  Vect [1, 2.5, -3]\n"
              "  Mat [1, 2; 3, 4]\n"
              "  DNum 42\n"
              "  DVect [-7, 9]\n"
              "  DMat [1, 2; 3, 4]\n"
              "  MLVect [1+2i, 3-4i]\n"
              "  MLMat [1.5+1.5i]\n"
              "}\n");
}

// A 2 x 0 matrix has two empty rows, so one semicolon stands between nothing and nothing. A 0 x 3
// matrix has no row at all and is laid out as a plain empty list, the same as a vector of length
// 0; its column count does not survive in the text.
TEST_F(WriterFixture, MatricesWithoutColumnsOrRowsReadBack) {
    zorva::host::CallScope scope(S.get(), zorva::host::Method::RTW);
    // No item of it is read, but the pointer must not be null: the writer refuses a null value, as
    // the refusal cases below show.
    const double none[1] = {0};
    ASSERT_EQ(ssWriteRTWParamSettings(S.get(), 3, SSWRITE_VALUE_2DMAT, "NoCols", none, 2, 0, SSWRITE_VALUE_2DMAT,
                                      "NoRows", none, 0, 3, SSWRITE_VALUE_VECT, "NoItems", none, 0),
              1);
    EXPECT_EQ(layout(), "SFcnParamSettings {\n  NoCols [; ]\n  NoRows []\n  NoItems []\n}\n");
    // The reader takes whole blocks, so the record is wrapped in one before it is read back.
    auto blocks = zorva::host::readCodegenFile("Block {\n" + zorva::host::layoutRecord(*S->record, "  ") + "}\n");
    ASSERT_EQ(blocks.size(), 1u);
    const auto& s = blocks[0].settings;
    ASSERT_EQ(s.size(), 3u);
    ASSERT_EQ(s[0].value.rows.size(), 2u);
    EXPECT_TRUE(s[0].value.rows[0].empty() && s[0].value.rows[1].empty());
    // With no rows to look at, the list flag is what tells an empty list from a single value.
    EXPECT_TRUE(s[1].value.list && s[1].value.rows.empty());
    // An empty row may stand between semicolons, but inside a row a comma needs an item on both
    // sides, and two items need a comma between them.
    for (const char* bad : {"[1, ]", "[, 1]", "[1 2]"})
        EXPECT_THROW(zorva::host::readCodegenFile(std::string("Block {\n  A ") + bad + "\n}\n"), zorva::host::ReadError)
            << bad;
}

// The write function makes one bad call on the SimStruct it is given and returns the writer's
// answer. The expected words are searched for anywhere in the diagnostic, so they need not be its
// beginning or the whole of it.
struct Refusal {
    const char* what;
    std::function<int(SimStruct*)> write;
    const char* says;
};

// Each refusal has to show in three places: a result of 0, an error status that gives the reason,
// and no record, not even one with the entries that were good.
TEST_F(WriterFixture, RefusesMalformedEntriesWithADiagnosticAndWritesNothing) {
    const std::vector<Refusal> cases = {
        {"empty name", [](SimStruct* s) { return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_STR, "", "x"); },
         "empty entry name"},
        {"null name",
         [](SimStruct* s) { return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_STR, (const char*)nullptr, "x"); },
         "empty entry name"},
        {"null text",
         [](SimStruct* s) { return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_STR, "A", (const char*)nullptr); },
         "null value"},
        {"null vector",
         [](SimStruct* s) { return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_VECT, "A", (const double*)nullptr, 2); },
         "null value"},
        {"negative length",
         [](SimStruct* s) {
             // One real value stands behind the pointer, so that the negative length is the only
             // thing wrong with the call.
             double v = 1;
             return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_VECT, "A", &v, -1);
         },
         "negative length"},
        {"negative rows",
         [](SimStruct* s) {
             double v = 1;
             return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_2DMAT, "A", &v, -1, 1);
         },
         "negative dimension"},
        {"kind 11", [](SimStruct* s) { return ssWriteRTWParamSettings(s, 1, 11, "A", "x"); },
         "kind 11 is not a settings kind"},
        {"kind -1", [](SimStruct* s) { return ssWriteRTWParamSettings(s, 1, -1, "A", "x"); },
         "kind -1 is not a settings kind"},
        {"second entry bad",
         [](SimStruct* s) {
             // The first entry is well formed and the second is not. The diagnostic counts entries
             // from 1, hence "entry 2", and the good first entry must not be left behind as a
             // record of its own.
             return ssWriteRTWParamSettings(s, 2, SSWRITE_VALUE_STR, "A", "x", SSWRITE_VALUE_STR, "", "y");
         },
         "entry 2: empty entry name"},
        {"custom dtype",
         [](SimStruct* s) {
             int v = 0;
             return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_DTYPE_NUM, "A", &v, DTINFO(16, 0));
         },
         "not a built-in type"},
        {"negative count", [](SimStruct* s) { return ssWriteRTWParamSettings(s, -1, SSWRITE_VALUE_STR, "A"); },
         "negative entry count"},
        // rows x cols beyond what a size can hold once counted in bytes: refused before any room is taken
        {"huge matrix",
         [](SimStruct* s) {
             // 2^30 rows by 2^30 columns are 2^60 values, far past what a 32-bit int holds, so the
             // product has to be formed in a wider type. At 8 bytes a value it would be 2^63
             // bytes. Only one value lies behind the pointer, so the refusal must also come before
             // any item is read.
             double v = 1;
             return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_2DMAT, "A", &v, 1 << 30, 1 << 30);
         },
         "values, more than the"},
        {"huge vector",
         [](SimStruct* s) {
             // 2^30 doubles are 8 GiB, which a 64-bit size can count. This case is therefore
             // refused by a limit on the number of values and not by an overflow, yet with the
             // same words as the matrix.
             double v = 1;
             return ssWriteRTWParamSettings(s, 1, SSWRITE_VALUE_VECT, "A", &v, 1 << 30);
         },
         "values, more than the"},
    };
    // Every case gets a SimStruct of its own. An error status left by one case would otherwise
    // satisfy the check of the next, and the fixture's SimStruct is left untouched for the same
    // reason.
    for (const auto& c : cases) {
        auto fresh = zorva::host::makeSimStruct(host, account, "B", "Writer", "Writer", {});
        zorva::host::CallScope scope(fresh.get(), zorva::host::Method::RTW);
        EXPECT_EQ(c.write(fresh.get()), 0) << c.what;
        // Fatal, because the next check builds a std::string from this pointer, and doing that
        // from null is undefined.
        ASSERT_NE(fresh->errorStatus, nullptr) << c.what;
        EXPECT_NE(std::string(fresh->errorStatus).find(c.says), std::string::npos)
            << c.what << ": " << fresh->errorStatus;
        EXPECT_FALSE(fresh->record) << c.what;
    }
}

// The entry itself is well formed, so the failure can come only from the host's switch. The switch
// is set after the SimStruct was made and still takes effect, which shows that it is looked up at
// the time of the write.
TEST_F(WriterFixture, AFailingHostWriterSetsTheErrorStatus) {
    host.services.writerFails = true;
    zorva::host::CallScope scope(S.get(), zorva::host::Method::RTW);
    EXPECT_EQ(ssWriteRTWParamSettings(S.get(), 1, SSWRITE_VALUE_STR, "A", "x"), 0);
    EXPECT_NE(S->errorStatus, nullptr);
    EXPECT_FALSE(S->record);
}

TEST(Arena, ARewindGivesBackExactlyTheRunSinceItsMarkAndOnlyWhileNothingFollowedIt) {
    // Aligned as strictly as any standard type needs, so that the offsets in the room alone decide
    // how much an aligned request has to skip.
    alignas(std::max_align_t) std::byte room[64];
    zorva::host::Arena arena(room, sizeof room);
    // Takes 8 of the 64 bytes ahead of the mark. The text needs 5 of them with its terminator, and
    // it must come through the rewind below unharmed.
    auto* before = static_cast<char*>(arena.allocate(8, 1));
    std::memcpy(before, "kept", 5);
    const auto from = arena.mark();
    // Room inside, a piece of the usual kind and a piece of its own for a large request.
    for (std::size_t bytes : {16, 200, 4000}) std::memset(arena.allocate(bytes, 8), 0x5a, bytes);
    // A rewind takes both ends of the run. The end mark lets the arena see whether it still stands
    // where the run stopped; if it does not, later storage would be lost with the run.
    const auto to = arena.mark();
    EXPECT_FALSE(arena.at(from));
    EXPECT_TRUE(arena.at(to));
    ASSERT_TRUE(arena.rewind(from, to));
    EXPECT_TRUE(arena.at(from)) << "the arena stands where it stood at the mark";
    EXPECT_STREQ(before, "kept") << "what came before the mark stays";
    // The room given back serves the next requests; the pieces went back to the heap (a memory
    // checker sees a double release or a leak here).
    std::memset(arena.allocate(300, 8), 1, 300);

    const auto from2 = arena.mark();
    std::memset(arena.allocate(40, 8), 2, 40);
    const auto to2 = arena.mark();
    // A mere 3 bytes after the end mark are enough to block the rewind. It must then answer false
    // and change nothing: the text stays readable, and the arena does not stand at the start of
    // the run.
    auto* after = static_cast<char*>(arena.allocate(3, 1));
    std::memcpy(after, "on", 3);
    EXPECT_FALSE(arena.rewind(from2, to2)) << "something was allocated after the run: nothing goes back";
    EXPECT_STREQ(after, "on");
    EXPECT_FALSE(arena.at(from2));
}

TEST(Arena, UsedCountsWhatWasHandedOutTheRoomWholeOnceThePiecesServe) {
    // The expected counts include the bytes skipped for alignment. After 10 bytes, a request of 8
    // aligned to 8 starts at 16 and ends at 24; 40 more end exactly at 64. The large request
    // counts 3008, its 3000 bytes and 8 to align them.
    struct Step {
        const char* what;
        std::size_t bytes, align;
        std::size_t used;  // after the step
    };
    // A room of 64: requests in it count as they go; a piece that serves the next counts the room
    // whole and what it handed out; a large request's own piece counts whole beside the current one.
    const std::vector<Step> steps = {
        {"in the room", 10, 1, 10},
        {"aligned in the room", 8, 8, 24},
        {"to the room's end", 40, 1, 64},
        {"an empty request at the end", 0, 1, 64},
        {"a piece", 16, 8, 64 + 16},
        {"more from the piece", 4, 4, 64 + 20},
        {"a piece of its own", 3000, 8, 64 + 20 + 3000 + 8},
    };
    alignas(std::max_align_t) std::byte room[64];
    zorva::host::Arena arena(room, sizeof room);
    EXPECT_EQ(arena.used(), 0u);
    for (const auto& s : steps) {
        EXPECT_NE(arena.allocate(s.bytes, s.align), nullptr) << s.what;
        // A piece of its own holds its request and the room to align it.
        EXPECT_EQ(arena.used(), s.used) << s.what;
    }
    // The large request did not replace the current piece. This one carries on there at offset 20,
    // skips 4 bytes to reach 24 and takes 100, so the sum grows by 104.
    arena.allocate(100, 8);
    EXPECT_EQ(arena.used(), 64 + 20 + 3008 + 4 + 100) << "aligned up from 84 in the piece, then 100";

    // Without a room every request is a piece's; an empty one still gets a place.
    zorva::host::Arena none(zorva::host::Arena::noRoom(), 0);
    // An empty request has to yield a usable pointer even when the arena has no room at all, and
    // it adds nothing to the count. The 24 bytes asked for next are then the whole of it.
    EXPECT_NE(none.allocate(0, 8), nullptr);
    EXPECT_EQ(none.used(), 0u);
    EXPECT_NE(none.allocate(24, 8), nullptr);
    EXPECT_EQ(none.used(), 24u);
}

TEST(Arena, ListsGrowFromTheArenaGivenKeepingTheirItems) {
    using zorva::host::ArenaVector;
    alignas(std::max_align_t) std::byte room[256];
    zorva::host::Arena arena(room, sizeof room);
    // Copies a list into a std::vector so that it can be compared with, and printed beside, an
    // expected one.
    auto items = [](const auto& v) { return std::vector<int>(v.begin(), v.end()); };

    // The list is given the arena in each call that may need storage. A hundred 4-byte ints are
    // 400 bytes against a room of 256, so the list must move to a piece on the way and carry its
    // items along.
    ArenaVector<int> v;
    EXPECT_TRUE(v.empty());
    for (int i = 0; i < 100; ++i) v.push_back(i, arena);  // past the room, into a piece
    std::vector<int> upTo100(100);
    for (int i = 0; i < 100; ++i) upTo100[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(items(v), upTo100);
    // Only a lower bound: room held beyond the list's size, or storage it has outgrown, may be
    // counted too.
    EXPECT_GE(arena.used(), 100 * sizeof(int)) << "the storage is the arena's";

    // Going from 100 to 103 adds the indexes 100 to 102, so 99 is the last old item and 102 the
    // last new one. Shrinking to 2 afterwards keeps the items at the front.
    v.resize(103, arena);
    EXPECT_EQ(v.size(), 103u);
    EXPECT_EQ(v[99], 99) << "resizing keeps the items";
    EXPECT_EQ(v[102], 0) << "new items are value-initialized";
    v.resize(2, arena);
    EXPECT_EQ(items(v), (std::vector<int>{0, 1}));
    v.assign(3, 7, arena);
    EXPECT_EQ(items(v), (std::vector<int>{7, 7, 7}));
    const int given[] = {4, 5, 6};
    v.assign(given, given + 3, arena);
    EXPECT_EQ(items(v), (std::vector<int>{4, 5, 6}));
    // The arena comes first, and what follows it goes to the new item. The reference returned must
    // be to the item in the list and not to a temporary, which comparing the addresses shows.
    int& last = v.emplace_back(arena, 9);
    EXPECT_EQ(&last, &v.back());

    // Room reserved serves every item up to it without asking the arena again.
    ArenaVector<int> reserved;
    reserved.reserve(20, arena);
    // The mark is taken after the reserve. If one of the 20 additions asked the arena for storage,
    // the arena would no longer stand at it.
    const auto mark = arena.mark();
    for (int i = 0; i < 20; ++i) reserved.push_back(i, arena);
    EXPECT_TRUE(arena.at(mark));
    // Clearing drops the items but keeps the storage, so the capacity is still the 20 reserved.
    reserved.clear();
    EXPECT_TRUE(reserved.empty());
    EXPECT_EQ(reserved.capacity(), 20u);

    // A move takes the items and leaves the source empty.
    ArenaVector<int> moved(std::move(v));
    EXPECT_EQ(items(moved), (std::vector<int>{4, 5, 6, 9}));
    EXPECT_TRUE(v.empty());
    // Neither move is given an arena, so the storage is handed over as it is. This one goes back
    // into the list emptied above, which must still be fit to receive it.
    v = std::move(moved);
    EXPECT_EQ(items(v), (std::vector<int>{4, 5, 6, 9}));
    EXPECT_TRUE(moved.empty());

    // Lists of lists (a port's dimensions in its list of ports) keep the inner items as the outer
    // list grows.
    ArenaVector<std::optional<ArenaVector<int>>> ports;
    for (int p = 0; p < 40; ++p) {
        const int dims[] = {p, p + 1};
        // Adds an empty optional first, then builds the inner list in place from the two
        // dimensions. The array of dimensions ends with each turn of the loop, so the list must
        // hold copies; the second loop reads them when all the arrays have gone.
        ports.emplace_back(arena).emplace(dims, dims + 2, arena);
    }
    for (int p = 0; p < 40; ++p)
        EXPECT_EQ(items(*ports[static_cast<std::size_t>(p)]), (std::vector<int>{p, p + 1})) << "port " << p;
}

TEST(Arena, FirstPiecesComeFromTheHostsCacheAndGoBackToIt) {
    // Small requests that outgrow the room behind the SimStruct take a first piece.
    auto outgrow = [](SimStruct* S) {
        // A text of 47 characters and its terminator make up the step of 48. The loop runs until
        // the copies add up to more than the default room, whatever its size, so at least one of
        // them needs a piece.
        for (std::size_t used = 0; used <= SimStruct::defaultRoomBytes; used += 48)
            zorva::host::arenaCopy(S, std::string(47, 'x'));
    };
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    const std::size_t kept = zorva::host::kAddressSanitized ? 0 : 1;  // every release reaches the checker there
    {
        // The braces matter: the SimStruct gives its pieces back when it is destroyed, so the
        // cache is empty inside them and is looked at again only after they close.
        auto S = zorva::host::makeSimStruct(host, account, "A", "Mod_X", "Mod_X", {});
        outgrow(S.get());
        EXPECT_EQ(host.pieces.size(), 0u);
    }
    EXPECT_EQ(host.pieces.size(), kept) << "the SimStruct's first piece is kept for the next";
    {
        auto S = zorva::host::makeSimStruct(host, account, "B", "Mod_X", "Mod_X", {});
        outgrow(S.get());
        EXPECT_EQ(host.pieces.size(), 0u) << "the next SimStruct that grows takes it";
        // A large request gets a piece of its own, of its size, kept as the cache's larger piece.
        zorva::host::arenaCopy(S.get(), std::string(3000, 'y'));
    }
    // Two pieces came back this time, but the size counts first pieces only, so it does not rise
    // to two with the larger one.
    EXPECT_EQ(host.pieces.size(), kept);
    {
        // A large request that a first piece holds takes a kept one as its own, and gives it back.
        auto S = zorva::host::makeSimStruct(host, account, "C", "Mod_X", "Mod_X", {});
        // This copy takes the kept piece as its own although no small request has outgrown the
        // room yet. The small copy after it must still find its place without disturbing the 700
        // characters.
        std::string_view copy = zorva::host::arenaCopy(S.get(), std::string(700, 'z'));
        EXPECT_EQ(copy, std::string(700, 'z'));
        EXPECT_EQ(host.pieces.size(), 0u) << "the kept piece serves it";
        EXPECT_EQ(zorva::host::arenaCopy(S.get(), "small"), "small") << "the room still serves the small ones";
    }
    EXPECT_EQ(host.pieces.size(), kept);

    // A cache used directly shows who owns a piece. It owns those it accepts; when it refuses one,
    // the caller still has to delete it. One taken back out is the caller's again, and those left
    // inside have to be released with the cache.
    zorva::host::PieceCache cache;
    std::size_t taken = 0;
    for (int i = 0; i < 20; ++i) {
        void* p = ::operator new(zorva::host::PieceCache::pieceBytes);
        if (cache.keep(p))
            ++taken;
        else
            ::operator delete(p);
    }
    EXPECT_EQ(taken, cache.size());
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, 20u) << "the cache holds a few pieces at most";
    void* back = cache.take();
    EXPECT_NE(back, nullptr);
    EXPECT_EQ(cache.size(), taken - 1);
    ::operator delete(back);
}

// The piece a large request took (a kind's record) serves the next one of that size or less, each
// time with what that request wrote; a larger request takes a piece of its own, kept in its place.
TEST(Arena, ALargePieceGivenBackServesTheNextRequestItHolds) {
    if (zorva::host::kAddressSanitized) GTEST_SKIP() << "every release reaches the checker there";
    zorva::host::Host host;
    zorva::host::BlockAccount account;
    // Each time the SimStruct has gone, the C heap is asked for as much: a piece it got back
    // would serve that request, and the next copy would not land in it again.
    std::vector<std::unique_ptr<char[]>> held;
    // Returns where a copy lay in a SimStruct that is already destroyed, so the pointer serves for
    // comparison only and must not be read through. The contents are checked while the SimStruct
    // is still there.
    auto largeCopy = [&](std::size_t n, char c) {
        const void* at = nullptr;
        {
            auto S = zorva::host::makeSimStruct(host, account, "A", "Mod_X", "Mod_X", {});
            std::string_view copy = zorva::host::arenaCopy(S.get(), std::string(n, c));
            EXPECT_EQ(copy, std::string(n, c)) << n;
            at = copy.data();
        }
        held.push_back(std::make_unique<char[]>(n));
        return at;
    };
    // One larger piece is kept at a time. The one made for 6000 bytes serves 6000 and 5000; 20000
    // does not fit, so a new piece is made and takes its place, and that one serves the last
    // request.
    const void* first = largeCopy(6000, 'a');
    EXPECT_EQ(largeCopy(6000, 'b'), first) << "the same size: the kept piece";
    EXPECT_EQ(largeCopy(5000, 'c'), first) << "a smaller one: the kept piece";
    const void* larger = largeCopy(20000, 'd');
    EXPECT_NE(larger, first) << "a larger one: a piece of its own";
    EXPECT_EQ(largeCopy(20000, 'e'), larger) << "kept in the place of the smaller";

    zorva::host::PieceCache cache;
    EXPECT_EQ(cache.takeLarge(1), nullptr) << "none kept yet";
    void* small = ::operator new(4096);
    cache.keepLarge(small, 4096);
    // A request that the kept piece cannot hold leaves it in the cache, which is why the exact fit
    // of 4096 still finds it two steps later.
    EXPECT_EQ(cache.takeLarge(5000), nullptr) << "kept, but too small";
    cache.keepLarge(::operator new(2048), 2048);  // smaller than the kept one: deleted
    EXPECT_EQ(cache.takeLarge(4096), small);
    EXPECT_EQ(cache.takeLarge(1), nullptr) << "taken";
    cache.keepLarge(small, 4096);
    // A larger piece would normally take the place of the kept one. Past the limit it must not, so
    // the piece of 4096 bytes is still there to be taken, and once taken it is the test's to
    // delete.
    cache.keepLarge(::operator new(zorva::host::PieceCache::largestKept + 1), zorva::host::PieceCache::largestKept + 1);
    EXPECT_EQ(cache.takeLarge(4096), small) << "a piece past the largest kept goes back to the heap";
    ::operator delete(small);
}

TEST_F(WriterFixture, ReleasingTheRecordGivesItsStorageBackWhenNothingFollowedIt) {
    std::vector<double> many(2000, 0.5);  // a piece of its own
    struct Case {
        const char* what;
        bool allocateAfter;  // something else takes arena storage after the record
        bool givenBack;
    };
    // The two cases differ only in whether a copy follows the record in the arena. In both the
    // record must go; its storage can be given back only when nothing lies after it, as with the
    // rewind tested above.
    for (const Case& c :
         {Case{"nothing after the record", false, true}, Case{"a copy in the arena after the record", true, false}}) {
        auto fresh = zorva::host::makeSimStruct(host, account, "B", "Writer", "Writer", {});
        // Taken before the first write, so standing here again after the release means that
        // nothing of the record is left in the arena.
        const auto before = fresh->arena.mark();
        std::string_view later;
        {
            zorva::host::CallScope scope(fresh.get(), zorva::host::Method::RTW);
            ASSERT_EQ(ssWriteRTWParamSettings(fresh.get(), 2, SSWRITE_VALUE_STR, "Mode", "fast", SSWRITE_VALUE_VECT,
                                              "Table", many.data(), static_cast<int>(many.size())),
                      1)
                << c.what;
            if (c.allocateAfter) later = zorva::host::arenaCopy(fresh.get(), "still here");
        }
        ASSERT_TRUE(fresh->record) << c.what;
        // The numbers are held in the values of the second entry. Checking their count first makes
        // sure that there was a large piece to give back.
        EXPECT_EQ((*fresh->record)[1].values->re.size(), many.size()) << c.what;
        zorva::host::releaseRecord(fresh.get());
        EXPECT_FALSE(fresh->record) << c.what;
        EXPECT_EQ(fresh->recordStorage, nullptr) << c.what;
        EXPECT_EQ(fresh->arena.at(before), c.givenBack) << c.what;
        if (c.allocateAfter) {
            EXPECT_EQ(later, "still here") << c.what;
        }
        // The SimStruct goes on as before: another mdlRTW writes another record.
        fresh->recordWritten = false;
        zorva::host::CallScope scope(fresh.get(), zorva::host::Method::RTW);
        ASSERT_EQ(ssWriteRTWParamSettings(fresh.get(), 1, SSWRITE_VALUE_QSTR, "Again", "yes"), 1) << c.what;
        EXPECT_EQ(zorva::host::layoutRecord(*fresh->record, ""), "SFcnParamSettings {\n  Again \"yes\"\n}\n") << c.what;
    }
}

TEST_F(WriterFixture, ReleasingTheRecordGivesBackTheRoomOfAnEmptyBufferList) {
    // An account of its own, so that the list of live buffers holds only what this test allocates
    // and its capacity can be checked exactly.
    zorva::host::BlockAccount own;
    auto fresh = zorva::host::makeSimStruct(host, own, "B", "Writer", "Writer", {});
    void* held = nullptr;
    {
        zorva::host::CallScope scope(fresh.get(), zorva::host::Method::RTW);
        void* buffers[5];
        // Five allocations make the list of live buffers take room, and freeing them empties it
        // without giving that room up. The two assertions that follow pin down this state, since
        // releasing the record is expected to change it.
        for (void*& b : buffers) b = mxMalloc(24);
        for (void* b : buffers) mxFree(b);
        ASSERT_TRUE(own.live.empty());
        ASSERT_GT(own.live.capacity(), 0u);
        ASSERT_EQ(ssWriteRTWParamSettings(fresh.get(), 1, SSWRITE_VALUE_STR, "A", "x"), 1);
    }
    zorva::host::releaseRecord(fresh.get());
    EXPECT_EQ(own.live.capacity(), 0u) << "an empty list keeps no room";
    EXPECT_EQ(own.leaks(), 0u);

    {
        zorva::host::CallScope scope(fresh.get(), zorva::host::Method::Terminate);
        held = mxMalloc(24);
    }
    zorva::host::releaseRecord(fresh.get());  // with no record: only the list is looked at
    ASSERT_EQ(own.leaks(), 1u) << "a buffer still held stays listed";
    EXPECT_EQ(own.live[0].first, held);
    // mxFree is given no SimStruct; the open scope decides whose list it searches. The buffer has
    // to be freed within a scope of the block that allocated it, or it would count as foreign.
    zorva::host::CallScope scope(fresh.get(), zorva::host::Method::Terminate);
    mxFree(held);
    EXPECT_EQ(own.leaks(), 0u);
    EXPECT_TRUE(own.faults().empty());
}

TEST(Layout, StrStandsBareOnlyAsOneToken) {
    // Letters, digits and the bytes _ . + - may stand bare. An empty text needs its quotes to be
    // seen at all, and a space or a brace would otherwise split the value or close the record.
    // Control bytes without a short escape are written in hexadecimal.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"TIM1", "TIM1"},       {"10", "10"},           {"-1.5e+3", "-1.5e+3"},
        {"a_b.c", "a_b.c"},     {"", "\"\""},           {"10 kHz", "\"10 kHz\""},
        {"a\"b", "\"a\\\"b\""}, {"a\\b", "\"a\\\\b\""}, {"x\ny", "\"x\\ny\""},
        {"{", "\"{\""},         {"}", "\"}\""},         {"tab\t", "\"tab\\t\""},
        {"\r", "\"\\r\""},      {"\x01", "\"\\x01\""},
    };
    for (const auto& [text, laid] : cases) {
        zorva::host::SettingsEntry e;
        e.name = "E";
        e.text = text;
        EXPECT_EQ(zorva::host::layoutValue(e), laid) << "text: " << text;
    }
}

// Arbitrary texts survive the layout and the reader byte for byte; no text ends a record early or
// adds an entry.
TEST(Reader, ReadsEveryTextBackByteForByte) {
    std::vector<std::string> texts = {"",
                                      " ",
                                      "plain",
                                      "two words",
                                      "\"quoted\"",
                                      "{",
                                      "}",
                                      "} }\nBlock {",
                                      "back\\slash",
                                      "line\nbreak\r\n",
                                      "\t",
                                      "SFcnParamSettings {",
                                      "\x7f\x01\x1f",
                                      "\xc3\xa9t\xc3\xa9"};
    // The fixed seed makes a failure repeat with the same texts under the same standard library.
    // Lengths run from 0 to 40 and bytes from 1 to 255, so the null byte is left out.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> len(0, 40), byte(1, 255);
    for (int i = 0; i < 200; ++i) {
        std::string t;
        for (int n = len(rng); n > 0; --n) t += static_cast<char>(byte(rng));
        texts.push_back(t);
    }
    std::vector<zorva::host::SettingsEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        zorva::host::SettingsEntry e;
        // Even entries are plain and odd ones quoted, so the random texts go through both ways of
        // laying out a text.
        e.kind = i % 2 ? SSWRITE_VALUE_QSTR : SSWRITE_VALUE_STR;
        e.name = "E" + std::to_string(i);
        e.text = texts[i];
        entries.push_back(e);
    }
    // The block's name needs escapes too, and a second block without settings follows. If a text
    // closed the record early, the number of blocks or of entries would no longer be right.
    std::string file = "Block {\n  Type \"S-Function\"\n  Name " + zorva::host::quote("<Root>/a \"b\"") + "\n" +
                       zorva::host::layoutRecord(entries, "  ") + "}\nBlock {\n  Name x\n}\n";
    auto blocks = zorva::host::readCodegenFile(file);
    ASSERT_EQ(blocks.size(), 2u);
    ASSERT_TRUE(blocks[0].hasSettings);
    EXPECT_FALSE(blocks[1].hasSettings);
    ASSERT_NE(blocks[0].field("Name"), nullptr);
    EXPECT_EQ(blocks[0].field("Name")->text, "<Root>/a \"b\"");
    ASSERT_EQ(blocks[0].settings.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(blocks[0].settings[i].name, "E" + std::to_string(i));
        EXPECT_EQ(blocks[0].settings[i].value.text, texts[i]) << "entry " << i;
    }
}

// Writer and reader share one rule for what stands bare: every byte, in a text of its own and
// inside a token, is laid out bare or quoted and read back the same way.
TEST(Reader, TakesEveryTextBackTheWayTheWriterLaidItOut) {
    std::vector<zorva::host::SettingsEntry> entries;
    // The counter is an int, since an unsigned char would wrap to 0 after 255 and the loop would
    // not end. Two texts for each of the 255 bytes make 510 entries.
    for (int c = 1; c < 256; ++c)
        for (std::string text :
             {std::string(1, static_cast<char>(c)), "a" + std::string(1, static_cast<char>(c)) + "b"}) {
            zorva::host::SettingsEntry e;
            e.name = "E" + std::to_string(entries.size());
            e.text = text;
            entries.push_back(e);
        }
    auto blocks = zorva::host::readCodegenFile("Block {\n" + zorva::host::layoutRecord(entries, "  ") + "}\n");
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].settings.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& v = blocks[0].settings[i].value;
        // Finds the byte under test: the text is either that byte alone, at index 0, or has it
        // between a and b, at index 1. The cast keeps it in the range std::isalnum accepts, as
        // bytes above 127 may be negative in a char.
        const unsigned char c = static_cast<unsigned char>(entries[i].text[entries[i].text.size() == 1 ? 0 : 1]);
        EXPECT_EQ(v.text, entries[i].text) << "byte " << int(c);
        EXPECT_EQ(v.quoted, !zorva::host::isBareToken(entries[i].text)) << "byte " << int(c);
        EXPECT_EQ(zorva::host::isBareByte(c), std::isalnum(c) != 0 || c == '_' || c == '.' || c == '+' || c == '-')
            << "byte " << int(c) << " in the C locale";
    }
}

TEST(Reader, ReadsListsAndMatrices) {
    auto blocks = zorva::host::readCodegenFile(
        "Block {\n  SFcnParamSettings {\n    V [1, 2.5, -3]\n    M [1, 2; 3, 4]\n    S [\"a b\", \"\"]\n    E []\n  "
        "}\n}\n");
    ASSERT_EQ(blocks.size(), 1u);
    const auto& s = blocks[0].settings;
    ASSERT_EQ(s.size(), 4u);
    ASSERT_EQ(s[0].value.rows.size(), 1u);
    EXPECT_EQ(s[0].value.rows[0].size(), 3u);
    // Items are kept as the text they were written in, not as numbers.
    EXPECT_EQ(s[0].value.rows[0][1].text, "2.5");
    ASSERT_EQ(s[1].value.rows.size(), 2u);
    // A file lists a matrix by row, so the 3 opens the second row, whereas the writer is handed
    // its values by column.
    EXPECT_EQ(s[1].value.rows[1][0].text, "3");
    EXPECT_EQ(s[2].value.rows[0][0].text, "a b");
    EXPECT_TRUE(s[2].value.rows[0][1].quoted);
    EXPECT_TRUE(s[3].value.list);
    EXPECT_TRUE(s[3].value.rows.empty());
    EXPECT_NO_THROW(
        zorva::host::readCodegenFile("Block {\n  N " + std::string(16, '[') + std::string(16, ']') + "\n}\n"))
        << "16 levels of lists still read";
}

TEST(Reader, RefusesMalformedFilesWithTheirPosition) {
    // Each text is paired with words its error must contain. "2:" and "1:" are the line where the
    // reader stopped. Seventeen brackets are one more than allowed, and the 200000 show that the
    // depth is checked on the way down, before deep nesting could use up the stack.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Block {\n  Name \"open\n}\n", "2:"},
        {"Block {\n  SFcnParamSettings {\n    A 1\n", "unterminated"},
        {"Blob {\n}\n", "1:"},
        {"Block {\n  A \"\\q\"\n}\n", "unknown escape"},
        {"Block {\n  A [1, 2\n}\n", "list"},
        {"Block {\n  A " + std::string(200000, '[') + "\n}\n", "lists nested deeper than 16"},
        {"Block {\n  A " + std::string(17, '[') + std::string(17, ']') + "\n}\n", "lists nested deeper than 16"},
    };
    for (const auto& [text, says] : cases) {
        try {
            zorva::host::readCodegenFile(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const zorva::host::ReadError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
            // The scanner refuses it at the same place with the same words.
            try {
                zorva::host::CodegenScanner scan(text);
                // The loop has no body, as only the error matters. It may come from any call, so
                // the items are drawn until one throws or the end is reached.
                while (scan.next() != zorva::host::CodegenScanner::Item::End) {}
                ADD_FAILURE() << "the scanner accepted: " << text;
            } catch (const zorva::host::ReadError& s) {
                EXPECT_STREQ(s.what(), e.what());
            }
        }
    }
}

// The scanner meets the items the reader builds, in file order, each value's bytes read as the
// reader reads that value.
TEST(Reader, TheScannerWalksTheItemsTheReaderBuilds) {
    const std::string text =
        "Block {\n  Type \"S-Function\"\n  Name \"a \\\"b\\\"\"\n  SFcnParamSettings {\n    V [1, 2.5; -3, 4]\n"
        "    Q \"x\\ty\"  \r\n    B bare\n    E []\n  }\n  After 1\n}\n\nBlock {\n  Name x\n}\n";
    auto blocks = zorva::host::readCodegenFile(text);
    using Item = zorva::host::CodegenScanner::Item;
    // The scanner and the reader work on the same text independently. The blocks the reader built
    // serve as the list the scanner's items are checked against.
    zorva::host::CodegenScanner scan(text);
    for (const auto& b : blocks) {
        ASSERT_EQ(scan.next(), Item::BlockStart);
        // The scanner gives fields and settings entries in one stream, while the reader keeps them
        // in two lists, hence two counters. The field After stands behind the record and must
        // count on from Type and Name.
        std::size_t field = 0, entry = 0;
        for (Item item; (item = scan.next()) != Item::BlockEnd;) {
            // Without this, an early end of the text would be taken for a settings entry below.
            ASSERT_NE(item, Item::End);
            if (item == Item::SettingsStart || item == Item::SettingsEnd) {
                EXPECT_TRUE(b.hasSettings);
                continue;
            }
            // at() throws if the scanner gives more items than the reader built; the two counts
            // after the loop catch the case where it gives fewer.
            const auto& e = item == Item::Field ? b.fields.at(field++) : b.settings.at(entry++);
            EXPECT_EQ(scan.name(), e.name);
            // Both values are laid out as text and compared in that form, which covers single
            // values, lists and matrices alike.
            EXPECT_EQ(zorva::runner::layoutValue(zorva::host::readValue(scan.value())),
                      zorva::runner::layoutValue(e.value))
                << e.name;
        }
        EXPECT_EQ(field, b.fields.size());
        EXPECT_EQ(entry, b.settings.size());
    }
    EXPECT_EQ(scan.next(), Item::End);
    // Asked again at the end, the scanner must keep answering End.
    EXPECT_EQ(scan.next(), Item::End);
}

}  // namespace
