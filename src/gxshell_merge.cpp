// gxshell_merge.cpp -- merging the shell's coincident vertices block by
// block through a temporary lattice (and the rewiring of frozen polygons
// that every merge of vertices does), and the polygons that a segment or a
// ray crosses, with their crossing points, optionally narrowed by a lattice.
#include "gxshell.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "gxadvgeometryx.h"
#include "gxclip.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"
#include "gxshelllattice.h"

namespace {

// Buckets of the merge lattice's polygon table.
const int mergeLatticeHashSize = 16384;
// Largest polygon the ray crossings can test.
const long rayPolygonRoom = 256;
// Groups up to this size are compared pair by pair; larger ones through a
// grid of cells.
const long smallGroup = 16;
// The cells of that grid: at most 2^20 + 1 along an axis (an index packs
// into 21 bits), and none narrower than the tolerance with room for
// rounding, so that two equal points lie in one cell or in neighbouring
// ones.
const int cellBits = 21;
const double maxCellSpan = 1048576.0;
const double cellRoom = 1.0 + 1.0 / 1024.0;

bool IsFinite(const GxVec3 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Whether every two points of the box lo-hi are equal: no difference of
// two of them exceeds the box's sides, and rounding keeps that order
// through the squares and their sum.
bool AllEqualWithin(const GxVec3 &lo, const GxVec3 &hi)
{
    return (hi == lo) == GXTRUE;
}

// Whether no point of box a can equal one of box b: the gap between the
// boxes bounds every difference from below, as the sides do from above.
bool BoxesApart(const GxVec3 &aLo, const GxVec3 &aHi, const GxVec3 &bLo, const GxVec3 &bHi)
{
    GxVec3 gap;
    for (int k = 0; k < 3; ++k) {
        gap[k] = std::max({0.0, aLo[k] - bHi[k], bLo[k] - aHi[k]});
    }
    return (gap == GxVec3(0.0, 0.0, 0.0)) != GXTRUE;
}

// The vertex mapping of one merge, by raw slot index: each vertex's current
// target, which only ever moves to a smaller slot.
class MergeMap {
public:
    explicit MergeMap(const GxShell &shl)
    {
        for (GxShellVertexHandle v : shl.AllVertex()) {
            const std::size_t i = static_cast<std::size_t>(v.GetRawIndex());
            if (i >= target.size()) {
                target.resize(i + 1);
            }
            target[i] = v;
        }
    }
    bool Covers(GxShellVertexHandle v) const
    {
        return v.GetRawIndex() >= 0 && static_cast<std::size_t>(v.GetRawIndex()) < target.size();
    }
    GxShellVertexHandle &Of(GxShellVertexHandle v) { return target[static_cast<std::size_t>(v.GetRawIndex())]; }
    // Moved away from itself.
    bool Moved(GxShellVertexHandle v) { return Covers(v) && Of(v) != v; }
    // The end of v's chain: the vertex reached that maps to itself.
    GxShellVertexHandle Final(GxShellVertexHandle v)
    {
        while (Of(v) != v) {
            v = Of(v);
        }
        return v;
    }
    // The rule for one pair of equal vertices, a listed before b: the one
    // whose target has the larger slot takes the other's target.
    void Pair(GxShellVertexHandle a, GxShellVertexHandle b)
    {
        const GxShellVertexHandle ma = Of(a), mb = Of(b);
        if (ma < mb) {
            Of(b) = ma;
        } else {
            Of(a) = mb;
        }
    }

private:
    std::vector<GxShellVertexHandle> target;
};

// Gives the listed vertices the targets that the pair rule applied to every
// pair k < l of them whose positions are equal, in the order (k, l) of a
// double loop, would give, in time about linear in the vertices where
// equal ones come in clusters.
//
// A large group is sorted into cells no narrower than the tolerance; cells
// joined by an equal pair form parts that no equal pair leaves. A part
// whose box is small enough for all its points to be equal ends, as the
// rule ends any such set, on its first vertex. In the other parts the rule
// is followed row by row (vertex k against its equal successors), with the
// vertices at one exact position taken as a run: listed in slot order,
// their targets never rise along the run once a row has reached it, so a
// row lowers only a leading stretch of a run and stops at the first target
// already as low.
class GroupMerger {
public:
    // Each vertex is listed in one group only and still maps to itself. A
    // group not listed in slot order is compared pair by pair.
    void Merge(MergeMap &map, const GxShell &shl, long n, const GxShellVertexHandle list[])
    {
        pos.resize(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            shl.GetVertexPosition(pos[static_cast<std::size_t>(i)], list[i]);
        }
        bool inSlotOrder = true;
        for (long i = 1; i < n && inSlotOrder; ++i) {
            inSlotOrder = list[i - 1] < list[i];
        }
        if (n <= smallGroup || !inSlotOrder) {
            PairByPair(map, n, list);
            return;
        }
        // When even one point is not equal to itself, no two are.
        if (!(GxToleranceSquare() > 0.0) || !SortIntoCells(n)) {
            return;
        }
        target.resize(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            target[static_cast<std::size_t>(i)] = i;
        }
        JoinCells();
        if (SettleClusters()) {
            FollowRule();
        }
        for (long i = 0; i < n; ++i) {
            const long t = target[static_cast<std::size_t>(i)];
            if (t != i) {
                map.Of(list[i]) = list[t];
            }
        }
    }

private:
    struct Cell {
        std::uint64_t key;
        // Its exact positions: classes first to end - 1.
        long firstClass, endClass;
        GxVec3 lo, hi;
        // Whether it is part of a part that follows the rule row by row.
        bool byRule;
    };
    struct Head {
        // The run still to visit: order[at] to order[end - 1].
        long at, end;
    };

    std::vector<GxVec3> pos;
    std::vector<std::uint64_t> key;
    // The finite points by cell, then position, then list index; class c
    // (one exact position) is order[classStart[c]] to
    // order[classStart[c + 1] - 1], by list index.
    std::vector<long> order, classStart, classOf, at;
    std::vector<Cell> cells;
    std::vector<long> parent, cellOfClass;
    // Per part (by root cell): box, first vertex, all cells all equal.
    std::vector<GxVec3> partLo, partHi;
    std::vector<long> partFirst;
    std::vector<char> partTight;
    std::vector<Head> heads;
    // The target of each listed vertex, as a list index.
    std::vector<long> target;

    void PairByPair(MergeMap &map, long n, const GxShellVertexHandle list[])
    {
        for (long k = 0; k < n; ++k) {
            for (long l = k + 1; l < n; ++l) {
                if (pos[k] == pos[l]) {
                    map.Pair(list[k], list[l]);
                }
            }
        }
    }

    static int Axis(std::uint64_t k, int a) { return static_cast<int>((k >> (cellBits * a)) & ((1u << cellBits) - 1)); }
    static std::uint64_t Pack(const int c[3])
    {
        return static_cast<std::uint64_t>(c[0]) | static_cast<std::uint64_t>(c[1]) << cellBits |
               static_cast<std::uint64_t>(c[2]) << (2 * cellBits);
    }
    // The cell of the key, or -1.
    long FindCell(std::uint64_t k, long from) const
    {
        const auto it = std::lower_bound(cells.begin() + from, cells.end(), k,
                                         [](const Cell &c, std::uint64_t v) { return c.key < v; });
        return it != cells.end() && it->key == k ? static_cast<long>(it - cells.begin()) : -1;
    }
    // Calls f with each cell next to cell c (offsets -1 to 1 on each axis),
    // with c itself when self is set, and only those after c in key order
    // when forward is set.
    template <class F>
    void ForNeighbours(long c, bool self, bool forward, F f) const
    {
        const std::uint64_t k = cells[static_cast<std::size_t>(c)].key;
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const bool after = dz > 0 || (dz == 0 && (dy > 0 || (dy == 0 && dx > 0)));
                    const bool same = dx == 0 && dy == 0 && dz == 0;
                    if ((same && !self) || (!same && forward && !after)) {
                        continue;
                    }
                    const int n[3] = {Axis(k, 0) + dx, Axis(k, 1) + dy, Axis(k, 2) + dz};
                    if (n[0] < 0 || n[1] < 0 || n[2] < 0) {
                        continue;
                    }
                    const long d = same ? c : FindCell(Pack(n), after ? c + 1 : 0);
                    if (d >= 0) {
                        f(d);
                    }
                }
            }
        }
    }
    const GxVec3 &ClassPos(long c) const
    {
        return pos[static_cast<std::size_t>(order[static_cast<std::size_t>(classStart[static_cast<std::size_t>(c)])])];
    }

    // Sorts the finite points into cells and exact positions; false when
    // fewer than two are finite (a point that is not finite equals nothing).
    bool SortIntoCells(long n)
    {
        order.clear();
        for (long i = 0; i < n; ++i) {
            if (IsFinite(pos[static_cast<std::size_t>(i)])) {
                order.push_back(i);
            }
        }
        if (order.size() < 2) {
            return false;
        }
        GxVec3 lo = pos[static_cast<std::size_t>(order[0])], hi = lo;
        for (long i : order) {
            const GxVec3 &p = pos[static_cast<std::size_t>(i)];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
        const double edge = GxGreater(std::fabs(GxTolerance) * cellRoom, (hi - lo).GetLongestDimension() / maxCellSpan);
        key.resize(static_cast<std::size_t>(n));
        for (long i : order) {
            int c[3] = {0, 0, 0};
            for (int a = 0; a < 3 && std::isfinite(edge); ++a) {
                c[a] = static_cast<int>(
                    std::min(std::floor((pos[static_cast<std::size_t>(i)][a] - lo[a]) / edge), maxCellSpan));
            }
            key[static_cast<std::size_t>(i)] = Pack(c);
        }
        std::sort(order.begin(), order.end(), [this](long a, long b) {
            const GxVec3 &pa = pos[static_cast<std::size_t>(a)], &pb = pos[static_cast<std::size_t>(b)];
            const std::uint64_t ka = key[static_cast<std::size_t>(a)], kb = key[static_cast<std::size_t>(b)];
            if (ka != kb) {
                return ka < kb;
            }
            for (int k = 0; k < 3; ++k) {
                if (pa[k] != pb[k]) {
                    return pa[k] < pb[k];
                }
            }
            return a < b;
        });
        classStart.clear();
        cells.clear();
        classOf.resize(static_cast<std::size_t>(n));
        at.resize(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < order.size(); ++k) {
            const long i = order[k];
            const GxVec3 &p = pos[static_cast<std::size_t>(i)];
            const bool newCell = k == 0 || key[static_cast<std::size_t>(i)] != cells.back().key;
            const GxVec3 &q = pos[static_cast<std::size_t>(order[k == 0 ? 0 : k - 1])];
            if (newCell || p.x() != q.x() || p.y() != q.y() || p.z() != q.z()) {
                classStart.push_back(static_cast<long>(k));
            }
            const long c = static_cast<long>(classStart.size()) - 1;
            if (newCell) {
                cells.push_back(Cell{key[static_cast<std::size_t>(i)], c, c + 1, p, p, false});
            }
            Cell &cell = cells.back();
            cell.endClass = c + 1;
            for (int a = 0; a < 3; ++a) {
                cell.lo[a] = std::min(cell.lo[a], p[a]);
                cell.hi[a] = std::max(cell.hi[a], p[a]);
            }
            classOf[static_cast<std::size_t>(i)] = c;
            at[static_cast<std::size_t>(i)] = static_cast<long>(k);
        }
        classStart.push_back(static_cast<long>(order.size()));
        return true;
    }

    long Root(long c)
    {
        while (parent[static_cast<std::size_t>(c)] != c) {
            parent[static_cast<std::size_t>(c)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(c)])];
            c = parent[static_cast<std::size_t>(c)];
        }
        return c;
    }

    // Whether a point of cell a equals one of cell b.
    bool Meet(const Cell &a, const Cell &b) const
    {
        if (BoxesApart(a.lo, a.hi, b.lo, b.hi)) {
            return false;
        }
        for (long c = a.firstClass; c < a.endClass; ++c) {
            for (long d = b.firstClass; d < b.endClass; ++d) {
                if (ClassPos(c) == ClassPos(d)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Joins neighbouring cells that hold an equal pair into parts.
    void JoinCells()
    {
        parent.resize(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            parent[c] = static_cast<long>(c);
        }
        for (long c = 0; c < static_cast<long>(cells.size()); ++c) {
            ForNeighbours(c, false, true, [this, c](long d) {
                const long rc = Root(c), rd = Root(d);
                if (rc != rd && Meet(cells[static_cast<std::size_t>(c)], cells[static_cast<std::size_t>(d)])) {
                    parent[static_cast<std::size_t>(std::max(rc, rd))] = std::min(rc, rd);
                }
            });
        }
    }

    // Ends every part whose points are all equal on its first vertex and
    // marks the cells of the others; true when there are such others.
    bool SettleClusters()
    {
        const std::size_t nCell = cells.size();
        partLo.resize(nCell);
        partHi.resize(nCell);
        partFirst.resize(nCell);
        partTight.resize(nCell);
        for (std::size_t c = 0; c < nCell; ++c) {
            const std::size_t r = static_cast<std::size_t>(Root(static_cast<long>(c)));
            const Cell &cell = cells[c];
            // A class's first member is its smallest.
            long first = order[static_cast<std::size_t>(classStart[static_cast<std::size_t>(cell.firstClass)])];
            for (long k = cell.firstClass + 1; k < cell.endClass; ++k) {
                first = std::min(first, order[static_cast<std::size_t>(classStart[static_cast<std::size_t>(k)])]);
            }
            const bool tight = AllEqualWithin(cell.lo, cell.hi);
            if (r == c) {
                partLo[r] = cell.lo;
                partHi[r] = cell.hi;
                partFirst[r] = first;
                partTight[r] = tight;
                continue;
            }
            for (int a = 0; a < 3; ++a) {
                partLo[r][a] = std::min(partLo[r][a], cell.lo[a]);
                partHi[r][a] = std::max(partHi[r][a], cell.hi[a]);
            }
            partFirst[r] = std::min(partFirst[r], first);
            partTight[r] = partTight[r] && tight;
        }
        bool rest = false;
        for (std::size_t c = 0; c < nCell; ++c) {
            const std::size_t r = static_cast<std::size_t>(Root(static_cast<long>(c)));
            Cell &cell = cells[c];
            if (!partTight[r] || !AllEqualWithin(partLo[r], partHi[r])) {
                cell.byRule = true;
                rest = true;
                continue;
            }
            for (long k = classStart[static_cast<std::size_t>(cell.firstClass)];
                 k < classStart[static_cast<std::size_t>(cell.endClass)]; ++k) {
                target[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = partFirst[r];
            }
        }
        return rest;
    }

    // Follows the rule row by row through the parts whose cells are marked.
    void FollowRule()
    {
        const long nClass = static_cast<long>(classStart.size()) - 1;
        cellOfClass.resize(static_cast<std::size_t>(nClass));
        for (long c = 0; c < static_cast<long>(cells.size()); ++c) {
            for (long k = cells[static_cast<std::size_t>(c)].firstClass;
                 k < cells[static_cast<std::size_t>(c)].endClass; ++k) {
                cellOfClass[static_cast<std::size_t>(k)] = c;
            }
        }

        // Heads ordered so that the one at the smallest list index is on
        // top of the heap.
        const auto later = [this](const Head &a, const Head &b) {
            return order[static_cast<std::size_t>(a.at)] > order[static_cast<std::size_t>(b.at)];
        };
        for (long k = 0; k < static_cast<long>(target.size()); ++k) {
            if (!IsFinite(pos[static_cast<std::size_t>(k)])) {
                continue;
            }
            const long c = classOf[static_cast<std::size_t>(k)];
            const long cell = cellOfClass[static_cast<std::size_t>(c)];
            if (!cells[static_cast<std::size_t>(cell)].byRule) {
                continue;
            }
            // The successors of k equal to it: the rest of its own class
            // and the later members of each equal class, found anew for
            // each row (kept, they could take the square of the classes).
            heads.clear();
            const long ownEnd = classStart[static_cast<std::size_t>(c) + 1];
            if (at[static_cast<std::size_t>(k)] + 1 < ownEnd) {
                heads.push_back(Head{at[static_cast<std::size_t>(k)] + 1, ownEnd});
            }
            ForNeighbours(cell, true, false, [this, c, k](long d) {
                for (long e = cells[static_cast<std::size_t>(d)].firstClass;
                     e < cells[static_cast<std::size_t>(d)].endClass; ++e) {
                    if (e == c || ClassPos(c) != ClassPos(e)) {
                        continue;
                    }
                    const auto first = order.begin() + classStart[static_cast<std::size_t>(e)];
                    const auto end = order.begin() + classStart[static_cast<std::size_t>(e) + 1];
                    const auto from = std::upper_bound(first, end, k);
                    if (from != end) {
                        heads.push_back(
                            Head{static_cast<long>(from - order.begin()), static_cast<long>(end - order.begin())});
                    }
                }
            });
            std::make_heap(heads.begin(), heads.end(), later);
            // Vertex k's target, lowered along its successors in list
            // order; each lowers to it in turn the targets above it.
            long m = target[static_cast<std::size_t>(k)];
            while (!heads.empty()) {
                std::pop_heap(heads.begin(), heads.end(), later);
                Head h = heads.back();
                heads.pop_back();
                // This class's run up to the next successor of another one.
                long stop = h.end;
                if (!heads.empty()) {
                    const long next = order[static_cast<std::size_t>(heads.front().at)];
                    stop = static_cast<long>(std::lower_bound(order.begin() + h.at, order.begin() + h.end, next) -
                                             order.begin());
                }
                for (long q = h.at;
                     q < stop && target[static_cast<std::size_t>(order[static_cast<std::size_t>(q)])] > m; ++q) {
                    target[static_cast<std::size_t>(order[static_cast<std::size_t>(q)])] = m;
                }
                m = target[static_cast<std::size_t>(order[static_cast<std::size_t>(stop - 1)])];
                if (stop < h.end) {
                    heads.push_back(Head{stop, h.end});
                    std::push_heap(heads.begin(), heads.end(), later);
                }
            }
            target[static_cast<std::size_t>(k)] = m;
        }
    }
};

} // namespace

GXRESULT GxShell::DeleteVertexAtTheSamePosition(int &nDeleted, int nx, int ny, int nz)
{
    for (GxShellVertexHandle v : AllVertex()) {
        AddVertexMapping(v, v);
    }
    MergeMap map(*this);
    GroupMerger merger;

    nx = GxGreater(nx, 1);
    ny = GxGreater(ny, 1);
    nz = GxGreater(nz, 1);
    GxShellLattice ltc(mergeLatticeHashSize);
    GxLoopCounter counter;
    // The lattice only sorts positions into blocks here, so a model too
    // large for the lattice's tolerance check is merged as one group,
    // without the lattice's refusal in the log.
    if (GxResolvesTolerance(GetLargestCoordinate()) && ltc.SetDomain(*this, nx, ny, nz) == GXOK) {
        counter.BeginCounter(static_cast<long>(nx) * static_cast<long>(ny) * static_cast<long>(nz));
        for (long z = 0; z < nz; ++z) {
            for (long y = 0; y < ny; ++y) {
                for (long x = 0; x < nx; ++x) {
                    counter.Increment();
                    const GxShellLatticeElem *cell = ltc.GetBlock(x, y, z);
                    if (cell && cell->vtxList.GetN() > 1) {
                        merger.Merge(map, *this, cell->vtxList.GetN(), cell->vtxList.GetArray());
                    }
                }
            }
        }
    } else {
        // No lattice (all vertices at one point give it no room): the whole
        // shell is one group, compared by the same rule.
        std::vector<GxShellVertexHandle> all;
        all.reserve(static_cast<std::size_t>(GetNumVertex()));
        for (GxShellVertexHandle v : AllVertex()) {
            all.push_back(v);
        }
        counter.BeginCounter(1);
        counter.Increment();
        merger.Merge(map, *this, static_cast<long>(all.size()), all.data());
    }
    counter.EndCounter();

    counter.BeginCounter(GetNumPolygon());
    GxArray<GxShellVertexHandle, 16> list;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Increment();
        const GxShellPolygon *p = plg[h];
        const long n = p->GetNumVertex();
        bool moved = false;
        for (long i = 0; i < n && !moved; ++i) {
            moved = map.Moved(p->vertexList[i]);
        }
        if (!moved) {
            continue;
        }
        list.Resize(n);
        for (long i = 0; i < n; ++i) {
            const GxShellVertexHandle v = p->vertexList[i];
            list[i] = map.Covers(v) ? map.Final(v) : v;
        }
        ModifyPolygon(h, n, list.GetArray());
    }
    counter.EndCounter();

    RewireFrozenPolygons([&map](GxShellVertexHandle v) { return map.Moved(v) ? map.Final(v) : v; });

    std::vector<GxShellVertexHandle> gone;
    for (GxShellVertexHandle v : AllVertex()) {
        if (map.Moved(v)) {
            gone.push_back(v);
        }
    }
    nDeleted = 0;
    for (GxShellVertexHandle v : gone) {
        if (DeleteVertex(v) == GXOK) {
            ++nDeleted;
        }
    }
    return GXOK;
}

void GxShell::RewireFrozenPolygons(const std::function<GxShellVertexHandle(GxShellVertexHandle)> &finalOf)
{
    // Only entries that still name the vertex the polygon was frozen with
    // are rewired: a slot freed and taken again meanwhile holds another
    // vertex.
    GxShellPolygonHandle fh;
    while (plg.MoveToNextIncludingFrozen(fh) == GXOK) {
        if (plg.IsFrozen(fh) != GXTRUE) {
            continue;
        }
        GxShellPolygon *p = plg.GetObjectMaybeFrozen(fh);
        auto keys = frozenPolygonVertexKeys.find(fh.GetRawIndex());
        for (long i = 0; p && i < p->GetNumVertex(); ++i) {
            const GxShellVertexHandle v = p->vertexList[i];
            const unsigned int key = vtx.GetSearchKey(v);
            const bool same = keys == frozenPolygonVertexKeys.end() ||
                              (static_cast<std::size_t>(i) < keys->second.size() && keys->second[i] == key);
            if (key == GXNULLHASHKEY || !same) {
                continue;
            }
            const GxShellVertexHandle t = finalOf(v);
            if (t == v) {
                continue;
            }
            p->vertexList[i] = t;
            if (keys != frozenPolygonVertexKeys.end()) {
                keys->second[i] = vtx.GetSearchKey(t);
            }
        }
    }
}

GXRESULT GxShell::DeleteVertexAtTheSamePosition(int nx, int ny, int nz)
{
    int nDeleted;
    return DeleteVertexAtTheSamePosition(nDeleted, nx, ny, nz);
}

GXRESULT GxShell::ShootFiniteRay(GxArray<GxVec3> &itsc, GxArray<GxShellPolygonHandle> &plHd, const GxVec3 &p1,
                                 const GxVec3 &p2, const GxShellLattice *ltc) const
{
    itsc.Resize(0);
    plHd.Resize(0);

    // The lattice only narrows the candidates: one over another shell, or
    // one that cannot list them, would lose crossings, so every polygon is
    // tried then.
    GxArray<GxShellPolygonHandle, 16> candidates;
    const bool fromLattice =
        ltc && ltc->GetShell() == this && ltc->MakePossibllyCollidingPolygonList(candidates, p1, p2) == GXOK;
    if (!fromLattice) {
        candidates.Resize(0);
        for (GxShellPolygonHandle h : AllPolygon()) {
            candidates.Append(h);
        }
    }

    GxVec3 buf[rayPolygonRoom];
    GxPlane pln;
    for (long c = 0; c < candidates.GetN(); ++c) {
        const GxShellPolygonHandle h = candidates[c];
        const GxShellPolygon *p = plg[h];
        if (!p) {
            continue;
        }
        const long n = p->GetNumVertex();
        if (n < 3 || n > rayPolygonRoom || GetVertexListOfPolygon(buf, rayPolygonRoom, h) != GXOK) {
            continue;
        }
        GxVec3 nom;
        if (!(trustPolygonNormal == GXTRUE && GetNormalOfPolygon(nom, h) == GXOK && !GxIsZeroDirection(nom)) &&
            GxGetAverageNormalVector(nom, n, buf) != GXOK) {
            continue;
        }
        pln.Set(buf[0], nom);
        GxVec3 x;
        if (pln.GetPenetration(x, p1, p2) != GXOK) {
            continue;
        }
        const GXSIDE side = GxCheckInsidePolygon3(x, n, buf);
        if (side == INSIDE || side == BOUNDARY) {
            itsc.Append(x);
            plHd.Append(h);
        }
    }
    return GXOK;
}

GXRESULT GxShell::ShootInfiniteRay(GxArray<GxVec3> &itsc, GxArray<GxShellPolygonHandle> &plHd, const GxVec3 &org,
                                   const GxVec3 &dir, const GxShellLattice *ltc) const
{
    itsc.Resize(0);
    plHd.Resize(0);
    GxVec3 bmin, bmax;
    GetBoundingBox(bmin, bmax);
    const double m = (bmax - bmin).GetLongestDimension() / 50.0;
    const GxVec3 grow(m, m, m);
    // A direction of any length, however short, means the same ray as its
    // unit copy, which the clip takes.
    GxVec3 d = dir;
    const double len = dir.GetLength();
    if (len > 0.0 && std::isfinite(len)) {
        d = dir / len;
    }
    GxVec3 c1, c2;
    if (GxClipInfiniteLine3ByUnitDirection(c1, c2, org, d, bmin - grow, bmax + grow) != GXOK) {
        return GXOK;
    }
    const double d1 = (c1 - org) * d;
    const double d2 = (c2 - org) * d;
    if (d1 >= 0.0 && d2 >= 0.0) {
        return ShootFiniteRay(itsc, plHd, c1, c2, ltc);
    }
    if (d1 >= 0.0) {
        return ShootFiniteRay(itsc, plHd, org, c1, ltc);
    }
    if (d2 >= 0.0) {
        return ShootFiniteRay(itsc, plHd, org, c2, ltc);
    }
    return GXOK;
}
