// Tests of the dynamic array GxArray: storage states, growth and shrinking,
// overflow refusal, editing, checked access, and item lifetimes.
#include "gxarray.h"

#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Unbound means there is no items pointer, InObject means items point at the Prealloc buffer
// inside the object, and Heap means any other block.
enum class Storage { Unbound, InObject, Heap };

// Exposes the storage fields that the public interface keeps to itself.
template <typename T, int ML, typename S = long>
struct Probe : GxArray<T, ML, S> {
    // nAllocated reads 0 while the items sit in the object buffer, as the step tables below
    // expect.
    S Capacity() const { return this->nAllocated; }
    const T *Items() const { return this->items; }
    Storage State()
    {
        if (this->items == nullptr)
            return Storage::Unbound;
        return this->items == this->Prealloc() ? Storage::InObject : Storage::Heap;
    }
    // Only the first nv items are copied; slots past the count are left out.
    std::vector<T> Contents() const { return std::vector<T>(this->items, this->items + this->nv); }
};

// Item type that counts live objects and marks moved-from ones.
struct Counted {
    // Number of Counted objects constructed minus those destroyed; tests set it to 0 before they
    // count.
    static long live;
    int value;
    Counted() : value(0) { ++live; }
    Counted(int v) : value(v) { ++live; }
    Counted(const Counted &o) : value(o.value) { ++live; }
    ~Counted() { --live; }
    Counted &operator=(const Counted &o) = default;
    // Move assignment marks its source with kMovedFrom unless it is the same object, so a test can
    // see which slot the array moved an item out of; copy assignment leaves the source as it was.
    Counted &operator=(Counted &&o)
    {
        value = o.value;
        if (&o != this)
            o.value = -1;
        return *this;
    }
};
long Counted::live = 0;

constexpr int kMovedFrom = -1;

std::vector<int> Ints(std::initializer_list<int> v)
{
    return v;
}

class ArrayTest : public testing::Test {
protected:
    // Error output is switched back on after each fixture test, since some of them turn it off.
    void TearDown() override { GxTurnOnErrorOutput(); }
};

// One step of a storage sequence and what must hold after it.
struct Step {
    char op; // R Resize(arg), L DeleteLast, D Delete(arg), S Shrink,
             // C CleanUp, X ClearDeep, Z Set(0, null), A Append
    long arg;
    // count, capacity and state are what GetN, Capacity and State must return after the step.
    long count;
    long capacity;
    Storage state;
};

// Runs the steps; item i always holds 100 + i, so every step also shows
// that items are carried over by growth and shrinking.
template <int ML>
void RunSteps(const std::vector<Step> &steps)
{
    Probe<int, ML> a;
    EXPECT_EQ(a.State(), Storage::Unbound);
    for (size_t s = 0; s < steps.size(); ++s) {
        const Step &st = steps[s];
        SCOPED_TRACE("step " + std::to_string(s) + " op " + st.op);
        // The count before the step gives the value an appended item must hold and the first slot
        // that Resize added.
        long before = a.GetN();
        switch (st.op) {
        case 'R': EXPECT_EQ(a.Resize(st.arg), GXOK); break;
        case 'L': EXPECT_EQ(a.DeleteLast(), GXOK); break;
        case 'D': EXPECT_EQ(a.Delete(st.arg), GXOK); break;
        case 'S': EXPECT_EQ(a.Shrink(), GXOK); break;
        case 'C': EXPECT_EQ(a.CleanUp(), GXOK); break;
        case 'X': EXPECT_EQ(a.ClearDeep(), GXOK); break;
        case 'Z': EXPECT_EQ(a.Set(0, nullptr), GXOK); break;
        // Item i holds 100 + i, so the new last item, at index before, gets 100 + before.
        case 'A': EXPECT_EQ(a.Append(static_cast<int>(100 + before)), GXOK); break;
        }
        if (st.op == 'D') { // the later items moved down one place; renumber
            for (long i = st.arg; i < a.GetN(); ++i) {
                // After deleting index arg, slot i holds what slot i + 1 held, 100 + i + 1.
                EXPECT_EQ(a[i], 101 + i) << "shifted item " << i;
                a[i] = static_cast<int>(100 + i);
            }
        }
        // Resize does not set the slots it adds, so they are filled here to keep the 100 + i
        // pattern.
        if (st.op == 'R')
            for (long i = before; i < a.GetN(); ++i)
                a[i] = static_cast<int>(100 + i);
        EXPECT_EQ(a.GetN(), st.count);
        EXPECT_EQ(a.Capacity(), st.capacity);
        EXPECT_EQ(a.State(), st.state);
        for (long i = 0; i < a.GetN(); ++i)
            EXPECT_EQ(a[i], 100 + i) << "item " << i;
    }
}

constexpr Storage U = Storage::Unbound, O = Storage::InObject, H = Storage::Heap;

} // namespace

TEST(ArrayStorage, GrowthWithOneItemInObject)
{
    // With one item in the object, a count of 1 stays there with capacity 0, and larger counts
    // take heap blocks that double from 2: 3 items need 4, 5 need 8, and 9 need 16. Lowering the
    // count keeps the block. CleanUp releases the blocks of 8 and 16 but keeps a block of 2 and
    // the object buffer, while ClearDeep unbinds both.
    RunSteps<1>({{'R', 1, 1, 0, O},
                 {'R', 2, 2, 2, H},
                 {'R', 3, 3, 4, H},
                 {'R', 5, 5, 8, H},
                 {'R', 0, 0, 8, H},
                 {'C', 0, 0, 0, U},
                 {'R', 2, 2, 2, H},
                 {'R', 9, 9, 16, H},
                 {'C', 0, 0, 0, U},
                 {'A', 0, 1, 0, O},
                 {'A', 0, 2, 2, H},
                 {'C', 0, 0, 2, H},
                 {'X', 0, 0, 0, U},
                 {'R', 1, 1, 0, O},
                 {'C', 0, 0, 0, O},
                 {'X', 0, 0, 0, U}});
}

TEST(ArrayStorage, GrowthWithSixteenItemsInObject)
{
    // Blocks start at twice the in-object length: 17 items need 32 and 33 need 64. Set(0, null)
    // releases the block of 64 but keeps the block of 32, which is exactly twice 16.
    RunSteps<16>({{'R', 16, 16, 0, O},
                  {'R', 17, 17, 32, H},
                  {'R', 33, 33, 64, H},
                  {'Z', 0, 0, 0, U},
                  {'R', 20, 20, 32, H},
                  {'Z', 0, 0, 32, H}});
}

TEST(ArrayStorage, GrowthWithoutInObjectBuffer)
{
    // With no in-object buffer, even one item needs a heap block of 1, and 3 items need 4.
    // DeleteLast from 2 to 1 keeps the block of 2, and from 1 to 0 it releases the block.
    RunSteps<0>({{'R', 1, 1, 1, H},
                 {'R', 3, 3, 4, H},
                 {'R', 0, 0, 4, H},
                 {'C', 0, 0, 0, U},
                 {'A', 0, 1, 1, H},
                 {'A', 0, 2, 2, H},
                 {'L', 0, 1, 2, H},
                 {'L', 0, 0, 0, U},
                 {'R', 1, 1, 1, H},
                 {'Z', 0, 0, 0, U}});
}

TEST(ArrayStorage, ShrinkHalvesUntilTwiceTheCount)
{
    // Shrink halves the block while it is more than twice the count. A block of 16 with 3 items
    // goes to 8 and then 4, with 7 items it goes to 8, and with 8 items it stays 16. A single item
    // fits the object buffer, so the block is dropped and capacity reads 0.
    RunSteps<1>({{'R', 16, 16, 16, H},
                 {'R', 3, 3, 16, H},
                 {'S', 0, 3, 4, H},
                 {'R', 16, 16, 16, H},
                 {'R', 7, 7, 16, H},
                 {'S', 0, 7, 8, H},
                 {'R', 16, 16, 16, H},
                 {'R', 8, 8, 16, H},
                 {'S', 0, 8, 16, H},
                 {'R', 1, 1, 16, H},
                 {'S', 0, 1, 0, O}});
}

// A block may end at exactly twice the count, and must stop halving there:
// a block of 32 holding 8 items becomes 16, one of 64 holding 4 becomes 8.
TEST(ArrayStorage, ShrinkStopsAtExactlyTwiceTheCount)
{
    // DeleteLast shrinks the same way: a block of 8 holding 3 items is more than 6 and halves to
    // 4, but a block of 4 holding 2 is exactly twice and stays.
    RunSteps<1>({{'R', 32, 32, 32, H},
                 {'R', 8, 8, 32, H},
                 {'S', 0, 8, 16, H},
                 {'S', 0, 8, 16, H},
                 {'R', 64, 64, 64, H},
                 {'R', 4, 4, 64, H},
                 {'S', 0, 4, 8, H},
                 {'A', 0, 5, 8, H},
                 {'L', 0, 4, 8, H},
                 {'L', 0, 3, 4, H},
                 {'L', 0, 2, 4, H}});
    // From 4 items down to 1 the block goes 8, 4, 4, 2; a block of 2 holding 1 item is exactly
    // twice the count and stays.
    RunSteps<0>({{'R', 16, 16, 16, H},
                 {'R', 4, 4, 16, H},
                 {'S', 0, 4, 8, H},
                 {'L', 0, 3, 4, H},
                 {'L', 0, 2, 4, H},
                 {'L', 0, 1, 2, H}});
    // With sixteen in the object, 32 items still need the heap; at 31 items the block of 64 comes
    // down to 32.
    RunSteps<16>({{'R', 128, 128, 128, H}, {'R', 32, 32, 128, H}, {'S', 0, 32, 64, H}, {'L', 0, 31, 32, H}});
}

// Delete and DeleteLast shrink alike here: at 7 items the block of 16 becomes 8, and at 4 items
// the block is dropped for the object buffer. After growing back to 16, Delete at index 8 keeps
// the block and Delete at index 0 halves it to 8.
TEST(ArrayStorage, DeletionsShrinkBackIntoTheObject)
{
    // Four in the object, then blocks of 8 and 16.
    RunSteps<4>({{'R', 9, 9, 16, H},
                 {'L', 0, 8, 16, H},
                 {'L', 0, 7, 8, H},
                 {'D', 0, 6, 8, H},
                 {'D', 5, 5, 8, H},
                 {'L', 0, 4, 0, O},
                 {'L', 0, 3, 0, O},
                 {'R', 9, 9, 16, H},
                 {'D', 8, 8, 16, H},
                 {'D', 0, 7, 8, H}});
}

TEST(ArrayStorage, LoweringTheCountResetsNothing)
{
    Probe<int, 1> a;
    a.Resize(5);
    for (int i = 0; i < 5; ++i)
        a[i] = 10 * i;
    // Lowering the count to 2 and raising it back to 5 reuses the block of 8 without touching
    // slots 2 to 4.
    a.Resize(2);
    a.Resize(5);
    EXPECT_EQ(a.Contents(), Ints({0, 10, 20, 30, 40}));
    EXPECT_EQ(a.Capacity(), 8);
}

TEST(ArrayStorage, GrowingWithoutKeepCarriesNothingOver)
{
    Probe<Counted, 1> a;
    a.Resize(2);
    a[0] = 7;
    a[1] = 8;
    // Alloc with GXFALSE takes a new block of 4 for 3 items but carries none of the old values
    // over, so each item reads 0, the default value.
    EXPECT_EQ(a.Alloc(3, GXFALSE), GXOK);
    EXPECT_EQ(a.Capacity(), 4);
    for (const Counted &c : a)
        EXPECT_EQ(c.value, 0);
}

TEST(ArrayStorage, LayoutPutsTheBufferFirstAndOmitsAnEmptyOne)
{
    GxArray<int, 4> a;
    EXPECT_EQ(static_cast<void *>(a.Prealloc()), static_cast<void *>(&a));
    // The object is the buffer of four ints followed by two size-type fields and one pointer. The
    // next checks show that with no buffer only those three fields remain, sized by the size type,
    // and Prealloc gives null.
    EXPECT_EQ(sizeof(a), 4 * sizeof(int) + 2 * sizeof(long) + sizeof(int *));
    static_assert(std::is_empty_v<GxArrayPreAlloc<int, 0>>);
    EXPECT_EQ(sizeof(GxArray<int, 0>), 2 * sizeof(long) + sizeof(int *));
    EXPECT_EQ((sizeof(GxArray<int, 0, int>)), 2 * sizeof(int) + sizeof(int *));
    EXPECT_EQ(static_cast<void *>((GxArray<double, 0>().Prealloc())), nullptr);
}

TEST_F(ArrayTest, OverflowIsRefusedWithTwoLines)
{
    Probe<int, 0, int> small;
    small.Append(5);
    GXRESULT res = GXOK;
    // With int as the size type and no object buffer, (1 << 30) + 1 items would need a block of
    // 2^31, past the largest int, so Alloc refuses and the array keeps its one item and its block
    // of 1.
    std::string printed = CapturedStdout([&] { res = small.Resize((1 << 30) + 1); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxArray::Alloc()\n  Integer Overflow!!!\n");
    EXPECT_EQ(small.Contents(), Ints({5}));
    EXPECT_EQ(small.Capacity(), 1);

    Probe<char, 1> wide;
    GXRESULT incremented = GXERR;
    res = GXOK;
    printed = CapturedStdout([&] {
        // Under long the same happens with (1L << 62) + 1 items, whose block of 2^63 overflows;
        // Increment afterwards still works, and the item stays in the object.
        res = wide.Resize((1L << 62) + 1);
        incremented = wide.Increment();
    });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(incremented, GXOK);
    EXPECT_EQ(printed, "GxArray::Alloc()\n  Integer Overflow!!!\n");
    EXPECT_EQ(wide.State(), Storage::InObject);

    res = GXOK;
    // Set reports the failed Alloc first and then its own warning.
    printed = CapturedStdout([&] { res = small.Set((1 << 30) + 1, nullptr); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxArray::Alloc()\n  Integer Overflow!!!\nGxArray::Set()\n  Low Memory Warning!!\n");
    EXPECT_EQ(small.Contents(), Ints({5}));

    GxTurnOffErrorOutput();
    res = GXOK;
    // With error output off, the refusal still returns GXERR but prints nothing.
    printed = CapturedStdout([&] { res = small.Resize(0x7fffffff); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
}

TEST_F(ArrayTest, AddRefusesACountPastTheSizeType)
{
    // The new count itself would not fit the size type: refused like any
    // other overflow, with the array unchanged.
    const int src[] = {1};
    Probe<int, 1> a;
    a.Append(7);
    // Opaque to the optimiser, which would otherwise warn about the copy
    // that this count can never reach.
    volatile long huge = std::numeric_limits<long>::max();
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = a.Add(huge, src); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxArray::Alloc()\n  Integer Overflow!!!\n");
    // Neither the items nor the in-object storage changed.
    EXPECT_EQ(a.Contents(), Ints({7}));
    EXPECT_EQ(a.State(), Storage::InObject);
}

TEST(ArrayStorage, CopyAssignmentCopiesItemsNotCapacity)
{
    Probe<int, 1> a, b;
    a.Resize(9);
    a.Resize(3);
    for (int i = 0; i < 3; ++i)
        a[i] = i + 1;
    b = a;
    EXPECT_EQ(b.Contents(), Ints({1, 2, 3}));
    EXPECT_EQ(a.Capacity(), 16);
    // The copy gets a block sized for its 3 items, 4 here, not the 16 of the source.
    EXPECT_EQ(b.Capacity(), 4);

    const int *before = a.Items();
    // Self-assignment leaves the block where it was.
    a = a;
    EXPECT_EQ(a.Items(), before);
    EXPECT_EQ(a.Contents(), Ints({1, 2, 3}));

    Probe<int, 1> empty;
    b = empty; // a block of 4 is more than twice MinimumLength: released
    EXPECT_EQ(b.GetN(), 0);
    EXPECT_EQ(b.State(), Storage::Unbound);

    GxArray<int, 1> copy(a);
    EXPECT_EQ(copy.GetN(), 3);
    EXPECT_EQ(copy[2], 3);
}

TEST(ArrayStorage, MoveHandsTheHeapBlockOver)
{
    Probe<Counted, 1> src, dst;
    src.Resize(3);
    dst.Resize(2);
    const Counted *block = src.Items();
    long liveBefore = Counted::live;
    // MoveFrom takes src's block of 4 as it is and unbinds src; dst's old block of 2, with its two
    // Counted items, is destroyed.
    dst.MoveFrom(src);
    EXPECT_EQ(dst.Items(), block);
    EXPECT_EQ(dst.GetN(), 3);
    EXPECT_EQ(dst.Capacity(), 4);
    EXPECT_EQ(src.State(), Storage::Unbound);
    EXPECT_EQ(src.GetN(), 0);
    EXPECT_EQ(Counted::live, liveBefore - 2); // only dst's old block went
}

TEST(ArrayStorage, MoveFromTheObjectBufferMovesEachItem)
{
    Probe<Counted, 2> src;
    src.Append(Counted(4));
    src.Append(Counted(5));
    // The buffer is part of each object, so each item is moved into dst's own buffer, and src
    // keeps its buffer, empty, with slot 0 left moved-from.
    Probe<Counted, 2> dst(std::move(src));
    EXPECT_EQ(dst.State(), Storage::InObject);
    EXPECT_EQ(dst[0].value, 4);
    EXPECT_EQ(dst[1].value, 5);
    EXPECT_EQ(src.State(), Storage::InObject);
    EXPECT_EQ(src.GetN(), 0);
    EXPECT_EQ(src.Prealloc()[0].value, kMovedFrom);
}

TEST(ArrayStorage, MoveOntoItselfLeavesTheArrayIntact)
{
    Probe<int, 1> heap, inObject;
    heap.Set(3, std::vector<int>{1, 2, 3}.data());
    inObject.Set(1, std::vector<int>{9}.data());
    // Moving an array onto itself, whether through MoveFrom or move assignment, changes neither
    // the items nor where they live.
    heap.MoveFrom(heap);
    inObject.MoveFrom(inObject);
    GxArray<int, 1> &base = heap;
    base = std::move(base);
    EXPECT_EQ(heap.Contents(), Ints({1, 2, 3}));
    EXPECT_EQ(heap.State(), Storage::Heap);
    EXPECT_EQ(inObject.Contents(), Ints({9}));
    EXPECT_EQ(inObject.State(), Storage::InObject);
}

TEST(ArrayStorage, EveryConstructedItemIsDestroyed)
{
    Counted::live = 0;
    {
        Probe<Counted, 1> one;
        Probe<Counted, 0> none;
        Probe<Counted, 4> four;
        EXPECT_EQ(Counted::live, 5); // the in-object buffers
        for (int i = 0; i < 40; ++i) {
            one.Append(Counted(i));
            none.Append(one[i]);
            four.Insert(0, one[i]);
        }
        // Heap items follow the capacity, not the count.
        EXPECT_EQ(Counted::live, 5 + one.Capacity() + none.Capacity() + four.Capacity());
        // Swapping deletions from the front until two items remain, then copying, moving, clearing
        // and shrinking, must destroy everything they construct for the count to return to 0.
        while (one.GetN() > 2)
            one.DeleteBySwapping(0);
        none.Set(0, nullptr);
        Probe<Counted, 1> copy;
        copy = one;
        Probe<Counted, 1> moved(std::move(one));
        Probe<Counted, 1> target;
        target.MoveFrom(moved);
        four.ClearDeep();
        four.Set(3, nullptr);
        four.Shrink();
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(ArrayStorage, ArraysOfArraysHandTheirBlocksOver)
{
    // Inner heap blocks must be neither leaked nor freed twice as the outer
    // array grows, moves items and shrinks (the leak checker watches).
    GxArray<GxArray<int, 1>, 0> outer;
    for (int i = 0; i < 9; ++i) {
        GxArray<int, 1> inner;
        for (int j = 0; j <= i; ++j)
            inner.Append(j);
        outer.Append(std::move(inner));
        // The moved-from inner array is left empty.
        EXPECT_EQ(inner.GetN(), 0);
    }
    outer.DeleteBySwapping(0);
    EXPECT_EQ(outer[0].GetN(), 9); // the former last item
    EXPECT_EQ(outer[0][8], 8);
    // Delete(0) shifts the rest down, so slot 0 now holds the array built with 2 items.
    outer.Delete(0);
    EXPECT_EQ(outer.GetN(), 7);
    EXPECT_EQ(outer[0].GetN(), 2);
    GxArray<GxArray<int, 1>, 0> copy;
    // The copy keeps its own inner blocks while the outer array deletes all of its items.
    copy = outer;
    while (outer.GetN() > 0)
        outer.DeleteLast();
    EXPECT_EQ(copy[6].GetN(), 8);
    EXPECT_EQ(copy[6][7], 7);
}

TEST(ArrayStorage, GrowingOutOfTheObjectLeavesAMovedFromItemBehind)
{
    Probe<Counted, 1> a;
    a.Append(Counted(6));
    // Growing from the object buffer to a block of 2 moves item 0 out, leaving kMovedFrom in the
    // buffer, and default-builds the new slot.
    a.Increment();
    EXPECT_EQ(a.Capacity(), 2);
    EXPECT_EQ(a[0].value, 6);
    EXPECT_EQ(a[1].value, 0);
    EXPECT_EQ(a.Prealloc()[0].value, kMovedFrom);
}

TEST(ArrayStorage, MakeUnitLengthLeavesOneCopy)
{
    Probe<int, 1> a;
    a.Resize(5);
    // MakeUnitLength sets one item to the value but keeps the block of 8 that was made for 5
    // items.
    EXPECT_EQ(a.MakeUnitLength(42), GXOK);
    EXPECT_EQ(a.Contents(), Ints({42}));
    EXPECT_EQ(a.Capacity(), 8);
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

namespace {

// A full block of two, so the next append must move the items.
Probe<int, 1> FullBlockOfTwo(int first, int second)
{
    // With one item in the object, two appends fill a heap block of 2.
    Probe<int, 1> a;
    a.Append(first);
    a.Append(second);
    return a;
}

} // namespace

TEST(ArrayEdit, SetReplacesOrEmpties)
{
    Probe<int, 1> a;
    const int src[] = {1, 2, 3};
    EXPECT_EQ(a.Set(3, src), GXOK);
    EXPECT_EQ(a.Contents(), Ints({1, 2, 3}));
    // The source may lie in a's own block: item 2 is copied to slot 0.
    EXPECT_EQ(a.Set(1, &a[2]), GXOK);
    EXPECT_EQ(a.Contents(), Ints({3}));
    // Growing to 4 with a null source writes nothing, and the block of 4 from the first Set still
    // holds 3, 2, 3.
    EXPECT_EQ(a.Set(4, nullptr), GXOK);
    EXPECT_EQ(a.GetN(), 4); // the slots keep what they held
    EXPECT_EQ(std::vector<int>(a.Items(), a.Items() + 3), Ints({3, 2, 3}));
    EXPECT_EQ(a.Set(0, nullptr), GXOK);
    EXPECT_EQ(a.State(), Storage::Unbound); // a block of 4 is released
    // A block of 2 is only twice the in-object length of 1, so emptying the array keeps it and
    // GetArray stays non-null.
    a.Set(2, src);
    a.Set(0, nullptr);
    EXPECT_EQ(a.State(), Storage::Heap); // a block of 2 stays
    EXPECT_NE(a.GetArray(), nullptr);
    a.Set(1, src);
    // The one-value overload of Set leaves a single copy.
    a.Set(src[0]);
    EXPECT_EQ(a.Contents(), Ints({1}));
    // Negative counts, outside the contract: appending nothing, emptying.
    EXPECT_EQ(a.Add(-2, src), GXOK);
    EXPECT_EQ(a.Contents(), Ints({1}));
    EXPECT_EQ(a.Set(-1, src), GXOK);
    EXPECT_EQ(a.GetN(), 0);
}

TEST_F(ArrayTest, SetFromItsOwnStorageReadsInPlaceOrRefuses)
{
    Probe<int, 1> a;
    const int src[] = {1, 2, 3};
    a.Set(3, src);
    // Two items from slot 1 overlap the destination, but the block is kept, so they are read in
    // place.
    EXPECT_EQ(a.Set(2, &a[1]), GXOK); // overlapping run inside the block
    EXPECT_EQ(a.Contents(), Ints({2, 3}));

    Probe<int, 1> full = FullBlockOfTwo(4, 5);
    // Three items from a block of two cannot be read; the block would also
    // be released before the copy.
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = full.Set(3, full.GetArray()); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(full.Contents(), Ints({4, 5}));
    EXPECT_EQ(full.Capacity(), 2);
}

TEST(ArrayEdit, AppendingAnOwnItemWhileTheBlockMoves)
{
    Probe<int, 1> a = FullBlockOfTwo(7, 8);
    // Appending a[0] while the full block must move still appends 7, the value from before the
    // move.
    EXPECT_EQ(a.AppendItem(a[0]), GXOK);
    EXPECT_EQ(a.Contents(), Ints({7, 8, 7}));
    EXPECT_EQ(a.Capacity(), 4);

    Probe<int, 1> b = FullBlockOfTwo(7, 8);
    // Moving the array's own last item while the block moves appends 8.
    EXPECT_EQ(b.Append(std::move(b[1])), GXOK);
    EXPECT_EQ(b.Contents(), Ints({7, 8, 8}));

    Probe<Counted, 1> c;
    c.Append(Counted(1));
    c.Append(Counted(2));
    // Add of c[0] moves the block from 2 to 4 while reading from it; the later push_back calls
    // grow it to 8.
    EXPECT_EQ(c.Add(c[0]), GXOK);
    EXPECT_EQ(c.push_back(c[1]), GXOK);
    EXPECT_EQ(c.push_back(Counted(9)), GXOK);
    std::vector<int> values;
    for (const Counted &x : c)
        values.push_back(x.value);
    EXPECT_EQ(values, Ints({1, 2, 1, 2, 9}));

    // Leaving the object's buffer leaves a moved-from item there: the copy
    // must be read from the item's new place.
    Probe<Counted, 1> d, e;
    d.Append(Counted(5));
    e.Append(Counted(6));
    EXPECT_EQ(d.AppendItem(d[0]), GXOK);
    EXPECT_EQ(e.Append(std::move(e[0])), GXOK);
    EXPECT_EQ(d[1].value, 5);
    EXPECT_EQ(e[1].value, 6);
    EXPECT_EQ(d.Prealloc()[0].value, kMovedFrom);
}

TEST(ArrayEdit, AddRunsOfItems)
{
    Probe<int, 1> a;
    const int abc[] = {1, 2, 3};
    EXPECT_EQ(a.Add(3, abc), GXOK);
    // The run from a[1] reads 2 and 3 and then a[3], which is the 2 just written, and that is why
    // the run repeats.
    EXPECT_EQ(a.Add(3, &a[1]), GXOK); // runs past the old end: the run repeats
    EXPECT_EQ(a.Contents(), Ints({1, 2, 3, 2, 3, 2}));

    Probe<int, 1> b;
    b.Append(3, abc);
    // Appending b to itself reads its own block while the block grows, giving two copies.
    EXPECT_EQ(b.Add(b.GetN(), b.GetArray()), GXOK);
    EXPECT_EQ(b.Contents(), Ints({1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(b.Add(0, nullptr), GXOK);
    EXPECT_EQ(b.Append(GxConstArrayMask<int>(2, abc + 1)), GXOK);
    // b grows by 2 from the view and by 6 from a: 6 + 2 + 6 = 14, with a's items at indices 8 to
    // 13.
    EXPECT_EQ(b.Append(a), GXOK);
    EXPECT_EQ(b.GetN(), 14);
    EXPECT_EQ(b[7], 3);
    EXPECT_EQ(b[8], 1);
    EXPECT_EQ(b[13], 2);
}

TEST(ArrayEdit, InsertShiftsLaterItemsUp)
{
    Probe<int, 1> a;
    a.Append(1);
    a.Append(2);
    EXPECT_EQ(a.Insert(0, 9), GXOK);
    EXPECT_EQ(a.Contents(), Ints({9, 1, 2}));
    // Inserting at the count appends; an index below 0 or past the count is refused and changes
    // nothing.
    EXPECT_EQ(a.Insert(3, 4), GXOK);
    EXPECT_EQ(a.Contents(), Ints({9, 1, 2, 4}));
    EXPECT_EQ(a.Insert(-1, 5), GXERR);
    EXPECT_EQ(a.Insert(5, 5), GXERR);
    EXPECT_EQ(a.Contents(), Ints({9, 1, 2, 4}));
    EXPECT_EQ(a.Capacity(), 4);
}

TEST(ArrayEdit, InsertOfAnOwnItemCopiesTheRightValue)
{
    struct Case {
        long at;
        int from;
        std::vector<int> expected;
    };
    // Each case inserts a[from] at index at into 7, 8: reading from index 1 at position 0 gives 8,
    // and reading from index 0 at any position gives 7.
    const Case cases[] = {
        {0, 1, {8, 7, 8}}, // the source moves up before it is read
        {1, 0, {7, 7, 8}},
        {2, 0, {7, 8, 7}},
        {0, 0, {7, 7, 8}},
    };
    for (const Case &c : cases) {
        Probe<int, 1> a = FullBlockOfTwo(7, 8); // the block moves, too
        EXPECT_EQ(a.Insert(c.at, a[c.from]), GXOK);
        EXPECT_EQ(a.Contents(), c.expected) << "at " << c.at << " from " << c.from;
    }
}

TEST(ArrayEdit, OverwriteAndRemove)
{
    Probe<int, 1> a;
    const int abc[] = {1, 2, 3};
    a.Set(3, abc);
    EXPECT_EQ(a.SetItem(1, 5), GXOK);
    // SetItem only writes inside 0 to count - 1.
    EXPECT_EQ(a.SetItem(3, 5), GXERR);
    EXPECT_EQ(a.SetItem(-1, 5), GXERR);
    EXPECT_EQ(a.Contents(), Ints({1, 5, 3}));

    a.Set(3, abc);
    EXPECT_EQ(a.Delete(0), GXOK);
    EXPECT_EQ(a.Contents(), Ints({2, 3}));
    EXPECT_EQ(a.Delete(2), GXERR);

    a.Set(3, abc);
    EXPECT_EQ(a.DeleteBySwapping(0), GXOK);
    // The last item, 3, fills slot 0.
    EXPECT_EQ(a.Contents(), Ints({3, 2}));
    EXPECT_EQ(a.DeleteBySwapping(1), GXOK);
    EXPECT_EQ(a.Contents(), Ints({3}));
    // With one item left, the items fit the object buffer again.
    EXPECT_EQ(a.State(), Storage::InObject);
    EXPECT_EQ(a.DeleteBySwapping(-1), GXERR);
    EXPECT_EQ(a.DeleteLast(), GXOK);
    // DeleteLast on an empty array is refused.
    EXPECT_EQ(a.DeleteLast(), GXERR);
    EXPECT_EQ(a.GetN(), 0);
}

TEST(ArrayEdit, DeleteBySwappingMovesTheLastItem)
{
    Probe<Counted, 1> a;
    for (int i = 1; i <= 4; ++i)
        a.Append(Counted(i));
    EXPECT_EQ(a.DeleteBySwapping(1), GXOK);
    EXPECT_EQ(a[1].value, 4);
    EXPECT_EQ(a.Items()[3].value, kMovedFrom); // the former last slot
}

TEST(ArrayEdit, RangeTestAndPointers)
{
    Probe<int, 1> a;
    // An unbound array gives null pointers.
    EXPECT_EQ(a.GetArray(), nullptr);
    EXPECT_EQ(a.data(), nullptr);
    a.Append(1);
    a.Append(2);
    EXPECT_EQ(a.IsInRange(-1), GXFALSE);
    EXPECT_EQ(a.IsInRange(0), GXTRUE);
    EXPECT_EQ(a.IsInRange(1), GXTRUE);
    EXPECT_EQ(a.IsInRange(2), GXFALSE);
    // The array converts to an item pointer, and a const array to a const item pointer.
    int *p = a;
    const int *cp = static_cast<const GxArray<int, 1> &>(a);
    EXPECT_EQ(p, a.GetEditableArray());
    EXPECT_EQ(cp, a.GetArray());
    EXPECT_EQ(a.data(), a.Items());
    // GetEnd and Last give writable references to the last item.
    a.GetEnd() = 6;
    a.Last() += 1;
    EXPECT_EQ(a.v(1), 7);
    EXPECT_EQ(a.GetItem(0), 1);
    EXPECT_EQ(a.GetEndItem(), 7);
    EXPECT_EQ(a.GetTopItem(), 1);
}

// ---------------------------------------------------------------------------
// Checked access stops the program
// ---------------------------------------------------------------------------

namespace {

// Sends the child's standard output to its standard error, where the death
// test looks for the message.
void StdoutToStderr()
{
    // Buffered output is flushed first so it does not land in the new target; dup2 then makes
    // descriptor 1 refer to what descriptor 2 does.
    fflush(stdout);
    dup2(2, 1);
}

} // namespace

TEST(ArrayDeathTest, SubscriptOutOfRangeStops)
{
    GxArray<int, 1> a;
    a.Append(1);
    // The child must print the function name and the subscript message, then an assertion that
    // names gxarray.cpp and the failed range test.
    EXPECT_DEATH((StdoutToStderr(), a.v(-1)),
                 "^GxArray::v\\(\\)\n  Array Subscript Exceeded\n.*gxarray.cpp.*0<=i && i<nv");
    EXPECT_DEATH((StdoutToStderr(), a.GetItem(1)), "^GxArray::v\\(\\)\n  Array Subscript Exceeded\n.*0<=i && i<nv");
}

TEST(ArrayDeathTest, EmptyArrayAccessStops)
{
    GxArray<int, 1> a;
    // Each accessor names itself in the message, except Last, which reports GetEnd.
    EXPECT_DEATH((StdoutToStderr(), a.GetEnd()), "^GxArray::GetEnd\\(\\)\n  The array is empty.\n.*0<nv");
    EXPECT_DEATH((StdoutToStderr(), a.Last()), "^GxArray::GetEnd\\(\\)\n  The array is empty.\n.*0<nv");
    EXPECT_DEATH((StdoutToStderr(), a.GetEndItem()), "^GxArray::GetEndItem\\(\\)\n  The array is empty.\n.*0<nv");
    EXPECT_DEATH((StdoutToStderr(), a.GetTopItem()), "^GxArray::GetTopItem\\(\\)\n  The array is empty.\n.*0<nv");
}

TEST(ArrayDeathTest, CyclicAccessWithoutItemsStops)
{
    const int items[] = {1};
    GxConstArrayMask<int> empty(0, items);
    // GxGetCyclic with a length of 0 stops on the assertion 0 < n.
    EXPECT_DEATH(GxGetCyclic(0, items, 1), "0 < n");
    EXPECT_DEATH(empty.GetCyclic(-1), "0 < n");
}

TEST(ArrayDeathTest, WithErrorOutputOffOnlyTheAssertionIsWritten)
{
    GxArray<int, 1> a;
    // The expected output starts with the assertion line itself, so no message lines come before
    // it.
    EXPECT_DEATH((GxTurnOffErrorOutput(), StdoutToStderr(), a.v(0)), "^[^\n]*gxarray.cpp:[0-9]+: .*0<=i && i<nv");
}

// ---------------------------------------------------------------------------
// Views, iterators and index ranges
// ---------------------------------------------------------------------------

TEST(ArrayView, ViewsReadWithoutCopying)
{
    GxArray<int, 4> a;
    const int src[] = {1, 2, 3};
    a.Set(3, src);
    GxConstArrayMask<int> view = a;
    EXPECT_EQ(view.GetN(), 3);
    EXPECT_EQ(view.size(), 3);
    EXPECT_EQ(view.GetArray(), a.GetArray());
    EXPECT_EQ(view.data(), a.GetArray());
    EXPECT_EQ(static_cast<const int *>(view), a.GetArray());
    EXPECT_EQ(view[1], 2);
    EXPECT_EQ(view.front(), 1);
    EXPECT_EQ(view.Last(), 3);
    EXPECT_EQ(view.back(), 3);
    EXPECT_EQ(&view[0], &a[0]); // no copy made

    std::vector<int> seen;
    for (const int &x : view)
        seen.push_back(x);
    // AllIndex yields the indices 0 to n - 1.
    for (long i : view.AllIndex())
        seen.push_back(static_cast<int>(i));
    EXPECT_EQ(seen, Ints({1, 2, 3, 0, 1, 2}));
}

TEST(ArrayView, CyclicAccessCountsNegativeIndicesFromTheEnd)
{
    const int items[] = {10, 11, 12};
    GxConstArrayMask<int> view(3, items);
    GxArray<int, 1> a(3, items);
    const struct {
        long i;
        int expected;
    } cases[] = {{-1, 12}, {3, 10}, {-3, 10}, {7, 11}, {-4, 12}, {0, 10}, {2, 12}};
    for (const auto &c : cases) {
        EXPECT_EQ(GxGetCyclic(3, items, c.i), c.expected) << c.i;
        EXPECT_EQ(view.GetCyclic(c.i), c.expected) << c.i;
        EXPECT_EQ(a.GetCyclic(c.i), c.expected) << c.i;
    }
    int writable[] = {1, 2};
    // GxGetCyclic returns a reference, so the item can be assigned; on two items -1 is the last
    // one, and on three items -4 is index 2.
    GxGetCyclic(2, writable, -1) = 5;
    a.GetCyclic(-4) = 0;
    EXPECT_EQ(writable[1], 5);
    EXPECT_EQ(a[2], 0);
}

TEST(ArrayView, RangeLoopsVisitEachItemOnce)
{
    GxArray<int, 1> empty;
    GxConstArrayMask<int> emptyView(0, nullptr);
    int visits = 0;
    // The empty array, the empty view and an index range of 0 run no iterations.
    for (int x : empty)
        visits += x + 1;
    for (int x : emptyView)
        visits += x + 1;
    for (long i : GxIndexRange(0))
        visits += static_cast<int>(i) + 1;
    EXPECT_EQ(visits, 0);

    // Iterators hold the container and an index, so they still reach the items after the block
    // moves. The end was taken at count 2, so the appended items are not visited.
    GxArray<int, 1> a;
    a.Append(1);
    a.Append(2);
    for (int &x : a) { // appending moves the items; the loop reads on
        x *= 10;
        a.Append(x);
    }
    // Only the first two items were visited and scaled; the two appended copies hold the scaled
    // values.
    EXPECT_EQ(std::vector<int>(a.GetArray(), a.GetArray() + a.GetN()), Ints({10, 20, 10, 20}));

    const GxArray<int, 1> &readOnly = a;
    long sum = 0;
    for (const int &x : readOnly)
        sum += x;
    for (long i : readOnly.AllIndex())
        sum += i;
    // The items 10, 20, 10, 20 sum to 60, and the indices 0 to 3 sum to 6.
    EXPECT_EQ(sum, 60 + 6);
}

TEST(ArrayView, IteratorsCompareContainerAndIndex)
{
    GxArray<int, 1> a, b;
    a.Append(1);
    b.Append(1);
    EXPECT_FALSE(a.begin() != a.begin());
    EXPECT_TRUE(a.begin() != b.begin());
    EXPECT_TRUE(a.begin() != a.end());
    auto it = a.begin();
    it.step = 5; // the step is not compared
    EXPECT_FALSE(it != a.begin());
    ++it;
    // Incrementing adds the step, so index 0 becomes 5.
    EXPECT_EQ(it.index, 5);

    // An iterator built on a container is itself a range.
    GxIndexIterator<GxArray<int, 1>, int> range(&a);
    int total = 0;
    for (int x : range)
        total += x;
    EXPECT_EQ(total, 1);

    GxIndexRange indices(3);
    auto i = indices.begin();
    // Forward advances by one, like prefix ++.
    i.Forward();
    EXPECT_EQ(*i, 1);
    EXPECT_EQ((*++i), 2);
    EXPECT_TRUE(i != indices.end());
    // After index 2, one more step reaches the end of a range of 3.
    EXPECT_FALSE((++i) != indices.end());
}

// ---------------------------------------------------------------------------
// Records and value helpers
// ---------------------------------------------------------------------------

namespace {

// A value whose tag tells which argument a helper returned.
struct Tagged {
    int v;
    char tag;
};
bool operator<(const Tagged &x, const Tagged &y)
{
    return x.v < y.v;
}
bool operator>(const Tagged &x, const Tagged &y)
{
    return x.v > y.v;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ArrayRecords, FixedSizeRecordsHoldOnlyTheirItems)
{
    // Fixed-length records hold only their items, so an array of triples is a packed run of ints.
    static_assert(sizeof(GxFixedLengthArray<int, 3>) == 3 * sizeof(int));
    static_assert(sizeof(GxFixedLengthArray<int, 4>) == 4 * sizeof(int));
    static_assert(sizeof(GxStaticArray<unsigned int, 2>) == 2 * sizeof(unsigned int));
    GxArray<GxFixedLengthArray<int, 3>, 1> blocks;
    blocks.Increment();
    blocks.Increment();
    for (int i = 0; i < 3; ++i) {
        blocks[0][i] = i;
        blocks[1][i] = 10 + i;
    }
    const int *packed = &blocks[0][0];
    EXPECT_EQ(packed[3], 10); // a packed run of triples
    const GxFixedLengthArray<int, 3> &first = blocks.GetTopItem();
    EXPECT_EQ(first[2], 2);

    GxStaticArray<unsigned int, 2> keys;
    keys[0] = 4u;
    keys[1] = 9u;
    EXPECT_EQ(keys[0] + keys[1], 13u);

    Counted::live = 0;
    {
        GxPair<Counted, int> p; // members are default-constructed
        EXPECT_EQ(Counted::live, 1);
        EXPECT_EQ(p.a.value, 0);
        p.b = 3;
        EXPECT_EQ(p.b, 3);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(ArrayHelpers, GreaterAndSmallerGiveTheSecondOnATie)
{
    // The first argument is returned only when it compares strictly greater or smaller; otherwise
    // the second is returned. This shows in the sign of a zero, and with a NaN in either place.
    EXPECT_TRUE(std::signbit(GxGreater(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(GxGreater(-0.0, 0.0)));
    EXPECT_TRUE(std::signbit(GxSmaller(0.0, -0.0)));
    EXPECT_FALSE(std::signbit(GxSmaller(-0.0, 0.0)));
    EXPECT_EQ(GxGreater(kNaN, 2.0), 2.0);
    EXPECT_EQ(GxSmaller(kNaN, 2.0), 2.0);
    EXPECT_TRUE(std::isnan(GxGreater(2.0, kNaN)));
    EXPECT_TRUE(std::isnan(GxSmaller(2.0, kNaN)));
    EXPECT_EQ(GxGreater(3L, 7L), 7L);
    EXPECT_EQ(GxSmaller(3u, 7u), 3u);
    EXPECT_EQ(GxGreater(-3, -7), -3);
}

TEST(ArrayHelpers, BoundTestsTheLowerBoundFirst)
{
    // 5 is below the lower bound 10 and is returned as 10 before the upper bound 0 is tested; a
    // NaN passes both tests unchanged.
    EXPECT_EQ(GxBound(5, 10, 0), 10);
    EXPECT_EQ(GxBound(-1, 0, 255), 0);
    EXPECT_EQ(GxBound(300u, 0u, 255u), 255u);
    EXPECT_EQ(GxBound(0.5, 0.0, 1.0), 0.5);
    EXPECT_TRUE(std::isnan(GxBound(kNaN, 0.0, 1.0)));
}

TEST(ArrayHelpers, ThreeWayPicksFollowTheirTieRules)
{
    // On ties both three-way picks return the later argument: 3, 3, 1 gives b as greatest, 1, 2, 1
    // gives c as smallest, and 4, 4, 4 gives c for both.
    const struct {
        Tagged a, b, c;
        char greatest, smallest;
    } cases[] = {
        {{3, 'a'}, {3, 'b'}, {1, 'c'}, 'b', 'c'}, {{3, 'a'}, {1, 'b'}, {3, 'c'}, 'c', 'b'},
        {{1, 'a'}, {2, 'b'}, {1, 'c'}, 'b', 'c'}, {{5, 'a'}, {2, 'b'}, {1, 'c'}, 'a', 'c'},
        {{0, 'a'}, {2, 'b'}, {1, 'c'}, 'b', 'a'}, {{4, 'a'}, {4, 'b'}, {4, 'c'}, 'c', 'c'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GxGreatestOf(c.a, c.b, c.c).tag, c.greatest) << c.a.v << c.b.v << c.c.v;
        EXPECT_EQ(GxSmallestOf(c.a, c.b, c.c).tag, c.smallest) << c.a.v << c.b.v << c.c.v;
    }
    EXPECT_EQ(GxGreatestOf(1L, 9L, 4L), 9L);
    EXPECT_EQ(GxSmallestOf(1.5, 0.5, 4.0), 0.5);
}

TEST(ArrayHelpers, SmallValueHelpers)
{
    // GxAbs leaves -0.0 as it is, so its sign bit stays set.
    EXPECT_TRUE(std::signbit(GxAbs(-0.0)));
    EXPECT_EQ(GxAbs(-2.0), 2.0);
    EXPECT_EQ(GxAbs(3.0), 3.0);

    double a = 0.0;
    GxMakeSmaller(a, -0.0); // equal: unchanged
    EXPECT_FALSE(std::signbit(a));
    // A NaN compares false, so a keeps its value of 0.
    GxMakeSmaller(a, kNaN);
    EXPECT_EQ(a, 0.0);
    GxMakeSmaller(a, -1.0);
    EXPECT_EQ(a, -1.0);
    GxMakeSmaller(a, 5.0);
    EXPECT_EQ(a, -1.0);

    double x = 1.0, y = 2.0;
    GxSwapDouble(x, y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, 1.0);
    GxFixedLengthArray<int, 3> p{{1, 2, 3}}, q{{4, 5, 6}};
    // GxSwapSomething swaps whole fixed-length records.
    GxSwapSomething(p, q);
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(q[2], 3);

    static_assert(GxCompareTwoConstant(3, 3) == 0);
    static_assert(GxCompareTwoConstant(4, 3) == 1);
    EXPECT_EQ(GxCompareTwoConstant(std::numeric_limits<int>::min(), 1), std::numeric_limits<int>::max());

    GXBOOL flags[] = {GXTRUE, GXFALSE, GXBOOLUNKNOWN};
    // GXTRUE and GXFALSE swap, and GXBOOLUNKNOWN comes out as GXTRUE.
    for (GXBOOL &f : flags)
        GxFlip(f);
    EXPECT_EQ(flags[0], GXFALSE);
    EXPECT_EQ(flags[1], GXTRUE);
    EXPECT_EQ(flags[2], GXTRUE);
}
