// gxadvgeometryx_polygon.cpp -- classification of a point against a 3D
// polygon: cheap vertex and sphere tests first, then the polygon turned onto
// its normal and handed to the 2D test; and the same classification of many
// points against one polygon, its box, normal and turned outline found once.
#include "gxadvgeometryx.h"

#include "gxadvgeometry.h"
#include "gxadvgeometry_internal.h"
#include "gxarray.h"
#include "gxgeometry_polygon.h"
#include "gxmatrix.h"
#include "gxpredefined.h"
#include "gxwizard.h"

#include <algorithm>
#include <cmath>

namespace {

// The box round the n > 0 vertices, as the sphere test takes it.
void BoxOfVertices(GxVec3 &boxMin, GxVec3 &boxMax, long n, const GxVec3 *v)
{
    GxBoundingBoxMaker3 box;
    box.Begin(v[0]);
    for (long i = 0; i < n; ++i) {
        box.Add(v[i]);
    }
    box.Get(boxMin, boxMax);
}

// Answers the cases that need no normal: p on a vertex (BOUNDARY) or outside
// the sphere around the vertices' box (OUTSIDE). True when decided.
bool DecideWithoutNormal(GXSIDE &side, const GxVec3 &p, long n, const GxVec3 *v)
{
    if (n <= 0) {
        side = OUTSIDE;
        return true;
    }
    for (long i = 0; i < n; ++i) {
        if (p == v[i]) {
            side = BOUNDARY;
            return true;
        }
    }
    GxVec3 boxMin, boxMax;
    BoxOfVertices(boxMin, boxMax, n, v);
    if (p.IsInsideDiameter(boxMin, boxMax) != GXTRUE) {
        side = OUTSIDE;
        return true;
    }
    return false;
}

// The normal the test turns the polygon onto when none is given: of a
// triangle's unit edges, else the least-squares normal, else that of the
// largest triangle. False when there is none.
bool NormalOfPolygon(GxVec3 &nom, long n, const GxVec3 *v)
{
    if (n == 3) {
        // Edges normalised first: the cross product of the raw edges is an
        // area, and a small triangle would otherwise find no normal.
        return gxgeometry_detail::NormalOfUnitEdges(nom, v[1] - v[0], v[2] - v[0]) == GXOK;
    }
    return GxFindLeastSquareFittingPlaneNormal(nom, n, v) == GXOK || GxGetAverageNormalVector(nom, n, v) == GXOK;
}

// The turn that brings the normal nom onto +Z.
GxMatrix3x3 TurnOnto(const GxVec3 &nom)
{
    const double pitch = GxClampedAsin(nom.y());
    const double heading = std::atan2(-nom.x(), nom.z());
    GxMatrix3x3 m(GXTRUE);
    m.RotateZY(-pitch);
    m.RotateXZ(-heading);
    return m;
}

// Turns the polygon and p so that nom points along +Z and classifies the
// projections in 2D.
GXSIDE ClassifyOnPlane(const GxVec3 &p, long n, const GxVec3 *v, const GxVec3 &nom)
{
    const GxMatrix3x3 m = TurnOnto(nom);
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
    if (!NormalOfPolygon(nom, n, v)) {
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

gxinternal::PolygonSide3::PolygonSide3(long n, const GxVec3 *v) : n(n), v(v), asked(0), turned(NOT_YET)
{
    if (n > 0) {
        BoxOfVertices(boxMin, boxMax, n, v);
    }
}

bool gxinternal::PolygonSide3::VertexAt(const GxVec3 &p)
{
    // A larger polygon asked about many points finds a vertex at p through
    // its vertices by x.
    if (++asked == 8 && n >= 32) {
        byX.resize(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            byX[static_cast<std::size_t>(i)] = std::make_pair(v[i].x(), i);
        }
        std::sort(byX.begin(), byX.end());
    }
    if (byX.empty()) {
        for (long i = 0; i < n; ++i) {
            if (p == v[i]) {
                return true;
            }
        }
        return false;
    }
    // p == v[i] asks for a squared distance below the squared tolerance,
    // so the x must lie within the tolerance (twice it, for rounding).
    auto it = std::lower_bound(byX.begin(), byX.end(), std::make_pair(p.x() - 2.0 * GxTolerance, -1L));
    for (; it != byX.end() && it->first <= p.x() + 2.0 * GxTolerance; ++it) {
        if (p == v[it->second]) {
            return true;
        }
    }
    return false;
}

const GxVec2 *gxinternal::PolygonSide3::Flat()
{
    if (turned == NOT_YET) {
        GxVec3 nom;
        turned = NO_NORMAL;
        if (n > 0 && NormalOfPolygon(nom, n, v)) {
            turn = TurnOnto(nom);
            flat.resize(static_cast<std::size_t>(n));
            for (long i = 0; i < n; ++i) {
                flat[static_cast<std::size_t>(i)] = (turn * v[i]).xy();
            }
            flatSide.reset(new PolygonSide2(n, flat.data()));
            turned = DONE;
        }
    }
    return turned == DONE ? flat.data() : nullptr;
}

GXSIDE gxinternal::PolygonSide3::Of(const GxVec3 &p)
{
    // As DecideWithoutNormal answers.
    if (n <= 0) {
        return OUTSIDE;
    }
    if (VertexAt(p)) {
        return BOUNDARY;
    }
    if (p.IsInsideDiameter(boxMin, boxMax) != GXTRUE) {
        return OUTSIDE;
    }
    const GxVec2 *outline = Flat();
    if (outline == nullptr) {
        return UNKNOWNSIDE;
    }
    return flatSide->Of((turn * p).xy());
}
