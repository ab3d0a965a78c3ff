// test_gxtree.cpp -- tests of the binary search tree and the AVL tree:
// shape after insertions and deletions, handle reuse, rotations, and a
// randomised comparison of the AVL tree with std::multiset.
#include "gxtree.h"

#include "gxsort.h"
#include "gxstring.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Ascending order on int keys, with the equality test that FindNode needs.
struct IntOrder {
    // AIsSmallerThanB orders the keys, and Equal is the test FindNode applies to decide a match.
    static bool AIsSmallerThanB(int a, int b) { return a < b; }
    static bool Equal(int a, int b) { return a == b; }
};

using Tree = GxBinaryTree2<int, long, IntOrder>;
using Avl = GxAVLTree<int, long, IntOrder>;
using Handle = Tree::NodeHandle;

// Checks links, stored heights, order and (optionally) AVL balance of the
// subtree at h; returns its height and appends its keys in order.
int CheckSubtree(const Tree &t, Handle h, Handle parent, bool avl, std::vector<int> &keys)
{
    // A null handle has height 0, so a leaf counts as 1, and the stored leftHeight and rightHeight
    // must equal the heights recounted here.
    if (h.IsNull())
        return 0;
    const Tree::Node *n = t.GetNode(h);
    EXPECT_TRUE(n->up == parent);
    int lh = CheckSubtree(t, n->left, h, avl, keys);
    keys.push_back(n->key);
    int rh = CheckSubtree(t, n->right, h, avl, keys);
    EXPECT_EQ(n->leftHeight, lh);
    EXPECT_EQ(n->rightHeight, rh);
    if (avl) {
        EXPECT_LE(std::abs(lh - rh), 1) << "unbalanced at key " << n->key;
    }
    return 1 + std::max(lh, rh);
}

// The keys of the whole tree in order, after checking every node.
std::vector<int> CheckTree(const Tree &t, bool avl)
{
    std::vector<int> keys;
    // The root's up link must be the null handle.
    CheckSubtree(t, t.RootNode(), Tree::Null(), avl, keys);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The count of nodes visited must equal GetN, so a node that is left unlinked from the tree
    // shows up here.
    EXPECT_EQ(static_cast<std::int64_t>(keys.size()), t.GetN());
    return keys;
}

int KeyAt(const Tree &t, Handle h)
{
    return t.GetKey(h);
}

template <class T>
std::vector<Handle> InsertAll(T &t, std::initializer_list<int> keys)
{
    // Each value is the key times 10, so key 2 reads back as 20.
    std::vector<Handle> hs;
    for (int k : keys)
        hs.push_back(t.Insert(k, k * 10L));
    return hs;
}

// After CleanUp, the first insertion gets handle 0 again.
TEST(GxBinaryTree2, NewAndCleanedTreeIsEmptyAndRestartsIndices)
{
    Tree t;
    EXPECT_EQ(t.GetN(), 0);
    EXPECT_TRUE(t.First().IsNull());
    EXPECT_TRUE(t.RootNode().IsNull());
    InsertAll(t, {5, 2, 8});
    t.CleanUp();
    EXPECT_EQ(t.size(), 0);
    EXPECT_TRUE(t.First().IsNull());
    EXPECT_TRUE(t.RootNode().IsNull());
    EXPECT_TRUE(t.Insert(4, 0) == Handle(0));
}

// A default handle is null, and each accessor answers it with null, 0 or nullptr. RightMostOf also
// sets depth to 0.
TEST(GxBinaryTree2, NullHandleAnswers)
{
    Tree t;
    Handle n;
    EXPECT_TRUE(n.IsNull());
    EXPECT_TRUE(t.Left(n).IsNull());
    EXPECT_TRUE(t.Right(n).IsNull());
    EXPECT_TRUE(t.Up(n).IsNull());
    EXPECT_EQ(t.Balance(n), 0);
    EXPECT_EQ(t.GetNode(n), nullptr);
    int depth = 7;
    EXPECT_TRUE(t.RightMostOf(depth, n).IsNull());
    EXPECT_EQ(depth, 0);
}

// Plain insertion does no balancing. 1 goes left of 3 and 2 goes right of 1, so the root's
// balance, left height minus right height, is 2 - 0 = 2. The root has no up, so IsLeftOfUp returns
// unknown.
TEST(GxBinaryTree2, PlainInsertKeepsShape)
{
    Tree t;
    auto h = InsertAll(t, {3, 1, 2});
    EXPECT_TRUE(t.RootNode() == h[0]);
    EXPECT_TRUE(t.Left(h[0]) == h[1]);
    EXPECT_TRUE(t.Right(h[1]) == h[2]);
    EXPECT_EQ(t.GetNode(h[0])->leftHeight, 2);
    EXPECT_EQ(t.GetNode(h[0])->rightHeight, 0);
    EXPECT_EQ(t.Balance(h[0]), 2);
    EXPECT_EQ(t.IsLeftOfUp(h[1]), GXTRUE);
    EXPECT_EQ(t.IsLeftOfUp(h[2]), GXFALSE);
    EXPECT_EQ(t.IsLeftOfUp(h[0]), GXBOOLUNKNOWN);
    EXPECT_TRUE(t.First() == h[1]);
    EXPECT_EQ(t[h[2]], 20);
    t.GetValue(h[2]) = 21;
    EXPECT_EQ(t[h[2]], 21);
    CheckTree(t, false);
}

// An equal key is placed in the right subtree, so FindNode meets the earlier, higher node first.
TEST(GxBinaryTree2, EqualKeysGoRightAndTheFirstIsFound)
{
    Tree t;
    auto h = InsertAll(t, {5, 5, 7});
    EXPECT_TRUE(t.Right(h[0]) == h[1]);
    EXPECT_TRUE(t.FindNode(5) == h[0]);
    EXPECT_TRUE(t.FindNode(7) == h[2]);
    EXPECT_TRUE(t.FindNode(6).IsNull());
}

// From 1 the walk steps right to 2 and then to 3, two steps. 0 has no right child, so it takes 0
// steps. depth is overwritten rather than added to, which the start value of -1 shows.
TEST(GxBinaryTree2, RightMostOfCountsSteps)
{
    Tree t;
    auto h = InsertAll(t, {1, 2, 3, 0});
    int depth = -1;
    EXPECT_TRUE(t.RightMostOf(depth, h[0]) == h[2]);
    EXPECT_EQ(depth, 2);
    EXPECT_TRUE(t.RightMostOf(depth, h[3]) == h[3]);
    EXPECT_EQ(depth, 0);
}

TEST(GxBinaryTree2, DeleteCases)
{
    struct Case {
        const char *what;
        std::initializer_list<int> keys;
        int victim;             // position in keys of the node to delete
        std::vector<int> after; // keys in order afterwards
        int newRoot;            // key at the root afterwards, -1 for none
        int upOutKey;           // key of upOut, -1 for null
    };
    const Case cases[] = {
        {"leaf", {5, 3, 8}, 1, {5, 8}, 5, 5},
        {"one child", {5, 3, 8, 9}, 2, {3, 5, 9}, 5, 5},
        {"two children, replaced by left's right-most", {5, 3, 8, 2, 4}, 0, {2, 3, 4, 8}, 4, 3},
        {"two children, left child has no right", {5, 3, 8, 2}, 0, {2, 3, 8}, 3, 3},
        {"lone root", {5}, 0, {}, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        auto h = InsertAll(t, c.keys);
        Handle up;
        EXPECT_EQ(t.Delete(up, h[c.victim]), GXOK);
        EXPECT_EQ(CheckTree(t, false), c.after);
        if (c.newRoot < 0) {
            EXPECT_TRUE(t.RootNode().IsNull());
        } else {
            EXPECT_EQ(KeyAt(t, t.RootNode()), c.newRoot);
        }
        if (c.upOutKey < 0) {
            EXPECT_TRUE(up.IsNull());
        } else {
            EXPECT_EQ(KeyAt(t, up), c.upOutKey);
        }
        // Every other handle still names its own node.
        int pos = 0;
        for (int k : c.keys) {
            if (pos != c.victim) {
                EXPECT_EQ(KeyAt(t, h[pos]), k);
            }
            ++pos;
        }
    }
}

// Freed slots are handed back last freed first, and a reused node starts with null links and zero
// heights.
TEST(GxBinaryTree2, ReusedNodeStartsWithFreshLinksAndHeights)
{
    Tree t;
    auto h = InsertAll(t, {5, 3, 8, 2, 4, 9});
    Handle up;
    t.Delete(up, h[4]);
    t.Delete(up, h[0]); // had two children, links and heights set
    Handle n = t.CreateNode();
    EXPECT_TRUE(n == h[0]); // most recently deleted first
    const Tree::Node *node = t.GetNode(n);
    EXPECT_TRUE(node->left.IsNull());
    EXPECT_TRUE(node->right.IsNull());
    EXPECT_TRUE(node->up.IsNull());
    EXPECT_EQ(node->leftHeight, 0);
    EXPECT_EQ(node->rightHeight, 0);
    EXPECT_TRUE(t.CreateNode() == h[4]);
}

// Insert takes freed slots in the same last-freed-first order as CreateNode.
TEST(GxBinaryTree2, InsertReusesTheLastDeletedIndex)
{
    Tree t;
    auto h = InsertAll(t, {5, 3, 8});
    Handle up;
    t.Delete(up, h[1]);
    t.Delete(up, h[2]);
    EXPECT_TRUE(t.Insert(1, 0) == h[2]);
    EXPECT_TRUE(t.Insert(9, 0) == h[1]);
    EXPECT_EQ(CheckTree(t, false), (std::vector<int>{1, 5, 9}));
}

// A rotation needs the child that moves up, and without it returns GXERR. Rotating left at 2 lifts
// 3 to the root with 2 as its left child, and 1 stays left of 2.
TEST(GxBinaryTree2, RotationsKeepOrderAndRefuseWithoutChild)
{
    Tree t;
    auto h = InsertAll(t, {2, 1, 3});
    EXPECT_EQ(t.RotateLeft(h[2]), GXERR); // leaf: no right child
    EXPECT_EQ(t.RotateRight(h[1]), GXERR);
    EXPECT_TRUE(t.RootNode() == h[0]);
    EXPECT_EQ(t.RotateLeft(h[0]), GXOK);
    EXPECT_TRUE(t.RootNode() == h[2]);
    EXPECT_TRUE(t.Left(h[2]) == h[0]);
    EXPECT_TRUE(t.Left(h[0]) == h[1]);
    EXPECT_EQ(CheckTree(t, false), (std::vector<int>{1, 2, 3}));
    // Rotating right at 3 restores the original shape, which is balanced, so the check now
    // includes AVL balance.
    EXPECT_EQ(t.RotateRight(h[2]), GXOK);
    EXPECT_TRUE(t.RootNode() == h[0]);
    EXPECT_EQ(CheckTree(t, true), (std::vector<int>{1, 2, 3}));
}

// The four orders cover the right-right, left-left, left-right and right-left cases, and each must
// end with 2 at the root.
TEST(GxAVLTree, SmallInsertionsRebalance)
{
    const std::initializer_list<int> orders[] = {{1, 2, 3}, {3, 2, 1}, {3, 1, 2}, {1, 3, 2}};
    for (auto keys : orders) {
        Avl t;
        InsertAll(t, keys);
        EXPECT_EQ(KeyAt(t, t.RootNode()), 2);
        EXPECT_EQ(KeyAt(t, t.Left(t.RootNode())), 1);
        EXPECT_EQ(KeyAt(t, t.Right(t.RootNode())), 3);
        CheckTree(t, true);
    }
}

TEST(GxAVLTree, DeletionRebalancesWhenTheWalkComesFromTheShorterSide)
{
    // Deleting 15 leaves 10 left-heavy while the walk comes up from its
    // right child; its left child leans right, so a double rotation is
    // needed there.
    Avl t;
    auto h = InsertAll(t, {10, 4, 12, 2, 6, 15, 5});
    t.Delete(h[5]);
    EXPECT_EQ(CheckTree(t, true), (std::vector<int>{2, 4, 5, 6, 10, 12}));
    // The double rotation lifts 6, the right child of the left child, to the root. 4, with 2 and 5
    // below it, sits on its left, and 10, with 12, sits on its right.
    EXPECT_TRUE(t.RootNode() == h[4]);
}

TEST(GxAVLTree, BrokenBalanceIsReportedAndTheWalkStops)
{
    Avl t;
    std::vector<Handle> h;
    for (int k = 1; k <= 5; ++k)
        h.push_back(t.Tree::Insert(k, 0)); // plain insertion: a chain
    // The parent of h[1] leans right by 4.
    const std::string printed = CapturedStdout([&] { t.AutoRebalance(h[1]); });
    // The message is printed once. The chain stays unbalanced, so only order and links are
    // checked.
    EXPECT_EQ(printed, "Tree balance already broken.\n");
    EXPECT_EQ(CheckTree(t, false), (std::vector<int>{1, 2, 3, 4, 5}));
}

// The AVL tree serves as a priority queue here: First is always the smallest key. Each re-insert
// uses a key no smaller than the last one taken, so the keys taken stay ascending and in the end
// equal every key ever inserted.
TEST(GxAVLTree, TakingFirstRepeatedlyYieldsAscendingKeys)
{
    Avl t;
    std::mt19937 rng(7);
    std::multiset<int> ref;
    for (int i = 0; i < 200; ++i) {
        int k = static_cast<int>(rng() % 50);
        t.Insert(k, i);
        ref.insert(k);
    }
    std::vector<int> taken;
    while (t.GetN() > 0) {
        Handle f = t.First();
        taken.push_back(KeyAt(t, f));
        t.Delete(f);
        if (taken.size() % 3 == 0 && taken.size() < 150) {
            int k = taken.back() + static_cast<int>(rng() % 20); // re-insert behind the front
            t.Insert(k, 0);
            ref.insert(k);
        }
        CheckTree(t, true);
    }
    EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
    EXPECT_EQ(taken, std::vector<int>(ref.begin(), ref.end()));
}

TEST(GxAVLTree, RandomOperationsMatchMultiset)
{
    std::mt19937 rng(12345);
    Avl t;
    std::multiset<int> ref;
    std::vector<std::pair<Handle, int>> live;
    std::string printed; // by every insertion and deletion
    for (int step = 0; step < 4000; ++step) {
        // Grow the tree first, then shrink it, so that deletions also meet
        // deep trees.
        const unsigned insertShare = step < 2000 ? 7 : 3;
        unsigned op = rng() % 10;
        if (op < insertShare || live.empty()) {
            int k = static_cast<int>(rng() % 300);
            Handle h;
            printed += CapturedStdout([&] { h = t.Insert(k, step); });
            live.push_back({h, k});
            ref.insert(k);
        } else if (op < 9) {
            size_t i = rng() % live.size();
            // The handle must still name its key after earlier deletions have rebalanced the tree.
            EXPECT_EQ(KeyAt(t, live[i].first), live[i].second);
            printed += CapturedStdout([&] { t.Delete(live[i].first); });
            ref.erase(ref.find(live[i].second));
            // Swap-remove from live. Order in live does not matter, only the pairing of each
            // handle with its key.
            live[i] = live.back();
            live.pop_back();
        } else {
            Handle f = t.First();
            int k = KeyAt(t, f);
            EXPECT_EQ(k, *ref.begin());
            printed += CapturedStdout([&] { t.Delete(f); });
            ref.erase(ref.begin());
            auto it = std::find_if(live.begin(), live.end(), [f](auto &e) { return e.first == f; });
            if (it == live.end()) {
                ADD_FAILURE() << "First() named no live node at step " << step;
                break;
            }
            *it = live.back();
            live.pop_back();
        }
        // Stop at the first difference.
        if (CheckTree(t, true) != std::vector<int>(ref.begin(), ref.end())) {
            ADD_FAILURE() << "keys differ after step " << step;
            break;
        }
    }
    // The message never appeared, so no insertion or deletion met a balance that was already out
    // of range.
    EXPECT_EQ(printed.find("Tree balance already broken."), std::string::npos);
}

TEST(GxAVLTree, CostQueueOfTheTriangulation)
{
    // The cost queue: take the cheapest, delete by handle, re-insert.
    GxAVLTree<double, long, GxDefaultComparer<double>> q;
    const double costs[] = {0.5, 0.25, 2.0, 0.25, 1.5};
    std::vector<GxAVLTree<double, long, GxDefaultComparer<double>>::NodeHandle> h;
    for (long i = 0; i < 5; ++i)
        h.push_back(q.Insert(costs[i], i));
    q.Delete(h[2]);
    h[2] = q.Insert(0.1, 2);
    std::vector<long> order;
    while (q.GetN() > 0) {
        auto f = q.First();
        order.push_back(q[f]);
        q.Delete(f);
    }
    // The cost of 2.0 was replaced by 0.1, so index 2 comes out first. The tie at 0.25 comes out
    // in insertion order, 1 before 3.
    EXPECT_EQ(order, (std::vector<long>{2, 1, 3, 0, 4}));
}

TEST(GxBinaryTree2, StringTreeIsInDescendingByteOrder)
{
    GxBinaryTree2<GxString, int, GxStringComparer<GxString>> t;
    const char *keys[] = {"beta", "alpha", "gamma", "", "delta", "\x80high"};
    for (int i = 0; i < 6; ++i)
        t.Insert(GxString(keys[i]), i);
    // GxStringComparer puts the greatest text first, so First returns "gamma".
    EXPECT_STREQ(t.GetKey(t.First()).c_str(), "gamma"); // greatest text first
    for (int i = 0; i < 6; ++i) {
        auto h = t.FindNode(GxString(keys[i]));
        ASSERT_TRUE(h.IsNotNull()) << keys[i];
        EXPECT_EQ(t[h], i);
    }
    // A key that is absent, even one beyond every stored key, gives a null handle.
    EXPECT_TRUE(t.FindNode(GxString("zeta")).IsNull());
}

} // namespace
