// Tests of the edit array: handles, slot states and reuse, search keys, the
// position cache, segmented slot storage, the handle store and enumeration.
#include "gxarray_edit.h"

#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Stand-in item that counts its live objects.
struct Item {
    // Default construction sets -1, so a slot whose item was freshly constructed can be told from
    // one that kept an earlier value (checked in GrowthInChunksKeepsItemsInPlace).
    int value;
    // Counts constructions minus destructions across every array; tests compare it with a snapshot
    // taken at their start, so earlier tests do not affect the result.
    static int live;
    Item() : value(-1) { ++live; }
    // Copies count as live objects too, so any copying done inside the containers shows up in the
    // count.
    Item(const Item &o) : value(o.value) { ++live; }
    // Assignment creates no object, so it leaves the count alone.
    Item &operator=(const Item &) = default;
    ~Item() { --live; }
};
int Item::live = 0;

using Array = GxEditArray<Item, 8>;
using Handle = Array::Handle;

// Builds a handle straight from a raw slot index with no check against the array, so tests can
// probe negative, past-the-end and deleted slots.
Handle Raw(int raw)
{
    return Array::MakeHandleFromRawIndex(raw);
}

// Creates n items whose values are their creation order.
std::vector<Handle> Fill(Array &a, int n)
{
    std::vector<Handle> hs;
    for (int i = 0; i < n; ++i) {
        hs.push_back(a.Create());
        // Writes through the pointer that operator[] returns for a live item, so each value
        // records creation order and later checks can tell items apart.
        a[hs.back()]->value = i;
    }
    return hs;
}

std::vector<int> RawIndices(const Array &a)
{
    // Lists raw indices in the order AllHandle visits them, so enumeration can be compared with an
    // expected list; frozen items do not appear (see FrozenItemsAreHidden).
    std::vector<int> out;
    for (Handle h : a.AllHandle())
        out.push_back(h.GetRawIndex());
    return out;
}

} // namespace

// ---------------------------------------------------------------- handles

TEST(GxEditArrayObjectHandle, NullAndComparisons)
{
    Handle null;
    EXPECT_EQ(null.GetRawIndex(), 0x7fffffff);
    EXPECT_TRUE(null == nullptr);
    EXPECT_FALSE(null != nullptr);
    EXPECT_TRUE(nullptr == null);
    Handle h = Raw(3);
    EXPECT_TRUE(h != nullptr);
    EXPECT_TRUE(nullptr != h);
    EXPECT_FALSE(h.IsEqual(nullptr));
    EXPECT_TRUE(h < null);
    EXPECT_TRUE(null > h);
    EXPECT_TRUE(Raw(2) < h);
    EXPECT_TRUE(h.IsEqual(Raw(3)));
    EXPECT_TRUE(h.IsNotEqual(Raw(4)));
    Handle copy;
    // CopyFrom returns the handle it was called on, so its result can be read directly.
    EXPECT_EQ(copy.CopyFrom(h).GetRawIndex(), 3);
    copy = nullptr;
    EXPECT_TRUE(copy == Array::Null());
    Handle fromNull(nullptr);
    EXPECT_EQ(fromNull, null);
}

// Comparing with, assigning or constructing from a non-null pointer prints a refusal and acts as
// if no match or copy happened.
TEST(GxEditArrayObjectHandle, OtherPointersAreRefused)
{
    int x = 0;
    Handle h = Raw(5);
    bool equal = true, notEqual = true, equalReversed = true;
    std::optional<Handle> built;
    // CapturedStdout runs the lambda and returns what it printed, so the refusal messages can be
    // checked exactly.
    std::string printed = CapturedStdout([&] {
        equal = h == &x;
        notEqual = h != &x;
        equalReversed = &x == h;
        h = &x;
        built.emplace(&x);
    });
    EXPECT_FALSE(equal);
    EXPECT_FALSE(notEqual);
    EXPECT_FALSE(equalReversed);
    // Each refusal prints the method name and then the message: != goes through IsNotEqual, the
    // reversed == through IsEqual, and both assignment and construction through CopyFrom.
    EXPECT_EQ(printed, "IsEqual\nOnly NULL pointer can be directly compared with GxEditArrayObjectHandle\n"
                       "IsNotEqual\nOnly NULL pointer can be directly compared with GxEditArrayObjectHandle\n"
                       "IsEqual\nOnly NULL pointer can be directly compared with GxEditArrayObjectHandle\n"
                       "CopyFrom\nOnly NULL pointer can be directly copied to GxEditArrayObjectHandle\n"
                       "CopyFrom\nOnly NULL pointer can be directly copied to GxEditArrayObjectHandle\n");
    EXPECT_EQ(h.GetRawIndex(), 5);
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->GetRawIndex(), 0x7fffffff);
    // The refusal lines are print statements and obey the master switch.
    GxPrintf::masterSwitch = GXFALSE;
    // Reset to true so that a comparison that printed nothing but still matched would be caught.
    equal = true;
    printed = CapturedStdout([&] { equal = h == &x; });
    // Switched back on before the checks run, so printing stays enabled for the tests that follow.
    GxPrintf::masterSwitch = GXTRUE;
    EXPECT_FALSE(equal);
    EXPECT_EQ(printed, "");
}

// ---------------------------------------------------------------- edit array

TEST(GxEditArray, NewArray)
{
    Array a;
    Handle h;
    EXPECT_EQ(a.GetN(), 0);
    // Moving on from null in an empty array fails and leaves the handle null.
    EXPECT_EQ(a.MoveToNext(h), GXERR);
    EXPECT_EQ(h, Array::Null());
    EXPECT_EQ(a.First(), Array::Null());
    EXPECT_EQ(a.GetObjectHandleFromIndex(0), Array::Null());
    // With no position cache built, every handle reports position -1.
    EXPECT_EQ(a.GetIndexFromHandle(Raw(0)), -1);
    EXPECT_EQ(a[Raw(0)], nullptr);
    EXPECT_EQ(a[h], nullptr);
    EXPECT_EQ(a.GetSearchKey(h), GXNULLHASHKEY);
}

TEST(GxEditArray, SlotReuseOrderAndKeys)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hs[i].GetRawIndex(), i);
        // Keys come from a counter that starts at 0 and advances once per created item.
        EXPECT_EQ(a.GetSearchKey(hs[i]), static_cast<unsigned>(i));
    }
    EXPECT_EQ(a.Delete(hs[1]), GXOK);
    EXPECT_EQ(a.Delete(hs[0]), GXOK);
    // A second delete of the same handle fails, because the slot is already free.
    EXPECT_EQ(a.Delete(hs[0]), GXERR);
    EXPECT_EQ(a.GetN(), 1);
    // Freed slots are reused last-freed-first: slot 0 was freed after slot 1, so it comes back
    // first. Keys continue at 3 and 4 rather than reusing 0 and 1.
    Handle first = a.Create(), second = a.Create();
    EXPECT_EQ(first.GetRawIndex(), 0);
    EXPECT_EQ(second.GetRawIndex(), 1);
    EXPECT_EQ(a.GetSearchKey(first), 3u);
    EXPECT_EQ(a.GetSearchKey(second), 4u);
    // A reused slot still holds what the deleted item held.
    EXPECT_EQ(a[first]->value, 0);
    EXPECT_EQ(a[second]->value, 1);
    // Slot 2 is still in use, so the next new slot is 3.
    EXPECT_EQ(a.Create().GetRawIndex(), 3);
}

// Segments hold 256 slots (2^8). Slots 0..255 fill one segment; slot 256 forces a second. After
// 2257 slots, nine segments exist (9*256 = 2304 >= 2257 > 8*256).
TEST(GxEditArray, ItemsKeepTheirAddresses)
{
    const int before = Item::live;
    {
        Array a;
        std::vector<Handle> hs = Fill(a, 256);
        EXPECT_EQ(Item::live - before, 256);
        std::vector<Item *> addr;
        for (Handle h : hs)
            addr.push_back(a[h]);
        // The 257th item opens a second segment, and all 256 of its items are constructed at once
        // (live rises to 512).
        Handle h257 = a.Create();
        EXPECT_EQ(Item::live - before, 512);
        EXPECT_EQ(h257.GetRawIndex(), 256);
        std::vector<Handle> more = Fill(a, 2000);
        for (int i = 0; i < 256; ++i)
            EXPECT_EQ(a[hs[i]], addr[i]) << i;
        EXPECT_EQ(Item::live - before, 9 * 256);
        Item *second = a[h257];
        Item *last = a[more.back()];
        // CleanUp empties the array but destroys no items: live stays at 9*256.
        a.CleanUp();
        EXPECT_EQ(a.GetN(), 0);
        EXPECT_EQ(a[hs[0]], nullptr);
        EXPECT_EQ(Item::live - before, 9 * 256);
        // Creating after CleanUp takes the kept segments into use again and
        // frees none of them: every slot lands where it was before.
        a.Create();
        EXPECT_EQ(Item::live - before, 9 * 256);
        std::vector<Handle> again = Fill(a, 2256);
        EXPECT_EQ(a[again[0]], addr[1]);
        EXPECT_EQ(a[again[255]], second);
        EXPECT_EQ(a[again.back()], last);
        // Adds 47 more items, for 2304 slots in total, which fills all nine segments exactly; the
        // next Create needs a tenth segment.
        Fill(a, 9 * 256 - 2257);
        EXPECT_EQ(Item::live - before, 9 * 256);
        a.Create();
        EXPECT_EQ(Item::live - before, 10 * 256);
    }
    // Destroying the array destroys every item in every segment, including those never handed out.
    EXPECT_EQ(Item::live, before);
}

TEST(GxEditArray, StateTransitions)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 3);
    Handle h = hs[1];
    // Melt and DeleteFrozen succeed only on frozen items, and Delete only on unfrozen ones; each
    // fails when the state does not match.
    EXPECT_EQ(a.Melt(h), GXERR);
    EXPECT_EQ(a.DeleteFrozen(h), GXERR);
    EXPECT_EQ(a.Freeze(h), GXOK);
    EXPECT_EQ(a.Freeze(h), GXERR);
    EXPECT_EQ(a.Delete(h), GXERR);
    EXPECT_EQ(a.IsFrozen(h), GXTRUE);
    EXPECT_EQ(a.Melt(h), GXOK);
    EXPECT_EQ(a.IsFrozen(h), GXFALSE);
    EXPECT_EQ(a.GetN(), 3);
    EXPECT_EQ(a.Freeze(h), GXOK);
    EXPECT_EQ(a.DeleteFrozen(h), GXOK);
    EXPECT_EQ(a.GetN(), 2);
    // After DeleteFrozen the slot is free, so the item no longer counts as frozen and cannot be
    // reached even with MaybeFrozen.
    EXPECT_EQ(a.IsFrozen(h), GXFALSE);
    EXPECT_EQ(a.GetObjectMaybeFrozen(h), nullptr);
    // The freed slot is reused by the next Create.
    EXPECT_EQ(a.Create(), h);
    // Null, negative and past-the-end handles are all refused, and report neither a frozen state
    // nor a key.
    for (Handle bad : {Array::Null(), Raw(-1), Raw(3)}) {
        EXPECT_EQ(a.Delete(bad), GXERR);
        EXPECT_EQ(a.Freeze(bad), GXERR);
        EXPECT_EQ(a.IsFrozen(bad), GXFALSE);
        EXPECT_EQ(a.GetSearchKeyMaybeFrozen(bad), GXNULLHASHKEY);
    }
}

TEST(GxEditArray, FrozenItemsAreHidden)
{
    Array a;
    // Search is enabled before any item exists, so each item is entered into the table as it is
    // created.
    a.EnableSearch();
    std::vector<Handle> hs = Fill(a, 4);
    const Array &c = a;
    ASSERT_EQ(a.Freeze(hs[2]), GXOK);
    EXPECT_EQ(a.GetN(), 3);
    // A frozen item is hidden from operator[], GetN, GetSearchKey, FindObject, AllHandle and
    // FindPrev. It stays reachable only through the MaybeFrozen accessors and
    // MoveToNextIncludingFrozen.
    EXPECT_EQ(a[hs[2]], nullptr);
    EXPECT_EQ(c[hs[2]], nullptr);
    ASSERT_NE(a.GetObjectMaybeFrozen(hs[2]), nullptr);
    EXPECT_EQ(c.GetObjectMaybeFrozen(hs[2])->value, 2);
    EXPECT_EQ(a.GetSearchKey(hs[2]), GXNULLHASHKEY);
    EXPECT_EQ(a.GetSearchKeyMaybeFrozen(hs[2]), 2u);
    EXPECT_EQ(a.FindObject(2), Array::Null());
    EXPECT_EQ(a.FindObject(3), hs[3]);
    EXPECT_EQ(RawIndices(a), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(a.FindPrev(hs[3]), hs[1]);
    Handle h = hs[1];
    std::vector<int> all;
    // Starting after hs[1], the walk visits frozen slot 2 and then slot 3. Past the end it fails
    // and leaves h null.
    while (a.MoveToNextIncludingFrozen(h) == GXOK)
        all.push_back(h.GetRawIndex());
    EXPECT_EQ(all, (std::vector<int>{2, 3}));
    EXPECT_EQ(h, Array::Null());
    // Melting brings it back to finds; the table kept its key.
    a.Melt(hs[2]);
    EXPECT_EQ(a.FindObject(2), hs[2]);
}

TEST(GxEditArray, Walking)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 6);
    // The live items are now 1, 2 and 3, so the walks start and end inside the array.
    a.Delete(hs[0]);
    a.Delete(hs[4]);
    a.Delete(hs[5]);
    EXPECT_EQ(a.First(), hs[1]);
    // From null, FindNext gives the first live item and FindPrev the last.
    EXPECT_EQ(a.FindNext(Array::Null()), hs[1]);
    EXPECT_EQ(a.FindPrev(Array::Null()), hs[3]);
    EXPECT_EQ(a.FindNext(hs[3]), Array::Null());
    EXPECT_EQ(a.FindPrev(hs[1]), Array::Null());
    // A raw index past the end is treated like null, so FindNext starts again from the first item.
    EXPECT_EQ(a.FindNext(Raw(100)), hs[1]);
    Handle h = hs[3];
    EXPECT_EQ(a.MoveToPrev(h), GXOK);
    EXPECT_EQ(h, hs[2]);
    EXPECT_EQ(a.MoveToNext(h), GXOK);
    EXPECT_EQ(a.MoveToNext(h), GXERR);
    EXPECT_EQ(h, Array::Null());
}

TEST(GxEditArray, VerboseTrace)
{
    Array a;
    Fill(a, 2);
    // With verbose on, each MoveToNext prints its starting raw index. The null start prints
    // 2147483647, and MoveToPrev prints nothing, so only two lines appear.
    a.verbose = true;
    Handle h;
    const std::string printed = CapturedStdout([&] {
        a.MoveToNext(h);
        a.MoveToNext(h);
        a.MoveToPrev(h);
    });
    EXPECT_EQ(printed, "Moving Next from RawIndex=2147483647\nMoving Next from RawIndex=0\n");
}

TEST(GxEditArray, DeletingInsideTheLoop)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 7);
    a.Delete(hs[3]);
    std::vector<int> seen;
    // The current item may be deleted or frozen inside the loop without breaking the walk: every
    // item still present is visited once, and slot 3, deleted beforehand, is skipped.
    for (Handle h : a.AllHandle()) {
        seen.push_back(a[h]->value);
        if (a[h]->value % 2 == 0)
            EXPECT_EQ(a.Delete(h), GXOK);
        else
            EXPECT_EQ(a.Freeze(h), GXOK);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4, 5, 6}));
    // Every visited item was either deleted or frozen, and neither kind counts in GetN.
    EXPECT_EQ(a.GetN(), 0);
    Array empty;
    int visits = 0;
    for (Handle h : empty.AllHandle()) {
        (void)h;
        ++visits;
    }
    EXPECT_EQ(visits, 0);
}

TEST(GxEditArray, PositionCache)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 6);
    a.Delete(hs[0]); // alive: 1..5 at positions 0..4
    // Encache numbers the live items 0..4 in raw-index order.
    a.Encache();
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(a.GetIndexFromHandle(hs[p + 1]), p);
        EXPECT_EQ(a.GetObjectHandleFromIndex(p), hs[p + 1]);
    }
    EXPECT_EQ(a.GetIndexFromHandle(hs[0]), -1);

    // Deleting the item at position 2 keeps the cached positions before it. Items after it lose
    // theirs (-1), because their positions would now be off by one.
    ASSERT_EQ(a.Delete(hs[3]), GXOK); // position 2
    EXPECT_EQ(a.GetIndexFromHandle(hs[1]), 0);
    EXPECT_EQ(a.GetIndexFromHandle(hs[2]), 1);
    for (int i : {3, 4, 5})
        EXPECT_EQ(a.GetIndexFromHandle(hs[i]), -1) << i;
    // Lookup by position still answers correctly after the cut: positions 2 and 3 now hold hs[4]
    // and hs[5], and position 4 is past the four live items.
    EXPECT_EQ(a.GetObjectHandleFromIndex(3), hs[5]);
    EXPECT_EQ(a.GetObjectHandleFromIndex(2), hs[4]);
    EXPECT_EQ(a.GetObjectHandleFromIndex(4), Array::Null());
    EXPECT_EQ(a.GetObjectHandleFromIndex(-1), Array::Null());
    EXPECT_EQ(a.GetIndexFromHandle(hs[3]), -1);

    // Freezing cuts the cache the same way; melting and creating drop it.
    a.Encache();
    // Freezing hs[2] (position 1) cuts the cache the same way a delete does.
    ASSERT_EQ(a.Freeze(hs[2]), GXOK);
    EXPECT_EQ(a.GetIndexFromHandle(hs[1]), 0);
    EXPECT_EQ(a.GetIndexFromHandle(hs[4]), -1);
    EXPECT_EQ(a.GetObjectHandleFromIndex(1), hs[4]);
    // Melting drops the whole cache, even the positions before the melted item.
    a.Melt(hs[2]);
    EXPECT_EQ(a.GetIndexFromHandle(hs[1]), -1);
    a.Encache();
    a.Create();
    EXPECT_EQ(a.GetIndexFromHandle(hs[1]), -1);
    // Even with no cache, lookup by position still gives the right handle.
    EXPECT_EQ(a.GetObjectHandleFromIndex(0), hs[1]);
    a.Encache();
    a.Decache();
    EXPECT_EQ(a.GetIndexFromHandle(hs[1]), -1);
}

// A deleted or frozen item has no position in any later cache either, even
// where its old position is covered again by the other items.
TEST(GxEditArray, GoneItemsHaveNoPositionInALaterCache)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 5);
    a.Encache();
    ASSERT_EQ(a.Delete(hs[1]), GXOK);
    ASSERT_EQ(a.Freeze(hs[2]), GXOK);
    // Positions are rebuilt over items 0, 3 and 4 only, so the deleted and frozen items must
    // report -1 even though positions 1 and 2 exist again.
    a.Encache(); // alive: 0, 3, 4 at positions 0..2
    EXPECT_EQ(a.GetIndexFromHandle(hs[1]), -1);
    EXPECT_EQ(a.GetIndexFromHandle(hs[2]), -1);
    EXPECT_EQ(a.GetIndexFromHandle(hs[3]), 1);
    EXPECT_EQ(a.GetIndexFromHandle(hs[4]), 2);
}

TEST(GxEditArray, SearchTable)
{
    Array a;
    std::vector<Handle> hs = Fill(a, 10);
    a.Freeze(hs[4]);
    a.Delete(hs[5]);
    // Before EnableSearch, finding by key gives nothing.
    EXPECT_EQ(a.FindObject(3), Array::Null());
    // Enabling enters only the items alive at that moment: hs[4] (frozen) and hs[5] (deleted) are
    // left out.
    a.EnableSearch();
    for (int i : {0, 1, 2, 3, 6, 7, 8, 9})
        EXPECT_EQ(a.FindObject(static_cast<unsigned>(i)), hs[i]) << i;
    EXPECT_EQ(a.FindObject(5), Array::Null());
    // Enabling a second time keeps the table working.
    a.EnableSearch();
    EXPECT_EQ(a.FindObject(9), hs[9]);
    // Items frozen when search was enabled were not entered.
    a.Melt(hs[4]);
    EXPECT_EQ(a.FindObject(4), Array::Null());
    Handle h = a.Create();
    // The table is on, so a new item is entered at creation; it gets key 10 because Fill used keys
    // 0..9.
    EXPECT_EQ(a.FindObject(10), h);
    a.Delete(h);
    EXPECT_EQ(a.FindObject(10), Array::Null());
    // CleanUp empties the table. Key 11 has not been issued yet, so it finds nothing either.
    a.CleanUp();
    EXPECT_EQ(a.FindObject(9), Array::Null());
    EXPECT_EQ(a.FindObject(11), Array::Null());
    // Search stays enabled after CleanUp: the new item takes slot 0 and is found by its key.
    EXPECT_EQ(a.FindObject(a.GetSearchKey(a.Create())), Raw(0));
}

// Once an item is gone, its key finds nothing, also when a new item has
// taken its slot (the slot's handle alone cannot tell the two apart).
TEST(GxEditArray, KeyOfAGoneItemDoesNotFindTheSlotsNewItem)
{
    // Each case removes hs[2] in a different way. The enableFirst field decides whether the table
    // already exists at removal or is built afterwards.
    const struct {
        const char *name;
        bool enableFirst; // search on before the item goes
        void (*remove)(Array &, Handle);
    } cases[] = {
        {"delete", true, [](Array &a, Handle h) { a.Delete(h); }},
        {"freeze, then delete frozen", true,
         [](Array &a, Handle h) {
             a.Freeze(h);
             a.DeleteFrozen(h);
         }},
        {"delete before search is on", false, [](Array &a, Handle h) { a.Delete(h); }},
    };
    for (const auto &c : cases) {
        Array a;
        std::vector<Handle> hs = Fill(a, 6);
        if (c.enableFirst)
            a.EnableSearch();
        // The key has to be read while the item is alive; after removal GetSearchKey no longer
        // returns it.
        const unsigned int oldKey = a.GetSearchKey(hs[2]);
        c.remove(a, hs[2]);
        const Handle fresh = a.Create();
        a[fresh]->value = 99;
        ASSERT_EQ(fresh, hs[2]) << c.name; // the slot was taken again
        if (!c.enableFirst)
            a.EnableSearch();
        EXPECT_EQ(a.FindObject(oldKey), Array::Null()) << c.name;
        EXPECT_EQ(a.FindObject(a.GetSearchKey(fresh)), fresh) << c.name;
        // The new item draws a fresh key from the counter, so the old key must not lead to it.
        EXPECT_NE(a.GetSearchKey(fresh), oldKey) << c.name;
        // Items that were never removed stay findable.
        EXPECT_EQ(a.FindObject(a.GetSearchKey(hs[3])), hs[3]) << c.name;
    }
}

TEST(GxEditArray, KeysAreThirtyBits)
{
    Array a;
    a.EnableSearch();
    // Given keys are stored modulo 2^30: (1<<30)+7 is kept as 7 and 0xffffffff as 0x3fffffff.
    Handle h = a.CreateWithKey((1u << 30) + 7u);
    Handle top = a.CreateWithKey(0xffffffffu);
    EXPECT_EQ(a.GetSearchKey(h), 7u);
    EXPECT_EQ(a.GetSearchKey(top), 0x3fffffffu);
    // Every key given is taken modulo 2^30, the finding key too.
    for (unsigned key : {7u, (1u << 30) + 7u, (3u << 30) + 7u})
        EXPECT_EQ(a.FindObject(key), h) << key;
    EXPECT_EQ(a.FindObject(0x3fffffffu), top);
    EXPECT_EQ(a.FindObject(0xffffffffu), top);
    // Key 8 was never used, so nothing is found.
    EXPECT_EQ(a.FindObject(8), Array::Null());
    // Slot and table agree, so deleting finds the table entry silently.
    GXRESULT deleted[2] = {GXERR, GXERR};
    const std::string printed = CapturedStdout([&] {
        deleted[0] = a.Delete(h);
        deleted[1] = a.Delete(top);
    });
    EXPECT_EQ(deleted[0], GXOK);
    EXPECT_EQ(deleted[1], GXOK);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(a.FindObject(7), Array::Null());

    // The counter itself is a plain 32-bit number.
    unsigned seed = (1u << 30) - 1;
    Array b;
    b.UseSharedSearchKeySeed(seed);
    EXPECT_EQ(b.GetSearchKey(b.Create()), (1u << 30) - 1);
    EXPECT_EQ(b.GetSearchKey(b.Create()), 0u);
    EXPECT_EQ(seed, (1u << 30) + 1);
}

TEST(GxEditArray, SharedKeyCounter)
{
    // The seed is declared before the arrays that update it, so it outlives them.
    unsigned seed = 1;
    Array vertices, polygons;
    vertices.UseSharedSearchKeySeed(seed);
    polygons.UseSharedSearchKeySeed(seed);
    // Creates in either array draw from the same counter in order, giving keys 1, 2 and 3 and
    // leaving the seed at 4.
    Handle v = vertices.Create();
    Handle p = polygons.Create();
    Handle w = vertices.Create();
    EXPECT_EQ(vertices.GetSearchKey(v), 1u);
    EXPECT_EQ(polygons.GetSearchKey(p), 2u);
    EXPECT_EQ(vertices.GetSearchKey(w), 3u);
    EXPECT_EQ(seed, 4u);
}

TEST(GxEditArray, CopyFrom)
{
    Array src, dst;
    // Keys 7, 8 and 9 hold values 70, 90 and 110, set in enumeration order.
    src.CreateWithKey(7);
    Handle frozen = src.CreateWithKey(8);
    src.CreateWithKey(9);
    int v = 70;
    for (Handle h : src.AllHandle()) {
        src[h]->value = v;
        v += 20;
    }
    src.Freeze(frozen);
    Fill(dst, 3);
    // dst's own three items are replaced, and the frozen source item is left out. The copies take
    // slots from 0 and new keys 3 and 4 from dst's counter (Fill used 0..2); the source keys are
    // not kept.
    dst.CopyFrom(src);
    // Copying onto itself leaves the array as it was.
    dst.CopyFrom(dst);
    ASSERT_EQ(dst.GetN(), 2);
    Handle a = dst.First(), b = dst.FindNext(a);
    EXPECT_EQ(a.GetRawIndex(), 0);
    EXPECT_EQ(dst[a]->value, 70);
    EXPECT_EQ(dst[b]->value, 110);
    EXPECT_EQ(dst.GetSearchKey(a), 3u);
    EXPECT_EQ(dst.GetSearchKey(b), 4u);
    // The source is unchanged; its frozen item still does not count.
    EXPECT_EQ(src.GetN(), 2);
}

TEST(GxEditArray, MoveFromLeavesSourceUsable)
{
    unsigned seed = 100;
    Array src;
    src.UseSharedSearchKeySeed(seed);
    src.EnableSearch();
    // With the shared seed at 100, the keys run from 100 to 399, so hs[299] has key 399.
    std::vector<Handle> hs = Fill(src, 300);
    src.Freeze(hs[7]);
    src.Delete(hs[8]);
    src.Encache();
    // The address is taken to check that the move hands over the segments rather than rebuilding
    // the items.
    Item *addr = src[hs[299]];

    Array dst;
    // dst takes over the items, the search table, the frozen state, the cache and the freed-slot
    // list.
    dst.MoveFrom(src);
    EXPECT_EQ(dst.GetN(), 298);
    EXPECT_EQ(dst[hs[299]], addr);
    EXPECT_EQ(dst.FindObject(399), hs[299]);
    EXPECT_EQ(dst.IsFrozen(hs[7]), GXTRUE);
    // Two of the 299 items before hs[299] are gone (frozen 7 and deleted 8), so its cached
    // position is 297.
    EXPECT_EQ(dst.GetIndexFromHandle(hs[299]), 297);
    EXPECT_EQ(dst.Create(), hs[8]);
    EXPECT_EQ(dst.GetSearchKey(hs[8]), 400u); // the shared counter goes on

    // The source is left empty, with no frozen item and no cache.
    EXPECT_EQ(src.GetN(), 0);
    EXPECT_EQ(src.First(), Array::Null());
    EXPECT_EQ(src.IsFrozen(hs[7]), GXFALSE);
    EXPECT_EQ(src.GetIndexFromHandle(Raw(0)), -1);
    // The source's search table has no buckets, yet it takes new items.
    src.CleanUp();
    Handle h = src.Create();
    EXPECT_EQ(h.GetRawIndex(), 0);
    // The source still uses the shared seed (now 401) and still enters new items into its table.
    EXPECT_EQ(src.FindObject(401), h);
    EXPECT_EQ(src.Delete(h), GXOK);

    // With its own counter the target continues from the source's value.
    Array own, other;
    Fill(own, 5);
    other.MoveFrom(own);
    // The counter value moves to the target (next key 5), while the source keeps the same value,
    // so both issue 5 next.
    EXPECT_EQ(other.GetSearchKey(other.Create()), 5u);
    EXPECT_EQ(own.GetSearchKey(own.Create()), 5u);
}

TEST(GxEditArray, HandleStore)
{
    Array::HandleStore s;
    // A new store reports 16 for GetNumTable.
    EXPECT_EQ(s.GetNumTable(), 16);
    EXPECT_EQ(s.Add(Raw(3)), GXOK);
    EXPECT_EQ(s.Add(Raw(40)), GXOK);
    // Adding a handle already present fails.
    EXPECT_EQ(s.Add(Raw(3)), GXERR);
    std::vector<unsigned> raw;
    // Iteration yields raw indices as unsigned values, here in insertion order.
    for (unsigned k : s)
        raw.push_back(k);
    EXPECT_EQ(raw, (std::vector<unsigned>{3, 40}));
    Array::HandleStore copy = s;
    EXPECT_EQ(copy.Delete(Raw(3)), GXOK);
    EXPECT_EQ(copy.Delete(Raw(3)), GXERR);
    // The copy is independent: deleting from it leaves s with both entries.
    EXPECT_EQ(s.size(), 2);
    Array::HandleStore moved;
    moved = std::move(s);
    EXPECT_EQ(moved.size(), 2);
    // Moving empties the source store.
    EXPECT_EQ(s.size(), 0);
}

// ---------------------------------------------------------------- segmented array

TEST(GxSegmentedArray, AllocKeepsOneSpareSegment)
{
    const int before = Item::live;
    {
        GxSegmentedArray<Item, 8> s;
        // 1000 slots need four segments, and all 1024 items are constructed.
        EXPECT_EQ(s.Resize(1000), GXOK); // 4 segments
        EXPECT_EQ(Item::live - before, 1024);
        EXPECT_EQ(s.IsInRange(999), GXTRUE);
        EXPECT_EQ(s.IsInRange(1000), GXFALSE);
        s[999].value = 5;
        Item *kept = &s[300];
        // Alloc(10) needs one segment and keeps a second as a spare, freeing the other two. Slot
        // 300 lies in the second segment, so it keeps its address, and N stays 1000.
        EXPECT_EQ(s.Alloc(10), GXOK); // need 1, keep 2
        EXPECT_EQ(Item::live - before, 512);
        EXPECT_EQ(&s[300], kept);
        EXPECT_EQ(s.GetN(), 1000);
        EXPECT_EQ(s.Resize(300), GXOK);
        EXPECT_EQ(s.GetN(), 300);
        // Clear sets N to 0 but keeps both segments and their items.
        s.Clear();
        EXPECT_EQ(s.GetN(), 0);
        EXPECT_EQ(Item::live - before, 512);
        EXPECT_EQ(s.Increment(), GXOK);
        EXPECT_EQ(s.GetN(), 1);

        GxSegmentedArray<Item, 8> t;
        t.Resize(3);
        // t's own segment is destroyed (live returns to 512 from 768), and t takes s's two
        // segments. Slot 300 keeps its address, although N is only 1.
        t.MoveFrom(s);
        EXPECT_EQ(t.GetN(), 1);
        EXPECT_EQ(&t[300], kept);
        EXPECT_EQ(s.GetN(), 0);
        EXPECT_EQ(Item::live - before, 512);
        // s has no segments left, so growing it constructs a new segment of 256 items.
        s.Increment();
        EXPECT_EQ(Item::live - before, 768);
        // ClearDeep frees t's segments and their items, leaving only s's one segment.
        t.ClearDeep();
        EXPECT_EQ(Item::live - before, 256);
    }
    EXPECT_EQ(Item::live, before);
}

// Grown one slot at a time past the size at which segments come from
// separately mapped blocks: items never move, exactly the segments in use
// hold live items, and segments given up and taken again are new items.
TEST(GxSegmentedArray, GrowthInChunksKeepsItemsInPlace)
{
    const int before = Item::live;
    {
        GxSegmentedArray<Item, 8> s;
        // 2100 full segments plus one slot gives 2101 segments.
        const long n = 2100 * 256 + 1; // the last segment holds one slot
        std::vector<std::pair<long, Item *>> probes;
        for (long i = 0; i < n; ++i) {
            ASSERT_EQ(s.Increment(), GXOK);
            s[i].value = static_cast<int>(i);
            // Addresses are sampled every 9973 slots and at the last slot, so stability can be
            // checked without storing all of them.
            if (i % 9973 == 0 || i == n - 1) {
                probes.emplace_back(i, &s[i]);
            }
        }
        EXPECT_EQ(Item::live - before, 2101 * 256);
        for (const auto &p : probes) {
            EXPECT_EQ(&s[p.first], p.second);
            EXPECT_EQ(s[p.first].value, p.first);
        }
        // 300 slots need two segments, and one more is kept as a spare, so 3*256 items remain and
        // the first 768 values survive.
        EXPECT_EQ(s.Alloc(300), GXOK); // need 2 segments, keep 3
        EXPECT_EQ(Item::live - before, 3 * 256);
        EXPECT_EQ(s[299].value, 299);
        EXPECT_EQ(s[767].value, 767);
        // Growing back rebuilds the freed segments with newly constructed items, so values from
        // slot 768 on are -1 again.
        EXPECT_EQ(s.Resize(n), GXOK);
        EXPECT_EQ(Item::live - before, 2101 * 256);
        EXPECT_EQ(s[767].value, 767);
        EXPECT_EQ(s[768].value, -1);
        EXPECT_EQ(s[n - 1].value, -1);
        // ClearDeep destroys everything, and a later Increment starts again with a single segment.
        s.ClearDeep();
        EXPECT_EQ(Item::live, before);
        EXPECT_EQ(s.Increment(), GXOK);
        EXPECT_EQ(Item::live - before, 256);
    }
    EXPECT_EQ(Item::live, before);
}

// An item whose construction fails once a given number of items have been
// made.
struct Fragile {
    // madeBeforeFailure is decremented on every construction, and the check uses the old value.
    // With 522 remaining, 522 items are built and the 523rd throws. Starting at -1 the counter
    // only goes more negative, so nothing throws.
    static int live, madeBeforeFailure;
    Fragile()
    {
        if (madeBeforeFailure-- == 0)
            throw std::runtime_error("no more items");
        ++live;
    }
    ~Fragile() { --live; }
};
int Fragile::live = 0;
int Fragile::madeBeforeFailure = -1;

// Growth that fails inside a segment keeps the segments made before it and
// their items, and leaves an array that grows and frees as usual.
TEST(GxSegmentedArray, FailedGrowthKeepsTheSegmentsMade)
{
    {
        GxSegmentedArray<Fragile, 8> s;
        // 100 slots occupy one segment of 256 items.
        EXPECT_EQ(s.Resize(100), GXOK);
        Fragile *kept = &s[99];
        // The two new segments take 512 constructions, the fourth gets 10 items, and the 11th
        // throws.
        Fragile::madeBeforeFailure = 2 * 256 + 10; // fails in the fourth segment
        EXPECT_THROW(s.Resize(1000), std::runtime_error);
        // The second and third segments stay with all their items, while the 10 items built in the
        // fourth segment are gone. N keeps its old value, and slot 99 has not moved.
        EXPECT_EQ(Fragile::live, 3 * 256);
        EXPECT_EQ(s.GetN(), 100);
        EXPECT_EQ(&s[99], kept);
        Fragile::madeBeforeFailure = -1;
        // Only the fourth segment is still missing, so this growth adds exactly 256 items.
        EXPECT_EQ(s.Resize(1000), GXOK);
        EXPECT_EQ(Fragile::live, 4 * 256);
    }
    EXPECT_EQ(Fragile::live, 0);
}

// ---------------------------------------------------------------- model test

TEST(GxEditArray, RandomisedAgainstModel)
{
    // A fixed seed makes the operation sequence, and any failure, repeatable.
    std::mt19937 rng(99);
    Array a;
    a.EnableSearch();
    // The maps are keyed by raw index, so iterating them gives the order AllHandle and the cache
    // should follow.
    std::map<int, std::pair<unsigned, int>> alive; // raw -> (key, value)
    std::map<int, std::pair<unsigned, int>> frozen;
    // freed works as a stack that mirrors the array's last-freed-first slot reuse; nextKey mirrors
    // the key counter, which starts at 0.
    std::vector<int> freed;
    int nextSlot = 0;
    unsigned nextKey = 0;
    // pick takes the remainder by the map size, so it may only be called on a non-empty map.
    auto pick = [&](const std::map<int, std::pair<unsigned, int>> &m) {
        auto it = m.begin();
        std::advance(it, static_cast<long>(rng() % m.size()));
        return it->first;
    };
    for (int step = 0; step < 20000; ++step) {
        unsigned op = rng() % 10;
        // In the first 3000 of every 5000 steps, creation has a 5-in-10 chance, otherwise 2-in-10.
        // The array therefore grows, then shrinks, so segments are freed and reused.
        bool growing = step % 5000 < 3000;
        // An empty alive map forces a create, since delete and freeze need an item to pick.
        if (op < (growing ? 5u : 2u) || alive.empty()) {
            int expected = freed.empty() ? nextSlot++ : freed.back();
            if (!freed.empty())
                freed.pop_back();
            Handle h = a.Create();
            ASSERT_EQ(h.GetRawIndex(), expected);
            a[h]->value = step;
            alive[expected] = {nextKey++, step};
        } else if (op < 7) {
            int raw = pick(alive);
            ASSERT_EQ(a.Delete(Raw(raw)), GXOK);
            alive.erase(raw);
            freed.push_back(raw);
        } else if (op < 8) {
            int raw = pick(alive);
            ASSERT_EQ(a.Freeze(Raw(raw)), GXOK);
            // A frozen item keeps its key and value, so melting restores it unchanged.
            frozen[raw] = alive[raw];
            alive.erase(raw);
        } else if (!frozen.empty()) {
            int raw = pick(frozen);
            if (op == 8) {
                ASSERT_EQ(a.Melt(Raw(raw)), GXOK);
                alive[raw] = frozen[raw];
            } else {
                ASSERT_EQ(a.DeleteFrozen(Raw(raw)), GXOK);
                freed.push_back(raw);
            }
            frozen.erase(raw);
        }
        // Every 997 steps the cache is rebuilt and checked in both directions against the model's
        // order.
        if (step % 997 == 0) {
            a.Encache();
            long p = 0;
            for (const auto &kv : alive) {
                ASSERT_EQ(a.GetIndexFromHandle(Raw(kv.first)), p);
                ASSERT_EQ(a.GetObjectHandleFromIndex(p++), Raw(kv.first));
            }
        }
    }
    ASSERT_EQ(a.GetN(), static_cast<long>(alive.size()));
    std::vector<int> expectedOrder;
    for (const auto &kv : alive) {
        expectedOrder.push_back(kv.first);
        Handle h = Raw(kv.first);
        EXPECT_EQ(a.GetSearchKey(h), kv.second.first);
        EXPECT_EQ(a[h]->value, kv.second.second);
        // Every live item must still be findable by its key after all the slot reuse.
        EXPECT_EQ(a.FindObject(kv.second.first), h);
    }
    EXPECT_EQ(RawIndices(a), expectedOrder);
    for (const auto &kv : frozen) {
        // Frozen items stay out of finds, yet still report their key through the MaybeFrozen
        // accessor.
        EXPECT_EQ(a.FindObject(kv.second.first), Array::Null());
        EXPECT_EQ(a.GetSearchKeyMaybeFrozen(Raw(kv.first)), kv.second.first);
    }
    // Walking without the cache finds the same positions.
    a.Decache();
    long p = 0;
    for (const auto &kv : alive)
        EXPECT_EQ(a.GetObjectHandleFromIndex(p++), Raw(kv.first));
}
