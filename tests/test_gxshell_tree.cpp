// Tests of the 3D vertex tree (half-open box queries, report order, NaN,
// coincident chains, pools), its shell form, and merging a shell's
// coincident vertices through it.
#include "gxshell_tree.h"
#include "gxshell_store.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// Every comparison involving a NaN coordinate is false, so these tests use kNaN to build points
// that fail every box test.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Query runs MakeItemList over the box spanned by the two corners, checks that it succeeded, and
// returns the items in the tree's report order. This lets tests compare the order as well as the
// contents.
std::vector<int> Query(const Gx3dTree<int> &t, const GxVec3 &c1, const GxVec3 &c2)
{
    GxArray<int, 8> list;
    EXPECT_EQ(t.MakeItemList(list, c1, c2), GXOK);
    return std::vector<int>(list.GetArray(), list.GetArray() + list.GetN());
}

// A plain recursive k-d tree written from the insertion and report rules
// alone: the reference the tree's order is checked against.
struct RefNode {
    GxVec3 p;
    int id;
    std::unique_ptr<RefNode> left, right;
};

// RefInsert splits on axis depth % 3. A point goes left only when the node's coordinate is
// strictly greater, so an equal coordinate, or any comparison involving NaN, sends it right. For
// example, at depth 0 a node with x = 1 sends a new point with x = 1 to its right subtree.
void RefInsert(std::unique_ptr<RefNode> &slot, const GxVec3 &p, int id, int depth)
{
    if (!slot) {
        slot.reset(new RefNode{p, id, nullptr, nullptr});
        return;
    }
    const int a = depth % 3;
    RefInsert(slot->p[a] > p[a] ? slot->left : slot->right, p, id, depth + 1);
}

// RefReport visits every node without pruning. It tests the node first, then the right subtree,
// then the left. The box is half-open on each axis, with min inclusive and max exclusive, and a
// NaN on either side fails the test.
void RefReport(const RefNode *n, const GxVec3 &mn, const GxVec3 &mx, std::vector<int> &out)
{
    if (!n) {
        return;
    }
    bool in = true;
    for (int a = 0; a < 3; ++a) {
        in = in && mn[a] <= n->p[a] && n->p[a] < mx[a];
    }
    if (in) {
        out.push_back(n->id);
    }
    RefReport(n->right.get(), mn, mx, out);
    RefReport(n->left.get(), mn, mx, out);
}

std::vector<VH> Vertices(const GxShell &s, PH p)
{
    const GxShellPolygon *pl = s.GetPolygon(p);
    return std::vector<VH>(pl->GetVertexArray(), pl->GetVertexArray() + pl->GetNumVertex());
}

} // namespace

// ---------------------------------------------------------------- tree

TEST(VertexTree, BoxIsHalfOpenAndCornersMayComeInEitherOrder)
{
    // The four points are 1 at the origin, 2 on the far corner (1, 1, 1), 3 with y = 1 on the far
    // face, and 4 inside.
    Gx3dTree<int> t;
    t.Add(GxVec3(0, 0, 0), 1);
    t.AddPoint(GxVec3(1, 1, 1), 2);
    t.Add(GxVec3(0.5, 1, 0.5), 3);
    t.Add(GxVec3(0.5, 0.5, 0), 4);
    // For the box from (0, 0, 0) to (1, 1, 1), points 2 and 3 lie on excluded max faces, so only 1
    // and 4 are found. Raising the max y to 1.5 admits point 3.
    struct Case {
        GxVec3 c1, c2;
        std::vector<int> expected;
    } cases[] = {
        {GxVec3(0, 0, 0), GxVec3(1, 1, 1), {1, 4}}, // min faces in, max faces out
        {GxVec3(1, 1, 1), GxVec3(0, 0, 0), {1, 4}}, // corners swapped
        {GxVec3(0, 0, 0), GxVec3(0, 0, 0), {}},     // coinciding corners: empty box
        {GxVec3(1, 1, 1), GxVec3(1, 1, 1), {}},
        {GxVec3(0, 0, 0), GxVec3(1, 1.5, 1), {1, 3, 4}},
        {GxVec3(-1, -1, -1), GxVec3(2, 2, 2), {1, 2, 3, 4}},
        {GxVec3(kNaN, -1, -1), GxVec3(2, 2, 2), {}}, // NaN corner: nothing
    };
    for (const Case &c : cases) {
        std::vector<int> got = Query(t, c.c1, c.c2);
        // Sorting makes this test about membership only; report order is checked in the tests that
        // follow.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(VertexTree, ReportsInPreOrderRightBeforeLeft)
{
    Gx3dTree<int> t;
    // An empty tree reports nothing.
    EXPECT_EQ(Query(t, GxVec3(-5, -5, -5), GxVec3(5, 5, 5)), std::vector<int>());
    t.Add(GxVec3(0, 0, 0), 0);
    t.Add(GxVec3(1, 0, 0), 1);
    t.Add(GxVec3(-1, 0, 0), 2);
    // Root 0 splits on x, so 1 (x = 1) goes right and 2 (x = -1) goes left. A pre-order,
    // right-before-left report therefore lists 0, 1, 2.
    EXPECT_EQ(Query(t, GxVec3(-5, -5, -5), GxVec3(5, 5, 5)), (std::vector<int>{0, 1, 2}));

    // Three coincident points all lie in one right chain and all are found.
    Gx3dTree<int> c;
    for (int i = 0; i < 3; ++i) {
        // Each equal point goes right of the previous one, so the chain is reported in insertion
        // order.
        c.Add(GxVec3(2, 3, 4), i);
    }
    EXPECT_EQ(Query(c, GxVec3(1.5, 2.5, 3.5), GxVec3(2.5, 3.5, 4.5)), (std::vector<int>{0, 1, 2}));
}

TEST(VertexTree, NaNPointIsKeptButNeverReportedAndHidesNothing)
{
    Gx3dTree<int> t;
    // Gx3dTreeNumEnumerate is global, so the test measures only the change across its own queries.
    const int before = Gx3dTreeNumEnumerate;
    t.Add(GxVec3(kNaN, 0, 0), 0); // the root splits x with NaN: all go right
    t.Add(GxVec3(1, kNaN, 1), 1);
    t.Add(GxVec3(1, 1, 1), 2);
    t.Add(GxVec3(0, 0, 0), 3);
    // Points 0 and 1 carry NaN coordinates and fail the box test. Point 0 sits at the root, yet
    // points 2 and 3 below it are still found.
    EXPECT_EQ(Query(t, GxVec3(-9, -9, -9), GxVec3(9, 9, 9)), (std::vector<int>{2, 3}));
    EXPECT_EQ(Query(t, GxVec3(0.5, 0.5, 0.5), GxVec3(1.5, 1.5, 1.5)), std::vector<int>{2});
    // The first query reports two items and the second reports one, so the counter rises by 3, one
    // per reported item.
    EXPECT_EQ(Gx3dTreeNumEnumerate - before, 3);
    const double inf = std::numeric_limits<double>::infinity();
    // Point 4's infinite x fails the exclusive max side, since inf < inf is false, so even the
    // infinite box leaves it out.
    t.Add(GxVec3(inf, 0, 0), 4);
    EXPECT_EQ(Query(t, GxVec3(-inf, -inf, -inf), GxVec3(inf, inf, inf)), (std::vector<int>{2, 3}));
}

TEST(VertexTree, OrderMatchesPlainInsertionOnDuplicatesAndChains)
{
    // Points on a coarse lattice (many equal coordinates, coincident points)
    // plus NaN ones, in random order: every query must report exactly what
    // the plain tree reports, in the same order.
    std::mt19937 rng(7);
    // Cells 0 to 4, scaled by 0.5, give coordinates in {0, 0.5, 1, 1.5, 2}, which produces many
    // equal coordinates and coincident points.
    std::uniform_int_distribution<int> cell(0, 4);
    Gx3dTree<int> t;
    std::unique_ptr<RefNode> ref;
    for (int i = 0; i < 3000; ++i) {
        GxVec3 p(cell(rng) * 0.5, cell(rng) * 0.5, cell(rng) * 0.5);
        if (i % 97 == 0) {
            // Every 97th point gets a NaN on axis i % 3, cycling through all three axes.
            p[i % 3] = kNaN;
        }
        t.Add(p, i);
        RefInsert(ref, p, i, 0);
    }
    for (int q = 0; q < 200; ++q) {
        // The -0.25 shift puts the min faces between lattice values. The x and z offsets may be
        // zero, which gives empty boxes, while y always grows by at least 0.25.
        const GxVec3 c1(cell(rng) * 0.5 - 0.25, cell(rng) * 0.5 - 0.25, cell(rng) * 0.5 - 0.25);
        const GxVec3 c2 = c1 + GxVec3(cell(rng) * 0.5, cell(rng) * 0.5 + 0.25, cell(rng) * 0.5);
        GxVec3 mn, mx;
        // The box maker orders the two corners into min and max for the reference, as the tree
        // must do itself.
        GxBoundingBoxMaker3 box;
        box.Begin(c1);
        box.Add(c2);
        box.Get(mn, mx);
        std::vector<int> expected;
        RefReport(ref.get(), mn, mx, expected);
        EXPECT_EQ(Query(t, c1, c2), expected);
    }
}

TEST(VertexTree, HundredThousandCoincidentPoints)
{
    const int n = 100000;
    Gx3dTree<int> t;
    // The pool holds n / 2 nodes, so the first half of the insertions draw from it and the rest
    // are allocated singly.
    t.PreAllocateNode(n / 2); // half pooled, half allocated singly
    for (int i = 0; i < n; ++i) {
        t.Add(GxVec3(1, 2, 3), i);
    }
    t.Add(GxVec3(1, 2, 3.5), n);
    t.Add(GxVec3(1, 2, 2.5), n + 1);
    GxArray<int, 8> list;
    // The query box around (1, 2, 3) excludes the points at z = 3.5 and z = 2.5. The n coincident
    // items form one right chain and come back in insertion order, 0 to n - 1.
    t.MakeItemList(list, GxVec3(0.9, 1.9, 2.9), GxVec3(1.1, 2.1, 3.1));
    ASSERT_EQ(list.GetN(), n);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(list[i], i);
    }
    // The box with z in [3.2, 4) holds only the z = 3.5 point, and z in [2, 3) holds only the z =
    // 2.5 point.
    EXPECT_EQ(Query(t, GxVec3(0, 0, 3.2), GxVec3(2, 3, 4)), std::vector<int>{n});
    EXPECT_EQ(Query(t, GxVec3(0, 0, 2), GxVec3(2, 3, 3)), std::vector<int>{n + 1});
    // The tree is released without recursion when it goes out of scope.
}

TEST(VertexTree, SecondPoolKeepsTheFirstAlive)
{
    Gx3dTree<int> t;
    t.PreAllocateNode(2);
    t.Add(GxVec3(0, 0, 0), 0);
    t.Add(GxVec3(1, 0, 0), 1);
    // The second PreAllocateNode starts a new pool while nodes from the first stay in the tree,
    // and the query still finds them.
    t.PreAllocateNode(2);
    t.Add(GxVec3(2, 0, 0), 2);
    t.Add(GxVec3(3, 0, 0), 3);
    t.Add(GxVec3(4, 0, 0), 4); // beyond both pools
    // The counters describe only the second pool, so point 4 must have been allocated singly.
    EXPECT_EQ(t.poolSize, 2);
    EXPECT_EQ(t.poolUsed, 2);
    EXPECT_EQ(Query(t, GxVec3(-1, -1, -1), GxVec3(9, 1, 1)), (std::vector<int>{0, 1, 2, 3, 4}));
    // CleanUp drops the root and the pool, so queries find nothing. The tree stays usable, and Add
    // still works after a zero-sized pool request.
    t.CleanUp();
    EXPECT_EQ(t.root, nullptr);
    EXPECT_EQ(t.poolSize, 0);
    EXPECT_EQ(Query(t, GxVec3(-1, -1, -1), GxVec3(9, 1, 1)), std::vector<int>());
    t.PreAllocateNode(0);
    t.Add(GxVec3(0, 0, 0), 7);
    EXPECT_EQ(Query(t, GxVec3(-1, -1, -1), GxVec3(9, 1, 1)), std::vector<int>{7});
}

// A pool larger than any machine holds is refused with the tree as it was:
// its pool stays, and points are still added.
TEST(VertexTree, PoolBeyondMemoryIsRefused)
{
    Gx3dTree<int> t;
    t.PreAllocateNode(2);
    t.Add(GxVec3(0, 0, 0), 0);
    GXRESULT res = GXOK;
    // The request for 1L << 50 nodes must fail with GXERR and the low-memory message. The pool
    // counters must stay as they were, and the following Adds must still succeed.
    const std::string out = CapturedStdout([&] { res = t.PreAllocateNode(1L << 50); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "Gx3dTree::PreAllocateNode()\n  Low memory warning!!\n");
    EXPECT_EQ(t.poolSize, 2);
    EXPECT_EQ(t.poolUsed, 1);
    t.Add(GxVec3(1, 0, 0), 1);
    t.Add(GxVec3(2, 0, 0), 2);
    EXPECT_EQ(Query(t, GxVec3(-1, -1, -1), GxVec3(9, 1, 1)), (std::vector<int>{0, 1, 2}));
}

TEST(VertexTree, TraceLinesInDebugMode)
{
    Gx3dTree<int> t;
    t.Add(GxVec3(0, 0, 0), 0);
    t.Add(GxVec3(1, 0, 0), 1);
    // Setting debugMode to 1 makes MakeItemList print the trace compared below.
    t.debugMode = 1;
    const int visited = Gx3dTreeNumTraverse;
    GxArray<int, 8> list;
    const std::string printed = CapturedStdout([&] { t.MakeItemList(list, GxVec3(-1, -1, -1), GxVec3(2, 1, 1)); });
    // The trace starts with the traversal counter's value read before the call, and it holds an E
    // line with the item and an F line for each reported item.
    EXPECT_EQ(printed, "XX4\nC " + std::to_string(visited) + "\nE 0\nF\nE 1\nF\nD\nXX5 1\n");
    // Both nodes are visited, so the traversal counter rises by 2.
    EXPECT_EQ(Gx3dTreeNumTraverse - visited, 2);
}

// ---------------------------------------------------------------- shell tree

TEST(ShellVertexTree, BuildWithStoresAndProgress)
{
    GxTestStillClock clock;
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(0, 1, 0));
    GxMatrix4x4 m(GXTRUE);
    m.Translate(10, 0, 0);
    s.SetMatrix(m);
    // found queries x in [5, 15), which holds the vertices only after the +10 translation, so the
    // tree must store transformed positions.
    auto found = [](const GxShell3dTree &t) {
        GxArray<VH, 128> list;
        EXPECT_EQ(t.MakeVertexList(list, GxVec3(5, -5, -5), GxVec3(15, 5, 5)), GXOK);
        std::vector<VH> v(list.GetArray(), list.GetArray() + list.GetN());
        std::sort(v.begin(), v.end());
        return v;
    };
    // For three vertices, both the shuffling and the adding phases print a 3/3 count before
    // "Done!".
    const std::string progress3 =
        "Building KDTree\n  Shuffling\n3/3\nDone!\n  Adding Node Points\n3/3\nDone!\n  Done\n";
    {
        GxShell3dTree t;
        GXRESULT res = GXERR;
        const std::string printed = CapturedStdout([&] { res = t.Build(s, nullptr, nullptr); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(printed, progress3);
        EXPECT_EQ(found(t), (std::vector<VH>{a, b, c})); // reported positions
    }
    {
        // a is only included, while b is both included and excluded. Only a ends up in the tree,
        // so exclusion wins.
        GxShellVertexStore include(s), exclude(s);
        include.Add(a);
        include.Add(b);
        exclude.Add(b);
        GxShell3dTree t;
        CapturedStdout([&] { t.Build(s, &include, &exclude); });
        EXPECT_EQ(found(t), std::vector<VH>{a});
    }
    {
        GxShellVertexStore none(s);
        GxShell3dTree t;
        const std::string printed = CapturedStdout([&] { t.Build(s, &none, nullptr); });
        // With an empty include store no vertex qualifies, so the count lines vanish while the
        // phase headings still print.
        EXPECT_EQ(printed, "Building KDTree\n  Shuffling\nDone!\n  Adding Node Points\nDone!\n  Done\n");
        EXPECT_EQ(found(t), std::vector<VH>());
        // AddVertex inserts one more vertex into a tree that has already been built.
        t.AddVertex(s, c);
        EXPECT_EQ(found(t), std::vector<VH>{c});
    }
    GxShell empty;
    GxShell3dTree t;
    GXRESULT res = GXERR;
    // Building over an empty shell succeeds and prints nothing at all.
    const std::string printed = CapturedStdout([&] { res = t.Build(empty, nullptr, nullptr); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(printed, "");
}

// ---------------------------------------------------------------- merging

TEST(ShellMergeByTree, TwoTrianglesWithOwnCopiesShareTheirEdge)
{
    GxTestStillClock clock;
    GxShell s;
    // Each triangle has its own vertices: v[3] coincides with v[2], and v[5] coincides with v[0].
    const GxVec3 pos[6] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0),
                           GxVec3(1, 1, 0), GxVec3(0, 1, 0), GxVec3(0, 0, 0)};
    VH v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = s.AddVertexH(pos[i]);
    }
    const PH p1 = s.AddPolygonH(3, v);
    const PH p2 = s.AddPolygonH(3, v + 3);
    // p2 gets a distinctive normal so the test can check that the merge keeps it.
    s.SetNormalOfPolygon(p2, GxVec3(0, 0, 7));
    int nDeleted = -1;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, GxTolerance); });
    EXPECT_EQ(res, GXOK);
    // The later copies, v[3] and v[5], are deleted. p2 now names v[2] and v[0], and its middle
    // corner v[4] is unchanged.
    EXPECT_EQ(nDeleted, 2);
    EXPECT_EQ(s.GetNumVertex(), 4);
    EXPECT_EQ(Vertices(s, p1), (std::vector<VH>{v[0], v[1], v[2]}));
    EXPECT_EQ(Vertices(s, p2), (std::vector<VH>{v[2], v[4], v[0]}));
    ExpectVec(s.GetNormal(p2), 0, 0, 7, 0);
    // After the merge v[0] is used by both triangles and v[1] only by p1.
    EXPECT_EQ(s.GetVertexReferenceCount(v[0]), 2);
    EXPECT_EQ(s.GetVertexReferenceCount(v[1]), 1);
    // The mapping stays: every remaining vertex maps to itself.
    for (int i : {0, 1, 2, 4}) {
        EXPECT_EQ(s.FindVertexMapping(v[i]), v[i]);
    }
}

TEST(ShellMergeByTree, FrozenPolygonsMeltAfterTheMerge)
{
    GxTestStillClock clock;
    // Two triangles meeting at one corner, each with its own vertex there;
    // the second is frozen. Whichever copy of the corner survives (the one
    // created first), the frozen triangle names it after the merge.
    for (const GxVec3 &o : {GxVec3(0, 0, 0), GxVec3(1e6, -3e5, 2e7)}) {
        for (bool frozenFirst : {false, true}) {
            GxShell s;
            const GxVec3 t1[3] = {o, o + GxVec3(1, 0, 0), o + GxVec3(0, 1, 0)};
            const GxVec3 t2[3] = {o, o + GxVec3(-1, 0, 0), o + GxVec3(0, -1, 0)};
            // frozenFirst swaps which triangle is created first, so the frozen triangle is
            // sometimes the one whose corner survives.
            const PH first = s.AddPolygonVertexH(3, frozenFirst ? t2 : t1);
            const PH second = s.AddPolygonVertexH(3, frozenFirst ? t1 : t2);
            const PH frozen = frozenFirst ? first : second, alive = frozenFirst ? second : first;
            // The survivor is the first triangle's first corner, the earliest-created copy of o.
            const VH survivor = Vertices(s, first)[0];
            ASSERT_EQ(s.FreezePolygon(frozen), GXOK);
            int nDeleted = 0;
            GXRESULT melted = GXERR;
            const std::string out = CapturedStdout([&] {
                s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, 1e-5);
                melted = s.MeltPolygon(frozen);
            });
            EXPECT_EQ(out.find("not alive"), std::string::npos) << out;
            ASSERT_EQ(melted, GXOK) << frozenFirst;
            EXPECT_EQ(nDeleted, 1);
            // Six vertices less one merged corner leave five.
            EXPECT_EQ(s.GetNumVertex(), 5);
            EXPECT_EQ(s.GetNumPolygon(), 2);
            EXPECT_EQ(Vertices(s, frozen)[0], survivor);
            EXPECT_EQ(Vertices(s, alive)[0], survivor);
            EXPECT_EQ(s.GetVertexReferenceCount(survivor), 2);
            const GxVec3 *const t = frozenFirst ? t2 : t1;
            for (int k = 0; k < 3; ++k) {
                // The first triangle's positions must match exactly, including at the large
                // offset.
                const GxVec3 p = s.GetVertexPosition(Vertices(s, first)[k]);
                EXPECT_TRUE(p.x() == t[k].x() && p.y() == t[k].y() && p.z() == t[k].z()) << k;
            }
        }
    }
}

TEST(ShellMergeByTree, ExactlyTolApartMergeWhicheverComesFirst)
{
    GxTestStillClock clock;
    const double tol = 0.5;
    // a is created first, at either 0 or tol, and b lies at the other end, so the two are exactly
    // tol apart in both runs.
    for (double first : {0.0, tol}) {
        GxShell s;
        const VH a = s.AddVertexH(GxVec3(first, 0, 0));
        const VH b = s.AddVertexH(GxVec3(tol - first, 0, 0));
        const VH c = s.AddVertexH(GxVec3(5, 5, 5)); // alone, and used by no polygon
        int nDeleted = 0;
        CapturedStdout([&] { s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, tol); });
        // In both orders the later vertex b is deleted, so a gap of exactly tol still merges. The
        // lone vertex c survives although no polygon uses it.
        EXPECT_EQ(nDeleted, 1);
        EXPECT_EQ(s.GetNumVertex(), 2);
        EXPECT_EQ(s.GetSearchKey(b), GXNULLHASHKEY);
        EXPECT_NE(s.GetSearchKey(a), GXNULLHASHKEY);
        EXPECT_NE(s.GetSearchKey(c), GXNULLHASHKEY);
    }
}

TEST(ShellMergeByTree, GroupingFollowsQueryOrder)
{
    GxTestStillClock clock;
    // a, b, c on a line, 0.9 tol apart: a stays alone, c merges into b.
    const double tol = 1.0;
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(0.875, 0, 0)),
             c = s.AddVertexH(GxVec3(1.75, 0, 0));
    const VH tri[3] = {a, b, c};
    const PH p = s.AddPolygonH(3, tri);
    CapturedStdout([&] { s.MakeVertexMappingToDeleteVertexAtTheSamePositionByKdTree(tol); });
    EXPECT_EQ(s.FindVertexMapping(a), a);
    EXPECT_EQ(s.FindVertexMapping(b), b);
    EXPECT_EQ(s.FindVertexMapping(c), b);
    int nDeleted = 0;
    // The deletion follows the same grouping as the mapping and removes only c.
    CapturedStdout([&] { s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, tol); });
    EXPECT_EQ(nDeleted, 1);
    // Repeated corners are kept.
    EXPECT_EQ(Vertices(s, p), (std::vector<VH>{a, b, b}));
}

TEST(ShellMergeByTree, NothingToMergeAndZeroTolerance)
{
    GxTestStillClock clock;
    GxShell s;
    const VH v[3] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(0, 1, 0))};
    const PH p = s.AddPolygonH(3, v);
    int nDeleted = -1;
    const std::string quiet = CapturedStdout([&] { s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, GxTolerance); });
    // With no coincident vertices, the broken-tree message never appears and nothing is deleted.
    EXPECT_EQ(quiet.find("KdTree seems"), std::string::npos);
    EXPECT_EQ(nDeleted, 0);
    EXPECT_EQ(Vertices(s, p), (std::vector<VH>{v[0], v[1], v[2]}));

    // With tol 0 every box is empty: one message per vertex, no merge.
    s.AddVertexH(GxVec3(0, 0, 0));
    // With tol 0, each half-open query box is empty and misses even its own vertex, so each of the
    // four vertices prints the message once.
    const std::string out = CapturedStdout([&] { s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, 0.0); });
    EXPECT_EQ(nDeleted, 0);
    EXPECT_EQ(s.GetNumVertex(), 4);
    size_t count = 0;
    for (size_t at = out.find("  KdTree seems to be broken.\n"); at != std::string::npos;
         at = out.find("  KdTree seems to be broken.\n", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 4u);
}

TEST(ShellMergeByTree, ManyCoincidentVerticesBecomeOne)
{
    GxTestStillClock clock;
    GxShell s;
    const int n = 20000;
    std::vector<VH> v;
    for (int i = 0; i < n; ++i) {
        // All n copies sit at one large-coordinate position.
        v.push_back(s.AddVertexH(GxVec3(1e6, -1e6, 3)));
    }
    const VH nanVertex = s.AddVertexH(GxVec3(kNaN, 0, 0));
    // The triangle uses the last copy, a middle copy, and a vertex with a NaN coordinate.
    const VH tri[3] = {v[n - 1], v[1], nanVertex};
    const PH p = s.AddPolygonH(3, tri);
    int nDeleted = 0;
    const std::string out = CapturedStdout([&] { s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, GxTolerance); });
    // Every copy except v[0] is deleted, leaving v[0] and the NaN vertex, and both coincident
    // corners are renamed to v[0].
    EXPECT_EQ(nDeleted, n - 1);
    EXPECT_EQ(s.GetNumVertex(), 2);
    EXPECT_EQ(Vertices(s, p), (std::vector<VH>{v[0], v[0], nanVertex}));
    // The NaN vertex is in no box, not even its own.
    EXPECT_NE(out.find("  KdTree seems to be broken.\n"), std::string::npos);
}
