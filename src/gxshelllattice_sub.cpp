// gxshelllattice_sub.cpp -- the sub-lattice: finding a block range that
// holds a much larger share of the polygons than of the volume, and setting
// a finer lattice over exactly that range.
#include "gxshelllattice.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Percentage part * 100 / whole in 64 bits; 0 for no whole.
int Percent(long long part, long long whole)
{
    // The product is taken in 64 bits so that part * 100 cannot overflow int, and the result is
    // truncated: 7 of 9 gives 77.
    return whole > 0 ? static_cast<int>(part * 100 / whole) : 0;
}

// Number of blocks of an inclusive range.
long long RangeCells(int x0, int y0, int z0, int x1, int y1, int z1)
{
    // Both ends are inclusive: x from 2 to 4 counts 3 blocks.
    return static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1);
}

} // namespace

// Fills balance with quadruples x, y, z, count, one for each block, with the largest counts first.
GXRESULT GxShellLattice::MakeSortedCellPolygonBalance(GxArray<int, 1> &balance) const
{
    struct Entry {
        int x, y, z, n;
    };
    std::vector<Entry> entry;
    entry.reserve(static_cast<std::size_t>(nBlkX * nBlkY * nBlkZ));
    for (long x = 0; x < nBlkX; ++x) {
        for (long y = 0; y < nBlkY; ++y) {
            for (long z = 0; z < nBlkZ; ++z) {
                // Every block of the grid is dereferenced here, so each one must exist.
                entry.push_back(Entry{static_cast<int>(x), static_cast<int>(y), static_cast<int>(z),
                                      static_cast<int>(GetBlock(x, y, z)->plgList.GetN())});
            }
        }
    }
    // The sort is ascending and stable, and it is read in reverse below, so blocks with equal
    // counts come out in the reverse of the x, y, z scan order.
    std::stable_sort(entry.begin(), entry.end(), [](const Entry &a, const Entry &b) { return a.n < b.n; });
    balance.Resize(0);
    for (auto it = entry.rbegin(); it != entry.rend(); ++it) {
        const int item[4] = {it->x, it->y, it->z, it->n};
        balance.Add(4, item);
    }
    return GXOK;
}

GXRESULT GxShellLattice::CheckSubLatticeNecessity_SimpleCase(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1,
                                                             GxVec3 box[2], int &plgPct, int &volPct)
{
    // The box starts at the middle block (block 5 when nBlkX is 10), so the final box always
    // contains it as well as every occupied block.
    x0 = x1 = static_cast<int>(nBlkX / 2);
    y0 = y1 = static_cast<int>(nBlkY / 2);
    z0 = z1 = static_cast<int>(nBlkZ / 2);
    for (int z = 0; z < nBlkZ; ++z) {
        for (int y = 0; y < nBlkY; ++y) {
            for (int x = 0; x < nBlkX; ++x) {
                if (GetBlock(x, y, z)->plgList.GetN() > 0) {
                    x0 = GxSmaller(x0, x), x1 = GxGreater(x1, x);
                    y0 = GxSmaller(y0, y), y1 = GxGreater(y1, y);
                    z0 = GxSmaller(z0, z), z1 = GxGreater(z1, z);
                }
            }
        }
    }
    // The outer layer of the occupied box is dropped. Original bounds 2..5 become 3..4 and go on,
    // while 2..4 becomes 3..3 and fails the strict test.
    ++x0, --x1, ++y0, --y1, ++z0, --z1;
    if (!(x0 < x1 && y0 < y1 && z0 < z1)) {
        return GXERR;
    }
    // Sum of the polygon counts over the cells of a box.
    auto sum = [this](int xa, int ya, int za, int xb, int yb, int zb) {
        long s = 0;
        for (int x = xa; x <= xb; ++x) {
            for (int y = ya; y <= yb; ++y) {
                for (int z = za; z <= zb; ++z) {
                    s += GetBlock(x, y, z)->plgList.GetN();
                }
            }
        }
        return s;
    };
    // Empty faces are peeled off until none is left. Each side shrinks only while lo < hi, so the
    // box never gets thinner than one block.
    for (bool changed = true; changed;) {
        changed = false;
        // s1 is summed before x0 may move; both faces are tested against the same y and z extent.
        long s0 = sum(x0, y0, z0, x0, y1, z1), s1 = sum(x1, y0, z0, x1, y1, z1);
        if (s0 == 0 && x0 < x1) {
            ++x0, changed = true;
        }
        if (s1 == 0 && x0 < x1) {
            --x1, changed = true;
        }
        s0 = sum(x0, y0, z0, x1, y0, z1), s1 = sum(x0, y1, z0, x1, y1, z1);
        if (s0 == 0 && y0 < y1) {
            ++y0, changed = true;
        }
        if (s1 == 0 && y0 < y1) {
            --y1, changed = true;
        }
        s0 = sum(x0, y0, z0, x1, y1, z0), s1 = sum(x0, y0, z1, x1, y1, z1);
        if (s0 == 0 && z0 < z1) {
            ++z0, changed = true;
        }
        if (s1 == 0 && z0 < z1) {
            --z1, changed = true;
        }
    }
    // A lower bound of 1 snaps to 0, and an upper bound of n-2 snaps to n-1, so no one-block strip
    // is left out at the grid's edge.
    x0 = x0 == 1 ? 0 : x0, y0 = y0 == 1 ? 0 : y0, z0 = z0 == 1 ? 0 : z0;
    x1 = x1 == nBlkX - 2 ? static_cast<int>(nBlkX - 1) : x1;
    y1 = y1 == nBlkY - 2 ? static_cast<int>(nBlkY - 1) : y1;
    z1 = z1 == nBlkZ - 2 ? static_cast<int>(nBlkZ - 1) : z1;
    // The range is then widened by one block on each side, within the grid: x0 = 3 becomes 2, and
    // x0 = 1 has already become 0 and stays there.
    x0 = x0 > 0 ? x0 - 1 : x0, y0 = y0 > 0 ? y0 - 1 : y0, z0 = z0 > 0 ? z0 - 1 : z0;
    x1 = x1 < nBlkX - 1 ? x1 + 1 : x1, y1 = y1 < nBlkY - 1 ? y1 + 1 : y1, z1 = z1 < nBlkZ - 1 ? z1 + 1 : z1;

    GxArray<GxShellPolygonHandle, 16> inRange;
    MakeListOfPolygonsThatGoThroughTheBlockRegion(inRange, x0, y0, z0, x1, y1, z1);
    // With no shell the polygon share is 0%.
    plgPct = Percent(inRange.GetN(), shl ? shl->GetNumPolygon() : 0);
    volPct = Percent(RangeCells(x0, y0, z0, x1, y1, z1), static_cast<long long>(nBlkX) * nBlkY * nBlkZ);
    GxPrintf("Sub-Lattice Simple Test\n");
    GxPrintf("%d%% of polygons are concentrated in %d%% of the bounding volume.\n", plgPct, volPct);
    // The polygons must be far more concentrated than the volume: a volume share of 10% needs more
    // than 75% of the polygons, and 0% needs more than 25%.
    if (plgPct > volPct * 5 + 25) {
        GetGridPosition(box[0], x0, y0, z0);
        // The upper corner is the grid position just past the last block, hence the + 1.
        GetGridPosition(box[1], x1 + 1, y1 + 1, z1 + 1);
        return GXOK;
    }
    // On failure the range and percentages keep the values computed above.
    return GXERR;
}

GXRESULT GxShellLattice::CheckSubLatticeNecessity(int &x0, int &y0, int &z0, int &x1, int &y1, int &z1, GxVec3 box[2],
                                                  int &plgPct, int &volPct)
{
    if (CheckSubLatticeNecessity_SimpleCase(x0, y0, z0, x1, y1, z1, box, plgPct, volPct) == GXOK) {
        return GXOK;
    }
    GxArray<int, 1> balance;
    MakeSortedCellPolygonBalance(balance);
    long nCellUsed = 0;
    long long total = 0;
    // The list is sorted with the largest counts first, so this stops at the first empty block;
    // nCellUsed is the number of occupied blocks and total is the sum of their counts.
    for (; nCellUsed * 4 < balance.GetN() && balance[nCellUsed * 4 + 3] > 0; ++nCellUsed) {
        total += balance[nCellUsed * 4 + 3];
    }
    if (total < 1) {
        plgPct = volPct = 0;
        return GXERR;
    }
    const long long nAll = static_cast<long long>(nBlkX) * nBlkY * nBlkZ;
    // The box is seeded with the fullest block and grown greedily over the next fullest.
    x0 = x1 = balance[0], y0 = y1 = balance[1], z0 = z1 = balance[2];
    long long s = balance[3], k = 1;
    for (long c = 1; c < nCellUsed; ++c) {
        const int *e = &balance[c * 4];
        const int cx0 = GxSmaller(x0, e[0]), cx1 = GxGreater(x1, e[0]);
        const int cy0 = GxSmaller(y0, e[1]), cy1 = GxGreater(y1, e[1]);
        const int cz0 = GxSmaller(z0, e[2]), cz1 = GxGreater(z1, e[2]);
        const long long v = RangeCells(cx0, cy0, cz0, cx1, cy1, cz1);
        // The box may cover at most a tenth of the grid: a 20x20x20 grid has 8000 blocks, so the
        // limit is 800.
        if (v > nAll / 10) {
            printf("Exceeds 10%% of # of total cells (%d,%d)\n", static_cast<int>(nAll / 10), static_cast<int>(v));
            break;
        }
        // The average uses integer division: with counts 50 and 30 already taken the average is 40
        // and the limit is 4, so a block holding 3 ends the growth.
        if (e[3] < (s / k) / 10) {
            GxPrintf("Drop below 10%% of average (%d)\n", static_cast<int>((s / k) / 10));
            break;
        }
        x0 = cx0, x1 = cx1, y0 = cy0, y1 = cy1, z0 = cz0, z1 = cz1;
        s += e[3];
        ++k;
    }
    GxPrintf("Range (%d %d %d)-(%d %d %d)\n", x0, y0, z0, x1, y1, z1);
    const long long v = RangeCells(x0, y0, z0, x1, y1, z1);
    // When the grid has fewer than 10 blocks, nAll / 10 is 0 and every range is rejected.
    if (v >= nAll / 10) {
        plgPct = volPct = 0;
        return GXERR;
    }
    GxArray<GxShellPolygonHandle, 16> inRange;
    MakeListOfPolygonsThatGoThroughTheBlockRegion(inRange, x0, y0, z0, x1, y1, z1);
    plgPct = Percent(inRange.GetN(), shl ? shl->GetNumPolygon() : 0);
    volPct = Percent(v, nAll);
    GxPrintf("%d%% of polygons are concentrated in %d%% of the bounding volume.\n", plgPct, volPct);
    if (plgPct > volPct * 5 + 25) {
        GetGridPosition(box[0], x0, y0, z0);
        GetGridPosition(box[1], x1 + 1, y1 + 1, z1 + 1);
        return GXOK;
    }
    // Unlike the simple case, a rejection here clears both percentages.
    plgPct = volPct = 0;
    return GXERR;
}

GXRESULT GxShellLattice::MakeSubLattice(int nCell)
{
    int x0, y0, z0, x1, y1, z1, plgPct, volPct;
    GxVec3 box[2];
    if (!shl || CheckSubLatticeNecessity(x0, y0, z0, x1, y1, z1, box, plgPct, volPct) != GXOK) {
        return GXERR;
    }
    int nx, ny, nz;
    // A block count below 1 is taken as 1.
    CalculateNxNyNzFromNCell(nx, ny, nz, box[0], box[1], nCell < 1 ? 1 : nCell);
    // Any existing sub-lattice is dropped before the new one is made.
    DropSubLattice();
    subLattice = new GxShellLattice(hashSize);
    const int range[6] = {x0, y0, z0, x1, y1, z1};
    // The range is kept in this lattice's block indices, while box holds the corner coordinates.
    std::copy(range, range + 6, subLatticeRange);
    // The options are copied before SetDomain, so the sub-lattice is built with the same tables
    // enabled.
    subLattice->enablePlgToCellTable = enablePlgToCellTable;
    subLattice->enableInsideOutsideInfo = enableInsideOutsideInfo;
    subLattice->isSubLattice = GXTRUE;
    // A sub-lattice that could not be set over its box must not stay: the
    // queries hand its blocks to it and would trust what it does not hold.
    if (subLattice->SetDomain(*shl, box[0], box[1], nx, ny, nz) != GXOK) {
        DropSubLattice();
        return GXERR;
    }
    return GXOK;
}
