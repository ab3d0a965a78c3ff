// triangulate_polygons.h -- the fixed table of polygons on which
// triangulate_timing's dump mode writes every triangle, so that two builds
// can be compared with cmp: zigzag stars of many sizes and depths, combs,
// spirals, letter shapes, random star-shaped polygons and random walks made
// simple, keyholes and rings whose bridge runs there and back, outlines with
// collinear and repeated vertices, necks and slivers about the tolerance
// wide, convex caps, and all of these again tilted, warped, moved far from
// the origin and scaled. The table is made from a fixed pseudo-random
// series, the same on every build.
#ifndef TRIANGULATE_POLYGONS_H
#define TRIANGULATE_POLYGONS_H

#include "gxtools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tripoly {

using Poly = std::vector<GxVec3>;

// One polygon of the table and the name that tells how it was made.
struct Case {
    std::string name;
    Poly poly;
};

// A small generator of its own (splitmix64), so that the table does not
// depend on the standard library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    // A number in [0, 1).
    double Uniform()
    {
        state += 0x9e3779b97f4a7c15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / 9007199254740992.0;
    }
    // A number in [lo, hi).
    double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    // A whole number in [lo, hi].
    int Int(int lo, int hi) { return lo + static_cast<int>(Uniform() * (hi - lo + 1)); }

private:
    std::uint64_t state;
};

inline GxVec3 Point(double x, double y)
{
    return GxVec3(x, y, 0.0);
}

// n vertices alternately at radius r and r * ratio round the origin, from
// angle phase on, counter-clockwise.
inline Poly Zigzag(int n, double r, double ratio, double phase)
{
    Poly p;
    for (int i = 0; i < n; ++i) {
        const double t = phase + 2.0 * GxPi * i / n;
        const double s = (i % 2 == 0) ? r : r * ratio;
        p.push_back(Point(s * std::cos(t), s * std::sin(t)));
    }
    return p;
}

// The regular n-gon of radius r, counter-clockwise from (r, 0).
inline Poly Cap(int n, double r)
{
    return Zigzag(n, r, 1.0, 0.0);
}

// A comb: a back of height `back` and `teeth` teeth of width w and length
// len, gap g apart, counter-clockwise.
inline Poly Comb(int teeth, double w, double g, double len, double back)
{
    const double width = teeth * w + (teeth - 1) * g;
    Poly p = {Point(0, 0), Point(width, 0)};
    for (int k = teeth - 1; k >= 0; --k) {
        const double x0 = k * (w + g);
        p.push_back(Point(x0 + w, back + len));
        p.push_back(Point(x0, back + len));
        if (k > 0) {
            p.push_back(Point(x0, back));
            p.push_back(Point(x0 - g, back));
        }
    }
    return p;
}

// A strip wound as a spiral: out along one arm of m vertices per turn and
// back along the other, `width` across, starting at radius r0 and growing
// by `pitch` per turn.
inline Poly Spiral(double turns, int m, double r0, double pitch, double width)
{
    const int n = static_cast<int>(turns * m);
    Poly p;
    for (int i = 0; i <= n; ++i) {
        const double t = 2.0 * GxPi * i / m;
        const double r = r0 + pitch * i / m;
        p.push_back(Point(r * std::cos(t), r * std::sin(t)));
    }
    for (int i = n; i >= 0; --i) {
        const double t = 2.0 * GxPi * i / m;
        const double r = r0 + width + pitch * i / m;
        p.push_back(Point(r * std::cos(t), r * std::sin(t)));
    }
    return p;
}

// Letter outlines on a unit of a x b, counter-clockwise.
inline Poly LetterL(double a, double b, double t)
{
    return {Point(0, 0), Point(a, 0), Point(a, t), Point(t, t), Point(t, b), Point(0, b)};
}
inline Poly LetterU(double a, double b, double t)
{
    return {Point(0, 0),     Point(a, 0), Point(a, b), Point(a - t, b),
            Point(a - t, t), Point(t, t), Point(t, b), Point(0, b)};
}
inline Poly LetterT(double a, double b, double t)
{
    const double c = (a - t) / 2.0;
    return {Point(c, 0), Point(c + t, 0), Point(c + t, b - t), Point(a, b - t),
            Point(a, b), Point(0, b),     Point(0, b - t),     Point(c, b - t)};
}
inline Poly LetterE(double a, double b, double t)
{
    const double m = (b - t) / 2.0;
    return {Point(0, 0),     Point(a, 0),     Point(a, t),     Point(t, t),     Point(t, m), Point(a, m),
            Point(a, m + t), Point(t, m + t), Point(t, b - t), Point(a, b - t), Point(a, b), Point(0, b)};
}

// n vertices at random radii in [lo, hi] and evenly spread angles.
inline Poly RandomStar(Random &rng, int n, double lo, double hi)
{
    Poly p;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * GxPi * i / n;
        const double r = rng.Between(lo, hi);
        p.push_back(Point(r * std::cos(t), r * std::sin(t)));
    }
    return p;
}

// Whether the open segments a-b and c-d cross (exact signs; touching does
// not count).
inline bool Crosses(const GxVec3 &a, const GxVec3 &b, const GxVec3 &c, const GxVec3 &d)
{
    auto side = [](const GxVec3 &p, const GxVec3 &q, const GxVec3 &r) {
        const double s = (q.x() - p.x()) * (r.y() - p.y()) - (q.y() - p.y()) * (r.x() - p.x());
        return (s > 0.0) - (s < 0.0);
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

// The points of a random walk of n steps, reordered by reversing stretches
// (two-opt moves) until no two edges cross: a simple polygon through them.
inline Poly RandomWalk(Random &rng, int n)
{
    Poly p;
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = rng.Between(0.0, 2.0 * GxPi);
        x += std::cos(t);
        y += std::sin(t);
        p.push_back(Point(x, y));
    }
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < n && !again; ++i) {
            for (int j = i + 2; j < n && !again; ++j) {
                if (i == 0 && j == n - 1) {
                    continue;
                }
                if (Crosses(p[i], p[i + 1], p[j], p[(j + 1) % n])) {
                    std::reverse(p.begin() + i + 1, p.begin() + j + 1);
                    again = true;
                }
            }
        }
    }
    return p;
}

// A disc of radius ro (no vertices on it) with a hole of radius ri (ni
// vertices) round the point c, as one polygon whose bridge from the rim's
// first vertex to the hole's first vertex runs there and back: both ends
// are repeated.
inline Poly Keyhole(int no, int ni, double ro, double ri, const GxVec3 &c, double phase)
{
    Poly p;
    for (int i = 0; i < no; ++i) {
        const double t = phase + 2.0 * GxPi * i / no;
        p.push_back(Point(ro * std::cos(t), ro * std::sin(t)));
    }
    p.push_back(p.front());
    const double start = std::atan2(-c.y() + ro * std::sin(phase), -c.x() + ro * std::cos(phase));
    for (int i = 0; i < ni; ++i) {
        const double t = start - 2.0 * GxPi * i / ni;
        p.push_back(Point(c.x() + ri * std::cos(t), c.y() + ri * std::sin(t)));
    }
    p.push_back(p[no + 1]);
    return p;
}

// Every edge of p cut into k pieces by collinear vertices.
inline Poly Subdivided(const Poly &p, int k)
{
    Poly q;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const GxVec3 &a = p[i];
        const GxVec3 &b = p[(i + 1) % n];
        for (int s = 0; s < k; ++s) {
            q.push_back(a + (b - a) * (static_cast<double>(s) / k));
        }
    }
    return q;
}

// p with every step-th vertex given twice in a row.
inline Poly Doubled(const Poly &p, int step)
{
    Poly q;
    for (size_t i = 0; i < p.size(); ++i) {
        q.push_back(p[i]);
        if (i % step == 0) {
            q.push_back(p[i]);
        }
    }
    return q;
}

// Two squares of side s joined by a neck of width w and length len.
inline Poly Neck(double s, double w, double len)
{
    const double y0 = (s - w) / 2.0;
    return {Point(0, 0),           Point(s, 0),       Point(s, y0),
            Point(s + len, y0),    Point(s + len, 0), Point(2 * s + len, 0),
            Point(2 * s + len, s), Point(s + len, s), Point(s + len, y0 + w),
            Point(s, y0 + w),      Point(s, s),       Point(0, s)};
}

// A sliver: a long thin outline of length len and greatest width w, with
// m vertices on each long side.
inline Poly Sliver(double len, double w, int m)
{
    Poly p;
    for (int i = 0; i <= m; ++i) {
        const double x = len * i / m;
        p.push_back(Point(x, -w * std::sin(GxPi * i / m) / 2.0));
    }
    for (int i = m - 1; i >= 1; --i) {
        const double x = len * i / m;
        p.push_back(Point(x, w * std::sin(GxPi * i / m) / 2.0));
    }
    return p;
}

// p turned about the x axis by a and then about the z axis by b, scaled by
// s and moved by o.
inline Poly Placed(const Poly &p, double a, double b, double s, const GxVec3 &o)
{
    Poly q;
    for (const GxVec3 &v : p) {
        const double y1 = v.y() * std::cos(a) - v.z() * std::sin(a);
        const double z1 = v.y() * std::sin(a) + v.z() * std::cos(a);
        const double x2 = v.x() * std::cos(b) - y1 * std::sin(b);
        const double y2 = v.x() * std::sin(b) + y1 * std::cos(b);
        q.push_back(GxVec3(x2 * s + o.x(), y2 * s + o.y(), z1 * s + o.z()));
    }
    return q;
}

// p warped out of its plane by up to h.
inline Poly Warped(const Poly &p, double h)
{
    Poly q;
    for (const GxVec3 &v : p) {
        q.push_back(GxVec3(v.x(), v.y(), v.z() + h * std::sin(v.x() * 1.3) * std::cos(v.y() * 0.7)));
    }
    return q;
}

// p run the other way round.
inline Poly Reversed(const Poly &p)
{
    return Poly(p.rbegin(), p.rend());
}

// p starting at vertex k.
inline Poly Rotated(const Poly &p, size_t k)
{
    Poly q;
    for (size_t i = 0; i < p.size(); ++i) {
        q.push_back(p[(i + k) % p.size()]);
    }
    return q;
}

// The flat shapes of the table (in units of about 1 to 10).
inline std::vector<Case> FlatShapes(Random &rng)
{
    std::vector<Case> out;
    auto add = [&out](const std::string &name, const Poly &p) { out.push_back(Case{name, p}); };
    const double ratios[] = {0.3, 0.6, 0.9, 0.99, 0.999};
    for (int n : {6, 8, 10, 12, 16, 20, 24, 30, 40, 47, 48, 49, 50, 56, 60, 64, 80, 100, 128, 150, 200, 250}) {
        for (double ratio : ratios) {
            add("zigzag " + std::to_string(n) + " " + std::to_string(ratio), Zigzag(n, 10.0, ratio, 0.0));
        }
        add("zigzag-odd " + std::to_string(n + 1), Zigzag(n + 1, 10.0, 0.6, 0.3));
        add("zigzag-cw " + std::to_string(n), Reversed(Zigzag(n, 1.0, 0.6, 0.1)));
    }
    for (int n : {300, 400, 500}) {
        for (double ratio : {0.6, 0.9}) {
            add("zigzag " + std::to_string(n) + " " + std::to_string(ratio), Zigzag(n, 10.0, ratio, 0.0));
        }
    }
    add("zigzag 700 0.6", Zigzag(700, 1.0, 0.6, 0.0));
    add("zigzag 1000 0.6", Zigzag(1000, 1.0, 0.6, 0.0));
    add("zigzag 1000 0.95", Zigzag(1000, 10.0, 0.95, 0.2));
    for (int n : {4, 5, 7, 12, 31, 48, 64, 100, 257, 500, 1000, 2000}) {
        add("cap " + std::to_string(n), Cap(n, 10.0));
    }
    for (int teeth : {2, 3, 5, 8, 13, 20, 40, 80}) {
        add("comb " + std::to_string(teeth), Comb(teeth, 1.0, 0.5, 4.0, 1.0));
        add("comb-thin " + std::to_string(teeth), Comb(teeth, 0.1, 1.0, 6.0, 0.5));
        add("comb-wide " + std::to_string(teeth), Comb(teeth, 2.0, 0.2, 1.0, 3.0));
    }
    for (double turns : {0.75, 1.5, 2.5, 4.0}) {
        for (int m : {12, 24, 40}) {
            add("spiral " + std::to_string(turns) + " " + std::to_string(m), Spiral(turns, m, 1.0, 2.0, 1.0));
        }
    }
    add("spiral-tight", Spiral(5.0, 60, 0.5, 0.5, 0.3));
    for (int k = 0; k < 12; ++k) {
        const double a = rng.Between(2.0, 9.0);
        const double b = rng.Between(2.0, 9.0);
        const double t = rng.Between(0.1, 0.45) * std::min(a, b);
        add("L " + std::to_string(k), LetterL(a, b, t));
        add("U " + std::to_string(k), LetterU(a, b, t));
        add("T " + std::to_string(k), LetterT(a, b, t));
        add("E " + std::to_string(k), LetterE(a, b, t * 0.6));
    }
    for (int k = 0; k < 80; ++k) {
        const int n = rng.Int(5, (k < 70) ? 120 : 300);
        add("random-star " + std::to_string(k), RandomStar(rng, n, rng.Between(0.5, 4.0), 5.0));
    }
    for (int k = 0; k < 50; ++k) {
        const int n = rng.Int(6, (k < 45) ? 60 : 120);
        add("random-walk " + std::to_string(k), RandomWalk(rng, n));
    }
    for (int k = 0; k < 20; ++k) {
        const int no = rng.Int(6, (k < 16) ? 60 : 300);
        const int ni = rng.Int(3, no);
        const double ri = rng.Between(0.5, 3.0);
        const GxVec3 c = Point(rng.Between(-1.0, 1.0), rng.Between(-1.0, 1.0));
        add("keyhole " + std::to_string(k), Keyhole(no, ni, 10.0, ri, c, rng.Between(0.0, 6.0)));
    }
    for (int n : {30, 90, 300, 500}) {
        const int inner = n / 3;
        Poly ring = Cap(n - inner - 2, 10.0);
        ring.push_back(Point(10, 0));
        Poly hole = Reversed(Cap(inner, 4.0));
        hole = Rotated(hole, hole.size() - 1);
        ring.insert(ring.end(), hole.begin(), hole.end());
        ring.push_back(Point(4, 0));
        add("ring " + std::to_string(n), ring);
    }
    for (int k : {2, 3, 7}) {
        add("collinear-L " + std::to_string(k), Subdivided(LetterL(4, 3, 1), k));
        add("collinear-U " + std::to_string(k), Subdivided(LetterU(5, 4, 1), k));
        add("collinear-zigzag " + std::to_string(k), Subdivided(Zigzag(24, 10.0, 0.6, 0.0), k));
        add("collinear-comb " + std::to_string(k), Subdivided(Comb(6, 1.0, 0.5, 4.0, 1.0), k));
        add("collinear-cap " + std::to_string(k), Subdivided(Cap(40, 10.0), k));
        add("collinear-spiral " + std::to_string(k), Subdivided(Spiral(2.0, 16, 1.0, 2.0, 1.0), k));
    }
    for (int step : {1, 3, 10}) {
        add("repeated-zigzag " + std::to_string(step), Doubled(Zigzag(60, 10.0, 0.6, 0.0), step));
        add("repeated-L " + std::to_string(step), Doubled(LetterL(4, 3, 1), step));
        add("repeated-comb " + std::to_string(step), Doubled(Comb(8, 1.0, 0.5, 4.0, 1.0), step));
        add("repeated-cap " + std::to_string(step), Doubled(Cap(64, 10.0), step));
    }
    for (double g : {0.5, 1.0, 1.5, 2.0, 3.0, 6.0}) {
        add("comb-narrow " + std::to_string(g), Comb(30, 1.0, g * 1e-5, 4.0, 1.0));
    }
    for (double depth : {1e-6, 2e-6, 4e-6, 1e-5, 1e-4}) {
        add("zigzag-shallow " + std::to_string(depth), Zigzag(160, 10.0, 1.0 - depth, 0.0));
    }
    add("repeated-zigzag-large", Doubled(Zigzag(300, 10.0, 0.6, 0.0), 7));
    add("collinear-zigzag-large", Subdivided(Zigzag(150, 10.0, 0.7, 0.0), 2));
    for (int k = 0; k < 4; ++k) {
        // A gear with a round hole, the bridge to the hole run both ways.
        Poly gear = Zigzag(120 + 40 * k, 10.0, 0.8, 0.0);
        gear.push_back(gear.front());
        Poly hole = Reversed(Cap(30 + 10 * k, 3.0 + k));
        hole = Rotated(hole, hole.size() - 1);
        gear.insert(gear.end(), hole.begin(), hole.end());
        gear.push_back(hole.front());
        add("gear-with-hole " + std::to_string(k), gear);
    }
    for (double w : {0.5, 0.9, 1.0, 1.1, 1.5, 2.0, 2.5, 3.0, 5.0, 20.0}) {
        add("neck " + std::to_string(w), Neck(1.0, w * 1e-5, 0.5));
        add("neck-short " + std::to_string(w), Neck(1.0, w * 1e-5, 3e-5));
        add("sliver " + std::to_string(w), Sliver(2.0, w * 1e-5, 8));
        add("sliver-long " + std::to_string(w), Sliver(20.0, w * 1e-5, 30));
    }
    return out;
}

// The whole table: the flat shapes as they are, started at another vertex,
// and placed in 3D (tilted, warped, far from the origin, at other scales).
inline std::vector<Case> Table()
{
    Random rng(20240611);
    const std::vector<Case> flat = FlatShapes(rng);
    std::vector<Case> out = flat;
    const double scales[] = {1e-3, 1e-2, 0.1, 1.0, 10.0, 1e2, 1e3, 1e4};
    const double far[] = {0.0, 1e3, 1e4, 1e5, 1e6};
    size_t k = 0;
    for (const Case &c : flat) {
        ++k;
        if (c.poly.size() > 260) {
            continue;
        }
        out.push_back(Case{c.name + " from-vertex-3", Rotated(c.poly, 3 % c.poly.size())});
        const double a = rng.Between(-1.5, 1.5);
        const double b = rng.Between(-3.0, 3.0);
        const double s = scales[k % 8];
        const double d = far[k % 5] * ((k % 3 == 0) ? 1.0 : 0.1);
        const GxVec3 o(d, -0.7 * d, 0.3 * d);
        out.push_back(Case{c.name + " tilted", Placed(c.poly, a, b, 1.0, GxVec3(0, 0, 0))});
        out.push_back(
            Case{c.name + " placed " + std::to_string(s) + " " + std::to_string(d), Placed(c.poly, a, b, s, o)});
        if (k % 2 == 0) {
            out.push_back(Case{c.name + " warped", Placed(Warped(c.poly, 1e-6 * (k % 7)), a, b, 1.0, o)});
        }
    }
    return out;
}

} // namespace tripoly

#endif
