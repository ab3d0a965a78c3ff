// Tests of the shell queries that walk the search table: the normal at a
// vertex, polygon groups by normal similarity and the angular extent of a
// polygon group around an axis.
#include "gxshell.h"
#include "gxhash_keystore.h"
#include "gxshellsearch.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// A vertex at radius r around the z axis, at angle deg degrees from +x.
GxVec3 AtAngle(double deg, double r = 1.0, double z = 0.0)
{
    const double a = GxDegToRad(deg);
    return GxVec3(r * std::cos(a), r * std::sin(a), z);
}

} // namespace

TEST(ShellGroup, AverageNormalAtVertex)
{
    GxShell s;
    const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), 1.0, true);
    const VH lonely = s.AddVertexH(GxVec3(5, 5, 5));
    GxVec3 n;
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = s.GetAverageNormalAtVertex(n, c.corner[1][1][1]); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::GetAverageNormalAtVertex()\n"
                       "  Search Table is required for this operation.\n"
                       "  Use AttachSearchTable(GxShellSearchTable *search);\n"
                       "  to attach a search table.\n");
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    EXPECT_EQ(s.GetAverageNormalAtVertex(n, c.corner[1][1][1]), GXOK);
    const double k = 1 / std::sqrt(3.0);
    ExpectVec(n, k, k, k);
    EXPECT_EQ(s.GetAverageNormalAtVertex(n, lonely), GXOK);
    ExpectVec(n, 0, 0, 0);
    s.DetachSearchTable();
}

TEST(ShellGroup, GroupsByNormalSimilarity)
{
    GxShell s;
    const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), 1.0, true);
    // A flat strip of four triangles beside the cube, normals stored with
    // different lengths (as an STL file may give them), plus one tilted.
    const VH v[6] = {s.AddVertexH(GxVec3(3, 0, 0)), s.AddVertexH(GxVec3(4, 0, 0)), s.AddVertexH(GxVec3(5, 0, 0)),
                     s.AddVertexH(GxVec3(3, 1, 0)), s.AddVertexH(GxVec3(4, 1, 0)), s.AddVertexH(GxVec3(5, 1, 0.1))};
    const VH t[4][3] = {{v[0], v[1], v[4]}, {v[0], v[4], v[3]}, {v[1], v[2], v[5]}, {v[1], v[5], v[4]}};
    PH strip[4];
    for (int i = 0; i < 4; ++i) {
        strip[i] = s.AddPolygonH(3, t[i]);
        s.SetNormalOfPolygon(strip[i], GxVec3(0, 0, 0.5 + i));
    }
    GxArray<PH, 16> group;
    GXRESULT res = GXOK;
    const std::string printed =
        CapturedStdout([&] { res = s.GetPolygonGroupByNormalSimilarity(group, c.face[0], nullptr, 0.9); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::GetPolygonGroupByNormalSimilarity()\n  Error: Search table is not attached.\n");
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    ASSERT_EQ(s.GetPolygonGroupByNormalSimilarity(group, c.face[0], nullptr, 0.9), GXOK);
    ASSERT_EQ(group.GetN(), 1);
    EXPECT_EQ(group[0], c.face[0]);
    ASSERT_EQ(s.GetPolygonGroupByNormalSimilarity(group, strip[0], nullptr, 0.99), GXOK);
    EXPECT_EQ(group.GetN(), 4);
    // Excluding the polygon that links the rest cuts the group there.
    GxKeyStore exclude(16);
    exclude.Add(s.GetSearchKey(strip[1]));
    ASSERT_EQ(s.GetPolygonGroupByNormalSimilarity(group, strip[0], &exclude, 0.99), GXOK);
    EXPECT_EQ(group.GetN(), 3);
    s.DetachSearchTable();
}

TEST(ShellGroup, CircumferentialAngles)
{
    GxShell s;
    const VH v[3] = {s.AddVertexH(AtAngle(0)), s.AddVertexH(AtAngle(30)), s.AddVertexH(AtAngle(-20))};
    const PH p = s.AddPolygonH(3, v);
    double lo = 5, hi = 5;
    VH loV, hiV;
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] {
        res = s.GetCircumferentialAngleOfPolygonGroup(lo, loV, hi, hiV, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, &p);
    });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxShell::GetCircumferentialAngleOfPolygonGroup()\n  Error: Search table is not attached.\n");
    EXPECT_EQ(lo, 5.0);
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    ASSERT_EQ(s.GetCircumferentialAngleOfPolygonGroup(lo, loV, hi, hiV, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, &p), GXOK);
    EXPECT_NEAR(hi, GxPi / 6, 1e-12);
    EXPECT_EQ(hiV, v[1]);
    EXPECT_NEAR(lo, -GxPi / 9, 1e-12);
    EXPECT_EQ(loV, v[2]);
    EXPECT_EQ(s.GetCircumferentialAngleOfPolygonGroup(lo, loV, hi, hiV, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 0, &p),
              GXERR);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    EXPECT_EQ(loV, VH());
    EXPECT_EQ(hiV, VH());
    // An empty polygon as the first one has no seed vertex.
    const PH empty = s.AddPolygonH(0, v);
    res = GXOK;
    CapturedStdout([&] {
        res = s.GetCircumferentialAngleOfPolygonGroup(lo, loV, hi, hiV, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, &empty);
    });
    EXPECT_EQ(res, GXERR);
    s.DetachSearchTable();
}

TEST(ShellGroup, VerticesAtEqualAnglesGiveNoNaN)
{
    // Three vertices in one direction at different radii (whose unit radial
    // vectors multiply to just past 1 at 12 degrees) and one 30 degrees on,
    // reached only through them.
    for (double deg : {0.0, 12.0, 45.0, 200.0}) {
        GxShell s;
        const VH v[4] = {s.AddVertexH(AtAngle(deg, 0.3, 0)), s.AddVertexH(AtAngle(deg, 1.7, 2)),
                         s.AddVertexH(AtAngle(deg + 30, 1, 0)), s.AddVertexH(AtAngle(deg, 3.1, -1))};
        const PH p = s.AddPolygonH(4, v);
        GxShellSearchTable table;
        s.AttachSearchTable(&table);
        double lo, hi;
        VH loV, hiV;
        ASSERT_EQ(s.GetCircumferentialAngleOfPolygonGroup(lo, loV, hi, hiV, GxVec3(0, 0, 0), GxVec3(0, 0, 1), 1, &p),
                  GXOK);
        EXPECT_EQ(lo, 0.0) << deg;
        EXPECT_NEAR(hi, GxPi / 6, 1e-9) << deg;
        EXPECT_EQ(hiV, v[2]) << deg;
        s.DetachSearchTable();
    }
}

// The normal at each vertex from the stored normals of its polygons (set
// from the geometry first) answers alike with the model scaled by 2^13 or
// 2^-13 (the tolerance alike), also moved away from the origin.
TEST(ShellGroupScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"GetAverageNormalAtVertex",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             GxShellSearchTable table;
             s.AttachSearchTable(&table);
             GxTrustScaleNormals(s);
             for (VH h : s.AllVertex()) {
                 GxVec3 nom(0, 0, 0);
                 a.Add(s.GetAverageNormalAtVertex(nom, h));
                 GxAddScaleDirection(a, nom);
             }
         }},
    });
}

// Two faces folded one degree apart: the normal at their shared vertex is
// the normalised sum (0, -2 sin 0.5 deg, 0) of theirs at every scale; and
// stored normals of length 0.05 are directions all the same, so two faces
// that store the same one form a group.
TEST(ShellGroup, NormalsAreDirectionsAtEveryScale)
{
    ExpectSameAtScale("folded pair", [](GxScaleAnswer &a) {
        GxShell s;
        const VH shared = AddFoldedPair(s, a.s, GxDegToRad(0.5));
        GxShellSearchTable table;
        s.AttachSearchTable(&table);
        GxVec3 n;
        EXPECT_EQ(s.GetAverageNormalAtVertex(n, shared), GXOK);
        ExpectVec(n, 0, -1, 0, 1e-15);
        GxAddScaleDirection(a, n);
        std::vector<PH> faces;
        for (PH h : s.AllPolygon()) {
            s.SetNormalOfPolygon(h, GxVec3(0, 0.05, 0));
            faces.push_back(h);
        }
        GxArray<PH, 16> group;
        EXPECT_EQ(s.GetPolygonGroupByNormalSimilarity(group, faces[0], nullptr, 0.9), GXOK);
        EXPECT_EQ(group.GetN(), 2);
        a.Add(static_cast<double>(group.GetN()));
        s.DetachSearchTable();
    });
}
