// gxadvgeometry_sphere.h -- circles and spheres of triangles and
// tetrahedra (circumscribed, inscribed), triangle and tetrahedron normals,
// and intersections of spheres, circles, lines and cylinders. Lines are
// given by two points and are infinite.
#ifndef GXADVGEOMETRY_SPHERE_H
#define GXADVGEOMETRY_SPHERE_H

#include "gxgeometry.h"

// ---- Circles and spheres of triangles and tetrahedra --------------------------
// A tetrahedron is four points p0..p3, given as an array of points or of
// pointers to points. Failures (degenerate input, and input for which an
// answer would not be a finite number) are GXERR with the outputs untouched
// unless stated.

// The circle through three 2D points, solved relative to p1 (so it holds
// far from the origin); GXERR for collinear points (the 3x3 solve meets a
// pivot below GxTolerance).
GXRESULT GxGetCircumCircle(GxVec2 &c, double &r, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &p3);
// The circle touching the three sides of the 2D triangle, either
// orientation; GXERR when the solve fails.
GXRESULT GxGetInscribedCircle(GxVec2 &c, double &r, const GxVec2 &p1, const GxVec2 &p2, const GxVec2 &p3);

// The sphere through the four points; GXERR when they lie exactly in one
// plane (a nearly flat tetrahedron gives a very large sphere).
GXRESULT GxGetCircumSphere(GxVec3 &c, double &r, const GxVec3 *const *tet);
GXRESULT GxGetCircumSphere(GxVec3 &c, double &r, const GxVec3 *tet);
// Its radius alone, by the same formula (GXERR for exactly flat points).
GXRESULT GxGetCircumSphereRadius(double &r, const GxVec3 *const *tet);
// Its radius by a 3x3 solve based at p3: GXERR also for nearly flat
// tetrahedra (a pivot below GxTolerance).
GXRESULT GxGetCircumSphereRadius(double &r, const GxVec3 *tet);
// The sphere touching the four faces; GXERR when the total surface is
// exactly 0.
GXRESULT GxGetInscribedSphere(GxVec3 &c, double &r, const GxVec3 *const *tet);
GXRESULT GxGetInscribedSphere(GxVec3 &c, double &r, const GxVec3 *tet);
GXRESULT GxGetInscribedSphereRadius(double &r, const GxVec3 *const *tet);
GXRESULT GxGetInscribedSphereRadius(double &r, const GxVec3 *tet);

// The smallest sphere through three points (centre in their plane); GXERR
// for collinear or coincident points.
GXRESULT GxGetCircumSphereOfTriangle(GxVec3 &c, double &r, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3);
// The incircle of the 3D triangle; GXERR for a degenerate triangle.
GXRESULT GxGetInscribedSphereOfTriangle(GxVec3 &c, double &r, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3);

// Unit normal of the triangle, right-handed with p1, p2, p3, from the first
// corner whose two edges and their cross product normalise. GXERR when none
// does; nom then holds the last cross product computed, or is untouched.
GXRESULT GxComputeNormalOfTriangle(GxVec3 &nom, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &p3);
// The four outward unit face normals; nom[i] belongs to the face opposite
// point i. GXERR with all four set to zero when a face is degenerate or a
// point lies in the plane of the others.
GXRESULT GxGetNormalOfTet(GxVec3 *nom, const GxVec3 *const *tet);
GXRESULT GxGetNormalOfTet(GxVec3 *nom, const GxVec3 *tet);

// ---- Intersections of spheres, circles, lines and cylinders --------------------
// Outputs are written only on success unless stated.

// The circle where two spheres meet: centre, unit normal of its plane (from
// c1 toward c2) and radius. GXERR for spheres apart, touching from outside,
// one inside the other without contact, sphere 2 touching sphere 1 from
// inside, and for centres no farther apart than GxTolerance (nom is then set
// to c2 - c1). Sphere 1 touching sphere 2 from inside gives the radius 0.
GXRESULT GxComputeTwoSphereIntersection(GxVec3 &cen, GxVec3 &nom, double &rad, const GxVec3 &c1, const double &r1,
                                        const GxVec3 &c2, const double &r2);
// The two points common to three spheres (equal when they touch in one).
// GXERR when a pair does not meet in a circle, the circles' planes do not
// share a line, or the line misses the spheres.
GXRESULT GxComputeThreeSphereIntersection(GxVec3 &x1, GxVec3 &x2, const GxVec3 &c1, const double &r1, const GxVec3 &c2,
                                          const double &r2, const GxVec3 &c3, const double &r3);
// The two points where the line through p1, p2 crosses the sphere, x1 the
// one further along p1 -> p2. GXERR for a tangent line, a miss, p1 = p2 and
// a radius or points for which the crossing is not a finite number.
GXRESULT GxComputeSphereLineIntersection(GxVec3 &x1, GxVec3 &x2, const GxVec3 &c, double r, const GxVec3 &p1,
                                         const GxVec3 &p2);
// The two points where the line through p1, p2 meets the circle, x[0] the
// one further along p1 -> p2; a tangent line gives its point twice. GXERR for
// a miss, when p1 and p2 coincide within GxTolerance, and for a radius or
// points for which the crossing is not a finite number (NaN).
GXRESULT GxComputeCircleLineIntersection(GxVec2 *x, const GxVec2 &c, double r, const GxVec2 &p1, const GxVec2 &p2);
// The same with the line through line[0] and line[1].
GXRESULT GxComputeCircleLineIntersection(GxVec2 *x, const GxVec2 &c, double r, const GxVec2 *line);
// The two points where the tangents from p touch the circle, x[0] to the
// left seen from the centre toward p; a point on the circle gives itself
// twice. GXERR for p inside the circle or at its centre.
GXRESULT GxComputeCircleTangentPoint(GxVec2 *x, const GxVec2 &c, double r, const GxVec2 &p);
// The two points where the line through p1, p2 crosses the infinite
// cylinder of radius r about the axis through a1 and a2 (a tangent line
// gives its point twice). GXERR for a miss, for an axis whose ends coincide
// within GxTolerance, for a line parallel to the axis or given by two
// coincident points, and for a radius or points for which the crossing is
// not a finite number (NaN).
GXRESULT GxCalculateCylinderLineIntersection(GxVec3 *x, const GxVec3 &a1, const GxVec3 &a2, double r, const GxVec3 &p1,
                                             const GxVec3 &p2);

#endif
