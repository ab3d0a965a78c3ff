// cad_timing.cpp -- times the Boolean operations on a pair of closed meshes
// read from OFF files (such as CAD parts exported as triangles), and can
// write what each call produced so that two builds can be compared with cmp.
// Prints on the standard error stream one line per operation: its seconds,
// the status, the polygon count, the enclosed volume and the edges not
// matched by an opposite edge. The library's own messages stay on the
// standard output.
// With -d FILE, every result is also written to FILE: the status, each
// vertex's position (hex) and attributes, each polygon's vertex indices,
// stored normal (hex) and attributes, in the shell's order.
// Run by bench/booleans_cad.sh.
// Usage: cad_timing A.off B.off [-d FILE] [and|or|minus ...]
//   (all three operations when none is named)
#include "gxtools.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads an OFF file of vertices and faces into s, each vertex added as it
// stands (nothing merged). False when the file cannot be read whole.
bool LoadOff(GxShell &s, const char *name)
{
    std::ifstream in(name);
    std::string magic;
    long nv = 0, nf = 0, ne = 0;
    if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF" || nv < 0 || nf < 0) {
        return false;
    }
    std::vector<GxShellVertexHandle> v;
    for (long i = 0; i < nv; ++i) {
        double x = 0, y = 0, z = 0;
        if (!(in >> x >> y >> z)) {
            return false;
        }
        v.push_back(s.AddVertexH(GxVec3(x, y, z)));
    }
    std::vector<GxShellVertexHandle> f;
    for (long i = 0; i < nf; ++i) {
        long k = 0;
        if (!(in >> k) || k < 3) {
            return false;
        }
        f.clear();
        for (long j = 0; j < k; ++j) {
            long idx = -1;
            if (!(in >> idx) || idx < 0 || idx >= nv) {
                return false;
            }
            f.push_back(v[static_cast<std::size_t>(idx)]);
        }
        s.AddPolygonH(k, f.data());
    }
    return true;
}

double Volume(const GxShell &s)
{
    double vol = 0.0;
    GxArray<GxVec3, 8> p;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        s.GetVertexListOfPolygon(p, h);
        for (long i = 1; i + 1 < p.GetN(); ++i)
            vol += p[0] * (p[i] ^ p[i + 1]);
    }
    return vol / 6.0;
}

// Directed edges whose reverse is not used exactly once: 0 for a closed,
// consistently wound surface.
long OpenEdges(const GxShell &s)
{
    std::map<std::pair<unsigned int, unsigned int>, int> edges;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        s.GetVertexListOfPolygon(k, vl, h);
        for (int i = 0; i < k; ++i)
            ++edges[std::make_pair(s.GetSearchKey(vl[i]), s.GetSearchKey(vl[(i + 1) % k]))];
    }
    long open = 0;
    for (const auto &e : edges) {
        const auto back = edges.find(std::make_pair(e.first.second, e.first.first));
        open += (e.second != 1 || back == edges.end() || back->second != 1);
    }
    return open;
}

void WriteAttributes(std::FILE *f, const GxShellItem &item)
{
    std::fprintf(f, " %d %d %d %d %d", item.freeAttribute0, item.freeAttribute1, item.freeAttribute2,
                 item.freeAttribute3, item.freeAttribute4);
}

// Writes the result shell exactly: positions and normals as hex doubles,
// polygons by the vertices' places in the shell's vertex order.
void Dump(std::FILE *f, const char *op, GXRESULT res, const GxShell &s)
{
    std::fprintf(f, "%s %s %ld vertices %ld polygons\n", op, res == GXOK ? "GXOK" : "GXERR", s.GetNumVertex(),
                 s.GetNumPolygon());
    std::map<unsigned int, long> place;
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(h);
        place[s.GetSearchKey(h)] = static_cast<long>(place.size());
        std::fprintf(f, "v %a %a %a", p.x(), p.y(), p.z());
        WriteAttributes(f, *s.GetVertex(h));
        std::fprintf(f, "\n");
    }
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        s.GetVertexListOfPolygon(k, vl, h);
        std::fprintf(f, "p");
        for (int i = 0; i < k; ++i)
            std::fprintf(f, " %ld", place[s.GetSearchKey(vl[i])]);
        GxVec3 nom;
        s.GetNormalOfPolygon(nom, h);
        std::fprintf(f, " n %a %a %a", nom.x(), nom.y(), nom.z());
        WriteAttributes(f, *s.GetPolygon(h));
        std::fprintf(f, "\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: cad_timing A.off B.off [-d FILE] [and|or|minus ...]\n");
        return 1;
    }
    GxShell a, b;
    if (!LoadOff(a, argv[1]) || !LoadOff(b, argv[2])) {
        std::fprintf(stderr, "Cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    std::FILE *dump = nullptr;
    std::vector<std::string> wanted;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0 && i + 1 < argc) {
            dump = std::fopen(argv[++i], "w");
            if (!dump) {
                std::fprintf(stderr, "Cannot write %s\n", argv[i]);
                return 1;
            }
        } else {
            wanted.push_back(argv[i]);
        }
    }
    if (wanted.empty()) {
        wanted = {"and", "or", "minus"};
    }
    const std::map<std::string, GXBOOLEANOPERATION> ops = {
        {"and", GXBOOLEANAND}, {"or", GXBOOLEANOR}, {"minus", GXBOOLEANMINUS}};
    for (const std::string &name : wanted) {
        const auto op = ops.find(name);
        if (op == ops.end()) {
            std::fprintf(stderr, "Unknown operation %s\n", name.c_str());
            return 1;
        }
        GxShell r;
        std::printf("== %s\n", name.c_str());
        std::fflush(stdout);
        const auto t0 = std::chrono::steady_clock::now();
        const GXRESULT res = GxBlendShell(r, a, b, op->second);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::fflush(stdout);
        std::fprintf(stderr, "%-6s %8.3f s  %s  %ld polygons  volume %.8f  open edges %ld\n", name.c_str(), secs,
                     res == GXOK ? "GXOK " : "GXERR", r.GetNumPolygon(), Volume(r), OpenEdges(r));
        if (dump) {
            Dump(dump, name.c_str(), res, r);
            std::fflush(dump);
        }
    }
    if (dump) {
        std::fclose(dump);
    }
    return 0;
}
