// gxshell_orient.cpp -- orientation repair of a GxShell (propagation of a
// consistent vertex order across edges shared by two polygons, seeded by
// stored normals or by ray parity) and the saving and restoring of the
// records' free attribute 4, the scratch mark of such operations.
#include "gxshell.h"

#include "gxgeometry_polygon.h"
#include "gxpredefined.h"
#include "gxshellsearch.h"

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

// Writes the n saved pairs back from the last to the first.
template <class H, class Rec>
static void RestorePairs(int n, const GxPair<H, int> saved[], GxEditArray<Rec, 8> &items)
{
    for (int i = n - 1; i >= 0; --i) {
        if (Rec *r = items[saved[i].a]) {
            r->freeAttribute4 = saved[i].b;
        }
    }
}

GXRESULT GxShell::RestoreFreeAttribute4OfPolygon(int n, const GxPair<GxShellPolygonHandle, int> saved[]) const
{
    if (!GxIsReadableList(n, saved)) {
        return GXERR;
    }
    RestorePairs(n, saved, const_cast<GxShell *>(this)->plg);
    return GXOK;
}

GXRESULT GxShell::RestoreFreeAttribute4OfVertex(int n, const GxPair<GxShellVertexHandle, int> saved[]) const
{
    if (!GxIsReadableList(n, saved)) {
        return GXERR;
    }
    RestorePairs(n, saved, const_cast<GxShell *>(this)->vtx);
    return GXOK;
}

// ====================================================================
// Orientation repair
// ====================================================================

namespace {

const char *const msgTableRequired = "  Search Table is required for this operation.\n"
                                     "  Use AttachSearchTable(GxShellSearchTable *search);\n"
                                     "  to attach a search table.\n";
const char *const msgNotCovered = "  One or more polygon could not be covered.\n"
                                  "  Maybe because:\n"
                                  "    (1)Shell is not closed.\n"
                                  "    (2)Distorted polygon(s) exist\n";
const char *const msgTableNotAttached = "  Error: Search table is not attached.\n";

// Most items of the work stack held inside the array object.
typedef GxArray<GxShellRepairFlipDirectionInfo, 4096> RepairStack;

} // namespace

// The right-handed unit normal of the polygon's largest triangle, taken at
// its middle corner, and when asked the triangle's centroid: GXERR (nom
// unchanged) for fewer than three vertices, an edge without length or
// corners in line. The product of the unit edges is a sine, so a sliver
// has its normal whatever the tolerance.
GXRESULT GxShell::LargestTriangleUnitNormal(GxVec3 &nom, GxArray<GxVec3, 4> &pos, GxShellPolygonHandle plHd,
                                            GxVec3 *centroid) const
{
    GxVec3 tri[3];
    if (GetVertexListOfPolygon(pos, plHd) != GXOK || GxGetLargestTriangleFromPolygon3(tri, pos) != GXOK) {
        return GXERR;
    }
    GxVec3 n;
    if (gxgeometry_detail::NormalOfUnitEdges(n, tri[1] - tri[0], tri[2] - tri[1]) != GXOK) {
        return GXERR;
    }
    nom = n;
    if (centroid) {
        *centroid = (tri[0] + tri[1] + tri[2]) / 3.0;
    }
    return GXOK;
}

GXRESULT GxShell::AddNeighborToList(GxArray<GxShellRepairFlipDirectionInfo, 4096> &stack, GxShellPolygonHandle plHd)
{
    int n;
    const GxShellVertexHandle *v;
    if (!searchTable || GetVertexListOfPolygon(n, v, plHd) != GXOK) {
        return GXOK;
    }
    for (int i = 0; i < n; ++i) {
        const GxShellVertexHandle a = v[i], b = v[i + 1 < n ? i + 1 : 0];
        int nUse;
        const GxShellPolygonHandle *use;
        if (searchTable->FindPolygonListByEdge(nUse, use, *this, a, b) != GXOK || nUse != 2) {
            continue;
        }
        const GxShellPolygonHandle other = use[0] == plHd ? use[1] : use[0];
        const GxShellPolygon *q = plg[other];
        if (q && q->freeAttribute4 == 0) {
            stack.Append(GxShellRepairFlipDirectionInfo(other, b, a));
        }
    }
    return GXOK;
}

GXRESULT GxShell::RepairFlipDirectionOfOnePolygon(GxArray<GxShellPolygonHandle, 1> &invertedList,
                                                  GxShellRepairFlipDirectionInfo &info)
{
    GxArray<GxVec3, 4> pos;
    return BringIntoLine(invertedList, info, pos);
}

// RepairFlipDirectionOfOnePolygon with the caller's position buffer.
GXRESULT GxShell::BringIntoLine(GxArray<GxShellPolygonHandle, 1> &invertedList,
                                const GxShellRepairFlipDirectionInfo &info, GxArray<GxVec3, 4> &pos)
{
    const GxShellPolygonHandle q = info.plHd;
    int n;
    const GxShellVertexHandle *v;
    if (GetVertexListOfPolygon(n, v, q) != GXOK) {
        return GXOK;
    }
    const GxShellVertexHandle a = info.edVtHd[0], b = info.edVtHd[1];
    for (int i = 0; i < n; ++i) {
        const GxShellVertexHandle c = v[i], d = v[i + 1 < n ? i + 1 : 0];
        if (c == a && d == b) {
            break;
        }
        if (c == b && d == a) {
            InvertPolygon(q);
            invertedList.Append(q);
            break;
        }
    }
    GxVec3 nom;
    if (LargestTriangleUnitNormal(nom, pos, q) == GXOK) {
        SetNormalOfPolygon(q, nom);
    }
    return GXOK;
}

GXRESULT GxShell::RecursivelyRepairFlipDirection(int &count, GxArray<GxShellPolygonHandle, 1> &invertedList,
                                                 GxShellPolygonHandle seed)
{
    RepairStack *stack = new RepairStack;
    Propagate(count, invertedList, seed, *stack);
    delete stack;
    return GXOK;
}

// The propagation on the caller's work stack (left empty), so that a repair
// of many seeds keeps one stack. Depth first without recursion: the last
// item is taken, and the neighbours of a polygon brought into line are
// pushed in its place.
void GxShell::Propagate(int &count, GxArray<GxShellPolygonHandle, 1> &invertedList, GxShellPolygonHandle seed,
                        GxArray<GxShellRepairFlipDirectionInfo, 4096> &stack)
{
    GxArray<GxVec3, 4> pos;
    stack.Resize(0);
    AddNeighborToList(stack, seed);
    while (stack.GetN() > 0) {
        const GxShellRepairFlipDirectionInfo info = stack[stack.GetN() - 1];
        stack.Resize(stack.GetN() - 1);
        GxShellPolygon *q = plg[info.plHd];
        if (q && q->freeAttribute4 == 0) {
            ++count;
            BringIntoLine(invertedList, info, pos);
            q->freeAttribute4 = 1;
            AddNeighborToList(stack, info.plHd);
        }
    }
}

namespace {

// Free attribute 4 saved and cleared for a repair, and restored when the
// repair ends, whatever way it ends.
class RepairMarks {
public:
    explicit RepairMarks(GxShell &s) : shl(s), saved(false) {}
    RepairMarks(const RepairMarks &) = delete;
    RepairMarks &operator=(const RepairMarks &) = delete;
    ~RepairMarks()
    {
        if (saved) {
            shl.RestoreFreeAttribute4OfPolygon(values);
        }
    }
    GXRESULT SaveAndClear()
    {
        if (shl.SaveFreeAttribute4OfPolygon(values) != GXOK) {
            return GXERR;
        }
        saved = true;
        shl.ClearFreeAttribute4OfPolygon(0);
        return GXOK;
    }

private:
    GxShell &shl;
    GxArray<int> values;
    bool saved;
};

} // namespace

// GXOK when every polygon carries the mark; else the five-line message
// under title and GXERR.
GXRESULT GxShell::VerifyRepairCoverage(const char *title) const
{
    GxPrintf("  Verifying coverage\n");
    GxLoopCounter counter;
    counter.Begin(GetNumPolygon());
    long i = 0;
    GXRESULT result = GXOK;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Show(++i);
        if (plg[h]->freeAttribute4 == 0) {
            result = GXERR;
        }
    }
    counter.End();
    if (result != GXOK) {
        GxErrOut("%s%s", title, msgNotCovered);
    }
    return result;
}

GXRESULT GxShell::RepairPolygonOrientationBasedOnNormal()
{
    GxArray<GxShellPolygonHandle, 1> list;
    return RepairPolygonOrientationBasedOnNormal(list);
}

GXRESULT GxShell::RepairPolygonOrientationBasedOnNormal(GxArray<GxShellPolygonHandle, 1> &invertedList)
{
    static const char *const title = "GxShell::RepairPolygonOrientationBasedOnNormal()\n";
    if (!searchTable) {
        GxErrOut("%s%s", title, msgTableRequired);
        return GXERR;
    }
    GxPrintf("GxShell::RepairPolygonOrientationBasedOnNormal\n");
    invertedList.Resize(0);
    RepairMarks marks(*this);
    if (marks.SaveAndClear() != GXOK) {
        return GXERR;
    }
    RepairStack *stack = new RepairStack;
    GxArray<GxVec3, 4> pos;
    GxLoopCounter counter;
    int count = 0;

    GxPrintf("  Repairing Flip Direction (Pass 1)\n");
    counter.Begin(GetNumPolygon());
    long i = 0;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Show(++i);
        GxShellPolygon *p = plg[h];
        if (p->freeAttribute4 != 0) {
            continue;
        }
        GxVec3 stored;
        GetNormalOfPolygon(stored, h);
        GxVec3 tri[3];
        // A stored normal is a direction, too short to tell one only by the
        // dimensionless bound; a polygon of fewer than three vertices has no
        // triangle to compare with its normal: neither is a seed here.
        if (GxIsDegenerateRelativeSq(stored.GetSquareLength()) || GetVertexListOfPolygon(pos, h) != GXOK ||
            GxGetLargestTriangleFromPolygon3(tri, pos) != GXOK) {
            continue;
        }
        const GxVec3 tn = (tri[1] - tri[0]) ^ (tri[2] - tri[0]);
        if (stored * tn < 0.0) {
            invertedList.Append(h);
            InvertPolygon(h);
            GxVec3 nom;
            if (LargestTriangleUnitNormal(nom, pos, h) == GXOK) {
                SetNormalOfPolygon(h, nom);
            }
            p->freeAttribute4 = 1;
        }
        Propagate(count, invertedList, h, *stack);
    }
    counter.End();

    GxPrintf("  Repairing Flip Direction (Pass 2)\n");
    counter.Begin(GetNumPolygon());
    i = 0;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Show(++i);
        GxShellPolygon *p = plg[h];
        if (p->freeAttribute4 != 0) {
            continue;
        }
        // The unit-edge normal: the raw cross product is an area and a small
        // seed would keep its old (zero) normal.
        GxVec3 nom;
        if (LargestTriangleUnitNormal(nom, pos, h) == GXOK) {
            SetNormalOfPolygon(h, nom);
        }
        p->freeAttribute4 = 1;
        Propagate(count, invertedList, h, *stack);
    }
    counter.End();
    delete stack;

    return VerifyRepairCoverage(title);
}

GXRESULT GxShell::RepairPolygonOrientationAssumingClosedShell()
{
    GxArray<GxShellPolygonHandle, 1> list;
    return RepairPolygonOrientationAssumingClosedShell(list);
}

GXRESULT GxShell::RepairPolygonOrientationAssumingClosedShell(GxArray<GxShellPolygonHandle, 1> &invertedList)
{
    if (!searchTable) {
        GxErrOut("GxShell::RepairPolygonOrientationAssumingClosedShell()\n%s", msgTableRequired);
        return GXERR;
    }
    GxPrintf("GxShell::RepairFlipDirectionAssumingClosedShell\n");
    invertedList.Resize(0);
    RepairMarks marks(*this);
    if (marks.SaveAndClear() != GXOK) {
        return GXERR;
    }
    GxLoopCounter counter;

    GxPrintf("  Marking Overlapping Polygon\n");
    counter.Begin(GetNumPolygon());
    long i = 0;
    int nOverlap = 0;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Show(++i);
        if (IsOverlappingPolygon(h) == GXTRUE) {
            plg[h]->freeAttribute4 = 1;
            SetNormalOfPolygon(h, GxOrigin());
            ++nOverlap;
        }
    }
    counter.End();
    GxPrintf("[%d overlap]\n", nOverlap);

    GxPrintf("  Repairing Flip Direction\n");
    counter.Begin(GetNumPolygon());
    RepairStack *stack = new RepairStack;
    int nTest = 0, nDone = 0;
    i = 0;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Show(++i);
        if (plg[h]->freeAttribute4 != 0) {
            continue;
        }
        ++nTest;
        if (FindRepairFlipDirectionOfOneReliablePolygon(invertedList, h) == GXOK) {
            ++nDone;
            Propagate(nDone, invertedList, h, *stack);
        }
    }
    counter.End();
    delete stack;
    GxPrintf("#TST=%d #DONE=%d\n", nTest, nDone);

    return VerifyRepairCoverage("GxShell::RepairFlipDirectionAssumingClosedShell()\n");
}

GXRESULT GxShell::FindRepairFlipDirectionOfOneReliablePolygon(GxArray<GxShellPolygonHandle, 1> &invertedList,
                                                              GxShellPolygonHandle plHd)
{
    if (!searchTable) {
        GxErrOut("GxShell::FindRepairFlipDirectionOfOneReliablePolygon()\n  This function needs search table.\n");
        return GXERR;
    }
    GxShellPolygon *p = plg[plHd];
    if (!p) {
        return GXERR;
    }
    if (IsOverlappingPolygon(plHd) == GXTRUE) {
        p->freeAttribute4 = 1;
        SetNormalOfPolygon(plHd, GxOrigin());
        return GXERR;
    }
    GxArray<GxVec3, 4> pos;
    GxVec3 n, c;
    if (LargestTriangleUnitNormal(n, pos, plHd, &c) != GXOK) {
        return GXERR;
    }
    // The count takes the ray's direction as a vector of the model's lengths
    // and refuses one shorter than the tolerance: the unit normal goes to it
    // a unit length long as the tolerance measures it, so that a tolerance
    // of 1 or more does not refuse every polygon.
    int count = 0;
    switch (CountRayIntersection(count, c, n * GxToleranceUnitLength(), plHd, GXFALSE)) {
    case INSIDE:
        n = -n;
        InvertPolygon(plHd);
        invertedList.Append(plHd);
        SetNormalOfPolygon(plHd, n);
        p->freeAttribute4 = 1;
        return GXOK;
    case OUTSIDE:
        SetNormalOfPolygon(plHd, n);
        p->freeAttribute4 = 1;
        return GXOK;
    default: return GXERR;
    }
}

GXBOOL GxShell::IsOverlappingPolygon(GxShellPolygonHandle plHd) const
{
    if (!searchTable) {
        GxErrOut("GxShell::IsOverlappingPolygon()\n  Search table required.\n");
        return GXFALSE;
    }
    int n;
    const GxShellVertexHandle *v;
    if (GetVertexListOfPolygon(n, v, plHd) != GXOK) {
        return GXFALSE;
    }
    GxArray<GxShellPolygonHandle, 4> same;
    searchTable->FindPolygonListByVertexList(same, *this, n, v);
    return same.GetN() > 1 ? GXTRUE : GXFALSE;
}

// Records (item, free attribute 4) of each given item and of each
// neighbour that neighbours(item, record) hands to record, setting every
// recorded item's attribute to value.
template <class H, class Rec, class Neighbours>
static void SaveMarksWithNeighbours(GxArray<GxPair<H, int>, 64> &saved, GxEditArray<Rec, 8> &items, int n,
                                    const H given[], int value, Neighbours neighbours)
{
    saved.Resize(0);
    auto record = [&](H h) {
        if (Rec *r = items[h]) {
            saved.Append(GxPair<H, int>{h, r->freeAttribute4});
            r->freeAttribute4 = value;
        }
    };
    for (int k = 0; k < n; ++k) {
        record(given[k]);
        neighbours(given[k], record);
    }
}

GXRESULT GxShell::SaveFreeAttribute4OfPolygonAndNeighbor(GxArray<GxPair<GxShellPolygonHandle, int>, 64> &saved, int n,
                                                         const GxShellPolygonHandle plHd[], int value) const
{
    if (!GxIsReadableList(n, plHd)) {
        return GXERR;
    }
    if (!searchTable) {
        GxErrOut("GxShell::SaveFreeAttribute4OfPolygonAndNeighbor()\n%s", msgTableNotAttached);
        return GXERR;
    }
    SaveMarksWithNeighbours(saved, const_cast<GxShell *>(this)->plg, n, plHd, value,
                            [&](GxShellPolygonHandle p, auto &record) {
                                const long nv = plg[p] ? plg[p]->GetNumVertex() : 0;
                                for (long i = 0; i < nv; ++i) {
                                    const GxShellPolygonHandle other = searchTable->GetNeighborPolygon(*this, p, i);
                                    if (other != GxShellPolygonHandle()) {
                                        record(other);
                                    }
                                }
                            });
    return GXOK;
}

GXRESULT GxShell::SaveFreeAttribute4OfVertexAndNeighbor(GxArray<GxPair<GxShellVertexHandle, int>, 64> &saved, int n,
                                                        const GxShellVertexHandle vtHd[], int value) const
{
    if (!GxIsReadableList(n, vtHd)) {
        return GXERR;
    }
    if (!searchTable) {
        GxErrOut("GxShell::SaveFreeAttribute4OfVertexAndNeighbor()\n%s", msgTableNotAttached);
        return GXERR;
    }
    GxArray<GxShellVertexHandle, 16> joined;
    SaveMarksWithNeighbours(saved, const_cast<GxShell *>(this)->vtx, n, vtHd, value,
                            [&](GxShellVertexHandle v, auto &record) {
                                if (searchTable->GetConnectedVertexList(joined, *this, v) == GXOK) {
                                    for (long i = 0; i < joined.GetN(); ++i) {
                                        record(joined[i]);
                                    }
                                }
                            });
    return GXOK;
}
