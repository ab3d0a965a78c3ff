// repair.cpp -- benchmark helper for the orientation repair: writes a closed
// torus of triangles with a third of its facets turned over as a binary STL
// file, and loads a file, attaches a search table and repairs it as a
// closed shell, printing the seconds of each step.
//   repair gen NFACETS OUT.stl
//   repair run FILE.stl
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "gxtools.h"

namespace {

int Generate(long nFacet, const char *out)
{
    // m rings of n vertices, 2mn triangles, every edge shared by two.
    const long n = std::max(3L, static_cast<long>(std::sqrt(nFacet / 4.0)));
    const long m = std::max(3L, nFacet / (2 * n));
    GxShell s;
    std::vector<GxShellVertexHandle> v;
    for (long i = 0; i < m; ++i) {
        const double u = 2 * GxPi * i / m;
        for (long j = 0; j < n; ++j) {
            const double w = 2 * GxPi * j / n;
            const double r = 3 + std::cos(w);
            v.push_back(s.AddVertexH(GxVec3(r * std::cos(u), r * std::sin(u), std::sin(w))));
        }
    }
    std::mt19937 rng(11);
    auto at = [&](long i, long j) { return v[(i % m) * n + (j % n)]; };
    for (long i = 0; i < m; ++i) {
        for (long j = 0; j < n; ++j) {
            GxShellVertexHandle t1[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            GxShellVertexHandle t2[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            // A third of the facets turned over.
            if (rng() % 3 == 0) {
                std::swap(t1[1], t1[2]);
            }
            if (rng() % 3 == 0) {
                std::swap(t2[1], t2[2]);
            }
            s.AddPolygonH(3, t1);
            s.AddPolygonH(3, t2);
        }
    }
    std::printf("%ld facets, %ld vertices\n", s.GetNumPolygon(), s.GetNumVertex());
    return s.SaveBinStl(out, nullptr) == GXOK ? 0 : 1;
}

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int Run(const char *file)
{
    GxPrintf::masterSwitch = GXFALSE;
    GxShell s;
    auto t0 = std::chrono::steady_clock::now();
    if (s.LoadStl(file) != GXOK) {
        std::fprintf(stderr, "cannot load %s\n", file);
        return 1;
    }
    const double load = Since(t0);
    t0 = std::chrono::steady_clock::now();
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    const double attach = Since(t0);
    t0 = std::chrono::steady_clock::now();
    GxArray<GxShellPolygonHandle, 1> inverted;
    const GXRESULT res = s.RepairPolygonOrientationAssumingClosedShell(inverted);
    const double repair = Since(t0);
    std::printf("%ld %.2f %.2f %.2f %ld %s %.6f\n", s.GetNumPolygon(), load, attach, repair, inverted.GetN(),
                res == GXOK ? "OK" : "ERR", s.ComputeVolume());
    return res == GXOK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "gen") == 0) {
        return Generate(std::atol(argv[2]), argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "run") == 0) {
        return Run(argv[2]);
    }
    std::fprintf(stderr, "usage: repair gen NFACETS OUT.stl | repair run FILE.stl\n");
    return 2;
}
