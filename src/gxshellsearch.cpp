// gxshellsearch.cpp -- the key-to-item tables, the vertex-to-polygon table
// and the search table GxShellSearchTable that drives all five sub-tables
// and answers the neighbourhood queries. The two edge tables are in
// gxshellsearch_edge.cpp.
#include "gxshellsearch.h"

#include <algorithm>

#include <climits>
#include <cstdint>

namespace {

// The three message texts of the vertex-to-polygon table.
const char *const msgVtxPlgAddHead = "GxShellVtxToPlgTable::AddPolygon()\n";
const char *const msgVtxPlgDeleteHead = "GxShellVtxToPlgTable::DeletePolygon()\n";

// ---- the two key tables share everything but their item kind ----

template <class H>
GXRESULT KeyTableAdd(GxHashTable<H> &table, const GxShell &shl, H hd)
{
    return table.AddElement(shl.GetSearchKey(hd), hd);
}

template <class H>
GXRESULT KeyTableDelete(GxHashTable<H> &table, const GxShell &shl, H hd)
{
    return table.DeleteElement(shl.GetSearchKey(hd), hd);
}

template <class H>
H KeyTableFind(const GxHashTable<H> &table, unsigned int key)
{
    H hd;
    if (table.FindElement(hd, key) != GXOK) {
        return H();
    }
    return hd;
}

// The diagnostic of a key table: the hash table's own check, then every
// item of the shell (in the shell's order) must be found under its key.
template <class H, class Range>
GXRESULT KeyTableDiagnostic(const GxHashTable<H> &table, const GxShell &shl, const Range &items, long count,
                            const char *header, const char *mismatch)
{
    GxPrintf("%s", header);
    GXRESULT res = GXOK;
    if (table.SelfDiagnostic() != GXOK) {
        res = GXERR;
    }
    GxPrintf("Inverse Check (Shell->Table)\n");
    GxLoopCounter counter;
    counter.Begin(count);
    for (H hd : items) {
        counter.Increment();
        const unsigned int key = shl.GetSearchKey(hd);
        if (KeyTableFind(table, key) != hd) {
            GxPrintf(mismatch, static_cast<int>(key));
            res = GXERR;
        }
    }
    counter.End();
    GxPrintf("Done\n");
    return res;
}

// How often h appears among the n handles at v.
int CountOf(const GxShellVertexHandle *v, int n, GxShellVertexHandle h)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        count += v[i] == h ? 1 : 0;
    }
    return count;
}

// Position of the first listing of plHd, or -1. When the polygon is known
// to be listed at most once, the list is searched from both ends at once:
// polygons are often taken away in the reverse order of their adding (the
// last-made first), which then costs a step instead of a walk over every
// polygon of a vertex that hundreds of thousands of polygons use.
long FirstListing(const GxArray<GxShellPolygonHandle, 1> &list, GxShellPolygonHandle plHd, bool once)
{
    const long n = list.GetN();
    if (!once) {
        for (long k = 0; k < n; ++k) {
            if (list[k] == plHd) {
                return k;
            }
        }
        return -1;
    }
    for (long lo = 0, hi = n - 1; lo <= hi; ++lo, --hi) {
        if (list[lo] == plHd) {
            return lo;
        }
        if (list[hi] == plHd) {
            return hi;
        }
    }
    return -1;
}

// A hash size given as a count of items: the long count clamped into int.
int BucketsFor(long n)
{
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

} // namespace

// ====================================================================
// Key tables
// ====================================================================

int GxShellVtxToVtxTable::nAlloc = 0;

GxShellVtxToVtxTable::GxShellVtxToVtxTable(int hashSize) : table(hashSize)
{
    table.tableLabel = "Vtx Table";
    ++nAlloc;
}

GxShellVtxToVtxTable::~GxShellVtxToVtxTable()
{
    --nAlloc;
}

GXRESULT GxShellVtxToVtxTable::Prepare()
{
    return table.PrepareTable();
}

GXRESULT GxShellVtxToVtxTable::Resize(int hashSize)
{
    return table.Resize(hashSize);
}

GXRESULT GxShellVtxToVtxTable::AddVertex(const GxShell &shl, GxShellVertexHandle vtHd)
{
    return KeyTableAdd(table, shl, vtHd);
}

GXRESULT GxShellVtxToVtxTable::DeleteVertex(const GxShell &shl, GxShellVertexHandle vtHd)
{
    return KeyTableDelete(table, shl, vtHd);
}

GxShellVertexHandle GxShellVtxToVtxTable::FindVertex(const GxShell &, unsigned int key) const
{
    return KeyTableFind(table, key);
}

GXRESULT GxShellVtxToVtxTable::SelfDiagnostic(const GxShell &shl) const
{
    return KeyTableDiagnostic(table, shl, shl.AllVertex(), shl.GetNumVertex(),
                              "**** Self Diagnostics Vertex Search Key to Vertex Handle Table ****\n",
                              "  Cannot find correct vertex Key=%d\n");
}

int GxShellPlgToPlgTable::nAlloc = 0;

GxShellPlgToPlgTable::GxShellPlgToPlgTable(int hashSize) : table(hashSize)
{
    table.tableLabel = "Plg Table";
    ++nAlloc;
}

GxShellPlgToPlgTable::~GxShellPlgToPlgTable()
{
    --nAlloc;
}

GXRESULT GxShellPlgToPlgTable::Prepare()
{
    return table.PrepareTable();
}

GXRESULT GxShellPlgToPlgTable::Resize(int hashSize)
{
    return table.Resize(hashSize);
}

GXRESULT GxShellPlgToPlgTable::AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    return KeyTableAdd(table, shl, plHd);
}

GXRESULT GxShellPlgToPlgTable::DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    return KeyTableDelete(table, shl, plHd);
}

GxShellPolygonHandle GxShellPlgToPlgTable::FindPolygon(const GxShell &, unsigned int key) const
{
    return KeyTableFind(table, key);
}

GXRESULT GxShellPlgToPlgTable::SelfDiagnostic(const GxShell &shl) const
{
    return KeyTableDiagnostic(table, shl, shl.AllPolygon(), shl.GetNumPolygon(),
                              "**** Self Diagnostics Polygon Search Key to Polygon Handle Table ****\n",
                              "  Cannot find correct polygon Key=%d\n");
}

// ====================================================================
// Vertex to polygon table
// ====================================================================

int GxShellVtxToPlgTableEntry::nAlloc = 0;

GxShellVtxToPlgTableEntry::GxShellVtxToPlgTableEntry()
{
    ++nAlloc;
}

GxShellVtxToPlgTableEntry::~GxShellVtxToPlgTableEntry()
{
    --nAlloc;
}

int GxShellVtxToPlgTable::nAlloc = 0;

GxShellVtxToPlgTable::GxShellVtxToPlgTable(int hashSize) : table(hashSize)
{
    table.tableLabel = "Vtx to Plg Table";
    ++nAlloc;
}

GxShellVtxToPlgTable::~GxShellVtxToPlgTable()
{
    CleanUp();
    --nAlloc;
}

GXRESULT GxShellVtxToPlgTable::CleanUp()
{
    GxHashElementEnumHandle h;
    for (GXRESULT r = table.RewindElementEnumHandle(h); r == GXOK; r = table.FindNextElement(h)) {
        GxShellVtxToPlgTableEntry *entry = nullptr;
        table.GetElement(entry, h);
        entryPool.Destroy(entry);
    }
    entryPool.Release();
    return table.PrepareTable();
}

GXRESULT GxShellVtxToPlgTable::Prepare()
{
    return CleanUp();
}

GXRESULT GxShellVtxToPlgTable::Resize(int hashSize)
{
    return table.Resize(hashSize);
}

GXRESULT GxShellVtxToPlgTable::AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    return AddPolygon(shl, plHd, n, v, GxShellSearchVertexKeys(shl, n, v, keyScratch));
}

GXRESULT GxShellVtxToPlgTable::AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd, int n,
                                          const GxShellVertexHandle *v, const unsigned int *keys)
{
    for (int i = 0; i < n; ++i) {
        AddUse(shl, plHd, v[i], keys[i]);
    }
    return GXOK;
}

void GxShellVtxToPlgTable::AddUse(const GxShell &shl, GxShellPolygonHandle plHd, GxShellVertexHandle vtHd,
                                  unsigned int key)
{
    long bucket, index;
    if (auto *row = table.FindTableIndex(bucket, index, key)) {
        row[index].value->polygonList.Append(plHd);
        return;
    }
    GxShellVtxToPlgTableEntry *entry = entryPool.Make();
    // The vertex's use count is the length its list will reach once all
    // polygons are registered (as when a table is attached to a built
    // mesh), so the list is given that room at once.
    const int uses = key == GXNULLHASHKEY ? 0 : shl.GetVertexReferenceCount(vtHd);
    if (uses > 1) {
        entry->polygonList.Resize(uses);
        entry->polygonList.Resize(0);
    }
    entry->polygonList.Append(plHd);
    if (table.AddElement(key, entry) != GXOK) {
        GxErrOut("%s", msgVtxPlgAddHead);
        GxErrOut("  Cannot add element\n");
        entryPool.Destroy(entry);
    }
}

// The deletes take at most `alone` entries off (the vertices of this
// polygon alone), and the adds put back at most those kept and one per new
// vertex.
bool GxShellVtxToPlgTable::PlanReplace(GxShellPolygonHandle plHd, int n, const unsigned int *keys,
                                       const unsigned char *inNew, int newOnly)
{
    if (replaceCorners.size() < static_cast<std::size_t>(n)) {
        replaceCorners.resize(static_cast<std::size_t>(n));
    }
    long alone = 0, aloneKept = 0;
    for (int i = 0; i < n; ++i) {
        long bucket, index;
        auto *row = table.FindTableIndex(bucket, index, keys[i]);
        if (!row) {
            return false;
        }
        ReplaceCorner &c = replaceCorners[i];
        c.entry = row[index].value;
        const GxArray<GxShellPolygonHandle, 1> &list = c.entry->polygonList;
        // The vertices are distinct: DeletePolygon looks for the one listing
        // from both ends.
        c.at = FirstListing(list, plHd, true);
        const bool goes = c.at >= 0 && list.GetN() == 1;
        c.kept = inNew[i] && !goes;
        alone += goes ? 1 : 0;
        aloneKept += goes && inNew[i] ? 1 : 0;
    }
    if (aloneKept > 0 && table.KeepsBucketCountWithin(table.nElem - alone, table.nElem + newOnly + aloneKept)) {
        for (int i = 0; i < n; ++i) {
            replaceCorners[i].kept = inNew[i] != 0;
        }
    }
    return true;
}

// Each vertex has an entry of its own (distinct vertices, distinct keys),
// so the positions found by PlanReplace stay right while the others change.
void GxShellVtxToPlgTable::DeleteForReplace(GxShellPolygonHandle plHd, int n, const unsigned int *keys)
{
    for (int i = 0; i < n; ++i) {
        const ReplaceCorner &c = replaceCorners[i];
        GxArray<GxShellPolygonHandle, 1> &list = c.entry->polygonList;
        if (c.at >= 0) {
            list.Delete(c.at);
        }
        if (c.kept) {
            // A list of this polygon alone is back as it was.
            list.Append(plHd);
        } else if (list.GetN() == 0) {
            table.DeleteElement(keys[i], c.entry);
            entryPool.Destroy(c.entry);
        }
    }
}

void GxShellVtxToPlgTable::AddForReplace(const GxShell &shl, GxShellPolygonHandle plHd, int n,
                                         const GxShellVertexHandle *v, const unsigned int *keys, const int *oldAt)
{
    for (int i = 0; i < n; ++i) {
        if (oldAt[i] < 0 || !replaceCorners[oldAt[i]].kept) {
            AddUse(shl, plHd, v[i], keys[i]);
        }
    }
}

GXRESULT GxShellVtxToPlgTable::DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    // Whether each vertex is listed once by the polygon, for all of them at
    // once when none repeats (counting each is quadratic in a polygon of
    // many vertices): each vertex's slot is marked with this call's stamp.
    if (++distinctStamp == 0) {
        std::fill(distinctMark.begin(), distinctMark.end(), 0u);
        distinctStamp = 1;
    }
    bool distinct = true;
    for (int i = 0; i < n && distinct; ++i) {
        if (v[i].GetRawIndex() < 0) {
            distinct = false;
            break;
        }
        const std::size_t slot = static_cast<std::size_t>(v[i].GetRawIndex());
        if (slot >= distinctMark.size()) {
            distinctMark.resize(slot + 1, 0u);
        }
        distinct = distinctMark[slot] != distinctStamp;
        distinctMark[slot] = distinctStamp;
    }
    GXRESULT res = GXOK;
    for (int i = 0; i < n; ++i) {
        const unsigned int key = shl.GetSearchKey(v[i]);
        long bucket, index;
        auto *row = table.FindTableIndex(bucket, index, key);
        if (!row) {
            GxErrOut("%s", msgVtxPlgDeleteHead);
            GxErrOut("  Cannot find an entry\n");
            res = GXERR;
            continue;
        }
        GxShellVtxToPlgTableEntry *entry = row[index].value;
        GxArray<GxShellPolygonHandle, 1> &list = entry->polygonList;
        const long at = FirstListing(list, plHd, distinct || CountOf(v, n, v[i]) == 1);
        if (at >= 0) {
            list.Delete(at);
        }
        if (list.GetN() == 0) {
            table.DeleteElement(key, entry);
            entryPool.Destroy(entry);
        }
    }
    return res;
}

const GxArray<GxShellPolygonHandle, 1> *GxShellVtxToPlgTable::FindPolygonList(const GxShell &shl,
                                                                              GxShellVertexHandle vtHd) const
{
    GxShellVtxToPlgTableEntry *entry = nullptr;
    if (table.FindElement(entry, shl.GetSearchKey(vtHd)) != GXOK || !entry) {
        return nullptr;
    }
    return &entry->polygonList;
}

GXRESULT GxShellVtxToPlgTable::SelfDiagnostic(const GxShell &shl) const
{
    GxErrOut("**** Self Diagnostics Vertex To Polygon List Table ****\n");
    GXRESULT res = GXOK;
    if (table.SelfDiagnostic() != GXOK) {
        res = GXERR;
    }
    GxPrintf("Vertex to Polygon\n");
    GxLoopCounter counter;
    counter.Begin(shl.GetNumVertex());
    for (GxShellVertexHandle v : shl.AllVertex()) {
        counter.Increment();
        const GxArray<GxShellPolygonHandle, 1> *list = FindPolygonList(shl, v);
        if (list && list->GetN() > 0) {
            for (long k = 0; k < list->GetN(); ++k) {
                int n;
                const GxShellVertexHandle *pv;
                GxShellSearchPolygonVertices(shl, (*list)[k], n, pv);
                bool uses = false;
                for (int j = 0; j < n && !uses; ++j) {
                    uses = pv[j] == v;
                }
                if (!uses) {
                    GxPrintf("  The vertex and polygon mismatch.\n");
                    res = GXERR;
                }
            }
        } else if (shl.GetVertexReferenceCount(v) > 0) {
            GxPrintf("  The vertex is used, but no polygon is found that is using the vertex.\n");
            res = GXERR;
        }
    }
    counter.End();
    GxPrintf("Polygon to Vertex (must find polygon itself)\n");
    counter.Begin(shl.GetNumPolygon());
    for (GxShellPolygonHandle p : shl.AllPolygon()) {
        counter.Increment();
        int n;
        const GxShellVertexHandle *pv;
        GxShellSearchPolygonVertices(shl, p, n, pv);
        for (int j = 0; j < n; ++j) {
            const GxArray<GxShellPolygonHandle, 1> *list = FindPolygonList(shl, pv[j]);
            if (!list || list->GetN() == 0) {
                puts("  Cannot find itself!");
                continue;
            }
            bool listed = false;
            for (long k = 0; k < list->GetN() && !listed; ++k) {
                listed = (*list)[k] == p;
            }
            if (listed) {
                break;
            }
        }
    }
    counter.End();
    GxPrintf("Done\n");
    return res;
}

// ====================================================================
// Search table: life cycle and upkeep
// ====================================================================

GxShellSearchTable::GxShellSearchTable() : GxShellSearchTable(1024) {}

GxShellSearchTable::GxShellSearchTable(int hashSize)
    : shell(nullptr), vtxToVtx(hashSize), vtxToEdg(hashSize), plgToPlg(hashSize), vtxToPlg(hashSize), edgToPlg(hashSize)
{
    EnableAutoResizing();
}

GxShellSearchTable::~GxShellSearchTable()
{
    if (shell) {
        shell->DetachSearchTable();
    }
}

GXRESULT GxShellSearchTable::Prepare()
{
    if (shell) {
        return GXERR;
    }
    vtxToVtx.Prepare();
    vtxToEdg.Prepare();
    plgToPlg.Prepare();
    vtxToPlg.Prepare();
    edgToPlg.Prepare();
    edgToPlg.itemPool.CollectGarbage();
    return GXOK;
}

GXRESULT GxShellSearchTable::ResizeForShell(const GxShell &shl)
{
    const long nVtx = shl.GetNumVertex();
    const long nPlg = shl.GetNumPolygon();
    const int vtxBuckets = BucketsFor(nVtx / 4 + 1);
    vtxToVtx.Resize(vtxBuckets);
    vtxToEdg.Resize(vtxBuckets);
    vtxToPlg.Resize(vtxBuckets);
    plgToPlg.Resize(BucketsFor(nPlg / 4 + 1));
    edgToPlg.Resize(BucketsFor(nPlg * 3 / 2 + 1));
    return GXOK;
}

void GxShellSearchTable::EnableAutoResizing(int minSize, int maxSize)
{
    vtxToVtx.table.EnableAutoResizing(minSize, maxSize);
    vtxToEdg.table.EnableAutoResizing(minSize, maxSize);
    plgToPlg.table.EnableAutoResizing(minSize, maxSize);
    vtxToPlg.table.EnableAutoResizing(minSize, maxSize);
    edgToPlg.table.EnableAutoResizing(minSize, maxSize);
}

void GxShellSearchTable::EnableAutoResizing()
{
    vtxToVtx.table.EnableAutoResizing();
    vtxToEdg.table.EnableAutoResizing();
    plgToPlg.table.EnableAutoResizing();
    vtxToPlg.table.EnableAutoResizing();
    edgToPlg.table.EnableAutoResizing();
}

GXRESULT GxShellSearchTable::AddVertex(const GxShell &shl, GxShellVertexHandle vtHd)
{
    return vtxToVtx.AddVertex(shl, vtHd);
}

GXRESULT GxShellSearchTable::DeleteVertex(const GxShell &shl, GxShellVertexHandle vtHd)
{
    return vtxToVtx.DeleteVertex(shl, vtHd);
}

GXRESULT GxShellSearchTable::AddPolygonToPolygonTables(const GxShell &shl, GxShellPolygonHandle plHd, int n,
                                                       const GxShellVertexHandle *v, const unsigned int *keys)
{
    GXRESULT res = GXOK;
    if (plgToPlg.AddPolygon(shl, plHd) != GXOK) {
        res = GXERR;
    }
    if (vtxToPlg.AddPolygon(shl, plHd, n, v, keys) != GXOK) {
        res = GXERR;
    }
    if (edgToPlg.AddPolygon(shl, plHd, n, v, keys) != GXOK) {
        res = GXERR;
    }
    return res;
}

void GxShellSearchTable::AddPolygonEdges(int n, const GxShellVertexHandle *v, const unsigned int *keys)
{
    for (int i = 0; i + 1 < n; ++i) {
        vtxToEdg.AddEdge(v[i], v[i + 1], keys[i], keys[i + 1]);
    }
    if (n > 0) {
        vtxToEdg.AddEdge(v[n - 1], v[0], keys[n - 1], keys[0]);
    }
}

GXRESULT GxShellSearchTable::AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    const unsigned int *keys = GxShellSearchVertexKeys(shl, n, v, keyScratch);
    const GXRESULT res = AddPolygonToPolygonTables(shl, plHd, n, v, keys);
    AddPolygonEdges(n, v, keys);
    return res;
}

// The five sub-tables are independent of each other, and of the five only
// the vertex-to-edge table can print while a table is filled, so filling
// the other three for all polygons first, then the vertex-to-edge table,
// ends in the same state with the same messages as AddPolygon per polygon.
// The edge-to-polygon table then knows how many distinct edges there are,
// which fixes the vertex-to-edge table's final size in advance. An empty
// edge-to-polygon table gets its edge entries in one block: a closed mesh
// has one edge per two polygon corners.
GXRESULT GxShellSearchTable::AddAllPolygons(const GxShell &shl)
{
    const bool noEdges = vtxToEdg.table.nElem == 0 && edgToPlg.GetNumEdge() == 0;
    if (noEdges) {
        long corners = 0;
        for (GxShellPolygonHandle p : shl.AllPolygon()) {
            int n;
            const GxShellVertexHandle *v;
            GxShellSearchPolygonVertices(shl, p, n, v);
            corners += n;
        }
        if (corners >= 2) {
            edgToPlg.itemPool.Reserve(static_cast<std::int32_t>(corners / 2 < INT32_MAX ? corners / 2 : INT32_MAX));
        }
    }
    GXRESULT res = GXOK;
    unsigned int maxKey = 0;
    for (GxShellPolygonHandle p : shl.AllPolygon()) {
        int n;
        const GxShellVertexHandle *v;
        GxShellSearchPolygonVertices(shl, p, n, v);
        const unsigned int *keys = GxShellSearchVertexKeys(shl, n, v, keyScratch);
        if (AddPolygonToPolygonTables(shl, p, n, v, keys) != GXOK) {
            res = GXERR;
        }
        for (int i = 0; i < n; ++i) {
            maxKey = keys[i] > maxKey ? keys[i] : maxKey;
        }
    }
    if (noEdges) {
        vtxToEdg.SizeForNewEdges(edgToPlg.GetNumEdge(), maxKey);
    }
    for (GxShellPolygonHandle p : shl.AllPolygon()) {
        int n;
        const GxShellVertexHandle *v;
        GxShellSearchPolygonVertices(shl, p, n, v);
        AddPolygonEdges(n, v, GxShellSearchVertexKeys(shl, n, v, keyScratch));
    }
    return res;
}

GXRESULT GxShellSearchTable::DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    GXRESULT res = GXOK;
    if (plgToPlg.DeletePolygon(shl, plHd) != GXOK) {
        res = GXERR;
    }
    if (DeleteFromListTables(shl, plHd) != GXOK) {
        res = GXERR;
    }
    return res;
}

GXRESULT GxShellSearchTable::DeleteFromListTables(const GxShell &shl, GxShellPolygonHandle plHd)
{
    GXRESULT res = GXOK;
    if (vtxToPlg.DeletePolygon(shl, plHd) != GXOK) {
        res = GXERR;
    }
    if (edgToPlg.DeletePolygon(shl, plHd) != GXOK) {
        res = GXERR;
    }
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    for (int i = 0; i + 1 < n; ++i) {
        vtxToEdg.DeleteEdge(shl, v[i], v[i + 1]);
    }
    if (n > 0) {
        vtxToEdg.DeleteEdge(shl, v[n - 1], v[0]);
    }
    return res;
}

namespace {

// The index in the walk of a list of n >= 3 distinct vertices (edge i joins
// vertex i - 1 and vertex i, edge 0 closes the list) of the edge between
// the vertices at p and q, or -1 when they are not neighbours.
int WalkEdgeBetween(int p, int q, int n)
{
    if (p < 0 || q < 0) {
        return -1;
    }
    if (q == p + 1 || p == q + 1) {
        return p > q ? p : q;
    }
    return (p == 0 && q == n - 1) || (q == 0 && p == n - 1) ? 0 : -1;
}

} // namespace

bool GxShellSearchTable::PlanReplace(const GxShell &shl, GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v,
                                     int nNew, const GxShellVertexHandle *newV)
{
    if (n < 3 || nNew < 3) {
        return false;
    }
    if (++replaceStamp == 0) {
        std::fill(replaceMark.begin(), replaceMark.end(), ReplaceMark{0, 0, 0});
        replaceStamp = 1;
    }
    const std::size_t nOld = static_cast<std::size_t>(n), nNw = static_cast<std::size_t>(nNew);
    if (replaceOldKeys.size() < nOld) {
        replaceOldKeys.resize(nOld);
        replaceVertexInNew.resize(nOld);
        replaceEdgeInNew.resize(nOld);
    }
    if (replaceNewKeys.size() < nNw) {
        replaceNewKeys.resize(nNw);
        replaceOldAt.resize(nNw);
        replaceOldEdge.resize(nNw);
    }
    // Each list's vertices must be alive (keys of their own) and distinct:
    // the mark of vertex h, stamped in the field of its list, with its key
    // in key; null when that fails.
    auto mark = [this, &shl](GxShellVertexHandle h, unsigned int &key,
                             unsigned int ReplaceMark::*stamp) -> ReplaceMark * {
        key = shl.GetSearchKey(h);
        if (h.GetRawIndex() < 0 || key == GXNULLHASHKEY) {
            return nullptr;
        }
        const std::size_t slot = static_cast<std::size_t>(h.GetRawIndex());
        if (slot >= replaceMark.size()) {
            replaceMark.resize(slot + 1, ReplaceMark{0, 0, 0});
        }
        ReplaceMark &m = replaceMark[slot];
        if (m.*stamp == replaceStamp) {
            return nullptr;
        }
        m.*stamp = replaceStamp;
        return &m;
    };
    for (int i = 0; i < n; ++i) {
        ReplaceMark *m = mark(v[i], replaceOldKeys[i], &ReplaceMark::oldStamp);
        if (!m) {
            return false;
        }
        m->oldAt = i;
        replaceVertexInNew[i] = 0;
        replaceEdgeInNew[i] = 0;
    }
    for (int j = 0; j < nNew; ++j) {
        const ReplaceMark *m = mark(newV[j], replaceNewKeys[j], &ReplaceMark::newStamp);
        if (!m) {
            return false;
        }
        replaceOldAt[j] = m->oldStamp == replaceStamp ? m->oldAt : -1;
        if (replaceOldAt[j] >= 0) {
            replaceVertexInNew[replaceOldAt[j]] = 1;
        }
    }
    int newVertices = 0, newEdges = 0;
    for (int j = 0; j < nNew; ++j) {
        const int e = WalkEdgeBetween(replaceOldAt[j == 0 ? nNew - 1 : j - 1], replaceOldAt[j], n);
        replaceOldEdge[j] = e;
        if (e >= 0) {
            replaceEdgeInNew[e] = 1;
        }
        newVertices += replaceOldAt[j] < 0 ? 1 : 0;
        newEdges += e < 0 ? 1 : 0;
    }
    if (!vtxToPlg.PlanReplace(plHd, n, replaceOldKeys.data(), replaceVertexInNew.data(), newVertices) ||
        !edgToPlg.PlanReplace(plHd, n, v, replaceOldKeys.data(), replaceEdgeInNew.data(), newEdges)) {
        return false;
    }
    // Cancelling vertex-to-edge counts costs a scan of every old edge; it
    // is tried where enough of them are shared to pay for it.
    vtxToEdg.PlanReplace(n, v, replaceOldKeys.data(), replaceEdgeInNew.data(), nNew, newV, replaceNewKeys.data(),
                         replaceOldAt.data(), replaceOldEdge.data(), 8 * edgToPlg.replaceShared >= n);
    return true;
}

// The polygon key table comes first, as in DeletePolygon; the plan reads
// the other sub-tables only, and when it holds none of the deletes or adds
// prints, so the sub-tables may then be taken one after the other.
void GxShellSearchTable::BeginReplacePolygon(const GxShell &shl, GxShellPolygonHandle plHd, int nNew,
                                             const GxShellVertexHandle *newV)
{
    plgToPlg.DeletePolygon(shl, plHd);
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    replaceInPlace = PlanReplace(shl, plHd, n, v, nNew, newV);
    if (!replaceInPlace) {
        DeleteFromListTables(shl, plHd);
        return;
    }
    vtxToPlg.DeleteForReplace(plHd, n, replaceOldKeys.data());
    edgToPlg.DeleteForReplace(shl, plHd, n, v);
    vtxToEdg.DeleteForReplace(n, v, replaceOldKeys.data());
}

void GxShellSearchTable::EndReplacePolygon(const GxShell &shl, GxShellPolygonHandle plHd)
{
    if (!replaceInPlace) {
        AddPolygon(shl, plHd);
        return;
    }
    replaceInPlace = false;
    plgToPlg.AddPolygon(shl, plHd);
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    const unsigned int *keys = replaceNewKeys.data();
    vtxToPlg.AddForReplace(shl, plHd, n, v, keys, replaceOldAt.data());
    edgToPlg.AddForReplace(plHd, n, v, keys, replaceOldEdge.data());
    vtxToEdg.AddForReplace(n, v, keys, replaceOldEdge.data());
}

GXRESULT GxShellSearchTable::SelfDiagnostic(const GxShell &shl) const
{
    const GXRESULT r[5] = {vtxToVtx.SelfDiagnostic(shl), vtxToEdg.SelfDiagnostic(shl), plgToPlg.SelfDiagnostic(shl),
                           vtxToPlg.SelfDiagnostic(shl), edgToPlg.SelfDiagnostic(shl)};
    for (GXRESULT one : r) {
        if (one != GXOK) {
            return GXERR;
        }
    }
    return GXOK;
}

// ====================================================================
// Search table: queries
// ====================================================================

namespace {

// The count-and-pointer form of a list answer.
template <class L>
GXRESULT CountAndPointer(int &n, const GxShellPolygonHandle *&list, const L *found)
{
    if (!found || found->GetN() == 0) {
        n = 0;
        list = nullptr;
        return GXERR;
    }
    n = static_cast<int>(found->GetN());
    list = found->GetArray();
    return GXOK;
}

template <class L>
int CountOf(const L *found)
{
    return found ? static_cast<int>(found->GetN()) : 0;
}

// The other polygon of a two-polygon edge list, when plHd is one of the two
// and the other is a different polygon; else null.
GxShellPolygonHandle OtherOfPair(const GxArray<GxShellPolygonHandle, 2> *list, GxShellPolygonHandle plHd)
{
    if (!list || list->GetN() != 2) {
        return GxShellPolygonHandle();
    }
    const GxShellPolygonHandle a = (*list)[0], b = (*list)[1];
    if (a == plHd && b != plHd) {
        return b;
    }
    if (b == plHd && a != plHd) {
        return a;
    }
    return GxShellPolygonHandle();
}

} // namespace

GxShellVertexHandle GxShellSearchTable::FindVertex(const GxShell &shl, unsigned int key) const
{
    return vtxToVtx.FindVertex(shl, key);
}

GxShellPolygonHandle GxShellSearchTable::FindPolygon(const GxShell &shl, unsigned int key) const
{
    return plgToPlg.FindPolygon(shl, key);
}

const GxArray<GxShellPolygonHandle, 1> *GxShellSearchTable::FindPolygonListByVertex(const GxShell &shl,
                                                                                    GxShellVertexHandle vtHd) const
{
    return vtxToPlg.FindPolygonList(shl, vtHd);
}

GXRESULT GxShellSearchTable::FindPolygonListByVertex(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                                     GxShellVertexHandle vtHd) const
{
    return CountAndPointer(n, list, FindPolygonListByVertex(shl, vtHd));
}

int GxShellSearchTable::GetNumPolygonUsingVertex(const GxShell &shl, GxShellVertexHandle vtHd) const
{
    return CountOf(FindPolygonListByVertex(shl, vtHd));
}

const GxArray<GxShellPolygonHandle, 2> *GxShellSearchTable::FindPolygonListByEdge(const GxShell &shl,
                                                                                  GxShellVertexHandle vtHd1,
                                                                                  GxShellVertexHandle vtHd2) const
{
    return edgToPlg.GetEdgToPlgTable(shl, vtHd1, vtHd2);
}

GXRESULT GxShellSearchTable::FindPolygonListByEdge(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                                   GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const
{
    return CountAndPointer(n, list, FindPolygonListByEdge(shl, vtHd1, vtHd2));
}

const GxArray<GxShellPolygonHandle, 2> *GxShellSearchTable::FindPolygonListByEdge(const GxShell &shl, unsigned int key1,
                                                                                  unsigned int key2) const
{
    return edgToPlg.GetEdgToPlgTable(shl, key1, key2);
}

GXRESULT GxShellSearchTable::FindPolygonListByEdge(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                                   unsigned int key1, unsigned int key2) const
{
    return CountAndPointer(n, list, FindPolygonListByEdge(shl, key1, key2));
}

const GxArray<GxShellPolygonHandle, 2> *
GxShellSearchTable::FindPolygonListByEdge(const GxShell &shl, const GxShellEdgeEnumHandle &edHd) const
{
    return edgToPlg.GetEdgToPlgTable(shl, edHd);
}

GXRESULT GxShellSearchTable::FindPolygonListByEdge(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                                   const GxShellEdgeEnumHandle &edHd) const
{
    return CountAndPointer(n, list, FindPolygonListByEdge(shl, edHd));
}

int GxShellSearchTable::GetNumPolygonUsingEdge(const GxShell &shl, GxShellVertexHandle vtHd1,
                                               GxShellVertexHandle vtHd2) const
{
    return CountOf(FindPolygonListByEdge(shl, vtHd1, vtHd2));
}

int GxShellSearchTable::GetNumPolygonUsingEdge(const GxShell &shl, unsigned int key1, unsigned int key2) const
{
    return CountOf(FindPolygonListByEdge(shl, key1, key2));
}

int GxShellSearchTable::GetNumPolygonUsingEdge(const GxShell &shl, const GxShellEdgeEnumHandle &edHd) const
{
    return CountOf(FindPolygonListByEdge(shl, edHd));
}

GxShellPolygonHandle GxShellSearchTable::GetNeighborPolygon(const GxShell &shl, GxShellPolygonHandle plHd,
                                                            long edgeIndex) const
{
    int n;
    const GxShellVertexHandle *v;
    GxShellSearchPolygonVertices(shl, plHd, n, v);
    if (edgeIndex < 0 || edgeIndex >= n) {
        return GxShellPolygonHandle();
    }
    const GxShellVertexHandle a = v[edgeIndex], b = v[edgeIndex + 1 < n ? edgeIndex + 1 : 0];
    return OtherOfPair(FindPolygonListByEdge(shl, a, b), plHd);
}

GxShellPolygonHandle GxShellSearchTable::GetNeighborPolygon(const GxShell &shl, GxShellPolygonHandle plHd,
                                                            GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const
{
    return OtherOfPair(FindPolygonListByEdge(shl, vtHd1, vtHd2), plHd);
}

GXBOOL GxShellSearchTable::CheckPolygonNeighbor(GxShellPolygonHandle plHd1, GxShellPolygonHandle plHd2,
                                                const GxShell &shl) const
{
    const long n = shl.GetSearchKey(plHd1) == GXNULLHASHKEY ? 0 : shl.GetNumVertexOfPolygon(plHd1);
    for (long i = 0; i < n; ++i) {
        if (GetNeighborPolygon(shl, plHd1, i) == plHd2) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}

GXRESULT GxShellSearchTable::GetSharedEdge(GxShellVertexHandle edge[2], const GxShell &shl, GxShellPolygonHandle plHd1,
                                           GxShellPolygonHandle plHd2) const
{
    int n1, n2;
    const GxShellVertexHandle *v1, *v2;
    GxShellSearchPolygonVertices(shl, plHd1, n1, v1);
    GxShellSearchPolygonVertices(shl, plHd2, n2, v2);
    const bool firstWalks = n1 <= n2;
    const int n = firstWalks ? n1 : n2;
    const GxShellVertexHandle *v = firstWalks ? v1 : v2;
    const GxShellPolygonHandle other = firstWalks ? plHd2 : plHd1;
    for (int i = 0; i < n; ++i) {
        const GxShellVertexHandle a = v[i], b = v[i + 1 < n ? i + 1 : 0];
        const GxArray<GxShellPolygonHandle, 2> *list = FindPolygonListByEdge(shl, a, b);
        for (long k = 0; list && k < list->GetN(); ++k) {
            if ((*list)[k] == other) {
                edge[0] = a;
                edge[1] = b;
                return GXOK;
            }
        }
    }
    edge[0] = GxShellVertexHandle();
    edge[1] = GxShellVertexHandle();
    return GXERR;
}

const GxArray<GxShellVtxToEdgTableElem, 8> *GxShellSearchTable::FindEdge(const GxShell &shl,
                                                                         GxShellVertexHandle vtHd) const
{
    return vtxToEdg.FindEdge(shl, vtHd);
}

GXBOOL GxShellSearchTable::CheckPolygonExist(const GxShell &shl, int n, const GxShellVertexHandle vtHd[]) const
{
    GxArray<GxShellPolygonHandle, 16> found;
    return FindPolygonListByVertexList(found, shl, n, vtHd) == GXOK ? GXTRUE : GXFALSE;
}

// Free attribute 4 serves as a counter on the given vertices and the
// candidate polygons; every record written is saved first and restored
// before returning. Writing through a const shell is sound here: the marks
// are scratch that the caller never sees.
GXRESULT GxShellSearchTable::MatchVertexList(GxArray<GxShellPolygonHandle, 16> &result, const GxShell &shl, int n,
                                             const GxShellVertexHandle vtHd[]) const
{
    result.Resize(0);
    if (n <= 0 || !vtHd) {
        return GXERR;
    }
    // A vertex that no polygon uses ends the search before anything is
    // written (a dead handle has no polygons either).
    for (int i = 0; i < n; ++i) {
        if (!FindPolygonListByVertex(shl, vtHd[i])) {
            return GXERR;
        }
    }
    auto vertexMark = [&shl](GxShellVertexHandle h) -> int & {
        return const_cast<GxShellVertex *>(shl.GetVertex(h))->freeAttribute4;
    };
    auto polygonMark = [&shl](GxShellPolygonHandle h) -> int & {
        return const_cast<GxShellPolygon *>(shl.GetPolygon(h))->freeAttribute4;
    };
    GxArray<int, 16> vertexSaved;
    vertexSaved.Resize(n);
    for (int i = 0; i < n; ++i) {
        vertexSaved[i] = vertexMark(vtHd[i]);
    }
    // The distinct given vertices, in the order first given.
    GxArray<GxShellVertexHandle, 16> distinct;
    for (int i = 0; i < n; ++i) {
        vertexMark(vtHd[i]) = 0;
    }
    for (int i = 0; i < n; ++i) {
        int &m = vertexMark(vtHd[i]);
        if (m == 0) {
            m = 1;
            distinct.Append(vtHd[i]);
        }
    }
    // Candidates: each polygon once per listing under a distinct vertex.
    GxArray<GxShellPolygonHandle, 16> candidate;
    for (long i = 0; i < distinct.GetN(); ++i) {
        const GxArray<GxShellPolygonHandle, 1> *list = FindPolygonListByVertex(shl, distinct[i]);
        candidate.Append(list->GetN(), list->GetArray());
    }
    const long nCandidate = candidate.GetN();
    GxArray<int, 16> candidateSaved;
    candidateSaved.Resize(nCandidate);
    for (long c = 0; c < nCandidate; ++c) {
        candidateSaved[c] = polygonMark(candidate[c]);
    }
    for (long c = 0; c < nCandidate; ++c) {
        polygonMark(candidate[c]) = 0;
    }
    for (long c = 0; c < nCandidate; ++c) {
        ++polygonMark(candidate[c]);
    }
    for (long c = 0; c < nCandidate; ++c) {
        int &count = polygonMark(candidate[c]);
        int np;
        const GxShellVertexHandle *pv;
        GxShellSearchPolygonVertices(shl, candidate[c], np, pv);
        if (count != n || np != n) {
            continue;
        }
        // Evaluated once: a later listing of the same polygon reads 0.
        count = 0;
        // n listings under given vertices and n vertex uses: every vertex of
        // the polygon is a given one, so only saved records are marked. The
        // polygon matches when each given vertex is used as often as given.
        for (long i = 0; i < distinct.GetN(); ++i) {
            vertexMark(distinct[i]) = 0;
        }
        for (int j = 0; j < n; ++j) {
            ++vertexMark(pv[j]);
        }
        for (int i = 0; i < n; ++i) {
            --vertexMark(vtHd[i]);
        }
        bool same = true;
        for (long i = 0; i < distinct.GetN() && same; ++i) {
            same = vertexMark(distinct[i]) == 0;
        }
        if (same) {
            result.Append(candidate[c]);
        }
    }
    for (long c = nCandidate - 1; c >= 0; --c) {
        polygonMark(candidate[c]) = candidateSaved[c];
    }
    for (int i = n - 1; i >= 0; --i) {
        vertexMark(vtHd[i]) = vertexSaved[i];
    }
    return result.GetN() > 0 ? GXOK : GXERR;
}

int GxShellSearchTable::GetNumEdge(const GxShell &) const
{
    return edgToPlg.GetNumEdge();
}

GXRESULT GxShellSearchTable::RewindEdgeEnumHandle(const GxShell &, GxShellEdgeEnumHandle &edHd) const
{
    return edgToPlg.RewindEdgeEnumHandle(edHd);
}

GXRESULT GxShellSearchTable::FindNextEdge(const GxShell &, GxShellEdgeEnumHandle &edHd) const
{
    return edgToPlg.FindNextEdge(edHd);
}

GXRESULT GxShellSearchTable::FindPrevEdge(const GxShell &, GxShellEdgeEnumHandle &edHd) const
{
    return edgToPlg.FindPrevEdge(edHd);
}

GXRESULT GxShellSearchTable::GetEdge(unsigned int &key1, unsigned int &key2, const GxShell &shl,
                                     GxShellEdgeEnumHandle edHd) const
{
    GxShellVertexHandle a, b;
    if (edgToPlg.GetEdge(a, b, edHd) != GXOK) {
        return GXERR;
    }
    key1 = shl.GetSearchKey(a);
    key2 = shl.GetSearchKey(b);
    return GXOK;
}

GXRESULT GxShellSearchTable::GetEdge(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2, const GxShell &,
                                     GxShellEdgeEnumHandle edHd) const
{
    return edgToPlg.GetEdge(vtHd1, vtHd2, edHd);
}

GxShell::Edge GxShellSearchTable::GetEdge(const GxShell &, GxShellEdgeEnumHandle edHd) const
{
    GxShell::Edge e;
    edgToPlg.GetEdge(e.edVtHd[0], e.edVtHd[1], edHd);
    return e;
}
