// shell_measures.h -- what the Boolean benchmarks print of a result shell:
// the volume it encloses and the count of its edges not matched by an
// opposite edge (0 for a closed, consistently wound surface).
#ifndef SHELL_MEASURES_H
#define SHELL_MEASURES_H

#include "gxtools.h"

#include <map>
#include <utility>

// The signed volume enclosed by the polygons of s (positive for a closed
// surface wound outwards).
inline double Volume(const GxShell &s)
{
    double vol = 0.0;
    GxArray<GxVec3, 8> p;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        s.GetVertexListOfPolygon(p, h);
        for (long i = 1; i + 1 < p.GetN(); ++i)
            vol += p[0] * (p[i] ^ p[i + 1]);
    }
    return vol / 6.0;
}

// Directed edges whose reverse is not used exactly once: 0 for a closed,
// consistently wound surface.
inline long OpenEdges(const GxShell &s)
{
    std::map<std::pair<unsigned int, unsigned int>, int> edges;
    for (GxShellPolygonHandle h : s.AllPolygon()) {
        int k = 0;
        const GxShellVertexHandle *vl = nullptr;
        s.GetVertexListOfPolygon(k, vl, h);
        for (int i = 0; i < k; ++i)
            ++edges[std::make_pair(s.GetSearchKey(vl[i]), s.GetSearchKey(vl[(i + 1) % k]))];
    }
    long open = 0;
    for (const auto &e : edges) {
        const auto back = edges.find(std::make_pair(e.first.second, e.first.first));
        open += (e.second != 1 || back == edges.end() || back->second != 1);
    }
    return open;
}

#endif
