// gxadvgeometry_plane.cpp -- small helpers that build planes, angles, grid
// sizes and matrices from vectors: the bisecting plane of two points, the
// counter-clockwise angle about an axis, the division of a box into nearly
// cubic cells, the closest axis or vector, the oblique projection onto a
// plane and the plane halfway between two lines.
#include "gxadvgeometry.h"
#include "gxadvgeometry_internal.h"
#include "gxwizard.h"

#include <cfloat>
#include <climits>
#include <cmath>

GXRESULT GxCreatePlaneCoefficients(double &a, double &b, double &c, double &d, const GxVec3 &p1, const GxVec3 &p2)
{
    const GxVec3 n = p2 - p1;
    const GxVec3 m = (p1 + p2) / 2.0;
    a = n.x();
    b = n.y();
    c = n.z();
    d = -(a * m.x() + b * m.y() + c * m.z());
    return GXOK;
}

double GxCalculateCounterClockwiseAngle(const GxVec3 &a, const GxVec3 &b, const GxVec3 &axis)
{
    const GxVec3 c = GxUnitVector(b - (axis * b) * axis);
    const GxVec3 d = GxUnitVector(a - (axis * a) * axis);
    const double cosA = GxBound(c * d, -1.0, 1.0);
    if (((c ^ d) * axis) >= 0.0) {
        return std::acos(cosA);
    }
    return 6.283185307179586 - std::acos(cosA);
}

namespace {

// n^m for m = 1, 2 or 3, in doubles (exact below 2^17 for cubes).
double PowerOf(double n, int m)
{
    return m == 3 ? n * n * n : (m == 2 ? n * n : n);
}

} // namespace

int GxWholeCellsAlongAxis(const double extent[3], const bool use[3], int a, double nCell)
{
    // t = (extent[a] / l)^m, a product of pure numbers: the unit of the
    // extents cancels in each ratio before anything is rounded.
    double t = nCell;
    int m = 0;
    for (int i = 0; i < 3; ++i) {
        if (use[i]) {
            t *= extent[a] / extent[i];
            ++m;
        }
    }
    // Each ratio and product rounds t by half an ulp at most: a t that
    // lies that close below a whole power is taken as that power.
    const double reach = t * (1.0 + 8.0 * DBL_EPSILON);
    if (m == 0 || !(reach >= 1.0)) {
        return 0;
    }
    const double root = m == 3 ? std::cbrt(t) : (m == 2 ? std::sqrt(t) : t);
    if (!(root < 2147483647.0)) {
        return INT_MAX;
    }
    // The root may be rounded off a whole number either way; settle
    // n^m <= reach < (n + 1)^m in whole numbers.
    double n = std::floor(root);
    while (n > 0.0 && PowerOf(n, m) > reach) {
        n -= 1.0;
    }
    while (n < 2147483647.0 && PowerOf(n + 1.0, m) <= reach) {
        n += 1.0;
    }
    return static_cast<int>(n);
}

void GxCalculateLatticeDivision3(int &nx, int &ny, int &nz, GxVec3 *cell, const GxVec3 &c1, const GxVec3 &c2, int nCell)
{
    if (nCell < 1) {
        nCell = 1;
    }
    GxBoundingBoxMaker3 box;
    box.Begin(c1);
    box.Add(c2);
    const GxVec3 e = box.GetDimension();
    const double extent[3] = {e.x(), e.y(), e.z()};
    const bool all[3] = {true, true, true};
    int n[3] = {1, 1, 1};
    bool solid = true;
    for (int i = 0; i < 3; ++i) {
        solid = solid && extent[i] > 0.0 && std::isfinite(extent[i]);
    }
    // A flat box has no volume to share out: one cell per axis.
    for (int i = 0; solid && i < 3; ++i) {
        n[i] = GxGreater(1, GxWholeCellsAlongAxis(extent, all, i, nCell));
    }
    nx = n[0];
    ny = n[1];
    nz = n[2];
    if (cell != nullptr) {
        cell->Set(e.x() / nx, e.y() / ny, e.z() / nz);
    }
}

void GxCalculateLatticeDivision3(int &nx, int &ny, int &nz, GxVec3 *cell, const GxVec3 *box, int nCell)
{
    GxCalculateLatticeDivision3(nx, ny, nz, cell, box[0], box[1], nCell);
}

namespace {

// Index of the first largest score(axes[i] . v).
template <class Score>
int FindBest(const GxVec3 &v, long n, const GxVec3 *axes, Score score)
{
    if (n <= 0) {
        return 0;
    }
    double best = score(axes[0] * v);
    long found = 0;
    for (long i = 0; i < n; ++i) {
        const double x = score(axes[i] * v);
        if (x > best) {
            best = x;
            found = i;
        }
    }
    return static_cast<int>(found);
}

} // namespace

int GxFindClosestAxis(const GxVec3 &v, long n, const GxVec3 *axes)
{
    return FindBest(v, n, axes, [](double x) { return std::fabs(x); });
}

int GxFindClosestVector(const GxVec3 &v, long n, const GxVec3 *vectors)
{
    return FindBest(v, n, vectors, [](double x) { return x; });
}

GXRESULT GxMakePlaneProjectionMatrix(GxMatrix4x4 &mat, const GxVec3 &o, const GxVec3 &nom, const GxVec3 &dir)
{
    const double s = dir * nom;
    const double k = o * nom;
    if (!GxIsAboveTolerance(s)) {
        return GXERR;
    }
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const double x = (i == j) ? 1.0 - (dir[i - 1] * nom[j - 1]) / s : (dir[i - 1] * -nom[j - 1]) / s;
            mat.Set(i, j, x);
        }
        mat.Set(i, 4, (dir[i - 1] * k) / s);
        mat.Set(4, i, 0.0);
    }
    mat.Set(4, 4, 1.0);
    return GXOK;
}

GXRESULT GxGetBisectorPlane(GxPlane &pln, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2)
{
    GxVec3 u = p2 - p1;
    GxVec3 w = q2 - q1;
    if (u.Normalize() != GXOK || w.Normalize() != GXOK) {
        return GXERR;
    }
    if (u * w < 0.0) {
        w = -w;
    }
    // m, w - u and g are built of unit vectors: dimensionless, they are
    // normalised against the dimensionless bound.
    GxVec3 m = u + w;
    if (GxNormalizeDimensionless(m) != GXOK) {
        return GXERR;
    }
    GxVec3 t = p1 - q1;
    if (t.Normalize() != GXOK) {
        // The lines start at one point: the offset between them is the
        // difference of the directions.
        t = w - u;
        if (GxNormalizeDimensionless(t) != GXOK) {
            return GXERR;
        }
    }
    GxVec3 g = (m ^ t) ^ m;
    if (GxNormalizeDimensionless(g) != GXOK) {
        return GXERR;
    }
    // The lines' second points lie a unit length (as the tolerance measures
    // it) along their directions: the nearest-point searches normalise the
    // difference of the given points as a length, and would refuse a step
    // of 1 once the tolerance reaches 1.
    const GxVec3 pu = p1 + u * GxToleranceUnitLength();
    const GxVec3 qw = q1 + w * GxToleranceUnitLength();
    GxVec3 a, b;
    GxVec3 origin;
    if (GxGetNearestPointOfTwoLine(a, b, p1, pu, q1, qw) == GXOK) {
        origin = (a + b) / 2.0;
    } else {
        GxVec3 f;
        if (GxGetNearestPointOnLine3(f, p1, pu, q1) != GXOK) {
            return GXERR;
        }
        origin = (f + q1) / 2.0;
    }
    pln.Set(origin, g);
    return GXOK;
}
