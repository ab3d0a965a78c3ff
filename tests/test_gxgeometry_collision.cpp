// Tests of GxCollisionOfPolygon: setting polygons, projections, the
// polygon-against-block test, segment test, collision and penetration of
// polygon pairs.
#include "gxgeometry_collision.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const GxVec3 kBoxLo(0, 0, 0);
const GxVec3 kBoxHi(1, 1, 1);

struct BlockCase {
    const char *name;
    std::vector<GxVec3> polygon;
    GXBOOL meets;
};

} // namespace

TEST(CollisionOfPolygon, NamesItself)
{
    GxCollisionOfPolygon c;
    EXPECT_STREQ(c.WhatItIs(), "GxCollisionOfPolygon");
    EXPECT_EQ(c.GetNumVertexOfPolygon1(), 0);
    EXPECT_EQ(c.GetVertexListOfPolygon2(), nullptr);
}

TEST(CollisionOfPolygon, PolygonAgainstBlock)
{
    const BlockCase cases[] = {
        // A horizontal square through the middle of the box: the vertical box
        // edges cross it.
        {"face cut", {{-1, -1, 0.5}, {2, -1, 0.5}, {2, 2, 0.5}, {-1, 2, 0.5}}, GXTRUE},
        // Lying on the top face: its corners are on the plane and inside.
        {"on top face", {{-1, -1, 1}, {2, -1, 1}, {2, 2, 1}, {-1, 2, 1}}, GXTRUE},
        // The plane x + z = 2 touches the box along one edge, inside the polygon.
        {"along an edge", {{1, -5, 1}, {1, 5, 1}, {3, 0, -1}}, GXTRUE},
        // The plane x + y + z = 3 touches only the corner (1, 1, 1).
        {"corner inside", {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}, GXTRUE},
        {"corner outside polygon", {{3, 0, 0}, {0, 3, 0}, {2, 0, 1}}, GXFALSE},
        // Wholly inside the box: corner sides +1 and -1, a vertex in the box.
        {"inside", {{0.2, 0.2, 0.5}, {0.8, 0.2, 0.5}, {0.5, 0.8, 0.5}}, GXTRUE},
        // Thin sliver whose long edge runs through the faces x = 0 and x = 1.
        {"edge through two faces", {{-1, 0.5, 0.5}, {2, 0.5, 0.5}, {3, 0.5, 0.6}}, GXTRUE},
        // Boxes overlap, but every corner lies above the plane x + y + z = -0.5.
        {"box above plane", {{3, -2, -1.5}, {-2, 3, -1.5}, {-2, -2, 3.5}}, GXFALSE},
        {"apart", {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, GXFALSE},
        // Beside the box.
        {"beside", {{1.5, -1, -1}, {1.5, 2, -1}, {1.5, 2, 2}, {1.5, -1, 2}}, GXFALSE},
        {"within tolerance of a face", {{1 + 5e-6, -1, -1}, {1 + 5e-6, 2, -1}, {1 + 5e-6, 2, 2}}, GXTRUE},
    };
    for (const BlockCase &c : cases) {
        for (bool project : {false, true}) {
            GxCollisionOfPolygon col;
            col.SetPolygon1(static_cast<long>(c.polygon.size()), c.polygon.data());
            if (project) {
                ASSERT_EQ(col.PrecomputeProjectionOfPolygon1(), GXOK) << c.name;
            }
            EXPECT_EQ(col.CheckIntersectionBetweenPolygon1AndBlock(kBoxLo, kBoxHi), c.meets)
                << c.name << (project ? " (projected)" : "");
            // Corners in the other order give the same box.
            EXPECT_EQ(col.CheckIntersectionBetweenPolygon1AndBlock(kBoxHi, kBoxLo), c.meets) << c.name;
        }
    }
}

// Also 2^20 times larger with the tolerance scaled alike, where it exceeds
// a unit length: the projection, a turn, was inverted with its cosines and
// sines held against the tolerance, and its unit normal was asked whether it
// was set by its length against the tolerance; both refused it there.
TEST(CollisionOfPolygon, ProjectionMatchesThe3DInsideTest)
{
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        GxTestTolerance guard(GxTolerance * k);
        const GxVec3 tilted[4] = {GxVec3(0, 0, 0) * k, GxVec3(2, 0, 1) * k, GxVec3(2, 2, 1) * k, GxVec3(0, 2, 0) * k};
        GxCollisionOfPolygon plain, projected;
        plain.SetPolygon1(4, tilted);
        projected.SetPolygon1(4, tilted);
        ASSERT_EQ(projected.PrecomputeProjectionOfPolygon1(), GXOK) << k;
        for (const GxVec3 &p :
             {GxVec3(1, 1, 0.5), GxVec3(0, 1, 0), GxVec3(3, 1, 1.5), GxVec3(2, 2, 1), GxVec3(1, 2.5, 0.5)}) {
            EXPECT_EQ(projected.CheckInsideOfPolygon1(p * k), plain.CheckInsideOfPolygon1(p * k)) << k;
        }
        EXPECT_EQ(projected.CheckInsideOfPolygon1(GxVec3(1, 1, 0.5) * k), INSIDE) << k;
        EXPECT_EQ(projected.CheckInsideOfPolygon1(GxVec3(2, 1, 1) * k), BOUNDARY) << k;
    }
}

TEST(CollisionOfPolygon, SettingDropsProjectionAndIgnoresEmpty)
{
    const GxVec3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const GxVec3 b[3] = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
    GxCollisionOfPolygon c;
    c.SetPolygon1(3, a);
    c.SetPolygon1(0, b);
    EXPECT_EQ(c.GetVertexListOfPolygon1(), a);
    EXPECT_EQ(c.GetNumVertexOfPolygon1(), 3);

    // Projection of polygon 2 is dropped when polygon 2 is set again: the
    // answers then come from the 3D test on the new polygon.
    c.SetPolygon2(3, a);
    ASSERT_EQ(c.PrecomputeProjectionOfPolygon2(), GXOK);
    EXPECT_EQ(c.CheckInsideOfPolygon2(GxVec3(0.2, 0.2, 0)), INSIDE);
    c.SetPolygon2(3, b);
    EXPECT_EQ(c.CheckInsideOfPolygon2(GxVec3(0.2, 0.2, 0)), OUTSIDE);
    EXPECT_EQ(c.CheckInsideOfPolygon2(GxVec3(5.2, 0.2, 0)), INSIDE);
}

TEST(CollisionOfPolygon, ProjectionRefusals)
{
    GxCollisionOfPolygon c;
    GXRESULT r1 = GXOK, r2 = GXOK;
    const auto precomputeBoth = [&] {
        r1 = c.PrecomputeProjectionOfPolygon1();
        r2 = c.PrecomputeProjectionOfPolygon2();
    };
    std::string printed = CapturedStdout(precomputeBoth);
    EXPECT_EQ(r1, GXERR);
    EXPECT_EQ(r2, GXERR);
    EXPECT_EQ(printed, "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon1()\n"
                       "  This function must be called after SetPolygon1()\n"
                       "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon2()\n"
                       "  This function must be called after SetPolygon2()\n");
    const GxVec3 line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    c.SetPolygon1(3, line);
    c.SetPolygon2(3, line, GxVec3(0, 0, 0));
    r1 = r2 = GXOK;
    printed = CapturedStdout(precomputeBoth);
    EXPECT_EQ(r1, GXERR);
    EXPECT_EQ(r2, GXERR);
    EXPECT_EQ(printed, "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon1()\n"
                       "  Normal of polygon1 is not set.\n"
                       "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon2()\n"
                       "  Normal of polygon2 is not set.\n");
}

TEST(CollisionOfPolygon, SamePlaneAndEdgesOnPlane)
{
    const GxVec3 up[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const GxVec3 down[4] = {{3, 0, 0}, {3, 1, 0}, {4, 1, 0}, {4, 0, 0}};
    const GxVec3 lifted[4] = {{3, 0, 1}, {3, 1, 1}, {4, 1, 1}, {4, 0, 1}};
    const GxVec3 standing[4] = {{0.5, 0, 0}, {0.5, 1, 0}, {0.5, 1, 1}, {0.5, 0, 1}};
    GxCollisionOfPolygon c;
    c.SetPolygon1(4, up);
    c.SetPolygon2(4, down);
    EXPECT_EQ(c.CheckOnTheSamePlane(), GXTRUE); // opposite normals
    EXPECT_EQ(c.OneEdgeLiesOnTheOtherPlane(), GXTRUE);
    c.SetPolygon2(4, lifted);
    EXPECT_EQ(c.CheckOnTheSamePlane(), GXFALSE);
    EXPECT_EQ(c.OneEdgeLiesOnTheOtherPlane(), GXFALSE);
    c.SetPolygon2(4, standing);
    EXPECT_EQ(c.CheckOnTheSamePlane(), GXFALSE);
    EXPECT_EQ(c.OneEdgeLiesOnTheOtherPlane(), GXTRUE);
}

TEST(CollisionOfPolygon, CollisionAndPenetrationOfPairs)
{
    const GxVec3 floor[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const GxVec3 through[4] = {{1, 1, -1}, {1, 1, 1}, {1, 3, 1}, {1, 3, -1}};
    const GxVec3 standing[4] = {{1, 0, 0}, {1, 0, 1}, {1, 2, 1}, {1, 2, 0}};
    const GxVec3 above[4] = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
    const GxVec3 farAway[4] = {{5, 5, 5}, {6, 5, 5}, {6, 6, 5}, {5, 6, 5}};
    struct Case {
        const char *name;
        const GxVec3 *other;
        GXBOOL collides;
        GXPENETRATION penetration;
    } cases[] = {
        {"crossing", through, GXTRUE, GXCROSSING},
        {"touching", standing, GXTRUE, GXTOUCHING},
        {"parallel apart", above, GXFALSE, GXAPART},
        {"boxes apart", farAway, GXFALSE, GXAPART},
    };
    for (const Case &c : cases) {
        GxCollisionOfPolygon col;
        col.SetPolygon1(4, floor);
        col.SetPolygon2(4, c.other);
        GxVec3 p(-7, -7, -7);
        EXPECT_EQ(col.CheckCollision(p), c.collides) << c.name;
        EXPECT_EQ(col.CheckCollision(), c.collides) << c.name;
        if (c.collides == GXFALSE) {
            ExpectVec(p, -7, -7, -7);
        }
        EXPECT_EQ(col.CheckPenetration(), c.penetration) << c.name;
    }
}

TEST(CollisionOfPolygon, TrianglesSharingOneVertex)
{
    const GxVec3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const GxVec3 b[3] = {{1, 0, 0}, {2, 0, 1}, {2, 1, 1}};
    GxCollisionOfPolygon col;
    col.SetPolygon1(3, a);
    col.SetPolygon2(3, b);
    GxVec3 p;
    ASSERT_EQ(col.CheckCollision(p), GXTRUE);
    ExpectVec(p, 1, 0, 0);
}

TEST(CollisionOfPolygon, SegmentAgainstPolygon1)
{
    const GxVec3 square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    GxCollisionOfPolygon col;
    col.SetPolygon1(4, square);
    struct Case {
        GxVec3 p1, p2;
        GXBOOL hits;
    } cases[] = {
        {{0.5, 0.5, 1}, {0.5, 0.5, -1}, GXTRUE},  {{1, 0.5, 1}, {1, 0.5, -1}, GXTRUE}, // through the boundary
        {{1.5, 0.5, 1}, {1.5, 0.5, -1}, GXFALSE},                                      // beside
        {{0.5, 0.5, 1}, {0.5, 0.5, 0}, GXFALSE},                                       // ends on the plane
        {{0.5, 0.5, 1}, {0.5, 0.5, 2}, GXFALSE},
    };
    for (const Case &c : cases) {
        GxVec3 x(-7, -7, -7);
        EXPECT_EQ(col.CheckIntersectionBetweenPolygon1AndLineSegment(x, c.p1, c.p2), c.hits);
        EXPECT_EQ(col.CheckIntersectionBetweenPolygon1AndLineSegment(c.p1, c.p2), c.hits);
        if (c.hits == GXTRUE) {
            ExpectVec(x, c.p1.x(), c.p1.y(), 0);
        } else {
            ExpectVec(x, -7, -7, -7);
        }
    }
}

// Two coplanar rectangles crossing like a plus sign: no vertex of one lies in
// the other and no edge crosses the other's plane, so only their edges,
// crossing at the corners of the middle square, tell that they meet; at any
// size and place.
TEST(CollisionOfPolygon, CrossingRectanglesOfAnySizeAndPlace)
{
    for (const double size : {1.0, 1e-3, 1e-4}) {
        for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, 2e3, 3e3)}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " at " << at.x());
            const double h = size / 2, l = 2 * size;
            const GxVec3 wide[4] = {at + GxVec3(-l, -h, 0), at + GxVec3(l, -h, 0), at + GxVec3(l, h, 0),
                                    at + GxVec3(-l, h, 0)};
            const GxVec3 tall[4] = {at + GxVec3(-h, -l, 0), at + GxVec3(h, -l, 0), at + GxVec3(h, l, 0),
                                    at + GxVec3(-h, l, 0)};
            GxCollisionOfPolygon col;
            col.SetPolygon1(4, wide);
            col.SetPolygon2(4, tall);
            GxVec3 p(-7, -7, -7);
            ASSERT_EQ(col.CheckCollision(p), GXTRUE);
            const GxVec3 q = p - at;
            EXPECT_NEAR(std::fabs(q.x()), h, 1e-12 * (1 + at.z()));
            EXPECT_NEAR(std::fabs(q.y()), h, 1e-12 * (1 + at.z()));
            EXPECT_NEAR(q.z(), 0, 1e-12 * (1 + at.z()));
        }
    }
}

// Normals 3 degrees apart are not parallel, whatever the tolerance: the
// sine between them is dimensionless.
TEST(CollisionOfPolygon, SamePlaneWhateverTheTolerance)
{
    const double t = 3 * GxPi / 180;
    const GxVec3 flat[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const GxVec3 tilted[4] = {
        {0, 0, 0}, {10, 0, 0}, {10, 10 * std::cos(t), 10 * std::sin(t)}, {0, 10 * std::cos(t), 10 * std::sin(t)}};
    GxTestTolerance guard(0.1);
    GxCollisionOfPolygon c;
    c.SetPolygon1(4, flat);
    c.SetPolygon2(4, tilted);
    EXPECT_EQ(c.CheckOnTheSamePlane(), GXFALSE);
    c.SetPolygon2(4, flat);
    EXPECT_EQ(c.CheckOnTheSamePlane(), GXTRUE);
}

TEST(CollisionOfPolygon, SameAnswersAtEveryScale)
{
    const std::vector<GxVec3> floor = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const std::vector<GxVec3> far = {
        {1e3, 1e3, 1e3}, {1e3 + 2, 1e3, 1e3}, {1e3 + 2, 1e3 + 2, 1e3 + 1}, {1e3, 1e3 + 2, 1e3 + 1}};
    struct Case {
        const char *name;
        const std::vector<GxVec3> *base;
        std::vector<GxVec3> other;
    } cases[] = {
        {"through", &floor, {{1, 1, -1}, {1, 1, 1}, {1, 3, 1}, {1, 3, -1}}},
        {"standing", &floor, {{1, 0, 0}, {1, 0, 1}, {1, 2, 1}, {1, 2, 0}}},
        {"above", &floor, {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}}},
        {"plus", &floor, {{0.5, -1, 0}, {1.5, -1, 0}, {1.5, 3, 0}, {0.5, 3, 0}}},
        {"within tolerance", &floor, {{1, 1, 5e-6}, {3, 1, 5e-6}, {3, 3, 1}}},
        {"tilted far", &far, {{1e3 + 1, 1e3 - 1, 1e3 - 1}, {1e3 + 1, 1e3 + 3, 1e3 - 1}, {1e3 + 1, 1e3 + 3, 1e3 + 3}}},
        {"collinear", &floor, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
    };
    for (const Case &c : cases) {
        ExpectSameAtScale(c.name, [&c](GxScaleAnswer &a) {
            const std::vector<GxVec3> p = a.Scaled(c.base->data(), static_cast<long>(c.base->size()));
            const std::vector<GxVec3> q = a.Scaled(c.other.data(), static_cast<long>(c.other.size()));
            GxCollisionOfPolygon col;
            col.SetPolygon1(static_cast<long>(p.size()), p.data());
            col.SetPolygon2(static_cast<long>(q.size()), q.data());
            GxVec3 x(0, 0, 0);
            a.Add(col.CheckCollision(x));
            a.AddPoint(x);
            a.Add(col.CheckOnTheSamePlane());
            a.Add(col.OneEdgeLiesOnTheOtherPlane());
            a.Add(col.CheckIntersectionBetweenPolygon1AndLineSegment(x, q[0], q[2]));
            a.AddPoint(x);
            a.Add(col.CheckIntersectionBetweenPolygon1AndBlock(a.Scaled(GxVec3(0.5, 0.5, -0.5)), q[1]));
            a.Add(col.CheckInsideOfPolygon1(q[0]));
            a.Add(col.PrecomputeProjectionOfPolygon1());
            a.Add(col.CheckIntersectionBetweenPolygon1AndBlock(a.Scaled(GxVec3(0.5, 0.5, -0.5)), q[1]));
            a.Add(col.CheckInsideOfPolygon1((q[0] + q[1]) / 2.0));
        });
    }
}
