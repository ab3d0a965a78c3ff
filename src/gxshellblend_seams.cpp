// gxshellblend_seams.cpp -- the closing of the seams of a Boolean result:
// the pieces of both shells were cut on vertex sets of their own, so where
// they meet, vertices at one position are merged, seam vertices are
// inserted into the open edges they lie on, spikes hung on a seam are cut
// off, and the needles and sliver holes that the rounding of the cuts
// leaves are folded and zipped.
#include "gxshellblend_internal.h"

#include "gxadvgeometry.h"
#include "gxshell_boxgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace gxshellblend_detail {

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

} // namespace gxshellblend_detail

namespace {

using gxshellblend_detail::ReplaceEdgeInList;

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

// Gives every polygon target(v) in place of each of its vertices v.
template <class Target>
void RenameVertices(GxShell &shell, const Target &target)
{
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
}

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
    RenameVertices(shell, [&](GxShellVertexHandle v) {
        const auto it = std::lower_bound(ends.begin(), ends.end(), v);
        return it != ends.end() && *it == v ? ends[find(static_cast<std::size_t>(it - ends.begin()))] : v;
    });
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

// Removes from every polygon each spike (v, a, v) whose tip a is a seam
// end. A spike encloses nothing, but where the cut runs within a tolerance
// of a corner and the crossing points on the corner's two edges merge, it
// hangs the corner on the polygon, and its two edges, matched with each
// other, would use the corner's edges once too often. True when a polygon
// changed.
bool RemoveSeamSpikes(GxShell &shell, const Seams &seams, std::vector<GxShellVertexHandle> &list)
{
    const auto isEnd = [&seams](GxShellVertexHandle v) {
        return std::binary_search(seams.ends.begin(), seams.ends.end(), v);
    };
    bool changed = false;
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK || n < 5)
            continue;
        list.assign(vl, vl + n);
        bool spiked = false;
        for (std::size_t i = 0; list.size() >= 5 && i < list.size();) {
            const std::size_t m = list.size(), tip = (i + 1) % m, back = (i + 2) % m;
            if (list[i] == list[back] && list[tip] != list[i] && isEnd(list[tip])) {
                list.erase(list.begin() + static_cast<long>(std::max(tip, back)));
                list.erase(list.begin() + static_cast<long>(std::min(tip, back)));
                spiked = true;
                i = 0;
            } else {
                ++i;
            }
        }
        if (spiked && shell.ModifyPolygon(h, static_cast<long>(list.size()), list.data()) == GXOK)
            changed = true;
    }
    return changed;
}

// ---------------------------------------------------------- sliver holes

// How wide a hole between the two sides may be to be zipped: a few
// tolerances, by which the cuts of the two shells round their crossing
// points apart, or a quarter of the length of its shorter run, as where a
// sliver piece of one side went with the other. A wider hole is no sliver
// and stays open, where it shows. Steps back along a run are taken as
// rounding up to the same few tolerances.
const double kSliverWidthInTolerances = 10.0;
const double kSliverWidthPerLength = 0.25;

// The open edges that leave each vertex, by the vertex's search key.
using EdgesFrom = std::unordered_map<std::uint64_t, std::vector<std::size_t>>;

// The open edges by the vertex they leave.
EdgesFrom OpenEdgesFrom(const GxShell &shell, const std::vector<PolygonEdge> &open)
{
    EdgesFrom from;
    for (std::size_t i = 0; i < open.size(); ++i)
        from[shell.GetSearchKey(open[i].a)].push_back(i);
    return from;
}

// Which source shell the polygon that runs the edge came from.
int SideOf(const GxShell &shell, const PolygonEdge &e)
{
    return shell.GetPolygon(e.user)->freeAttribute2;
}

// Follows the open edges from edge s until they come back to it, marking
// each seen, into cycle (indices into open). Where several unseen open
// edges leave a vertex, two holes touch there, and the walk turns to the
// one of the other side, as a hole between the two shells' seams does.
// False when the walk cannot go on one way or passes a vertex twice.
bool TraceHole(std::vector<std::size_t> &cycle, std::vector<bool> &seen, std::size_t s, const GxShell &shell,
               const std::vector<PolygonEdge> &open, const EdgesFrom &from)
{
    cycle.clear();
    for (std::size_t e = s;;) {
        seen[e] = true;
        cycle.push_back(e);
        const auto it = from.find(shell.GetSearchKey(open[e].b));
        if (it == from.end())
            return false;
        std::size_t next = 0;
        int count = 0;
        for (std::size_t k : it->second)
            if (k == s || !seen[k]) {
                next = k;
                ++count;
            }
        if (count > 1) {
            count = 0;
            for (std::size_t k : it->second)
                if ((k == s || !seen[k]) && SideOf(shell, open[k]) != SideOf(shell, open[e])) {
                    next = k;
                    ++count;
                }
        }
        if (count != 1)
            return false;
        e = next;
        if (e == s)
            break;
    }
    std::vector<GxShellVertexHandle> corners;
    corners.reserve(cycle.size());
    for (std::size_t e : cycle)
        corners.push_back(open[e].a);
    std::sort(corners.begin(), corners.end());
    return std::adjacent_find(corners.begin(), corners.end()) == corners.end();
}

// The cycle of a hole as two runs, each of one side: xs, then ys, which
// runs back to where xs starts. False unless the sides change exactly
// twice around the cycle.
bool SplitIntoRuns(std::vector<std::size_t> &xs, std::vector<std::size_t> &ys, const std::vector<std::size_t> &cycle,
                   const GxShell &shell, const std::vector<PolygonEdge> &open)
{
    const std::size_t m = cycle.size();
    std::size_t start = 0;
    int changes = 0;
    for (std::size_t i = 0; i < m; ++i)
        if (SideOf(shell, open[cycle[i]]) != SideOf(shell, open[cycle[(i + m - 1) % m]])) {
            ++changes;
            start = i;
        }
    if (changes != 2)
        return false;
    xs.clear();
    ys.clear();
    const int sideX = SideOf(shell, open[cycle[start]]);
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t e = cycle[(start + i) % m];
        (SideOf(shell, open[e]) == sideX && ys.empty() ? xs : ys).push_back(e);
    }
    return true;
}

// The vertices of a run in order: its first edge's start, then every
// edge's end.
void RunPoints(std::vector<GxVec3> &p, const GxShell &shell, const std::vector<PolygonEdge> &open,
               const std::vector<std::size_t> &run)
{
    p.assign(1, shell.GetVertexPosition(open[run.front()].a));
    for (std::size_t e : run)
        p.push_back(shell.GetVertexPosition(open[e].b));
}

// Where q lies along the polyline p: the length of the polyline up to its
// point nearest to q, and the distance from q to that point.
std::pair<double, double> AlongPolyline(const std::vector<GxVec3> &p, const GxVec3 &q)
{
    double run = 0.0, bestAt = 0.0, bestSq = -1.0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const GxVec3 d = p[i + 1] - p[i];
        const double len2 = d * d;
        const double t = len2 > 0.0 ? std::max(0.0, std::min(1.0, ((q - p[i]) * d) / len2)) : 0.0;
        const double sq = (q - (p[i] + d * t)).GetSquareLength();
        if (bestSq < 0.0 || sq < bestSq) {
            bestSq = sq;
            bestAt = run + t * std::sqrt(len2);
        }
        run += std::sqrt(len2);
    }
    return std::make_pair(bestAt, std::sqrt(std::max(bestSq, 0.0)));
}

// Whether a step along a run, which should not go back, goes back by no
// more than the cuts' rounding (false for NaN).
bool StepsOn(double step)
{
    return step >= 0.0 || GxIsBelowTolerance(step / kSliverWidthInTolerances);
}

// An inner vertex of a run: 0 for X, 1 for Y, and its index in the run's
// points.
using RunVertex = std::pair<int, std::size_t>;

// The inner vertices of both runs in their order from X's start to its end
// (px and py being the runs' points, py running the other way), by where
// they lie along X, X's first on ties. False when the inner vertices of
// each run do not come in the same order along the other (steps back
// within rounding aside), or when one lies farther than a sliver's width
// from it: zipping would then fold the polygons or move them.
bool MergeAlong(std::vector<RunVertex> &merged, const std::vector<GxVec3> &px, const std::vector<GxVec3> &py)
{
    std::vector<double> atX(px.size(), 0.0);
    for (std::size_t i = 1; i < px.size(); ++i)
        atX[i] = atX[i - 1] + (px[i] - px[i - 1]).GetLength();
    std::vector<double> atY(py.size(), 0.0);
    atY.front() = atX.back();
    double width = 0.0;
    for (std::size_t j = 1; j + 1 < py.size(); ++j) {
        const std::pair<double, double> a = AlongPolyline(px, py[j]);
        atY[j] = a.first;
        width = std::max(width, a.second);
        if (!StepsOn(atY[j - 1] - atY[j]))
            return false;
    }
    const std::vector<GxVec3> pyBack(py.rbegin(), py.rend());
    double last = 0.0;
    for (std::size_t i = 1; i + 1 < px.size(); ++i) {
        const std::pair<double, double> a = AlongPolyline(pyBack, px[i]);
        width = std::max(width, a.second);
        if (!StepsOn(a.first - last))
            return false;
        last = a.first;
    }
    double lengthY = 0.0;
    for (std::size_t j = 1; j < py.size(); ++j)
        lengthY += (py[j] - py[j - 1]).GetLength();
    const double shorter = std::min(atX.back(), lengthY);
    if (!GxIsBelowTolerance(width / kSliverWidthInTolerances) && !(width <= kSliverWidthPerLength * shorter))
        return false;
    merged.clear();
    std::size_t i = 1, j = py.size() - 2;
    for (;;) {
        const bool haveX = i + 1 < px.size(), haveY = j >= 1;
        if (!haveX && !haveY)
            break;
        if (haveX && (!haveY || atX[i] <= atY[j]))
            merged.emplace_back(0, i++);
        else
            merged.emplace_back(1, j--);
    }
    return true;
}

// An open edge and the chain from its start to its end that replaces it.
struct EdgeEdit {
    std::size_t edge;
    std::vector<GxShellVertexHandle> chain;
};

// The edits that zip a hole: every edge of one run gets the inner vertices
// of the other run that lie along it, so that both runs then pass the same
// vertices in opposite directions.
void ZipEdits(std::vector<EdgeEdit> &edits, const std::vector<std::size_t> &xs, const std::vector<std::size_t> &ys,
              const std::vector<PolygonEdge> &open, const std::vector<RunVertex> &merged)
{
    const auto vertexOf = [&](const RunVertex &v) { return open[(v.first == 0 ? xs : ys)[v.second - 1]].b; };
    edits.clear();
    const auto finish = [&edits](EdgeEdit &ed, GxShellVertexHandle end, bool backwards) {
        ed.chain.push_back(end);
        if (backwards)
            std::reverse(ed.chain.begin(), ed.chain.end());
        if (ed.chain.size() > 2)
            edits.push_back(ed);
    };
    // X's edges walked forwards: edge k runs from X vertex k to k + 1.
    std::size_t k = 0;
    EdgeEdit ed{xs[0], {open[xs[0]].a}};
    for (const RunVertex &v : merged) {
        if (v.first == 0) {
            finish(ed, open[xs[k]].b, false);
            ++k;
            ed = EdgeEdit{xs[k], {open[xs[k]].a}};
        } else {
            ed.chain.push_back(vertexOf(v));
        }
    }
    finish(ed, open[xs[k]].b, false);
    // Y's edges walked backwards, from the last, which ends where X starts.
    k = ys.size() - 1;
    ed = EdgeEdit{ys[k], {open[ys[k]].b}};
    for (const RunVertex &v : merged) {
        if (v.first == 1) {
            finish(ed, open[ys[k]].a, true);
            --k;
            ed = EdgeEdit{ys[k], {open[ys[k]].b}};
        } else {
            ed.chain.push_back(vertexOf(v));
        }
    }
    finish(ed, open[ys[k]].a, true);
}

// The vertex list of the edge's polygon with the edit made, into first.
// Where the polygon passes an inserted vertex already, the zip pinches it
// there in two: the loop from that vertex round to it again goes into
// second (empty otherwise). False when the polygon lacks the edge, passes
// more than one inserted vertex already, or a loop would have fewer than
// three vertices.
bool EditedLoops(std::vector<GxShellVertexHandle> &first, std::vector<GxShellVertexHandle> &second,
                 const GxShell &shell, const PolygonEdge &e, const EdgeEdit &ed)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    if (shell.GetVertexListOfPolygon(n, vl, e.user) != GXOK ||
        !ReplaceEdgeInList(first, n, vl, e.a, e.b, static_cast<long>(ed.chain.size()), ed.chain.data()))
        return false;
    second.clear();
    int pinches = 0;
    for (std::size_t i = 1; i + 1 < ed.chain.size(); ++i) {
        if (std::find(vl, vl + n, ed.chain[i]) == vl + n)
            continue;
        if (++pinches > 1)
            return false;
        const auto at = std::find(first.begin(), first.end(), ed.chain[i]);
        const auto again = std::find(at + 1, first.end(), ed.chain[i]);
        second.assign(at, again);
        first.erase(at, again);
    }
    return first.size() >= 3 && (second.empty() || second.size() >= 3);
}

// Makes the edits unless one would run an edge the way another polygon
// runs it already or leave a degenerate polygon. A polygon pinched in two
// keeps the first loop; the second becomes a new polygon like it. True
// when the shell changed.
bool ApplyEdits(GxShell &shell, Seams &seams, const std::vector<EdgeEdit> &edits,
                std::vector<GxShellVertexHandle> &first, std::vector<GxShellVertexHandle> &second)
{
    for (const EdgeEdit &ed : edits) {
        if (!EditedLoops(first, second, shell, seams.open[ed.edge], ed))
            return false;
        for (std::size_t i = 0; i + 1 < ed.chain.size(); ++i)
            if (seams.Runs(shell, ed.chain[i], ed.chain[i + 1]))
                return false;
    }
    bool changed = false;
    for (const EdgeEdit &ed : edits) {
        const GxShellPolygonHandle h = seams.open[ed.edge].user;
        if (!EditedLoops(first, second, shell, seams.open[ed.edge], ed) ||
            shell.ModifyPolygon(h, static_cast<long>(first.size()), first.data()) != GXOK)
            continue;
        if (!second.empty()) {
            const GxShellPolygonHandle np = shell.AddPolygonH(static_cast<long>(second.size()), second.data());
            // Adding may move the records, so both are looked up afterwards.
            GxShellPolygon *dst = shell.GetPolygon(np);
            const GxShellPolygon *src = shell.GetPolygon(h);
            if (dst != nullptr && src != nullptr) {
                dst->SetColor(src->GetColor());
                dst->SetNormal(src->GetNormal());
                dst->CopyAttribute(*src);
            }
        }
        for (std::size_t i = 0; i + 1 < ed.chain.size(); ++i)
            seams.Note(shell, ed.chain[i], ed.chain[i + 1]);
        changed = true;
    }
    return changed;
}

// Adds to into (end -> start) every chain of open edges that runs one way
// from a vertex no open edge enters to a vertex no open edge leaves a few
// tolerances from it: the cuts rounded one crossing point into the two
// ends, which keeps the hole from closing.
void FindChainGaps(std::map<GxShellVertexHandle, GxShellVertexHandle> &into, std::set<GxShellVertexHandle> &used,
                   const GxShell &shell, const std::vector<PolygonEdge> &open, const EdgesFrom &from)
{
    std::unordered_set<std::uint64_t> entered;
    for (const PolygonEdge &e : open)
        entered.insert(shell.GetSearchKey(e.b));
    for (std::size_t s = 0; s < open.size(); ++s) {
        const GxShellVertexHandle start = open[s].a;
        if (entered.count(shell.GetSearchKey(start)) || from.at(shell.GetSearchKey(start)).size() != 1)
            continue;
        std::size_t e = s, length = 1;
        for (; length <= open.size(); ++length) {
            const auto it = from.find(shell.GetSearchKey(open[e].b));
            if (it == from.end() || it->second.size() != 1)
                break;
            e = it->second.front();
        }
        const GxShellVertexHandle end = open[e].b;
        const double gap = (shell.GetVertexPosition(end) - shell.GetVertexPosition(start)).GetLength();
        if (length < 2 || length > open.size() || from.count(shell.GetSearchKey(end)) || end == start ||
            !GxIsBelowTolerance(gap / kSliverWidthInTolerances) || used.count(start) || used.count(end))
            continue;
        into[end] = start;
        used.insert(start);
        used.insert(end);
    }
}

// Where a hole runs p -> a -> q with p and q a few tolerances apart, the
// cuts rounded one crossing point into two, and the hole's two edges at a
// lie along each other as a needle. Merging q into p makes them one edge
// used both ways. The two ends of a chain gap are merged alike, which lets
// the hole close. Pairs that one polygon holds otherwise than as an edge
// stay apart: merging them would fold that polygon. True when any pair was
// merged.
bool FoldNeedles(GxShell &shell, const Seams &seams)
{
    const std::vector<PolygonEdge> &open = seams.open;
    const EdgesFrom from = OpenEdgesFrom(shell, open);
    std::vector<bool> seen(open.size(), false);
    std::vector<std::size_t> cycle;
    // Each merged vertex with the vertex it goes into.
    std::map<GxShellVertexHandle, GxShellVertexHandle> into;
    std::set<GxShellVertexHandle> used;
    for (std::size_t s = 0; s < open.size(); ++s) {
        if (seen[s] || !TraceHole(cycle, seen, s, shell, open, from))
            continue;
        const std::size_t m = cycle.size();
        for (std::size_t i = 0; i < m; ++i) {
            const GxShellVertexHandle p = open[cycle[i]].a, q = open[cycle[(i + 1) % m]].b;
            const double gap = (shell.GetVertexPosition(q) - shell.GetVertexPosition(p)).GetLength();
            if (p == q || !GxIsBelowTolerance(gap / kSliverWidthInTolerances) || used.count(p) || used.count(q))
                continue;
            into[q] = p;
            used.insert(p);
            used.insert(q);
            break;
        }
    }
    FindChainGaps(into, used, shell, open, from);
    // A polygon that holds both vertices of a pair may hold them as an
    // edge, which the merge shrinks away; anything else folds the polygon.
    std::vector<GxShellPolygonHandle> shrunk;
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (into.empty() || shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        for (int i = 0; i < n; ++i) {
            const auto it = into.find(vl[i]);
            if (it == into.end() || std::find(vl, vl + n, it->second) == vl + n)
                continue;
            if (n >= 4 && (vl[(i + 1) % n] == it->second || vl[(i + n - 1) % n] == it->second))
                shrunk.push_back(h);
            else
                into.erase(it);
        }
    }
    if (into.empty())
        return false;
    RenameVertices(shell, [&into](GxShellVertexHandle v) {
        const auto it = into.find(v);
        return it == into.end() ? v : it->second;
    });
    std::vector<GxShellVertexHandle> list;
    for (GxShellPolygonHandle h : shrunk) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        list.clear();
        for (int i = 0; i < n; ++i)
            if (vl[i] != vl[(i + 1) % n])
                list.push_back(vl[i]);
        if (list.size() >= 3 && static_cast<int>(list.size()) < n)
            shell.ModifyPolygon(h, static_cast<long>(list.size()), list.data());
    }
    for (const auto &f : into)
        shell.DeleteVertex(f.first);
    return true;
}

// Zips every sliver hole between the two sides: a cycle of open edges made
// of one run of each side's pieces, no wider than a few tolerances, whose
// vertices come in one order along both runs. True when the shell changed.
bool ZipSliverHoles(GxShell &shell, Seams &seams)
{
    const std::vector<PolygonEdge> &open = seams.open;
    const EdgesFrom from = OpenEdgesFrom(shell, open);
    std::vector<bool> seen(open.size(), false);
    std::vector<std::size_t> cycle, xs, ys;
    std::vector<GxVec3> px, py;
    std::vector<RunVertex> merged;
    std::vector<EdgeEdit> edits;
    std::vector<GxShellVertexHandle> first, second;
    bool changed = false;
    for (std::size_t s = 0; s < open.size(); ++s) {
        if (seen[s] || !TraceHole(cycle, seen, s, shell, open, from) || !SplitIntoRuns(xs, ys, cycle, shell, open))
            continue;
        RunPoints(px, shell, open, xs);
        RunPoints(py, shell, open, ys);
        if (!MergeAlong(merged, px, py))
            continue;
        ZipEdits(edits, xs, ys, open, merged);
        changed = ApplyEdits(shell, seams, edits, first, second) || changed;
    }
    return changed;
}

} // namespace

namespace gxshellblend_detail {

// The pieces of both shells were cut on vertex sets of their own, so where
// they meet a vertex of one side may lie inside an edge of the other, which
// then has no opposite, or two vertices at one position may have escaped
// the merge, or the cuts may have rounded crossing points apart by a few
// tolerances. Round after round, such vertices are merged, the seam
// vertices lying on an edge that only one polygon uses are inserted into
// it, and, when neither closes anything, spikes on the seams are cut off,
// then needles and chain gaps folded, then sliver holes zipped, until no
// edge can be closed so. A merge or a fold removes a vertex, a cut removes
// a spike and nothing makes one, and an insertion or a zip gives polygons
// vertices they lacked, so the rounds end.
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
        if (!changed)
            changed = RemoveSeamSpikes(shell, seams, list);
        if (!changed)
            changed = FoldNeedles(shell, seams);
        if (!changed)
            changed = ZipSliverHoles(shell, seams);
    }
}

} // namespace gxshellblend_detail
