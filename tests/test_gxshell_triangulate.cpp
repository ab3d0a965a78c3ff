// Tests of a shell's polygon triangulation and its automatic polygon and
// vertex normals.
#include "gxshell.h"
#include "gxtest_shell.h"
#include "gxtest_shellscale.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

const char *const msgTriangulateHeader = "GXRESULT GxShell::Triangulate()\n";

std::vector<VH> AddVertices(GxShell &s, const std::vector<GxVec3> &p)
{
    std::vector<VH> v;
    for (const GxVec3 &q : p) {
        v.push_back(s.AddVertexH(q));
    }
    return v;
}

std::vector<VH> ListOf(const GxShell &s, PH h)
{
    int n;
    const VH *list;
    if (s.GetVertexListOfPolygon(n, list, h) != GXOK) {
        return {};
    }
    return std::vector<VH>(list, list + n);
}

std::vector<GxVec3> PositionsOf(const GxShell &s, const std::vector<VH> &v)
{
    std::vector<GxVec3> p;
    for (VH h : v) {
        p.push_back(s.GetVertexPosition(h));
    }
    return p;
}

// Everything about the shell that a refused triangulation must leave as it
// was: every polygon's vertex list, in polygon order.
std::vector<std::vector<VH>> Snapshot(const GxShell &s)
{
    std::vector<std::vector<VH>> all;
    for (PH h : s.AllPolygon()) {
        all.push_back(ListOf(s, h));
    }
    return all;
}

void ExpectUnitVec(const GxVec3 &v, GxVec3 expected, double eps = 1e-12)
{
    expected.Normalize();
    ExpectVec(v, expected.x(), expected.y(), expected.z(), eps);
}

} // namespace

// ---------------------------------------------------------------- triangulation

TEST(ShellTriangulate, TriangleAndSmallerAreRefusedSilently)
{
    GxShell s;
    const std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)});
    const PH tri = s.AddPolygonH(3, v.data());
    const PH two = s.AddPolygonH(2, v.data());
    for (PH h : {tri, two}) {
        GxArray<PH, 1> made;
        made.Append(PH());
        GXRESULT res = GXOK;
        const std::string printed = CapturedStdout([&] { res = s.Triangulate(made, h, GXTRUE); });
        EXPECT_EQ(res, GXERR);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(made.GetN(), 0);
    }
    EXPECT_EQ(s.GetNumPolygon(), 2);
    EXPECT_EQ(ListOf(s, tri), v);
}

// Each polygon must become triangles through its own vertices that cover it
// exactly: the same vector area (so the same area and winding), every
// triangle turning the same way as the polygon, and the source's colour,
// stored normal and free tags on each.
TEST(ShellTriangulate, PolygonsBecomeTrianglesCoveringThem)
{
    const double far = 1e6;
    struct Case {
        const char *name;
        std::vector<GxVec3> p;
        std::vector<int> order; // indices into p; repeats allowed
        long nTriangle;
    } cases[] = {
        {"convex quadrilateral",
         {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(0, 1.5, 0)},
         {0, 1, 2, 3},
         2},
        {"concave L",
         {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(1, 1, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0)},
         {0, 1, 2, 3, 4, 5},
         4},
        {"collinear vertex on an edge",
         {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(0, 1, 0)},
         {0, 1, 2, 3, 4},
         3},
        {"tilted concave far from the origin",
         {GxVec3(far, far, far), GxVec3(far + 2, far, far + 1), GxVec3(far + 2, far + 2, far + 1),
          GxVec3(far + 1, far + 0.5, far + 0.5), GxVec3(far, far + 2, far)},
         {0, 1, 2, 3, 4},
         3},
        {"neighbouring repeat (a, b, b, c, d)",
         {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)},
         {0, 1, 1, 2, 3},
         2},
        {"repeat (a, b, b, c) leaves one triangle",
         {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(0, 1, 0)},
         {0, 1, 1, 2},
         1},
        {"last repeats first (a, b, c, d, a)",
         {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)},
         {0, 1, 2, 3, 0},
         2},
        {"two lobes pinched at one vertex",
         {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(-1, 0, 0), GxVec3(-1, -1, 0)},
         {0, 1, 2, 0, 3, 4},
         2},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        for (GXBOOL deleteSource : {GXTRUE, GXFALSE}) {
            GxShell s;
            const std::vector<VH> v = AddVertices(s, cs.p);
            std::vector<VH> list;
            for (int k : cs.order) {
                list.push_back(v[k]);
            }
            const PH other = s.AddPolygonH(3, v.data());
            const PH src = s.AddPolygonH(static_cast<long>(list.size()), list.data());
            const GxColor colour(0.2, 0.4, 0.6);
            s.SetColorOfPolygon(src, colour);
            s.SetNormalOfPolygon(src, GxVec3(0.5, -2, 7));
            GxShellPolygon *rec = s.GetPolygon(src);
            rec->freeAttribute0 = 10;
            rec->freeAttribute2 = -3;
            rec->freeAttribute4 = 44;
            const GxVec3 area = VectorArea(PositionsOf(s, list));

            GxArray<PH, 1> made;
            GXRESULT res = GXERR;
            const std::string printed = CapturedStdout([&] { res = s.Triangulate(made, src, deleteSource); });
            ASSERT_EQ(res, GXOK);
            EXPECT_EQ(printed, "");
            ASSERT_EQ(made.GetN(), cs.nTriangle);
            EXPECT_EQ(s.GetNumVertex(), static_cast<long>(cs.p.size()));
            EXPECT_EQ(s.GetNumPolygon(), 2 + cs.nTriangle - (deleteSource == GXTRUE ? 1 : 0));
            bool sourceAlive = false;
            CapturedStdout([&] { sourceAlive = s.GetPolygon(src) != nullptr; });
            EXPECT_EQ(sourceAlive, deleteSource != GXTRUE);
            EXPECT_EQ(ListOf(s, other), std::vector<VH>(v.begin(), v.begin() + 3));

            GxVec3 sum(0, 0, 0);
            for (long t = 0; t < made.GetN(); ++t) {
                const std::vector<VH> tri = ListOf(s, made[t]);
                ASSERT_EQ(tri.size(), 3u);
                EXPECT_NE(tri[0], tri[1]);
                EXPECT_NE(tri[1], tri[2]);
                EXPECT_NE(tri[2], tri[0]);
                const GxVec3 a = VectorArea(PositionsOf(s, tri));
                EXPECT_GT(a * area, 0.0);
                sum += a;
                const GxShellPolygon *p = s.GetPolygon(made[t]);
                EXPECT_EQ(p->GetColor().Ri(), colour.Ri());
                EXPECT_EQ(p->GetColor().Gi(), colour.Gi());
                EXPECT_EQ(p->GetColor().Bi(), colour.Bi());
                ExpectVec(p->GetNormal(), 0.5, -2, 7, 0.0);
                EXPECT_EQ(p->freeAttribute0, 10);
                EXPECT_EQ(p->freeAttribute1, 0);
                EXPECT_EQ(p->freeAttribute2, -3);
                EXPECT_EQ(p->freeAttribute4, 44);
            }
            ExpectVec(sum, area.x(), area.y(), area.z(), 1e-9);
            // Each vertex is used by the untouched triangle and as often as
            // the triangles (and the kept source) name it.
            for (VH h : v) {
                int uses = 0;
                for (PH p : s.AllPolygon()) {
                    for (VH u : ListOf(s, p)) {
                        uses += (u == h) ? 1 : 0;
                    }
                }
                EXPECT_EQ(s.GetVertexReferenceCount(h), uses);
            }
        }
    }
}

// The square 0..4 with the hole 1..3, reached by a bridge along y = 2 that
// is run there and back: the bridge's ends are named twice, as the same
// vertices or as two vertices at the same place. The triangles must cover
// the square around the hole, each turning the polygon's way, and leave the
// hole open.
TEST(ShellTriangulate, KeyholeLeavesItsHoleOpen)
{
    const std::vector<GxVec3> p = {GxVec3(0, 0, 0), GxVec3(4, 0, 0), GxVec3(4, 4, 0), GxVec3(0, 4, 0), GxVec3(0, 2, 0),
                                   GxVec3(1, 2, 0), GxVec3(1, 3, 0), GxVec3(3, 3, 0), GxVec3(3, 1, 0), GxVec3(1, 1, 0)};
    const std::vector<int> ring = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5, 4};
    const GxVec3 holeCentre(2, 2, 0);
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared bridge ends" : "distinct bridge ends");
        GxShell s;
        std::vector<VH> v = AddVertices(s, p);
        std::vector<VH> list;
        for (size_t k = 0; k < ring.size(); ++k) {
            const bool again = std::find(ring.begin(), ring.begin() + k, ring[k]) != ring.begin() + k;
            list.push_back(again && !shared ? s.AddVertexH(p[ring[k]]) : v[ring[k]]);
        }
        const PH src = s.AddPolygonH(static_cast<long>(list.size()), list.data());
        GxArray<PH, 1> made;
        GXRESULT r = GXERR;
        const std::string out = CapturedStdout([&] { r = s.Triangulate(made, src, GXTRUE); });
        EXPECT_EQ(r, GXOK);
        EXPECT_EQ(out, "");
        EXPECT_EQ(made.GetN(), 10);
        double sum = 0.0;
        for (long t = 0; t < made.GetN(); ++t) {
            const std::vector<GxVec3> tri = PositionsOf(s, ListOf(s, made[t]));
            ASSERT_EQ(tri.size(), 3u);
            const double a = VectorArea(tri).z();
            EXPECT_GT(a, 0.0) << "triangle " << t;
            sum += a;
            bool covers = true;
            for (size_t k = 0; k < 3; ++k) {
                covers = covers && ((tri[(k + 1) % 3] - tri[k]) ^ (holeCentre - tri[k])).z() > 0.0;
            }
            EXPECT_FALSE(covers) << "triangle " << t;
        }
        EXPECT_NEAR(sum, 12.0, 1e-12);
    }
}

namespace {

// n vertices alternately at radius r and r * ratio round the origin.
std::vector<GxVec3> ZigzagStar(int n, double r, double ratio)
{
    std::vector<GxVec3> p;
    for (int k = 0; k < n; ++k) {
        const double t = 2.0 * GxPi * k / n;
        const double s = (k % 2 == 0) ? r : r * ratio;
        p.push_back(GxVec3(s * std::cos(t), s * std::sin(t), 0));
    }
    return p;
}

// A comb of `teeth` teeth 1 wide, 0.5 apart and 4 long on a back 1 high.
std::vector<GxVec3> Comb(int teeth)
{
    std::vector<GxVec3> p = {GxVec3(0, 0, 0), GxVec3(1.5 * teeth - 0.5, 0, 0)};
    for (int k = teeth - 1; k >= 0; --k) {
        const double x = 1.5 * k;
        p.push_back(GxVec3(x + 1, 5, 0));
        p.push_back(GxVec3(x, 5, 0));
        if (k > 0) {
            p.push_back(GxVec3(x, 1, 0));
            p.push_back(GxVec3(x - 0.5, 1, 0));
        }
    }
    return p;
}

// A strip 1 wide wound `turns` times round the origin, m vertices a turn on
// each side, out along the inner side and back along the outer one.
std::vector<GxVec3> Spiral(int turns, int m)
{
    std::vector<GxVec3> p;
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k <= turns * m; ++k) {
            const int i = (side == 0) ? k : turns * m - k;
            const double t = 2.0 * GxPi * i / m;
            const double r = 1.0 + 2.0 * i / m + side;
            p.push_back(GxVec3(r * std::cos(t), r * std::sin(t), 0));
        }
    }
    return p;
}

// A gear (zigzag star of n vertices) with a round hole of m vertices,
// joined by a bridge run there and back: both its ends come twice.
std::vector<GxVec3> GearWithHole(int n, int m)
{
    std::vector<GxVec3> p = ZigzagStar(n, 10.0, 0.8);
    p.push_back(p.front());
    for (int k = 0; k < m; ++k) {
        const double t = -2.0 * GxPi * k / m;
        p.push_back(GxVec3(3.0 * std::cos(t), 3.0 * std::sin(t), 0));
    }
    p.push_back(GxVec3(3, 0, 0));
    return p;
}

// p with every edge cut into three by two collinear vertices.
std::vector<GxVec3> Thirds(const std::vector<GxVec3> &p)
{
    std::vector<GxVec3> q;
    for (size_t k = 0; k < p.size(); ++k) {
        const GxVec3 &a = p[k];
        const GxVec3 &b = p[(k + 1) % p.size()];
        q.insert(q.end(), {a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0)});
    }
    return q;
}

// Twice the signed area of the flat polygon p (positive counter-clockwise),
// by the shoelace sum.
double TwiceSignedArea(const std::vector<GxVec3> &p)
{
    double sum = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        const GxVec3 &a = p[k];
        const GxVec3 &b = p[(k + 1) % p.size()];
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return sum;
}

} // namespace

// Outlines that wind about, as CAD exports write gears, lettering and
// slots: every one becomes n - 2 triangles of its own vertices, each turning
// the polygon's way, their areas adding up to the polygon's. Given both
// ways round.
TEST(ShellTriangulate, NonConvexOutlinesBecomeTrianglesCoveringThem)
{
    const struct {
        const char *name;
        std::vector<GxVec3> p;
    } cases[] = {
        {"zigzag star of 400", ZigzagStar(400, 1.0, 0.6)},
        {"zigzag star of 2000", ZigzagStar(2000, 1.0, 0.6)},
        {"comb of 20 teeth", Comb(20)},
        {"spiral of 3 turns", Spiral(3, 24)},
        {"gear with a hole", GearWithHole(120, 24)},
        {"comb with collinear vertices", Thirds(Comb(6))},
    };
    for (const auto &cs : cases) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << cs.name << (reversed ? ", clockwise" : ""));
            std::vector<GxVec3> p = cs.p;
            if (reversed) {
                std::reverse(p.begin(), p.end());
            }
            GxShell s;
            const std::vector<VH> v = AddVertices(s, p);
            const PH src = s.AddPolygonH(static_cast<long>(v.size()), v.data());
            GxArray<PH, 1> made;
            GXRESULT res = GXERR;
            const std::string printed = CapturedStdout([&] { res = s.Triangulate(made, src, GXTRUE); });
            ASSERT_EQ(res, GXOK);
            EXPECT_EQ(printed, "");
            ASSERT_EQ(made.GetN(), static_cast<long>(p.size()) - 2);
            const double area = TwiceSignedArea(p);
            double sum = 0.0;
            for (long t = 0; t < made.GetN(); ++t) {
                const std::vector<GxVec3> tri = PositionsOf(s, ListOf(s, made[t]));
                ASSERT_EQ(tri.size(), 3u);
                const double a = TwiceSignedArea(tri);
                EXPECT_GT(a * area, 0.0) << "triangle " << t;
                sum += a;
            }
            EXPECT_NEAR(sum, area, 1e-9 * std::fabs(area));
        }
    }
}

TEST(ShellTriangulate, TwoDistinctVerticesLeaveNoTriangle)
{
    for (GXBOOL deleteSource : {GXTRUE, GXFALSE}) {
        GxShell s;
        const std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0)});
        const VH list[4] = {v[0], v[0], v[1], v[1]};
        const PH src = s.AddPolygonH(4, list);
        GxArray<PH, 1> made;
        GXRESULT res = GXERR;
        const std::string printed = CapturedStdout([&] { res = s.Triangulate(made, src, deleteSource); });
        EXPECT_EQ(res, GXOK);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(made.GetN(), 0);
        EXPECT_EQ(s.GetNumPolygon(), deleteSource == GXTRUE ? 0 : 1);
        EXPECT_EQ(s.GetVertexReferenceCount(v[0]), deleteSource == GXTRUE ? 0 : 2);
    }
}

// Polygons without area, and the plus-shaped 12-gon whose split into
// triangles is known to be hard for the slasher: whatever the slasher does,
// the answer is either a clean set of triangles covering the polygon, or
// GXERR with a message and the shell exactly as it was -- never a deleted
// source with GXOK and nothing (or a non-triangle) in its place.
TEST(ShellTriangulate, FailureLeavesShellUnchanged)
{
    struct Case {
        const char *name;
        std::vector<GxVec3> p;
        std::vector<int> order;
        bool mayFail;
    } cases[] = {
        {"collinear", {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(3, 0, 0)}, {0, 1, 2, 3}, false},
        {"(a, b, a, b)", {GxVec3(0, 0, 0), GxVec3(1, 0, 0)}, {0, 1, 0, 1}, false},
        {"plus",
         {GxVec3(1, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0), GxVec3(3, 1, 0), GxVec3(3, 2, 0), GxVec3(2, 2, 0),
          GxVec3(2, 3, 0), GxVec3(1, 3, 0), GxVec3(1, 2, 0), GxVec3(0, 2, 0), GxVec3(0, 1, 0), GxVec3(1, 1, 0)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
         true},
    };
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        GxShell s;
        const std::vector<VH> v = AddVertices(s, cs.p);
        std::vector<VH> list;
        for (int k : cs.order) {
            list.push_back(v[k]);
        }
        const PH src = s.AddPolygonH(static_cast<long>(list.size()), list.data());
        const auto before = Snapshot(s);
        GxArray<PH, 1> made;
        GXRESULT r = GXERR;
        const std::string out = CapturedStdout([&] { r = s.Triangulate(made, src, GXTRUE); });
        if (r == GXOK) {
            ASSERT_TRUE(cs.mayFail);
            EXPECT_EQ(out, "");
            EXPECT_EQ(s.GetNumPolygon(), made.GetN());
            GxVec3 sum(0, 0, 0);
            for (long t = 0; t < made.GetN(); ++t) {
                ASSERT_EQ(ListOf(s, made[t]).size(), 3u);
                sum += VectorArea(PositionsOf(s, ListOf(s, made[t])));
            }
            const GxVec3 area = VectorArea(cs.p);
            ExpectVec(sum, area.x(), area.y(), area.z(), 1e-9);
            continue;
        }
        EXPECT_EQ(out.rfind(msgTriangulateHeader, 0), 0u) << out;
        EXPECT_EQ(made.GetN(), 0);
        EXPECT_EQ(Snapshot(s), before);
        EXPECT_EQ(s.GetNumPolygon(), 1);
    }
}

TEST(ShellTriangulate, DeadHandleIsRefused)
{
    GxShell s;
    GxArray<PH, 1> made;
    GXRESULT res = GXOK;
    const std::string printed = CapturedStdout([&] { res = s.Triangulate(made, PH(), GXTRUE); });
    EXPECT_EQ(res, GXERR);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(made.GetN(), 0);
}

TEST(ShellTriangulate, StoredNormalCopiedExactlyUnderMatrix)
{
    GxShell s;
    GxMatrix4x4 m(GXTRUE);
    m.RotateZY(0.3);
    m.Translate(GxVec3(5, -1, 2));
    s.SetMatrix(m);
    const std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)});
    const PH src = s.AddPolygonH(4, v.data());
    s.SetNormalOfPolygon(src, GxVec3(0.1, 0.7, 0.3));
    const GxVec3 stored = s.GetPolygon(src)->GetNormal();
    GxArray<PH, 1> made;
    ASSERT_EQ(s.Triangulate(made, src, GXFALSE), GXOK);
    ASSERT_EQ(made.GetN(), 2);
    for (long t = 0; t < 2; ++t) {
        ExpectVec(s.GetPolygon(made[t])->GetNormal(), stored.x(), stored.y(), stored.z(), 0.0);
    }
}

// ---------------------------------------------------------------- polygon normals

TEST(ShellAutoNormal, UnitSquareFollowsOrderAndFlags)
{
    struct Case {
        bool clockwise;
        GxVec3 current;
        GXBOOL overwrite, ignoreCurrent;
        GXRESULT result;
        GxVec3 stored;
    } cases[] = {
        {false, GxVec3(0, 0, 0), GXFALSE, GXFALSE, GXOK, GxVec3(0, 0, 1)},
        {true, GxVec3(0, 0, 0), GXFALSE, GXFALSE, GXOK, GxVec3(0, 0, -1)},
        {false, GxVec3(0.2, 0, -5), GXTRUE, GXFALSE, GXOK, GxVec3(0, 0, -1)},
        {false, GxVec3(0.2, 0, -5), GXTRUE, GXTRUE, GXOK, GxVec3(0, 0, 1)},
        {false, GxVec3(0.2, 0, 5), GXTRUE, GXFALSE, GXOK, GxVec3(0, 0, 1)},
        {false, GxVec3(0.2, 0, -5), GXFALSE, GXFALSE, GXERR, GxVec3(0.2, 0, -5)},
        // Shorter than the tolerance: counts as no normal at all.
        {false, GxVec3(0, 0, -1e-6), GXFALSE, GXFALSE, GXOK, GxVec3(0, 0, 1)},
    };
    for (const Case &cs : cases) {
        GxShell s;
        std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(1, 1, 0), GxVec3(0, 1, 0)});
        if (cs.clockwise) {
            std::swap(v[1], v[3]);
        }
        const PH h = s.AddPolygonH(4, v.data());
        s.SetNormalOfPolygon(h, cs.current);
        EXPECT_EQ(s.AutoComputeNormal(h, cs.overwrite, cs.ignoreCurrent), cs.result);
        ExpectVec(s.GetNormal(h), cs.stored.x(), cs.stored.y(), cs.stored.z());
    }
}

TEST(ShellAutoNormal, RefusesWhatHasNoNormal)
{
    GxShell s;
    const std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(1, 0, 0), GxVec3(2, 0, 0)});
    const PH line = s.AddPolygonH(3, v.data());
    const PH edge = s.AddPolygonH(2, v.data());
    const VH bad[3] = {v[0], v[1], s.AddVertexH(GxVec3(0, std::nan(""), 0))};
    const PH notANumber = s.AddPolygonH(3, bad);
    s.SetNormalOfPolygon(notANumber, GxVec3(0, 0, 2));
    std::vector<GXRESULT> refused;
    const std::string printed = CapturedStdout([&] {
        for (PH h : {PH(), edge, line, notANumber}) {
            refused.push_back(s.AutoComputeNormal(h, GXTRUE, GXTRUE));
        }
    });
    EXPECT_EQ(refused, std::vector<GXRESULT>(4, GXERR));
    EXPECT_EQ(printed, "");
    ExpectVec(s.GetNormal(line), 0, 0, 0, 0.0);
    ExpectVec(s.GetNormal(notANumber), 0, 0, 2, 0.0);
}

// The normal is computed from the reported positions and stored so that it
// is reported as their unit normal.
TEST(ShellAutoNormal, WorksInTheReportedFrame)
{
    GxShell s;
    GxMatrix4x4 m(GXTRUE);
    m.RotateZY(0.4);
    m.RotateXZ(-1.1);
    m.Translate(GxVec3(3, 4, 5));
    s.SetMatrix(m);
    const std::vector<VH> v = AddVertices(s, {GxVec3(0, 0, 0), GxVec3(2, 0, 0), GxVec3(2, 1, 0.5), GxVec3(0, 1, 0.5)});
    const PH h = s.AddPolygonH(4, v.data());
    ASSERT_EQ(s.AutoComputeNormal(h, GXFALSE, GXFALSE), GXOK);
    ExpectUnitVec(s.GetNormal(h), VectorArea(PositionsOf(s, v)), 1e-12);
}

TEST(ShellAutoNormal, AllVisitsEveryPolygonAndReportsAnyRefusal)
{
    GxShell s;
    const TestCube c = AddTestCube(s);
    s.SetNormalOfPolygon(c.face[2], GxVec3(1, 0, 0));
    EXPECT_EQ(s.AutoComputeNormalAll(GXFALSE, GXFALSE), GXERR);
    ExpectVec(s.GetNormal(c.face[2]), 1, 0, 0, 0.0);
    ExpectVec(s.GetNormal(c.face[0]), 0, -1, 0);
    ExpectVec(s.GetNormal(c.face[5]), 0, 0, 1);

    EXPECT_EQ(s.AutoComputeNormalAll(GXTRUE, GXFALSE), GXOK);
    ExpectVec(s.GetNormal(c.face[2]), 1, 0, 0);
    EXPECT_EQ(s.AutoComputeNormalAll(GXTRUE, GXTRUE), GXOK);
    ExpectVec(s.GetNormal(c.face[2]), -1, 0, 0);
}

// ---------------------------------------------------------------- vertex normals

TEST(ShellAutoVertexNormal, CubeCornersPointOutward)
{
    for (GXBOOL weight : {GXTRUE, GXFALSE}) {
        GxShell s;
        const TestCube c = AddTestCube(s, GxVec3(-3, 2, 7), 2.0, true);
        const VH lonely = s.AddVertexH(GxVec3(9, 9, 9));
        EXPECT_EQ(s.AutoComputeVertexNormalAll(weight), GXOK);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                for (int k = 0; k < 2; ++k) {
                    const double r = 1 / std::sqrt(3.0);
                    ExpectVec(s.GetVertex(c.corner[i][j][k])->GetNormal(), (2 * i - 1) * r, (2 * j - 1) * r,
                              (2 * k - 1) * r);
                }
            }
        }
        ExpectVec(s.GetVertex(lonely)->GetNormal(), 0, 0, 0, 0.0);
    }
}

// A face split along its diagonal: at the diagonal's ends the unweighted sum
// counts that face twice, the weighted one by two half right angles.
TEST(ShellAutoVertexNormal, AngleWeightEvensOutASplitFace)
{
    GxShell s;
    const TestCube c = AddTestCube(s, GxVec3(0, 0, 0), 1.0, true);
    GxArray<PH, 1> made;
    ASSERT_EQ(s.Triangulate(made, c.face[5], GXTRUE), GXOK);
    ASSERT_EQ(made.GetN(), 2);
    // Which diagonal the split took: the corner of z = 1 used by both.
    std::vector<VH> both;
    const std::vector<VH> t0 = ListOf(s, made[0]), t1 = ListOf(s, made[1]);
    for (VH h : t0) {
        if (std::find(t1.begin(), t1.end(), h) != t1.end()) {
            both.push_back(h);
        }
    }
    ASSERT_EQ(both.size(), 2u);
    for (GXBOOL weight : {GXTRUE, GXFALSE}) {
        s.AutoComputeVertexNormalAll(weight);
        for (int i = 0; i < 2; ++i) {
            for (int j = 0; j < 2; ++j) {
                const VH h = c.corner[i][j][1];
                const bool onDiagonal = std::find(both.begin(), both.end(), h) != both.end();
                const GxVec3 expected(2 * i - 1, 2 * j - 1, (onDiagonal && weight != GXTRUE) ? 2 : 1);
                ExpectUnitVec(s.GetVertex(h)->GetNormal(), expected);
            }
        }
    }
}

// Three corners in a straight line: rounding puts the cosine of this corner
// just below -1; the corner still weighs a straight angle.
TEST(ShellAutoVertexNormal, StraightCornerKeepsANumber)
{
    GxShell s;
    const std::vector<VH> v = AddVertices(
        s, {GxVec3(0, 0, 0), GxVec3(0.1 * 5, 0.2 * 5, 0.3 * 5), GxVec3(0.1 * 9, 0.2 * 9, 0.3 * 9), GxVec3(0, 0, 4)});
    const PH h = s.AddPolygonH(4, v.data());
    const GxVec3 nom = VectorArea(PositionsOf(s, v));
    s.SetNormalOfPolygon(h, nom);
    EXPECT_EQ(s.AutoComputeVertexNormalAll(GXTRUE), GXOK);
    for (VH u : v) {
        ExpectUnitVec(s.GetVertex(u)->GetNormal(), nom);
    }
}

// The automatic polygon normals and the vertex normals from them, plain and
// weighted by the corner angles, answer alike with the model scaled by 2^13
// or 2^-13 (the tolerance alike), also moved away from the origin.
TEST(ShellNormalsScale, AnswersScaleWithTheModel)
{
    ExpectShellSameAtScale({
        {"AutoComputeNormalAll and AutoComputeVertexNormalAll",
         [](GxScaleAnswer &a, GxShell &s, const GxScaleQueries &) {
             a.Add(s.AutoComputeNormalAll(GXTRUE, GXTRUE));
             for (PH h : s.AllPolygon()) {
                 GxAddScaleDirection(a, s.GetNormal(h));
             }
             for (GXBOOL weight : {GXFALSE, GXTRUE}) {
                 a.Add(s.AutoComputeVertexNormalAll(weight));
                 for (VH h : s.AllVertex()) {
                     GxAddScaleDirection(a, s.GetVertex(h)->GetNormal());
                 }
             }
         }},
    });
}

// Two faces folded one degree apart: the normals at their shared vertex sum
// to the short vector (0, -2 sin 0.5 deg, 0), which still has a direction
// at every scale (a sum of unit normals is no length to hold against the
// tolerance).
TEST(ShellAutoVertexNormal, FacesFoldedOntoEachOtherAtEveryScale)
{
    for (GXBOOL weight : {GXTRUE, GXFALSE}) {
        ExpectSameAtScale(weight == GXTRUE ? "weighted" : "unweighted", [weight](GxScaleAnswer &a) {
            GxShell s;
            const VH shared = AddFoldedPair(s, a.s, GxDegToRad(0.5));
            EXPECT_EQ(s.AutoComputeVertexNormalAll(weight), GXOK);
            const GxVec3 n = s.GetVertex(shared)->GetNormal();
            ExpectVec(n, 0, -1, 0, 1e-15);
            GxAddScaleDirection(a, n);
        });
    }
}
