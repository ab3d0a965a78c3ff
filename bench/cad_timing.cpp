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
// With -o, it writes a mesh for such a pair instead: an OFF file read, or
// a generated solid (a box of triangles, of squares or of grids of
// triangles on each side, a sphere, a prism
// with n-gon caps, a plate with a round through-hole, a mesh's bounding box, whole or with one side cut at the
// level of one of its vertices, a sphere or prism about that box's centre),
// turned about its box's centre, moved and scaled as asked, every
// coordinate written so that it reads back as the same double.
// Run by bench/booleans_compare.sh.
// Usage: cad_timing A.off B.off [-d FILE] [and|or|minus ...]
//   (all three operations when none is named)
//        cad_timing -o OUT.off SOLID [turn AX AY AZ DEG] [move DX DY DZ]
//                   [slide F T] [scale S] ...
//   SOLID: FILE.off | box X0 Y0 Z0 X1 Y1 Z1 | quadbox X0 Y0 Z0 X1 Y1 Z1 |
//          gridbox X0 Y0 Z0 X1 Y1 Z1 K |
//          sphere CX CY CZ R N | prism CX CY CZ R H N |
//          plate X0 Y0 Z0 X1 Y1 Z1 N |
//          cut FILE.off x|y|z K lower|upper | boxof FILE.off |
//          sphereof FILE.off F N | prismof FILE.off F N
//   (slide: move by T times the first side of face F; turn: about the
//   centre of the box; the transforms apply in the order given)
#include "gxtools.h"
#include "shell_measures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A polygon mesh as an OFF file holds it: positions and faces of vertex
// indices.
struct Mesh {
    std::vector<GxVec3> v;
    std::vector<std::vector<long>> f;
};

// Reads an OFF file of vertices and faces. False when the file cannot be
// read whole.
bool ReadOff(Mesh &m, const char *name)
{
    std::ifstream in(name);
    std::string magic;
    long nv = 0, nf = 0, ne = 0;
    if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF" || nv < 0 || nf < 0) {
        return false;
    }
    for (long i = 0; i < nv; ++i) {
        double x = 0, y = 0, z = 0;
        if (!(in >> x >> y >> z)) {
            return false;
        }
        m.v.emplace_back(x, y, z);
    }
    for (long i = 0; i < nf; ++i) {
        long k = 0;
        if (!(in >> k) || k < 3) {
            return false;
        }
        std::vector<long> face;
        for (long j = 0; j < k; ++j) {
            long idx = -1;
            if (!(in >> idx) || idx < 0 || idx >= nv) {
                return false;
            }
            face.push_back(idx);
        }
        m.f.push_back(face);
    }
    return true;
}

// Reads an OFF file into s, each vertex added as it stands (nothing
// merged). False when the file cannot be read whole.
bool LoadOff(GxShell &s, const char *name)
{
    Mesh m;
    if (!ReadOff(m, name)) {
        return false;
    }
    std::vector<GxShellVertexHandle> v;
    for (const GxVec3 &p : m.v) {
        v.push_back(s.AddVertexH(p));
    }
    std::vector<GxShellVertexHandle> f;
    for (const std::vector<long> &face : m.f) {
        f.clear();
        for (long idx : face) {
            f.push_back(v[static_cast<std::size_t>(idx)]);
        }
        s.AddPolygonH(static_cast<long>(f.size()), f.data());
    }
    return true;
}

// Writes the mesh as an OFF file, each coordinate with enough digits to
// read back as the same double.
bool WriteOff(const Mesh &m, const char *name)
{
    std::FILE *f = std::fopen(name, "w");
    if (!f) {
        return false;
    }
    std::fprintf(f, "OFF\n%zu %zu 0\n", m.v.size(), m.f.size());
    for (const GxVec3 &p : m.v) {
        std::fprintf(f, "%.17g %.17g %.17g\n", p.x(), p.y(), p.z());
    }
    for (const std::vector<long> &face : m.f) {
        std::fprintf(f, "%zu", face.size());
        for (long idx : face) {
            std::fprintf(f, " %ld", idx);
        }
        std::fprintf(f, "\n");
    }
    return std::fclose(f) == 0;
}

// The corners of the mesh's bounding box.
void BoxOf(const Mesh &m, GxVec3 &lo, GxVec3 &hi)
{
    lo = hi = m.v.empty() ? GxVec3(0, 0, 0) : m.v[0];
    for (const GxVec3 &p : m.v) {
        lo.Set(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi.Set(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
    }
}

// A box from lo to hi, wound outward: twelve triangles, or six squares.
Mesh MakeBox(const GxVec3 &lo, const GxVec3 &hi, bool squares)
{
    Mesh m;
    for (int k = 0; k < 8; ++k) {
        m.v.emplace_back((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z());
    }
    const long quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quads) {
        if (squares) {
            m.f.push_back({q[0], q[1], q[2], q[3]});
        } else {
            m.f.push_back({q[0], q[1], q[2]});
            m.f.push_back({q[0], q[2], q[3]});
        }
    }
    return m;
}

// A box from lo to hi whose faces are grids of k by k squares, each split
// into two triangles along alternating diagonals, wound outward: many faces
// in each of six planes, as a CAD part's flat sides are.
Mesh MakeGridBox(const GxVec3 &lo, const GxVec3 &hi, long k)
{
    Mesh m;
    std::map<std::pair<std::pair<long, long>, long>, long> index;
    // Vertex (i, j, l) of the (k + 1)^3 lattice, made once.
    const auto at = [&](long i, long j, long l) {
        const auto key = std::make_pair(std::make_pair(i, j), l);
        const auto found = index.find(key);
        if (found != index.end()) {
            return found->second;
        }
        const GxVec3 t(static_cast<double>(i) / static_cast<double>(k), static_cast<double>(j) / static_cast<double>(k),
                       static_cast<double>(l) / static_cast<double>(k));
        m.v.emplace_back(lo.x() + (hi.x() - lo.x()) * t.x(), lo.y() + (hi.y() - lo.y()) * t.y(),
                         lo.z() + (hi.z() - lo.z()) * t.z());
        const long id = static_cast<long>(m.v.size()) - 1;
        index[key] = id;
        return id;
    };
    // Each face: the fixed axis, its side, and the two axes spanning it in
    // the order that winds it outward.
    const int faces[6][4] = {{0, 0, 2, 1}, {0, 1, 1, 2}, {1, 0, 0, 2}, {1, 1, 2, 0}, {2, 0, 1, 0}, {2, 1, 0, 1}};
    for (const auto &fc : faces) {
        for (long a = 0; a < k; ++a) {
            for (long b = 0; b < k; ++b) {
                long c[4];
                const long da[4] = {0, 1, 1, 0}, db[4] = {0, 0, 1, 1};
                for (int q = 0; q < 4; ++q) {
                    long ijl[3];
                    ijl[fc[0]] = fc[1] * k;
                    ijl[fc[2]] = a + da[q];
                    ijl[fc[3]] = b + db[q];
                    c[q] = at(ijl[0], ijl[1], ijl[2]);
                }
                if ((a + b) % 2 == 0) {
                    m.f.push_back({c[0], c[1], c[2]});
                    m.f.push_back({c[0], c[2], c[3]});
                } else {
                    m.f.push_back({c[0], c[1], c[3]});
                    m.f.push_back({c[1], c[2], c[3]});
                }
            }
        }
    }
    return m;
}

// A UV sphere of n segments round and n / 2 bands (at least 2), wound
// outward: triangle fans at the poles, squares between.
Mesh MakeSphere(const GxVec3 &c, double r, long n)
{
    Mesh m;
    const long bands = std::max(2L, n / 2);
    const double pi = 3.141592653589793;
    m.v.push_back(c + GxVec3(0, 0, -r));
    for (long i = 1; i < bands; ++i) {
        const double th = pi * static_cast<double>(i) / static_cast<double>(bands);
        for (long j = 0; j < n; ++j) {
            const double ph = 2.0 * pi * static_cast<double>(j) / static_cast<double>(n);
            m.v.push_back(c +
                          GxVec3(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), -r * std::cos(th)));
        }
    }
    m.v.push_back(c + GxVec3(0, 0, r));
    const long top = static_cast<long>(m.v.size()) - 1;
    const auto at = [n](long i, long j) { return 1 + (i - 1) * n + (j % n); };
    for (long j = 0; j < n; ++j) {
        m.f.push_back({0, at(1, j + 1), at(1, j)});
        m.f.push_back({top, at(bands - 1, j), at(bands - 1, j + 1)});
        for (long i = 1; i + 1 < bands; ++i) {
            m.f.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
        }
    }
    return m;
}

// A prism along z from c.z to c.z + h whose caps are regular n-gons of
// radius r about (c.x, c.y), each one polygon, wound outward.
Mesh MakePrism(const GxVec3 &c, double r, double h, long n)
{
    Mesh m;
    const double pi = 3.141592653589793;
    for (int k = 0; k < 2; ++k) {
        for (long j = 0; j < n; ++j) {
            const double ph = 2.0 * pi * static_cast<double>(j) / static_cast<double>(n);
            m.v.push_back(c + GxVec3(r * std::cos(ph), r * std::sin(ph), k == 0 ? 0.0 : h));
        }
    }
    std::vector<long> bottom, top;
    for (long j = 0; j < n; ++j) {
        bottom.push_back(n - 1 - j);
        top.push_back(n + j);
        m.f.push_back({j, (j + 1) % n, n + (j + 1) % n, n + j});
    }
    m.f.push_back(bottom);
    m.f.push_back(top);
    return m;
}

// A plate from lo to hi with a round through-hole along z of n sides about
// its centre (radius 0.3 of its narrower side), wound outward and written
// as a CAD export writes it: each cap is n + 4 triangles, every side of the
// hole joined to the nearest corner of the plate and each side of the plate
// to the hole's vertex between two corners; the hole's wall is 2n
// triangles and the plate's four sides 8, 4n + 16 in all.
Mesh MakePlate(const GxVec3 &lo, const GxVec3 &hi, long n)
{
    Mesh m = MakeBox(lo, hi, false);
    m.f.erase(m.f.begin(), m.f.begin() + 4); // the four sides, not the caps
    const double pi = 3.141592653589793;
    const GxVec3 c = (lo + hi) / 2.0;
    const double r = 0.3 * std::min(hi.x() - lo.x(), hi.y() - lo.y());
    for (int k = 0; k < 2; ++k) {
        for (long j = 0; j < n; ++j) {
            const double ph = 2.0 * pi * static_cast<double>(j) / static_cast<double>(n);
            m.v.emplace_back(c.x() + r * std::cos(ph), c.y() + r * std::sin(ph), k == 0 ? lo.z() : hi.z());
        }
    }
    // The box's corners counterclockwise from (hi.x, hi.y), at 45, 135, 225
    // and 315 degrees about the centre, at the bottom; the top adds 4.
    const long corner[4] = {3, 2, 0, 1};
    const auto hole = [n](int k, long j) { return 8 + k * n + j % n; };
    // The quarter (0 to 3, from angle 0 counterclockwise) holding the middle
    // of the hole's side j, so that its nearest corner is corner[quarter].
    const auto quarter = [n](long j) { return static_cast<int>((4 * (2 * j + 1)) / (2 * n)); };
    for (long j = 0; j < n; ++j) {
        const int q = quarter(j), before = quarter((j + n - 1) % n);
        for (int k = 0; k < 2; ++k) {
            std::vector<long> side = {hole(k, j + 1), hole(k, j), corner[q] + 4 * k};
            std::vector<long> join = {corner[before] + 4 * k, corner[q] + 4 * k, hole(k, j)};
            if (k == 0) {
                std::swap(side[0], side[1]);
                std::swap(join[0], join[1]);
            }
            m.f.push_back(side);
            if (q != before) {
                m.f.push_back(join);
            }
        }
        // The hole's wall faces its axis.
        m.f.push_back({hole(0, j), hole(1, j), hole(1, j + 1)});
        m.f.push_back({hole(0, j), hole(1, j + 1), hole(0, j + 1)});
    }
    return m;
}

// Turns every vertex by deg degrees about the axis through the centre of
// the mesh's box.
void Turn(Mesh &m, GxVec3 axis, double deg)
{
    GxVec3 lo, hi;
    BoxOf(m, lo, hi);
    const GxVec3 c = (lo + hi) / 2.0;
    axis = axis / axis.GetLength();
    const double a = deg * 3.141592653589793 / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    for (GxVec3 &p : m.v) {
        const GxVec3 d = p - c;
        p = c + d * cs + (axis ^ d) * sn + axis * ((axis * d) * (1.0 - cs));
    }
}

// Reads count numbers from argv at i (advancing i); false when missing.
bool Numbers(int argc, char **argv, int &i, int count, double *out)
{
    for (int k = 0; k < count; ++k, ++i) {
        char *end = nullptr;
        if (i >= argc || (out[k] = std::strtod(argv[i], &end), end == argv[i] || *end != '\0')) {
            return false;
        }
    }
    return true;
}

// The solid named at argv[i] (advancing i past it); false when it cannot
// be made.
bool MakeSolid(Mesh &m, int argc, char **argv, int &i)
{
    const std::string kind = argv[i++];
    double a[7];
    if (kind == "box" || kind == "quadbox") {
        if (!Numbers(argc, argv, i, 6, a)) {
            return false;
        }
        m = MakeBox(GxVec3(a[0], a[1], a[2]), GxVec3(a[3], a[4], a[5]), kind == "quadbox");
        return true;
    }
    if (kind == "gridbox") {
        if (!Numbers(argc, argv, i, 7, a) || a[6] < 1) {
            return false;
        }
        m = MakeGridBox(GxVec3(a[0], a[1], a[2]), GxVec3(a[3], a[4], a[5]), static_cast<long>(a[6]));
        return true;
    }
    if (kind == "sphere") {
        if (!Numbers(argc, argv, i, 5, a) || a[4] < 3) {
            return false;
        }
        m = MakeSphere(GxVec3(a[0], a[1], a[2]), a[3], static_cast<long>(a[4]));
        return true;
    }
    if (kind == "prism") {
        if (!Numbers(argc, argv, i, 6, a) || a[5] < 3) {
            return false;
        }
        m = MakePrism(GxVec3(a[0], a[1], a[2]), a[3], a[4], static_cast<long>(a[5]));
        return true;
    }
    if (kind == "plate") {
        if (!Numbers(argc, argv, i, 7, a) || a[6] < 4) {
            return false;
        }
        m = MakePlate(GxVec3(a[0], a[1], a[2]), GxVec3(a[3], a[4], a[5]), static_cast<long>(a[6]));
        return true;
    }
    if (kind == "cut") {
        Mesh src;
        if (i + 4 > argc || !ReadOff(src, argv[i]) || src.v.empty()) {
            return false;
        }
        const int axis = argv[i + 1][0] - 'x';
        const long k = std::atol(argv[i + 2]);
        const std::string side = argv[i + 3];
        i += 4;
        if (axis < 0 || axis > 2 || k < 0 || k >= static_cast<long>(src.v.size()) ||
            (side != "lower" && side != "upper")) {
            return false;
        }
        GxVec3 lo, hi;
        BoxOf(src, lo, hi);
        (side == "lower" ? hi : lo)[axis] = src.v[static_cast<std::size_t>(k)][axis];
        m = MakeBox(lo, hi, false);
        return true;
    }
    if (kind == "boxof" || kind == "sphereof" || kind == "prismof") {
        // A solid about the box of a mesh: the box itself, or a sphere or
        // prism about its centre reaching f of the way to its sides.
        Mesh src;
        if (i >= argc || !ReadOff(src, argv[i++]) || src.v.empty() ||
            (kind != "boxof" && !Numbers(argc, argv, i, 2, a))) {
            return false;
        }
        GxVec3 lo, hi;
        BoxOf(src, lo, hi);
        const GxVec3 c = (lo + hi) / 2.0, e = (hi - lo) / 2.0;
        if (kind == "boxof") {
            m = MakeBox(lo, hi, false);
        } else if (kind == "sphereof") {
            m = MakeSphere(c, a[0] * e.GetLength(), static_cast<long>(a[1]));
        } else {
            const double r = a[0] * std::min(e.x(), e.y());
            m = MakePrism(c - GxVec3(0, 0, a[0] * e.z()), r, 2.0 * a[0] * e.z(), static_cast<long>(a[1]));
        }
        return a[1] >= 3 || kind == "boxof";
    }
    return ReadOff(m, kind.c_str());
}

// cad_timing -o OUT.off SOLID [turn AX AY AZ DEG] [move DX DY DZ] [slide F T] [scale S] ...
int WriteSolid(int argc, char **argv)
{
    Mesh m;
    int i = 3;
    if (argc < 4 || !MakeSolid(m, argc, argv, i)) {
        std::fprintf(stderr, "Cannot make the solid for %s\n", argv[2]);
        return 1;
    }
    while (i < argc) {
        const std::string what = argv[i++];
        double a[4];
        if (what == "turn" && Numbers(argc, argv, i, 4, a)) {
            Turn(m, GxVec3(a[0], a[1], a[2]), a[3]);
        } else if (what == "move" && Numbers(argc, argv, i, 3, a)) {
            for (GxVec3 &p : m.v) {
                p = p + GxVec3(a[0], a[1], a[2]);
            }
        } else if (what == "slide" && Numbers(argc, argv, i, 2, a) && a[0] >= 0 &&
                   a[0] < static_cast<double>(m.f.size())) {
            // Along the first side of face F: the faces that run along it
            // and their moved copies lie in one plane.
            const std::vector<long> &face = m.f[static_cast<std::size_t>(a[0])];
            const GxVec3 d = (m.v[static_cast<std::size_t>(face[1])] - m.v[static_cast<std::size_t>(face[0])]) * a[1];
            for (GxVec3 &p : m.v) {
                p = p + d;
            }
        } else if (what == "scale" && Numbers(argc, argv, i, 1, a)) {
            for (GxVec3 &p : m.v) {
                p = p * a[0];
            }
        } else {
            std::fprintf(stderr, "Bad transform %s\n", what.c_str());
            return 1;
        }
    }
    if (!WriteOff(m, argv[2])) {
        std::fprintf(stderr, "Cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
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
    if (argc >= 3 && std::strcmp(argv[1], "-o") == 0) {
        return WriteSolid(argc, argv);
    }
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: cad_timing A.off B.off [-d FILE] [and|or|minus ...]\n"
            "       cad_timing -o OUT.off SOLID [turn AX AY AZ DEG] [move DX DY DZ] [slide F T] [scale S] ...\n");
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
