// gxtest_shellscale.h -- the scale check over whole shells: the meshes of
// the table (a UV sphere, a box of quadrilaterals and one of triangles, a
// torus of triangles and one of quadrilaterals, a prism with many-cornered
// caps, and a torus trusted with its stored normals), a fixed set of query points
// and rays for each, and the driver that runs the rows of an area's table on
// every mesh through ExpectSameAtScale, at the origin and moved away from
// it.
#ifndef GXTEST_SHELLSCALE_H
#define GXTEST_SHELLSCALE_H

#include "gxshell.h"
#include "gxtest_shell.h"
#include "gxtest_solid.h"
#include "gxtest_util.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

// A query ray: a point and a unit direction. Scaling moves the point and
// leaves the direction as it is, so a test of the direction against a
// length shows; with dirScales the direction is scaled too, as one taken
// from two points of the model would be, and the answer must not change
// with its length either.
struct GxScaleRay {
    GxVec3 org, dir;
    bool dirScales = false;

    // The vector length units long along the ray in the model scaled by s.
    GxVec3 Reach(double length, double s) const { return (dirScales ? dir : dir * s) * length; }
};

// The query points and rays of one mesh.
struct GxScaleQueries {
    std::vector<GxVec3> points;
    std::vector<GxScaleRay> rays;

    // Every point, and every ray's start, moved by shift and then multiplied
    // by s (exact for a power of two).
    GxScaleQueries Placed(const GxVec3 &shift, double s) const
    {
        GxScaleQueries out = *this;
        for (GxVec3 &p : out.points) {
            p = (p + shift) * s;
        }
        for (GxScaleRay &r : out.rays) {
            r.org = (r.org + shift) * s;
            r.dir = r.dirScales ? r.dir * s : r.dir;
        }
        return out;
    }
};

// A mesh of the table: a name for the trace and how to add it at unit size.
struct GxScaleMesh {
    const char *name;
    void (*add)(GxShell &s);
};

// The unit normal of the polygon's vector area, found by dividing it by its
// length: the same at every scale, where Normalize, which tests a length,
// would refuse an area below the tolerance.
inline GxVec3 GxScaleUnitNormal(const std::vector<GxVec3> &v)
{
    const GxVec3 area = VectorArea(v);
    return area / area.GetLength();
}

// Stores every polygon's unit normal (see GxScaleUnitNormal) and has the
// shell trust the stored normals.
inline void GxTrustScaleNormals(GxShell &s)
{
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        GxArray<GxVec3, 4> v;
        s.GetVertexListOfPolygon(v, h);
        s.SetNormalOfPolygon(h, GxScaleUnitNormal(std::vector<GxVec3>(v.GetArray(), v.GetArray() + v.GetN())));
    }
    s.SetTrustPolygonNormal(GXTRUE);
}

// The meshes of the table: closed and wound outward; the box [-1, 1]^3 of
// six quadrilaterals and of twelve triangles, a prism with caps of 40
// corners, the others of some hundred to a thousand and more polygons. One
// torus stores its unit normals and is trusted with them, the others store
// none.
inline const std::vector<GxScaleMesh> &GxScaleMeshes()
{
    static const std::vector<GxScaleMesh> meshes = {
        {"UV sphere", [](GxShell &s) { AddTestUvSphere(s, 4, 80, 1.0); }},
        {"box of quadrilaterals",
         [](GxShell &s) {
             TestBox{GxVec3(-1, -1, -1), GxVec3(1, 1, 1)}.AddTo(s);
         }},
        {"box of triangles", [](GxShell &s) { AddTestTriangleBox(s, GxVec3(-1, -1, -1), GxVec3(1, 1, 1)); }},
        {"torus of triangles", [](GxShell &s) { AddTestTorus(s, 1.0, 0.35, 20, 10); }},
        {"torus of quadrilaterals", [](GxShell &s) { AddTestTorus(s, 1.0, 0.35, 20, 10, true); }},
        {"prism with caps of 40 corners", [](GxShell &s) { AddTestPrism(s, 40, 1.0, 0.5); }},
        {"torus of quadrilaterals with trusted normals",
         [](GxShell &s) {
             AddTestTorus(s, 1.0, 0.35, 20, 10, true);
             GxTrustScaleNormals(s);
         }},
    };
    return meshes;
}

// The search key of a polygon, or -1 for the null handle: a polygon named
// the same way at every scale.
inline double GxScaleKey(const GxShell &s, GxShellPolygonHandle h)
{
    return h == GxShellPolygonHandle() ? -1.0 : static_cast<double>(s.GetSearchKey(h));
}

// The most crossings of one query ray or segment GxAddScaleCrossings
// gives places for: a ray meets a torus at most four times.
const long gxScaleMaxCrossings = 4;

// n crossings (points p, polygons h; null h for none): the count, then each
// crossing's polygon key and point in a place of its own, gxScaleMaxCrossings
// places in all, the unused ones NaN. A different count then shows as such
// and leaves the answers of the next queries where they were.
template <class Points, class Handles>
void GxAddScaleCrossings(GxScaleAnswer &a, const GxShell &s, long n, const Points &p, const Handles *h)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    a.Add(static_cast<double>(n));
    for (long i = 0; i < gxScaleMaxCrossings; ++i) {
        a.Add(i >= n ? nan : h ? GxScaleKey(s, (*h)[i]) : 0.0);
        a.AddPoint(i >= n ? GxVec3(nan, nan, nan) : GxVec3(p[i]));
    }
}

// The components of a unit vector or other dimensionless vector, which
// scaling leaves as they are.
inline void GxAddScaleDirection(GxScaleAnswer &a, const GxVec3 &v)
{
    a.Add(v.x());
    a.Add(v.y());
    a.Add(v.z());
}

// Queries near one polygon of corners v (unit size, tolerance tol): on the
// face, within a few tolerances of it on either side, on an edge, just
// outside it within the tolerance, at a corner and above the face; rays
// grazing the face from either side (the cosine with the face's normal
// 3e-6, 0.02 and 0.06 from above, 0.04 from below, one of them started 4
// units back along its line), one in its plane, one down its normal, one
// straight down from 4 units above (its direction scaled), and rays aimed
// at an edge's middle and at a corner.
inline void GxAddScaleQueriesNear(GxScaleQueries &q, const std::vector<GxVec3> &v, double tol)
{
    GxVec3 c(0, 0, 0);
    for (const GxVec3 &p : v) {
        c += p;
    }
    c = c / static_cast<double>(v.size());
    const GxVec3 n = GxScaleUnitNormal(v);
    GxVec3 t = v[1] - v[0];
    if (t.Normalize() != GXOK) {
        return;
    }
    const double h = (v[0] - c).GetLength();
    const GxVec3 mid = (v[0] + v[1]) / 2.0;
    GxVec3 out = mid - c;
    out.Normalize();
    for (const GxVec3 &p : {c, c + 0.5 * tol * n, c + 2 * tol * n, c - 2 * tol * n, mid, mid + 2 * tol * n,
                            mid + 0.5 * tol * out, v[0], c + 0.25 * h * n}) {
        q.points.push_back(p);
    }
    const auto aimed = [&q](const GxVec3 &from, const GxVec3 &to, double back = 0.0) {
        GxVec3 d = to - from;
        if (d.Normalize() == GXOK) {
            q.rays.push_back({from - back * d, d});
        }
    };
    for (double e : {3e-6, 0.02, 0.06}) {
        aimed(c + h * (e * n - t), c);
    }
    aimed(c + h * (0.02 * n - t), c, 4.0);
    aimed(c - h * (0.04 * n + t), c);
    q.rays.push_back({c - h * t + 0.5 * tol * n, t});
    q.rays.push_back({c + 0.5 * h * n, -n});
    q.rays.push_back({c + GxVec3(0, 0, 4), GxVec3(0, 0, -1), true});
    aimed(mid + 0.5 * h * n - 0.3 * h * t, mid);
    aimed(v[0] + 0.5 * h * n + 0.2 * (c - v[0]), v[0]);
}

// The fixed query set of the unit-size shell s: the queries near 10
// polygons spread over it (every polygon of a smaller shell), the corners of
// its box pushed out by half, with rays from them to the centre, and 24
// points and rays of a general set in and around the box (a fixed seed;
// every other ray's direction scaled).
inline GxScaleQueries GxMakeScaleQueries(const GxShell &s)
{
    GxScaleQueries q;
    const long nPl = s.GetNumPolygon(), step = std::max(1L, nPl / 10);
    long i = 0;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        GxArray<GxVec3, 4> v;
        if (i++ % step == 0 && s.GetVertexListOfPolygon(v, h) == GXOK && v.GetN() >= 3) {
            GxAddScaleQueriesNear(q, std::vector<GxVec3>(v.GetArray(), v.GetArray() + v.GetN()), GxTolerance);
        }
    }
    GxVec3 lo, hi;
    s.GetBoundingBox(lo, hi);
    const GxVec3 centre = (lo + hi) / 2.0, half = (hi - lo) / 2.0;
    for (int k = 0; k < 8; ++k) {
        const GxVec3 corner = centre + 1.5 * GxVec3(k & 1 ? half.x() : -half.x(), k & 2 ? half.y() : -half.y(),
                                                    k & 4 ? half.z() : -half.z());
        q.points.push_back(corner);
        GxVec3 d = centre - corner;
        d.Normalize();
        q.rays.push_back({corner, d});
    }
    std::mt19937 rng(35);
    std::uniform_real_distribution<double> u(-1.2, 1.2), w(-1.0, 1.0);
    const auto inBox = [&]() { return centre + GxVec3(u(rng) * half.x(), u(rng) * half.y(), u(rng) * half.z()); };
    for (int k = 0; k < 24; ++k) {
        q.points.push_back(inBox());
        GxVec3 d(w(rng), w(rng), w(rng));
        if (d.Normalize() == GXOK) {
            q.rays.push_back({inBox(), d, k % 2 == 1});
        }
    }
    return q;
}

// Where the model sits: at the origin, and moved 3 units along a fixed
// direction (scaled with the model, so 3s away).
inline const std::vector<GxVec3> &GxScaleShifts()
{
    static const std::vector<GxVec3> shifts = {GxVec3(0, 0, 0), GxVec3(2, -1, 2)};
    return shifts;
}

// An operation of the table: it runs on the placed shell and queries and
// adds its answers to a.
typedef void (*GxScaleOperation)(GxScaleAnswer &a, GxShell &shell, const GxScaleQueries &q);
// A row of an area's table: the operation and its name.
struct GxScaleRow {
    const char *name;
    GxScaleOperation run;
};

// The scale check of one operation over the table's meshes: for each mesh
// and place, ExpectSameAtScale runs op(a, shell, queries) with the mesh and
// its queries placed and multiplied by a.s; op adds what it found to a (Add
// for counts, sides, flags and polygon keys, AddLength and AddPoint for
// lengths and points). What the operation prints is held back.
inline void ExpectShellSameAtScale(const std::string &what, GxScaleOperation op)
{
    for (const GxScaleMesh &mesh : GxScaleMeshes()) {
        GxShell unit;
        mesh.add(unit);
        const GxScaleQueries queries = GxMakeScaleQueries(unit);
        for (const GxVec3 &shift : GxScaleShifts()) {
            const std::string where = what + " on the " + mesh.name + (shift.GetLength() > 0 ? ", moved" : "");
            ExpectSameAtScale(where, [&](GxScaleAnswer &a) {
                GxShell shell;
                mesh.add(shell);
                for (GxShellVertexHandle h : shell.AllVertex()) {
                    shell.ModifyVertexPosition(h, (shell.GetVertexPosition(h) + shift) * a.s);
                }
                const GxScaleQueries placed = queries.Placed(shift, a.s);
                CapturedStdout([&] { op(a, shell, placed); });
            });
        }
    }
}

// The scale check of every row of an area's table.
inline void ExpectShellSameAtScale(const std::vector<GxScaleRow> &rows)
{
    for (const GxScaleRow &row : rows) {
        ExpectShellSameAtScale(row.name, row.run);
    }
}

#endif
