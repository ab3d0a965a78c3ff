// gxgeometry_segment.cpp -- lines and segments related to each other within
// the global tolerance: intersection, overlap, penetration and reliability.
// Declared in gxgeometry.h, under "Lines and segments against each other".
#include "gxgeometry.h"
#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxequation.h"

namespace {

// True when both values lie strictly beyond the same end of [lo, hi].
inline bool BothBeyond(double a, double b, double lo, double hi)
{
    return (a < lo && b < lo) || (a > hi && b > hi);
}

// True when q1 and q2 both lie strictly beyond the same side of the box of
// p1-p2 widened by GxTolerance, on one of the first `axes` axes.
template <class V>
bool SeparatedByBox(const V &p1, const V &p2, const V &q1, const V &q2, int axes)
{
    for (int i = 0; i < axes; ++i) {
        const double lo = (p1[i] < p2[i] ? p1[i] : p2[i]) - GxTolerance;
        const double hi = (p1[i] > p2[i] ? p1[i] : p2[i]) + GxTolerance;
        if (BothBeyond(q1[i], q2[i], lo, hi)) {
            return true;
        }
    }
    return false;
}

template <class V>
bool SharesAnEnd(const V &p1, const V &p2, const V &q1, const V &q2)
{
    return p1 == q1 || p1 == q2 || p2 == q1 || p2 == q2;
}

// True when the squared distance from q to its foot on the line p1-p2 is
// below limit (the foot must exist).
bool NearLine2(const GxVec2 &q, const GxVec2 &p1, const GxVec2 &p2, double limit)
{
    GxVec2 foot;
    return GxGetNearestPointOnLine2(foot, p1, p2, q) == GXOK && (foot - q).GetSquareLength() < limit;
}

// Whether two unit vectors are parallel: the sine of their angle (the
// scalar cross product in the plane, the cross product's length in space)
// strictly below GxRelativeTolerance, a bound of dimensionless values.
inline bool UnitsParallel(const GxVec2 &u, const GxVec2 &w)
{
    return GxIsBelowRelativeTolerance(u ^ w);
}
inline bool UnitsParallel(const GxVec3 &u, const GxVec3 &w)
{
    return GxIsCoincidentRelativeSq((u ^ w).GetSquareLength());
}

// The overlap rule shared by the 2D and 3D forms: both directions must
// normalise; equal points overlap whatever the directions; otherwise the
// directions and the unit vector from a to b must all be parallel.
template <class V>
GXBOOL LineOverlap(const V &a, const V &da, const V &b, const V &db)
{
    V u = da, w = db;
    if (u.Normalize() != GXOK || w.Normalize() != GXOK) {
        return GXFALSE;
    }
    if (a == b) {
        return GXTRUE;
    }
    V r = b - a;
    if (r.Normalize() != GXOK) {
        return GXFALSE;
    }
    return (UnitsParallel(u, w) && UnitsParallel(r, w)) ? GXTRUE : GXFALSE;
}

inline bool Between(const GxVec2 &p, const GxVec2 &a, const GxVec2 &b)
{
    return GxCheckInBetween2(p, a, b) == GXTRUE;
}
inline bool Between(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b)
{
    return GxCheckInBetween3(p, a, b) == GXTRUE;
}

// The answer for segments on parallel lines: overlapping when the lines are
// one, else apart.
template <class V>
GXPENETRATION OverlappingOrApart(const V &p1, const V &p2, const V &q1, const V &q2)
{
    return LineOverlap(p1, p2 - p1, q1, q2 - q1) == GXTRUE ? GXOVERLAPPING : GXAPART;
}

// The answer from a, the point of line p nearest to line q, and b, the point
// of line q nearest to line p (one crossing point in the plane): touching
// when one lies within its segment at an end of the other segment, crossing
// when both lie within their segments, else apart.
template <class V>
GXPENETRATION MeetingAt(const V &a, const V &b, const V &p1, const V &p2, const V &q1, const V &q2)
{
    const bool onP = Between(a, p1, p2);
    const bool onQ = Between(b, q1, q2);
    if ((onP && (q1 == a || q2 == a)) || (onQ && (p1 == b || p2 == b))) {
        return GXTOUCHING;
    }
    return (onP && onQ) ? GXCROSSING : GXAPART;
}

} // namespace

GXRESULT GxGetLineIntersection2(GxVec2 &out, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q1, const GxVec2 &q2)
{
    const GxVec2 d = p2 - p1;
    const GxVec2 e = q2 - q1;
    const GxVec2 c = q1 - p1;
    const double m[4] = {d.x(), -e.x(), d.y(), -e.y()};
    double inv[4];
    if (GxInvertMatrix2x2(inv, m) != GXOK) {
        return GXERR;
    }
    const double t = inv[0] * c.x() + inv[1] * c.y();
    const double s = inv[2] * c.x() + inv[3] * c.y();
    if (std::fabs(t) > std::fabs(s)) {
        out = p1 + t * d;
    } else {
        out = q1 + s * e;
    }
    return GXOK;
}

GXBOOL GxCheckLineOverlap2(const GxVec2 &a, const GxVec2 &da, const GxVec2 &b, const GxVec2 &db)
{
    return LineOverlap(a, da, b, db);
}

GXBOOL GxCheckLineOverlap3(const GxVec3 &a, const GxVec3 &da, const GxVec3 &b, const GxVec3 &db)
{
    return LineOverlap(a, da, b, db);
}

GXPENETRATION GxGetLinePenetration2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q1, const GxVec2 &q2)
{
    if (SharesAnEnd(p1, p2, q1, q2)) {
        return GXSHAREDENDPOINT;
    }
    if (SeparatedByBox(p1, p2, q1, q2, 2)) {
        return GXAPART;
    }
    GxVec2 x;
    if (GxGetLineIntersection2(x, p1, p2, q1, q2) != GXOK) {
        return OverlappingOrApart(p1, p2, q1, q2);
    }
    return MeetingAt(x, x, p1, p2, q1, q2);
}

GXPENETRATION GxGetLinePenetration3(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2)
{
    if (SharesAnEnd(p1, p2, q1, q2)) {
        return GXSHAREDENDPOINT;
    }
    if (SeparatedByBox(p1, p2, q1, q2, 3)) {
        return GXAPART;
    }
    GxVec3 a, b;
    if (GxGetNearestPointOfTwoLine(a, b, p1, p2, q1, q2) != GXOK) {
        return OverlappingOrApart(p1, p2, q1, q2);
    }
    return MeetingAt(a, b, p1, p2, q1, q2);
}

GXBOOL GxIsLineSegIntersectionReliable2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q1, const GxVec2 &q2)
{
    GxVec2 u = p2 - p1, w = q2 - q1;
    if (u.Normalize() != GXOK || w.Normalize() != GXOK) {
        return GXFALSE;
    }
    // More than about one degree from parallel.
    if (std::fabs(u * w) <= 0.999848) {
        return GXTRUE;
    }
    const double lp = (p1 - p2).GetSquareLength() / 10000.0;
    if (NearLine2(q1, p1, p2, lp) || NearLine2(q2, p1, p2, lp)) {
        return GXFALSE;
    }
    const double lq = (q1 - q2).GetSquareLength() / 10000.0;
    if (NearLine2(p1, q1, q2, lq) || NearLine2(p2, q1, q2, lq)) {
        return GXFALSE;
    }
    return GXTRUE;
}

GXBOOL GxPointEdgeDistanceIsWithinRangeOf(const GxVec3 &p, int n, const GxVec3 *v, const double &range)
{
    for (int i = 0; i < n; ++i) {
        const GxVec3 &a = v[i];
        const GxVec3 &b = v[(i + 1) % n];
        GxVec3 foot;
        GxGetNearestPointOnLine3(foot, a, b, p);
        if ((p - foot).GetSquareLength() <= range * (b - a).GetSquareLength() * range) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}
