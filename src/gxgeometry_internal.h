// gxgeometry_internal.h -- small helpers shared by the geometry sources for
// walking round a closed polygon and reading side answers. Not part of the
// installed interface.
#ifndef GXGEOMETRY_INTERNAL_H
#define GXGEOMETRY_INTERNAL_H

#include "gxgeometry.h"

namespace gxinternal {

// Index of the vertex after i in a closed polygon of n vertices.
inline long NextIndex(long i, long n)
{
    return i + 1 < n ? i + 1 : 0;
}

// Index of the vertex before i in a closed polygon of n vertices.
inline long PrevIndex(long i, long n)
{
    return i > 0 ? i - 1 : n - 1;
}

// Inside or on the boundary; OUTSIDE and UNKNOWNSIDE are not.
inline bool IsInOrOn(GXSIDE side)
{
    return side == INSIDE || side == BOUNDARY;
}

} // namespace gxinternal

#endif
