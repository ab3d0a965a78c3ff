// gxshelllattice_candidate.cpp -- broad-phase lists of the lattice: the
// polygons registered near a segment, each once, so that a caller needs
// exact tests only for those.
#include "gxshelllattice.h"

GXRESULT GxShellLattice::MakePossibllyCollidingPolygonList(GxArray<GxShellPolygonHandle, 16> &plHdList,
                                                           const GxVec3 &p1, const GxVec3 &p2) const
{
    const GxVec3 ends[2] = {p1, p2};
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, 2, ends);
    int x0, y0, z0, x1, y1, z1;
    if (GetBlockIndexAutoBound(x0, y0, z0, lo) != GXOK || GetBlockIndexAutoBound(x1, y1, z1, hi) != GXOK) {
        return GXERR;
    }
    return MakeListOfPolygonsThatGoThroughTheBlockRegion(plHdList, x0, y0, z0, x1, y1, z1);
}
