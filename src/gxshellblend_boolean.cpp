// gxshellblend_boolean.cpp -- Boolean operations on closed shells: selection of the
// pieces of a mixed shell by inside tests (pieces the test cannot decide
// told by the other solid's polygons along their sides, or taking the side
// of their neighbours), the parity test for shared pieces, separation into
// difference and intersection, the tidying of a result (sides that enclose
// nothing, unused vertices) and the check that a result of closed inputs is
// closed, and the edge replacement and shell appending
// helpers. The seams where the pieces of both shells meet are closed in
// gxshellblend_seams.cpp.
#include "gxshellblend_boolean.h"

#include "gxadvgeometry.h"
#include "gxadvgeometry_polygon.h"
#include "gxadvgeometryx.h"
#include "gxgeometry_polygon.h"
#include "gxlist_memory.h"
#include "gxshell_boxgrid.h"
#include "gxshell_raygrid.h"
#include "gxshellblend.h"
#include "gxshellblend_internal.h"
#include "gxshellsearch.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace gxshellblend_detail {

// The sides are sorted by their first vertex in one counting pass
// (vertices by slot), then each vertex's few sides among themselves.
long CountUnmatchedEdges(const GxShell &shell)
{
    // Each side as (the smaller slot of its ends; the larger slot, shifted
    // left by one, with whether the side runs from the smaller to the larger
    // in the lowest bit).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sides;
    std::uint32_t top = 0;
    long unmatched = 0;
    ForEachPolygonSide(shell, [&](GxShellPolygonHandle, GxShellVertexHandle va, GxShellVertexHandle vb) {
        const std::uint32_t a = static_cast<std::uint32_t>(va.GetRawIndex());
        const std::uint32_t b = static_cast<std::uint32_t>(vb.GetRawIndex());
        if (a == b) {
            ++unmatched;
            return;
        }
        sides.emplace_back(std::min(a, b), std::max(a, b) << 1 | (a < b ? 1u : 0u));
        top = std::max(top, std::max(a, b));
    });
    std::vector<std::uint32_t> start(sides.empty() ? 1 : top + 2, 0), others(sides.size());
    for (const auto &e : sides)
        ++start[e.first + 1];
    for (std::size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (const auto &e : sides)
        others[next[e.first]++] = e.second;
    for (std::size_t v = 0; v + 1 < start.size(); ++v) {
        const auto first = others.begin() + start[v], last = others.begin() + start[v + 1];
        std::sort(first, last);
        for (auto i = first, j = first; i != last; i = j) {
            for (j = i; j != last && *j >> 1 == *i >> 1; ++j) {
            }
            const bool once = j - i == 2 && (*i & 1u) == 0 && (*(i + 1) & 1u) == 1;
            if (!once)
                ++unmatched;
        }
    }
    return unmatched;
}

} // namespace gxshellblend_detail

namespace {

using gxshellblend_detail::CloseSeams;
using gxshellblend_detail::CountUnmatchedEdges;
using gxshellblend_detail::CutterSet;
using gxshellblend_detail::PolygonEdits;
using gxshellblend_detail::ReplaceEdgeInList;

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

// Which side of the plane of polygon q of the set the n points p leave it
// on: -1 when one lies farther than the tolerance behind it and none that
// far in front, 1 the other way round, 0 when none lies that far from it
// (they lie along it), 2 when some lie that far on both sides.
int SideOfPlane(CutterSet &polygons, long q, long n, const GxVec3 *p)
{
    const GxVec3 &nom = polygons.Normal(q);
    const GxVec3 &o = polygons.Points(q)[0];
    bool behind = false, front = false;
    for (long i = 0; i < n; ++i) {
        const double d = (p[i] - o) * nom;
        if (GxIsAboveTolerance(d)) {
            behind = behind || d < 0.0;
            front = front || d > 0.0;
        }
    }
    return behind && front ? 2 : behind ? -1 : front ? 1 : 0;
}

// Whether point m lies within the tolerance of polygon q of the set: of its
// plane, and inside its outline or on it.
bool OnPolygon(CutterSet &polygons, long q, const GxVec3 &m)
{
    const GxVec3 &nom = polygons.Normal(q);
    if (GxIsDegenerateRelativeSq(nom.GetSquareLength()) || GxIsAboveTolerance((m - polygons.Points(q)[0]) * nom))
        return false;
    const GXSIDE side = GxCheckInsidePolygon3(m, polygons.Count(q), polygons.Points(q), nom);
    return side == INSIDE || side == BOUNDARY;
}

// Whether polygon q of the set passes through the plane pln as the cuts
// saw it, with a vertex off it (by GxPlane::CheckOnPlane) on either side; a
// polygon whose farthest vertex beyond it lies within the tolerance only
// touches it, and cut nothing there.
bool PassesThrough(const CutterSet &polygons, long q, const GxPlane &pln)
{
    bool above = false, below = false;
    for (long i = 0; i < polygons.Count(q); ++i) {
        const GxVec3 &v = polygons.Points(q)[i];
        if (pln.CheckOnPlane(v) == GXTRUE)
            continue;
        const bool up = (v - pln.GetOrigin()) * pln.GetNormal() > 0.0;
        above = above || up;
        below = below || !up;
    }
    return above && below;
}

// The inside tests of a selection: a point against the solid a piece of
// the other input lies in, through a ray grid over that solid, and a piece
// against the polygons of that solid its sides lie on, each made the first
// time it is needed.
class InsideTests {
public:
    InsideTests(const GxShell &A, const GxShell &B) : A(A), B(B) {}

    // The side of p against B for a piece of A (tag 0), against A for one of
    // B (tag 1).
    GXSIDE Of(int tag, const GxVec3 &p) { return Grid(tag == 0 ? 1 : 0).CheckInsideSolid(p); }

    // The ray grid over A (which 0) or B (which 1).
    GxShellRayGrid &Grid(int which)
    {
        std::unique_ptr<GxShellRayGrid> &grid = which == 0 ? gridA : gridB;
        if (!grid)
            grid.reset(new GxShellRayGrid(which == 0 ? A : B));
        return *grid;
    }

    // The side of the piece of n points p (of A for tag 0, of B for tag 1,
    // cut from the polygon source of its input) against the other solid,
    // told by that solid's polygons along the piece's sides, for a piece
    // whose inside test cannot decide: one narrower than two tolerances, or
    // a corner cut off near its tip, lies within the tolerance of the other
    // surface wherever a point inside it is taken. The cut left the piece on
    // one side of that surface. At a side of the piece lying on it, the
    // surface is made of the polygons within the tolerance of the side's
    // midpoint; the points behind all of their planes are inside the solid
    // (they see every one of those polygons from behind, as points of the
    // solid's kernel there do), and those in front of all of them are
    // outside. So where the piece leaves the plane of such a polygon by more
    // than the tolerance behind it and the others' planes nowhere by that
    // much in front (it may lie along some of them, within the tolerance),
    // it is inside; the other way round, outside. Only polygons that pass
    // through the plane of the piece's source polygon as the cuts saw it
    // count: one that only touches that plane cut nothing there. A side
    // whose polygons disagree, or whose planes the piece only lies along,
    // tells nothing. INSIDE or OUTSIDE when the sides that tell agree, else
    // UNKNOWNSIDE.
    GXSIDE AlongSides(int tag, int source, long n, const GxVec3 *p)
    {
        CutterSet &own = Polygons(tag == 0 ? polygonsA : polygonsB, tag == 0 ? A : B);
        CutterSet &other = Polygons(tag == 0 ? polygonsB : polygonsA, tag == 0 ? B : A);
        GxPlane plane;
        if (source < 0 || source >= static_cast<int>(own.Size()) ||
            plane.MakeBestFitPlane(own.Count(source), own.Points(source)) != GXOK)
            return UNKNOWNSIDE;
        int piece = 0;
        for (long k = 0; k < n; ++k) {
            const GxVec3 m = (p[k] + p[(k + 1) % n]) / 2.0;
            int side = 0;
            bool told = true;
            for (long q : other.Near(1, &m)) {
                if (!OnPolygon(other, q, m) || !PassesThrough(other, q, plane))
                    continue;
                const int s = SideOfPlane(other, q, n, p);
                told = told && s != 2 && (s == 0 || side == 0 || s == side);
                side = s == 0 ? side : s;
            }
            if (!told || side == 0)
                continue;
            if (piece != 0 && side != piece)
                return UNKNOWNSIDE;
            piece = side;
        }
        return piece < 0 ? INSIDE : piece > 0 ? OUTSIDE : UNKNOWNSIDE;
    }

private:
    const GxShell &A, &B;
    std::unique_ptr<GxShellRayGrid> gridA, gridB;
    std::unique_ptr<CutterSet> polygonsA, polygonsB;

    // The polygons of shell s, read into set the first time they are asked
    // for.
    static CutterSet &Polygons(std::unique_ptr<CutterSet> &set, const GxShell &s)
    {
        if (!set)
            set.reset(new CutterSet(s));
        return *set;
    }
};

// A piece of a mixed shell as the selection sees it: its tags (which input
// it comes from, its source polygon there), the side of a point inside it
// against the other solid (pieces of A and B) and the answer of the shared
// piece test (shared pieces).
struct Piece {
    GxShellPolygonHandle h;
    int tag = -1, source = -1;
    GXSIDE side = UNKNOWNSIDE;
    bool shared = false;
};

// Whether a piece of A or B has a side from its inside test.
bool Decided(const Piece &p)
{
    return p.side == INSIDE || p.side == OUTSIDE;
}

// Settles the pieces of A and B whose inside test could not decide: slivers
// and pieces whose inside point lies within the tolerance of the other
// surface, which the test finds on the boundary or cannot decide at all.
// Such a piece lies on the same side of the other solid as a neighbour of
// its own input across a side that is not on the cut, and takes the side
// of the nearest decided one, found breadth-first.
//
// Not on the cut: two pieces of one source polygon are never taken across
// the side between them, for the cuts of the other surface divide them and
// they may lie on opposite sides. Two pieces of different source polygons
// meet along an original edge of their input, between the vertices where
// the other surface crosses it, and lie on one side of the other surface
// unless that edge lies in the other surface itself. So a side is walked
// only when it lies along an original edge of both source polygons and its
// midpoint lies off the other surface on the side carried across it. A
// side of that kind whose midpoint lies on the other surface carries
// nothing but bears witness: a piece whose settled neighbours do not all
// agree stays undecided, and so does one with no decided neighbour at all;
// the selection then counts it as not inside. Neighbours are found by
// position within the tolerance, as the pieces may have vertices of their
// own. Only the sides of undecided pieces are read and searched.
class UndecidedWalk {
public:
    UndecidedWalk(const GxShell &mixed, const GxShell &A, const GxShell &B, InsideTests &tests,
                  std::vector<Piece> &pieces)
        : A(A), B(B), tests(tests), pieces(pieces), grid(ReadUndecidedSides(mixed))
    {
        FindPiecesAcross(mixed);
    }

    // Gives every undecided piece that can be settled so its side; the
    // others keep the undecided answer of their test.
    void Settle()
    {
        // The step of the walk at which each piece got its side, 0 for a
        // piece decided by its own test.
        std::vector<int> at(pieces.size(), -1);
        std::vector<std::size_t> step;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (IsPieceOfAOrB(pieces[i]) && Decided(pieces[i]))
                at[i] = 0;
            else if (IsPieceOfAOrB(pieces[i]))
                step.push_back(i);
        }
        // Candidates that took a side or were found in doubt.
        std::vector<bool> done(pieces.size(), false);
        std::vector<std::pair<std::size_t, GXSIDE>> taken;
        for (int depth = 1; !step.empty(); ++depth) {
            // The sides found in one step are set only when the step is
            // done, so that each candidate hears its nearest neighbours.
            taken.clear();
            for (std::size_t u : step) {
                GXSIDE side = UNKNOWNSIDE;
                const Heard heard = done[u] ? NOTHING : Hear(u, at, depth, side);
                done[u] = done[u] || heard != NOTHING;
                if (heard == AGREED)
                    taken.emplace_back(u, side);
            }
            step.clear();
            for (const auto &t : taken) {
                pieces[t.first].side = t.second;
                at[t.first] = depth;
                for (const Across &n : Neighbours(t.first))
                    if (Carries(n) && at[n.piece] < 0 && !done[n.piece])
                        step.push_back(n.piece);
            }
        }
    }

private:
    // A polygon side of a piece as the piece runs it.
    struct Side {
        GxVec3 a, b;
        std::size_t piece;
    };
    // A piece across a side that is not on the cut, and the side of the
    // other solid that side's midpoint lies on.
    struct Across {
        std::size_t piece;
        GXSIDE mid;
    };
    // What a candidate hears from its settled neighbours.
    enum Heard { NOTHING, AGREED, IN_DOUBT };

    const GxShell &A, &B;
    InsideTests &tests;
    std::vector<Piece> &pieces;
    // The sides of the undecided pieces, the piece across each (the last
    // one found) and how many there are.
    std::vector<Side> sides;
    std::vector<std::size_t> across;
    std::vector<int> nAcross;
    // Where each piece's sides start in sides (one more entry at the end;
    // a decided piece has none).
    std::vector<std::size_t> first;
    // A grid over the boxes of those sides.
    GxBoxGrid grid;
    // The walkable neighbours of each piece, found when first asked for.
    std::unordered_map<std::size_t, std::vector<Across>> near;
    // Vertex positions of the source polygons by (tag, id), read once.
    std::map<std::pair<int, int>, std::vector<GxVec3>> sourcePos;

    static bool IsPieceOfAOrB(const Piece &p) { return p.tag == 0 || p.tag == 1; }
    // Whether the side to the neighbour n carries a side across it.
    static bool Carries(const Across &n) { return n.mid == INSIDE || n.mid == OUTSIDE; }

    // The side of candidate u from its neighbours settled before step
    // depth: AGREED (into side) when a side carries one and every settled
    // neighbour, and every carrying side's midpoint, agree with it;
    // IN_DOUBT when they do not; NOTHING when no side carries one yet.
    Heard Hear(std::size_t u, const std::vector<int> &at, int depth, GXSIDE &side)
    {
        bool carried = false, doubt = false;
        side = UNKNOWNSIDE;
        for (const Across &n : Neighbours(u)) {
            if (at[n.piece] < 0 || at[n.piece] >= depth)
                continue;
            const GXSIDE s = pieces[n.piece].side;
            doubt = doubt || (side != UNKNOWNSIDE && s != side) || (Carries(n) && n.mid != s);
            carried = carried || Carries(n);
            side = s;
        }
        return !carried ? NOTHING : doubt ? IN_DOUBT : AGREED;
    }

    // Reads the sides of the undecided pieces; the grid over their boxes.
    GxBoxGrid ReadUndecidedSides(const GxShell &mixed)
    {
        GxArray<GxVec3, 16> pos;
        std::vector<GxVec3> lo, hi;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            first.push_back(sides.size());
            if (!IsPieceOfAOrB(pieces[i]) || Decided(pieces[i]) ||
                mixed.GetVertexListOfPolygon(pos, pieces[i].h) != GXOK)
                continue;
            const long n = pos.GetN();
            for (long k = 0; k < n; ++k) {
                const GxVec3 &a = pos[k], &b = pos[(k + 1) % n];
                sides.push_back(Side{a, b, i});
                lo.push_back(GxVec3(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z())));
                hi.push_back(GxVec3(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z())));
            }
        }
        first.push_back(sides.size());
        across.assign(sides.size(), pieces.size());
        nAcross.assign(sides.size(), 0);
        return GxBoxGrid(sides.size(), lo.data(), hi.data(), GxTolerance);
    }

    // Finds, for every side of an undecided piece, the pieces of A and B
    // that run it the other way (within the tolerance). Only a side both of
    // whose ends lie at an end of such a side can, so the vertices are
    // looked up in the grid first, and only those sides of the others.
    void FindPiecesAcross(const GxShell &mixed)
    {
        std::vector<bool> atEnd;
        std::vector<long> cand;
        for (GxShellVertexHandle v : mixed.AllVertex()) {
            const GxVec3 p = mixed.GetVertexPosition(v);
            cand.clear();
            grid.Query(cand, p, p);
            const std::size_t r = static_cast<std::size_t>(v.GetRawIndex());
            for (long c : cand) {
                const Side &e = sides[static_cast<std::size_t>(c)];
                if (e.a == p || e.b == p) {
                    atEnd.resize(std::max(atEnd.size(), r + 1), false);
                    atEnd[r] = true;
                    break;
                }
            }
        }
        const auto isAtEnd = [&atEnd](GxShellVertexHandle v) {
            const std::size_t r = static_cast<std::size_t>(v.GetRawIndex());
            return r < atEnd.size() && atEnd[r];
        };
        for (std::size_t q = 0; q < pieces.size(); ++q) {
            int n = 0;
            const GxShellVertexHandle *vl = nullptr;
            if (!IsPieceOfAOrB(pieces[q]) || mixed.GetVertexListOfPolygon(n, vl, pieces[q].h) != GXOK)
                continue;
            for (int k = 0; k < n; ++k) {
                if (!isAtEnd(vl[k]) || !isAtEnd(vl[(k + 1) % n]))
                    continue;
                const GxVec3 a = mixed.GetVertexPosition(vl[k]), b = mixed.GetVertexPosition(vl[(k + 1) % n]);
                cand.clear();
                grid.Query(cand, a, a);
                for (long c : cand) {
                    const std::size_t s = static_cast<std::size_t>(c);
                    if (sides[s].piece != q && a == sides[s].b && b == sides[s].a) {
                        across[s] = q;
                        ++nAcross[s];
                    }
                }
            }
        }
    }

    // The pieces across the sides of piece u that are not on the cut, each
    // with the side of the other solid the midpoint of that side lies on.
    const std::vector<Across> &Neighbours(std::size_t u)
    {
        const auto found = near.find(u);
        if (found != near.end())
            return found->second;
        std::vector<Across> &out = near[u];
        for (std::size_t s = first[u]; s < first[u + 1]; ++s) {
            const Side &e = sides[s];
            // A side with more than one piece across is no plain edge.
            if (nAcross[s] == 1 && NotOnTheCut(u, e, across[s]))
                out.push_back(Across{across[s], tests.Of(pieces[u].tag, (e.a + e.b) / 2.0)});
        }
        return out;
    }

    // Whether the side e of piece u, with piece q across it, lies along an
    // original edge of both pieces' source polygons, which differ.
    bool NotOnTheCut(std::size_t u, const Side &e, std::size_t q)
    {
        const Piece &pu = pieces[u], &pq = pieces[q];
        return pq.tag == pu.tag && pq.source != pu.source && AlongSourceEdge(pu, e) && AlongSourceEdge(pq, e);
    }

    // Whether both ends of e lie on one edge of p's source polygon, within
    // the tolerance.
    bool AlongSourceEdge(const Piece &p, const Side &e)
    {
        const std::vector<GxVec3> &v = SourcePositions(p);
        const std::size_t n = v.size();
        for (std::size_t i = 0; i < n; ++i) {
            const GxVec3 &a = v[i], &b = v[(i + 1) % n];
            if (GxIsBelowTolerance(GxGetPointLineSegDistance3(a, b, e.a)) &&
                GxIsBelowTolerance(GxGetPointLineSegDistance3(a, b, e.b)))
                return true;
        }
        return false;
    }

    // The vertex positions of p's source polygon (none when its id names no
    // polygon of its input).
    const std::vector<GxVec3> &SourcePositions(const Piece &p)
    {
        const auto key = std::make_pair(p.tag, p.source);
        const auto found = sourcePos.find(key);
        if (found != sourcePos.end())
            return found->second;
        std::vector<GxVec3> &v = sourcePos[key];
        const GxShell &src = p.tag == 0 ? A : B;
        GxArray<GxVec3, 16> pos;
        if (p.source >= 0 && p.source < src.GetNumPolygon() &&
            src.GetVertexListOfPolygon(pos, src.GetPolygonHandleFromId(p.source)) == GXOK)
            v.assign(pos.GetArray(), pos.GetArray() + pos.GetN());
        return v;
    }
};

// The unit normal of the largest triangle of the polygon, zero when none.
GxVec3 UnitNormal(long n, const GxVec3 *p)
{
    GxVec3 nom(0, 0, 0);
    if (n >= 3 && GxGetAverageNormalVector(nom, n, p) == GXOK)
        GxNormalizeDimensionless(nom);
    return nom;
}

// The unit normal of polygon id of the shell into nom; false when it has
// none.
bool SourceNormal(GxVec3 &nom, const GxShell &shell, int id)
{
    GxArray<GxVec3, 16> pos;
    return shell.GetVertexListOfPolygon(pos, shell.GetPolygonHandleFromId(id)) == GXOK && pos.GetN() >= 3 &&
           GxGetAverageNormalVector(nom, pos.GetN(), pos.GetArray()) == GXOK;
}

// GxSharedPolygonIsBoundary with countRay(which, count, org, dir, skip)
// counting the crossings of a ray with A (which 0) or B (which 1) as their
// CountRayIntersection(count, org, dir, skip, no watch) does.
template <class CountRay>
GXBOOL SharedIsBoundary(GxShell &newShell, int id, const GxShell &A, int idA, const GxShell &B, int idB,
                        const CountRay &countRay)
{
    GxArray<GxVec3, 16> pos;
    if (newShell.GetVertexListOfPolygon(pos, newShell.GetPolygonHandleFromId(id)) != GXOK)
        pos.Resize(0);
    const long n = pos.GetN();
    const GxVec3 nom = UnitNormal(n, pos.GetArray());
    const GxVec3 c = PieceInsidePoint(n, pos.GetArray());
    // Built of the unit normal: dimensionless.
    GxVec3 u = nom.GetArbitraryPerpendicularVector();
    GxVec3 w = (-nom) ^ u;
    GxNormalizeDimensionless(u);
    GxNormalizeDimensionless(w);
    static const int tilt[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // The directions go to the count as vectors of the model's lengths, a
    // unit length long as the tolerance measures it: a tolerance of 1 or
    // more would refuse the bare sums of unit vectors.
    const double length = GxToleranceUnitLength();
    for (const auto &t : tilt) {
        const GxVec3 dir = (nom + u * static_cast<double>(t[0]) + w * static_cast<double>(t[1])) * length;
        int ca = 0, cb = 0;
        const GXSIDE sa = countRay(0, ca, c, dir, idA);
        const GXSIDE sb = countRay(1, cb, c, dir, idB);
        if (sa == BOUNDARY || sa == UNKNOWNSIDE || sb == BOUNDARY || sb == UNKNOWNSIDE)
            continue;
        return (ca % 2) == (cb % 2) ? GXTRUE : GXFALSE;
    }
    // A piece thinner than the tolerance lies within it of the polygons
    // around it, so every ray starts on them. The solids lie behind their
    // outward polygons: on one side of the piece when these face one way.
    GxVec3 nA, nB;
    if (SourceNormal(nA, A, idA) && SourceNormal(nB, B, idB))
        return nA * nB > 0.0 ? GXTRUE : GXFALSE;
    GxErrOut("GxPolygonIsInside()@gxshell\n  Overlapping polygon may exists.\n");
    return GXTRUE;
}

// Reads the pieces of newShell and tests them: a piece of A or B against the
// other solid, at a point inside it, through a ray grid over that solid
// made only when needed; a shared piece by GxSharedPolygonIsBoundary. The
// pieces are visited from the last to the first, as their tests print.
void TestPieces(std::vector<Piece> &pieces, InsideTests &tests, GxShell &newShell, const GxShell &A, const GxShell &B)
{
    newShell.Encache();
    pieces.clear();
    for (GxShellPolygonHandle h : newShell.AllPolygon()) {
        Piece p;
        p.h = h;
        pieces.push_back(p);
    }
    GxArray<GxVec3, 16> pos;
    for (std::size_t k = pieces.size(); k-- > 0;) {
        Piece &p = pieces[k];
        const GxShellPolygon *rec = newShell.GetPolygon(p.h);
        if (rec == nullptr)
            continue;
        p.tag = rec->freeAttribute2;
        p.source = rec->freeAttribute3;
        if (p.tag == 0 || p.tag == 1) {
            if (newShell.GetVertexListOfPolygon(pos, p.h) != GXOK)
                pos.Resize(0);
            p.side = tests.Of(p.tag, PieceInsidePoint(pos.GetN(), pos.GetArray()));
            const GXSIDE along = Decided(p) ? p.side : tests.AlongSides(p.tag, p.source, pos.GetN(), pos.GetArray());
            if (along == INSIDE || along == OUTSIDE)
                p.side = along;
        } else if (p.tag == 2) {
            // The rays of the shared piece test go through the ray grids.
            const auto countRay = [&tests, &A, &B](int which, int &count, const GxVec3 &org, const GxVec3 &dir,
                                                   int skip) {
                const GxShell &s = which == 0 ? A : B;
                const GxShellPolygonHandle h = skip < 0 ? GxShellPolygonHandle() : s.GetPolygonHandleFromId(skip);
                return tests.Grid(which).CountRayIntersection(count, org, dir, h);
            };
            p.shared = SharedIsBoundary(newShell, static_cast<int>(k), A, rec->freeAttribute3, B, rec->freeAttribute4,
                                        countRay) == GXTRUE;
        }
    }
}

// Tests the pieces of newShell (TestPieces), settles the undecided ones by
// their neighbours (UndecidedWalk), and applies decide(tag, inside-of-other,
// shared) to each, from the last to the first; a piece still undecided
// counts as not inside.
template <class Decide>
void SelectPieces(GxShell &newShell, const GxShell &A, const GxShell &B, const Decide &decide)
{
    std::vector<Piece> pieces;
    InsideTests tests(A, B);
    TestPieces(pieces, tests, newShell, A, B);
    if (std::any_of(pieces.begin(), pieces.end(),
                    [](const Piece &p) { return (p.tag == 0 || p.tag == 1) && !Decided(p); })) {
        A.Encache();
        B.Encache();
        UndecidedWalk(newShell, A, B, tests, pieces).Settle();
    }
    for (std::size_t k = pieces.size(); k-- > 0;) {
        const Piece &p = pieces[k];
        const Action act = p.tag == 0 || p.tag == 1 ? decide(p.tag, p.side == INSIDE, false)
                           : p.tag == 2             ? decide(p.tag, false, p.shared)
                                                    : KEEP;
        if (act == DELETE)
            newShell.DeletePolygon(p.h);
        else if (act == INVERT)
            newShell.InvertPolygon(p.h);
    }
}

// The plane of the polygon of A (tag 0, or 2 for a piece both share) or B
// (tag 1) that a piece tagged so came from, into pln; false when there is
// none.
bool SourcePlane(GxPlane &pln, const GxShellPolygon &rec, const GxShell &A, const GxShell &B)
{
    const GxShell &src = rec.freeAttribute2 == 1 ? B : A;
    const int id = rec.freeAttribute3;
    GxArray<GxVec3, 16> pos;
    GxVec3 nom;
    if (rec.freeAttribute2 < 0 || rec.freeAttribute2 > 2 || id < 0 || id >= src.GetNumPolygon() ||
        !SourceNormal(nom, src, id) || src.GetVertexListOfPolygon(pos, src.GetPolygonHandleFromId(id)) != GXOK)
        return false;
    pln.Set(pos[0], nom);
    return true;
}

// Merges the vertices of both shells' pieces that lie at one position,
// closes the seams where they meet (keeping the vertices its edits move
// near the planes of A's and B's polygons), then (with mergePieces) merges
// neighbouring pieces of one source polygon; without, says that this merge
// is left out.
void FinishBlend(GxShell &newShell, const GxShell &A, const GxShell &B, bool mergePieces)
{
    newShell.DeleteVertexAtTheSamePosition(32, 32, 32);
    CloseSeams(newShell, [&A, &B](GxPlane &pln, const GxShellPolygon &rec) { return SourcePlane(pln, rec, A, B); });
    if (mergePieces)
        newShell.OmitPolygonAfterBlend();
    else
        puts("####newShell.OmitPolygonAfterBlend() is temporarily disabled in GxBlendOr()@gxshell");
}

// The selections of the intersection, the union and the difference on a
// shell mixed from A and B, each ending with the merges (FinishBlend).
using Selection = void (*)(GxShell &, const GxShell &, const GxShell &);

void SelectAnd(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 2)
            return shared ? KEEP : DELETE;
        return inside ? KEEP : DELETE;
    });
    FinishBlend(newShell, A, B, true);
}

void SelectOr(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    SelectPieces(newShell, A, B, [](int tag, bool inside, bool shared) {
        if (tag == 2)
            return shared ? KEEP : DELETE;
        return inside ? DELETE : KEEP;
    });
    FinishBlend(newShell, A, B, false);
}

void SelectMinus(GxShell &newShell, const GxShell &A, const GxShell &B)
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
    FinishBlend(newShell, A, B, true);
}

// Drops from the vertex list v of n entries the sides that enclose
// nothing: a vertex repeated next to itself (a side of no length) and a
// spike running out to a vertex and straight back (x, y, x). What is
// dropped are sides that cancel each other, so the polygon's area and the
// sides left stay as they were, and an edge that other polygons use once
// each way stays matched. A list of fewer than three vertices is left when
// nothing is enclosed at all.
void DropSidesEnclosingNothing(int &n, GxShellVertexHandle v[])
{
    for (bool again = true; again;) {
        int k = 0;
        for (int i = 0; i < n; ++i)
            if (k == 0 || v[i] != v[k - 1])
                v[k++] = v[i];
        while (k > 1 && v[k - 1] == v[0])
            --k;
        n = k;
        again = GxShell::EliminateHangnail(n, v) == GXTRUE;
    }
}

// The last step of a Boolean operation. An input polygon that repeats a
// vertex or has fewer than three comes through the cuts and the selection
// as it is: such polygons lose the sides that enclose nothing
// (DropSidesEnclosingNothing), and those left with fewer than three
// vertices are deleted. Then the vertices no polygon uses (those of the
// deleted pieces, of both inputs) are deleted. A polygon that still
// passes a vertex twice (a face with a hole, joined to its outline by a
// bridge run both ways, or two areas touching at a corner) is replaced by
// triangles through its own vertices, which keep its surface and repeat
// none. Answers the number of such polygons that could not be split so.
long TidyResult(GxShell &shell)
{
    PolygonEdits edits;
    std::vector<GxShellPolygonHandle> repeating;
    std::vector<GxShellVertexHandle> v, sorted;
    long unsplit = 0;
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        v.assign(vl, vl + n);
        int k = n;
        DropSidesEnclosingNothing(k, v.data());
        if (k < 3) {
            edits.Delete(h);
            continue;
        }
        if (k != n)
            edits.Change(h, k, v.data());
        sorted.assign(v.begin(), v.begin() + k);
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            repeating.push_back(h);
    }
    edits.Apply(shell);
    GxArray<GxShellPolygonHandle, 1> triangles;
    for (GxShellPolygonHandle h : repeating)
        if (shell.Triangulate(triangles, h, GXTRUE) != GXOK)
            ++unsplit;
    v.clear();
    for (GxShellVertexHandle h : shell.AllVertex())
        if (shell.GetVertex(h)->GetReferenceCount() == 0)
            v.push_back(h);
    for (GxShellVertexHandle h : v)
        shell.DeleteVertex(h);
    return unsplit;
}

// Whether an input of a Boolean operation encloses a solid, so that its
// result must too: it leaves no edge unmatched once its polygons have lost
// the sides that enclose nothing, as its result's have (TidyResult).
bool Closed(const GxShell &s)
{
    if (CountUnmatchedEdges(s) == 0)
        return true;
    GxShell tidy(s);
    TidyResult(tidy);
    return CountUnmatchedEdges(tidy) == 0;
}

// GXOK when the coordinates of A and B resolve the tolerance; otherwise
// GXERR after the message naming the operation fn: there the cuts and the
// inside tests would decide by rounding, and give a wrong result that looks
// right (an empty intersection of nested boxes).
GXRESULT CheckInputs(const char *fn, const GxShell &A, const GxShell &B)
{
    const double a = A.GetLargestCoordinate(), b = B.GetLargestCoordinate();
    return GxCheckCoordinateMagnitude(fn, a > b ? a : b);
}

// Whether both inputs of a Boolean operation enclose a solid, so that its
// result must too.
bool BothClosed(const GxShell &A, const GxShell &B)
{
    return Closed(A) && Closed(B);
}

// The answer of a Boolean operation named fn whose results left unmatched
// edges in all: GXOK when none, else GXERR with the message saying so.
GXRESULT ClosedOrSaySo(const char *fn, long unmatched)
{
    if (unmatched == 0)
        return GXOK;
    GxErrOut("%s()\n  The result is not closed: %ld edges are left unmatched.\n", fn, unmatched);
    return GXERR;
}

// Tidies the results r1 and, when not null, r2 of the Boolean operation
// named fn on A and B (TidyResult); its answer: GXERR with a message when a
// result holds a polygon that passes a vertex twice and could not be split
// into triangles, and when A and B are closed and a result is not; else
// GXOK.
GXRESULT TidyAndCheck(const char *fn, const GxShell &A, const GxShell &B, GxShell &r1, GxShell *r2)
{
    const long unsplit = TidyResult(r1) + (r2 ? TidyResult(*r2) : 0);
    GXRESULT res = GXOK;
    if (unsplit > 0) {
        GxErrOut("%s()\n  The result holds %ld polygons that pass a vertex twice.\n", fn, unsplit);
        res = GXERR;
    }
    if (BothClosed(A, B) && ClosedOrSaySo(fn, CountUnmatchedEdges(r1) + (r2 ? CountUnmatchedEdges(*r2) : 0)) != GXOK)
        res = GXERR;
    return res;
}

// Runs the selection on newShell; the answer of the Boolean operation named
// fn (TidyAndCheck).
GXRESULT SelectAndCheck(const char *fn, Selection select, GxShell &newShell, const GxShell &A, const GxShell &B)
{
    select(newShell, A, B);
    return TidyAndCheck(fn, A, B, newShell, nullptr);
}

} // namespace

GXBOOL GxSharedPolygonIsBoundary(GxShell &newShell, int id, const GxShell &A, int idA, const GxShell &B, int idB)
{
    const auto countRay = [&A, &B](int which, int &count, const GxVec3 &org, const GxVec3 &dir, int skip) {
        return (which == 0 ? A : B).CountRayIntersection(count, org, dir, skip, GXFALSE);
    };
    return SharedIsBoundary(newShell, id, A, idA, B, idB, countRay);
}

GXRESULT GxBlendAnd(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    if (CheckInputs("GxBlendAnd", A, B) != GXOK)
        return GXERR;
    return SelectAndCheck("GxBlendAnd", SelectAnd, newShell, A, B);
}

GXRESULT GxBlendOr(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    if (CheckInputs("GxBlendOr", A, B) != GXOK)
        return GXERR;
    return SelectAndCheck("GxBlendOr", SelectOr, newShell, A, B);
}

GXRESULT GxBlendMinus(GxShell &newShell, const GxShell &A, const GxShell &B)
{
    if (CheckInputs("GxBlendMinus", A, B) != GXOK)
        return GXERR;
    return SelectAndCheck("GxBlendMinus", SelectMinus, newShell, A, B);
}

GXRESULT GxBlendShell(GxShell &newShell, const GxShell &A, const GxShell &B, GXBOOLEANOPERATION op)
{
    if (op == GXBOOLEANSEPARATE || CheckInputs("GxBlendShell", A, B) != GXOK)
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
    case GXBOOLEANAND: return SelectAndCheck("GxBlendShell", SelectAnd, newShell, A, B);
    case GXBOOLEANOR: return SelectAndCheck("GxBlendShell", SelectOr, newShell, A, B);
    case GXBOOLEANMINUS: return SelectAndCheck("GxBlendShell", SelectMinus, newShell, A, B);
    default: return GXERR;
    }
}

GXRESULT GxSeparateShell(GxShell &out1, GxShell &out2, const GxShell &A, const GxShell &B)
{
    if (CheckInputs("GxSeparateShell", A, B) != GXOK)
        return GXERR;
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
    SelectMinus(out1, A, B);
    SelectAnd(out2, A, B);
    return TidyAndCheck("GxSeparateShell", A, B, out1, &out2);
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
    // A chain that cannot be read, or that names a vertex the shell does not
    // hold, is refused before any polygon changes (the accessor reports a
    // bad handle).
    if (!GxIsReadableList(n, vList)) {
        GxErrOut("GxReplaceShellEdge()\n");
        GxErrOut("  The chain's vertex count is negative, or its list is missing.\n");
        return GXERR;
    }
    for (long i = 0; i < n; ++i) {
        if (!shell.GetVertex(vList[i])) {
            return GXERR;
        }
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
