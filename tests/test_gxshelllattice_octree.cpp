// test_gxshelllattice_octree.cpp -- the octree (child numbering, boxes,
// refinement by a polygon, traversal order, seeking), the shell octree built
// over a cube (leaf counts by kind, point classes, the counters), its
// spreading with a stubbed inside test, and the lattice's polygon list
// along a segment.
#include "gxshelllattice_octree.h"

#include "gxshell.h"
#include "gxshelllattice.h"
#include "gxtest_extreme.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

typedef GxOctreeNode<GXSIDE> Node;

// An octree that records every visit: the box's low corner and the node.
class RecordingOctree : public GxOctree<GXSIDE> {
public:
    std::vector<GxVec3> visitedMin;
    std::vector<GxOctreeNode<GXSIDE> *> visited;
    GXRESULT TraverseFunc(GxOctreeNode<GXSIDE> *node, const GxVec3 &bmin, const GxVec3 &, int, int) override
    {
        visited.push_back(node);
        visitedMin.push_back(bmin);
        return GXOK;
    }
};

// Counts the leaves below node by value.
void CountLeaves(const Node *node, int count[4])
{
    if (!node->children) {
        ++count[node->value];
        return;
    }
    for (int c = 0; c < 8; ++c) {
        CountLeaves(node->children + c, count);
    }
}

// A small triangle near the low corner of the unit cube.
const GxVec3 cornerTriangle[3] = {GxVec3(0.05, 0.05, 0.05), GxVec3(0.1, 0.05, 0.05), GxVec3(0.05, 0.1, 0.05)};

TEST(Octree, ChildNumberingBoxesAndParents)
{
    GxOctree<GXSIDE> tree;
    tree.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    ASSERT_EQ(tree.SubdivideByPolygon(3, cornerTriangle, 1, BOUNDARY, OUTSIDE), GXOK);
    Node *root = tree.root;
    ASSERT_EQ(root->ChildIsAlreadyAllocated(), GXTRUE);
    for (int c = 0; c < 8; ++c) {
        const int x = c & 1, y = (c >> 1) & 1, z = c >> 2;
        Node *child = root->GetChild(x, y, z);
        EXPECT_EQ(child, root->children + c);
        EXPECT_EQ(child->GetParent(), root);
        int ix = -1, iy = -1, iz = -1;
        EXPECT_EQ(root->GetIndexNumberOf(ix, iy, iz, child), GXOK);
        EXPECT_EQ(ix * 100 + iy * 10 + iz, x * 100 + y * 10 + z);
        GxVec3 lo, hi;
        Node::GetSubRegionRange(lo, hi, GxVec3(0, 0, 0), GxVec3(2, 4, 6), x, y, z);
        ExpectVec(lo, x * 1.0, y * 2.0, z * 3.0);
        ExpectVec(hi, x + 1.0, (y + 1) * 2.0, (z + 1) * 3.0);
    }
    EXPECT_EQ(root->GetChild(2, 0, 0), nullptr);
    EXPECT_EQ(root->GetChild(0, -1, 0), nullptr);
    EXPECT_EQ(root->children[0].GetChild(0, 0, 0), nullptr);
    int x, y, z;
    EXPECT_EQ(root->GetIndexNumberOf(x, y, z, root), GXERR);
    EXPECT_EQ(root->children[3].GetIndexNumberOf(x, y, z, root->children + 4), GXERR);
}

TEST(Octree, RefinesOnlyWhereThePolygonPasses)
{
    GxOctree<GXSIDE> tree;
    tree.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    ASSERT_EQ(tree.SubdivideByPolygon(3, cornerTriangle, 2, BOUNDARY, OUTSIDE), GXOK);
    Node *root = tree.root;
    EXPECT_EQ(root->value, UNKNOWNSIDE);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(root->children[c].ChildIsAlreadyAllocated(), c == 0 ? GXTRUE : GXFALSE) << c;
        if (c > 0) {
            EXPECT_EQ(root->children[c].value, OUTSIDE);
        }
    }
    // The grandchildren are 0.25 wide: the triangle lies in the first only.
    for (int c = 0; c < 8; ++c) {
        const Node &g = root->children[0].children[c];
        EXPECT_EQ(g.value, c == 0 ? BOUNDARY : OUTSIDE) << c;
        EXPECT_EQ(g.IsBottomMostNode(), GXTRUE);
    }

    // Depth 0: the root alone takes the value; a polygon that misses the
    // domain changes nothing.
    GxOctree<GXSIDE> flat;
    flat.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    const GxVec3 far[3] = {GxVec3(5, 5, 5), GxVec3(6, 5, 5), GxVec3(5, 6, 5)};
    EXPECT_EQ(flat.SubdivideByPolygon(3, far, 3, BOUNDARY, OUTSIDE), GXOK);
    EXPECT_EQ(flat.root->value, UNKNOWNSIDE);
    EXPECT_EQ(flat.root->children, nullptr);
    EXPECT_EQ(flat.SubdivideByPolygon(3, cornerTriangle, 0, BOUNDARY, OUTSIDE), GXOK);
    EXPECT_EQ(flat.root->value, BOUNDARY);
    EXPECT_EQ(flat.root->children, nullptr);

    // A polygon that only touches a face of a box (within the tolerance)
    // meets it.
    GxCollisionOfPolygon coll;
    const GxVec3 onFace[3] = {GxVec3(1, 0.2, 0.2), GxVec3(1, 0.8, 0.2), GxVec3(1, 0.2, 0.8)};
    coll.SetPolygon1(3, onFace);
    EXPECT_EQ(root->IntersectWith(coll, GxVec3(0, 0, 0), GxVec3(1, 1, 1)), GXTRUE);
    EXPECT_EQ(root->IntersectWith(coll, GxVec3(1.5, 0, 0), GxVec3(2, 1, 1)), GXFALSE);
    // One that crosses the box with every vertex outside it.
    const GxVec3 big[3] = {GxVec3(-5, -5, 0.5), GxVec3(10, -5, 0.5), GxVec3(-5, 10, 0.5)};
    coll.SetPolygon1(3, big);
    EXPECT_EQ(root->IntersectWith(coll, GxVec3(0, 0, 0), GxVec3(1, 1, 1)), GXTRUE);
    EXPECT_EQ(root->IntersectWith(coll, GxVec3(0, 0, 0.6), GxVec3(1, 1, 1)), GXFALSE);
}

TEST(Octree, RefusesWithoutDomainOrPoints)
{
    GxOctree<GXSIDE> tree;
    GXRESULT res = GXOK;
    std::string out = CapturedStdout([&] { res = tree.SubdivideByPolygon(3, cornerTriangle, 2, BOUNDARY, OUTSIDE); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxOctree::SubdivideByPolygon()\n  Domain is not set.\n");
    // Without a domain nothing can hold a point.
    EXPECT_EQ(tree.GetNode(GxVec3(0, 0, 0)), nullptr);
    EXPECT_EQ(tree.GoTraverse(GXFALSE, 0, 0), GXOK);

    tree.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    for (int np : {0, -1}) {
        res = GXOK;
        out = CapturedStdout([&] { res = tree.SubdivideByPolygon(np, cornerTriangle, 2, BOUNDARY, OUTSIDE); });
        EXPECT_EQ(res, GXERR);
        EXPECT_NE(out, "");
    }
    res = GXOK;
    out = CapturedStdout([&] { res = tree.SubdivideByPolygon(3, nullptr, 2, BOUNDARY, OUTSIDE); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxOctree::SubdivideByPolygon()\n  No polygon is given.\n");
    EXPECT_EQ(tree.root->children, nullptr);
    EXPECT_EQ(tree.root->value, UNKNOWNSIDE);

    // A second domain replaces the first tree (the old nodes are freed).
    tree.SubdivideByPolygon(3, cornerTriangle, 3, BOUNDARY, OUTSIDE);
    tree.SetDomain(GxVec3(-1, -1, -1), GxVec3(0, 0, 0), INSIDE);
    EXPECT_EQ(tree.root->children, nullptr);
    EXPECT_EQ(tree.root->value, INSIDE);
    EXPECT_EQ(tree.CleanUp(), GXOK);
    EXPECT_EQ(tree.root, nullptr);
    ExpectVec(tree.max, 0, 0, 0, 0);
}

TEST(Octree, TraversalVisitsParentsFirstThenChildrenInZYXOrder)
{
    RecordingOctree tree;
    tree.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    tree.SubdivideByPolygon(3, cornerTriangle, 2, BOUNDARY, OUTSIDE);

    // Every node: the root, child 0, its eight children, then children 1-7.
    ASSERT_EQ(tree.GoTraverse(GXFALSE, 0, 0), GXOK);
    ASSERT_EQ(tree.visited.size(), 17u);
    EXPECT_EQ(tree.visited[0], tree.root);
    EXPECT_EQ(tree.visited[1], tree.root->children);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(tree.visited[2 + c], tree.root->children[0].children + c);
        ExpectVec(tree.visitedMin[2 + c], 0.25 * (c & 1), 0.25 * ((c >> 1) & 1), 0.25 * (c >> 2));
    }
    for (int c = 1; c < 8; ++c) {
        EXPECT_EQ(tree.visited[9 + c], tree.root->children + c);
        ExpectVec(tree.visitedMin[9 + c], 0.5 * (c & 1), 0.5 * ((c >> 1) & 1), 0.5 * (c >> 2));
    }

    // Leaves only: the same order without the root and child 0.
    tree.visited.clear();
    tree.visitedMin.clear();
    ASSERT_EQ(tree.GoTraverse(GXTRUE, 0, 0), GXOK);
    ASSERT_EQ(tree.visited.size(), 15u);
    EXPECT_EQ(tree.visited[0], tree.root->children[0].children);
    EXPECT_EQ(tree.visited[14], tree.root->children + 7);

    // The base visit only complains.
    GxOctree<GXSIDE> plain;
    plain.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    GXRESULT res = GXERR;
    const std::string out = CapturedStdout([&] { res = plain.GoTraverse(GXFALSE, 0, 0); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(out, "GxOctree::TraverseFunc()\n  This function must be overrided.\n");
}

TEST(Octree, SeekTakesTheUpperChildOnACentrePlane)
{
    GxOctree<GXSIDE> tree;
    tree.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    tree.SubdivideByPolygon(3, cornerTriangle, 2, BOUNDARY, OUTSIDE);
    const Node *root = tree.root;
    struct Case {
        GxVec3 pos;
        const Node *leaf;
    };
    const Case cases[] = {
        {GxVec3(0.5, 0.5, 0.5), root->children + 7},
        {GxVec3(0.5, 0.2, 0.7), root->children + 5},
        {GxVec3(0.25, 0.1, 0.1), root->children[0].children + 1},
        {GxVec3(0.1, 0.1, 0.1), root->children[0].children},
        {GxVec3(1.0, 1.0, 1.0), root->children + 7},
        {GxVec3(1.0 + 0.5e-5, 0.2, 0.2), root->children + 1},
        {GxVec3(1.0 + 2e-5, 0.2, 0.2), nullptr},
        {GxVec3(-2e-5, 0.2, 0.2), nullptr},
        {GxVec3(std::nan(""), 0.2, 0.2), nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tree.GetNode(c.pos), c.leaf) << c.pos.x() << " " << c.pos.y() << " " << c.pos.z();
    }
    GxVec3 lo, hi;
    EXPECT_EQ(root->Seek(lo, hi, GxVec3(0.3, 0.1, 0.2), GxVec3(0, 0, 0), GxVec3(1, 1, 1)),
              root->children[0].children + 1);
    ExpectVec(lo, 0.25, 0, 0);
    ExpectVec(hi, 0.5, 0.25, 0.25);
}

// ---- the shell octree ----

// The cube [0,1]^3 with the domain scaled by 1.6 about its centre: leaves
// of depth 3 are 0.2 wide on lines -0.3, -0.1, 0.1, ..., 1.3, so the faces
// run through the second and the seventh layer of them.
TEST(ShellOctree, CubeLeavesAndPointClasses)
{
    GxShell s;
    AddTestCube(s);
    GxShellOctree oct;
    EXPECT_EQ(oct.CheckInside(GxVec3(0.5, 0.5, 0.5)), UNKNOWNSIDE);
    GXRESULT res = GXERR;
    const std::string out = CapturedStdout([&] { res = s.BuildOctree(oct, 3, 1.6); });
    ASSERT_EQ(res, GXOK);
    const size_t a = out.find("Building Octree\n  Marking boundary nodes\n");
    const size_t b = out.find("  Marking Outside/Inside\n");
    const size_t c = out.find("  Done.\n");
    EXPECT_EQ(a, 0u);
    EXPECT_NE(b, std::string::npos);
    EXPECT_LT(b, c);
    EXPECT_EQ(c + 8, out.size());
    EXPECT_EQ(oct.shl, &s);
    ExpectVec(oct.min, -0.3, -0.3, -0.3);
    ExpectVec(oct.max, 1.3, 1.3, 1.3);

    // The eight depth-2 boxes between 0.1 and 0.9 meet no face and stay
    // whole; the other 56 split. Of their 448 leaves, those with every
    // layer in 1..6 and one of them 1 or 6 touch a face (6^3 - 4^3); the
    // rest lie outside.
    int count[4] = {0, 0, 0, 0};
    CountLeaves(oct.root, count);
    EXPECT_EQ(count[INSIDE], 8);
    EXPECT_EQ(count[BOUNDARY], 152);
    EXPECT_EQ(count[OUTSIDE], 296);
    EXPECT_EQ(count[UNKNOWNSIDE], 0);
    EXPECT_EQ(oct.nSolidTest + oct.nSpread, 8 + 296);
    EXPECT_GE(oct.nSolidTest, 2);

    struct Case {
        GxVec3 pos;
        GXSIDE side;
    };
    const Case cases[] = {
        {GxVec3(0.5, 0.5, 0.5), INSIDE},     {GxVec3(0.12, 0.5, 0.88), INSIDE}, {GxVec3(0.05, 0.5, 0.5), BOUNDARY},
        {GxVec3(-0.09, 0.5, 0.5), BOUNDARY}, {GxVec3(1.0, 1.0, 1.0), BOUNDARY}, {GxVec3(1.2, 0.5, 0.5), OUTSIDE},
        {GxVec3(-0.2, -0.2, -0.2), OUTSIDE}, {GxVec3(5, 0.5, 0.5), OUTSIDE},    {GxVec3(1.3 + 2e-5, 0.5, 0.5), OUTSIDE},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(oct.CheckInside(k.pos), k.side) << k.pos.x() << " " << k.pos.y() << " " << k.pos.z();
        // Away from the faces the shell's own test agrees.
        if (k.side != BOUNDARY) {
            EXPECT_EQ(s.CheckInsideSolid(k.pos, nullptr, nullptr, GXFALSE), k.side);
        }
    }

    // A second build starts over; the counts add up.
    const int before = oct.nSolidTest + oct.nSpread;
    CapturedStdout([&] { s.BuildOctree(oct, 3, 1.6); });
    EXPECT_EQ(oct.nSolidTest + oct.nSpread, 2 * before);
    count[0] = count[1] = count[2] = count[3] = 0;
    CountLeaves(oct.root, count);
    EXPECT_EQ(count[INSIDE] + count[OUTSIDE] + count[BOUNDARY], 456);

    // Depth 0: the root alone, BOUNDARY.
    CapturedStdout([&] { s.BuildOctree(oct, 0, 1.6); });
    EXPECT_EQ(oct.root->children, nullptr);
    EXPECT_EQ(oct.CheckInside(GxVec3(-0.25, 0.5, 0.5)), BOUNDARY);
}

TEST(ShellOctree, DecidedLeavesAgreeWithTheShell)
{
    GxShell s;
    AddTestSphere(s, 16, GxVec3(0.2, 0.1, -0.3));
    GxShellOctree oct;
    CapturedStdout([&] {
        s.DeleteVertexAtTheSamePosition(4, 4, 4);
        s.BuildOctree(oct, 5, 1.2);
    });
    int count[4] = {0, 0, 0, 0};
    CountLeaves(oct.root, count);
    EXPECT_EQ(count[UNKNOWNSIDE], 0);
    EXPECT_GT(count[INSIDE], 10);
    EXPECT_GT(count[OUTSIDE], 10);
    EXPECT_EQ(oct.nSolidTest + oct.nSpread, count[INSIDE] + count[OUTSIDE]);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-1.5, 1.5);
    int decided = 0;
    for (int k = 0; k < 400; ++k) {
        const GxVec3 p(u(rng) + 0.2, u(rng) + 0.1, u(rng) - 0.3);
        const GXSIDE side = oct.CheckInside(p);
        if (side == INSIDE || side == OUTSIDE) {
            ++decided;
            EXPECT_EQ(s.CheckInsideSolid(p, nullptr, nullptr, GXFALSE), side) << k;
        } else {
            EXPECT_EQ(side, BOUNDARY);
        }
    }
    EXPECT_GT(decided, 200);
}

TEST(ShellOctree, ARatioBelowOneIsRaisedAndTheDepthKeptAboveTheTolerance)
{
    GxShell s;
    AddTestCube(s);
    const double inf = std::numeric_limits<double>::infinity();
    for (double ratio : {0.5, 0.0, -1.0, std::nan(""), inf, -inf}) {
        GxShellOctree oct;
        const std::string out = CapturedStdout([&] { s.BuildOctree(oct, 2, ratio); });
        EXPECT_NE(out.find("GxShell::BuildOctree()\n"), std::string::npos) << ratio;
        // The whole solid lies in the domain: a point just inside a face is
        // not OUTSIDE.
        ExpectVec(oct.min, 0, 0, 0);
        ExpectVec(oct.max, 1, 1, 1);
        EXPECT_NE(oct.CheckInside(GxVec3(0.02, 0.5, 0.5)), OUTSIDE) << ratio;
    }

    // A cube 1e-4 wide holds leaves of at least 2e-5 only down to depth 2.
    GxShell tiny;
    AddTestCube(tiny, GxVec3(0, 0, 0), 1e-4);
    GxShellOctree oct;
    const std::string out = CapturedStdout([&] { tiny.BuildOctree(oct, 30, 1.0); });
    EXPECT_NE(out.find("Depth 30 is lowered to 2"), std::string::npos) << out;
    const GxOctreeNode<GXSIDE> *leaf = oct.GetNode(GxVec3(1e-5, 1e-5, 1e-5));
    ASSERT_NE(leaf, nullptr);
    int depth = 0;
    for (const GxOctreeNode<GXSIDE> *n = leaf; n->parent; n = n->parent) {
        ++depth;
    }
    EXPECT_EQ(depth, 2);
}

// A tree is built over a model only where its coordinates resolve the
// tolerance, and over a box within the range of doubles; anywhere else the
// build is refused and the tree kept. Over a corner at NaN or an infinity
// the domain came out NaN and every point OUTSIDE; from about 1e18 the
// shell's inside test that classifies the leaves finds a cube's centre
// OUTSIDE.
TEST(ShellOctree, ExtremeModelsAreBuiltRightOrRefused)
{
    GxShell unit;
    AddTestCube(unit);
    GxShell four;
    AddTestCube(four, GxVec3(0, 0, 0), 4.0);
    struct Case {
        const char *name;
        const GxShell *shell;
        double ratio;
        bool builds;
        const char *why;
    };
    std::vector<GxShell> models(ExtremeModels().size());
    std::vector<Case> cases;
    for (size_t i = 0; i < models.size(); ++i) {
        const ExtremeModel &m = ExtremeModels()[i];
        AddExtremeModel(models[i], m);
        cases.push_back({m.name, &models[i], 1.2, m.resolves,
                         m.Finite() ? "where doubles lie further apart than the tolerance" : "not a finite number"});
    }
    cases.push_back({"a ratio beyond the range of doubles", &four, 1e308, false, "Ratio 1e+308 takes the domain"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GxShellOctree oct;
        CapturedStdout([&] { ASSERT_EQ(unit.BuildOctree(oct, 2, 1.0), GXOK); });
        GXRESULT r = GXERR;
        const std::string out = CapturedStdout([&] { r = c.shell->BuildOctree(oct, 3, c.ratio); });
        if (c.builds) {
            EXPECT_EQ(r, GXOK);
            GxVec3 lo, hi;
            c.shell->GetBoundingBox(lo, hi);
            EXPECT_EQ(oct.CheckInside((lo + hi) / 2.0), INSIDE);
            EXPECT_EQ(oct.CheckInside(hi * 1.5), OUTSIDE);
            continue;
        }
        EXPECT_EQ(r, GXERR);
        EXPECT_NE(out.find("GxShell::BuildOctree()\n  "), std::string::npos) << out;
        EXPECT_NE(out.find(c.why), std::string::npos) << out;
        EXPECT_EQ(oct.shl, &unit);
        ExpectVec(oct.max, 1, 1, 1, 0.0);
        EXPECT_EQ(oct.CheckInside(GxVec3(0.5, 0.5, 0.5)), INSIDE);
    }
}

// A shell octree whose inside test is stubbed to a fixed answer.
class StubbedOctree : public GxShellOctree {
public:
    GXSIDE answer = UNKNOWNSIDE;
    GXRESULT TraverseFunc(GxOctreeNode<GXSIDE> *node, const GxVec3 &, const GxVec3 &, int, int) override
    {
        if (node->IsBottomMostNode() == GXTRUE && node->value == UNKNOWNSIDE) {
            ClassifyLeaf(node, answer);
        }
        return GXOK;
    }
};

TEST(ShellOctree, UndecidedAnswersAreNotSpread)
{
    // A fine tree (depth 6 around a small triangle) has hundreds of
    // unclassified leaves; spreading an UNKNOWNSIDE answer would visit
    // about 5^16 of them.
    for (GXSIDE answer : {UNKNOWNSIDE, BOUNDARY, OUTSIDE}) {
        StubbedOctree oct;
        oct.answer = answer;
        oct.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
        oct.SubdivideByPolygon(3, cornerTriangle, 6, BOUNDARY, UNKNOWNSIDE);
        int before[4] = {0, 0, 0, 0};
        CountLeaves(oct.root, before);
        ASSERT_GT(before[UNKNOWNSIDE], 40);
        EXPECT_EQ(oct.GoTraverse(GXTRUE, -1, 0), GXOK);
        int after[4] = {0, 0, 0, 0};
        CountLeaves(oct.root, after);
        EXPECT_EQ(oct.nSolidTest + oct.nSpread, before[UNKNOWNSIDE]);
        if (answer == OUTSIDE) {
            EXPECT_GT(oct.nSpread, 0);
            EXPECT_EQ(after[OUTSIDE], before[UNKNOWNSIDE]);
        } else {
            EXPECT_EQ(oct.nSpread, 0);
            EXPECT_EQ(oct.nSolidTest, before[UNKNOWNSIDE]);
        }
    }
}

TEST(ShellOctree, VisitRefusesOtherValuesAndAMissingShell)
{
    GxShell s;
    AddTestCube(s);
    GxShellOctree oct;
    oct.SetDomain(GxVec3(0, 0, 0), GxVec3(1, 1, 1), UNKNOWNSIDE);
    // No shell yet.
    EXPECT_EQ(oct.GoTraverse(GXTRUE, -1, 0), GXERR);
    EXPECT_EQ(oct.root->value, UNKNOWNSIDE);
    oct.shl = &s;
    EXPECT_EQ(oct.TraverseFunc(oct.root, oct.min, oct.max, 0, 0), GXERR);
    EXPECT_EQ(oct.root->value, UNKNOWNSIDE);
    EXPECT_EQ(oct.nSolidTest, 0);
    EXPECT_EQ(oct.TraverseFunc(oct.root, GxVec3(0.2, 0.2, 0.2), GxVec3(0.4, 0.4, 0.4), -1, 0), GXOK);
    EXPECT_EQ(oct.root->value, INSIDE);
    EXPECT_EQ(oct.nSolidTest, 1);
}

// ---- polygons near a segment ----

TEST(ShellLatticeCandidates, PolygonsAlongASegmentOnceEach)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxShellLattice ltc(256);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = ltc.SetDomain(s, 4, 4, 4); });
    ASSERT_EQ(res, GXOK);
    GxArray<GxShellPolygonHandle, 16> list;
    // Across the cube through the middle: the faces x = 0 and x = 1, and
    // those registered in the same blocks.
    ASSERT_EQ(ltc.MakePossibllyCollidingPolygonList(list, GxVec3(-1, 0.5, 0.5), GxVec3(2, 0.5, 0.55)), GXOK);
    std::set<int> got;
    for (long i = 0; i < list.GetN(); ++i) {
        EXPECT_TRUE(got.insert(list[i].GetRawIndex()).second);
    }
    EXPECT_TRUE(got.count(cube.face[2].GetRawIndex()));
    EXPECT_TRUE(got.count(cube.face[3].GetRawIndex()));
    // Points far outside are pulled to the border blocks: a segment beyond
    // the face y = 0 finds that face.
    ASSERT_EQ(ltc.MakePossibllyCollidingPolygonList(list, GxVec3(0.5, -9, 0.5), GxVec3(0.6, -5, 0.6)), GXOK);
    bool found = false;
    for (long i = 0; i < list.GetN(); ++i) {
        found = found || list[i] == cube.face[0];
    }
    EXPECT_TRUE(found);

    // An empty lattice finds no block: GXERR, the list as it was.
    GxShellLattice empty(16);
    const long n = list.GetN();
    EXPECT_EQ(empty.MakePossibllyCollidingPolygonList(list, GxVec3(0, 0, 0), GxVec3(1, 1, 1)), GXERR);
    EXPECT_EQ(list.GetN(), n);
}

} // namespace

namespace {

// Checks every leaf below node (box lo-hi) against the sphere about c whose
// mesh lies between the radii rIn and r: a leaf wholly within rIn must be
// INSIDE, one wholly beyond r OUTSIDE (by more than the tolerance, within
// which a leaf touched counts as BOUNDARY); leaves the surface may cross are
// passed over. Counts the leaves checked and those found wrong.
void CheckLeavesAgainstSphere(const Node *node, const GxVec3 &lo, const GxVec3 &hi, const GxVec3 &c, double rIn,
                              double r, int &checked, int &wrong)
{
    if (node->children) {
        for (int k = 0; k < 8; ++k) {
            GxVec3 clo, chi;
            Node::GetSubRegionRange(clo, chi, lo, hi, k & 1, (k >> 1) & 1, k >> 2);
            CheckLeavesAgainstSphere(node->children + k, clo, chi, c, rIn, r, checked, wrong);
        }
        return;
    }
    double nearSq = 0.0, farSq = 0.0;
    for (int a = 0; a < 3; ++a) {
        const double below = lo[a] - c[a], above = hi[a] - c[a];
        const double near = below > 0 ? below : (above < 0 ? -above : 0.0);
        const double far = std::max(std::fabs(below), std::fabs(above));
        nearSq += near * near;
        farSq += far * far;
    }
    if (std::sqrt(farSq) < rIn - GxTolerance) {
        ++checked;
        wrong += node->value != INSIDE;
    } else if (std::sqrt(nearSq) > r + GxTolerance) {
        ++checked;
        wrong += node->value != OUTSIDE;
    }
}

} // namespace

// A sphere of radius 0.01, near and far from the origin: no leaf of an
// octree of depth 6 lies on the wrong side of it.
TEST(ShellOctree, LeavesOfASmallSphereLieOnTheirSide)
{
    const double r = 0.01;
    for (const GxVec3 &c : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 3e3)}) {
        GxShell s;
        AddTestSphere(s, 16, c, r, 0.0);
        // The mesh lies between the planes of its faces and the sphere.
        double rIn = r;
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            GxArray<GxVec3, 4> p;
            s.GetVertexListOfPolygon(p, h);
            const GxVec3 n = (p[1] - p[0]) ^ (p[2] - p[0]);
            rIn = std::min(rIn, std::fabs(n * (p[0] - c)) / n.GetLength());
        }
        ASSERT_GT(rIn, 0.9 * r);
        GxShellOctree oct;
        GXRESULT res = GXERR;
        CapturedStdout([&] {
            s.DeleteVertexAtTheSamePosition(4, 4, 4);
            res = s.BuildOctree(oct, 6, 1.2);
        });
        ASSERT_EQ(res, GXOK);
        int checked = 0, wrong = 0;
        CheckLeavesAgainstSphere(oct.root, oct.min, oct.max, c, rIn, r, checked, wrong);
        EXPECT_GT(checked, 1000) << c.x();
        EXPECT_EQ(wrong, 0) << c.x();
    }
}

namespace {

// The tree below node in traversal order: 1 and the children for a node
// with children, 0 and the value for a leaf.
void AddTree(GxScaleAnswer &a, const Node *node)
{
    a.Add(node->children ? 1 : 0);
    if (!node->children) {
        a.Add(node->value);
        return;
    }
    for (int c = 0; c < 8; ++c) {
        AddTree(a, node->children + c);
    }
}

} // namespace

// The octree's leaves and its inside test answer alike with the model
// scaled by 2^13 or 2^-13 (the tolerance alike), also moved away from the
// origin.
TEST(ShellOctreeScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"BuildOctree and CheckInside",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellOctree oct;
             a.Add(s.BuildOctree(oct, 4, 1.3));
             a.AddPoint(oct.min);
             a.AddPoint(oct.max);
             if (oct.root) {
                 AddTree(a, oct.root);
             }
             for (const GxVec3 &p : q.points) {
                 a.Add(oct.CheckInside(p));
             }
         }},
    });
}

// The box from -1 to 1 of twelve triangles, in an octree of depth 5: the
// inside test of a leaf's centre sends rays that graze the box's faces, and
// the leaves come out alike at every scale.
TEST(ShellOctree, BoxLeavesAtEveryScale)
{
    ExpectSameAtScale("box", [](GxScaleAnswer &a) {
        GxShell s;
        AddTestTriangleBox(s, a.Scaled(GxVec3(-1, -1, -1)), a.Scaled(GxVec3(1, 1, 1)));
        GxShellOctree oct;
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = s.BuildOctree(oct, 5, 1.3); });
        ASSERT_EQ(res, GXOK);
        int count[4] = {0, 0, 0, 0};
        CountLeaves(oct.root, count);
        EXPECT_EQ(count[INSIDE], 160);
        for (int side : count) {
            a.Add(side);
        }
    });
}
