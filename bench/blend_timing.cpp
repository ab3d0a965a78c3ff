// blend_timing.cpp -- times the Boolean blend of two closed spheres of about
// n triangles each, of radius 10, their centres apart by 0.7 radii so that a band of
// triangles meets: the mix alone, then intersection, union and difference.
// Prints on the standard error stream one line per operation with its
// seconds, the polygon count, the enclosed volume next to that of the smooth
// spheres' lens or union, and the edges not matched by an opposite edge; the
// library's own messages stay on the standard output.
// With "prism", the same for a prism whose two caps are regular n-gons (few
// but large polygons) and a box that cuts through one cap and the sides.
// Run by bench/blend.sh.
// Usage: blend_timing <triangles per sphere>
//        blend_timing prism <vertices per cap>
#include "gxtools.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A closed sphere of radius rad and about nTri triangles centred at c, wound
// outward.
void MakeSphere(GxShell &s, long nTri, const GxVec3 &c, double rad)
{
    const int nLat = static_cast<int>(std::sqrt(nTri / 2.0)) + 1;
    const int nLon = nLat;
    const auto at = [&](int i, int j) {
        const double th = GxPi * i / nLat, ph = 2 * GxPi * j / nLon;
        return c + rad * GxVec3(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    };
    std::vector<GxShellVertexHandle> v;
    v.push_back(s.AddVertexH(at(0, 0)));
    for (int i = 1; i < nLat; ++i)
        for (int j = 0; j < nLon; ++j)
            v.push_back(s.AddVertexH(at(i, j)));
    v.push_back(s.AddVertexH(at(nLat, 0)));
    const auto idx = [&](int i, int j) -> GxShellVertexHandle {
        if (i == 0)
            return v.front();
        if (i == nLat)
            return v.back();
        return v[static_cast<std::size_t>(1 + (i - 1) * nLon + (j % nLon))];
    };
    for (int i = 0; i < nLat; ++i)
        for (int j = 0; j < nLon; ++j) {
            const GxShellVertexHandle a = idx(i, j), b = idx(i + 1, j), d = idx(i + 1, j + 1), e = idx(i, j + 1);
            if (i > 0) {
                const GxShellVertexHandle t[3] = {a, b, e};
                s.AddPolygonH(3, t);
            }
            if (i + 1 < nLat) {
                const GxShellVertexHandle t[3] = {b, d, e};
                s.AddPolygonH(3, t);
            }
        }
}

// A closed prism of radius rad about the z axis from z0 to z1, its caps
// regular n-gons, wound outward.
void MakePrism(GxShell &s, long n, double rad, double z0, double z1)
{
    std::vector<GxShellVertexHandle> lo, hi;
    for (long i = 0; i < n; ++i) {
        const double a = 2 * GxPi * i / n;
        lo.push_back(s.AddVertexH(GxVec3(rad * std::cos(a), rad * std::sin(a), z0)));
        hi.push_back(s.AddVertexH(GxVec3(rad * std::cos(a), rad * std::sin(a), z1)));
    }
    const std::vector<GxShellVertexHandle> bottom(lo.rbegin(), lo.rend());
    s.AddPolygonH(n, bottom.data());
    s.AddPolygonH(n, hi.data());
    for (long i = 0; i < n; ++i) {
        const GxShellVertexHandle q[4] = {lo[i], lo[(i + 1) % n], hi[(i + 1) % n], hi[i]};
        s.AddPolygonH(4, q);
    }
}

// A closed box from lo to hi, wound outward.
void MakeBox(GxShell &s, const GxVec3 &lo, const GxVec3 &hi)
{
    GxShellVertexHandle v[8];
    for (int k = 0; k < 8; ++k)
        v[k] = s.AddVertexH(GxVec3(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(), k & 4 ? hi.z() : lo.z()));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &f : faces) {
        const GxShellVertexHandle q[4] = {v[f[0]], v[f[1]], v[f[2]], v[f[3]]};
        s.AddPolygonH(4, q);
    }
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

// Blends a and b by the four operations, one line each, with the volume
// each should enclose (of the shapes named by `shapes`).
void TimeOperations(const GxShell &a, const GxShell &b, double both, double volA, double volB, const char *shapes)
{
    const struct {
        GXBOOLEANOPERATION op;
        const char *name;
        double exact;
    } ops[4] = {{GXBOOLEANMIX, "mix", 0.0},
                {GXBOOLEANAND, "and", both},
                {GXBOOLEANOR, "or", volA + volB - both},
                {GXBOOLEANMINUS, "minus", volA - both}};
    for (const auto &o : ops) {
        GxShell r;
        GxPrintf::masterSwitch = GXFALSE;
        const auto t0 = std::chrono::steady_clock::now();
        const GXRESULT res = GxBlendShell(r, a, b, o.op);
        const double secs = Seconds(t0);
        GxPrintf::masterSwitch = GXTRUE;
        std::fprintf(stderr, "%-6s %.3f s  result %s  %ld polygons  volume %.4f (%s %.4f)  open edges %ld\n", o.name,
                     secs, res == GXOK ? "GXOK" : "GXERR", r.GetNumPolygon(), Volume(r), shapes, o.exact, OpenEdges(r));
    }
}

// The prism of radius 1 from z = -1 to 1 with caps of n vertices against the
// box [-0.5, 0.5] x [-0.5, 0.5] x [-2, 2], which runs through both caps: each
// cap is cut by the box's sides and cuts them in turn, so the large caps are
// handed to the cutting again and again.
void TimePrism(long n)
{
    GxShell a, b;
    MakePrism(a, n, 1.0, -1.0, 1.0);
    MakeBox(b, GxVec3(-0.5, -0.5, -2), GxVec3(0.5, 0.5, 2));
    std::fprintf(stderr, "prism with caps of %ld vertices (volume %.4f) and a box (volume %.4f)\n", n, Volume(a),
                 Volume(b));
    // The part of the box inside the prism: 1 by 1 by 2.
    TimeOperations(a, b, 2.0, Volume(a), Volume(b), "exact");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::string(argv[1]) == "prism") {
        TimePrism(std::atol(argv[2]));
        return 0;
    }
    const long n = argc > 1 ? std::atol(argv[1]) : 10000;
    // Radius 10: the thin triangles around the poles of a fine sphere keep
    // areas well above the absolute tolerance.
    const double rad = 10.0, d = 0.7 * rad;
    GxShell a, b;
    MakeSphere(a, n, GxVec3(0, 0, 0), rad);
    MakeSphere(b, n, GxVec3(d, 0.123, 0.071), rad);
    const double lens = GxPi * (4 * rad + d) * (2 * rad - d) * (2 * rad - d) / 12.0;
    const double ball = 4.0 * GxPi * rad * rad * rad / 3.0;
    std::fprintf(stderr, "spheres of %ld triangles each (volume %.2f, exact %.2f)\n", a.GetNumPolygon(), Volume(a),
                 ball);
    TimeOperations(a, b, lens, ball, ball, "smooth spheres");
    return 0;
}
