// Tests of the keyed containers: bucket array, hash table, multi hash table
// and key stores.
#include "gxhash.h"

#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Rows = Gx2DArray<int, int>;

// Appends values 0..n-1 to row 0 of a one-row array.
void FillRow(Rows &a, int n)
{
    // Sizing to exactly one row makes row 0 the only row, so after the loop nTotal equals n and
    // row 0 holds 0..n-1 in order.
    a.ResizeN1(1);
    for (int i = 0; i < n; ++i)
        a.Append(0, i);
}

std::vector<int> RowItems(const Rows &a, long row)
{
    // Copies the row through its raw block pointer and length. An empty row may have a null block,
    // and the range from nullptr to nullptr + 0 still gives an empty vector.
    return std::vector<int>(a[row], a[row] + a.GetN2(row));
}

} // namespace

// ---------------------------------------------------------------- Gx2DArray

TEST(Gx2DArray, CapacityFunctions)
{
    Rows a;
    struct Case {
        int m, next, required;
        GXBOOL pow2;
    };
    // Each row gives m and then the expected NextTwoToTheNth, NRequired and IsTwoToTheNth.
    // NextTwoToTheNth gives the smallest power of two above m, so 4 gives 8 and 3 gives 4.
    // NRequired keeps m when it is already a power of two and otherwise rounds up, so 4 stays 4
    // and 5 becomes 8. Zero counts as a power of two that needs no capacity, and a negative m
    // gives 0 and false.
    const Case cases[] = {
        {-3, 0, 0, GXFALSE},
        {0, 1, 0, GXTRUE},
        {1, 2, 1, GXTRUE},
        {2, 4, 2, GXTRUE},
        {3, 4, 4, GXFALSE},
        {4, 8, 4, GXTRUE},
        {5, 8, 8, GXFALSE},
        {1 << 20, 1 << 21, 1 << 20, GXTRUE},
        {(1 << 30) - 1, 1 << 30, 1 << 30, GXFALSE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(a.NextTwoToTheNth(c.m), c.next) << c.m;
        EXPECT_EQ(a.NRequired(c.m), c.required) << c.m;
        EXPECT_EQ(a.IsTwoToTheNth(c.m), c.pow2) << c.m;
    }
}

TEST(Gx2DArray, RowBlockIsReplacedExactlyAtPowersOfTwo)
{
    Rows a;
    a.ResizeN1(1);
    // Entry i says whether appending the (i+1)th value moves row 0's block. A move happens exactly
    // when NRequired of the new length differs from the old one: at lengths 1, 2, 3, 5 and 9, for
    // capacities 1, 2, 4, 8 and 16.
    const bool growMoves[] = {true, true, true, false, true, false, false, false, true};
    for (int i = 0; i < 9; ++i) {
        // Only the block address is compared. The old pointer is never dereferenced after the
        // append, since its block may have been released.
        int *before = a[0];
        a.Append(0, i);
        EXPECT_EQ(a[0] != before, growMoves[i]) << "length " << i + 1;
    }
    EXPECT_EQ(a.nTotal, 9);
    // Shrinking from 5: block of 4 at length 4, kept at 3, 2 at 2, 1 at 1,
    // freed at 0.
    Rows b;
    FillRow(b, 5);
    const bool shrinkMoves[] = {true, false, true, true, true};
    for (int i = 0; i < 5; ++i) {
        int *before = b[0];
        ASSERT_EQ(b.Delete(0, 0), GXOK);
        EXPECT_EQ(b[0] != before, shrinkMoves[i]) << "length " << 4 - i;
    }
    // An emptied row holds no block at all, so a[0] reads as null rather than pointing at a
    // zero-length block.
    EXPECT_EQ(b[0], nullptr);
    EXPECT_EQ(b.nTotal, 0);
}

TEST(Gx2DArray, RowTablesFollowPowersOfTwo)
{
    Rows a;
    a.ResizeN1(3);
    a.Append(2, 7);
    // Growing from 3 rows to 5 crosses the row table's power-of-two capacity, from 4 to 8. The
    // table of row pointers is therefore reallocated, the new rows 3 and 4 start empty, and row 2
    // keeps its item.
    int **table = a.rows;
    a.ResizeN1(5);
    EXPECT_NE(a.rows, table);
    EXPECT_EQ(a.nRow, 5);
    EXPECT_EQ(a.GetN2(3), 0);
    EXPECT_EQ(a.GetN2(4), 0);
    EXPECT_EQ(RowItems(a, 2), std::vector<int>{7});

    Rows b;
    b.ResizeN1(4);
    b.Append(3, 1);
    b.Append(1, 2);
    // Shrinking 4 rows to 3 keeps NRequired at 4, so the row table stays in place. Row 3 and its
    // one item are still dropped, which leaves nTotal at 1.
    table = b.rows;
    b.ResizeN1(3);
    EXPECT_EQ(b.rows, table);
    EXPECT_EQ(b.nTotal, 1);
    // Growing back to 4 rows does not bring row 3's old item back; the row returns empty with a
    // null block.
    b.ResizeN1(4);
    EXPECT_EQ(b.GetN2(3), 0);
    EXPECT_EQ(b[3], nullptr);

    // With verbose set, ResizeN1 prints its trace. Resizing to zero rows releases the row table,
    // zeroes the counts and turns verbose back off.
    b.verbose = GXTRUE;
    const std::string printed = CapturedStdout([&] { b.ResizeN1(0); });
    EXPECT_EQ(printed, "ResizeN1 368\n  CurrentN1 4  CurrentAvailable 4  Required 0\n");
    EXPECT_EQ(b.nRow, 0);
    EXPECT_EQ(b.rows, nullptr);
    EXPECT_EQ(b.nTotal, 0);
    EXPECT_EQ(b.verbose, GXFALSE);
}

TEST(Gx2DArray, InsertAndDeleteKeepOrder)
{
    Rows a;
    FillRow(a, 3);
    // Insert clamps the column: a negative one inserts at the front and one past the end appends.
    // Trace: {0,1,2}, then {10,0,1,2}, then {10,0,1,2,11}, and inserting 12 before index 2 gives
    // {10,0,12,1,2,11}.
    a.Insert(0, -4, 10);
    a.Insert(0, 99, 11);
    a.Insert(0, 2, 12);
    EXPECT_EQ(RowItems(a, 0), (std::vector<int>{10, 0, 12, 1, 2, 11}));
    EXPECT_EQ(a.Delete(0, 1), GXOK);
    EXPECT_EQ(RowItems(a, 0), (std::vector<int>{10, 12, 1, 2, 11}));
    // Column 5 is past the last index of the five-item row, so Delete refuses it and leaves nTotal
    // unchanged.
    EXPECT_EQ(a.Delete(0, 5), GXERR);
    EXPECT_EQ(a.nTotal, 5);
}

TEST(Gx2DArray, OutOfRangeIsQuietUnlessVerbose)
{
    Rows a;
    a.ResizeN1(2);
    int n2[2] = {-1, -1};
    GXBOOL inRange[2] = {GXTRUE, GXTRUE};
    GXRESULT appended = GXOK, incremented = GXOK;
    // Rows -1 and 2 both lie outside a two-row array. GetN2 answers 0 and the other calls answer
    // GXFALSE or GXERR, and with verbose off none of them prints anything.
    std::string printed = CapturedStdout([&] {
        n2[0] = a.GetN2(-1);
        n2[1] = a.GetN2(2);
        inRange[0] = a.IsInRange(-1, 0);
        inRange[1] = a.IsInRange(2, 0);
        appended = a.Append(2, 1);
        incremented = a.IncrementN2(-1);
    });
    EXPECT_EQ(n2[0], 0);
    EXPECT_EQ(n2[1], 0);
    EXPECT_EQ(inRange[0], GXFALSE);
    EXPECT_EQ(inRange[1], GXFALSE);
    EXPECT_EQ(appended, GXERR);
    EXPECT_EQ(incremented, GXERR);
    EXPECT_EQ(printed, "");

    a.verbose = GXTRUE;
    GXRESULT inserted = GXOK;
    int n2Verbose = -1;
    // Once verbose is on, each out-of-range call prints its own name and the same out-of-range
    // message, in call order.
    printed = CapturedStdout([&] {
        inserted = a.Insert(5, 0, 1);
        n2Verbose = a.GetN2(2);
    });
    EXPECT_EQ(inserted, GXERR);
    EXPECT_EQ(n2Verbose, 0);
    EXPECT_EQ(printed, "Insert 627\n  Out-of-range index access.\n"
                       "GetN2 687\n  Out-of-range index access.\n");
}

TEST(Gx2DArray, DecrementOfEmptyRowAlwaysReports)
{
    Rows a;
    a.ResizeN1(1);
    GXRESULT res = GXOK;
    // Decrementing a zero-length row fails and prints its message even though verbose was never
    // set.
    const std::string printed = CapturedStdout([&] { res = a.DecrementN2(0); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "DecrementN2 535\n  Size is already zero.\n");
}

TEST(Gx2DArray, VerboseResizeN2Trace)
{
    Rows a;
    a.ResizeN1(3);
    a.ResizeN2(2, 4);
    a.verbose = GXTRUE;
    GXRESULT res = GXERR;
    // Growing row 2 from 4 to 5 items needs a block of 8 where 4 were available. The other rows
    // are empty, so nTotal is 5.
    const std::string printed = CapturedStdout([&] { res = a.ResizeN2(2, 5); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(printed, "ResizeN2 448\ni1 2  n2 4  newN2 5  CurrentAvailable 4  Required 8\n");
    EXPECT_EQ(a.nTotal, 5);
}

TEST(Gx2DArray, MoveFromLeavesSourceEmpty)
{
    Rows a, b;
    FillRow(a, 3);
    b.ResizeN1(2);
    b.verbose = GXTRUE;
    // MoveFrom drops the destination's own two empty rows, takes the source's single row and
    // clears the destination's verbose flag. The source ends with no rows and no table.
    EXPECT_EQ(b.MoveFrom(a), GXOK);
    EXPECT_EQ(b.verbose, GXFALSE);
    EXPECT_EQ(RowItems(b, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(a.nRow, 0);
    EXPECT_EQ(a.nTotal, 0);
    EXPECT_EQ(a.rows, nullptr);
}

TEST(Gx2DArray, RandomisedAgainstVectors)
{
    // A fixed seed makes every run repeat the same 20000 operations, checked against a vector of
    // vectors. Of the 20 op values, 0 resizes the row count, 1 to 7 append, 8 to 12 insert and 13
    // to 19 delete.
    std::mt19937 rng(2024);
    Rows a;
    std::vector<std::vector<int>> model;
    for (int step = 0; step < 20000; ++step) {
        unsigned op = rng() % 20;
        if (op == 0) {
            long n = static_cast<long>(rng() % 12);
            a.ResizeN1(n);
            // vector::resize keeps the surviving rows and adds empty ones, which is what ResizeN1
            // is expected to do to the rows of a.
            model.resize(static_cast<size_t>(n));
            continue;
        }
        // After a resize to zero rows there is no row to edit until a later resize adds some.
        if (model.empty())
            continue;
        long row = static_cast<long>(rng() % model.size());
        std::vector<int> &m = model[static_cast<size_t>(row)];
        // col runs from -1 up to the row length inclusive, so both positions just outside the row
        // get exercised.
        long col = static_cast<long>(rng() % (m.size() + 2)) - 1;
        int value = static_cast<int>(rng() % 1000);
        if (op < 8) {
            ASSERT_EQ(a.Append(row, value), GXOK);
            m.push_back(value);
        } else if (op < 13) {
            ASSERT_EQ(a.Insert(row, col, value), GXOK);
            // Insert clamps the column into [0, length], so the model clamps the same way. On a
            // row of 3, col -1 inserts at 0 and col 3 appends.
            long at = std::min<long>(std::max<long>(col, 0), static_cast<long>(m.size()));
            m.insert(m.begin() + at, value);
        } else {
            bool inside = col >= 0 && col < static_cast<long>(m.size());
            // Delete accepts only an existing index. Both -1 and the length itself must fail
            // without touching the row.
            ASSERT_EQ(a.Delete(row, col), inside ? GXOK : GXERR);
            if (inside)
                m.erase(m.begin() + col);
        }
    }
    ASSERT_EQ(a.nRow, static_cast<int>(model.size()));
    long total = 0;
    for (size_t r = 0; r < model.size(); ++r) {
        EXPECT_EQ(RowItems(a, static_cast<long>(r)), model[r]);
        total += static_cast<long>(model[r].size());
    }
    EXPECT_EQ(a.nTotal, total);
}

// ---------------------------------------------------------------- GxHashTable

namespace {

using IntTable = GxHashTable<int>;

// All (key, value) pairs in enumeration order.
std::vector<std::pair<unsigned, int>> Enumerate(const IntTable &t)
{
    std::vector<std::pair<unsigned, int>> out;
    GxHashElementEnumHandle h;
    // The loop stops at the first answer that is not GXOK; for an empty table that is the rewind
    // itself.
    for (GXRESULT r = t.RewindElementEnumHandle(h); r == GXOK; r = t.FindNextElement(h)) {
        long b, i;
        int v = 0;
        EXPECT_EQ(t.GetElement(v, h), GXOK);
        // The key is read straight from the bucket row at the handle's bucket and index, because
        // GetElement yields only the value.
        out.emplace_back(t.elemTable[h.bucket][h.index].key, v);
        // Every enumerated key must also be found by lookup, which ties enumeration positions to
        // the lookup path.
        EXPECT_EQ(t.FindTableIndex(b, i, out.back().first) != nullptr, true);
    }
    return out;
}

// Runs SelfDiagnostic silently and returns its answer.
GXRESULT QuietDiagnostic(const IntTable &t, std::string *text = nullptr)
{
    GXRESULT r = GXERR;
    // SelfDiagnostic reports on stdout. The text is captured to keep the run quiet and, when asked
    // for, handed back for exact comparison.
    const std::string out = CapturedStdout([&] { r = t.SelfDiagnostic(); });
    if (text)
        *text = out;
    return r;
}

// One step of a resize sequence: add (true) or delete (false) the next key,
// repeated `times`, then the expected bucket count.
struct Step {
    bool add;
    int times;
    long buckets;
};

void RunSteps(IntTable &t, const std::vector<Step> &steps)
{
    // Keys are added as 0, 1, 2, ... and deleted newest first. That makes next both the next key
    // and the element count checked after each step.
    unsigned next = 0;
    for (const Step &s : steps) {
        for (int i = 0; i < s.times; ++i) {
            if (s.add)
                t.AddElement(next++, 0);
            else
                t.DeleteElement(--next, 0);
        }
        EXPECT_EQ(t.hashSize, s.buckets) << "after " << (s.add ? "adding to " : "deleting to ") << next;
        EXPECT_EQ(t.nElem, static_cast<long>(next));
    }
    EXPECT_EQ(QuietDiagnostic(t), GXOK);
}

} // namespace

TEST(GxHashTable, BucketIsKeyModuloCount)
{
    struct Case {
        unsigned key;
        long n;
        long bucket;
    };
    // Each row is a key, a bucket count and the expected bucket, which is key mod count; for
    // example 17 mod 5 is 2. The counts 2^32 - 1, 2^32 and 2^40 show the count is used as a full
    // long: 0xffffffff mod 0x100000000 stays 0xffffffff, and 9 mod 2^40 stays 9.
    const Case cases[] = {
        {7, 1, 0},
        {17, 5, 2},
        {0xffffffffu, 16, 15},
        {0xffffffffu, 0xffffffffL, 0},
        {0xfffffffeu, 0xffffffffL, 0xfffffffeL},
        {0xffffffffu, 0x100000000L, 0xffffffffL},
        {9, 1L << 40, 9},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GxBucketOfKey(c.key, c.n), c.bucket) << c.key << " mod " << c.n;
}

TEST(GxHashTable, UnboundedResizeSequence)
{
    // Growth comes when elements outnumber four per bucket. 64 elements in 16 buckets stay put,
    // the 65th element makes the bucket count equal to the element count, 65, and 100 elements
    // still fit in 65 buckets.
    IntTable t(16);
    // 15 < 65 / 4 shrinks to 15 buckets, 2 < 15 / 4 to 2, and 2 / 4 is 0.
    RunSteps(t, {{true, 64, 16},
                 {true, 1, 65},
                 {true, 35, 65},
                 {false, 84, 65},
                 {false, 1, 15},
                 {false, 12, 15},
                 {false, 1, 2},
                 {false, 1, 2},
                 {false, 1, 2}});
}

TEST(GxHashTable, BoundedResizeSequence)
{
    IntTable t(16);
    // With both bounds, growth doubles the count instead. The element just past four per bucket
    // (65, 129, 257, 513) doubles it from 16 up to the upper bound 256, where it stays through
    // 2000 elements.
    t.EnableAutoResizing(16, 256);
    RunSteps(t, {{true, 64, 16},
                 {true, 1, 32},
                 {true, 63, 32},
                 {true, 1, 64},
                 {true, 127, 64},
                 {true, 1, 128},
                 {true, 255, 128},
                 {true, 1, 256},
                 {true, 1487, 256},
                 // Shrinking waits until fewer elements than buckets remain.
                 {false, 1744, 256},
                 {false, 1, 128},
                 {false, 127, 128},
                 {false, 1, 64},
                 {false, 63, 64},
                 {false, 1, 32},
                 {false, 31, 32},
                 {false, 1, 16},
                 {false, 31, 16}});
}

TEST(GxHashTable, LowerBoundAloneNeverGrows)
{
    IntTable t(16);
    // With an upper bound of 0 the table never grows, even with 1000 elements in 16 buckets.
    t.EnableAutoResizing(16, 0);
    RunSteps(t, {{true, 1000, 16}});
    // Turning resizing off and calling EnableAutoResizing with no arguments brings back the
    // unbounded rule. 1001 elements in 16 buckets exceed 64, so the count jumps to 1001.
    t.autoResizing = GXFALSE;
    t.EnableAutoResizing();
    t.AddElement(5000, 1);
    EXPECT_EQ(t.hashSize, 1001);
}

TEST(GxHashTable, DisabledResizingKeepsBuckets)
{
    IntTable t(2);
    t.autoResizing = GXBOOLUNKNOWN; // only GXTRUE turns it on
    RunSteps(t, {{true, 100, 2}, {false, 99, 2}});
}

TEST(GxHashTable, DuplicateKeys)
{
    IntTable t(4);
    // AddElement does not check for an existing key. Both elements of key 9 are kept, and nElem
    // counts three.
    t.AddElement(9, 1);
    t.AddElement(9, 2);
    t.AddElement(5, 3);
    EXPECT_EQ(t.nElem, 3);
    int v = 0;
    ASSERT_EQ(t.FindElement(v, 9), GXOK);
    // Either element of key 9 may be the one found; the test fixes only that one exists.
    EXPECT_TRUE(v == 1 || v == 2);
    // The second element of an equal key goes in front of the first.
    EXPECT_EQ(Enumerate(t), (std::vector<std::pair<unsigned, int>>{{5, 3}, {9, 2}, {9, 1}}));

    std::string text;
    // Duplicate keys make SelfDiagnostic fail, because its order check within a bucket needs
    // strictly increasing keys. Here 5 and both 9s share bucket 1 of 4.
    EXPECT_EQ(QuietDiagnostic(t, &text), GXERR);
    EXPECT_EQ(text, "Self Diagnostic GxHashTable\n0/4\r##Elements are not sorted in key order\n 5 9 9\n4/4\n");

    // The value argument does not choose the element. No element holds 12345, yet one of key 9's
    // elements is removed.
    EXPECT_EQ(t.DeleteElement(9, 12345), GXOK);
    EXPECT_EQ(t.nElem, 2);
    EXPECT_EQ(t.CheckKeyExist(9), GXTRUE);
    EXPECT_EQ(t.DeleteElement(9, 0), GXOK);
    EXPECT_EQ(t.CheckKeyExist(9), GXFALSE);
    EXPECT_EQ(QuietDiagnostic(t), GXOK);
}

TEST(GxHashTable, UpdateReplacesOrInserts)
{
    IntTable t(1);
    for (unsigned k : {10u, 20u, 30u, 40u})
        t.AddElement(k, 0);
    // Updating a present key replaces its value in place, so neither the count nor the single
    // bucket changes; four elements do not exceed four per bucket.
    t.UpdateElement(30, 7);
    t.UpdateElement(10, 8);
    t.UpdateElement(40, 9);
    EXPECT_EQ(t.nElem, 4);
    EXPECT_EQ(t.hashSize, 1);
    // Key 25 is absent, so UpdateElement inserts it. Five elements in one bucket then grow the
    // table to five buckets.
    t.UpdateElement(25, 5);
    EXPECT_EQ(t.nElem, 5);
    EXPECT_EQ(t.hashSize, 5);
    // Every key here is a multiple of 5, so all five share bucket 0, where they are kept in
    // ascending key order.
    EXPECT_EQ(Enumerate(t), (std::vector<std::pair<unsigned, int>>{{10, 8}, {20, 0}, {25, 5}, {30, 7}, {40, 9}}));
}

TEST(GxHashTable, MissingKeys)
{
    IntTable t(8);
    t.AddElement(3, 33);
    int v = -1;
    long b = 5, i = 5;
    // A failed lookup leaves the output value as it was.
    EXPECT_EQ(t.FindElement(v, 11), GXERR);
    EXPECT_EQ(v, -1);
    // On a miss FindTableIndex returns null and sets both indices to -1. On a hit it returns the
    // bucket's row and the element's index; key 3 in 8 buckets gives row 3 and index 0.
    EXPECT_EQ(t.FindTableIndex(b, i, 11), nullptr);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(t.FindTableIndex(b, i, 3), t.elemTable[3]);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(i, 0);

    GXRESULT deleted = GXOK, deletedIfThere = GXERR;
    // DeleteElement reports a missing key on stdout and fails, while DeleteElementIfExist answers
    // GXOK silently. Neither call changes the count.
    const std::string printed = CapturedStdout([&] {
        deleted = t.DeleteElement(11, 0);
        deletedIfThere = t.DeleteElementIfExist(11);
    });
    EXPECT_EQ(deleted, GXERR);
    EXPECT_EQ(deletedIfThere, GXOK);
    EXPECT_EQ(printed, "GxHashTable::DeleteElement()\n  Element not found\n");
    EXPECT_EQ(t.nElem, 1);
    EXPECT_EQ(t.DeleteElementIfExist(3), GXOK);
    EXPECT_EQ(t.nElem, 0);
}

TEST(GxHashTable, EnumerationOrderAndRestart)
{
    IntTable t(4);
    t.autoResizing = GXFALSE;
    for (unsigned k : {7u, 2u, 13u, 4u, 9u, 1u})
        t.AddElement(k, static_cast<int>(k) * 10);
    // With resizing off and 4 buckets, keys 7, 2, 13, 4, 9 and 1 fall into buckets 3, 2, 1, 0, 1
    // and 1. Enumeration therefore visits bucket 0 (4), then bucket 1 in key order (1, 9, 13),
    // then bucket 2 (2) and bucket 3 (7).
    EXPECT_EQ(Enumerate(t),
              (std::vector<std::pair<unsigned, int>>{{4, 40}, {1, 10}, {9, 90}, {13, 130}, {2, 20}, {7, 70}}));
    GxHashElementEnumHandle h;
    t.RewindElementEnumHandle(h);
    // Five steps past the first element reach the sixth. The next step runs off the end, resets
    // the handle to -1 and leaves nothing to read.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(t.FindNextElement(h), GXOK);
    EXPECT_EQ(t.FindNextElement(h), GXERR);
    EXPECT_EQ(h.bucket, -1);
    EXPECT_EQ(h.index, -1);
    int v = 0;
    EXPECT_EQ(t.GetElement(v, h), GXERR);
    // From the reset handle, FindNextElement starts over at bucket 0, index 0.
    EXPECT_EQ(t.FindNextElement(h), GXOK);
    EXPECT_EQ(h.bucket, 0);
    EXPECT_EQ(h.index, 0);
}

// Bucket rows are counted in an int and kept to 2^30: a larger count is
// refused with the overflow message instead of wrapping round to a table
// whose buckets do not exist. (A table of exactly 2^30 buckets would need
// gigabytes, so the limit itself is not built here.)
TEST(GxHashTable, BucketCountBeyondTheLimitIsRefused)
{
    EXPECT_EQ(GxHashTable<int>::MaxHashSize, 1L << 30);
    std::optional<GxHashTable<int>> made;
    // A constructor size of 2^31 is refused with the overflow message, but the table is still
    // usable with one bucket.
    const std::string printed = CapturedStdout([&] { made.emplace(1L << 31); });
    EXPECT_EQ(printed, "GxHashTable::PrepareTable()\n  Integer Overflow!!!\n");
    ASSERT_TRUE(made.has_value());
    GxHashTable<int> &t = *made;
    EXPECT_EQ(t.hashSize, 1);
    EXPECT_EQ(t.AddElement(7, 70), GXOK);
    EXPECT_EQ(t.AddElement(9, 90), GXOK);
    // Each case asks PrepareTable or Resize for too many buckets. (1L << 32) + 3 would become 3 if
    // cut to 32 bits, so its refusal shows the limit is checked on the full long.
    const struct {
        long n;
        GXRESULT (*call)(GxHashTable<int> &, long);
        const char *message;
    } cases[] = {
        {(1L << 30) + 1, [](GxHashTable<int> &h, long n) { return h.PrepareTable(n); },
         "GxHashTable::PrepareTable()\n  Integer Overflow!!!\n"},
        {1L << 40, [](GxHashTable<int> &h, long n) { return h.Resize(n); },
         "GxHashTable::Resize()\n  Integer Overflow!!!\n"},
        {(1L << 32) + 3, [](GxHashTable<int> &h, long n) { return h.Resize(n); },
         "GxHashTable::Resize()\n  Integer Overflow!!!\n"},
    };
    for (const auto &c : cases) {
        GXRESULT res = GXOK;
        const std::string refusal = CapturedStdout([&] { res = c.call(t, c.n); });
        EXPECT_EQ(res, GXERR) << c.n;
        EXPECT_EQ(refusal, c.message) << c.n;
        // Nothing changed: the same buckets and both elements.
        EXPECT_EQ(t.hashSize, 1) << c.n;
        EXPECT_EQ(t.nElem, 2) << c.n;
        int v = 0;
        EXPECT_EQ(t.FindElement(v, 9), GXOK);
        EXPECT_EQ(v, 90);
    }
    // A valid Resize afterwards still works and rehashes both elements into the three buckets.
    EXPECT_EQ(t.Resize(3), GXOK);
    EXPECT_EQ(t.hashSize, 3);
    int v = 0;
    EXPECT_EQ(t.FindElement(v, 7), GXOK);
    EXPECT_EQ(v, 70);
}

TEST(GxHashTable, EmptyTable)
{
    IntTable t(16);
    // The handle starts at {3, 3} so that the reset to -1 on an empty table is visible.
    GxHashElementEnumHandle h{3, 3};
    EXPECT_EQ(t.RewindElementEnumHandle(h), GXERR);
    EXPECT_EQ(h.bucket, -1);
    EXPECT_EQ(h.index, -1);
    std::string text;
    EXPECT_EQ(QuietDiagnostic(t, &text), GXOK);
    EXPECT_EQ(text, "Self Diagnostic GxHashTable\n0/16\r16/16\n");
}

TEST(GxHashTable, SelfDiagnosticFindsMisplacedElementsAndCounts)
{
    IntTable t(3);
    t.AddElement(4, 0);
    // Key 4 sits in bucket 1 of 3. Rewriting it to 5, whose bucket is 2, and raising nElem to 2
    // over one stored element plants both faults the diagnostic reports.
    t.elemTable[1][0].key = 5; // 5 belongs in bucket 2
    t.nElem = 2;
    std::string text;
    EXPECT_EQ(QuietDiagnostic(t, &text), GXERR);
    EXPECT_EQ(text, "Self Diagnostic GxHashTable\n0/3\r##Inconsistencies in hash table 1 5 (HashSize=3)\n3/3\n"
                    "Number of elements does not match.\n");
}

TEST(GxHashTable, PrepareAndCleanUp)
{
    IntTable t(8);
    t.tableLabel = "Vtx Table";
    t.EnableAutoResizing(4, 64);
    // Each PrepareTable(n) empties the table and sets n buckets; a count of 0 or below is raised
    // to 1.
    for (long n : {0L, -5L, 3L}) {
        t.AddElement(1, 1);
        t.PrepareTable(n);
        EXPECT_EQ(t.hashSize, n < 1 ? 1 : n);
        EXPECT_EQ(t.nElem, 0);
        EXPECT_EQ(t.CheckKeyExist(1), GXFALSE);
    }
    t.AddElement(1, 1);
    t.AddElement(2, 1);
    // Without an argument, PrepareTable keeps the current three buckets and drops every element.
    t.PrepareTable();
    EXPECT_EQ(t.hashSize, 3);
    EXPECT_EQ(t.elemTable.nTotal, 0);
    // CleanUp goes back to one bucket but keeps the resizing bounds and the label.
    t.CleanUp();
    EXPECT_EQ(t.hashSize, 1);
    EXPECT_EQ(t.autoResizingMax, 64);
    EXPECT_STREQ(t.tableLabel, "Vtx Table");
}

TEST(GxHashTable, MovedFromTableStaysUsable)
{
    IntTable a(8), b(2);
    a.tableLabel = "Plg Table";
    for (unsigned k = 0; k < 20; ++k)
        a.AddElement(k, static_cast<int>(k));
    // MoveFrom hands b the buckets, elements and label of a, and leaves a with zero buckets.
    b.MoveFrom(a);
    EXPECT_EQ(b.nElem, 20);
    EXPECT_EQ(b.hashSize, 8);
    EXPECT_STREQ(b.tableLabel, "Plg Table");
    EXPECT_EQ(a.hashSize, 0);
    EXPECT_EQ(a.nElem, 0);
    // The emptied source answers "absent" and takes new elements.
    int v = 0;
    // With zero buckets, lookups and enumeration fail, and the if-exist delete still answers GXOK.
    EXPECT_EQ(a.FindElement(v, 3), GXERR);
    EXPECT_EQ(a.DeleteElementIfExist(3), GXOK);
    GxHashElementEnumHandle h;
    EXPECT_EQ(a.RewindElementEnumHandle(h), GXERR);
    // After PrepareTable and one add, the formerly empty table has one bucket and finds its key.
    a.PrepareTable();
    EXPECT_EQ(a.AddElement(3, 30), GXOK);
    EXPECT_EQ(a.hashSize, 1);
    EXPECT_EQ(a.FindElement(v, 3), GXOK);
    EXPECT_EQ(v, 30);
    IntTable c(4);
    c.MoveFrom(b);
    c.UpdateElement(3, 31);
    // b was emptied by the move into c, so this update inserts key 3 as b's only element. c's
    // update hits a present key, so c keeps twenty.
    b.UpdateElement(3, 32);
    EXPECT_EQ(b.nElem, 1);
    EXPECT_EQ(c.nElem, 20);
}

TEST(GxHashTable, RandomisedAgainstMap)
{
    std::mt19937 rng(12345);
    // Three settings: no bounds, both bounds, and a lower bound alone.
    const long bounds[][2] = {{0, 0}, {8, 128}, {4, 0}};
    for (const auto &bound : bounds) {
        IntTable t(8);
        // A zero pair means no call at all, leaving the table's default resizing, the unbounded
        // rule.
        if (bound[0] || bound[1])
            t.EnableAutoResizing(bound[0], bound[1]);
        std::map<unsigned, int> model;
        for (int step = 0; step < 20000; ++step) {
            unsigned key = rng() % 3000;
            // Within each 7000-step cycle, steps past 4000 add only a third of the time and the
            // rest add two thirds of the time. The table thus grows and shrinks in turn through
            // its resize thresholds.
            if (step % 7000 > 4000 ? rng() % 3 == 0 : rng() % 3 != 0) {
                int value = static_cast<int>(rng());
                // Present keys go through UpdateElement because AddElement would store a
                // duplicate.
                if (model.count(key))
                    t.UpdateElement(key, value);
                else
                    t.AddElement(key, value);
                model[key] = value;
            } else {
                t.DeleteElementIfExist(key);
                model.erase(key);
            }
        }
        std::vector<std::pair<unsigned, int>> got = Enumerate(t);
        std::map<unsigned, int> seen(got.begin(), got.end());
        EXPECT_EQ(got.size(), model.size());
        EXPECT_EQ(seen, model);
        EXPECT_EQ(t.nElem, static_cast<long>(model.size()));
        EXPECT_EQ(QuietDiagnostic(t), GXOK);
        for (const auto &kv : model) {
            int v = 0;
            ASSERT_EQ(t.FindElement(v, kv.first), GXOK);
            EXPECT_EQ(v, kv.second);
        }
    }
}

// ---------------------------------------------------------------- key stores

namespace {

// Keys of a store in walking order, through FindNextKey.
std::vector<unsigned> Walk(const GxKeyStore &s)
{
    std::vector<unsigned> out;
    GxKeyStore::KeyPointer p;
    // Nullifying puts the pointer before the first key, so the first FindNextKey lands on it.
    s.NullifyPointer(p);
    while (s.FindNextKey(p) == GXOK) {
        // Each key reached must be reported valid before its key is read.
        EXPECT_EQ(s.IsPointerValid(p), GXTRUE);
        out.push_back(s.GetKey(p));
    }
    return out;
}

std::vector<std::pair<unsigned, unsigned>> Walk(const GxTwoKeyStore &s)
{
    std::vector<std::pair<unsigned, unsigned>> out;
    GxTwoKeyStore::KeyPointer p;
    s.NullifyPointer(p);
    while (s.FindNextKey(p) == GXOK) {
        GxStaticArray<unsigned int, 2> k = s.GetKey(p);
        out.emplace_back(k[0], k[1]);
    }
    return out;
}

std::vector<unsigned> Iterate(const GxKeyStore &s)
{
    std::vector<unsigned> out;
    for (unsigned k : s)
        out.push_back(k);
    return out;
}

} // namespace

TEST(GxKeyStore, StoreWithoutTable)
{
    // A store made with no buckets answers lookups and deletes with a plain failure, and the first
    // Add creates one bucket.
    GxKeyStore s(0);
    EXPECT_EQ(s.GetNumTable(), 0);
    EXPECT_EQ(s.IsIncluded(3), GXFALSE);
    EXPECT_EQ(s.Delete(3), GXERR);
    EXPECT_EQ(s.Add(3), GXOK);
    EXPECT_EQ(s.GetNumTable(), 1);
    // Keys 3 to 6 fill the single bucket to four keys, which is still allowed. Adding 7 with
    // AddKey makes five, and the store grows to five buckets.
    for (unsigned k = 4; k < 7; ++k)
        s.Add(k);
    EXPECT_EQ(s.GetNumTable(), 1);
    s.AddKey(7);
    EXPECT_EQ(s.GetNumTable(), 5);
    // With 5 buckets, keys 3..7 land in buckets 3, 4, 0, 1 and 2, and the walk goes bucket by
    // bucket.
    EXPECT_EQ(Walk(s), (std::vector<unsigned>{5, 6, 7, 3, 4}));
}

TEST(GxKeyStore, DuplicatesAndWalkingOrder)
{
    GxKeyStore s(4);
    // With 4 buckets, keys 9, 5, 13 and 1 share bucket 1 and keep insertion order there, unlike
    // GxHashTable's sorted buckets. Key 2 is alone in bucket 2.
    for (unsigned k : {9u, 5u, 2u, 13u, 1u})
        EXPECT_EQ(s.Add(k), GXOK);
    // A key already present is refused with GXERR and not counted again.
    EXPECT_EQ(s.Add(13), GXERR);
    EXPECT_EQ(s.size(), 5);
    EXPECT_EQ(Walk(s), (std::vector<unsigned>{9, 5, 13, 1, 2}));
    EXPECT_EQ(Iterate(s), Walk(s));
    // Deleting moves the bucket's last key into the gap.
    EXPECT_EQ(s.DeleteKey(9), GXOK);
    EXPECT_EQ(s.DeleteKey(9), GXERR);
    EXPECT_EQ(Walk(s), (std::vector<unsigned>{1, 5, 13, 2}));
    EXPECT_EQ(s.IsIncluded(5), GXTRUE);
    EXPECT_EQ(s.IsIncluded(9), GXFALSE);
}

TEST(GxKeyStore, WalkingEmptyAndPastTheEnd)
{
    GxKeyStore s(8);
    // An empty store's begin equals its end, so a range loop does nothing.
    EXPECT_FALSE(s.begin() != s.end());
    GxKeyStore::KeyPointer p;
    s.NullifyPointer(p);
    // Walking an empty store fails at once and leaves the pointer at -1, -1, which reads as
    // invalid.
    EXPECT_EQ(s.FindNextKey(p), GXERR);
    EXPECT_EQ(p.bucket, -1);
    EXPECT_EQ(p.index, -1);
    EXPECT_EQ(s.IsPointerValid(p), GXFALSE);

    s.Add(3);
    s.NullifyPointer(p);
    EXPECT_EQ(s.FindNextKey(p), GXOK);
    EXPECT_EQ(s.FindNextKey(p), GXERR);
    // After the last key, the pointer's bucket equals the bucket count, 8, and further calls leave
    // it there. The walk does not restart the way GxHashTable's handle does.
    EXPECT_EQ(p.bucket, 8);
    EXPECT_EQ(s.FindNextKey(p), GXERR);
    EXPECT_EQ(p.bucket, 8);
}

TEST(GxKeyStore, UnboundedResizeSequence)
{
    GxKeyStore s(16);
    struct Step {
        unsigned count;
        long buckets;
    };
    // Growth follows the unbounded GxHashTable rule: 65 keys exceed four per bucket in 16 buckets
    // and set the count to 65.
    const Step grow[] = {{64, 16}, {65, 65}, {100, 65}};
    // Shrinking compares against a quarter of the buckets. 16 keys are not fewer than 65 / 4 = 16,
    // but 15 are, giving 15 buckets. 3 equals 15 / 4 and 2 is fewer, giving 2. Then 2 / 4 is 0,
    // and no count is fewer.
    const Step shrink[] = {{16, 65}, {15, 15}, {3, 15}, {2, 2}, {1, 2}, {0, 2}};
    unsigned n = 0;
    for (const Step &st : grow) {
        while (n < st.count)
            s.Add(n++);
        EXPECT_EQ(s.GetNumTable(), st.buckets) << n;
    }
    for (const Step &st : shrink) {
        while (n > st.count)
            s.Delete(--n);
        EXPECT_EQ(s.GetNumTable(), st.buckets) << n;
        EXPECT_EQ(s.GetN(), static_cast<long>(n));
    }
}

TEST(GxKeyStore, BoundedResizeSequence)
{
    GxKeyStore s(256);
    s.EnableAutoResizing(256, 300);
    unsigned n = 0;
    while (n < 1024)
        s.Add(n++);
    EXPECT_EQ(s.GetNumTable(), 256);
    s.Add(n++);
    // 1025 keys exceed four per bucket in 256 buckets, and growth goes only as far as the upper
    // bound, 300.
    EXPECT_EQ(s.GetNumTable(), 300);
    while (n < 5000)
        s.Add(n++);
    EXPECT_EQ(s.GetNumTable(), 300);
    s.Delete(--n);
    EXPECT_EQ(s.GetNumTable(), 300);
    while (n > 300)
        s.Delete(--n);
    EXPECT_EQ(s.GetNumTable(), 300);
    s.Delete(--n);
    // Shrinking starts when keys fall below the bucket count. 300 keys stay in 300 buckets, and
    // 299 bring the count to the lower bound 256, where it stays down to zero keys.
    EXPECT_EQ(s.GetNumTable(), 256);
    while (n > 0)
        s.Delete(--n);
    EXPECT_EQ(s.GetNumTable(), 256);

    // A lower bound alone: grows by the unbounded rule, shrinks by halves.
    GxKeyStore t(4);
    // Unlike GxHashTable with an upper bound of 0, this store still grows. 17 keys exceed 16 and
    // give 17 buckets, and dropping to 16 keys, fewer than 17, halves the count to 8.
    t.EnableAutoResizing(4, 0);
    for (unsigned k = 0; k < 17; ++k)
        t.Add(k);
    EXPECT_EQ(t.GetNumTable(), 17);
    t.Delete(16);
    EXPECT_EQ(t.GetNumTable(), 8);
    // With resizing disabled, the count stays at 8 while every key goes.
    t.DisableAutoResizing();
    for (unsigned k = 0; k < 16; ++k)
        t.Delete(k);
    EXPECT_EQ(t.GetNumTable(), 8);
}

TEST(GxKeyStore, CleaningUp)
{
    GxKeyStore s(4);
    for (unsigned k = 0; k < 8; ++k)
        s.Add(k);
    // CleanUpThin drops every key but keeps the four buckets, and the store takes keys again at
    // once.
    s.CleanUpThin();
    EXPECT_EQ(s.GetN(), 0);
    EXPECT_EQ(s.GetNumTable(), 4);
    EXPECT_TRUE(Walk(s).empty());
    EXPECT_EQ(s.IsIncluded(3), GXFALSE);
    s.Add(3);
    EXPECT_EQ(Walk(s), std::vector<unsigned>{3});
    // PrepareTable likewise empties the store and keeps its bucket count.
    s.PrepareTable();
    EXPECT_EQ(s.GetN(), 0);
    EXPECT_EQ(s.GetNumTable(), 4);
    s.Add(1);
    // CleanUpDeep drops the buckets too. The next Add creates one bucket, as with a store made
    // from 0.
    s.CleanUpDeep();
    EXPECT_EQ(s.GetNumTable(), 0);
    EXPECT_EQ(s.IsIncluded(1), GXFALSE);
    EXPECT_EQ(s.Add(1), GXOK);
    EXPECT_EQ(s.GetNumTable(), 1);
}

TEST(GxKeyStore, CopiesAreIndependent)
{
    GxKeyStore a(4);
    a.EnableAutoResizing(4, 64);
    for (unsigned k = 0; k < 10; ++k)
        a.Add(k);
    // The copy constructor and copy assignment each give separate storage, so deleting from b and
    // adding to c leave a unchanged. Each copy keeps a's bucket count.
    GxKeyStore b(a);
    GxKeyStore c(1);
    c = a;
    EXPECT_EQ(b.Delete(3), GXOK);
    EXPECT_EQ(c.Add(30), GXOK);
    EXPECT_EQ(a.GetN(), 10);
    EXPECT_EQ(a.IsIncluded(3), GXTRUE);
    EXPECT_EQ(a.IsIncluded(30), GXFALSE);
    EXPECT_EQ(Walk(b).size(), 9u);
    EXPECT_EQ(c.GetNumTable(), a.GetNumTable());
    // Self-assignment must keep c's eleven keys.
    c = c;
    EXPECT_EQ(c.GetN(), 11);
}

TEST(GxKeyStore, MovedFromAndResizedToZeroStayUsable)
{
    GxKeyStore a(4);
    for (unsigned k = 0; k < 10; ++k)
        a.Add(k);
    // A moved-from store is left with no buckets and no keys. Adding to it starts a bucket, as
    // with an empty store.
    GxKeyStore b(std::move(a));
    EXPECT_EQ(b.GetN(), 10);
    EXPECT_EQ(a.GetNumTable(), 0);
    EXPECT_EQ(a.GetN(), 0);
    EXPECT_EQ(a.Add(5), GXOK);
    EXPECT_EQ(a.IsIncluded(5), GXTRUE);
    GxKeyStore c(2);
    c = std::move(b);
    EXPECT_EQ(c.GetN(), 10);
    // b was moved into c, so it holds nothing to delete.
    EXPECT_EQ(b.Delete(1), GXERR);

    // A resize to no buckets keeps one bucket and every key.
    c.Resize(0);
    EXPECT_EQ(c.GetNumTable(), 1);
    EXPECT_EQ(c.GetN(), 10);
    EXPECT_EQ(c.IsIncluded(9), GXTRUE);
    EXPECT_EQ(c.Add(11), GXOK);
}

TEST(GxTwoKeyStore, PairsAreUnordered)
{
    GxTwoKeyStore s(16);
    // A pair is stored with its smaller word first, so (9, 4) and (4, 9) name the same key and the
    // reversed add is a duplicate.
    EXPECT_EQ(s.AddKey(9, 4), GXOK);
    EXPECT_EQ(s.IsIncluded(4, 9), GXTRUE);
    EXPECT_EQ(s.IsIncluded(9, 4), GXTRUE);
    EXPECT_EQ(s.AddKey(4, 9), GXERR);
    const unsigned words[2] = {4, 9};
    // The two-word array forms behave the same as the two-argument ones.
    EXPECT_EQ(s.AddKey(words), GXERR);
    EXPECT_EQ(s.IsIncluded(words), GXTRUE);
    EXPECT_EQ(s.GetN(), 1);
    EXPECT_EQ(Walk(s), (std::vector<std::pair<unsigned, unsigned>>{{4, 9}}));
    EXPECT_EQ(s.AddKey(5, 5), GXOK);
    EXPECT_EQ(s.DeleteKey(9, 4), GXOK);
    EXPECT_EQ(s.DeleteKey(words), GXERR);
    // GetN and GetNumKey both count pairs; (5, 5) remains after (4, 9) goes.
    EXPECT_EQ(s.GetNumKey(), 1);
}

TEST(GxTwoKeyStore, PairSumWrapsAndWalksTwoWordsAtATime)
{
    GxTwoKeyStore s(16);
    // A pair's bucket is its word sum mod 2^32, taken mod 16. 4294967295 + 3 wraps to 2, as do 1 +
    // 1 and 0 + 2, so all three pairs share bucket 2.
    s.AddKey(4294967295u, 3);
    s.AddKey(1, 1);
    s.AddKey(0, 2);
    GxTwoKeyStore::KeyPointer p;
    s.NullifyPointer(p);
    // The index steps two words per pair. A nullified pointer sits at -2, so the first step lands
    // on 0 and the next on 2.
    EXPECT_EQ(p.index, -2);
    ASSERT_EQ(s.FindNextKey(p), GXOK);
    EXPECT_EQ(p.bucket, 2);
    EXPECT_EQ(p.index, 0);
    // The stored pair is (3, 4294967295), smaller word first.
    EXPECT_EQ(s.GetKey(p)[1], 4294967295u);
    ASSERT_EQ(s.FindNextKey(p), GXOK);
    EXPECT_EQ(p.index, 2);
    ASSERT_EQ(s.FindNextKey(p), GXOK);
    EXPECT_EQ(s.FindNextKey(p), GXERR);
    // Past the end, the pointer holds the bucket count, 16, and index -2, and it reads as invalid.
    EXPECT_EQ(p.bucket, 16);
    EXPECT_EQ(p.index, -2);
    EXPECT_EQ(s.IsPointerValid(p), GXFALSE);
}

TEST(GxTwoKeyStore, MovedFromStaysUsable)
{
    GxTwoKeyStore a(4);
    a.AddKey(1, 2);
    GxTwoKeyStore b(1);
    b = std::move(a);
    // The moved-from store has no buckets and finds nothing, yet it still takes new pairs.
    EXPECT_EQ(a.GetNumTable(), 0);
    EXPECT_EQ(a.IsIncluded(1, 2), GXFALSE);
    EXPECT_EQ(a.AddKey(2, 1), GXOK);
    // The copy is separate: deleting from c leaves the pair in b.
    GxTwoKeyStore c(b);
    EXPECT_EQ(c.DeleteKey(1, 2), GXOK);
    EXPECT_EQ(b.IsIncluded(2, 1), GXTRUE);
}

TEST(GxKeyStores, RandomisedAgainstSets)
{
    std::mt19937 rng(777);
    const long bounds[][2] = {{0, 0}, {16, 64}, {8, 0}};
    for (const auto &bound : bounds) {
        GxKeyStore one(16);
        GxTwoKeyStore two(16);
        if (bound[0] || bound[1]) {
            one.EnableAutoResizing(bound[0], bound[1]);
            two.EnableAutoResizing(bound[0], bound[1]);
        }
        std::set<unsigned> oneModel;
        std::set<std::pair<unsigned, unsigned>> twoModel;
        for (int step = 0; step < 20000; ++step) {
            // Adds happen on two thirds of the steps, except past 3500 in each 6000-step cycle,
            // where they drop to a third.
            bool add = step % 6000 > 3500 ? rng() % 3 == 0 : rng() % 3 != 0;
            // b starts at 4294967290 and wraps past 4294967295 to small numbers. Pair sums
            // therefore wrap and b often falls in a's range, while a random swap mixes the
            // argument order.
            unsigned k = rng() % 2000, a = rng() % 60, b = 4294967290u + rng() % 50;
            if (rng() % 2)
                std::swap(a, b);
            std::pair<unsigned, unsigned> pair(std::min(a, b), std::max(a, b));
            if (add) {
                EXPECT_EQ(one.Add(k), oneModel.insert(k).second ? GXOK : GXERR);
                EXPECT_EQ(two.AddKey(a, b), twoModel.insert(pair).second ? GXOK : GXERR);
            } else {
                EXPECT_EQ(one.Delete(k), oneModel.erase(k) ? GXOK : GXERR);
                // Deleting with the words reversed must still find the pair added as (a, b).
                EXPECT_EQ(two.DeleteKey(b, a), twoModel.erase(pair) ? GXOK : GXERR);
            }
        }
        std::vector<unsigned> keys = Iterate(one);
        EXPECT_EQ(std::set<unsigned>(keys.begin(), keys.end()), oneModel);
        EXPECT_EQ(keys.size(), oneModel.size());
        auto pairs = Walk(two);
        EXPECT_EQ((std::set<std::pair<unsigned, unsigned>>(pairs.begin(), pairs.end())), twoModel);
        EXPECT_EQ(pairs.size(), twoModel.size());
        EXPECT_EQ(two.GetN(), static_cast<long>(twoModel.size()));
    }
}

// ---------------------------------------------------------------- multi hash table

namespace {

using PairTable = GxFixedLengthToMultiHashTable<unsigned int, 2, 1, long>;
using CellTable = GxFixedLengthToMultiHashTable<GxFixedLengthArray<int, 4>, 1, 4, long>;

// Stand-in for a connected-vertex element: equal when the vertex ids match,
// whatever the use counts; counts live objects.
struct LinkElem {
    int vertex;
    int count;
    static int nAlloc;
    LinkElem() : vertex(0x7fffffff), count(0) { ++nAlloc; }
    LinkElem(int v, int c) : vertex(v), count(c) { ++nAlloc; }
    // The copy constructor counts too, so every copy the table makes is included in nAlloc.
    LinkElem(const LinkElem &o) : vertex(o.vertex), count(o.count) { ++nAlloc; }
    LinkElem &operator=(const LinkElem &) = default;
    // nAlloc returns to its starting value only once every object, copies included, has been
    // destroyed.
    ~LinkElem() { --nAlloc; }
};
int LinkElem::nAlloc = 0;
bool operator==(const LinkElem &a, const LinkElem &b)
{
    // Equality ignores count, so DeleteElement picks a value by its vertex alone.
    return a.vertex == b.vertex;
}

using LinkTable = GxFixedLengthToMultiHashTable<LinkElem, 1, 8, long>;

// Bucket index and stored key of the entry of key (a, b).
std::pair<long, std::vector<unsigned>> EntryOf(const PairTable &t, unsigned a, unsigned b)
{
    const unsigned key[2] = {a, b};
    unsigned ordered[2];
    // OrderKey sorts the words, so the lookup uses the same word order as storage in an
    // order-insensitive table.
    t.OrderKey(ordered, key);
    long bucket = -1, index = -1;
    // A missing entry gives bucket -1 and an empty key.
    if (t.FindEntryIndex(bucket, index, 2, ordered) != GXOK)
        return {-1, {}};
    const unsigned *stored = t.buckets[bucket][index].key;
    return {bucket, {stored[0], stored[1]}};
}

} // namespace

TEST(GxMultiHashTable, KeysAreOrderInsensitive)
{
    PairTable t(16);
    const unsigned k72[2] = {7, 2}, k27[2] = {2, 7};
    // {7, 2} lands in bucket (7 + 2) mod 16 = 9 and is stored as {2, 7}, so the reversed key finds
    // the same values.
    EXPECT_EQ(t.AddElement(2, k72, 5u), GXOK);
    const GxArray<unsigned, 1, long> *values = t.FindElement(2, k27);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->GetN(), 1);
    EXPECT_EQ((*values)[0], 5u);
    EXPECT_EQ(EntryOf(t, 7, 2), (std::pair<long, std::vector<unsigned>>(9, {2, 7})));
    EXPECT_EQ(t.CheckKeyExist(2, k27), GXTRUE);

    // Once orderSensitive is set after storing, lookups no longer sort the key. {7, 2} misses,
    // while {2, 7} still matches the stored words.
    t.orderSensitive = GXTRUE;
    EXPECT_EQ(t.FindElement(2, k72), nullptr);
    EXPECT_NE(t.FindElement(2, k27), nullptr);
}

TEST(GxMultiHashTable, KeySumWraps)
{
    PairTable t(16);
    const unsigned key[2] = {4294967295u, 2};
    // 4294967295 + 2 wraps to 1 in unsigned arithmetic, so the entry goes in bucket 1 of 16.
    t.AddElement(2, key, 1u);
    EXPECT_EQ(EntryOf(t, 2, 4294967295u).first, 1);
    // After resizing to 7, 1 mod 7 keeps the entry in bucket 1. The unwrapped sum 4294967297 would
    // give bucket 5 of 7.
    t.Resize(7);
    EXPECT_EQ(t.hashSize, 7);
    EXPECT_EQ(EntryOf(t, 2, 4294967295u).first, 1);
    EXPECT_EQ(t.nElem, 1);
}

TEST(GxMultiHashTable, WrongKeyLengthIsRefused)
{
    CellTable t(4);
    const unsigned key[2] = {1, 2};
    GxFixedLengthArray<int, 4> cell = {{1, 2, 3, 4}};
    GXRESULT added = GXOK, keyDeleted = GXOK;
    decltype(t.FindElement(2, key)) found = nullptr;
    // Each call with a key of the wrong length prints its own name with the length message and
    // fails without touching the table.
    std::string printed = CapturedStdout([&] {
        added = t.AddElement(2, key, cell);
        found = t.FindElement(2, key);
        keyDeleted = t.DeleteKey(0, key);
    });
    EXPECT_EQ(added, GXERR);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(keyDeleted, GXERR);
    EXPECT_EQ(printed, "GxFixedLengthToMultiHashTable::AddElement()\n  Key length does not match.\n"
                       "GxFixedLengthToMultiHashTable::FindElement()\n  Key length does not match.\n"
                       "GxFixedLengthToMultiHashTable::DeleteKey()\n  Key length does not match.\n");
    EXPECT_EQ(t.nElem, 0);
    PairTable p(4);
    GXBOOL exists = GXTRUE;
    GXRESULT deleted = GXOK;
    printed = CapturedStdout([&] {
        // CheckKeyExist reports through FindElement, so the printed name is FindElement's.
        exists = p.CheckKeyExist(1, key);
        deleted = p.DeleteElement(3, key, 0u);
    });
    EXPECT_EQ(exists, GXFALSE);
    EXPECT_EQ(deleted, GXERR);
    EXPECT_EQ(printed, "GxFixedLengthToMultiHashTable::FindElement()\n  Key length does not match.\n"
                       "GxFixedLengthToMultiHashTable::DeleteElement()\n  Key length does not match.\n");
}

TEST(GxMultiHashTable, ValuesUnderOneKey)
{
    LinkTable t(4);
    const unsigned key[1] = {6};
    // Three values go under one key, two of them with vertex 10; nElem counts values, not keys.
    t.AddElement(1, key, LinkElem(10, 1));
    t.AddElement(1, key, LinkElem(11, 1));
    t.AddElement(1, key, LinkElem(10, 2));
    EXPECT_EQ(t.nElem, 3);
    // Only the vertex is compared: the first value with vertex 10 goes and
    // the last value takes its place.
    EXPECT_EQ(t.DeleteElement(1, key, LinkElem(10, 99)), GXOK);
    const GxArray<LinkElem, 8, long> *values = t.FindElement(1, key);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->GetN(), 2);
    EXPECT_EQ((*values)[0].vertex, 10);
    EXPECT_EQ((*values)[0].count, 2);
    EXPECT_EQ((*values)[1].vertex, 11);

    const unsigned other[1] = {7};
    GXRESULT deleted[2] = {GXOK, GXOK};
    const std::string printed = CapturedStdout([&] {
        // A vertex absent from the entry and a key with no entry give the same not-found message.
        deleted[0] = t.DeleteElement(1, key, LinkElem(12, 0));
        deleted[1] = t.DeleteElement(1, other, LinkElem(10, 0));
    });
    EXPECT_EQ(deleted[0], GXERR);
    EXPECT_EQ(deleted[1], GXERR);
    EXPECT_EQ(printed, "GxFixedLengthToMultiHashTable::DeleteElement()\n  Objective not found.\n"
                       "GxFixedLengthToMultiHashTable::DeleteElement()\n  Objective not found.\n");

    // Deleting the last value of a key also removes its entry, so the key no longer exists.
    EXPECT_EQ(t.DeleteElement(1, key, LinkElem(10, 0)), GXOK);
    EXPECT_EQ(t.DeleteElement(1, key, LinkElem(11, 0)), GXOK);
    EXPECT_EQ(t.CheckKeyExist(1, key), GXFALSE);
    EXPECT_EQ(t.FindElement(1, key), nullptr);
    EXPECT_EQ(t.nElem, 0);
    // A re-created entry starts without values.
    t.AddElement(1, key, LinkElem(20, 1));
    EXPECT_EQ(t.FindElement(1, key)->GetN(), 1);
}

TEST(GxMultiHashTable, DeleteKeyRemovesAllValues)
{
    PairTable t(4);
    const unsigned a[2] = {1, 2}, b[2] = {3, 4};
    // Equal values under one key are both kept, so key a holds three values.
    for (unsigned v : {1u, 1u, 2u})
        t.AddElement(2, a, v);
    t.AddElement(2, b, 9u);
    EXPECT_EQ(t.nElem, 4);
    // DeleteKey removes the entry with all three of its values, taking nElem from 4 to 1; a second
    // call finds nothing.
    EXPECT_EQ(t.DeleteKey(2, a), GXOK);
    EXPECT_EQ(t.nElem, 1);
    EXPECT_EQ(t.DeleteKey(2, a), GXERR);
    EXPECT_EQ(t.CheckKeyExist(2, b), GXTRUE);
}

TEST(GxMultiHashTable, ResizeRules)
{
    struct Case {
        long lo, hi;
        long at1024, at1025, atMany, afterShrink;
    };
    // 3000 values under ten keys (the load counts values, not entries),
    // then the keys removed one by one (300 values each): unbounded, the
    // table shrinks once, to one bucket, when the last key goes; with a
    // lower bound alone it halves after each removal that leaves fewer
    // values than buckets (1025 -> 512 -> 256 -> 128).
    const Case cases[] = {
        {0, 0, 256, 1025, 1025, 1},
        {256, 300, 256, 300, 300, 256},
        {64, 0, 256, 1025, 1025, 128},
    };
    for (const Case &c : cases) {
        CellTable t(256);
        if (c.lo || c.hi)
            t.EnableAutoResizing(c.lo, c.hi);
        GxFixedLengthArray<int, 4> cell = {{0, 0, 0, 0}};
        unsigned n = 0;
        // Keys cycle from 0 to 9 and cell[3] numbers each value. Every key gets every tenth value,
        // and all values stay distinct.
        auto add = [&] {
            const unsigned key[1] = {n % 10};
            cell[3] = static_cast<int>(n++);
            t.AddElement(1, key, cell);
        };
        while (n < 1024)
            add();
        EXPECT_EQ(t.hashSize, c.at1024);
        add();
        // 1025 values exceed four per bucket in 256 buckets. The unbounded and lower-bound-only
        // tables set the count to 1025, while the bounded one stops at 300.
        EXPECT_EQ(t.hashSize, c.at1025);
        while (n < 3000)
            add();
        EXPECT_EQ(t.hashSize, c.atMany);
        const unsigned key[1] = {0};
        // Removing key 0 takes its 300 values at once, leaving 2700.
        EXPECT_EQ(t.DeleteKey(1, key), GXOK);
        EXPECT_EQ(t.nElem, 2700);
        for (unsigned k = 1; k < 10; ++k) {
            const unsigned other[1] = {k};
            t.DeleteKey(1, other);
        }
        EXPECT_EQ(t.hashSize, c.afterShrink);
        EXPECT_EQ(t.nElem, 0);
    }
}

TEST(GxMultiHashTable, PrepareAndCleanUp)
{
    PairTable t(8);
    const unsigned key[2] = {1, 2};
    t.AddElement(2, key, 1u);
    // Unlike GxHashTable's CleanUp, this one keeps the eight buckets while dropping every entry.
    t.CleanUp();
    EXPECT_EQ(t.hashSize, 8);
    EXPECT_EQ(t.nElem, 0);
    EXPECT_EQ(t.CheckKeyExist(2, key), GXFALSE);
    t.AddElement(2, key, 1u);
    // PrepareTable(n) empties the table and builds n bucket headers. Later, PrepareTable(0) gives
    // one bucket, which takes elements again.
    t.PrepareTable(3);
    EXPECT_EQ(t.hashSize, 3);
    EXPECT_EQ(t.buckets.GetN(), 3);
    EXPECT_EQ(t.CheckKeyExist(2, key), GXFALSE);
    t.PrepareTable(0);
    EXPECT_EQ(t.hashSize, 1);
    EXPECT_EQ(t.AddElement(2, key, 1u), GXOK);
}

TEST(GxMultiHashTable, ValueObjectsAreReleased)
{
    // The count is taken before the table exists, so objects alive elsewhere are left out of the
    // comparison.
    const int before = LinkElem::nAlloc;
    {
        LinkTable t(2);
        for (unsigned k = 0; k < 50; ++k) {
            const unsigned key[1] = {k % 7};
            t.AddElement(1, key, LinkElem(static_cast<int>(k), 1));
        }
        // Values are stored, rehashed by Resize and dropped by PrepareTable. Once the table leaves
        // scope the count must be back at its start, so no copy outlives the table.
        t.Resize(3);
        t.PrepareTable();
    }
    EXPECT_EQ(LinkElem::nAlloc, before);
}

// Also runs every edit on a table whose bucket headers lie in a large block,
// and on one whose entries start out in its entry slab (one-entry buckets,
// crowded buckets leaving the slab, rebuilds dropping it), which must end up
// the same, entry for entry and in the same order.
TEST(GxMultiHashTable, RandomisedAgainstMap)
{
    std::mt19937 rng(4242);
    const long bounds[][2] = {{0, 0}, {16, 256}, {4, 0}, {64, 64}};
    for (const auto &bound : bounds) {
        GxFixedLengthToMultiHashTable<int, 2, 1> t(16); // size type long by default
        GxFixedLengthToMultiHashTable<int, 2, 1, long, true> big(16);
        GxFixedLengthToMultiHashTable<int, 2, 1, long, true> pooled(16);
        // The three tables differ only in the fifth template argument and in pooled reserving 40 ×
        // 40 = 1600 entries. That covers every key whose two words are both below 40.
        pooled.ReserveEntries(40 * 40);
        if (bound[0] || bound[1]) {
            t.EnableAutoResizing(bound[0], bound[1]);
            big.EnableAutoResizing(bound[0], bound[1]);
            pooled.EnableAutoResizing(bound[0], bound[1]);
        }
        std::map<std::pair<unsigned, unsigned>, std::multiset<int>> model;
        long count = 0;
        for (int step = 0; step < 20000; ++step) {
            unsigned key[2] = {static_cast<unsigned>(rng() % 40), static_cast<unsigned>(rng() % 40)};
            std::pair<unsigned, unsigned> k(std::min(key[0], key[1]), std::max(key[0], key[1]));
            int value = static_cast<int>(rng() % 4);
            unsigned op = rng() % 10;
            bool growing = step % 6000 < 3500;
            // While growing, ops 0 to 5 add; otherwise only 0 to 2 do. The remaining ops up to 8
            // delete one value, and op 9 deletes a whole key.
            if (op < (growing ? 6u : 3u)) {
                t.AddElement(2, key, value);
                big.AddElement(2, key, value);
                pooled.AddElement(2, key, value);
                model[k].insert(value);
                ++count;
            } else if (op < 9) {
                auto it = model.find(k);
                bool present = it != model.end() && it->second.count(value);
                // Deleting an absent value prints a not-found message, so error output is switched
                // off around the three calls and back on afterwards.
                GxTurnOffErrorOutput();
                EXPECT_EQ(t.DeleteElement(2, key, value), present ? GXOK : GXERR);
                EXPECT_EQ(big.DeleteElement(2, key, value), present ? GXOK : GXERR);
                EXPECT_EQ(pooled.DeleteElement(2, key, value), present ? GXOK : GXERR);
                GxTurnOnErrorOutput();
                if (present) {
                    it->second.erase(it->second.find(value));
                    if (it->second.empty())
                        model.erase(it);
                    --count;
                }
            } else {
                auto it = model.find(k);
                EXPECT_EQ(t.DeleteKey(2, key), it != model.end() ? GXOK : GXERR);
                EXPECT_EQ(big.DeleteKey(2, key), it != model.end() ? GXOK : GXERR);
                EXPECT_EQ(pooled.DeleteKey(2, key), it != model.end() ? GXOK : GXERR);
                if (it != model.end()) {
                    count -= static_cast<long>(it->second.size());
                    model.erase(it);
                }
            }
        }
        EXPECT_EQ(t.nElem, count);
        long entries = 0;
        for (long b = 0; b < t.hashSize; ++b) {
            for (long i = 0; i < t.buckets[b].GetN(); ++i) {
                const auto &e = t.buckets[b][i];
                ++entries;
                // Each entry must sit in the bucket given by its word sum mod the bucket count.
                EXPECT_EQ(static_cast<long>((e.key[0] + e.key[1]) % t.hashSize), b);
                auto it = model.find({e.key[0], e.key[1]});
                ASSERT_NE(it, model.end());
                // Values are compared as multisets, since deletion moves the last value into the
                // gap and so reorders them.
                std::multiset<int> values(e.values.GetArray(), e.values.GetArray() + e.values.GetN());
                EXPECT_EQ(values, it->second);
            }
        }
        EXPECT_EQ(entries, static_cast<long>(model.size()));
        // big and pooled must match t exactly: the same bucket count, the same entry at every
        // position, and the same values in the same order.
        for (const auto *other : {&big, &pooled}) {
            ASSERT_EQ(other->hashSize, t.hashSize);
            EXPECT_EQ(other->nElem, t.nElem);
            for (long b = 0; b < t.hashSize; ++b) {
                ASSERT_EQ(other->buckets[b].GetN(), t.buckets[b].GetN()) << b;
                for (long i = 0; i < t.buckets[b].GetN(); ++i) {
                    const auto &e = t.buckets[b][i];
                    const auto &f = other->buckets[b][i];
                    EXPECT_TRUE(e.key[0] == f.key[0] && e.key[1] == f.key[1]) << b << " " << i;
                    EXPECT_TRUE(std::equal(e.values.GetArray(), e.values.GetArray() + e.values.GetN(),
                                           f.values.GetArray(), f.values.GetArray() + f.values.GetN()))
                        << b << " " << i;
                }
            }
        }
    }
}
