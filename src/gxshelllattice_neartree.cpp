// gxshelllattice_neartree.cpp -- the polygon tree of the nearest-polygon
// search: when it is made, and making it. The search's block pass takes
// blocks ring by ring; a tree over the polygons reaches the nearest one
// through far fewer boxes. The answer of either is the polygon (among the
// nearest, the first in ring order) whose candidate points come nearest,
// whatever the order polygons are measured in, provided that every polygon
// lies within the blocks that list it and every candidate within the
// tolerance of its polygon. The order shows only in what measuring prints,
// and measuring a triangle prints only when its stored normal sets no
// plane. So the tree is made only for a lattice of triangles, each shown to
// lie within its blocks; it serves a search that uses the stored normals
// only when every stored normal sets a plane and the foot on that plane
// stays within the tolerance of the triangle from the search's point (a
// search of high precision, or over a shell that does not trust its
// normals, uses none). The shell stays unchanged but for the edits the
// lattice is told about, and every edit makes the tree stale. Whether the
// shell trusts its normals is no edit: the tree keeps its bound of the
// stored normals whatever the shell says, and each search asks.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include <algorithm>
#include <cmath>

#include "gxpredefined.h"

namespace {

// Searches that the lists must serve unchanged before a tree is made for
// them: making it costs about as much as this many searches without it.
long SearchesWorthATree(long nPolygon)
{
    return GxGreater(32L, nPolygon / 256);
}

// How a triangle lies to a block: apart from it, touching one of its faces
// (the block's axis and side, -1 or 1, of that face), or meeting it.
struct Contact {
    enum { apart, touching, meeting } how;
    int axis, side;
};

// How the triangle t lies to the box lo..hi, where a triangle reaching no
// more than slack into the box across a face only touches it. It is apart
// when it lies beyond a face, or more than slack apart along its normal or
// a cross of one of its edges with the box's axes.
Contact ContactOf(const GxVec3 *t, const GxVec3 &lo, const GxVec3 &hi, double slack)
{
    Contact touch{Contact::meeting, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const double least = GxSmallestOf(t[0][k], t[1][k], t[2][k]), most = GxGreatestOf(t[0][k], t[1][k], t[2][k]);
        if (most < lo[k] || least > hi[k]) {
            return Contact{Contact::apart, 0, 0};
        }
        if (most <= lo[k] + slack) {
            touch = Contact{Contact::touching, k, -1};
        } else if (least >= hi[k] - slack) {
            touch = Contact{Contact::touching, k, 1};
        }
    }
    const GxVec3 c = (lo + hi) / 2.0, h = (hi - lo) / 2.0;
    const GxVec3 p[3] = {t[0] - c, t[1] - c, t[2] - c};
    const GxVec3 e[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
    const GxVec3 unit[3] = {GxVec3(1.0, 0.0, 0.0), GxVec3(0.0, 1.0, 0.0), GxVec3(0.0, 0.0, 1.0)};
    GxVec3 axis[10] = {e[0] ^ e[1]};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            axis[1 + 3 * i + k] = e[i] ^ unit[k];
        }
    }
    for (const GxVec3 &a : axis) {
        const GxVec3 m(std::fabs(a.x()), std::fabs(a.y()), std::fabs(a.z()));
        const double reach = h * m + slack * (m.x() + m.y() + m.z());
        const double s0 = p[0] * a, s1 = p[1] * a, s2 = p[2] * a;
        if (GxSmallestOf(s0, s1, s2) > reach || GxGreatestOf(s0, s1, s2) < -reach) {
            return Contact{Contact::apart, 0, 0};
        }
    }
    return touch;
}

} // namespace

namespace gxshelllattice_detail {

// Makes the lattice's polygon tree: takes every polygon listed in a cell
// once, and refuses the tree (usable false) when one of them is not a
// triangle, cannot be read, is not finite or is not shown to lie within the
// blocks that list it, or when the shell is flat (its search bounds rings
// on fewer axes).
class NearTreeBuilder {
public:
    NearTreeBuilder(const GxShellLattice &lat, Scratch &s);
    void Build();

private:
    const GxShellLattice &lat;
    // The lattice's scratch storage, where the tree and the kept boxes and
    // triangles live.
    Scratch &s;
    NearTree &tree;
    // The grid's corners (extra layer included) and the slack of the
    // contact tests: far above the rounding of the index arithmetic and of
    // those tests, far below the tolerance by which the search widens its
    // reach.
    GxVec3 gridLo, gridHi;
    double slack = 0.0;
    GxArray<GxVec3, 16> v;
    // The polygons with their kept boxes, in the tree's order once split.
    std::vector<RunEntry> boxed;

    bool Take(GxShellPolygonHandle plHd);
    void TakeNormal(const GxVec3 &nom, const GxShellLatticeKeptTriangle &t);
    bool WithinItsBlocks(GxShellPolygonHandle plHd) const;
    bool Lists(long x, long y, long z, GxShellPolygonHandle plHd) const;
    void Split(std::size_t at, std::uint32_t begin, std::uint32_t end);
};

NearTreeBuilder::NearTreeBuilder(const GxShellLattice &lat, Scratch &s) : lat(lat), s(s), tree(s.nearTree)
{
    GxVec3 unused;
    lat.GetBlockRange(gridLo, unused, 0, 0, 0);
    lat.GetBlockRange(unused, gridHi, lat.nBlkX, lat.nBlkY, lat.nBlkZ);
    const GxVec3 dim = lat.GetBlockDimension();
    double scale = 0.0;
    for (int k = 0; k < 3; ++k) {
        scale = GxGreatestOf(scale, std::fabs(gridLo[k]), GxGreater(std::fabs(gridHi[k]), dim[k]));
    }
    slack = 1e-13 * scale;
}

void NearTreeBuilder::Build()
{
    tree.node.clear();
    tree.entry.clear();
    tree.epoch = s.nearBoxEpoch;
    tree.grid = lat.blocks;
    tree.tolerance = GxTolerance;
    tree.usable = false;
    tree.normalsSound = true;
    tree.normalSlope = 0.0;
    tree.staleSearches = 0;
    if (!lat.shl || !lat.blocks || lat.shellInYZPlane == GXTRUE || lat.shellInXZPlane == GXTRUE ||
        lat.shellInXYPlane == GXTRUE || !(slack <= GxTolerance / 16.0)) {
        return;
    }
    const long nBlock = (lat.nBlkX + 1) * (lat.nBlkY + 1) * (lat.nBlkZ + 1);
    lat.BeginPolygonVisit();
    for (long k = 0; k < nBlock; ++k) {
        const GxShellLatticeElem &cell = lat.blocks[k];
        for (long i = 0; i < cell.plgList.GetN(); ++i) {
            const GxShellPolygonHandle plHd = cell.plgList[i];
            if (lat.VisitPolygon(plHd) != GXTRUE) {
                continue;
            }
            if (!Take(plHd) || boxed.size() >= 0x7fffffffu) {
                return;
            }
        }
    }
    if (boxed.empty()) {
        return;
    }
    tree.centre = (gridLo + gridHi) / 2.0;
    tree.radius = (gridHi - gridLo).GetLength() / 2.0;
    tree.node.reserve(2 * (boxed.size() / nearTreeLeafSize) + 1);
    tree.node.resize(1);
    Split(0, 0, static_cast<std::uint32_t>(boxed.size()));
    tree.entry.reserve(boxed.size());
    for (const RunEntry &e : boxed) {
        tree.entry.push_back(NearTreeEntry{s.nearTriangle[static_cast<std::size_t>(e.plHd.GetRawIndex())], e.plHd});
    }
    tree.usable = true;
}

// Adds the polygon's entry, keeping its box and corners in its slot; false
// when the tree cannot take it.
bool NearTreeBuilder::Take(GxShellPolygonHandle plHd)
{
    const GxShell &shl = *lat.shl;
    int n = 0;
    const GxShellVertexHandle *vtx = nullptr;
    GxVec3 nom;
    if (shl.GetVertexListOfPolygon(n, vtx, plHd) != GXOK || n != 3 || shl.GetNormalOfPolygon(nom, plHd) != GXOK) {
        return false;
    }
    const unsigned int key = shl.GetSearchKey(plHd);
    if (key == 0 || key == GXNULLHASHKEY) {
        return false;
    }
    v.Resize(0);
    for (int k = 0; k < n; ++k) {
        GxVec3 p;
        if (shl.GetVertexPosition(p, vtx[k]) != GXOK || !std::isfinite(p.x()) || !std::isfinite(p.y()) ||
            !std::isfinite(p.z())) {
            return false;
        }
        v.Append(p);
    }
    if (!WithinItsBlocks(plHd)) {
        return false;
    }
    const std::size_t slot = static_cast<std::size_t>(plHd.GetRawIndex());
    if (slot >= s.rayPolygonBox.size() || s.rayPolygonBox[slot].key == 0) {
        lat.KeepPolygonBox(slot, plHd, v);
    }
    if (slot >= s.nearTriangle.size() || s.nearTriangle[slot].key == 0) {
        lat.KeepTriangle(slot, plHd, v);
    }
    if (!GxIsZeroDirection(nom)) {
        TakeNormal(nom, s.nearTriangle[slot]);
    }
    const GxShellLatticePolygonBox &kept = s.rayPolygonBox[slot];
    boxed.push_back(
        RunEntry{FloatBox{{kept.lo[0], kept.lo[1], kept.lo[2]}, {kept.hi[0], kept.hi[1], kept.hi[2]}}, plHd});
    return true;
}

// Takes the stored normal nom of the triangle in v (kept as t) into the
// tree's bound of how far the foot on its plane strays from the triangle's
// own plane: with the plane's normal n = a u + b w, u the triangle's unit
// normal and w a unit vector across it, the foot of p lies
// |(1 - a^2) (u.d) - a b (w.d)| off the triangle's plane, d = p - mean.
void NearTreeBuilder::TakeNormal(const GxVec3 &nom, const GxShellLatticeKeptTriangle &t)
{
    // A normal the plane cannot set makes measuring print, and a sliver's
    // own normal is not known well enough.
    GxPlane plane;
    plane.SetNormal(nom);
    const GxVec3 &n = plane.GetNormal();
    // Whether a triangle is a sliver is told by the sine of its corner, not
    // by its area.
    GxVec3 own;
    if (n.IsNormalized() != GXTRUE || !(t.edge >= 0.0) ||
        gxgeometry_detail::NormalOfUnitEdges(own, v[1] - v[0], v[2] - v[0]) != GXOK) {
        tree.normalsSound = false;
        return;
    }
    const double a = own * n, b = (n - a * own).GetLength();
    // The last term covers the rounding of the triangle's own normal.
    tree.normalSlope = GxGreater(tree.normalSlope, std::fabs(1.0 - a * a) + std::fabs(a) * b + 1e-13);
}

// Whether the triangle v lies within the blocks that list it: its box lies
// in the grid, and every block its box meets lists it, lies apart from it,
// or is touched by it only on a face whose block across lists it. Each
// point of the triangle then lies in a block that lists it, which is what
// the block pass takes for granted.
bool NearTreeBuilder::WithinItsBlocks(GxShellPolygonHandle plHd) const
{
    GxVec3 lo, hi;
    BoxOfPoints(lo, hi, 3, v.GetArray());
    const GxVec3 dim = lat.GetBlockDimension();
    const long nBlk[3] = {lat.nBlkX, lat.nBlkY, lat.nBlkZ};
    long from[3], to[3];
    for (int k = 0; k < 3; ++k) {
        if (!(gridLo[k] <= lo[k] && hi[k] <= gridHi[k] && dim[k] > 0.0)) {
            return false;
        }
        from[k] = GxBound(static_cast<long>(std::floor((lo[k] - slack - lat.min[k]) / dim[k])), 0L, nBlk[k]);
        to[k] = GxBound(static_cast<long>(std::floor((hi[k] + slack - lat.min[k]) / dim[k])), 0L, nBlk[k]);
    }
    for (long z = from[2]; z <= to[2]; ++z) {
        for (long y = from[1]; y <= to[1]; ++y) {
            for (long x = from[0]; x <= to[0]; ++x) {
                if (Lists(x, y, z, plHd)) {
                    continue;
                }
                GxVec3 bmin, bmax;
                lat.GetBlockRange(bmin, bmax, x, y, z);
                const Contact contact = ContactOf(v.GetArray(), bmin, bmax, slack);
                if (contact.how == Contact::meeting) {
                    return false;
                }
                if (contact.how == Contact::touching) {
                    long across[3] = {x, y, z};
                    across[contact.axis] += contact.side;
                    if (!Lists(across[0], across[1], across[2], plHd)) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Whether block (x, y, z) lists the polygon.
bool NearTreeBuilder::Lists(long x, long y, long z, GxShellPolygonHandle plHd) const
{
    const GxShellLatticeElem *cell = lat.GetBlock(x, y, z);
    if (!cell) {
        return false;
    }
    for (long i = 0; i < cell->plgList.GetN(); ++i) {
        if (cell->plgList[i] == plHd) {
            return true;
        }
    }
    return false;
}

// Makes node at the root of the entries begin..end: a leaf, or two
// children splitting them at the median of their boxes' centres along the
// longest side of the centres' box.
void NearTreeBuilder::Split(std::size_t at, std::uint32_t begin, std::uint32_t end)
{
    FloatBox box = boxed[begin].box, centres = box;
    for (std::uint32_t i = begin; i < end; ++i) {
        const FloatBox &b = boxed[i].box;
        for (int k = 0; k < 3; ++k) {
            box.lo[k] = GxSmaller(box.lo[k], b.lo[k]);
            box.hi[k] = GxGreater(box.hi[k], b.hi[k]);
            const float c = b.lo[k] + b.hi[k];
            centres.lo[k] = i == begin ? c : GxSmaller(centres.lo[k], c);
            centres.hi[k] = i == begin ? c : GxGreater(centres.hi[k], c);
        }
    }
    if (end - begin <= nearTreeLeafSize) {
        tree.node[at] = NearTreeNode{box, begin, end - begin};
        return;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k) {
        if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis]) {
            axis = k;
        }
    }
    const std::uint32_t mid = begin + (end - begin) / 2;
    std::nth_element(boxed.begin() + begin, boxed.begin() + mid, boxed.begin() + end,
                     [axis](const RunEntry &a, const RunEntry &b) {
                         return a.box.lo[axis] + a.box.hi[axis] < b.box.lo[axis] + b.box.hi[axis];
                     });
    const std::size_t child = tree.node.size();
    tree.node.resize(child + 2);
    tree.node[at] = NearTreeNode{box, static_cast<std::uint32_t>(child), 0};
    Split(child, begin, mid);
    Split(child + 1, mid, end);
}

} // namespace gxshelllattice_detail

const gxshelllattice_detail::NearTree *
gxshelllattice_detail::Scratch::NearTreeFor(const GxShellLattice &lat, bool storedNormals, const GxVec3 &pos)
{
    NearTree &tree = nearTree;
    if (tree.epoch != nearBoxEpoch || tree.grid != lat.blocks || tree.tolerance != GxTolerance) {
        const GxShell *shl = lat.GetShell();
        if (!shl || ++tree.staleSearches < SearchesWorthATree(shl->GetNumPolygon())) {
            return nullptr;
        }
        NearTreeBuilder(lat, *this).Build();
    }
    if (!tree.usable || (storedNormals && !tree.normalsSound)) {
        return nullptr;
    }
    if (!storedNormals || tree.normalSlope == 0.0) {
        return &tree;
    }
    // Every candidate then lies within the tolerance of its triangle, as the
    // bounds of both passes take for granted (a half leaves room for the
    // rounding of the distance).
    const double far = (pos - tree.centre).GetLength() + tree.radius;
    return far * tree.normalSlope <= GxTolerance / 2.0 ? &tree : nullptr;
}
