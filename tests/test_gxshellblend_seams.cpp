// Tests of the closing of the seams of a Boolean result on small fixtures
// built in code: sliver holes between the pieces of the two sides are
// zipped, whole, when no wider than rounding and in order; spikes whose tip
// is a seam end are cut off; an insertion into an edge leaves the rest of
// its polygon alone; merges of seam ends reach no farther than the
// tolerance; a vertex a zip puts off a polygon's plane is settled within
// the tolerance of it by a short move or stays; no merge or fold turns a
// polygon over or makes it pass a vertex twice; merges rewire frozen
// polygons; and a long sliver hole closes in few rounds.
#include "gxshellblend_internal.h"

#include "gxgeometry_plane.h"
#include "gxtest_solid.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using gxshellblend_detail::CloseSeams;

// Adds a polygon of the given vertices, tagged as coming from side 0 or 1.
GxShellPolygonHandle AddPiece(GxShell &s, std::vector<GxShellVertexHandle> v, int side)
{
    const GxShellPolygonHandle h = s.AddPolygonH(static_cast<long>(v.size()), v.data());
    s.GetPolygon(h)->freeAttribute2 = side;
    return h;
}

std::vector<GxShellVertexHandle> VerticesOf(const GxShell &s, GxShellPolygonHandle h)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    EXPECT_EQ(s.GetVertexListOfPolygon(n, vl, h), GXOK);
    return std::vector<GxShellVertexHandle>(vl, vl + n);
}

// The vertex lists of all polygons, in polygon order.
std::vector<std::vector<GxShellVertexHandle>> AllVertexLists(const GxShell &s)
{
    std::vector<std::vector<GxShellVertexHandle>> all;
    for (GxShellPolygonHandle h : s.AllPolygon())
        all.push_back(VerticesOf(s, h));
    return all;
}

// A hole between one edge x0 -> xm of a side-0 triangle above the x axis
// and a run xm -> y1 -> y2 -> x0 of a side-1 polygon below it; y1 and y2
// lie at the given heights and along x at the given places (y2 after y1
// when the run steps back).
struct HoleCase {
    const char *what;
    double x1, h1, x2, h2;
    bool zipped;
};

} // namespace

TEST(CloseSeams, ZipsAHoleBetweenTheSidesWhenThinAndInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const HoleCase cases[] = {
        {"a sliver of rounding", 0.6, -1.5e-5, 0.3, -1.5e-5, true},
        {"a run stepping back by two tolerances", 0.49999, -1.5e-5, 0.50001, -1.5e-5, true},
        {"nine tolerances wide", 0.6, -9e-5, 0.3, -9e-5, true},
        {"eleven tolerances wide", 0.6, -11e-5, 0.3, -11e-5, false},
        {"far wider than rounding, though thin for its length", 0.6, -0.2, 0.3, -0.2, false},
        {"a run stepping back by far", 0.3, -1.5e-5, 0.6, -1.5e-5, false},
        {"too wide for its length", 0.6, -0.3, 0.3, -0.3, false},
        {"a vertex that is not a number", 0.6, nan, 0.3, -1.5e-5, false},
    };
    // Each case also far from the origin, and at 2^13 and 2^-13 times its
    // size with the tolerance scaled alike.
    for (const HoleCase &c : cases) {
        for (const GxTestPlace &pl : GxTestPlaces()) {
            SCOPED_TRACE(std::string(c.what) + ", " + pl.what);
            GxTestTolerance guard(GxTolerance * pl.scale);
            GxShell s;
            const auto add = [&](double x, double y) { return s.AddVertexH(pl.at + pl.scale * GxVec3(x, y, 0)); };
            const GxShellVertexHandle x0 = add(0, 0), xm = add(1, 0), p = add(0.5, 1), q = add(0.5, -1),
                                      y1 = add(c.x1, c.h1), y2 = add(c.x2, c.h2);
            const GxShellPolygonHandle top = AddPiece(s, {x0, xm, p}, 0);
            const GxShellPolygonHandle bottom = AddPiece(s, {xm, y1, y2, x0, q}, 1);
            CloseSeams(s);
            const std::vector<GxShellVertexHandle> zipped = {x0, y2, y1, xm, p};
            const std::vector<GxShellVertexHandle> open = {x0, xm, p};
            EXPECT_EQ(VerticesOf(s, top), c.zipped ? zipped : open);
            EXPECT_EQ(VerticesOf(s, bottom), std::vector<GxShellVertexHandle>({xm, y1, y2, x0, q}));
        }
    }
}

TEST(CloseSeams, ZipsAWiderHoleWhereTheZipKeepsEveryPolygonOnItsPlane)
{
    // The hole of ZipsAHoleBetweenTheSidesWhenThinAndInOrder, its run y1 ->
    // y2 farther from x0 -> xm than rounding. The triangle's source plane is
    // z = 0, the other polygon's holds the x axis and y1, y2, which lie off
    // the first by off: two surfaces meeting at a shallow angle, whose cuts
    // round their crossing apart across the band within the tolerance of
    // both planes. Zipped where y1 and y2 lie within the tolerance of the
    // triangle's plane and the hole is no wider than a hundred tolerances;
    // without the planes, only up to ten.
    const double t = 1e-5;
    const struct {
        const char *what;
        double width, off;
        bool planes, zipped;
    } cases[] = {
        {"twenty tolerances wide, on the plane", 20, 0, true, true},
        {"twenty tolerances wide, 0.9 tolerances off the plane", 20, 0.9, true, true},
        {"twenty tolerances wide, 1.5 tolerances off the plane", 20, 1.5, true, false},
        {"ninety tolerances wide, on the plane", 90, 0, true, true},
        {"a hundred and ten tolerances wide, on the plane", 110, 0, true, false},
        {"twenty tolerances wide, on the plane, not told", 20, 0, false, false},
    };
    for (const auto &c : cases) {
        for (const GxTestPlace &pl : GxTestPlaces()) {
            SCOPED_TRACE(std::string(c.what) + ", " + pl.what);
            GxTestTolerance guard(GxTolerance * pl.scale);
            const auto planeOf = [&](GxPlane &pln, const GxShellPolygon &rec) {
                pln.Set(pl.at, rec.freeAttribute2 == 0 ? GxVec3(0, 0, 1) : GxVec3(0, c.off, c.width));
                return true;
            };
            GxShell s;
            const auto add = [&](double x, double y, double z) {
                return s.AddVertexH(pl.at + pl.scale * GxVec3(x, y, z));
            };
            const GxShellVertexHandle x0 = add(0, 0, 0), xm = add(1, 0, 0), p = add(0.5, 1, 0),
                                      q = add(0.5, -1, c.off / c.width), y1 = add(0.6, -c.width * t, c.off * t),
                                      y2 = add(0.3, -c.width * t, c.off * t);
            const GxShellPolygonHandle top = AddPiece(s, {x0, xm, p}, 0);
            AddPiece(s, {xm, y1, y2, x0, q}, 1);
            if (c.planes)
                CloseSeams(s, planeOf);
            else
                CloseSeams(s);
            const std::vector<GxShellVertexHandle> zipped = {x0, y2, y1, xm, p}, open = {x0, xm, p};
            EXPECT_EQ(VerticesOf(s, top), c.zipped ? zipped : open);
        }
    }
}

// The hole of ZipsAHoleBetweenTheSidesWhenThinAndInOrder scaled by scale,
// its side-0 triangle in the plane z = 0 and its side-1 polygon in the
// plane z = -y, with y1 and y2 lying off the first by off; closed with those
// planes as the pieces' source planes. Answers the positions of y1 and y2
// before and after, and whether the zip put them into the triangle.
struct SettledZip {
    GxVec3 was[2], now[2];
    bool zipped;
};
SettledZip ZipOffThePlane(double scale, double off)
{
    const GxVec3 up(0, 0, 1), tilted(0, 1, 1);
    const auto planeOf = [&](GxPlane &pln, const GxShellPolygon &rec) {
        pln.Set(GxVec3(0, 0, 0), rec.freeAttribute2 == 0 ? up : tilted);
        return true;
    };
    SettledZip z;
    z.was[0] = GxVec3(0.6 * scale, -off, off);
    z.was[1] = GxVec3(0.3 * scale, -off, off);
    GxShell s;
    const GxShellVertexHandle x0 = s.AddVertexH(GxVec3(0, 0, 0)), xm = s.AddVertexH(GxVec3(scale, 0, 0)),
                              p = s.AddVertexH(GxVec3(0.5, 1, 0) * scale), q = s.AddVertexH(GxVec3(0.5, -1, 1) * scale),
                              y1 = s.AddVertexH(z.was[0]), y2 = s.AddVertexH(z.was[1]);
    const GxShellPolygonHandle top = AddPiece(s, {x0, xm, p}, 0);
    AddPiece(s, {xm, y1, y2, x0, q}, 1);
    CloseSeams(s, planeOf);
    z.zipped = VerticesOf(s, top) == std::vector<GxShellVertexHandle>({x0, y2, y1, xm, p});
    z.now[0] = s.GetVertexPosition(y1);
    z.now[1] = s.GetVertexPosition(y2);
    return z;
}

TEST(CloseSeams, AVertexAZipPutsOffAPlaneIsSettledWithinTheToleranceOrStays)
{
    // The zip puts y1 and y2 into the triangle. At 1.5 tolerances a move of
    // less than the tolerance along the second plane brings them within it
    // of the first; at 2.5 none does, and they stay.
    const struct {
        double off;
        bool settled;
    } cases[] = {{1.5, true}, {2.5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.off);
        const SettledZip z = ZipOffThePlane(1.0, c.off * GxTolerance);
        EXPECT_TRUE(z.zipped);
        for (int k = 0; k < 2; ++k) {
            if (!c.settled) {
                EXPECT_EQ(z.now[k], z.was[k]);
                continue;
            }
            EXPECT_LE(std::fabs(z.now[k].z()), GxTolerance);
            EXPECT_LE(std::fabs(z.now[k].y() + z.now[k].z()) / std::sqrt(2.0), GxTolerance);
            EXPECT_LT((z.now[k] - z.was[k]).GetLength(), GxTolerance);
        }
    }
    // The move is one of lengths: the model and the tolerance scaled alike
    // give the same positions scaled.
    ExpectSameAtScale("settled zip", [&](GxScaleAnswer &a) {
        for (const auto &c : cases) {
            const SettledZip z = ZipOffThePlane(a.s, c.off * GxTolerance);
            a.Add(z.zipped);
            a.AddPoint(z.now[0]);
            a.AddPoint(z.now[1]);
        }
    });
}

TEST(CloseSeams, CutsOffASpikeWhoseTipIsASeamEnd)
{
    // The square runs v -> a -> v on its way, hanging a on it; the
    // triangle beside it runs a -> v too. Cut off, the spike leaves the
    // triangle's edge to meet the square's other neighbours.
    GxShell s;
    const GxShellVertexHandle v0 = s.AddVertexH(GxVec3(0, 0, 0)), v1 = s.AddVertexH(GxVec3(1, 0, 0)),
                              v2 = s.AddVertexH(GxVec3(1, 1, 0)), v3 = s.AddVertexH(GxVec3(0, 1, 0)),
                              a = s.AddVertexH(GxVec3(1.5, 1.5, 0)), w = s.AddVertexH(GxVec3(2, 1, 0));
    const GxShellPolygonHandle square = AddPiece(s, {v0, v1, v2, a, v2, v3}, 0);
    const GxShellPolygonHandle beside = AddPiece(s, {a, v2, w}, 1);
    // A spike whose tip only the spike itself uses stays: nothing is wrong
    // at its tip.
    const GxShellVertexHandle c0 = s.AddVertexH(GxVec3(10, 0, 0)), c1 = s.AddVertexH(GxVec3(11, 0, 0)),
                              c2 = s.AddVertexH(GxVec3(11, 1, 0)), b = s.AddVertexH(GxVec3(9, -1, 0));
    const GxShellPolygonHandle far = AddPiece(s, {c0, b, c0, c1, c2}, 0);
    const std::vector<GxShellVertexHandle> farBefore = VerticesOf(s, far);
    CloseSeams(s);
    EXPECT_EQ(VerticesOf(s, square), std::vector<GxShellVertexHandle>({v0, v1, v2, v3}));
    EXPECT_EQ(VerticesOf(s, beside), std::vector<GxShellVertexHandle>({a, v2, w}));
    EXPECT_EQ(VerticesOf(s, far), farBefore);
}

TEST(CloseSeams, InsertingIntoAnEdgeLeavesTheRestOfThePolygon)
{
    // The unit square passes its corner v2 twice, out to the tip a of a
    // spike and back; a lies where nothing else reaches, so the spike stays.
    // Above the square's top edge v2 -> v3, two triangles of the other side
    // meet at m on it, which goes into that edge: the other pass through v2
    // stays, and the square keeps its area.
    GxShell s;
    const GxShellVertexHandle v0 = s.AddVertexH(GxVec3(0, 0, 0)), v1 = s.AddVertexH(GxVec3(1, 0, 0)),
                              v2 = s.AddVertexH(GxVec3(1, 1, 0)), v3 = s.AddVertexH(GxVec3(0, 1, 0)),
                              a = s.AddVertexH(GxVec3(1.5, 0.5, 0)), m = s.AddVertexH(GxVec3(0.5, 1, 0)),
                              t = s.AddVertexH(GxVec3(0.5, 2, 0));
    const GxShellPolygonHandle square = AddPiece(s, {v0, v1, v2, a, v2, v3}, 0);
    AddPiece(s, {v3, m, t}, 1);
    AddPiece(s, {m, v2, t}, 1);
    CloseSeams(s);
    EXPECT_EQ(VerticesOf(s, square), std::vector<GxShellVertexHandle>({v0, v1, v2, a, v2, m, v3}));
}

TEST(CloseSeams, SeamEndsMergeNoFartherThanTheTolerance)
{
    // Four triangles pointing four ways have a corner each on a row of
    // points 0.9 tolerances apart: each corner may merge with a neighbour,
    // but none may be carried farther than the tolerance.
    for (const GxTestPlace &pl : GxTestPlaces()) {
        SCOPED_TRACE(pl.what);
        GxTestTolerance guard(GxTolerance * pl.scale);
        GxShell s;
        std::vector<GxShellPolygonHandle> fan;
        std::vector<GxVec3> corner;
        for (int k = 0; k < 4; ++k) {
            const double turn = k * GxPi / 2;
            const GxVec3 c = pl.at + GxVec3(0.9e-5 * k * pl.scale, 0, 0);
            const GxVec3 u(std::cos(turn), std::sin(turn), 0), w(std::cos(turn + 0.5), std::sin(turn + 0.5), 0);
            const GxShellVertexHandle v = s.AddVertexH(c);
            fan.push_back(AddPiece(s, {v, s.AddVertexH(c + u * pl.scale), s.AddVertexH(c + w * pl.scale)}, k % 2));
            corner.push_back(c);
        }
        CloseSeams(s);
        std::vector<GxShellVertexHandle> kept;
        for (int k = 0; k < 4; ++k) {
            const GxShellVertexHandle v = VerticesOf(s, fan[static_cast<std::size_t>(k)]).front();
            EXPECT_LT((s.GetVertexPosition(v) - corner[static_cast<std::size_t>(k)]).GetLength(), GxTolerance) << k;
            kept.push_back(v);
        }
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(std::unique(kept.begin(), kept.end()) - kept.begin(), 2);
    }
}

TEST(CloseSeams, NoMergeOrFoldTurnsAPolygonOverOrMakesItPassAVertexTwice)
{
    const double t = 1e-5;
    struct Case {
        const char *what;
        std::vector<GxVec3> at;
        std::vector<std::vector<int>> polygons;
        std::vector<int> sides;
    } cases[] = {
        // Two corners of one polygon 0.5 tolerances apart: merged, the
        // polygon would pass the one left twice.
        {"a polygon pinched at two seam ends",
         {{0, 0, 0}, {1, 1, 0}, {0.5 * t, 0, 0}, {1, -1, 0}},
         {{0, 1, 2, 3}},
         {0}},
        // A sliver with its tip 0.45 tolerances off its base line, and a
        // seam end of a smaller slot 0.45 tolerances on the other side:
        // merged into it, the sliver would turn over.
        {"a sliver turned over by a merge",
         {{1.5, -0.45 * t, 0}, {1.5, -1, 0}, {2, -1, 0}, {0, 0, 0}, {1, 0, 0}, {1.5, 0.45 * t, 0}},
         {{0, 1, 2}, {3, 4, 5}},
         {1, 0}},
        // A hole q -> u -> r -> p -> w -> q, too wide to zip at r, whose
        // needle p -> w -> q has its ends 5 tolerances apart; q is the tip of
        // a sliver standing 2.5 tolerances on the line u-w, which folding q
        // into p would turn over.
        {"a sliver turned over by a fold",
         {{0, 5 * t, 0}, {1, 2.5 * t, 0}, {-1, 2.5 * t, 0}, {0, 0, 0}, {0.5, -1, 0}},
         {{0, 1, 2}, {3, 2, 1, 4}},
         {1, 0}},
    };
    for (const Case &c : cases) {
        for (const GxTestPlace &pl : GxTestPlaces()) {
            SCOPED_TRACE(std::string(c.what) + ", " + pl.what);
            GxTestTolerance guard(GxTolerance * pl.scale);
            GxShell s;
            std::vector<GxShellVertexHandle> v;
            for (const GxVec3 &p : c.at)
                v.push_back(s.AddVertexH(pl.at + p * pl.scale));
            for (std::size_t k = 0; k < c.polygons.size(); ++k) {
                std::vector<GxShellVertexHandle> hd;
                for (int i : c.polygons[k])
                    hd.push_back(v[static_cast<std::size_t>(i)]);
                AddPiece(s, hd, c.sides[k]);
            }
            const auto before = AllVertexLists(s);
            CloseSeams(s);
            EXPECT_EQ(AllVertexLists(s), before);
        }
    }
}

TEST(CloseSeams, APolygonTheMergeCollapsedGivesWayToTheSeam)
{
    // Triangle P of side 0 runs a -> b. Beside it, the merge of the vertices
    // at one position collapsed a sliver into (a, a, b), which runs a -> b
    // once more and back, so that the edge is not an open one. Q of side 1
    // runs b -> m -> a, m on that edge. The collapsed polygon goes, and m
    // goes into P's edge.
    for (const GxTestPlace &pl : GxTestPlaces()) {
        SCOPED_TRACE(pl.what);
        GxTestTolerance guard(GxTolerance * pl.scale);
        GxShell s;
        const auto add = [&](double x, double y) { return s.AddVertexH(pl.at + pl.scale * GxVec3(x, y, 0)); };
        const GxShellVertexHandle a = add(0, 0), b = add(1, 0), c = add(0.5, 1), m = add(0.5, 0), d = add(0.5, -1);
        const GxShellPolygonHandle p = AddPiece(s, {a, b, c}, 0);
        AddPiece(s, {a, a, b}, 0);
        const GxShellPolygonHandle q = AddPiece(s, {b, m, a, d}, 1);
        CloseSeams(s);
        ASSERT_EQ(s.GetNumPolygon(), 2);
        EXPECT_EQ(VerticesOf(s, p), std::vector<GxShellVertexHandle>({a, m, b, c}));
        EXPECT_EQ(VerticesOf(s, q), std::vector<GxShellVertexHandle>({b, m, a, d}));
    }
}

TEST(CloseSeams, FoldingANeedleOnePolygonRunsDropsTheSpikeItLeaves)
{
    // The hole p -> a -> q -> p: polygon S of side 1 runs out to the tip a of
    // a needle and back, p and q lying 5 tolerances apart, and X of side 0
    // runs q -> p. Folding q into p leaves S the spike p -> a -> p, which
    // encloses nothing and goes; X loses the needle's short side.
    const double t = 1e-5;
    for (const GxTestPlace &pl : GxTestPlaces()) {
        SCOPED_TRACE(pl.what);
        GxTestTolerance guard(GxTolerance * pl.scale);
        GxShell s;
        const auto add = [&](double x, double y, double z) { return s.AddVertexH(pl.at + pl.scale * GxVec3(x, y, z)); };
        const GxShellVertexHandle a = add(1, 0, 0), p = add(0, 2.5 * t, 0), q = add(0, -2.5 * t, 0),
                                  m1 = add(-1, -0.5, 0), m2 = add(-1, 0.5, 0), r1 = add(0, 0.5, 1),
                                  r2 = add(0, -0.5, 1);
        const GxShellPolygonHandle sp = AddPiece(s, {a, q, m1, m2, p}, 1);
        const GxShellPolygonHandle xp = AddPiece(s, {q, p, r1, r2}, 0);
        CloseSeams(s);
        EXPECT_EQ(VerticesOf(s, sp), std::vector<GxShellVertexHandle>({m1, m2, p}));
        EXPECT_EQ(VerticesOf(s, xp), std::vector<GxShellVertexHandle>({p, r1, r2}));
    }
}

TEST(CloseSeams, FoldsANeedleWiderThanRoundingWhereTheMoveKeepsItsPolygonsOnTheirPlanes)
{
    // The needle of FoldingANeedleOnePolygonRunsDropsTheSpikeItLeaves with
    // p and q farther apart than rounding: S lies in the plane z = 0, X in
    // x = 0, and q slides along their crossing onto p. Folded where p lies
    // within the tolerance of both planes and no farther from q than a
    // hundred tolerances; without the planes, only up to ten.
    const double t = 1e-5;
    const struct {
        const char *what;
        double gap, off;
        bool planes, folded;
    } cases[] = {
        {"twenty tolerances apart, on both planes", 20, 0, true, true},
        {"twenty tolerances apart, 1.5 tolerances off X's plane", 20, 1.5, true, false},
        {"ninety tolerances apart, on both planes", 90, 0, true, true},
        {"a hundred and ten tolerances apart, on both planes", 110, 0, true, false},
        {"twenty tolerances apart, on both planes, not told", 20, 0, false, false},
    };
    for (const auto &c : cases) {
        for (const GxTestPlace &pl : GxTestPlaces()) {
            SCOPED_TRACE(std::string(c.what) + ", " + pl.what);
            GxTestTolerance guard(GxTolerance * pl.scale);
            const auto planeOf = [&](GxPlane &pln, const GxShellPolygon &rec) {
                pln.Set(pl.at, rec.freeAttribute2 == 1 ? GxVec3(0, 0, 1) : GxVec3(1, 0, 0));
                return true;
            };
            GxShell s;
            const auto add = [&](double x, double y, double z) {
                return s.AddVertexH(pl.at + pl.scale * GxVec3(x, y, z));
            };
            const GxShellVertexHandle a = add(1, 0, 0), p = add(c.off * t, c.gap / 2 * t, 0),
                                      q = add(0, -c.gap / 2 * t, 0), m1 = add(-1, -0.5, 0), m2 = add(-1, 0.5, 0),
                                      r1 = add(0, 0.5, 1), r2 = add(0, -0.5, 1);
            const GxShellPolygonHandle sp = AddPiece(s, {a, q, m1, m2, p}, 1);
            const GxShellPolygonHandle xp = AddPiece(s, {q, p, r1, r2}, 0);
            const auto before = AllVertexLists(s);
            if (c.planes)
                CloseSeams(s, planeOf);
            else
                CloseSeams(s);
            if (c.folded) {
                EXPECT_EQ(VerticesOf(s, sp), std::vector<GxShellVertexHandle>({m1, m2, p}));
                EXPECT_EQ(VerticesOf(s, xp), std::vector<GxShellVertexHandle>({p, r1, r2}));
            } else {
                EXPECT_EQ(AllVertexLists(s), before);
            }
        }
    }
}

TEST(CloseSeams, AHoleIsZippedWholeWhenAPinchMovesOneOfItsEdges)
{
    // A sliver hole 4 tolerances wide between the run x0 -> x1 -> x2 of
    // polygon P and the run x2 -> yb -> ya -> x0 of polygon Y. P passes yb
    // too, so zipping yb into x1 -> x2 pinches the loop yb -> d -> x0 -> x1
    // off P, and with it the edge x0 -> x1, which must still get ya in the
    // same round: one round zips the hole, the next finds nothing more to
    // close. Q closes P's far side; its edges and Y's far side stay open,
    // too wide to zip.
    const double t = 1e-5;
    GxShell s;
    const auto add = [&s](double x, double y) { return s.AddVertexH(GxVec3(x, y, 0)); };
    const GxShellVertexHandle x0 = add(0, 0), x1 = add(1, 0), x2 = add(2, 0), ya = add(0.5, -4 * t),
                              yb = add(1.5, -4 * t), c = add(3, 1), d = add(-1, 1), z = add(1, 2), g = add(1, -1);
    const GxShellPolygonHandle p = AddPiece(s, {c, yb, d, x0, x1, x2}, 0);
    AddPiece(s, {x0, d, yb, c, x2, z}, 0);
    const GxShellPolygonHandle y = AddPiece(s, {x2, yb, ya, x0, g}, 1);
    EXPECT_EQ(CloseSeams(s), 2);
    EXPECT_EQ(VerticesOf(s, p), std::vector<GxShellVertexHandle>({c, yb, x2}));
    EXPECT_EQ(VerticesOf(s, y), std::vector<GxShellVertexHandle>({x2, yb, x1, ya, x0, g}));
    const auto all = AllVertexLists(s);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all.back(), std::vector<GxShellVertexHandle>({yb, d, x0, ya, x1}));
}

TEST(CloseSeams, MergesRewireFrozenPolygons)
{
    // Triangles of the two sides meet at a point with a vertex each there,
    // c1 and c2 (made later); a frozen triangle uses c2 too. The merge keeps
    // c1 and deletes c2: the frozen triangle must name c1 then, or it could
    // not melt.
    GxShell s;
    const auto add = [&s](double x, double y) { return s.AddVertexH(GxVec3(x, y, 0)); };
    const GxShellVertexHandle c1 = add(0, 0), a1 = add(1, 0), b1 = add(0, 1);
    const GxShellVertexHandle c2 = add(0, 0), a2 = add(-1, 0), b2 = add(0, -1), e = add(1, -1);
    AddPiece(s, {c1, a1, b1}, 0);
    AddPiece(s, {c2, a2, b2}, 1);
    const GxShellPolygonHandle frozen = AddPiece(s, {c2, b2, e}, 1);
    ASSERT_EQ(s.FreezePolygon(frozen), GXOK);
    CloseSeams(s);
    GXRESULT melted = GXERR;
    CapturedStdout([&] { melted = s.MeltPolygon(frozen); });
    ASSERT_EQ(melted, GXOK);
    EXPECT_EQ(VerticesOf(s, frozen), std::vector<GxShellVertexHandle>({c1, b2, e}));
}

TEST(CloseSeams, ALongSliverHoleClosesInAFewRounds)
{
    // A hole 4 tolerances wide between two fans of 400 triangles each, the
    // runs' vertices 6 tolerances apart along them; a flat quadrilateral
    // closes the fans' far sides. Folding its needles, one at each round,
    // would take 400 rounds; zipped, it closes in one.
    const int n = 400;
    const double t = 1e-5;
    GxShell s;
    std::vector<GxShellVertexHandle> x, y;
    for (int i = 0; i <= n; ++i)
        x.push_back(s.AddVertexH(GxVec3(6 * t * i, 0, 0)));
    y.push_back(x.front());
    for (int i = 1; i < n; ++i)
        y.push_back(s.AddVertexH(GxVec3(6 * t * i, -4 * t, 0)));
    y.push_back(x.back());
    const GxShellVertexHandle p = s.AddVertexH(GxVec3(3 * t * n, 1, 0)), q = s.AddVertexH(GxVec3(3 * t * n, -1, 0));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        AddPiece(s, {x[i], x[i + 1], p}, 0);
        AddPiece(s, {y[i + 1], y[i], q}, 1);
    }
    AddPiece(s, {x.front(), p, x.back(), q}, 0);
    EXPECT_LE(CloseSeams(s), 2);
    EXPECT_TRUE(IsClosed(s));
    EXPECT_EQ(s.GetNumVertex(), 2 * n + 2);
}
