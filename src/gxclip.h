// gxclip.h -- clipping of segments, infinite lines and polygons to an
// axis-aligned rectangle or box, a plane or a near-z limit. Rectangles and
// boxes are given by two opposite corners in any order; outputs come first.
#ifndef GXCLIP_H
#define GXCLIP_H

#include "gxprintf.h"
#include "gxgeometry.h"
#include "gxgeometry_plane.h"

// The part of the segment p1-p2 inside the rectangle r1-r2 in c1, c2; GXERR
// when nothing is left.
GXRESULT GxClipLineSeg2(GxVec2 &c1, GxVec2 &c2, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &r1, const GxVec2 &r2);
// Clip the segment p1-p2 in place by one side of a rectangle (an end counts
// as beyond only when it passes the side by more than GxTolerance); GXERR
// when both ends lie beyond it.
GXRESULT GxClipLineSegByTopSide(GxVec2 &p1, GxVec2 &p2, double top);
GXRESULT GxClipLineSegByBottomSide(GxVec2 &p1, GxVec2 &p2, double bottom);
GXRESULT GxClipLineSegByLeftSide(GxVec2 &p1, GxVec2 &p2, double left);
GXRESULT GxClipLineSegByRightSide(GxVec2 &p1, GxVec2 &p2, double right);

// Where the line through o along v enters (c1) and leaves (c2) the
// rectangle r1-r2, travelling along v; GXERR when it misses, or when v, a
// vector of the model's lengths, is shorter than GxTolerance.
GXRESULT GxClipInfiniteLine2(GxVec2 &c1, GxVec2 &c2, const GxVec2 &o, const GxVec2 &v, const GxVec2 &r1,
                             const GxVec2 &r2);
// Where the line through o along v enters (c1) and leaves (c2) the box
// r1-r2, travelling along v, wherever o lies; GXERR when it misses. v is a
// vector of the model's lengths, such as a segment's extent: a face is used
// when v's component across it reaches GxTolerance.
GXRESULT GxClipInfiniteLine3(GxVec3 &c1, GxVec3 &c2, const GxVec3 &o, const GxVec3 &v, const GxVec3 &r1,
                             const GxVec3 &r2);
// The same for a line along the unit direction dir: its components are the
// cosines of its angles with the axes, and a face is used when the one
// across it reaches GxRelativeTolerance, whatever GxTolerance is.
GXRESULT GxClipInfiniteLine3ByUnitDirection(GxVec3 &c1, GxVec3 &c2, const GxVec3 &o, const GxVec3 &dir,
                                            const GxVec3 &r1, const GxVec3 &r2);
// The part of the segment p1-p2 inside the box r1-r2, c1 the end nearer p1;
// GXERR when the segment misses the box.
GXRESULT GxClipLineSeg3(GxVec3 &c1, GxVec3 &c2, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &r1, const GxVec3 &r2);
// The part of polygon (n, v) inside the box r1-r2 into newV (room for
// bufLen points), newN vertices; an empty result is GXOK, running out of
// room GXERR (so are a negative n and a missing v or newV: newN 0).
GXRESULT GxClipPolygon3(int &newN, GxVec3 *newV, int bufLen, int n, const GxVec3 *v, const GxVec3 &r1,
                        const GxVec3 &r2);
// The part of polygon (n, v) on side +1 (the normal's side) or -1 of the
// plane; GXERR when fewer than three vertices are kept or the room ran out
// (what fitted is written), and, newN 0, when v or newV is missing.
GXRESULT GxClipPolygonByPlane(int &newN, GxVec3 *newV, int bufLen, int n, const GxVec3 *v, const GxPlane &pln,
                              int side);
// The point of the segment p1-p2 at height z; GXERR when the segment is
// (nearly) level.
GXRESULT GxZClip(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2, const double &z);
// The part of the segment p1-p2 in front of the near-z limit (z >= nearZ
// when frontIsPlusZ is GXTRUE, else z <= nearZ); GXERR when none is.
GXRESULT GxClipLineWithNearZ(GxVec3 &c1, GxVec3 &c2, const GxVec3 &p1, const GxVec3 &p2, const double &nearZ,
                             GXBOOL frontIsPlusZ);

#endif
