// Tests of mixing two shells: origin tags, conforming insertion of cut
// vertices into neighbours, shared pieces, separate pieces, and the merge of
// neighbouring pieces of one source polygon.
#include "gxshellblend.h"

#include "gxshellsearch.h"
#include "gxtest_shell.h"
#include "gxtest_solid.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

TestBox Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    TestBox t;
    t.lo = GxVec3(x0, y0, z0);
    t.hi = GxVec3(x1, y1, z1);
    return t;
}

// The polygons of s with freeAttribute2 == tag copied (positions and
// sharing) into out.
void CopyTagged(GxShell &out, const GxShell &s, int tag)
{
    std::map<unsigned int, GxShellVertexHandle> map;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        if (s.GetPolygon(h)->freeAttribute2 != tag)
            continue;
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        s.GetVertexListOfPolygon(n, vl, h);
        std::vector<GxShellVertexHandle> hd;
        for (int i = 0; i < n; ++i) {
            auto it = map.find(s.GetSearchKey(vl[i]));
            if (it == map.end())
                it = map.emplace(s.GetSearchKey(vl[i]), out.AddVertexH(s.GetVertexPosition(vl[i]))).first;
            hd.push_back(it->second);
        }
        out.AddPolygonH(n, hd.data());
    }
}

// Adds the box from lo to hi with each face split into n x n quadrilaterals
// that share their vertices, wound counter-clockwise seen from outside.
void AddSplitBox(GxShell &s, const GxVec3 &lo, const GxVec3 &hi, int n)
{
    std::map<std::vector<int>, GxShellVertexHandle> at;
    const auto vertex = [&](const std::vector<int> &ijk) {
        auto it = at.find(ijk);
        if (it == at.end()) {
            const GxVec3 p(lo.x() + (hi.x() - lo.x()) * ijk[0] / n, lo.y() + (hi.y() - lo.y()) * ijk[1] / n,
                           lo.z() + (hi.z() - lo.z()) * ijk[2] / n);
            it = at.emplace(ijk, s.AddVertexH(p)).first;
        }
        return it->second;
    };
    const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int u = 0; u < n; ++u)
                for (int w = 0; w < n; ++w) {
                    GxShellVertexHandle q[4];
                    for (int k = 0; k < 4; ++k) {
                        std::vector<int> ijk(3);
                        ijk[axis] = side * n;
                        ijk[(axis + 1) % 3] = u + corner[k][0];
                        ijk[(axis + 2) % 3] = w + corner[k][1];
                        q[k] = vertex(ijk);
                    }
                    if (side == 0)
                        std::swap(q[1], q[3]);
                    s.AddPolygonH(4, q);
                }
}

long CornerCount(const GxShell &s)
{
    long n = 0;
    for (GxShellPolygonHandle h : s.AllPolygon())
        n += s.GetPolygon(h)->GetNumVertex();
    return n;
}

std::vector<GxShellVertexHandle> VertexList(const GxShell &s, GxShellPolygonHandle h)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    s.GetVertexListOfPolygon(n, vl, h);
    return std::vector<GxShellVertexHandle>(vl, vl + n);
}

} // namespace

TEST(MixShell, DisjointCubesAreCopiedWithTags)
{
    GxShell a, b, r;
    Box(0, 0, 0, 1, 1, 1).AddTo(a);
    Box(2, 2, 2, 3, 3, 3).AddTo(b);
    a.GetPolygon(a.GetPolygonHandleFromId(3))->freeAttribute0 = 77;
    ASSERT_EQ(GxMixShell(r, a, b), GXOK);
    EXPECT_EQ(r.GetSearchTable(), nullptr);
    EXPECT_EQ(r.GetNumPolygon(), 12);
    EXPECT_EQ(r.GetNumVertex(), 16);
    r.Encache();
    for (int i = 0; i < 12; ++i) {
        const GxShellPolygon *p = r.GetPolygon(i);
        EXPECT_EQ(p->freeAttribute2, i / 6);
        EXPECT_EQ(p->freeAttribute3, i % 6);
        EXPECT_EQ(p->freeAttribute4, 0);
        EXPECT_EQ(p->freeAttribute0, i == 3 ? 77 : 0);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(r.GetVertex(i)->freeAttribute3, i / 8);
        EXPECT_EQ(r.GetVertex(i)->freeAttribute4, i % 8);
    }
}

TEST(MixShell, CoplanarPolygonsApartDoNotCut)
{
    // A coplanar polygon of the other shell used to cut with the lines of
    // its edges whenever the grid of cutters listed it, which a coarse grid
    // does for far boxes clamped into its border cells and a fine grid does
    // not: the pieces depended on the grid. Solids lying apart must mix
    // uncut, whatever the grid: every polygon and vertex of both, no more.
    struct Case {
        const char *name;
        int split;     // faces of the box beside A split n x n (0: none)
        GxVec3 lo, hi; // the other box
    };
    const Case cases[] = {
        {"disjoint box, bottom faces coplanar", 0, GxVec3(2, 0.5, 0), GxVec3(3, 1.5, 1)},
        {"finely split box beside A and a far box", 4, GxVec3(8, 0.3, 0), GxVec3(9, 0.7, 1)},
        {"finer split box beside A and a far box", 8, GxVec3(8, 0.3, 0), GxVec3(9, 0.7, 1)},
    };
    const GxVec3 places[2] = {GxVec3(0, 0, 0), GxVec3(1e5, -3e4, 2e3)};
    for (const Case &c : cases) {
        for (const GxVec3 &at : places) {
            SCOPED_TRACE(std::string(c.name) + (at.x() == 0.0 ? " at the origin" : " far away"));
            GxShell a, b, r;
            Box(at.x(), at.y(), at.z(), at.x() + 1, at.y() + 1, at.z() + 1).AddTo(a);
            if (c.split > 0)
                AddSplitBox(b, at + GxVec3(1.5, 0, 0), at + GxVec3(2.5, 1, 1), c.split);
            const GxVec3 lo = at + c.lo, hi = at + c.hi;
            Box(lo.x(), lo.y(), lo.z(), hi.x(), hi.y(), hi.z()).AddTo(b);
            ASSERT_EQ(GxMixShell(r, a, b), GXOK);
            EXPECT_EQ(r.GetNumVertex(), a.GetNumVertex() + b.GetNumVertex());
            EXPECT_EQ(r.GetNumPolygon(), a.GetNumPolygon() + b.GetNumPolygon());
            EXPECT_EQ(CornerCount(r), CornerCount(a) + CornerCount(b));
            // A's pieces are its own faces, with corners only at the cube's.
            std::vector<GxVec3> cube;
            for (GxShellVertexHandle h : a.AllVertex())
                cube.push_back(a.GetVertexPosition(h));
            for (GxShellPolygonHandle h : r.AllPolygon()) {
                if (r.GetPolygon(h)->freeAttribute2 != 0)
                    continue;
                GxArray<GxVec3, 4> p;
                r.GetVertexListOfPolygon(p, h);
                EXPECT_EQ(p.GetN(), 4);
                for (long k = 0; k < p.GetN(); ++k) {
                    bool corner = false;
                    for (const GxVec3 &q : cube)
                        corner = corner || (p[k].x() == q.x() && p[k].y() == q.y() && p[k].z() == q.z());
                    EXPECT_TRUE(corner) << p[k].x() << " " << p[k].y() << " " << p[k].z();
                }
            }
        }
    }
    // Boxes that meet within the tolerance still cut each other.
    GxShell a, b, r;
    Box(0, 0, 0, 1, 1, 1).AddTo(a);
    Box(1 + 0.5 * GxTolerance, 0.5, 0, 2, 1.5, 1).AddTo(b);
    ASSERT_EQ(GxMixShell(r, a, b), GXOK);
    EXPECT_GT(r.GetNumPolygon(), a.GetNumPolygon() + b.GetNumPolygon());
}

TEST(MixShell, CutVerticesAreInsertedIntoNeighbours)
{
    // The pieces of each cube alone still form a closed surface: every
    // vertex made on an edge of one face was inserted into the face across
    // that edge.
    GxShell a, b, r;
    Box(0, 0, 0, 1, 1, 1).AddTo(a);
    Box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5).AddTo(b);
    a.GetPolygon(a.GetPolygonHandleFromId(3))->freeAttribute1 = 5;
    ASSERT_EQ(GxMixShell(r, a, b), GXOK);
    EXPECT_GT(r.GetNumPolygon(), 12);
    for (int tag = 0; tag < 2; ++tag) {
        GxShell part;
        CopyTagged(part, r, tag);
        EXPECT_TRUE(IsClosed(part)) << "tag " << tag;
        EXPECT_NEAR(SignedVolume(part), 1.0, 1e-12) << "tag " << tag;
    }
    // Pieces keep their source's tags.
    int fromFace3 = 0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        const GxShellPolygon *p = r.GetPolygon(h);
        if (p->freeAttribute2 == 0 && p->freeAttribute3 == 3) {
            ++fromFace3;
            EXPECT_EQ(p->freeAttribute1, 5);
        }
    }
    EXPECT_GT(fromFace3, 1);
    // Vertices made on an edge carry freeAttribute4 = -1.
    int made = 0;
    for (GxShellVertexHandle h : r.AllVertex())
        made += r.GetVertex(h)->freeAttribute4 == -1;
    EXPECT_GT(made, 0);
}

TEST(MixShell, SharedRegionIsPresentOnceWithBothIds)
{
    GxShell a, b, r;
    Box(0, 0, 0, 1, 1, 1).AddTo(a);
    Box(0.5, 0, 0, 1.5, 1, 1).AddTo(b);
    ASSERT_EQ(GxMixShell(r, a, b), GXOK);
    double sharedArea = 0.0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        const GxShellPolygon *p = r.GetPolygon(h);
        if (p->freeAttribute2 != 2)
            continue;
        // Faces y=0, y=1, z=0, z=1 have ids 0, 1, 4, 5 in both boxes.
        EXPECT_EQ(p->freeAttribute3, p->freeAttribute4);
        EXPECT_TRUE(p->freeAttribute3 == 0 || p->freeAttribute3 == 1 || p->freeAttribute3 == 4 ||
                    p->freeAttribute3 == 5);
        GxArray<GxVec3, 4> pos;
        r.GetVertexListOfPolygon(pos, h);
        sharedArea += VectorArea(std::vector<GxVec3>(pos.GetArray(), pos.GetArray() + pos.GetN())).GetLength();
    }
    EXPECT_NEAR(sharedArea, 2.0, 1e-12);
    // A's faces are cut around the shared region, which is not repeated:
    // the total area is that of the two boxes less the shared part once.
    double area = 0.0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        GxArray<GxVec3, 4> pos;
        r.GetVertexListOfPolygon(pos, h);
        area += VectorArea(std::vector<GxVec3>(pos.GetArray(), pos.GetArray() + pos.GetN())).GetLength();
    }
    EXPECT_NEAR(area, 12.0 - 2.0, 1e-12);
}

TEST(SlashNewShellByOldShell, NeedsASearchTableAndKeepsUncuttablePolygons)
{
    GxShell s, cutter;
    Box(0, 0, 0, 1, 1, 1).AddTo(cutter);
    // Two points on the plane of the cutter's bottom face: the sword cannot
    // take them, so the polygon stays as it is.
    const GxShellVertexHandle v[2] = {s.AddVertexH(GxVec3(0.2, 0.2, 0)), s.AddVertexH(GxVec3(0.8, 0.7, 0))};
    const GxShellPolygonHandle seg = s.AddPolygonH(2, v);
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = GxSlashNewShellByOldShell(s, 0, cutter, GXTRUE); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxSlashNewShellByOldShell()\n  GxShellSearchTable must be attached before this process\n");
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    EXPECT_EQ(GxSlashNewShellByOldShell(s, 0, cutter, GXTRUE), GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 1);
    EXPECT_NE(s.GetPolygon(seg), nullptr);
    s.DetachSearchTable();
}

TEST(ShellAddVertexOnEdge, NeighboursStayConforming)
{
    GxShell s;
    GxShellVertexHandle v[6];
    const double xy[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 6; ++i)
        v[i] = s.AddVertexH(GxVec3(xy[i][0], xy[i][1], 0));
    s.GetVertex(v[1])->freeAttribute3 = 9;
    const GxShellVertexHandle q1[4] = {v[0], v[1], v[2], v[3]};
    const GxShellVertexHandle q2[4] = {v[1], v[4], v[5], v[2]};
    const GxShellPolygonHandle p1 = s.AddPolygonH(4, q1), p2 = s.AddPolygonH(4, q2);
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    const GxShellVertexHandle nv =
        GxShellAddVertexOnEdge(s, s.GetSearchKey(v[1]), s.GetSearchKey(v[2]), GxVec3(1, 0.5, 0), table);
    EXPECT_EQ(VertexList(s, p1), std::vector<GxShellVertexHandle>({v[0], v[1], nv, v[2], v[3]}));
    EXPECT_EQ(VertexList(s, p2), std::vector<GxShellVertexHandle>({v[1], v[4], v[5], v[2], nv}));
    EXPECT_EQ(s.GetVertex(nv)->freeAttribute3, 9);
    EXPECT_EQ(s.GetVertex(nv)->freeAttribute4, -1);
    EXPECT_EQ(table.GetNumPolygonUsingEdge(s, v[1], nv), 2);
    EXPECT_EQ(table.GetNumPolygonUsingEdge(s, v[1], v[2]), 0);
    // An edge no polygon has: a plain vertex, nothing else changes.
    const GxShellVertexHandle lone =
        GxShellAddVertexOnEdge(s, s.GetSearchKey(v[0]), s.GetSearchKey(v[4]), GxVec3(1, 0, 0), table);
    EXPECT_EQ(s.GetVertex(lone)->freeAttribute3, 0);
    EXPECT_EQ(s.GetVertex(lone)->freeAttribute4, 0);
    EXPECT_EQ(VertexList(s, p1).size(), 5u);
    s.DetachSearchTable();
}

TEST(BlendShell1to2, PiecesGetVerticesOfTheirOwn)
{
    GxShell a, b, r;
    Box(0, 0, 0, 1, 1, 1).AddTo(a);
    Box(0.5, 0, 0, 1.5, 1, 1).AddTo(b);
    EXPECT_EQ(GxBlendShell1to2(r, a, b, 0, GXFALSE), GXOK);
    int shared = 0, own = 0;
    long corners = 0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        const GxShellPolygon *p = r.GetPolygon(h);
        corners += p->GetNumVertex();
        if (p->freeAttribute2 == 2) {
            ++shared;
            EXPECT_EQ(p->freeAttribute3, p->freeAttribute4);
        } else {
            ++own;
            EXPECT_EQ(p->freeAttribute2, 0);
        }
    }
    EXPECT_EQ(shared, 4);
    EXPECT_GE(own, 6);
    EXPECT_EQ(r.GetNumVertex(), corners);
    GxShell r2;
    EXPECT_EQ(GxBlendShell1to2(r2, a, b, 0, GXTRUE), GXOK);
    EXPECT_EQ(r2.GetNumPolygon(), own);
}

// Vertex handles numbered by the order they were added to one shell.
class BlendVtId : public testing::Test {
protected:
    GxShell s;
    GxShellVertexHandle v[10];
    void SetUp() override
    {
        for (int i = 1; i < 10; ++i)
            v[i] = s.AddVertexH(GxVec3(i, 0, 0));
    }
    std::vector<GxShellVertexHandle> L(std::initializer_list<int> ids) const
    {
        std::vector<GxShellVertexHandle> out;
        for (int i : ids)
            out.push_back(v[i]);
        return out;
    }
};

TEST_F(BlendVtId, MergesAlongTheSharedEdge)
{
    const auto sq = L({1, 2, 3, 4});
    GxShellVertexHandle out[16];
    int n = 0;
    auto opp = L({2, 1, 5, 6});
    ASSERT_EQ(GxShell::BlendPolygonVtId(n, out, 16, 4, sq.data(), 4, opp.data()), GXOK);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(out, out + n), L({2, 3, 4, 1, 5, 6}));
    auto same = L({1, 2, 5, 6});
    ASSERT_EQ(GxShell::BlendPolygonVtId(n, out, 16, 4, sq.data(), 4, same.data()), GXOK);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(out, out + n), L({2, 3, 4, 1, 6, 5}));
    // Too little room, no shared edge.
    EXPECT_EQ(GxShell::BlendPolygonVtId(n, out, 7, 4, sq.data(), 4, opp.data()), GXERR);
    auto apart = L({5, 6, 7});
    EXPECT_EQ(GxShell::BlendPolygonVtId(n, out, 16, 4, sq.data(), 3, apart.data()), GXERR);
    // Two triangles sharing two edges (the spike removal leaves one
    // vertex pair): no polygon.
    auto t1 = L({1, 2, 3}), t2 = L({2, 1, 3});
    EXPECT_EQ(GxShell::BlendPolygonVtId(n, out, 16, 3, t1.data(), 3, t2.data()), GXERR);
    // Two quads sharing two consecutive edges (2-3 and 3-4): the spike at 3
    // is removed.
    auto q1 = L({1, 2, 3, 4}), q2 = L({3, 2, 5, 4});
    ASSERT_EQ(GxShell::BlendPolygonVtId(n, out, 16, 4, q1.data(), 4, q2.data()), GXOK);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(out, out + n), L({1, 2, 5, 4}));
}

TEST_F(BlendVtId, EliminateHangnail)
{
    auto a = L({1, 2, 3, 2});
    int n = 4;
    EXPECT_EQ(GxShell::EliminateHangnail(n, a.data()), GXTRUE);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(a.begin(), a.begin() + n), L({1, 2}));
    EXPECT_EQ(GxShell::EliminateHangnail(n, a.data()), GXTRUE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(GxShell::EliminateHangnail(n, a.data()), GXFALSE);
    auto b = L({1, 2, 3, 4});
    n = 4;
    EXPECT_EQ(GxShell::EliminateHangnail(n, b.data()), GXFALSE);
    EXPECT_EQ(n, 4);
    // The spike wraps around the end of the list.
    auto c = L({2, 5, 1, 2, 3});
    n = 5;
    EXPECT_EQ(GxShell::EliminateHangnail(n, c.data()), GXTRUE);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(c.begin(), c.begin() + n), L({5, 1, 2}));
}

TEST(OmitPolygonAfterBlend, MergesOnlyPiecesOfOneSource)
{
    // A 3 x 1 strip of unit squares: squares 0 and 1 are pieces of source
    // polygon 7 of A, square 2 a piece of polygon 8; below them a square
    // of B with the same source id 7.
    GxShell s;
    GxShellVertexHandle top[4], bot[4], low[4];
    for (int i = 0; i < 4; ++i) {
        top[i] = s.AddVertexH(GxVec3(i, 1, 0));
        bot[i] = s.AddVertexH(GxVec3(i, 0, 0));
        low[i] = s.AddVertexH(GxVec3(i, -1, 0));
    }
    const int tags[4][2] = {{0, 7}, {0, 7}, {0, 8}, {1, 7}};
    for (int i = 0; i < 4; ++i) {
        const int x = i < 3 ? i : 0;
        GxShellVertexHandle q[4] = {bot[x], bot[x + 1], top[x + 1], top[x]};
        if (i == 3) {
            const GxShellVertexHandle r[4] = {low[0], low[1], bot[1], bot[0]};
            std::copy(r, r + 4, q);
        }
        const GxShellPolygonHandle h = s.AddPolygonH(4, q);
        s.GetPolygon(h)->freeAttribute2 = tags[i][0];
        s.GetPolygon(h)->freeAttribute3 = tags[i][1];
    }
    EXPECT_EQ(s.OmitPolygonAfterBlend(), GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 3);
    s.Encache();
    EXPECT_EQ(s.GetNumVertexOfPolygon(0), 6); // the two pieces of polygon 7, merged
    EXPECT_EQ(s.GetNumVertexOfPolygon(1), 4);
    EXPECT_EQ(s.GetNumVertexOfPolygon(2), 4);
}

TEST(OmitPolygonAfterBlend, LeavesAHoleUnbridged)
{
    // A 3 x 3 grid of unit squares: the middle one a piece of source polygon
    // 8, the eight around it pieces of polygon 7. Merged into one, the ring
    // would pass two of its vertices twice, running out to the hole and
    // back along one edge; it stays in (simple) parts of the same area.
    GxShell s;
    GxShellVertexHandle v[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            v[i][j] = s.AddVertexH(GxVec3(i, j, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const GxShellVertexHandle q[4] = {v[i][j], v[i + 1][j], v[i + 1][j + 1], v[i][j + 1]};
            const GxShellPolygonHandle h = s.AddPolygonH(4, q);
            s.GetPolygon(h)->freeAttribute2 = 0;
            s.GetPolygon(h)->freeAttribute3 = i == 1 && j == 1 ? 8 : 7;
        }
    EXPECT_EQ(s.OmitPolygonAfterBlend(), GXOK);
    double ringArea = 0.0;
    int ringParts = 0;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        ASSERT_EQ(s.GetVertexListOfPolygon(n, vl, h), GXOK);
        std::vector<GxShellVertexHandle> sorted(vl, vl + n);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        if (s.GetPolygon(h)->freeAttribute3 != 7)
            continue;
        ++ringParts;
        for (int i = 1; i + 1 < n; ++i)
            ringArea += ((s.GetVertexPosition(vl[i]) - s.GetVertexPosition(vl[0])) ^
                         (s.GetVertexPosition(vl[i + 1]) - s.GetVertexPosition(vl[0])))
                            .z() /
                        2.0;
    }
    EXPECT_GE(ringParts, 2);
    EXPECT_NEAR(ringArea, 8.0, 1e-12);
}
