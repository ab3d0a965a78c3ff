// heightprobe_timing.cpp -- the benchmark's helper for heightprobe: makes
// the closed test mesh, and runs heightprobe's stages (load, lattice, rays,
// write) with the time of each, either through the library exactly as the
// program does or through a plain ray caster over a bounding-volume tree of
// the same triangles, the baseline the lattice is measured against.
//
//   heightprobe_timing sphere FILE.stl N          closed bumpy sphere, about
//                                                 4 N^2 triangles, ASCII STL
//   heightprobe_timing lattice FILE.stl NX NY OUT stages through the lattice
//   heightprobe_timing aabb FILE.stl NX NY OUT    stages through the tree
//
// Each run prints one line with the processor seconds of every stage and the
// peak resident memory.
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gxtools.h"
#include "heightprobe_stages.h"

namespace {

// Stage times are the process's processor time, which other work on a
// shared machine disturbs less than the wall clock.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
    }
};

double Seconds(Clock::time_point from)
{
    return Clock::now() - from;
}

long PeakKb()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// A closed sphere of radius about 100 with bumps, n rings by 2n sectors,
// written as ASCII STL through the library.
int MakeSphere(const char *path, int n)
{
    GxShell shl;
    const int sectors = 2 * n;
    auto radius = [](double th, double ph) { return 100.0 * (1.0 + 0.15 * std::sin(5 * th) * std::cos(3 * ph)); };
    std::vector<GxShellVertexHandle> ring((n - 1) * sectors);
    const GxShellVertexHandle south = shl.AddVertexH(GxVec3(0, 0, -radius(GxPi, 0)));
    const GxShellVertexHandle north = shl.AddVertexH(GxVec3(0, 0, radius(0, 0)));
    for (int i = 1; i < n; ++i) {
        const double th = GxPi * i / n;
        for (int k = 0; k < sectors; ++k) {
            const double ph = 2 * GxPi * k / sectors;
            const double r = radius(th, ph);
            ring[(i - 1) * sectors + k] = shl.AddVertexH(
                GxVec3(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th)));
        }
    }
    auto at = [&](int i, int k) { return ring[(i - 1) * sectors + (k % sectors)]; };
    for (int k = 0; k < sectors; ++k) {
        const GxShellVertexHandle top[3] = {north, at(1, k), at(1, k + 1)};
        shl.AddPolygonH(3, top);
        const GxShellVertexHandle bottom[3] = {south, at(n - 1, k + 1), at(n - 1, k)};
        shl.AddPolygonH(3, bottom);
        for (int i = 1; i + 1 < n; ++i) {
            const GxShellVertexHandle a[3] = {at(i, k), at(i + 1, k), at(i + 1, k + 1)};
            const GxShellVertexHandle b[3] = {at(i + 1, k + 1), at(i, k + 1), at(i, k)};
            shl.AddPolygonH(3, a);
            shl.AddPolygonH(3, b);
        }
    }
    return shl.SaveStl(path, "bumpy sphere") == GXOK ? 0 : 1;
}

// ---------------------------------------------------------------------------
// The baseline: a bounding-volume tree over the triangles, median splits on
// the longest axis, leaves of up to four triangles, nearest-child-first
// traversal that stops at boxes beyond the best hit.

struct Tri {
    GxVec3 a, b, c;
};

struct Node {
    double lo[3], hi[3];
    int left;  // child index, or -1 for a leaf
    int first; // leaf: first triangle; inner: right child
    int count;
};

class Aabb {
public:
    explicit Aabb(std::vector<Tri> &&triangles) : tri(std::move(triangles))
    {
        order.resize(tri.size());
        centre.resize(tri.size());
        for (size_t i = 0; i < tri.size(); ++i) {
            order[i] = static_cast<int>(i);
            centre[i] = (tri[i].a + tri[i].b + tri[i].c) / 3.0;
        }
        nodes.reserve(2 * tri.size() / 4 + 2);
        Build();
        std::vector<Tri> sorted(tri.size());
        for (size_t i = 0; i < tri.size(); ++i) {
            sorted[i] = tri[order[i]];
        }
        tri.swap(sorted);
        std::vector<int>().swap(order);
        std::vector<GxVec3>().swap(centre);
    }

    // The nearest crossing of the ray ahead of org, as heightprobe wants it.
    bool FirstHit(GxVec3 &p, const GxVec3 &org, const GxVec3 &dir) const
    {
        const double inv[3] = {1.0 / dir.x(), 1.0 / dir.y(), 1.0 / dir.z()};
        double best = INFINITY;
        int stack[64];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node &nd = nodes[stack[--top]];
            if (Enter(nd, org, inv) >= best) {
                continue;
            }
            if (nd.left < 0) {
                for (int i = nd.first; i < nd.first + nd.count; ++i) {
                    Hit(tri[i], org, dir, best);
                }
                continue;
            }
            const int l = nd.left, r = nd.first;
            const double tl = Enter(nodes[l], org, inv), tr = Enter(nodes[r], org, inv);
            const int nearer = tl <= tr ? l : r, farther = tl <= tr ? r : l;
            stack[top++] = farther;
            stack[top++] = nearer;
        }
        if (best == INFINITY) {
            return false;
        }
        p = org + best * dir;
        return true;
    }

private:
    void Build()
    {
        struct Job {
            int node, from, to;
        };
        std::vector<Job> jobs;
        nodes.push_back(Node());
        jobs.push_back({0, 0, static_cast<int>(tri.size())});
        while (!jobs.empty()) {
            const Job job = jobs.back();
            jobs.pop_back();
            Node nd;
            for (int k = 0; k < 3; ++k) {
                nd.lo[k] = INFINITY;
                nd.hi[k] = -INFINITY;
            }
            for (int i = job.from; i < job.to; ++i) {
                for (const GxVec3 *v : {&tri[order[i]].a, &tri[order[i]].b, &tri[order[i]].c}) {
                    for (int k = 0; k < 3; ++k) {
                        nd.lo[k] = std::min(nd.lo[k], (*v)[k]);
                        nd.hi[k] = std::max(nd.hi[k], (*v)[k]);
                    }
                }
            }
            if (job.to - job.from <= 4) {
                nd.left = -1;
                nd.first = job.from;
                nd.count = job.to - job.from;
                nodes[job.node] = nd;
                continue;
            }
            int axis = 0;
            for (int k = 1; k < 3; ++k) {
                if (nd.hi[k] - nd.lo[k] > nd.hi[axis] - nd.lo[axis]) {
                    axis = k;
                }
            }
            const int mid = (job.from + job.to) / 2;
            std::nth_element(order.begin() + job.from, order.begin() + mid, order.begin() + job.to,
                             [&](int a, int b) { return centre[a][axis] < centre[b][axis]; });
            nd.left = static_cast<int>(nodes.size());
            nd.first = nd.left + 1;
            nd.count = 0;
            nodes[job.node] = nd;
            nodes.push_back(Node());
            nodes.push_back(Node());
            jobs.push_back({nd.left, job.from, mid});
            jobs.push_back({nd.first, mid, job.to});
        }
    }

    // The ray parameter where the ray enters the box, or infinity.
    static double Enter(const Node &nd, const GxVec3 &org, const double inv[3])
    {
        double t0 = -GxTolerance, t1 = INFINITY;
        for (int k = 0; k < 3; ++k) {
            double a = (nd.lo[k] - org[k]) * inv[k], b = (nd.hi[k] - org[k]) * inv[k];
            if (std::isnan(a) || std::isnan(b)) {
                // Parallel to the slab: inside it or not at all.
                if (org[k] < nd.lo[k] - GxTolerance || org[k] > nd.hi[k] + GxTolerance) {
                    return INFINITY;
                }
                continue;
            }
            if (a > b) {
                std::swap(a, b);
            }
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        return t0 <= t1 + GxTolerance ? t0 : INFINITY;
    }

    // Moller-Trumbore with the edges widened by a relative epsilon.
    static void Hit(const Tri &t, const GxVec3 &org, const GxVec3 &dir, double &best)
    {
        const GxVec3 e1 = t.b - t.a, e2 = t.c - t.a;
        const GxVec3 q = dir ^ e2;
        const double det = e1 * q;
        if (std::fabs(det) < 1e-300) {
            return;
        }
        const double f = 1.0 / det;
        const GxVec3 s = org - t.a;
        const double u = f * (s * q);
        const double eps = 1e-9;
        if (u < -eps || u > 1.0 + eps) {
            return;
        }
        const GxVec3 r = s ^ e1;
        const double v = f * (dir * r);
        if (v < -eps || u + v > 1.0 + eps) {
            return;
        }
        const double d = f * (e2 * r);
        if (d > -GxTolerance && d < best) {
            best = d;
        }
    }

    std::vector<Tri> tri;
    std::vector<int> order;
    std::vector<GxVec3> centre;
    std::vector<Node> nodes;
};

// The shell's polygons as triangles (fans for larger polygons).
std::vector<Tri> Triangles(const GxShell &shl)
{
    std::vector<Tri> out;
    out.reserve(shl.GetNumPolygon());
    GxArray<GxVec3, 4> pos;
    for (GxShellPolygonHandle plHd : shl.AllPolygon()) {
        if (shl.GetVertexListOfPolygon(pos, plHd) != GXOK) {
            continue;
        }
        for (long i = 1; i + 1 < pos.GetN(); ++i) {
            out.push_back({pos[0], pos[i], pos[i + 1]});
        }
    }
    return out;
}

int Usage()
{
    fputs("usage: heightprobe_timing sphere FILE.stl N\n"
          "       heightprobe_timing lattice|aabb FILE.stl NX NY OUT.grd\n",
          stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "sphere") == 0) {
        return MakeSphere(argv[2], std::atoi(argv[3]));
    }
    if (argc != 6) {
        return Usage();
    }
    const bool lattice = std::strcmp(argv[1], "lattice") == 0;
    if (!lattice && std::strcmp(argv[1], "aabb") != 0) {
        return Usage();
    }
    const long long nx = std::atoll(argv[3]), ny = std::atoll(argv[4]);

    // Library messages would mix with the timing lines.
    GxPrintf::masterSwitch = GXFALSE;
    GxTurnOffErrorOutput();
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;

    auto t = Clock::now();
    GxShell shell;
    if (shell.LoadStl(argv[2]) != GXOK || shell.GetNumPolygon() == 0) {
        fprintf(stderr, "Cannot read %s\n", argv[2]);
        return 1;
    }
    GxMatrix4x4 turn(GXTRUE);
    heightprobe::TurnShell(shell, turn);
    const double load = Seconds(t);

    GxVec3 min, max;
    shell.GetBoundingBox(min, max);
    const heightprobe::RayGrid grid(nx, ny, min, max);
    std::vector<GxVec3> points;
    double build = 0.0, rays = 0.0;
    if (lattice) {
        t = Clock::now();
        GxShellLattice lat(256);
        if (lat.SetDomain(shell, shell.GetNumPolygon() + 1) != GXOK) {
            fprintf(stderr, "Cannot build the lattice\n");
            return 1;
        }
        build = Seconds(t);
        t = Clock::now();
        heightprobe::CastRays(grid, lat, points);
        rays = Seconds(t);
    } else {
        t = Clock::now();
        const Aabb tree(Triangles(shell));
        build = Seconds(t);
        t = Clock::now();
        heightprobe::CastRays(
            grid, [&tree](GxVec3 &p, const GxVec3 &org, const GxVec3 &dir) { return tree.FirstHit(p, org, dir); },
            points);
        rays = Seconds(t);
    }

    t = Clock::now();
    {
        GxOutputFile out(argv[5]);
        if (out.IsOpen()) {
            out.File().SetBuffer(heightprobe::outputBufferSize);
        }
        if (!out.IsOpen() || heightprobe::WriteGrid(out.Get(), nx, ny, points, turn) != GXOK || out.Commit() != GXOK) {
            fprintf(stderr, "Cannot write %s\n", argv[5]);
            return 1;
        }
    }
    const double write = Seconds(t);
    printf("%-8s load %7.3f  %-7s %7.3f  rays %7.3f  write %7.3f  total %7.3f s  peak %7.1f MB\n", argv[1], load,
           lattice ? "lattice" : "tree", build, rays, write, load + build + rays + write, PeakKb() / 1024.0);
    return 0;
}
