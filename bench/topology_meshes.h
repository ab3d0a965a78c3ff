// topology_meshes.h -- the meshes of the topology benchmarks, built in code:
// a closed torus of two triangles per grid cell and a fan whose centre
// vertex every triangle uses.
#ifndef TOPOLOGY_MESHES_H
#define TOPOLOGY_MESHES_H

#include "gxtools.h"

#include <cmath>

// A torus of m x n vertices, two triangles per grid cell.
inline void MakeTorus(GxShell &s, int m, int n)
{
    const double pi = 3.14159265358979323846;
    GxArray<GxShellVertexHandle, 1> v;
    v.Resize(static_cast<long>(m) * n);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const double u = 2 * pi * i / m, w = 2 * pi * j / n, r = 3 + std::cos(w);
            v[static_cast<long>(i) * n + j] = s.AddVertexH(GxVec3(r * std::cos(u), r * std::sin(u), std::sin(w)));
        }
    }
    auto at = [&](int i, int j) { return v[static_cast<long>(i % m) * n + j % n]; };
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const GxShellVertexHandle lower[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            const GxShellVertexHandle upper[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            s.AddPolygonH(3, lower);
            s.AddPolygonH(3, upper);
        }
    }
}

// Writes a torus of about the given number of triangles (two per cell of a
// near-square grid) to a binary STL file at path.
inline void SaveTorusStl(long triangles, const char *path)
{
    const int m = static_cast<int>(std::sqrt(triangles / 2.0) + 0.5);
    const int n = static_cast<int>(triangles / 2 / m);
    GxShell made;
    MakeTorus(made, m, n);
    made.SaveBinStl(path, "torus");
}

// A fan of n triangles around one centre vertex (the shell's first), each
// sharing a spoke with the one before; returns the centre.
inline GxShellVertexHandle MakeFan(GxShell &fan, long n)
{
    const GxShellVertexHandle centre = fan.AddVertexH(GxVec3(0, 0, 0));
    GxShellVertexHandle prev = fan.AddVertexH(GxVec3(1, 0, 0));
    for (long i = 1; i <= n; ++i) {
        const GxShellVertexHandle next = fan.AddVertexH(GxVec3(std::cos(i * 1e-5), std::sin(i * 1e-5), 0));
        const GxShellVertexHandle tri[3] = {centre, prev, next};
        fan.AddPolygonH(3, tri);
        prev = next;
    }
    return centre;
}

#endif
