// gxgeometry_collision.cpp -- GxCollisionOfPolygon: polygon-polygon,
// polygon-box and polygon-segment tests on two borrowed polygons.
#include "gxgeometry_collision.h"

#include "gxgeometry_internal.h"
#include "gxadvgeometry_internal.h"
#include "gxpredefined.h"
#include "gxadvgeometry.h"
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_polygon.h"

#include <algorithm>
#include <cmath>

// Tests two polygons, kept as borrowed vertex arrays, against each other, and tests the first of
// them against a line segment or an axis-aligned box. Each SetPolygon call fills a slot with the
// count, the vertex pointer, a bounding box and a plane through the first vertex, and it drops any
// cached inside-test data. PrecomputeProjection may then be called to store the vertices in 2D
// plane coordinates. Without that, inside tests build and keep a 3D side cache when first needed.
// Every collision test rejects on bounding boxes first, then tries edge-against-plane crossings,
// and then nearest points between edges.
const char *GxCollisionOfPolygon::ClassName = "GxCollisionOfPolygon";

namespace {

// The box's twelve edges as pairs of corner numbers.
const int cubeEdgeIdx[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Per row: the axis normal to a pair of faces, then the two axes spanning
// those faces.
const int componentTable[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};

// Unit direction of axis k.
GxVec3 AxisDirection(int k)
{
    // Rows of the identity matrix, so k must be 0, 1 or 2.
    static const double dirTable[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    return GxVec3(dirTable[k][0], dirTable[k][1], dirTable[k][2]);
}

using gxinternal::IsInOrOn;
using gxinternal::NextIndex;

// Corner k of the box L..U, numbered 0-3 around the bottom, 4-7 around the
// top.
GxVec3 BoxCorner(const GxVec3 &lo, const GxVec3 &hi, int k)
{
    // Corners 0-3 run lo-lo, hi-lo, hi-hi, lo-hi in x and y, so neighbouring numbers differ in one
    // coordinate, as cubeEdgeIdx needs. For example, k=6 takes hi for x, y and z, and k=4 takes
    // lo, lo, hi.
    const bool upperX = (k == 1 || k == 2 || k == 5 || k == 6);
    const bool upperY = (k == 2 || k == 3 || k == 6 || k == 7);
    const bool upperZ = (k >= 4);
    return GxVec3(upperX ? hi.x() : lo.x(), upperY ? hi.y() : lo.y(), upperZ ? hi.z() : lo.z());
}

} // namespace

struct GxCollisionOfPolygon::SideCache {
    gxinternal::PolygonSide3 side;
    SideCache(long n, const GxVec3 *v) : side(n, v) {}
};

GxCollisionOfPolygon::GxCollisionOfPolygon() {}

// ---------------------------------------------------------------------------
// Setting the polygons

GxVec3 GxCollisionOfPolygon::NormalOf(long n, const GxVec3 *v)
{
    // On failure the normal is the zero vector, which PrecomputeProjection later reports as an
    // unset normal.
    GxVec3 nom;
    if (GxGetAverageNormalVector(nom, n, v) != GXOK) {
        nom = GxOrigin();
    }
    return nom;
}

void GxCollisionOfPolygon::SetSlot(Slot &s, long n, const GxVec3 *v, const GxVec3 &nom)
{
    // A count of zero or less leaves the slot untouched, keeping the previous polygon, box and
    // caches.
    if (n <= 0) {
        return;
    }
    s.n = n;
    // Only the pointer is kept, so the caller's array must stay alive and unchanged while tests
    // use this slot.
    s.v = v;
    GxBoundingBoxMaker3 box;
    box.Make(n, v);
    box.Get(s.boxMin, s.boxMax);
    // The plane normalises the normal unless it is of unit length already.
    s.plane.Set(v[0], nom);
    // Clears both inside-test caches so the next test rebuilds them from the new vertices rather
    // than the old polygon's.
    s.projected.CleanUp();
    s.side.reset();
}

void GxCollisionOfPolygon::SetPolygon1(long n, const GxVec3 *v, const GxVec3 &nom)
{
    SetSlot(slot[0], n, v, nom);
}
void GxCollisionOfPolygon::SetPolygon2(long n, const GxVec3 *v, const GxVec3 &nom)
{
    SetSlot(slot[1], n, v, nom);
}

void GxCollisionOfPolygon::SetPolygon1(long n, const GxVec3 *v)
{
    if (n > 0) {
        // This overload takes the normal from the vertices themselves through NormalOf.
        SetSlot(slot[0], n, v, NormalOf(n, v));
    }
}

void GxCollisionOfPolygon::SetPolygon2(long n, const GxVec3 *v)
{
    if (n > 0) {
        SetSlot(slot[1], n, v, NormalOf(n, v));
    }
}

// ---------------------------------------------------------------------------
// Projection onto the polygon's own plane

GXRESULT GxCollisionOfPolygon::Project(Slot &s)
{
    GxAtt3 att;
    // The attitude's matrix is inverted and then translated by the negated plane origin. InsideOf
    // applies the same stored matrix to query points, so they share the 2D frame of the projected
    // vertices.
    att.SetForwardVector(s.plane.GetNormal());
    GxMatrix4x4 m(GXFALSE);
    att.GetMatrix4x4(m);
    // A turn only: its entries are cosines and sines, whose pivots are held
    // against the dimensionless bound (against GxTolerance, a length, they
    // would all fail once the tolerance reaches 1).
    if (m.InvertDimensionless() != GXOK) {
        return GXERR;
    }
    m.Translate(-s.plane.GetOrigin());
    s.projection = m;
    // A non-empty projected array is what makes InsideOf take the 2D path.
    s.projected.Resize(s.n);
    for (long i = 0; i < s.n; ++i) {
        s.projected[i] = (m * s.v[i]).xy();
    }
    return GXOK;
}

GXRESULT GxCollisionOfPolygon::PrecomputeProjection(Slot &s, const char *unsetMessage, const char *noNormalMessage)
{
    // Checked before the normal, so calling this before SetPolygon reports the order of calls
    // rather than a missing normal.
    if (s.n <= 0 || s.v == nullptr) {
        GxErrOut("%s", unsetMessage);
        return GXERR;
    }
    // The plane's normal is of unit length or zero: whether it is set is a
    // dimensionless question.
    if (GxIsZeroDirection(s.plane.GetNormal())) {
        GxErrOut("%s", noNormalMessage);
        return GXERR;
    }
    return Project(s);
}

GXRESULT GxCollisionOfPolygon::PrecomputeProjectionOfPolygon1()
{
    return PrecomputeProjection(slot[0],
                                "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon1()\n"
                                "  This function must be called after SetPolygon1()\n",
                                "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon1()\n"
                                "  Normal of polygon1 is not set.\n");
}

GXRESULT GxCollisionOfPolygon::PrecomputeProjectionOfPolygon2()
{
    return PrecomputeProjection(slot[1],
                                "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon2()\n"
                                "  This function must be called after SetPolygon2()\n",
                                "GxCollisionOfPolygon::PrecomputeProjectionOfPolygon2()\n"
                                "  Normal of polygon2 is not set.\n");
}

// ---------------------------------------------------------------------------
// Inside tests

GXSIDE GxCollisionOfPolygon::InsideOf(const Slot &s, const GxVec3 &p)
{
    // Uses the 2D path only after PrecomputeProjection has succeeded for this slot. Otherwise it
    // falls back to the 3D side cache.
    if (s.projected.GetN() > 0) {
        const GxVec2 q = (s.projection * p).xy();
        return GxCheckInsidePolygon2(q, s.n, s.projected.GetArray());
    }
    // GxCheckInsidePolygon3's answer, the polygon's normal found once for
    // all the points a test holds against it.
    if (!s.side) {
        // Built once per polygon and dropped again by SetSlot.
        s.side = std::make_shared<SideCache>(s.n, s.v);
    }
    return s.side->side.Of(p);
}

GXSIDE GxCollisionOfPolygon::CheckInsideOfPolygon1(const GxVec3 &p) const
{
    return InsideOf(slot[0], p);
}
GXSIDE GxCollisionOfPolygon::CheckInsideOfPolygon2(const GxVec3 &p) const
{
    return InsideOf(slot[1], p);
}

// ---------------------------------------------------------------------------
// Polygon against polygon

GXBOOL GxCollisionOfPolygon::CheckOnTheSamePlane() const
{
    // The cross product of unit normals: its length is a sine, held against
    // the dimensionless bound.
    const GxVec3 cross = slot[0].plane.GetNormal() ^ slot[1].plane.GetNormal();
    // Polygons whose normals are not parallel are never reported as coplanar, and the origin test
    // follows only for parallel ones.
    if (!GxIsDegenerateRelativeSq(cross.GetSquareLength())) {
        return GXFALSE;
    }
    return slot[1].plane.CheckOnPlane(slot[0].plane.GetOrigin()) == GXTRUE ? GXTRUE : GXFALSE;
}

GXBOOL GxCollisionOfPolygon::EdgesMeetPolygon(GxVec3 &p, const Slot &a, const Slot &b)
{
    // For each edge of a, a crossing point with b's plane that lies inside or on b is a hit. So is
    // the edge's start vertex lying on b's plane inside or on b, which checks each vertex of a
    // once.
    for (long i = 0; i < a.n; ++i) {
        const GxVec3 &e1 = a.v[i];
        const GxVec3 &e2 = a.v[NextIndex(i, a.n)];
        GxVec3 c;
        if (b.plane.GetPenetration(c, e1, e2) == GXOK && IsInOrOn(InsideOf(b, c))) {
            p = c;
            return GXTRUE;
        }
        if (b.plane.CheckOnPlane(e1) == GXTRUE && IsInOrOn(InsideOf(b, e1))) {
            p = e1;
            return GXTRUE;
        }
    }
    return GXFALSE;
}

GXBOOL GxCollisionOfPolygon::EdgesPassClose(GxVec3 &p) const
{
    const Slot &a = slot[0];
    const Slot &b = slot[1];
    // Two edges pass close only where their boxes come within three times
    // the tolerance of each other: the nearest points must lie on the edges
    // (or within the tolerance of an end) and within the tolerance of each
    // other. Pairs farther apart (by four tolerances and room for rounding)
    // are passed over, as they would be refused.
    double magnitude = 0.0;
    for (int k = 0; k < 3; ++k) {
        magnitude = std::max(magnitude, std::max(std::max(std::fabs(a.boxMin[k]), std::fabs(a.boxMax[k])),
                                                 std::max(std::fabs(b.boxMin[k]), std::fabs(b.boxMax[k]))));
    }
    // Example: with a tolerance of 0.001 and coordinates up to 100, widen = 0.004 + 1e-9 × 101,
    // about 0.0040001.
    const double widen = 4.0 * GxTolerance + 1e-9 * (1.0 + magnitude);
    const auto apart = [widen](const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &lo, const GxVec3 &hi) {
        for (int k = 0; k < 3; ++k) {
            if (std::min(p1[k], p2[k]) > hi[k] + widen || std::max(p1[k], p2[k]) < lo[k] - widen) {
                return true;
            }
        }
        return false;
    };
    // If any box coordinate is not finite, pruning is turned off and every edge pair goes to the
    // nearest-point test.
    const bool finite = GxIsFinite(a.boxMin) && GxIsFinite(a.boxMax) && GxIsFinite(b.boxMin) && GxIsFinite(b.boxMax);
    for (long i = 0; i < a.n; ++i) {
        const GxVec3 &a1 = a.v[i];
        const GxVec3 &a2 = a.v[NextIndex(i, a.n)];
        if (finite && apart(a1, a2, b.boxMin, b.boxMax)) {
            continue;
        }
        // Box of a's current edge, used to prune b's edges against it.
        const GxVec3 lo(std::min(a1.x(), a2.x()), std::min(a1.y(), a2.y()), std::min(a1.z(), a2.z()));
        const GxVec3 hi(std::max(a1.x(), a2.x()), std::max(a1.y(), a2.y()), std::max(a1.z(), a2.z()));
        for (long j = 0; j < b.n; ++j) {
            const GxVec3 &b1 = b.v[j];
            const GxVec3 &b2 = b.v[NextIndex(j, b.n)];
            if (finite && apart(b1, b2, lo, hi)) {
                continue;
            }
            GxVec3 q1, q2;
            // A pair for which no nearest points can be found is skipped, not treated as a hit.
            if (GxGetNearestPointOfTwoLine(q1, q2, a1, a2, b1, b2) != GXOK) {
                continue;
            }
            // Both nearest points must fall on their own edges and coincide; q1 is then reported.
            if (GxCheckInBetween3(q1, a1, a2) == GXTRUE && GxCheckInBetween3(q2, b1, b2) == GXTRUE &&
                (q1 == q2) == GXTRUE) {
                p = q1;
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}

GXBOOL GxCollisionOfPolygon::CheckCollision(GxVec3 &p) const
{
    const Slot &a = slot[0];
    const Slot &b = slot[1];
    if (GxCheckBoundingBoxCollision3(a.boxMin, a.boxMax, b.boxMin, b.boxMax) != GXTRUE) {
        return GXFALSE;
    }
    // Polygon 1's edges against polygon 2. This is skipped only when polygon 1 has one vertex and
    // polygon 2 has at most two.
    if ((a.n > 1 || b.n > 2) && EdgesMeetPolygon(p, a, b) == GXTRUE) {
        return GXTRUE;
    }
    if ((a.n > 2 || b.n > 1) && EdgesMeetPolygon(p, b, a) == GXTRUE) {
        return GXTRUE;
    }
    // Last resort for edges that touch without either crossing the other polygon's plane inside
    // it.
    return EdgesPassClose(p);
}

GXBOOL GxCollisionOfPolygon::CheckCollision() const
{
    GxVec3 scratch;
    return CheckCollision(scratch);
}

GXPENETRATION GxCollisionOfPolygon::CheckPenetration() const
{
    const Slot &a = slot[0];
    const Slot &b = slot[1];
    // The box test settles separated pairs as GXAPART without calling the full penetration
    // routine.
    if (GxCheckBoundingBoxCollision3(a.boxMin, a.boxMax, b.boxMin, b.boxMax) != GXTRUE) {
        return GXAPART;
    }
    return GxGetPolygonPenetration(a.n, a.v, b.n, b.v);
}

GXBOOL GxCollisionOfPolygon::OneEdgeLiesOnTheOtherPlane() const
{
    // k=0 tests polygon 1's edges against polygon 2's plane, and k=1 the reverse. It is true as
    // soon as both ends of one edge lie on the other plane.
    for (int k = 0; k < 2; ++k) {
        const Slot &a = slot[k];
        const GxPlane &other = slot[1 - k].plane;
        for (long i = 0; i < a.n; ++i) {
            if (other.CheckOnPlane(a.v[i]) == GXTRUE && other.CheckOnPlane(a.v[NextIndex(i, a.n)]) == GXTRUE) {
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}

// ---------------------------------------------------------------------------
// Polygon 1 against a segment and a box

GXBOOL GxCollisionOfPolygon::CheckIntersectionBetweenPolygon1AndLineSegment(GxVec3 &c, const GxVec3 &p1,
                                                                            const GxVec3 &p2) const
{
    const Slot &a = slot[0];
    GxBoundingBoxMaker3 box;
    box.Begin(p1);
    box.Add(p2);
    GxVec3 segMin, segMax;
    box.Get(segMin, segMax);
    if (GxCheckBoundingBoxCollision3(a.boxMin, a.boxMax, segMin, segMax) != GXTRUE) {
        return GXFALSE;
    }
    GxVec3 x;
    // The segment must cross the polygon's plane, and the crossing point must lie inside or on the
    // polygon. Only then is c written.
    if (a.plane.GetPenetration(x, p1, p2) != GXOK || !IsInOrOn(InsideOf(a, x))) {
        return GXFALSE;
    }
    c = x;
    return GXTRUE;
}

GXBOOL GxCollisionOfPolygon::CheckIntersectionBetweenPolygon1AndLineSegment(const GxVec3 &p1, const GxVec3 &p2) const
{
    GxVec3 scratch;
    return CheckIntersectionBetweenPolygon1AndLineSegment(scratch, p1, p2);
}

GXBOOL GxCollisionOfPolygon::PolygonEdgeCrossesBoxFace(const GxVec3 &lo, const GxVec3 &hi) const
{
    const Slot &a = slot[0];
    for (int k = 0; k < 3; ++k) {
        // Row k gives the face-normal axis d and the axes u, w spanning its faces. For example,
        // k=1 gives faces normal to y, spanned by x and z.
        const int d = componentTable[k][0];
        const int u = componentTable[k][1];
        const int w = componentTable[k][2];
        // The face rectangle is widened by the tolerance on every side, so crossings just at a box
        // edge still count.
        const GxVec2 rectMin(lo[u] - GxTolerance, lo[w] - GxTolerance);
        const GxVec2 rectMax(hi[u] + GxTolerance, hi[w] + GxTolerance);
        for (int f = 0; f < 2; ++f) {
            // Only coordinate d of lo or hi matters for this plane, so it fixes the face at lo[d]
            // or hi[d].
            const GxPlane face(f == 0 ? lo : hi, AxisDirection(d));
            for (long j = 0; j < a.n; ++j) {
                GxVec3 c;
                if (face.GetPenetration(c, a.v[j], a.v[NextIndex(j, a.n)]) != GXOK) {
                    continue;
                }
                if (GxCheckInsideBoundingBox2(GxVec2(c[u], c[w]), rectMin, rectMax) == GXTRUE) {
                    return GXTRUE;
                }
            }
        }
    }
    return GXFALSE;
}

GXBOOL GxCollisionOfPolygon::CheckIntersectionBetweenPolygon1AndBlock(const GxVec3 &b1, const GxVec3 &b2) const
{
    const Slot &a = slot[0];
    GxBoundingBoxMaker3 box;
    box.Begin(b1);
    box.Add(b2);
    GxVec3 lo, hi;
    box.Get(lo, hi);
    if (GxCheckBoundingBoxCollision3(a.boxMin, a.boxMax, lo, hi) != GXTRUE) {
        return GXFALSE;
    }

    GxVec3 corner[8];
    int onPlane = 0, above = 0, below = 0;
    for (int k = 0; k < 8; ++k) {
        corner[k] = BoxCorner(lo, hi, k);
        const int side = a.plane.GetSideOfPlane(corner[k]);
        // A corner on the plane ends the test at once when it lies inside or on the polygon.
        // Otherwise it only counts toward onPlane.
        if (side == 0) {
            ++onPlane;
            if (IsInOrOn(InsideOf(a, corner[k]))) {
                return GXTRUE;
            }
        } else if (side > 0) {
            ++above;
        } else {
            ++below;
        }
    }
    // All eight corners strictly on one side means the box cannot reach the plane.
    if (onPlane == 0 && (above == 0 || below == 0)) {
        return GXFALSE;
    }

    for (long i = 0; i < a.n; ++i) {
        // A polygon vertex within the box is contact.
        if (GxCheckInsideBoundingBox3(a.v[i], lo, hi) == GXTRUE) {
            return GXTRUE;
        }
    }
    for (const auto &edge : cubeEdgeIdx) {
        // A box edge piercing the polygon is contact.
        if (CheckIntersectionBetweenPolygon1AndLineSegment(corner[edge[0]], corner[edge[1]]) == GXTRUE) {
            return GXTRUE;
        }
    }
    // Covers a polygon crossing the box with no vertex inside it and no box edge through it.
    return PolygonEdgeCrossesBoxFace(lo, hi);
}
