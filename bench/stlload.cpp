// stlload.cpp -- benchmark helper for STL reading: writes grid meshes as STL
// files (facets in row order or shuffled) and loads a file with LoadStl.
//   stlload gen ascii|binary rows|shuffled NFACETS OUT.stl
//   stlload load FILE.stl [TOLERANCE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "gxtools.h"

namespace {

int Generate(bool binary, bool shuffled, long nFacet, const char *out)
{
    const long side = static_cast<long>(std::sqrt(nFacet / 2.0)) + 1;
    GxShell s;
    std::vector<GxShellVertexHandle> v;
    for (long j = 0; j < side; ++j) {
        for (long k = 0; k < side; ++k) {
            const double z = 20.0 * std::sin(k / 37.0) * std::cos(j / 53.0) + 0.01 * k * j / side;
            v.push_back(s.AddVertexH(GxVec3(static_cast<double>(k), static_cast<double>(j), z)));
        }
    }
    std::vector<long> cells;
    for (long c = 0; c < (side - 1) * (side - 1); ++c) {
        cells.push_back(c);
    }
    if (shuffled) {
        std::mt19937 rng(5);
        std::shuffle(cells.begin(), cells.end(), rng);
    }
    for (long c : cells) {
        const long j = c / (side - 1), k = c % (side - 1);
        const GxShellVertexHandle a = v[j * side + k], b = v[j * side + k + 1], d = v[(j + 1) * side + k],
                                  e = v[(j + 1) * side + k + 1];
        const GxShellVertexHandle t1[3] = {a, b, e}, t2[3] = {a, e, d};
        s.AddPolygonH(3, t1);
        s.AddPolygonH(3, t2);
    }
    const GXRESULT res = binary ? s.SaveBinStl(out, nullptr) : s.SaveStl(out, nullptr);
    std::printf("%ld facets, %ld vertices\n", s.GetNumPolygon(), s.GetNumVertex());
    return res == GXOK ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "gen") == 0) {
        return Generate(std::strcmp(argv[2], "binary") == 0, std::strcmp(argv[3], "shuffled") == 0, std::atol(argv[4]),
                        argv[5]);
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "load") == 0) {
        if (argc == 4) {
            GxTolerance = std::atof(argv[3]);
        }
        GxPrintf::masterSwitch = GXFALSE;
        GxShell s;
        const GXRESULT res = s.LoadStl(argv[2]);
        GxPrintf::masterSwitch = GXTRUE;
        std::fprintf(stderr, "%ld vertices, %ld polygons\n", s.GetNumVertex(), s.GetNumPolygon());
        return res == GXOK ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: stlload gen ascii|binary rows|shuffled NFACETS OUT.stl | stlload load FILE.stl [TOLERANCE]\n");
    return 1;
}
