// gxgeometry_internal.h -- small helpers shared by the geometry sources for
// walking round a closed polygon and reading side answers, the search for a
// polygon's largest triangle, and the tree of a polygon's edges that answers
// its inside and separability tests many times over (also for many points
// and diagonals of one fixed polygon). Not part of the installed interface.
#ifndef GXGEOMETRY_INTERNAL_H
#define GXGEOMETRY_INTERNAL_H

#include "gxgeometry.h"

#include <cstdint>
#include <unordered_map>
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

// The 2D inside test and the separability test of one polygon, asked many
// times (as a polygon is split diagonal by diagonal): the very answers and
// warnings of GxCheckInsidePolygon2 and GxCheckSeparatability2, found by
// looking only at the edges that pass near the ray or the diagonal. The
// edges are kept in a binary tree in their order round the polygon, each
// node with the box of its edges, each edge's box widened by more than any
// reach at which the tests could notice it (a hundredth of the edge near
// its ends, some tolerances, and a relative bound for nearly parallel
// lines); the edges gathered come in their own order, in which the tests
// try every edge. The tree follows the polygon as it is split: the edges
// cut off leave it, and only the new edge is entered. Which edge stood in
// the way of a pair's diagonal is kept: asked again after a few cuts, only
// the edges made since need a look. Small polygons and those with
// coordinates that are not finite are tested edge by edge.
class PolygonEdgeTree {
public:
    PolygonEdgeTree();
    // Takes the polygon (n, v), which must stay as it is while the tree is
    // asked (v is not copied).
    void Set(long n, const GxVec2 *v);
    // The polygon was split along its diagonal a-b (a < b) into half 1
    // (vertices 0..a and b..n-1) and half 2 (a..b) and is now the half
    // named by first; Bind gives the half's vertices before it is asked.
    void Cut(long a, long b, bool first);
    // The polygon's vertices, as the last Set or Cut left it; they must stay
    // as they are while the tree is asked.
    void Bind(const GxVec2 *v);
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

    // An axis-parallel box; empty when lox > hix.
    struct Box {
        double lox;
        double loy;
        double hix;
        double hiy;
    };

    long n;
    const GxVec2 *v;
    bool treed;
    // A vertex keeps its index in the polygon given to Set (its id) through
    // the cuts; an edge is known by the id of its first vertex.
    std::vector<long> idOf;
    std::vector<long> posOf;
    // The edge a cut made, entered at the next Bind (-1: none).
    long pending;
    // Per edge id: its length, and how near it a test could notice it.
    std::vector<double> lengths;
    std::vector<double> margins;
    // The polygon's box, the longest edges and the short-edge bound of the
    // inside test's rays.
    GxVec2 boxMin;
    GxVec2 boxMax;
    long longest[kLongest];
    int nLongest;
    double shortEdgeSq;
    // The tree: node 1 the root, node k's children 2k and 2k + 1, the edges
    // of ids k to k + kPerLeaf - 1 (k a multiple of kPerLeaf) at leaf
    // leaves + k / kPerLeaf; and the box of each edge (empty once it is
    // gone).
    static constexpr long kPerLeaf = 8;
    long leaves;
    std::vector<Box> boxes;
    std::vector<Box> edgeBoxes;
    // The boxes of the nodes widened by the slack, as the walks meet them.
    std::vector<Box> wideBoxes;
    // A margin far above every rounding error of the tests, and a length
    // that takes a ray beyond the polygon.
    double slack;
    double reach;
    // What the edge test of a pair's diagonal found when `cuts` cuts had
    // been made: the id of an edge in its way, -1 for none.
    struct Verdict {
        long cuts;
        long blocker;
    };
    std::unordered_map<std::uint64_t, Verdict> verdicts;
    // The id of the edge each cut since Set made, and per edge id the
    // number of cuts made when its edge was made (0: given to Set).
    std::vector<long> cutMade;
    std::vector<long> madeAt;
    // The edges whose boxes hold the point last asked about, in their order.
    std::vector<long> near;

    Box EdgeBox(long k) const;
    static Box Union(const Box &a, const Box &b);
    void SetLeaf(long id, const Box &box);
    void Summarize();
    struct Probe;
    static Probe MakeProbe(const GxVec2 &from, const GxVec2 &to);
    void Widen(long node);
    static bool Meets(const Box &b, const Probe &p);
    template <class Visit>
    void Walk(const GxVec2 &from, const GxVec2 &to, Visit visit) const;
    long cuts() const { return static_cast<long>(cutMade.size()); }
    bool Recall(const Verdict &verdict, long i, long j, long &blocker);
    bool Beside(long k, const GxVec2 &p, const GxVec2 &u, double margin) const;
    bool Blocks(long k, const GxVec2 &c, const GxVec2 &d) const;
};

// Classifies points against one 2D polygon of n vertices v, each answer
// that of GxCheckInsidePolygon2(p, n, v), bit for bit and with the same
// messages. A polygon asked about a few points is tested edge by edge; from
// the eighth point on, a PolygonEdgeTree over its edges answers. The caller
// keeps v alive and unchanged while it uses the object.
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
    PolygonEdgeTree tree;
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
