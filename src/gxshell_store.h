// gxshell_store.h -- sets of one shell's vertices, polygons or edges kept by
// search key (include and exclude filters of the shell's queries), the
// vertex position sources, and the edge comparison GxSameEdge.
#ifndef GXSHELL_STORE_H
#define GXSHELL_STORE_H

#include "gxshell.h"

// Buckets a store's key store starts with (it resizes itself).
constexpr int GxShellStoreBuckets = 16;

// A set of items (vertices or polygons, by the handle type H) of one shell,
// held as their search keys: an item that is deleted from the shell keeps
// its key here, and every null or dead handle maps to the one key
// GXNULLHASHKEY.
template <class H>
class GxShellItemStore {
public:
    GxKeyStore keyStore;
    const GxShell *shell;

    // Empty, no shell.
    GxShellItemStore() : keyStore(GxShellStoreBuckets), shell(nullptr) { keyStore.EnableAutoResizing(); }
    // Empty, bound to shl.
    explicit GxShellItemStore(const GxShell &shl) : GxShellItemStore() { shell = &shl; }

    // Removes every key; the shell stays bound.
    void CleanUp() { keyStore.CleanUp(); }
    // Binds the store to shl; the keys stay as they are.
    void SetShell(const GxShell &shl) { shell = &shl; }
    // The bound shell, null when none.
    const GxShell *GetShell() const { return shell; }

    // Adds the item's key: GXOK, or GXERR when it is present or no shell is
    // bound (then with a message).
    GXRESULT Add(H hd);
    // Adds each key, passing over those already present: GXOK, or GXERR
    // (with a message, nothing added) when no shell is bound, n is negative
    // or the list is missing (n > 0).
    GXRESULT Add(long n, const H v[]);
    GXRESULT Add(GxConstArrayMask<H> v) { return Add(v.GetN(), v.data()); }
    // Removes the item's key: GXOK, or GXERR when absent or no shell is
    // bound (then with a message).
    GXRESULT Delete(H hd);
    // GXTRUE when the item's key is present; GXFALSE otherwise and (with a
    // message) when no shell is bound.
    GXBOOL IsIncluded(H hd) const;

    // Walk over the keys in the key store's order; each position gives the
    // item that has the key now, found through the search table attached to
    // the bound shell: the null handle without a shell or table, or for a
    // key whose item is gone.
    class const_iterator {
    public:
        const GxShellItemStore *store;
        GxKeyStore::const_iterator it;
        const_iterator &operator++()
        {
            ++it;
            return *this;
        }
        bool operator!=(const const_iterator &other) const { return it != other.it; }
        H operator*() const;
    };
    const_iterator begin() const { return const_iterator{this, keyStore.begin()}; }
    const_iterator end() const { return const_iterator{this, keyStore.end()}; }
    // Every position's handle, in walking order.
    GxArray<H, 1> GetArray() const;
};

extern template class GxShellItemStore<GxShellVertexHandle>;
extern template class GxShellItemStore<GxShellPolygonHandle>;

// A set of vertices of one shell.
class GxShellVertexStore : public GxShellItemStore<GxShellVertexHandle> {
public:
    GxShellVertexStore() {}
    explicit GxShellVertexStore(const GxShell &shl) : GxShellItemStore(shl) {}
    // Bound to shl, then the n vertices added (repeats stored once).
    GxShellVertexStore(const GxShell &shl, long n, const GxShellVertexHandle v[]) : GxShellItemStore(shl) { Add(n, v); }
    GxShellVertexStore(const GxShell &shl, GxConstArrayMask<GxShellVertexHandle> v) : GxShellItemStore(shl) { Add(v); }
    GXRESULT AddVertex(GxShellVertexHandle vtHd) { return Add(vtHd); }
    GXRESULT AddVertex(long n, const GxShellVertexHandle v[]) { return Add(n, v); }
    GXRESULT AddVertex(GxConstArrayMask<GxShellVertexHandle> v) { return Add(v); }
    GXRESULT DeleteVertex(GxShellVertexHandle vtHd) { return Delete(vtHd); }
};

// A set of polygons of one shell.
class GxShellPolygonStore : public GxShellItemStore<GxShellPolygonHandle> {
public:
    GxShellPolygonStore() {}
    explicit GxShellPolygonStore(const GxShell &shl) : GxShellItemStore(shl) {}
    // Bound to shl, then the n polygons added (repeats stored once).
    GxShellPolygonStore(const GxShell &shl, int n, const GxShellPolygonHandle v[]) : GxShellItemStore(shl)
    {
        Add(n, v);
    }
    GxShellPolygonStore(const GxShell &shl, GxConstArrayMask<GxShellPolygonHandle> v) : GxShellItemStore(shl)
    {
        Add(v);
    }
    GXRESULT AddPolygon(GxShellPolygonHandle plHd) { return Add(plHd); }
    GXRESULT AddPolygon(long n, const GxShellPolygonHandle v[]) { return Add(n, v); }
    GXRESULT AddPolygon(GxConstArrayMask<GxShellPolygonHandle> v) { return Add(v); }
    GXRESULT DeletePolygon(GxShellPolygonHandle plHd) { return Delete(plHd); }
};

// A set of edges of one shell: unordered pairs of vertex search keys.
class GxShellEdgeStore {
public:
    GxTwoKeyStore keyStore;
    const GxShell *shell;

    // Empty, no shell.
    GxShellEdgeStore();
    // Empty, bound to shl.
    explicit GxShellEdgeStore(const GxShell &shl);

    void CleanUp() { keyStore.CleanUp(); }
    void SetShell(const GxShell &shl) { shell = &shl; }
    const GxShell *GetShell() const { return shell; }

    // Adds the edge between the two vertices (either order): GXOK, or GXERR
    // when present or no shell is bound (then with a message).
    GXRESULT Add(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2);
    GXRESULT AddEdge(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) { return Add(vtHd1, vtHd2); }
    GXRESULT Add(const GxShellVertexHandle edVtHd[2]) { return Add(edVtHd[0], edVtHd[1]); }
    GXRESULT AddEdge(const GxShellVertexHandle edVtHd[2]) { return Add(edVtHd); }
    // Removes the edge given in either order: GXOK, or GXERR when absent or
    // no shell is bound (then with a message).
    GXRESULT Delete(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2);
    GXRESULT DeleteEdge(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) { return Delete(vtHd1, vtHd2); }
    GXRESULT Delete(const GxShellVertexHandle edVtHd[2]) { return Delete(edVtHd[0], edVtHd[1]); }
    GXRESULT DeleteEdge(const GxShellVertexHandle edVtHd[2]) { return Delete(edVtHd); }
    // GXTRUE when the edge is present in either order; GXFALSE otherwise and
    // (with a message) when no shell is bound.
    GXBOOL IsIncluded(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const;
    GXBOOL IsIncluded(const GxShellVertexHandle edVtHd[2]) const { return IsIncluded(edVtHd[0], edVtHd[1]); }
};

// Where an algorithm takes vertex positions from, so that a caller can make
// it work on positions other than the shell's own.
class GxShellVertexPositionSource {
public:
    GxShellVertexPositionSource() {}
    // The position to use for the vertex.
    virtual GxVec3 GetVertexPosition(GxShellVertexHandle vtHd) const = 0;
};

// The shell's own reported positions (through its matrix).
class GxShellPassThroughSource : public GxShellVertexPositionSource {
public:
    const GxShell &shell;
    explicit GxShellPassThroughSource(const GxShell &shl) : shell(shl) {}
    // GxShell::GetVertexPosition of the vertex.
    GxVec3 GetVertexPosition(GxShellVertexHandle vtHd) const override { return shell.GetVertexPosition(vtHd); }
};

// GXTRUE when the edge (a0, a1) and the edge (b0, b1) join the same two ends
// in either direction.
template <class T>
GXBOOL GxSameEdge(const T &a0, const T &a1, const T &b0, const T &b1)
{
    return ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)) ? GXTRUE : GXFALSE;
}

// The same for edges given as two-item arrays.
template <class T>
GXBOOL GxSameEdge(const T *a, const T *b)
{
    return GxSameEdge(a[0], a[1], b[0], b[1]);
}

#endif
