// gxshelllattice_edit.cpp -- keeping a lattice in step with later edits of
// its shell: removing vertices and polygons, registering a polygon with a
// thickness, re-deciding empty cells around changed places, and the edge
// pieces that the nearest-edge search looks at.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include <cmath>

#include "gxgeometry_collision.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"
#include "gxshell_store.h"

namespace {

// The six neighbours in the order of the flood fill.
const int neighbour[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

} // namespace

// Discards the sub-lattice and sets every entry of its range to -1; DeleteVertex,
// AddPolygonWithThickness and DeletePolygon call it before touching any cell list.
void GxShellLattice::DropSubLattice()
{
    delete subLattice;
    // Nulling the pointer lets a second call delete nothing, since deleting a null pointer does
    // nothing.
    subLattice = nullptr;
    for (int &r : subLatticeRange) {
        r = -1;
    }
}

// The cell is found from the vertex's current position, so this must run while the shell still
// gives that vertex at the place it was registered; a moved vertex points to another cell and the
// search there fails with GXERR.
GXRESULT GxShellLattice::DeleteVertex(GxShellVertexHandle vtHd)
{
    DropSubLattice();
    GxVec3 pos;
    int x, y, z;
    if (!shl || shl->GetVertexPosition(pos, vtHd) != GXOK || GetBlockIndex(x, y, z, pos) != GXOK) {
        return GXERR;
    }
    GxShellLatticeElem *cell = GetBlock(x, y, z);
    if (!cell) {
        return GXERR;
    }
    long at;
    if (GxIsIncluded(at, cell->vtxList.GetN(), cell->vtxList.GetArray(), vtHd) != GXTRUE) {
        return GXERR;
    }
    // Only the first match of the handle in the cell's list is removed.
    cell->vtxList.Delete(at);
    return GXOK;
}

GXRESULT GxShellLattice::AddPolygonWithThickness(GxShellPolygonHandle plHd, double thickness)
{
    DropSubLattice();
    // A thickness is a size: a negative one would shrink the box below the
    // polygon itself.
    thickness = std::fabs(thickness);
    GxArray<GxVec3, 16> plVtPos;
    int x0, y0, z0, x1, y1, z1;
    if (PreparePolygon(plVtPos, x0, y0, z0, x1, y1, z1, plHd, thickness) != GXOK) {
        return GXOK;
    }
    const long n = plVtPos.GetN();
    GxVec3 nom(0.0, 0.0, 0.0);
    // When the shell gives no normal, the average normal of the corners stands in, so the layers
    // below still have a direction.
    shl->GetNormalOfPolygon(nom, plHd);
    if (GxIsZeroDirection(nom)) {
        nom = GxGetAverageNormalVector(n, plVtPos.GetArray());
    }
    // Two copies of the polygon offset by half the thickness along the normal: with a unit normal
    // (0,0,1) and thickness 0.2, corner (1,2,3) gives (1,2,3.1) above and (1,2,2.9) below.
    GxArray<GxVec3, 16> upper, lower;
    upper.Resize(n);
    lower.Resize(n);
    for (long i = 0; i < n; ++i) {
        upper[i] = plVtPos[i] + (thickness / 2.0) * nom;
        lower[i] = plVtPos[i] - (thickness / 2.0) * nom;
    }
    GxCollisionOfPolygon coll[3];
    coll[0].SetPolygon1(n, plVtPos.GetArray());
    coll[1].SetPolygon1(n, upper.GetArray());
    coll[2].SetPolygon1(n, lower.GetArray());
    // Each projection is computed once here and reused for every block of the range.
    for (GxCollisionOfPolygon &c : coll) {
        c.PrecomputeProjectionOfPolygon1();
    }
    for (int z = z0; z <= z1; ++z) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                // A block gets the polygon when any of the three layers meets it; the break keeps
                // it to one registration per block.
                for (GxCollisionOfPolygon &c : coll) {
                    if (TryAddPolygonToBlock(x, y, z, c, plHd, GXFALSE) == GXOK) {
                        break;
                    }
                }
            }
        }
    }
    return GXOK;
}

GXRESULT GxShellLattice::DeletePolygon(GxShellPolygonHandle plHd)
{
    DropSubLattice();
    if (enablePlgToCellTable != GXTRUE) {
        GxPrintf("GxShellLattice::DeletePolygon is unavailable because\n");
        GxPrintf("plgToCellTable is disabled.\n");
        return GXERR;
    }
    GxShellLatticePlgToCellTable &table = GetEditablePlgToCellTable();
    const unsigned int key = shl ? shl->GetSearchKey(plHd) : 0x7fffffffu;
    // Each value names a cell as x, y, z and, in its fourth entry, the index the polygon had in
    // that cell's list.
    const GxShellLatticePlgToCellTable::ValueArray *values = table.FindElement(1, &key);
    if (!values || values->GetN() == 0) {
        GxErrOut("GxShellLattice::DeletePolygon()\n");
        GxErrOut("  Tried to delete a polygon that is not listed.\n");
        return GXERR;
    }
    // Every cell the table names is cleaned, and the key goes, even when one
    // of them fails: a key left behind would name cells that no longer hold
    // the polygon, and its slot may soon hold another polygon.
    GXRESULT result = GXOK;
    for (long v = 0; v < values->GetN(); ++v) {
        const GxFixedLengthArray<int, 4> &at = (*values)[v];
        GxShellLatticeElem *cell = GetBlock(at[0], at[1], at[2]);
        if (!cell) {
            GxErrOut("GxShellLattice::DeletePolygon()\n");
            GxErrOut("  Internal Error\n");
            result = GXERR;
            continue;
        }
        // The stored index is only a starting point: earlier deletions may have shifted the
        // polygon down. For example, a stored index of 5 in a list now holding 4 starts the search
        // at 3 and walks down to 0.
        long i = GxSmaller<long>(at[3], cell->plgList.GetN() - 1);
        while (i >= 0 && cell->plgList[i] != plHd) {
            --i;
        }
        if (i < 0) {
            GxErrOut("GxShellLattice::DeletePolygon()\n");
            GxErrOut("  Lattice and plgToCellTable do not match.\n");
            result = GXERR;
            continue;
        }
        cell->plgList.Delete(i);
        // The scratch's near-box runs are dropped whenever a cell's polygon list changes.
        scratch->ForgetNearBoxRuns();
        // A cell left with no polygon is queued so that FixIndeterminantCell can give it a side.
        if (cell->plgList.GetN() == 0) {
            indeterminantCellList.Append(GxFixedLengthArray<int, 3>{{at[0], at[1], at[2]}});
        }
    }
    table.DeleteKey(1, &key);
    return result;
}

GXRESULT GxShellLattice::RepairLatticeAfterModification(const GxShell &shell, long n, const GxVec3 pos[])
{
    int x0, y0, z0, x1, y1, z1;
    if (n < 1 || pos == nullptr || GetBlockIndexRange(x0, y0, z0, x1, y1, z1, n, pos) != GXOK) {
        return GXERR;
    }
    // The box spans the blocks holding the given positions, found with auto-bounding, so points
    // off the grid are pulled to its edge.
    for (int z = z0; z <= z1; ++z) {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                GxShellLatticeElem *cell = GetBlock(x, y, z);
                // Boundary cells keep their mark, and every other cell in the box is cleared,
                // decided or not, so that the fill below decides it again.
                if (cell && cell->side != BOUNDARY) {
                    cell->side = UNKNOWNSIDE;
                }
            }
        }
    }
    // Without inside/outside information, the cleared cells stay UNKNOWNSIDE.
    if (enableInsideOutsideInfo == GXTRUE) {
        FillUndeterminedBlockRange(shell, x0, y0, z0, x1, y1, z1, nullptr, nullptr);
    }
    return GXOK;
}

GXRESULT GxShellLattice::AddEdgePiece(const GxShellVertexHandle edVtHd[2], unsigned int key)
{
    GxVec3 p0, p1;
    GxArray<unsigned int, 64> blkList;
    if (!shl || shl->GetVertexPosition(p0, edVtHd[0]) != GXOK || shl->GetVertexPosition(p1, edVtHd[1]) != GXOK ||
        MakeIntersectingBlockList(blkList, p0, p1) != GXOK) {
        return GXERR;
    }
    GxShellLatticeEdgePiece piece;
    piece.edVtHd[0] = edVtHd[0];
    piece.edVtHd[1] = edVtHd[1];
    piece.key = key;
    // The list holds flat x, y, z triples; a trailing partial triple is skipped.
    for (long k = 0; k + 2 < blkList.GetN(); k += 3) {
        GxShellLatticeElem *cell = GetBlock(blkList[k], blkList[k + 1], blkList[k + 2]);
        if (cell) {
            // Each append is made under that cell's own lock.
            cell->Lock();
            cell->edgList.Append(piece);
            cell->Unlock();
        }
    }
    return GXOK;
}

// Same as the array form, with the two vertices given separately.
GXRESULT GxShellLattice::AddEdgePiece(GxShellVertexHandle vt0, GxShellVertexHandle vt1, unsigned int key)
{
    const GxShellVertexHandle edVtHd[2] = {vt0, vt1};
    return AddEdgePiece(edVtHd, key);
}

// The cells are found again from the vertices' current positions, so the edge's vertices must
// still be where they were when the piece was added; otherwise some cells keep a stale piece.
GXRESULT GxShellLattice::DeleteEdgePiece(const GxShellVertexHandle edVtHd[2])
{
    GxVec3 p0, p1;
    GxArray<unsigned int, 64> blkList;
    if (!shl || shl->GetVertexPosition(p0, edVtHd[0]) != GXOK || shl->GetVertexPosition(p1, edVtHd[1]) != GXOK ||
        MakeIntersectingBlockList(blkList, p0, p1) != GXOK) {
        return GXERR;
    }
    for (long k = 0; k + 2 < blkList.GetN(); k += 3) {
        GxShellLatticeElem *cell = GetBlock(blkList[k], blkList[k + 1], blkList[k + 2]);
        if (!cell) {
            continue;
        }
        // The walk goes backward because DeleteBySwapping moves the last entry into slot i, and
        // that entry has already been checked; every matching piece is removed.
        for (long i = cell->edgList.GetN() - 1; i >= 0; --i) {
            if (GxSameEdge(cell->edgList[i].edVtHd, edVtHd) == GXTRUE) {
                cell->edgList.DeleteBySwapping(i);
            }
        }
    }
    return GXOK;
}

GXRESULT GxShellLattice::FixIndeterminantCell()
{
    bool leftUnknown = false;
    // The walk goes backward so that Delete(e) only shifts entries that have already been visited.
    for (long e = indeterminantCellList.GetN() - 1; e >= 0; --e) {
        const GxFixedLengthArray<int, 3> at = indeterminantCellList[e];
        GxShellLatticeElem *cell = GetBlock(at[0], at[1], at[2]);
        // Cells that are gone, or that hold polygons again, need no side and leave the list.
        if (!cell || cell->plgList.GetN() > 0) {
            indeterminantCellList.Delete(e);
            continue;
        }
        // BOUNDARY marks that no side has been found yet.
        GXSIDE side = BOUNDARY;
        // The first decided face neighbour, in the flood-fill order, gives the side.
        for (const auto &d : neighbour) {
            const GxShellLatticeElem *nb = GetBlock(at[0] + d[0], at[1] + d[1], at[2] + d[2]);
            if (nb && (nb->side == INSIDE || nb->side == OUTSIDE)) {
                side = nb->side;
                break;
            }
        }
        if (side == BOUNDARY) {
            GxVec3 bmin, bmax;
            GetBlockRange(bmin, bmax, at[0], at[1], at[2]);
            side = CheckInsideSolid((bmin + bmax) / 2.0, GXFALSE);
            if (side == BOUNDARY || side == UNKNOWNSIDE) {
                GxErrOut("GxShellLattice::FixIndeterminantCell()\n");
                GxErrOut("  Cannot fix an indeterminant cell %d %d %d\n", at[0], at[1], at[2]);
                GxErrOut("  SIDE=%s\n", side == BOUNDARY ? "BOUNDARY" : "UNKNOWN");
            }
        }
        // A cell that stays BOUNDARY remains queued for a later call. For example, with one cell
        // taken from an INSIDE neighbour and another that the inside test calls BOUNDARY, one
        // entry is left and the result is GXERR.
        if (side != BOUNDARY) {
            cell->side = side;
            indeterminantCellList.Delete(e);
            // A cell given UNKNOWNSIDE is no more decided than before.
            leftUnknown = leftUnknown || side == UNKNOWNSIDE;
        }
    }
    return (indeterminantCellList.GetN() == 0 && !leftUnknown) ? GXOK : GXERR;
}
