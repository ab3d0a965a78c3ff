// gxshelllattice_ray.cpp -- the first polygon that a ray meets, found through
// the shell lattice, and the element of a polygon (vertex, edge or inside) at
// a point found on it.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include "gxadvgeometryx.h"
#include "gxclip.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"
#include "gxsort.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

void ReportEntryOutsideBox()
{
    GxErrOut("GxShellLattice::FindFirstIntersection()\n");
    GxErrOut("  GxClipInfiniteLine returned GXOK, but the point doesn't give voxel index.\n");
}

// An exclusion list as the search reads it: a positive count with no list,
// or a count below zero, excludes nothing.
long UsableCount(long n, const GxShellPolygonHandle *list)
{
    return (n > 0 && list != nullptr) ? n : 0;
}

// The line org + t dir, with what its box tests need precomputed.
class RayLine {
public:
    RayLine(const GxVec3 &o, const GxVec3 &d) : org(o), dir(d), sole(-1)
    {
        int moving = 0;
        for (int k = 0; k < 3; ++k) {
            inv[k] = d[k] == 0.0 ? 0.0 : 1.0 / d[k];
            if (d[k] != 0.0) {
                sole = k;
                ++moving;
            }
        }
        if (moving != 1) {
            sole = -1;
        }
    }
    // Where the line enters the box lo..hi widened by margin on every side:
    // the least t in it, -inf when it runs along the box on every axis,
    // +inf when it misses the box.
    double Entry(const GxVec3 &lo, const GxVec3 &hi, double margin) const
    {
        double t0 = -INFINITY, t1 = INFINITY;
        for (int k = 0; k < 3; ++k) {
            const double l = lo[k] - margin, h = hi[k] + margin;
            if (dir[k] == 0.0) {
                if (org[k] < l || org[k] > h) {
                    return INFINITY;
                }
                continue;
            }
            double a = (l - org[k]) * inv[k], b = (h - org[k]) * inv[k];
            if (a > b) {
                std::swap(a, b);
            }
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        return t0 <= t1 ? t0 : INFINITY;
    }
    // True when the line passes through the polygon's box widened by margin
    // on every side.
    bool MeetsBox(const GxShellLatticePolygonBox &box, double margin) const
    {
        if (sole >= 0) {
            // Along a coordinate axis Entry refuses a box only on the two
            // other axes, where the line stands still: the same test alone.
            for (int k = 0; k < 3; ++k) {
                if (k != sole) {
                    const double l = static_cast<double>(box.lo[k]) - margin;
                    const double h = static_cast<double>(box.hi[k]) + margin;
                    if (org[k] < l || org[k] > h) {
                        return false;
                    }
                }
            }
            return true;
        }
        const GxVec3 lo(box.lo[0], box.lo[1], box.lo[2]), hi(box.hi[0], box.hi[1], box.hi[2]);
        return Entry(lo, hi, margin) != INFINITY;
    }

private:
    GxVec3 org, dir;
    double inv[3];
    int sole; // the one axis the line moves along, else -1
};

// The distance within which two computations of one crossing may differ:
// twice the tolerance (a crossing on a polygon's boundary may lie up to
// GxTolerance off it) and the rounding of coordinates as large as scale.
double SearchMargin(double scale)
{
    return 2.0 * GxTolerance + 64.0 * DBL_EPSILON * scale;
}

// True when the shell reports its stored positions unchanged: its matrix
// is the identity.
bool ReportsStoredPositions(const GxShell &shl)
{
    GxMatrix4x4 m;
    shl.GetMatrix(m);
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            if (m.GetArray()[(r - 1) * 4 + (c - 1)] != (r == c ? 1.0 : 0.0)) {
                return false;
            }
        }
    }
    return true;
}

// The reported positions of the polygon's corners, as
// GxShell::GetVertexListOfPolygon gives them (with the same messages), read
// straight from the records when the shell reports stored positions.
bool CornerPositions(const GxShell &shl, bool stored, GxShellPolygonHandle plHd, GxArray<GxVec3, 4> &pos)
{
    if (!stored) {
        return shl.GetVertexListOfPolygon(pos, plHd) == GXOK;
    }
    if (plHd == GxShellPolygonHandle()) {
        return false;
    }
    const GxShellPolygon *p = shl.GetPolygon(plHd);
    if (p == nullptr) {
        return false;
    }
    const long n = p->GetNumVertex();
    if (n < 1) {
        return false;
    }
    pos.Resize(n);
    for (long i = 0; i < n; ++i) {
        const GxShellVertex *v = shl.GetVertex(p->GetVertexHandle(i));
        pos[i] = v ? v->GetPosition() : GxVec3(0.0, 0.0, 0.0);
    }
    return true;
}

// True when the line along coordinate axis a through org passes the
// triangle t, seen along a, farther than margin outside it: the line then
// meets the triangle's plane outside the triangle by more than margin (the
// view along an axis shortens no distance across it). A triangle seen edge-on
// is left to the full tests.
bool PassesBesideTriangle(const GxVec3 *t, const GxVec3 &org, int a, double margin)
{
    const int b = a == 0 ? 1 : 0, c = a == 2 ? 1 : 2;
    const double e1b = t[1][b] - t[0][b], e1c = t[1][c] - t[0][c];
    const double e2b = t[2][b] - t[0][b], e2c = t[2][c] - t[0][c];
    const double area2 = e1b * e2c - e1c * e2b;
    if (!(area2 * area2 > 1e-18 * (e1b * e1b + e1c * e1c) * (e2b * e2b + e2c * e2c))) {
        return false;
    }
    const double s = area2 > 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; ++i) {
        const GxVec3 &p = t[i], &q = t[i == 2 ? 0 : i + 1];
        const double eb = q[b] - p[b], ec = q[c] - p[c];
        // Positive on the triangle's side of the edge.
        const double side = s * (eb * (org[c] - p[c]) - ec * (org[b] - p[b]));
        if (side < 0.0 && side * side > margin * margin * (eb * eb + ec * ec)) {
            return true;
        }
    }
    return false;
}

// The axis of a direction with exactly one non-zero component, else -1.
int SoleAxis(const GxVec3 &dir)
{
    int axis = -1;
    for (int k = 0; k < 3; ++k) {
        if (dir[k] != 0.0) {
            if (axis >= 0) {
                return -1;
            }
            axis = k;
        }
    }
    return axis;
}

long NumBlock(const GxShellLattice &lat, int axis)
{
    return axis == 0 ? lat.GetNumBlockX() : (axis == 1 ? lat.GetNumBlockY() : lat.GetNumBlockZ());
}

// One column of blocks along coordinate axis a: the blocks whose other two
// indices are those of at[], from index first to last along a.
struct Column {
    int a;
    long at[3];
    long first, last;
    bool empty;
};

// True when the segment p1-p2 runs along coordinate axis a (its other
// coordinates equal) within the box mn..mx on the other two axes, and
// starts and ends beyond the box on opposite sides along a, far enough
// apart for the clipping to use it. Clipping such a segment to the box
// keeps p1's other coordinates and puts the ends on the faces mn[a] and
// mx[a], up to the sign of a zero, which no block index sees.
bool CrossesBoxAlongAxis(int a, const GxVec3 &p1, const GxVec3 &p2, const GxVec3 &mn, const GxVec3 &mx)
{
    for (int k = 0; k < 3; ++k) {
        if (!(mn[k] <= mx[k])) {
            return false;
        }
        if (k != a && !(p1[k] == p2[k] && mn[k] <= p1[k] && p1[k] <= mx[k])) {
            return false;
        }
    }
    if (!std::isfinite(p1[a]) || !std::isfinite(p2[a]) || GxIsBelowTolerance(p2[a] - p1[a])) {
        return false;
    }
    return (p1[a] > mx[a] && p2[a] < mn[a]) || (p1[a] < mn[a] && p2[a] > mx[a]);
}

// The blocks that the lattice's segment walk (MakeIntersectingBlockList)
// lists for the segment p1-p2 along coordinate axis a, found without the
// walk: one column, from the block of the segment's lower end along a to the
// block reached by the walk's last piece (which runs on past the far end by
// less than a block).
Column FindColumnAlongAxis(const GxShellLattice &lat, int a, const GxVec3 &p1, const GxVec3 &p2)
{
    Column col{a, {0, 0, 0}, 0, -1, true};
    GxVec3 mn, mx;
    lat.GetLatticeRange(mn, mx);
    GxVec3 c1 = p1, c2 = p2;
    if (CrossesBoxAlongAxis(a, p1, p2, mn, mx)) {
        // What the clipping below gives for such a segment: its points on
        // the two faces across a.
        c1[a] = mn[a];
        c2 = p1;
        c2[a] = mx[a];
    } else if (GxCheckInsideBoundingBox3(p1, mn, mx) != GXTRUE || GxCheckInsideBoundingBox3(p2, mn, mx) != GXTRUE) {
        if (GxClipLineSeg3(c1, c2, p1, p2, mn, mx) != GXOK) {
            return col;
        }
    }
    const GxVec3 &s = c1[a] < c2[a] ? c1 : c2;
    const GxVec3 &e = c1[a] < c2[a] ? c2 : c1;
    int lo[3], hi[3];
    if (lat.GetBlockIndexAutoBound(lo[0], lo[1], lo[2], s) != GXOK ||
        lat.GetBlockIndexAutoBound(hi[0], hi[1], hi[2], e) != GXOK) {
        return col;
    }
    col.first = col.last = lo[a];
    if (e[a] != s[a]) {
        // The walk's pieces are one block length L long along a, from s; the
        // last of them ends at s + (i1 - i0 + 1) L.
        const double L = (mx[a] - mn[a]) / static_cast<double>(NumBlock(lat, a));
        GxVec3 q = s;
        q[a] = s[a] + static_cast<double>(hi[a] - lo[a] + 1) * L * 1.0;
        int qi[3];
        col.last = lat.GetBlockIndexAutoBound(qi[0], qi[1], qi[2], q) == GXOK ? std::max(hi[a], qi[a]) : hi[a];
    }
    for (int k = 0; k < 3; ++k) {
        col.at[k] = lo[k];
    }
    col.empty = false;
    return col;
}

// Puts the blocks of list into the order the ray from org along dir meets
// them (the walk lists them from the end with the smaller coordinate along
// its main axis) and fills reach[k] with the least distance along the ray
// to the k-th block or any after it, each widened by margin.
void OrderAlongRay(const GxShellLattice &lat, GxArray<unsigned int, 64> &list, std::vector<double> &reach,
                   const GxVec3 &org, const GxVec3 &dir, double margin)
{
    const long n = list.GetN() / 3;
    const RayLine line(org, dir);
    auto entry = [&](long i) {
        GxVec3 bmin, bmax;
        lat.GetBlockRange(bmin, bmax, list[3 * i], list[3 * i + 1], list[3 * i + 2]);
        return line.Entry(bmin, bmax, margin);
    };
    if (n > 1 && entry(0) > entry(n - 1)) {
        for (long i = 0, j = n - 1; i < j; ++i, --j) {
            for (int c = 0; c < 3; ++c) {
                std::swap(list[3 * i + c], list[3 * j + c]);
            }
        }
    }
    reach.resize(static_cast<size_t>(n) + 1);
    reach[n] = INFINITY;
    for (long k = n - 1; k >= 0; --k) {
        reach[k] = std::min(reach[k + 1], entry(k));
    }
}

// The one-polygon exclusion as a list: the null handle excludes nothing.
long ExcludedCount(const GxShellPolygonHandle &exclude)
{
    return exclude == GxShellPolygonHandle() ? 0 : 1;
}
const GxShellPolygonHandle *ExcludedList(const GxShellPolygonHandle &exclude)
{
    return exclude == GxShellPolygonHandle() ? nullptr : &exclude;
}

} // namespace

GxShellLatticePolygonBox gxshelllattice_detail::PolygonBox(unsigned int key, long n, const GxVec3 *p)
{
    GxShellLatticePolygonBox box;
    box.key = key;
    for (int k = 0; k < 3; ++k) {
        double lo = p[0][k], hi = p[0][k];
        for (long i = 1; i < n; ++i) {
            lo = std::min(lo, p[i][k]);
            hi = std::max(hi, p[i][k]);
        }
        box.lo[k] = static_cast<float>(lo);
        box.hi[k] = static_cast<float>(hi);
        if (box.lo[k] > lo) {
            box.lo[k] = std::nextafter(box.lo[k], -INFINITY);
        }
        if (box.hi[k] < hi) {
            box.hi[k] = std::nextafter(box.hi[k], INFINITY);
        }
    }
    return box;
}

GXRESULT GxShellLattice::FindFirstIntersection(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                               const GxVec3 &dir, GxShellPolygonHandle exclude) const
{
    return FindFirstIntersectionWithPrecisionFlag(plHd, itsc, org, dir, GXFALSE, ExcludedCount(exclude),
                                                  ExcludedList(exclude));
}

GXRESULT GxShellLattice::FindFirstIntersection(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                               const GxVec3 &dir, long nExclude,
                                               const GxShellPolygonHandle *exclude) const
{
    return FindFirstIntersectionWithPrecisionFlag(plHd, itsc, org, dir, GXFALSE, nExclude, exclude);
}

GXRESULT GxShellLattice::FindFirstIntersection(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                               const GxVec3 &dir, GxConstArrayMask<GxShellPolygonHandle> exclude) const
{
    return FindFirstIntersectionWithPrecisionFlag(plHd, itsc, org, dir, GXFALSE, exclude.GetN(), exclude.GetArray());
}

GXRESULT GxShellLattice::FindFirstIntersectionHighPrecision(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                                            const GxVec3 &dir, GxShellPolygonHandle exclude) const
{
    return FindFirstIntersectionWithPrecisionFlag(plHd, itsc, org, dir, GXTRUE, ExcludedCount(exclude),
                                                  ExcludedList(exclude));
}

GXRESULT GxShellLattice::FindFirstIntersectionHighPrecision(GxShellPolygonHandle &plHd, GxVec3 &itsc, const GxVec3 &org,
                                                            const GxVec3 &dir, long nExclude,
                                                            const GxShellPolygonHandle *exclude) const
{
    return FindFirstIntersectionWithPrecisionFlag(plHd, itsc, org, dir, GXTRUE, nExclude, exclude);
}

GXRESULT GxShellLattice::FindFirstIntersectionWithPrecisionFlag(GxShellPolygonHandle &plHd, GxVec3 &itsc,
                                                                const GxVec3 &org, GxVec3 dir, GXBOOL highPrecision,
                                                                long nExclude,
                                                                const GxShellPolygonHandle *exclude) const
{
    // A direction that is not a finite vector, or whose squared length
    // overflows, normalises to no unit vector.
    if (dir.Normalize() != GXOK || dir.IsNormalized() != GXTRUE) {
        return GXERR;
    }
    // The sub-lattice's search and the high-precision crossing take a
    // direction as a vector of the model's lengths, and refuse one shorter
    // than the tolerance: they are handed the unit direction a unit length
    // long as the tolerance measures it, so that a tolerance of 1 or more
    // does not refuse it.
    const GxVec3 given = dir * GxToleranceUnitLength();
    nExclude = UsableCount(nExclude, exclude);
    const GxShellPolygonHandle none;

    // A hit of the sub-lattice is final only when it lies in the
    // sub-lattice's box: the sub-lattice holds only the polygons that meet
    // its box, so a crossing beyond the box may lie behind a nearer one that
    // only this lattice knows. Such a hit is kept and weighed against this
    // lattice's own.
    GxShellPolygonHandle subHd;
    GxVec3 subItsc;
    bool subAsked = false;
    if (subLattice != nullptr) {
        GxVec3 subMin, subMax;
        subLattice->GetLatticeRange(subMin, subMax);
        if (GxCheckInsideBoundingBox3(org, subMin, subMax) == GXTRUE) {
            subAsked = true;
            if (subLattice->FindFirstIntersectionWithPrecisionFlag(subHd, subItsc, org, given, highPrecision, nExclude,
                                                                   exclude) != GXOK) {
                subHd = none;
            } else if (subHd != none && GxCheckInsideBoundingBox3(subItsc, subMin, subMax) == GXTRUE) {
                plHd = subHd;
                itsc = subItsc;
                return GXOK;
            }
        }
    }

    plHd = none;
    itsc = GxOrigin();
    // A lattice that was never set over a shell holds nothing to hit.
    if (shl == nullptr || blocks == nullptr) {
        return GXOK;
    }

    GxVec3 min, max;
    GetLatticeRange(min, max);
    const double diagonal = (max - min).GetLength();

    // The blocks crossed by the segment from the start point (org, or where
    // the ray's line enters the box) as long as the box's diagonal.
    const int axis = SoleAxis(dir);
    GxVec3 start = org;
    GxVec3 end;
    if (GxCheckInsideBoundingBox3(org, min, max) == GXTRUE) {
        end = start + diagonal * dir;
    } else if (axis >= 0) {
        // Along a coordinate axis the entry point lies on a face of the box
        // and the line meets the faces at org's other coordinates, so the
        // segment from org on past the far face is cut by the box into the
        // same piece as the segment from the entry point: the entry point
        // itself is not needed.
        const double farFace = dir[axis] > 0.0 ? max[axis] : min[axis];
        end = org + (std::fabs(farFace - org[axis]) + diagonal) * dir;
    } else {
        GxVec3 leave;
        if (GxClipInfiniteLine3ByUnitDirection(start, leave, org, dir, min, max) != GXOK) {
            return GXOK;
        }
        if (GxCheckInsideBoundingBox3(start, min, max) != GXTRUE) {
            ReportEntryOutsideBox();
            return GXERR;
        }
        end = start + diagonal * dir;
    }

    // The blocks are scanned in the order the ray meets them, and the scan
    // stops once no block left can hold a crossing nearer than the best one:
    // reach[k] bounds from below the distance along the ray at which the
    // blocks from the k-th scanned on begin (each widened by the margin).
    const double scale =
        std::max(org.GetLongestDimension(), std::max(min.GetLongestDimension(), max.GetLongestDimension()));
    const double margin = SearchMargin(scale);
    const RayLine line(org, dir);
    // The lattice's scratch storage, so that a search allocates nothing once
    // that has grown to the lattice's needs (the sub-lattice has its own).
    gxshelllattice_detail::Scratch &s = *scratch;
    GxArray<GxVec3, 4> &pos = s.rayCorners;
    GxPlane pln;
    const bool storedPositions = ReportsStoredPositions(*shl);
    double bestSq = 0.0;
    double bestDist = INFINITY;
    bool subToAsk = false;

    // Examines the polygons of block (x, y, z) not met before.
    auto scanBlock = [&](long x, long y, long z) {
        if (subLattice != nullptr && subLatticeRange[0] <= x && x <= subLatticeRange[3] && subLatticeRange[1] <= y &&
            y <= subLatticeRange[4] && subLatticeRange[2] <= z && z <= subLatticeRange[5]) {
            subToAsk = true;
            return;
        }
        const GxShellLatticeElem *cell = GetBlock(x, y, z);
        if (cell == nullptr) {
            return;
        }
        const long n = cell->plgList.GetN();
        for (long j = 0; j < n; ++j) {
            const GxShellPolygonHandle candidate = cell->plgList[j];
            if (VisitPolygon(candidate) != GXTRUE) {
                continue;
            }
            if (nExclude > 0 && GxIsIncluded(nExclude, exclude, candidate) == GXTRUE) {
                continue;
            }
            // A line that passes the polygon's box by more than the margin
            // has its crossing outside the polygon, which the inside test
            // below would refuse: the costlier tests are spared. The box is
            // kept per polygon slot for the searches to come (a slot's box is
            // forgotten when a polygon is registered anew).
            const size_t slot = static_cast<size_t>(candidate.GetRawIndex());
            bool read = false;
            if (slot >= s.rayPolygonBox.size() || s.rayPolygonBox[slot].key == 0) {
                if (!CornerPositions(*shl, storedPositions, candidate, pos)) {
                    continue;
                }
                read = true;
                const unsigned int key = shl->GetSearchKey(candidate);
                const GxShellLatticePolygonBox box = gxshelllattice_detail::PolygonBox(key, pos.GetN(), pos.GetArray());
                if (key != 0 && key != GXNULLHASHKEY) {
                    if (slot >= s.rayPolygonBox.size()) {
                        s.rayPolygonBox.resize(slot + 1, GxShellLatticePolygonBox{0, {0, 0, 0}, {0, 0, 0}});
                    }
                    s.rayPolygonBox[slot] = box;
                }
                if (!line.MeetsBox(box, margin)) {
                    continue;
                }
            } else if (!line.MeetsBox(s.rayPolygonBox[slot], margin)) {
                continue;
            }
            if (!read && !CornerPositions(*shl, storedPositions, candidate, pos)) {
                continue;
            }
            const long nv = pos.GetN();
            const GxVec3 *v = pos.GetArray();
            if (axis >= 0 && nv == 3 && PassesBesideTriangle(v, org, axis, margin)) {
                continue;
            }
            bool ahead = false;
            for (long m = 0; m < nv && !ahead; ++m) {
                ahead = (v[m] - org) * dir > -GxTolerance;
            }
            if (!ahead || pln.MakeBestFitPlane(nv, v) != GXOK) {
                continue;
            }
            GxVec3 c;
            const GXRESULT met = highPrecision == GXTRUE ? pln.GetIntersectionHighPrecision(c, org, given)
                                                         : pln.GetIntersectionAlongDirection(c, org, dir);
            if (met != GXOK || !((c - org) * dir > -GxTolerance)) {
                continue;
            }
            const GXSIDE side =
                nv == 3 ? GxCheckInsideTriangle3(c, v) : GxCheckInsidePolygon3(c, nv, v, pln.GetNormal());
            if (side != INSIDE && side != BOUNDARY) {
                continue;
            }
            const double sq = (c - org).GetSquareLength();
            if (plHd == none || sq < bestSq) {
                plHd = candidate;
                itsc = c;
                bestSq = sq;
                bestDist = std::sqrt(sq);
            }
        }
    };

    // The blocks crossed by the segment are scanned in the order the ray
    // meets them, and the scan stops once no block left can hold a crossing
    // nearer than the best one (each block widened by the margin).
    BeginPolygonVisit();
    if (s.rayPolygonBox.size() < plgVisitStamp.size()) {
        // Room for a box per slot the visit marks cover, taken at once.
        s.rayPolygonBox.resize(plgVisitStamp.size(), GxShellLatticePolygonBox{0, {0, 0, 0}, {0, 0, 0}});
    }
    const int a = axis;
    if (a >= 0) {
        // Along a coordinate axis the blocks are one column, met in the
        // order of their index along it.
        const Column col = FindColumnAlongAxis(*this, a, start, end);
        const double dim = GetBlockDimension()[a];
        const bool up = dir[a] > 0.0;
        // The column's cells lie a fixed step apart in the element array:
        // walked by pointer when the whole column lies in the grid.
        long at0[3] = {col.at[0], col.at[1], col.at[2]};
        at0[a] = 0;
        const GxShellLatticeElem *base = col.empty ? nullptr : GetBlock(at0[0], at0[1], at0[2]);
        const long step = a == 0 ? 1 : (a == 1 ? nBlkX + 1 : (nBlkX + 1) * (nBlkY + 1));
        const bool walk = base != nullptr && col.first >= 0 && col.last <= ::NumBlock(*this, a);
        for (long k = 0; !col.empty && k <= col.last - col.first; ++k) {
            const long j = up ? col.first + k : col.last - k;
            long at[3] = {col.at[0], col.at[1], col.at[2]};
            at[a] = j;
            const GxShellLatticeElem *cell = walk ? base + j * step : GetBlock(at[0], at[1], at[2]);
            if (cell == nullptr || cell->plgList.GetN() == 0) {
                // Nothing to examine, and nothing to stop for.
                continue;
            }
            const double enter = up ? (min[a] + static_cast<double>(j) * dim - margin) - org[a]
                                    : org[a] - (min[a] + static_cast<double>(j) * dim + dim + margin);
            if (enter > bestDist + margin) {
                break;
            }
            scanBlock(at[0], at[1], at[2]);
        }
    } else {
        GxArray<unsigned int, 64> &list = s.blockList;
        std::vector<double> &reach = s.rayReach;
        if (MakeIntersectingBlockList(list, start, end) != GXOK) {
            return GXOK;
        }
        OrderAlongRay(*this, list, reach, org, dir, margin);
        const long nBlock = list.GetN() / 3;
        for (long k = 0; k < nBlock && reach[k] <= bestDist + margin; ++k) {
            scanBlock(list[3 * k], list[3 * k + 1], list[3 * k + 2]);
        }
    }

    // The blocks that the sub-lattice covers: its hit counts when it is
    // strictly nearer than this lattice's.
    if (subToAsk && !subAsked) {
        if (subLattice->FindFirstIntersectionWithPrecisionFlag(subHd, subItsc, org, given, highPrecision, nExclude,
                                                               exclude) != GXOK) {
            subHd = none;
        }
    }
    if (subHd != none) {
        const double sq = (subItsc - org).GetSquareLength();
        if (plHd == none || sq < bestSq) {
            plHd = subHd;
            itsc = subItsc;
        }
    }
    return GXOK;
}

GxShell::Elem GxShellLattice::ConvertIntersection(GxShellPolygonHandle plHd, const GxVec3 &pos) const
{
    GxShell::Elem elem;
    int n = 0;
    const GxShellVertexHandle *vtHd = nullptr;
    if (shl != nullptr) {
        shl->GetPolygon(n, vtHd, plHd);
    }
    for (int i = 0; i < n; ++i) {
        if (shl->GetVertexPosition(vtHd[i]) == pos) {
            elem.elemType = 1;
            elem.vtHd = vtHd[i];
            return elem;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        const GxVec3 ends[2] = {shl->GetVertexPosition(vtHd[i]), shl->GetVertexPosition(vtHd[j])};
        if (GxCheckInBetween3(pos, ends) == GXTRUE && GxGetPointLineDistance3(ends, pos) < GxTolerance) {
            elem.elemType = 2;
            elem.edVtHd[0] = vtHd[i];
            elem.edVtHd[1] = vtHd[j];
            return elem;
        }
    }
    elem.elemType = 3;
    elem.plHd = plHd;
    return elem;
}
