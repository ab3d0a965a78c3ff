// triangulate_timing.cpp -- times cutting one large polygon into triangles
// as the shell does it: a regular n-gon of radius 10 (the cap of a cylinder
// as a CAD export writes it), or a disc of radius 10 with a hole of radius 4
// given as one polygon whose bridge to the hole runs there and back, with
// two thirds of the vertices on the rim and one third round the hole. Prints
// one line with the seconds of GxShell::Triangulate of the polygon, of
// GxShell::SaveBinStl of a shell holding it (to /dev/null), and the count of
// triangles each made.
// Run by bench/triangulate.sh.
// Usage: triangulate_timing cap <vertices>
//        triangulate_timing ring <vertices>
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

// n points on the circle of radius r about the origin, from (r, 0) on,
// counter-clockwise (turn 1) or clockwise (turn -1).
void AddCircle(std::vector<GxVec3> &poly, int n, double r, int turn)
{
    for (int i = 0; i < n; ++i) {
        const double t = turn * 2.0 * GxPi * i / n;
        poly.push_back(GxVec3(r * std::cos(t), r * std::sin(t), 0.0));
    }
}

// Puts the polygon into the shell as its only polygon; its handle.
GxShellPolygonHandle MakeShell(GxShell &s, const std::vector<GxVec3> &poly)
{
    std::vector<GxShellVertexHandle> hd;
    for (const GxVec3 &p : poly) {
        hd.push_back(s.AddVertexH(p));
    }
    return s.AddPolygonH(static_cast<long>(hd.size()), hd.data());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: triangulate_timing cap|ring <vertices>\n");
        return 1;
    }
    GxPrintf::masterSwitch = GXFALSE;
    const int n = std::atoi(argv[2]);
    std::vector<GxVec3> poly;
    if (std::strcmp(argv[1], "cap") == 0) {
        AddCircle(poly, n, 10.0, 1);
    } else if (std::strcmp(argv[1], "ring") == 0) {
        const int inner = n / 3;
        AddCircle(poly, n - inner - 2, 10.0, 1);
        poly.push_back(GxVec3(10, 0, 0));
        AddCircle(poly, inner, 4.0, -1);
        poly.push_back(GxVec3(4, 0, 0));
    } else {
        std::fprintf(stderr, "unknown shape %s\n", argv[1]);
        return 1;
    }

    GxShell shell;
    const GxShellPolygonHandle plHd = MakeShell(shell, poly);
    GxArray<GxShellPolygonHandle, 1> made;
    auto t0 = std::chrono::steady_clock::now();
    const GXRESULT r = shell.Triangulate(made, plHd, GXTRUE);
    const double triangulate = Seconds(t0);

    GxShell toWrite;
    MakeShell(toWrite, poly);
    FILE *sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) {
        std::fprintf(stderr, "cannot open /dev/null\n");
        return 1;
    }
    int nIgnored = 0;
    t0 = std::chrono::steady_clock::now();
    toWrite.SaveBinStl(nIgnored, sink, "triangulate_timing");
    const double save = Seconds(t0);
    std::fclose(sink);

    std::printf("%-4s %5zu vertices: Triangulate %7.3f s (%s, %ld triangles), SaveBinStl %7.3f s (%d ignored)\n",
                argv[1], poly.size(), triangulate, r == GXOK ? "GXOK" : "GXERR", made.GetN(), save, nIgnored);
    return 0;
}
