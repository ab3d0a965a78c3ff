// gxadvgeometry_internal.h -- helpers shared between the geometry kernel's
// own source files and offered to no one else (programs include gxtools.h,
// which leaves this header out).
#ifndef GXADVGEOMETRY_INTERNAL_H
#define GXADVGEOMETRY_INTERNAL_H

#include "gxgeometry.h"
#include "gxgeometry_internal.h"
#include "gxmatrix.h"

#include <memory>
#include <utility>
#include <vector>

class GxPlane;

// The plane a x + b y + c z + d = 0 of the points equidistant from p1 and
// p2: (a, b, c) = p2 - p1, not normalised, through their midpoint. Always
// GXOK; equal points give four zero coefficients.
GXRESULT GxCreatePlaneCoefficients(double &a, double &b, double &c, double &d, const GxVec3 &p1, const GxVec3 &p2);

namespace gxinternal {

// Classifies points against one 3D polygon of n vertices v, each answer that
// of GxCheckInsidePolygon3(p, n, v), bit for bit and with the same
// messages, but with the polygon's box taken once, and its normal and its
// outline turned flat once, when a point first needs them (the flat outline
// classifies through a PolygonSide2). The caller keeps v alive and
// unchanged while it uses the object.
class PolygonSide3 {
public:
    PolygonSide3(long n, const GxVec3 *v);
    GXSIDE Of(const GxVec3 &p);
    // The outline turned flat, in which Of classifies a point that needs
    // it; null when the polygon has no normal.
    const GxVec2 *Flat();

private:
    bool VertexAt(const GxVec3 &p);
    enum Turned { NOT_YET, DONE, NO_NORMAL };
    long n;
    const GxVec3 *v;
    long asked;
    GxVec3 boxMin, boxMax;
    // The vertices by x, for a larger polygon.
    std::vector<std::pair<double, long>> byX;
    Turned turned;
    GxMatrix3x3 turn{GXTRUE};
    std::vector<GxVec2> flat;
    std::unique_ptr<PolygonSide2> flatSide;
};

// GxGetPolygonPenetration of polygon 1 (n1 points p1) and polygon 2, with
// polygon 1's best-fit plane (null when GxPlane::MakeBestFitPlane failed on
// it) and its point classifier given by the caller, who may keep them for
// the polygon's many tests: the same answer and, once the caller has made
// plane1, the same messages.
GXPENETRATION PolygonPenetration(long n1, const GxVec3 *p1, const GxPlane *plane1, PolygonSide3 &side1, long n2,
                                 const GxVec3 *p2);

} // namespace gxinternal

#endif
