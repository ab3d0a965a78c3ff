// topology_dump.cpp -- writes what the topology search table and the edge
// list answer on the meshes of topology_bench (a closed torus read back from
// a binary STL file and a fan whose centre vertex every triangle uses), so
// that two builds can be compared with cmp: the sub-tables' sizes, every
// vertex's polygons and neighbours, every polygon's neighbours and edge
// lists, the edge enumeration both ways, the hash tables' own enumeration
// order, and the edge list's records and lookups. The same again after a
// fixed pseudo-random series of polygon deletions and vertex-list changes
// made with the table attached, and on the fan after deleting half of it.
// Each section is written as one line: its name, the number of values and a
// 64-bit hash of them (with -v, every value instead of the hash).
// Usage: topology_dump [-v] triangles
#include "gxtools.h"
#include "topology_meshes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A running FNV-1a hash of a section's values, or their text with -v.
class Section {
public:
    Section(const char *name, bool verbose) : name(name), verbose(verbose), hash(1469598103934665603ull), count(0)
    {
        if (verbose) {
            std::printf("%s:", name);
        }
    }
    ~Section()
    {
        if (verbose) {
            std::printf("\n");
        } else {
            std::printf("%s %ld %016llx\n", name, count, static_cast<unsigned long long>(hash));
        }
    }
    void Add(long v)
    {
        ++count;
        if (verbose) {
            std::printf(" %ld", v);
            return;
        }
        std::uint64_t x = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            hash = (hash ^ (x & 0xff)) * 1099511628211ull;
            x >>= 8;
        }
    }

private:
    const char *name;
    bool verbose;
    std::uint64_t hash;
    long count;
};

bool verbose = false;

long KeyOf(const GxShell &s, GxShellVertexHandle h)
{
    return h == GxShellVertexHandle() ? -1 : static_cast<long>(s.GetSearchKey(h));
}

long KeyOf(const GxShell &s, GxShellPolygonHandle h)
{
    return h == GxShellPolygonHandle() ? -1 : static_cast<long>(s.GetSearchKey(h));
}

template <class L>
void AddList(Section &out, const GxShell &s, const L *list)
{
    out.Add(list ? list->GetN() : -1);
    for (long i = 0; list && i < list->GetN(); ++i) {
        out.Add(KeyOf(s, (*list)[i]));
    }
}

void DumpSizes(const GxShellSearchTable &t)
{
    Section out("sizes", verbose);
    out.Add(t.vtxToVtx.table.hashSize);
    out.Add(t.vtxToVtx.table.nElem);
    out.Add(t.vtxToEdg.table.hashSize);
    out.Add(t.vtxToEdg.table.nElem);
    out.Add(t.plgToPlg.table.hashSize);
    out.Add(t.plgToPlg.table.nElem);
    out.Add(t.vtxToPlg.table.hashSize);
    out.Add(t.vtxToPlg.table.nElem);
    out.Add(t.edgToPlg.table.hashSize);
    out.Add(t.edgToPlg.table.nElem);
    out.Add(t.edgToPlg.GetNumEdge());
}

void DumpVertices(const GxShell &s, const GxShellSearchTable &t)
{
    Section out("vertices", verbose);
    GxArray<GxShellVertexHandle, 16> joined;
    for (GxShellVertexHandle v : s.AllVertex()) {
        out.Add(KeyOf(s, v));
        out.Add(t.FindVertex(s, s.GetSearchKey(v)) == v ? 1 : 0);
        AddList(out, s, t.FindPolygonListByVertex(s, v));
        const GxArray<GxShellVtxToEdgTableElem, 8> *e = t.FindEdge(s, v);
        out.Add(e ? e->GetN() : -1);
        for (long i = 0; e && i < e->GetN(); ++i) {
            out.Add(KeyOf(s, (*e)[i].connectedVertex));
            out.Add((*e)[i].useCount);
        }
        t.GetConnectedVertexList(joined, s, v);
        AddList(out, s, &joined);
    }
}

void DumpPolygons(const GxShell &s, const GxShellSearchTable &t)
{
    Section out("polygons", verbose);
    for (GxShellPolygonHandle p : s.AllPolygon()) {
        out.Add(KeyOf(s, p));
        out.Add(t.FindPolygon(s, s.GetSearchKey(p)) == p ? 1 : 0);
        int n;
        const GxShellVertexHandle *v;
        s.GetPolygonMaybeFrozen(n, v, p);
        for (int i = 0; i < n; ++i) {
            const GxShellVertexHandle a = v[i], b = v[(i + 1) % n];
            out.Add(KeyOf(s, t.GetNeighborPolygon(s, p, i)));
            AddList(out, s, t.FindPolygonListByEdge(s, a, b));
            AddList(out, s, t.FindPolygonListByEdge(s, s.GetSearchKey(b), s.GetSearchKey(a)));
        }
        // The vertex-list match walks every polygon of the given vertices:
        // asked only where that is short (not at the fan's centre).
        bool small = true;
        for (int i = 0; i < n; ++i) {
            small = small && t.GetNumPolygonUsingVertex(s, v[i]) <= 64;
        }
        if (small) {
            out.Add(t.CheckPolygonExist(s, n, v) == GXTRUE ? 1 : 0);
        }
    }
}

void DumpEdges(const GxShell &s, const GxShellSearchTable &t)
{
    Section out("edges", verbose);
    GxShellEdgeEnumHandle h = nullptr;
    for (GXRESULT r = t.RewindEdgeEnumHandle(s, h); r == GXOK; r = t.FindNextEdge(s, h)) {
        unsigned int k1, k2;
        t.GetEdge(k1, k2, s, h);
        out.Add(k1);
        out.Add(k2);
        AddList(out, s, t.FindPolygonListByEdge(s, h));
    }
    Section back("edges-backward", verbose);
    h = nullptr;
    while (t.FindPrevEdge(s, h) == GXOK) {
        const GxShell::Edge e = t.GetEdge(s, h);
        back.Add(KeyOf(s, e.edVtHd[0]));
        back.Add(KeyOf(s, e.edVtHd[1]));
    }
}

template <class T, class F>
void DumpHashOrder(const char *name, const GxHashTable<T> &table, F value)
{
    Section out(name, verbose);
    GxHashElementEnumHandle h;
    for (GXRESULT r = table.RewindElementEnumHandle(h); r == GXOK; r = table.FindNextElement(h)) {
        out.Add(h.bucket);
        out.Add(table.elemTable[h.bucket][h.index].key);
        out.Add(value(table.elemTable[h.bucket][h.index].value));
    }
}

void DumpHashTables(const GxShell &s, const GxShellSearchTable &t)
{
    DumpHashOrder("vtx-table", t.vtxToVtx.table, [&](GxShellVertexHandle v) { return KeyOf(s, v); });
    DumpHashOrder("plg-table", t.plgToPlg.table, [&](GxShellPolygonHandle p) { return KeyOf(s, p); });
    DumpHashOrder("vtxplg-table", t.vtxToPlg.table,
                  [](const GxShellVtxToPlgTableEntry *e) { return e->polygonList.GetN(); });
    DumpHashOrder("edgplg-table", t.edgToPlg.table, [&](const GxShellEdgToPlgTableEdgeList *l) {
        long sum = l->edges.GetN();
        for (const auto *it = l->edges.FindNext(nullptr); it; it = l->edges.FindNext(it)) {
            sum = sum * 31 + KeyOf(s, it->payload.edgeVertex[0]) * 7 + KeyOf(s, it->payload.edgeVertex[1]);
        }
        return sum;
    });
    Section out("vtxedg-buckets", verbose);
    const auto &b = t.vtxToEdg.table.buckets;
    for (long i = 0; i < b.GetN(); ++i) {
        for (long j = 0; j < b[i].GetN(); ++j) {
            out.Add(i);
            out.Add(b[i][j].key[0]);
        }
    }
}

void DumpEdgeList(const GxShell &s)
{
    GxShellEdgeList *list = new GxShellEdgeList;
    list->Build(s);
    Section out("edgelist", verbose);
    out.Add(list->GetNumEdge());
    for (int id = 0; id < list->GetNumEdge(); ++id) {
        const GxShellEdge *e = list->GetEdge(id);
        out.Add(e->edId);
        out.Add(KeyOf(s, e->edVtHd[0]));
        out.Add(KeyOf(s, e->edVtHd[1]));
        AddList(out, s, &e->plHdList);
    }
    Section look("edgelist-lookup", verbose);
    for (GxShellPolygonHandle p : s.AllPolygon()) {
        int n;
        const GxShellVertexHandle *v;
        s.GetPolygonMaybeFrozen(n, v, p);
        for (int i = 0; i < n; ++i) {
            int id;
            list->LookUpEdge(id, v[(i + 1) % n], v[i], GXFALSE);
            look.Add(id);
            list->LookUpEdge(id, v[(i + 1) % n], v[i], GXTRUE);
            look.Add(id);
        }
    }
    delete list;
}

void DumpAll(const char *title, const GxShell &s, const GxShellSearchTable &t)
{
    std::printf("== %s\n", title);
    DumpSizes(t);
    DumpVertices(s, t);
    DumpPolygons(s, t);
    DumpEdges(s, t);
    DumpHashTables(s, t);
    DumpEdgeList(s);
    std::fflush(stdout);
}

// Deletes about one polygon in eight and gives about one in sixteen a new
// vertex list (its corners turned, or a quad with a repeated corner), chosen
// by a fixed linear congruential sequence.
void Edit(GxShell &s)
{
    std::uint64_t state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned int>(state >> 33);
    };
    GxArray<GxShellPolygonHandle, 1> all;
    for (GxShellPolygonHandle p : s.AllPolygon()) {
        all.Append(p);
    }
    for (long i = all.GetN() - 1; i >= 0; --i) {
        const unsigned int r = next() % 16;
        if (r < 2) {
            s.DeletePolygon(all[i]);
        } else if (r == 2) {
            int n;
            const GxShellVertexHandle *v;
            s.GetPolygonMaybeFrozen(n, v, all[i]);
            if (n == 3) {
                const GxShellVertexHandle turned[4] = {v[1], v[2], v[0], v[next() % 2 ? 0 : 2]};
                s.ModifyPolygon(all[i], next() % 2 ? 3 : 4, turned);
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    GxPrintf::masterSwitch = GXFALSE;
    GxLoopCounter::globallyHideLoopCounter = GXTRUE;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "-v") == 0) {
        verbose = true;
        ++arg;
    }
    const long want = arg < argc ? std::atol(argv[arg]) : 1000;
    const std::string path = "/tmp/topology_dump_" + std::to_string(getpid()) + ".stl";
    SaveTorusStl(want, path.c_str());
    GxShell s;
    s.LoadStl(path.c_str());
    std::remove(path.c_str());
    GxShellSearchTable table;
    s.AttachSearchTable(&table);
    DumpAll("torus", s, table);
    Edit(s);
    DumpAll("torus edited", s, table);

    GxShell fan;
    MakeFan(fan, want);
    GxShellSearchTable fanTable;
    fan.AttachSearchTable(&fanTable);
    DumpAll("fan", fan, fanTable);
    Edit(fan);
    DumpAll("fan edited", fan, fanTable);
    return 0;
}
