// gxtest_solid.h -- checks of closed shells shared by the Boolean tests,
// the scale table and the blend benchmark: boxes (optionally turned about a
// vertical axis), UV spheres of triangles or of quadrilaterals, icospheres,
// tori of quadrilaterals or triangles, prisms with many-cornered caps, rigid
// motions, the signed volume by the divergence theorem, the exact volume of
// the intersection of two convex solids by plane clipping, the edges not
// used once each way, and whether every edge is used by exactly two polygons
// running it opposite ways with no polygon passing a vertex twice.
#ifndef GXTEST_SOLID_H
#define GXTEST_SOLID_H

#include "gxshell.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

// A box from lo to hi, turned by angle (radians) about the vertical axis
// through (axisX, axisY), as six quadrilaterals wound counter-clockwise seen
// from outside.
struct TestBox {
    GxVec3 lo, hi;
    double angle = 0.0, axisX = 0.0, axisY = 0.0;

    GxVec3 Turn(const GxVec3 &p, double a) const
    {
        const double c = std::cos(a), s = std::sin(a);
        const double x = p.x() - axisX, y = p.y() - axisY;
        return GxVec3(axisX + c * x - s * y, axisY + s * x + c * y, p.z());
    }
    // -1 inside by more than m, 1 outside by more than m, 0 near a face.
    int Side(const GxVec3 &q, double m) const
    {
        const GxVec3 p = Turn(q, -angle);
        bool in = true, out = false;
        for (int a = 0; a < 3; ++a) {
            const double v = a == 0 ? p.x() : a == 1 ? p.y() : p.z();
            const double l = a == 0 ? lo.x() : a == 1 ? lo.y() : lo.z();
            const double h = a == 0 ? hi.x() : a == 1 ? hi.y() : hi.z();
            in = in && v > l + m && v < h - m;
            out = out || v < l - m || v > h + m;
        }
        return in ? -1 : out ? 1 : 0;
    }
    void AddTo(GxShell &s) const
    {
        GxShellVertexHandle c[2][2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k)
                    c[i][j][k] = s.AddVertexH(
                        Turn(GxVec3(i ? hi.x() : lo.x(), j ? hi.y() : lo.y(), k ? hi.z() : lo.z()), angle));
        static const int f[6][4][3] = {
            {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}},
            {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
            {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        };
        for (const auto &face : f) {
            GxShellVertexHandle hd[4];
            for (int k = 0; k < 4; ++k)
                hd[k] = c[face[k][0]][face[k][1]][face[k][2]];
            s.AddPolygonH(4, hd);
        }
    }
};

// Adds a closed UV sphere of radius r around the origin: a fan of triangles
// at each pole and, between rings, two triangles per quadrilateral (2 * segs
// * (rings - 1) triangles) or with quads the quadrilaterals themselves,
// sharing their vertices and wound outward.
inline void AddTestUvSphere(GxShell &s, int rings, int segs, double r, bool quads = false)
{
    std::vector<GxShellVertexHandle> v(1, s.AddVertexH(GxVec3(0, 0, r)));
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            const double t = GxPi * i / rings, p = 2 * GxPi * j / segs;
            v.push_back(s.AddVertexH(r * GxVec3(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t))));
        }
    v.push_back(s.AddVertexH(GxVec3(0, 0, -r)));
    const auto at = [&](int i, int j) {
        return i == 0 ? v.front() : i == rings ? v.back() : v[static_cast<std::size_t>(1 + (i - 1) * segs + j % segs)];
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segs; ++j) {
            const GxShellVertexHandle t1[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            const GxShellVertexHandle t2[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            const GxShellVertexHandle q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (quads && i > 0 && i + 1 < rings) {
                s.AddPolygonH(4, q);
                continue;
            }
            if (i + 1 < rings)
                s.AddPolygonH(3, t1);
            if (i > 0)
                s.AddPolygonH(3, t2);
        }
}

// Adds a closed prism around the z axis from z = 0 to height: two regular
// caps of n corners on the circle of radius r (the first corner on +x) and
// n quadrilateral sides, sharing their vertices and wound outward.
inline void AddTestPrism(GxShell &s, int n, double r, double height)
{
    std::vector<GxShellVertexHandle> bottom, top;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * GxPi * i / n;
        bottom.push_back(s.AddVertexH(GxVec3(r * std::cos(a), r * std::sin(a), 0)));
        top.push_back(s.AddVertexH(GxVec3(r * std::cos(a), r * std::sin(a), height)));
    }
    s.AddPolygonH(n, top.data());
    const std::vector<GxShellVertexHandle> down(bottom.rbegin(), bottom.rend());
    s.AddPolygonH(n, down.data());
    for (int i = 0; i < n; ++i) {
        const GxShellVertexHandle q[4] = {bottom[i], bottom[(i + 1) % n], top[(i + 1) % n], top[i]};
        s.AddPolygonH(4, q);
    }
}

// Adds a closed torus around the z axis through the origin, of ring radius
// ring and tube radius tube: 2 * nu * nv triangles sharing their vertices,
// wound outward; with quads nu * nv quadrilaterals instead (each an
// isosceles trapezoid, so planar but for rounding).
inline void AddTestTorus(GxShell &s, double ring, double tube, int nu, int nv, bool quads = false)
{
    std::vector<GxShellVertexHandle> v;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double u = 2 * GxPi * i / nu, w = 2 * GxPi * j / nv, d = ring + tube * std::cos(w);
            v.push_back(s.AddVertexH(GxVec3(d * std::cos(u), d * std::sin(u), tube * std::sin(w))));
        }
    const auto at = [&](int i, int j) { return v[static_cast<std::size_t>((i % nu) * nv + j % nv)]; };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const GxShellVertexHandle q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            const GxShellVertexHandle second[3] = {q[0], q[2], q[3]};
            s.AddPolygonH(quads ? 4 : 3, q);
            if (!quads)
                s.AddPolygonH(3, second);
        }
}

// Adds a closed icosphere of radius 1 around the origin: the icosahedron
// with each triangle split into four subdiv times, the new vertices pushed
// out onto the sphere (20 * 4^subdiv triangles, wound outward).
inline void AddTestIcosphere(GxShell &s, int subdiv)
{
    const double t = (1 + std::sqrt(5.0)) / 2;
    std::vector<GxVec3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (GxVec3 &p : v)
        p.Normalize();
    std::vector<std::vector<int>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int k = 0; k < subdiv; ++k) {
        std::map<std::pair<int, int>, int> middle;
        const auto mid = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto it = middle.find(key);
            if (it != middle.end())
                return it->second;
            GxVec3 p = v[static_cast<std::size_t>(a)] + v[static_cast<std::size_t>(b)];
            p.Normalize();
            v.push_back(p);
            return middle[key] = static_cast<int>(v.size()) - 1;
        };
        std::vector<std::vector<int>> g;
        for (const auto &tri : f) {
            const int a = mid(tri[0], tri[1]), b = mid(tri[1], tri[2]), c = mid(tri[2], tri[0]);
            g.insert(g.end(), {{tri[0], a, c}, {tri[1], b, a}, {tri[2], c, b}, {a, b, c}});
        }
        f.swap(g);
    }
    std::vector<GxShellVertexHandle> h;
    for (const GxVec3 &p : v)
        h.push_back(s.AddVertexH(p));
    for (const auto &tri : f) {
        const GxShellVertexHandle q[3] = {h[static_cast<std::size_t>(tri[0])], h[static_cast<std::size_t>(tri[1])],
                                          h[static_cast<std::size_t>(tri[2])]};
        s.AddPolygonH(3, q);
    }
}

// Turns every vertex of s by angle (radians) about the axis through the
// point at, then moves it by d.
inline void TurnAboutAxisAndMove(GxShell &s, GxVec3 axis, const GxVec3 &at, double angle, const GxVec3 &d)
{
    axis.Normalize();
    const double c = std::cos(angle), sn = std::sin(angle);
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(h) - at;
        s.ModifyVertexPosition(h, at + d + p * c + (axis ^ p) * sn + axis * ((axis * p) * (1 - c)));
    }
}

// Turns every vertex of s by angle (radians) about the x axis through the
// origin, then moves it by d.
inline void TurnAboutXAndMove(GxShell &s, double angle, const GxVec3 &d)
{
    const double c = std::cos(angle), sn = std::sin(angle);
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(h);
        s.ModifyVertexPosition(h, d + GxVec3(p.x(), c * p.y() - sn * p.z(), sn * p.y() + c * p.z()));
    }
}

// Signed volume enclosed by the polygons (positive for outward winding).
inline double SignedVolume(const GxShell &s)
{
    double v = 0.0;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        std::vector<GxVec3> p;
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (s.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        for (int i = 0; i < n; ++i)
            p.push_back(s.GetVertexPosition(vl[i]));
        for (int i = 1; i + 1 < n; ++i)
            v += p[0] * (p[i] ^ p[i + 1]);
    }
    return v / 6.0;
}

// The volume of the intersection of two closed convex shells, from plane
// clipping alone: by the divergence theorem, the part of each face of one
// inside every face plane of the other, summed over both. A face lying in a
// face plane of the other shell, facing the same way, counts for the first
// shell only.
inline double ConvexIntersectionVolume(const GxShell &a, const GxShell &b)
{
    using Face = std::vector<GxVec3>;
    const auto faces = [](const GxShell &s) {
        std::vector<Face> out;
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            int n = 0;
            const GxShellVertexHandle *vl = nullptr;
            if (s.GetVertexListOfPolygon(n, vl, h) != GXOK)
                continue;
            Face f;
            for (int i = 0; i < n; ++i)
                f.push_back(s.GetVertexPosition(vl[i]));
            out.push_back(f);
        }
        return out;
    };
    // The part of f on the inner side of the plane of g, moved out by slack.
    const auto clip = [](const Face &f, const Face &g, double slack) {
        GxVec3 n(0, 0, 0);
        for (std::size_t i = 1; i + 1 < g.size(); ++i)
            n = n + ((g[i] - g[0]) ^ (g[i + 1] - g[0]));
        n.Normalize();
        Face out;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const GxVec3 &p = f[i], &q = f[(i + 1) % f.size()];
            const double dp = (p - g[0]) * n - slack, dq = (q - g[0]) * n - slack;
            if (dp <= 0)
                out.push_back(p);
            if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0))
                out.push_back(p + (q - p) * (dp / (dp - dq)));
        }
        return out;
    };
    const std::vector<Face> fa = faces(a), fb = faces(b);
    double v = 0.0;
    for (int k = 0; k < 2; ++k) {
        for (Face f : k == 0 ? fa : fb) {
            for (const Face &g : k == 0 ? fb : fa)
                if (f.size() >= 3)
                    f = clip(f, g, k == 0 ? 1e-12 : -1e-12);
            for (std::size_t i = 1; i + 1 < f.size(); ++i)
                v += f[0] * (f[i] ^ f[i + 1]) / 6.0;
        }
    }
    return v;
}

// The number of edges not used by exactly two polygon sides running them
// opposite ways, each side from a vertex to itself counted as one more.
inline long UnmatchedEdges(const GxShell &s)
{
    std::map<std::pair<unsigned int, unsigned int>, std::pair<int, int>> uses;
    long unmatched = 0;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (s.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        for (int i = 0; i < n; ++i) {
            const unsigned int p = s.GetSearchKey(vl[i]), q = s.GetSearchKey(vl[(i + 1) % n]);
            if (p == q)
                ++unmatched;
            else if (p < q)
                ++uses[std::make_pair(p, q)].first;
            else
                ++uses[std::make_pair(q, p)].second;
        }
    }
    for (const auto &u : uses)
        unmatched += u.second != std::make_pair(1, 1);
    return unmatched;
}

// True when every directed edge of every polygon appears once and its
// reverse once: each edge is used by two polygons, consistently wound. A
// polygon that passes one vertex twice (an edge from a vertex to itself, a
// spike or a pinch) makes the shell not closed, even where its edges match.
inline bool IsClosed(const GxShell &s)
{
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (s.GetVertexListOfPolygon(n, vl, h) != GXOK)
            return false;
        std::vector<unsigned int> keys;
        for (int i = 0; i < n; ++i)
            keys.push_back(s.GetSearchKey(vl[i]));
        std::sort(keys.begin(), keys.end());
        if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
            return false;
    }
    return UnmatchedEdges(s) == 0;
}

#endif
