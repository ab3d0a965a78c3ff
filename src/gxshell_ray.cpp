// gxshell_ray.cpp -- whether a point lies inside, outside or on a closed
// shell, by the parity of the polygons a ray from it crosses, tested against
// every polygon of the shell.
#include "gxshell.h"

#include <cmath>

#include "gxadvgeometryx.h"
#include "gxgeometry_plane.h"
#include "gxpredefined.h"
#include "gxshell_store.h"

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

// p lies in the polygon or on its boundary.
bool InOrOn(GXSIDE side)
{
    return side == INSIDE || side == BOUNDARY;
}

} // namespace

template <class Skip>
GXSIDE GxShell::CountRayCrossings(int &count, const GxVec3 &org, const GxVec3 &dirGiven, const Skip &skip,
                                  GXBOOL watch) const
{
    count = 0;
    // The parallel test compares dir . normal with the tolerance, which
    // only means "nearly parallel" for a unit dir: a short one would pass
    // over polygons it crosses, and no dir at all would call any point
    // outside. The line itself stays the same.
    GxVec3 dir = dirGiven;
    if (!IsFinite(org) || !IsFinite(dir) || dir.Normalize() != GXOK) {
        return UNKNOWNSIDE;
    }

    GxArray<GxVec3, 1> pos;
    GxPlane pln;
    GxVec3 nom, crossing;
    for (GxShellPolygonHandle h = FindNextPolygon(GxShellPolygonHandle()); h != GxShellPolygonHandle();
         h = FindNextPolygon(h)) {
        if (skip(h) || plg[h]->GetNumVertex() == 0) {
            continue;
        }
        GetVertexListOfPolygon(pos, h);
        const long n = pos.GetN();

        // A trusted normal must be usable as a plane's normal: not zero and
        // not a NaN or infinity, or the polygon would silently drop out.
        if (trustPolygonNormal == GXTRUE && GetNormalOfPolygon(nom, h) == GXOK && nom != GxOrigin() &&
            IsFinite(nom)) {
            pln.Set(pos[0], nom);
        } else if (pln.MakeBestFitPlane(n, pos.GetArray()) != GXOK) {
            if (watch == GXTRUE) {
                GxErrOut("%s", msgSkippingBadPolygon);
            }
            continue;
        }
        const GxVec3 &plnNom = pln.GetNormal();

        if (pln.GetIntersection(crossing, org, dir) != GXOK) {
            if (pln.CheckOnPlane(org) == GXTRUE && InOrOn(GxCheckInsidePolygon3(org, n, pos.GetArray(), plnNom))) {
                return BOUNDARY;
            }
            continue;
        }
        if (crossing == org) {
            if (InOrOn(GxCheckInsidePolygon3(crossing, n, pos.GetArray(), plnNom))) {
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

GXSIDE GxShell::CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, int plIdSkip,
                                     GXBOOL watch) const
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
    double heading = 0.0;
    double pitch = GxDegToRad(firstPitchDeg);
    for (int i = 0; i < insideTestTries; ++i) {
        const GxVec3 dir(std::cos(pitch) * std::cos(heading), std::sin(pitch), std::cos(pitch) * std::sin(heading));
        if (watch == GXTRUE) {
            GxPrintf("(%s)-(%s) %s\n", pos.Txt(vecFormat), (pos + dir).Txt(vecFormat), dir.Txt(vecFormat));
        }
        int count;
        const GXSIDE side = CountRayIntersection(count, pos, dir, include, exclude, watch);
        if (side != UNKNOWNSIDE) {
            return side;
        }
        pitch += GxDegToRad(pitchStepDeg);
        heading += GxDegToRad(headingStepDeg);
    }
    GxErrOut("%s", msgUndecided);
    return UNKNOWNSIDE;
}
