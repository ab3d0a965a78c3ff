// gxshellstl_merge.h -- the corner merger of STL reading: gives each corner
// of a file the vertex that an unbalanced k-d tree of the vertices made so far
// (in creation order) would report first in the corner's half-open tolerance
// box, or a new vertex when the box holds none, without building that tree.
#ifndef GXSHELLSTL_MERGE_H
#define GXSHELLSTL_MERGE_H

#include <cstdint>
#include <vector>

#include "gxgeometry.h"

// Index of the points created by one reading. Which points exist does not
// depend on which of several candidates a corner takes, so a hash grid
// answers "is there a point in the box" exactly. When a box holds two or
// more points, the one the tree reports first depends on the tree's shape;
// the corner keeps its first candidate for now and the choice is settled
// by Resolve, which walks the tree's cells once for all such corners.
class GxStlCornerMerger {
public:
    // Box half-width t (GxTolerance at the start of the reading).
    explicit GxStlCornerMerger(double t);

    // The candidates of the box around p, in creation order, into found.
    void Find(const GxVec3 &p, std::vector<int> &found) const;
    // Records a new point at p; returns its number (creation order).
    int AddPoint(const GxVec3 &p);
    // Records that a corner had the candidates found (two or more) and gets
    // the ticket under which Resolve answers for it.
    long AddAmbiguous(const std::vector<int> &found);
    long NumAmbiguous() const { return static_cast<long>(ambiguousStart.size()); }
    // For every recorded corner, the candidate the tree reports first.
    void Resolve(std::vector<int> &choice) const;
    long NumPoint() const { return static_cast<long>(pos.size()); }

private:
    struct Slot {
        std::int64_t key[3];
        int head; // first point of the cell, -1 for a free slot
    };

    double t;
    // Grid: cell edge 4t; gridOk false when the edge or its inverse is not
    // a usable finite number (then one list holds every point).
    bool gridOk;
    double inv;
    std::vector<GxVec3> pos;
    std::vector<int> next;      // next point of the same cell, -1 at the end
    std::vector<Slot> slots;    // open addressing, power-of-two size
    std::size_t nUsed;
    int allHead;                // the single list when the grid is off
    std::vector<int> ambiguousStart; // start of each corner's candidates
    std::vector<int> ambiguousList;

    std::int64_t Cell(double x) const;
    std::size_t SlotOf(const std::int64_t k[3]) const;
    void Grow();
    void Box(const GxVec3 &p, double lo[3], double hi[3]) const;
};

#endif
