// gxshell_boxgrid.cpp -- GxBoxGrid: placing boxes in a uniform grid (blocks
// of cells sharing one list where the boxes would crowd every cell) and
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

// The lists of the cells may hold this many entries a box, or this many in
// all where that is more, before blocks of cells share lists; the blocks
// grow on while doubling their width shrinks the lists by more than this
// factor.
const double listRoom = 64.0;
const double listFloor = 1048576.0;
const double shrinkOnBelow = 4.0;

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
        k[a] = 1;
        nb[a] = n[a];
    }
    const GxVec3 slack(cellSlack * edge[0], cellSlack * edge[1], cellSlack * edge[2]);

    // What every cell listing its boxes would hold.
    double entries = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        int r[6];
        if (Range(r, lo[i] - w - slack, hi[i] + w + slack)) {
            entries += Covered(r, k);
        }
    }
    const double room = std::max(listRoom * static_cast<double>(count), listFloor);
    if (entries > room) {
        range.resize(6 * count);
        for (std::size_t i = 0; i < count; ++i) {
            if (!Range(&range[6 * i], lo[i] - w - slack, hi[i] + w + slack)) {
                range[6 * i] = -1;
            }
        }
        // Blocks twice as wide each round until the lists fit, and on while
        // that still shrinks them severalfold.
        for (;;) {
            int next[3];
            for (int a = 0; a < 3; ++a) {
                next[a] = std::min(2 * k[a], n[a]);
            }
            if (next[0] == k[0] && next[1] == k[1] && next[2] == k[2]) {
                break;
            }
            double fewer = 0.0;
            for (std::size_t i = 0; i < count; ++i) {
                if (range[6 * i] >= 0) {
                    fewer += Covered(&range[6 * i], next);
                }
            }
            if (!(entries > room || fewer * shrinkOnBelow < entries)) {
                break;
            }
            entries = fewer;
            for (int a = 0; a < 3; ++a) {
                k[a] = next[a];
                nb[a] = (n[a] + k[a] - 1) / k[a];
            }
        }
        if (!Blocked()) {
            range.clear();
        }
    }
    Fill(count, lo, hi, w, slack);
}

double GxBoxGrid::Covered(const int r[6], const int kb[3])
{
    double c = 1.0;
    for (int a = 0; a < 3; ++a) {
        c *= r[a + 3] / kb[a] - r[a] / kb[a] + 1;
    }
    return c;
}

void GxBoxGrid::Fill(std::size_t count, const GxVec3 *lo, const GxVec3 *hi, const GxVec3 &w, const GxVec3 &slack)
{
    const std::size_t nBlock = static_cast<std::size_t>(nb[0]) * nb[1] * nb[2];
    start.assign(nBlock + 1, 0);
    std::vector<std::size_t> fill;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            int own[6];
            const int *r = own;
            if (Blocked()) {
                r = &range[6 * i];
                if (r[0] < 0) {
                    if (pass == 0) {
                        always.push_back(static_cast<long>(i));
                    }
                    continue;
                }
            } else if (!Range(own, lo[i] - w - slack, hi[i] + w + slack)) {
                if (pass == 0) {
                    always.push_back(static_cast<long>(i));
                }
                continue;
            }
            for (int z = r[2] / k[2]; z <= r[5] / k[2]; ++z) {
                for (int y = r[1] / k[1]; y <= r[4] / k[1]; ++y) {
                    for (int x = r[0] / k[0]; x <= r[3] / k[0]; ++x) {
                        const std::size_t c = Block(x, y, z);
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
            for (std::size_t c = 0; c < nBlock; ++c) {
                start[c + 1] += start[c];
            }
            items.resize(start[nBlock]);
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

void GxBoxGrid::Collect(std::vector<long> &out, std::size_t b)
{
    for (std::size_t q = start[b]; q < start[b + 1]; ++q) {
        const long i = items[q];
        if (stamp[static_cast<std::size_t>(i)] != round) {
            stamp[static_cast<std::size_t>(i)] = round;
            out.push_back(i);
        }
    }
}

template <class FirstCell>
void GxBoxGrid::KeepInOrder(std::vector<long> &out, std::size_t first, FirstCell in)
{
    sorted.clear();
    for (std::size_t q = first; q < out.size(); ++q) {
        std::size_t at;
        if (in(&range[6 * static_cast<std::size_t>(out[q])], at)) {
            sorted.emplace_back(at, out[q]);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    out.resize(first);
    for (const auto &s : sorted) {
        out.push_back(s.second);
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
    if (!Blocked()) {
        for (int z = r[2]; z <= r[5]; ++z) {
            for (int y = r[1]; y <= r[4]; ++y) {
                for (int x = r[0]; x <= r[3]; ++x) {
                    Collect(out, Cell(x, y, z));
                }
            }
        }
        return;
    }
    const std::size_t first = out.size();
    for (int z = r[2] / k[2]; z <= r[5] / k[2]; ++z) {
        for (int y = r[1] / k[1]; y <= r[4] / k[1]; ++y) {
            for (int x = r[0] / k[0]; x <= r[3] / k[0]; ++x) {
                Collect(out, Block(x, y, z));
            }
        }
    }
    // The cells a box shares with the query, of which a walk over them
    // meets the lowest corner first.
    KeepInOrder(out, first, [this, &r](const int *b, std::size_t &at) {
        int c[3];
        for (int a = 0; a < 3; ++a) {
            c[a] = std::max(r[a], b[a]);
            if (c[a] > std::min(r[a + 3], b[a + 3])) {
                return false;
            }
        }
        at = Cell(c[0], c[1], c[2]);
        return true;
    });
}

template <class Visit>
bool GxBoxGrid::Walk(const GxVec3 &org, const GxVec3 &dir, Visit visit) const
{
    // The part of the ray inside the grid's box.
    const double inf = std::numeric_limits<double>::infinity();
    double t0 = 0.0, t1 = inf;
    for (int a = 0; a < 3; ++a) {
        if (dir[a] == 0.0) {
            if (org[a] < gmin[a] || org[a] > gmax[a]) {
                return false;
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
        return false;
    }
    // Cell by cell from where it enters.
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
        visit(ix[0], ix[1], ix[2]);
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
    return true;
}

void GxBoxGrid::QueryRay(std::vector<long> &out, const GxVec3 &org, const GxVec3 &dir)
{
    out.insert(out.end(), always.begin(), always.end());
    if (!IsFinite(org) || !IsFinite(dir) || items.empty()) {
        return;
    }
    NextRound();
    if (!Blocked()) {
        Walk(org, dir, [this, &out](int x, int y, int z) { Collect(out, Cell(x, y, z)); });
        return;
    }
    const std::size_t first = out.size();
    path.clear();
    std::size_t last = 0;
    Walk(org, dir, [this, &out, &last](int x, int y, int z) {
        const std::size_t b = Block(x / k[0], y / k[1], z / k[2]);
        if (path.empty() || b != last) {
            Collect(out, b);
            last = b;
        }
        path.push_back({x, y, z});
    });
    if (path.empty()) {
        return;
    }
    // Along each axis the walk's cell index never turns back, so the steps
    // within a box's range there are one run; the box is met from the
    // first step within all three.
    KeepInOrder(out, first, [this](const int *b, std::size_t &at) {
        std::size_t from = 0, to = path.size();
        for (int a = 0; a < 3; ++a) {
            const int lo = b[a], hi = b[a + 3];
            const bool up = path.front()[a] <= path.back()[a];
            const auto begin =
                std::partition_point(path.begin(), path.end(), [a, lo, hi, up](const std::array<int, 3> &c) {
                    return up ? c[a] < lo : c[a] > hi;
                });
            const auto end = std::partition_point(begin, path.end(), [a, lo, hi, up](const std::array<int, 3> &c) {
                return up ? c[a] <= hi : c[a] >= lo;
            });
            from = std::max(from, static_cast<std::size_t>(begin - path.begin()));
            to = std::min(to, static_cast<std::size_t>(end - path.begin()));
        }
        at = from;
        return from < to;
    });
}
