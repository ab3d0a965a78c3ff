// Tests of the classification of a point against a 3D polygon, with the
// normal found from the vertices and with the normal given, checked against
// the 2D test on the same polygon before it was tilted.
#include "gxadvgeometryx.h"

#include "gxgeometry_polygon.h"
#include "gxmatrix.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const GxVec3 kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// L shape in the plane z = 0; the notch is the upper right quarter.
const GxVec3 kL[6] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};

} // namespace

TEST(InsidePolygon3, SquareAndLShapeInTheirPlane)
{
    struct Case {
        const GxVec3 *v;
        long n;
        GxVec3 p;
        GXSIDE side;
    } cases[] = {
        {kSquare, 4, {0.5, 0.5, 0}, INSIDE},
        {kSquare, 4, {0.5, 0.5, 0.5}, INSIDE}, // inside the sphere: height does not count
        {kSquare, 4, {0.5, 0.5, 1}, OUTSIDE},  // outside the sphere
        {kSquare, 4, {1, 0.5, 0}, BOUNDARY},
        {kSquare, 4, {0.5, 1 + 5e-6, 0}, BOUNDARY},
        {kSquare, 4, {5e-6, 0, 0}, BOUNDARY}, // a vertex within the tolerance
        {kSquare, 4, {1.1, 0.5, 0}, OUTSIDE},
        {kL, 6, {1.5, 1.5, 0}, OUTSIDE}, // in the notch
        {kL, 6, {0.5, 1.5, 0}, INSIDE},
        {kL, 6, {1, 1.5, 0}, BOUNDARY},
        {kSquare, 3, {0.75, 0.25, 0}, INSIDE}, // triangle path
        {kSquare, 3, {0.25, 0.75, 0}, OUTSIDE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckInsidePolygon3(c.p, c.n, c.v), c.side)
            << c.n << ": " << c.p.x() << "," << c.p.y() << "," << c.p.z();
        EXPECT_EQ(GxCheckInsidePolygon3(c.p, c.n, c.v, GxVec3(0, 0, 1)), c.side) << c.n;
        EXPECT_EQ(GxCheckInsidePolygon3(c.p, c.n, c.v, GxVec3(0, 0, 0)), c.side) << c.n;
    }
}

TEST(InsidePolygon3, DegeneratePolygons)
{
    const GxVec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(1 + 5e-6, 0, 0), 3, line), BOUNDARY);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(1, 0, 0), 3, line, GxVec3(0, 0, 1)), BOUNDARY);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(10, 0, 0), 3, line), OUTSIDE);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(0.5, 0.2, 0), 3, line), UNKNOWNSIDE);
    EXPECT_EQ(GxCheckInsidePolygon3(GxVec3(0, 0, 0), 0, nullptr), OUTSIDE);
}

TEST(InsidePolygon3, TurnedPolygonsKeepTheirAnswers)
{
    // The L shape and probe points turned into several orientations, also
    // with the normal pointing down.
    const GxVec3 probes[] = {{0.5, 1.5, 0}, {1.5, 0.5, 0}, {1.5, 1.5, 0}, {1, 1.5, 0}, {2.5, 0.5, 0}};
    const GXSIDE expect[] = {INSIDE, INSIDE, OUTSIDE, BOUNDARY, OUTSIDE};
    const double turns[][3] = {{0.3, 0.2, 0.1}, {1.2, -0.7, 2.0}, {GxPi, 0, 0}, {0, GxPi / 2, 0}, {-2.1, 0.4, -1.3}};
    for (const auto &t : turns) {
        GxMatrix4x4 m(GXTRUE);
        m.RotateXY(t[0]);
        m.RotateXZ(t[1]);
        m.RotateZY(t[2]);
        m.Translate(GxVec3(3, -2, 1));
        std::vector<GxVec3> poly;
        for (const GxVec3 &v : kL) {
            poly.push_back(m * v);
        }
        GxVec3 nom;
        m.Mul(nom, GxVec3(0, 0, 1), 0.0);
        for (size_t k = 0; k < sizeof(probes) / sizeof(probes[0]); ++k) {
            const GxVec3 p = m * probes[k];
            EXPECT_EQ(GxCheckInsidePolygon3(p, 6, poly.data()), expect[k]) << t[0] << " " << k;
            EXPECT_EQ(GxCheckInsidePolygon3(p, 6, poly.data(), nom), expect[k]) << t[0] << " " << k;
            EXPECT_EQ(GxCheckInsidePolygon3(p, 6, poly.data(), -nom), expect[k]) << t[0] << " " << k;
        }
    }
}

TEST(InsidePolygon3, PointOnTheEdgeOfATiltedPentagonIsOnTheBoundary)
{
    // After the turn onto the normal, both ends of the edge holding p lie a
    // rounding error behind p along the first ray.
    const GxVec3 flat[5] = {{0.25, 0, 0}, {-0.25, 0.5, 0}, {-0.25, 0.125, 0}, {0, -0.5, 0}, {0.375, -0.375, 0}};
    const GxVec3 p(-0.25, 0.25, 0);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(5, -3, 2);
    m.RotateXZ(0.7);
    m.RotateZY(-0.4);
    GxVec3 poly[5];
    GxVec2 flat2[5];
    for (int i = 0; i < 5; ++i) {
        poly[i] = m * flat[i];
        flat2[i] = flat[i].xy();
    }
    GxVec3 nom;
    m.Mul(nom, GxVec3(0, 0, 1), 0.0);
    EXPECT_EQ(GxCheckInsidePolygon2(p.xy(), 5, flat2), BOUNDARY);
    EXPECT_EQ(GxCheckInsidePolygon3(m * p, 5, poly), BOUNDARY);
    EXPECT_EQ(GxCheckInsidePolygon3(m * p, 5, poly, nom), BOUNDARY);
}

namespace {

// A random polygon in the plane z = 0, star-shaped about the origin, its
// vertices on a grid of 1/8 (so that edges and rays to edge midpoints are
// often exactly perpendicular), with now and then a vertex halfway along an
// edge (collinear neighbours).
std::vector<GxVec3> RandomFlatPolygon(std::mt19937 &rng, int n)
{
    std::uniform_real_distribution<double> jitter(0.1, 0.9);
    std::uniform_real_distribution<double> radius(1.0, 3.0);
    std::uniform_int_distribution<int> coin(0, 3);
    std::vector<GxVec3> star;
    for (int i = 0; i < n; ++i) {
        const double t = (i + jitter(rng)) * 2.0 * GxPi / n;
        const double r = radius(rng);
        star.push_back(GxVec3(std::round(8 * r * std::cos(t)) / 8, std::round(8 * r * std::sin(t)) / 8, 0));
    }
    std::vector<GxVec3> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(star[i]);
        if (coin(rng) == 0) {
            out.push_back((star[i] + star[(i + 1) % n]) / 2.0);
        }
    }
    return out;
}

// Whether the segments a-b and c-d cross or touch (exact for grid points).
bool SegmentsMeet(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, const GxVec2 &d)
{
    const double d1 = (b - a) ^ (c - a), d2 = (b - a) ^ (d - a);
    const double d3 = (d - c) ^ (a - c), d4 = (d - c) ^ (b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    auto onSegment = [](const GxVec2 &p, const GxVec2 &q, const GxVec2 &r, double cross) {
        return cross == 0 && std::min(p.x(), q.x()) <= r.x() && r.x() <= std::max(p.x(), q.x()) &&
               std::min(p.y(), q.y()) <= r.y() && r.y() <= std::max(p.y(), q.y());
    };
    return onSegment(a, b, c, d1) || onSegment(a, b, d, d2) || onSegment(c, d, a, d3) || onSegment(c, d, b, d4);
}

// Whether the polygon is simple: no repeated vertex, no two edges meeting
// but neighbours at their common vertex.
bool IsSimple(const std::vector<GxVec2> &v)
{
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        if (v[i].x() == v[(i + 1) % n].x() && v[i].y() == v[(i + 1) % n].y()) {
            return false;
        }
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) {
                continue;
            }
            if (SegmentsMeet(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

// Distance from p to the nearest edge of the flat polygon, computed here.
double DistanceToBoundary(const GxVec2 &p, const std::vector<GxVec2> &v)
{
    double best = 1e300;
    for (size_t i = 0; i < v.size(); ++i) {
        const GxVec2 a = v[i];
        const GxVec2 ab = v[(i + 1) % v.size()] - a;
        double t = ((p - a) * ab) / (ab * ab);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        best = std::min(best, (p - (a + ab * t)).GetLength());
    }
    return best;
}

} // namespace

// A polygon tilted and moved into space gets the same answers as the flat
// one gets from the 2D test: at vertices, at points along edges (midpoints
// and others), and at random points away from the boundary.
TEST(InsidePolygon3, TiltedCopiesAgreeWithTheFlatPolygon)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> turn(-GxPi, GxPi);
    std::uniform_real_distribution<double> along(0.02, 0.98);
    std::uniform_real_distribution<double> spot(-3.2, 3.2);
    std::uniform_real_distribution<double> shift(-10.0, 10.0);
    int polygons = 0, edgePoints = 0, spots = 0;
    for (int round = 0; round < 400; ++round) {
        const std::vector<GxVec3> flat = RandomFlatPolygon(rng, 4 + round % 9);
        const long n = static_cast<long>(flat.size());
        std::vector<GxVec2> flat2;
        for (const GxVec3 &v : flat) {
            flat2.push_back(v.xy());
        }
        if (!IsSimple(flat2)) {
            continue;
        }
        ++polygons;
        GxMatrix4x4 m(GXTRUE);
        const double far = (round % 3 == 0) ? 1000.0 : 1.0;
        m.Translate(shift(rng) * far, shift(rng) * far, shift(rng) * far);
        m.RotateXZ(turn(rng));
        m.RotateZY(turn(rng));
        m.RotateXY(turn(rng));
        std::vector<GxVec3> poly;
        for (const GxVec3 &v : flat) {
            poly.push_back(m * v);
        }
        GxVec3 nom;
        m.Mul(nom, GxVec3(0, 0, 1), 0.0);
        // (point in the flat frame, answer expected without asking 2D)
        std::vector<std::pair<GxVec3, GXSIDE>> probes;
        for (long i = 0; i < n; ++i) {
            const GxVec3 &a = flat[i];
            const GxVec3 &b = flat[(i + 1) % n];
            probes.push_back({a, BOUNDARY});
            for (double t : {0.25, 0.5, 0.75}) {
                probes.push_back({a * (1.0 - t) + b * t, BOUNDARY});
            }
            const double t = along(rng);
            probes.push_back({a * (1.0 - t) + b * t, BOUNDARY});
        }
        for (int k = 0; k < 20; ++k) {
            const GxVec3 q(spot(rng), spot(rng), 0);
            if (DistanceToBoundary(q.xy(), flat2) > 1e-3) {
                probes.push_back({q, UNKNOWNSIDE}); // answer of the 2D test
            }
        }
        for (const auto &probe : probes) {
            const GXSIDE side2 = GxCheckInsidePolygon2(probe.first.xy(), n, flat2.data());
            if (probe.second == BOUNDARY) {
                ASSERT_EQ(side2, BOUNDARY);
                ++edgePoints;
            } else {
                ++spots;
            }
            const GxVec3 p = m * probe.first;
            ASSERT_EQ(GxCheckInsidePolygon3(p, n, poly.data()), side2)
                << "round " << round << " at " << probe.first.x() << "," << probe.first.y();
            ASSERT_EQ(GxCheckInsidePolygon3(p, n, poly.data(), nom), side2)
                << "round " << round << " at " << probe.first.x() << "," << probe.first.y();
        }
    }
    EXPECT_GT(polygons, 300);
    EXPECT_GT(edgePoints, 10000);
    EXPECT_GT(spots, 3000);
}

// The test with a normal, and without one for four vertices or more.
TEST(InsidePolygon3, SameAnswersAtEveryScale)
{
    const GxVec3 tilted[5] = {{1e3, 1e3, 1e3},
                              {1e3 + 2, 1e3, 1e3 + 1},
                              {1e3 + 2, 1e3 + 2, 1e3 + 1},
                              {1e3 + 1, 1e3 + 1, 1e3 + 0.5},
                              {1e3, 1e3 + 2, 1e3}};
    const GxVec3 probes[7] = {{0.5, 0.5, 0},
                              {1, 0.5, 0},
                              {1.5, 1.5, 0},
                              {1, 1 + 5e-6, 0},
                              {1e3 + 1, 1e3 + 0.5, 1e3 + 0.5},
                              {1e3 + 1.5, 1e3 + 1.5, 1e3 + 0.75},
                              {0, 0, 0}};
    struct Case {
        const char *name;
        const GxVec3 *v;
        long n;
        GxVec3 nom;
    } cases[] = {{"square", kSquare, 4, {0, 0, 1}}, {"L", kL, 6, {0, 0, 2}}, {"tilted far", tilted, 5, {-1, 0, 2}}};
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c, &probes](GxScaleAnswer &a) {
            const std::vector<GxVec3> v = a.Scaled(c.v, c.n);
            for (const GxVec3 &q : probes) {
                a.Add(GxCheckInsidePolygon3(a.Scaled(q), c.n, v.data(), c.nom));
                a.Add(GxCheckInsidePolygon3(a.Scaled(q), c.n, v.data()));
                a.Add(GxCheckInBetween3(a.Scaled(q), v[0], v[2]));
            }
        });
    }
}
