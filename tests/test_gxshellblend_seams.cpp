// Tests of the closing of the seams of a Boolean result on small fixtures
// built in code: sliver holes between the pieces of the two sides are
// zipped when they are thin and in order, and spikes whose tip is a seam
// end are cut off.
#include "gxshellblend_internal.h"

#include "gxtest_util.h"

#include <gtest/gtest.h>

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
        {"thin for its length", 0.6, -0.2, 0.3, -0.2, true},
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
