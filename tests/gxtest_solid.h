// gxtest_solid.h -- closed shells and their checks shared by the Boolean
// tests: boxes (optionally turned about a vertical axis), UV spheres of
// triangles or of quadrilaterals, icospheres, tori of triangles and prisms
// over regular polygons, turning and moving a shell, the signed volume by
// the divergence theorem, and whether every edge is used by exactly two
// polygons running it opposite ways.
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

// Adds a closed icosphere of radius r around the origin: the icosahedron
// with each triangle split into four, subdivisions times over, the new
// vertices pushed out onto the sphere (20 * 4^subdivisions triangles,
// sharing their vertices, wound outward).
inline void AddTestIcosphere(GxShell &s, int subdivisions, double r)
{
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<GxVec3> pos = {GxVec3(-1, g, 0), GxVec3(1, g, 0), GxVec3(-1, -g, 0), GxVec3(1, -g, 0),
                               GxVec3(0, -1, g), GxVec3(0, 1, g), GxVec3(0, -1, -g), GxVec3(0, 1, -g),
                               GxVec3(g, 0, -1), GxVec3(g, 0, 1), GxVec3(-g, 0, -1), GxVec3(-g, 0, 1)};
    std::vector<std::vector<int>> tri = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                         {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                         {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                         {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (GxVec3 &p : pos)
        p = p * (r / p.GetLength());
    for (int k = 0; k < subdivisions; ++k) {
        std::map<std::pair<int, int>, int> middle;
        const auto mid = [&](int a, int b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto it = middle.find(key);
            if (it != middle.end())
                return it->second;
            const GxVec3 m = (pos[static_cast<std::size_t>(a)] + pos[static_cast<std::size_t>(b)]) / 2.0;
            pos.push_back(m * (r / m.GetLength()));
            return middle[key] = static_cast<int>(pos.size()) - 1;
        };
        std::vector<std::vector<int>> next;
        for (const auto &t : tri) {
            const int ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
            next.insert(next.end(), {{t[0], ab, ca}, {t[1], bc, ab}, {t[2], ca, bc}, {ab, bc, ca}});
        }
        tri.swap(next);
    }
    std::vector<GxShellVertexHandle> v;
    for (const GxVec3 &p : pos)
        v.push_back(s.AddVertexH(p));
    for (const auto &t : tri) {
        const GxShellVertexHandle hd[3] = {v[static_cast<std::size_t>(t[0])], v[static_cast<std::size_t>(t[1])],
                                           v[static_cast<std::size_t>(t[2])]};
        s.AddPolygonH(3, hd);
    }
}

// Adds a closed prism over the regular n-gon of circumradius r around the
// vertical axis through the origin, with a corner at angle `phase` (radians
// from the x axis), from height z0 to z1: two n-gon caps and n
// quadrilateral sides, sharing their vertices, wound outward. Its volume is
// n r^2 sin(2 pi / n) (z1 - z0) / 2.
inline void AddTestPrism(GxShell &s, int n, double r, double z0, double z1, double phase = 0.0)
{
    std::vector<GxShellVertexHandle> lo, hi;
    for (int i = 0; i < n; ++i) {
        const double a = phase + 2 * GxPi * i / n;
        lo.push_back(s.AddVertexH(GxVec3(r * std::cos(a), r * std::sin(a), z0)));
        hi.push_back(s.AddVertexH(GxVec3(r * std::cos(a), r * std::sin(a), z1)));
    }
    const std::vector<GxShellVertexHandle> bottom(lo.rbegin(), lo.rend());
    s.AddPolygonH(n, bottom.data());
    s.AddPolygonH(n, hi.data());
    for (int i = 0; i < n; ++i) {
        const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>((i + 1) % n);
        const GxShellVertexHandle side[4] = {lo[a], lo[b], hi[b], hi[a]};
        s.AddPolygonH(4, side);
    }
}

// Adds a closed torus around the z axis through the origin, of ring radius
// ring and tube radius tube: 2 * nu * nv triangles sharing their vertices,
// wound outward.
inline void AddTestTorus(GxShell &s, double ring, double tube, int nu, int nv)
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
            const GxShellVertexHandle t1[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            const GxShellVertexHandle t2[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            s.AddPolygonH(3, t1);
            s.AddPolygonH(3, t2);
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

// Turns every vertex of s by angle (radians) about the axis through the
// origin along axis (any length), then moves it by d.
inline void TurnAboutAxisAndMove(GxShell &s, const GxVec3 &axis, double angle, const GxVec3 &d)
{
    const GxVec3 u = axis / axis.GetLength();
    const double c = std::cos(angle), sn = std::sin(angle);
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(h);
        s.ModifyVertexPosition(h, d + p * c + (u ^ p) * sn + u * ((u * p) * (1 - c)));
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

// True when every directed edge of every polygon appears once and its
// reverse once: each edge is used by two polygons, consistently wound.
inline bool IsClosed(const GxShell &s)
{
    std::map<std::pair<unsigned int, unsigned int>, int> edges;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (s.GetVertexListOfPolygon(n, vl, h) != GXOK)
            return false;
        for (int i = 0; i < n; ++i)
            ++edges[std::make_pair(s.GetSearchKey(vl[i]), s.GetSearchKey(vl[(i + 1) % n]))];
    }
    for (const auto &e : edges) {
        const auto back = edges.find(std::make_pair(e.first.second, e.first.first));
        if (e.second != 1 || back == edges.end() || back->second != 1)
            return false;
    }
    return true;
}

#endif
