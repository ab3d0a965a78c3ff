// test_gxshell_boxgrid.cpp -- the box grid over boxes that are large
// against their spread (identical and nested boxes, which would fill every
// cell's list): the exact answers of box and ray queries, in order, and
// every overlap found.
#include "gxshell_boxgrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<long> Query(GxBoxGrid &g, const GxVec3 &lo, const GxVec3 &hi)
{
    std::vector<long> out;
    g.Query(out, lo, hi);
    return out;
}

std::vector<long> QueryRay(GxBoxGrid &g, const GxVec3 &org, const GxVec3 &dir)
{
    std::vector<long> out;
    g.QueryRay(out, org, dir);
    return out;
}

// 2000 identical boxes 0..8 (each over about half the cells: listing them
// in every cell would take millions of entries), one small box 9.5..10
// among them (index 1000) and one that is not finite (index 500). The grid
// has about 12 cells along each axis over 0..10, so the identical boxes
// reach no cell beyond 9.6 and the small one none below 9.1.
TEST(BoxGrid, IdenticalBoxesAnswerAsEveryCellListed)
{
    const long n = 2002, small = 1000, bad = 500;
    std::vector<GxVec3> lo(n, GxVec3(0, 0, 0)), hi(n, GxVec3(8, 8, 8));
    lo[small] = GxVec3(9.5, 9.5, 9.5);
    hi[small] = GxVec3(10, 10, 10);
    lo[bad] = GxVec3(std::nan(""), 0, 0);
    GxBoxGrid g(n, lo.data(), hi.data(), 0.0);

    // The non-finite box first, then the others by the cell a walk meets
    // them in, by index within a cell.
    std::vector<long> identical;
    for (long i = 0; i < n; ++i) {
        if (i != small && i != bad) {
            identical.push_back(i);
        }
    }
    std::vector<long> badThenIdentical = {bad}, badSmallIdentical = {bad, small};
    badThenIdentical.insert(badThenIdentical.end(), identical.begin(), identical.end());
    badSmallIdentical.insert(badSmallIdentical.end(), identical.begin(), identical.end());
    std::vector<long> badIdenticalSmall = badThenIdentical;
    badIdenticalSmall.push_back(small);
    const std::vector<long> badAndSmall = {bad, small};
    std::vector<long> all;
    for (long i = 0; i < n; ++i) {
        all.push_back(i);
    }

    EXPECT_EQ(Query(g, GxVec3(9.8, 9.8, 9.8), GxVec3(9.8, 9.8, 9.8)), badAndSmall);
    EXPECT_EQ(Query(g, GxVec3(4, 4, 4), GxVec3(4.1, 4.1, 4.1)), badThenIdentical);
    EXPECT_EQ(Query(g, GxVec3(4, 4, 4), GxVec3(9.9, 4.1, 9.9)), badThenIdentical);
    EXPECT_EQ(Query(g, GxVec3(4, 4, 4), GxVec3(9.9, 9.9, 9.9)), badIdenticalSmall);
    EXPECT_EQ(Query(g, GxVec3(9.8, 0, 0), GxVec3(9.9, 0.1, 0.1)), std::vector<long>{bad});
    EXPECT_EQ(Query(g, GxVec3(std::nan(""), 0, 0), GxVec3(1, 1, 1)), all);

    EXPECT_EQ(QueryRay(g, GxVec3(9.8, 9.8, 30), GxVec3(0, 0, -1)), badAndSmall);
    EXPECT_EQ(QueryRay(g, GxVec3(9.8, 9.8, 9.8), GxVec3(-1, -1, -1)), badSmallIdentical);
    EXPECT_EQ(QueryRay(g, GxVec3(-5, -5, -5), GxVec3(1, 1, 1)), badIdenticalSmall);
    EXPECT_EQ(QueryRay(g, GxVec3(4, 4, 30), GxVec3(0, 0, -1)), badThenIdentical);
    EXPECT_EQ(QueryRay(g, GxVec3(9.8, 0.2, 30), GxVec3(0, 0, -1)), std::vector<long>{bad});
    EXPECT_EQ(QueryRay(g, GxVec3(30, 30, 30), GxVec3(1, 0, 0)), std::vector<long>{bad});
}

// 1500 nested boxes around the origin (widened by a little) and boxes and
// rays anywhere: every box a query box overlaps, and every box a ray
// passes through, is answered, once.
TEST(BoxGrid, NestedBoxesFindEveryOverlap)
{
    const long n = 1500;
    const double widen = 1e-3;
    std::vector<GxVec3> lo, hi;
    for (long i = 0; i < n; ++i) {
        const double r = 1.0 + 9.0 * i / n;
        lo.push_back(GxVec3(-r, -r, -0.5 * r));
        hi.push_back(GxVec3(r, r, 0.5 * r));
    }
    GxBoxGrid g(n, lo.data(), hi.data(), widen);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-12.0, 12.0), d(-1.0, 1.0), size(0.0, 0.5);
    for (int q = 0; q < 200; ++q) {
        const GxVec3 a(u(rng), u(rng), u(rng));
        const double s = size(rng);
        const GxVec3 b = a + GxVec3(s, s, s);
        GxVec3 dir(d(rng), d(rng), d(rng));
        if (q % 4 == 0) {
            dir = GxVec3(0, 0, q % 8 == 0 ? 1 : -1);
        }
        const std::vector<long> boxes = Query(g, a, b), rays = QueryRay(g, a, dir);
        std::vector<int> seenBox(n, 0), seenRay(n, 0);
        for (long i : boxes) {
            ++seenBox[i];
        }
        for (long i : rays) {
            ++seenRay[i];
        }
        for (long i = 0; i < n; ++i) {
            const GxVec3 wlo = lo[i] - GxVec3(widen, widen, widen), whi = hi[i] + GxVec3(widen, widen, widen);
            bool overlaps = true;
            // The ray's parameter range within the widened box.
            double t0 = 0.0, t1 = 1e300;
            for (int k = 0; k < 3; ++k) {
                overlaps = overlaps && a[k] <= whi[k] && b[k] >= wlo[k];
                if (dir[k] == 0.0) {
                    t1 = a[k] < wlo[k] || a[k] > whi[k] ? -1.0 : t1;
                    continue;
                }
                const double ta = (wlo[k] - a[k]) / dir[k], tb = (whi[k] - a[k]) / dir[k];
                t0 = std::max(t0, std::min(ta, tb));
                t1 = std::min(t1, std::max(ta, tb));
            }
            EXPECT_LE(seenBox[i], 1);
            EXPECT_LE(seenRay[i], 1);
            if (overlaps) {
                EXPECT_EQ(seenBox[i], 1) << q << " box " << i;
            }
            if (t0 < t1) {
                EXPECT_EQ(seenRay[i], 1) << q << " ray " << i;
            }
        }
    }
}

} // namespace
