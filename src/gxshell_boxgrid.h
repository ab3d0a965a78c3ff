// gxshell_boxgrid.h -- GxBoxGrid, the broad phase of the shell queries that
// compare one item with many: a uniform grid over a set of axis-aligned
// boxes that lists the boxes a query box overlaps or a ray passes through.
#ifndef GXSHELL_BOXGRID_H
#define GXSHELL_BOXGRID_H

#include "gxgeometry.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

// A uniform grid of about as many cells as boxes over the boxes' union,
// each box listed in every cell it covers. Boxes with a coordinate that is
// not finite are kept apart and listed by every query. Where the boxes are
// large against their spread (identical or nested boxes, each covering
// most cells), listing them in every cell would grow with the square of
// their count: then blocks of neighbouring cells share one list, the blocks
// growing until the lists hold at most 64 entries a box (or about a million
// in all, where that is more) and on while that still shrinks them
// severalfold. A query answers all the same exactly the boxes of the cells
// it meets, in the same order, as if every cell had a list of its own. The
// boxes themselves are not kept.
class GxBoxGrid {
public:
    // Box i runs from lo[i] to hi[i], i < n; each is widened by widen on
    // every side before it is placed.
    GxBoxGrid(std::size_t n, const GxVec3 *lo, const GxVec3 *hi, double widen);

    // Appends to out, once each and in no particular order, every box that
    // may overlap the box qlo-qhi: all boxes when the query is not finite.
    void Query(std::vector<long> &out, const GxVec3 &qlo, const GxVec3 &qhi);
    // Appends to out, once each and in no particular order, every box that
    // the half-line from org along dir may pass through.
    void QueryRay(std::vector<long> &out, const GxVec3 &org, const GxVec3 &dir);

private:
    GxVec3 gmin, gmax;
    int n[3];
    double edge[3];
    std::size_t nBox;
    // Cells per stored block along each axis (1 when every cell is stored)
    // and the blocks along each axis.
    int k[3];
    int nb[3];
    // Lists of the stored blocks: block b holds items[start[b]] to
    // items[start[b + 1] - 1].
    std::vector<std::size_t> start;
    std::vector<long> items, always;
    // With blocks of more than one cell: the cell ranges of each box (six
    // per box, as Range gives them), the answer being sorted, and the
    // cells a ray passed.
    std::vector<int> range;
    std::vector<std::pair<std::size_t, long>> sorted;
    std::vector<std::array<int, 3>> path;
    std::vector<unsigned int> stamp;
    unsigned int round;

    std::size_t Cell(int x, int y, int z) const
    {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(n[0]) * (static_cast<std::size_t>(y) + static_cast<std::size_t>(n[1]) * z);
    }
    // The stored block x, y, z (counted in blocks).
    std::size_t Block(int x, int y, int z) const
    {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(nb[0]) * (static_cast<std::size_t>(y) + static_cast<std::size_t>(nb[1]) * z);
    }
    bool Blocked() const { return k[0] > 1 || k[1] > 1 || k[2] > 1; }
    // Cell index of v along axis a (clamped into the grid).
    int Index(double v, int a) const;
    // Index ranges of the box; false when it is not finite.
    bool Range(int r[6], const GxVec3 &blo, const GxVec3 &bhi) const;
    // The blocks of kb[0] x kb[1] x kb[2] cells that the cell ranges r of
    // one box meet.
    static double Covered(const int r[6], const int kb[3]);
    // Lists the boxes, whose cell ranges are known when range is filled,
    // in every block they meet.
    void Fill(std::size_t count, const GxVec3 *lo, const GxVec3 *hi, const GxVec3 &w, const GxVec3 &slack);
    // A new round of marks.
    void NextRound();
    // Appends the unmarked items of block b, marking them.
    void Collect(std::vector<long> &out, std::size_t b);
    // Appends the items collected since out held first entries, kept only
    // when their cell ranges meet the cells in, by first cell met then
    // index: the order in which a walk over each cell would list them.
    template <class FirstCell>
    void KeepInOrder(std::vector<long> &out, std::size_t first, FirstCell in);
    // Calls visit(x, y, z) with each cell the half-line from org along dir
    // passes, in order; false when it misses the grid.
    template <class Visit>
    bool Walk(const GxVec3 &org, const GxVec3 &dir, Visit visit) const;
};

#endif
