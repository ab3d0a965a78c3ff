// gxshelllattice.cpp -- GxShellLattice: construction and switches, the
// polygon-to-cell table, the per-query visit marks, and setting the lattice
// over a shell: block counts, box, grid, and registration of every vertex
// and polygon in the cells they meet.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include <cmath>
#include <cstdio>

#include "gxgeometry_collision.h"

namespace {

// Printf format for one point's three coordinates; the diagnostics below use it to print box
// corners and vertex positions.
const char *const pointFormat = "%10.6lf %10.6lf %10.6lf";

} // namespace

// ---------------------------------------------------------------------------
// Construction and switches

GxShellLattice::GxShellLattice(int hashSize_)
    : isSubLattice(GXFALSE), recordRay(GXFALSE), rayFrom(0.0, 0.0, 0.0), rayTo(0.0, 0.0, 0.0), reservedInt(0),
      shl(nullptr), enablePlgToCellTable(GXTRUE), enableInsideOutsideInfo(GXTRUE), hashSize(hashSize_),
      shellInXYPlane(GXFALSE), shellInXZPlane(GXFALSE), shellInYZPlane(GXFALSE), subLattice(nullptr),
      plgToCellTable(hashSize_), plgToCellTableBuilt(GXFALSE), plgVisitRound(1), nullVisitRound(0),
      scratch(new gxshelllattice_detail::Scratch)
{
    // A range entry of -1 means no sub-lattice range is recorded; ResetTableAndSubLattice and
    // CleanUp restore this same state.
    for (int &r : subLatticeRange) {
        r = -1;
    }
    indeterminantCellList.CleanUp();
    for (long &r : reservedLong) {
        r = 0;
    }
    plgToCellTable.tableLabel = "PlgToLtcCell";
    InitLock();
    // The polygon-to-cell table starts with default auto-resizing bounds; the two-argument
    // overload lets a caller set explicit limits.
    EnableAutoResizingHashTable();
}

GxShellLattice::~GxShellLattice()
{
    // The lattice owns its sub-lattice, so it is deleted here and in every reset.
    delete subLattice;
    subLattice = nullptr;
    DestroyLock();
    DestroyElementLock();
}

// Run after a new grid is created: the table is only cleared when enabled, because a disabled
// table was already shrunk to one slot. Marking it unbuilt makes the next GetPlgToCellTable
// rebuild it from the new cells. The cached scratch geometry and the sub-lattice describe the old
// grid, so they are dropped too.
void GxShellLattice::ResetTableAndSubLattice()
{
    if (enablePlgToCellTable == GXTRUE) {
        plgToCellTable.PrepareTable();
    }
    plgToCellTableBuilt = GXFALSE;
    scratch->emptyRingsValid = GXFALSE;
    scratch->ForgetKeptGeometry();
    delete subLattice;
    subLattice = nullptr;
    for (int &r : subLatticeRange) {
        r = -1;
    }
}

void GxShellLattice::CleanUp()
{
    // Unlike ResetTableAndSubLattice, this clears the table even when it is disabled, and it also
    // empties the base grid itself.
    plgToCellTable.PrepareTable();
    plgToCellTableBuilt = GXFALSE;
    scratch->emptyRingsValid = GXFALSE;
    scratch->ForgetKeptGeometry();
    GxLattice3d<GxShellLatticeElem>::CleanUp();
    delete subLattice;
    subLattice = nullptr;
    for (int &r : subLatticeRange) {
        r = -1;
    }
}

void GxShellLattice::EnableAutoResizingHashTable(int minSize, int maxSize)
{
    plgToCellTable.EnableAutoResizing(minSize, maxSize);
}

void GxShellLattice::EnableAutoResizingHashTable()
{
    plgToCellTable.EnableAutoResizing();
}

void GxShellLattice::DisablePolygonToCellHashTable()
{
    enablePlgToCellTable = GXFALSE;
    // The table will never be filled, so it is shrunk to a single slot.
    plgToCellTable.PrepareTable(1);
}

void GxShellLattice::DisableInsideOutsideInfo()
{
    enableInsideOutsideInfo = GXFALSE;
}

// ---------------------------------------------------------------------------
// Polygon-to-cell table

void GxShellLattice::BuildPlgToCellTable() const
{
    // The table is built lazily, at most once until the next reset. The flag is set before the
    // shell and grid checks, so a lattice without them keeps an empty table until
    // ResetTableAndSubLattice or CleanUp.
    if (plgToCellTableBuilt == GXTRUE || enablePlgToCellTable != GXTRUE) {
        return;
    }
    plgToCellTableBuilt = GXTRUE;
    if (!shl || !blocks) {
        return;
    }
    // Cells in the order registration visits them (z, then y, then x), so
    // every polygon's values come out as registration would have added them.
    for (long z = 0; z <= nBlkZ; ++z) {
        // The loops run to nBlkX/nBlkY/nBlkZ inclusive, so the extra boundary layer that
        // InitializeCellSides marks is included.
        for (long y = 0; y <= nBlkY; ++y) {
            for (long x = 0; x <= nBlkX; ++x) {
                const GxShellLatticeElem *cell = GetBlock(x, y, z);
                for (long i = 0; i < cell->plgList.GetN(); ++i) {
                    const unsigned int key = shl->GetSearchKey(cell->plgList[i]);
                    const GxFixedLengthArray<int, 4> value = {
                        {static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), static_cast<int>(i)}};
                    // The key is the polygon's search key. The value is the cell index plus the
                    // polygon's position in that cell's plgList. A polygon meeting several cells
                    // gets one entry per cell under the same key.
                    plgToCellTable.AddElement(1, &key, value);
                }
            }
        }
    }
}

const GxShellLatticePlgToCellTable &GxShellLattice::GetPlgToCellTable() const
{
    BuildPlgToCellTable();
    return plgToCellTable;
}

GxShellLatticePlgToCellTable &GxShellLattice::GetEditablePlgToCellTable()
{
    // Both getters build the table on first use, so callers never see it unbuilt while it is
    // enabled.
    BuildPlgToCellTable();
    return plgToCellTable;
}

// ---------------------------------------------------------------------------
// Visit marks

void GxShellLattice::BeginPolygonVisit() const
{
    // A stamp equal to the current round means visited in this round. Stamp 0 means never visited,
    // so after the unsigned counter wraps to 0, every stamp is cleared and counting restarts at 1.
    ++plgVisitRound;
    if (plgVisitRound == 0) {
        // The round counter wrapped: old marks could match again.
        std::fill(plgVisitStamp.begin(), plgVisitStamp.end(), 0u);
        nullVisitRound = 0;
        plgVisitRound = 1;
    }
}

GXBOOL GxShellLattice::VisitPolygonOutsideMarks(GxShellPolygonHandle plHd) const
{
    const int i = plHd.GetRawIndex();
    // A null handle or a negative index has no slot, so it uses nullVisitRound instead. It returns
    // GXTRUE the first time in a round and GXFALSE after that.
    if (i < 0 || plHd == GxShellPolygonHandle()) {
        if (nullVisitRound == plgVisitRound) {
            return GXFALSE;
        }
        nullVisitRound = plgVisitRound;
        return GXTRUE;
    }
    const std::size_t need = static_cast<std::size_t>(i) + 1;
    // The array grows to the larger of the needed size and twice its current size. For example,
    // with size 8 and index 20, need is 21 and double is 16, so it becomes 21. New slots hold 0,
    // meaning unvisited.
    plgVisitStamp.resize(need > 2 * plgVisitStamp.size() ? need : 2 * plgVisitStamp.size(), 0u);
    plgVisitStamp[i] = plgVisitRound;
    return GXTRUE;
}

void GxShellLattice::SizePolygonVisitMarks() const
{
    if (!shl) {
        return;
    }
    // The largest raw polygon index sets the array size. The array is never shrunk here, and if
    // the shell has no polygons, top stays -1 and nothing changes.
    int top = -1;
    for (GxShellPolygonHandle plHd = shl->FindNextPolygon(GxShellPolygonHandle()); plHd != GxShellPolygonHandle();
         plHd = shl->FindNextPolygon(plHd)) {
        top = GxGreater(top, plHd.GetRawIndex());
    }
    if (top >= 0 && plgVisitStamp.size() < static_cast<std::size_t>(top) + 1) {
        plgVisitStamp.resize(static_cast<std::size_t>(top) + 1, 0u);
    }
}

// ---------------------------------------------------------------------------
// Preparing the grid

GXRESULT GxShellLattice::PrepareLattice(const GxShell &shell, long nCell)
{
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    int n[3];
    // Block counts are derived from the shell's box extent and the requested cell count. The
    // margin is added by the per-axis overload this forwards to.
    gxshelllattice_detail::BlockCountsForCellCount(n, bmax - bmin, nCell, false);
    return PrepareLattice(shell, n[0], n[1], n[2]);
}

GXRESULT GxShellLattice::PrepareLattice(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nCell)
{
    int n[3];
    gxshelllattice_detail::BlockCountsForCellCount(n, mx - mn, nCell, false);
    // With an explicit box no margin is added; the caller's corners are used as given.
    return PrepareLattice(shell, mn, mx, n[0], n[1], n[2]);
}

GXRESULT GxShellLattice::PrepareLattice(const GxShell &shell, long nx, long ny, long nz)
{
    GxVec3 bmin, bmax;
    shell.GetBoundingBox(bmin, bmax);
    // The margin is 2% of the longest box side on every side. A box from 0 to 10 gets m = 0.2 and
    // a lattice from -0.2 to 10.2, so vertices lying on the shell's box faces still fall inside
    // the grid.
    const double m = 0.02 * (bmax - bmin).GetLongestDimension();
    const GxVec3 margin(m, m, m);
    return PrepareLattice(shell, bmin - margin, bmax + margin, nx, ny, nz);
}

GXRESULT GxShellLattice::PrepareLattice(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nx, long ny,
                                        long nz)
{
    // Coordinates that do not resolve the tolerance, or a grid that cannot
    // be made (counts below 1, or more elements than can be allocated),
    // leave the lattice as it was.
    if (CheckCoordinates("GxShellLattice::SetDomain", shell, mn, mx) != GXOK) {
        return GXERR;
    }
    if (Create(nx, ny, nz, mn, mx) != GXOK) {
        return GXERR;
    }
    // The reset happens only after Create succeeds, so a failed call leaves the previous table,
    // sub-lattice and shell pointer untouched.
    ResetTableAndSubLattice();
    shl = &shell;
    return GXOK;
}

GXRESULT GxShellLattice::CheckCoordinates(const char *fn, const GxShell &shell, const GxVec3 &mn,
                                          const GxVec3 &mx) const
{
    const double a = GxLargestCoordinate(mn), b = GxLargestCoordinate(mx);
    if (!std::isfinite(a) || !std::isfinite(b)) {
        // A non-finite corner is reported as an infinite magnitude, so the check fails.
        return GxCheckCoordinateMagnitude(fn, HUGE_VAL);
    }
    // For a sub-lattice only the box corners are checked, not the whole shell's coordinates.
    if (isSubLattice == GXTRUE) {
        return GXOK;
    }
    return GxCheckCoordinateMagnitude(fn, shell.GetLargestCoordinate());
}

// ---------------------------------------------------------------------------
// Setting the domain

GXRESULT GxShellLattice::FinishSetDomain(const GxShell &shell, GXRESULT prepared, GXBOOL mayRebuild)
{
    if (prepared != GXOK || RegisterShell(shell) != GXOK) {
        GxErrOut("%s\n", "SetDomain");
        GxErrOut("  Cannot create lattice\n");
        return GXERR;
    }
    // Only the cell-count overloads may rebuild. If registration left no cell marked inside or
    // outside, the grid is made one block larger on every side and the shell is registered again.
    if (mayRebuild == GXTRUE && GetNumCellMarkedAsInsideOrOutside() == 0) {
        return SetDomainWithIncreasedLatticeSize(shell);
    }
    return GXOK;
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, long nCell)
{
    return FinishSetDomain(shell, PrepareLattice(shell, nCell), GXTRUE);
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nCell)
{
    return FinishSetDomain(shell, PrepareLattice(shell, mn, mx, nCell), GXTRUE);
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, long nx, long ny, long nz)
{
    return FinishSetDomain(shell, PrepareLattice(shell, nx, ny, nz), GXFALSE);
}

GXRESULT GxShellLattice::SetDomain(const GxShell &shell, const GxVec3 &mn, const GxVec3 &mx, long nx, long ny, long nz)
{
    return FinishSetDomain(shell, PrepareLattice(shell, mn, mx, nx, ny, nz), GXFALSE);
}

GXRESULT GxShellLattice::SetDomainWithIncreasedLatticeSize(const GxShell &shell)
{
    printf("Re-creating with increased lattice size.\n");
    const GxVec3 step = GetBlockDimension();
    // Growing the box by one block per side and the counts by 2 keeps the block size. For example,
    // 10 blocks over 0..10 become 12 blocks over -1..11, each still 1 wide.
    const GxVec3 newMin = min - step;
    const GxVec3 newMax = max + step;
    if (PrepareLattice(shell, newMin, newMax, nBlkX + 2, nBlkY + 2, nBlkZ + 2) == GXOK) {
        // RegisterShell is called directly rather than through FinishSetDomain, so the enlargement
        // happens at most once per SetDomain.
        return RegisterShell(shell);
    }
    printf("%s %d\n", "SetDomainWithIncreasedLatticeSize", 542);
    printf("  Cannot create lattice.\n");
    return GXERR;
}

// ---------------------------------------------------------------------------
// Registration

void GxShellLattice::InitializeCellSides()
{
    if (!blocks) {
        return;
    }
    for (long z = 0; z <= nBlkZ; ++z) {
        for (long y = 0; y <= nBlkY; ++y) {
            for (long x = 0; x <= nBlkX; ++x) {
                // Cells with any index equal to the block count form the extra outer layer and are
                // always BOUNDARY. Interior cells start UNKNOWNSIDE until polygons or the fill
                // decide them.
                GetBlock(x, y, z)->side = (x < nBlkX && y < nBlkY && z < nBlkZ) ? UNKNOWNSIDE : BOUNDARY;
            }
        }
    }
}

GXRESULT GxShellLattice::RegisterShell(const GxShell &shell)
{
    AssignElementLock();
    shl = &shell;
    // Sides must be reset before polygons are added, because TryAddPolygonToBlock marks the cells
    // it touches BOUNDARY and a later reset would erase that.
    InitializeCellSides();
    if (RegisterVertices(shell, GXFALSE) != GXOK) {
        return GXERR;
    }

    GxPrintf("Setting Polygons\n");
    // The handles are gathered first because SetDomain_Polygon takes a count and an array.
    std::vector<GxShellPolygonHandle> plHd;
    plHd.reserve(static_cast<std::size_t>(shell.GetNumPolygon()));
    for (GxShellPolygonHandle h = shell.FindNextPolygon(GxShellPolygonHandle()); h != GxShellPolygonHandle();
         h = shell.FindNextPolygon(h)) {
        plHd.push_back(h);
    }
    if (SetDomain_Polygon(shell, static_cast<long>(plHd.size()), plHd.data()) != GXOK) {
        return GXERR;
    }

    if (enableInsideOutsideInfo == GXTRUE) {
        // The fill covers only interior cells, 0 to nBlk-1 on each axis; the outer layer stays
        // BOUNDARY.
        FillUndeterminedBlockRange(shell, 0, 0, 0, static_cast<int>(nBlkX - 1), static_cast<int>(nBlkY - 1),
                                   static_cast<int>(nBlkZ - 1), nullptr, nullptr);
    }
    return GXOK;
}

GXRESULT GxShellLattice::RegisterVertices(const GxShell &shell, GXBOOL reportByPrintf)
{
    // Each flag starts true and is cleared by any vertex whose matching coordinate is above
    // tolerance. For example, a vertex at (0, 0, 5) clears only the XY flag.
    shellInXYPlane = GXTRUE;
    shellInXZPlane = GXTRUE;
    shellInYZPlane = GXTRUE;

    GxPrintf("Set Vertices\n");
    GxLoopCounter vertexCounter;
    vertexCounter.Begin(shell.GetNumVertex());
    for (GxShellVertexHandle vtHd = shell.FindNextVertex(GxShellVertexHandle()); vtHd != GxShellVertexHandle();
         vtHd = shell.FindNextVertex(vtHd)) {
        vertexCounter.Increment();
        GxVec3 pos;
        // A vertex without a position is skipped rather than treated as a failure.
        if (shell.GetVertexPosition(pos, vtHd) != GXOK) {
            continue;
        }
        if (GxIsAboveTolerance(pos.x())) {
            shellInYZPlane = GXFALSE;
        }
        if (GxIsAboveTolerance(pos.y())) {
            shellInXZPlane = GXFALSE;
        }
        if (GxIsAboveTolerance(pos.z())) {
            shellInXYPlane = GXFALSE;
        }
        // A sub-lattice covers only part of the shell, so vertices outside its grid are ignored.
        // The main lattice stops at the first such vertex.
        if (AddVertexAt(vtHd, pos) != GXOK && isSubLattice != GXTRUE) {
            GxVec3 bmin, bmax;
            shell.GetBoundingBox(bmin, bmax);
            char text[512];
            // snprintf cuts the message at 512 bytes, so long coordinate text is truncated rather
            // than overflowing.
            snprintf(text, sizeof text, "GxShellLattice::SetDomain()\n  Cannot add vertex\nBbx %s %s\nVtx %s\n",
                     bmin.Txt(pointFormat), bmax.Txt(pointFormat), pos.Txt(pointFormat));
            if (reportByPrintf == GXTRUE) {
                GxPrintf("%s", text);
            } else {
                GxErrOut("%s", text);
            }
            return GXERR;
        }
    }
    vertexCounter.End();
    return GXOK;
}

GXRESULT GxShellLattice::AddVertexAt(GxShellVertexHandle vtHd, const GxVec3 &pos)
{
    int x, y, z;
    // GetBlockIndex (not the auto-bound form) is used, so a position outside the grid fails.
    if (GetBlockIndex(x, y, z, pos) != GXOK) {
        return GXERR;
    }
    GxShellLatticeElem *cell = GetBlock(x, y, z);
    if (!cell) {
        return GXERR;
    }
    cell->vtxList.Append(vtHd);
    return GXOK;
}

GXRESULT GxShellLattice::AddVertex(GxShellVertexHandle vtHd)
{
    // The sub-lattice would not follow the change.
    DropSubLattice();
    GxVec3 pos;
    // This needs a shell set by an earlier PrepareLattice or SetDomain.
    if (!shl || shl->GetVertexPosition(pos, vtHd) != GXOK) {
        return GXERR;
    }
    return AddVertexAt(vtHd, pos);
}

GXRESULT GxShellLattice::SetDomain_Polygon(const GxShell &shell, long nPl, const GxShellPolygonHandle plHd[])
{
    // The polygon count is checked against the list before the loop uses it.
    if (!GxIsReadableList(nPl, plHd)) {
        GxErrOut("GxShellLattice::SetDomain_Polygon()\n");
        GxErrOut("  The polygon count is negative, or the list is missing.\n");
        return GXERR;
    }
    // A shell pointer that is already set is kept; the argument is used only when none exists yet.
    if (!shl) {
        shl = &shell;
    }
    GxLoopCounter counter;
    counter.Begin(nPl);
    GXBOOL failed = GXFALSE;
    for (long i = 0; i < nPl; ++i) {
        counter.Increment();
        // A polygon that cannot be registered is reported once; the rest
        // are still registered so that a caller who goes on loses no more.
        if (AddPolygon(plHd[i]) != GXOK && failed != GXTRUE) {
            failed = GXTRUE;
            GxErrOut("GxShellLattice::SetDomain()\n");
            GxErrOut("  Cannot add polygon\n");
        }
    }
    counter.End();
    // The visit marks are sized once all polygons are in, so later rounds can index by raw polygon
    // index.
    SizePolygonVisitMarks();
    return failed == GXTRUE ? GXERR : GXOK;
}

GXRESULT GxShellLattice::PreparePolygon(GxArray<GxVec3, 16> &plVtPos, int &x0, int &y0, int &z0, int &x1, int &y1,
                                        int &z1, GxShellPolygonHandle plHd, double thickness)
{
    // The polygon's vertex positions are boxed and widened by thickness on every side. The corners
    // are then mapped to block indices with the auto-bound lookup; AddPolygon passes a thickness
    // of 0.
    if (!shl || shl->GetVertexListOfPolygon(plVtPos, plHd) != GXOK) {
        return GXERR;
    }
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, plVtPos.GetN(), plVtPos.GetArray());
    const GxVec3 widen(thickness, thickness, thickness);
    if (GetBlockIndexAutoBound(x0, y0, z0, lo - widen) != GXOK) {
        return GXERR;
    }
    return GetBlockIndexAutoBound(x1, y1, z1, hi + widen);
}

GXRESULT GxShellLattice::AddPolygon(GxShellPolygonHandle plHd)
{
    // The sub-lattice would not see the new polygon, so it is dropped here as in AddVertex.
    DropSubLattice();
    GxArray<GxVec3, 16> plVtPos;
    int x0, y0, z0, x1, y1, z1;
    if (PreparePolygon(plVtPos, x0, y0, z0, x1, y1, z1, plHd, 0.0) != GXOK) {
        return GXERR;
    }
    GxCollisionOfPolygon coll;
    coll.SetPolygon1(plVtPos.GetN(), plVtPos.GetArray());
    // The projection is computed once and reused for every block test in the candidate range.
    coll.PrecomputeProjectionOfPolygon1();
    for (int z = z0; z <= z1; ++z) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // The result is ignored: blocks inside the box that the polygon does not meet are
                // simply skipped.
                TryAddPolygonToBlock(x, y, z, coll, plHd, GXFALSE);
            }
        }
    }
    return GXOK;
}

GXRESULT GxShellLattice::TryAddPolygonToBlock(long x, long y, long z, GxCollisionOfPolygon &coll,
                                              GxShellPolygonHandle plHd, GXBOOL watch)
{
    GxVec3 bmin, bmax;
    GetBlockRange(bmin, bmax, x, y, z);
    // The box range only gives candidates; this exact test decides whether the polygon is
    // registered in the block.
    const GXBOOL meets = coll.CheckIntersectionBetweenPolygon1AndBlock(bmin, bmax);
    if (watch == GXTRUE) {
        printf("(%s)-(%s)\n", bmin.Txt(pointFormat), bmax.Txt(pointFormat));
        printf("%d %d %d %d\n", static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), static_cast<int>(meets));
    }
    GxShellLatticeElem *cell = GetBlock(x, y, z);
    if (meets != GXTRUE || !cell) {
        return GXERR;
    }
    // The per-cell lock keeps the side and list updates together when several polygons are added
    // to one cell concurrently.
    cell->Lock();
    cell->side = BOUNDARY;
    cell->plgList.Append(plHd);
    cell->Unlock();
    // Cached empty rings, near-box runs and per-polygon ray boxes and planes no longer match the
    // cell contents, so they are forgotten.
    scratch->emptyRingsValid = GXFALSE;
    scratch->ForgetNearBoxRuns();
    scratch->ForgetRayPolygonBox(plHd);
    scratch->ForgetKeptPlane(plHd);
    // When the table is already built, the new entry is added now, with the index of the polygon
    // just appended to the cell's list. When the table is not built, the later build reads it from
    // the cell lists.
    if (enablePlgToCellTable == GXTRUE && plgToCellTableBuilt == GXTRUE) {
        LockPlgToCellTable();
        const unsigned int key = shl->GetSearchKey(plHd);
        const GxFixedLengthArray<int, 4> value = {{static_cast<int>(x), static_cast<int>(y), static_cast<int>(z),
                                                   static_cast<int>(cell->plgList.GetN() - 1)}};
        plgToCellTable.AddElement(1, &key, value);
        UnlockPlgToCellTable();
    }
    return GXOK;
}
