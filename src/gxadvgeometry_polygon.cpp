// gxadvgeometry_polygon.cpp -- point-set sorting by distance, ear clipping of
// convex polygons, polygon and triangle penetration, box side tests, inside
// points, outline lengths, quad warpage, edge searches, face angles and
// inward-pointing vectors.
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometry_internal.h"

#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_internal.h"
#include "gxgeometry_polygon.h"
#include "gxmatrix.h"
#include "gxpredefined.h"
#include "gxprintf_internal.h"
#include "gxsort.h"
#include "gxtree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using gxinternal::IsInOrOn;
using gxinternal::NextIndex;

// ---------------------------------------------------------------------------
// Sorting helpers

inline double SortKey(const GxVec3 &p, const GxVec3 &ref)
{
    return (p - ref).GetSquareLength();
}

template <class T>
inline void SwapPoints(GxVec3 *v, T *id, long a, long b)
{
    const GxVec3 t = v[a];
    v[a] = v[b];
    v[b] = t;
    if (id != nullptr) {
        const T s = id[a];
        id[a] = id[b];
        id[b] = s;
    }
}

// Direct ordering of a range whose key interval can no longer be halved.
template <class T>
void InsertionSortByKey(GxVec3 *v, T *id, long n, const GxVec3 &ref)
{
    for (long i = 1; i < n; ++i) {
        for (long j = i; j > 0 && SortKey(v[j], ref) < SortKey(v[j - 1], ref); --j) {
            SwapPoints(v, id, j, j - 1);
        }
    }
}

} // namespace

// ===========================================================================
// Point-set sorting

template <class T>
void GxQuickSortPointSet3Template(GxVec3 *v, T *id, long n, const GxVec3 &ref, double lo, double hi)
{
    if (n < 2) {
        return;
    }
    const double mid = (lo + hi) / 2.0;
    const double firstDistance = std::sqrt(SortKey(v[0], ref));
    long i = 0;
    bool mixed = false;
    for (long j = 0; j < n; ++j) {
        const double key = SortKey(v[j], ref);
        if (!mixed && std::fabs(std::sqrt(key) - firstDistance) > GxTolerance) {
            mixed = true;
        }
        if (key <= mid) {
            SwapPoints(v, id, i, j);
            ++i;
        }
    }
    if (!mixed) {
        return;
    }
    // Halving no longer narrows the range (keys beyond a too small bound, or
    // an interval down to adjacent doubles): finish this range directly.
    if (!(lo < mid && mid < hi)) {
        InsertionSortByKey(v, id, n, ref);
        return;
    }
    GxQuickSortPointSet3Template(v, id, i, ref, lo, mid);
    GxQuickSortPointSet3Template(v + i, id == nullptr ? nullptr : id + i, n - i, ref, mid, hi);
}

template <class T>
GXRESULT GxSortPointSet3Template(GxVec3 *v, T *id, long n, GxVec3 ref, double bound)
{
    GxQuickSortPointSet3Template(v, id, n, ref, 0.0, bound);
    return GXOK;
}

template <class T>
GXRESULT GxSortPointSet3Template(long n, GxVec3 *v, T *id, const GxVec3 &ref)
{
    double bound = 0.0;
    for (long i = 0; i < n; ++i) {
        bound = GxGreater(bound, SortKey(v[i], ref));
    }
    return GxSortPointSet3Template(v, id, n, GxVec3(ref), bound);
}

template <class T>
GXRESULT GxSortPointSet3Template(long n, GxVec3 *v, T *id)
{
    if (n < 2) {
        return GXOK;
    }
    long widest = 0;
    double largest = 0.0;
    for (long i = 0; i < n; ++i) {
        for (long j = i + 1; j < n; ++j) {
            const double d = SortKey(v[i], v[j]);
            if (d > largest) {
                largest = d;
                widest = i;
            }
        }
    }
    return GxSortPointSet3Template(v, id, n, GxVec3(v[widest]), largest);
}

template void GxQuickSortPointSet3Template<int>(GxVec3 *, int *, long, const GxVec3 &, double, double);
template GXRESULT GxSortPointSet3Template<int>(GxVec3 *, int *, long, GxVec3, double);
template GXRESULT GxSortPointSet3Template<int>(long, GxVec3 *, int *, const GxVec3 &);
template GXRESULT GxSortPointSet3Template<int>(long, GxVec3 *, int *);

GXRESULT GxSortPointSet3(long n, GxVec3 *v, int *id)
{
    return GxSortPointSet3Template(n, v, id);
}
GXRESULT GxSortPointSet3(long n, GxVec3 *v, int *id, const GxVec3 &ref)
{
    return GxSortPointSet3Template(n, v, id, ref);
}
GXRESULT GxSortPointSet3(GxVec3 *v, int *id, long n, GxVec3 ref, double bound)
{
    return GxSortPointSet3Template(v, id, n, ref, bound);
}

// ===========================================================================
// Convex polygon triangulation

template <class V>
double GxTriangulationMaxAngleCos(const V &a, const V &b, const V &c)
{
    V ab = a - b, cb = c - b, bc = b - c, ac = a - c, ca = c - a, ba = b - a;
    ab.Normalize();
    cb.Normalize();
    bc.Normalize();
    ac.Normalize();
    ca.Normalize();
    ba.Normalize();
    const double cosB = ab * cb;
    const double cosC = bc * ac;
    const double cosA = ca * ba;
    return GxSmallestOf(cosA, cosB, cosC);
}

template double GxTriangulationMaxAngleCos<GxVec2>(const GxVec2 &, const GxVec2 &, const GxVec2 &);
template double GxTriangulationMaxAngleCos<GxVec3>(const GxVec3 &, const GxVec3 &, const GxVec3 &);

namespace {

// The next slot after index, cyclically, that still holds a vertex.
long NextVertexPtr(GxConstArrayMask<long> slots, long index)
{
    const long n = slots.GetN();
    long k = index;
    for (long step = 0; step < n; ++step) {
        k = NextIndex(k, n);
        if (slots[k] >= 0) {
            return k;
        }
    }
    return index;
}

// The previous slot before index, cyclically, that still holds a vertex.
long PrevVertexPtr(GxConstArrayMask<long> slots, long index)
{
    const long n = slots.GetN();
    long k = index;
    for (long step = 0; step < n; ++step) {
        k = (k > 0) ? k - 1 : n - 1;
        if (slots[k] >= 0) {
            return k;
        }
    }
    return index;
}

// Cost of cutting ear g: the worst largest angle among the ear's triangle
// and the two triangles its neighbours would form next.
template <class V>
double EarKey(GxConstArrayMask<V> poly, GxConstArrayMask<long> slots, long g)
{
    const long p1 = PrevVertexPtr(slots, g);
    const long q1 = NextVertexPtr(slots, g);
    const long p2 = PrevVertexPtr(slots, p1);
    const long q2 = NextVertexPtr(slots, q1);
    return GxGreatestOf(-GxTriangulationMaxAngleCos(poly[p1], poly[g], poly[q1]),
                        -GxTriangulationMaxAngleCos(poly[p2], poly[p1], poly[q1]),
                        -GxTriangulationMaxAngleCos(poly[p1], poly[q1], poly[q2]));
}

} // namespace

template <class V>
GxArray<long, 1> GxTriangulateConvexPolygonTemplate(GxConstArrayMask<V> poly)
{
    using Tree = GxAVLTree<double, long, GxDefaultComparer<double>>;
    using Handle = typename Tree::NodeHandle;

    GxArray<long, 1> result;
    const long n = poly.GetN();
    if (n < 3) {
        return result;
    }
    GxArray<long, 1> slot;
    slot.Resize(n);
    for (long i = 0; i < n; ++i) {
        slot[i] = i;
    }
    GxArray<Handle, 1> node;
    node.Resize(n);
    Tree tree;
    for (long i = 0; i < n; ++i) {
        node[i] = tree.Insert(EarKey(poly, GxConstArrayMask<long>(slot), i), i);
    }
    while (tree.size() > 2) {
        const Handle first = tree.First();
        const long g = tree[first];
        const long prev = PrevVertexPtr(GxConstArrayMask<long>(slot), g);
        const long next = NextVertexPtr(GxConstArrayMask<long>(slot), g);
        result.Append(prev);
        result.Append(g);
        result.Append(next);
        slot[g] = -1;
        if (node[g] != first) {
            static const char broken[] = "Error!\nVtx to tree node table broken.\n";
            std::fwrite(broken, 1, sizeof(broken) - 1, stderr);
        }
        tree.Delete(node[g]);
        node[g] = Tree::Null();
        for (const long nb : {prev, next}) {
            tree.Delete(node[nb]);
            node[nb] = tree.Insert(EarKey(poly, GxConstArrayMask<long>(slot), nb), nb);
        }
    }
    return result;
}

template GxArray<long, 1> GxTriangulateConvexPolygonTemplate<GxVec2>(GxConstArrayMask<GxVec2>);
template GxArray<long, 1> GxTriangulateConvexPolygonTemplate<GxVec3>(GxConstArrayMask<GxVec3>);

GxArray<long, 1> GxTriangulateConvexPolygon(GxConstArrayMask<GxVec2> poly)
{
    return GxTriangulateConvexPolygonTemplate(poly);
}

GxArray<long, 1> GxTriangulateConvexPolygon(GxConstArrayMask<GxVec3> poly)
{
    return GxTriangulateConvexPolygonTemplate(poly);
}

// ===========================================================================
// Polygon penetration

namespace {

// Prints the bad-polygon warning of case k (1 to 4).
void WarnBadPolygon(int k)
{
    GxErrOut("GxGetPolygonEdgeRelation\n  Seems bad polygon(%d)\n", k);
}

// How the segment e1-e2 meets polygon (n, p) lying in pln; side classifies
// points against the polygon as GxCheckInsidePolygon3 does.
GXPENETRATION GxGetPolygonEdgeRelation(gxinternal::PolygonSide3 &side, const GxPlane &pln, const GxVec3 &e1,
                                       const GxVec3 &e2)
{
    const bool on1 = pln.CheckOnPlane(e1) == GXTRUE;
    const bool on2 = pln.CheckOnPlane(e2) == GXTRUE;
    if ((e1 != e2) == GXTRUE && on1 && on2) {
        const GXSIDE s1 = side.Of(e1);
        if (IsInOrOn(s1)) {
            return GXTOUCHING;
        }
        const GXSIDE s2 = side.Of(e2);
        if (IsInOrOn(s2)) {
            return GXTOUCHING;
        }
        if (s1 == UNKNOWNSIDE || s2 == UNKNOWNSIDE) {
            WarnBadPolygon(1);
        }
        return GXAPART;
    }
    if (on1) {
        const GXSIDE s = side.Of(e1);
        if (IsInOrOn(s)) {
            return GXTOUCHING;
        }
        if (s == UNKNOWNSIDE) {
            WarnBadPolygon(2);
        }
    }
    if (on2) {
        const GXSIDE s = side.Of(e2);
        if (IsInOrOn(s)) {
            return GXTOUCHING;
        }
        if (s == UNKNOWNSIDE) {
            WarnBadPolygon(3);
        }
    }
    if ((e1 == e2) == GXTRUE) {
        return GXAPART;
    }
    GxVec3 x;
    if (pln.GetPenetration(x, e1, e2) != GXOK) {
        return GXAPART;
    }
    switch (side.Of(x)) {
    case INSIDE: return GXCROSSING;
    case BOUNDARY: return GXTOUCHING;
    case UNKNOWNSIDE: WarnBadPolygon(4); return GXAPART;
    default: return GXAPART;
    }
}

// Edges of polygon B against polygon A (classified by sideA) in its plane;
// touches counted.
GXPENETRATION GxGetPolygonPenetration_CheckObviousIntersection1to2(int &touch, gxinternal::PolygonSide3 &sideA,
                                                                   const GxPlane &plnA, long nB, const GxVec3 *pB)
{
    touch = 0;
    for (long i = 0; i < nB; ++i) {
        const GXPENETRATION rel = GxGetPolygonEdgeRelation(sideA, plnA, pB[i], pB[NextIndex(i, nB)]);
        if (rel == GXCROSSING) {
            return GXCROSSING;
        }
        if (rel == GXTOUCHING) {
            ++touch;
        }
    }
    return GXAPART;
}

// GXTRUE when the vertices of A off the plane all lie on one side of it.
GXBOOL GxGetPolygonPenetration_CheckAllVtxOfPolyg1IsOneSideOfPolyg2(GXBOOL &above, GXBOOL &below, long n,
                                                                    const GxVec3 *p, const GxPlane &pln)
{
    above = GXFALSE;
    below = GXFALSE;
    // Once vertices lie on both sides, no other changes the answer; the
    // test of a vertex prints only for a plane without a unit normal.
    const bool silent = pln.GetNormal().IsNormalized() == GXTRUE;
    for (long i = 0; i < n && (!silent || above != GXTRUE || below != GXTRUE); ++i) {
        if (pln.CheckOnPlane(p[i]) == GXTRUE) {
            continue;
        }
        if ((p[i] - pln.GetOrigin()) * pln.GetNormal() > 0.0) {
            above = GXTRUE;
        } else {
            below = GXTRUE;
        }
    }
    return above != below ? GXTRUE : GXFALSE;
}

// GXTRUE when some edge of polygon 1 and some edge of polygon 2 have
// mutually nearest points within both edges.
GXBOOL GxGetPolygonPenetration_Overlapping(long nv1, const GxVec3 *p1, long nv2, const GxVec3 *p2)
{
    for (long i = 0; i < nv1; ++i) {
        const GxVec3 &a1 = p1[i];
        const GxVec3 &a2 = p1[NextIndex(i, nv1)];
        for (long j = 0; j < nv2; ++j) {
            const GxVec3 &b1 = p2[j];
            const GxVec3 &b2 = p2[NextIndex(j, nv2)];
            GxVec3 q1, q2;
            if (GxGetNearestPointOfTwoLine(q1, q2, a1, a2, b1, b2) == GXOK && GxCheckInBetween3(q1, a1, a2) == GXTRUE &&
                GxCheckInBetween3(q2, b1, b2) == GXTRUE) {
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}

// Appends to pts the points where the boundary of polygon A meets plnB:
// its vertices on the plane and the crossings of its edges.
void AppendCutPoints(GxArray<GxVec3, 1> &pts, long nA, const GxVec3 *pA, const GxPlane &plnB)
{
    for (long i = 0; i < nA; ++i) {
        const GxVec3 &a = pA[i];
        const GxVec3 &b = pA[NextIndex(i, nA)];
        GxVec3 x;
        if (plnB.CheckOnPlane(a) == GXTRUE) {
            pts.Append(a);
        } else if (plnB.CheckOnPlane(b) != GXTRUE && plnB.GetPenetration(x, a, b) == GXOK) {
            pts.Append(x);
        }
    }
}

// GXTRUE when the cut of polygon A with B's plane has a stretch whose
// midpoint lies strictly inside both polygons (classified by sideA, sideB).
GXBOOL GxGetPolygonPenetration_ExhaustiveCheckIntersectionPolyg1To2(long nA, const GxVec3 *pA,
                                                                    gxinternal::PolygonSide3 &sideA,
                                                                    gxinternal::PolygonSide3 &sideB,
                                                                    const GxPlane &plnB)
{
    GxArray<GxVec3, 1> pts;
    AppendCutPoints(pts, nA, pA, plnB);
    const long count = pts.GetN();
    if (count == 0) {
        return GXFALSE;
    }
    const GxVec3 ref = pts[0];
    GxSortPointSet3(count, pts.GetEditableArray(), nullptr, ref);
    for (long k = 0; k + 1 < count; ++k) {
        const GxVec3 m = (pts[k] + pts[k + 1]) / 2.0;
        if (sideA.Of(m) == INSIDE && sideB.Of(m) == INSIDE) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}

// GXTRUE when the cuts of both polygons with each other's plane, which lie
// along the line the two planes share, overlap along a stretch whose
// midpoint lies strictly inside both. Each polygon's own cut may reach past
// the other on both sides of that stretch, as when each has a vertex on the
// other's plane (within the tolerance) inside the other: no edge then
// crosses an interior, and neither cut alone has its middle in both.
GXBOOL CutsOverlapInsideBoth(long n1, const GxVec3 *p1, const GxPlane &pln1, gxinternal::PolygonSide3 &side1, long n2,
                             const GxVec3 *p2, const GxPlane &pln2, gxinternal::PolygonSide3 &side2)
{
    GxVec3 along = pln1.GetNormal() ^ pln2.GetNormal();
    if (GxNormalizeDimensionless(along) != GXOK) {
        return GXFALSE;
    }
    GxArray<GxVec3, 1> pts;
    AppendCutPoints(pts, n1, p1, pln2);
    AppendCutPoints(pts, n2, p2, pln1);
    std::vector<std::pair<double, long>> order;
    for (long k = 0; k < pts.GetN(); ++k) {
        order.emplace_back((pts[k] - pts[0]) * along, k);
    }
    std::sort(order.begin(), order.end());
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        const GxVec3 m = (pts[order[k].second] + pts[order[k + 1].second]) / 2.0;
        if (side1.Of(m) == INSIDE && side2.Of(m) == INSIDE) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}

// Whether every vertex of polygon (n, p) lies on pln.
bool LiesInPlane(long n, const GxVec3 *p, const GxPlane &pln)
{
    for (long i = 0; i < n; ++i) {
        if (pln.CheckOnPlane(p[i]) != GXTRUE) {
            return false;
        }
    }
    return true;
}

} // namespace

GXPENETRATION GxGetPolygonPenetration(long nv1, const GxVec3 *p1, long nv2, const GxVec3 *p2)
{
    GxPlane plane1;
    const bool ok1 = plane1.MakeBestFitPlane(nv1, p1) == GXOK;
    gxinternal::PolygonSide3 side1(nv1, p1);
    return gxinternal::PolygonPenetration(nv1, p1, ok1 ? &plane1 : nullptr, side1, nv2, p2);
}

GXPENETRATION gxinternal::PolygonPenetration(long nv1, const GxVec3 *p1, const GxPlane *given1,
                                             gxinternal::PolygonSide3 &side1, long nv2, const GxVec3 *p2)
{
    // A polygon without a plane is not tested against it.
    const GxPlane none;
    const bool ok1 = given1 != nullptr;
    const GxPlane &plane1 = ok1 ? *given1 : none;
    GxPlane plane2;
    const bool ok2 = plane2.MakeBestFitPlane(nv2, p2) == GXOK;
    // Many points are held against each polygon: each finds its normal and
    // turns its outline flat once.
    gxinternal::PolygonSide3 side2(nv2, p2);
    int touch1 = 0, touch2 = 0;
    if (ok1 && GxGetPolygonPenetration_CheckObviousIntersection1to2(touch1, side1, plane1, nv2, p2) == GXCROSSING) {
        return GXCROSSING;
    }
    if (ok2 && GxGetPolygonPenetration_CheckObviousIntersection1to2(touch2, side2, plane2, nv1, p1) == GXCROSSING) {
        return GXCROSSING;
    }
    // Without a touch, polygons in different planes are apart; polygons in
    // one plane may still overlap with no vertex of either in the other (a
    // star of David), which only their edges tell.
    if (touch1 == 0 && touch2 == 0) {
        const bool inOnePlane = ok1 && ok2 && LiesInPlane(nv1, p1, plane2) && LiesInPlane(nv2, p2, plane1);
        return (inOnePlane && GxGetPolygonPenetration_Overlapping(nv1, p1, nv2, p2) == GXTRUE) ? GXTOUCHING : GXAPART;
    }

    GXBOOL above = GXBOOLUNKNOWN, below = GXBOOLUNKNOWN;
    bool coplanar = false;
    if (ok2 && GxGetPolygonPenetration_CheckAllVtxOfPolyg1IsOneSideOfPolyg2(above, below, nv1, p1, plane2) == GXTRUE) {
        return GXTOUCHING;
    }
    if (above != GXTRUE && below != GXTRUE) {
        coplanar = true;
    }
    if (ok1 && GxGetPolygonPenetration_CheckAllVtxOfPolyg1IsOneSideOfPolyg2(above, below, nv2, p2, plane1) == GXTRUE) {
        return GXTOUCHING;
    }
    if (above != GXTRUE && below != GXTRUE) {
        coplanar = true;
    }
    if (coplanar) {
        // A touch in one plane is a vertex of one polygon in or on the
        // other, so they meet even when no edges cross (one inside the
        // other).
        return GXTOUCHING;
    }
    if ((ok2 &&
         GxGetPolygonPenetration_ExhaustiveCheckIntersectionPolyg1To2(nv1, p1, side1, side2, plane2) == GXTRUE) ||
        (ok1 &&
         GxGetPolygonPenetration_ExhaustiveCheckIntersectionPolyg1To2(nv2, p2, side2, side1, plane1) == GXTRUE) ||
        (ok1 && ok2 && CutsOverlapInsideBoth(nv1, p1, plane1, side1, nv2, p2, plane2, side2) == GXTRUE)) {
        return GXCROSSING;
    }
    return GXTOUCHING;
}

// ===========================================================================
// Triangle intersection

GXPENETRATION GxCheckTriangleIntersection(const GxVec2 *t1, const GxVec2 *t2)
{
    bool shared1[3] = {false, false, false};
    bool shared2[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const GxVec2 &a1 = t1[i];
        const GxVec2 &a2 = t1[(i + 1) % 3];
        for (int j = 0; j < 3; ++j) {
            const GxVec2 &b1 = t2[j];
            const GxVec2 &b2 = t2[(j + 1) % 3];
            if ((a1 == b1) == GXTRUE) {
                shared1[i] = true;
                shared2[j] = true;
            }
            GxVec2 x;
            if (GxGetLineIntersection2(x, a1, a2, b1, b2) == GXOK && GxCheckInBetween2(x, a1, a2) == GXTRUE &&
                GxCheckInBetween2(x, b1, b2) == GXTRUE && (x != a1) == GXTRUE && (x != a2) == GXTRUE &&
                (x != b1) == GXTRUE && (x != b2) == GXTRUE) {
                return GXCROSSING;
            }
        }
    }
    bool allShared = true;
    bool anyShared = false;
    for (int k = 0; k < 3; ++k) {
        allShared = allShared && shared1[k] && shared2[k];
        anyShared = anyShared || shared1[k] || shared2[k];
    }
    if (allShared) {
        return GXOVERLAPPING;
    }
    int touching = 0;
    const GxVec2 *pairs[2][2] = {{t1, t2}, {t2, t1}};
    for (const auto &pair : pairs) {
        const GxVec2 *a = pair[0];
        const GxVec2 *b = pair[1];
        for (int l = 0; l < 3; ++l) {
            const GxVec2 probes[2] = {a[l], (a[l] + a[(l + 1) % 3]) / 2.0};
            for (const GxVec2 &q : probes) {
                const GXSIDE s = GxCheckInsideTriangle2(q, b);
                if (s == INSIDE) {
                    return GXCROSSING;
                }
                if (s == BOUNDARY) {
                    ++touching;
                }
            }
        }
    }
    return (touching == 0 && !anyShared) ? GXAPART : GXSHAREDENDPOINT;
}

GXPENETRATION GxCheckTriangleIntersection(const GxVec3 *t1, const GxVec3 *t2, const GxVec3 &nom)
{
    GxMatrix3x3 m(GXTRUE);
    m.MakeToXY(nom);
    GxVec2 a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        a[k] = (m * t1[k]).xy();
        b[k] = (m * t2[k]).xy();
    }
    return GxCheckTriangleIntersection(a, b);
}

// ===========================================================================
// Boxes

GXBOOL GxCheckOutsideBoundingBox(const GxVec3 *box, long n, const GxVec3 *p)
{
    const GxVec3 &lo = box[0];
    const GxVec3 &hi = box[1];
    bool beyondHi[3] = {true, true, true};
    bool beyondLo[3] = {true, true, true};
    for (long i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            if (p[i][k] < hi[k]) {
                beyondHi[k] = false;
            }
            if (lo[k] < p[i][k]) {
                beyondLo[k] = false;
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (beyondHi[k] || beyondLo[k]) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}

GXBOOL GxCheckOutsideBoundingBox(const GxVec3 *box, GxConstArrayMask<GxVec3> pts)
{
    return GxCheckOutsideBoundingBox(box, pts.GetN(), pts.data());
}

GXBOOL GxCheckOutsideBoundingBox(const GxVec2 *box, long n, const GxVec2 *p)
{
    const GxVec2 &lo = box[0];
    const GxVec2 &hi = box[1];
    bool aboveY = true, belowY = true, belowX = true, aboveX = true;
    for (long i = 0; i < n; ++i) {
        aboveY = aboveY && !(p[i].y() < hi.y());
        belowY = belowY && !(lo.y() < p[i].y());
        belowX = belowX && !(lo.x() < p[i].x());
        aboveX = aboveX && !(p[i].x() < hi.x());
    }
    return (aboveY || belowY || belowX || aboveX) ? GXTRUE : GXFALSE;
}

GXBOOL GxCheckOutsideBoundingBox(const GxVec2 *box, GxConstArrayMask<GxVec2> pts)
{
    return GxCheckOutsideBoundingBox(box, pts.GetN(), pts.data());
}

GXRESULT GxInflateBoundingBox(GxVec3 &min, GxVec3 &max, const GxVec3 &min0, const GxVec3 &max0, double ratio)
{
    const GxVec3 c = (min0 + max0) / 2.0;
    const GxVec3 newMin = c + (min0 - c) * ratio;
    const GxVec3 newMax = c + (max0 - c) * ratio;
    min = newMin;
    max = newMax;
    return GXOK;
}

// ===========================================================================
// Inside points

namespace {

// Crossings of the perpendicular from an edge midpoint with the other
// edges: the nearest one on each side of the edge.
struct PerpendicularHits {
    bool found[2] = {false, false};
    double distance[2] = {0.0, 0.0};
    GxVec2 point[2];
};

// Scans the edges other than j for crossings of the line mid + t perp
// (perp a unit vector); false when the line passes through a vertex (the
// edge is given up).
bool ScanPerpendicular(PerpendicularHits &hits, long n, const GxVec2 *p, long j, const GxVec2 &mid, const GxVec2 &perp)
{
    // The line's second point lies a unit length (as the tolerance measures
    // it) along perp: the intersection's pivot tests hold that step, a
    // length, against the tolerance, which a step of 1 would fall below once
    // the tolerance reaches 1.
    const GxVec2 far = mid + perp * GxToleranceUnitLength();
    for (long k = 0; k < n; ++k) {
        if (k == j) {
            continue;
        }
        const GxVec2 &a = p[k];
        const GxVec2 &b = p[NextIndex(k, n)];
        GxVec2 x;
        if (GxGetLineIntersection2(x, a, b, mid, far) != GXOK || GxCheckInBetween2(x, a, b) != GXTRUE) {
            continue;
        }
        if ((x == a) == GXTRUE || (x == b) == GXTRUE) {
            return false;
        }
        const double t = (x - mid) * perp;
        int side;
        if (t > GxTolerance) {
            side = 0;
        } else if (t < -GxTolerance) {
            side = 1;
        } else {
            continue;
        }
        const double d = std::fabs(t);
        if (!hits.found[side] || d < hits.distance[side]) {
            hits.found[side] = true;
            hits.distance[side] = d;
            hits.point[side] = x;
        }
        if (hits.found[0] && hits.found[1]) {
            break;
        }
    }
    return true;
}

// A point inside the polygon on the perpendicular from some edge's midpoint.
GXRESULT InsidePointByPerpendicular(GxVec2 &out, long n, const GxVec2 *p)
{
    for (long j = 0; j < n; ++j) {
        const GxVec2 mid = (p[j] + p[NextIndex(j, n)]) / 2.0;
        GxVec2 e = p[NextIndex(j, n)] - p[j];
        if (e.Normalize() != GXOK) {
            continue;
        }
        const GxVec2 perp(-e.y(), e.x());
        PerpendicularHits hits;
        if (!ScanPerpendicular(hits, n, p, j, mid, perp) || hits.found[0] == hits.found[1]) {
            continue;
        }
        const GxVec2 &x = hits.found[0] ? hits.point[0] : hits.point[1];
        out = (x + mid) / 2.0;
        if ((out != x) == GXTRUE && (out != mid) == GXTRUE) {
            return GXOK;
        }
    }
    return GXERR;
}

} // namespace

namespace {

inline GXBOOL ConvexForInsidePoint(long n, const GxVec2 *p, GXBOOL strict)
{
    return GxCheckConvex2(n, p, strict);
}
inline GXBOOL ConvexForInsidePoint(long n, const GxVec3 *p, GXBOOL strict)
{
    return GxCheckConvex3(n, p, strict);
}
// The separability tests of one polygon's diagonals, one after another,
// with the answers of GxCheckSeparatability2 and 3. In 3D every test
// classifies the diagonal's midpoint against the polygon, for which the
// polygon's normal and its outline turned flat are found once rather than
// for every diagonal.
class Diagonals2 {
public:
    Diagonals2(long n, const GxVec2 *p) : n(n), p(p) {}
    GXBOOL Separable(long j, long k) const
    {
        return GxCheckSeparatability2(n, p, static_cast<int>(j), static_cast<int>(k));
    }

private:
    long n;
    const GxVec2 *p;
};

// An edge that stood in the way of one diagonal is tried first on the
// next: diagonals from a vertex that sees little of the polygon are refused
// by one edge again and again (whether some edge stands in the way does not
// depend on the order they are tried in). Where every inside test on the
// polygon decides (InsideTestsDecide on its outline turned flat), that edge
// is tried before the midpoint's inside test, which is then skipped for a
// diagonal the edge refuses: it could not print, and the diagonal is
// refused either way. Along a thin polygon nearly every diagonal runs along
// its sides.
class Diagonals3 {
public:
    Diagonals3(long n, const GxVec3 *p) : n(n), p(p), side(n, p), quick(false), blocker(-1)
    {
        const GxVec2 *flat = n > 3 ? side.Flat() : nullptr;
        quick = flat != nullptr && gxinternal::InsideTestsDecide(n, flat);
    }
    GXBOOL Separable(long j, long k)
    {
        if (n <= 3 || j == k || j == NextIndex(k, n) || k == NextIndex(j, n)) {
            return GXFALSE;
        }
        if (quick && blocker >= 0 && Blocks(blocker, j, k)) {
            return GXFALSE;
        }
        const GxVec3 mid = (p[j] + p[k]) / 2.0;
        if (MidpointSide(j, k, mid) != INSIDE) {
            if (quick) {
                FindBlocker(j, k);
            }
            return GXFALSE;
        }
        if (!quick && blocker >= 0 && Blocks(blocker, j, k)) {
            return GXFALSE;
        }
        return FindBlocker(j, k) ? GXFALSE : GXTRUE;
    }

private:
    long n;
    const GxVec3 *p;
    gxinternal::PolygonSide3 side;
    bool quick;
    long blocker;
    // Per vertex, the first vertex at its very position (bit for bit), or
    // -1 when no other vertex lies there; found at the first midpoint.
    std::vector<long> twin;
    // The sides of the midpoints of diagonals between repeated positions,
    // by the pair of their first vertices: a sliver that runs out and back
    // along itself repeats its positions, and the diagonals between them
    // share their midpoints, bit for bit (a sum does not depend on the
    // order of its terms). An answer that printed is not kept, so that it
    // prints again.
    std::unordered_map<std::uint64_t, GXSIDE> known;
    static constexpr std::size_t kKnownMax = std::size_t(1) << 20;

    // The side of the midpoint mid of the diagonal j-k, as side.Of tells.
    GXSIDE MidpointSide(long j, long k, const GxVec3 &mid)
    {
        if (twin.empty()) {
            FindTwins();
        }
        if (twin[j] < 0 && twin[k] < 0) {
            return side.Of(mid);
        }
        const std::uint64_t a = static_cast<std::uint64_t>(twin[j] < 0 ? j : twin[j]);
        const std::uint64_t b = static_cast<std::uint64_t>(twin[k] < 0 ? k : twin[k]);
        const std::uint64_t key = (std::min(a, b) << 32) | std::max(a, b);
        const auto it = known.find(key);
        if (it != known.end()) {
            return it->second;
        }
        const std::uint64_t printed = gxinternal::ErrOutCalls();
        const GXSIDE s = side.Of(mid);
        if (gxinternal::ErrOutCalls() == printed && known.size() < kKnownMax) {
            known.emplace(key, s);
        }
        return s;
    }

    void FindTwins()
    {
        twin.assign(static_cast<std::size_t>(n), -1);
        std::vector<std::pair<std::array<std::uint64_t, 3>, long>> bits(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                const double x = p[i][c];
                std::memcpy(&bits[static_cast<std::size_t>(i)].first[static_cast<std::size_t>(c)], &x, sizeof x);
            }
            bits[static_cast<std::size_t>(i)].second = i;
        }
        std::sort(bits.begin(), bits.end());
        for (std::size_t i = 1; i < bits.size(); ++i) {
            if (bits[i].first == bits[i - 1].first) {
                const long first = twin[bits[i - 1].second] < 0 ? bits[i - 1].second : twin[bits[i - 1].second];
                twin[first] = first;
                twin[bits[i].second] = first;
            }
        }
    }

    // Whether some edge stands in the way of the diagonal j-k; the first
    // that does is remembered.
    bool FindBlocker(long j, long k)
    {
        for (long m = 0; m < n; ++m) {
            if (Blocks(m, j, k)) {
                blocker = m;
                return true;
            }
        }
        return false;
    }

    // Whether edge m meets the diagonal j-k but at a shared end, as the
    // separability test asks.
    bool Blocks(long m, long j, long k) const
    {
        const GXPENETRATION pen = GxGetLinePenetration3(p[m], p[NextIndex(m, n)], p[j], p[k]);
        return pen != GXAPART && pen != GXSHAREDENDPOINT;
    }
};

inline Diagonals2 DiagonalsOf(long n, const GxVec2 *p)
{
    return Diagonals2(n, p);
}
inline Diagonals3 DiagonalsOf(long n, const GxVec3 *p)
{
    return Diagonals3(n, p);
}

// The steps both dimensions share: the vertex average of a convex polygon,
// else the midpoint of the first separable diagonal in index order.
template <class V>
GXRESULT InsidePointByConvexityOrDiagonal(V &out, long n, const V *p, GXBOOL strict)
{
    if (ConvexForInsidePoint(n, p, strict) == GXTRUE) {
        out = GxGetCenter(n, p);
        return GXOK;
    }
    auto diagonals = DiagonalsOf(n, p);
    for (long j = 0; j < n; ++j) {
        for (long k = j + 1; k < n; ++k) {
            if (diagonals.Separable(j, k) == GXTRUE) {
                out = (p[j] + p[k]) / 2.0;
                return GXOK;
            }
        }
    }
    return GXERR;
}

} // namespace

GXRESULT GxGetArbitraryInsidePointOfPolygon2(GxVec2 &out, long n, const GxVec2 *p, GXBOOL strict)
{
    if (n <= 0 || !p) {
        return GXERR;
    }
    if (InsidePointByConvexityOrDiagonal(out, n, p, strict) == GXOK || InsidePointByPerpendicular(out, n, p) == GXOK) {
        return GXOK;
    }
    GxGetCenterOfPolygon2(out, n, p);
    return GXERR;
}

GXRESULT GxGetArbitraryInsidePointOfPolygon3(GxVec3 &out, long n, const GxVec3 *p, GXBOOL strict)
{
    if (n <= 0 || !p) {
        return GXERR;
    }
    if (InsidePointByConvexityOrDiagonal(out, n, p, strict) == GXOK) {
        return GXOK;
    }
    GxGetCenterOfPolygon3(out, n, p);
    return GXERR;
}

// ===========================================================================
// Lengths, warpage, edges

namespace {

template <class V>
double TotalLength(long n, const V *p, GXBOOL closed)
{
    if (n <= 0) {
        return 0.0;
    }
    double sum = 0.0;
    for (long i = 0; i + 1 < n; ++i) {
        sum += (p[i + 1] - p[i]).GetLength();
    }
    if (closed == GXTRUE) {
        sum += (p[n - 1] - p[0]).GetLength();
    }
    return sum;
}

} // namespace

double GxCalculateTotalLength2(long n, const GxVec2 *p, GXBOOL closed)
{
    return TotalLength(n, p, closed);
}
double GxCalculateTotalLength3(long n, const GxVec3 *p, GXBOOL closed)
{
    return TotalLength(n, p, closed);
}

double GxCalculateQuadWarpage(const GxVec3 *v)
{
    double r = 1.0;
    for (int i = 0; i < 2; ++i) {
        GxVec3 a = v[(i + 1) % 4] - v[i];
        GxVec3 b = v[(i + 2) % 4] - v[i];
        GxVec3 c = v[(i + 3) % 4] - v[i];
        a.Normalize();
        b.Normalize();
        c.Normalize();
        // Products of unit vectors: dimensionless.
        GxVec3 n1 = a ^ b;
        GxVec3 n2 = b ^ c;
        GxNormalizeDimensionless(n1);
        GxNormalizeDimensionless(n2);
        r = GxSmaller(r, n1 * n2);
    }
    return r;
}

namespace {

// Index of the edge whose squared length wins against every earlier best
// (better(a, b): a strictly beats b); edge 0 starts, so ties keep the lowest
// index.
template <class V, class Better>
long FindEdgeIndex(long n, const V *p, Better better)
{
    if (n < 2) {
        return 0;
    }
    long best = 0;
    double bestLength = (p[1] - p[0]).GetSquareLength();
    for (long i = 0; i < n; ++i) {
        const double length = (p[NextIndex(i, n)] - p[i]).GetSquareLength();
        if (better(length, bestLength)) {
            bestLength = length;
            best = i;
        }
    }
    return best;
}

} // namespace

template <class V>
long GxFindLongestEdgeIndexOfPolygonTemplate(long n, const V *p)
{
    return FindEdgeIndex(n, p, [](double a, double b) { return a > b; });
}

template <class V>
long GxFindShortestEdgeIndexOfPolygonTemplate(long n, const V *p)
{
    return FindEdgeIndex(n, p, [](double a, double b) { return a < b; });
}

template long GxFindLongestEdgeIndexOfPolygonTemplate<GxVec2>(long, const GxVec2 *);
template long GxFindLongestEdgeIndexOfPolygonTemplate<GxVec3>(long, const GxVec3 *);
template long GxFindShortestEdgeIndexOfPolygonTemplate<GxVec2>(long, const GxVec2 *);
template long GxFindShortestEdgeIndexOfPolygonTemplate<GxVec3>(long, const GxVec3 *);

long GxFindLongestEdgeIndexOfPolygon(long n, const GxVec2 *p)
{
    return GxFindLongestEdgeIndexOfPolygonTemplate(n, p);
}
long GxFindLongestEdgeIndexOfPolygon(long n, const GxVec3 *p)
{
    return GxFindLongestEdgeIndexOfPolygonTemplate(n, p);
}
long GxFindShortestEdgeIndexOfPolygon(long n, const GxVec2 *p)
{
    return GxFindShortestEdgeIndexOfPolygonTemplate(n, p);
}
long GxFindShortestEdgeIndexOfPolygon(long n, const GxVec3 *p)
{
    return GxFindShortestEdgeIndexOfPolygonTemplate(n, p);
}

// ===========================================================================
// Face angle and inward vectors

namespace {

// Index i of the first vertex after idx (i = 1 .. n) whose direction from
// o can be normalised, with that direction; n + 1 when there is none.
long FirstUsableRay(GxVec2 &dir, long n, const GxVec2 *p, long idx, const GxVec2 &o)
{
    for (long i = 1; i <= n; ++i) {
        dir = p[(idx + i) % n] - o;
        if (dir.Normalize() == GXOK) {
            return i;
        }
    }
    return n + 1;
}

inline double AngleBetweenUnits(const GxVec2 &a, const GxVec2 &b)
{
    return std::acos(GxBound(a * b, -1.0, 1.0));
}

// Whether two unit vectors point the same way: their difference is
// dimensionless, so it is held against the dimensionless bound.
inline bool SameDirection(const GxVec2 &a, const GxVec2 &b)
{
    return GxIsCoincidentRelativeSq((a - b).GetSquareLength());
}

} // namespace

double GxGetPolygonFaceAngle(long n, const GxVec2 *p, long idx)
{
    if (n <= 0 || idx < 0 || idx >= n) {
        return 0.0;
    }
    GxVec2 prev;
    const long start = FirstUsableRay(prev, n, p, idx, p[idx]);
    double sum = 0.0;
    for (long i = start; i <= n - 1; ++i) {
        GxVec2 cur = p[(idx + i) % n] - p[idx];
        if (cur.Normalize() != GXOK) {
            continue;
        }
        const double angle = AngleBetweenUnits(prev, cur);
        if ((prev ^ cur) > 0.0) {
            sum += angle;
        } else {
            sum -= angle;
        }
        prev = cur;
    }
    return std::fabs(sum);
}

GXBOOL GxVectorPointingInsideFromPoint(long n, const GxVec2 *p, long idx, const GxVec2 &vec, const GxVec2 &o)
{
    if (n <= 0 || idx < 0 || idx >= n) {
        return GXBOOLUNKNOWN;
    }
    GxVec2 prev;
    const long start = FirstUsableRay(prev, n, p, idx, o);
    if (start > n) {
        return GXBOOLUNKNOWN;
    }
    const GxVec2 u = GxUnitVector(vec);
    if (SameDirection(u, prev)) {
        return GXBOOLUNKNOWN;
    }
    long count = 0;
    int state = 0;
    for (long i = start; i <= n; ++i) {
        GxVec2 cur = p[(idx + i) % n] - o;
        if (cur.Normalize() != GXOK) {
            continue;
        }
        const bool onU = SameDirection(cur, u);
        const double turn = prev ^ cur;
        if (state == 0) {
            if (!onU) {
                if (prev * u > prev * cur && (prev ^ u) * turn > 0.0) {
                    ++count;
                }
            } else {
                state = turn > 0.0 ? 1 : 2;
            }
        } else if (!onU) {
            if ((state == 1 && turn > 0.0) || (state == 2 && turn < 0.0)) {
                ++count;
            }
            state = 0;
        }
        prev = cur;
    }
    if (state != 0) {
        return GXBOOLUNKNOWN;
    }
    return (count % 2 == 1) ? GXTRUE : GXFALSE;
}

GXBOOL GxVectorPointingInside(long n, const GxVec2 *p, long idx, const GxVec2 &vec)
{
    if (n <= 0 || idx < 0 || idx >= n) {
        return GXBOOLUNKNOWN;
    }
    return GxVectorPointingInsideFromPoint(n, p, idx, vec, p[idx]);
}

GXBOOL GxVectorPointingInsideFromEdge(long n, const GxVec2 *p, long idx, const GxVec2 &vec)
{
    if (n <= 0 || idx < 0 || idx >= n) {
        return GXBOOLUNKNOWN;
    }
    const GxVec2 o = (p[idx] + p[NextIndex(idx, n)]) / 2.0;
    return GxVectorPointingInsideFromPoint(n, p, idx, vec, o);
}

GxVec3 GxGetAverageNormalVector(GxConstArrayMask<GxVec3> view)
{
    return GxGetAverageNormalVector(view.GetN(), view.data());
}
