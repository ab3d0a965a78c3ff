// Tests of point-set sorting, convex triangulation, polygon and triangle
// penetration, box side tests, inside points, lengths, warpage, edge
// searches, face angles, inward-pointing vectors and the clipping of a 2D
// line by a polygon.
#include "gxadvgeometry_polygon.h"

#include "gxadvgeometry_internal.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxmatrix.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

const GxVec2 kSquare2[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const GxVec3 kSquare3[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const GxVec2 kL2[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
// A C shape, 3 x 3 with the notch (1..3) x (1..2), counter-clockwise.
const GxVec2 kC2[8] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {3, 2}, {3, 3}, {0, 3}};

// Whether (x, y), in the C shape's own units, lies inside it by more than m.
bool InsideC(double x, double y, double m)
{
    const bool inSquare = x > m && x < 3 - m && y > m && y < 3 - m;
    const bool inNotch = x > 1 - m && y > 1 - m && y < 2 + m;
    return inSquare && !inNotch;
}

// A 12-gon of the given radius about c in the plane spanned by u and w.
std::vector<GxVec3> Ring(const GxVec3 &c, const GxVec3 &u, const GxVec3 &w, double radius)
{
    std::vector<GxVec3> v;
    for (int k = 0; k < 12; ++k) {
        const double t = 2.0 * GxPi * k / 12.0;
        v.push_back(c + u * (radius * std::cos(t)) + w * (radius * std::sin(t)));
    }
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Sorting

TEST(SortPointSet, CollinearPointsWithoutReference)
{
    GxVec3 v[4] = {{3, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    int id[4] = {10, 11, 12, 13};
    ASSERT_EQ(GxSortPointSet3(4, v, id), GXOK);
    const double expectX[4] = {3, 2, 1, 0};
    const int expectId[4] = {10, 13, 12, 11};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].x(), expectX[k]);
        EXPECT_EQ(id[k], expectId[k]);
    }
}

TEST(SortPointSet, EqualDistancesKeepTheirOrderAndNullIdsAreAllowed)
{
    GxVec3 v[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}};
    int id[4] = {0, 1, 2, 3};
    ASSERT_EQ(GxSortPointSet3(4, v, id, GxVec3(0, 0, 0)), GXOK);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(id[k], k);
    }
    GxVec3 w[3] = {{5, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    ASSERT_EQ(GxSortPointSet3(3, w, nullptr, GxVec3(0, 0, 0)), GXOK);
    EXPECT_EQ(w[0].x(), 1);
    EXPECT_EQ(w[2].x(), 5);
    EXPECT_EQ(GxSortPointSet3(0, w, nullptr), GXOK);
    EXPECT_EQ(GxSortPointSet3(1, w, nullptr), GXOK);
}

TEST(SortPointSet, RandomSetsComeOutOrderedWithTheirIds)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    for (int round = 0; round < 20; ++round) {
        const int n = 1 + round * 7;
        std::vector<GxVec3> v, original;
        std::vector<int> id;
        for (int k = 0; k < n; ++k) {
            v.emplace_back(coord(rng), coord(rng), coord(rng));
            id.push_back(k);
        }
        original = v;
        const GxVec3 ref(coord(rng), coord(rng), coord(rng));
        ASSERT_EQ(GxSortPointSet3(n, v.data(), id.data(), ref), GXOK);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ((v[k] == original[id[k]]), GXTRUE);
            if (k > 0) {
                EXPECT_LE((v[k - 1] - ref).GetLength(), (v[k] - ref).GetLength() + GxTolerance);
            }
        }
    }
}

TEST(SortPointSet, BoundBelowTheLargestKeyStillEndsSorted)
{
    GxVec3 v[6] = {{9, 0, 0}, {2, 0, 0}, {7, 0, 0}, {1, 0, 0}, {8, 0, 0}, {3, 0, 0}};
    int id[6] = {9, 2, 7, 1, 8, 3};
    // Squared distances reach 81; the bound claims 4.
    ASSERT_EQ(GxSortPointSet3(v, id, 6, GxVec3(0, 0, 0), 4.0), GXOK);
    const double expect[6] = {1, 2, 3, 7, 8, 9};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v[k].x(), expect[k]);
        EXPECT_EQ(id[k], static_cast<int>(expect[k]));
    }
    GxVec3 w[3] = {{5, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    ASSERT_EQ(GxSortPointSet3(w, nullptr, 3, GxVec3(0, 0, 0), 0.0), GXOK);
    EXPECT_EQ(w[0].x(), 1);
    EXPECT_EQ(w[1].x(), 3);
}

// ---------------------------------------------------------------------------
// Convex triangulation

TEST(TriangulateConvex, SmallPolygons)
{
    const GxArray<long, 1> tri = GxTriangulateConvexPolygon(GxConstArrayMask<GxVec2>(3, kSquare2));
    ASSERT_EQ(tri.GetN(), 3);
    EXPECT_EQ(tri[0], 2);
    EXPECT_EQ(tri[1], 0);
    EXPECT_EQ(tri[2], 1);

    const GxArray<long, 1> sq = GxTriangulateConvexPolygon(GxConstArrayMask<GxVec3>(4, kSquare3));
    ASSERT_EQ(sq.GetN(), 6);
    EXPECT_EQ(sq[0], 3);
    EXPECT_EQ(sq[1], 0);
    EXPECT_EQ(sq[2], 1);
    std::vector<long> rest = {sq[3], sq[4], sq[5]};
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<long>{1, 2, 3}));

    EXPECT_EQ(GxTriangulateConvexPolygon(GxConstArrayMask<GxVec2>(2, kSquare2)).GetN(), 0);
    EXPECT_EQ(GxTriangulateConvexPolygon(GxConstArrayMask<GxVec2>(0, nullptr)).GetN(), 0);
}

TEST(TriangulateConvex, MaxAngleCosine)
{
    EXPECT_NEAR(GxTriangulationMaxAngleCos(GxVec2(0, 0), GxVec2(1, 0), GxVec2(0, 1)), 0.0, 1e-12);
    EXPECT_NEAR(GxTriangulationMaxAngleCos(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0.5, std::sqrt(3.0) / 2, 0)), 0.5,
                1e-12);
    EXPECT_NEAR(GxTriangulationMaxAngleCos(GxVec2(0, 0), GxVec2(1, 0), GxVec2(2, 0)), -1.0, 1e-12);
}

// Property: for random convex polygons the ear clipping yields n - 2
// proper triangles over the polygon's vertices whose areas add up to the
// polygon's area.
TEST(TriangulateConvex, KeepsTheAreaAndYieldsOnlyTriangles)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 60; ++round) {
        const int n = 3 + round % 40;
        std::vector<double> angles;
        for (int k = 0; k < n; ++k) {
            angles.push_back(2 * GxPi * unit(rng));
        }
        std::sort(angles.begin(), angles.end());
        const double sx = 0.5 + 3 * unit(rng), sy = 0.5 + 3 * unit(rng);
        std::vector<GxVec2> poly;
        for (double a : angles) {
            poly.emplace_back(10 + sx * std::cos(a), -4 + sy * std::sin(a));
        }
        const GxArray<long, 1> tri = GxTriangulateConvexPolygon(GxConstArrayMask<GxVec2>(n, poly.data()));
        ASSERT_EQ(tri.GetN(), 3 * (n - 2)) << n;
        double sum = 0.0;
        std::vector<int> used(n, 0);
        for (long t = 0; t < tri.GetN(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(tri[t + k], 0);
                ASSERT_LT(tri[t + k], n);
                ++used[tri[t + k]];
            }
            EXPECT_NE(tri[t], tri[t + 1]);
            EXPECT_NE(tri[t + 1], tri[t + 2]);
            EXPECT_NE(tri[t], tri[t + 2]);
            sum += std::fabs(GxGetTriangleArea2(poly[tri[t]], poly[tri[t + 1]], poly[tri[t + 2]]));
        }
        EXPECT_NEAR(sum, std::fabs(GxGetPolygonArea2(n, poly.data())), 1e-9) << n;
        for (int k = 0; k < n; ++k) {
            EXPECT_GT(used[k], 0) << "vertex " << k << " of " << n;
        }

        // The same polygon lifted into a tilted plane in space.
        std::vector<GxVec3> lifted;
        for (const GxVec2 &p : poly) {
            lifted.emplace_back(p.x(), p.y(), 0.3 * p.x() - 0.2 * p.y());
        }
        const GxArray<long, 1> tri3 = GxTriangulateConvexPolygon(GxConstArrayMask<GxVec3>(n, lifted.data()));
        ASSERT_EQ(tri3.GetN(), 3 * (n - 2));
        double sum3 = 0.0;
        for (long t = 0; t < tri3.GetN(); t += 3) {
            sum3 += GxGetTriangleArea3(lifted[tri3[t]], lifted[tri3[t + 1]], lifted[tri3[t + 2]]);
        }
        EXPECT_NEAR(sum3, GxGetPolygonArea(n, lifted.data()), 1e-9) << n;
    }
}

// ---------------------------------------------------------------------------
// Polygon penetration

TEST(PolygonPenetration, Pairs)
{
    const std::vector<GxVec3> floor = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    struct Case {
        const char *name;
        std::vector<GxVec3> other;
        GXPENETRATION expect;
    } cases[] = {
        {"parallel apart", {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, GXAPART},
        {"edge through interior", {{1, 1, -1}, {1, 1, 1}, {1, 3, 1}, {1, 3, -1}}, GXCROSSING},
        {"standing on it", {{1, 0, 0}, {1, 0, 1}, {1, 2, 1}, {1, 2, 0}}, GXTOUCHING},
        {"corner on it", {{1, 1, 0}, {3, 1, 1}, {1, 3, 1}}, GXTOUCHING},
        {"coplanar overlapping", {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}, GXTOUCHING},
        {"coplanar far apart", {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}}, GXAPART},
        {"coplanar sharing an edge", {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}}, GXTOUCHING},
        // Both cut through each other's interior with no vertex inside the
        // other: found by the cut along the common line.
        {"cut through the middle", {{-1, 1, -1}, {3, 1, -1}, {3, 1, 1}, {-1, 1, 1}}, GXCROSSING},
        {"beside, plane cut", {{3, 1, -1}, {4, 1, -1}, {4, 1, 1}, {3, 1, 1}}, GXAPART},
        // Standing on the diagonal with its corner (0.5, 0.5) in the floor
        // and the floor's corner (0, 0) in it: the two cuts overlap from
        // (0, 0) to (0.5, 0.5), but each reaches on past the other so far
        // that its own middle lies outside the other, and no edge crosses
        // an interior.
        {"cuts overlapping in part", {{0.5, 0.5, 0}, {-3, -3, 1}, {-3, -3, -1}}, GXCROSSING},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxGetPolygonPenetration(4, floor.data(), static_cast<long>(c.other.size()), c.other.data()), c.expect)
            << c.name;
        EXPECT_EQ(GxGetPolygonPenetration(static_cast<long>(c.other.size()), c.other.data(), 4, floor.data()), c.expect)
            << c.name << " (swapped)";
    }
}

// A polygon tested against many others keeps its plane and its point
// classifier (which turns to an edge tree after a few points): the answers
// and the messages stay those of the plain test, for a polygon with a plane
// and for one without.
TEST(PolygonPenetration, KeptPlaneAndClassifierAnswerAsThePlainTest)
{
    // The 2 x 2 floor with ten vertices along each side, and a sliver with
    // no plane the least-squares fit accepts.
    std::vector<GxVec3> floor;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 10; ++k) {
            const double t = 0.2 * k;
            const GxVec3 along[4] = {{t, 0, 0}, {2, t, 0}, {2 - t, 2, 0}, {0, 2 - t, 0}};
            floor.push_back(along[side]);
        }
    std::vector<GxVec3> sliver;
    for (int k = 0; k < 12; ++k)
        sliver.push_back(GxVec3(0.1 * k, 0, 0));
    const std::vector<std::vector<GxVec3>> others = {
        {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},           {{1, 1, -1}, {1, 1, 1}, {1, 3, 1}, {1, 3, -1}},
        {{1, 0, 0}, {1, 0, 1}, {1, 2, 1}, {1, 2, 0}},           {{1, 1, 0}, {3, 1, 1}, {1, 3, 1}},
        {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},           {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {5, 6, 0}},
        {{-1, 1, -1}, {3, 1, -1}, {3, 1, 1}, {-1, 1, 1}},       {{0.5, 0.5, 0}, {-3, -3, 1}, {-3, -3, -1}},
        {{0.4, 0, -1}, {0.4, 0, 1}, {0.6, 0, 1}, {0.6, 0, -1}},
    };
    for (const std::vector<GxVec3> *one : {&floor, &sliver}) {
        const long n = static_cast<long>(one->size());
        GxPlane plane;
        bool hasPlane = false;
        CapturedStdout([&] { hasPlane = plane.MakeBestFitPlane(n, one->data()) == GXOK; });
        EXPECT_EQ(hasPlane, one == &floor);
        gxinternal::PolygonSide3 side(n, one->data());
        for (int round = 0; round < 3; ++round)
            for (const std::vector<GxVec3> &q : others) {
                const long m = static_cast<long>(q.size());
                GXPENETRATION plain = GXCROSSING, kept = GXCROSSING;
                std::string plainOut =
                    CapturedStdout([&] { plain = GxGetPolygonPenetration(n, one->data(), m, q.data()); });
                const std::string keptOut = CapturedStdout([&] {
                    kept =
                        gxinternal::PolygonPenetration(n, one->data(), hasPlane ? &plane : nullptr, side, m, q.data());
                });
                if (!hasPlane) {
                    // The plain test fits (and fails to fit) the plane itself.
                    const std::string fit = "GxPlane::MakeBestFitPlane\nDetected Bad Polygon (least square)\n";
                    ASSERT_EQ(plainOut.compare(0, fit.size(), fit), 0) << plainOut;
                    plainOut.erase(0, fit.size());
                }
                EXPECT_EQ(kept, plain) << "round " << round << " other " << (&q - others.data());
                EXPECT_EQ(keptOut, plainOut) << "round " << round << " other " << (&q - others.data());
            }
    }
}

TEST(PolygonPenetration, CoplanarOverlapsWithoutAVertexInsideTheOtherTouch)
{
    const double h = std::sqrt(3.0) / 2.0;
    struct Case {
        const char *name;
        std::vector<GxVec3> a, b;
    } cases[] = {
        {"star of David", {{0, 1, 0}, {-h, -0.5, 0}, {h, -0.5, 0}}, {{0, -1, 0}, {h, 0.5, 0}, {-h, 0.5, 0}}},
        {"crossing rectangles",
         {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}},
         {{-1, -2, 0}, {1, -2, 0}, {1, 2, 0}, {-1, 2, 0}}},
        // Here the vertices of the small square lie inside the large one,
        // but no edges meet.
        {"one inside the other",
         {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}},
         {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}},
    };
    GxMatrix4x4 m(GXTRUE);
    m.Translate(GxVec3(1e3, -2e3, 5e2));
    m.RotateXZ(0.7);
    m.RotateZY(-0.4);
    for (const Case &c : cases) {
        // Down to sizes of 0.1 mm: the edges are found to meet however short.
        for (const double size : {1.0, 1e-3, 1e-4}) {
            for (bool tilted : {false, true}) {
                std::vector<GxVec3> a = c.a, b = c.b;
                for (GxVec3 &v : a) {
                    v = tilted ? m * (v * size) : v * size;
                }
                for (GxVec3 &v : b) {
                    v = tilted ? m * (v * size) : v * size;
                }
                const long na = static_cast<long>(a.size()), nb = static_cast<long>(b.size());
                EXPECT_EQ(GxGetPolygonPenetration(na, a.data(), nb, b.data()), GXTOUCHING)
                    << c.name << " " << size << " " << tilted;
                EXPECT_EQ(GxGetPolygonPenetration(nb, b.data(), na, a.data()), GXTOUCHING)
                    << c.name << " " << size << " " << tilted;
            }
        }
    }
}

// Two 12-gons cutting through each other in perpendicular planes: their
// best-fit planes (least squares from ten vertices on) must be found however
// small they are, and they cross.
TEST(PolygonPenetration, SmallPolygonsOfTwelveVerticesCross)
{
    const GxVec3 x(1, 0, 0), y(0, 0.6, 0.8), z(0, -0.8, 0.6);
    for (const double radius : {1.0, 1e-3, 1e-4}) {
        for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 5e2)}) {
            const std::vector<GxVec3> a = Ring(at, x, y, radius);
            const std::vector<GxVec3> b = Ring(at + x * (radius / 2), y, z, radius);
            const std::vector<GxVec3> apart = Ring(at + x * (radius * 3), y, z, radius);
            GXPENETRATION ab = GXAPART, ba = GXAPART, far = GXCROSSING;
            const std::string printed = CapturedStdout([&] {
                ab = GxGetPolygonPenetration(12, a.data(), 12, b.data());
                ba = GxGetPolygonPenetration(12, b.data(), 12, a.data());
                far = GxGetPolygonPenetration(12, a.data(), 12, apart.data());
            });
            EXPECT_EQ(ab, GXCROSSING) << radius << " at " << at.x();
            EXPECT_EQ(ba, GXCROSSING) << radius << " at " << at.x();
            EXPECT_EQ(far, GXAPART) << radius << " at " << at.x();
            EXPECT_EQ(printed, "");
        }
    }
}

TEST(PolygonPenetration, SameAnswersAtEveryScale)
{
    const double h = std::sqrt(3.0) / 2.0;
    const std::vector<GxVec3> floor = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const std::vector<GxVec3> star = {{0, 1, 0}, {-h, -0.5, 0}, {h, -0.5, 0}};
    const std::vector<GxVec3> ring = Ring(GxVec3(1, 1, 0), GxVec3(1, 0, 0), GxVec3(0, 0.6, 0.8), 1);
    struct Case {
        const char *name;
        const std::vector<GxVec3> *base;
        std::vector<GxVec3> other;
    } cases[] = {
        {"parallel apart", &floor, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {"edge through", &floor, {{1, 1, -1}, {1, 1, 1}, {1, 3, 1}, {1, 3, -1}}},
        {"standing", &floor, {{1, 0, 0}, {1, 0, 1}, {1, 2, 1}, {1, 2, 0}}},
        {"coplanar overlapping", &floor, {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}},
        {"cut through", &floor, {{-1, 1, -1}, {3, 1, -1}, {3, 1, 1}, {-1, 1, 1}}},
        {"star", &star, {{0, -1, 0}, {h, 0.5, 0}, {-h, 0.5, 0}}},
        {"rings", &ring, Ring(GxVec3(1.5, 1, 0), GxVec3(0, 0.6, 0.8), GxVec3(0, -0.8, 0.6), 1)},
        {"far", &floor, {{1e3, 1e3, 1e3}, {1e3 + 1, 1e3, 1e3}, {1e3, 1e3 + 1, 1e3}}},
        {"within tolerance", &floor, {{1, 1, 5e-6}, {3, 1, 1}, {3, 3, 1}}},
    };
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            const std::vector<GxVec3> p = a.Scaled(c.base->data(), static_cast<long>(c.base->size()));
            const std::vector<GxVec3> q = a.Scaled(c.other.data(), static_cast<long>(c.other.size()));
            const long np = static_cast<long>(p.size()), nq = static_cast<long>(q.size());
            CapturedStdout([&] {
                a.Add(GxGetPolygonPenetration(np, p.data(), nq, q.data()));
                a.Add(GxGetPolygonPenetration(nq, q.data(), np, p.data()));
            });
            const GxVec3 nom(0, 0, 1);
            a.Add(GxCheckTriangleIntersection(p.data(), q.data(), nom));
            const GxVec2 t1[3] = {p[0].xy(), p[1].xy(), p[2].xy()}, t2[3] = {q[0].xy(), q[1].xy(), q[2].xy()};
            a.Add(GxCheckTriangleIntersection(t1, t2));
        });
    }
}

namespace {

// Separation of two convex 2D polygons along the edge normals of both
// (separating axes): positive, the width of the widest gap, when they are
// apart; negative, minus the smallest overlap depth, when they overlap.
double ConvexSeparation(const std::vector<GxVec2> &a, const std::vector<GxVec2> &b)
{
    double widest = -1e300;
    for (const std::vector<GxVec2> *poly : {&a, &b}) {
        for (size_t i = 0; i < poly->size(); ++i) {
            const GxVec2 e = (*poly)[(i + 1) % poly->size()] - (*poly)[i];
            const GxVec2 axis = GxVec2(-e.y(), e.x()) / e.GetLength();
            double minA = 1e300, maxA = -1e300, minB = 1e300, maxB = -1e300;
            for (const GxVec2 &p : a) {
                minA = std::min(minA, p * axis);
                maxA = std::max(maxA, p * axis);
            }
            for (const GxVec2 &p : b) {
                minB = std::min(minB, p * axis);
                maxB = std::max(maxB, p * axis);
            }
            widest = std::max(widest, std::max(minB - maxA, minA - maxB));
        }
    }
    return widest;
}

} // namespace

// Random pairs of triangles in one plane, tilted and moved into space (also
// far from the origin): clearly overlapping pairs touch, clearly separate
// ones are apart, as the separating-axis test on the flat triangles says.
TEST(PolygonPenetration, RandomCoplanarTrianglePairsAgreeWithSeparatingAxes)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> coord(-2.0, 2.0);
    std::uniform_real_distribution<double> turn(-GxPi, GxPi);
    std::uniform_real_distribution<double> shift(-1e3, 1e3);
    int overlapping = 0, apart = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<GxVec2> a, b;
        for (int k = 0; k < 3; ++k) {
            a.push_back(GxVec2(coord(rng), coord(rng)));
            b.push_back(GxVec2(coord(rng), coord(rng)));
        }
        if (std::fabs((a[1] - a[0]) ^ (a[2] - a[0])) < 0.1 || std::fabs((b[1] - b[0]) ^ (b[2] - b[0])) < 0.1) {
            continue;
        }
        const double sep = ConvexSeparation(a, b);
        if (std::fabs(sep) < 1e-3) {
            continue;
        }
        GxMatrix4x4 m(GXTRUE);
        if (round % 2 == 1) {
            m.Translate(GxVec3(shift(rng), shift(rng), shift(rng)));
        }
        m.RotateXY(turn(rng));
        m.RotateXZ(turn(rng));
        m.RotateZY(turn(rng));
        GxVec3 a3[3], b3[3];
        for (int k = 0; k < 3; ++k) {
            a3[k] = m * GxVec3(a[k].x(), a[k].y(), 0);
            b3[k] = m * GxVec3(b[k].x(), b[k].y(), 0);
        }
        const GXPENETRATION expect = sep < 0 ? GXTOUCHING : GXAPART;
        (sep < 0 ? overlapping : apart)++;
        ASSERT_EQ(GxGetPolygonPenetration(3, a3, 3, b3), expect) << "round " << round << " separation " << sep;
        ASSERT_EQ(GxGetPolygonPenetration(3, b3, 3, a3), expect) << "round " << round << " separation " << sep;
    }
    EXPECT_GT(overlapping, 300);
    EXPECT_GT(apart, 300);
}

TEST(PolygonPenetration, DegeneratePolygonsAndEmptyInput)
{
    const GxVec3 floor[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const GxVec3 pole[2] = {{1, 1, -1}, {1, 1, 1}};
    EXPECT_EQ(GxGetPolygonPenetration(4, floor, 2, pole), GXCROSSING);
    EXPECT_EQ(GxGetPolygonPenetration(4, floor, 0, nullptr), GXAPART);
    EXPECT_EQ(GxGetPolygonPenetration(0, nullptr, 0, nullptr), GXAPART);
}

TEST(PolygonPenetration, WarnsAboutPolygonsWithoutInsideTest)
{
    // A triangle whose first two corners lie closer than the tolerance: its
    // plane can be fitted at its third corner, but the 3D inside test finds
    // no normal for it.
    const GxVec3 bad[3] = {{0, 0, 0}, {5e-6, 0, 0}, {0, 1e-3, 0}};
    const GxVec3 other[3] = {{2e-4, 2e-4, 0}, {3e-4, 2e-4, 0}, {2.5e-4, 2e-4, 1}};
    GXPENETRATION apart = GXCROSSING;
    const std::string out = CapturedStdout([&] { apart = GxGetPolygonPenetration(3, bad, 3, other); });
    EXPECT_EQ(apart, GXAPART);
    EXPECT_NE(out.find("GxGetPolygonEdgeRelation\n  Seems bad polygon(1)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("GxGetPolygonEdgeRelation\n  Seems bad polygon(2)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("GxGetPolygonEdgeRelation\n  Seems bad polygon(3)\n"), std::string::npos) << out;

    const GxVec3 spike[3] = {{2.5e-4, 2e-4, -1}, {2.5e-4, 2e-4, 1}, {2.5e-4, 3, 1}};
    const std::string out4 = CapturedStdout([&] { GxGetPolygonPenetration(3, bad, 3, spike); });
    EXPECT_NE(out4.find("GxGetPolygonEdgeRelation\n  Seems bad polygon(4)\n"), std::string::npos) << out4;

    // A sound triangle of 1e-3 edges has its inside test: the edge of the
    // other triangle that lies in it touches it, silently.
    const GxVec3 tiny[3] = {{0, 0, 0}, {1e-3, 0, 0}, {0, 1e-3, 0}};
    GXPENETRATION touching = GXCROSSING;
    const std::string quiet = CapturedStdout([&] { touching = GxGetPolygonPenetration(3, tiny, 3, other); });
    EXPECT_EQ(touching, GXTOUCHING);
    EXPECT_EQ(quiet, "");
}

// ---------------------------------------------------------------------------
// Triangle intersection

TEST(TriangleIntersection, Table2D)
{
    const GxVec2 base[3] = {{0, 0}, {2, 0}, {0, 2}};
    struct Case {
        const char *name;
        GxVec2 other[3];
        GXPENETRATION expect;
    } cases[] = {
        {"identical", {{0, 0}, {2, 0}, {0, 2}}, GXOVERLAPPING},
        {"identical, rotated order", {{2, 0}, {0, 2}, {0, 0}}, GXOVERLAPPING},
        {"one shared vertex", {{2, 0}, {4, 0}, {4, 2}}, GXSHAREDENDPOINT},
        {"touching at a point of the hypotenuse", {{1, 1}, {3, 1}, {1, 3}}, GXSHAREDENDPOINT},
        {"small inside large", {{0.2, 0.2}, {0.6, 0.2}, {0.2, 0.6}}, GXCROSSING},
        {"edges crossing", {{1, -1}, {1, 3}, {3, 1}}, GXCROSSING},
        {"far apart", {{10, 10}, {11, 10}, {10, 11}}, GXAPART},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckTriangleIntersection(base, c.other), c.expect) << c.name;
        EXPECT_EQ(GxCheckTriangleIntersection(c.other, base), c.expect) << c.name << " (swapped)";
    }
}

TEST(TriangleIntersection, ProjectedFrom3D)
{
    const GxVec3 a[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const GxVec3 inside[3] = {{0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.2, 0.6, 0}};
    const GxVec3 far[3] = {{10, 10, 0}, {11, 10, 0}, {10, 11, 0}};
    const GxVec3 parallelAbove[3] = {{0.2, 0.2, 5}, {0.6, 0.2, 5}, {0.2, 0.6, 5}};
    EXPECT_EQ(GxCheckTriangleIntersection(a, inside, GxVec3(0, 0, 1)), GXCROSSING);
    EXPECT_EQ(GxCheckTriangleIntersection(a, far, GxVec3(0, 0, 1)), GXAPART);
    EXPECT_EQ(GxCheckTriangleIntersection(a, parallelAbove, GxVec3(0, 0, 1)), GXCROSSING); // judged by projection
    // The same pair in the plane x = 0.
    const GxVec3 b[3] = {{0, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const GxVec3 binside[3] = {{0, 0.2, 0.2}, {0, 0.6, 0.2}, {0, 0.2, 0.6}};
    EXPECT_EQ(GxCheckTriangleIntersection(b, binside, GxVec3(1, 0, 0)), GXCROSSING);
    EXPECT_EQ(GxCheckTriangleIntersection(b, b, GxVec3(1, 0, 0)), GXOVERLAPPING);
}

// ---------------------------------------------------------------------------
// Boxes

TEST(BoundingBoxes, OutsideByOneFacePlane)
{
    const GxVec3 box[2] = {{0, 0, 0}, {1, 1, 1}};
    struct Case {
        std::vector<GxVec3> pts;
        GXBOOL expect;
    } cases[] = {
        {{{2, 0, 0}, {1, 5, 5}}, GXTRUE},           // all at or beyond x = max
        {{{2, 0.5, 0.5}, {-1, 0.5, 0.5}}, GXFALSE}, // straddles
        {{{2, 0, 0}, {-1, 0, 0}}, GXTRUE},          // on the face plane y = 0
        {{{0.5, 0.5, 0.5}}, GXFALSE},
        {{{0.5, 0.5, 3}, {-4, 9, 1}}, GXTRUE}, // on or above z = max
        {{}, GXTRUE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckOutsideBoundingBox(box, static_cast<long>(c.pts.size()), c.pts.data()), c.expect);
        EXPECT_EQ(
            GxCheckOutsideBoundingBox(box, GxConstArrayMask<GxVec3>(static_cast<long>(c.pts.size()), c.pts.data())),
            c.expect);
        std::vector<GxVec2> flat;
        for (const GxVec3 &p : c.pts) {
            flat.emplace_back(p.x(), p.y());
        }
        const GxVec2 box2[2] = {{0, 0}, {1, 1}};
        const bool zOnly = c.expect == GXTRUE && !c.pts.empty() && c.pts[0].z() == 3;
        EXPECT_EQ(GxCheckOutsideBoundingBox(box2, static_cast<long>(flat.size()), flat.data()),
                  zOnly ? GXFALSE : c.expect);
    }
}

TEST(BoundingBoxes, InflateAboutTheCentre)
{
    GxVec3 lo, hi;
    ASSERT_EQ(GxInflateBoundingBox(lo, hi, GxVec3(0, 0, 0), GxVec3(2, 2, 2), 1.5), GXOK);
    ExpectVec(lo, -0.5, -0.5, -0.5);
    ExpectVec(hi, 2.5, 2.5, 2.5);
    GxVec3 a(0, 0, 0), b(4, 2, 2);
    GxInflateBoundingBox(a, b, a, b, 0.5);
    ExpectVec(a, 1, 0.5, 0.5);
    ExpectVec(b, 3, 1.5, 1.5);
}

// ---------------------------------------------------------------------------
// Inside points

TEST(InsidePoint, ConvexDiagonalAndPerpendicular)
{
    GxVec2 p;
    ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon2(p, 4, kSquare2, GXFALSE), GXOK);
    ExpectVec(p, 0.5, 0.5);
    GxVec3 q;
    ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon3(q, 4, kSquare3, GXTRUE), GXOK);
    ExpectVec(q, 0.5, 0.5, 0);

    ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon2(p, 6, kL2, GXFALSE), GXOK);
    ExpectVec(p, 1, 0.5); // diagonal 0-2
    std::vector<GxVec3> l3;
    for (const GxVec2 &v : kL2) {
        l3.emplace_back(v.x(), v.y(), 0);
    }
    ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon3(q, 6, l3.data(), GXFALSE), GXOK);
    ExpectVec(q, 1, 0.5, 0);

    // A bow tie has no separable diagonal; the perpendicular from the midpoint
    // of edge 1 finds a point in its right lobe. Exact-size storage lets the
    // sanitizer catch any read past the last vertex.
    const std::vector<GxVec2> bow = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon2(p, 4, bow.data(), GXTRUE), GXOK);
    ExpectVec(p, 0.75, 0.5);
    EXPECT_EQ(GxCheckInsidePolygon2(p, 4, bow.data()), INSIDE);

    const std::vector<GxVec3> bow3 = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(GxGetArbitraryInsidePointOfPolygon3(q, 4, bow3.data(), GXTRUE), GXERR);

    // A pentagram offers neither a separable diagonal nor a one-sided
    // perpendicular: every edge, the closing one included, is tried.
    std::vector<GxVec2> star;
    for (int k = 0; k < 5; ++k) {
        const double a = GxPi / 2 + 2 * GxPi * (2 * k % 5) / 5.0;
        star.emplace_back(std::cos(a), std::sin(a));
    }
    GxVec2 centre;
    ASSERT_EQ(GxGetCenterOfPolygon2(centre, 5, star.data()), GXOK);
    EXPECT_EQ(GxGetArbitraryInsidePointOfPolygon2(p, 5, star.data(), GXTRUE), GXERR);
    ExpectVec(p, centre.x(), centre.y());

    GxVec2 untouched(3, 3);
    EXPECT_EQ(GxGetArbitraryInsidePointOfPolygon2(untouched, 0, nullptr, GXFALSE), GXERR);
    ExpectVec(untouched, 3, 3);
}

// A C shape has no convex answer at any size: the vertex average lies in its
// notch. The point found must lie inside it, checked against the shape
// itself, at sizes down to 1e-4 and far from the origin.
TEST(InsidePoint, CShapeOfAnySizeAndPlace)
{
    const GxVec3 u(0.6, 0, 0.8), w(0, 1, 0);
    for (const double size : {1.0, 1e-3, 1e-4}) {
        for (const GxVec2 &at : {GxVec2(0, 0), GxVec2(1e3, -2e3), GxVec2(1e6, 1e6)}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at.x());
            const double unit = size / 3;
            std::vector<GxVec2> c;
            std::vector<GxVec3> c3;
            const GxVec3 at3(at.x(), at.y(), -at.x());
            for (const GxVec2 &v : kC2) {
                c.push_back(at + v * unit);
                c3.push_back(at3 + u * (v.x() * unit) + w * (v.y() * unit));
            }
            for (const GXBOOL strict : {GXFALSE, GXTRUE}) {
                GxVec2 p;
                ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon2(p, 8, c.data(), strict), GXOK);
                EXPECT_TRUE(InsideC((p.x() - at.x()) / unit, (p.y() - at.y()) / unit, 1e-3))
                    << p.x() - at.x() << ", " << p.y() - at.y();
                GxVec3 q;
                ASSERT_EQ(GxGetArbitraryInsidePointOfPolygon3(q, 8, c3.data(), strict), GXOK);
                const GxVec3 d = q - at3;
                EXPECT_TRUE(InsideC(d * u / unit, d * w / unit, 1e-3)) << d * u / unit << ", " << d * w / unit;
                EXPECT_NEAR(d * (u ^ w), 0, 1e-12 * (1 + at.GetLength()));
            }
        }
    }
}

namespace {

// The point of the search over diagonals as the definition finds it: the
// centre of a convex polygon, else the midpoint of the first separable
// diagonal in index order, else the largest triangle's centre (GXERR).
GXRESULT InsidePointByDefinition(GxVec3 &out, long n, const GxVec3 *p)
{
    if (GxCheckConvex3(n, p, GXFALSE) == GXTRUE) {
        out = GxGetCenter(n, p);
        return GXOK;
    }
    for (long j = 0; j < n; ++j) {
        for (long k = j + 1; k < n; ++k) {
            if (GxCheckSeparatability3(n, p, static_cast<int>(j), static_cast<int>(k)) == GXTRUE) {
                out = (p[j] + p[k]) / 2.0;
                return GXOK;
            }
        }
    }
    GxGetCenterOfPolygon3(out, n, p);
    return GXERR;
}

// Finds an inside point of the polygon p by GxGetArbitraryInsidePointOfPolygon3
// and by the definition's search, and expects the same point, status and
// messages of both. Answers the definition's status.
GXRESULT ExpectInsidePointAsDefinition(const std::vector<GxVec3> &p)
{
    const long m = static_cast<long>(p.size());
    GxVec3 plain(0, 0, 0), fast(0, 0, 0);
    GXRESULT plainRes = GXOK, fastRes = GXOK;
    const std::string plainOut = CapturedStdout([&] { plainRes = InsidePointByDefinition(plain, m, p.data()); });
    const std::string fastOut =
        CapturedStdout([&] { fastRes = GxGetArbitraryInsidePointOfPolygon3(fast, m, p.data(), GXFALSE); });
    EXPECT_EQ(fastRes, plainRes);
    EXPECT_EQ(fast.x(), plain.x());
    EXPECT_EQ(fast.y(), plain.y());
    EXPECT_EQ(fast.z(), plain.z());
    EXPECT_EQ(fastOut, plainOut);
    return plainRes;
}

} // namespace

// The 3D inside point finds its polygon's normal and turned outline once,
// and tries an edge that refused a diagonal first: the same point, status
// and messages as the definition's search, on slotted squares (whose first
// diagonals are refused by one edge again and again), needles going out and back
// along a line (no diagonal separates them), polygons with short edges
// (whose inside tests may give up) and tilted ones far from the origin.
TEST(InsidePoint, DiagonalSearchAsTheDefinition)
{
    std::mt19937 rng(20261220);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int found = 0, none = 0;
    for (int round = 0; round < 24; ++round) {
        const int shape = round % 4;
        const long n = 7 + 2 * static_cast<long>(rng() % 45);
        std::vector<GxVec3> p;
        for (long i = 0; i < n; ++i) {
            const double f = static_cast<double>(i) / static_cast<double>(n);
            const double t = 2.0 * GxPi * f;
            switch (shape) {
            case 0: {
                // A square with a narrow slot cut down from its top, from the
                // slot's bottom on, its top sides in many points: from the
                // first vertex the diagonals to the top run through a wall.
                const long m = n / 2;
                if (i == 0) {
                    p.emplace_back(0.475, 0.1, 0.0);
                    p.emplace_back(0.525, 0.1, 0.0);
                    for (long k = 0; k <= m; ++k)
                        p.emplace_back(0.525 + 0.475 * static_cast<double>(k) / static_cast<double>(m), 1.0, 0.0);
                    p.emplace_back(1.0, 0.0, 0.0);
                    p.emplace_back(0.0, 0.0, 0.0);
                    for (long k = 0; k <= m; ++k)
                        p.emplace_back(0.475 * static_cast<double>(k) / static_cast<double>(m), 1.0, 0.0);
                }
                break;
            }
            case 1: {
                // Out along a bent line and back along it (an odd count
                // leaves the way back's points between the way out's).
                const double x = i < n / 2 ? 2 * f : 2 - 2 * f;
                p.emplace_back(x, x > 1 ? 0.5 * (x - 1) : 0.0, 0.0);
                break;
            }
            case 2:
                p.push_back(GxVec3(std::cos(t), std::sin(t), 0) * (i % 3 == 0 ? 1.0 : 1.0 - 3e-6 * unit(rng)));
                break;
            default: p.push_back(GxVec3(std::cos(t), std::sin(t), 0) * (0.3 + unit(rng))); break;
            }
        }

        const double ax = unit(rng), ay = unit(rng);
        const GxVec3 at = (round % 3 == 0) ? GxVec3(3e3, 1e3, -2e3) : GxVec3(0, 0, 0);
        for (GxVec3 &q : p) {
            q.RotateYZ(ax);
            q.RotateXZ(ay);
            q = at + q;
        }
        SCOPED_TRACE(round);
        const GXRESULT plainRes = ExpectInsidePointAsDefinition(p);
        found += plainRes == GXOK;
        none += plainRes != GXOK;
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(none, 0);
}

// Slivers that run out and back through the very same points repeat their
// positions, and the diagonals between them their midpoints, whose sides the
// search keeps: the same point, status and messages as the definition's
// search, for a needle alone, a square with a needle at its first corner
// and one with needles at two corners, each needle straight or bent by less
// than the tolerance (short edges: inside tests may give up).
TEST(InsidePoint, RepeatedPositionsAsTheDefinition)
{
    const auto needle = [](std::vector<GxVec3> &p, const GxVec3 &from, const GxVec3 &dir, int count, double wobble) {
        std::vector<GxVec3> out;
        for (int k = 1; k <= count; ++k)
            out.push_back(from + dir * (0.1 * k) + GxVec3(0, wobble * (k % 2), 0));
        p.insert(p.end(), out.begin(), out.end());
        for (int k = count - 1; k >= 1; --k)
            p.push_back(out[static_cast<std::size_t>(k - 1)]);
        p.push_back(from);
    };
    for (int shape = 0; shape < 6; ++shape) {
        const double wobble = shape % 2 == 0 ? 0.0 : 2e-6;
        std::vector<GxVec3> p;
        if (shape < 2) {
            p.emplace_back(0, 0, 0);
            needle(p, GxVec3(0, 0, 0), GxVec3(1, 0, 0), 20, wobble);
            p.pop_back();
        } else {
            p.emplace_back(0, 0, 0);
            needle(p, GxVec3(0, 0, 0), GxVec3(-1, -1, 0), 15, wobble);
            p.emplace_back(1, 0, 0);
            if (shape >= 4)
                needle(p, GxVec3(1, 0, 0), GxVec3(1, -1, 0), 15, wobble);
            p.emplace_back(1, 1, 0);
            p.emplace_back(0, 1, 0);
        }
        for (GxVec3 &q : p) {
            q.RotateYZ(0.3);
            q.RotateXZ(0.7);
            q = GxVec3(3e2, 1e2, -2e2) + q;
        }
        SCOPED_TRACE(shape);
        const GXRESULT plainRes = ExpectInsidePointAsDefinition(p);
        if (shape >= 2) {
            EXPECT_EQ(plainRes, GXOK);
        }
    }
}

TEST(InsidePoint, SameAnswersAtEveryScale)
{
    const GxVec2 bow[4] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    const GxVec2 straight[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    const GxVec2 farC[8] = {{1e3, 1e3},         {1e3 + 3, 1e3},     {1e3 + 3, 1e3 + 1}, {1e3 + 1, 1e3 + 1},
                            {1e3 + 1, 1e3 + 2}, {1e3 + 3, 1e3 + 2}, {1e3 + 3, 1e3 + 3}, {1e3, 1e3 + 3}};
    const GxVec2 nan[4] = {{0, 0}, {1, 0}, {1, NAN}, {0, 1}};
    std::vector<GxVec2> star;
    for (int k = 0; k < 5; ++k) {
        const double a = GxPi / 2 + 2 * GxPi * (2 * k % 5) / 5.0;
        star.emplace_back(std::cos(a), std::sin(a));
    }
    struct Case {
        const char *name;
        const GxVec2 *v;
        long n;
    } cases[] = {{"square", kSquare2, 4},   {"L", kL2, 6},   {"C", kC2, 8},
                 {"far C", farC, 8},        {"bow", bow, 4}, {"star", star.data(), 5},
                 {"straight", straight, 4}, {"NaN", nan, 4}};
    for (const Case &c : cases) {
        const auto run = [&c](GxScaleAnswer &a) {
            const std::vector<GxVec2> v = a.Scaled(c.v, c.n);
            std::vector<GxVec3> v3;
            for (const GxVec2 &p : v) {
                v3.emplace_back(p.x(), p.y(), 0.5 * p.x());
            }
            for (const GXBOOL strict : {GXFALSE, GXTRUE}) {
                GxVec2 p(0, 0);
                a.Add(GxGetArbitraryInsidePointOfPolygon2(p, c.n, v.data(), strict));
                a.AddPoint(p);
                GxVec3 q(0, 0, 0);
                a.Add(GxGetArbitraryInsidePointOfPolygon3(q, c.n, v3.data(), strict));
                a.AddPoint(q);
            }
        };
        ExpectSameAtScale(c.name, run);
        // Also 2^20 times larger, where the tolerance exceeds a unit length:
        // the perpendicular from an edge's middle, a line given by a step of
        // 1, met no edge there, and the bow got no inside point.
        ExpectSameAtScale(c.name, run, 0.0, {GxTestScaleAboveUnitLength()});
    }
}

// ---------------------------------------------------------------------------
// Lengths, warpage, edges

TEST(Measures, LengthsWarpageAndEdges)
{
    EXPECT_DOUBLE_EQ(GxCalculateTotalLength2(4, kSquare2, GXFALSE), 3.0);
    EXPECT_DOUBLE_EQ(GxCalculateTotalLength2(4, kSquare2, GXTRUE), 4.0);
    EXPECT_DOUBLE_EQ(GxCalculateTotalLength3(4, kSquare3, GXTRUE), 4.0);
    EXPECT_DOUBLE_EQ(GxCalculateTotalLength3(1, kSquare3, GXTRUE), 0.0);
    EXPECT_DOUBLE_EQ(GxCalculateTotalLength3(0, nullptr, GXTRUE), 0.0);

    EXPECT_NEAR(GxCalculateQuadWarpage(kSquare3), 1.0, 1e-12);
    const GxVec3 warped[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    EXPECT_LT(GxCalculateQuadWarpage(warped), 0.99);

    const GxVec2 rect[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    EXPECT_EQ(GxFindLongestEdgeIndexOfPolygon(4, rect), 0);
    EXPECT_EQ(GxFindShortestEdgeIndexOfPolygon(4, rect), 1);
    const GxVec3 rect3[4] = {{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    EXPECT_EQ(GxFindLongestEdgeIndexOfPolygon(4, rect3), 1);
    EXPECT_EQ(GxFindShortestEdgeIndexOfPolygon(4, rect3), 0);
    EXPECT_EQ(GxFindLongestEdgeIndexOfPolygon(1, rect), 0);
    EXPECT_EQ(GxFindShortestEdgeIndexOfPolygon(0, rect3), 0);
}

// ---------------------------------------------------------------------------
// Face angles and inward vectors

TEST(FaceAngle, SquareCornerAndReflexCorner)
{
    EXPECT_NEAR(GxGetPolygonFaceAngle(4, kSquare2, 0), GxPi / 2, 1e-12);
    EXPECT_NEAR(GxGetPolygonFaceAngle(6, kL2, 3), 3 * GxPi / 2, 1e-12);
    // All vertices coincide: the search gives up after n steps.
    const std::vector<GxVec2> same(4, GxVec2(1, 1));
    EXPECT_EQ(GxGetPolygonFaceAngle(4, same.data(), 2), 0.0);
    EXPECT_EQ(GxGetPolygonFaceAngle(4, kSquare2, 4), 0.0);
    EXPECT_EQ(GxGetPolygonFaceAngle(0, nullptr, 0), 0.0);
}

TEST(PointingInside, FromVertexAndFromEdge)
{
    struct Case {
        long idx;
        GxVec2 vec;
        bool fromEdge;
        GXBOOL expect;
    } cases[] = {
        {0, {1, 1}, false, GXTRUE},        {0, {-1, 1}, false, GXFALSE},
        {0, {1, 0}, false, GXBOOLUNKNOWN}, // along the edge toward the next vertex
        {0, {-1, -1}, false, GXFALSE},     {2, {-1, -1}, false, GXTRUE},
        {0, {0, 1}, true, GXTRUE},         {0, {0, -1}, true, GXFALSE},
        {0, {0.3, 1}, true, GXTRUE},
    };
    for (const Case &c : cases) {
        const GXBOOL got = c.fromEdge ? GxVectorPointingInsideFromEdge(4, kSquare2, c.idx, c.vec)
                                      : GxVectorPointingInside(4, kSquare2, c.idx, c.vec);
        EXPECT_EQ(got, c.expect) << c.idx << ": " << c.vec.x() << "," << c.vec.y() << (c.fromEdge ? " edge" : "");
    }
    // Reflex corner of the L shape: the notch lies outside.
    EXPECT_EQ(GxVectorPointingInside(6, kL2, 3, GxVec2(1, 1)), GXFALSE);
    EXPECT_EQ(GxVectorPointingInside(6, kL2, 3, GxVec2(-1, -1)), GXTRUE);
    EXPECT_EQ(GxVectorPointingInside(6, kL2, 3, GxVec2(1, -1)), GXTRUE);
    const std::vector<GxVec2> same(3, GxVec2(1, 1));
    EXPECT_EQ(GxVectorPointingInside(3, same.data(), 0, GxVec2(1, 0)), GXBOOLUNKNOWN);
    EXPECT_EQ(GxVectorPointingInside(0, nullptr, 0, GxVec2(1, 0)), GXBOOLUNKNOWN);
}

// Unit vectors, their sines and their differences are dimensionless: a
// tolerance set for a large model must not blur a 2 degree turn.
TEST(Measures, UnitVectorsWhateverTheTolerance)
{
    GxTestTolerance guard(0.1);
    const GxVec3 thin[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0.5, 0}, {0, 0.5, 0}};
    EXPECT_NEAR(GxCalculateQuadWarpage(thin), 1.0, 1e-12);
    const GxVec2 square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(GxVectorPointingInside(4, square, 0, GxVec2(1, 0.05)), GXTRUE);
    EXPECT_EQ(GxVectorPointingInside(4, square, 0, GxVec2(1, -0.05)), GXFALSE);
    EXPECT_EQ(GxVectorPointingInside(4, square, 0, GxVec2(2, 0)), GXBOOLUNKNOWN);
    // A corner of 2.3 degrees: convex when the polygon turns that way there,
    // reflex when it turns back.
    const GxVec2 out[5] = {{0, 0}, {10, -0.2}, {20, 0}, {20, 10}, {0, 10}};
    const GxVec2 in[5] = {{0, 0}, {10, 0.2}, {20, 0}, {20, 10}, {0, 10}};
    EXPECT_EQ(GxIsConvexCorner2(5, out, 1), GXTRUE);
    EXPECT_EQ(GxIsConvexCorner2(5, in, 1), GXFALSE);
    const GxVec3 in3[5] = {{0, 0, 0}, {10, 0.2, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}};
    EXPECT_EQ(GxIsConvexCorner3(5, in3, 1), GXFALSE);
}

TEST(Measures, SameAnswersAtEveryScale)
{
    const GxVec3 warped[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const GxVec3 far[6] = {{1e3, 1e3, 0},         {1e3 + 2, 1e3, 1}, {1e3 + 3, 1e3 + 1, 1.5},
                           {1e3 + 2, 1e3 + 2, 1}, {1e3, 1e3 + 2, 0}, {1e3 - 1, 1e3 + 1, -0.5}};
    const GxVec3 straight[5] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    const GxVec3 repeated[7] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    const GxVec3 nan[4] = {{0, 0, 0}, {1, 0, 0}, {1, NAN, 0}, {0, 1, 0}};
    struct Case {
        const char *name;
        const GxVec3 *v;
        long n;
    } cases[] = {{"square", kSquare3, 4},   {"warped", warped, 4},     {"far", far, 6},
                 {"straight", straight, 5}, {"repeated", repeated, 7}, {"NaN", nan, 4}};
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            std::vector<GxVec3> v = a.Scaled(c.v, c.n);
            const std::vector<GxVec2> v2 = XYOf(v);
            a.Add(GxCalculateQuadWarpage(v.data()));
            a.AddLength(GxCalculateTotalLength3(c.n, v.data(), GXTRUE));
            a.AddLength(GxCalculateTotalLength2(c.n, v2.data(), GXFALSE));
            a.Add(GxFindLongestEdgeIndexOfPolygon(c.n, v.data()));
            a.Add(GxFindShortestEdgeIndexOfPolygon(c.n, v2.data()));
            for (long i = 0; i < c.n; ++i) {
                a.Add(GxGetPolygonFaceAngle(c.n, v2.data(), i));
                a.Add(GxIsConvexCorner2(c.n, v2.data(), i));
                a.Add(GxIsConvexCorner3(c.n, v.data(), i));
                a.Add(GxVectorPointingInside(c.n, v2.data(), i, GxVec2(1, 0.5)));
                a.Add(GxVectorPointingInsideFromEdge(c.n, v2.data(), i, GxVec2(-0.3, 1)));
            }
            const GxArray<long, 1> tri = GxTriangulateConvexPolygon(GxConstArrayMask<GxVec3>(c.n, v.data()));
            for (long k = 0; k < tri.GetN(); ++k) {
                a.Add(tri[k]);
            }
            std::vector<int> id;
            for (long i = 0; i < c.n; ++i) {
                id.push_back(static_cast<int>(i));
            }
            a.Add(GxSortPointSet3(c.n, v.data(), id.data()));
            std::vector<int> id2 = id;
            a.Add(GxSortPointSet3(c.n, v.data(), id2.data(), a.Scaled(GxVec3(0.3, 0.2, 0.1))));
            for (long i = 0; i < c.n; ++i) {
                a.Add(id[i]);
                a.Add(id2[i]);
            }
        });
    }
}

TEST(AverageNormal, ArrayViewForm)
{
    ExpectVec(GxGetAverageNormalVector(GxConstArrayMask<GxVec3>(4, kSquare3)), 0, 0, 1);
}

// ---------------------------------------------------------------------------
// Clipping a 2D line by a polygon

namespace {

using Points = std::vector<GxVec2>;

Points ToVector(const GxArray<GxVec2, 2> &a)
{
    Points out;
    for (long i = 0; i < a.GetN(); ++i) {
        out.push_back(a[i]);
    }
    return out;
}

void ExpectPoints(const Points &got, const Points &want, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        ExpectVec(got[i], want[i].x(), want[i].y(), 1e-12);
    }
}

// Even-odd point-in-polygon by horizontal crossings, for points off the
// boundary.
bool InsideByCrossings(const GxVec2 &p, const GxVec2 *v, int n)
{
    bool in = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if ((v[i].y() > p.y()) != (v[j].y() > p.y()) &&
            p.x() < (v[j].x() - v[i].x()) * (p.y() - v[i].y()) / (v[j].y() - v[i].y()) + v[i].x()) {
            in = !in;
        }
    }
    return in;
}

} // namespace

TEST(ClipLineByPolygon, SquareCases)
{
    const GxVec2 sq[4] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const GxConstArrayMask<GxVec2> plg(4, sq);
    const GxRectTemplate<GxVec2> box(GxVec2(0, 0), GxVec2(2, 2));
    struct Case {
        GxVec2 p1, p2;
        Points in, out;
    } cases[] = {
        {{-1, 1}, {3, 1}, {{0, 1}, {2, 1}}, {{-1, 1}, {0, 1}, {2, 1}, {3, 1}}},
        {{0.5, 0.5}, {1.5, 1.5}, {{0.5, 0.5}, {1.5, 1.5}}, {}},
        // Rejected by the rectangle at once.
        {{3, 0}, {4, 5}, {}, {{3, 0}, {4, 5}}},
        // Through two corners, each met from both of its edges.
        {{3, -1}, {-1, 3}, {{2, 0}, {0, 2}}, {{3, -1}, {2, 0}, {0, 2}, {-1, 3}}},
        {{-1, -1}, {3, 3}, {{0, 0}, {2, 2}}, {{-1, -1}, {0, 0}, {2, 2}, {3, 3}}},
        // Starting on an edge: the crossing at p1 is not kept.
        {{0, 1}, {1, 1}, {{0, 1}, {1, 1}}, {}},
        // Along an edge: on the boundary counts as outside.
        {{0, 0}, {2, 0}, {}, {{0, 0}, {2, 0}}},
        // Ending exactly on a corner from outside.
        {{-1, -1}, {0, 0}, {}, {{-1, -1}, {0, 0}}},
    };
    GxArray<GxVec2, 2> inside, outside;
    for (const Case &c : cases) {
        // Leftovers of an earlier call are dropped.
        inside.Append(GxVec2(9, 9));
        outside.Append(GxVec2(9, 9));
        GxClipLineByPolygon(inside, outside, c.p1, c.p2, plg, box);
        const std::string what = std::string(c.p1.Txt("%g %g")) + " - " + c.p2.Txt("%g %g");
        ExpectPoints(ToVector(inside), c.in, "inside " + what);
        ExpectPoints(ToVector(outside), c.out, "outside " + what);
    }
}

TEST(ClipLineByPolygon, SameAnswersAtEveryScale)
{
    const GxVec2 comb[10] = {{0, 0}, {7, 0}, {7, 3}, {6, 3}, {6, 1}, {4, 1}, {4, 3}, {3, 3}, {3, 1}, {0, 1}};
    struct Case {
        const char *name;
        GxVec2 p1, p2;
    } cases[] = {{"across", {-1, 2}, {8, 2}},       {"through corners", {3, 3}, {6, 0}},
                 {"along an edge", {0, 1}, {3, 1}}, {"near a vertex", {-1, 1 + 5e-6}, {8, 1 + 5e-6}},
                 {"beside", {8, 0}, {9, 3}},        {"far", {-1e3, -2e3}, {1e3, 2e3}},
                 {"point", {1, 0.5}, {1, 0.5}}};
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&](GxScaleAnswer &a) {
            const std::vector<GxVec2> plg = a.Scaled(comb, 10);
            const GxRectTemplate<GxVec2> box(a.Scaled(GxVec2(0, 0)), a.Scaled(GxVec2(7, 3)));
            GxArray<GxVec2, 2> inside, outside;
            GxClipLineByPolygon(inside, outside, a.Scaled(c.p1), a.Scaled(c.p2),
                                GxConstArrayMask<GxVec2>(10, plg.data()), box);
            a.Add(inside.GetN());
            a.Add(outside.GetN());
            for (long k = 0; k < inside.GetN(); ++k) {
                a.AddPoint(inside[k]);
            }
            for (long k = 0; k < outside.GetN(); ++k) {
                a.AddPoint(outside[k]);
            }
        });
    }
}

TEST(ClipLineByPolygon, ConcaveTeethAgreeWithSampling)
{
    // A comb with three teeth; segments cross it in many pieces.
    const GxVec2 comb[10] = {{0, 0}, {7, 0}, {7, 3}, {6, 3}, {6, 1}, {4, 1}, {4, 3}, {3, 3}, {3, 1}, {0, 1}};
    const GxConstArrayMask<GxVec2> plg(10, comb);
    const GxRectTemplate<GxVec2> box(GxVec2(0, 0), GxVec2(7, 3));
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1, 8);
    GxArray<GxVec2, 2> inside, outside;
    for (int t = 0; t < 200; ++t) {
        const GxVec2 p1(u(rng), u(rng) * 0.5), p2(u(rng), u(rng) * 0.5);
        GxClipLineByPolygon(inside, outside, p1, p2, plg, box);
        ASSERT_EQ(inside.GetN() % 2, 0);
        ASSERT_EQ(outside.GetN() % 2, 0);
        // Pieces join up from p1 to p2; sorted along the segment, each ends
        // where the next starts.
        std::vector<std::pair<GxVec2, GxVec2>> pieces;
        for (const GxArray<GxVec2, 2> *a : {&inside, &outside}) {
            for (long i = 0; i < a->GetN(); i += 2) {
                pieces.push_back({(*a)[i], (*a)[i + 1]});
            }
        }
        const GxVec2 dir = p2 - p1;
        std::sort(pieces.begin(), pieces.end(),
                  [&](const auto &a, const auto &b) { return (a.first - p1) * dir < (b.first - p1) * dir; });
        ExpectVec(pieces.front().first, p1.x(), p1.y(), 0.0);
        ExpectVec(pieces.back().second, p2.x(), p2.y(), 0.0);
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            ExpectVec(pieces[i].second, pieces[i + 1].first.x(), pieces[i + 1].first.y(), 0.0);
        }
        double insideLength = 0.0;
        for (long i = 0; i < inside.GetN(); i += 2) {
            insideLength += (inside[i + 1] - inside[i]).GetLength();
        }
        double total = insideLength;
        for (long i = 0; i < outside.GetN(); i += 2) {
            total += (outside[i + 1] - outside[i]).GetLength();
        }
        EXPECT_NEAR(total, dir.GetLength(), 1e-9) << t;
        // The share of the segment inside, by sampling.
        const int samples = 20000;
        int hits = 0;
        for (int k = 0; k < samples; ++k) {
            hits += InsideByCrossings(p1 + ((k + 0.5) / samples) * dir, comb, 10) ? 1 : 0;
        }
        EXPECT_NEAR(insideLength, dir.GetLength() * hits / samples, dir.GetLength() * 22.0 / samples) << t;
    }
}

// ---------------------------------------------------------------------------
// Winding and convex corners

namespace {

// Twice the signed area (positive counter-clockwise), as an independent
// judge of the winding.
double SignedArea2(const std::vector<GxVec2> &p)
{
    double s = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const GxVec2 &a = p[i], &b = p[(i + 1) % p.size()];
        s += a.x() * b.y() - b.x() * a.y();
    }
    return s;
}

// Restores the coordinate-system model when a test ends.
struct ModelGuard {
    int saved = GxCoordSysModel;
    ~ModelGuard() { GxCoordSysModel = saved; }
};

} // namespace

TEST(FlipDirection2, WindingMatchesSignedAreaBothWays)
{
    const std::vector<std::vector<GxVec2>> cases = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        std::vector<GxVec2>(kL2, kL2 + 6),
        // The midpoint ray of the first edge runs through the vertex (1,-1):
        // that test point is abandoned and the quarter point decides.
        {{0, 0}, {2, 0}, {2, -2}, {1, -1}, {0, -2}},
        // Far from the origin, with a repeated vertex.
        {{1e4, 1e4}, {1e4 + 3, 1e4}, {1e4 + 3, 1e4}, {1e4 + 3, 1e4 + 1}, {1e4, 1e4 + 2}},
    };
    for (const auto &c : cases) {
        for (int rev = 0; rev < 2; ++rev) {
            std::vector<GxVec2> p = c;
            if (rev)
                std::reverse(p.begin(), p.end());
            const GXBOOL expect = SignedArea2(p) < 0.0 ? GXTRUE : GXFALSE;
            EXPECT_EQ(GxCheckFlipDirection2(static_cast<long>(p.size()), p.data()), expect)
                << "case of " << p.size() << " vertices, reversed " << rev;
        }
    }
}

namespace {

// Polygons with straight vertices on every side: each edge has another edge
// on its own line.
const std::vector<std::vector<GxVec2>> kStraightSided = {
    {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}},
    // A triangle with its side midpoints.
    {{0, 0}, {2, 0}, {4, 0}, {3, 2}, {2, 4}, {1, 2}},
    // An L whose sides are all split, one of them in three.
    {{0, 0}, {2, 0}, {4, 0}, {4, 1}, {4, 2}, {3, 2}, {2, 2}, {2, 3}, {2, 4}, {1, 4}, {0, 4}, {0, 3}, {0, 2}},
};

// Where and at what size a case is drawn: p * scale + offset, with the
// tolerance scaled when tolScale is set (the scale is then a power of two,
// so every comparison sees the same numbers).
struct Placement {
    double scale;
    GxVec2 offset;
    bool tolScale;
};
// At unit size near and far, at 1e-4 of it, and at each of GxTestScales
// and at 2^20 (where the tolerance exceeds a unit length) with the
// tolerance alike.
std::vector<Placement> Placements()
{
    std::vector<Placement> at = {
        {1.0, {0, 0}, false},  {1.0, {1e3, -2e3}, false},  {1.0, {1e8, 1e8}, false},
        {1e-4, {0, 0}, false}, {1e-4, {1e3, -1e3}, false},
    };
    std::vector<double> scales = GxTestScales();
    scales.push_back(GxTestScaleAboveUnitLength());
    for (double k : scales) {
        at.push_back({k, {0, 0}, true});
        at.push_back({k, {5e3, 7e3}, true});
    }
    return at;
}

// Calls check(p, expect) for every straight-sided polygon p, listed both
// ways, with its winding by the signed area: GXTRUE clockwise.
template <class Check>
void ForEachStraightSidedListing(Check check)
{
    for (const auto &c : kStraightSided) {
        for (int rev = 0; rev < 2; ++rev) {
            std::vector<GxVec2> p = c;
            if (rev)
                std::reverse(p.begin(), p.end());
            check(p, SignedArea2(p) < 0.0 ? GXTRUE : GXFALSE);
        }
    }
}

std::vector<GxVec2> Placed(const std::vector<GxVec2> &p, const Placement &at)
{
    std::vector<GxVec2> q;
    for (const GxVec2 &v : p)
        q.push_back(v * at.scale + at.offset);
    return q;
}

} // namespace

// Straight vertices on every side, listed both ways, near and far from the
// origin, at unit, small and large size: the winding is that of the signed
// area. (Once the tolerance exceeded a unit length, the test rays, lines
// given by a step of length 1, crossed no edge: every polygon came out
// counter-clockwise.)
TEST(FlipDirection2, StraightVerticesOnEverySideAtAnyScaleAndPlace)
{
    const std::vector<Placement> placements = Placements();
    ForEachStraightSidedListing([&placements](const std::vector<GxVec2> &base, GXBOOL expect) {
        for (const Placement &at : placements) {
            GxTestTolerance guard(at.tolScale ? GxTolerance * at.scale : GxTolerance);
            const std::vector<GxVec2> p = Placed(base, at);
            EXPECT_EQ(GxCheckFlipDirection2(static_cast<long>(p.size()), p.data()), expect)
                << p.size() << " vertices from " << base[0].x() << "," << base[0].y() << ", scale " << at.scale
                << " at " << at.offset.x();
        }
    });
}

// Polygons with features as small as the tolerance, listed both ways, near
// and far from the origin: the winding is that of the signed area.
TEST(FlipDirection2, FeaturesOfTheToleranceSize)
{
    const std::vector<std::vector<GxVec2>> cases = {
        // A first edge just longer than the tolerance, turned 45 degrees:
        // neither component of its direction reaches the tolerance.
        {{0, 0}, {-8e-6, 8e-6}, {1e-3, 1.5e-3}},
        // A spike narrower than the tolerance: the edge folding back from its
        // tip lies on the line of the edge leading to it, but reaches across
        // the ray from that edge's midpoint; that test point is abandoned,
        // not the edge passed over.
        {{2.7348642213470327e-05, -3.6695849664034748e-05},
         {7.7769724640332209e-06, -6.6695555196793254e-05},
         {1.1768744502634111e-05, -0.00011025748768339981},
         {3.3875543820730323e-06, -3.823038179792851e-05},
         {-2.6636216011019808e-05, -3.0989623805510811e-05},
         {-3.4799819999400809e-05, -2.3351560979927225e-05},
         {1.9676710230827589e-05, 5.7527112066989958e-05},
         {0.00013127305904522431, 4.8269856166533457e-05}},
    };
    for (const auto &c : cases) {
        for (int rev = 0; rev < 2; ++rev) {
            std::vector<GxVec2> base = c;
            if (rev)
                std::reverse(base.begin(), base.end());
            const GXBOOL expect = SignedArea2(base) < 0.0 ? GXTRUE : GXFALSE;
            for (const GxVec2 &offset : {GxVec2(0, 0), GxVec2(1e3, -1e3)}) {
                std::vector<GxVec2> p;
                for (const GxVec2 &v : base)
                    p.push_back(v + offset);
                EXPECT_EQ(GxCheckFlipDirection2(static_cast<long>(p.size()), p.data()), expect)
                    << p.size() << " vertices, reversed " << rev << ", at " << offset.x();
            }
        }
    }
}

TEST(FlipDirection2, UndecidedWhenAllVerticesEqual)
{
    const GxVec2 p[4] = {{1, 2}, {1, 2}, {1, 2}, {1, 2}};
    EXPECT_EQ(GxCheckFlipDirection2(4, p), GXBOOLUNKNOWN);
    EXPECT_EQ(GxCheckFlipDirection2(0, p), GXBOOLUNKNOWN);
}

TEST(FlipDirection3, ModelDecidesWhichTurnIsFlipped)
{
    ModelGuard guard;
    const GxVec3 up(0, 0, 1), down(0, 0, -1);
    GxCoordSysModel = GXCS_LEFTHANDED;
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, up), GXFALSE);
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, down), GXTRUE);
    GxCoordSysModel = GXCS_RIGHTHANDED;
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, up), GXTRUE);
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, down), GXFALSE);
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, GxVec3(0, 0, 0)), GXBOOLUNKNOWN);
    EXPECT_EQ(GxCheckFlipDirection3(2, kSquare3, up), GXBOOLUNKNOWN);

    // A tilted normal: the square seen along a slanted axis keeps its turn.
    GxCoordSysModel = GXCS_LEFTHANDED;
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, GxVec3(0.3, -0.4, 1)), GXFALSE);
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, GxVec3(0.3, -0.4, -1)), GXTRUE);
}

// The straight-sided polygons laid into the plane z = 5 and into a tilted
// plane, near and far from the origin, at small size and 2^20 times larger
// with the tolerance alike: with the default model the answer is GXFALSE
// when they run counter-clockwise about the normal (of any length), GXTRUE
// when clockwise. A normal that is not a number decides nothing. (Whether
// the normal had a direction was asked of its length against the
// tolerance, by which a unit normal counted as none once the tolerance
// exceeded 1.)
TEST(FlipDirection3, StraightVerticesOnEverySideInAnyPlane)
{
    ModelGuard guard;
    GxCoordSysModel = GXCS_LEFTHANDED;
    struct Plane {
        GxVec3 u, v, origin;
    } planes[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 5}},
        {{0.36, 0.48, 0.8}, {0.8, -0.6, 0}, {3e3, -1e4, 2e3}},
        {{0.36, 0.48, 0.8}, {0.8, -0.6, 0}, {1e7, 1e7, -1e7}},
    };
    const Placement sizes[] = {
        {1.0, {0, 0}, false}, {1e-4, {0, 0}, false}, {GxTestScaleAboveUnitLength(), {0, 0}, true}};
    ForEachStraightSidedListing([&](const std::vector<GxVec2> &base, GXBOOL expect) {
        for (const Plane &pl : planes) {
            const GxVec3 nom = pl.u ^ pl.v;
            for (const Placement &at : sizes) {
                GxTestTolerance tolerance(at.tolScale ? GxTolerance * at.scale : GxTolerance);
                const double s = at.scale;
                std::vector<GxVec3> p;
                for (const GxVec2 &q : base)
                    p.push_back(pl.origin + pl.u * (q.x() * s) + pl.v * (q.y() * s));
                const long n = static_cast<long>(p.size());
                const std::string what = std::to_string(n) + " vertices from " + std::to_string(base[0].x()) + "," +
                                         std::to_string(base[0].y()) + ", scale " + std::to_string(s);
                EXPECT_EQ(GxCheckFlipDirection3(n, p.data(), nom), expect) << what;
                EXPECT_EQ(GxCheckFlipDirection3(n, p.data(), nom * 1e-3), expect) << what;
                EXPECT_EQ(GxCheckFlipDirection3(n, p.data(), -nom), (expect == GXTRUE ? GXFALSE : GXTRUE)) << what;
            }
        }
    });
    const double nan = std::nan("");
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, GxVec3(nan, 0, 1)), GXBOOLUNKNOWN);
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, GxVec3(0, 0, nan)), GXBOOLUNKNOWN);
    EXPECT_EQ(GxCheckFlipDirection3(4, kSquare3, GxVec3(0, 0, INFINITY)), GXBOOLUNKNOWN);
}

TEST(FlipDirection3, UnknownModelIsReportedAndTakenAsRightHanded)
{
    ModelGuard guard;
    GxCoordSysModel = 7;
    GXBOOL r = GXFALSE;
    const std::string printed = CapturedStdout([&] { r = GxCheckFlipDirection3(4, kSquare3, GxVec3(0, 0, 1)); });
    EXPECT_EQ(printed, "GxCheckFlipDirection3()\nUnknown Coordinate System Model\nAssuming Right hand\n");
    EXPECT_EQ(r, GXTRUE);
}

TEST(ConvexCorner, LShapedHexagonListedBothWays)
{
    // Only the inner corner (1,1) is reflex, whichever way the list runs.
    for (int rev = 0; rev < 2; ++rev) {
        std::vector<GxVec2> p(kL2, kL2 + 6);
        if (rev)
            std::reverse(p.begin(), p.end());
        std::vector<GxVec3> p3;
        // The same hexagon in a tilted plane far from the origin.
        for (const GxVec2 &q : p)
            p3.emplace_back(q.x() + 100.0, q.y() * 0.6 + 50.0, q.y() * 0.8 - 20.0);
        for (long i = 0; i < 6; ++i) {
            const bool inner = p[i].x() == 1.0 && p[i].y() == 1.0;
            const GXBOOL expect = inner ? GXFALSE : GXTRUE;
            EXPECT_EQ(GxIsConvexCorner2(6, p.data(), i), expect) << "corner " << i << " reversed " << rev;
            EXPECT_EQ(GxIsConvexCorner3(6, p3.data(), i), expect) << "corner " << i << " reversed " << rev;
        }
    }
}

TEST(ConvexCorner, UndecidedCorners)
{
    // (1,0) lies between (0,0) and (2,0): a straight corner.
    const GxVec2 straight[4] = {{0, 0}, {1, 0}, {2, 0}, {1, 1}};
    EXPECT_EQ(GxIsConvexCorner2(4, straight, 1), GXBOOLUNKNOWN);
    EXPECT_EQ(GxIsConvexCorner2(6, kL2, -1), GXBOOLUNKNOWN);
    EXPECT_EQ(GxIsConvexCorner2(6, kL2, 6), GXBOOLUNKNOWN);
    // Too few vertices, all vertices equal: nothing to measure (and nothing
    // read before or past the array).
    EXPECT_EQ(GxIsConvexCorner2(0, kL2, 0), GXBOOLUNKNOWN);
    EXPECT_EQ(GxIsConvexCorner2(2, kL2, 0), GXBOOLUNKNOWN);
    const GxVec2 same[3] = {{1, 1}, {1, 1}, {1, 1}};
    EXPECT_EQ(GxIsConvexCorner2(3, same, 0), GXBOOLUNKNOWN);
}

TEST(ConvexCorner, RepeatedVertexBeforeTheCorner)
{
    // The L with (1,1) listed twice: the corner at the second copy is
    // measured from the edge before the repeat, as without it.
    const GxVec2 p[7] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 1}, {1, 2}, {0, 2}};
    EXPECT_EQ(GxIsConvexCorner2(7, p, 4), GXFALSE);
    EXPECT_EQ(GxIsConvexCorner2(7, p, 3), GXBOOLUNKNOWN); // its outgoing edge has no length
    EXPECT_EQ(GxIsConvexCorner2(7, p, 5), GXTRUE);
}

TEST(AdvGeometryPolygonBadArguments, InsidePointOfAMissingListIsRefused)
{
    GxVec3 out(7, 7, 7);
    GxVec2 out2(7, 7);
    EXPECT_EQ(GxGetArbitraryInsidePointOfPolygon3(out, 4, nullptr, GXFALSE), GXERR);
    EXPECT_EQ(GxGetArbitraryInsidePointOfPolygon2(out2, 4, nullptr, GXTRUE), GXERR);
    ExpectVec(out, 7, 7, 7, 0);
    ExpectVec(out2, 7, 7, 0);
}
