// gxshell_collision.cpp -- whether the surfaces of two shells touch or
// cross: every polygon of the first against the polygons of the second whose
// boxes come within the tolerance of its own (found through a grid), each
// pair decided by GxCollisionOfPolygon.
#include "gxshell.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gxgeometry_collision.h"
#include "gxpredefined.h"
#include "gxshelllattice.h"

namespace {

bool IsFinite(const GxVec3 &v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// The polygons of one shell with readable vertices, in enumeration order,
// as the pair tests take them: positions (reported frame), the stored
// normal when it is trusted and not zero, and the box.
class PolygonTable {
public:
    std::vector<GxShellPolygonHandle> hd;
    std::vector<long> first, count;
    std::vector<GxVec3> pos;
    std::vector<GxVec3> nom;
    std::vector<char> hasNom;
    std::vector<GxVec3> lo, hi;

    // A polygon without vertices, or with one that cannot be read, has no
    // outline to test and is left out.
    explicit PolygonTable(const GxShell &s)
    {
        const bool trust = s.TrustPolygonNormal() == GXTRUE;
        for (GxShellPolygonHandle h : s.AllPolygon()) {
            int n;
            const GxShellVertexHandle *list;
            if (s.GetVertexListOfPolygon(n, list, h) != GXOK || n < 1) {
                continue;
            }
            const std::size_t start = pos.size();
            pos.resize(start + static_cast<std::size_t>(n));
            bool readable = true;
            for (int i = 0; i < n && readable; ++i) {
                readable = s.GetVertexPosition(pos[start + static_cast<std::size_t>(i)], list[i]) == GXOK;
            }
            if (!readable) {
                pos.resize(start);
                continue;
            }
            GxVec3 normal;
            const bool useNormal = trust && s.GetNormalOfPolygon(normal, h) == GXOK && normal != GxOrigin();
            GxVec3 bmin = pos[start], bmax = pos[start];
            for (std::size_t i = start; i < pos.size(); ++i) {
                const GxVec3 &p = pos[i];
                bmin.Set(GxSmaller(bmin.x(), p.x()), GxSmaller(bmin.y(), p.y()), GxSmaller(bmin.z(), p.z()));
                bmax.Set(GxGreater(bmax.x(), p.x()), GxGreater(bmax.y(), p.y()), GxGreater(bmax.z(), p.z()));
            }
            hd.push_back(h);
            first.push_back(static_cast<long>(start));
            count.push_back(n);
            nom.push_back(useNormal ? normal : GxOrigin());
            hasNom.push_back(useNormal ? 1 : 0);
            lo.push_back(bmin);
            hi.push_back(bmax);
        }
    }
    std::size_t Size() const { return hd.size(); }
    // Polygon i as polygon 1 or 2 of the holder.
    void SetAs(GxCollisionOfPolygon &coll, int which, std::size_t i) const
    {
        const GxVec3 *v = pos.data() + first[i];
        if (which == 1) {
            hasNom[i] ? coll.SetPolygon1(count[i], v, nom[i]) : coll.SetPolygon1(count[i], v);
        } else {
            hasNom[i] ? coll.SetPolygon2(count[i], v, nom[i]) : coll.SetPolygon2(count[i], v);
        }
    }
};

// A uniform grid over the boxes of a polygon table: each polygon listed in
// every cell its box covers. A query lists, in ascending table order, every
// polygon whose box could come within the tolerance of the query box; boxes
// that are not finite always qualify, as the pair test cannot reject them.
class BoxGrid {
public:
    explicit BoxGrid(const PolygonTable &t) : stamp(t.Size(), 0u), round(0)
    {
        bool any = false;
        for (std::size_t i = 0; i < t.Size(); ++i) {
            if (!IsFinite(t.lo[i]) || !IsFinite(t.hi[i])) {
                continue;
            }
            if (!any) {
                gmin = t.lo[i];
                gmax = t.hi[i];
                any = true;
            }
            gmin.Set(GxSmaller(gmin.x(), t.lo[i].x()), GxSmaller(gmin.y(), t.lo[i].y()),
                     GxSmaller(gmin.z(), t.lo[i].z()));
            gmax.Set(GxGreater(gmax.x(), t.hi[i].x()), GxGreater(gmax.y(), t.hi[i].y()),
                     GxGreater(gmax.z(), t.hi[i].z()));
        }
        if (!any) {
            gmin = gmax = GxOrigin();
        }
        int cnt[3];
        gxshelllattice_detail::BlockCountsForCellCount(cnt, gmax - gmin, static_cast<long>(t.Size()) + 1, false);
        for (int a = 0; a < 3; ++a) {
            n[a] = GxGreater(cnt[a], 1);
            edge[a] = (gmax[a] - gmin[a]) / n[a];
        }
        const std::size_t nCell = static_cast<std::size_t>(n[0]) * n[1] * n[2];
        start.assign(nCell + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < t.Size(); ++i) {
                int r[6];
                if (!Range(r, t.lo[i], t.hi[i])) {
                    if (pass == 0) {
                        always.push_back(static_cast<long>(i));
                    }
                    continue;
                }
                for (int z = r[2]; z <= r[5]; ++z) {
                    for (int y = r[1]; y <= r[4]; ++y) {
                        for (int x = r[0]; x <= r[3]; ++x) {
                            const std::size_t c = Cell(x, y, z);
                            if (pass == 0) {
                                ++start[c + 1];
                            } else {
                                items[fill[c]++] = static_cast<long>(i);
                            }
                        }
                    }
                }
            }
            if (pass == 0) {
                for (std::size_t c = 0; c < nCell; ++c) {
                    start[c + 1] += start[c];
                }
                items.resize(start[nCell]);
                fill.assign(start.begin(), start.end() - 1);
            }
        }
    }

    // The candidates for the box qlo-qhi into out, ascending.
    void Query(std::vector<long> &out, const GxVec3 &qlo, const GxVec3 &qhi)
    {
        // A box that is not finite passes every pair test's box check.
        if (!IsFinite(qlo) || !IsFinite(qhi)) {
            out.resize(stamp.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<long>(i);
            }
            return;
        }
        out.assign(always.begin(), always.end());
        // Pair boxes are compared with their ranges widened by the
        // tolerance; twice that, plus room for rounding far from the origin,
        // keeps every such pair.
        GxVec3 wlo, whi;
        for (int a = 0; a < 3; ++a) {
            const double m = 2.0 * GxTolerance + 1e-9 * GxGreater(std::fabs(qlo[a]), std::fabs(qhi[a]));
            wlo[a] = qlo[a] - m;
            whi[a] = qhi[a] + m;
        }
        int r[6];
        if (Range(r, wlo, whi)) {
            if (++round == 0) {
                std::fill(stamp.begin(), stamp.end(), 0u);
                round = 1;
            }
            for (int z = r[2]; z <= r[5]; ++z) {
                for (int y = r[1]; y <= r[4]; ++y) {
                    for (int x = r[0]; x <= r[3]; ++x) {
                        const std::size_t c = Cell(x, y, z);
                        for (std::size_t k = start[c]; k < start[c + 1]; ++k) {
                            const long i = items[k];
                            if (stamp[static_cast<std::size_t>(i)] != round) {
                                stamp[static_cast<std::size_t>(i)] = round;
                                out.push_back(i);
                            }
                        }
                    }
                }
            }
        }
        std::sort(out.begin(), out.end());
    }

private:
    GxVec3 gmin, gmax;
    int n[3];
    double edge[3];
    std::vector<std::size_t> start, fill;
    std::vector<long> items, always;
    std::vector<unsigned int> stamp;
    unsigned int round;

    std::size_t Cell(int x, int y, int z) const
    {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(n[0]) * (y + static_cast<std::size_t>(n[1]) * z);
    }
    // Cell index along axis a, the same monotone rule for every box so that
    // overlapping ranges give overlapping index ranges.
    int Index(double v, int a) const
    {
        if (!(edge[a] > 0.0)) {
            return 0;
        }
        const double q = std::floor((v - gmin[a]) / edge[a]);
        return q < 0.0 ? 0 : (q > n[a] - 1 ? n[a] - 1 : static_cast<int>(q));
    }
    // Index ranges of the box; false when it is not finite.
    bool Range(int r[6], const GxVec3 &blo, const GxVec3 &bhi) const
    {
        if (!IsFinite(blo) || !IsFinite(bhi)) {
            return false;
        }
        for (int a = 0; a < 3; ++a) {
            r[a] = Index(blo[a], a);
            r[a + 3] = Index(bhi[a], a);
        }
        return true;
    }
};

} // namespace

GXBOOL GxCheckShellCollision(GxShell &s1, GxShell &s2)
{
    for (GxShell *s : {&s1, &s2}) {
        for (GxShellPolygonHandle h : s->AllPolygon()) {
            s->GetPolygon(h)->freeAttribute3 = 0;
        }
    }
    const PolygonTable a(s1), b(s2);
    BoxGrid grid(b);
    GxCollisionOfPolygon coll;
    std::vector<long> cand;
    GXBOOL result = GXFALSE;
    for (std::size_t i = 0; i < a.Size(); ++i) {
        grid.Query(cand, a.lo[i], a.hi[i]);
        if (cand.empty()) {
            continue;
        }
        a.SetAs(coll, 1, i);
        for (long j : cand) {
            b.SetAs(coll, 2, static_cast<std::size_t>(j));
            if (coll.CheckCollision() == GXTRUE) {
                s1.GetPolygon(a.hd[i])->freeAttribute3 = 1;
                s2.GetPolygon(b.hd[static_cast<std::size_t>(j)])->freeAttribute3 = 1;
                result = GXTRUE;
            }
        }
    }
    return result;
}

GXBOOL GxCheckShellCollisionEx(GxVec3 &point, GxShellPolygonHandle &pl1, GxShellPolygonHandle &pl2, const GxShell &s1,
                               const GxShell &s2)
{
    point = GxOrigin();
    pl1 = GxShellPolygonHandle();
    pl2 = GxShellPolygonHandle();
    const PolygonTable a(s1), b(s2);
    BoxGrid grid(b);
    GxCollisionOfPolygon coll;
    std::vector<long> cand;
    // The last meeting pair in the order (s1 outer, s2 inner) is the first
    // one met walking both orders backwards.
    for (std::size_t i = a.Size(); i-- > 0;) {
        grid.Query(cand, a.lo[i], a.hi[i]);
        if (cand.empty()) {
            continue;
        }
        a.SetAs(coll, 1, i);
        for (auto j = cand.rbegin(); j != cand.rend(); ++j) {
            b.SetAs(coll, 2, static_cast<std::size_t>(*j));
            if (coll.CheckCollision(point) == GXTRUE) {
                pl1 = a.hd[i];
                pl2 = b.hd[static_cast<std::size_t>(*j)];
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}
