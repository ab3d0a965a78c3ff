// gxshelllattice_segment.cpp -- the two small queries that the lattice's
// parity tests are built on: whether a segment crosses one polygon, and the
// polygons registered in a box of blocks, each listed once.
#include "gxshelllattice.h"

#include <cstdio>

#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"

GXRESULT GxShellLattice::CalculatePolygonRayIntersection(GXBOOL &hit, GxVec3 &itsc, long np, const GxVec3 *p,
                                                         const GxVec3 &p1, const GxVec3 &p2, GXBOOL watch) const
{
    hit = GXFALSE;
    if (np <= 0 || p == nullptr) {
        return GXERR;
    }
    // A polygon wholly behind the start cannot be crossed.
    const GxVec3 d = p2 - p1;
    int nForward = 0;
    for (long i = 0; i < np; ++i) {
        if ((p[i] - p1) * d > -GxTolerance) {
            nForward = 1;
            break;
        }
    }
    if (watch == GXTRUE) {
        printf("nForward=%d\n", nForward);
    }
    if (nForward == 0) {
        return GXOK;
    }

    GxPlane pln;
    if (pln.MakeBestFitPlane(np, p) == GXOK) {
        if (pln.GetPenetration(itsc, p1, p2) != GXOK) {
            return GXOK;
        }
        // Judged on the fitted plane, as the other ray tests judge.
        const GXSIDE side = GxCheckInsidePolygon3(itsc, np, p, pln.GetNormal());
        if (watch == GXTRUE) {
            printf("itsc %s side %d\n", itsc.Txt("%10.6lf %10.6lf %10.6lf"), static_cast<int>(side));
        }
        if (side == BOUNDARY) {
            // Not decisive for a parity count.
            hit = GXTRUE;
            return GXERR;
        }
        if (side == UNKNOWNSIDE) {
            // Whether the plane's crossing lies in the polygon is not known:
            // not decisive either, and no crossing to report.
            return GXERR;
        }
        if (side == INSIDE) {
            hit = GXTRUE;
        }
        return GXOK;
    }

    // A degenerate polygon: bad when the segment's line touches an edge.
    for (long i = 0; i < np; ++i) {
        const GxVec3 &e1 = p[i == 0 ? np - 1 : i - 1];
        const GxVec3 &e2 = p[i];
        bool bad = (e1 == p1) == GXTRUE || (e1 == p2) == GXTRUE || (e2 == p1) == GXTRUE || (e2 == p2) == GXTRUE;
        if (!bad) {
            GxVec3 a, b;
            bad = GxGetNearestPointOfTwoLine(a, b, e1, e2, p1, p2) == GXOK && (a == b) == GXTRUE;
        }
        if (bad) {
            GxErrOut("GxShellLattice::CalculatePolygonRayIntersection()\n");
            GxErrOut("  The ray hits a bad polygon\n");
            return GXERR;
        }
    }
    return GXOK;
}

GXRESULT GxShellLattice::MakeListOfPolygonsThatGoThroughTheBlockRegion(GxArray<GxShellPolygonHandle, 16> &plHdList,
                                                                       int x1, int y1, int z1, int x2, int y2,
                                                                       int z2) const
{
    plHdList.Resize(0);
    // Blocks outside 0..n have no cell, so the loops stay on the grid.
    const long xl = GxGreater<long>(GxSmaller(x1, x2), 0), xh = GxSmaller<long>(GxGreater(x1, x2), nBlkX);
    const long yl = GxGreater<long>(GxSmaller(y1, y2), 0), yh = GxSmaller<long>(GxGreater(y1, y2), nBlkY);
    const long zl = GxGreater<long>(GxSmaller(z1, z2), 0), zh = GxSmaller<long>(GxGreater(z1, z2), nBlkZ);
    BeginPolygonVisit();
    for (long x = xl; x <= xh; ++x) {
        for (long y = yl; y <= yh; ++y) {
            for (long z = zl; z <= zh; ++z) {
                const GxShellLatticeElem *cell = GetBlock(x, y, z);
                if (!cell) {
                    continue;
                }
                for (long i = 0; i < cell->plgList.GetN(); ++i) {
                    if (VisitPolygon(cell->plgList[i]) == GXTRUE) {
                        plHdList.Append(cell->plgList[i]);
                    }
                }
            }
        }
    }
    return GXOK;
}
