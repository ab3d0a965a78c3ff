// test_gxshelllattice_queries.cpp -- the lattice's queries and edits: the
// inside test, ray shooting, edits and edge pieces, candidate lists, nearest
// polygon and edge piece, the sub-lattice, flat shells, polygon subsets and
// incremental set-up, checked against brute force over every polygon; and
// lattices over one shell queried from their own threads at once.
#include "gxshelllattice.h"

#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// ---- fixtures built in code ----

// A closed torus of triangles around the z axis: ring radius R, tube radius
// r, nu segments around the ring and nv around the tube, centred at c.
void AddTorus(GxShell &s, double R, double r, int nu, int nv, const GxVec3 &c = GxVec3(0, 0, 0))
{
    std::vector<GxShellVertexHandle> v(static_cast<size_t>(nu * nv));
    for (int i = 0; i < nu; ++i) {
        const double u = 2.0 * M_PI * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double w = 2.0 * M_PI * j / nv;
            v[static_cast<size_t>(i * nv + j)] = s.AddVertexH(
                c + GxVec3((R + r * std::cos(w)) * std::cos(u), (R + r * std::cos(w)) * std::sin(u), r * std::sin(w)));
        }
    }
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            const GxShellVertexHandle a = v[static_cast<size_t>(i * nv + j)];
            const GxShellVertexHandle b = v[static_cast<size_t>(((i + 1) % nu) * nv + j)];
            const GxShellVertexHandle cc = v[static_cast<size_t>(((i + 1) % nu) * nv + (j + 1) % nv)];
            const GxShellVertexHandle d = v[static_cast<size_t>(i * nv + (j + 1) % nv)];
            const GxShellVertexHandle t1[3] = {a, b, cc}, t2[3] = {a, cc, d};
            s.AddPolygonH(3, t1);
            s.AddPolygonH(3, t2);
        }
    }
}

// Every polygon of the shell.
std::vector<GxShellPolygonHandle> Polygons(const GxShell &s)
{
    std::vector<GxShellPolygonHandle> out;
    for (GxShellPolygonHandle h = s.FindNextPolygon(GxShellPolygonHandle()); h != GxShellPolygonHandle();
         h = s.FindNextPolygon(h)) {
        out.push_back(h);
    }
    return out;
}

// A lattice of nx x ny x nz blocks over the shell, its progress lines
// swallowed.
void SetQuietly(GxShellLattice &lat, const GxShell &s, long nx, long ny, long nz)
{
    CapturedStdout([&] { lat.SetDomain(s, nx, ny, nz); });
}

// The lattice's self-diagnostic finds no bad point, empties the list it is
// given and says so.
void ExpectCleanDiagnosis(const GxShellLattice &lat)
{
    GxArray<GxVec3, 1> bad;
    bad.Append(GxVec3(1, 2, 3));
    GXRESULT res = GXERR;
    const std::string out = CapturedStdout([&] { res = lat.SelfDiagnostic(bad); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(bad.GetN(), 0);
    EXPECT_NE(out.find("(# of Bad Result 0)\n"), std::string::npos);
}

// Random points of three kinds around a box: inside it, in a shell just
// outside it, and far away.
std::vector<GxVec3> SamplePoints(const GxVec3 &lo, const GxVec3 &hi, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<GxVec3> out;
    const GxVec3 ext = hi - lo;
    for (int i = 0; i < n; ++i) {
        const int kind = i % 3;
        const double grow = kind == 0 ? 0.0 : (kind == 1 ? 0.3 : 40.0);
        GxVec3 p;
        for (int k = 0; k < 3; ++k) {
            p[k] = lo[k] - grow * ext[k] + u(rng) * (1.0 + 2.0 * grow) * ext[k];
        }
        out.push_back(p);
    }
    return out;
}

// Whether p lies at least margin away from every polygon.
bool WellAway(const GxShell &s, const GxVec3 &p, double margin)
{
    return BruteNearest(s, p) > margin;
}

// Every registration of a polygon in a cell has a table value naming the
// cell with a position at least its present one, and every table value names
// a cell that holds the polygon; the table's value count equals the number
// of registrations.
void ExpectTableMatchesCells(const GxShellLattice &lat)
{
    const GxShell &s = *lat.GetShell();
    const GxShellLatticePlgToCellTable &table = lat.GetPlgToCellTable();
    long registrations = 0;
    for (long z = 0; z <= lat.nBlkZ; ++z) {
        for (long y = 0; y <= lat.nBlkY; ++y) {
            for (long x = 0; x <= lat.nBlkX; ++x) {
                const GxShellLatticeElem *cell = lat.GetBlock(x, y, z);
                for (long i = 0; i < cell->plgList.GetN(); ++i) {
                    ++registrations;
                    const unsigned int key = s.GetSearchKey(cell->plgList[i]);
                    const auto *values = table.FindElement(1, &key);
                    ASSERT_NE(values, nullptr);
                    bool found = false;
                    for (long v = 0; v < values->GetN(); ++v) {
                        const auto &e = (*values)[v];
                        found = found || (e[0] == x && e[1] == y && e[2] == z && e[3] >= i);
                    }
                    EXPECT_TRUE(found) << "cell " << x << " " << y << " " << z;
                }
            }
        }
    }
    EXPECT_EQ(table.nElem, registrations);
    for (GxShellPolygonHandle h : Polygons(s)) {
        const unsigned int key = s.GetSearchKey(h);
        const auto *values = table.FindElement(1, &key);
        for (long v = 0; values && v < values->GetN(); ++v) {
            const auto &e = (*values)[v];
            const GxShellLatticeElem *cell = lat.GetBlock(e[0], e[1], e[2]);
            ASSERT_NE(cell, nullptr);
            bool holds = false;
            for (long i = 0; i < cell->plgList.GetN(); ++i) {
                holds = holds || cell->plgList[i] == h;
            }
            EXPECT_TRUE(holds);
        }
    }
}

// The lattice's inside test against the shell's own ray parity for points
// well away from the surface.
void ExpectInsideMatchesShell(const GxShellLattice &lat, const GxShell &s, const std::vector<GxVec3> &pts)
{
    int checked = 0;
    for (const GxVec3 &p : pts) {
        if (!WellAway(s, p, 1e-3)) {
            continue;
        }
        ++checked;
        EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), s.CheckInsideSolid(p, nullptr, nullptr, GXFALSE))
            << p.Txt("%g %g %g");
    }
    EXPECT_GT(checked, static_cast<int>(pts.size()) / 2);
}

// The lattice's nearest polygon against the distance over every polygon.
void ExpectNearestMatchesBrute(const GxShellLattice &lat, const GxShell &s, const std::vector<GxVec3> &pts)
{
    for (const GxVec3 &p : pts) {
        double dist = -1;
        GxVec3 at;
        const GxShellPolygonHandle h = lat.FindNearestPolygon(dist, at, p, GXFALSE, 0);
        ASSERT_NE(h, GxShellPolygonHandle()) << p.Txt("%g %g %g");
        const double want = BruteNearest(s, p);
        EXPECT_NEAR(dist, want, 1e-9 * (1.0 + want)) << p.Txt("%g %g %g");
        EXPECT_NEAR((at - p).GetLength(), dist, 1e-9 * (1.0 + want));
    }
}

// The side of p against a closed convex shell of outward triangles, from the
// planes of its faces alone: INSIDE when p lies more than m below every one,
// OUTSIDE when more than m above one, BOUNDARY when too near to tell.
GXSIDE SideOfConvexShell(const GxShell &s, const GxVec3 &p, double m)
{
    double highest = -std::numeric_limits<double>::infinity();
    for (GxShellPolygonHandle h : Polygons(s)) {
        GxArray<GxVec3, 4> v;
        s.GetVertexListOfPolygon(v, h);
        const GxVec3 n = (v[1] - v[0]) ^ (v[2] - v[0]);
        highest = std::max(highest, (p - v[0]) * n / n.GetLength());
    }
    return highest < -m ? INSIDE : (highest > m ? OUTSIDE : BOUNDARY);
}

// Checks the lattice's inside test, the shell's own and the lattice's ray
// shooting at n random points of the box c + r (lo..hi) against the convex
// shell's planes: from inside a ray crosses the surface once, from outside
// towards c twice (a ray that meets an edge may stay undecided). Returns
// the number of points inside and outside.
std::pair<int, int> ExpectConvexSides(const GxShellLattice &lat, const GxShell &s, const GxVec3 &c, double r,
                                      const GxVec3 &lo, const GxVec3 &hi, int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0), d(-1.0, 1.0);
    int in = 0, out = 0, undecided = 0;
    for (int i = 0; i < n; ++i) {
        GxVec3 p;
        for (int k = 0; k < 3; ++k) {
            p[k] = c[k] + r * (lo[k] + u(rng) * (hi[k] - lo[k]));
        }
        const GxVec3 dir(d(rng), d(rng), d(rng));
        const GXSIDE truth = SideOfConvexShell(s, p, 2.0 * GxTolerance);
        if (truth == BOUNDARY) {
            continue;
        }
        (truth == INSIDE ? in : out)++;
        EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), truth) << p.Txt("%.17g %.17g %.17g");
        EXPECT_EQ(s.CheckInsideSolid(p, nullptr, nullptr, GXFALSE), truth) << p.Txt("%.17g %.17g %.17g");
        GxArray<GxVec3, 16> itsc;
        GxArray<GxShellPolygonHandle, 16> hd;
        if (lat.ShootRay(itsc, hd, p, truth == INSIDE ? dir : c - p, GXFALSE) == UNKNOWNSIDE) {
            ++undecided;
        } else {
            EXPECT_EQ(itsc.GetN(), truth == INSIDE ? 1 : 2) << p.Txt("%.17g %.17g %.17g");
        }
    }
    EXPECT_LT(undecided, (in + out) / 10);
    return std::make_pair(in, out);
}

// The torus of the brute-force checks, with its lattice.
struct TorusCase {
    GxShell shell;
    GxShellLattice lat{256};
    GxVec3 lo, hi;
    TorusCase()
    {
        AddTorus(shell, 2.0, 0.7, 24, 12);
        CapturedStdout([&] { lat.SetDomain(shell, shell.GetNumPolygon() + 1); });
        shell.GetBoundingBox(lo, hi);
    }
};

// ---------------------------------------------------------------------------
// Inside test

TEST(LatticeInside, MatchesShellParityInsideNearAndFarOutside)
{
    TorusCase t;
    ExpectInsideMatchesShell(t.lat, t.shell, SamplePoints(t.lo, t.hi, 600, 1));
    // The torus's own geometry: the tube's core is inside, its hole and the
    // space around it outside.
    EXPECT_EQ(t.lat.CheckInsideSolid(GxVec3(2.0, 0.0, 0.0), GXFALSE), INSIDE);
    EXPECT_EQ(t.lat.CheckInsideSolid(GxVec3(0.0, 0.0, 0.0), GXFALSE), OUTSIDE);
    EXPECT_EQ(t.lat.CheckInsideSolid(GxVec3(0.0, 0.0, 50.0), GXFALSE), OUTSIDE);
}

TEST(LatticeInside, SmallSphereAnswersAsItsShape)
{
    // Radius 0.01 and 360 triangles, each of an area below GxTolerance, near
    // and far from the origin.
    const double r = 0.01;
    for (const GxVec3 &c : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 5e2)}) {
        GxShell s;
        AddUvSphere(s, 10, 20, r, c);
        GxShellLattice lat(256);
        CapturedStdout([&] { lat.SetDomain(s, s.GetNumPolygon() + 1); });
        const std::pair<int, int> n =
            ExpectConvexSides(lat, s, c, r, GxVec3(-1.3, -1.3, -1.3), GxVec3(1.3, 1.3, 1.3), 500, 3);
        EXPECT_GT(n.first, 50);
        EXPECT_GT(n.second, 50);
        // Every face's centre lies on the surface.
        for (GxShellPolygonHandle h : Polygons(s)) {
            GxArray<GxVec3, 4> v;
            s.GetVertexListOfPolygon(v, h);
            const GxVec3 p = (v[0] + v[1] + v[2]) / 3.0;
            EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), BOUNDARY) << p.Txt("%.17g %.17g %.17g");
        }
        // Well inside: within 0.8 r of the centre, below every face.
        std::mt19937 rng(4);
        std::uniform_real_distribution<double> u(-0.46, 0.46);
        for (int i = 0; i < 200; ++i) {
            const GxVec3 p = c + r * GxVec3(u(rng), u(rng), u(rng));
            EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), INSIDE) << p.Txt("%.17g %.17g %.17g");
        }
    }
}

TEST(LatticeInside, SelfDiagnosticOfASmallSphereFindsNoBadPoint)
{
    // The self-diagnostic samples the boundary blocks densely; on a sphere of
    // radius 0.01 many samples lie within GxTolerance of a face, where both
    // tests must call the point a boundary point, whatever way the shell's
    // rays cross the face.
    GxShell s;
    AddUvSphere(s, 10, 20, 0.01, GxVec3(0, 0, 0));
    GxShellLattice lat(256);
    CapturedStdout([&] { lat.SetDomain(s, 3, 3, 3); });
    ExpectCleanDiagnosis(lat);
}

TEST(LatticeInside, TinyPolarFansNearAndFarFromTheOrigin)
{
    // 200 segments around a sphere of radius 0.1: the triangles around the
    // poles are slivers of an area below GxTolerance. Points and rays near
    // both poles.
    const double r = 0.1;
    for (const GxVec3 &c : {GxVec3(0, 0, 0), GxVec3(-3e3, 1e3, 2e3)}) {
        GxShell s;
        AddUvSphere(s, 20, 200, r, c);
        GxShellLattice lat(256);
        CapturedStdout([&] { lat.SetDomain(s, s.GetNumPolygon() + 1); });
        for (double pole : {1.0, -1.0}) {
            const GxVec3 lo(-0.2, -0.2, pole > 0 ? 0.97 : -1.03), hi(0.2, 0.2, pole > 0 ? 1.03 : -0.97);
            const std::pair<int, int> n = ExpectConvexSides(lat, s, c, r, lo, hi, 150, 5);
            EXPECT_GT(n.first, 30);
            EXPECT_GT(n.second, 30);
        }
    }
}

TEST(LatticeInside, DecidedCellsAndWatchLines)
{
    TorusCase t;
    // A point in a decided cell is answered by the cell, with "Check 1".
    const GxVec3 p(0.0, 0.0, 0.0);
    int x, y, z;
    ASSERT_EQ(t.lat.GetBlockIndex(x, y, z, p), GXOK);
    ASSERT_EQ(t.lat.GetBlock(x, y, z)->side, OUTSIDE);
    GXSIDE side = UNKNOWNSIDE;
    std::string out = CapturedStdout([&] { side = t.lat.CheckInsideSolid(p, GXTRUE); });
    EXPECT_EQ(side, OUTSIDE);
    EXPECT_EQ(out, "GxShellLattice::CheckInsideSolid()\n  Check 1\n");
    // Outside the box, and on its high face (the box is half-open).
    side = UNKNOWNSIDE;
    out = CapturedStdout([&] { side = t.lat.CheckInsideSolid(GxVec3(0.0, 0.0, 100.0), GXTRUE); });
    EXPECT_EQ(side, OUTSIDE);
    EXPECT_EQ(out, "GxShellLattice::CheckInsideSolid()\n"
                   "  Report : Outside of the grids.  Assuming outside of the solid.\n");
    EXPECT_EQ(t.lat.CheckInsideSolid(GxVec3(t.lat.max.x(), 0.0, 0.0), GXFALSE), OUTSIDE);
}

TEST(LatticeInside, BoundaryCellTriesTheNearestRingFirst)
{
    TorusCase t;
    t.lat.recordRay = GXTRUE;
    int tried = 0, decidedFirst = 0;
    for (long z = 1; z < t.lat.nBlkZ && tried < 20; ++z) {
        for (long y = 1; y < t.lat.nBlkY && tried < 20; ++y) {
            for (long x = 1; x < t.lat.nBlkX && tried < 20; ++x) {
                const GxShellLatticeElem *nb = t.lat.GetBlock(x - 1, y - 1, z - 1);
                if (t.lat.GetBlock(x, y, z)->side != BOUNDARY || (nb->side != INSIDE && nb->side != OUTSIDE)) {
                    continue;
                }
                GxVec3 bmin, bmax;
                t.lat.GetBlockRange(bmin, bmax, x, y, z);
                const GxVec3 p = bmin + 0.37 * (bmax - bmin);
                if (!WellAway(t.shell, p, 1e-3)) {
                    continue;
                }
                ++tried;
                const GXSIDE side = t.lat.CheckInsideSolid(p, GXFALSE);
                EXPECT_EQ(side, t.shell.CheckInsideSolid(p, nullptr, nullptr, GXFALSE));
                // The first ray went to block (x-1, y-1, z-1); when that ray
                // decides, no other was shot.
                EXPECT_EQ(t.lat.rayFrom == p, GXTRUE);
                const GxVec3 lastTarget = t.lat.rayTo;
                GxVec3 cmin, cmax;
                t.lat.GetBlockRange(cmin, cmax, x - 1, y - 1, z - 1);
                if (t.lat.ShootFiniteRay(p, static_cast<int>(x), static_cast<int>(y), static_cast<int>(z),
                                         static_cast<int>(x - 1), static_cast<int>(y - 1), static_cast<int>(z - 1),
                                         nb->side) != UNKNOWNSIDE) {
                    ++decidedFirst;
                    EXPECT_EQ(lastTarget == (cmin + cmax) / 2.0, GXTRUE);
                }
            }
        }
    }
    EXPECT_GT(decidedFirst, 3);
    EXPECT_GT(tried, 5);
}

TEST(LatticeInside, OneBlockGridReachesDeadEnd)
{
    GxShell s;
    AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 1, 1, 1);
    GXSIDE side = BOUNDARY;
    const std::string out = CapturedStdout([&] { side = lat.CheckInsideSolid(GxVec3(0.3, 0.4, 0.6), GXFALSE); });
    EXPECT_EQ(side, UNKNOWNSIDE);
    EXPECT_EQ(out, "GxShellLattice::SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary()\n"
                   "  Reached dead end!\n");
    // A point on a face of the cube is on the boundary.
    EXPECT_EQ(lat.CheckInsideSolid(GxVec3(0.3, 0.4, 1.0), GXFALSE), BOUNDARY);
}

// Points on the torus's faces (corners, edge midpoints, face centres and
// 1e-12 off them) are on the boundary, and points 1e-3 off a face take the
// side its orientation gives, near the origin and far from it; asked twice,
// as the second query uses the planes and boxes the first one kept.
TEST(LatticeInside, OnAndNextToFacesNearAndFarFromTheOrigin)
{
    for (const GxVec3 &c : {GxVec3(0, 0, 0), GxVec3(1e5, -1e5, 1e5)}) {
        GxShell s;
        AddTorus(s, 2.0, 0.7, 24, 12, c);
        GxShellLattice lat(256);
        CapturedStdout([&] { lat.SetDomain(s, s.GetNumPolygon() + 1); });
        std::vector<std::pair<GxVec3, GXSIDE>> cases;
        long k = 0;
        for (GxShellPolygonHandle h : Polygons(s)) {
            if (k++ % 5 != 0) {
                continue;
            }
            GxVec3 v[3];
            ASSERT_EQ(s.GetVertexListOfPolygon(v, 3, h), GXOK);
            const GxVec3 cen = (v[0] + v[1] + v[2]) / 3.0;
            GxVec3 n = (v[1] - v[0]) ^ (v[2] - v[0]);
            n.Normalize();
            const GxVec3 rel = cen - c;
            const double u = std::atan2(rel.y(), rel.x());
            const GxVec3 core = c + GxVec3(2.0 * std::cos(u), 2.0 * std::sin(u), 0.0);
            const bool outward = n * (cen - core) > 0.0;
            for (const GxVec3 &p :
                 {v[0], (v[0] + v[1]) / 2.0, (v[1] + v[2]) / 2.0, cen, cen + 1e-12 * n, cen - 1e-12 * n}) {
                cases.emplace_back(p, BOUNDARY);
            }
            cases.emplace_back(cen + 1e-3 * n, outward ? OUTSIDE : INSIDE);
            cases.emplace_back(cen - 1e-3 * n, outward ? INSIDE : OUTSIDE);
        }
        for (int round = 0; round < 2; ++round) {
            for (const auto &[p, want] : cases) {
                EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), want) << p.Txt("%.15g %.15g %.15g") << " round " << round;
            }
        }
    }
}

// A polygon whose plane fit fails with a message, in the cell of the point,
// prints at every query, not only at the first; a collinear triangle beside
// it fails silently. On a face of the cube the bad polygon, registered
// first, prints once and the face answers BOUNDARY. On the bad polygon, every
// parity ray starts on its line: each fits it again (the message) and gives
// up on it, ten times, and the test ends undecided.
TEST(LatticeInside, BadPolygonInABoundaryCellPrintsAtEveryQuery)
{
    GxShell s;
    std::vector<GxShellVertexHandle> line;
    const GxVec3 from(0.05, 0.05, 0.05), along(0.15, 0.1, 0.05);
    for (int i = 0; i < 12; ++i) {
        line.push_back(s.AddVertexH(from + (i / 11.0) * along));
    }
    const GxShellPolygonHandle bad = s.AddPolygonH(12, line.data());
    const GxShellVertexHandle tri[3] = {line[0], line[5], line[11]};
    s.AddPolygonH(3, tri);
    AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 4, 4, 4);
    const std::string message = "GxPlane::MakeBestFitPlane\nDetected Bad Polygon (least square)\n";
    const GxVec3 onFace(0.1, 0.1, 0.0);
    int x, y, z;
    ASSERT_EQ(lat.GetBlockIndex(x, y, z, onFace), GXOK);
    ASSERT_GT(lat.GetBlock(x, y, z)->plgList.GetN(), 2);
    ASSERT_EQ(lat.GetBlock(x, y, z)->plgList[0], bad);
    const GxVec3 onLine = from + (4 / 11.0) * along;
    std::string rays = message;
    for (int i = 0; i < 10; ++i) {
        rays += message + "GxShellLattice::CalculatePolygonRayIntersection()\n  The ray hits a bad polygon\n";
    }
    rays += std::string("Failed 10 times.  Giving Up.\nPosition ") + onLine.Txt("%10.6lf %10.6lf %10.6lf") +
            "\nGxShellLattice::SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary()\n  Reached dead end!\n";
    for (int round = 0; round < 3; ++round) {
        GXSIDE side = UNKNOWNSIDE;
        std::string out = CapturedStdout([&] { side = lat.CheckInsideSolid(onFace, GXFALSE); });
        EXPECT_EQ(side, BOUNDARY);
        EXPECT_EQ(out, message);
        side = BOUNDARY;
        out = CapturedStdout([&] { side = lat.CheckInsideSolid(onLine, GXFALSE); });
        EXPECT_EQ(side, UNKNOWNSIDE);
        EXPECT_EQ(out, rays);
    }
}

// A plane kept under one tolerance is not used under another: a corner of a
// triangle 2e-4 across is on it under 1e-5, but the triangle has no plane
// under 1e-3 (its edges are below the tolerance).
TEST(LatticeInside, KeptPlanesFollowTheTolerance)
{
    GxShell s;
    AddTestCube(s);
    const GxShellVertexHandle tri[3] = {s.AddVertexH(GxVec3(0.5, 0.5, 0.5)), s.AddVertexH(GxVec3(0.5002, 0.5, 0.5)),
                                        s.AddVertexH(GxVec3(0.5, 0.5002, 0.5))};
    s.AddPolygonH(3, tri);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 4, 4, 4);
    const GxVec3 p(0.5002, 0.5, 0.5);
    EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), BOUNDARY);
    GXSIDE coarse = BOUNDARY;
    {
        GxTestTolerance guard(1e-3);
        CapturedStdout([&] { coarse = lat.CheckInsideSolid(p, GXFALSE); });
    }
    EXPECT_NE(coarse, BOUNDARY);
    EXPECT_EQ(lat.CheckInsideSolid(p, GXFALSE), BOUNDARY);
}

TEST(LatticeInside, DisabledClassificationAndPointsOutsideTheGrid)
{
    TorusCase t;
    // The boundary-cell test asked directly for a point outside the grid
    // answers as the inside test does, instead of reading block (0, 0, 0).
    EXPECT_EQ(t.lat.SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary(GxVec3(0, 0, 100), GXFALSE), OUTSIDE);
    EXPECT_EQ(t.lat.SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary(GxVec3(-100, 0, 0), GXFALSE), OUTSIDE);
    t.lat.SetIsSubLattice(GXTRUE);
    EXPECT_EQ(t.lat.CheckInsideSolid(GxVec3(0, 0, 100), GXFALSE), UNKNOWNSIDE);
    EXPECT_EQ(t.lat.SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary(GxVec3(0, 0, 100), GXFALSE),
              UNKNOWNSIDE);
    t.lat.SetIsSubLattice(GXFALSE);
    t.lat.DisableInsideOutsideInfo();
    GXSIDE side = BOUNDARY;
    const std::string out = CapturedStdout([&] { side = t.lat.CheckInsideSolid(GxVec3(2, 0, 0), GXFALSE); });
    EXPECT_EQ(side, UNKNOWNSIDE);
    EXPECT_EQ(out, "GxShellLattice::CheckInsideSolid()\n  Inside/Outside information is disabled.\n");
}

// ---------------------------------------------------------------------------
// Ray shooting

TEST(LatticeShoot, ShootRayCountsEveryCrossingFromAFarOrigin)
{
    GxShell s;
    AddTestCube(s);
    GxShellLattice lat(256);
    CapturedStdout([&] { lat.SetDomain(s, 13); });
    GxArray<GxVec3, 16> itsc;
    GxArray<GxShellPolygonHandle, 16> plHd;
    struct Case {
        GxVec3 org, dir;
        int crossings;
        GXSIDE side;
    } cases[] = {
        {GxVec3(0.5, 0.3, 0.4), GxVec3(1, 0, 0), 1, INSIDE},
        {GxVec3(-0.5, 0.3, 0.4), GxVec3(1, 0, 0), 2, OUTSIDE},
        // Twice the box diagonal from here ends inside the cube.
        {GxVec3(-3.0, 0.3, 0.4), GxVec3(1, 0, 0), 2, OUTSIDE},
        {GxVec3(-3000.0, 0.3, 0.4), GxVec3(2, 0, 0), 2, OUTSIDE},
        {GxVec3(0.3, 0.4, 50.0), GxVec3(0, 0, -1), 2, OUTSIDE},
        {GxVec3(0.5, 0.3, 0.4), GxVec3(-1, 0, 0), 1, INSIDE},
        {GxVec3(2.0, 0.3, 0.4), GxVec3(1, 0, 0), 0, OUTSIDE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lat.ShootRay(itsc, plHd, c.org, c.dir, GXFALSE), c.side) << c.org.Txt("%g %g %g");
        EXPECT_EQ(itsc.GetN(), c.crossings) << c.org.Txt("%g %g %g");
        EXPECT_EQ(plHd.GetN(), c.crossings);
        int count = 0;
        s.CountRayIntersection(count, c.org, c.dir, nullptr, nullptr, GXFALSE);
        EXPECT_EQ(count, c.crossings);
    }
    // Through an edge of the cube: recorded, but no parity.
    EXPECT_EQ(lat.ShootRay(itsc, plHd, GxVec3(0.5, -1.0, -1.0), GxVec3(0, 1, 1), GXFALSE), UNKNOWNSIDE);
    EXPECT_GT(itsc.GetN(), 0);
    EXPECT_EQ(lat.ShootRay(itsc, plHd, GxVec3(0.5, 0.5, 0.5), GxVec3(0, 0, 0), GXFALSE), UNKNOWNSIDE);
    EXPECT_EQ(itsc.GetN(), 0);
}

TEST(LatticeShoot, FiniteRayListsCrossingsEndsAndExclusions)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxShellLattice lat(256);
    CapturedStdout([&] { lat.SetDomain(s, 27); });
    GxArray<GxVec3, 16> itsc;
    GxArray<GxShellPolygonHandle, 16> plHd;
    // Through both z faces.
    ASSERT_EQ(lat.ShootFiniteRay(itsc, plHd, GxVec3(0.3, 0.4, -0.5), GxVec3(0.3, 0.4, 1.5), 0, nullptr, GXFALSE), GXOK);
    ASSERT_EQ(plHd.GetN(), 2);
    std::set<int> faces = {plHd[0].GetRawIndex(), plHd[1].GetRawIndex()};
    EXPECT_EQ(faces, (std::set<int>{cube.face[4].GetRawIndex(), cube.face[5].GetRawIndex()}));
    for (long i = 0; i < 2; ++i) {
        EXPECT_NEAR(itsc[i].x(), 0.3, 1e-12);
        EXPECT_NEAR(std::fabs(itsc[i].z() - 0.5), 0.5, 1e-12);
    }
    // Ending on the top face counts it; stopping short does not.
    lat.ShootFiniteRay(itsc, plHd, GxVec3(0.3, 0.4, 0.5), GxVec3(0.3, 0.4, 1.0), 0, nullptr, GXFALSE);
    EXPECT_EQ(plHd.GetN(), 1);
    lat.ShootFiniteRay(itsc, plHd, GxVec3(0.3, 0.4, 0.5), GxVec3(0.3, 0.4, 0.99), 0, nullptr, GXFALSE);
    EXPECT_EQ(plHd.GetN(), 0);
    // Excluded, and a positive count with no list excludes nothing.
    lat.ShootFiniteRay(itsc, plHd, GxVec3(0.3, 0.4, -0.5), GxVec3(0.3, 0.4, 1.5), 1, &cube.face[5], GXFALSE);
    ASSERT_EQ(plHd.GetN(), 1);
    EXPECT_EQ(plHd[0], cube.face[4]);
    lat.ShootFiniteRay(itsc, plHd, GxVec3(0.3, 0.4, -0.5), GxVec3(0.3, 0.4, 1.5), 3, nullptr, GXFALSE);
    EXPECT_EQ(plHd.GetN(), 2);
    lat.ShootFiniteRayHighPrecision(itsc, plHd, GxVec3(0.3, 0.4, -0.5), GxVec3(0.3, 0.4, 1.5), 0, nullptr, GXFALSE);
    EXPECT_EQ(plHd.GetN(), 2);
    // A start on the bottom face: every vertex of that face lies at or
    // behind the start along the segment, so it is not ahead.
    lat.ShootFiniteRay(itsc, plHd, GxVec3(0.3, 0.4, 0.0), GxVec3(0.3, 0.4, 2.0), 0, nullptr, GXFALSE);
    ASSERT_EQ(plHd.GetN(), 1);
    EXPECT_EQ(plHd[0], cube.face[5]);
}

// ---------------------------------------------------------------------------
// Edits

TEST(LatticeEdit, DeleteAndReAddPolygonsKeepsTableAndAnswers)
{
    TorusCase t;
    std::mt19937 rng(7);
    const std::vector<GxVec3> pts = SamplePoints(t.lo, t.hi, 300, 2);
    for (int round = 0; round < 4; ++round) {
        // First-hit searches keep polygon boxes that the nearest search
        // shares; edits must leave none of them stale.
        for (int k = 0; k < 40; ++k) {
            GxShellPolygonHandle hit;
            GxVec3 itsc;
            t.lat.FindFirstIntersection(hit, itsc, pts[static_cast<size_t>(k)], GxVec3(0.3, -0.2, -1.0),
                                        GxShellPolygonHandle());
        }
        std::vector<GxShellPolygonHandle> all = Polygons(t.shell);
        std::shuffle(all.begin(), all.end(), rng);
        std::vector<std::vector<GxShellVertexHandle>> removed;
        std::vector<GxVec3> changed;
        for (int k = 0; k < 15; ++k) {
            int n = 0;
            const GxShellVertexHandle *vtx = nullptr;
            ASSERT_EQ(t.shell.GetVertexListOfPolygon(n, vtx, all[k]), GXOK);
            removed.emplace_back(vtx, vtx + n);
            for (int i = 0; i < n; ++i) {
                changed.push_back(t.shell.GetVertexPosition(vtx[i]));
            }
            ASSERT_EQ(t.lat.DeletePolygon(all[k]), GXOK);
            ASSERT_EQ(t.shell.DeletePolygon(all[k]), GXOK);
        }
        ExpectTableMatchesCells(t.lat);
        for (const auto &v : removed) {
            const GxShellPolygonHandle h = t.shell.AddPolygonH(static_cast<long>(v.size()), v.data());
            ASSERT_EQ(t.lat.AddPolygon(h), GXOK);
        }
        ExpectTableMatchesCells(t.lat);
        ASSERT_EQ(t.lat.RepairLatticeAfterModification(t.shell, static_cast<long>(changed.size()), changed.data()),
                  GXOK);
        EXPECT_EQ(t.lat.FixIndeterminantCell(), GXOK);
        EXPECT_EQ(t.lat.indeterminantCellList.GetN(), 0);
        ExpectInsideMatchesShell(t.lat, t.shell, pts);
        ExpectNearestMatchesBrute(t.lat, t.shell, std::vector<GxVec3>(pts.begin(), pts.begin() + 60));
    }
}

TEST(LatticeEdit, DeletePolygonMessagesAndOrder)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 3, 3, 3);
    GxArray<GxFixedLengthArray<int, 4>, 4> cells;
    ASSERT_EQ(lat.GetCellListFromPolygon(cells, cube.face[0]), GXOK);
    EXPECT_GT(cells.GetN(), 1);
    EXPECT_EQ(lat.DeletePolygon(cube.face[0]), GXOK);
    EXPECT_EQ(lat.GetCellListFromPolygon(cells, cube.face[0]), GXERR);
    EXPECT_EQ(cells.GetN(), 0);
    GXRESULT res = GXOK;
    std::string out = CapturedStdout([&] { res = lat.DeletePolygon(cube.face[0]); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxShellLattice::DeletePolygon()\n  Tried to delete a polygon that is not listed.\n");
    // Deleting the rest in any order keeps the search from the stored
    // position working although earlier removals moved items down.
    for (int f : {3, 1, 5, 2, 4}) {
        EXPECT_EQ(lat.DeletePolygon(cube.face[f]), GXOK) << f;
        ExpectTableMatchesCells(lat);
    }
    lat.DisablePolygonToCellHashTable();
    res = GXOK;
    out = CapturedStdout([&] { res = lat.DeletePolygon(cube.face[1]); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxShellLattice::DeletePolygon is unavailable because\nplgToCellTable is disabled.\n");
}

TEST(LatticeEdit, DeletePolygonCleansEveryCellEvenWhenOneDoesNotMatch)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 3, 3, 3);
    GxArray<GxFixedLengthArray<int, 4>, 4> cells;
    ASSERT_EQ(lat.GetCellListFromPolygon(cells, cube.face[2]), GXOK);
    ASSERT_GT(cells.GetN(), 2);
    // Take the polygon out of its first cell behind the table's back.
    GxShellLatticeElem *first = lat.GetBlock(cells[0][0], cells[0][1], cells[0][2]);
    for (long i = first->plgList.GetN() - 1; i >= 0; --i) {
        if (first->plgList[i] == cube.face[2]) {
            first->plgList.Delete(i);
        }
    }
    GXRESULT res = GXOK;
    const std::string out = CapturedStdout([&] { res = lat.DeletePolygon(cube.face[2]); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxShellLattice::DeletePolygon()\n  Lattice and plgToCellTable do not match.\n");
    // The other cells are clean and the table no longer names the polygon.
    for (long c = 1; c < cells.GetN(); ++c) {
        const GxShellLatticeElem *cell = lat.GetBlock(cells[c][0], cells[c][1], cells[c][2]);
        for (long i = 0; i < cell->plgList.GetN(); ++i) {
            EXPECT_NE(cell->plgList[i], cube.face[2]);
        }
    }
    EXPECT_EQ(lat.GetCellListFromPolygon(cells, cube.face[2]), GXERR);
    ExpectTableMatchesCells(lat);
}

TEST(LatticeEdit, VerticesThicknessAndFixingCells)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 3, 3, 3);
    // A vertex registered twice loses only its first entry.
    ASSERT_EQ(lat.AddVertex(cube.corner[1][1][1]), GXOK);
    int x, y, z;
    ASSERT_EQ(lat.GetBlockIndex(x, y, z, GxVec3(1, 1, 1)), GXOK);
    const GxShellLatticeElem *cell = lat.GetBlock(x, y, z);
    const long before = cell->vtxList.GetN();
    EXPECT_EQ(lat.DeleteVertex(cube.corner[1][1][1]), GXOK);
    EXPECT_EQ(cell->vtxList.GetN(), before - 1);
    EXPECT_EQ(lat.DeleteVertex(cube.corner[1][1][1]), GXOK);
    EXPECT_EQ(lat.DeleteVertex(cube.corner[1][1][1]), GXERR);

    // Thickness 0 registers in the same cells as AddPolygon; a thick one in
    // at least those; a negative thickness is taken by its magnitude.
    GxArray<GxFixedLengthArray<int, 4>, 4> cells;
    ASSERT_EQ(lat.GetCellListFromPolygon(cells, cube.face[4]), GXOK);
    const long plain = cells.GetN();
    ASSERT_EQ(lat.DeletePolygon(cube.face[4]), GXOK);
    ASSERT_EQ(lat.AddPolygonWithThickness(cube.face[4], 0.0), GXOK);
    ASSERT_EQ(lat.GetCellListFromPolygon(cells, cube.face[4]), GXOK);
    EXPECT_EQ(cells.GetN(), plain);
    ASSERT_EQ(lat.DeletePolygon(cube.face[4]), GXOK);
    ASSERT_EQ(lat.AddPolygonWithThickness(cube.face[4], -0.8), GXOK);
    ASSERT_EQ(lat.GetCellListFromPolygon(cells, cube.face[4]), GXOK);
    const long thick = cells.GetN();
    ASSERT_EQ(lat.DeletePolygon(cube.face[4]), GXOK);
    ASSERT_EQ(lat.AddPolygonWithThickness(cube.face[4], 0.8), GXOK);
    ASSERT_EQ(lat.GetCellListFromPolygon(cells, cube.face[4]), GXOK);
    EXPECT_EQ(cells.GetN(), thick);
    EXPECT_GT(thick, plain);
    ExpectTableMatchesCells(lat);
}

TEST(LatticeEdit, FixIndeterminantCellTakesTheFirstDecidedNeighbour)
{
    GxShell s;
    AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 5, 5, 5);
    // An empty cell by hand, with +x OUTSIDE and -x INSIDE neighbours.
    GxShellLatticeElem *c = lat.GetBlock(2, 2, 2);
    c->plgList.CleanUp();
    c->side = BOUNDARY;
    lat.GetBlock(3, 2, 2)->side = OUTSIDE;
    lat.GetBlock(1, 2, 2)->side = INSIDE;
    lat.indeterminantCellList.Append(GxFixedLengthArray<int, 3>{{2, 2, 2}});
    EXPECT_EQ(lat.FixIndeterminantCell(), GXOK);
    EXPECT_EQ(c->side, OUTSIDE);
    EXPECT_EQ(lat.indeterminantCellList.GetN(), 0);
}

TEST(LatticeEdit, FixIndeterminantCellFailsWhenACellStaysUnknown)
{
    GxShell s;
    AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 1, 1, 1);
    // The only tiled cell, emptied: no decided neighbour, no decisive ray.
    lat.GetBlock(0, 0, 0)->plgList.CleanUp();
    lat.indeterminantCellList.Append(GxFixedLengthArray<int, 3>{{0, 0, 0}});
    GXRESULT res = GXOK;
    const std::string out = CapturedStdout([&] { res = lat.FixIndeterminantCell(); });
    EXPECT_EQ(res, GXERR);
    EXPECT_NE(out.find("GxShellLattice::FixIndeterminantCell()\n  Cannot fix an indeterminant cell 0 0 0\n"
                       "  SIDE=UNKNOWN\n"),
              std::string::npos);
    EXPECT_EQ(lat.GetBlock(0, 0, 0)->side, UNKNOWNSIDE);
}

TEST(LatticeEdit, EdgePiecesAddDeleteSwappedAndNearest)
{
    GxShell s;
    const TestCube cube = AddTestCube(s);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 4, 4, 4);
    // The twelve edges of the cube, keyed by their number.
    std::vector<std::pair<GxShellVertexHandle, GxShellVertexHandle>> edges;
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            edges.emplace_back(cube.corner[0][a][b], cube.corner[1][a][b]);
            edges.emplace_back(cube.corner[a][0][b], cube.corner[a][1][b]);
            edges.emplace_back(cube.corner[a][b][0], cube.corner[a][b][1]);
        }
    }
    for (size_t k = 0; k < edges.size(); ++k) {
        ASSERT_EQ(lat.AddEdgePiece(edges[k].first, edges[k].second, static_cast<unsigned int>(k)), GXOK);
    }
    auto snapshot = [&lat]() {
        std::multiset<std::tuple<long, long, long, int, int, unsigned>> out;
        for (long z = 0; z <= lat.nBlkZ; ++z) {
            for (long y = 0; y <= lat.nBlkY; ++y) {
                for (long x = 0; x <= lat.nBlkX; ++x) {
                    const GxShellLatticeElem *c = lat.GetBlock(x, y, z);
                    for (long i = 0; i < c->edgList.GetN(); ++i) {
                        out.insert(std::make_tuple(x, y, z, c->edgList[i].edVtHd[0].GetRawIndex(),
                                                   c->edgList[i].edVtHd[1].GetRawIndex(), c->edgList[i].key));
                    }
                }
            }
        }
        return out;
    };
    const auto before = snapshot();
    const GxShellVertexHandle extra[2] = {cube.corner[0][0][0], cube.corner[1][1][1]};
    ASSERT_EQ(lat.AddEdgePiece(extra, 99), GXOK);
    const GxShellVertexHandle swapped[2] = {extra[1], extra[0]};
    ASSERT_EQ(lat.DeleteEdgePiece(swapped), GXOK);
    EXPECT_EQ(snapshot(), before);

    // Nearest edge against brute force, with and without the direction
    // filter (vertical edges left out for dir (0, 0, 1)).
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1.5, 2.5);
    for (int i = 0; i < 200; ++i) {
        const GxVec3 p(u(rng), u(rng), u(rng));
        for (const GxVec3 &dir : {GxVec3(0, 0, 0), GxVec3(0, 0, 1)}) {
            double want = 1e300;
            for (const auto &e : edges) {
                const GxVec3 a = s.GetVertexPosition(e.first), b = s.GetVertexPosition(e.second);
                if (dir.z() != 0 && std::fabs((b - a).z()) > 0.5) {
                    continue;
                }
                want = std::min(want, (ClosestOnTriangle(p, a, b, b) - p).GetLength());
            }
            unsigned int key = 0;
            double dist = 0;
            GxVec3 at;
            const GxShell::Edge e = lat.FindNearestEdgePiece(key, dist, at, p, dir);
            ASSERT_NE(e.edVtHd[0], GxShellVertexHandle());
            EXPECT_NEAR(dist, want, 1e-9);
            EXPECT_EQ(edges[key].first, e.edVtHd[0]);
            if (dir.z() != 0) {
                EXPECT_LT(std::fabs((s.GetVertexPosition(e.edVtHd[1]) - s.GetVertexPosition(e.edVtHd[0])).z()), 0.5);
            }
        }
    }

    // Lists: each edge once in a box; per block at a distance.
    GxArray<GxShellVertexHandle, 16> vt;
    GxArray<unsigned int, 16> keys;
    ASSERT_EQ(lat.MakeEdgePieceListByBoundingBox(vt, keys, GxVec3(-1, -1, -1), GxVec3(2, 2, 2)), GXOK);
    EXPECT_EQ(keys.GetN(), 12);
    EXPECT_EQ(vt.GetN(), 24);
    long nCell = -1;
    ASSERT_EQ(lat.MakeEdgePieceListByPointAndBlockDistance(vt, keys, nCell, GxVec3(0.5, 0.5, 0.5), 0), GXOK);
    EXPECT_EQ(nCell, 1);
    ASSERT_EQ(lat.MakeEdgePieceListByPointAndBlockDistance(vt, keys, nCell, GxVec3(0.5, 0.5, 0.5), 1), GXOK);
    EXPECT_EQ(nCell, 26);
    EXPECT_EQ(lat.MakeEdgePieceListByPointAndBlockDistance(vt, keys, nCell, GxVec3(5, 5, 5), 1), GXERR);
    // No piece: GXERR, null handles and key 0x7fffffff.
    GxShellLattice bare(256);
    SetQuietly(bare, s, 4, 4, 4);
    GxShellVertexHandle hd[2];
    unsigned int key = 0;
    double dist = 0;
    GxVec3 at;
    EXPECT_EQ(bare.FindNearestEdgePiece(hd, key, dist, at, GxVec3(0.5, 0.5, 0.5), GxVec3(0, 0, 0)), GXERR);
    EXPECT_EQ(key, 0x7fffffffu);
    EXPECT_EQ(hd[0], GxShellVertexHandle());
}

// ---------------------------------------------------------------------------
// Candidates

TEST(LatticeCandidate, NeighboursSharedEdgesAndPiercingEdges)
{
    GxShell s;
    const GxShellVertexHandle a = s.AddVertexH(GxVec3(0, 0, 0)), b = s.AddVertexH(GxVec3(1, 0, 0)),
                              c = s.AddVertexH(GxVec3(0, 1, 0)), d = s.AddVertexH(GxVec3(1, 1, 0));
    const GxShellVertexHandle t1[3] = {a, b, c}, t2[3] = {b, d, c};
    const GxShellPolygonHandle p1 = s.AddPolygonH(3, t1), p2 = s.AddPolygonH(3, t2);
    // A vertical triangle whose lower edge pierces t1 and shares no vertex.
    const GxShellVertexHandle e = s.AddVertexH(GxVec3(0.2, 0.2, -0.5)), f = s.AddVertexH(GxVec3(0.2, 0.2, 0.5)),
                              g = s.AddVertexH(GxVec3(0.2, 0.9, 0.5));
    const GxShellVertexHandle t3[3] = {e, f, g};
    GxShellLattice lat(256);
    SetQuietly(lat, s, 2, 2, 2);
    GxArray<GxShellPolygonHandle, 16> list;
    ASSERT_EQ(lat.MakePossibllyCollidingPolygonList(list, p1), GXOK);
    ASSERT_EQ(list.GetN(), 1);
    EXPECT_EQ(list[0], p2);
    EXPECT_EQ(lat.CheckPolygonIntersection(p1), GXFALSE);
    EXPECT_EQ(lat.CheckPolygonIntersection(p2), GXFALSE);
    const GxShellPolygonHandle p3 = s.AddPolygonH(3, t3);
    ASSERT_EQ(lat.AddPolygon(p3), GXOK);
    EXPECT_EQ(lat.CheckPolygonIntersection(p1), GXTRUE);

    // Point lists: np 0 leaves the list alone; far points clamp into the box.
    const long n = list.GetN();
    EXPECT_EQ(lat.MakePossibllyCollidingPolygonList(list, 0, nullptr), GXERR);
    EXPECT_EQ(list.GetN(), n);
    const GxVec3 far[2] = {GxVec3(-50, -50, -50), GxVec3(50, 50, 50)};
    ASSERT_EQ(lat.MakePossibllyCollidingPolygonList(list, 2, far), GXOK);
    EXPECT_EQ(list.GetN(), 3);
    const GxArray<GxShellPolygonHandle, 1> cand = lat.GetPolygonIntersectionCandidate(2, far);
    EXPECT_GE(cand.GetN(), 1);
    GxArray<GxShellVertexHandle, 16> vt;
    ASSERT_EQ(lat.MakePossibllyIncludedVertexList(vt, 2, far), GXOK);
    ASSERT_EQ(vt.GetN(), 7);
    std::set<int> seen;
    for (long i = 0; i < vt.GetN(); ++i) {
        seen.insert(vt[i].GetRawIndex());
    }
    EXPECT_EQ(seen.size(), 7u);

    // A polygon of two vertices cannot be checked.
    const GxShellVertexHandle two[2] = {a, d};
    const GxShellPolygonHandle p4 = s.AddPolygonH(2, two);
    EXPECT_EQ(lat.CheckPolygonIntersection(p4), GXFALSE);

    lat.DisablePolygonToCellHashTable();
    GXRESULT res = GXOK;
    const std::string out = CapturedStdout([&] { res = lat.MakePossibllyCollidingPolygonList(list, p1); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxShellLattice::MakePossibllyCollidingPolygonList(plHdList,plHd)\n"
                   "  This function is unavailable because plgToCellTable is disabled.\n");
}

TEST(LatticeCandidate, SmallTrianglesFindWhatPiercesThem)
{
    // A level triangle and a standing one whose edge passes through the
    // level one's inside (or, moved by dx, beside it), at sizes where the
    // level triangle's area lies far below GxTolerance and over blocks much
    // smaller than it.
    for (double size : {1.0, 1e-3}) {
        for (double far : {0.0, 1e4}) {
            for (double dx : {0.0, 0.8}) {
                const GxVec3 o(far, 2.0 * far, -far);
                const GxVec3 level[3] = {o, o + size * GxVec3(1, 0, 0), o + size * GxVec3(0, 1, 0)};
                const GxVec3 at = o + size * GxVec3(0.25 + dx, 0.25, 0);
                const GxVec3 standing[3] = {at - size * GxVec3(0, 0, 0.3), at + size * GxVec3(0, 0, 0.5),
                                            at + size * GxVec3(0, 0.6, 0.5)};
                GxShell s;
                const GxShellPolygonHandle a = s.AddPolygonVertexH(3, level);
                const GxShellPolygonHandle b = s.AddPolygonVertexH(3, standing);
                GxShellLattice lat(256);
                SetQuietly(lat, s, 12, 12, 12);
                const GxArray<GxShellPolygonHandle, 1> cand = lat.GetPolygonIntersectionCandidate(3, level);
                bool listed = false;
                for (long i = 0; i < cand.GetN(); ++i) {
                    listed = listed || cand[i] == b;
                }
                const std::string what = "size " + std::to_string(size) + " far " + std::to_string(far);
                EXPECT_EQ(lat.CheckPolygonIntersection(a), dx == 0.0 ? GXTRUE : GXFALSE) << what;
                if (dx == 0.0) {
                    EXPECT_TRUE(listed) << what;
                }
            }
        }
    }
}

TEST(LatticeCandidate, SelfDiagnosticOfAClosedShell)
{
    GxShell s;
    AddTestCube(s);
    GxShellLattice lat(256);
    CapturedStdout([&] { lat.SetDomain(s, 13); });
    ExpectCleanDiagnosis(lat);
}

// ---------------------------------------------------------------------------
// Nearest polygon

TEST(LatticeNearest, MatchesBruteForceInsideNearAndFar)
{
    TorusCase t;
    ExpectNearestMatchesBrute(t.lat, t.shell, SamplePoints(t.lo, t.hi, 300, 5));
    // Much farther than the grid: every ring that reaches the grid is kept.
    ExpectNearestMatchesBrute(t.lat, t.shell, {GxVec3(1000, 0.3, 0.2), GxVec3(-1e5, 3e4, -7e4), GxVec3(0.1, 0.2, 1e6)});
    double dist = 0;
    GxVec3 at(7, 7, 7);
    EXPECT_EQ(t.lat.FindNearestPolygon(dist, at, GxVec3(NAN, 0, 0), GXFALSE, 0), GxShellPolygonHandle());
    EXPECT_EQ(t.lat.FindNearestPolygon(dist, at, GxVec3(1e300, 0, 0), GXFALSE, 0), GxShellPolygonHandle());
    EXPECT_EQ(dist, 1e32 * 1e32);
    EXPECT_EQ(at == GxVec3(7, 7, 7), GXTRUE);
}

TEST(LatticeNearest, FilteredSearchesMatchBruteForceOverThePolygonsPassed)
{
    // Enough searches for the lattice to make its polygon tree: the filter
    // holds through it as through the blocks.
    TorusCase t;
    int k = 0;
    for (GxShellPolygonHandle h : Polygons(t.shell)) {
        t.shell.GetPolygon(h)->freeAttribute4 = k++ % 3 == 0 ? 1 : 0;
    }
    const int one = 1;
    for (const GxVec3 &p : SamplePoints(t.lo, t.hi, 200, 12)) {
        double dist = -1;
        GxVec3 at;
        const GxShellPolygonHandle h = t.lat.FindNearestPolygon(dist, at, p, GXTRUE, 1);
        ASSERT_NE(h, GxShellPolygonHandle()) << p.Txt("%g %g %g");
        EXPECT_EQ(t.shell.GetPolygon(h)->freeAttribute4, 1);
        const double want = BruteNearest(t.shell, p, &one);
        EXPECT_NEAR(dist, want, 1e-9 * (1.0 + want)) << p.Txt("%g %g %g");
    }
}

TEST(LatticeNearest, FilterHighPrecisionAndLargeSquare)
{
    GxShell s;
    const GxShellVertexHandle v[4] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(10, 0, 0)),
                                      s.AddVertexH(GxVec3(10, 10, 0)), s.AddVertexH(GxVec3(0, 10, 0))};
    const GxShellPolygonHandle sq = s.AddPolygonH(4, v);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 5, 5, 1);
    double dist = 0;
    GxVec3 at;
    EXPECT_EQ(lat.FindNearestPolygon(dist, at, GxVec3(4, 6, 0.25), GXFALSE, 0), sq);
    ExpectVec(at, 4, 6, 0);
    EXPECT_DOUBLE_EQ(dist, 0.25);
    EXPECT_EQ(lat.FindNearestPolygonHighPrecision(dist, at, GxVec3(4, 6, 0.25), GXFALSE, 0), sq);
    EXPECT_NEAR(dist, 0.25, 1e-12);
    EXPECT_EQ(lat.FindNearestPolygon(dist, at, GxVec3(-3, -4, 0), GXFALSE, 0), sq);
    EXPECT_DOUBLE_EQ(dist, 5.0);
    EXPECT_EQ(lat.FindNearestPolygon(dist, at, GxVec3(4, 6, 0.25), GXTRUE, 3), GxShellPolygonHandle());
    EXPECT_EQ(dist, 1e32 * 1e32);
    s.GetPolygon(sq)->freeAttribute4 = 3;
    EXPECT_EQ(lat.FindNearestPolygon(dist, at, GxVec3(4, 6, 0.25), GXTRUE, 3), sq);
}

TEST(LatticeNearest, StoredNormalsOfAnyLength)
{
    // A tilted square whose stored normal is five times too long, as an STL
    // file may give it; a shell that trusts it finds the foot of the
    // perpendicular all the same.
    GxShell s;
    const GxVec3 n(0.48, 0.64, 0.6), e1(-0.8, 0.6, 0.0), e2 = n ^ e1;
    GxShellVertexHandle v[4];
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i] = s.AddVertexH(corner[i][0] * e1 + corner[i][1] * e2);
    }
    const GxShellPolygonHandle sq = s.AddPolygonH(4, v);
    s.SetNormalOfPolygon(sq, 5.0 * n);
    s.SetTrustPolygonNormal(GXTRUE);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 3, 3, 3);
    for (const GxVec3 &foot : {GxVec3(0, 0, 0), 0.5 * e1 - 0.3 * e2, -0.7 * e1 + 0.6 * e2}) {
        double dist = 0;
        GxVec3 at;
        ASSERT_EQ(lat.FindNearestPolygon(dist, at, foot + 0.4 * n, GXFALSE, 0), sq);
        EXPECT_NEAR(dist, 0.4, 1e-9);
        EXPECT_NEAR((at - foot).GetLength(), 0.0, 1e-9);
    }
}

TEST(LatticeNearest, ATieGoesToThePolygonListedFirst)
{
    // A pyramid on a one-block grid: just above the apex the four sides are
    // equally near, and the first of them in the block's list is taken.
    GxShell s;
    const GxShellVertexHandle apex = s.AddVertexH(GxVec3(0, 0, 1));
    GxShellVertexHandle base[4];
    const double corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        base[i] = s.AddVertexH(GxVec3(corner[i][0], corner[i][1], 0));
    }
    std::vector<GxShellPolygonHandle> side;
    for (int i : {2, 0, 3, 1}) {
        const GxShellVertexHandle t[3] = {base[i], base[(i + 1) % 4], apex};
        side.push_back(s.AddPolygonH(3, t));
    }
    const GxShellVertexHandle b1[3] = {base[0], base[2], base[1]}, b2[3] = {base[0], base[3], base[2]};
    s.AddPolygonH(3, b1);
    s.AddPolygonH(3, b2);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 1, 1, 1);
    ASSERT_EQ(lat.GetBlock(0, 0, 0)->plgList[0], side[0]);
    // The later rounds search the polygon tree the lattice makes once its
    // lists have served enough searches.
    for (int round = 0; round < 40; ++round) {
        double dist = 0;
        GxVec3 at;
        EXPECT_EQ(lat.FindNearestPolygon(dist, at, GxVec3(0, 0, 1.01), GXFALSE, 0), side[0]);
        ExpectVec(at, 0, 0, 1);
        EXPECT_NEAR(dist, 0.01, 1e-12);
    }
}

// A box whose faces are grids of squares split in two: shared corners,
// edges and coplanar neighbours tie exactly. normals: 0 none stored, 1 the
// faces' own, 2 each tilted by up to 35 degrees (the foot on the stored
// normal's plane then lies off the face, sometimes nearer than the face),
// 3 none and a polygon of ten points on a line per face, whose plane fit
// complains, 4 the faces' own but on every seventh triangle one that is
// not a number, so that measuring it complains, 5 none and per face a
// triangle of three corners on a line and one with a corner twice. The
// box's low corner is at.
void AddSplitBox(GxShell &s, int normals, const GxVec3 &at)
{
    const int k = 3;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> tilt(-0.7, 0.7);
    int count = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (int sideOf = 0; sideOf < 2; ++sideOf) {
            std::vector<GxShellVertexHandle> v;
            for (int i = 0; i <= k; ++i) {
                for (int j = 0; j <= k; ++j) {
                    GxVec3 p = at;
                    p[axis] += 2.0 * sideOf;
                    p[u] += 3.0 * i / k;
                    p[w] += 1.5 * j / k;
                    v.push_back(s.AddVertexH(p));
                }
            }
            for (int i = 0; i < k; ++i) {
                for (int j = 0; j < k; ++j) {
                    const GxShellVertexHandle a = v[i * (k + 1) + j], b = v[(i + 1) * (k + 1) + j],
                                              c = v[(i + 1) * (k + 1) + j + 1], d = v[i * (k + 1) + j + 1];
                    const GxShellVertexHandle t1[3] = {a, b, c}, t2[3] = {a, c, d};
                    for (const GxShellVertexHandle *t : {t1, t2}) {
                        const GxShellPolygonHandle h = s.AddPolygonH(3, t);
                        GxVec3 n(0, 0, 0);
                        n[axis] = sideOf == 0 ? -1.0 : 1.0;
                        if (normals == 2) {
                            n[u] = tilt(rng);
                            n[w] = tilt(rng);
                        }
                        if (normals == 4 && ++count % 7 == 0) {
                            n = GxVec3(NAN, 0, 0);
                        }
                        if (normals == 1 || normals == 2 || normals == 4) {
                            s.SetNormalOfPolygon(h, n);
                        }
                    }
                }
            }
            if (normals == 3) {
                // Ten points on a line along the face: too many for a
                // triangle's fit, and no plane through them.
                GxShellVertexHandle line[10];
                for (int i = 0; i < 10; ++i) {
                    GxVec3 p = at;
                    p[axis] += 2.0 * sideOf;
                    p[u] += 0.5 + 0.2 * i;
                    p[w] += 0.75;
                    line[i] = s.AddVertexH(p);
                }
                s.AddPolygonH(10, line);
            }
            if (normals == 5) {
                const GxShellVertexHandle onLine[3] = {v[0], v[1], v[2]};
                s.AddPolygonH(3, onLine);
                const GxShellVertexHandle twice[3] = {v[5], s.AddVertexH(s.GetVertexPosition(v[5])), v[10]};
                s.AddPolygonH(3, twice);
            }
        }
    }
}

TEST(LatticeNearest, AnswersAndMessagesDoNotDependOnEarlierQueries)
{
    // One lattice answers every query after the others (keeping boxes,
    // corners, runs and tables as it goes, and soon searching its polygon
    // tree); a fresh lattice answers each one alone; the bits and the
    // printed lines must agree. Asked at random points, at the corners,
    // edge midpoints and centres of the faces and at points beside the
    // corners; some boxes also far from the origin. Stored normals are used
    // only by a shell that trusts them; one that does not measures every
    // polygon on its own plane.
    const struct {
        int normals;
        GxVec3 at;
        GXBOOL trust;
    } cases[] = {
        {0, GxVec3(0, 0, 0), GXFALSE}, {1, GxVec3(0, 0, 0), GXFALSE},        {2, GxVec3(0, 0, 0), GXFALSE},
        {3, GxVec3(0, 0, 0), GXFALSE}, {2, GxVec3(1e5, -2e5, 3e5), GXFALSE}, {0, GxVec3(-3e4, 5e4, 2e4), GXFALSE},
        {4, GxVec3(0, 0, 0), GXFALSE}, {5, GxVec3(0, 0, 0), GXFALSE},        {5, GxVec3(1e5, 1e5, -1e5), GXFALSE},
        {1, GxVec3(0, 0, 0), GXTRUE},  {2, GxVec3(0, 0, 0), GXTRUE},         {2, GxVec3(1e5, -2e5, 3e5), GXTRUE},
        {4, GxVec3(0, 0, 0), GXTRUE}};
    for (const auto &c : cases) {
        const int normals = c.normals;
        SCOPED_TRACE(normals);
        SCOPED_TRACE(c.at.Txt("%g %g %g"));
        SCOPED_TRACE(c.trust);
        GxShell s;
        AddSplitBox(s, normals, c.at);
        s.SetTrustPolygonNormal(c.trust);
        GxVec3 lo, hi;
        s.GetBoundingBox(lo, hi);
        std::vector<GxVec3> pts = SamplePoints(lo, hi, 60, 4);
        for (GxShellVertexHandle h = s.FindNextVertex(GxShellVertexHandle()); h != GxShellVertexHandle();
             h = s.FindNextVertex(h)) {
            const GxVec3 p = s.GetVertexPosition(h);
            pts.push_back(p);
            pts.push_back(p + GxVec3(0.25, 0.25, 0.25));
            pts.push_back((p + GxVec3(1, 0.75, 1)) / 2.0);
            pts.push_back(p + GxVec3(0.1, -0.15, 0.05));
        }
        for (GxShellPolygonHandle h : Polygons(s)) {
            GxVec3 v[3];
            if (s.GetVertexListOfPolygon(v, 3, h) != GXOK) {
                continue; // the ten-point lines
            }
            pts.push_back((v[0] + v[1]) / 2.0);
            pts.push_back((v[1] + v[2]) / 2.0);
            pts.push_back((v[0] + v[1] + v[2]) / 3.0);
        }
        GxShellLattice shared(256);
        CapturedStdout([&] { shared.SetDomain(s, 200); });
        for (const GxVec3 &p : pts) {
            GxShellLattice fresh(256);
            CapturedStdout([&] { fresh.SetDomain(s, 200); });
            for (const GXBOOL precise : {GXFALSE, GXTRUE}) {
                double dist[2] = {-1, -1};
                GxVec3 at[2];
                GxShellPolygonHandle h[2];
                std::string said[2];
                int i = 0;
                for (const GxShellLattice *lat : {&shared, &fresh}) {
                    said[i] = CapturedStdout([&] {
                        h[i] = lat->FindNearestPolygonWithPrecisionFlag(dist[i], at[i], p, precise, GXFALSE, 0);
                    });
                    ++i;
                }
                const std::string where = p.Txt("%.17g %.17g %.17g");
                EXPECT_EQ(h[0], h[1]) << where;
                EXPECT_EQ(dist[0], dist[1]) << where;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(at[0][k], at[1][k]) << where;
                }
                EXPECT_EQ(said[0], said[1]) << where;
            }
        }
    }
}

TEST(LatticeNearest, APolygonStickingOutOfTheGridKeepsTheBlockOrder)
{
    // A triangle added after the grid was set reaches out of it, listed
    // only in the blocks it crosses inside. The block pass passes over it
    // from p, just outside the grid and 0.1 from it, because its blocks lie
    // farther than a face of the box; a search that took polygons in any
    // order would find it. After many searches the answers must still be
    // the block pass's.
    GxShell s;
    AddSplitBox(s, 0, GxVec3(0, 0, 0));
    GxShellLattice shared(256), fresh(256);
    for (GxShellLattice *lat : {&shared, &fresh}) {
        CapturedStdout([&] { lat->SetDomain(s, 2000); });
    }
    const double x = shared.max.x();
    const GxVec3 p(x + 0.3, 1.5, 0.75);
    const GxShellVertexHandle t[3] = {s.AddVertexH(GxVec3(x + 0.3, 1.4, 0.85)),
                                      s.AddVertexH(GxVec3(x + 0.3, 1.6, 0.85)),
                                      s.AddVertexH(GxVec3(x - 0.05, 1.5, 1.95))};
    const GxShellPolygonHandle out = s.AddPolygonH(3, t);
    ASSERT_EQ(shared.AddPolygon(out), GXOK);
    ASSERT_EQ(fresh.AddPolygon(out), GXOK);
    // The fresh lattice answers once per precision, by the block pass.
    double want[2];
    GxVec3 at;
    GxShellPolygonHandle wantHd[2];
    for (int precise = 0; precise < 2; ++precise) {
        wantHd[precise] =
            fresh.FindNearestPolygonWithPrecisionFlag(want[precise], at, p, precise ? GXTRUE : GXFALSE, GXFALSE, 0);
        ASSERT_NE(wantHd[precise], out);
        ASSERT_GT(want[precise], 0.5);
    }
    for (int round = 0; round < 40; ++round) {
        for (int precise = 0; precise < 2; ++precise) {
            double dist = 0;
            EXPECT_EQ(shared.FindNearestPolygonWithPrecisionFlag(dist, at, p, precise ? GXTRUE : GXFALSE, GXFALSE, 0),
                      wantHd[precise])
                << round;
            EXPECT_EQ(dist, want[precise]) << round;
        }
    }
}

TEST(LatticeNearest, FootOnATiltedStoredNormalsPlaneBeatsTheFaceItself)
{
    // A triangle whose stored normal is its own tilted by 35 degrees: from
    // p, 0.15 off its centre (and inside its box), the foot on the plane
    // through the centre with that normal lies in the triangle at 0.15 cos
    // 35 = 0.123, nearer than the triangle itself. A small upright triangle
    // listed first lies 0.135 away: it is measured first. When the shell
    // trusts its normals, the tilted one, though farther as a face, must
    // still be taken, also by later queries, which find its corners kept
    // from the first; when it does not, the upright one is the answer.
    GxShell s;
    const double a = 35.0 * M_PI / 180.0;
    const GxVec3 own = GxVec3(0, -1, 1) / std::sqrt(2.0), m(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0), p = m + 0.15 * own;
    const GxShellVertexHandle u[3] = {s.AddVertexH(p + GxVec3(0.135, -0.05, -0.05)),
                                      s.AddVertexH(p + GxVec3(0.135, 0.05, -0.05)),
                                      s.AddVertexH(p + GxVec3(0.135, 0.0, 0.05))};
    const GxShellPolygonHandle upright = s.AddPolygonH(3, u);
    const GxShellVertexHandle f[3] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)),
                                      s.AddVertexH(GxVec3(0, 1, 1))};
    const GxShellPolygonHandle face = s.AddPolygonH(3, f);
    const GxVec3 n = std::cos(a) * own + std::sin(a) * GxVec3(1, 0, 0);
    ASSERT_EQ(s.SetNormalOfPolygon(face, n), GXOK);
    GxShellLattice lat(256);
    SetQuietly(lat, s, 1, 1, 1);
    ASSERT_EQ(lat.GetBlock(0, 0, 0)->plgList[0], upright);
    const GxVec3 foot = p - ((p - m) * n) * n;
    // The later rounds come after the lattice's lists have served enough
    // searches for a polygon tree: the trusted stored normal must keep it
    // out. Trust is switched between searches, which is no edit.
    for (int round = 0; round < 40; ++round) {
        for (const GXBOOL trust : {GXTRUE, GXFALSE}) {
            s.SetTrustPolygonNormal(trust);
            double dist = 0;
            GxVec3 at;
            const GxShellPolygonHandle h = lat.FindNearestPolygon(dist, at, p, GXFALSE, 0);
            if (trust == GXTRUE) {
                EXPECT_EQ(h, face) << round;
                EXPECT_NEAR(dist, 0.15 * std::cos(a), 1e-12);
                EXPECT_NEAR((at - foot).GetLength(), 0.0, 1e-12);
            } else {
                EXPECT_EQ(h, upright) << round;
                EXPECT_NEAR(dist, 0.135, 1e-12);
                EXPECT_NEAR((at - (p + GxVec3(0.135, 0, 0))).GetLength(), 0.0, 1e-12);
            }
        }
    }
}

TEST(LatticeNearest, WrongStoredNormalsAreNotTrustedUnlessTheShellSaysSo)
{
    // The tetrahedron with right normals, a wrong one on its slanted face,
    // and a wrong one everywhere: every answer of a shell that does not
    // trust its normals is the exact nearest point of the faces, through
    // the blocks and, once the lattice has made it, through its polygon
    // tree.
    ForEachTetrahedronCase([](TetrahedronCase &c) {
        GxShellLattice lat(256);
        SetQuietly(lat, c.shell, 3, 3, 3);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t k = 0; k < c.point.size(); ++k) {
                for (GXBOOL high : {GXFALSE, GXTRUE}) {
                    double dist = -1;
                    GxVec3 at;
                    const GxShellPolygonHandle h =
                        lat.FindNearestPolygonWithPrecisionFlag(dist, at, c.point[k], high, GXFALSE, 0);
                    ASSERT_NE(h, GxShellPolygonHandle());
                    c.ExpectExact(k, h, at);
                    EXPECT_NEAR(dist, c.want[k], c.slack);
                }
            }
            double dist = -1;
            GxVec3 at;
            EXPECT_EQ(lat.FindNearestPolygon(dist, at, c.point[0], GXFALSE, 0), c.face[0]);
            const GxVec3 foot = c.At(GxVec3(1, 1, 1) / 3.0);
            ExpectVec(at, foot.x(), foot.y(), foot.z(), c.slack);
        }
    });
}

TEST(LatticeNearest, MovedTriangleIsMeasuredWhereItIsNow)
{
    // Separate triangles, so that moving a corner moves one polygon; the
    // edit re-registers it, and whatever the earlier queries kept of it
    // must not hide it where it lies now.
    GxShell s;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    std::vector<GxShellPolygonHandle> tri;
    std::vector<GxShellVertexHandle> first;
    for (int i = 0; i < 40; ++i) {
        const GxVec3 c(u(rng), u(rng), u(rng));
        const GxShellVertexHandle v[3] = {s.AddVertexH(c), s.AddVertexH(c + GxVec3(0.5, 0, 0.1)),
                                          s.AddVertexH(c + GxVec3(0, 0.5, 0.2))};
        tri.push_back(s.AddPolygonH(3, v));
        first.push_back(v[0]);
    }
    GxShellLattice lat(256);
    CapturedStdout([&] { lat.SetDomain(s, 300); });
    GxVec3 lo, hi;
    s.GetBoundingBox(lo, hi);
    const std::vector<GxVec3> pts = SamplePoints(lo, hi, 90, 6);
    ExpectNearestMatchesBrute(lat, s, pts);
    for (int i = 0; i < 40; i += 3) {
        const GxVec3 p = s.GetVertexPosition(first[static_cast<size_t>(i)]);
        const GxVec3 q = pts[static_cast<size_t>(i)];
        ASSERT_EQ(lat.DeletePolygon(tri[static_cast<size_t>(i)]), GXOK);
        ASSERT_EQ(s.ModifyVertexPosition(first[static_cast<size_t>(i)], q + 0.2 * (p - q) / (p - q).GetLength()), GXOK);
        ASSERT_EQ(lat.AddPolygon(tri[static_cast<size_t>(i)]), GXOK);
    }
    ExpectNearestMatchesBrute(lat, s, pts);
}

TEST(LatticeNearest, IncrementallyBuiltLatticeSearchesEveryRing)
{
    GxShell s;
    AddTorus(s, 2.0, 0.7, 24, 12);
    GxShellLattice lat(256);
    ASSERT_EQ(lat.BeginSetDomain(s, 300, 0.1), GXOK);
    EXPECT_NE(lat.shellInXYPlane, GXTRUE);
    for (GxShellVertexHandle h = s.FindNextVertex(GxShellVertexHandle()); h != GxShellVertexHandle();
         h = s.FindNextVertex(h)) {
        ASSERT_EQ(lat.AddVertex(h), GXOK);
    }
    for (GxShellPolygonHandle h : Polygons(s)) {
        ASSERT_EQ(lat.AddPolygon(h), GXOK);
    }
    GxVec3 lo, hi;
    s.GetBoundingBox(lo, hi);
    ExpectNearestMatchesBrute(lat, s, SamplePoints(lo, hi, 150, 9));
    const GxVec3 corners[2] = {lat.min, lat.max};
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = lat.RepairLatticeAfterModification(s, 2, corners); });
    ASSERT_EQ(res, GXOK);
    ExpectInsideMatchesShell(lat, s, SamplePoints(lo, hi, 300, 10));
}

// ---------------------------------------------------------------------------
// Sub-lattice

TEST(LatticeNearest, SliversAndPointsOnTheMeshFarFromTheOrigin)
{
    // A folded strip whose middle row zigzags a little (more than the
    // tolerance, under which distances are only known to within it) and a
    // sliver; queried at the vertices, at the midpoints of edges and of
    // diagonals, on the sliver and around it, near the origin and far from
    // it.
    for (const double offset : {0.0, 1e5}) {
        GxShell s;
        const GxVec3 o(offset, -offset, offset);
        const int n = 12;
        std::vector<GxVec3> corners;
        for (int i = 0; i <= n; ++i) {
            const double x = i * 0.25;
            const GxVec3 row[3] = {o + GxVec3(x, 0.0, 0.0), o + GxVec3(x, 0.5, 1e-3 * (i % 2)),
                                   o + GxVec3(x, 1.0, 0.3 * (i % 3))};
            corners.insert(corners.end(), row, row + 3);
        }
        for (int i = 0; i < n; ++i) {
            for (int r = 0; r < 2; ++r) {
                const GxVec3 &a = corners[3 * i + r], &b = corners[3 * i + r + 1];
                const GxVec3 &c = corners[3 * i + r + 3], &d = corners[3 * i + r + 4];
                const GxVec3 t1[3] = {a, c, d}, t2[3] = {a, d, b};
                s.AddPolygonVertexH(3, t1);
                s.AddPolygonVertexH(3, t2);
            }
        }
        // A sliver, its third corner just off its long edge.
        const GxVec3 sliver[3] = {o + GxVec3(0.0, 2.0, 0.0), o + GxVec3(3.0, 2.0, 0.0), o + GxVec3(1.5, 2.0, 1e-3)};
        s.AddPolygonVertexH(3, sliver);
        GxShellLattice lat(256);
        SetQuietly(lat, s, 6, 4, 3);

        std::vector<GxVec3> pts = corners;
        for (size_t i = 0; i + 3 < corners.size(); ++i) {
            pts.push_back(0.5 * (corners[i] + corners[i + 3]));
            pts.push_back(0.5 * (corners[i] + corners[i + 1]));
        }
        pts.push_back(o + GxVec3(0.7, 2.0, 0.0));
        pts.push_back(o + GxVec3(1.5, 2.0, 5e-4));
        pts.push_back(o + GxVec3(1.5, 2.3, -0.4));
        GxVec3 lo, hi;
        s.GetBoundingBox(lo, hi);
        const std::vector<GxVec3> around = SamplePoints(lo, hi, 120, 11);
        pts.insert(pts.end(), around.begin(), around.end());
        ExpectNearestMatchesBrute(lat, s, pts);
    }
}

TEST(LatticeSub, TheMiddleCellExample)
{
    GxShell s;
    const GxShellVertexHandle v[4] = {s.AddVertexH(GxVec3(5.2, 5.2, 5.2)), s.AddVertexH(GxVec3(5.8, 5.2, 5.2)),
                                      s.AddVertexH(GxVec3(5.2, 5.8, 5.2)), s.AddVertexH(GxVec3(5.2, 5.2, 5.8))};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto &f : faces) {
        const GxShellVertexHandle t[3] = {v[f[0]], v[f[1]], v[f[2]]};
        s.AddPolygonH(3, t);
    }
    GxShellLattice lat(256);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = lat.SetDomain(s, GxVec3(0, 0, 0), GxVec3(10, 10, 10), 10, 10, 10); });
    ASSERT_EQ(res, GXOK);
    int x0, y0, z0, x1, y1, z1, plgPct = -1, volPct = -1;
    GxVec3 box[2];
    GXRESULT simple = GXOK;
    int simplePct = 0;
    res = GXERR;
    const std::string out = CapturedStdout([&] {
        simple = lat.CheckSubLatticeNecessity_SimpleCase(x0, y0, z0, x1, y1, z1, box, plgPct, volPct);
        simplePct = plgPct;
        res = lat.CheckSubLatticeNecessity(x0, y0, z0, x1, y1, z1, box, plgPct, volPct);
    });
    EXPECT_EQ(simple, GXERR);
    EXPECT_EQ(simplePct, -1);
    ASSERT_EQ(res, GXOK);
    EXPECT_EQ(std::make_tuple(x0, y0, z0, x1, y1, z1), std::make_tuple(5, 5, 5, 5, 5, 5));
    EXPECT_EQ(plgPct, 100);
    EXPECT_EQ(volPct, 0);
    EXPECT_NE(out.find("Range (5 5 5)-(5 5 5)\n100% of polygons are concentrated in 0% of the bounding volume.\n"),
              std::string::npos);
    res = GXERR;
    CapturedStdout([&] { res = lat.MakeSubLattice(64); });
    ASSERT_EQ(res, GXOK);
    ASSERT_NE(lat.GetSubLattice(), nullptr);
    ExpectVec(lat.GetSubLattice()->GetMin(), 5, 5, 5);
    ExpectVec(lat.GetSubLattice()->GetMax(), 6, 6, 6);
    EXPECT_EQ(lat.subLatticeRange[0], 5);
    EXPECT_EQ(lat.GetSubLattice()->isSubLattice, GXTRUE);
    // The answers with the sub-lattice are those of the shell.
    const std::vector<GxVec3> pts = SamplePoints(GxVec3(5, 5, 5), GxVec3(6, 6, 6), 200, 11);
    ExpectInsideMatchesShell(lat, s, pts);
    ExpectNearestMatchesBrute(lat, s, pts);
    // An edit drops the sub-lattice, which would not follow it.
    ASSERT_EQ(lat.DeletePolygon(Polygons(s)[0]), GXOK);
    EXPECT_EQ(lat.GetSubLattice(), nullptr);
    EXPECT_EQ(lat.subLatticeRange[0], -1);

    GxShell empty;
    GxShellLattice none(256);
    res = GXOK;
    CapturedStdout([&] {
        none.SetDomain(s, GxVec3(0, 0, 0), GxVec3(10, 10, 10), 10, 10, 10);
        none.DeletePolygon(Polygons(s)[1]);
        none.DeletePolygon(Polygons(s)[2]);
        none.DeletePolygon(Polygons(s)[3]);
        res = none.CheckSubLatticeNecessity(x0, y0, z0, x1, y1, z1, box, plgPct, volPct);
    });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(plgPct, 0);
    EXPECT_EQ(volPct, 0);
}

TEST(LatticeSub, DenseTorusInALargeBoxAgreesWithAndWithoutSubLattice)
{
    GxShell s;
    AddTestCube(s, GxVec3(-50, -50, -50), 100.0);
    AddTorus(s, 2.0, 0.7, 32, 16, GxVec3(10, 12, -5));
    GxShellLattice lat(256);
    GXRESULT set = GXERR, sub = GXERR;
    CapturedStdout([&] {
        set = lat.SetDomain(s, 2000);
        sub = lat.MakeSubLattice(4000);
    });
    ASSERT_EQ(set, GXOK);
    ASSERT_EQ(sub, GXOK);
    ASSERT_NE(lat.GetSubLattice(), nullptr);
    const std::vector<GxVec3> pts = SamplePoints(GxVec3(7, 9, -6), GxVec3(13, 15, -4), 300, 12);
    ExpectInsideMatchesShell(lat, s, pts);
    ExpectNearestMatchesBrute(lat, s, pts);
    // First hits and candidate lists are those of a lattice without one.
    GxShellLattice plain(256);
    set = GXERR;
    CapturedStdout([&] { set = plain.SetDomain(s, 2000); });
    ASSERT_EQ(set, GXOK);
    ASSERT_EQ(plain.GetSubLattice(), nullptr);
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (size_t k = 0; k < pts.size(); ++k) {
        const GxVec3 dir(u(rng), u(rng), u(rng));
        GxShellPolygonHandle h1, h2;
        GxVec3 c1, c2;
        ASSERT_EQ(lat.FindFirstIntersection(h1, c1, pts[k], dir, GxShellPolygonHandle()), GXOK);
        ASSERT_EQ(plain.FindFirstIntersection(h2, c2, pts[k], dir, GxShellPolygonHandle()), GXOK);
        EXPECT_NEAR((c1 - pts[k]).GetLength(), (c2 - pts[k]).GetLength(), 1e-9) << pts[k].Txt("%g %g %g");
    }
    GxArray<GxShellPolygonHandle, 16> withSub;
    const GxVec3 box[2] = {GxVec3(11.5, 11.5, -5.2), GxVec3(12.5, 12.5, -4.8)};
    ASSERT_EQ(lat.MakePossibllyCollidingPolygonList(withSub, 2, box), GXOK);
    EXPECT_GT(withSub.GetN(), 0);
    // The sub-lattice's finer blocks list a subset of the coarse list, and
    // every polygon crossing the box is in both.
    GxArray<GxShellPolygonHandle, 16> without;
    ASSERT_EQ(plain.MakePossibllyCollidingPolygonList(without, 2, box), GXOK);
    std::set<int> coarse;
    for (long i = 0; i < without.GetN(); ++i) {
        coarse.insert(without[i].GetRawIndex());
    }
    for (long i = 0; i < withSub.GetN(); ++i) {
        EXPECT_EQ(coarse.count(withSub[i].GetRawIndex()), 1u);
    }
    // After deleting and re-adding polygons the sub-lattice is gone and the
    // answers still agree.
    std::vector<GxShellPolygonHandle> all = Polygons(s);
    int n = 0;
    const GxShellVertexHandle *vtx = nullptr;
    ASSERT_EQ(s.GetVertexListOfPolygon(n, vtx, all[100]), GXOK);
    const std::vector<GxShellVertexHandle> keep(vtx, vtx + n);
    ASSERT_EQ(lat.DeletePolygon(all[100]), GXOK);
    ASSERT_EQ(s.DeletePolygon(all[100]), GXOK);
    EXPECT_EQ(lat.GetSubLattice(), nullptr);
    ASSERT_EQ(lat.AddPolygon(s.AddPolygonH(n, keep.data())), GXOK);
    EXPECT_EQ(lat.FixIndeterminantCell(), GXOK);
    ExpectInsideMatchesShell(lat, s, pts);
    ExpectNearestMatchesBrute(lat, s, pts);
}

TEST(LatticeSub, FailedSubLatticeIsNotKept)
{
    // A polygon without vertices cannot be registered: the sub-lattice's
    // set-up fails, and it must not stay to answer for its blocks.
    GxShell s;
    const GxShellVertexHandle v[4] = {s.AddVertexH(GxVec3(5.2, 5.2, 5.2)), s.AddVertexH(GxVec3(5.8, 5.2, 5.2)),
                                      s.AddVertexH(GxVec3(5.2, 5.8, 5.2)), s.AddVertexH(GxVec3(5.2, 5.2, 5.8))};
    const GxShellVertexHandle t[3] = {v[0], v[1], v[3]};
    s.AddPolygonH(3, t);
    s.CreatePolygon();
    GxShellLattice lat(256);
    GXRESULT res = GXOK;
    CapturedStdout([&] {
        lat.SetDomain(s, GxVec3(0, 0, 0), GxVec3(10, 10, 10), 10, 10, 10);
        res = lat.MakeSubLattice(64);
    });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(lat.GetSubLattice(), nullptr);
    EXPECT_EQ(lat.subLatticeRange[0], -1);
}

// ---------------------------------------------------------------------------
// Flat shells, subsets, incremental set-up

TEST(LatticeFlat, TenByFiveAndTheAxisChoice)
{
    struct Case {
        GxVec3 extent;
        long nCell;
        long nx, ny, nz;
    } cases[] = {
        {GxVec3(10, 5, 0), 49, 11, 6, 1},
        {GxVec3(1, 1, 3), 8, 2, 1, 6},  // XZ: x is not strictly the thinnest and z exceeds y
        {GxVec3(0, 4, 4), 15, 1, 5, 5}, // YZ
        {GxVec3(4, 0, 4), 15, 5, 1, 5}, // XZ
    };
    for (const Case &c : cases) {
        GxShell s;
        GxShellVertexHandle v[4] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(c.extent.x(), 0, 0)),
                                    s.AddVertexH(c.extent), s.AddVertexH(GxVec3(0, c.extent.y(), c.extent.z()))};
        s.AddPolygonH(4, v);
        GxShellLattice lat(256);
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = lat.SetDomain2DMode(s, c.nCell); });
        ASSERT_EQ(res, GXOK);
        EXPECT_EQ(lat.nBlkX, c.nx) << c.extent.Txt("%g %g %g");
        EXPECT_EQ(lat.nBlkY, c.ny);
        EXPECT_EQ(lat.nBlkZ, c.nz);
        EXPECT_EQ(lat.enableInsideOutsideInfo, GXFALSE);
        EXPECT_EQ(lat.GetNumCellMarkedAsInsideOrOutside(), 0);
    }
    GxShell s;
    GxShellVertexHandle v[4] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(10, 0, 0)),
                                s.AddVertexH(GxVec3(10, 5, 0)), s.AddVertexH(GxVec3(0, 5, 0))};
    s.AddPolygonH(4, v);
    GxShellLattice lat(256);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = lat.SetDomainXYMode(s, 49); });
    ASSERT_EQ(res, GXOK);
    ExpectVec(lat.min, -0.1, -0.05, -0.5, 1e-12);
    ExpectVec(lat.max, 10.1, 5.05, 0.5, 1e-12);
}

TEST(LatticeFlat, ShellsWithoutAreaAndBadCellCounts)
{
    GxShell line;
    const GxShellVertexHandle v[3] = {line.AddVertexH(GxVec3(0, 0, 0)), line.AddVertexH(GxVec3(1, 0, 0)),
                                      line.AddVertexH(GxVec3(2, 0, 0))};
    line.AddPolygonH(3, v);
    GxShellLattice lat(256);
    GXRESULT res = GXOK;
    const std::string out = CapturedStdout([&] { res = lat.SetDomain2DMode(line, 100); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(out, "GxShellLattice::SetDomain()\n  Cannot create lattice\n");
    GxShell sq;
    GxShellVertexHandle w[4] = {sq.AddVertexH(GxVec3(0, 0, 0)), sq.AddVertexH(GxVec3(10, 0, 0)),
                                sq.AddVertexH(GxVec3(10, 5, 0)), sq.AddVertexH(GxVec3(0, 5, 0))};
    sq.AddPolygonH(4, w);
    for (long nCell : {0L, -1L, -5L}) {
        GxShellLattice flat(256);
        res = GXERR;
        CapturedStdout([&] { res = flat.SetDomainXYMode(sq, nCell); });
        ASSERT_EQ(res, GXOK);
        // One cell asked for: l = sqrt(50 / 2) = 5.
        EXPECT_EQ(flat.nBlkX, 3);
        EXPECT_EQ(flat.nBlkY, 2);
    }
}

TEST(LatticeFlat, PolygonSubsets)
{
    TorusCase t;
    const std::vector<GxShellPolygonHandle> all = Polygons(t.shell);
    // No polygon: every vertex, no polygon, every tiled cell the side that
    // the whole shell gives the first one.
    for (const GxShellPolygonHandle *list : {static_cast<const GxShellPolygonHandle *>(nullptr), all.data()}) {
        GxShellLattice lat(256);
        GXRESULT res = GXERR;
        const std::string out = CapturedStdout([&] { res = lat.SetDomain(t.shell, list ? 0 : 5, list, 4, 4, 4); });
        ASSERT_EQ(res, GXOK);
        EXPECT_EQ(out.rfind("Building Shell Lattice\n", 0), 0u);
        GxVec3 bmin, bmax;
        lat.GetBlockRange(bmin, bmax, 0, 0, 0);
        const GXSIDE first = t.shell.CheckInsideSolid((bmin + bmax) / 2.0, nullptr, nullptr, GXFALSE);
        long vertices = 0;
        for (long z = 0; z < 4; ++z) {
            for (long y = 0; y < 4; ++y) {
                for (long x = 0; x < 4; ++x) {
                    EXPECT_EQ(lat.GetBlock(x, y, z)->side, first);
                    EXPECT_EQ(lat.GetBlock(x, y, z)->plgList.GetN(), 0);
                    vertices += lat.GetBlock(x, y, z)->vtxList.GetN();
                }
            }
        }
        EXPECT_EQ(vertices, t.shell.GetNumVertex());
    }
    // The whole shell as a subset, counts from the shell's box: the same
    // answers as a full lattice.
    GxShellLattice lat(256);
    GXRESULT res = GXERR;
    CapturedStdout(
        [&] { res = lat.SetDomain(t.shell, static_cast<long>(all.size()), all.data(), t.shell.GetNumPolygon() + 1); });
    ASSERT_EQ(res, GXOK);
    ExpectInsideMatchesShell(lat, t.shell, SamplePoints(t.lo, t.hi, 300, 13));
    // A vertex outside a given box: four lines through GxPrintf, GXERR.
    GxShellLattice small(256);
    res = GXOK;
    const std::string out = CapturedStdout(
        [&] { res = small.SetDomain(t.shell, 0, nullptr, GxVec3(-1, -1, -1), GxVec3(1, 1, 1), 2, 2, 2); });
    EXPECT_EQ(res, GXERR);
    EXPECT_NE(out.find("GxShellLattice::SetDomain()\n  Cannot add vertex\nBbx "), std::string::npos);
}

TEST(LatticeFlat, BeginSetDomainRegistersNothing)
{
    GxShell s;
    AddTestCube(s);
    GxShellLattice lat(256);
    ASSERT_EQ(lat.BeginSetDomain(s, GxVec3(-1, -1, -1), GxVec3(2, 2, 2), 3, 3, 3), GXOK);
    EXPECT_EQ(lat.GetShell(), &s);
    for (long z = 0; z <= 3; ++z) {
        for (long y = 0; y <= 3; ++y) {
            for (long x = 0; x <= 3; ++x) {
                const GxShellLatticeElem *c = lat.GetBlock(x, y, z);
                EXPECT_EQ(c->side, (x < 3 && y < 3 && z < 3) ? UNKNOWNSIDE : BOUNDARY);
                EXPECT_EQ(c->plgList.GetN() + c->vtxList.GetN(), 0);
            }
        }
    }
    EXPECT_EQ(lat.shellInXYPlane, GXFALSE);
    EXPECT_EQ(lat.shellInXZPlane, GXFALSE);
    EXPECT_EQ(lat.shellInYZPlane, GXFALSE);
}

// ---------------------------------------------------------------------------
// Threads

// The answers of the lattice to one query per origin, flattened: the first
// hit of the ray along dir (polygon slot, point), the nearest polygon (slot,
// distance, point) and the inside test's side.
std::vector<double> AskFirstHitNearestAndSide(const GxShellLattice &lat, const std::vector<GxVec3> &org,
                                              const std::vector<GxVec3> &dir)
{
    std::vector<double> out;
    out.reserve(org.size() * 10);
    for (std::size_t i = 0; i < org.size(); ++i) {
        GxShellPolygonHandle hit;
        GxVec3 at;
        lat.FindFirstIntersection(hit, at, org[i], dir[i], GxShellPolygonHandle());
        double dist = -1.0;
        GxVec3 near;
        const GxShellPolygonHandle nearest = lat.FindNearestPolygon(dist, near, org[i], GXFALSE, 0);
        const GXSIDE side = lat.CheckInsideSolid(org[i], GXFALSE);
        out.insert(out.end(), {static_cast<double>(hit.GetRawIndex()), at.x(), at.y(), at.z(),
                               static_cast<double>(nearest.GetRawIndex()), dist, near.x(), near.y(), near.z(),
                               static_cast<double>(side)});
    }
    return out;
}

TEST(LatticeThreads, TwoLatticesOverOneShellAnswerAtOnceAsOneThreadAlone)
{
    // A lattice serves one thread at a time; two lattices over one shell,
    // each queried by its own thread at the same time, must give the bits
    // that a third one gives queried alone (the nearest-polygon search
    // makes its polygon tree part way through).
    GxShell shell;
    AddTorus(shell, 2.0, 0.7, 48, 24, GxVec3(1e3, -2e3, 5e2));
    GxVec3 lo, hi;
    shell.GetBoundingBox(lo, hi);
    GxShellLattice alone(256), first(256), second(256);
    for (GxShellLattice *lat : {&alone, &first, &second}) {
        SetQuietly(*lat, shell, 12, 12, 5);
    }
    const std::vector<GxVec3> org = SamplePoints(lo, hi, 3000, 11);
    std::vector<GxVec3> dir;
    std::mt19937 rng(12);
    std::normal_distribution<double> g(0.0, 1.0);
    for (std::size_t i = 0; i < org.size(); ++i) {
        // Towards the torus's centre, bent at random, so that most rays hit.
        dir.push_back((lo + hi) / 2.0 - org[i] + GxVec3(g(rng), g(rng), g(rng)));
    }

    std::vector<double> want, got[2];
    const std::string printedAlone = CapturedStdout([&] { want = AskFirstHitNearestAndSide(alone, org, dir); });
    std::atomic<int> ready{0};
    auto ask = [&](const GxShellLattice *lat, std::vector<double> *answers) {
        ++ready;
        while (ready.load() < 2) {
            std::this_thread::yield();
        }
        *answers = AskFirstHitNearestAndSide(*lat, org, dir);
    };
    const std::string printedTogether = CapturedStdout([&] {
        std::thread a(ask, &first, &got[0]);
        std::thread b(ask, &second, &got[1]);
        a.join();
        b.join();
    });

    EXPECT_EQ(printedAlone, "");
    EXPECT_EQ(printedTogether, "");
    // The queries are not idle: rays hit, points lie inside and outside.
    long hits = 0, inside = 0, outside = 0;
    for (std::size_t i = 0; i < org.size(); ++i) {
        hits += want[10 * i] >= 0.0 ? 1 : 0;
        inside += want[10 * i + 9] == INSIDE ? 1 : 0;
        outside += want[10 * i + 9] == OUTSIDE ? 1 : 0;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 1000);
    for (const std::vector<double> &answers : got) {
        ASSERT_EQ(answers.size(), want.size());
        std::size_t differ = 0;
        while (differ < want.size() && answers[differ] == want[differ]) {
            ++differ;
        }
        EXPECT_EQ(differ, want.size()) << "first difference at query " << differ / 10;
    }
}

} // namespace

// ---- the scale check ----

namespace {

// Sets the lattice over s with the polygon count plus one as the number of
// cells, as heightprobe does, and adds the status and the block counts.
void SetScaleLattice(GxScaleAnswer &a, GxShellLattice &lat, const GxShell &s, long nCell)
{
    a.Add(lat.SetDomain(s, nCell));
    a.Add(lat.GetNumBlockX());
    a.Add(lat.GetNumBlockY());
    a.Add(lat.GetNumBlockZ());
}

// The block counts and the box of the lattice over s for each number of
// cells.
void AddLatticeBoxes(GxScaleAnswer &a, const GxShell &s, const std::vector<long> &nCell)
{
    for (long n : nCell) {
        GxShellLattice lat(256);
        SetScaleLattice(a, lat, s, n);
        a.AddPoint(lat.GetMin());
        a.AddPoint(lat.GetMax());
    }
}

// Each cell's side and its numbers of vertices and polygons.
void AddLatticeCells(GxScaleAnswer &a, const GxShellLattice &lat)
{
    for (long x = 0; x < lat.GetNumBlockX(); ++x) {
        for (long y = 0; y < lat.GetNumBlockY(); ++y) {
            for (long z = 0; z < lat.GetNumBlockZ(); ++z) {
                const GxShellLatticeElem *e = lat.GetBlock(x, y, z);
                a.Add(e ? e->side : -1);
                a.Add(e ? e->vtxList.GetN() : -1);
                a.Add(e ? e->plgList.GetN() : -1);
            }
        }
    }
}

// Registers every edge of the shell as an edge piece, once, keyed by its
// number in polygon order; adds how many could not be.
void AddEveryEdgePiece(GxScaleAnswer &a, GxShellLattice &lat, const GxShell &s)
{
    std::set<std::pair<unsigned int, unsigned int>> seen;
    int failed = 0;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *v = nullptr;
        s.GetVertexListOfPolygon(n, v, h);
        for (int i = 0; i < n; ++i) {
            const GxShellVertexHandle e0 = v[i], e1 = v[(i + 1) % n];
            const unsigned int k0 = s.GetSearchKey(e0), k1 = s.GetSearchKey(e1);
            if (seen.insert(std::make_pair(std::min(k0, k1), std::max(k0, k1))).second &&
                lat.AddEdgePiece(e0, e1, static_cast<unsigned int>(seen.size())) != GXOK) {
                ++failed;
            }
        }
    }
    a.Add(failed);
}

} // namespace

// The lattice's set-up and queries answer alike with the model scaled by
// 2^13 or 2^-13 (the tolerance alike), also moved away from the origin.
TEST(ShellLatticeScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"SetDomain's block counts",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             AddLatticeBoxes(a, s, {s.GetNumPolygon() + 1, 27, 64, 1000, 4096});
         }},
        {"SetDomain's cells",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             GxShellLattice lat(256);
             SetScaleLattice(a, lat, s, s.GetNumPolygon() + 1);
             AddLatticeCells(a, lat);
         }},
        {"CheckInsideSolid",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellLattice lat(256);
             SetScaleLattice(a, lat, s, s.GetNumPolygon() + 1);
             for (const GxVec3 &p : q.points) {
                 a.Add(lat.CheckInsideSolid(p, GXFALSE));
             }
         }},
        {"ShootRay and ShootFiniteRay",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellLattice lat(256);
             SetScaleLattice(a, lat, s, s.GetNumPolygon() + 1);
             GxArray<GxVec3, 16> itsc;
             GxArray<GxShellPolygonHandle, 16> plHd;
             for (const GxScaleRay &r : q.rays) {
                 a.Add(lat.ShootRay(itsc, plHd, r.org, r.dir, GXFALSE));
                 GxAddScaleCrossings(a, s, itsc.GetN(), itsc, &plHd);
                 for (GXBOOL high : {GXFALSE, GXTRUE}) {
                     const GxVec3 end = r.org + r.Reach(3, a.s);
                     a.Add(lat.ShootFiniteRayWithPrecisionFlag(itsc, plHd, r.org, end, high, 0, nullptr, GXFALSE));
                     GxAddScaleCrossings(a, s, itsc.GetN(), itsc, &plHd);
                 }
             }
         }},
        {"FindNearestEdgePiece",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellLattice lat(256);
             SetScaleLattice(a, lat, s, s.GetNumPolygon() + 1);
             AddEveryEdgePiece(a, lat, s);
             const auto nearest = [&](const GxVec3 &p, const GxVec3 &dir) {
                 GxShellVertexHandle ed[2];
                 unsigned int key = 0;
                 double dist = -1;
                 GxVec3 at(0, 0, 0);
                 a.Add(lat.FindNearestEdgePiece(ed, key, dist, at, p, dir));
                 a.Add(key);
                 a.AddLength(dist);
                 a.AddPoint(at);
             };
             for (const GxVec3 &p : q.points) {
                 nearest(p, GxVec3(0, 0, 0));
             }
             for (const GxScaleRay &r : q.rays) {
                 nearest(r.org, r.dir);
             }
         }},
        {"FindNearestPolygon",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellLattice lat(256);
             SetScaleLattice(a, lat, s, s.GetNumPolygon() + 1);
             for (const GxVec3 &p : q.points) {
                 for (GXBOOL high : {GXFALSE, GXTRUE}) {
                     double dist = -1;
                     GxVec3 at(0, 0, 0);
                     a.Add(GxScaleKey(s, lat.FindNearestPolygonWithPrecisionFlag(dist, at, p, high, GXFALSE, 0)));
                     a.AddLength(dist);
                     a.AddPoint(at);
                 }
             }
         }},
    });
}
