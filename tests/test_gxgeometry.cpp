// Tests of the vectors, the tolerance rules, the text ring, the box tests,
// attitudes and rotations.
#include "gxgeometry.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Checks the vector classes, the tolerance rules, the process-wide text ring, the box tests,
// attitudes, rotations and segment tests against worked cases, with kTol as the tolerance the
// cases are written for. Boundaries are probed on both sides: at exactly kTol, at half of it and
// at twice it. Several tests change process-wide state: the tolerance through GxTestTolerance or
// GxSetToleranceFromDimension, GxCoordSysModel and GxAtt3's compatibility level. The Attitude
// fixture and SetToleranceFromDimension put their settings back at the end. The ring tests first
// wrap the ring to learn where it starts, and the scale tests require identical answers at every
// scale.
constexpr double kTol = 1e-5;

} // namespace

TEST(Vec3, EqualityAtTheToleranceBoundary)
{
    const GxVec3 o(0, 0, 0);
    struct Case {
        double dx;
        GXBOOL equal;
    } cases[] = {
        {kTol, GXFALSE},           // squared distance exactly the squared tolerance
        {kTol / 2, GXTRUE},        // half the tolerance
        {kTol * 0.999999, GXTRUE}, // just below
        {kTol * 1.000001, GXFALSE},
    };
    for (const Case &c : cases) {
        const GxVec3 p(c.dx, 0, 0);
        // Equality is strict at the boundary, and == and != must stay complementary for both
        // GxVec3 and GxVec2.
        EXPECT_EQ(o == p, c.equal) << c.dx;
        EXPECT_EQ(o != p, c.equal == GXTRUE ? GXFALSE : GXTRUE) << c.dx;
        const GxVec2 a(0, 0), b(c.dx, 0);
        EXPECT_EQ(a == b, c.equal) << c.dx;
        EXPECT_EQ(a != b, c.equal == GXTRUE ? GXFALSE : GXTRUE) << c.dx;
    }
}

TEST(Vec3, NormalizeRefusesDegenerateVectors)
{
    struct Case {
        GxVec3 in;
        GXRESULT res;
        GxVec3 out;
    } cases[] = {
        {GxVec3(0, 0, 0), GXERR, GxVec3(0, 0, 0)},       {GxVec3(1e-6, 0, 0), GXERR, GxVec3(1e-6, 0, 0)},
        {GxVec3(kTol, 0, 0), GXERR, GxVec3(kTol, 0, 0)}, // at most: refused
        {GxVec3(2e-5, 0, 0), GXOK, GxVec3(1, 0, 0)},     {GxVec3(0, 3, 4), GXOK, GxVec3(0, 0.6, 0.8)},
    };
    for (Case &c : cases) {
        EXPECT_EQ(c.in.Normalize(), c.res);
        // An eps of 0 requires a refused vector to be left exactly as it was.
        ExpectVec(c.in, c.out.x(), c.out.y(), c.out.z(), 0.0);
    }
    GxVec2 v(1e-6, 0);
    EXPECT_EQ(v.Normalize(), GXERR);
    // GxVec2 also refuses a length of 1e-6 and leaves x unchanged.
    EXPECT_EQ(v.x(), 1e-6);
}

TEST(Vec3, IsNormalizedIncludesBothEnds)
{
    EXPECT_EQ(GxVec3(1 + kTol / 2, 0, 0).IsNormalized(), GXTRUE);
    EXPECT_EQ(GxVec3(1 - kTol / 2, 0, 0).IsNormalized(), GXTRUE);
    // A deviation of 0.001 from unit length is refused in either direction.
    EXPECT_EQ(GxVec3(1.001, 0, 0).IsNormalized(), GXFALSE);
    EXPECT_EQ(GxVec3(0.999, 0, 0).IsNormalized(), GXFALSE);
}

// A unit length is dimensionless: a tolerance set for a large model does
// not widen it, nor a small one narrow it.
TEST(Vec3, IsNormalizedWhateverTheTolerance)
{
    for (const double tolerance : {0.1, 1e-5, 1e-9}) {
        GxTestTolerance guard(tolerance);
        // Even under a tolerance of 0.1, lengths 1.09 and 0.95 are refused. Even under 1e-9,
        // deviations of about half and a fifth of GxRelativeTolerance are accepted; 0.6 with 0.8 -
        // r/4 has length about 1 - 0.2 r.
        EXPECT_EQ(GxVec3(1.09, 0, 0).IsNormalized(), GXFALSE) << tolerance;
        EXPECT_EQ(GxVec3(0, 0.95, 0).IsNormalized(), GXFALSE) << tolerance;
        EXPECT_EQ(GxVec3(0, 0, 1 + GxRelativeTolerance / 2).IsNormalized(), GXTRUE) << tolerance;
        EXPECT_EQ(GxVec3(0.6, 0.8 - GxRelativeTolerance / 4, 0).IsNormalized(), GXTRUE) << tolerance;
    }
}

// The cross product of unit vectors is normalised unless the sine of their
// angle is at most the dimensionless bound, whatever the tolerance.
TEST(Vec3, NormalOfUnitEdgesWhateverTheTolerance)
{
    for (const double tolerance : {0.1, 1e-5, 1e-9}) {
        GxTestTolerance guard(tolerance);
        GxVec3 nom(9, 9, 9);
        // Edges of 100 and 50 at about 2.3 degrees.
        EXPECT_EQ(gxgeometry_detail::NormalOfUnitEdges(nom, GxVec3(100, 0, 0), GxVec3(50, 2, 0)), GXOK) << tolerance;
        ExpectVec(nom, 0, 0, 1, 1e-15);
        GxVec3 straight(9, 9, 9);
        // A sine of about 1e-6 between the edges is refused.
        EXPECT_EQ(gxgeometry_detail::NormalOfUnitEdges(straight, GxVec3(1, 0, 0), GxVec3(1, 1e-6, 0)), GXERR)
            << tolerance;
        GxVec3 sum(0.6, 0.8, 0);
        EXPECT_EQ(GxNormalizeDimensionless(sum), GXOK);
        GxVec3 tiny(0, 3e-6, 4e-6);
        // A vector of length 5e-6 is refused even when the tolerance is 1e-9, so the bound does
        // not follow the tolerance; it is also left untouched.
        EXPECT_EQ(GxNormalizeDimensionless(tiny), GXERR);
        ExpectVec(tiny, 0, 3e-6, 4e-6, 0);
    }
}

// A vector with a component that is not a finite number has no direction:
// it is refused and left as it was.
TEST(Vec3, NormalizeDimensionlessRefusesWhatIsNoNumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const GxVec3 cases[] = {GxVec3(nan, 0, 0), GxVec3(0.6, nan, 0.8), GxVec3(0, -inf, 0), GxVec3(inf, inf, 1)};
    for (const GxVec3 &c : cases) {
        GxVec3 v = c;
        EXPECT_EQ(GxNormalizeDimensionless(v), GXERR) << c.x() << " " << c.y() << " " << c.z();
        // memcmp compares the bits, because NaN fields never compare equal.
        EXPECT_EQ(std::memcmp(&v, &c, sizeof v), 0) << c.x() << " " << c.y() << " " << c.z();
    }
}

TEST(Vec3, PlaneRotations)
{
    GxVec3 a(1, 0, 0), b(1, 0, 0), c(0, 1, 0);
    // Quarter turns: RotateXY takes x to y, RotateXZ takes x to z, and RotateYZ takes y to z.
    a.RotateXY(GxPi / 2);
    b.RotateXZ(GxPi / 2);
    c.RotateYZ(GxPi / 2);
    ExpectVec(a, 0, 1, 0);
    ExpectVec(b, 0, 0, 1);
    ExpectVec(c, 0, 0, 1);
}

TEST(Vec3, ArbitraryPerpendicularVector)
{
    // Each expected vector has a zero dot product with its input, for example 0.001 * -1000 + 1000
    // * 0.001 = 0; a zero vector gives zero.
    ExpectVec(GxVec3(1, 2, 0).GetArbitraryPerpendicularVector(), -2, 1, 0);
    ExpectVec(GxVec3(0.001, 0, 1000).GetArbitraryPerpendicularVector(), -1000, 0, 0.001);
    ExpectVec(GxVec3(1, 1, 1).GetArbitraryPerpendicularVector(), 0, -1, 1);
    ExpectVec(GxVec3(0, 0, 0).GetArbitraryPerpendicularVector(), 0, 0, 0);
    EXPECT_EQ(GxVec3(-3, 2, 1).GetLongestDimension(), 3);
}

TEST(Vec3, ArithmeticAndProducts)
{
    const GxVec3 a(1, 2, 3), b(4, 5, 6);
    ExpectVec(a + b, 5, 7, 9);
    ExpectVec(a - b, -3, -3, -3);
    ExpectVec(-a, -1, -2, -3);
    ExpectVec(a * 2.0, 2, 4, 6);
    ExpectVec(2.0 * a, 2, 4, 6);
    ExpectVec(b / 2.0, 2, 2.5, 3);
    // The dot product is 4 + 10 + 18 = 32, and the cross product is (2*6 - 3*5, 3*4 - 1*6, 1*5 -
    // 2*4).
    EXPECT_EQ(a * b, 32);
    ExpectVec(a ^ b, -3, 6, -3);
    // The 2D ^ gives a scalar whose sign shows the turn: x to y gives +1 and y to x gives -1.
    EXPECT_EQ(GxVec2(1, 0) ^ GxVec2(0, 1), 1);
    EXPECT_EQ(GxVec2(0, 1) ^ GxVec2(1, 0), -1);
    // Parsing from texts: "abc" gives 0 and leading spaces are allowed.
    const GxVec3 t("1.5", "abc", " -2");
    ExpectVec(t, 1.5, 0, -2, 0);
    GxVec3 d(1, 2, 3);
    d.DivX(2);
    d.DivY(4);
    d.DivZ(3);
    ExpectVec(d, 0.5, 0.5, 1, 0);
    EXPECT_EQ(d.GetValue()[2], 1.0);
    d[1] = 7;
    EXPECT_EQ(d.y(), 7);
    // Indexing with long and with size_t, on mutable and const vectors, reaches the same
    // components.
    const long li = 2;
    const size_t si = 0;
    EXPECT_EQ(d[li], 1.0);
    EXPECT_EQ(static_cast<const GxVec3 &>(d)[si], 0.5);
}

TEST(Vec3, InPlaceMembers)
{
    struct Case {
        const char *name;
        void (*edit)(GxVec3 &);
        GxVec3 want;
    } cases[] = {
        {"+=", [](GxVec3 &v) { v += GxVec3(1, -1, 0.5); }, GxVec3(3, 3, 8.5)},
        {"-=", [](GxVec3 &v) { v -= GxVec3(1, -1, 0.5); }, GxVec3(1, 5, 7.5)},
        {"/=", [](GxVec3 &v) { v /= 4.0; }, GxVec3(0.5, 1, 2)},
        {"AddX AddY AddZ",
         [](GxVec3 &v) {
             v.AddX(1);
             v.AddY(2);
             v.AddZ(3);
         },
         GxVec3(3, 6, 11)},
        {"SubX SubY SubZ",
         [](GxVec3 &v) {
             v.SubX(1);
             v.SubY(2);
             v.SubZ(3);
         },
         GxVec3(1, 2, 5)},
        {"SetX SetY SetZ",
         [](GxVec3 &v) {
             v.SetX(-1);
             v.SetY(-2);
             v.SetZ(-3);
         },
         GxVec3(-1, -2, -3)},
        {"Set from texts", [](GxVec3 &v) { v.Set("7", "x", "  -0.5e1"); }, GxVec3(7, 0, -5)},
    };
    for (const Case &c : cases) {
        // Every case edits a fresh (2,4,8), so each expected value is that vector after one edit.
        GxVec3 v(2, 4, 8);
        c.edit(v);
        EXPECT_EQ(v.x(), c.want.x()) << c.name;
        EXPECT_EQ(v.y(), c.want.y()) << c.name;
        EXPECT_EQ(v.z(), c.want.z()) << c.name;
    }
    GxVec3 d(1, 2, 3);
    // += returns the vector itself, so calls can be chained.
    GxVec3 &same = (d += GxVec3(0, 0, 0));
    EXPECT_EQ(&same, &d);

    GxVec2 a("1.5", "abc");
    EXPECT_EQ(a.x(), 1.5);
    EXPECT_EQ(a.y(), 0);
    a.Set(" 3", "-4");
    EXPECT_EQ(a.y(), -4);
    a += GxVec2(1, 1);
    a /= 2.0;
    EXPECT_EQ(a.x(), 2);
    EXPECT_EQ(a.y(), -1.5);
    const double xy[2] = {6, 7};
    // GetXY copies the array into a: x becomes 6, and y is then overwritten with 8.
    a.GetXY(xy);
    a.SetY(8);
    EXPECT_EQ(a.x(), 6);
    EXPECT_EQ(a.y(), 8);
    // 2a - a/2 - a/2 is a again, so b is (6,8).
    const GxVec2 b = 2.0 * a - a / 2.0 + (-a) * 0.5;
    EXPECT_EQ(b.x(), 6);
    EXPECT_EQ(b.y(), 8);
    EXPECT_EQ(GxVec2(1, 2) * GxVec2(3, 4), 11);
    EXPECT_EQ(GxVec2(3, 4).GetLength(), 5);
}

TEST(Vec3, UnitVectorComparesTheLengthItself)
{
    struct Case {
        double length;
        double want; // the length that comes back
    } cases[] = {
        {5e-6, 5e-6}, // below the tolerance: unchanged
        {kTol * 0.99, kTol * 0.99},
        {kTol, 1}, // exactly the tolerance: normalised
        {2e-5, 1},
    };
    for (const Case &c : cases) {
        // GxUnitVector normalises a length of exactly kTol, while Normalize refuses it; shorter
        // vectors come back unchanged.
        ExpectVec(GxUnitVector(GxVec3(0, 0, c.length)), 0, 0, c.want, 0);
        EXPECT_EQ(GxUnitVector(GxVec2(c.length, 0)).x(), c.want) << c.length;
    }
    const GxVec2 u = GxUnitVector(GxVec2(3, 4));
    EXPECT_NEAR(u.x(), 0.6, 1e-15);
    EXPECT_NEAR(u.y(), 0.8, 1e-15);
}

TEST(Vec3, SmallHelpers)
{
    EXPECT_STREQ(GxSideToStr(INSIDE), "INSIDE");
    EXPECT_STREQ(GxSideToStr(OUTSIDE), "OUTSIDE");
    EXPECT_STREQ(GxSideToStr(BOUNDARY), "BOUNDARY");
    EXPECT_STREQ(GxSideToStr(UNKNOWNSIDE), "UNKNOWNSIDE");
    // A value outside the enumeration maps to "UNKNOWNSIDE".
    EXPECT_STREQ(GxSideToStr(static_cast<GXSIDE>(7)), "UNKNOWNSIDE");
    EXPECT_EQ(GxDegToRad(180), GxPi);
    EXPECT_EQ(GxInfinity, 1e32);
}

TEST(Vec3, DoubleToIntNeverOverflows)
{
    // Conversion truncates toward zero, saturates at INT_MAX and INT_MIN, and maps NaN to 0.
    EXPECT_EQ(GxDoubleToInt(2.9), 2);
    EXPECT_EQ(GxDoubleToInt(-2.9), -2);
    EXPECT_EQ(GxDoubleToInt(1e300), INT_MAX);
    EXPECT_EQ(GxDoubleToInt(-1e300), INT_MIN);
    EXPECT_EQ(GxDoubleToInt(HUGE_VAL), INT_MAX);
    EXPECT_EQ(GxDoubleToInt(std::nan("")), 0);
}

TEST(Vec3, ClampedArcFunctionsStayInRange)
{
    // Arguments just outside [-1, 1] are clamped to the ends of the range instead of giving NaN.
    EXPECT_EQ(GxClampedAsin(1.0000001), GxPi / 2);
    EXPECT_EQ(GxClampedAsin(-1.0000001), -GxPi / 2);
    EXPECT_EQ(GxClampedAcos(1.0000001), 0.0);
    EXPECT_EQ(GxClampedAcos(-1.0000001), GxPi);
    EXPECT_EQ(GxClampedAsin(0.5), std::asin(0.5));
}

TEST(Vec3, SetToleranceFromDimension)
{
    GxSetToleranceFromDimension(100.0, 1e-6);
    EXPECT_EQ(GxTolerance, 100.0 * 1e-6);
    // The tolerance becomes 100 * 1e-6 = 1e-4, so points 5e-5 apart are now equal.
    EXPECT_EQ(GxVec3(0, 0, 0) == GxVec3(5e-5, 0, 0), GXTRUE);
    // The tolerance is set back to 1e-5 so later tests see the value they are written for.
    GxSetToleranceFromDimension(1.0, 1e-5);
    EXPECT_EQ(GxTolerance, 1e-5);
}

// Coordinates resolve the tolerance up to the magnitude where neighbouring
// doubles lie further apart than it (2^36 at 1e-5, where they lie 2^-16
// apart), at most up to 2^250, and never when they are not finite; the
// refusal says which of the three it is.
TEST(Vec3, CoordinatesResolveTheToleranceUpToTheSpacingOfDoubles)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Worked example: just below 2^36, about 6.87e10, doubles lie 2^-17, about 7.6e-6, apart,
    // which is finer than 1e-5; at 2^36 they lie 2^-16, about 1.5e-5, apart, which is coarser.
    const double edge = std::ldexp(1.0, 36);
    const double range = GxLargestWorkingCoordinate;
    // With a tolerance of 1.0, 4e15 still resolves because doubles there lie 0.5 apart. A
    // tolerance of 1e100 reaches the working limit, which prints as 1.80925e+75. A tolerance of 0
    // refuses even 1.
    const struct {
        double tolerance, magnitude;
        bool resolves;
        const char *line; // the message's second line when refused
    } cases[] = {
        {1e-5, 0.0, true, nullptr},
        {1e-5, -6e10, true, nullptr},
        {1e-5, std::nextafter(edge, 0.0), true, nullptr},
        {1e-5, edge, false,
         "  Coordinates reach 6.87195e+10, where doubles lie further apart than the tolerance 1e-05: "
         "the model is too large.\n"},
        {1e-5, 1e300, false,
         "  Coordinates reach 1e+300, where doubles lie further apart than the tolerance 1e-05: "
         "the model is too large.\n"},
        {1.0, 4e15, true, nullptr},
        {1e100, range, true, nullptr},
        {1e100, std::nextafter(range, inf), false,
         "  Coordinates reach 1.80925e+75, beyond the largest the geometry "
         "works at (1.80925e+75): the model is too large.\n"},
        {1e-5, inf, false, "  A coordinate is not a finite number.\n"},
        {1e-5, -inf, false, "  A coordinate is not a finite number.\n"},
        {1e-5, std::nan(""), false, "  A coordinate is not a finite number.\n"},
        {0.0, 1.0, false,
         "  Coordinates reach 1, where doubles lie further apart than the tolerance 0: the model is "
         "too large.\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.magnitude);
        // Each case runs under its own tolerance.
        GxTestTolerance guard(c.tolerance);
        EXPECT_EQ(GxResolvesTolerance(c.magnitude), c.resolves);
        GXRESULT r = GXERR;
        // The refusal message goes to standard output: the function name on one line and the
        // reason on the next.
        const std::string out = CapturedStdout([&] { r = GxCheckCoordinateMagnitude("Fn", c.magnitude); });
        EXPECT_EQ(r, c.resolves ? GXOK : GXERR);
        EXPECT_EQ(out, c.resolves ? std::string() : std::string("Fn()\n") + c.line);
    }
    const double nan = std::nan("");
    EXPECT_EQ(GxLargestCoordinate(GxVec3(-3, 2, 1)), 3.0);
    // A NaN or infinite component makes the largest coordinate infinite.
    EXPECT_EQ(GxLargestCoordinate(GxVec3(1, nan, 5)), inf);
    EXPECT_EQ(GxLargestCoordinate(GxVec3(1, 2, -inf)), inf);
}

TEST(Vec3, IsInsideDiameter)
{
    const GxVec3 a(-1, 0, 0), b(1, 0, 0);
    // The sphere has diameter ab. A point 0.9 kTol outside it still counts as inside, and one 2
    // kTol outside does not.
    EXPECT_EQ(GxVec3(0, 1, 0).IsInsideDiameter(a, b), GXTRUE);              // on the sphere
    EXPECT_EQ(GxVec3(0, 1 + 0.9 * kTol, 0).IsInsideDiameter(a, b), GXTRUE); // just outside
    EXPECT_EQ(GxVec3(0, 1 + 2 * kTol, 0).IsInsideDiameter(a, b), GXFALSE);
    EXPECT_EQ(GxVec2(0, 1).IsInsideDiameter(GxVec2(-1, 0), GxVec2(1, 0)), GXTRUE);
    EXPECT_EQ(GxVec2(0, 1.1).IsInsideDiameter(GxVec2(-1, 0), GxVec2(1, 0)), GXFALSE);
}

TEST(Vec3, LineMembersForwardToTheLineFunctions)
{
    const GxVec3 a(0, 0, 0), b(2, 0, 0);
    EXPECT_DOUBLE_EQ(GxVec3(1, 3, 0).GetDistanceFromLine(a, b), 3);
    EXPECT_DOUBLE_EQ(GxVec3(5, 4, 0).GetDistanceFromLine(a, b), 4);
    // The distance from (5,4,0) to the line y = 0 is 4, but to the segment it is measured from the
    // end (2,0,0): sqrt(9 + 16) = 5.
    EXPECT_DOUBLE_EQ(GxVec3(5, 4, 0).GetDistanceFromLineSegment(a, b), 5);
    ExpectVec(GxVec3(1, 3, 0).GetNearestPointOnLine(a, b), 1, 0, 0);
    // A degenerate line from a to a gives a itself as the nearest point.
    ExpectVec(GxVec3(1, 3, 0).GetNearestPointOnLine(a, a), 0, 0, 0); // degenerate: a
    EXPECT_EQ(GxVec3(1, 3, 0).IsInBetween(a, b), GXTRUE);
    // (3,0,0) lies beyond b along the segment, so it is not in between.
    EXPECT_EQ(GxVec3(3, 0, 0).IsInBetween(a, b), GXFALSE);
    const GxVec3 ln[2] = {a, b};
    EXPECT_DOUBLE_EQ(GxGetPointLineDistance3(ln, GxVec3(1, 0, 2)), 2);
    const GxVec2 c(0, 0), d(2, 0);
    EXPECT_DOUBLE_EQ(GxVec2(1, 3).GetDistanceFromLine(c, d), 3);
    EXPECT_DOUBLE_EQ(GxVec2(5, 4).GetDistanceFromLineSegment(c, d), 5);
    EXPECT_EQ(GxVec2(1, 3).GetNearestPointOnLine(c, d).x(), 1);
    EXPECT_EQ(GxVec2(1, 3).GetNearestPointOnLine(c, c).y(), 0);
    EXPECT_EQ(GxVec2(1, 3).IsInBetween(c, d), GXTRUE);
}

TEST(BoxTests, WidenedByTheTolerance)
{
    const GxVec3 mn(0, 0, 0), mx(1, 1, 1);
    struct Case {
        GxVec3 p;
        GXBOOL inside;
    } cases[] = {
        {GxVec3(1 + kTol, 0.5, 0.5), GXTRUE}, // exactly the tolerance outside a face
        {GxVec3(-kTol / 2, 0.5, 0.5), GXTRUE},
        {GxVec3(0.5, 0.5, 1 + 2 * kTol), GXFALSE},
        {GxVec3(0.5, -2 * kTol, 0.5), GXFALSE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckInsideBoundingBox3(c.p, mn, mx), c.inside) << c.p.Txt("%g %g %g");
        EXPECT_EQ(c.p.IsInsideBoundingBox(mn, mx), c.inside);
    }
    EXPECT_EQ(GxCheckInsideBoundingBox2(GxVec2(1 + kTol, 0), GxVec2(0, 0), GxVec2(1, 1)), GXTRUE);
    EXPECT_EQ(GxCheckInsideBoundingBox2(GxVec2(1, -2 * kTol), GxVec2(0, 0), GxVec2(1, 1)), GXFALSE);
    EXPECT_EQ(GxVec2(0.5, 0.5).IsInsideBoundingBox(GxVec2(0, 0), GxVec2(1, 1)), GXTRUE);
}

TEST(BoxTests, CollisionAllowsAGapOfTheTolerance)
{
    const GxVec3 mn1(0, 0, 0), mx1(1, 1, 1);
    for (int axis = 0; axis < 3; ++axis) {
        GxVec3 mn2(0, 0, 0), mx2(1, 1, 1);
        // A gap of half the tolerance on each axis still collides, and a gap of twice the
        // tolerance does not, whichever box comes first.
        mn2[axis] = 1 + kTol / 2;
        mx2[axis] = 2;
        EXPECT_EQ(GxCheckBoundingBoxCollision3(mn1, mx1, mn2, mx2), GXTRUE) << axis;
        EXPECT_EQ(GxCheckBoundingBoxCollision3(mn2, mx2, mn1, mx1), GXTRUE) << axis;
        mn2[axis] = 1 + 2 * kTol;
        EXPECT_EQ(GxCheckBoundingBoxCollision3(mn1, mx1, mn2, mx2), GXFALSE) << axis;
        EXPECT_EQ(GxCheckBoundingBoxCollision3(mn2, mx2, mn1, mx1), GXFALSE) << axis;
    }
    EXPECT_EQ(GxCheckBoundingBoxCollision2(GxVec2(0, 0), GxVec2(1, 1), GxVec2(1 + kTol / 2, 0), GxVec2(2, 1)), GXTRUE);
    EXPECT_EQ(GxCheckBoundingBoxCollision2(GxVec2(0, 0), GxVec2(1, 1), GxVec2(0, 1 + 2 * kTol), GxVec2(2, 2)), GXFALSE);
}

// The ring of vector texts is process-wide and hidden; its start is learned
// by running the ring over its end once, which leaves 33 bytes in use.
namespace {

// Three fields of width 10 with two spaces between them make a 32-character text.
const char *const kFmt3 = "%10.6lf %10.6lf %10.6lf";

// Calls Txt until the returned pointer moves backwards, which means the ring has wrapped; that
// pointer is the ring's start. 200 texts of 33 bytes are enough to wrap, and nullptr means the
// ring never wrapped.
const char *RingStartAfterWrap()
{
    const GxVec3 v(1, 2, 3);
    const char *prev = v.Txt(kFmt3);
    for (int i = 0; i < 200; ++i) {
        const char *p = v.Txt(kFmt3);
        if (p < prev) {
            return p;
        }
        prev = p;
    }
    return nullptr;
}

} // namespace

TEST(VectorTexts, WidthAdvanceAndWrap)
{
    const char *start = RingStartAfterWrap();
    ASSERT_NE(start, nullptr);
    const GxVec3 v(1, 2, 3);
    const char *first = v.Txt(kFmt3);
    // Each text takes its length plus one terminating byte, so the second text starts 33 bytes
    // after the first.
    EXPECT_EQ(first, start + 33);
    EXPECT_STREQ(first, "  1.000000   2.000000   3.000000");
    EXPECT_EQ(std::strlen(first), 32u);
    // The text at the start is still intact after a later text was written.
    EXPECT_STREQ(start, "  1.000000   2.000000   3.000000"); // still valid
    const char *two = GxVec2(1, -2).Txt("%10.6lf %10.6lf");
    // The 21-character 2D text starts at 66.
    EXPECT_EQ(two, start + 66);
    EXPECT_STREQ(two, "  1.000000  -2.000000");
    // 88 bytes used; fill the ring to 4090 with 4 texts of 1000 characters
    // (1001 bytes each) and one of 1 (2 bytes).
    const char *p = nullptr;
    for (int i = 0; i < 4; ++i) {
        p = v.Txt("%1000.1lf");
        // Texts of 1000 characters advance the position by 1001 each.
        EXPECT_EQ(p, start + 88 + 1001 * i);
    }
    p = GxVec2(1, 2).Txt("%.0lf");
    EXPECT_EQ(p, start + 88 + 4004);
    EXPECT_STREQ(p, "1");
    // 4090 used: a 32-character text no longer fits and goes to the start.
    EXPECT_EQ(v.Txt(kFmt3), start);
    EXPECT_EQ(v.Txt(kFmt3), start + 33);
}

TEST(VectorTexts, OverflowLeavesTheRingAlone)
{
    const char *start = RingStartAfterWrap();
    ASSERT_NE(start, nullptr);
    const GxVec3 v(1, 2, 3);
    // A text of 1024 characters is too long, so a fixed message comes back instead.
    EXPECT_STREQ(v.Txt("%1024.1lf"), "Cannot print GxVec3.  Buffer Overflow.\n");
    EXPECT_STREQ(GxVec2(1, 2).Txt("%1024.1lf"), "Cannot print GxVec2.  Buffer Overflow.\n");
    const char *p = v.Txt("%1023.1lf"); // 1023 characters still fit
    // The refused texts took no room: the next text still lands at start + 33, and 1023 characters
    // fit.
    EXPECT_EQ(p, start + 33);
    EXPECT_EQ(std::strlen(p), 1023u);
}

// ---------------------------------------------------------------------------
// Attitude and rotation

namespace {

// Restores the coordinate-system settings a test may change.
class Attitude : public testing::Test {
protected:
    void TearDown() override
    {
        // The coordinate model and compatibility level are process-wide, so they are reset after
        // each test for the tests that follow.
        GxCoordSysModel = GXCS_LEFTHANDED;
        GxAtt3::compatibilityLevel = 20140530;
    }
};

void ExpectAngles(const GxAtt3 &a, double h, double p, double b, double eps = 1e-12)
{
    EXPECT_NEAR(a.h(), h, eps);
    EXPECT_NEAR(a.p(), p, eps);
    EXPECT_NEAR(a.b(), b, eps);
}

} // namespace

TEST_F(Attitude, ForwardAndUpFromAngles)
{
    struct Case {
        double h, p, b;
        GxVec3 forward, up;
    } cases[] = {
        {0, 0, 0, GxVec3(0, 0, 1), GxVec3(0, 1, 0)},
        {GxPi / 2, 0, 0, GxVec3(-1, 0, 0), GxVec3(0, 1, 0)},
        {0, GxPi / 2, 0, GxVec3(0, 1, 0), GxVec3(0, 0, -1)},
        {0, 0, GxPi / 2, GxVec3(0, 0, 1), GxVec3(-1, 0, 0)},
    };
    // Worked examples: at zero angles, forward is +z and up is +y. Heading π/2 turns forward to
    // -x, pitch π/2 turns it to +y with up -z, and bank π/2 turns up to -x.
    for (const Case &c : cases) {
        const GxAtt3 a(c.h, c.p, c.b);
        const GxVec3 f = a.GetForwardVector(), u = a.GetUpVector();
        ExpectVec(f, c.forward.x(), c.forward.y(), c.forward.z());
        ExpectVec(u, c.up.x(), c.up.y(), c.up.z());
    }
    const GxAtt3 a(0.3, 0.5, 0);
    // Forward = (-cos p sin h, sin p, cos p cos h).
    ExpectVec(a.GetForwardVector(), -std::cos(0.5) * std::sin(0.3), std::sin(0.5), std::cos(0.5) * std::cos(0.3));
}

TEST_F(Attitude, SetForwardVector)
{
    struct Case {
        GxVec3 v;
        double h, p;
    } cases[] = {
        {GxVec3(0, 0, 5), 0, 0},
        {GxVec3(-1, 0, 0), GxPi / 2, 0},
        {GxVec3(0, 1, 0), 0, GxPi / 2},
        {GxVec3(0, 1.000001, 0), 0, GxPi / 2}, // counts as normalised: y clamped, not NaN
        {GxVec3(0, -1.000001, 0), 0, -GxPi / 2},
        {GxVec3(0, 0, 0), 0, 0},
    };
    // The forward vector's length does not matter, a zero vector gives zero heading and pitch with
    // GXOK, and bank is reset to 0 from its starting value of 1.
    for (const Case &c : cases) {
        GxAtt3 a(1, 1, 1);
        EXPECT_EQ(a.SetForwardVector(c.v), GXOK);
        ExpectAngles(a, c.h, c.p, 0);
    }
    GxAtt3 a;
    a.SetForwardVector(GxVec3(1, -2, 3));
    const GxVec3 want = GxUnitVector(GxVec3(1, -2, 3));
    ExpectVec(a.GetForwardVector(), want.x(), want.y(), want.z());
}

TEST_F(Attitude, SetTwoVectorAndTurns)
{
    GxAtt3 a;
    a.SetTwoVector(GxVec3(0, 0, 1), GxVec3(-1, 0, 0));
    // Up along -x with forward +z is a bank of π/2, as in the previous test.
    ExpectAngles(a, 0, 0, GxPi / 2);
    // An up vector not perpendicular to forward is projected.
    a.SetTwoVector(GxVec3(0, 0, 1), GxVec3(1, 1, 1));
    const GxVec3 want = GxUnitVector(GxVec3(1, 1, 0));
    ExpectVec(a.GetUpVector(), want.x(), want.y(), want.z());

    GxAtt3 y = GxAtt3(0, 0, 0);
    y.YawLeft(0.4);
    // From zero angles, YawLeft adds to the heading and NoseUp adds to the pitch.
    ExpectAngles(y, 0.4, 0, 0);
    GxAtt3 n(0, 0, 0);
    n.NoseUp(0.7);
    ExpectAngles(n, 0, 0.7, 0);
    GxAtt3 s(1, 2, 3);
    s.SetH(0.1);
    s.SetP(0.2);
    s.SetB(0.3);
    s.AddH(1);
    s.AddP(1);
    s.AddB(1);
    // Set then Add: 0.1 + 1, 0.2 + 1, 0.3 + 1.
    ExpectAngles(s, 1.1, 1.2, 1.3, 1e-15);
}

TEST_F(Attitude, MulInverseUndoesMul)
{
    const GxAtt3 a(0.7, -0.4, 1.3);
    GxVec3 v(0.2, -3, 5), w;
    a.Mul(w, v);
    // MulInverse undoes Mul even when the input and output are the same vector.
    a.MulInverse(w, w);
    ExpectVec(w, 0.2, -3, 5);
}

TEST_F(Attitude, RightHandedModel)
{
    GxCoordSysModel = GXCS_RIGHTHANDED;
    const GxAtt3 zero(0, 0, 0);
    // In the right-handed model the zero attitude faces -z.
    ExpectVec(zero.GetForwardVector(), 0, 0, -1);
    GxAtt3 a(1, 1, 1);
    a.SetForwardVector(GxVec3(0, 0, -1));
    ExpectAngles(a, 0, 0, 0);
    // SetTwoVector, Mul and MulInverse must agree at both compatibility levels.
    for (int level : {20140530, 20140529}) {
        GxAtt3::compatibilityLevel = level;
        GxAtt3 b;
        b.SetTwoVector(GxVec3(1, 2, -3), GxVec3(0, 1, 0));
        const GxVec3 want = GxUnitVector(GxVec3(1, 2, -3));
        ExpectVec(b.GetForwardVector(), want.x(), want.y(), want.z());
        GxVec3 v(0.5, 0.1, -2), w;
        b.Mul(w, v);
        b.MulInverse(w, w);
        ExpectVec(w, 0.5, 0.1, -2);
    }
}

TEST(Rotation, AboutAnAxis)
{
    const GxRotation r(0, 0, 2, GxPi / 2);
    GxVec3 axis;
    double angle;
    r.Get(axis, angle);
    // The axis (0,0,2) comes back normalised, exactly.
    ExpectVec(axis, 0, 0, 1, 0);
    EXPECT_EQ(angle, GxPi / 2);
    GxVec3 out;
    // A positive quarter turn about +z takes x to y, and the negative turn takes it to -y.
    EXPECT_EQ(r.RotatePositive(out, GxVec3(1, 0, 0)), GXOK);
    ExpectVec(out, 0, 1, 0);
    EXPECT_EQ(r.RotateNegative(out, GxVec3(1, 0, 0)), GXOK);
    ExpectVec(out, 0, -1, 0);
    // A point on the axis does not move.
    r.RotatePositive(out, GxVec3(0, 0, 4));
    ExpectVec(out, 0, 0, 4);
    GxVec3 same(1, 0, 0);
    // Rotating in place by π takes x to -x.
    GxRotation(GxVec3(0, 0, 1), GxPi).RotatePositive(same, same);
    ExpectVec(same, -1, 0, 0);
}

// ---------------------------------------------------------------------------
// Segment tests

TEST(Segments, Penetration2)
{
    struct Case {
        const char *name;
        GxVec2 p1, p2, q1, q2;
        GXPENETRATION want;
    } cases[] = {
        {"crossing", {0, 0}, {2, 0}, {1, -1}, {1, 1}, GXCROSSING},
        {"touching", {0, 0}, {2, 0}, {1, 0}, {1, 1}, GXTOUCHING},
        {"touching other way", {1, 0}, {1, 1}, {0, 0}, {2, 0}, GXTOUCHING},
        {"shared end", {0, 0}, {1, 0}, {1, 0}, {1, 1}, GXSHAREDENDPOINT},
        {"shared end within tolerance", {0, 0}, {1, 0}, {1 + 5e-6, 0}, {1, 1}, GXSHAREDENDPOINT},
        {"overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, GXOVERLAPPING},
        {"apart by box", {0, 0}, {1, 0}, {2, 0}, {3, 0}, GXAPART},
        {"parallel lines", {0, 0}, {1, 1}, {0, 0.5}, {0.5, 1}, GXAPART},
        {"crossing beyond an end", {0, 0}, {2, 0}, {3, -1}, {2.5, 1}, GXAPART},
    };
    // Worked example, crossing beyond an end: q runs from (3,-1) to (2.5,1) and meets y = 0 at x =
    // 2.75, past p's end at x = 2, so the segments are apart.
    for (const Case &c : cases) {
        EXPECT_EQ(GxGetLinePenetration2(c.p1, c.p2, c.q1, c.q2), c.want) << c.name;
    }
}

TEST(Segments, Penetration3)
{
    EXPECT_EQ(GxGetLinePenetration3(GxVec3(0, 0, 0), GxVec3(1, 1, 0), GxVec3(1, 0, 0.001), GxVec3(0, 1, 0.001)),
              GXAPART);
    // Skew segments about 0.2 apart whose nearest points lie within both.
    EXPECT_EQ(GxGetLinePenetration3(GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(1, 0, 0), GxVec3(0, 1, 0.5)), GXCROSSING);
    EXPECT_EQ(GxGetLinePenetration3(GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0)), GXTOUCHING);
    EXPECT_EQ(GxGetLinePenetration3(GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(1, 0, 0), GxVec3(3, 0, 0)), GXOVERLAPPING);
    EXPECT_EQ(GxGetLinePenetration3(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0)),
              GXSHAREDENDPOINT);
    EXPECT_EQ(GxGetLinePenetration3(GxVec3(0, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 0.5, 0), GxVec3(0.5, 1, 0)), GXAPART);
}

TEST(Segments, Penetration3OfAnySizeAndPlace)
{
    // Crossing and touching segments in a plane, and segments on one line,
    // scaled by size and moved to at.
    for (const double size : {1.0, 1e-3, 1e-4}) {
        // Every size is combined with every offset up to 1e6, and each pattern must give the same
        // answer.
        for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, -1e3, 2e3), GxVec3(1e6, 1e6, 1e6)}) {
            auto pen = [size, &at](const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2) {
                return GxGetLinePenetration3(at + p1 * size, at + p2 * size, at + q1 * size, at + q2 * size);
            };
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at.x());
            EXPECT_EQ(pen(GxVec3(0, 0, 0), GxVec3(2, 0, 1), GxVec3(1, -1, 0.5), GxVec3(1, 1, 0.5)), GXCROSSING);
            EXPECT_EQ(pen(GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 1)), GXTOUCHING);
            EXPECT_EQ(pen(GxVec3(0, 0, 0), GxVec3(2, 2, 0), GxVec3(1, 1, 0), GxVec3(3, 3, 0)), GXOVERLAPPING);
            EXPECT_EQ(pen(GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(3, -1, 0), GxVec3(2.5, 1, 0)), GXAPART);
        }
    }
}

TEST(Segments, SameAnswersAtEveryScale)
{
    const GxTwoLinesCase cases[] = {
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}},
        {"skew", {0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0.5}},
        {"touching", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 1}},
        {"shared end", {0, 0, 0}, {1, 0, 0}, {1 + 5e-6, 0, 0}, {1, 1, 0}},
        {"overlapping", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}},
        {"parallel", {0, 0, 0}, {1, 1, 0}, {0, 0.5, 0}, {0.5, 1, 0}},
        {"nearly parallel", {0, 0, 0}, {1, 0, 0}, {0, 1e-5, 0}, {1, 1.5e-5, 0}},
        {"almost one line", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 4e-6, 0}},
        {"centimetre", {0, 0, 0}, {1e-2, 0, 0}, {5e-3, -5e-3, 1e-3}, {5e-3, 5e-3, -1e-3}},
        {"short", {0, 0, 0}, {1e-3, 0, 0}, {5e-4, -5e-4, 0}, {5e-4, 5e-4, 0}},
        {"far", {1e3, 2e3, 0}, {1e3 + 1, 2e3, 0}, {1e3 + 0.5, 2e3 - 1, 0}, {1e3 + 0.5, 2e3 + 1, 0}},
        {"degenerate", {0, 0, 0}, {1, 0, 0}, {0.5, 0.5, 0}, {0.5, 0.5, 0}},
        {"NaN", {0, 0, 0}, {1, 0, 0}, {0.5, NAN, 0}, {0.5, 1, 0}},
    };
    for (const GxTwoLinesCase &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            // Scaled returns the case name and its four scaled points.
            const auto [name, p1, p2, q1, q2] = c.Scaled(a);
            a.Add(GxGetLinePenetration3(p1, p2, q1, q2));
            a.Add(GxGetLinePenetration2(p1.xy(), p2.xy(), q1.xy(), q2.xy()));
            GxVec2 x(0, 0);
            a.Add(GxGetLineIntersection2(x, p1.xy(), p2.xy(), q1.xy(), q2.xy()));
            a.AddPoint(x);
            a.Add(GxCheckLineOverlap2(p1.xy(), p2.xy() - p1.xy(), q1.xy(), q2.xy() - q1.xy()));
            a.Add(GxCheckLineOverlap3(p1, p2 - p1, q1, q2 - q1));
            a.Add(GxIsLineSegIntersectionReliable2(p1.xy(), p2.xy(), q1.xy(), q2.xy()));
            const GxVec3 poly[4] = {p1, p2, q1, q2};
            a.Add(GxPointEdgeDistanceIsWithinRangeOf((p1 + q2) / 2.0, 4, poly, 0.01));
            a.Add(p1 == q1);
            a.Add(p2.xy() == q1.xy());
            GxVec3 u = q2 - q1;
            a.Add(u.Normalize());
            a.Add(u.x()); // normalised: no length
            a.Add(u.IsNormalized());
            a.Add(GxUnitVector(q2 - q1).y()); // unit, or zero when degenerate
            a.Add(q1.IsInsideDiameter(p1, p2));
            a.Add(GxCheckBoundingBoxCollision3(p1, p2, q1, q2));
            a.Add(GxCheckInsideBoundingBox2(q1.xy(), p1.xy(), p2.xy()));
        });
    }
}

// A sine is dimensionless: lines about 2 degrees apart are two lines, also
// when the tolerance has been set for a large model.
TEST(Segments, LineOverlapWhateverTheTolerance)
{
    GxTestTolerance guard(0.1);
    // Under a tolerance of 0.1, directions about 2 degrees apart still give two distinct lines.
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(10, 0), GxVec2(1, 0.035)), GXFALSE);
    EXPECT_EQ(GxCheckLineOverlap3(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(10, 0, 0), GxVec3(1, 0, 0.035)), GXFALSE);
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(10, 0.05), GxVec2(-3, 0)), GXFALSE);
    // Opposite directions along one line still overlap, in 2D and in 3D.
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(10, 0), GxVec2(-3, 0)), GXTRUE);
    EXPECT_EQ(GxCheckLineOverlap3(GxVec3(0, 0, 0), GxVec3(2, 2, 2), GxVec3(10, 10, 10), GxVec3(1, 1, 1)), GXTRUE);
}

TEST(Segments, LineIntersection2)
{
    GxVec2 out(9, 9);
    EXPECT_EQ(GxGetLineIntersection2(out, GxVec2(0, 0), GxVec2(1, 0), GxVec2(0, 1), GxVec2(1, 1)), GXERR);
    // Parallel lines are refused and out is left as it was.
    EXPECT_EQ(out.x(), 9);
    // A first segment of length 1e-6 gives no line and is refused.
    EXPECT_EQ(GxGetLineIntersection2(out, GxVec2(0, 0), GxVec2(1e-6, 0), GxVec2(0, 0), GxVec2(0, 1)), GXERR);
    EXPECT_EQ(out.y(), 9);
    EXPECT_EQ(GxGetLineIntersection2(out, GxVec2(0, 0), GxVec2(2, 2), GxVec2(0, 2), GxVec2(2, 0)), GXOK);
    EXPECT_NEAR(out.x(), 1, 1e-15);
    EXPECT_NEAR(out.y(), 1, 1e-15);
    // The intersection (0,5) lies beyond both segments, so the full lines are intersected.
    EXPECT_EQ(GxGetLineIntersection2(out, GxVec2(0, 0), GxVec2(0, 1), GxVec2(3, 5), GxVec2(4, 5)), GXOK);
    EXPECT_NEAR(out.x(), 0, 1e-15);
    EXPECT_NEAR(out.y(), 5, 1e-15);
}

TEST(Segments, LineOverlap)
{
    // Equal points overlap whatever the directions.
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(1, 1), GxVec2(1, 0), GxVec2(1, 1), GxVec2(0, 1)), GXTRUE);
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(5, 0), GxVec2(-2, 0)), GXTRUE);
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(5, 1), GxVec2(-2, 0)), GXFALSE);
    // A zero direction on the first line gives no overlap.
    EXPECT_EQ(GxCheckLineOverlap2(GxVec2(0, 0), GxVec2(0, 0), GxVec2(0, 0), GxVec2(1, 0)), GXFALSE);
    EXPECT_EQ(GxCheckLineOverlap3(GxVec3(1, 1, 1), GxVec3(1, 0, 0), GxVec3(1, 1, 1), GxVec3(0, 1, 0)), GXTRUE);
    EXPECT_EQ(GxCheckLineOverlap3(GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(3, 3, 3), GxVec3(2, 2, 2)), GXTRUE);
    EXPECT_EQ(GxCheckLineOverlap3(GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(3, 3, 3.1), GxVec3(2, 2, 2)), GXFALSE);
    // A second direction of length 1e-6 is refused.
    EXPECT_EQ(GxCheckLineOverlap3(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(3, 0, 0), GxVec3(0, 0, 1e-6)), GXFALSE);
}

TEST(Segments, IntersectionReliability)
{
    // Crossing at right angles is reliable; a second segment lying on the same line further along
    // is not.
    EXPECT_EQ(GxIsLineSegIntersectionReliable2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(0.5, -1), GxVec2(0.5, 1)), GXTRUE);
    EXPECT_EQ(GxIsLineSegIntersectionReliable2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(2, 0), GxVec2(3, 0)), GXFALSE);
    // Parallel, 1/50 of the length apart: still reliable.
    EXPECT_EQ(GxIsLineSegIntersectionReliable2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(0, 0.02), GxVec2(1, 0.02)), GXTRUE);
    // Parallel segments 1/200 of their length apart are not reliable.
    EXPECT_EQ(GxIsLineSegIntersectionReliable2(GxVec2(0, 0), GxVec2(1, 0), GxVec2(0, 0.005), GxVec2(1, 0.005)),
              GXFALSE);
    // A zero-length first segment is not reliable.
    EXPECT_EQ(GxIsLineSegIntersectionReliable2(GxVec2(0, 0), GxVec2(0, 0), GxVec2(0, 0), GxVec2(1, 0)), GXFALSE);
}

TEST(Segments, PointEdgeDistanceRelativeToEdgeLength)
{
    const GxVec3 square[4] = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0)};
    // 0.2 from the line y = 0, edge length 2: within 0.1 of it, not within 0.05.
    EXPECT_EQ(GxPointEdgeDistanceIsWithinRangeOf(GxVec3(1, 0.2, 0), 4, square, 0.1), GXTRUE);
    // The distance is divided by the edge length: 0.2 / 2 = 0.1, which is within 0.1 but not
    // within 0.05.
    EXPECT_EQ(GxPointEdgeDistanceIsWithinRangeOf(GxVec3(1, 0.2, 0), 4, square, 0.05), GXFALSE);
    // Measured to the line, not the segment.
    EXPECT_EQ(GxPointEdgeDistanceIsWithinRangeOf(GxVec3(9, 0.1, 0), 4, square, 0.1), GXTRUE);
}
