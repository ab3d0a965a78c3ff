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
#include "gxshell_boxgrid.h"

namespace {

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
            const bool useNormal = trust && s.GetNormalOfPolygon(normal, h) == GXOK && !GxIsZeroDirection(normal);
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

// The polygons of b whose boxes may come within the tolerance of box lo-hi,
// ascending. The pair test compares ranges widened by the tolerance; twice
// that, plus room for rounding far from the origin, keeps every such pair.
void Candidates(std::vector<long> &out, GxBoxGrid &grid, const GxVec3 &lo, const GxVec3 &hi)
{
    out.clear();
    GxVec3 wlo, whi;
    for (int a = 0; a < 3; ++a) {
        const double m = 2.0 * GxTolerance + 1e-9 * GxGreater(std::fabs(lo[a]), std::fabs(hi[a]));
        wlo[a] = lo[a] - m;
        whi[a] = hi[a] + m;
    }
    grid.Query(out, wlo, whi);
    std::sort(out.begin(), out.end());
}

} // namespace

GXBOOL GxCheckShellCollision(GxShell &s1, GxShell &s2)
{
    for (GxShell *s : {&s1, &s2}) {
        for (GxShellPolygonHandle h : s->AllPolygon()) {
            s->GetPolygon(h)->freeAttribute3 = 0;
        }
    }
    const PolygonTable a(s1), b(s2);
    GxBoxGrid grid(b.Size(), b.lo.data(), b.hi.data(), 0.0);
    GxCollisionOfPolygon coll;
    std::vector<long> cand;
    GXBOOL result = GXFALSE;
    for (std::size_t i = 0; i < a.Size(); ++i) {
        Candidates(cand, grid, a.lo[i], a.hi[i]);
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
    GxBoxGrid grid(b.Size(), b.lo.data(), b.hi.data(), 0.0);
    GxCollisionOfPolygon coll;
    std::vector<long> cand;
    // The last meeting pair in the order (s1 outer, s2 inner) is the first
    // one met walking both orders backwards.
    for (std::size_t i = a.Size(); i-- > 0;) {
        Candidates(cand, grid, a.lo[i], a.hi[i]);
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
