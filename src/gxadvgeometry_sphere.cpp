// gxadvgeometry_sphere.cpp -- circumscribed and inscribed circles of 2D
// triangles, circumscribed and inscribed spheres of tetrahedra and of 3D
// triangles, triangle normals and the outward face normals of a
// tetrahedron.
#include "gxadvgeometry_sphere.h"
#include "gxadvgeometry.h"
#include "gxadvgeometry_internal.h"
#include "gxmatrix.h"

namespace {

using Matrix33 = GxMatrixTemplate<3, 3>;
using Matrix31 = GxMatrixTemplate<3, 1>;

// Solves the 3x3 system whose rows are rows[i][0..2] with right side
// rows[i][3] by inverting the matrix in place (no balancing). False when a
// pivot falls below GxTolerance.
bool Solve3(const double (&rows)[3][4], double (&x)[3])
{
    Matrix33 A;
    Matrix31 b;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            A.Set(i + 1, j + 1, rows[i][j]);
        }
        b.Set(i + 1, 1, rows[i][3]);
    }
    if (A.Invert() != GXOK) {
        return false;
    }
    const Matrix31 s = A * b;
    for (int i = 0; i < 3; ++i) {
        x[i] = s.v(i + 1, 1);
    }
    return true;
}

// (x, y) turned a quarter turn counter-clockwise and normalised (left as it
// is when too short).
GxVec2 TurnedUnit(const GxVec2 &e)
{
    GxVec2 m(-e.y(), e.x());
    m.Normalize();
    return m;
}

// The four points of a tetrahedron by reference, from either form.
struct Tet {
    const GxVec3 &p0, &p1, &p2, &p3;
};
Tet TetOf(const GxVec3 *const *tet)
{
    return Tet{*tet[0], *tet[1], *tet[2], *tet[3]};
}
Tet TetOf(const GxVec3 *tet)
{
    return Tet{tet[0], tet[1], tet[2], tet[3]};
}

// Circumsphere of a tetrahedron relative to p0: den = 2 a.(b x d) and the
// numerator whose quotient by den is the centre's offset from p0.
void CircumTerms(const Tet &t, double &den, GxVec3 &sum)
{
    const GxVec3 a = t.p1 - t.p0, b = t.p2 - t.p0, d = t.p3 - t.p0;
    den = (2.0 * a) * (b ^ d);
    sum = d.GetSquareLength() * (a ^ b) + b.GetSquareLength() * (d ^ a) + a.GetSquareLength() * (b ^ d);
}

// r = rad, GXOK, when rad is a finite number; else GXERR, r untouched.
GXRESULT SetFiniteRadius(double &r, double rad)
{
    if (!std::isfinite(rad)) {
        return GXERR;
    }
    r = rad;
    return GXOK;
}

// The circle or sphere about cen through p: c = cen and r = |p - cen|, GXOK,
// when both are finite numbers; else GXERR, c and r untouched.
template <class V>
GXRESULT SetFiniteSphere(V &c, double &r, const V &cen, const V &p)
{
    if (!GxIsFinite(cen) || SetFiniteRadius(r, (p - cen).GetLength()) != GXOK) {
        return GXERR;
    }
    c = cen;
    return GXOK;
}

// Insphere of a tetrahedron: the radius, the centre (when c is not null);
// false, with both untouched, when the total surface is exactly 0 or an
// answer is not a finite number (a coordinate is NaN or the sums overflow).
bool Insphere(const Tet &t, GxVec3 *c, double &r)
{
    const GxVec3 a = t.p1 - t.p0, b = t.p2 - t.p0, d = t.p3 - t.p0;
    const GxVec3 f0 = b ^ d, f1 = d ^ a, f2 = a ^ b;
    const double l0 = f0.GetLength(), l1 = f1.GetLength(), l2 = f2.GetLength();
    const double den = (l1 + l0 + l2) + (f0 + f1 + f2).GetLength();
    if (den == 0.0) {
        return false;
    }
    const double rad = std::fabs(a * (b ^ d)) / den;
    if (!std::isfinite(rad)) {
        return false;
    }
    if (c != nullptr) {
        const GxVec3 cen = t.p0 + (l0 * a + l1 * b + l2 * d) / den;
        if (!GxIsFinite(cen)) {
            return false;
        }
        *c = cen;
    }
    r = rad;
    return true;
}

// Normal of the face p1, p2, p3 turned away from ref, a point on the inner
// side; GXERR when the face is degenerate or ref lies in its plane.
GXRESULT ComputeNormalOfTriangleOfTet(GxVec3 &nom, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3,
                                      const GxVec3 &ref)
{
    if (GxComputeNormalOfTriangle(nom, p1, p2, p3) != GXOK) {
        return GXERR;
    }
    GxVec3 d = (p1 + p2 + p3) / 3.0 - ref;
    if (d.Normalize() != GXOK) {
        return GXERR;
    }
    // A cosine of unit vectors: compared with the dimensionless bound.
    const double s = d * nom;
    if (!GxIsAboveRelativeTolerance(s)) {
        return GXERR;
    }
    if (s < 0.0) {
        nom = -nom;
    }
    return GXOK;
}

GXRESULT NormalOfTet(GxVec3 *nom, const Tet &t)
{
    const GxVec3 g = (t.p0 + t.p1 + t.p2 + t.p3) / 4.0;
    const GxVec3 *face[4][3] = {
        {&t.p1, &t.p2, &t.p3}, {&t.p2, &t.p3, &t.p0}, {&t.p3, &t.p0, &t.p1}, {&t.p0, &t.p1, &t.p2}};
    for (int i = 0; i < 4; ++i) {
        if (ComputeNormalOfTriangleOfTet(nom[i], *face[i][0], *face[i][1], *face[i][2], g) != GXOK) {
            for (int k = 0; k < 4; ++k) {
                nom[k] = GxVec3::Origin();
            }
            return GXERR;
        }
    }
    return GXOK;
}

} // namespace

GXRESULT GxGetCircumCircle(GxVec2 &c, double &r, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &p3)
{
    // Solved relative to p1, whose row becomes (0, 0, 1 | 0): in absolute
    // coordinates the squares of a far triangle's coordinates swamp its size,
    // the solve meets pivots below the tolerance and the radius taken from
    // s3 + s1^2 + s2^2 cancels.
    const GxVec2 q2 = p2 - p1, q3 = p3 - p1;
    const double rows[3][4] = {{0.0, 0.0, 1.0, 0.0},
                               {2.0 * q2.x(), 2.0 * q2.y(), 1.0, q2.GetSquareLength()},
                               {2.0 * q3.x(), 2.0 * q3.y(), 1.0, q3.GetSquareLength()}};
    double s[3];
    if (!Solve3(rows, s)) {
        return GXERR;
    }
    return SetFiniteSphere(c, r, p1 + GxVec2(s[0], s[1]), p1);
}

GXRESULT GxGetInscribedCircle(GxVec2 &c, double &r, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &p3)
{
    const GxVec2 m1 = TurnedUnit(p3 - p2), m2 = TurnedUnit(p1 - p3), m3 = TurnedUnit(p2 - p1);
    // Unknowns: the centre and a signed radius with m.c - rho = m.(a point
    // of the edge) for each edge.
    const double rows[3][4] = {
        {m3.x(), m3.y(), -1.0, p1 * m3}, {m2.x(), m2.y(), -1.0, p1 * m2}, {m1.x(), m1.y(), -1.0, p2 * m1}};
    double s[3];
    if (!Solve3(rows, s)) {
        return GXERR;
    }
    c.Set(s[0], s[1]);
    r = std::fabs(s[2]);
    return GXOK;
}

GXRESULT GxGetCircumSphere(GxVec3 &c, double &r, const GxVec3 *const *tet)
{
    const Tet t = TetOf(tet);
    double den;
    GxVec3 sum;
    CircumTerms(t, den, sum);
    if (den == 0.0) {
        return GXERR;
    }
    return SetFiniteSphere(c, r, t.p0 + sum / den, t.p0);
}

GXRESULT GxGetCircumSphere(GxVec3 &c, double &r, const GxVec3 *tet)
{
    const GxVec3 *p[4] = {&tet[0], &tet[1], &tet[2], &tet[3]};
    return GxGetCircumSphere(c, r, p);
}

GXRESULT GxGetCircumSphereRadius(double &r, const GxVec3 *const *tet)
{
    double den;
    GxVec3 sum;
    CircumTerms(TetOf(tet), den, sum);
    if (den == 0.0) {
        return GXERR;
    }
    return SetFiniteRadius(r, sum.GetLength() / std::fabs(den));
}

GXRESULT GxGetCircumSphereRadius(double &r, const GxVec3 *tet)
{
    double rows[3][4];
    for (int i = 0; i < 3; ++i) {
        const GxVec3 v = tet[i] - tet[3];
        rows[i][0] = 2.0 * v.x();
        rows[i][1] = 2.0 * v.y();
        rows[i][2] = 2.0 * v.z();
        rows[i][3] = v.GetSquareLength();
    }
    double s[3];
    if (!Solve3(rows, s)) {
        return GXERR;
    }
    return SetFiniteRadius(r, std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
}

GXRESULT GxGetInscribedSphere(GxVec3 &c, double &r, const GxVec3 *const *tet)
{
    GxVec3 cen;
    double rad;
    if (!Insphere(TetOf(tet), &cen, rad)) {
        return GXERR;
    }
    c = cen;
    r = rad;
    return GXOK;
}

GXRESULT GxGetInscribedSphere(GxVec3 &c, double &r, const GxVec3 *tet)
{
    const GxVec3 *p[4] = {&tet[0], &tet[1], &tet[2], &tet[3]};
    return GxGetInscribedSphere(c, r, p);
}

GXRESULT GxGetInscribedSphereRadius(double &r, const GxVec3 *const *tet)
{
    return Insphere(TetOf(tet), nullptr, r) ? GXOK : GXERR;
}

GXRESULT GxGetInscribedSphereRadius(double &r, const GxVec3 *tet)
{
    const GxVec3 *p[4] = {&tet[0], &tet[1], &tet[2], &tet[3]};
    return GxGetInscribedSphereRadius(r, p);
}

GXRESULT GxGetCircumSphereOfTriangle(GxVec3 &c, double &r, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3)
{
    GxVec3 nom;
    if (GxComputeNormalOfTriangle(nom, p1, p2, p3) != GXOK) {
        return GXERR;
    }
    // The triangle's plane and the two planes of points equidistant from p1
    // and p2, and from p1 and p3.
    double a2, b2, c2, d2, a3, b3, c3, d3;
    GxCreatePlaneCoefficients(a2, b2, c2, d2, p1, p2);
    GxCreatePlaneCoefficients(a3, b3, c3, d3, p1, p3);
    const double rows[3][4] = {{nom.x(), nom.y(), nom.z(), nom * p1}, {a2, b2, c2, -d2}, {a3, b3, c3, -d3}};
    double s[3];
    if (!Solve3(rows, s)) {
        return GXERR;
    }
    c.Set(s[0], s[1], s[2]);
    r = (p1 - c).GetLength();
    return GXOK;
}

GXRESULT GxGetInscribedSphereOfTriangle(GxVec3 &c, double &r, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3)
{
    // The angle bisectors at p1 and at p2 meet in the centre.
    GxVec3 u1 = p2 - p1, w1 = p3 - p1, u2 = p1 - p2, w2 = p3 - p2;
    if (u1.Normalize() != GXOK || w1.Normalize() != GXOK || u2.Normalize() != GXOK || w2.Normalize() != GXOK) {
        return GXERR;
    }
    GxVec3 g1 = u1 + w1, g2 = u2 + w2;
    if (GxNormalizeDimensionless(g1) != GXOK || GxNormalizeDimensionless(g2) != GXOK) {
        return GXERR;
    }
    // Each bisector's second point lies a unit length (as the tolerance
    // measures it) along it: the nearest-point search normalises the
    // difference of the given points as a length, and would refuse a step
    // of 1 once the tolerance reaches 1.
    const double step = GxToleranceUnitLength();
    GxVec3 m, m2;
    if (GxGetNearestPointOfTwoLine(m, m2, p1, p1 + g1 * step, p2, p2 + g2 * step) != GXOK || (m == m2) != GXTRUE) {
        return GXERR;
    }
    GxVec3 f;
    if (GxGetNearestPointOnLine3(f, p1, p2, m) != GXOK) {
        return GXERR;
    }
    c = m;
    r = (f - m).GetLength();
    return GXOK;
}

GXRESULT GxComputeNormalOfTriangle(GxVec3 &nom, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3)
{
    const GxVec3 e12 = p2 - p1, e23 = p3 - p2, e31 = p1 - p3;
    const GxVec3 *attempt[3][2] = {{&e12, &e23}, {&e23, &e31}, {&e31, &e12}};
    for (auto &edges : attempt) {
        if (gxgeometry_detail::NormalOfUnitEdges(nom, *edges[0], *edges[1]) == GXOK) {
            return GXOK;
        }
    }
    return GXERR;
}

GXRESULT GxGetNormalOfTet(GxVec3 *nom, const GxVec3 *const *tet)
{
    return NormalOfTet(nom, TetOf(tet));
}

GXRESULT GxGetNormalOfTet(GxVec3 *nom, const GxVec3 *tet)
{
    return NormalOfTet(nom, TetOf(tet));
}
