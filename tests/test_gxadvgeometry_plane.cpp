// Tests of the plane and axis helpers: bisecting-plane coefficients,
// counter-clockwise angles, lattice division of boxes, closest axes,
// oblique projection matrices and the plane between two lines.
#include "gxadvgeometry.h"
#include "gxadvgeometry_internal.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace {

GxVec3 RandomVec(std::mt19937 &rng, double lo, double hi)
{
    std::uniform_real_distribution<double> u(lo, hi);
    const double x = u(rng), y = u(rng), z = u(rng);
    return GxVec3(x, y, z);
}

// v turned by angle t counter-clockwise about the unit axis k (Rodrigues).
GxVec3 Turn(const GxVec3 &v, const GxVec3 &k, double t)
{
    const double c = std::cos(t), s = std::sin(t);
    const GxVec3 kxv(k.y() * v.z() - k.z() * v.y(), k.z() * v.x() - k.x() * v.z(), k.x() * v.y() - k.y() * v.x());
    const double kv = k.x() * v.x() + k.y() * v.y() + k.z() * v.z();
    return GxVec3(v.x() * c + kxv.x() * s + k.x() * kv * (1 - c), v.y() * c + kxv.y() * s + k.y() * kv * (1 - c),
                  v.z() * c + kxv.z() * s + k.z() * kv * (1 - c));
}

} // namespace

TEST(PlaneHelpers, BisectingPlaneCoefficients)
{
    double a, b, c, d;
    EXPECT_EQ(GxCreatePlaneCoefficients(a, b, c, d, GxVec3(0, 0, 0), GxVec3(2, 0, 0)), GXOK);
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(GxCreatePlaneCoefficients(a, b, c, d, GxVec3(5, 5, 5), GxVec3(5, 5, 5)), GXOK);
    EXPECT_EQ(a * a + b * b + c * c + d * d, 0.0);

    // The plane's value at x is half the difference of the squared
    // distances of x from the two points.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const GxVec3 p1 = RandomVec(rng, -1e3, 1e3), p2 = RandomVec(rng, -1e3, 1e3), x = RandomVec(rng, -1e3, 1e3);
        GxCreatePlaneCoefficients(a, b, c, d, p1, p2);
        const double want = ((x - p1).GetSquareLength() - (x - p2).GetSquareLength()) / 2.0;
        EXPECT_NEAR(a * x.x() + b * x.y() + c * x.z() + d, want, 1e-9 * 4e6);
    }
}

TEST(PlaneHelpers, CounterClockwiseAngle)
{
    const GxVec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_NEAR(GxCalculateCounterClockwiseAngle(y, x, z), GxPi / 2, 1e-15);
    EXPECT_NEAR(GxCalculateCounterClockwiseAngle(x, y, z), 3 * GxPi / 2, 1e-15);
    EXPECT_EQ(GxCalculateCounterClockwiseAngle(x, x, z), 0.0);
    EXPECT_NEAR(GxCalculateCounterClockwiseAngle(GxVec3(0, 0, 5), x, z), GxPi / 2, 1e-15);
    EXPECT_NEAR(GxCalculateCounterClockwiseAngle(-x, x, z), GxPi, 1e-15);
    // Components along the axis do not matter.
    EXPECT_NEAR(GxCalculateCounterClockwiseAngle(GxVec3(0, 3, 7), GxVec3(2, 0, -4), z), GxPi / 2, 1e-15);

    // b turned by t about a random axis comes back as t.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> angle(0.01, 2 * GxPi - 0.01);
    for (int i = 0; i < 300; ++i) {
        GxVec3 k = RandomVec(rng, -1, 1);
        k.Normalize();
        const GxVec3 b = RandomVec(rng, -10, 10);
        const double t = angle(rng);
        const GxVec3 a = Turn(b, k, t) + 3.0 * k;
        const double perp = (b - (k * b) * k).GetLength();
        if (perp < 1e-3) {
            continue;
        }
        EXPECT_NEAR(GxCalculateCounterClockwiseAngle(a, b, k), t, 1e-9) << i;
    }
}

TEST(PlaneHelpers, LatticeDivisionOfBoxes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        GxVec3 c1, c2;
        int nCell;
        int nx, ny, nz;
        GxVec3 cell;
    } cases[] = {
        {GxVec3(0, 0, 0), GxVec3(4, 2, 1), 8, 4, 2, 1, GxVec3(1, 1, 1)},
        {GxVec3(4, 2, 1), GxVec3(0, 0, 0), 8, 4, 2, 1, GxVec3(1, 1, 1)},
        {GxVec3(0, 0, 0), GxVec3(4, 2, 1), 0, 2, 1, 1, GxVec3(2, 2, 1)},
        {GxVec3(0, 0, 0), GxVec3(4, 2, 1), -5, 2, 1, 1, GxVec3(2, 2, 1)},
        // Flat, line-like and point-like boxes: one cell per axis.
        {GxVec3(0, 0, 0), GxVec3(4, 2, 0), 8, 1, 1, 1, GxVec3(4, 2, 0)},
        {GxVec3(1, 1, 1), GxVec3(1, 9, 1), 100, 1, 1, 1, GxVec3(0, 8, 0)},
        {GxVec3(3, 3, 3), GxVec3(3, 3, 3), 100, 1, 1, 1, GxVec3(0, 0, 0)},
        {GxVec3(-3, -1, 2), GxVec3(7, 4, 2.5), 1000, 34, 17, 1, GxVec3(10.0 / 34, 5.0 / 17, 0.5)},
        {GxVec3(1e9, 1e9, 1e9), GxVec3(1e9 + 3, 1e9 + 3, 1e9 + 3), 27, 3, 3, 3, GxVec3(1, 1, 1)},
        // So elongated that the count along x is past the int range.
        {GxVec3(0, 0, 0), GxVec3(1e12, 1e-3, 1e-3), 1, INT_MAX, 1, 1, GxVec3(1e12 / INT_MAX, 1e-3, 1e-3)},
    };
    for (const Case &c : cases) {
        int nx = -1, ny = -1, nz = -1;
        GxVec3 cell(-1, -1, -1);
        GxCalculateLatticeDivision3(nx, ny, nz, &cell, c.c1, c.c2, c.nCell);
        EXPECT_EQ(nx, c.nx) << c.c2.Txt("%g %g %g");
        EXPECT_EQ(ny, c.ny);
        EXPECT_EQ(nz, c.nz);
        ExpectVec(cell, c.cell.x(), c.cell.y(), c.cell.z(), 1e-12 * (1 + c.cell.GetLength()));
        const GxVec3 box[2] = {c.c1, c.c2};
        int mx = -1, my = -1, mz = -1;
        GxCalculateLatticeDivision3(mx, my, mz, nullptr, box, c.nCell);
        EXPECT_EQ(mx, nx);
        EXPECT_EQ(my, ny);
        EXPECT_EQ(mz, nz);
    }
    // A corner that is not a number: one cell per axis.
    int nx = -1, ny = -1, nz = -1;
    GxCalculateLatticeDivision3(nx, ny, nz, nullptr, GxVec3(0, 0, 0), GxVec3(nan, 1, 1), 8);
    EXPECT_EQ(nx, 1);
    EXPECT_EQ(ny, 1);
    EXPECT_EQ(nz, 1);
}

// Boxes that hold a whole number of cells along every axis: those numbers
// at every scale, however the cube root of the cell volume rounds.
TEST(PlaneHelpers, LatticeDivisionWholeAtEveryScale)
{
    struct Case {
        GxVec3 c1, c2;
        int nCell;
        int n[3];
    } cases[] = {
        {GxVec3(0, 0, 0), GxVec3(2, 2, 2), 1000, {10, 10, 10}},
        {GxVec3(-1, 3, 2), GxVec3(1, 7, 8), 384, {4, 8, 12}},
        {GxVec3(0, 0, 0), GxVec3(1e-3, 1e-3, 1e-3), 1000, {10, 10, 10}},
        // The ratio 0.3 / 1.5 rounds down: the product of ratios falls an
        // ulp short of 2^3 and 1.
        {GxVec3(0, 0, 0), GxVec3(0.3, 0.6, 1.5), 10, {1, 2, 5}},
    };
    for (const Case &c : cases) {
        ExpectSameAtScale(c.c2.Txt("%g %g %g"), [&c](GxScaleAnswer &a) {
            int n[3] = {0, 0, 0};
            GxVec3 cell(0, 0, 0);
            GxCalculateLatticeDivision3(n[0], n[1], n[2], &cell, a.Scaled(c.c1), a.Scaled(c.c2), c.nCell);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(n[i], c.n[i]) << "axis " << i << " scaled by " << a.s;
                a.Add(n[i]);
            }
            a.AddPoint(cell);
        });
    }
}

TEST(PlaneHelpers, ClosestAxisAndVector)
{
    const GxVec3 axes[3] = {GxVec3(1, 0, 0), GxVec3(0, 1, 0), GxVec3(0, 0, 1)};
    EXPECT_EQ(GxFindClosestAxis(GxVec3(0, -1, 0), 3, axes), 1);
    EXPECT_EQ(GxFindClosestVector(GxVec3(0, -1, 0), 3, axes), 0);
    EXPECT_EQ(GxFindClosestAxis(GxVec3(0, -1, 0), 0, axes), 0);
    EXPECT_EQ(GxFindClosestVector(GxVec3(0, -1, 0), 0, nullptr), 0);
    // Ties keep the lower index; vectors are not normalised.
    EXPECT_EQ(GxFindClosestAxis(GxVec3(1, 1, 0), 3, axes), 0);
    const GxVec3 scaled[3] = {GxVec3(1, 0, 0), GxVec3(0, 0.5, 0), GxVec3(0, 0, -3)};
    EXPECT_EQ(GxFindClosestAxis(GxVec3(0.2, 1, 0.5), 3, scaled), 2);
    EXPECT_EQ(GxFindClosestVector(GxVec3(0.2, 1, 0.5), 3, scaled), 1);
}

TEST(PlaneHelpers, PlaneProjectionMatrix)
{
    GxMatrix4x4 m;
    const GxVec3 o(0, 0, 0), z(0, 0, 1);
    ASSERT_EQ(GxMakePlaneProjectionMatrix(m, o, z, z), GXOK);
    ExpectVec(m * GxVec3(3, 4, 5), 3, 4, 0);
    ASSERT_EQ(GxMakePlaneProjectionMatrix(m, o, z, GxVec3(1, 1, 1)), GXOK);
    ExpectVec(m * GxVec3(0, 0, 1), -1, -1, 0);
    EXPECT_EQ(m.v(4, 1), 0.0);
    EXPECT_EQ(m.v(4, 4), 1.0);

    // Parallel direction: refused, the matrix untouched.
    GxMatrix4x4 keep(GXTRUE);
    keep.Set(1, 4, 9.0);
    EXPECT_EQ(GxMakePlaneProjectionMatrix(keep, o, z, GxVec3(1, 0, 0)), GXERR);
    EXPECT_EQ(GxMakePlaneProjectionMatrix(keep, o, z, GxVec3(1, 0, 0.5e-5)), GXERR);
    EXPECT_EQ(keep.v(1, 4), 9.0);
    EXPECT_EQ(keep.v(1, 1), 1.0);

    // Random planes and directions: the image lies on the plane and is
    // reached from the point along dir.
    std::mt19937 rng(3);
    for (int i = 0; i < 200; ++i) {
        const GxVec3 org = RandomVec(rng, -100, 100), p = RandomVec(rng, -100, 100);
        GxVec3 nom = RandomVec(rng, -1, 1), dir = RandomVec(rng, -1, 1);
        nom.Normalize();
        if (std::fabs(dir * nom) < 0.05) {
            continue;
        }
        ASSERT_EQ(GxMakePlaneProjectionMatrix(m, org, nom, dir), GXOK);
        const GxVec3 q = m * p;
        EXPECT_NEAR((q - org) * nom, 0.0, 1e-9);
        EXPECT_NEAR(((q - p) ^ dir).GetLength(), 0.0, 1e-8);
    }
}

TEST(PlaneHelpers, BisectorPlane)
{
    GxPlane pl;
    ASSERT_EQ(GxGetBisectorPlane(pl, GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 2, 0), GxVec3(1, 2, 0)), GXOK);
    ExpectVec(pl.GetOrigin(), 0, 1, 0);
    ExpectVec(pl.GetNormal(), 0, -1, 0);
    ASSERT_EQ(GxGetBisectorPlane(pl, GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 0, 0), GxVec3(0, 1, 0)), GXOK);
    ExpectVec(pl.GetOrigin(), 0, 0, 0);
    ExpectVec(pl.GetNormal(), -1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0, 1e-15);
    // Opposite directions count as one: the parallel case again.
    ASSERT_EQ(GxGetBisectorPlane(pl, GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0)), GXOK);
    ExpectVec(pl.GetNormal(), 0, -1, 0);

    // Degenerate lines and the one line twice: refused, pln untouched.
    GxPlane keep(GxVec3(7, 7, 7), GxVec3(0, 0, 1));
    EXPECT_EQ(GxGetBisectorPlane(keep, GxVec3(1, 1, 1), GxVec3(1, 1, 1), GxVec3(0, 0, 0), GxVec3(0, 1, 0)), GXERR);
    EXPECT_EQ(GxGetBisectorPlane(keep, GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 0, 0), GxVec3(2, 0, 0)), GXERR);
    ExpectVec(keep.GetOrigin(), 7, 7, 7, 0);

    // Skew lines: the plane contains the mean direction, and the mutually
    // nearest points (closed form) lie at opposite distances from it.
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        const GxVec3 p1 = RandomVec(rng, -10, 10), p2 = RandomVec(rng, -10, 10);
        const GxVec3 q1 = RandomVec(rng, -10, 10), q2 = RandomVec(rng, -10, 10);
        const GxVec3 u = p2 - p1, w = q2 - q1, r = p1 - q1;
        const double a = u * u, b = u * w, c = w * w, d = u * r, e = w * r, den = a * c - b * b;
        if (den < 1e-3 * a * c) {
            continue;
        }
        const GxVec3 np = p1 + ((b * e - c * d) / den) * u, nq = q1 + ((a * e - b * d) / den) * w;
        ASSERT_EQ(GxGetBisectorPlane(pl, p1, p2, q1, q2), GXOK);
        const GxVec3 g = pl.GetNormal();
        GxVec3 uu = u, ww = w;
        uu.Normalize();
        ww.Normalize();
        const GxVec3 mean = (uu * ww < 0) ? uu - ww : uu + ww;
        EXPECT_NEAR(g * mean, 0.0, 1e-9);
        EXPECT_NEAR((np - pl.GetOrigin()) * g, -((nq - pl.GetOrigin()) * g), 1e-9);
        EXPECT_GE((np - nq) * g, -1e-9);
    }
}

// The directions the bisecting plane is built of are unit vectors: two lines
// from one point 3 degrees apart are bisected, also with the tolerance set for
// a large model, and 2^20 times larger with that tolerance alike, where it
// exceeds a unit length (the lines' points a step of 1 along the directions
// were refused there as closer than the tolerance).
TEST(PlaneHelpers, BisectorPlaneWhateverTheTolerance)
{
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        GxTestTolerance guard(0.1 * k);
        const double t = 3 * GxPi / 180;
        GxPlane pl;
        ASSERT_EQ(GxGetBisectorPlane(pl, GxVec3(5, 5, 5) * k, GxVec3(15, 5, 5) * k, GxVec3(5, 5, 5) * k,
                                     GxVec3(5 + 10 * std::cos(t), 5 + 10 * std::sin(t), 5) * k),
                  GXOK)
            << k;
        ExpectVec(pl.GetOrigin() / k, 5, 5, 5, 1e-12);
        ExpectVec(pl.GetNormal(), -std::sin(t / 2), std::cos(t / 2), 0, 1e-12);
    }
}

TEST(PlaneHelpers, SameAnswersAtEveryScale)
{
    const GxTwoLinesCase cases[] = {
        {"skew", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}},
        {"from one point", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"nearly parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1.002, 0}},
        {"far", {1e3, 2e3, 3e3}, {1e3 + 1, 2e3, 3e3}, {1e3, 2e3 + 1, 3e3 + 1}, {1e3, 2e3 + 2, 3e3 + 1}},
        {"one line", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 0, 0}},
        {"NaN", {0, 0, 0}, {1, 0, 0}, {0, NAN, 1}, {0, 2, 1}},
    };
    for (const GxTwoLinesCase &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            const auto [name, p1, p2, q1, q2] = c.Scaled(a);
            GxPlane pl(GxVec3(0, 0, 0), GxVec3(0, 0, 1));
            a.Add(GxGetBisectorPlane(pl, p1, p2, q1, q2));
            a.AddPoint(pl.GetOrigin());
            a.Add(pl.GetNormal().x()); // a unit vector: no length
            a.Add(pl.GetNormal().y());
            a.Add(pl.GetNormal().z());
            GxVec3 axis = q2 - q1;
            axis.Normalize();
            a.Add(GxCalculateCounterClockwiseAngle(p2 - p1, q1 - p1, axis));
            const GxVec3 axes[3] = {p2 - p1, q2 - q1, q1 - p1};
            a.Add(GxFindClosestAxis(q2 - p1, 3, axes));
            a.Add(GxFindClosestVector(q2 - p1, 3, axes));
            int nx = 0, ny = 0, nz = 0;
            GxVec3 cell(0, 0, 0);
            GxCalculateLatticeDivision3(nx, ny, nz, &cell, p1, q2 + a.Scaled(GxVec3(1, 1, 1)), 8);
            a.Add(nx);
            a.Add(ny);
            a.Add(nz);
            a.AddPoint(cell);
            GxMatrix4x4 m(GXTRUE);
            a.Add(GxMakePlaneProjectionMatrix(m, p1, axis, p2 - q1 + a.Scaled(GxVec3(0, 0, 1))));
            a.AddPoint(m * q1);
        });
    }
}
