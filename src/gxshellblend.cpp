// gxshellblend.cpp -- mixing two shells (copying, cutting one shell's
// polygons by the other's, inserting cut vertices into neighbours) and the
// merge of neighbouring pieces of one source polygon after a blend.
#include "gxshellblend.h"
#include "gxshellblend_internal.h"

#include "gxgeometry_collision.h"
#include "gxshell_boxgrid.h"
#include "gxsword.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gxshellblend_detail {

CutterSet::CutterSet(const GxShell &shl) : grid(Read(shl)) {}

const std::vector<long> &CutterSet::Near(long n, const GxVec3 *p)
{
    found.clear();
    if (n > 0) {
        qLo = p[0];
        qHi = p[0];
        for (long i = 1; i < n; ++i) {
            qLo = GxVec3(std::min(qLo.x(), p[i].x()), std::min(qLo.y(), p[i].y()), std::min(qLo.z(), p[i].z()));
            qHi = GxVec3(std::max(qHi.x(), p[i].x()), std::max(qHi.y(), p[i].y()), std::max(qHi.z(), p[i].z()));
        }
        grid.Query(found, qLo, qHi);
        std::sort(found.begin(), found.end());
    }
    return found;
}

bool CutterSet::Meets(long q) const
{
    return GxCheckBoundingBoxCollision3(qLo, qHi, lo[q], hi[q]) == GXTRUE;
}

const GxVec3 &CutterSet::Normal(long q)
{
    if (!haveNormal[q]) {
        normal[q] = GxCollisionOfPolygon::NormalOf(Count(q), Points(q));
        haveNormal[q] = true;
    }
    return normal[q];
}

GxBoxGrid CutterSet::Read(const GxShell &shl)
{
    GxArray<GxVec3, 16> p;
    start.push_back(0);
    for (GxShellPolygonHandle h : shl.AllPolygon()) {
        if (shl.GetVertexListOfPolygon(p, h) != GXOK)
            p.Resize(0);
        GxVec3 a(0, 0, 0), b(0, 0, 0);
        for (long i = 0; i < p.GetN(); ++i) {
            pos.push_back(p[i]);
            a = i == 0 ? p[i] : GxVec3(std::min(a.x(), p[i].x()), std::min(a.y(), p[i].y()), std::min(a.z(), p[i].z()));
            b = i == 0 ? p[i] : GxVec3(std::max(b.x(), p[i].x()), std::max(b.y(), p[i].y()), std::max(b.z(), p[i].z()));
        }
        start.push_back(static_cast<long>(pos.size()));
        lo.push_back(a);
        hi.push_back(b);
    }
    normal.resize(lo.size());
    haveNormal.assign(lo.size(), false);
    // Polygons that only touch within the tolerance are cutters too.
    return GxBoxGrid(lo.size(), lo.data(), hi.data(), 4.0 * GxTolerance);
}

} // namespace gxshellblend_detail

namespace {

using gxshellblend_detail::CutterSet;

// Cuts the sword's initial polygon (already polygon 1 of col) by the cutters
// near it (the last Near query of cutters), in id order: coplanar ones whose
// boxes meet its box mark the pieces lying on them, crossing or touching
// ones cut. True when at least one cutter did either. A coplanar cutter
// whose box lies apart cannot overlap the polygon; letting the lines of its
// edges cut would make the pieces depend on which cutters the grid happens
// to list.
bool CutByNear(GxSword &sword, GxCollisionOfPolygon &col, CutterSet &cutters, const std::vector<long> &near)
{
    bool cut = false;
    for (long q : near) {
        const long nq = cutters.Count(q);
        if (nq < 1)
            continue;
        col.SetPolygon2(nq, cutters.Points(q), cutters.Normal(q));
        if (col.CheckOnTheSamePlane() == GXTRUE) {
            if (!cutters.Meets(q))
                continue;
            sword.SlashByOverlappingPolygon3(nq, cutters.Points(q), static_cast<int>(q));
            cut = true;
        } else if (col.CheckCollision() == GXTRUE) {
            sword.Slash(nq, cutters.Points(q));
            cut = true;
        }
    }
    return cut;
}

// Whether the n points p run through the same positions as cutter q, in
// either direction and from any start.
bool SameRing(long n, const GxVec3 *p, long nq, const GxVec3 *q)
{
    if (n != nq || n < 3)
        return false;
    for (long s = 0; s < n; ++s) {
        if ((q[s] == p[0]) != GXTRUE)
            continue;
        bool ahead = true, back = true;
        for (long i = 1; i < n && (ahead || back); ++i) {
            ahead = ahead && (q[(s + i) % n] == p[i]) == GXTRUE;
            back = back && (q[(s + n - i) % n] == p[i]) == GXTRUE;
        }
        if (ahead || back)
            return true;
    }
    return false;
}

// The first of the cutters near the polygon (n, p) that has its corners, -1
// when there is none. Such a polygon lies wholly on the cutting shell, and
// none of that shell's polygons can cross it without crossing the shell
// itself, so it is one shared piece as it is. Cut by the planes of the
// polygons around it, a sliver would only be pinched where its sides run
// closer than the tolerance, and the pinches merged into repeated vertices.
long SameCutter(const CutterSet &cutters, const std::vector<long> &near, long n, const GxVec3 *p)
{
    for (long q : near)
        if (SameRing(n, p, cutters.Count(q), cutters.Points(q)))
            return q;
    return -1;
}

// Tags a shared piece of a polygon (id own) of the shell tagged tag that
// lies on polygon q of the other: freeAttribute3 names the polygon of the
// first shell, freeAttribute4 that of the second.
void SetSharedTags(GxShellPolygon &rec, int tag, int own, int q)
{
    rec.freeAttribute2 = 2;
    rec.freeAttribute3 = tag == 0 ? own : tag == 1 ? q : 0;
    rec.freeAttribute4 = tag == 0 ? q : tag == 1 ? own : 0;
}

// Makes polygon P of the shell (tagged tag) a shared piece with polygon q of
// the other shell, tagged as a piece the sword found inside q, or deletes it
// when shared pieces are not kept.
void TakeAsShared(GxShell &shell, GxShellPolygonHandle P, int tag, int q, GXBOOL keepShared)
{
    GxShellPolygon *rec = shell.GetPolygon(P);
    if (rec == nullptr)
        return;
    if (keepShared != GXTRUE) {
        shell.DeletePolygon(P);
        return;
    }
    SetSharedTags(*rec, tag, rec->freeAttribute3, q);
}

// The piece's vertex handles from its ids (search keys); false when one
// names no vertex of the shell.
bool PieceHandles(std::vector<GxShellVertexHandle> &hd, const GxSword &sword, long i, const GxShell &shell,
                  const GxShellSearchTable &table)
{
    hd.clear();
    const GxArray<int, 1, long> *ids = sword.GetVertexIdList(i);
    if (ids == nullptr)
        return false;
    for (long k = 0; k < ids->GetN(); ++k) {
        const GxShellVertexHandle h = table.FindVertex(shell, static_cast<unsigned int>((*ids)[k]));
        if (h == GxShellVertexHandle())
            return false;
        hd.push_back(h);
    }
    return true;
}

} // namespace

GXRESULT GxGetShellPolygonVertexAndSearchKeyList(GxArray<GxVec3> &pos, GxArray<unsigned int> &keys,
                                                 const GxShell &shell, GxShellPolygonHandle plHd)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    if (shell.GetVertexListOfPolygon(n, vl, plHd) != GXOK)
        n = 0;
    pos.Resize(n);
    keys.Resize(n);
    for (int i = 0; i < n; ++i) {
        shell.GetVertexPosition(pos[i], vl[i]);
        keys[i] = shell.GetSearchKey(vl[i]);
    }
    return GXOK;
}

GxShellVertexHandle GxShellAddVertexOnEdge(GxShell &shell, unsigned int key1, unsigned int key2, const GxVec3 &pos,
                                           const GxShellSearchTable &table)
{
    return gxshellblend_detail::AddVertexOnEdge(shell, key1, key2, pos, table, -1);
}

GXRESULT GxDumpOldShellIntoNewShell(GxShell &newShell, const GxShell &oldShell, int tag)
{
    oldShell.Encache();
    std::vector<GxShellVertexHandle> map;
    map.reserve(static_cast<std::size_t>(oldShell.GetNumVertex()));
    int r = 0;
    for (GxShellVertexHandle h : oldShell.AllVertex()) {
        GxVec3 p;
        oldShell.GetVertexPosition(p, h);
        const GxShellVertexHandle nv = newShell.AddVertexH(p);
        map.push_back(nv);
        const GxShellVertex *src = oldShell.GetVertex(h);
        if (GxShellVertex *dst = newShell.GetVertex(nv)) {
            if (src != nullptr) {
                dst->freeAttribute0 = src->freeAttribute0;
                dst->freeAttribute1 = src->freeAttribute1;
                dst->freeAttribute2 = src->freeAttribute2;
            }
            dst->freeAttribute3 = tag;
            dst->freeAttribute4 = r;
        }
        ++r;
    }
    std::vector<GxShellVertexHandle> hd;
    int c = 0;
    for (GxShellPolygonHandle h : oldShell.AllPolygon()) {
        const int id = c++;
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (oldShell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        hd.clear();
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            const long v = oldShell.GetVertexIdFromHandle(vl[i]);
            ok = v >= 0 && v < static_cast<long>(map.size());
            if (ok)
                hd.push_back(map[static_cast<std::size_t>(v)]);
        }
        if (!ok)
            continue;
        const GxShellPolygonHandle np = newShell.AddPolygonH(n, hd.data());
        if (np == GxShellPolygonHandle())
            continue;
        GxColor col;
        if (oldShell.GetColorOfPolygon(col, h) == GXOK)
            newShell.SetColorOfPolygon(np, col);
        GxVec3 nom;
        if (oldShell.GetNormalOfPolygon(nom, h) == GXOK)
            newShell.SetNormalOfPolygon(np, nom);
        const GxShellPolygon *src = oldShell.GetPolygon(h);
        if (GxShellPolygon *dst = newShell.GetPolygon(np)) {
            if (src != nullptr) {
                dst->freeAttribute0 = src->freeAttribute0;
                dst->freeAttribute1 = src->freeAttribute1;
            }
            dst->freeAttribute2 = tag;
            dst->freeAttribute3 = id;
            dst->freeAttribute4 = 0;
        }
    }
    return GXOK;
}

GXRESULT GxSlashNewShellByOldShell(GxShell &newShell, int tag, const GxShell &oldShell, GXBOOL keepShared)
{
    return gxshellblend_detail::SlashNewShellByOldShell(newShell, tag, oldShell, keepShared, false);
}

namespace gxshellblend_detail {

GXRESULT SlashNewShellByOldShell(GxShell &newShell, int tag, const GxShell &oldShell, GXBOOL keepShared, bool ownTable)
{
    const GxShellSearchTable *table = newShell.GetSearchTable();
    if (table == nullptr) {
        GxErrOut("GxSlashNewShellByOldShell()\n");
        GxErrOut("  GxShellSearchTable must be attached before this process\n");
        return GXERR;
    }
    std::vector<GxShellPolygonHandle> todo;
    for (GxShellPolygonHandle h : newShell.AllPolygon()) {
        const GxShellPolygon *p = newShell.GetPolygon(h);
        if (p != nullptr && p->freeAttribute2 == tag)
            todo.push_back(h);
    }
    if (todo.empty())
        return GXOK;

    oldShell.Encache();
    CutterSet cutters(oldShell);
    GxSword sword;
    GxCollisionOfPolygon col;
    GxArray<GxVec3> pos;
    GxArray<unsigned int> keys;
    std::vector<int> ids;
    std::vector<GxShellVertexHandle> hd;
    // A neighbour that takes many of a cut's vertices gets its list set once
    // rather than once per vertex, where no caller can read the one order
    // that differs (see EdgeVertexInserter).
    EdgeVertexInserter inserter(newShell, *table, ownTable);

    for (GxShellPolygonHandle P : todo) {
        GxGetShellPolygonVertexAndSearchKeyList(pos, keys, newShell, P);
        const long n = pos.GetN();
        ids.assign(keys.GetArray(), keys.GetArray() + n);
        // A polygon the sword cannot take (fewer than three points) is kept
        // as it is rather than deleted with no pieces to replace it.
        if (n < 3 || sword.SetInitialPolygon(n, pos.GetArray(), ids.data()) != GXOK)
            continue;
        const std::vector<long> &near = cutters.Near(n, pos.GetArray());
        const long same = SameCutter(cutters, near, n, pos.GetArray());
        if (same >= 0) {
            TakeAsShared(newShell, P, tag, static_cast<int>(same), keepShared);
            continue;
        }
        col.SetPolygon1(n, pos.GetArray());
        if (!CutByNear(sword, col, cutters, near))
            continue;

        const GxShellPolygon *rec = newShell.GetPolygon(P);
        if (rec == nullptr)
            continue;
        const GxShellPolygon saved = *rec;
        newShell.DeletePolygon(P);

        sword.Encache();
        // A polygon cut by many others logs many vertices, each renamed in
        // turn: the renamer finds an id's places without walking them all.
        GxSwordIdRenamer renamer(sword);
        for (long i = 0; i < sword.GetNumNewVertex(); ++i) {
            const GxSwordNewVertexLog *lg = sword.GetNewVertexLog(static_cast<int>(i));
            if (lg == nullptr)
                continue;
            const GxSwordNewVertexLog e = *lg;
            const GxShellVertexHandle v = inserter.Add(static_cast<unsigned int>(e.edgeId1),
                                                       static_cast<unsigned int>(e.edgeId2), e.position, tag);
            renamer.Rename(e.newId, static_cast<int>(newShell.GetSearchKey(v)));
        }
        inserter.Flush();
        for (long i = 0; i < sword.GetNumPolygon(); ++i) {
            int q = 0;
            const bool shared = sword.IsFromOverlappingPolygon3(i, q) == GXTRUE;
            if (shared && keepShared != GXTRUE)
                continue;
            if (!PieceHandles(hd, sword, i, newShell, *table)) {
                GxErrOut("GxSlashNewShellByOldShell()\n");
                GxErrOut("  A piece names a vertex that is not in the shell; the piece is left out\n");
                continue;
            }
            const GxShellPolygonHandle np = newShell.AddPolygonH(static_cast<long>(hd.size()), hd.data());
            GxShellPolygon *dst = newShell.GetPolygon(np);
            if (dst == nullptr)
                continue;
            dst->SetColor(saved.GetColor());
            dst->SetNormal(saved.GetNormal());
            dst->freeAttribute0 = saved.freeAttribute0;
            dst->freeAttribute1 = saved.freeAttribute1;
            if (!shared) {
                dst->freeAttribute2 = saved.freeAttribute2;
                dst->freeAttribute3 = saved.freeAttribute3;
                dst->freeAttribute4 = saved.freeAttribute4;
            } else {
                SetSharedTags(*dst, tag, saved.freeAttribute3, q);
            }
        }
    }
    return GXOK;
}

} // namespace gxshellblend_detail

GXRESULT GxMixShell(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    GxShell temp;
    GxShell &work = (&newShell == &A || &newShell == &B) ? temp : newShell;
    std::unique_ptr<GxShellSearchTable> own;
    if (work.GetSearchTable() == nullptr) {
        own.reset(new GxShellSearchTable(4096));
        work.AttachSearchTable(own.get());
    }
    work.CleanUp();
    GXRESULT r = GxDumpOldShellIntoNewShell(work, A, 0);
    if (r == GXOK)
        r = GxDumpOldShellIntoNewShell(work, B, 1);
    if (r == GXOK)
        r = gxshellblend_detail::SlashNewShellByOldShell(work, 1, A, GXTRUE, own != nullptr);
    if (r == GXOK)
        r = gxshellblend_detail::SlashNewShellByOldShell(work, 0, B, GXFALSE, own != nullptr);
    if (own)
        work.DetachSearchTable();
    if (&work == &temp)
        newShell = temp;
    return r;
}

GXRESULT GxBlendShell1to2(GxShell &newShell, const GxShell &s1, const GxShell &s2, int tag, GXBOOL omitShared)
{
    s1.Encache();
    s2.Encache();
    CutterSet cutters(s2);
    GxSword sword;
    GxCollisionOfPolygon col;
    GxArray<GxVec3, 16> pos;
    std::vector<int> ids;
    std::vector<GxVec3> piece;

    int i = 0;
    for (GxShellPolygonHandle h : s1.AllPolygon()) {
        const int id = i++;
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (s1.GetVertexListOfPolygon(n, vl, h) != GXOK || s1.GetVertexListOfPolygon(pos, h) != GXOK)
            continue;
        ids.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            ids[static_cast<std::size_t>(k)] = static_cast<int>(s1.GetVertexIdFromHandle(vl[k]));
        GxColor colour;
        s1.GetColorOfPolygon(colour, h);
        GxVec3 nom;
        const bool haveNom = s1.GetNormalOfPolygon(nom, h) == GXOK;
        const auto add = [&](GxShellPolygonHandle np, int fa2, int fa4) {
            if (newShell.GetPolygon(np) == nullptr)
                return;
            newShell.SetColorOfPolygon(np, colour);
            if (haveNom)
                newShell.SetNormalOfPolygon(np, nom);
            GxShellPolygon *dst = newShell.GetPolygon(np);
            dst->freeAttribute2 = fa2;
            dst->freeAttribute3 = id;
            dst->freeAttribute4 = fa4;
        };
        // A polygon the sword cannot take is added whole rather than lost.
        if (sword.SetInitialPolygon(n, pos.GetArray(), ids.data()) != GXOK) {
            if (n > 0)
                add(newShell.AddPolygonVertex(n, pos.GetArray(), tag, ids.data()), tag, 0);
            continue;
        }
        const std::vector<long> &near = cutters.Near(n, pos.GetArray());
        const long same = SameCutter(cutters, near, n, pos.GetArray());
        if (same >= 0) {
            if (omitShared != GXTRUE)
                add(newShell.AddPolygonVertexH(n, pos.GetArray()), 2, static_cast<int>(same));
            continue;
        }
        col.SetPolygon1(n, pos.GetArray());
        CutByNear(sword, col, cutters, near);
        sword.Encache();
        for (long k = 0; k < sword.GetNumPolygon(); ++k) {
            const GxArray<GxVec3, 1, long> *pv = sword.GetPolygon(k);
            const GxArray<int, 1, long> *pid = sword.GetVertexIdList(k);
            if (pv == nullptr || pv->GetN() < 1)
                continue;
            int j = 0;
            if (sword.IsFromOverlappingPolygon3(k, j) == GXTRUE) {
                if (omitShared != GXTRUE)
                    add(newShell.AddPolygonVertexH(pv->GetN(), pv->GetArray()), 2, j);
            } else if (pid != nullptr && pid->GetN() == pv->GetN()) {
                add(newShell.AddPolygonVertex(pv->GetN(), pv->GetArray(), tag, pid->GetArray()), tag, 0);
            } else {
                add(newShell.AddPolygonVertexH(pv->GetN(), pv->GetArray()), tag, 0);
            }
        }
    }
    return GXOK;
}

// ---------------------------------------------------------------------------
// Merging pieces of one source polygon

GXBOOL GxShell::EliminateHangnail(int &n, GxShellVertexHandle v[])
{
    if (n < 2)
        return GXFALSE;
    for (int i = 0; i < n; ++i) {
        if (v[i] == v[(i + 2) % n]) {
            const int a = (i + 1) % n, b = (i + 2) % n;
            const int hi = std::max(a, b), lo = std::min(a, b);
            std::copy(v + hi + 1, v + n, v + hi);
            --n;
            if (lo != hi) {
                std::copy(v + lo + 1, v + n, v + lo);
                --n;
            }
            return GXTRUE;
        }
    }
    return GXFALSE;
}

GXRESULT GxShell::BlendPolygonVtId(int &nOut, GxShellVertexHandle out[], int cap, int n1,
                                   const GxShellVertexHandle v1[], int n2, const GxShellVertexHandle v2[])
{
    if (n1 < 1 || n2 < 1 || cap < n1 + n2)
        return GXERR;
    for (int i = 0; i < n1; ++i) {
        const GxShellVertexHandle a = v1[i], b = v1[(i + 1) % n1];
        for (int j = 0; j < n2; ++j) {
            const GxShellVertexHandle c = v2[j], d = v2[(j + 1) % n2];
            const bool same = (c == a && d == b);
            const bool opposite = (c == b && d == a);
            if (!same && !opposite)
                continue;
            int k = 0;
            for (int s = 0; s < n1; ++s)
                out[k++] = v1[(i + 1 + s) % n1];
            for (int s = 0; s < n2 - 2; ++s)
                out[k++] = same ? v2[((j - 1 - s) % n2 + n2) % n2] : v2[(j + 2 + s) % n2];
            nOut = k;
            while (EliminateHangnail(nOut, out) == GXTRUE) {
            }
            // A merge that leaves no area is no polygon.
            return nOut >= 3 ? GXOK : GXERR;
        }
    }
    return GXERR;
}

namespace {

// The polygons of one group of pieces (equal freeAttribute2 and
// freeAttribute3) by the edges they run, either way: only two polygons that
// run a common edge can merge. The shell's vertex lists are read as the
// merges change them.
class EdgeUsers {
public:
    // The polygons of the group that run an edge of polygon P, other than
    // P, in slot order, each once.
    const std::vector<GxShellPolygonHandle> &Around(const GxShell &shell, GxShellPolygonHandle P)
    {
        around.clear();
        int n = 0;
        const GxShellVertexHandle *v = nullptr;
        if (shell.GetVertexListOfPolygon(n, v, P) == GXOK) {
            for (int k = 0; k < n; ++k) {
                const auto found = users.find(Key(v[k], v[(k + 1) % n]));
                if (found == users.end())
                    continue;
                for (GxShellPolygonHandle h : found->second)
                    if (h != P)
                        around.push_back(h);
            }
        }
        std::sort(around.begin(), around.end());
        around.erase(std::unique(around.begin(), around.end()), around.end());
        return around;
    }
    // Enters (add) or removes the edges of polygon P as its list stands.
    void Enter(const GxShell &shell, GxShellPolygonHandle P, bool add)
    {
        int n = 0;
        const GxShellVertexHandle *v = nullptr;
        if (shell.GetVertexListOfPolygon(n, v, P) != GXOK)
            return;
        for (int k = 0; k < n; ++k) {
            std::vector<GxShellPolygonHandle> &list = users[Key(v[k], v[(k + 1) % n])];
            const auto at = std::find(list.begin(), list.end(), P);
            if (add && at == list.end())
                list.push_back(P);
            else if (!add && at != list.end())
                list.erase(at);
        }
    }

private:
    std::unordered_map<std::uint64_t, std::vector<GxShellPolygonHandle>> users;
    std::vector<GxShellPolygonHandle> around;

    static std::uint64_t Key(GxShellVertexHandle a, GxShellVertexHandle b)
    {
        const std::uint64_t x = static_cast<std::uint32_t>(a.GetRawIndex());
        const std::uint64_t y = static_cast<std::uint32_t>(b.GetRawIndex());
        return x < y ? (x << 32 | y) : (y << 32 | x);
    }
};

} // namespace

GXRESULT GxShell::OmitPolygonAfterBlend()
{
    // Only pieces with equal (freeAttribute2, freeAttribute3) are merged, so
    // the pairs are sought within those groups; each group remembers its
    // first mergeable pair until one of its polygons changes. The pair
    // chosen is the first in enumeration order over the whole shell. Two
    // polygons merge only across an edge both run, so each is tried only
    // with those of its group that run one of its edges: the same pairs
    // succeed, found without trying all the others.
    struct Group {
        std::vector<GxShellPolygonHandle> pl; // in enumeration (slot) order
        bool known = false;
        long a = -1, b = -1; // first mergeable pair, a < 0: none
        // After a merge of its first pair, the place of the merged polygon:
        // no pair before it but one with it can merge.
        long from = 0;
        std::unique_ptr<EdgeUsers> edges;
    };
    std::map<std::pair<int, int>, Group> groups;
    for (GxShellPolygonHandle h : AllPolygon()) {
        const GxShellPolygon *p = GetPolygon(h);
        groups[std::make_pair(p->freeAttribute2, p->freeAttribute3)].pl.push_back(h);
    }
    std::vector<Group *> live;
    for (auto &g : groups)
        if (g.second.pl.size() > 1)
            live.push_back(&g.second);

    std::vector<GxShellVertexHandle> buf, sorted;
    const auto tryMerge = [&](GxShellPolygonHandle P, GxShellPolygonHandle Q, int &nOut) {
        int n1 = 0, n2 = 0;
        const GxShellVertexHandle *v1 = nullptr, *v2 = nullptr;
        if (GetVertexListOfPolygon(n1, v1, P) != GXOK || GetVertexListOfPolygon(n2, v2, Q) != GXOK)
            return false;
        buf.resize(static_cast<std::size_t>(n1 + n2));
        if (BlendPolygonVtId(nOut, buf.data(), n1 + n2, n1, v1, n2, v2) != GXOK)
            return false;
        // Two pieces that also meet away from their common edge enclose
        // another polygon between them; their merged outline would pass a
        // vertex twice, bridging that hole to the rim: no simple polygon.
        sorted.assign(buf.begin(), buf.begin() + nOut);
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    };
    const auto place = [](const Group &g, GxShellPolygonHandle h) {
        return static_cast<long>(std::lower_bound(g.pl.begin(), g.pl.end(), h) - g.pl.begin());
    };
    // The first pair (i, j), i < j, in the group's order that merges, the
    // pairs before (from, from + 1) tried only where they hold pl[from].
    const auto findPair = [&](Group &g) {
        g.known = true;
        g.a = g.b = -1;
        if (!g.edges) {
            g.edges.reset(new EdgeUsers);
            for (GxShellPolygonHandle h : g.pl)
                g.edges->Enter(*this, h, true);
        }
        int nOut = 0;
        const long size = static_cast<long>(g.pl.size());
        if (g.from > 0 && g.from < size) {
            const GxShellPolygonHandle P = g.pl[static_cast<std::size_t>(g.from)];
            for (GxShellPolygonHandle Q : g.edges->Around(*this, P)) {
                if (Q < P && tryMerge(Q, P, nOut)) {
                    g.a = place(g, Q);
                    g.b = g.from;
                    return;
                }
            }
        }
        for (long i = std::max(g.from, 0L); i < size; ++i) {
            const GxShellPolygonHandle P = g.pl[static_cast<std::size_t>(i)];
            for (GxShellPolygonHandle Q : g.edges->Around(*this, P)) {
                if (P < Q && tryMerge(P, Q, nOut)) {
                    g.a = i;
                    g.b = place(g, Q);
                    return;
                }
            }
        }
    };

    int budget = 256;
    for (;;) {
        Group *best = nullptr;
        for (Group *g : live) {
            if (!g->known)
                findPair(*g);
            if (g->a >= 0 && (best == nullptr || g->pl[g->a] < best->pl[best->a]))
                best = g;
        }
        if (best == nullptr)
            return GXOK;
        const GxShellPolygonHandle P = best->pl[best->a], Q = best->pl[best->b];
        int nOut = 0;
        tryMerge(P, Q, nOut);
        best->edges->Enter(*this, P, false);
        if (ModifyPolygon(P, nOut, buf.data()) == GXOK) {
            best->edges->Enter(*this, Q, false);
            DeletePolygon(Q);
            best->pl.erase(best->pl.begin() + best->b);
        }
        best->edges->Enter(*this, P, true);
        best->from = best->a;
        best->known = false;
        if (budget < 1)
            return GXOK;
        --budget;
    }
}
