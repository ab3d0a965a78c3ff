// Tests of the one-shot edge list of a shell: edges of a cube and of closed
// meshes, lookups in and against the stored direction, ids, copies that
// outlive their source, cleaning up, and lists larger than the first bucket
// table.
#include "gxshell_edgelist.h"
#include "gxtest_shell.h"
#include "gxtest_topology.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// Every edge of the list against the polygons of the shell: each polygon
// edge is found, in the direction of the first polygon (in shell order)
// that runs along it, with the polygons in shell order.
void ExpectEdgesOf(const GxShell &s, const GxShellEdgeList &list)
{
    std::map<std::pair<int, int>, std::vector<PH>> uses;
    std::map<std::pair<int, int>, std::pair<VH, VH>> first;
    for (PH p : s.AllPolygon()) {
        const GxArray<VH, 4> v = s.GetPolygonVertex(p);
        for (long i = 0; i < v.GetN(); ++i) {
            const VH a = v[i], b = v[(i + 1) % v.GetN()];
            const std::pair<int, int> k = std::minmax(a.GetRawIndex(), b.GetRawIndex());
            uses[k].push_back(p);
            first.emplace(k, std::make_pair(a, b));
        }
    }
    ASSERT_EQ(list.GetNumEdge(), static_cast<int>(uses.size()));
    std::set<int> ids;
    for (const auto &u : uses) {
        const VH a = first[u.first].first, b = first[u.first].second;
        GxShellEdge *e = nullptr;
        ASSERT_EQ(list.LookUpEdge(e, b, a, GXTRUE), GXOK);
        EXPECT_EQ(e->edVtHd[0], a);
        EXPECT_EQ(e->edVtHd[1], b);
        EXPECT_EQ(std::vector<PH>(e->plHdList.GetArray(), e->plHdList.GetArray() + e->plHdList.GetN()), u.second);
        EXPECT_EQ(list.GetEdge(e->edId), e);
        ids.insert(e->edId);
    }
    EXPECT_EQ(ids.size(), uses.size());
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), list.GetNumEdge() - 1);
}

// Triangles (a, b, c) and (c, b, d) sharing the edge b-c.
struct TwoTriangles {
    VH a, b, c, d;
    PH p1, p2;
    explicit TwoTriangles(GxShell &s)
        : a(s.AddVertexH(GxVec3(0, 0, 0))), b(s.AddVertexH(GxVec3(1, 0, 0))), c(s.AddVertexH(GxVec3(0, 1, 0))),
          d(s.AddVertexH(GxVec3(1, 1, 0)))
    {
        const VH t1[3] = {a, b, c}, t2[3] = {c, b, d};
        p1 = s.AddPolygonH(3, t1);
        p2 = s.AddPolygonH(3, t2);
    }
};

} // namespace

TEST(ShellEdgeList, CubeHasTwelveEdgesOfTwoFaces)
{
    GxShell s;
    AddTestCube(s);
    GxShellEdgeList list;
    EXPECT_EQ(list.Build(s), GXOK);
    EXPECT_EQ(list.GetNumEdge(), 12);
    for (int id = 0; id < 12; ++id) {
        ASSERT_NE(list.GetEdge(id), nullptr);
        EXPECT_EQ(list.GetEdge(id)->plHdList.GetN(), 2);
        EXPECT_EQ(list.GetEdge(id)->edId, id);
    }
    ExpectEdgesOf(s, list);
}

TEST(ShellEdgeList, ClosedMeshesHaveThreeEdgesPerTwoTriangles)
{
    // 100 x 100 gives 30000 edges, more than the first bucket table holds.
    for (int m : {3, 7, 100}) {
        GxShell s;
        const TestTorus t = AddTestTorus(s, m, m);
        GxShellEdgeList list;
        list.Build(s);
        EXPECT_EQ(list.GetNumEdge(), 3 * static_cast<int>(t.face.size()) / 2) << m;
        ExpectEdgesOf(s, list);
    }
}

TEST(ShellEdgeList, LookupsIdsAndRefusals)
{
    GxShell s;
    const TwoTriangles two(s);
    const VH a = two.a, b = two.b, c = two.c, d = two.d;
    const PH p1 = two.p1, p2 = two.p2;
    s.AddPolygonH(0, &a); // no vertex: no edge
    GxShellEdgeList list;
    // Nothing built: no shell to read keys from.
    GxShellEdge unset;
    GxShellEdge *e = &unset;
    int id = 5;
    EXPECT_EQ(list.LookUpEdge(e, a, b, GXTRUE), GXERR);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(list.LookUpEdge(id, a, b, GXTRUE), GXERR);
    EXPECT_EQ(id, -1);

    list.Build(s);
    EXPECT_EQ(list.GetNumEdge(), 5);
    ASSERT_EQ(list.LookUpEdge(e, c, b, GXFALSE), GXERR);
    ASSERT_EQ(list.LookUpEdge(e, b, c, GXFALSE), GXOK);
    ASSERT_EQ(e->plHdList.GetN(), 2);
    EXPECT_EQ(e->plHdList[0], p1);
    EXPECT_EQ(e->plHdList[1], p2);
    EXPECT_EQ(list.LookUpEdge(id, a, d, GXTRUE), GXERR);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(list.LookUpEdge(id, a, c, GXFALSE), GXERR);
    EXPECT_EQ(list.LookUpEdge(id, c, a, GXFALSE), GXOK);
    EXPECT_EQ(id, 2);

    VH x = a, y = a;
    for (int bad : {5, -1}) {
        EXPECT_EQ(list.GetEdge(bad), nullptr);
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = list.GetEdge(x, y, bad); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, "GxShellEdgeList::GetEdge()\n  Edge not found\n");
    }
    EXPECT_EQ(list.GetEdge(x, y, 4), GXOK);
    EXPECT_EQ(x, d);
    EXPECT_EQ(y, c);

    // A second Build lists every polygon once more.
    list.Build(s);
    EXPECT_EQ(list.GetNumEdge(), 5);
    EXPECT_EQ(list.GetEdge(0)->plHdList.GetN(), 2);

    // CleanUp: no edges, no shell; Build works as on a new list.
    EXPECT_EQ(list.CleanUp(), GXOK);
    EXPECT_EQ(list.GetNumEdge(), 0);
    EXPECT_EQ(list.shell, nullptr);
    EXPECT_EQ(list.LookUpEdge(e, b, c, GXTRUE), GXERR);
    list.Build(s);
    ExpectEdgesOf(s, list);
}

// A second Build after the shell changed finds the records of the first by
// the keys the shell gives now: the old polygon's edges are found again, a
// new polygon joins the edge it shares with them and adds its own, and the
// records of the deleted vertex's edges (filed under its key) take none.
TEST(ShellEdgeList, BuildAgainAfterTheShellChanged)
{
    GxShell s;
    const TwoTriangles two(s);
    const VH a = two.a, b = two.b, c = two.c, d = two.d;
    const PH p1 = two.p1, p2 = two.p2;
    GxShellEdgeList list;
    list.Build(s);
    ASSERT_EQ(list.GetNumEdge(), 5);
    // A copy holds duplicates of the records; built again below, it adds
    // records of its own to them and must end as the original does.
    GxShellEdgeList copy(list);
    s.DeletePolygon(p2);
    s.DeleteVertex(d);
    const VH e = s.AddVertexH(GxVec3(2, 2, 0));
    const VH t3[3] = {c, b, e};
    const PH p3 = s.AddPolygonH(3, t3);
    list.Build(s);
    // p1's three edges are found again; p3 adds (b, e) and (e, c).
    EXPECT_EQ(list.GetNumEdge(), 7);
    int id = -1;
    EXPECT_EQ(list.LookUpEdge(id, c, b, GXTRUE), GXOK);
    const GxShellEdge *bc = list.GetEdge(id);
    EXPECT_EQ(std::vector<PH>(bc->plHdList.GetArray(), bc->plHdList.GetArray() + bc->plHdList.GetN()),
              (std::vector<PH>{p1, p2, p1, p3}));
    EXPECT_EQ(list.LookUpEdge(id, b, e, GXFALSE), GXOK);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(list.LookUpEdge(id, e, c, GXFALSE), GXOK);
    EXPECT_EQ(id, 6);
    EXPECT_EQ(list.LookUpEdge(id, a, b, GXFALSE), GXOK);
    EXPECT_EQ(list.GetEdge(id)->plHdList.GetN(), 2);
    copy.Build(s);
    ASSERT_EQ(copy.GetNumEdge(), list.GetNumEdge());
    for (int k = 0; k < list.GetNumEdge(); ++k) {
        const GxShellEdge *x = list.GetEdge(k), *y = copy.GetEdge(k);
        EXPECT_EQ(x->edVtHd[0], y->edVtHd[0]) << k;
        EXPECT_EQ(x->edVtHd[1], y->edVtHd[1]) << k;
        EXPECT_EQ(std::vector<PH>(x->plHdList.GetArray(), x->plHdList.GetArray() + x->plHdList.GetN()),
                  std::vector<PH>(y->plHdList.GetArray(), y->plHdList.GetArray() + y->plHdList.GetN()))
            << k;
    }
}

TEST(ShellEdgeList, CopiesOutliveTheirSource)
{
    GxShell s;
    AddTestTorus(s, 5, 4);
    GxShellEdgeList *src = new GxShellEdgeList;
    src->Build(s);
    GxShellEdgeList copy(*src), assigned;
    assigned = *src;
    assigned = assigned;
    src->CleanUp();
    delete src;
    for (const GxShellEdgeList *l : {&copy, &assigned}) {
        EXPECT_EQ(l->shell, &s);
        ExpectEdgesOf(s, *l);
    }
}

// Search keys near 2^30: sums of two keys pass the int range.
TEST(ShellEdgeList, LargeSearchKeys)
{
    class FarKeyShell : public GxShell {
    public:
        FarKeyShell() { searchKeySeed = 0x3ffffff0u; }
    } s;
    AddTestTorus(s, 4, 3);
    GxShellEdgeList list;
    list.Build(s);
    EXPECT_EQ(list.GetNumEdge(), 36);
    ExpectEdgesOf(s, list);
}
