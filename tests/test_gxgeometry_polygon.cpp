// Tests of the point-in-triangle and point-in-polygon tests (also for many
// points against one polygon) and of the polygon shape measures: convexity,
// separability, areas, largest triangle, normal, corner angles, centres and
// the projection matrix.
#include "gxgeometry_polygon.h"

#include "gxgeometry_internal.h"
#include "gxmatrix.h"
#include "gxtest_polygon.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const GxVec2 kSquare2[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const GxVec3 kSquare3[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// L shape: the notch is the upper right quarter of the 2 x 2 square.
const GxVec2 kL2[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// A V-shaped notch cut down from the top to (0, 0.5): from (0, 1), in the
// notch, the first ray (towards the middle of the long bottom edge) runs
// through the notch's tip, where counting both edges would flip the parity.
const GxVec2 kNotch2[5] = {{-2, 0}, {2, 0}, {2, 3}, {0, 0.5}, {-2, 3}};

const char *SideName(GXSIDE s)
{
    return GxSideToStr(s);
}

std::vector<GxVec3> Lift(const GxVec2 *v, long n)
{
    std::vector<GxVec3> out;
    for (long i = 0; i < n; ++i) {
        out.emplace_back(v[i].x(), v[i].y(), 0.0);
    }
    return out;
}

// A C shape, 3 x 3 with the notch (1..3) x (1..2), counter-clockwise.
const GxVec2 kC2[8] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}};

// The polygon v scaled by size and moved to at.
std::vector<GxVec2> Placed(const GxVec2 *v, long n, double size, const GxVec2 &at)
{
    std::vector<GxVec2> out;
    for (long i = 0; i < n; ++i) {
        out.push_back(at + v[i] * size);
    }
    return out;
}

// The same lifted into the plane z = at.x() (far from the origin when at is).
std::vector<GxVec3> PlacedIn3D(const GxVec2 *v, long n, double size, const GxVec2 &at)
{
    std::vector<GxVec3> out;
    for (const GxVec2 &p : Placed(v, n, size, at)) {
        out.emplace_back(p.x(), p.y(), at.x());
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Point against triangle

TEST(InsideTriangle2, ClassifiesAgainstTheUnitTriangle)
{
    const GxVec2 tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    struct Case {
        GxVec2 p;
        GXSIDE side;
    } cases[] = {
        {{0.25, 0.25}, INSIDE},        {{0.5, 0.0}, BOUNDARY}, // on an edge
        {{0.5, 5e-6}, BOUNDARY},                               // inside, within the tolerance of an edge
        {{0.5, -5e-6}, BOUNDARY},                              // outside, within the tolerance of an edge
        {{0.5, -2e-5}, OUTSIDE},                               // just beyond the tolerance
        {{0.5, 0.5}, BOUNDARY},                                // on the hypotenuse
        {{0.0, 0.0}, BOUNDARY},                                // a vertex
        {{1.0 + 5e-6, 0.0}, BOUNDARY},                         // a vertex within the tolerance
        {{2.0, 0.0}, OUTSIDE},                                 // on an edge's line beyond the triangle
        {{1.0, 1.0}, OUTSIDE},         {{-0.1, 0.5}, OUTSIDE},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(SideName(GxCheckInsideTriangle2(c.p, tri)), SideName(c.side)) << c.p.x() << "," << c.p.y();
    }
}

TEST(InsideTriangle2, DegenerateTriangles)
{
    // Two vertices coincide: the triangle is the segment (0,0)-(1,0).
    const GxVec2 twoSame[3] = {{0, 0}, {0, 0}, {1, 0}};
    EXPECT_EQ(GxCheckInsideTriangle2(GxVec2(0.5, 0), twoSame), BOUNDARY);
    EXPECT_EQ(GxCheckInsideTriangle2(GxVec2(0.5, 0.5), twoSame), OUTSIDE);
    EXPECT_EQ(GxCheckInsideTriangle2(GxVec2(-3, 4), twoSame), OUTSIDE);
    // Pairwise distinct but collinear vertices.
    const GxVec2 line[3] = {{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(GxCheckInsideTriangle2(GxVec2(1.5, 0), line), BOUNDARY);
    EXPECT_EQ(GxCheckInsideTriangle2(GxVec2(3, 0), line), INSIDE); // all cross products 0
    EXPECT_EQ(GxCheckInsideTriangle2(GxVec2(1, 1), line), OUTSIDE);
}

TEST(InsideTriangle3, NoPlaneDistanceTest)
{
    const GxVec3 tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    struct Case {
        GxVec3 p;
        GXSIDE side;
    } cases[] = {
        {{0.25, 0.25, 0}, INSIDE},  {{0.25, 0.25, 0.1}, INSIDE}, {{0.25, 0.25, 10}, OUTSIDE}, {{0.5, 0, 0}, BOUNDARY},
        {{0.5, 5e-6, 0}, BOUNDARY}, {{0, 1, 0}, BOUNDARY},       {{2, 0, 0}, OUTSIDE},        {{-1, -1, 0}, OUTSIDE},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(SideName(GxCheckInsideTriangle3(c.p, tri)), SideName(c.side))
            << c.p.x() << "," << c.p.y() << "," << c.p.z();
    }
    const GxVec3 twoSame[3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(GxCheckInsideTriangle3(GxVec3(0.5, 0, 0), twoSame), BOUNDARY);
    EXPECT_EQ(GxCheckInsideTriangle3(GxVec3(0.5, 0.2, 0), twoSame), OUTSIDE);
}

// ---------------------------------------------------------------------------
// Point against polygon

TEST(InsidePolygon2, ClassifiesAgainstSquareAndLShape)
{
    struct Case {
        const GxVec2 *v;
        long n;
        GxVec2 p;
        GXSIDE side;
    } cases[] = {
        {kSquare2, 4, {0.5, 0.5}, INSIDE},
        {kSquare2, 4, {0.1, 0.9}, INSIDE},
        {kSquare2, 4, {0.5, 0.0}, BOUNDARY},        // on an edge
        {kSquare2, 4, {1.0, 0.3}, BOUNDARY},        // on an edge along the first rays
        {kSquare2, 4, {0.3, 1.0 + 5e-6}, BOUNDARY}, // within the tolerance of an edge
        {kSquare2, 4, {1.0, 1.0}, BOUNDARY},        // a vertex
        {kSquare2, 4, {5e-6, 5e-6}, BOUNDARY},      // a vertex within the tolerance
        {kSquare2, 4, {1.5, 0.5}, OUTSIDE},         // outside the box
        {kSquare2, 4, {1.0 + 5e-6, 2.0}, OUTSIDE},
        {kL2, 6, {0.5, 1.5}, INSIDE},
        {kL2, 6, {1.5, 0.5}, INSIDE},
        {kL2, 6, {1.5, 1.5}, OUTSIDE}, // in the notch, inside the box
        {kL2, 6, {1.5, 1.0}, BOUNDARY},
        {kL2, 6, {1.0, 1.0}, BOUNDARY},    // the reflex vertex
        {kNotch2, 5, {0.0, 1.0}, OUTSIDE}, // the ray through the tip is abandoned
        {kNotch2, 5, {0.0, 0.25}, INSIDE}, // below the tip, same first ray
        {kNotch2, 5, {1.0, 1.0}, INSIDE},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(SideName(GxCheckInsidePolygon2(c.p, c.n, c.v)), SideName(c.side))
            << c.n << " vertices, p = " << c.p.x() << "," << c.p.y();
    }
}

TEST(InsidePolygon2, TrianglesAndEmptyPolygons)
{
    const GxVec2 tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    for (const GxVec2 &p : {GxVec2(1, 1), GxVec2(2, 2), GxVec2(3, 3), GxVec2(0, 0), GxVec2(5e-6, 2)}) {
        EXPECT_EQ(GxCheckInsidePolygon2(p, 3, tri), GxCheckInsideTriangle2(p, tri));
    }
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(0, 0), 0, nullptr), OUTSIDE);
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(1, 1), -2, nullptr), OUTSIDE);
}

TEST(InsidePolygon2, SelfIntersectingStarByParity)
{
    // Pentagram: the centre is covered twice (even parity), a tip once.
    GxVec2 star[5];
    for (int k = 0; k < 5; ++k) {
        const double a = GxPi / 2 + 2 * GxPi * (2 * k % 5) / 5.0;
        star[k] = GxVec2(std::cos(a), std::sin(a));
    }
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(0.0, 0.02), 5, star), OUTSIDE);
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(0.0, 0.8), 5, star), INSIDE);
}

TEST(InsidePolygon2, GivesUpWhenEveryRayRunsAlongAnEdge)
{
    // Spikes along every multiple of 4 degrees around the origin, joined by
    // short arcs: every ray the test may cast (towards the midpoints of the
    // longest edges, the spikes, and then in steps of 92 degrees) runs along
    // a spike and is abandoned.
    std::vector<GxVec2> v;
    for (int k = 0; k < 90; ++k) {
        const double a = GxPi * 4.0 * k / 180.0;
        const GxVec2 in(std::cos(a), std::sin(a));
        const GxVec2 out = in * 10.0;
        if (k % 2 == 0) {
            v.push_back(in);
            v.push_back(out);
        } else {
            v.push_back(out);
            v.push_back(in);
        }
    }
    GXSIDE side = INSIDE;
    const std::string printed =
        CapturedStdout([&] { side = GxCheckInsidePolygon2(GxVec2(0, 0), static_cast<long>(v.size()), v.data()); });
    EXPECT_EQ(side, UNKNOWNSIDE);
    EXPECT_EQ(printed, "GxCheckInsidePolyg2\nWarning (Probably shrunk polygon)\n");
    // Away from the spikes' lines the same polygon is decided.
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(0.3, 0.05), static_cast<long>(v.size()), v.data()), INSIDE);
}

TEST(InsidePolygon2, RepeatedVerticesAreSkipped)
{
    const GxVec2 v[6] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}};
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(0.5, 0.5), 6, v), INSIDE);
    EXPECT_EQ(GxCheckInsidePolygon2(GxVec2(0.5, 1.0), 6, v), BOUNDARY);
}

namespace {

// The answers of the 2D test for random polygons of the given size placed
// at the given distance from the origin, asked at vertices, along edges and
// at points away from the boundary, each checked against the exact answer;
// returned in order for a comparison at another scale.
std::vector<GXSIDE> FlatAnswersAgainstTheTruth(double size, double far, int rounds)
{
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> shift(-1.0, 1.0);
    std::vector<GXSIDE> answers;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<GxVec2> unit = XYOf(RandomFlatPolygon(rng, 4 + round % 9));
        const long n = static_cast<long>(unit.size());
        const GxVec2 offset(shift(rng) * far, shift(rng) * far);
        if (!IsSimple(unit))
            continue;
        std::vector<GxVec2> poly;
        for (const GxVec2 &v : unit)
            poly.push_back(v * size + offset);
        for (const auto &probe : ProbesWithTheirSides(rng, unit, size, 20)) {
            const GXSIDE side = GxCheckInsidePolygon2(probe.first * size + offset, n, poly.data());
            EXPECT_EQ(side, probe.second) << "size " << size << " far " << far << " round " << round << " at "
                                          << probe.first.x() << "," << probe.first.y();
            answers.push_back(side);
        }
    }
    return answers;
}

} // namespace

// Random polygons with straight vertices, of every size down to 1e-4 (where
// the tolerance exceeds 1/100 of an edge) and far from the origin:
// BOUNDARY at vertices and along edges, the exact side elsewhere (a ray
// passing a vertex within the tolerance is abandoned, not counted twice or
// not at all); the same cases scaled by 2^13 and 2^-13, with the tolerance
// scaled alike, give the same answers.
TEST(InsidePolygon2, RandomPolygonsOfEverySizeAndPlace)
{
    for (double size : {1.0, 1e-3, 3e-4, 1e-4}) {
        for (double far : {0.0, 1e3, 1e6}) {
            const std::vector<GXSIDE> answers = FlatAnswersAgainstTheTruth(size, far, 150);
            for (double k : GxTestScales()) {
                GxTestTolerance guard(GxTolerance * k);
                EXPECT_EQ(FlatAnswersAgainstTheTruth(size * k, far * k, 150), answers)
                    << size << " " << far << " scaled by " << k;
            }
        }
    }
}

// The same polygons 2^20 times larger, the tolerance scaled alike, so that
// it exceeds a unit length: the rays were followed by a step of length 1,
// which then fell below the tolerance; no crossing was found and a point in
// the middle of a square came out OUTSIDE.
TEST(InsidePolygon2, RandomPolygonsWithTheToleranceAboveAUnitLength)
{
    const double k = GxTestScaleAboveUnitLength();
    for (double far : {0.0, 1e3}) {
        const std::vector<GXSIDE> answers = FlatAnswersAgainstTheTruth(1.0, far, 150);
        GxTestTolerance guard(GxTolerance * k);
        EXPECT_EQ(FlatAnswersAgainstTheTruth(k, far * k, 150), answers) << far;
    }
}

// ---------------------------------------------------------------------------
// Convexity and separability

TEST(Convexity, TablesForBothTests)
{
    const GxVec2 midEdge[5] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};
    const GxVec2 repeated[5] = {{0, 0}, {1, 0}, {1, 1 + 1e-7}, {1, 1}, {0, 1}};
    GxVec2 pentagram[5];
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * GxPi * (2 * k % 5) / 5.0;
        pentagram[k] = GxVec2(std::cos(a), std::sin(a));
    }
    // A concave quadrilateral (dart) scaled down to edges of about 0.001:
    // concave whatever its size.
    const GxVec2 tinyDart[4] = {{0, 0}, {0.001, 0.0005}, {0, 0.001}, {0.0003, 0.0005}};
    const GxVec2 dart[4] = {{0, 0}, {1, 0.5}, {0, 1}, {0.3, 0.5}};
    struct Case {
        const char *name;
        const GxVec2 *v;
        long n;
        GXBOOL byAngle;
        GXBOOL strict;
    } cases[] = {
        {"square", kSquare2, 4, GXTRUE, GXTRUE},          {"vertex in mid edge", midEdge, 5, GXTRUE, GXFALSE},
        {"repeated vertex", repeated, 5, GXTRUE, GXTRUE}, {"L shape", kL2, 6, GXFALSE, GXFALSE},
        {"pentagram", pentagram, 5, GXTRUE, GXFALSE},     {"dart", dart, 4, GXFALSE, GXFALSE},
        {"tiny dart", tinyDart, 4, GXFALSE, GXFALSE},     {"triangle", kSquare2, 3, GXTRUE, GXTRUE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckConvexByAngle2(c.n, c.v), c.byAngle) << c.name;
        EXPECT_EQ(GxCheckConvex2(c.n, c.v, GXFALSE), c.byAngle) << c.name;
        EXPECT_EQ(GxCheckConvex2(c.n, c.v, GXTRUE), c.strict) << c.name;
        const std::vector<GxVec3> v3 = Lift(c.v, c.n);
        EXPECT_EQ(GxCheckConvexByAngle3(c.n, v3.data()), c.byAngle) << c.name << " (3D)";
        EXPECT_EQ(GxCheckConvex3(c.n, v3.data(), GXTRUE), c.strict) << c.name << " (3D)";
        EXPECT_EQ(GxCheckConvex3(GxConstArrayMask<GxVec3>(c.n, v3.data()), GXTRUE), c.strict) << c.name;
    }
}

TEST(Convexity, CornersAreJudgedByDistanceAtAnySizeAndPlace)
{
    // A square of side `size` whose extra vertex in the middle of the top
    // edge is pushed in by dent: its previous vertex then lies about 2 dent
    // from the line of the edge leaving it. Beyond the tolerance the corner
    // is reflex; within it the vertex counts as straight. Both hold whatever
    // the size, as does the concavity of a C shape.
    const double tol = GxTolerance;
    for (const double size : {1.0, 1e-3, 1e-4}) {
        for (const GxVec2 &at : {GxVec2(0, 0), GxVec2(1e3, -2e3), GxVec2(1e6, 1e6)}) {
            for (const double dent : {4 * tol, tol / 4, -4 * tol}) {
                const GxVec2 sq[5] = {{0, 0}, {size, 0}, {size, size}, {size / 2, size - dent}, {0, size}};
                const std::vector<GxVec2> v = Placed(sq, 5, 1.0, at);
                const std::vector<GxVec3> v3 = PlacedIn3D(sq, 5, 1.0, at);
                const GXBOOL convex = dent > tol ? GXFALSE : GXTRUE;
                EXPECT_EQ(GxCheckConvexByAngle2(5, v.data()), convex) << size << " at " << at.x() << ", dent " << dent;
                EXPECT_EQ(GxCheckConvexByAngle3(5, v3.data()), convex) << size << " at " << at.x() << ", dent " << dent;
                EXPECT_EQ(GxCheckConvex2(5, v.data(), GXFALSE), convex) << size << " at " << at.x();
                EXPECT_EQ(GxCheckConvex3(5, v3.data(), GXFALSE), convex) << size << " at " << at.x();
            }
            const std::vector<GxVec2> c = Placed(kC2, 8, size / 3, at);
            const std::vector<GxVec3> c3 = PlacedIn3D(kC2, 8, size / 3, at);
            EXPECT_EQ(GxCheckConvexByAngle2(8, c.data()), GXFALSE) << "C " << size << " at " << at.x();
            EXPECT_EQ(GxCheckConvexByAngle3(8, c3.data()), GXFALSE) << "C " << size << " at " << at.x();
            EXPECT_EQ(GxCheckConvex2(8, c.data(), GXFALSE), GXFALSE) << "C " << size << " at " << at.x();
            EXPECT_EQ(GxCheckConvex3(8, c3.data(), GXTRUE), GXFALSE) << "C " << size << " at " << at.x();
        }
    }
}

// Whether a corner is bent is a matter of its sine: with the tolerance set
// for a large model, a corner of 2.3 degrees followed by a straight vertex
// still has its diagonal along the two edges tested, and the polygon is not
// strictly convex (as a square with a vertex in mid edge is not).
TEST(Convexity, BentCornersWhateverTheTolerance)
{
    GxTestTolerance guard(0.1);
    const GxVec2 v[6] = {{0, 0}, {20, 0}, {40, 0.8}, {60, 1.6}, {60, 30}, {0, 30}};
    const std::vector<GxVec3> v3 = Lift(v, 6);
    EXPECT_EQ(GxCheckConvexByAngle2(6, v), GXTRUE);
    EXPECT_EQ(GxCheckConvex2(6, v, GXTRUE), GXFALSE);
    EXPECT_EQ(GxCheckConvex3(6, v3.data(), GXTRUE), GXFALSE);
}

TEST(Convexity, SameAnswersAtEveryScale)
{
    const GxVec2 midEdge[5] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}};
    const GxVec2 repeated[5] = {{0, 0}, {1, 0}, {1, 1 + 1e-7}, {1, 1}, {0, 1}};
    const GxVec2 straight[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    const GxVec2 dart[4] = {{0, 0}, {1, 0.5}, {0, 1}, {0.3, 0.5}};
    const GxVec2 bent[5] = {{0, 0}, {1, 0}, {1, 1}, {0.5, 1 - 3e-5}, {0, 1}};
    const GxVec2 farDart[4] = {{1e3, 1e3}, {1e3 + 1e-3, 1e3 + 5e-4}, {1e3, 1e3 + 1e-3}, {1e3 + 3e-4, 1e3 + 5e-4}};
    const GxVec2 nan[4] = {{0, 0}, {1, 0}, {NAN, 1}, {0, 1}};
    GxVec2 pentagram[5];
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * GxPi * (2 * k % 5) / 5.0;
        pentagram[k] = GxVec2(std::cos(a), std::sin(a));
    }
    struct Case {
        const char *name;
        const GxVec2 *v;
        long n;
    } cases[] = {{"square", kSquare2, 4},     {"L", kL2, 6},           {"C", kC2, 8},
                 {"mid edge", midEdge, 5},    {"repeat", repeated, 5}, {"straight", straight, 4},
                 {"dart", dart, 4},           {"bent", bent, 5},       {"far dart", farDart, 4},
                 {"pentagram", pentagram, 5}, {"NaN", nan, 4}};
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            const std::vector<GxVec2> v = a.Scaled(c.v, c.n);
            const std::vector<GxVec3> v3 = Lift(v.data(), c.n);
            a.Add(GxCheckConvexByAngle2(c.n, v.data()));
            a.Add(GxCheckConvexByAngle3(c.n, v3.data()));
            a.Add(GxCheckConvex2(c.n, v.data(), GXTRUE));
            a.Add(GxCheckConvex3(c.n, v3.data(), GXTRUE));
            for (int j = 2; j < c.n; ++j) {
                a.Add(GxCheckSeparatability2(c.n, v.data(), 0, j));
                a.Add(GxCheckSeparatability3(c.n, v3.data(), 0, j));
            }
        });
    }
}

TEST(Separability, DiagonalsOfSquareAndLShape)
{
    struct Case {
        const GxVec2 *v;
        long n;
        int i, j;
        GXBOOL expect;
    } cases[] = {
        {kSquare2, 4, 0, 2, GXTRUE},   {kSquare2, 4, 2, 0, GXTRUE}, {kSquare2, 4, 0, 1, GXFALSE}, // neighbours
        {kSquare2, 4, 3, 0, GXFALSE},  // neighbours across the closing edge
        {kSquare2, 4, 1, 1, GXFALSE},  // equal
        {kSquare2, 4, 0, 4, GXFALSE},  // out of range
        {kSquare2, 4, -1, 2, GXFALSE}, // out of range
        {kSquare2, 3, 0, 2, GXFALSE},  // too few vertices
        {kL2, 6, 0, 3, GXTRUE},        // to the reflex corner
        {kL2, 6, 2, 4, GXFALSE},       // crosses the notch, midpoint outside
        {kL2, 6, 1, 5, GXFALSE},       // passes through the reflex corner
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckSeparatability2(c.n, c.v, c.i, c.j), c.expect) << c.n << ": " << c.i << "-" << c.j;
        const std::vector<GxVec3> v3 = Lift(c.v, c.n);
        EXPECT_EQ(GxCheckSeparatability3(c.n, v3.data(), c.i, c.j), c.expect) << c.n << ": " << c.i << "-" << c.j;
    }
}

TEST(Separability, DiagonalThroughANotchAtAnySizeAndPlace)
{
    // The diagonal from (0, 0) to (4, 4) crosses a thin notch cut in from
    // the right side at y = 3, while its midpoint lies inside: the notch's
    // edges cross it, so it does not separate the polygon. The 2D test
    // decides by line intersections; the 3D one by the nearest points of two
    // lines, on segments of any length.
    const GxVec2 v[7] = {{0, 0}, {4, 0}, {4, 2.9}, {1, 3}, {4, 3.1}, {4, 4}, {0, 4}};
    for (const double size : {1.0, 1e-3, 1e-4}) {
        for (const GxVec2 &at : {GxVec2(0, 0), GxVec2(5e3, 1e3)}) {
            const std::vector<GxVec2> p = Placed(v, 7, size / 4, at);
            const std::vector<GxVec3> p3 = PlacedIn3D(v, 7, size / 4, at);
            EXPECT_EQ(GxCheckSeparatability2(7, p.data(), 0, 5), GXFALSE) << size << " at " << at.x();
            EXPECT_EQ(GxCheckSeparatability3(7, p3.data(), 0, 5), GXFALSE) << size << " at " << at.x();
            EXPECT_EQ(GxCheckSeparatability3(7, p3.data(), 0, 3), GXTRUE) << size << " at " << at.x();
        }
    }
}

namespace {

// n vertices alternately at radius r and r * ratio round c: a gear.
std::vector<GxVec2> Zigzag2(int n, double r, double ratio, const GxVec2 &c)
{
    std::vector<GxVec2> out;
    for (int k = 0; k < n; ++k) {
        const double t = 2.0 * GxPi * k / n;
        const double s = (k % 2 == 0) ? r : r * ratio;
        out.push_back(c + GxVec2(s * std::cos(t), s * std::sin(t)));
    }
    return out;
}

// A comb of `teeth` teeth of width w, gap g apart, 4 long on a back of 1.
std::vector<GxVec2> Comb2(int teeth, double w, double g)
{
    std::vector<GxVec2> out = {{0, 0}, {teeth * w + (teeth - 1) * g, 0}};
    for (int k = teeth - 1; k >= 0; --k) {
        const double x = k * (w + g);
        out.insert(out.end(), {{x + w, 5}, {x, 5}});
        if (k > 0) {
            out.insert(out.end(), {{x, 1}, {x - g, 1}});
        }
    }
    return out;
}

// The first edge k that the plain edge-by-edge test finds in the way of the
// segment c-d (any meeting but at a shared end); -1 for none.
long FirstBlockingEdgeOf(const std::vector<GxVec2> &v, const GxVec2 &c, const GxVec2 &d)
{
    const long n = (long)v.size();
    for (long k = 0; k < n; ++k) {
        const GXPENETRATION pen = GxGetLinePenetration2(v[k], v[(k + 1) % n], c, d);
        if (pen != GXAPART && pen != GXSHAREDENDPOINT) {
            return k;
        }
    }
    return -1;
}

// The answers the tests give about polygon v: the separability of every
// pair and the first edge in the way of every diagonal, and the side of
// points at and near every vertex and edge; through the tree when given,
// else edge by edge.
std::vector<long> AnswersAbout(gxinternal::PolygonEdgeTree *tree, const std::vector<GxVec2> &v)
{
    const long n = (long)v.size();
    std::vector<long> out;
    for (long i = 0; i < n; ++i) {
        for (long j = i + 1; j < n; ++j) {
            out.push_back(tree ? tree->Separable(i, j) : GxCheckSeparatability2(n, v.data(), (int)i, (int)j));
            out.push_back(tree ? tree->FirstBlockingEdge(v[i], v[j]) : FirstBlockingEdgeOf(v, v[i], v[j]));
        }
    }
    const double tol = GxTolerance;
    for (long k = 0; k < n; ++k) {
        const GxVec2 e = v[(k + 1) % n] - v[k];
        const GxVec2 across = GxVec2(-e.y(), e.x()) / std::max(e.GetLength(), 1e-300);
        for (const GxVec2 &p : {v[k], v[k] + GxVec2(0.5 * tol, 0.3 * tol), v[k] + GxVec2(3 * tol, -2 * tol),
                                v[k] + e * 0.5 + across * (0.5 * tol), v[k] + e * 0.5 - across * (3 * tol),
                                v[k] + e * 0.01 + across * (2 * tol)}) {
            out.push_back(tree ? tree->Side(p) : GxCheckInsidePolygon2(p, n, v.data()));
        }
    }
    return out;
}

} // namespace

TEST(EdgeTree, AnswersAsThePlainTestsAsThePolygonIsSplit)
{
    // Gears deep and shallow (teeth a few tolerances deep), one far from
    // the origin; a comb with gaps of about two tolerances; a random
    // star-shaped polygon with collinear vertices; and a disc with a hole
    // joined by a bridge run both ways (repeated vertices). Each is split
    // along separable diagonals, the tree following it, and asked again.
    std::mt19937 rng(7);
    std::vector<std::vector<GxVec2>> polys = {
        Zigzag2(64, 10.0, 0.6, GxVec2(0, 0)),      Zigzag2(48, 10.0, 1.0 - 2e-6, GxVec2(0, 0)),
        Zigzag2(40, 1e-2, 0.7, GxVec2(4e3, -3e3)), Comb2(12, 1.0, 2e-5),
        XYOf(RandomFlatPolygon(rng, 40)),
    };
    std::vector<GxVec2> keyhole = Zigzag2(36, 10.0, 1.0, GxVec2(0, 0));
    keyhole.push_back(keyhole.front());
    for (int k = 0; k < 12; ++k) {
        const double t = -2.0 * GxPi * k / 12;
        keyhole.push_back(GxVec2(4.0 * std::cos(t), 4.0 * std::sin(t)));
    }
    keyhole.push_back(GxVec2(4.0, 0.0));
    polys.push_back(keyhole);
    int warnings = 0;
    for (size_t c = 0; c < polys.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "polygon " << c);
        std::vector<GxVec2> v = polys[c];
        gxinternal::PolygonEdgeTree tree;
        tree.Set((long)v.size(), v.data());
        for (int cut = 0; cut < 4; ++cut) {
            std::vector<long> plain;
            std::vector<long> fast;
            const std::string saidPlain = CapturedStdout([&] { plain = AnswersAbout(nullptr, v); });
            const std::string saidFast = CapturedStdout([&] { fast = AnswersAbout(&tree, v); });
            EXPECT_EQ(fast, plain) << "after " << cut << " cuts";
            EXPECT_EQ(saidFast, saidPlain) << "after " << cut << " cuts";
            warnings += (saidPlain.find("Warning") != std::string::npos) ? 1 : 0;
            // The separable diagonal that leaves the larger half largest.
            const long n = (long)v.size();
            long a = -1;
            long b = -1;
            for (long i = 0; i < n; ++i) {
                for (long j = i + 2; j < n; ++j) {
                    const long larger = std::max(j - i + 1, n - (j - i) + 1);
                    if ((a < 0 || larger > std::max(b - a + 1, n - (b - a) + 1)) && larger < n &&
                        GxCheckSeparatability2(n, v.data(), (int)i, (int)j) == GXTRUE) {
                        a = i;
                        b = j;
                    }
                }
            }
            if (a < 0) {
                break;
            }
            const bool first = a + 1 + n - b >= b - a + 1;
            std::vector<GxVec2> half;
            for (long x = 0; x < n; ++x) {
                if (first ? (x <= a || x >= b) : (x >= a && x <= b)) {
                    half.push_back(v[x]);
                }
            }
            v.swap(half);
            tree.Cut(a, b, first);
            tree.Bind(v.data());
        }
    }
    // The table holds questions the inside test gives up on.
    EXPECT_GT(warnings, 0);
}

// ---------------------------------------------------------------------------
// Areas

TEST(Areas, SignsFollowTheOrientation)
{
    const GxVec2 clockwise[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_DOUBLE_EQ(GxGetPolygonArea2(4, kSquare2), -1.0);
    EXPECT_DOUBLE_EQ(GxGetPolygonArea2(4, clockwise), 1.0);
    EXPECT_DOUBLE_EQ(GxGetPolygonArea(4, kSquare2), -1.0);
    EXPECT_DOUBLE_EQ(GxGetPolygonArea2(GxConstArrayMask<GxVec2>(6, kL2)), -3.0);
    EXPECT_DOUBLE_EQ(GxGetPolygonArea2(2, kSquare2), 0.0);
    EXPECT_DOUBLE_EQ(GxGetTriangleArea2(kSquare2[0], kSquare2[1], kSquare2[2]), 0.5);
    EXPECT_DOUBLE_EQ(GxGetTriangleArea2(kSquare2[0], kSquare2[2], kSquare2[1]), -0.5);
    EXPECT_DOUBLE_EQ(GxGetPolygonArea(4, kSquare3), 1.0);
    const GxVec3 reversed[4] = {kSquare3[3], kSquare3[2], kSquare3[1], kSquare3[0]};
    EXPECT_DOUBLE_EQ(GxGetPolygonArea(4, reversed), 1.0);
    EXPECT_DOUBLE_EQ(GxGetPolygonArea(2, kSquare3), 0.0);
    EXPECT_DOUBLE_EQ(GxGetTriangleArea3(kSquare3[2], kSquare3[1], kSquare3[0]), 0.5);
    const GxVec3 tilted[3] = {{0, 0, 0}, {2, 0, 2}, {0, 3, 0}};
    EXPECT_NEAR(GxGetPolygonArea(GxConstArrayMask<GxVec3>(3, tilted)), 3 * std::sqrt(8.0) / 2, 1e-12);
}

// ---------------------------------------------------------------------------
// Largest triangle, normal, centres

TEST(LargestTriangle, EarliestTripleWinsTies)
{
    const GxVec2 *tri[3];
    ASSERT_EQ(GxGetLargestTriangleFromPolygon2(tri, 4, kSquare2), GXOK);
    EXPECT_EQ(tri[0], &kSquare2[0]);
    EXPECT_EQ(tri[1], &kSquare2[1]);
    EXPECT_EQ(tri[2], &kSquare2[2]);
    EXPECT_EQ(GxGetLargestTriangleFromPolygon2(tri, 2, kSquare2), GXERR);

    const GxVec3 v[5] = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 1, 0}};
    GxVec3 copy[3];
    ASSERT_EQ(GxGetLargestTriangleFromPolygon3(copy, GxConstArrayMask<GxVec3>(5, v)), GXOK);
    ExpectVec(copy[0], 0, 0, 0);
    ExpectVec(copy[1], 5, 0, 0);
    ExpectVec(copy[2], 5, 5, 0);
    // Collinear vertices: the first three.
    const GxVec3 line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const GxVec3 *p[3];
    ASSERT_EQ(GxGetLargestTriangleFromPolygon3(p, 4, line), GXOK);
    EXPECT_EQ(p[2], &line[2]);
}

namespace {

// Size of a triple as the definition compares it: |cross| in 2D, squared
// cross length in 3D, taken at the first of the three.
double TripleSize(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c)
{
    return std::fabs((b - a) ^ (c - a));
}
double TripleSize(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    return ((b - a) ^ (c - a)).GetSquareLength();
}

// The largest triangle by its definition: every triple i < j < k in order,
// the first strictly larger than all before it winning; (0, 1, 2) when none
// has a positive size.
template <class V>
std::vector<long> LargestByEveryTriple(const std::vector<V> &v)
{
    std::vector<long> best = {0, 1, 2};
    double size = 0.0;
    const long n = static_cast<long>(v.size());
    for (long i = 0; i < n; ++i) {
        for (long j = i + 1; j < n; ++j) {
            for (long k = j + 1; k < n; ++k) {
                const double s = TripleSize(v[i], v[j], v[k]);
                if (s > size) {
                    size = s;
                    best = {i, j, k};
                }
            }
        }
    }
    return best;
}

// Polygons of 40 to 100 vertices (and two larger ones) of the shapes where
// the largest triangle is hard to single out: regular polygons (near ties
// all round), grid points (exact ties, repeated points), squares with points
// on their sides, stars, rings with points inside, nearly collinear points,
// and clouds off any one plane; flat or tilted, at unit size or 1e-4, near
// the origin or as far as 1e8, a few with a vertex not finite. Last come
// squares with points on their sides tilted step by step.
std::vector<std::vector<GxVec3>> LargePolygons()
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<GxVec3>> out;
    for (int round = 0; round < 200; ++round) {
        const int n = (round == 0) ? 400 : (round == 1) ? 301 : 40 + static_cast<int>(rng() % 61);
        const int shape = round % 7;
        std::vector<GxVec3> p;
        for (int i = 0; i < n; ++i) {
            const double t = 2.0 * GxPi * i / n;
            const double f = static_cast<double>(i / 4) / (n / 4 + 1);
            const GxVec3 corner[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
            switch (shape) {
            case 0: p.emplace_back(std::cos(t), std::sin(t), 0.0); break;
            case 1: p.emplace_back(std::round(4 * unit(rng)), std::round(4 * unit(rng)), 0.0); break;
            case 2: p.push_back(corner[i % 4] * (1 - f) + corner[(i + 1) % 4] * f); break;
            case 3: p.push_back(GxVec3(std::cos(t), std::sin(t), 0.0) * (0.5 + unit(rng))); break;
            case 4: p.push_back(GxVec3(std::cos(t), std::sin(t), 0.0) * (i % 5 == 0 ? 0.5 : 1.0)); break;
            case 5: p.emplace_back(unit(rng), 0.3 * unit(rng) * 1e-12, 1e-14 * unit(rng)); break;
            default: p.emplace_back(unit(rng), unit(rng), unit(rng)); break;
            }
        }
        const double scale = (round % 3 == 0) ? 1e-4 : 1.0;
        const double far = (round % 4 == 0) ? 0.0 : std::pow(10.0, 3 + round % 6);
        const double ax = unit(rng), ay = unit(rng);
        for (GxVec3 &q : p) {
            q = q * scale;
            if (round % 2 == 1) {
                q.RotateYZ(ax);
                q.RotateXZ(ay);
            }
            q = q + GxVec3(far, -0.7 * far, 0.3 * far);
        }
        // Outside input: now and then a vertex not a number or infinite
        // (in x for both searches, in z for the 3D one only).
        if (round % 10 == 9) {
            const double bad[4] = {std::nan(""), std::numeric_limits<double>::infinity(), std::nan(""),
                                   -std::numeric_limits<double>::infinity()};
            GxVec3 &q = p[rng() % p.size()];
            const double b = bad[(round / 10) % 4];
            q = ((round / 40) % 2 == 0) ? GxVec3(b, q.y(), q.z()) : GxVec3(q.x(), q.y(), b);
        }
        out.push_back(p);
    }
    // Squares with points on their sides, tilted step by step: rounding
    // leaves the side points a little off the sides, either way.
    for (int a = 1; a <= 9; ++a) {
        for (int b = 1; b <= 9; ++b) {
            for (double scale : {1.0, 1e-4}) {
                std::vector<GxVec3> p;
                const GxVec3 corner[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
                for (int i = 0; i < 44; ++i) {
                    const double f = static_cast<double>(i / 4) / 12.0;
                    GxVec3 q = (corner[i % 4] * (1 - f) + corner[(i + 1) % 4] * f) * scale;
                    q.RotateYZ(0.1 * a);
                    q.RotateXZ(0.1 * b);
                    p.push_back(q);
                }
                out.push_back(p);
            }
        }
    }
    return out;
}

template <class V>
std::vector<long> Indices(const V *const *tri, const std::vector<V> &v)
{
    return {static_cast<long>(tri[0] - v.data()), static_cast<long>(tri[1] - v.data()),
            static_cast<long>(tri[2] - v.data())};
}

} // namespace

TEST(LargestTriangle, LargePolygonsGiveTheTripleOfTheDefinition)
{
    const std::vector<std::vector<GxVec3>> polys = LargePolygons();
    for (size_t r = 0; r < polys.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "polygon " << r << " of " << polys[r].size() << " vertices");
        const std::vector<GxVec3> &p3 = polys[r];
        std::vector<GxVec2> p2;
        for (const GxVec3 &q : p3) {
            p2.emplace_back(q.x(), q.y());
        }
        const GxVec3 *t3[3];
        ASSERT_EQ(GxGetLargestTriangleFromPolygon3(t3, static_cast<long>(p3.size()), p3.data()), GXOK);
        EXPECT_EQ(Indices(t3, p3), LargestByEveryTriple(p3));
        const GxVec2 *t2[3];
        ASSERT_EQ(GxGetLargestTriangleFromPolygon2(t2, static_cast<long>(p2.size()), p2.data()), GXOK);
        EXPECT_EQ(Indices(t2, p2), LargestByEveryTriple(p2));
    }
}

TEST(AverageNormal, RightHandedWithTheVertexOrder)
{
    GxVec3 nom;
    ASSERT_EQ(GxGetAverageNormalVector(nom, 4, kSquare3), GXOK);
    ExpectVec(nom, 0, 0, 1);
    const GxVec3 reversed[4] = {kSquare3[3], kSquare3[2], kSquare3[1], kSquare3[0]};
    ExpectVec(GxGetAverageNormalVector(4, reversed), 0, 0, -1);
    const GxVec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(GxGetAverageNormalVector(nom, 3, line), GXERR);
    EXPECT_EQ(GxGetAverageNormalVector(nom, 2, kSquare3), GXERR);
    ExpectVec(GxGetAverageNormalVector(2, kSquare3), 0, 0, 0);
}

TEST(Centres, LargestTriangleCentroidAndVertexAverage)
{
    GxVec2 c;
    ASSERT_EQ(GxGetCenterOfPolygon2(c, 4, kSquare2), GXOK);
    EXPECT_NEAR(c.x(), 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(c.y(), 1.0 / 3.0, 1e-12);
    const GxVec2 avg = GxGetCenter(4, kSquare2);
    EXPECT_DOUBLE_EQ(avg.x(), 0.5);
    EXPECT_DOUBLE_EQ(avg.y(), 0.5);
    GxVec3 c3(7, 7, 7);
    EXPECT_EQ(GxGetCenterOfPolygon3(c3, 2, kSquare3), GXERR);
    ExpectVec(c3, 7, 7, 7);
    ExpectVec(GxGetCenter(4, kSquare3), 0.5, 0.5, 0);
    ExpectVec(GxGetCenter(0, kSquare3), 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Corner angles

TEST(CornerAngles, SquareTriangleAndDegenerateCorners)
{
    EXPECT_NEAR(GxGetPolygonCornerAngle(4, kSquare3, 0), GxPi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(GxGetPolygonCornerAngle(4, kSquare3, 4), 0.0);
    EXPECT_DOUBLE_EQ(GxGetPolygonCornerAngle(4, kSquare3, -1), 0.0);
    const GxVec3 dup[4] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    EXPECT_NEAR(GxGetPolygonCornerAngle(4, dup, 1), GxPi / 2, 1e-12); // zero-length edge: dot 0

    double lo = -1, hi = -1;
    GxGetPolygonMinAndMaxCornerAngle(lo, hi, 2, kSquare3);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    const GxVec3 equilateral[3] = {{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0}};
    GxGetPolygonMinAndMaxCornerAngle(lo, hi, 3, equilateral);
    EXPECT_NEAR(lo, GxPi / 3, 1e-9);
    EXPECT_NEAR(hi, GxPi / 3, 1e-9);
}

TEST(Measures, SameAnswersAtEveryScale)
{
    // Triangle tests, largest triangle, normal, corner angles, centres and
    // areas of polygons near and far from the origin, with collinear,
    // repeated and NaN vertices.
    const GxVec3 tilted[6] = {{1e3, 2e3, 0},         {1e3 + 2, 2e3, 1}, {1e3 + 3, 2e3 + 1, 1.5},
                              {1e3 + 2, 2e3 + 2, 1}, {1e3, 2e3 + 2, 0}, {1e3 - 1, 2e3 + 1, -0.5}};
    const GxVec3 collinear[4] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const GxVec3 repeated[5] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const GxVec3 thin[3] = {{0, 0, 0}, {1, 0, 0}, {0.5, 3e-6, 0}};
    const GxVec3 nan[4] = {{0, 0, 0}, {1, 0, 0}, {1, NAN, 0}, {0, 1, 0}};
    const GxVec3 probes[6] = {{0.3, 0.3, 0},           {0.5, 0, 0}, {0.5, 4e-6, 0}, {2, 2, 2},
                              {1e3 + 1, 2e3 + 1, 0.5}, {0, 0, 0}};
    struct Case {
        const char *name;
        const GxVec3 *v;
        long n;
    } cases[] = {{"square", kSquare3, 4},   {"tilted far", tilted, 6}, {"collinear", collinear, 4},
                 {"repeated", repeated, 5}, {"thin", thin, 3},         {"NaN", nan, 4}};
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&](GxScaleAnswer &a) {
            const std::vector<GxVec3> v = a.Scaled(c.v, c.n);
            const std::vector<GxVec2> v2 = XYOf(v);
            for (const GxVec3 &q : probes) {
                a.Add(GxCheckInsideTriangle2(a.Scaled(q).xy(), v2.data()));
                a.Add(GxCheckInsideTriangle3(a.Scaled(q), v.data()));
            }
            const GxVec3 *tri[3];
            a.Add(GxGetLargestTriangleFromPolygon3(tri, c.n, v.data()));
            for (const GxVec3 *t : tri) {
                a.Add(static_cast<double>(t - v.data()));
            }
            const GxVec2 *tri2[3];
            a.Add(GxGetLargestTriangleFromPolygon2(tri2, c.n, v2.data()));
            for (const GxVec2 *t : tri2) {
                a.Add(static_cast<double>(t - v2.data()));
            }
            GxVec3 nom(0, 0, 0);
            a.Add(GxGetAverageNormalVector(nom, c.n, v.data()));
            a.Add(nom.x()); // a unit vector: no length
            a.Add(nom.y());
            a.Add(nom.z());
            double lo = 0, hi = 0;
            GxGetPolygonMinAndMaxCornerAngle(lo, hi, c.n, v.data());
            a.Add(lo);
            a.Add(hi);
            a.Add(GxGetPolygonCornerAngle(c.n, v.data(), 1));
            GxVec3 cen(0, 0, 0);
            a.Add(GxGetCenterOfPolygon3(cen, c.n, v.data()));
            a.AddPoint(cen);
            a.AddPoint(GxGetCenter(c.n, v.data()));
            GxVec2 cen2(0, 0);
            a.Add(GxGetCenterOfPolygon2(cen2, c.n, v2.data()));
            a.AddPoint(cen2);
            a.AddLength(GxGetPolygonArea(c.n, v.data()) / a.s);
            a.AddLength(GxGetPolygonArea2(c.n, v2.data()) / a.s);
        });
    }
}

// ---------------------------------------------------------------------------
// Projection matrix

TEST(ProjectionMatrix, LaysTheSquareOntoXY)
{
    GxMatrix4x4 m(GXTRUE);
    ASSERT_EQ(GxGetPolygonProjectionMatrix(m, 4, kSquare3), GXOK);
    for (const GxVec3 &p : {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0.3, 0.8, 0)}) {
        ExpectVec(m * p, 2.0 / 3.0 - p.x(), p.y() - 1.0 / 3.0, 0, 1e-12);
    }
    GxVec3 n;
    m.Mul(n, GxVec3(0, 0, 1), 0.0);
    ExpectVec(n, 0, 0, -1, 1e-12);

    GxMatrix4x4 untouched(GXTRUE);
    untouched.Set(1, 4, 9.0);
    EXPECT_EQ(GxGetPolygonProjectionMatrix(untouched, 2, kSquare3), GXERR);
    EXPECT_EQ(untouched.v(1, 4), 9.0);
}

TEST(ProjectionMatrix, TiltedPolygonLandsInZZero)
{
    const GxVec3 v[4] = {{1, 0, 0}, {0, 2, 1}, {-1, 1, 3}, {0, -1, 2}};
    // Make it planar: project onto the plane through the first three.
    const GxVec3 nrm = (v[1] - v[0]) ^ (v[2] - v[0]);
    GxVec3 q[4] = {v[0], v[1], v[2], v[3] - nrm * (((v[3] - v[0]) * nrm) / (nrm * nrm))};
    GxMatrix4x4 m(GXTRUE);
    ASSERT_EQ(GxGetPolygonProjectionMatrix(m, 4, q), GXOK);
    for (const GxVec3 &p : q) {
        EXPECT_NEAR((m * p).z(), 0.0, 1e-9);
    }
}

namespace {

// A square of side s laid into a plane (origin o, orthonormal u and v), in
// the order o, o + s u, o + s (u + v), o + s v: its right-handed normal is
// u x v.
std::vector<GxVec3> SquareInPlane(const GxVec3 &o, const GxVec3 &u, const GxVec3 &v, double s)
{
    return {o, o + u * s, o + (u + v) * s, o + v * s};
}

// The origin of the first plane scales with the square: the plane y = s.
struct PlaneCase {
    GxVec3 origin, u, v;
    bool originScales;
};
const PlaneCase kPlanes[] = {
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, true},
    {{0, 0, 0}, {0.36, 0.48, 0.8}, {0.8, -0.6, 0}, false},
    {{3e3, -1e4, 2e3}, {0.6, 0, -0.8}, {0, 1, 0}, false},
    {{1e6, 2e6, -3e6}, {0.36, 0.48, 0.8}, {0.8, -0.6, 0}, false},
};
const double kSides[] = {1.0, 0.05, 3e-3, 1e-3, 1e-4};

} // namespace

// The matrix depends only on the direction of the polygon's normal: every
// vertex of a square of any size comes to depth 0, its sides keep their
// length, and its normal turns onto (0, 0, -1), near and far from the origin.
TEST(ProjectionMatrix, SquaresOfEverySizeLandInZZero)
{
    for (const PlaneCase &pl : kPlanes) {
        for (double s : kSides) {
            const GxVec3 o = pl.originScales ? pl.origin * s : pl.origin;
            const double far = o.GetLength();
            const std::vector<GxVec3> q = SquareInPlane(o, pl.u, pl.v, s);
            GxMatrix4x4 m(GXTRUE);
            ASSERT_EQ(GxGetPolygonProjectionMatrix(m, 4, q.data()), GXOK);
            const double eps = 1e-12 * s + 1e-15 * far;
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR((m * q[k]).z(), 0.0, eps) << "side " << s << " at " << far << ", vertex " << k;
                EXPECT_NEAR(((m * q[(k + 1) % 4]) - (m * q[k])).GetLength(), s, eps) << "side " << s;
            }
            // Far from the origin the vertices are rounded to about 1e-16
            // of their distance, which tilts a small square by that over s.
            GxVec3 n;
            m.Mul(n, pl.u ^ pl.v, 0.0);
            ExpectVec(n, 0, 0, -1, 1e-12 + 1e-15 * far / s);
        }
    }
}

// Scaled by 2^13 and 2^-13 with the tolerance scaled alike, every case
// gives the same projection, scaled alike (bit for bit: the scaling is
// exact).
TEST(ProjectionMatrix, SameAnswersScaledByAPowerOfTwo)
{
    for (const PlaneCase &pl : kPlanes) {
        for (double s : kSides) {
            const GxVec3 o = pl.originScales ? pl.origin * s : pl.origin;
            const std::vector<GxVec3> q = SquareInPlane(o, pl.u, pl.v, s);
            GxMatrix4x4 m(GXTRUE);
            ASSERT_EQ(GxGetPolygonProjectionMatrix(m, 4, q.data()), GXOK);
            for (double k : GxTestScales()) {
                std::vector<GxVec3> scaled;
                for (const GxVec3 &p : q)
                    scaled.push_back(p * k);
                GxMatrix4x4 ms(GXTRUE);
                {
                    GxTestTolerance guard(GxTolerance * k);
                    ASSERT_EQ(GxGetPolygonProjectionMatrix(ms, 4, scaled.data()), GXOK);
                }
                for (int i = 0; i < 4; ++i) {
                    const GxVec3 a = (m * q[i]) * k, b = ms * scaled[i];
                    EXPECT_EQ(a.x(), b.x()) << "side " << s << ", vertex " << i << ", scaled by " << k;
                    EXPECT_EQ(a.y(), b.y()) << "side " << s << ", vertex " << i << ", scaled by " << k;
                    EXPECT_EQ(a.z(), b.z()) << "side " << s << ", vertex " << i << ", scaled by " << k;
                }
            }
        }
    }
}

TEST(GeometryBadArguments, MissingListsAreRefused)
{
    // The answers that build on the largest triangle refuse a count that
    // comes without its list, and leave their outputs as they were.
    const GxVec3 *none3 = nullptr;
    const GxVec2 *none2 = nullptr;
    const GxVec3 *tri3[3] = {nullptr, nullptr, nullptr};
    const GxVec2 *tri2[3] = {nullptr, nullptr, nullptr};
    GxVec3 copy3[3] = {GxVec3(7, 7, 7), GxVec3(7, 7, 7), GxVec3(7, 7, 7)};
    GxVec3 nom(7, 7, 7), c3(7, 7, 7);
    GxVec2 c2(7, 7);
    GxMatrix4x4 m(GXTRUE);
    m.Set(1, 4, 7.0);
    EXPECT_EQ(GxGetLargestTriangleFromPolygon3(tri3, 4, none3), GXERR);
    EXPECT_EQ(GxGetLargestTriangleFromPolygon2(tri2, 4, none2), GXERR);
    EXPECT_EQ(GxGetLargestTriangleFromPolygon3(copy3, 4, none3), GXERR);
    EXPECT_EQ(GxGetAverageNormalVector(nom, 3, none3), GXERR);
    EXPECT_EQ(GxGetCenterOfPolygon3(c3, 3, none3), GXERR);
    EXPECT_EQ(GxGetCenterOfPolygon2(c2, 3, none2), GXERR);
    EXPECT_EQ(GxGetPolygonProjectionMatrix(m, 3, none3), GXERR);
    EXPECT_EQ(tri3[0], nullptr);
    EXPECT_EQ(tri2[0], nullptr);
    ExpectVec(copy3[0], 7, 7, 7, 0);
    ExpectVec(nom, 7, 7, 7, 0);
    ExpectVec(c3, 7, 7, 7, 0);
    ExpectVec(c2, 7, 7, 0);
    EXPECT_EQ(m.v(1, 4), 7.0);
}

// ---------------------------------------------------------------------------
// Many points against one polygon

namespace {

// Polygons of 32 vertices and more (the size from which PolygonSide2 makes
// its index), each of a shape that tries it: a star, a square with points
// along its sides (collinear runs), a needle going out and back along one
// line a fraction of the tolerance wide (every point in it on its boundary),
// a comb of thin teeth, random radii, and spikes round a centre along which
// every ray runs (the 2D test gives up there); each also tiny, large and far
// from the origin.
std::vector<std::vector<GxVec2>> ManyPointPolygons()
{
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<GxVec2>> out;
    for (int shape = 0; shape < 6; ++shape) {
        for (int place = 0; place < 4; ++place) {
            const long n = 32 + static_cast<long>(rng() % 200);
            std::vector<GxVec2> p;
            for (long i = 0; i < n; ++i) {
                const double t = 2.0 * GxPi * static_cast<double>(i) / static_cast<double>(n);
                const double f = static_cast<double>(i) / static_cast<double>(n);
                switch (shape) {
                case 0: p.push_back(GxVec2(std::cos(t), std::sin(t)) * (i % 2 == 0 ? 1.0 : 0.4)); break;
                case 1: {
                    const long side = 4 * i / n;
                    const double s = 4.0 * f - static_cast<double>(side);
                    const GxVec2 c[4] = {{0, 0}, {2, 0}, {2, 0.5}, {0, 0.5}};
                    p.push_back(c[side] * (1.0 - s) + c[(side + 1) % 4] * s);
                    break;
                }
                case 2: p.emplace_back(i < n / 2 ? 2.0 * f : 2.0 * (1.0 - f), i < n / 2 ? 0.0 : 3e-6); break;
                case 3: p.emplace_back(f * 2.0, (i % 2 == 0) ? 0.0 : 1.0 - 0.5 * (i % 4 == 1)); break;
                case 4: p.push_back(GxVec2(std::cos(t), std::sin(t)) * (0.3 + unit(rng))); break;
                default: {
                    const double a = GxPi * 4.0 * static_cast<double>(i / 2) / 180.0;
                    const GxVec2 in(std::cos(a), std::sin(a));
                    p.push_back(((i / 2) % 2 == i % 2) ? in : in * 10.0);
                    break;
                }
                }
            }
            if (shape == 3) {
                p.emplace_back(2.0, -1.0);
                p.emplace_back(0.0, -1.0);
            }
            const double scale = (place == 1) ? 1e-3 : (place == 2) ? 1e3 : 1.0;
            const GxVec2 at = (place == 3) ? GxVec2(3e4, -2e4) : GxVec2(0, 0);
            for (GxVec2 &q : p) {
                q = at + q * scale;
            }
            out.push_back(p);
        }
    }
    return out;
}

// Points to ask about a polygon: at and near vertices, along and beside
// edges, at midpoints of diagonals and anywhere in its box.
std::vector<GxVec2> ManyPointProbes(std::mt19937 &rng, const std::vector<GxVec2> &p)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const long n = static_cast<long>(p.size());
    GxVec2 lo = p[0], hi = p[0];
    for (const GxVec2 &q : p) {
        lo.Set(std::min(lo.x(), q.x()), std::min(lo.y(), q.y()));
        hi.Set(std::max(hi.x(), q.x()), std::max(hi.y(), q.y()));
    }
    std::vector<GxVec2> out;
    for (int k = 0; k < 300; ++k) {
        const long i = static_cast<long>(rng() % n), j = static_cast<long>(rng() % n);
        const GxVec2 &a = p[i], &b = p[(i + 1) % n];
        const GxVec2 jitter = GxVec2(unit(rng) - 0.5, unit(rng) - 0.5) * (4.0 * GxTolerance);
        switch (k % 5) {
        case 0: out.push_back(a + jitter * (k % 2)); break;
        case 1: out.push_back(a + (b - a) * unit(rng) + jitter * (k % 3)); break;
        case 2: out.push_back((p[i] + p[j]) / 2.0); break;
        case 3: out.push_back((p[i] + p[(i + 2) % n]) / 2.0); break;
        default: out.emplace_back(lo.x() + (hi.x() - lo.x()) * unit(rng), lo.y() + (hi.y() - lo.y()) * unit(rng));
        }
    }
    return out;
}

} // namespace

// A PolygonSide2 answers every point as GxCheckInsidePolygon2 does, the
// warning it gives when no ray decides included, at every size and place.
TEST(PolygonSide2, AnswersAndMessagesOfThePlainTest)
{
    std::mt19937 rng(20261218);
    int undecided = 0;
    for (const std::vector<GxVec2> &p : ManyPointPolygons()) {
        const long n = static_cast<long>(p.size());
        const std::vector<GxVec2> probes = ManyPointProbes(rng, p);
        std::vector<GXSIDE> plain, fast;
        const std::string plainOut = CapturedStdout([&] {
            for (const GxVec2 &q : probes) {
                plain.push_back(GxCheckInsidePolygon2(q, n, p.data()));
            }
        });
        const std::string fastOut = CapturedStdout([&] {
            gxinternal::PolygonSide2 side(n, p.data());
            for (const GxVec2 &q : probes) {
                fast.push_back(side.Of(q));
            }
        });
        EXPECT_EQ(fast, plain) << n << " vertices from " << p[0].x() << "," << p[0].y();
        EXPECT_EQ(fastOut, plainOut) << n << " vertices from " << p[0].x() << "," << p[0].y();
        undecided += static_cast<int>(std::count(plain.begin(), plain.end(), UNKNOWNSIDE));
    }
    // The spikes make the plain test give up now and then.
    EXPECT_GT(undecided, 0);
}

// The separability tests of all diagonals of a polygon, asked through one
// SeparabilityTests2, answer as GxCheckSeparatability2 does, with its
// messages: where every inside test decides the refusing edge is tried
// before the midpoint's test, elsewhere after it.
TEST(PolygonSide2, SeparabilityOfEveryDiagonalAsThePlainTest)
{
    std::vector<std::vector<GxVec2>> polys = ManyPointPolygons();
    // Repeated vertices, and a keyhole bridge run both ways.
    polys.push_back({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0.5, 0.6}, {0.4, 0.6}, {0.5, 0.6}, {0.5, 1}, {0, 1}});
    int decidedQuickly = 0;
    for (const std::vector<GxVec2> &p : polys) {
        const long n = static_cast<long>(p.size());
        decidedQuickly += gxinternal::InsideTestsDecide(n, p.data());
        std::vector<GXBOOL> plain, fast;
        const std::string plainOut = CapturedStdout([&] {
            for (long i = 0; i < n; i += 7) {
                for (long j = i + 1; j < n; j += 2) {
                    plain.push_back(GxCheckSeparatability2(n, p.data(), static_cast<int>(i), static_cast<int>(j)));
                }
            }
        });
        const std::string fastOut = CapturedStdout([&] {
            gxinternal::SeparabilityTests2 tests(n, p.data());
            for (long i = 0; i < n; i += 7) {
                for (long j = i + 1; j < n; j += 2) {
                    fast.push_back(tests.Separable(i, j));
                }
            }
        });
        EXPECT_EQ(fast, plain) << n << " vertices from " << p[0].x() << "," << p[0].y();
        EXPECT_EQ(fastOut, plainOut) << n << " vertices from " << p[0].x() << "," << p[0].y();
    }
    EXPECT_GT(decidedQuickly, 0);
}

// Thin strips with points along their long sides, turned: the rectangle
// round the points bounds most pairs of the largest-triangle search; the
// triple stays that of the definition.
TEST(LargestTriangle, ThinStripsGiveTheTripleOfTheDefinition)
{
    for (double width : {0.1, 1e-3, 1e-6}) {
        for (double turn : {0.0, 0.3, 1.2}) {
            std::vector<GxVec3> p;
            const int n = 60;
            for (int i = 0; i < n; ++i) {
                const double x = (i < n / 2) ? 2.0 * i / n : 2.0 - 2.0 * i / n;
                const double y = (i < n / 2) ? 0.0 : width;
                p.emplace_back(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn),
                               0.1 * x);
            }
            const GxVec3 *t3[3];
            ASSERT_EQ(GxGetLargestTriangleFromPolygon3(t3, n, p.data()), GXOK);
            EXPECT_EQ(Indices(t3, p), LargestByEveryTriple(p)) << width << " " << turn;
        }
    }
}
