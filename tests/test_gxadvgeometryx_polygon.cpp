// Tests of the classification of a point against a 3D polygon, with the
// normal found from the vertices and with the normal given, checked against
// the 2D test on the same polygon before it was tilted, and of the same for
// many points against one polygon.
#include "gxadvgeometryx.h"

#include "gxadvgeometry_internal.h"
#include "gxgeometry_polygon.h"
#include "gxmatrix.h"
#include "gxtest_polygon.h"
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

// A warped quadrilateral, turned flat along the given normal or along the
// one fitted to its corners, holds a point below it or not: the given
// normal decides, also 2^20 times larger with the tolerance scaled alike.
// Whether a normal was given was asked of its length against the tolerance,
// by which a unit normal counted as none once the tolerance reached 1.
TEST(InsidePolygon3, AGivenNormalCountsWhateverTheTolerance)
{
    const GxVec3 warped[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const GxVec3 p(0.05, 0.45, -0.2);
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        GxTestTolerance guard(GxTolerance * k);
        const GxVec3 v[4] = {warped[0] * k, warped[1] * k, warped[2] * k, warped[3] * k};
        EXPECT_EQ(GxCheckInsidePolygon3(p * k, 4, v, GxVec3(0, 0, 1)), INSIDE) << k;
        EXPECT_EQ(GxCheckInsidePolygon3(p * k, 4, v), OUTSIDE) << k;
    }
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
        const std::vector<GxVec2> flat2 = XYOf(flat);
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

namespace {

// The answers of the 3D test, without and with the normal, for random
// polygons of the given size tilted into space at the given distance from
// the origin, asked at vertices, along edges and at points away from the
// boundary. Each answer is checked against the exact one; the answers are
// returned in order for a comparison at another scale.
std::vector<GXSIDE> TiltedAnswersAgainstTheTruth(double size, double far, int rounds)
{
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> turn(-GxPi, GxPi);
    std::uniform_real_distribution<double> shift(-1.0, 1.0);
    std::vector<GXSIDE> answers;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<GxVec3> unit = RandomFlatPolygon(rng, 3 + round % 10);
        const long n = static_cast<long>(unit.size());
        const std::vector<GxVec2> unit2 = XYOf(unit);
        const GxVec3 offset(shift(rng) * far, shift(rng) * far, shift(rng) * far);
        const double a = turn(rng), b = turn(rng), c = turn(rng);
        if (!IsSimple(unit2))
            continue;
        GxMatrix4x4 m(GXTRUE);
        m.Translate(offset);
        m.RotateXZ(a);
        m.RotateZY(b);
        m.RotateXY(c);
        std::vector<GxVec3> poly;
        for (const GxVec3 &v : unit)
            poly.push_back(m * (v * size));
        GxVec3 nom;
        m.Mul(nom, GxVec3(0, 0, 1), 0.0);
        for (const auto &probe : ProbesWithTheirSides(rng, unit2, size, 10)) {
            const GxVec3 p = m * (GxVec3(probe.first.x(), probe.first.y(), 0) * size);
            const GXSIDE without = GxCheckInsidePolygon3(p, n, poly.data());
            const GXSIDE with = GxCheckInsidePolygon3(p, n, poly.data(), nom);
            EXPECT_EQ(without, probe.second) << "size " << size << " far " << far << " round " << round << " at "
                                             << probe.first.x() << "," << probe.first.y();
            EXPECT_EQ(with, probe.second) << "size " << size << " far " << far << " round " << round << " at "
                                          << probe.first.x() << "," << probe.first.y();
            answers.push_back(without);
            answers.push_back(with);
        }
    }
    return answers;
}

} // namespace

// Small polygons near and far from the origin: BOUNDARY at vertices and
// along edges, the exact side elsewhere; the same cases scaled by 2^13 and
// 2^-13, with the tolerance scaled alike, give the same answers.
TEST(InsidePolygon3, TiltedPolygonsOfEverySizeAndPlace)
{
    for (double size : {1.0, 1e-2, 1e-3, 3e-4}) {
        for (double far : {0.0, 1e3, 1e6}) {
            const std::vector<GXSIDE> answers = TiltedAnswersAgainstTheTruth(size, far, 60);
            for (double k : GxTestScales()) {
                GxTestTolerance guard(GxTolerance * k);
                EXPECT_EQ(TiltedAnswersAgainstTheTruth(size * k, far * k, 60), answers)
                    << size << " " << far << " scaled by " << k;
            }
        }
    }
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

// A PolygonSide3 answers every point as GxCheckInsidePolygon3 does, with its
// messages: tilted polygons of every size (from the 32 vertices where it
// indexes the vertices and the turned outline) far from the origin and not,
// needles a fraction of the tolerance wide, polygons standing off their
// plane, triangles, and polygons without a normal (every vertex on a line).
TEST(PolygonSide3, AnswersAndMessagesOfThePlainTest)
{
    std::mt19937 rng(20261219);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 40; ++round) {
        const long n = (round % 8 == 0) ? 3 : 4 + static_cast<long>(rng() % 150);
        const int shape = round % 5;
        const double size = (round % 3 == 0) ? 1e-3 : (round % 3 == 1) ? 1.0 : 500.0;
        const GxVec3 at = (round % 2 == 0) ? GxVec3(0, 0, 0) : GxVec3(4e3, -1e3, 2e3);
        const double ax = unit(rng), ay = unit(rng);
        std::vector<GxVec3> p;
        for (long i = 0; i < n; ++i) {
            const double t = 2.0 * GxPi * static_cast<double>(i) / static_cast<double>(n);
            const double f = static_cast<double>(i) / static_cast<double>(n);
            GxVec3 q;
            switch (shape) {
            case 0: q = GxVec3(std::cos(t), std::sin(t), 0) * (0.4 + unit(rng)); break;
            case 1: q = GxVec3(i < n / 2 ? 2 * f : 2 - 2 * f, i < n / 2 ? 0.0 : 1e-6, 0); break;
            case 2: q = GxVec3(std::cos(t), std::sin(t), 1e-3 * unit(rng)); break;
            case 3: q = GxVec3(f, 2 * f, 0); break;
            default: q = GxVec3(std::cos(t), std::sin(t), 0) * (i % 2 == 0 ? 1.0 : 0.5); break;
            }
            q.RotateYZ(ax);
            q.RotateXZ(ay);
            p.push_back(at + q * size);
        }
        std::vector<GxVec3> probes;
        for (int k = 0; k < 200; ++k) {
            const long i = static_cast<long>(rng() % n), j = static_cast<long>(rng() % n);
            switch (k % 4) {
            case 0: probes.push_back((p[i] + p[j]) / 2.0); break;
            case 1: probes.push_back(p[i] + (p[(i + 1) % n] - p[i]) * unit(rng)); break;
            case 2: probes.push_back(p[i] + GxVec3(unit(rng), unit(rng), unit(rng)) * GxTolerance); break;
            default: probes.push_back((p[i] + p[j] + p[(i + j) % n]) / 3.0); break;
            }
        }
        std::vector<GXSIDE> plain, fast;
        const std::string plainOut = CapturedStdout([&] {
            for (const GxVec3 &q : probes) {
                plain.push_back(GxCheckInsidePolygon3(q, n, p.data()));
            }
        });
        const std::string fastOut = CapturedStdout([&] {
            gxinternal::PolygonSide3 side(n, p.data());
            for (const GxVec3 &q : probes) {
                fast.push_back(side.Of(q));
            }
        });
        EXPECT_EQ(fast, plain) << "round " << round << " of " << n << " vertices";
        EXPECT_EQ(fastOut, plainOut) << "round " << round;
    }
}
