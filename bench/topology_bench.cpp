// topology_bench.cpp -- times, on closed triangle meshes of a given size,
// reading the mesh from a binary STL file, attaching a search table to it,
// and building its edge list; and, on a fan whose centre vertex is used by
// every triangle, attaching a table, one edge query per spoke, and deleting
// every triangle last-made first with the table attached. Prints one line
// per mesh.
// Usage: topology_bench triangles...   (bench/topology.sh runs it)
#include "gxtools.h"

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

// A torus of m x n vertices, two triangles per grid cell.
void MakeTorus(GxShell &s, int m, int n)
{
    const double pi = 3.14159265358979323846;
    GxArray<GxShellVertexHandle, 1> v;
    v.Resize(static_cast<long>(m) * n);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const double u = 2 * pi * i / m, w = 2 * pi * j / n, r = 3 + std::cos(w);
            v[static_cast<long>(i) * n + j] = s.AddVertexH(GxVec3(r * std::cos(u), r * std::sin(u), std::sin(w)));
        }
    }
    auto at = [&](int i, int j) { return v[static_cast<long>(i % m) * n + j % n]; };
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            const GxShellVertexHandle lower[3] = {at(i, j), at(i + 1, j), at(i + 1, j + 1)};
            const GxShellVertexHandle upper[3] = {at(i, j), at(i + 1, j + 1), at(i, j + 1)};
            s.AddPolygonH(3, lower);
            s.AddPolygonH(3, upper);
        }
    }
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
        const int m = static_cast<int>(std::sqrt(want / 2.0) + 0.5);
        const int n = static_cast<int>(want / 2 / m);
        const std::string path = "/tmp/topology_bench_" + std::to_string(getpid()) + ".stl";
        {
            GxShell made;
            MakeTorus(made, m, n);
            made.SaveBinStl(path.c_str(), "torus");
        }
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
        const GxShellVertexHandle centre = fan.AddVertexH(GxVec3(0, 0, 0));
        GxShellVertexHandle prev = fan.AddVertexH(GxVec3(1, 0, 0));
        for (long i = 1; i <= s.GetNumPolygon(); ++i) {
            const GxShellVertexHandle next = fan.AddVertexH(GxVec3(std::cos(i * 1e-5), std::sin(i * 1e-5), 0));
            const GxShellVertexHandle tri[3] = {centre, prev, next};
            fan.AddPolygonH(3, tri);
            prev = next;
        }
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
