// gxadvgeometryx_polygon.cpp -- classification of a point against a 3D
// polygon: cheap vertex and sphere tests first, then the polygon turned onto
// its normal and handed to the 2D test.
#include "gxadvgeometryx.h"

#include "gxadvgeometry.h"
#include "gxarray.h"
#include "gxgeometry_polygon.h"
#include "gxmatrix.h"
#include "gxpredefined.h"
#include "gxwizard.h"

#include <cmath>

namespace {

// Answers the cases that need no normal: p on a vertex (BOUNDARY) or outside
// the sphere around the vertices' box (OUTSIDE). True when decided.
bool DecideWithoutNormal(GXSIDE &side, const GxVec3 &p, long n, const GxVec3 *v)
{
    if (n <= 0) {
        side = OUTSIDE;
        return true;
    }
    GxBoundingBoxMaker3 box;
    box.Begin(v[0]);
    for (long i = 0; i < n; ++i) {
        box.Add(v[i]);
        if (p == v[i]) {
            side = BOUNDARY;
            return true;
        }
    }
    GxVec3 boxMin, boxMax;
    box.Get(boxMin, boxMax);
    if (p.IsInsideDiameter(boxMin, boxMax) != GXTRUE) {
        side = OUTSIDE;
        return true;
    }
    return false;
}

// Turns the polygon and p so that nom points along +Z and classifies the
// projections in 2D.
GXSIDE ClassifyOnPlane(const GxVec3 &p, long n, const GxVec3 *v, const GxVec3 &nom)
{
    const double pitch = GxClampedAsin(nom.y());
    const double heading = std::atan2(-nom.x(), nom.z());
    GxMatrix3x3 m(GXTRUE);
    m.RotateZY(-pitch);
    m.RotateXZ(-heading);
    GxArray<GxVec2, 16> flat;
    flat.Resize(n);
    for (long i = 0; i < n; ++i) {
        flat[i] = (m * v[i]).xy();
    }
    return GxCheckInsidePolygon2((m * p).xy(), n, flat.GetArray());
}

} // namespace

GXSIDE GxCheckInsidePolygon3(const GxVec3 &p, long n, const GxVec3 *v)
{
    GXSIDE side;
    if (DecideWithoutNormal(side, p, n, v)) {
        return side;
    }
    GxVec3 nom;
    if (n == 3) {
        // Edges normalised first: the cross product of the raw edges is an
        // area, and a small triangle would otherwise find no normal.
        if (gxgeometry_detail::NormalOfUnitEdges(nom, v[1] - v[0], v[2] - v[0]) != GXOK) {
            return UNKNOWNSIDE;
        }
    } else if (GxFindLeastSquareFittingPlaneNormal(nom, n, v) != GXOK && GxGetAverageNormalVector(nom, n, v) != GXOK) {
        return UNKNOWNSIDE;
    }
    return ClassifyOnPlane(p, n, v, nom);
}

GXSIDE GxCheckInsidePolygon3(const GxVec3 &p, long n, const GxVec3 *v, const GxVec3 &nom)
{
    // The normal is a direction: whether it is given at all is a
    // dimensionless question, not one of its length against GxTolerance
    // (by which a unit normal would count as none once the tolerance
    // reaches 1).
    if (GxIsZeroDirection(nom)) {
        return GxCheckInsidePolygon3(p, n, v);
    }
    GXSIDE side;
    if (DecideWithoutNormal(side, p, n, v)) {
        return side;
    }
    return ClassifyOnPlane(p, n, v, nom);
}
