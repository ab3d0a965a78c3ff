// solid_timing.cpp -- times the solid queries on generated meshes: building
// a shell octree over a closed bumpy sphere, merging the vertices of a
// triangle soup through a lattice, and the collision test of two
// interpenetrating spheres. Prints one line per stage with its seconds and
// what it found. The growth stages time a degenerate input at two sizes and
// print the ratio of the times: vertices all at one point merged, triangles
// whose corners all sit at one point ANDed with a unit box, and the box grid
// over identical boxes. A ratio near the ratio of the sizes is linear
// growth; near its square, quadratic.
// Run by bench/solid.sh.
// Usage: solid_timing octree <triangles> <depth>
//        solid_timing merge <triangles>
//        solid_timing collision <triangles per sphere>
//        solid_timing growth merge|blend|boxgrid <size> <larger size>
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

// n vertices at one point, in triangles of three, merged with no room for
// a lattice (so one group); the seconds taken.
double MergeAtOnePoint(long n)
{
    GxShell s;
    for (long k = 0; k < n / 3; ++k) {
        const GxVec3 p[3] = {GxVec3(0.5, 0.5, 0.5), GxVec3(0.5, 0.5, 0.5), GxVec3(0.5, 0.5, 0.5)};
        s.AddPolygonVertexH(3, p);
    }
    int nDeleted = 0;
    const auto t0 = std::chrono::steady_clock::now();
    s.DeleteVertexAtTheSamePosition(nDeleted, 32, 32, 32);
    return Seconds(t0);
}

// n triangles whose corners all sit at one point inside a unit box, ANDed
// with the box (the result's vertices all merge); the seconds taken.
double BlendPointTriangles(long n)
{
    GxShell a, b, r;
    for (long k = 0; k < n; ++k) {
        const GxVec3 p[3] = {GxVec3(0.5, 0.5, 0.5), GxVec3(0.5, 0.5, 0.5), GxVec3(0.5, 0.5, 0.5)};
        a.AddPolygonVertexH(3, p);
    }
    GxShellVertexHandle v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = b.AddVertexH(GxVec3(i & 1 ? 1 : 0, i & 2 ? 1 : 0, i & 4 ? 1 : 0));
    }
    const int face[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &f : face) {
        const GxShellVertexHandle h[4] = {v[f[0]], v[f[1]], v[f[2]], v[f[3]]};
        b.AddPolygonH(4, h);
    }
    const auto t0 = std::chrono::steady_clock::now();
    GxBlendShell(r, a, b, GXBOOLEANAND);
    return Seconds(t0);
}

// A box grid over n identical unit boxes and one query; the seconds taken.
double GridOfIdenticalBoxes(long n)
{
    const std::vector<GxVec3> lo(static_cast<std::size_t>(n), GxVec3(0, 0, 0));
    const std::vector<GxVec3> hi(static_cast<std::size_t>(n), GxVec3(1, 1, 1));
    const auto t0 = std::chrono::steady_clock::now();
    GxBoxGrid grid(static_cast<std::size_t>(n), lo.data(), hi.data(), 0.0);
    std::vector<long> found;
    grid.Query(found, GxVec3(0.2, 0.2, 0.2), GxVec3(0.3, 0.3, 0.3));
    return Seconds(t0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: solid_timing octree|merge|collision <triangles> [depth]\n"
                             "       solid_timing growth merge|blend|boxgrid <size> <larger size>\n");
        return 1;
    }
    GxPrintf::masterSwitch = GXFALSE;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    if (std::strcmp(argv[1], "growth") == 0 && argc > 4) {
        struct Kind {
            const char *name, *items;
            double (*run)(long);
        };
        const Kind kinds[] = {{"merge", "vertices at one point merged", MergeAtOnePoint},
                              {"blend", "point triangles AND a unit box", BlendPointTriangles},
                              {"boxgrid", "identical boxes in a box grid", GridOfIdenticalBoxes}};
        const long n1 = std::atol(argv[3]), n2 = std::atol(argv[4]);
        for (const Kind &k : kinds) {
            if (std::strcmp(argv[2], k.name) == 0 && n1 > 0 && n2 > 0) {
                // The one-point shell has no room for a lattice, which says so.
                GxTurnOffErrorOutput();
                const double t1 = k.run(n1), t2 = k.run(n2);
                std::printf("growth %-7s %7ld -> %7ld %s: %6.2f s -> %6.2f s, ratio %.1f for %.1fx the items\n", k.name,
                            n1, n2, k.items, t1, t2, t2 / t1, static_cast<double>(n2) / n1);
                return 0;
            }
        }
        std::fprintf(stderr, "usage: solid_timing growth merge|blend|boxgrid <size> <larger size>\n");
        return 1;
    }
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
