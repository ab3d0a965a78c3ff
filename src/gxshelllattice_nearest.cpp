// gxshelllattice_nearest.cpp -- proximity queries over the lattice: the
// polygon and the edge piece nearest to a point, found ring by ring around
// the point's block until no unvisited ring can hold anything nearer, and
// the edge pieces registered in a box or at a block distance.
#include "gxshelllattice.h"

#include <cmath>

#include "gxadvgeometry.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"

namespace {

// The start value of a nearest distance: 1e32 squared.
const double farDistance = 1e32 * 1e32;
// Points farther from the grid than this many blocks are refused: the
// ring arithmetic must stay well inside the int range.
const double farthestBlock = 1073741824.0;

// The point's block and the first and last ring of a nearest search; false
// when pos is not finite or lies too far from the grid.
bool StartRings(const GxShellLattice &lat, const GxVec3 &pos, long b[3], long &first, long &last)
{
    if (!std::isfinite(pos.x()) || !std::isfinite(pos.y()) || !std::isfinite(pos.z()) || !lat.blocks) {
        return false;
    }
    const long n[3] = {lat.nBlkX, lat.nBlkY, lat.nBlkZ};
    int ix, iy, iz;
    if (lat.GetBlockIndex(ix, iy, iz, pos) == GXOK) {
        b[0] = ix, b[1] = iy, b[2] = iz;
        first = 0;
        last = GxGreatestOf(n[0], n[1], n[2]);
        return true;
    }
    // The index by truncation toward zero, computed in double so that a far
    // point cannot overflow the conversion.
    const GxVec3 dim = lat.GetBlockDimension();
    first = 0;
    last = 0;
    for (int k = 0; k < 3; ++k) {
        const double q = std::trunc((pos[k] - lat.min[k]) / dim[k]);
        if (!(std::fabs(q) <= farthestBlock)) {
            return false;
        }
        b[k] = static_cast<long>(q);
        // Blocks outside the grid on this axis (none when the index lies
        // within it), and the ring that reaches the grid's far side on it.
        const long e = b[k] < 0 ? -b[k] : GxGreater(b[k] - n[k] + 1, 0L);
        first = GxGreater(first, e);
        last = GxGreater(last, GxGreater(b[k], n[k] - b[k]));
    }
    return true;
}

// After a new best at squared distance bestSq: the last ring that can still
// hold something nearer. The per-axis counts are limited to the current
// last ring before they are converted, so a far point keeps every ring that
// reaches the grid.
long ShrinkLastRing(const GxShellLattice &lat, double bestSq, long last)
{
    const double l = std::sqrt(bestSq);
    const GxVec3 dim = lat.GetBlockDimension();
    const GXBOOL flat[3] = {lat.shellInYZPlane, lat.shellInXZPlane, lat.shellInXYPlane};
    long reach = 0;
    for (int k = 0; k < 3; ++k) {
        if (flat[k] == GXTRUE) {
            continue;
        }
        const double count = std::floor(l / dim[k]) + 1.0;
        reach = GxGreater(reach, count < static_cast<double>(last) ? static_cast<long>(count) : last);
    }
    return GxSmaller(last, reach);
}

// The blocks of ring r around b in the order of the nearest-polygon search:
// a, b from -r to r, six faces per (a, b). Running coordinates whose every
// face lies beyond the grid are skipped without changing the order of the
// blocks that remain.
template <class Visit>
void ForEachRingBlock(const GxShellLattice &lat, long r, const long c[3], Visit visit)
{
    if (r == 0) {
        visit(c[0], c[1], c[2]);
        return;
    }
    const long n[3] = {lat.nBlkX, lat.nBlkY, lat.nBlkZ};
    // face: fixed axis, its sign, the axes of a and b.
    static const int fixedAxis[6] = {0, 0, 1, 1, 2, 2};
    static const int sign[6] = {-1, 1, 1, -1, 1, -1};
    static const int aAxis[6] = {1, 1, 0, 0, 0, 0};
    static const int bAxis[6] = {2, 2, 2, 2, 1, 1};
    bool valid[6];
    long aLo[6], aHi[6], bLo[6], bHi[6];
    long aMin = r + 1, aMax = -r - 1;
    for (int f = 0; f < 6; ++f) {
        const long fixed = c[fixedAxis[f]] + sign[f] * r;
        aLo[f] = GxGreater(-r, -c[aAxis[f]]);
        aHi[f] = GxSmaller(r, n[aAxis[f]] - c[aAxis[f]]);
        bLo[f] = GxGreater(-r, -c[bAxis[f]]);
        bHi[f] = GxSmaller(r, n[bAxis[f]] - c[bAxis[f]]);
        valid[f] = fixed >= 0 && fixed <= n[fixedAxis[f]] && aLo[f] <= aHi[f] && bLo[f] <= bHi[f];
        if (valid[f]) {
            aMin = GxSmaller(aMin, aLo[f]);
            aMax = GxGreater(aMax, aHi[f]);
        }
    }
    for (long a = aMin; a <= aMax; ++a) {
        long bMin = r + 1, bMax = -r - 1;
        for (int f = 0; f < 6; ++f) {
            if (valid[f] && aLo[f] <= a && a <= aHi[f]) {
                bMin = GxSmaller(bMin, bLo[f]);
                bMax = GxGreater(bMax, bHi[f]);
            }
        }
        for (long b = bMin; b <= bMax; ++b) {
            for (int f = 0; f < 6; ++f) {
                if (!valid[f] || a < aLo[f] || a > aHi[f] || b < bLo[f] || b > bHi[f]) {
                    continue;
                }
                long t[3];
                t[fixedAxis[f]] = c[fixedAxis[f]] + sign[f] * r;
                t[aAxis[f]] = c[aAxis[f]] + a;
                t[bAxis[f]] = c[bAxis[f]] + b;
                visit(t[0], t[1], t[2]);
            }
        }
    }
}

// The nearest candidate so far.
struct Best {
    bool taken = false;
    double sq = farDistance;
    GxVec3 at;

    // Takes p when nothing is taken yet or it is strictly nearer.
    bool Offer(const GxVec3 &p, const GxVec3 &pos)
    {
        const double d = (p - pos).GetSquareLength();
        if (taken && !(d < sq)) {
            return false;
        }
        taken = true;
        sq = d;
        at = p;
        return true;
    }
    // Whether p would be taken.
    bool WouldTake(const GxVec3 &p, const GxVec3 &pos) const { return !taken || (p - pos).GetSquareLength() < sq; }
};

} // namespace

// ---------------------------------------------------------------------------
// The visit set of edge pieces

void gxshelllattice_detail::PairVisitSet::Begin()
{
    ++round;
    nUsed = 0;
    if (round == 0) {
        for (Slot &s : slot) {
            s.round = 0;
        }
        round = 1;
    }
}

bool gxshelllattice_detail::PairVisitSet::Visit(unsigned int a, unsigned int b)
{
    if (a > b) {
        std::swap(a, b);
    }
    const unsigned long long key = (static_cast<unsigned long long>(a) << 32) | b;
    if (2 * (nUsed + 1) > slot.size()) {
        Grow();
    }
    const std::size_t mask = slot.size() - 1;
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
    while (slot[i].round == round) {
        if (slot[i].key == key) {
            return false;
        }
        i = (i + 1) & mask;
    }
    slot[i].key = key;
    slot[i].round = round;
    ++nUsed;
    return true;
}

void gxshelllattice_detail::PairVisitSet::Grow()
{
    std::vector<Slot> old;
    old.swap(slot);
    slot.assign(old.empty() ? 64 : 2 * old.size(), Slot{0, 0});
    const std::size_t mask = slot.size() - 1;
    for (const Slot &s : old) {
        if (s.round != round) {
            continue;
        }
        std::size_t i = static_cast<std::size_t>((s.key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (slot[i].round == round) {
            i = (i + 1) & mask;
        }
        slot[i] = s;
    }
}

// ---------------------------------------------------------------------------
// Nearest polygon

GxShellPolygonHandle GxShellLattice::FindNearestPolygon(double &dist, GxVec3 &nearPos, const GxVec3 &pos,
                                                        GXBOOL filter, int filterValue) const
{
    return FindNearestPolygonWithPrecisionFlag(dist, nearPos, pos, GXFALSE, filter, filterValue);
}

GxShellPolygonHandle GxShellLattice::FindNearestPolygonHighPrecision(double &dist, GxVec3 &nearPos,
                                                                     const GxVec3 &pos, GXBOOL filter,
                                                                     int filterValue) const
{
    return FindNearestPolygonWithPrecisionFlag(dist, nearPos, pos, GXTRUE, filter, filterValue);
}

GxShellPolygonHandle GxShellLattice::FindNearestPolygonWithPrecisionFlag(double &dist, GxVec3 &nearPos,
                                                                         const GxVec3 &pos, GXBOOL highPrecision,
                                                                         GXBOOL filter, int filterValue) const
{
    GxShellPolygonHandle result;
    dist = farDistance;
    long c[3], first, last;
    if (!shl || !StartRings(*this, pos, c, first, last)) {
        return result;
    }
    Best best;
    GxArray<GxVec3, 16> v;
    BeginPolygonVisit();
    auto examine = [&](long x, long y, long z) {
        const GxShellLatticeElem *cell = GetBlock(x, y, z);
        if (!cell) {
            return;
        }
        for (long i = 0; i < cell->plgList.GetN(); ++i) {
            const GxShellPolygonHandle plHd = cell->plgList[i];
            if (filter == GXTRUE) {
                const GxShellPolygon *rec = shl->GetPolygon(plHd);
                if (!rec || rec->freeAttribute4 != filterValue) {
                    continue;
                }
            }
            if (VisitPolygon(plHd) != GXTRUE) {
                continue;
            }
            int n = 0;
            const GxShellVertexHandle *vtx = nullptr;
            GxVec3 nom(0.0, 0.0, 0.0);
            if (shl->GetVertexListOfPolygon(n, vtx, plHd) != GXOK || shl->GetNormalOfPolygon(nom, plHd) != GXOK) {
                continue;
            }
            bool improved = false;
            v.Resize(0);
            GxVec3 mean(0.0, 0.0, 0.0);
            bool readable = true;
            for (int k = 0; k < n && readable; ++k) {
                GxVec3 p;
                readable = shl->GetVertexPosition(p, vtx[k]) == GXOK;
                if (readable) {
                    v.Append(p);
                    mean += p;
                    improved = best.Offer(p, pos) || improved;
                }
            }
            if (!readable) {
                continue;
            }
            mean = mean / static_cast<double>(n);
            // The stored normal need not be of unit length (STL files carry
            // whatever their writer put there); the plane and the inside test
            // take it normalised.
            const bool hasNormal = (nom == GxOrigin()) != GXTRUE;
            GxPlane pln;
            GXRESULT planeOk = GXOK;
            if (highPrecision != GXTRUE && hasNormal) {
                pln.Set(mean, nom);
            } else {
                planeOk = pln.MakeBestFitPlane(v.GetN(), v.GetArray());
            }
            GxVec3 q;
            if (planeOk == GXOK &&
                (highPrecision == GXTRUE ? pln.GetNearestPointHighPrecision(q, pos) : pln.GetNearestPoint(q, pos)) ==
                    GXOK &&
                best.WouldTake(q, pos)) {
                GXSIDE side;
                if (n == 3) {
                    side = GxCheckInsideTriangle3(q, v.GetArray());
                } else if (hasNormal) {
                    GxVec3 unit = nom;
                    unit.Normalize();
                    side = GxCheckInsidePolygon3(q, n, v.GetArray(), unit);
                } else {
                    side = GxCheckInsidePolygon3(q, n, v.GetArray());
                }
                if (side == INSIDE || side == BOUNDARY) {
                    improved = best.Offer(q, pos) || improved;
                }
            }
            for (int k = 0; k < n; ++k) {
                const GxVec3 &a = v[k == 0 ? n - 1 : k - 1];
                const GxVec3 &b = v[k];
                if (GxGetNearestPointOnLine3(q, a, b, pos) == GXOK && GxCheckInBetween3(q, a, b) == GXTRUE) {
                    improved = best.Offer(q, pos) || improved;
                }
            }
            if (improved) {
                result = plHd;
                last = ShrinkLastRing(*this, best.sq, last);
            }
        }
    };
    for (long r = first; r <= last; ++r) {
        ForEachRingBlock(*this, r, c, examine);
    }
    if (best.taken) {
        nearPos = best.at;
        dist = std::sqrt(best.sq);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Nearest edge piece

GXRESULT GxShellLattice::FindNearestEdgePiece(GxShellVertexHandle edVtHd[2], unsigned int &key, double &dist,
                                              GxVec3 &nearPos, const GxVec3 &pos, const GxVec3 &dir) const
{
    edVtHd[0] = GxShellVertexHandle();
    edVtHd[1] = GxShellVertexHandle();
    key = 0x7fffffffu;
    dist = farDistance;
    long c[3], first, last;
    if (!shl || !StartRings(*this, pos, c, first, last)) {
        return GXERR;
    }
    const bool useDir = (dir == GxOrigin()) != GXTRUE;
    const long n[3] = {nBlkX, nBlkY, nBlkZ};
    Best best;
    edgeVisit.Begin();
    auto examine = [&](long x, long y, long z) {
        const GxShellLatticeElem *cell = GetBlock(x, y, z);
        if (!cell) {
            return;
        }
        for (long i = 0; i < cell->edgList.GetN(); ++i) {
            const GxShellLatticeEdgePiece &piece = cell->edgList[i];
            if (!edgeVisit.Visit(shl->GetSearchKey(piece.edVtHd[0]), shl->GetSearchKey(piece.edVtHd[1]))) {
                continue;
            }
            GxVec3 p0, p1;
            if (shl->GetVertexPosition(p0, piece.edVtHd[0]) != GXOK ||
                shl->GetVertexPosition(p1, piece.edVtHd[1]) != GXOK) {
                continue;
            }
            if (useDir) {
                GxVec3 u = p1 - p0;
                if (u.Normalize() != GXOK || std::fabs(u * dir) > 0.707107) {
                    continue;
                }
            }
            bool improved = best.Offer(p0, pos);
            improved = best.Offer(p1, pos) || improved;
            GxVec3 q;
            if (GxGetNearestPointOnLine3(q, p0, p1, pos) == GXOK && GxCheckInBetween3(q, p0, p1) == GXTRUE) {
                improved = best.Offer(q, pos) || improved;
            }
            if (improved) {
                edVtHd[0] = piece.edVtHd[0];
                edVtHd[1] = piece.edVtHd[1];
                key = piece.key;
                last = ShrinkLastRing(*this, best.sq, last);
            }
        }
    };
    // Faces clipped to the grid, each face's blocks in a row.
    static const int fixedAxis[6] = {0, 0, 1, 1, 2, 2};
    static const int sign[6] = {-1, 1, 1, -1, 1, -1};
    static const int outerAxis[6] = {1, 1, 0, 0, 0, 0};
    static const int innerAxis[6] = {2, 2, 2, 2, 1, 1};
    for (long r = first; r <= last; ++r) {
        for (int f = 0; f < 6; ++f) {
            const long fixed = c[fixedAxis[f]] + sign[f] * r;
            if (fixed < 0 || fixed > n[fixedAxis[f]]) {
                continue;
            }
            const int o = outerAxis[f], in = innerAxis[f];
            const long oLo = GxGreater(c[o] - r, 0L), oHi = GxSmaller(c[o] + r, n[o]);
            const long iLo = GxGreater(c[in] - r, 0L), iHi = GxSmaller(c[in] + r, n[in]);
            for (long s = oLo; s <= oHi; ++s) {
                for (long t = iLo; t <= iHi; ++t) {
                    long b[3];
                    b[fixedAxis[f]] = fixed;
                    b[o] = s;
                    b[in] = t;
                    examine(b[0], b[1], b[2]);
                }
            }
        }
    }
    if (edVtHd[0] == GxShellVertexHandle()) {
        return GXERR;
    }
    nearPos = best.at;
    dist = std::sqrt(best.sq);
    return GXOK;
}

GxShell::Edge GxShellLattice::FindNearestEdgePiece(unsigned int &key, double &dist, GxVec3 &nearPos,
                                                   const GxVec3 &pos, const GxVec3 &dir) const
{
    GxShell::Edge edge;
    if (FindNearestEdgePiece(edge.edVtHd, key, dist, nearPos, pos, dir) != GXOK) {
        edge.edVtHd[0] = GxShellVertexHandle();
        edge.edVtHd[1] = GxShellVertexHandle();
    }
    return edge;
}

// ---------------------------------------------------------------------------
// Edge-piece lists

GXRESULT GxShellLattice::MakeEdgePieceListByBoundingBox(GxArray<GxShellVertexHandle, 16> &vtHdList,
                                                        GxArray<unsigned int, 16> &keyList, const GxVec3 &p1,
                                                        const GxVec3 &p2) const
{
    const GxVec3 ends[2] = {p1, p2};
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, 2, ends);
    vtHdList.Resize(0);
    keyList.Resize(0);
    int x0, y0, z0, x1, y1, z1;
    if (!shl || GetBlockIndexAutoBound(x0, y0, z0, lo) != GXOK || GetBlockIndexAutoBound(x1, y1, z1, hi) != GXOK) {
        return GXERR;
    }
    edgeVisit.Begin();
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            for (int z = z0; z <= z1; ++z) {
                const GxShellLatticeElem *cell = GetBlock(x, y, z);
                if (!cell) {
                    GxErrOut("GxShellLattice::MakeEdgePieceListByBoundingBox()\n");
                    GxErrOut("  Internal Error(1)\n");
                    return GXERR;
                }
                for (long i = 0; i < cell->edgList.GetN(); ++i) {
                    const GxShellLatticeEdgePiece &piece = cell->edgList[i];
                    if (edgeVisit.Visit(shl->GetSearchKey(piece.edVtHd[0]), shl->GetSearchKey(piece.edVtHd[1]))) {
                        vtHdList.Add(2, piece.edVtHd);
                        keyList.Append(piece.key);
                    }
                }
            }
        }
    }
    return GXOK;
}

GXRESULT GxShellLattice::MakeEdgePieceListByPointAndBlockDistance(GxArray<GxShellVertexHandle, 16> &vtHdList,
                                                                  GxArray<unsigned int, 16> &keyList, long &nCell,
                                                                  const GxVec3 &pos, int d) const
{
    vtHdList.CleanUp();
    keyList.CleanUp();
    nCell = 0;
    int bx, by, bz;
    if (GetBlockIndex(bx, by, bz, pos) != GXOK) {
        return GXERR;
    }
    auto take = [&](long x, long y, long z) {
        const GxShellLatticeElem *cell = GetBlock(x, y, z);
        if (!cell) {
            return;
        }
        ++nCell;
        for (long i = 0; i < cell->edgList.GetN(); ++i) {
            vtHdList.Add(2, cell->edgList[i].edVtHd);
            keyList.Append(cell->edgList[i].key);
        }
    };
    if (d < 1) {
        take(bx, by, bz);
        return GXOK;
    }
    const long r = d;
    for (long x = bx - r; x <= bx + r; ++x) {
        for (long y = by - r; y <= by + r; ++y) {
            take(x, y, bz - r);
            take(x, y, bz + r);
        }
    }
    for (long z = bz - r + 1; z <= bz + r - 1; ++z) {
        for (long x = bx - r; x <= bx + r; ++x) {
            take(x, by - r, z);
            take(x, by + r, z);
        }
    }
    for (long z = bz - r + 1; z <= bz + r - 1; ++z) {
        for (long y = by - r + 1; y <= by + r - 1; ++y) {
            take(bx - r, y, z);
            take(bx + r, y, z);
        }
    }
    return GXOK;
}
