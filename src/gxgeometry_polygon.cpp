// gxgeometry_polygon.cpp -- point-in-polygon and point-in-triangle tests and
// the shape measures of one polygon (convexity, separability, areas, largest
// triangle, normal, corner angles, centres, projection matrix).
#include "gxgeometry_polygon.h"

#include "gxgeometry_internal.h"
#include "gxadvgeometry_internal.h"
#include "gxpredefined.h"
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxmatrix.h"
#include "gxwizard.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Counts the crossings of the ray from p along dir with the polygon's edges;
// gives up on rays that come too close to an end of an edge, run along an
// edge or cross a very short edge.
RayAnswer CastRay(const GxVec2 &p, const GxVec2 &dir, long n, const GxVec2 *v, double shortEdgeSq)
{
    // An edge is passed over only when both its ends lie behind p by more
    // than the tolerance along the ray. With a strict "< 0" an edge through
    // p that stands across the ray could be lost to rounding (both products
    // about -1e-16 once a tilted polygon has been turned flat), and p on
    // it would not be found on the boundary.
    const GxVec2 unit = dir / dir.GetLength();
    const GxVec2 step = unit * GxToleranceUnitLength();
    auto behind = [&p, &unit](const GxVec2 &q) {
        const double along = (q - p) * unit;
        return along < 0.0 && GxIsAboveTolerance(along);
    };
    auto onRayLine = [&p, &unit](const GxVec2 &q) { return !GxIsAboveTolerance((q - p) ^ unit); };
    long crossings = 0;
    for (long i = 0; i < n; ++i) {
        const GxVec2 &a = v[i];
        const GxVec2 &b = v[NextIndex(i, n)];
        if (p == a || p == b) {
            return RayAnswer::Boundary;
        }
        if (behind(a) && behind(b)) {
            continue;
        }
        const GxVec2 ab = b - a;
        const double edgeSq = ab.GetSquareLength();
        if (a == b) {
            continue;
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
        if (GxGetLineIntersection2(x, p, p + step, a, a + ab) != GXOK) {
            if (GxCheckLineOverlap2(p, dir, a, ab) == GXTRUE || (onRayLine(a) && onRayLine(b))) {
                return RayAnswer::Abandoned;
            }
            continue;
        }
        const GXBOOL between = GxCheckInBetween2(x, a, b);
        if (x == p && between == GXTRUE) {
            return RayAnswer::Boundary;
        }
        const bool ahead = (x - p) * dir > 0.0;
        if (!ahead) {
            continue;
        }
        // Near an end means within 1/100 of the edge, and at least within
        // the tolerance: on short edges a crossing that close to a vertex
        // could count both edges that meet there, or neither.
        const double nearEndSq = std::max(edgeSq * kNearEndRatioSq, GxToleranceSquare());
        if ((x - a).GetSquareLength() < nearEndSq || (x - b).GetSquareLength() < nearEndSq) {
            return RayAnswer::Abandoned;
        }
        if (between == GXTRUE) {
            if (shortEdgeSq > edgeSq) {
                return RayAnswer::Abandoned;
            }
            ++crossings;
        }
    }
    return (crossings % 2 == 1) ? RayAnswer::Inside : RayAnswer::Outside;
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

// The separability test with sideOf(p) classifying a point against the
// polygon.
template <class V, class SideOf>
GXBOOL SeparatabilityBy(long n, const V *v, int i, int j, SideOf sideOf)
{
    if (n <= 3 || i < 0 || j < 0 || i >= n || j >= n || i == j) {
        return GXFALSE;
    }
    if (i == NextIndex(j, n) || j == NextIndex(i, n)) {
        return GXFALSE;
    }
    const V mid = (v[i] + v[j]) / 2.0;
    if (sideOf(mid) != INSIDE) {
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

template <class V>
GXBOOL Separatability(long n, const V *v, int i, int j)
{
    return SeparatabilityBy(n, v, i, j, [n, v](const V &p) { return SideOfPolygon(p, n, v); });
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

    // Edges in the order n-1, 0, 1, ..., n-2.
    ListedEdge listed[kListedEdgeMax];
    int nListed = 0;
    double perimeter = 0.0;
    for (long step = 0; step < n; ++step) {
        const long e = (step == 0) ? n - 1 : step - 1;
        const double length = (v[NextIndex(e, n)] - v[e]).GetLength();
        perimeter += length;
        RememberLongEdge(listed, nListed, e, length);
    }
    const double shortEdge = perimeter / static_cast<double>(n) * kShortEdgeRatio;
    const double shortEdgeSq = shortEdge * shortEdge;

    double angle = 0.0;
    for (int t = 0; t < kRayTryCount; ++t) {
        GxVec2 dir;
        if (t < nListed) {
            const long e = listed[t].index;
            const GxVec2 mid = (v[e] + v[NextIndex(e, n)]) / 2.0;
            if (mid == p) {
                continue;
            }
            dir = mid - p;
        } else {
            dir = GxVec2(std::cos(angle), std::sin(angle));
        }
        switch (CastRay(p, dir, n, v, shortEdgeSq)) {
        case RayAnswer::Inside: return INSIDE;
        case RayAnswer::Outside: return OUTSIDE;
        case RayAnswer::Boundary: return BOUNDARY;
        case RayAnswer::Abandoned: angle += kRayTurn; break;
        }
    }
    GxErrOut("GxCheckInsidePolyg2\nWarning (Probably shrunk polygon)\n");
    return UNKNOWNSIDE;
}

bool gxinternal::InsideTestsDecide(long n, const GxVec2 *q)
{
    if (n < 3) {
        return false;
    }
    const double farthest = GxTolerance * 1099511627776.0; // 2^40 tolerances
    double perimeter = 0.0;
    double shortest = std::numeric_limits<double>::infinity();
    GxVec2 lo = q[0];
    GxVec2 hi = q[0];
    for (long k = 0; k < n; k++) {
        const GxVec2 &p = q[k];
        if (!(std::fabs(p.x()) < farthest && std::fabs(p.y()) < farthest)) {
            return false;
        }
        const double e = (q[NextIndex(k, n)] - p).GetLength();
        perimeter += e;
        shortest = std::min(shortest, e);
        lo.Set(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()));
        hi.Set(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()));
    }
    return shortest > 16.0 * GxTolerance && shortest * 50.0 * n >= perimeter &&
           perimeter <= 8.0 * (hi - lo).GetLength();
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

GXBOOL gxinternal::Separatability3(long n, const GxVec3 *v, int i, int j, PolygonSide3 &side)
{
    return SeparatabilityBy(n, v, i, j, [&side](const GxVec3 &p) { return side.Of(p); });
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
