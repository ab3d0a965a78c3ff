// gxshelllattice_internal.h -- what the shell lattice's const queries keep
// in the lattice from query to query, for speed only: the visit set of edge
// pieces, the queue of the nearest-polygon search, block and polygon lists,
// the ray search's per-block reach, and what the searches keep of the
// polygons (boxes, triangles, fitted planes, per-block runs of boxes, the
// polygon tree) and of the grid (rings of empty blocks). None of it is an
// answer: a lattice that starts with it empty answers the same. Being
// written by const queries, it is why one lattice serves one thread at a
// time. Not part of the installed interface: only the lattice's sources
// include it.
#ifndef GXSHELLLATTICE_INTERNAL_H
#define GXSHELLLATTICE_INTERNAL_H

#include "gxshelllattice.h"

#include <cstdint>
#include <vector>

namespace gxshelllattice_detail {

// A set of unordered pairs of 32-bit keys that a query empties in constant
// time (a round counter) and that keeps its storage from query to query, so
// that only growth allocates.
class PairVisitSet {
public:
    PairVisitSet() : round(1), nUsed(0) {}
    // Empties the set.
    void Begin();
    // true the first time the pair (in either order) is met since Begin.
    bool Visit(unsigned int a, unsigned int b);

private:
    struct Slot {
        unsigned long long key;
        unsigned int round;
    };
    std::vector<Slot> slot;
    unsigned int round;
    std::size_t nUsed;
    void Grow();
};

} // namespace gxshelllattice_detail

// The box of one polygon's corners, rounded outward to floats, and the
// search key of the polygon it belongs to (0: none).
struct GxShellLatticePolygonBox {
    unsigned int key;
    float lo[3], hi[3];
};

// The corners of one triangle rounded to floats, and the search key of the
// polygon it belongs to (0: none). With them what the nearest-polygon
// search's bounds need of the corners alone: the longest edge (negative for
// a sliver) and the largest corner coordinate in magnitude.
struct GxShellLatticeKeptTriangle {
    unsigned int key;
    float p[3][3];
    double edge;
    double cornerScale;
};

namespace gxshelllattice_detail {

// The box of the n >= 1 points, rounded outward to floats, for the polygon
// of the search key.
GxShellLatticePolygonBox PolygonBox(unsigned int key, long n, const GxVec3 *p);

// A block waiting in the nearest-polygon search (its index in the grid,
// extra layer included), with a lower bound of its squared distance from
// the query point.
struct NearestQueueItem {
    double sq;
    std::size_t block;
};

// The box of one polygon's corners rounded outward to floats, as a block's
// run of boxes holds it (infinite while the polygon's box is unknown).
struct FloatBox {
    float lo[3], hi[3];
};

// One polygon of a block's run: its box and its handle.
struct RunEntry {
    FloatBox box;
    GxShellPolygonHandle plHd;
};

// Where a block's run of polygon boxes lies in the shared pool: at at the
// box of the whole run (with a null handle), then its n entries, unknown of
// them infinite; made while the lattice's lists were in the state numbered
// epoch.
struct BoxRun {
    std::uint32_t at;
    std::int32_t n;
    std::uint32_t unknown, epoch;
};

// The most polygons a leaf of the polygon tree holds.
constexpr std::uint32_t nearTreeLeafSize = 4;

// A node of the polygon tree: the box of its polygons' boxes; a leaf holds
// count > 0 entries from first on, an inner node its two children at first
// and first + 1.
struct NearTreeNode {
    FloatBox box;
    std::uint32_t first, count;
};

// A polygon of the tree: its kept corners (all a search needs of it until
// it is measured) and its handle.
struct NearTreeEntry {
    GxShellLatticeKeptTriangle kept;
    GxShellPolygonHandle plHd;
};

// A bounding-volume tree over the polygons listed in the lattice (each
// once), made for the nearest-polygon search when the order in which it
// measures polygons cannot change what it answers or prints (see
// NearTreeBuilder). It belongs to the lists of epoch, the grid and the
// tolerance it was made with.
struct NearTree {
    std::vector<NearTreeNode> node;
    std::vector<NearTreeEntry> entry;
    std::uint32_t epoch = 0;
    const void *grid = nullptr;
    double tolerance = 0.0;
    // Whether the search may use it at all. A search of normal precision
    // over a shell that trusts its normals uses the stored normals: it may
    // use the tree when every one sets a plane without a message
    // (normalsSound), and the foot on such a plane strays from the triangle
    // by less than the tolerance. It strays by at most normalSlope (0
    // without stored normals) times the distance from the point to the
    // corners' mean, which lies within radius of centre.
    bool usable = false, normalsSound = false;
    double normalSlope = 0.0, radius = 0.0;
    GxVec3 centre;
    // Searches run without it since it went stale.
    long staleSearches = 0;
};

// The storage of one lattice's const queries (see the head of this file).
// A lattice makes its own at construction; a query that uses it binds it
// once, so its loops reach these members as they would the lattice's own.
struct Scratch {
    // A block list that a query may reuse from call to call, so that a long
    // walk through the grid allocates only the first time.
    GxArray<unsigned int, 64> blockList;
    // A polygon list that a query may reuse the same way (the candidates of
    // the cell-to-cell parity ray).
    GxArray<GxShellPolygonHandle, 16> polygonList;
    // The first-hit search's least distance along the ray to each block of
    // its list or any after it, and the corners of the polygon at hand.
    std::vector<double> rayReach;
    GxArray<GxVec3, 4> rayCorners;
    // Edge pieces already met by the current query.
    PairVisitSet edgeVisit;

    // Per cell (extra layer included), the number of rings of blocks around
    // it that hold no polygon (the Chebyshev distance in blocks to the
    // nearest cell with polygons), so the nearest-polygon search starts at
    // the first ring that can hold one. Derived from the cells on first use;
    // every registration of a polygon makes it stale (removals leave it an
    // underestimate, which is safe).
    std::vector<int> emptyRings;
    GXBOOL emptyRingsValid = GXFALSE;
    // The same picture one bit per cell (set where a cell holds polygons),
    // rows along x of nonEmptyRowWords words each, rows in (y, z) order:
    // small enough to stay in cache, so a search finds the cells with
    // polygons in a run of blocks a word at a time. Valid with emptyRings.
    std::vector<std::uint64_t> nonEmptyBits;
    long nonEmptyRowWords = 0;
    // The same picture in columns along y, nonEmptyColumnWords words each,
    // columns in (x, z) order: a ring's two x faces a word at a time.
    std::vector<std::uint64_t> nonEmptyColumnBits;
    long nonEmptyColumnWords = 0;
    // The blocks waiting in one ring of the nearest-polygon search.
    std::vector<NearestQueueItem> nearestQueue;

    // The planes fitted to polygons by the inside test, by polygon slot (a
    // zero normal: none kept), valid for keptPlaneTolerance only; see
    // gxshelllattice_inside.cpp.
    std::vector<GxPlane> keptPlane;
    double keptPlaneTolerance = 0.0;
    // The boxes of the polygons met by the first-hit search, by polygon
    // slot; emptied whenever the lattice is set anew, and a slot's box is
    // forgotten whenever a polygon is registered in a cell (it may have
    // taken over the slot of a polygon that is gone).
    std::vector<GxShellLatticePolygonBox> rayPolygonBox;
    // The corners of the triangles met by the nearest-polygon search, by
    // polygon slot, kept and forgotten with the boxes: a close bound that
    // spares reading the shell for most triangles it passes over.
    std::vector<GxShellLatticeKeptTriangle> nearTriangle;

    // Per block (extra layer included), its polygons with their kept boxes
    // in list order, side by side in one pool: the nearest-polygon search
    // reads a block's boxes in a row and reads the records only of the
    // polygons whose box lies within reach. A box is copied from the kept
    // box of the polygon's slot, unknown (infinite) until that is kept; a
    // run holding unknown boxes is made again when read, and every run is
    // stale once a cell's list has changed (a new epoch), when the pool
    // starts over.
    std::vector<BoxRun> nearBoxRun;
    std::vector<RunEntry> nearBoxes;
    std::uint32_t nearBoxEpoch = 1, nearBoxPoolEpoch = 0;

    // The polygon tree of the nearest-polygon search (see NearTreeFor).
    NearTree nearTree;

    // The kept plane of the polygon, or null when none is kept for the
    // tolerance in force.
    const GxPlane *KeptPlane(GxShellPolygonHandle plHd) const;
    // Forgets the kept plane of the polygon's slot.
    void ForgetKeptPlane(GxShellPolygonHandle plHd);

    // The run of block (its linear index) of the lattice's grid, made or
    // brought up to date; its whole box is nearBoxes[run.at], its entries
    // follow in the order of the block's list.
    const BoxRun &NearBoxRun(const GxShellLattice &lat, std::size_t block);
    // Makes every run stale: a cell's list has changed.
    void ForgetNearBoxRuns()
    {
        if (++nearBoxEpoch == 0) {
            // After the counter wraps, no run may look current.
            nearBoxEpoch = 1;
            nearBoxRun.clear();
            nearTree.epoch = 0;
        }
    }

    // The polygon tree of the lattice's nearest-polygon search and the one
    // place that decides when it is made: once the lattice's lists have
    // served, unchanged, enough searches to pay for it. Null while it is not
    // made or may not serve a search from pos that puts feet on the stored
    // normals' planes (storedNormals) or on the polygons' own.
    const NearTree *NearTreeFor(const GxShellLattice &lat, bool storedNormals, const GxVec3 &pos);

    // Forgets what queries kept of the polygons: boxes, triangles, planes
    // and runs (the lattice is set anew).
    void ForgetKeptGeometry()
    {
        rayPolygonBox.clear();
        nearTriangle.clear();
        keptPlane.clear();
        nearTree = NearTree();
        ForgetNearBoxRuns();
    }

    // Forgets the kept box and triangle of the polygon's slot.
    void ForgetRayPolygonBox(GxShellPolygonHandle plHd)
    {
        const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
        if (slot < rayPolygonBox.size()) {
            rayPolygonBox[slot].key = 0;
        }
        if (slot < nearTriangle.size()) {
            nearTriangle[slot].key = 0;
        }
    }
};

} // namespace gxshelllattice_detail

#endif
