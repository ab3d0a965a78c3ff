// test_gxlist.cpp -- tests of the old-style list (null lists, append, seek,
// position cache, detaching, copying), the pooled lists (block use, first-in
// first-out reuse, refusals, life after the allocator) and the one-shot
// scratch memory holders.
#include "gxlist.h"
#include "gxlist_memory.h"

#include "gxgeometry.h"
#include "gxshell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Node data the tests read and write through each node's value member.
struct Payload {
    int value = 0;
};

using Node = GxList<Payload>;

// A list of lone nodes with values 0..n-1, appended in order; returns the
// nodes, the top first.
std::vector<Node *> MakeList(int n)
{
    std::vector<Node *> nodes;
    Node *top = nullptr;
    for (int i = 0; i < n; ++i) {
        Node *p = new Node;
        p->value = i;
        nodes.push_back(p);
        // With a null top, Append returns the lone new node. After that, it returns the existing
        // top, so every node ends up in one list headed by nodes[0].
        top = Node::Append(top, p);
    }
    return nodes;
}

// Values from top along the next links, checking each node's top and the
// back links.
std::vector<int> Values(const Node *top)
{
    std::vector<int> v;
    const Node *prev = nullptr;
    // The walk remembers the previous node, so each node's Prev must equal it, and the last node
    // visited must be what SeekEnd answers.
    for (const Node *p = top; p; prev = p, p = p->Next()) {
        EXPECT_EQ(p->SeekTop(), top);
        EXPECT_EQ(p->Prev(), prev);
        v.push_back(p->value);
    }
    if (top) {
        EXPECT_EQ(top->SeekEnd(), prev);
    }
    return v;
}

TEST(GxList, NullListAnswersThroughStaticForms)
{
    // Every static form accepts a null node and answers null, zero, GXFALSE or GXOK without
    // needing a list.
    Node *none = nullptr;
    const Node *cnone = nullptr;
    EXPECT_EQ(Node::Next(none), nullptr);
    EXPECT_EQ(Node::Prev(cnone), nullptr);
    EXPECT_EQ(Node::SeekTop(none), nullptr);
    EXPECT_EQ(Node::SeekEnd(cnone), nullptr);
    EXPECT_EQ(Node::IsTop(none), GXFALSE);
    EXPECT_EQ(Node::IsEnd(none), GXFALSE);
    EXPECT_EQ(Node::Encache(none), nullptr);
    EXPECT_EQ(Node::Decache(none), nullptr);
    EXPECT_EQ(Node::Seek(none, 0), nullptr);
    EXPECT_EQ(Node::GetNumObject(none), 0);
    EXPECT_EQ(Node::Duplicate(none), nullptr);
    EXPECT_EQ(Node::DeleteList(none), GXOK);
    EXPECT_EQ(Node::DetachFromList(none), nullptr);
    EXPECT_EQ(Node::DeleteFromList(none), nullptr);
    EXPECT_EQ(Node::InitializeForRecycle(none), nullptr);
    EXPECT_EQ(Node::SetNext(none, none), nullptr);
}

TEST(GxList, LoneNodeIsItsOwnList)
{
    // GxNOldStyleListItem counts live nodes: constructing a node adds one, and destroying it takes
    // that one back.
    int before = GxNOldStyleListItem;
    {
        Node n;
        EXPECT_EQ(GxNOldStyleListItem, before + 1);
        EXPECT_EQ(n.IsTop(), GXTRUE);
        EXPECT_EQ(n.IsEnd(), GXTRUE);
        EXPECT_EQ(n.SeekTop(), &n);
        EXPECT_EQ(n.SeekEnd(), &n);
        EXPECT_EQ(n.GetNumObject(), 1);
    }
    EXPECT_EQ(GxNOldStyleListItem, before);
}

TEST(GxList, AppendWithNullSides)
{
    // a and b stay lone nodes on the stack, so nothing here needs freeing.
    Node a, b;
    EXPECT_EQ(Node::Append(nullptr, nullptr), nullptr);
    EXPECT_EQ(Node::Append(&a, nullptr), &a);
    EXPECT_EQ(Node::Append(nullptr, &b), &b);
}

TEST(GxList, AppendReportsNonTopNodesAndWorksOnTheirTops)
{
    struct Case {
        const char *what;
        int callOn;  // position in the first list, -1 for null
        int otherAt; // position in the second list, -1 for null
        const char *message;
        std::vector<int> expected; // values of the resulting list
    };
    const std::string head = "GxList <T>::Append()\n";
    // Append called on a non-top node, or given a non-top node, prints a warning under the Append
    // heading but still joins the two whole lists at their tops. Only a call with both sides at
    // the top prints nothing. For example, "third node with a list" calls on first[2] and still
    // yields 0,1,2,10,11.
    const Case cases[] = {
        {"non-top with null", 1, -1, "  WARNING:Used for non-top node.\n", {0, 1, 2}},
        {"null with non-top", -1, 1, "  WARNING:Target node is not a top node.\n", {10, 11}},
        {"third node with a list", 2, 0, "  WARNING:Used by a non-top node.\n", {0, 1, 2, 10, 11}},
        {"list with a non-top", 0, 1, "  WARNING:Target node is not a top node.\n", {0, 1, 2, 10, 11}},
        {"tops", 0, 0, "", {0, 1, 2, 10, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto first = MakeList(3);
        auto second = MakeList(2);
        for (Node *p : second)
            p->value += 10;
        // A position of -1 chooses a null side, for the cases that append with null.
        Node *self = c.callOn < 0 ? nullptr : first[c.callOn];
        Node *other = c.otherAt < 0 ? nullptr : second[c.otherAt];
        Node *top = nullptr;
        const std::string out = CapturedStdout([&] { top = Node::Append(self, other); });
        EXPECT_EQ(out, *c.message ? head + c.message : "");
        EXPECT_EQ(Values(top), c.expected);
        // Five values mean the two lists were joined, so one DeleteList frees everything.
        // Otherwise each list is still separate and is freed on its own.
        if (c.expected.size() == 5) {
            EXPECT_EQ(top, first[0]);
            EXPECT_EQ(Node::GetNumObject(top), 5);
            Node::DeleteList(top);
        } else {
            Node::DeleteList(first[0]);
            Node::DeleteList(second[0]);
        }
    }
}

TEST(GxList, AppendingAListToItselfChangesNothing)
{
    auto nodes = MakeList(3);
    // Cached first, so the self-append is checked with a cache present.
    Node::Encache(nodes[0]);
    Node *top = nullptr;
    // Appending a list to itself prints a notice and returns the same top, without linking the
    // list into a loop.
    const std::string printed = CapturedStdout([&] { top = Node::Append(nodes[0], nodes[0]); });
    EXPECT_EQ(top, nodes[0]);
    EXPECT_EQ(printed, "GxList <T>::Append()\n  Two lists are identical\n");
    EXPECT_EQ(Values(nodes[0]), (std::vector<int>{0, 1, 2}));
    Node::DeleteList(nodes[0]);
}

TEST(GxList, AppendDropsBothCaches)
{
    auto first = MakeList(3);
    auto second = MakeList(2);
    Node::Encache(first[0]);
    Node::Encache(second[0]);
    Node *top = Node::Append(first[0], second[0]);
    EXPECT_EQ(Node::GetNumObject(top), 5); // a stale cache would answer 3
    // Seeking past the old end of the first list must follow the new links into the second list.
    EXPECT_EQ(Node::Seek(top, 4), second[1]);
    // Caching the joined list again must give the same positions as the links.
    Node::Encache(top);
    EXPECT_EQ(Node::Seek(top, 3), second[0]);
    Node::DeleteList(top);
}

TEST(GxList, SeekTable)
{
    auto nodes = MakeList(4);
    struct Case {
        int from;
        std::int64_t n;
        int expected; // position, -1 for null
        bool warns;
    };
    const Case cases[] = {
        {0, -1, -1, false}, {0, 0, 0, false}, {0, 3, 3, false}, {0, 4, -1, false}, {1, 0, 0, true}, {2, 3, 3, true},
    };
    // Every row runs twice, first without a cache and then with nodes[0] cached. A negative n or
    // an n equal to the size gives null. A seek from an inner node warns but still counts from the
    // top: nodes[2] with n 3 gives nodes[3], and nodes[1] with n 0 gives nodes[0].
    for (bool cached : {false, true}) {
        if (cached)
            Node::Encache(nodes[0]);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "cached " << cached << " from " << c.from << " n " << c.n);
            Node *found = nullptr;
            const std::string out = CapturedStdout([&] { found = Node::Seek(nodes[c.from], c.n); });
            EXPECT_EQ(found, c.expected < 0 ? nullptr : nodes[c.expected]);
            EXPECT_EQ(out, c.warns ? "GxList::Seek()\n  WARNING:Seek() is called for non-top member.\n" : "");
        }
    }
    // Any node reaches the whole list, so deleting from nodes[2] frees all four nodes.
    Node::DeleteList(nodes[2]);
}

TEST(GxList, GetNumObjectOnAnInnerNodeCountsToTheEnd)
{
    auto nodes = MakeList(5);
    long count = -1;
    // From nodes[1] of a five-node list, the count covers nodes 1 to 4, giving 4, and prints a
    // warning.
    const std::string printed = CapturedStdout([&] { count = nodes[1]->GetNumObject(); });
    EXPECT_EQ(count, 4);
    EXPECT_EQ(printed, "GxList<T>::GetNumObject()\n  WARNING:Used for non-top node.\n");
    Node::DeleteList(nodes[0]);
}

TEST(GxList, DecacheOnAnInnerNodeIsReported)
{
    auto nodes = MakeList(2);
    Node *decached = nullptr;
    // Decache on an inner node only prints a notice and returns that same node.
    const std::string printed = CapturedStdout([&] { decached = Node::Decache(nodes[1]); });
    EXPECT_EQ(decached, nodes[1]);
    EXPECT_EQ(printed, "GxList::Decache()\n  Decache() is used to non-top member.\n");
    Node::DeleteList(nodes[0]);
}

TEST(GxList, DetachTable)
{
    struct Case {
        int size;
        int victim;
        bool cached;
        int newTop; // position of the returned top, -1 for null
        std::vector<int> remaining;
    };
    // Detach returns the top of what remains. That is the next node when the top itself is
    // removed, the old top otherwise, and null when a lone node goes. The cached rows also check
    // that the cache follows the change.
    const Case cases[] = {
        {1, 0, false, -1, {}},         {3, 0, false, 1, {1, 2}},      {3, 1, false, 0, {0, 2}},
        {3, 2, false, 0, {0, 1}},      {5, 0, true, 1, {1, 2, 3, 4}}, {5, 2, true, 0, {0, 1, 3, 4}},
        {5, 4, true, 0, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " victim " << c.victim << " cached " << c.cached);
        auto nodes = MakeList(c.size);
        if (c.cached)
            Node::Encache(nodes[0]);
        Node *victim = nodes[c.victim];
        Node *top = victim->DetachFromList();
        EXPECT_EQ(top, c.newTop < 0 ? nullptr : nodes[c.newTop]);
        EXPECT_EQ(Values(top), c.remaining);
        // Counting and seeking by position must agree with the walked links, which catches a stale
        // cache.
        EXPECT_EQ(Node::GetNumObject(top), static_cast<long>(c.remaining.size()));
        for (size_t k = 0; k < c.remaining.size(); ++k)
            EXPECT_EQ(Node::Seek(top, k)->value, c.remaining[k]);
        // The detached node is left as a lone list of its own, so it can be deleted by itself.
        EXPECT_EQ(victim->IsTop(), GXTRUE);
        EXPECT_EQ(victim->IsEnd(), GXTRUE);
        EXPECT_EQ(victim->SeekEnd(), victim);
        delete victim;
        Node::DeleteList(top);
    }
}

// Two detaches from the middle of a cached list: the cache must follow both,
// so that every later Seek finds the node a walk along the links finds.
TEST(GxList, TwoMiddleDetachesKeepTheCacheTrue)
{
    // Each pair is detached in that order from a cached eight-node list, covering adjacent victims
    // in both orders and victims far apart.
    const std::vector<std::pair<int, int>> orders = {{2, 3}, {3, 2}, {1, 5}, {4, 1}, {2, 4}, {5, 6}};
    for (const auto &order : orders) {
        SCOPED_TRACE(testing::Message() << "detach " << order.first << " then " << order.second);
        auto nodes = MakeList(8);
        Node::Encache(nodes[0]);
        std::vector<int> model = {0, 1, 2, 3, 4, 5, 6, 7};
        for (int victim : {order.first, order.second}) {
            Node *top = nodes[victim]->DetachFromList();
            // Node 0 is never a victim, so the returned top stays nodes[0] after each detach.
            ASSERT_EQ(top, nodes[0]);
            // The model mirrors the expected list after each removal.
            model.erase(std::find(model.begin(), model.end(), victim));
            delete nodes[victim];
        }
        EXPECT_EQ(Values(nodes[0]), model);
        EXPECT_EQ(Node::GetNumObject(nodes[0]), static_cast<long>(model.size()));
        for (size_t k = 0; k < model.size(); ++k) {
            ASSERT_NE(Node::Seek(nodes[0], k), nullptr) << k;
            EXPECT_EQ(Node::Seek(nodes[0], k)->value, model[k]) << k;
        }
        // Seeking one past the end must give null, which catches a cache still counting a removed
        // node.
        EXPECT_EQ(Node::Seek(nodes[0], model.size()), nullptr);
        Node::DeleteList(nodes[0]);
    }
}

TEST(GxList, DeleteFromListAndDeleteListFreeEveryNode)
{
    int before = GxNOldStyleListItem;
    auto nodes = MakeList(4);
    EXPECT_EQ(GxNOldStyleListItem, before + 4);
    // DeleteFromList unlinks and frees nodes[2], returns the top, and the live-node count drops by
    // one.
    Node *top = Node::DeleteFromList(nodes[2]);
    EXPECT_EQ(Values(top), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(GxNOldStyleListItem, before + 3);
    EXPECT_EQ(Node::DeleteList(nodes[3]), GXOK); // any node reaches the whole list
    EXPECT_EQ(GxNOldStyleListItem, before);
}

TEST(GxList, DuplicateIsIndependentOfItsSource)
{
    auto nodes = MakeList(3);
    Node::Encache(nodes[0]);
    // The copy has new nodes carrying the same values. The edits below change only the copy and
    // must leave the source and its cache as they were.
    Node *copy = Node::Duplicate(nodes[0]);
    ASSERT_NE(copy, nodes[0]);
    EXPECT_EQ(Values(copy), (std::vector<int>{0, 1, 2}));
    copy->value = 99;
    // Frees the copy's second node, not nodes[1].
    Node::DeleteFromList(copy->Next());
    EXPECT_EQ(Values(nodes[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Node::Seek(nodes[0], 2), nodes[2]);
    Node *tail = Node::Duplicate(nodes[1]); // from an inner node to the end
    EXPECT_EQ(Values(tail), (std::vector<int>{1, 2}));
    Node::DeleteList(tail);
    Node::DeleteList(copy);
    Node::DeleteList(nodes[0]);
}

TEST(GxList, RecycledNodeCanJoinAnotherList)
{
    auto nodes = MakeList(3);
    Node::Encache(nodes[0]);
    Node::InitializeForRecycle(nodes[0]); // the others still point at it
    EXPECT_EQ(Values(nodes[0]), (std::vector<int>{0}));
    Node *other = new Node;
    // The recycled node joins as the second node of other, and other stays the top.
    EXPECT_EQ(Node::Append(other, nodes[0]), other);
    EXPECT_EQ(Values(other), (std::vector<int>{0, 0}));
    Node::DeleteList(other);
    // nodes[1] and nodes[2] are no longer reached by a walk from any top, so each is freed on its
    // own.
    delete nodes[1];
    delete nodes[2];
}

// ---------------------------------------------------------------------------
// Pooled lists

using Item = GxListItem<Payload>;
using Allocator = GxListAllocator<Payload>;
using Container = GxListContainer<Payload>;

std::vector<Item *> Walk(const Container &c)
{
    // The walk runs forward from FindNext(nullptr) and backward from FindPrev(nullptr). Both must
    // give the same order and GetN must match, so a broken link in either direction shows up.
    std::vector<Item *> v;
    for (Item *p = c.FindNext(nullptr); p; p = c.FindNext(p))
        v.push_back(p);
    std::vector<Item *> back;
    for (Item *p = c.FindPrev(nullptr); p; p = c.FindPrev(p))
        back.insert(back.begin(), p);
    EXPECT_EQ(v, back);
    EXPECT_EQ(static_cast<size_t>(c.GetN()), v.size());
    return v;
}

// n new items of c, in creation order.
std::vector<Item *> CreateItems(Container &c, int n)
{
    std::vector<Item *> items;
    for (int i = 0; i < n; ++i)
        items.push_back(c.Create());
    return items;
}

TEST(GxListContainer, BlocksAreMadeOnDemandAndFreedItemsWaitAtTheTail)
{
    // GxNPreAllocListItem counts allocated blocks, and each test compares against the value it had
    // at the start.
    int blocks = GxNPreAllocListItem;
    Allocator alloc(16);
    Container c(alloc);
    // Constructing the allocator and container allocates no block; the first Create does.
    EXPECT_EQ(GxNPreAllocListItem, blocks);
    std::vector<Item *> items;
    items.push_back(c.Create());
    EXPECT_EQ(GxNPreAllocListItem, blocks + 1);
    for (int i = 1; i < 16; ++i)
        items.push_back(c.Create());
    EXPECT_EQ(GxNPreAllocListItem, blocks + 1);
    // The seventeenth item needs a second block of 16.
    items.push_back(c.Create());
    EXPECT_EQ(GxNPreAllocListItem, blocks + 2);
    EXPECT_NE(items[16]->block, items[0]->block);
    EXPECT_EQ(Walk(c), items);

    EXPECT_EQ(c.Delete(items[1]), GXOK);
    // The freed items[1] is not handed out next: never-used items come first and freed ones wait
    // behind them. items[16] is the first item of block two, so items[16] + 1 comes next.
    Item *again = c.Create();
    EXPECT_NE(again, items[1]);
    EXPECT_EQ(again, items[16] + 1); // the first never-used item of block two
    EXPECT_EQ(again->container, &c);
}

TEST(GxListContainer, GivenBackItemsAreReusedFirstInFirstOut)
{
    Allocator alloc(4);
    Container c(alloc);
    std::vector<Item *> items = CreateItems(c, 4);
    // Freed in the order 2, 0, 3, and the Create calls below hand them back in that same order.
    for (int i : {2, 0, 3})
        EXPECT_EQ(c.Delete(items[i]), GXOK);
    EXPECT_EQ(Walk(c), (std::vector<Item *>{items[1]}));
    EXPECT_EQ(c.Create(), items[2]);
    EXPECT_EQ(c.Create(), items[0]);
    EXPECT_EQ(c.Create(), items[3]);
    EXPECT_EQ(Walk(c), (std::vector<Item *>{items[1], items[2], items[0], items[3]}));
}

TEST(GxListContainer, DeleteRefusesNullAndForeignItems)
{
    Allocator alloc(4);
    Container mine(alloc), theirs(alloc);
    Item *foreign = theirs.Create();
    Item *own = mine.Create();
    struct Case {
        Item *item;
        const char *detail;
    };
    const Case cases[] = {
        {nullptr, "  NULL pointer is given.\n"},
        {foreign, "  Attempted to delete an item not belonging to the container.\n"},
    };
    for (const Case &c : cases) {
        GXRESULT res = GXOK;
        // Both requests are refused with GXERR and a message, and neither container changes.
        const std::string printed = CapturedStdout([&] { res = mine.Delete(c.item); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, std::string("GxListContainer::Delete\n") + c.detail);
    }
    EXPECT_EQ(Walk(mine), (std::vector<Item *>{own}));
    EXPECT_EQ(Walk(theirs), (std::vector<Item *>{foreign}));
}

TEST(GxListContainer, DeleteUnlinksFromEveryPosition)
{
    Allocator alloc(8);
    // One allocator serves a fresh container for each round. Victims 0, 1 and 2 cover unlinking at
    // the head, the middle and the tail.
    for (int victim = 0; victim < 3; ++victim) {
        Container c(alloc);
        std::vector<Item *> items = {c.Create(), c.Create(), c.Create()};
        EXPECT_EQ(c.Delete(items[victim]), GXOK);
        // A deleted item's container pointer is cleared.
        EXPECT_EQ(items[victim]->container, nullptr);
        items.erase(items.begin() + victim);
        EXPECT_EQ(Walk(c), items);
    }
}

// Reserve adds one block of the asked size behind the items already free,
// and a block of a pool that large (past the large-block size) holds
// items as any other.
TEST(GxListContainer, ReserveAddsOneBlockBehindTheFreeItems)
{
    int blocks = GxNPreAllocListItem;
    Allocator alloc(4);
    Container c(alloc);
    std::vector<Item *> items = CreateItems(c, 2); // one block, two items still free
    // The item count that fills 3 << 20 bytes, which gives a single block of that large size.
    const int many = static_cast<int>((std::size_t(3) << 20) / sizeof(Item));
    // Reserve allocates the whole block at once, taking the block count from one to two.
    EXPECT_EQ(alloc.Reserve(many), GXTRUE);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 2);
    // The two items still free in the first block are used first. The reserve block then supplies
    // the next many items, with no further block allocated.
    std::vector<Item *> more = CreateItems(c, many + 2);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 2);
    EXPECT_EQ(more[0]->block, items[0]->block);
    EXPECT_EQ(more[1]->block, items[0]->block);
    EXPECT_EQ(more[2]->block, more[many + 1]->block);
    EXPECT_EQ(more[2]->block->nItem, many);
    // Sampling every 4099th index checks that items come out of the reserve block's array in
    // order.
    for (int i = 2; i < many + 2; i += 4099)
        EXPECT_EQ(more[i], &more[2]->block->items[i - 2]);
    // Past the reserve, blocks of the unit again.
    Item *next = c.Create();
    EXPECT_EQ(GxNPreAllocListItem, blocks + 3);
    EXPECT_EQ(next->block->nItem, 4);
    // A reserve below the unit makes a block of the unit.
    EXPECT_EQ(alloc.Reserve(1), GXTRUE);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 4);
    // Once every item is back, CollectGarbage frees all four blocks.
    c.CleanUp();
    EXPECT_EQ(alloc.CollectGarbage(), GXOK);
    EXPECT_EQ(GxNPreAllocListItem, blocks);
    Allocator none(0);
    // An allocator with a unit of zero refuses to reserve.
    EXPECT_EQ(none.Reserve(8), GXFALSE);
}

TEST(GxListContainer, CleanUpGivesEveryItemBack)
{
    int blocks = GxNPreAllocListItem;
    Allocator alloc(4);
    Container c(alloc);
    std::vector<Item *> items = CreateItems(c, 6);
    EXPECT_EQ(c.CleanUp(), GXOK);
    EXPECT_EQ(c.GetN(), 0);
    EXPECT_TRUE(Walk(c).empty());
    for (Item *p : items)
        EXPECT_EQ(p->container, nullptr);
    // Given back first to last behind the two never-used items.
    Container d(alloc);
    std::vector<Item *> reused = CreateItems(d, 8);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 2);
    // Six items in blocks of 4 leave two never-used items in block two, and d takes those first.
    // The next six entries match items one for one.
    EXPECT_EQ(std::vector<Item *>(reused.begin() + 2, reused.end()), items);
    d.CleanUp();
    EXPECT_EQ(alloc.CollectGarbage(), GXOK);
    EXPECT_EQ(GxNPreAllocListItem, blocks);
}

TEST(GxListContainer, CollectGarbageFreesOnlyBlocksWithoutItemsInUse)
{
    int blocks = GxNPreAllocListItem;
    Allocator alloc(2);
    Container c(alloc);
    std::vector<Item *> items = CreateItems(c, 6); // three blocks
    c.Delete(items[0]);
    c.Delete(items[1]); // first block unused
    c.Delete(items[4]); // third block half used
    // Block one holds no live item and is freed, while blocks two and three stay.
    EXPECT_EQ(alloc.CollectGarbage(), GXOK);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 2);
    // The free list now holds only the third block's free item.
    EXPECT_EQ(c.Create(), items[4]);
    // The free list is now empty, so this Create allocates a new block.
    Item *fresh = c.Create();
    EXPECT_EQ(GxNPreAllocListItem, blocks + 3);
    EXPECT_NE(fresh->block, items[2]->block);
    EXPECT_NE(fresh->block, items[4]->block);
}

TEST(GxListContainer, BlocksOutliveTheirAllocatorWhileInUse)
{
    int blocks = GxNPreAllocListItem;
    // The allocator is on the heap so it can be deleted while c still holds items.
    auto *alloc = new Allocator(2);
    Container c(*alloc);
    std::vector<Item *> items = CreateItems(c, 5); // three blocks, the last half used
    Container empty(*alloc);
    empty.Create();
    empty.CleanUp(); // its item's block is the third one, still in use by c
    // Deleting the allocator frees no block here, because each of the three blocks still holds an
    // item of c.
    delete alloc;
    EXPECT_EQ(GxNPreAllocListItem, blocks + 3);
    c.Delete(items[0]);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 3);
    // Block one is freed only when its last item goes, even though the allocator is already gone.
    c.Delete(items[1]);
    EXPECT_EQ(GxNPreAllocListItem, blocks + 2);
    EXPECT_EQ(Walk(c), (std::vector<Item *>{items[2], items[3], items[4]}));
    // Giving back the remaining three items frees the last two blocks.
    c.CleanUp();
    EXPECT_EQ(GxNPreAllocListItem, blocks);
}

TEST(GxListContainer, AllocatorDestructorFreesUnusedBlocks)
{
    int blocks = GxNPreAllocListItem;
    {
        // Seven items in blocks of 3 take three blocks. After CleanUp they hold no live item but
        // stay allocated until the allocator's destructor frees them.
        Allocator alloc(3);
        Container c(alloc);
        CreateItems(c, 7);
        c.CleanUp();
        EXPECT_EQ(GxNPreAllocListItem, blocks + 3);
    }
    EXPECT_EQ(GxNPreAllocListItem, blocks);
}

TEST(GxListContainer, AllocatorWithoutRoomForAnItemGivesNone)
{
    int blocks = GxNPreAllocListItem;
    // Units of zero or below leave room for no item, so Create answers null and allocates no
    // block.
    for (int unit : {0, -3}) {
        SCOPED_TRACE(unit);
        Allocator alloc(unit);
        Container c(alloc);
        EXPECT_EQ(c.Create(), nullptr);
        EXPECT_EQ(c.GetN(), 0);
        EXPECT_EQ(GxNPreAllocListItem, blocks);
    }
}

// ---------------------------------------------------------------------------
// One-shot memory

// The vertex handle, whose default construction makes it null.
using VertexHandle = GxShellVertexHandle;

template <class T, int N>
bool IsInside(const GxOneMemoryBlock<T, N> &holder, const T *p)
{
    // True when p points into the bytes of the holder object itself, meaning inline storage rather
    // than a heap block.
    auto *begin = reinterpret_cast<const char *>(&holder);
    auto *q = reinterpret_cast<const char *>(p);
    return q >= begin && q < begin + sizeof holder;
}

TEST(GxOneMemoryBlock, InlineUpToNThenHeap)
{
    struct Case {
        long n;
        bool inside;
    };
    // Counts up to N, including zero and negative ones, get the inline storage; larger counts get
    // a heap block. No answer is null.
    const Case cases[] = {{64, true}, {0, true}, {-5, true}, {1, true}, {65, false}, {1000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        GxOneMemoryBlock<GxVec3, 64> holder;
        GxVec3 *p = holder.GetMemoryBlock(c.n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(IsInside(holder, p), c.inside);
        // Writing every element checks that the block really holds n of them.
        for (long i = 0; i < c.n; ++i)
            p[i] = GxVec3(1.0 * i, 0, 0);
    }
}

TEST(GxOneMemoryBlock, SecondRequestIsRefused)
{
    for (long first : {3L, 100L}) {
        GxOneMemoryBlock<VertexHandle, 8> holder;
        VertexHandle *p = holder.GetMemoryBlock(first);
        ASSERT_NE(p, nullptr);
        // Handles in a new block start null.
        EXPECT_EQ(p[first - 1], nullptr);
        for (long second : {0L, 200L}) {
            VertexHandle *again = p;
            // Any second request, even for zero items, is refused with a message and null,
            // whichever size the first request took.
            const std::string printed = CapturedStdout([&] { again = holder.GetMemoryBlock(second); });
            EXPECT_EQ(again, nullptr);
            EXPECT_EQ(printed, "GxOneMemoryBlock::GetMemoryBlock\n"
                               "  Attempted doubely get memory block from one GxOneMemoryBlock\n");
        }
        p[first - 1] = VertexHandle(); // the first block stays usable
    }
}

TEST(GxOneMemoryBlock, RefusalObeysTheErrorSwitch)
{
    GxOneMemoryBlock<int, 4> holder;
    holder.GetMemoryBlock(1);
    // With error output off, the refusal still returns null but prints nothing.
    GxTurnOffErrorOutput();
    int *again = nullptr;
    const std::string printed = CapturedStdout([&] { again = holder.GetMemoryBlock(1); });
    GxTurnOnErrorOutput();
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(printed, "");
}

TEST(GxTemporaryObject, HandsOutOneArrayAtATime)
{
    GxTemporaryObject<VertexHandle> holder;
    VertexHandle *p = holder.GetArray(3);
    ASSERT_NE(p, nullptr);
    // A new array starts with null handles.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p[i], nullptr);
    GxTurnOffErrorOutput(); // the notice ignores every switch
    VertexHandle *again = p;
    const std::string printed = CapturedStdout([&] { again = holder.GetArray(2); });
    GxTurnOnErrorOutput();
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(printed, "GxTemporaryObject::GetArray()\n  This instance is already used.\n");
    // Release gives up the held array, after which a new GetArray succeeds.
    EXPECT_EQ(holder.Release(), GXOK);
    EXPECT_NE(holder.GetArray(5), nullptr);
}

TEST(GxTemporaryObject, ReleaseOfAnEmptyHolderAndNegativeCounts)
{
    GxTemporaryObject<int> holder;
    EXPECT_EQ(holder.Release(), GXOK);
    int *refused = nullptr;
    // A negative count gives null silently and holds nothing, so the later request is not refused.
    const std::string printed = CapturedStdout([&] { refused = holder.GetArray(-1); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(printed, "");
    int *p = holder.GetArray(2); // nothing was held after the refusal
    ASSERT_NE(p, nullptr);
    p[1] = 4;
}

} // namespace
