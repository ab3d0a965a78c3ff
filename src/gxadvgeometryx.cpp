// gxadvgeometryx.cpp -- the point-between tests. (The 3D point-in-polygon
// test lives with the polygon inside tests.)
#include "gxadvgeometryx.h"

namespace {

// The between rule shared by the 2D and 3D forms.
template <class V>
GXBOOL InBetween(const V &p, const V &a, const V &b)
{
    if (p == a || p == b) {
        return GXTRUE;
    }
    if (!((b - a) * (p - a) >= 0.0)) {
        return GXFALSE;
    }
    return (a - b) * (p - b) >= 0.0 ? GXTRUE : GXFALSE;
}

} // namespace

GXBOOL GxCheckInBetween2(const GxVec2 &p, const GxVec2 &a, const GxVec2 &b)
{
    return InBetween(p, a, b);
}

GXBOOL GxCheckInBetween2(const GxVec2 &p, const GxVec2 *ends)
{
    return InBetween(p, ends[0], ends[1]);
}

GXBOOL GxCheckInBetween3(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b)
{
    return InBetween(p, a, b);
}

GXBOOL GxCheckInBetween3(const GxVec3 &p, const GxVec3 *ends)
{
    return InBetween(p, ends[0], ends[1]);
}
