// gxshelllattice.h -- the shell lattice: the uniform block grid
// GxLattice3d<T> with its point and index arithmetic and its lists of blocks
// crossed by segments, polygons and planes; the cell and edge-piece records
// of the lattice; and GxShellLattice, which lays the grid over a GxShell,
// registers the shell's vertices and polygons in the blocks they meet and
// classifies the empty blocks as inside or outside the solid.
#ifndef GXSHELLLATTICE_H
#define GXSHELLLATTICE_H

#include "gxarray.h"
#include "gxhash.h"
#include "gxgeometry.h"
#include "gxgeometry_plane.h"
#include "gxshell.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class GxCollisionOfPolygon;
class GxShellPolygonStore;

namespace gxshelllattice_detail {

// A truncated quotient as a block index: toward zero like a plain cast, but
// NaN gives 0 and values beyond the int range give its nearest end.
inline int IndexOf(double q)
{
    return (q > -2147483648.0 && q < 2147483647.0) ? static_cast<int>(q) : GxDoubleToInt(q);
}

// Counts per axis for about nCell blocks (nCell below 1 counts as 1) of one
// edge l over a box of the given extents: the whole blocks of edge l along
// each axis (GxWholeCellsAlongAxis, so the same counts when the extents are
// scaled by a power of two); with plusOne one more, else at least 1. An axis
// whose extent is below l gets one block and the other axes share the whole
// budget, so a flat or thin box is cut only along its wide axes; an axis
// that is zero or not finite gets 1. Never above INT_MAX.
void BlockCountsForCellCount(int n[3], const GxVec3 &extent, long nCell, bool plusOne);

// The bounding box of n >= 1 points.
void BoxOfPoints(GxVec3 &lo, GxVec3 &hi, long n, const GxVec3 *p);

// Sets polygon 1 of coll to the n corners v, a triangle with a plane turned
// into it for coll's inside tests, as registration turns every polygon:
// unturned, those tests refuse any triangle of area below GxTolerance.
void SetPolygonToTest(GxCollisionOfPolygon &coll, long n, const GxVec3 *v);

class NearestPolygonSearch;
class NearTreeBuilder;
struct Scratch;

} // namespace gxshelllattice_detail

// A uniform grid of nBlkX x nBlkY x nBlkZ equal blocks over an axis-aligned
// box, with one element of type T per block plus one extra layer on the
// high side of every axis (index n), x varying fastest in memory.
template <class T>
class GxLattice3d {
public:
    GxVec3 min;
    GxVec3 max;
    long nBlkX, nBlkY, nBlkZ;
    double blkDimX, blkDimY, blkDimZ;
    T *blocks;

    // An empty grid.
    GxLattice3d() : blocks(nullptr) { CleanUp(); }
    // Releases the grid.
    ~GxLattice3d() { Release(); }
    GxLattice3d(const GxLattice3d &) = delete;
    GxLattice3d &operator=(const GxLattice3d &) = delete;

    // A new grid of nx x ny x nz blocks over the box spanned by p1 and p2 (any
    // corner order), every element default-constructed. GXERR with a message
    // and the old grid kept when the elements cannot be allocated (more than
    // the machine could hold is refused without trying) or a count is below
    // 1.
    GXRESULT Create(long nx, long ny, long nz, const GxVec3 &p1, const GxVec3 &p2);
    // CleanUp; GXOK.
    GXRESULT Release()
    {
        CleanUp();
        return GXOK;
    }
    // Destroys the elements and empties the grid: no blocks, zero counts,
    // box and block lengths.
    void CleanUp();

    long GetNumBlockX() const { return nBlkX; }
    long GetNumBlockY() const { return nBlkY; }
    long GetNumBlockZ() const { return nBlkZ; }
    const GxVec3 &GetMin() const { return min; }
    const GxVec3 &GetMax() const { return max; }
    // (blkDimX, blkDimY, blkDimZ).
    GxVec3 GetBlockDimension() const { return GxVec3(blkDimX, blkDimY, blkDimZ); }
    // Copies the box corners out.
    void GetLatticeRange(GxVec3 &mn, GxVec3 &mx) const
    {
        mn = min;
        mx = max;
    }

    // The element of block (x, y, z), extra layer included; null outside
    // 0..n on any axis and while the grid is empty.
    const T *GetBlock(long x, long y, long z) const
    {
        if (!blocks || x < 0 || y < 0 || z < 0 || x > nBlkX || y > nBlkY || z > nBlkZ) {
            return nullptr;
        }
        return blocks + (x + (nBlkX + 1) * (y + (nBlkY + 1) * z));
    }
    T *GetBlock(long x, long y, long z)
    {
        const GxLattice3d *self = this;
        return const_cast<T *>(self->GetBlock(x, y, z));
    }
    T *GetEditableBlock(long x, long y, long z) { return GetBlock(x, y, z); }

    // Block of p when min <= p < max on every axis (GXOK); otherwise
    // indices 0, 0, 0 and GXERR.
    GXRESULT GetBlockIndex(int &x, int &y, int &z, const GxVec3 &p) const
    {
        using gxshelllattice_detail::IndexOf;
        if (!(min.x() <= p.x() && p.x() < max.x() && min.y() <= p.y() && p.y() < max.y() && min.z() <= p.z() &&
              p.z() < max.z())) {
            x = y = z = 0;
            return GXERR;
        }
        x = IndexOf((p.x() - min.x()) / blkDimX);
        y = IndexOf((p.y() - min.y()) / blkDimY);
        z = IndexOf((p.z() - min.z()) / blkDimZ);
        if (x < 0 || x >= nBlkX || y < 0 || y >= nBlkY || z < 0 || z >= nBlkZ) {
            x = GxBound<int>(x, 0, static_cast<int>(nBlkX - 1));
            y = GxBound<int>(y, 0, static_cast<int>(nBlkY - 1));
            z = GxBound<int>(z, 0, static_cast<int>(nBlkZ - 1));
        }
        return GXOK;
    }
    // The same into idx, written only on GXOK.
    GXRESULT GetBlockIndex(GxVec3i &idx, const GxVec3 &p) const
    {
        int x, y, z;
        if (GetBlockIndex(x, y, z, p) != GXOK) {
            return GXERR;
        }
        idx.Set(x, y, z);
        return GXOK;
    }
    // Block of p after each coordinate is pulled into [min + tol, max - tol];
    // a point outside the box gives the nearest boundary block. On an axis
    // too thin for that margin the index is found by clamped arithmetic, so
    // the answer is GXERR only for an empty grid or a NaN coordinate.
    GXRESULT GetBlockIndexAutoBound(int &x, int &y, int &z, const GxVec3 &p) const;
    // Index arithmetic without bounds (truncation toward zero, far points
    // saturate at the int range); always GXOK.
    GXRESULT GetBlockIndexUnconstrained(int &x, int &y, int &z, const GxVec3 &p) const
    {
        using gxshelllattice_detail::IndexOf;
        x = IndexOf((p.x() - min.x()) / blkDimX);
        y = IndexOf((p.y() - min.y()) / blkDimY);
        z = IndexOf((p.z() - min.z()) / blkDimZ);
        return GXOK;
    }
    // Block range (low corner, then high corner, both by the AutoBound form)
    // of the bounding box of n >= 1 points, or of the box of p1 and p2.
    GXRESULT GetBlockIndexRange(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, long n, const GxVec3 p[]) const;
    GXRESULT GetBlockIndexRange(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, const GxVec3 &p1,
                                const GxVec3 &p2) const;
    // Corners of block (x, y, z); no bounds are checked.
    void GetBlockRange(GxVec3 &bmin, GxVec3 &bmax, long x, long y, long z) const
    {
        GetGridPosition(bmin, x, y, z);
        bmax = bmin + GxVec3(blkDimX, blkDimY, blkDimZ);
    }
    // Low corner of block (x, y, z); no bounds are checked.
    void GetGridPosition(GxVec3 &pos, long x, long y, long z) const
    {
        pos = min;
        pos.AddX(static_cast<double>(x) * blkDimX);
        pos.AddY(static_cast<double>(y) * blkDimY);
        pos.AddZ(static_cast<double>(z) * blkDimZ);
    }
    // Linear position of block idx in the element array (no bounds checked).
    long GetLinearIndex(GxVec3i idx) const
    {
        return static_cast<long>(idx.z()) * (nBlkX + 1) * (nBlkY + 1) + static_cast<long>(idx.y()) * (nBlkX + 1) +
               idx.x();
    }
    // Block counts for about nCell blocks over the box of p1 and p2: each
    // extent over the common block edge, truncated, plus one. Does not touch
    // the grid.
    void CalculateNxNyNzFromNCell(int &nx, int &ny, int &nz, const GxVec3 &p1, const GxVec3 &p2, long nCell) const;

    // ---- blocks crossed ----
    // Every block the segment p1-p2 passes through (a few too many at most),
    // each once, in slab order along the dominant axis from the end with the
    // smaller coordinate; an empty list and GXOK when the segment misses the
    // box. A segment of zero length lists the block holding its point.
    template <class List>
    GXRESULT MakeIntersectingBlockList(List &blkList, const GxVec3 &p1, const GxVec3 &p2) const;
    // The same for a segment whose ends lie in the box already.
    template <class List>
    GXRESULT MakeIntersectingBlockListAfterClipping(List &blkList, const GxVec3 &p1, const GxVec3 &p2) const;
    // The blocks that the polygon meets (polygon-box test on the candidates).
    GXRESULT MakeIntersectingBlockListPolygon(GxArray<GxVec3i, 1> &blkList, long nPlVt, const GxVec3 plVtPos[]) const;
    // Candidate blocks of a polygon: those its plane passes through within
    // its box's range (the fitted plane, or for a polygon too small to fit
    // the plane of its largest corner triangle), or, when it has no plane,
    // those its edges cross (appended).
    GXRESULT MakePotentiallyIntersectingBlockListPolygon(GxArray<unsigned int, 64> &blkList, long nPlVt,
                                                         const GxVec3 plVtPos[]) const;
    // The blocks of the range (x0, y0, z0)-(x1, y1, z1) that the plane passes
    // through, within GxTolerance.
    GXRESULT MakeIntersectingBlockListPlane(GxArray<unsigned int, 64> &blkList, long x0, long y0, long z0, long x1,
                                            long y1, long z1, const GxPlane &pln) const;
    // MakeIntersectingBlockListPolygon into a new list (empty on failure).
    GxArray<GxVec3i, 1> GetIntersectingBlockListPolygon(long nPlVt, const GxVec3 plVtPos[]) const;
    // Appends block (x, y, z) to a flat list (three items) or a GxVec3i list.
    template <int N>
    static void AddBlockIndex(GxArray<unsigned int, N> &blkList, long x, long y, long z)
    {
        const unsigned int item[3] = {static_cast<unsigned int>(x), static_cast<unsigned int>(y),
                                      static_cast<unsigned int>(z)};
        blkList.Add(3, item);
    }
    static void AddBlockIndex(GxArray<GxVec3i, 1> &blkList, long x, long y, long z)
    {
        blkList.Append(GxVec3i(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)));
    }

private:
    // Per-axis views of the fields.
    long NumBlock(int axis) const { return axis == 0 ? nBlkX : (axis == 1 ? nBlkY : nBlkZ); }
    double BlockDim(int axis) const { return axis == 0 ? blkDimX : (axis == 1 ? blkDimY : blkDimZ); }
};

// An edge of the shell registered in the cells its segment crosses.
class GxShellLatticeEdgePiece {
public:
    GxShellVertexHandle edVtHd[2];
    unsigned int key;

    // Both handles null, key unset.
    GxShellLatticeEdgePiece() {}
};

// One cell of the lattice.
class GxShellLatticeElem {
public:
    GXSIDE side;
    GxArray<GxShellVertexHandle, 1> vtxList;
    GxArray<GxShellPolygonHandle, 1> plgList;
    GxArray<GxShellLatticeEdgePiece, 1> edgList;
    void *reservedPtr;

    // Empty lists; side unset (the grid's creator sets every side at once).
    GxShellLatticeElem() : reservedPtr(nullptr) {}

    // Hooks around the update of one cell; they do nothing in this
    // single-threaded build (a lattice serves one thread at a time, see
    // GxShellLattice).
    void Lock();
    void Unlock();
};

// Polygon search key to the cells holding the polygon: (x, y, z, position
// in that cell's plgList when it was added).
typedef GxFixedLengthToMultiHashTable<GxFixedLengthArray<int, 4>, 1, 4> GxShellLatticePlgToCellTable;

// The block lattice over a shell: in every block (cell) the shell's
// vertices, polygons and edge pieces that lie in it, and for an empty cell
// whether it lies inside or outside the solid. The shell is not owned and
// must outlive the lattice and stay unchanged while it is used, apart from
// the edits the lattice is told about.
//
// One lattice serves one thread at a time. Its const queries are not
// read-only: they reuse scratch storage kept in the object (visit marks,
// block and polygon lists, queues, and what they keep of the polygons to
// answer faster), so two threads querying one lattice at once race, even
// when neither edits it. Each thread needs a lattice of its own; lattices
// over one shell may be queried from their own threads at once while
// nothing edits the shell.
class GxShellLattice : public GxLattice3d<GxShellLatticeElem> {
    friend class gxshelllattice_detail::NearestPolygonSearch;
    friend class gxshelllattice_detail::NearTreeBuilder;

public:
    GXBOOL isSubLattice;
    GXBOOL recordRay;
    // The record of the parity rays, written by const queries while
    // recordRay is GXTRUE.
    mutable GxArray<GxVec3, 1> rayItscList;
    mutable GxArray<GxShellPolygonHandle, 16> rayPlHdList;
    mutable GxVec3 rayFrom;
    mutable GxVec3 rayTo;
    int reservedInt;
    const GxShell *shl;
    GXBOOL enablePlgToCellTable;
    GXBOOL enableInsideOutsideInfo;
    int hashSize;
    GXBOOL shellInXYPlane;
    GXBOOL shellInXZPlane;
    GXBOOL shellInYZPlane;
    GxShellLattice *subLattice;
    int subLatticeRange[6];
    GxArray<GxFixedLengthArray<int, 3>, 16> indeterminantCellList;
    long reservedLong[3];

protected:
    // Read it through GetPlgToCellTable: while plgToCellTableBuilt is
    // GXFALSE the table is not kept up during registration; the first reader
    // derives it from the cells (same values, same order), and from then on
    // every registration updates it at once.
    mutable GxShellLatticePlgToCellTable plgToCellTable;
    mutable GXBOOL plgToCellTableBuilt;

    // Visit marks of the current query, one per polygon slot (see
    // BeginPolygonVisit).
    mutable std::vector<unsigned int> plgVisitStamp;
    mutable unsigned int plgVisitRound;
    mutable unsigned int nullVisitRound;

    // The storage that the const queries reuse from query to query and
    // what they keep of the polygons and the grid to answer faster: speed
    // only, no answer depends on it (see gxshelllattice_internal.h). Made
    // at construction, it is held here only by a pointer so that its types
    // stay out of this header.
    std::unique_ptr<gxshelllattice_detail::Scratch> scratch;
    // Keeps the plane fitted to the polygon's corners v (and their box)
    // for the inside test and its parity rays.
    void KeepPlane(GxShellPolygonHandle plHd, const GxPlane &pln, const GxArray<GxVec3, 16> &v) const;
    // The same for a plane fitted here, when that fit prints nothing.
    void KeepSilentPlane(GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const;

public:
    // An empty lattice whose polygon-to-cell table starts with hashSize
    // buckets.
    explicit GxShellLattice(int hashSize);
    // Deletes the sub-lattice, runs the lock hooks, frees everything.
    ~GxShellLattice();
    GxShellLattice(const GxShellLattice &) = delete;
    GxShellLattice &operator=(const GxShellLattice &) = delete;

    // Empties the polygon-to-cell table (bucket count kept) and the grid and
    // deletes the sub-lattice; the shell, switches and flags stay.
    void CleanUp();
    // Automatic resizing of the polygon-to-cell table, with or without
    // bucket-count bounds.
    void EnableAutoResizingHashTable(int minSize, int maxSize);
    void EnableAutoResizingHashTable();
    // The polygon-to-cell table is no longer kept; it shrinks to one empty
    // bucket.
    void DisablePolygonToCellHashTable();
    // Empty cells are no longer classified inside or outside.
    void DisableInsideOutsideInfo();
    void SetIsSubLattice(GXBOOL isSub) { isSubLattice = isSub; }
    // The owned sub-lattice, or null.
    const GxShellLattice *GetSubLattice() const { return subLattice; }
    // The registered shell, or null.
    const GxShell *GetShell() const { return shl; }

    // The polygon-to-cell table, complete for every registration so far
    // (empty while the table is disabled).
    const GxShellLatticePlgToCellTable &GetPlgToCellTable() const;
    // The same for a caller that edits cells and table together.
    GxShellLatticePlgToCellTable &GetEditablePlgToCellTable();

    // ---- visit marks for queries ----
    // Starts a new round of visit marks: afterwards no polygon counts as
    // visited. A query that must handle each polygon once although it is
    // listed in several cells begins a round and asks VisitPolygon for each
    // polygon it meets; no allocation happens once the marks cover the
    // shell's polygon slots. One round at a time: a member that uses the
    // marks must not call another one that does while its round is open.
    void BeginPolygonVisit() const;
    // GXTRUE the first time the polygon is met in the current round (the
    // polygon is marked then), GXFALSE afterwards.
    GXBOOL VisitPolygon(GxShellPolygonHandle plHd) const
    {
        const int i = plHd.GetRawIndex();
        if (i >= 0 && static_cast<std::size_t>(i) < plgVisitStamp.size()) {
            unsigned int &stamp = plgVisitStamp[i];
            if (stamp == plgVisitRound) {
                return GXFALSE;
            }
            stamp = plgVisitRound;
            return GXTRUE;
        }
        return VisitPolygonOutsideMarks(plHd);
    }

    // ---- lock hooks (empty: a lattice serves one thread at a time) ----
    void InitLock();
    void DestroyLock();
    void AssignElementLock();
    void DestroyElementLock();
    void LockPlgToCellTable();
    void UnlockPlgToCellTable();

    // ---- setting the domain and registering a shell ----
    // Every form refuses, GXERR with a message and the grid it had kept, a
    // box that is not finite and a shell whose coordinates do not resolve
    // GxTolerance: one not a finite number, or so large that doubles there
    // lie further apart than the tolerance (GxResolvesTolerance).
    // Build over the shell's box widened by 2% of its greatest extent, with
    // about nCell blocks; rebuilt once with two more blocks per axis when no
    // empty cell could be classified.
    GXRESULT SetDomain(const GxShell &shell, long nCell);
    // The same over the box of min and max (any corner order), no margin.
    GXRESULT SetDomain(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nCell);
    // Given counts over the shell's box with the margin; never rebuilt.
    GXRESULT SetDomain(const GxShell &shell, long nx, long ny, long nz);
    // Given counts over the given box; never rebuilt.
    GXRESULT SetDomain(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nx, long ny, long nz);
    // The four preparations: counts, box and a new grid; nothing registered.
    // A grid that cannot be made (a count below 1, or more elements than
    // can be allocated) is GXERR with the grid's message, and leaves the
    // lattice as it was; so does every SetDomain then, after its own
    // message.
    GXRESULT PrepareLattice(const GxShell &shell, long nCell);
    GXRESULT PrepareLattice(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nCell);
    GXRESULT PrepareLattice(const GxShell &shell, long nx, long ny, long nz);
    GXRESULT PrepareLattice(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nx, long ny, long nz);
    // Registers every vertex and polygon of the shell and classifies the
    // empty cells. GXERR after a message when a vertex lies outside the box
    // (skipped silently in a sub-lattice) or a polygon cannot be registered.
    GXRESULT RegisterShell(const GxShell &shell);
    // Registers one vertex in the cell holding it (half-open box); GXERR
    // outside the box.
    GXRESULT AddVertex(GxShellVertexHandle vtHd);
    // Registers one polygon in every cell its polygon-box test accepts.
    // GXERR, with nothing registered, when its vertices cannot be read or its
    // coordinates are not numbers.
    GXRESULT AddPolygon(GxShellPolygonHandle plHd);
    // Registers nPl polygons; GXERR after a message when one of them could
    // not be registered (the others are registered all the same), and,
    // with nothing registered, for a negative nPl or a missing list
    // (nPl > 0).
    GXRESULT SetDomain_Polygon(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[]);
    // Vertex positions of the polygon and the block range of their box
    // widened by thickness.
    GXRESULT PreparePolygon(GxArray<GxVec3, 16> &plVtPos, int &x0, int &y0, int &z0, int &x1, int &y1, int &z1,
                            GxShellPolygonHandle plHd, double thickness);
    // Registers the polygon (polygon 1 of coll) in cell (x, y, z) when it
    // meets the cell's box: the cell becomes BOUNDARY. GXERR otherwise.
    GXRESULT TryAddPolygonToBlock(long x, long y, long z, GxCollisionOfPolygon &coll, GxShellPolygonHandle plHd,
                                  GXBOOL watch);
    // Rebuilds over a box one block larger on every side with two more
    // blocks per axis.
    GXRESULT SetDomainWithIncreasedLatticeSize(const GxShell &shell);

    // ---- segment against one polygon, polygons of a block region ----
    // Whether the segment p1-p2 crosses the polygon (np corner points p),
    // judged on its fitted plane: GXOK with hit and the crossing in itsc;
    // GXERR with hit GXTRUE when the crossing lies on the polygon's
    // boundary, GXERR with hit GXFALSE when the inside test cannot place the
    // crossing, and GXERR with a message when the polygon is degenerate and
    // the segment's line touches it; GXERR for no points.
    GXRESULT CalculatePolygonRayIntersection(GXBOOL &hit, GxVec3 &itsc, long np, const GxVec3 *p, const GxVec3 &p1,
                                             const GxVec3 &p2, GXBOOL watch) const;
    // Every polygon registered in the blocks between two corner blocks (any
    // order, inclusive), once each, in the order first met (x outermost, z
    // innermost); blocks outside the grid are passed over. GXOK. Uses the
    // visit marks.
    GXRESULT MakeListOfPolygonsThatGoThroughTheBlockRegion(GxArray<GxShellPolygonHandle, 16> &plHdList, int x1, int y1,
                                                           int z1, int x2, int y2, int z2) const;

    // ---- first intersection along a ray ----
    // The polygon that the ray from org along dir meets first, and where:
    // GXOK with plHd and itsc, or with a null plHd and itsc (0, 0, 0) when
    // the ray meets nothing (also when its line misses the lattice box).
    // Crossings up to GxTolerance behind org count; a crossing on a
    // polygon's edge or corner counts; a polygon whose plane (fitted to its
    // vertices) is parallel to the ray is never hit. Of two crossings at the
    // same distance, the one met first along the ray is kept. The excluded
    // polygons (one handle, null for none; a count and a list; or a mask)
    // are never returned. GXERR, the outputs untouched, for a direction that
    // cannot be normalised (too short, not a finite vector, or so long that
    // its squared length overflows). Allocates nothing once the lattice's scratch
    // storage has grown to its needs.
    GXRESULT FindFirstIntersection(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir,
                                   GxShellPolygonHandle exclude) const;
    GXRESULT FindFirstIntersection(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir,
                                   long nExclude, const GxShellPolygonHandle *exclude) const;
    GXRESULT FindFirstIntersection(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir,
                                   GxConstArrayMask<GxShellPolygonHandle> exclude) const;
    // The same with the line-plane crossing refined by iteration.
    GXRESULT FindFirstIntersectionHighPrecision(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                                const GxVec3 &dir, GxShellPolygonHandle exclude) const;
    GXRESULT FindFirstIntersectionHighPrecision(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                                const GxVec3 &dir, long nExclude,
                                                const GxShellPolygonHandle *exclude) const;
    // The search behind every form above.
    GXRESULT FindFirstIntersectionWithPrecisionFlag(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                                    GxVec3 dir, GXBOOL highPrecision, long nExclude,
                                                    const GxShellPolygonHandle *exclude) const;
    // Which element of the polygon the point found on it lies on: the first
    // vertex equal to pos (kind 1), else the first edge holding it within
    // GxTolerance (kind 2, its ends in the polygon's order), else the
    // polygon itself (kind 3). The point is not tested against the plane.
    GxShell::Elem ConvertIntersection(GxShellPolygonHandle plHd, const GxVec3 &pos) const;

    // ---- classification of empty cells ----
    // Decides every UNKNOWNSIDE cell of the range: by the parity of a short
    // segment to a decided cell at most two blocks away, else by the shell's
    // own inside test; each decision is spread over the cell's empty region.
    GXRESULT FillUndeterminedBlockRange(const GxShell &shell, int x0, int y0, int z0, int x1, int y1, int z1,
                                        const GxShellPolygonStore *limitToThese, const GxShellPolygonStore *exclude);
    // Side of the point from (in block b0) found from the side of block b1
    // and the parity of the crossings between from and b1's centre;
    // UNKNOWNSIDE when a crossing is not decisive.
    GXSIDE ShootFiniteRay(const GxVec3 &from, int bx0, int by0, int bz0, int bx1, int by1, int bz1,
                          GXSIDE sideOfTarget) const;
    // Gives side to the UNKNOWNSIDE cell and every UNKNOWNSIDE cell connected
    // to it (flood fill with its own stack).
    GXRESULT FillUndeterminedBlock(int x, int y, int z, GXSIDE side);
    // The same by recursion, at most limit steps deep.
    GXRESULT RecursivelyFillUndeterminedBlock(int x, int y, int z, GXSIDE side, int limit);
    // Number of tiled cells marked INSIDE or OUTSIDE.
    long GetNumCellMarkedAsInsideOrOutside() const;
    // The sides of the tiled cells as letters, one line per row, per layer.
    void Print() const;

    // ---- inside test ----
    // INSIDE, OUTSIDE or BOUNDARY of pos against the closed shell, from the
    // side of pos's cell when it is decided, else from the boundary-cell
    // test; a point outside the grid is OUTSIDE (UNKNOWNSIDE from a
    // sub-lattice, whose owner decides then). UNKNOWNSIDE with a message
    // while classification is off. watch traces the path taken.
    GXSIDE CheckInsideSolid(const GxVec3 &pos, GXBOOL watch) const;
    // Side of pos in a BOUNDARY cell: BOUNDARY when it lies on a polygon of
    // the cell, else the first decisive parity ray to a decided block,
    // nearest rings first; UNKNOWNSIDE with "Reached dead end!" when none
    // decides (after ten undecided rays at most). A point outside the grid
    // is answered as CheckInsideSolid answers it.
    GXSIDE SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary(const GxVec3 &pos, GXBOOL watch) const;

    // ---- ray shooting ----
    // Every polygon the ray from org along dir crosses (the crossings in
    // itscList, the polygons in plHdList, in scan order), and the parity:
    // INSIDE for an odd count, OUTSIDE for an even one; UNKNOWNSIDE when dir
    // has no length or the ray meets a polygon's boundary. The ray is
    // followed beyond the far side of the lattice's box from any origin.
    GXSIDE ShootRay(GxArray<GxVec3, 16> &itscList, GxArray<GxShellPolygonHandle, 16> &plHdList, const GxVec3 &org,
                    const GxVec3 &dir, GXBOOL watch) const;
    // Every polygon the segment p1-p2 crosses, except the nExclude given
    // ones (none when the list is null), with the crossings, in scan order.
    // GXERR only when the blocks of the segment cannot be listed.
    GXRESULT ShootFiniteRay(GxArray<GxVec3, 16> &itscList, GxArray<GxShellPolygonHandle, 16> &plHdList,
                            const GxVec3 &p1, const GxVec3 &p2, int nExclude, const GxShellPolygonHandle *exclude,
                            GXBOOL watch) const;
    // The same with the iterated line-plane crossing.
    GXRESULT ShootFiniteRayHighPrecision(GxArray<GxVec3, 16> &itscList, GxArray<GxShellPolygonHandle, 16> &plHdList,
                                         const GxVec3 &p1, const GxVec3 &p2, int nExclude,
                                         const GxShellPolygonHandle *exclude, GXBOOL watch) const;
    // The worker of both.
    GXRESULT ShootFiniteRayWithPrecisionFlag(GxArray<GxVec3, 16> &itscList, GxArray<GxShellPolygonHandle, 16> &plHdList,
                                             const GxVec3 &p1, const GxVec3 &p2, GXBOOL highPrecision, int nExclude,
                                             const GxShellPolygonHandle *exclude, GXBOOL watch) const;

    // ---- edits and edge pieces ----
    // Every edit below also deletes the sub-lattice, which would otherwise
    // keep answering for the shell as it was.
    // Removes the vertex (still in the shell) from the cell holding it; GXERR
    // when it is not registered there.
    GXRESULT DeleteVertex(GxShellVertexHandle vtHd);
    // Registers the polygon in every cell that it, or its copy moved by half
    // the thickness along its normal either way, meets. GXOK (also when the
    // polygon cannot be read: nothing is registered then).
    GXRESULT AddPolygonWithThickness(GxShellPolygonHandle plHd, double thickness);
    // Removes the polygon (still in the shell) from every cell the
    // polygon-to-cell table names and its key from the table; cells left
    // without polygons wait in indeterminantCellList. GXERR with a message
    // when the table is off, the polygon is not listed, or a cell does not
    // hold it (the other cells are still cleaned and the key removed).
    GXRESULT DeletePolygon(GxShellPolygonHandle plHd);
    // Decides again the empty cells in the block range of the n points' box
    // (n >= 1) from their neighbours. GXERR when no range can be had.
    GXRESULT RepairLatticeAfterModification(const GxShell &shell, long n, const GxVec3 pos[]);
    // Registers the edge between the two vertices in every cell its segment
    // crosses, with the caller's key. GXERR when a position cannot be read.
    GXRESULT AddEdgePiece(const GxShellVertexHandle edVtHd[2], unsigned int key);
    GXRESULT AddEdgePiece(GxShellVertexHandle vt0, GxShellVertexHandle vt1, unsigned int key);
    // Removes the edge, in either direction, from the cells its segment
    // crosses now. GXOK also when nothing was removed; GXERR when a position
    // cannot be read.
    GXRESULT DeleteEdgePiece(const GxShellVertexHandle edVtHd[2]);
    // Decides the cells that deletions left without polygons, from a decided
    // neighbour or the inside test. GXOK when none is left undecided.
    GXRESULT FixIndeterminantCell();

    // ---- candidate lists and checks ----
    // The cells holding the polygon (x, y, z, position in the cell's list),
    // from the polygon-to-cell table; GXERR with an empty list when the
    // table names none.
    GXRESULT GetCellListFromPolygon(GxArray<GxFixedLengthArray<int, 4>, 4> &cellList, GxShellPolygonHandle plHd) const;
    // Every polygon registered in the blocks of the points' box (each point
    // first pulled into the lattice's box), once each, x outermost, z
    // innermost; the sub-lattice answers when it holds the whole box. GXERR,
    // the list left as it was, for no points or when a block cannot be found.
    GXRESULT MakePossibllyCollidingPolygonList(GxArray<GxShellPolygonHandle, 16> &plHdList, long np,
                                               const GxVec3 *p) const;
    // Every polygon registered in the blocks between the blocks of the
    // low and high corners of the box of p1 and p2 (each corner first pulled
    // into the lattice's box), once each, x outermost, z innermost. GXERR,
    // the list left as it was, when a corner's block cannot be found. Uses
    // the visit marks.
    GXRESULT MakePossibllyCollidingPolygonList(GxArray<GxShellPolygonHandle, 16> &plHdList, const GxVec3 &p1,
                                               const GxVec3 &p2) const;
    // Every other polygon sharing a cell with plHd, once each, sorted by
    // handle apart from the removals; GXERR with a message when the
    // polygon-to-cell table is off.
    GXRESULT MakePossibllyCollidingPolygonList(GxArray<GxShellPolygonHandle, 16> &plHdList,
                                               GxShellPolygonHandle plHd) const;
    // Every polygon registered in a block the polygon p passes through, once,
    // in the order first met.
    GxArray<GxShellPolygonHandle, 1> GetPolygonIntersectionCandidate(long np, const GxVec3 *p) const;
    // Every vertex registered in the blocks of the points' box, once each,
    // by ascending search key apart from the removals. GXERR for no points,
    // when a block cannot be found, or (with a message) a block has no cell.
    GXRESULT MakePossibllyIncludedVertexList(GxArray<GxShellVertexHandle, 16> &vtHdList, long np,
                                             const GxVec3 *p) const;
    // GXTRUE when an edge of a polygon sharing a cell with plHd, and no
    // vertex with it, meets plHd. GXFALSE for a polygon of fewer than three
    // vertices.
    GXBOOL CheckPolygonIntersection(GxShellPolygonHandle plHd) const;
    // Compares this lattice's inside test with the shell's own at the centre
    // of every decided block and at 512 points of every other block; the
    // points where they differ go to badPoints. GXOK when there are none.
    // Runs the shell's brute-force test for every sample: for small meshes.
    GXRESULT SelfDiagnostic(GxArray<GxVec3, 1> &badPoints) const;

    // ---- nearest items ----
    // The polygon nearest to pos (with filter, only those whose free
    // attribute 4 equals filterValue), the nearest point on it and its
    // distance; null with dist 1e64 when none takes part or pos is not
    // finite or too far from the grid for block arithmetic. Stored normals
    // set the planes of the face points only when the shell trusts them,
    // else each polygon's own plane does.
    GxShellPolygonHandle FindNearestPolygon(double &dist, GxVec3 &nearPos, const GxVec3 &pos, GXBOOL filter,
                                            int filterValue) const;
    // The same with every plane fitted and the iterated projection.
    GxShellPolygonHandle FindNearestPolygonHighPrecision(double &dist, GxVec3 &nearPos, const GxVec3 &pos,
                                                         GXBOOL filter, int filterValue) const;
    // The worker of both.
    GxShellPolygonHandle FindNearestPolygonWithPrecisionFlag(double &dist, GxVec3 &nearPos, const GxVec3 &pos,
                                                             GXBOOL highPrecision, GXBOOL filter,
                                                             int filterValue) const;
    // The edge piece nearest to pos among those making at least 45 degrees
    // with dir, whatever its length (all when dir has no direction: shorter
    // than GxRelativeTolerance, or not a number): its handles, key, distance
    // and nearest point. GXERR (null handles, key 0x7fffffff) when none.
    GXRESULT FindNearestEdgePiece(GxShellVertexHandle edVtHd[2], unsigned int &key, double &dist, GxVec3 &nearPos,
                                  const GxVec3 &pos, const GxVec3 &dir) const;
    // The same as an edge; both handles null when none.
    GxShell::Edge FindNearestEdgePiece(unsigned int &key, double &dist, GxVec3 &nearPos, const GxVec3 &pos,
                                       const GxVec3 &dir) const;
    // Every edge piece registered in the blocks of the box of p1 and p2,
    // once each: two handles per piece in vtHdList, its key in keyList.
    GXRESULT MakeEdgePieceListByBoundingBox(GxArray<GxShellVertexHandle, 16> &vtHdList,
                                            GxArray<unsigned int, 16> &keyList, const GxVec3 &p1,
                                            const GxVec3 &p2) const;
    // The edge pieces of the blocks on the surface of the cube of blocks at
    // distance d around pos's block (its own block for d < 1), once per
    // block; nCell counts the blocks with a cell. GXERR outside the grid.
    GXRESULT MakeEdgePieceListByPointAndBlockDistance(GxArray<GxShellVertexHandle, 16> &vtHdList,
                                                      GxArray<unsigned int, 16> &keyList, long &nCell,
                                                      const GxVec3 &pos, int d) const;

    // ---- sub-lattice ----
    // Builds a finer lattice over the dense block range that
    // CheckSubLatticeNecessity finds, with about nCell blocks. GXERR, with
    // no sub-lattice, when no range qualifies or the sub-lattice cannot be
    // set over it.
    GXRESULT MakeSubLattice(int nCell);
    // Looks for a block range holding a much larger share of the polygons
    // than of the volume: the simple test first, then growth from the
    // densest cell. GXOK with the range, its box and the two percentages.
    GXRESULT CheckSubLatticeNecessity(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, GxVec3 box[2], int &plgPct,
                                      int &volPct);
    // The simple test: the range of all occupied cells, shrunk, peeled of
    // empty faces and grown back by one.
    GXRESULT CheckSubLatticeNecessity_SimpleCase(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, GxVec3 box[2],
                                                 int &plgPct, int &volPct);
    // x, y, z and polygon count of every tiled cell, four ints each, by
    // falling count.
    GXRESULT MakeSortedCellPolygonBalance(GxArray<int, 1> &balance) const;

    // ---- flat shells, polygon subsets, incremental set-up ----
    // A one-block-thick lattice over a flat shell, in the plane of its two
    // widest extents; empty cells are never classified afterwards. GXERR
    // with "Cannot create lattice" when the shell spans no area.
    GXRESULT SetDomain2DMode(const GxShell &shell, long nCell);
    GXRESULT SetDomainXYMode(const GxShell &shell, long nCell);
    GXRESULT SetDomainXZMode(const GxShell &shell, long nCell);
    GXRESULT SetDomainYZMode(const GxShell &shell, long nCell);
    // Every vertex of the shell but only the nPl given polygons (none when
    // the list is null), empty cells classified against those polygons
    // (against the whole shell when none is given). The counts come from the
    // whole shell's box, from the given box, or are given. A negative nPl
    // is refused with a message, the lattice left as it was.
    GXRESULT SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], long nCell);
    GXRESULT SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], const GxVec3 &mn,
                       const GxVec3 &mx, long nCell);
    GXRESULT SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], long nx, long ny, long nz);
    GXRESULT SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], const GxVec3 &mn,
                       const GxVec3 &mx, long nx, long ny, long nz);
    // An empty lattice over the shell's box widened by margin (about nCell
    // blocks) or over the given box: nothing registered, every tiled cell
    // UNKNOWNSIDE, the plane flags off. The caller adds items and classifies.
    GXRESULT BeginSetDomain(const GxShell &shell, long nCell, double margin);
    GXRESULT BeginSetDomain(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nx, long ny, long nz);

protected:
    // VisitPolygon for a handle beyond the marks: grows them (or keeps the
    // null handle's mark apart).
    GXBOOL VisitPolygonOutsideMarks(GxShellPolygonHandle plHd) const;
    // Marks sized to cover every polygon slot of the shell.
    void SizePolygonVisitMarks() const;
    // Keeps the box of the polygon's corners v in its slot.
    void KeepPolygonBox(std::size_t slot, GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const;
    // Keeps the corners of the triangle v in its slot (nothing for other
    // polygons).
    void KeepTriangle(std::size_t slot, GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const;
    // The number of empty rings around block (x, y, z) of the grid.
    long EmptyRingsAround(long x, long y, long z) const;
    // Deletes the sub-lattice and forgets its range.
    void DropSubLattice();
    // The answer of the inside test for a point outside the grid.
    GXSIDE SideOutsideGrid(GXBOOL watch) const;
    // The shared body of the flat-shell modes: plane axes a, b (in-plane)
    // and c (the thin one).
    GXRESULT SetDomainFlatMode(const GxShell &shell, long nCell, int a, int b, int c);
    // Fills plgToCellTable from the cells when it is not built yet.
    void BuildPlgToCellTable() const;
    // Empties the table (when kept) and deletes the sub-lattice.
    void ResetTableAndSubLattice();
    // GXOK when the box mn..mx is finite and the shell's coordinates
    // resolve the tolerance (GxResolvesTolerance; not tested again for a
    // sub-lattice, whose parent was set over the shell); otherwise GXERR
    // after the message under the function name fn
    // (GxCheckCoordinateMagnitude). A corner at an infinity fails here,
    // where the half-open box test of a vertex would let a coordinate at
    // the same infinity through.
    GXRESULT CheckCoordinates(const char *fn, const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx) const;
    // The sides of a freshly created grid: tiled cells UNKNOWNSIDE, the extra
    // layer BOUNDARY.
    void InitializeCellSides();
    // Sets the plane flags and registers every vertex of the shell; GXERR
    // after a four-line message (through GxPrintf or GxErrOut) when a vertex
    // lies outside the box, unless this is a sub-lattice.
    GXRESULT RegisterVertices(const GxShell &shell, GXBOOL reportByPrintf);
    // Registers the vertex at pos.
    GXRESULT AddVertexAt(GxShellVertexHandle vtHd, const GxVec3 &pos);
    // Registration after a preparation, with the failure message; with
    // mayRebuild, the rebuild when no empty cell could be classified.
    GXRESULT FinishSetDomain(const GxShell &shell, GXRESULT prepared, GXBOOL mayRebuild);
};

#endif
