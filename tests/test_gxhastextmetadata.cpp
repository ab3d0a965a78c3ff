// test_gxhastextmetadata.cpp -- tests of the text metadata store: key-text
// lookups, the alive/frozen/deleted states and their refusals, search keys
// (own and shared counters, also with a mesh), copies and moves.
#include "gxhastextmetadata.h"

#include "gxshell.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Meta = GxHasTextMetaData;
using Handle = Meta::Handle;

// The raw indices of the handles found under key, empty when the lookup
// answers null.
std::set<int> HandlesOf(const Meta &m, const char *key)
{
    std::set<int> out;
    const Meta::HandleStore *set = m.FindMetaData(GxString(key));
    if (!set)
        return out;
    // A lookup that answers non-null must hold at least one handle. A key whose items are all gone
    // answers null, not an empty set.
    EXPECT_GT(set->size(), 0);
    // The store's set holds raw unsigned indices. Turning them into ints matches the form Raw
    // gives, and using a std::set means the order of handles under one key does not matter.
    for (unsigned int raw : *set)
        out.insert(static_cast<int>(raw));
    return out;
}

// Turns handles into the same set of raw indices that HandlesOf returns, so expected and found
// handles compare regardless of order.
std::set<int> Raw(std::initializer_list<Handle> hs)
{
    std::set<int> out;
    for (Handle h : hs)
        out.insert(h.GetRawIndex());
    return out;
}

// (key, value) of every alive item in slot order.
std::vector<std::string> Listing(const Meta &m)
{
    std::vector<std::string> out;
    // Frozen and deleted items are left out, so a listing shows which slots a copy, move or
    // deletion kept.
    for (Handle h : m.AllMetaData())
        out.push_back(std::string(m.GetMetaDataKey(h).c_str()) + "=" + m.GetMetaDataValue(h).c_str());
    return out;
}

TEST(GxHasTextMetaData, KeyTextLookups)
{
    Meta m;
    Handle a = m.AddMetaData("k1", "a");
    Handle b = m.AddMetaData(GxString("k2"), GxString("b"));
    Handle c = m.AddMetaData("k1", "c");
    EXPECT_EQ(m.GetNumMetaData(), 3);
    // Both items added under k1 come back as one set, whatever order they were added in.
    EXPECT_EQ(HandlesOf(m, "k1"), Raw({a, c}));
    EXPECT_EQ(HandlesOf(m, "k2"), Raw({b}));
    EXPECT_EQ(m.FindMetaData(GxString("k3")), nullptr);
    // The listing follows slot order, not key order: k1, k2, k1.
    EXPECT_EQ(Listing(m), (std::vector<std::string>{"k1=a", "k2=b", "k1=c"}));
    Meta::MetaData item = m.GetMetaData(c);
    EXPECT_STREQ(item.key.c_str(), "k1");
    EXPECT_STREQ(item.value.c_str(), "c");
}

TEST(GxHasTextMetaData, EmptiedKeyIsNotFoundAndTakesNewItems)
{
    Meta m;
    Handle a = m.AddMetaData("k1", "a");
    m.AddMetaData("k2", "b");
    Handle c = m.AddMetaData("k1", "c");
    EXPECT_EQ(m.DeleteMetaData(a), GXOK);
    EXPECT_EQ(m.DeleteMetaData(c), GXOK);
    // Once every item under k1 is deleted, the key answers null rather than an empty set.
    EXPECT_EQ(m.FindMetaData(GxString("k1")), nullptr);
    Handle d = m.AddMetaData("k1", "d");
    // The re-added key holds only the new item, with nothing left over from the deleted ones.
    EXPECT_EQ(HandlesOf(m, "k1"), Raw({d}));
    EXPECT_STREQ(m.GetMetaDataValue(d).c_str(), "d"); // the reused slot's old texts are gone
    // d is listed after k2, so it does not sit in the first slot that a held.
    EXPECT_EQ(Listing(m), (std::vector<std::string>{"k2=b", "k1=d"}));
}

TEST(GxHasTextMetaData, StateTable)
{
    enum Op { Delete, Freeze, Melt, DeleteFrozen, SetValue };
    struct Step {
        Op op;
        GXRESULT expected;
        long count;    // alive items afterwards
        bool findable; // the item is found by its key text and search key
    };
    // The rows run in order, and each row depends on the state the earlier rows left. Melt and
    // DeleteFrozen are refused while the item is alive. SetValue works. Freeze drops the count to
    // 1 and hides the item, and after that Freeze, Delete and SetValue are refused. Melt restores
    // the count to 2. Freeze then DeleteFrozen removes the item for good, and every later
    // operation is refused while the count stays 1.
    const Step steps[] = {
        {Melt, GXERR, 2, true},         // alive: nothing to melt
        {DeleteFrozen, GXERR, 2, true}, // alive: not frozen
        {SetValue, GXOK, 2, true},      {Freeze, GXOK, 1, false},        {Freeze, GXERR, 1, false}, // already frozen
        {Delete, GXERR, 1, false}, // frozen items are deleted only as frozen
        {SetValue, GXERR, 1, false},    {Melt, GXOK, 2, true},           {Freeze, GXOK, 1, false},
        {DeleteFrozen, GXOK, 1, false}, {DeleteFrozen, GXERR, 1, false}, // gone
        {Melt, GXERR, 1, false},        {Freeze, GXERR, 1, false},       {Delete, GXERR, 1, false},
    };
    Meta m;
    // An unrelated item is checked after every step, so no operation on h may disturb other keys.
    m.AddMetaData("other", "x");
    Handle h = m.AddMetaData("key", "v");
    // Taken while the item is alive. A frozen or removed item reports GXNULLHASHKEY, and a melted
    // one gets this same key back.
    const unsigned int searchKey = m.GetSearchKey(h);
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << n++);
        // Each case of the switch overwrites this value, so a step whose result is unset would
        // show up as a wrong code.
        GXRESULT r = GXERR;
        switch (s.op) {
        case Delete: r = m.DeleteMetaData(h); break;
        case Freeze: r = m.FreezeMetaData(h); break;
        case Melt: r = m.MeltMetaData(h); break;
        case DeleteFrozen: r = m.DeleteFrozenMetaData(h); break;
        case SetValue: r = m.SetMetaDataValue(h, GxString("v2")); break;
        }
        EXPECT_EQ(r, s.expected);
        EXPECT_EQ(m.GetNumMetaData(), s.count);
        EXPECT_EQ(HandlesOf(m, "key"), s.findable ? Raw({h}) : std::set<int>());
        // While the item is alive, the search-key lookup answers h; in every other state it
        // answers something unequal to h.
        EXPECT_EQ(m.FindMetaData(searchKey) == h, s.findable);
        EXPECT_EQ(m.GetSearchKey(h), s.findable ? searchKey : GXNULLHASHKEY);
        EXPECT_EQ(HandlesOf(m, "other").size(), 1u);
    }
}

TEST(GxHasTextMetaData, AliveDeleteAndNullHandleRefusal)
{
    Meta m;
    Handle h = m.AddMetaData("k", "v");
    // A default-constructed Handle is null, and deleting it is refused without changing the count.
    EXPECT_EQ(m.DeleteMetaData(Handle()), GXERR);
    EXPECT_EQ(m.GetNumMetaData(), 1);
    EXPECT_EQ(m.DeleteMetaData(h), GXOK);
    // A second delete of the same handle is refused, and the count drops only once.
    EXPECT_EQ(m.DeleteMetaData(h), GXERR);
    EXPECT_EQ(m.GetNumMetaData(), 0);
}

TEST(GxHasTextMetaData, SetValueKeepsTheKeyLookup)
{
    Meta m;
    Handle h = m.AddMetaData("k", "old");
    // Changing the value leaves the key-text index as it was, so the item is still found under k
    // with its old key.
    EXPECT_EQ(m.SetMetaDataValue(h, GxString("new")), GXOK);
    EXPECT_STREQ(m.GetMetaDataValue(h).c_str(), "new");
    EXPECT_STREQ(m.GetMetaDataKey(h).c_str(), "k");
    EXPECT_EQ(HandlesOf(m, "k"), Raw({h}));
}

TEST(GxHasTextMetaData, EmptyKeyTextIsAnOrdinaryKey)
{
    Meta m;
    m.AddMetaData("b", "1");
    Handle h = m.AddMetaData("", "2");
    Handle n = m.AddMetaData(nullptr, nullptr); // null texts are empty texts
    m.AddMetaData("a", "3");
    // Both items with an empty key are found under the empty text, kept apart from the "a" and "b"
    // items added around them.
    EXPECT_EQ(HandlesOf(m, ""), Raw({h, n}));
    EXPECT_STREQ(m.GetMetaDataValue(n).c_str(), "");
}

TEST(GxHasTextMetaData, SearchKeysFromOwnAndSharedCounters)
{
    Meta own;
    std::vector<Handle> hs = {own.AddMetaData("a", ""), own.AddMetaData("b", "")};
    for (unsigned int i = 0; i < hs.size(); ++i) {
        // Without a shared seed, the store's own counter starts at 0, so keys follow the order of
        // adds: 0, then 1.
        EXPECT_EQ(own.GetSearchKey(hs[i]), i);
        EXPECT_TRUE(own.FindMetaData(i) == hs[i]);
    }
    // A key that was never handed out finds the null handle.
    EXPECT_TRUE(own.FindMetaData(5u) == Handle());

    // Two stores drawing from one counter never hand out the same key.
    unsigned int counter = 40;
    Meta first, second;
    // Both stores advance the same variable by reference, so their keys interleave: first 40,
    // second 41, first 42, and so on up to 45, leaving the counter at 46.
    first.UseSharedSearchKeySeed(counter);
    second.UseSharedSearchKeySeed(counter);
    std::set<unsigned int> keys;
    for (int i = 0; i < 3; ++i) {
        keys.insert(first.GetSearchKey(first.AddMetaData("k", "v")));
        keys.insert(second.GetSearchKey(second.AddMetaData("k", "v")));
    }
    EXPECT_EQ(keys, (std::set<unsigned int>{40, 41, 42, 43, 44, 45}));
    EXPECT_EQ(counter, 46u);
    first.CleanUp(); // the counter is not reset
    EXPECT_EQ(first.GetNumMetaData(), 0);
    EXPECT_EQ(first.FindMetaData(GxString("k")), nullptr);
    // After CleanUp, the next key still comes from the shared counter, so it is 46 and not 40.
    EXPECT_EQ(first.GetSearchKey(first.AddMetaData("k", "v")), 46u);
    EXPECT_EQ(HandlesOf(first, "k").size(), 1u);
}

TEST(GxHasTextMetaData, CopyHoldsTheAliveItemsAndIsIndependent)
{
    Meta src;
    src.AddMetaData("k1", "a");
    Handle frozen = src.AddMetaData("k2", "b");
    src.AddMetaData("k1", "c");
    src.AddMetaData("k3", "d");
    src.FreezeMetaData(frozen);

    // Copy construction and copy assignment both drop the frozen k2 item, and assignment also
    // drops the target's own "gone" item.
    Meta copy(src);
    Meta assigned;
    assigned.AddMetaData("gone", "x");
    assigned = src;
    for (Meta *m : {&copy, &assigned}) {
        EXPECT_EQ(m->GetNumMetaData(), 3);
        EXPECT_EQ(Listing(*m), (std::vector<std::string>{"k1=a", "k1=c", "k3=d"}));
        EXPECT_EQ(HandlesOf(*m, "k1").size(), 2u);
        EXPECT_EQ(HandlesOf(*m, "k2").size(), 0u);
        EXPECT_EQ(HandlesOf(*m, "k3").size(), 1u);
        EXPECT_EQ(HandlesOf(*m, "gone").size(), 0u);
    }
    // Copies take new search keys from their own counter.
    EXPECT_EQ(copy.GetSearchKey(*copy.AllMetaData().begin()), 0u);

    // Each edit below touches one object only. The three listings afterwards show that no texts or
    // slots are shared between the source, the copy and the assigned store.
    for (Handle h : copy.AllMetaData())
        copy.SetMetaDataValue(h, GxString("changed"));
    copy.AddMetaData("k4", "e");
    // In src, key 0 belongs to its first item, k1=a, so that is the item src loses.
    src.DeleteMetaData(src.FindMetaData(0u));
    EXPECT_EQ(Listing(src), (std::vector<std::string>{"k1=c", "k3=d"}));
    EXPECT_EQ(Listing(assigned), (std::vector<std::string>{"k1=a", "k1=c", "k3=d"}));
    EXPECT_EQ(Listing(copy), (std::vector<std::string>{"k1=changed", "k1=changed", "k3=changed", "k4=e"}));

    const Meta &alias = assigned;
    assigned = alias; // self-assignment changes nothing
    EXPECT_EQ(Listing(assigned), (std::vector<std::string>{"k1=a", "k1=c", "k3=d"}));
}

TEST(GxHasTextMetaData, MoveTakesAllItemsIncludingFrozenOnes)
{
    Meta src;
    Handle a = src.AddMetaData("k1", "a");
    Handle f = src.AddMetaData("k2", "b");
    src.FreezeMetaData(f);
    // Unlike a copy, a move carries the frozen item too. The item stays out of the count and the
    // key lookup until it is melted, and then keeps the search key 1 it had in src.
    Meta moved(std::move(src));
    EXPECT_EQ(moved.GetNumMetaData(), 1);
    EXPECT_EQ(HandlesOf(moved, "k1"), Raw({a}));
    EXPECT_EQ(moved.MeltMetaData(f), GXOK);
    EXPECT_EQ(HandlesOf(moved, "k2"), Raw({f}));
    EXPECT_TRUE(moved.FindMetaData(1u) == f);

    Meta target;
    target.AddMetaData("old", "x");
    // Move assignment replaces the target's own items entirely, so "old" is no longer found.
    target = std::move(moved);
    EXPECT_EQ(Listing(target), (std::vector<std::string>{"k1=a", "k2=b"}));
    EXPECT_EQ(target.FindMetaData(GxString("old")), nullptr);
}

TEST(GxHasTextMetaData, ReconstructRebuildsTheSameLookups)
{
    Meta m;
    Handle a = m.AddMetaData("x", "1");
    Handle b = m.AddMetaData("y", "2");
    Handle c = m.AddMetaData("x", "3");
    m.FreezeMetaData(b);
    // Rebuilding the key index from the items leaves out the frozen one, giving the same lookups
    // that adds and freezes kept up to this point.
    m.ReconstructKeyToHandle();
    EXPECT_EQ(HandlesOf(m, "x"), Raw({a, c}));
    EXPECT_EQ(m.FindMetaData(GxString("y")), nullptr);
}

TEST(GxHasTextMetaData, ReadingANonAliveItemGivesEmptyTexts)
{
    Meta m;
    Handle deleted = m.AddMetaData("k", "v");
    Handle frozen = m.AddMetaData("k", "w");
    m.DeleteMetaData(deleted);
    m.FreezeMetaData(frozen);
    // Deleted, frozen and null handles all read as an empty key and value, never as their former
    // texts.
    for (Handle h : {deleted, frozen, Handle()}) {
        SCOPED_TRACE(h.GetRawIndex());
        EXPECT_STREQ(m.GetMetaDataKey(h).c_str(), "");
        EXPECT_STREQ(m.GetMetaDataValue(h).c_str(), "");
        Meta::MetaData item = m.GetMetaData(h);
        EXPECT_STREQ(item.key.c_str(), "");
        EXPECT_STREQ(item.value.c_str(), "");
    }
}

TEST(GxHasTextMetaData, SearchKeysNeverCoincideWithThoseOfTheMesh)
{
    // Vertices, a polygon and metadata items of one shell are expected to get seven distinct
    // search keys, none of them GXNULLHASHKEY.
    GxShell shell;
    std::set<unsigned int> keys;
    GxShellVertexHandle v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = shell.AddVertexH(GxVec3(i, i * i, 0));
        keys.insert(shell.GetSearchKey(v[i]));
        Handle h = shell.AddMetaData("k", "v");
        // The cast selects the metadata store's GetSearchKey for a metadata handle, apart from the
        // shell's GetSearchKey used for vertices and polygons.
        keys.insert(static_cast<const Meta &>(shell).GetSearchKey(h));
    }
    keys.insert(shell.GetSearchKey(shell.AddPolygonH(3, v)));
    EXPECT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys.count(GXNULLHASHKEY), 0u);
}

} // namespace
