// gxtest_shell.h -- small shells built in code for the shell tests: an
// axis-aligned cube of six quadrilaterals, a bumpy sphere of triangles, the
// records' free attribute 4 read and numbered, and the area of a polygon
// computed from its corners alone.
#ifndef GXTEST_SHELL_H
#define GXTEST_SHELL_H

#include "gxshell.h"

#include <cmath>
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

#endif
