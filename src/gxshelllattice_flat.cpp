// gxshelllattice_flat.cpp -- the other ways of setting a lattice: one block
// thick over a flat shell, over a chosen subset of a shell's polygons, and
// empty, for a caller that registers items one by one.
#include "gxshelllattice.h"

#include <climits>
#include <cmath>

#include "gxshell_store.h"

namespace {

// Prints the creation failure of the lattice.
void ReportCannotCreate()
{
    GxErrOut("GxShellLattice::SetDomain()\n");
    GxErrOut("  Cannot create lattice\n");
}

// Prints the refusal of a negative polygon count.
void ReportNegativeCount()
{
    GxErrOut("GxShellLattice::SetDomain()\n");
    GxErrOut("  The polygon count is negative.\n");
}

} // namespace

// ---------------------------------------------------------------------------
// Flat shells

GXRESULT GxShellLattice::SetDomainFlatMode(const GxShell &shell, long nCell, int a, int b, int c)
{
    enableInsideOutsideInfo = GXFALSE;
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    const GxVec3 d = bmax - bmin;
    const double cells = nCell < 1 ? 1.0 : static_cast<double>(nCell);
    const double l = std::sqrt((d[a] * d[b]) / (cells + 1.0));
    // A shell along a line or at a point spans no area to cut into blocks.
    if (!(l > GxTolerance) || !std::isfinite(l)) {
        ReportCannotCreate();
        return GXERR;
    }
    GxVec3 lo = bmin, hi = bmax;
    long n[3];
    for (int k : {a, b}) {
        lo[k] -= 0.01 * d[k];
        hi[k] += 0.01 * d[k];
        const double q = std::floor(d[k] / l);
        n[k] = (q < static_cast<double>(INT_MAX - 1) ? static_cast<long>(q) : INT_MAX - 1) + 1;
    }
    lo[c] -= l / 2.0;
    hi[c] += l / 2.0;
    n[c] = 1;
    return SetDomain(shell, lo, hi, n[0], n[1], n[2]);
}

GXRESULT GxShellLattice::SetDomainXYMode(const GxShell &shell, long nCell)
{
    return SetDomainFlatMode(shell, nCell, 0, 1, 2);
}

GXRESULT GxShellLattice::SetDomainXZMode(const GxShell &shell, long nCell)
{
    return SetDomainFlatMode(shell, nCell, 0, 2, 1);
}

GXRESULT GxShellLattice::SetDomainYZMode(const GxShell &shell, long nCell)
{
    return SetDomainFlatMode(shell, nCell, 1, 2, 0);
}

GXRESULT GxShellLattice::SetDomain2DMode(const GxShell &shell, long nCell)
{
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    const double dx = std::fabs(bmax.x() - bmin.x());
    const double dy = std::fabs(bmax.y() - bmin.y());
    const double dz = std::fabs(bmax.z() - bmin.z());
    if (dx < dy && dx < dz) {
        return SetDomainYZMode(shell, nCell);
    }
    if (dz <= dy) {
        return SetDomainXYMode(shell, nCell);
    }
    return SetDomainXZMode(shell, nCell);
}

// ---------------------------------------------------------------------------
// Polygon subsets

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], long nCell)
{
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    int n[3];
    gxshelllattice_detail::BlockCountsForCellCount(n, bmax - bmin, nCell, false);
    return SetDomain(shell, nPl, plHd, n[0], n[1], n[2]);
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], const GxVec3 &mn,
                                   const GxVec3 &mx, long nCell)
{
    int n[3];
    gxshelllattice_detail::BlockCountsForCellCount(n, mx - mn, nCell, false);
    return SetDomain(shell, nPl, plHd, mn, mx, n[0], n[1], n[2]);
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], long nx, long ny,
                                   long nz)
{
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    const double m = 0.02 * (bmax - bmin).GetLongestDimension();
    const GxVec3 margin(m, m, m);
    return SetDomain(shell, nPl, plHd, bmin - margin, bmax + margin, nx, ny, nz);
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[], const GxVec3 &mn,
                                   const GxVec3 &mx, long nx, long ny, long nz)
{
    // A negative count is refused with the lattice left as it was; a
    // missing list holds no polygon, whatever count comes with it.
    if (nPl < 0) {
        ReportNegativeCount();
        return GXERR;
    }
    GxPrintf("Building Shell Lattice\n");
    if (plHd == nullptr) {
        nPl = 0;
    }
    // Coordinates that do not resolve the tolerance, or a grid that cannot
    // be made, leave the lattice as it was.
    if (CheckCoordinates("GxShellLattice::SetDomain", shell, mn, mx) != GXOK) {
        ReportCannotCreate();
        return GXERR;
    }
    if (Create(nx, ny, nz, mn, mx) != GXOK) {
        ReportCannotCreate();
        return GXERR;
    }
    ResetTableAndSubLattice();
    AssignElementLock();
    shl = &shell;
    InitializeCellSides();
    if (RegisterVertices(shell, GXTRUE) != GXOK) {
        return GXERR;
    }
    GxPrintf("Setting Polygons\n");
    if (SetDomain_Polygon(shell, nPl, plHd) != GXOK) {
        return GXERR;
    }
    if (enableInsideOutsideInfo == GXTRUE) {
        GxShellPolygonStore store(shell);
        const GxShellPolygonStore *include = nullptr;
        if (nPl > 0) {
            store.AddPolygon(nPl, plHd);
            include = &store;
        }
        FillUndeterminedBlockRange(shell, 0, 0, 0, static_cast<int>(nBlkX - 1), static_cast<int>(nBlkY - 1),
                                   static_cast<int>(nBlkZ - 1), include, nullptr);
    }
    return GXOK;
}

// ---------------------------------------------------------------------------
// Incremental set-up

GXRESULT GxShellLattice::BeginSetDomain(const GxShell &shell, long nCell, double margin)
{
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    const GxVec3 m(margin, margin, margin);
    bmin -= m;
    bmax += m;
    int n[3];
    gxshelllattice_detail::BlockCountsForCellCount(n, bmax - bmin, nCell, false);
    return BeginSetDomain(shell, bmin, bmax, n[0], n[1], n[2]);
}

GXRESULT GxShellLattice::BeginSetDomain(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nx, long ny,
                                        long nz)
{
    if (CheckCoordinates("GxShellLattice::BeginSetDomain", shell, mn, mx) != GXOK) {
        return GXERR;
    }
    if (Create(nx, ny, nz, mn, mx) != GXOK) {
        return GXERR;
    }
    ResetTableAndSubLattice();
    AssignElementLock();
    shl = &shell;
    InitializeCellSides();
    // Nothing is registered yet, so nothing is known to lie in a coordinate
    // plane; flags left on would cut the nearest searches short.
    shellInXYPlane = GXFALSE;
    shellInXZPlane = GXFALSE;
    shellInYZPlane = GXFALSE;
    return GXOK;
}
