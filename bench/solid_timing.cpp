// solid_timing.cpp -- times the solid queries on generated meshes: building
// a shell octree over a closed bumpy sphere, merging the vertices of a
// triangle soup through a lattice, and the collision test of two
// interpenetrating spheres. Prints one line per stage with its seconds and
// what it found.
// Run by bench/solid.sh.
// Usage: solid_timing octree <triangles> <depth>
//        solid_timing merge <triangles>
//        solid_timing collision <triangles per sphere>
#include "gxtools.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A closed bumpy sphere of about nTri triangles centred at c; with soup,
// every triangle gets its own three vertices.
void MakeSphere(GxShell &s, long nTri, const GxVec3 &c, bool soup)
{
    const int nLat = static_cast<int>(std::sqrt(nTri / 2.0)) + 2;
    const int nLon = nLat;
    std::vector<GxVec3> pt;
    const auto at = [&](int i, int j) {
        const double th = GxPi * i / nLat, ph = 2 * GxPi * (j % nLon) / nLon;
        const double r = 1.0 + 0.05 * std::sin(5 * th) * std::cos(3 * ph);
        return c + r * GxVec3(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    };
    std::vector<GxShellVertexHandle> grid;
    if (!soup) {
        grid.push_back(s.AddVertexH(at(0, 0)));
        for (int i = 1; i < nLat; ++i) {
            for (int j = 0; j < nLon; ++j) {
                grid.push_back(s.AddVertexH(at(i, j)));
            }
        }
        grid.push_back(s.AddVertexH(at(nLat, 0)));
    }
    const auto idx = [&](int i, int j) -> long {
        if (i == 0) {
            return 0;
        }
        if (i == nLat) {
            return static_cast<long>(grid.size()) - 1;
        }
        return 1 + static_cast<long>(i - 1) * nLon + (j % nLon);
    };
    const auto tri = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
        if (soup) {
            const GxVec3 p[3] = {at(i0, j0), at(i1, j1), at(i2, j2)};
            s.AddPolygonVertexH(3, p);
        } else {
            const GxShellVertexHandle h[3] = {grid[idx(i0, j0)], grid[idx(i1, j1)], grid[idx(i2, j2)]};
            s.AddPolygonH(3, h);
        }
    };
    for (int i = 0; i < nLat; ++i) {
        for (int j = 0; j < nLon; ++j) {
            if (i > 0) {
                tri(i, j, i + 1, j, i, j + 1);
            }
            if (i + 1 < nLat) {
                tri(i + 1, j, i + 1, j + 1, i, j + 1);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: solid_timing octree|merge|collision <triangles> [depth]\n");
        return 1;
    }
    GxPrintf::masterSwitch = GXFALSE;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    const long nTri = std::atol(argv[2]);
    if (std::strcmp(argv[1], "octree") == 0) {
        const int depth = argc > 3 ? std::atoi(argv[3]) : 6;
        GxShell s;
        MakeSphere(s, nTri, GxVec3(0, 0, 0), false);
        GxShellOctree oct;
        const auto t0 = std::chrono::steady_clock::now();
        s.BuildOctree(oct, depth, 1.1);
        std::printf("octree   %7ld triangles depth %d: %6.2f s (%d inside tests, %d spread)\n", s.GetNumPolygon(),
                    depth, Seconds(t0), oct.nSolidTest, oct.nSpread);
    } else if (std::strcmp(argv[1], "merge") == 0) {
        GxShell s;
        MakeSphere(s, nTri, GxVec3(0, 0, 0), true);
        const long before = s.GetNumVertex();
        int nDeleted = 0;
        const auto t0 = std::chrono::steady_clock::now();
        s.DeleteVertexAtTheSamePosition(nDeleted, 32, 32, 32);
        std::printf("merge    %7ld triangles, %ld vertices: %6.2f s (%d deleted, %ld left)\n", s.GetNumPolygon(),
                    before, Seconds(t0), nDeleted, s.GetNumVertex());
    } else if (std::strcmp(argv[1], "collision") == 0) {
        GxShell a, b;
        MakeSphere(a, nTri, GxVec3(0, 0, 0), false);
        MakeSphere(b, nTri, GxVec3(0.7, 0.3, 0.1), false);
        const auto t0 = std::chrono::steady_clock::now();
        const GXBOOL hit = GxCheckShellCollision(a, b);
        long marked = 0;
        for (GxShellPolygonHandle h : a.AllPolygon()) {
            marked += a.GetPolygon(h)->freeAttribute3;
        }
        const double t1 = Seconds(t0);
        const auto t2 = std::chrono::steady_clock::now();
        GxVec3 p;
        GxShellPolygonHandle pl1, pl2;
        GxCheckShellCollisionEx(p, pl1, pl2, a, b);
        std::printf("collision %6ld x %ld triangles: %6.2f s marking (%s, %ld marked), %6.2f s first pair\n",
                    a.GetNumPolygon(), b.GetNumPolygon(), t1, hit == GXTRUE ? "meet" : "apart", marked, Seconds(t2));
    } else {
        std::fprintf(stderr, "unknown stage %s\n", argv[1]);
        return 1;
    }
    return 0;
}
