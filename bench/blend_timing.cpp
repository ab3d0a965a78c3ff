// blend_timing.cpp -- times the Boolean blend of two closed spheres of about
// n triangles each, of radius 10, their centres apart by 0.7 radii so that a band of
// triangles meets: the mix alone, then intersection, union and difference.
// Given an STL file of a closed sphere around the origin instead (such as a
// UV sphere), the second sphere is a copy of it turned by 0.5 radians about
// the x axis and moved by 0.7 of its radius. With "prism", a prism whose two
// caps are regular n-gons (few but large polygons) and a box that cuts
// through both caps and the sides; with "prism-bottom", the same prism and a
// wide box whose bottom face every side of the prism cuts. Prints on the standard error stream one
// line per operation with its seconds, split into the mix and the selection
// that follows it (with the merges that end it), the polygon count, the
// enclosed volume next to the one it should have, and the edges not matched
// by an opposite edge; the library's own messages stay on the standard
// output. With "sliver-hole", only the closing of the seams is timed, on a
// closed sphere of 160k triangles beside a sliver hole 4 tolerances wide of
// n segments each way, with the rounds it took and the edges left open.
// Run by bench/blend.sh.
// Usage: blend_timing <triangles per sphere | sphere.stl> [and|or|minus ...]
//        blend_timing prism <vertices per cap> [and|or|minus ...]
//        blend_timing prism-bottom <vertices per cap> [and|or|minus ...]
//        blend_timing star-flush <outline vertices> [and|or|minus ...]
//        blend_timing sliver-hole <segments>
//   (the operations to time after the mix; all when none is named)
#include "gxshellblend_internal.h"
#include "gxtools.h"
#include "shell_measures.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A closed prism about the z axis from z0 to z1 whose outline is a zigzag
// star of n vertices, alternately at radius 1 and 0.6 (a gear or lettering
// as a CAD export writes it), all of it triangles: each cap a fan from a
// vertex at its centre, each side two triangles. Wound outward.
void MakeStarPrism(GxShell &s, long n, double z0, double z1)
{
    std::vector<GxShellVertexHandle> lo, hi;
    for (long i = 0; i < n; ++i) {
        const double a = 2 * GxPi * i / n, r = (i % 2 == 0) ? 1.0 : 0.6;
        lo.push_back(s.AddVertexH(GxVec3(r * std::cos(a), r * std::sin(a), z0)));
        hi.push_back(s.AddVertexH(GxVec3(r * std::cos(a), r * std::sin(a), z1)));
    }
    const GxShellVertexHandle cLo = s.AddVertexH(GxVec3(0, 0, z0)), cHi = s.AddVertexH(GxVec3(0, 0, z1));
    for (long i = 0; i < n; ++i) {
        const long j = (i + 1) % n;
        const GxShellVertexHandle t[4][3] = {
            {cLo, lo[j], lo[i]}, {cHi, hi[i], hi[j]}, {lo[i], lo[j], hi[j]}, {lo[i], hi[j], hi[i]}};
        for (const auto &q : t)
            s.AddPolygonH(3, q);
    }
}

// Twice the area of the part of the zigzag star of n vertices (as
// MakeStarPrism lays it out) where x < cut: the star clipped by that line.
double StarAreaBelow(long n, double cut)
{
    std::vector<GxVec2> p, q;
    for (long i = 0; i < n; ++i) {
        const double a = 2 * GxPi * i / n, r = (i % 2 == 0) ? 1.0 : 0.6;
        p.push_back(GxVec2(r * std::cos(a), r * std::sin(a)));
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const GxVec2 &a = p[i], &b = p[(i + 1) % p.size()];
        if (a.x() < cut)
            q.push_back(a);
        if ((a.x() < cut) != (b.x() < cut))
            q.push_back(a + (b - a) * ((cut - a.x()) / (b.x() - a.x())));
    }
    double twice = 0.0;
    for (std::size_t i = 0; i < q.size(); ++i)
        twice += q[i] ^ q[(i + 1) % q.size()];
    return twice;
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

// True when name ends in ".stl" (any case).
bool IsStlName(const char *name)
{
    const std::size_t n = std::strlen(name);
    return n > 4 && (std::strcmp(name + n - 4, ".stl") == 0 || std::strcmp(name + n - 4, ".STL") == 0);
}

// Reads the STL file into a and makes b a copy of it turned by 0.5 radians
// about the x axis and moved by offShare of its radius; the radius is half
// the box's width along x. False when the file cannot be read or holds no
// polygon.
bool LoadSpheres(GxShell &a, GxShell &b, double &rad, const char *fName, double offShare)
{
    GxPrintf::masterSwitch = GXFALSE;
    const GXRESULT loaded = a.LoadStl(fName);
    GxPrintf::masterSwitch = GXTRUE;
    if (loaded != GXOK || a.GetNumPolygon() == 0) {
        return false;
    }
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

// Whether the operation is to be timed: every one when no name is given
// from argv[firstOp] on.
bool Wanted(int argc, char **argv, int firstOp, const char *name)
{
    if (argc <= firstOp) {
        return true;
    }
    for (int i = firstOp; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}

// Times the mix of a and b and each wanted selection after it, one line
// each, with the volume each result should enclose (of the shapes named by
// `shapes`): both is the volume of the intersection.
void TimeOperations(int argc, char **argv, int firstOp, const GxShell &a, const GxShell &b, double both, double volA,
                    double volB, const char *shapes)
{
    // Each operation is the mix followed by its selection (GxBlendShell does
    // just that), timed apart.
    const struct {
        const char *name;
        GXRESULT (*select)(GxShell &, const GxShell &, const GxShell &);
        double exact;
    } ops[4] = {{"mix", nullptr, 0.0},
                {"and", GxBlendAnd, both},
                {"or", GxBlendOr, volA + volB - both},
                {"minus", GxBlendMinus, volA - both}};
    for (const auto &o : ops) {
        if (o.select != nullptr && !Wanted(argc, argv, firstOp, o.name)) {
            continue;
        }
        GxShell r;
        GxPrintf::masterSwitch = GXFALSE;
        const auto t0 = std::chrono::steady_clock::now();
        GXRESULT res = GxBlendShell(r, a, b, GXBOOLEANMIX);
        const double mixSecs = Seconds(t0);
        const auto t1 = std::chrono::steady_clock::now();
        if (res == GXOK && o.select != nullptr) {
            res = o.select(r, a, b);
        }
        const double selectSecs = Seconds(t1);
        GxPrintf::masterSwitch = GXTRUE;
        std::fprintf(stderr,
                     "%-6s %.3f s (mix %.3f s, selection %.3f s)  result %s  %ld polygons  volume %.6f (%s "
                     "%.6f)  open edges %ld\n",
                     o.name, mixSecs + selectSecs, mixSecs, selectSecs, res == GXOK ? "GXOK" : "GXERR",
                     r.GetNumPolygon(), Volume(r), shapes, o.exact, OpenEdges(r));
    }
}

// The prism of radius 1 from z = -1 to 1 with caps of n vertices against a
// box from lo to hi, whose part in common with the prism has the volume
// both; what names the box in the heading line.
void TimePrismAndBox(int argc, char **argv, long n, const GxVec3 &lo, const GxVec3 &hi, const char *what, double both)
{
    GxShell a, b;
    MakePrism(a, n, 1.0, -1.0, 1.0);
    MakeBox(b, lo, hi);
    std::fprintf(stderr, "prism with caps of %ld vertices (volume %.4f) and %s (volume %.4f)\n", n, Volume(a), what,
                 Volume(b));
    TimeOperations(argc, argv, 3, a, b, both, Volume(a), Volume(b), "exact");
}

// The box [-0.5, 0.5] x [-0.5, 0.5] x [-2, 2] runs through both caps: each
// cap is cut by the box's sides and cuts them in turn, so the large caps are
// handed to the cutting again and again. The part of the box inside the
// prism is 1 by 1 by 2.
void TimePrism(int argc, char **argv, long n)
{
    TimePrismAndBox(argc, argv, n, GxVec3(-0.5, -0.5, -2), GxVec3(0.5, 0.5, 2), "a box", 2.0);
}

// The box [-2, 2] x [-2, 2] x [0, 2], whose bottom face every side of the
// prism crosses: each side's plane cuts that face's pieces across, so the
// vertices made on their edges number about n^2. The part of the prism
// inside the box is its upper half.
void TimePrismBottom(int argc, char **argv, long n)
{
    TimePrismAndBox(argc, argv, n, GxVec3(-2, -2, 0), GxVec3(2, 2, 2), "a box over its upper half",
                    0.5 * n * std::sin(2 * GxPi / n));
}

// A zigzag star prism of n outline vertices (4n triangles) from z = -1 to 1
// and a box flush with its bounding box on five sides that cuts it at
// x = 0.13: the box's top and bottom faces lie in the planes of the caps'
// n triangles each, the case of a CAD part cut by a box around it.
void TimeStarFlush(int argc, char **argv, long n)
{
    GxShell a, b;
    MakeStarPrism(a, n, -1.0, 1.0);
    GxVec3 lo, hi;
    a.GetBoundingBox(lo, hi);
    const double cut = 0.13;
    MakeBox(b, lo, GxVec3(cut, hi.y(), hi.z()));
    std::fprintf(stderr, "star prism of %ld triangles (volume %.4f) and a box flush with it cutting at x = %.2f\n",
                 a.GetNumPolygon(), Volume(a), cut);
    TimeOperations(argc, argv, 3, a, b, StarAreaBelow(n, cut), StarAreaBelow(n, 2.0), Volume(b), "exact");
}

// Beside a closed sphere of 160k triangles, a hole 4 tolerances wide and n
// segments of 6 tolerances long each way: two fans of triangles from the
// two sides meet across it, their far sides closed by a flat
// quadrilateral. The seams are closed as a Boolean result's are.
void TimeSliverHole(long n)
{
    GxShell s;
    MakeSphere(s, 160000, GxVec3(0, 0, 0), 10.0);
    const double t = GxTolerance;
    const GxVec3 o(20, 0, 0);
    std::vector<GxShellVertexHandle> x, y;
    for (long i = 0; i <= n; ++i)
        x.push_back(s.AddVertexH(o + GxVec3(6 * t * i, 0, 0)));
    y.push_back(x.front());
    for (long i = 1; i < n; ++i)
        y.push_back(s.AddVertexH(o + GxVec3(6 * t * i, -4 * t, 0)));
    y.push_back(x.back());
    const GxShellVertexHandle p = s.AddVertexH(o + GxVec3(3 * t * n, 1, 0));
    const GxShellVertexHandle q = s.AddVertexH(o + GxVec3(3 * t * n, -1, 0));
    const auto add = [&s](std::vector<GxShellVertexHandle> v, int side) {
        s.GetPolygon(s.AddPolygonH(static_cast<long>(v.size()), v.data()))->freeAttribute2 = side;
    };
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        add({x[i], x[i + 1], p}, 0);
        add({y[i + 1], y[i], q}, 1);
    }
    add({x.front(), p, x.back(), q}, 0);
    const long before = OpenEdges(s);
    const auto t0 = std::chrono::steady_clock::now();
    const int rounds = gxshellblend_detail::CloseSeams(s);
    const double secs = Seconds(t0);
    std::fprintf(stderr, "sliver hole of %ld segments beside %ld polygons: %.3f s, %d rounds, open edges %ld -> %ld\n",
                 n, s.GetNumPolygon(), secs, rounds, before, OpenEdges(s));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "sliver-hole") == 0) {
        TimeSliverHole(std::atol(argv[2]));
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "prism") == 0) {
        TimePrism(argc, argv, std::atol(argv[2]));
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "star-flush") == 0) {
        TimeStarFlush(argc, argv, std::atol(argv[2]));
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "prism-bottom") == 0) {
        TimePrismBottom(argc, argv, std::atol(argv[2]));
        return 0;
    }
    const char *arg = argc > 1 ? argv[1] : "10000";
    GxShell a, b;
    double rad = 10.0;
    if (IsStlName(arg)) {
        if (!LoadSpheres(a, b, rad, arg, 0.7)) {
            std::fprintf(stderr, "Cannot read %s\n", arg);
            return 1;
        }
    } else {
        // Radius 10: the thin triangles around the poles of a fine sphere keep
        // areas well above the absolute tolerance.
        const long n = std::atol(arg);
        MakeSphere(a, n, GxVec3(0, 0, 0), rad);
        MakeSphere(b, n, GxVec3(0.7 * rad, 0.123, 0.071), rad);
    }
    const double d = 0.7 * rad;
    const double lens = GxPi * (4 * rad + d) * (2 * rad - d) * (2 * rad - d) / 12.0;
    const double ball = 4.0 * GxPi * rad * rad * rad / 3.0;
    std::fprintf(stderr, "spheres of %ld triangles each (volume %.2f, exact %.2f)\n", a.GetNumPolygon(), Volume(a),
                 ball);
    TimeOperations(argc, argv, 2, a, b, lens, ball, ball, "smooth spheres");
    return 0;
}
