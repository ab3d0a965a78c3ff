// Tests of the Boolean operations on closed shells: a table of box cases
// with known volumes checked for closure and membership, curved solids
// checked for closure and volume, aliasing of output and inputs, the
// shared-piece orientation, separation, edge replacement and appending
// shells.
#include "gxshellblend_boolean.h"

#include "gxshellblend.h"
#include "gxshellsearch.h"
#include "gxtest_solid.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

const double kPi = 3.14159265358979323846;

struct BoolCase {
    const char *name;
    TestBox b;
    double vAnd, vOr, vMinus;
};

TestBox Box(double x0, double y0, double z0, double x1, double y1, double z1, double angle = 0.0)
{
    TestBox t;
    t.lo = GxVec3(x0, y0, z0);
    t.hi = GxVec3(x1, y1, z1);
    t.angle = angle;
    t.axisX = 0.5;
    t.axisY = 0.5;
    return t;
}

const TestBox kA = Box(0, 0, 0, 1, 1, 1);

std::vector<BoolCase> Cases()
{
    const double s2 = std::sqrt(2.0);
    return {
        {"disjoint", Box(2, 2, 2, 3, 3, 3), 0.0, 2.0, 1.0},
        {"nested", Box(0.25, 0.25, 0.25, 0.75, 0.75, 0.75), 0.125, 1.0, 0.875},
        {"offset", Box(0.5, 0.5, 0.5, 1.5, 1.5, 1.5), 0.125, 1.875, 0.875},
        {"coplanar faces", Box(0.5, 0, 0, 1.5, 1, 1), 0.5, 1.5, 0.5},
        {"touching face", Box(1, 0, 0, 2, 1, 1), 0.0, 2.0, 1.0},
        {"turned", Box(0, 0, 0, 1, 1, 1, kPi / 4), 2 * (s2 - 1), 2 - 2 * (s2 - 1), 1 - 2 * (s2 - 1)},
    };
}

// Volume, closure and membership of a result on a grid of points away from
// the faces of both boxes; expect(inA, inB) is the wanted membership.
void CheckResult(const GxShell &r, const BoolCase &c, double volume, const std::function<bool(bool, bool)> &expect,
                 const std::string &what)
{
    SCOPED_TRACE(std::string(c.name) + " " + what);
    EXPECT_NEAR(SignedVolume(r), volume, 1e-9);
    EXPECT_TRUE(IsClosed(r));
    if (r.GetNumPolygon() == 0)
        return;
    int checked = 0;
    for (double x = -0.43; x < 3.2; x += 0.137)
        for (double y = -0.41; y < 3.2; y += 0.141)
            for (double z = -0.39; z < 3.2; z += 0.149) {
                const GxVec3 p(x, y, z);
                const int sa = kA.Side(p, 0.01), sb = c.b.Side(p, 0.01);
                if (sa == 0 || sb == 0)
                    continue;
                const bool want = expect(sa < 0, sb < 0);
                const GXSIDE got = r.CheckInsideSolid(p, nullptr, nullptr, GXFALSE);
                EXPECT_EQ(got, want ? INSIDE : OUTSIDE) << p.x() << " " << p.y() << " " << p.z();
                ++checked;
            }
    EXPECT_GT(checked, 1000);
}

struct Inputs {
    GxShell a, b;
    explicit Inputs(const BoolCase &c)
    {
        kA.AddTo(a);
        c.b.AddTo(b);
    }
};

const std::function<bool(bool, bool)> kAnd = [](bool a, bool b) { return a && b; };
const std::function<bool(bool, bool)> kOr = [](bool a, bool b) { return a || b; };
const std::function<bool(bool, bool)> kMinus = [](bool a, bool b) { return a && !b; };

// Two closed curved solids (or a curved one and a box) that cross, with the
// volumes of their intersection, union and difference as the operations
// gave them before their seams were closed: closing a seam only inserts
// vertices into edges, which leaves the volume as it was. The larger cases
// are run at the origin only, to keep the tests quick.
struct CurvedCase {
    const char *name;
    void (*make)(GxShell &a, GxShell &b);
    double vAnd, vOr, vMinus;
    bool large;
};

// Rounds every vertex position to single precision, as an STL file stores
// it. Where two such spheres cross, the cuts round crossing points a few
// tolerances apart, which leaves sliver holes and needles on the seams.
void RoundToFloat(GxShell &s)
{
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(h);
        s.ModifyVertexPosition(h,
                               GxVec3(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())));
    }
}

// A unit UV sphere of the given rings and segments stored in single
// precision, and a copy of it turned by 0.5 radians about x and moved by
// 0.7 along x, so that the two overlap in a lens.
void AddFloatSpherePair(GxShell &a, GxShell &b, int rings, int segs)
{
    AddTestUvSphere(a, rings, segs, 1.0);
    RoundToFloat(a);
    b = a;
    TurnAboutXAndMove(b, 0.5, GxVec3(0.7, 0.0123, 0.0071));
}

std::vector<CurvedCase> CurvedCases()
{
    return {
        {"box through a sphere",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 16, 32, 1.0);
             TestBox t = Box(-0.3, -0.4, -2, 0.3, 0.4, 2, 0.2);
             t.axisX = t.axisY = 0.0;
             t.AddTo(b);
             TurnAboutXAndMove(b, 0.3, GxVec3(0.05, 0.02, 0.01));
         },
         0.91330839321306378, 5.1286333475727721, 3.2086333475727753, false},
        {"sphere and a turned sphere",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 16, 32, 1.0);
             AddTestUvSphere(b, 16, 32, 0.9);
             TurnAboutXAndMove(b, 0.5, GxVec3(0.6, 0.13, 0.07));
         },
         1.8406297974140078, 5.2862074724047288, 2.2813119433718447, false},
        {"finer spheres",
         [](GxShell &a, GxShell &b) {
             AddTestUvSphere(a, 24, 48, 1.0);
             AddTestUvSphere(b, 24, 48, 0.9);
             TurnAboutXAndMove(b, 0.7, GxVec3(0.6, 0.13, 0.07));
         },
         1.8626006137181614, 5.328260999715444, 2.2963708226228658, true},
        {"spheres stored in single precision", [](GxShell &a, GxShell &b) { AddFloatSpherePair(a, b, 88, 132); },
         2.0770583990490641, 6.2946907874340203, 2.1088161942954322, true},
        {"torus and a box",
         [](GxShell &a, GxShell &b) {
             AddTestTorus(a, 1.0, 0.35, 32, 12);
             TestBox t = Box(0.2, -0.3, -1, 1.6, 0.3, 1, 0.4);
             t.axisX = t.axisY = 0.0;
             t.AddTo(b);
             TurnAboutXAndMove(b, 0.1, GxVec3(0, 0, 0));
         },
         0.22475052288028266, 3.7495116640293902, 2.0695116640293896, false},
    };
}

} // namespace

TEST(BlendShell, TableOfBoxCasesThroughBlendShell)
{
    for (const BoolCase &c : Cases()) {
        Inputs in(c);
        GxShell rAnd, rOr, rMinus;
        GXRESULT res[3] = {GXERR, GXERR, GXERR};
        CapturedStdout([&] {
            res[0] = GxBlendShell(rAnd, in.a, in.b, GXBOOLEANAND);
            res[1] = GxBlendShell(rOr, in.a, in.b, GXBOOLEANOR);
            res[2] = GxBlendShell(rMinus, in.a, in.b, GXBOOLEANMINUS);
        });
        ASSERT_EQ(res[0], GXOK);
        CheckResult(rAnd, c, c.vAnd, kAnd, "and");
        ASSERT_EQ(res[1], GXOK);
        CheckResult(rOr, c, c.vOr, kOr, "or");
        ASSERT_EQ(res[2], GXOK);
        CheckResult(rMinus, c, c.vMinus, kMinus, "minus");
    }
}

TEST(BlendShell, TableOfBoxCasesThroughTheSelections)
{
    using Select = GXRESULT (*)(GxShell &, const GxShell &, const GxShell &);
    for (const BoolCase &c : Cases()) {
        Inputs in(c);
        const struct {
            Select f;
            double v;
            const std::function<bool(bool, bool)> *expect;
            const char *what;
        } ops[3] = {{GxBlendAnd, c.vAnd, &kAnd, "and"},
                    {GxBlendOr, c.vOr, &kOr, "or"},
                    {GxBlendMinus, c.vMinus, &kMinus, "minus"}};
        for (const auto &op : ops) {
            GxShell r;
            GXRESULT mixed = GXERR, selected = GXERR;
            const std::string out = CapturedStdout([&] {
                mixed = GxMixShell(r, in.a, in.b);
                if (mixed == GXOK)
                    selected = op.f(r, in.a, in.b);
            });
            ASSERT_EQ(mixed, GXOK);
            EXPECT_EQ(selected, GXOK);
            CheckResult(r, c, op.v, *op.expect, op.what);
            const bool notice =
                out.find("####newShell.OmitPolygonAfterBlend() is temporarily disabled in GxBlendOr()@gxshell\n") !=
                std::string::npos;
            EXPECT_EQ(notice, op.f == GxBlendOr) << c.name << " " << op.what;
        }
    }
}

TEST(BlendShell, CurvedResultsAreClosedAndKeepTheirVolumes)
{
    // The pieces of A and B used to meet at T-junctions (a vertex of one
    // side inside an edge of the other) and at pairs of vertices at one
    // position on both sides of a block boundary of the vertex merge, so
    // that hundreds of edges had no opposite. Besides the volumes of the
    // table, the results must obey vol(and) + vol(or) = vol(A) + vol(B) and
    // vol(minus) + vol(and) = vol(A). Each case also runs far from the
    // origin and at 1/128 of its size with the tolerance scaled alike; the
    // volumes are taken after putting the results back.
    const std::vector<GxTestPlace> places = GxTestPlaces({1.0 / 128});
    const auto place = [](GxShell &s, double k, const GxVec3 &at) {
        for (GxShellVertexHandle h : s.AllVertex())
            s.ModifyVertexPosition(h, at + k * s.GetVertexPosition(h));
    };
    for (const CurvedCase &c : CurvedCases()) {
        for (const auto &pl : places) {
            if (c.large && &pl != &places[0])
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + pl.what);
            GxTestTolerance guard(GxTolerance * pl.scale);
            GxShell a, b;
            c.make(a, b);
            ASSERT_TRUE(IsClosed(a));
            ASSERT_TRUE(IsClosed(b));
            const double va = SignedVolume(a), vb = SignedVolume(b);
            place(a, pl.scale, pl.at);
            place(b, pl.scale, pl.at);
            GxShell rAnd, rOr, rMinus, sMinus, sAnd;
            GXRESULT res[4];
            CapturedStdout([&] {
                res[0] = GxBlendShell(rAnd, a, b, GXBOOLEANAND);
                res[1] = GxBlendShell(rOr, a, b, GXBOOLEANOR);
                res[2] = GxBlendShell(rMinus, a, b, GXBOOLEANMINUS);
                res[3] = GxSeparateShell(sMinus, sAnd, a, b);
            });
            for (GXRESULT r : res)
                EXPECT_EQ(r, GXOK);
            const struct {
                GxShell *r;
                double v;
                const char *what;
            } results[5] = {{&rAnd, c.vAnd, "and"},
                            {&rOr, c.vOr, "or"},
                            {&rMinus, c.vMinus, "minus"},
                            {&sMinus, c.vMinus, "separated difference"},
                            {&sAnd, c.vAnd, "separated intersection"}};
            for (const auto &r : results) {
                place(*r.r, 1.0, -pl.at);
                place(*r.r, 1.0 / pl.scale, GxVec3(0, 0, 0));
                EXPECT_TRUE(IsClosed(*r.r)) << r.what;
                EXPECT_NEAR(SignedVolume(*r.r), r.v, 1e-7) << r.what;
            }
            EXPECT_NEAR(SignedVolume(rAnd) + SignedVolume(rOr), va + vb, 1e-9);
            EXPECT_NEAR(SignedVolume(rMinus) + SignedVolume(rAnd), va, 1e-9);
        }
    }
}

TEST(BlendShell, LargerSpheresStoredInSinglePrecisionGiveClosedResults)
{
    const struct {
        const char *what;
        int rings, segs;
        GXBOOLEANOPERATION op;
        double volume, within;
    } cases[] = {
        // Besides the slivers of rounding, one seam leaves a hole whose zip
        // passes a vertex that the zipped polygon has already, which
        // pinches it in two.
        {"union of two spheres of 89,400 triangles", 150, 300, GXBOOLEANOR, 6.2974950221743917, 1e-7},
        // One seam leaves a hole 2e-4 wide (twenty tolerances) along an
        // edge of 2.6e-3, too wide to be rounding but thin for its length;
        // zipping it moves the volume by a few 1e-9 only.
        {"intersection with a wider sliver hole", 64, 96, GXBOOLEANAND, 2.0752641042438014, 1e-8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GxShell a, b, r;
        AddFloatSpherePair(a, b, c.rings, c.segs);
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = GxBlendShell(r, a, b, c.op); });
        EXPECT_EQ(res, GXOK);
        EXPECT_TRUE(IsClosed(r));
        EXPECT_NEAR(SignedVolume(r), c.volume, c.within);
    }
}

TEST(SeparateShell, SpheresWhoseSeamAFewTolerancesShortOfClosingAreClosed)
{
    // Spheres of 76 x 114 stored in single precision: on one seam of the
    // separation, the open edges run as a chain from one vertex to another
    // 2.3e-5 away, the one crossing point that the cuts rounded into two.
    GxShell a, b, d, i;
    AddFloatSpherePair(a, b, 76, 114);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(d, i, a, b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_TRUE(IsClosed(d));
    EXPECT_TRUE(IsClosed(i));
    // The volumes GxBlendShell gives for the difference and the intersection.
    EXPECT_NEAR(SignedVolume(d), 2.1085082090060263, 1e-8);
    EXPECT_NEAR(SignedVolume(i), 2.076373363596026, 1e-8);
}

// The unit cube and its copy moved by half an edge, both scaled to edge
// length s: the three results are exact (1/8, 15/8 and 7/8 of s^3) and
// closed at every size, the small ones included.
TEST(BlendShell, OffsetCubesAtEveryEdgeLength)
{
    const double sizes[] = {1.0, 1e-1, 1e-2, 5e-3, 2e-3, 1e-3, 5e-4};
    const struct {
        GXBOOLEANOPERATION op;
        double volume;
        const char *what;
    } ops[] = {{GXBOOLEANAND, 0.125, "and"}, {GXBOOLEANOR, 1.875, "or"}, {GXBOOLEANMINUS, 0.875, "minus"}};
    for (double s : sizes) {
        GxShell a, b;
        Box(0, 0, 0, s, s, s).AddTo(a);
        Box(s / 2, s / 2, s / 2, 1.5 * s, 1.5 * s, 1.5 * s).AddTo(b);
        const double cube = s * s * s;
        for (const auto &o : ops) {
            GxShell r;
            GXRESULT res = GXERR;
            CapturedStdout([&] { res = GxBlendShell(r, a, b, o.op); });
            EXPECT_EQ(res, GXOK) << o.what << " at " << s;
            EXPECT_NEAR(SignedVolume(r) / cube, o.volume, 1e-9) << o.what << " at " << s;
            EXPECT_TRUE(IsClosed(r)) << o.what << " at " << s;
        }
    }
}

// Adds the polygons (lists of corner indices into pos) to s with
// freeAttribute2 = 3, which every selection keeps as they are, and
// freeAttribute3 = their own number, so that no two are merged as pieces of
// one source polygon.
void AddKeptPolygons(GxShell &s, const std::vector<GxVec3> &pos, const std::vector<std::vector<int>> &polygons,
                     std::vector<GxShellVertexHandle> &v)
{
    v.clear();
    for (const GxVec3 &p : pos)
        v.push_back(s.AddVertexH(p));
    int id = 0;
    for (const auto &pl : polygons) {
        std::vector<GxShellVertexHandle> hd;
        for (int k : pl)
            hd.push_back(v[static_cast<std::size_t>(k)]);
        const GxShellPolygonHandle h = s.AddPolygonH(static_cast<long>(hd.size()), hd.data());
        s.GetPolygon(h)->freeAttribute2 = 3;
        s.GetPolygon(h)->freeAttribute3 = id++;
    }
}

std::vector<GxShellVertexHandle> Corners(const GxShell &s, GxShellPolygonHandle h)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    s.GetVertexListOfPolygon(n, vl, h);
    return std::vector<GxShellVertexHandle>(vl, vl + n);
}

TEST(BlendShell, SeamsAreClosedByInsertingAndMergingVertices)
{
    // The box from (0, 0, 0) to (2, 1, 1) with its top made of two squares
    // meeting at x = 1: the front and back faces lack the vertices at x = 1
    // on their top edges (T-junctions). Then the same with the two squares'
    // vertices at x = 1 -+ 1e-9, on both sides of a block boundary of the
    // vertex merge, which leaves them apart.
    for (const double d : {0.0, 1e-9}) {
        SCOPED_TRACE(d);
        const std::vector<GxVec3> pos = {
            GxVec3(0, 0, 0),     GxVec3(2, 0, 0),     GxVec3(2, 1, 0),     GxVec3(0, 1, 0),
            GxVec3(0, 0, 1),     GxVec3(2, 0, 1),     GxVec3(2, 1, 1),     GxVec3(0, 1, 1),
            GxVec3(1 - d, 0, 1), GxVec3(1 - d, 1, 1), GxVec3(1 + d, 0, 1), GxVec3(1 + d, 1, 1),
        };
        const std::vector<std::vector<int>> faces = {
            {0, 3, 2, 1}, {4, 8, 9, 7}, {10, 5, 6, 11}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5},
        };
        GxShell s, none;
        std::vector<GxShellVertexHandle> v;
        AddKeptPolygons(s, pos, faces, v);
        ASSERT_FALSE(IsClosed(s));
        GXRESULT r = GXERR;
        CapturedStdout([&] { r = GxBlendAnd(s, none, none); });
        EXPECT_EQ(r, GXOK);
        EXPECT_TRUE(IsClosed(s));
        EXPECT_NEAR(SignedVolume(s), 2.0, 1e-12);
        s.Encache();
        const std::vector<GxShellVertexHandle> front = Corners(s, s.GetPolygonHandleFromId(3));
        ASSERT_EQ(front.size(), 5u);
        EXPECT_EQ(s.GetVertexPosition(front[3]).x(), 1 - d);
        EXPECT_EQ(s.GetVertexPosition(front[3]).z(), 1.0);
        EXPECT_EQ(s.GetNumVertex(), 10);
    }
}

TEST(BlendShell, SeamClosingNeverRunsAnEdgeTwiceOneWay)
{
    // Two triangles run the nearly equal edges a-b and a-b' from a (b and
    // b' are apart by more than the tolerance); the vertex v of a third
    // triangle lies on both. Put into a-b it closes the
    // third triangle's edge v-a; put into a-b' as well, a-v would be run
    // twice the same way, the two triangles overlapping along it.
    const std::vector<GxVec3> pos = {GxVec3(0, 0, 0),   GxVec3(1, 0, 0),   GxVec3(0.5, -1, 0), GxVec3(1, 1.5e-5, 0),
                                     GxVec3(0.5, 1, 0), GxVec3(0.5, 0, 0), GxVec3(0.3, 0, 1)};
    // a = 0, b = 1, b' = 3, v = 5.
    const std::vector<std::vector<int>> triangles = {{0, 1, 2}, {0, 3, 4}, {5, 0, 6}};
    GxShell s, none;
    std::vector<GxShellVertexHandle> v;
    AddKeptPolygons(s, pos, triangles, v);
    GXRESULT r = GXERR;
    CapturedStdout([&] { r = GxBlendAnd(s, none, none); });
    EXPECT_EQ(r, GXOK);
    s.Encache();
    EXPECT_EQ(Corners(s, s.GetPolygonHandleFromId(0)), std::vector<GxShellVertexHandle>({v[0], v[5], v[1], v[2]}));
    EXPECT_EQ(Corners(s, s.GetPolygonHandleFromId(1)), std::vector<GxShellVertexHandle>({v[0], v[3], v[4]}));
}

TEST(BlendShell, OutputMayBeAnInput)
{
    // The result replaces the input only after both inputs were read.
    const BoolCase c = Cases()[2];
    for (int which = 0; which < 2; ++which) {
        Inputs in(c);
        GxShell &out = which == 0 ? in.a : in.b;
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = GxBlendShell(out, in.a, in.b, GXBOOLEANMINUS); });
        EXPECT_EQ(res, GXOK);
        EXPECT_NEAR(SignedVolume(out), 0.875, 1e-9);
        EXPECT_TRUE(IsClosed(out));
    }
    Inputs in(c);
    GxShell mixed;
    EXPECT_EQ(GxMixShell(in.b, in.a, in.b), GXOK);
    EXPECT_EQ(GxMixShell(mixed, in.a, Inputs(c).b), GXOK);
    EXPECT_EQ(in.b.GetNumPolygon(), mixed.GetNumPolygon());
    EXPECT_EQ(in.b.GetSearchTable(), nullptr);
}

TEST(BlendShell, SeparateAndUnknownOperations)
{
    const BoolCase c = Cases()[2];
    Inputs in(c);
    GxShell r;
    TestBox(Box(5, 5, 5, 6, 6, 6)).AddTo(r);
    EXPECT_EQ(GxBlendShell(r, in.a, in.b, GXBOOLEANSEPARATE), GXERR);
    EXPECT_EQ(r.GetNumPolygon(), 6);
    EXPECT_EQ(GxBlendShell(r, in.a, in.b, static_cast<GXBOOLEANOPERATION>(7)), GXERR);
    GxShell mix;
    EXPECT_EQ(GxBlendShell(mix, in.a, in.b, GXBOOLEANMIX), GXOK);
    EXPECT_EQ(r.GetNumPolygon(), mix.GetNumPolygon());
    EXPECT_GT(mix.GetNumPolygon(), 12);
}

TEST(SeparateShell, OffsetCubesGiveDifferenceAndIntersection)
{
    const BoolCase c = Cases()[2];
    Inputs in(c);
    GxShell d, i;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(d, i, in.a, in.b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_NEAR(SignedVolume(d), 0.875, 1e-9);
    EXPECT_NEAR(SignedVolume(i), 0.125, 1e-9);

    // Outputs equal to the inputs.
    res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(in.a, in.b, in.a, in.b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_NEAR(SignedVolume(in.a), 0.875, 1e-9);
    EXPECT_NEAR(SignedVolume(in.b), 0.125, 1e-9);

    Inputs far(Cases()[0]);
    res = GXERR;
    CapturedStdout([&] { res = GxSeparateShell(d, i, far.a, far.b); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(d.GetNumPolygon(), 6);
    EXPECT_EQ(i.GetNumPolygon(), 0);
}

TEST(SeparateShell, TableOfBoxCases)
{
    // The pieces have vertices of their own, so a cut vertex of one face
    // lay inside the edge of its neighbour: the difference of the offset
    // cubes had 18 edges without an opposite.
    for (const BoolCase &c : Cases()) {
        Inputs in(c);
        GxShell d, i;
        GXRESULT r = GXERR;
        CapturedStdout([&] { r = GxSeparateShell(d, i, in.a, in.b); });
        EXPECT_EQ(r, GXOK);
        CheckResult(d, c, c.vMinus, kMinus, "separated difference");
        CheckResult(i, c, c.vAnd, kAnd, "separated intersection");
    }
}

TEST(BlendShell, TouchingDifferenceKeepsTheSharedFaceFacingOut)
{
    // Without turning the shared face, it faced into A and the volume came
    // out as 1/3.
    Inputs in(Cases()[4]);
    GxShell r;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = GxBlendShell(r, in.a, in.b, GXBOOLEANMINUS); });
    ASSERT_EQ(res, GXOK);
    EXPECT_NEAR(SignedVolume(r), 1.0, 1e-9);
    int atOne = 0;
    for (GxShellPolygonHandle h : r.AllPolygon()) {
        GxArray<GxVec3, 4> p;
        r.GetVertexListOfPolygon(p, h);
        bool onPlane = true;
        for (long k = 0; k < p.GetN(); ++k)
            onPlane = onPlane && std::fabs(p[k].x() - 1.0) < 1e-12;
        if (onPlane) {
            ++atOne;
            const GxVec3 n = (p[1] - p[0]) ^ (p[2] - p[0]);
            EXPECT_GT(n.x(), 0.0);
        }
    }
    EXPECT_GE(atOne, 1);
}

TEST(ReplaceShellEdge, ChainIntoBothNeighbours)
{
    GxShell s;
    GxShellVertexHandle v[8];
    for (int i = 1; i <= 7; ++i)
        v[i] = s.AddVertexH(GxVec3(i, i * i, 0));
    const GxShellVertexHandle q1[4] = {v[1], v[2], v[3], v[4]};
    const GxShellVertexHandle q2[4] = {v[2], v[1], v[6], v[7]};
    const GxShellPolygonHandle p1 = s.AddPolygonH(4, q1), p2 = s.AddPolygonH(4, q2);
    const GxShellVertexHandle chain[3] = {v[1], v[5], v[2]};

    GXRESULT res = GXOK;
    std::string printed = CapturedStdout([&] { res = GxReplaceShellEdge(s, v[1], v[2], 3, chain); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "GxReplaceShellEdge()\n  This function requires search table.\n");

    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    EXPECT_EQ(GxReplaceShellEdge(s, v[1], v[2], 3, chain), GXOK);
    int n = 0;
    const GxShellVertexHandle *l = nullptr;
    s.GetVertexListOfPolygon(n, l, p1);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(l, l + n),
              std::vector<GxShellVertexHandle>({v[1], v[5], v[2], v[3], v[4]}));
    s.GetVertexListOfPolygon(n, l, p2);
    EXPECT_EQ(std::vector<GxShellVertexHandle>(l, l + n),
              std::vector<GxShellVertexHandle>({v[2], v[5], v[1], v[6], v[7]}));
    // An edge no polygon has: silent GXERR.
    res = GXOK;
    printed = CapturedStdout([&] { res = GxReplaceShellEdge(s, v[3], v[6], 3, chain); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
    s.DetachSearchTable();
}

TEST(AddShell, CopiesReportedPositionsAndAppendsToItself)
{
    GxShell src;
    TestBox(Box(0, 0, 0, 1, 1, 1)).AddTo(src);
    GxMatrix4x4 m(GXTRUE);
    m.Translate(GxVec3(10, 0, 0));
    src.SetMatrix(m);
    GxShell dst;
    EXPECT_EQ(GxAddShell(dst, src), GXOK);
    EXPECT_EQ(dst.GetNumPolygon(), 6);
    EXPECT_NEAR(SignedVolume(dst), 1.0, 1e-12);
    GxVec3 lo, hi;
    dst.GetBoundingBox(lo, hi);
    EXPECT_DOUBLE_EQ(lo.x(), 10.0);
    EXPECT_EQ(GxAddShell(dst, dst), GXOK);
    EXPECT_EQ(dst.GetNumPolygon(), 12);
    EXPECT_EQ(dst.GetNumVertex(), 16);
}
