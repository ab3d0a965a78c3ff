// gxshelllattice_nearest.cpp -- proximity queries over the lattice: the
// polygon and the edge piece nearest to a point, found ring by ring around
// the point's block until no unvisited ring can hold anything nearer (the
// polygon by a nearest-first pass, through the lattice's polygon tree where
// it has one, that falls back on the ring order only to settle exact ties),
// and the edge pieces registered in a box or at a block distance.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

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

// The linear index of block (x, y, z) of the grid (extra layer included).
std::size_t LinearIndex(const GxShellLattice &lat, long x, long y, long z)
{
    return static_cast<std::size_t>(
        lat.GetLinearIndex(GxVec3i(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z))));
}

// The bits of word w of a bit picture that stand for indices lo..hi
// (0 <= lo <= hi).
std::uint64_t WordWithin(long w, long lo, long hi)
{
    std::uint64_t mask = ~std::uint64_t(0);
    if (w == lo / 64) {
        mask &= ~std::uint64_t(0) << (lo % 64);
    }
    if (w == hi / 64 && hi % 64 != 63) {
        mask &= (std::uint64_t(1) << (hi % 64 + 1)) - 1;
    }
    return mask;
}

// Squared distance from coordinate p to the interval [lo, hi].
double GapSquare(double p, double lo, double hi)
{
    const double d = p < lo ? lo - p : (p > hi ? p - hi : 0.0);
    return d * d;
}

// Squared distance from coordinate p to the slab of blocks i along axis k.
double AxisSquareDistance(const GxShellLattice &lat, int k, long i, double p)
{
    const double dim = lat.GetBlockDimension()[k];
    const double lo = lat.min[k] + static_cast<double>(i) * dim;
    return GapSquare(p, lo, lo + dim);
}

// Squared distance from p to the box of block (x, y, z). A polygon's
// nearest point to p lies in a block the polygon is registered in, so a
// block farther than the best candidate can hold nothing that would be
// taken there; its polygons are met again in the nearer blocks they cross.
double BlockSquareDistance(const GxShellLattice &lat, long x, long y, long z, const GxVec3 &p)
{
    return AxisSquareDistance(lat, 0, x, p[0]) + AxisSquareDistance(lat, 1, y, p[1]) +
           AxisSquareDistance(lat, 2, z, p[2]);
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
        s += GapSquare(p[k], lo - GxTolerance, hi + GxTolerance);
    }
    return s;
}

// Squared distance from p to a kept polygon box widened by GxTolerance
// (a box with lo and hi of three floats each).
template <class Box>
double BoxSquareDistance(const Box &box, const GxVec3 &p)
{
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
        s += GapSquare(p[k], box.lo[k] - GxTolerance, box.hi[k] + GxTolerance);
    }
    return s;
}

// Squared distance from p to the triangle (a, b, c) with area: the nearest
// point lies in the region of a corner, of an edge or of the face, told
// apart by the projections of p on the edges.
double TriangleSquareDistance(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    const GxVec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab * ap, d2 = ac * ap;
    if (d1 <= 0.0 && d2 <= 0.0) {
        return ap.GetSquareLength();
    }
    const GxVec3 bp = p - b;
    const double d3 = ab * bp, d4 = ac * bp;
    if (d3 >= 0.0 && d4 <= d3) {
        return bp.GetSquareLength();
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        return (a + (d1 / (d1 - d3)) * ab - p).GetSquareLength();
    }
    const GxVec3 cp = p - c;
    const double d5 = ab * cp, d6 = ac * cp;
    if (d6 >= 0.0 && d5 <= d6) {
        return cp.GetSquareLength();
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        return (a + (d2 / (d2 - d6)) * ac - p).GetSquareLength();
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        return (b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b) - p).GetSquareLength();
    }
    const double den = va + vb + vc;
    return (a + (vb / den) * ab + (vc / den) * ac - p).GetSquareLength();
}

// What the bounds below need of a triangle's corners alone: its longest
// edge (negative for a sliver, whose distances cannot be bounded) and its
// largest corner coordinate in magnitude.
struct TriangleShape {
    double edge, cornerScale;
};

TriangleShape ShapeOf(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c)
{
    const GxVec3 ab = b - a, ac = c - a, bc = c - b;
    const double edgeSq = GxGreatestOf(ab.GetSquareLength(), ac.GetSquareLength(), bc.GetSquareLength());
    TriangleShape shape{(ab ^ ac).GetSquareLength() >= 1e-4 * edgeSq * edgeSq ? std::sqrt(edgeSq) : -1.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        shape.cornerScale =
            GxGreatestOf(shape.cornerScale, std::fabs(a[k]), GxGreater(std::fabs(b[k]), std::fabs(c[k])));
    }
    return shape;
}

// A margin far above the rounding of a distance d measured from p to a
// figure of corners of the given largest coordinate, which may each lie up
// to slack times that coordinate away from the given ones.
double RoundingMargin(const GxVec3 &p, double cornerScale, double slack, double d)
{
    const double scale = GxGreatestOf(cornerScale, std::fabs(p[0]), GxGreater(std::fabs(p[1]), std::fabs(p[2])));
    return (1e-9 + 2.0 * slack) * (scale + d);
}

// A lower bound of the distance from p to any point on the triangle
// (a, b, c) of the given shape or within GxTolerance of it, whose corners
// may each lie up to slack times the largest coordinate away from the given
// ones; negative when the rounding of the distance cannot be bounded (a
// sliver, or p far beyond the triangle's size). The margin is far above
// that rounding.
double TriangleReach(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b, const GxVec3 &c, const TriangleShape &shape,
                     double slack)
{
    if (!(shape.edge >= 0.0)) {
        return -1.0;
    }
    const double d = std::sqrt(TriangleSquareDistance(p, a, b, c));
    if (!(d <= 1e6 * shape.edge)) {
        return -1.0;
    }
    return d - GxTolerance - RoundingMargin(p, shape.cornerScale, slack, d);
}

// A lower bound of the distance from p to the foot of p on the plane
// through the mean of the corners a, b, c with the stored normal nom, as
// the nearest-polygon search finds that foot, when the corners may each lie
// up to slack times the largest coordinate away from the given ones;
// negative when the plane would not be set without a message.
double PlaneFootReach(const GxVec3 &p, const GxVec3 &a, const GxVec3 &b, const GxVec3 &c, const GxVec3 &nom,
                      double cornerScale, double slack)
{
    GxPlane plane;
    plane.SetNormal(nom);
    const GxVec3 &n = plane.GetNormal();
    if (n.IsNormalized() != GXTRUE) {
        return -1.0;
    }
    const double d = std::fabs((p - (a + b + c) / 3.0) * n) * n.GetLength();
    return d - RoundingMargin(p, cornerScale, slack, d);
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
    gxshelllattice_detail::Scratch &s = *scratch;
    if (s.emptyRingsValid != GXTRUE) {
        // Chebyshev distance to the nearest cell with polygons: a search in
        // breadth over the 26 neighbours from every such cell at once.
        const std::size_t total = static_cast<std::size_t>(nx * ny * nz);
        s.emptyRings.assign(total, INT_MAX);
        s.nonEmptyRowWords = (nx + 63) / 64;
        s.nonEmptyBits.assign(static_cast<std::size_t>(ny * nz * s.nonEmptyRowWords), 0u);
        s.nonEmptyColumnWords = (ny + 63) / 64;
        s.nonEmptyColumnBits.assign(static_cast<std::size_t>(nx * nz * s.nonEmptyColumnWords), 0u);
        std::vector<long> queue;
        std::size_t entries = 0;
        for (long k = 0; k < nx * ny * nz; ++k) {
            entries += static_cast<std::size_t>(blocks[k].plgList.GetN());
            if (blocks[k].plgList.GetN() > 0) {
                s.emptyRings[static_cast<std::size_t>(k)] = 0;
                queue.push_back(k);
                const long row = k / nx, x = k % nx, y = row % ny, z = row / ny;
                const std::uint64_t xBit = std::uint64_t(1) << (x % 64), yBit = std::uint64_t(1) << (y % 64);
                s.nonEmptyBits[static_cast<std::size_t>(row * s.nonEmptyRowWords + x / 64)] |= xBit;
                s.nonEmptyColumnBits[static_cast<std::size_t>((z * nx + x) * s.nonEmptyColumnWords + y / 64)] |= yBit;
            }
        }
        // A ring holds no more cells with polygons than there are, nor more
        // cells than the grid's surface: the nearest-polygon search's queue
        // needs no more room than that.
        const std::size_t surface = static_cast<std::size_t>(2 * (nx * ny + ny * nz + nz * nx));
        s.nearestQueue.reserve(GxSmaller(queue.size(), surface));
        // Room for a run of boxes per block with polygons (its whole box
        // and an entry per polygon) and a quarter more, so that runs made
        // again after edits rarely make the pool grow.
        const std::size_t pooled = entries + queue.size();
        s.nearBoxes.reserve(pooled + pooled / 4 + 64);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const long k = queue[head];
            const long qx = k % nx, qy = (k / nx) % ny, qz = k / (nx * ny);
            const int next = s.emptyRings[static_cast<std::size_t>(k)] + 1;
            for (long dz = -1; dz <= 1; ++dz) {
                for (long dy = -1; dy <= 1; ++dy) {
                    for (long dx = -1; dx <= 1; ++dx) {
                        const long ax = qx + dx, ay = qy + dy, az = qz + dz;
                        if (ax < 0 || ay < 0 || az < 0 || ax >= nx || ay >= ny || az >= nz) {
                            continue;
                        }
                        const std::size_t at = static_cast<std::size_t>(ax + nx * (ay + ny * az));
                        if (s.emptyRings[at] > next) {
                            s.emptyRings[at] = next;
                            queue.push_back(static_cast<long>(at));
                        }
                    }
                }
            }
        }
        s.emptyRingsValid = GXTRUE;
    }
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        return 0;
    }
    return s.emptyRings[static_cast<std::size_t>(x + nx * (y + ny * z))];
}

// ---------------------------------------------------------------------------
// Kept polygon boxes

void GxShellLattice::KeepPolygonBox(std::size_t slot, GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const
{
    const unsigned int key = shl->GetSearchKey(plHd);
    if (key == 0 || key == GXNULLHASHKEY || v.GetN() < 1) {
        return;
    }
    std::vector<GxShellLatticePolygonBox> &rayPolygonBox = scratch->rayPolygonBox;
    if (slot >= rayPolygonBox.size()) {
        // Once per lattice: room for every polygon slot at once.
        rayPolygonBox.resize(GxGreater(slot + 1, plgVisitStamp.size()),
                             GxShellLatticePolygonBox{0, {0, 0, 0}, {0, 0, 0}});
    }
    rayPolygonBox[slot] = gxshelllattice_detail::PolygonBox(key, v.GetN(), v.GetArray());
}

void GxShellLattice::KeepTriangle(std::size_t slot, GxShellPolygonHandle plHd, const GxArray<GxVec3, 16> &v) const
{
    const unsigned int key = shl->GetSearchKey(plHd);
    if (v.GetN() != 3 || key == 0 || key == GXNULLHASHKEY) {
        return;
    }
    std::vector<GxShellLatticeKeptTriangle> &nearTriangle = scratch->nearTriangle;
    if (slot >= nearTriangle.size()) {
        // Once per lattice: room for every polygon slot at once.
        nearTriangle.resize(GxGreater(slot + 1, plgVisitStamp.size()), GxShellLatticeKeptTriangle{0, {}, 0.0, 0.0});
    }
    GxShellLatticeKeptTriangle &t = nearTriangle[slot];
    t.key = key;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            t.p[i][k] = static_cast<float>(v[i][k]);
        }
    }
    const TriangleShape shape =
        ShapeOf(GxVec3(t.p[0][0], t.p[0][1], t.p[0][2]), GxVec3(t.p[1][0], t.p[1][1], t.p[1][2]),
                GxVec3(t.p[2][0], t.p[2][1], t.p[2][2]));
    t.edge = shape.edge;
    t.cornerScale = shape.cornerScale;
}

const gxshelllattice_detail::BoxRun &gxshelllattice_detail::Scratch::NearBoxRun(const GxShellLattice &lat,
                                                                                std::size_t block)
{
    static const FloatBox unknown = {{-INFINITY, -INFINITY, -INFINITY}, {INFINITY, INFINITY, INFINITY}};
    const std::size_t nBlock = static_cast<std::size_t>((lat.nBlkX + 1) * (lat.nBlkY + 1) * (lat.nBlkZ + 1));
    if (nearBoxRun.size() != nBlock) {
        nearBoxRun.assign(nBlock, BoxRun{0, 0, 0, 0});
    }
    if (nearBoxPoolEpoch != nearBoxEpoch) {
        // Every run in the pool is stale.
        nearBoxes.clear();
        nearBoxPoolEpoch = nearBoxEpoch;
    }
    BoxRun &run = nearBoxRun[block];
    if (run.epoch == nearBoxEpoch && run.unknown == 0) {
        return run;
    }
    const GxShellLatticeElem &cell = lat.blocks[block];
    const long n = cell.plgList.GetN();
    if (run.epoch != nearBoxEpoch) {
        run = BoxRun{static_cast<std::uint32_t>(nearBoxes.size()), static_cast<std::int32_t>(n), 0, nearBoxEpoch};
        nearBoxes.resize(nearBoxes.size() + 1 + static_cast<std::size_t>(n));
    }
    RunEntry *entry = nearBoxes.data() + run.at + 1;
    FloatBox all = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    run.unknown = 0;
    for (long i = 0; i < n; ++i) {
        entry[i].plHd = cell.plgList[i];
        const std::size_t slot = static_cast<std::size_t>(entry[i].plHd.GetRawIndex());
        if (slot < rayPolygonBox.size() && rayPolygonBox[slot].key != 0) {
            const GxShellLatticePolygonBox &kept = rayPolygonBox[slot];
            entry[i].box = FloatBox{{kept.lo[0], kept.lo[1], kept.lo[2]}, {kept.hi[0], kept.hi[1], kept.hi[2]}};
        } else {
            entry[i].box = unknown;
            ++run.unknown;
        }
        for (int k = 0; k < 3; ++k) {
            all.lo[k] = GxSmaller(all.lo[k], entry[i].box.lo[k]);
            all.hi[k] = GxGreater(all.hi[k], entry[i].box.hi[k]);
        }
    }
    // The whole run's box lets a search pass over the block only when every
    // box in it is known (and there is one).
    nearBoxes[run.at] = RunEntry{n > 0 && run.unknown == 0 ? all : unknown, GxShellPolygonHandle()};
    return run;
}

// ---------------------------------------------------------------------------
// Nearest polygon

namespace gxshelllattice_detail {

// One nearest-polygon query. Its answer is the polygon first met, in the
// ring order of the search, among those whose candidate points come
// nearest; the order decides only when several come exactly as near. So
// the query first looks for the nearest distance taking the nearer blocks
// and polygons of each ring first, which measures few polygons, and counts
// the polygons that reach it: when one alone does, it is the answer
// whatever the order. When several do, the first block in ring order that
// lists any of them decides, provided it lies no farther than the nearest
// distance (the ring-order search then cannot have passed it over);
// otherwise the query runs again in ring order. Both searches pass over
// blocks, boxes and triangles that lie farther than the best so far: they
// hold nothing that would be taken, so the answer does not depend on it.
// The nearest-first pass goes through the polygon tree when the lattice has
// made one: which polygons it measures then differs, but nothing it
// measures prints, and the nearest distance and the polygons reaching it
// are the same (see gxshelllattice_neartree.cpp).
class NearestPolygonSearch {
public:
    NearestPolygonSearch(const GxShellLattice &lat, const GxVec3 &pos, GXBOOL highPrecision, GXBOOL filter,
                         int filterValue)
        : lat(lat), scratch(*lat.scratch), pos(pos), highPrecision(highPrecision == GXTRUE),
          trustNormals(lat.shl && lat.shl->TrustPolygonNormal() == GXTRUE), filter(filter == GXTRUE),
          filterValue(filterValue)
    {
    }
    // The answer of GxShellLattice::FindNearestPolygonWithPrecisionFlag.
    GxShellPolygonHandle Run(double &dist, GxVec3 &nearPos);

private:
    const GxShellLattice &lat;
    // The lattice's scratch storage, bound once per query.
    Scratch &scratch;
    const GxVec3 pos;
    const bool highPrecision;
    // Whether stored normals are read at all: only when the shell trusts
    // them (STL files often carry wrong ones, whose planes would give feet
    // on no face); otherwise every polygon is measured as one without a
    // stored normal, on its own plane.
    const bool trustNormals;
    const bool filter;
    const int filterValue;
    // The point's block, the first and the last ring still to search.
    long c[3] = {0, 0, 0}, first = 0, last = 0;
    Best best;
    GxShellPolygonHandle result;
    // The corners and the stored normal (zero when not trusted) of the
    // polygon read last, and the foot of pos on its plane when there is
    // one.
    GxArray<GxVec3, 16> v;
    GxVec3 nom;
    GxVec3 foot;
    bool hasFoot = false, footKnown = false;
    // The polygons of the nearest-first pass reaching its best, each with
    // its first point there, while there are at most maxTies of them.
    static const int maxTies = 32;
    struct Tie {
        GxShellPolygonHandle plHd;
        GxVec3 at;
    } tie[maxTies];
    int nTie = 0;

    // While the tree pass runs: its entries were passed by their kept
    // corners, which bound every candidate of its triangles (their feet on
    // the stored normals' planes lie within the tolerance of them).
    bool treePass = false;

    bool HasNormal() const { return !GxIsZeroDirection(nom); }
    bool Admit(GxShellPolygonHandle plHd) const;
    bool ReadPolygon(GxShellPolygonHandle plHd, double limitSq, bool boxWithin);
    bool PlaneFoot(GxVec3 &q) const;
    bool OfferCandidates(Best &b);
    bool TriangleBeyond(double limitSq);
    bool KeptTriangleBeyond(std::size_t slot, GxShellPolygonHandle plHd, double limitSq) const;
    double KeptCornersReach(const GxShellLatticeKeptTriangle &t) const;
    // Computes the foot for the polygon in v unless it is known.
    void FindFoot()
    {
        if (!footKnown) {
            hasFoot = PlaneFoot(foot);
            footKnown = true;
        }
    }
    bool HoldsPolygons(long x, long y, long z) const;
    void ExamineInRingOrder(long x, long y, long z);
    void SearchInRingOrder();
    void SkipEmptyRings();
    void SearchNearestFirst();
    void SearchTree(const NearTree &tree);
    void MeasureLeaf(const NearTree &tree, const NearTreeNode &leaf, double reach);
    bool Passes(GxShellPolygonHandle plHd) const;
    void GatherRing(long r, double limitSq);
    void GatherRow(long y, long z, long x0, long x1, double ySq, double zSq, double limitSq);
    void GatherRingRow(long r, long y, long z, double zSq, const long lo[3], const long hi[3], double limitSq);
    void GatherBlock(long x, long y, long z, double ySq, double zSq, double limitSq);
    void MeasureNearestFirst(GxShellPolygonHandle plHd, bool boxWithin);
    void MeasureBlockNearestFirst(const gxshelllattice_detail::BoxRun &run);
    void FetchAhead(GxShellPolygonHandle plHd) const;
    void FetchBlockAhead(const gxshelllattice_detail::NearestQueueItem &item) const;
    bool SettleTie();
    void RingOrderKey(long key[4], long x, long y, long z) const;
};

} // namespace gxshelllattice_detail

using gxshelllattice_detail::NearestPolygonSearch;
using gxshelllattice_detail::NearTree;
using gxshelllattice_detail::NearTreeNode;

namespace {

// The squared distance below which a polygon or block is worth a look in the
// nearest-first pass: the best so far widened by GxTolerance, so that a
// polygon reaching the best within the tolerance of the tests that place
// its candidates is still met and counted.
double Widened(double bestSq)
{
    const double l = std::sqrt(bestSq) + GxTolerance;
    return l * l;
}

// The order of the nearest-first queue: a heap with the nearest on top (an
// object, so that the heap's steps inline it).
struct FartherItem {
    bool operator()(const gxshelllattice_detail::NearestQueueItem &a,
                    const gxshelllattice_detail::NearestQueueItem &b) const
    {
        return a.sq > b.sq;
    }
};
const FartherItem Farther;

} // namespace

// Whether the polygon takes part: it passes the filter and is met for the
// first time (it is marked as met then).
bool NearestPolygonSearch::Admit(GxShellPolygonHandle plHd) const
{
    return Passes(plHd) && lat.VisitPolygon(plHd) == GXTRUE;
}

// Whether the polygon passes the filter.
bool NearestPolygonSearch::Passes(GxShellPolygonHandle plHd) const
{
    if (!filter) {
        return true;
    }
    const GxShellPolygon *rec = lat.shl->GetPolygon(plHd);
    return rec && rec->freeAttribute4 == filterValue;
}

// Whether the polygon is to be measured: neither its kept box nor the box
// of its corners lies farther than limitSq (no bound while nothing is
// taken), nor, for a triangle, the triangle itself. Its corners and normal
// (the zero vector when the shell does not trust its normals) are then in v
// and nom.
bool NearestPolygonSearch::ReadPolygon(GxShellPolygonHandle plHd, double limitSq, bool boxWithin)
{
    const GxShell &shl = *lat.shl;
    // Every candidate of a polygon lies in its box (within the tolerance of
    // the inside and between tests): a box farther than the limit gives
    // nothing that would be taken. The boxes are kept per polygon slot,
    // shared with the first-hit search; boxWithin tells that the caller
    // found the kept box within the limit.
    const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
    const bool kept = boxWithin || (slot < scratch.rayPolygonBox.size() && scratch.rayPolygonBox[slot].key != 0);
    if (kept && !boxWithin && best.taken && BoxSquareDistance(scratch.rayPolygonBox[slot], pos) > limitSq) {
        return false;
    }
    if (best.taken && !treePass && KeptTriangleBeyond(slot, plHd, limitSq)) {
        return false;
    }
    int n = 0;
    const GxShellVertexHandle *vtx = nullptr;
    nom = GxVec3(0.0, 0.0, 0.0);
    if (shl.GetVertexListOfPolygon(n, vtx, plHd) != GXOK ||
        (trustNormals && shl.GetNormalOfPolygon(nom, plHd) != GXOK)) {
        return false;
    }
    v.Resize(0);
    for (int k = 0; k < n; ++k) {
        GxVec3 p;
        if (shl.GetVertexPosition(p, vtx[k]) != GXOK) {
            return false;
        }
        v.Append(p);
    }
    if (!kept) {
        lat.KeepPolygonBox(slot, plHd, v);
    }
    if (slot >= scratch.nearTriangle.size() || scratch.nearTriangle[slot].key == 0) {
        lat.KeepTriangle(slot, plHd, v);
    }
    if (best.taken && PointsSquareDistance(v, pos) > limitSq) {
        return false;
    }
    footKnown = false;
    // A triangle is cheaply bounded more tightly than by its box.
    return !best.taken || n != 3 || !TriangleBeyond(limitSq);
}

// The foot of pos on the plane of the polygon in v: the plane through the
// corners' mean with the stored normal, or the plane fitted to the corners
// with high precision or without a normal. False when there is none.
bool NearestPolygonSearch::PlaneFoot(GxVec3 &q) const
{
    const long n = v.GetN();
    GxVec3 mean(0.0, 0.0, 0.0);
    for (long k = 0; k < n; ++k) {
        mean += v[k];
    }
    mean = mean / static_cast<double>(n);
    GxPlane pln;
    if (!highPrecision && HasNormal()) {
        pln.Set(mean, nom);
    } else if (pln.MakeBestFitPlane(n, v.GetArray()) != GXOK) {
        return false;
    }
    return (highPrecision ? pln.GetNearestPointHighPrecision(q, pos) : pln.GetNearestPoint(q, pos)) == GXOK;
}

// Offers the candidate points of the polygon in v to b: its corners, the
// foot of pos on its plane when that lies in the polygon, and the feet on
// its edges that lie between their ends. Whether b took any.
bool NearestPolygonSearch::OfferCandidates(Best &b)
{
    FindFoot();
    const int n = static_cast<int>(v.GetN());
    bool improved = false;
    for (int k = 0; k < n; ++k) {
        improved = b.Offer(v[k], pos) || improved;
    }
    GxVec3 q = foot;
    if (hasFoot && b.WouldTake(q, pos)) {
        GXSIDE side;
        if (n == 3) {
            side = GxCheckInsideTriangle3(q, v.GetArray());
        } else if (HasNormal()) {
            // The stored normal need not be of unit length (STL files carry
            // whatever their writer put there); the inside test takes it
            // normalised, as the direction it is.
            GxVec3 unit = nom;
            GxNormalizeDimensionless(unit);
            side = GxCheckInsidePolygon3(q, n, v.GetArray(), unit);
        } else {
            side = GxCheckInsidePolygon3(q, n, v.GetArray());
        }
        if (side == INSIDE || side == BOUNDARY) {
            improved = b.Offer(q, pos) || improved;
        }
    }
    for (int k = 0; k < n; ++k) {
        const GxVec3 &a = v[k == 0 ? n - 1 : k - 1];
        const GxVec3 &e = v[k];
        if (GxGetNearestPointOnLine3(q, a, e, pos) == GXOK && GxCheckInBetween3(q, a, e) == GXTRUE) {
            improved = b.Offer(q, pos) || improved;
        }
    }
    return improved;
}

// Whether every candidate point of the triangle in v lies farther than
// limitSq from pos, found without most of the work of OfferCandidates. The
// foot on a plane through the stored normal is judged as OfferCandidates
// judges it; the other candidates lie on the triangle within the tolerance
// (see TriangleReach).
bool NearestPolygonSearch::TriangleBeyond(double limitSq)
{
    const double l = TriangleReach(pos, v[0], v[1], v[2], ShapeOf(v[0], v[1], v[2]), 0.0);
    if (!(l > 0.0 && l * l > limitSq)) {
        return false;
    }
    if (highPrecision || !HasNormal()) {
        return true;
    }
    FindFoot();
    if (!hasFoot || (foot - pos).GetSquareLength() > limitSq) {
        return true;
    }
    const GXSIDE side = GxCheckInsideTriangle3(foot, v.GetArray());
    return side != INSIDE && side != BOUNDARY;
}

// TriangleBeyond by the kept corners of the triangle in the slot, before
// anything of the polygon is read but its normal; false when no corners
// are kept, or when the polygon has a stored normal that the search uses
// and the foot on the plane it gives may lie within reach (whether that
// foot lies in the triangle is left to the full test).
bool NearestPolygonSearch::KeptTriangleBeyond(std::size_t slot, GxShellPolygonHandle plHd, double limitSq) const
{
    if (slot >= scratch.nearTriangle.size() || scratch.nearTriangle[slot].key == 0) {
        return false;
    }
    const GxShellLatticeKeptTriangle &t = scratch.nearTriangle[slot];
    const double l = KeptCornersReach(t);
    if (!(l > 0.0 && l * l > limitSq)) {
        return false;
    }
    if (highPrecision || !trustNormals) {
        return true;
    }
    const GxVec3 a(t.p[0][0], t.p[0][1], t.p[0][2]), b(t.p[1][0], t.p[1][1], t.p[1][2]),
        c(t.p[2][0], t.p[2][1], t.p[2][2]);
    // A polygon whose record cannot be read is passed over, as reading it
    // in full would pass it over.
    GxVec3 n(0.0, 0.0, 0.0);
    if (lat.shl->GetNormalOfPolygon(n, plHd) != GXOK || GxIsZeroDirection(n)) {
        return true;
    }
    // With a stored normal the foot on its plane is a candidate too, and it
    // may lie off the triangle.
    const double f = PlaneFootReach(pos, a, b, c, n, t.cornerScale, 2e-7);
    return f > 0.0 && f * f > limitSq;
}

// A lower bound of the distance from pos to every point on the kept
// triangle t or within GxTolerance of it; negative when there is none.
double NearestPolygonSearch::KeptCornersReach(const GxShellLatticeKeptTriangle &t) const
{
    const GxVec3 a(t.p[0][0], t.p[0][1], t.p[0][2]), b(t.p[1][0], t.p[1][1], t.p[1][2]),
        c(t.p[2][0], t.p[2][1], t.p[2][2]);
    // Rounding to floats moves each corner by at most 2^-24 of its largest
    // coordinate.
    const TriangleShape shape{t.edge, t.cornerScale};
    return TriangleReach(pos, a, b, c, shape, 2e-7);
}

// Whether block (x, y, z) of the grid (extra layer included) holds
// polygons, by the bit picture; false outside the grid.
bool NearestPolygonSearch::HoldsPolygons(long x, long y, long z) const
{
    const long nx = lat.nBlkX + 1, ny = lat.nBlkY + 1, nz = lat.nBlkZ + 1;
    if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz) {
        return false;
    }
    const std::uint64_t word =
        scratch.nonEmptyBits[static_cast<std::size_t>((z * ny + y) * scratch.nonEmptyRowWords + x / 64)];
    return (word >> (x % 64)) & 1u;
}

// One block of the ring-order search: its polygons are measured in list
// order against the best so far.
void NearestPolygonSearch::ExamineInRingOrder(long x, long y, long z)
{
    // The distance test needs only the block's index, so it comes before
    // the block's record is read: most blocks of the outer rings fail it,
    // and reading their records costs a cache miss each.
    if (best.taken && BlockSquareDistance(lat, x, y, z, pos) > best.sq) {
        return;
    }
    if (!HoldsPolygons(x, y, z)) {
        return;
    }
    const gxshelllattice_detail::BoxRun &run = scratch.NearBoxRun(lat, LinearIndex(lat, x, y, z));
    const gxshelllattice_detail::RunEntry *entry = scratch.nearBoxes.data() + run.at + 1;
    for (long i = 0; i < run.n; ++i) {
        const GxShellPolygonHandle plHd = entry[i].plHd;
        if (best.taken && BoxSquareDistance(entry[i].box, pos) > best.sq) {
            continue;
        }
        if (Admit(plHd) && ReadPolygon(plHd, best.sq, std::isfinite(entry[i].box.lo[0])) && OfferCandidates(best)) {
            result = plHd;
            last = ShrinkLastRing(lat, best.sq, last);
        }
    }
}

// The search that settles ties: rings outward, the blocks of each in the
// order of ForEachRingBlock, a polygon measured where it is first met.
void NearestPolygonSearch::SearchInRingOrder()
{
    for (long r = first; r <= last; ++r) {
        ForEachRingBlock(lat, r, c, pos, best.taken ? best.sq : farDistance,
                         [this](long x, long y, long z) { ExamineInRingOrder(x, y, z); });
    }
}

// The nearest-first pass: per ring, the blocks with polygons within reach
// and then their polygons, nearest first by their boxes. Afterwards best
// holds the nearest distance and the polygons reaching it are in tie (nTie
// beyond maxTies when there are more).
void NearestPolygonSearch::SearchNearestFirst()
{
    std::vector<gxshelllattice_detail::NearestQueueItem> &queue = scratch.nearestQueue;
    for (long r = first; r <= last; ++r) {
        GatherRing(r, best.taken ? Widened(best.sq) : farDistance);
        std::make_heap(queue.begin(), queue.end(), Farther);
        while (!queue.empty()) {
            std::pop_heap(queue.begin(), queue.end(), Farther);
            const gxshelllattice_detail::NearestQueueItem item = queue.back();
            queue.pop_back();
            if (best.taken && item.sq > Widened(best.sq)) {
                break;
            }
            // The next block is on top of the heap, the one after it
            // among its two children.
            for (std::size_t next = 0; next < 3 && next < queue.size(); ++next) {
                FetchBlockAhead(queue[next]);
            }
            MeasureBlockNearestFirst(scratch.NearBoxRun(lat, item.block));
        }
        queue.clear();
    }
}

// The nearest-first pass through the lattice's polygon tree: nodes nearest
// first by their boxes, polygons passed over by their kept corners and
// measured as the block pass measures them.
void NearestPolygonSearch::SearchTree(const NearTree &tree)
{
    struct Pending {
        double sq;
        std::uint32_t node;
    };
    // Each step takes one node off and puts at most its two children on:
    // the stack never holds more than the tree's depth plus one, and a
    // tree split at medians is less than 33 deep below 2^32 polygons.
    Pending stack[64];
    int top = 0;
    stack[top++] = Pending{0.0, 0};
    treePass = true;
    // The reach of the search, which changes only when a leaf is measured.
    double reach = best.taken ? Widened(best.sq) : INFINITY;
    while (top > 0) {
        const Pending p = stack[--top];
        if (p.sq > reach) {
            continue;
        }
        const NearTreeNode &node = tree.node[p.node];
        if (node.count > 0) {
            MeasureLeaf(tree, node, reach);
            reach = best.taken ? Widened(best.sq) : INFINITY;
            continue;
        }
        std::uint32_t a = node.first, b = node.first + 1;
        double aSq = BoxSquareDistance(tree.node[a].box, pos), bSq = BoxSquareDistance(tree.node[b].box, pos);
        if (bSq < aSq) {
            std::swap(a, b);
            std::swap(aSq, bSq);
        }
        // The nearer child goes on last, so it is taken up first.
        if (bSq <= reach) {
            stack[top++] = Pending{bSq, b};
        }
        if (aSq <= reach) {
            stack[top++] = Pending{aSq, a};
        }
    }
    treePass = false;
}

// Measures the polygons of a leaf of the tree whose kept corners lie within
// reach when their turn comes; those within the reach the search has when
// it takes up the leaf have their records fetched ahead.
void NearestPolygonSearch::MeasureLeaf(const NearTree &tree, const NearTreeNode &leaf, double reach)
{
    const gxshelllattice_detail::NearTreeEntry *entry = tree.entry.data() + leaf.first;
    // The polygons within reach, nearest bound first, so that the nearest
    // sets the best before the others are measured against it; unbounded
    // ones (slivers) count as at distance 0.
    struct Pick {
        double bound;
        std::uint32_t at;
    } pick[gxshelllattice_detail::nearTreeLeafSize];
    int nPick = 0;
    for (std::uint32_t i = 0; i < leaf.count; ++i) {
        const double l = GxGreater(KeptCornersReach(entry[i].kept), 0.0);
        if (l * l > reach) {
            continue;
        }
        lat.shl->PrefetchPolygon(entry[i].plHd);
        int k = nPick++;
        for (; k > 0 && pick[k - 1].bound > l; --k) {
            pick[k] = pick[k - 1];
        }
        pick[k] = Pick{l, i};
    }
    for (int k = 0; k < nPick; ++k) {
        const double l = pick[k].bound;
        if ((!best.taken || l * l <= Widened(best.sq)) && Passes(entry[pick[k].at].plHd)) {
            MeasureNearestFirst(entry[pick[k].at].plHd, true);
        }
    }
}

// Measures the polygons of one block in list order, each as it would be
// measured on its own: a polygon whose box lies beyond reach when its turn
// comes is passed over, and every box of the block beyond reach passes
// over the block. The polygons within reach when the block is taken up are
// picked first and their records fetched ahead, so that their cache misses
// overlap.
void NearestPolygonSearch::MeasureBlockNearestFirst(const gxshelllattice_detail::BoxRun &run)
{
    if (best.taken && BoxSquareDistance(scratch.nearBoxes[run.at].box, pos) > Widened(best.sq)) {
        return;
    }
    const gxshelllattice_detail::RunEntry *entry = scratch.nearBoxes.data() + run.at + 1;
    static const int maxPick = 64;
    int pick[maxPick];
    for (long from = 0; from < run.n; from += maxPick) {
        const long to = GxSmaller(static_cast<long>(run.n), from + maxPick);
        int nPick = 0;
        const double reach = best.taken ? Widened(best.sq) : farDistance;
        for (long i = from; i < to; ++i) {
            if (BoxSquareDistance(entry[i].box, pos) <= reach) {
                pick[nPick++] = static_cast<int>(i);
                FetchAhead(entry[i].plHd);
            }
        }
        for (int k = 0; k < nPick; ++k) {
            const gxshelllattice_detail::RunEntry &e = entry[pick[k]];
            if (best.taken && BoxSquareDistance(e.box, pos) > Widened(best.sq)) {
                continue;
            }
            if (Admit(e.plHd)) {
                MeasureNearestFirst(e.plHd, std::isfinite(e.box.lo[0]));
            }
        }
    }
}

// Hints that the block of the item comes next: its run, when that is
// made, is fetched while this block is measured.
void NearestPolygonSearch::FetchBlockAhead(const gxshelllattice_detail::NearestQueueItem &item) const
{
    if (item.block >= scratch.nearBoxRun.size() || scratch.nearBoxRun[item.block].epoch != scratch.nearBoxEpoch) {
        return;
    }
    const gxshelllattice_detail::BoxRun &run = scratch.nearBoxRun[item.block];
    const char *from = reinterpret_cast<const char *>(scratch.nearBoxes.data() + run.at);
    const std::size_t bytes = static_cast<std::size_t>(run.n + 1) * sizeof(gxshelllattice_detail::RunEntry);
    for (std::size_t b = 0; b < bytes && b < 1024; b += 64) {
        __builtin_prefetch(from + b);
    }
}

// Hints that the visit mark, the kept corners and the record of the
// polygon will be read soon.
void NearestPolygonSearch::FetchAhead(GxShellPolygonHandle plHd) const
{
    const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
    if (slot < lat.plgVisitStamp.size()) {
        __builtin_prefetch(&lat.plgVisitStamp[slot]);
    }
    if (slot < scratch.nearTriangle.size()) {
        __builtin_prefetch(&scratch.nearTriangle[slot]);
    }
    lat.shl->PrefetchPolygon(plHd);
}

// Measures one polygon in the nearest-first pass against its own best,
// which takes only points at most as far as the best so far; a polygon
// reaching the best joins the tie, one coming nearer becomes the best.
void NearestPolygonSearch::MeasureNearestFirst(GxShellPolygonHandle plHd, bool boxWithin)
{
    if (!ReadPolygon(plHd, Widened(best.sq), boxWithin)) {
        return;
    }
    Best own;
    if (best.taken) {
        own.taken = true;
        own.sq = std::nextafter(best.sq, farDistance);
    }
    if (!OfferCandidates(own)) {
        return;
    }
    if (!best.taken || own.sq < best.sq) {
        best = own;
        result = plHd;
        nTie = 0;
        last = ShrinkLastRing(lat, Widened(best.sq), last);
    }
    if (nTie < maxTies) {
        tie[nTie] = Tie{plHd, own.at};
    }
    ++nTie;
}

// The position of block (x, y, z) in the order of the ring-order search:
// ring, then a, b and face of its first visit.
void NearestPolygonSearch::RingOrderKey(long key[4], long x, long y, long z) const
{
    static const int fixedAxis[6] = {0, 0, 1, 1, 2, 2};
    static const int sign[6] = {-1, 1, 1, -1, 1, -1};
    static const int aAxis[6] = {1, 1, 0, 0, 0, 0};
    static const int bAxis[6] = {2, 2, 2, 2, 1, 1};
    const long d[3] = {x - c[0], y - c[1], z - c[2]};
    const long r = GxGreatestOf(std::labs(d[0]), std::labs(d[1]), std::labs(d[2]));
    key[0] = r;
    key[1] = key[2] = key[3] = LONG_MAX;
    for (int f = 0; f < 6; ++f) {
        if (d[fixedAxis[f]] != sign[f] * r) {
            continue;
        }
        const long k[3] = {d[aAxis[f]], d[bAxis[f]], f};
        if (std::lexicographical_compare(k, k + 3, key + 1, key + 4)) {
            std::copy(k, k + 3, key + 1);
        }
    }
}

// Among the polygons of the tie, the one the ring-order search would take:
// the first of them in the list of the first block, in that search's order,
// that lists any of them, when that block lies no farther than the best
// (the ring-order search then cannot have passed it over). False when that
// is not known, and the ring-order search must settle it.
bool NearestPolygonSearch::SettleTie()
{
    if (nTie > maxTies || lat.enablePlgToCellTable != GXTRUE) {
        return false;
    }
    const GxShellLatticePlgToCellTable &table = lat.GetPlgToCellTable();
    long firstKey[4] = {LONG_MAX, 0, 0, 0};
    const GxShellLatticeElem *firstCell = nullptr;
    double firstSq = 0.0;
    for (int t = 0; t < nTie; ++t) {
        const unsigned int key = lat.shl->GetSearchKey(tie[t].plHd);
        const GxShellLatticePlgToCellTable::ValueArray *values = table.FindElement(1, &key);
        if (!values) {
            return false;
        }
        for (long i = 0; i < values->GetN(); ++i) {
            const GxFixedLengthArray<int, 4> &at = (*values)[i];
            long k[4];
            RingOrderKey(k, at[0], at[1], at[2]);
            if (std::lexicographical_compare(k, k + 4, firstKey, firstKey + 4)) {
                std::copy(k, k + 4, firstKey);
                firstCell = lat.GetBlock(at[0], at[1], at[2]);
                firstSq = BlockSquareDistance(lat, at[0], at[1], at[2], pos);
            }
        }
    }
    if (!firstCell || firstSq > best.sq) {
        return false;
    }
    for (long i = 0; i < firstCell->plgList.GetN(); ++i) {
        for (int t = 0; t < nTie; ++t) {
            if (firstCell->plgList[i] == tie[t].plHd) {
                result = tie[t].plHd;
                best.at = tie[t].at;
                return true;
            }
        }
    }
    return false;
}

// Fills the queue with the blocks of ring r holding polygons
// whose box lies within limitSq of pos (every such block while limitSq is
// farDistance), with their squared distances.
void NearestPolygonSearch::GatherRing(long r, double limitSq)
{
    scratch.nearestQueue.clear();
    const long n[3] = {lat.nBlkX, lat.nBlkY, lat.nBlkZ};
    const bool bounded = limitSq < farDistance;
    long lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = GxGreater(c[k] - r, 0L);
        hi[k] = GxSmaller(c[k] + r, n[k]);
        if (bounded) {
            long a, b;
            SlabRange(lat, k, pos[k], std::sqrt(limitSq), a, b);
            lo[k] = GxGreater(lo[k], a);
            hi[k] = GxSmaller(hi[k], b);
        }
        if (lo[k] > hi[k]) {
            return;
        }
    }
    for (long z = lo[2]; z <= hi[2]; ++z) {
        const double zSq = AxisSquareDistance(lat, 2, z, pos[2]);
        if (z == c[2] - r || z == c[2] + r) {
            for (long y = lo[1]; y <= hi[1]; ++y) {
                GatherRingRow(r, y, z, zSq, lo, hi, limitSq);
            }
            continue;
        }
        // Between the z faces a row holds blocks of the ring only at the two
        // y faces, or where a column of the two x faces holds polygons:
        // those rows are found a word of the column picture at a time, and
        // taken in the same order.
        const long xFace[2] = {c[0] - r, c[0] + r};
        const std::uint64_t *column[2] = {nullptr, nullptr};
        for (int f = 0; f < 2; ++f) {
            if (lo[0] <= xFace[f] && xFace[f] <= hi[0]) {
                column[f] = scratch.nonEmptyColumnBits.data() +
                            static_cast<std::size_t>((z * (lat.nBlkX + 1) + xFace[f]) * scratch.nonEmptyColumnWords);
            }
        }
        for (long w = lo[1] / 64; w <= hi[1] / 64; ++w) {
            std::uint64_t bits = (column[0] ? column[0][w] : 0) | (column[1] ? column[1][w] : 0);
            for (const long y : {c[1] - r, c[1] + r}) {
                if (y / 64 == w && y >= 0) {
                    bits |= std::uint64_t(1) << (y % 64);
                }
            }
            bits &= WordWithin(w, lo[1], hi[1]);
            while (bits) {
                GatherRingRow(r, w * 64 + __builtin_ctzll(bits), z, zSq, lo, hi, limitSq);
                bits &= bits - 1;
            }
        }
    }
}

// The blocks of ring r in the row (y, z) (squared distance zSq on z) within
// the ranges lo..hi and holding polygons, in the order of x: the whole row
// on the ring's z and y faces, else its two x faces.
void NearestPolygonSearch::GatherRingRow(long r, long y, long z, double zSq, const long lo[3], const long hi[3],
                                         double limitSq)
{
    const bool bounded = limitSq < farDistance;
    // The two axes fixed along a row of x bound every block of it from
    // below.
    const double ySq = AxisSquareDistance(lat, 1, y, pos[1]);
    const double rowSq = ySq + zSq;
    if (bounded && rowSq > limitSq) {
        return;
    }
    if (z != c[2] - r && z != c[2] + r && y != c[1] - r && y != c[1] + r) {
        for (const long x : {c[0] - r, c[0] + r}) {
            if (lo[0] <= x && x <= hi[0] && HoldsPolygons(x, y, z)) {
                GatherBlock(x, y, z, ySq, zSq, limitSq);
            }
        }
        return;
    }
    long x0 = lo[0], x1 = hi[0];
    if (bounded) {
        long a, b;
        SlabRange(lat, 0, pos[0], std::sqrt(limitSq - rowSq), a, b);
        x0 = GxGreater(x0, a);
        x1 = GxSmaller(x1, b);
    }
    GatherRow(y, z, x0, x1, ySq, zSq, limitSq);
}

// The blocks x0..x1 of the row (y, z) holding polygons, a word of the bit
// picture at a time.
void NearestPolygonSearch::GatherRow(long y, long z, long x0, long x1, double ySq, double zSq, double limitSq)
{
    if (x0 > x1) {
        return;
    }
    const std::uint64_t *row =
        scratch.nonEmptyBits.data() + static_cast<std::size_t>((z * (lat.nBlkY + 1) + y) * scratch.nonEmptyRowWords);
    for (long w = x0 / 64; w <= x1 / 64; ++w) {
        std::uint64_t bits = row[w] & WordWithin(w, x0, x1);
        while (bits) {
            GatherBlock(w * 64 + __builtin_ctzll(bits), y, z, ySq, zSq, limitSq);
            bits &= bits - 1;
        }
    }
}

// Adds block (x, y, z) to the queue when it lies within limitSq; ySq and
// zSq are its squared distances on y and z, summed after x's as
// BlockSquareDistance sums them.
void NearestPolygonSearch::GatherBlock(long x, long y, long z, double ySq, double zSq, double limitSq)
{
    const double sq = AxisSquareDistance(lat, 0, x, pos[0]) + ySq + zSq;
    if (sq <= limitSq) {
        const std::size_t at = LinearIndex(lat, x, y, z);
        scratch.nearestQueue.push_back(gxshelllattice_detail::NearestQueueItem{sq, at});
        // Most gathered blocks are read soon: where they are in the pool is
        // fetched while the ring is still being gathered.
        if (at < scratch.nearBoxRun.size()) {
            __builtin_prefetch(&scratch.nearBoxRun[at]);
        }
    }
}

// Brings the empty-ring counts and the bit picture of the ring searches up
// to date, and starts them past the rings nearer than the closest cell
// holding polygons, which are empty.
void NearestPolygonSearch::SkipEmptyRings()
{
    const long around = lat.EmptyRingsAround(c[0], c[1], c[2]);
    if (first == 0) {
        first = around;
    }
}

GxShellPolygonHandle NearestPolygonSearch::Run(double &dist, GxVec3 &nearPos)
{
    dist = farDistance;
    if (!lat.shl || !StartRings(lat, pos, c, first, last)) {
        return result;
    }
    const long lastOfAll = last;
    if (const NearTree *tree = scratch.NearTreeFor(lat, !highPrecision && trustNormals, pos)) {
        SearchTree(*tree);
    } else {
        SkipEmptyRings();
        lat.BeginPolygonVisit();
        SearchNearestFirst();
    }
    if (nTie > 1 && !SettleTie()) {
        best = Best();
        result = GxShellPolygonHandle();
        last = lastOfAll;
        SkipEmptyRings();
        lat.BeginPolygonVisit();
        SearchInRingOrder();
    }
    if (best.taken) {
        nearPos = best.at;
        dist = std::sqrt(best.sq);
    }
    return result;
}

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
    return NearestPolygonSearch(*this, pos, highPrecision, filter, filterValue).Run(dist, nearPos);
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
    // Only dir's direction counts: the cosine of each edge with it is held
    // against that of 45 degrees, whatever dir's length.
    GxVec3 unitDir = dir;
    const bool useDir = GxNormalizeDimensionless(unitDir) == GXOK;
    const long n[3] = {nBlkX, nBlkY, nBlkZ};
    Best best;
    gxshelllattice_detail::PairVisitSet &edgeVisit = scratch->edgeVisit;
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
                if (u.Normalize() != GXOK || std::fabs(u * unitDir) > 0.707107) {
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
    gxshelllattice_detail::PairVisitSet &edgeVisit = scratch->edgeVisit;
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
