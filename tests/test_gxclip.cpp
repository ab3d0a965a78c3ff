// Tests of clipping: 2D and 3D segments and infinite lines by rectangles and
// boxes, polygons by boxes and planes, and the near-z clip.
#include "gxclip.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks each clipping routine against worked cases: 2D segments and infinite lines against a
// rectangle and its single sides, 3D lines and segments against the box from kLo to kHi, polygons
// against that box and against a plane, and the near-z clip. Clipped points are compared with
// ExpectVec, while cases expecting GXERR check only the result code. Several calls pass the box
// corners as kHi, kLo to show that corner order does not change the answer. A scale test feeds
// every routine the same cases at several scales, and a last test covers null lists and negative
// counts.
const GxVec3 kLo(0, 0, 0);
const GxVec3 kHi(10, 10, 10);

} // namespace

// ---------------------------------------------------------------------------
// 2D

TEST(ClipLineSeg2, SegmentsByRectangle)
{
    const GxVec2 r1(4, 3), r2(0, 0); // corners in either order
    // Each case gives a segment, the result code expected and, for GXOK, the clipped ends c1 and
    // c2 in the same order as p1 and p2.
    struct Case {
        GxVec2 p1, p2;
        GXRESULT result;
        GxVec2 c1, c2;
    } cases[] = {
        {{1, 1}, {2, 2}, GXOK, {1, 1}, {2, 2}},               // inside
        {{-2, 1}, {2, 1}, GXOK, {0, 1}, {2, 1}},              // crosses the left side
        {{-2, 1}, {6, 1}, GXOK, {0, 1}, {4, 1}},              // crosses both sides
        {{2, -1}, {2, 5}, GXOK, {2, 0}, {2, 3}},              // crosses top and bottom
        {{1, 4}, {3, 5}, GXERR, {0, 0}, {0, 0}},              // both above the top
        {{1, 3 + 5e-6}, {2, 1}, GXOK, {1, 3 + 5e-6}, {2, 1}}, // within the tolerance: not shortened
        {{-1, 1}, {1, 5}, GXOK, {0, 3}, {0, 3}},              // clips to the corner region
    };
    // Worked example, the corner case: the segment from (-1,1) to (1,5) has slope 2, so it meets x
    // = 0 at y = 3, on the top side; the rest lies outside, so both ends clip to (0,3).
    for (const Case &c : cases) {
        GxVec2 c1, c2;
        // ASSERT stops at the first wrong result code, and streaming p1 identifies the failing
        // case.
        ASSERT_EQ(GxClipLineSeg2(c1, c2, c.p1, c.p2, r1, r2), c.result) << c.p1.x() << "," << c.p1.y();
        // The cases give no points for GXERR, so c1 and c2 are checked only for accepted segments.
        if (c.result == GXOK) {
            ExpectVec(c1, c.c1.x(), c.c1.y());
            ExpectVec(c2, c.c2.x(), c.c2.y());
        }
    }
}

TEST(ClipLineSeg2, OneSideClips)
{
    GxVec2 a(0, 0), b(2, 4);
    // The top side y = 2 cuts (0,0)-(2,4) halfway, so b moves to (1,2) and a, which lies below,
    // stays.
    ASSERT_EQ(GxClipLineSegByTopSide(a, b, 2), GXOK);
    ExpectVec(b, 1, 2);
    a = GxVec2(0, -1);
    b = GxVec2(0, 5); // vertical: the x sides leave it alone
    ASSERT_EQ(GxClipLineSegByRightSide(a, b, 1), GXOK);
    ExpectVec(a, 0, -1);
    a = GxVec2(5, 1);
    b = GxVec2(-1, 1);
    // Crossing x = 0 from the right, b at x = -1 moves to (0,1) while a stays at (5,1).
    ASSERT_EQ(GxClipLineSegByLeftSide(a, b, 0), GXOK);
    ExpectVec(b, 0, 1);
    a = GxVec2(0, -3);
    b = GxVec2(4, -2);
    // Both ends have y < 0, so the clip is refused and a keeps its value.
    EXPECT_EQ(GxClipLineSegByBottomSide(a, b, 0), GXERR);
    ExpectVec(a, 0, -3);
}

// c1 is where the line enters the rectangle when followed along the direction, and c2 is where it
// leaves.
TEST(ClipInfiniteLine2, EntersAndLeavesAlongTheDirection)
{
    GxVec2 c1, c2;
    ASSERT_EQ(GxClipInfiniteLine2(c1, c2, GxVec2(-5, 1), GxVec2(1, 0), GxVec2(0, 0), GxVec2(4, 3)), GXOK);
    ExpectVec(c1, 0, 1);
    ExpectVec(c2, 4, 1);
    // Direction (-3,0) from (2,1) runs right to left, so c1 is (4,1) and c2 is (0,1); an origin
    // inside the rectangle and reversed corners change nothing.
    ASSERT_EQ(GxClipInfiniteLine2(c1, c2, GxVec2(2, 1), GxVec2(-3, 0), GxVec2(4, 3), GxVec2(0, 0)), GXOK);
    ExpectVec(c1, 4, 1);
    ExpectVec(c2, 0, 1);
    // The diagonal from (0,0) leaves through the top side y = 3 at (3,3), before it reaches x = 4.
    ASSERT_EQ(GxClipInfiniteLine2(c1, c2, GxVec2(0, 0), GxVec2(1, 1), GxVec2(0, 0), GxVec2(4, 3)), GXOK);
    ExpectVec(c1, 0, 0);
    ExpectVec(c2, 3, 3);
    // The line y = 5 lies above the rectangle, and a zero direction gives no line, so both are
    // refused.
    EXPECT_EQ(GxClipInfiniteLine2(c1, c2, GxVec2(0, 5), GxVec2(1, 0), GxVec2(0, 0), GxVec2(4, 3)), GXERR);
    EXPECT_EQ(GxClipInfiniteLine2(c1, c2, GxVec2(1, 1), GxVec2(0, 0), GxVec2(0, 0), GxVec2(4, 3)), GXERR);
}

// ---------------------------------------------------------------------------
// 3D infinite lines

TEST(ClipInfiniteLine3, VerticalRayThroughTheBox)
{
    // Every line is clipped against corners passed as kHi, kLo. Reversing v swaps c1 and c2, and
    // the origin may lie before, inside or beyond the box; a direction of length only 1e-4 gives
    // the same ends.
    struct Case {
        GxVec3 o, v;
        GxVec3 c1, c2;
    } cases[] = {
        {{5, 5, -20}, {0, 0, 1}, {5, 5, 0}, {5, 5, 10}},  {{5, 5, -20}, {0, 0, -1}, {5, 5, 10}, {5, 5, 0}},
        {{5, 5, 5}, {0, 0, 1}, {5, 5, 0}, {5, 5, 10}},  // origin inside
        {{5, 5, 30}, {0, 0, 1}, {5, 5, 0}, {5, 5, 10}}, // origin beyond
        {{5, 5, 3}, {0, 0, 1e-4}, {5, 5, 0}, {5, 5, 10}}, {{-1, 5, 5}, {1, 0, 0}, {0, 5, 5}, {10, 5, 5}},
        {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {10, 10, 10}}, // along the diagonal
    };
    for (const Case &c : cases) {
        GxVec3 c1, c2;
        // Streaming the origin's z and the direction's z identifies the failing case.
        ASSERT_EQ(GxClipInfiniteLine3(c1, c2, c.o, c.v, kHi, kLo), GXOK) << c.o.z() << " " << c.v.z();
        ExpectVec(c1, c.c1.x(), c.c1.y(), c.c1.z());
        ExpectVec(c2, c.c2.x(), c.c2.y(), c.c2.z());
    }
}

TEST(ClipInfiniteLine3, ToleranceAndDegenerateDirections)
{
    GxVec3 c1, c2;
    const double tol = GxTolerance;
    // Passing just outside a face: accepted within the tolerance, not moved.
    ASSERT_EQ(GxClipInfiniteLine3(c1, c2, GxVec3(10 + 0.5 * tol, 5, -1), GxVec3(0, 0, 1), kLo, kHi), GXOK);
    ExpectVec(c1, 10 + 0.5 * tol, 5, 0, 1e-12);
    // Twice the tolerance beyond the face x = 10 is a miss.
    EXPECT_EQ(GxClipInfiniteLine3(c1, c2, GxVec3(10 + 2 * tol, 5, -1), GxVec3(0, 0, 1), kLo, kHi), GXERR);
    // Through an edge of the box.
    ASSERT_EQ(GxClipInfiniteLine3(c1, c2, GxVec3(10, 10, -3), GxVec3(0, 0, 1), kLo, kHi), GXOK);
    // A zero direction and a direction of length 1e-6 are refused, although the previous test
    // accepts a direction of length 1e-4.
    EXPECT_EQ(GxClipInfiniteLine3(c1, c2, GxVec3(5, 5, 5), GxVec3(0, 0, 0), kLo, kHi), GXERR);
    EXPECT_EQ(GxClipInfiniteLine3(c1, c2, GxVec3(5, 5, 5), GxVec3(0, 0, 1e-6), kLo, kHi), GXERR);
    // The origin has x = 20 and v has no x part, so the line stays outside the box.
    EXPECT_EQ(GxClipInfiniteLine3(c1, c2, GxVec3(20, 5, 5), GxVec3(0, 1, 1), kLo, kHi), GXERR);
}

// ---------------------------------------------------------------------------
// 3D segments

TEST(ClipLineSeg3, SegmentsByBox)
{
    // Each case carries a name so a failing ASSERT reports it; as the reversed case shows, c1 and
    // c2 keep the order of p1 and p2.
    struct Case {
        const char *name;
        GxVec3 p1, p2;
        GXRESULT result;
        GxVec3 c1, c2;
    } cases[] = {
        {"inside", {1, 2, 3}, {4, 5, 6}, GXOK, {1, 2, 3}, {4, 5, 6}},
        {"both below min x", {-1, 2, 3}, {-2, 5, 6}, GXERR, {}, {}},
        {"inside to outside", {5, 5, 5}, {5, 5, 20}, GXOK, {5, 5, 5}, {5, 5, 10}},
        {"outside to inside", {5, 5, -5}, {5, 5, 5}, GXOK, {5, 5, 0}, {5, 5, 5}},
        {"through", {5, 5, -5}, {5, 5, 15}, GXOK, {5, 5, 0}, {5, 5, 10}},
        {"through, reversed", {5, 5, 15}, {5, 5, -5}, GXOK, {5, 5, 10}, {5, 5, 0}},
        {"misses a corner", {9, 12, 5}, {12, 9, 5}, GXERR, {}, {}},
        {"diagonal through", {-5, -5, -5}, {15, 15, 15}, GXOK, {0, 0, 0}, {10, 10, 10}},
    };
    // Worked example, the missed corner: at z = 5 the segment lies on x + y = 21, while the box
    // corner (10,10) has x + y = 20, so the segment passes about 0.71 outside.
    for (const Case &c : cases) {
        GxVec3 c1, c2;
        ASSERT_EQ(GxClipLineSeg3(c1, c2, c.p1, c.p2, kLo, kHi), c.result) << c.name;
        if (c.result == GXOK) {
            ExpectVec(c1, c.c1.x(), c.c1.y(), c.c1.z());
            ExpectVec(c2, c.c2.x(), c.c2.y(), c.c2.z());
        }
    }
}

// ---------------------------------------------------------------------------
// Polygons by box

TEST(ClipPolygon3, ByBox)
{
    // inside lies in the box, beyond lies wholly past x = 10, and across straddles the face x = 0.
    const GxVec3 inside[3] = {{1, 1, 1}, {2, 1, 1}, {1, 2, 1}};
    const GxVec3 beyond[3] = {{11, 1, 1}, {12, 1, 1}, {11, 2, 1}};
    const GxVec3 across[4] = {{-5, 2, 5}, {5, 2, 5}, {5, 8, 5}, {-5, 8, 5}};
    GxVec3 out[16];
    int n = -1;
    // With the corners given as kHi, kLo, all three vertices are kept in input order.
    ASSERT_EQ(GxClipPolygon3(n, out, 16, 3, inside, kHi, kLo), GXOK);
    ASSERT_EQ(n, 3);
    ExpectVec(out[2], 1, 2, 1);
    // Room for 2 vertices when 3 are needed is refused.
    EXPECT_EQ(GxClipPolygon3(n, out, 2, 3, inside, kLo, kHi), GXERR);
    // A polygon wholly outside is a success with n = 0, not an error.
    ASSERT_EQ(GxClipPolygon3(n, out, 16, 3, beyond, kLo, kHi), GXOK);
    EXPECT_EQ(n, 0);

    // The square from x = -5 to 5 loses its left half: its two vertices at x = -5 move to x = 0,
    // and the vertex order is kept.
    ASSERT_EQ(GxClipPolygon3(n, out, 16, 4, across, kLo, kHi), GXOK);
    ASSERT_EQ(n, 4);
    const double expect[4][3] = {{0, 2, 5}, {5, 2, 5}, {5, 8, 5}, {0, 8, 5}};
    for (int k = 0; k < 4; ++k) {
        ExpectVec(out[k], expect[k][0], expect[k][1], expect[k][2]);
    }
    // A triangle over a box corner: clipped on two faces.
    const GxVec3 corner[3] = {{8, 8, 5}, {11.5, 8, 5}, {8, 11.5, 5}};
    // Worked example: the hypotenuse x + y = 19.5 meets x = 10 at y = 9.5 and meets y = 10 at x =
    // 9.5, giving (8,8), (10,8), (10,9.5), (9.5,10), (8,10): five vertices.
    ASSERT_EQ(GxClipPolygon3(n, out, 16, 3, corner, kLo, kHi), GXOK);
    ASSERT_EQ(n, 5);
    for (int k = 0; k < n; ++k) {
        EXPECT_LE(out[k].x(), 10.0);
        EXPECT_LE(out[k].y(), 10.0);
    }
    // Too little room for the clipped polygon.
    EXPECT_EQ(GxClipPolygon3(n, out, 3, 3, corner, kLo, kHi), GXERR);
    // No vertices with a null list is an empty, successful answer.
    EXPECT_EQ(GxClipPolygon3(n, out, 16, 0, nullptr, kLo, kHi), GXOK);
    EXPECT_EQ(n, 0);
}

TEST(ClipPolygon3, LargeRoomUsesHeapScratch)
{
    std::vector<GxVec3> ring;
    // A 1500-sided ring of radius 6 about (5,5) reaches 1 past every side of the box, so all four
    // sides clip it.
    for (int k = 0; k < 1500; ++k) {
        const double a = 2 * GxPi * k / 1500;
        ring.emplace_back(5 + 6 * std::cos(a), 5 + 6 * std::sin(a), 5);
    }
    // Room for 2000 vertices leaves space for the clipped ring.
    std::vector<GxVec3> out(2000);
    int n = 0;
    ASSERT_EQ(GxClipPolygon3(n, out.data(), 2000, 1500, ring.data(), kLo, kHi), GXOK);
    ASSERT_EQ(n, 392); // four arcs of the ring and eight crossings
    // Every kept vertex lies within the box in x and y.
    for (int k = 0; k < n; ++k) {
        EXPECT_GE(out[k].x(), 0.0);
        EXPECT_LE(out[k].x(), 10.0);
        EXPECT_GE(out[k].y(), 0.0);
        EXPECT_LE(out[k].y(), 10.0);
    }
}

// ---------------------------------------------------------------------------
// Polygons by plane

TEST(ClipPolygonByPlane, KeepsOneSide)
{
    const GxVec3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    // The plane through (1,0,0) with normal (1,0,0) is x = 1. Side 1 keeps x >= 1 and side -1
    // keeps x <= 1, as the two expected lists show, with the crossing points inserted where the
    // edges cross x = 1.
    const GxPlane cut(GxVec3(1, 0, 0), GxVec3(1, 0, 0));
    GxVec3 out[8];
    int n = 0;
    ASSERT_EQ(GxClipPolygonByPlane(n, out, 8, 4, square, cut, 1), GXOK);
    ASSERT_EQ(n, 4);
    const double keepPlus[4][3] = {{2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        ExpectVec(out[k], keepPlus[k][0], keepPlus[k][1], keepPlus[k][2]);
    }
    ASSERT_EQ(GxClipPolygonByPlane(n, out, 8, 4, square, cut, -1), GXOK);
    ASSERT_EQ(n, 4);
    const double keepMinus[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
    for (int k = 0; k < 4; ++k) {
        ExpectVec(out[k], keepMinus[k][0], keepMinus[k][1], keepMinus[k][2]);
    }
    // Nothing on the kept side.
    const GxPlane away(GxVec3(5, 0, 0), GxVec3(1, 0, 0));
    // The plane x = 5 leaves the whole square on its negative side. Keeping side 1 therefore
    // leaves nothing, which this function refuses, whereas GxClipPolygon3 returns an empty
    // success.
    EXPECT_EQ(GxClipPolygonByPlane(n, out, 8, 4, square, away, 1), GXERR);
    // An empty input is refused here too, while GxClipPolygon3 accepts it.
    EXPECT_EQ(GxClipPolygonByPlane(n, out, 8, 0, nullptr, cut, 1), GXERR);
    // A plane through two vertices keeps the half with those vertices.
    const GxPlane diagonal(GxVec3(0, 0, 0), GxVec3(1, -1, 0));
    // Worked example: for normal (1,-1,0) through the origin, (0,0) and (2,2) lie on the plane and
    // (2,0) lies on the kept side, so three vertices remain.
    ASSERT_EQ(GxClipPolygonByPlane(n, out, 8, 4, square, diagonal, 1), GXOK);
    EXPECT_EQ(n, 3);
}

TEST(ClipPolygonByPlane, RunningOutOfRoomIsNoSuccess)
{
    const GxVec3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const GxPlane cut(GxVec3(1, 0, 0), GxVec3(1, 0, 0));
    GxVec3 out[4];
    int n = 0;
    // Four points are needed; three fit. What fitted is written.
    EXPECT_EQ(GxClipPolygonByPlane(n, out, 3, 4, square, cut, 1), GXERR);
    // n counts the points actually written, not the four that were needed.
    EXPECT_EQ(n, 3);
    ExpectVec(out[0], 2, 0, 0);
    // Exactly enough room.
    EXPECT_EQ(GxClipPolygonByPlane(n, out, 4, 4, square, cut, 1), GXOK);
    EXPECT_EQ(n, 4);
    // The plane z = -1 leaves the whole square on its kept side, so all four vertices are kept,
    // and room for three is then refused.
    const GxPlane above(GxVec3(0, 0, -1), GxVec3(0, 0, 1));
    EXPECT_EQ(GxClipPolygonByPlane(n, out, 4, 4, square, above, 1), GXOK);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(GxClipPolygonByPlane(n, out, 3, 4, square, above, 1), GXERR);
}

// ---------------------------------------------------------------------------
// Near z

TEST(ClipNearZ, ZClipAndFrontSide)
{
    GxVec3 q;
    // Worked example: going from (0,0,0) to (2,4,4), z reaches 1 a quarter of the way along, at
    // (0.5,1,1).
    ASSERT_EQ(GxZClip(q, GxVec3(0, 0, 0), GxVec3(2, 4, 4), 1.0), GXOK);
    ExpectVec(q, 0.5, 1, 1);
    // A segment that rises only 1e-6 from z = 1 gives no clip point and is refused.
    EXPECT_EQ(GxZClip(q, GxVec3(0, 0, 1), GxVec3(2, 4, 1 + 1e-6), 1.0), GXERR);

    GxVec3 c1, c2;
    const GxVec3 a(0, 0, -1), b(0, 0, 3);
    // GXTRUE keeps the part at z >= 1, from (0,0,1) to (0,0,3); GXFALSE keeps the part below, from
    // (0,0,-1) to (0,0,1).
    ASSERT_EQ(GxClipLineWithNearZ(c1, c2, a, b, 1.0, GXTRUE), GXOK);
    ExpectVec(c1, 0, 0, 1);
    ExpectVec(c2, 0, 0, 3);
    ASSERT_EQ(GxClipLineWithNearZ(c1, c2, a, b, 1.0, GXFALSE), GXOK);
    ExpectVec(c1, 0, 0, -1);
    ExpectVec(c2, 0, 0, 1);
    // With the near plane at -5 the whole segment is kept; at 5 none of it is, which is refused.
    ASSERT_EQ(GxClipLineWithNearZ(c1, c2, a, b, -5.0, GXTRUE), GXOK);
    ExpectVec(c1, 0, 0, -1);
    ExpectVec(c2, 0, 0, 3);
    EXPECT_EQ(GxClipLineWithNearZ(c1, c2, a, b, 5.0, GXTRUE), GXERR);
}

// ---------------------------------------------------------------------------
// The scale check

TEST(Clip, SameAnswersAtEveryScale)
{
    struct Case {
        const char *name;
        GxVec3 p1, p2;
    } cases[] = {
        {"through", {-5, 3, 4}, {15, 6, 5}},
        {"inside", {1, 2, 3}, {4, 5, 6}},
        {"beside", {11, -1, 2}, {12, 5, 3}},
        {"along a face", {0, 2, 3}, {0, 8, 3}},
        {"within tolerance", {10 + 5e-6, 2, 3}, {15, 2, 3}},
        {"level", {-5, 3, 4}, {15, 3, 4}},
        {"far", {1e3, 2e3, 3e3}, {-1e3, -2e3, -3e3}},
        // Leaves through the face x = 10 at a cosine of 0.035 (0.05 in the
        // plane z = 0): cosines are no lengths to hold against the
        // tolerance.
        {"steep exit", {9.5, -5, -5}, {10.5, 15, 15}},
        {"point", {5, 5, 5}, {5, 5, 5}},
        {"NaN", {NAN, 5, 5}, {5, 5, 5}},
    };
    // Every routine runs on each case, and its result codes, counts and points are added to a for
    // comparison between scales.
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            // The segment ends and the box corners are scaled alike.
            const GxVec3 p1 = a.Scaled(c.p1), p2 = a.Scaled(c.p2), lo = a.Scaled(kLo), hi = a.Scaled(kHi);
            // Outputs start at zero so that a refused call still records the same values at every
            // scale.
            GxVec2 c1(0, 0), c2(0, 0);
            a.Add(GxClipLineSeg2(c1, c2, p1.xy(), p2.xy(), lo.xy(), hi.xy()));
            a.AddPoint(c1);
            a.AddPoint(c2);
            // The infinite line starts at p1 and runs in the direction p2 - p1.
            a.Add(GxClipInfiniteLine2(c1, c2, p1.xy(), p2.xy() - p1.xy(), lo.xy(), hi.xy()));
            a.AddPoint(c1);
            a.AddPoint(c2);
            GxVec2 s1 = p1.xy(), s2 = p2.xy();
            // s1 and s2 are clipped by the top side first, and the result is then clipped by the
            // left side.
            a.Add(GxClipLineSegByTopSide(s1, s2, hi.y()));
            a.Add(GxClipLineSegByLeftSide(s1, s2, lo.x()));
            a.AddPoint(s1);
            a.AddPoint(s2);
            GxVec3 d1(0, 0, 0), d2(0, 0, 0);
            a.Add(GxClipInfiniteLine3(d1, d2, p1, p2 - p1, lo, hi));
            a.AddPoint(d1);
            a.AddPoint(d2);
            // The unit direction is the same at every scale.
            const GxVec3 u = (p2 - p1) / (p2 - p1).GetLength();
            a.Add(GxClipInfiniteLine3ByUnitDirection(d1, d2, p1, u, lo, hi));
            a.AddPoint(d1);
            a.AddPoint(d2);
            a.Add(GxClipLineSeg3(d1, d2, p1, p2, lo, hi));
            a.AddPoint(d1);
            a.AddPoint(d2);
            // The triangle's third vertex is scaled like the other two.
            const GxVec3 tri[3] = {p1, p2, a.Scaled(GxVec3(5, 12, -3))};
            GxVec3 out[16];
            int n = 0;
            a.Add(GxClipPolygon3(n, out, 16, 3, tri, lo, hi));
            a.Add(n);
            for (int k = 0; k < n; ++k) {
                a.AddPoint(out[k]);
            }
            // n is reset so that a refused plane clip does not carry over the box clip's count.
            n = 0;
            // The plane's point is scaled, but its normal (1,1,0) is a direction and is not
            // scaled.
            a.Add(GxClipPolygonByPlane(n, out, 16, 3, tri, GxPlane(a.Scaled(GxVec3(5, 5, 5)), GxVec3(1, 1, 0)), 1));
            a.Add(n);
            for (int k = 0; k < n; ++k) {
                a.AddPoint(out[k]);
            }
            a.Add(GxZClip(d1, p1, p2, a.s * 4.5));
            a.AddPoint(d1);
            a.Add(GxClipLineWithNearZ(d1, d2, p1, p2, a.s * 4.5, GXTRUE));
            a.AddPoint(d1);
            a.AddPoint(d2);
        });
    }
}

TEST(ClipBadArguments, MissingListsAndNegativeCountsAreRefused)
{
    const GxVec3 square[4] = {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 2, 0), GxVec3(0, 2, 0)};
    GxVec3 buf[8];
    // n starts at 5 so that each check shows a refusal resets it to 0.
    int n = 5;
    // A null vertex list, a null output buffer and a count of -4 are each refused.
    EXPECT_EQ(GxClipPolygon3(n, buf, 8, 4, nullptr, GxVec3(-1, -1, -1), GxVec3(1, 1, 1)), GXERR);
    EXPECT_EQ(n, 0);
    n = 5;
    EXPECT_EQ(GxClipPolygon3(n, nullptr, 8, 4, square, GxVec3(-1, -1, -1), GxVec3(1, 1, 1)), GXERR);
    EXPECT_EQ(n, 0);
    n = 5;
    EXPECT_EQ(GxClipPolygon3(n, buf, 8, -4, square, GxVec3(-1, -1, -1), GxVec3(1, 1, 1)), GXERR);
    EXPECT_EQ(n, 0);
    const GxPlane pln(GxVec3(1, 0, 0), GxVec3(1, 0, 0));
    n = 5;
    EXPECT_EQ(GxClipPolygonByPlane(n, buf, 8, 4, nullptr, pln, 1), GXERR);
    EXPECT_EQ(n, 0);
    n = 5;
    EXPECT_EQ(GxClipPolygonByPlane(n, nullptr, 8, 4, square, pln, 1), GXERR);
    EXPECT_EQ(n, 0);
    // An empty polygon stays an empty, right answer.
    EXPECT_EQ(GxClipPolygon3(n, buf, 8, 0, nullptr, GxVec3(-1, -1, -1), GxVec3(1, 1, 1)), GXOK);
}
