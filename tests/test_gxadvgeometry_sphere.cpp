// Tests of circles and spheres of triangles and tetrahedra, triangle and
// tetrahedron normals, and the intersections of spheres, circles, lines and
// cylinders, against closed forms on random, nearly degenerate and
// degenerate input.
#include "gxadvgeometry_sphere.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

GxVec3 RandomVec(std::mt19937 &rng, double lo, double hi)
{
    std::uniform_real_distribution<double> u(lo, hi);
    const double x = u(rng), y = u(rng), z = u(rng);
    return GxVec3(x, y, z);
}

GxVec2 RandomVec2(std::mt19937 &rng, double lo, double hi)
{
    std::uniform_real_distribution<double> u(lo, hi);
    const double x = u(rng), y = u(rng);
    return GxVec2(x, y);
}

// Four random points around off; false when they span less than minVolume6
// (six times the volume).
bool RandomTet(std::mt19937 &rng, GxVec3 (&t)[4], const GxVec3 &off, double minVolume6)
{
    for (GxVec3 &q : t) {
        q = off + RandomVec(rng, -10, 10);
    }
    return std::fabs((t[1] - t[0]) * ((t[2] - t[0]) ^ (t[3] - t[0]))) >= minVolume6;
}

GxVec3 Unit(GxVec3 v)
{
    return v / v.GetLength();
}

// Distance from q to the infinite line through a and b.
double LineDistance(const GxVec3 &q, const GxVec3 &a, const GxVec3 &b)
{
    return ((q - a) ^ (b - a)).GetLength() / (b - a).GetLength();
}

double LineDistance(const GxVec2 &q, const GxVec2 &a, const GxVec2 &b)
{
    return std::fabs((q - a) ^ (b - a)) / (b - a).GetLength();
}

// Twice the triangle's signed area.
double Cross2(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c)
{
    return (b - a) ^ (c - a);
}

GxVec3 RandomOf(std::mt19937 &rng, double lo, double hi, const GxVec3 *)
{
    return RandomVec(rng, lo, hi);
}

GxVec2 RandomOf(std::mt19937 &rng, double lo, double hi, const GxVec2 *)
{
    return RandomVec2(rng, lo, hi);
}

// Random lines against a round shape (sphere or circle) of radius r about c:
// intersect(c, r, p1, p2, xa, xb) must answer GXOK exactly when the line
// passes closer to c than r, with both points on the shape and on the line,
// xa the one further along p1 -> p2. Near-tangent lines are skipped.
template <class V, class F>
void CheckRandomLineCrossings(std::mt19937 &rng, F intersect)
{
    const V *tag = nullptr;
    int crossed = 0;
    for (int i = 0; i < 300; ++i) {
        const V c = RandomOf(rng, -100, 100, tag);
        const double r = 1 + (i % 10);
        const V p1 = c + RandomOf(rng, -20, 20, tag), p2 = c + RandomOf(rng, -20, 20, tag);
        const double dist = LineDistance(c, p1, p2);
        if (std::fabs(dist - r) < 1e-3 || (p2 - p1).GetLength() < 1e-3) {
            continue;
        }
        V xa, xb;
        const GXRESULT res = intersect(c, r, p1, p2, xa, xb);
        ASSERT_EQ(res, dist < r ? GXOK : GXERR) << i;
        if (res == GXOK) {
            for (const V &x : {xa, xb}) {
                EXPECT_NEAR((x - c).GetLength(), r, 1e-9 * 100);
                EXPECT_NEAR(LineDistance(x, p1, p2), 0.0, 1e-9 * 100);
            }
            EXPECT_GT((xa - xb) * (p2 - p1), 0.0);
            ++crossed;
        }
    }
    EXPECT_GT(crossed, 30);
}

// A line through the point f (its foot, near the shape) with unit direction
// v, given by the two points f + d1 v and f + d2 v far from f.
struct FarLine {
    double d1, d2;
    template <class V>
    void Points(const V &f, const V &v, V &p1, V &p2) const
    {
        p1 = f + d1 * v;
        p2 = f + d2 * v;
    }
};

// The sign of the direction p1 -> p2 along v.
double Along(const FarLine &l)
{
    return l.d2 > l.d1 ? 1.0 : -1.0;
}

// A case of the scale check (see ExpectSameAtScale): its input scaled by
// a.s, its result and answers added to a.
using ScaledCase = std::function<void(GxScaleAnswer &a)>;

} // namespace

// ---------------------------------------------------------------------------
// Circles of 2D triangles

TEST(CircumCircle, ExamplesAndRandomTriangles)
{
    GxVec2 c(9, 9);
    double r = -1;
    ASSERT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), GxVec2(2, 0), GxVec2(0, 2)), GXOK);
    ExpectVec(c, 1, 1);
    EXPECT_NEAR(r, std::sqrt(2.0), 1e-15);
    // Obtuse: the centre lies outside, on the perpendicular bisector.
    ASSERT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), GxVec2(4, 0), GxVec2(2, 0.5)), GXOK);
    ExpectVec(c, 2, -3.75);
    EXPECT_NEAR(r, 4.25, 1e-12);

    // Nearly flat: a huge circle while the solve's pivots stay above the
    // tolerance; flatter still, refused.
    ASSERT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), GxVec2(2, 0), GxVec2(1, 1e-3)), GXOK);
    ExpectVec(c, 1, (1e-6 - 1) / 2e-3, 1e-6);
    EXPECT_NEAR(r, (1e-6 + 1) / 2e-3, 1e-6);
    EXPECT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), GxVec2(2, 0), GxVec2(1, 1e-7)), GXERR);

    // Collinear and coincident points: refused, outputs untouched.
    c.Set(9, 9);
    r = -1;
    EXPECT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), GxVec2(1, 1), GxVec2(3, 3)), GXERR);
    EXPECT_EQ(GxGetCircumCircle(c, r, GxVec2(1, 1), GxVec2(1, 1), GxVec2(3, 0)), GXERR);
    EXPECT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), GxVec2(1, kNaN), GxVec2(3, 0)), GXERR);
    ExpectVec(c, 9, 9, 0);
    EXPECT_EQ(r, -1);

    std::mt19937 rng(21);
    for (int i = 0; i < 300; ++i) {
        const GxVec2 p[3] = {RandomVec2(rng, -50, 50), RandomVec2(rng, -50, 50), RandomVec2(rng, -50, 50)};
        if (std::fabs(Cross2(p[0], p[1], p[2])) < 1.0) {
            continue;
        }
        ASSERT_EQ(GxGetCircumCircle(c, r, p[0], p[1], p[2]), GXOK);
        for (const GxVec2 &q : p) {
            EXPECT_NEAR((q - c).GetLength(), r, 1e-7 * (1 + r));
        }
    }
}

TEST(CircumCircle, FarFromTheOriginAndSmall)
{
    // Right triangles (corner at p1, legs a and b along x and y): the centre
    // is the hypotenuse's midpoint and r half its length. The legs are taken
    // from the stored corners, so the truth holds for the rounded input.
    struct Right {
        double a, b, x, y;
    } right[] = {
        {1, 1, 3e4, 3e4},        {0.05, 0.05, 1e3, 1e3},  {1, 1, 5e4, 5e4},
        {0.05, 0.05, 5e4, 5e4},  {0.05, 1, -5e4, 2e4},    {0.3, 0.07, 4.5e4, -3.3e4},
        {1e-3, 1e-3, 1e3, -1e3}, {1e-4, 2e-4, 1.5, -2.5}, {1e-4, 1e-4, 0.25, 0.75},
    };
    for (const Right &t : right) {
        const GxVec2 p1(t.x, t.y), p2(t.x + t.a, t.y), p3(t.x, t.y + t.b);
        const double a = p2.x() - p1.x(), b = p3.y() - p1.y();
        const double want = std::hypot(a, b) / 2;
        GxVec2 c;
        double r;
        ASSERT_EQ(GxGetCircumCircle(c, r, p1, p2, p3), GXOK) << t.a << " " << t.x;
        EXPECT_NEAR(r, want, 1e-9 * want) << t.a << " " << t.x;
        ExpectVec(c - p1, a / 2, b / 2, 1e-9 * want);
    }

    // Triangles with sides of about 1 cm far from the origin, turned about:
    // all well shaped, so all answered, with every corner at distance r (to
    // the resolution of the coordinates, whose rounding moves the centre).
    for (double off : {1e3, 1e4, 5e4}) {
        for (int turn = 0; turn < 12; ++turn) {
            const double t = turn * GxPi / 6;
            const GxVec2 e(std::cos(t), std::sin(t)), f(-e.y(), e.x());
            const GxVec2 o(off, -0.7 * off);
            const GxVec2 p[3] = {o, o + 0.01 * e + 0.002 * f, o + 0.004 * e + 0.009 * f};
            GxVec2 c;
            double r;
            ASSERT_EQ(GxGetCircumCircle(c, r, p[0], p[1], p[2]), GXOK) << off << " " << turn;
            for (const GxVec2 &q : p) {
                EXPECT_NEAR((q - c).GetLength(), r, 1e-9 * r + 1e-15 * off) << off << " " << turn;
            }
        }
    }

    // A corner that is not a finite number, or whose square overflows:
    // refused, the outputs untouched.
    const double inf = std::numeric_limits<double>::infinity();
    for (const GxVec2 &bad : {GxVec2(inf, 0), GxVec2(0, -inf), GxVec2(1e200, 1e200), GxVec2(-1e160, 3e160)}) {
        GxVec2 c(9, 9);
        double r = -1;
        EXPECT_EQ(GxGetCircumCircle(c, r, GxVec2(0, 0), bad, GxVec2(0, 1)), GXERR) << bad.x() << " " << bad.y();
        EXPECT_EQ(GxGetCircumCircle(c, r, bad, GxVec2(0, 0), GxVec2(0, 1)), GXERR) << bad.x() << " " << bad.y();
        ExpectVec(c, 9, 9, 0);
        EXPECT_EQ(r, -1);
    }
}

TEST(InscribedCircle, ExamplesAndRandomTriangles)
{
    GxVec2 c;
    double r;
    ASSERT_EQ(GxGetInscribedCircle(c, r, GxVec2(0, 0), GxVec2(4, 0), GxVec2(0, 3)), GXOK);
    ExpectVec(c, 1, 1);
    EXPECT_NEAR(r, 1, 1e-15);
    ASSERT_EQ(GxGetInscribedCircle(c, r, GxVec2(0, 3), GxVec2(4, 0), GxVec2(0, 0)), GXOK);
    ExpectVec(c, 1, 1);
    EXPECT_NEAR(r, 1, 1e-15);
    // Nearly flat: a tiny circle halfway along.
    const GxVec2 thin[3] = {{0, 0}, {4, 0}, {2, 1e-3}};
    ASSERT_EQ(GxGetInscribedCircle(c, r, thin[0], thin[1], thin[2]), GXOK);
    const double thinR = 4e-3 / (4 + 2 * std::sqrt(4 + 1e-6));
    EXPECT_NEAR(r, thinR, 1e-15);
    ExpectVec(c, 2, thinR, 1e-12);
    c.Set(9, 9);
    r = -1;
    EXPECT_EQ(GxGetInscribedCircle(c, r, GxVec2(0, 0), GxVec2(1, 0), GxVec2(2, 0)), GXERR);
    ExpectVec(c, 9, 9, 0);
    EXPECT_EQ(r, -1);

    // The centre lies inside at distance r from each side's line; r is
    // twice the area over the perimeter.
    std::mt19937 rng(22);
    for (int i = 0; i < 300; ++i) {
        const GxVec2 p[3] = {RandomVec2(rng, -50, 50), RandomVec2(rng, -50, 50), RandomVec2(rng, -50, 50)};
        const double area2 = std::fabs(Cross2(p[0], p[1], p[2]));
        if (area2 < 10.0) {
            continue;
        }
        ASSERT_EQ(GxGetInscribedCircle(c, r, p[0], p[1], p[2]), GXOK);
        const double perimeter = (p[1] - p[0]).GetLength() + (p[2] - p[1]).GetLength() + (p[0] - p[2]).GetLength();
        EXPECT_NEAR(r, area2 / perimeter, 1e-9 * (1 + r));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(LineDistance(c, p[k], p[(k + 1) % 3]), r, 1e-9 * (1 + r));
        }
        const double s0 = Cross2(c, p[0], p[1]), s1 = Cross2(c, p[1], p[2]), s2 = Cross2(c, p[2], p[0]);
        EXPECT_TRUE((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0));
    }
}

// ---------------------------------------------------------------------------
// Spheres of tetrahedra

TEST(CircumSphere, BothFormsAndRadiusForms)
{
    const GxVec3 tet[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const GxVec3 *ptr[4] = {&tet[0], &tet[1], &tet[2], &tet[3]};
    GxVec3 c;
    double r;
    ASSERT_EQ(GxGetCircumSphere(c, r, tet), GXOK);
    ExpectVec(c, 1, 1, 1);
    EXPECT_NEAR(r, std::sqrt(3.0), 1e-15);
    ASSERT_EQ(GxGetCircumSphere(c, r, ptr), GXOK);
    ExpectVec(c, 1, 1, 1);
    ASSERT_EQ(GxGetCircumSphereRadius(r, ptr), GXOK);
    EXPECT_NEAR(r, std::sqrt(3.0), 1e-15);
    ASSERT_EQ(GxGetCircumSphereRadius(r, tet), GXOK);
    EXPECT_NEAR(r, std::sqrt(3.0), 1e-15);
    // Two points swapped: den changes its sign, the radius does not.
    const GxVec3 *swapped[4] = {&tet[1], &tet[0], &tet[2], &tet[3]};
    ASSERT_EQ(GxGetCircumSphereRadius(r, swapped), GXOK);
    EXPECT_NEAR(r, std::sqrt(3.0), 1e-15);

    // Four points in one plane, and a repeated point: refused untouched.
    const GxVec3 flat[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}};
    const GxVec3 twice[4] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 0, 2}};
    for (const GxVec3 *t : {flat, twice}) {
        c.Set(9, 9, 9);
        r = -1;
        EXPECT_EQ(GxGetCircumSphere(c, r, t), GXERR);
        EXPECT_EQ(GxGetCircumSphereRadius(r, t), GXERR);
        const GxVec3 *tp[4] = {&t[0], &t[1], &t[2], &t[3]};
        EXPECT_EQ(GxGetCircumSphereRadius(r, tp), GXERR);
        ExpectVec(c, 9, 9, 9, 0);
        EXPECT_EQ(r, -1);
    }
    // Nearly flat: the pointer forms still answer (a huge sphere), the
    // solve based at p3 meets a pivot below the tolerance.
    const GxVec3 thin[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 1e-7}};
    const GxVec3 *thinPtr[4] = {&thin[0], &thin[1], &thin[2], &thin[3]};
    ASSERT_EQ(GxGetCircumSphereRadius(r, thinPtr), GXOK);
    EXPECT_GT(r, 1e5);
    ASSERT_EQ(GxGetCircumSphere(c, r, thin), GXOK);
    for (const GxVec3 &q : thin) {
        EXPECT_NEAR((q - c).GetLength() / r, 1.0, 1e-6);
    }
    EXPECT_EQ(GxGetCircumSphereRadius(r, thin), GXERR);

    std::mt19937 rng(31);
    for (int i = 0; i < 300; ++i) {
        GxVec3 t[4];
        if (!RandomTet(rng, t, RandomVec(rng, -1e4, 1e4), 50.0)) {
            continue;
        }
        const GxVec3 *tp[4] = {&t[0], &t[1], &t[2], &t[3]};
        double ra, rb, rc;
        ASSERT_EQ(GxGetCircumSphere(c, r, t), GXOK);
        for (const GxVec3 &q : t) {
            EXPECT_NEAR((q - c).GetLength(), r, 1e-7 * (1 + r));
        }
        ASSERT_EQ(GxGetCircumSphereRadius(ra, tp), GXOK);
        ASSERT_EQ(GxGetCircumSphereRadius(rb, t), GXOK);
        GxVec3 cp;
        ASSERT_EQ(GxGetCircumSphere(cp, rc, tp), GXOK);
        EXPECT_EQ(rc, r);
        EXPECT_NEAR(ra, r, 1e-7 * (1 + r));
        EXPECT_NEAR(rb, r, 1e-7 * (1 + r));
    }
}

TEST(InscribedSphere, UnitCornerAndRandomTetrahedra)
{
    const GxVec3 tet[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const GxVec3 *ptr[4] = {&tet[0], &tet[1], &tet[2], &tet[3]};
    const double want = 1.0 / (3.0 + std::sqrt(3.0));
    GxVec3 c;
    double r;
    ASSERT_EQ(GxGetInscribedSphere(c, r, tet), GXOK);
    ExpectVec(c, want, want, want, 1e-15);
    EXPECT_NEAR(r, want, 1e-15);
    ASSERT_EQ(GxGetInscribedSphere(c, r, ptr), GXOK);
    EXPECT_NEAR(r, want, 1e-15);
    ASSERT_EQ(GxGetInscribedSphereRadius(r, tet), GXOK);
    EXPECT_NEAR(r, want, 1e-15);
    ASSERT_EQ(GxGetInscribedSphereRadius(r, ptr), GXOK);
    EXPECT_NEAR(r, want, 1e-15);

    // All four points at one place: no surface.
    const GxVec3 point[4] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    c.Set(9, 9, 9);
    r = -1;
    EXPECT_EQ(GxGetInscribedSphere(c, r, point), GXERR);
    EXPECT_EQ(GxGetInscribedSphereRadius(r, point), GXERR);
    ExpectVec(c, 9, 9, 9, 0);
    EXPECT_EQ(r, -1);
    // Flat but with area: the radius is 0.
    const GxVec3 flat[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}};
    ASSERT_EQ(GxGetInscribedSphereRadius(r, flat), GXOK);
    EXPECT_EQ(r, 0.0);

    // The centre is at distance r from every face plane, on its inner side.
    std::mt19937 rng(32);
    for (int i = 0; i < 300; ++i) {
        GxVec3 t[4];
        if (!RandomTet(rng, t, GxVec3::Origin(), 10.0)) {
            continue;
        }
        ASSERT_EQ(GxGetInscribedSphere(c, r, t), GXOK);
        for (int k = 0; k < 4; ++k) {
            const GxVec3 &a = t[(k + 1) % 4], &b = t[(k + 2) % 4], &d = t[(k + 3) % 4];
            const GxVec3 n = Unit((b - a) ^ (d - a));
            const double side = ((t[k] - a) * n) > 0 ? 1.0 : -1.0;
            EXPECT_NEAR(side * ((c - a) * n), r, 1e-9 * (1 + r));
        }
    }
}

TEST(TetrahedronSpheres, NaNAndOverflowAreRefused)
{
    // A NaN or infinite coordinate at each corner in turn, and a tetrahedron
    // whose products of coordinates overflow: every form refuses and leaves
    // its outputs untouched.
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<GxVec3>> bad;
    for (double value : {kNaN, inf}) {
        for (int k = 0; k < 4; ++k) {
            std::vector<GxVec3> t = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            t[k].SetZ(value);
            bad.push_back(t);
        }
    }
    bad.push_back({{0, 0, 0}, {1e160, 0, 0}, {0, 1e160, 0}, {0, 0, 1e160}});
    for (size_t what = 0; what < bad.size(); ++what) {
        const std::vector<GxVec3> &t = bad[what];
        const GxVec3 *ptr[4] = {&t[0], &t[1], &t[2], &t[3]};
        GxVec3 c(9, 9, 9);
        double r = -1;
        EXPECT_EQ(GxGetCircumSphere(c, r, t.data()), GXERR) << what;
        EXPECT_EQ(GxGetCircumSphere(c, r, ptr), GXERR) << what;
        EXPECT_EQ(GxGetCircumSphereRadius(r, t.data()), GXERR) << what;
        EXPECT_EQ(GxGetCircumSphereRadius(r, ptr), GXERR) << what;
        EXPECT_EQ(GxGetInscribedSphere(c, r, t.data()), GXERR) << what;
        EXPECT_EQ(GxGetInscribedSphere(c, r, ptr), GXERR) << what;
        EXPECT_EQ(GxGetInscribedSphereRadius(r, t.data()), GXERR) << what;
        EXPECT_EQ(GxGetInscribedSphereRadius(r, ptr), GXERR) << what;
        ExpectVec(c, 9, 9, 9, 0);
        EXPECT_EQ(r, -1) << what;
    }
}

// ---------------------------------------------------------------------------
// Spheres of 3D triangles and normals

TEST(TriangleSpheres, CircumAndInscribedInSpace)
{
    GxVec3 c;
    double r;
    ASSERT_EQ(GxGetCircumSphereOfTriangle(c, r, GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(0, 2, 0)), GXOK);
    ExpectVec(c, 1, 1, 0);
    EXPECT_NEAR(r, std::sqrt(2.0), 1e-15);
    ASSERT_EQ(GxGetInscribedSphereOfTriangle(c, r, GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(0, 3, 0)), GXOK);
    ExpectVec(c, 1, 1, 0);
    EXPECT_NEAR(r, 1, 1e-15);

    // Collinear and coincident points: refused untouched.
    c.Set(9, 9, 9);
    r = -1;
    EXPECT_EQ(GxGetCircumSphereOfTriangle(c, r, GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(2, 2, 2)), GXERR);
    EXPECT_EQ(GxGetInscribedSphereOfTriangle(c, r, GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(2, 2, 2)), GXERR);
    EXPECT_EQ(GxGetInscribedSphereOfTriangle(c, r, GxVec3(0, 0, 0), GxVec3(0, 0, 0), GxVec3(2, 2, 2)), GXERR);
    ExpectVec(c, 9, 9, 9, 0);
    EXPECT_EQ(r, -1);

    std::mt19937 rng(41);
    for (int i = 0; i < 300; ++i) {
        const GxVec3 off = RandomVec(rng, -100, 100);
        const GxVec3 p[3] = {off + RandomVec(rng, -10, 10), off + RandomVec(rng, -10, 10),
                             off + RandomVec(rng, -10, 10)};
        const GxVec3 n = (p[1] - p[0]) ^ (p[2] - p[0]);
        if (n.GetLength() < 5.0) {
            continue;
        }
        const GxVec3 un = Unit(n);
        ASSERT_EQ(GxGetCircumSphereOfTriangle(c, r, p[0], p[1], p[2]), GXOK);
        EXPECT_NEAR((c - p[0]) * un, 0.0, 1e-8);
        for (const GxVec3 &q : p) {
            EXPECT_NEAR((q - c).GetLength(), r, 1e-8 * (1 + r));
        }
        ASSERT_EQ(GxGetInscribedSphereOfTriangle(c, r, p[0], p[1], p[2]), GXOK);
        EXPECT_NEAR((c - p[0]) * un, 0.0, 1e-8);
        const double perimeter = (p[1] - p[0]).GetLength() + (p[2] - p[1]).GetLength() + (p[0] - p[2]).GetLength();
        EXPECT_NEAR(r, n.GetLength() / perimeter, 1e-8 * (1 + r));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(LineDistance(c, p[k], p[(k + 1) % 3]), r, 1e-8 * (1 + r));
        }
    }
    // A right triangle: the circumcentre is the hypotenuse's midpoint.
    ASSERT_EQ(GxGetCircumSphereOfTriangle(c, r, GxVec3(1, 1, 1), GxVec3(1, 4, 1), GxVec3(1, 1, 5)), GXOK);
    ExpectVec(c, 1, 2.5, 3, 1e-12);
    EXPECT_NEAR(r, 2.5, 1e-12);
}

TEST(TriangleNormal, AttemptsAndDegenerateTriangles)
{
    GxVec3 n;
    ASSERT_EQ(GxComputeNormalOfTriangle(n, GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)), GXOK);
    ExpectVec(n, 0, 0, 1);
    ASSERT_EQ(GxComputeNormalOfTriangle(n, GxVec3(0, 0, 0), GxVec3(0, 1, 0), GxVec3(1, 0, 0)), GXOK);
    ExpectVec(n, 0, 0, -1);
    // The edges at the first corner are too close to parallel: the second
    // corner answers.
    ASSERT_EQ(GxComputeNormalOfTriangle(n, GxVec3(0, 0, 0), GxVec3(10, 0, 0), GxVec3(0, 5e-5, 0)), GXOK);
    ExpectVec(n, 0, 0, 1);
    // Two points coincide: every attempt meets a zero edge or two opposite
    // edges; n holds the last cross product.
    n.Set(9, 9, 9);
    EXPECT_EQ(GxComputeNormalOfTriangle(n, GxVec3(0, 0, 0), GxVec3(0, 0, 0), GxVec3(1, 2, 3)), GXERR);
    ExpectVec(n, 0, 0, 0, 0);
    // One point three times: no attempt gets as far as a product.
    n.Set(9, 9, 9);
    EXPECT_EQ(GxComputeNormalOfTriangle(n, GxVec3(1, 1, 1), GxVec3(1, 1, 1), GxVec3(1, 1, 1)), GXERR);
    ExpectVec(n, 9, 9, 9, 0);
    // Tiny but well-shaped triangles still get a normal.
    ASSERT_EQ(GxComputeNormalOfTriangle(n, GxVec3(0, 0, 0), GxVec3(2e-5, 0, 0), GxVec3(0, 2e-5, 0)), GXOK);
    ExpectVec(n, 0, 0, 1);
}

TEST(TetNormals, OutwardUnitNormals)
{
    const GxVec3 tet[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    GxVec3 n[4];
    ASSERT_EQ(GxGetNormalOfTet(n, tet), GXOK);
    const double k = 1 / std::sqrt(3.0);
    ExpectVec(n[0], k, k, k, 1e-15);
    ExpectVec(n[1], -1, 0, 0);
    ExpectVec(n[2], 0, -1, 0);
    ExpectVec(n[3], 0, 0, -1);

    // A flat tetrahedron: all four zero.
    const GxVec3 flat[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 1, 0}};
    const GxVec3 *fp[4] = {&flat[0], &flat[1], &flat[2], &flat[3]};
    for (GxVec3 &v : n) {
        v.Set(9, 9, 9);
    }
    EXPECT_EQ(GxGetNormalOfTet(n, fp), GXERR);
    for (const GxVec3 &v : n) {
        ExpectVec(v, 0, 0, 0, 0);
    }

    std::mt19937 rng(42);
    for (int i = 0; i < 200; ++i) {
        GxVec3 t[4];
        if (!RandomTet(rng, t, GxVec3::Origin(), 10.0)) {
            continue;
        }
        const GxVec3 *tp[4] = {&t[0], &t[1], &t[2], &t[3]};
        ASSERT_EQ(GxGetNormalOfTet(n, tp), GXOK);
        for (int f = 0; f < 4; ++f) {
            const GxVec3 &a = t[(f + 1) % 4], &b = t[(f + 2) % 4], &d = t[(f + 3) % 4];
            EXPECT_NEAR(n[f].GetLength(), 1.0, 1e-12);
            EXPECT_NEAR(n[f] * Unit(b - a), 0.0, 1e-9);
            EXPECT_NEAR(n[f] * Unit(d - a), 0.0, 1e-9);
            EXPECT_LT((t[f] - a) * n[f], 0.0);
        }
    }
}

// ---------------------------------------------------------------------------
// Intersections

TEST(TwoSpheres, ExamplesAndRandomCircles)
{
    GxVec3 cen, nom;
    double rad;
    ASSERT_EQ(GxComputeTwoSphereIntersection(cen, nom, rad, GxVec3(0, 0, 0), 1, GxVec3(1, 0, 0), 1), GXOK);
    ExpectVec(cen, 0.5, 0, 0);
    ExpectVec(nom, 1, 0, 0);
    EXPECT_NEAR(rad, std::sqrt(0.75), 1e-15);
    // Sphere 1 touching sphere 2 from inside: a circle of radius 0.
    ASSERT_EQ(GxComputeTwoSphereIntersection(cen, nom, rad, GxVec3(0, 0, 0), 1, GxVec3(1, 0, 0), 2), GXOK);
    ExpectVec(cen, -1, 0, 0);
    EXPECT_EQ(rad, 0.0);

    struct Refused {
        GxVec3 c2;
        double r1, r2;
    } refused[] = {
        {GxVec3(2, 0, 0), 1, 1},     // touching from outside
        {GxVec3(3, 0, 0), 1, 1},     // apart
        {GxVec3(0.5, 0, 0), 1, 0.2}, // inside without contact
        {GxVec3(1, 0, 0), 2, 1},     // sphere 2 touching sphere 1 from inside
        {GxVec3(0, 0, 0), 1, 1},     // one centre
        {GxVec3(0, 0, 0), 1, 3},     {GxVec3(5e-6, 0, 0), 1, 1}, {GxVec3(1, 0, 0), kNaN, 1},
    };
    for (const Refused &f : refused) {
        cen.Set(9, 9, 9);
        rad = -1;
        EXPECT_EQ(GxComputeTwoSphereIntersection(cen, nom, rad, GxVec3(0, 0, 0), f.r1, f.c2, f.r2), GXERR)
            << f.c2.Txt("%g %g %g") << " " << f.r1 << " " << f.r2;
        ExpectVec(cen, 9, 9, 9, 0);
        EXPECT_EQ(rad, -1);
    }

    std::mt19937 rng(51);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 500; ++i) {
        const GxVec3 c1 = RandomVec(rng, -1e3, 1e3), c2 = c1 + RandomVec(rng, -10, 10);
        const double D = (c2 - c1).GetLength();
        const double r1 = 0.1 + 10 * unit(rng);
        const double r2 = std::fabs(D - r1) + (D + r1 - std::fabs(D - r1)) * (0.01 + 0.98 * unit(rng));
        ASSERT_EQ(GxComputeTwoSphereIntersection(cen, nom, rad, c1, r1, c2, r2), GXOK);
        // Points of the circle lie on both spheres.
        const GxVec3 a = Unit(nom.GetArbitraryPerpendicularVector()), b = nom ^ a;
        for (double t : {0.0, 1.0, 2.5, 4.0}) {
            const GxVec3 q = cen + rad * (std::cos(t) * a + std::sin(t) * b);
            EXPECT_NEAR((q - c1).GetLength(), r1, 1e-9 * (1 + r1 + D));
            EXPECT_NEAR((q - c2).GetLength(), r2, 1e-9 * (1 + r2 + D));
        }
    }
}

TEST(TwoSpheres, InsideTangencyGivesAPointNotNaN)
{
    // Sphere 1 inside sphere 2 touching it: h = -r1 in exact arithmetic,
    // rounding pushes r1^2 - h^2 below zero in many cases.
    std::mt19937 rng(52);
    std::uniform_real_distribution<double> unit(0, 1);
    int negativeBeforeClamp = 0;
    for (int i = 0; i < 500; ++i) {
        const GxVec3 c1 = RandomVec(rng, -1e3, 1e3), c2 = c1 + RandomVec(rng, -10, 10);
        const double D = (c2 - c1).GetLength();
        if (D < 0.1) {
            continue;
        }
        const double r1 = 0.1 + 10 * unit(rng);
        const double r2 = r1 + D;
        const double h = (r1 * r1 + D * D - r2 * r2) / (2.0 * D);
        negativeBeforeClamp += (r1 * r1 - h * h < 0.0) ? 1 : 0;
        GxVec3 cen, nom;
        double rad = -1;
        ASSERT_EQ(GxComputeTwoSphereIntersection(cen, nom, rad, c1, r1, c2, r2), GXOK) << i;
        EXPECT_FALSE(std::isnan(rad)) << i;
        EXPECT_GE(rad, 0.0);
        EXPECT_LT(rad, 1e-6 * (r1 + r2));
        const GxVec3 touch = c1 - r1 * Unit(c2 - c1);
        ExpectVec(cen, touch.x(), touch.y(), touch.z(), 1e-9 * (1 + c1.GetLength()));
    }
    EXPECT_GT(negativeBeforeClamp, 50);
}

TEST(ThreeSpheres, ExampleAndRandomCommonPoints)
{
    GxVec3 x1, x2;
    const double s = std::sqrt(0.5);
    ASSERT_EQ(GxComputeThreeSphereIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(1, 0, 0), 1, GxVec3(0, 1, 0), 1),
              GXOK);
    EXPECT_NEAR(x1.x(), 0.5, 1e-12);
    EXPECT_NEAR(x1.y(), 0.5, 1e-12);
    EXPECT_NEAR(std::fabs(x1.z()), s, 1e-12);
    ExpectVec(x2, 0.5, 0.5, -x1.z(), 1e-12);

    // Refused: a pair apart, centres in one line (parallel planes), spheres
    // whose common circle misses the third.
    x1.Set(9, 9, 9);
    EXPECT_EQ(GxComputeThreeSphereIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(5, 0, 0), 1, GxVec3(0, 1, 0), 1),
              GXERR);
    EXPECT_EQ(GxComputeThreeSphereIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(1, 0, 0), 1, GxVec3(0.5, 0, 0), 1),
              GXERR);
    EXPECT_EQ(GxComputeThreeSphereIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(1, 0, 0), 1, GxVec3(0.5, 0, 3), 2.1),
              GXERR);
    ExpectVec(x1, 9, 9, 9, 0);

    // Spheres through a chosen point P: the answers are P and its mirror
    // image in the plane of the centres.
    std::mt19937 rng(53);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        const GxVec3 off = RandomVec(rng, -100, 100);
        const GxVec3 c[3] = {off + RandomVec(rng, -5, 5), off + RandomVec(rng, -5, 5), off + RandomVec(rng, -5, 5)};
        const GxVec3 n = (c[1] - c[0]) ^ (c[2] - c[0]);
        if (n.GetLength() < 2.0) {
            continue;
        }
        const GxVec3 un = Unit(n);
        const GxVec3 p = off + RandomVec(rng, -5, 5);
        const double h = (p - c[0]) * un;
        if (std::fabs(h) < 0.5) {
            continue;
        }
        const GxVec3 mirror = p - 2.0 * h * un;
        ASSERT_EQ(GxComputeThreeSphereIntersection(x1, x2, c[0], (p - c[0]).GetLength(), c[1], (p - c[1]).GetLength(),
                                                   c[2], (p - c[2]).GetLength()),
                  GXOK)
            << i;
        const bool direct = (x1 - p).GetLength() < (x1 - mirror).GetLength();
        const GxVec3 &w1 = direct ? p : mirror, &w2 = direct ? mirror : p;
        ExpectVec(x1, w1.x(), w1.y(), w1.z(), 1e-7);
        ExpectVec(x2, w2.x(), w2.y(), w2.z(), 1e-7);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

TEST(SphereLine, CrossingTangentAndMiss)
{
    GxVec3 x1, x2;
    ASSERT_EQ(GxComputeSphereLineIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(-2, 0, 0), GxVec3(2, 0, 0)), GXOK);
    ExpectVec(x1, 1, 0, 0);
    ExpectVec(x2, -1, 0, 0);
    x1.Set(9, 9, 9);
    EXPECT_EQ(GxComputeSphereLineIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(-2, 1, 0), GxVec3(2, 1, 0)), GXERR);
    EXPECT_EQ(GxComputeSphereLineIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(-2, 2, 0), GxVec3(2, 2, 0)), GXERR);
    EXPECT_EQ(GxComputeSphereLineIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(0, 0, 0), GxVec3(0, 0, 0)), GXERR);
    ExpectVec(x1, 9, 9, 9, 0);

    std::mt19937 rng(61);
    CheckRandomLineCrossings<GxVec3>(rng,
                                     [](const GxVec3 &c, double r, const GxVec3 &p1, const GxVec3 &p2, GxVec3 &xa,
                                        GxVec3 &xb) { return GxComputeSphereLineIntersection(xa, xb, c, r, p1, p2); });
}

TEST(SphereLine, LinesGivenByFarPoints)
{
    // The line through f = c + d n (n across the line's direction v) crosses
    // at f +- sqrt(r^2 - d^2) v; it is given by two points far from f.
    struct Case {
        GxVec3 c;
        double r, d;
        GxVec3 v, across;
        FarLine line;
    } cases[] = {
        {GxVec3(1e6 + 0.123, 2e6 + 0.456, 0.789), 0.1, 0.05, GxVec3(1, 2, 3), GxVec3(0, 0, 1), {-1e6, 1e6}},
        {GxVec3(0, 0, 0), 1, 0.5, GxVec3(1, 0, 0), GxVec3(0, 0, 1), {1e8, 1e8 + 1}},
        {GxVec3(-3e3, 4e3, 1e3), 2e-3, 1e-3, GxVec3(2, -1, 2), GxVec3(1, 1, 0), {1e6, -1e6}},
        {GxVec3(5e7, -5e7, 1e7), 3, 2.5, GxVec3(0, 1, 1), GxVec3(1, 0, 0), {-1e7, 1e8}},
    };
    for (const Case &t : cases) {
        const GxVec3 v = Unit(t.v), n = Unit(v ^ t.across);
        const GxVec3 f = t.c + t.d * n;
        const GxVec3 half = (Along(t.line) * std::sqrt(t.r * t.r - t.d * t.d)) * v;
        GxVec3 p1, p2, x1(9, 9, 9), x2;
        t.line.Points(f, v, p1, p2);
        ASSERT_EQ(GxComputeSphereLineIntersection(x1, x2, t.c, t.r, p1, p2), GXOK) << t.r;
        for (const GxVec3 &x : {x1, x2}) {
            EXPECT_NEAR((x - t.c).GetLength(), t.r, 1e-6 * t.r) << t.r;
        }
        ExpectVec(x1 - f, half.x(), half.y(), half.z(), 1e-6 * t.r);
        ExpectVec(x2 - f, -half.x(), -half.y(), -half.z(), 1e-6 * t.r);
    }
}

TEST(CircleLine, CrossingTangentAndMiss)
{
    GxVec2 x[2];
    ASSERT_EQ(GxComputeCircleLineIntersection(x, GxVec2(0, 0), 1, GxVec2(-2, 0), GxVec2(2, 0)), GXOK);
    ExpectVec(x[0], 1, 0);
    ExpectVec(x[1], -1, 0);
    const GxVec2 tangent[2] = {{-2, 1}, {2, 1}};
    ASSERT_EQ(GxComputeCircleLineIntersection(x, GxVec2(0, 0), 1, tangent), GXOK);
    ExpectVec(x[0], 0, 1);
    ExpectVec(x[1], 0, 1);
    x[0].Set(9, 9);
    EXPECT_EQ(GxComputeCircleLineIntersection(x, GxVec2(0, 0), 1, GxVec2(-2, 1.5), GxVec2(2, 1.5)), GXERR);
    EXPECT_EQ(GxComputeCircleLineIntersection(x, GxVec2(0, 0), 1, GxVec2(0.5, 0), GxVec2(0.5, 5e-6)), GXERR);
    ExpectVec(x[0], 9, 9, 0);

    std::mt19937 rng(62);
    CheckRandomLineCrossings<GxVec2>(
        rng, [](const GxVec2 &c, double r, const GxVec2 &p1, const GxVec2 &p2, GxVec2 &xa, GxVec2 &xb) {
            GxVec2 x[2];
            const GXRESULT res = GxComputeCircleLineIntersection(x, c, r, p1, p2);
            if (res == GXOK) {
                xa = x[0];
                xb = x[1];
            }
            return res;
        });
}

TEST(CircleLine, LinesGivenByFarPoints)
{
    // The line through f = c + d n (n = v turned left) crosses at
    // f +- sqrt(r^2 - d^2) v; it is given by two points far from f.
    struct Case {
        GxVec2 c;
        double r, d;
        GxVec2 v;
        FarLine line;
    } cases[] = {
        {GxVec2(0, 0), 1, 0.5, GxVec2(1, 0), {1e8, 1e8 + 1}},
        {GxVec2(1e3 + 0.5, -2e3), 0.25, 0.1, GxVec2(3, 4), {-1e6, 3e6}},
        {GxVec2(-5e4, 7e4), 1e-3, 4e-4, GxVec2(-1, 2), {1e6, -1e6}},
        {GxVec2(0.3, -0.2), 2, 1.5, GxVec2(1, 1), {-1e7, 1e7}},
    };
    for (const Case &t : cases) {
        const GxVec2 v = t.v / t.v.GetLength(), n(-v.y(), v.x());
        const GxVec2 f = t.c + t.d * n;
        const GxVec2 half = (Along(t.line) * std::sqrt(t.r * t.r - t.d * t.d)) * v;
        GxVec2 p1, p2, x[2];
        t.line.Points(f, v, p1, p2);
        ASSERT_EQ(GxComputeCircleLineIntersection(x, t.c, t.r, p1, p2), GXOK) << t.r;
        for (const GxVec2 &q : x) {
            EXPECT_NEAR((q - t.c).GetLength(), t.r, 1e-6 * t.r) << t.r;
        }
        ExpectVec(x[0] - f, half.x(), half.y(), 1e-6 * t.r);
        ExpectVec(x[1] - f, -half.x(), -half.y(), 1e-6 * t.r);
    }
}

TEST(CircleTangent, TouchPointsFromOutside)
{
    GxVec2 x[2];
    ASSERT_EQ(GxComputeCircleTangentPoint(x, GxVec2(0, 0), 1, GxVec2(2, 0)), GXOK);
    ExpectVec(x[0], 0.5, std::sqrt(3.0) / 2, 1e-15);
    ExpectVec(x[1], 0.5, -std::sqrt(3.0) / 2, 1e-15);
    ASSERT_EQ(GxComputeCircleTangentPoint(x, GxVec2(1, 1), 1, GxVec2(1, 2)), GXOK);
    ExpectVec(x[0], 1, 2);
    ExpectVec(x[1], 1, 2);
    x[0].Set(9, 9);
    EXPECT_EQ(GxComputeCircleTangentPoint(x, GxVec2(0, 0), 1, GxVec2(0.5, 0)), GXERR);
    EXPECT_EQ(GxComputeCircleTangentPoint(x, GxVec2(0, 0), 0, GxVec2(0, 0)), GXERR);
    ExpectVec(x[0], 9, 9, 0);

    std::mt19937 rng(63);
    for (int i = 0; i < 300; ++i) {
        const GxVec2 c = RandomVec2(rng, -100, 100), p = c + RandomVec2(rng, -20, 20);
        const double r = 0.1 + (i % 10);
        if ((p - c).GetLength() <= r) {
            continue;
        }
        ASSERT_EQ(GxComputeCircleTangentPoint(x, c, r, p), GXOK);
        for (const GxVec2 &q : x) {
            EXPECT_NEAR((q - c).GetLength(), r, 1e-9 * 100);
            EXPECT_NEAR((q - c) * (p - q), 0.0, 1e-8 * 100);
        }
        // x[0] lies to the left of the way from the centre to p.
        EXPECT_GE((p - c) ^ (x[0] - c), 0.0);
    }
}

TEST(CylinderLine, CrossingsAndRefusals)
{
    GxVec3 x[2];
    ASSERT_EQ(
        GxCalculateCylinderLineIntersection(x, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, GxVec3(-2, 0, 5), GxVec3(2, 0, 5)),
        GXOK);
    ExpectVec(x[0], 1, 0, 5);
    ExpectVec(x[1], -1, 0, 5);
    ASSERT_EQ(
        GxCalculateCylinderLineIntersection(x, GxVec3(3, 3, 0), GxVec3(3, 3, 1), 1, GxVec3(1, 3, 7), GxVec3(5, 3, 7)),
        GXOK);
    ExpectVec(x[0], 4, 3, 7);
    ExpectVec(x[1], 2, 3, 7);
    // Tangent line: its point twice.
    ASSERT_EQ(
        GxCalculateCylinderLineIntersection(x, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, GxVec3(-2, 1, 5), GxVec3(2, 1, 5)),
        GXOK);
    ExpectVec(x[0], 0, 1, 5);
    ExpectVec(x[1], 0, 1, 5);

    struct Refused {
        GxVec3 a1, a2, p1, p2;
        const char *why;
    } refused[] = {
        {GxVec3(0, 0, 0), GxVec3(0, 0, 1), GxVec3(-2, 3, 5), GxVec3(2, 3, 5), "miss"},
        {GxVec3(0, 0, 0), GxVec3(0, 0, 1), GxVec3(0.5, 0, 0), GxVec3(0.5, 0, 4), "parallel inside"},
        {GxVec3(0, 0, 0), GxVec3(0, 0, 1), GxVec3(1, 0, 0), GxVec3(1, 0, 4), "parallel on the surface"},
        {GxVec3(0, 0, 0), GxVec3(0, 0, 1), GxVec3(0.5, 0, 0), GxVec3(0.5, 1e-7, 4), "nearly parallel"},
        {GxVec3(0, 0, 0), GxVec3(0, 0, 1), GxVec3(0.5, 0, 0), GxVec3(0.5, 0, 0), "line of one point"},
        {GxVec3(0, 0, 0), GxVec3(0, 0, 0), GxVec3(-2, 0, 0), GxVec3(2, 0, 0), "degenerate axis"},
        {GxVec3(1, 1, 1), GxVec3(1, 1, 1 + 1e-6), GxVec3(-2, 1, 1), GxVec3(2, 1, 1), "short axis"},
    };
    for (const Refused &f : refused) {
        x[0].Set(9, 9, 9);
        EXPECT_EQ(GxCalculateCylinderLineIntersection(x, f.a1, f.a2, 1, f.p1, f.p2), GXERR) << f.why;
        ExpectVec(x[0], 9, 9, 9, 0);
    }

    // Random cylinders and lines: the answers lie on the line at distance
    // r from the axis.
    std::mt19937 rng(64);
    int crossed = 0;
    for (int i = 0; i < 300; ++i) {
        const GxVec3 a1 = RandomVec(rng, -100, 100), a2 = a1 + RandomVec(rng, -10, 10);
        const GxVec3 p1 = a1 + RandomVec(rng, -10, 10), p2 = p1 + RandomVec(rng, -10, 10);
        const double r = 0.5 + (i % 5);
        const GxVec3 u = Unit(a2 - a1), v = Unit(p2 - p1);
        if ((u ^ v).GetLength() < 1e-2) {
            continue;
        }
        // Closed form: the distance between the two lines decides.
        const double gap = std::fabs((p1 - a1) * Unit(u ^ v));
        if (std::fabs(gap - r) < 1e-6) {
            continue;
        }
        const GXRESULT res = GxCalculateCylinderLineIntersection(x, a1, a2, r, p1, p2);
        ASSERT_EQ(res, gap < r ? GXOK : GXERR) << i;
        if (res == GXOK) {
            for (const GxVec3 &q : x) {
                EXPECT_NEAR(LineDistance(q, a1, a2), r, 1e-7 * 100);
                EXPECT_NEAR(LineDistance(q, p1, p2), 0.0, 1e-7 * 100);
            }
            ++crossed;
        }
    }
    EXPECT_GT(crossed, 30);
}

TEST(CylinderLine, LinesGivenByFarPoints)
{
    // The axis runs through a1 along u; n is across it, the line runs along v
    // across n through f = a1 + s u + d n, so it passes the axis at distance
    // d at f and crosses at f +- (sqrt(r^2 - d^2) / |vn|) v, with vn the part
    // of v across the axis. The line is given by two points far from f.
    struct Case {
        GxVec3 a1, u, across;
        double tilt, s, r, d;
        FarLine line;
    } cases[] = {
        {GxVec3(0, 0, 0), GxVec3(0, 0, 1), GxVec3(0, 1, 0), 0, 5, 1, 0.3, {-1e8, -1e8 - 1}},
        {GxVec3(1e3, 2e3, -5e2), GxVec3(1, 2, 2), GxVec3(2, -1, 0), 0.5, 5, 0.7, 0.4, {-1e6, 2e6}},
        {GxVec3(-2e4, 1e4, 3e4), GxVec3(0, 1, 0), GxVec3(1, 0, 1), -2, -1, 2e-3, 1.2e-3, {1e6, -3e6}},
    };
    for (const Case &t : cases) {
        const GxVec3 u = Unit(t.u), n = Unit(t.across - (t.across * u) * u);
        const GxVec3 v = Unit(t.tilt * u + (u ^ n));
        const GxVec3 vn = v - (v * u) * u;
        const GxVec3 f = t.a1 + t.s * u + t.d * n;
        const GxVec3 half = (Along(t.line) * std::sqrt(t.r * t.r - t.d * t.d) / vn.GetLength()) * v;
        GxVec3 p1, p2, x[2];
        t.line.Points(f, v, p1, p2);
        ASSERT_EQ(GxCalculateCylinderLineIntersection(x, t.a1, t.a1 + t.u, t.r, p1, p2), GXOK) << t.r;
        for (const GxVec3 &q : x) {
            EXPECT_NEAR(((q - t.a1) ^ u).GetLength(), t.r, 1e-6 * t.r) << t.r;
        }
        ExpectVec(x[0] - f, half.x(), half.y(), half.z(), 1e-6 * t.r);
        ExpectVec(x[1] - f, -half.x(), -half.y(), -half.z(), 1e-6 * t.r);
    }
}

TEST(RoundShapesAndLines, NaNAndOverflowAreRefused)
{
    // A radius that is not a number or whose square overflows, and a line
    // point that is not a number: refused, the outputs untouched.
    const double inf = std::numeric_limits<double>::infinity();
    for (double r : {kNaN, 1e200}) {
        GxVec3 x1(9, 9, 9), x2;
        EXPECT_EQ(GxComputeSphereLineIntersection(x1, x2, GxVec3(0, 0, 0), r, GxVec3(-2, 0, 0), GxVec3(2, 0, 0)), GXERR)
            << r;
        ExpectVec(x1, 9, 9, 9, 0);
        GxVec2 x[2] = {{9, 9}, {9, 9}};
        EXPECT_EQ(GxComputeCircleLineIntersection(x, GxVec2(0, 0), r, GxVec2(-2, 0.5), GxVec2(2, 0.5)), GXERR) << r;
        ExpectVec(x[0], 9, 9, 0);
        GxVec3 y[2] = {{9, 9, 9}, {9, 9, 9}};
        EXPECT_EQ(GxCalculateCylinderLineIntersection(y, GxVec3(0, 0, 0), GxVec3(0, 0, 1), r, GxVec3(-2, 0.3, 5),
                                                      GxVec3(2, 0.3, 5)),
                  GXERR)
            << r;
        ExpectVec(y[0], 9, 9, 9, 0);
    }
    for (double bad : {kNaN, inf}) {
        GxVec3 x1(9, 9, 9), x2;
        EXPECT_EQ(GxComputeSphereLineIntersection(x1, x2, GxVec3(0, 0, 0), 1, GxVec3(-2, bad, 0), GxVec3(2, 0, 0)),
                  GXERR)
            << bad;
        ExpectVec(x1, 9, 9, 9, 0);
        GxVec2 x[2] = {{9, 9}, {9, 9}};
        EXPECT_EQ(GxComputeCircleLineIntersection(x, GxVec2(0, 0), 1, GxVec2(-2, bad), GxVec2(2, 0.5)), GXERR) << bad;
        ExpectVec(x[0], 9, 9, 0);
        GxVec3 y[2] = {{9, 9, 9}, {9, 9, 9}};
        EXPECT_EQ(GxCalculateCylinderLineIntersection(y, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, GxVec3(-2, bad, 5),
                                                      GxVec3(2, 0.3, 5)),
                  GXERR)
            << bad;
        ExpectVec(y[0], 9, 9, 9, 0);
    }
}

// ---------------------------------------------------------------------------
// The same cases scaled

namespace {

// The circle of three points and its radius.
ScaledCase CircumCircleCase(GxVec2 p1, GxVec2 p2, GxVec2 p3)
{
    return [=](GxScaleAnswer &a) {
        GxVec2 c;
        double r;
        const GXRESULT res = GxGetCircumCircle(c, r, a.Scaled(p1), a.Scaled(p2), a.Scaled(p3));
        a.Add(res);
        if (res == GXOK) {
            a.AddPoint(c);
            a.AddLength(r);
        }
    };
}

// Every sphere form of a tetrahedron; GXOK when all of them answer.
ScaledCase TetSpheresCase(const GxVec3 (&tet)[4])
{
    const std::vector<GxVec3> t(tet, tet + 4);
    return [=](GxScaleAnswer &a) {
        const GxVec3 s[4] = {a.Scaled(t[0]), a.Scaled(t[1]), a.Scaled(t[2]), a.Scaled(t[3])};
        const GxVec3 *ptr[4] = {&s[0], &s[1], &s[2], &s[3]};
        GxVec3 c[3];
        double r[6];
        const GXRESULT res[6] = {GxGetCircumSphere(c[0], r[0], s),    GxGetCircumSphere(c[1], r[1], ptr),
                                 GxGetInscribedSphere(c[2], r[2], s), GxGetCircumSphereRadius(r[3], s),
                                 GxGetCircumSphereRadius(r[4], ptr),  GxGetInscribedSphereRadius(r[5], ptr)};
        const bool all = std::all_of(res, res + 6, [](GXRESULT one) { return one == GXOK; });
        a.Add(all);
        if (all) {
            for (const GxVec3 &x : c) {
                a.AddPoint(x);
            }
            for (double x : r) {
                a.AddLength(x);
            }
        }
    };
}

ScaledCase SphereLineCase(GxVec3 c, double r, GxVec3 p1, GxVec3 p2)
{
    return [=](GxScaleAnswer &a) {
        GxVec3 x1, x2;
        const GXRESULT res = GxComputeSphereLineIntersection(x1, x2, a.Scaled(c), a.s * r, a.Scaled(p1), a.Scaled(p2));
        a.Add(res);
        if (res == GXOK) {
            a.AddPoint(x1);
            a.AddPoint(x2);
        }
    };
}

ScaledCase CircleLineCase(GxVec2 c, double r, GxVec2 p1, GxVec2 p2)
{
    return [=](GxScaleAnswer &a) {
        GxVec2 x[2];
        const GXRESULT res = GxComputeCircleLineIntersection(x, a.Scaled(c), a.s * r, a.Scaled(p1), a.Scaled(p2));
        a.Add(res);
        if (res == GXOK) {
            a.AddPoint(x[0]);
            a.AddPoint(x[1]);
        }
    };
}

ScaledCase CylinderLineCase(GxVec3 a1, GxVec3 a2, double r, GxVec3 p1, GxVec3 p2)
{
    return [=](GxScaleAnswer &a) {
        GxVec3 x[2];
        const GXRESULT res =
            GxCalculateCylinderLineIntersection(x, a.Scaled(a1), a.Scaled(a2), a.s * r, a.Scaled(p1), a.Scaled(p2));
        a.Add(res);
        if (res == GXOK) {
            a.AddPoint(x[0]);
            a.AddPoint(x[1]);
        }
    };
}

} // namespace

TEST(SpheresAndCircles, ScaledCasesGiveScaledAnswers)
{
    const GxVec3 unitTet[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const GxVec3 farTet[4] = {
        {1e3, -2e3, 5e2}, {1e3 + 0.01, -2e3, 5e2}, {1e3, -2e3 + 0.012, 5e2 + 0.003}, {1e3 + 0.002, -2e3, 5e2 + 0.01}};
    const GxVec3 smallTet[4] = {{0.1, 0.2, 0.3}, {0.1003, 0.2, 0.3}, {0.1, 0.2004, 0.3}, {0.1001, 0.2001, 0.3002}};
    const struct {
        const char *what;
        ScaledCase run;
    } cases[] = {
        {"circle of an obtuse triangle", CircumCircleCase(GxVec2(0, 0), GxVec2(4, 0), GxVec2(2, 0.5))},
        {"circle of a right triangle at 5e4",
         CircumCircleCase(GxVec2(5e4, 5e4), GxVec2(5e4 + 1, 5e4), GxVec2(5e4, 5e4 + 1))},
        {"circle of a 1 cm triangle at 1e3",
         CircumCircleCase(GxVec2(1e3, -7e2), GxVec2(1e3 + 0.01, -7e2 + 0.002), GxVec2(1e3 + 0.004, -7e2 + 0.009))},
        {"circle of a small triangle",
         CircumCircleCase(GxVec2(0.25, 0.75), GxVec2(0.2501, 0.75), GxVec2(0.25, 0.7502))},
        {"spheres of a unit tetrahedron", TetSpheresCase(unitTet)},
        {"spheres of a 1 cm tetrahedron at 1e3", TetSpheresCase(farTet)},
        {"spheres of a small tetrahedron", TetSpheresCase(smallTet)},
        {"sphere and line", SphereLineCase(GxVec3(0, 0, 0), 1, GxVec3(-2, 0.5, 0), GxVec3(2, 0.5, 0.25))},
        {"sphere and far line",
         SphereLineCase(GxVec3(1e6, 2e6, 0.75), 0.1, GxVec3(-1e6, 2e6 + 0.05, 0.75), GxVec3(3e6, 2e6 + 0.05, 0.75))},
        {"circle and line", CircleLineCase(GxVec2(0, 0), 1, GxVec2(-2, 0.5), GxVec2(2, 0.25))},
        {"circle and far line", CircleLineCase(GxVec2(0, 0), 1, GxVec2(1e8, 0.5), GxVec2(1e8 + 1, 0.5))},
        {"cylinder and line",
         CylinderLineCase(GxVec3(3, 3, 0), GxVec3(3, 3, 1), 1, GxVec3(1, 3, 7), GxVec3(5, 3.5, 7.5))},
        {"cylinder and far line",
         CylinderLineCase(GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, GxVec3(1e8, 0.3, 5), GxVec3(1e8 + 1, 0.3, 5))},
    };
    for (const auto &c : cases) {
        ExpectSameAtScale(c.what, c.run);
    }
}

// Sines, cosines and sums of unit vectors are dimensionless: with the
// tolerance set for a large model they must not refuse well-shaped input.
TEST(TriangleSpheres, UnitVectorsWhateverTheTolerance)
{
    {
        GxTestTolerance guard(0.1);
        // The angle at p1 is 178 degrees: its bisector is the sum of two unit
        // vectors of length 0.035.
        const GxVec3 p1(0, 0, 0), p2(-100, 1.75, 0), p3(100, 1.75, 0);
        GxVec3 c;
        double r = 0;
        ASSERT_EQ(GxGetInscribedSphereOfTriangle(c, r, p1, p2, p3), GXOK);
        const double a = (p2 - p3).GetLength(), b = (p3 - p1).GetLength(), d = (p1 - p2).GetLength();
        const double area = ((p2 - p1) ^ (p3 - p1)).GetLength() / 2;
        EXPECT_NEAR(r, 2 * area / (a + b + d), 1e-9);
        EXPECT_NEAR(LineDistance(c, p1, p2), r, 1e-9);
        EXPECT_NEAR(LineDistance(c, p2, p3), r, 1e-9);
        EXPECT_NEAR(LineDistance(c, p3, p1), r, 1e-9);
        GxVec3 n;
        ASSERT_EQ(GxComputeNormalOfTriangle(n, GxVec3(0, 0, 0), GxVec3(100, 0, 0), GxVec3(50, 2, 0)), GXOK);
        ExpectVec(n, 0, 0, 1, 1e-15);
        // A flat tetrahedron: from its centroid the side faces are seen at
        // small angles, but their outward sides are still told apart.
        const GxVec3 t[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {2, 2, 0.3}};
        GxVec3 nom[4];
        ASSERT_EQ(GxGetNormalOfTet(nom, t), GXOK);
        for (int f = 0; f < 4; ++f) {
            EXPECT_NEAR(nom[f].GetLength(), 1.0, 1e-12);
            EXPECT_LT((t[f] - t[(f + 1) % 4]) * nom[f], 0.0) << f;
        }
        // A line 2 degrees from the cylinder's axis crosses it far away.
        const double s = std::sin(2 * GxPi / 180), k = std::cos(2 * GxPi / 180);
        GxVec3 x[2];
        ASSERT_EQ(GxCalculateCylinderLineIntersection(x, GxVec3(0, 0, 0), GxVec3(0, 0, 10), 1, GxVec3(0.5, 0, 0),
                                                      GxVec3(0.5 + 10 * s, 0, 10 * k)),
                  GXOK);
        ExpectVec(x[0], 1, 0, 0.5 * k / s, 1e-9);
        ExpectVec(x[1], -1, 0, -1.5 * k / s, 1e-9);
    }
    {
        // Three spheres whose planes of contact meet at 3 degrees, with the
        // tolerance at 1 for centres 100 apart: the common points are P and
        // its mirror image in the plane of the centres.
        GxTestTolerance guard(1.0);
        const double t = 3 * GxPi / 180;
        const GxVec3 c1(0, 0, 0), c2(100, 0, 0), c3(100 * std::cos(t), 100 * std::sin(t), 0), p(40, 3, 60);
        GxVec3 x1, x2;
        ASSERT_EQ(GxComputeThreeSphereIntersection(x1, x2, c1, (p - c1).GetLength(), c2, (p - c2).GetLength(), c3,
                                                   (p - c3).GetLength()),
                  GXOK);
        ExpectVec(x1.z() > 0 ? x1 : x2, 40, 3, 60, 1e-6);
        ExpectVec(x1.z() > 0 ? x2 : x1, 40, 3, -60, 1e-6);
    }
}

// The insphere of a triangle is also asked 2^20 times larger, where the
// tolerance scaled alike exceeds a unit length. It steps from two corners
// along their unit bisectors: by a step of 1 that was refused there as
// shorter than the tolerance, and rounded otherwise at 2^13 (its values
// were compared within 1e-9); by a unit length as the tolerance measures
// it, the answers scale bit for bit.
TEST(TriangleSpheres, SameAnswersAtEveryScale)
{
    struct Case {
        const char *name;
        GxVec3 p[4];
    } cases[] = {
        {"regular", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"far", {{1e3, 2e3, 3e3}, {1e3 + 1, 2e3, 3e3}, {1e3, 2e3 + 1, 3e3 + 0.5}, {1e3 + 0.2, 2e3, 3e3 + 1}}},
        {"flat", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {2, 2, 0.3}}},
        {"obtuse", {{0, 0, 0}, {-10, 0.175, 0}, {10, 0.175, 0}, {0, 0.1, 5}}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}}},
        {"NaN", {{0, 0, 0}, {1, 0, 0}, {0, NAN, 0}, {0, 0, 1}}},
    };
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            GxVec3 p[4];
            for (int k = 0; k < 4; ++k) {
                p[k] = a.Scaled(c.p[k]);
            }
            GxVec3 n(0, 0, 0);
            a.Add(GxComputeNormalOfTriangle(n, p[0], p[1], p[2]));
            a.Add(n.x()); // a unit vector: no length
            a.Add(n.y());
            a.Add(n.z());
            GxVec3 nom[4] = {n, n, n, n};
            a.Add(GxGetNormalOfTet(nom, p));
            for (const GxVec3 &v : nom) {
                a.Add(v.x());
                a.Add(v.y());
                a.Add(v.z());
            }
            const double r3 = (p[3] - p[0]).GetLength();
            GxVec3 x1(0, 0, 0), x2(0, 0, 0);
            a.Add(GxComputeThreeSphereIntersection(x1, x2, p[0], r3, p[1], (p[3] - p[1]).GetLength(), p[2],
                                                   (p[3] - p[2]).GetLength()));
            a.AddPoint(x1);
            a.AddPoint(x2);
            GxVec3 x[2] = {GxVec3(0, 0, 0), GxVec3(0, 0, 0)};
            a.Add(GxCalculateCylinderLineIntersection(x, p[0], p[1], r3 / 2, p[2], p[3]));
            a.AddPoint(x[0]);
            a.AddPoint(x[1]);
        });
        const auto insphere = [&c](GxScaleAnswer &a) {
            GxVec3 cen(0, 0, 0);
            double r = 0;
            a.Add(GxGetInscribedSphereOfTriangle(cen, r, a.Scaled(c.p[0]), a.Scaled(c.p[1]), a.Scaled(c.p[2])));
            a.AddPoint(cen);
            a.AddLength(r);
        };
        ExpectSameAtScale(c.name, insphere);
        ExpectSameAtScale(c.name, insphere, 0.0, {GxTestScaleAboveUnitLength()});
    }
}
