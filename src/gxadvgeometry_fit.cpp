// gxadvgeometry_fit.cpp -- least-squares fitting of planes to points and of
// a point to lines, on 3x3 normal equations balanced and inverted in place.
#include "gxadvgeometry.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"

#include <cmath>

namespace {

using Matrix33 = GxMatrixTemplate<3, 3>;
using Matrix31 = GxMatrixTemplate<3, 1>;

// One plane candidate a x + b y + c z + d = 0.
struct PlaneCandidate {
    double a, b, c, d;
};

// Balances and inverts A, then gives A^-1 b in sol; false when the inversion
// fails. A is dimensionless (the fits' lengths are normalised), so its
// pivots are held against GxRelativeTolerance. The balancing's own answer
// does not matter: a zero row makes the inversion fail anyway.
bool SolveNormalEquations(Matrix33 &A, Matrix31 &b, Matrix31 &sol)
{
    GxBalanceEquation<3>(A, b);
    if (A.InvertDimensionless() != GXOK) {
        return false;
    }
    sol = A * b;
    return true;
}

// The frame the sums are taken in: the points' centre, and the power of two
// that brings their largest centred coordinate (their extent) into
// [kExtentLow, 2 kExtentLow). In that frame the coordinates are pure numbers:
// the solver's balance and pivot tests and the residuals judge the shape
// alone, whatever its size, and a polygon and its copy scaled by any power
// of two are fitted from the same numbers, bit for bit (no fixed length
// enters). Centred, polygons far from the origin keep their precision.
struct FitFrame {
    GxVec3 cen;
    double scale; // the power of two the centred coordinates are multiplied by
};

// The lower end of the octave of extents that the frame leaves as they are:
// that of most polygons of unit size (a unit square's corners lie 0.5 from
// its centre), whose fits thus come out as they always did.
constexpr double kExtentLow = 0.5;

FitFrame FitFrameOf(long n, const GxVec3 *p)
{
    FitFrame frame{GxGetCenter(n, p), 1.0};
    double extent = 0.0;
    for (long i = 0; i < n; ++i) {
        extent = GxGreater(extent, (p[i] - frame.cen).GetLongestDimension());
    }
    if (extent > 0.0 && std::isfinite(extent)) {
        // extent lies in [2^e, 2^(e+1)); 2^(ilogb(kExtentLow) - e) brings it
        // into [kExtentLow, 2 kExtentLow).
        frame.scale = std::ldexp(1.0, std::ilogb(kExtentLow) - std::ilogb(extent));
    }
    return frame;
}

// Point i in the fit's frame.
inline GxVec3 InFrame(const GxVec3 &p, const FitFrame &frame)
{
    return (p - frame.cen) * frame.scale;
}

// Least squares with the coordinate f fixed at coefficient 1 and the
// coefficients of u, w and the constant unknown; axes name the components
// (0 x, 1 y, 2 z). The points are taken in the fit's frame, so the constant
// found is that of the plane moved by -cen and scaled.
bool SolveParameterisation(int uAxis, int wAxis, int fAxis, long n, const GxVec3 *p, const FitFrame &frame,
                           Matrix31 &sol)
{
    Matrix33 A;
    Matrix31 b;
    A.MakeZero();
    b.MakeZero();
    for (long i = 0; i < n; ++i) {
        const GxVec3 q = InFrame(p[i], frame);
        const double u = q[uAxis], w = q[wAxis], f = q[fAxis];
        A.Add(1, 1, u * u);
        A.Add(1, 2, u * w);
        A.Add(1, 3, u);
        b.Add(1, 1, -(u * f));
        A.Add(2, 1, u * w);
        A.Add(2, 2, w * w);
        A.Add(2, 3, w);
        b.Add(2, 1, -(w * f));
        A.Add(3, 1, u);
        A.Add(3, 2, w);
        A.Add(3, 3, 1.0);
        b.Add(3, 1, -f);
    }
    return SolveNormalEquations(A, b, sol);
}

// Scales the candidate to a unit normal and gives its largest squared
// residual at the points taken in the fit's frame; false when the
// coefficient vector (dimensionless) is shorter than GxRelativeTolerance.
bool ScoreCandidate(PlaneCandidate &k, long n, const GxVec3 *p, const FitFrame &frame, double &err)
{
    const double l = std::sqrt(k.a * k.a + k.b * k.b + k.c * k.c);
    if (GxIsBelowRelativeTolerance(l)) {
        return false;
    }
    k.a /= l;
    k.b /= l;
    k.c /= l;
    k.d /= l;
    err = 0.0;
    for (long i = 0; i < n; ++i) {
        const GxVec3 q = InFrame(p[i], frame);
        const double r = k.a * q.x() + k.b * q.y() + k.c * q.z() + k.d;
        if (r * r > err) {
            err = r * r;
        }
    }
    return true;
}

} // namespace

GXRESULT GxFindLeastSquareFittingPlane(double &a, double &b, double &c, double &d, long n, const GxVec3 *p)
{
    if (!GxIsReadableList(n, p)) {
        return GXERR;
    }
    // The sums are taken in a frame centred on the points and normalised by
    // their extent: the same plane, but neither the magnitude of the
    // coordinates nor the polygon's size enters the solver's tests.
    const FitFrame frame = FitFrameOf(n, p);
    PlaneCandidate candidates[3];
    int count = 0;
    Matrix31 s;
    if (SolveParameterisation(0, 1, 2, n, p, frame, s)) { // c = 1
        candidates[count++] = {s.v(1, 1), s.v(2, 1), 1.0, s.v(3, 1)};
    }
    if (SolveParameterisation(0, 2, 1, n, p, frame, s)) { // b = 1
        candidates[count++] = {s.v(1, 1), 1.0, s.v(2, 1), s.v(3, 1)};
    }
    if (SolveParameterisation(1, 2, 0, n, p, frame, s)) { // a = 1
        candidates[count++] = {1.0, s.v(1, 1), s.v(2, 1), s.v(3, 1)};
    }
    int best = -1;
    double bestErr = GxInfinity;
    for (int i = 0; i < count; ++i) {
        double err;
        if (ScoreCandidate(candidates[i], n, p, frame, err) && err < bestErr) {
            best = i;
            bestErr = err;
        }
    }
    if (best < 0) {
        return GXERR;
    }
    a = candidates[best].a;
    b = candidates[best].b;
    c = candidates[best].c;
    // Back from the frame: (a (x - cx) + b (y - cy) + c (z - cz)) scale + d'
    // is the scaled distance, so the plane's constant is d' / scale - a.cen.
    const GxVec3 &cen = frame.cen;
    d = candidates[best].d / frame.scale - (a * cen.x() + b * cen.y() + c * cen.z());
    return GXOK;
}

GXRESULT GxFindLeastSquareFittingPlaneNormal(GxVec3 &nom, long n, const GxVec3 *p)
{
    double a, b, c, d;
    if (GxFindLeastSquareFittingPlane(a, b, c, d, n, p) != GXOK) {
        nom = GxOrigin();
        return GXERR;
    }
    nom.Set(a, b, c);
    return GxNormalizeDimensionless(nom);
}

GXRESULT GxFindLeastSquareFittingPlane(GxVec3 &org, GxVec3 &nom, long n, const GxVec3 *p)
{
    double a, b, c, d;
    if (GxFindLeastSquareFittingPlane(a, b, c, d, n, p) != GXOK) {
        return GXERR;
    }
    nom.Set(a, b, c);
    const GxVec3 cen = GxGetCenter(n, p);
    const double t = (-cen) * nom - d;
    // A squared length of dimensionless coefficients: held against the
    // squared bound, as the normalisation below holds it.
    const double l2 = nom.GetSquareLength();
    if (GxIsDegenerateRelativeSq(l2)) {
        return GXERR;
    }
    org = cen + (t / l2) * nom;
    return GxNormalizeDimensionless(nom);
}

namespace {

// Adds the normal equations of the squared distance from the line (o, u) to
// the system; u is used as given.
void AddLineTerms(Matrix33 &A, Matrix31 &b, const GxVec3 &o, const GxVec3 &u)
{
    const double s = u * u;
    const double t = u * o;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            if (j == k) {
                A.Add(j + 1, j + 1, 2.0 * (1.0 - 2.0 * u[j] * u[j] + s * u[j] * u[j]));
            } else {
                A.Add(j + 1, k + 1, (2.0 * s - 4.0) * u[j] * u[k]);
            }
        }
        b.Add(j + 1, 1, 2.0 * (o[j] - 2.0 * t * u[j] + s * t * u[j]));
    }
}

} // namespace

GXRESULT GxFindLeastSquarePointFromLine(GxVec3 &pos, long n, const GxVec3 *o, const GxVec3 *v)
{
    if (!GxIsReadableList(n, o) || !GxIsReadableList(n, v)) {
        return GXERR;
    }
    Matrix33 A;
    Matrix31 b;
    A.MakeZero();
    b.MakeZero();
    for (long i = 0; i < n; ++i) {
        // A line's direction counts by its direction alone.
        GxVec3 u = v[i];
        if (GxNormalizeDimensionless(u) != GXOK) {
            continue;
        }
        AddLineTerms(A, b, o[i], u);
    }
    Matrix31 sol;
    if (!SolveNormalEquations(A, b, sol)) {
        return GXERR;
    }
    pos.Set(sol.v(1, 1), sol.v(2, 1), sol.v(3, 1));
    return GXOK;
}

GxResultAndVec3 GxFindLeastSquarePoint(GxConstArrayMask<GxPlane> planes, GxConstArrayMask<GxLine3> lines)
{
    Matrix33 A;
    Matrix31 b;
    A.MakeZero();
    b.MakeZero();
    for (long i = 0; i < lines.GetN(); ++i) {
        AddLineTerms(A, b, lines[i].Origin(), lines[i].Vector());
    }
    for (long i = 0; i < planes.GetN(); ++i) {
        const GxVec3 &m = planes[i].GetNormal();
        const double h = planes[i].GetOrigin() * m;
        for (int j = 0; j < 3; ++j) {
            for (int l = 0; l < 3; ++l) {
                A.Add(j + 1, l + 1, m[j] * m[l]);
            }
            b.Add(j + 1, 1, h * m[j]);
        }
    }
    GxResultAndVec3 r;
    Matrix31 sol;
    if (SolveNormalEquations(A, b, sol)) {
        r.res = GXOK;
        r.pos.Set(sol.v(1, 1), sol.v(2, 1), sol.v(3, 1));
    } else {
        r.res = GXERR;
        r.pos.Set(0.0, 0.0, 0.0);
    }
    return r;
}
