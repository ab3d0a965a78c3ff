// gxgeometry_plane.h -- GxPlane, an infinite plane given by a point on it and
// a unit normal: crossings of lines and segments, projections, sides and
// distances, and planes made from a triangle or fitted to a polygon.
#ifndef GXGEOMETRY_PLANE_H
#define GXGEOMETRY_PLANE_H

#include "gxprintf.h"
#include "gxgeometry.h"

class GxPlane {
public:
    // Origin and normal unset.
    GxPlane() {}
    // As Set.
    GxPlane(const GxVec3 &origin, const GxVec3 &normal) { Set(origin, normal); }

    // Stores both; the normal is normalised unless it already is of unit
    // length (a degenerate normal is stored unchanged).
    void Set(const GxVec3 &origin, const GxVec3 &normal);
    // Stores the origin as given.
    void SetOrigin(const GxVec3 &o) { origin = o; }
    // Stores the normal as Set does.
    void SetNormal(const GxVec3 &n);

    // The origin and the normal, by reference or copied into out.
    const GxVec3 &GetOrigin() const { return origin; }
    const GxVec3 &GetNormal() const { return normal; }
    void GetOrigin(GxVec3 &out) const { out = origin; }
    void GetNormal(GxVec3 &out) const { out = normal; }

    // The planes through (0, 0, 0) with normal +Z, +Y and +X.
    static GxPlane XYPlane();
    static GxPlane XZPlane();
    static GxPlane YZPlane();

    // GXTRUE when p lies closer to the plane than GxTolerance; GXFALSE also
    // when the normal is not of unit length (after the projection's message).
    GXBOOL CheckOnPlane(const GxVec3 &p) const;
    // Crossing of the line through o along v, v being a vector of the
    // model's lengths such as a segment's extent p2 - p1; GXERR, out
    // untouched, when the line is (nearly) parallel: the two ends of v lie
    // at distances from the plane that differ by less than GxTolerance.
    GXRESULT GetIntersection(GxVec3 &out, const GxVec3 &o, const GxVec3 &v) const;
    // Crossing of the line through o along the direction dir, whose length
    // does not matter (a ray's unit direction, say); GXERR, out untouched,
    // when the line is (nearly) parallel: the cosine of its angle with the
    // normal lies below GxRelativeTolerance, or dir is zero or not finite.
    GXRESULT GetIntersectionAlongDirection(GxVec3 &out, const GxVec3 &o, const GxVec3 &dir) const;
    // The same crossing refined by iteration, v again a vector of the
    // model's lengths; only an exactly parallel line or a v shorter than
    // GxTolerance fails.
    GXRESULT GetIntersectionHighPrecision(GxVec3 &out, const GxVec3 &o, const GxVec3 &v) const;
    // Crossing of the segment p1-p2 strictly between its ends; GXERR when
    // the segment stays on one side, only touches or lies in the plane.
    GXRESULT GetPenetration(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2) const;
    // As GetPenetration, with the iterated crossing.
    GXRESULT GetPenetrationHighPrecision(GxVec3 &out, const GxVec3 &p1, const GxVec3 &p2) const;
    // The fewest points MakeBestFitPlane fits by least squares.
    static constexpr long kLeastSquareMinPoints = 10;
    // Fits the plane to n points: the least-squares normal for
    // kLeastSquareMinPoints or more points, the largest triangle's normal for
    // fewer (from 3); origin = v[0]. GXERR, the plane kept, for fewer than 3
    // points or no list.
    GXRESULT MakeBestFitPlane(long n, const GxVec3 *v);
    // The plane of the triangle, normal right-handed with p1, p2, p3; the
    // origin becomes p1 even on failure.
    GXRESULT MakePlaneFromTriangle(const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3);
    // Orthogonal projection of p; GXERR with a message when the normal is not
    // of unit length.
    GXRESULT GetNearestPoint(GxVec3 &out, const GxVec3 &p) const;
    // The projection by value; the zero vector when the normal is not of unit
    // length.
    GxVec3 GetNearestPoint(const GxVec3 &p) const;
    // The projection reached by iteration.
    GXRESULT GetNearestPointHighPrecision(GxVec3 &out, const GxVec3 &p) const;
    // 0 within GxTolerance of the plane, else +1 on the normal's side, -1 on
    // the other.
    int GetSideOfPlane(const GxVec3 &p) const;
    // Unsigned distance of p from the plane.
    double GetDistance(const GxVec3 &p) const;

private:
    // The point o + t v on the plane, nv being normal . v (not zero).
    GxVec3 CrossingAlong(const GxVec3 &o, const GxVec3 &v, double nv) const;
    // Signed distance of p, positive on the normal's side.
    double SignedDistance(const GxVec3 &p) const { return (p - origin) * normal; }

    GxVec3 origin;
    GxVec3 normal;
};

#endif
