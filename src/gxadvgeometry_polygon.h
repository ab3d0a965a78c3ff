// gxadvgeometry_polygon.h -- polygon algorithms of the geometry kernel:
// point-set sorting by distance, ear clipping of convex polygons, how two
// polygons or two triangles meet, separating-face and inflation tests of
// boxes, inside points, outline lengths, quad warpage, longest and shortest
// edges, face angles, inward-pointing vectors, and the clipping of a 2D line
// by a polygon.
#ifndef GXADVGEOMETRY_POLYGON_H
#define GXADVGEOMETRY_POLYGON_H

#include "gxprintf.h"
#include "gxgeometry.h"
#include "gxarray.h"

// ---- Point-set sorting -----------------------------------------------------

// The split behind the sorts: orders the n points (and their ids, when id is
// not null) by squared distance from ref, the keys lying in [lo, hi]. A range
// whose keys cannot be split further is finished by direct insertion.
template <class T>
void GxQuickSortPointSet3Template(GxVec3 *v, T *id, long n, const GxVec3 &ref, double lo, double hi);

// Sorts by distance from ref, bound being at least the largest squared
// distance of any point from ref (a smaller bound still sorts, only slower).
template <class T>
GXRESULT GxSortPointSet3Template(GxVec3 *v, T *id, long n, GxVec3 ref, double bound);
// Sorts by distance from ref.
template <class T>
GXRESULT GxSortPointSet3Template(long n, GxVec3 *v, T *id, const GxVec3 &ref);
// Sorts from one end of the set's widest pair; points on one line come out
// in their order along it.
template <class T>
GXRESULT GxSortPointSet3Template(long n, GxVec3 *v, T *id);

GXRESULT GxSortPointSet3(long n, GxVec3 *v, int *id);
GXRESULT GxSortPointSet3(long n, GxVec3 *v, int *id, const GxVec3 &ref);
GXRESULT GxSortPointSet3(GxVec3 *v, int *id, long n, GxVec3 ref, double bound);

// ---- Convex polygon triangulation -----------------------------------------------

// Cosine of the largest angle of the triangle abc (smaller means flatter).
template <class V>
double GxTriangulationMaxAngleCos(const V &a, const V &b, const V &c);
// Cuts a convex polygon into triangles by ear clipping, best-shaped ear
// first; 3(n-2) vertex indices, three per triangle; empty for n < 3.
template <class V>
GxArray<long, 1> GxTriangulateConvexPolygonTemplate(GxConstArrayMask<V> poly);
GxArray<long, 1> GxTriangulateConvexPolygon(GxConstArrayMask<GxVec2> poly);
GxArray<long, 1> GxTriangulateConvexPolygon(GxConstArrayMask<GxVec3> poly);

// ---- Polygon penetration, triangle intersection, boxes ----------------------

// How two 3D polygons meet: GXCROSSING, GXTOUCHING or GXAPART.
GXPENETRATION GxGetPolygonPenetration(long nv1, const GxVec3 *p1, long nv2, const GxVec3 *p2);
// How two triangles meet: GXCROSSING, GXOVERLAPPING (same vertices),
// GXSHAREDENDPOINT (touching boundaries) or GXAPART.
GXPENETRATION GxCheckTriangleIntersection(const GxVec2 *t1, const GxVec2 *t2);
// The same for triangles in one plane of normal nom, judged by their
// projections onto that plane.
GXPENETRATION GxCheckTriangleIntersection(const GxVec3 *t1, const GxVec3 *t2, const GxVec3 &nom);
// GXTRUE when all points lie on or beyond one face plane of the box
// (box[0] minimum, box[1] maximum); GXTRUE for no points.
GXBOOL GxCheckOutsideBoundingBox(const GxVec3 *box, long n, const GxVec3 *p);
GXBOOL GxCheckOutsideBoundingBox(const GxVec3 *box, GxConstArrayMask<GxVec3> pts);
GXBOOL GxCheckOutsideBoundingBox(const GxVec2 *box, long n, const GxVec2 *p);
GXBOOL GxCheckOutsideBoundingBox(const GxVec2 *box, GxConstArrayMask<GxVec2> pts);
// Scales the box min0..max0 about its centre by ratio; the outputs may be
// the inputs.
GXRESULT GxInflateBoundingBox(GxVec3 &min, GxVec3 &max, const GxVec3 &min0, const GxVec3 &max0, double ratio);

// ---- Inside points, lengths, edges, inward vectors --------------------------

// A point strictly inside the polygon: the vertex average of a convex one,
// else the midpoint of the first separable diagonal, else (2D only) a point
// on an inward perpendicular from an edge midpoint; GXERR with the centre of
// the largest triangle when none is found (out untouched for n <= 0 or no
// list).
GXRESULT GxGetArbitraryInsidePointOfPolygon2(GxVec2 &out, long n, const GxVec2 *p, GXBOOL strict);
GXRESULT GxGetArbitraryInsidePointOfPolygon3(GxVec3 &out, long n, const GxVec3 *p, GXBOOL strict);
// Length of the polyline, with the closing edge when closed is GXTRUE.
double GxCalculateTotalLength2(long n, const GxVec2 *p, GXBOOL closed);
double GxCalculateTotalLength3(long n, const GxVec3 *p, GXBOOL closed);
// Cosine of the larger fold angle of a quadrilateral along its diagonals:
// 1 when flat.
double GxCalculateQuadWarpage(const GxVec3 *v);
// Index of the longest or shortest edge, the lowest index on ties; 0 for
// n < 2.
template <class V>
long GxFindLongestEdgeIndexOfPolygonTemplate(long n, const V *p);
template <class V>
long GxFindShortestEdgeIndexOfPolygonTemplate(long n, const V *p);
long GxFindLongestEdgeIndexOfPolygon(long n, const GxVec2 *p);
long GxFindLongestEdgeIndexOfPolygon(long n, const GxVec3 *p);
long GxFindShortestEdgeIndexOfPolygon(long n, const GxVec2 *p);
long GxFindShortestEdgeIndexOfPolygon(long n, const GxVec3 *p);
// Angle of the polygon at vertex idx (radians); 0 when idx is outside the
// polygon or all vertices coincide with it.
double GxGetPolygonFaceAngle(long n, const GxVec2 *p, long idx);
// Whether vec, starting at o, points into the polygon, judged by the sweep
// of the rays from o to the vertices after idx; GXBOOLUNKNOWN when vec lies
// along such a ray or idx is outside the polygon.
GXBOOL GxVectorPointingInsideFromPoint(long n, const GxVec2 *p, long idx, const GxVec2 &vec, const GxVec2 &o);
// The same from vertex idx.
GXBOOL GxVectorPointingInside(long n, const GxVec2 *p, long idx, const GxVec2 &vec);
// The same from the midpoint of edge idx.
GXBOOL GxVectorPointingInsideFromEdge(long n, const GxVec2 *p, long idx, const GxVec2 &vec);
// Unit normal of the polygon's largest triangle, for a read-only view.
GxVec3 GxGetAverageNormalVector(GxConstArrayMask<GxVec3> view);

// ---- Self-intersection ---------------------------------------------------------

// GXTRUE when two edges of the closed outline that are not neighbours meet:
// the crossing of their lines lies between the ends of both (an end within
// GxTolerance counts). Edges on parallel lines never count, so collinear
// overlapping edges alone give GXFALSE; a repeated consecutive vertex makes
// its two neighbouring edges meet at it.
GXBOOL GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec2> p);
GXBOOL GxCheckPolygonSelfIntersection(long n, const GxVec2 *p);
// The same for a 3D polygon turned so that nom points along +Z and read in
// the XY plane.
GXBOOL GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3> p, const GxVec3 &nom);
GXBOOL GxCheckPolygonSelfIntersection(long n, const GxVec3 *p, const GxVec3 &nom);
// The same with the normal of the polygon's largest triangle.
GXBOOL GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3> p);
GXBOOL GxCheckPolygonSelfIntersection(long n, const GxVec3 *p);

// ---- Clipping a 2D line by a polygon -------------------------------------------

// Axis-aligned rectangle (box) given by its minimum and maximum corners.
template <class V>
class GxRectTemplate {
public:
    // Corners unset.
    GxRectTemplate() {}
    // The box from min to max.
    GxRectTemplate(const V &min, const V &max) : minimum(min), maximum(max) {}
    // The minimum and the maximum corner.
    const V &Min() const { return minimum; }
    const V &Max() const { return maximum; }

private:
    V minimum;
    V maximum;
};

// Cuts the segment p1-p2 at the edges of the polygon plg (closed implicitly,
// convex or not) whose bounding rectangle is bbx, and appends each piece,
// start and end in the order from p1 to p2, to inside when its midpoint lies
// inside the polygon and to outside otherwise (on the boundary counts as
// outside). Both arrays are emptied first. A segment wholly beyond one side
// of bbx goes to outside whole.
void GxClipLineByPolygon(GxArray<GxVec2, 2> &inside, GxArray<GxVec2, 2> &outside, GxVec2 p1, GxVec2 p2,
                         GxConstArrayMask<GxVec2> plg, GxRectTemplate<GxVec2> bbx);

// ---- Winding and convex corners --------------------------------------------

// Whether the 2D polygon (closed implicitly) runs clockwise in an x-right,
// y-up view: GXTRUE clockwise, GXFALSE counter-clockwise, GXBOOLUNKNOWN when
// no test point on its edges decides (all vertices equal, for example).
GXBOOL GxCheckFlipDirection2(long n, const GxVec2 *p);
// Whether the 3D polygon's order is flipped against nom: in the left-handed
// model (GxCoordSysModel 0) GXTRUE when it runs clockwise seen from the tip
// of nom, in the right-handed model when it runs counter-clockwise; another
// model prints a notice and is taken as right-handed. GXBOOLUNKNOWN for
// fewer than 3 vertices, a normal with no direction (shorter than
// GxRelativeTolerance, whatever the tolerance) or not a number, or an
// undecided winding.
GXBOOL GxCheckFlipDirection3(long n, const GxVec3 *p, const GxVec3 &nom);
// Whether the corner at vertex idx (the turn from the last usable edge
// before p[idx] to the edge p[idx]-p[idx+1]) turns the way the polygon
// turns as a whole: GXTRUE convex, GXFALSE reflex, GXBOOLUNKNOWN for a
// straight or folded corner, a degenerate outgoing edge, idx outside 0..n-1
// or fewer than 3 vertices.
GXBOOL GxIsConvexCorner2(long n, const GxVec2 *p, long idx);
// The same for a 3D polygon, projected onto the plane of its largest
// triangle.
GXBOOL GxIsConvexCorner3(long n, const GxVec3 *p, long idx);

#endif
