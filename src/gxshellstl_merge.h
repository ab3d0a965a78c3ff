// gxshellstl_merge.h -- the corner merger of STL reading: gives each corner
// of a file the vertex that an unbalanced k-d tree of the vertices made so far
// (in creation order) would report first in the corner's half-open tolerance
// box, or a new vertex when the box holds none, without building that tree.
#ifndef GXSHELLSTL_MERGE_H
#define GXSHELLSTL_MERGE_H

#include <cstdint>
#include <vector>

#include "gxgeometry.h"
#include "gxmemory.h"

// Index of the points created by one reading. Which points exist does not
// depend on which of several candidates a corner takes, so a hash grid
// answers "is there a point in the box" exactly. When a box holds two or
// more points, the one the tree reports first depends on the tree's shape;
// the corner keeps its first candidate for now and the choice is settled
// by Resolve, which walks the tree's cells once for all such corners.
class GxStlCornerMerger {
public:
    // Box half-width t (GxTolerance at the start of the reading); about
    // expectedPoints points are expected (only a sizing hint).
    GxStlCornerMerger(double t, long expectedPoints);

    // The grid key of the box around p: what Prefetch and Find take, so
    // that it is worked out once per corner.
    std::uint32_t Key(const GxVec3 &p) const;
    // The candidates of the box around p (whose key is key), in creation
    // order, into found. May move a crowded cell's points into the finer
    // index, which changes no answer.
    void Find(const GxVec3 &p, std::uint32_t key, std::vector<int> &found);
    // Hints that the cell of key will be read soon: stage 0 fetches its
    // slot, stage 1 (a little later) its first entry. Changes nothing.
    void Prefetch(std::uint32_t key, int stage) const;
    // The first point listed in the cell of key (most often the one a
    // corner there will take), -1 when none; for fetching ahead only.
    int FirstListed(std::uint32_t key) const;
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
    // A grid cell, found by the 32-bit hash of its three numbers; cells
    // whose hashes coincide share one list, which the exact box test sorts
    // out.
    struct Slot {
        std::uint32_t hash;
        int head; // first entry or block of the cell; freeHead, crowdedHead
    };
    static const int freeHead = -1;
    // A cell whose points have moved to the finer grid.
    static const int crowdedHead = -2;
    // A point listed in one of the coarse cells its reach touches.
    struct Entry {
        GxVec3 p;
        int point;
        int next; // next entry of the same cell, -1 at the end
    };
    // Up to blockSize points of one fine cell, read in one sweep.
    static const int blockSize = 4;
    struct Block {
        int n;
        int next; // next block of the same cell, -1 at the end
        int point[blockSize];
        GxVec3 p[blockSize];
    };
    // The big tables are sized once, filled at random and dropped whole.
    template <class T>
    using Table = std::vector<T, GxLargeBlockAllocator<T>>;

    // The cells of a hash grid of one edge (1/inv), by open addressing.
    struct Cells {
        double inv = 0.0;
        Table<Slot> slots; // open addressing, power-of-two size
        std::size_t nUsed = 0;
        // At most this many quarters of the slots in use.
        std::size_t maxQuarters = 3;

        std::int64_t Cell(double x) const;
        std::uint32_t Key(const GxVec3 &p) const;
        std::size_t SlotOf(std::uint32_t hash) const;
        void Grow();
        // The cells k0..k1 that the reach of p meets; false when they span
        // too many on an axis (only when a bound overflows or rounds far).
        bool Reach(const GxVec3 &p, double reach, std::int64_t k0[3], std::int64_t k1[3]) const;
        // Calls f(slot) for the slot of each cell k0..k1, a free slot taken
        // for the cell first.
        template <class F>
        void ForEach(const std::int64_t k0[3], const std::int64_t k1[3], F f);
    };

    double t;
    // Grid of cell edge 16t, which holds few points per cell on ordinary
    // meshes. Each point is listed in every cell that a corner whose box
    // holds it can lie in, so a query reads one cell. gridOk is false when
    // the edge or its inverse is not a usable finite number; then, like
    // points whose reach overflows, all points are listed in `wide` and
    // scanned by every query.
    bool gridOk;
    Cells coarse;
    Table<Entry> entries;
    // Corners crowded within a few tolerances put many points in one
    // coarse cell; a cell whose scan reads more than a few dozen entries
    // has its points moved to a grid of edge 2t (fine), which then also
    // takes every later point whose reach meets that cell. There each point
    // is listed once, in blocks, and a query reads the few cells its box
    // meets, so that a crowd is read with few jumps. fineOk is false when
    // the fine edge's inverse overflows; crowded cells then stay as they
    // are.
    bool fineOk;
    Cells fine;
    std::vector<Block> blocks;
    std::vector<char> inFine; // by point: listed in fine
    Table<GxVec3> pos;
    std::vector<int> wide;
    std::vector<int> ambiguousStart; // start of each corner's candidates
    std::vector<int> ambiguousList;

    void FindFine(const double lo[3], const double hi[3], std::vector<int> &found) const;
    void Crowd(std::size_t slot);
    void ListFine(int id);
    void Box(const GxVec3 &p, double lo[3], double hi[3]) const;
};

#endif
