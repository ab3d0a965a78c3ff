// latticequery.cpp -- benchmark helper for the lattice's queries: builds a
// mesh of about NTRI triangles (a closed torus unless MESH says otherwise),
// sets a lattice over it and times inside tests and nearest-polygon queries
// at random points of the box, against a plain bounding-volume tree over the
// same triangles as the reference. Also counts heap allocations made during
// the query loops.
//   latticequery [NTRI [NINSIDE [NNEAREST [DUMPFILE [MESH]]]]]
//   (defaults 200000 1000000 100000. With DUMPFILE (- for none), the exact
//   answers of the nearest-polygon queries, of further ones at vertices,
//   edge midpoints, face centres, just off faces, equidistant between
//   neighbouring faces and outside the box, are written there, one line per
//   query, so that two builds can be compared with cmp. MESH is torus (the
//   default), box (a box whose faces are grids of split squares: many exact
//   ties) or terrain (an open height grid); MESH+normals (torus+normals)
//   gives every polygon its stored normal, as an STL file does.)
#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "gxtools.h"

namespace {

std::atomic<long> allocations{0};

} // namespace

void *operator new(std::size_t n)
{
    ++allocations;
    if (void *p = std::malloc(n ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// The replaced operator new above takes its memory from malloc, so free is the
// right release; GCC cannot see the pairing through the replacement and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Tri {
    GxVec3 a, b, c;
};

// Closest point of triangle t to p.
GxVec3 Closest(const GxVec3 &p, const Tri &t)
{
    const GxVec3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0 && d2 <= 0)
        return t.a;
    const GxVec3 bp = p - t.b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0 && d4 <= d3)
        return t.b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return t.a + (d1 / (d1 - d3)) * ab;
    const GxVec3 cp = p - t.c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0 && d5 <= d6)
        return t.c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return t.a + (d2 / (d2 - d6)) * ac;
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return t.b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (t.c - t.b);
    const double den = 1.0 / (va + vb + vc);
    return t.a + (vb * den) * ab + (vc * den) * ac;
}

// A median-split bounding-volume tree over triangles, leaves of up to four.
class Bvh {
public:
    explicit Bvh(std::vector<Tri> t) : tri(std::move(t))
    {
        idx.resize(tri.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = static_cast<int>(i);
        node.reserve(2 * tri.size());
        Build(0, static_cast<int>(tri.size()));
    }
    // Squared distance to the nearest triangle.
    double NearestSq(const GxVec3 &p) const
    {
        double best = 1e300;
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top) {
            const Node &n = node[stack[--top]];
            if (BoxSq(n, p) >= best)
                continue;
            if (n.count) {
                for (int i = n.first; i < n.first + n.count; ++i) {
                    best = std::min(best, (Closest(p, tri[idx[i]]) - p).GetSquareLength());
                }
            } else {
                const double l = BoxSq(node[n.left], p), r = BoxSq(node[n.right], p);
                if (l < r) {
                    stack[top++] = n.right;
                    stack[top++] = n.left;
                } else {
                    stack[top++] = n.left;
                    stack[top++] = n.right;
                }
            }
        }
        return best;
    }
    // Parity of the crossings of the ray from p along +z.
    bool Inside(const GxVec3 &p) const
    {
        int count = 0;
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top) {
            const Node &n = node[stack[--top]];
            if (p.x() < n.lo.x() || p.x() > n.hi.x() || p.y() < n.lo.y() || p.y() > n.hi.y() || p.z() > n.hi.z())
                continue;
            if (n.count) {
                for (int i = n.first; i < n.first + n.count; ++i)
                    count += Crosses(p, tri[idx[i]]) ? 1 : 0;
            } else {
                stack[top++] = n.left;
                stack[top++] = n.right;
            }
        }
        return count % 2 == 1;
    }

private:
    struct Node {
        GxVec3 lo, hi;
        int left, right, first, count;
    };
    std::vector<Tri> tri;
    std::vector<int> idx;
    std::vector<Node> node;

    static double BoxSq(const Node &n, const GxVec3 &p)
    {
        double s = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = p[k] < n.lo[k] ? n.lo[k] - p[k] : (p[k] > n.hi[k] ? p[k] - n.hi[k] : 0.0);
            s += d * d;
        }
        return s;
    }
    static bool Crosses(const GxVec3 &p, const Tri &t)
    {
        const double d1 = (t.b.x() - t.a.x()) * (p.y() - t.a.y()) - (t.b.y() - t.a.y()) * (p.x() - t.a.x());
        const double d2 = (t.c.x() - t.b.x()) * (p.y() - t.b.y()) - (t.c.y() - t.b.y()) * (p.x() - t.b.x());
        const double d3 = (t.a.x() - t.c.x()) * (p.y() - t.c.y()) - (t.a.y() - t.c.y()) * (p.x() - t.c.x());
        if (!((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)))
            return false;
        const GxVec3 nrm = (t.b - t.a) ^ (t.c - t.a);
        const double z = t.a.z() - (nrm.x() * (p.x() - t.a.x()) + nrm.y() * (p.y() - t.a.y())) / nrm.z();
        return z > p.z();
    }
    int Build(int first, int count)
    {
        const int me = static_cast<int>(node.size());
        node.push_back(Node());
        GxVec3 lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
        for (int i = first; i < first + count; ++i) {
            for (const GxVec3 *v : {&tri[idx[i]].a, &tri[idx[i]].b, &tri[idx[i]].c}) {
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], (*v)[k]);
                    hi[k] = std::max(hi[k], (*v)[k]);
                }
            }
        }
        node[me].lo = lo;
        node[me].hi = hi;
        if (count <= 4) {
            node[me].first = first;
            node[me].count = count;
            node[me].left = node[me].right = -1;
            return me;
        }
        const GxVec3 ext = hi - lo;
        const int axis = ext.x() > ext.y() ? (ext.x() > ext.z() ? 0 : 2) : (ext.y() > ext.z() ? 1 : 2);
        const int mid = first + count / 2;
        std::nth_element(idx.begin() + first, idx.begin() + mid, idx.begin() + first + count, [&](int a, int b) {
            return tri[a].a[axis] + tri[a].b[axis] + tri[a].c[axis] < tri[b].a[axis] + tri[b].b[axis] + tri[b].c[axis];
        });
        node[me].count = 0;
        const int l = Build(first, mid - first);
        const int r = Build(mid, first + count - mid);
        node[me].left = l;
        node[me].right = r;
        return me;
    }
};

// Adds the triangle (a, b, c) of the shell's vertices to the shell and to
// the reference list.
void AddTriangle(GxShell &shell, std::vector<Tri> &tri, GxShellVertexHandle a, GxShellVertexHandle b,
                 GxShellVertexHandle c)
{
    const GxShellVertexHandle t[3] = {a, b, c};
    shell.AddPolygonH(3, t);
    tri.push_back(Tri{shell.GetVertexPosition(a), shell.GetVertexPosition(b), shell.GetVertexPosition(c)});
}

// The (k + 1) x (k + 1) grid of vertices vtx (row by row) as k x k squares
// split in two, turned the other way round when flip is set.
void AddQuadGrid(GxShell &shell, std::vector<Tri> &tri, const std::vector<GxShellVertexHandle> &vtx, int k, bool flip)
{
    for (int i = 0; i < k; ++i) {
        for (int j = 0; j < k; ++j) {
            const GxShellVertexHandle a = vtx[static_cast<size_t>(i) * (k + 1) + j];
            const GxShellVertexHandle b = vtx[static_cast<size_t>(i + 1) * (k + 1) + j];
            const GxShellVertexHandle c = vtx[static_cast<size_t>(i + 1) * (k + 1) + j + 1];
            const GxShellVertexHandle d = vtx[static_cast<size_t>(i) * (k + 1) + j + 1];
            if (flip) {
                AddTriangle(shell, tri, a, c, b);
                AddTriangle(shell, tri, a, d, c);
            } else {
                AddTriangle(shell, tri, a, b, c);
                AddTriangle(shell, tri, a, c, d);
            }
        }
    }
}

// A torus whose tube radius waves around the ring, nu x nv quads split in
// two: closed, not convex, uneven.
void BuildTorus(GxShell &shell, std::vector<Tri> &tri, long nTri)
{
    const int nv = std::max(8, static_cast<int>(std::sqrt(nTri / 5.0)));
    const int nu = std::max(8, static_cast<int>(nTri / (2 * nv)));
    std::vector<GxShellVertexHandle> vtx(static_cast<size_t>(nu) * nv);
    for (int i = 0; i < nu; ++i) {
        const double u = 2.0 * M_PI * i / nu;
        for (int j = 0; j < nv; ++j) {
            const double w = 2.0 * M_PI * j / nv;
            const double r = 0.6 + 0.2 * std::sin(7 * u);
            vtx[static_cast<size_t>(i) * nv + j] = shell.AddVertexH(
                GxVec3((2 + r * std::cos(w)) * std::cos(u), (2 + r * std::cos(w)) * std::sin(u), r * std::sin(w)));
        }
    }
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            const GxShellVertexHandle a = vtx[static_cast<size_t>(i) * nv + j];
            const GxShellVertexHandle b = vtx[static_cast<size_t>((i + 1) % nu) * nv + j];
            const GxShellVertexHandle c = vtx[static_cast<size_t>((i + 1) % nu) * nv + (j + 1) % nv];
            const GxShellVertexHandle d = vtx[static_cast<size_t>(i) * nv + (j + 1) % nv];
            AddTriangle(shell, tri, a, b, c);
            AddTriangle(shell, tri, a, c, d);
        }
    }
}

// The box [0, 4] x [0, 3] x [0, 2], each face an even grid of squares split
// in two: coplanar neighbours and shared corners give many exact ties.
void BuildBox(GxShell &shell, std::vector<Tri> &tri, long nTri)
{
    const int k = std::max(1, static_cast<int>(std::sqrt(nTri / 12.0)));
    const double ext[3] = {4.0, 3.0, 2.0};
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            std::vector<GxShellVertexHandle> vtx(static_cast<size_t>(k + 1) * (k + 1));
            for (int i = 0; i <= k; ++i) {
                for (int j = 0; j <= k; ++j) {
                    GxVec3 p(0, 0, 0);
                    p[axis] = side * ext[axis];
                    p[u] = ext[u] * i / k;
                    p[v] = ext[v] * j / k;
                    vtx[static_cast<size_t>(i) * (k + 1) + j] = shell.AddVertexH(p);
                }
            }
            AddQuadGrid(shell, tri, vtx, k, side == 0);
        }
    }
}

// A height grid over [0, 8] x [0, 8]: an open, wavy terrain.
void BuildTerrain(GxShell &shell, std::vector<Tri> &tri, long nTri)
{
    const int k = std::max(2, static_cast<int>(std::sqrt(nTri / 2.0)));
    std::vector<GxShellVertexHandle> vtx(static_cast<size_t>(k + 1) * (k + 1));
    for (int i = 0; i <= k; ++i) {
        for (int j = 0; j <= k; ++j) {
            const double x = 8.0 * i / k, y = 8.0 * j / k;
            vtx[static_cast<size_t>(i) * (k + 1) + j] =
                shell.AddVertexH(GxVec3(x, y, 0.5 * std::sin(1.3 * x) * std::cos(0.9 * y) + 0.1 * x));
        }
    }
    AddQuadGrid(shell, tri, vtx, k, false);
}

// The bits of x as hex, so that answers compare exactly.
unsigned long long Bits(double x)
{
    unsigned long long b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Writes the polygon slot, the distance and the nearest point of each query
// at the given points and at points placed on and between the triangles,
// with and without high precision.
void WriteNearestAnswers(const char *path, const GxShellLattice &lat, const std::vector<Tri> &tri,
                         const std::vector<GxVec3> &random, const GxVec3 &lo, const GxVec3 &hi)
{
    std::vector<GxVec3> pts(random);
    const GxVec3 mid = (lo + hi) / 2.0;
    for (size_t i = 0; i < random.size(); i += 10) {
        pts.push_back(mid + 3.0 * (random[i] - mid));
    }
    for (size_t i = 0; i + 1 < tri.size(); i += 7) {
        const Tri &t = tri[i], &u = tri[i + 1];
        GxVec3 n = (t.b - t.a) ^ (t.c - t.a), m = (u.b - u.a) ^ (u.c - u.a);
        n.Normalize();
        m.Normalize();
        const GxVec3 ct = (t.a + t.b + t.c) / 3.0, cu = (u.a + u.b + u.c) / 3.0;
        // t and u share the edge a-c: points off it along either side and
        // along the bisector of the two faces lie as near to both.
        const GxVec3 ac = (t.a + t.c) / 2.0;
        pts.push_back(t.a);
        pts.push_back(t.c);
        pts.push_back((t.a + t.b) / 2.0);
        pts.push_back(ac);
        pts.push_back(ct);
        pts.push_back(ct + 0.01 * n);
        pts.push_back(ct - 0.01 * n);
        pts.push_back(ac + 0.01 * (n + m));
        pts.push_back(ac - 0.01 * (n + m));
        pts.push_back((ct + cu) / 2.0 + 0.003 * n);
        pts.push_back(t.a + 0.02 * (n + m));
    }
    FILE *f = std::fopen(path, "w");
    if (!f) {
        std::perror(path);
        return;
    }
    for (int precise = 0; precise < 2; ++precise) {
        for (size_t i = 0; i < pts.size(); ++i) {
            if (precise && i % 5 != 0) {
                continue;
            }
            double d = 0;
            GxVec3 q(0, 0, 0);
            const GxShellPolygonHandle h = precise ? lat.FindNearestPolygonHighPrecision(d, q, pts[i], GXFALSE, 0)
                                                   : lat.FindNearestPolygon(d, q, pts[i], GXFALSE, 0);
            std::fprintf(f, "%d %zu %ld %llx %llx %llx %llx\n", precise, i, static_cast<long>(h.GetRawIndex()), Bits(d),
                         Bits(q.x()), Bits(q.y()), Bits(q.z()));
        }
    }
    std::fclose(f);
    std::printf("nearest answers at %zu points written to %s\n", pts.size(), path);
}

} // namespace

int main(int argc, char **argv)
{
    const long nTri = argc > 1 ? std::atol(argv[1]) : 200000;
    const long nInside = argc > 2 ? std::atol(argv[2]) : 1000000;
    const long nNearest = argc > 3 ? std::atol(argv[3]) : 100000;
    GxPrintf::masterSwitch = GXFALSE;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;

    const std::string kind = argc > 5 ? argv[5] : "torus";
    // "+normals" gives every polygon its stored normal, as an STL file does.
    const std::string::size_type plus = kind.find("+normals");
    const std::string mesh = kind.substr(0, plus);
    GxShell shell;
    std::vector<Tri> tri;
    if (mesh == "box") {
        BuildBox(shell, tri, nTri);
    } else if (mesh == "terrain") {
        BuildTerrain(shell, tri, nTri);
    } else {
        BuildTorus(shell, tri, nTri);
    }
    if (plus != std::string::npos) {
        shell.AutoComputeNormalAll(GXTRUE, GXTRUE);
    }
    printf("triangles %ld\n", shell.GetNumPolygon());

    auto t0 = std::chrono::steady_clock::now();
    GxShellLattice lat(256);
    lat.SetDomain(shell, shell.GetNumPolygon() + 1);
    printf("lattice build        %8.3f s  (%ld x %ld x %ld blocks)\n", Seconds(t0), lat.nBlkX, lat.nBlkY, lat.nBlkZ);
    t0 = std::chrono::steady_clock::now();
    const Bvh bvh(tri);
    printf("reference tree build %8.3f s\n", Seconds(t0));

    GxVec3 lo, hi;
    shell.GetBoundingBox(lo, hi);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u01(0.0, 1.0);
    auto point = [&]() {
        return GxVec3(lo.x() + u01(rng) * (hi.x() - lo.x()), lo.y() + u01(rng) * (hi.y() - lo.y()),
                      lo.z() + u01(rng) * (hi.z() - lo.z()));
    };
    std::vector<GxVec3> pin(static_cast<size_t>(nInside)), pnear(static_cast<size_t>(nNearest));
    for (GxVec3 &p : pin)
        p = point();
    for (GxVec3 &p : pnear)
        p = point();
    // Warm the lattice's reusable scratch before counting allocations.
    for (int i = 0; i < 1000 && i < nInside; ++i) {
        double d;
        GxVec3 q;
        lat.CheckInsideSolid(pin[static_cast<size_t>(i)], GXFALSE);
        lat.FindNearestPolygon(d, q, pin[static_cast<size_t>(i)], GXFALSE, 0);
    }

    long nIn = 0;
    std::vector<char> side(pin.size());
    long before = allocations;
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pin.size(); ++i) {
        side[i] = static_cast<char>(lat.CheckInsideSolid(pin[i], GXFALSE));
        nIn += side[i] == INSIDE ? 1 : 0;
    }
    printf("lattice inside   %8ld queries %8.3f s  (%ld inside, %ld heap allocations)\n", nInside, Seconds(t0), nIn,
           allocations - before);
    long nInRef = 0;
    std::vector<size_t> differ;
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pin.size(); ++i) {
        const bool in = bvh.Inside(pin[i]);
        nInRef += in ? 1 : 0;
        if (in != (side[i] == INSIDE))
            differ.push_back(i);
    }
    printf("tree inside      %8ld queries %8.3f s  (%ld inside)\n", nInside, Seconds(t0), nInRef);
    // Where the two differ (points on or next to the surface), the shell's
    // own ray parity over every polygon judges the lattice; a point that one
    // of them finds on the surface (within the tolerance) is no refutation.
    long wrong = 0, onSurface = 0;
    for (size_t i : differ) {
        const GXSIDE s = shell.CheckInsideSolid(pin[i], nullptr, nullptr, GXFALSE);
        const GXSIDE l = static_cast<GXSIDE>(side[i]);
        if ((s == INSIDE || s == OUTSIDE) && (l == INSIDE || l == OUTSIDE)) {
            wrong += s != l ? 1 : 0;
        } else {
            ++onSurface;
        }
    }
    printf("inside answers differing from the tree %zu: on the surface %ld, refuted by the shell's own test %ld\n",
           differ.size(), onSurface, wrong);

    double sum = 0, sumRef = 0, worst = 0;
    std::vector<double> got(pnear.size());
    before = allocations;
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pnear.size(); ++i) {
        GxVec3 q;
        lat.FindNearestPolygon(got[i], q, pnear[i], GXFALSE, 0);
        sum += got[i];
    }
    printf("lattice nearest  %8ld queries %8.3f s  (%ld heap allocations)\n", nNearest, Seconds(t0),
           allocations - before);
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pnear.size(); ++i) {
        const double d = std::sqrt(bvh.NearestSq(pnear[i]));
        sumRef += d;
        worst = std::max(worst, std::fabs(d - got[i]));
    }
    printf("tree nearest     %8ld queries %8.3f s  (largest difference %.3g)\n", nNearest, Seconds(t0), worst);
    if (argc > 4 && std::strcmp(argv[4], "-") != 0) {
        WriteNearestAnswers(argv[4], lat, tri, pnear, lo, hi);
    }
    return (sum > 0 && sumRef > 0) ? 0 : 1;
}
