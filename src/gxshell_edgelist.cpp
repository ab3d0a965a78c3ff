// gxshell_edgelist.cpp -- the one-shot edge list of a shell.
#include "gxshell_edgelist.h"

#include <functional>
#include <new>

namespace {

// Fewest buckets, as many as the list always had.
const std::size_t minBuckets = 16384;

// Records per block: the first block, and the size blocks double up to.
const std::size_t firstNodeBlock = 256;
const std::size_t maxNodeBlock = std::size_t(1) << 16;

} // namespace

// Rehash fills 16384 empty buckets at once, because Find and AddEdge pick a bucket by masking with
// bucketHead.size() - 1 and need the arrays in place before any edge exists.
GxShellEdgeList::GxShellEdgeList() : nEdge(0), edgeList(nullptr), shell(nullptr)
{
    Rehash(minBuckets);
}

// Delegating to the default constructor first sets every member, so the CleanUp inside CopyFrom
// has valid records and buckets to free.
GxShellEdgeList::GxShellEdgeList(const GxShellEdgeList &other) : GxShellEdgeList()
{
    CopyFrom(other);
}

GxShellEdgeList &GxShellEdgeList::operator=(const GxShellEdgeList &other)
{
    // CopyFrom empties this list before reading other, so copying a list onto itself would free
    // the records it is about to duplicate.
    if (&other != this) {
        CopyFrom(other);
    }
    return *this;
}

GxShellEdgeList::~GxShellEdgeList()
{
    FreeNodes();
}

void GxShellEdgeList::ReserveNodes(std::size_t n)
{
    if (n == 0) {
        return;
    }
    // Only the last block is checked, because NewNode only takes records from the last block; room
    // left over in earlier blocks is not used again.
    if (nodeBlocks.empty() || nodeBlocks.back().size - nodeBlocks.back().used < n) {
        AddNodeBlock(n);
    }
}

void GxShellEdgeList::AddNodeBlock(std::size_t atLeast)
{
    const std::size_t last = nodeBlocks.empty() ? 0 : nodeBlocks.back().size;
    std::size_t size = last == 0 ? firstNodeBlock : last < maxNodeBlock ? 2 * last : maxNodeBlock;
    size = size > atLeast ? size : atLeast;
    nodeBlocks.reserve(nodeBlocks.size() + 1);
    nodeBlocks.push_back(NodeBlock{GxLargeBlock(size * sizeof(GxList<GxShellEdge>)), 0, size});
}

GxList<GxShellEdge> *GxShellEdgeList::NewNode()
{
    if (nodeBlocks.empty() || nodeBlocks.back().used == nodeBlocks.back().size) {
        AddNodeBlock(1);
    }
    NodeBlock &b = nodeBlocks.back();
    // The record is built in place in the next free slot of the block. Its memory belongs to the
    // block, so FreeNodes must call its destructor and never delete it.
    return new (static_cast<GxList<GxShellEdge> *>(b.storage.Get()) + b.used++) GxList<GxShellEdge>;
}

bool GxShellEdgeList::InBlock(const GxList<GxShellEdge> *node, std::size_t k) const
{
    const GxList<GxShellEdge> *first = static_cast<const GxList<GxShellEdge> *>(nodeBlocks[k].storage.Get());
    // std::less gives a total order even for pointers into different blocks, where the plain <
    // operator does not.
    std::less<const GxList<GxShellEdge> *> below;
    // Only the slots in [first, first + used) count, because those are the ones that hold built
    // records.
    return !below(node, first) && below(node, first + nodeBlocks[k].used);
}

// As GxList::DeleteList, first to last, but a record in the blocks is only
// destroyed; the blocks go after the last record. Records of the blocks
// follow each other in block order, so the block of the last one is tried
// first.
void GxShellEdgeList::FreeNodes()
{
    std::size_t at = 0;
    GxList<GxShellEdge> *p = GxList<GxShellEdge>::SeekTop(edgeList);
    while (p) {
        GxList<GxShellEdge> *next = p->Next();
        bool inBlocks = at < nodeBlocks.size() && InBlock(p, at);
        for (std::size_t k = 0; k < nodeBlocks.size() && !inBlocks; ++k) {
            if (InBlock(p, k)) {
                inBlocks = true;
                at = k;
            }
        }
        if (inBlocks) {
            p->~GxList<GxShellEdge>();
        } else {
            delete p;
        }
        p = next;
    }
    edgeList = nullptr;
    // The block memory is released only here, after every record in it has been destroyed.
    nodeBlocks.clear();
}

// The buckets are copied as they are (ids are positions in both lists), so
// the copy finds what the original finds even when the shell has changed
// since the edges were filed.
void GxShellEdgeList::CopyFrom(const GxShellEdgeList &other)
{
    CleanUp();
    // Duplicate puts the records on the heap, so nodeBlocks stays empty after CleanUp, and
    // FreeNodes later deletes each record on its own.
    edgeList = GxList<GxShellEdge>::Duplicate(other.edgeList);
    nEdge = other.nEdge;
    shell = other.shell;
    bucketHead = other.bucketHead;
    bucketTail = other.bucketTail;
    nextInBucket = other.nextInBucket;
    endKeys = other.endKeys;
    byId.clear();
    byId.reserve(other.byId.size());
    // The list is in id order, because AddEdge appends with ids that keep rising, so position k
    // gets id k.
    for (GxList<GxShellEdge> *p = edgeList; p; p = p->Next()) {
        byId.push_back(p);
    }
    if (edgeList) {
        edgeList->Encache();
    }
}

GXRESULT GxShellEdgeList::CleanUp()
{
    FreeNodes();
    nEdge = 0;
    shell = nullptr;
    nextInBucket.clear();
    endKeys.clear();
    byId.clear();
    bucketHead.clear();
    // endKeys is empty by now, so Rehash only resets 16384 buckets to -1.
    Rehash(minBuckets);
    return GXOK;
}

void GxShellEdgeList::Rehash(std::size_t n)
{
    // size is the smallest power of two that is at least n and at least 16384. For n = 20000 that
    // is 32768, so masking with size - 1 equals taking the sum modulo size.
    std::size_t size = minBuckets;
    while (size < n) {
        size *= 2;
    }
    bucketHead.assign(size, -1);
    bucketTail.assign(size, -1);
    const std::size_t mask = size - 1;
    // Edges are refiled in id order, which keeps each chain in the order they were added, so Find
    // still returns the record added first. nextInBucket must already hold one entry per edge in
    // endKeys.
    for (std::size_t id = 0; id < endKeys.size(); ++id) {
        const std::size_t b = (endKeys[id].k1 + endKeys[id].k2) & mask;
        nextInBucket[id] = -1;
        if (bucketTail[b] < 0) {
            bucketHead[b] = static_cast<int>(id);
        } else {
            nextInBucket[bucketTail[b]] = static_cast<int>(id);
        }
        bucketTail[b] = static_cast<int>(id);
    }
}

void GxShellEdgeList::Reserve(std::size_t n)
{
    endKeys.reserve(n);
    nextInBucket.reserve(n);
    byId.reserve(n);
}

GXRESULT GxShellEdgeList::AddEdge(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2, GxShellPolygonHandle plHd,
                                  const GxShell &shl)
{
    return AddEdge(vtHd1, vtHd2, plHd, shl.GetSearchKey(vtHd1), shl.GetSearchKey(vtHd2));
}

GXRESULT GxShellEdgeList::AddEdge(GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2, GxShellPolygonHandle plHd,
                                  unsigned int k1, unsigned int k2)
{
    GxList<GxShellEdge> *node = NewNode();
    if (!node) {
        GxExceptionHandler::Exception(GxExceptionHandler::OUTOFMEMORY, "GxShell::AddEdge()");
        return GXERR;
    }
    node->edId = nEdge;
    node->edVtHd[0] = vtHd1;
    node->edVtHd[1] = vtHd2;
    node->plHdList.Append(plHd);
    // Unsigned: two 30-bit keys may sum past the int range.
    const unsigned int sum = k1 + k2;
    endKeys.push_back(EndKeys{k1, k2});
    nextInBucket.push_back(-1);
    byId.push_back(node);
    // Adding edge 16385 to 16384 buckets doubles the count to 32768. Rehash then files every edge,
    // this one included, so the else branch files it directly only when no rehash happens.
    if (endKeys.size() > bucketHead.size()) {
        Rehash(2 * bucketHead.size());
    } else {
        const std::size_t b = sum & (bucketHead.size() - 1);
        // nEdge has not been incremented yet, so it is the index of the entries just pushed.
        const int id = nEdge;
        if (bucketTail[b] < 0) {
            bucketHead[b] = id;
        } else {
            nextInBucket[bucketTail[b]] = id;
        }
        bucketTail[b] = id;
    }
    ++nEdge;
    edgeList = GxList<GxShellEdge>::Append(edgeList, node);
    return GXOK;
}

GXRESULT GxShellEdgeList::LookUpEdge(GxShellEdge *&edge, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2,
                                     GXBOOL takeReverse) const
{
    edge = nullptr;
    if (!shell) {
        return GXERR;
    }
    // keptFrom is nEdge, which is above every id, so every record's keys are read again from the
    // shell as it is now.
    edge = Find(shell->GetSearchKey(vtHd1), shell->GetSearchKey(vtHd2), takeReverse, nEdge);
    return edge ? GXOK : GXERR;
}

GxShellEdge *GxShellEdgeList::Find(unsigned int k1, unsigned int k2, GXBOOL takeReverse, int keptFrom) const
{
    // A sum of two keys does not depend on their order, so the reversed edge falls in the same
    // bucket.
    const std::size_t b = (k1 + k2) & (bucketHead.size() - 1);
    for (int id = bucketHead[b]; id >= 0; id = nextInBucket[id]) {
        GxShellEdge *e = byId[id];
        unsigned int e1 = endKeys[id].k1, e2 = endKeys[id].k2;
        if (id < keptFrom) {
            e1 = shell->GetSearchKey(e->edVtHd[0]);
            e2 = shell->GetSearchKey(e->edVtHd[1]);
        }
        if ((e1 == k1 && e2 == k2) || (takeReverse == GXTRUE && e1 == k2 && e2 == k1)) {
            return e;
        }
    }
    return nullptr;
}

GXRESULT GxShellEdgeList::LookUpEdge(int &edId, GxShellVertexHandle vtHd1, GxShellVertexHandle vtHd2,
                                     GXBOOL takeReverse) const
{
    GxShellEdge *e;
    const GXRESULT res = LookUpEdge(e, vtHd1, vtHd2, takeReverse);
    // edId is -1 whenever no record was found.
    edId = e ? e->edId : -1;
    return res;
}

GXRESULT GxShellEdgeList::GetEdge(GxShellVertexHandle &vtHd1, GxShellVertexHandle &vtHd2, int edId) const
{
    const GxShellEdge *e = GetEdge(edId);
    if (!e) {
        GxErrOut("GxShellEdgeList::GetEdge()\n");
        GxErrOut("  Edge not found\n");
        return GXERR;
    }
    vtHd1 = e->edVtHd[0];
    vtHd2 = e->edVtHd[1];
    return GXOK;
}

GxShellEdge *GxShellEdgeList::GetEdge(int edId) const
{
    // A negative id or one past the last gives null, not an out-of-range read.
    if (edId < 0 || static_cast<std::size_t>(edId) >= byId.size()) {
        return nullptr;
    }
    return byId[edId];
}

GXRESULT GxShellEdgeList::Build(const GxShell &shl)
{
    shell = &shl;
    // Room for every edge before the pass, so lookups stay short: a closed
    // mesh has half as many edges as polygon corners.
    std::size_t corners = 0;
    for (GxShellPolygonHandle p : shl.AllPolygon()) {
        // For example, a closed mesh of 100 triangles has 300 corners and so about 150 edges, and
        // the buckets and blocks are sized for that before the pass.
        corners += static_cast<std::size_t>(shl.GetNumVertexOfPolygon(p));
    }
    const std::size_t expected = endKeys.size() + corners / 2;
    if (expected > bucketHead.size()) {
        Rehash(expected);
    }
    Reserve(expected);
    ReserveNodes(expected - endKeys.size());
    // The shell does not change during the pass: records made in it are
    // compared by the keys they were filed with.
    const int keptFrom = nEdge;
    std::vector<unsigned int> keys;
    for (GxShellPolygonHandle p : shl.AllPolygon()) {
        int n;
        const GxShellVertexHandle *v;
        // A polygon whose vertex list cannot be read adds no edges.
        if (shl.GetPolygonMaybeFrozen(n, v, p) != GXOK) {
            continue;
        }
        // Each vertex's key is read once per polygon and not once per edge end.
        keys.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            keys[i] = shl.GetSearchKey(v[i]);
        }
        for (int i = 0; i < n; ++i) {
            // j wraps around, so a triangle gives the edges 0-1, 1-2 and 2-0.
            const int j = i + 1 < n ? i + 1 : 0;
            // takeReverse is GXTRUE, so a neighbour running along the edge backwards joins the
            // same record, which keeps the direction first met.
            if (GxShellEdge *e = Find(keys[i], keys[j], GXTRUE, keptFrom)) {
                e->plHdList.Append(p);
            } else if (AddEdge(v[i], v[j], p, keys[i], keys[j]) != GXOK) {
                GxErrOut("GxShellEdgeList::Build()\n");
                GxErrOut("  Failed to add a new edge\n");
            }
        }
    }
    if (edgeList) {
        edgeList->Encache();
    }
    return GXOK;
}
