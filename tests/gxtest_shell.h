// gxtest_shell.h -- small shells built in code for the shell tests: an
// axis-aligned cube of six quadrilaterals, a bumpy sphere of triangles, a UV
// sphere, the records' free attribute 4 read and numbered, a corner
// tetrahedron with right or wrong stored normals, the area of a polygon
// computed from its corners alone, and the distance to the nearest polygon
// by brute force over exact closest points, with a driver of nearest-point
// checks over the tetrahedron, a driver of checks at every size and place,
// a box of twelve triangles, two triangles folded onto each other, a ray
// grazing a triangle, and a text of a shell's whole state.
#ifndef GXTEST_SHELL_H
#define GXTEST_SHELL_H

#include "gxshell.h"
#include "gxtest_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

// An axis-aligned cube's eight corners and six faces.
struct TestCube {
    // corner[i][j][k] sits at origin + size * (i, j, k).
    GxShellVertexHandle corner[2][2][2];
    // The faces in the order they are added: y = 0, y = 1, x = 0, x = 1,
    // z = 0, z = 1 (in units of size from origin), each wound
    // counter-clockwise seen from outside.
    GxShellPolygonHandle face[6];
    // The outward unit normal of each face.
    GxVec3 outward[6];
};

// Adds the cube from origin to origin + (size, size, size) to s; with
// outwardNormals the faces store their outward unit normals, otherwise the
// zero normal.
inline TestCube AddTestCube(GxShell &s, const GxVec3 &origin = GxVec3(0, 0, 0), double size = 1.0,
                            bool outwardNormals = false)
{
    TestCube c;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int k = 0; k < 2; ++k) {
                c.corner[i][j][k] = s.AddVertexH(origin + size * GxVec3(i, j, k));
            }
        }
    }
    struct Face {
        int ijk[4][3];
        double nx, ny, nz;
    };
    static const Face faces[6] = {
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, 0, -1, 0},
        {{{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}, 0, 1, 0},
        {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, -1, 0, 0},
        {{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, 1, 0, 0},
        {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0, 0, -1},
        {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, 0, 0, 1},
    };
    for (int f = 0; f < 6; ++f) {
        GxShellVertexHandle hd[4];
        for (int k = 0; k < 4; ++k) {
            const int *q = faces[f].ijk[k];
            hd[k] = c.corner[q[0]][q[1]][q[2]];
        }
        c.face[f] = s.AddPolygonH(4, hd);
        c.outward[f] = GxVec3(faces[f].nx, faces[f].ny, faces[f].nz);
        if (outwardNormals) {
            s.SetNormalOfPolygon(c.face[f], c.outward[f]);
        }
    }
    return c;
}

// Every alive vertex (slot, position, reference count, free attribute 4) and
// polygon (slot, vertex slots, stored normal) in walking order, and the
// cached box: equal texts mean that an operation changed nothing.
inline std::string ShellState(const GxShell &s)
{
    std::string t;
    char b[160];
    for (GxShellVertexHandle v : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(v);
        snprintf(b, sizeof b, "v%d %.17g %.17g %.17g r%d f%d\n", v.GetRawIndex(), p.x(), p.y(), p.z(),
                 s.GetVertexReferenceCount(v), s.GetVertex(v)->freeAttribute4);
        t += b;
    }
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        snprintf(b, sizeof b, "p%d:", h.GetRawIndex());
        t += b;
        const GxShellPolygon *rec = s.GetPolygon(h);
        for (long i = 0; i < rec->GetNumVertex(); ++i) {
            t += " " + std::to_string(rec->GetVertexHandle(i).GetRawIndex());
        }
        const GxVec3 n = s.GetNormal(h);
        snprintf(b, sizeof b, " n %.17g %.17g %.17g\n", n.x(), n.y(), n.z());
        t += b;
    }
    return t;
}

// Free attribute 4 of every polygon, or every vertex, in walking order.
inline std::vector<int> PolygonMarks(const GxShell &s)
{
    std::vector<int> m;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        m.push_back(s.GetPolygon(h)->freeAttribute4);
    }
    return m;
}
inline std::vector<int> VertexMarks(const GxShell &s)
{
    std::vector<int> m;
    for (GxShellVertexHandle h : s.AllVertex()) {
        m.push_back(s.GetVertex(h)->freeAttribute4);
    }
    return m;
}

// Gives every polygon and then every vertex its own free attribute 4,
// counting up from first.
inline void NumberMarks(GxShell &s, int first)
{
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        s.GetPolygon(h)->freeAttribute4 = first++;
    }
    for (GxShellVertexHandle h : s.AllVertex()) {
        s.GetVertex(h)->freeAttribute4 = first++;
    }
}

// Vector area of the closed polygon p: half the sum of the cross products of
// its corners taken about the first one. Its length is the area of a planar
// polygon, its direction the polygon's right-handed normal.
inline GxVec3 VectorArea(const std::vector<GxVec3> &p)
{
    GxVec3 sum(0, 0, 0);
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        sum += (p[i] - p[0]) ^ (p[i + 1] - p[0]);
    }
    return sum / 2.0;
}

// Adds a closed bumpy sphere of radius about r0 around c to s: nLat bands
// of triangles, each triangle with its own three vertices (a soup; merge
// them for a connected mesh). The radius varies by the fraction bump; with
// bump 0 every vertex lies on the sphere of radius r0.
inline void AddTestSphere(GxShell &s, int nLat, const GxVec3 &c, double r0 = 1.0, double bump = 0.1)
{
    const auto at = [&](int i, int j) {
        const double th = GxPi * i / nLat, ph = 2 * GxPi * j / nLat;
        const double r = r0 * (1.0 + bump * std::sin(3 * th) * std::cos(2 * ph));
        return c + r * GxVec3(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    };
    for (int i = 0; i < nLat; ++i) {
        for (int j = 0; j < nLat; ++j) {
            const GxVec3 a[3] = {at(i, j), at(i + 1, j), at(i, j + 1)};
            const GxVec3 b[3] = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (i > 0) {
                s.AddPolygonVertexH(3, a);
            }
            if (i + 1 < nLat) {
                s.AddPolygonVertexH(3, b);
            }
        }
    }
}

// The corner tetrahedron origin + size * {(0,0,0), (1,0,0), (0,1,0),
// (0,0,1)} as four outward triangles, the slanted face first. Stored
// normals: 0 each face's outward unit normal; 1 the same but (0,0,-1) on
// the slanted face, a wrong normal as STL files may carry; 2 (0,0,1) on
// every face.
inline std::vector<GxShellPolygonHandle> AddTestTetrahedron(GxShell &s, const GxVec3 &origin, double size, int normals)
{
    const GxShellVertexHandle o = s.AddVertexH(origin), x = s.AddVertexH(origin + GxVec3(size, 0, 0)),
                              y = s.AddVertexH(origin + GxVec3(0, size, 0)),
                              z = s.AddVertexH(origin + GxVec3(0, 0, size));
    const GxShellVertexHandle faces[4][3] = {{x, y, z}, {o, y, x}, {o, x, z}, {o, z, y}};
    const GxVec3 own[4] = {GxVec3(1, 1, 1) / std::sqrt(3.0), GxVec3(0, 0, -1), GxVec3(0, -1, 0), GxVec3(-1, 0, 0)};
    std::vector<GxShellPolygonHandle> out;
    for (int f = 0; f < 4; ++f) {
        out.push_back(s.AddPolygonH(3, faces[f]));
        GxVec3 n = own[f];
        if ((normals == 1 && f == 0) || normals == 2) {
            n = GxVec3(0, 0, normals == 1 ? -1 : 1);
        }
        s.SetNormalOfPolygon(out.back(), n);
    }
    return out;
}

// Closest point of triangle abc to p (region tests on barycentric
// coordinates).
inline GxVec3 ClosestOnTriangle(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    const GxVec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0) {
        return a;
    }
    const GxVec3 bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3) {
        return b;
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return a + (d1 / (d1 - d3)) * ab;
    }
    const GxVec3 cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6) {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return a + (d2 / (d2 - d6)) * ac;
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
    }
    const double denom = 1.0 / (va + vb + vc);
    return a + (vb * denom) * ab + (vc * denom) * ac;
}

// Distance from p to the nearest polygon of the shell (convex planar
// polygons, fanned into triangles), over every polygon, or with only over
// those whose free attribute 4 equals *only.
inline double BruteNearest(const GxShell &s, const GxVec3 &p, const int *only = nullptr)
{
    double best = std::numeric_limits<double>::infinity();
    for (GxShellPolygonHandle h = s.FindNextPolygon(GxShellPolygonHandle()); h != GxShellPolygonHandle();
         h = s.FindNextPolygon(h)) {
        GxArray<GxVec3, 4> v;
        if ((only && s.GetPolygon(h)->freeAttribute4 != *only) || s.GetVertexListOfPolygon(v, h) != GXOK) {
            continue;
        }
        for (long i = 1; i + 1 < v.GetN(); ++i) {
            best = std::min(best, (ClosestOnTriangle(p, v[0], v[i], v[i + 1]) - p).GetLength());
        }
    }
    return best;
}

// One placing of the corner tetrahedron for nearest-point checks: the
// shell, its faces (the slanted one first), the query points with their
// exact distances to the shell, and the rounding an answer may carry.
struct TetrahedronCase {
    GxShell shell;
    std::vector<GxShellPolygonHandle> face;
    std::vector<GxVec3> point;
    std::vector<double> want;
    GxVec3 origin;
    double size = 1.0, slack = 0.0;
    int normals = 0; // the kind of stored normals (see AddTestTetrahedron)

    // The point at q in units of the tetrahedron.
    GxVec3 At(const GxVec3 &q) const { return origin + size * q; }
    // Expects the answer h, at for point k to lie on the face h at the
    // exact distance.
    void ExpectExact(std::size_t k, GxShellPolygonHandle h, const GxVec3 &at) const
    {
        GxVec3 v[3];
        ASSERT_EQ(shell.GetVertexListOfPolygon(v, 3, h), GXOK);
        EXPECT_NEAR((at - point[k]).GetLength(), want[k], slack) << point[k].Txt("%.17g %.17g %.17g");
        EXPECT_NEAR((ClosestOnTriangle(at, v[0], v[1], v[2]) - at).GetLength(), 0.0, slack);
    }
};

// Calls run(c) for the corner tetrahedron with each kind of stored normals
// (see AddTestTetrahedron), near and far from the origin and at a size of
// 1e-4 (under a tolerance to match). The points are, in units of the
// tetrahedron, (0.5, 0.5, 0.5) first, whose answer is the foot (1/3, 1/3,
// 1/3) on the slanted face, two more near that face and 40 random ones
// around.
template <class Run>
void ForEachTetrahedronCase(Run run)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 2.0);
    std::vector<GxVec3> unit = {GxVec3(0.5, 0.5, 0.5), GxVec3(0.3, 0.3, 0.9), GxVec3(0.1, 0.2, 0.3)};
    for (int i = 0; i < 40; ++i) {
        unit.push_back(GxVec3(u(rng), u(rng), u(rng)));
    }
    const struct {
        GxVec3 origin;
        double size;
    } places[] = {{GxVec3(0, 0, 0), 1.0},
                  {GxVec3(1e3, -2e3, 5e2), 1.0},
                  {GxVec3(1e6, -1e6, 3e6), 1.0},
                  {GxVec3(5e3, 0, -5e3), 1e-4}};
    for (const auto &place : places) {
        GxTestTolerance guard(1e-5 * place.size);
        for (int normals = 0; normals < 3; ++normals) {
            SCOPED_TRACE(place.origin.Txt("%g %g %g"));
            SCOPED_TRACE(normals);
            TetrahedronCase c;
            c.origin = place.origin;
            c.size = place.size;
            c.slack = 1e-9 * place.size + 1e-14 * place.origin.GetLongestDimension();
            c.normals = normals;
            c.face = AddTestTetrahedron(c.shell, place.origin, place.size, normals);
            for (const GxVec3 &q : unit) {
                c.point.push_back(c.At(q));
                c.want.push_back(BruteNearest(c.shell, c.point.back()));
            }
            run(c);
        }
    }
}

// Calls check(size, origin) for edges of size 1 down to 1e-4, near and far
// (to 1e6) from the origin, each followed by the same case scaled by each of
// GxTestScales under the tolerance scaled alike.
template <class Check>
void ForEachSizeAndPlace(Check &&check)
{
    for (double size : {1.0, 1e-2, 1e-3, 1e-4}) {
        for (const GxVec3 &origin : {GxVec3(0, 0, 0), GxVec3(1e3, -2e3, 3e3), GxVec3(-1e6, 2e6, 5e5)}) {
            check(size, origin);
            for (double k : GxTestScales()) {
                GxTestTolerance guard(GxTolerance * k);
                check(size * k, origin * k);
            }
        }
    }
}

// How far the unit normal of a face of edge size at origin may stray from
// the exact one: positions far from the origin are rounded to about 1e-16
// of their distance, which tilts a small face by that over its size.
inline double NormalSlack(double size, const GxVec3 &origin)
{
    return 1e-12 + 1e-15 * origin.GetLength() / size;
}

// Adds a closed UV sphere of radius r around c to s, wound outward: a fan of
// segs triangles around each pole and two triangles per quadrilateral
// between rings (a convex solid whose polar fans are slivers when segs is
// large).
inline void AddUvSphere(GxShell &s, int rings, int segs, double r, const GxVec3 &c)
{
    std::vector<GxShellVertexHandle> v;
    v.push_back(s.AddVertexH(c + GxVec3(0, 0, r)));
    for (int i = 1; i < rings; ++i) {
        const double t = GxPi * i / rings;
        for (int j = 0; j < segs; ++j) {
            const double p = 2 * GxPi * j / segs;
            v.push_back(
                s.AddVertexH(c + r * GxVec3(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t))));
        }
    }
    v.push_back(s.AddVertexH(c - GxVec3(0, 0, r)));
    const auto ring = [&](int i, int j) { return v[static_cast<size_t>(1 + (i - 1) * segs + j % segs)]; };
    for (int j = 0; j < segs; ++j) {
        const GxShellVertexHandle t[3] = {v.front(), ring(1, j), ring(1, j + 1)};
        s.AddPolygonH(3, t);
    }
    for (int i = 1; i + 1 < rings; ++i) {
        for (int j = 0; j < segs; ++j) {
            const GxShellVertexHandle t1[3] = {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)};
            const GxShellVertexHandle t2[3] = {ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)};
            s.AddPolygonH(3, t1);
            s.AddPolygonH(3, t2);
        }
    }
    for (int j = 0; j < segs; ++j) {
        const GxShellVertexHandle t[3] = {v.back(), ring(rings - 1, j + 1), ring(rings - 1, j)};
        s.AddPolygonH(3, t);
    }
}

// Adds the closed box lo..hi to s as 12 triangles wound outward and returns
// their handles, two per face in the order of the faces -z, +z, -y, +x, +y,
// -x.
inline std::vector<GxShellPolygonHandle> AddTestTriangleBox(GxShell &s, const GxVec3 &lo, const GxVec3 &hi)
{
    GxShellVertexHandle c[8];
    for (int i = 0; i < 8; ++i) {
        c[i] = s.AddVertexH(GxVec3((i == 1 || i == 2 || i == 5 || i == 6) ? hi.x() : lo.x(),
                                   (i == 2 || i == 3 || i == 6 || i == 7) ? hi.y() : lo.y(), i >= 4 ? hi.z() : lo.z()));
    }
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<GxShellPolygonHandle> out;
    for (const auto &q : quads) {
        const GxShellVertexHandle a[3] = {c[q[0]], c[q[1]], c[q[2]]};
        const GxShellVertexHandle b[3] = {c[q[2]], c[q[3]], c[q[0]]};
        out.push_back(s.AddPolygonH(3, a));
        out.push_back(s.AddPolygonH(3, b));
    }
    return out;
}

// Adds two triangles on the edge from (0, 0, 0) to (size, 0, 0), folded
// onto each other: their third corners lie at (0, cos h, sin h) * size and
// (0, cos h, -sin h) * size, h being half the angle between them. They run
// the shared edge opposite ways and store their unit normals (0, -sin h,
// cos h) and (0, -sin h, -cos h), which sum to (0, -2 sin h, 0) at the
// vertex returned, the one at (0, 0, 0).
inline GxShellVertexHandle AddFoldedPair(GxShell &s, double size, double h)
{
    const GxShellVertexHandle o = s.AddVertexH(GxVec3(0, 0, 0));
    const GxShellVertexHandle x = s.AddVertexH(GxVec3(size, 0, 0));
    const GxShellVertexHandle up = s.AddVertexH(size * GxVec3(0, std::cos(h), std::sin(h)));
    const GxShellVertexHandle down = s.AddVertexH(size * GxVec3(0, std::cos(h), -std::sin(h)));
    const GxShellVertexHandle t1[3] = {o, x, up}, t2[3] = {x, o, down};
    s.SetNormalOfPolygon(s.AddPolygonH(3, t1), GxVec3(0, -std::sin(h), std::cos(h)));
    s.SetNormalOfPolygon(s.AddPolygonH(3, t2), GxVec3(0, -std::sin(h), -std::cos(h)));
    return o;
}

// A ray that grazes a triangle: the triangle (-10, -10, 0), (10, -10, 0),
// (0, 10, 0) and the ray from (0, 0, 0.05) along (1, 0, -0.05) normalised,
// whose direction makes a cosine of about 0.05 with the triangle's normal
// and which meets it at (1, 0, 0); every position times scale.
struct GrazingRay {
    GxShellPolygonHandle triangle;
    GxVec3 org, dir;
};
inline GrazingRay AddGrazedTriangle(GxShell &s, double scale)
{
    const GxVec3 corner[3] = {scale * GxVec3(-10, -10, 0), scale * GxVec3(10, -10, 0), scale * GxVec3(0, 10, 0)};
    GxVec3 dir(1, 0, -0.05);
    dir.Normalize();
    return {s.AddPolygonVertexH(3, corner), scale * GxVec3(0, 0, 0.05), dir};
}

#endif
