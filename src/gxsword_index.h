// gxsword_index.h -- two indexes of the polygon slasher that answer what a
// walk over its lists would, without the walk: the record of the new-vertex
// log at a position (GxSwordLogIndex) and the places that hold an id, for
// renaming every logged vertex in turn (GxSwordIdRenamer).
#ifndef GXSWORD_INDEX_H
#define GXSWORD_INDEX_H

#include "gxgeometry.h"
#include "gxhash.h"

#include <cstdint>
#include <vector>

class GxSword;
class GxSwordNewVertexLog;

// The records of a new-vertex log on a grid of cells twice GxTolerance wide,
// so that a position is compared only with the records in the 27 cells
// around it. Which record comes back is the one a walk from the log's start
// would find first. A position the grid cannot place (a coordinate not
// finite, or some 1e18 cells out), or a tolerance that is not a positive
// length, falls back to the walk. A change of GxTolerance rebuilds the grid
// at the next look-up.
class GxSwordLogIndex {
public:
    // No records.
    GxSwordLogIndex();
    GxSwordLogIndex(const GxSwordLogIndex &) = delete;
    GxSwordLogIndex &operator=(const GxSwordLogIndex &) = delete;

    // Forgets every record.
    void Clear();
    // Adds rec as the log's next record; it must stay alive, its position
    // unchanged, until Clear.
    void Add(GxSwordNewVertexLog *rec);
    // The earliest added record whose position equals p (GxVec3 ==), or null.
    const GxSwordNewVertexLog *Find(const GxVec3 &p);

private:
    struct Entry {
        GxSwordNewVertexLog *rec;
        int next; // the previous entry of the same grid key, -1 at the end
    };

    std::vector<Entry> entries; // in log order
    GxHashTable<int> heads;     // grid key -> latest entry with that key
    double cellEdge;            // 0 when there is no grid

    void Place(int k);
    void Rebuild();
    const GxSwordNewVertexLog *Walk(const GxVec3 &p) const;
    void NeighbourRange(const GxVec3 &p, const std::int64_t c[3], std::int64_t lo[3], std::int64_t hi[3]) const;
    void LowerToEarliest(int &best, unsigned int key, const GxVec3 &p) const;
};

// Renames ids in a sword as UpdateVertexId does, one rename after another,
// but finds where an id occurs through an index made once over every id of
// the pieces and the log, so that each rename costs only the places it
// changes. The sword must not otherwise change while the renamer is used.
class GxSwordIdRenamer {
public:
    // Indexes every id of the sword's pieces and log.
    explicit GxSwordIdRenamer(GxSword &sword);
    GxSwordIdRenamer(const GxSwordIdRenamer &) = delete;
    GxSwordIdRenamer &operator=(const GxSwordIdRenamer &) = delete;

    // Every occurrence of id from, in the pieces' id lists and the log
    // records' three id fields, becomes to (as sword.UpdateVertexId); GXOK.
    GXRESULT Rename(int from, int to);

private:
    struct Place {
        int *id;
        int next; // the next place holding the same id, -1 at the end
    };
    struct Chain {
        int head;
        int tail;
    };

    std::vector<Place> places;
    GxHashTable<Chain> chains; // id -> the places holding it

    void Note(int *id);
};

#endif
