// gxgeometry_polygon.h -- point-in-polygon and point-in-triangle tests, and
// the shape measures of one polygon: convexity, splitting diagonals, areas,
// largest triangle, normal, corner angles, centres and the matrix that lays a
// 3D polygon flat on the XY plane.
#ifndef GXGEOMETRY_POLYGON_H
#define GXGEOMETRY_POLYGON_H

#include "gxprintf.h"
#include "gxgeometry.h"
#include "gxarray.h"

class GxMatrix4x4;

// ---- Inside tests ---------------------------------------------------------

// Classifies p against the triangle tri[0..2] in the plane: BOUNDARY on a
// vertex or within GxTolerance of an edge (between its ends), OUTSIDE for a
// triangle with coinciding vertices, else INSIDE/OUTSIDE by the signs of the
// corner cross products.
GXSIDE GxCheckInsideTriangle2(const GxVec2 &p, const GxVec2 *tri);
// The same in space; the distance of p from the triangle's plane is not
// tested.
GXSIDE GxCheckInsideTriangle3(const GxVec3 &p, const GxVec3 *tri);
// Classifies p against the polygon (n, v), closed implicitly, by the parity
// of crossings of a ray chosen to avoid vertices and short edges; answers
// UNKNOWNSIDE with a warning when no usable ray was found. n <= 0 gives
// OUTSIDE.
GXSIDE GxCheckInsidePolygon2(const GxVec2 &p, long n, const GxVec2 *v);

// ---- Convexity and separability ---------------------------------------------

// GXTRUE when all significant corners of the polygon turn the same way; a
// corner is significant when its previous vertex lies farther than
// GxTolerance from the line of the edge leaving it, whatever the polygon's
// size.
GXBOOL GxCheckConvexByAngle2(long n, const GxVec2 *v);
GXBOOL GxCheckConvexByAngle3(long n, const GxVec3 *v);
GXBOOL GxCheckConvexByAngle2(GxConstArrayMask<GxVec2> v);
GXBOOL GxCheckConvexByAngle3(GxConstArrayMask<GxVec3> v);
// The corner-turn test; with strict GXTRUE also every diagonal between two
// non-neighbouring bent corners (the sine of their turn at least
// GxRelativeTolerance) must run inside the polygon.
GXBOOL GxCheckConvex2(long n, const GxVec2 *v, GXBOOL strict);
GXBOOL GxCheckConvex3(long n, const GxVec3 *v, GXBOOL strict);
GXBOOL GxCheckConvex2(GxConstArrayMask<GxVec2> v, GXBOOL strict);
GXBOOL GxCheckConvex3(GxConstArrayMask<GxVec3> v, GXBOOL strict);
// GXTRUE when the diagonal from vertex i to vertex j runs inside the polygon
// and meets its boundary only at its two ends; GXFALSE for n <= 3, equal or
// neighbouring indices and indices out of range.
GXBOOL GxCheckSeparatability2(long n, const GxVec2 *v, int i, int j);
GXBOOL GxCheckSeparatability3(long n, const GxVec3 *v, int i, int j);

// ---- Areas ------------------------------------------------------------------

// Signed triangle area, positive for counter-clockwise order.
double GxGetTriangleArea2(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c);
// Unsigned triangle area.
double GxGetTriangleArea3(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c);
// Signed polygon area, positive for clockwise order (opposite to the
// triangle); 0 for fewer than three vertices.
double GxGetPolygonArea2(long n, const GxVec2 *v);
double GxGetPolygonArea2(GxConstArrayMask<GxVec2> v);
double GxGetPolygonArea(long n, const GxVec2 *v);
double GxGetPolygonArea(GxConstArrayMask<GxVec2> v);
// Unsigned area of a planar polygon in space; 0 for fewer than three vertices.
double GxGetPolygonArea(long n, const GxVec3 *v);
double GxGetPolygonArea(GxConstArrayMask<GxVec3> v);

// ---- Largest triangle, normal, angles, centres -----------------------------------

// The three vertices (in polygon order) of the vertex triple spanning the
// largest triangle, the earliest triple winning ties; GXERR for n < 3 or no
// list (and so for the normal, centre and projection below).
GXRESULT GxGetLargestTriangleFromPolygon2(const GxVec2 **tri, long n, const GxVec2 *v);
GXRESULT GxGetLargestTriangleFromPolygon2(GxVec2 *tri, long n, const GxVec2 *v);
GXRESULT GxGetLargestTriangleFromPolygon3(const GxVec3 **tri, long n, const GxVec3 *v);
GXRESULT GxGetLargestTriangleFromPolygon3(GxVec3 *tri, long n, const GxVec3 *v);
GXRESULT GxGetLargestTriangleFromPolygon2(const GxVec2 **tri, GxConstArrayMask<GxVec2> v);
GXRESULT GxGetLargestTriangleFromPolygon2(GxVec2 *tri, GxConstArrayMask<GxVec2> v);
GXRESULT GxGetLargestTriangleFromPolygon3(const GxVec3 **tri, GxConstArrayMask<GxVec3> v);
GXRESULT GxGetLargestTriangleFromPolygon3(GxVec3 *tri, GxConstArrayMask<GxVec3> v);

// Unit normal of the polygon's largest triangle, right-handed with the vertex
// order; GXERR when there is none (nom then holds the last cross product
// tried, or is unchanged).
GXRESULT GxGetAverageNormalVector(GxVec3 &nom, long n, const GxVec3 *v);
// The same by value, whatever the outcome: on failure the last cross
// product tried, or the zero vector when no corner had two usable edges.
GxVec3 GxGetAverageNormalVector(long n, const GxVec3 *v);

// Unsigned angle (radians) at corner i; 0 for an index outside the polygon.
double GxGetPolygonCornerAngle(long n, const GxVec3 *v, int i);
// Smallest and largest corner angle; both 0 for fewer than three vertices.
void GxGetPolygonMinAndMaxCornerAngle(double &minAngle, double &maxAngle, long n, const GxVec3 *v);

// Centroid of the largest triangle; GXERR with c unchanged when there is none.
GXRESULT GxGetCenterOfPolygon2(GxVec2 &c, long n, const GxVec2 *v);
GXRESULT GxGetCenterOfPolygon3(GxVec3 &c, long n, const GxVec3 *v);
// Average of the vertices; the zero vector for n <= 0.
GxVec2 GxGetCenter(long n, const GxVec2 *v);
GxVec3 GxGetCenter(long n, const GxVec3 *v);

// Matrix that moves the polygon's plane onto z = 0, the largest triangle's
// centroid onto the origin and its normal onto (0, 0, -1); GXERR (matrix
// untouched) for fewer than three vertices.
GXRESULT GxGetPolygonProjectionMatrix(GxMatrix4x4 &mat, long n, const GxVec3 *v);

#endif
