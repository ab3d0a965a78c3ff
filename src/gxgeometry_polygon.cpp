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

// What one edge does to a ray.
enum class EdgeAnswer { Pass, Cross, Boundary, Abandoned };

// A ray from p along dir as the edges are held against it.
struct Ray {
    GxVec2 p;
    GxVec2 dir;
    GxVec2 unit;
    GxVec2 step;
    Ray(const GxVec2 &p, const GxVec2 &dir)
        : p(p), dir(dir), unit(dir / dir.GetLength()), step(unit * GxToleranceUnitLength())
    {
    }
};

// How the edge a-b meets the ray: crossed, passed, or the end of the ray's
// count (p on it, or too close to an end of it, along it or across a very
// short edge to tell).
EdgeAnswer RayMeetsEdge(const Ray &ray, const GxVec2 &a, const GxVec2 &b, double shortEdgeSq)
{
    // An edge is passed over only when both its ends lie behind p by more
    // than the tolerance along the ray. With a strict "< 0" an edge through
    // p that stands across the ray could be lost to rounding (both products
    // about -1e-16 once a tilted polygon has been turned flat), and p on
    // it would not be found on the boundary.
    const GxVec2 &p = ray.p;
    const GxVec2 &unit = ray.unit;
    auto behind = [&p, &unit](const GxVec2 &q) {
        const double along = (q - p) * unit;
        return along < 0.0 && GxIsAboveTolerance(along);
    };
    auto onRayLine = [&p, &unit](const GxVec2 &q) { return !GxIsAboveTolerance((q - p) ^ unit); };
    if (p == a || p == b) {
        return EdgeAnswer::Boundary;
    }
    if (behind(a) && behind(b)) {
        return EdgeAnswer::Pass;
    }
    const GxVec2 ab = b - a;
    const double edgeSq = ab.GetSquareLength();
    if (a == b) {
        return EdgeAnswer::Pass;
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
    if (GxGetLineIntersection2(x, p, p + ray.step, a, a + ab) != GXOK) {
        if (GxCheckLineOverlap2(p, ray.dir, a, ab) == GXTRUE || (onRayLine(a) && onRayLine(b))) {
            return EdgeAnswer::Abandoned;
        }
        return EdgeAnswer::Pass;
    }
    const GXBOOL between = GxCheckInBetween2(x, a, b);
    if (x == p && between == GXTRUE) {
        return EdgeAnswer::Boundary;
    }
    const bool ahead = (x - p) * ray.dir > 0.0;
    if (!ahead) {
        return EdgeAnswer::Pass;
    }
    // Near an end means within 1/100 of the edge, and at least within
    // the tolerance: on short edges a crossing that close to a vertex
    // could count both edges that meet there, or neither.
    const double nearEndSq = std::max(edgeSq * kNearEndRatioSq, GxToleranceSquare());
    if ((x - a).GetSquareLength() < nearEndSq || (x - b).GetSquareLength() < nearEndSq) {
        return EdgeAnswer::Abandoned;
    }
    if (between == GXTRUE) {
        if (shortEdgeSq > edgeSq) {
            return EdgeAnswer::Abandoned;
        }
        return EdgeAnswer::Cross;
    }
    return EdgeAnswer::Pass;
}

// Counts the crossings of the ray with the edges edge(0), edge(1), ...
// (edge(k) gives the index of an edge, below 0 after the last), as
// RayMeetsEdge answers; gives up on the first edge that ends the count.
template <class EdgeList>
RayAnswer CountCrossings(const Ray &ray, long n, const GxVec2 *v, double shortEdgeSq, EdgeList edge)
{
    long crossings = 0;
    for (long k = 0;; ++k) {
        const long i = edge(k);
        if (i < 0) {
            break;
        }
        switch (RayMeetsEdge(ray, v[i], v[NextIndex(i, n)], shortEdgeSq)) {
        case EdgeAnswer::Boundary: return RayAnswer::Boundary;
        case EdgeAnswer::Abandoned: return RayAnswer::Abandoned;
        case EdgeAnswer::Cross: ++crossings; break;
        case EdgeAnswer::Pass: break;
        }
    }
    return (crossings % 2 == 1) ? RayAnswer::Inside : RayAnswer::Outside;
}

// Counts the crossings of the ray from p along dir with the polygon's edges;
// gives up on rays that come too close to an end of an edge, run along an
// edge or cross a very short edge.
RayAnswer CastRay(const GxVec2 &p, const GxVec2 &dir, long n, const GxVec2 *v, double shortEdgeSq)
{
    return CountCrossings(Ray(p, dir), n, v, shortEdgeSq, [n](long k) { return k < n ? k : -1; });
}

// What the 2D test needs of the polygon besides its vertices: the longest
// edges, whose midpoints the first rays aim at, and the bound below which
// an edge counts as very short.
struct RayPlan {
    long listed[kListedEdgeMax];
    int nListed = 0;
    double shortEdgeSq = 0.0;
};

RayPlan PlanRays(long n, const GxVec2 *v)
{
    // Edges in the order n-1, 0, 1, ..., n-2.
    ListedEdge longest[kListedEdgeMax];
    RayPlan plan;
    double perimeter = 0.0;
    for (long step = 0; step < n; ++step) {
        const long e = (step == 0) ? n - 1 : step - 1;
        const double length = (v[NextIndex(e, n)] - v[e]).GetLength();
        perimeter += length;
        RememberLongEdge(longest, plan.nListed, e, length);
    }
    for (int t = 0; t < plan.nListed; ++t) {
        plan.listed[t] = longest[t].index;
    }
    const double shortEdge = perimeter / static_cast<double>(n) * kShortEdgeRatio;
    plan.shortEdgeSq = shortEdge * shortEdge;
    return plan;
}

// Casts rays from p (cast(p, dir) counts one) until one decides: first at
// the midpoints of the longest edges, then turning by 92 degrees each time
// a ray gives up; UNKNOWNSIDE, with the warning, when none does.
template <class Cast>
GXSIDE DecideByRays(const GxVec2 &p, const GxVec2 *v, long n, const RayPlan &plan, Cast cast)
{
    double angle = 0.0;
    for (int t = 0; t < kRayTryCount; ++t) {
        GxVec2 dir;
        if (t < plan.nListed) {
            const long e = plan.listed[t];
            const GxVec2 mid = (v[e] + v[NextIndex(e, n)]) / 2.0;
            if (mid == p) {
                continue;
            }
            dir = mid - p;
        } else {
            dir = GxVec2(std::cos(angle), std::sin(angle));
        }
        switch (cast(p, dir)) {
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
    const RayPlan plan = PlanRays(n, v);
    return DecideByRays(p, v, n, plan, [n, v, &plan](const GxVec2 &from, const GxVec2 &dir) {
        return CastRay(from, dir, n, v, plan.shortEdgeSq);
    });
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

// ---------------------------------------------------------------------------
// Many points against one polygon

namespace {

// Below this many vertices the plain test costs less than its index.
constexpr long kIndexFrom = 32;
// The index is made for the eighth point asked about: fewer cost less without
// it.
constexpr long kIndexAfter = 8;
// The edges every ray meets in order before the grid is asked.
constexpr long kEdgesFirst = 8;

// The answers of CastRay as ints, for the header's sake.
int RayCode(RayAnswer a)
{
    return static_cast<int>(a);
}
RayAnswer RayOfCode(int c)
{
    return static_cast<RayAnswer>(c);
}

} // namespace

gxinternal::PolygonSide2::PolygonSide2(long n, const GxVec2 *v)
    : n(n), v(v), asked(0), indexed(false), listed{0, 0, 0, 0}, nListed(0), shortEdgeSq(0.0), cell(0.0), nx(0), ny(0),
      room(0.0)
{
}

// The index is made only for a polygon of finite coordinates where the
// room left for rounding stays far below the polygon's size.
void gxinternal::PolygonSide2::Index()
{
    GxBoundingBoxMaker2 box;
    box.Begin();
    double largest = 0.0;
    double longest = 0.0;
    for (long i = 0; i < n; ++i) {
        if (!GxIsFinite(v[i])) {
            return;
        }
        box.Add(v[i]);
        largest = std::max(largest, std::max(std::fabs(v[i].x()), std::fabs(v[i].y())));
        longest = std::max(longest, (v[NextIndex(i, n)] - v[i]).GetLength());
    }
    box.Get(boxMin, boxMax);
    const RayPlan plan = PlanRays(n, v);
    std::copy(plan.listed, plan.listed + kListedEdgeMax, listed);
    nListed = plan.nListed;
    shortEdgeSq = plan.shortEdgeSq;

    // An edge makes a ray do anything but pass it only where it comes
    // within max(1/100 of its length, the tolerance) of the ray's points
    // ahead of p (a crossing near its end), within twice the tolerance of
    // p, or runs along the ray's line (within the tolerance, or at an angle
    // below GxRelativeTolerance). The intersection of the two lines is
    // found with a rounding whose reach, bounded from the conditioning the
    // pivot tests leave, is added with a wide margin.
    const double size = (boxMax - boxMin).GetLength();
    const double unit = GxToleranceUnitLength();
    const double u = std::numeric_limits<double>::epsilon();
    const double rounding =
        1e3 * u *
        ((unit + longest) * (unit + longest) / unit * size / GxTolerance + largest + 2.0 * size * size / GxTolerance);
    room = 16.0 * GxTolerance + 4.0 * GxRelativeTolerance * size + rounding;
    if (!(room < size / 4.0) || !std::isfinite(room)) {
        return;
    }

    byX.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        byX[static_cast<std::size_t>(i)] = std::make_pair(v[i].x(), i);
    }
    std::sort(byX.begin(), byX.end());

    // About as many cells as vertices, none narrower than the box's longer
    // side over twice the vertices.
    const double reachMax = std::max(0.0101 * longest, 3.0 * GxTolerance) + room;
    gridOrigin = boxMin - GxVec2(reachMax, reachMax);
    const double w = boxMax.x() - boxMin.x() + 2.0 * reachMax;
    const double h = boxMax.y() - boxMin.y() + 2.0 * reachMax;
    cell = std::max(std::sqrt(w * h / static_cast<double>(n)), std::max(w, h) / (2.0 * static_cast<double>(n)));
    nx = std::max(1L, static_cast<long>(std::ceil(w / cell)));
    ny = std::max(1L, static_cast<long>(std::ceil(h / cell)));
    cellStart.assign(static_cast<std::size_t>(nx * ny + 1), 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (long i = 0; i < n; ++i) {
            const GxVec2 &a = v[i];
            const GxVec2 &b = v[NextIndex(i, n)];
            const double reach = std::max(0.0101 * (b - a).GetLength(), 3.0 * GxTolerance) + room;
            if (pass == 0) {
                reachOf.push_back(reach);
            }
            CellsNear(a, b, reach, [this, pass, i](long c) {
                if (pass == 0) {
                    ++cellStart[static_cast<std::size_t>(c + 1)];
                } else {
                    cellEdges[static_cast<std::size_t>(cellStart[static_cast<std::size_t>(c)]++)] = i;
                }
            });
        }
        if (pass == 0) {
            for (std::size_t c = 1; c < cellStart.size(); ++c) {
                cellStart[c] += cellStart[c - 1];
            }
            cellEdges.resize(static_cast<std::size_t>(cellStart.back()));
        } else {
            // The fill moved each start to the next cell's: back one cell.
            for (std::size_t c = cellStart.size() - 1; c > 0; --c) {
                cellStart[c] = cellStart[c - 1];
            }
            cellStart[0] = 0;
        }
    }
    indexed = true;
}

// Calls visit(c) for every cell (once each) that holds a point within reach
// of the segment a-b, on either axis (and for some more).
template <class Visit>
void gxinternal::PolygonSide2::CellsNear(const GxVec2 &a, const GxVec2 &b, double reach, Visit visit) const
{
    const double slack = reach + 1e-9 * cell;
    const auto column = [this](double x) {
        return std::min(nx - 1, std::max(0L, static_cast<long>(std::floor((x - gridOrigin.x()) / cell))));
    };
    const auto row = [this](double y) {
        return std::min(ny - 1, std::max(0L, static_cast<long>(std::floor((y - gridOrigin.y()) / cell))));
    };
    const long r0 = row(std::min(a.y(), b.y()) - slack);
    const long r1 = row(std::max(a.y(), b.y()) + slack);
    const double dy = b.y() - a.y();
    for (long r = r0; r <= r1; ++r) {
        // The part of the segment within the row's band widened by slack.
        const double y0 = gridOrigin.y() + static_cast<double>(r) * cell - slack;
        const double y1 = gridOrigin.y() + static_cast<double>(r + 1) * cell + slack;
        double t0 = 0.0, t1 = 1.0;
        if (dy != 0.0) {
            const double ta = (y0 - a.y()) / dy, tb = (y1 - a.y()) / dy;
            t0 = std::max(0.0, std::min(ta, tb));
            t1 = std::min(1.0, std::max(ta, tb));
            // Rounding must not lose a part that touches the band.
            const double widen = 1e-9 * (t1 - t0 + 1.0);
            t0 = std::max(0.0, t0 - widen);
            t1 = std::min(1.0, t1 + widen);
        }
        if (t0 > t1) {
            continue;
        }
        const double xa = a.x() + (b.x() - a.x()) * t0, xb = a.x() + (b.x() - a.x()) * t1;
        const long c0 = column(std::min(xa, xb) - slack), c1 = column(std::max(xa, xb) + slack);
        for (long c = c0; c <= c1; ++c) {
            visit(r * nx + c);
        }
    }
}

bool gxinternal::PolygonSide2::VertexAt(const GxVec2 &p) const
{
    // p == v[i] asks for a squared distance below the squared tolerance,
    // so the x must lie within the tolerance (twice it, for rounding).
    auto it = std::lower_bound(byX.begin(), byX.end(), std::make_pair(p.x() - 2.0 * GxTolerance, -1L));
    for (; it != byX.end() && it->first <= p.x() + 2.0 * GxTolerance; ++it) {
        if (p == v[it->second]) {
            return true;
        }
    }
    return false;
}

// CastRay, meeting the first few edges as it does and then only the edges
// the grid puts near the ray, in their order: every other edge lets the ray
// pass without a count. The first edges often end a ray's count (along a
// thin polygon every ray meets them), before the grid is needed.
int gxinternal::PolygonSide2::Cast(const GxVec2 &p, const GxVec2 &dir)
{
    const Ray ray(p, dir);
    const long first = std::min(n, kEdgesFirst);
    // The ray from a little behind p to where it leaves the grid: when it
    // crosses so many cells that merging their lists costs more than a look
    // at every edge, the edges are looked at in turn, each passed over when
    // it lies beyond its reach from the ray.
    const GxVec2 from = p - ray.unit * (2.0 * GxTolerance + room);
    const GxVec2 to = RayEnd(from, ray.unit);
    const double cells = (std::fabs(to.x() - from.x()) + std::fabs(to.y() - from.y())) / cell + 2.0;
    const double perCell = static_cast<double>(cellEdges.size()) / static_cast<double>(nx * ny);
    const bool scan = 4.0 * cells * (1.0 + perCell) > static_cast<double>(n);
    long next = first;
    bool merging = false;
    long last = -1;
    const auto later = [](const Cursor &x, const Cursor &y) { return x.edge > y.edge; };
    return RayCode(CountCrossings(ray, n, v, shortEdgeSq, [&](long k) {
        if (k < first) {
            return k;
        }
        if (scan) {
            while (next < n && !Near(next, from, ray.unit)) {
                ++next;
            }
            return next < n ? next++ : -1L;
        }
        if (!merging) {
            merging = true;
            StartMerge(from, to);
            std::make_heap(heap.begin(), heap.end(), later);
        }
        // The next edge near the ray after the first ones, merged from the
        // lists of the cells it crosses (each in the edges' order).
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            Cursor &top = heap.back();
            const long e = top.edge;
            if (++top.at < top.end) {
                top.edge = cellEdges[static_cast<std::size_t>(top.at)];
                std::push_heap(heap.begin(), heap.end(), later);
            } else {
                heap.pop_back();
            }
            if (e != last && e >= first) {
                last = e;
                return e;
            }
        }
        return -1L;
    }));
}

// Whether edge e comes within its reach of the half-line from `from` along
// unit (or cannot be told to stay beyond it): it does not when both its
// ends lie that far behind the start, or that far to one side of the line.
bool gxinternal::PolygonSide2::Near(long e, const GxVec2 &from, const GxVec2 &unit) const
{
    const GxVec2 a = v[e] - from;
    const GxVec2 b = v[NextIndex(e, n)] - from;
    const double r = reachOf[static_cast<std::size_t>(e)];
    const double alongA = a * unit, alongB = b * unit;
    if (alongA < -r && alongB < -r) {
        return false;
    }
    const double acrossA = a ^ unit, acrossB = b ^ unit;
    return !((acrossA > r && acrossB > r) || (acrossA < -r && acrossB < -r));
}

// Where the ray from `from` along unit leaves the grid (a cell beyond).
GxVec2 gxinternal::PolygonSide2::RayEnd(const GxVec2 &from, const GxVec2 &unit) const
{
    const double w = static_cast<double>(nx) * cell, h = static_cast<double>(ny) * cell;
    const double ext[2][2] = {{gridOrigin.x(), gridOrigin.x() + w}, {gridOrigin.y(), gridOrigin.y() + h}};
    const double start[2] = {from.x(), from.y()}, u[2] = {unit.x(), unit.y()};
    double tOut = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 2; ++k) {
        if (u[k] > 0.0) {
            tOut = std::min(tOut, (ext[k][1] - start[k]) / u[k]);
        } else if (u[k] < 0.0) {
            tOut = std::min(tOut, (ext[k][0] - start[k]) / u[k]);
        }
    }
    return from + unit * (std::max(0.0, tOut) + cell);
}

// Puts a cursor on the edge list of every cell the ray from `from` to `to`
// crosses.
void gxinternal::PolygonSide2::StartMerge(const GxVec2 &from, const GxVec2 &to)
{
    heap.clear();
    CellsNear(from, to, 0.0, [this](long c) {
        const long at = cellStart[static_cast<std::size_t>(c)], end = cellStart[static_cast<std::size_t>(c + 1)];
        if (at < end) {
            heap.push_back(Cursor{cellEdges[static_cast<std::size_t>(at)], at, end});
        }
    });
}

GXSIDE gxinternal::PolygonSide2::Of(const GxVec2 &p)
{
    // The index is made once the polygon is asked about often enough.
    if (++asked == kIndexAfter && n >= kIndexFrom) {
        Index();
    }
    if (!indexed) {
        return GxCheckInsidePolygon2(p, n, v);
    }
    if (VertexAt(p)) {
        return BOUNDARY;
    }
    if (GxCheckInsideBoundingBox2(p, boxMin, boxMax) != GXTRUE) {
        return OUTSIDE;
    }
    RayPlan plan;
    std::copy(listed, listed + kListedEdgeMax, plan.listed);
    plan.nListed = nListed;
    plan.shortEdgeSq = shortEdgeSq;
    return DecideByRays(p, v, n, plan,
                        [this](const GxVec2 &from, const GxVec2 &dir) { return RayOfCode(Cast(from, dir)); });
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
