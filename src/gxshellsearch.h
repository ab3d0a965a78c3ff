// gxshellsearch.h -- the topology search table of a shell: key-to-item
// tables, the vertex-to-polygon, edge-to-polygon and vertex-to-edge tables,
// and GxShellSearchTable, which keeps all five in step with the shell it is
// attached to and answers the neighbourhood queries of mesh algorithms.
//
// The tables hold handles only; keys and vertex lists are always read from
// the shell passed in, which must be the attached shell. Pointers to lists
// that the queries hand out stay valid only until the next edit of the shell.
#ifndef GXSHELLSEARCH_H
#define GXSHELLSEARCH_H

#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gxmemory.h"
#include "gxshell.h"
#include "gxshell_store.h"
#include "gxlist.h"

// The vertex list of an alive polygon, read without any message: GXERR
// with 0 and null for a handle that names no alive polygon. The tables read
// polygons through it so that their queries never print.
inline GXRESULT GxShellSearchPolygonVertices(const GxShell &shl, GxShellPolygonHandle plHd, int &n,
                                             const GxShellVertexHandle *&list)
{
    n = 0;
    list = nullptr;
    if (shl.GetSearchKey(plHd) == GXNULLHASHKEY) {
        return GXERR;
    }
    return shl.GetPolygonMaybeFrozen(n, list, plHd);
}

// The search keys of the n vertices at v, read from the shell into scratch
// (which keeps its storage between calls, so that no call goes to the heap
// once it has seen the longest polygon). Every sub-table reads a polygon's
// vertex keys; reading them once per polygon spares the shell's lookups.
inline const unsigned int *GxShellSearchVertexKeys(const GxShell &shl, int n, const GxShellVertexHandle *v,
                                                   std::vector<unsigned int> &scratch)
{
    if (scratch.size() < static_cast<std::size_t>(n)) {
        scratch.resize(static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        scratch[i] = shl.GetSearchKey(v[i]);
    }
    return scratch.data();
}

// Storage for the many small objects of one table (one per vertex or per
// edge): slots taken from chunks and given back to a free list, so that
// filling a table for a large mesh does not go to the heap once per object.
// Chunks start at 1024 slots and double up to maxChunk: a large table then
// lies in a few large blocks (see gxmemory.h), a small one in one chunk.
template <class T>
class GxShellSearchObjectPool {
public:
    GxShellSearchObjectPool() : freeList(nullptr), usedInLast(0) {}
    GxShellSearchObjectPool(const GxShellSearchObjectPool &) = delete;
    GxShellSearchObjectPool &operator=(const GxShellSearchObjectPool &) = delete;
    ~GxShellSearchObjectPool() { Release(); }

    // A new object built from the arguments.
    template <class... A>
    T *Make(A &&...args)
    {
        Slot *s = freeList;
        if (s) {
            freeList = s->next;
        } else {
            if (chunks.empty() || usedInLast == SlotsIn(chunks.back())) {
                AddChunk();
            }
            s = SlotAt(usedInLast++);
        }
        return new (s->object) T(std::forward<A>(args)...);
    }
    // Destroys an object of this pool and keeps its slot for reuse.
    void Destroy(T *p)
    {
        p->~T();
        Slot *s = reinterpret_cast<Slot *>(p);
        s->next = freeList;
        freeList = s;
    }
    // Frees all storage; every object must have been destroyed.
    void Release()
    {
        chunks.clear();
        freeList = nullptr;
        usedInLast = 0;
    }

private:
    union Slot {
        Slot *next;
        alignas(T) unsigned char object[sizeof(T)];
    };
    static const std::size_t firstChunk = 1024;
    static const std::size_t maxChunk = std::size_t(1) << 20;

    std::size_t SlotsIn(const GxLargeBlock &c) const { return c.Size() / sizeof(Slot); }
    Slot *SlotAt(std::size_t i) const { return static_cast<Slot *>(chunks.back().Get()) + i; }
    void AddChunk()
    {
        const std::size_t last = chunks.empty() ? 0 : SlotsIn(chunks.back());
        const std::size_t size = last == 0 ? firstChunk : last < maxChunk ? 2 * last : maxChunk;
        chunks.emplace_back(size * sizeof(Slot));
        usedInLast = 0;
    }

    std::vector<GxLargeBlock> chunks;
    Slot *freeList;
    std::size_t usedInLast;
};

// Vertex search key to vertex handle.
class GxShellVtxToVtxTable {
public:
    GxHashTable<GxShellVertexHandle> table;
    static int nAlloc;

    // An empty table of hashSize buckets, resizing on without bounds.
    explicit GxShellVtxToVtxTable(int hashSize);
    ~GxShellVtxToVtxTable();
    GxShellVtxToVtxTable(const GxShellVtxToVtxTable &) = delete;
    GxShellVtxToVtxTable &operator=(const GxShellVtxToVtxTable &) = delete;

    // Empties the table, keeping its bucket count; GXOK.
    GXRESULT Prepare();
    // Rebuilds the table with hashSize buckets; GXOK.
    GXRESULT Resize(int hashSize);
    // Adds (key of the vertex, vertex) without looking for the key; GXOK.
    GXRESULT AddVertex(const GxShell &shl, GxShellVertexHandle vtHd);
    // Removes the entry under the vertex's key; GXERR with the hash table's
    // message when there is none.
    GXRESULT DeleteVertex(const GxShell &shl, GxShellVertexHandle vtHd);
    // The vertex stored under key, or the null handle.
    GxShellVertexHandle FindVertex(const GxShell &shl, unsigned int key) const;
    // Checks the table and that every vertex of the shell is found under its
    // own key, printing what it finds; GXOK when nothing is wrong.
    GXRESULT SelfDiagnostic(const GxShell &shl) const;
};

// Polygon search key to polygon handle.
class GxShellPlgToPlgTable {
public:
    GxHashTable<GxShellPolygonHandle> table;
    static int nAlloc;

    // As the vertex table.
    explicit GxShellPlgToPlgTable(int hashSize);
    ~GxShellPlgToPlgTable();
    GxShellPlgToPlgTable(const GxShellPlgToPlgTable &) = delete;
    GxShellPlgToPlgTable &operator=(const GxShellPlgToPlgTable &) = delete;

    GXRESULT Prepare();
    GXRESULT Resize(int hashSize);
    GXRESULT AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    GXRESULT DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    GxShellPolygonHandle FindPolygon(const GxShell &shl, unsigned int key) const;
    GXRESULT SelfDiagnostic(const GxShell &shl) const;
};

// The polygons that use one vertex, once per use, in the order added.
class GxShellVtxToPlgTableEntry {
public:
    GxArray<GxShellPolygonHandle, 1> polygonList;
    static int nAlloc;

    GxShellVtxToPlgTableEntry();
    ~GxShellVtxToPlgTableEntry();
    GxShellVtxToPlgTableEntry(const GxShellVtxToPlgTableEntry &) = delete;
    GxShellVtxToPlgTableEntry &operator=(const GxShellVtxToPlgTableEntry &) = delete;
};

// Vertex to the polygons that use it. Owns its entries; a vertex has an
// entry exactly while some registered polygon uses it.
class GxShellVtxToPlgTable {
public:
    GxHashTable<GxShellVtxToPlgTableEntry *> table;
    static int nAlloc;

    explicit GxShellVtxToPlgTable(int hashSize);
    // Frees every entry.
    ~GxShellVtxToPlgTable();
    GxShellVtxToPlgTable(const GxShellVtxToPlgTable &) = delete;
    GxShellVtxToPlgTable &operator=(const GxShellVtxToPlgTable &) = delete;

    // Frees every entry and empties the table, keeping its bucket count; GXOK.
    GXRESULT Prepare();
    GXRESULT CleanUp();
    GXRESULT Resize(int hashSize);
    // Lists the polygon under each of its vertices (a vertex named k times
    // lists it k times); GXOK.
    GXRESULT AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // Removes one listing of the polygon per vertex use, keeping the order
    // of the others; an emptied entry goes. A vertex without an entry is
    // reported and makes the answer GXERR, but the other vertices are still
    // updated, so no vertex keeps listing a polygon that is gone.
    GXRESULT DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // The polygons using the vertex, or null when none does (never an empty
    // list).
    const GxArray<GxShellPolygonHandle, 1> *FindPolygonList(const GxShell &shl, GxShellVertexHandle vtHd) const;
    GXRESULT SelfDiagnostic(const GxShell &shl) const;

private:
    friend class GxShellSearchTable;
    // AddPolygon for the polygon's n vertices v with their search keys.
    GXRESULT AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v,
                        const unsigned int *keys);
    // AddPolygon's step for one vertex use.
    void AddUse(const GxShell &shl, GxShellPolygonHandle plHd, GxShellVertexHandle vtHd, unsigned int key);

    // ---- replacing a polygon's vertex list (see GxShellSearchTable) ----
    // One vertex of the old list: its entry, the listing a delete takes
    // off (-1: none) and whether the polygon is moved to the end of the
    // list in place, the vertex being kept by the new list.
    struct ReplaceCorner {
        GxShellVtxToPlgTableEntry *entry;
        long at;
        bool kept;
    };
    // Finds the entries of the old list's n distinct vertices (keys),
    // keepable where inNew marks them (the new list has newOnly vertices
    // besides); false, changing nothing, when a vertex has no entry (a
    // delete would report it). A vertex that only this polygon uses is kept
    // too when the table's bucket count cannot change on the way: its entry
    // would go and come back under the same key, and the rows of a bucket
    // are in key order, so the rows end the same.
    bool PlanReplace(GxShellPolygonHandle plHd, int n, const unsigned int *keys, const unsigned char *inNew,
                     int newOnly);
    // The delete half: kept vertices get their listing moved to the end,
    // the others lose it as DeletePolygon takes it off.
    void DeleteForReplace(GxShellPolygonHandle plHd, int n, const unsigned int *keys);
    // The add half: AddPolygon's steps for the new list but the kept
    // vertices (oldAt: position of each new vertex in the old list, or -1).
    void AddForReplace(const GxShell &shl, GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v,
                       const unsigned int *keys, const int *oldAt);
    std::vector<ReplaceCorner> replaceCorners;

    GxShellSearchObjectPool<GxShellVtxToPlgTableEntry> entryPool;
    std::vector<unsigned int> keyScratch;
    // Per vertex slot, the stamp of the last delete that met the vertex.
    std::vector<unsigned int> distinctMark;
    unsigned int distinctStamp = 0;
};

// The edge entries of one edge hash key, drawn from the table's pool.
class GxShellEdgToPlgTableEdgeList {
public:
    GxListContainer<GxShellEdgToPlgTablePolygonList> edges;
    static int nAlloc;

    explicit GxShellEdgToPlgTableEdgeList(GxListAllocator<GxShellEdgToPlgTablePolygonList> &pool);
    // Gives every entry back to the pool.
    ~GxShellEdgToPlgTableEdgeList();
    GxShellEdgToPlgTableEdgeList(const GxShellEdgToPlgTableEdgeList &) = delete;
    GxShellEdgToPlgTableEdgeList &operator=(const GxShellEdgToPlgTableEdgeList &) = delete;
};

// Enumeration position among the edges of an edge-to-polygon table; null
// stands before the first edge.
typedef GxShellEdgToPlgTablePolygonList *GxShellEdgeEnumHandle;

// Every edge of the registered polygons (an unordered pair of neighbouring
// vertices) with the polygons that run along it, and a chain through all
// edges in the order they were first registered.
class GxShellEdgToPlgTable {
public:
    GxHashTable<GxShellEdgToPlgTableEdgeList *> table;
    GxListAllocator<GxShellEdgToPlgTablePolygonList> itemPool;
    int edgeCount;
    GxShellEdgToPlgTablePolygonList *firstEdge, *lastEdge;
    static int nAlloc;

    explicit GxShellEdgToPlgTable(int hashSize);
    // CleanUp, then the pool's unused blocks are freed.
    ~GxShellEdgToPlgTable();
    GxShellEdgToPlgTable(const GxShellEdgToPlgTable &) = delete;
    GxShellEdgToPlgTable &operator=(const GxShellEdgToPlgTable &) = delete;

    // CleanUp, keeping the bucket count; GXOK.
    GXRESULT Prepare();
    // Deletes every edge and bucket list, no edge left; GXOK.
    GXRESULT CleanUp();
    GXRESULT Resize(int hashSize);
    // Registers the polygon with each of its edges; GXOK.
    GXRESULT AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // Removes one listing of the polygon per edge use; an edge left without
    // polygons goes. A missing edge or listing is reported and makes the
    // answer GXERR, but the other edges are still updated.
    GXRESULT DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // The polygons along the edge between two vertices (either order), or
    // null when no registered polygon has it.
    const GxArray<GxShellPolygonHandle, 2> *GetEdgToPlgTable(const GxShell &shl, GxShellVertexHandle vtHd1,
                                                             GxShellVertexHandle vtHd2) const;
    // The same for the edge given by its vertices' search keys.
    const GxArray<GxShellPolygonHandle, 2> *GetEdgToPlgTable(const GxShell &shl, unsigned int k1,
                                                             unsigned int k2) const;
    // The polygons of an enumerated edge; null for a null handle.
    const GxArray<GxShellPolygonHandle, 2> *GetEdgToPlgTable(const GxShell &shl,
                                                             const GxShellEdgeEnumHandle &edHd) const;
    int GetNumEdge() const { return edgeCount; }
    // handle = the first edge; GXOK unless there is none.
    GXRESULT RewindEdgeEnumHandle(GxShellEdgeEnumHandle &edHd) const;
    // One step along the chain (a null handle starts at the first / last
    // edge); GXOK while the new handle is not null.
    GXRESULT FindNextEdge(GxShellEdgeEnumHandle &edHd) const;
    GXRESULT FindPrevEdge(GxShellEdgeEnumHandle &edHd) const;
    // The two vertices of an enumerated edge; GXERR for a null handle, the
    // outputs then unchanged.
    GXRESULT GetEdge(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2, GxShellEdgeEnumHandle edHd) const;
    GXRESULT SelfDiagnostic(const GxShell &shl) const;

private:
    friend class GxShellSearchTable;
    // AddPolygon for the polygon's n vertices v with their search keys.
    GXRESULT AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v,
                        const unsigned int *keys);
    // The entry of edge (a, b) (either order) in the bucket list of key, or
    // null; item receives its pool item.
    GxShellEdgToPlgTablePolygonList *FindEntry(const GxShellEdgToPlgTableEdgeList *list, GxShellVertexHandle a,
                                               GxShellVertexHandle b,
                                               GxListItem<GxShellEdgToPlgTablePolygonList> **item) const;
    // Takes one listing of plHd off edge (a, b), the i-th of its walk.
    GXRESULT DeleteEdgeUse(const GxShell &shl, GxShellPolygonHandle plHd, GxShellVertexHandle a, GxShellVertexHandle b,
                           long i);
    // AddPolygon's step for edge (a, b) under its hash key; GXERR when a new
    // bucket list cannot be added (the rest of the polygon is then skipped).
    GXRESULT AddEdgeUse(GxShellPolygonHandle plHd, GxShellVertexHandle a, GxShellVertexHandle b, unsigned int key);

    // ---- replacing a polygon's vertex list (see GxShellSearchTable) ----
    // One edge of the old list's walk: its bucket list, entry and item,
    // the polygon's first listing there, whether the polygon is all the
    // entry lists, and whether the edge is kept by the new list in place:
    // a shared edge has the listing moved to the end, an edge of this
    // polygon alone is moved to the ends of the edge chain and its bucket
    // list, as deleting and adding it again would leave it.
    struct ReplaceEdge {
        GxShellEdgToPlgTableEdgeList *list;
        GxListItem<GxShellEdgToPlgTablePolygonList> *item;
        long at;
        bool alone, kept;
    };
    // Finds the entries of the walk edges of the old list's n distinct
    // vertices v (keys), keepable where inNew marks them (the new walk has
    // newEdges edges besides); false, changing nothing, when an edge or the
    // polygon's listing is missing (a delete would report it). Edges of
    // this polygon alone are kept when the table's bucket count cannot
    // change on the way (the rows of a bucket are in key order).
    bool PlanReplace(GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v, const unsigned int *keys,
                     const unsigned char *inNew, int newEdges);
    // Moves the kept edge of this polygon alone to the ends of its bucket
    // list and of the chain, running from a to b.
    void MoveToEnds(ReplaceEdge &r, GxShellPolygonHandle plHd, GxShellVertexHandle a, GxShellVertexHandle b);
    // The delete half: kept edges get their listing moved to the end, the
    // others lose it as DeletePolygon takes it off.
    void DeleteForReplace(const GxShell &shl, GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v);
    // The add half: AddPolygon's steps for the new list's walk but the kept
    // edges (oldEdge: each new walk edge's index in the old walk, or -1).
    void AddForReplace(GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v, const unsigned int *keys,
                       const int *oldEdge);
    std::vector<ReplaceEdge> replaceEdges;
    // How many edges of both lists the plan found shared with other
    // polygons.
    int replaceShared = 0;

    GxShellSearchObjectPool<GxShellEdgToPlgTableEdgeList> listPool;
    std::vector<unsigned int> keyScratch;
};

// For every vertex, the vertices it shares an edge with and how many polygon
// edges run between the two.
class GxShellVtxToEdgTable {
public:
    GxFixedLengthToMultiHashTable<GxShellVtxToEdgTableElem, 1, 8, long, true> table;
    static int nAlloc;

    explicit GxShellVtxToEdgTable(int hashSize);
    ~GxShellVtxToEdgTable();
    GxShellVtxToEdgTable(const GxShellVtxToEdgTable &) = delete;
    GxShellVtxToEdgTable &operator=(const GxShellVtxToEdgTable &) = delete;

    // Empties the table, keeping its bucket count; GXOK.
    GXRESULT Prepare();
    GXRESULT Resize(int hashSize);
    // Counts one more polygon edge between a and b on both sides; a table
    // found one-sided is reported ("conflict") and left as it was, GXERR.
    GXRESULT AddEdge(const GxShell &shl, GxShellVertexHandle a, GxShellVertexHandle b);
    // Counts one polygon edge less on both sides; an element whose count
    // reaches 0 goes. GXERR (silently) unless both sides were found.
    GXRESULT DeleteEdge(const GxShell &shl, GxShellVertexHandle a, GxShellVertexHandle b);
    // The vertex's elements, or null when it has none.
    const GxArray<GxShellVtxToEdgTableElem, 8> *FindEdge(const GxShell &shl, GxShellVertexHandle vtHd) const;
    GXRESULT SelfDiagnostic(const GxShell &shl) const;
    // Before nEdges new distinct edges are added to an empty table: gives it
    // at once the bucket count that growth would reach on the way (each new
    // edge adds one element on either side), provided every vertex key used
    // is at most maxKey and maxKey is below that count. Every bucket then
    // holds at most one entry either way, so the table ends up exactly as
    // step-by-step growth leaves it, without moving its entries twice; the
    // entries of the keys up to maxKey get their room in one block. GXOK
    // when sized so; else GXERR and the table unchanged.
    GXRESULT SizeForNewEdges(long nEdges, unsigned int maxKey);

private:
    friend class GxShellSearchTable;
    typedef GxArray<GxShellVtxToEdgTableElem, 8> Values;
    // AddEdge for vertices a and b with search keys ka and kb.
    GXRESULT AddEdge(GxShellVertexHandle a, GxShellVertexHandle b, unsigned int ka, unsigned int kb);
    // Position of the first element for b among the values of a (key ka),
    // or -1; a vertex with many neighbours is looked up through its side
    // index.
    long FindElem(unsigned int ka, GxShellVertexHandle a, const Values &values, GxShellVertexHandle b) const;
    // Appends the element {b, 1} to a's values, keeping the side index in
    // step; GXOK.
    GXRESULT AppendElem(unsigned int ka, GxShellVertexHandle a, GxShellVertexHandle b);
    // Removes the element at position at of a's values (the last one takes
    // its place), keeping the side index in step.
    void RemoveElem(unsigned int ka, GxShellVertexHandle a, long at);
    // (Re)builds a's side index from its values.
    void BuildSideIndex(unsigned int ka, GxShellVertexHandle a, const Values &values);
    // DeleteEdge for vertices a and b with search keys ka and kb.
    GXRESULT DeleteEdge(GxShellVertexHandle a, GxShellVertexHandle b, unsigned int ka, unsigned int kb);
    // Position of the only element for b among a's values, or -1 when
    // there is none or more than one.
    long OnlyElem(unsigned int ka, GxShellVertexHandle a, const Values &values, GxShellVertexHandle b) const;

    // ---- replacing a polygon's vertex list (see GxShellSearchTable) ----
    // Chooses how the deletes of the old list (n distinct vertices v with
    // keys k) and the adds of the new one are taken: as a ring (PlanRing),
    // with cancelling edges left alone (PlanPairs, tried when pairs says
    // enough edges of both lists are shared), or one by one as DeletePolygon
    // and AddPolygon take them. Each way leaves the table and prints as
    // those do, and this sub-table's steps depend on no other's, so the
    // choice never holds the other sub-tables back.
    void PlanReplace(int n, const GxShellVertexHandle *v, const unsigned int *k, const unsigned char *inNew, int nNew,
                     const GxShellVertexHandle *vNew, const unsigned int *kNew, const int *oldAt, const int *oldEdge,
                     bool pairs);
    // Which walk edges cancel out: counted on both sides by one element
    // each with the same count of at least 2 and kept by the new list
    // (inNew), so that taking one use off and adding it back changes
    // nothing. False unless every old edge has one element on each side
    // with the same count and every new edge that is not an old one
    // (oldEdge -1) is found on both sides or on neither: then the steps
    // left print nothing, as the skipped ones would not have.
    bool PlanPairs(int n, const GxShellVertexHandle *v, const unsigned int *k, const unsigned char *inNew, int nNew,
                   const GxShellVertexHandle *vNew, const unsigned int *kNew, const int *oldEdge);
    // Whether the old list is a ring of its own here: each vertex joined to
    // its two neighbours in the list alone, once each, without a side
    // index, and the new list's other vertices (oldAt -1) joined to none.
    // The deletes then only take values off at places known in advance,
    // and the adds only append: those calls are made as they are, without
    // the lookups, existence checks and side-index probes around them.
    bool PlanRing(int n, const GxShellVertexHandle *v, const unsigned int *k, int nNew, const unsigned int *kNew,
                  const int *oldAt);
    // The edges the deletes of the old list take off, in their order, but
    // the cancelling ones.
    void DeleteForReplace(int n, const GxShellVertexHandle *v, const unsigned int *k);
    // The edges the adds of the new list count, in their order, but the
    // cancelling ones.
    void AddForReplace(int n, const GxShellVertexHandle *v, const unsigned int *k, const int *oldEdge);
    bool replaceRing = false;
    // Per vertex of a ring: whether its previous neighbour comes first.
    std::vector<unsigned char> replacePrevFirst;
    std::vector<unsigned char> replaceKept;
    std::vector<const Values *> replaceValues;

    // Side index of a vertex with many neighbours: raw handle of each other
    // neighbour to the position of its element in the vertex's values (a
    // vertex joined to itself is always searched linearly). Kept for
    // vertices with at least sideIndexFrom values and dropped below
    // sideIndexDrop. Values naming one neighbour twice (a table fed
    // inconsistent edits) make the index unusable, so that the first such
    // element is still the one found.
    // The map is a flat table with open addressing: a vertex used by a
    // million polygons then costs one array instead of a million nodes.
    class PositionMap {
    public:
        void clear();
        // Adds raw -> at unless raw is present; whether it was added.
        bool emplace(int raw, long at);
        // Sets the position of raw, adding it when absent.
        void set(int raw, long at);
        // The position of raw, or -1.
        long find(int raw) const;
        void erase(int raw);

    private:
        // A slot holds raw + 1 as its tag (0: empty) and the position.
        struct Slot {
            unsigned int tag;
            int at;
        };
        std::vector<Slot, GxLargeBlockAllocator<Slot>> slots;
        std::size_t used = 0;
        std::size_t Home(unsigned int tag) const;
        // Where tag is, or the empty slot that ends its probe.
        std::size_t Probe(unsigned int tag) const;
        void Grow();
    };
    struct SideIndex {
        bool usable;
        PositionMap position;
    };
    std::unordered_map<unsigned int, SideIndex> sideIndex;
    static const long sideIndexFrom = 32;
    static const long sideIndexDrop = 16;
};

// The optional topology index of one shell. Created by its user, attached
// with GxShell::AttachSearchTable; while attached, the shell reports every
// structural edit to it. Not copyable.
class GxShellSearchTable {
public:
    const GxShell *shell;
    GxShellVtxToVtxTable vtxToVtx;
    GxShellVtxToEdgTable vtxToEdg;
    GxShellPlgToPlgTable plgToPlg;
    GxShellVtxToPlgTable vtxToPlg;
    GxShellEdgToPlgTable edgToPlg;

    // Five empty sub-tables of 1024 (or hashSize) buckets, detached,
    // resizing on without bounds.
    GxShellSearchTable();
    explicit GxShellSearchTable(int hashSize);
    // Detaches from the shell first when attached.
    ~GxShellSearchTable();
    GxShellSearchTable(const GxShellSearchTable &) = delete;
    GxShellSearchTable &operator=(const GxShellSearchTable &) = delete;

    // The bound shell, set by the shell on attaching and detaching only.
    void SetShellPointer(const GxShell *shl) { shell = shl; }
    const GxShell *GetShellPointer() const { return shell; }
    // Empties all five sub-tables: GXERR, changing nothing, while attached.
    GXRESULT Prepare();
    GXRESULT CleanUp() { return Prepare(); }
    GXRESULT CollectGarbage() { return GXOK; }
    // Sizes the sub-tables for the shell's counts before a bulk insertion.
    GXRESULT ResizeForShell(const GxShell &shl);
    // Automatic resizing of all five with bounds, or without.
    void EnableAutoResizing(int minSize, int maxSize);
    void EnableAutoResizing();

    // ---- upkeep, called by the shell ----
    GXRESULT AddVertex(const GxShell &shl, GxShellVertexHandle vtHd);
    GXRESULT DeleteVertex(const GxShell &shl, GxShellVertexHandle vtHd);
    // Registers the polygon in all three polygon sub-tables and its edges in
    // the vertex-to-edge table; GXERR when one of the three failed.
    GXRESULT AddPolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // Registers every alive polygon of shl in the shell's order, leaving the
    // sub-tables (and any message) as AddPolygon for each polygon in turn
    // would; on a table without polygons the vertex-to-edge table is sized
    // once for all edges instead of growing on the way. GXERR when a
    // polygon's registration failed, else GXOK.
    GXRESULT AddAllPolygons(const GxShell &shl);
    GXRESULT DeletePolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // Runs all five diagnostics; GXOK when all pass.
    GXRESULT SelfDiagnostic(const GxShell &shl) const;

    // ---- queries: they never print; missing items give null answers ----
    GxShellVertexHandle FindVertex(const GxShell &shl, unsigned int key) const;
    GxShellPolygonHandle FindPolygon(const GxShell &shl, unsigned int key) const;
    // The polygons using the vertex (once per use), null when none.
    const GxArray<GxShellPolygonHandle, 1> *FindPolygonListByVertex(const GxShell &shl, GxShellVertexHandle vtHd) const;
    // Count and first handle; GXERR with 0 and null when none.
    GXRESULT FindPolygonListByVertex(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                     GxShellVertexHandle vtHd) const;
    int GetNumPolygonUsingVertex(const GxShell &shl, GxShellVertexHandle vtHd) const;
    // The polygons along an edge (vertex order does not matter), null when
    // no polygon has it; by handles, by keys, or by enumeration handle.
    const GxArray<GxShellPolygonHandle, 2> *FindPolygonListByEdge(const GxShell &shl, GxShellVertexHandle vtHd1,
                                                                  GxShellVertexHandle vtHd2) const;
    GXRESULT FindPolygonListByEdge(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                   GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const;
    const GxArray<GxShellPolygonHandle, 2> *FindPolygonListByEdge(const GxShell &shl, unsigned int key1,
                                                                  unsigned int key2) const;
    GXRESULT FindPolygonListByEdge(int &n, const GxShellPolygonHandle *&list, const GxShell &shl, unsigned int key1,
                                   unsigned int key2) const;
    const GxArray<GxShellPolygonHandle, 2> *FindPolygonListByEdge(const GxShell &shl,
                                                                  const GxShellEdgeEnumHandle &edHd) const;
    GXRESULT FindPolygonListByEdge(int &n, const GxShellPolygonHandle *&list, const GxShell &shl,
                                   const GxShellEdgeEnumHandle &edHd) const;
    int GetNumPolygonUsingEdge(const GxShell &shl, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const;
    int GetNumPolygonUsingEdge(const GxShell &shl, unsigned int key1, unsigned int key2) const;
    int GetNumPolygonUsingEdge(const GxShell &shl, const GxShellEdgeEnumHandle &edHd) const;
    // The polygon across edge i of plHd (edge i runs from vertex i to the
    // next), when exactly two polygons use that edge and plHd is one of
    // them and the other is another polygon; else null.
    GxShellPolygonHandle GetNeighborPolygon(const GxShell &shl, GxShellPolygonHandle plHd, long edgeIndex) const;
    // The same for the edge between two vertices.
    GxShellPolygonHandle GetNeighborPolygon(const GxShell &shl, GxShellPolygonHandle plHd, GxShellVertexHandle vtHd1,
                                            GxShellVertexHandle vtHd2) const;
    // GXTRUE when p2 is the neighbour of p1 across one of p1's edges.
    GXBOOL CheckPolygonNeighbor(GxShellPolygonHandle plHd1, GxShellPolygonHandle plHd2, const GxShell &shl) const;
    // An edge both polygons use, in the direction of the one with fewer
    // vertices (plHd1 when equal); GXERR with two null handles when none.
    GXRESULT GetSharedEdge(GxShellVertexHandle edge[2], const GxShell &shl, GxShellPolygonHandle plHd1,
                           GxShellPolygonHandle plHd2) const;
    // The vertex's neighbour elements, null when it has none.
    const GxArray<GxShellVtxToEdgTableElem, 8> *FindEdge(const GxShell &shl, GxShellVertexHandle vtHd) const;
    // The vertices sharing an edge with vtHd, in the table's order; GXOK.
    template <int N>
    GXRESULT GetConnectedVertexList(GxArray<GxShellVertexHandle, N> &list, const GxShell &shl,
                                    GxShellVertexHandle vtHd) const;
    // The polygons whose vertex lists hold exactly the n given vertices, each
    // as often as given, in any order; GXOK when at least one is found
    // (never for n <= 0 or no list).
    // Free attribute 4 of the records serves as scratch and is restored.
    template <int N>
    GXRESULT FindPolygonListByVertexList(GxArray<GxShellPolygonHandle, N> &result, const GxShell &shl, int n,
                                         const GxShellVertexHandle vtHd[]) const;
    GXBOOL CheckPolygonExist(const GxShell &shl, int n, const GxShellVertexHandle vtHd[]) const;

    // ---- enumeration of edges ----
    int GetNumEdge(const GxShell &shl) const;
    GXRESULT RewindEdgeEnumHandle(const GxShell &shl, GxShellEdgeEnumHandle &edHd) const;
    GXRESULT FindNextEdge(const GxShell &shl, GxShellEdgeEnumHandle &edHd) const;
    GXRESULT FindPrevEdge(const GxShell &shl, GxShellEdgeEnumHandle &edHd) const;
    // The search keys of an enumerated edge's vertices; GXERR for a null
    // handle, the outputs then unchanged.
    GXRESULT GetEdge(unsigned int &key1, unsigned int &key2, const GxShell &shl, GxShellEdgeEnumHandle edHd) const;
    GXRESULT GetEdge(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2, const GxShell &shl,
                     GxShellEdgeEnumHandle edHd) const;
    // Both ends of an enumerated edge, two null handles for a null handle.
    GxShell::Edge GetEdge(const GxShell &shl, GxShellEdgeEnumHandle edHd) const;

private:
    friend class GxShell;
    // Replacing a polygon's vertex list, for GxShell::ModifyPolygon: Begin
    // before the shell changes the list (to the nNew vertices newV), End after
    // it. (Walk edge i of a list joins vertex i - 1 and vertex i; edge 0 closes
    // the list.) The two leave the table, and print, as DeletePolygon before the
    // change and AddPolygon after it. Where an entry of a vertex or an edge that
    // both lists have would only lose the polygon's listing and get it back at
    // its end, the listing is moved there in place, and a vertex-to-edge count
    // taken off and added back is left alone; every other step is the one
    // DeletePolygon or AddPolygon takes, in the same order. The steps kept in
    // place change no hash table, pool or chain, so those see the very sequence
    // of changes they saw before (but where an entry that goes and comes back
    // under its key is kept, which is done only when the bucket count cannot
    // change on the way). Lists with a repeated vertex or fewer than three, or
    // an entry of the polygon tables a delete would report, take DeletePolygon
    // and AddPolygon as they are; the vertex-to-edge table, the only one that
    // may still print, takes its steps last in each half as before.
    void BeginReplacePolygon(const GxShell &shl, GxShellPolygonHandle plHd, int nNew, const GxShellVertexHandle *newV);
    void EndReplacePolygon(const GxShell &shl, GxShellPolygonHandle plHd);
    // Marks the two lists' vertices and edges against each other and asks
    // the two polygon list tables whether the in-place path holds (false:
    // DeletePolygon and AddPolygon as they are), then lets the
    // vertex-to-edge table choose its way.
    bool PlanReplace(const GxShell &shl, GxShellPolygonHandle plHd, int n, const GxShellVertexHandle *v, int nNew,
                     const GxShellVertexHandle *newV);
    // DeletePolygon but for the polygon key table.
    GXRESULT DeleteFromListTables(const GxShell &shl, GxShellPolygonHandle plHd);
    // Per vertex slot: the stamp of the replacement that met it in the old
    // and in the new list, and its position in the old one.
    struct ReplaceMark {
        unsigned int oldStamp, newStamp;
        int oldAt;
    };
    std::vector<ReplaceMark> replaceMark;
    unsigned int replaceStamp = 0;
    bool replaceInPlace = false;
    std::vector<unsigned int> replaceOldKeys, replaceNewKeys;
    // Per old vertex / old walk edge: whether the new list has it.
    std::vector<unsigned char> replaceVertexInNew, replaceEdgeInNew;
    // Per new vertex / new walk edge: its index in the old list, or -1.
    std::vector<int> replaceOldAt, replaceOldEdge;

    // AddPolygon's three polygon sub-tables for the polygon's n vertices v
    // with their search keys; GXERR when one failed.
    GXRESULT AddPolygonToPolygonTables(const GxShell &shl, GxShellPolygonHandle plHd, int n,
                                       const GxShellVertexHandle *v, const unsigned int *keys);
    // AddPolygon's edges of the vertex-to-edge table.
    void AddPolygonEdges(int n, const GxShellVertexHandle *v, const unsigned int *keys);
    // Scratch for the vertex keys of one polygon.
    std::vector<unsigned int> keyScratch;
    // The scratch-mark half of FindPolygonListByVertexList, on raw arrays.
    GXRESULT MatchVertexList(GxArray<GxShellPolygonHandle, 16> &result, const GxShell &shl, int n,
                             const GxShellVertexHandle vtHd[]) const;
};

template <int N>
GXRESULT GxShellSearchTable::GetConnectedVertexList(GxArray<GxShellVertexHandle, N> &list, const GxShell &shl,
                                                    GxShellVertexHandle vtHd) const
{
    list.Resize(0);
    const GxArray<GxShellVtxToEdgTableElem, 8> *elem = FindEdge(shl, vtHd);
    if (elem) {
        const long n = elem->GetN();
        list.Resize(n);
        for (long i = 0; i < n; ++i) {
            list[i] = (*elem)[i].connectedVertex;
        }
    }
    return GXOK;
}

template <int N>
GXRESULT GxShellSearchTable::FindPolygonListByVertexList(GxArray<GxShellPolygonHandle, N> &result, const GxShell &shl,
                                                         int n, const GxShellVertexHandle vtHd[]) const
{
    GxArray<GxShellPolygonHandle, 16> found;
    const GXRESULT res = MatchVertexList(found, shl, n, vtHd);
    result.Set(found.GetN(), found.GetArray());
    return res;
}

#endif
