// Tests of the topology search table: every sub-table against a brute-force
// recount from the shell after random edits of every kind, attaching and
// detaching in every order, the neighbourhood queries, and the faults of
// the sub-tables (empty polygons, one-sided or missing entries, tables bound
// to two shells, degenerate vertex-list matches, large search keys).
#include "gxshellsearch.h"
#include "gxtest_shell.h"
#include "gxtest_topology.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

std::pair<int, int> Pair(VH a, VH b)
{
    const int x = a.GetRawIndex(), y = b.GetRawIndex();
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

template <class L>
std::vector<int> Sorted(const L *list)
{
    std::vector<int> out;
    for (long i = 0; list && i < list->GetN(); ++i) {
        out.push_back((*list)[i].GetRawIndex());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Every sub-table of t against what the shell's alive items say, counted
// from scratch: key tables, polygons per vertex and per edge (as multisets),
// the edge chain both ways, and the use counts of the vertex-to-edge table
// (an edge from a vertex to itself counts on both of its ends, so twice).
testing::AssertionResult Consistent(const GxShell &s, const GxShellSearchTable &t)
{
    std::map<int, std::vector<int>> byVertex;
    std::map<std::pair<int, int>, std::vector<int>> byEdge;
    std::map<std::pair<int, int>, int> edgeUses;
    std::map<int, VH> handleOf;
    for (PH p : s.AllPolygon()) {
        if (t.FindPolygon(s, s.GetSearchKey(p)) != p) {
            return testing::AssertionFailure() << "polygon key " << s.GetSearchKey(p);
        }
        const GxArray<VH, 4> v = s.GetPolygonVertex(p);
        const long n = v.GetN();
        for (long i = 0; i < n; ++i) {
            byVertex[v[i].GetRawIndex()].push_back(p.GetRawIndex());
            const VH a = v[i], b = v[(i + 1) % n];
            byEdge[Pair(a, b)].push_back(p.GetRawIndex());
            edgeUses[Pair(a, b)] += a == b ? 2 : 1;
            handleOf[a.GetRawIndex()] = a;
        }
    }
    if (t.plgToPlg.table.nElem != s.GetNumPolygon() || t.vtxToVtx.table.nElem != s.GetNumVertex()) {
        return testing::AssertionFailure() << "key table sizes";
    }
    long usedVertices = 0;
    for (VH v : s.AllVertex()) {
        if (t.FindVertex(s, s.GetSearchKey(v)) != v) {
            return testing::AssertionFailure() << "vertex key " << s.GetSearchKey(v);
        }
        std::vector<int> expect = byVertex[v.GetRawIndex()];
        std::sort(expect.begin(), expect.end());
        const GxArray<PH, 1> *list = t.FindPolygonListByVertex(s, v);
        if ((list == nullptr) != expect.empty() || Sorted(list) != expect) {
            return testing::AssertionFailure() << "polygons of vertex " << s.GetSearchKey(v);
        }
        usedVertices += expect.empty() ? 0 : 1;
        if (t.GetNumPolygonUsingVertex(s, v) != static_cast<int>(expect.size())) {
            return testing::AssertionFailure() << "use count of vertex " << s.GetSearchKey(v);
        }
        // Neighbours: the use counts per neighbour sum to the polygon edges.
        std::map<int, int> counted;
        const GxArray<GxShellVtxToEdgTableElem, 8> *elem = t.FindEdge(s, v);
        for (long i = 0; elem && i < elem->GetN(); ++i) {
            if ((*elem)[i].useCount <= 0) {
                return testing::AssertionFailure() << "element without uses";
            }
            counted[(*elem)[i].connectedVertex.GetRawIndex()] += (*elem)[i].useCount;
        }
        std::map<int, int> expected;
        for (const auto &e : edgeUses) {
            if (e.first.first == v.GetRawIndex()) {
                expected[e.first.second] = e.second;
            } else if (e.first.second == v.GetRawIndex()) {
                expected[e.first.first] = e.second;
            }
        }
        if (counted != expected || (elem == nullptr) != expected.empty()) {
            return testing::AssertionFailure() << "neighbours of vertex " << s.GetSearchKey(v);
        }
    }
    if (t.vtxToPlg.table.nElem != usedVertices) {
        return testing::AssertionFailure() << "vertex-to-polygon entries " << t.vtxToPlg.table.nElem;
    }
    for (const auto &e : byEdge) {
        std::vector<int> expect = e.second;
        std::sort(expect.begin(), expect.end());
        const VH a = handleOf[e.first.first], b = handleOf[e.first.second];
        if (Sorted(t.FindPolygonListByEdge(s, a, b)) != expect ||
            Sorted(t.FindPolygonListByEdge(s, s.GetSearchKey(b), s.GetSearchKey(a))) != expect) {
            return testing::AssertionFailure() << "polygons of edge " << e.first.first << "-" << e.first.second;
        }
    }
    if (t.GetNumEdge(s) != static_cast<int>(byEdge.size())) {
        return testing::AssertionFailure() << "edge count " << t.GetNumEdge(s) << " != " << byEdge.size();
    }
    std::set<std::pair<int, int>> forward, backward;
    GxShellEdgeEnumHandle h = nullptr;
    while (t.FindNextEdge(s, h) == GXOK) {
        VH a, b;
        t.GetEdge(a, b, s, h);
        if (!byEdge.count(Pair(a, b)) || !forward.insert(Pair(a, b)).second) {
            return testing::AssertionFailure() << "edge chain forward";
        }
    }
    while (t.FindPrevEdge(s, h) == GXOK) {
        backward.insert(Pair(t.GetEdge(s, h)[0], t.GetEdge(s, h)[1]));
    }
    if (forward.size() != byEdge.size() || backward != forward) {
        return testing::AssertionFailure() << "edge chain covers " << forward.size() << " / " << backward.size();
    }
    return testing::AssertionSuccess();
}

// The table's own diagnostic, its output swallowed.
GXRESULT QuietDiagnostic(const GxShellSearchTable &t, const GxShell &s)
{
    GxTestStillClock still;
    GXRESULT r = GXERR;
    CapturedStdout([&] { r = t.SelfDiagnostic(s); });
    return r;
}

// The edit steps of the random sequences, on a shell with an attached table.
class RandomEditor {
public:
    RandomEditor(GxShell &s, unsigned seed) : s(s), rng(seed) {}

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    template <class H>
    H PickItem(const std::vector<H> &items)
    {
        return items[static_cast<size_t>(Pick(static_cast<int>(items.size())))];
    }

    std::vector<VH> AliveVertices() const
    {
        std::vector<VH> v;
        for (VH h : s.AllVertex()) {
            v.push_back(h);
        }
        return v;
    }
    std::vector<PH> AlivePolygons() const
    {
        std::vector<PH> p;
        for (PH h : s.AllPolygon()) {
            p.push_back(h);
        }
        return p;
    }
    // 0 to 5 alive vertices, repeats (neighbouring ones too) allowed.
    std::vector<VH> RandomList()
    {
        const std::vector<VH> alive = AliveVertices();
        std::vector<VH> list;
        const int n = alive.empty() ? 0 : Pick(6);
        for (int i = 0; i < n; ++i) {
            list.push_back(Pick(4) == 0 && !list.empty() ? list.back() : PickItem(alive));
        }
        return list;
    }

    // One random edit; returns its name.
    const char *Step()
    {
        const std::vector<PH> polygons = AlivePolygons();
        switch (Pick(10)) {
        case 0:
        case 1: s.AddVertexH(GxVec3(Pick(5), Pick(5), Pick(5))); return "add vertex";
        case 2:
        case 3: {
            const std::vector<VH> list = RandomList();
            s.AddPolygonH(static_cast<long>(list.size()), list.data());
            return "add polygon";
        }
        case 4:
            if (!polygons.empty() && Pick(3) == 0) {
                s.InvertPolygon(PickItem(polygons));
                return "invert polygon";
            }
            if (!polygons.empty()) {
                const std::vector<VH> list = RandomList();
                s.ModifyPolygon(PickItem(polygons), static_cast<long>(list.size()), list.data());
            }
            return "modify polygon";
        case 5:
            if (!polygons.empty()) {
                s.DeletePolygon(PickItem(polygons));
            }
            return "delete polygon";
        case 6:
            if (!polygons.empty()) {
                const PH p = PickItem(polygons);
                s.FreezePolygon(p);
                frozenPolygons.push_back(p);
            }
            return "freeze polygon";
        case 7:
            if (!frozenPolygons.empty()) {
                const size_t k = static_cast<size_t>(Pick(static_cast<int>(frozenPolygons.size())));
                // A melt refused for a vertex gone meanwhile prints.
                CapturedStdout([&] {
                    if (s.MeltPolygon(frozenPolygons[k]) != GXOK) {
                        s.DeleteFrozenPolygon(frozenPolygons[k]);
                    }
                });
                frozenPolygons.erase(frozenPolygons.begin() + static_cast<long>(k));
            }
            return "melt polygon";
        case 8:
            for (VH v : AliveVertices()) {
                if (s.GetVertexReferenceCount(v) == 0) {
                    if (Pick(2) == 0) {
                        s.DeleteVertex(v);
                    } else {
                        s.FreezeVertex(v);
                        frozenVertices.push_back(v);
                    }
                    break;
                }
            }
            return "delete or freeze vertex";
        default:
            if (!frozenVertices.empty()) {
                s.MeltVertex(frozenVertices.back());
                frozenVertices.pop_back();
            }
            return "melt vertex";
        }
    }

    GxShell &s;
    std::mt19937 rng;
    std::vector<PH> frozenPolygons;
    std::vector<VH> frozenVertices;
};

std::string TempPath(const char *name)
{
    return testing::TempDir() + "gxshellsearch_" + std::to_string(getpid()) + "_" + name;
}

} // namespace

// ---------------------------------------------------------------- upkeep

TEST(ShellSearchTable, EveryTableMatchesARecountAfterRandomEdits)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        GxShell s;
        GxShellSearchTable t(4);
        for (int i = 0; i < 8; ++i) {
            s.AddVertexH(GxVec3(i, 0, 0));
        }
        ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
        RandomEditor ed(s, seed);
        for (int step = 0; step < 400; ++step) {
            const char *what = ed.Step();
            ASSERT_TRUE(Consistent(s, t)) << "seed " << seed << " step " << step << " " << what;
        }
        EXPECT_EQ(QuietDiagnostic(t, s), GXOK) << seed;
    }
}

TEST(ShellSearchTable, CleanUpCopyAndVertexMergingKeepTheTableInStep)
{
    GxShell s, other;
    GxShellSearchTable t;
    AddTestTorus(other, 4, 5);
    const VH lone[1] = {other.AddVertexH(GxVec3(9, 9, 9))};
    other.AddPolygonH(1, lone);
    other.AddPolygonH(0, lone);
    other.FreezePolygon(other.AddPolygonH(1, lone));
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    AddTestTorus(s, 3, 3);

    // CleanUp: still attached, empty, and new items are registered.
    s.CleanUp();
    EXPECT_EQ(s.GetSearchTable(), &t);
    EXPECT_EQ(t.GetShellPointer(), &s);
    EXPECT_EQ(t.vtxToVtx.table.nElem, 0);
    EXPECT_EQ(t.GetNumEdge(s), 0);
    const VH v = s.AddVertexH(GxVec3(1, 2, 3));
    EXPECT_EQ(t.FindVertex(s, s.GetSearchKey(v)), v);

    // CopyFrom builds its vertices without the ordinary add; the table must
    // see them all, and the polygons, and not the source's frozen one.
    s.CopyFrom(other);
    EXPECT_EQ(s.GetNumVertex(), other.GetNumVertex());
    EXPECT_TRUE(Consistent(s, t));
    EXPECT_EQ(t.GetNumEdge(s), 3 * 4 * 5 + 1);

    // Merging coincident vertices rewires polygons and deletes vertices.
    const VH twin = s.AddVertexH(GxVec3(9, 9, 9));
    const VH tri[3] = {twin, s.GetVertexHandleFromId(0), s.GetVertexHandleFromId(1)};
    s.AddPolygonH(3, tri);
    int nDeleted = 0;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = s.DeleteVertexAtTheSamePositionByKdTree(nDeleted, GxTolerance); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(nDeleted, 1);
    EXPECT_TRUE(Consistent(s, t));
    EXPECT_EQ(QuietDiagnostic(t, s), GXOK);
}

TEST(ShellSearchTable, StlReadingIntoAShellWithATable)
{
    GxShell src;
    AddTestTorus(src, 5, 4);
    const std::string path = TempPath("torus.stl");
    ASSERT_EQ(src.SaveBinStl(path.c_str(), "torus"), GXOK);
    GxShell s;
    GxShellSearchTable t;
    AddTestTorus(s, 3, 3);
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = s.LoadStl(path.c_str()); });
    ASSERT_EQ(res, GXOK);
    EXPECT_EQ(s.GetNumPolygon(), 40);
    EXPECT_TRUE(Consistent(s, t));
    res = GXERR;
    CapturedStdout([&] { res = s.MergeStl(path.c_str()); });
    ASSERT_EQ(res, GXOK);
    EXPECT_TRUE(Consistent(s, t));
    std::remove(path.c_str());
}

TEST(ShellSearchTable, TriangulatingPolygonsKeepsTheTableInStep)
{
    GxShell s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    const TestCube cube = AddTestCube(s);
    for (int f = 0; f < 6; ++f) {
        GxArray<PH, 1> made;
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = s.Triangulate(made, cube.face[f], f % 2 == 0 ? GXTRUE : GXFALSE); });
        EXPECT_EQ(res, GXOK) << f;
        ASSERT_TRUE(Consistent(s, t)) << f;
    }
    EXPECT_EQ(QuietDiagnostic(t, s), GXOK);
}

// A fan around one vertex puts hundreds of neighbours on it, so its edges
// are found through the side index, which must follow every swap of the
// table's removals.
TEST(ShellSearchTable, HighValenceVertexStaysExactUnderRandomDeletes)
{
    GxShell s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    const VH centre = s.AddVertexH(GxVec3(0, 0, 0));
    std::vector<VH> rim;
    for (int i = 0; i < 300; ++i) {
        rim.push_back(s.AddVertexH(GxVec3(std::cos(i * 0.02), std::sin(i * 0.02), 0)));
    }
    std::vector<PH> fan;
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        const VH tri[3] = {centre, rim[i], rim[i + 1]};
        fan.push_back(s.AddPolygonH(3, tri));
    }
    std::mt19937 rng(7);
    std::shuffle(fan.begin(), fan.end(), rng);
    for (size_t k = 0; k < fan.size(); ++k) {
        if (k % 3 == 0) {
            const VH tri[3] = {rim[k], centre, rim[(k * 7) % rim.size()]};
            s.ModifyPolygon(fan[k], 3, tri);
        } else {
            s.DeletePolygon(fan[k]);
        }
        if (k % 25 == 0) {
            ASSERT_TRUE(Consistent(s, t)) << k;
        }
    }
    EXPECT_TRUE(Consistent(s, t));
    EXPECT_EQ(QuietDiagnostic(t, s), GXOK);
}

// A centre with thousands of neighbours: its side index must follow every
// removal (the last element moving into the gap) and every later addition,
// through a table many times larger than the first one. Checked against a
// count of the spokes kept.
TEST(ShellSearchTable, CentreOfThousandsOfSpokesUnderRemovalsAndReadding)
{
    GxShell s;
    const VH centre = s.AddVertexH(GxVec3(0, 0, 0));
    std::vector<VH> rim;
    for (int i = 0; i <= 4000; ++i) {
        rim.push_back(s.AddVertexH(GxVec3(std::cos(i * 1e-3), std::sin(i * 1e-3), 0)));
    }
    std::vector<PH> fan;
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
        const VH tri[3] = {centre, rim[i], rim[i + 1]};
        fan.push_back(s.AddPolygonH(3, tri));
    }
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    // uses[i]: the triangles alive along spoke i (those of fan[i - 1] and fan[i]).
    std::vector<int> uses(rim.size(), 2);
    uses.front() = uses.back() = 1;
    auto check = [&](size_t step) {
        std::map<int, int> expect, found;
        for (size_t i = 0; i < rim.size(); ++i) {
            EXPECT_EQ(t.GetNumPolygonUsingEdge(s, centre, rim[i]), uses[i]) << step << " " << i;
            if (uses[i] > 0) {
                expect[rim[i].GetRawIndex()] = uses[i];
            }
        }
        const GxArray<GxShellVtxToEdgTableElem, 8> *elem = t.FindEdge(s, centre);
        for (long k = 0; elem && k < elem->GetN(); ++k) {
            found[(*elem)[k].connectedVertex.GetRawIndex()] += (*elem)[k].useCount;
        }
        EXPECT_EQ(found, expect) << step;
    };
    std::vector<size_t> order(fan.size());
    for (size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    std::mt19937 rng(11);
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t f = order[k];
        s.DeletePolygon(fan[f]);
        --uses[f];
        --uses[f + 1];
        if (k % 5 == 4) {
            // Every fifth removal is undone at once, so that spokes come
            // back while others are still going.
            const VH tri[3] = {centre, rim[f], rim[f + 1]};
            fan[f] = s.AddPolygonH(3, tri);
            ++uses[f];
            ++uses[f + 1];
        }
        if (k % 800 == 0) {
            check(k);
        }
    }
    check(order.size());
    EXPECT_EQ(t.GetNumPolygonUsingVertex(s, centre), static_cast<int>(order.size() / 5));
}

TEST(ShellSearchTable, PolygonsOfZeroOneAndTwoVertices)
{
    GxShell s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0));
    const VH list[2] = {a, b};
    // No vertex: no edge (the closing edge of an empty loop does not exist).
    const PH empty = s.AddPolygonH(0, list);
    EXPECT_EQ(t.GetNumEdge(s), 0);
    EXPECT_EQ(t.FindPolygon(s, s.GetSearchKey(empty)), empty);
    EXPECT_EQ(t.GetNeighborPolygon(s, empty, 0), PH());
    // One vertex: the loop runs from a back to a.
    const PH one = s.AddPolygonH(1, list);
    EXPECT_EQ(t.GetNumPolygonUsingEdge(s, a, a), 1);
    // Two vertices: the edge a-b is run along twice.
    const PH two = s.AddPolygonH(2, list);
    EXPECT_EQ(t.GetNumPolygonUsingEdge(s, b, a), 2);
    EXPECT_EQ(t.FindEdge(s, a)->GetN(), 3);
    // Used twice by the same polygon: no neighbour across it.
    EXPECT_EQ(t.GetNeighborPolygon(s, two, 0), PH());
    EXPECT_TRUE(Consistent(s, t));
    EXPECT_EQ(s.DeletePolygon(empty), GXOK);
    EXPECT_EQ(s.DeletePolygon(one), GXOK);
    EXPECT_EQ(s.DeletePolygon(two), GXOK);
    EXPECT_TRUE(Consistent(s, t));
    EXPECT_EQ(t.FindEdge(s, a), nullptr);
    GxShellEdgeEnumHandle h = nullptr;
    EXPECT_EQ(t.RewindEdgeEnumHandle(s, h), GXERR);
}

// Search keys near 2^30 make every key sum pass the int range.
TEST(ShellSearchTable, LargeSearchKeys)
{
    class FarKeyShell : public GxShell {
    public:
        FarKeyShell() { searchKeySeed = 0x3ffffff0u; }
    } s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    AddTestTorus(s, 3, 4);
    EXPECT_GT(s.GetSearchKey(s.GetVertexHandleFromId(0)), 0x3ffffff0u - 1);
    EXPECT_TRUE(Consistent(s, t));
    EXPECT_EQ(t.GetNumEdge(s), 36);
}

// ---------------------------------------------------------------- attaching

TEST(ShellSearchTableAttach, DestroyingEitherSideFirstDetaches)
{
    GxShellSearchTable *t = new GxShellSearchTable;
    {
        GxShell s;
        AddTestTorus(s, 3, 3);
        ASSERT_EQ(s.AttachSearchTable(t), GXOK);
        EXPECT_EQ(t->GetShellPointer(), &s);
    }
    EXPECT_EQ(t->GetShellPointer(), nullptr);
    EXPECT_EQ(t->Prepare(), GXOK);
    EXPECT_EQ(t->vtxToVtx.table.nElem, 0);

    GxShell s;
    ASSERT_EQ(s.AttachSearchTable(t), GXOK);
    delete t;
    EXPECT_EQ(s.GetSearchTable(), nullptr);
    // The shell goes on without a table.
    AddTestTorus(s, 3, 3);
    EXPECT_EQ(s.GetNumPolygon(), 18);
}

TEST(ShellSearchTableAttach, RefusalsAndMessages)
{
    GxShell s, other;
    GxShellSearchTable t, u;
    AddTestTorus(s, 3, 3);
    AddTestTorus(other, 3, 4);
    struct Case {
        const char *name;
        GXRESULT (*run)(GxShell &, GxShell &, GxShellSearchTable &, GxShellSearchTable &);
        GXRESULT result;
        const char *message;
    } cases[] = {
        {"first attach",
         [](GxShell &a, GxShell &, GxShellSearchTable &x, GxShellSearchTable &) { return a.AttachSearchTable(&x); },
         GXOK, ""},
        {"second table",
         [](GxShell &a, GxShell &, GxShellSearchTable &, GxShellSearchTable &y) { return a.AttachSearchTable(&y); },
         GXERR, "GxShell::AttachSearchTable()\n  Search table is already attached.\n"},
        {"null table",
         [](GxShell &, GxShell &b, GxShellSearchTable &, GxShellSearchTable &) { return b.AttachSearchTable(nullptr); },
         GXERR, ""},
        {"table bound to another shell",
         [](GxShell &, GxShell &b, GxShellSearchTable &x, GxShellSearchTable &) { return b.AttachSearchTable(&x); },
         GXERR, "GxShell::AttachSearchTable()\n  Search table is attached to another shell.\n"},
        {"prepare while attached",
         [](GxShell &, GxShell &, GxShellSearchTable &x, GxShellSearchTable &) { return x.Prepare(); }, GXERR, ""},
        {"detach without table",
         [](GxShell &, GxShell &b, GxShellSearchTable &, GxShellSearchTable &) { return b.DetachSearchTable(); }, GXERR,
         "GxShell::DetachSearchTable()\n  Search table is not attached.\n"},
    };
    for (const Case &c : cases) {
        GXRESULT res = c.result == GXOK ? GXERR : GXOK;
        const std::string printed = CapturedStdout([&] { res = c.run(s, other, t, u); });
        EXPECT_EQ(res, c.result) << c.name;
        EXPECT_EQ(printed, c.message) << c.name;
    }
    // Nothing refused changed the first table.
    EXPECT_EQ(s.GetSearchTable(), &t);
    EXPECT_EQ(other.GetSearchTable(), nullptr);
    EXPECT_TRUE(Consistent(s, t));

    // Detached, the table keeps its entries but takes no further edits.
    EXPECT_EQ(s.DetachSearchTable(), GXOK);
    const long kept = t.plgToPlg.table.nElem;
    const VH tri[3] = {s.GetVertexHandleFromId(0), s.GetVertexHandleFromId(4), s.GetVertexHandleFromId(8)};
    s.AddPolygonH(3, tri);
    EXPECT_EQ(t.plgToPlg.table.nElem, kept);

    // Attached to a second shell it describes that shell alone.
    EXPECT_EQ(other.AttachSearchTable(&t), GXOK);
    EXPECT_TRUE(Consistent(other, t));
    EXPECT_EQ(t.GetNumEdge(other), 36);
}

TEST(ShellSearchTableAttach, BucketCountsForAShell)
{
    GxShellSearchTable t;
    EXPECT_EQ(t.vtxToVtx.table.hashSize, 1024);
    EXPECT_EQ(t.vtxToEdg.table.hashSize, 1024);
    EXPECT_EQ(t.plgToPlg.table.hashSize, 1024);
    EXPECT_EQ(t.vtxToPlg.table.hashSize, 1024);
    EXPECT_EQ(t.edgToPlg.table.hashSize, 1024);
    GxShell s;
    for (int i = 0; i < 1000; ++i) {
        s.AddVertexH(GxVec3(i, 0, 0));
    }
    const VH v[1] = {s.GetVertexHandleFromId(0)};
    for (int i = 0; i < 1500; ++i) {
        s.AddPolygonH(1, v);
    }
    EXPECT_EQ(t.ResizeForShell(s), GXOK);
    EXPECT_EQ(t.vtxToVtx.table.hashSize, 251);
    EXPECT_EQ(t.vtxToEdg.table.hashSize, 251);
    EXPECT_EQ(t.vtxToPlg.table.hashSize, 251);
    EXPECT_EQ(t.plgToPlg.table.hashSize, 376);
    EXPECT_EQ(t.edgToPlg.table.hashSize, 2251);
}

// Two hash tables hold the same keys bucket by bucket in the same order.
template <class T>
bool SameRows(const GxHashTable<T> &a, const GxHashTable<T> &b)
{
    if (a.hashSize != b.hashSize || a.nElem != b.nElem) {
        return false;
    }
    for (long k = 0; k < a.hashSize; ++k) {
        if (a.elemTable.rowLen[k] != b.elemTable.rowLen[k]) {
            return false;
        }
        for (int i = 0; i < a.elemTable.rowLen[k]; ++i) {
            if (a.elemTable[k][i].key != b.elemTable[k][i].key) {
                return false;
            }
        }
    }
    return true;
}

// Two tables of one shell hold the same, down to bucket counts, the order
// inside each bucket, the order of every list and the edge chain.
testing::AssertionResult SameTables(const GxShell &s, const GxShellSearchTable &t, const GxShellSearchTable &r)
{
    if (!SameRows(t.vtxToVtx.table, r.vtxToVtx.table) || !SameRows(t.plgToPlg.table, r.plgToPlg.table) ||
        !SameRows(t.vtxToPlg.table, r.vtxToPlg.table) || !SameRows(t.edgToPlg.table, r.edgToPlg.table)) {
        return testing::AssertionFailure() << "a key-ordered table differs";
    }
    // The edges of one edge hash key, in their bucket list's order.
    for (long k = 0; k < t.edgToPlg.table.hashSize; ++k) {
        for (int i = 0; i < t.edgToPlg.table.elemTable.rowLen[k]; ++i) {
            const auto &x = t.edgToPlg.table.elemTable[k][i].value->edges;
            const auto &y = r.edgToPlg.table.elemTable[k][i].value->edges;
            const GxListItem<GxShellEdgToPlgTablePolygonList> *a = x.FindNext(nullptr), *b = y.FindNext(nullptr);
            for (; a && b; a = x.FindNext(a), b = y.FindNext(b)) {
                if (a->payload.edgeVertex[0] != b->payload.edgeVertex[0] ||
                    a->payload.edgeVertex[1] != b->payload.edgeVertex[1]) {
                    break;
                }
            }
            if (a || b) {
                return testing::AssertionFailure() << "edge bucket list " << k << "/" << i;
            }
        }
    }
    const auto &a = t.vtxToEdg.table, &b = r.vtxToEdg.table;
    if (a.hashSize != b.hashSize || a.nElem != b.nElem) {
        return testing::AssertionFailure()
               << "vertex-to-edge size " << a.hashSize << "/" << a.nElem << " against " << b.hashSize << "/" << b.nElem;
    }
    for (long k = 0; k < a.hashSize; ++k) {
        if (a.buckets[k].GetN() != b.buckets[k].GetN()) {
            return testing::AssertionFailure() << "vertex-to-edge bucket " << k;
        }
        for (long i = 0; i < a.buckets[k].GetN(); ++i) {
            const auto &x = a.buckets[k][i], &y = b.buckets[k][i];
            bool same = x.key[0] == y.key[0] && x.values.GetN() == y.values.GetN();
            for (long j = 0; same && j < x.values.GetN(); ++j) {
                same = x.values[j].connectedVertex == y.values[j].connectedVertex &&
                       x.values[j].useCount == y.values[j].useCount;
            }
            if (!same) {
                return testing::AssertionFailure() << "vertex-to-edge entry " << k << "/" << i;
            }
        }
    }
    for (VH v : s.AllVertex()) {
        const GxArray<PH, 1> *x = t.FindPolygonListByVertex(s, v), *y = r.FindPolygonListByVertex(s, v);
        if ((x == nullptr) != (y == nullptr) ||
            (x && (x->GetN() != y->GetN() || !std::equal(x->GetArray(), x->GetArray() + x->GetN(), y->GetArray())))) {
            return testing::AssertionFailure() << "polygons of vertex " << v.GetRawIndex();
        }
    }
    GxShellEdgeEnumHandle x = nullptr, y = nullptr;
    for (;;) {
        const GXRESULT rx = t.FindNextEdge(s, x), ry = r.FindNextEdge(s, y);
        if (rx != ry) {
            return testing::AssertionFailure() << "edge counts differ";
        }
        if (rx != GXOK) {
            break;
        }
        const GxArray<PH, 2> *px = t.FindPolygonListByEdge(s, x), *py = r.FindPolygonListByEdge(s, y);
        if (t.GetEdge(s, x)[0] != r.GetEdge(s, y)[0] || t.GetEdge(s, x)[1] != r.GetEdge(s, y)[1] ||
            px->GetN() != py->GetN() || !std::equal(px->GetArray(), px->GetArray() + px->GetN(), py->GetArray())) {
            return testing::AssertionFailure() << "edge chain differs";
        }
    }
    return testing::AssertionSuccess();
}

// A table filled by the single steps of attaching: size for the shell,
// every vertex, then every polygon in turn.
void FillStepByStep(GxShellSearchTable &r, const GxShell &s)
{
    r.ResizeForShell(s);
    for (VH v : s.AllVertex()) {
        r.AddVertex(s, v);
    }
    for (PH p : s.AllPolygon()) {
        r.AddPolygon(s, p);
    }
}

// Attaching fills the sub-tables all at once; the result must be what the
// attach sequence of single steps gives.
testing::AssertionResult SameAsStepByStep(const GxShell &s, const GxShellSearchTable &t, int minSize, int maxSize)
{
    GxShellSearchTable r;
    if (maxSize > 0) {
        r.EnableAutoResizing(minSize, maxSize);
    }
    FillStepByStep(r, s);
    return SameTables(s, t, r);
}

TEST(ShellSearchTableAttach, FillsEveryTableAsStepByStepAdding)
{
    class FarKeyShell : public GxShell {
    public:
        FarKeyShell() { searchKeySeed = 0x3ffff000u; }
    };
    struct Case {
        const char *name;
        bool farKeys, degenerate;
        int minSize, maxSize;
    };
    const Case cases[] = {
        {"torus", false, false, 0, 0},
        {"degenerate polygons", false, true, 0, 0},
        {"keys past the bucket count", true, true, 0, 0},
        {"bounded resizing", false, true, 4, 200},
        {"bounded below the start", false, false, 2, 16},
    };
    for (const Case &c : cases) {
        FarKeyShell far;
        GxShell near;
        GxShell &s = c.farKeys ? static_cast<GxShell &>(far) : near;
        const TestTorus torus = AddTestTorus(s, 9, 13);
        if (c.degenerate) {
            const VH a = torus.vertex[0], b = torus.vertex[5], d = torus.vertex[40];
            const VH quad[4] = {a, a, b, d};
            const VH pair[2] = {b, a};
            s.AddPolygonH(0, quad);
            s.AddPolygonH(1, quad);
            s.AddPolygonH(2, pair);
            s.AddPolygonH(4, quad);
            s.DeletePolygon(torus.face[7]);
        }
        GxShellSearchTable t;
        if (c.maxSize > 0) {
            t.EnableAutoResizing(c.minSize, c.maxSize);
        }
        GXRESULT res = GXERR;
        const std::string printed = CapturedStdout([&] { res = s.AttachSearchTable(&t); });
        ASSERT_EQ(res, GXOK) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_TRUE(SameAsStepByStep(s, t, c.minSize, c.maxSize)) << c.name;
        EXPECT_TRUE(Consistent(s, t)) << c.name;
    }
}

// Meshes large enough that attaching takes the sub-tables' storage from
// large blocks (edge entries in one block, pools and row tables past 2 MB),
// and a fan whose centre is found through its side index: the filled table
// is still the one of single steps.
TEST(ShellSearchTableAttach, LargeMeshesFillAsStepByStepAdding)
{
    struct Case {
        const char *name;
        int torus, fan;
    };
    const Case cases[] = {{"torus", 160, 0}, {"fan", 0, 3000}};
    for (const Case &c : cases) {
        GxShell s;
        if (c.torus > 0) {
            AddTestTorus(s, c.torus, c.torus);
        }
        if (c.fan > 0) {
            const VH centre = s.AddVertexH(GxVec3(0, 0, 0));
            VH prev = s.AddVertexH(GxVec3(1, 0, 0));
            for (int i = 1; i <= c.fan; ++i) {
                const VH next = s.AddVertexH(GxVec3(std::cos(i * 1e-3), std::sin(i * 1e-3), 0));
                const VH tri[3] = {centre, prev, next};
                s.AddPolygonH(3, tri);
                prev = next;
            }
        }
        GxShellSearchTable t;
        ASSERT_EQ(s.AttachSearchTable(&t), GXOK) << c.name;
        EXPECT_TRUE(SameAsStepByStep(s, t, 0, 0)) << c.name;
    }
}

// ---------------------------------------------------------------- queries

// ModifyPolygon moves the listings of what both vertex lists share in
// place; the table must still be the one of deleting the polygon before the
// change and adding it after (a second table kept so by hand), with the same
// messages. Shells: a closed torus (shared edges), polygons with vertices of
// their own (edges and vertices of one polygon only), a fan whose centre
// has a side index, and tables with bounded resizing that resize on the way.
TEST(ShellSearchTableModify, ModifyingAPolygonLeavesTheTableOfDeleteAndAdd)
{
    typedef std::vector<VH> List;
    struct Edit {
        const char *name;
        // The new list from the old one; `fresh` makes a new vertex.
        List (*make)(const List &old, const std::function<VH()> &fresh);
    };
    const Edit edits[] = {
        {"split the first edge",
         [](const List &o, const std::function<VH()> &f) {
             List n = o;
             n.insert(n.begin() + 1, f());
             return n;
         }},
        {"split the closing edge",
         [](const List &o, const std::function<VH()> &f) {
             List n = o;
             n.push_back(f());
             return n;
         }},
        {"same list", [](const List &o, const std::function<VH()> &) { return o; }},
        {"rotated",
         [](const List &o, const std::function<VH()> &) {
             List n(o.begin() + 1, o.end());
             n.push_back(o[0]);
             return n;
         }},
        {"reversed", [](const List &o, const std::function<VH()> &) { return List(o.rbegin(), o.rend()); }},
        {"one vertex dropped", [](const List &o, const std::function<VH()> &) { return List(o.begin() + 1, o.end()); }},
        {"one vertex swapped",
         [](const List &o, const std::function<VH()> &f) {
             List n = o;
             n[1] = f();
             return n;
         }},
        {"a vertex repeated",
         [](const List &o, const std::function<VH()> &) {
             List n = o;
             n.push_back(o[1]);
             return n;
         }},
        {"two vertices", [](const List &o, const std::function<VH()> &) { return List(o.begin(), o.begin() + 2); }},
        {"all new",
         [](const List &o, const std::function<VH()> &f) {
             List n;
             for (std::size_t i = 0; i < o.size(); ++i) {
                 n.push_back(f());
             }
             return n;
         }},
    };
    enum Shape { torus, loose, fan };
    struct Setup {
        const char *name;
        Shape shape;
        int minSize, maxSize;
        // 1: the polygon is first taken off the edge-to-polygon tables,
        // 2: off the polygon key tables, so that the change reports it;
        // 3: its first edge is taken off its second vertex's side of the
        // vertex-to-edge tables, so that adding the edge back reports it.
        int broken;
    };
    const Setup setups[] = {
        {"torus", torus, 0, 0, 0},
        {"loose polygons", loose, 0, 0, 0},
        {"fan", fan, 0, 0, 0},
        {"bounded torus", torus, 2, 8, 0},
        {"bounded loose", loose, 1, 4, 0},
        {"edge listing gone", torus, 0, 0, 1},
        {"polygon key gone", loose, 0, 0, 2},
        {"one-sided edge", torus, 0, 0, 3},
    };
    for (const Setup &u : setups) {
        bool sawMessages = false;
        for (const Edit &e : edits) {
            const std::string name = std::string(u.name) + ", " + e.name;
            GxShell s;
            std::vector<PH> edited;
            if (u.shape == torus) {
                const TestTorus tt = AddTestTorus(s, 5, 6);
                edited = {tt.face[0], tt.face[1], tt.face[17]};
            } else {
                // Rings of their own, one longer than the buckets are
                // many; or a fan of 40.
                const int count = u.shape == loose ? 6 : 1;
                for (int k = 0; k < count; ++k) {
                    const int m = u.shape == fan ? 40 : k == 2 ? 80 : 12;
                    List ring;
                    for (int i = 0; i < m; ++i) {
                        const double w = 6.283185307179586 * i / m;
                        ring.push_back(s.AddVertexH(GxVec3(std::cos(w), std::sin(w), k)));
                    }
                    if (u.shape == loose) {
                        edited.push_back(s.AddPolygonH(m, ring.data()));
                        continue;
                    }
                    const VH centre = s.AddVertexH(GxVec3(0, 0, 1));
                    for (int i = 0; i < m; ++i) {
                        const VH tri[3] = {centre, ring[i], ring[(i + 1) % m]};
                        const PH p = s.AddPolygonH(3, tri);
                        if (i % 13 == 0) {
                            edited.push_back(p);
                        }
                    }
                }
            }
            GxShellSearchTable t, r;
            if (u.maxSize > 0) {
                t.EnableAutoResizing(u.minSize, u.maxSize);
                r.EnableAutoResizing(u.minSize, u.maxSize);
            }
            ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
            FillStepByStep(r, s);
            ASSERT_TRUE(SameTables(s, t, r)) << name;
            for (PH p : edited) {
                if (u.broken == 1) {
                    t.edgToPlg.DeletePolygon(s, p);
                    r.edgToPlg.DeletePolygon(s, p);
                } else if (u.broken == 2) {
                    t.plgToPlg.DeletePolygon(s, p);
                    r.plgToPlg.DeletePolygon(s, p);
                }
                const GxArray<VH, 4> held = s.GetPolygonVertex(p);
                const List old(held.GetArray(), held.GetArray() + held.GetN());
                if (u.broken == 3) {
                    const unsigned int kb = s.GetSearchKey(old[1]);
                    for (GxShellSearchTable *x : {&t, &r}) {
                        const GxArray<GxShellVtxToEdgTableElem, 8> *side = x->FindEdge(s, old[1]);
                        for (long i = 0; side && i < side->GetN(); ++i) {
                            if ((*side)[i].connectedVertex == old[0]) {
                                x->vtxToEdg.table.DeleteValueAt(&kb, i);
                                break;
                            }
                        }
                    }
                }
                const List now = e.make(old, [&] {
                    const VH v = s.AddVertexH(GxVec3(0.5, 0.5, 0.5));
                    r.AddVertex(s, v);
                    return v;
                });
                std::string expected = CapturedStdout([&] { r.DeletePolygon(s, p); });
                const std::string printed = CapturedStdout(
                    [&] { EXPECT_EQ(s.ModifyPolygon(p, static_cast<long>(now.size()), now.data()), GXOK) << name; });
                expected += CapturedStdout([&] { r.AddPolygon(s, p); });
                EXPECT_EQ(printed, expected) << name;
                if (u.broken == 0) {
                    EXPECT_EQ(printed, "") << name;
                }
                sawMessages = sawMessages || !printed.empty();
                ASSERT_TRUE(SameTables(s, t, r)) << name;
            }
        }
        EXPECT_EQ(sawMessages, u.broken != 0) << u.name;
    }
}

TEST(ShellSearchTableQuery, NeighboursOfAClosedMeshAreSymmetric)
{
    GxShell s;
    GxShellSearchTable t;
    const TestTorus torus = AddTestTorus(s, 6, 5);
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    EXPECT_EQ(t.GetNumEdge(s), 3 * static_cast<int>(torus.face.size()) / 2);
    for (PH p : torus.face) {
        std::set<int> seen;
        for (long i = 0; i < 3; ++i) {
            const PH q = t.GetNeighborPolygon(s, p, i);
            ASSERT_NE(q, PH());
            EXPECT_NE(q, p);
            seen.insert(q.GetRawIndex());
            EXPECT_EQ(t.CheckPolygonNeighbor(q, p, s), GXTRUE);
            VH edge[2];
            ASSERT_EQ(t.GetSharedEdge(edge, s, p, q), GXOK);
            // In p's direction: edge i of p.
            const GxArray<VH, 4> v = s.GetPolygonVertex(p);
            EXPECT_EQ(edge[0], v[i]);
            EXPECT_EQ(edge[1], v[(i + 1) % 3]);
            EXPECT_EQ(t.GetNeighborPolygon(s, q, edge[1], edge[0]), p);
        }
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_EQ(t.GetNeighborPolygon(s, p, 3), PH());
        EXPECT_EQ(t.GetNeighborPolygon(s, p, -1), PH());
    }
    // Every vertex of the torus has six neighbours and six triangles.
    GxArray<VH, 16> ring;
    for (VH v : torus.vertex) {
        EXPECT_EQ(t.GetConnectedVertexList(ring, s, v), GXOK);
        EXPECT_EQ(ring.GetN(), 6);
        EXPECT_EQ(t.GetNumPolygonUsingVertex(s, v), 6);
    }
}

TEST(ShellSearchTableQuery, BoundaryThreeWayEdgeAndUnknownItems)
{
    GxShell s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(0, 1, 0)),
             d = s.AddVertexH(GxVec3(0, -1, 0)), e = s.AddVertexH(GxVec3(0, 0, 1)),
             lone = s.AddVertexH(GxVec3(5, 5, 5));
    const VH t1[3] = {a, b, c}, t2[3] = {b, a, d}, t3[3] = {a, b, e};
    const PH p1 = s.AddPolygonH(3, t1), p2 = s.AddPolygonH(3, t2);
    // Edge a-b between p1 and p2; b-c is an open boundary.
    EXPECT_EQ(t.GetNeighborPolygon(s, p1, 0), p2);
    EXPECT_EQ(t.GetNeighborPolygon(s, p1, 1), PH());
    VH edge[2];
    EXPECT_EQ(t.GetSharedEdge(edge, s, p2, p1), GXOK);
    EXPECT_EQ(edge[0], b);
    EXPECT_EQ(edge[1], a);
    // A third polygon on a-b: no neighbour across it any more.
    const PH p3 = s.AddPolygonH(3, t3);
    EXPECT_EQ(t.GetNeighborPolygon(s, p1, 0), PH());
    EXPECT_EQ(t.GetNumPolygonUsingEdge(s, a, b), 3);
    EXPECT_EQ(t.GetSharedEdge(edge, s, p3, p1), GXOK);
    EXPECT_EQ(edge[0], a);
    EXPECT_EQ(edge[1], b);
    // A quadrilateral on b-c: the edge comes in the triangle's direction.
    const VH q4[4] = {c, b, e, lone};
    const PH quad = s.AddPolygonH(4, q4);
    EXPECT_EQ(t.GetSharedEdge(edge, s, quad, p1), GXOK);
    EXPECT_EQ(edge[0], b);
    EXPECT_EQ(edge[1], c);
    EXPECT_EQ(s.DeletePolygon(quad), GXOK);
    // Nothing known: null answers, no message.
    int n = 7, nByVertex = 7;
    const PH *list = &p1, *listByVertex = &p1;
    GXRESULT byVertex = GXOK, byKeys = GXOK, ringFound = GXERR, shared = GXOK, edgeOfNone = GXOK;
    const GxArray<PH, 2> *byEdge = nullptr, *byNone = nullptr;
    VH found = a;
    PH foundPolygon = p1, neighbour = p1;
    GxArray<VH, 16> ring;
    GxShellEdgeEnumHandle none = nullptr;
    int usingNone = -1;
    unsigned int k1 = 5, k2 = 6;
    const std::string printed = CapturedStdout([&] {
        byVertex = t.FindPolygonListByVertex(n, list, s, lone);
        nByVertex = n;
        listByVertex = list;
        byEdge = t.FindPolygonListByEdge(s, c, d);
        byKeys = t.FindPolygonListByEdge(n, list, s, s.GetSearchKey(c), s.GetSearchKey(e));
        found = t.FindVertex(s, 999999);
        foundPolygon = t.FindPolygon(s, s.GetSearchKey(a));
        neighbour = t.GetNeighborPolygon(s, PH(), 0);
        ringFound = t.GetConnectedVertexList(ring, s, lone);
        shared = t.GetSharedEdge(edge, s, p1, PH());
        byNone = t.FindPolygonListByEdge(s, none);
        usingNone = t.GetNumPolygonUsingEdge(s, none);
        edgeOfNone = t.GetEdge(k1, k2, s, none);
    });
    EXPECT_EQ(byVertex, GXERR);
    EXPECT_EQ(nByVertex, 0);
    EXPECT_EQ(listByVertex, nullptr);
    EXPECT_EQ(byEdge, nullptr);
    EXPECT_EQ(byKeys, GXERR);
    EXPECT_EQ(found, VH());
    EXPECT_EQ(foundPolygon, PH());
    EXPECT_EQ(neighbour, PH());
    EXPECT_EQ(ringFound, GXOK);
    EXPECT_EQ(ring.GetN(), 0);
    EXPECT_EQ(shared, GXERR);
    EXPECT_EQ(edge[0], VH());
    EXPECT_EQ(edge[1], VH());
    EXPECT_EQ(byNone, nullptr);
    EXPECT_EQ(usingNone, 0);
    EXPECT_EQ(edgeOfNone, GXERR);
    EXPECT_EQ(k1, 5u);
    EXPECT_EQ(printed, "");
    // By keys, in either order.
    EXPECT_EQ(t.GetNumPolygonUsingEdge(s, s.GetSearchKey(c), s.GetSearchKey(a)), 1);
    // Enumeration from either end, and the keys of an edge.
    GxShellEdgeEnumHandle h = nullptr;
    ASSERT_EQ(t.FindPrevEdge(s, h), GXOK);
    EXPECT_EQ(t.GetEdge(k1, k2, s, h), GXOK);
    EXPECT_EQ(std::minmax(k1, k2), std::minmax(s.GetSearchKey(e), s.GetSearchKey(b)));
    ASSERT_EQ(t.RewindEdgeEnumHandle(s, h), GXOK);
    EXPECT_EQ(t.GetEdge(s, h)[0], c);
    EXPECT_EQ(t.GetEdge(s, h)[1], a);
}

// Edges (2, 3) and (1, 5) by vertex key share the edge hash key
// 2 + 3 + 2 = 1 + 5 + 1, so they meet in one bucket list.
TEST(ShellSearchTableQuery, EdgesOfOneHashKeyAreToldApart)
{
    GxShell s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    VH v[6];
    for (int k = 1; k <= 5; ++k) {
        v[k] = s.AddVertexH(GxVec3(k, 0, 0));
        ASSERT_EQ(s.GetSearchKey(v[k]), static_cast<unsigned int>(k));
    }
    const VH e23[2] = {v[2], v[3]}, e15[2] = {v[1], v[5]};
    const PH p = s.AddPolygonH(2, e23);
    EXPECT_EQ(t.FindPolygonListByEdge(s, 1u, 5u), nullptr);
    EXPECT_EQ(t.FindPolygonListByEdge(s, v[5], v[1]), nullptr);
    ASSERT_NE(t.FindPolygonListByEdge(s, 3u, 2u), nullptr);
    const PH q = s.AddPolygonH(2, e15);
    EXPECT_EQ(t.GetNumPolygonUsingEdge(s, v[1], v[5]), 2);
    EXPECT_EQ((*t.FindPolygonListByEdge(s, 5u, 1u))[0], q);
    EXPECT_EQ((*t.FindPolygonListByEdge(s, v[2], v[3]))[1], p);
    EXPECT_EQ(t.edgToPlg.table.nElem, 1);
    EXPECT_EQ(s.DeletePolygon(p), GXOK);
    EXPECT_EQ(t.FindPolygonListByEdge(s, v[2], v[3]), nullptr);
    EXPECT_TRUE(Consistent(s, t));
}

TEST(ShellSearchTableQuery, PolygonsByVertexList)
{
    GxShell s;
    GxShellSearchTable t;
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    VH v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = s.AddVertexH(GxVec3(i, i * i, 0));
    }
    const VH tri[3] = {v[0], v[1], v[2]}, quad[4] = {v[2], v[3], v[4], v[5]};
    const VH degenerate[3] = {v[0], v[0], v[1]}, doubled[3] = {v[3], v[3], v[4]};
    const PH pt = s.AddPolygonH(3, tri), pq = s.AddPolygonH(4, quad);
    const PH pd = s.AddPolygonH(3, degenerate), pdd = s.AddPolygonH(3, doubled);
    // Marks that must survive every search.
    int mark = 100;
    for (VH h : s.AllVertex()) {
        s.GetVertex(h)->freeAttribute4 = mark++;
    }
    for (PH h : s.AllPolygon()) {
        s.GetPolygon(h)->freeAttribute4 = mark++;
    }
    struct Case {
        std::vector<VH> given;
        std::vector<PH> found;
    } cases[] = {
        {{v[2], v[0], v[1]}, {pt}},
        {{v[1], v[2], v[0]}, {pt}},
        {{v[2], v[3], v[4]}, {}},
        {{v[5], v[4], v[3], v[2]}, {pq}},
        // A polygon through fewer distinct vertices is no match.
        {{v[0], v[1], v[5]}, {}},
        {{v[0], v[1], v[2], v[2]}, {}},
        // Repeated vertices match a polygon that repeats them as often.
        {{v[1], v[0], v[0]}, {pd}},
        {{v[0], v[1], v[1]}, {}},
        {{v[4], v[3], v[3]}, {pdd}},
        {{v[3], v[3], v[4], v[5]}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        GxArray<PH, 16> result;
        const int n = static_cast<int>(c.given.size());
        EXPECT_EQ(t.FindPolygonListByVertexList(result, s, n, c.given.data()), c.found.empty() ? GXERR : GXOK);
        EXPECT_EQ(std::vector<PH>(result.GetArray(), result.GetArray() + result.GetN()), c.found);
        EXPECT_EQ(t.CheckPolygonExist(s, n, c.given.data()), c.found.empty() ? GXFALSE : GXTRUE);
    }
    mark = 100;
    for (VH h : s.AllVertex()) {
        EXPECT_EQ(s.GetVertex(h)->freeAttribute4, mark++);
    }
    for (PH h : s.AllPolygon()) {
        EXPECT_EQ(s.GetPolygon(h)->freeAttribute4, mark++);
    }
}

// ---------------------------------------------------------------- sub-tables

// A polygon whose vertex list changed behind the tables' back: the deletes
// report the vertex or edge they cannot find, and still take the polygon off
// every other vertex and edge instead of leaving it listed there.
TEST(ShellSearchSubTables, DeletesGoOnPastAMissingEntry)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(0, 1, 0)),
             x = s.AddVertexH(GxVec3(0, 0, 1));
    const VH before[3] = {a, b, c};
    const PH p = s.AddPolygonH(3, before);
    GxShellVtxToPlgTable vp(16);
    GxShellEdgToPlgTable ep(16);
    vp.AddPolygon(s, p);
    ep.AddPolygon(s, p);
    s.GetPolygon(p)->vertexList[0] = x; // now (x, b, c)

    GXRESULT res = GXOK;
    std::string printed = CapturedStdout([&] { res = vp.DeletePolygon(s, p); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShellVtxToPlgTable::DeletePolygon()\n  Cannot find an entry\n");
    EXPECT_EQ(vp.FindPolygonList(s, b), nullptr);
    EXPECT_EQ(vp.FindPolygonList(s, c), nullptr);
    EXPECT_NE(vp.FindPolygonList(s, a), nullptr);

    // Walk of (x, b, c): c-x and x-b are unknown, b-c goes.
    res = GXOK;
    printed = CapturedStdout([&] { res = ep.DeletePolygon(s, p); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShellEdgToPlgTable::DeletePolygon()\n  Cannot find a polygon to be deleted(2)\n"
                       "GxShellEdgToPlgTable::DeletePolygon()\n  Cannot find a polygon to be deleted(2)\n");
    EXPECT_EQ(ep.GetEdgToPlgTable(s, b, c), nullptr);
    EXPECT_EQ(ep.GetNumEdge(), 2);

    // An edge that lists other polygons only: the third message form.
    const VH q1[3] = {b, c, x};
    const PH q = s.AddPolygonH(3, q1);
    ep.AddPolygon(s, q);
    res = GXOK;
    const std::string out = CapturedStdout([&] { res = ep.DeletePolygon(s, p); });
    EXPECT_EQ(res, GXERR);
    EXPECT_NE(out.find("  Cannot find a polygon to be deleted(0) 1 1\nLIST " + std::to_string(s.GetSearchKey(q)) +
                       "\nWANT " + std::to_string(s.GetSearchKey(p)) + "\n"),
              std::string::npos)
        << out;
}

TEST(ShellSearchSubTables, OneSidedVertexToEdgeEntries)
{
    GxShell s;
    const VH a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)), c = s.AddVertexH(GxVec3(2, 0, 0));
    GxShellVtxToEdgTable ve(16);
    // a knows b, b does not know a.
    GxShellVtxToEdgTableElem half;
    half.connectedVertex = b;
    half.useCount = 1;
    const unsigned int ka = s.GetSearchKey(a);
    ve.table.AddElement(1, &ka, half);
    GXRESULT res = GXOK;
    std::string printed = CapturedStdout([&] { res = ve.AddEdge(s, a, b); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShellVtxToEdgTable::AddEdge()\n  Detected a conflict in the table.\n");
    // The refused edge left the count as it was.
    EXPECT_EQ((*ve.FindEdge(s, a))[0].useCount, 1);
    // Deleting between vertices without values is a silent GXERR.
    res = GXOK;
    printed = CapturedStdout([&] { res = ve.DeleteEdge(s, b, c); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
    // A proper edge goes in both directions and leaves with its last use;
    // the table shrinks on the way, so b's side is looked up afresh.
    EXPECT_EQ(ve.AddEdge(s, b, c), GXOK);
    EXPECT_EQ(ve.AddEdge(s, c, b), GXOK);
    EXPECT_EQ((*ve.FindEdge(s, c))[0].useCount, 2);
    EXPECT_EQ(ve.DeleteEdge(s, b, c), GXOK);
    EXPECT_EQ(ve.DeleteEdge(s, c, b), GXOK);
    EXPECT_EQ(ve.FindEdge(s, b), nullptr);
    EXPECT_EQ(ve.FindEdge(s, c), nullptr);
}

TEST(ShellSearchSubTables, DiagnosticsReportATableOutOfStep)
{
    GxTestStillClock still;
    GxShell s;
    GxShellSearchTable t;
    AddTestTorus(s, 3, 3);
    ASSERT_EQ(s.AttachSearchTable(&t), GXOK);
    GXRESULT res = GXERR;
    const std::string good = CapturedStdout([&] { res = t.SelfDiagnostic(s); });
    EXPECT_EQ(res, GXOK);
    for (const char *header : {"**** Self Diagnostics Vertex Search Key to Vertex Handle Table ****\n",
                               "**** Self Diagnostics Vertex To Edge Table ****\n",
                               "**** Self Diagnostics Polygon Search Key to Polygon Handle Table ****\n",
                               "**** Self Diagnostics Vertex To Polygon List Table ****\n",
                               "**** Self Diagnostics Edge To Polygon List Table ****\n"}) {
        EXPECT_NE(good.find(header), std::string::npos) << header;
    }
    EXPECT_EQ(good.find("Cannot"), std::string::npos);
    EXPECT_EQ(good.find("corrupted"), std::string::npos);

    // Changed behind the table's back: a new polygon it never saw, with an
    // edge from vertex (0, 0) to vertex (1, 2) that the torus lacks.
    s.DetachSearchTable();
    const VH tri[3] = {s.GetVertexHandleFromId(0), s.GetVertexHandleFromId(5), s.GetVertexHandleFromId(1)};
    const PH p = s.AddPolygonH(3, tri);
    res = GXOK;
    const std::string bad = CapturedStdout([&] { res = t.SelfDiagnostic(s); });
    EXPECT_EQ(res, GXERR);
    EXPECT_NE(bad.find("  Cannot find correct polygon Key=" + std::to_string(s.GetSearchKey(p)) + "\n"),
              std::string::npos);
    EXPECT_NE(bad.find("Vertex To Edge Table is corrupted (3)\n"), std::string::npos);
    EXPECT_NE(bad.find("  Cannot find polygon from its own edge(2)\n"), std::string::npos);
}

TEST(ShellSearchBadArguments, VertexListSearchOfAMissingListFindsNothing)
{
    GxShell s;
    AddTestCube(s);
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    const std::string before = ShellState(s);
    GxArray<GxShellPolygonHandle, 4> found;
    found.Append(GxShellPolygonHandle());
    EXPECT_EQ(table.FindPolygonListByVertexList(found, s, 4, nullptr), GXERR);
    EXPECT_EQ(found.GetN(), 0);
    EXPECT_EQ(table.CheckPolygonExist(s, 4, nullptr), GXFALSE);
    EXPECT_EQ(ShellState(s), before);
    s.DetachSearchTable();
}
