// gxshell_group.cpp -- queries of a GxShell that walk its topology through
// the attached search table: the normal at a vertex, a group of neighbouring
// polygons with similar normals, and the angular extent of a polygon group
// around an axis.
#include "gxshell.h"

#include "gxhash_keystore.h"
#include "gxshellsearch.h"

namespace {

// This message is shared by the two queries that need the table.
const char *const msgTableNotAttached = "  Error: Search table is not attached.\n";

// The offset of p from the line through o along the unit vector axis.
GxVec3 RadialVector(const GxVec3 &p, const GxVec3 &o, const GxVec3 &axis)
{
    // Removes the part of p - o that lies along axis, which must be of unit length. For o = 0,
    // axis = z and p = (3, 4, 5) the result is (3, 4, 0).
    return p - (o + axis * ((p - o) * axis));
}

} // namespace

GXRESULT GxShell::GetAverageNormalAtVertex(GxVec3 &nom, GxShellVertexHandle vtHd) const
{
    if (!searchTable) {
        GxErrOut("GxShell::GetAverageNormalAtVertex()\n"
                 "  Search Table is required for this operation.\n"
                 "  Use AttachSearchTable(GxShellSearchTable *search);\n"
                 "  to attach a search table.\n");
        return GXERR;
    }
    // nom is zeroed here, after the table check, so a vertex without a polygon list gives a zero
    // normal together with GXOK.
    nom.Set(0.0, 0.0, 0.0);
    int n;
    const GxShellPolygonHandle *list;
    if (searchTable->FindPolygonListByVertex(n, list, *this, vtHd) != GXOK) {
        return GXOK;
    }
    for (int i = 0; i < n; ++i) {
        GxVec3 pn;
        // Polygons that give no normal are left out of the sum.
        if (GetNormalOfPolygon(pn, list[i]) == GXOK) {
            nom += pn;
        }
    }
    // A sum of normals is dimensionless, normalised against the
    // dimensionless bound whatever the tolerance.
    GxNormalizeDimensionless(nom);
    return GXOK;
}

GXRESULT GxShell::GetPolygonGroupByNormalSimilarity(GxArray<GxShellPolygonHandle, 16> &group, GxShellPolygonHandle seed,
                                                    GxKeyStore *exclude, const double &cosThreshold) const
{
    if (!searchTable) {
        GxErrOut("GxShell::GetPolygonGroupByNormalSimilarity()\n%s", msgTableNotAttached);
        return GXERR;
    }
    // Normals are compared as unit vectors: stored ones need not be. They
    // are directions, normalised against the dimensionless bound.
    GxVec3 s;
    // If the seed gives no normal, the result is GXERR and group is left unchanged.
    if (GetNormalOfPolygon(s, seed) != GXOK) {
        return GXERR;
    }
    GxNormalizeDimensionless(s);
    GxKeyStore visited(256);
    visited.EnableAutoResizing(256, GetNumPolygon() / 4 + 256);
    GxArray<GxShellPolygonHandle, 16> work;
    work.Append(seed);
    group.Resize(0);
    group.Append(seed);
    // The seed is marked at the start, so no neighbour can add it to the group again.
    visited.Add(GetSearchKey(seed));
    while (work.GetN() > 0) {
        const GxShellPolygonHandle c = work[0];
        const long nv = GetNumVertexOfPolygon(c);
        for (long i = 0; i < nv; ++i) {
            const GxShellPolygonHandle nb = searchTable->GetNeighborPolygon(*this, c, i);
            // The key is stored before the exclude and normal tests. A neighbour that is rejected
            // is therefore never tested again when reached from another polygon, and each polygon
            // is tested once.
            if (nb == GxShellPolygonHandle() || visited.Add(GetSearchKey(nb)) != GXOK) {
                continue;
            }
            if (exclude && exclude->IsIncluded(GetSearchKey(nb)) == GXTRUE) {
                continue;
            }
            GxVec3 t;
            if (GetNormalOfPolygon(t, nb) != GXOK) {
                continue;
            }
            GxNormalizeDimensionless(t);
            // Each neighbour is compared with the seed's normal, not with the normal of the
            // polygon it was reached from, so the group cannot drift. For example, cosThreshold
            // 0.9 keeps normals within about 25.8 degrees of the seed.
            if (t * s >= cosThreshold) {
                work.Append(nb);
                group.Append(nb);
            }
        }
        // The last entry is moved into slot 0, so the handled polygon is removed at once but the
        // walk does not go in breadth-first order.
        work[0] = work[work.GetN() - 1];
        work.Resize(work.GetN() - 1);
    }
    return GXOK;
}

GXRESULT GxShell::GetCircumferentialAngleOfPolygonGroup(double &minAngle, GxShellVertexHandle &minVertex,
                                                        double &maxAngle, GxShellVertexHandle &maxVertex,
                                                        const GxVec3 &o, const GxVec3 &axis, int nPl,
                                                        const GxShellPolygonHandle plHd[]) const
{
    auto nothing = [&]() {
        minAngle = maxAngle = 0.0;
        minVertex = maxVertex = GxShellVertexHandle();
        return GXERR;
    };
    if (nPl <= 0) {
        return nothing();
    }
    if (!searchTable) {
        GxErrOut("GxShell::GetCircumferentialAngleOfPolygonGroup()\n%s", msgTableNotAttached);
        return GXERR;
    }
    int n0;
    const GxShellVertexHandle *first;
    if (GetVertexListOfPolygon(n0, first, plHd[0]) != GXOK) {
        return nothing();
    }
    // members holds every vertex of the group, so the walk never leaves the group's vertices.
    GxKeyStore members(nPl + 1), visited(nPl + 1);
    for (int k = 0; k < nPl; ++k) {
        int n;
        const GxShellVertexHandle *v;
        if (GetVertexListOfPolygon(n, v, plHd[k]) == GXOK) {
            for (int i = 0; i < n; ++i) {
                members.Add(GetSearchKey(v[i]));
            }
        }
    }
    // Angles are measured from the first vertex of the first polygon, which counts as 0.
    const GxShellVertexHandle s = first[0];
    GxArray<GxPair<GxShellVertexHandle, double>, 16> work;
    work.Append(GxPair<GxShellVertexHandle, double>{s, 0.0});
    visited.Add(GetSearchKey(s));
    minAngle = maxAngle = 0.0;
    minVertex = maxVertex = s;
    GxArray<GxShellVertexHandle, 16> joined;
    while (work.GetN() > 0) {
        const GxShellVertexHandle c = work[0].a;
        const double a = work[0].b;
        searchTable->GetConnectedVertexList(joined, *this, c);
        GxVec3 r0 = RadialVector(GetVertexPosition(c), o, axis);
        // A vertex on the axis has no direction, so the walk does not go on from it, though other
        // vertices can still reach its neighbours.
        if (r0.Normalize() == GXOK) {
            for (long i = 0; i < joined.GetN(); ++i) {
                const GxShellVertexHandle w = joined[i];
                const unsigned int key = GetSearchKey(w);
                if (members.IsIncluded(key) != GXTRUE || visited.Add(key) != GXOK) {
                    continue;
                }
                GxVec3 r1 = RadialVector(GetVertexPosition(w), o, axis);
                // A neighbour on the axis is already marked visited here, so it never gets an
                // angle.
                if (r1.Normalize() != GXOK) {
                    continue;
                }
                // Rounding can push the product of two equal directions
                // just past 1.
                const double t = GxClampedAcos(r0 * r1);
                // The sign of the triple product tells whether r0 turns to r1 counterclockwise
                // about axis. Angles are added up along the walk, so two steps of 0.5 rad give
                // 1.0, and totals past pi are kept as they are.
                const double angle = ((r0 ^ r1) * axis >= 0.0) ? a + t : a - t;
                if (angle > maxAngle) {
                    maxAngle = angle;
                    maxVertex = w;
                }
                if (angle < minAngle) {
                    minAngle = angle;
                    minVertex = w;
                }
                work.Append(GxPair<GxShellVertexHandle, double>{w, angle});
            }
        }
        // Removing by swapping in the last entry means vertices are not handled in the order they
        // were found.
        work[0] = work[work.GetN() - 1];
        work.Resize(work.GetN() - 1);
    }
    return GXOK;
}
