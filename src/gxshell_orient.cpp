// gxshell_orient.cpp -- orientation repair of a GxShell (propagation of a
// consistent vertex order across edges shared by two polygons, seeded by
// stored normals or by ray parity) and the saving and restoring of the
// records' free attribute 4, the scratch mark of such operations.
#include "gxshell.h"

// ====================================================================
// Free attribute 4
// ====================================================================

// Free attributes are scratch fields: operations on a read-only shell may
// set and restore them, and nothing else.
template <class H, class Rec>
static GXRESULT SaveMarks(GxArray<int> &saved, const GxEditArray<Rec, 8> &items)
{
    if (saved.Resize(items.GetN()) != GXOK) {
        return GXERR;
    }
    long i = 0;
    for (H h = items.FindNext(H()); h != H(); h = items.FindNext(h)) {
        saved[i++] = items[h]->freeAttribute4;
    }
    return GXOK;
}

template <class H, class Rec>
static GXRESULT RestoreMarks(const GxArray<int> &saved, GxEditArray<Rec, 8> &items)
{
    const long nSaved = saved.GetN();
    long i = 0;
    for (H h = items.FindNext(H()); h != H() && i < nSaved; h = items.FindNext(h)) {
        items[h]->freeAttribute4 = saved[i++];
    }
    // Items added or deleted since the save make the order meaningless past
    // the saved count; what was saved is written back, and the caller told.
    return nSaved == items.GetN() ? GXOK : GXERR;
}

template <class H, class Rec>
static void ClearMarks(int value, GxEditArray<Rec, 8> &items)
{
    for (H h = items.FindNext(H()); h != H(); h = items.FindNext(h)) {
        items[h]->freeAttribute4 = value;
    }
}

GXRESULT GxShell::SaveFreeAttribute4OfPolygon(GxArray<int> &saved) const
{
    return SaveMarks<GxShellPolygonHandle>(saved, plg);
}

GXRESULT GxShell::RestoreFreeAttribute4OfPolygon(const GxArray<int> &saved) const
{
    return RestoreMarks<GxShellPolygonHandle>(saved, const_cast<GxShell *>(this)->plg);
}

GXRESULT GxShell::ClearFreeAttribute4OfPolygon(int value)
{
    ClearMarks<GxShellPolygonHandle>(value, plg);
    return GXOK;
}

GXRESULT GxShell::SaveFreeAttribute4OfVertex(GxArray<int> &saved) const
{
    return SaveMarks<GxShellVertexHandle>(saved, vtx);
}

GXRESULT GxShell::RestoreFreeAttribute4OfVertex(const GxArray<int> &saved) const
{
    return RestoreMarks<GxShellVertexHandle>(saved, const_cast<GxShell *>(this)->vtx);
}

GXRESULT GxShell::ClearFreeAttribute4OfVertex(int value)
{
    ClearMarks<GxShellVertexHandle>(value, vtx);
    return GXOK;
}

GXRESULT GxShell::RestoreFreeAttribute4OfPolygon(int n, const GxPair<GxShellPolygonHandle, int> saved[]) const
{
    for (int i = n - 1; i >= 0; --i) {
        if (GxShellPolygon *p = const_cast<GxShell *>(this)->plg[saved[i].a]) {
            p->freeAttribute4 = saved[i].b;
        }
    }
    return GXOK;
}

GXRESULT GxShell::RestoreFreeAttribute4OfVertex(int n, const GxPair<GxShellVertexHandle, int> saved[]) const
{
    for (int i = n - 1; i >= 0; --i) {
        if (GxShellVertex *v = const_cast<GxShell *>(this)->vtx[saved[i].a]) {
            v->freeAttribute4 = saved[i].b;
        }
    }
    return GXOK;
}
