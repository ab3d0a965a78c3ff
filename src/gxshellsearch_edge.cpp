// gxshellsearch_edge.cpp -- the two edge sub-tables of the search table:
// edge to the polygons along it (with a chain through all edges), and
// vertex to the vertices it shares an edge with.
#include "gxshellsearch.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace {

const char *const msgEdgPlgAddHead = "GxShellEdgToPlgTable::AddPolygon()\n";
const char *const msgEdgPlgDeleteHead = "GxShellEdgToPlgTable::DeletePolygon()\n";
const char *const msgVtxEdgAddHead = "GxShellVtxToEdgTable::AddEdge()\n";
const char *const msgVtxEdgCannotAdd = "  Cannot add a new element.\n";

// Hash key of the edge between vertices with keys k1 and k2: the same for
// both orders; the low bits of the smaller key spread edges of equal key
// sum. Unsigned arithmetic: the sum of two 30-bit keys wraps, never
// overflows.
unsigned int EdgeHashKey(unsigned int k1, unsigned int k2)
{
    return k1 + k2 + ((k1 < k2 ? k1 : k2) & 0x3ffu);
}

// An unordered pair of vertex handles as one number.
std::uint64_t PairOf(GxShellVertexHandle a, GxShellVertexHandle b)
{
    std::uint32_t x = static_cast<std::uint32_t>(a.GetRawIndex());
    std::uint32_t y = static_cast<std::uint32_t>(b.GetRawIndex());
    if (y < x) {
        std::swap(x, y);
    }
    return (static_cast<std::uint64_t>(x) << 32) | y;
}

// Calls edge(p, a, b) for each edge (v[k], v[k+1]) of every polygon p of the
// shell in the shell's order, the closing edge last, stepping counter (when
// given) once per polygon; an edge answering false ends its polygon's walk.
template <class F>
void ForEachPolygonEdge(const GxShell &shl, GxLoopCounter *counter, F edge)
{
    for (GxShellPolygonHandle p : shl.AllPolygon()) {
        if (counter) {
            counter->Increment();
        }
        int n;
        const GxShellVertexHandle *v;
        GxShellSearchPolygonVertices(shl, p, n, v);
        for (int k = 0; k < n && edge(p, v[k], v[(k + 1) % n]); ++k) {
        }
    }
}

// Edge i of a polygon's walk (the walk starts with the closing edge):
// (v[n-1], v[0]), (v[0], v[1]), ..., (v[n-2], v[n-1]).
void WalkEdge(const GxShellVertexHandle *v, int n, int i, GxShellVertexHandle &a, GxShellVertexHandle &b)
{
    a = v[i == 0 ? n - 1 : i - 1];
    b = v[i];
}

} // namespace

// ====================================================================
// Edge to polygon table
// ====================================================================

int GxShellEdgToPlgTableEdgeList::nAlloc = 0;

GxShellEdgToPlgTableEdgeList::GxShellEdgToPlgTableEdgeList(GxListAllocator<GxShellEdgToPlgTablePolygonList> &pool)
    : edges(pool)
{
    ++nAlloc;
}

GxShellEdgToPlgTableEdgeList::~GxShellEdgToPlgTableEdgeList()
{
    --nAlloc;
}

int GxShellEdgToPlgTable::nAlloc = 0;

// Edge entries come from the pool in blocks of 256: a large mesh then
// takes a few thousand blocks instead of one per sixteen edges, whose
// allocations (each past the allocator's small-object range) dominated the
// filling of the table.
GxShellEdgToPlgTable::GxShellEdgToPlgTable(int hashSize)
    : table(hashSize), itemPool(256), edgeCount(0), firstEdge(nullptr), lastEdge(nullptr)
{
    table.tableLabel = "Edge to Plg Table";
    ++nAlloc;
}

GxShellEdgToPlgTable::~GxShellEdgToPlgTable()
{
    CleanUp();
    itemPool.CollectGarbage();
    --nAlloc;
}

GXRESULT GxShellEdgToPlgTable::CleanUp()
{
    GxHashElementEnumHandle h;
    for (GXRESULT r = table.RewindElementEnumHandle(h); r == GXOK; r = table.FindNextElement(h)) {
        GxShellEdgToPlgTableEdgeList *list = nullptr;
        table.GetElement(list, h);
        listPool.Destroy(list);
    }
    listPool.Release();
    table.PrepareTable();
    edgeCount = 0;
    firstEdge = nullptr;
    lastEdge = nullptr;
    return GXOK;
}

GXRESULT GxShellEdgToPlgTable::Prepare()
{
    return CleanUp();
}

GXRESULT GxShellEdgToPlgTable::Resize(int hashSize)
{
    return table.Resize(hashSize);
}

GxShellEdgToPlgTablePolygonList *
GxShellEdgToPlgTable::FindEntry(const GxShellEdgToPlgTableEdgeList *list, GxShellVertexHandle a, GxShellVertexHandle b,
                                GxListItem<GxShellEdgToPlgTablePolygonList> **item) const
{
    for (GxListItem<GxShellEdgToPlgTablePolygonList> *it = list->edges.FindNext(nullptr); it;
         it = list->edges.FindNext(it)) {
        GxShellEdgToPlgTablePolygonList &e = it->payload;
        if (GxSameEdge(e.edgeVertex[0], e.edgeVertex[1], a, b) == GXTRUE) {
            if (item) {
                *item = it;
            }
            return &e;
        }
    }
    return nullptr;
}

GXRESULT GxShellEdgToPlgTable::AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    return AddPolygon(shl, plHd, n, v, GxShellSearchVertexKeys(shl, n, v, keyScratch));
}

GXRESULT GxShellEdgToPlgTable::AddPolygon(const GxShell &, GxShellPolygonHandle plHd, int n,
                                          const GxShellVertexHandle *v, const unsigned int *keys)
{
    for (int i = 0; i < n; ++i) {
        GxShellVertexHandle a, b;
        WalkEdge(v, n, i, a, b);
        if (AddEdgeUse(plHd, a, b, EdgeHashKey(keys[i == 0 ? n - 1 : i - 1], keys[i])) != GXOK) {
            return GXERR;
        }
    }
    return GXOK;
}

GXRESULT GxShellEdgToPlgTable::AddEdgeUse(GxShellPolygonHandle plHd, GxShellVertexHandle a, GxShellVertexHandle b,
                                          unsigned int key)
{
    GxShellEdgToPlgTableEdgeList *list = nullptr;
    if (table.FindElement(list, key) == GXOK) {
        if (GxShellEdgToPlgTablePolygonList *e = FindEntry(list, a, b, nullptr)) {
            e->polygonList.Append(plHd);
            return GXOK;
        }
    } else {
        list = listPool.Make(itemPool);
        if (table.AddElement(key, list) != GXOK) {
            GxErrOut("%s", msgEdgPlgAddHead);
            GxErrOut("  Cannot add an element\n");
            listPool.Destroy(list);
            return GXERR;
        }
    }
    GxShellEdgToPlgTablePolygonList &e = list->edges.Create()->payload;
    e.edgeVertex[0] = a;
    e.edgeVertex[1] = b;
    e.polygonList.Clear();
    e.polygonList.Append(plHd);
    ++edgeCount;
    GxListChain::LinkAtTail(&e, firstEdge, lastEdge, &GxShellEdgToPlgTablePolygonList::prevEdge,
                            &GxShellEdgToPlgTablePolygonList::nextEdge);
    return GXOK;
}

// The deletes take at most one bucket list off per edge of this polygon
// alone, and the adds put back at most one per such edge kept and per new
// edge.
bool GxShellEdgToPlgTable::PlanReplace(GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v,
                                       const unsigned int *keys, const unsigned char *inNew, int newEdges)
{
    if (replaceEdges.size() < static_cast<std::size_t>(n)) {
        replaceEdges.resize(static_cast<std::size_t>(n));
    }
    long alone = 0, aloneKept = 0;
    replaceShared = 0;
    for (int i = 0; i < n; ++i) {
        GxShellVertexHandle a, b;
        WalkEdge(v, n, i, a, b);
        ReplaceEdge &r = replaceEdges[i];
        r.list = nullptr;
        r.item = nullptr;
        if (table.FindElement(r.list, EdgeHashKey(keys[i == 0 ? n - 1 : i - 1], keys[i])) != GXOK ||
            !FindEntry(r.list, a, b, &r.item)) {
            return false;
        }
        const GxArray<GxShellPolygonHandle, 2> &polygons = r.item->payload.polygonList;
        r.at = -1;
        for (long k = 0; k < polygons.GetN() && r.at < 0; ++k) {
            if (polygons[k] == plHd) {
                r.at = k;
            }
        }
        if (r.at < 0) {
            return false;
        }
        r.alone = polygons.GetN() == 1;
        r.kept = inNew[i] && !r.alone;
        replaceShared += r.kept ? 1 : 0;
        alone += r.alone ? 1 : 0;
        aloneKept += r.alone && inNew[i] ? 1 : 0;
    }
    if (aloneKept > 0 && table.KeepsBucketCountWithin(table.nElem - alone, table.nElem + newEdges + aloneKept)) {
        for (int i = 0; i < n; ++i) {
            replaceEdges[i].kept = inNew[i] != 0;
        }
    }
    return true;
}

// The walk edges of distinct vertices are distinct edges with entries of
// their own, which a delete of another edge does not move. A kept edge of
// this polygon alone waits for its place in the new walk.
void GxShellEdgToPlgTable::DeleteForReplace(const GxShell &shl, GxShellPolygonHandle plHd, int n,
                                            const GxShellVertexHandle *v)
{
    for (int i = 0; i < n; ++i) {
        const ReplaceEdge &r = replaceEdges[i];
        GxArray<GxShellPolygonHandle, 2> &polygons = r.item->payload.polygonList;
        if (!r.alone) {
            polygons.Delete(r.at);
            if (r.kept) {
                polygons.Append(plHd);
            }
        } else if (!r.kept) {
            GxShellVertexHandle a, b;
            WalkEdge(v, n, i, a, b);
            DeleteEdgeUse(shl, plHd, a, b, i);
        }
    }
}

// Deleting the edge would take its item off the bucket list and the chain;
// adding it again puts an item at the end of both, runs it along the new
// walk and lists the polygon alone.
void GxShellEdgToPlgTable::MoveToEnds(ReplaceEdge &r, GxShellPolygonHandle plHd, GxShellVertexHandle a,
                                      GxShellVertexHandle b)
{
    GxListChain::Unlink(&r.item->payload, firstEdge, lastEdge, &GxShellEdgToPlgTablePolygonList::prevEdge,
                        &GxShellEdgToPlgTablePolygonList::nextEdge);
    // An item already last in its bucket list (most lists hold one edge)
    // stays: a new one would take the same place.
    if (r.list->edges.FindNext(r.item)) {
        r.list->edges.Delete(r.item);
        r.item = r.list->edges.Create();
    }
    GxShellEdgToPlgTablePolygonList &e = r.item->payload;
    e.edgeVertex[0] = a;
    e.edgeVertex[1] = b;
    e.polygonList.Clear();
    e.polygonList.Append(plHd);
    GxListChain::LinkAtTail(&e, firstEdge, lastEdge, &GxShellEdgToPlgTablePolygonList::prevEdge,
                            &GxShellEdgToPlgTablePolygonList::nextEdge);
}

void GxShellEdgToPlgTable::AddForReplace(GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v,
                                         const unsigned int *keys, const int *oldEdge)
{
    for (int i = 0; i < n; ++i) {
        GxShellVertexHandle a, b;
        WalkEdge(v, n, i, a, b);
        if (oldEdge[i] >= 0 && replaceEdges[oldEdge[i]].kept) {
            if (replaceEdges[oldEdge[i]].alone) {
                MoveToEnds(replaceEdges[oldEdge[i]], plHd, a, b);
            }
            continue;
        }
        if (AddEdgeUse(plHd, a, b, EdgeHashKey(keys[i == 0 ? n - 1 : i - 1], keys[i])) != GXOK) {
            return;
        }
    }
}

GXRESULT GxShellEdgToPlgTable::DeleteEdgeUse(const GxShell &shl, GxShellPolygonHandle plHd, GxShellVertexHandle a,
                                             GxShellVertexHandle b, long i)
{
    const unsigned int key = EdgeHashKey(shl.GetSearchKey(a), shl.GetSearchKey(b));
    GxShellEdgToPlgTableEdgeList *list = nullptr;
    if (table.FindElement(list, key) != GXOK) {
        GxErrOut("%s", msgEdgPlgDeleteHead);
        GxErrOut("  Cannot find a polygon to be deleted(2)\n");
        return GXERR;
    }
    GxListItem<GxShellEdgToPlgTablePolygonList> *item = nullptr;
    GxShellEdgToPlgTablePolygonList *e = FindEntry(list, a, b, &item);
    if (!e) {
        GxErrOut("%s", msgEdgPlgDeleteHead);
        GxErrOut("  Cannot find a polygon to be deleted(1)\n");
        return GXERR;
    }
    GxArray<GxShellPolygonHandle, 2> &polygons = e->polygonList;
    long at = -1;
    for (long k = 0; k < polygons.GetN() && at < 0; ++k) {
        if (polygons[k] == plHd) {
            at = k;
        }
    }
    if (at < 0) {
        GxErrOut("%s", msgEdgPlgDeleteHead);
        GxErrOut("  Cannot find a polygon to be deleted(0) %d %d\n", static_cast<int>(polygons.GetN()),
                 static_cast<int>(i));
        for (long k = 0; k < polygons.GetN(); ++k) {
            GxErrOut("LIST %d\n", static_cast<int>(shl.GetSearchKey(polygons[k])));
        }
        GxErrOut("WANT %d\n", static_cast<int>(shl.GetSearchKey(plHd)));
        return GXERR;
    }
    polygons.Delete(at);
    if (polygons.GetN() > 0) {
        return GXOK;
    }
    --edgeCount;
    GxListChain::Unlink(e, firstEdge, lastEdge, &GxShellEdgToPlgTablePolygonList::prevEdge,
                        &GxShellEdgToPlgTablePolygonList::nextEdge);
    list->edges.Delete(item);
    if (list->edges.GetN() == 0) {
        table.DeleteElement(key, list);
        listPool.Destroy(list);
    }
    return GXOK;
}

GXRESULT GxShellEdgToPlgTable::DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    GXRESULT res = GXOK;
    for (int i = 0; i < n; ++i) {
        GxShellVertexHandle a, b;
        WalkEdge(v, n, i, a, b);
        if (DeleteEdgeUse(shl, plHd, a, b, i) != GXOK) {
            res = GXERR;
        }
    }
    return res;
}

const GxArray<GxShellPolygonHandle, 2> *
GxShellEdgToPlgTable::GetEdgToPlgTable(const GxShell &shl, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const
{
    return GetEdgToPlgTable(shl, shl.GetSearchKey(vtHd1), shl.GetSearchKey(vtHd2));
}

const GxArray<GxShellPolygonHandle, 2> *GxShellEdgToPlgTable::GetEdgToPlgTable(const GxShell &shl, unsigned int k1,
                                                                               unsigned int k2) const
{
    GxShellEdgToPlgTableEdgeList *list = nullptr;
    if (table.FindElement(list, EdgeHashKey(k1, k2)) != GXOK) {
        return nullptr;
    }
    for (const GxListItem<GxShellEdgToPlgTablePolygonList> *it = list->edges.FindNext(nullptr); it;
         it = list->edges.FindNext(it)) {
        const GxShellEdgToPlgTablePolygonList &e = it->payload;
        if (GxSameEdge(shl.GetSearchKey(e.edgeVertex[0]), shl.GetSearchKey(e.edgeVertex[1]), k1, k2) == GXTRUE) {
            return &e.polygonList;
        }
    }
    return nullptr;
}

const GxArray<GxShellPolygonHandle, 2> *GxShellEdgToPlgTable::GetEdgToPlgTable(const GxShell &,
                                                                               const GxShellEdgeEnumHandle &edHd) const
{
    return edHd ? &edHd->polygonList : nullptr;
}

GXRESULT GxShellEdgToPlgTable::RewindEdgeEnumHandle(GxShellEdgeEnumHandle &edHd) const
{
    edHd = firstEdge;
    return edHd ? GXOK : GXERR;
}

GXRESULT GxShellEdgToPlgTable::FindNextEdge(GxShellEdgeEnumHandle &edHd) const
{
    edHd = edHd ? edHd->nextEdge : firstEdge;
    return edHd ? GXOK : GXERR;
}

GXRESULT GxShellEdgToPlgTable::FindPrevEdge(GxShellEdgeEnumHandle &edHd) const
{
    edHd = edHd ? edHd->prevEdge : lastEdge;
    return edHd ? GXOK : GXERR;
}

GXRESULT GxShellEdgToPlgTable::GetEdge(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2,
                                       GxShellEdgeEnumHandle edHd) const
{
    if (!edHd) {
        return GXERR;
    }
    vtHd1 = edHd->edgeVertex[0];
    vtHd2 = edHd->edgeVertex[1];
    return GXOK;
}

GXRESULT GxShellEdgToPlgTable::SelfDiagnostic(const GxShell &shl) const
{
    GxPrintf("**** Self Diagnostics Edge To Polygon List Table ****\n");
    GXRESULT res = GXOK;
    if (table.SelfDiagnostic() != GXOK) {
        res = GXERR;
    }
    GxPrintf("  Checking Polygon->Edge->Polygon\n");
    GxLoopCounter counter;
    counter.Begin(shl.GetNumPolygon());
    ForEachPolygonEdge(shl, &counter, [&](GxShellPolygonHandle p, GxShellVertexHandle a, GxShellVertexHandle b) {
        const GxArray<GxShellPolygonHandle, 2> *list = GetEdgToPlgTable(shl, a, b);
        if (!list) {
            GxPrintf("  Cannot find polygon from its own edge(2)\n");
            return true;
        }
        for (long j = 0; j < list->GetN(); ++j) {
            if ((*list)[j] == p) {
                return false;
            }
        }
        GxPrintf("  Cannot find polygon from its own edge(1)\n");
        return true;
    });
    counter.End();
    GxPrintf("  Checking Edge->Polygon->Edge\n");
    counter.Begin(0);
    for (const GxShellEdgToPlgTablePolygonList *e = firstEdge; e; e = e->nextEdge) {
        counter.Increment();
        const unsigned int ka = shl.GetSearchKey(e->edgeVertex[0]), kb = shl.GetSearchKey(e->edgeVertex[1]);
        const GxArray<GxShellPolygonHandle, 2> *list = GetEdgToPlgTable(shl, ka, kb);
        if (!list || list->GetN() == 0) {
            GxPrintf("  Cannot find polygon from an edge(2)\n");
            res = GXERR;
            continue;
        }
        for (long j = 0; j < list->GetN(); ++j) {
            int n;
            const GxShellVertexHandle *v;
            GxShellSearchPolygonVertices(shl, (*list)[j], n, v);
            bool has = false;
            for (int k = 0; k < n && !has; ++k) {
                has = GxSameEdge(shl.GetSearchKey(v[k]), shl.GetSearchKey(v[(k + 1) % n]), ka, kb) == GXTRUE;
            }
            if (!has) {
                GxPrintf("  Cannot find polygon from an edge(1)\n");
                res = GXERR;
            }
        }
    }
    counter.End();
    GxPrintf("Done\n");
    return res;
}

// ====================================================================
// Vertex to edge table
// ====================================================================

int GxShellVtxToEdgTable::nAlloc = 0;

GxShellVtxToEdgTable::GxShellVtxToEdgTable(int hashSize) : table(hashSize)
{
    table.tableLabel = "Vtx to Edge Table";
    ++nAlloc;
}

GxShellVtxToEdgTable::~GxShellVtxToEdgTable()
{
    --nAlloc;
}

GXRESULT GxShellVtxToEdgTable::Prepare()
{
    sideIndex.clear();
    return table.PrepareTable();
}

GXRESULT GxShellVtxToEdgTable::Resize(int hashSize)
{
    // Values keep their order when entries move, so the side index stays.
    return table.Resize(hashSize);
}

// ---- the side index's position map: linear probing, at most half full ----

namespace {

// Slot counts: the largest prime below each power of two from 32 on. A
// prime count keeps neighbours whose raw indices run in sequence (a fan's
// rim, a pole's ring) in neighbouring slots, which walks memory in order
// when such a vertex is filled or emptied, and still spreads raw indices
// that step by a power of two.
const std::size_t positionMapSizes[] = {31,       61,        127,       251,       509,        1021,      2039,
                                        4093,     8191,      16381,     32749,     65521,      131071,    262139,
                                        524287,   1048573,   2097143,   4194301,   8388593,    16777213,  33554393,
                                        67108859, 134217689, 268435399, 536870909, 1073741789, 2147483647};

} // namespace

void GxShellVtxToEdgTable::PositionMap::clear()
{
    slots.clear();
    used = 0;
}

std::size_t GxShellVtxToEdgTable::PositionMap::Home(unsigned int tag) const
{
    return tag % slots.size();
}

std::size_t GxShellVtxToEdgTable::PositionMap::Probe(unsigned int tag) const
{
    std::size_t i = Home(tag);
    while (slots[i].tag != 0 && slots[i].tag != tag) {
        i = i + 1 == slots.size() ? 0 : i + 1;
    }
    return i;
}

void GxShellVtxToEdgTable::PositionMap::Grow()
{
    std::size_t size = positionMapSizes[0];
    for (std::size_t k : positionMapSizes) {
        size = k;
        if (k > slots.size()) {
            break;
        }
    }
    std::vector<Slot, GxLargeBlockAllocator<Slot>> old(size, Slot{0, 0});
    old.swap(slots);
    for (const Slot &s : old) {
        if (s.tag != 0) {
            slots[Probe(s.tag)] = s;
        }
    }
}

bool GxShellVtxToEdgTable::PositionMap::emplace(int raw, long at)
{
    if (2 * (used + 1) > slots.size()) {
        Grow();
    }
    const unsigned int tag = static_cast<unsigned int>(raw) + 1u;
    Slot &s = slots[Probe(tag)];
    if (s.tag == tag) {
        return false;
    }
    s = Slot{tag, static_cast<int>(at)};
    ++used;
    return true;
}

void GxShellVtxToEdgTable::PositionMap::set(int raw, long at)
{
    if (!emplace(raw, at)) {
        slots[Probe(static_cast<unsigned int>(raw) + 1u)].at = static_cast<int>(at);
    }
}

long GxShellVtxToEdgTable::PositionMap::find(int raw) const
{
    if (slots.empty()) {
        return -1;
    }
    const Slot &s = slots[Probe(static_cast<unsigned int>(raw) + 1u)];
    return s.tag == 0 ? -1 : s.at;
}

// Removal shifts later slots of the same probe run back into the gap, so
// that every probe still ends at an empty slot only after its tag.
void GxShellVtxToEdgTable::PositionMap::erase(int raw)
{
    if (slots.empty()) {
        return;
    }
    const std::size_t n = slots.size();
    std::size_t gap = Probe(static_cast<unsigned int>(raw) + 1u);
    if (slots[gap].tag == 0) {
        return;
    }
    --used;
    for (std::size_t i = gap + 1 == n ? 0 : gap + 1; slots[i].tag != 0; i = i + 1 == n ? 0 : i + 1) {
        // Slot i may move to the gap unless its home lies after the gap
        // within the run (cyclically in gap + 1 .. i).
        const std::size_t home = Home(slots[i].tag);
        const bool homeInRun = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (!homeInRun) {
            slots[gap] = slots[i];
            gap = i;
        }
    }
    slots[gap] = Slot{0, 0};
}

void GxShellVtxToEdgTable::BuildSideIndex(unsigned int ka, GxShellVertexHandle a, const Values &values)
{
    SideIndex &index = sideIndex[ka];
    index.usable = true;
    index.position.clear();
    for (long i = 0; i < values.GetN() && index.usable; ++i) {
        const GxShellVertexHandle b = values[i].connectedVertex;
        if (b != a && !index.position.emplace(b.GetRawIndex(), i)) {
            index.usable = false;
        }
    }
    if (!index.usable) {
        index.position.clear();
    }
}

long GxShellVtxToEdgTable::FindElem(unsigned int ka, GxShellVertexHandle a, const Values &values,
                                    GxShellVertexHandle b) const
{
    const long n = values.GetN();
    if (b != a && n >= sideIndexFrom) {
        const auto found = sideIndex.find(ka);
        if (found != sideIndex.end() && found->second.usable) {
            const long at = found->second.position.find(b.GetRawIndex());
            if (at < 0) {
                return -1;
            }
            if (at < n && values[at].connectedVertex == b) {
                return at;
            }
        }
    }
    for (long i = 0; i < n; ++i) {
        if (values[i].connectedVertex == b) {
            return i;
        }
    }
    return -1;
}

GXRESULT GxShellVtxToEdgTable::AppendElem(unsigned int ka, GxShellVertexHandle a, GxShellVertexHandle b)
{
    GxShellVtxToEdgTableElem elem;
    elem.connectedVertex = b;
    elem.useCount = 1;
    if (table.AddElement(1, &ka, elem) != GXOK) {
        return GXERR;
    }
    const Values *values = table.FindElement(1, &ka);
    const long n = values ? values->GetN() : 0;
    const auto found = sideIndex.find(ka);
    if (found == sideIndex.end()) {
        if (n >= sideIndexFrom) {
            BuildSideIndex(ka, a, *values);
        }
    } else if (found->second.usable && b != a && !found->second.position.emplace(b.GetRawIndex(), n - 1)) {
        found->second.usable = false;
        found->second.position.clear();
    }
    return GXOK;
}

void GxShellVtxToEdgTable::RemoveElem(unsigned int ka, GxShellVertexHandle a, long at)
{
    const Values *values = table.FindElement(1, &ka);
    const long n = values->GetN();
    const GxShellVertexHandle gone = (*values)[at].connectedVertex;
    const GxShellVertexHandle last = (*values)[n - 1].connectedVertex;
    table.DeleteValueAt(&ka, at);
    const auto found = sideIndex.find(ka);
    if (found == sideIndex.end()) {
        return;
    }
    if (n - 1 < sideIndexDrop) {
        sideIndex.erase(found);
        return;
    }
    SideIndex &index = found->second;
    if (!index.usable) {
        return;
    }
    if (gone != a) {
        index.position.erase(gone.GetRawIndex());
    }
    if (at != n - 1 && last != a) {
        index.position.set(last.GetRawIndex(), at);
    }
}

GXRESULT GxShellVtxToEdgTable::AddEdge(const GxShell &shl, GxShellVertexHandle a, GxShellVertexHandle b)
{
    return AddEdge(a, b, shl.GetSearchKey(a), shl.GetSearchKey(b));
}

GXRESULT GxShellVtxToEdgTable::AddEdge(GxShellVertexHandle a, GxShellVertexHandle b, unsigned int ka, unsigned int kb)
{
    Values *av = table.FindElement(1, &ka);
    const long ia = av ? FindElem(ka, a, *av, b) : -1;
    if (ia >= 0) {
        ++(*av)[ia].useCount;
        Values *bv = table.FindElement(1, &kb);
        const long ib = bv ? FindElem(kb, b, *bv, a) : -1;
        if (ib < 0) {
            // Nothing was moved since a's values were found: undo the count
            // so that a refused edge leaves the table as it was.
            --(*av)[ia].useCount;
            GxErrOut("%s", msgVtxEdgAddHead);
            GxErrOut("  Detected a conflict in the table.\n");
            return GXERR;
        }
        ++(*bv)[ib].useCount;
        return GXOK;
    }
    if (AppendElem(ka, a, b) != GXOK || AppendElem(kb, b, a) != GXOK) {
        GxErrOut("%s", msgVtxEdgAddHead);
        GxErrOut("%s", msgVtxEdgCannotAdd);
        return GXERR;
    }
    return GXOK;
}

GXRESULT GxShellVtxToEdgTable::DeleteEdge(const GxShell &shl, GxShellVertexHandle a, GxShellVertexHandle b)
{
    return DeleteEdge(a, b, shl.GetSearchKey(a), shl.GetSearchKey(b));
}

// Every lookup of b's values is made after a's side is done: removing an
// element may move entries or shrink the whole table.
GXRESULT GxShellVtxToEdgTable::DeleteEdge(GxShellVertexHandle a, GxShellVertexHandle b, unsigned int ka,
                                          unsigned int kb)
{
    Values *av = table.FindElement(1, &ka);
    if (!av || !table.FindElement(1, &kb)) {
        return GXERR;
    }
    bool foundA = false, foundB = false;
    const long ia = FindElem(ka, a, *av, b);
    if (ia >= 0) {
        foundA = true;
        if (--(*av)[ia].useCount <= 0) {
            RemoveElem(ka, a, ia);
        }
    }
    Values *bv = table.FindElement(1, &kb);
    if (!bv) {
        GxErrOut("GxShellVtxToEdgTable::DeleteEdge()\n");
        GxErrOut("  Vertex to edge table has inconsistency.\n");
        return GXERR;
    }
    const long ib = FindElem(kb, b, *bv, a);
    if (ib >= 0) {
        foundB = true;
        if (--(*bv)[ib].useCount <= 0) {
            RemoveElem(kb, b, ib);
        }
    }
    return (foundA && foundB) ? GXOK : GXERR;
}

long GxShellVtxToEdgTable::OnlyElem(unsigned int ka, GxShellVertexHandle a, const Values &values,
                                    GxShellVertexHandle b) const
{
    const long at = FindElem(ka, a, values, b);
    if (at < 0) {
        return -1;
    }
    // A usable side index names each other neighbour once.
    if (b != a && values.GetN() >= sideIndexFrom) {
        const auto found = sideIndex.find(ka);
        if (found != sideIndex.end() && found->second.usable) {
            return at;
        }
    }
    for (long i = at + 1; i < values.GetN(); ++i) {
        if (values[i].connectedVertex == b) {
            return -1;
        }
    }
    return at;
}

// With one element on each side, a count the deletes take down to 0 goes on
// both sides, and one left above 0 is the same element when the adds count
// it again: no other element is ever found for that pair of vertices.
void GxShellVtxToEdgTable::PlanReplace(int n, const GxShellVertexHandle *v, const unsigned int *k,
                                       const unsigned char *inNew, int nNew, const GxShellVertexHandle *vNew,
                                       const unsigned int *kNew, const int *oldAt, const int *oldEdge, bool pairs)
{
    replaceRing = PlanRing(n, v, k, nNew, kNew, oldAt);
    if (replaceRing) {
        return;
    }
    if (replaceKept.size() < static_cast<std::size_t>(n)) {
        replaceKept.resize(static_cast<std::size_t>(n));
        replaceValues.resize(static_cast<std::size_t>(n));
    }
    if (!pairs || !PlanPairs(n, v, k, inNew, nNew, vNew, kNew, oldEdge)) {
        std::fill(replaceKept.begin(), replaceKept.begin() + n, static_cast<unsigned char>(0));
    }
}

bool GxShellVtxToEdgTable::PlanPairs(int n, const GxShellVertexHandle *v, const unsigned int *k,
                                     const unsigned char *inNew, int nNew, const GxShellVertexHandle *vNew,
                                     const unsigned int *kNew, const int *oldEdge)
{
    for (int i = 0; i < n; ++i) {
        replaceValues[i] = table.FindElement(1, &k[i]);
        if (!replaceValues[i]) {
            return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int p = i == 0 ? n - 1 : i - 1;
        const long ia = OnlyElem(k[p], v[p], *replaceValues[p], v[i]);
        const long ib = OnlyElem(k[i], v[i], *replaceValues[i], v[p]);
        if (ia < 0 || ib < 0) {
            return false;
        }
        const long count = (*replaceValues[p])[ia].useCount;
        if (count < 1 || (*replaceValues[i])[ib].useCount != count) {
            return false;
        }
        replaceKept[i] = inNew[i] && count >= 2;
    }
    for (int j = 0; j < nNew; ++j) {
        if (oldEdge[j] >= 0) {
            continue;
        }
        const int p = j == 0 ? nNew - 1 : j - 1;
        const Values *av = table.FindElement(1, &kNew[p]);
        const Values *bv = table.FindElement(1, &kNew[j]);
        const bool onA = av && FindElem(kNew[p], vNew[p], *av, vNew[j]) >= 0;
        const bool onB = bv && FindElem(kNew[j], vNew[j], *bv, vNew[p]) >= 0;
        if (onA != onB) {
            return false;
        }
    }
    return true;
}

bool GxShellVtxToEdgTable::PlanRing(int n, const GxShellVertexHandle *v, const unsigned int *k, int nNew,
                                    const unsigned int *kNew, const int *oldAt)
{
    if (replacePrevFirst.size() < static_cast<std::size_t>(n)) {
        replacePrevFirst.resize(static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        const Values *values = table.FindElement(1, &k[i]);
        if (!values || values->GetN() != 2 || sideIndex.count(k[i]) != 0) {
            return false;
        }
        const GxShellVertexHandle prev = v[i == 0 ? n - 1 : i - 1], next = v[i + 1 == n ? 0 : i + 1];
        const GxShellVtxToEdgTableElem &x = (*values)[0], &y = (*values)[1];
        const bool prevFirst = x.connectedVertex == prev && y.connectedVertex == next;
        if (!(prevFirst || (x.connectedVertex == next && y.connectedVertex == prev)) || x.useCount != 1 ||
            y.useCount != 1) {
            return false;
        }
        replacePrevFirst[i] = prevFirst ? 1 : 0;
    }
    for (int j = 0; j < nNew; ++j) {
        if (oldAt[j] < 0 && (table.FindElement(1, &kNew[j]) || sideIndex.count(kNew[j]) != 0)) {
            return false;
        }
    }
    return true;
}

// The deletes run over (v[0], v[1]), ..., (v[n-1], v[0]): walk edges 1 to
// n - 1, then 0. In a ring each takes the one element on a's side and on
// b's side off as RemoveElem does (no side index to keep): vertex i >= 1
// loses its previous neighbour first (walk edge i), then its next one;
// vertex 0 loses its next one first. A first removal finds the element
// where the plan saw it; the last element left is at 0.
void GxShellVtxToEdgTable::DeleteForReplace(int n, const GxShellVertexHandle *v, const unsigned int *k)
{
    if (replaceRing) {
        for (int s = 1; s <= n; ++s) {
            const int i = s == n ? 0 : s, p = i == 0 ? n - 1 : i - 1;
            table.DeleteValueAt(&k[p], p == 0 ? (replacePrevFirst[0] ? 1 : 0) : 0);
            table.DeleteValueAt(&k[i], i != 0 ? (replacePrevFirst[i] ? 0 : 1) : 0);
        }
        return;
    }
    for (int s = 1; s <= n; ++s) {
        const int i = s == n ? 0 : s, p = i == 0 ? n - 1 : i - 1;
        if (!replaceKept[i]) {
            DeleteEdge(v[p], v[i], k[p], k[i]);
        }
    }
}

// In a ring, every edge of the new list is new on both sides: AddEdge
// appends it to both, a's side first (b's side not once a's failed, with
// AddEdge's message), and no side index is built below sideIndexFrom
// values.
void GxShellVtxToEdgTable::AddForReplace(int n, const GxShellVertexHandle *v, const unsigned int *k, const int *oldEdge)
{
    if (replaceRing) {
        replaceRing = false;
        GxShellVtxToEdgTableElem ab, ba;
        ab.useCount = 1;
        ba.useCount = 1;
        for (int s = 1; s <= n; ++s) {
            const int i = s == n ? 0 : s, p = i == 0 ? n - 1 : i - 1;
            ab.connectedVertex = v[i];
            ba.connectedVertex = v[p];
            if (table.AddElement(1, &k[p], ab) != GXOK || table.AddElement(1, &k[i], ba) != GXOK) {
                GxErrOut("%s", msgVtxEdgAddHead);
                GxErrOut("%s", msgVtxEdgCannotAdd);
            }
        }
        return;
    }
    for (int s = 1; s <= n; ++s) {
        const int i = s == n ? 0 : s, p = i == 0 ? n - 1 : i - 1;
        if (oldEdge[i] < 0 || !replaceKept[oldEdge[i]]) {
            AddEdge(v[p], v[i], k[p], k[i]);
        }
    }
}

GXRESULT GxShellVtxToEdgTable::SizeForNewEdges(long nEdges, unsigned int maxKey)
{
    if (table.nElem != 0) {
        return GXERR;
    }
    const long n = table.BucketCountAfterAdding(2 * nEdges);
    if (static_cast<long>(maxKey) >= n) {
        return GXERR;
    }
    if (n != table.hashSize) {
        table.Resize(n);
    }
    // Each vertex's entry, one per key, in one block instead of a heap
    // block of its own.
    table.ReserveEntries(static_cast<long>(maxKey) + 1);
    return GXOK;
}

const GxArray<GxShellVtxToEdgTableElem, 8> *GxShellVtxToEdgTable::FindEdge(const GxShell &shl,
                                                                           GxShellVertexHandle vtHd) const
{
    const unsigned int key = shl.GetSearchKey(vtHd);
    return table.FindElement(1, &key);
}

GXRESULT GxShellVtxToEdgTable::SelfDiagnostic(const GxShell &shl) const
{
    GxPrintf("**** Self Diagnostics Vertex To Edge Table ****\n");
    GxPrintf("Checking Table Entries\n");
    // Every polygon edge once, so that each element is checked in constant
    // time instead of by a search through all polygons.
    std::unordered_set<std::uint64_t> polygonEdges;
    ForEachPolygonEdge(shl, nullptr, [&](GxShellPolygonHandle, GxShellVertexHandle a, GxShellVertexHandle b) {
        polygonEdges.insert(PairOf(a, b));
        return true;
    });
    GXRESULT res = GXOK;
    GxLoopCounter counter;
    counter.Begin(shl.GetNumVertex());
    for (GxShellVertexHandle v : shl.AllVertex()) {
        counter.Increment();
        if (shl.GetVertexReferenceCount(v) == 0) {
            continue;
        }
        const Values *values = FindEdge(shl, v);
        for (long i = 0; values && i < values->GetN(); ++i) {
            const GxShellVertexHandle c = (*values)[i].connectedVertex;
            if (polygonEdges.count(PairOf(v, c)) == 0) {
                GxPrintf("Vertex to Edge Table is corrupted (2)\n");
                GxPrintf("  VtKey=(%d,%d)\n", static_cast<int>(shl.GetSearchKey(v)),
                         static_cast<int>(shl.GetSearchKey(c)));
                res = GXERR;
                break;
            }
        }
    }
    counter.End();
    GxPrintf("Checking Actual Edge -> Table Entry\n");
    counter.Begin(shl.GetNumPolygon());
    ForEachPolygonEdge(shl, &counter, [&](GxShellPolygonHandle, GxShellVertexHandle a, GxShellVertexHandle b) {
        const Values *values = FindEdge(shl, a);
        if (!values || FindElem(shl.GetSearchKey(a), a, *values, b) < 0) {
            GxPrintf("Vertex To Edge Table is corrupted (3)\n");
            res = GXERR;
        }
        return true;
    });
    counter.End();
    GxPrintf("Done.\n");
    return res;
}
