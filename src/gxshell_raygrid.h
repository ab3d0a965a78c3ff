// gxshell_raygrid.h -- GxShellRayGrid: the shell's ray-parity inside test
// for many points, each ray tested only against the polygons it can reach.
#ifndef GXSHELL_RAYGRID_H
#define GXSHELL_RAYGRID_H

#include "gxshell.h"
#include "gxshell_boxgrid.h"

#include <vector>

// A grid over the polygons of a shell by the sphere around each polygon's
// box, outside which a crossing point is never inside the polygon. The
// shell must not change while the grid is used.
class GxShellRayGrid {
public:
    // Reads the shell's polygons once (silently).
    explicit GxShellRayGrid(const GxShell &shl);
    GxShellRayGrid(const GxShellRayGrid &) = delete;
    GxShellRayGrid &operator=(const GxShellRayGrid &) = delete;

    // The answer of the shell's CheckInsideSolid(pos, no stores, no watch),
    // with the same messages: every ray meets the polygons that could count
    // or stop it, in the same order.
    GXSIDE CheckInsideSolid(const GxVec3 &pos);
    // The answer of the shell's CountRayIntersection(count, org, dir, skip,
    // no watch), with the same messages: the ray meets the polygons that
    // could count or stop it, in the same order, skip left out.
    GXSIDE CountRayIntersection(int &count, const GxVec3 &org, const GxVec3 &dir, GxShellPolygonHandle skip);

private:
    const GxShell &shl;
    // Alive polygons with vertices in slot order, each with the centre and
    // reach (radius plus room for the tolerance) of its sphere; a reach
    // that is not a number marks one that every ray must meet (its plane
    // or a vertex cannot be read, which the test reports each time).
    std::vector<GxShellPolygonHandle> hd;
    std::vector<GxVec3> cen;
    std::vector<double> reach;
    GxBoxGrid grid;
    std::vector<long> found;
    std::vector<GxShellPolygonHandle> cand;

    // Fills hd, cen and reach; answers the boxes for the grid.
    static GxBoxGrid Place(const GxShell &shl, std::vector<GxShellPolygonHandle> &hd, std::vector<GxVec3> &cen,
                           std::vector<double> &reach);
    GXSIDE Count(int &count, const GxVec3 &org, const GxVec3 &dir, GxShellPolygonHandle skip = GxShellPolygonHandle());
};

#endif
