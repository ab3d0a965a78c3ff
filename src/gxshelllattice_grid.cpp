// gxshelllattice_grid.cpp -- the block grid GxLattice3d<T>: creation, block
// counts for a cell budget, point-to-block arithmetic, and the lists of
// blocks crossed by segments, polygons and planes.
#include "gxshelllattice.h"

#include <cmath>
#include <climits>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "gxadvgeometry.h"
#include "gxclip.h"
#include "gxexception.h"
#include "gxgeometry_collision.h"
#include "gxgeometry_polygon.h"
#include "gxmemory.h"
#include "gxpredefined.h"
#include "gxwizard.h"

namespace gxshelllattice_detail {

void BlockCountsForCellCount(int n[3], const GxVec3 &extent, long nCell, bool plusOne)
{
    const double budget = nCell < 1 ? 1.0 : static_cast<double>(nCell);
    double d[3];
    bool active[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = std::fabs(extent[i]);
        active[i] = d[i] > 0.0 && std::isfinite(d[i]);
    }
    // The thinnest active axis that the block edge overshoots (less than
    // one whole block along it) takes one block; the others then share the
    // whole budget, which lengthens the edge.
    for (;;) {
        int thin = -1;
        for (int i = 0; i < 3; ++i) {
            if (active[i] && GxWholeCellsAlongAxis(d, active, i, budget) == 0 && (thin < 0 || d[i] < d[thin])) {
                thin = i;
            }
        }
        if (thin < 0) {
            break;
        }
        active[thin] = false;
    }
    for (int i = 0; i < 3; ++i) {
        const int q = active[i] ? GxWholeCellsAlongAxis(d, active, i, budget) : 0;
        if (q < 1) {
            n[i] = 1;
        } else if (plusOne) {
            n[i] = q < INT_MAX ? q + 1 : INT_MAX;
        } else {
            n[i] = q;
        }
    }
}

void BoxOfPoints(GxVec3 &lo, GxVec3 &hi, long n, const GxVec3 *p)
{
    GxBoundingBoxMaker3 box;
    box.Begin(p[0]);
    box.Add(n - 1, p + 1);
    box.Get(lo, hi);
}

void SetPolygonToTest(GxCollisionOfPolygon &coll, long n, const GxVec3 *v)
{
    coll.SetPolygon1(n, v);
    // Unturned, the inside test takes a triangle's normal from the cross
    // product of two edges, an area, and refuses it below GxTolerance; other
    // polygons get a fitted normal there, with a fallback that holds at any
    // size, so only triangles are turned (which leaves every other answer
    // as it was). Without a normal there is no plane to turn into, and the
    // turn would only complain.
    GxVec3 nom;
    if (n == 3 && GxGetAverageNormalVector(nom, n, v) == GXOK) {
        coll.PrecomputeProjectionOfPolygon1();
    }
}

} // namespace gxshelllattice_detail

namespace {

// Dominant axis of d, ties going to the later axis: x when |x| beats both
// others, else z when |y| <= |z|, else y.
int DominantAxis(const GxVec3 &d)
{
    const double ax = std::fabs(d.x()), ay = std::fabs(d.y()), az = std::fabs(d.z());
    if (ax > ay && ax > az) {
        return 0;
    }
    return ay <= az ? 2 : 1;
}

// The two other axes of a, ascending.
void OtherAxes(int a, int &b, int &c)
{
    b = a == 0 ? 1 : 0;
    c = a == 2 ? 1 : 2;
}

} // namespace

// ---------------------------------------------------------------------------
// Lifecycle

template <class T>
GXRESULT GxLattice3d<T>::Create(long nx, long ny, long nz, const GxVec3 &p1, const GxVec3 &p2)
{
    if (nx < 1 || ny < 1 || nz < 1) {
        GxErrOut("GxLattice3d::Create()\n");
        GxErrOut("  Block counts must be positive.\n");
        return GXERR;
    }
    // An element count beyond what an array can hold is an allocation that
    // cannot succeed; refuse it before the size arithmetic overflows. Below
    // that, more than the machine could hold is refused unallocated and an
    // allocation that fails is answered, not thrown.
    const double total = static_cast<double>(nx + 1) * static_cast<double>(ny + 1) * static_cast<double>(nz + 1);
    T *newBlocks = nullptr;
    if (total < static_cast<double>(PTRDIFF_MAX / static_cast<std::ptrdiff_t>(sizeof(T)))) {
        newBlocks = GxNewArrayOrNull<T>(static_cast<std::size_t>(total));
    }
    if (!newBlocks) {
        GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxLattice3d::Create()");
        GxErrOut("GxLattice3d::Create()\n");
        GxErrOut("  Low memory warning!!\n");
        return GXERR;
    }
    CleanUp();
    blocks = newBlocks;
    nBlkX = nx;
    nBlkY = ny;
    nBlkZ = nz;
    GxBoundingBoxMaker3 box;
    box.Begin(p1);
    box.Add(p2);
    box.Get(min, max);
    blkDimX = (max.x() - min.x()) / static_cast<double>(nx);
    blkDimY = (max.y() - min.y()) / static_cast<double>(ny);
    blkDimZ = (max.z() - min.z()) / static_cast<double>(nz);
    return GXOK;
}

template <class T>
void GxLattice3d<T>::CleanUp()
{
    delete[] blocks;
    blocks = nullptr;
    nBlkX = nBlkY = nBlkZ = 0;
    min.Set(0.0, 0.0, 0.0);
    max.Set(0.0, 0.0, 0.0);
    blkDimX = blkDimY = blkDimZ = 0.0;
}

// ---------------------------------------------------------------------------
// Points to blocks

template <class T>
GXRESULT GxLattice3d<T>::GetBlockIndexAutoBound(int &x, int &y, int &z, const GxVec3 &p) const
{
    const double tol = GxTolerance;
    const GxVec3 q(GxBound(p.x(), min.x() + tol, max.x() - tol), GxBound(p.y(), min.y() + tol, max.y() - tol),
                   GxBound(p.z(), min.z() + tol, max.z() - tol));
    if (GetBlockIndex(x, y, z, q) == GXOK) {
        return GXOK;
    }
    // An axis thinner than the margin leaves the pulled point outside the
    // half-open box; clamped index arithmetic still names the right block.
    if (nBlkX < 1 || nBlkY < 1 || nBlkZ < 1 || std::isnan(p.x()) || std::isnan(p.y()) || std::isnan(p.z())) {
        x = y = z = 0;
        return GXERR;
    }
    int idx[3];
    for (int a = 0; a < 3; ++a) {
        // The pulled coordinate where it lies in the box, else the point's own.
        const double v = (min[a] <= q[a] && q[a] < max[a]) ? q[a] : p[a];
        const int i = gxshelllattice_detail::IndexOf((v - min[a]) / BlockDim(a));
        idx[a] = GxBound<int>(i, 0, static_cast<int>(NumBlock(a) - 1));
    }
    x = idx[0];
    y = idx[1];
    z = idx[2];
    return GXOK;
}

template <class T>
GXRESULT GxLattice3d<T>::GetBlockIndexRange(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, long n,
                                            const GxVec3 p[]) const
{
    if (n < 1 || p == nullptr) {
        return GXERR;
    }
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, n, p);
    if (GetBlockIndexAutoBound(x0, y0, z0, lo) != GXOK) {
        return GXERR;
    }
    return GetBlockIndexAutoBound(x1, y1, z1, hi);
}

template <class T>
GXRESULT GxLattice3d<T>::GetBlockIndexRange(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, const GxVec3 &p1,
                                            const GxVec3 &p2) const
{
    const GxVec3 two[2] = {p1, p2};
    return GetBlockIndexRange(x0, y0, z0, x1, y1, z1, 2, two);
}

template <class T>
void GxLattice3d<T>::CalculateNxNyNzFromNCell(int &nx, int &ny, int &nz, const GxVec3 &p1, const GxVec3 &p2,
                                              long nCell) const
{
    int n[3];
    gxshelllattice_detail::BlockCountsForCellCount(n, p2 - p1, nCell, true);
    nx = n[0];
    ny = n[1];
    nz = n[2];
}

// ---------------------------------------------------------------------------
// Blocks crossed by a segment

template <class T>
template <class List>
GXRESULT GxLattice3d<T>::MakeIntersectingBlockList(List &blkList, const GxVec3 &p1, const GxVec3 &p2) const
{
    blkList.Resize(0);
    if (GxCheckInsideBoundingBox3(p1, min, max) == GXTRUE && GxCheckInsideBoundingBox3(p2, min, max) == GXTRUE) {
        return MakeIntersectingBlockListAfterClipping(blkList, p1, p2);
    }
    GxVec3 c1, c2;
    if (GxClipLineSeg3(c1, c2, p1, p2, min, max) != GXOK) {
        return GXOK;
    }
    return MakeIntersectingBlockListAfterClipping(blkList, c1, c2);
}

template <class T>
template <class List>
GXRESULT GxLattice3d<T>::MakeIntersectingBlockListAfterClipping(List &blkList, const GxVec3 &p1, const GxVec3 &p2) const
{
    blkList.Resize(0);
    const GxVec3 d = p2 - p1;
    const int a = DominantAxis(d);
    int b, c;
    OtherAxes(a, b, c);
    if (d[a] == 0.0) {
        // No direction: the block that holds the point.
        int x, y, z;
        if (GetBlockIndexAutoBound(x, y, z, p1) != GXOK) {
            return GXERR;
        }
        AddBlockIndex(blkList, x, y, z);
        return GXOK;
    }
    double step[3];
    step[b] = d[b] / d[a];
    step[c] = d[c] / d[a];
    step[a] = 1.0;
    const GxVec3 dir(step[0], step[1], step[2]);

    int r0[3], r1[3];
    if (GetBlockIndexRange(r0[0], r0[1], r0[2], r1[0], r1[1], r1[2], p1, p2) != GXOK) {
        return GXERR;
    }
    const long i0 = r0[a], i1 = r1[a];
    const double L = (max[a] - min[a]) / static_cast<double>(NumBlock(a));
    const GxVec3 &s = p1[a] < p2[a] ? p1 : p2;

    int prev0[3] = {-1, -1, -1}, prev1[3] = {-1, -1, -1};
    for (long k = 0; k <= i1 - i0; ++k) {
        const GxVec3 q0 = s + (static_cast<double>(k) * L) * dir;
        const GxVec3 q1 = s + (static_cast<double>(k + 1) * L) * dir;
        int c0[3], c1[3];
        if (GetBlockIndexRange(c0[0], c0[1], c0[2], c1[0], c1[1], c1[2], q0, q1) != GXOK) {
            continue;
        }
        for (int x = c0[0]; x <= c1[0]; ++x) {
            const bool inX = prev0[0] <= x && x <= prev1[0];
            for (int y = c0[1]; y <= c1[1]; ++y) {
                const bool inXY = inX && prev0[1] <= y && y <= prev1[1];
                for (int z = c0[2]; z <= c1[2]; ++z) {
                    if (!(inXY && prev0[2] <= z && z <= prev1[2])) {
                        AddBlockIndex(blkList, x, y, z);
                    }
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            prev0[i] = c0[i];
            prev1[i] = c1[i];
        }
    }
    return GXOK;
}

// ---------------------------------------------------------------------------
// Blocks met by a polygon or a plane

template <class T>
GXRESULT GxLattice3d<T>::MakePotentiallyIntersectingBlockListPolygon(GxArray<unsigned int, 64> &blkList, long nPlVt,
                                                                     const GxVec3 plVtPos[]) const
{
    if (nPlVt < 1 || plVtPos == nullptr) {
        return GXERR;
    }
    GxVec3 lo, hi;
    gxshelllattice_detail::BoxOfPoints(lo, hi, nPlVt, plVtPos);
    const GxVec3 widen(GxTolerance, GxTolerance, GxTolerance);
    int x0, y0, z0, x1, y1, z1;
    if (GetBlockIndexRange(x0, y0, z0, x1, y1, z1, lo - widen, hi + widen) != GXOK) {
        return GXERR;
    }
    GxVec3 sum(0.0, 0.0, 0.0);
    for (long i = 0; i < nPlVt; ++i) {
        sum += plVtPos[i];
    }
    double pa, pb, pc, pd;
    GxVec3 nom;
    if (GxFindLeastSquareFittingPlane(pa, pb, pc, pd, nPlVt, plVtPos) == GXOK) {
        nom.Set(pa, pb, pc);
    } else if (GxGetAverageNormalVector(nom, nPlVt, plVtPos) != GXOK) {
        nom = GxOrigin();
    }
    // Where the fit finds no plane (no parameterisation is regular for the
    // polygon's shape), the normal of the largest corner triangle, found
    // from unit edges, serves. Only a polygon without a plane takes the
    // blocks of its edges alone, which miss blocks that its inside crosses.
    if (!GxIsZeroDirection(nom)) {
        const GxPlane pln(sum / static_cast<double>(nPlVt), nom);
        return MakeIntersectingBlockListPlane(blkList, x0, y0, z0, x1, y1, z1, pln);
    }
    // No plane fits: the blocks that the edges cross, each once.
    std::unordered_set<long> listed;
    GxArray<GxVec3i, 1> edgeBlocks;
    for (long j = 0; j < nPlVt; ++j) {
        const GxVec3 &e1 = plVtPos[j];
        const GxVec3 &e2 = plVtPos[j + 1 < nPlVt ? j + 1 : 0];
        if (MakeIntersectingBlockList(edgeBlocks, e1, e2) != GXOK) {
            continue;
        }
        for (long i = 0; i < edgeBlocks.GetN(); ++i) {
            if (listed.insert(GetLinearIndex(edgeBlocks[i])).second) {
                AddBlockIndex(blkList, edgeBlocks[i].x(), edgeBlocks[i].y(), edgeBlocks[i].z());
            }
        }
    }
    return GXOK;
}

template <class T>
GXRESULT GxLattice3d<T>::MakeIntersectingBlockListPlane(GxArray<unsigned int, 64> &blkList, long x0, long y0, long z0,
                                                        long x1, long y1, long z1, const GxPlane &pln) const
{
    blkList.Resize(0);
    const int a = DominantAxis(pln.GetNormal());
    int u, v;
    OtherAxes(a, u, v);
    const GxVec3 &e = a == 0 ? GxXVec() : (a == 1 ? GxYVec() : GxZVec());
    const long lo[3] = {GxSmaller(x0, x1), GxSmaller(y0, y1), GxSmaller(z0, z1)};
    const long hi[3] = {GxGreater(x0, x1), GxGreater(y0, y1), GxGreater(z0, z1)};
    const long nu = hi[u] - lo[u] + 2;
    const long nv = hi[v] - lo[v] + 2;

    // The plane's height along a over every block corner of the footprint;
    // a corner whose vertical line misses the plane has none.
    std::vector<double> height(static_cast<std::size_t>(nu * nv), 0.0);
    std::vector<char> known(static_cast<std::size_t>(nu * nv), 0);
    for (long i = lo[u]; i <= hi[u] + 1; ++i) {
        for (long j = lo[v]; j <= hi[v] + 1; ++j) {
            long idx[3];
            idx[u] = i;
            idx[v] = j;
            idx[a] = 0;
            GxVec3 corner;
            GetGridPosition(corner, idx[0], idx[1], idx[2]);
            GxVec3 c;
            if (pln.GetIntersectionAlongDirection(c, corner, e) == GXOK) {
                const std::size_t t = static_cast<std::size_t>((j - lo[v]) * nu + (i - lo[u]));
                height[t] = c[a];
                known[t] = 1;
            }
        }
    }

    const double L = BlockDim(a);
    const double m = min[a];
    for (long i = lo[u]; i <= hi[u]; ++i) {
        for (long j = lo[v]; j <= hi[v]; ++j) {
            const std::size_t t[4] = {static_cast<std::size_t>((j - lo[v]) * nu + (i - lo[u])),
                                      static_cast<std::size_t>((j - lo[v]) * nu + (i + 1 - lo[u])),
                                      static_cast<std::size_t>((j + 1 - lo[v]) * nu + (i + 1 - lo[u])),
                                      static_cast<std::size_t>((j + 1 - lo[v]) * nu + (i - lo[u]))};
            long k0 = lo[a], k1 = hi[a];
            if (known[t[0]] && known[t[1]] && known[t[2]] && known[t[3]]) {
                double h0 = height[t[0]], h1 = height[t[0]];
                for (int q = 1; q < 4; ++q) {
                    h0 = GxSmaller(h0, height[t[q]]);
                    h1 = GxGreater(h1, height[t[q]]);
                }
                k0 = GxGreater<long>(gxshelllattice_detail::IndexOf((h0 - GxTolerance - m) / L), lo[a]);
                k1 = GxSmaller<long>(gxshelllattice_detail::IndexOf((h1 + GxTolerance - m) / L), hi[a]);
            }
            // Otherwise the plane stands nearly upright over the column:
            // every block of the column's range is listed.
            for (long k = k0; k <= k1; ++k) {
                long idx[3];
                idx[u] = i;
                idx[v] = j;
                idx[a] = k;
                AddBlockIndex(blkList, idx[0], idx[1], idx[2]);
            }
        }
    }
    return GXOK;
}

template <class T>
GXRESULT GxLattice3d<T>::MakeIntersectingBlockListPolygon(GxArray<GxVec3i, 1> &blkList, long nPlVt,
                                                          const GxVec3 plVtPos[]) const
{
    blkList.Resize(0);
    GxArray<unsigned int, 64> candidate;
    if (MakePotentiallyIntersectingBlockListPolygon(candidate, nPlVt, plVtPos) != GXOK) {
        return GXERR;
    }
    GxCollisionOfPolygon coll;
    gxshelllattice_detail::SetPolygonToTest(coll, nPlVt, plVtPos);
    for (long i = 0; i + 2 < candidate.GetN(); i += 3) {
        GxVec3 bmin, bmax;
        GetBlockRange(bmin, bmax, candidate[i], candidate[i + 1], candidate[i + 2]);
        if (coll.CheckIntersectionBetweenPolygon1AndBlock(bmin, bmax) == GXTRUE) {
            AddBlockIndex(blkList, candidate[i], candidate[i + 1], candidate[i + 2]);
        }
    }
    return GXOK;
}

template <class T>
GxArray<GxVec3i, 1> GxLattice3d<T>::GetIntersectingBlockListPolygon(long nPlVt, const GxVec3 plVtPos[]) const
{
    GxArray<GxVec3i, 1> list;
    if (MakeIntersectingBlockListPolygon(list, nPlVt, plVtPos) != GXOK) {
        list.Resize(0);
    }
    return list;
}

// ---------------------------------------------------------------------------
// The instances the library uses

template class GxLattice3d<GxShellLatticeElem>;

#define GX_LATTICE_SEGMENT_LISTS(List)                                                                                 \
    template GXRESULT GxLattice3d<GxShellLatticeElem>::MakeIntersectingBlockList<List>(List &, const GxVec3 &,         \
                                                                                       const GxVec3 &) const;          \
    template GXRESULT GxLattice3d<GxShellLatticeElem>::MakeIntersectingBlockListAfterClipping<List>(                   \
        List &, const GxVec3 &, const GxVec3 &) const;

typedef GxArray<unsigned int, 64> GxLatticeFlatList64;
typedef GxArray<unsigned int, 48> GxLatticeFlatList48;
typedef GxArray<GxVec3i, 1> GxLatticeIndexList;
GX_LATTICE_SEGMENT_LISTS(GxLatticeFlatList64)
GX_LATTICE_SEGMENT_LISTS(GxLatticeFlatList48)
GX_LATTICE_SEGMENT_LISTS(GxLatticeIndexList)

#undef GX_LATTICE_SEGMENT_LISTS
