// gxgeometry_collision.h -- GxCollisionOfPolygon: a holder of two 3D polygons
// (borrowed vertex arrays) with their boxes, planes and optional 2D
// projections, answering polygon-polygon, polygon-box, polygon-segment and
// point-in-polygon questions.
#ifndef GXGEOMETRY_COLLISION_H
#define GXGEOMETRY_COLLISION_H

#include "gxprintf.h"
#include "gxgeometry.h"
#include "gxgeometry_plane.h"
#include "gxmatrix.h"
#include "gxwizard.h"
#include "gxarray.h"

#include <memory>

class GxCollisionOfPolygon : public GxWizard {
public:
    // "GxCollisionOfPolygon", the answer of WhatItIs.
    static const char *ClassName;

    // Both polygons unset.
    GxCollisionOfPolygon();

    // The class's name text.
    const char *WhatItIs() override { return ClassName; }

    // Takes polygon 1 (the caller keeps v alive and unchanged) with its
    // normal nom, normalised when possible; drops an earlier projection.
    // n <= 0 changes nothing.
    void SetPolygon1(long n, const GxVec3 *v, const GxVec3 &nom);
    // The same with the normal of the polygon's largest triangle (the zero
    // vector when there is none).
    void SetPolygon1(long n, const GxVec3 *v);
    void SetPolygon2(long n, const GxVec3 *v, const GxVec3 &nom);
    void SetPolygon2(long n, const GxVec3 *v);
    // The normal the two-argument setters take: that of the polygon's
    // largest triangle, or the zero vector when there is none. A caller that
    // hands the same polygon over and over finds it once.
    static GxVec3 NormalOf(long n, const GxVec3 *v);

    // The stored count and vertex pointer of each polygon (0 and null until
    // it is set).
    long GetNumVertexOfPolygon1() const { return slot[0].n; }
    const GxVec3 *GetVertexListOfPolygon1() const { return slot[0].v; }
    long GetNumVertexOfPolygon2() const { return slot[1].n; }
    const GxVec3 *GetVertexListOfPolygon2() const { return slot[1].v; }

    // Projects the polygon onto its own plane so that later inside tests on
    // it run in 2D; GXERR with a message when it is unset or has no normal.
    GXRESULT PrecomputeProjectionOfPolygon1();
    GXRESULT PrecomputeProjectionOfPolygon2();

    // GXTRUE when the normals are parallel or opposite and polygon 1's plane
    // origin lies on polygon 2's plane.
    GXBOOL CheckOnTheSamePlane() const;
    // Whether the polygons touch or cross; p receives a contact point only
    // when the answer is GXTRUE.
    GXBOOL CheckCollision(GxVec3 &p) const;
    GXBOOL CheckCollision() const;
    // GXAPART when the boxes do not overlap, else the polygon penetration
    // answer (GXCROSSING, GXTOUCHING or GXAPART).
    GXPENETRATION CheckPenetration() const;
    // GXTRUE when some edge of one polygon has both ends on the other's plane.
    GXBOOL OneEdgeLiesOnTheOtherPlane() const;
    // Whether polygon 1 meets the axis-aligned box with opposite corners b1
    // and b2 (in either order).
    GXBOOL CheckIntersectionBetweenPolygon1AndBlock(const GxVec3 &b1, const GxVec3 &b2) const;
    // Whether the segment p1-p2 crosses polygon 1 strictly between its ends
    // at a point inside it or on its boundary; c receives that point when
    // the answer is GXTRUE.
    GXBOOL CheckIntersectionBetweenPolygon1AndLineSegment(GxVec3 &c, const GxVec3 &p1, const GxVec3 &p2) const;
    GXBOOL CheckIntersectionBetweenPolygon1AndLineSegment(const GxVec3 &p1, const GxVec3 &p2) const;
    // Side of p against polygon 1 or 2 (in 2D through the projection when
    // one was precomputed; p is then taken to lie on the plane).
    GXSIDE CheckInsideOfPolygon1(const GxVec3 &p) const;
    GXSIDE CheckInsideOfPolygon2(const GxVec3 &p) const;

private:
    // The classification of points against a polygon in 3D, its normal and
    // turned outline found once (made when a test first needs it).
    struct SideCache;
    // One polygon with what the tests need of it.
    struct Slot {
        long n = 0;
        const GxVec3 *v = nullptr;
        GxVec3 boxMin, boxMax;
        GxPlane plane;
        GxArray<GxVec2, 16, long> projected;
        GxMatrix4x4 projection{GXTRUE};
        mutable std::shared_ptr<SideCache> side;
    };

    static void SetSlot(Slot &s, long n, const GxVec3 *v, const GxVec3 &nom);
    static GXRESULT Project(Slot &s);
    // Projects a set slot with a normal; otherwise prints the matching
    // message and refuses.
    static GXRESULT PrecomputeProjection(Slot &s, const char *unsetMessage, const char *noNormalMessage);
    static GXSIDE InsideOf(const Slot &s, const GxVec3 &p);
    // Polygon a's edges against polygon b's plane and interior; contact
    // point in p.
    static GXBOOL EdgesMeetPolygon(GxVec3 &p, const Slot &a, const Slot &b);
    GXBOOL EdgesPassClose(GxVec3 &p) const;
    GXBOOL PolygonEdgeCrossesBoxFace(const GxVec3 &boxMin, const GxVec3 &boxMax) const;

    Slot slot[2];
};

#endif
