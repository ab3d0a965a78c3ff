// gxadvgeometry_internal.h -- helpers shared between the geometry kernel's
// own source files and offered to no one else (programs include gxtools.h,
// which leaves this header out).
#ifndef GXADVGEOMETRY_INTERNAL_H
#define GXADVGEOMETRY_INTERNAL_H

#include "gxgeometry.h"

// The plane a x + b y + c z + d = 0 of the points equidistant from p1 and
// p2: (a, b, c) = p2 - p1, not normalised, through their midpoint. Always
// GXOK; equal points give four zero coefficients.
GXRESULT GxCreatePlaneCoefficients(double &a, double &b, double &c, double &d, const GxVec3 &p1, const GxVec3 &p2);

#endif
