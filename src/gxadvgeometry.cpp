// gxadvgeometry.cpp -- nearest points and distances of lines, segments and
// polylines, and polyline tangents.
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"

namespace {

// Foot of q on the line through p1 and p2, the same steps in 2D and 3D.
template <class V>
GXRESULT FootOnLine(V &out, const V &p1, const V &p2, const V &q)
{
    V d = p2 - p1;
    if (d.Normalize() != GXOK) {
        out = p1;
        return GXERR;
    }
    out = p1 + ((q - p1) * d) * d;
    return GXOK;
}

template <class V>
double LineDistance(const V &p1, const V &p2, const V &q)
{
    V d = p2 - p1;
    if (d.Normalize() != GXOK) {
        return 0.0;
    }
    return (p1 + ((q - p1) * d) * d - q).GetLength();
}

template <class V>
bool IsBetween(const V &p, const V &a, const V &b);
template <>
bool IsBetween<GxVec3>(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b)
{
    return GxCheckInBetween3(p, a, b) == GXTRUE;
}
template <>
bool IsBetween<GxVec2>(const GxVec2 &p, const GxVec2 &a, const GxVec2 &b)
{
    return GxCheckInBetween2(p, a, b) == GXTRUE;
}

template <class V>
double SegmentDistance(const V &p1, const V &p2, const V &q)
{
    V foot;
    if (IsBetween(q, p1, p2) && FootOnLine(foot, p1, p2, q) == GXOK) {
        return (foot - q).GetLength();
    }
    const double s1 = (q - p1).GetSquareLength();
    const double s2 = (q - p2).GetSquareLength();
    return std::sqrt(s1 < s2 ? s1 : s2);
}

template <class V>
V NearestOnPiece(const V *seg, const V &q)
{
    V foot;
    if (FootOnLine(foot, seg[0], seg[1], q) == GXOK && IsBetween(foot, seg[0], seg[1])) {
        return foot;
    }
    if ((seg[1] - q).GetSquareLength() > (seg[0] - q).GetSquareLength()) {
        return seg[0];
    }
    return seg[1];
}

inline void MakeZero(GxVec2 &v)
{
    v.Set(0.0, 0.0);
}
inline void MakeZero(GxVec3 &v)
{
    v.Set(0.0, 0.0, 0.0);
}

// The node and segment search; no points give the zero vector, no node and
// GXERR.
template <class V>
GXRESULT NearestOnPolyline(V &out, int &idx, GXBOOL &isNode, long n, const V *p, const V &q)
{
    if (n < 1 || !p) {
        MakeZero(out);
        isNode = GXFALSE;
        idx = -1;
        return GXERR;
    }
    long bestNode = 0;
    double bestNodeSq = (p[0] - q).GetSquareLength();
    for (long i = 1; i < n; ++i) {
        const double s = (p[i] - q).GetSquareLength();
        if (s < bestNodeSq) {
            bestNode = i;
            bestNodeSq = s;
        }
    }
    long bestSeg = -1;
    double bestSegSq = 0.0;
    V bestFoot;
    for (long i = 1; i < n; ++i) {
        V foot;
        if (FootOnLine(foot, p[i - 1], p[i], q) != GXOK || !IsBetween(foot, p[i - 1], p[i])) {
            continue;
        }
        const double s = (foot - q).GetSquareLength();
        if (bestSeg < 0 || s < bestSegSq) {
            bestSeg = i - 1;
            bestSegSq = s;
            bestFoot = foot;
        }
    }
    if (bestSeg >= 0 && bestNodeSq > bestSegSq) {
        out = bestFoot;
        isNode = GXFALSE;
        idx = static_cast<int>(bestSeg);
    } else {
        out = p[bestNode];
        isNode = GXTRUE;
        idx = static_cast<int>(bestNode);
    }
    return GXOK;
}

} // namespace

GXRESULT GxGetNearestPointOnLine3(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q)
{
    return FootOnLine(out, p1, p2, q);
}

GXRESULT GxGetNearestPointOnLine2(GxVec2 &out, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q)
{
    return FootOnLine(out, p1, p2, q);
}

double GxGetPointLineDistance3(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q)
{
    return LineDistance(p1, p2, q);
}

double GxGetPointLineDistance2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q)
{
    return LineDistance(p1, p2, q);
}

GXRESULT GxGetNearestPointOfTwoLine(GxVec3 &a, GxVec3 &b, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1,
                                    const GxVec3 &q2)
{
    // On unit directions u and w the conditions (a - b).u = 0 and
    // (a - b).w = 0 for a = p1 + s u, b = q1 + t w have the determinant
    // |u x w|^2, the squared sine of the lines' angle: whether they are
    // parallel no longer depends on how far apart the given points lie.
    GxVec3 u = p2 - p1;
    GxVec3 w = q2 - q1;
    const double sinSq = (u.Normalize() == GXOK && w.Normalize() == GXOK) ? (u ^ w).GetSquareLength() : 0.0;
    if (!GxIsAboveRelativeTolerance(sinSq)) {
        a = p1;
        GxGetNearestPointOnLine3(b, q1, q2, p1);
        return GXERR;
    }
    const GxVec3 r = p1 - q1;
    const double c = u * w, ru = r * u, rw = r * w;
    a = p1 + ((c * rw - ru) / sinSq) * u;
    b = q1 + ((rw - c * ru) / sinSq) * w;
    return GXOK;
}

double GxGetDistanceBetweenTwoLineSegment(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2)
{
    if (p1 == q1 || p1 == q2 || p2 == q1 || p2 == q2) {
        return 0.0;
    }
    GxVec3 a, b;
    if (GxGetNearestPointOfTwoLine(a, b, p1, p2, q1, q2) == GXOK && IsBetween(a, p1, p2) && IsBetween(b, q1, q2)) {
        return (a - b).GetLength();
    }
    double best = (p1 - q1).GetLength();
    auto consider = [&best](double d) {
        if (d < best) {
            best = d;
        }
    };
    consider((p1 - q2).GetLength());
    consider((p2 - q1).GetLength());
    consider((p2 - q2).GetLength());
    // An end whose foot on the other segment's line falls within that segment.
    auto footDistance = [&consider](const GxVec3 &end, const GxVec3 &s1, const GxVec3 &s2) {
        GxVec3 foot;
        if (GxGetNearestPointOnLine3(foot, s1, s2, end) == GXOK && IsBetween(foot, s1, s2)) {
            consider((end - foot).GetLength());
        }
    };
    footDistance(q1, p1, p2);
    footDistance(q2, p1, p2);
    footDistance(p1, q1, q2);
    footDistance(p2, q1, q2);
    return best;
}

double GxGetPointLineSegDistance3(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q)
{
    return SegmentDistance(p1, p2, q);
}

double GxGetPointLineSegDistance3(const GxVec3 *seg, const GxVec3 &q)
{
    return SegmentDistance(seg[0], seg[1], q);
}

double GxGetPointLineSegDistance2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q)
{
    return SegmentDistance(p1, p2, q);
}

GxVec3 GxGetNearestPointOnLinePiece(const GxVec3 *seg, const GxVec3 &q)
{
    return NearestOnPiece(seg, q);
}

GxVec2 GxGetNearestPointOnLinePiece(const GxVec2 *seg, const GxVec2 &q)
{
    return NearestOnPiece(seg, q);
}

GXBOOL GxCheckPointIsOnLineSegment3(const GxVec3 &q, const GxVec3 &p1, const GxVec3 &p2)
{
    if (q == p1 || q == p2) {
        return GXTRUE;
    }
    if (!IsBetween(q, p1, p2)) {
        return GXFALSE;
    }
    GxVec3 foot;
    if (GxGetNearestPointOnLine3(foot, p1, p2, q) != GXOK) {
        return GXFALSE;
    }
    return foot == q;
}

GXRESULT GxGetNearestPointOnLineSegments3(GxVec3 &out, int &idx, GXBOOL &isNode, long n, const GxVec3 *p,
                                          const GxVec3 &q)
{
    return NearestOnPolyline(out, idx, isNode, n, p, q);
}

GXRESULT GxGetNearestPointOnLineSegments2(GxVec2 &out, int &idx, GXBOOL &isNode, long n, const GxVec2 *p,
                                          const GxVec2 &q)
{
    return NearestOnPolyline(out, idx, isNode, n, p, q);
}

GXRESULT GxGetTangentialVectorAtNodeOfLineSegments3(GxVec3 &t, long i, long n, const GxVec3 *p)
{
    if (i < 0 || i >= n || !p) {
        t.Set(0.0, 0.0, 0.0);
        return GXERR;
    }
    GxVec3 a = p[i];
    GxVec3 b = p[i];
    for (long k = i - 1; k >= 0; --k) {
        if (p[k] != a) {
            a = p[k];
            break;
        }
    }
    for (long k = i + 1; k < n; ++k) {
        if (p[k] != b) {
            b = p[k];
            break;
        }
    }
    t = b - a;
    return t.Normalize();
}

GXRESULT GxGetTangentialVectorOnEdgeOfLineSegments3(GxVec3 &t, int i, int n, const GxVec3 *p)
{
    if (i < 0 || static_cast<long>(i) >= static_cast<long>(n) - 1 || !p) {
        t.Set(0.0, 0.0, 0.0);
        return GXERR;
    }
    const GxVec3 &a = p[i];
    GxVec3 b = p[i];
    for (int k = i + 1; k < n; ++k) {
        if (p[k] != a) {
            b = p[k];
            break;
        }
    }
    t = b - a;
    return t.Normalize();
}

GXRESULT GxGetTwoPlaneCrossLine(GxVec3 &o, GxVec3 &v, const GxPlane &pl1, const GxPlane &pl2)
{
    // Products of unit normals: their lengths are sines, dimensionless.
    v = pl1.GetNormal() ^ pl2.GetNormal();
    if (GxNormalizeDimensionless(v) != GXOK) {
        return GXERR;
    }
    GxVec3 d = pl1.GetNormal() ^ v;
    if (GxNormalizeDimensionless(d) != GXOK) {
        return GXERR;
    }
    // The line from pl1's origin along d meets pl2 where GxPlane's
    // intersection would put it; its test of pl2's normal against d is not
    // wanted here: that dot product is minus the sine just found usable, and
    // a sine is no length to hold against GxTolerance.
    const double nd = pl2.GetNormal() * d;
    const double t = -(pl2.GetNormal() * (pl1.GetOrigin() - pl2.GetOrigin())) / nd;
    o = pl1.GetOrigin() + t * d;
    return GXOK;
}
