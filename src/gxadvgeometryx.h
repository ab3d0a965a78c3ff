// gxadvgeometryx.h -- whether a point projects onto a segment, and the
// classification of a point against a 3D polygon.
#ifndef GXADVGEOMETRYX_H
#define GXADVGEOMETRYX_H

#include "gxgeometry.h"

// GXTRUE when p equals a or b (a tested first), or when (b - a).(p - a) >= 0
// and (a - b).(p - b) >= 0: p projects onto the closed segment a-b. The
// distance of p from the line is not examined; a product that is not a number
// fails its test.
GXBOOL GxCheckInBetween2(const GxVec2 &p, const GxVec2 &a, const GxVec2 &b);
// The same with a = ends[0] and b = ends[1].
GXBOOL GxCheckInBetween2(const GxVec2 &p, const GxVec2 *ends);
GXBOOL GxCheckInBetween3(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b);
GXBOOL GxCheckInBetween3(const GxVec3 &p, const GxVec3 *ends);

// Classifies p against the 3D polygon of n >= 1 vertices v (closed
// implicitly): BOUNDARY when p equals a vertex, OUTSIDE when p lies outside
// the sphere around the vertices' box, otherwise the 2D answer for p and the
// polygon turned so that its normal (found from the vertices) points along +Z;
// UNKNOWNSIDE when no normal can be found.
GXSIDE GxCheckInsidePolygon3(const GxVec3 &p, long n, const GxVec3 *v);
// The same with the polygon's unit normal given; a zero normal means "find
// it" as in the form above.
GXSIDE GxCheckInsidePolygon3(const GxVec3 &p, long n, const GxVec3 *v, const GxVec3 &nom);

#endif
