// gxshell_tree.cpp -- the statistics of the 3D vertex tree, the shell form of
// the tree, and merging a shell's coincident vertices through it.
#include "gxshell_tree.h"

#include <cstdlib>
#include <ctime>

#include "gxpredefined.h"
#include "gxshell_store.h"

// These are defined here and declared extern in the header; NodeTraverse advances them through
// GxCount3dTreeStep.
int Gx3dTreeNumTraverse = 0;
int Gx3dTreeNumEnumerate = 0;

// ---------------------------------------------------------------- GxShell3dTree

GXRESULT GxShell3dTree::Build(const GxShell &shl, const GxShellVertexStore *include, const GxShellVertexStore *exclude)
{
    const long n = shl.GetNumVertex();
    // An empty shell leaves the tree untouched and allocates no pool.
    if (n <= 0) {
        return GXOK;
    }
    // This reserves one pool node per shell vertex, even when the filters drop some. The result is
    // not checked: if the pool is refused, AddPoint allocates nodes singly.
    PreAllocateNode(n);
    GxArray<GxShellVertexHandle, 1, long> candidate;
    // The array is sized to every vertex and shrunk to m afterwards, so the filter loop writes by
    // index without growing it.
    candidate.Resize(n);
    long m = 0;
    for (GxShellVertexHandle h : shl.AllVertex()) {
        // When include is given, only its members pass; exclude then drops its own members, so a
        // vertex in both is dropped.
        if (include && include->IsIncluded(h) != GXTRUE) {
            continue;
        }
        if (exclude && exclude->IsIncluded(h) == GXTRUE) {
            continue;
        }
        candidate[m++] = h;
    }
    candidate.Resize(m);

    // Seeding from the clock makes the insertion order, and with it the tree's shape and report
    // order, differ between runs; the set of points a query finds does not.
    srand(static_cast<unsigned int>(time(nullptr)));
    GxPrintf("Building KDTree\n");
    GxPrintf("  Shuffling\n");
    GxLoopCounter counter;
    counter.BeginCounter(m);
    // Shuffling keeps an ordered input, such as vertices along a line, from turning the unbalanced
    // tree into a chain as deep as the vertex count.
    for (long i = 0; i < m; ++i) {
        counter.Increment();
        // rand() % m needs m > 0. When every vertex is filtered out, m is 0 and this body never
        // runs.
        const long j = static_cast<long>(rand()) % m;
        const GxShellVertexHandle swap = candidate[i];
        candidate[i] = candidate[j];
        candidate[j] = swap;
    }
    counter.EndCounter();

    GxPrintf("  Adding Node Points\n");
    counter.BeginCounter(m);
    for (long i = 0; i < m; ++i) {
        counter.Increment();
        // Positions are read now, so a vertex moved later keeps its old place in the tree.
        AddPoint(shl.GetVertexPosition(candidate[i]), candidate[i]);
    }
    counter.EndCounter();
    GxPrintf("  Done\n");
    return GXOK;
}

GXRESULT GxShell3dTree::AddVertex(const GxShell &shl, GxShellVertexHandle vtHd)
{
    return AddPoint(shl.GetVertexPosition(vtHd), vtHd);
}

GXRESULT GxShell3dTree::MakeVertexList(GxArray<GxShellVertexHandle, 128> &list, const GxVec3 &c1,
                                       const GxVec3 &c2) const
{
    // The list is cleared here; Traverse then calls the overriding Enumerate, which appends each
    // reported vertex through param.
    list.Resize(0);
    GxShell3dTreeEnumParam param(&list);
    return Traverse(&param, c1, c2);
}

GXRESULT GxShell3dTree::Enumerate(GxKdTreeEnumParam *param, const GxVec3 &, const GxShellVertexHandle &attr) const
{
    // MakeVertexList passes a GxShell3dTreeEnumParam, which makes this cast hold.
    static_cast<GxShell3dTreeEnumParam *>(param)->list->Append(attr);
    return GXOK;
}

// ---------------------------------------------------------------- merging

namespace {

const char *const msgSearchFailed = "  KdTree Search has been failed.\n";
const char *const msgTreeBroken = "  KdTree seems to be broken.\n";
const char *const msgMappingLoop = "Internal Error!\nMapping Loop detected!\n";

// The end of v's chain in the shell's vertex mapping: the vertex reached
// that maps to itself (v itself when it is not mapped).
GxShellVertexHandle FinalMapping(const GxShell &shl, GxShellVertexHandle v)
{
    // Example: a maps to b, b to c, and c to itself, so the result is c. A null handle from
    // FindVertexMapping also ends the walk at the vertex before it.
    GxShellVertexHandle m = v;
    for (GxShellVertexHandle next = shl.FindVertexMapping(m); next != m && next != GxShellVertexHandle();
         next = shl.FindVertexMapping(m)) {
        m = next;
    }
    return m;
}

} // namespace

GXRESULT GxShell::MakeVertexMappingToDeleteVertexAtTheSamePositionByKdTree(const double &tol)
{
    // Every vertex first maps to itself, so one still mapping to itself below has not been merged
    // into another.
    for (GxShellVertexHandle h : AllVertex()) {
        AddVertexMapping(h, h);
    }
    GxShell3dTree tree;
    tree.Build(*this, nullptr, nullptr);

    // The search box runs from p - reach to p + reach and is half-open, so a point exactly at the
    // upper corner on an axis is not found, while one at the lower corner is.
    const GxVec3 reach = GxXYZ() * tol;
    GxArray<GxShellVertexHandle, 128> found;
    GxLoopCounter counter;
    counter.BeginCounter(GetNumVertex());
    for (GxShellVertexHandle v : AllVertex()) {
        counter.Increment();
        // This skips a vertex that an earlier group already mapped onto another vertex.
        if (FindVertexMapping(v) != v) {
            continue;
        }
        const GxVec3 p = GetVertexPosition(v);
        if (tree.MakeVertexList(found, p - reach, p + reach) != GXOK) {
            GxErrOut("%s", msgSearchFailed);
            continue;
        }
        // Not even the vertex itself was found: this is reported, and the vertex keeps mapping to
        // itself.
        if (found.GetN() == 0) {
            GxErrOut("%s", msgTreeBroken);
            continue;
        }
        if (found.GetN() == 1) {
            continue;
        }
        // The smallest handle by operator< becomes the representative, so the choice does not
        // depend on the tree's random report order.
        GxShellVertexHandle r = found[0];
        for (long i = 1; i < found.GetN(); ++i) {
            if (found[i] < r) {
                r = found[i];
            }
        }
        for (long i = 0; i < found.GetN(); ++i) {
            // Every vertex found is remapped to r, including an earlier representative. Its
            // earlier members then still map to it, leaving chains such as a->b->c.
            AddVertexMapping(found[i], r);
        }
    }
    counter.EndCounter();

    // This second pass flattens those chains: each vertex is mapped straight to the end of its
    // chain. Example: a->b, b->c, c->c ends with a->c.
    for (GxShellVertexHandle v : AllVertex()) {
        GxShellVertexHandle m = FindVertexMapping(v);
        for (;;) {
            const GxShellVertexHandle next = FindVertexMapping(m);
            if (next == m) {
                break;
            }
            m = next;
            // Returning to v means the mapping has a cycle. It is reported, and since m equals v
            // here, v ends up mapped to itself.
            if (m == v) {
                GxErrOut("%s", msgMappingLoop);
                break;
            }
        }
        AddVertexMapping(v, m);
    }
    return GXOK;
}

GXRESULT GxShell::DeleteVertexAtTheSamePositionByKdTree(int &nDeleted, const double &tol)
{
    // The result is not checked; the shown body of this call always returns GXOK.
    MakeVertexMappingToDeleteVertexAtTheSamePositionByKdTree(tol);

    GxArray<GxShellVertexHandle, 16> list;
    GxLoopCounter counter;
    counter.BeginCounter(GetNumPolygon());
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Increment();
        const GxShellPolygon *p = plg[h];
        const long n = p->GetNumVertex();
        bool changed = false;
        list.Resize(n);
        for (long i = 0; i < n; ++i) {
            // Each corner goes to the end of its chain, and changed records whether any corner
            // moved.
            list[i] = FinalMapping(*this, p->vertexList[i]);
            changed = changed || list[i] != p->vertexList[i];
        }
        // Only polygons with a moved corner are rewritten.
        if (changed) {
            ModifyPolygon(h, n, list.GetArray());
        }
    }
    counter.EndCounter();
    // The same chain-end mapping goes to RewireFrozenPolygons. It runs before any deletion, so the
    // merged vertices still exist to be mapped.
    RewireFrozenPolygons([this](GxShellVertexHandle v) { return FinalMapping(*this, v); });

    GxArray<GxShellVertexHandle, 1, long> gone;
    // Vertices are collected first and deleted after the walk, so AllVertex is not iterated while
    // vertices are being removed.
    for (GxShellVertexHandle v : AllVertex()) {
        if (FindVertexMapping(v) != v) {
            gone.Append(v);
        }
    }
    nDeleted = 0;
    // nDeleted counts the vertices whose mapping points elsewhere; DeleteVertex's result is not
    // checked.
    for (long i = 0; i < gone.GetN(); ++i) {
        DeleteVertex(gone[i]);
        ++nDeleted;
    }
    return GXOK;
}
