// topology_bench.cpp -- times, on closed triangle meshes of a given size,
// reading the mesh from a binary STL file, attaching a search table to it,
// and building its edge list; and, on a fan whose centre vertex is used by
// every triangle, attaching a table, one edge query per spoke, and deleting
// every triangle last-made first with the table attached. Prints one line
// per mesh.
// Usage: topology_bench triangles...   (bench/topology.sh runs it)
#include "gxtools.h"
#include "topology_meshes.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char **argv)
{
    GxPrintf::masterSwitch = GXFALSE;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    std::printf("%-10s %10s %8s %9s %11s %13s %12s %13s\n", "triangles", "edges", "load_s", "attach_s", "edgelist_s",
                "fan_attach_s", "fan_query_s", "fan_delete_s");
    for (int k = 1; k < argc; ++k) {
        const long want = std::atol(argv[k]);
        const std::string path = "/tmp/topology_bench_" + std::to_string(getpid()) + ".stl";
        SaveTorusStl(want, path.c_str());
        GxShell s;
        auto t0 = std::chrono::steady_clock::now();
        s.LoadStl(path.c_str());
        const double load = Seconds(t0);
        std::remove(path.c_str());

        GxShellSearchTable table;
        t0 = std::chrono::steady_clock::now();
        s.AttachSearchTable(&table);
        const double attach = Seconds(t0);
        const int edges = table.GetNumEdge(s);

        GxShellEdgeList *list = new GxShellEdgeList;
        t0 = std::chrono::steady_clock::now();
        list->Build(s);
        const double edgeList = Seconds(t0);
        delete list;

        // A fan: one centre vertex used by every triangle.
        GxShell fan;
        const GxShellVertexHandle centre = MakeFan(fan, s.GetNumPolygon());
        GxShellSearchTable fanTable;
        t0 = std::chrono::steady_clock::now();
        fan.AttachSearchTable(&fanTable);
        const double fanAttach = Seconds(t0);
        // Every spoke's two triangles, and the centre's ring, once each.
        t0 = std::chrono::steady_clock::now();
        long found = 0;
        for (GxShellVertexHandle v : fan.AllVertex()) {
            found += fanTable.GetNumPolygonUsingEdge(fan, centre, v);
        }
        const double fanQuery = Seconds(t0);
        const long nFan = fan.GetNumPolygon();
        t0 = std::chrono::steady_clock::now();
        for (GxShellPolygonHandle p = fan.FindPrevPolygon(GxShellPolygonHandle()); p != GxShellPolygonHandle();) {
            const GxShellPolygonHandle before = fan.FindPrevPolygon(p);
            fan.DeletePolygon(p);
            p = before;
        }
        const double fanDelete = Seconds(t0);
        std::printf("%-10ld %10d %8.3f %9.3f %11.3f %13.3f %12.3f %13.3f%s\n", s.GetNumPolygon(), edges, load, attach,
                    edgeList, fanAttach, fanQuery, fanDelete, found == 2 * nFan ? "" : "  (fan count wrong)");
        std::fflush(stdout);
    }
    return 0;
}
