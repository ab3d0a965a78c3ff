// gxshell_boxgrid.h -- GxBoxGrid, the broad phase of the shell queries that
// compare one item with many: a uniform grid over a set of axis-aligned
// boxes that lists the boxes a query box overlaps or a ray passes through.
#ifndef GXSHELL_BOXGRID_H
#define GXSHELL_BOXGRID_H

#include "gxgeometry.h"

#include <cstddef>
#include <vector>

// A uniform grid of about as many cells as boxes over the boxes' union,
// each box listed in every cell it covers. Boxes with a coordinate that is
// not finite are kept apart and listed by every query. The boxes are copied.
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
    std::vector<std::size_t> start;
    std::vector<long> items, always;
    std::vector<unsigned int> stamp;
    unsigned int round;

    std::size_t Cell(int x, int y, int z) const
    {
        return static_cast<std::size_t>(x) +
               static_cast<std::size_t>(n[0]) * (static_cast<std::size_t>(y) + static_cast<std::size_t>(n[1]) * z);
    }
    // Cell index of v along axis a (clamped into the grid).
    int Index(double v, int a) const;
    // Index ranges of the box; false when it is not finite.
    bool Range(int r[6], const GxVec3 &blo, const GxVec3 &bhi) const;
    // A new round of marks.
    void NextRound();
    // Appends the unmarked items of cell c, marking them.
    void Collect(std::vector<long> &out, std::size_t c);
};

#endif
