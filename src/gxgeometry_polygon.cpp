// gxgeometry_polygon.cpp -- point-in-polygon and point-in-triangle tests and
// the shape measures of one polygon (convexity, separability, areas, largest
// triangle, normal, corner angles, centres, projection matrix).
#include "gxgeometry_polygon.h"

#include "gxgeometry_internal.h"
#include "gxpredefined.h"
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxmatrix.h"
#include "gxwizard.h"

#include <algorithm>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Overloads that let one template serve the 2D and the 3D forms.

// Turn of a corner: the scalar cross product in 2D, the cross vector in 3D.
inline double CornerTurn(const GxVec2 &a, const GxVec2 &b)
{
    return a ^ b;
}
inline GxVec3 CornerTurn(const GxVec3 &a, const GxVec3 &b)
{
    return a ^ b;
}

// The turn c = e_in ^ e_out of a corner is an area; divided by |e_out| it is
// the distance of the corner's previous vertex from the line of the edge
// leaving it. The corner counts when that distance exceeds the tolerance, so
// the answer does not depend on the polygon's size.
inline bool IsSignificantTurn(double c, const GxVec2 &out)
{
    return GxIsAboveTolerance(c / out.GetLength());
}
inline bool IsSignificantTurn(const GxVec3 &c, const GxVec3 &out)
{
    return GxIsAboveTolerance(c.GetLength() / out.GetLength());
}

// Two turns disagree when they point opposite ways.
inline bool TurnsDisagree(double c, double ref)
{
    return c * ref < 0.0;
}
inline bool TurnsDisagree(const GxVec3 &c, const GxVec3 &ref)
{
    return c * ref < 0.0;
}

// A corner of unit edge vectors is bent when their cross product, the sine
// of the corner's turn, reaches GxRelativeTolerance (2D magnitude, 3D
// squared length against its square): a dimensionless bound.
inline bool IsBentTurn(double c)
{
    return !GxIsBelowRelativeTolerance(c);
}
inline bool IsBentTurn(const GxVec3 &c)
{
    return !GxIsCoincidentRelativeSq(c.GetSquareLength());
}

inline GXSIDE SideOfPolygon(const GxVec2 &p, long n, const GxVec2 *v)
{
    return GxCheckInsidePolygon2(p, n, v);
}
inline GXSIDE SideOfPolygon(const GxVec3 &p, long n, const GxVec3 *v)
{
    return GxCheckInsidePolygon3(p, n, v);
}

inline GXPENETRATION SegmentPenetration(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, const GxVec2 &d)
{
    return GxGetLinePenetration2(a, b, c, d);
}
inline GXPENETRATION SegmentPenetration(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c, const GxVec3 &d)
{
    return GxGetLinePenetration3(a, b, c, d);
}

using gxinternal::NextIndex;
using gxinternal::PrevIndex;

// ---------------------------------------------------------------------------
// Triangle sign test shared by both dimensions.

inline bool SameSigns(double c0, double c1, double c2)
{
    return c0 * c1 >= 0.0 && c1 * c2 >= 0.0 && c2 * c0 >= 0.0;
}
inline bool SameSigns(const GxVec3 &c0, const GxVec3 &c1, const GxVec3 &c2)
{
    return c0 * c1 >= 0.0 && c1 * c2 >= 0.0 && c2 * c0 >= 0.0;
}

inline GXBOOL InBetween(const GxVec2 &p, const GxVec2 &a, const GxVec2 &b)
{
    return GxCheckInBetween2(p, a, b);
}
inline GXBOOL InBetween(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b)
{
    return GxCheckInBetween3(p, a, b);
}
inline double LineDistance(const GxVec2 &a, const GxVec2 &b, const GxVec2 &p)
{
    return GxGetPointLineDistance2(a, b, p);
}
inline double LineDistance(const GxVec3 &a, const GxVec3 &b, const GxVec3 &p)
{
    return GxGetPointLineDistance3(a, b, p);
}

template <class V>
GXSIDE InsideTriangle(const V &p, const V *tri)
{
    if (p == tri[0] || p == tri[1] || p == tri[2]) {
        return BOUNDARY;
    }
    for (int k = 0; k < 3; ++k) {
        const V &a = tri[k];
        const V &b = tri[(k + 1) % 3];
        // An edge whose ends coincide is a point; it was tested as a vertex.
        if (a == b) {
            continue;
        }
        if (InBetween(p, a, b) == GXTRUE && LineDistance(a, b, p) <= GxTolerance) {
            return BOUNDARY;
        }
    }
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[2] == tri[0]) {
        return OUTSIDE;
    }
    const V a0 = tri[0] - p, a1 = tri[1] - p, a2 = tri[2] - p;
    return SameSigns(a0 ^ a1, a1 ^ a2, a2 ^ a0) ? INSIDE : OUTSIDE;
}

// ---------------------------------------------------------------------------
// Ray casting of the 2D polygon test.

constexpr int kListedEdgeMax = 4;
constexpr int kRayTryCount = 256;
constexpr double kRayTurn = 1.605702911834783; // 92 degrees
constexpr double kNearEndRatioSq = 1.0 / 10000.0;
constexpr double kShortEdgeRatio = 1.0 / 100.0;

struct ListedEdge {
    long index;
    double length;
};

// Keeps the longest edges seen so far, longest first; among equal lengths
// the edge seen first stays ahead.
void RememberLongEdge(ListedEdge *list, int &count, long index, double length)
{
    int pos = 0;
    while (pos < count && !(list[pos].length < length)) {
        ++pos;
    }
    if (pos >= kListedEdgeMax) {
        return;
    }
    const int last = count < kListedEdgeMax ? count : kListedEdgeMax - 1;
    for (int k = last; k > pos; --k) {
        list[k] = list[k - 1];
    }
    list[pos] = ListedEdge{index, length};
    if (count < kListedEdgeMax) {
        ++count;
    }
}

enum class RayAnswer { Inside, Outside, Boundary, Abandoned };

// What the rays of the 2D inside test take from the polygon: its longest
// edges, towards whose middles the first rays go, and the square of the
// length below which an edge is too short for a ray to cross.
struct RaySetUp {
    long longest[kListedEdgeMax];
    int nLongest;
    double shortEdgeSq;
};

// The longest edges (the edges taken in the order n-1, 0, 1, ..., n-2) and
// the short-edge bound, a hundredth of the mean edge.
void SetUpRays(long n, const GxVec2 *v, RaySetUp &s)
{
    ListedEdge listed[kListedEdgeMax];
    int nListed = 0;
    double perimeter = 0.0;
    for (long step = 0; step < n; ++step) {
        const long e = (step == 0) ? n - 1 : step - 1;
        const double length = (v[NextIndex(e, n)] - v[e]).GetLength();
        perimeter += length;
        RememberLongEdge(listed, nListed, e, length);
    }
    for (int t = 0; t < nListed; ++t) {
        s.longest[t] = listed[t].index;
    }
    s.nLongest = nListed;
    const double shortEdge = perimeter / static_cast<double>(n) * kShortEdgeRatio;
    s.shortEdgeSq = shortEdge * shortEdge;
}

// A ray from p along dir, with its unit direction and the step of a unit
// length (as the tolerance measures it) that gives its line.
struct Ray {
    GxVec2 p;
    GxVec2 dir;
    GxVec2 unit;
    GxVec2 step;
};

Ray MakeRay(const GxVec2 &p, const GxVec2 &dir)
{
    const GxVec2 unit = dir / dir.GetLength();
    return Ray{p, dir, unit, unit * GxToleranceUnitLength()};
}

// What one edge does to a ray: nothing, a crossing, or it ends the ray
// (p on the boundary, or a ray to give up).
enum class RayEdge { Nothing, Crossing, Boundary, Abandoned };

// The edge a-b against the ray: gives up on rays that come too close to an
// end of the edge, run along it or cross it where it is very short.
RayEdge MeetEdge(const Ray &r, const GxVec2 &a, const GxVec2 &b, double shortEdgeSq)
{
    const GxVec2 &p = r.p;
    // An edge is passed over only when both its ends lie behind p by more
    // than the tolerance along the ray. With a strict "< 0" an edge through
    // p that stands across the ray could be lost to rounding (both products
    // about -1e-16 once a tilted polygon has been turned flat), and p on
    // it would not be found on the boundary.
    auto behind = [&r](const GxVec2 &q) {
        const double along = (q - r.p) * r.unit;
        return along < 0.0 && GxIsAboveTolerance(along);
    };
    auto onRayLine = [&r](const GxVec2 &q) { return !GxIsAboveTolerance((q - r.p) ^ r.unit); };
    if (p == a || p == b) {
        return RayEdge::Boundary;
    }
    if (behind(a) && behind(b)) {
        return RayEdge::Nothing;
    }
    const GxVec2 ab = b - a;
    const double edgeSq = ab.GetSquareLength();
    if (a == b) {
        return RayEdge::Nothing;
    }
    // The ray's line is given by a step of a unit length (as the
    // tolerance measures it): the intersection's pivot tests then weigh
    // the edge's extent across the ray against the tolerance, not the
    // arbitrary length of dir, and the step itself, a length too, stays
    // far above the tolerance at any scale. They fail when that extent
    // is below the tolerance: the ray runs along or through the edge
    // when both its ends lie within the tolerance of the ray's line (p's
    // own short edge among them), else the edge lies beside it.
    GxVec2 x;
    if (GxGetLineIntersection2(x, p, p + r.step, a, a + ab) != GXOK) {
        if (GxCheckLineOverlap2(p, r.dir, a, ab) == GXTRUE || (onRayLine(a) && onRayLine(b))) {
            return RayEdge::Abandoned;
        }
        return RayEdge::Nothing;
    }
    const GXBOOL between = GxCheckInBetween2(x, a, b);
    if (x == p && between == GXTRUE) {
        return RayEdge::Boundary;
    }
    const bool ahead = (x - p) * r.dir > 0.0;
    if (!ahead) {
        return RayEdge::Nothing;
    }
    // Near an end means within 1/100 of the edge, and at least within
    // the tolerance: on short edges a crossing that close to a vertex
    // could count both edges that meet there, or neither.
    const double nearEndSq = std::max(edgeSq * kNearEndRatioSq, GxToleranceSquare());
    if ((x - a).GetSquareLength() < nearEndSq || (x - b).GetSquareLength() < nearEndSq) {
        return RayEdge::Abandoned;
    }
    if (between == GXTRUE) {
        if (shortEdgeSq > edgeSq) {
            return RayEdge::Abandoned;
        }
        return RayEdge::Crossing;
    }
    return RayEdge::Nothing;
}

// Counts the crossings of the ray with the edges given by index, in the
// order given, as edge(k) yields their ends; stops at the first edge that
// ends the ray.
template <class Edges>
RayAnswer CastRayOver(const Ray &r, const Edges &edges, double shortEdgeSq)
{
    long crossings = 0;
    for (long k : edges) {
        switch (MeetEdge(r, edges.From(k), edges.To(k), shortEdgeSq)) {
        case RayEdge::Boundary: return RayAnswer::Boundary;
        case RayEdge::Abandoned: return RayAnswer::Abandoned;
        case RayEdge::Crossing: ++crossings; break;
        case RayEdge::Nothing: break;
        }
    }
    return (crossings % 2 == 1) ? RayAnswer::Inside : RayAnswer::Outside;
}

// Every edge of the polygon (n, v), in order.
class AllEdges {
public:
    AllEdges(long n, const GxVec2 *v) : n(n), v(v) {}
    class Iterator {
    public:
        explicit Iterator(long k) : k(k) {}
        long operator*() const { return k; }
        Iterator &operator++()
        {
            ++k;
            return *this;
        }
        bool operator!=(const Iterator &o) const { return k != o.k; }

    private:
        long k;
    };
    Iterator begin() const { return Iterator(0); }
    Iterator end() const { return Iterator(n); }
    const GxVec2 &From(long k) const { return v[k]; }
    const GxVec2 &To(long k) const { return v[NextIndex(k, n)]; }

private:
    long n;
    const GxVec2 *v;
};

// The rays of the inside test of p: first towards the middles of the
// longest edges, then at angles turned by 92 degrees after each ray given
// up; cast(ray) counts its crossings. UNKNOWNSIDE, with a warning, when
// every ray was given up.
template <class Cast>
GXSIDE SideByRays(const GxVec2 &p, const GxVec2 *v, long n, const RaySetUp &s, Cast cast)
{
    double angle = 0.0;
    for (int t = 0; t < kRayTryCount; ++t) {
        GxVec2 dir;
        if (t < s.nLongest) {
            const long e = s.longest[t];
            const GxVec2 mid = (v[e] + v[NextIndex(e, n)]) / 2.0;
            if (mid == p) {
                continue;
            }
            dir = mid - p;
        } else {
            dir = GxVec2(std::cos(angle), std::sin(angle));
        }
        switch (cast(MakeRay(p, dir))) {
        case RayAnswer::Inside: return INSIDE;
        case RayAnswer::Outside: return OUTSIDE;
        case RayAnswer::Boundary: return BOUNDARY;
        case RayAnswer::Abandoned: angle += kRayTurn; break;
        }
    }
    GxErrOut("GxCheckInsidePolyg2\nWarning (Probably shrunk polygon)\n");
    return UNKNOWNSIDE;
}

// ---------------------------------------------------------------------------
// Convexity

// Vertex range left after trimming repeated vertices at the ends (each step
// only while more than three vertices remain).
template <class V>
void TrimRepeatedEnds(long &first, long &count, const V *v)
{
    while (count > 3 && v[first] == v[first + 1]) {
        ++first;
        --count;
    }
    while (count > 3 && v[first + count - 1] == v[first + count - 2]) {
        --count;
    }
    if (count > 3 && v[first + count - 1] == v[first]) {
        --count;
    }
}

template <class V>
GXBOOL ConvexByAngle(long n, const V *v)
{
    long first = 0, m = n;
    if (m > 3) {
        TrimRepeatedEnds(first, m, v);
    }
    if (m <= 3) {
        return GXTRUE;
    }
    const V *w = v + first;
    using Turn = decltype(CornerTurn(w[0], w[0]));
    bool haveRef = false;
    Turn ref{};
    // Corners in the order m-1, 0, 1, ..., m-2; a run of equal vertices is one
    // corner, taken at its first vertex with the edge to the next distinct one.
    for (long step = 0; step < m; ++step) {
        const long k = (step == 0) ? m - 1 : step - 1;
        const long prev = PrevIndex(k, m);
        if (w[k] == w[prev]) {
            continue;
        }
        long next = NextIndex(k, m);
        for (long guard = 0; guard < m && w[next] == w[k]; ++guard) {
            next = NextIndex(next, m);
        }
        const V out = w[next] - w[k];
        const Turn c = CornerTurn(w[k] - w[prev], out);
        if (!IsSignificantTurn(c, out)) {
            continue;
        }
        if (!haveRef) {
            ref = c;
            haveRef = true;
        } else if (TurnsDisagree(c, ref)) {
            return GXFALSE;
        }
    }
    return GXTRUE;
}

template <class V>
bool IsBentCorner(long n, const V *v, long i)
{
    V in = v[i] - v[PrevIndex(i, n)];
    V out = v[NextIndex(i, n)] - v[i];
    if (in.Normalize() != GXOK || out.Normalize() != GXOK) {
        return false;
    }
    return IsBentTurn(CornerTurn(in, out));
}

template <class V>
GXBOOL Separatability(long n, const V *v, int i, int j)
{
    if (n <= 3 || i < 0 || j < 0 || i >= n || j >= n || i == j) {
        return GXFALSE;
    }
    if (i == NextIndex(j, n) || j == NextIndex(i, n)) {
        return GXFALSE;
    }
    const V mid = (v[i] + v[j]) / 2.0;
    if (SideOfPolygon(mid, n, v) != INSIDE) {
        return GXFALSE;
    }
    for (long k = 0; k < n; ++k) {
        const GXPENETRATION pen = SegmentPenetration(v[k], v[NextIndex(k, n)], v[i], v[j]);
        if (pen != GXAPART && pen != GXSHAREDENDPOINT) {
            return GXFALSE;
        }
    }
    return GXTRUE;
}

// Whether corner j is excluded as a partner of corner i: itself or a
// neighbour.
inline bool AreNeighbours(long n, long i, long j)
{
    return j == i || j == i - 1 || j == i + 1 || (i == 0 && j == n - 1) || (i == n - 1 && j == 0);
}

template <class V>
GXBOOL ConvexStrict(long n, const V *v, GXBOOL strict)
{
    if (strict != GXTRUE) {
        return ConvexByAngle(n, v);
    }
    if (n <= 3) {
        return GXTRUE;
    }
    if (ConvexByAngle(n, v) != GXTRUE) {
        return GXFALSE;
    }
    for (long i = 0; i < n; ++i) {
        if (!IsBentCorner(n, v, i)) {
            continue;
        }
        for (long j = 0; j < n; ++j) {
            if (AreNeighbours(n, i, j) || !IsBentCorner(n, v, j)) {
                continue;
            }
            if (Separatability(n, v, static_cast<int>(i), static_cast<int>(j)) != GXTRUE) {
                return GXFALSE;
            }
        }
    }
    return GXTRUE;
}

// ---------------------------------------------------------------------------
// Largest triangle

template <class V>
GXRESULT LargestTriangle(const V **tri, long n, const V *v)
{
    if (n < 3 || !v) {
        return GXERR;
    }
    long idx[3] = {0, 1, 2};
    if (n > 3) {
        gxinternal::LargestTriangleIndices(n, v, idx);
    }
    for (int m = 0; m < 3; ++m) {
        tri[m] = v + idx[m];
    }
    return GXOK;
}

template <class V>
GXRESULT LargestTriangleCopy(V *tri, long n, const V *v)
{
    const V *ptr[3];
    if (LargestTriangle(ptr, n, v) != GXOK) {
        return GXERR;
    }
    tri[0] = *ptr[0];
    tri[1] = *ptr[1];
    tri[2] = *ptr[2];
    return GXOK;
}

template <class V>
GXRESULT CenterOfLargestTriangle(V &c, long n, const V *v)
{
    const V *tri[3];
    if (LargestTriangle(tri, n, v) != GXOK) {
        return GXERR;
    }
    c = (*tri[0] + *tri[1] + *tri[2]) / 3.0;
    return GXOK;
}

} // namespace

// ===========================================================================
// Inside tests

GXSIDE GxCheckInsideTriangle2(const GxVec2 &p, const GxVec2 *tri)
{
    return InsideTriangle(p, tri);
}

GXSIDE GxCheckInsideTriangle3(const GxVec3 &p, const GxVec3 *tri)
{
    return InsideTriangle(p, tri);
}

GXSIDE GxCheckInsidePolygon2(const GxVec2 &p, long n, const GxVec2 *v)
{
    if (n <= 0) {
        return OUTSIDE;
    }
    if (n == 3) {
        return GxCheckInsideTriangle2(p, v);
    }

    GxBoundingBoxMaker2 box;
    box.Begin();
    for (long i = 0; i < n; ++i) {
        box.Add(v[i]);
        if (p == v[i]) {
            return BOUNDARY;
        }
    }
    GxVec2 boxMin, boxMax;
    box.Get(boxMin, boxMax);
    if (GxCheckInsideBoundingBox2(p, boxMin, boxMax) != GXTRUE) {
        return OUTSIDE;
    }
    RaySetUp s;
    SetUpRays(n, v, s);
    const AllEdges edges(n, v);
    return SideByRays(p, v, n, s, [&edges, &s](const Ray &r) { return CastRayOver(r, edges, s.shortEdgeSq); });
}

// ===========================================================================
// Convexity and separability

GXBOOL GxCheckConvexByAngle2(long n, const GxVec2 *v)
{
    return ConvexByAngle(n, v);
}
GXBOOL GxCheckConvexByAngle3(long n, const GxVec3 *v)
{
    return ConvexByAngle(n, v);
}
GXBOOL GxCheckConvexByAngle2(GxConstArrayMask<GxVec2> v)
{
    return GxCheckConvexByAngle2(v.GetN(), v.data());
}
GXBOOL GxCheckConvexByAngle3(GxConstArrayMask<GxVec3> v)
{
    return GxCheckConvexByAngle3(v.GetN(), v.data());
}

GXBOOL GxCheckConvex2(long n, const GxVec2 *v, GXBOOL strict)
{
    return ConvexStrict(n, v, strict);
}
GXBOOL GxCheckConvex3(long n, const GxVec3 *v, GXBOOL strict)
{
    return ConvexStrict(n, v, strict);
}
GXBOOL GxCheckConvex2(GxConstArrayMask<GxVec2> v, GXBOOL strict)
{
    return GxCheckConvex2(v.GetN(), v.data(), strict);
}
GXBOOL GxCheckConvex3(GxConstArrayMask<GxVec3> v, GXBOOL strict)
{
    return GxCheckConvex3(v.GetN(), v.data(), strict);
}

GXBOOL GxCheckSeparatability2(long n, const GxVec2 *v, int i, int j)
{
    return Separatability(n, v, i, j);
}
GXBOOL GxCheckSeparatability3(long n, const GxVec3 *v, int i, int j)
{
    return Separatability(n, v, i, j);
}

// ===========================================================================
// Areas

double GxGetTriangleArea2(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c)
{
    return ((b - a) ^ (c - a)) / 2.0;
}

double GxGetTriangleArea3(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    return ((b - a) ^ (c - a)).GetLength() / 2.0;
}

double GxGetPolygonArea2(long n, const GxVec2 *v)
{
    if (n < 3) {
        return 0.0;
    }
    double sum = 0.0;
    for (long i = 1; i <= n - 2; ++i) {
        sum += (v[i + 1] - v[0]) ^ (v[i] - v[0]);
    }
    return sum / 2.0;
}

double GxGetPolygonArea2(GxConstArrayMask<GxVec2> v)
{
    return GxGetPolygonArea2(v.GetN(), v.data());
}
double GxGetPolygonArea(long n, const GxVec2 *v)
{
    return GxGetPolygonArea2(n, v);
}
double GxGetPolygonArea(GxConstArrayMask<GxVec2> v)
{
    return GxGetPolygonArea(v.GetN(), v.data());
}

double GxGetPolygonArea(long n, const GxVec3 *v)
{
    GxVec3 sum = GxOrigin();
    if (n > 2) {
        for (long i = 2; i <= n - 1; ++i) {
            sum += (v[i - 1] - v[0]) ^ (v[i] - v[0]);
        }
    }
    return sum.GetLength() / 2.0;
}

double GxGetPolygonArea(GxConstArrayMask<GxVec3> v)
{
    return GxGetPolygonArea(v.GetN(), v.data());
}

// ===========================================================================
// Largest triangle and normal

GXRESULT GxGetLargestTriangleFromPolygon2(const GxVec2 **tri, long n, const GxVec2 *v)
{
    return LargestTriangle(tri, n, v);
}
GXRESULT GxGetLargestTriangleFromPolygon2(GxVec2 *tri, long n, const GxVec2 *v)
{
    return LargestTriangleCopy(tri, n, v);
}
GXRESULT GxGetLargestTriangleFromPolygon3(const GxVec3 **tri, long n, const GxVec3 *v)
{
    return LargestTriangle(tri, n, v);
}
GXRESULT GxGetLargestTriangleFromPolygon3(GxVec3 *tri, long n, const GxVec3 *v)
{
    return LargestTriangleCopy(tri, n, v);
}

GXRESULT GxGetLargestTriangleFromPolygon2(const GxVec2 **tri, GxConstArrayMask<GxVec2> v)
{
    return GxGetLargestTriangleFromPolygon2(tri, v.GetN(), v.data());
}
GXRESULT GxGetLargestTriangleFromPolygon2(GxVec2 *tri, GxConstArrayMask<GxVec2> v)
{
    return GxGetLargestTriangleFromPolygon2(tri, v.GetN(), v.data());
}
GXRESULT GxGetLargestTriangleFromPolygon3(const GxVec3 **tri, GxConstArrayMask<GxVec3> v)
{
    return GxGetLargestTriangleFromPolygon3(tri, v.GetN(), v.data());
}
GXRESULT GxGetLargestTriangleFromPolygon3(GxVec3 *tri, GxConstArrayMask<GxVec3> v)
{
    return GxGetLargestTriangleFromPolygon3(tri, v.GetN(), v.data());
}

GXRESULT GxGetAverageNormalVector(GxVec3 &nom, long n, const GxVec3 *v)
{
    static const int idMap[6] = {0, 1, 2, 0, 1, 2};
    const GxVec3 *tri[3];
    if (LargestTriangle(tri, n, v) != GXOK) {
        return GXERR;
    }
    for (int k = 0; k < 3; ++k) {
        const GxVec3 &corner = *tri[idMap[k]];
        const GxVec3 &next = *tri[idMap[k + 1]];
        const GxVec3 &prev = *tri[idMap[k + 2]];
        if (gxgeometry_detail::NormalOfUnitEdges(nom, corner - prev, next - corner) == GXOK) {
            return GXOK;
        }
    }
    return GXERR;
}

GxVec3 GxGetAverageNormalVector(long n, const GxVec3 *v)
{
    GxVec3 nom = GxOrigin();
    GxGetAverageNormalVector(nom, n, v);
    return nom;
}

// ===========================================================================
// Corner angles

double GxGetPolygonCornerAngle(long n, const GxVec3 *v, int i)
{
    if (i < 0 || i >= n) {
        return 0.0;
    }
    GxVec3 a = v[PrevIndex(i, n)] - v[i];
    GxVec3 b = v[NextIndex(i, n)] - v[i];
    a.Normalize();
    b.Normalize();
    return std::acos(GxBound(a * b, -1.0, 1.0));
}

void GxGetPolygonMinAndMaxCornerAngle(double &minAngle, double &maxAngle, long n, const GxVec3 *v)
{
    if (n < 3) {
        minAngle = 0.0;
        maxAngle = 0.0;
        return;
    }
    minAngle = GxPi;
    maxAngle = 0.0;
    for (long i = 0; i < n; ++i) {
        const double angle = GxGetPolygonCornerAngle(n, v, static_cast<int>(i));
        minAngle = GxSmaller(minAngle, angle);
        maxAngle = GxGreater(maxAngle, angle);
    }
}

// ===========================================================================
// Centres

GXRESULT GxGetCenterOfPolygon2(GxVec2 &c, long n, const GxVec2 *v)
{
    return CenterOfLargestTriangle(c, n, v);
}
GXRESULT GxGetCenterOfPolygon3(GxVec3 &c, long n, const GxVec3 *v)
{
    return CenterOfLargestTriangle(c, n, v);
}

GxVec2 GxGetCenter(long n, const GxVec2 *v)
{
    GxVec2 sum(0.0, 0.0);
    if (n <= 0) {
        return sum;
    }
    for (long i = 0; i < n; ++i) {
        sum += v[i];
    }
    return sum / static_cast<double>(n);
}

GxVec3 GxGetCenter(long n, const GxVec3 *v)
{
    GxVec3 sum = GxOrigin();
    if (n <= 0) {
        return sum;
    }
    for (long i = 0; i < n; ++i) {
        sum += v[i];
    }
    return sum / static_cast<double>(n);
}

// ===========================================================================
// Projection matrix

GXRESULT GxGetPolygonProjectionMatrix(GxMatrix4x4 &mat, long n, const GxVec3 *v)
{
    GxVec3 tri[3];
    if (GxGetLargestTriangleFromPolygon3(tri, n, v) != GXOK) {
        return GXERR;
    }
    mat.Initialize();
    // The cross product is an area: the turn depends only on its direction,
    // so it is divided by its own length whenever that is not zero, however
    // small the polygon (a tolerance test would leave a small polygon's
    // normal unnormalised and its heading and pitch wrong).
    GxVec3 nrm = (tri[1] - tri[0]) ^ (tri[2] - tri[1]);
    const double length = nrm.GetLength();
    if (length > 0.0) {
        nrm /= length;
    }
    const GxVec3 cen = (tri[0] + tri[1] + tri[2]) / 3.0;
    const double heading = std::atan2(nrm.x(), -nrm.z());
    const double pitch = GxClampedAsin(nrm.y());
    mat.RotateZY(pitch);
    mat.RotateXZ(-heading);
    mat.Translate(-cen);
    return GXOK;
}

// ===========================================================================
// The grid of a polygon's edges

namespace gxinternal {

namespace {

// Polygons below this size are tested edge by edge: a grid would cost more
// than it saves.
constexpr long kGridFromSize = 32;

static_assert(kListedEdgeMax <= 4, "the grid keeps four longest edges");

// The edges given by index, in the order given.
class ListedEdges {
public:
    ListedEdges(long n, const GxVec2 *v, const std::vector<long> &k) : n(n), v(v), k(k) {}
    std::vector<long>::const_iterator begin() const { return k.begin(); }
    std::vector<long>::const_iterator end() const { return k.end(); }
    const GxVec2 &From(long e) const { return v[e]; }
    const GxVec2 &To(long e) const { return v[NextIndex(e, n)]; }

private:
    long n;
    const GxVec2 *v;
    const std::vector<long> &k;
};

} // namespace

PolygonEdgeGrid::PolygonEdgeGrid()
    : n(0), v(nullptr), gridded(false), longest{0, 0, 0, 0}, nLongest(0), shortEdgeSq(0.0), cell(0.0), nx(0), ny(0),
      slack(0.0), reach(0.0), visit(0)
{
}

void PolygonEdgeGrid::Set(long count, const GxVec2 *points)
{
    n = count;
    v = points;
    gridded = false;
    if (n < kGridFromSize) {
        return;
    }
    GxBoundingBoxMaker2 box;
    box.Begin();
    double largest = 0.0;
    for (long i = 0; i < n; ++i) {
        if (!std::isfinite(v[i].x()) || !std::isfinite(v[i].y())) {
            return;
        }
        box.Add(v[i]);
        largest = std::max(largest, std::max(std::fabs(v[i].x()), std::fabs(v[i].y())));
    }
    box.Get(boxMin, boxMax);
    RaySetUp s;
    SetUpRays(n, v, s);
    nLongest = s.nLongest;
    std::copy(s.longest, s.longest + s.nLongest, longest);
    shortEdgeSq = s.shortEdgeSq;

    const double wx = boxMax.x() - boxMin.x();
    const double wy = boxMax.y() - boxMin.y();
    const double diagonal = std::sqrt(wx * wx + wy * wy);
    if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
        return;
    }
    // Nearly parallel lines count as one within GxRelativeTolerance of
    // their directions: over the polygon's extent that is a length.
    slack = 8.0 * GxTolerance + 10.0 * GxRelativeTolerance * diagonal + 1e-9 * largest;
    // An edge is noticed by a ray passing within a hundredth of its length
    // (at least the tolerance) of its ends.
    double widest = 0.0;
    for (long k = 0; k < n; ++k) {
        const double length = (v[NextIndex(k, n)] - v[k]).GetLength();
        widest = std::max(widest, 2.0 * std::max(0.01 * length, GxTolerance));
    }
    const double pad = widest + 2.0 * slack;
    const double side = std::max(wx, wy) / std::ceil(std::sqrt(static_cast<double>(n)));
    cell = std::max(side, pad);
    origin = GxVec2(boxMin.x() - pad, boxMin.y() - pad);
    nx = static_cast<long>((wx + 2.0 * pad) / cell) + 1;
    ny = static_cast<long>((wy + 2.0 * pad) / cell) + 1;
    reach = (static_cast<double>(nx + ny) + 2.0) * cell + pad;

    cellStart.assign(static_cast<size_t>(nx * ny + 1), 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (long k = 0; k < n; ++k) {
            const GxVec2 &a = v[k];
            const GxVec2 &b = v[NextIndex(k, n)];
            const double margin = 2.0 * std::max(0.01 * (b - a).GetLength(), GxTolerance) + slack;
            ForCellsAlong(a, b, margin, [this, pass, k](long c) {
                if (pass == 0) {
                    ++cellStart[c + 1];
                } else {
                    cellEdges[cellStart[c]++] = k;
                }
            });
        }
        if (pass == 0) {
            for (size_t c = 1; c < cellStart.size(); ++c) {
                cellStart[c] += cellStart[c - 1];
            }
            cellEdges.resize(static_cast<size_t>(cellStart.back()));
        } else {
            // The fill moved each start to the next cell's start.
            for (size_t c = cellStart.size() - 1; c > 0; --c) {
                cellStart[c] = cellStart[c - 1];
            }
            cellStart[0] = 0;
        }
    }
    stamp.assign(static_cast<size_t>(n), 0);
    visit = 0;
    gridded = true;
}

long PolygonEdgeGrid::CellX(double x) const
{
    const double c = std::floor((x - origin.x()) / cell);
    return (c < 0.0) ? 0 : (c >= static_cast<double>(nx - 1)) ? nx - 1 : static_cast<long>(c);
}

long PolygonEdgeGrid::CellY(double y) const
{
    const double c = std::floor((y - origin.y()) / cell);
    return (c < 0.0) ? 0 : (c >= static_cast<double>(ny - 1)) ? ny - 1 : static_cast<long>(c);
}

// Calls fn(cell number) for every cell that the segment from-to, widened
// by margin on every side, may reach (some cells more).
template <class Fn>
void PolygonEdgeGrid::ForCellsAlong(const GxVec2 &from, const GxVec2 &to, double margin, Fn fn) const
{
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const long x0 = CellX(std::min(from.x(), to.x()) - margin);
    const long x1 = CellX(std::max(from.x(), to.x()) + margin);
    // Over a column the segment's y runs between its values at the
    // column's sides; a segment less than a cell wide is taken whole.
    const bool steep = !(std::fabs(dx) > cell);
    for (long cx = x0; cx <= x1; ++cx) {
        double ya = from.y();
        double yb = to.y();
        if (!steep) {
            const double xa = origin.x() + static_cast<double>(cx) * cell - margin;
            const double xb = xa + cell + 2.0 * margin;
            double ta = (xa - from.x()) / dx;
            double tb = (xb - from.x()) / dx;
            if (ta > tb) {
                std::swap(ta, tb);
            }
            ta = std::min(std::max(ta, 0.0), 1.0);
            tb = std::min(std::max(tb, 0.0), 1.0);
            ya = from.y() + ta * dy;
            yb = from.y() + tb * dy;
        }
        const long y0 = CellY(std::min(ya, yb) - margin);
        const long y1 = CellY(std::max(ya, yb) + margin);
        for (long cy = y0; cy <= y1; ++cy) {
            fn(cy * nx + cx);
        }
    }
}

// The edges entered in the cells along the segment from-to, each once and
// in ascending order, into found.
void PolygonEdgeGrid::Collect(const GxVec2 &from, const GxVec2 &to)
{
    if (++visit == 0) {
        std::fill(stamp.begin(), stamp.end(), 0u);
        visit = 1;
    }
    found.clear();
    ForCellsAlong(from, to, slack, [this](long c) {
        for (long e = cellStart[c]; e < cellStart[c + 1]; ++e) {
            const long k = cellEdges[e];
            if (stamp[k] != visit) {
                stamp[k] = visit;
                found.push_back(k);
            }
        }
    });
    std::sort(found.begin(), found.end());
}

GXSIDE PolygonEdgeGrid::Side(const GxVec2 &p)
{
    if (!gridded) {
        return GxCheckInsidePolygon2(p, n, v);
    }
    // A vertex within the tolerance of p lies in p's own cells.
    Collect(p, p);
    for (long k : found) {
        if (p == v[k]) {
            return BOUNDARY;
        }
    }
    if (GxCheckInsideBoundingBox2(p, boxMin, boxMax) != GXTRUE) {
        return OUTSIDE;
    }
    RaySetUp s;
    std::copy(longest, longest + nLongest, s.longest);
    s.nLongest = nLongest;
    s.shortEdgeSq = shortEdgeSq;
    return SideByRays(p, v, n, s, [this](const Ray &r) {
        // Edges behind p by more than the tolerance play no part; the ray
        // runs on until it leaves the grid.
        Collect(r.p - r.unit * (GxTolerance + slack), r.p + r.unit * (reach + (r.p - origin).GetLength()));
        return CastRayOver(r, ListedEdges(n, v, found), shortEdgeSq);
    });
}

bool PolygonEdgeGrid::Blocks(long k, const GxVec2 &c, const GxVec2 &d) const
{
    const GXPENETRATION pen = GxGetLinePenetration2(v[k], v[NextIndex(k, n)], c, d);
    return pen != GXAPART && pen != GXSHAREDENDPOINT;
}

long PolygonEdgeGrid::FirstBlockingEdge(const GxVec2 &c, const GxVec2 &d)
{
    if (!gridded) {
        for (long k = 0; k < n; ++k) {
            if (Blocks(k, c, d)) {
                return k;
            }
        }
        return -1;
    }
    Collect(c, d);
    for (long k : found) {
        if (Blocks(k, c, d)) {
            return k;
        }
    }
    return -1;
}

GXBOOL PolygonEdgeGrid::Separable(long i, long j)
{
    if (!gridded) {
        return GxCheckSeparatability2(n, v, static_cast<int>(i), static_cast<int>(j));
    }
    // As Separatability: the midpoint inside, and no edge in the way.
    if (n <= 3 || i < 0 || j < 0 || i >= n || j >= n || i == j) {
        return GXFALSE;
    }
    if (i == NextIndex(j, n) || j == NextIndex(i, n)) {
        return GXFALSE;
    }
    const GxVec2 mid = (v[i] + v[j]) / 2.0;
    if (Side(mid) != INSIDE) {
        return GXFALSE;
    }
    return (FirstBlockingEdge(v[i], v[j]) < 0) ? GXTRUE : GXFALSE;
}

} // namespace gxinternal
