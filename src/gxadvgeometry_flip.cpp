// gxadvgeometry_flip.cpp -- winding of a simple polygon (clockwise in 2D,
// flipped against a normal in 3D) and convexity of its corners.
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometryx.h"
#include "gxgeometry.h"
#include "gxgeometry_polygon.h"
#include "gxlist_memory.h"
#include "gxmatrix.h"

#include <cmath>

namespace {

// Crossings of the ray from m along the unit vector d with the edges other
// than edge skip: GXTRUE odd, GXFALSE even, GXBOOLUNKNOWN when the ray meets
// a vertex or runs along an edge, so the test point decides nothing.
//
// The ray stands square on the tested edge. An edge whose ends both lie on
// that edge's line (within the tolerance) and to one side of the ray's line
// cannot meet the ray, so it is passed over like an edge behind m; else the
// straight vertices of a polygon would abandon every test point. Such an
// edge that reaches across the ray's line passes within the tolerance of m
// and abandons the test point as before.
//
// The ray's line is given by a step of a unit length (as the tolerance
// measures it) along d: the intersection's pivot tests then weigh an edge's
// extent across the ray against the tolerance, and the step itself, a
// length too, stays far above the tolerance at any scale. Below it, the ray
// runs along or through the edge when both its ends lie within the
// tolerance of the ray's line.
GXBOOL CrossingParity(long n, const GxVec2 *p, long skip, const GxVec2 &m, const GxVec2 &d)
{
    int count = 0;
    const GxVec2 md = m + d * GxToleranceUnitLength();
    for (long k = 0; k < n; ++k) {
        if (k == skip)
            continue;
        const GxVec2 &q0 = p[k];
        const GxVec2 &q1 = p[(k + 1) % n];
        if (q0 == q1)
            continue;
        const double along0 = (q0 - m) * d, along1 = (q1 - m) * d;
        if (along0 < 0.0 && along1 < 0.0)
            continue;
        const double side0 = (q0 - m) ^ d, side1 = (q1 - m) ^ d;
        const bool onRayLine0 = !GxIsAboveTolerance(side0), onRayLine1 = !GxIsAboveTolerance(side1);
        if (!GxIsAboveTolerance(along0) && !GxIsAboveTolerance(along1) && !onRayLine0 && !onRayLine1 &&
            (side0 > 0.0) == (side1 > 0.0))
            continue;
        GxVec2 x;
        if (GxGetLineIntersection2(x, m, md, q0, q1) == GXOK) {
            if (x == m || x == q0 || x == q1)
                return GXBOOLUNKNOWN;
            if (GxCheckInBetween2(x, q0, q1) == GXTRUE && (x - m) * d >= 0.0)
                ++count;
        } else if (GxCheckLineOverlap2(m, d, q0, q1 - q0) == GXTRUE || (onRayLine0 && onRayLine1)) {
            return GXBOOLUNKNOWN;
        }
    }
    return (count % 2 == 1) ? GXTRUE : GXFALSE;
}

} // namespace

GXBOOL GxCheckFlipDirection2(long n, const GxVec2 *p)
{
    for (long i = 0; i < n; ++i) {
        const GxVec2 &a = p[i];
        const GxVec2 &b = p[(i + 1) % n];
        if (a == b)
            continue;
        const GxVec2 e = b - a;
        const GxVec2 d = GxVec2(e.y(), -e.x()) / e.GetLength();
        for (int j = 1; j <= 3; ++j) {
            const GxVec2 m = a + (e * static_cast<double>(j)) / 4.0;
            const GXBOOL r = CrossingParity(n, p, i, m, d);
            if (r != GXBOOLUNKNOWN)
                return r;
        }
    }
    return GXBOOLUNKNOWN;
}

GXBOOL GxCheckFlipDirection3(long n, const GxVec3 *p, const GxVec3 &nom)
{
    // A normal that is not a number (or whose square overflows) sets no
    // direction to compare with. The normal is a direction: whether it has
    // one is a dimensionless question, not one of its length against the
    // tolerance (by which a unit normal would count as none once the
    // tolerance reaches 1).
    const double nomSq = nom.GetSquareLength();
    if (n < 3 || !std::isfinite(nomSq) || GxIsDegenerateRelativeSq(nomSq))
        return GXBOOLUNKNOWN;
    GxVec3 v = nom;
    GxNormalizeDimensionless(v);
    const double heading = std::atan2(v.x(), -v.z());
    const double pitch = std::asin(GxBound(v.y(), -1.0, 1.0));
    GxMatrix4x4 m(GXTRUE);
    m.RotateZY(pitch);
    m.RotateXZ(-heading);

    GxOneMemoryBlock<GxVec2, 64> scratch;
    GxVec2 *q = scratch.GetMemoryBlock(n);
    if (q == nullptr)
        return GXBOOLUNKNOWN;
    for (long i = 0; i < n; ++i) {
        const GxVec3 t = m * p[i];
        q[i] = GxVec2(t.x(), t.y());
    }
    GXBOOL r = GxCheckFlipDirection2(n, q);
    if (GxCoordSysModel == GXCS_LEFTHANDED) {
        if (r != GXBOOLUNKNOWN)
            GxFlip(r);
    } else if (GxCoordSysModel != GXCS_RIGHTHANDED) {
        GxErrOut("GxCheckFlipDirection3()\nUnknown Coordinate System Model\nAssuming Right hand\n");
    }
    return r;
}

GXBOOL GxIsConvexCorner2(long n, const GxVec2 *p, long idx)
{
    // Fewer than three vertices have no corner to ask about; the backward
    // scan below would otherwise read before the array.
    if (n < 3 || p == nullptr || idx < 0 || idx >= n)
        return GXBOOLUNKNOWN;
    GxVec2 prev;
    bool havePrev = false;
    for (long k = n - 1; k >= 0 && !havePrev; --k) {
        prev = p[(k + 1) % n] - p[k];
        havePrev = (prev.Normalize() == GXOK);
    }
    if (!havePrev)
        return GXBOOLUNKNOWN;

    double sum = 0.0, cIdx = 0.0;
    for (long j = 0; j < n; ++j) {
        GxVec2 cur = p[(j + 1) % n] - p[j];
        if (cur.Normalize() != GXOK)
            continue;
        // The sine of the turn between unit edges: a dimensionless bound.
        const double c = prev ^ cur;
        if (j == idx) {
            if (GxIsBelowRelativeTolerance(c))
                return GXBOOLUNKNOWN;
            cIdx = c;
        }
        if (GxIsBelowRelativeTolerance(c))
            continue;
        const double a = std::acos(GxBound(prev * cur, -1.0, 1.0));
        sum += (c > 0.0) ? a : -a;
        prev = cur;
    }
    if (!GxIsAboveRelativeTolerance(cIdx))
        return GXBOOLUNKNOWN;
    GXBOOL r = (cIdx > 0.0) ? GXTRUE : GXFALSE;
    if (sum < 0.0)
        GxFlip(r);
    return r;
}

GXBOOL GxIsConvexCorner3(long n, const GxVec3 *p, long idx)
{
    if (n < 3 || p == nullptr)
        return GXBOOLUNKNOWN;
    const GxVec3 nom = GxGetAverageNormalVector(n, p);
    GxMatrix3x3 m;
    m.MakeToXY(nom);
    GxArray<GxVec2, 8> q;
    q.Resize(n);
    for (long i = 0; i < n; ++i) {
        const GxVec3 t = m * p[i];
        q[i] = GxVec2(t.x(), t.y());
    }
    return GxIsConvexCorner2(n, q.GetArray(), idx);
}
