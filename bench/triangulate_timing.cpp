// triangulate_timing.cpp -- times cutting one large polygon into triangles
// as the shell does it: a regular n-gon of radius 10 (cap, the cap of a
// cylinder as a CAD export writes it), a disc of radius 10 with a hole of
// radius 4 given as one polygon whose bridge to the hole runs there and
// back, with two thirds of the vertices on the rim and one third round the
// hole (ring), or a zigzag star, its vertices alternately at radius 10 and 6
// round the centre (zigzag, the outline a CAD export writes for a gear or
// lettering). Prints one line with the seconds of GxShell::Triangulate of
// the polygon, of GxShell::SaveBinStl of a shell holding it (to /dev/null),
// and the count of triangles each made.
// With dump FILE it writes instead, for every polygon of the fixed table of
// triangulate_polygons.h, the result, the messages and every triangle of
// GxShell::Triangulate and the convex pieces of GxSword::Convexnize (for
// polygons of up to 300 vertices), so that two builds compare with cmp.
// Run by bench/triangulate.sh.
// Usage: triangulate_timing cap|ring|zigzag <vertices>
//        triangulate_timing dump FILE
#include "gxtools.h"
#include "triangulate_polygons.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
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

// Runs f with the standard output going to a temporary file; what it
// printed there.
template <class F>
std::string Captured(F f)
{
    std::fflush(stdout);
    FILE *tmp = std::tmpfile();
    const int saved = dup(1);
    if (tmp == nullptr || saved < 0 || dup2(fileno(tmp), 1) < 0) {
        std::fprintf(stderr, "cannot capture the standard output\n");
        std::exit(1);
    }
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    std::rewind(tmp);
    for (int c = std::fgetc(tmp); c != EOF; c = std::fgetc(tmp)) {
        text += (c == '\n') ? std::string("\\n") : std::string(1, static_cast<char>(c));
    }
    std::fclose(tmp);
    return text;
}

// Writes the triangles GxShell::Triangulate makes of the polygon, as
// indices of its vertices, with the result and the messages printed.
void DumpTriangulate(FILE *out, const std::vector<GxVec3> &poly)
{
    GxShell shell;
    std::map<GxShellVertexHandle, long> index;
    std::vector<GxShellVertexHandle> hd;
    for (const GxVec3 &p : poly) {
        hd.push_back(shell.AddVertexH(p));
        index[hd.back()] = static_cast<long>(hd.size()) - 1;
    }
    const GxShellPolygonHandle plHd = shell.AddPolygonH(static_cast<long>(hd.size()), hd.data());
    GxArray<GxShellPolygonHandle, 1> made;
    GXRESULT r = GXERR;
    const std::string said = Captured([&] { r = shell.Triangulate(made, plHd, GXTRUE); });
    std::fprintf(out, "triangulate %s %ld [%s]\n", r == GXOK ? "GXOK" : "GXERR", made.GetN(), said.c_str());
    for (long i = 0; i < made.GetN(); ++i) {
        int m = 0;
        const GxShellVertexHandle *list = nullptr;
        shell.GetVertexListOfPolygon(m, list, made[i]);
        for (int k = 0; k < m; ++k) {
            std::fprintf(out, "%s%ld", (k == 0) ? "" : " ", index[list[k]]);
        }
        std::fprintf(out, "\n");
    }
}

// Writes the pieces GxSword::Convexnize makes of the polygon, as indices of
// its vertices, with the messages printed.
void DumpConvexnize(FILE *out, const std::vector<GxVec3> &poly)
{
    std::vector<int> ids(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
        ids[i] = static_cast<int>(i);
    }
    GxSword sword;
    const std::string said = Captured([&] {
        if (sword.SetInitialPolygon(static_cast<long>(poly.size()), poly.data(), ids.data()) == GXOK) {
            sword.Convexnize(GXCONVEXNIZE_DEFAULT);
        }
    });
    sword.Encache();
    std::fprintf(out, "convexnize %ld [%s]\n", sword.GetNumPolygon(), said.c_str());
    for (long i = 0; i < sword.GetNumPolygon(); ++i) {
        const GxArray<int, 1, long> *pieceIds = sword.GetVertexIdList(i);
        for (long k = 0; k < pieceIds->GetN(); ++k) {
            std::fprintf(out, "%s%d", (k == 0) ? "" : " ", (*pieceIds)[k]);
        }
        std::fprintf(out, "\n");
    }
}

// The dump mode: every polygon of the table, in order.
int Dump(const char *path)
{
    FILE *out = std::fopen(path, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    const std::vector<tripoly::Case> table = tripoly::Table();
    for (size_t k = 0; k < table.size(); ++k) {
        const tripoly::Case &c = table[k];
        std::fprintf(out, "polygon %zu %s: %zu vertices\n", k, c.name.c_str(), c.poly.size());
        DumpTriangulate(out, c.poly);
        if (c.poly.size() <= 300) {
            DumpConvexnize(out, c.poly);
        }
    }
    std::fprintf(out, "%zu polygons\n", table.size());
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: triangulate_timing cap|ring|zigzag <vertices>\n"
                             "       triangulate_timing dump FILE\n");
        return 1;
    }
    if (std::strcmp(argv[1], "dump") == 0) {
        return Dump(argv[2]);
    }
    GxPrintf::masterSwitch = GXFALSE;
    const int n = std::atoi(argv[2]);
    std::vector<GxVec3> poly;
    if (std::strcmp(argv[1], "cap") == 0) {
        AddCircle(poly, n, 10.0, 1);
    } else if (std::strcmp(argv[1], "zigzag") == 0) {
        poly = tripoly::Zigzag(n, 10.0, 0.6, 0.0);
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

    std::printf("%-6s %5zu vertices: Triangulate %7.3f s (%s, %ld triangles), SaveBinStl %7.3f s (%d ignored)\n",
                argv[1], poly.size(), triangulate, r == GXOK ? "GXOK" : "GXERR", made.GetN(), save, nIgnored);
    return 0;
}
