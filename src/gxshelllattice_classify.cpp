// gxshelllattice_classify.cpp -- inside/outside classification of the
// lattice's empty cells: short parity rays to decided cells nearby, the
// shell's own inside test as the last resort, and the flood fill that
// spreads a decision over a whole empty region.
#include "gxshelllattice.h"
#include "gxshelllattice_internal.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The six directions of the flood fill, in the order they are tried.
const int fillDirection[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The sides a fill may give; UNKNOWNSIDE (or any other value) fills nothing.
bool Fills(GXSIDE side)
{
    return side == INSIDE || side == OUTSIDE || side == BOUNDARY;
}

bool Decided(GXSIDE side)
{
    return side == INSIDE || side == OUTSIDE;
}

// Whether the crossing c of a polygon's plane lies so far outside the
// polygon's kept box that GxCheckInsidePolygon3 answers OUTSIDE, silently.
// That test first compares c with every corner (BOUNDARY when within
// GxTolerance) and then answers OUTSIDE unless |c - cen| < r + GxTolerance,
// cen and r being the centre and half diagonal of the corners' box [a, b].
// The kept box [A, B] holds [a, b] (the corners are finite, see KeepPlane;
// a float box rounded outward), each side grown by at most 1.5 float ulps,
// below 2^-22 S with S the largest magnitude in play (plus a subnormal
// step). So with C and R the centre and half diagonal of [A, B]: r <= R,
// |cen - C| < 2^-22 S, and every corner lies within r of cen. When
// |c - C| > R + |tol| + 2^-20 (S + |tol|), then |c - cen| exceeds
// r + |tol| by more than 2^-21 (S + |tol|), which dwarfs the rounding of
// both computations (a few ulps of S + |tol|): the sphere test fails, and no
// corner is within |tol| of c. A box that is not finite proves nothing.
bool CrossingClearOfBox(const GxShellLatticePolygonBox &box, const GxVec3 &c)
{
    const double tol = std::fabs(GxTolerance);
    double s = tol, halfSq = 0.0, distSq = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double lo = box.lo[k], hi = box.hi[k];
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            return false;
        }
        s = GxGreatestOf(s, std::fabs(lo), std::fabs(hi));
        s = GxGreater(s, std::fabs(c[k]));
        const double half = (hi - lo) / 2.0, d = c[k] - (lo + hi) / 2.0;
        halfSq += half * half;
        distSq += d * d;
    }
    const double margin = std::sqrt(halfSq) + tol + std::ldexp(s + tol, -20) + 1e-30;
    return std::sqrt(distSq) > margin;
}

} // namespace

GXRESULT GxShellLattice::FillUndeterminedBlockRange(const GxShell &shell, int x0, int y0, int z0, int x1, int y1,
                                                    int z1, const GxShellPolygonStore *limitToThese,
                                                    const GxShellPolygonStore *exclude)
{
    // Cells outside 0..n do not exist; the loops stay on the grid.
    const long xl = GxGreater<long>(x0, 0), xh = GxSmaller<long>(x1, nBlkX);
    const long yl = GxGreater<long>(y0, 0), yh = GxSmaller<long>(y1, nBlkY);
    const long zl = GxGreater<long>(z0, 0), zh = GxSmaller<long>(z1, nBlkZ);
    for (long z = zl; z <= zh; ++z) {
        for (long y = yl; y <= yh; ++y) {
            for (long x = xl; x <= xh; ++x) {
                const GxShellLatticeElem *cell = GetBlock(x, y, z);
                if (!cell || cell->side != UNKNOWNSIDE) {
                    continue;
                }
                GxVec3 bmin, bmax;
                GetBlockRange(bmin, bmax, x, y, z);
                const GxVec3 centre = (bmin + bmax) / 2.0;
                GXSIDE side = UNKNOWNSIDE;
                for (int dx = -2; dx <= 2 && side == UNKNOWNSIDE; ++dx) {
                    for (int dy = -2; dy <= 2 && side == UNKNOWNSIDE; ++dy) {
                        for (int dz = -2; dz <= 2 && side == UNKNOWNSIDE; ++dz) {
                            if (dx == 0 && dy == 0 && dz == 0) {
                                continue;
                            }
                            const GxShellLatticeElem *nb = GetBlock(x + dx, y + dy, z + dz);
                            if (nb && Decided(nb->side)) {
                                side = ShootFiniteRay(centre, static_cast<int>(x), static_cast<int>(y),
                                                      static_cast<int>(z), static_cast<int>(x + dx),
                                                      static_cast<int>(y + dy), static_cast<int>(z + dz), nb->side);
                            }
                        }
                    }
                }
                if (side == UNKNOWNSIDE) {
                    side = shell.CheckInsideSolid(centre, limitToThese, exclude, GXFALSE);
                }
                FillUndeterminedBlock(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z), side);
            }
        }
    }
    return GXOK;
}

GXSIDE GxShellLattice::ShootFiniteRay(const GxVec3 &from, int bx0, int by0, int bz0, int bx1, int by1, int bz1,
                                      GXSIDE sideOfTarget) const
{
    // The candidates live in the lattice's scratch list, so that the inside
    // test, which shoots these rays, does not allocate per query.
    gxshelllattice_detail::Scratch &s = *scratch;
    GxArray<GxShellPolygonHandle, 16> &candidate = s.polygonList;
    if (!shl || MakeListOfPolygonsThatGoThroughTheBlockRegion(candidate, bx0, by0, bz0, bx1, by1, bz1) != GXOK) {
        return UNKNOWNSIDE;
    }
    GxVec3 bmin, bmax;
    GetBlockRange(bmin, bmax, bx1, by1, bz1);
    const GxVec3 to = (bmin + bmax) / 2.0;
    if (recordRay == GXTRUE) {
        rayFrom = from;
        rayTo = to;
    }
    int crossings = 0;
    GxArray<GxVec3, 16> pos;
    for (long i = 0; i < candidate.GetN(); ++i) {
        // With the polygon's plane kept, a segment that does not pass
        // through it is spared the corners: the test below, which fits that
        // same plane, finds no crossing then whatever it checks first. Nor
        // is a crossing that its inside test would put outside the polygon.
        const GxPlane *kept = s.KeptPlane(candidate[i]);
        GxVec3 through;
        if (kept) {
            if (kept->GetPenetration(through, from, to) != GXOK) {
                continue;
            }
            const std::size_t slot = static_cast<std::size_t>(candidate[i].GetRawIndex());
            if (slot < s.rayPolygonBox.size() && s.rayPolygonBox[slot].key != 0 &&
                CrossingClearOfBox(s.rayPolygonBox[slot], through)) {
                continue;
            }
        }
        if (shl->GetVertexListOfPolygon(pos, candidate[i]) != GXOK) {
            GxErrOut("GxShellLattice::ShootFiniteRay()\n");
            GxErrOut("  Cannot get polygon vertices\n");
            return UNKNOWNSIDE;
        }
        if (!kept && !s.keptPlane.empty()) {
            // Once the inside test keeps planes (not while the lattice is
            // being set up, whose rays meet most polygons once), so do its
            // rays.
            KeepSilentPlane(candidate[i], pos);
        }
        GXBOOL hit;
        GxVec3 itsc;
        if (CalculatePolygonRayIntersection(hit, itsc, pos.GetN(), pos.GetArray(), from, to, GXFALSE) != GXOK) {
            return UNKNOWNSIDE;
        }
        if (hit == GXTRUE) {
            ++crossings;
            if (recordRay == GXTRUE) {
                rayItscList.Append(itsc);
                rayPlHdList.Append(candidate[i]);
            }
        }
    }
    if (crossings % 2 == 0) {
        return sideOfTarget;
    }
    return sideOfTarget == INSIDE ? OUTSIDE : INSIDE;
}

GXRESULT GxShellLattice::FillUndeterminedBlock(int x, int y, int z, GXSIDE side)
{
    typedef GxArray<GxFixedLengthArray<int, 3>, 4096> Stack;
    std::unique_ptr<Stack> stack(new Stack);
    if (!stack) {
        return RecursivelyFillUndeterminedBlock(x, y, z, side, 64);
    }
    GxShellLatticeElem *start = GetBlock(x, y, z);
    if (Fills(side) && start && start->side == UNKNOWNSIDE) {
        start->side = side;
        stack->Append(GxFixedLengthArray<int, 3>{{x, y, z}});
    }
    while (stack->GetN() > 0) {
        const GxFixedLengthArray<int, 3> at = (*stack)[stack->GetN() - 1];
        stack->DeleteLast();
        for (const auto &d : fillDirection) {
            const int nx = at[0] + d[0], ny = at[1] + d[1], nz = at[2] + d[2];
            GxShellLatticeElem *nb = GetBlock(nx, ny, nz);
            if (nb && nb->side == UNKNOWNSIDE) {
                nb->side = side;
                stack->Append(GxFixedLengthArray<int, 3>{{nx, ny, nz}});
            }
        }
    }
    return GXOK;
}

GXRESULT GxShellLattice::RecursivelyFillUndeterminedBlock(int x, int y, int z, GXSIDE side, int limit)
{
    GxShellLatticeElem *cell = GetBlock(x, y, z);
    // An undecided side would leave every cell as it is and only multiply
    // the calls; it fills nothing.
    if (limit <= 0 || !cell || cell->side != UNKNOWNSIDE || !Fills(side)) {
        return GXOK;
    }
    cell->side = side;
    for (const auto &d : fillDirection) {
        RecursivelyFillUndeterminedBlock(x + d[0], y + d[1], z + d[2], side, limit - 1);
    }
    return GXOK;
}

long GxShellLattice::GetNumCellMarkedAsInsideOrOutside() const
{
    long n = 0;
    for (long z = 0; z < nBlkZ; ++z) {
        for (long y = 0; y < nBlkY; ++y) {
            for (long x = 0; x < nBlkX; ++x) {
                n += Decided(GetBlock(x, y, z)->side) ? 1 : 0;
            }
        }
    }
    return n;
}

void GxShellLattice::Print() const
{
    for (long z = 0; z < nBlkZ; ++z) {
        printf("Z=%d\n", static_cast<int>(z));
        for (long y = 0; y < nBlkY; ++y) {
            for (long x = 0; x < nBlkX; ++x) {
                switch (GetBlock(x, y, z)->side) {
                case INSIDE: putchar('I'); break;
                case OUTSIDE: putchar('O'); break;
                case BOUNDARY: putchar('B'); break;
                case UNKNOWNSIDE: putchar('U'); break;
                default: putchar('?'); break;
                }
            }
            putchar('\n');
        }
    }
}
