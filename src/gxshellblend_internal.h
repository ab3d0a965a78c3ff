// gxshellblend_internal.h -- what the mixing, the Boolean operations and
// the closing of their seams share: the polygons of a shell read once with
// a grid over their boxes, the replacement of one edge of a vertex list by
// a vertex chain, the walk over every polygon side, the seam closing
// itself, and the count of the edges a result leaves unmatched. Not part
// of the installed interface: only the blend's sources include it.
#ifndef GXSHELLBLEND_INTERNAL_H
#define GXSHELLBLEND_INTERNAL_H

#include "gxshell.h"
#include "gxshell_boxgrid.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace gxshellblend_detail {

// The polygons of a shell read once, in id order, with a grid over their
// boxes so that a query meets only the polygons near it: the cutters of
// the mix, and the surface of the other solid where the selection looks at
// it along a piece's sides.
class CutterSet {
public:
    explicit CutterSet(const GxShell &shl);

    // Ids of the polygons whose boxes, widened by four tolerances, overlap
    // the box of the n points p, ascending (the order the cuts are made
    // in). That box is kept for Meets.
    const std::vector<long> &Near(long n, const GxVec3 *p);
    // Whether the box of polygon q overlaps that of the last Near query,
    // within GxTolerance.
    bool Meets(long q) const;
    // The number of polygons, and the vertex count and vertices of polygon
    // q.
    std::size_t Size() const { return lo.size(); }
    long Count(long q) const { return start[q + 1] - start[q]; }
    const GxVec3 *Points(long q) const { return pos.data() + start[q]; }
    // The normal the collision holder takes for polygon q (that of its
    // largest triangle, zero when it has none), found the first time it is
    // asked for: a cutter meets many polygons, and the search for its
    // largest triangle is the costliest part of handing it over.
    const GxVec3 &Normal(long q);

private:
    std::vector<GxVec3> pos;
    std::vector<long> start;
    std::vector<long> found;
    std::vector<GxVec3> lo, hi;
    GxVec3 qLo{0.0, 0.0, 0.0}, qHi{0.0, 0.0, 0.0};
    std::vector<GxVec3> normal;
    std::vector<bool> haveNormal;
    GxBoxGrid grid;

    GxBoxGrid Read(const GxShell &shl);
};

// The k vertices vl of a polygon with the edge v1-v2 replaced by the chain
// of n vertices vList (in reverse where the polygon runs v2 to v1), into
// out: the edge's two ends are dropped there (a chain that keeps them
// starts with v1 and ends with v2), any other pass through v1 or v2 stays.
// False when the polygon lacks the edge.
bool ReplaceEdgeInList(std::vector<GxShellVertexHandle> &out, int k, const GxShellVertexHandle *vl,
                       GxShellVertexHandle v1, GxShellVertexHandle v2, long n, const GxShellVertexHandle vList[]);

// Changes to a shell's polygons gathered while its polygons are walked and
// made after the walk, which must not see them: new vertex lists and
// deletions. Apply makes the changes in the order they were gathered, then
// the deletions.
class PolygonEdits {
public:
    // Polygon h is to get the k vertices v.
    void Change(GxShellPolygonHandle h, int k, const GxShellVertexHandle *v)
    {
        changed.push_back(h);
        count.push_back(k);
        lists.insert(lists.end(), v, v + k);
    }
    // Polygon h is to be deleted.
    void Delete(GxShellPolygonHandle h) { empty.push_back(h); }
    void Apply(GxShell &shell) const
    {
        std::size_t at = 0;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            shell.ModifyPolygon(changed[i], count[i], lists.data() + at);
            at += static_cast<std::size_t>(count[i]);
        }
        for (GxShellPolygonHandle h : empty)
            shell.DeletePolygon(h);
    }

private:
    std::vector<GxShellPolygonHandle> changed, empty;
    std::vector<int> count;
    std::vector<GxShellVertexHandle> lists;
};

// Adds a vertex at pos and inserts it between the vertices with search keys
// key1 and key2 in every polygon the table lists along that side (either
// way round), tagged with the first one's freeAttribute3 and
// freeAttribute4 = -1; with no such polygon the vertex is added alone,
// tagged freeAttribute3 = looseTag and freeAttribute4 = -1 when looseTag is
// not negative. The new vertex.
GxShellVertexHandle AddVertexOnEdge(GxShell &shell, unsigned int key1, unsigned int key2, const GxVec3 &pos,
                                    const GxShellSearchTable &table, int looseTag);

// GxSlashNewShellByOldShell; ownTable: the shell's search table is the
// caller's own, dropped afterwards, so that the cut's vertices may be put
// into the neighbours by a gathering EdgeVertexInserter.
GXRESULT SlashNewShellByOldShell(GxShell &newShell, int tag, const GxShell &oldShell, GXBOOL keepShared, bool ownTable);

// AddVertexOnEdge for a run of vertices, each placed on the shell as it
// stands after the ones before. Gathering, a side that one polygon alone
// runs along gets its vertex in a list kept here, and each polygon's list
// is set once, by Flush, in the order of the polygons' last changes: the
// shell and the table's vertex, polygon and edge listings end as by
// AddVertexOnEdge call after call; only the order of a vertex's neighbours
// in the vertex-to-edge table (and the hash tables' inner layout) may
// differ, so gathering is for a table no caller reads that order from. Any
// other side flushes first and is done at once. Flush before the shell is
// read or edited otherwise.
class EdgeVertexInserter {
public:
    EdgeVertexInserter(GxShell &shell, const GxShellSearchTable &table, bool gather);
    ~EdgeVertexInserter() { Flush(); }
    EdgeVertexInserter(const EdgeVertexInserter &) = delete;
    EdgeVertexInserter &operator=(const EdgeVertexInserter &) = delete;

    // The new vertex, as AddVertexOnEdge.
    GxShellVertexHandle Add(unsigned int key1, unsigned int key2, const GxVec3 &pos, int looseTag);
    // Sets the gathered lists.
    void Flush();

private:
    // A polygon whose list is gathered, and the step of its last change.
    struct Pending {
        GxShellPolygonHandle polygon;
        std::vector<GxShellVertexHandle> list;
        unsigned long last;
    };
    // How many uses of a side the gathered lists make, and the first user.
    struct Holders {
        long count = 0;
        std::size_t owner = 0;
    };
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    static std::uint64_t SideKey(GxShellVertexHandle a, GxShellVertexHandle b);
    void AddSide(GxShellVertexHandle a, GxShellVertexHandle b, std::size_t owner);
    // The uses of side v1-v2 on the shell with the gathered lists: the
    // table's n listings of polygons not gathered, and the gathered lists'
    // uses; owner and polygon name the last one found (owner none: not
    // gathered).
    long HoldersOf(std::size_t &owner, GxShellPolygonHandle &polygon, int n, const GxShellPolygonHandle *list,
                   GxShellVertexHandle v1, GxShellVertexHandle v2) const;
    // Starts gathering the polygon's list; none when it cannot be read.
    std::size_t Take(GxShellPolygonHandle polygon);

    GxShell &shell;
    const GxShellSearchTable &table;
    const bool gather;
    unsigned long clock = 0;
    std::vector<Pending> pending;
    std::unordered_map<int, std::size_t> pendingOf;
    std::unordered_map<std::uint64_t, Holders> holders;
    std::vector<GxShellVertexHandle> scratch;
    std::vector<std::size_t> order;
};

// Calls side(h, a, b) for every side a -> b of every polygon h of the
// shell, in polygon order, each polygon's sides in its own order.
template <class Side>
void ForEachPolygonSide(const GxShell &shell, Side &&side)
{
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        for (int i = 0; i < n; ++i)
            side(h, vl[i], vl[(i + 1) % n]);
    }
}

// The plane of the source polygon that a polygon of a mixed shell was cut
// from, told by its record, into pln; false when it has none.
using SourcePlaneOf = std::function<bool(GxPlane &pln, const GxShellPolygon &rec)>;

// Closes the seams of a selected mixed shell where the pieces of its two
// sources (told apart by freeAttribute2) meet without sharing their edges:
// polygons that pass a vertex next to itself lose the repeat, and those left
// with fewer than three vertices are deleted; vertices at one position are
// merged, seam vertices lying on an edge that only one polygon uses are
// inserted into it, spikes whose tip is on a seam are cut off, sliver holes
// between the two sides no wider than rounding are zipped, and needles and
// chains whose two ends lie a few tolerances apart are folded; with planeOf,
// holes up to a hundred tolerances wide are zipped where every vertex the
// zip puts into a polygon lies within the tolerance of that polygon's source
// plane, and ends up to a hundred tolerances apart folded where the one that
// moves lands within the tolerance of the source planes of all polygons
// holding it (sides meeting at a shallow angle round their crossing apart by
// that much). No merge or fold turns a polygon over or makes it pass a
// vertex twice (a spike it leaves, which encloses nothing, is dropped), and
// only a fold carries a vertex farther than the tolerance. Edges that cannot
// be closed so stay open. With planeOf, a vertex that a zip leaves farther
// than the tolerance from the source plane of a polygon reaching it is
// moved, by less than the tolerance, within the tolerance of the source
// planes of all polygons reaching it, where such a move turns none of them
// over. Answers the number of rounds it took (at least 1, at most a fixed
// bound).
int CloseSeams(GxShell &shell, const SourcePlaneOf &planeOf = SourcePlaneOf());

// The number of edges of the shell not used by exactly two polygon sides
// running them opposite ways: an edge used once, three times or twice the
// same way counts once, and so does every side from a vertex to itself.
// 0 for a closed, consistently wound surface. Costs one pass over the
// sides and a sort of each vertex's few.
long CountUnmatchedEdges(const GxShell &shell);

} // namespace gxshellblend_detail

#endif
