// gxtest_polygon.h -- random flat polygons for the point-in-polygon tests
// and independent judges of them: simplicity, distance to the boundary and
// the side of a point by the parity of crossings.
#ifndef GXTEST_POLYGON_H
#define GXTEST_POLYGON_H

#include "gxgeometry.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

// A random polygon in the plane z = 0, star-shaped about the origin, its
// vertices on a grid of 1/8 (so that edges and rays to edge midpoints are
// often exactly perpendicular), with now and then a vertex halfway along an
// edge (collinear neighbours).
inline std::vector<GxVec3> RandomFlatPolygon(std::mt19937 &rng, int n)
{
    std::uniform_real_distribution<double> jitter(0.1, 0.9);
    std::uniform_real_distribution<double> radius(1.0, 3.0);
    std::uniform_int_distribution<int> coin(0, 3);
    std::vector<GxVec3> star;
    for (int i = 0; i < n; ++i) {
        const double t = (i + jitter(rng)) * 2.0 * GxPi / n;
        const double r = radius(rng);
        star.push_back(GxVec3(std::round(8 * r * std::cos(t)) / 8, std::round(8 * r * std::sin(t)) / 8, 0));
    }
    std::vector<GxVec3> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(star[i]);
        if (coin(rng) == 0) {
            out.push_back((star[i] + star[(i + 1) % n]) / 2.0);
        }
    }
    return out;
}

// Whether the segments a-b and c-d cross or touch (exact for grid points).
inline bool SegmentsMeet(const GxVec2 &a, const GxVec2 &b, const GxVec2 &c, const GxVec2 &d)
{
    const double d1 = (b - a) ^ (c - a), d2 = (b - a) ^ (d - a);
    const double d3 = (d - c) ^ (a - c), d4 = (d - c) ^ (b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    auto onSegment = [](const GxVec2 &p, const GxVec2 &q, const GxVec2 &r, double cross) {
        return cross == 0 && std::min(p.x(), q.x()) <= r.x() && r.x() <= std::max(p.x(), q.x()) &&
               std::min(p.y(), q.y()) <= r.y() && r.y() <= std::max(p.y(), q.y());
    };
    return onSegment(a, b, c, d1) || onSegment(a, b, d, d2) || onSegment(c, d, a, d3) || onSegment(c, d, b, d4);
}

// Whether the polygon is simple: no repeated vertex, no two edges meeting
// but neighbours at their common vertex.
inline bool IsSimple(const std::vector<GxVec2> &v)
{
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        if (v[i].x() == v[(i + 1) % n].x() && v[i].y() == v[(i + 1) % n].y()) {
            return false;
        }
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) {
                continue;
            }
            if (SegmentsMeet(v[i], v[(i + 1) % n], v[j], v[(j + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

// Distance from p to the nearest edge of the flat polygon, computed here.
inline double DistanceToBoundary(const GxVec2 &p, const std::vector<GxVec2> &v)
{
    double best = 1e300;
    for (size_t i = 0; i < v.size(); ++i) {
        const GxVec2 a = v[i];
        const GxVec2 ab = v[(i + 1) % v.size()] - a;
        double t = ((p - a) * ab) / (ab * ab);
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        best = std::min(best, (p - (a + ab * t)).GetLength());
    }
    return best;
}

// Whether p lies inside the flat polygon by the parity of the edges crossed
// by the ray from p along +x (p away from the boundary).
inline bool InsideByParity(const GxVec2 &p, const std::vector<GxVec2> &v)
{
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y() > p.y()) != (v[j].y() > p.y())) {
            const double x = v[j].x() + (p.y() - v[j].y()) * (v[i].x() - v[j].x()) / (v[i].y() - v[j].y());
            inside = inside != (p.x() < x);
        }
    }
    return inside;
}

// Points of the flat polygon unit with their exact sides: every vertex,
// every edge's midpoint and a random point along it (BOUNDARY), and those
// of spots random points whose distance from the boundary, times size,
// exceeds three tolerances (INSIDE or OUTSIDE by parity).
inline std::vector<std::pair<GxVec2, GXSIDE>> ProbesWithTheirSides(std::mt19937 &rng, const std::vector<GxVec2> &unit,
                                                                   double size, int spots)
{
    std::uniform_real_distribution<double> along(0.02, 0.98);
    std::uniform_real_distribution<double> spot(-3.2, 3.2);
    std::vector<std::pair<GxVec2, GXSIDE>> probes;
    const size_t n = unit.size();
    for (size_t i = 0; i < n; ++i) {
        const GxVec2 &p = unit[i], &q = unit[(i + 1) % n];
        probes.push_back({p, BOUNDARY});
        const double t = along(rng);
        for (double s : {0.5, t})
            probes.push_back({p * (1.0 - s) + q * s, BOUNDARY});
    }
    for (int k = 0; k < spots; ++k) {
        const GxVec2 q(spot(rng), spot(rng));
        if (DistanceToBoundary(q, unit) * size > 3 * GxTolerance)
            probes.push_back({q, InsideByParity(q, unit) ? INSIDE : OUTSIDE});
    }
    return probes;
}

#endif
