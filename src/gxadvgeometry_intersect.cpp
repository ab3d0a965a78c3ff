// gxadvgeometry_intersect.cpp -- intersections of round shapes: the circle
// of two spheres, the points of three spheres, a sphere or a circle with a
// line, the tangent points of a circle seen from a point, and an infinite
// cylinder with a line.
#include "gxadvgeometry_sphere.h"
#include "gxadvgeometry.h"
#include "gxgeometry_plane.h"

GXRESULT GxComputeTwoSphereIntersection(GxVec3 &cen, GxVec3 &nom, double &rad, const GxVec3 &c1, const double &r1,
                                        const GxVec3 &c2, const double &r2)
{
    const GxVec3 diff = c2 - c1;
    if (GxIsDegenerateSq(diff.GetSquareLength())) {
        // Concentric (within the tolerance): no plane of contact, and h
        // below would divide by a vanishing distance.
        nom = diff;
        return GXERR;
    }
    const double D = diff.GetLength();
    // Distance from c1 to the circle's plane along the line of centres.
    const double h = (r1 * r1 + D * D - r2 * r2) / (2.0 * D);
    if (r1 + D < r2 || r2 + D < r1) {
        return GXERR;
    }
    if (!(h < r1)) {
        return GXERR;
    }
    nom = diff;
    nom.Normalize();
    // At inside tangency h is -r1 and rounding may push r1^2 - h^2 just
    // below zero: the circle has shrunk to a point.
    const double rad2 = r1 * r1 - h * h;
    rad = rad2 > 0.0 ? std::sqrt(rad2) : 0.0;
    cen = c1 + h * nom;
    return GXOK;
}

GXRESULT GxComputeThreeSphereIntersection(GxVec3 &x1, GxVec3 &x2, const GxVec3 &c1, const double &r1, const GxVec3 &c2,
                                          const double &r2, const GxVec3 &c3, const double &r3)
{
    GxVec3 cen12, nom12, cen13, nom13, cen23, nom23;
    double rad;
    if (GxComputeTwoSphereIntersection(cen12, nom12, rad, c1, r1, c2, r2) != GXOK ||
        GxComputeTwoSphereIntersection(cen13, nom13, rad, c1, r1, c3, r3) != GXOK ||
        GxComputeTwoSphereIntersection(cen23, nom23, rad, c2, r2, c3, r3) != GXOK) {
        return GXERR;
    }
    const GxPlane pl1(cen12, nom12), pl2(cen13, nom13), pl3(cen23, nom23);
    GxVec3 o, v;
    if (GxGetTwoPlaneCrossLine(o, v, pl1, pl2) != GXOK) {
        return GXERR;
    }
    // v and the normal are unit vectors: their dot product is a cosine.
    if (GxNormalizeDimensionless(v) != GXOK || pl3.CheckOnPlane(o) != GXTRUE ||
        !GxIsBelowRelativeTolerance(v * pl3.GetNormal())) {
        return GXERR;
    }
    const GxVec3 w = o - c1;
    const double vw = v * w, vv = v * v;
    const double disc = vw * vw - (w * w - r1 * r1) * vv;
    if (disc < 0.0) {
        return GXERR;
    }
    const double s = std::sqrt(disc);
    x1 = o + ((-vw + s) / vv) * v;
    x2 = o + ((-vw - s) / vv) * v;
    return GXOK;
}

// The quadratics below start from the foot of the centre (or the axis) on
// the line, not from p1: their constant term then compares the short
// distance of the line from the centre with r, where p1.p1 + c.c - 2 p1.c
// would cancel the squares of two far points to nothing.

GXRESULT GxComputeSphereLineIntersection(GxVec3 &x1, GxVec3 &x2, const GxVec3 &c, double r, const GxVec3 &p1,
                                         const GxVec3 &p2)
{
    const GxVec3 v = p2 - p1;
    const double a = v * v;
    if (!(a > 0.0)) {
        return GXERR;
    }
    // w: from the centre to the foot f.
    const GxVec3 w0 = p1 - c;
    const GxVec3 w = w0 - ((w0 * v) / a) * v;
    const GxVec3 f = c + w;
    const double b = 2.0 * (w * v);
    const double k = w * w - r * r;
    const double disc = b * b - 4.0 * a * k;
    if (!(disc > 0.0 && std::isfinite(disc))) {
        return GXERR;
    }
    const double s = std::sqrt(disc);
    x1 = f + ((s - b) / (2.0 * a)) * v;
    x2 = f + ((-b - s) / (2.0 * a)) * v;
    return GXOK;
}

GXRESULT GxComputeCircleLineIntersection(GxVec2 *x, const GxVec2 &c, double r, const GxVec2 &p1, const GxVec2 &p2)
{
    GxVec2 v = p2 - p1;
    if (v.Normalize() != GXOK) {
        return GXERR;
    }
    // w: from the centre to the foot f.
    const GxVec2 w0 = p1 - c;
    const GxVec2 w = w0 - (w0 * v) * v;
    const GxVec2 f = c + w;
    const double b = w * v;
    const double k = w * w - r * r;
    const double disc = b * b - k;
    if (!(disc >= 0.0 && std::isfinite(disc))) {
        return GXERR;
    }
    const double s = std::sqrt(disc);
    x[0] = f + (s - b) * v;
    x[1] = f + (-b - s) * v;
    return GXOK;
}

GXRESULT GxComputeCircleLineIntersection(GxVec2 *x, const GxVec2 &c, double r, const GxVec2 *line)
{
    return GxComputeCircleLineIntersection(x, c, r, line[0], line[1]);
}

GXRESULT GxComputeCircleTangentPoint(GxVec2 *x, const GxVec2 &c, double r, const GxVec2 &p)
{
    const GxVec2 d = p - c;
    const double L = d.GetLength();
    const double q = L * L - r * r;
    if (!(q >= 0.0) || !GxIsAboveTolerance(L)) {
        return GXERR;
    }
    const GxVec2 u = d / L;
    // The foot of the chord of contact, half the chord, and the chord's
    // direction (u turned counter-clockwise).
    const GxVec2 m = c + (r * r / L) * u;
    const double h = r * std::sqrt(q) / L;
    const GxVec2 w(-u.y(), u.x());
    x[0] = m + h * w;
    x[1] = m - h * w;
    return GXOK;
}

namespace {

// Cylinder about the axis through the origin with direction axis. With vn
// and w the parts across the axis of the line's direction v and of the foot
// q (the line's point nearest the axis), the squared distance of q + t v
// from the axis equals r^2 where A t^2 + B t + C = 0: A = vn.vn, B = 2 w.vn,
// C = w.w - r^2. A is the squared length of the part of v across the axis,
// so a degenerate axis (which would turn the cylinder into a sphere) and a
// line along the axis or given by one point (no finite crossing) are
// refused.
GXRESULT CylinderLineAtOrigin(GxVec3 *x, const GxVec3 &axis, double r, const GxVec3 &p1, const GxVec3 &p2)
{
    const GxVec3 v = GxUnitVector(p2 - p1);
    GxVec3 u = axis;
    if (u.Normalize() != GXOK) {
        return GXERR;
    }
    const GxVec3 vn = v - (v * u) * u;
    const double A = vn * vn;
    // With v and u unit vectors A is the squared sine of the line's angle
    // with the axis, held against a dimensionless bound; v stays short only
    // for a line given by one point.
    if (v.IsNormalized() != GXTRUE || GxIsDegenerateRelativeSq(A)) {
        return GXERR;
    }
    // The part of p1 across the axis, then the foot q and its part w.
    const GxVec3 wp = p1 - (p1 * u) * u;
    const GxVec3 q = p1 - ((wp * vn) / A) * v;
    const GxVec3 w = q - (q * u) * u;
    const double B = 2.0 * (w * vn);
    const double C = w * w - r * r;
    const double disc = B * B - 4.0 * A * C;
    if (!(disc >= 0.0 && std::isfinite(disc))) {
        return GXERR;
    }
    const double t1 = (std::sqrt(disc) - B) / (2.0 * A);
    const double t2 = (-B - std::sqrt(disc)) / (2.0 * A);
    x[0] = q + t1 * v;
    x[1] = q + t2 * v;
    return GXOK;
}

} // namespace

GXRESULT GxCalculateCylinderLineIntersection(GxVec3 *x, const GxVec3 &a1, const GxVec3 &a2, double r, const GxVec3 &p1,
                                             const GxVec3 &p2)
{
    GxVec3 local[2];
    if (CylinderLineAtOrigin(local, a2 - a1, r, p1 - a1, p2 - a1) != GXOK) {
        return GXERR;
    }
    x[0] = local[0] + a1;
    x[1] = local[1] + a1;
    return GXOK;
}
