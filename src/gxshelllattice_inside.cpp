// gxshelllattice_inside.cpp -- the inside test through the lattice: a point
// in a decided cell takes the cell's side; a point in a boundary cell is
// tested against the cell's polygons and then by short parity rays to the
// nearest decided blocks, ring by ring. Also the planes kept per polygon
// slot that spare these tests most plane fits and corner reads.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include "gxadvgeometryx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char *const pointFormat = "%10.6lf %10.6lf %10.6lf";

// The six faces of a ring of blocks at distance r around (bx, by, bz): the
// target for the running coordinates a, b.
void RingTarget(int face, long r, long a, long b, long bx, long by, long bz, long &x, long &y, long &z)
{
    switch (face) {
    case 0: x = bx + a, y = by + b, z = bz - r; break;
    case 1: x = bx + a, y = by + b, z = bz + r; break;
    case 2: x = bx + a, y = by - r, z = bz + b; break;
    case 3: x = bx + a, y = by + r, z = bz + b; break;
    case 4: x = bx - r, y = by + a, z = bz + b; break;
    default: x = bx + r, y = by + a, z = bz + b; break;
    }
}

// An empty entry of the kept planes: a zero normal, which no successful
// fit gives (a normalised vector is never zero; a failed normalisation
// reports failure, and NaN stays NaN).
GxPlane NoPlane()
{
    GxPlane pln;
    pln.SetOrigin(GxVec3(0.0, 0.0, 0.0));
    pln.SetNormal(GxVec3(0.0, 0.0, 0.0));
    return pln;
}

bool HoldsPlane(const GxPlane &pln)
{
    const GxVec3 &n = pln.GetNormal();
    return n.x() != 0.0 || n.y() != 0.0 || n.z() != 0.0;
}

// Whether the kept planes were fitted under the tolerance now in force (the
// fit's degeneracy tests read it); compared bit for bit, so NaN is no trap.
bool SameTolerance(double kept)
{
    return std::memcmp(&kept, &GxTolerance, sizeof(double)) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Kept planes
//
// The boundary-cell test and the parity rays fit a plane to every polygon
// they look at, and most of their time went there and into reading the
// corners. A fit depends only on the polygon's corners and GxTolerance, so
// a plane fitted once is kept by polygon slot and used as it is: the same
// bits as a fresh fit, hence the same answers. Only fits that succeeded are
// kept, and a successful fit prints nothing (GxPlane::MakeBestFitPlane's
// only message is on failure), so no message is lost by not fitting again.
// A slot's plane is forgotten when a polygon is registered in a cell (it
// may have taken over the slot of one that is gone) and all are when the
// lattice is set anew or GxTolerance changes; like the kept boxes, they rely
// on registered polygons keeping their corners. The boundary-cell test keeps
// what it fits; the parity rays fit and keep, beside their own test, the
// planes of polygons of 3 to 9 corners (silent fits only). The polygon's box
// is kept with its plane (see CrossingClearOfBox in
// gxshelllattice_classify.cpp). One plane per polygon slot: 48 bytes each.

const GxPlane *gxshelllattice_detail::Scratch::KeptPlane(GxShellPolygonHandle plHd) const
{
    const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
    if (slot >= keptPlane.size() || !SameTolerance(keptPlaneTolerance) || !HoldsPlane(keptPlane[slot])) {
        return nullptr;
    }
    return &keptPlane[slot];
}

void GxShellLattice::KeepPlane(GxShellPolygonHandle plHd, const GxPlane &pln, const GxArray<GxVec3, 16> &v) const
{
    gxshelllattice_detail::Scratch &s = *scratch;
    const int raw = plHd.GetRawIndex();
    if (raw < 0 || !HoldsPlane(pln)) {
        return;
    }
    // Only planes of polygons with finite corners are kept: the parity rays
    // rely on that when they judge a crossing by the polygon's kept box.
    for (long i = 0; i < v.GetN(); ++i) {
        if (!std::isfinite(v[i].x()) || !std::isfinite(v[i].y()) || !std::isfinite(v[i].z())) {
            return;
        }
    }
    if (!SameTolerance(s.keptPlaneTolerance)) {
        std::fill(s.keptPlane.begin(), s.keptPlane.end(), NoPlane());
        s.keptPlaneTolerance = GxTolerance;
    }
    const std::size_t slot = static_cast<std::size_t>(raw);
    if (slot >= s.keptPlane.size()) {
        // Once per lattice: room for every polygon slot at once.
        s.keptPlane.resize(GxGreater(slot + 1, plgVisitStamp.size()), NoPlane());
    }
    s.keptPlane[slot] = pln;
    if (slot >= s.rayPolygonBox.size() || s.rayPolygonBox[slot].key == 0) {
        KeepPolygonBox(slot, plHd, v);
    }
}

void GxShellLattice::KeepSilentPlane(GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const
{
    // 3 to 9 corners: the fit takes the largest triangle's normal and never
    // prints, so fitting here, beside the tests that fit on their own, adds
    // no message.
    GxPlane pln;
    if (v.GetN() >= 3 && v.GetN() <= 9 && pln.MakeBestFitPlane(v.GetN(), v.GetArray()) == GXOK) {
        KeepPlane(plHd, pln, v);
    }
}

void gxshelllattice_detail::Scratch::ForgetKeptPlane(GxShellPolygonHandle plHd)
{
    const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
    if (slot < keptPlane.size()) {
        keptPlane[slot] = NoPlane();
    }
}

GXSIDE GxShellLattice::SideOutsideGrid(GXBOOL watch) const
{
    if (watch == GXTRUE) {
        GxPrintf("GxShellLattice::CheckInsideSolid()\n");
        GxPrintf("  Report : Outside of the grids.  Assuming outside of the solid.\n");
    }
    return isSubLattice == GXTRUE ? UNKNOWNSIDE : OUTSIDE;
}

GXSIDE GxShellLattice::CheckInsideSolid(const GxVec3 &pos, GXBOOL watch) const
{
    if (enableInsideOutsideInfo != GXTRUE) {
        GxErrOut("GxShellLattice::CheckInsideSolid()\n");
        GxErrOut("  Inside/Outside information is disabled.\n");
        return UNKNOWNSIDE;
    }
    if (subLattice && GxCheckInsideBoundingBox3(pos, subLattice->min, subLattice->max) == GXTRUE) {
        const GXSIDE side = subLattice->CheckInsideSolid(pos, watch);
        if (side != UNKNOWNSIDE) {
            return side;
        }
    }
    if (recordRay == GXTRUE) {
        rayItscList.CleanUp();
        rayPlHdList.CleanUp();
    }
    int x, y, z;
    const GxShellLatticeElem *cell = GetBlockIndex(x, y, z, pos) == GXOK ? GetBlock(x, y, z) : nullptr;
    if (!cell) {
        return SideOutsideGrid(watch);
    }
    if (cell->side == INSIDE || cell->side == OUTSIDE) {
        if (watch == GXTRUE) {
            GxPrintf("GxShellLattice::CheckInsideSolid()\n");
            GxPrintf("  Check 1\n");
        }
        return cell->side;
    }
    if (cell->side == BOUNDARY) {
        if (watch == GXTRUE) {
            GxPrintf("GxShellLattice::CheckInsideSolid()\n");
            GxPrintf("  Check 2\n");
        }
        return SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary(pos, watch);
    }
    GxErrOut("GxShellLattice::CheckInsideSolid()\n");
    GxErrOut("  Error : Undetermined Cell Remains!\n");
    if (isSubLattice == GXTRUE || !shl) {
        return UNKNOWNSIDE;
    }
    return shl->CheckInsideSolid(pos, nullptr, nullptr, GXFALSE);
}

GXSIDE GxShellLattice::SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary(const GxVec3 &pos, GXBOOL) const
{
    int bx, by, bz;
    const GxShellLatticeElem *cell = GetBlockIndex(bx, by, bz, pos) == GXOK ? GetBlock(bx, by, bz) : nullptr;
    if (!cell || !shl) {
        return SideOutsideGrid(GXFALSE);
    }

    // For each polygon: read the corners, fit the plane, and when pos is on
    // it, test pos against the polygon. With a kept plane the corners are
    // read only for that last test.
    const gxshelllattice_detail::Scratch &s = *scratch;
    GxArray<GxVec3, 16> plVtPos;
    for (long i = 0; i < cell->plgList.GetN(); ++i) {
        const GxShellPolygonHandle plHd = cell->plgList[i];
        const GxPlane *kept = s.KeptPlane(plHd);
        GxPlane pln;
        if (!kept) {
            if (shl->GetVertexListOfPolygon(plVtPos, plHd) != GXOK ||
                pln.MakeBestFitPlane(plVtPos.GetN(), plVtPos.GetArray()) != GXOK) {
                continue;
            }
            KeepPlane(plHd, pln, plVtPos);
        }
        const GxPlane &plane = kept ? *kept : pln;
        if (plane.CheckOnPlane(pos) == GXTRUE) {
            if (kept && shl->GetVertexListOfPolygon(plVtPos, plHd) != GXOK) {
                continue;
            }
            // Judged on the fitted plane, the one the point was found on. A
            // point on the plane that cannot be placed is taken as on the
            // polygon: a parity ray from there cannot see that polygon
            // either.
            const GXSIDE side = GxCheckInsidePolygon3(pos, plVtPos.GetN(), plVtPos.GetArray(), plane.GetNormal());
            if (side != OUTSIDE) {
                return BOUNDARY;
            }
        }
    }

    // The faces of a ring overlap along its edges and corners, so a target
    // comes up several times. A ray depends only on pos and its target: one
    // that failed fails again, so it is shot once and counts once. Else the
    // failures run out on a few targets: beside a vertical edge of a box, the
    // nearest decided blocks lie on the diagonal plane through the edge, and
    // every ray to them meets the edge.
    const long maxN = GxGreatestOf(nBlkX, nBlkY, nBlkZ);
    const int maxFail = 10;
    long failed[maxFail][3];
    int nFail = 0;
    for (long r = 1; r < maxN && nFail < maxFail; ++r) {
        for (long a = -r; a <= r && nFail < maxFail; ++a) {
            for (long b = -r; b <= r && nFail < maxFail; ++b) {
                for (int face = 0; face < 6 && nFail < maxFail; ++face) {
                    long x, y, z;
                    RingTarget(face, r, a, b, bx, by, bz, x, y, z);
                    const GxShellLatticeElem *target = GetBlock(x, y, z);
                    GXSIDE side = target ? target->side : UNKNOWNSIDE;
                    if (!target && isSubLattice != GXTRUE) {
                        side = OUTSIDE;
                    }
                    if (side != INSIDE && side != OUTSIDE) {
                        continue;
                    }
                    bool triedBefore = false;
                    for (int k = 0; k < nFail && !triedBefore; ++k) {
                        triedBefore = failed[k][0] == x && failed[k][1] == y && failed[k][2] == z;
                    }
                    if (triedBefore) {
                        continue;
                    }
                    const GXSIDE answer = ShootFiniteRay(pos, bx, by, bz, static_cast<int>(x), static_cast<int>(y),
                                                         static_cast<int>(z), side);
                    if (answer != UNKNOWNSIDE) {
                        return answer;
                    }
                    failed[nFail][0] = x, failed[nFail][1] = y, failed[nFail][2] = z;
                    if (++nFail == maxFail) {
                        GxErrOut("Failed 10 times.  Giving Up.\n");
                        GxErrOut("Position %s\n", pos.Txt(pointFormat));
                    }
                }
            }
        }
    }
    GxErrOut("GxShellLattice::SophisticatedCheckInsideSolidWhenTheCellIsMarkedAsBoundary()\n");
    GxErrOut("  Reached dead end!\n");
    return UNKNOWNSIDE;
}
