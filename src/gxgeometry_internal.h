// gxgeometry_internal.h -- small helpers shared by the geometry sources for
// walking round a closed polygon and reading side answers, and the search
// for a polygon's largest triangle. Not part of the installed interface.
#ifndef GXGEOMETRY_INTERNAL_H
#define GXGEOMETRY_INTERNAL_H

#include "gxgeometry.h"

#include <utility>
#include <vector>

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

// Classifies points against one 2D polygon of n vertices v, each answer
// that of GxCheckInsidePolygon2(p, n, v), bit for bit and with the same
// messages. What depends on the polygon alone (its box, its longest edges)
// is found once; for a larger polygon an index of its vertices finds a
// vertex at p, and a grid over its edges gives each ray only the edges
// near it, all others being edges the ray passes without a count. The
// caller keeps v alive and unchanged while it uses the object.
class PolygonSide2 {
public:
    PolygonSide2(long n, const GxVec2 *v);
    PolygonSide2(const PolygonSide2 &) = delete;
    PolygonSide2 &operator=(const PolygonSide2 &) = delete;
    GXSIDE Of(const GxVec2 &p);

private:
    long n;
    const GxVec2 *v;
    long asked;
    bool indexed;
    GxVec2 boxMin, boxMax;
    long listed[4];
    int nListed;
    double shortEdgeSq;
    // The vertices by x.
    std::vector<std::pair<double, long>> byX;
    // The grid: origin, cell edge, cells per row and per column, and for
    // each cell (row by row) the edges near it, from cellStart[c] to
    // cellStart[c + 1] in cellEdges.
    GxVec2 gridOrigin;
    double cell;
    long nx, ny;
    std::vector<long> cellStart;
    std::vector<long> cellEdges;
    // How far from a ray its edges are sought, beyond each edge's own reach,
    // and each edge's reach with it.
    double room;
    std::vector<double> reachOf;
    // Scratch of one ray: a cursor in the edge list of each cell it
    // crosses, kept as a heap by the edge each points at.
    struct Cursor {
        long edge, at, end;
    };
    std::vector<Cursor> heap;

    void Index();
    bool VertexAt(const GxVec2 &p) const;
    template <class Visit>
    void CellsNear(const GxVec2 &a, const GxVec2 &b, double reach, Visit visit) const;
    int Cast(const GxVec2 &p, const GxVec2 &dir);
    bool Near(long e, const GxVec2 &from, const GxVec2 &unit) const;
    GxVec2 RayEnd(const GxVec2 &from, const GxVec2 &unit) const;
    void StartMerge(const GxVec2 &from, const GxVec2 &to);
};

// The separability tests of many diagonals of one 2D polygon, each answer
// that of GxCheckSeparatability2 with the same messages: the midpoints are
// classified by a PolygonSide2, and the edge that stood in the way of the
// last diagonal refused is tried first on the next (whether some edge
// stands in the way does not depend on the order they are tried in). Where
// every inside test on the polygon decides (InsideTestsDecide), that edge
// is tried before the midpoint's inside test, which is then skipped for a
// diagonal the edge refuses: it could not print, and the diagonal is
// refused either way.
class SeparabilityTests2 {
public:
    SeparabilityTests2(long n, const GxVec2 *v);
    GXBOOL Separable(long i, long j);

private:
    long n;
    const GxVec2 *v;
    PolygonSide2 side;
    bool quick;
    long blocker;

    bool Blocks(long k, long i, long j) const;
    bool FindBlocker(long i, long j);
};

} // namespace gxinternal

#endif
