// gxgeometry_internal.h -- small helpers shared by the geometry sources for
// walking round a closed polygon and reading side answers, the search for a
// polygon's largest triangle, and the grid of a polygon's edges that answers
// its inside and separability tests many times over. Not part of the
// installed interface.
#ifndef GXGEOMETRY_INTERNAL_H
#define GXGEOMETRY_INTERNAL_H

#include "gxgeometry.h"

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

// The 2D inside test and the separability test of one polygon, asked many
// times (as a polygon is split diagonal by diagonal): the very answers and
// warnings of GxCheckInsidePolygon2 and GxCheckSeparatability2, found by
// looking only at the edges that pass near the ray or the diagonal, kept in
// a grid of cells. Each edge is entered in every cell it comes near, by a
// margin wider than any reach at which the tests could notice it (a
// hundredth of the edge near its ends, some tolerances, and a relative
// bound for nearly parallel lines); the edges gathered are then tried in
// their own order, as the tests try every edge. Small polygons and those
// with coordinates that are not finite numbers are tested edge by edge.
class PolygonEdgeGrid {
public:
    PolygonEdgeGrid();
    // Takes the polygon (n, v), which must stay as it is while the grid is
    // asked (v is not copied).
    void Set(long n, const GxVec2 *v);
    // GxCheckInsidePolygon2(p, n, v).
    GXSIDE Side(const GxVec2 &p);
    // GxCheckSeparatability2(n, v, i, j).
    GXBOOL Separable(long i, long j);
    // The first edge k (from v[k] to the next vertex) that GxGetLinePenetration2
    // finds meeting the segment c-d but at a shared end (neither GXAPART nor
    // GXSHAREDENDPOINT); -1 when there is none.
    long FirstBlockingEdge(const GxVec2 &c, const GxVec2 &d);

private:
    static constexpr int kLongest = 4;

    long n;
    const GxVec2 *v;
    bool gridded;
    GxVec2 boxMin;
    GxVec2 boxMax;
    // The longest edges and the short-edge bound of the inside test's rays.
    long longest[kLongest];
    int nLongest;
    double shortEdgeSq;
    // The cells: nx by ny squares of side cell from origin on; the edges
    // of cell (x, y) are cellEdges[cellStart[c] .. cellStart[c + 1]) with
    // c = y * nx + x.
    GxVec2 origin;
    double cell;
    long nx;
    long ny;
    // A margin far above every rounding error of the tests.
    double slack;
    double reach;
    std::vector<long> cellStart;
    std::vector<long> cellEdges;
    // Edges gathered by the current question, and which were seen.
    std::vector<unsigned> stamp;
    unsigned visit;
    std::vector<long> found;

    long CellX(double x) const;
    long CellY(double y) const;
    template <class Fn>
    void ForCellsAlong(const GxVec2 &from, const GxVec2 &to, double margin, Fn fn) const;
    void Collect(const GxVec2 &from, const GxVec2 &to);
    bool Blocks(long k, const GxVec2 &c, const GxVec2 &d) const;
};

} // namespace gxinternal

#endif
