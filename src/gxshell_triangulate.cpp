// gxshell_triangulate.cpp -- rewriting a shell's polygons and normals:
// splitting one polygon into triangles through its own vertices, and normals
// of polygons and vertices computed from the vertex positions.
#include "gxshell.h"

#include <cmath>

#include "gxgeometry_polygon.h"
#include "gxpredefined.h"
#include "gxsword.h"

namespace {

const char *const msgTriangulateHeader = "GXRESULT GxShell::Triangulate()\n";
const char *const msgNoGeometry = "  Cannot retrieve geometry of the polygon.\n";
const char *const msgTriangulationFailed = "  Triangulation failed.\n";
const char *const msgNonTriangle = "  Non-triangular polygon remains.\n";

void ReportTriangulateFailure(const char *detail)
{
    GxErrOut("%s%s", msgTriangulateHeader, detail);
}

// Removes every vertex equal to the one before it from both lists, and then
// a last vertex equal to the first while at least three remain.
template <int N1, int N2>
void DropRepeatedNeighbours(GxArray<GxShellVertexHandle, N1> &hd, GxArray<GxVec3, N2> &pos)
{
    for (long i = hd.GetN() - 1; i >= 1; --i) {
        if (hd[i] == hd[i - 1]) {
            hd.Delete(i);
            pos.Delete(i);
        }
    }
    if (hd.GetN() >= 3 && hd[hd.GetN() - 1] == hd[0]) {
        hd.DeleteLast();
        pos.DeleteLast();
    }
}

// GXTRUE when the piece's id list names three of the m vertices given to the
// slasher; anything else must not become a polygon of the shell.
GXBOOL IsTriangleOfIds(const GxArray<int, 1, long> *ids, long m)
{
    if (!ids || ids->GetN() != 3) {
        return GXFALSE;
    }
    for (long k = 0; k < 3; ++k) {
        if ((*ids)[k] < 0 || (*ids)[k] >= m) {
            return GXFALSE;
        }
    }
    return GXTRUE;
}

} // namespace

GXRESULT GxShell::Triangulate(GxArray<GxShellPolygonHandle, 1> &newPlHd, GxShellPolygonHandle plHd, GXBOOL deleteSource)
{
    newPlHd.CleanUp();
    const long n = GetNumVertexOfPolygon(plHd);
    if (n <= 3) {
        return GXERR;
    }

    GxArray<GxShellVertexHandle, 16> hd;
    GxArray<GxVec3, 16> pos;
    const GxShellPolygon *src = plg[plHd];
    hd.Set(n, src->GetVertexArray());
    pos.Resize(n);
    if (GetVertexListOfPolygon(pos.GetEditableArray(), n, plHd) != GXOK) {
        ReportTriangulateFailure(msgNoGeometry);
        return GXERR;
    }

    DropRepeatedNeighbours(hd, pos);
    const long m = hd.GetN();
    if (m <= 2) {
        if (deleteSource == GXTRUE) {
            DeletePolygon(plHd);
        }
        return GXOK;
    }

    GxArray<int, 16> ids;
    ids.Resize(m);
    for (long i = 0; i < m; ++i) {
        ids[i] = static_cast<int>(i);
    }
    // A polygon the slasher refuses (no plane) is a failure like any other:
    // deleting it would lose it without a single triangle in its place.
    GxSword sword;
    if (sword.SetInitialPolygon(m, pos.GetArray(), ids.GetArray()) != GXOK ||
        sword.Triangulate(GXCONVEXNIZE_DEFAULT) != GXOK) {
        ReportTriangulateFailure(msgTriangulationFailed);
        return GXERR;
    }
    sword.Encache();

    GXBOOL failed = GXFALSE;
    const long nPiece = sword.GetNumPolygon();
    for (long i = 0; i < nPiece; ++i) {
        const GxArray<int, 1, long> *pieceIds = sword.GetVertexIdList(i);
        if (IsTriangleOfIds(pieceIds, m) != GXTRUE) {
            ReportTriangulateFailure(msgNonTriangle);
            failed = GXTRUE;
            break;
        }
        const GxShellVertexHandle tri[3] = {hd[(*pieceIds)[0]], hd[(*pieceIds)[1]], hd[(*pieceIds)[2]]};
        const GxShellPolygonHandle h = AddPolygonH(3, tri);
        if (h == GxShellPolygonHandle()) {
            failed = GXTRUE;
            break;
        }
        // Adding may move the records, so the source is looked up afresh.
        src = plg[plHd];
        GxShellPolygon *p = plg[h];
        p->SetColor(src->GetColor());
        p->SetNormal(src->GetNormal());
        p->CopyAttribute(*src);
        newPlHd.Append(h);
    }

    if (failed == GXTRUE) {
        for (long i = 0; i < newPlHd.GetN(); ++i) {
            DeletePolygon(newPlHd[i]);
        }
        newPlHd.CleanUp();
        return GXERR;
    }
    if (deleteSource == GXTRUE) {
        DeletePolygon(plHd);
    }
    return GXOK;
}

GXRESULT GxShell::AutoComputeNormal(GxShellPolygonHandle plHd, GXBOOL overwrite, GXBOOL ignoreCurrentNormal)
{
    if (plHd == GxShellPolygonHandle() || GetNumVertexOfPolygon(plHd) < 3) {
        return GXERR;
    }
    GxArray<GxVec3, 16> pos;
    GxVec3 current;
    GetVertexListOfPolygon(pos, plHd);
    GetNormalOfPolygon(current, plHd);

    const GXBOOL hasNormal = GxIsZeroDirection(current) ? GXFALSE : GXTRUE;
    if (hasNormal == GXTRUE && overwrite != GXTRUE) {
        return GXERR;
    }
    // A corner that is not a number can still yield a "normal" of NaNs,
    // which is no normal and must not replace the stored one.
    GxVec3 nom;
    if (GxGetAverageNormalVector(nom, pos.GetN(), pos.GetArray()) != GXOK || !std::isfinite(nom * nom)) {
        return GXERR;
    }
    if (nom.IsNormalized() != GXTRUE) {
        GxNormalizeDimensionless(nom);
    }
    if (ignoreCurrentNormal != GXTRUE && hasNormal == GXTRUE && nom * current < 0.0) {
        nom = -nom;
    }
    return SetNormalOfPolygon(plHd, nom);
}

GXRESULT GxShell::AutoComputeNormalAll(GXBOOL overwrite, GXBOOL ignoreCurrentNormal)
{
    GXRESULT result = GXOK;
    for (GxShellPolygonHandle h : AllPolygon()) {
        if (AutoComputeNormal(h, overwrite, ignoreCurrentNormal) != GXOK) {
            result = GXERR;
        }
    }
    return result;
}

GXRESULT GxShell::AutoComputeVertexNormalAll(GXBOOL weightByAngle)
{
    const GxVec3 zero(0.0, 0.0, 0.0);
    for (GxShellVertexHandle h : AllVertex()) {
        vtx[h]->SetNormal(zero);
    }

    GxArray<GxVec3, 16> pos;
    GxVec3 nom;
    for (GxShellPolygonHandle h : AllPolygon()) {
        const GxShellPolygon *p = plg[h];
        const long n = p->GetNumVertex();
        GetNormalOfPolygon(nom, h);
        if (weightByAngle == GXTRUE) {
            GetVertexListOfPolygon(pos, h);
        }
        for (long i = 0; i < n; ++i) {
            GxShellVertex *v = vtx[p->vertexList[i]];
            if (weightByAngle != GXTRUE) {
                v->SetNormal(v->GetNormal() + nom);
                continue;
            }
            GxVec3 a = pos[i] - pos[(n + i - 1) % n];
            GxVec3 b = pos[(i + 1) % n] - pos[i];
            if (a.Normalize() == GXOK && b.Normalize() == GXOK) {
                // Clamped: at a straight corner rounding can carry the
                // cosine just past -1, where acos has no value.
                v->SetNormal(v->GetNormal() + GxClampedAcos((-a) * b) * nom);
            }
        }
    }

    // A sum of unit normals (weighted by angles) is dimensionless: two
    // faces folded nearly flat onto each other leave a short sum that still
    // has a direction, whatever the tolerance.
    for (GxShellVertexHandle h : AllVertex()) {
        GxShellVertex *v = vtx[h];
        GxVec3 sum = v->GetNormal();
        if (GxNormalizeDimensionless(sum) == GXOK) {
            v->SetNormal(sum);
        }
    }
    return GXOK;
}
