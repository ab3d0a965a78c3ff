// gxshellstl_merge.cpp -- the corner merger of STL reading: a hash grid for
// the points in a tolerance box, and the report order of the k-d tree that
// the points would form in creation order, found without building it.
#include "gxshellstl_merge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Cell numbers are clamped to +-cellLimit so that any double maps to one.
const double cellLimit = 1125899906842624.0; // 2^50
// Cell boundaries are shifted off the round numbers (by this fraction of a
// cell), so that points on a regular grid do not all lie at a boundary.
const double cellShift = 0.3819660112501051;
// A point whose reach spans more cells than this on an axis is scanned by
// every query instead; a fine-grid query whose box does scans all fine
// points (both only when a bound overflows).
const std::int64_t maxCellSpan = 4;
const double inf = std::numeric_limits<double>::infinity();
// A coarse cell whose scan reads more entries than this moves to the fine
// grid.
const long crowdLimit = 32;

// A point lies in the box when lo <= x < hi on every axis; NaN never does.
// Without branches: the fine grid's sweeps take most points not.
bool InBox(const GxVec3 &x, const double lo[3], const double hi[3])
{
    const int in[6] = {lo[0] <= x.x(), x.x() < hi[0], lo[1] <= x.y(), x.y() < hi[1], lo[2] <= x.z(), x.z() < hi[2]};
    return (in[0] & in[1] & in[2] & in[3] & in[4] & in[5]) != 0;
}

// A well-mixed 32-bit hash of the cell numbers.
std::uint32_t CellHash(std::int64_t i, std::int64_t j, std::int64_t k)
{
    std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9e3779b97f4a7c15ULL ^
                      static_cast<std::uint64_t>(j) * 0xc2b2ae3d27d4eb4fULL ^
                      static_cast<std::uint64_t>(k) * 0x165667b19e3779f9ULL;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h >> 32);
}

// Slots never outnumber the 32-bit hashes that index them.
const std::size_t maxSlots = std::size_t(1) << 32;

std::size_t PowerOfTwoAtLeast(double n)
{
    std::size_t size = 1024;
    while (static_cast<double>(size) < n && size < maxSlots) {
        size *= 2;
    }
    return size;
}

} // namespace

GxStlCornerMerger::GxStlCornerMerger(double tol, long expectedPoints) : t(tol), gridOk(false), fineOk(false)
{
    const double edge = 16.0 * std::fabs(tol);
    if (std::isfinite(edge) && edge > 0.0) {
        coarse.inv = 1.0 / edge;
        gridOk = std::isfinite(coarse.inv) && coarse.inv > 0.0;
        fine.inv = 1.0 / (2.0 * std::fabs(tol));
        fineOk = gridOk && std::isfinite(fine.inv);
    }
    const double expected = static_cast<double>(expectedPoints > 0 ? expectedPoints : 0);
    pos.reserve(static_cast<std::size_t>(expected));
    if (gridOk) {
        // About two cells per point, at most three quarters of the slots
        // in use.
        coarse.slots.assign(PowerOfTwoAtLeast(2.7 * expected), Slot{0, freeHead});
        entries.reserve(static_cast<std::size_t>(2.0 * expected));
    }
}

std::int64_t GxStlCornerMerger::Cells::Cell(double x) const
{
    double c = std::floor(x * inv + cellShift);
    if (!(c >= -cellLimit)) {
        c = -cellLimit;
    }
    if (c > cellLimit) {
        c = cellLimit;
    }
    return static_cast<std::int64_t>(c);
}

std::uint32_t GxStlCornerMerger::Cells::Key(const GxVec3 &p) const
{
    return CellHash(Cell(p.x()), Cell(p.y()), Cell(p.z()));
}

std::uint32_t GxStlCornerMerger::Key(const GxVec3 &p) const
{
    return gridOk ? coarse.Key(p) : 0;
}

std::size_t GxStlCornerMerger::Cells::SlotOf(std::uint32_t hash) const
{
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i].head != freeHead && slots[i].hash != hash) {
        i = (i + 1) & mask;
    }
    return i;
}

void GxStlCornerMerger::Cells::Grow()
{
    if (slots.size() >= maxSlots) {
        return;
    }
    Table<Slot> old(slots.size() * 2, Slot{0, freeHead});
    old.swap(slots);
    for (const Slot &s : old) {
        if (s.head != freeHead) {
            slots[SlotOf(s.hash)] = s;
        }
    }
}

// A box of half-width t holds a point only when the box's centre lies within
// 2t of it on every axis (the rounding of p - t and p + t moves a bound by at
// most t while the box is not empty), so the point is listed in every cell
// that meets its 2t reach, the reach widened outward by one step of rounding.
bool GxStlCornerMerger::Cells::Reach(const GxVec3 &p, double reach, std::int64_t k0[3], std::int64_t k1[3]) const
{
    for (int a = 0; a < 3; ++a) {
        k0[a] = Cell(std::nextafter(p[a] - reach, -inf));
        k1[a] = Cell(std::nextafter(p[a] + reach, inf));
        if (k1[a] - k0[a] > maxCellSpan) {
            return false;
        }
    }
    return true;
}

template <class F>
void GxStlCornerMerger::Cells::ForEach(const std::int64_t k0[3], const std::int64_t k1[3], F f)
{
    std::int64_t k[3];
    for (k[0] = k0[0]; k[0] <= k1[0]; ++k[0]) {
        for (k[1] = k0[1]; k[1] <= k1[1]; ++k[1]) {
            for (k[2] = k0[2]; k[2] <= k1[2]; ++k[2]) {
                if ((nUsed + 1) * 4 > slots.size() * maxQuarters) {
                    Grow();
                }
                const std::uint32_t h = CellHash(k[0], k[1], k[2]);
                Slot &s = slots[SlotOf(h)];
                if (s.head == freeHead) {
                    s.hash = h;
                    ++nUsed;
                }
                f(s);
            }
        }
    }
}

// The box of the tree query: the corners p - (t,t,t) and p + (t,t,t) put in
// order axis by axis.
void GxStlCornerMerger::Box(const GxVec3 &p, double lo[3], double hi[3]) const
{
    for (int a = 0; a < 3; ++a) {
        const double c1 = p[a] - t;
        const double c2 = p[a] + t;
        lo[a] = c1 < c2 ? c1 : c2;
        hi[a] = c1 > c2 ? c1 : c2;
    }
}

void GxStlCornerMerger::Find(const GxVec3 &p, std::uint32_t key, std::vector<int> &found)
{
    found.clear();
    double lo[3], hi[3];
    Box(p, lo, hi);
    if (!(lo[0] < hi[0] && lo[1] < hi[1] && lo[2] < hi[2])) {
        return; // empty or NaN box
    }
    for (int i : wide) {
        if (InBox(pos[i], lo, hi)) {
            found.push_back(i);
        }
    }
    if (gridOk) {
        const std::size_t slot = coarse.SlotOf(key);
        int e = coarse.slots[slot].head;
        if (e != crowdedHead) {
            long nRead = 0;
            for (; e >= 0; e = entries[e].next) {
                ++nRead;
                if (InBox(entries[e].p, lo, hi)) {
                    found.push_back(entries[e].point);
                }
            }
            if (nRead > crowdLimit && fineOk) {
                Crowd(slot);
            }
        } else {
            FindFine(lo, hi, found);
        }
    }
    if (found.size() > 1) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
    }
}

// Each point of the fine grid is listed in its own cell only; a query reads
// the cells from that of lo to that of hi, which hold every point with
// lo <= x < hi as cell numbers never decrease with x.
void GxStlCornerMerger::FindFine(const double lo[3], const double hi[3], std::vector<int> &found) const
{
    std::int64_t k0[3], k1[3];
    bool few = true;
    for (int a = 0; a < 3; ++a) {
        k0[a] = fine.Cell(lo[a]);
        k1[a] = fine.Cell(hi[a]);
        few = few && k1[a] - k0[a] <= maxCellSpan;
    }
    if (!few) { // only when a bound overflows
        for (std::size_t i = 0; i < inFine.size(); ++i) {
            if (inFine[i] && InBox(pos[i], lo, hi)) {
                found.push_back(static_cast<int>(i));
            }
        }
        return;
    }
    std::int64_t k[3];
    for (k[0] = k0[0]; k[0] <= k1[0]; ++k[0]) {
        for (k[1] = k0[1]; k[1] <= k1[1]; ++k[1]) {
            for (k[2] = k0[2]; k[2] <= k1[2]; ++k[2]) {
                int b = fine.slots[fine.SlotOf(CellHash(k[0], k[1], k[2]))].head;
                for (; b >= 0; b = blocks[b].next) {
                    // Without a branch per point: most are not taken.
                    const Block &blk = blocks[b];
                    int in[blockSize];
                    int m = 0;
                    for (int i = 0; i < blk.n; ++i) {
                        in[m] = blk.point[i];
                        m += InBox(blk.p[i], lo, hi);
                    }
                    found.insert(found.end(), in, in + m);
                }
            }
        }
    }
}

// Moves the points of the coarse cell at slot into the fine grid; the cell
// is read there from now on.
void GxStlCornerMerger::Crowd(std::size_t slot)
{
    if (fine.slots.empty()) {
        // Most queries also look up cells that hold nothing, so the
        // table is kept at most half full.
        fine.slots.assign(1024, Slot{0, freeHead});
        fine.maxQuarters = 2;
    }
    int e = coarse.slots[slot].head;
    coarse.slots[slot].head = crowdedHead;
    for (; e >= 0; e = entries[e].next) {
        ListFine(entries[e].point);
    }
}

// Lists point id in the fine grid unless it is there already.
void GxStlCornerMerger::ListFine(int id)
{
    if (inFine.size() <= static_cast<std::size_t>(id)) {
        inFine.resize(pos.size(), 0);
    }
    if (inFine[id]) {
        return;
    }
    inFine[id] = 1;
    const GxVec3 &p = pos[id];
    const std::int64_t k[3] = {fine.Cell(p.x()), fine.Cell(p.y()), fine.Cell(p.z())};
    fine.ForEach(k, k, [&](Slot &s) {
        if (s.head < 0 || blocks[s.head].n == blockSize) {
            blocks.emplace_back();
            blocks.back().n = 0;
            blocks.back().next = s.head;
            s.head = static_cast<int>(blocks.size()) - 1;
        }
        Block &blk = blocks[s.head];
        blk.p[blk.n] = p;
        blk.point[blk.n] = id;
        ++blk.n;
    });
}

void GxStlCornerMerger::Prefetch(std::uint32_t key, int stage) const
{
    if (!gridOk) {
        return;
    }
    const Slot &s = coarse.slots[key & (coarse.slots.size() - 1)];
    if (stage == 0) {
        __builtin_prefetch(&s);
    } else if (s.head >= 0 && s.hash == key) {
        __builtin_prefetch(&entries[s.head]);
    }
}

int GxStlCornerMerger::FirstListed(std::uint32_t key) const
{
    if (!gridOk) {
        return -1;
    }
    const Slot &s = coarse.slots[key & (coarse.slots.size() - 1)];
    return s.head >= 0 && s.hash == key ? entries[s.head].point : -1;
}

int GxStlCornerMerger::AddPoint(const GxVec3 &p)
{
    const int id = static_cast<int>(pos.size());
    pos.push_back(p);
    if (std::isnan(p.x()) || std::isnan(p.y()) || std::isnan(p.z())) {
        return id; // never inside any box
    }
    std::int64_t k0[3], k1[3];
    if (!gridOk || !coarse.Reach(p, 2.0 * std::fabs(t), k0, k1)) {
        wide.push_back(id);
        return id;
    }
    bool crowded = false;
    coarse.ForEach(k0, k1, [&](Slot &s) {
        if (s.head == crowdedHead) {
            crowded = true;
            return;
        }
        entries.push_back(Entry{p, id, s.head});
        s.head = static_cast<int>(entries.size()) - 1;
    });
    if (crowded) {
        ListFine(id);
    }
    return id;
}

long GxStlCornerMerger::AddAmbiguous(const std::vector<int> &found)
{
    ambiguousStart.push_back(static_cast<int>(ambiguousList.size()));
    ambiguousList.insert(ambiguousList.end(), found.begin(), found.end());
    return static_cast<long>(ambiguousStart.size()) - 1;
}

// ---------------------------------------------------------------- tree order

namespace {

// Coordinates as keys of one total order: NaN, which goes right at every
// node, sorts with +infinity. A cell of the tree is then lo <= key < hi per
// axis (hi only where a left turn bounded it).
double Key(double x)
{
    return std::isnan(x) ? inf : x;
}

// A balanced static k-d tree over the points that answers "the smallest
// point number still present in a box"; points are removed as the tree walk
// assigns them.
class EarliestInBox {
public:
    // Over the n points at p.
    EarliestInBox(const GxVec3 *p, int n) : key(n), perm(n)
    {
        for (int i = 0; i < n; ++i) {
            key[i] = GxVec3(Key(p[i].x()), Key(p[i].y()), Key(p[i].z()));
            perm[i] = i;
        }
        at.resize(n);
        lc.assign(n, -1);
        rc.assign(n, -1);
        up.assign(n, -1);
        mn.resize(n);
        mx.resize(n);
        minId.resize(n);
        gone.assign(n, 0);
        root = Build(0, n, 0, -1);
    }

    // The smallest point number present in the cell, -1 when none.
    int Earliest(const double lo[3], const double hi[3], const bool hiSet[3]) const
    {
        int best = none;
        int stack[128];
        int top = 0;
        if (root >= 0) {
            stack[top++] = root;
        }
        while (top > 0) {
            const int m = stack[--top];
            if (minId[m] >= best || Disjoint(m, lo, hi, hiSet)) {
                continue;
            }
            const int id = perm[m];
            if (present(id) && id < best && Inside(key[id], lo, hi, hiSet)) {
                best = id;
            }
            const int l = lc[m], r = rc[m];
            // The child holding the smaller numbers is searched first.
            const bool leftFirst = l >= 0 && (r < 0 || minId[l] <= minId[r]);
            if (leftFirst) {
                if (r >= 0)
                    stack[top++] = r;
                stack[top++] = l;
            } else {
                if (l >= 0)
                    stack[top++] = l;
                if (r >= 0)
                    stack[top++] = r;
            }
        }
        return best == none ? -1 : best;
    }

    // Takes the point out of later answers.
    void Remove(int id)
    {
        gone[id] = 1;
        for (int m = at[id]; m >= 0; m = up[m]) {
            int v = present(perm[m]) ? perm[m] : none;
            if (lc[m] >= 0 && minId[lc[m]] < v)
                v = minId[lc[m]];
            if (rc[m] >= 0 && minId[rc[m]] < v)
                v = minId[rc[m]];
            if (v == minId[m]) {
                break;
            }
            minId[m] = v;
        }
    }

private:
    static const int none = std::numeric_limits<int>::max();
    std::vector<GxVec3> key;
    std::vector<int> perm, at, lc, rc, up, minId;
    std::vector<GxVec3> mn, mx;
    std::vector<char> gone;
    int root;

    bool present(int id) const { return !gone[id]; }

    static bool Inside(const GxVec3 &k, const double lo[3], const double hi[3], const bool hiSet[3])
    {
        for (int a = 0; a < 3; ++a) {
            if (!(k[a] >= lo[a]) || (hiSet[a] && !(k[a] < hi[a]))) {
                return false;
            }
        }
        return true;
    }
    bool Disjoint(int m, const double lo[3], const double hi[3], const bool hiSet[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            if (mx[m][a] < lo[a] || (hiSet[a] && mn[m][a] >= hi[a])) {
                return true;
            }
        }
        return false;
    }
    // The subtree of perm[b, e) split on axis, under parent; its root index.
    // The depth is logarithmic, so plain recursion is safe.
    int Build(int b, int e, int axis, int parent)
    {
        if (b >= e) {
            return -1;
        }
        const int m = b + (e - b) / 2;
        std::nth_element(perm.begin() + b, perm.begin() + m, perm.begin() + e,
                         [this, axis](int i, int j) { return key[i][axis] < key[j][axis]; });
        at[perm[m]] = m;
        up[m] = parent;
        lc[m] = Build(b, m, (axis + 1) % 3, m);
        rc[m] = Build(m + 1, e, (axis + 1) % 3, m);
        mn[m] = key[perm[m]];
        mx[m] = key[perm[m]];
        minId[m] = perm[m];
        for (int c : {lc[m], rc[m]}) {
            if (c < 0) {
                continue;
            }
            for (int a = 0; a < 3; ++a) {
                mn[m][a] = std::min(mn[m][a], mn[c][a]);
                mx[m][a] = std::max(mx[m][a], mx[c][a]);
            }
            minId[m] = std::min(minId[m], minId[c]);
        }
        return m;
    }
};

// A cell of the tree: per axis lo <= key, and key < hi where hiSet.
struct TreeCell {
    double lo[3], hi[3];
    bool hiSet[3];
    long depth;
};

} // namespace

// The tree inserts each point below the first one of its cell: the node of
// a cell is the earliest point in it, and a node splits its cell on axis
// depth mod 3 into "coordinate < split" (left) and the rest (right). Walking
// the cells node, right, left gives the report order, whatever the shape.
void GxStlCornerMerger::Resolve(std::vector<int> &choice) const
{
    choice.clear();
    const int n = static_cast<int>(pos.size());
    std::vector<int> rank(n, -1);
    EarliestInBox index(pos.data(), n);
    std::vector<TreeCell> stack;
    TreeCell all;
    for (int a = 0; a < 3; ++a) {
        all.lo[a] = -inf;
        all.hi[a] = inf;
        all.hiSet[a] = false;
    }
    all.depth = 0;
    stack.push_back(all);
    int nextRank = 0;
    while (!stack.empty()) {
        const TreeCell c = stack.back();
        stack.pop_back();
        const int w = index.Earliest(c.lo, c.hi, c.hiSet);
        if (w < 0) {
            continue;
        }
        rank[w] = nextRank++;
        index.Remove(w);
        const int a = static_cast<int>(c.depth % 3);
        const double split = pos[w][a];
        if (!std::isnan(split)) {
            // Nothing goes left of a NaN split.
            TreeCell left = c;
            left.hi[a] = c.hiSet[a] ? std::min(c.hi[a], split) : split;
            left.hiSet[a] = true;
            left.depth = c.depth + 1;
            stack.push_back(left);
        }
        TreeCell right = c;
        if (!std::isnan(split)) {
            right.lo[a] = std::max(c.lo[a], split);
        }
        right.depth = c.depth + 1;
        stack.push_back(right);
    }
    const long nAmb = NumAmbiguous();
    choice.resize(nAmb);
    for (long k = 0; k < nAmb; ++k) {
        const int b = ambiguousStart[k];
        const int e = k + 1 < nAmb ? ambiguousStart[k + 1] : static_cast<int>(ambiguousList.size());
        int best = ambiguousList[b];
        for (int i = b + 1; i < e; ++i) {
            if (rank[ambiguousList[i]] < rank[best]) {
                best = ambiguousList[i];
            }
        }
        choice[k] = best;
    }
}
