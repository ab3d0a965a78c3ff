// gxadvgeometry_fit.cpp -- least-squares fitting of planes to points and of
// a point to lines, on 3x3 normal equations balanced and inverted in place.
#include "gxadvgeometry.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"

namespace {

using Matrix33 = GxMatrixTemplate<3, 3>;
using Matrix31 = GxMatrixTemplate<3, 1>;

// One plane candidate a x + b y + c z + d = 0.
struct PlaneCandidate {
    double a, b, c, d;
};

// Balances and inverts A, then gives A^-1 b in sol; false when the inversion
// fails. The balancing's own answer does not matter: a zero row makes the
// inversion fail anyway.
bool SolveNormalEquations(Matrix33 &A, Matrix31 &b, Matrix31 &sol)
{
    GxBalanceEquation<3>(A, b);
    if (A.Invert() != GXOK) {
        return false;
    }
    sol = A * b;
    return true;
}

// Least squares with the coordinate f fixed at coefficient 1 and the
// coefficients of u, w and the constant unknown; axes name the components
// (0 x, 1 y, 2 z). The points are taken relative to cen, so the constant
// found is that of the plane moved by -cen.
bool SolveParameterisation(int uAxis, int wAxis, int fAxis, long n, const GxVec3 *p, const GxVec3 &cen, Matrix31 &sol)
{
    Matrix33 A;
    Matrix31 b;
    A.MakeZero();
    b.MakeZero();
    for (long i = 0; i < n; ++i) {
        const double u = p[i][uAxis] - cen[uAxis], w = p[i][wAxis] - cen[wAxis], f = p[i][fAxis] - cen[fAxis];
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
// residual at the points taken relative to cen; false when the normal is
// shorter than GxTolerance.
bool ScoreCandidate(PlaneCandidate &k, long n, const GxVec3 *p, const GxVec3 &cen, double &err)
{
    const double l = std::sqrt(k.a * k.a + k.b * k.b + k.c * k.c);
    if (GxIsBelowTolerance(l)) {
        return false;
    }
    k.a /= l;
    k.b /= l;
    k.c /= l;
    k.d /= l;
    err = 0.0;
    for (long i = 0; i < n; ++i) {
        const GxVec3 q = p[i] - cen;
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
    // The sums are taken about the points' centre: the same plane, but small
    // polygons far from the origin no longer drown in the magnitude of their
    // coordinates (uncentred, their normal equations lose all precision and
    // fail the pivot test).
    const GxVec3 cen = GxGetCenter(n, p);
    PlaneCandidate candidates[3];
    int count = 0;
    Matrix31 s;
    if (SolveParameterisation(0, 1, 2, n, p, cen, s)) { // c = 1
        candidates[count++] = {s.v(1, 1), s.v(2, 1), 1.0, s.v(3, 1)};
    }
    if (SolveParameterisation(0, 2, 1, n, p, cen, s)) { // b = 1
        candidates[count++] = {s.v(1, 1), 1.0, s.v(2, 1), s.v(3, 1)};
    }
    if (SolveParameterisation(1, 2, 0, n, p, cen, s)) { // a = 1
        candidates[count++] = {1.0, s.v(1, 1), s.v(2, 1), s.v(3, 1)};
    }
    int best = -1;
    double bestErr = GxInfinity;
    for (int i = 0; i < count; ++i) {
        double err;
        if (ScoreCandidate(candidates[i], n, p, cen, err) && err < bestErr) {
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
    // Back from the centred frame: a (x - cx) + b (y - cy) + c (z - cz) + d'.
    d = candidates[best].d - (a * cen.x() + b * cen.y() + c * cen.z());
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
    return nom.Normalize();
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
    const double l2 = nom.GetSquareLength();
    if (!(l2 > GxTolerance)) {
        return GXERR;
    }
    org = cen + (t / l2) * nom;
    return nom.Normalize();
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
    Matrix33 A;
    Matrix31 b;
    A.MakeZero();
    b.MakeZero();
    for (long i = 0; i < n; ++i) {
        GxVec3 u = v[i];
        if (u.Normalize() != GXOK) {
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
