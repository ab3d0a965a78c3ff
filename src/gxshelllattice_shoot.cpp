// gxshelllattice_shoot.cpp -- ray shooting through the lattice: every
// polygon a segment crosses, with the crossing points, and every polygon a
// ray crosses with the parity of the count.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include <cstdio>

#include "gxadvgeometryx.h"
#include "gxgeometry_polygon.h"

namespace {

// Used only by the watch printout of the plane crossing in ShootFiniteRayWithPrecisionFlag.
const char *const pointFormat = "%10.6lf %10.6lf %10.6lf";

// Whether the line through o along d crosses the plane; the crossing in c.
bool CrossesPlane(GxVec3 &c, const GxPlane &pln, const GxVec3 &o, const GxVec3 &d, GXBOOL highPrecision)
{
    // Both variants take the infinite line through o along d, so the crossing may lie before o or
    // past the segment's end; callers check where it lies.
    const GXRESULT got =
        highPrecision == GXTRUE ? pln.GetIntersectionHighPrecision(c, o, d) : pln.GetIntersection(c, o, d);
    return got == GXOK;
}

// Side of c, on the polygon's plane, in the polygon v.
GXSIDE SideInPolygon(const GxVec3 &c, const GxArray<GxVec3, 4> &v, const GxPlane &pln)
{
    // A triangle goes to the triangle test, which needs no normal; any other polygon is judged
    // against the normal of its best-fit plane.
    return v.GetN() == 3 ? GxCheckInsideTriangle3(c, v.GetArray())
                         : GxCheckInsidePolygon3(c, v.GetN(), v.GetArray(), pln.GetNormal());
}

// Calls take(plHd, k) once for every polygon registered in the listed
// blocks, in list order, k being the position of the polygon's first block
// in the flat list. Uses the visit marks.
template <class Take>
void ForEachPolygonOfBlocks(const GxShellLattice &lat, const GxArray<unsigned int, 64> &blkList, Take take)
{
    // Resetting the marks makes VisitPolygon return GXTRUE only at a polygon's first block in this
    // walk, so a polygon registered in several blocks is taken once.
    lat.BeginPolygonVisit();
    // The list holds flat x, y, z triples; the bound drops an incomplete trailing triple, so 7
    // entries give k = 0 and k = 3 only.
    for (long k = 0; k + 2 < blkList.GetN(); k += 3) {
        const GxShellLatticeElem *cell = lat.GetBlock(blkList[k], blkList[k + 1], blkList[k + 2]);
        if (!cell) {
            continue;
        }
        for (long i = 0; i < cell->plgList.GetN(); ++i) {
            if (lat.VisitPolygon(cell->plgList[i]) == GXTRUE) {
                take(cell->plgList[i], k);
            }
        }
    }
}

} // namespace

GXRESULT GxShellLattice::ShootFiniteRay(GxArray<GxVec3, 16> &itscList, GxArray<GxShellPolygonHandle, 16> &plHdList,
                                        const GxVec3 &p1, const GxVec3 &p2, int nExclude,
                                        const GxShellPolygonHandle *exclude, GXBOOL watch) const
{
    return ShootFiniteRayWithPrecisionFlag(itscList, plHdList, p1, p2, GXFALSE, nExclude, exclude, watch);
}

GXRESULT GxShellLattice::ShootFiniteRayHighPrecision(GxArray<GxVec3, 16> &itscList,
                                                     GxArray<GxShellPolygonHandle, 16> &plHdList, const GxVec3 &p1,
                                                     const GxVec3 &p2, int nExclude,
                                                     const GxShellPolygonHandle *exclude, GXBOOL watch) const
{
    return ShootFiniteRayWithPrecisionFlag(itscList, plHdList, p1, p2, GXTRUE, nExclude, exclude, watch);
}

GXRESULT GxShellLattice::ShootFiniteRayWithPrecisionFlag(GxArray<GxVec3, 16> &itscList,
                                                         GxArray<GxShellPolygonHandle, 16> &plHdList, const GxVec3 &p1,
                                                         const GxVec3 &p2, GXBOOL highPrecision, int nExclude,
                                                         const GxShellPolygonHandle *exclude, GXBOOL watch) const
{
    itscList.Resize(0);
    plHdList.Resize(0);
    if (!exclude || nExclude < 0) {
        nExclude = 0;
    }
    const GxVec3 d = p2 - p1;
    // The block list lives in the lattice's scratch storage, so this const query writes to the
    // lattice.
    GxArray<unsigned int, 64> &blkList = scratch->blockList;
    // With no shell or no block list the call fails and both outputs stay empty.
    if (!shl || MakeIntersectingBlockList(blkList, p1, p2) != GXOK) {
        return GXERR;
    }
    GxArray<GxVec3, 4> v;
    ForEachPolygonOfBlocks(*this, blkList, [&](GxShellPolygonHandle plHd, long k) {
        if (watch == GXTRUE) {
            printf("PlId=%d Blk=%d %d %d\n", static_cast<int>(shl->GetPolygonIdFromHandle(plHd)),
                   static_cast<int>(blkList[k]), static_cast<int>(blkList[k + 1]), static_cast<int>(blkList[k + 2]));
        }
        if (GxIsIncluded(static_cast<long>(nExclude), exclude, plHd) == GXTRUE ||
            shl->GetVertexListOfPolygon(v, plHd) != GXOK) {
            return;
        }
        // Strictly positive here: a polygon whose vertices all lie behind p1, or level with it, is
        // skipped.
        bool ahead = false;
        for (long j = 0; j < v.GetN() && !ahead; ++j) {
            ahead = (v[j] - p1) * d > 0.0;
        }
        GxPlane pln;
        // A polygon with no best-fit plane is skipped without a message.
        if (!ahead || pln.MakeBestFitPlane(v.GetN(), v.GetArray()) != GXOK) {
            return;
        }
        if (watch == GXTRUE) {
            GxVec3 c(0.0, 0.0, 0.0);
            // The printout always uses the standard-precision crossing, so in high-precision mode
            // the printed position can differ from the one tested below.
            const GXRESULT got = pln.GetIntersection(c, p1, d);
            printf("GetItsc %d\n", static_cast<int>(got));
            printf("Pos %s\n", c.Txt(pointFormat));
            printf("DotProd %lf\n", (c - p1) * d);
        }
        GxVec3 c;
        // The in-between test limits the line's crossing to the segment from p1 to p2.
        if (!CrossesPlane(c, pln, p1, d, highPrecision) || GxCheckInBetween3(c, p1, p2) != GXTRUE) {
            return;
        }
        const GXSIDE side = SideInPolygon(c, v, pln);
        if (watch == GXTRUE) {
            printf("Side %d\n", static_cast<int>(side));
        }
        // A boundary crossing counts as a hit, so a segment through a shared edge lists each
        // polygon on that edge.
        if (side == INSIDE || side == BOUNDARY) {
            plHdList.Append(plHd);
            // The two lists grow together: entry i of each belongs to the same crossing.
            itscList.Append(c);
        }
    });
    return GXOK;
}

GXSIDE GxShellLattice::ShootRay(GxArray<GxVec3, 16> &itscList, GxArray<GxShellPolygonHandle, 16> &plHdList,
                                const GxVec3 &org, const GxVec3 &dir, GXBOOL watch) const
{
    itscList.Resize(0);
    plHdList.Resize(0);
    GxVec3 unit = dir;
    // A zero direction cannot be normalised; like a missing shell, it gives UNKNOWNSIDE with empty
    // lists.
    if (unit.Normalize() != GXOK || !shl) {
        return UNKNOWNSIDE;
    }
    // Twice the box diagonal reaches past the box from any origin inside
    // or near it; from farther away the distance to the box centre is
    // added, so the ray always leaves the box before it ends.
    const double diagonal = (max - min).GetLength();
    // For a box from (0,0,0) to (1,1,1) the diagonal is about 1.732; from the centre the reach is
    // about 3.464, and from (10,0.5,0.5) about 3.464 + 9.5 = 12.96.
    const double reach = 2.0 * diagonal + (org - (min + max) / 2.0).GetLength();
    const GxVec3 far = org + reach * unit;
    GxArray<unsigned int, 64> &blkList = scratch->blockList;
    if (MakeIntersectingBlockList(blkList, org, far) != GXOK) {
        return UNKNOWNSIDE;
    }
    // This is set when any polygon's test is not decisive: a boundary or unknown side, or a
    // degenerate polygon that the line touches. The walk still goes on and fills the lists.
    bool hitEdge = false;
    long count = 0;
    GxArray<GxVec3, 4> v;
    ForEachPolygonOfBlocks(*this, blkList, [&](GxShellPolygonHandle plHd, long) {
        if (watch == GXTRUE) {
            printf("PlId %d\n", static_cast<int>(shl->GetPolygonIdFromHandle(plHd)));
        }
        if (shl->GetVertexListOfPolygon(v, plHd) != GXOK) {
            return;
        }
        GXBOOL hit = GXFALSE;
        GxVec3 itsc;
        // On BOUNDARY the test sets hit and returns GXERR, so that polygon is listed and counted
        // even though the answer becomes UNKNOWNSIDE.
        if (CalculatePolygonRayIntersection(hit, itsc, v.GetN(), v.GetArray(), org, far, watch) != GXOK) {
            hitEdge = true;
            if (watch == GXTRUE) {
                puts("Hit Edge.");
            }
        }
        if (watch == GXTRUE) {
            printf("Hit=%d\n", static_cast<int>(hit));
        }
        if (hit == GXTRUE) {
            itscList.Append(itsc);
            plHdList.Append(plHd);
            ++count;
        }
    });
    if (hitEdge) {
        return UNKNOWNSIDE;
    }
    // The count is a parity: 3 crossings give INSIDE, while 0 or 2 give OUTSIDE.
    return count % 2 == 1 ? INSIDE : OUTSIDE;
}
