// gxshelllattice_candidate.cpp -- broad-phase lists of the lattice: the
// polygons or vertices registered near a segment, a set of points or a
// polygon, each once, so that a caller needs exact tests only for those;
// the cells of a polygon; a polygon's intersection check against its
// neighbours; and the self-diagnostic of the inside test.
#include "gxshelllattice.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gxgeometry_collision.h"

// Takes the axis-aligned box around the two endpoints and turns its low and high corners into
// block indices. It then lists the polygons registered in that block range, which is a superset of
// those the segment can touch. A failed index conversion for either corner returns GXERR without
// calling the region lister.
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

GXRESULT GxShellLattice::GetCellListFromPolygon(GxArray<GxFixedLengthArray<int, 4>, 4> &cellList,
                                                GxShellPolygonHandle plHd) const
{
    // The list is emptied first, so on any GXERR return the caller gets an empty list.
    cellList.Resize(0);
    if (!shl) {
        return GXERR;
    }
    const unsigned int key = shl->GetSearchKey(plHd);
    // The table is looked up by the shell's search key of the polygon. A polygon with no entry, or
    // with an empty entry, is reported as GXERR, not as an empty success.
    const GxShellLatticePlgToCellTable::ValueArray *values = GetPlgToCellTable().FindElement(1, &key);
    if (!values || values->GetN() == 0) {
        return GXERR;
    }
    cellList.Set(values->GetN(), values->GetArray());
    return GXOK;
}

GXRESULT GxShellLattice::MakePossibllyCollidingPolygonList(GxArray<GxShellPolygonHandle, 16> &plHdList, long np,
                                                           const GxVec3 *p) const
{
    if (np < 1 || p == nullptr) {
        return GXERR;
    }
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, np, p);
    // Only when both corners of the points' box lie inside the sub-lattice's min/max is the query
    // handed down unchanged. Otherwise the box corners are passed as the two ends of a segment,
    // and the box of {lo, hi} is the same box, so the block range matches.
    if (subLattice && GxCheckInsideBoundingBox3(lo, subLattice->min, subLattice->max) == GXTRUE &&
        GxCheckInsideBoundingBox3(hi, subLattice->min, subLattice->max) == GXTRUE) {
        return subLattice->MakePossibllyCollidingPolygonList(plHdList, np, p);
    }
    return MakePossibllyCollidingPolygonList(plHdList, lo, hi);
}

GXRESULT GxShellLattice::MakePossibllyCollidingPolygonList(GxArray<GxShellPolygonHandle, 16> &plHdList,
                                                           GxShellPolygonHandle plHd) const
{
    // The rest of this function depends on the polygon-to-cell table, so it refuses to run when
    // that table is disabled.
    if (enablePlgToCellTable != GXTRUE) {
        GxPrintf("GxShellLattice::MakePossibllyCollidingPolygonList(plHdList,plHd)\n");
        GxPrintf("  This function is unavailable because plgToCellTable is disabled.\n");
        return GXERR;
    }
    if (!shl) {
        return GXERR;
    }
    // The sub-lattice answers only if every vertex of the polygon lies in its box. If the vertex
    // list cannot be fetched, inside stays false and this lattice answers instead.
    if (subLattice) {
        GxArray<GxVec3, 16> pos;
        bool inside = shl->GetVertexListOfPolygon(pos, plHd) == GXOK;
        for (long i = 0; i < pos.GetN() && inside; ++i) {
            inside = GxCheckInsideBoundingBox3(pos[i], subLattice->min, subLattice->max) == GXTRUE;
        }
        if (inside) {
            return subLattice->MakePossibllyCollidingPolygonList(plHdList, plHd);
        }
    }
    plHdList.Resize(0);
    const unsigned int key = shl->GetSearchKey(plHd);
    const GxShellLatticePlgToCellTable::ValueArray *values = GetPlgToCellTable().FindElement(1, &key);
    // Unlike GetCellListFromPolygon, a polygon absent from the table yields an empty list and
    // GXOK.
    if (!values) {
        return GXOK;
    }
    for (long v = 0; v < values->GetN(); ++v) {
        const GxFixedLengthArray<int, 4> &at = (*values)[v];
        const GxShellLatticeElem *cell = GetBlock(at[0], at[1], at[2]);
        if (cell) {
            plHdList.Add(cell->plgList.GetN(), cell->plgList.GetArray());
        }
    }
    // With an empty list there is no element 0 to take the address of, so nullptr gives the empty
    // range [nullptr, nullptr).
    GxShellPolygonHandle *first = plHdList.GetN() > 0 ? &plHdList[0] : nullptr;
    std::sort(first, first + plHdList.GetN(), [](const GxShellPolygonHandle &a, const GxShellPolygonHandle &b) {
        return a.GetRawIndex() < b.GetRawIndex();
    });
    // Sorting by raw index makes equal handles adjacent, so each index i is compared only with
    // i-1. The loop stops at 1, so element 0 is never compared here. The query polygon itself is
    // also dropped, and index 0 is checked for it below.
    for (long i = plHdList.GetN() - 1; i >= 1; --i) {
        if (plHdList[i] == plHdList[i - 1] || plHdList[i] == plHd) {
            plHdList.DeleteBySwapping(i);
        }
    }
    if (plHdList.GetN() > 0 && plHdList[0] == plHd) {
        plHdList.DeleteBySwapping(0);
    }
    return GXOK;
}

// Works on the same box-containment rule as the point-set overload, but gathers blocks that the
// polygon itself passes through instead of a whole box range. On bad input the result is empty,
// and no error code exists to report it.
GxArray<GxShellPolygonHandle, 1> GxShellLattice::GetPolygonIntersectionCandidate(long np, const GxVec3 *p) const
{
    GxArray<GxShellPolygonHandle, 1> result;
    if (np < 1 || p == nullptr) {
        return result;
    }
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, np, p);
    if (subLattice && GxCheckInsideBoundingBox3(lo, subLattice->min, subLattice->max) == GXTRUE &&
        GxCheckInsideBoundingBox3(hi, subLattice->min, subLattice->max) == GXTRUE) {
        return subLattice->GetPolygonIntersectionCandidate(np, p);
    }
    const GxArray<GxVec3i, 1> blocks = GetIntersectingBlockListPolygon(np, p);
    // BeginPolygonVisit must run before the first VisitPolygon of this query. Only handles for
    // which VisitPolygon answers GXTRUE are appended. Their order follows the block list, and
    // nothing is sorted.
    BeginPolygonVisit();
    for (long k = 0; k < blocks.GetN(); ++k) {
        const GxShellLatticeElem *cell = GetBlock(blocks[k].x(), blocks[k].y(), blocks[k].z());
        // Missing blocks are skipped here, whereas the vertex lister treats a missing block as an
        // internal error.
        if (!cell) {
            continue;
        }
        for (long i = 0; i < cell->plgList.GetN(); ++i) {
            if (VisitPolygon(cell->plgList[i]) == GXTRUE) {
                result.Append(cell->plgList[i]);
            }
        }
    }
    return result;
}

GXRESULT GxShellLattice::MakePossibllyIncludedVertexList(GxArray<GxShellVertexHandle, 16> &vtHdList, long np,
                                                         const GxVec3 *p) const
{
    // These early returns leave the caller's list as it was, while the later GXERR paths leave it
    // emptied or partly filled.
    if (np < 1 || p == nullptr || !shl) {
        return GXERR;
    }
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, np, p);
    vtHdList.Resize(0);
    int x0, y0, z0, x1, y1, z1;
    if (GetBlockIndexAutoBound(x0, y0, z0, lo) != GXOK || GetBlockIndexAutoBound(x1, y1, z1, hi) != GXOK) {
        return GXERR;
    }
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            for (int z = z0; z <= z1; ++z) {
                const GxShellLatticeElem *cell = GetBlock(x, y, z);
                if (!cell) {
                    GxErrOut("GxShellLattice::MakePossibllyIncludedVertexList()\n");
                    GxErrOut("  Internal Error(1)\n");
                    return GXERR;
                }
                vtHdList.Add(cell->vtxList.GetN(), cell->vtxList.GetArray());
            }
        }
    }
    // Each search key is computed once per entry and kept beside its handle, so the sort does not
    // call GetSearchKey on every comparison.
    std::vector<std::pair<unsigned int, GxShellVertexHandle>> byKey;
    byKey.reserve(static_cast<std::size_t>(vtHdList.GetN()));
    for (long i = 0; i < vtHdList.GetN(); ++i) {
        byKey.emplace_back(shl->GetSearchKey(vtHdList[i]), vtHdList[i]);
    }
    std::sort(byKey.begin(), byKey.end(),
              [](const std::pair<unsigned int, GxShellVertexHandle> &a,
                 const std::pair<unsigned int, GxShellVertexHandle> &b) { return a.first < b.first; });
    for (long i = 0; i < vtHdList.GetN(); ++i) {
        vtHdList[i] = byKey[static_cast<std::size_t>(i)].second;
    }
    // Equal handles have equal keys, so after the key sort they are adjacent, and this backward
    // scan removes the repeats that come from a vertex listed in several blocks.
    for (long i = vtHdList.GetN() - 1; i >= 1; --i) {
        if (vtHdList[i] == vtHdList[i - 1]) {
            vtHdList.DeleteBySwapping(i);
        }
    }
    return GXOK;
}

GXBOOL GxShellLattice::CheckPolygonIntersection(GxShellPolygonHandle plHd) const
{
    GxArray<GxVec3, 4> pos;
    int nOwn = 0;
    const GxShellVertexHandle *own = nullptr;
    // Two vertex lists are needed: positions to build the face that is tested, and handles so that
    // edges sharing a vertex with this polygon can be excluded.
    if (!shl || shl->GetVertexListOfPolygon(pos, plHd) != GXOK || pos.GetN() < 3 ||
        shl->GetVertexListOfPolygon(nOwn, own, plHd) != GXOK) {
        return GXFALSE;
    }
    GxCollisionOfPolygon coll;
    gxshelllattice_detail::SetPolygonToTest(coll, pos.GetN(), pos.GetArray());
    GxArray<GxShellPolygonHandle, 16> candidate;
    // The candidates come from the polygon-to-cell table, so this check depends on that table
    // being enabled. The status is not checked.
    MakePossibllyCollidingPolygonList(candidate, plHd);
    for (long c = 0; c < candidate.GetN(); ++c) {
        int n = 0;
        const GxShellVertexHandle *vtx = nullptr;
        if (shl->GetVertexListOfPolygon(n, vtx, candidate[c]) != GXOK) {
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // Edge i joins vertex i-1 to vertex i, with i = 0 wrapping to n-1. For a triangle the
            // edges are (2,0), (0,1) and (1,2).
            const GxShellVertexHandle a = vtx[i == 0 ? n - 1 : i - 1], b = vtx[i];
            // An edge that touches any vertex of this polygon would meet it at the shared vertex,
            // so such edges are not tested.
            if (GxIsIncluded(static_cast<long>(nOwn), own, a) == GXTRUE ||
                GxIsIncluded(static_cast<long>(nOwn), own, b) == GXTRUE) {
                continue;
            }
            GxVec3 pa, pb;
            if (shl->GetVertexPosition(pa, a) == GXOK && shl->GetVertexPosition(pb, b) == GXOK &&
                coll.CheckIntersectionBetweenPolygon1AndLineSegment(pa, pb) == GXTRUE) {
                // The first candidate edge that crosses this polygon's face ends the search. Only
                // candidate edges against this face are tested here.
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}

GXRESULT GxShellLattice::SelfDiagnostic(GxArray<GxVec3, 1> &badPoints) const
{
    badPoints.CleanUp();
    GxLoopCounter counter;
    // The progress counter is sized to the total block count and advanced once per block.
    counter.BeginCounter(nBlkX * nBlkY * nBlkZ);
    for (long z = 0; z < nBlkZ; ++z) {
        for (long y = 0; y < nBlkY; ++y) {
            for (long x = 0; x < nBlkX; ++x) {
                counter.Increment();
                GxVec3 bmin, bmax;
                GetBlockRange(bmin, bmax, x, y, z);
                const GXSIDE side = GetBlock(x, y, z)->side;
                // Blocks classed wholly INSIDE or OUTSIDE are sampled once, at their centre (t =
                // 1/2). Every other block is sampled on an 8x8x8 grid of 512 interior points with
                // t = i/9.
                const int m = (side == INSIDE || side == OUTSIDE) ? 1 : 8;
                for (int i = 1; i <= m; ++i) {
                    for (int j = 1; j <= m; ++j) {
                        for (int k = 1; k <= m; ++k) {
                            const double ti = static_cast<double>(i) / (m + 1);
                            const double tj = static_cast<double>(j) / (m + 1);
                            const double tk = static_cast<double>(k) / (m + 1);
                            // Each coordinate is bmin*t + bmax*(1-t). For example, i = 1 gives t =
                            // 1/9, a point one ninth of the block's width from bmax. No sample
                            // lies on a block face.
                            const GxVec3 sample(bmin.x() * ti + bmax.x() * (1.0 - ti),
                                                bmin.y() * tj + bmax.y() * (1.0 - tj),
                                                bmin.z() * tk + bmax.z() * (1.0 - tk));
                            // A point counts as bad when the lattice's inside answer differs from
                            // the shell's own test. Without a shell no point is compared, and the
                            // result is GXOK.
                            if (shl && CheckInsideSolid(sample, GXFALSE) !=
                                           shl->CheckInsideSolid(sample, nullptr, nullptr, GXFALSE)) {
                                badPoints.Append(sample);
                            }
                        }
                    }
                }
            }
        }
    }
    counter.EndCounter();
    GxPrintf("(# of Bad Result %d)\n", static_cast<int>(badPoints.GetN()));
    return badPoints.GetN() == 0 ? GXOK : GXERR;
}
