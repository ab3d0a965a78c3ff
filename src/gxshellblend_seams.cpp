// gxshellblend_seams.cpp -- the closing of the seams of a Boolean result:
// the pieces of both shells were cut on vertex sets of their own, so where
// they meet, vertices at one position are merged, seam vertices are
// inserted into the open edges they lie on, spikes hung on a seam are cut
// off, and the sliver holes and needles that the rounding of the cuts
// leaves are zipped and folded.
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
    // Only the ends of the replaced edge give way to the chain: a polygon
    // may pass v1 or v2 elsewhere too (a spike through one of them), and
    // those passes stay.
    const auto isEdge = [v1, v2](GxShellVertexHandle a, GxShellVertexHandle b) {
        return (a == v1 && b == v2) || (a == v2 && b == v1);
    };
    out.clear();
    bool found = false;
    for (int i = 0; i < k; ++i) {
        const GxShellVertexHandle a = vl[i], b = vl[(i + 1) % k], before = vl[(i + k - 1) % k];
        if (!isEdge(a, b) && !isEdge(before, a))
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

using gxshellblend_detail::ForEachPolygonSide;
using gxshellblend_detail::PolygonEdits;
using gxshellblend_detail::ReplaceEdgeInList;
using gxshellblend_detail::SourcePlaneOf;

// How many rounds the closing of the seams may take. Each round makes one
// kind of edit, and a handful of rounds closes what the rounding of the
// cuts leaves open (no Boolean tried needed more than six); far more would
// mean edits undoing one another, so the closing stops there and leaves the
// rest open.
const int kMaxSeamRounds = 64;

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

    // Finds the seams of the whole shell.
    void Find(const GxShell &shell)
    {
        watched.clear();
        Classify(shell, false);
    }
    // Finds them again after edits that changed only edges at the ends
    // found last: every other edge was used once each way and still is, so
    // only the edges at those ends are looked at, and then at the ends they
    // give too, so that Runs knows every edge at the ends it reports.
    void FindAgain(const GxShell &shell)
    {
        watched.clear();
        for (bool more = true; more;) {
            more = false;
            for (GxShellVertexHandle v : ends)
                more = Watch(v) || more;
            if (more)
                Classify(shell, true);
        }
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
    // Marks of the watched vertices, by slot.
    std::vector<char> watched;

    // Every edge (with onlyWatched, every edge at a watched vertex) under a
    // key of its two vertices that does not depend on the direction, so
    // that one sort brings each edge's uses together.
    void Classify(const GxShell &shell, bool onlyWatched)
    {
        all.clear();
        byKey.clear();
        added.clear();
        ForEachPolygonSide(shell, [&](GxShellPolygonHandle h, GxShellVertexHandle a, GxShellVertexHandle b) {
            if (a != b && (!onlyWatched || IsWatched(a) || IsWatched(b))) {
                byKey.emplace_back(Key(shell, a, b, false), all.size());
                all.push_back(PolygonEdge{a, b, h});
            }
        });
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
    bool IsWatched(GxShellVertexHandle v) const
    {
        const std::size_t i = static_cast<std::size_t>(v.GetRawIndex());
        return i < watched.size() && watched[i] != 0;
    }
    // Watches v: true when it was not watched yet.
    bool Watch(GxShellVertexHandle v)
    {
        const std::size_t i = static_cast<std::size_t>(v.GetRawIndex());
        if (i >= watched.size())
            watched.resize(i + 1, 0);
        const bool fresh = watched[i] == 0;
        watched[i] = 1;
        return fresh;
    }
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

// Each vertex merged by a seam merge with the vertex it goes into; no
// vertex is both.
using MergeMap = std::map<GxShellVertexHandle, GxShellVertexHandle>;

// The vector area of the polygon of n corners, corner i at at(i).
template <class At>
GxVec3 VectorAreaOf(std::size_t n, At &&at)
{
    GxVec3 sum(0, 0, 0);
    if (n == 0)
        return sum;
    const GxVec3 o = at(0);
    for (std::size_t i = 1; i + 1 < n; ++i)
        sum = sum + ((at(i) - o) ^ (at(i + 1) - o));
    return sum / 2.0;
}

// The vector area of the polygon through the positions of its vertices.
GxVec3 VectorArea(const GxShell &shell, const std::vector<GxShellVertexHandle> &list)
{
    return VectorAreaOf(list.size(), [&](std::size_t i) { return shell.GetVertexPosition(list[i]); });
}

// The vertex list of the polygon with every vertex of into replaced by its
// target, into out, an edge between a vertex and its target shrunk away.
// Where the polygon ran out to a vertex and back to one merged with its
// start, as it does round a needle whose two ends are merged, it is left
// with a spike (x, y, x): the spike's two sides cancel each other and
// enclose nothing, so it is dropped. False when the polygon would then pass
// a vertex twice, keep fewer than three, or have its vector area turned
// round by the moves of the merged vertices: such a merge would fold it.
bool MergedList(std::vector<GxShellVertexHandle> &out, const GxShell &shell, int n, const GxShellVertexHandle *vl,
                const MergeMap &into)
{
    const auto target = [&into](GxShellVertexHandle v) {
        const auto it = into.find(v);
        return it == into.end() ? v : it->second;
    };
    // Each vertex of out stands for a run of vl that goes into it, which
    // ends at vl[last[k]]: a run of several shrinks an edge away.
    std::vector<int> last;
    out.clear();
    for (int i = 0; i < n; ++i) {
        if (target(vl[i]) != target(vl[(i + 1) % n])) {
            out.push_back(target(vl[i]));
            last.push_back(i);
        }
    }
    // The turn is judged against the polygon as it is before the merge,
    // less the runs the spikes drop: the area a spike enclosed is no turn
    // of the rest. Both ends of an edge the merge shrinks away stay in it:
    // without one of them a thin polygon may face the other way, and a
    // merge that keeps it as it faced would be refused.
    std::vector<bool> dropped(static_cast<std::size_t>(n), false);
    for (std::size_t i = 0; out.size() >= 3 && i < out.size();) {
        const std::size_t m = out.size(), tip = (i + 1) % m, back = (i + 2) % m;
        if (out[i] != out[back]) {
            ++i;
            continue;
        }
        for (int j = (last[i] + 1) % n;; j = (j + 1) % n) {
            dropped[static_cast<std::size_t>(j)] = true;
            if (j == last[back])
                break;
        }
        for (std::size_t k : {std::max(tip, back), std::min(tip, back)}) {
            out.erase(out.begin() + static_cast<long>(k));
            last.erase(last.begin() + static_cast<long>(k));
        }
        i = 0;
    }
    std::vector<GxShellVertexHandle> sorted(out);
    std::sort(sorted.begin(), sorted.end());
    if (out.size() < 3 || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return false;
    std::vector<GxShellVertexHandle> before;
    for (int i = 0; i < n; ++i)
        if (!dropped[static_cast<std::size_t>(i)])
            before.push_back(vl[i]);
    return VectorArea(shell, before) * VectorArea(shell, out) >= 0.0;
}

// Merges each vertex of into into its target in every polygon that holds
// it, frozen ones too, and deletes it. Where the merges would fold a
// polygon (see MergedList), every vertex of it that was to be merged stays
// (and is taken out of into). The number of vertices merged.
std::size_t MergeVertexPairs(GxShell &shell, MergeMap &into)
{
    if (into.empty())
        return 0;
    // The polygons holding a vertex to merge; a polygon's sides come
    // together, so it is listed once.
    std::vector<GxShellPolygonHandle> touched;
    ForEachPolygonSide(shell, [&](GxShellPolygonHandle h, GxShellVertexHandle a, GxShellVertexHandle) {
        if (into.count(a) && (touched.empty() || touched.back() != h))
            touched.push_back(h);
    });
    // Refusing a pair changes what the others do to a polygon they share,
    // so the polygons are looked at again until all pass.
    std::vector<GxShellVertexHandle> list;
    for (bool refused = true; refused && !into.empty();) {
        refused = false;
        for (GxShellPolygonHandle h : touched) {
            int n = 0;
            const GxShellVertexHandle *vl = nullptr;
            if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK || MergedList(list, shell, n, vl, into))
                continue;
            for (int i = 0; i < n; ++i)
                refused = into.erase(vl[i]) > 0 || refused;
        }
    }
    if (into.empty())
        return 0;
    for (GxShellPolygonHandle h : touched) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) == GXOK && MergedList(list, shell, n, vl, into) &&
            !std::equal(list.begin(), list.end(), vl, vl + n))
            shell.ModifyPolygon(h, static_cast<long>(list.size()), list.data());
    }
    shell.RewireFrozenPolygons([&into](GxShellVertexHandle v) {
        const auto it = into.find(v);
        return it == into.end() ? v : it->second;
    });
    for (const auto &f : into)
        shell.DeleteVertex(f.first);
    return into.size();
}

// Drops from every polygon the vertices repeated next to themselves and
// deletes the polygons left with fewer than three. The merge of the
// vertices at one position before the seams are closed collapses a piece
// narrower than the tolerance (cut between two planes that cross within
// it) into such a polygon: it encloses nothing, and by running the edge it
// lies along once more it keeps that edge from being an open one, into
// which the other side's seam vertices would go.
void DropCollapsedPolygons(GxShell &shell)
{
    PolygonEdits edits;
    std::vector<GxShellVertexHandle> kept;
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        kept.clear();
        for (int i = 0; i < n; ++i)
            if (vl[i] != vl[(i + 1) % n])
                kept.push_back(vl[i]);
        const int k = static_cast<int>(kept.size());
        if (k < 3)
            edits.Delete(h);
        else if (k != n)
            edits.Change(h, k, kept.data());
    }
    edits.Apply(shell);
}

// Seam ends at one position (within GxTolerance) that the block-wise merge
// kept apart, one on each side of a block boundary, are merged into the end
// of the smallest slot among them. Each end goes into the end of the
// smallest slot within the tolerance of it that goes into no other, so that
// none moves farther than the tolerance however many lie in a row. True
// when any were merged.
bool MergeCoincidentEnds(GxShell &shell, const std::vector<GxShellVertexHandle> &ends)
{
    std::vector<GxVec3> pos;
    pos.reserve(ends.size());
    for (GxShellVertexHandle v : ends)
        pos.push_back(shell.GetVertexPosition(v));
    GxBoxGrid grid(ends.size(), pos.data(), pos.data(), GxTolerance);
    std::vector<bool> merged(ends.size(), false);
    MergeMap into;
    std::vector<long> near;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (merged[i])
            continue;
        near.clear();
        grid.Query(near, pos[i], pos[i]);
        for (long k : near) {
            const std::size_t j = static_cast<std::size_t>(k);
            if (j <= i || merged[j] || pos[i] != pos[j])
                continue;
            merged[j] = true;
            into[ends[j]] = ends[i];
        }
    }
    return MergeVertexPairs(shell, into) > 0;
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

// How wide a hole between the two sides may be to be zipped: the few
// tolerances by which the cuts of the two shells round their crossing
// points apart. A wider hole is no rounding but a cut gone wrong; zipping
// it would stretch polygons off their planes to hide it, so it stays open,
// where it shows.
const double kZipWidthInTolerances = 10.0;
// How wide a hole may be, in tolerances, and still be zipped when every
// vertex the zip puts into a polygon lies within the tolerance of that
// polygon's source plane, and how far apart the two ends of a needle or a
// chain gap may lie and still be folded when the one that moves lands
// within the tolerance of the source planes of all polygons holding it.
// Where two surfaces meet at a shallow angle, the points within the
// tolerance of both planes form a band along their crossing line, twice the
// tolerance over the sine of half the angle wide (a hundred tolerances at
// 2.3 degrees), and the cuts of the two sides may round the crossing apart
// across it, and along it farther still. Such a zip or fold moves no
// polygon off its plane, so it hides no cut gone wrong.
const double kShallowReachInTolerances = 100.0;
// How far a run of a hole may step back along the other and still count as
// in order: the same rounding.
const double kStepBackInTolerances = 10.0;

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
    return step >= 0.0 || GxIsBelowTolerance(step / kStepBackInTolerances);
}

// An inner vertex of a run: 0 for X, 1 for Y, and its index in the run's
// points.
using RunVertex = std::pair<int, std::size_t>;

// The inner vertices of both runs in their order from X's start to its end
// (px and py being the runs' points, py running the other way), by where
// they lie along X, X's first on ties, and into width the farthest any of
// them lies from the other run. False when the inner vertices of each run
// do not come in the same order along the other (steps back within
// rounding aside), or when one lies farther than kShallowReach from it:
// zipping would then fold the polygons or move them.
bool MergeAlong(std::vector<RunVertex> &merged, double &width, const std::vector<GxVec3> &px,
                const std::vector<GxVec3> &py)
{
    std::vector<double> atX(px.size(), 0.0);
    for (std::size_t i = 1; i < px.size(); ++i)
        atX[i] = atX[i - 1] + (px[i] - px[i - 1]).GetLength();
    std::vector<double> atY(py.size(), 0.0);
    atY.front() = atX.back();
    width = 0.0;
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
    if (!GxIsBelowTolerance(width / kShallowReachInTolerances))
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

// The n vertices vl of the edge's polygon with the edit made, into first.
// Where the polygon passes an inserted vertex already, the zip pinches it
// there in two: the loop from that vertex round to it again goes into
// second (empty otherwise). False when the polygon lacks the edge, passes
// more than one inserted vertex already, or a loop would have fewer than
// three vertices.
bool EditedLoops(std::vector<GxShellVertexHandle> &first, std::vector<GxShellVertexHandle> &second, int n,
                 const GxShellVertexHandle *vl, const PolygonEdge &e, const EdgeEdit &ed)
{
    if (!ReplaceEdgeInList(first, n, vl, e.a, e.b, static_cast<long>(ed.chain.size()), ed.chain.data()))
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

// Whether each edit can be made on its polygon as the shell has it, and
// none would run an edge the way a polygon runs it already.
bool EditsFitTheShell(const GxShell &shell, const Seams &seams, const std::vector<EdgeEdit> &edits,
                      std::vector<GxShellVertexHandle> &first, std::vector<GxShellVertexHandle> &second)
{
    for (const EdgeEdit &ed : edits) {
        const PolygonEdge &e = seams.open[ed.edge];
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, e.user) != GXOK || !EditedLoops(first, second, n, vl, e, ed))
            return false;
        for (std::size_t i = 0; i + 1 < ed.chain.size(); ++i)
            if (seams.Runs(shell, ed.chain[i], ed.chain[i + 1]))
                return false;
    }
    return true;
}

// A polygon's vertex list as the edits so far left it: the polygon itself,
// or a loop an edit pinched off it (new).
struct EditedLoop {
    GxShellPolygonHandle polygon;
    bool pinchedOff;
    std::vector<GxShellVertexHandle> list;
};

// Whether the loop runs the edge from a to b.
bool LoopRuns(const std::vector<GxShellVertexHandle> &list, GxShellVertexHandle a, GxShellVertexHandle b)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == a && list[(i + 1) % list.size()] == b)
            return true;
    return false;
}

// Makes each edit on the loops, on the one of its polygon (or pinched off
// it by an edit before) that runs its edge now. False when none does or
// the edit fails there.
bool EditLoops(std::vector<EditedLoop> &loops, const GxShell &shell, const Seams &seams,
               const std::vector<EdgeEdit> &edits, std::vector<GxShellVertexHandle> &first,
               std::vector<GxShellVertexHandle> &second)
{
    loops.clear();
    for (const EdgeEdit &ed : edits) {
        const PolygonEdge &e = seams.open[ed.edge];
        const auto ofPolygon = [&e](const EditedLoop &l) { return l.polygon == e.user; };
        if (std::find_if(loops.begin(), loops.end(), ofPolygon) == loops.end()) {
            int n = 0;
            const GxShellVertexHandle *vl = nullptr;
            if (shell.GetVertexListOfPolygon(n, vl, e.user) != GXOK)
                return false;
            loops.push_back(EditedLoop{e.user, false, std::vector<GxShellVertexHandle>(vl, vl + n)});
        }
        const auto at = std::find_if(loops.begin(), loops.end(),
                                     [&](const EditedLoop &l) { return ofPolygon(l) && LoopRuns(l.list, e.a, e.b); });
        if (at == loops.end() || !EditedLoops(first, second, static_cast<int>(at->list.size()), at->list.data(), e, ed))
            return false;
        at->list = first;
        if (!second.empty())
            loops.push_back(EditedLoop{e.user, true, second});
    }
    return true;
}

// Makes the edits of one hole, all or none, so that no hole is left half
// zipped: none when one would run an edge the way another polygon runs it
// already, or would leave a degenerate polygon, whether made on the shell
// as it is or after the edits before it in the list (several may edit one
// polygon, and a pinch may move an edge to the loop it pinches off). A
// polygon pinched in two keeps the first loop; the second becomes a new
// polygon like it. True when the edits were made.
bool ApplyEdits(GxShell &shell, Seams &seams, const std::vector<EdgeEdit> &edits,
                std::vector<GxShellVertexHandle> &first, std::vector<GxShellVertexHandle> &second)
{
    std::vector<EditedLoop> loops;
    if (!EditsFitTheShell(shell, seams, edits, first, second) || !EditLoops(loops, shell, seams, edits, first, second))
        return false;
    for (const EditedLoop &l : loops) {
        if (!l.pinchedOff) {
            shell.ModifyPolygon(l.polygon, static_cast<long>(l.list.size()), l.list.data());
            continue;
        }
        const GxShellPolygonHandle np = shell.AddPolygonH(static_cast<long>(l.list.size()), l.list.data());
        // Adding may move the records, so both are looked up afterwards.
        GxShellPolygon *dst = shell.GetPolygon(np);
        const GxShellPolygon *src = shell.GetPolygon(l.polygon);
        if (dst != nullptr && src != nullptr) {
            dst->SetColor(src->GetColor());
            dst->SetNormal(src->GetNormal());
            dst->CopyAttribute(*src);
        }
    }
    for (const EdgeEdit &ed : edits)
        for (std::size_t i = 0; i + 1 < ed.chain.size(); ++i)
            seams.Note(shell, ed.chain[i], ed.chain[i + 1]);
    return true;
}

// How far apart the two ends of a needle or of a chain gap may lie to be
// merged: the few tolerances by which the cuts round one crossing point
// into two.
const double kFoldReachInTolerances = 10.0;

// The polygons that hold each end of the open edges, found when first
// asked for.
class OpenEndHolders {
public:
    OpenEndHolders(const GxShell &shell, const std::vector<PolygonEdge> &open) : shell(shell), open(open) {}

    const std::vector<GxShellPolygonHandle> &Of(GxShellVertexHandle v)
    {
        if (!found) {
            found = true;
            for (const PolygonEdge &e : open) {
                holders[e.a];
                holders[e.b];
            }
            ForEachPolygonSide(shell, [this](GxShellPolygonHandle h, GxShellVertexHandle a, GxShellVertexHandle) {
                const auto it = holders.find(a);
                if (it != holders.end())
                    it->second.push_back(h);
            });
        }
        return holders[v];
    }

private:
    const GxShell &shell;
    const std::vector<PolygonEdge> &open;
    bool found = false;
    std::map<GxShellVertexHandle, std::vector<GxShellPolygonHandle>> holders;
};

// Whether a fold may move vertex q, an end of the open edges, onto vertex
// p: when they lie a few tolerances apart, the cuts' rounding; or, with
// planeOf, when they lie no farther apart than kShallowReach and p lies
// within the tolerance of the source plane of every polygon holding q, so
// that the move keeps each of them on its plane. With shallow false only
// the first is asked.
bool FoldReaches(const GxShell &shell, GxShellVertexHandle q, GxShellVertexHandle p, bool shallow,
                 const SourcePlaneOf &planeOf, OpenEndHolders &holders)
{
    const GxVec3 at = shell.GetVertexPosition(p);
    const double gap = (shell.GetVertexPosition(q) - at).GetLength();
    if (!shallow)
        return GxIsBelowTolerance(gap / kFoldReachInTolerances);
    if (!planeOf || !GxIsBelowTolerance(gap / kShallowReachInTolerances) || holders.Of(q).empty())
        return false;
    for (GxShellPolygonHandle h : holders.Of(q)) {
        GxPlane pln;
        const GxShellPolygon *rec = shell.GetPolygon(h);
        if (rec == nullptr || !planeOf(pln, *rec) || GxIsAboveTolerance((at - pln.GetOrigin()) * pln.GetNormal()))
            return false;
    }
    return true;
}

// Adds to into (end -> start) every chain of open edges that runs one way
// from a vertex no open edge enters to a vertex no open edge leaves a few
// tolerances from it (FoldReaches, shallow or not): the cuts rounded one
// crossing point into the two ends, which keeps the hole from closing.
void FindChainGaps(MergeMap &into, std::set<GxShellVertexHandle> &used, const GxShell &shell,
                   const std::vector<PolygonEdge> &open, const EdgesFrom &from, const SourcePlaneOf &planeOf,
                   OpenEndHolders &holders)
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
        if (length < 2 || length > open.size() || from.count(shell.GetSearchKey(end)) || end == start ||
            used.count(start) || used.count(end) ||
            !(FoldReaches(shell, end, start, false, planeOf, holders) ||
              FoldReaches(shell, end, start, true, planeOf, holders)))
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
// the hole close. One needle is folded per hole and round, the first whose
// ends lie within the cuts' rounding, else the first within the reach of a
// shallow crossing (FoldReaches): the fold changes the hole. Pairs whose
// merge would fold a polygon stay apart. True when any pair was merged.
bool FoldNeedles(GxShell &shell, const Seams &seams, const SourcePlaneOf &planeOf)
{
    const std::vector<PolygonEdge> &open = seams.open;
    const EdgesFrom from = OpenEdgesFrom(shell, open);
    OpenEndHolders holders(shell, open);
    std::vector<bool> seen(open.size(), false);
    std::vector<std::size_t> cycle;
    MergeMap into;
    std::set<GxShellVertexHandle> used;
    for (std::size_t s = 0; s < open.size(); ++s) {
        if (seen[s] || !TraceHole(cycle, seen, s, shell, open, from))
            continue;
        const std::size_t m = cycle.size();
        bool folded = false;
        for (int shallow = 0; shallow < 2 && !folded; ++shallow) {
            for (std::size_t i = 0; i < m && !folded; ++i) {
                const GxShellVertexHandle p = open[cycle[i]].a, q = open[cycle[(i + 1) % m]].b;
                if (p == q || used.count(p) || used.count(q) ||
                    !FoldReaches(shell, q, p, shallow != 0, planeOf, holders))
                    continue;
                into[q] = p;
                used.insert(p);
                used.insert(q);
                folded = true;
            }
        }
    }
    FindChainGaps(into, used, shell, open, from, planeOf, holders);
    return MergeVertexPairs(shell, into) > 0;
}

// Whether every vertex the edits put into a polygon lies within the
// tolerance of the polygon's source plane (planeOf); false without planeOf.
bool EditsKeepPlanes(const GxShell &shell, const std::vector<PolygonEdge> &open, const std::vector<EdgeEdit> &edits,
                     const SourcePlaneOf &planeOf)
{
    if (!planeOf)
        return false;
    for (const EdgeEdit &ed : edits) {
        GxPlane pln;
        const GxShellPolygon *rec = shell.GetPolygon(open[ed.edge].user);
        if (rec == nullptr || !planeOf(pln, *rec))
            return false;
        for (std::size_t i = 1; i + 1 < ed.chain.size(); ++i)
            if (!GxIsBelowTolerance((shell.GetVertexPosition(ed.chain[i]) - pln.GetOrigin()) * pln.GetNormal()))
                return false;
    }
    return true;
}

// Zips every sliver hole between the two sides: a cycle of open edges made
// of one run of each side's pieces, no wider than a few tolerances (or, with
// planeOf, than kShallowReach where every vertex the zip puts into a
// polygon lies within the tolerance of its source plane), whose vertices
// come in one order along both runs. The vertices inserted into the other
// side's edges are added to stretched. True when the shell changed.
bool ZipSliverHoles(GxShell &shell, Seams &seams, std::vector<GxShellVertexHandle> &stretched,
                    const SourcePlaneOf &planeOf)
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
        double width = 0.0;
        if (!MergeAlong(merged, width, px, py))
            continue;
        ZipEdits(edits, xs, ys, open, merged);
        if (!GxIsBelowTolerance(width / kZipWidthInTolerances) && !EditsKeepPlanes(shell, open, edits, planeOf))
            continue;
        if (!ApplyEdits(shell, seams, edits, first, second))
            continue;
        for (const EdgeEdit &ed : edits)
            stretched.insert(stretched.end(), ed.chain.begin() + 1, ed.chain.end() - 1);
        changed = true;
    }
    return changed;
}

// ------------------------------------------------ keeping polygons on planes

// Where a zip leaves a vertex more than the tolerance off the plane of a
// polygon that now reaches it, the vertex is moved to this many
// tolerances from that plane: little farther than it must go, with a margin
// that rounding cannot eat.
const double kSettleInsideInTolerances = 0.9;
// Normals closer to one another than this (the sine of the angle between
// them) span no new direction: the planes fix the vertex only along their
// common normal there, and it keeps its place across it.
const double kParallelSine = 1e-3;

// A plane of a polygon around a vertex as seen from the vertex: its unit
// normal and the vertex's signed distance from it.
struct PlaneAt {
    GxVec3 normal;
    double offset;
};

// The move of a vertex, by least squares over the planes of the polygons
// around it, that brings each plane lying farther than the tolerance from
// it to kSettleInsideInTolerances of it and keeps the others at their
// distance; along a direction that no normal spans, it does not move.
// False when the planes give no answer.
bool SettlingMove(GxVec3 &move, const std::vector<PlaneAt> &planes)
{
    // Each plane as the one the moved vertex should lie on, with the vertex
    // at the origin, then planes through the origin across every direction
    // the normals do not span.
    std::vector<GxPlane> wanted;
    wanted.reserve(planes.size() + 2);
    const double inside = GxTolerance * kSettleInsideInTolerances;
    for (const PlaneAt &p : planes) {
        const double target = GxIsAboveTolerance(p.offset) ? std::copysign(inside, p.offset) : p.offset;
        wanted.emplace_back(p.normal * (target - p.offset), p.normal);
    }
    const GxVec3 &e1 = planes.front().normal;
    GxVec3 e2 = e1;
    double widest = 0.0;
    for (const PlaneAt &p : planes) {
        const double sine = (e1 ^ p.normal).GetLength();
        if (sine > widest) {
            widest = sine;
            e2 = p.normal;
        }
    }
    const GxVec3 origin(0, 0, 0);
    if (widest < kParallelSine) {
        GxVec3 u = e1.GetArbitraryPerpendicularVector();
        GxNormalizeDimensionless(u);
        wanted.emplace_back(origin, u);
        wanted.emplace_back(origin, e1 ^ u);
    } else {
        GxVec3 e3 = e1 ^ e2;
        GxNormalizeDimensionless(e3);
        double off = 0.0;
        for (const PlaneAt &p : planes)
            off = std::max(off, std::fabs(p.normal * e3));
        if (off < kParallelSine)
            wanted.emplace_back(origin, e3);
    }
    const GxConstArrayMask<GxPlane> all(static_cast<long>(wanted.size()), wanted.data());
    const GxResultAndVec3 r = GxFindLeastSquarePoint(all, GxConstArrayMask<GxLine3>(0, nullptr));
    move = r.pos;
    return r.res == GXOK;
}

// The vector area of the polygon with vertex v placed at x.
GxVec3 VectorAreaWith(const GxShell &shell, GxShellPolygonHandle h, GxShellVertexHandle v, const GxVec3 &x)
{
    int n = 0;
    const GxShellVertexHandle *vl = nullptr;
    if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
        n = 0;
    return VectorAreaOf(static_cast<std::size_t>(n),
                        [&](std::size_t i) { return vl[i] == v ? x : shell.GetVertexPosition(vl[i]); });
}

// Moves vertex v, which the polygons around reach, within the tolerance of
// each of their source planes where it lies farther from one of them: by
// the settling move, when that is shorter than the tolerance, leaves every
// plane within the tolerance and turns no polygon over. Otherwise v stays.
void SettleVertex(GxShell &shell, GxShellVertexHandle v, const std::vector<GxShellPolygonHandle> &around,
                  const SourcePlaneOf &planeOf, std::vector<PlaneAt> &planes)
{
    const GxVec3 x0 = shell.GetVertexPosition(v);
    planes.clear();
    bool off = false;
    for (GxShellPolygonHandle h : around) {
        GxPlane pln;
        const GxShellPolygon *rec = shell.GetPolygon(h);
        if (rec == nullptr || !planeOf(pln, *rec))
            return;
        const double offset = (x0 - pln.GetOrigin()) * pln.GetNormal();
        off = off || GxIsAboveTolerance(offset);
        planes.push_back(PlaneAt{pln.GetNormal(), offset});
    }
    GxVec3 move;
    if (!off || !SettlingMove(move, planes) || GxIsAboveTolerance(move.GetLength()))
        return;
    for (const PlaneAt &p : planes)
        if (GxIsAboveTolerance(p.offset + move * p.normal))
            return;
    const GxVec3 x = x0 + move;
    for (GxShellPolygonHandle h : around)
        if (VectorAreaWith(shell, h, v, x0) * VectorAreaWith(shell, h, v, x) <= 0.0)
            return;
    shell.ModifyVertexPosition(v, x);
}

// Settles each of the vertices (SettleVertex) that is still in the shell.
void SettleVertices(GxShell &shell, const std::vector<GxShellVertexHandle> &vertices, const SourcePlaneOf &planeOf)
{
    std::vector<char> marked;
    for (GxShellVertexHandle v : vertices) {
        const std::size_t i = static_cast<std::size_t>(v.GetRawIndex());
        if (i >= marked.size())
            marked.resize(i + 1, 0);
        marked[i] = 1;
    }
    // Every polygon side that leaves a marked vertex, by the vertex: a
    // deleted vertex leaves none.
    std::vector<std::pair<GxShellVertexHandle, GxShellPolygonHandle>> sides;
    ForEachPolygonSide(shell, [&](GxShellPolygonHandle h, GxShellVertexHandle a, GxShellVertexHandle) {
        const std::size_t i = static_cast<std::size_t>(a.GetRawIndex());
        if (i < marked.size() && marked[i] != 0)
            sides.emplace_back(a, h);
    });
    std::stable_sort(sides.begin(), sides.end(),
                     [](const std::pair<GxShellVertexHandle, GxShellPolygonHandle> &l,
                        const std::pair<GxShellVertexHandle, GxShellPolygonHandle> &r) { return l.first < r.first; });
    std::vector<GxShellPolygonHandle> around;
    std::vector<PlaneAt> planes;
    for (std::size_t i = 0, j = 0; i < sides.size(); i = j) {
        around.clear();
        for (j = i; j < sides.size() && sides[j].first == sides[i].first; ++j)
            around.push_back(sides[j].second);
        SettleVertex(shell, sides[i].first, around, planeOf, planes);
    }
}

} // namespace

namespace gxshellblend_detail {

// The pieces of both shells were cut on vertex sets of their own, so where
// they meet a vertex of one side may lie inside an edge of the other, which
// then has no opposite, or two vertices at one position may have escaped the
// merge, or the cuts may have rounded crossing points apart by a few
// tolerances. First the polygons that the merge of coincident vertices
// collapsed lose their repeats, or go. Then, round after round, such
// vertices are merged, the seam vertices lying on an edge that only one
// polygon uses are inserted into it, and, when neither closes anything,
// spikes on the seams are cut off, then sliver holes zipped, then needles
// and chain gaps folded, until no edge can be closed so. A zip closes a
// whole hole at once, without moving a vertex, where folding would close it
// one needle a round. Each round after the first looks only at the edges
// around the seams the round before it found, since nothing else changes. A
// zip makes polygons of one side reach vertices of the other, which may lie
// a little more than the tolerance off their planes; at the end such
// vertices are settled back within it where a short move can do so.
int CloseSeams(GxShell &shell, const SourcePlaneOf &planeOf)
{
    DropCollapsedPolygons(shell);
    Seams seams;
    std::vector<GxShellVertexHandle> chain, list, stretched;
    std::vector<EdgeHit> hits;
    int rounds = 0;
    for (bool changed = true; changed && rounds < kMaxSeamRounds;) {
        if (rounds++ == 0)
            seams.Find(shell);
        else
            seams.FindAgain(shell);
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
            changed = ZipSliverHoles(shell, seams, stretched, planeOf);
        if (!changed)
            changed = FoldNeedles(shell, seams, planeOf);
    }
    if (planeOf && !stretched.empty())
        SettleVertices(shell, stretched, planeOf);
    return rounds;
}

} // namespace gxshellblend_detail
