// gxadvgeometry_selfintersect.cpp -- whether a polygon's outline crosses or
// touches itself between edges that are not neighbours, in 2D and, turned
// onto the XY plane, in 3D.
#include "gxadvgeometry_polygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gxadvgeometryx.h"
#include "gxmatrix.h"

namespace {

// Up to this many edges every pair is tried; above it a sweep along x
// passes over pairs whose boxes lie apart.
const long directPairLimit = 64;

// Whether edges i and j of the n-gon p meet: the crossing of their lines
// lies between the ends of edge i and of edge j.
bool EdgesMeet(long n, const GxVec2 *p, long i, long j)
{
    const GxVec2 &a1 = p[i], &a2 = p[(i + 1) % n];
    const GxVec2 &b1 = p[j], &b2 = p[(j + 1) % n];
    GxVec2 x;
    if (GxGetLineIntersection2(x, a1, a2, b1, b2) != GXOK) {
        return false;
    }
    return GxCheckInBetween2(x, a1, a2) == GXTRUE && GxCheckInBetween2(x, b1, b2) == GXTRUE;
}

// Edges i and j are one edge or share an end.
bool Neighbours(long n, long i, long j)
{
    return j == i || (j + 1) % n == i || (i + 1) % n == j;
}

} // namespace

GXBOOL GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec2> view)
{
    const long n = view.GetN();
    const GxVec2 *p = view.data();
    if (n <= directPairLimit) {
        for (long i = 0; i < n; ++i) {
            for (long j = 0; j < n; ++j) {
                if (!Neighbours(n, i, j) && EdgesMeet(n, p, i, j)) {
                    return GXTRUE;
                }
            }
        }
        return GXFALSE;
    }

    // A crossing lies on both edges, within the tolerance of their ends, so
    // only edges whose boxes widened by the tolerance (and by room for the
    // rounding of the crossing) overlap can meet. Each such pair is tried
    // both ways round, as the double loop does.
    double scale = 0.0;
    for (long i = 0; i < n; ++i) {
        scale = std::max(scale, std::max(std::fabs(p[i].x()), std::fabs(p[i].y())));
    }
    const double widen = GxTolerance + 1e-9 * scale;
    std::vector<double> lo[2], hi[2];
    for (int a = 0; a < 2; ++a) {
        lo[a].resize(static_cast<std::size_t>(n));
        hi[a].resize(static_cast<std::size_t>(n));
    }
    std::vector<long> order(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        const GxVec2 &a1 = p[i], &a2 = p[(i + 1) % n];
        for (int a = 0; a < 2; ++a) {
            lo[a][i] = std::min(a1[a], a2[a]) - widen;
            hi[a][i] = std::max(a1[a], a2[a]) + widen;
        }
        order[i] = i;
    }
    // Edges with a coordinate that is not a number fit no sweep; they are
    // tried against every edge.
    const auto bad = [&](long i) { return !(lo[0][i] <= hi[0][i]) || !(lo[1][i] <= hi[1][i]); };
    for (long i = 0; i < n; ++i) {
        if (!bad(i)) {
            continue;
        }
        for (long j = 0; j < n; ++j) {
            if (!Neighbours(n, i, j) && (EdgesMeet(n, p, i, j) || EdgesMeet(n, p, j, i))) {
                return GXTRUE;
            }
        }
    }
    order.erase(std::remove_if(order.begin(), order.end(), bad), order.end());
    std::sort(order.begin(), order.end(), [&](long a, long b) { return lo[0][a] < lo[0][b]; });
    for (std::size_t s = 0; s < order.size(); ++s) {
        const long i = order[s];
        for (std::size_t t = s + 1; t < order.size() && lo[0][order[t]] <= hi[0][i]; ++t) {
            const long j = order[t];
            if (lo[1][j] > hi[1][i] || lo[1][i] > hi[1][j] || Neighbours(n, i, j)) {
                continue;
            }
            if (EdgesMeet(n, p, i, j) || EdgesMeet(n, p, j, i)) {
                return GXTRUE;
            }
        }
    }
    return GXFALSE;
}

GXBOOL GxCheckPolygonSelfIntersection(long n, const GxVec2 *p)
{
    return GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec2>(n, p));
}

GXBOOL GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3> view, const GxVec3 &nom)
{
    GxMatrix3x3 m;
    m.MakeToXY(nom);
    GxArray<GxVec2, 8> flat;
    flat.Resize(view.GetN());
    for (long i = 0; i < view.GetN(); ++i) {
        flat[i] = (m * view[i]).xy();
    }
    return GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec2>(flat.GetN(), flat.GetArray()));
}

GXBOOL GxCheckPolygonSelfIntersection(long n, const GxVec3 *p, const GxVec3 &nom)
{
    return GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3>(n, p), nom);
}

GXBOOL GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3> view)
{
    return GxCheckPolygonSelfIntersection(view, GxGetAverageNormalVector(view));
}

GXBOOL GxCheckPolygonSelfIntersection(long n, const GxVec3 *p)
{
    return GxCheckPolygonSelfIntersection(GxConstArrayMask<GxVec3>(n, p));
}
