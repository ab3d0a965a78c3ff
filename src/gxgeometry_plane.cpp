// gxgeometry_plane.cpp -- GxPlane: crossings, projections, sides and the
// planes made from a triangle or fitted to a polygon.
#include "gxgeometry_plane.h"

#include "gxpredefined.h"
#include "gxadvgeometry.h"
#include "gxgeometry_polygon.h"

#include <cmath>

namespace {

constexpr int kRefinePasses = 10;

// Stores n into normal, normalised unless it is of unit length already; a
// degenerate vector stays as given. A normal is a direction, normalised
// against the dimensionless bound.
void StoreNormal(GxVec3 &normal, const GxVec3 &n)
{
    normal = n;
    if (normal.IsNormalized() != GXTRUE) {
        GxNormalizeDimensionless(normal);
    }
}

// Whether a refinement step is small enough to stop.
inline bool RefineDone(double step)
{
    return std::fabs(step) < GxTolerance / 2.0;
}

} // namespace

void GxPlane::Set(const GxVec3 &o, const GxVec3 &n)
{
    origin = o;
    StoreNormal(normal, n);
}

void GxPlane::SetNormal(const GxVec3 &n)
{
    StoreNormal(normal, n);
}

GxPlane GxPlane::XYPlane()
{
    return GxPlane(GxVec3(0.0, 0.0, 0.0), GxVec3(0.0, 0.0, 1.0));
}
GxPlane GxPlane::XZPlane()
{
    return GxPlane(GxVec3(0.0, 0.0, 0.0), GxVec3(0.0, 1.0, 0.0));
}
GxPlane GxPlane::YZPlane()
{
    return GxPlane(GxVec3(0.0, 0.0, 0.0), GxVec3(1.0, 0.0, 0.0));
}

GXBOOL GxPlane::CheckOnPlane(const GxVec3 &p) const
{
    GxVec3 foot;
    if (GetNearestPoint(foot, p) != GXOK) {
        return GXFALSE;
    }
    return (foot == p) == GXTRUE ? GXTRUE : GXFALSE;
}

GxVec3 GxPlane::CrossingAlong(const GxVec3 &o, const GxVec3 &v, double nv) const
{
    const double t = -(normal * (o - origin)) / nv;
    return o + t * v;
}

GXRESULT GxPlane::GetIntersection(GxVec3 &out, const GxVec3 &o, const GxVec3 &v) const
{
    // normal . v is how much nearer the plane the end of v lies than its
    // start: a length, held against the length tolerance.
    const double nv = normal * v;
    if (GxIsBelowTolerance(nv)) {
        return GXERR;
    }
    out = CrossingAlong(o, v, nv);
    return GXOK;
}

GXRESULT GxPlane::GetIntersectionAlongDirection(GxVec3 &out, const GxVec3 &o, const GxVec3 &dir) const
{
    // Only the direction of dir counts: normal . dir over its length is the
    // cosine of the line's angle with the normal, dimensionless, held
    // against the dimensionless bound. (A zero dir gives no number.)
    const double nv = normal * dir;
    const double cosine = nv / dir.GetLength();
    if (!std::isfinite(cosine) || GxIsBelowRelativeTolerance(cosine)) {
        return GXERR;
    }
    out = CrossingAlong(o, dir, nv);
    return GXOK;
}

GXRESULT GxPlane::GetIntersectionHighPrecision(GxVec3 &out, const GxVec3 &o, const GxVec3 &v) const
{
    GxVec3 u = v;
    if (u.Normalize() != GXOK) {
        return GXERR;
    }
    const double nu = normal * u;
    if (nu == 0.0) {
        return GXERR;
    }
    out = o;
    double t = 0.0;
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        const double s = -(normal * (out - origin)) / nu;
        t = t + s;
        out = o + t * u;
        if (RefineDone(s)) {
            break;
        }
    }
    return GXOK;
}

namespace {

// The segment test shared by both precisions: the ends must not lie clearly
// on one side, and the crossing of the line must lie strictly between them.
template <class Crossing>
GXRESULT PenetrationBy(const GxPlane &plane, GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2, Crossing crossing)
{
    const double d1 = (p1 - plane.GetOrigin()) * plane.GetNormal();
    const double d2 = (p2 - plane.GetOrigin()) * plane.GetNormal();
    // The product of two distances is held against the squared tolerance.
    if (!(d1 * d2 < GxToleranceSquare())) {
        return GXERR;
    }
    if (crossing(out, p1, p2 - p1) != GXOK) {
        return GXERR;
    }
    return ((p1 - out) * (p2 - out) < 0.0) ? GXOK : GXERR;
}

} // namespace

GXRESULT GxPlane::GetPenetration(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2) const
{
    return PenetrationBy(*this, out, p1, p2,
                         [this](GxVec3 &x, const GxVec3 &o, const GxVec3 &v) { return GetIntersection(x, o, v); });
}

GXRESULT GxPlane::GetPenetrationHighPrecision(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2) const
{
    return PenetrationBy(*this, out, p1, p2, [this](GxVec3 &x, const GxVec3 &o, const GxVec3 &v) {
        return GetIntersectionHighPrecision(x, o, v);
    });
}

GXRESULT GxPlane::MakeBestFitPlane(long n, const GxVec3 *v)
{
    if (!v) {
        return GXERR;
    }
    if (n >= kLeastSquareMinPoints) {
        if (GxFindLeastSquareFittingPlaneNormal(normal, n, v) != GXOK) {
            GxErrOut("GxPlane::MakeBestFitPlane\nDetected Bad Polygon (least square)\n");
            return GXERR;
        }
    } else if (n >= 3) {
        if (GxGetAverageNormalVector(normal, n, v) != GXOK) {
            return GXERR;
        }
    } else {
        return GXERR;
    }
    origin = v[0];
    return GXOK;
}

GXRESULT GxPlane::MakePlaneFromTriangle(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3)
{
    origin = p1;
    const GxVec3 *corner[3] = {&p1, &p2, &p3};
    for (int k = 0; k < 3; ++k) {
        const GxVec3 &c = *corner[k];
        GxVec3 n;
        if (gxgeometry_detail::NormalOfUnitEdges(n, *corner[(k + 1) % 3] - c, *corner[(k + 2) % 3] - c) == GXOK) {
            normal = n;
            return GXOK;
        }
    }
    return GXERR;
}

GXRESULT GxPlane::GetNearestPoint(GxVec3 &out, const GxVec3 &p) const
{
    if (normal.IsNormalized() != GXTRUE) {
        GxErrOut("GxPlane::GetNearestPoint()\n  Normal is not set (or zero vector is given)!\n");
        return GXERR;
    }
    out = p - normal * SignedDistance(p);
    return GXOK;
}

GxVec3 GxPlane::GetNearestPoint(const GxVec3 &p) const
{
    GxVec3 out = GxVec3::Origin();
    GetNearestPoint(out, p);
    return out;
}

GXRESULT GxPlane::GetNearestPointHighPrecision(GxVec3 &out, const GxVec3 &p) const
{
    if (normal.IsNormalized() != GXTRUE) {
        GxErrOut("GxPlane::GetNearestPointHighPrecision()\n  Normal is not set (or zero vector is given)!\n");
        return GXERR;
    }
    out = p;
    double t = 0.0;
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        const double s = SignedDistance(out);
        t = t + s;
        out = p - t * normal;
        if (RefineDone(s)) {
            break;
        }
    }
    return GXOK;
}

int GxPlane::GetSideOfPlane(const GxVec3 &p) const
{
    const double d = SignedDistance(p);
    if (GxIsBelowTolerance(d)) {
        return 0;
    }
    return d > 0.0 ? 1 : -1;
}

double GxPlane::GetDistance(const GxVec3 &p) const
{
    return std::fabs(SignedDistance(p));
}
