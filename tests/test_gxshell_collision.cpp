// test_gxshell_collision.cpp -- collision tests of two shells: disjoint,
// interpenetrating and touching cubes, empty shells and polygons, trusted
// normals, and meshes checked against every pair tested directly.
#include "gxshell.h"

#include "gxgeometry_collision.h"
#include "gxpredefined.h"
#include "gxtest_shell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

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
