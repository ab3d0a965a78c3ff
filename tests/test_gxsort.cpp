// Tests of the sorting templates with companion arrays, the comparers, the
// membership test and duplicate removal.
#include "gxsort.h"
#include "gxarray_edit.h"
#include "gxstring.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Keys with their original positions as the companion array.
template <class K>
struct Keyed {
    // Keys to be sorted in place; declared before pos so that it is filled first, since pos is
    // sized from it in the constructor.
    std::vector<K> keys;
    // Companion array: pos[i] starts as i, so after a sort it names the original slot of the key
    // now at i.
    std::vector<int> pos;
    // Members are initialised in declaration order, so keys already holds the moved-in vector when
    // pos(keys.size()) runs; if the two fields were swapped, pos would be sized from an
    // unconstructed vector.
    explicit Keyed(std::vector<K> k) : keys(std::move(k)), pos(keys.size())
    {
        for (size_t i = 0; i < pos.size(); ++i) {
            pos[i] = static_cast<int>(i);
        }
    }
    // Length as a long, the count type the sort templates are called with here.
    long n() const { return static_cast<long>(keys.size()); }
};

// Every companion item still sits beside its key and the keys ascend.
template <class K>
void ExpectSortedWithCompanions(const Keyed<K> &sorted, const std::vector<K> &original)
{
    // Ascending order alone would pass if the keys were sorted but their companions were left
    // behind, hence the second check.
    EXPECT_TRUE(std::is_sorted(sorted.keys.begin(), sorted.keys.end()));
    for (size_t i = 0; i < sorted.keys.size(); ++i) {
        // Each key must equal the original key at the slot its companion names; a companion
        // swapped with another of an equal key is not caught here.
        EXPECT_EQ(sorted.keys[i], original[static_cast<size_t>(sorted.pos[i])]);
    }
}

// std::uniform_int_distribution is inclusive at both ends, so lo and hi themselves (INT_MIN,
// INT_MAX, 0xFFFFFFFF) can be drawn.
template <class K>
std::vector<K> RandomKeys(std::mt19937 &gen, size_t n, K lo, K hi)
{
    std::uniform_int_distribution<K> dist(lo, hi);
    std::vector<K> keys(n);
    for (K &k : keys) {
        k = dist(gen);
    }
    return keys;
}

// Payload for the edit array; the tests sort only its handles, never the values.
struct Item {
    int value;
};
using ItemHandle = GxEditArrayObjectHandle<Item, 8>;

// n handles of fresh items, in slot order.
std::vector<ItemHandle> MakeHandles(GxEditArray<Item, 8> &store, int n)
{
    // Handles come back in creation order, so tests can name each item by its index.
    std::vector<ItemHandle> handles;
    for (int i = 0; i < n; ++i) {
        handles.push_back(store.Create());
    }
    return handles;
}

// Answers "greater" when a is smaller, so a sort driven by this comparer yields descending keys,
// as the merge-sort test below expects.
struct Descending {
    static bool AIsGreaterThanB(const double &a, const double &b) { return a < b; }
};

} // namespace

TEST(GxQuickSort, IntKeysCarryTheirCompanions)
{
    // Duplicates, all-equal input, two-element input, and keys at INT_MAX and INT_MIN, where a
    // pivot or comparison computed by adding or subtracting keys would overflow.
    const std::vector<std::vector<int>> cases = {
        {5, 3, 9, 3, 7},
        {-2, -3, -3, -2, -2, -3, -3},
        {4, 4, 4, 4},
        {INT_MAX, INT_MIN, 0, -1, INT_MAX - 1, INT_MIN + 1, INT_MAX},
        {INT_MAX, INT_MAX - 1},
        {INT_MIN, INT_MIN + 1, INT_MIN},
        {1, 0},
    };
    for (const auto &keys : cases) {
        Keyed<int> k(keys);
        EXPECT_EQ(GxQuickSort(k.n(), k.keys.data(), k.pos.data()), GXOK);
        ExpectSortedWithCompanions(k, keys);
    }
    std::mt19937 gen(7);
    for (int round = 0; round < 20; ++round) {
        // Odd rounds draw from -3..3, giving long runs of equal keys; even rounds span the whole
        // int range.
        const auto keys = RandomKeys<int>(gen, 200, round % 2 ? -3 : INT_MIN, round % 2 ? 3 : INT_MAX);
        Keyed<int> k(keys);
        GxQuickSort(k.n(), k.keys.data(), k.pos.data());
        ExpectSortedWithCompanions(k, keys);
    }
}

TEST(GxQuickSort, NeighbouringNegativeValuesAndEqualKeys)
{
    std::vector<int> keys = {-2, -3, -3, -2, -2, -3, -3};
    // A null companion pointer sorts the keys alone; the expected result has every -3 before every
    // -2.
    GxQuickSort(7L, keys.data(), static_cast<int *>(nullptr));
    EXPECT_EQ(keys, (std::vector<int>{-3, -3, -3, -3, -2, -2, -2}));
    Keyed<int> equal({6, 6, 6});
    GxQuickSort(equal.n(), equal.keys.data(), equal.pos.data());
    // Three equal keys leave the companions in their input order 0, 1, 2.
    EXPECT_EQ(equal.pos, (std::vector<int>{0, 1, 2}));
    Keyed<int> one({9});
    // Counts of 1 and then 0 must leave the single key untouched.
    GxQuickSort(1L, one.keys.data(), one.pos.data());
    GxQuickSort(0L, one.keys.data(), one.pos.data());
    EXPECT_EQ(one.keys, std::vector<int>{9});
}

TEST(GxQuickSort, UnsignedKeysUpToTheTypeLimit)
{
    // Values on both sides of 0x80000000, which would come out in the wrong order if compared as
    // signed ints; 5u appears twice.
    const std::vector<unsigned int> keys = {0xFFFFFFFFu, 0x80000000u, 5u, 0xFFFFFFFEu, 0u, 0x80000001u, 5u};
    Keyed<unsigned int> k(keys);
    GxQuickSort(k.n(), k.keys.data(), k.pos.data());
    ExpectSortedWithCompanions(k, keys);
    std::mt19937 gen(11);
    const auto wide = RandomKeys<unsigned int>(gen, 300, 0u, 0xFFFFFFFFu);
    Keyed<unsigned int> w(wide);
    GxQuickSort(w.n(), w.keys.data(), w.pos.data());
    ExpectSortedWithCompanions(w, wide);
}

TEST(GxQuickSort, CellCountsCarryIndexTriplesAndKeysCarryHandles)
{
    std::vector<int> counts = {4, 0, 9, 4, 1};
    // Each companion is a triple {i, count, -i}, so a partly copied triple shows up as a mismatch.
    std::vector<GxFixedLengthArray<int, 3>> cells(counts.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        cells[i] = {{static_cast<int>(i), counts[i], -static_cast<int>(i)}};
    }
    GxQuickSort(static_cast<long>(counts.size()), counts.data(), cells.data());
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 4, 4, 9}));
    for (size_t i = 0; i < cells.size(); ++i) {
        // The middle field travelled with its count, and the first and last still belong to the
        // same original slot.
        EXPECT_EQ(cells[i][1], counts[i]);
        EXPECT_EQ(cells[i][2], -cells[i][0]);
    }

    GxEditArray<Item, 8> store;
    const std::vector<ItemHandle> made = MakeHandles(store, 5);
    // Key 7u appears at slots 1 and 4, so those two handles may come out in either order; only the
    // three unique keys are checked.
    std::vector<unsigned int> keys = {0x3FFFFFFFu, 7u, 0x20000000u, 1u, 7u};
    std::vector<ItemHandle> handles = made;
    GxQuickSort(static_cast<long>(keys.size()), keys.data(), handles.data());
    EXPECT_EQ(keys, (std::vector<unsigned int>{1u, 7u, 7u, 0x20000000u, 0x3FFFFFFFu}));
    // Key 1u came from slot 3, 0x20000000u from slot 2 and 0x3FFFFFFFu from slot 0.
    EXPECT_TRUE(handles[0] == made[3]);
    EXPECT_TRUE(handles[3] == made[2]);
    EXPECT_TRUE(handles[4] == made[0]);
}

TEST(GxQuickSortAny, PolygonHandlesWithNullHandles)
{
    GxEditArray<Item, 8> store;
    const std::vector<ItemHandle> h = MakeHandles(store, 3);
    // A default-constructed handle, used as the null handle.
    const ItemHandle null;
    // The pivot (position 3) is the smallest item and the first one that
    // differs from it is the null handle, which is never made the pivot:
    // the smallest item is swapped to the front instead, twice.
    std::vector<ItemHandle> items = {null, h[0], h[2], h[0], null, h[1]};
    // Tags record each item's original slot.
    std::vector<int> tags = {0, 1, 2, 3, 4, 5};
    GXRESULT res = GXERR;
    const std::string printed = CapturedStdout(
        [&] { res = GxQuickSortAny(static_cast<long>(items.size()), items.data(), tags.data(), GXTRUE); });
    EXPECT_EQ(res, GXOK);
    // The exact trace pins down every partition step, so any change in pivot choice changes this
    // string.
    EXPECT_EQ(printed, "Next: 1,5\nNext: 1,4\nNext: 2,2\nNext: 1,1\nAll Equal\n");
    // Real handles come first in creation order and the two null handles go last.
    const std::vector<ItemHandle> sorted = {h[0], h[0], h[1], h[2], null, null};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(items[i] == sorted[i]) << i;
    }
    // Slots 1 and 3 both held h[0], and slots 0 and 4 both held the null handle; their tags may
    // come out in either order, so each tied range is sorted before comparing.
    std::sort(tags.begin(), tags.begin() + 2);
    std::sort(tags.begin() + 4, tags.end());
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 5, 2, 0, 4}));
}

TEST(GxQuickSortAny, SortsWithCompanionsSilently)
{
    std::mt19937 gen(3);
    for (int round = 0; round < 10; ++round) {
        // Eleven possible values across 100 keys give many ties.
        const auto keys = RandomKeys<int>(gen, 100, -5, 5);
        Keyed<int> k(keys);
        GXRESULT res = GXERR;
        const std::string printed =
            CapturedStdout([&] { res = GxQuickSortAny(k.n(), k.keys.data(), k.pos.data(), GXFALSE); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(printed, "");
        ExpectSortedWithCompanions(k, keys);
    }
}

TEST(GxQuickSortAny, WatchTracesRanges)
{
    const struct {
        std::vector<int> in;
        std::vector<int> out;
        std::string trace;
    } cases[] = {
        {{7, 7, 7}, {7, 7, 7}, "All Equal\n"},
        {{2, 1, 2}, {1, 2, 2}, "Next: 1,2\nAll Equal\n"},
        // The default value is never taken as the fallback pivot.
        {{0, -1, -1}, {-1, -1, 0}, "Next: 1,2\nNext: 1,1\n"},
    };
    for (const auto &c : cases) {
        std::vector<int> items = c.in;
        const std::string printed = CapturedStdout([&] {
            // No companion array; only the keys and the trace are checked.
            GxQuickSortAny(static_cast<long>(items.size()), items.data(), static_cast<int *>(nullptr), GXTRUE);
        });
        EXPECT_EQ(printed, c.trace);
        EXPECT_EQ(items, c.out);
    }
}

TEST(GxMergeSort, StableWithCompanions)
{
    // Stability: among equal keys the companions must keep their input order, giving b before d
    // and a before c.
    std::vector<int> keys = {2, 1, 2, 1};
    std::vector<char> names = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(GxSimpleMergeSort(4L, keys.data(), names.data()), GXOK);
    EXPECT_EQ(keys, (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(names, (std::vector<char>{'b', 'd', 'a', 'c'}));

    std::mt19937 gen(5);
    // Sizes 0 to 39 include empty and odd lengths.
    for (size_t n = 0; n < 40; ++n) {
        const auto original = RandomKeys<int>(gen, n, 0, 4);
        Keyed<int> k(original);
        GxSimpleMergeSort(k.n(), k.keys.data(), k.pos.data());
        Keyed<int> expected(original);
        // A stable sort of the positions by their original keys gives the one companion order a
        // stable merge sort must produce.
        std::stable_sort(expected.pos.begin(), expected.pos.end(),
                         [&](int a, int b) { return original[a] < original[b]; });
        std::sort(expected.keys.begin(), expected.keys.end());
        EXPECT_EQ(k.keys, expected.keys) << n;
        EXPECT_EQ(k.pos, expected.pos) << n;
    }
}

TEST(GxMergeSort, SmallRangesAndTies)
{
    // Two equal keys must keep their tags 0 and 1 in place.
    std::vector<int> keys = {3, 3};
    std::vector<int> tags = {0, 1};
    GxSimpleMergeSort(2L, keys.data(), tags.data());
    EXPECT_EQ(tags, (std::vector<int>{0, 1}));
    // The tags from the last call, {0, 1}, are reused; swapping 4 and 3 must swap them too.
    keys = {4, 3};
    GxSimpleMergeSort(2L, keys.data(), tags.data());
    EXPECT_EQ(keys, (std::vector<int>{3, 4}));
    EXPECT_EQ(tags, (std::vector<int>{1, 0}));
    keys = {8};
    // No companion argument; counts of 1 and 0 leave the key alone.
    GxSimpleMergeSort(1L, keys.data());
    GxSimpleMergeSort(0L, keys.data());
    EXPECT_EQ(keys, std::vector<int>{8});
}

TEST(GxMergeSort, ComparerAndCallerBuffers)
{
    std::vector<double> keys = {1.5, 3.0, -1.0, 3.0, 2.0};
    std::vector<int> tags = {0, 1, 2, 3, 4};
    // Descending order via the comparer; the two 3.0 keys keep slot 1 ahead of slot 3, so
    // stability holds under a custom comparer.
    EXPECT_EQ((GxMergeSort<double, int, Descending>(5, keys.data(), tags.data())), GXOK);
    EXPECT_EQ(keys, (std::vector<double>{3.0, 3.0, 2.0, 1.5, -1.0}));
    EXPECT_EQ(tags, (std::vector<int>{1, 3, 4, 0, 2}));

    std::vector<double> only = {0.5, -0.5, 0.25};
    // The default comparer sorts ascending.
    GxMergeSort(3L, only.data());
    EXPECT_EQ(only, (std::vector<double>{-0.5, 0.25, 0.5}));

    std::vector<int> k = {5, 4, 3, 2, 1, 0};
    std::vector<int> a = {0, 1, 2, 3, 4, 5};
    // Caller-supplied scratch buffers, one for keys and one for companions, each as long as the
    // input.
    std::vector<int> kb(6), ab(6);
    GxMergeSortWithBuffer(6L, k.data(), a.data(), kb.data(), ab.data());
    EXPECT_EQ(k, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The input is fully reversed, so each companion ends up reversed as well.
    EXPECT_EQ(a, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST(GxComparers, DefaultAndStringOrder)
{
    EXPECT_TRUE(GxDefaultComparer<int>::AIsSmallerThanB(1, 2));
    EXPECT_FALSE(GxDefaultComparer<int>::AIsSmallerThanB(2, 2));
    EXPECT_TRUE(GxDefaultComparer<double>::AIsGreaterThanB(2.5, 2.0));
    EXPECT_TRUE(GxDefaultComparer<double>::Equal(2.0, 2.0));
    const GxString a("apple");
    const GxString b("banana");
    // The string comparer is expected to call "banana" smaller than "apple", the reverse of plain
    // byte order.
    EXPECT_TRUE(GxStringComparer<GxString>::AIsSmallerThanB(b, a));
    EXPECT_FALSE(GxStringComparer<GxString>::AIsSmallerThanB(a, b));
    EXPECT_FALSE(GxStringComparer<GxString>::AIsSmallerThanB(a, a));
    EXPECT_TRUE(GxStringComparer<GxString>::Equal(a, GxString("apple")));
    EXPECT_FALSE(GxStringComparer<GxString>::Equal(a, b));
}

TEST(GxIsIncluded, FirstMatchIndex)
{
    const int items[] = {4, 1, 7, 3, 5, 7};
    // Starts at -1 so the test can see whether a call wrote to it.
    long index = -1;
    // Zero items never match.
    EXPECT_EQ(GxIsIncluded(0L, items, 4), GXFALSE);
    EXPECT_EQ(GxIsIncluded(index, 0L, items, 4), GXFALSE);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(GxIsIncluded(6L, items, 7), GXTRUE);
    EXPECT_EQ(GxIsIncluded(index, 6L, items, 7), GXTRUE);
    // The first of the two 7s, at slot 2, is reported, not the one at slot 5.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(GxIsIncluded(index, 6L, items, 9), GXFALSE);
    // A miss leaves the index from the previous call unchanged.
    EXPECT_EQ(index, 2);
}

TEST(GxRemoveDuplicateInUnorderedArray, PolygonHandles)
{
    GxEditArray<Item, 8> store;
    const std::vector<ItemHandle> h = MakeHandles(store, 3);
    GxArray<ItemHandle, 1, long> array;
    // Six entries holding three distinct handles, so three must be removed.
    for (int i : {2, 0, 2, 1, 0, 2}) {
        array.Append(h[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(GxRemoveDuplicateInUnorderedArray(array), 3);
    ASSERT_EQ(array.GetN(), 3);
    // The survivors' order is not checked, only that each handle is still present.
    for (const ItemHandle &x : h) {
        EXPECT_EQ(GxIsIncluded(array.GetN(), array.GetArray(), x), GXTRUE);
    }
}

TEST(GxRemoveDuplicateInUnorderedArray, CountAndOrder)
{
    const struct {
        std::vector<int> in;
        long removed;
        std::vector<int> out;
    } cases[] = {
        {{1, 1, 2, 3}, 1, {1, 3, 2}},
        {{4, 4, 4}, 2, {4}},
        {{}, 0, {}},
        {{3, 1, 2}, 0, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        GxArray<int, 1, long> array;
        for (int v : c.in) {
            array.Append(v);
        }
        EXPECT_EQ(GxRemoveDuplicateInUnorderedArray(array), c.removed);
        std::vector<int> left(array.GetArray(), array.GetArray() + array.GetN());
        EXPECT_EQ(left, c.out);
    }
}
