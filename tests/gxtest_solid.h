// gxtest_solid.h -- checks of closed shells shared by the Boolean tests,
// the scale table and the blend benchmark: boxes (optionally turned about a
// vertical axis) and tori of quadrilaterals or triangles, UV spheres,
// prisms with many-cornered caps, the
// signed volume by the divergence theorem, and whether every edge is used by
// exactly two polygons running it opposite ways.
#ifndef GXTEST_SOLID_H
#define GXTEST_SOLID_H

#include "gxshell.h"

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
// at each pole and two triangles per quadrilateral between rings, sharing
// their vertices and wound outward (2 * segs * (rings - 1) triangles).
inline void AddTestUvSphere(GxShell &s, int rings, int segs, double r)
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
