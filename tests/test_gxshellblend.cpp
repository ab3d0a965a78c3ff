// Tests of mixing two shells: origin tags, conforming insertion of cut
// vertices into neighbours, shared pieces, separate pieces, and the merge of
// neighbouring pieces of one source polygon; and the last step of the
// Boolean operations, which leaves no unused vertex and no polygon that
// repeats a vertex or has fewer than three.
#include "gxshellblend.h"

#include "gxshellblend_boolean.h"
#include "gxshellsearch.h"
#include "gxtest_shell.h"
#include "gxtest_solid.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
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

// The vertices of s that no polygon uses.
long UnusedVertices(const GxShell &s)
{
    long n = 0;
    for (GxShellVertexHandle h : s.AllVertex())
        n += s.GetVertex(h)->GetReferenceCount() == 0;
    return n;
}

// The polygons of s with fewer than three vertices or a vertex twice.
long DefectivePolygons(const GxShell &s)
{
    long n = 0;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        std::vector<GxShellVertexHandle> v = VertexList(s, h);
        std::sort(v.begin(), v.end());
        n += v.size() < 3 || std::adjacent_find(v.begin(), v.end()) != v.end();
    }
    return n;
}

// AND, OR and MINUS of a and b through GxBlendShell, then the difference
// and intersection of GxSeparateShell, with their answers and their
// volumes in one unit of the tolerance.
struct BooleanResult {
    const char *what;
    GXRESULT res;
    GxShell r;
    double volume;
};
std::vector<BooleanResult> AllBooleanResults(const GxShell &a, const GxShell &b, double vAnd, double vOr, double vMinus)
{
    std::vector<BooleanResult> out(5);
    const GXBOOLEANOPERATION op[3] = {GXBOOLEANAND, GXBOOLEANOR, GXBOOLEANMINUS};
    const char *name[5] = {"and", "or", "minus", "separated minus", "separated and"};
    const double volume[5] = {vAnd, vOr, vMinus, vMinus, vAnd};
    for (int i = 0; i < 5; ++i) {
        out[i].what = name[i];
        out[i].volume = volume[i];
    }
    CapturedStdout([&] {
        for (int i = 0; i < 3; ++i)
            out[i].res = GxBlendShell(out[i].r, a, b, op[i]);
        out[3].res = out[4].res = GxSeparateShell(out[3].r, out[4].r, a, b);
    });
    return out;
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

// With a table of its own the mix sets each neighbour's new list once per
// cut polygon; the shell and the messages must be those of the mix on a
// table the caller attached, which inserts the cut vertices one by one.
TEST(MixShell, OwnTableGivesTheShellOfAnAttachedOne)
{
    const auto tags = [](const GxShell &s) {
        std::string t;
        for (GxShellVertexHandle v : s.AllVertex())
            t += std::to_string(s.GetVertex(v)->freeAttribute3) + " ";
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            const GxShellPolygon *p = s.GetPolygon(h);
            t += std::to_string(p->freeAttribute2) + "/" + std::to_string(p->freeAttribute3) + "/" +
                 std::to_string(p->freeAttribute4) + " ";
        }
        return t;
    };
    struct Case {
        const char *name;
        std::function<void(GxShell &)> b;
    };
    const Case cases[] = {
        {"split box shifted, faces in common planes",
         [](GxShell &b) { AddSplitBox(b, GxVec3(0.3, 0.4, 0), GxVec3(1.3, 1.4, 1), 5); }},
        {"sphere through the box", [](GxShell &b) { AddUvSphere(b, 9, 14, 0.8, GxVec3(1, 0.9, 0.7)); }},
    };
    for (const Case &c : cases) {
        GxShell a, b, own, attached;
        AddSplitBox(a, GxVec3(0, 0, 0), GxVec3(1, 1, 1), 4);
        c.b(b);
        GXRESULT resOwn = GXERR, resAttached = GXERR;
        const std::string printedOwn = CapturedStdout([&] { resOwn = GxMixShell(own, a, b); });
        GxShellSearchTable table;
        attached.AttachSearchTable(&table);
        const std::string printedAttached = CapturedStdout([&] { resAttached = GxMixShell(attached, a, b); });
        attached.DetachSearchTable();
        EXPECT_EQ(resOwn, resAttached) << c.name;
        EXPECT_EQ(printedOwn, printedAttached) << c.name;
        EXPECT_GT(own.GetNumPolygon(), a.GetNumPolygon() + b.GetNumPolygon()) << c.name;
        EXPECT_EQ(ShellState(own), ShellState(attached)) << c.name;
        EXPECT_EQ(tags(own), tags(attached)) << c.name;
    }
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

namespace {

// The merge as defined: scan every pair P, Q (Q after P) in enumeration
// order with equal freeAttribute2 and freeAttribute3 for the first whose
// vertex lists merge (BlendPolygonVtId) into a list that passes no vertex
// twice, give P the merged list and delete Q, and start over; at most 257
// merges.
void MergeByDefinition(GxShell &s)
{
    for (int budget = 256;; --budget) {
        std::vector<GxShellPolygonHandle> pl;
        for (GxShellPolygonHandle h : s.AllPolygon())
            pl.push_back(h);
        std::vector<GxShellVertexHandle> out;
        bool merged = false;
        for (size_t i = 0; i < pl.size() && !merged; ++i) {
            for (size_t j = i + 1; j < pl.size() && !merged; ++j) {
                const GxShellPolygon *a = s.GetPolygon(pl[i]), *b = s.GetPolygon(pl[j]);
                if (a->freeAttribute2 != b->freeAttribute2 || a->freeAttribute3 != b->freeAttribute3)
                    continue;
                const std::vector<GxShellVertexHandle> v1 = VertexList(s, pl[i]), v2 = VertexList(s, pl[j]);
                out.assign(v1.size() + v2.size(), GxShellVertexHandle());
                int n = 0;
                if (GxShell::BlendPolygonVtId(n, out.data(), static_cast<int>(out.size()), static_cast<int>(v1.size()),
                                              v1.data(), static_cast<int>(v2.size()), v2.data()) != GXOK)
                    continue;
                std::vector<GxShellVertexHandle> sorted(out.begin(), out.begin() + n);
                std::sort(sorted.begin(), sorted.end());
                if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                    continue;
                merged = true;
                if (s.ModifyPolygon(pl[i], n, out.data()) == GXOK)
                    s.DeletePolygon(pl[j]);
            }
        }
        if (!merged || budget < 1)
            return;
    }
}

} // namespace

// The merge tries a polygon only with those of its group that run one of its
// edges and resumes after a merge at the merged polygon: the polygons that
// come out are those of the definition, in the same slots, on grids of
// pieces of a few source polygons (in runs, checkered, with holes, some
// pieces split into triangles) large enough that the merges run out of
// their budget.
TEST(OmitPolygonAfterBlend, MergesAsTheDefinitionDoes)
{
    for (int layout = 0; layout < 4; ++layout) {
        GxShell s, ref;
        const int w = 24, h = 14;
        std::vector<GxShellVertexHandle> v, u;
        for (int j = 0; j <= h; ++j)
            for (int i = 0; i <= w; ++i) {
                v.push_back(s.AddVertexH(GxVec3(i, j, 0)));
                u.push_back(ref.AddVertexH(GxVec3(i, j, 0)));
            }
        const auto at = [w](int i, int j) { return static_cast<size_t>(j * (w + 1) + i); };
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int source = layout == 0   ? (i / 6) % 3
                                   : layout == 1 ? (i + j) % 2
                                   : layout == 2 ? ((i % 5 == 2 && j % 4 == 1) ? 9 : i / 12)
                                                 : (i * 7 + j * 3) % 5;
                const size_t c[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                const bool split = (i * 3 + j) % 5 == 0;
                for (int t = 0; t < (split ? 2 : 1); ++t) {
                    const std::vector<size_t> k = !split   ? std::vector<size_t>{c[0], c[1], c[2], c[3]}
                                                  : t == 0 ? std::vector<size_t>{c[0], c[1], c[2]}
                                                           : std::vector<size_t>{c[0], c[2], c[3]};
                    for (GxShell *shell : {&s, &ref}) {
                        const std::vector<GxShellVertexHandle> &vv = shell == &s ? v : u;
                        std::vector<GxShellVertexHandle> q;
                        for (size_t x : k)
                            q.push_back(vv[x]);
                        const GxShellPolygonHandle p = shell->AddPolygonH(static_cast<long>(q.size()), q.data());
                        shell->GetPolygon(p)->freeAttribute2 = layout == 3 && j < 3 ? 1 : 0;
                        shell->GetPolygon(p)->freeAttribute3 = source;
                    }
                }
            }
        ASSERT_EQ(s.OmitPolygonAfterBlend(), GXOK);
        MergeByDefinition(ref);
        ASSERT_EQ(s.GetNumPolygon(), ref.GetNumPolygon()) << "layout " << layout;
        std::vector<GxShellPolygonHandle> a, b;
        for (GxShellPolygonHandle p : s.AllPolygon())
            a.push_back(p);
        for (GxShellPolygonHandle p : ref.AllPolygon())
            b.push_back(p);
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].GetRawIndex(), b[k].GetRawIndex()) << "layout " << layout;
            std::vector<int> la, lb;
            for (GxShellVertexHandle x : VertexList(s, a[k]))
                la.push_back(x.GetRawIndex());
            for (GxShellVertexHandle x : VertexList(ref, b[k]))
                lb.push_back(x.GetRawIndex());
            EXPECT_EQ(la, lb) << "layout " << layout << " polygon " << k;
        }
    }
}

// ---------------------------------------------------------------------------
// The last step of the Boolean operations

// A result keeps only the vertices its polygons use: the mix copies every
// vertex of both inputs and the cuts add more, and the selection deleted
// polygons but left their vertices (a prism with caps of 2,000 vertices AND
// the unit box held 227,924 unused ones; two disjoint cubes ANDed, all 16).
TEST(BooleanResult, HoldsOnlyTheVerticesItsPolygonsUse)
{
    const int n = 96;
    GxShell prism, box, far;
    AddTestPrism(prism, n, 1.0, 1.0);
    Box(0, 0, 0, 1, 1, 1).AddTo(box);
    Box(2, 2, 2, 3, 3, 3).AddTo(far);
    // The prism's quarter in the box: a quarter of its regular n-gon cap.
    const double prismVolume = n / 2.0 * std::sin(2 * GxPi / n), quarter = prismVolume / 4;
    const struct {
        const char *name;
        const GxShell &a, &b;
        double vAnd, vOr, vMinus;
    } cases[] = {
        {"prism and unit box", prism, box, quarter, prismVolume + 1 - quarter, prismVolume - quarter},
        {"disjoint cubes", box, far, 0.0, 2.0, 1.0},
    };
    for (const auto &c : cases) {
        for (const BooleanResult &r : AllBooleanResults(c.a, c.b, c.vAnd, c.vOr, c.vMinus)) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.what);
            EXPECT_EQ(r.res, GXOK);
            EXPECT_EQ(UnusedVertices(r.r), 0);
            EXPECT_TRUE(IsClosed(r.r));
            EXPECT_NEAR(SignedVolume(r.r), r.volume, 1e-9);
        }
    }
}

// An input polygon that repeats a vertex or has two came through the cuts
// and the selection as it was, into results answered GXOK. Its sides that
// enclose nothing are dropped (a side from a vertex to itself, a spike out
// and back), and what is left of fewer than three vertices is deleted: the
// results are those of the clean cube, closed, with the right volumes.
TEST(BooleanResult, InputPolygonsThatRepeatAVertexOrHaveTwoLeaveNoTrace)
{
    struct Case {
        const char *name;
        std::function<void(GxShell &, const TestCube &)> spoil;
    };
    // Face 3 of the cube is x = 1, running (1,0,0) (1,1,0) (1,1,1) (1,0,1);
    // its corner (1,1,1) lies inside the other cube.
    const auto face3 = [](GxShell &s, const TestCube &c, std::vector<GxShellVertexHandle> v) {
        s.ModifyPolygon(c.face[3], static_cast<long>(v.size()), v.data());
    };
    const Case cases[] = {
        {"a face repeats a corner",
         [&](GxShell &s, const TestCube &c) {
             face3(s, c,
                   {c.corner[1][0][0], c.corner[1][1][0], c.corner[1][1][1], c.corner[1][1][1], c.corner[1][0][1]});
         }},
        {"a face runs out to a spike and back",
         [&](GxShell &s, const TestCube &c) {
             const GxShellVertexHandle tip = s.AddVertexH(GxVec3(1, 0.9, 0.9));
             face3(
                 s, c,
                 {c.corner[1][0][0], c.corner[1][1][0], c.corner[1][1][1], tip, c.corner[1][1][1], c.corner[1][0][1]});
         }},
        {"a triangle with a corner twice",
         [](GxShell &s, const TestCube &c) {
             const GxShellVertexHandle t[3] = {c.corner[1][1][1], c.corner[1][1][1], c.corner[1][0][1]};
             s.AddPolygonH(3, t);
         }},
        {"two vertices on an edge",
         [](GxShell &s, const TestCube &c) {
             const GxShellVertexHandle t[2] = {c.corner[1][1][1], c.corner[1][0][1]};
             s.AddPolygonH(2, t);
         }},
        {"two vertices of their own inside both",
         [](GxShell &s, const TestCube &) {
             const GxShellVertexHandle t[2] = {s.AddVertexH(GxVec3(0.8, 0.8, 0.8)),
                                               s.AddVertexH(GxVec3(0.9, 0.8, 0.7))};
             s.AddPolygonH(2, t);
         }},
    };
    GxShell b;
    Box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5).AddTo(b);
    for (const Case &c : cases) {
        GxShell a;
        c.spoil(a, AddTestCube(a));
        for (const BooleanResult &r : AllBooleanResults(a, b, 0.125, 1.875, 0.875)) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.what);
            EXPECT_EQ(r.res, GXOK);
            EXPECT_EQ(DefectivePolygons(r.r), 0);
            EXPECT_EQ(UnusedVertices(r.r), 0);
            EXPECT_TRUE(IsClosed(r.r));
            EXPECT_NEAR(SignedVolume(r.r), r.volume, 1e-12);
        }
    }
}

// An input closed but for such polygons is closed: its result must be too.
// Here the (already mixed) result is one triangle that every selection
// keeps; with the cube holding a triangle (c, c, d) as A, it is refused as
// open, as with the clean cube.
TEST(BooleanResult, InputClosedButForPolygonsEnclosingNothingIsClosed)
{
    for (const bool spoilt : {false, true}) {
        SCOPED_TRACE(spoilt ? "cube with a triangle (c, c, d)" : "clean cube");
        GxShell a, none, r;
        const TestCube c = AddTestCube(a);
        if (spoilt) {
            const GxShellVertexHandle t[3] = {c.corner[0][0][0], c.corner[0][0][0], c.corner[1][0][0]};
            a.AddPolygonH(3, t);
        }
        const GxShellVertexHandle t[3] = {r.AddVertexH(GxVec3(0, 0, 0)), r.AddVertexH(GxVec3(1, 0, 0)),
                                          r.AddVertexH(GxVec3(0, 1, 0))};
        r.GetPolygon(r.AddPolygonH(3, t))->freeAttribute2 = 3;
        GXRESULT res = GXOK;
        const std::string out = CapturedStdout([&] { res = GxBlendAnd(r, a, none); });
        EXPECT_EQ(res, GXERR);
        EXPECT_NE(out.find("GxBlendAnd()\n  The result is not closed: 3 edges are left unmatched.\n"),
                  std::string::npos)
            << out;
    }
}

// A square frame, [0, 3]^2 around the hole [1, 2]^2, z in [0, 1], whose top
// and bottom are each one polygon: the outline, then a bridge to the hole,
// the hole, and back along the bridge (passing two vertices twice).
void AddKeyholeFrame(GxShell &s)
{
    const double outer[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, hole[4][2] = {{1, 1}, {2, 1}, {2, 2}, {1, 2}};
    GxShellVertexHandle o[2][4], h[2][4];
    for (int z = 0; z < 2; ++z)
        for (int i = 0; i < 4; ++i) {
            o[z][i] = s.AddVertexH(GxVec3(outer[i][0], outer[i][1], z));
            h[z][i] = s.AddVertexH(GxVec3(hole[i][0], hole[i][1], z));
        }
    const GxShellVertexHandle top[10] = {o[1][0], o[1][1], o[1][2], o[1][3], o[1][0],
                                         h[1][0], h[1][3], h[1][2], h[1][1], h[1][0]};
    const GxShellVertexHandle bottom[10] = {o[0][0], h[0][0], h[0][1], h[0][2], h[0][3],
                                            h[0][0], o[0][0], o[0][3], o[0][2], o[0][1]};
    s.AddPolygonH(10, top);
    s.AddPolygonH(10, bottom);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const GxShellVertexHandle side[4] = {o[0][i], o[0][j], o[1][j], o[1][i]};
        const GxShellVertexHandle wall[4] = {h[0][j], h[0][i], h[1][i], h[1][j]};
        s.AddPolygonH(4, side);
        s.AddPolygonH(4, wall);
    }
}

// Two cubes standing corner to corner along a vertical edge, their tops one
// polygon through that edge's top end twice (a figure 8).
void AddCubesTouchingAlongAnEdge(GxShell &a)
{
    const TestCube c1 = AddTestCube(a);
    const GxVec3 at(1, 1, 0);
    std::map<std::vector<int>, GxShellVertexHandle> shared = {{{0, 0, 0}, c1.corner[1][1][0]},
                                                              {{0, 0, 1}, c1.corner[1][1][1]}};
    GxShellVertexHandle v2[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const auto it = shared.find({i, j, k});
                v2[i][j][k] = it != shared.end() ? it->second : a.AddVertexH(at + GxVec3(i, j, k));
            }
    // The second cube's faces but its top, wound as AddTestCube winds them.
    const int faces[5][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
    };
    for (const auto &f : faces) {
        GxShellVertexHandle q[4];
        for (int k = 0; k < 4; ++k)
            q[k] = v2[f[k][0]][f[k][1]][f[k][2]];
        a.AddPolygonH(4, q);
    }
    const GxShellVertexHandle top[8] = {c1.corner[0][0][1], c1.corner[1][0][1], c1.corner[1][1][1], v2[1][0][1],
                                        v2[1][1][1],        v2[0][1][1],        c1.corner[1][1][1], c1.corner[0][1][1]};
    a.ModifyPolygon(c1.face[5], 8, top);
}

// A polygon that passes a vertex twice around an area (a face with a hole
// joined to its outline, two areas touching at a corner) cannot be made
// simple by dropping sides: it is replaced by triangles through its
// vertices, and the results are right, closed where the inputs are.
TEST(BooleanResult, PolygonsThatPassAVertexTwiceAreSplitIntoTriangles)
{
    GxShell frame, cubes, far, through;
    AddKeyholeFrame(frame);
    AddCubesTouchingAlongAnEdge(cubes);
    Box(5, 5, 5, 6, 6, 6).AddTo(far);
    Box(0.2, 0.2, 0.5, 0.8, 0.8, 2).AddTo(through);
    const struct {
        const char *name;
        const GxShell &a, &b;
        double vAnd, vOr, vMinus;
        bool closed;
    } cases[] = {
        {"frame and a box far away", frame, far, 0.0, 9.0, 8.0, true},
        {"frame and a box through its top", frame, through, 0.18, 8.36, 7.82, true},
        // The edge the cubes share is used four times: not closed.
        {"cubes along an edge and a box far away", cubes, far, 0.0, 3.0, 2.0, false},
    };
    for (const auto &c : cases) {
        for (const BooleanResult &r : AllBooleanResults(c.a, c.b, c.vAnd, c.vOr, c.vMinus)) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.what);
            EXPECT_EQ(r.res, GXOK);
            EXPECT_EQ(DefectivePolygons(r.r), 0);
            EXPECT_EQ(UnusedVertices(r.r), 0);
            if (c.closed) {
                EXPECT_TRUE(IsClosed(r.r));
            }
            EXPECT_NEAR(SignedVolume(r.r), r.volume, 1e-12);
        }
    }
}
