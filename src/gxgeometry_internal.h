// gxgeometry_internal.h -- small helpers shared by the geometry sources for
// walking round a closed polygon and reading side answers, and the search
// for a polygon's largest triangle. Not part of the installed interface.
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

// Indices i < j < k of the largest triangle of the n >= 3 points v, as the
// search over every triple in increasing order of i, then j, then k finds
// it: the first triple whose size, taken at its first vertex (|cross| in
// 2D, the squared cross length in 3D), is strictly greater than that of
// every triple before it; (0, 1, 2) when no size is positive.
void LargestTriangleIndices(long n, const GxVec2 *v, long idx[3]);
void LargestTriangleIndices(long n, const GxVec3 *v, long idx[3]);

// Whether GxCheckInsidePolygon2 surely decides on a ray for every point
// against the polygon (n, q), so that it never gives up with its warning:
// no edge so short that the tolerance or the test's short-edge bound (a
// hundredth of the mean edge) makes every ray that meets it give up, an
// outline that does not wind about (a perimeter of a few times the extent),
// and coordinates far inside what the tolerance resolves. Where it holds,
// a search may skip an inside test whose answer another test settles, as
// skipping it cannot drop a message.
bool InsideTestsDecide(long n, const GxVec2 *q);

} // namespace gxinternal

#endif
