// gxshellblend_edgevertex.cpp -- putting the vertices that a cut makes on a
// polygon's sides into the polygons across those sides: one vertex at a
// time, or with the neighbours' new vertex lists gathered and each list set
// once, as the mix does when the search table is its own.
#include "gxshellblend_internal.h"

#include "gxshellsearch.h"

#include <algorithm>

namespace gxshellblend_detail {

namespace {

// The vertex list l with v inserted into each side a-b that runs between
// v1 and v2 (either way round), into out.
void InsertIntoSide(std::vector<GxShellVertexHandle> &out, int m, const GxShellVertexHandle *l, GxShellVertexHandle v1,
                    GxShellVertexHandle v2, GxShellVertexHandle v)
{
    out.clear();
    for (int i = 0; i < m; ++i) {
        const GxShellVertexHandle a = l[i], b = l[(i + 1) % m];
        out.push_back(a);
        if ((a == v1 && b == v2) || (a == v2 && b == v1))
            out.push_back(v);
    }
}

// A new vertex at pos tagged as one that a polygon side takes: the source
// tag of its first end and no source polygon.
GxShellVertexHandle AddSideVertex(GxShell &shell, GxShellVertexHandle v1, const GxVec3 &pos)
{
    const GxShellVertexHandle nv = shell.AddVertexH(pos);
    GxShellVertex *rec = shell.GetVertex(nv);
    const GxShellVertex *r1 = shell.GetVertex(v1);
    if (rec != nullptr) {
        rec->freeAttribute3 = r1 != nullptr ? r1->freeAttribute3 : 0;
        rec->freeAttribute4 = -1;
    }
    return nv;
}

// A new vertex at pos that no polygon side takes, tagged with looseTag when
// that is not negative.
GxShellVertexHandle AddLooseVertex(GxShell &shell, const GxVec3 &pos, int looseTag)
{
    const GxShellVertexHandle nv = shell.AddVertexH(pos);
    if (looseTag >= 0) {
        if (GxShellVertex *rec = shell.GetVertex(nv)) {
            rec->freeAttribute3 = looseTag;
            rec->freeAttribute4 = -1;
        }
    }
    return nv;
}

} // namespace

GxShellVertexHandle AddVertexOnEdge(GxShell &shell, unsigned int key1, unsigned int key2, const GxVec3 &pos,
                                    const GxShellSearchTable &table, int looseTag)
{
    int n = 0;
    const GxShellPolygonHandle *list = nullptr;
    if (table.FindPolygonListByEdge(n, list, shell, key1, key2) != GXOK || n <= 0)
        return AddLooseVertex(shell, pos, looseTag);
    const GxShellVertexHandle v1 = table.FindVertex(shell, key1);
    const GxShellVertexHandle v2 = table.FindVertex(shell, key2);
    // Editing the polygons changes the table's list.
    const std::vector<GxShellPolygonHandle> users(list, list + n);
    const GxShellVertexHandle nv = AddSideVertex(shell, v1, pos);
    std::vector<GxShellVertexHandle> next;
    for (GxShellPolygonHandle pl : users) {
        int m = 0;
        const GxShellVertexHandle *vl = nullptr;
        if (shell.GetVertexListOfPolygon(m, vl, pl) != GXOK)
            continue;
        InsertIntoSide(next, m, vl, v1, v2, nv);
        shell.ModifyPolygon(pl, static_cast<long>(next.size()), next.data());
    }
    return nv;
}

EdgeVertexInserter::EdgeVertexInserter(GxShell &shell, const GxShellSearchTable &table, bool gather)
    : shell(shell), table(table), gather(gather)
{
}

std::uint64_t EdgeVertexInserter::SideKey(GxShellVertexHandle a, GxShellVertexHandle b)
{
    std::uint32_t x = static_cast<std::uint32_t>(a.GetRawIndex()), y = static_cast<std::uint32_t>(b.GetRawIndex());
    if (x > y)
        std::swap(x, y);
    return (static_cast<std::uint64_t>(x) << 32) | y;
}

void EdgeVertexInserter::AddSide(GxShellVertexHandle a, GxShellVertexHandle b, std::size_t owner)
{
    Holders &h = holders[SideKey(a, b)];
    if (h.count++ == 0)
        h.owner = owner;
}

long EdgeVertexInserter::HoldersOf(std::size_t &owner, GxShellPolygonHandle &polygon, int n,
                                   const GxShellPolygonHandle *list, GxShellVertexHandle v1,
                                   GxShellVertexHandle v2) const
{
    long count = 0;
    for (int i = 0; i < n; ++i) {
        if (pendingOf.count(list[i].GetRawIndex()) == 0) {
            ++count;
            polygon = list[i];
            owner = none;
        }
    }
    const auto it = holders.find(SideKey(v1, v2));
    if (it != holders.end() && it->second.count > 0) {
        count += it->second.count;
        owner = it->second.owner;
        polygon = pending[owner].polygon;
    }
    return count;
}

std::size_t EdgeVertexInserter::Take(GxShellPolygonHandle polygon)
{
    int m = 0;
    const GxShellVertexHandle *vl = nullptr;
    if (shell.GetVertexListOfPolygon(m, vl, polygon) != GXOK || m < 1)
        return none;
    const std::size_t at = pending.size();
    pending.push_back(Pending{polygon, std::vector<GxShellVertexHandle>(vl, vl + m), 0});
    pendingOf.emplace(polygon.GetRawIndex(), at);
    for (int i = 0; i < m; ++i)
        AddSide(vl[i], vl[(i + 1) % m], at);
    return at;
}

GxShellVertexHandle EdgeVertexInserter::Add(unsigned int key1, unsigned int key2, const GxVec3 &pos, int looseTag)
{
    if (!gather)
        return AddVertexOnEdge(shell, key1, key2, pos, table, looseTag);
    const GxShellVertexHandle v1 = table.FindVertex(shell, key1);
    const GxShellVertexHandle v2 = table.FindVertex(shell, key2);
    int n = 0;
    const GxShellPolygonHandle *list = nullptr;
    if (table.FindPolygonListByEdge(n, list, shell, key1, key2) != GXOK)
        n = 0;
    std::size_t owner = none;
    GxShellPolygonHandle polygon;
    const long count = HoldersOf(owner, polygon, n, list, v1, v2);
    if (count == 0)
        return AddLooseVertex(shell, pos, looseTag);
    // One polygon alone along the side is the case gathered. Anything else
    // (a side shared by several polygons, or met twice by one, or a side
    // with an end not found) is done at once on the table as it stands
    // after the gathered lists are set.
    if (count == 1 && v1 != GxShellVertexHandle() && v2 != GxShellVertexHandle() && v1 != v2) {
        if (owner == none)
            owner = Take(polygon);
        if (owner != none) {
            Pending &p = pending[owner];
            const GxShellVertexHandle nv = AddSideVertex(shell, v1, pos);
            InsertIntoSide(scratch, static_cast<int>(p.list.size()), p.list.data(), v1, v2, nv);
            p.list.swap(scratch);
            p.last = ++clock;
            holders.erase(SideKey(v1, v2));
            AddSide(v1, nv, owner);
            AddSide(nv, v2, owner);
            return nv;
        }
    }
    Flush();
    return AddVertexOnEdge(shell, key1, key2, pos, table, looseTag);
}

void EdgeVertexInserter::Flush()
{
    if (pending.empty())
        return;
    // Each list is set where its last change was made, so that the table
    // lists every polygon after those changed before it, as setting every
    // list in turn would.
    order.clear();
    for (std::size_t i = 0; i < pending.size(); ++i)
        order.push_back(i);
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return pending[a].last < pending[b].last; });
    for (std::size_t i : order) {
        const Pending &p = pending[i];
        shell.ModifyPolygon(p.polygon, static_cast<long>(p.list.size()), p.list.data());
    }
    pending.clear();
    pendingOf.clear();
    holders.clear();
}

} // namespace gxshellblend_detail
