// test_gxadvgeometry_selfintersect.cpp -- polygon self-intersection in 2D
// and in 3D with and without a normal: simple, crossing, touching and
// overlapping outlines, and large outlines against every pair of edges.
#include "gxadvgeometry_polygon.h"

#include "gxadvgeometryx.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(PolygonSelfIntersection, Outlines2D)
{
    struct Case {
        const char *name;
        std::vector<GxVec2> p;
        GXBOOL hit;
    };
    const Case cases[] = {
        {"triangle", {GxVec2(0, 0), GxVec2(1, 0), GxVec2(0, 1)}, GXFALSE},
        {"square", {GxVec2(0, 0), GxVec2(1, 0), GxVec2(1, 1), GxVec2(0, 1)}, GXFALSE},
        {"bow tie", {GxVec2(0, 0), GxVec2(1, 1), GxVec2(1, 0), GxVec2(0, 1)}, GXTRUE},
        // (2, 0) lies on the first edge, which is no neighbour of its two.
        {"vertex on an edge", {GxVec2(0, 0), GxVec2(4, 0), GxVec2(4, 4), GxVec2(2, 0), GxVec2(0, 4)}, GXTRUE},
        {"vertex near an edge", {GxVec2(0, 0), GxVec2(4, 0), GxVec2(4, 4), GxVec2(2, 0.01), GxVec2(0, 4)}, GXFALSE},
        // Edges 0 and 2 overlap along y = 0 with no other contact: parallel
        // lines give no crossing point.
        {"collinear overlap only", {GxVec2(0, 0), GxVec2(3, 0), GxVec2(2, 0), GxVec2(1, 0)}, GXFALSE},
        // An overlap whose end touches an edge of another direction.
        {"overlap ending on an edge",
         {GxVec2(0, 0), GxVec2(2, 0), GxVec2(2, 1), GxVec2(1, 0), GxVec2(3, 0), GxVec2(3, -1)},
         GXTRUE},
        {"repeated vertex", {GxVec2(0, 0), GxVec2(1, 0), GxVec2(1, 0), GxVec2(1, 1), GxVec2(0, 1)}, GXTRUE},
        {"far from origin",
         {GxVec2(1e6, 1e6), GxVec2(1e6 + 1, 1e6 + 1), GxVec2(1e6 + 1, 1e6), GxVec2(1e6, 1e6 + 1)},
         GXTRUE},
        {"empty", {}, GXFALSE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckPolygonSelfIntersection(static_cast<long>(c.p.size()), c.p.data()), c.hit) << c.name;
    }
}

TEST(PolygonSelfIntersection, BowTieIn3D)
{
    const GxVec3 bow[4] = {GxVec3(0, 0, 5), GxVec3(1, 1, 5), GxVec3(1, 0, 5), GxVec3(0, 1, 5)};
    const GxVec3 square[4] = {GxVec3(0, 0, 5), GxVec3(1, 0, 5), GxVec3(1, 1, 5), GxVec3(0, 1, 5)};
    for (const GxVec3 &nom : {GxVec3(0, 0, 1), GxVec3(0, 0, -1)}) {
        EXPECT_EQ(GxCheckPolygonSelfIntersection(4, bow, nom), GXTRUE);
        EXPECT_EQ(GxCheckPolygonSelfIntersection(4, square, nom), GXFALSE);
        EXPECT_EQ(GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3>(4, bow), nom), GXTRUE);
    }
    EXPECT_EQ(GxCheckPolygonSelfIntersection(4, bow), GXTRUE);
    EXPECT_EQ(GxCheckPolygonSelfIntersection(4, square), GXFALSE);
    // Tilted: the square turned about the x axis.
    GxVec3 tilted[4];
    for (int i = 0; i < 4; ++i) {
        tilted[i] = GxVec3(bow[i].x(), bow[i].y() * std::cos(0.7), bow[i].y() * std::sin(0.7));
    }
    EXPECT_EQ(GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3>(4, tilted)), GXTRUE);
}

// The literal test: every ordered pair of non-neighbouring edges.
GXBOOL EveryPair(const std::vector<GxVec2> &p)
{
    const long n = static_cast<long>(p.size());
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < n; ++j) {
            if (j == i || (j + 1) % n == i || (i + 1) % n == j) {
                continue;
            }
            GxVec2 x;
            if (GxGetLineIntersection2(x, p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]) == GXOK &&
                GxCheckInBetween2(x, p[i], p[(i + 1) % n]) == GXTRUE &&
                GxCheckInBetween2(x, p[j], p[(j + 1) % n]) == GXTRUE) {
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}

TEST(PolygonSelfIntersection, LargeOutlinesAgreeWithEveryPair)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> r(0.5, 1.0);
    int hits = 0;
    for (int k = 0; k < 60; ++k) {
        // A star-shaped outline of 100 to 300 vertices, simple; then one
        // vertex moved to a random place, which may make it cross.
        const int n = 100 + k * 3;
        std::vector<GxVec2> p;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * GxPi * i / n;
            const double rad = r(rng);
            p.emplace_back(rad * std::cos(a), rad * std::sin(a));
        }
        if (k % 2) {
            p[k % n] = GxVec2(r(rng) - 0.75, r(rng) - 0.75);
        }
        if (k % 5 == 0) {
            // Another vertex exactly on a far edge.
            const int e = (k + n / 2) % n;
            p[k % n] = (p[e] + p[(e + 1) % n]) / 2.0;
        }
        const GXBOOL expected = EveryPair(p);
        hits += expected == GXTRUE;
        EXPECT_EQ(GxCheckPolygonSelfIntersection(n, p.data()), expected) << k;
    }
    EXPECT_GT(hits, 10);
    EXPECT_LT(hits, 60);
}

} // namespace

TEST(PolygonSelfIntersection, SameAnswersAtEveryScale)
{
    struct Case {
        const char *name;
        std::vector<GxVec3> p;
    } cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"vertex on an edge", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {0, 2, 0}}},
        {"near miss", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2e-5, 0}, {0, 2, 0}}},
        {"overlapping edges", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"tilted far",
         {{1e3, 1e3, 1e3}, {1e3 + 1, 1e3 + 1, 1e3 + 1}, {1e3 + 1, 1e3, 1e3 + 0.5}, {1e3, 1e3 + 1, 1e3 + 0.5}}},
        {"NaN", {{0, 0, 0}, {1, NAN, 0}, {1, 1, 0}, {0, 1, 0}}},
    };
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            const long n = static_cast<long>(c.p.size());
            const std::vector<GxVec3> p = a.Scaled(c.p.data(), n);
            const std::vector<GxVec2> p2 = XYOf(p);
            a.Add(GxCheckPolygonSelfIntersection(n, p2.data()));
            a.Add(GxCheckPolygonSelfIntersection(n, p.data(), GxVec3(0, 0, 1)));
            a.Add(GxCheckPolygonSelfIntersection(n, p.data()));
        });
    }
}
