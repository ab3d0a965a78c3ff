// gxshell_query.cpp -- queries a GxShell answers by visiting every polygon:
// the nearest crossing of a segment and all its crossings, the first polygon
// along a ray, the polygon nearest to a point, and the star-shape test.
#include "gxshell.h"

#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxshell_edgelist.h"

#include <vector>

namespace {

// Most vertices a polygon may have to take part in the segment queries.
constexpr long maxSegmentQueryVertex = 256;

// True when the segment from org to end crosses the plane of the polygon of
// n positions strictly between its ends at a point x inside the polygon or
// on its boundary.
bool SegmentCrossesPolygon(GxVec3 &x, const GxPlane &pln, long n, const GxVec3 *pos, const GxVec3 &org,
                           const GxVec3 &end)
{
    if (pln.GetPenetration(x, org, end) != GXOK) {
        return false;
    }
    const GXSIDE side = GxCheckInsidePolygon3(x, n, pos);
    return side == INSIDE || side == BOUNDARY;
}

} // namespace

// The plane of a polygon for the ray queries: the stored normal when normals
// are trusted and it has a length, else the normal of the vertex positions;
// GXERR (the polygon is passed over) when neither exists.
GXRESULT GxShell::MakeRayQueryPlane(GxPlane &pln, GxShellPolygonHandle plHd, long n, const GxVec3 *pos) const
{
    GxVec3 nom;
    if (trustPolygonNormal != GXTRUE || GetNormalOfPolygon(nom, plHd) != GXOK ||
        GxIsDegenerateRelativeSq(nom.GetSquareLength())) {
        if (GxGetAverageNormalVector(nom, n, pos) != GXOK) {
            return GXERR;
        }
    }
    pln.Set(pos[0], nom);
    return GXOK;
}

// Calls take(plHd, p) for every point p where the segment from org to
// org + dir crosses a polygon of 3 to 256 vertices strictly between its ends,
// inside or on the polygon's boundary, in the shell's polygon order.
template <class Take>
void GxShell::ForEachSegmentCrossing(const GxVec3 &org, const GxVec3 &dir, Take take) const
{
    const GxVec3 end = org + dir;
    GxVec3 pos[maxSegmentQueryVertex];
    for (GxShellPolygonHandle plHd = FindNextPolygon(GxShellPolygonHandle()); plHd != GxShellPolygonHandle();
         plHd = FindNextPolygon(plHd)) {
        const long n = GetNumVertexOfPolygon(plHd);
        if (n < 3 || GetVertexListOfPolygon(pos, maxSegmentQueryVertex, plHd) != GXOK) {
            continue;
        }
        GxPlane pln;
        GxVec3 p;
        if (MakeRayQueryPlane(pln, plHd, n, pos) == GXOK && SegmentCrossesPolygon(p, pln, n, pos, org, end)) {
            take(plHd, p);
        }
    }
}

GxShellPolygonHandle GxShell::ShootRayH(GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir) const
{
    double best = dir.GetSquareLength();
    GxShellPolygonHandle found;
    GxVec3 candidate;
    ForEachSegmentCrossing(org, dir, [&](GxShellPolygonHandle plHd, const GxVec3 &p) {
        const double d = (p - org).GetSquareLength();
        if (d < best) {
            best = d;
            candidate = p;
            found = plHd;
        }
    });
    if (found != GxShellPolygonHandle()) {
        itsc = candidate;
    }
    return found;
}

int GxShell::ShootRay(GxVec3 &itsc, const GxVec3 &org, const GxVec3 &dir) const
{
    const GxShellPolygonHandle plHd = ShootRayH(itsc, org, dir);
    if (plHd == GxShellPolygonHandle()) {
        return -1;
    }
    // A hit must come back with its id, so the id cache has to cover it.
    Encache();
    return static_cast<int>(GetPolygonIdFromHandle(plHd));
}

void GxShell::ShootRay(GxArray<GxVec3, 1> &hits, const GxVec3 &org, const GxVec3 &dir) const
{
    hits.Resize(0);
    ForEachSegmentCrossing(org, dir, [&](GxShellPolygonHandle, const GxVec3 &p) { hits.Append(p); });
}

GxShell::PolygonAndPos GxShell::FindFirstIntersection(const GxVec3 &org, GxVec3 dir) const
{
    PolygonAndPos result;
    result.pos = org;
    double best = 0.0;
    GxArray<GxVec3, 4> pos;
    for (GxShellPolygonHandle plHd : AllPolygon()) {
        if (GetNumVertexOfPolygon(plHd) <= 2 || GetVertexListOfPolygon(pos, plHd) != GXOK) {
            continue;
        }
        const long n = pos.GetN();
        GxPlane pln;
        GxVec3 p;
        if (MakeRayQueryPlane(pln, plHd, n, pos.GetArray()) != GXOK ||
            pln.GetIntersectionAlongDirection(p, org, dir) != GXOK || !((p - org) * dir >= 0.0)) {
            continue;
        }
        const GXSIDE side = GxCheckInsidePolygon3(p, n, pos.GetArray());
        if (side != INSIDE && side != BOUNDARY) {
            continue;
        }
        const double d = (p - org).GetSquareLength();
        if (result.plHd == GxShellPolygonHandle() || best > d) {
            result.plHd = plHd;
            result.pos = p;
            best = d;
        }
    }
    return result;
}

GxShell::PolygonAndPos GxShell::FindNearestPolygon(const GxVec3 &pos) const
{
    return FindNearestPolygonWithPrecisionFlag(pos, GXFALSE);
}

GxShell::PolygonAndPos GxShell::FindNearestPolygonHighPrecision(const GxVec3 &pos) const
{
    return FindNearestPolygonWithPrecisionFlag(pos, GXTRUE);
}

GxShell::PolygonAndPos GxShell::FindNearestPolygonWithPrecisionFlag(const GxVec3 &pos, GXBOOL highPrecision) const
{
    PolygonAndPos result;
    result.pos.Set(0.0, 0.0, 0.0);
    bool none = true;
    double best = 0.0;
    auto wouldTake = [&](const GxVec3 &q) { return none || (q - pos).GetSquareLength() < best; };
    auto take = [&](GxShellPolygonHandle plHd, const GxVec3 &q) {
        const double d = (q - pos).GetSquareLength();
        if (none || d < best) {
            none = false;
            best = d;
            result.plHd = plHd;
            result.pos = q;
        }
    };
    GxArray<GxVec3, 4> vp;
    for (GxShellPolygonHandle plHd : AllPolygon()) {
        if (GetVertexListOfPolygon(vp, plHd) != GXOK) {
            continue;
        }
        const long n = vp.GetN();
        const GxVec3 *p = vp.GetArray();
        // A stored normal is used only when the shell trusts its normals, as
        // by the ray queries: STL files often carry wrong ones, whose plane
        // would give a foot on no face of the shell.
        GxVec3 nom(0.0, 0.0, 0.0);
        if (trustPolygonNormal == GXTRUE) {
            GetNormalOfPolygon(nom, plHd);
        }
        const bool hasNormal = !(nom.x() == 0.0 && nom.y() == 0.0 && nom.z() == 0.0);

        GxVec3 center(0.0, 0.0, 0.0);
        for (long i = 0; i < n; ++i) {
            take(plHd, p[i]);
            center += p[i];
        }
        center /= double(n);

        GxPlane pln;
        bool planeOk;
        if (highPrecision != GXTRUE && hasNormal) {
            pln.Set(center, nom);
            planeOk = true;
        } else {
            planeOk = pln.MakeBestFitPlane(n, p) == GXOK;
        }
        if (planeOk) {
            GxVec3 q;
            const GXRESULT got =
                highPrecision == GXTRUE ? pln.GetNearestPointHighPrecision(q, pos) : pln.GetNearestPoint(q, pos);
            if (got == GXOK && wouldTake(q)) {
                GXSIDE side;
                if (n == 3) {
                    side = GxCheckInsideTriangle3(q, p);
                } else if (hasNormal) {
                    GxVec3 unit = nom;
                    GxNormalizeDimensionless(unit);
                    side = GxCheckInsidePolygon3(q, n, p, unit);
                } else {
                    side = GxCheckInsidePolygon3(q, n, p);
                }
                if (side == INSIDE || side == BOUNDARY) {
                    take(plHd, q);
                }
            }
        }

        for (long i = 0; i < n; ++i) {
            const GxVec3 &a = p[i == 0 ? n - 1 : i - 1];
            const GxVec3 &b = p[i];
            GxVec3 q;
            if (GxGetNearestPointOnLine3(q, a, b, pos) == GXOK && GxCheckInBetween3(q, a, b) == GXTRUE) {
                take(plHd, q);
            }
        }
    }
    return result;
}

// ====================================================================
// Star shape
// ====================================================================

namespace {

// A polygon's plane and the place of its positions, computed once for all
// the segments of one star-shape test.
struct CachedPolygonPlane {
    GxPlane pln;
    long first, n;
};

} // namespace

GXBOOL GxShell::IsStarShape(const GxVec3 &center) const
{
    GxArray<int> savedMarks;
    SaveFreeAttribute4OfVertex(savedMarks);
    GxShellEdgeList *edges = new GxShellEdgeList;
    edges->Build(*this);
    GxShell &self = const_cast<GxShell &>(*this);
    self.ClearFreeAttribute4OfVertex(0);

    // The planes of the segment queries, once per call rather than once per
    // segment.
    std::vector<GxVec3> allPos;
    std::vector<CachedPolygonPlane> planes;
    GxVec3 pos[maxSegmentQueryVertex];
    for (GxShellPolygonHandle plHd : AllPolygon()) {
        const long n = GetNumVertexOfPolygon(plHd);
        CachedPolygonPlane c;
        if (n < 3 || GetVertexListOfPolygon(pos, maxSegmentQueryVertex, plHd) != GXOK ||
            MakeRayQueryPlane(c.pln, plHd, n, pos) != GXOK) {
            continue;
        }
        c.first = long(allPos.size());
        c.n = n;
        allPos.insert(allPos.end(), pos, pos + n);
        planes.push_back(c);
    }
    // GXTRUE when the segment from center to p meets the shell somewhere
    // other than at its two ends.
    auto blocked = [&](const GxVec3 &p) {
        for (const CachedPolygonPlane &c : planes) {
            GxVec3 x;
            if (SegmentCrossesPolygon(x, c.pln, c.n, allPos.data() + c.first, center, p) && (x == center) != GXTRUE &&
                (x == p) != GXTRUE) {
                return true;
            }
        }
        return false;
    };

    const int nEdge = edges->GetNumEdge();
    std::vector<GxVec3> ends(2 * std::size_t(nEdge > 0 ? nEdge : 0));
    std::vector<char> known(nEdge > 0 ? nEdge : 0, 0);
    for (int j = 0; j < nEdge; ++j) {
        if (const GxShellEdge *e = edges->GetEdge(j)) {
            ends[2 * j] = GetVertexPosition(e->edVtHd[0]);
            ends[2 * j + 1] = GetVertexPosition(e->edVtHd[1]);
            known[j] = 1;
        }
    }

    GXBOOL answer = GXTRUE;
    for (int i = 0; i < nEdge && answer == GXTRUE; ++i) {
        GxShellVertexHandle v[2];
        if (edges->GetEdge(v[0], v[1], i) != GXOK) {
            GxErrOut("GxShell::IsStarShape()\n  Conflict in the edgelist\n");
            continue;
        }
        GxVec3 p[2];
        for (int k = 0; k < 2 && answer == GXTRUE; ++k) {
            p[k] = GetVertexPosition(v[k]);
            GxShellVertex *rec = self.vtx[v[k]];
            if (rec && rec->freeAttribute4 == 0) {
                rec->freeAttribute4 = 1;
                if (blocked(p[k])) {
                    answer = GXFALSE;
                }
            }
        }
        if (answer != GXTRUE) {
            break;
        }
        // An edge in line with center spans no triangle: nothing to test.
        GxPlane tp;
        if (tp.MakePlaneFromTriangle(p[0], p[1], center) != GXOK) {
            continue;
        }
        const GxVec3 tri[3] = {p[0], p[1], center};
        for (int j = 0; j < nEdge; ++j) {
            if (!known[j]) {
                continue;
            }
            const GxVec3 &q0 = ends[2 * j], &q1 = ends[2 * j + 1];
            GxVec3 x;
            if (tp.GetIntersection(x, q0, q1 - q0) == GXOK && GxCheckInBetween3(x, q0, q1) == GXTRUE &&
                GxCheckInsidePolygon3(x, 3, tri) != OUTSIDE && (x == p[0]) != GXTRUE && (x == p[1]) != GXTRUE &&
                (x == center) != GXTRUE) {
                answer = GXFALSE;
                break;
            }
        }
    }
    delete edges;
    RestoreFreeAttribute4OfVertex(savedMarks);
    return answer;
}
