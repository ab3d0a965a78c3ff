// gxadvgeometry.h -- nearest points and distances of lines, segments and
// polylines, tangents of polylines, and least-squares fitting of planes and
// points.
#ifndef GXADVGEOMETRY_H
#define GXADVGEOMETRY_H

#include "gxgeometry.h"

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
// segment's index). n < 1: zero vector, idx -1, isNode GXFALSE, GXERR.
GXRESULT GxGetNearestPointOnLineSegments3(GxVec3 &out, int &idx, GXBOOL &isNode, long n, const GxVec3 *p,
                                          const GxVec3 &q);
GXRESULT GxGetNearestPointOnLineSegments2(GxVec2 &out, int &idx, GXBOOL &isNode, long n, const GxVec2 *p,
                                          const GxVec2 &q);

// Unit tangent of the polyline at node i, repeated points skipped; zero
// vector and GXERR for i out of range or when no neighbour differs.
GXRESULT GxGetTangentialVectorAtNodeOfLineSegments3(GxVec3 &t, long i, long n, const GxVec3 *p);
// Unit direction of segment i (from p[i] to the next point that differs);
// zero vector and GXERR for i out of range.
GXRESULT GxGetTangentialVectorOnEdgeOfLineSegments3(GxVec3 &t, int i, int n, const GxVec3 *p);

#endif
