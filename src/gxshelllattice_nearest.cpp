// gxshelllattice_nearest.cpp -- proximity queries over the lattice: the
// polygon and the edge piece nearest to a point, found ring by ring around
// the point's block until no unvisited ring can hold anything nearer, and
// the edge pieces registered in a box or at a block distance.
#include "gxshelllattice.h"

#include <climits>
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
// Index range [lo, hi] of the blocks along axis k whose slab lies within
// reach of p (a block or two more, never fewer).
void SlabRange(const GxShellLattice &lat, int k, double p, double reach, long &lo, long &hi)
{
    const double d = lat.GetBlockDimension()[k];
    const double a = std::floor((p - reach - lat.min[k]) / d) - 1.0;
    const double b = std::floor((p + reach - lat.min[k]) / d) + 1.0;
    lo = a > -farthestBlock ? static_cast<long>(a) : -static_cast<long>(farthestBlock);
    hi = b < farthestBlock ? static_cast<long>(b) : static_cast<long>(farthestBlock);
}

// The blocks of ring r around c in the order of the nearest-polygon search:
// a, b from -r to r, six faces per (a, b). Blocks beyond the grid, and
// blocks whose box lies farther than the square root of limitSq from pos,
// are left out; the order of the others does not change.
template <class Visit>
void ForEachRingBlock(const GxShellLattice &lat, long r, const long c[3], const GxVec3 &pos, double limitSq,
                      Visit visit)
{
    if (r == 0) {
        visit(c[0], c[1], c[2]);
        return;
    }
    const long n[3] = {lat.nBlkX, lat.nBlkY, lat.nBlkZ};
    // Per axis, the blocks within reach of pos (all when nothing is taken).
    long near[3][2];
    const bool bounded = limitSq < farDistance;
    for (int k = 0; k < 3; ++k) {
        if (bounded) {
            SlabRange(lat, k, pos[k], std::sqrt(limitSq), near[k][0], near[k][1]);
        } else {
            near[k][0] = 0;
            near[k][1] = n[k];
        }
    }
    // face: fixed axis, its sign, the axes of a and b.
    static const int fixedAxis[6] = {0, 0, 1, 1, 2, 2};
    static const int sign[6] = {-1, 1, 1, -1, 1, -1};
    static const int aAxis[6] = {1, 1, 0, 0, 0, 0};
    static const int bAxis[6] = {2, 2, 2, 2, 1, 1};
    bool valid[6];
    long aLo[6], aHi[6], bLo[6], bHi[6];
    long aMin = r + 1, aMax = -r - 1;
    for (int f = 0; f < 6; ++f) {
        const int fa = fixedAxis[f], ka = aAxis[f], kb = bAxis[f];
        const long fixed = c[fa] + sign[f] * r;
        aLo[f] = GxGreatestOf(-r, -c[ka], near[ka][0] - c[ka]);
        aHi[f] = GxSmaller(GxSmaller(r, n[ka] - c[ka]), near[ka][1] - c[ka]);
        bLo[f] = GxGreatestOf(-r, -c[kb], near[kb][0] - c[kb]);
        bHi[f] = GxSmaller(GxSmaller(r, n[kb] - c[kb]), near[kb][1] - c[kb]);
        valid[f] = fixed >= 0 && fixed <= n[fa] && fixed >= near[fa][0] && fixed <= near[fa][1] && aLo[f] <= aHi[f] &&
                   bLo[f] <= bHi[f];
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

// Squared distance from p to the box of block (x, y, z). A polygon's
// nearest point to p lies in a block the polygon is registered in, so a
// block farther than the best candidate can hold nothing that would be
// taken there; its polygons are met again in the nearer blocks they cross.
double BlockSquareDistance(const GxShellLattice &lat, long x, long y, long z, const GxVec3 &p)
{
    GxVec3 lo, hi;
    lat.GetBlockRange(lo, hi, x, y, z);
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double d = p[k] < lo[k] ? lo[k] - p[k] : (p[k] > hi[k] ? p[k] - hi[k] : 0.0);
        s += d * d;
    }
    return s;
}

// Squared distance from p to the box of the points, widened by GxTolerance.
double PointsSquareDistance(const GxArray<GxVec3, 16> &v, const GxVec3 &p)
{
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        double lo = v[0][k], hi = v[0][k];
        for (long i = 1; i < v.GetN(); ++i) {
            lo = GxSmaller(lo, v[i][k]);
            hi = GxGreater(hi, v[i][k]);
        }
        lo -= GxTolerance;
        hi += GxTolerance;
        const double d = p[k] < lo ? lo - p[k] : (p[k] > hi ? p[k] - hi : 0.0);
        s += d * d;
    }
    return s;
}

// Squared distance from p to a kept polygon box widened by GxTolerance.
double KeptBoxSquareDistance(const GxShellLatticePolygonBox &box, const GxVec3 &p)
{
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double lo = box.lo[k] - GxTolerance, hi = box.hi[k] + GxTolerance;
        const double d = p[k] < lo ? lo - p[k] : (p[k] > hi ? p[k] - hi : 0.0);
        s += d * d;
    }
    return s;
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
// Empty rings

long GxShellLattice::EmptyRingsAround(long x, long y, long z) const
{
    const long nx = nBlkX + 1, ny = nBlkY + 1, nz = nBlkZ + 1;
    if (emptyRingsValid != GXTRUE) {
        // Chebyshev distance to the nearest cell with polygons: a search in
        // breadth over the 26 neighbours from every such cell at once.
        const std::size_t total = static_cast<std::size_t>(nx * ny * nz);
        emptyRings.assign(total, INT_MAX);
        std::vector<long> queue;
        for (long k = 0; k < nx * ny * nz; ++k) {
            if (blocks[k].plgList.GetN() > 0) {
                emptyRings[static_cast<std::size_t>(k)] = 0;
                queue.push_back(k);
            }
        }
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const long k = queue[head];
            const long qx = k % nx, qy = (k / nx) % ny, qz = k / (nx * ny);
            const int next = emptyRings[static_cast<std::size_t>(k)] + 1;
            for (long dz = -1; dz <= 1; ++dz) {
                for (long dy = -1; dy <= 1; ++dy) {
                    for (long dx = -1; dx <= 1; ++dx) {
                        const long ax = qx + dx, ay = qy + dy, az = qz + dz;
                        if (ax < 0 || ay < 0 || az < 0 || ax >= nx || ay >= ny || az >= nz) {
                            continue;
                        }
                        const std::size_t at = static_cast<std::size_t>(ax + nx * (ay + ny * az));
                        if (emptyRings[at] > next) {
                            emptyRings[at] = next;
                            queue.push_back(static_cast<long>(at));
                        }
                    }
                }
            }
        }
        emptyRingsValid = GXTRUE;
    }
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        return 0;
    }
    return emptyRings[static_cast<std::size_t>(x + nx * (y + ny * z))];
}

// ---------------------------------------------------------------------------
// Kept polygon boxes

void GxShellLattice::KeepPolygonBox(std::size_t slot, GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const
{
    const unsigned int key = shl->GetSearchKey(plHd);
    if (key == 0 || key == GXNULLHASHKEY || v.GetN() < 1) {
        return;
    }
    if (slot >= rayPolygonBox.size()) {
        // Once per lattice: room for every polygon slot at once.
        rayPolygonBox.resize(GxGreater(slot + 1, plgVisitStamp.size()),
                             GxShellLatticePolygonBox{0, {0, 0, 0}, {0, 0, 0}});
    }
    rayPolygonBox[slot] = gxshelllattice_detail::PolygonBox(key, v.GetN(), v.GetArray());
}

// ---------------------------------------------------------------------------
// Nearest polygon

GxShellPolygonHandle GxShellLattice::FindNearestPolygon(double &dist, GxVec3 &nearPos, const GxVec3 &pos, GXBOOL filter,
                                                        int filterValue) const
{
    return FindNearestPolygonWithPrecisionFlag(dist, nearPos, pos, GXFALSE, filter, filterValue);
}

GxShellPolygonHandle GxShellLattice::FindNearestPolygonHighPrecision(double &dist, GxVec3 &nearPos, const GxVec3 &pos,
                                                                     GXBOOL filter, int filterValue) const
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
    // Brings the empty-ring counts up to date; examine reads them directly.
    const long around = EmptyRingsAround(c[0], c[1], c[2]);
    const long nx = nBlkX + 1, ny = nBlkY + 1, nz = nBlkZ + 1;
    auto examine = [&](long x, long y, long z) {
        // The distance test needs only the block's index, so it comes before
        // the block's record is read: most blocks of the outer rings fail it,
        // and reading their records costs a cache miss each.
        if (best.taken && BlockSquareDistance(*this, x, y, z, pos) > best.sq) {
            return;
        }
        // The empty-ring counts are a compact picture of which blocks hold
        // polygons (zero exactly there); empty blocks are passed over
        // without touching their records.
        if (x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz &&
            emptyRings[static_cast<std::size_t>(x + nx * (y + ny * z))] != 0) {
            return;
        }
        const GxShellLatticeElem *cell = GetBlock(x, y, z);
        if (!cell || cell->plgList.GetN() == 0) {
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
            // Every candidate of a polygon lies in its box (within the
            // tolerance of the inside and between tests): a box farther than
            // the best so far gives nothing that would be taken. The boxes
            // are kept per polygon slot, shared with the first-hit search.
            const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
            const bool kept = slot < rayPolygonBox.size() && rayPolygonBox[slot].key != 0;
            if (kept && best.taken && KeptBoxSquareDistance(rayPolygonBox[slot], pos) > best.sq) {
                continue;
            }
            int n = 0;
            const GxShellVertexHandle *vtx = nullptr;
            GxVec3 nom(0.0, 0.0, 0.0);
            if (shl->GetVertexListOfPolygon(n, vtx, plHd) != GXOK || shl->GetNormalOfPolygon(nom, plHd) != GXOK) {
                continue;
            }
            v.Resize(0);
            bool readable = true;
            for (int k = 0; k < n && readable; ++k) {
                GxVec3 p;
                readable = shl->GetVertexPosition(p, vtx[k]) == GXOK;
                v.Append(p);
            }
            if (!readable) {
                continue;
            }
            if (!kept) {
                KeepPolygonBox(slot, plHd, v);
            }
            if (best.taken && PointsSquareDistance(v, pos) > best.sq) {
                continue;
            }
            bool improved = false;
            GxVec3 mean(0.0, 0.0, 0.0);
            for (int k = 0; k < n; ++k) {
                mean += v[k];
                improved = best.Offer(v[k], pos) || improved;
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
    // Rings nearer than the closest cell holding polygons are empty.
    if (first == 0) {
        first = around;
    }
    for (long r = first; r <= last; ++r) {
        ForEachRingBlock(*this, r, c, pos, best.taken ? best.sq : farDistance, examine);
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

GxShell::Edge GxShellLattice::FindNearestEdgePiece(unsigned int &key, double &dist, GxVec3 &nearPos, const GxVec3 &pos,
                                                   const GxVec3 &dir) const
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
