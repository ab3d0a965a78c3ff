// gxshellblend_boolean.cpp -- Boolean operations on closed shells: selection of the
// pieces of a mixed shell by inside tests, the parity test for shared
// pieces, separation into difference and intersection, and the edge
// replacement and shell appending helpers. The seams where the pieces of
// both shells meet are closed in gxshellblend_seams.cpp.
#include "gxshellblend_boolean.h"

#include "gxadvgeometry_polygon.h"
#include "gxgeometry_polygon.h"
#include "gxlist_memory.h"
#include "gxshell_raygrid.h"
#include "gxshellblend.h"
#include "gxshellblend_internal.h"
#include "gxshellsearch.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using gxshellblend_detail::CloseSeams;
using gxshellblend_detail::ReplaceEdgeInList;

// A point inside the polygon (not strictly), or the average of its vertices
// when none is found.
GxVec3 PieceInsidePoint(long n, const GxVec3 *p)
{
    GxVec3 c(0, 0, 0);
    for (long i = 0; i < n; ++i)
        c = c + p[i];
    if (n > 0)
        c = c / static_cast<double>(n);
    GxVec3 in = c;
    if (n > 0 && GxGetArbitraryInsidePointOfPolygon3(in, n, p, GXFALSE) != GXOK)
        in = c;
    return in;
}

// What the selection does with a piece.
enum Action { KEEP, DELETE, INVERT };

// Visits the pieces of newShell from the last to the first and applies
// decide(tag, inside-of-other, shared) to each; inside tests run through a
// ray grid over the other shell, made only when needed.
template <class Decide>
void SelectPieces(GxShell &newShell, const GxShell &A, const GxShell &B, const Decide &decide)
{
    newShell.Encache();
    std::vector<GxShellPolygonHandle> all;
    all.reserve(static_cast<std::size_t>(newShell.GetNumPolygon()));
    for (GxShellPolygonHandle h : newShell.AllPolygon())
        all.push_back(h);
    std::unique_ptr<GxShellRayGrid> gridA, gridB;
    GxArray<GxVec3, 16> pos;
    for (std::size_t k = all.size(); k-- > 0;) {
        const GxShellPolygonHandle h = all[k];
        const GxShellPolygon *rec = newShell.GetPolygon(h);
        if (rec == nullptr)
            continue;
        const int tag = rec->freeAttribute2;
        Action act = KEEP;
        if (tag == 0 || tag == 1) {
            if (newShell.GetVertexListOfPolygon(pos, h) != GXOK)
                pos.Resize(0);
            const GxVec3 p = PieceInsidePoint(pos.GetN(), pos.GetArray());
            std::unique_ptr<GxShellRayGrid> &grid = tag == 0 ? gridB : gridA;
            if (!grid)
                grid.reset(new GxShellRayGrid(tag == 0 ? B : A));
            act = decide(tag, grid->CheckInsideSolid(p) == INSIDE, false);
        } else if (tag == 2) {
            const GXBOOL shared = GxSharedPolygonIsBoundary(newShell, static_cast<int>(k), A, rec->freeAttribute3, B,
                                                            rec->freeAttribute4);
            act = decide(tag, false, shared == GXTRUE);
        }
        if (act == DELETE) {
            newShell.DeletePolygon(h);
        } else if (act == INVERT) {
            newShell.InvertPolygon(h);
        }
    }
}

// The unit normal of the largest triangle of the polygon, zero when none.
GxVec3 UnitNormal(long n, const GxVec3 *p)
{
    GxVec3 nom(0, 0, 0);
    if (n >= 3 && GxGetAverageNormalVector(nom, n, p) == GXOK)
        GxNormalizeDimensionless(nom);
    return nom;
}

// Merges the vertices of both shells' pieces that lie at one position,
// closes the seams where they meet, then (with mergePieces) merges
// neighbouring pieces of one source polygon; without, says that this merge
// is left out.
void FinishBlend(GxShell &newShell, bool mergePieces)
{
    newShell.DeleteVertexAtTheSamePosition(32, 32, 32);
    CloseSeams(newShell);
    if (mergePieces)
        newShell.OmitPolygonAfterBlend();
    else
        puts("####newShell.OmitPolygonAfterBlend() is temporarily disabled in GxBlendOr()@gxshell");
}

} // namespace

GXBOOL GxSharedPolygonIsBoundary(GxShell &newShell, int id, const GxShell &A, int idA, const GxShell &B, int idB)
{
    GxArray<GxVec3, 16> pos;
    if (newShell.GetVertexListOfPolygon(pos, newShell.GetPolygonHandleFromId(id)) != GXOK)
        pos.Resize(0);
    const long n = pos.GetN();
    const GxVec3 nom = UnitNormal(n, pos.GetArray());
    const GxVec3 c = PieceInsidePoint(n, pos.GetArray());
    // Built of the unit normal: dimensionless.
    GxVec3 u = nom.GetArbitraryPerpendicularVector();
    GxVec3 w = (-nom) ^ u;
    GxNormalizeDimensionless(u);
    GxNormalizeDimensionless(w);
    static const int tilt[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const auto &t : tilt) {
        const GxVec3 dir = nom + u * static_cast<double>(t[0]) + w * static_cast<double>(t[1]);
        int ca = 0, cb = 0;
        const GXSIDE sa = A.CountRayIntersection(ca, c, dir, idA, GXFALSE);
        const GXSIDE sb = B.CountRayIntersection(cb, c, dir, idB, GXFALSE);
        if (sa == BOUNDARY || sa == UNKNOWNSIDE || sb == BOUNDARY || sb == UNKNOWNSIDE)
            continue;
        return (ca % 2) == (cb % 2) ? GXTRUE : GXFALSE;
    }
    GxErrOut("GxPolygonIsInside()@gxshell\n  Overlapping polygon may exists.\n");
    return GXTRUE;
}

GXRESULT GxBlendAnd(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 2)
            return shared ? KEEP : DELETE;
        return inside ? KEEP : DELETE;
    });
    FinishBlend(newShell, true);
    return GXOK;
}

GXRESULT GxBlendOr(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 2)
            return shared ? KEEP : DELETE;
        return inside ? DELETE : KEEP;
    });
    FinishBlend(newShell, false);
    return GXOK;
}

GXRESULT GxBlendMinus(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    // A kept shared piece separates A (behind it) from B; its orientation
    // may be B's, which points into A, so it is turned to face as the
    // polygon of A it lies on does.
    std::vector<GxShellPolygonHandle> keptShared;
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 0)
            return inside ? DELETE : KEEP;
        if (tag == 1)
            return inside ? INVERT : DELETE;
        return shared ? DELETE : KEEP;
    });
    GxArray<GxVec3, 16> pos, posA;
    A.Encache();
    for (GxShellPolygonHandle h : newShell.AllPolygon()) {
        const GxShellPolygon *rec = newShell.GetPolygon(h);
        if (rec == nullptr || rec->freeAttribute2 != 2)
            continue;
        if (newShell.GetVertexListOfPolygon(pos, h) != GXOK ||
            A.GetVertexListOfPolygon(posA, A.GetPolygonHandleFromId(rec->freeAttribute3)) != GXOK)
            continue;
        if (UnitNormal(pos.GetN(), pos.GetArray()) * UnitNormal(posA.GetN(), posA.GetArray()) < 0.0)
            keptShared.push_back(h);
    }
    for (GxShellPolygonHandle h : keptShared)
        newShell.InvertPolygon(h);
    FinishBlend(newShell, true);
    return GXOK;
}

GXRESULT GxBlendShell(GxShell &newShell, const GxShell &A, const GxShell &B, GXBOOLEANOPERATION op)
{
    if (op == GXBOOLEANSEPARATE)
        return GXERR;
    // The output may be one of the inputs: it is emptied before they are
    // read, so the result is built apart and copied in at the end.
    if (&newShell == &A || &newShell == &B) {
        GxShell temp;
        const GXRESULT r = GxBlendShell(temp, A, B, op);
        newShell = temp;
        return r;
    }
    newShell.CleanUp();
    A.Encache();
    B.Encache();
    if (GxMixShell(newShell, A, B) != GXOK)
        return GXERR;
    switch (op) {
    case GXBOOLEANMIX: return GXOK;
    case GXBOOLEANAND: return GxBlendAnd(newShell, A, B);
    case GXBOOLEANOR: return GxBlendOr(newShell, A, B);
    case GXBOOLEANMINUS: return GxBlendMinus(newShell, A, B);
    default: return GXERR;
    }
}

GXRESULT GxSeparateShell(GxShell &out1, GxShell &out2, const GxShell &A, const GxShell &B)
{
    const bool alias = &out1 == &A || &out1 == &B || &out2 == &A || &out2 == &B || &out1 == &out2;
    if (alias) {
        GxShell t1, t2;
        const GXRESULT r = GxSeparateShell(t1, t2, A, B);
        out1 = t1;
        out2 = t2;
        return r;
    }
    out1.CleanUp();
    out2.CleanUp();
    if (GxBlendShell1to2(out1, A, B, 0, GXFALSE) != GXOK || GxBlendShell1to2(out1, B, A, 1, GXTRUE) != GXOK)
        return GXERR;
    out2 = out1;
    const GXRESULT r1 = GxBlendMinus(out1, A, B);
    const GXRESULT r2 = GxBlendAnd(out2, A, B);
    return (r1 == GXOK && r2 == GXOK) ? GXOK : GXERR;
}

GXRESULT GxReplaceShellEdge(GxShell &shell, GxShellVertexHandle v1, GxShellVertexHandle v2, long n,
                            const GxShellVertexHandle vList[])
{
    const GxShellSearchTable *table = shell.GetSearchTable();
    if (table == nullptr) {
        GxErrOut("GxReplaceShellEdge()\n");
        GxErrOut("  This function requires search table.\n");
        return GXERR;
    }
    int m = 0;
    const GxShellPolygonHandle *list = nullptr;
    if (table->FindPolygonListByEdge(m, list, shell, v1, v2) != GXOK || m < 1)
        return GXERR;
    const std::vector<GxShellPolygonHandle> users(list, list + m);
    std::vector<std::vector<GxShellVertexHandle>> lists(users.size());
    // Every polygon is rebuilt before any is changed, so a broken table
    // leaves the shell as it was.
    for (std::size_t u = 0; u < users.size(); ++u) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(k, vl, users[u]) != GXOK ||
            !ReplaceEdgeInList(lists[u], k, vl, v1, v2, n, vList)) {
            GxErrOut("GxReplaceShellEdge()\n");
            GxErrOut("  The search table is broken.\n");
            return GXERR;
        }
    }
    for (std::size_t u = 0; u < users.size(); ++u)
        shell.ModifyPolygon(users[u], static_cast<long>(lists[u].size()), lists[u].data());
    return GXOK;
}

GXRESULT GxAddShell(GxShell &dst, const GxShell &src)
{
    // Appending a shell to itself copies what it held at the start.
    if (&dst == &src) {
        const GxShell snapshot(src);
        return GxAddShell(dst, snapshot);
    }
    std::unordered_map<unsigned int, GxShellVertexHandle> byKey;
    byKey.reserve(static_cast<std::size_t>(src.GetNumVertex()));
    for (GxShellVertexHandle h : src.AllVertex()) {
        GxVec3 p;
        src.GetVertexPosition(p, h);
        byKey[src.GetSearchKey(h)] = dst.AddVertexH(p);
    }
    std::vector<GxShellVertexHandle> hd;
    for (GxShellPolygonHandle h : src.AllPolygon()) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (src.GetVertexListOfPolygon(k, vl, h) != GXOK)
            continue;
        hd.clear();
        for (int i = 0; i < k; ++i) {
            const auto it = byKey.find(src.GetSearchKey(vl[i]));
            if (it == byKey.end())
                return GXERR;
            hd.push_back(it->second);
        }
        dst.AddPolygonH(k, hd.data());
    }
    return GXOK;
}
