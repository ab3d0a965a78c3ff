// gxshell_store.cpp -- the vertex, polygon and edge stores of a shell, and
// the box of a list of shell vertices.
#include "gxshell_store.h"

#include "gxshellsearch.h"
#include "gxwizard.h"

namespace {

const char *const msgNoShell = "  GxShell hasn't been set!\n";
const char *const msgBadList = "  The count is negative, or the list is missing.\n";

// Prints the message of a store used before a shell was bound to it; the
// operation named is the one that does the work, whatever alias was called.
void ReportNoShell(const char *operation)
{
    // The operation's name goes out on a line of its own, then the shared no-shell text, so every
    // store and alias reports this case the same way.
    GxErrOut("%s\n", operation);
    GxErrOut("%s", msgNoShell);
}

// The item that has the key now, through the search table of the shell;
// null without a shell or a table.
GxShellVertexHandle ItemOfKey(const GxShell &shl, const GxShellSearchTable &table, unsigned int key,
                              GxShellVertexHandle)
{
    // The unnamed last parameter carries no value. Its type alone picks this overload, so the
    // template iterator can call ItemOfKey(..., H()) for either handle kind.
    return table.FindVertex(shl, key);
}

GxShellPolygonHandle ItemOfKey(const GxShell &shl, const GxShellSearchTable &table, unsigned int key,
                               GxShellPolygonHandle)
{
    return table.FindPolygon(shl, key);
}

} // namespace

// ---------------------------------------------------------------- items

template <class H>
H GxShellItemStore<H>::const_iterator::operator*() const
{
    // The item is looked up at each dereference and not when it was added. The stored key goes
    // through the shell's search table, and the null handle H() comes back when the shell or its
    // table is missing.
    const GxShell *shl = store->shell;
    const GxShellSearchTable *table = shl ? shl->GetSearchTable() : nullptr;
    return table ? ItemOfKey(*shl, *table, *it, H()) : H();
}

template <class H>
GxArray<H, 1> GxShellItemStore<H>::GetArray() const
{
    GxArray<H, 1> items;
    // This walks the store's own iterator, so the array gets one entry per stored key, including a
    // null handle for each key whose item is gone.
    for (H h : *this) {
        items.Append(h);
    }
    return items;
}

template <class H>
GXRESULT GxShellItemStore<H>::Add(H hd)
{
    if (!shell) {
        ReportNoShell("Add");
        return GXERR;
    }
    // The key is taken from the shell at the time of the call. AddKey's result is passed on, so a
    // key already present gives GXERR.
    return keyStore.AddKey(shell->GetSearchKey(hd));
}

template <class H>
GXRESULT GxShellItemStore<H>::Add(long n, const H v[])
{
    if (!shell) {
        ReportNoShell("Add");
        return GXERR;
    }
    // The list is checked before any key is added, so a bad list leaves the store unchanged.
    if (!GxIsReadableList(n, v)) {
        GxErrOut("Add\n");
        GxErrOut("%s", msgBadList);
        return GXERR;
    }
    for (long i = 0; i < n; ++i) {
        // AddKey's result is dropped, so a repeat is passed over and the call still returns GXOK.
        // Example: v = {a, b, a} with a already stored adds only b and returns GXOK.
        keyStore.AddKey(shell->GetSearchKey(v[i]));
    }
    return GXOK;
}

template <class H>
GXRESULT GxShellItemStore<H>::Delete(H hd)
{
    if (!shell) {
        ReportNoShell("Delete");
        return GXERR;
    }
    // A dead handle maps to GXNULLHASHKEY, so deleting through it touches that one key and not the
    // key the item had when it was added.
    return keyStore.DeleteKey(shell->GetSearchKey(hd));
}

template <class H>
GXBOOL GxShellItemStore<H>::IsIncluded(H hd) const
{
    if (!shell) {
        ReportNoShell("IsIncluded");
        return GXFALSE;
    }
    return keyStore.IsIncluded(shell->GetSearchKey(hd));
}

// These are explicit instantiations for the two handle kinds. The header declares them extern, so
// other files use these instead of instantiating the member bodies defined here.
template class GxShellItemStore<GxShellVertexHandle>;
template class GxShellItemStore<GxShellPolygonHandle>;

// ---------------------------------------------------------------- edges

GxShellEdgeStore::GxShellEdgeStore() : keyStore(GxShellStoreBuckets), shell(nullptr)
{
    // This lets the two-key store grow past its GxShellStoreBuckets starting buckets as edges are
    // added.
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
    // Both keys come from the shell; the store holds unordered pairs, so the order in which the
    // ends reach AddKey does not matter.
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
    // Begin resets the box first, so the result covers only these n vertices; with n at most zero
    // the loop does not run.
    Begin();
    for (long i = 0; i < n; ++i) {
        Add(shl.GetVertexPosition(v[i]));
    }
}
