// Tests of GxPlane: normal storage, sides and distances, line and segment
// crossings, projections, and planes from triangles and best fits.
#include "gxgeometry_plane.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The message GetNearestPoint prints when the normal is zero. Both overloads print it, so the test
// compares each captured output with this one string.
const char kNearestPointMessage[] = "GxPlane::GetNearestPoint()\n  Normal is not set (or zero vector is given)!\n";

} // namespace

TEST(Plane, SetNormalisesUnlessDegenerate)
{
    // The normal (0, 0, 2) is stored divided by its length as (0, 0, 1), while the origin is kept
    // as given.
    GxPlane pl(GxVec3(1, 2, 3), GxVec3(0, 0, 2));
    ExpectVec(pl.GetNormal(), 0, 0, 1);
    ExpectVec(pl.GetOrigin(), 1, 2, 3);
    pl.SetNormal(GxVec3(3, 4, 0));
    // (3, 4, 0) has length 5, so it is stored as (0.6, 0.8, 0).
    ExpectVec(pl.GetNormal(), 0.6, 0.8, 0);

    // A zero normal cannot be scaled to unit length and stays (0, 0, 0), which is what the failing
    // projections below rely on.
    pl.Set(GxVec3(0, 0, 0), GxVec3(0, 0, 0));
    ExpectVec(pl.GetNormal(), 0, 0, 0);
    GxVec3 out(9, 9, 9);
    GXRESULT res = GXOK;
    // With the zero normal the output overload returns GXERR, prints its message and leaves out at
    // (9, 9, 9).
    std::string printed = CapturedStdout([&] { res = pl.GetNearestPoint(out, GxVec3(1, 1, 1)); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, kNearestPointMessage);
    ExpectVec(out, 9, 9, 9);
    GxVec3 nearest(9, 9, 9);
    // The value-returning overload prints the same message and gives (0, 0, 0) instead of a
    // projection.
    printed = CapturedStdout([&] { nearest = pl.GetNearestPoint(GxVec3(1, 1, 1)); });
    ExpectVec(nearest, 0, 0, 0);
    EXPECT_EQ(printed, kNearestPointMessage);
    res = GXOK;
    printed = CapturedStdout([&] { res = pl.GetNearestPointHighPrecision(out, GxVec3(1, 1, 1)); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxPlane::GetNearestPointHighPrecision()\n  Normal is not set (or zero vector is given)!\n");
}

TEST(Plane, CoordinatePlanes)
{
    ExpectVec(GxPlane::XYPlane().GetNormal(), 0, 0, 1);
    ExpectVec(GxPlane::XZPlane().GetNormal(), 0, 1, 0);
    ExpectVec(GxPlane::YZPlane().GetNormal(), 1, 0, 0);
    ExpectVec(GxPlane::YZPlane().GetOrigin(), 0, 0, 0);
}

// With the default tolerance, points with |z| = 5e-6 count as on the plane (side 0) and z = 2e-5
// does not, so GetSideOfPlane and CheckOnPlane must agree case by case.
TEST(Plane, SidesDistancesAndOnPlane)
{
    const GxPlane xy = GxPlane::XYPlane();
    struct Case {
        GxVec3 p;
        int side;
        GXBOOL on;
    } cases[] = {
        {{0, 0, 1}, 1, GXFALSE},    {{0, 0, -1}, -1, GXFALSE},  {{1, 1, 5e-6}, 0, GXTRUE},
        {{1, 2, 2e-5}, 1, GXFALSE}, {{1, 2, -5e-6}, 0, GXTRUE}, {{3, -4, 0}, 0, GXTRUE},
    };
    for (const Case &c : cases) {
        // Streaming z names the failing case, since z alone tells the cases apart.
        EXPECT_EQ(xy.GetSideOfPlane(c.p), c.side) << c.p.z();
        EXPECT_EQ(xy.CheckOnPlane(c.p), c.on) << c.p.z();
    }
    // The distance is unsigned: a point 3 below the plane gives 3, not -3.
    EXPECT_DOUBLE_EQ(xy.GetDistance(GxVec3(1, 2, -3)), 3.0);
    ExpectVec(xy.GetNearestPoint(GxVec3(1, 2, 3)), 1, 2, 0);
}

TEST(Plane, LineIntersection)
{
    const GxPlane xy = GxPlane::XYPlane();
    GxVec3 out(7, 7, 7);
    // The line from (0, 0, 1) along (0, 0, -2) meets z = 0 at the origin, whatever the direction's
    // length.
    ASSERT_EQ(xy.GetIntersection(out, GxVec3(0, 0, 1), GxVec3(0, 0, -2)), GXOK);
    ExpectVec(out, 0, 0, 0);
    out = GxVec3(7, 7, 7);
    // A direction along the plane is refused, and so is one whose z component of 1e-6 falls within
    // the plain test's tolerance. Neither failure touches out.
    EXPECT_EQ(xy.GetIntersection(out, GxVec3(0, 0, 1), GxVec3(1, 0, 0)), GXERR);
    EXPECT_EQ(xy.GetIntersection(out, GxVec3(0, 0, 1), GxVec3(1, 0, 1e-6)), GXERR);
    ExpectVec(out, 7, 7, 7);
    // The high-precision version accepts the near-parallel direction. It solves 1 + t * 1e-6 = 0,
    // so t = -1e6 and x = t * 1 = -1e6.
    ASSERT_EQ(xy.GetIntersectionHighPrecision(out, GxVec3(0, 0, 1), GxVec3(1, 0, 1e-6)), GXOK);
    EXPECT_NEAR(out.z(), 0.0, 1e-5);
    EXPECT_NEAR(out.x(), -1e6, 1e-3); // far back along the line
    // A parallel direction and a zero direction are still refused by the high-precision version.
    EXPECT_EQ(xy.GetIntersectionHighPrecision(out, GxVec3(0, 0, 1), GxVec3(1, 0, 0)), GXERR);
    EXPECT_EQ(xy.GetIntersectionHighPrecision(out, GxVec3(0, 0, 1), GxVec3(0, 0, 0)), GXERR);
    // Along a direction only its cosine with the normal counts, not its
    // length.
    ASSERT_EQ(xy.GetIntersectionAlongDirection(out, GxVec3(0, 0, 1), GxVec3(0, 0, -1e-7)), GXOK);
    ExpectVec(out, 0, 0, 0);
    // The cosine here is 6e-5 / 3 = 2e-5, which is accepted. The hit is at t = -1 / 6e-5, so x =
    // 3t = -5e4.
    ASSERT_EQ(xy.GetIntersectionAlongDirection(out, GxVec3(0, 0, 1), GxVec3(3, 0, 6e-5)), GXOK);
    ExpectVec(out, -5e4, 0, 0, 1e-9);
    out = GxVec3(7, 7, 7);
    // A cosine of 3e-6 / 3 = 1e-6 is too small and is refused. A zero or NaN direction is refused
    // too, and out stays untouched throughout.
    EXPECT_EQ(xy.GetIntersectionAlongDirection(out, GxVec3(0, 0, 1), GxVec3(3, 0, 3e-6)), GXERR);
    EXPECT_EQ(xy.GetIntersectionAlongDirection(out, GxVec3(0, 0, 1), GxVec3(0, 0, 0)), GXERR);
    EXPECT_EQ(xy.GetIntersectionAlongDirection(out, GxVec3(0, 0, 1), GxVec3(0, 0, NAN)), GXERR);
    ExpectVec(out, 7, 7, 7);
}

TEST(Plane, SegmentPenetration)
{
    const GxPlane xy = GxPlane::XYPlane();
    struct Case {
        GxVec3 p1, p2;
        GXRESULT result;
    } cases[] = {
        {{0, 0, 1}, {0, 0, -1}, GXOK},         {{1, 2, -3}, {1, 2, 1}, GXOK},
        {{0, 0, 1}, {0, 0, 0}, GXERR},         // an end on the plane
        {{0, 0, 1}, {0, 0, 2}, GXERR},         // both above
        {{0, 0, 0.001}, {0, 0, 0.002}, GXERR}, // product below the tolerance, still one side
        {{0, 0, 0}, {1, 0, 0}, GXERR},         // lying in the plane
    };
    // The plain and high-precision penetration tests must give the same result for every case,
    // including the failures at an end on the plane and within the tolerance.
    for (const Case &c : cases) {
        GxVec3 out;
        EXPECT_EQ(xy.GetPenetration(out, c.p1, c.p2), c.result) << c.p1.z() << " to " << c.p2.z();
        EXPECT_EQ(xy.GetPenetrationHighPrecision(out, c.p1, c.p2), c.result) << c.p1.z() << " to " << c.p2.z();
    }
    GxVec3 out;
    // The segment from z = -3 to z = 1 crosses at a quarter of its length, at (1, 2, 0).
    ASSERT_EQ(xy.GetPenetration(out, GxVec3(1, 2, -3), GxVec3(1, 2, 1)), GXOK);
    ExpectVec(out, 1, 2, 0);
}

TEST(Plane, FromTriangle)
{
    GxPlane pl;
    // The normal follows the corner order by the right-hand rule: (1,0,0) x (0,1,0) = (0,0,1).
    // Swapping the two corners below turns it to -z.
    ASSERT_EQ(pl.MakePlaneFromTriangle(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)), GXOK);
    ExpectVec(pl.GetNormal(), 0, 0, 1);
    // The first corner's angle is too small; the second corner serves.
    ASSERT_EQ(pl.MakePlaneFromTriangle(GxVec3(0, 0, 0), GxVec3(1e6, 0, 0), GxVec3(1e6, 1, 0)), GXOK);
    ExpectVec(pl.GetNormal(), 0, 0, 1);
    ASSERT_EQ(pl.MakePlaneFromTriangle(GxVec3(0, 0, 0), GxVec3(0, 1, 0), GxVec3(1, 0, 0)), GXOK);
    ExpectVec(pl.GetNormal(), 0, 0, -1);

    // The first two corners coincide and the call fails. The origin still becomes the first corner
    // (5, 5, 5), while the previous normal stays.
    EXPECT_EQ(pl.MakePlaneFromTriangle(GxVec3(5, 5, 5), GxVec3(5, 5, 5), GxVec3(1, 0, 0)), GXERR);
    ExpectVec(pl.GetOrigin(), 5, 5, 5);
    ExpectVec(pl.GetNormal(), 0, 0, -1);
}

TEST(Plane, BestFit)
{
    GxPlane pl(GxVec3(9, 9, 9), GxVec3(1, 0, 0));
    const GxVec3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const GxVec3 line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    GXRESULT res[3] = {GXOK, GXOK, GXOK};
    std::string printed = CapturedStdout([&] {
        // Two points, no points and four collinear points all fail without printing anything, and
        // the origin stays (9, 9, 9).
        res[0] = pl.MakeBestFitPlane(2, square);
        res[1] = pl.MakeBestFitPlane(0, nullptr);
        res[2] = pl.MakeBestFitPlane(4, line); // no message for 3 to 9 points
    });
    EXPECT_EQ(res[0], GXERR);
    EXPECT_EQ(res[1], GXERR);
    EXPECT_EQ(res[2], GXERR);
    EXPECT_EQ(printed, "");
    ExpectVec(pl.GetOrigin(), 9, 9, 9);

    ASSERT_EQ(pl.MakeBestFitPlane(4, square), GXOK);
    // The plane takes the first point as its origin, not the centroid (0.5, 0.5, 0).
    ExpectVec(pl.GetOrigin(), 0, 0, 0);
    ExpectVec(pl.GetNormal(), 0, 0, 1);

    // Ten or more points: least squares.
    GxVec3 many[12];
    for (int k = 0; k < 12; ++k) {
        // This makes a 4 x 3 grid lying in the plane z = 2. The origin is again the first point,
        // (0, 0, 2).
        many[k] = GxVec3(k % 4, k / 4, 2.0);
    }
    ASSERT_EQ(pl.MakeBestFitPlane(12, many), GXOK);
    ExpectVec(pl.GetOrigin(), 0, 0, 2);
    // The least-squares path fixes the normal only up to sign, so only |z| is checked.
    EXPECT_NEAR(std::fabs(pl.GetNormal().z()), 1.0, 1e-9);

    GxVec3 collinear[10];
    for (int k = 0; k < 10; ++k) {
        collinear[k] = GxVec3(k, 0, 0);
    }
    res[0] = GXOK;
    // Ten collinear points fail on the least-squares path with a printed message. The previous
    // origin (0, 0, 2) is kept.
    printed = CapturedStdout([&] { res[0] = pl.MakeBestFitPlane(10, collinear); });
    EXPECT_EQ(res[0], GXERR);
    EXPECT_EQ(printed, "GxPlane::MakeBestFitPlane\nDetected Bad Polygon (least square)\n");
    ExpectVec(pl.GetOrigin(), 0, 0, 2);
}

TEST(Plane, HighPrecisionProjectionIsSymmetric)
{
    // The normal (1, 1, 1) is stored as (1, 1, 1) / sqrt(3).
    const GxPlane pl(GxVec3(1, 2, 3), GxVec3(1, 1, 1));
    const GxVec3 n = pl.GetNormal();
    const GxVec3 base(2, -1, 4);
    GxVec3 foot;
    ASSERT_EQ(pl.GetNearestPoint(foot, base), GXOK);
    GxVec3 below, above;
    // Points 7.5 units below and above the foot must project onto the very same point, and that
    // point must lie within half the tolerance of the plane.
    ASSERT_EQ(pl.GetNearestPointHighPrecision(below, foot - n * 7.5), GXOK);
    ASSERT_EQ(pl.GetNearestPointHighPrecision(above, foot + n * 7.5), GXOK);
    EXPECT_LT(pl.GetDistance(below), GxTolerance / 2);
    EXPECT_LT(pl.GetDistance(above), GxTolerance / 2);
    EXPECT_EQ(below == above, GXTRUE);
    EXPECT_EQ(below == foot, GXTRUE);
}

// A unit normal is a dimensionless matter: with the tolerance set for a large
// model (0.1) a normal of length 1.09 is still normalised, and distances come
// out true instead of 9% long; a thin triangle still has a plane.
TEST(Plane, UnitNormalWhateverTheTolerance)
{
    // This raises the tolerance to 0.1 for this test only.
    GxTestTolerance guard(0.1);
    const GxPlane pl(GxVec3(0, 0, 1), GxVec3(0, 0, 1.09));
    ExpectVec(pl.GetNormal(), 0, 0, 1, 1e-15);
    // A normal is a direction, however short.
    ExpectVec(GxPlane(GxVec3(0, 0, 1), GxVec3(0, 0, 0.05)).GetNormal(), 0, 0, 1, 1e-15);
    // The plane is z = 1, so the point (3, 4, 11) lies exactly 10 above it. A normal left at
    // length 1.09 would give 10.9.
    EXPECT_DOUBLE_EQ(pl.GetDistance(GxVec3(3, 4, 11)), 10.0);
    GxVec3 foot;
    ASSERT_EQ(pl.GetNearestPoint(foot, GxVec3(3, 4, 11)), GXOK);
    ExpectVec(foot, 3, 4, 1, 1e-14);
    // Corners of about 2.3 degrees and 175 degrees (sines 0.04 and 0.08).
    GxPlane tri;
    ASSERT_EQ(tri.MakePlaneFromTriangle(GxVec3(0, 0, 0), GxVec3(100, 0, 0), GxVec3(50, 2, 0)), GXOK);
    ExpectVec(tri.GetNormal(), 0, 0, 1, 1e-15);
    // The three points lie in x = 0, and the fit must give the positive x normal exactly.
    ASSERT_EQ(tri.MakeBestFitPlane(3, std::vector<GxVec3>{{0, 0, 0}, {0, 100, 0}, {0, 50, 2}}.data()), GXOK);
    ExpectVec(tri.GetNormal(), 1, 0, 0, 1e-15);
}

TEST(Plane, SameAnswersAtEveryScale)
{
    struct Case {
        const char *name;
        GxVec3 a, b, c, q1, q2;
    } cases[] = {
        {"axis plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2, 0.3, 1}, {0.2, 0.3, -1}},
        {"tilted far",
         {1e3, 2e3, 3e3},
         {1e3 + 1, 2e3, 3e3 + 0.5},
         {1e3, 2e3 + 1, 3e3 - 0.25},
         {1e3, 2e3, 3e3 + 1},
         {1e3 + 2, 2e3 + 1, 3e3 - 2}},
        {"thin", {0, 0, 0}, {1, 0, 0}, {0.5, 2e-6, 0}, {0.5, 0.5, 3e-6}, {0.5, 0.5, 1}},
        {"grazing line", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1e5, 0, 1 - 3e-6}},
        // A cosine of 0.05 between the line and the normal.
        {"slanting line", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.05}, {1, 0, 0}},
        {"end on plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}, {1, 0, 0}},
        {"NaN", {0, 0, 0}, {1, 0, 0}, {0, NAN, 0}, {0, 0, 1}, {0, 0, -1}},
    };
    for (const Case &c : cases) {
        // Each case runs once per scale through ExpectSameAtScale. Every value passed to a.Add,
        // AddPoint or AddLength is compared between the runs.
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            const GxVec3 p1 = a.Scaled(c.a), p2 = a.Scaled(c.b), p3 = a.Scaled(c.c);
            const GxVec3 q1 = a.Scaled(c.q1), q2 = a.Scaled(c.q2);
            // Both planes start from the z = 0 plane, so a failing construction still leaves a
            // defined state to record.
            GxPlane pl(GxVec3(0, 0, 0), GxVec3(0, 0, 1));
            a.Add(pl.MakePlaneFromTriangle(p1, p2, p3));
            const GxVec3 tri[3] = {p1, p2, p3};
            GxPlane fit(GxVec3(0, 0, 0), GxVec3(0, 0, 1));
            a.Add(fit.MakeBestFitPlane(3, tri));
            for (const GxPlane &p : {pl, fit}) {
                a.AddPoint(p.GetOrigin());
                a.Add(p.GetNormal().x()); // a unit vector: no length
                a.Add(p.GetNormal().y());
                a.Add(p.GetNormal().z());
                GxVec3 x(0, 0, 0);
                // This passes the unnormalised direction, whose length scales with the input. The
                // line crossing must still be found or refused alike at every scale.
                a.Add(p.GetIntersection(x, q1, q2 - q1));
                a.AddPoint(x);
                a.Add(p.GetIntersectionHighPrecision(x, q1, q2 - q1));
                a.AddPoint(x);
                // Along the unit direction, the same at every scale.
                a.Add(p.GetIntersectionAlongDirection(x, q1, (q2 - q1) / (q2 - q1).GetLength()));
                a.AddPoint(x);
                a.Add(p.GetPenetration(x, q1, q2));
                a.AddPoint(x);
                a.Add(p.GetPenetrationHighPrecision(x, q1, q2));
                a.AddPoint(x);
                // Degenerate cases make these calls print. The output is captured and dropped
                // here, because only the results are compared.
                CapturedStdout([&] {
                    a.Add(p.GetNearestPoint(x, q1));
                    a.AddPoint(x);
                    a.Add(p.GetNearestPointHighPrecision(x, q2));
                    a.AddPoint(x);
                    a.Add(p.CheckOnPlane(q1));
                });
                a.Add(p.GetSideOfPlane(q1));
                // AddLength marks the distance as a value that scales with the input, unlike the
                // sides and flags recorded above.
                a.AddLength(p.GetDistance(q2));
            }
            // Multiplying the direction by 1.09 checks that the stored z component stays
            // scale-free.
            GxPlane scaled(q1, (q2 - q1) * 1.09);
            a.Add(scaled.GetNormal().z());
        });
    }
}

TEST(PlaneBadArguments, BestFitOfAMissingListKeepsThePlane)
{
    GxPlane pln(GxVec3(1, 2, 3), GxVec3(0, 0, 1));
    // A count of 3 takes the small-count path and 12 the least-squares path. Both must refuse the
    // null list and leave origin and normal exactly as set.
    for (long n : {3L, 12L}) {
        EXPECT_EQ(pln.MakeBestFitPlane(n, nullptr), GXERR) << n;
        ExpectVec(pln.GetOrigin(), 1, 2, 3, 0);
        ExpectVec(pln.GetNormal(), 0, 0, 1, 0);
    }
}
