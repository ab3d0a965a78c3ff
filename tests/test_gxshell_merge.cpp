// test_gxshell_merge.cpp -- merging coincident vertices through a lattice
// (the pair rule, block borders, all vertices at one point, frozen
// polygons, large crowded blocks against a direct computation) and the
// polygons a segment or ray crosses, through a lattice and without one.
#include "gxshell.h"

#include "gxshelllattice.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Merge with the progress lines and lattice messages kept out of the log.
int Merge(GxShell &s, int nx, int ny, int nz)
{
    int nDeleted = -1;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = s.DeleteVertexAtTheSamePosition(nDeleted, nx, ny, nz); });
    EXPECT_EQ(res, GXOK);
    return nDeleted;
}

// The vertices of every polygon, in order, as positions.
std::vector<std::vector<std::tuple<double, double, double>>> Outlines(const GxShell &s)
{
    std::vector<std::vector<std::tuple<double, double, double>>> all;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        GxArray<GxVec3, 4> pos;
        s.GetVertexListOfPolygon(pos, h);
        std::vector<std::tuple<double, double, double>> one;
        for (long i = 0; i < pos.GetN(); ++i) {
            one.emplace_back(pos[i].x(), pos[i].y(), pos[i].z());
        }
        all.push_back(one);
    }
    return all;
}

TEST(ShellMerge, ThreeCoincidentVerticesEndOnTheSmallestSlot)
{
    GxShell s;
    // Slots 0 and 1 are freed first, so c (created first, slot 2) is the
    // largest; a and b then take the freed slots.
    const GxShellVertexHandle d0 = s.AddVertexH(GxVec3(9, 9, 9));
    const GxShellVertexHandle d1 = s.AddVertexH(GxVec3(8, 9, 9));
    const GxShellVertexHandle c = s.AddVertexH(GxVec3(1, 1, 1));
    s.DeleteVertex(d0);
    s.DeleteVertex(d1);
    const GxShellVertexHandle b = s.AddVertexH(GxVec3(1, 1, 1 + 4e-6));
    const GxShellVertexHandle a = s.AddVertexH(GxVec3(1 + 3e-6, 1, 1));
    ASSERT_LT(std::min(a, b), c);
    const GxShellVertexHandle low = std::min(a, b);
    const GxShellVertexHandle p = s.AddVertexH(GxVec3(0, 0, 0));
    const GxShellVertexHandle q = s.AddVertexH(GxVec3(2, 0, 0));
    const GxShellVertexHandle t1[3] = {c, p, q}, t2[3] = {p, a, q}, t3[3] = {q, p, b};
    const GxShellPolygonHandle h1 = s.AddPolygonH(3, t1), h2 = s.AddPolygonH(3, t2), h3 = s.AddPolygonH(3, t3);

    EXPECT_EQ(Merge(s, 3, 3, 3), 2);
    EXPECT_EQ(s.GetNumVertex(), 3);
    EXPECT_EQ(s.GetVertexListOfPolygon(h1)[0], low);
    EXPECT_EQ(s.GetVertexListOfPolygon(h2)[1], low);
    EXPECT_EQ(s.GetVertexListOfPolygon(h3)[2], low);
    EXPECT_EQ(s.GetVertexReferenceCount(low), 3);
    EXPECT_EQ(s.FindVertexMapping(low), low);
    EXPECT_EQ(s.FindVertexMapping(p), p);

    // Nothing left to merge: unchanged, nothing deleted.
    const auto before = Outlines(s);
    EXPECT_EQ(Merge(s, 3, 3, 3), 0);
    EXPECT_EQ(Outlines(s), before);
}

TEST(ShellMerge, BlockBordersAndBlockCounts)
{
    // Box x from 0 to 10, widened by 0.2 on each side: two blocks meet at
    // x = 5.
    GxShell s;
    const GxVec3 pts[] = {GxVec3(0, 0, 0),
                          GxVec3(10, 0, 0),
                          GxVec3(0, 1, 1),
                          GxVec3(5 - 3e-6, 0.5, 0.5),
                          GxVec3(5 + 3e-6, 0.5, 0.5),
                          GxVec3(4.9, 0.5, 0.5),
                          GxVec3(4.9 + 3e-6, 0.5, 0.5)};
    std::vector<GxShellVertexHandle> v;
    for (const GxVec3 &p : pts) {
        v.push_back(s.AddVertexH(p));
    }
    const GxShellVertexHandle t[3][3] = {{v[0], v[1], v[2]}, {v[3], v[4], v[0]}, {v[5], v[6], v[2]}};
    for (const auto &tri : t) {
        s.AddPolygonH(3, tri);
    }
    GxShell copy(s);
    // In different blocks: not merged; in one block: merged.
    EXPECT_EQ(Merge(s, 2, 1, 1), 1);
    EXPECT_EQ(s.GetNumVertex(), 6);
    // Counts below 1 are taken as 1: a single block merges both pairs.
    EXPECT_EQ(Merge(copy, 0, -3, 1), 2);
    EXPECT_EQ(copy.GetNumVertex(), 5);
}

TEST(ShellMerge, BlockCountsNoLatticeCanHoldCompareTheWholeShell)
{
    // Far more blocks than any machine holds: the lattice is refused before
    // anything is allocated (so this runs under the sanitizers too), and the
    // merge goes on over the whole shell, as for one block.
    const int counts[2][3] = {{INT_MAX, 1, 1}, {100000, 100000, 100000}};
    for (const auto &n : counts) {
        GxShell s;
        const GxVec3 p[3] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)};
        s.AddPolygonVertexH(3, p);
        s.AddPolygonVertexH(3, p);
        int nDeleted = -1;
        GXRESULT res = GXERR;
        const std::string printed =
            CapturedStdout([&] { res = s.DeleteVertexAtTheSamePosition(nDeleted, n[0], n[1], n[2]); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(nDeleted, 3);
        EXPECT_EQ(s.GetNumVertex(), 3);
        EXPECT_NE(printed.find("GxLattice3d::Create()\n  Low memory warning!!\n"), std::string::npos);
    }
}

TEST(ShellMerge, ModelsTooLargeForTheLatticeMergeWithoutItsRefusal)
{
    // Beyond 2^36 the lattice refuses the shell; the merge compares the
    // whole shell instead, and says nothing of the lattice.
    for (const double at : {1e6, 1e11}) {
        SCOPED_TRACE(at);
        GxShell s;
        const GxVec3 p[3] = {GxVec3(at, at, at), GxVec3(at + 1, at, at), GxVec3(at, at + 1, at)};
        s.AddPolygonVertexH(3, p);
        s.AddPolygonVertexH(3, p);
        int nDeleted = -1;
        GXRESULT res = GXERR;
        const std::string printed = CapturedStdout([&] { res = s.DeleteVertexAtTheSamePosition(nDeleted, 4, 4, 4); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(nDeleted, 3);
        EXPECT_EQ(s.GetNumVertex(), 3);
        EXPECT_EQ(printed.find("Lattice"), std::string::npos) << printed;
    }
}

TEST(ShellMerge, AllVerticesAtOnePoint)
{
    // The lattice has no room; the whole shell is compared by the pair rule.
    GxShell s;
    std::vector<GxShellPolygonHandle> plg;
    for (int k = 0; k < 3; ++k) {
        const GxVec3 p[3] = {GxVec3(1, 2, 3), GxVec3(1, 2, 3), GxVec3(1, 2, 3)};
        plg.push_back(s.AddPolygonVertexH(3, p));
    }
    const GxShellVertexHandle first = s.FindNextVertex(GxShellVertexHandle());
    EXPECT_EQ(Merge(s, 8, 8, 8), 8);
    ASSERT_EQ(s.GetNumVertex(), 1);
    for (GxShellPolygonHandle h : plg) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.GetVertexListOfPolygon(h)[i], first);
        }
    }
}

TEST(ShellMerge, FrozenPolygonsFollowTheMerge)
{
    GxShell s;
    const GxVec3 t1[3] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)};
    const GxVec3 t2[3] = {GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)};
    s.AddPolygonVertexH(3, t1);
    const GxShellPolygonHandle h2 = s.AddPolygonVertexH(3, t2);
    ASSERT_EQ(s.FreezePolygon(h2), GXOK);
    EXPECT_EQ(Merge(s, 2, 2, 2), 2);
    EXPECT_EQ(s.GetNumVertex(), 4);
    GXRESULT melted = GXERR;
    const std::string printed = CapturedStdout([&] { melted = s.MeltPolygon(h2); });
    EXPECT_EQ(printed, "");
    ASSERT_EQ(melted, GXOK);
    GxArray<GxVec3, 4> pos;
    s.GetVertexListOfPolygon(pos, h2);
    ExpectVec(pos[0], 1, 0, 0);
    ExpectVec(pos[2], 0, 1, 0);
    // The melted polygon shares the survivors with the first one.
    for (GxShellVertexHandle v : s.AllVertex()) {
        EXPECT_GE(s.GetVertexReferenceCount(v), 1);
    }
    EXPECT_EQ(s.GetVertexReferenceCount(s.GetVertexListOfPolygon(h2)[0]), 2);
}

// The rule applied pair by pair to all vertices of the shell in slot order
// (one block holding them all): the vertex each one ends on.
std::map<int, GxShellVertexHandle> ByThePairRule(const GxShell &s)
{
    std::vector<GxShellVertexHandle> v;
    std::vector<GxVec3> pos;
    std::map<int, GxShellVertexHandle> to;
    for (GxShellVertexHandle h : s.AllVertex()) {
        v.push_back(h);
        pos.push_back(s.GetVertexPosition(h));
        to[h.GetRawIndex()] = h;
    }
    for (size_t k = 0; k < v.size(); ++k) {
        for (size_t l = k + 1; l < v.size(); ++l) {
            if ((pos[k] - pos[l]).GetSquareLength() < GxTolerance * GxTolerance) {
                GxShellVertexHandle &mk = to[v[k].GetRawIndex()], &ml = to[v[l].GetRawIndex()];
                if (mk < ml) {
                    ml = mk;
                } else {
                    mk = ml;
                }
            }
        }
    }
    std::map<int, GxShellVertexHandle> final;
    for (GxShellVertexHandle h : v) {
        GxShellVertexHandle m = h;
        while (to[m.GetRawIndex()] != m) {
            m = to[m.GetRawIndex()];
        }
        final[h.GetRawIndex()] = m;
    }
    return final;
}

// Adds n triangles over the points, three at a time in turn (wrapping).
void AddTriangles(GxShell &s, const std::vector<GxVec3> &p, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        const GxVec3 t[3] = {p[(3 * k) % p.size()], p[(3 * k + 1) % p.size()], p[(3 * k + 2) % p.size()]};
        s.AddPolygonVertexH(3, t);
    }
}

// Degenerate groups merged through one block (or, all at one point, with no
// lattice) end as the rule applied pair by pair ends them: clusters of
// coincident vertices, exact and within the tolerance, alone and joined to
// others by vertices equal to only some of their neighbours.
TEST(ShellMerge, DegenerateGroupsMatchThePairRule)
{
    const double t = GxTolerance;
    struct Case {
        const char *name;
        std::function<void(GxShell &, std::mt19937 &)> make;
    };
    const Case cases[] = {
        {"crowded block",
         [](GxShell &s, std::mt19937 &rng) {
             std::uniform_int_distribution<int> cell(0, 5);
             std::uniform_real_distribution<double> jitter(-3e-6, 3e-6);
             std::vector<GxVec3> p;
             for (int k = 0; k < 1200; ++k) {
                 p.emplace_back(cell(rng) * 0.001 + jitter(rng), cell(rng) * 0.001, 0.0);
             }
             AddTriangles(s, p, 400);
         }},
        {"one point",
         [](GxShell &s, std::mt19937 &) { AddTriangles(s, std::vector<GxVec3>(1500, GxVec3(1, 2, 3)), 500); }},
        {"a cluster within a fifth of the tolerance, and a far corner",
         [t](GxShell &s, std::mt19937 &rng) {
             std::uniform_real_distribution<double> jitter(-0.1 * t, 0.1 * t);
             std::vector<GxVec3> p;
             for (int k = 0; k < 1500; ++k) {
                 p.push_back(GxVec3(0.5 + jitter(rng), 0.5 + jitter(rng), 0.5 + jitter(rng)));
             }
             p.push_back(GxVec3(1, 1, 1));
             AddTriangles(s, p, 501);
         }},
        {"a cluster at one point with a chain of steps of 0.6 tolerances from it",
         [t](GxShell &s, std::mt19937 &rng) {
             std::vector<GxVec3> p(900, GxVec3(0.5, 0.5, 0.5));
             for (int k = 1; k <= 60; ++k) {
                 p.insert(p.begin() + std::uniform_int_distribution<int>(0, static_cast<int>(p.size()))(rng), 1 + k % 3,
                          GxVec3(0.5 + 0.6 * t * k, 0.5, 0.5));
             }
             AddTriangles(s, p, p.size() / 3);
         }},
        {"three clusters in a row 0.7 tolerances apart, their vertices mixed",
         [t](GxShell &s, std::mt19937 &rng) {
             std::uniform_int_distribution<int> which(0, 2);
             std::vector<GxVec3> p;
             for (int k = 0; k < 1500; ++k) {
                 p.push_back(GxVec3(0.5 + 0.7 * t * which(rng), 0.5, 0.5));
             }
             AddTriangles(s, p, 500);
         }},
        {"a hundred clusters within 0.3 tolerances, anywhere",
         [t](GxShell &s, std::mt19937 &rng) {
             std::uniform_real_distribution<double> at(0.0, 1.0), jitter(-0.15 * t, 0.15 * t);
             std::vector<GxVec3> p;
             for (int c = 0; c < 100; ++c) {
                 const GxVec3 centre(at(rng), at(rng), at(rng));
                 for (int k = 0; k < 15; ++k) {
                     p.push_back(centre + GxVec3(jitter(rng), jitter(rng), jitter(rng)));
                 }
             }
             AddTriangles(s, p, 500);
         }},
        {"points on a line 0.7 tolerances apart, each with a triangle of its own to two far corners",
         [t](GxShell &s, std::mt19937 &) {
             // Steps along the line in slot order: runs of one position
             // broken by their neighbours.
             const int steps[] = {0, 3, 2, 2, 3, 2, 0, 3, 2, 0, 0, 1, 2, 1, 2, 2, 2, 2, 0};
             std::vector<GxShellVertexHandle> v;
             for (int k : steps) {
                 v.push_back(s.AddVertexH(GxVec3(0.5 + 0.7 * t * k, 0.5, 0.5)));
             }
             const GxShellVertexHandle a = s.AddVertexH(GxVec3(9, 9, 9)), b = s.AddVertexH(GxVec3(9, 8, 9));
             for (GxShellVertexHandle h : v) {
                 const GxShellVertexHandle tri[3] = {h, a, b};
                 s.AddPolygonH(3, tri);
             }
         }},
        {"points on a lattice of 0.55 tolerances",
         [t](GxShell &s, std::mt19937 &rng) {
             std::uniform_int_distribution<int> step(0, 5);
             std::vector<GxVec3> p;
             for (int k = 0; k < 1500; ++k) {
                 p.push_back(GxVec3(0.55 * t * step(rng), 0.55 * t * step(rng), 0.55 * t * step(rng)));
             }
             AddTriangles(s, p, 500);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        GxShell s;
        c.make(s, rng);
        // In the large ones the first 50 triangles and their vertices are
        // deleted, then copies of the last 50 made: slot order differs from
        // creation order.
        std::vector<GxShellPolygonHandle> plg;
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            plg.push_back(h);
        }
        for (size_t k = 0; k < 50 && plg.size() > 100; ++k) {
            const GxShellVertexHandle *list = s.GetVertexListOfPolygon(plg[k]);
            const std::vector<GxShellVertexHandle> v(list, list + 3);
            s.DeletePolygon(plg[k]);
            for (GxShellVertexHandle h : v) {
                if (s.GetVertexReferenceCount(h) == 0) {
                    s.DeleteVertex(h);
                }
            }
        }
        for (size_t k = plg.size() - 50; k < plg.size() && plg.size() > 100; ++k) {
            GxArray<GxVec3, 4> p;
            s.GetVertexListOfPolygon(p, plg[k]);
            s.AddPolygonVertexH(3, p.GetArray());
        }

        const std::map<int, GxShellVertexHandle> final = ByThePairRule(s);
        std::vector<std::vector<GxShellVertexHandle>> expected;
        std::set<int> survivors;
        for (const auto &f : final) {
            survivors.insert(f.second.GetRawIndex());
        }
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            const GxShellVertexHandle *list = s.GetVertexListOfPolygon(h);
            expected.push_back(
                {final.at(list[0].GetRawIndex()), final.at(list[1].GetRawIndex()), final.at(list[2].GetRawIndex())});
        }
        EXPECT_EQ(Merge(s, 1, 1, 1), static_cast<int>(final.size() - survivors.size()));
        std::set<int> left;
        for (GxShellVertexHandle h : s.AllVertex()) {
            left.insert(h.GetRawIndex());
        }
        EXPECT_EQ(left, survivors);
        size_t k = 0;
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            const GxShellVertexHandle *list = s.GetVertexListOfPolygon(h);
            EXPECT_EQ(std::vector<GxShellVertexHandle>(list, list + 3), expected[k]) << k;
            ++k;
        }
    }
}

// ---- crossings ----

typedef std::vector<std::tuple<int, double, double, double>> Crossings;

Crossings Sorted(const GxArray<GxVec3> &itsc, const GxArray<GxShellPolygonHandle> &plHd)
{
    Crossings c;
    EXPECT_EQ(itsc.GetN(), plHd.GetN());
    for (long i = 0; i < itsc.GetN(); ++i) {
        c.emplace_back(plHd[i].GetRawIndex(), itsc[i].x(), itsc[i].y(), itsc[i].z());
    }
    std::sort(c.begin(), c.end());
    return c;
}

TEST(ShellRayCrossings, LatticeAndAllPolygonsAgree)
{
    GxShell s;
    AddTestSphere(s, 14, GxVec3(0.3, -0.2, 0.1));
    Merge(s, 8, 8, 8);
    GxShellLattice ltc(256);
    GXRESULT domain = GXERR;
    CapturedStdout([&] { domain = ltc.SetDomain(s, 6, 6, 6); });
    ASSERT_EQ(domain, GXOK);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    int total = 0;
    for (int k = 0; k < 200; ++k) {
        const GxVec3 p1(u(rng), u(rng), u(rng));
        // Half the segments run along an axis, ending far outside.
        const GxVec3 p2 = k % 2 ? GxVec3(u(rng), u(rng), u(rng)) : p1 + GxVec3(0, 0, 9);
        GxArray<GxVec3> i1, i2;
        GxArray<GxShellPolygonHandle> h1, h2;
        ASSERT_EQ(s.ShootFiniteRay(i1, h1, p1, p2, &ltc), GXOK);
        ASSERT_EQ(s.ShootFiniteRay(i2, h2, p1, p2, nullptr), GXOK);
        EXPECT_EQ(Sorted(i1, h1), Sorted(i2, h2)) << k;
        total += static_cast<int>(i1.GetN());
        for (long i = 0; i < i1.GetN(); ++i) {
            // Each crossing lies on the segment.
            const GxVec3 d = p2 - p1, w = i1[i] - p1;
            EXPECT_LT((d ^ w).GetLength() / d.GetLength(), 1e-9);
        }
    }
    EXPECT_GT(total, 50);

    // A lattice over another shell is no help: every polygon is tried.
    GxShell other;
    AddTestCube(other, GxVec3(5, 5, 5));
    GxShellLattice elsewhere(256);
    CapturedStdout([&] { elsewhere.SetDomain(other, 2, 2, 2); });
    GxArray<GxVec3> i1, i2;
    GxArray<GxShellPolygonHandle> h1, h2;
    s.ShootFiniteRay(i1, h1, GxVec3(0.35, -0.17, -3), GxVec3(0.35, -0.17, 3), &elsewhere);
    s.ShootFiniteRay(i2, h2, GxVec3(0.35, -0.17, -3), GxVec3(0.35, -0.17, 3), nullptr);
    EXPECT_GE(i1.GetN(), 2);
    EXPECT_EQ(Sorted(i1, h1), Sorted(i2, h2));
}

TEST(ShellRayCrossings, EndsOnPlanesEdgesAndLargePolygons)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxArray<GxVec3> itsc;
    GxArray<GxShellPolygonHandle> plHd;
    struct Case {
        GxVec3 p1, p2;
        int n;
    };
    const Case cases[] = {
        {GxVec3(0.5, 0.5, -1), GxVec3(0.5, 0.5, 2), 2},  // through both z faces
        {GxVec3(0.5, 0.5, -1), GxVec3(0.5, 0.5, 0), 0},  // ends on the plane
        {GxVec3(0.5, 0.5, 0.5), GxVec3(0.5, 0.5, 1), 0}, // from inside to the face
        {GxVec3(1, 0.5, -1), GxVec3(1, 0.5, 2), 2},      // in the plane of x = 1, over the z faces' edges
        {GxVec3(-1, 0.5, -1), GxVec3(2, 0.5, 2), 4},     // through two edges, each on two faces
        {GxVec3(0.25, 0.25, -1), GxVec3(0.25, 0.25, -0.5), 0},
    };
    for (const Case &c : cases) {
        s.ShootFiniteRay(itsc, plHd, c.p1, c.p2, nullptr);
        EXPECT_EQ(itsc.GetN(), c.n) << c.p1.x() << " " << c.p1.z();
    }
    s.ShootFiniteRay(itsc, plHd, GxVec3(0.5, 0.25, -1), GxVec3(0.5, 0.25, 2), nullptr);
    ASSERT_EQ(itsc.GetN(), 2);
    EXPECT_EQ(plHd[0], cube.face[4]);
    ExpectVec(itsc[0], 0.5, 0.25, 0);
    ExpectVec(itsc[1], 0.5, 0.25, 1);

    // A 300-gon is never reported; a 256-gon is.
    for (int n : {256, 300}) {
        GxShell disc;
        std::vector<GxVec3> ring;
        for (int i = 0; i < n; ++i) {
            ring.emplace_back(std::cos(2 * GxPi * i / n), std::sin(2 * GxPi * i / n), 0.0);
        }
        disc.AddPolygonVertexH(n, ring.data());
        disc.ShootFiniteRay(itsc, plHd, GxVec3(0.1, 0.2, -1), GxVec3(0.1, 0.2, 1), nullptr);
        EXPECT_EQ(itsc.GetN(), n == 256 ? 1 : 0);
    }
}

TEST(ShellRayCrossings, SmallTrianglesNearAndFarFromTheOrigin)
{
    // A sphere of radius 0.01 and 360 triangles, each of an area below
    // GxTolerance. A segment along a face's normal from outside through its
    // centre into the convex solid crosses that face alone, at its centre.
    for (const GxVec3 &c : {GxVec3(0, 0, 0), GxVec3(2e3, 1e3, -3e3)}) {
        GxShell s;
        AddUvSphere(s, 10, 20, 0.01, c);
        GxShellLattice ltc(256);
        GXRESULT domain = GXERR;
        CapturedStdout([&] { domain = ltc.SetDomain(s, 5, 5, 5); });
        ASSERT_EQ(domain, GXOK);
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            GxArray<GxVec3, 4> v;
            s.GetVertexListOfPolygon(v, h);
            const GxVec3 centre = (v[0] + v[1] + v[2]) / 3.0;
            GxVec3 n = (v[1] - v[0]) ^ (v[2] - v[0]);
            n = n / n.GetLength();
            const GxShellLattice *const lattices[2] = {nullptr, &ltc};
            for (const GxShellLattice *lattice : lattices) {
                GxArray<GxVec3> itsc;
                GxArray<GxShellPolygonHandle> plHd;
                s.ShootFiniteRay(itsc, plHd, centre + 0.005 * n, centre - 0.005 * n, lattice);
                ASSERT_EQ(itsc.GetN(), 1) << centre.Txt("%.17g %.17g %.17g");
                EXPECT_EQ(plHd[0], h);
                ExpectVec(itsc[0], centre.x(), centre.y(), centre.z(), 1e-12 * (1.0 + c.GetLength()));
            }
        }
    }
}

TEST(ShellRayCrossings, RaysAheadOfTheOriginOnly)
{
    GxShell s;
    AddTestCube(s);
    GxArray<GxVec3> itsc;
    GxArray<GxShellPolygonHandle> plHd;
    struct Case {
        GxVec3 org, dir;
        int n;
    };
    const Case cases[] = {
        {GxVec3(0.5, 0.5, 0.5), GxVec3(0, 0, 1), 1},   // from inside
        {GxVec3(0.5, 0.5, -3), GxVec3(0, 0, 1), 2},    // towards the box
        {GxVec3(0.5, 0.5, -3), GxVec3(0, 0, -1), 0},   // the box behind
        {GxVec3(0.5, 0.5, -3), GxVec3(0, 0, 1e-9), 2}, // a very short direction
        {GxVec3(0.5, 0.5, -3), GxVec3(0, 0, 0), 0},    // none
        {GxVec3(5, 5, 5), GxVec3(1, 0, 0), 0},         // misses
        {GxVec3(0.3, 0.4, 0.5), GxVec3(1, 1, 1), 1},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(s.ShootInfiniteRay(itsc, plHd, c.org, c.dir, nullptr), GXOK);
        EXPECT_EQ(itsc.GetN(), c.n) << c.org.z() << " " << c.dir.z();
        for (long i = 0; i < itsc.GetN(); ++i) {
            EXPECT_GE((itsc[i] - c.org) * c.dir, 0.0);
        }
    }
}

} // namespace

namespace {

// The status and the crossings found.
void AddCrossings(GxScaleAnswer &a, const GxShell &s, GXRESULT res, const GxArray<GxVec3> &itsc,
                  const GxArray<GxShellPolygonHandle> &plHd)
{
    a.Add(res);
    GxAddScaleCrossings(a, s, itsc.GetN(), itsc, &plHd);
}

// The crossings of the segment 3 units along each query ray and of the
// ray itself, over all polygons or through a lattice over the shell.
void AddSegmentAndRayCrossings(GxScaleAnswer &a, const GxShell &s, const GxScaleQueries &q, const GxShellLattice *ltc)
{
    GxArray<GxVec3> itsc;
    GxArray<GxShellPolygonHandle> plHd;
    for (const GxScaleRay &r : q.rays) {
        AddCrossings(a, s, s.ShootFiniteRay(itsc, plHd, r.org, r.org + r.Reach(3, a.s), ltc), itsc, plHd);
        AddCrossings(a, s, s.ShootInfiniteRay(itsc, plHd, r.org, r.dir, ltc), itsc, plHd);
    }
}

} // namespace

// The crossings of segments and rays answer alike with the model scaled by
// 2^13 or 2^-13 (the tolerance alike), also moved away from the origin.
TEST(ShellRayCrossingsScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"ShootFiniteRay and ShootInfiniteRay over all polygons",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) { AddSegmentAndRayCrossings(a, s, q, nullptr); }},
        {"ShootFiniteRay and ShootInfiniteRay through a lattice",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellLattice ltc(256);
             a.Add(ltc.SetDomain(s, s.GetNumPolygon() + 1));
             AddSegmentAndRayCrossings(a, s, q, &ltc);
         }},
    });
}

// A ray from inside the box -1..1 that leaves it through the face x = 1 at a
// cosine of 0.05 to the face's normal, as its line leaves the grown box:
// the crossing is found at every scale, by the ray and by the segment.
TEST(ShellRayCrossings, SteepRayLeavesTheBoxAtEveryScale)
{
    ExpectSameAtScale("steep ray", [](GxScaleAnswer &a) {
        GxShell s;
        const std::vector<GxShellPolygonHandle> box =
            AddTestTriangleBox(s, a.Scaled(GxVec3(-1, -1, -1)), a.Scaled(GxVec3(1, 1, 1)));
        const GxVec3 org = a.Scaled(GxVec3(0.98, 0.3, -0.5));
        GxVec3 dir(0.05, 0, 1);
        dir.Normalize();
        GxArray<GxVec3> itsc;
        GxArray<GxShellPolygonHandle> plHd;
        ASSERT_EQ(s.ShootInfiniteRay(itsc, plHd, org, dir, nullptr), GXOK);
        ASSERT_EQ(itsc.GetN(), 1);
        EXPECT_TRUE(plHd[0] == box[6] || plHd[0] == box[7]);
        ExpectVec(itsc[0], a.s, 0.3 * a.s, -0.1 * a.s, 1e-12 * a.s);
        a.AddPoint(itsc[0]);
        ASSERT_EQ(s.ShootFiniteRay(itsc, plHd, org, org + a.Scaled(dir), nullptr), GXOK);
        ASSERT_EQ(itsc.GetN(), 1);
        a.AddPoint(itsc[0]);
    });
}
