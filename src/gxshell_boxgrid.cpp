// gxshell_boxgrid.cpp -- GxBoxGrid: placing boxes in a uniform grid and
// listing those near a query box or along a ray.
#include "gxshell_boxgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gxshelllattice.h"

namespace {

bool IsFinite(const GxVec3 &v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Boxes are placed a little wider than asked, as a share of the cell edge,
// so that a ray passing a cell corner within rounding of a box still meets
// one of the cells the box is listed in.
const double cellSlack = 0.01;

} // namespace

GxBoxGrid::GxBoxGrid(std::size_t count, const GxVec3 *lo, const GxVec3 *hi, double widen)
    : gmin(0.0, 0.0, 0.0), gmax(0.0, 0.0, 0.0), nBox(count), stamp(count, 0u), round(0)
{
    const GxVec3 w(widen, widen, widen);
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!IsFinite(lo[i]) || !IsFinite(hi[i])) {
            continue;
        }
        const GxVec3 a = lo[i] - w, b = hi[i] + w;
        if (!any) {
            gmin = a;
            gmax = b;
            any = true;
        }
        gmin.Set(std::min(gmin.x(), a.x()), std::min(gmin.y(), a.y()), std::min(gmin.z(), a.z()));
        gmax.Set(std::max(gmax.x(), b.x()), std::max(gmax.y(), b.y()), std::max(gmax.z(), b.z()));
    }
    int cnt[3];
    gxshelllattice_detail::BlockCountsForCellCount(cnt, gmax - gmin, static_cast<long>(count) + 1, false);
    for (int a = 0; a < 3; ++a) {
        n[a] = std::max(cnt[a], 1);
        edge[a] = (gmax[a] - gmin[a]) / n[a];
    }
    const GxVec3 slack(cellSlack * edge[0], cellSlack * edge[1], cellSlack * edge[2]);
    const std::size_t nCell = static_cast<std::size_t>(n[0]) * n[1] * n[2];
    start.assign(nCell + 1, 0);
    std::vector<std::size_t> fill;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            int r[6];
            if (!Range(r, lo[i] - w - slack, hi[i] + w + slack)) {
                if (pass == 0) {
                    always.push_back(static_cast<long>(i));
                }
                continue;
            }
            for (int z = r[2]; z <= r[5]; ++z) {
                for (int y = r[1]; y <= r[4]; ++y) {
                    for (int x = r[0]; x <= r[3]; ++x) {
                        const std::size_t c = Cell(x, y, z);
                        if (pass == 0) {
                            ++start[c + 1];
                        } else {
                            items[fill[c]++] = static_cast<long>(i);
                        }
                    }
                }
            }
        }
        if (pass == 0) {
            for (std::size_t c = 0; c < nCell; ++c) {
                start[c + 1] += start[c];
            }
            items.resize(start[nCell]);
            fill.assign(start.begin(), start.end() - 1);
        }
    }
}

int GxBoxGrid::Index(double v, int a) const
{
    if (!(edge[a] > 0.0)) {
        return 0;
    }
    const double q = std::floor((v - gmin[a]) / edge[a]);
    return q < 0.0 ? 0 : (q > n[a] - 1 ? n[a] - 1 : static_cast<int>(q));
}

bool GxBoxGrid::Range(int r[6], const GxVec3 &blo, const GxVec3 &bhi) const
{
    if (!IsFinite(blo) || !IsFinite(bhi)) {
        return false;
    }
    for (int a = 0; a < 3; ++a) {
        r[a] = Index(blo[a], a);
        r[a + 3] = Index(bhi[a], a);
    }
    return true;
}

void GxBoxGrid::NextRound()
{
    if (++round == 0) {
        std::fill(stamp.begin(), stamp.end(), 0u);
        round = 1;
    }
}

void GxBoxGrid::Collect(std::vector<long> &out, std::size_t c)
{
    for (std::size_t k = start[c]; k < start[c + 1]; ++k) {
        const long i = items[k];
        if (stamp[static_cast<std::size_t>(i)] != round) {
            stamp[static_cast<std::size_t>(i)] = round;
            out.push_back(i);
        }
    }
}

void GxBoxGrid::Query(std::vector<long> &out, const GxVec3 &qlo, const GxVec3 &qhi)
{
    int r[6];
    if (!Range(r, qlo, qhi)) {
        for (std::size_t i = 0; i < nBox; ++i) {
            out.push_back(static_cast<long>(i));
        }
        return;
    }
    out.insert(out.end(), always.begin(), always.end());
    NextRound();
    for (int z = r[2]; z <= r[5]; ++z) {
        for (int y = r[1]; y <= r[4]; ++y) {
            for (int x = r[0]; x <= r[3]; ++x) {
                Collect(out, Cell(x, y, z));
            }
        }
    }
}

void GxBoxGrid::QueryRay(std::vector<long> &out, const GxVec3 &org, const GxVec3 &dir)
{
    out.insert(out.end(), always.begin(), always.end());
    if (!IsFinite(org) || !IsFinite(dir) || items.empty()) {
        return;
    }
    // The part of the ray inside the grid's box.
    const double inf = std::numeric_limits<double>::infinity();
    double t0 = 0.0, t1 = inf;
    for (int a = 0; a < 3; ++a) {
        if (dir[a] == 0.0) {
            if (org[a] < gmin[a] || org[a] > gmax[a]) {
                return;
            }
            continue;
        }
        double ta = (gmin[a] - org[a]) / dir[a], tb = (gmax[a] - org[a]) / dir[a];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (!(t0 <= t1)) {
        return;
    }
    // Cell by cell from where it enters.
    NextRound();
    const GxVec3 p = org + t0 * dir;
    int ix[3], step[3];
    double tMax[3], tDelta[3];
    for (int a = 0; a < 3; ++a) {
        ix[a] = Index(p[a], a);
        if (edge[a] > 0.0 && dir[a] > 0.0) {
            step[a] = 1;
            tMax[a] = (gmin[a] + (ix[a] + 1) * edge[a] - org[a]) / dir[a];
            tDelta[a] = edge[a] / dir[a];
        } else if (edge[a] > 0.0 && dir[a] < 0.0) {
            step[a] = -1;
            tMax[a] = (gmin[a] + ix[a] * edge[a] - org[a]) / dir[a];
            tDelta[a] = -edge[a] / dir[a];
        } else {
            step[a] = 0;
            tMax[a] = inf;
            tDelta[a] = inf;
        }
    }
    for (;;) {
        Collect(out, Cell(ix[0], ix[1], ix[2]));
        int a = 0;
        if (tMax[1] < tMax[a]) {
            a = 1;
        }
        if (tMax[2] < tMax[a]) {
            a = 2;
        }
        // Walked on until it leaves the grid: a stop at t1 could lose the
        // last cell to rounding.
        if (!(tMax[a] < inf)) {
            break;
        }
        ix[a] += step[a];
        if (ix[a] < 0 || ix[a] >= n[a]) {
            break;
        }
        tMax[a] += tDelta[a];
    }
}
