// gxsword_index.cpp -- the indexes of the polygon slasher: the grid of the
// new-vertex log's positions and the renamer of ids.
#include "gxsword_index.h"

#include "gxsword.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Cell numbers beyond this size (in cell edges) are not placed on the grid,
// so that a neighbour's number stays exact and in range. Out there the
// doubles lie hundreds of cell edges apart, so a point the grid cannot place
// equals no point it can place.
const double maxCellNumber = 1e18;

// The cell numbers of p on a grid of edge `edge`; false when a coordinate
// is not finite or too far out.
bool CellOf(const GxVec3 &p, double edge, std::int64_t cell[3])
{
    for (int k = 0; k < 3; k++) {
        const double s = p[k] / edge;
        if (!(std::fabs(s) < maxCellNumber)) {
            return false;
        }
        cell[k] = static_cast<std::int64_t>(std::floor(s));
    }
    return true;
}

// The grid key of a cell. Cells whose keys coincide share one chain of
// entries, which only lengthens the comparison.
unsigned int KeyOf(std::int64_t x, std::int64_t y, std::int64_t z)
{
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL;
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL;
    return static_cast<unsigned int>(h ^ (h >> 32));
}

// Edge of the grid cells for the current tolerance: twice GxTolerance, so
// that two equal points (closer than GxTolerance) lie in the same or in
// neighbouring cells however the divisions round; 0 when no grid can hold
// that tolerance.
double CellEdgeNow()
{
    const double edge = 2.0 * GxTolerance;
    return (edge > 0.0 && std::isfinite(edge)) ? edge : 0.0;
}

} // namespace

// ---------------------------------------------------------------- log index

GxSwordLogIndex::GxSwordLogIndex() : heads(1), cellEdge(CellEdgeNow()) {}

void GxSwordLogIndex::Clear()
{
    if (entries.empty()) {
        return;
    }
    entries.clear();
    heads.CleanUp();
}

void GxSwordLogIndex::Add(GxSwordNewVertexLog *rec)
{
    entries.push_back(Entry{rec, -1});
    Place(static_cast<int>(entries.size()) - 1);
}

// Puts entry k on the grid when the grid can place it.
void GxSwordLogIndex::Place(int k)
{
    std::int64_t c[3];
    if (cellEdge == 0.0 || !CellOf(entries[k].rec->position, cellEdge, c)) {
        return;
    }
    const unsigned int key = KeyOf(c[0], c[1], c[2]);
    int head = -1;
    heads.FindElement(head, key);
    entries[k].next = head;
    heads.UpdateElement(key, k);
}

// Places every entry again on a grid for the current tolerance.
void GxSwordLogIndex::Rebuild()
{
    heads.CleanUp();
    cellEdge = CellEdgeNow();
    for (int k = 0; k < static_cast<int>(entries.size()); k++) {
        Place(k);
    }
}

// The first entry, in log order, at p.
const GxSwordNewVertexLog *GxSwordLogIndex::Walk(const GxVec3 &p) const
{
    for (const Entry &e : entries) {
        if (e.rec->position == p) {
            return e.rec;
        }
    }
    return nullptr;
}

const GxSwordNewVertexLog *GxSwordLogIndex::Find(const GxVec3 &p)
{
    if (CellEdgeNow() != cellEdge) {
        Rebuild();
    }
    std::int64_t c[3];
    if (cellEdge == 0.0 || !CellOf(p, cellEdge, c)) {
        return Walk(p);
    }
    // The earliest equal entry among those of the neighbouring cells that
    // a point equal to p can lie in.
    std::int64_t lo[3], hi[3];
    NeighbourRange(p, c, lo, hi);
    int best = -1;
    for (std::int64_t x = lo[0]; x <= hi[0]; x++) {
        for (std::int64_t y = lo[1]; y <= hi[1]; y++) {
            for (std::int64_t z = lo[2]; z <= hi[2]; z++) {
                LowerToEarliest(best, KeyOf(x, y, z), p);
            }
        }
    }
    return (best < 0) ? nullptr : entries[best].rec;
}

// The cells, among those next to p's cell c (c included), that a point
// equal to p can lie in, axis by axis. An equal point differs from p by less
// than the tolerance in each coordinate, but for the rounding of the
// squared distance (a few units in the last place while the squared
// tolerance is a normal number); p shifted by 1.01 tolerances either way
// bounds it from below and above, as long as the shift is not blurred by
// p's rounding (the tolerance above a thousand units in the last place of
// p), and rounding keeps the order of the cell numbers. Elsewhere every
// neighbour is kept.
void GxSwordLogIndex::NeighbourRange(const GxVec3 &p, const std::int64_t c[3], std::int64_t lo[3],
                                     std::int64_t hi[3]) const
{
    const double reach = 1.01 * GxTolerance;
    const bool normalSquare = GxToleranceSquare() >= std::numeric_limits<double>::min();
    for (int k = 0; k < 3; k++) {
        lo[k] = c[k] - 1;
        hi[k] = c[k] + 1;
        const double below = (p[k] - reach) / cellEdge;
        const double above = (p[k] + reach) / cellEdge;
        if (!normalSquare || !(GxTolerance > 1000.0 * std::fabs(p[k]) * std::numeric_limits<double>::epsilon()) ||
            !(std::fabs(below) < maxCellNumber) || !(std::fabs(above) < maxCellNumber)) {
            continue;
        }
        lo[k] = std::max(lo[k], static_cast<std::int64_t>(std::floor(below)));
        hi[k] = std::min(hi[k], static_cast<std::int64_t>(std::floor(above)));
    }
}

// Lowers best (-1: none yet) to the earliest entry at p of the grid key.
void GxSwordLogIndex::LowerToEarliest(int &best, unsigned int key, const GxVec3 &p) const
{
    int k = -1;
    heads.FindElement(k, key);
    for (; k >= 0; k = entries[k].next) {
        if ((best < 0 || k < best) && entries[k].rec->position == p) {
            best = k;
        }
    }
}

// ---------------------------------------------------------------- renamer

GxSwordIdRenamer::GxSwordIdRenamer(GxSword &sword) : chains(1)
{
    sword.DropWalk();
    for (GxSword::PieceNode *piece = sword.plgList; piece != nullptr; piece = piece->Next()) {
        int *ids = piece->vtxId.GetEditableArray();
        const long n = piece->vtxId.GetN();
        for (long i = 0; i < n; i++) {
            Note(&ids[i]);
        }
    }
    for (GxSword::LogNode *rec = sword.logList; rec != nullptr; rec = rec->Next()) {
        Note(&rec->edgeId1);
        Note(&rec->edgeId2);
        Note(&rec->newId);
    }
}

// Adds the place id to the chain of the id it holds.
void GxSwordIdRenamer::Note(int *id)
{
    const int k = static_cast<int>(places.size());
    places.push_back(Place{id, -1});
    const unsigned int key = static_cast<unsigned int>(*id);
    Chain ch{k, k};
    if (chains.FindElement(ch, key) == GXOK) {
        places[ch.tail].next = k;
        ch.tail = k;
    }
    chains.UpdateElement(key, ch);
}

GXRESULT GxSwordIdRenamer::Rename(int from, int to)
{
    Chain moved{-1, -1};
    if (from == to || chains.FindElement(moved, static_cast<unsigned int>(from)) != GXOK) {
        return GXOK;
    }
    for (int k = moved.head; k >= 0; k = places[k].next) {
        *places[k].id = to;
    }
    chains.DeleteElementIfExist(static_cast<unsigned int>(from));
    // The renamed places join the chain of their new id, so that a later
    // rename of that id finds them too.
    Chain ch{-1, -1};
    if (chains.FindElement(ch, static_cast<unsigned int>(to)) == GXOK) {
        places[ch.tail].next = moved.head;
        moved.head = ch.head;
    }
    chains.UpdateElement(static_cast<unsigned int>(to), moved);
    return GXOK;
}
