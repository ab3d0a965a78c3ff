// gxshell_blend.cpp -- Boolean operations on closed shells: selection of the
// pieces of a mixed shell by inside tests, the parity test for shared
// pieces, the closing of the seams where the pieces of both shells meet,
// separation into difference and intersection, and the edge replacement and
// shell appending helpers.
#include "gxshell_blend.h"

#include "gxadvgeometry.h"
#include "gxadvgeometry_polygon.h"
#include "gxgeometry_polygon.h"
#include "gxlist_memory.h"
#include "gxshell_boxgrid.h"
#include "gxshell_raygrid.h"
#include "gxshellblend.h"
#include "gxshellsearch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <tuple>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The k vertices vl of a polygon with the edge v1-v2 replaced by the chain
// of n vertices vList (in reverse where the polygon runs v2 to v1), v1 and
// v2 themselves dropped, into out. False when the polygon lacks the edge.
bool ReplaceEdgeInList(std::vector<GxShellVertexHandle> &out, int k, const GxShellVertexHandle *vl,
                       GxShellVertexHandle v1, GxShellVertexHandle v2, long n, const GxShellVertexHandle vList[])
{
    out.clear();
    bool found = false;
    for (int i = 0; i < k; ++i) {
        const GxShellVertexHandle a = vl[i], b = vl[(i + 1) % k];
        if (a != v1 && a != v2)
            out.push_back(a);
        if (a == v1 && b == v2) {
            out.insert(out.end(), vList, vList + n);
            found = true;
        } else if (a == v2 && b == v1) {
            for (long j = n; j-- > 0;)
                out.push_back(vList[j]);
            found = true;
        }
    }
    return found;
}

// A point inside the polygon (not strictly), or the average of its vertices
// when none is found.
GxVec3 PieceInsidePoint(long n, const GxVec3 *p)
{
    GxVec3 c(0, 0, 0);
    for (long i = 0; i < n; ++i)
        c = c + p[i];
    if (n > 0)
        c = c / static_cast<double>(n);
    GxVec3 in = c;
    if (n > 0 && GxGetArbitraryInsidePointOfPolygon3(in, n, p, GXFALSE) != GXOK)
        in = c;
    return in;
}

// What the selection does with a piece.
enum Action { KEEP, DELETE, INVERT };

// Visits the pieces of newShell from the last to the first and applies
// decide(tag, inside-of-other, shared) to each; inside tests run through a
// ray grid over the other shell, made only when needed.
template <class Decide>
void SelectPieces(GxShell &newShell, const GxShell &A, const GxShell &B, const Decide &decide)
{
    newShell.Encache();
    std::vector<GxShellPolygonHandle> all;
    all.reserve(static_cast<std::size_t>(newShell.GetNumPolygon()));
    for (GxShellPolygonHandle h : newShell.AllPolygon())
        all.push_back(h);
    std::unique_ptr<GxShellRayGrid> gridA, gridB;
    GxArray<GxVec3, 16> pos;
    for (std::size_t k = all.size(); k-- > 0;) {
        const GxShellPolygonHandle h = all[k];
        const GxShellPolygon *rec = newShell.GetPolygon(h);
        if (rec == nullptr)
            continue;
        const int tag = rec->freeAttribute2;
        Action act = KEEP;
        if (tag == 0 || tag == 1) {
            if (newShell.GetVertexListOfPolygon(pos, h) != GXOK)
                pos.Resize(0);
            const GxVec3 p = PieceInsidePoint(pos.GetN(), pos.GetArray());
            std::unique_ptr<GxShellRayGrid> &grid = tag == 0 ? gridB : gridA;
            if (!grid)
                grid.reset(new GxShellRayGrid(tag == 0 ? B : A));
            act = decide(tag, grid->CheckInsideSolid(p) == INSIDE, false);
        } else if (tag == 2) {
            const GXBOOL shared = GxSharedPolygonIsBoundary(newShell, static_cast<int>(k), A, rec->freeAttribute3, B,
                                                            rec->freeAttribute4);
            act = decide(tag, false, shared == GXTRUE);
        }
        if (act == DELETE) {
            newShell.DeletePolygon(h);
        } else if (act == INVERT) {
            newShell.InvertPolygon(h);
        }
    }
}

// The unit normal of the largest triangle of the polygon, zero when none.
GxVec3 UnitNormal(long n, const GxVec3 *p)
{
    GxVec3 nom(0, 0, 0);
    if (n >= 3 && GxGetAverageNormalVector(nom, n, p) == GXOK)
        nom.Normalize();
    return nom;
}

// An edge of a polygon, as the polygon runs it.
struct PolygonEdge {
    GxShellVertexHandle a, b;
    GxShellPolygonHandle user;
};

// The seams of a shell: the edges that only one polygon uses (open), in
// polygon order, and the ends of every edge that is not used exactly once
// each way (sorted by slot). A polygon's own repeated vertex makes no edge.
class Seams {
public:
    std::vector<PolygonEdge> open;
    std::vector<GxShellVertexHandle> ends;

    void Find(const GxShell &shell)
    {
        // Every edge under a key of its two vertices that does not depend
        // on the direction, so that one sort brings each edge's uses
        // together.
        all.clear();
        byKey.clear();
        added.clear();
        for (GxShellPolygonHandle h : shell.AllPolygon()) {
            int n = 0;
            const GxShellVertexHandle *vl = nullptr;
            if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
                continue;
            for (int i = 0; i < n; ++i) {
                const GxShellVertexHandle a = vl[i], b = vl[(i + 1) % n];
                if (a != b) {
                    byKey.emplace_back(Key(shell, a, b, false), all.size());
                    all.push_back(PolygonEdge{a, b, h});
                }
            }
        }
        std::sort(byKey.begin(), byKey.end());
        openIds.clear();
        ends.clear();
        for (std::size_t i = 0, j = 0; i < byKey.size(); i = j) {
            std::size_t nAhead = 0;
            for (j = i; j < byKey.size() && byKey[j].first == byKey[i].first; ++j)
                nAhead += RunsUp(shell, all[byKey[j].second]) ? 1 : 0;
            if (j - i == 2 && nAhead == 1)
                continue;
            if (j - i == 1)
                openIds.push_back(byKey[i].second);
            for (std::size_t k = i; k < j; ++k) {
                ends.push_back(all[byKey[k].second].a);
                ends.push_back(all[byKey[k].second].b);
            }
        }
        std::sort(openIds.begin(), openIds.end());
        open.clear();
        for (std::size_t id : openIds)
            open.push_back(all[id]);
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    }

    // Whether a polygon runs the edge from u to w, as found or as noted
    // since by Note.
    bool Runs(const GxShell &shell, GxShellVertexHandle u, GxShellVertexHandle w) const
    {
        const std::uint64_t k = Key(shell, u, w, false);
        for (auto it = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(k, std::size_t(0)));
             it != byKey.end() && it->first == k; ++it)
            if (all[it->second].a == u)
                return true;
        return added.count(Key(shell, u, w, true)) > 0;
    }
    // Notes that a polygon now runs the edge from u to w.
    void Note(const GxShell &shell, GxShellVertexHandle u, GxShellVertexHandle w)
    {
        added.insert(Key(shell, u, w, true));
    }

private:
    std::vector<PolygonEdge> all;
    std::vector<std::pair<std::uint64_t, std::size_t>> byKey;
    std::vector<std::size_t> openIds;
    std::unordered_set<std::uint64_t> added;

    // The search keys of u and w in one number: in this order when directed,
    // else the smaller first.
    static std::uint64_t Key(const GxShell &shell, GxShellVertexHandle u, GxShellVertexHandle w, bool directed)
    {
        std::uint64_t ku = shell.GetSearchKey(u), kw = shell.GetSearchKey(w);
        if (!directed && ku > kw)
            std::swap(ku, kw);
        return (ku << 32) | kw;
    }
    // Whether the edge runs from the smaller search key to the larger.
    static bool RunsUp(const GxShell &shell, const PolygonEdge &e)
    {
        return shell.GetSearchKey(e.a) < shell.GetSearchKey(e.b);
    }
};

// Seam ends at one position (within GxTolerance) that the block-wise merge
// kept apart, one on each side of a block boundary, become the one of the
// smallest slot in every polygon; the others are deleted. True when any
// were merged.
bool MergeCoincidentEnds(GxShell &shell, const std::vector<GxShellVertexHandle> &ends)
{
    std::vector<GxVec3> pos;
    pos.reserve(ends.size());
    for (GxShellVertexHandle v : ends)
        pos.push_back(shell.GetVertexPosition(v));
    GxBoxGrid grid(ends.size(), pos.data(), pos.data(), GxTolerance);
    // Each end's representative: the smallest index of its group.
    std::vector<std::size_t> root(ends.size());
    const auto find = [&root](std::size_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    bool any = false;
    std::vector<long> near;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        root[i] = i;
        near.clear();
        grid.Query(near, pos[i], pos[i]);
        for (long k : near) {
            const std::size_t j = static_cast<std::size_t>(k);
            if (j >= i || pos[i] != pos[j])
                continue;
            const std::size_t ri = find(i), rj = find(j);
            root[std::max(ri, rj)] = std::min(ri, rj);
            any = any || ri != rj;
        }
    }
    if (!any)
        return false;
    const auto target = [&](GxShellVertexHandle v) {
        const auto it = std::lower_bound(ends.begin(), ends.end(), v);
        return it != ends.end() && *it == v ? ends[find(static_cast<std::size_t>(it - ends.begin()))] : v;
    };
    std::vector<GxShellVertexHandle> list;
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        list.assign(vl, vl + n);
        bool moved = false;
        for (GxShellVertexHandle &v : list) {
            const GxShellVertexHandle t = target(v);
            moved = moved || t != v;
            v = t;
        }
        if (moved)
            shell.ModifyPolygon(h, n, list.data());
    }
    for (std::size_t i = 0; i < ends.size(); ++i)
        if (find(i) != i)
            shell.DeleteVertex(ends[i]);
    return true;
}

// A seam end found on an open edge: the edge's index, where along it the
// vertex lies, and the vertex.
using EdgeHit = std::tuple<std::size_t, double, GxShellVertexHandle>;

// Every seam end that lies on an open edge, within GxTolerance and not at
// its ends, ordered by edge and along it. Only seam ends can close an edge:
// a vertex whose edges are all matched would only open the two halves of
// the edge it went into.
void FindEndsOnOpenEdges(std::vector<EdgeHit> &hits, const GxShell &shell, const std::vector<PolygonEdge> &open,
                         const std::vector<GxShellVertexHandle> &ends)
{
    std::vector<GxVec3> lo, hi;
    lo.reserve(open.size());
    hi.reserve(open.size());
    for (const PolygonEdge &e : open) {
        const GxVec3 a = shell.GetVertexPosition(e.a), b = shell.GetVertexPosition(e.b);
        lo.push_back(GxVec3(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z())));
        hi.push_back(GxVec3(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z())));
    }
    GxBoxGrid grid(open.size(), lo.data(), hi.data(), GxTolerance);
    std::vector<long> near;
    hits.clear();
    for (GxShellVertexHandle v : ends) {
        const GxVec3 q = shell.GetVertexPosition(v);
        near.clear();
        grid.Query(near, q, q);
        for (long k : near) {
            const PolygonEdge &e = open[static_cast<std::size_t>(k)];
            const GxVec3 a = shell.GetVertexPosition(e.a), b = shell.GetVertexPosition(e.b);
            if (v != e.a && v != e.b && q != a && q != b && GxCheckPointIsOnLineSegment3(q, a, b) == GXTRUE)
                hits.emplace_back(static_cast<std::size_t>(k), (q - a) * (b - a), v);
        }
    }
    std::sort(hits.begin(), hits.end());
}

// Inserts the vertices found on the open edge into it, in order along it,
// leaving out those its polygon has already. Nothing is inserted where a
// part of the edge would then run the way another polygon runs it already:
// that would not close the edge but make two polygons overlap along it.
// True when the polygon changed.
bool InsertIntoEdge(GxShell &shell, Seams &seams, const PolygonEdge &e, const EdgeHit *first, const EdgeHit *last,
                    std::vector<GxShellVertexHandle> &chain, std::vector<GxShellVertexHandle> &list)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    if (shell.GetVertexListOfPolygon(n, vl, e.user) != GXOK)
        return false;
    chain.assign(1, e.a);
    for (const EdgeHit *h = first; h != last; ++h) {
        const GxShellVertexHandle v = std::get<2>(*h);
        if (std::find(vl, vl + n, v) == vl + n && std::find(chain.begin(), chain.end(), v) == chain.end())
            chain.push_back(v);
    }
    if (chain.size() < 2)
        return false;
    chain.push_back(e.b);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        if (seams.Runs(shell, chain[i], chain[i + 1]))
            return false;
    if (!ReplaceEdgeInList(list, n, vl, e.a, e.b, static_cast<long>(chain.size()), chain.data()) ||
        shell.ModifyPolygon(e.user, static_cast<long>(list.size()), list.data()) != GXOK)
        return false;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        seams.Note(shell, chain[i], chain[i + 1]);
    return true;
}

// The pieces of both shells were cut on vertex sets of their own, so where
// they meet a vertex of one side may lie inside an edge of the other, which
// then has no opposite, or two vertices at one position may have escaped
// the merge. Round after round, such vertices are merged and the seam
// vertices lying on an edge that only one polygon uses are inserted into
// it, until no such edge can be closed so. A merge removes a vertex and an
// insertion gives a polygon a vertex it lacked, so the rounds end.
void CloseSeams(GxShell &shell)
{
    Seams seams;
    std::vector<GxShellVertexHandle> chain, list;
    std::vector<EdgeHit> hits;
    for (bool changed = true; changed;) {
        seams.Find(shell);
        if (seams.open.empty())
            break;
        changed = MergeCoincidentEnds(shell, seams.ends);
        if (changed)
            continue;
        FindEndsOnOpenEdges(hits, shell, seams.open, seams.ends);
        for (std::size_t i = 0; i < hits.size();) {
            std::size_t j = i;
            while (j < hits.size() && std::get<0>(hits[j]) == std::get<0>(hits[i]))
                ++j;
            if (InsertIntoEdge(shell, seams, seams.open[std::get<0>(hits[i])], hits.data() + i, hits.data() + j, chain,
                               list))
                changed = true;
            i = j;
        }
    }
}

// Merges the vertices of both shells' pieces that lie at one position,
// closes the seams where they meet, then (with mergePieces) merges
// neighbouring pieces of one source polygon; without, says that this merge
// is left out.
void FinishBlend(GxShell &newShell, bool mergePieces)
{
    newShell.DeleteVertexAtTheSamePosition(32, 32, 32);
    CloseSeams(newShell);
    if (mergePieces)
        newShell.OmitPolygonAfterBlend();
    else
        puts("####newShell.OmitPolygonAfterBlend() is temporarily disabled in GxBlendOr()@gxshell");
}

} // namespace

GXBOOL GxSharedPolygonIsBoundary(GxShell &newShell, int id, const GxShell &A, int idA, const GxShell &B, int idB)
{
    GxArray<GxVec3, 16> pos;
    if (newShell.GetVertexListOfPolygon(pos, newShell.GetPolygonHandleFromId(id)) != GXOK)
        pos.Resize(0);
    const long n = pos.GetN();
    const GxVec3 nom = UnitNormal(n, pos.GetArray());
    const GxVec3 c = PieceInsidePoint(n, pos.GetArray());
    GxVec3 u = nom.GetArbitraryPerpendicularVector();
    GxVec3 w = (-nom) ^ u;
    u.Normalize();
    w.Normalize();
    static const int tilt[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const auto &t : tilt) {
        const GxVec3 dir = nom + u * static_cast<double>(t[0]) + w * static_cast<double>(t[1]);
        int ca = 0, cb = 0;
        const GXSIDE sa = A.CountRayIntersection(ca, c, dir, idA, GXFALSE);
        const GXSIDE sb = B.CountRayIntersection(cb, c, dir, idB, GXFALSE);
        if (sa == BOUNDARY || sa == UNKNOWNSIDE || sb == BOUNDARY || sb == UNKNOWNSIDE)
            continue;
        return (ca % 2) == (cb % 2) ? GXTRUE : GXFALSE;
    }
    GxErrOut("GxPolygonIsInside()@gxshell\n  Overlapping polygon may exists.\n");
    return GXTRUE;
}

GXRESULT GxBlendAnd(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 2)
            return shared ? KEEP : DELETE;
        return inside ? KEEP : DELETE;
    });
    FinishBlend(newShell, true);
    return GXOK;
}

GXRESULT GxBlendOr(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 2)
            return shared ? KEEP : DELETE;
        return inside ? DELETE : KEEP;
    });
    FinishBlend(newShell, false);
    return GXOK;
}

GXRESULT GxBlendMinus(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    // A kept shared piece separates A (behind it) from B; its orientation
    // may be B's, which points into A, so it is turned to face as the
    // polygon of A it lies on does.
    std::vector<GxShellPolygonHandle> keptShared;
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 0)
            return inside ? DELETE : KEEP;
        if (tag == 1)
            return inside ? INVERT : DELETE;
        return shared ? DELETE : KEEP;
    });
    GxArray<GxVec3, 16> pos, posA;
    A.Encache();
    for (GxShellPolygonHandle h : newShell.AllPolygon()) {
        const GxShellPolygon *rec = newShell.GetPolygon(h);
        if (rec == nullptr || rec->freeAttribute2 != 2)
            continue;
        if (newShell.GetVertexListOfPolygon(pos, h) != GXOK ||
            A.GetVertexListOfPolygon(posA, A.GetPolygonHandleFromId(rec->freeAttribute3)) != GXOK)
            continue;
        if (UnitNormal(pos.GetN(), pos.GetArray()) * UnitNormal(posA.GetN(), posA.GetArray()) < 0.0)
            keptShared.push_back(h);
    }
    for (GxShellPolygonHandle h : keptShared)
        newShell.InvertPolygon(h);
    FinishBlend(newShell, true);
    return GXOK;
}

GXRESULT GxBlendShell(GxShell &newShell, const GxShell &A, const GxShell &B, GXBOOLEANOPERATION op)
{
    if (op == GXBOOLEANSEPARATE)
        return GXERR;
    // The output may be one of the inputs: it is emptied before they are
    // read, so the result is built apart and copied in at the end.
    if (&newShell == &A || &newShell == &B) {
        GxShell temp;
        const GXRESULT r = GxBlendShell(temp, A, B, op);
        newShell = temp;
        return r;
    }
    newShell.CleanUp();
    A.Encache();
    B.Encache();
    if (GxMixShell(newShell, A, B) != GXOK)
        return GXERR;
    switch (op) {
    case GXBOOLEANMIX: return GXOK;
    case GXBOOLEANAND: return GxBlendAnd(newShell, A, B);
    case GXBOOLEANOR: return GxBlendOr(newShell, A, B);
    case GXBOOLEANMINUS: return GxBlendMinus(newShell, A, B);
    default: return GXERR;
    }
}

GXRESULT GxSeparateShell(GxShell &out1, GxShell &out2, const GxShell &A, const GxShell &B)
{
    const bool alias = &out1 == &A || &out1 == &B || &out2 == &A || &out2 == &B || &out1 == &out2;
    if (alias) {
        GxShell t1, t2;
        const GXRESULT r = GxSeparateShell(t1, t2, A, B);
        out1 = t1;
        out2 = t2;
        return r;
    }
    out1.CleanUp();
    out2.CleanUp();
    if (GxBlendShell1to2(out1, A, B, 0, GXFALSE) != GXOK || GxBlendShell1to2(out1, B, A, 1, GXTRUE) != GXOK)
        return GXERR;
    out2 = out1;
    const GXRESULT r1 = GxBlendMinus(out1, A, B);
    const GXRESULT r2 = GxBlendAnd(out2, A, B);
    return (r1 == GXOK && r2 == GXOK) ? GXOK : GXERR;
}

GXRESULT GxReplaceShellEdge(GxShell &shell, GxShellVertexHandle v1, GxShellVertexHandle v2, long n,
                            const GxShellVertexHandle vList[])
{
    const GxShellSearchTable *table = shell.GetSearchTable();
    if (table == nullptr) {
        GxErrOut("GxReplaceShellEdge()\n");
        GxErrOut("  This function requires search table.\n");
        return GXERR;
    }
    int m = 0;
    const GxShellPolygonHandle *list = nullptr;
    if (table->FindPolygonListByEdge(m, list, shell, v1, v2) != GXOK || m < 1)
        return GXERR;
    const std::vector<GxShellPolygonHandle> users(list, list + m);
    std::vector<std::vector<GxShellVertexHandle>> lists(users.size());
    // Every polygon is rebuilt before any is changed, so a broken table
    // leaves the shell as it was.
    for (std::size_t u = 0; u < users.size(); ++u) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(k, vl, users[u]) != GXOK ||
            !ReplaceEdgeInList(lists[u], k, vl, v1, v2, n, vList)) {
            GxErrOut("GxReplaceShellEdge()\n");
            GxErrOut("  The search table is broken.\n");
            return GXERR;
        }
    }
    for (std::size_t u = 0; u < users.size(); ++u)
        shell.ModifyPolygon(users[u], static_cast<long>(lists[u].size()), lists[u].data());
    return GXOK;
}

GXRESULT GxAddShell(GxShell &dst, const GxShell &src)
{
    // Appending a shell to itself copies what it held at the start.
    if (&dst == &src) {
        const GxShell snapshot(src);
        return GxAddShell(dst, snapshot);
    }
    std::unordered_map<unsigned int, GxShellVertexHandle> byKey;
    byKey.reserve(static_cast<std::size_t>(src.GetNumVertex()));
    for (GxShellVertexHandle h : src.AllVertex()) {
        GxVec3 p;
        src.GetVertexPosition(p, h);
        byKey[src.GetSearchKey(h)] = dst.AddVertexH(p);
    }
    std::vector<GxShellVertexHandle> hd;
    for (GxShellPolygonHandle h : src.AllPolygon()) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (src.GetVertexListOfPolygon(k, vl, h) != GXOK)
            continue;
        hd.clear();
        for (int i = 0; i < k; ++i) {
            const auto it = byKey.find(src.GetSearchKey(vl[i]));
            if (it == byKey.end())
                return GXERR;
            hd.push_back(it->second);
        }
        dst.AddPolygonH(k, hd.data());
    }
    return GXOK;
}
