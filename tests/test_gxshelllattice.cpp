// test_gxshelllattice.cpp -- the block grid (counts, index arithmetic, blocks
// crossed by segments, polygons and planes, checked against brute force),
// the lattice object, registration of a shell, and the classification of
// empty cells, down to a clean self-diagnosis of a cube.
#include "gxshelllattice.h"

#include "gxadvgeometry.h"
#include "gxtest_extreme.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

typedef GxLattice3d<GxShellLatticeElem> Grid;
typedef std::tuple<int, int, int> Blk;

// The lattice's protected state, opened for the checks.
class OpenLattice : public GxShellLattice {
public:
    OpenLattice() : GxShellLattice(256) {}
    using GxShellLattice::plgToCellTableBuilt;
};

// ---- independent geometry for the brute-force checks ----

// Interval of the projection of points on axis a.
void Project(const std::vector<GxVec3> &pts, const GxVec3 &a, double &lo, double &hi)
{
    lo = hi = pts[0] * a;
    for (const GxVec3 &p : pts) {
        lo = std::min(lo, p * a);
        hi = std::max(hi, p * a);
    }
}

// Separating-axis test of a convex point set (segment or triangle) against
// the box lo-hi: true when no axis separates them.
bool ConvexMeetsBox(const std::vector<GxVec3> &pts, const GxVec3 &lo, const GxVec3 &hi)
{
    std::vector<GxVec3> box;
    for (int k = 0; k < 8; ++k) {
        box.push_back(GxVec3(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(), k & 4 ? hi.z() : lo.z()));
    }
    std::vector<GxVec3> axes = {GxVec3(1, 0, 0), GxVec3(0, 1, 0), GxVec3(0, 0, 1)};
    std::vector<GxVec3> edges;
    for (size_t i = 0; i + 1 < pts.size() || (pts.size() > 2 && i < pts.size()); ++i) {
        edges.push_back(pts[(i + 1) % pts.size()] - pts[i]);
    }
    if (pts.size() == 3) {
        axes.push_back((pts[1] - pts[0]) ^ (pts[2] - pts[0]));
    }
    for (const GxVec3 &e : edges) {
        for (int k = 0; k < 3; ++k) {
            axes.push_back(e ^ axes[k]);
        }
    }
    for (const GxVec3 &a : axes) {
        if (a.GetSquareLength() < 1e-24) {
            continue;
        }
        double l1, h1, l2, h2;
        Project(pts, a, l1, h1);
        Project(box, a, l2, h2);
        if (h1 < l2 || h2 < l1) {
            return false;
        }
    }
    return true;
}

// The box of block (x, y, z) shrunk (s > 0) or grown (s < 0) by s.
void BlockBox(const Grid &g, int x, int y, int z, double s, GxVec3 &lo, GxVec3 &hi)
{
    g.GetBlockRange(lo, hi, x, y, z);
    lo = lo + GxVec3(s, s, s);
    hi = hi - GxVec3(s, s, s);
}

// A candidate list against brute force over the tiled blocks: every block
// for which must(x, y, z) holds is listed, and a listed block satisfies
// may(x, y, z).
template <class Must, class May>
void ExpectCandidates(const Grid &g, const std::set<Blk> &got, Must must, May may, int trial)
{
    for (int z = 0; z < g.GetNumBlockZ(); ++z) {
        for (int y = 0; y < g.GetNumBlockY(); ++y) {
            for (int x = 0; x < g.GetNumBlockX(); ++x) {
                const bool listed = got.count(Blk(x, y, z)) > 0;
                if (must(x, y, z)) {
                    EXPECT_TRUE(listed) << trial << ": " << x << " " << y << " " << z;
                }
                if (listed) {
                    EXPECT_TRUE(may(x, y, z)) << trial << ": " << x << " " << y << " " << z;
                }
            }
        }
    }
}

std::set<Blk> FlatToSet(const GxArray<unsigned int, 64> &list, bool &unique)
{
    std::set<Blk> s;
    unique = true;
    for (long i = 0; i + 2 < list.GetN(); i += 3) {
        unique = s.insert(Blk(list[i], list[i + 1], list[i + 2])).second && unique;
    }
    return s;
}

// A closed axis-aligned box of 12 triangles, outward normals.
void AddBox(GxShell &shl, const GxVec3 &lo, const GxVec3 &hi)
{
    GxShellVertexHandle v[8];
    for (int k = 0; k < 8; ++k) {
        v[k] = shl.AddVertexH(GxVec3(k & 1 ? hi.x() : lo.x(), k & 2 ? hi.y() : lo.y(), k & 4 ? hi.z() : lo.z()));
    }
    const int quad[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto &q : quad) {
        const GxShellVertexHandle t1[3] = {v[q[0]], v[q[1]], v[q[2]]};
        const GxShellVertexHandle t2[3] = {v[q[0]], v[q[2]], v[q[3]]};
        shl.AddPolygonH(3, t1);
        shl.AddPolygonH(3, t2);
    }
}

// A height-field surface of 2*k*k triangles over [0, size]^2.
void AddTerrain(GxShell &shl, int k, double size, double amplitude)
{
    std::vector<GxShellVertexHandle> v;
    for (int j = 0; j <= k; ++j) {
        for (int i = 0; i <= k; ++i) {
            const double x = size * i / k, y = size * j / k;
            v.push_back(shl.AddVertexH(GxVec3(x, y, amplitude * std::sin(x * 0.37) * std::cos(y * 0.23))));
        }
    }
    for (int j = 0; j < k; ++j) {
        for (int i = 0; i < k; ++i) {
            const GxShellVertexHandle a = v[j * (k + 1) + i], b = v[j * (k + 1) + i + 1];
            const GxShellVertexHandle c = v[(j + 1) * (k + 1) + i + 1], d = v[(j + 1) * (k + 1) + i];
            const GxShellVertexHandle t1[3] = {a, b, c}, t2[3] = {a, c, d};
            shl.AddPolygonH(3, t1);
            shl.AddPolygonH(3, t2);
        }
    }
}

long ListedCount(const GxShellLatticeElem &cell, GxShellPolygonHandle plHd)
{
    long n = 0;
    for (long i = 0; i < cell.plgList.GetN(); ++i) {
        n += cell.plgList[i] == plHd ? 1 : 0;
    }
    return n;
}

// Every polygon is listed once in every tiled cell its triangle meets
// (brute force over all cells), and a listed polygon comes near its cell.
void ExpectCompleteRegistration(const GxShellLattice &ltc, const GxShell &shl)
{
    const double grow = 1e-4;
    for (GxShellPolygonHandle plHd : shl.AllPolygon()) {
        GxArray<GxVec3, 4> pos;
        ASSERT_EQ(shl.GetVertexListOfPolygon(pos, plHd), GXOK);
        const std::vector<GxVec3> tri(pos.GetArray(), pos.GetArray() + pos.GetN());
        for (int z = 0; z < ltc.GetNumBlockZ(); ++z) {
            for (int y = 0; y < ltc.GetNumBlockY(); ++y) {
                for (int x = 0; x < ltc.GetNumBlockX(); ++x) {
                    GxVec3 lo, hi;
                    const GxShellLatticeElem &cell = *ltc.GetBlock(x, y, z);
                    const long n = ListedCount(cell, plHd);
                    BlockBox(ltc, x, y, z, 1e-9 * ltc.GetBlockDimension().GetLongestDimension(), lo, hi);
                    if (ConvexMeetsBox(tri, lo, hi)) {
                        EXPECT_EQ(n, 1) << "block " << x << " " << y << " " << z;
                    }
                    BlockBox(ltc, x, y, z, -grow, lo, hi);
                    if (n > 0) {
                        EXPECT_TRUE(ConvexMeetsBox(tri, lo, hi)) << "block " << x << " " << y << " " << z;
                        EXPECT_EQ(cell.side, BOUNDARY);
                    }
                }
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Block counts

TEST(GxShellLatticeCounts, CellBudgetHoldsForEveryShapeAndScale)
{
    struct Case {
        GxVec3 extent;
        long nCell;
        int n[3];    // counts by the registration rule
        int plus[3]; // counts by CalculateNxNyNzFromNCell
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {GxVec3(10, 10, 10), 1000, {10, 10, 10}, {11, 11, 11}},
        {GxVec3(1, 1, 1), 13, {2, 2, 2}, {3, 3, 3}},
        // Flat and thin boxes: the thin axis gets one block, the others
        // share the budget.
        {GxVec3(10, 10, 0), 100, {10, 10, 1}, {11, 11, 1}},
        {GxVec3(1000, 1000, 0.01), 1000000, {1000, 1000, 1}, {1001, 1001, 1}},
        {GxVec3(0, 0, 10), 50, {1, 1, 50}, {1, 1, 51}},
        // Centimetres given in metres: still about nCell blocks, and a
        // whole quotient stays whole (a cube root of 1e-12 that rounds up
        // must not make 9.999... and 9 blocks).
        {GxVec3(1e-3, 1e-3, 1e-3), 1000, {10, 10, 10}, {11, 11, 11}},
        {GxVec3(2.5e-3, 1.5e-3, 4.5e-3), 1000, {9, 5, 17}, {10, 6, 18}},
        // Far beyond the product's range.
        {GxVec3(1.5e200, 2.5e200, 4.5e200), 1000, {5, 9, 17}, {6, 10, 18}},
        {GxVec3(1e-200, 1e-200, 1e-200), 8, {2, 2, 2}, {3, 3, 3}},
        // Degenerate inputs: one block per axis where nothing can be cut.
        {GxVec3(0, 0, 0), 1000, {1, 1, 1}, {1, 1, 1}},
        {GxVec3(nan, 4, 4), 16, {1, 4, 4}, {1, 5, 5}},
        {GxVec3(inf, 4, 4), 16, {1, 4, 4}, {1, 5, 5}},
        {GxVec3(10, 10, 10), 0, {1, 1, 1}, {2, 2, 2}},
        {GxVec3(10, 10, 10), -7, {1, 1, 1}, {2, 2, 2}},
    };
    Grid g;
    for (const Case &c : cases) {
        int n[3];
        gxshelllattice_detail::BlockCountsForCellCount(n, c.extent, c.nCell, false);
        EXPECT_EQ(n[0], c.n[0]) << c.extent.Txt("%g %g %g") << " " << c.nCell;
        EXPECT_EQ(n[1], c.n[1]) << c.extent.Txt("%g %g %g") << " " << c.nCell;
        EXPECT_EQ(n[2], c.n[2]) << c.extent.Txt("%g %g %g") << " " << c.nCell;
        int nx, ny, nz;
        g.CalculateNxNyNzFromNCell(nx, ny, nz, GxVec3(0, 0, 0), c.extent, c.nCell);
        EXPECT_EQ(nx, c.plus[0]);
        EXPECT_EQ(ny, c.plus[1]);
        EXPECT_EQ(nz, c.plus[2]);
    }
}

TEST(GxShellLatticeCounts, RandomBoxesGetAboutTheBudget)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> expo(-6.0, 6.0);
    for (int t = 0; t < 2000; ++t) {
        const GxVec3 e(std::pow(10.0, expo(rng)), std::pow(10.0, expo(rng)), std::pow(10.0, expo(rng)));
        const long nCell = 1 + static_cast<long>(rng() % 200000);
        int n[3];
        gxshelllattice_detail::BlockCountsForCellCount(n, e, nCell, false);
        const double product = static_cast<double>(n[0]) * n[1] * n[2];
        ASSERT_GE(n[0], 1);
        ASSERT_GE(n[1], 1);
        ASSERT_GE(n[2], 1);
        // Truncation loses at most half per cut axis.
        ASSERT_LE(product, static_cast<double>(nCell)) << e.Txt("%g %g %g");
        ASSERT_GE(product * 8.0, static_cast<double>(nCell)) << e.Txt("%g %g %g");
    }
}

// ---------------------------------------------------------------------------
// Grid arithmetic

TEST(GxLattice3d, CreateLaysOutElementsAndBoxes)
{
    Grid g;
    EXPECT_EQ(g.GetBlock(0, 0, 0), nullptr);
    ASSERT_EQ(g.Create(2, 3, 4, GxVec3(2, 3, 4), GxVec3(0, 0, 0)), GXOK);
    ExpectVec(g.GetMin(), 0, 0, 0, 0);
    ExpectVec(g.GetMax(), 2, 3, 4, 0);
    ExpectVec(g.GetBlockDimension(), 1, 1, 1, 0);
    GxVec3 lo, hi;
    g.GetBlockRange(lo, hi, 1, 2, 3);
    ExpectVec(lo, 1, 2, 3, 0);
    ExpectVec(hi, 2, 3, 4, 0);
    EXPECT_EQ(g.GetLinearIndex(GxVec3i(1, 2, 3)), 43);
    EXPECT_EQ(g.GetBlock(2, 3, 4), g.blocks + 59);
    EXPECT_EQ(g.GetBlock(1, 2, 3), g.blocks + 43);
    EXPECT_EQ(g.GetBlock(3, 0, 0), nullptr);
    EXPECT_EQ(g.GetBlock(-1, 0, 0), nullptr);
    EXPECT_EQ(g.GetBlock(0, 4, 0), nullptr);
    EXPECT_EQ(g.GetBlock(0, 0, 5), nullptr);
    g.GetGridPosition(lo, 2, 3, 4);
    ExpectVec(lo, 2, 3, 4, 0);

    // Bad counts leave the grid as it was.
    GXRESULT zero = GXOK, negative = GXOK, huge = GXOK;
    const std::string out = CapturedStdout([&] {
        zero = g.Create(0, 1, 1, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
        negative = g.Create(-3, 1, 1, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
        huge = g.Create(LONG_MAX / 2, LONG_MAX / 2, 4, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    });
    EXPECT_EQ(zero, GXERR);
    EXPECT_EQ(negative, GXERR);
    EXPECT_EQ(huge, GXERR);
    EXPECT_NE(out.find("GxLattice3d::Create()\n  Low memory warning!!\n"), std::string::npos);
    EXPECT_EQ(g.GetNumBlockX(), 2);
    EXPECT_EQ(g.GetBlock(2, 3, 4), g.blocks + 59);

    g.CleanUp();
    EXPECT_EQ(g.blocks, nullptr);
    EXPECT_EQ(g.GetNumBlockZ(), 0);
    ExpectVec(g.GetMax(), 0, 0, 0, 0);
}

TEST(GxLattice3d, PointsToBlocks)
{
    Grid g;
    ASSERT_EQ(g.Create(4, 2, 2, GxVec3(-1, 0, 0), GxVec3(3, 2, 2)), GXOK);
    struct Case {
        GxVec3 p;
        GXRESULT plain;
        int x, y, z;    // plain index (0, 0, 0 on GXERR)
        int ax, ay, az; // AutoBound index
    };
    const double below = std::nextafter(3.0, 0.0);
    const Case cases[] = {
        {GxVec3(-1, 0, 0), GXOK, 0, 0, 0, 0, 0, 0},
        {GxVec3(0, 1, 1), GXOK, 1, 1, 1, 1, 1, 1}, // on interior block faces
        {GxVec3(below, 1.5, 0.5), GXOK, 3, 1, 0, 3, 1, 0},
        {GxVec3(3, 1, 1), GXERR, 0, 0, 0, 3, 1, 1}, // on the max face
        {GxVec3(3, 2, 2), GXERR, 0, 0, 0, 3, 1, 1},
        {GxVec3(-5, -5, 9), GXERR, 0, 0, 0, 0, 0, 1},
        {GxVec3(1e300, -1e300, 0.5), GXERR, 0, 0, 0, 3, 0, 0},
    };
    for (const Case &c : cases) {
        int x = 7, y = 7, z = 7;
        EXPECT_EQ(g.GetBlockIndex(x, y, z, c.p), c.plain);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
        ASSERT_EQ(g.GetBlockIndexAutoBound(x, y, z, c.p), GXOK);
        EXPECT_EQ(x, c.ax);
        EXPECT_EQ(y, c.ay);
        EXPECT_EQ(z, c.az);
    }
    GxVec3i idx(9, 9, 9);
    EXPECT_EQ(g.GetBlockIndex(idx, GxVec3(3, 1, 1)), GXERR);
    EXPECT_EQ(idx.x(), 9);

    // Unconstrained: truncation toward zero, saturation far away.
    int x, y, z;
    g.GetBlockIndexUnconstrained(x, y, z, GxVec3(-1.5, -1.5, 5.5));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z, 5);
    g.GetBlockIndexUnconstrained(x, y, z, GxVec3(1e300, -1e300, std::nan("")));
    EXPECT_EQ(x, INT_MAX);
    EXPECT_EQ(y, INT_MIN);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(g.GetBlockIndexAutoBound(x, y, z, GxVec3(std::nan(""), 0, 0)), GXERR);

    int x0, y0, z0, x1, y1, z1;
    const GxVec3 pts[3] = {GxVec3(2.5, 0.2, 1.9), GxVec3(-0.5, 1.2, 0.1), GxVec3(0, 9, 0.5)};
    ASSERT_EQ(g.GetBlockIndexRange(x0, y0, z0, x1, y1, z1, 3, pts), GXOK);
    EXPECT_EQ(std::make_tuple(x0, y0, z0, x1, y1, z1), std::make_tuple(0, 0, 0, 3, 1, 1));
    EXPECT_EQ(g.GetBlockIndexRange(x0, y0, z0, x1, y1, z1, 0, pts), GXERR);
}

TEST(GxLattice3d, ThinBoxStillIndexes)
{
    // A box thinner than twice the tolerance: the pulled point misses the
    // half-open box, clamped arithmetic still finds the block.
    Grid g;
    ASSERT_EQ(g.Create(3, 2, 1, GxVec3(0, 0, 0), GxVec3(3e-6, 2e-6, 1e-6)), GXOK);
    int x, y, z;
    ASSERT_EQ(g.GetBlockIndexAutoBound(x, y, z, GxVec3(2.5e-6, 0.5e-6, 0.5e-6)), GXOK);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(2, 0, 0));
    ASSERT_EQ(g.GetBlockIndexAutoBound(x, y, z, GxVec3(-1, 5, 0)), GXOK);
    EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(0, 1, 0));
    Grid empty;
    EXPECT_EQ(empty.GetBlockIndexAutoBound(x, y, z, GxVec3(0, 0, 0)), GXERR);
}

// ---------------------------------------------------------------------------
// Blocks crossed

TEST(GxLattice3d, SegmentWalkOrderAndMisses)
{
    Grid g;
    ASSERT_EQ(g.Create(4, 1, 1, GxVec3(0, 0, 0), GxVec3(4, 1, 1)), GXOK);
    GxArray<unsigned int, 48> list;
    ASSERT_EQ(g.MakeIntersectingBlockList(list, GxVec3(0.5, 0.5, 0.5), GxVec3(3.5, 0.5, 0.5)), GXOK);
    const unsigned int expected[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    ASSERT_EQ(list.GetN(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(list[i], expected[i]);
    }
    ASSERT_EQ(g.MakeIntersectingBlockList(list, GxVec3(3.5, 0.5, 0.5), GxVec3(0.5, 0.5, 0.5)), GXOK);
    ASSERT_EQ(list.GetN(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(list[i], expected[i]);
    }
    // Entering from outside: only the blocks from the entry on.
    ASSERT_EQ(g.MakeIntersectingBlockList(list, GxVec3(2.5, 0.5, 5), GxVec3(2.5, 0.5, 0.5)), GXOK);
    ASSERT_EQ(list.GetN(), 3);
    EXPECT_EQ(list[0], 2u);
    // Missing the box: empty and GXOK.
    ASSERT_EQ(g.MakeIntersectingBlockList(list, GxVec3(0, 5, 0), GxVec3(4, 5, 1)), GXOK);
    EXPECT_EQ(list.GetN(), 0);
    // |dx| = |dy| > |dz|: walked along y, from the end with the smaller y.
    Grid sq;
    ASSERT_EQ(sq.Create(3, 3, 1, GxVec3(0, 0, 0), GxVec3(3, 3, 1)), GXOK);
    ASSERT_EQ(sq.MakeIntersectingBlockList(list, GxVec3(0.5, 2.5, 0.5), GxVec3(2.5, 0.5, 0.6)), GXOK);
    const unsigned int alongY[21] = {1, 0, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0, 0, 2, 0, 1, 2, 0};
    ASSERT_EQ(list.GetN(), 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(list[i], alongY[i]) << i;
    }
    // No length: the block of the point.
    GxArray<GxVec3i, 1> idx;
    ASSERT_EQ(g.MakeIntersectingBlockList(idx, GxVec3(1.5, 0.5, 0.5), GxVec3(1.5, 0.5, 0.5)), GXOK);
    ASSERT_EQ(idx.GetN(), 1);
    EXPECT_EQ(idx[0].x(), 1);
}

TEST(GxLattice3d, SegmentWalkAgainstBruteForce)
{
    Grid g;
    ASSERT_EQ(g.Create(5, 4, 3, GxVec3(-1, -2, 10), GxVec3(4, 2, 13)), GXOK);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> ux(-2, 5), uy(-3, 3), uz(9, 14);
    GxArray<unsigned int, 64> list;
    for (int t = 0; t < 400; ++t) {
        GxVec3 p1(ux(rng), uy(rng), uz(rng)), p2(ux(rng), uy(rng), uz(rng));
        if (t % 5 == 0) {
            p2 = GxVec3(p1.x(), p1.y(), p2.z()); // vertical rays
        } else if (t % 5 == 1) {
            p2 = GxVec3(std::floor(p2.x()), p1.y(), p1.z()); // along x, ending on a face
        }
        ASSERT_EQ(g.MakeIntersectingBlockList(list, p1, p2), GXOK);
        bool unique;
        const std::set<Blk> got = FlatToSet(list, unique);
        EXPECT_TRUE(unique);
        ExpectCandidates(
            g, got,
            [&](int x, int y, int z) {
                GxVec3 lo, hi;
                BlockBox(g, x, y, z, 1e-9, lo, hi);
                return ConvexMeetsBox({p1, p2}, lo, hi);
            },
            [](int, int, int) { return true; }, t);
    }
}

TEST(GxLattice3d, PolygonAndPlaneBlocksAgainstBruteForce)
{
    // Random triangles over 4 x 4 x 4 blocks of edge size from at.
    const auto checkTriangles = [](const GxVec3 &at, double size, std::mt19937 &rng) {
        Grid grid;
        ASSERT_EQ(grid.Create(4, 4, 4, at, at + size * GxVec3(4, 4, 4)), GXOK);
        std::uniform_real_distribution<double> v(-0.5, 4.5);
        for (int t = 0; t < 200; ++t) {
            const GxVec3 tri[3] = {at + size * GxVec3(v(rng), v(rng), v(rng)),
                                   at + size * GxVec3(v(rng), v(rng), v(rng)),
                                   at + size * GxVec3(v(rng), v(rng), v(rng))};
            const std::vector<GxVec3> pts(tri, tri + 3);
            GxArray<GxVec3i, 1> list;
            ASSERT_EQ(grid.MakeIntersectingBlockListPolygon(list, 3, tri), GXOK);
            std::set<Blk> got;
            for (long i = 0; i < list.GetN(); ++i) {
                EXPECT_TRUE(got.insert(Blk(list[i].x(), list[i].y(), list[i].z())).second);
            }
            const auto meets = [&](double shrink) {
                return [&, shrink](int x, int y, int z) {
                    GxVec3 lo, hi;
                    BlockBox(grid, x, y, z, shrink, lo, hi);
                    return ConvexMeetsBox(pts, lo, hi);
                };
            };
            // Blocks within the tolerance of the triangle may be listed too.
            ExpectCandidates(grid, got, meets(1e-9 * size), meets(-std::max(1e-4 * size, 2.0 * GxTolerance)), t);
            const GxArray<GxVec3i, 1> copy = grid.GetIntersectingBlockListPolygon(3, tri);
            EXPECT_EQ(copy.GetN(), list.GetN());
        }
    };
    std::mt19937 rng(5);
    checkTriangles(GxVec3(0, 0, 0), 1.0, rng);
    // Blocks of edge 1e-3 far from the origin: the triangles' areas lie below
    // GxTolerance.
    std::mt19937 rngSmall(6);
    checkTriangles(GxVec3(1e3, -2e3, 3e3), 1e-3, rngSmall);

    Grid g;
    ASSERT_EQ(g.Create(4, 4, 4, GxVec3(0, 0, 0), GxVec3(4, 4, 4)), GXOK);
    std::uniform_real_distribution<double> u(-0.5, 4.5);

    // Random planes: every block the plane cuts is listed, and only blocks
    // near it (the first layer also when the plane passes less than a block
    // below the grid: heights are truncated toward zero).
    std::uniform_real_distribution<double> un(-1.0, 1.0);
    for (int t = 0; t < 200; ++t) {
        GxVec3 nrm(un(rng), un(rng), un(rng));
        if (t % 4 == 0) {
            nrm = GxVec3(0.0, un(rng) * 1e-3, 1.0); // nearly level
        }
        const GxPlane pln(GxVec3(u(rng), u(rng), u(rng)), nrm);
        GxArray<unsigned int, 64> flat;
        ASSERT_EQ(g.MakeIntersectingBlockListPlane(flat, 0, 0, 0, 3, 3, 3, pln), GXOK);
        bool unique;
        const std::set<Blk> got = FlatToSet(flat, unique);
        EXPECT_TRUE(unique);
        // Whether the plane passes through the block's box, shrunk or grown
        // (grown also by a block below).
        const auto cuts = [&](bool shrunk) {
            return [&, shrunk](int x, int y, int z) {
                GxVec3 bl, bh;
                BlockBox(g, x, y, z, shrunk ? 1e-9 : -1e-4, bl, bh);
                if (!shrunk) {
                    bl = bl - GxVec3(1.0, 1.0, 1.0);
                }
                double lo = 1e300, hi = -1e300;
                for (int c = 0; c < 8; ++c) {
                    const GxVec3 q(c & 1 ? bh.x() : bl.x(), c & 2 ? bh.y() : bl.y(), c & 4 ? bh.z() : bl.z());
                    const double d = (q - pln.GetOrigin()) * pln.GetNormal();
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
                return shrunk ? (lo < 0.0 && hi > 0.0) : (lo <= 0.0 && hi >= 0.0);
            };
        };
        ExpectCandidates(g, got, cuts(true), cuts(false), t);
    }

    // The plane z = 1 lists both layers beside it in every column.
    GxArray<unsigned int, 64> flat;
    ASSERT_EQ(g.MakeIntersectingBlockListPlane(flat, 3, 3, 0, 0, 0, 3, GxPlane(GxVec3(0, 0, 1), GxVec3(0, 0, 1))),
              GXOK);
    bool unique;
    const std::set<Blk> layer = FlatToSet(flat, unique);
    EXPECT_TRUE(unique);
    EXPECT_EQ(layer.size(), 32u);
    for (const Blk &b : layer) {
        EXPECT_LE(std::get<2>(b), 1);
    }
    // A plane whose normal is too short to give heights: whole columns.
    ASSERT_EQ(g.MakeIntersectingBlockListPlane(flat, 0, 0, 0, 1, 1, 3, GxPlane(GxVec3(0, 0, 1), GxVec3(0, 0, 1e-6))),
              GXOK);
    EXPECT_EQ(FlatToSet(flat, unique).size(), 16u);
    EXPECT_TRUE(unique);
    // A degenerate polygon (a sliver on one line) goes the edge path.
    const GxVec3 line[3] = {GxVec3(0.5, 0.5, 0.5), GxVec3(2.5, 0.5, 0.5), GxVec3(1.5, 0.5, 0.5)};
    flat.Resize(0);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = g.MakePotentiallyIntersectingBlockListPolygon(flat, 3, line); });
    ASSERT_EQ(res, GXOK);
    const std::set<Blk> edgeBlocks = FlatToSet(flat, unique);
    EXPECT_TRUE(unique);
    // (The walk of each edge runs on by less than a block past its end.)
    EXPECT_EQ(edgeBlocks, (std::set<Blk>{Blk(0, 0, 0), Blk(1, 0, 0), Blk(2, 0, 0), Blk(3, 0, 0)}));
}

// ---------------------------------------------------------------------------
// The lattice object and registration

TEST(GxShellLattice, NewLatticeAndSwitches)
{
    OpenLattice ltc;
    EXPECT_EQ(ltc.GetSubLattice(), nullptr);
    for (int r : ltc.subLatticeRange) {
        EXPECT_EQ(r, -1);
    }
    EXPECT_EQ(ltc.blocks, nullptr);
    EXPECT_EQ(ltc.GetShell(), nullptr);
    EXPECT_EQ(ltc.enablePlgToCellTable, GXTRUE);
    EXPECT_EQ(ltc.enableInsideOutsideInfo, GXTRUE);
    EXPECT_EQ(ltc.hashSize, 256);
    EXPECT_STREQ(ltc.GetPlgToCellTable().tableLabel, "PlgToLtcCell");
    EXPECT_EQ(ltc.GetPlgToCellTable().hashSize, 256);
    ltc.DisablePolygonToCellHashTable();
    EXPECT_EQ(ltc.GetPlgToCellTable().hashSize, 1);
    ltc.CleanUp();
    EXPECT_EQ(ltc.enablePlgToCellTable, GXFALSE);
}

TEST(GxShellLattice, VisitMarksNeedNoTable)
{
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    GxShellLattice ltc(16);
    const GxShellPolygonHandle a = shl.FindNextPolygon(GxShellPolygonHandle());
    const GxShellPolygonHandle b = shl.FindNextPolygon(a);
    ltc.BeginPolygonVisit();
    EXPECT_EQ(ltc.VisitPolygon(a), GXTRUE);
    EXPECT_EQ(ltc.VisitPolygon(a), GXFALSE);
    EXPECT_EQ(ltc.VisitPolygon(b), GXTRUE);
    EXPECT_EQ(ltc.VisitPolygon(GxShellPolygonHandle()), GXTRUE);
    EXPECT_EQ(ltc.VisitPolygon(GxShellPolygonHandle()), GXFALSE);
    ltc.BeginPolygonVisit();
    EXPECT_EQ(ltc.VisitPolygon(a), GXTRUE);
    EXPECT_EQ(ltc.VisitPolygon(GxShellPolygonHandle()), GXTRUE);
}

TEST(GxShellLattice, RegistersEveryPolygonInEveryBlockItMeets)
{
    GxShell shl;
    AddBox(shl, GxVec3(0.1, -0.3, 2), GxVec3(1.3, 0.7, 2.9));
    AddBox(shl, GxVec3(0.5, 0.1, 2.2), GxVec3(0.9, 0.3, 2.4));
    OpenLattice ltc;
    GXRESULT res = GXERR;
    const std::string out = CapturedStdout([&] { res = ltc.SetDomain(shl, 5, 4, 6); });
    ASSERT_EQ(res, GXOK);
    EXPECT_NE(out.find("Set Vertices\n"), std::string::npos);
    EXPECT_NE(out.find("Setting Polygons\n"), std::string::npos);
    ExpectCompleteRegistration(ltc, shl);

    // Every vertex in the block holding it.
    long nVertex = 0;
    for (int z = 0; z <= 6; ++z) {
        for (int y = 0; y <= 4; ++y) {
            for (int x = 0; x <= 5; ++x) {
                const GxShellLatticeElem *cell = ltc.GetBlock(x, y, z);
                if (x == 5 || y == 4 || z == 6) {
                    EXPECT_EQ(cell->side, BOUNDARY);
                    EXPECT_EQ(cell->plgList.GetN(), 0);
                }
                for (long i = 0; i < cell->vtxList.GetN(); ++i) {
                    int bx, by, bz;
                    ASSERT_EQ(ltc.GetBlockIndex(bx, by, bz, shl.GetVertexPosition(cell->vtxList[i])), GXOK);
                    EXPECT_EQ(std::make_tuple(bx, by, bz), std::make_tuple(x, y, z));
                    ++nVertex;
                }
            }
        }
    }
    EXPECT_EQ(nVertex, 16);

    // The polygon-to-cell table names every registration with its position.
    EXPECT_EQ(ltc.plgToCellTableBuilt, GXFALSE);
    const GxShellLatticePlgToCellTable &table = ltc.GetPlgToCellTable();
    long nValue = 0;
    for (GxShellPolygonHandle plHd : shl.AllPolygon()) {
        const unsigned int key = shl.GetSearchKey(plHd);
        const auto *values = table.FindElement(1, &key);
        ASSERT_NE(values, nullptr);
        for (long i = 0; i < values->GetN(); ++i) {
            const GxFixedLengthArray<int, 4> &v = (*values)[i];
            EXPECT_EQ(ltc.GetBlock(v[0], v[1], v[2])->plgList[v[3]], plHd);
            if (i > 0) { // z, then y, then x order
                const GxFixedLengthArray<int, 4> &w = (*values)[i - 1];
                EXPECT_LT(std::make_tuple(w[2], w[1], w[0]), std::make_tuple(v[2], v[1], v[0]));
            }
            ++nValue;
        }
    }
    EXPECT_EQ(table.nElem, nValue);
    // Once read, later registrations go into the table at once.
    const GxShellPolygonHandle first = shl.FindNextPolygon(GxShellPolygonHandle());
    ASSERT_EQ(ltc.AddPolygon(first), GXOK);
    EXPECT_GT(ltc.GetPlgToCellTable().nElem, nValue);

    // With the table off, the cells are still filled.
    OpenLattice off;
    off.DisablePolygonToCellHashTable();
    res = GXERR;
    CapturedStdout([&] { res = off.SetDomain(shl, 5, 4, 6); });
    ASSERT_EQ(res, GXOK);
    ExpectCompleteRegistration(off, shl);
    EXPECT_EQ(off.GetPlgToCellTable().nElem, 0);
}

TEST(GxShellLattice, CubesGetCountsAndMargin)
{
    struct Case {
        double edge;
        long nCell;
        int n;
        double low, block;
    };
    const Case cases[] = {{1, 13, 2, -0.02, 0.52}, {10, 1000, 10, -0.2, 1.04}};
    for (const Case &c : cases) {
        GxShell shl;
        AddBox(shl, GxVec3(0, 0, 0), GxVec3(c.edge, c.edge, c.edge));
        GxShellLattice ltc(256);
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = ltc.PrepareLattice(shl, c.nCell); });
        ASSERT_EQ(res, GXOK);
        EXPECT_EQ(Blk(ltc.GetNumBlockX(), ltc.GetNumBlockY(), ltc.GetNumBlockZ()), Blk(c.n, c.n, c.n));
        ExpectVec(ltc.GetMin(), c.low, c.low, c.low);
        ExpectVec(ltc.GetBlockDimension(), c.block, c.block, c.block);
    }
}

// Boxes whose blocks fit a whole number of times along every axis: the
// counts are those whole numbers at every scale (a cube root rounded either
// way must not cut one block off), and the grid scales with the box.
TEST(GxShellLattice, WholeCountsAtEveryScale)
{
    struct Case {
        GxVec3 edge;
        long nCell;
        Blk n;
    };
    const Case cases[] = {{GxVec3(2, 2, 2), 1000, Blk(10, 10, 10)},
                          {GxVec3(2, 4, 6), 384, Blk(4, 8, 12)},
                          {GxVec3(0.3, 0.6, 1.5), 270, Blk(3, 6, 15)}};
    for (const Case &c : cases) {
        ExpectSameAtScale(c.edge.Txt("%g %g %g"), [&c](GxScaleAnswer &a) {
            GxShell shl;
            AddBox(shl, GxVec3(0, 0, 0), a.Scaled(c.edge));
            GxShellLattice ltc(256);
            GXRESULT res = GXERR;
            CapturedStdout([&] { res = ltc.SetDomain(shl, c.nCell); });
            const Blk n(ltc.GetNumBlockX(), ltc.GetNumBlockY(), ltc.GetNumBlockZ());
            EXPECT_EQ(n, c.n) << "scaled by " << a.s;
            a.Add(res);
            a.Add(std::get<0>(n));
            a.Add(std::get<1>(n));
            a.Add(std::get<2>(n));
            a.AddPoint(ltc.GetMin());
            a.AddPoint(ltc.GetBlockDimension());
            a.Add(ltc.GetNumCellMarkedAsInsideOrOutside());
        });
    }
}

TEST(GxShellLattice, FlatAndTinyMeshesStayWithinTheBudget)
{
    // A flat terrain: the old rule cut it into far more blocks than cells
    // asked for; now about nCell blocks, all polygons registered.
    {
        GxShell shl;
        AddTerrain(shl, 20, 1000.0, 0.0);
        GxShellLattice ltc(256);
        CapturedStdout([&] { ltc.SetDomain(shl, shl.GetNumPolygon() + 1); });
        const double blocks = static_cast<double>(ltc.GetNumBlockX()) * ltc.GetNumBlockY() * ltc.GetNumBlockZ();
        EXPECT_LE(blocks, 4.0 * (shl.GetNumPolygon() + 1));
        EXPECT_GE(ltc.GetNumBlockX(), 20);
        ExpectCompleteRegistration(ltc, shl);
    }
    // A nearly flat one, thinner than a block, and a mesh of micrometres:
    // one block on the thin axis, more than one on the others.
    GxShell thin, tiny;
    AddTerrain(thin, 20, 1000.0, 0.01);
    AddBox(tiny, GxVec3(0, 0, 0), GxVec3(2e-6, 2e-6, 2e-6));
    const std::pair<const GxShell *, Blk> sized[] = {{&thin, Blk(28, 28, 1)}, {&tiny, Blk(2, 2, 2)}};
    for (const auto &c : sized) {
        GxShellLattice ltc(256);
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = ltc.PrepareLattice(*c.first, c.first->GetNumPolygon() + 1); });
        ASSERT_EQ(res, GXOK);
        EXPECT_EQ(Blk(ltc.GetNumBlockX(), ltc.GetNumBlockY(), ltc.GetNumBlockZ()), c.second);
    }
    // A box thinner than twice the tolerance around flat polygons: every
    // polygon is still registered (they used to be left out, with GXOK).
    {
        GxShell shl;
        AddTerrain(shl, 4, 10.0, 0.0);
        OpenLattice ltc;
        ltc.DisableInsideOutsideInfo();
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = ltc.SetDomain(shl, GxVec3(-0.5, -0.5, -5e-6), GxVec3(10.5, 10.5, 5e-6), 4, 4, 1); });
        ASSERT_EQ(res, GXOK);
        ExpectCompleteRegistration(ltc, shl);
        const GxShellPolygonHandle p = shl.FindNextPolygon(GxShellPolygonHandle());
        const unsigned int key = shl.GetSearchKey(p);
        EXPECT_NE(ltc.GetPlgToCellTable().FindElement(1, &key), nullptr);
    }
}

TEST(GxShellLattice, UnregistrablePolygonIsReported)
{
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GxVec3 bad[3] = {GxVec3(0.2, 0.2, 0.5), GxVec3(0.8, 0.2, 0.5), GxVec3(0.5, nan, 0.5)};
    shl.AddPolygonVertexH(3, bad);
    GxShellLattice ltc(256);
    ltc.SetIsSubLattice(GXTRUE); // the NaN vertex itself is skipped
    GXRESULT r = GXOK;
    const std::string out =
        CapturedStdout([&] { r = ltc.SetDomain(shl, GxVec3(-1, -1, -1), GxVec3(2, 2, 2), 3, 3, 3); });
    EXPECT_EQ(r, GXERR);
    EXPECT_NE(out.find("GxShellLattice::SetDomain()\n  Cannot add polygon\n"), std::string::npos);
    EXPECT_NE(out.find("SetDomain\n  Cannot create lattice\n"), std::string::npos);
}

TEST(GxShellLattice, VertexOnTheMaxFace)
{
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    {
        GxShellLattice ltc(256);
        GXRESULT res = GXOK;
        const std::string out =
            CapturedStdout([&] { res = ltc.SetDomain(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1), 2, 2, 2); });
        EXPECT_EQ(res, GXERR);
        EXPECT_NE(out.find("GxShellLattice::SetDomain()\n  Cannot add vertex\nBbx   0.000000   0.000000   0.000000"
                           "   1.000000   1.000000   1.000000\nVtx   1.000000   0.000000   0.000000\n"),
                  std::string::npos)
            << out;
    }
    {
        GxShellLattice ltc(256);
        ltc.SetIsSubLattice(GXTRUE);
        ltc.DisableInsideOutsideInfo();
        GXRESULT res = GXERR;
        CapturedStdout([&] { res = ltc.SetDomain(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1), 2, 2, 2); });
        EXPECT_EQ(res, GXOK);
        ExpectCompleteRegistration(ltc, shl);
    }
}

// A lattice is set over a model only where its coordinates resolve the
// tolerance; there a ray down onto the top face finds it. Anywhere else the
// lattice is refused and keeps the grid it had: over a corner at -inf the
// half-open vertex test let the corner through and the rays missed the
// intact bottom face, over a 1e16 cube the hits went wrong.
TEST(GxShellLattice, ExtremeModelsAreSetRightOrRefused)
{
    GxShell unit;
    AddTestCube(unit);
    for (const ExtremeModel &m : ExtremeModels()) {
        SCOPED_TRACE(m.name);
        GxShellLattice ltc(256);
        CapturedStdout([&] { ASSERT_EQ(ltc.SetDomain(unit, 13), GXOK); });
        GxShell shl;
        AddExtremeModel(shl, m);
        GXRESULT r = GXERR;
        const std::string out = CapturedStdout([&] { r = ltc.SetDomain(shl, 13); });
        EXPECT_EQ(r, m.resolves ? GXOK : GXERR);
        if (!m.resolves) {
            const char *why = m.Finite() ? "where doubles lie further apart than the tolerance" : "not a finite number";
            EXPECT_NE(out.find(std::string("GxShellLattice::SetDomain()\n  ")), std::string::npos) << out;
            EXPECT_NE(out.find(why), std::string::npos) << out;
        }
        // The model's top face, or the unit cube's when the lattice kept it.
        const double s = m.resolves ? m.size : 1.0;
        EXPECT_EQ(ltc.GetShell(), m.resolves ? &shl : &unit);
        GxShellPolygonHandle hit;
        GxVec3 at;
        ASSERT_EQ(ltc.FindFirstIntersection(hit, at, GxVec3(0.3 * s, 0.4 * s, 2 * s), GxVec3(0, 0, -s),
                                            GxShellPolygonHandle()),
                  GXOK);
        EXPECT_NE(hit, GxShellPolygonHandle());
        ExpectVec(at, 0.3 * s, 0.4 * s, s, 1e-12 * s);
    }
}

// ---------------------------------------------------------------------------
// Classification

TEST(GxShellLattice, FloodFillIsIterative)
{
    GxShell empty;
    GxShellLattice ltc(256);
    ltc.DisableInsideOutsideInfo();
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = ltc.SetDomain(empty, GxVec3(0, 0, 0), GxVec3(100, 100, 1), 100, 100, 1); });
    ASSERT_EQ(res, GXOK);
    EXPECT_EQ(ltc.GetNumCellMarkedAsInsideOrOutside(), 0);
    // An undecided side fills nothing, also by recursion (which would
    // otherwise branch six ways at every step).
    EXPECT_EQ(ltc.RecursivelyFillUndeterminedBlock(5, 5, 0, UNKNOWNSIDE, 64), GXOK);
    EXPECT_EQ(ltc.FillUndeterminedBlock(5, 5, 0, UNKNOWNSIDE), GXOK);
    EXPECT_EQ(ltc.GetBlock(5, 5, 0)->side, UNKNOWNSIDE);
    ASSERT_EQ(ltc.FillUndeterminedBlock(50, 50, 0, INSIDE), GXOK);
    EXPECT_EQ(ltc.GetNumCellMarkedAsInsideOrOutside(), 10000);
    EXPECT_EQ(ltc.GetBlock(100, 0, 0)->side, BOUNDARY);
    EXPECT_EQ(ltc.GetBlock(99, 99, 0)->side, INSIDE);
}

TEST(GxShellLattice, EmptyLatticeAndRangesBeyondTheGrid)
{
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    GxShellLattice ltc(256);
    // No grid: every vertex is refused, nothing is touched.
    GXRESULT res = GXOK;
    const std::string out = CapturedStdout([&] { res = ltc.RegisterShell(shl); });
    EXPECT_EQ(res, GXERR);
    EXPECT_NE(out.find("  Cannot add vertex\n"), std::string::npos);
    GxShell empty;
    res = GXERR;
    CapturedStdout([&] { res = ltc.RegisterShell(empty); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(ltc.GetNumCellMarkedAsInsideOrOutside(), 0);

    res = GXERR;
    CapturedStdout([&] { res = ltc.SetDomain(shl, 2, 2, 2); });
    ASSERT_EQ(res, GXOK);
    EXPECT_EQ(ltc.FillUndeterminedBlockRange(shl, -50, -50, -50, 50, 50, 50, nullptr, nullptr), GXOK);
    GxArray<GxShellPolygonHandle, 16> list;
    EXPECT_EQ(ltc.MakeListOfPolygonsThatGoThroughTheBlockRegion(list, 50, 50, 50, -50, -50, -50), GXOK);
    EXPECT_EQ(list.GetN(), 12);
    EXPECT_EQ(ltc.MakeListOfPolygonsThatGoThroughTheBlockRegion(list, 5, 5, 5, 9, 9, 9), GXOK);
    EXPECT_EQ(list.GetN(), 0);
}

TEST(GxShellLattice, ParityRaysAndPrint)
{
    // A thin slab wall at x = 2.5 between cells 2 and 3 of a row of five.
    GxShell shl;
    AddBox(shl, GxVec3(2.45, 0.1, 0.1), GxVec3(2.55, 0.9, 0.9));
    GxShellLattice ltc(256);
    ltc.DisableInsideOutsideInfo();
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = ltc.SetDomain(shl, GxVec3(0, 0, 0), GxVec3(5, 1, 1), 5, 1, 1); });
    ASSERT_EQ(res, GXOK);
    ASSERT_EQ(ltc.GetBlock(2, 0, 0)->side, BOUNDARY);
    ltc.GetBlock(4, 0, 0)->side = OUTSIDE;
    // From cell 1 to cell 4 the segment crosses the slab twice: same side.
    EXPECT_EQ(ltc.ShootFiniteRay(GxVec3(1.5, 0.3, 0.6), 1, 0, 0, 4, 0, 0, OUTSIDE), OUTSIDE);
    // From inside the slab once: the other side.
    EXPECT_EQ(ltc.ShootFiniteRay(GxVec3(2.5, 0.3, 0.6), 2, 0, 0, 4, 0, 0, OUTSIDE), INSIDE);
    EXPECT_EQ(ltc.ShootFiniteRay(GxVec3(2.5, 0.3, 0.6), 2, 0, 0, 4, 0, 0, INSIDE), OUTSIDE);
    // Along the diagonal that splits each face into triangles: an edge,
    // not decisive.
    EXPECT_EQ(ltc.ShootFiniteRay(GxVec3(1.5, 0.3, 0.3), 1, 0, 0, 4, 0, 0, OUTSIDE), UNKNOWNSIDE);

    ltc.recordRay = GXTRUE;
    ltc.ShootFiniteRay(GxVec3(1.5, 0.3, 0.6), 1, 0, 0, 4, 0, 0, OUTSIDE);
    EXPECT_EQ(ltc.rayItscList.GetN(), 2);
    ExpectVec(ltc.rayTo, 4.5, 0.5, 0.5);

    ltc.FillUndeterminedBlock(0, 0, 0, INSIDE);
    EXPECT_EQ(CapturedStdout([&] { ltc.Print(); }), "Z=0\nIIBUO\n");
}

TEST(GxShellLattice, EmptyCellsAgreeWithTheShellsInsideTest)
{
    // A hollow box: a shell between two nested boxes, and a separate small
    // box beside it; regions inside, in the hole, outside, in the small box.
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(10, 10, 10));
    AddBox(shl, GxVec3(3.1, 3.2, 2.9), GxVec3(7.3, 6.8, 7.1));
    AddBox(shl, GxVec3(11.5, 1, 1), GxVec3(14.5, 4.2, 3.7));
    GxShellLattice ltc(256);
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = ltc.SetDomain(shl, 3000); });
    ASSERT_EQ(res, GXOK);
    long inside = 0, outside = 0;
    for (int z = 0; z < ltc.GetNumBlockZ(); ++z) {
        for (int y = 0; y < ltc.GetNumBlockY(); ++y) {
            for (int x = 0; x < ltc.GetNumBlockX(); ++x) {
                const GxShellLatticeElem *cell = ltc.GetBlock(x, y, z);
                if (cell->plgList.GetN() > 0) {
                    EXPECT_EQ(cell->side, BOUNDARY);
                    continue;
                }
                GxVec3 lo, hi;
                ltc.GetBlockRange(lo, hi, x, y, z);
                const GXSIDE expected = shl.CheckInsideSolid((lo + hi) / 2.0, nullptr, nullptr, GXFALSE);
                EXPECT_EQ(cell->side, expected) << x << " " << y << " " << z;
                inside += cell->side == INSIDE ? 1 : 0;
                outside += cell->side == OUTSIDE ? 1 : 0;
            }
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 50);
    EXPECT_EQ(ltc.GetNumCellMarkedAsInsideOrOutside(), inside + outside);
}

// The unit cube at 1000 cells: 10 blocks a side, the faces in the outer
// blocks, so every decided block is inside. Beside an edge, on the diagonal
// plane through it, the nearest decided blocks lie on that plane and every
// parity ray to them meets the edge; the faces of a ring overlap, so the
// inside test met each of them up to three times and gave up after ten such
// failures, before its first ray out of the grid. Each point off the
// surface is decided, at once and silently, and the self-diagnostic, which
// samples every boundary block, finds no bad point.
TEST(GxShellLattice, CleanCubeDecidesBesideEveryEdge)
{
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    GxShellLattice ltc(256);
    CapturedStdout([&] { ltc.SetDomain(shl, 1000); });
    ASSERT_EQ(ltc.GetNumBlockX(), 10);
    const struct {
        GxVec3 p;
        GXSIDE want;
    } cases[] = {
        {GxVec3(1.005, 1.005, 0.5), OUTSIDE},   {GxVec3(-0.005, -0.005, 0.5), OUTSIDE},
        {GxVec3(0.5, 1.005, 1.005), OUTSIDE},   {GxVec3(1.005, 0.5, -0.005), OUTSIDE},
        {GxVec3(1.005, 1.005, 1.005), OUTSIDE}, {GxVec3(0.995, 0.995, 0.5), INSIDE},
        {GxVec3(0.005, 0.995, 0.005), INSIDE},
    };
    for (const auto &c : cases) {
        GXSIDE side = UNKNOWNSIDE;
        const std::string out = CapturedStdout([&] { side = ltc.CheckInsideSolid(c.p, GXFALSE); });
        EXPECT_EQ(side, c.want) << c.p.Txt("%g %g %g");
        EXPECT_EQ(out, "") << c.p.Txt("%g %g %g");
    }
    GxArray<GxVec3, 1> bad;
    GXRESULT res = GXERR;
    CapturedStdout([&] { res = ltc.SelfDiagnostic(bad); });
    EXPECT_EQ(res, GXOK);
    EXPECT_EQ(bad.GetN(), 0);
}

TEST(GxShellLattice, CubeIsRebuiltWhenNothingCanBeClassified)
{
    GxShell shl;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    GxShellLattice ltc(256);
    GXRESULT res = GXERR;
    const std::string out = CapturedStdout([&] { res = ltc.SetDomain(shl, shl.GetNumPolygon() + 1); });
    ASSERT_EQ(res, GXOK);
    EXPECT_NE(out.find("Re-creating with increased lattice size.\n"), std::string::npos);
    ASSERT_EQ(ltc.GetNumBlockX(), 4);
    ASSERT_EQ(ltc.GetNumBlockZ(), 4);
    ExpectVec(ltc.GetMin(), -0.54, -0.54, -0.54);
    long boundary = 0;
    for (int z = 0; z < 4; ++z) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const bool middle = x >= 1 && x <= 2 && y >= 1 && y <= 2 && z >= 1 && z <= 2;
                EXPECT_EQ(ltc.GetBlock(x, y, z)->side, middle ? BOUNDARY : OUTSIDE);
                boundary += middle ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(boundary, 8);
    EXPECT_EQ(ltc.GetNumCellMarkedAsInsideOrOutside(), 56);

    // Without classification the rebuild always happens and leaves every
    // empty cell undecided.
    GxShellLattice off(256);
    off.DisableInsideOutsideInfo();
    res = GXERR;
    const std::string offOut = CapturedStdout([&] { res = off.SetDomain(shl, shl.GetNumPolygon() + 1); });
    ASSERT_EQ(res, GXOK);
    EXPECT_NE(offOut.find("Re-creating with increased lattice size.\n"), std::string::npos);
    EXPECT_EQ(off.GetBlock(0, 0, 0)->side, UNKNOWNSIDE);
    EXPECT_EQ(off.GetNumCellMarkedAsInsideOrOutside(), 0);
}

namespace {

// The lattice as a text: its shell, counts, box, and every cell's side and
// list lengths.
std::string LatticeState(const GxShellLattice &l)
{
    char b[256];
    snprintf(b, sizeof b, "%p %ld %ld %ld %s %s\n", static_cast<const void *>(l.GetShell()), l.GetNumBlockX(),
             l.GetNumBlockY(), l.GetNumBlockZ(), l.GetMin().Txt("%.17g %.17g %.17g"),
             l.GetMax().Txt("%.17g %.17g %.17g"));
    std::string t = b;
    for (long z = 0; z <= l.GetNumBlockZ(); ++z) {
        for (long y = 0; y <= l.GetNumBlockY(); ++y) {
            for (long x = 0; x <= l.GetNumBlockX(); ++x) {
                const GxShellLatticeElem *c = l.GetBlock(x, y, z);
                if (!c) {
                    continue; // an empty lattice has no cells
                }
                t += std::to_string(c->side) + "/" + std::to_string(c->vtxList.GetN()) + "/" +
                     std::to_string(c->plgList.GetN()) + " ";
            }
        }
    }
    return t;
}

} // namespace

TEST(GxShellLattice, BadArgumentsAreRefusedAndChangeNothing)
{
    GxShell shl, other;
    AddBox(shl, GxVec3(0, 0, 0), GxVec3(1, 1, 1));
    AddBox(other, GxVec3(5, 5, 5), GxVec3(7, 7, 7));
    const GxShellPolygonHandle some[1] = {other.FindNextPolygon(GxShellPolygonHandle())};
    const GxVec3 lo(5, 5, 5), hi(7, 7, 7);
    // Each entry is refused; "grid" names the entries whose grid cannot be
    // allocated: they say so, and none of them allocates (they run in the
    // sanitizer build, whose allocator would stop the program instead).
    struct Case {
        const char *what;
        bool grid;
        std::function<GXRESULT(GxShellLattice &)> run;
    } cases[] = {
        {"100000^3 blocks", true, [&](GxShellLattice &l) { return l.SetDomain(other, 100000L, 100000L, 100000L); }},
        {"INT_MAX x 1 x 1 blocks", true,
         [&](GxShellLattice &l) { return l.SetDomain(other, lo, hi, INT_MAX, 1L, 1L); }},
        {"LONG_MAX cells", true, [&](GxShellLattice &l) { return l.SetDomain(other, LONG_MAX); }},
        {"subset, 100000^3 blocks", true,
         [&](GxShellLattice &l) { return l.SetDomain(other, 1, some, 100000L, 100000L, 100000L); }},
        {"begin, 100000^3 blocks", true,
         [&](GxShellLattice &l) { return l.BeginSetDomain(other, lo, hi, 100000L, 100000L, 100000L); }},
        {"no blocks", false, [&](GxShellLattice &l) { return l.SetDomain(other, 0L, 1L, 1L); }},
        {"subset, negative count", false, [&](GxShellLattice &l) { return l.SetDomain(other, -1, some, 2L, 2L, 2L); }},
        {"polygons, negative count", false, [&](GxShellLattice &l) { return l.SetDomain_Polygon(other, -1, some); }},
        {"polygons, no list", false, [&](GxShellLattice &l) { return l.SetDomain_Polygon(other, 2, nullptr); }},
    };
    for (const Case &k : cases) {
        for (bool live : {false, true}) {
            GxShellLattice l(256);
            if (live) {
                CapturedStdout([&] { ASSERT_EQ(l.SetDomain(shl, 27), GXOK); });
            }
            const std::string before = LatticeState(l);
            GXRESULT r = GXOK;
            const std::string printed = CapturedStdout([&] { r = k.run(l); });
            EXPECT_EQ(r, GXERR) << k.what << (live ? " (live)" : "");
            EXPECT_EQ(LatticeState(l), before) << k.what << (live ? " (live)" : "");
            if (k.grid) {
                EXPECT_NE(printed.find("GxLattice3d::Create()\n  Low memory warning!!\n"), std::string::npos)
                    << printed;
            }
        }
    }
}
