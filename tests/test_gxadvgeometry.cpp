// Tests of nearest points and distances of lines, segments and polylines,
// polyline tangents, least-squares fitting and the point-between tests.
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_plane.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>

// ---------------------------------------------------------------------------
// Point between

TEST(InBetween, SlabBetweenTheEnds)
{
    // The segment runs from the origin to (1, 0, 0), so "between" means only that a point's x lies
    // in [0, 1]; the tolerance widens that range. The cases on each side of an end show how far:
    // 1e-6 past an end still counts, 2e-5 past it does not.
    const GxVec3 a(0, 0, 0), b(1, 0, 0);
    struct Case {
        GxVec3 p;
        GXBOOL want;
    } cases[] = {
        {GxVec3(0.5, 7, 0), GXTRUE}, // distance from the line not tested
        {GxVec3(0, 3, 0), GXTRUE},   // product exactly 0
        {GxVec3(1, -3, 2), GXTRUE},        {GxVec3(1.5, 0, 0), GXFALSE},
        {GxVec3(-0.000001, 0, 0), GXTRUE},                                   // equal to a within the tolerance
        {GxVec3(-0.00002, 0, 0), GXFALSE}, {GxVec3(1.000001, 0, 0), GXTRUE}, // equal to b
        {GxVec3(NAN, 0, 0), GXFALSE},                                        // a product that is not a number fails
    };
    // Each case is checked with all four forms: two ends or an array of ends, in 3D and in 2D. All
    // four must give the same answer.
    const GxVec3 ends[2] = {a, b};
    for (const Case &c : cases) {
        EXPECT_EQ(GxCheckInBetween3(c.p, a, b), c.want) << c.p.Txt("%g %g %g");
        EXPECT_EQ(GxCheckInBetween3(c.p, ends), c.want);
        // The 2D form drops z. Both ends lie on the x-axis at z = 0, so the answer depends only on
        // x and stays the same; for example (1, -3, 2) becomes (1, -3), which is still at the end
        // b.
        const GxVec2 p2(c.p.x(), c.p.y()), ends2[2] = {GxVec2(0, 0), GxVec2(1, 0)};
        EXPECT_EQ(GxCheckInBetween2(p2, ends2[0], ends2[1]), c.want) << c.p.Txt("%g %g %g");
        EXPECT_EQ(GxCheckInBetween2(p2, ends2), c.want);
    }
    // A degenerate segment takes every point.
    EXPECT_EQ(GxCheckInBetween3(GxVec3(100, -5, 3), a, a), GXTRUE);
    // In 2D as well, a segment whose two ends are equal gives GXTRUE even for a point as far off
    // as (100, -5).
    EXPECT_EQ(GxCheckInBetween2(GxVec2(100, -5), GxVec2(1, 1), GxVec2(1, 1)), GXTRUE);
}

// ---------------------------------------------------------------------------
// Lines and segments

TEST(NearestPoints, FootOnLine)
{
    GxVec3 out;
    // The line runs along x through (1, 1, 1). Only the x of the query point (2, 5, -4) carries
    // over, so the foot is (2, 1, 1).
    EXPECT_EQ(GxGetNearestPointOnLine3(out, GxVec3(1, 1, 1), GxVec3(3, 1, 1), GxVec3(2, 5, -4)), GXOK);
    ExpectVec(out, 2, 1, 1);
    // Two equal points give no line. The call returns GXERR, and out holds the first point exactly
    // (eps 0).
    EXPECT_EQ(GxGetNearestPointOnLine3(out, GxVec3(1, 1, 1), GxVec3(1, 1, 1), GxVec3(2, 5, -4)), GXERR);
    ExpectVec(out, 1, 1, 1, 0);
    // A line just longer than the tolerance still has a foot.
    EXPECT_EQ(GxGetNearestPointOnLine3(out, GxVec3(0, 0, 0), GxVec3(2e-5, 0, 0), GxVec3(3, 1, 0)), GXOK);
    // This is the foot on the infinite line, not a point clamped to the segment. The 2e-5 long
    // piece still yields x = 3, far beyond its end.
    ExpectVec(out, 3, 0, 0);
    GxVec2 o2;
    // The line is x = 0, so the point (3, 1) has its foot at exactly (0, 1); both components are
    // compared without any eps.
    EXPECT_EQ(GxGetNearestPointOnLine2(o2, GxVec2(0, 0), GxVec2(0, 2), GxVec2(3, 1)), GXOK);
    EXPECT_EQ(o2.x(), 0);
    EXPECT_EQ(o2.y(), 1);
    // A degenerate 2D line also gives GXERR and leaves out at the line's point, as the x of 4
    // shows.
    EXPECT_EQ(GxGetNearestPointOnLine2(o2, GxVec2(4, 4), GxVec2(4, 4), GxVec2(3, 1)), GXERR);
    EXPECT_EQ(o2.x(), 4);
}

TEST(NearestPoints, LineDistances)
{
    // The first two arguments define the line and the third is the query, as the next check shows:
    // the distance from (3, 4, 100) to the z-axis is 5. A degenerate line gives 0 here, not the
    // distance to its point.
    EXPECT_EQ(GxGetPointLineDistance3(GxVec3(1, 1, 1), GxVec3(1, 1, 1), GxVec3(9, 9, 9)), 0);
    EXPECT_DOUBLE_EQ(GxGetPointLineDistance3(GxVec3(0, 0, 0), GxVec3(0, 0, 5), GxVec3(3, 4, 100)), 5);
    // The line y = x and the point (0, 2): the distance is 2 / √2 = √2.
    EXPECT_DOUBLE_EQ(GxGetPointLineDistance2(GxVec2(0, 0), GxVec2(1, 1), GxVec2(0, 2)), std::sqrt(2.0));
    EXPECT_EQ(GxGetPointLineDistance2(GxVec2(0, 0), GxVec2(0, 0), GxVec2(0, 2)), 0);

    // Each query's nearest point on the unit segment along x is either a foot inside the segment
    // or one of its ends. For example, (2, 1, 0) is nearest to the end (1, 0, 0), at √2.
    struct Case {
        GxVec3 q;
        double want;
    } cases[] = {
        {GxVec3(2, 1, 0), std::sqrt(2.0)}, // nearer end
        {GxVec3(0.5, 3, 0), 3},            // foot
        {GxVec3(-1, 0, 0), 1},
        {GxVec3(1, 2, 0), 2}, // exactly above an end
    };
    const GxVec3 seg[2] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0)};
    for (const Case &c : cases) {
        // The two-point form and the array form must agree.
        EXPECT_DOUBLE_EQ(GxGetPointLineSegDistance3(seg[0], seg[1], c.q), c.want);
        EXPECT_DOUBLE_EQ(GxGetPointLineSegDistance3(seg, c.q), c.want);
        // Every query has z = 0, so the 2D form on the xy parts must give the same distance.
        EXPECT_DOUBLE_EQ(GxGetPointLineSegDistance2(GxVec2(0, 0), GxVec2(1, 0), c.q.xy()), c.want);
    }
}

TEST(NearestPoints, TwoLines)
{
    // res is the expected result code, a the expected point on p1-p2 and b the expected point on
    // q1-q2. They are checked even when the call fails.
    struct Case {
        const char *name;
        GxVec3 p1, p2, q1, q2;
        GXRESULT res;
        GxVec3 a, b;
    } cases[] = {
        {"skew", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, GXOK, {0, 0, 0}, {0, 0, 1}},
        {"skew offset", {0, 0, 0}, {2, 0, 0}, {1, 1, -1}, {1, 1, 1}, GXOK, {1, 0, 0}, {1, 1, 0}},
        {"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, GXOK, {1, 1, 0}, {1, 1, 0}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, GXERR, {0, 0, 0}, {0, 1, 0}},
        {"parallel shifted", {3, 0, 0}, {4, 0, 0}, {0, 1, 0}, {1, 1, 0}, GXERR, {3, 0, 0}, {3, 1, 0}},
        // Lines given by close points are lines all the same.
        {"short second line", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1.001, 0}, GXOK, {0, 0, 0}, {0, 0, 0}},
        {"short skew line", {0, 0, 0}, {1, 0, 0}, {3, 1, 2}, {3, 1.001, 2}, GXOK, {3, 0, 0}, {3, 0, 2}},
        // About 0.06 degrees apart: taken as parallel.
        {"nearly parallel",
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         {1, 1.001, 0},
         GXERR,
         {0, 0, 0},
         {-0.000999999000001, 0.999999000001, 0}},
        {"degenerate", {0, 0, 0}, {1, 0, 0}, {3, 1, 2}, {3, 1, 2}, GXERR, {0, 0, 0}, {3, 1, 2}},
    };
    for (const Case &c : cases) {
        GxVec3 a, b;
        // On GXERR the outputs are still filled. In the parallel cases a is p1 and b is p1's foot
        // on the second line. In the nearly parallel case that foot is t = -0.001 / 1.000001 along
        // (1, 0.001) from (0, 1, 0), which gives the listed point. For a degenerate second line, b
        // is q1.
        EXPECT_EQ(GxGetNearestPointOfTwoLine(a, b, c.p1, c.p2, c.q1, c.q2), c.res) << c.name;
        ExpectVec(a, c.a.x(), c.a.y(), c.a.z());
        ExpectVec(b, c.b.x(), c.b.y(), c.b.z());
    }
}

TEST(NearestPoints, TwoLinesOfAnySizeAndPlace)
{
    // Skew lines whose common perpendicular runs from (0.25, 0, 0) to
    // (0.25, 0, 0.5), scaled by size and moved to at: the nearest points and
    // the distance of the segments (0.5 size) follow, however short the
    // segments are.
    for (const double size : {1.0, 1e-3, 1e-4}) {
        // Each size is tried at the origin and at two far places, so the near-point solution must
        // not lose the short segments to the size of their coordinates.
        for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, 2e3, -1e3), GxVec3(1e6, 1e6, 1e6)}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at.x());
            // The bound grows with the size of the coordinates at the place, because points near
            // 1e6 carry rounding in proportion to that size.
            const double eps = 1e-14 * (1 + at.GetLongestDimension());
            const GxVec3 p1 = at, p2 = at + GxVec3(size, 0, 0);
            // The second segment crosses over x = 0.25 size at height 0.5 size, and y = 0 lies
            // within it. Both feet of the common perpendicular therefore lie inside the segments,
            // and the segment distance equals the line distance.
            const GxVec3 q1 = at + GxVec3(0.25, -1, 0.5) * size, q2 = at + GxVec3(0.25, 1, 0.5) * size;
            GxVec3 a, b;
            ASSERT_EQ(GxGetNearestPointOfTwoLine(a, b, p1, p2, q1, q2), GXOK);
            ExpectVec(a - at, 0.25 * size, 0, 0, eps);
            ExpectVec(b - at, 0.25 * size, 0, 0.5 * size, eps);
            EXPECT_NEAR(GxGetDistanceBetweenTwoLineSegment(p1, p2, q1, q2), 0.5 * size, eps);
            // Reversing each segment and swapping the two must not change the distance.
            EXPECT_NEAR(GxGetDistanceBetweenTwoLineSegment(q2, q1, p2, p1), 0.5 * size, eps);
        }
    }
}

TEST(NearestPoints, SameAnswersAtEveryScale)
{
    // Each case is given at unit size. The scale check rebuilds it at 2^13 and 2^-13, with the
    // tolerance scaled alike.
    const GxTwoLinesCase cases[] = {
        {"skew", {0, 0, 0}, {1, 0, 0}, {0.25, -1, 0.5}, {0.25, 1, 0.5}},
        {"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}},
        {"touching", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
        {"collinear", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}},
        {"nearly parallel", {0, 0, 0}, {1, 0, 0}, {0, 1e-3, 0}, {1, 2e-3, 1e-3}},
        {"centimetre", {0, 0, 0}, {1e-2, 0, 0}, {5e-3, -1e-2, 1e-3}, {5e-3, 1e-2, 0}},
        {"short", {0, 0, 0}, {1e-3, 0, 0}, {5e-4, -1e-3, 1e-4}, {5e-4, 1e-3, 0}},
        {"far", {1e3, 2e3, 3e3}, {1e3 + 1, 2e3, 3e3}, {1e3 + 0.5, 2e3 - 1, 3e3 - 1}, {1e3 + 0.5, 2e3 + 1, 3e3 + 1}},
        {"apart", {0, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}},
        {"repeated end", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {"NaN", {0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}, {0.5, -1, 0}},
    };
    // All values gathered in one run must match the run at unit scale bit for bit. A comparison
    // inside the tested functions that mixes dimensions would show up as a mismatch.
    for (const GxTwoLinesCase &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            // The case's points are multiplied by the run's scale; name is not used.
            const auto [name, p1, p2, q1, q2] = c.Scaled(a);
            // The outputs start at zero, so an output that a failing call leaves untouched still
            // compares equal across the runs.
            GxVec3 x(0, 0, 0), y(0, 0, 0);
            // Result codes enter through Add unscaled; points and lengths go through AddPoint and
            // AddLength, which divide them back by s.
            a.Add(GxGetNearestPointOfTwoLine(x, y, p1, p2, q1, q2));
            a.AddPoint(x);
            a.AddPoint(y);
            a.AddLength(GxGetDistanceBetweenTwoLineSegment(p1, p2, q1, q2));
            GxVec3 foot(0, 0, 0);
            a.Add(GxGetNearestPointOnLine3(foot, p1, p2, q1));
            a.AddPoint(foot);
            GxVec2 foot2(0, 0);
            a.Add(GxGetNearestPointOnLine2(foot2, p1.xy(), p2.xy(), q2.xy()));
            a.AddPoint(foot2);
            a.AddLength(GxGetPointLineDistance3(p1, p2, q2));
            // The 3D and 2D calls use different ends of the second segment as queries, so both
            // ends are tried.
            a.AddLength(GxGetPointLineDistance2(p1.xy(), p2.xy(), q1.xy()));
            a.AddLength(GxGetPointLineSegDistance3(p1, p2, q1));
            a.AddLength(GxGetPointLineSegDistance2(p1.xy(), p2.xy(), q2.xy()));
            const GxVec3 seg[2] = {p1, p2};
            a.AddPoint(GxGetNearestPointOnLinePiece(seg, q1));
            a.Add(GxCheckPointIsOnLineSegment3(q1, p1, p2));
            a.Add(GxCheckInBetween3(q1, p1, p2));
            // A four-point polyline p1, p2, q1, q2: the two segments of the case are joined by a
            // middle piece from p2 to q1.
            const GxVec3 line[4] = {p1, p2, q1, q2};
            int idx = 0;
            GXBOOL isNode = GXFALSE;
            // The query is the midpoint of p1 and q2. idx and isNode are a count and a flag, so
            // they are added unscaled.
            a.Add(GxGetNearestPointOnLineSegments3(foot, idx, isNode, 4, line, (p1 + q2) / 2.0));
            a.AddPoint(foot);
            a.Add(idx);
            a.Add(isNode);
            GxVec3 t(0, 0, 0);
            // This is the tangent at node 1, which is p2, where the first and middle pieces meet.
            a.Add(GxGetTangentialVectorAtNodeOfLineSegments3(t, 1, 4, line));
            a.Add(t.x()); // a unit vector: no length
            a.Add(t.y());
            a.Add(t.z());
        });
    }
}

TEST(NearestPoints, DistanceBetweenSegments)
{
    // The segments touch at (1, 0, 0), so the distance is exactly 0.
    EXPECT_EQ(GxGetDistanceBetweenTwoLineSegment(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 0, 0), GxVec3(5, 5, 5)),
              0);
    // These parallel segments do not overlap along x. The nearest ends are (1, 0, 0) and (2, 1,
    // 0), which are √2 apart.
    EXPECT_DOUBLE_EQ(
        GxGetDistanceBetweenTwoLineSegment(GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 1, 0), GxVec3(3, 1, 0)),
        std::sqrt(2.0));
    // The second segment runs in z from -1 to 1 above x = 1, y = 1. It passes the first segment at
    // a height of 1.
    EXPECT_DOUBLE_EQ(
        GxGetDistanceBetweenTwoLineSegment(GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(1, 1, -1), GxVec3(1, 1, 1)), 1);
    // Nearest points off the segments: an end's foot decides.
    EXPECT_DOUBLE_EQ(
        GxGetDistanceBetweenTwoLineSegment(GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(2, 1, 0), GxVec3(2, 5, 3)), 1);
    // Parallel overlapping segments one unit apart.
    EXPECT_DOUBLE_EQ(
        GxGetDistanceBetweenTwoLineSegment(GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(1, 0, 1), GxVec3(2, 0, 1)), 1);
}

TEST(NearestPoints, PieceAndOnSegment)
{
    const GxVec3 seg[2] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0)};
    // Points beyond an end clamp exactly to that end.
    ExpectVec(GxGetNearestPointOnLinePiece(seg, GxVec3(2, 0, 0)), 1, 0, 0, 0);
    ExpectVec(GxGetNearestPointOnLinePiece(seg, GxVec3(-2, 1, 0)), 0, 0, 0, 0);
    ExpectVec(GxGetNearestPointOnLinePiece(seg, GxVec3(0.25, 1, 0)), 0.25, 0, 0);
    // This piece is only 2e-6 long, shorter than the tolerance, so it is taken as its two ends.
    // The query at z = 0, whose foot would be the midpoint, gets seg[1].
    const GxVec3 deg[2] = {GxVec3(0, 0, -1e-6), GxVec3(0, 0, 1e-6)};
    ExpectVec(GxGetNearestPointOnLinePiece(deg, GxVec3(5, 5, 0)), 0, 0, 1e-6, 0); // tie: seg[1]
    ExpectVec(GxGetNearestPointOnLinePiece(deg, GxVec3(5, 5, -1)), 0, 0, -1e-6, 0);
    const GxVec2 seg2[2] = {GxVec2(0, 0), GxVec2(1, 0)};
    // The 2D piece clamps the same way, exactly.
    EXPECT_EQ(GxGetNearestPointOnLinePiece(seg2, GxVec2(2, 0)).x(), 1);
    EXPECT_NEAR(GxGetNearestPointOnLinePiece(seg2, GxVec2(0.5, 3)).x(), 0.5, 1e-15);

    // The on-segment test accepts 1e-6 off the line or past an end, but rejects 0.1 off the line
    // and 2e-5 off the line. The allowed distance lies between those values.
    EXPECT_EQ(GxCheckPointIsOnLineSegment3(GxVec3(0.5, 0.000001, 0), seg[0], seg[1]), GXTRUE);
    EXPECT_EQ(GxCheckPointIsOnLineSegment3(GxVec3(0.5, 0.1, 0), seg[0], seg[1]), GXFALSE);
    EXPECT_EQ(GxCheckPointIsOnLineSegment3(GxVec3(1.5, 0, 0), seg[0], seg[1]), GXFALSE);
    EXPECT_EQ(GxCheckPointIsOnLineSegment3(GxVec3(1.000001, 0, 0), seg[0], seg[1]), GXTRUE);
    EXPECT_EQ(GxCheckPointIsOnLineSegment3(GxVec3(0.5, 2e-5, 0), seg[0], seg[1]), GXFALSE);
}

TEST(NearestPoints, Polyline)
{
    // An L-shaped polyline with two segments meeting at node 1, (2, 0, 0). idx names a segment
    // when the nearest point is a foot, and a node when isNode is set.
    const GxVec3 line[3] = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 2, 0)};
    struct Case {
        GxVec3 q;
        GxVec3 out;
        int idx;
        GXBOOL isNode;
    } cases[] = {
        {GxVec3(1, 1, 0), GxVec3(1, 0, 0), 0, GXFALSE}, // equal feet: the first segment
        {GxVec3(3, -1, 0), GxVec3(2, 0, 0), 1, GXTRUE}, // no foot on a segment
        {GxVec3(2.5, 1, 0), GxVec3(2, 1, 0), 1, GXFALSE}, {GxVec3(-1, 1, 0), GxVec3(0, 0, 0), 0, GXTRUE},
        {GxVec3(2, 0, 0), GxVec3(2, 0, 0), 1, GXTRUE}, // node and foot tie: the node
    };
    // For (1, 1, 0) the feet (1, 0, 0) and (2, 1, 0) are both 1 away; the tie goes to segment 0.
    // For (3, -1, 0) neither foot lies inside its segment, so node 1 is nearest.
    for (const Case &c : cases) {
        GxVec3 out;
        // The outputs are seeded with values that the call must overwrite.
        int idx = 99;
        GXBOOL isNode = GXBOOLUNKNOWN;
        EXPECT_EQ(GxGetNearestPointOnLineSegments3(out, idx, isNode, 3, line, c.q), GXOK);
        ExpectVec(out, c.out.x(), c.out.y(), c.out.z());
        EXPECT_EQ(idx, c.idx) << c.q.Txt("%g %g %g");
        EXPECT_EQ(isNode, c.isNode) << c.q.Txt("%g %g %g");
        // The 2D form on the xy parts must choose the same segment or node.
        const GxVec2 line2[3] = {line[0].xy(), line[1].xy(), line[2].xy()};
        GxVec2 out2;
        EXPECT_EQ(GxGetNearestPointOnLineSegments2(out2, idx, isNode, 3, line2, c.q.xy()), GXOK);
        EXPECT_EQ(idx, c.idx);
        EXPECT_EQ(isNode, c.isNode);
    }
    GxVec3 out(1, 1, 1);
    int idx = 5;
    GXBOOL isNode = GXTRUE;
    // A count of zero gives GXERR. out is zeroed exactly, idx becomes -1 and isNode becomes
    // GXFALSE, whatever they held before.
    EXPECT_EQ(GxGetNearestPointOnLineSegments3(out, idx, isNode, 0, line, GxVec3(0, 0, 0)), GXERR);
    ExpectVec(out, 0, 0, 0, 0);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(isNode, GXFALSE);
    GxVec2 out2(1, 1);
    // A null list with a count of zero fails the same way in 2D, and out2 is zeroed.
    EXPECT_EQ(GxGetNearestPointOnLineSegments2(out2, idx, isNode, 0, nullptr, GxVec2(0, 0)), GXERR);
    EXPECT_EQ(out2.x(), 0);
}

TEST(NearestPoints, PolylineTangents)
{
    // p[1] and p[2] are the same point, so one piece has zero length. The tangent code has to step
    // past it.
    const GxVec3 p[4] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0)};
    GxVec3 t;
    // At node 1 the zero piece to p[2] is skipped. The unit directions in, along x, and out, along
    // y, give (1, 1, 0) / √2.
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(t, 1, 4, p), GXOK);
    ExpectVec(t, 1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 0);
    // The first node has only an outgoing piece, so the tangent is its direction, x.
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(t, 0, 4, p), GXOK);
    ExpectVec(t, 1, 0, 0);
    // The last node has only the incoming piece from p[2], so the tangent is y.
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(t, 3, 4, p), GXOK);
    ExpectVec(t, 0, 1, 0);
    // A single point has no tangent: GXERR, with t zeroed exactly.
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(t, 0, 1, p), GXERR);
    ExpectVec(t, 0, 0, 0, 0);
    t.Set(5, 5, 5);
    // Node indices run from 0 to count - 1. An index of 4 or -1 is refused, and t is zeroed.
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(t, 4, 4, p), GXERR);
    ExpectVec(t, 0, 0, 0, 0);
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(t, -1, 4, p), GXERR);

    // Edge 1, from p[1] to p[2], has zero length. Its tangent is found further along, toward p[3],
    // which gives y.
    EXPECT_EQ(GxGetTangentialVectorOnEdgeOfLineSegments3(t, 1, 4, p), GXOK);
    ExpectVec(t, 0, 1, 0);
    EXPECT_EQ(GxGetTangentialVectorOnEdgeOfLineSegments3(t, 0, 4, p), GXOK);
    ExpectVec(t, 1, 0, 0);
    t.Set(5, 5, 5);
    // With four points the edges are 0 to 2, so edge 3 is refused and t is zeroed.
    EXPECT_EQ(GxGetTangentialVectorOnEdgeOfLineSegments3(t, 3, 4, p), GXERR);
    ExpectVec(t, 0, 0, 0, 0);
    // When every point is the same there is no direction to find, and the call returns GXERR.
    const GxVec3 same[2] = {GxVec3(1, 1, 1), GxVec3(1, 1, 1)};
    EXPECT_EQ(GxGetTangentialVectorOnEdgeOfLineSegments3(t, 0, 2, same), GXERR);
    // A count at the bottom of the int range is refused without overflow.
    t.Set(5, 5, 5);
    EXPECT_EQ(GxGetTangentialVectorOnEdgeOfLineSegments3(t, 0, INT_MIN, p), GXERR);
    ExpectVec(t, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Least-squares fitting

TEST(Fitting, HorizontalAndVerticalPlanes)
{
    // For the square at z = 5 the plane a x + b y + c z + d = 0 is (0, 0, 1, -5). The outputs are
    // seeded with 9 to show that they are written.
    const GxVec3 horizontal[4] = {GxVec3(0, 0, 5), GxVec3(1, 0, 5), GxVec3(1, 1, 5), GxVec3(0, 1, 5)};
    double a = 9, b = 9, c = 9, d = 9;
    EXPECT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 4, horizontal), GXOK);
    EXPECT_NEAR(a, 0, 1e-12);
    EXPECT_NEAR(b, 0, 1e-12);
    EXPECT_NEAR(c, 1, 1e-12);
    EXPECT_NEAR(d, -5, 1e-12);
    GxVec3 org, nom;
    // The origin and normal form gives the points' centre, (0.5, 0.5, 5), and the unit normal.
    EXPECT_EQ(GxFindLeastSquareFittingPlane(org, nom, 4, horizontal), GXOK);
    ExpectVec(org, 0.5, 0.5, 5);
    ExpectVec(nom, 0, 0, 1);

    // x = 2 in two vertex orders: always (1, 0, 0, -2), never its negative.
    const GxVec3 vertical[4] = {GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(2, 1, 1), GxVec3(2, 0, 1)};
    const GxVec3 reversed[4] = {vertical[3], vertical[2], vertical[1], vertical[0]};
    // The sign of the result does not depend on the vertex order. Both orders give +x, so the fit
    // does not follow the winding.
    for (const GxVec3 *pts : {vertical, reversed}) {
        EXPECT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 4, pts), GXOK);
        EXPECT_NEAR(a, 1, 1e-12);
        EXPECT_NEAR(b, 0, 1e-12);
        EXPECT_NEAR(c, 0, 1e-12);
        EXPECT_NEAR(d, -2, 1e-12);
        // The normal-only form gives the same +x for both orders.
        EXPECT_EQ(GxFindLeastSquareFittingPlaneNormal(nom, 4, pts), GXOK);
        ExpectVec(nom, 1, 0, 0);
    }
}

TEST(Fitting, TiltedPlaneAndNoisyPoints)
{
    // z = 0.5 x - 0.25 y + 3: normal along (-0.5, 0.25, 1), c = 1 wins.
    const GxVec3 pts[5] = {GxVec3(0, 0, 3), GxVec3(2, 0, 4), GxVec3(2, 4, 3), GxVec3(0, 4, 2), GxVec3(1, 1, 3.25)};
    GxVec3 nom;
    // The expected normal is the unit vector along (-0.5, 0.25, 1), with positive z; the fifth
    // point (1, 1, 3.25) also lies on the plane.
    EXPECT_EQ(GxFindLeastSquareFittingPlaneNormal(nom, 5, pts), GXOK);
    const GxVec3 want = GxUnitVector(GxVec3(-0.5, 0.25, 1));
    ExpectVec(nom, want.x(), want.y(), want.z());
    // Points off one plane: the fit's residuals stay small.
    const GxVec3 noisy[4] = {GxVec3(0, 0, 0.01), GxVec3(1, 0, -0.01), GxVec3(1, 1, 0.01), GxVec3(0, 1, -0.01)};
    // Here z alternates ±0.01 around the square with zero mean and no slope in x or y. The fit
    // therefore stays close to z = 0.
    double a, b, c, d;
    EXPECT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 4, noisy), GXOK);
    EXPECT_NEAR(c, 1, 1e-3);
    EXPECT_NEAR(d, 0, 1e-3);
}

// Small planar polygons far from the origin: the fit must find their plane
// as well as near the origin (the sums of the normal equations are taken
// about the points' centre). Checked against the plane the points were made
// in: the normal up to its sign, and every point's residual.
TEST(Fitting, SmallPlanarPolygonsFarFromTheOrigin)
{
    // A fixed seed makes the 200 rounds the same on every run.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> radius(0.02, 0.05);
    int made = 0;
    for (int round = 0; round < 200; ++round) {
        GxVec3 nrm(unit(rng), unit(rng), unit(rng));
        GxVec3 dir(unit(rng), unit(rng), unit(rng));
        // A round is skipped when a random vector fails to normalise, or when the normal and the
        // direction are nearly parallel (|cos| > 0.9), because their cross product would then be
        // short.
        if (nrm.Normalize() != GXOK || dir.Normalize() != GXOK || std::fabs(nrm * dir) > 0.9) {
            continue;
        }
        ++made;
        // u and w span the plane with normal nrm. The ten points are laid out in that plane.
        GxVec3 u = nrm ^ dir;
        u.Normalize();
        const GxVec3 w = nrm ^ u;
        // Even rounds put the polygon 1e4 from the origin and odd rounds 1e3. Its radius of 0.02
        // to 0.05 is therefore as small as 2e-6 of its distance.
        const double far = (round % 2 == 0) ? 1e4 : 1e3;
        const GxVec3 centre = dir * far;
        GxVec3 pts[10];
        // Each point has its own random radius, so the polygon is planar but not regular.
        for (int k = 0; k < 10; ++k) {
            const double t = 2.0 * GxPi * k / 10.0;
            const double r = radius(rng);
            pts[k] = centre + u * (r * std::cos(t)) + w * (r * std::sin(t));
        }
        SCOPED_TRACE(testing::Message() << "round " << round << " at " << far);
        GxVec3 nom;
        ASSERT_EQ(GxFindLeastSquareFittingPlaneNormal(nom, 10, pts), GXOK);
        // The normal only needs to match up to its sign, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::fabs(nom * nrm), 1.0, 1e-9);
        double a, b, c, d;
        ASSERT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 10, pts), GXOK);
        for (const GxVec3 &p : pts) {
            EXPECT_NEAR(a * p.x() + b * p.y() + c * p.z() + d, 0.0, 1e-9);
        }
        GxVec3 org;
        ASSERT_EQ(GxFindLeastSquareFittingPlane(org, nom, 10, pts), GXOK);
        // The fitted origin must lie in the true plane: its offset from the centre has no
        // component along nrm.
        EXPECT_NEAR((org - centre) * nrm, 0.0, 1e-9);
        GxPlane pln;
        GXRESULT res = GXERR;
        // The best-fit plane must succeed and print nothing; capturing standard output shows
        // whether it printed a message.
        const std::string printed = CapturedStdout([&] { res = pln.MakeBestFitPlane(10, pts); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(printed, "");
    }
    // At least half of the rounds must survive the skips, so the test still covers many planes.
    EXPECT_GT(made, 100);
}

// A 12-gon of radius under 1.3 mm was refused ("Detected Bad Polygon"): the
// sums of its squared coordinates fell below the solver's length
// tolerance. Checked against the plane the points were made in.
TEST(Fitting, SmallPolygonsOfTenOrMoreVertices)
{
    // The fixed normal is (1, -2, 2) / 3. u and w form an orthonormal basis of the plane.
    GxVec3 nrm(1, -2, 2);
    nrm.Normalize();
    GxVec3 u = nrm.GetArbitraryPerpendicularVector();
    u.Normalize();
    const GxVec3 w = nrm ^ u;
    // Radii from 1 down to 1e-4, each at the origin and at two far places. The sums of squared
    // coordinates of the smallest polygon are tiny compared with a length tolerance.
    for (const double radius : {1.0, 1e-3, 1e-4}) {
        for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 5e2), GxVec3(1e5, 1e5, -1e5)}) {
            SCOPED_TRACE(testing::Message() << "radius " << radius << " at " << at.x());
            GxVec3 pts[12];
            for (int k = 0; k < 12; ++k) {
                const double t = 2.0 * GxPi * k / 12.0;
                pts[k] = at + u * (radius * std::cos(t)) + w * (radius * std::sin(t));
            }
            // As before, the bound grows with the size of the coordinates at the place.
            const double eps = 1e-14 * (1 + at.GetLongestDimension());
            double a, b, c, d;
            ASSERT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 12, pts), GXOK);
            EXPECT_NEAR(std::fabs(GxVec3(a, b, c) * nrm), 1.0, 1e-9);
            for (const GxVec3 &p : pts) {
                EXPECT_NEAR(a * p.x() + b * p.y() + c * p.z() + d, 0.0, eps);
            }
            GxVec3 org, nom;
            ASSERT_EQ(GxFindLeastSquareFittingPlane(org, nom, 12, pts), GXOK);
            EXPECT_NEAR(std::fabs(nom * nrm), 1.0, 1e-9);
            // The twelve points are symmetric about at, so the fitted origin must be at itself, to
            // within eps.
            EXPECT_NEAR((org - at).GetLength(), 0.0, eps);
            GxPlane pln;
            GXRESULT res = GXERR;
            const std::string printed = CapturedStdout([&] { res = pln.MakeBestFitPlane(12, pts); });
            EXPECT_EQ(res, GXOK);
            EXPECT_EQ(printed, "");
            // The GxPlane built by MakeBestFitPlane must carry the same normal, up to its sign.
            EXPECT_NEAR(std::fabs(pln.GetNormal() * nrm), 1.0, 1e-9);
        }
    }
}

// The fitted coefficients and normal are dimensionless: a tolerance set for a
// large model (2 units on a polygon of radius 1000) must not refuse them.
TEST(Fitting, UnitNormalWhateverTheTolerance)
{
    // The points lie on z = 0.5 x + 3000, whose unit normal with positive z is this one.
    const GxVec3 want = GxUnitVector(GxVec3(-0.5, 0, 1));
    // A tolerance of 2 holds for the rest of the test, and the old value comes back when the scope
    // ends.
    GxTestTolerance guard(2.0);
    GxVec3 pts[12];
    for (int k = 0; k < 12; ++k) {
        const double t = 2.0 * GxPi * k / 12.0;
        // x = 1000 cos t, so z = 500 cos t + 3000 is exactly 0.5 x + 3000.
        pts[k] = GxVec3(1000 * std::cos(t), 1000 * std::sin(t), 500 * std::cos(t) + 3000);
    }
    double a, b, c, d;
    ASSERT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 12, pts), GXOK);
    // (a, b, c) equals the unit normal. Because the normal is dimensionless, the large tolerance
    // must not refuse it.
    ExpectVec(GxVec3(a, b, c), want.x(), want.y(), want.z(), 1e-12);
    // The plane passes through (0, 0, 3000), so d = -3000 c.
    EXPECT_NEAR(d, -3000 * want.z(), 1e-9);
    GxVec3 org, nom;
    ASSERT_EQ(GxFindLeastSquareFittingPlane(org, nom, 12, pts), GXOK);
    // Over twelve equally spaced angles the cosines and sines sum to zero, so the centre is (0, 0,
    // 3000).
    ExpectVec(org, 0, 0, 3000, 1e-9);
    ExpectVec(nom, want.x(), want.y(), want.z(), 1e-12);
    ASSERT_EQ(GxFindLeastSquareFittingPlaneNormal(nom, 12, pts), GXOK);
    ExpectVec(nom, want.x(), want.y(), want.z(), 1e-12);
}

TEST(Fitting, SameAnswersAtEveryScale)
{
    // gon lies on z = 0.3 x + 0.2 y + 1. far is a 0.05 circle near (1e3, 2e3, -1e3). noisy is a
    // circle in the xz plane with y offsets of -2 to 2 hundredths from (k * 7) % 5 - 2.
    std::vector<GxVec3> gon, far, noisy, star;
    for (int k = 0; k < 12; ++k) {
        const double t = 2.0 * GxPi * k / 12.0;
        gon.emplace_back(std::cos(t), std::sin(t), 0.3 * std::cos(t) + 0.2 * std::sin(t) + 1);
        far.emplace_back(1e3 + 0.05 * std::cos(t), 2e3 + 0.05 * std::sin(t), -1e3 + 0.01 * std::sin(t));
        noisy.emplace_back(std::cos(t), 0.01 * ((k * 7) % 5 - 2), std::sin(t));
    }
    // An octagon of corners alternately 1 and 0.6 from its centre on
    // z = 0.1 x + 0.05 y: all three parameterisations hold its plane, so
    // which of them wins, and the sign of the normal, rests on rounding.
    for (int k = 0; k < 8; ++k) {
        // Even corners are at radius 1 and odd corners at 0.6, every 45 degrees.
        const double t = GxPi * k / 4.0, r = k % 2 == 0 ? 1.0 : 0.6;
        const double x = r * std::cos(t), y = r * std::sin(t);
        star.emplace_back(x, y, 0.1 * x + 0.05 * y);
    }
    // The remaining cases are an axis-aligned square, a vertical square at x = 2, four collinear
    // points (a singular system) and a point with NaN.
    const std::vector<GxVec3> square = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    const std::vector<GxVec3> vertical = {{2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1}};
    const std::vector<GxVec3> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const std::vector<GxVec3> nan = {{0, 0, 0}, {1, 0, 0}, {1, NAN, 0}, {0, 1, 0}};
    const std::pair<const char *, const std::vector<GxVec3> *> cases[] = {
        {"12-gon", &gon},    {"far", &far},           {"noisy", &noisy},    {"octagon", &star},
        {"square", &square}, {"vertical", &vertical}, {"collinear", &line}, {"NaN", &nan}};
    for (const auto &c : cases) {
        const std::vector<GxVec3> &pts = *c.second;
        // The fitting functions take the count as a long.
        const long n = static_cast<long>(pts.size());
        ExpectSameAtScale(c.first, [&](GxScaleAnswer &r) {
            // Only the points are scaled, into a new list for this run.
            const std::vector<GxVec3> p = r.Scaled(pts.data(), n);
            // The outputs start at zero, so ones a failing call leaves alone compare equal across
            // scales.
            double a = 0, b = 0, c = 0, d = 0;
            r.Add(GxFindLeastSquareFittingPlane(a, b, c, d, n, p.data()));
            r.Add(a);
            r.Add(b);
            r.Add(c);
            // a, b and c are dimensionless and enter unscaled. d holds -n·p, a length, so it is
            // divided back by s.
            r.AddLength(d);
            GxVec3 org(0, 0, 0), nom(0, 0, 0);
            r.Add(GxFindLeastSquareFittingPlane(org, nom, n, p.data()));
            r.AddPoint(org);
            // The normal's components are dimensionless and are added unscaled.
            r.Add(nom.x());
            r.Add(nom.y());
            r.Add(nom.z());
            // The normal is reset, so the normal-only call cannot pass on a value from the call
            // before.
            nom.Set(0, 0, 0);
            r.Add(GxFindLeastSquareFittingPlaneNormal(nom, n, p.data()));
            r.Add(nom.x());
            r.Add(nom.y());
            r.Add(nom.z());
            // The plane starts from the same origin and normal at every scale.
            GxPlane pln(GxVec3(0, 0, 0), GxVec3(0, 0, 1));
            // MakeBestFitPlane's printing is captured and dropped; only its result code enters the
            // answer.
            CapturedStdout([&] { r.Add(pln.MakeBestFitPlane(n, p.data())); });
            r.AddPoint(pln.GetOrigin());
            r.Add(pln.GetNormal().x());
            r.Add(pln.GetNormal().y());
            r.Add(pln.GetNormal().z());
        });
    }
}

TEST(Fitting, FailuresLeaveTheirDocumentedOutputs)
{
    // With zero points every coefficient keeps its 9. The sum of 36 shows that all four were left
    // alone.
    double a = 9, b = 9, c = 9, d = 9;
    EXPECT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 0, nullptr), GXERR);
    // The sum reflects a, b, c and d together: any one written would change it.
    EXPECT_EQ(a + b + c + d, 36);
    GxVec3 nom(7, 7, 7);
    // The normal-only form zeroes its output on failure, unlike the coefficient form.
    EXPECT_EQ(GxFindLeastSquareFittingPlaneNormal(nom, 0, nullptr), GXERR);
    ExpectVec(nom, 0, 0, 0, 0);
    // Collinear points: every system is singular.
    const GxVec3 line[3] = {GxVec3(0, 0, 0), GxVec3(1, 1, 1), GxVec3(2, 2, 2)};
    GxVec3 org(7, 7, 7);
    nom.Set(7, 7, 7);
    // The origin and normal form leaves both outputs untouched on failure, as the exact 7s show.
    EXPECT_EQ(GxFindLeastSquareFittingPlane(org, nom, 3, line), GXERR);
    ExpectVec(org, 7, 7, 7, 0);
    ExpectVec(nom, 7, 7, 7, 0);
}

TEST(Fitting, BalanceEquation)
{
    // A is filled row by row with (2, 4, 6), (0, 0, 0) and (1, 1, 1).
    GxMatrixTemplate<3, 3> A;
    GxMatrixTemplate<3, 1> b;
    const double vals[9] = {2, 4, 6, 0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 9; ++i) {
        // Set takes rows and columns counted from 1.
        A.Set(i / 3 + 1, i % 3 + 1, vals[i]);
    }
    b.Set(1, 1, 3);
    b.Set(2, 1, 5);
    b.Set(3, 1, 7);
    // The all-zero second row makes the balance fail.
    EXPECT_EQ(GxBalanceEquation<3>(A, b), GXERR);
    // avgAll = 15 / 9, row 1 average 4: scaled by (x * 15/9) / 4.
    const double avgAll = 15.0 / 9.0;
    // The entries sum to 15 over 9 cells, so avgAll = 15 / 9. Row 1 averages 12 / 3 = 4, so row 1
    // of A and of b is multiplied by avgAll / 4.
    EXPECT_DOUBLE_EQ(A.v(1, 1), (2 * avgAll) / 4);
    EXPECT_DOUBLE_EQ(b.v(1, 1), (3 * avgAll) / 4);
    EXPECT_EQ(A.v(3, 1), 1); // rows after the zero row unscaled
    EXPECT_EQ(b.v(2, 1), 5);
    // With the second row no longer zero, the balance succeeds on the already scaled matrix.
    A.Set(2, 2, 3);
    EXPECT_EQ(GxBalanceEquation<3>(A, b), GXOK);
}

TEST(Fitting, PointNearestToLines)
{
    // The x and y axes through the origin, plus a line with a zero direction at (5, 5, 5).
    const GxVec3 o[3] = {GxVec3(0, 0, 0), GxVec3(0, 0, 0), GxVec3(5, 5, 5)};
    const GxVec3 v[3] = {GxVec3(1, 0, 0), GxVec3(0, 1, 0), GxVec3(0, 0, 0)};
    GxVec3 pos(9, 9, 9);
    // The zero direction is skipped, so the answer is where the two axes meet.
    EXPECT_EQ(GxFindLeastSquarePointFromLine(pos, 3, o, v), GXOK); // the zero direction is skipped
    ExpectVec(pos, 0, 0, 0);
    // Two skew lines: the midpoint of their common perpendicular.
    const GxVec3 o2[2] = {GxVec3(0, 0, 0), GxVec3(0, 0, 2)};
    // One line runs along x at z = 0 and the other along y at z = 2. Their common perpendicular
    // runs from (0, 0, 0) to (0, 0, 2), with midpoint (0, 0, 1). The direction (3, 0, 0) need not
    // be unit.
    const GxVec3 v2[2] = {GxVec3(3, 0, 0), GxVec3(0, 1, 0)};
    // The expected point is the midpoint (0, 0, 1); the lengths of the directions do not change
    // it.
    EXPECT_EQ(GxFindLeastSquarePointFromLine(pos, 2, o2, v2), GXOK);
    ExpectVec(pos, 0, 0, 1);
    // Both along x: nothing fixes x.
    const GxVec3 v3[2] = {GxVec3(1, 0, 0), GxVec3(2, 0, 0)};
    pos.Set(9, 9, 9);
    // Both directions are along x, so nothing fixes x. The call returns GXERR and pos keeps its
    // 9s.
    EXPECT_EQ(GxFindLeastSquarePointFromLine(pos, 2, o2, v3), GXERR);
    ExpectVec(pos, 9, 9, 9, 0);
}

// Lines at small angles to each other, and planes: the systems are
// dimensionless (unit directions and normals), so scaled by a power of two
// with the tolerance alike they give the same point, scaled alike.
TEST(Fitting, PointNearestToLinesSameAtEveryScale)
{
    struct Case {
        const char *name;
        std::vector<GxVec3> o, v;
    };
    // The 2-degree case uses atan(0.035). In the parallel case the directions differ only in
    // length.
    const Case cases[] = {
        {"skew, 2 degrees apart", {{0, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0.035, 0}}},
        {"three nearly parallel", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {1, 0.1, 0}, {1, 0, 0.1}}},
        {"parallel", {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {2, 0, 0}}},
    };
    for (const Case &c : cases) {
        const auto run = [&c](GxScaleAnswer &r) {
            const long n = static_cast<long>(c.o.size());
            // Only the origins are scaled; directions carry no length.
            const std::vector<GxVec3> o = r.Scaled(c.o.data(), n);
            GxVec3 pos(0, 0, 0);
            r.Add(GxFindLeastSquarePointFromLine(pos, n, o.data(), c.v.data()));
            r.AddPoint(pos);
            std::vector<GxLine3> lines;
            for (long i = 0; i < n; ++i) {
                // The line objects take unit directions.
                lines.emplace_back(o[i], c.v[i] / c.v[i].GetLength());
            }
            // One plane through the first origin, tilted slightly from z, is added to the lines
            // for the combined fit.
            const GxPlane plane(o[0], GxUnitVector(GxVec3(0.01, 0, 1)));
            // The combined fit returns its result code with the point. Both are added to the
            // answer.
            const GxResultAndVec3 both = GxFindLeastSquarePoint(GxConstArrayMask<GxPlane>(1, &plane),
                                                                GxConstArrayMask<GxLine3>(n, lines.data()));
            r.Add(both.res);
            r.AddPoint(both.pos);
        };
        // This first run uses the default scales of 2^13 and 2^-13.
        ExpectSameAtScale(c.name, run);
        // Also 2^20 times larger, where the tolerance exceeds a unit length:
        // the directions, which do not scale, were refused there as
        // shorter than the tolerance.
        ExpectSameAtScale(c.name, run, 0.0, {GxTestScaleAboveUnitLength()});
    }
}

TEST(Fitting, PointNearestToPlanesAndLines)
{
    // Three axis-aligned planes through (1, 2, 3) fix that point exactly.
    const GxPlane planes[3] = {GxPlane(GxVec3(1, 2, 3), GxVec3(1, 0, 0)), GxPlane(GxVec3(1, 2, 3), GxVec3(0, 1, 0)),
                               GxPlane(GxVec3(1, 2, 3), GxVec3(0, 0, 1))};
    GxResultAndVec3 r =
        GxFindLeastSquarePoint(GxConstArrayMask<GxPlane>(3, planes), GxConstArrayMask<GxLine3>(0, nullptr));
    EXPECT_EQ(r.res, GXOK);
    ExpectVec(r.pos, 1, 2, 3);
    // With no planes and no lines the call returns GXERR, and pos is exactly zero.
    r = GxFindLeastSquarePoint(GxConstArrayMask<GxPlane>(0, nullptr), GxConstArrayMask<GxLine3>(0, nullptr));
    EXPECT_EQ(r.res, GXERR);
    ExpectVec(r.pos, 0, 0, 0, 0);
    // The plane z = 4 and the line through (2, 3, 0) along z meet at (2, 3, 4).
    const GxLine3 lines[1] = {GxLine3(GxVec3(2, 3, 0), GxVec3(0, 0, 1))};
    // The line keeps the origin and vector it was given.
    EXPECT_EQ(lines[0].Origin() == GxVec3(2, 3, 0), GXTRUE);
    EXPECT_EQ(lines[0].Vector() == GxVec3(0, 0, 1), GXTRUE);
    const GxPlane z4[1] = {GxPlane(GxVec3(0, 0, 4), GxVec3(0, 0, 1))};
    // One plane and one line together fix the point where they meet.
    r = GxFindLeastSquarePoint(GxConstArrayMask<GxPlane>(1, z4), GxConstArrayMask<GxLine3>(1, lines));
    EXPECT_EQ(r.res, GXOK);
    ExpectVec(r.pos, 2, 3, 4);
}

TEST(NearestPoints, TwoPlaneCrossLine)
{
    // The plane z = 0 and the plane x = 0 (it passes through (0, 5, 5) with normal x) meet along
    // the y-axis.
    const GxPlane xy(GxVec3(0, 0, 0), GxVec3(0, 0, 1));
    const GxPlane yz(GxVec3(0, 5, 5), GxVec3(1, 0, 0));
    GxVec3 o(9, 9, 9), v;
    // The expected line direction is y and the expected point is the origin.
    EXPECT_EQ(GxGetTwoPlaneCrossLine(o, v, xy, yz), GXOK);
    ExpectVec(v, 0, 1, 0);
    ExpectVec(o, 0, 0, 0);
    o.Set(9, 9, 9);
    // z = 0 and z = 3 are parallel, even with opposite normals. The call returns GXERR, v is
    // zeroed and o keeps its 9s.
    EXPECT_EQ(GxGetTwoPlaneCrossLine(o, v, xy, GxPlane(GxVec3(0, 0, 3), GxVec3(0, 0, -1))), GXERR);
    ExpectVec(v, 0, 0, 0, 0);
    ExpectVec(o, 9, 9, 9, 0);
    // A tilted pair: the line lies in both planes.
    const GxPlane a(GxVec3(1, 0, 0), GxVec3(1, 1, 0));
    const GxPlane b(GxVec3(0, 0, 2), GxVec3(0, 1, 1));
    // For a tilted pair the test checks only that o and a point along v lie on both planes.
    EXPECT_EQ(GxGetTwoPlaneCrossLine(o, v, a, b), GXOK);
    EXPECT_EQ(a.CheckOnPlane(o), GXTRUE);
    EXPECT_EQ(b.CheckOnPlane(o), GXTRUE);
    EXPECT_EQ(a.CheckOnPlane(o + 3.0 * v), GXTRUE);
    EXPECT_EQ(b.CheckOnPlane(o + 3.0 * v), GXTRUE);
}

// The normals' cross product is a sine: planes 3 degrees apart meet in a line
// whatever the tolerance.
TEST(NearestPoints, TwoPlaneCrossLineWhateverTheTolerance)
{
    // The tolerance of 0.1 is above sin 3°, about 0.052. Holding that sine against the tolerance
    // would refuse these planes.
    GxTestTolerance guard(0.1);
    const double t = 3 * GxPi / 180;
    const GxPlane a(GxVec3(0, 0, 0), GxVec3(0, 0, 1));
    // b's normal is z tilted by 3 degrees about the x-axis, so the two planes meet along x.
    const GxPlane b(GxVec3(0, 0, 0), GxVec3(0, -std::sin(t), std::cos(t)));
    GxVec3 o(9, 9, 9), v;
    ASSERT_EQ(GxGetTwoPlaneCrossLine(o, v, a, b), GXOK);
    ExpectVec(v, 1, 0, 0, 1e-12);
    EXPECT_NEAR(o.y(), 0, 1e-12);
    EXPECT_NEAR(o.z(), 0, 1e-12);
}

TEST(NearestPoints, TwoPlaneCrossLineSameAtEveryScale)
{
    // The second normals give a crossing, a tilted crossing, a near-parallel case and an
    // opposite-parallel case. All are checked against a's normal (0, 1, 1).
    const GxVec3 normals[4] = {{0, 0, 1}, {1, 1, 0}, {0, 1e-6, 1}, {0, 0, -1}};
    for (const GxVec3 &n2 : normals) {
        ExpectSameAtScale(n2.Txt("%g %g %g"), [&n2](GxScaleAnswer &r) {
            // Only the points of the planes are scaled; the normals stay as given.
            const GxPlane a(r.Scaled(GxVec3(1e3, 0, 2)), GxVec3(0, 1, 1));
            const GxPlane b(r.Scaled(GxVec3(1e3 + 1, 5, 5)), n2);
            GxVec3 o(0, 0, 0), v(0, 0, 0);
            r.Add(GxGetTwoPlaneCrossLine(o, v, a, b));
            r.AddPoint(o);
            r.Add(v.x());
            r.Add(v.y());
            r.Add(v.z());
        });
    }
}

TEST(AdvGeometryBadArguments, MissingListsAreRefused)
{
    // A null point list combined with a nonzero count.
    const GxVec3 *none = nullptr;
    const GxVec3 pts[3] = {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)};
    GxVec3 out(7, 7, 7), nom(7, 7, 7);
    GxVec2 out2(7, 7);
    int idx = 5;
    GXBOOL isNode = GXTRUE;
    double a = 7, b = 7, c = 7, d = 7;
    // The nearest-point search refuses the null list and still sets idx to -1.
    EXPECT_EQ(GxGetNearestPointOnLineSegments3(out, idx, isNode, 3, none, GxVec3(0, 0, 0)), GXERR);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(GxGetNearestPointOnLineSegments2(out2, idx, isNode, 3, nullptr, GxVec2(0, 0)), GXERR);
    EXPECT_EQ(GxGetTangentialVectorAtNodeOfLineSegments3(out, 1, 3, none), GXERR);
    EXPECT_EQ(GxGetTangentialVectorOnEdgeOfLineSegments3(out, 0, 3, none), GXERR);
    // Both a null list and a negative count are refused, and the coefficients stay untouched.
    EXPECT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, 12, none), GXERR);
    EXPECT_EQ(GxFindLeastSquareFittingPlane(a, b, c, d, -3, pts), GXERR);
    EXPECT_EQ(a, 7.0);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(GxFindLeastSquareFittingPlaneNormal(nom, 12, none), GXERR);
    out.Set(7, 7, 7);
    // A null list of origins or directions, or a negative count, is refused, and out keeps its 7s
    // exactly.
    EXPECT_EQ(GxFindLeastSquarePointFromLine(out, 3, pts, none), GXERR);
    EXPECT_EQ(GxFindLeastSquarePointFromLine(out, 3, none, pts), GXERR);
    EXPECT_EQ(GxFindLeastSquarePointFromLine(out, -1, pts, pts), GXERR);
    ExpectVec(out, 7, 7, 7, 0);
}
