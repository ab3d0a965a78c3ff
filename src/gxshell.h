// gxshell.h -- the polygon mesh GxShell: its vertex and polygon records,
// construction and copying, checked access by handle and id, enumeration,
// editing, freezing, the cached bounding box and STL writing; plus the small
// edge records that the topology tables keep in the keyed containers.
#ifndef GXSHELL_H
#define GXSHELL_H

#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

#include "gxprintf.h"
#include "gxarray.h"
#include "gxarray_edit.h"
#include "gxhash.h"
#include "gxhastextmetadata.h"
#include "gxproperty.h"
#include "gxgeometry.h"
#include "gxmatrix.h"

class GxShell;
class GxShellVertex;
class GxShellPolygon;
class GxShellReadSrfVariable;
class GxShellSearchTable;
class GxPlane;
class GxKeyStore;
class GxShellVertexStore;
class GxShellPolygonStore;
class GxShellEdgeStore;
class GxShellLattice;
class GxShellOctree;
class GxShellSearchTable;

// Opaque per-item payload that a class derived from GxShell may hang on its
// vertices and polygons; the records only keep the pointer.
class GxShellSpecialAttribute;

typedef GxEditArrayObjectHandle<GxShellVertex, 8> GxShellVertexHandle;
typedef GxEditArrayObjectHandle<GxShellPolygon, 8> GxShellPolygonHandle;

// Common first part of vertex and polygon records: five free integer tags
// and a borrowed special-attribute pointer.
class GxShellItem {
public:
    int freeAttribute0, freeAttribute1, freeAttribute2, freeAttribute3, freeAttribute4;
    GxShellSpecialAttribute *specialAttribute;

    // Counts the live item in the leak tracker, then Initialize.
    GxShellItem();
    // Counts the copy as a live item too; copies the tags and the pointer.
    GxShellItem(const GxShellItem &other);
    GxShellItem &operator=(const GxShellItem &other) = default;
    // Uncounts the item; reports (as a diagnostic) when all are gone or
    // when more were destroyed than made.
    ~GxShellItem();

    // Tags to 0, no special attribute.
    void Initialize();
    // Copies the five free tags of another item; not the special attribute.
    void CopyAttribute(const GxShellItem &other);
    // Stores the pointer (not owned); GXOK.
    GXRESULT SetSpecialAttribute(GxShellSpecialAttribute *attr);
    GxShellSpecialAttribute *GetSpecialAttribute() { return specialAttribute; }
    const GxShellSpecialAttribute *GetSpecialAttribute() const { return specialAttribute; }
    // Forgets the pointer, for a hook that has just released the attribute.
    void SpecialAttributeDetached() { specialAttribute = nullptr; }
};

// Number of GxShellItem objects alive in the process.
int GxShellItemLiveCount();

// Vertex record: position (local frame), use count, vertex normal.
class GxShellVertex : public GxShellItem {
public:
    unsigned int searchKey;
    GxVec3 position;
    int refCount;
    GxVec3 normal;

    // Item part initialised, position and normal unset, count 0.
    GxShellVertex();
    // Tags, special attribute and count reset; position and normal kept.
    void Initialize();

    unsigned int GetSearchKey() const { return searchKey; }
    // Adds one use; GXOK.
    GXRESULT IncrementReferenceCount();
    // Removes one use; GXERR with a message when the count goes negative.
    GXRESULT DecrementReferenceCount();
    int GetReferenceCount() const { return refCount; }
    GXRESULT SetReferenceCount(int n);
    GXRESULT SetPosition(const GxVec3 &p);
    GXRESULT SetNormal(const GxVec3 &n);
    const GxVec3 &GetPosition() const { return position; }
    const GxVec3 &GetNormal() const { return normal; }
    // The vertex this one is mapped to in the shell's vertex mapping, or null.
    GxShellVertexHandle Mapper(const GxShell &shl) const;
    // Maps this vertex to another one (null removes the mapping).
    GXRESULT SetMapper(GxShell &shl, GxShellVertexHandle target) const;
};

// Polygon record: stored normal (zero = unknown), closed vertex list, colour.
class GxShellPolygon : public GxShellItem {
public:
    GxVec3 normal;
    GxArray<GxShellVertexHandle, 4> vertexList;
    GxColor color;

    // Empty list, zero normal, grey.
    GxShellPolygon();
    // Tags reset, list emptied, normal zero, colour grey (128,128,128,255).
    void Initialize();

    GXRESULT SetNormal(const GxVec3 &n);
    const GxVec3 &GetNormal() const { return normal; }
    GXRESULT SetColor(const GxColor &c);
    const GxColor &GetColor() const { return color; }
    // The list becomes a copy of n handles; GXOK. Both forms refuse (GXERR,
    // the list kept) a negative n or a missing list (n > 0).
    GXRESULT SetVertexList(long n, const GxShellVertexHandle hd[]);
    // The list is built from vertex ids of the shell; an unknown id gives a
    // null handle at its place; GXOK.
    GXRESULT SetVertexList(const GxShell &shl, long n, const int id[]);
    long GetNumVertex() const { return vertexList.GetN(); }
    const GxShellVertexHandle *GetVertexArray() const { return vertexList.GetArray(); }
    // Handle i, unchecked (0 <= i < GetNumVertex()).
    GxShellVertexHandle GetVertexHandle(long i) const { return vertexList[i]; }
    // Id of vertex i in the shell (-1 without the id cache).
    long GetVertexId(const GxShell &shl, long i) const;
    // Reverses the vertex order and negates the normal.
    void Invert();
};

// Edge record of the shell's edge list: id, ends and the polygons using it.
class GxShellEdge {
public:
    int edId;
    GxShellVertexHandle edVtHd[2];
    GxArray<GxShellPolygonHandle, 1> plHdList;

    // Id unset, null ends, no polygon.
    GxShellEdge();
    GxShellEdge(const GxShellEdge &other) = default;
    // Copies the id, both ends and the polygon list.
    GxShellEdge &operator=(const GxShellEdge &other);
};

// One edge entry of the edge-to-polygon table.
class GxShellEdgToPlgTablePolygonList {
public:
    GxShellVertexHandle edgeVertex[2];
    GxArray<GxShellPolygonHandle, 2> polygonList;
    GxShellEdgToPlgTablePolygonList *prevEdge, *nextEdge;
    static int nAlloc;

    // Null ends, empty list, counted in nAlloc; chain links set on linking.
    GxShellEdgToPlgTablePolygonList();
    GxShellEdgToPlgTablePolygonList(const GxShellEdgToPlgTablePolygonList &) = delete;
    GxShellEdgToPlgTablePolygonList &operator=(const GxShellEdgToPlgTablePolygonList &) = delete;
    ~GxShellEdgToPlgTablePolygonList();
};

// One element of a vertex's edge list: the vertex at the other end and how
// many polygon edges run between the two.
class GxShellVtxToEdgTableElem {
public:
    GxShellVertexHandle connectedVertex;
    int useCount;
    static int nAlloc;

    // Null vertex, count unset (the creator sets it), counted in nAlloc.
    GxShellVtxToEdgTableElem();
    GxShellVtxToEdgTableElem(const GxShellVtxToEdgTableElem &other);
    GxShellVtxToEdgTableElem &operator=(const GxShellVtxToEdgTableElem &other) = default;
    ~GxShellVtxToEdgTableElem();
};

// Elements are equal when they name the same connected vertex.
bool operator==(const GxShellVtxToEdgTableElem &a, const GxShellVtxToEdgTableElem &b);

// One item of the orientation repair's work stack: a polygon to bring into
// line and the shared edge in the direction the polygon runs it when it is
// consistent with the polygon it was reached from.
class GxShellRepairFlipDirectionInfo {
public:
    GxShellPolygonHandle plHd;
    GxShellVertexHandle edVtHd[2];
    // All three handles null.
    GxShellRepairFlipDirectionInfo() {}
    GxShellRepairFlipDirectionInfo(GxShellPolygonHandle p, GxShellVertexHandle a, GxShellVertexHandle b) : plHd(p)
    {
        edVtHd[0] = a;
        edVtHd[1] = b;
    }
};

// The polygon mesh. Positions and normals are stored in the local frame and
// reported through the matrix once one is set.
class GxShell : public GxHasTextMetaData {
public:
    // An edge given by its two end vertices.
    class Edge {
    public:
        GxShellVertexHandle edVtHd[2];
        Edge() {}
        GxShellVertexHandle operator[](long i) const { return edVtHd[i]; }
    };

    // A reference to one element of a shell: 1 vertex, 2 edge, 3 polygon.
    class Elem {
    public:
        int elemType;
        GxShellVertexHandle vtHd;
        GxShellVertexHandle edVtHd[2];
        GxShellPolygonHandle plHd;
        Elem() {}
    };

    // A polygon and a point on it, the answer of the ray and nearest-polygon
    // queries; the null handle (point unset) after construction.
    class PolygonAndPos {
    public:
        GxShellPolygonHandle plHd;
        GxVec3 pos;
        PolygonAndPos() {}
    };

    // Filter of polygons and edges for queries; GXOK accepts.
    class Condition {
    public:
        virtual GXRESULT TestPolygon(const GxShell &shl, GxShellPolygonHandle plHd) const = 0;
        virtual GXRESULT TestEdge(const GxShell &shl, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const = 0;
    };

    // The filter that accepts everything.
    class PassAll : public Condition {
    public:
        GXRESULT TestPolygon(const GxShell &, GxShellPolygonHandle) const override { return GXOK; }
        GXRESULT TestEdge(const GxShell &, GxShellVertexHandle, GxShellVertexHandle) const override { return GXOK; }
    };

    // Range over the alive items of one kind in slot order. The iterator
    // finds the item after the current one in advance, so the loop body may
    // delete or freeze the current item.
    template <class H>
    class ItemEnumerator {
    public:
        const GxShell *shl;
        class iterator {
        public:
            const GxShell *shl;
            H prevHd, currentHd, nextHd;
            int dir;
            explicit iterator(const GxShell *s) : shl(s), dir(1) {}
            // One step in the direction dir (+1 forward, below 0 backward).
            void Forward()
            {
                if (dir >= 0) {
                    prevHd = currentHd;
                    currentHd = nextHd;
                    nextHd = currentHd == H() ? H() : shl->FindNextItem(currentHd);
                } else {
                    nextHd = currentHd;
                    currentHd = prevHd;
                    prevHd = currentHd == H() ? H() : shl->FindPrevItem(currentHd);
                }
            }
            iterator &operator++()
            {
                Forward();
                return *this;
            }
            bool operator!=(const iterator &o) const { return shl != o.shl || currentHd != o.currentHd; }
            H operator*() const { return currentHd; }
        };
        explicit ItemEnumerator(const GxShell *s) : shl(s) {}
        // At the first alive item, the one after it already found.
        iterator begin() const
        {
            iterator it(shl);
            it.currentHd = shl->FindNextItem(H());
            if (it.currentHd != H()) {
                it.nextHd = shl->FindNextItem(it.currentHd);
            }
            return it;
        }
        // Past the last item: three null handles.
        iterator end() const { return iterator(shl); }
    };
    typedef ItemEnumerator<GxShellVertexHandle> VertexEnumerator;
    typedef ItemEnumerator<GxShellPolygonHandle> PolygonEnumerator;

protected:
    GxHashTable<GxShellVertexHandle> vtxMapping;
    GXBOOL matrixIsSet;
    GxMatrix4x4 mat;
    GxEditArray<GxShellVertex, 8> vtx;
    mutable GxShellVertexHandle vtxPtr;
    GxEditArray<GxShellPolygon, 8> plg;
    mutable GxShellPolygonHandle plgPtr;
    // The attached topology table (not owned), null when none; attaching
    // does not change the mesh, so it is changed through const members.
    mutable GxShellSearchTable *searchTable;
    unsigned int searchKeySeed;
    GXBOOL trustPolygonNormal;
    GxShellReadSrfVariable *readSrfVar;
    mutable GXBOOL bbxIsValid;
    mutable GxVec3 bbxMin, bbxMax;
    // Search keys of the vertices of each frozen polygon when it was frozen,
    // by the polygon's slot: a melt must find the same vertices again, not
    // new ones that took freed slots meanwhile.
    std::unordered_map<int, std::vector<unsigned int>> frozenPolygonVertexKeys;

public:
    // ---- lifecycle ----
    // An empty shell: no matrix, keys from 1, normals not trusted, no box.
    GxShell();
    // A copy of the alive items, metadata, matrix and trust flag of other.
    GxShell(const GxShell &other);
    // Empties the shell, running the shell's own detach hooks only.
    ~GxShell();
    // CopyFrom other; a shell assigned to itself stays as it is.
    GxShell &operator=(const GxShell &other);
    // Replaces the contents with a copy of src (alive items only, new keys).
    GxShell &CopyFrom(const GxShell &src);
    // Removes every item, mapping and metadata; keeps matrix and flags.
    void CleanUp();
    // Returns the next key of the shell's key space and advances it.
    unsigned int GetUniqueSearchKey();
    // Keys start over at 1.
    void RewindSearchKey();
    // Positions and normals are reported through m from now on.
    void SetMatrix(const GxMatrix4x4 &m);
    // Copies the matrix (identity unless set) into m and returns it.
    GxMatrix4x4 &GetMatrix(GxMatrix4x4 &m) const;
    void SetTrustPolygonNormal(GXBOOL trust) { trustPolygonNormal = trust; }
    GXBOOL TrustPolygonNormal() const { return trustPolygonNormal; }
    static void CleanUpVertexPolygonStore() {}
    void CollectGarbage() const {}

    // ---- search table ----
    // Attaches an unbound table: it is emptied, bound to this shell, sized
    // for it and filled with every alive vertex and polygon, and from then
    // on kept in step with every edit. GXERR (with a message) while a table
    // is attached, or when the table is still bound to another shell; GXERR
    // silently for null.
    GXRESULT AttachSearchTable(GxShellSearchTable *table) const;
    // Unbinds the attached table, keeping its contents; GXERR with a
    // message when none is attached.
    GXRESULT DetachSearchTable() const;
    // The attached table, or null.
    GxShellSearchTable *GetSearchTable() const { return searchTable; }

    // ---- hooks for derived classes; the shell's own do nothing ----
    virtual GXRESULT AttachSpecialAttributeToNewVertex(GxShellVertex &vtx, GxShellVertexHandle vtHd);
    virtual GXRESULT AttachSpecialAttributeToNewPolygon(GxShellPolygon &plg, GxShellPolygonHandle plHd);
    virtual GXRESULT DetachSpecialAttributeBeforeDeletingVertex(GxShellVertex &vtx);
    virtual GXRESULT DetachSpecialAttributeBeforeDeletingPolygon(GxShellPolygon &plg);

    // ---- checked record access: null plus a two-line message on failure ----
    // (Inline: the many queries that walk a shell go through these.)
    GxShellVertex *GetVertex(GxShellVertexHandle vtHd)
    {
        GxShellVertex *v = vtx[vtHd];
        if (!v) {
            ReportVertexRefused();
        }
        return v;
    }
    const GxShellVertex *GetVertex(GxShellVertexHandle vtHd) const
    {
        const GxShellVertex *v = vtx[vtHd];
        if (!v) {
            ReportConstVertexRefused();
        }
        return v;
    }
    const GxShellVertex *GetVertexMaybeFrozen(GxShellVertexHandle vtHd) const;
    // Hints that the vertex's record will be read soon, so that a reader
    // that knows its next vertices ahead can have them fetched meanwhile;
    // changes nothing.
    void PrefetchVertex(GxShellVertexHandle vtHd) const { vtx.Prefetch(vtHd); }
    GxShellPolygon *GetPolygon(GxShellPolygonHandle plHd)
    {
        GxShellPolygon *p = plg[plHd];
        if (!p) {
            ReportPolygonRefused();
        }
        return p;
    }
    const GxShellPolygon *GetPolygon(GxShellPolygonHandle plHd) const
    {
        const GxShellPolygon *p = plg[plHd];
        if (!p) {
            ReportPolygonRefused();
        }
        return p;
    }
    const GxShellPolygon *GetPolygonMaybeFrozen(GxShellPolygonHandle plHd) const;
    // Hints that the polygon's record will be read soon; changes nothing.
    void PrefetchPolygon(GxShellPolygonHandle plHd) const { plg.Prefetch(plHd); }
    GxShellVertex *GetVertex(int vtId);
    const GxShellVertex *GetVertex(int vtId) const;
    GxShellPolygon *GetPolygon(int plId);
    const GxShellPolygon *GetPolygon(int plId) const;

    // ---- ids ----
    // Builds the id caches (polygons, then vertices) / drops them.
    void Encache() const;
    void Decache() const;
    // The cached id of an alive item; -1 for a null, deleted or frozen handle
    // or one the cache does not cover.
    long GetVertexIdFromHandle(GxShellVertexHandle vtHd) const;
    long GetPolygonIdFromHandle(GxShellPolygonHandle plHd) const;
    // The handle of an id, null when out of range.
    GxShellVertexHandle GetVertexHandleFromId(long vtId) const;
    GxShellPolygonHandle GetPolygonHandleFromId(long plId) const;
    // GXERR as soon as an id is not below the vertex count, and for a
    // negative n or a missing list (n > 0).
    GXRESULT ValidateVtId(long n, const int id[]) const;
    // The same against the polygon count.
    GXRESULT ValidatePlId(long n, const int id[]) const;

    // ---- walking ----
    GxShellVertexHandle FindNextVertex(GxShellVertexHandle vtHd) const;
    GxShellVertexHandle FindPrevVertex(GxShellVertexHandle vtHd) const;
    GxShellPolygonHandle FindNextPolygon(GxShellPolygonHandle plHd) const;
    GxShellPolygonHandle FindPrevPolygon(GxShellPolygonHandle plHd) const;
    void RewindVtxPtr() const { vtxPtr = nullptr; }
    GxShellVertexHandle StepVtxPtr() const;
    void RewindPlgPtr() const { plgPtr = nullptr; }
    GxShellPolygonHandle StepPlgPtr() const;
    VertexEnumerator AllVertex() const { return VertexEnumerator(this); }
    PolygonEnumerator AllPolygon() const { return PolygonEnumerator(this); }

    // ---- counts, keys, states ----
    long GetNumVertex() const { return vtx.GetN(); }
    long GetNumPolygon() const { return plg.GetN(); }
    // 0 for a null handle; 0 after the accessor's message for a dead one.
    long GetNumVertexOfPolygon(GxShellPolygonHandle plHd) const;
    long GetNumVertexOfPolygon(int plId) const;
    long GetPolygonNumVertex(GxShellPolygonHandle plHd) const { return GetNumVertexOfPolygon(plHd); }
    long GetMaxNumVertexOfPolygon() const;
    // The reference count, or -1 after the accessor's message.
    int GetVertexReferenceCount(GxShellVertexHandle vtHd) const;
    int GetVertexReferenceCount(int vtId) const;
    // Search key of an alive item, GXNULLHASHKEY otherwise.
    unsigned int GetSearchKey(GxShellVertexHandle vtHd) const;
    unsigned int GetSearchKey(GxShellPolygonHandle plHd) const;
    unsigned int GetSearchKeyMaybeFrozen(GxShellVertexHandle vtHd) const;
    unsigned int GetSearchKeyMaybeFrozen(GxShellPolygonHandle plHd) const;
    GXBOOL IsFrozen(GxShellVertexHandle vtHd) const;
    GXBOOL IsFrozen(GxShellPolygonHandle plHd) const;

    // ---- positions, normals, colours in the reported frame: a handle the
    // const accessor refuses gives its message and GXERR (or the origin,
    // the zero normal, white for the value forms) ----
    GXRESULT GetVertexPosition(GxVec3 &pos, GxShellVertexHandle vtHd) const;
    GXRESULT GetVertexPosition(GxVec3 &pos, int vtId) const;
    // The reported position; the origin (after the message) for a dead handle.
    GxVec3 GetVertexPosition(GxShellVertexHandle vtHd) const;
    GxArray<GxVec3, 1> GetMultiVertexPosition(GxConstArrayMask<GxShellVertexHandle> vtHd) const;
    GXRESULT GetNormalOfPolygon(GxVec3 &nom, GxShellPolygonHandle plHd) const;
    GXRESULT GetNormalOfPolygon(GxVec3 &nom, int plId) const;
    GxVec3 GetNormal(GxShellPolygonHandle plHd) const;
    GXRESULT GetNormal(GxVec3 &nom, GxShellPolygonHandle plHd) const { return GetNormalOfPolygon(nom, plHd); }
    GXRESULT GetColorOfPolygon(GxColor &col, GxShellPolygonHandle plHd) const;
    GXRESULT GetColorOfPolygon(GxColor &col, int plId) const;
    GxColor GetColor(GxShellPolygonHandle plHd) const;
    GXRESULT GetColor(GxColor &col, GxShellPolygonHandle plHd) const { return GetColorOfPolygon(col, plHd); }

    // ---- polygon vertex lists ----
    // n and the record's list; GXERR (n 0, list null, the accessor's
    // message once) unless the polygon is alive and has a vertex.
    GXRESULT GetVertexListOfPolygon(int &n, const GxShellVertexHandle *&list, GxShellPolygonHandle plHd) const;
    GXRESULT GetPolygon(int &n, const GxShellVertexHandle *&list, GxShellPolygonHandle plHd) const
    {
        return GetVertexListOfPolygon(n, list, plHd);
    }
    // Alive or frozen polygon, no message.
    GXRESULT GetPolygonMaybeFrozen(int &n, const GxShellVertexHandle *&list, GxShellPolygonHandle plHd) const;
    // The record's list, or null after the accessor's message.
    const GxShellVertexHandle *GetVertexListOfPolygon(GxShellPolygonHandle plHd) const;
    // Copies up to maxN handles, positions or ids (-1 without the id
    // cache); GXOK only when all fitted.
    GXRESULT GetVertexListOfPolygon(GxShellVertexHandle vtHd[], long maxN, GxShellPolygonHandle plHd) const;
    GXRESULT GetVertexListOfPolygon(GxVec3 pos[], long maxN, GxShellPolygonHandle plHd) const;
    GXRESULT GetVertexListOfPolygon(int vtId[], long maxN, int plId) const;
    GXRESULT GetVertexListOfPolygon(GxVec3 pos[], long maxN, int plId) const;
    // Reported positions of the polygon's vertices; GXERR for no vertex.
    template <int N>
    GXRESULT GetVertexListOfPolygon(GxArray<GxVec3, N> &pos, GxShellPolygonHandle plHd) const;
    // The list or its reported positions into a growable array.
    template <int N>
    GXRESULT GetPolygon(GxArray<GxShellVertexHandle, N> &list, GxShellPolygonHandle plHd) const;
    template <int N>
    GXRESULT GetPolygon(GxArray<GxVec3, N> &pos, GxShellPolygonHandle plHd) const;
    // The same by value; empty when the polygon is refused.
    GxArray<GxShellVertexHandle, 4> GetPolygonVertex(GxShellPolygonHandle plHd) const;
    GxArray<GxVec3, 4> GetPolygonVertexPosition(GxShellPolygonHandle plHd) const;
    // The ends of edge i (taken cyclically) of the polygon.
    GXRESULT GetPolygonEdgeVertex(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2, GxShellPolygonHandle plHd,
                                  long i) const;
    GXRESULT GetPolygonEdgeVertex(GxShellVertexHandle vtHd[2], GxShellPolygonHandle plHd, long i) const;

    // ---- creating and adding ----
    // A new initialised record with a fresh search key, after the attach
    // hook ran; its handle (null only when memory ran out).
    GxShellVertexHandle CreateVertex();
    GxShellPolygonHandle CreatePolygon();
    // Adds a vertex at p (reported frame); grows a valid cached box. (The
    // bare CreateVertex and CreatePolygon are not told to a search table;
    // the adds are.)
    GxShellVertexHandle AddVertexH(const GxVec3 &p);
    // The same, returning the new vertex's id.
    int AddVertex(const GxVec3 &p);
    // Adds a polygon through n alive vertices; refuses (null handle, nothing
    // stored) when a handle names no alive vertex, and with a message when
    // n is negative or the list is missing (n > 0).
    GxShellPolygonHandle AddPolygonH(long n, const GxShellVertexHandle vtHd[]);
    GxShellPolygonHandle AddPolygonH(long n, const int vtId[]);
    // Adds n new vertices and a polygon through them; with fa3 >= 0 and fa4
    // given, tags the vertices' free attributes 3 and 4. A negative n or a
    // missing pos (n > 0) is refused with a message: null handle (id -1),
    // nothing added.
    GxShellPolygonHandle AddPolygonVertex(long n, const GxVec3 pos[], int fa3, const int fa4[]);
    GxShellPolygonHandle AddPolygonVertexH(long n, const GxVec3 pos[]);
    // The same, returning the new polygon's id.
    int AddPolygonVertex(long n, const GxVec3 pos[]);

    // ---- changing: each form refuses (GXERR, the accessor's message) a
    // handle or id that names no alive item, and then changes nothing ----
    // Moves the vertex to p (reported frame); the cached box is dropped.
    // GXERR with a message, the vertex unmoved, when the shell's matrix
    // cannot be inverted to store p.
    GXRESULT ModifyVertexPosition(GxShellVertexHandle vtHd, const GxVec3 &p);
    GXRESULT ModifyVertexPosition(int vtId, const GxVec3 &p);
    // Replaces the vertex list; refuses a handle that names no alive vertex,
    // and with a message a negative n or a missing list (n > 0).
    GXRESULT ModifyPolygon(GxShellPolygonHandle plHd, long n, const GxShellVertexHandle vtHd[]);
    GXRESULT ModifyPolygon(int plId, long n, const int vtId[]);
    GXRESULT ModifyPolygon(GxShellPolygonHandle plHd, GxConstArrayMask<GxShellVertexHandle> vtHd);
    GXRESULT SetPolygonVertex(GxShellPolygonHandle plHd, long n, const GxShellVertexHandle vtHd[])
    {
        return ModifyPolygon(plHd, n, vtHd);
    }
    GXRESULT SetPolygonVertex(GxShellPolygonHandle plHd, GxConstArrayMask<GxShellVertexHandle> vtHd)
    {
        return ModifyPolygon(plHd, vtHd);
    }
    // Stores the normal given in the reported frame, not normalised. GXERR
    // with a message, the normal kept, when the shell's matrix cannot be
    // inverted to store it.
    GXRESULT SetNormalOfPolygon(GxShellPolygonHandle plHd, const GxVec3 &nom);
    GXRESULT SetNormalOfPolygon(int plId, const GxVec3 &nom);
    // Stores the colour.
    GXRESULT SetColorOfPolygon(GxShellPolygonHandle plHd, const GxColor &col);
    GXRESULT SetColorOfPolygon(int plId, const GxColor &col);
    // Reverses the vertex order and negates the stored normal.
    GXRESULT InvertPolygon(GxShellPolygonHandle plHd);
    GXRESULT InvertPolygon(int plId);

    // ---- deleting ----
    // Refuses a vertex still used by a polygon.
    GXRESULT DeleteVertex(GxShellVertexHandle vtHd);
    GXRESULT DeleteVertex(int vtId);
    // Releases the polygon's vertices (they stay) and frees its slot.
    GXRESULT DeletePolygon(GxShellPolygonHandle plHd);
    GXRESULT DeletePolygon(int plId);

    // ---- special attributes: the record's pointer (not owned), null or
    // GXERR after the accessor's message for a handle it refuses ----
    GxShellSpecialAttribute *GetSpecialAttributeVertex(GxShellVertexHandle vtHd);
    const GxShellSpecialAttribute *GetSpecialAttributeVertex(GxShellVertexHandle vtHd) const;
    const GxShellSpecialAttribute *GetSpecialAttributeVertexMaybeFrozen(GxShellVertexHandle vtHd) const;
    GxShellSpecialAttribute *GetSpecialAttributePolygon(GxShellPolygonHandle plHd);
    const GxShellSpecialAttribute *GetSpecialAttributePolygon(GxShellPolygonHandle plHd) const;
    const GxShellSpecialAttribute *GetSpecialAttributePolygonMaybeFrozen(GxShellPolygonHandle plHd) const;
    GXRESULT SetSpecialAttributeVertex(GxShellVertexHandle vtHd, GxShellSpecialAttribute *attr);
    GXRESULT SetSpecialAttributePolygon(GxShellPolygonHandle plHd, GxShellSpecialAttribute *attr);

    // ---- vertex mapping ----
    // Forgets every mapping.
    void ResetVertexMapping();
    // The vertex src is mapped to, or null.
    GxShellVertexHandle FindVertexMapping(const GxShellVertex &src) const;
    GxShellVertexHandle FindVertexMapping(GxShellVertexHandle src) const;
    // Maps src to target; a null target removes the mapping.
    GXRESULT AddVertexMapping(GxShellVertexHandle src, GxShellVertexHandle target);
    GXRESULT AddVertexMapping(const GxShellVertex &src, GxShellVertexHandle target);

    // ---- freezing: a frozen item keeps its slot, record and key but is
    // hidden from counts, walks and the checked accessors ----
    // Hides an unused alive vertex; refuses one in use.
    GXRESULT FreezeVertex(GxShellVertexHandle vtHd);
    // Hides an alive polygon and releases its vertices.
    GXRESULT FreezePolygon(GxShellPolygonHandle plHd);
    // Makes a frozen vertex alive again; the cached box is dropped.
    GXRESULT MeltVertex(GxShellVertexHandle vtHd);
    // Makes a frozen polygon alive again and takes its vertices back.
    // Refuses a polygon one of whose vertices is no longer alive, or is
    // another vertex now (deleted and its slot reused while the polygon
    // was frozen).
    GXRESULT MeltPolygon(GxShellPolygonHandle plHd);
    // Deletes a frozen item for good (detach hook first); GXERR, silently,
    // for any other handle.
    GXRESULT DeleteFrozenVertex(GxShellVertexHandle vtHd);
    GXRESULT DeleteFrozenPolygon(GxShellPolygonHandle plHd);
    // Deletes every frozen item of the kind; GXOK.
    GXRESULT DisposeFrozenPolygon();
    GXRESULT DisposeFrozenVertex();

    // ---- srf text reading: the caller hands the file's lines one by one ----
    // Starts a reading that adds to the shell (a reading in progress is
    // dropped); vertex numbers count from the first vertex of this reading.
    // GXOK.
    GXRESULT BeginMergeSrf();
    // BeginMergeSrf, then CleanUp: the reading replaces the contents. GXOK.
    GXRESULT BeginReadSrf();
    // Reads one line (a trailing line break allowed). GXOK for a line handled
    // or ignored; GXERR, changing nothing, for a line not allowed where it
    // stands, for a null line and when no reading is in progress. Polygons of
    // faces with a B line are appended to brightPlHd, vertices whose line
    // carries the R flag to roundVtHd (either may be null). Refused and
    // counted, with GXERR: a vertex line with a coordinate that is not a
    // finite number (no vertex; its number names nothing), and the end of a
    // face that names a vertex twice (no polygon; the face ends).
    GXRESULT ReadSrfOneLine(const char *line, GxArray<GxShellPolygonHandle, 1> *brightPlHd,
                            GxArray<GxShellVertexHandle, 1> *roundVtHd);
    // Ends the reading (an open face is dropped), reporting the counts of
    // refused vertex lines and faces; GXERR when none is in progress.
    GXRESULT EndReadSrf();

    // ---- centres (means of reported positions) ----
    // The mean of all vertices; the origin for an empty shell.
    GxVec3 GetShellCenter() const;
    // The mean of n vertices; the origin for n <= 0 or no list.
    GxVec3 GetCenter(long n, const GxShellVertexHandle vtHd[]) const;
    // The same over the handles of an array.
    template <int N>
    GxVec3 GetCenter(const GxArray<GxShellVertexHandle, N> &vtHd) const
    {
        return GetCenter(vtHd.GetN(), vtHd.GetArray());
    }
    // The mean of the polygon's vertices; the origin for no polygon.
    GxVec3 GetCenter(GxShellPolygonHandle plHd) const;
    // The midpoint of two vertices, or of an edge.
    GxVec3 GetCenter(GxShellVertexHandle a, GxShellVertexHandle b) const;
    GxVec3 GetCenter(const Edge &ed) const { return GetCenter(ed.edVtHd[0], ed.edVtHd[1]); }
    // c = the mean of the polygon's vertices, the origin when it has none.
    GxVec3 &GetCenterOfPolygon(GxVec3 &c, GxShellPolygonHandle plHd) const;
    // c = the midpoint when both positions are obtained, else the origin.
    GxVec3 &GetCenterOfEdge(GxVec3 &c, GxShellVertexHandle a, GxShellVertexHandle b) const;
    // c = the mean of n vertices, the origin for n <= 0 or no list.
    GxVec3 &GetCenterOfVertexGroup(GxVec3 &c, long n, const GxShellVertexHandle vtHd[]) const;
    // c = the centroid when all three positions are obtained, else the origin.
    GxVec3 &GetCenterOfTriangle(GxVec3 &c, GxShellVertexHandle a, GxShellVertexHandle b, GxShellVertexHandle d) const;
    // c = a point inside the polygon (a triangle's centroid); the origin for
    // a polygon without vertices.
    GxVec3 &GetArbitraryInsidePointOfPolygon(GxVec3 &c, GxShellPolygonHandle plHd) const;
    // c = the midpoint of the two edge crossings of the plane with the
    // polygon: GXOK; GXERR (c unchanged) unless there are exactly two.
    GXRESULT GetArbitraryInsidePointOfPolygonOnPlane(GxVec3 &c, GxShellPolygonHandle plHd, const GxPlane &pln) const;

    // ---- lengths and distances (0 when a position is not obtained) ----
    double GetEdgeSquareLength(GxShellVertexHandle a, GxShellVertexHandle b) const;
    double GetEdgeSquareLength(const GxShellVertexHandle ed[2]) const { return GetEdgeSquareLength(ed[0], ed[1]); }
    double GetEdgeSquareLength(const Edge &ed) const { return GetEdgeSquareLength(ed.edVtHd[0], ed.edVtHd[1]); }
    double GetEdgeLength(GxShellVertexHandle a, GxShellVertexHandle b) const;
    double GetEdgeLength(const GxShellVertexHandle ed[2]) const { return GetEdgeLength(ed[0], ed[1]); }
    double GetEdgeLength(const Edge &ed) const { return GetEdgeLength(ed.edVtHd[0], ed.edVtHd[1]); }
    double ComputeEdgeLength(GxShellVertexHandle a, GxShellVertexHandle b) const { return GetEdgeLength(a, b); }
    // Length of edge i (vertex i to the next, cyclic); 0 for i outside 0..n-1.
    double GetEdgeLength(GxShellPolygonHandle plHd, long i) const;
    // Length of edge i as GetPolygonEdgeVertex names it; 0 when that fails.
    double GetPolygonEdgeLength(GxShellPolygonHandle plHd, int i) const;
    // Polyline length over consecutive items, closed with isLoop; 0 for
    // fewer than two items.
    double GetLength(const GxConstArrayMask<GxShellVertexHandle> &vtHd, GXBOOL isLoop) const;
    // Open polyline v[0]..v[n-1]; 0 for n <= 1 or no list.
    double GetEdgeLength(long n, const GxShellVertexHandle vtHd[]) const;
    double ComputeEdgeLength(int n, const GxShellVertexHandle vtHd[]) const { return GetEdgeLength(long(n), vtHd); }
    // Closed loop v[0]..v[n-1]..v[0]; 0 for n <= 1 or no list.
    double GetLoopLength(long n, const GxShellVertexHandle vtHd[]) const;
    double GetPointToVertexSquareDistance(const GxVec3 &p, GxShellVertexHandle vtHd) const;
    double GetVertexToPointSquareDistance(GxShellVertexHandle vtHd, const GxVec3 &p) const
    {
        return GetPointToVertexSquareDistance(p, vtHd);
    }
    double GetPointToVertexDistance(const GxVec3 &p, GxShellVertexHandle vtHd) const;
    double GetVertexToPointDistance(GxShellVertexHandle vtHd, const GxVec3 &p) const
    {
        return GetPointToVertexDistance(p, vtHd);
    }
    // GXTRUE when the loop turns at every corner (the cosine of the turn
    // below cosThreshold, both edges of non-zero length) and repeats no edge
    // in either direction; GXTRUE for n <= 2, GXFALSE for a missing list
    // of more.
    GXBOOL CheckPotentialPolygon(long n, const GxShellVertexHandle vtHd[], const double &cosThreshold);

    // ---- normals and angles ----
    // Unit normal of the vertex positions (a triangle's cross product, else
    // the least-squares plane, else the largest triangle, turned to agree
    // with the winding); GXERR with the origin (or a triangle's cross
    // product) when there is none.
    GXRESULT ComputeNormalOfPolygonFromGeometry(GxVec3 &nom, GxShellPolygonHandle plHd) const;
    // The polygon's search key with that normal; that call's result.
    GXRESULT MakePolygonKeyNormalPairFromGeometry(GxPair<unsigned int, GxVec3> &pair, GxShellPolygonHandle plHd) const;
    // One pair per given polygon; GXOK. GXERR, the list untouched, for a
    // negative n or a missing list (n > 0).
    GXRESULT MakePolygonKeyNormalPairListFromGeometry(GxArray<GxPair<unsigned int, GxVec3>, 1> &list, int n,
                                                      const GxShellPolygonHandle plHd[]) const;
    // Angle between the two stored normals (each taken as a unit vector; a
    // zero normal stays zero); 0 when one is not obtained.
    double ComputeDihedralAngle(GxShellPolygonHandle plHd1, GxShellPolygonHandle plHd2) const;
    // Unit sum of the stored normals of the polygons at the vertex (once per
    // use); the origin when none uses it. Needs a search table (GXERR and a
    // message without).
    GXRESULT GetAverageNormalAtVertex(GxVec3 &nom, GxShellVertexHandle vtHd) const;
    // Cosine of the turn at v[1]: unit(p1 - p0) . unit(p2 - p1); 1 when an
    // edge has no length.
    double ComputeAngleCos(const GxShellVertexHandle vtHd[3]) const;
    // Cosine of the smallest corner angle; corners next to an edge of no
    // length are left out; -1 for n < 3, no list, or when every corner is
    // left out.
    double ComputeMinimumAngleCos(int n, const GxShellVertexHandle vtHd[]) const;
    double ComputeMinimumAngleCos(GxShellPolygonHandle plHd) const;

    // ---- areas and volume ----
    // Where the products of the corners' coordinates would pass the range of
    // doubles, the corners are scaled by a power of two first and the answer
    // scaled back: it is infinite only when the area or volume itself is
    // beyond that range, and NaN only for a corner that is not finite.
    // Length of the vector area; 0 for fewer than three vertices.
    double GetPolygonArea(GxShellPolygonHandle plHd) const;
    double GetAreaOfPolygon(GxShellPolygonHandle plHd) const { return GetPolygonArea(plHd); }
    double ComputeTotalArea() const;
    // Signed enclosed volume: positive for a closed shell wound
    // counter-clockwise seen from outside.
    double ComputeVolume() const;

    // ---- edges of a polygon (edge i runs from vertex i to the next) ----
    // Edge i; two null handles for i outside 0..n-1.
    Edge GetPolygonEdge(GxShellPolygonHandle plHd, long i) const;
    // The first edge index joining a and b in either direction, else -1
    // (also for no list).
    long GetPolygonEdgeIndex(long n, const GxShellVertexHandle vtHd[], GxShellVertexHandle a,
                             GxShellVertexHandle b) const;
    long GetPolygonEdgeIndex(GxShellPolygonHandle plHd, GxShellVertexHandle a, GxShellVertexHandle b) const;
    long GetPolygonEdgeIndex(GxShellPolygonHandle plHd, const GxShellVertexHandle ed[2]) const
    {
        return GetPolygonEdgeIndex(plHd, ed[0], ed[1]);
    }
    long GetPolygonEdgeIndex(GxShellPolygonHandle plHd, const Edge &ed) const
    {
        return GetPolygonEdgeIndex(plHd, ed.edVtHd[0], ed.edVtHd[1]);
    }
    GXBOOL IsPolygonUsingVertex(GxShellPolygonHandle plHd, GxShellVertexHandle vtHd) const;
    GXBOOL IsPolygonUsingEdgePiece(GxShellPolygonHandle plHd, const GxShellVertexHandle ed[2]) const;
    // Largest distance of a vertex of the polygon from the line through the
    // two vertices; 0 for no vertices.
    double GetHeightOfPolygon(GxShellPolygonHandle plHd, const GxShellVertexHandle ed[2]) const;

    // ---- polygon groups through the search table ----
    // The seed and every polygon reachable across edges shared by exactly
    // two polygons whose stored normal (as a unit vector) has a dot product
    // of at least cosThreshold with the seed's; polygons in exclude are
    // passed over. GXERR (message) without a search table, GXERR for an
    // invalid seed.
    GXRESULT GetPolygonGroupByNormalSimilarity(GxArray<GxShellPolygonHandle, 16> &group, GxShellPolygonHandle seed,
                                               GxKeyStore *exclude, const double &cosThreshold) const;
    // The angular extent, about the unit axis through o, of the vertices of
    // the polygons, accumulated along their edges from the first vertex of
    // the first polygon. GXERR for no (or an invalid) first polygon, with
    // angles 0 and null vertices, and (message) without a search table.
    GXRESULT GetCircumferentialAngleOfPolygonGroup(double &minAngle, GxShellVertexHandle &minVertex, double &maxAngle,
                                                   GxShellVertexHandle &maxVertex, const GxVec3 &o, const GxVec3 &axis,
                                                   int nPl, const GxShellPolygonHandle plHd[]) const;

    // ---- brute-force ray and nearest queries (every polygon visited) ----
    // The nearest polygon (of at most 256 vertices) that the segment from
    // org to org + dir crosses strictly between its ends; itsc gets the
    // crossing. Null handle, itsc untouched, when none.
    GxShellPolygonHandle ShootRayH(GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir) const;
    // The id of ShootRayH's polygon; -1 for none.
    int ShootRay(GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir) const;
    // Every crossing of the segment, in polygon order, once per polygon.
    void ShootRay(GxArray<GxVec3, 1> &hits, const GxVec3 &org, const GxVec3 &dir) const;
    // The nearest polygon the ray from org along dir meets at or ahead of
    // org, and the point; null handle and org when none.
    PolygonAndPos FindFirstIntersection(const GxVec3 &org, GxVec3 dir) const;
    // The polygon nearest to pos and its nearest point (vertex, face or
    // edge point); null handle and (0,0,0) when the shell has no polygon.
    // The face point lies on the plane of the stored normal only when the
    // shell trusts its normals, else on the polygon's own plane.
    PolygonAndPos FindNearestPolygon(const GxVec3 &pos) const;
    PolygonAndPos FindNearestPolygonHighPrecision(const GxVec3 &pos) const;
    PolygonAndPos FindNearestPolygonWithPrecisionFlag(const GxVec3 &pos, GXBOOL highPrecision) const;
    // GXTRUE when every vertex and edge can be seen from center with no
    // other part of the shell in between. Free attribute 4 of the vertices
    // serves as scratch and is restored.
    GXBOOL IsStarShape(const GxVec3 &center) const;

    // ---- orientation repair (needs a search table) ----
    // Makes the orientation consistent across edges shared by exactly two
    // polygons, seeded by polygons whose vertex order disagrees with their
    // stored normal (inverted first), then by the rest as they are; every
    // polygon touched gets its largest triangle's unit normal. GXOK when
    // every polygon was reached. Free attribute 4 is restored.
    GXRESULT RepairPolygonOrientationBasedOnNormal(GxArray<GxShellPolygonHandle, 1> &invertedList);
    GXRESULT RepairPolygonOrientationBasedOnNormal();
    // The same for a closed shell: a seed whose normal points into the solid
    // by ray parity is inverted; polygons on the same vertex set as another
    // are left out with a zero normal.
    GXRESULT RepairPolygonOrientationAssumingClosedShell(GxArray<GxShellPolygonHandle, 1> &invertedList);
    GXRESULT RepairPolygonOrientationAssumingClosedShell();
    // GXTRUE when another polygon uses exactly the same set of vertices.
    GXBOOL IsOverlappingPolygon(GxShellPolygonHandle plHd) const;
    // Decides the polygon's orientation by ray parity (see above); GXOK when
    // decided (the polygon then marked).
    GXRESULT FindRepairFlipDirectionOfOneReliablePolygon(GxArray<GxShellPolygonHandle, 1> &invertedList,
                                                         GxShellPolygonHandle plHd);
    // Brings the polygons reachable from seed into line with their
    // neighbours, depth first on a heap work stack; count grows by the
    // polygons marked. GXOK.
    GXRESULT RecursivelyRepairFlipDirection(int &count, GxArray<GxShellPolygonHandle, 1> &invertedList,
                                            GxShellPolygonHandle seed);
    // Inverts the item's polygon when it runs the item's edge backwards, then
    // stores its largest triangle's unit normal. GXOK.
    GXRESULT RepairFlipDirectionOfOnePolygon(GxArray<GxShellPolygonHandle, 1> &invertedList,
                                             GxShellRepairFlipDirectionInfo &info);
    // Pushes the unmarked neighbours across the polygon's two-polygon edges.
    GXRESULT AddNeighborToList(GxArray<GxShellRepairFlipDirectionInfo, 4096> &stack, GxShellPolygonHandle plHd);

    // ---- saving and restoring free attribute 4 (scratch marks) ----
    // Item i gets the value of the i-th polygon (vertex) in enumeration order.
    GXRESULT SaveFreeAttribute4OfPolygon(GxArray<int> &saved) const;
    // Writes the saved values back in the same order; with a changed count
    // at most the saved items are written and GXERR answered.
    GXRESULT RestoreFreeAttribute4OfPolygon(const GxArray<int> &saved) const;
    GXRESULT ClearFreeAttribute4OfPolygon(int value);
    GXRESULT SaveFreeAttribute4OfVertex(GxArray<int> &saved) const;
    GXRESULT RestoreFreeAttribute4OfVertex(const GxArray<int> &saved) const;
    GXRESULT ClearFreeAttribute4OfVertex(int value);
    // Records (handle, value) of each given polygon and of its neighbours
    // across two-polygon edges, setting each to value; needs a search table.
    // Each of these four refuses (GXERR, nothing done) a negative n or a
    // missing list (n > 0).
    GXRESULT SaveFreeAttribute4OfPolygonAndNeighbor(GxArray<GxPair<GxShellPolygonHandle, int>, 64> &saved, int n,
                                                    const GxShellPolygonHandle plHd[], int value) const;
    // Writes the n records back from the last to the first.
    GXRESULT RestoreFreeAttribute4OfPolygon(int n, const GxPair<GxShellPolygonHandle, int> saved[]) const;
    // The same over vertices and the vertices joined to them by an edge.
    GXRESULT SaveFreeAttribute4OfVertexAndNeighbor(GxArray<GxPair<GxShellVertexHandle, int>, 64> &saved, int n,
                                                   const GxShellVertexHandle vtHd[], int value) const;
    GXRESULT RestoreFreeAttribute4OfVertex(int n, const GxPair<GxShellVertexHandle, int> saved[]) const;

    // ---- bounding box (reported frame) ----
    // The whole shell's box, cached; (0,0,0) twice for an empty shell.
    void GetBoundingBox(GxVec3 &min, GxVec3 &max) const;
    void GetBoundingBox(GxVec3 bbx[2]) const { GetBoundingBox(bbx[0], bbx[1]); }
    // The box of the given vertices, not cached; (0,0,0) twice for none (or
    // no list).
    void GetBoundingBox(GxVec3 &min, GxVec3 &max, long n, const GxShellVertexHandle vtHd[]) const;
    void GetBoundingBox(GxVec3 bbx[2], long n, const GxShellVertexHandle vtHd[]) const
    {
        GetBoundingBox(bbx[0], bbx[1], n, vtHd);
    }
    void GetBoundingBox(GxVec3 &min, GxVec3 &max, GxConstArrayMask<GxShellVertexHandle> vtHd) const;
    // Centre and diagonal length of the whole shell's box.
    GxVec3 GetBoundingBoxCenter() const;
    double GetBoundingBoxDiagonalLength() const;
    // The largest |x|, |y|, |z| of the vertices' reported positions, read
    // afresh; +infinity when one of them is infinite or not a number (which
    // the box may not show); 0 for a shell without vertices.
    double GetLargestCoordinate() const;

    // ---- triangulation and automatic normals ----
    // Replaces a polygon of more than three vertices by triangles through
    // its own vertices, each with the polygon's colour, stored normal and
    // free tags; newPlHd receives their handles. Neighbouring repeats of a
    // vertex (and a last vertex equal to the first) count once; a polygon
    // left with two vertices or fewer has no triangles and is only deleted
    // (with deleteSource). GXERR, the shell unchanged and newPlHd empty, for
    // a triangle or smaller, and, with a two-line message, when the polygon
    // cannot be read or cannot be split into triangles. The source polygon
    // is deleted only with deleteSource and only on success.
    GXRESULT Triangulate(GxArray<GxShellPolygonHandle, 1> &newPlHd, GxShellPolygonHandle plHd, GXBOOL deleteSource);
    // Stores the unit normal of the polygon's vertices (its largest
    // triangle's). A non-zero stored normal is kept (GXERR) unless
    // overwrite; when overwritten, the new normal is turned to agree with
    // the old one unless ignoreCurrentNormal. GXERR, silently, also for a
    // null handle, fewer than three vertices or no normal.
    GXRESULT AutoComputeNormal(GxShellPolygonHandle plHd, GXBOOL overwrite, GXBOOL ignoreCurrentNormal);
    // AutoComputeNormal for every polygon; GXOK only when each call was.
    GXRESULT AutoComputeNormalAll(GXBOOL overwrite, GXBOOL ignoreCurrentNormal);
    // Gives every vertex the unit sum of the normals of the polygons at it,
    // each weighted by the polygon's corner angle there when weightByAngle;
    // a vertex whose sum cannot be normalised keeps the sum. GXOK.
    GXRESULT AutoComputeVertexNormalAll(GXBOOL weightByAngle);

    // ---- ray parity ----
    // Counts the polygons that the ray from org along dir crosses ahead of
    // org (the shell's matrix applied), among those the include store holds
    // (all when null) and the exclude store does not. INSIDE for an odd
    // count, OUTSIDE for an even one; BOUNDARY at once when org lies in a
    // polygon; UNKNOWNSIDE at once when the ray meets an edge or vertex
    // ahead, and, with count 0, when org or dir is not finite or dir, a
    // vector of the model's lengths that need not be of unit length, is
    // shorter than GxTolerance. With watch, every crossing is traced on the
    // standard output. count holds the crossings found so far on an early
    // answer.
    GXSIDE CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, const GxShellPolygonStore *include,
                                const GxShellPolygonStore *exclude, GXBOOL watch) const;
    // The same over all polygons but plHdSkip (a null or dead handle skips
    // nothing).
    GXSIDE CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, GxShellPolygonHandle plHdSkip,
                                GXBOOL watch) const;
    // The same skipping the polygon of id plIdSkip (none when negative or
    // out of range).
    GXSIDE CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, int plIdSkip, GXBOOL watch) const;
    // INSIDE, OUTSIDE or BOUNDARY of pos against the closed shell, from the
    // first of up to 256 fixed ray directions (straight down first) whose
    // count is not UNKNOWNSIDE; UNKNOWNSIDE with a two-line message when
    // none decides.
    GXSIDE CheckInsideSolid(const GxVec3 &pos, const GxShellPolygonStore *include, const GxShellPolygonStore *exclude,
                            GXBOOL watch) const;

    // ---- merging coincident vertices through the vertex tree ----
    // Maps every vertex to the representative of its group: the vertex with
    // the smallest handle among those in the half-open box of half-width tol
    // around the first group member queried. The mapping stays. GXOK.
    GXRESULT MakeVertexMappingToDeleteVertexAtTheSamePositionByKdTree(const double &tol);
    // Builds that mapping, rewires every polygon (frozen ones too) to the
    // representatives and deletes the vertices mapped away; nDeleted counts
    // them. GXOK.
    GXRESULT DeleteVertexAtTheSamePositionByKdTree(int &nDeleted, const double &tol);

    // ---- clean-up after a Boolean blend ----
    // Merges neighbouring polygons with equal freeAttribute2 and
    // freeAttribute3 (pieces of one source polygon) that share an edge: the
    // first such pair in enumeration order each time, the first keeping the
    // merged outline and the second deleted, at most 257 merges. A pair whose
    // merged outline would pass a vertex twice (the two enclose a hole) is
    // left apart. GXOK.
    GXRESULT OmitPolygonAfterBlend();
    // Merges two vertex loops (v1 of n1, v2 of n2) that share an edge into
    // out (room cap) in v1's direction, spikes removed: GXOK (GXTRUE) with
    // nOut entries; GXERR (GXFALSE) when cap < n1 + n2, no edge is shared, or
    // fewer than three entries would remain.
    static GXRESULT BlendPolygonVtId(int &nOut, GxShellVertexHandle out[], int cap, int n1,
                                     const GxShellVertexHandle v1[], int n2, const GxShellVertexHandle v2[]);
    // Removes the first spike (a, b, a) of the loop of n entries, closing the
    // gap: GXTRUE; GXFALSE when there is none (fewer than two entries).
    static GXBOOL EliminateHangnail(int &n, GxShellVertexHandle v[]);

    // ---- merging coincident vertices through a lattice ----
    // Merges vertices at one position (within GxTolerance) that a lattice of
    // nx x ny x nz blocks over the shell (counts below 1 taken as 1)
    // registers in the same block: for each such pair in block order the
    // vertex mapped to the larger slot is mapped to the other's target, so a
    // group of pairwise equal vertices ends on its member of smallest slot.
    // Polygons, frozen ones too, are rewired to the surviving vertices, the
    // others are deleted; nDeleted counts the deletions. When no lattice can
    // be built (all vertices at one point, for example), or the model is
    // too large for the lattice (GxResolvesTolerance), every pair of the
    // shell is compared by the same rule. Every surviving vertex is left
    // mapped to itself. GXOK.
    GXRESULT DeleteVertexAtTheSamePosition(int &nDeleted, int nx, int ny, int nz);
    GXRESULT DeleteVertexAtTheSamePosition(int nx, int ny, int nz);
    // For a merge of vertices, before it deletes the vertices it merged away
    // (finalOf gives the vertex each one ends on, itself when it stays):
    // every entry of a frozen polygon that still names the vertex the
    // polygon was frozen with is pointed at that vertex's final one, and the
    // remembered keys follow. A frozen polygon holds no reference on its
    // vertices, so without this the deletions would leave it unable to melt.
    void RewireFrozenPolygons(const std::function<GxShellVertexHandle(GxShellVertexHandle)> &finalOf);

    // ---- crossings of segments and rays ----
    // Every polygon (of 3 to 256 vertices) that the segment p1-p2 crosses
    // strictly between its ends at a point inside or on the polygon, with
    // that point: itsc[i] lies on plHd[i], in candidate order. The
    // candidates are the polygons that ltc (a lattice built over this
    // shell) registers in the blocks of the segment's box; all polygons
    // without a lattice, with a lattice over another shell, or when the
    // lattice cannot list them. GXOK.
    GXRESULT ShootFiniteRay(GxArray<GxVec3> &itsc, GxArray<GxShellPolygonHandle> &plHd, const GxVec3 &p1,
                            const GxVec3 &p2, const GxShellLattice *ltc) const;
    // The same for the part of the ray from org along dir that lies in the
    // shell's bounding box grown on every side by 1/50 of its longest side;
    // nothing when the ray misses that box or leaves it behind org. GXOK.
    GXRESULT ShootInfiniteRay(GxArray<GxVec3> &itsc, GxArray<GxShellPolygonHandle> &plHd, const GxVec3 &org,
                              const GxVec3 &dir, const GxShellLattice *ltc) const;

    // ---- octree ----
    // Builds octree over the shell's bounding box scaled about its centre by
    // ratio (below 1 or not finite taken as 1, with a message): every
    // polygon refines the tree down to depth (lowered, with a message, so
    // that leaves stay at least twice GxTolerance wide), the leaves a polygon
    // touches become BOUNDARY, the others INSIDE or OUTSIDE by the shell's
    // inside test at their centres, spread to their neighbours. An earlier
    // tree is discarded. GXOK; GXERR with a message and the tree untouched
    // when the vertices' coordinates do not resolve GxTolerance (one not a
    // finite number, or doubles there further apart than the tolerance:
    // GxCheckCoordinateMagnitude) or the scaled box passes the range of
    // doubles.
    GXRESULT BuildOctree(GxShellOctree &octree, int depth, double ratio) const;

    // ---- STL reading ----
    // Empties the shell, then MergeStl.
    GXRESULT LoadStl(const char *fName);
    // Adds the facets of an ASCII or binary STL file, one vertex for the
    // corners that meet within GxTolerance (vertices that the shell held
    // before are not merged with). GXERR, with the shell unchanged, when the
    // file cannot be opened or is no STL file: a binary file must end on a
    // facet boundary or hold the facets its header counts (a count of 0, or
    // a file ending on a boundary short of its count, reads with a warning
    // about the difference). An ASCII file that gives no
    // facet (an empty solid among them) adds nothing and says so, one that
    // ends inside a facet leaves that facet out and says so; GXOK.
    GXRESULT MergeStl(const char *fName);

    // ---- STL writing ----
    // ASCII STL; nIgnored receives the polygons, and the pieces of
    // triangulated polygons, that could not be made triangles and are
    // missing from the file. A polygon whose corners pass
    // GxLargestWorkingCoordinate is split as the same polygon scaled by a
    // power of two, its pieces written with its own corners. GXERR when the
    // file cannot be opened or a write or the close fails.
    GXRESULT SaveStl(int &nIgnored, const char *fName, const char *title) const;
    GXRESULT SaveStl(const char *fName, const char *title) const;
    GXRESULT SaveStl(FILE *fp, const char *title) const;
    GXRESULT SaveStl(int &nIgnored, FILE *fp, const char *title) const;
    // The forms with a path, ASCII and binary, write it complete or not at
    // all (through a temporary file renamed into place): GXERR, with a file
    // already there left as it was, when the file cannot be created or a
    // write, the close or the rename fails (errno then tells why, as the
    // C library set it). The forms with an open file
    // write to it and answer GXERR when the stream reports an error.
    // Binary STL in the same four forms; GXERR too, with the message
    // "GxShell::SaveBinStl()\n  %g lies beyond the range of the file's
    // single-precision numbers.\n", when a finite coordinate or normal
    // component passes the range of floats (written so far: nothing of its
    // facet).
    GXRESULT SaveBinStl(int &nIgnored, const char *fName, const char *title) const;
    GXRESULT SaveBinStl(const char *fName, const char *title) const;
    GXRESULT SaveBinStl(FILE *fp, const char *title) const;
    GXRESULT SaveBinStl(int &nIgnored, FILE *fp, const char *title) const;

protected:
    void CommonInitialization();
    // The two-line messages of the checked accessors (GetVertex non-const
    // and const, GetPolygon), kept out of line as the rare path.
    static void ReportVertexRefused();
    static void ReportConstVertexRefused();
    static void ReportPolygonRefused();
    // A stored vector as reported through the matrix, with weight w: 1 for a
    // position, 0 for a direction (a polygon normal, not normalised again).
    GxVec3 Reported(const GxVec3 &stored, double w) const
    {
        if (matrixIsSet != GXTRUE) {
            return stored;
        }
        GxVec3 r;
        mat.Mul(r, stored, w);
        return r;
    }
    // A vector of the reported frame as stored, with weight w as above,
    // into out; GXERR when the matrix cannot be inverted (out then holds
    // what the failed inversion left).
    GXRESULT StoreVector(GxVec3 &out, const GxVec3 &reported, double w) const
    {
        if (matrixIsSet != GXTRUE) {
            out = reported;
            return GXOK;
        }
        return mat.MulInverse(out, reported, w);
    }
    // The same as a value, whatever the inversion gave.
    GxVec3 Stored(const GxVec3 &reported, double w) const
    {
        GxVec3 r;
        StoreVector(r, reported, w);
        return r;
    }
    GxVec3 ReportPosition(const GxVec3 &stored) const { return Reported(stored, 1.0); }
    GxVec3 ReportNormal(const GxVec3 &stored) const { return Reported(stored, 0.0); }
    GxVec3 StorePosition(const GxVec3 &reported) const { return Stored(reported, 1.0); }
    GxVec3 StoreNormal(const GxVec3 &reported) const { return Stored(reported, 0.0); }
    // GXOK when every handle names an alive vertex (message otherwise).
    GXRESULT CheckVertexHandles(long n, const GxShellVertexHandle vtHd[]);
    // A new vertex at a position already in the stored frame, told to the
    // search table; the box is left to the caller.
    GxShellVertexHandle AddStoredVertex(const GxVec3 &stored);
    void ReleaseReferences(const GxShellPolygon &p);
    void TakeReferences(const GxShellPolygon &p);
    // The walking steps by handle kind, for ItemEnumerator.
    GxShellVertexHandle FindNextItem(GxShellVertexHandle vtHd) const { return vtx.FindNext(vtHd); }
    GxShellVertexHandle FindPrevItem(GxShellVertexHandle vtHd) const { return vtx.FindPrev(vtHd); }
    GxShellPolygonHandle FindNextItem(GxShellPolygonHandle plHd) const { return plg.FindNext(plHd); }
    GxShellPolygonHandle FindPrevItem(GxShellPolygonHandle plHd) const { return plg.FindPrev(plHd); }
    void ReleaseAllSlots();
    // The plane of a polygon for the ray queries (stored normal when
    // trusted and not zero, else the positions' normal); GXERR when none.
    GXRESULT MakeRayQueryPlane(GxPlane &pln, GxShellPolygonHandle plHd, long n, const GxVec3 *pos) const;
    // Every crossing of the segment org..org+dir with a polygon of 3 to 256
    // vertices, in polygon order, handed to take(plHd, point).
    template <class Take>
    void ForEachSegmentCrossing(const GxVec3 &org, const GxVec3 &dir, Take take) const;
    // The repair's steps: the unit normal of the largest triangle at its
    // middle corner, and when asked its centroid (GXERR when none); bringing
    // one item's polygon into line with the caller's position buffer; the
    // propagation on the caller's work stack; the coverage check with its
    // message under title.
    GXRESULT LargestTriangleUnitNormal(GxVec3 &nom, GxArray<GxVec3, 4> &pos, GxShellPolygonHandle plHd,
                                       GxVec3 *centroid = nullptr) const;
    GXRESULT BringIntoLine(GxArray<GxShellPolygonHandle, 1> &invertedList, const GxShellRepairFlipDirectionInfo &info,
                           GxArray<GxVec3, 4> &pos);
    void Propagate(int &count, GxArray<GxShellPolygonHandle, 1> &invertedList, GxShellPolygonHandle seed,
                   GxArray<GxShellRepairFlipDirectionInfo, 4096> &stack);
    GXRESULT VerifyRepairCoverage(const char *title) const;
    // The ray count behind the public forms, over the polygons for which
    // skip(handle) is false: all alive polygons in slot order, or only those
    // of only (in slot order) when it is given.
    template <class Skip>
    GXSIDE CountRayCrossings(int &count, const GxVec3 &org, const GxVec3 &dir, const Skip &skip, GXBOOL watch,
                             const std::vector<GxShellPolygonHandle> *only = nullptr) const;
    // The inside test behind CheckInsideSolid with countRay(count, org, dir)
    // as the ray count.
    template <class Count>
    GXSIDE CheckInsideSolidBy(const GxVec3 &pos, const Count &countRay, GXBOOL watch) const;

    friend class GxShellRayGrid;
};

// Whether a polygon of s1 touches or crosses a polygon of s2. Free
// attribute 3 of every polygon of both shells is set to 1 on the polygons
// that meet one of the other shell, to 0 on all others; polygons without
// readable vertices meet nothing.
GXBOOL GxCheckShellCollision(GxShell &s1, GxShell &s2);
// The same without marking: when polygons meet, pl1 and pl2 name the last
// meeting pair (polygons of s1 in order, each against the polygons of s2 in
// order) and point a contact point of that pair; otherwise point is
// (0, 0, 0) and both handles are null.
GXBOOL GxCheckShellCollisionEx(GxVec3 &point, GxShellPolygonHandle &pl1, GxShellPolygonHandle &pl2, const GxShell &s1,
                               const GxShell &s2);

// Reported positions of the polygon's vertices into pos (resized to n).
template <int N>
GXRESULT GxShell::GetVertexListOfPolygon(GxArray<GxVec3, N> &pos, GxShellPolygonHandle plHd) const
{
    const long n = GetNumVertexOfPolygon(plHd);
    if (n < 1) {
        return GXERR;
    }
    const GxShellPolygon *p = plg[plHd];
    pos.Resize(n);
    for (long i = 0; i < n; ++i) {
        const GxShellVertex *v = GetVertex(p->vertexList[i]);
        pos[i] = v ? ReportPosition(v->position) : GxVec3(0.0, 0.0, 0.0);
    }
    return GXOK;
}

// The polygon's vertex handles into list.
template <int N>
GXRESULT GxShell::GetPolygon(GxArray<GxShellVertexHandle, N> &list, GxShellPolygonHandle plHd) const
{
    int n;
    const GxShellVertexHandle *hd;
    if (GetVertexListOfPolygon(n, hd, plHd) != GXOK) {
        return GXERR;
    }
    list.Set(n, hd);
    return GXOK;
}

// The reported positions of the polygon's vertices into pos.
template <int N>
GXRESULT GxShell::GetPolygon(GxArray<GxVec3, N> &pos, GxShellPolygonHandle plHd) const
{
    int n;
    const GxShellVertexHandle *hd;
    if (GetVertexListOfPolygon(n, hd, plHd) != GXOK) {
        return GXERR;
    }
    pos.Resize(n);
    for (int i = 0; i < n; ++i) {
        const GxShellVertex *v = GetVertex(hd[i]);
        pos[i] = v ? ReportPosition(v->position) : GxVec3(0.0, 0.0, 0.0);
    }
    return GXOK;
}

// The srf reading state, which the shell owns while a reading runs.
#include "gxshell_srf.h"

#endif
