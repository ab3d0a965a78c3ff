// gxadvgeometry.h -- nearest points and distances of lines, segments and
// polylines, tangents of polylines, least-squares fitting of planes and
// points, and small helpers that build angles, grid sizes, axis choices,
// projection matrices and bisecting planes from vectors.
#ifndef GXADVGEOMETRY_H
#define GXADVGEOMETRY_H

#include "gxarray.h"
#include "gxgeometry.h"
#include "gxgeometry_plane.h"
#include "gxmatrix.h"

// Foot of q on the infinite line through p1 and p2, GXOK; p1 and GXERR when
// the squared length of p2 - p1 is at most GxTolerance squared.
GXRESULT GxGetNearestPointOnLine3(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q);
GXRESULT GxGetNearestPointOnLine2(GxVec2 &out, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q);

// Distance from q to the infinite line through p1 and p2; 0 when p2 - p1
// cannot be normalised.
double GxGetPointLineDistance3(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q);
double GxGetPointLineDistance2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q);

// Mutually nearest points a (on line p1-p2) and b (on line q1-q2), GXOK.
// Parallel or degenerate lines: a = p1, b = the foot of p1 on line q, GXERR.
// Lines count as parallel when the squared sine of their angle is at most
// GxRelativeTolerance (about 0.18 degrees), however close the given points.
GXRESULT GxGetNearestPointOfTwoLine(GxVec3 &a, GxVec3 &b, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1,
                                    const GxVec3 &q2);

// Distance between the segments p1-p2 and q1-q2.
double GxGetDistanceBetweenTwoLineSegment(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2);

// Distance from q to the segment p1-p2: to the foot when q projects onto the
// segment, else to the nearer end.
double GxGetPointLineSegDistance3(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q);
double GxGetPointLineSegDistance3(const GxVec3 *seg, const GxVec3 &q);
double GxGetPointLineSegDistance2(const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &q);

// Point of the segment seg[0]-seg[1] nearest to q (the nearer end when the
// foot lies outside; seg[1] on a tie).
GxVec3 GxGetNearestPointOnLinePiece(const GxVec3 *seg, const GxVec3 &q);
GxVec2 GxGetNearestPointOnLinePiece(const GxVec2 *seg, const GxVec2 &q);

// GXTRUE when q equals an end, or projects onto the segment and lies within
// GxTolerance of its line.
GXBOOL GxCheckPointIsOnLineSegment3(const GxVec3 &q, const GxVec3 &p1, const GxVec3 &p2);

// Nearest point of the open polyline of n points to q: a node (isNode
// GXTRUE, idx its index) unless a segment's foot is strictly nearer (idx the
// segment's index). n < 1 or no list: zero vector, idx -1, isNode GXFALSE,
// GXERR.
GXRESULT GxGetNearestPointOnLineSegments3(GxVec3 &out, int &idx, GXBOOL &isNode, long n, const GxVec3 *p,
                                          const GxVec3 &q);
GXRESULT GxGetNearestPointOnLineSegments2(GxVec2 &out, int &idx, GXBOOL &isNode, long n, const GxVec2 *p,
                                          const GxVec2 &q);

// Unit tangent of the polyline at node i, repeated points skipped; zero
// vector and GXERR for i out of range, no list, or when no neighbour
// differs.
GXRESULT GxGetTangentialVectorAtNodeOfLineSegments3(GxVec3 &t, long i, long n, const GxVec3 *p);
// Unit direction of segment i (from p[i] to the next point that differs);
// zero vector and GXERR for i out of range or no list.
GXRESULT GxGetTangentialVectorOnEdgeOfLineSegments3(GxVec3 &t, int i, int n, const GxVec3 *p);

// The line where the planes meet: v its unit direction (written at once,
// also on failure), o the point where the line from pl1's origin along the
// in-plane perpendicular meets pl2. GXERR for parallel planes (o untouched).
GXRESULT GxGetTwoPlaneCrossLine(GxVec3 &o, GxVec3 &v, const GxPlane &pl1, const GxPlane &pl2);

// ---------------------------------------------------------------------------
// Plane and axis helpers and lattice division

// The angle in [0, 2 pi] through which the projection of b onto the plane
// perpendicular to axis (a unit vector) turns counter-clockwise about the
// axis to reach the projection of a. A projection shorter than GxTolerance
// is used as it is (an a along the axis gives pi / 2).
double GxCalculateCounterClockwiseAngle(const GxVec3 &a, const GxVec3 &b, const GxVec3 &axis);

// The number of whole cubic cells along axis a of a box with the given
// extents, when cells of one edge l split the product of the extents of the
// m axes marked in use into nCell cells: the largest n >= 0 with n^m at most
// nCell times the product of extent[a] / extent[i] over those axes, which is
// (extent[a] / l)^m. Found from ratios of extents and settled in integers,
// a product that their rounding leaves a few ulps below a whole power
// counting as that power, it is exact where the quotient extent[a] / l is
// whole, and the same when every extent is scaled by a power of two. At most
// INT_MAX; 0 when the quotient is below 1 or not a number.
int GxWholeCellsAlongAxis(const double extent[3], const bool use[3], int a, double nCell);

// Divides the box of the two opposite corners c1, c2 into about nCell
// nearly cubic cells (nCell below 1 counts as 1): each count is the number
// of whole cells of edge (volume / nCell)^(1/3) along its axis
// (GxWholeCellsAlongAxis), at least 1 and at most INT_MAX. A box flat on
// some axis (or one that is not finite) gets 1, 1, 1. When cell is not null
// it receives the extents divided by the counts.
void GxCalculateLatticeDivision3(int &nx, int &ny, int &nz, GxVec3 *cell, const GxVec3 &c1, const GxVec3 &c2,
                                 int nCell);
// The same with the corners box[0] and box[1].
void GxCalculateLatticeDivision3(int &nx, int &ny, int &nz, GxVec3 *cell, const GxVec3 *box, int nCell);

// Index of the axis (of n, not normalised) whose dot product with v has the
// largest magnitude; the lowest index on ties, 0 for n <= 0.
int GxFindClosestAxis(const GxVec3 &v, long n, const GxVec3 *axes);
// The same by the signed dot product, so an opposite vector never beats a
// perpendicular one.
int GxFindClosestVector(const GxVec3 &v, long n, const GxVec3 *vectors);

// Loads mat with the oblique projection along dir onto the plane through o
// with normal nom: a point p goes to p - dir (nom.p - nom.o) / (dir.nom).
// GXERR with mat untouched when |dir.nom| is not above GxTolerance.
GXRESULT GxMakePlaneProjectionMatrix(GxMatrix4x4 &mat, const GxVec3 &o, const GxVec3 &nom, const GxVec3 &dir);

// The plane halfway between the line through p1, p2 and the line through
// q1, q2 that contains their mean direction; its normal points from line 2
// toward line 1 (for lines from one point: the plane bisecting their angle).
// GXERR with pln untouched when a direction is degenerate or no such plane
// is defined.
GXRESULT GxGetBisectorPlane(GxPlane &pln, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &q1, const GxVec3 &q2);

// ---------------------------------------------------------------------------
// Least-squares fitting

// Result of GxFindLeastSquarePoint: the answer and the point.
struct GxResultAndVec3 {
    GXRESULT res;
    GxVec3 pos;
    // Both unset.
    GxResultAndVec3() {}
};

// An infinite line: an origin, a second point of the line (origin plus
// direction, read by nothing) and the direction as stored.
template <class V>
class GxLineTemplate {
public:
    // Members unset.
    GxLineTemplate() {}
    // The line through o along d.
    GxLineTemplate(const V &o, const V &d) : origin(o), end(o + d), vector(d) {}
    // Copies of the origin and of the direction as stored.
    V Origin() const { return origin; }
    V Vector() const { return vector; }

private:
    V origin;
    V end;
    V vector;
};

class GxLine3 : public GxLineTemplate<GxVec3> {
public:
    using GxLineTemplate<GxVec3>::GxLineTemplate;
    GxLine3() {}
};

// Evens out the magnitudes of the rows of the system A x = b: each row and
// its right side is scaled by (mean magnitude of all entries) / (mean
// magnitude of the row). A is a dimensionless matrix (the normal equations of
// the fits below, their lengths normalised), so a row's mean magnitude is
// held against GxRelativeTolerance: GXERR at the first row whose mean lies
// below it, the rows before it already scaled.
template <int N>
GXRESULT GxBalanceEquation(GxMatrixTemplate<N, N> &A, GxMatrixTemplate<N, 1> &b)
{
    double all = 0.0;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            all += std::fabs(A.v(i, j));
        }
    }
    const double avgAll = all / (N * N);
    for (int i = 1; i <= N; ++i) {
        double row = 0.0;
        for (int j = 1; j <= N; ++j) {
            row += std::fabs(A.v(i, j));
        }
        const double rowAvg = row / N;
        if (GxIsBelowRelativeTolerance(rowAvg)) {
            return GXERR;
        }
        for (int j = 1; j <= N; ++j) {
            A.Set(i, j, (A.v(i, j) * avgAll) / rowAvg);
        }
        b.Set(i, 1, (b.v(i, 1) * avgAll) / rowAvg);
    }
    return GXOK;
}

// Fits a x + b y + c z + d = 0 to the n points by least squares, trying the
// parameterisations c = 1, b = 1, a = 1 and keeping the one with the smallest
// largest squared residual (the earlier on a tie); (a, b, c) is of unit
// length and its fixed component positive. The sums are taken about the
// points' centre with the lengths divided by a power of two of the points'
// own extent, so that polygons of any size and place are fitted, and the
// points scaled by a power of two give the same normal and d scaled alike,
// bit for bit. GXERR with the outputs untouched when no parameterisation
// gives a plane, for a negative n or for no list.
GXRESULT GxFindLeastSquareFittingPlane(double &a, double &b, double &c, double &d, long n, const GxVec3 *p);
// The unit normal of that plane; the zero vector and GXERR when the fit fails.
GXRESULT GxFindLeastSquareFittingPlaneNormal(GxVec3 &nom, long n, const GxVec3 *p);
// A point of that plane (the foot of the points' centroid) and its unit
// normal. GXERR with nothing written when the fit fails, and with only nom
// written when the normal is too short.
GXRESULT GxFindLeastSquareFittingPlane(GxVec3 &org, GxVec3 &nom, long n, const GxVec3 *p);
// The point with the least sum of squared distances from the n lines (point
// o[i], direction v[i] of any length); lines whose direction is shorter than
// GxRelativeTolerance (or not a number) are skipped. GXERR with pos
// untouched when the system is singular, n is negative or a list is
// missing.
GXRESULT GxFindLeastSquarePointFromLine(GxVec3 &pos, long n, const GxVec3 *o, const GxVec3 *v);
// The point with the least sum of squared distances from the planes and the
// lines (directions used as stored; a line's term counts twice a plane's).
// res GXERR and pos (0, 0, 0) when the system is singular.
GxResultAndVec3 GxFindLeastSquarePoint(GxConstArrayMask<GxPlane> planes, GxConstArrayMask<GxLine3> lines);

#endif
