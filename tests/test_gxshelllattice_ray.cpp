// Tests of the lattice's ray questions about single polygons: the crossing of
// a segment with one polygon, the polygons of a block region, the first hit
// along a ray (inside and outside the box, on edges and vertices, behind the
// start, excluded and parallel polygons, with a sub-lattice) checked against
// a search over every polygon, and the element at a point of a polygon.
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include "gxtools.h"
#include "gxshelllattice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Handle = GxShellPolygonHandle;

Handle AddPolygon(GxShell &shl, std::initializer_list<GxVec3> corners)
{
    std::vector<GxVec3> p(corners);
    return shl.AddPolygonVertexH(static_cast<long>(p.size()), p.data());
}

// The nearest crossing over every polygon of the shell, by the rules of the
// first-hit search but without a lattice: the best-fit plane, crossings up to
// GxTolerance behind the start, inside or on the boundary.
bool BruteFirstHit(const GxShell &shl, const GxVec3 &org, GxVec3 dir, Handle &best, GxVec3 &at)
{
    dir.Normalize();
    bool found = false;
    double bestSq = 0.0;
    for (Handle plHd : shl.AllPolygon()) {
        GxArray<GxVec3, 4> pos;
        GxPlane pln;
        GxVec3 c;
        if (shl.GetVertexListOfPolygon(pos, plHd) != GXOK || pln.MakeBestFitPlane(pos.GetN(), pos.GetArray()) != GXOK ||
            pln.GetIntersectionAlongDirection(c, org, dir) != GXOK || !((c - org) * dir > -GxTolerance)) {
            continue;
        }
        const GXSIDE side = pos.GetN() == 3 ? GxCheckInsideTriangle3(c, pos.GetArray())
                                            : GxCheckInsidePolygon3(c, pos.GetN(), pos.GetArray(), pln.GetNormal());
        if (side != INSIDE && side != BOUNDARY) {
            continue;
        }
        const double sq = (c - org).GetSquareLength();
        if (!found || sq < bestSq) {
            found = true;
            bestSq = sq;
            best = plHd;
            at = c;
        }
    }
    return found;
}

// True when every corner of the polygon lies in the plane coordinate k = v.
bool PolygonOnPlane(const GxShell &shl, Handle plHd, int k, double v)
{
    GxArray<GxVec3, 4> pos;
    if (shl.GetVertexListOfPolygon(pos, plHd) != GXOK) {
        return false;
    }
    for (long i = 0; i < pos.GetN(); ++i) {
        if (std::fabs(pos[i][k] - v) > 1e-12) {
            return false;
        }
    }
    return true;
}

// True when the polygon holds the point (inside or on its boundary).
bool PolygonHolds(const GxShell &shl, Handle plHd, const GxVec3 &p)
{
    GxArray<GxVec3, 4> pos;
    shl.GetVertexListOfPolygon(pos, plHd);
    const GXSIDE side = GxCheckInsidePolygon3(p, pos.GetN(), pos.GetArray());
    return side == INSIDE || side == BOUNDARY;
}

const std::string badPolygon = "GxShellLattice::CalculatePolygonRayIntersection()\n  The ray hits a bad polygon\n";

} // namespace

// ---------------------------------------------------------------------------
// Segment against one polygon

TEST(GxShellLatticeRay, SegmentCrossingOfOnePolygon)
{
    const GxShellLattice lat(256);
    const GxVec3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const GxVec3 tilted[3] = {{0, 0, 0}, {2, 0, 2}, {0, 2, 0}};
    struct Case {
        const char *name;
        long np;
        const GxVec3 *p;
        GxVec3 p1, p2;
        GXRESULT result;
        GXBOOL hit;
        bool checkCrossing;
        GxVec3 crossing;
    } cases[] = {
        {"middle", 4, square, {0.3, 0.6, 1}, {0.3, 0.6, -1}, GXOK, GXTRUE, true, {0.3, 0.6, 0}},
        {"middle upward", 4, square, {0.3, 0.6, -2}, {0.3, 0.6, 3}, GXOK, GXTRUE, true, {0.3, 0.6, 0}},
        {"slanted", 4, square, {0, 0, 1}, {1, 1, -1}, GXOK, GXTRUE, true, {0.5, 0.5, 0}},
        {"edge", 4, square, {1, 0.5, 1}, {1, 0.5, -1}, GXERR, GXTRUE, false, {}},
        {"vertex", 4, square, {0, 0, 1}, {0, 0, -1}, GXERR, GXTRUE, false, {}},
        {"beside", 4, square, {1.5, 0.5, 1}, {1.5, 0.5, -1}, GXOK, GXFALSE, false, {}},
        {"stops short", 4, square, {0.5, 0.5, 1}, {0.5, 0.5, 0.1}, GXOK, GXFALSE, false, {}},
        // An end on the plane does not cross it.
        {"ends on the plane", 4, square, {0.5, 0.5, 1}, {0.5, 0.5, 0}, GXOK, GXFALSE, false, {}},
        {"behind", 4, square, {0.5, 0.5, 1}, {0.5, 0.5, 2}, GXOK, GXFALSE, false, {}},
        {"in the plane", 4, square, {-1, 0.5, 0}, {2, 0.5, 0}, GXOK, GXFALSE, false, {}},
        {"triangle", 3, tilted, {0.5, 0.5, 3}, {0.5, 0.5, -3}, GXOK, GXTRUE, true, {0.5, 0.5, 0.5}},
        {"no point", 0, square, {0.5, 0.5, 1}, {0.5, 0.5, -1}, GXERR, GXFALSE, false, {}},
        {"negative count", -2, square, {0.5, 0.5, 1}, {0.5, 0.5, -1}, GXERR, GXFALSE, false, {}},
    };
    for (const Case &c : cases) {
        GXBOOL hit = GXBOOLUNKNOWN;
        GxVec3 itsc(9, 9, 9);
        EXPECT_EQ(lat.CalculatePolygonRayIntersection(hit, itsc, c.np, c.p, c.p1, c.p2, GXFALSE), c.result) << c.name;
        EXPECT_EQ(hit, c.hit) << c.name;
        if (c.checkCrossing) {
            ExpectVec(itsc, c.crossing.x(), c.crossing.y(), c.crossing.z(), 1e-12);
        }
    }
}

TEST(GxShellLatticeRay, SegmentCrossingOfSmallPolygonsFarFromTheOrigin)
{
    // A triangle and a quadrilateral in a tilted plane, down to an area far
    // below GxTolerance, near and far from the origin. A segment along the
    // plane's normal through a point given by weights of the corners
    // crosses the plane exactly there: inside for positive weights, on an
    // edge for a zero weight, beside the polygon for a negative one.
    const GxShellLattice lat(256);
    GxVec3 u(1, 0, 0.5), w(-0.2, 1, 0.3);
    u.Normalize();
    w = w - (w * u) * u;
    w.Normalize();
    const GxVec3 n = u ^ w;
    const struct {
        const char *name;
        double a, b, c;
        GXRESULT result;
        GXBOOL hit;
    } at[] = {
        {"inside", 0.2, 0.5, 0.3, GXOK, GXTRUE},
        {"on an edge", 0.0, 0.6, 0.4, GXERR, GXTRUE},
        {"beside", -0.3, 0.7, 0.6, GXOK, GXFALSE},
    };
    for (double size : {1.0, 1e-3, 1e-4}) {
        for (double far : {0.0, 1e3, 1e6}) {
            const GxVec3 o(far, -0.5 * far, 0.25 * far);
            const GxVec3 tri[3] = {o, o + size * u, o + size * (0.3 * u + w)};
            const GxVec3 quad[4] = {o, o + size * u, o + size * (u + 0.8 * w), o + size * (0.1 * u + w)};
            for (const auto &c : at) {
                for (int k = 0; k < 2; ++k) {
                    // The quadrilateral is weighted over its first three corners.
                    const GxVec3 *v = k == 0 ? tri : quad;
                    const GxVec3 q = c.a * v[0] + c.b * v[1] + c.c * v[2];
                    const double h = 5.0 * size;
                    GXBOOL hit = GXBOOLUNKNOWN;
                    GxVec3 itsc;
                    const GXRESULT got = lat.CalculatePolygonRayIntersection(hit, itsc, k == 0 ? 3 : 4, v, q + h * n,
                                                                             q - h * n, GXFALSE);
                    const std::string what = std::string(c.name) + (k == 0 ? " triangle" : " quad") + " size " +
                                             std::to_string(size) + " far " + std::to_string(far);
                    EXPECT_EQ(got, c.result) << what;
                    EXPECT_EQ(hit, c.hit) << what;
                    if (c.hit == GXTRUE && c.result == GXOK) {
                        ExpectVec(itsc, q.x(), q.y(), q.z(), 1e-9 * (1.0 + far));
                    }
                }
            }
        }
    }
}

TEST(GxShellLatticeRay, SegmentCrossingOfADegeneratePolygon)
{
    const GxShellLattice lat(256);
    // Three points on one line: no plane. A segment whose line crosses an
    // edge, or that ends at a corner, meets a bad polygon; one that passes
    // beside does not.
    const GxVec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const struct {
        const char *name;
        GxVec3 p1, p2;
        GXRESULT result;
        std::string message;
    } cases[] = {
        {"crosses an edge", {0.5, 0, 1}, {0.5, 0, -1}, GXERR, badPolygon},
        {"ends at a corner", {1, 1, 1}, {2, 0, 0}, GXERR, badPolygon},
        {"passes beside", {0.5, 1, 1}, {0.5, 1, -1}, GXOK, ""},
    };
    for (const auto &c : cases) {
        GXBOOL hit = GXTRUE;
        GxVec3 itsc;
        GXRESULT res = c.result == GXOK ? GXERR : GXOK;
        const std::string printed =
            CapturedStdout([&] { res = lat.CalculatePolygonRayIntersection(hit, itsc, 3, line, c.p1, c.p2, GXFALSE); });
        EXPECT_EQ(res, c.result) << c.name;
        EXPECT_EQ(printed, c.message) << c.name;
        EXPECT_EQ(hit, GXFALSE) << c.name;
    }
}

TEST(GxShellLatticeRay, SegmentCrossingWatchPrintsItsSteps)
{
    const GxShellLattice lat(256);
    const GxVec3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    GXBOOL hit;
    GxVec3 itsc;
    GXRESULT res = GXERR;
    std::string printed = CapturedStdout([&] {
        res = lat.CalculatePolygonRayIntersection(hit, itsc, 4, square, GxVec3(0.5, 0.25, 1), GxVec3(0.5, 0.25, -1),
                                                  GXTRUE);
    });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(printed, "nForward=1\nitsc   0.500000   0.250000   0.000000 side 0\n");
    res = GXERR;
    printed = CapturedStdout([&] {
        res = lat.CalculatePolygonRayIntersection(hit, itsc, 4, square, GxVec3(0.5, 0.25, 1), GxVec3(0.5, 0.25, 2),
                                                  GXTRUE);
    });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(printed, "nForward=0\n");
}

// ---------------------------------------------------------------------------
// Polygons of a block region

TEST(GxShellLatticeRay, PolygonsOfABlockRegionOnceEachInOrder)
{
    GxShell shl;
    AddTestTriangleBox(shl, GxVec3(0, 0, 0), GxVec3(3, 2, 1));
    AddPolygon(shl, {{0.2, 0.2, 0.5}, {2.8, 0.3, 0.5}, {2.5, 1.8, 0.6}});
    GxShellLattice lat(256);
    ASSERT_EQ(lat.SetDomain(shl, 4L, 3L, 2L), GXOK);

    // Independent listing: every block of the region in x, y, z order, each
    // polygon at its first appearance.
    auto expected = [&](int x0, int y0, int z0, int x1, int y1, int z1) {
        std::vector<Handle> out;
        std::set<int> seen;
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
                for (int z = std::min(z0, z1); z <= std::max(z0, z1); ++z) {
                    const GxShellLatticeElem *cell = lat.GetBlock(x, y, z);
                    for (long i = 0; cell && i < cell->plgList.GetN(); ++i) {
                        if (seen.insert(cell->plgList[i].GetRawIndex()).second) {
                            out.push_back(cell->plgList[i]);
                        }
                    }
                }
            }
        }
        return out;
    };
    const int regions[][6] = {
        {0, 0, 0, 3, 2, 1},       {3, 2, 1, 0, 0, 0}, {1, 0, 0, 2, 2, 1}, {2, 1, 1, 1, 1, 0},
        {-5, -5, -5, 40, 40, 40}, {0, 0, 0, 0, 0, 0}, {4, 3, 2, 4, 3, 2}, {5, 0, 0, 9, 9, 9},
    };
    GxArray<Handle, 16> list;
    list.Append(Handle());
    for (const auto &r : regions) {
        ASSERT_EQ(lat.MakeListOfPolygonsThatGoThroughTheBlockRegion(list, r[0], r[1], r[2], r[3], r[4], r[5]), GXOK);
        const std::vector<Handle> want = expected(r[0], r[1], r[2], r[3], r[4], r[5]);
        ASSERT_EQ(list.GetN(), static_cast<long>(want.size())) << r[0] << r[3];
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(list[i], want[i]);
        }
    }
    // The whole grid lists every polygon once; the same region in reverse
    // order gives the same list.
    ASSERT_EQ(lat.MakeListOfPolygonsThatGoThroughTheBlockRegion(list, 0, 0, 0, 3, 2, 1), GXOK);
    EXPECT_EQ(list.GetN(), 13);
    GxArray<Handle, 16> reverse;
    ASSERT_EQ(lat.MakeListOfPolygonsThatGoThroughTheBlockRegion(reverse, 3, 2, 1, 0, 0, 0), GXOK);
    ASSERT_EQ(reverse.GetN(), list.GetN());
    for (long i = 0; i < list.GetN(); ++i) {
        EXPECT_EQ(reverse[i], list[i]);
    }
}

// ---------------------------------------------------------------------------
// First intersection

class FirstHit : public testing::Test {
protected:
    GxShell shl;
    std::vector<Handle> cube;
    GxShellLattice lat{256};

    void SetUp() override
    {
        cube = AddTestTriangleBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
        GXRESULT set = GXERR;
        CapturedStdout([&] { set = lat.SetDomain(shl, shl.GetNumPolygon() + 1); });
        ASSERT_EQ(set, GXOK);
    }
};

TEST_F(FirstHit, DownwardRaysFromAboveAndInside)
{
    const struct {
        const char *name;
        GxVec3 org, dir;
        int axis;
        double level;
    } cases[] = {
        {"above the box", {0.3, 0.6, 5}, {0, 0, -1}, 2, 1},
        {"just above the cube", {0.3, 0.6, 1.01}, {0, 0, -1}, 2, 1},
        {"inside the cube", {0.3, 0.6, 0.5}, {0, 0, -1}, 2, 0},
        {"inside, upward", {0.3, 0.6, 0.5}, {0, 0, 2}, 2, 1},
        {"below the box, upward", {0.3, 0.6, -7}, {0, 0, 1}, 2, 0},
        {"beside the box, along -y", {0.3, 9, 0.4}, {0, -1, 0}, 1, 1},
        {"from the side", {-3, 0.4, 0.7}, {1, 0, 0}, 0, 0},
        {"slanted from below", {0.1, 0.2, -2}, {0.1, 0.1, 1}, 2, 0},
        {"unnormalised", {0.7, 0.2, 9}, {0, 0, -1e-3}, 2, 1},
    };
    for (const auto &c : cases) {
        Handle plHd;
        GxVec3 itsc;
        ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, c.org, c.dir, Handle()), GXOK) << c.name;
        ASSERT_NE(plHd, Handle()) << c.name;
        EXPECT_NEAR(itsc[c.axis], c.level, 1e-12) << c.name;
        EXPECT_TRUE(PolygonOnPlane(shl, plHd, c.axis, c.level)) << c.name;
        EXPECT_TRUE(PolygonHolds(shl, plHd, itsc)) << c.name;
        Handle want;
        GxVec3 at;
        ASSERT_TRUE(BruteFirstHit(shl, c.org, c.dir, want, at)) << c.name;
        ExpectVec(itsc, at.x(), at.y(), at.z(), 1e-12);
        // The high-precision twin differs only in the crossing's routine.
        Handle hp;
        GxVec3 hpItsc;
        ASSERT_EQ(lat.FindFirstIntersectionHighPrecision(hp, hpItsc, c.org, c.dir, Handle()), GXOK);
        EXPECT_EQ(hp, plHd) << c.name;
        ExpectVec(hpItsc, itsc.x(), itsc.y(), itsc.z(), 1e-9);
    }
}

TEST_F(FirstHit, MissesAreSilentAndEmpty)
{
    const struct {
        const char *name;
        GxVec3 org, dir;
    } cases[] = {
        {"line misses the box", {5, 5, 5}, {0, 0, -1}},
        {"points away, box behind", {0.5, 0.5, 5}, {0, 0, 1}},
        {"beside the cube inside the box", {1.01, 0.5, 0.5}, {0, 0, -1}},
    };
    for (const auto &c : cases) {
        Handle plHd = cube[0];
        GxVec3 itsc(7, 7, 7);
        GXRESULT res = GXERR;
        const std::string printed =
            CapturedStdout([&] { res = lat.FindFirstIntersection(plHd, itsc, c.org, c.dir, Handle()); });
        EXPECT_EQ(res, GXOK) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(plHd, Handle()) << c.name;
        ExpectVec(itsc, 0, 0, 0, 0);
    }
}

TEST_F(FirstHit, ZeroDirectionLeavesTheOutputs)
{
    Handle plHd = cube[3];
    GxVec3 itsc(7, 8, 9);
    EXPECT_EQ(lat.FindFirstIntersection(plHd, itsc, GxVec3(0.5, 0.5, 3), GxVec3(0, 0, 1e-6), Handle()), GXERR);
    EXPECT_EQ(plHd, cube[3]);
    ExpectVec(itsc, 7, 8, 9, 0);
}

TEST_F(FirstHit, DirectionsThatCannotBeNormalisedLeaveTheOutputs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        GxVec3 dir;
    } cases[] = {
        {"NaN", {0, 0, nan}},
        {"NaN beside a unit part", {nan, 0, -1}},
        {"-Inf", {0, 0, -inf}},
        {"+Inf and -Inf", {inf, 0, -inf}},
        {"squared length overflows", {0, 0, -1e200}},
    };
    for (const auto &c : cases) {
        for (bool high : {false, true}) {
            Handle plHd = cube[3];
            GxVec3 itsc(7, 8, 9);
            const GxVec3 org(0.5, 0.5, 3);
            const GXRESULT res = high ? lat.FindFirstIntersectionHighPrecision(plHd, itsc, org, c.dir, Handle())
                                      : lat.FindFirstIntersection(plHd, itsc, org, c.dir, Handle());
            EXPECT_EQ(res, GXERR) << c.name;
            EXPECT_EQ(plHd, cube[3]) << c.name;
            ExpectVec(itsc, 7, 8, 9, 0);
        }
    }
}

TEST_F(FirstHit, EdgesAndVerticesCount)
{
    // On the top face's diagonal, on the top edge over the +x face (whose
    // plane is parallel to the ray) and on a top corner: a top triangle that
    // holds the point is returned.
    const GxVec3 points[] = {{0.4, 0.4, 3}, {1, 0.5, 3}, {1, 1, 3}, {0, 0, 3}};
    for (const GxVec3 &p : points) {
        Handle plHd;
        GxVec3 itsc;
        ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, p, GxVec3(0, 0, -1), Handle()), GXOK);
        ASSERT_TRUE(plHd == cube[2] || plHd == cube[3]) << p.x() << " " << p.y();
        ExpectVec(itsc, p.x(), p.y(), 1, 1e-12);
        EXPECT_TRUE(PolygonHolds(shl, plHd, itsc));
    }
}

TEST_F(FirstHit, CrossingsJustBehindTheStartCount)
{
    // The top face lies 0.5 tolerance behind the first start and 2
    // tolerances behind the second: the first still hits it, the second
    // goes on to the bottom.
    const double t = GxTolerance;
    const struct {
        double z;
        double level;
    } cases[] = {{1 - 0.5 * t, 1}, {1 - 2 * t, 0}, {1 + 0.5 * t, 1}};
    for (const auto &c : cases) {
        Handle plHd;
        GxVec3 itsc;
        ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, GxVec3(0.3, 0.7, c.z), GxVec3(0, 0, -1), Handle()), GXOK);
        ASSERT_NE(plHd, Handle());
        EXPECT_NEAR(itsc.z(), c.level, 1e-12) << c.z;
    }
}

TEST_F(FirstHit, ExcludedPolygonsAreNeverReturned)
{
    const GxVec3 org(0.25, 0.75, 3), down(0, 0, -1);
    Handle top;
    GxVec3 itsc;
    ASSERT_EQ(lat.FindFirstIntersection(top, itsc, org, down, Handle()), GXOK);
    ASSERT_TRUE(top == cube[2] || top == cube[3]);
    // Only one top triangle holds (0.25, 0.75): excluding it reaches the bottom.
    Handle plHd;
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, top), GXOK);
    EXPECT_TRUE(PolygonOnPlane(shl, plHd, 2, 0));
    const Handle both[2] = {cube[3], cube[2]};
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, 2, both), GXOK);
    EXPECT_TRUE(PolygonOnPlane(shl, plHd, 2, 0));
    GxArray<Handle, 4> mask;
    mask.Append(top);
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, GxConstArrayMask<Handle>(mask)), GXOK);
    EXPECT_TRUE(PolygonOnPlane(shl, plHd, 2, 0));
    ASSERT_EQ(lat.FindFirstIntersectionHighPrecision(plHd, itsc, org, down, 1, &top), GXOK);
    EXPECT_TRUE(PolygonOnPlane(shl, plHd, 2, 0));
    // Excluding every polygon under the ray leaves nothing.
    std::vector<Handle> all = cube;
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, static_cast<long>(all.size()), all.data()), GXOK);
    EXPECT_EQ(plHd, Handle());
    // A count with no list, or a count below zero, excludes nothing.
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, 3, nullptr), GXOK);
    EXPECT_EQ(plHd, top);
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, -1, all.data()), GXOK);
    EXPECT_EQ(plHd, top);
}

TEST_F(FirstHit, LatticeSetAnewSeesMovedVertices)
{
    // A search keeps what it learnt of the polygons; setting the lattice
    // again over the changed shell must not reuse it.
    const GxVec3 org(0.3, 0.6, 5), down(0, 0, -1);
    Handle plHd;
    GxVec3 itsc;
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, Handle()), GXOK);
    EXPECT_NEAR(itsc.z(), 1, 1e-12);
    // The cube moves 2 along x: the ray now passes beside it.
    for (GxShellVertexHandle vtHd : shl.AllVertex()) {
        GxVec3 p;
        shl.GetVertexPosition(p, vtHd);
        shl.ModifyVertexPosition(vtHd, p + GxVec3(2, 0, 0));
    }
    GXRESULT set = GXERR;
    CapturedStdout([&] { set = lat.SetDomain(shl, shl.GetNumPolygon() + 1); });
    ASSERT_EQ(set, GXOK);
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, down, Handle()), GXOK);
    EXPECT_EQ(plHd, Handle());
    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org + GxVec3(2, 0, 0), down, Handle()), GXOK);
    ASSERT_NE(plHd, Handle());
    ExpectVec(itsc, 2.3, 0.6, 1, 1e-12);
}

TEST(GxShellLatticeRayFirstHit, LatticeNeverSetHoldsNothing)
{
    const GxShellLattice lat(256);
    Handle plHd = Handle();
    GxVec3 itsc(1, 2, 3);
    GXRESULT down = GXERR, across = GXERR;
    const std::string printed = CapturedStdout([&] {
        down = lat.FindFirstIntersection(plHd, itsc, GxVec3(0, 0, 5), GxVec3(0, 0, -1), Handle());
        across = lat.FindFirstIntersection(plHd, itsc, GxVec3(0.5, 0.5, 0), GxVec3(1, 1, 0), Handle());
    });
    EXPECT_EQ(down, GXOK);
    EXPECT_EQ(across, GXOK);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(plHd, Handle());
    ExpectVec(itsc, 0, 0, 0, 0);
}

TEST(GxShellLatticeRayFirstHit, ParallelPlaneIsNeverHit)
{
    // A vertical square and a ray running down inside its plane, and a
    // floor under it.
    GxShell shl;
    AddPolygon(shl, {{0, 0.5, 0}, {1, 0.5, 0}, {1, 0.5, 1}, {0, 0.5, 1}});
    const Handle floor = AddPolygon(shl, {{-1, -1, -1}, {2, -1, -1}, {2, 2, -1}, {-1, 2, -1}});
    GxShellLattice lat(256);
    GXRESULT set = GXERR;
    CapturedStdout([&] { set = lat.SetDomain(shl, 8L); });
    ASSERT_EQ(set, GXOK);
    for (double z : {3.0, 0.5}) {
        Handle plHd;
        GxVec3 itsc;
        ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, GxVec3(0.5, 0.5, z), GxVec3(0, 0, -1), Handle()), GXOK);
        EXPECT_EQ(plHd, floor) << z;
        ExpectVec(itsc, 0.5, 0.5, -1, 1e-12);
    }
}

TEST(GxShellLatticeRayFirstHit, AgreesWithASearchOverEveryPolygon)
{
    // A closed bumpy sphere far from the origin and random rays from inside
    // and outside its box: the hit point of the lattice's search equals the
    // nearest crossing over all polygons.
    GxShell shl;
    const GxVec3 centre(1000, -2000, 500);
    const int n = 12, sectors = 24;
    std::vector<GxShellVertexHandle> v;
    for (int i = 1; i < n; ++i) {
        for (int k = 0; k < sectors; ++k) {
            const double th = GxPi * i / n, ph = 2 * GxPi * k / sectors;
            const double r = 3 * (1 + 0.2 * std::sin(3 * th) * std::cos(2 * ph));
            v.push_back(shl.AddVertexH(
                centre + GxVec3(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th))));
        }
    }
    const GxShellVertexHandle north = shl.AddVertexH(centre + GxVec3(0, 0, 3));
    const GxShellVertexHandle south = shl.AddVertexH(centre + GxVec3(0, 0, -3));
    auto at = [&](int i, int k) { return v[(i - 1) * sectors + (k % sectors)]; };
    for (int k = 0; k < sectors; ++k) {
        const GxShellVertexHandle t[3] = {north, at(1, k), at(1, k + 1)};
        const GxShellVertexHandle b[3] = {south, at(n - 1, k + 1), at(n - 1, k)};
        shl.AddPolygonH(3, t);
        shl.AddPolygonH(3, b);
        for (int i = 1; i + 1 < n; ++i) {
            const GxShellVertexHandle q[4] = {at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1)};
            shl.AddPolygonH(4, q);
        }
    }
    GxShellLattice lat(256);
    GXRESULT set = GXERR;
    CapturedStdout([&] { set = lat.SetDomain(shl, shl.GetNumPolygon() + 1); });
    ASSERT_EQ(set, GXOK);

    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1, 1);
    int hits = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const double reach = trial % 2 == 0 ? 2.0 : 8.0;
        const GxVec3 org = centre + GxVec3(reach * u(gen), reach * u(gen), reach * u(gen));
        GxVec3 dir(u(gen), u(gen), u(gen));
        if (trial % 4 == 1) {
            // Along a coordinate axis, as heightprobe casts them.
            const int k = trial % 3;
            dir = GxVec3(k == 0 ? dir.x() : 0.0, k == 1 ? dir.y() : 0.0, k == 2 ? dir.z() : 0.0);
        }
        if (dir.GetSquareLength() < 0.01) {
            continue;
        }
        Handle plHd, want;
        GxVec3 itsc, at;
        ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, dir, Handle()), GXOK);
        const bool found = BruteFirstHit(shl, org, dir, want, at);
        ASSERT_EQ(plHd != Handle(), found) << trial;
        if (found) {
            ++hits;
            EXPECT_NEAR((itsc - at).GetLength(), 0.0, 1e-9) << trial;
        }
    }
    EXPECT_GT(hits, 200);
}

// Also 2^20 times larger with the tolerance scaled alike, where it exceeds a
// unit length, and with the high-precision crossing: the search handed the
// sub-lattice, and the high-precision crossing, the ray's unit direction,
// which they took for a length shorter than the tolerance and refused, so
// that the sub-lattice's blocks were never searched and the high-precision
// search hit nothing.
TEST(GxShellLatticeRayFirstHit, SubLatticeHitsCountOnlyInsideItsBox)
{
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        SCOPED_TRACE(k);
        GxTestTolerance guard(GxTolerance * k);
        // A: a floor at z = -1.2; B: a steep triangle whose crossing with the
        // vertical line through (0.5, 0.5) lies at z = -2 but which passes
        // through the sub-lattice's box; C: a small square at z = 0.5 that
        // only the sub-lattice's blocks hold.
        GxShell shl;
        const Handle a = AddPolygon(shl, {GxVec3(0.2, 0.2, -1.2) * k, GxVec3(0.8, 0.2, -1.2) * k,
                                          GxVec3(0.8, 0.8, -1.2) * k, GxVec3(0.2, 0.8, -1.2) * k});
        const Handle b = AddPolygon(shl, {GxVec3(0.3, -1, -4) * k, GxVec3(0.3, 2, -4) * k, GxVec3(0.9, 0.5, 2) * k});
        const Handle c = AddPolygon(shl, {GxVec3(0.3, 0.3, 0.5) * k, GxVec3(0.7, 0.3, 0.5) * k,
                                          GxVec3(0.7, 0.7, 0.5) * k, GxVec3(0.3, 0.7, 0.5) * k});
        GxShellLattice lat(256);
        GXRESULT set = GXERR;
        CapturedStdout([&] { set = lat.SetDomain(shl, 4L, 6L, 12L); });
        ASSERT_EQ(set, GXOK);
        int lo[3], hi[3];
        ASSERT_EQ(lat.GetBlockIndex(lo[0], lo[1], lo[2], GxVec3(0.5, 0.0, 0.0) * k), GXOK);
        ASSERT_EQ(lat.GetBlockIndex(hi[0], hi[1], hi[2], GxVec3(0.5, 1.0, 1.0) * k), GXOK);
        lo[0] = 0;
        hi[0] = static_cast<int>(lat.GetNumBlockX()) - 1;
        GxVec3 subMin, subMax, unused;
        lat.GetBlockRange(subMin, unused, lo[0], lo[1], lo[2]);
        lat.GetBlockRange(unused, subMax, hi[0], hi[1], hi[2]);
        ASSERT_GT(subMin.z(), -1.2 * k);
        ASSERT_LT(subMax.z(), 2.0 * k);
        // The lattice owns its sub-lattice from here on.
        lat.subLattice = new GxShellLattice(256);
        GxShellLattice *sub = lat.subLattice;
        sub->SetIsSubLattice(GXTRUE);
        set = GXERR;
        CapturedStdout([&] { set = sub->SetDomain(shl, subMin, subMax, 1L, 1L, 1L); });
        ASSERT_EQ(set, GXOK);
        for (int i = 0; i < 3; ++i) {
            lat.subLatticeRange[i] = lo[i];
            lat.subLatticeRange[3 + i] = hi[i];
        }

        const struct {
            const char *name;
            GxVec3 org;
            Handle want;
            double z;
        } cases[] = {
            // From inside the sub-lattice's box, C behind: the sub-lattice's
            // answer B lies outside its box, and A is nearer.
            {"inside, hit beyond the box", {0.5, 0.5, 0.4}, a, -1.2},
            // From inside, C ahead: the sub-lattice's hit in its box is final.
            {"inside, hit in the box", {0.5, 0.5, 0.9}, c, 0.5},
            // From above: this lattice skips the sub-lattice's blocks and
            // takes its hit C, nearer than A.
            {"from above", {0.5, 0.5, 5}, c, 0.5},
            // Beside A and C: B's crossing beyond the box is the only one.
            {"inside, only B", {0.5, 0.1, 0.4}, b, -2},
        };
        // A direction as long as a unit of the model, as the search takes it.
        const GxVec3 down = GxVec3(0, 0, -1) * k;
        for (const auto &t : cases) {
            const GxVec3 org = t.org * k;
            Handle want;
            GxVec3 at;
            ASSERT_TRUE(BruteFirstHit(shl, org, down, want, at)) << t.name;
            for (const bool high : {false, true}) {
                Handle plHd;
                GxVec3 itsc;
                ASSERT_EQ(high ? lat.FindFirstIntersectionHighPrecision(plHd, itsc, org, down, Handle())
                               : lat.FindFirstIntersection(plHd, itsc, org, down, Handle()),
                          GXOK)
                    << t.name;
                EXPECT_EQ(plHd, t.want) << t.name << (high ? ", high precision" : "");
                EXPECT_NEAR(itsc.z() / k, t.z, 1e-9) << t.name << (high ? ", high precision" : "");
                EXPECT_EQ(plHd, want) << t.name;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Element at a point of a polygon

TEST(GxShellLatticeRay, ConvertIntersectionNamesVertexEdgeOrPolygon)
{
    GxShell shl;
    const std::vector<Handle> cube = AddTestTriangleBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    GxShellLattice lat(256);
    GXRESULT set = GXERR;
    CapturedStdout([&] { set = lat.SetDomain(shl, 13L); });
    ASSERT_EQ(set, GXOK);
    const Handle top = cube[2]; // corners (0,0,1), (1,0,1), (1,1,1)
    GxArray<GxShellVertexHandle, 4> vt;
    ASSERT_EQ(shl.GetPolygon(vt, top), GXOK);

    GxShell::Elem e = lat.ConvertIntersection(top, GxVec3(1, 0, 1));
    EXPECT_EQ(e.elemType, 1);
    EXPECT_EQ(e.vtHd, vt[1]);
    e = lat.ConvertIntersection(top, GxVec3(1, 0, 1 + 0.5 * GxTolerance));
    EXPECT_EQ(e.elemType, 1);
    e = lat.ConvertIntersection(top, GxVec3(1, 0.5, 1));
    EXPECT_EQ(e.elemType, 2);
    EXPECT_EQ(e.edVtHd[0], vt[1]);
    EXPECT_EQ(e.edVtHd[1], vt[2]);
    // The closing edge, from the last corner to the first.
    e = lat.ConvertIntersection(top, GxVec3(0.5, 0.5, 1));
    EXPECT_EQ(e.elemType, 2);
    EXPECT_EQ(e.edVtHd[0], vt[2]);
    EXPECT_EQ(e.edVtHd[1], vt[0]);
    EXPECT_EQ(e.plHd, Handle());
    for (const GxVec3 &p : {GxVec3(0.7, 0.2, 1), GxVec3(50, -3, 7)}) {
        e = lat.ConvertIntersection(top, p);
        EXPECT_EQ(e.elemType, 3);
        EXPECT_EQ(e.plHd, top);
        EXPECT_EQ(e.vtHd, GxShellVertexHandle());
    }
}

TEST_F(FirstHit, AxisRaysOnFacesEdgesAndCellBoundaries)
{
    // Rays along each of the six axis directions from beyond the lattice's
    // box, through the cube's faces, edges and corners, the cells' boundary
    // planes, the lattice box's own faces and just outside them: each finds
    // what a search over every polygon finds.
    GxVec3 mn, mx;
    lat.GetLatticeRange(mn, mx);
    const GxVec3 dim = lat.GetBlockDimension();
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        std::vector<double> at[3];
        for (int k : {b, c}) {
            at[k] = {0.0,
                     1.0,
                     0.5,
                     mn[k],
                     mx[k],
                     std::nextafter(mn[k], -1.0),
                     std::nextafter(mx[k], 2.0),
                     mn[k] + dim[k],
                     mn[k] + 2.0 * dim[k],
                     1.0 + 1e-9,
                     -1e-9};
        }
        for (double sign : {1.0, -1.0}) {
            GxVec3 dir(0, 0, 0);
            dir[a] = sign;
            for (double u : at[b]) {
                for (double v : at[c]) {
                    GxVec3 org;
                    org[a] = sign > 0 ? mn[a] - 3.0 : mx[a] + 3.0;
                    org[b] = u;
                    org[c] = v;
                    Handle plHd, want;
                    GxVec3 itsc, hit;
                    ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, dir, Handle()), GXOK);
                    const bool found = BruteFirstHit(shl, org, dir, want, hit);
                    ASSERT_EQ(plHd != Handle(), found) << a << " " << sign << " " << u << " " << v;
                    if (found) {
                        EXPECT_EQ((itsc - org).GetSquareLength(), (hit - org).GetSquareLength())
                            << a << " " << sign << " " << u << " " << v;
                    }
                }
            }
        }
    }
}

// The lattice's first hit answers alike with the model scaled by 2^13 or
// 2^-13 (the tolerance alike), also moved away from the origin: grazing
// rays, rays along a face and rays aimed at edges and corners included.
TEST(LatticeFirstHitScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"FindFirstIntersection",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             GxShellLattice lat(256);
             a.Add(lat.SetDomain(s, s.GetNumPolygon() + 1));
             for (const GxScaleRay &r : q.rays) {
                 for (GXBOOL high : {GXFALSE, GXTRUE}) {
                     Handle hit;
                     GxVec3 itsc(0, 0, 0);
                     a.Add(lat.FindFirstIntersectionWithPrecisionFlag(hit, itsc, r.org, r.dir, high, 0, nullptr));
                     a.Add(GxScaleKey(s, hit));
                     a.AddPoint(itsc);
                 }
             }
         }},
    });
}

// A ray that meets a triangle at a cosine of 0.05 to its normal hits it at
// every scale, from inside the lattice's box and from far along its line,
// whence it enters the box through the top face, which it grazes as well:
// cosines are no lengths to hold against the tolerance.
TEST(GxShellLatticeRayFirstHit, GrazingRayHitsAtEveryScale)
{
    ExpectSameAtScale("grazing ray", [](GxScaleAnswer &a) {
        GxShell shl;
        const GrazingRay ray = AddGrazedTriangle(shl, a.s);
        GxShellLattice lat(256);
        GXRESULT set = GXERR;
        CapturedStdout([&] { set = lat.SetDomain(shl, shl.GetNumPolygon() + 1); });
        ASSERT_EQ(set, GXOK);
        for (const GxVec3 &org : {ray.org, a.Scaled(GxVec3(-1000, 0, 50.05))}) {
            Handle plHd;
            GxVec3 itsc(0, 0, 0);
            ASSERT_EQ(lat.FindFirstIntersection(plHd, itsc, org, ray.dir, Handle()), GXOK);
            EXPECT_EQ(plHd, ray.triangle) << org.x();
            ExpectVec(itsc, a.s, 0, 0, 1e-12 * a.s);
            a.Add(plHd == ray.triangle);
            a.AddPoint(itsc);
        }
    });
}
