// gxshelllattice_octree.h -- the pointer octree GxOctree<T> over an
// axis-aligned box, refined only where polygons pass, with its node
// GxOctreeNode<T>; and GxShellOctree, whose leaves say whether their box lies
// inside, outside or on the boundary of a closed shell (built by
// GxShell::BuildOctree).
#ifndef GXSHELLLATTICE_OCTREE_H
#define GXSHELLLATTICE_OCTREE_H

#include "gxprintf.h"
#include "gxgeometry.h"
#include "gxgeometry_collision.h"

class GxShell;
class GxShellRayGrid;

// One node of the octree: a value, eight owned children or none, and a
// borrowed link to the parent. Child (x, y, z), each 0 or 1, is item
// x + 2y + 4z of the children; index 0 on an axis is the half towards the
// box's low side. A node's box is not stored: it follows from the domain and
// the path from the root.
template <class T>
class GxOctreeNode {
public:
    T value;
    GxOctreeNode<T> *children;
    GxOctreeNode<T> *parent;

    // No children, no parent; the value is left unset.
    GxOctreeNode() : children(nullptr), parent(nullptr) {}
    // Frees the subtree below this node.
    ~GxOctreeNode() { DeallocateNode(); }
    GxOctreeNode(const GxOctreeNode &) = delete;
    GxOctreeNode &operator=(const GxOctreeNode &) = delete;

    // Frees every descendant (children 0 to 7 in turn); the node becomes a
    // leaf.
    void DeallocateNode()
    {
        if (children) {
            for (int c = 0; c < 8; ++c) {
                children[c].DeallocateNode();
            }
            delete[] children;
            children = nullptr;
        }
    }

    // Refines this node (box bmin-bmax) by polygon 1 of coll: nothing when
    // the polygon misses the box; at depth <= 0 the node takes touchedValue
    // (children it has are kept); otherwise the node gets eight children
    // with newValue when it has none, and each child is refined in z, y, x
    // order with depth - 1.
    GXRESULT SubdivideByPolygon(const GxVec3 &bmin, const GxVec3 &bmax, GxCollisionOfPolygon &coll, int depth,
                                const T &touchedValue, const T &newValue);
    // Whether polygon 1 of coll meets the box bmin-bmax: a vertex in the box
    // (widened by GxTolerance), or a collision with one of its six faces.
    GXBOOL IntersectWith(GxCollisionOfPolygon &coll, const GxVec3 &bmin, const GxVec3 &bmax) const;

    GXBOOL ChildIsAlreadyAllocated() const { return children ? GXTRUE : GXFALSE; }
    GXBOOL IsBottomMostNode() const { return children ? GXFALSE : GXTRUE; }
    void SetParent(GxOctreeNode<T> *p) { parent = p; }
    GxOctreeNode<T> *GetParent() { return parent; }
    const GxOctreeNode<T> *GetParent() const { return parent; }
    // Child (x, y, z); null for a leaf or an index outside 0..1.
    GxOctreeNode<T> *GetChild(int x, int y, int z)
    {
        if (!children || x < 0 || x > 1 || y < 0 || y > 1 || z < 0 || z > 1) {
            return nullptr;
        }
        return children + (x + 2 * y + 4 * z);
    }
    const GxOctreeNode<T> *GetChild(int x, int y, int z) const
    {
        return const_cast<GxOctreeNode<T> *>(this)->GetChild(x, y, z);
    }
    // The position (x, y, z) of child among this node's children, GXOK;
    // GXERR when it is not one of them.
    GXRESULT GetIndexNumberOf(int &x, int &y, int &z, const GxOctreeNode<T> *child) const
    {
        if (children) {
            for (int c = 0; c < 8; ++c) {
                if (children + c == child) {
                    x = c & 1;
                    y = (c >> 1) & 1;
                    z = (c >> 2) & 1;
                    return GXOK;
                }
            }
        }
        return GXERR;
    }
    // The box of child (x, y, z) of the box bmin-bmax.
    static void GetSubRegionRange(GxVec3 &outMin, GxVec3 &outMax, const GxVec3 &bmin, const GxVec3 &bmax, int x, int y,
                                  int z)
    {
        const GxVec3 h = (bmax - bmin) / 2.0;
        outMin = bmin + GxVec3(x * h.x(), y * h.y(), z * h.z());
        outMax = bmin + GxVec3((x + 1) * h.x(), (y + 1) * h.y(), (z + 1) * h.z());
    }
    // The leaf below this node (box bmin-bmax) whose box holds pos, with that
    // box; null when pos lies outside bmin-bmax widened by GxTolerance. On a
    // centre plane the upper child is taken.
    const GxOctreeNode<T> *Seek(GxVec3 &outMin, GxVec3 &outMax, const GxVec3 &pos, const GxVec3 &bmin,
                                const GxVec3 &bmax) const
    {
        if (GxCheckInsideBoundingBox3(pos, bmin, bmax) != GXTRUE) {
            return nullptr;
        }
        const GxOctreeNode<T> *node = this;
        GxVec3 lo = bmin, hi = bmax;
        while (node->children) {
            const GxVec3 c = (lo + hi) / 2.0;
            const int x = pos.x() >= c.x() ? 1 : 0;
            const int y = pos.y() >= c.y() ? 1 : 0;
            const int z = pos.z() >= c.z() ? 1 : 0;
            GxVec3 subMin, subMax;
            GetSubRegionRange(subMin, subMax, lo, hi, x, y, z);
            lo = subMin;
            hi = subMax;
            node = node->GetChild(x, y, z);
        }
        outMin = lo;
        outMax = hi;
        return node;
    }
    const GxOctreeNode<T> *Seek(const GxVec3 &pos, const GxVec3 &bmin, const GxVec3 &bmax) const
    {
        GxVec3 lo, hi;
        return Seek(lo, hi, pos, bmin, bmax);
    }
};

// An octree over the box min-max (the domain), owning its nodes.
template <class T>
class GxOctree {
public:
    GxVec3 min;
    GxVec3 max;
    GxOctreeNode<T> *root;

    // No domain: no root, both corners (0, 0, 0).
    GxOctree() : min(0.0, 0.0, 0.0), max(0.0, 0.0, 0.0), root(nullptr) {}
    // Frees every node.
    virtual ~GxOctree() { DeallocateNode(); }
    GxOctree(const GxOctree &) = delete;
    GxOctree &operator=(const GxOctree &) = delete;

    // Frees every node and resets the corners to (0, 0, 0); GXOK.
    GXRESULT CleanUp()
    {
        DeallocateNode();
        min.Set(0.0, 0.0, 0.0);
        max.Set(0.0, 0.0, 0.0);
        return GXOK;
    }
    // Frees every node; the tree has no root afterwards.
    void DeallocateNode()
    {
        if (root) {
            root->DeallocateNode();
            delete root;
            root = nullptr;
        }
    }
    // The domain becomes mn-mx with a single root node of value init; an
    // earlier tree is freed first. GXOK.
    GXRESULT SetDomain(const GxVec3 &mn, const GxVec3 &mx, const T &init)
    {
        DeallocateNode();
        min = mn;
        max = mx;
        root = new GxOctreeNode<T>;
        root->value = init;
        return GXOK;
    }
    // Refines the tree by the polygon of np points p down to depth: the
    // nodes at that depth that it meets take touchedValue, children created
    // on the way take newValue. GXERR with a message without a domain or
    // without points (nothing changes then).
    GXRESULT SubdivideByPolygon(int np, const GxVec3 *p, int depth, const T &touchedValue, const T &newValue);
    // Calls TraverseFunc for every node (bottomOnly not GXTRUE) or every leaf,
    // each node before its children, children in z, y, x order. GXERR as
    // soon as a call answers anything but GXOK.
    GXRESULT GoTraverse(GXBOOL bottomOnly, int value1, int value2)
    {
        return CallTraverse(bottomOnly, root, min, max, value1, value2);
    }
    // The same below node, whose box is bmin-bmax; GXOK for a null node.
    GXRESULT CallTraverse(GXBOOL bottomOnly, GxOctreeNode<T> *node, const GxVec3 &bmin, const GxVec3 &bmax, int value1,
                          int value2);
    // The leaf whose box holds pos; null outside the domain (widened by
    // GxTolerance) and while no domain is set.
    const GxOctreeNode<T> *GetNode(const GxVec3 &pos) const { return root ? root->Seek(pos, min, max) : nullptr; }
    // The visit of a traversal; the base prints that it must be overridden
    // and answers GXOK.
    virtual GXRESULT TraverseFunc(GxOctreeNode<T> *node, const GxVec3 &bmin, const GxVec3 &bmax, int value1,
                                  int value2);
};

// An octree over a closed shell whose leaves are INSIDE or OUTSIDE the
// solid, BOUNDARY where a polygon touches them, or UNKNOWNSIDE where the
// shell's own inside test could not decide. The shell is not owned and must
// outlive the tree.
class GxShellOctree : public GxOctree<GXSIDE> {
public:
    int nSolidTest;
    int nSpread;
    const GxShell *shl;

    // No domain, no shell, both counts 0.
    GxShellOctree() : nSolidTest(0), nSpread(0), shl(nullptr), rays(nullptr) {}

    // The value of the leaf holding pos; OUTSIDE outside the domain (widened
    // by GxTolerance); UNKNOWNSIDE before the tree is built.
    GXSIDE CheckInside(const GxVec3 &pos) const;
    // Classifies an UNKNOWNSIDE leaf by the shell's inside test at its
    // centre and spreads an INSIDE or OUTSIDE answer to its neighbours.
    // GXERR when value1 is not -1 or no shell is set; GXOK otherwise.
    GXRESULT TraverseFunc(GxOctreeNode<GXSIDE> *node, const GxVec3 &bmin, const GxVec3 &bmax, int value1,
                          int value2) override;
    // Hands side on to the neighbour of node along (dx, dy, dz): its
    // sibling with limit, or, climbing, the larger neighbour of an ancestor
    // with limit 1. Nothing when limit <= 0. GXOK.
    GXRESULT SpreadInsideOutside(GxOctreeNode<GXSIDE> *node, int dx, int dy, int dz, GXSIDE side, int limit);
    // node receives side arriving along (dx, dy, dz): an UNKNOWNSIDE leaf
    // takes it and passes it on in the five other directions with limit - 1;
    // a node with children passes it to the four children on the face it
    // arrives at with limit - 1; any other leaf stops it. GXOK.
    GXRESULT SpreadInsideOutsideInverse(GxOctreeNode<GXSIDE> *node, int dx, int dy, int dz, GXSIDE side, int limit);

protected:
    // The leaf takes side, the answer of the shell's inside test at its
    // centre, counted in nSolidTest; an INSIDE or OUTSIDE answer is spread
    // in the six directions with limit 16.
    void ClassifyLeaf(GxOctreeNode<GXSIDE> *node, GXSIDE side);

    // During a build, the shell's inside test for many points (same
    // answers, found faster); null otherwise.
    GxShellRayGrid *rays;
    friend class GxShell;
};

// ---------------------------------------------------------------------------
// Template members

template <class T>
GXBOOL GxOctreeNode<T>::IntersectWith(GxCollisionOfPolygon &coll, const GxVec3 &bmin, const GxVec3 &bmax) const
{
    const long n = coll.GetNumVertexOfPolygon1();
    const GxVec3 *v = coll.GetVertexListOfPolygon1();
    if (n < 1 || !v) {
        return GXFALSE;
    }
    GxVec3 lo = v[0], hi = v[0];
    for (long i = 0; i < n; ++i) {
        if (GxCheckInsideBoundingBox3(v[i], bmin, bmax) == GXTRUE) {
            return GXTRUE;
        }
        lo.Set(GxSmaller(lo.x(), v[i].x()), GxSmaller(lo.y(), v[i].y()), GxSmaller(lo.z(), v[i].z()));
        hi.Set(GxGreater(hi.x(), v[i].x()), GxGreater(hi.y(), v[i].y()), GxGreater(hi.z(), v[i].z()));
    }
    // Every face test below starts by asking whether the face's box and the
    // polygon's box meet within the tolerance; a polygon whose box misses
    // the node's box therefore fails all six, and the face set-up is spared.
    if (GxCheckBoundingBoxCollision3(lo, hi, bmin, bmax) != GXTRUE) {
        return GXFALSE;
    }
    const GxVec3 c[8] = {GxVec3(bmin.x(), bmin.y(), bmin.z()), GxVec3(bmax.x(), bmin.y(), bmin.z()),
                         GxVec3(bmax.x(), bmax.y(), bmin.z()), GxVec3(bmin.x(), bmax.y(), bmin.z()),
                         GxVec3(bmin.x(), bmin.y(), bmax.z()), GxVec3(bmax.x(), bmin.y(), bmax.z()),
                         GxVec3(bmax.x(), bmax.y(), bmax.z()), GxVec3(bmin.x(), bmax.y(), bmax.z())};
    static const int faceCorner[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    GxVec3 face[4];
    for (const auto &f : faceCorner) {
        for (int k = 0; k < 4; ++k) {
            face[k] = c[f[k]];
        }
        coll.SetPolygon2(4, face);
        if (coll.CheckCollision() == GXTRUE) {
            return GXTRUE;
        }
    }
    return GXFALSE;
}

template <class T>
GXRESULT GxOctreeNode<T>::SubdivideByPolygon(const GxVec3 &bmin, const GxVec3 &bmax, GxCollisionOfPolygon &coll,
                                             int depth, const T &touchedValue, const T &newValue)
{
    if (IntersectWith(coll, bmin, bmax) != GXTRUE) {
        return GXOK;
    }
    if (depth <= 0) {
        value = touchedValue;
        return GXOK;
    }
    if (!children) {
        children = new GxOctreeNode<T>[8];
        for (int c = 0; c < 8; ++c) {
            children[c].value = newValue;
            children[c].parent = this;
        }
    }
    for (int z = 0; z < 2; ++z) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                GxVec3 subMin, subMax;
                GetSubRegionRange(subMin, subMax, bmin, bmax, x, y, z);
                if (GetChild(x, y, z)->SubdivideByPolygon(subMin, subMax, coll, depth - 1, touchedValue, newValue) !=
                    GXOK) {
                    return GXERR;
                }
            }
        }
    }
    return GXOK;
}

template <class T>
GXRESULT GxOctree<T>::SubdivideByPolygon(int np, const GxVec3 *p, int depth, const T &touchedValue, const T &newValue)
{
    if (!root) {
        GxErrOut("GxOctree::SubdivideByPolygon()\n");
        GxErrOut("  Domain is not set.\n");
        return GXERR;
    }
    // Without points the collision holder would keep no polygon and the
    // node test would read an unset one.
    if (np < 1 || !p) {
        GxErrOut("GxOctree::SubdivideByPolygon()\n");
        GxErrOut("  No polygon is given.\n");
        return GXERR;
    }
    GxCollisionOfPolygon coll;
    coll.SetPolygon1(np, p);
    return root->SubdivideByPolygon(min, max, coll, depth, touchedValue, newValue);
}

template <class T>
GXRESULT GxOctree<T>::CallTraverse(GXBOOL bottomOnly, GxOctreeNode<T> *node, const GxVec3 &bmin, const GxVec3 &bmax,
                                   int value1, int value2)
{
    if (!node) {
        return GXOK;
    }
    if ((bottomOnly != GXTRUE || node->IsBottomMostNode() == GXTRUE) &&
        TraverseFunc(node, bmin, bmax, value1, value2) != GXOK) {
        return GXERR;
    }
    for (int z = 0; z < 2; ++z) {
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                GxOctreeNode<T> *child = node->GetChild(x, y, z);
                if (!child) {
                    continue;
                }
                GxVec3 subMin, subMax;
                GxOctreeNode<T>::GetSubRegionRange(subMin, subMax, bmin, bmax, x, y, z);
                if (CallTraverse(bottomOnly, child, subMin, subMax, value1, value2) != GXOK) {
                    return GXERR;
                }
            }
        }
    }
    return GXOK;
}

template <class T>
GXRESULT GxOctree<T>::TraverseFunc(GxOctreeNode<T> *, const GxVec3 &, const GxVec3 &, int, int)
{
    GxErrOut("GxOctree::TraverseFunc()\n");
    GxErrOut("  This function must be overrided.\n");
    return GXOK;
}

#endif
