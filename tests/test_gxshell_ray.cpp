// Tests of the ray-parity inside test of a shell: counting the polygons a
// ray crosses, with include and exclude stores and skipped polygons, and the
// inside test that tries fixed ray directions in turn.
#include "gxadvgeometryx.h"
#include "gxshell.h"
#include "gxshell_store.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

const GxVec3 down(0, -1, 0);
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const char *const msgUndecided = "GxShell::IsInsideSolid\n  Could not determine inside/outside/boundary.\n";

struct RayAnswer {
    GXSIDE side;
    int count;
};

RayAnswer Count(const GxShell &s, const GxVec3 &org, const GxVec3 &dir, const GxShellPolygonStore *include = nullptr,
                const GxShellPolygonStore *exclude = nullptr)
{
    RayAnswer a;
    a.count = -1;
    a.side = s.CountRayIntersection(a.count, org, dir, include, exclude, GXFALSE);
    return a;
}

void ExpectAnswer(const RayAnswer &a, GXSIDE side, int count)
{
    EXPECT_EQ(GxSideToStr(a.side), std::string(GxSideToStr(side)));
    EXPECT_EQ(a.count, count);
}

std::string Vec(const GxVec3 &v)
{
    return v.Txt("%10.6lf %10.6lf %10.6lf");
}

} // namespace

// ---------------------------------------------------------------- one ray

// The unit cube of six quadrilaterals, bottom face (y = 0) visited first,
// normals not trusted; the first ray of the inside test (straight down).
TEST(ShellRay, UnitCubeDownwardRay)
{
    GxShell s;
    AddTestCube(s);
    const struct {
        GxVec3 org;
        GXSIDE side;
        int count;
    } cases[] = {
        {GxVec3(0.5, 0.5, 0.5), INSIDE, 1},        // bottom ahead, top behind, sides parallel
        {GxVec3(0.5, 2, 0.5), OUTSIDE, 2},         // both ahead
        {GxVec3(0.5, 1, 0.5), BOUNDARY, 1},        // the top face's crossing is the point
        {GxVec3(0.5, 0, 0.5), BOUNDARY, 0},        // in the bottom face, first polygon visited
        {GxVec3(0.3, 0.7, 0.2 + 1e-7), INSIDE, 1}, // within the tolerance of nothing in particular
        {GxVec3(5, 5, 5), OUTSIDE, 0},             // misses the cube
        {GxVec3(0.5, -1, 0.5), OUTSIDE, 0},        // below: the cube lies behind
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(Vec(cs.org));
        ExpectAnswer(Count(s, cs.org, down), cs.side, cs.count);
    }
}

// Whether the polygon test finds a point on an edge of the cube's bottom
// face on that edge, with the normal the fitted plane gives that face
// (0, -1, -0). Until it does, the answers below that hinge on it cannot hold.
// A ray that meets an edge decides nothing, whatever comes after it.
TEST(ShellRay, RayMeetingAnEdgeIsUndecided)
{
    GxShell s;
    AddTestCube(s);
    // Straight above an edge of the bottom face.
    ExpectAnswer(Count(s, GxVec3(1, 2, 0.5), down), UNKNOWNSIDE, 0);
    // In the face x = 1, along which the ray runs: the bottom face, visited
    // first, meets the ray on its edge.
    ExpectAnswer(Count(s, GxVec3(1, 0.5, 0.5), down), UNKNOWNSIDE, 0);
}

TEST(ShellRay, EmptyShellAndEmptyIncludeStoreGiveOutside)
{
    GxShell empty;
    ExpectAnswer(Count(empty, GxVec3(0, 0, 0), down), OUTSIDE, 0);
    EXPECT_EQ(empty.CheckInsideSolid(GxVec3(0, 0, 0), nullptr, nullptr, GXFALSE), OUTSIDE);

    GxShell s;
    AddTestCube(s);
    GxShellPolygonStore none(s);
    for (const GxVec3 &p : {GxVec3(0.5, 0.5, 0.5), GxVec3(0.5, 2, 0.5), GxVec3(0.5, 1, 0.5)}) {
        ExpectAnswer(Count(s, p, down, &none), OUTSIDE, 0);
        EXPECT_EQ(s.CheckInsideSolid(p, &none, nullptr, GXFALSE), OUTSIDE);
    }
}

TEST(ShellRay, IncludeAndExcludeStoresChooseThePolygons)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    const GxVec3 centre(0.5, 0.5, 0.5);
    GxShellPolygonStore all(s), bottom(s), top(s), nullOnly(s);
    for (PH h : c.face) {
        all.Add(h);
    }
    bottom.Add(c.face[0]);
    top.Add(c.face[1]);
    nullOnly.Add(PH());

    ExpectAnswer(Count(s, centre, down, &all), INSIDE, 1);
    ExpectAnswer(Count(s, centre, down, nullptr, &bottom), OUTSIDE, 0);
    ExpectAnswer(Count(s, centre, down, &all, &bottom), OUTSIDE, 0);
    ExpectAnswer(Count(s, centre, down, &bottom, &top), INSIDE, 1);
    ExpectAnswer(Count(s, GxVec3(0.5, 2, 0.5), down, nullptr, &top), INSIDE, 1);
    // No alive polygon has the null handle's key: nothing is excluded.
    ExpectAnswer(Count(s, centre, down, nullptr, &nullOnly), INSIDE, 1);
    // With the bottom face gone, the point in the face x = 1 is found on
    // that face although the ray runs along it.
    ExpectAnswer(Count(s, GxVec3(1, 0.5, 0.5), down, nullptr, &bottom), BOUNDARY, 0);
}

TEST(ShellRay, SkipByHandleAndById)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    s.Encache();
    const GxVec3 centre(0.5, 0.5, 0.5);
    const struct {
        const char *name;
        PH skipHd;
        int skipId;
        GXSIDE side;
        int count;
    } cases[] = {
        {"nothing", PH(), -1, INSIDE, 1},  {"bottom", c.face[0], 0, OUTSIDE, 0},    {"top", c.face[1], 1, INSIDE, 1},
        {"side", c.face[3], 3, INSIDE, 1}, {"id past the end", PH(), 6, INSIDE, 1},
    };
    for (const auto &cs : cases) {
        SCOPED_TRACE(cs.name);
        int count = -1;
        EXPECT_EQ(s.CountRayIntersection(count, centre, down, cs.skipHd, GXFALSE), cs.side);
        EXPECT_EQ(count, cs.count);
        count = -1;
        EXPECT_EQ(s.CountRayIntersection(count, centre, down, cs.skipId, GXFALSE), cs.side);
        EXPECT_EQ(count, cs.count);
    }
}

TEST(ShellRay, TrustedNormals)
{
    GxShell s;
    const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), 1.0, true);
    s.SetTrustPolygonNormal(GXTRUE);
    const GxVec3 centre(0.5, 0.5, 0.5);
    ExpectAnswer(Count(s, centre, down), INSIDE, 1);

    // A trusted normal is the polygon's plane: a wrong one moves it (here
    // upright, so that the downward ray runs along it and misses).
    s.SetNormalOfPolygon(c.face[0], GxVec3(1, 0, 0));
    ExpectAnswer(Count(s, centre, down), OUTSIDE, 0);
    s.SetTrustPolygonNormal(GXFALSE);
    ExpectAnswer(Count(s, centre, down), INSIDE, 1);
    s.SetTrustPolygonNormal(GXTRUE);

    // A zero normal, or one that is not a number, is no plane: the
    // polygon's own plane is fitted instead.
    for (const GxVec3 &stored :
         {GxVec3(0, 0, 0), GxVec3(notANumber, notANumber, notANumber), GxVec3(0, -HUGE_VAL, 0)}) {
        s.SetNormalOfPolygon(c.face[0], stored);
        ExpectAnswer(Count(s, centre, down), INSIDE, 1);
        EXPECT_EQ(s.CheckInsideSolid(centre, nullptr, nullptr, GXFALSE), INSIDE);
    }
}

// The ray's direction may have any length; without length or as a NaN it
// decides nothing, and neither does a NaN point.
TEST(ShellRay, DirectionLengthAndNonFiniteInput)
{
    GxShell s;
    AddTestCube(s, GxVec3(1e4, -1e4, 1e4));
    const GxVec3 centre(1e4 + 0.5, -1e4 + 0.5, 1e4 + 0.5);
    for (double len : {1e-4, 1e-3, 1.0, 1e6}) {
        SCOPED_TRACE(len);
        ExpectAnswer(Count(s, centre, len * down), INSIDE, 1);
        ExpectAnswer(Count(s, centre + GxVec3(0, 2, 0), len * down), OUTSIDE, 2);
        ExpectAnswer(Count(s, centre + GxVec3(0, 2, 0), -len * down), OUTSIDE, 0);
    }
    ExpectAnswer(Count(s, centre, GxVec3(0, 0, 0)), UNKNOWNSIDE, 0);
    ExpectAnswer(Count(s, centre, GxVec3(0, -1e-6, 0)), UNKNOWNSIDE, 0);
    ExpectAnswer(Count(s, centre, GxVec3(0, notANumber, 0)), UNKNOWNSIDE, 0);
    ExpectAnswer(Count(s, GxVec3(notANumber, 0, 0), down), UNKNOWNSIDE, 0);
    ExpectAnswer(Count(s, GxVec3(HUGE_VAL, 0, 0), down), UNKNOWNSIDE, 0);

    GXSIDE side = INSIDE;
    const std::string printed =
        CapturedStdout([&] { side = s.CheckInsideSolid(GxVec3(notANumber, 0.5, 0.5), nullptr, nullptr, GXFALSE); });
    EXPECT_EQ(side, UNKNOWNSIDE);
    EXPECT_EQ(printed, msgUndecided);
}

// Positions are taken through the shell's matrix.
TEST(ShellRay, WorksInTheReportedFrame)
{
    GxShell s;
    AddTestCube(s);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(GxVec3(10, 0, 0));
    m.RotateXY(0.5);
    s.SetMatrix(m);
    const GxVec3 centre = m * GxVec3(0.5, 0.5, 0.5);
    ExpectAnswer(Count(s, centre, down), INSIDE, 1);
    EXPECT_EQ(s.CheckInsideSolid(centre, nullptr, nullptr, GXFALSE), INSIDE);
    EXPECT_EQ(s.CheckInsideSolid(GxVec3(0.5, 0.5, 0.5), nullptr, nullptr, GXFALSE), OUTSIDE);
}

TEST(ShellRay, WatchTracesEveryCrossing)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    s.Encache();
    int count;
    GXSIDE side = OUTSIDE;
    const std::string printed =
        CapturedStdout([&] { side = s.CountRayIntersection(count, GxVec3(0.5, 2, 0.5), down, 1, GXTRUE); });
    EXPECT_EQ(side, INSIDE);
    std::ostringstream expected;
    expected << "GxShell::CountRayIntersection <- plIdSkip\n"
             << "Intersect Key=" << s.GetSearchKey(c.face[0]) << ",Id=0,(" << Vec(GxVec3(0.5, 0, 0.5)) << ")\n"
             << "nVtx=4\n";
    for (const GxVec3 &p : {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 0, 1), GxVec3(0, 0, 1)}) {
        expected << "(" << Vec(p) << ")\n";
    }
    expected << "Counter=1\n";
    EXPECT_EQ(printed, expected.str());
}

// A polygon without a plane is passed over, and named only when watched.
TEST(ShellRay, PolygonWithoutPlaneIsSkipped)
{
    GxShell s;
    AddTestCube(s);
    const VH line[3] = {s.AddVertexH(GxVec3(0, 0.2, 0)), s.AddVertexH(GxVec3(1, 0.2, 0)),
                        s.AddVertexH(GxVec3(2, 0.2, 0))};
    s.AddPolygonH(3, line);
    const GxVec3 centre(0.5, 0.5, 0.5);
    int count;
    for (GXBOOL watch : {GXFALSE, GXTRUE}) {
        GXSIDE side = OUTSIDE;
        const std::string out =
            CapturedStdout([&] { side = s.CountRayIntersection(count, centre, down, nullptr, nullptr, watch); });
        EXPECT_EQ(side, INSIDE);
        EXPECT_EQ(out.find("GxShell::CountRayIntersection\n  Skipping Bad polygon\n") != std::string::npos,
                  watch == GXTRUE)
            << out;
        EXPECT_EQ(count, 1);
    }
}

// ---------------------------------------------------------------- inside test

// Also 2^20 times larger with the tolerance scaled alike, where it exceeds a
// unit length: the rays' directions were handed to the count as unit
// vectors, which it took for lengths shorter than the tolerance and refused,
// so that no point was decided.
TEST(ShellInside, UnitCubePoints)
{
    const struct {
        GxVec3 p;
        GXSIDE side;
    } cases[] = {
        {GxVec3(0.5, 0.5, 0.5), INSIDE},     {GxVec3(0.5, 2, 0.5), OUTSIDE},
        {GxVec3(0.5, 1, 0.5), BOUNDARY},     {GxVec3(1, 2, 0.5), OUTSIDE}, // decided by the second direction
        {GxVec3(1, 0.5, 0.5), BOUNDARY},                                   // the second direction starts in the face
        {GxVec3(1, 1, 1), BOUNDARY},                                       // a corner
        {GxVec3(0, 0.5, 0), BOUNDARY},                                     // on an edge
        {GxVec3(0.999, 0.001, 0.5), INSIDE}, {GxVec3(-0.001, 0.5, 0.5), OUTSIDE},
    };
    for (const double k : {1.0, GxTestScaleAboveUnitLength()}) {
        GxTestTolerance guard(GxTolerance * k);
        GxShell s;
        AddTestCube(s, GxVec3(0, 0, 0), k);
        for (const auto &cs : cases) {
            SCOPED_TRACE(Vec(cs.p) + " scaled by " + std::to_string(k));
            GXSIDE side = UNKNOWNSIDE;
            const std::string printed =
                CapturedStdout([&] { side = s.CheckInsideSolid(cs.p * k, nullptr, nullptr, GXFALSE); });
            EXPECT_EQ(GxSideToStr(side), std::string(GxSideToStr(cs.side)));
            EXPECT_EQ(printed, "");
        }
    }
}

// Small triangles whose corners sit on the first three rays from the origin
// make each of them undecided; the fourth direction misses them all. The
// traced directions are checked against the fixed sequence.
TEST(ShellInside, DirectionSequence)
{
    const GxVec3 dirs[4] = {GxVec3(0, -1, 0), GxVec3(-0.043578, -0.866025, 0.498097),
                            GxVec3(-0.852869, -0.5, -0.150384), GxVec3(0.258819, 0, -0.965926)};
    GxShell s;
    for (int k = 0; k < 3; ++k) {
        const GxVec3 tip = 2.0 * dirs[k];
        GxVec3 side = dirs[k].GetArbitraryPerpendicularVector();
        side.Normalize();
        const GxVec3 other = dirs[k] ^ side;
        const VH tri[3] = {s.AddVertexH(tip), s.AddVertexH(tip + 0.1 * side), s.AddVertexH(tip + 0.1 * other)};
        s.AddPolygonH(3, tri);
    }
    const GxVec3 org(0, 0, 0);
    GXSIDE side = INSIDE;
    const std::string out = CapturedStdout([&] { side = s.CheckInsideSolid(org, nullptr, nullptr, GXTRUE); });
    EXPECT_EQ(side, OUTSIDE);
    std::vector<std::string> traced;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::string head = "(" + Vec(org) + ")-(";
        if (line.rfind(head, 0) == 0) {
            traced.push_back(line);
        }
    }
    ASSERT_EQ(traced.size(), 4u) << out;
    for (int k = 0; k < 4; ++k) {
        // "(org)-(org + dir) dir": the ray's end and the direction agree
        // with the fixed sequence to the six places printed.
        double e[3], d[3];
        const std::string tail = traced[k].substr(std::string("(" + Vec(org) + ")-(").size());
        ASSERT_EQ(std::sscanf(tail.c_str(), "%lf %lf %lf) %lf %lf %lf", &e[0], &e[1], &e[2], &d[0], &d[1], &d[2]), 6)
            << traced[k];
        ExpectVec(GxVec3(e[0], e[1], e[2]), dirs[k].x(), dirs[k].y(), dirs[k].z(), 1.5e-6);
        ExpectVec(GxVec3(d[0], d[1], d[2]), dirs[k].x(), dirs[k].y(), dirs[k].z(), 1.5e-6);
    }
    EXPECT_EQ(s.CheckInsideSolid(org, nullptr, nullptr, GXFALSE), OUTSIDE);
}

TEST(ShellInside, StoresPassThrough)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    GxShellPolygonStore bottom(s);
    bottom.Add(c.face[0]);
    const GxVec3 centre(0.5, 0.5, 0.5);
    EXPECT_EQ(s.CheckInsideSolid(centre, nullptr, nullptr, GXFALSE), INSIDE);
    EXPECT_EQ(s.CheckInsideSolid(centre, nullptr, &bottom, GXFALSE), OUTSIDE);
    EXPECT_EQ(s.CheckInsideSolid(centre, &bottom, nullptr, GXFALSE), INSIDE);
}

// The ray parity and the inside test answer alike with the model scaled by
// 2^13 or 2^-13 (the tolerance alike), also moved away from the origin:
// grazing rays and points within a few tolerances of a face included.
TEST(ShellRayScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"CountRayIntersection",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             for (const GxScaleRay &r : q.rays) {
                 const RayAnswer ans = Count(s, r.org, r.dir);
                 a.Add(ans.side);
                 a.Add(ans.count);
             }
         }},
        {"CheckInsideSolid",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &q) {
             for (const GxVec3 &p : q.points) {
                 a.Add(s.CheckInsideSolid(p, nullptr, nullptr, GXFALSE));
             }
         }},
    });
}

// ---------------------------------------------------------------- at every scale

// A ray that meets a triangle at a cosine of 0.05 to its normal crosses it
// at every scale, in the count and in the first hit over every polygon: the
// cosine is no length to hold against the tolerance.
TEST(ShellRay, GrazingRayCrossesAtEveryScale)
{
    ExpectSameAtScale("grazing ray", [](GxScaleAnswer &a) {
        GxShell s;
        const GrazingRay ray = AddGrazedTriangle(s, a.s);
        const RayAnswer got = Count(s, ray.org, ray.dir);
        ExpectAnswer(got, INSIDE, 1);
        a.Add(got.side);
        a.Add(got.count);
        const GxShell::PolygonAndPos hit = s.FindFirstIntersection(ray.org, ray.dir);
        EXPECT_EQ(hit.plHd, ray.triangle);
        ExpectVec(hit.pos, a.s, 0, 0, 1e-12 * a.s);
        a.Add(hit.plHd == ray.triangle);
        a.AddPoint(hit.pos);
    });
}

// A point 0.0005 inside a UV sphere of 40 rings and 80 segments, near its
// equator: the inside test's later rays graze the faces there, and the
// point is inside at every scale.
TEST(ShellInside, PointJustInsideASphereAtEveryScale)
{
    ExpectSameAtScale("sphere", [](GxScaleAnswer &a) {
        GxShell s;
        AddUvSphere(s, 40, 80, a.s, GxVec3(0, 0, 0));
        const GXSIDE side = s.CheckInsideSolid(a.Scaled(GxVec3(0.9995, 0, 0.01)), nullptr, nullptr, GXFALSE);
        EXPECT_EQ(GxSideToStr(side), std::string("INSIDE"));
        a.Add(side);
    });
}
