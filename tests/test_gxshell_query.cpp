// Tests of the shell's brute-force queries: nearest and all crossings of a
// segment, the first polygon along a ray, the nearest polygon to a point.
#include "gxshell.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// A regular polygon of n vertices in the plane z = 0 around the origin.
PH AddRegularPolygon(GxShell &s, int n, double radius)
{
    std::vector<VH> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * GxPi * i / n;
        v.push_back(s.AddVertexH(GxVec3(radius * std::cos(a), radius * std::sin(a), 0)));
    }
    return s.AddPolygonH(n, v.data());
}

} // namespace

TEST(ShellQuery, SegmentThroughTheCube)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    GxVec3 itsc(-9, -9, -9);
    EXPECT_EQ(s.ShootRayH(itsc, GxVec3(0.5, 2, 0.5), GxVec3(0, -3, 0)), c.face[1]);
    ExpectVec(itsc, 0.5, 1, 0.5);
    // Ending exactly on the top face is no crossing; itsc stays.
    itsc.Set(-9, -9, -9);
    EXPECT_EQ(s.ShootRayH(itsc, GxVec3(0.5, 2, 0.5), GxVec3(0, -1, 0)), PH());
    ExpectVec(itsc, -9, -9, -9);
    // The id form answers the hit's id even before anyone built the ids.
    EXPECT_EQ(s.ShootRay(itsc, GxVec3(0.5, 2, 0.5), GxVec3(0, -3, 0)), 1);
    EXPECT_EQ(s.ShootRay(itsc, GxVec3(0.5, 2, 0.5), GxVec3(0, 3, 0)), -1);
    // All crossings, in polygon order.
    GxArray<GxVec3, 1> hits;
    s.ShootRay(hits, GxVec3(0.25, 0.5, -1), GxVec3(0, 0, 3));
    ASSERT_EQ(hits.GetN(), 2);
    ExpectVec(hits[0], 0.25, 0.5, 0);
    ExpectVec(hits[1], 0.25, 0.5, 1);
}

TEST(ShellQuery, CrossingOnASharedDiagonalCountsTwice)
{
    GxShell s;
    const VH v[4] = {s.AddVertexH(GxVec3(0, 0, 0)), s.AddVertexH(GxVec3(1, 0, 0)), s.AddVertexH(GxVec3(1, 1, 0)),
                     s.AddVertexH(GxVec3(0, 1, 0))};
    const VH t1[3] = {v[0], v[1], v[2]}, t2[3] = {v[0], v[2], v[3]};
    s.AddPolygonH(3, t1);
    s.AddPolygonH(3, t2);
    GxArray<GxVec3, 1> hits;
    s.ShootRay(hits, GxVec3(0.5, 0.5, 1), GxVec3(0, 0, -2));
    ASSERT_EQ(hits.GetN(), 2);
    ExpectVec(hits[0], 0.5, 0.5, 0);
    ExpectVec(hits[1], 0.5, 0.5, 0);
}

TEST(ShellQuery, VertexLimitOfTheSegmentQueries)
{
    for (int n : {256, 257}) {
        GxShell s;
        const PH p = AddRegularPolygon(s, n, 1.0);
        GxVec3 itsc;
        GxArray<GxVec3, 1> hits;
        s.ShootRay(hits, GxVec3(0.1, 0.2, 1), GxVec3(0, 0, -2));
        EXPECT_EQ(s.ShootRayH(itsc, GxVec3(0.1, 0.2, 1), GxVec3(0, 0, -2)), n == 256 ? p : PH());
        EXPECT_EQ(hits.GetN(), n == 256 ? 1 : 0);
        const GxShell::PolygonAndPos f = s.FindFirstIntersection(GxVec3(0.1, 0.2, 1), GxVec3(0, 0, -1));
        EXPECT_EQ(f.plHd, p);
        ExpectVec(f.pos, 0.1, 0.2, 0, 1e-9);
    }
}

TEST(ShellQuery, FirstIntersectionAlongARay)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    // Starting on a face finds that face at the start point.
    GxShell::PolygonAndPos f = s.FindFirstIntersection(GxVec3(0.5, 0.5, 1), GxVec3(0, 0, 1));
    EXPECT_EQ(f.plHd, c.face[5]);
    ExpectVec(f.pos, 0.5, 0.5, 1);
    f = s.FindFirstIntersection(GxVec3(0.3, 0.5, 5), GxVec3(0, 0, -1));
    EXPECT_EQ(f.plHd, c.face[5]);
    ExpectVec(f.pos, 0.3, 0.5, 1);
    // Behind the start or beside the cube: nothing, and the start point.
    f = s.FindFirstIntersection(GxVec3(0.3, 0.5, 5), GxVec3(0, 0, 1));
    EXPECT_EQ(f.plHd, PH());
    ExpectVec(f.pos, 0.3, 0.5, 5);
    // With trusted normals the stored normal makes the plane.
    s.SetTrustPolygonNormal(GXTRUE);
    f = s.FindFirstIntersection(GxVec3(0.3, 0.5, -5), GxVec3(0, 0, 1));
    EXPECT_EQ(f.plHd, c.face[4]);
}

TEST(ShellQuery, NearestPolygon)
{
    GxShell empty;
    GxShell::PolygonAndPos r = empty.FindNearestPolygon(GxVec3(1, 2, 3));
    EXPECT_EQ(r.plHd, PH());
    ExpectVec(r.pos, 0, 0, 0);
    for (bool normals : {false, true}) {
        GxShell s;
        const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), 1.0, normals);
        for (GXBOOL high : {GXFALSE, GXTRUE}) {
            r = s.FindNearestPolygonWithPrecisionFlag(GxVec3(0.4, 0.6, 3), high);
            EXPECT_EQ(r.plHd, c.face[5]);
            ExpectVec(r.pos, 0.4, 0.6, 1, 1e-9);
            // Beyond a corner: the corner itself, on a face at that corner.
            r = s.FindNearestPolygonWithPrecisionFlag(GxVec3(2, 3, 4), high);
            ExpectVec(r.pos, 1, 1, 1, 1e-12);
            EXPECT_EQ(s.IsPolygonUsingVertex(r.plHd, c.corner[1][1][1]), GXTRUE);
            // Beside an edge: the foot on the edge.
            r = s.FindNearestPolygonWithPrecisionFlag(GxVec3(0.25, 3, 3), high);
            ExpectVec(r.pos, 0.25, 1, 1, 1e-9);
        }
        r = s.FindNearestPolygonHighPrecision(GxVec3(0.5, 0.5, 0.45));
        EXPECT_EQ(r.plHd, c.face[4]);
        ExpectVec(r.pos, 0.5, 0.5, 0, 1e-9);
    }
}

TEST(ShellQuery, NearestPolygonUsesStoredNormalsOnlyWhenTrusted)
{
    // A wrong stored normal on the tetrahedron's slanted face, or on every
    // face, must not move any answer off the faces unless the shell trusts
    // its normals.
    ForEachTetrahedronCase([](TetrahedronCase &c) {
        for (std::size_t k = 0; k < c.point.size(); ++k) {
            for (GXBOOL high : {GXFALSE, GXTRUE}) {
                const GxShell::PolygonAndPos r = c.shell.FindNearestPolygonWithPrecisionFlag(c.point[k], high);
                ASSERT_NE(r.plHd, PH());
                c.ExpectExact(k, r.plHd, r.pos);
            }
        }
        const GxShell::PolygonAndPos r = c.shell.FindNearestPolygon(c.point[0]);
        EXPECT_EQ(r.plHd, c.face[0]);
        const GxVec3 foot = c.At(GxVec3(1, 1, 1) / 3.0);
        ExpectVec(r.pos, foot.x(), foot.y(), foot.z(), c.slack);
        // A shell that trusts its normals takes the stored one's plane: a
        // wrong one gives a point off the face.
        c.shell.SetTrustPolygonNormal(GXTRUE);
        const GxShell::PolygonAndPos t = c.shell.FindNearestPolygon(c.point[0]);
        const GxVec3 onStored = c.normals == 0 ? foot : c.At(GxVec3(0.5, 0.5, 1.0 / 3.0));
        EXPECT_EQ(t.plHd, c.face[0]);
        ExpectVec(t.pos, onStored.x(), onStored.y(), onStored.z(), c.slack);
    });
}

namespace {

// An L-shaped prism of height 1: the arms run along +x and +y from the unit
// square at the origin, each 3 long. Faces of triangles, wound outward.
void AddLPrism(GxShell &s)
{
    const double xy[6][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    VH lo[6], hi[6];
    for (int i = 0; i < 6; ++i) {
        lo[i] = s.AddVertexH(GxVec3(xy[i][0], xy[i][1], 0));
        hi[i] = s.AddVertexH(GxVec3(xy[i][0], xy[i][1], 1));
    }
    for (int i = 0; i < 6; ++i) {
        const int j = (i + 1) % 6;
        const VH q[4] = {lo[i], lo[j], hi[j], hi[i]};
        s.AddPolygonH(4, q);
    }
    // Bottom and top as two quadrilaterals each (the L split at x = 1).
    const VH b1[4] = {lo[0], lo[3], lo[2], lo[1]}, b2[4] = {lo[0], lo[5], lo[4], lo[3]};
    const VH t1[4] = {hi[0], hi[1], hi[2], hi[3]}, t2[4] = {hi[0], hi[3], hi[4], hi[5]};
    s.AddPolygonH(4, b1);
    s.AddPolygonH(4, b2);
    s.AddPolygonH(4, t1);
    s.AddPolygonH(4, t2);
}

} // namespace

TEST(ShellQuery, StarShape)
{
    GxShell cube;
    AddTestCube(cube);
    NumberMarks(cube, 3);
    const std::vector<int> marks = VertexMarks(cube);
    EXPECT_EQ(cube.IsStarShape(GxVec3(0.5, 0.5, 0.5)), GXTRUE);
    EXPECT_EQ(cube.IsStarShape(GxVec3(0.2, 0.9, 0.4)), GXTRUE);
    EXPECT_EQ(VertexMarks(cube), marks);
    // From the middle of a face, in line with nothing but inside the face's
    // plane: the cube still sees all of itself.
    EXPECT_EQ(cube.IsStarShape(GxVec3(0.5, 0.5, 0)), GXTRUE);

    GxShell ell;
    AddLPrism(ell);
    NumberMarks(ell, 3);
    const std::vector<int> ellMarks = VertexMarks(ell);
    // From the corner square everything is in sight; from the far end of
    // one arm the far end of the other is hidden.
    EXPECT_EQ(ell.IsStarShape(GxVec3(0.5, 0.5, 0.5)), GXTRUE);
    EXPECT_EQ(ell.IsStarShape(GxVec3(2.8, 0.5, 0.5)), GXFALSE);
    EXPECT_EQ(VertexMarks(ell), ellMarks);
}

// The brute-force queries answer alike with the model scaled by 2^13 or
// 2^-13 (the tolerance alike), also moved away from the origin. The
// segments run 3 units along the query rays.
TEST(ShellQueryScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"FindFirstIntersection",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             for (const GxScaleRay &r : q.rays) {
                 const GxShell::PolygonAndPos hit = s.FindFirstIntersection(r.org, r.dir);
                 a.Add(GxScaleKey(s, hit.plHd));
                 a.AddPoint(hit.pos);
             }
         }},
        {"ShootRay",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             for (const GxScaleRay &r : q.rays) {
                 GxVec3 itsc = r.org;
                 a.Add(GxScaleKey(s, s.ShootRayH(itsc, r.org, r.Reach(3, a.s))));
                 a.AddPoint(itsc);
                 GxArray<GxVec3, 1> hits;
                 s.ShootRay(hits, r.org, r.Reach(3, a.s));
                 GxAddScaleCrossings(a, s, hits.GetN(), hits, static_cast<const GxArray<PH, 1> *>(nullptr));
             }
         }},
        {"FindNearestPolygon",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             for (const GxVec3 &p : q.points) {
                 for (GXBOOL high : {GXFALSE, GXTRUE}) {
                     const GxShell::PolygonAndPos near = s.FindNearestPolygonWithPrecisionFlag(p, high);
                     a.Add(GxScaleKey(s, near.plHd));
                     a.AddPoint(near.pos);
                 }
             }
         }},
    });
}
