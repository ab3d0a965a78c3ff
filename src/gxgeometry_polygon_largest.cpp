// gxgeometry_polygon_largest.cpp -- the largest triangle spanned by three
// vertices of a polygon. The answer is that of the search over every triple
// in increasing order; for larger polygons that search is pruned by bounds
// that no skipped triple can reach, which takes it from n^3 towards n^2.
#include "gxgeometry_internal.h"

#include "gxwizard.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Below this many vertices every triple is tried: the bounds would cost more
// than they save.
constexpr long kPlainSearchLimit = 40;

// Relative room the bounds leave for the rounding of the sizes they bound
// and of their own arithmetic (both far smaller).
constexpr double kRoom = 1e-9;

// Size of the triangle spanned by two edge vectors, as the search compares
// it: |cross| in 2D, the squared cross length in 3D.
inline double TriangleSize(const GxVec2 &a, const GxVec2 &b)
{
    return std::fabs(a ^ b);
}
inline double TriangleSize(const GxVec3 &a, const GxVec3 &b)
{
    return (a ^ b).GetSquareLength();
}

// The |cross| that a size stands for.
inline double CrossOfSize(const GxVec2 &, double size)
{
    return size;
}
inline double CrossOfSize(const GxVec3 &, double size)
{
    return std::sqrt(size);
}

// Size of the triple i < j < k, computed as the search does.
template <class V>
double SizeOf(const V *v, long i, long j, long k)
{
    return TriangleSize(v[j] - v[i], v[k] - v[i]);
}

// Size of the triple a, b, c in any order (0 when two are one vertex).
template <class V>
double SizeOfAny(const V *v, long a, long b, long c)
{
    if (a == b || b == c || a == c) {
        return 0.0;
    }
    long t[3] = {a, b, c};
    std::sort(t, t + 3);
    return SizeOf(v, t[0], t[1], t[2]);
}

// The search over every triple i < j < k in order; pairs (i, j) for which
// skip(i, j, best) holds are passed over. The first triple whose size is
// strictly greater than every size before it wins; (0, 1, 2) when none is
// positive.
template <class V, class Skip>
void SearchTriples(long n, const V *v, long idx[3], Skip skip)
{
    idx[0] = 0;
    idx[1] = 1;
    idx[2] = 2;
    double best = 0.0;
    for (long i = 0; i < n; ++i) {
        for (long j = i + 1; j < n; ++j) {
            if (skip(i, j, best)) {
                continue;
            }
            const V eij = v[j] - v[i];
            for (long k = j + 1; k < n; ++k) {
                const double size = TriangleSize(eij, v[k] - v[i]);
                if (size > best) {
                    best = size;
                    idx[0] = i;
                    idx[1] = j;
                    idx[2] = k;
                }
            }
        }
    }
}

// Pseudo-angle of a direction: grows with its angle from the x axis over
// [0, 4), without trigonometry.
double PseudoAngle(const GxVec2 &d)
{
    const double r = d.y() / (std::fabs(d.x()) + std::fabs(d.y()));
    if (d.x() >= 0.0) {
        return d.y() >= 0.0 ? r : 4.0 + r;
    }
    return 2.0 - r;
}

// The polygon laid flat: its vertices in a plane frame, how far they stand
// off that plane (0 in 2D) and a bound on any distance between two of them.
struct FlatPolygon {
    std::vector<GxVec2> p;
    double offPlane = 0.0;
    double diameter = 0.0;
};

// Bound on the distance between any two of the points, from their box.
template <class Box, class V>
double BoxDiagonal(long n, const V *v)
{
    Box box;
    box.Begin(v[0]);
    for (long k = 1; k < n; ++k) {
        box.Add(v[k]);
    }
    return box.GetDimension().GetLength() * (1.0 + kRoom);
}

// GXFALSE when a point is not finite or (in 3D) the polygon has no normal.
bool Flatten(FlatPolygon &f, long n, const GxVec2 *v)
{
    f.p.resize(static_cast<size_t>(n));
    for (long k = 0; k < n; ++k) {
        if (!GxIsFinite(v[k])) {
            return false;
        }
        f.p[static_cast<size_t>(k)] = v[k] - v[0];
    }
    f.offPlane = 0.0;
    f.diameter = BoxDiagonal<GxBoundingBoxMaker2>(n, v);
    return true;
}

bool Flatten(FlatPolygon &f, long n, const GxVec3 *v)
{
    GxVec3 nrm(0.0, 0.0, 0.0);
    for (long k = 0; k < n; ++k) {
        if (!GxIsFinite(v[k])) {
            return false;
        }
        nrm += (v[k] - v[0]) ^ (v[(k + 1) % n] - v[0]);
    }
    const double len = nrm.GetLength();
    if (!(len > 0.0) || !std::isfinite(len)) {
        return false;
    }
    nrm = nrm / len;
    // Any unit vector across the normal, then the third one across both.
    GxVec3 u = nrm.GetArbitraryPerpendicularVector();
    u = u / u.GetLength();
    const GxVec3 w = nrm ^ u;
    f.p.resize(static_cast<size_t>(n));
    double zLo = 0.0, zHi = 0.0;
    for (long k = 0; k < n; ++k) {
        const GxVec3 d = v[k] - v[0];
        f.p[static_cast<size_t>(k)] = GxVec2(u * d, w * d);
        zLo = std::min(zLo, nrm * d);
        zHi = std::max(zHi, nrm * d);
    }
    f.offPlane = zHi - zLo;
    f.diameter = BoxDiagonal<GxBoundingBoxMaker3>(n, v);
    return true;
}

// The convex hull of the flat points, with the largest extent in any
// direction read off it.
class Hull {
public:
    // GXFALSE when the points span no area.
    bool Make(const std::vector<GxVec2> &pts)
    {
        std::vector<GxVec2> s(pts);
        std::sort(s.begin(), s.end(),
                  [](const GxVec2 &a, const GxVec2 &b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
        // Monotone chain, counter-clockwise, straight corners left out: the
        // lower chain left to right, then the upper one back.
        q.assign(2 * s.size(), GxVec2(0.0, 0.0));
        size_t h = 0;
        const auto push = [&](const GxVec2 &a, size_t floor) {
            while (h >= floor && ((q[h - 1] - q[h - 2]) ^ (a - q[h - 2])) <= 0.0) {
                --h;
            }
            q[h++] = a;
        };
        for (size_t m = 0; m < s.size(); ++m) {
            push(s[m], 2);
        }
        const size_t lower = h + 1;
        for (size_t m = s.size() - 1; m-- > 0;) {
            push(s[m], lower);
        }
        h = (h > 0) ? h - 1 : 0;
        q.resize(h);
        if (h < 3) {
            return false;
        }
        key.resize(h);
        // The edges turn one way, each by less than half a turn (2 in
        // pseudo-angle): a drop by more than that is the pass through 0,
        // a smaller one (edges in one line up to rounding) is levelled.
        for (size_t m = 0; m < h; ++m) {
            key[m] = PseudoAngle(q[(m + 1) % h] - q[m]);
            if (m > 0) {
                if (key[m] < key[m - 1] - 2.0) {
                    key[m] += 4.0;
                }
                key[m] = std::max(key[m], key[m - 1]);
            }
        }
        return true;
    }

    // The largest d . p over the points (up to rounding); turned is the
    // pseudo-angle of d turned a right angle counter-clockwise.
    double Extent(const GxVec2 &d, double turned) const
    {
        // The vertex where the edges turn from running along d to running
        // against it: the start of the first edge turned that far.
        if (turned < key[0]) {
            turned += 4.0;
        }
        const long h = static_cast<long>(q.size());
        const long m = static_cast<long>(std::lower_bound(key.begin(), key.end(), turned) - key.begin());
        double best = d * q[static_cast<size_t>(m % h)];
        best = std::max(best, d * q[static_cast<size_t>((m + 1) % h)]);
        best = std::max(best, d * q[static_cast<size_t>((m + h - 1) % h)]);
        return best;
    }

private:
    std::vector<GxVec2> q;
    std::vector<double> key;
};

// A rectangle round the flat points, along the direction from the point
// farthest from the first to the point farthest from it, widened by room.
class Rectangle {
public:
    Rectangle(const std::vector<GxVec2> &p, double room)
    {
        size_t far = 0;
        for (size_t k = 0; k < p.size(); ++k) {
            if ((p[k] - p[0]).GetSquareLength() > (p[far] - p[0]).GetSquareLength()) {
                far = k;
            }
        }
        size_t other = far;
        for (size_t k = 0; k < p.size(); ++k) {
            if ((p[k] - p[far]).GetSquareLength() > (p[other] - p[far]).GetSquareLength()) {
                other = k;
            }
        }
        const GxVec2 d = p[other] - p[far];
        const double len = d.GetLength();
        a1 = len > 0.0 ? d / len : GxVec2(1.0, 0.0);
        a2 = GxVec2(-a1.y(), a1.x());
        double lo1 = p[0] * a1, hi1 = lo1, lo2 = p[0] * a2, hi2 = lo2;
        for (const GxVec2 &q : p) {
            lo1 = std::min(lo1, q * a1);
            hi1 = std::max(hi1, q * a1);
            lo2 = std::min(lo2, q * a2);
            hi2 = std::max(hi2, q * a2);
        }
        centre = a1 * ((lo1 + hi1) / 2.0) + a2 * ((lo2 + hi2) / 2.0);
        half1 = (hi1 - lo1) / 2.0 + room;
        half2 = (hi2 - lo2) / 2.0 + room;
    }

    // A bound from above on how far any of the points reaches from the line
    // through at along the normal across, times |across|, with room for the
    // rounding of the bound (the rectangle's own rounding lies in its room).
    double Reach(const GxVec2 &across, const GxVec2 &at) const
    {
        const double r =
            std::fabs(across * (centre - at)) + std::fabs(across * a1) * half1 + std::fabs(across * a2) * half2;
        return r * (1.0 + kRoom);
    }

private:
    GxVec2 a1, a2, centre;
    double half1, half2;
};

// A good triple to start from: the vertex farthest from the first, the one
// farthest from it, the one making the largest triangle with both, then
// each of the three moved in turn to where the triangle is largest.
template <class V>
double StartingSize(long n, const V *v)
{
    long t[3] = {0, 0, 0};
    for (long k = 0; k < n; ++k) {
        if ((v[k] - v[0]).GetSquareLength() > (v[t[0]] - v[0]).GetSquareLength()) {
            t[0] = k;
        }
    }
    for (long k = 0; k < n; ++k) {
        if ((v[k] - v[t[0]]).GetSquareLength() > (v[t[1]] - v[t[0]]).GetSquareLength()) {
            t[1] = k;
        }
    }
    for (int round = 0; round < 3; ++round) {
        for (int slot = (round == 0) ? 2 : 0; slot < 3; ++slot) {
            long &x = t[slot];
            const long a = t[(slot + 1) % 3], b = t[(slot + 2) % 3];
            double best = SizeOfAny(v, a, b, x);
            for (long k = 0; k < n; ++k) {
                const double s = SizeOfAny(v, a, b, k);
                if (s > best) {
                    best = s;
                    x = k;
                }
            }
        }
    }
    return SizeOfAny(v, t[0], t[1], t[2]);
}

// The pruned search. A pair (i, j) is passed over when even the point of the
// whole polygon farthest from the line through i and j could not give it a
// triangle as large as one already known (the starting triple, or the best
// found so far): such a triple is never the first of the largest ones.
template <class V>
bool PrunedSearch(long n, const V *v, long idx[3])
{
    FlatPolygon f;
    Hull hull;
    if (!Flatten(f, n, v) || !hull.Make(f.p)) {
        return false;
    }
    const double known = StartingSize(n, v);
    const double diameter = f.diameter;
    const double diameterSq = diameter * diameter;
    // What the flat bound leaves out: the points' rounding in the frame and
    // their distances off the plane (|cross| of two edges is at most the
    // cross of their flat parts plus each one's off-plane part times the
    // other's length), and the rounding of the sizes themselves.
    const double room = kRoom * diameter;
    const double slack = room * (2.0 * diameter + room) + 2.0 * (f.offPlane + room) * diameter + 1e-12 * diameterSq;
    const Rectangle rect(f.p, room);
    double lastFloor = -1.0;
    double need = 0.0;
    SearchTriples(n, v, idx, [&](long i, long j, double best) {
        const double floor = std::max(known, best);
        if (floor != lastFloor) {
            // The flat |cross| a triple must reach to come up to floor.
            lastFloor = floor;
            need = CrossOfSize(v[0], floor) / (1.0 + kRoom) - slack;
        }
        if (!(need > 0.0)) {
            return false;
        }
        // First the edge's length times the diameter, then the farthest the
        // polygon reaches from the edge's line times the edge's length.
        if ((v[j] - v[i]).GetSquareLength() * diameterSq < need * need) {
            return true;
        }
        const GxVec2 &pi = f.p[static_cast<size_t>(i)];
        const GxVec2 e = f.p[static_cast<size_t>(j)] - pi;
        if (e.x() == 0.0 && e.y() == 0.0) {
            return true;
        }
        const GxVec2 across(-e.y(), e.x());
        // A rectangle round the points bounds the reach at once; the hull
        // bounds it closer.
        if (rect.Reach(across, pi) < need) {
            return true;
        }
        const double along = PseudoAngle(e);
        const double back = (along >= 2.0) ? along - 2.0 : along + 2.0;
        const double at = across * pi;
        const double reach = std::max(hull.Extent(across, back) - at, hull.Extent(-across, along) + at);
        return reach < need;
    });
    return true;
}

template <class V>
void Largest(long n, const V *v, long idx[3])
{
    if (n < kPlainSearchLimit || !PrunedSearch(n, v, idx)) {
        SearchTriples(n, v, idx, [](long, long, double) { return false; });
    }
}

} // namespace

void gxinternal::LargestTriangleIndices(long n, const GxVec2 *v, long idx[3])
{
    Largest(n, v, idx);
}

void gxinternal::LargestTriangleIndices(long n, const GxVec3 *v, long idx[3])
{
    Largest(n, v, idx);
}
