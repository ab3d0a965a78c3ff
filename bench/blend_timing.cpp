// blend_timing.cpp -- times the Boolean blend of two closed spheres of about
// n triangles each, of radius 10, their centres apart by 0.7 radii so that a band of
// triangles meets: the mix alone, then intersection, union and difference.
// Given an STL file of a sphere of any radius centred at the origin instead
// (such as a UV sphere), the second sphere is a copy of it turned by 0.5
// radians about the x axis and moved by the same share of its radius.
// Prints on the standard error stream one line per operation with its
// seconds, the polygon count, the enclosed volume next to that of the smooth
// spheres' lens or union, and the edges not matched by an opposite edge; the
// library's own messages stay on the standard output.
// Run by bench/blend.sh.
// Usage: blend_timing <triangles per sphere> | blend_timing <sphere.stl>
#include "gxtools.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// Reads the STL file into a with its corners merged and makes b a copy of
// it turned about the x axis and moved by off; the radius is half the box's
// width along x. False when the file cannot be read.
bool LoadSpheres(GxShell &a, GxShell &b, double &rad, const char *fName, double offShare)
{
    if (a.LoadStl(fName) != GXOK || a.GetNumPolygon() == 0)
        return false;
    a.DeleteVertexAtTheSamePosition(32, 32, 32);
    GxVec3 lo, hi;
    a.GetBoundingBox(lo, hi);
    rad = (hi.x() - lo.x()) / 2.0;
    b = a;
    const double c = std::cos(0.5), s = std::sin(0.5);
    const GxVec3 off = rad * GxVec3(offShare, 0.0123, 0.0071);
    for (GxShellVertexHandle h : b.AllVertex()) {
        const GxVec3 p = b.GetVertexPosition(h);
        b.ModifyVertexPosition(h, off + GxVec3(p.x(), c * p.y() - s * p.z(), s * p.y() + c * p.z()));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const char *arg = argc > 1 ? argv[1] : "10000";
    char *end = nullptr;
    const long n = std::strtol(arg, &end, 10);
    // Radius 10: the thin triangles around the poles of a fine sphere keep
    // areas well above the absolute tolerance.
    double rad = 10.0;
    GxShell a, b;
    if (*end == '\0') {
        MakeSphere(a, n, GxVec3(0, 0, 0), rad);
        MakeSphere(b, n, GxVec3(0.7 * rad, 0.123, 0.071), rad);
    } else if (!LoadSpheres(a, b, rad, arg, 0.7)) {
        std::fprintf(stderr, "cannot read %s\n", arg);
        return 1;
    }
    const double d = 0.7 * rad;
    const double lens = GxPi * (4 * rad + d) * (2 * rad - d) * (2 * rad - d) / 12.0;
    const double ball = 4.0 * GxPi * rad * rad * rad / 3.0;
    std::fprintf(stderr, "spheres of %ld triangles each (volume %.2f, exact %.2f)\n", a.GetNumPolygon(), Volume(a),
                 ball);

    const struct {
        GXBOOLEANOPERATION op;
        const char *name;
        double exact;
    } ops[4] = {{GXBOOLEANMIX, "mix", 0.0},
                {GXBOOLEANAND, "and", lens},
                {GXBOOLEANOR, "or", 2 * ball - lens},
                {GXBOOLEANMINUS, "minus", ball - lens}};
    for (const auto &o : ops) {
        GxShell r;
        GxPrintf::masterSwitch = GXFALSE;
        const auto t0 = std::chrono::steady_clock::now();
        const GXRESULT res = GxBlendShell(r, a, b, o.op);
        const double secs = Seconds(t0);
        GxPrintf::masterSwitch = GXTRUE;
        std::fprintf(stderr,
                     "%-6s %.3f s  result %s  %ld polygons  volume %.6f (smooth spheres %.6f)  open edges %ld\n",
                     o.name, secs, res == GXOK ? "GXOK" : "GXERR", r.GetNumPolygon(), Volume(r), o.exact, OpenEdges(r));
    }
    return 0;
}
