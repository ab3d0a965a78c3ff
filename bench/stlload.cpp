// stlload.cpp -- benchmark helper for STL reading: writes grid meshes as STL
// files (facets in row order or shuffled, or with corners crowded within
// the tolerance), loads a file with LoadStl, loads a
// binary file with a plain reference reader (the yardstick of LoadStl's
// speed), and dumps a loaded shell in full so that two builds can be
// compared for identical results.
//   stlload gen ascii|binary rows|shuffled|crowded NFACETS OUT.stl
//   stlload load FILE.stl [TOLERANCE]
//   stlload ref FILE.stl [TOLERANCE]
//   stlload dump FILE.stl OUT.txt [TOLERANCE [TIMES]]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "gxtools.h"

namespace {

// Facets of a grid surface; in row order or shuffled.
void GridFacets(GxShell &s, bool shuffled, long nFacet)
{
    const long side = static_cast<long>(std::sqrt(nFacet / 2.0)) + 1;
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
}

// Facets whose corners crowd on a lattice finer than the tolerance, so that
// many boxes hold several vertices; a few corners and normals are NaN.
void CrowdedFacets(GxShell &s, long nFacet)
{
    const double t = GxTolerance;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(0, 40);
    const double nan = std::nan("");
    for (long f = 0; f < nFacet; ++f) {
        GxVec3 p[3];
        for (GxVec3 &c : p) {
            c.Set(1.0 + step(rng) * 0.6 * t, 2.0 + step(rng) * 0.7 * t, 3.0 + step(rng) * 0.6 * t);
        }
        if (f % 97 == 5) {
            p[1].Set(nan, 0.0, 0.0);
        }
        const GxShellPolygonHandle h = s.AddPolygonVertexH(3, p);
        if (f % 89 == 3) {
            s.SetNormalOfPolygon(h, GxVec3(nan, 1.0, 0.0));
        }
    }
}

int Generate(bool binary, const char *order, long nFacet, const char *out)
{
    GxShell s;
    if (std::strcmp(order, "crowded") == 0) {
        CrowdedFacets(s, nFacet);
    } else {
        GridFacets(s, std::strcmp(order, "shuffled") == 0, nFacet);
    }
    const GXRESULT res = binary ? s.SaveBinStl(out, nullptr) : s.SaveStl(out, nullptr);
    std::printf("%ld facets, %ld vertices\n", s.GetNumPolygon(), s.GetNumVertex());
    return res == GXOK ? 0 : 1;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Load(const char *fName)
{
    GxPrintf::masterSwitch = GXFALSE;
    const auto start = std::chrono::steady_clock::now();
    GxShell s;
    const GXRESULT res = s.LoadStl(fName);
    const double secs = SecondsSince(start);
    GxPrintf::masterSwitch = GXTRUE;
    std::fprintf(stderr, "%ld vertices, %ld polygons, %.3f s\n", s.GetNumVertex(), s.GetNumPolygon(), secs);
    return res == GXOK ? 0 : 1;
}

// ---------------------------------------------------------------- reference

// The float stored low byte first at p.
float LittleEndianFloat(const unsigned char *p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A plain hash grid of the vertices made so far: cells of edge 16t, each
// vertex listed once in the cell that holds it, a query reading the cells
// that its box [p - t, p + t) meets. The first vertex found in the box
// takes the corner.
class ReferenceGrid {
public:
    ReferenceGrid(double tol, std::size_t expected) : t(tol), inv(1.0 / (16.0 * tol))
    {
        std::size_t size = 1024;
        while (size < 2 * expected) {
            size *= 2;
        }
        keys.resize(size);
        heads.assign(size, -1);
        xyz.reserve(3 * expected);
        next.reserve(expected);
    }

    // The vertex of corner p: an earlier one within the box, else a new one.
    std::uint32_t Merge(const float p[3])
    {
        std::int64_t lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = Cell(p[a] - t);
            hi[a] = Cell(p[a] + t);
        }
        for (std::int64_t i = lo[0]; i <= hi[0]; ++i) {
            for (std::int64_t j = lo[1]; j <= hi[1]; ++j) {
                for (std::int64_t k = lo[2]; k <= hi[2]; ++k) {
                    const std::size_t s = SlotOf(Hash(i, j, k));
                    for (int v = heads[s]; v >= 0; v = next[v]) {
                        if (Near(&xyz[3 * static_cast<std::size_t>(v)], p)) {
                            return static_cast<std::uint32_t>(v);
                        }
                    }
                }
            }
        }
        return Add(p);
    }

    std::size_t NumVertex() const { return next.size(); }

private:
    double t, inv;
    std::vector<std::uint64_t> keys;
    std::vector<int> heads; // first vertex of the cell, -1 for a free slot
    std::vector<float> xyz;
    std::vector<int> next; // next vertex of the same cell

    std::int64_t Cell(double x) const { return static_cast<std::int64_t>(std::floor(x * inv)); }
    static std::uint64_t Hash(std::int64_t i, std::int64_t j, std::int64_t k)
    {
        std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL ^
                          static_cast<std::uint64_t>(j) * 0xc2b2ae3d27d4eb4fULL ^
                          static_cast<std::uint64_t>(k) * 0x165667b19e3779f9ULL;
        return h ^ (h >> 29);
    }
    std::size_t SlotOf(std::uint64_t h) const
    {
        const std::size_t mask = keys.size() - 1;
        std::size_t s = h & mask;
        while (heads[s] >= 0 && keys[s] != h) {
            s = (s + 1) & mask;
        }
        return s;
    }
    bool Near(const float *q, const float p[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            if (!(static_cast<double>(q[a]) >= p[a] - t && static_cast<double>(q[a]) < p[a] + t)) {
                return false;
            }
        }
        return true;
    }
    std::uint32_t Add(const float p[3])
    {
        const int v = static_cast<int>(next.size());
        xyz.insert(xyz.end(), p, p + 3);
        const std::uint64_t h = Hash(Cell(p[0]), Cell(p[1]), Cell(p[2]));
        const std::size_t s = SlotOf(h);
        keys[s] = h;
        next.push_back(heads[s]);
        heads[s] = v;
        return static_cast<std::uint32_t>(v);
    }
};

// Reads a binary STL file with one fread, merges its corners through the
// grid into flat arrays (vertex triples, triangle index triples).
int Reference(const char *fName)
{
    const auto start = std::chrono::steady_clock::now();
    FILE *fp = std::fopen(fName, "rb");
    if (!fp) {
        return 1;
    }
    std::fseek(fp, 0, SEEK_END);
    const long size = std::ftell(fp);
    std::fseek(fp, 0, SEEK_SET);
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[static_cast<std::size_t>(size > 0 ? size : 1)]);
    const std::size_t got = std::fread(bytes.get(), 1, static_cast<std::size_t>(size), fp);
    std::fclose(fp);
    if (got < 84) {
        return 1;
    }
    const std::size_t nFacet = (got - 84) / 50;
    ReferenceGrid grid(GxTolerance, nFacet / 2);
    std::vector<std::uint32_t> triangles;
    triangles.reserve(3 * nFacet);
    for (std::size_t f = 0; f < nFacet; ++f) {
        const unsigned char *corner = bytes.get() + 84 + 50 * f + 12;
        for (int c = 0; c < 3; ++c) {
            float p[3];
            for (int a = 0; a < 3; ++a) {
                p[a] = LittleEndianFloat(corner + 12 * c + 4 * a);
            }
            triangles.push_back(grid.Merge(p));
        }
    }
    const double secs = SecondsSince(start);
    std::fprintf(stderr, "%zu vertices, %zu polygons, %.3f s\n", grid.NumVertex(), triangles.size() / 3, secs);
    return 0;
}

// ---------------------------------------------------------------- dump

std::uint64_t StillClock()
{
    return 0;
}

void DumpVec(FILE *out, const GxVec3 &v)
{
    std::fprintf(out, " %a %a %a", v.x(), v.y(), v.z());
}

// Every observable of the loaded shell: the result, the counts, and each
// vertex and polygon in order with its handle, key, position or corners,
// normal, colour and use count. The messages go to standard output, with a
// still clock so that no progress line depends on timing.
int Dump(const char *fName, const char *outName, int times)
{
    GxLoopCounter::SetClock(StillClock);
    GxShell s;
    GXRESULT res = s.LoadStl(fName);
    for (int k = 1; k < times; ++k) {
        res = s.MergeStl(fName);
    }
    std::fflush(stdout);
    FILE *out = std::fopen(outName, "w");
    if (!out) {
        return 1;
    }
    std::fprintf(out, "result %d vertices %ld polygons %ld\n", static_cast<int>(res), s.GetNumVertex(),
                 s.GetNumPolygon());
    for (GxShellVertexHandle h : s.AllVertex()) {
        const GxShellVertex *v = s.GetVertex(h);
        std::fprintf(out, "v %d %u %d", h.GetRawIndex(), s.GetSearchKey(h), v->GetReferenceCount());
        DumpVec(out, v->GetPosition());
        DumpVec(out, v->GetNormal());
        std::fprintf(out, "\n");
    }
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        const GxShellPolygon *p = s.GetPolygon(h);
        const GxColor c = p->GetColor();
        std::fprintf(out, "p %d %u c %d %d %d %d", h.GetRawIndex(), s.GetSearchKey(h), c.Ri(), c.Gi(), c.Bi(), c.Ai());
        DumpVec(out, p->GetNormal());
        for (long i = 0; i < p->GetNumVertex(); ++i) {
            std::fprintf(out, " %d", p->GetVertexHandle(i).GetRawIndex());
        }
        std::fprintf(out, "\n");
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "gen") == 0) {
        return Generate(std::strcmp(argv[2], "binary") == 0, argv[3], std::atol(argv[4]), argv[5]);
    }
    const bool load = argc >= 3 && std::strcmp(argv[1], "load") == 0;
    const bool ref = argc >= 3 && std::strcmp(argv[1], "ref") == 0;
    if ((load || ref) && argc <= 4) {
        if (argc == 4) {
            GxTolerance = std::atof(argv[3]);
        }
        return load ? Load(argv[2]) : Reference(argv[2]);
    }
    if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "dump") == 0) {
        if (argc >= 5) {
            GxTolerance = std::atof(argv[4]);
        }
        return Dump(argv[2], argv[3], argc == 6 ? std::atoi(argv[5]) : 1);
    }
    std::fprintf(stderr,
                 "usage: stlload gen ascii|binary rows|shuffled|crowded NFACETS OUT.stl | stlload load|ref FILE.stl "
                 "[TOLERANCE] | stlload dump FILE.stl OUT.txt [TOLERANCE [TIMES]]\n");
    return 1;
}
