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

// What the rays of the 2D inside test take from the polygon: its longest
// edges, towards whose middles the first rays go, and the square of the
// length below which an edge is too short for a ray to cross.
struct RaySetUp {
    long longest[kListedEdgeMax];
    int nLongest;
    double shortEdgeSq;
};

// The longest edges (the edges taken in the order n-1, 0, 1, ..., n-2) and
// the short-edge bound, a hundredth of the mean edge; lengthOf(e) is the
// length of edge e, from vertex e to the next.
template <class Length>
void SetUpRays(long n, Length lengthOf, RaySetUp &s)
{
    ListedEdge listed[kListedEdgeMax];
    int nListed = 0;
    double perimeter = 0.0;
    for (long step = 0; step < n; ++step) {
        const long e = (step == 0) ? n - 1 : step - 1;
        const double length = lengthOf(e);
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

// The length of edge e of the polygon (n, v), as the inside test takes it.
inline double EdgeLength(long n, const GxVec2 *v, long e)
{
    return (v[NextIndex(e, n)] - v[e]).GetLength();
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
inline RayEdge MeetEdge(const Ray &r, const GxVec2 &a, const GxVec2 &b, double shortEdgeSq)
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

// The count of a ray's crossings as its edges are met, in their order.
class RayTally {
public:
    RayTally() : crossings(0), ended(false), answer(RayAnswer::Outside) {}
    // Takes what the next edge does to the ray; false once an edge ended it
    // (p on the boundary, or a ray to give up).
    bool Take(RayEdge e)
    {
        switch (e) {
        case RayEdge::Boundary: return End(RayAnswer::Boundary);
        case RayEdge::Abandoned: return End(RayAnswer::Abandoned);
        case RayEdge::Crossing: ++crossings; break;
        case RayEdge::Nothing: break;
        }
        return true;
    }
    // What the ray found: the edge that ended it, or the parity.
    RayAnswer Answer() const { return ended ? answer : (crossings % 2 == 1) ? RayAnswer::Inside : RayAnswer::Outside; }

private:
    long crossings;
    bool ended;
    RayAnswer answer;

    bool End(RayAnswer a)
    {
        ended = true;
        answer = a;
        return false;
    }
};

// Counts the crossings of the ray with the edges given by index, in the
// order given, as edges.From(k) and edges.To(k) yield their ends; stops at
// the first edge that ends the ray.
template <class Edges>
RayAnswer CastRayOver(const Ray &r, const Edges &edges, double shortEdgeSq)
{
    RayTally tally;
    for (long k : edges) {
        if (!tally.Take(MeetEdge(r, edges.From(k), edges.To(k), shortEdgeSq))) {
            break;
        }
    }
    return tally.Answer();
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

// Whether one of the rays from p along the first count directions dir finds
// p on the boundary; cast(ray) counts a ray's crossings.
template <class Cast>
bool AnyOnBoundary(const GxVec2 &p, const GxVec2 *dir, int count, Cast cast)
{
    for (int k = 0; k < count; ++k) {
        if (cast(MakeRay(p, dir[k])) == RayAnswer::Boundary) {
            return true;
        }
    }
    return false;
}

// The rays of the inside test of p: first towards the middles of the
// longest edges, then at angles turned by 92 degrees after each ray given
// up; cast(ray) counts its crossings. UNKNOWNSIDE, with a warning, when
// every ray was given up.
// A ray that some edge surely ends (ended(ray, e), e the longest edge it is
// cast towards: an edge finds p on the boundary or gives the ray up)
// answers BOUNDARY or gives up, whatever comes before that edge. Such a
// ray towards a longest edge (along the line of a collinear run that holds
// p, all of them are) is put off and cast only when a later ray decides on
// INSIDE or OUTSIDE: the first ray not given up answers, and before the
// deciding ray only a ray put off can be that one, on the boundary. A
// later ray that finds p on the boundary answers as any of them would
// have. The directions after a ray put off are those that follow a ray
// given up: where that ray finds p on the boundary instead, the answer is
// BOUNDARY all the same.
template <class Cast, class Ended>
GXSIDE SideByRays(const GxVec2 &p, const GxVec2 *v, long n, const RaySetUp &s, Cast cast, Ended ended)
{
    GxVec2 putOff[kRayTryCount];
    int nPutOff = 0;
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
        const Ray ray = MakeRay(p, dir);
        if (t < s.nLongest && ended(ray, s.longest[t])) {
            putOff[nPutOff++] = dir;
            angle += kRayTurn;
            continue;
        }
        const RayAnswer answer = cast(ray);
        if (answer == RayAnswer::Abandoned) {
            angle += kRayTurn;
            continue;
        }
        if (answer == RayAnswer::Boundary || AnyOnBoundary(p, putOff, nPutOff, cast)) {
            return BOUNDARY;
        }
        return (answer == RayAnswer::Inside) ? INSIDE : OUTSIDE;
    }
    if (AnyOnBoundary(p, putOff, nPutOff, cast)) {
        return BOUNDARY;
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
    SetUpRays(
        n, [n, v](long e) { return EdgeLength(n, v, e); }, s);
    const AllEdges edges(n, v);
    return SideByRays(
        p, v, n, s, [&edges, &s](const Ray &r) { return CastRayOver(r, edges, s.shortEdgeSq); },
        [](const Ray &, long) { return false; });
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
// The tree of a polygon's edges

namespace gxinternal {

namespace {

// Polygons below this size are tested edge by edge: a tree would cost more
// than it saves.
constexpr long kTreeFromSize = 32;

// An earlier verdict on a pair is looked at again over at most this many
// cuts; beyond, its diagonal is tested afresh.
constexpr long kRecallCuts = 64;

static_assert(kListedEdgeMax <= 4, "the tree keeps four longest edges");

} // namespace

PolygonEdgeTree::PolygonEdgeTree()
    : n(0), v(nullptr), treed(false), pending(-1), longest{0, 0, 0, 0}, nLongest(0), shortEdgeSq(0.0), leaves(0),
      slack(0.0), reach(0.0)
{
}

void PolygonEdgeTree::Set(long count, const GxVec2 *points)
{
    n = count;
    v = points;
    treed = false;
    pending = -1;
    if (n < kTreeFromSize) {
        return;
    }
    GxVec2 lo = v[0];
    GxVec2 hi = v[0];
    double largest = 0.0;
    for (long i = 0; i < n; ++i) {
        if (!std::isfinite(v[i].x()) || !std::isfinite(v[i].y())) {
            return;
        }
        lo.Set(std::min(lo.x(), v[i].x()), std::min(lo.y(), v[i].y()));
        hi.Set(std::max(hi.x(), v[i].x()), std::max(hi.y(), v[i].y()));
        largest = std::max(largest, std::max(std::fabs(v[i].x()), std::fabs(v[i].y())));
    }
    const double wx = hi.x() - lo.x();
    const double wy = hi.y() - lo.y();
    const double diagonal = std::sqrt(wx * wx + wy * wy);
    if (!(diagonal > 0.0) || !std::isfinite(diagonal)) {
        return;
    }
    idOf.resize(static_cast<size_t>(n));
    posOf.resize(static_cast<size_t>(n));
    lengths.resize(static_cast<size_t>(n));
    margins.resize(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        idOf[i] = i;
        posOf[i] = i;
    }
    // Nearly parallel lines count as one within GxRelativeTolerance of
    // their directions: over the polygon's extent that is a length. Split
    // off parts lie within the extent, so the slack serves them too.
    slack = 8.0 * GxTolerance + 10.0 * GxRelativeTolerance * diagonal + 1e-9 * largest;
    reach = 2.0 * diagonal + slack;
    for (leaves = 1; leaves * kPerLeaf < n; leaves *= 2) {
    }
    boxes.assign(static_cast<size_t>(2 * leaves), Box{0.0, 0.0, -1.0, -1.0});
    wideBoxes.assign(static_cast<size_t>(2 * leaves), Box{0.0, 0.0, -1.0, -1.0});
    edgeBoxes.resize(static_cast<size_t>(n));
    for (long k = 0; k < n; ++k) {
        lengths[k] = EdgeLength(n, v, k);
        // An edge is noticed by a ray passing within a hundredth of its
        // length (at least the tolerance) of its ends.
        margins[k] = 2.0 * std::max(0.01 * lengths[k], GxTolerance) + slack;
        edgeBoxes[k] = EdgeBox(k);
        Box &leaf = boxes[leaves + k / kPerLeaf];
        leaf = Union(leaf, edgeBoxes[k]);
    }
    for (long node = 2 * leaves - 1; node >= 1; --node) {
        if (node < leaves) {
            boxes[node] = Union(boxes[2 * node], boxes[2 * node + 1]);
        }
        Widen(node);
    }
    verdicts.clear();
    cutMade.clear();
    madeAt.assign(static_cast<size_t>(n), 0);
    treed = true;
    Summarize();
}

// The box of edge k (at its place in the polygon), widened by its margin.
PolygonEdgeTree::Box PolygonEdgeTree::EdgeBox(long k) const
{
    const GxVec2 &a = v[k];
    const GxVec2 &b = v[NextIndex(k, n)];
    const double m = margins[idOf[k]];
    return Box{std::min(a.x(), b.x()) - m, std::min(a.y(), b.y()) - m, std::max(a.x(), b.x()) + m,
               std::max(a.y(), b.y()) + m};
}

PolygonEdgeTree::Box PolygonEdgeTree::Union(const Box &a, const Box &b)
{
    if (a.lox > a.hix) {
        return b;
    }
    if (b.lox > b.hix) {
        return a;
    }
    return Box{std::min(a.lox, b.lox), std::min(a.loy, b.loy), std::max(a.hix, b.hix), std::max(a.hiy, b.hiy)};
}

// Gives the edge of id the box box and mends the boxes above it.
void PolygonEdgeTree::SetLeaf(long id, const Box &box)
{
    edgeBoxes[id] = box;
    const long first = id - id % kPerLeaf;
    const long end = std::min(first + kPerLeaf, static_cast<long>(edgeBoxes.size()));
    long node = leaves + id / kPerLeaf;
    boxes[node] = Box{0.0, 0.0, -1.0, -1.0};
    for (long e = first; e < end; ++e) {
        boxes[node] = Union(boxes[node], edgeBoxes[e]);
    }
    Widen(node);
    for (node /= 2; node >= 1; node /= 2) {
        boxes[node] = Union(boxes[2 * node], boxes[2 * node + 1]);
        Widen(node);
    }
}

// The box of node widened by the slack, as the walks meet it; an empty box
// stays empty.
void PolygonEdgeTree::Widen(long node)
{
    const Box &b = boxes[node];
    wideBoxes[node] = (b.lox > b.hix) ? b : Box{b.lox - slack, b.loy - slack, b.hix + slack, b.hiy + slack};
}

void PolygonEdgeTree::Cut(long a, long b, bool first)
{
    v = nullptr;
    // The edge of an earlier cut not entered yet (no Bind since): its ends
    // are known no more, so the polygon is tested edge by edge from now on.
    treed = treed && pending < 0;
    if (!treed) {
        n = first ? a + 1 + n - b : b - a + 1;
        return;
    }
    // Where vertex x is in the half; -1 when it is not there.
    const auto place = [a, b, first](long x) -> long {
        if (first) {
            return (x <= a) ? x : (x >= b) ? x - (b - a - 1) : -1;
        }
        return (x >= a && x <= b) ? x - a : -1;
    };
    // The new edge runs from a to b in half 1, from b round to a in half 2;
    // the edges of the vertices cut off go.
    pending = first ? idOf[a] : idOf[b];
    long m = 0;
    for (long x = 0; x < n; ++x) {
        const long id = idOf[x];
        const long nx = place(x);
        posOf[id] = nx;
        if (nx >= 0) {
            idOf[nx] = id;
            m = std::max(m, nx + 1);
        } else {
            SetLeaf(id, Box{0.0, 0.0, -1.0, -1.0});
        }
    }
    idOf.resize(static_cast<size_t>(m));
    n = m;
    cutMade.push_back(pending);
    madeAt[pending] = static_cast<long>(cutMade.size());
}

void PolygonEdgeTree::Bind(const GxVec2 *points)
{
    v = points;
    if (!treed || pending < 0) {
        return;
    }
    const long k = posOf[pending];
    lengths[pending] = EdgeLength(n, v, k);
    margins[pending] = 2.0 * std::max(0.01 * lengths[pending], GxTolerance) + slack;
    SetLeaf(pending, EdgeBox(k));
    pending = -1;
    Summarize();
}

// The polygon's box and what the inside test's rays take from it, as the
// plain test finds them.
void PolygonEdgeTree::Summarize()
{
    GxBoundingBoxMaker2 box;
    box.Begin();
    for (long i = 0; i < n; ++i) {
        box.Add(v[i]);
    }
    box.Get(boxMin, boxMax);
    RaySetUp s;
    SetUpRays(
        n, [this](long e) { return lengths[idOf[e]]; }, s);
    nLongest = s.nLongest;
    std::copy(s.longest, s.longest + s.nLongest, longest);
    shortEdgeSq = s.shortEdgeSq;
}

// A segment from-to as the boxes are met with it: its start, and per axis
// the inverse of its extent (its start alone where the extent is zero).
struct PolygonEdgeTree::Probe {
    double from[2];
    double inverse[2];
    bool flat[2];
};

PolygonEdgeTree::Probe PolygonEdgeTree::MakeProbe(const GxVec2 &from, const GxVec2 &to)
{
    Probe p;
    for (int axis = 0; axis < 2; ++axis) {
        const double d = to[axis] - from[axis];
        p.from[axis] = from[axis];
        p.flat[axis] = d == 0.0;
        p.inverse[axis] = p.flat[axis] ? 0.0 : 1.0 / d;
    }
    return p;
}

// Whether the segment of the probe meets the widened box b (the box of a
// node widened by the slack: the segment widened by the slack meets the
// node's box).
bool PolygonEdgeTree::Meets(const Box &b, const Probe &p)
{
    if (b.lox > b.hix) {
        return false;
    }
    double t0 = 0.0;
    double t1 = 1.0;
    const double lo[2] = {b.lox, b.loy};
    const double hi[2] = {b.hix, b.hiy};
    for (int axis = 0; axis < 2; ++axis) {
        if (p.flat[axis]) {
            if (p.from[axis] < lo[axis] || p.from[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        double ta = (lo[axis] - p.from[axis]) * p.inverse[axis];
        double tb = (hi[axis] - p.from[axis]) * p.inverse[axis];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

// Calls visit(k) for every edge k whose widened box the segment from-to
// (widened by the slack) meets, in ascending order, until it answers false.
template <class Visit>
void PolygonEdgeTree::Walk(const GxVec2 &from, const GxVec2 &to, Visit visit) const
{
    const Probe probe = MakeProbe(from, to);
    // Depth first, the lower half first: the leaves come in their order. A
    // node's children go on the stack in place of it, so it holds at most
    // one node per level.
    long stack[2 * 64];
    int top = 0;
    stack[top++] = 1;
    while (top > 0) {
        const long node = stack[--top];
        if (!Meets(wideBoxes[node], probe)) {
            continue;
        }
        if (node >= leaves) {
            const long first = (node - leaves) * kPerLeaf;
            const long end = std::min(first + kPerLeaf, static_cast<long>(posOf.size()));
            for (long id = first; id < end; ++id) {
                const long k = posOf[id];
                if (k >= 0 && !visit(k)) {
                    return;
                }
            }
            continue;
        }
        stack[top++] = 2 * node + 1;
        stack[top++] = 2 * node;
    }
}

// Whether edge k lies wholly on one side of the line through p with unit
// direction u, farther from it than margin.
bool PolygonEdgeTree::Beside(long k, const GxVec2 &p, const GxVec2 &u, double margin) const
{
    const double sa = (v[k] - p) ^ u;
    const double sb = (v[NextIndex(k, n)] - p) ^ u;
    return (sa > margin && sb > margin) || (sa < -margin && sb < -margin);
}

GXSIDE PolygonEdgeTree::Side(const GxVec2 &p)
{
    if (!treed) {
        return GxCheckInsidePolygon2(p, n, v);
    }
    if (n <= 0) {
        return OUTSIDE;
    }
    if (n == 3) {
        return GxCheckInsideTriangle2(p, v);
    }
    // A vertex within the tolerance of p lies in the box of its edge.
    // The edges whose boxes hold p are kept: an edge through p gives up
    // every ray that runs along it.
    bool onVertex = false;
    near.clear();
    Walk(p, p, [this, &p, &onVertex](long k) {
        near.push_back(k);
        onVertex = p == v[k];
        return !onVertex;
    });
    if (onVertex) {
        return BOUNDARY;
    }
    if (GxCheckInsideBoundingBox2(p, boxMin, boxMax) != GXTRUE) {
        return OUTSIDE;
    }
    RaySetUp s;
    std::copy(longest, longest + nLongest, s.longest);
    s.nLongest = nLongest;
    s.shortEdgeSq = shortEdgeSq;
    const auto cast = [this](const Ray &r) {
        // Edges behind p by more than the tolerance play no part; the ray
        // runs on beyond the polygon. An edge wholly beside the ray's line,
        // beyond the reach at which a test could notice it, plays no part
        // either.
        RayTally tally;
        Walk(r.p - r.unit * (GxTolerance + slack), r.p + r.unit * reach, [this, &r, &tally](long k) {
            return Beside(k, r.p, r.unit, margins[idOf[k]]) ||
                   tally.Take(MeetEdge(r, v[k], v[NextIndex(k, n)], shortEdgeSq));
        });
        return tally.Answer();
    };
    // Whether the ray, towards the middle of an edge that lies along its
    // line, is given up by a near edge that lies along it too (both ends
    // within the tolerance of the line, as the edge test takes it). A ray
    // across the edge it is cast towards is left to the walk at once.
    const auto alongLine = [](const Ray &r, const GxVec2 &a, const GxVec2 &b) {
        return !GxIsAboveTolerance((a - r.p) ^ r.unit) && !GxIsAboveTolerance((b - r.p) ^ r.unit);
    };
    const auto givenUpNear = [this, &alongLine](const Ray &r, long target) {
        if (!alongLine(r, v[target], v[NextIndex(target, n)])) {
            return false;
        }
        for (const long k : near) {
            const GxVec2 &a = v[k];
            const GxVec2 &b = v[NextIndex(k, n)];
            if (alongLine(r, a, b) && MeetEdge(r, a, b, shortEdgeSq) == RayEdge::Abandoned) {
                return true;
            }
        }
        return false;
    };
    return SideByRays(p, v, n, s, cast, givenUpNear);
}

// Whether the verdict on pair i-j still tells whether an edge stands in the
// way of its diagonal (one of them into blocker, -1 for none): edges only
// went or were made since, so an edge that stood in the way still does
// while it was not made anew, and where none did, only an edge made since
// can.
bool PolygonEdgeTree::Recall(const Verdict &verdict, long i, long j, long &blocker)
{
    if (cuts() - verdict.cuts > kRecallCuts) {
        return false;
    }
    if (verdict.blocker >= 0) {
        blocker = posOf[verdict.blocker];
        return blocker >= 0 && madeAt[verdict.blocker] <= verdict.cuts;
    }
    blocker = -1;
    for (long c = verdict.cuts; c < cuts(); ++c) {
        const long made = cutMade[c];
        const long k = posOf[made];
        if (k >= 0 && madeAt[made] == c + 1 && Blocks(k, v[i], v[j])) {
            blocker = k;
            return true;
        }
    }
    return true;
}

bool PolygonEdgeTree::Blocks(long k, const GxVec2 &c, const GxVec2 &d) const
{
    const GXPENETRATION pen = GxGetLinePenetration2(v[k], v[NextIndex(k, n)], c, d);
    return pen != GXAPART && pen != GXSHAREDENDPOINT;
}

long PolygonEdgeTree::FirstBlockingEdge(const GxVec2 &c, const GxVec2 &d)
{
    if (!treed) {
        for (long k = 0; k < n; ++k) {
            if (Blocks(k, c, d)) {
                return k;
            }
        }
        return -1;
    }
    // An edge that meets the segment comes within a few tolerances of it:
    // one wholly beside its line, beyond the slack, does not.
    GxVec2 u = d - c;
    const double length = u.GetLength();
    if (length > 0.0) {
        u = u / length;
    }
    long blocker = -1;
    Walk(c, d, [this, &c, &d, &u, length, &blocker](long k) {
        if ((length > 0.0 && Beside(k, c, u, slack)) || !Blocks(k, c, d)) {
            return true;
        }
        blocker = k;
        return false;
    });
    return blocker;
}

GXBOOL PolygonEdgeTree::Separable(long i, long j)
{
    if (!treed) {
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
    const std::uint64_t key = (static_cast<std::uint64_t>(idOf[i]) << 32) | static_cast<std::uint64_t>(idOf[j]);
    const auto kept = verdicts.find(key);
    long blocker = -1;
    if (kept == verdicts.end() || !Recall(kept->second, i, j, blocker)) {
        blocker = FirstBlockingEdge(v[i], v[j]);
        verdicts[key] = Verdict{cuts(), (blocker >= 0) ? idOf[blocker] : -1};
    }
    return (blocker < 0) ? GXTRUE : GXFALSE;
}

} // namespace gxinternal

// ===========================================================================
// Many points and diagonals against one polygon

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

namespace {

// A tree over the edges pays for itself from the eighth point asked about.
constexpr long kTreeAfterAsked = 8;

} // namespace

gxinternal::PolygonSide2::PolygonSide2(long n, const GxVec2 *v) : n(n), v(v), asked(0) {}

GXSIDE gxinternal::PolygonSide2::Of(const GxVec2 &p)
{
    if (asked < kTreeAfterAsked && ++asked == kTreeAfterAsked) {
        tree.Set(n, v);
    }
    return (asked < kTreeAfterAsked) ? GxCheckInsidePolygon2(p, n, v) : tree.Side(p);
}

gxinternal::SeparabilityTests2::SeparabilityTests2(long n, const GxVec2 *v)
    : n(n), v(v), side(n, v), quick(n > 3 && InsideTestsDecide(n, v)), blocker(-1)
{
}

GXBOOL gxinternal::SeparabilityTests2::Separable(long i, long j)
{
    if (n <= 3 || i < 0 || j < 0 || i >= n || j >= n || i == j) {
        return GXFALSE;
    }
    if (i == NextIndex(j, n) || j == NextIndex(i, n)) {
        return GXFALSE;
    }
    if (quick && blocker >= 0 && Blocks(blocker, i, j)) {
        return GXFALSE;
    }
    const GxVec2 mid = (v[i] + v[j]) / 2.0;
    if (side.Of(mid) != INSIDE) {
        if (quick) {
            FindBlocker(i, j);
        }
        return GXFALSE;
    }
    if (!quick && blocker >= 0 && Blocks(blocker, i, j)) {
        return GXFALSE;
    }
    return FindBlocker(i, j) ? GXFALSE : GXTRUE;
}

bool gxinternal::SeparabilityTests2::Blocks(long k, long i, long j) const
{
    const GXPENETRATION pen = GxGetLinePenetration2(v[k], v[NextIndex(k, n)], v[i], v[j]);
    return pen != GXAPART && pen != GXSHAREDENDPOINT;
}

bool gxinternal::SeparabilityTests2::FindBlocker(long i, long j)
{
    for (long k = 0; k < n; ++k) {
        if (Blocks(k, i, j)) {
            blocker = k;
            return true;
        }
    }
    return false;
}
