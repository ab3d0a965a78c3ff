// gxpredefined.h -- the predefined read-only values of the geometry kernel:
// origins, unit axes, the zero attitude, the coordinate planes. Each is built
// on its first use and kept until the process ends.
#ifndef GXPREDEFINED_H
#define GXPREDEFINED_H

#include "gxgeometry.h"
#include "gxgeometry_plane.h"

// (0, 0), (1, 0), (0, 1), (1, 1).
const GxVec2 &GxOrigin2();
const GxVec2 &GxXVec2();
const GxVec2 &GxYVec2();
const GxVec2 &GxXYVec2();
// (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 1).
const GxVec3 &GxOrigin();
const GxVec3 &GxXVec();
const GxVec3 &GxYVec();
const GxVec3 &GxZVec();
const GxVec3 &GxXYZ();
// Heading, pitch and bank 0.
const GxAtt3 &GxZeroAtt();
// The coordinate planes through the origin, normals (0, 0, 1), (0, -1, 0)
// and (1, 0, 0).
const GxPlane &GxXYPlane();
const GxPlane &GxXZPlane();
const GxPlane &GxYZPlane();

#endif
