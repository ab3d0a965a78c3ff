// gxshellblend_internal.h -- what the Boolean operations share with the
// closing of their seams: the replacement of one edge of a vertex list by
// a vertex chain, the walk over every polygon side, the seam closing
// itself, and the count of the edges a result leaves unmatched. Not part
// of the installed interface: only the blend's sources include it.
#ifndef GXSHELLBLEND_INTERNAL_H
#define GXSHELLBLEND_INTERNAL_H

#include "gxshell.h"

#include <vector>

namespace gxshellblend_detail {

// The k vertices vl of a polygon with the edge v1-v2 replaced by the chain
// of n vertices vList (in reverse where the polygon runs v2 to v1), into
// out: the edge's two ends are dropped there (a chain that keeps them
// starts with v1 and ends with v2), any other pass through v1 or v2 stays.
// False when the polygon lacks the edge.
bool ReplaceEdgeInList(std::vector<GxShellVertexHandle> &out, int k, const GxShellVertexHandle *vl,
                       GxShellVertexHandle v1, GxShellVertexHandle v2, long n, const GxShellVertexHandle vList[]);

// Calls side(h, a, b) for every side a -> b of every polygon h of the
// shell, in polygon order, each polygon's sides in its own order.
template <class Side>
void ForEachPolygonSide(const GxShell &shell, Side &&side)
{
    for (GxShellPolygonHandle h : shell.AllPolygon()) {
        int n = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(n, vl, h) != GXOK)
            continue;
        for (int i = 0; i < n; ++i)
            side(h, vl[i], vl[(i + 1) % n]);
    }
}

// Closes the seams of a selected mixed shell where the pieces of its two
// sources (told apart by freeAttribute2) meet without sharing their edges:
// vertices at one position are merged, seam vertices lying on an edge that
// only one polygon uses are inserted into it, spikes whose tip is on a seam
// are cut off, sliver holes between the two sides no wider than rounding
// are zipped, and needles and chains whose two ends lie a few tolerances
// apart are folded. No merge or fold turns a polygon over or makes it pass
// a vertex twice, and only a fold carries a vertex farther than the
// tolerance. Edges that cannot be closed so stay open. Answers the number
// of rounds it took (at least 1, at most a fixed bound).
int CloseSeams(GxShell &shell);

// The number of edges of the shell not used by exactly two polygon sides
// running them opposite ways: an edge used once, three times or twice the
// same way counts once, and so does every side from a vertex to itself.
// 0 for a closed, consistently wound surface. Costs one pass over the
// sides and a sort of each vertex's few.
long CountUnmatchedEdges(const GxShell &shell);

} // namespace gxshellblend_detail

#endif
