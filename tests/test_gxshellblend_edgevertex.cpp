// Tests of putting a cut's vertices into the polygons along the cut sides:
// gathering each polygon's new list and setting it once leaves the shell,
// its messages and the table's vertex, polygon and edge listings exactly as
// inserting the vertices one by one does, through runs that switch between
// neighbours, meet sides that two polygons share and sides no polygon has.
#include "gxshellblend_internal.h"

#include "gxshellsearch.h"
#include "gxtest_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using gxshellblend_detail::AddVertexOnEdge;
using gxshellblend_detail::EdgeVertexInserter;

typedef GxShellVertexHandle VH;
typedef GxShellPolygonHandle PH;

// An n x n grid of unit quadrilaterals at z = 0 with the cell (hole, hole)
// left out, so that the four sides of the hole are each held by one
// polygon; vertex (i, j) is grid[i * (n + 1) + j]. Corner (0, 0) has
// freeAttribute3 = 7, to be seen on vertices inserted next to it.
std::vector<VH> AddHoledGrid(GxShell &s, int n, int hole)
{
    std::vector<VH> grid;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            grid.push_back(s.AddVertexH(GxVec3(i, j, 0)));
    s.GetVertex(grid[0])->freeAttribute3 = 7;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (i == hole && j == hole)
                continue;
            const VH q[4] = {grid[i * (n + 1) + j], grid[(i + 1) * (n + 1) + j], grid[(i + 1) * (n + 1) + j + 1],
                             grid[i * (n + 1) + j + 1]};
            s.AddPolygonH(4, q);
        }
    return grid;
}

// The shell (vertices with positions and tags, polygons with their lists)
// and the table's listings: the polygons of each vertex and of each edge,
// edges in chain order, in the table's order; each vertex's neighbours with
// their counts, sorted.
std::string State(const GxShell &s, const GxShellSearchTable &t)
{
    std::string out;
    for (VH v : s.AllVertex()) {
        const GxVec3 p = s.GetVertexPosition(v);
        const GxShellVertex *r = s.GetVertex(v);
        out += "v" + std::to_string(v.GetRawIndex()) + " " + std::to_string(p.x()) + " " + std::to_string(p.y()) +
               " f" + std::to_string(r->freeAttribute3) + "/" + std::to_string(r->freeAttribute4) + " :";
        if (const GxArray<PH, 1> *pl = t.FindPolygonListByVertex(s, v))
            for (long i = 0; i < pl->GetN(); ++i)
                out += " " + std::to_string((*pl)[i].GetRawIndex());
        out += " |";
        std::vector<std::pair<int, long>> nb;
        if (const GxArray<GxShellVtxToEdgTableElem, 8> *e = t.FindEdge(s, v))
            for (long i = 0; i < e->GetN(); ++i)
                nb.emplace_back((*e)[i].connectedVertex.GetRawIndex(), (*e)[i].useCount);
        std::sort(nb.begin(), nb.end());
        for (const auto &x : nb)
            out += " " + std::to_string(x.first) + "x" + std::to_string(x.second);
        out += "\n";
    }
    for (PH h : s.AllPolygon()) {
        out += "p" + std::to_string(h.GetRawIndex()) + ":";
        int n = 0;
        const VH *vl = nullptr;
        s.GetVertexListOfPolygon(n, vl, h);
        for (int i = 0; i < n; ++i)
            out += " " + std::to_string(vl[i].GetRawIndex());
        out += "\n";
    }
    GxShellEdgeEnumHandle e = nullptr;
    while (t.FindNextEdge(s, e) == GXOK) {
        const GxShell::Edge ends = t.GetEdge(s, e);
        out += "e" + std::to_string(ends[0].GetRawIndex()) + "-" + std::to_string(ends[1].GetRawIndex()) + ":";
        const GxArray<PH, 2> *pl = t.FindPolygonListByEdge(s, e);
        for (long i = 0; pl && i < pl->GetN(); ++i)
            out += " " + std::to_string((*pl)[i].GetRawIndex());
        out += "\n";
    }
    return out;
}

// One run of insertions on a fresh holed grid: mostly on the sides of the
// hole (a chain per side, a random piece of it each time), now and then on
// a side two polygons share, a side one polygon holds twice, between two
// vertices no side joins, or from a vertex to itself. Returns the state
// and everything printed.
std::pair<std::string, std::string> InsertRun(bool gather, int steps, unsigned seed)
{
    const int n = 5, hole = 2;
    GxShell s;
    const std::vector<VH> grid = AddHoledGrid(s, n, hole);
    const auto at = [&](int i, int j) { return grid[i * (n + 1) + j]; };
    // A polygon that runs along one side there and back: its sides are
    // each held twice by it.
    const VH spike[3] = {s.AddVertexH(GxVec3(n + 3, 0, 0)), s.AddVertexH(GxVec3(n + 4, 0, 0)),
                         s.AddVertexH(GxVec3(n + 4, 1, 0))};
    const VH spiked[4] = {spike[0], spike[1], spike[2], spike[1]};
    s.AddPolygonH(4, spiked);
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    std::vector<std::vector<VH>> chains = {{at(hole, hole), at(hole + 1, hole)},
                                           {at(hole + 1, hole), at(hole + 1, hole + 1)},
                                           {at(hole + 1, hole + 1), at(hole, hole + 1)},
                                           {at(hole, hole + 1), at(hole, hole)},
                                           // shared by two polygons
                                           {at(0, 1), at(1, 1)},
                                           // held by one polygon on the grid's rim
                                           {at(0, 0), at(1, 0)},
                                           // held twice by the spiked polygon
                                           {spike[1], spike[2]}};
    std::mt19937 rng(seed);
    std::string state;
    const std::string printed = CapturedStdout([&] {
        EdgeVertexInserter inserter(s, table, gather);
        for (int k = 0; k < steps; ++k) {
            if (k % 7 == 6) {
                // No side joins these two, nor a vertex to itself: a vertex
                // of its own.
                const VH far = k % 14 == 13 ? at(1, 1) : at(n, n);
                inserter.Add(s.GetSearchKey(at(1, 1)), s.GetSearchKey(far), GxVec3(9, 9, 0), 3);
                continue;
            }
            std::vector<VH> &c = chains[k % 9 == 4 ? 4 : k % 11 == 5 ? 5 : k % 13 == 8 ? 6 : rng() % 4];
            const std::size_t i = rng() % (c.size() - 1);
            const GxVec3 mid = (s.GetVertexPosition(c[i]) + s.GetVertexPosition(c[i + 1])) * 0.5;
            const VH v = inserter.Add(s.GetSearchKey(c[i]), s.GetSearchKey(c[i + 1]), mid, 3);
            c.insert(c.begin() + static_cast<long>(i) + 1, v);
        }
        inserter.Flush();
    });
    state = State(s, table);
    GXRESULT diagnosis = GXERR;
    CapturedStdout([&] { diagnosis = table.SelfDiagnostic(s); });
    EXPECT_EQ(diagnosis, GXOK) << (gather ? "gathered" : "one by one");
    s.DetachSearchTable();
    return {state, printed};
}

TEST(EdgeVertexInserter, GatheringLeavesTheShellAndListingsOfOneByOne)
{
    struct Case {
        int steps;
        unsigned seed;
    };
    const Case cases[] = {{3, 1}, {40, 2}, {120, 3}, {120, 4}};
    for (const Case &c : cases) {
        const auto one = InsertRun(false, c.steps, c.seed), gathered = InsertRun(true, c.steps, c.seed);
        EXPECT_EQ(gathered.first, one.first) << c.steps << " steps, seed " << c.seed;
        EXPECT_EQ(gathered.second, one.second) << c.steps << " steps, seed " << c.seed;
        EXPECT_EQ(one.second, "") << c.steps << " steps, seed " << c.seed;
    }
}

} // namespace
