// gxshelllattice_inside.cpp -- the inside test through the lattice: a point
// in a decided cell takes the cell's side; a point in a boundary cell is
// tested against the cell's polygons and then by short parity rays to the
// nearest decided blocks, ring by ring.
#include "gxshelllattice.h"

#include "gxadvgeometryx.h"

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

} // namespace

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

    GxArray<GxVec3, 4> plVtPos;
    for (long i = 0; i < cell->plgList.GetN(); ++i) {
        GxPlane pln;
        if (shl->GetVertexListOfPolygon(plVtPos, cell->plgList[i]) != GXOK ||
            pln.MakeBestFitPlane(plVtPos.GetN(), plVtPos.GetArray()) != GXOK) {
            continue;
        }
        if (pln.CheckOnPlane(pos) == GXTRUE) {
            const GXSIDE side = GxCheckInsidePolygon3(pos, plVtPos.GetN(), plVtPos.GetArray());
            if (side == INSIDE || side == BOUNDARY) {
                return BOUNDARY;
            }
        }
    }

    const long maxN = GxGreatestOf(nBlkX, nBlkY, nBlkZ);
    int nFail = 0;
    for (long r = 1; r < maxN && nFail <= 9; ++r) {
        for (long a = -r; a <= r && nFail <= 9; ++a) {
            for (long b = -r; b <= r && nFail <= 9; ++b) {
                for (int face = 0; face < 6 && nFail <= 9; ++face) {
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
                    const GXSIDE answer = ShootFiniteRay(pos, bx, by, bz, static_cast<int>(x), static_cast<int>(y),
                                                         static_cast<int>(z), side);
                    if (answer != UNKNOWNSIDE) {
                        return answer;
                    }
                    if (++nFail == 10) {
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
