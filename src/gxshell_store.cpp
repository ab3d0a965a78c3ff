// gxshell_store.cpp -- the vertex, polygon and edge stores of a shell, and
// the box of a list of shell vertices.
#include "gxshell_store.h"

#include "gxwizard.h"

namespace {

const char *const msgNoShell = "  GxShell hasn't been set!\n";
const int storeBuckets = 16;

// Prints the message of a store used before a shell was bound to it; the
// operation named is the one that does the work, whatever alias was called.
void ReportNoShell(const char *operation)
{
    GxErrOut("%s\n", operation);
    GxErrOut("%s", msgNoShell);
}

// The operations both single-key stores share, on the store's shell and key
// store; H is the handle type of the store's items.
template <class Store, class H>
GXRESULT AddOne(Store &s, H hd)
{
    if (!s.shell) {
        ReportNoShell("Add");
        return GXERR;
    }
    return s.keyStore.AddKey(s.shell->GetSearchKey(hd));
}

template <class Store, class H>
GXRESULT AddMany(Store &s, long n, const H v[])
{
    if (!s.shell) {
        ReportNoShell("Add");
        return GXERR;
    }
    for (long i = 0; i < n; ++i) {
        s.keyStore.AddKey(s.shell->GetSearchKey(v[i]));
    }
    return GXOK;
}

template <class Store, class H>
GXRESULT DeleteOne(Store &s, H hd)
{
    if (!s.shell) {
        ReportNoShell("Delete");
        return GXERR;
    }
    return s.keyStore.DeleteKey(s.shell->GetSearchKey(hd));
}

template <class Store, class H>
GXBOOL IncludesOne(const Store &s, H hd)
{
    if (!s.shell) {
        ReportNoShell("IsIncluded");
        return GXFALSE;
    }
    return s.keyStore.IsIncluded(s.shell->GetSearchKey(hd));
}

} // namespace

// ---------------------------------------------------------------- vertices

GxShellVertexStore::GxShellVertexStore() : keyStore(storeBuckets), shell(nullptr)
{
    keyStore.EnableAutoResizing();
}

GxShellVertexStore::GxShellVertexStore(const GxShell &shl) : GxShellVertexStore()
{
    shell = &shl;
}

GxShellVertexStore::GxShellVertexStore(const GxShell &shl, long n, const GxShellVertexHandle v[])
    : GxShellVertexStore(shl)
{
    Add(n, v);
}

GxShellVertexStore::GxShellVertexStore(const GxShell &shl, GxConstArrayMask<GxShellVertexHandle> v)
    : GxShellVertexStore(shl)
{
    Add(v);
}

GXRESULT GxShellVertexStore::Add(GxShellVertexHandle vtHd)
{
    return AddOne(*this, vtHd);
}

GXRESULT GxShellVertexStore::Add(long n, const GxShellVertexHandle v[])
{
    return AddMany(*this, n, v);
}

GXRESULT GxShellVertexStore::Delete(GxShellVertexHandle vtHd)
{
    return DeleteOne(*this, vtHd);
}

GXBOOL GxShellVertexStore::IsIncluded(GxShellVertexHandle vtHd) const
{
    return IncludesOne(*this, vtHd);
}

// ---------------------------------------------------------------- polygons

GxShellPolygonStore::GxShellPolygonStore() : keyStore(storeBuckets), shell(nullptr)
{
    keyStore.EnableAutoResizing();
}

GxShellPolygonStore::GxShellPolygonStore(const GxShell &shl) : GxShellPolygonStore()
{
    shell = &shl;
}

GxShellPolygonStore::GxShellPolygonStore(const GxShell &shl, int n, const GxShellPolygonHandle v[])
    : GxShellPolygonStore(shl)
{
    Add(n, v);
}

GxShellPolygonStore::GxShellPolygonStore(const GxShell &shl, GxConstArrayMask<GxShellPolygonHandle> v)
    : GxShellPolygonStore(shl)
{
    Add(v);
}

GXRESULT GxShellPolygonStore::Add(GxShellPolygonHandle plHd)
{
    return AddOne(*this, plHd);
}

GXRESULT GxShellPolygonStore::Add(long n, const GxShellPolygonHandle v[])
{
    return AddMany(*this, n, v);
}

GXRESULT GxShellPolygonStore::Delete(GxShellPolygonHandle plHd)
{
    return DeleteOne(*this, plHd);
}

GXBOOL GxShellPolygonStore::IsIncluded(GxShellPolygonHandle plHd) const
{
    return IncludesOne(*this, plHd);
}

// ---------------------------------------------------------------- edges

GxShellEdgeStore::GxShellEdgeStore() : keyStore(storeBuckets), shell(nullptr)
{
    keyStore.EnableAutoResizing();
}

GxShellEdgeStore::GxShellEdgeStore(const GxShell &shl) : GxShellEdgeStore()
{
    shell = &shl;
}

GXRESULT GxShellEdgeStore::Add(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2)
{
    if (!shell) {
        ReportNoShell("Add");
        return GXERR;
    }
    const unsigned int k1 = shell->GetSearchKey(vtHd1);
    return keyStore.AddKey(k1, shell->GetSearchKey(vtHd2));
}

GXRESULT GxShellEdgeStore::Delete(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2)
{
    if (!shell) {
        ReportNoShell("Delete");
        return GXERR;
    }
    const unsigned int k1 = shell->GetSearchKey(vtHd1);
    return keyStore.DeleteKey(k1, shell->GetSearchKey(vtHd2));
}

GXBOOL GxShellEdgeStore::IsIncluded(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2) const
{
    if (!shell) {
        ReportNoShell("IsIncluded");
        return GXFALSE;
    }
    const unsigned int k1 = shell->GetSearchKey(vtHd1);
    return keyStore.IsIncluded(k1, shell->GetSearchKey(vtHd2));
}

// ---------------------------------------------------------------- box

void GxBoundingBoxMaker3::Make(const GxShell &shl, long n, const GxShellVertexHandle *v)
{
    Begin();
    for (long i = 0; i < n; ++i) {
        Add(shl.GetVertexPosition(v[i]));
    }
}
