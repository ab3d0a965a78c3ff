// test_gxshell_raygrid.cpp -- the inside test for many points through the
// grid of polygon spheres gives the shell's own answers and messages: points
// inside, outside, on faces, edges and vertices of a mesh, far away and not
// finite, with trusted and fitted planes, a polygon without a plane, and
// slivers.
#include "gxshell_raygrid.h"

#include "gxtest_shell.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The shell's answer and the grid's for each point, with what each printed.
void ExpectSameAnswers(const GxShell &s, const std::vector<GxVec3> &points)
{
    GxShellRayGrid grid(s);
    for (const GxVec3 &p : points) {
        GXSIDE direct = UNKNOWNSIDE, fast = UNKNOWNSIDE;
        const std::string directOut =
            CapturedStdout([&] { direct = s.CheckInsideSolid(p, nullptr, nullptr, GXFALSE); });
        const std::string fastOut = CapturedStdout([&] { fast = grid.CheckInsideSolid(p); });
        EXPECT_EQ(fast, direct) << p.x() << " " << p.y() << " " << p.z();
        EXPECT_EQ(fastOut, directOut);
    }
}

TEST(ShellRayGrid, SameAnswersAsTheShell)
{
    GxShell s;
    AddTestSphere(s, 16, GxVec3(0.2, 0.1, -0.3));
    CapturedStdout([&] { s.DeleteVertexAtTheSamePosition(4, 4, 4); });
    AddTestCube(s, GxVec3(3, 0, 0));

    std::vector<GxVec3> points;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-2.0, 4.5);
    for (int k = 0; k < 300; ++k) {
        points.emplace_back(u(rng), u(rng) * 0.5, u(rng) * 0.5);
    }
    // On vertices, edge midpoints and polygon centres of the mesh.
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        GxArray<GxVec3, 4> pos;
        s.GetVertexListOfPolygon(pos, h);
        if (points.size() % 7 == 0) {
            points.push_back(pos[0]);
            points.push_back((pos[0] + pos[1]) / 2.0);
        }
        points.push_back((pos[0] + pos[1] + pos[2]) / 3.0);
    }
    // Far away, on the cube's edges and corners, not finite.
    points.emplace_back(1e6, -3e5, 2e5);
    points.emplace_back(3.5, 0, 0);
    points.emplace_back(4, 1, 1);
    points.emplace_back(3.5, 0.5, 0.5);
    points.emplace_back(std::nan(""), 0, 0);
    points.emplace_back(INFINITY, 0, 0);

    ExpectSameAnswers(s, points);
    s.SetTrustPolygonNormal(GXTRUE);
    ExpectSameAnswers(s, points);

    // A polygon without a plane complains on every ray of the shell's test.
    const GxVec3 line[3] = {GxVec3(-5, 0, 0), GxVec3(-4, 0, 0), GxVec3(-3, 0, 0)};
    s.AddPolygonVertexH(3, line);
    s.SetTrustPolygonNormal(GXFALSE);
    ExpectSameAnswers(s, {GxVec3(0.2, 0.1, -0.3), GxVec3(3.5, 0.5, 0.5), GxVec3(9, 9, 9)});
}

TEST(ShellRayGrid, SameAnswersOnAMeshWithSlivers)
{
    // A UV sphere of radius 0.1 with 200 segments: hundreds of its triangles
    // near the poles are slivers that the least-squares fit refuses. Beside
    // it, far from the origin, a sphere of radius 1e-3, all of whose
    // triangles that fit refuses, and a twelve-cornered polygon too small
    // for it, which the shell's test skips with a message on every ray.
    GxShell s;
    AddUvSphere(s, 20, 200, 0.1, GxVec3(0, 0, 0));
    AddUvSphere(s, 6, 60, 1e-3, GxVec3(1e3, -1e3, 2e3));
    std::vector<GxVec3> twelve;
    for (int k = 0; k < 12; ++k) {
        twelve.push_back(GxVec3(0.3 + 1e-4 * std::cos(GxPi * k / 6), 1e-4 * std::sin(GxPi * k / 6), 0));
    }
    s.AddPolygonVertexH(12, twelve.data());

    std::vector<GxVec3> points;
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int k = 0; k < 100; ++k) {
        // Around the whole sphere, and close to its poles.
        points.push_back(0.12 * GxVec3(u(rng), u(rng), u(rng)));
        points.push_back(GxVec3(0.02 * u(rng), 0.02 * u(rng), (k % 2 == 0 ? 0.1 : -0.1) + 0.004 * u(rng)));
    }
    for (int k = 0; k < 30; ++k) {
        points.push_back(GxVec3(1e3, -1e3, 2e3) + 1.2e-3 * GxVec3(u(rng), u(rng), u(rng)));
    }
    ExpectSameAnswers(s, points);
}

// A sphere and a cube 2^20 times larger, the tolerance scaled alike so that
// it exceeds a unit length: the grid decides the points as at unit size
// (its rays' unit directions were refused as lengths below the tolerance).
TEST(ShellRayGrid, AnswersWithTheToleranceAboveAUnitLength)
{
    const double k = GxTestScaleAboveUnitLength();
    const std::vector<GxVec3> points = {GxVec3(0.2, 0.1, -0.3), GxVec3(0.3, 0.5, 0.4), GxVec3(3.5, 0.5, 0.5),
                                        GxVec3(2.5, 0.5, 0.5), GxVec3(9, 9, 9)};
    std::vector<GXSIDE> unit;
    for (const double scale : {1.0, k}) {
        GxTestTolerance guard(GxTolerance * scale);
        GxShell s;
        AddTestSphere(s, 16, GxVec3(0.2, 0.1, -0.3) * scale, scale);
        AddTestCube(s, GxVec3(3, 0, 0) * scale, scale);
        GxShellRayGrid grid(s);
        for (std::size_t i = 0; i < points.size(); ++i) {
            GXSIDE side = UNKNOWNSIDE;
            CapturedStdout([&] { side = grid.CheckInsideSolid(points[i] * scale); });
            if (scale == 1.0)
                unit.push_back(side);
            else
                EXPECT_EQ(side, unit[i]) << i;
        }
    }
    EXPECT_EQ(unit, std::vector<GXSIDE>({INSIDE, INSIDE, INSIDE, OUTSIDE, OUTSIDE}));
}

TEST(ShellRayGrid, EmptyShell)
{
    GxShell s;
    ExpectSameAnswers(s, {GxVec3(0, 0, 0), GxVec3(1, 2, 3)});
}

} // namespace
