// test_gxshell_collision.cpp -- collision tests of two shells: disjoint,
// interpenetrating and touching cubes, empty shells and polygons, trusted
// normals, and meshes checked against every pair tested directly.
#include "gxshell.h"

#include "gxgeometry_collision.h"
#include "gxpredefined.h"
#include "gxtest_shell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<int> Marks(GxShell &s)
{
    std::vector<int> m;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        m.push_back(s.GetPolygon(h)->freeAttribute3);
    }
    return m;
}

TEST(ShellCollision, Cubes)
{
    struct Case {
        GxVec3 offset;
        GXBOOL hit;
        std::vector<int> marksA, marksB;
    };
    // Faces in order y = 0, y = 1, x = 0, x = 1, z = 0, z = 1.
    const Case cases[] = {
        {GxVec3(3, 0, 0), GXFALSE, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        // Shifted by (0.5, 0.25, 0.25): A's faces x = 1, y = 1 and z = 1
        // cross B, and B's faces x = 0, y = 0 and z = 0 cross A.
        {GxVec3(0.5, 0.25, 0.25), GXTRUE, {0, 1, 0, 1, 0, 1}, {1, 0, 1, 0, 1, 0}},
        // Sharing the face x = 1: every face of A at x = 1 touches B.
        {GxVec3(1, 0, 0), GXTRUE, {1, 1, 0, 1, 1, 1}, {1, 1, 1, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        GxShell a, b;
        AddTestCube(a);
        AddTestCube(b, c.offset);
        for (GxShellPolygonHandle h : a.AllPolygon()) {
            a.GetPolygon(h)->freeAttribute3 = 7;
        }
        EXPECT_EQ(GxCheckShellCollision(a, b), c.hit);
        EXPECT_EQ(Marks(a), c.marksA) << c.offset.x();
        EXPECT_EQ(Marks(b), c.marksB) << c.offset.x();
        GxVec3 p(9, 9, 9);
        GxShellPolygonHandle p1, p2;
        EXPECT_EQ(GxCheckShellCollisionEx(p, p1, p2, a, b), c.hit);
        if (c.hit != GXTRUE) {
            ExpectVec(p, 0, 0, 0, 0);
            EXPECT_EQ(p1, GxShellPolygonHandle());
            EXPECT_EQ(p2, GxShellPolygonHandle());
        }
    }

    GxShell empty, cube;
    AddTestCube(cube);
    EXPECT_EQ(GxCheckShellCollision(empty, cube), GXFALSE);
    EXPECT_EQ(GxCheckShellCollision(cube, empty), GXFALSE);
}

TEST(ShellCollision, PolygonsWithoutOutlineMeetNothing)
{
    // A polygon without vertices after one that meets B used to be tested
    // with the polygon before it.
    GxShell a, b;
    const GxVec3 t[3] = {GxVec3(0.2, 0.2, 0.5), GxVec3(0.8, 0.2, 0.5), GxVec3(0.2, 0.8, 1.5)};
    a.AddPolygonVertexH(3, t);
    const GxShellPolygonHandle bare = a.CreatePolygon();
    AddTestCube(b);
    EXPECT_EQ(GxCheckShellCollision(a, b), GXTRUE);
    EXPECT_EQ(a.GetPolygon(bare)->freeAttribute3, 0);
    EXPECT_EQ(Marks(a), std::vector<int>({1, 0}));
    GxVec3 p;
    GxShellPolygonHandle p1, p2;
    EXPECT_EQ(GxCheckShellCollisionEx(p, p1, p2, a, b), GXTRUE);
    EXPECT_NE(p1, bare);
}

TEST(ShellCollision, MeshesAgreeWithEveryPairTested)
{
    for (bool trusted : {false, true}) {
        GxShell a, b;
        AddTestSphere(a, 12, GxVec3(0, 0, 0), 1.0);
        AddTestSphere(b, 10, GxVec3(0.9, 0.4, -0.3), 0.8);
        // Trusted but zero normals change nothing.
        a.SetTrustPolygonNormal(trusted ? GXTRUE : GXFALSE);
        b.SetTrustPolygonNormal(trusted ? GXTRUE : GXFALSE);

        // Every pair, in order, by hand.
        std::vector<int> ma, mb;
        GxShellPolygonHandle last1, last2;
        GxVec3 lastPoint(0, 0, 0);
        std::vector<GxArray<GxVec3, 4>> pb;
        for (GxShellPolygonHandle h : b.AllPolygon()) {
            pb.emplace_back();
            b.GetVertexListOfPolygon(pb.back(), h);
        }
        mb.assign(pb.size(), 0);
        for (GxShellPolygonHandle h : a.AllPolygon()) {
            GxArray<GxVec3, 4> pa;
            a.GetVertexListOfPolygon(pa, h);
            GxCollisionOfPolygon coll;
            coll.SetPolygon1(pa.GetN(), pa.GetArray());
            int mark = 0;
            size_t j = 0;
            for (GxShellPolygonHandle g : b.AllPolygon()) {
                coll.SetPolygon2(pb[j].GetN(), pb[j].GetArray());
                GxVec3 point;
                if (coll.CheckCollision(point) == GXTRUE) {
                    mark = 1;
                    mb[j] = 1;
                    last1 = h;
                    last2 = g;
                    lastPoint = point;
                }
                ++j;
            }
            ma.push_back(mark);
        }
        ASSERT_GT(std::count(ma.begin(), ma.end(), 1), 4);

        EXPECT_EQ(GxCheckShellCollision(a, b), GXTRUE);
        EXPECT_EQ(Marks(a), ma);
        EXPECT_EQ(Marks(b), mb);
        GxVec3 p;
        GxShellPolygonHandle p1, p2;
        EXPECT_EQ(GxCheckShellCollisionEx(p, p1, p2, a, b), GXTRUE);
        EXPECT_EQ(p1, last1);
        EXPECT_EQ(p2, last2);
        ExpectVec(p, lastPoint.x(), lastPoint.y(), lastPoint.z(), 0);
    }
}

} // namespace

namespace {

// Sign of the volume of the tetrahedron a, b, c, d (differences and
// products in long double).
int Orient(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c, const GxVec3 &d)
{
    long double m[3][3];
    for (int k = 0; k < 3; ++k) {
        m[0][k] = static_cast<long double>(b[k]) - a[k];
        m[1][k] = static_cast<long double>(c[k]) - a[k];
        m[2][k] = static_cast<long double>(d[k]) - a[k];
    }
    const long double v = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                          m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                          m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return (v > 0) - (v < 0);
}

// Whether the segment p-q passes through the inside of triangle t (strict
// signs: no touching).
bool SegmentPiercesTriangle(const GxVec3 &p, const GxVec3 &q, const GxVec3 *t)
{
    const int sp = Orient(t[0], t[1], t[2], p), sq = Orient(t[0], t[1], t[2], q);
    if (sp == 0 || sq == 0 || sp == sq)
        return false;
    const int a = Orient(p, q, t[0], t[1]), b = Orient(p, q, t[1], t[2]), c = Orient(p, q, t[2], t[0]);
    return a != 0 && a == b && b == c;
}

// Whether two triangles cross: an edge of one pierces the other.
bool TrianglesCross(const GxVec3 *s, const GxVec3 *t)
{
    for (int k = 0; k < 3; ++k) {
        if (SegmentPiercesTriangle(s[k], s[(k + 1) % 3], t) || SegmentPiercesTriangle(t[k], t[(k + 1) % 3], s))
            return true;
    }
    return false;
}

std::vector<std::vector<GxVec3>> Triangles(const GxShell &s)
{
    std::vector<std::vector<GxVec3>> out;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        GxArray<GxVec3, 4> p;
        s.GetVertexListOfPolygon(p, h);
        out.emplace_back(p.GetArray(), p.GetArray() + p.GetN());
    }
    return out;
}

} // namespace

// Two small spheres that overlap, near and far from the origin: they
// collide, and exactly the triangles that cross one of the other sphere are
// marked (no pair here comes closer than the tolerance without crossing).
TEST(ShellCollision, SmallSpheresCollideAndMarkTheCrossingTriangles)
{
    for (const GxVec3 &at : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 5e2)}) {
        GxShell a, b;
        AddTestSphere(a, 24, at, 0.01);
        AddTestSphere(b, 20, at + GxVec3(0.015, 0, 0), 0.008);
        const auto ta = Triangles(a), tb = Triangles(b);
        std::vector<int> crossA(ta.size(), 0), crossB(tb.size(), 0);
        for (size_t i = 0; i < ta.size(); ++i)
            for (size_t j = 0; j < tb.size(); ++j)
                if (TrianglesCross(ta[i].data(), tb[j].data()))
                    crossA[i] = crossB[j] = 1;
        ASSERT_GT(std::count(crossA.begin(), crossA.end(), 1), 10);
        EXPECT_EQ(GxCheckShellCollision(a, b), GXTRUE) << at.x();
        EXPECT_EQ(Marks(a), crossA) << at.x();
        EXPECT_EQ(Marks(b), crossB) << at.x();
    }
}
