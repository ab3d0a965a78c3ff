// gxshell_merge.cpp -- merging the shell's coincident vertices block by
// block through a temporary lattice (and the rewiring of frozen polygons
// that every merge of vertices does), and the polygons that a segment or a
// ray crosses, with their crossing points, optionally narrowed by a lattice.
#include "gxshell.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gxadvgeometryx.h"
#include "gxclip.h"
#include "gxgeometry_plane.h"
#include "gxgeometry_polygon.h"
#include "gxpredefined.h"
#include "gxshelllattice.h"

namespace {

// Buckets of the merge lattice's polygon table.
const int mergeLatticeHashSize = 16384;
// Largest polygon the ray crossings can test.
const long rayPolygonRoom = 256;
// Groups up to this size are compared pair by pair; larger ones through a
// sort along x.
const long smallGroup = 16;

bool IsFinite(const GxVec3 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The vertex mapping of one merge, by raw slot index: each vertex's current
// target, which only ever moves to a smaller slot.
class MergeMap {
public:
    explicit MergeMap(const GxShell &shl)
    {
        for (GxShellVertexHandle v : shl.AllVertex()) {
            const std::size_t i = static_cast<std::size_t>(v.GetRawIndex());
            if (i >= target.size()) {
                target.resize(i + 1);
            }
            target[i] = v;
        }
    }
    bool Covers(GxShellVertexHandle v) const
    {
        return v.GetRawIndex() >= 0 && static_cast<std::size_t>(v.GetRawIndex()) < target.size();
    }
    GxShellVertexHandle &Of(GxShellVertexHandle v) { return target[static_cast<std::size_t>(v.GetRawIndex())]; }
    // Moved away from itself.
    bool Moved(GxShellVertexHandle v) { return Covers(v) && Of(v) != v; }
    // The end of v's chain: the vertex reached that maps to itself.
    GxShellVertexHandle Final(GxShellVertexHandle v)
    {
        while (Of(v) != v) {
            v = Of(v);
        }
        return v;
    }
    // The rule for one pair of equal vertices, a listed before b: the one
    // whose target has the larger slot takes the other's target.
    void Pair(GxShellVertexHandle a, GxShellVertexHandle b)
    {
        const GxShellVertexHandle ma = Of(a), mb = Of(b);
        if (ma < mb) {
            Of(b) = ma;
        } else {
            Of(a) = mb;
        }
    }

private:
    std::vector<GxShellVertexHandle> target;
};

// Applies the pair rule to every pair k < l of the n listed vertices whose
// positions are equal, in the order (k, l) of a double loop. A large group
// finds its pairs through a sort along x (equal points differ by less than
// the tolerance there) and then applies them in that same order.
class GroupMerger {
public:
    void Merge(MergeMap &map, const GxShell &shl, long n, const GxShellVertexHandle list[])
    {
        pos.resize(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) {
            shl.GetVertexPosition(pos[static_cast<std::size_t>(i)], list[i]);
        }
        if (n <= smallGroup) {
            for (long k = 0; k < n; ++k) {
                for (long l = k + 1; l < n; ++l) {
                    if (pos[k] == pos[l]) {
                        map.Pair(list[k], list[l]);
                    }
                }
            }
            return;
        }
        // A point that is not finite equals nothing, and would upset the
        // sort.
        order.clear();
        for (long i = 0; i < n; ++i) {
            if (IsFinite(pos[static_cast<std::size_t>(i)])) {
                order.push_back(i);
            }
        }
        std::sort(order.begin(), order.end(),
                  [this](long a, long b) { return pos[a].x() < pos[b].x() || (pos[a].x() == pos[b].x() && a < b); });
        pairs.clear();
        for (std::size_t a = 0; a < order.size(); ++a) {
            const GxVec3 &pa = pos[order[a]];
            for (std::size_t b = a + 1; b < order.size() && pos[order[b]].x() - pa.x() < GxTolerance; ++b) {
                if (pa == pos[order[b]]) {
                    pairs.emplace_back(std::min(order[a], order[b]), std::max(order[a], order[b]));
                }
            }
        }
        std::sort(pairs.begin(), pairs.end());
        for (const auto &kl : pairs) {
            map.Pair(list[kl.first], list[kl.second]);
        }
    }

private:
    std::vector<GxVec3> pos;
    std::vector<long> order;
    std::vector<std::pair<long, long>> pairs;
};

} // namespace

GXRESULT GxShell::DeleteVertexAtTheSamePosition(int &nDeleted, int nx, int ny, int nz)
{
    for (GxShellVertexHandle v : AllVertex()) {
        AddVertexMapping(v, v);
    }
    MergeMap map(*this);
    GroupMerger merger;

    nx = GxGreater(nx, 1);
    ny = GxGreater(ny, 1);
    nz = GxGreater(nz, 1);
    GxShellLattice ltc(mergeLatticeHashSize);
    GxLoopCounter counter;
    if (ltc.SetDomain(*this, nx, ny, nz) == GXOK) {
        counter.BeginCounter(static_cast<long>(nx) * static_cast<long>(ny) * static_cast<long>(nz));
        for (long z = 0; z < nz; ++z) {
            for (long y = 0; y < ny; ++y) {
                for (long x = 0; x < nx; ++x) {
                    counter.Increment();
                    const GxShellLatticeElem *cell = ltc.GetBlock(x, y, z);
                    if (cell && cell->vtxList.GetN() > 1) {
                        merger.Merge(map, *this, cell->vtxList.GetN(), cell->vtxList.GetArray());
                    }
                }
            }
        }
    } else {
        // No lattice (all vertices at one point give it no room): the whole
        // shell is one group, compared by the same rule.
        std::vector<GxShellVertexHandle> all;
        all.reserve(static_cast<std::size_t>(GetNumVertex()));
        for (GxShellVertexHandle v : AllVertex()) {
            all.push_back(v);
        }
        counter.BeginCounter(1);
        counter.Increment();
        merger.Merge(map, *this, static_cast<long>(all.size()), all.data());
    }
    counter.EndCounter();

    counter.BeginCounter(GetNumPolygon());
    GxArray<GxShellVertexHandle, 16> list;
    for (GxShellPolygonHandle h : AllPolygon()) {
        counter.Increment();
        const GxShellPolygon *p = plg[h];
        const long n = p->GetNumVertex();
        bool moved = false;
        for (long i = 0; i < n && !moved; ++i) {
            moved = map.Moved(p->vertexList[i]);
        }
        if (!moved) {
            continue;
        }
        list.Resize(n);
        for (long i = 0; i < n; ++i) {
            const GxShellVertexHandle v = p->vertexList[i];
            list[i] = map.Covers(v) ? map.Final(v) : v;
        }
        ModifyPolygon(h, n, list.GetArray());
    }
    counter.EndCounter();

    RewireFrozenPolygons([&map](GxShellVertexHandle v) { return map.Moved(v) ? map.Final(v) : v; });

    std::vector<GxShellVertexHandle> gone;
    for (GxShellVertexHandle v : AllVertex()) {
        if (map.Moved(v)) {
            gone.push_back(v);
        }
    }
    nDeleted = 0;
    for (GxShellVertexHandle v : gone) {
        if (DeleteVertex(v) == GXOK) {
            ++nDeleted;
        }
    }
    return GXOK;
}

void GxShell::RewireFrozenPolygons(const std::function<GxShellVertexHandle(GxShellVertexHandle)> &finalOf)
{
    // Only entries that still name the vertex the polygon was frozen with
    // are rewired: a slot freed and taken again meanwhile holds another
    // vertex.
    GxShellPolygonHandle fh;
    while (plg.MoveToNextIncludingFrozen(fh) == GXOK) {
        if (plg.IsFrozen(fh) != GXTRUE) {
            continue;
        }
        GxShellPolygon *p = plg.GetObjectMaybeFrozen(fh);
        auto keys = frozenPolygonVertexKeys.find(fh.GetRawIndex());
        for (long i = 0; p && i < p->GetNumVertex(); ++i) {
            const GxShellVertexHandle v = p->vertexList[i];
            const unsigned int key = vtx.GetSearchKey(v);
            const bool same = keys == frozenPolygonVertexKeys.end() ||
                              (static_cast<std::size_t>(i) < keys->second.size() && keys->second[i] == key);
            if (key == GXNULLHASHKEY || !same) {
                continue;
            }
            const GxShellVertexHandle t = finalOf(v);
            if (t == v) {
                continue;
            }
            p->vertexList[i] = t;
            if (keys != frozenPolygonVertexKeys.end()) {
                keys->second[i] = vtx.GetSearchKey(t);
            }
        }
    }
}

GXRESULT GxShell::DeleteVertexAtTheSamePosition(int nx, int ny, int nz)
{
    int nDeleted;
    return DeleteVertexAtTheSamePosition(nDeleted, nx, ny, nz);
}

GXRESULT GxShell::ShootFiniteRay(GxArray<GxVec3> &itsc, GxArray<GxShellPolygonHandle> &plHd, const GxVec3 &p1,
                                 const GxVec3 &p2, const GxShellLattice *ltc) const
{
    itsc.Resize(0);
    plHd.Resize(0);

    // The lattice only narrows the candidates: one over another shell, or
    // one that cannot list them, would lose crossings, so every polygon is
    // tried then.
    GxArray<GxShellPolygonHandle, 16> candidates;
    const bool fromLattice =
        ltc && ltc->GetShell() == this && ltc->MakePossibllyCollidingPolygonList(candidates, p1, p2) == GXOK;
    if (!fromLattice) {
        candidates.Resize(0);
        for (GxShellPolygonHandle h : AllPolygon()) {
            candidates.Append(h);
        }
    }

    GxVec3 buf[rayPolygonRoom];
    GxPlane pln;
    for (long c = 0; c < candidates.GetN(); ++c) {
        const GxShellPolygonHandle h = candidates[c];
        const GxShellPolygon *p = plg[h];
        if (!p) {
            continue;
        }
        const long n = p->GetNumVertex();
        if (n < 3 || n > rayPolygonRoom || GetVertexListOfPolygon(buf, rayPolygonRoom, h) != GXOK) {
            continue;
        }
        GxVec3 nom;
        if (!(trustPolygonNormal == GXTRUE && GetNormalOfPolygon(nom, h) == GXOK && !GxIsZeroDirection(nom)) &&
            GxGetAverageNormalVector(nom, n, buf) != GXOK) {
            continue;
        }
        pln.Set(buf[0], nom);
        GxVec3 x;
        if (pln.GetPenetration(x, p1, p2) != GXOK) {
            continue;
        }
        const GXSIDE side = GxCheckInsidePolygon3(x, n, buf);
        if (side == INSIDE || side == BOUNDARY) {
            itsc.Append(x);
            plHd.Append(h);
        }
    }
    return GXOK;
}

GXRESULT GxShell::ShootInfiniteRay(GxArray<GxVec3> &itsc, GxArray<GxShellPolygonHandle> &plHd, const GxVec3 &org,
                                   const GxVec3 &dir, const GxShellLattice *ltc) const
{
    itsc.Resize(0);
    plHd.Resize(0);
    GxVec3 bmin, bmax;
    GetBoundingBox(bmin, bmax);
    const double m = (bmax - bmin).GetLongestDimension() / 50.0;
    const GxVec3 grow(m, m, m);
    // A direction of any length, however short, means the same ray as its
    // unit copy, which the clip takes.
    GxVec3 d = dir;
    const double len = dir.GetLength();
    if (len > 0.0 && std::isfinite(len)) {
        d = dir / len;
    }
    GxVec3 c1, c2;
    if (GxClipInfiniteLine3ByUnitDirection(c1, c2, org, d, bmin - grow, bmax + grow) != GXOK) {
        return GXOK;
    }
    const double d1 = (c1 - org) * d;
    const double d2 = (c2 - org) * d;
    if (d1 >= 0.0 && d2 >= 0.0) {
        return ShootFiniteRay(itsc, plHd, c1, c2, ltc);
    }
    if (d1 >= 0.0) {
        return ShootFiniteRay(itsc, plHd, org, c1, ltc);
    }
    if (d2 >= 0.0) {
        return ShootFiniteRay(itsc, plHd, org, c2, ltc);
    }
    return GXOK;
}
