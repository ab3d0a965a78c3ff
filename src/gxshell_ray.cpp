// gxshell_ray.cpp -- whether a point lies inside, outside or on a closed
// shell, by the parity of the polygons a ray from it crosses, tested against
// every polygon of the shell, or, for many points, against those a grid
// finds along the ray.
#include "gxshell.h"
#include "gxshell_raygrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_internal.h"
#include "gxgeometry_polygon.h"
#include "gxgeometry_plane.h"
#include "gxpredefined.h"
#include "gxshell_store.h"
#include "gxwizard.h"

namespace {

const char *const vecFormat = "%10.6lf %10.6lf %10.6lf";
const char *const msgSkippingBadPolygon = "GxShell::CountRayIntersection\n  Skipping Bad polygon\n";
const char *const msgUndecided = "GxShell::IsInsideSolid\n  Could not determine inside/outside/boundary.\n";

// Number of ray directions the inside test tries before it gives up, and
// the steps between them.
const int insideTestTries = 256;
const double firstPitchDeg = -90.0;
const double pitchStepDeg = 30.0;
const double headingStepDeg = 95.0;

bool IsFinite(const GxVec3 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

using gxinternal::IsInOrOn;

} // namespace

template <class Skip>
GXSIDE GxShell::CountRayCrossings(int &count, const GxVec3 &org, const GxVec3 &dirGiven, const Skip &skip, GXBOOL watch,
                                  const std::vector<GxShellPolygonHandle> *only) const
{
    count = 0;
    // The ray is followed along its unit direction; no dir at all would
    // call any point outside.
    GxVec3 dir = dirGiven;
    if (!IsFinite(org) || !IsFinite(dir) || dir.Normalize() != GXOK) {
        return UNKNOWNSIDE;
    }

    GxArray<GxVec3, 1> pos;
    GxPlane pln;
    GxVec3 nom, crossing;
    std::size_t next = 0;
    const auto step = [this, only, &next](GxShellPolygonHandle h) {
        if (!only) {
            return FindNextPolygon(h);
        }
        return next < only->size() ? (*only)[next++] : GxShellPolygonHandle();
    };
    for (GxShellPolygonHandle h = step(GxShellPolygonHandle()); h != GxShellPolygonHandle(); h = step(h)) {
        if (skip(h) || plg[h]->GetNumVertex() == 0) {
            continue;
        }
        GetVertexListOfPolygon(pos, h);
        const long n = pos.GetN();

        // A trusted normal must be usable as a plane's normal: not zero and
        // not a NaN or infinity, or the polygon would silently drop out.
        if (trustPolygonNormal == GXTRUE && GetNormalOfPolygon(nom, h) == GXOK && !GxIsZeroDirection(nom) &&
            IsFinite(nom)) {
            pln.Set(pos[0], nom);
        } else if (pln.MakeBestFitPlane(n, pos.GetArray()) != GXOK) {
            if (watch == GXTRUE) {
                GxErrOut("%s", msgSkippingBadPolygon);
            }
            continue;
        }
        const GxVec3 &plnNom = pln.GetNormal();

        // A point within the tolerance of the polygon lies on the boundary
        // whatever the ray: judged by its distance from the plane, not by how
        // far along a slanted ray the crossing lies, so that every ray (and
        // the lattice's own test) gives the same answer.
        if (pln.CheckOnPlane(org) == GXTRUE && IsInOrOn(GxCheckInsidePolygon3(org, n, pos.GetArray(), plnNom))) {
            return BOUNDARY;
        }
        if (pln.GetIntersectionAlongDirection(crossing, org, dir) != GXOK) {
            continue;
        }
        if (crossing == org) {
            if (IsInOrOn(GxCheckInsidePolygon3(crossing, n, pos.GetArray(), plnNom))) {
                return BOUNDARY;
            }
            continue;
        }
        if (!(dir * (crossing - org) >= 0.0)) {
            continue;
        }
        const GXSIDE side = GxCheckInsidePolygon3(crossing, n, pos.GetArray(), plnNom);
        if (side == BOUNDARY || side == UNKNOWNSIDE) {
            return UNKNOWNSIDE;
        }
        if (side == INSIDE) {
            if (watch == GXTRUE) {
                GxPrintf("Intersect Key=%d,Id=%d,(%s)\n", static_cast<int>(GetSearchKey(h)),
                         static_cast<int>(GetPolygonIdFromHandle(h)), crossing.Txt(vecFormat));
                GxPrintf("nVtx=%d\n", static_cast<int>(n));
                for (long i = 0; i < n; ++i) {
                    GxPrintf("(%s)\n", pos[i].Txt(vecFormat));
                }
            }
            ++count;
        }
    }
    if (watch == GXTRUE) {
        GxPrintf("Counter=%d\n", count);
    }
    return (count % 2 == 1) ? INSIDE : OUTSIDE;
}

GXSIDE GxShell::CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir,
                                     const GxShellPolygonStore *include, const GxShellPolygonStore *exclude,
                                     GXBOOL watch) const
{
    const auto skip = [include, exclude](GxShellPolygonHandle h) {
        return (include && include->IsIncluded(h) != GXTRUE) || (exclude && exclude->IsIncluded(h) == GXTRUE);
    };
    return CountRayCrossings(count, org, dir, skip, watch);
}

GXSIDE GxShell::CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, GxShellPolygonHandle plHdSkip,
                                     GXBOOL watch) const
{
    // Only alive polygons are visited, so a null handle skips nothing.
    const auto skip = [plHdSkip](GxShellPolygonHandle h) { return h == plHdSkip; };
    return CountRayCrossings(count, org, dir, skip, watch);
}

GXSIDE GxShell::CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, int plIdSkip, GXBOOL watch) const
{
    if (watch == GXTRUE) {
        GxPrintf("GxShell::CountRayIntersection <- plIdSkip\n");
    }
    const GxShellPolygonHandle skip = plIdSkip < 0 ? GxShellPolygonHandle() : GetPolygonHandleFromId(plIdSkip);
    return CountRayIntersection(count, org, dir, skip, watch);
}

GXSIDE GxShell::CheckInsideSolid(const GxVec3 &pos, const GxShellPolygonStore *include,
                                 const GxShellPolygonStore *exclude, GXBOOL watch) const
{
    const auto countRay = [this, include, exclude, watch](int &count, const GxVec3 &org, const GxVec3 &dir) {
        return CountRayIntersection(count, org, dir, include, exclude, watch);
    };
    return CheckInsideSolidBy(pos, countRay, watch);
}

template <class Count>
GXSIDE GxShell::CheckInsideSolidBy(const GxVec3 &pos, const Count &countRay, GXBOOL watch) const
{
    double heading = 0.0;
    double pitch = GxDegToRad(firstPitchDeg);
    // Each ray's direction goes to the count as a vector of the model's
    // lengths, as the count takes it (refusing one shorter than the
    // tolerance): a unit length as the tolerance measures it, so that a
    // tolerance of 1 or more does not refuse every ray.
    const double length = GxToleranceUnitLength();
    for (int i = 0; i < insideTestTries; ++i) {
        const GxVec3 dir =
            GxVec3(std::cos(pitch) * std::cos(heading), std::sin(pitch), std::cos(pitch) * std::sin(heading)) * length;
        if (watch == GXTRUE) {
            GxPrintf("(%s)-(%s) %s\n", pos.Txt(vecFormat), (pos + dir).Txt(vecFormat), dir.Txt(vecFormat));
        }
        int count;
        const GXSIDE side = countRay(count, pos, dir);
        if (side != UNKNOWNSIDE) {
            return side;
        }
        pitch += GxDegToRad(pitchStepDeg);
        heading += GxDegToRad(headingStepDeg);
    }
    GxErrOut("%s", msgUndecided);
    return UNKNOWNSIDE;
}

// ---------------------------------------------------------------------------
// The inside test for many points

GxShellRayGrid::GxShellRayGrid(const GxShell &s) : shl(s), grid(Place(s, hd, cen, reach)) {}

GxBoxGrid GxShellRayGrid::Place(const GxShell &shl, std::vector<GxShellPolygonHandle> &hd, std::vector<GxVec3> &cen,
                                std::vector<double> &reach)
{
    const double nan = std::nan("");
    std::vector<GxVec3> lo, hi;
    GxArray<GxVec3, 16> pos;
    GxVec3 nom;
    for (GxShellPolygonHandle h = shl.FindNextPolygon(GxShellPolygonHandle()); h != GxShellPolygonHandle();
         h = shl.FindNextPolygon(h)) {
        const GxShellPolygon *p = shl.plg[h];
        const long n = p->GetNumVertex();
        if (n == 0) {
            continue;
        }
        bool usable = true;
        for (long i = 0; i < n && usable; ++i) {
            usable = shl.vtx[p->vertexList[i]] != nullptr;
        }
        if (usable) {
            shl.GetVertexListOfPolygon(pos, h);
            // The test fits a plane when the normal is not trusted; a fit
            // that fails complains each time (or, below ten corners, skips
            // the polygon silently), so such a polygon must meet every ray.
            // The trial asks for the normal the fit itself would take, without
            // its message: the least-squares fit only from ten corners on,
            // below that the largest corner triangle's normal. (The
            // least-squares fit fails on slivers and small polygons: asking
            // it of every polygon put all of those on every ray.)
            usable = (shl.trustPolygonNormal == GXTRUE && shl.GetNormalOfPolygon(nom, h) == GXOK &&
                      !GxIsZeroDirection(nom) && IsFinite(nom)) ||
                     (n >= 3 && (n < GxPlane::kLeastSquareMinPoints
                                     ? GxGetAverageNormalVector(nom, n, pos.GetArray()) == GXOK
                                     : GxFindLeastSquareFittingPlaneNormal(nom, n, pos.GetArray()) == GXOK));
        }
        GxVec3 c(nan, nan, nan);
        double r = nan;
        if (usable) {
            GxBoundingBoxMaker3 box;
            box.Begin(pos[0]);
            box.Add(n, pos.GetArray());
            GxVec3 bmin, bmax;
            box.Get(bmin, bmax);
            c = (bmin + bmax) / 2.0;
            // A crossing counts only strictly within the radius plus the
            // tolerance; twice the tolerance and room for rounding far from
            // the origin keep every such polygon.
            r = (bmax - c).GetLength() + 2.0 * GxTolerance + 1e-9 * (c.GetLength() + (bmax - c).GetLength());
        }
        hd.push_back(h);
        cen.push_back(c);
        reach.push_back(r);
        lo.push_back(c - GxVec3(r, r, r));
        hi.push_back(c + GxVec3(r, r, r));
    }
    return GxBoxGrid(hd.size(), lo.data(), hi.data(), 0.0);
}

GXSIDE GxShellRayGrid::Count(int &count, const GxVec3 &org, const GxVec3 &dir, GxShellPolygonHandle skip)
{
    found.clear();
    cand.clear();
    GxVec3 u = dir;
    if (IsFinite(org) && u.Normalize() == GXOK && IsFinite(u)) {
        // A crossing within the tolerance behind org still counts as org.
        const double back = 2.0 * GxTolerance + 1e-9 * org.GetLength();
        const GxVec3 from = org - back * u;
        grid.QueryRay(found, from, u);
        std::sort(found.begin(), found.end());
        for (long i : found) {
            const double r = reach[static_cast<std::size_t>(i)];
            if (hd[static_cast<std::size_t>(i)] == skip) {
                continue;
            }
            if (std::isnan(r)) {
                cand.push_back(hd[static_cast<std::size_t>(i)]);
                continue;
            }
            // Distance of the sphere's centre from the half-line.
            const GxVec3 w = cen[static_cast<std::size_t>(i)] - from;
            const double t = w * u;
            const double d2 = t > 0.0 ? (w - t * u).GetSquareLength() : w.GetSquareLength();
            if (d2 <= r * r) {
                cand.push_back(hd[static_cast<std::size_t>(i)]);
            }
        }
    }
    const auto skipNone = [](GxShellPolygonHandle) { return false; };
    return shl.CountRayCrossings(count, org, dir, skipNone, GXFALSE, &cand);
}

GXSIDE GxShellRayGrid::CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, GxShellPolygonHandle skip)
{
    return Count(count, org, dir, skip);
}

GXSIDE GxShellRayGrid::CheckInsideSolid(const GxVec3 &pos)
{
    const auto countRay = [this](int &count, const GxVec3 &org, const GxVec3 &dir) { return Count(count, org, dir); };
    return shl.CheckInsideSolidBy(pos, countRay, GXFALSE);
}
