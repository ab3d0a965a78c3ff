// gxtest_topology.h -- closed meshes built in code for the topology tests:
// a torus of triangles over an m x n grid that wraps both ways (every edge
// shared by exactly two triangles, F = 2mn, E = 3mn, V = mn).
#ifndef GXTEST_TOPOLOGY_H
#define GXTEST_TOPOLOGY_H

#include "gxshell.h"

#include <cmath>
#include <vector>

struct TestTorus {
    std::vector<GxShellVertexHandle> vertex; // vertex (i, j) at i * n + j
    std::vector<GxShellPolygonHandle> face;
};

// Adds the torus with m rings of n vertices each (m, n >= 3) to s, each
// grid cell split into two triangles wound the same way.
inline TestTorus AddTestTorus(GxShell &s, int m, int n)
{
    TestTorus t;
    const double pi = 3.14159265358979323846;
    t.vertex.reserve(static_cast<size_t>(m) * n);
    for (int i = 0; i < m; ++i) {
        const double u = 2 * pi * i / m;
        for (int j = 0; j < n; ++j) {
            const double w = 2 * pi * j / n;
            const double r = 3 + std::cos(w);
            t.vertex.push_back(s.AddVertexH(GxVec3(r * std::cos(u), r * std::sin(u), std::sin(w))));
        }
    }
    auto at = [&](int i, int j) { return t.vertex[static_cast<size_t>((i % m) * n + (j % n))]; };
    t.face.reserve(static_cast<size_t>(2) * m * n);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const GxShellVertexHandle lower[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            const GxShellVertexHandle upper[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            t.face.push_back(s.AddPolygonH(3, lower));
            t.face.push_back(s.AddPolygonH(3, upper));
        }
    }
    return t;
}

#endif
