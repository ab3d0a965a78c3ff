// gxsword_convex.cpp -- the slasher's convex splitting and triangulation:
// choosing the diagonal along which a piece is split next (by strategy;
// through bounds kept from split to split for large pieces under the
// distance strategy), cutting off an ear where no diagonal passes, and the
// pass over the pieces.
#include "gxsword.h"
#include "gxsword_internal.h"

#include "gxgeometry_internal.h"
#include "gxgeometry_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace gxswordinternal;
using gxinternal::NextIndex;
using gxinternal::PrevIndex;

const char *const msgPieceKept =
    "GxSword::ConvexnizeOnePolygon()\n  A degenerate piece could not be split and is kept as it is.\n";

// Squared distance from q to the line through p with unit direction d.
double SquareDistanceToLine(const GxVec2 &q, const GxVec2 &p, const GxVec2 &d)
{
    const GxVec2 foot = p + d * ((q - p) * d);
    return (q - foot).GetSquareLength();
}

// Unit vector from p to q (left as it is when it cannot be normalised).
GxVec2 Direction(const GxVec2 &p, const GxVec2 &q)
{
    GxVec2 d = q - p;
    d.Normalize();
    return d;
}

// Score of the diagonal i-j by the smallest angle it makes with the four
// edges at its ends: 2 minus the largest (absolute, when asked) cosine.
double AngleScore(long n, const GxVec2 *q, long i, long j, GXBOOL absolute)
{
    const GxVec2 a = Direction(q[i], q[j]);
    const GxVec2 b = -a;
    double cs[4];
    cs[0] = a * Direction(q[i], q[(i + 1) % n]);
    cs[1] = a * Direction(q[i], q[(i - 1 + n) % n]);
    cs[2] = b * Direction(q[j], q[(j + 1) % n]);
    cs[3] = b * Direction(q[j], q[(j - 1 + n) % n]);
    double largest = -1e32;
    for (double c : cs) {
        const double v = (absolute == GXTRUE) ? std::fabs(c) : c;
        if (v > largest) {
            largest = v;
        }
    }
    return 2.0 - largest;
}

// Step t (0, 1, 2, ...) of a walk round a piece of n vertices out from
// vertex from: from, from + 1, from - 1, from + 2, from - 2, ...; the first
// n steps meet every vertex once.
long AroundFrom(long from, long t, long n)
{
    const long half = (t + 1) / 2;
    if (t % 2 != 0) {
        const long k = from + half;
        return (k < n) ? k : k - n;
    }
    const long k = from - half;
    return (k >= 0) ? k : k + n;
}

// Smallest squared distance from the other vertices to the line of the
// diagonal i-j (direction d, unit); stops as soon as it falls below limit,
// with some distance below limit. The scan starts at the vertex that
// stopped the last one, near, and goes out from it both ways: in a piece
// with a hole or deep notches the vertices round one place stop the scans
// of many diagonals in a row. Which vertex stops a scan does not matter, as
// a diagonal whose scan stops is not chosen.
double NearestOtherVertex(long n, const GxVec2 *q, long i, long j, const GxVec2 &d, double limit, long &near)
{
    double smallest = 1e32;
    if (!(limit > 0.0)) {
        // No distance falls below such a limit, so the scan ends only at
        // the minimum, which the order does not change; a distance of 0 is
        // the least there is.
        for (long k = 0; k < n && smallest > 0.0; k++) {
            const double dist = SquareDistanceToLine(q[k], q[i], d);
            if (k != i && k != j && dist < smallest) {
                smallest = dist;
            }
        }
        return smallest;
    }
    const long from = (near >= 0 && near < n) ? near : 0;
    for (long t = 0; t < n; t++) {
        const long k = AroundFrom(from, t, n);
        if (k == i || k == j) {
            continue;
        }
        const double dist = SquareDistanceToLine(q[k], q[i], d);
        if (dist < smallest) {
            smallest = dist;
        }
        if (smallest < limit) {
            near = k;
            break;
        }
    }
    return smallest;
}

// The same minimum as NearestOtherVertex without a limit, over the vertices
// beside i and j only: a bound from above on the diagonal's distance score,
// and the score itself wherever the piece is convex around the diagonal.
double NeighbourBound(long n, const GxVec2 *q, long i, long j, const GxVec2 &d)
{
    const long beside[4] = {(i + n - 1) % n, (i + 1) % n, (j + n - 1) % n, (j + 1) % n};
    double smallest = 1e32;
    for (long k : beside) {
        if (k == i || k == j) {
            continue;
        }
        const double dist = SquareDistanceToLine(q[k], q[i], d);
        if (dist < smallest) {
            smallest = dist;
        }
    }
    return smallest;
}

// Whether the diagonal i-j, should it be separable, replaces the pair
// chosen so far (score best) under the strategy; its score goes to score.
// Distance ties keep the earlier pair, angle ties take the later one; a
// diagonal too short to have a direction is never chosen by distance.
bool WouldBeChosen(GXCONVEXNIZESTRATEGY strategy, long n, const GxVec2 *q, long i, long j, double best, double &score,
                   long &near)
{
    switch (strategy) {
    case GXCONVEXNIZE_DEFAULT:
    case GXCONVEXNIZE_DISTANCE: {
        GxVec2 d = q[j] - q[i];
        if (d.Normalize() != GXOK || !(NeighbourBound(n, q, i, j, d) > best)) {
            return false;
        }
        score = NearestOtherVertex(n, q, i, j, d, best, near);
        return score > best;
    }
    case GXCONVEXNIZE_ANGLE:
    case GXCONVEXNIZE_ABSANGLE:
        score = AngleScore(n, q, i, j, (strategy == GXCONVEXNIZE_ABSANGLE) ? GXTRUE : GXFALSE);
        return score >= best;
    case GXCONVEXNIZE_FIRSTFOUND: return true;
    default: return false;
    }
}

// Whether the strategy scores pairs by distance.
bool ByDistance(GXCONVEXNIZESTRATEGY strategy)
{
    return strategy == GXCONVEXNIZE_DEFAULT || strategy == GXCONVEXNIZE_DISTANCE;
}

// WouldBeChosen under a distance strategy for a best (below 0) that every
// score beats, without the score: whether diagonal i-j has a direction
// (into d) and a neighbour bound above best.
bool BeatsNone(long n, const GxVec2 *q, long i, long j, double best, GxVec2 &d)
{
    d = q[j] - q[i];
    return d.Normalize() == GXOK && NeighbourBound(n, q, i, j, d) > best;
}

// Whether the edge a-b stands in the way of the diagonal c-d as the
// separability test sees it: any meeting but at a shared end.
bool Blocks(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, const GxVec2 &d)
{
    const GXPENETRATION pen = GxGetLinePenetration2(a, b, c, d);
    return pen != GXAPART && pen != GXSHAREDENDPOINT;
}

// The separability test of the diagonal i-j. With quick, for a piece where
// every inside test decides (gxinternal::InsideTestsDecide), a diagonal that the edge
// blocker, which blocked an earlier one, stands in the way of is refused
// at once, as the test would refuse it; one the test refuses names its own
// blocking edge. Diagonals across a hole's bridge or a notch are refused by
// the same edge again and again.
// With tree (over the same piece), the test is asked of it: the same
// answers and messages, without a walk over every edge per test.
bool IsSeparable(long n, const GxVec2 *q, long i, long j, bool quick, long &blocker,
                 gxinternal::PolygonEdgeTree *tree = nullptr)
{
    const auto test = [n, q, i, j, tree]() {
        return (tree != nullptr ? tree->Separable(i, j) : GxCheckSeparatability2(n, q, (int)i, (int)j)) == GXTRUE;
    };
    if (!quick) {
        return test();
    }
    if (blocker >= 0 && blocker < n && Blocks(q[blocker], q[NextIndex(blocker, n)], q[i], q[j])) {
        return false;
    }
    if (test()) {
        return true;
    }
    for (long k = 0; k < n; k++) {
        if (Blocks(q[k], q[NextIndex(k, n)], q[i], q[j])) {
            blocker = k;
            break;
        }
    }
    return false;
}

// Whether splitting a piece (turning `turn`) at its coinciding vertices i < j
// would cut off a hole: a ring that turns the other way and lies inside the
// rest, as the hole of a keyhole polygon does. Its pieces would cover the
// hole again with reversed triangles. A ring narrower than the tolerance (a
// spike) does not count, nor do two lobes side by side (a figure of eight).
bool CutsOffHole(long n, const GxVec2 *q, long i, long j, double turn)
{
    const long ends[2][2] = {{i, j}, {j, i}};
    for (const auto &e : ends) {
        const RingMeasure m = MeasureRing(n, q, e[0], e[1]);
        const double against = -turn * m.twiceArea / 2.0;
        if (!(against > 0.0 && m.length > 0.0 && GxIsAboveTolerance(against / m.length))) {
            continue;
        }
        // The ring's vertex farthest from the split, against the rest.
        long far = e[0];
        for (long k = e[0]; k != e[1]; k = NextIndex(k, n)) {
            if ((q[k] - q[e[0]]).GetSquareLength() > (q[far] - q[e[0]]).GetSquareLength()) {
                far = k;
            }
        }
        std::vector<GxVec2> rest;
        for (long k = e[1]; k != e[0]; k = NextIndex(k, n)) {
            rest.push_back(q[k]);
        }
        if (GxCheckInsidePolygon2(q[far], (long)rest.size(), rest.data()) == INSIDE) {
            return true;
        }
    }
    return false;
}

// Whether the ring q is simple by exact signs: no two edges meet, but
// neighbours at their common end, and no edge folds back onto the next.
bool IsSimpleRing(long n, const GxVec2 *q)
{
    for (long i = 0; i < n; i++) {
        const GxVec2 &a = q[i];
        const long ib = NextIndex(i, n);
        const GxVec2 &b = q[ib];
        const GxVec2 &c = q[NextIndex(ib, n)];
        if (Orientation(a, b, c) == 0 && (b - a) * (c - b) <= 0.0) {
            return false;
        }
        for (long j = i + 2; j < n; j++) {
            if (!(i == 0 && j == n - 1) && SegmentsMeet(a, b, q[j], q[NextIndex(j, n)])) {
                return false;
            }
        }
    }
    return true;
}

// Whether p lies inside or on the triangle a, b, c that turns `turn`.
bool InsideOrOnTriangle(const GxVec2 &p, const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, double turn)
{
    return turn * ((b - a) ^ (p - a)) >= 0.0 && turn * ((c - b) ^ (p - b)) >= 0.0 && turn * ((a - c) ^ (p - c)) >= 0.0;
}

// The diagonal that cuts off an ear of a simple piece: a vertex whose corner
// turns strictly the piece's way and whose triangle with its neighbours
// holds no other vertex, not even on its sides. Every simple polygon of more
// than three vertices has one, also where its narrow parts lie within the
// tolerance of a vertex, so that no diagonal passes the separability test.
// A piece that is not simple (crossing or touching itself) has no ear: its
// triangles could not cover it. Ears whose neighbours coincide are passed
// over, as a split there would drop the ear. The pair comes in ascending
// order; GXERR when there is no ear.
GXRESULT FindEarPair(const GxSwordPolygon &pc, int &a, int &b)
{
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    const double turn = TurnOfPiece(n, q);
    if (n <= 3 || turn == 0.0 || !IsSimpleRing(n, q)) {
        return GXERR;
    }
    for (long k = 0; k < n; k++) {
        const long prev = PrevIndex(k, n);
        const long next = NextIndex(k, n);
        if (Orientation(q[prev], q[k], q[next]) != (int)turn || (pc.vtx3[prev] == pc.vtx3[next]) == GXTRUE) {
            continue;
        }
        bool empty = true;
        for (long m = 0; m < n && empty; m++) {
            if (m != prev && m != k && m != next) {
                empty = !InsideOrOnTriangle(q[m], q[prev], q[k], q[next], turn);
            }
        }
        if (empty) {
            a = (int)std::min(prev, next);
            b = (int)std::max(prev, next);
            return GXOK;
        }
    }
    return GXERR;
}

// Pieces smaller than this are searched pair by pair: keeping rows for them
// would cost more than it saves.
const long kRowsFromSize = 48;

// The bound of a pair that is no candidate of the distance strategy.
const double kNoCandidate = -std::numeric_limits<double>::infinity();

// The distance strategy's bound on pair i < j: kNoCandidate when it is no
// diagonal or too short to have a direction, as the pair-by-pair search
// passes such pairs over.
double PairBound(long n, const GxVec2 *q, long i, long j)
{
    if (!IsDiagonal(n, i, j)) {
        return kNoCandidate;
    }
    GxVec2 d = q[j] - q[i];
    if (d.Normalize() != GXOK) {
        return kNoCandidate;
    }
    return NeighbourBound(n, q, i, j, d);
}

// Whether pair i-j with score s comes before pair k-l with score t in the
// distance strategy's choice: the higher score, among equal ones the
// earlier pair (k < 0: no pair yet).
bool ComesBefore(double s, long i, long j, double t, long k, long l)
{
    return k < 0 || s > t || (s == t && (i < k || (i == k && j < l)));
}

// Lists the pairs i < j of the piece whose 3D vertices coincide, in the
// order of the pairs, through the vertices sorted by x: two vertices
// coincide only when their x differ by less than the tolerance. False (the
// list cut short) when there are more pairs than vertices.
bool FindCoincidentPairs(const GxSwordPolygon &pc, std::vector<std::pair<long, long>> &pairs)
{
    const long n = pc.vtx3.GetN();
    const GxVec3 *v = pc.vtx3.GetArray();
    std::vector<long> byX(n);
    for (long i = 0; i < n; i++) {
        byX[i] = i;
    }
    std::sort(byX.begin(), byX.end(), [v](long i, long j) { return v[i].x() < v[j].x(); });
    for (long s = 0; s < n; s++) {
        for (long t = s + 1; t < n; t++) {
            const double dx = v[byX[t]].x() - v[byX[s]].x();
            if (!GxIsCoincidentSq(dx * dx)) {
                break;
            }
            if (v[byX[s]] == v[byX[t]]) {
                pairs.emplace_back(std::min(byX[s], byX[t]), std::max(byX[s], byX[t]));
                if ((long)pairs.size() > n) {
                    return false;
                }
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    return true;
}

// Where vertex x of a piece split along the diagonal (a, b), a < b, lies in
// one of its halves: the first half keeps vertices 0 to a and b to the end,
// the second a to b. -1 when x is not in that half.
long PlaceInHalf(long x, long a, long b, bool first)
{
    if (first) {
        return (x <= a) ? x : (x >= b) ? x - (b - a - 1) : -1;
    }
    return (x >= a && x <= b) ? x - a : -1;
}

} // namespace

// The distance strategy's search over a large piece. The score of a pair is
// a scan over the whole piece, while the four vertices beside its ends
// bound it from above (on a convex piece they give the score). Row i keeps
// the pair i-j, j > i, with the best bound, so that pairs are scored only
// in the order of their bounds and only while a bound can beat the best
// score found: the same choice as trying every pair in turn. A split
// changes the bounds only of the pairs at the diagonal's two ends, so the
// larger half keeps the rows, mended there: a large convex piece, which the
// distance choice peels a triangle at a time, then costs about n per split
// instead of n^2 bounds (and n^3 steps of scoring).
class GxSword::DistanceRows {
public:
    // No rows yet: the first search makes them, for the piece it is given.
    DistanceRows() : built(false), usable(false) {}
    // Whether the rows hold the bounds of the piece last searched: they were
    // made, and the piece has finite vertices and no more coinciding pairs
    // than vertices.
    bool Ready() const { return built && usable; }

    enum Answer { FOUND, NONE, GIVEN_UP };
    // The pair FindConvexnizeVertexPair chooses for pc under the distance
    // strategy (FOUND), or that it finds none (NONE); pc is the piece the
    // rows were made or kept for, or any piece when there are none yet.
    // GIVEN_UP, for the pair-by-pair search to choose, where the rows cannot
    // be used (not Ready, or an inside test of pc might not decide) or so
    // many pairs with high bounds are not separable that the pair-by-pair
    // search costs less.
    Answer Find(const GxSwordPolygon &pc, int &a, int &b);
    // Turns the rows of the piece split at a-b (a < b, its halves whole)
    // into those of its half 1 (first) or half 2, which is half.
    void Keep(const GxSwordPolygon &half, long a, long b, bool first);

private:
    // The pair of a row with the best bound (col -1 and bound kNoCandidate
    // when the row has none). A stale row has lost that pair or its bound:
    // the bound still bounds the row's pairs, the column means nothing.
    struct Row {
        long col;
        double bound;
        bool stale;
    };

    bool built;
    bool usable;
    std::vector<Row> rows;
    // The pairs i < j whose 3D vertices coincide, in the order of the pairs.
    std::vector<std::pair<long, long>> coincident;
    // During one search: the best pair of a row after those taken from it.
    std::vector<Row> after;
    std::vector<char> taken;
    std::vector<long> takenRows;
    std::vector<long> staleRows;

    static Row ScanRow(long n, const GxVec2 *q, long i, double afterBound, long afterCol);
    void Build(const GxSwordPolygon &pc);
    void Offer(long i, long j, double bound);
    bool NextPair(long n, const GxVec2 *q, double &s, long &i, long &j);
};

// The best pair i-j of row i among those that come after the pair
// i-afterCol with bound afterBound (all of them for an infinite one).
GxSword::DistanceRows::Row GxSword::DistanceRows::ScanRow(long n, const GxVec2 *q, long i, double afterBound,
                                                          long afterCol)
{
    Row r{-1, kNoCandidate, false};
    for (long j = i + 2; j < n; j++) {
        const double w = PairBound(n, q, i, j);
        if ((w < afterBound || (w == afterBound && j > afterCol)) && w > r.bound) {
            r.col = j;
            r.bound = w;
        }
    }
    return r;
}

// Makes the rows of piece pc and lists its coinciding pairs.
void GxSword::DistanceRows::Build(const GxSwordPolygon &pc)
{
    built = true;
    usable = true;
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    for (long i = 0; i < n && usable; i++) {
        usable = std::isfinite(q[i].x()) && std::isfinite(q[i].y()) && std::isfinite(pc.vtx3[i].x()) &&
                 std::isfinite(pc.vtx3[i].y()) && std::isfinite(pc.vtx3[i].z());
    }
    if (!usable) {
        return;
    }
    usable = FindCoincidentPairs(pc, coincident);
    if (!usable) {
        return;
    }
    rows.resize(n);
    for (long i = 0; i < n; i++) {
        rows[i] = ScanRow(n, q, i, std::numeric_limits<double>::infinity(), -1);
    }
    after.resize(n);
    taken.assign(n, 0);
}

// Pair i-j (j > i) now has the bound w: row i takes it as its best pair
// when it beats the one there, and goes stale when its best pair dropped.
void GxSword::DistanceRows::Offer(long i, long j, double w)
{
    Row &r = rows[i];
    if (r.stale) {
        r.bound = std::max(r.bound, w);
    } else if (r.col == j) {
        if (w >= r.bound) {
            r.bound = w;
        } else {
            r.stale = true;
        }
    } else if (w > kNoCandidate && (r.col < 0 || w > r.bound || (w == r.bound && j < r.col))) {
        r.col = j;
        r.bound = w;
    }
}

// The untaken pair with the best bound (s; the earlier pair among equal
// bounds) into i-j; false when no candidate is left. Stale rows are
// scanned anew only when their bound could beat it.
bool GxSword::DistanceRows::NextPair(long n, const GxVec2 *q, double &s, long &i, long &j)
{
    i = -1;
    j = -1;
    s = kNoCandidate;
    staleRows.clear();
    for (long u = 0; u < n; u++) {
        const Row &r = taken[u] ? after[u] : rows[u];
        if (r.stale) {
            staleRows.push_back(u);
        } else if (r.col >= 0 && ComesBefore(r.bound, u, r.col, s, i, j)) {
            s = r.bound;
            i = u;
            j = r.col;
        }
    }
    while (!staleRows.empty()) {
        auto top = std::max_element(staleRows.begin(), staleRows.end(), [this](long u, long w) {
            return rows[u].bound < rows[w].bound || (rows[u].bound == rows[w].bound && u > w);
        });
        const long u = *top;
        if (!(rows[u].bound > kNoCandidate && ComesBefore(rows[u].bound, u, -1, s, i, j))) {
            break;
        }
        *top = staleRows.back();
        staleRows.pop_back();
        rows[u] = ScanRow(n, q, u, std::numeric_limits<double>::infinity(), -1);
        const Row &r = rows[u];
        if (r.col >= 0 && ComesBefore(r.bound, u, r.col, s, i, j)) {
            s = r.bound;
            i = u;
            j = r.col;
        }
    }
    return i >= 0;
}

GxSword::DistanceRows::Answer GxSword::DistanceRows::Find(const GxSwordPolygon &pc, int &a, int &b)
{
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    if (!gxinternal::InsideTestsDecide(n, q)) {
        return GIVEN_UP;
    }
    if (!built) {
        Build(pc);
    }
    if (!usable) {
        return GIVEN_UP;
    }
    const double turn = TurnOfPiece(n, q);
    // A coinciding pair that no diagonal joins is taken before any other, as
    // the pair-by-pair search takes the first one it meets.
    long blocker = -1;
    for (const auto &c : coincident) {
        const long i = c.first;
        const long j = c.second;
        const bool separable =
            IsDiagonal(n, i, j) && LiesInsideBothCorners(pc, i, j, turn) && IsSeparable(n, q, i, j, true, blocker);
        if (!separable && !CutsOffHole(n, q, i, j, turn)) {
            a = (int)i;
            b = (int)j;
            return FOUND;
        }
    }
    for (long u : takenRows) {
        taken[u] = 0;
    }
    takenRows.clear();
    // Each pair taken costs a scan of the rows, of its own row and of the
    // piece; the pair-by-pair search costs about n^2 bounds.
    const long maxTaken = 16 + n / 4;
    long near = -1;
    double best = -1.0;
    long bi = -1;
    long bj = -1;
    double s;
    long i;
    long j;
    for (long count = 0; NextPair(n, q, s, i, j) && ComesBefore(s, i, j, best, bi, bj); count++) {
        if (count == maxTaken) {
            return GIVEN_UP;
        }
        after[i] = ScanRow(n, q, i, s, j);
        if (!taken[i]) {
            taken[i] = 1;
            takenRows.push_back(i);
        }
        if (!LiesInsideBothCorners(pc, i, j, turn)) {
            continue;
        }
        GxVec2 d = q[j] - q[i];
        d.Normalize();
        const double score = NearestOtherVertex(n, q, i, j, d, best, near);
        if (ComesBefore(score, i, j, best, bi, bj) && IsSeparable(n, q, i, j, true, blocker)) {
            best = score;
            bi = i;
            bj = j;
        }
    }
    if (bi < 0) {
        return NONE;
    }
    a = (int)bi;
    b = (int)bj;
    return FOUND;
}

void GxSword::DistanceRows::Keep(const GxSwordPolygon &half, long a, long b, bool first)
{
    const long n = (long)rows.size();
    const long m = half.vtx2.GetN();
    const GxVec2 *q = half.vtx2.GetArray();
    const auto place = [a, b, first](long x) { return PlaceInHalf(x, a, b, first); };
    for (long x = 0; x < n; x++) {
        const long nx = place(x);
        if (nx < 0) {
            continue;
        }
        Row r = rows[x];
        if (!r.stale && r.col >= 0) {
            r.col = place(r.col);
            r.stale = r.col < 0;
        }
        rows[nx] = r;
    }
    rows.resize(m);
    // Only the two ends of the diagonal have new neighbours.
    const long na = place(a);
    const long nb = place(b);
    const double none = std::numeric_limits<double>::infinity();
    rows[na] = ScanRow(m, q, na, none, -1);
    rows[nb] = ScanRow(m, q, nb, none, -1);
    for (long u = 0; u < m; u++) {
        for (long c : {na, nb}) {
            if (u != na && u != nb && c > u) {
                Offer(u, c, PairBound(m, q, u, c));
            }
        }
    }
    long k = 0;
    for (const auto &c : coincident) {
        const long i = place(c.first);
        const long j = place(c.second);
        if (i >= 0 && j >= 0) {
            coincident[k++] = std::make_pair(i, j);
        }
    }
    coincident.resize(k);
    after.resize(m);
    taken.assign(m, 0);
    takenRows.clear();
}

// The vertices of a piece in a grid of square cells, by their index when
// the grid was made: the cells within some distance of a line are visited
// without looking at the others.
class VertexCells {
public:
    VertexCells() : usable(false), cell(0.0), nx(0), ny(0), rounding(0.0) {}
    // Enters the n vertices q; a grid is made only for finite coordinates
    // that are not all one point.
    void Set(long n, const GxVec2 *q);
    bool Usable() const { return usable; }
    double Cell() const { return cell; }
    // More than the error of a distance from a line computed from the
    // vertices, and than the span of every vertex from the grid's corner.
    double Rounding() const { return rounding; }
    double Span() const { return (double)(nx + ny + 2) * cell; }
    // Calls look(index) for every vertex in the cells within distance r of
    // the line through p with unit direction d (and some more), the cells
    // near `from` first; stops when look answers true.
    template <class Look>
    void AlongLine(const GxVec2 &p, const GxVec2 &d, double r, const GxVec2 &from, Look look) const;

private:
    bool usable;
    GxVec2 origin;
    double cell;
    long nx;
    long ny;
    double rounding;
    // The vertices of cell (x, y), c = y * nx + x: index[start[c] .. start[c + 1]).
    std::vector<long> start;
    std::vector<long> index;
};

void VertexCells::Set(long n, const GxVec2 *q)
{
    usable = false;
    if (n < 1) {
        return;
    }
    GxVec2 lo = q[0];
    GxVec2 hi = q[0];
    double largest = 0.0;
    for (long k = 0; k < n; k++) {
        lo.Set(std::min(lo.x(), q[k].x()), std::min(lo.y(), q[k].y()));
        hi.Set(std::max(hi.x(), q[k].x()), std::max(hi.y(), q[k].y()));
        largest = std::max(largest, std::max(std::fabs(q[k].x()), std::fabs(q[k].y())));
    }
    const double extent = std::max(hi.x() - lo.x(), hi.y() - lo.y());
    if (!std::isfinite(largest) || !(extent > 0.0)) {
        return;
    }
    cell = extent / std::ceil(std::sqrt((double)n));
    origin = lo;
    nx = (long)((hi.x() - lo.x()) / cell) + 1;
    ny = (long)((hi.y() - lo.y()) / cell) + 1;
    rounding = 1e-12 * (largest + extent);
    const auto cellOf = [this](const GxVec2 &p) {
        const long x = std::min(nx - 1, std::max(0L, (long)((p.x() - origin.x()) / cell)));
        const long y = std::min(ny - 1, std::max(0L, (long)((p.y() - origin.y()) / cell)));
        return y * nx + x;
    };
    start.assign(nx * ny + 1, 0);
    for (long k = 0; k < n; k++) {
        start[cellOf(q[k]) + 1]++;
    }
    for (long c = 0; c < nx * ny; c++) {
        start[c + 1] += start[c];
    }
    index.resize(n);
    std::vector<long> fill(start.begin(), start.end() - 1);
    for (long k = 0; k < n; k++) {
        index[fill[cellOf(q[k])]++] = k;
    }
    usable = true;
}

template <class Look>
void VertexCells::AlongLine(const GxVec2 &p, const GxVec2 &d, double r, const GxVec2 &from, Look look) const
{
    // Over the cells of the axis the line runs along most (columns or
    // rows), the line's other coordinate runs between its values at the
    // cell's sides; a strip of half width r reaches r / |cosine| farther.
    // Counted in cells from the grid's corner.
    const int along = (std::fabs(d.x()) >= std::fabs(d.y())) ? 0 : 1;
    const int across = 1 - along;
    const long nAlong = (along == 0) ? nx : ny;
    const long nAcross = (along == 0) ? ny : nx;
    const double slope = d[across] / d[along];
    const double half = (r + 4.0 * rounding + 1e-9 * cell) / std::fabs(d[along]) / cell;
    const double base = (p[across] - origin[across] - (p[along] - origin[along]) * slope) / cell;
    const long first = std::min(nAlong - 1, std::max(0L, (long)((from[along] - origin[along]) / cell)));
    for (long t = 0; t < 2 * nAlong; t++) {
        // first, first + 1, first - 1, first + 2, ...
        const long c = (t % 2 == 0) ? first + t / 2 : first - (t + 1) / 2;
        if (c < 0 || c >= nAlong) {
            continue;
        }
        const double b0 = base + (double)c * slope;
        const double b1 = b0 + slope;
        const double lo = std::min(b0, b1) - half;
        const double hi = std::max(b0, b1) + half;
        if (hi < 0.0 || lo >= (double)nAcross) {
            continue;
        }
        // Both ends clamped to the grid, where a cast is a floor.
        const long c0 = (lo > 0.0) ? (long)lo : 0;
        const long c1 = (hi < (double)(nAcross - 1)) ? (long)hi : nAcross - 1;
        for (long e = c0; e <= c1; e++) {
            const long box = (along == 0) ? e * nx + c : c * nx + e;
            for (long k = start[box]; k < start[box + 1]; k++) {
                if (look(index[k])) {
                    return;
                }
            }
        }
    }
}

// The distance strategy's search over a large piece where the rows cannot
// serve (an outline that winds about, as a gear's teeth do, whose inside
// tests might not decide, or too many pairs with high bounds that are not
// separable). It goes through the pairs in the order of the pair-by-pair
// search and makes the very tests that search makes, in the same order, so
// that also the warnings of undecided inside tests come out the same: a
// pair is tested when its score beats the best found before it. What it
// saves is the score of the pairs that cannot beat it. For every pair a
// witness, another vertex, gives a bound from above on the score (the
// witness's own distance from the pair's line); the other vertices are
// looked at only for a pair whose bound beats the best (first a few round
// the witness, then those along the pair's line, in a grid of cells), and
// the vertex that decided becomes the new witness (the nearest one when the
// pair beats the best: the bound is then the score itself). The pairs of a
// row are grouped into blocks with the largest bound of each, so that whole
// blocks and rows are passed over at once. A split cuts vertices off the
// larger half: the pairs whose witness went take one of the diagonal's ends
// as their witness, whose bound their blocks take on; the corners change
// only at the diagonal's ends. The separability tests go through a tree of
// the piece's edges that follows it from split to split, with the same
// answers and warnings.
class GxSword::DistanceWitnesses {
public:
    // Nothing made yet: the first search makes the witnesses, for the piece
    // it is given.
    DistanceWitnesses() : built(false), usable(false), n0(0), turn(0.0), nBlocks(0), entries(0), near(-1) {}
    // Whether the witnesses are made for the pieces of this line of splits
    // and serve them.
    bool Ready() const { return built && usable; }

    enum Answer { FOUND, NONE, GIVEN_UP };
    // The pair FindConvexnizeVertexPair chooses for pc under the distance
    // strategy (FOUND), or that it finds none (NONE), with the same inside
    // tests made; pc is the piece the witnesses were made or kept for, or
    // any piece when there are none yet. GIVEN_UP, for the pair-by-pair
    // search to choose, where they cannot serve: coordinates that are not
    // finite, neighbouring vertices that coincide, more coinciding pairs
    // than vertices, or more than kMostVertices vertices.
    Answer Find(const GxSwordPolygon &pc, int &a, int &b);
    // Turns the witnesses of the piece split at a-b (a < b, its halves
    // whole) into those of its half 1 (first) or half 2, which is half.
    void Keep(const GxSwordPolygon &half, long a, long b, bool first);

private:
    // Pairs of a row are grouped by this many columns.
    static constexpr long kBlock = 32;
    // A score looks at this many vertices round the witness before it
    // looks along the pair's line.
    static constexpr long kScanSteps = 10;
    // The witnesses take some 8 bytes a pair of vertices: larger pieces are
    // searched pair by pair rather than take more than a quarter of a
    // gigabyte.
    static constexpr long kMostVertices = 8192;
    // A witness word: in kWho 0 while the pair has no witness yet (no
    // bound), else the witness's id plus one, or kNone when no other
    // vertex lies nearer than GxInfinity (a bound of GxInfinity); the bit
    // kNearest when the witness is the nearest other vertex; and kChoosable
    // or kUnchoosable once it is known whether the pair can be chosen at
    // all (a diagonal with a direction that leaves both its ends into the
    // piece), until a split changes the corners at its ends.
    static constexpr std::uint32_t kWho = 0xfffffu;
    static constexpr std::uint32_t kNone = 0xfffffu;
    static constexpr std::uint32_t kNearest = 0x80000000u;
    static constexpr std::uint32_t kChoosable = 0x40000000u;
    static constexpr std::uint32_t kUnchoosable = 0x20000000u;
    static_assert(kMostVertices < (long)kNone && kMostVertices * kMostVertices < 0xffffffffL,
                  "a witness and a pair's number fit their words");

    bool built;
    bool usable;
    // The vertex count and turn of the piece the witnesses were made for;
    // a vertex keeps its index there (its id) through the splits.
    long n0;
    double turn;
    std::vector<long> idOf;
    std::vector<long> posOf;
    // Per pair of ids i < j: its witness word.
    std::vector<std::uint32_t> witness;
    // Per id: the pairs (i * n0 + j) that took it as their witness; a pair
    // may have taken another one since.
    std::vector<std::vector<std::uint32_t>> named;
    long nBlocks;
    // Per row of ids and block: the largest bound of its pairs (or more),
    // kNoCandidate when none can be chosen; per row the largest of its
    // blocks' (or more).
    std::vector<double> blockBound;
    std::vector<double> rowBound;
    // The pairs i < j whose 3D vertices coincide, in the order of the pairs.
    std::vector<std::pair<long, long>> coincident;
    long entries;
    // The vertex that stopped the last scan, where the next one starts
    // when the pair has no witness.
    long near;
    gxinternal::PolygonEdgeTree edges;
    VertexCells cells;

    static bool Corners(long n, const GxVec2 *q, long i, long j, double turn);
    size_t PairIndex(long i, long j) const { return (size_t)i * (2 * n0 - i - 1) / 2 + (size_t)(j - i - 1); }
    void Build(const GxSwordPolygon &pc);
    static bool Suits(const GxSwordPolygon &pc);
    void Name(long i, long j, long w, bool nearest);
    void NameFirst(long n, const GxVec2 *q, long i, long j, const GxVec2 &d);
    double Bound(std::uint32_t word, const GxVec2 *q, long i, const GxVec2 &d) const;
    double Score(long n, const GxVec2 *q, long i, long j, const GxVec2 &d, double best);
    double ScoreAlongLine(long n, const GxVec2 *q, long i, long j, const GxVec2 &d, double best, const GxVec2 &from);
    void Offer(const GxSwordPolygon &pc, long i, long j);
    void Raise(long i, long j, double bound);
    void Compact();
};

// Whether the witnesses can serve the piece: finite coordinates, no
// neighbouring vertices that coincide (so that the corners of a diagonal
// change only at the ends of a split), and no more vertices than
// kMostVertices.
bool GxSword::DistanceWitnesses::Suits(const GxSwordPolygon &pc)
{
    const long n = pc.vtx2.GetN();
    if (n < 4 || n > kMostVertices) {
        return false;
    }
    for (long i = 0; i < n; i++) {
        const GxVec3 &p = pc.vtx3[i];
        if (!std::isfinite(pc.vtx2[i].x()) || !std::isfinite(pc.vtx2[i].y()) || !std::isfinite(p.x()) ||
            !std::isfinite(p.y()) || !std::isfinite(p.z()) || (p == pc.vtx3[NextIndex(i, n)]) == GXTRUE) {
            return false;
        }
    }
    return true;
}

// LiesInsideBothCorners for pair i-j of a piece (n, q) that the witnesses
// serve: there the distinct neighbours of a vertex are its neighbours.
bool GxSword::DistanceWitnesses::Corners(long n, const GxVec2 *q, long i, long j, double turn)
{
    if (turn == 0.0) {
        return true;
    }
    const GxVec2 d = q[j] - q[i];
    return LeavesBetween(q[i] - q[PrevIndex(i, n)], q[NextIndex(i, n)] - q[i], d, turn) &&
           LeavesBetween(q[j] - q[PrevIndex(j, n)], q[NextIndex(j, n)] - q[j], -d, turn);
}

// The bound a witness word gives pair i-j (direction d, unit).
double GxSword::DistanceWitnesses::Bound(std::uint32_t word, const GxVec2 *q, long i, const GxVec2 &d) const
{
    const std::uint32_t id = word & kWho;
    if (id == 0) {
        return std::numeric_limits<double>::infinity();
    }
    if (id == kNone) {
        return GxInfinity;
    }
    return SquareDistanceToLine(q[posOf[id - 1]], q[i], d);
}

// Gives the pair of ids i < j the witness of id w (-1: none nearer than
// GxInfinity).
void GxSword::DistanceWitnesses::Name(long i, long j, long w, bool nearest)
{
    std::uint32_t &word = witness[PairIndex(i, j)];
    const std::uint32_t id = (w >= 0) ? (std::uint32_t)(w + 1) : kNone;
    if (w >= 0 && (word & kWho) != id) {
        named[w].push_back((std::uint32_t)(i * n0 + j));
        entries++;
    }
    word = (word & (kChoosable | kUnchoosable)) | id | (nearest ? kNearest : 0u);
}

// Gives the pair i < j (current indices) of the piece (n, q), direction d
// (unit), the nearest of the vertices beside its ends as its first
// witness.
void GxSword::DistanceWitnesses::NameFirst(long n, const GxVec2 *q, long i, long j, const GxVec2 &d)
{
    long w = -1;
    double smallest = GxInfinity;
    for (long k : {PrevIndex(i, n), NextIndex(i, n), PrevIndex(j, n), NextIndex(j, n)}) {
        const double dist = (k == i || k == j) ? GxInfinity : SquareDistanceToLine(q[k], q[i], d);
        if (dist < smallest) {
            smallest = dist;
            w = k;
        }
    }
    Name(idOf[i], idOf[j], (w >= 0) ? idOf[w] : -1, false);
}

// Makes the blocks and the row of the pair of current indices i < j of pc
// hold its bound when it can be chosen (a diagonal with a direction that
// leaves both its ends into the piece). The corners are looked at only when
// the bound would raise the block's: every other pair stays as it was.
void GxSword::DistanceWitnesses::Offer(const GxSwordPolygon &pc, long i, long j)
{
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    GxVec2 d = q[j] - q[i];
    if (!IsDiagonal(n, i, j) || d.Normalize() != GXOK) {
        return;
    }
    const long id = idOf[i];
    const long jd = idOf[j];
    std::uint32_t &word = witness[PairIndex(id, jd)];
    const double bound = Bound(word, q, i, d);
    if ((word & kUnchoosable) == 0 && bound > blockBound[(size_t)id * nBlocks + jd / kBlock]) {
        const bool choosable = (word & kChoosable) != 0 || Corners(n, q, i, j, turn);
        word |= choosable ? kChoosable : kUnchoosable;
        if (choosable) {
            Raise(id, jd, bound);
        }
    }
}

// Makes the blocks and the row of the pair of ids i < j hold bound.
void GxSword::DistanceWitnesses::Raise(long i, long j, double bound)
{
    double &block = blockBound[(size_t)i * nBlocks + j / kBlock];
    block = std::max(block, bound);
    rowBound[i] = std::max(rowBound[i], bound);
}

// Makes the witnesses of piece pc, each pair still without one (it takes
// its first when it is first met), and lists its coinciding pairs.
void GxSword::DistanceWitnesses::Build(const GxSwordPolygon &pc)
{
    built = true;
    usable = Suits(pc);
    coincident.clear();
    if (!usable || !FindCoincidentPairs(pc, coincident)) {
        usable = false;
        return;
    }
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    n0 = n;
    turn = TurnOfPiece(n, q);
    idOf.resize(n);
    posOf.resize(n);
    for (long i = 0; i < n; i++) {
        idOf[i] = i;
        posOf[i] = i;
    }
    witness.assign((size_t)n * (n - 1) / 2, 0u);
    named.assign(n, std::vector<std::uint32_t>());
    entries = 0;
    nBlocks = (n + kBlock - 1) / kBlock;
    const double unknown = std::numeric_limits<double>::infinity();
    blockBound.assign((size_t)n * nBlocks, unknown);
    rowBound.assign(n, unknown);
    near = -1;
    edges.Set(n, q);
    cells.Set(n, q);
}

// The score of the pair i-j (direction d, unit) of the piece (n, q) when it
// beats best, else some value no higher than best; the pair's witness
// becomes the vertex that decided.
double GxSword::DistanceWitnesses::Score(long n, const GxVec2 *q, long i, long j, const GxVec2 &d, double best)
{
    const long id = idOf[i];
    const long jd = idOf[j];
    const std::uint32_t word = witness[PairIndex(id, jd)];
    if ((word & kNearest) != 0) {
        return Bound(word, q, i, d);
    }
    const std::uint32_t w = word & kWho;
    const long from = (w != 0 && w != kNone) ? posOf[w - 1] : (near >= 0 && near < n) ? near : 0;
    // Near the witness a vertex as near as best is often found within a few
    // steps; when none is, the cells along the line find the nearest.
    const long steps = cells.Usable() ? std::min(n, kScanSteps) : n;
    double smallest = GxInfinity;
    long arg = -1;
    for (long t = 0; t < steps; t++) {
        const long k = AroundFrom(from, t, n);
        if (k == i || k == j) {
            continue;
        }
        const double dist = SquareDistanceToLine(q[k], q[i], d);
        if (dist < smallest) {
            smallest = dist;
            arg = k;
        }
        if (smallest <= best) {
            near = k;
            Name(id, jd, idOf[arg], false);
            return smallest;
        }
    }
    if (steps < n) {
        return ScoreAlongLine(n, q, i, j, d, best, q[from]);
    }
    Name(id, jd, (arg >= 0) ? idOf[arg] : -1, true);
    return smallest;
}

// Score through the cells: the vertices within the distance that could
// decide, first near from; when none is as near as best, the cells within
// the distance of the nearest vertex found, which then is the nearest of
// all (every vertex beyond is farther, rounding and all).
double GxSword::DistanceWitnesses::ScoreAlongLine(long n, const GxVec2 *q, long i, long j, const GxVec2 &d, double best,
                                                  const GxVec2 &from)
{
    const long id = idOf[i];
    const long jd = idOf[j];
    const GxVec2 &p = q[i];
    double smallest = GxInfinity;
    long arg = -1;
    const auto look = [&](long v) {
        const long k = posOf[v];
        if (k >= 0 && k != i && k != j) {
            const double dist = SquareDistanceToLine(q[k], p, d);
            if (dist < smallest) {
                smallest = dist;
                arg = k;
            }
        }
        return smallest <= best;
    };
    const double rounding = cells.Rounding();
    double r = cells.Cell();
    bool looked = false;
    if (best >= 0.0) {
        // Somewhat beyond the distance that decides, so that the nearest
        // vertex is often found at once where none is that near.
        r = 1.5 * std::sqrt(best) + rounding;
        cells.AlongLine(p, d, r, from, look);
        if (smallest <= best) {
            Name(id, jd, idOf[arg], false);
            return smallest;
        }
        looked = true;
    }
    while (r < cells.Span()) {
        if (!looked) {
            smallest = GxInfinity;
            arg = -1;
            cells.AlongLine(p, d, r, from, look);
        }
        looked = false;
        if (arg >= 0 && smallest < (r - rounding) * (r - rounding)) {
            Name(id, jd, idOf[arg], true);
            return smallest;
        }
        r = (arg >= 0) ? std::sqrt(smallest) + 2.0 * rounding : 2.0 * r;
    }
    // Beyond the grid: every vertex.
    smallest = GxInfinity;
    arg = -1;
    for (long k = 0; k < n; k++) {
        look(idOf[k]);
    }
    Name(id, jd, (arg >= 0) ? idOf[arg] : -1, true);
    return smallest;
}

GxSword::DistanceWitnesses::Answer GxSword::DistanceWitnesses::Find(const GxSwordPolygon &pc, int &a, int &b)
{
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    if (built && usable && TurnOfPiece(n, q) != turn) {
        // Every corner may have changed: made afresh.
        built = false;
    }
    if (!built) {
        Build(pc);
    }
    if (!usable) {
        return GIVEN_UP;
    }
    const bool quick = gxinternal::InsideTestsDecide(n, q);
    edges.Bind(q);
    long blocker = -1;
    double best = -1.0;
    long bi = -1;
    long bj = -1;
    size_t ci = 0;
    // The pair-by-pair search's steps for pair i-j, where it scores or
    // tests: true when it ends the search.
    const auto visit = [&](long i, long j, bool coincide, double &blockMax) -> bool {
        const bool diagonal = IsDiagonal(n, i, j);
        bool candidate = false;
        double score = 0.0;
        GxVec2 d = q[j] - q[i];
        std::uint32_t &word = witness[PairIndex(idOf[i], idOf[j])];
        if (diagonal && (word & (kChoosable | kUnchoosable)) == 0) {
            const bool choosable = Corners(n, q, i, j, turn) && d.Normalize() == GXOK;
            d = q[j] - q[i];
            word |= choosable ? kChoosable : kUnchoosable;
        }
        if (diagonal && (word & kChoosable) != 0) {
            d.Normalize();
            if ((word & kWho) == 0) {
                NameFirst(n, q, i, j, d);
            }
            double bound = Bound(word, q, i, d);
            if (bound > best) {
                score = Score(n, q, i, j, d, best);
                candidate = score > best;
                bound = Bound(word, q, i, d);
            }
            blockMax = std::max(blockMax, bound);
        }
        if (!candidate && !coincide) {
            return false;
        }
        // A pair that can be chosen has its corners; a coinciding one is
        // looked at itself.
        const bool corners = diagonal && ((word & kChoosable) != 0 || Corners(n, q, i, j, turn));
        bool separable = false;
        if (corners) {
            if (!quick) {
                separable = edges.Separable(i, j) == GXTRUE;
            } else if (!(blocker >= 0 && blocker < n && Blocks(q[blocker], q[NextIndex(blocker, n)], q[i], q[j]))) {
                separable = edges.Separable(i, j) == GXTRUE;
                if (!separable) {
                    const long k = edges.FirstBlockingEdge(q[i], q[j]);
                    blocker = (k >= 0) ? k : blocker;
                }
            }
        }
        if (!separable) {
            if (coincide && !CutsOffHole(n, q, i, j, turn)) {
                bi = i;
                bj = j;
                return true;
            }
            return false;
        }
        if (candidate) {
            best = score;
            bi = i;
            bj = j;
        }
        return false;
    };
    for (long i = 0; i < n; i++) {
        const long id = idOf[i];
        const bool coincideInRow = ci < coincident.size() && coincident[ci].first == i;
        if (!coincideInRow && !(rowBound[id] > best)) {
            continue;
        }
        double rowMax = kNoCandidate;
        for (long k = (id + 1) / kBlock; k < nBlocks; k++) {
            double &block = blockBound[(size_t)id * nBlocks + k];
            const bool coincideHere =
                ci < coincident.size() && coincident[ci].first == i && idOf[coincident[ci].second] / kBlock == k;
            if (!coincideHere && !(block > best)) {
                rowMax = std::max(rowMax, block);
                continue;
            }
            double blockMax = kNoCandidate;
            const long end = std::min(n0, (k + 1) * kBlock);
            for (long jd = std::max(id + 1, k * kBlock); jd < end; jd++) {
                const long j = posOf[jd];
                if (j < 0) {
                    continue;
                }
                const bool coincide = ci < coincident.size() && coincident[ci].first == i && coincident[ci].second == j;
                ci += coincide ? 1 : 0;
                if (visit(i, j, coincide, blockMax)) {
                    a = (int)bi;
                    b = (int)bj;
                    return FOUND;
                }
            }
            block = blockMax;
            rowMax = std::max(rowMax, blockMax);
        }
        rowBound[id] = rowMax;
    }
    if (bi < 0) {
        return NONE;
    }
    a = (int)bi;
    b = (int)bj;
    return FOUND;
}

void GxSword::DistanceWitnesses::Keep(const GxSwordPolygon &half, long a, long b, bool first)
{
    const long n = (long)idOf.size();
    const long m = half.vtx2.GetN();
    const GxVec2 *q = half.vtx2.GetArray();
    const auto place = [a, b, first](long x) { return PlaceInHalf(x, a, b, first); };
    const long ida = idOf[a];
    const long idb = idOf[b];
    std::vector<long> gone;
    std::vector<long> kept(m);
    for (long x = 0; x < n; x++) {
        const long nx = place(x);
        if (nx < 0) {
            gone.push_back(idOf[x]);
            posOf[idOf[x]] = -1;
        } else {
            kept[nx] = idOf[x];
            posOf[idOf[x]] = nx;
        }
    }
    idOf.swap(kept);
    edges.Cut(a, b, first);
    // The pairs whose witness went take the nearer end of the diagonal.
    for (long w : gone) {
        for (std::uint32_t pair : named[w]) {
            const long id = (long)(pair / n0);
            const long jd = (long)(pair % n0);
            const std::uint32_t word = witness[PairIndex(id, jd)];
            if (posOf[id] < 0 || posOf[jd] < 0 || (long)(word & kWho) != w + 1) {
                continue;
            }
            const long i = posOf[id];
            const long j = posOf[jd];
            GxVec2 d = q[j] - q[i];
            long by = -1;
            if (d.Normalize() == GXOK) {
                double smallest = GxInfinity;
                for (long e : {ida, idb}) {
                    const double dist = (e == id || e == jd) ? GxInfinity : SquareDistanceToLine(q[posOf[e]], q[i], d);
                    if (dist < smallest || by < 0) {
                        smallest = dist;
                        by = e;
                    }
                }
            } else {
                by = (ida != id && ida != jd) ? ida : idb;
            }
            Name(id, jd, (by == id || by == jd) ? -1 : by, false);
            Offer(half, i, j);
        }
        entries -= (long)named[w].size();
        std::vector<std::uint32_t>().swap(named[w]);
    }
    // Only the corners at the diagonal's ends have new edges: whether
    // their pairs can be chosen is found anew. The blocks already hold the
    // bound of every pair that could be chosen or was not yet judged; one
    // that could not be chosen may now be.
    for (long x = 0; x < m; x++) {
        for (long e : {place(a), place(b)}) {
            if (x != e) {
                const long i = std::min(x, e);
                const long j = std::max(x, e);
                std::uint32_t &word = witness[PairIndex(idOf[i], idOf[j])];
                const bool unchoosable = (word & kUnchoosable) != 0;
                word &= ~(kChoosable | kUnchoosable);
                if (unchoosable) {
                    Offer(half, i, j);
                }
            }
        }
    }
    long k = 0;
    for (const auto &c : coincident) {
        const long i = place(c.first);
        const long j = place(c.second);
        if (i >= 0 && j >= 0) {
            coincident[k++] = std::make_pair(i, j);
        }
    }
    coincident.resize(k);
    if (entries > 4 * (long)m * m + n0) {
        Compact();
    }
}

// Drops the pairs from the lists that no longer name the id.
void GxSword::DistanceWitnesses::Compact()
{
    entries = 0;
    for (long w = 0; w < n0; w++) {
        std::vector<std::uint32_t> &list = named[w];
        long k = 0;
        for (std::uint32_t pair : list) {
            const long id = (long)(pair / n0);
            const long jd = (long)(pair % n0);
            if (posOf[id] >= 0 && posOf[jd] >= 0 && (long)(witness[PairIndex(id, jd)] & kWho) == w + 1) {
                list[k++] = pair;
            }
        }
        list.resize(k);
        entries += k;
    }
}

// What the distance strategy's search over a large piece keeps from split
// to split.
struct GxSword::SplitMemory {
    DistanceRows rows;
    DistanceWitnesses witnesses;

    // Turns what is kept for the piece split at a-b into what its half
    // (half 1 when first) keeps; rows or witnesses that do not serve are
    // dropped, to be made again when the half is searched.
    void Keep(const GxSwordPolygon &half, long a, long b, bool first)
    {
        if (rows.Ready() && !witnesses.Ready()) {
            rows.Keep(half, a, b, first);
        } else {
            rows = DistanceRows();
        }
        if (witnesses.Ready()) {
            witnesses.Keep(half, a, b, first);
        } else {
            witnesses = DistanceWitnesses();
        }
    }
};

// Chooses the diagonal along which piece pc is split next (Diagonal choice
// by strategy); a pair of coinciding vertices that no diagonal can join is
// taken at once. GXERR when no pair is found.
GXRESULT GxSword::FindConvexnizeVertexPair(const GxSwordPolygon &pc, GXCONVEXNIZESTRATEGY strategy, int &a,
                                           int &b) const
{
    a = -1;
    b = -1;
    // Below every score a separable diagonal can have: a distance score is
    // 0 when the diagonal's line runs through another vertex (collinear
    // vertices), and such a diagonal must still be choosable.
    double best = -1.0;
    const long n = pc.vtx2.GetN();
    const GxVec2 *q = pc.vtx2.GetArray();
    const double turn = TurnOfPiece(n, q);
    const bool quick = gxinternal::InsideTestsDecide(n, q);
    long near = -1;
    long blocker = -1;
    // The pairs that get as far as the separability test can be many.
    gxinternal::PolygonEdgeTree tree;
    tree.Set(n, q);
    for (long i = 0; i < n; i++) {
        for (long j = i + 1; j < n; j++) {
            // The separability test costs far more than the score, so it is
            // made only when its answer can change the outcome.
            const bool diagonal = IsDiagonal(n, i, j);
            const bool coincide = (pc.vtx3[i] == pc.vtx3[j]) == GXTRUE;
            double score = 0.0;
            // While no pair is chosen, every distance score wins, and its
            // value is needed only when the pair is separable.
            GxVec2 d;
            const bool scoreLater = diagonal && best < 0.0 && ByDistance(strategy);
            const bool wins = scoreLater ? BeatsNone(n, q, i, j, best, d)
                                         : diagonal && WouldBeChosen(strategy, n, q, i, j, best, score, near);
            if (!wins && !coincide) {
                continue;
            }
            const bool separable =
                diagonal && LiesInsideBothCorners(pc, i, j, turn) && IsSeparable(n, q, i, j, quick, blocker, &tree);
            if (!separable) {
                if (coincide && !CutsOffHole(n, q, i, j, turn)) {
                    a = (int)i;
                    b = (int)j;
                    return GXOK;
                }
                continue;
            }
            if (wins) {
                if (scoreLater) {
                    score = NearestOtherVertex(n, q, i, j, d, best, near);
                }
                a = (int)i;
                b = (int)j;
                best = score;
                if (strategy == GXCONVEXNIZE_FIRSTFOUND) {
                    return GXOK;
                }
            }
        }
    }
    return (a >= 0 && b >= 0 && a != b) ? GXOK : GXERR;
}

// The pair along which piece pc is split next: through the rows when the
// piece has usable ones, through the witnesses once the rows gave up, else
// pair by pair; the same pair either way.
GXRESULT GxSword::FindSplitPair(const GxSwordPolygon &pc, GXCONVEXNIZESTRATEGY strategy, SplitMemory *memory, int &a,
                                int &b) const
{
    if (memory != nullptr && !memory->witnesses.Ready()) {
        switch (memory->rows.Find(pc, a, b)) {
        case DistanceRows::FOUND: return GXOK;
        case DistanceRows::NONE:
            a = -1;
            b = -1;
            return GXERR;
        case DistanceRows::GIVEN_UP: break;
        }
    }
    if (memory != nullptr) {
        switch (memory->witnesses.Find(pc, a, b)) {
        case DistanceWitnesses::FOUND: return GXOK;
        case DistanceWitnesses::NONE:
            a = -1;
            b = -1;
            return GXERR;
        case DistanceWitnesses::GIVEN_UP: break;
        }
    }
    return FindConvexnizeVertexPair(pc, strategy, a, b);
}

namespace {

// Whether a piece of n vertices gets rows of its own under the strategy.
bool WantsRows(long n, GXCONVEXNIZESTRATEGY strategy)
{
    return n >= kRowsFromSize && (strategy == GXCONVEXNIZE_DEFAULT || strategy == GXCONVEXNIZE_DISTANCE);
}

} // namespace

// Treats one piece: returns the piece itself when it needs no split (or
// none is found), its parts as a new list, or null when the split left
// nothing. A part whose own treatment leaves nothing is kept as it is.
// memory, when given, is the piece's; it passes to its larger part.
GxSword::PieceNode *GxSword::ConvexnizeOnePolygon(PieceNode *piece, GXBOOL triangles, GXCONVEXNIZESTRATEGY strategy,
                                                  SplitMemory *memory)
{
    if (triangles != GXTRUE && GxCheckConvexByAngle2(piece->vtx2.GetN(), piece->vtx2.GetArray()) == GXTRUE) {
        return piece;
    }
    int a;
    int b;
    // Triangles are owed even where no diagonal keeps clear of the other
    // vertices by the tolerance: an ear is cut off then (but an unknown
    // strategy chooses nothing at all).
    const bool earOwed = triangles == GXTRUE && strategy >= GXCONVEXNIZE_DEFAULT && strategy <= GXCONVEXNIZE_DISTANCE;
    if (FindSplitPair(*piece, strategy, memory, a, b) != GXOK && (!earOwed || FindEarPair(*piece, a, b) != GXOK)) {
        return piece;
    }
    PieceNode *parts = SeparateByTwo(*piece, a, b);
    if (parts == nullptr) {
        return nullptr;
    }
    PieceNode *first = parts;
    PieceNode *second = first->Next();
    const long n = piece->vtx2.GetN();
    // The parts replace the piece: its lists go now rather than after the
    // parts' own treatment, so that a piece peeled a triangle at a time does
    // not hold every earlier size of itself at once.
    piece->vtx3.ClearDeep();
    piece->vtx2.ClearDeep();
    piece->vtxId.ClearDeep();
    piece->vtHd.ClearDeep();
    // The larger part keeps what the piece's search kept when the split left
    // its halves whole (no repeated vertices dropped); a large other part
    // gets its own, made when it is first searched.
    SplitMemory *partMemory[2] = {nullptr, nullptr};
    std::unique_ptr<SplitMemory> ownMemory[2];
    if (memory != nullptr && second != nullptr) {
        const bool whole = first->vtx2.GetN() == a + 1 + n - b && second->vtx2.GetN() == b - a + 1;
        const int larger = (first->vtx2.GetN() >= second->vtx2.GetN()) ? 0 : 1;
        PieceNode *part[2] = {first, second};
        if (whole && WantsRows(part[larger]->vtx2.GetN(), strategy)) {
            memory->Keep(*part[larger], a, b, larger == 0);
            partMemory[larger] = memory;
        }
        for (int k = 0; k < 2; k++) {
            if (partMemory[k] == nullptr && WantsRows(part[k]->vtx2.GetN(), strategy)) {
                ownMemory[k] = std::make_unique<SplitMemory>();
                partMemory[k] = ownMemory[k].get();
            }
        }
    }
    for (PieceNode *part : {second, first}) {
        if (part == nullptr) {
            continue;
        }
        PieceNode *sub = ConvexnizeOnePolygon(part, triangles, strategy, partMemory[(part == first) ? 0 : 1]);
        if (sub == nullptr) {
            GxErrOut("%s", msgPieceKept);
        } else if (sub != part) {
            parts = part->DeleteFromList();
            parts = PieceNode::Append(parts, sub);
        }
    }
    return parts;
}

// One pass of convex splitting over the pieces, last to first.
void GxSword::ConvexnizeGo(GXBOOL triangles, GXCONVEXNIZESTRATEGY strategy)
{
    DropWalk();
    PieceNode *piece = PieceNode::SeekEnd(plgList);
    while (piece != nullptr) {
        PieceNode *prev = piece->Prev();
        std::unique_ptr<SplitMemory> memory;
        if (WantsRows(piece->vtx2.GetN(), strategy)) {
            memory = std::make_unique<SplitMemory>();
        }
        PieceNode *parts = ConvexnizeOnePolygon(piece, triangles, strategy, memory.get());
        if (parts != nullptr && parts != piece) {
            ReplacePiece(piece, parts);
        }
        piece = prev;
    }
}

GXRESULT GxSword::Triangulate(GXCONVEXNIZESTRATEGY strategy)
{
    ConvexnizeGo(GXTRUE, strategy);
    return GXOK;
}

GXRESULT GxSword::Convexnize(GXCONVEXNIZESTRATEGY strategy)
{
    ConvexnizeGo(GXFALSE, strategy);
    return GXOK;
}
